/*
 * Turns message, file, list, string, color and menu questions into request records and answers
 * them without a window, from queues that a test or job fills beforehand. Callers ask UiPort(),
 * which hands out the installed port or else the built-in headless one. There a dialog call
 * records its request and takes the oldest pushed answer of its kind; with none left it counts as
 * cancelled, while a message box gives its fallback answer. The IUiPort bodies are what a port
 * gets when it does not override a dialog. One mutex guards the headless port's queues and
 * records, another the installed port's pointer, and two atomic flags hold the process-wide
 * switches.
 */
#include "platform/UiPort.h"

#include "core/Session.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

// The style word carries two independent fields, cut out by MsgButtonMask and MsgIconMask. Values
// without a case are not refused: an unknown button field gives a plain OK box, an unknown icon
// field gives no icon. Other bits of the style are ignored here.
MessageRequest MessageRequest::FromStyle(unsigned style, std::string_view caption, std::string_view text)
{
    MessageRequest r;
    r.caption = std::string(caption);
    r.text = std::string(text);
    switch (style & MsgButtonMask) {
    case MsgOkCancel:
        r.buttons = MsgButtons::OkCancel;
        break;
    case MsgAbortRetryIgnore:
        r.buttons = MsgButtons::AbortRetryIgnore;
        break;
    case MsgYesNoCancel:
        r.buttons = MsgButtons::YesNoCancel;
        break;
    case MsgYesNo:
        r.buttons = MsgButtons::YesNo;
        break;
    case MsgRetryCancel:
        r.buttons = MsgButtons::RetryCancel;
        break;
    default:
        r.buttons = MsgButtons::Ok;
        break;
    }
    switch (style & MsgIconMask) {
    case MsgIconError:
        r.icon = MsgIcon::Error;
        break;
    case MsgIconQuestion:
        r.icon = MsgIcon::Question;
        break;
    case MsgIconWarning:
        r.icon = MsgIcon::Warning;
        break;
    case MsgIconInformation:
        r.icon = MsgIcon::Information;
        break;
    default:
        r.icon = MsgIcon::None;
        break;
    }
    return r;
}

// Takes the text first and the caption second, the reverse of FromStyle; both are string views, so
// swapped arguments compile.
MessageRequest MessageRequest::YesToAll(std::string_view text, std::string_view caption)
{
    MessageRequest r;
    r.caption = std::string(caption);
    r.text = std::string(text);
    r.buttons = MsgButtons::YesYesToAllNoCancel;
    r.icon = MsgIcon::Question;
    return r;
}

// The order matters: AnswerName pairs these ids by index with ButtonTexts(), so a change to one
// switch needs the same change in the other. MessageBox also uses the list to decide which
// scripted answers a box can give.
std::vector<int> MessageRequest::Answers() const
{
    switch (buttons) {
    case MsgButtons::Ok:
        return {IdOk};
    case MsgButtons::OkCancel:
        return {IdOk, IdCancel};
    case MsgButtons::AbortRetryIgnore:
        return {IdAbort, IdRetry, IdIgnore};
    case MsgButtons::YesNoCancel:
        return {IdYes, IdNo, IdCancel};
    case MsgButtons::YesNo:
        return {IdYes, IdNo};
    case MsgButtons::RetryCancel:
        return {IdRetry, IdCancel};
    case MsgButtons::YesYesToAllNoCancel:
        return {YesToAllYes, YesToAllAll, YesToAllNo, YesToAllCancel};
    case MsgButtons::Custom: {
        // A custom button answers by its position, not its text: three texts give {6, 7, 2}, and
        // five are cut to {6, 7, 2, 4}. With no texts there is still one button, answering 6,
        // which ButtonTexts() labels "OK".
        static const int slots[4] = {6, 7, 2, 4};
        std::vector<int> out;
        size_t n = std::min<size_t>(customButtons.size(), 4);
        if (n == 0)
            n = 1;
        for (size_t i = 0; i < n; ++i)
            out.push_back(slots[i]);
        // Escape and the close box count as the third slot even when it is not shown.
        return out;
    }
    }
    return {IdOk};
}

// A non-zero escapeAnswer wins and is not checked against Answers(). Otherwise the button set
// decides, and not always by a Cancel button: YesNo gives No, AbortRetryIgnore gives Abort, and
// the yes-to-all box gives No although it has a Cancel.
int MessageRequest::EscapeAnswer() const
{
    if (escapeAnswer != 0)
        return escapeAnswer;
    switch (buttons) {
    case MsgButtons::Ok:
        return IdOk;
    case MsgButtons::OkCancel:
        return IdCancel;
    case MsgButtons::AbortRetryIgnore:
        return IdAbort;
    case MsgButtons::YesNoCancel:
        return IdCancel;
    case MsgButtons::YesNo:
        return IdNo;
    case MsgButtons::RetryCancel:
        return IdCancel;
    case MsgButtons::YesYesToAllNoCancel:
        return YesToAllNo;
    case MsgButtons::Custom:
        // The id of the third custom slot. A box with two custom buttons offers only 6 and 7, so
        // code that reads its answer must expect 2 as well.
        return 2;
    }
    return IdOk;
}

// The "&" marks the letter after it as the button's shortcut key; AnswerName strips it for the
// log.
std::vector<std::string> MessageRequest::ButtonTexts() const
{
    switch (buttons) {
    case MsgButtons::Ok:
        return {"OK"};
    case MsgButtons::OkCancel:
        return {"OK", "Cancel"};
    case MsgButtons::AbortRetryIgnore:
        return {"&Abort", "&Retry", "&Ignore"};
    case MsgButtons::YesNoCancel:
        return {"&Yes", "&No", "Cancel"};
    case MsgButtons::YesNo:
        return {"&Yes", "&No"};
    case MsgButtons::RetryCancel:
        return {"&Retry", "Cancel"};
    case MsgButtons::YesYesToAllNoCancel:
        return {"&Yes", "Yes to &All", "&No", "&Cancel"};
    case MsgButtons::Custom: {
        // Cut to four texts, as Answers() has four slots; the end iterator would otherwise run
        // past the ids it is paired with.
        std::vector<std::string> out(customButtons.begin(),
                                     customButtons.begin() +
                                         static_cast<long>(std::min<size_t>(customButtons.size(), 4)));
        if (out.empty())
            out.push_back("OK");
        return out;
    }
    }
    return {"OK"};
}

IUiPort::~IUiPort() = default;

// Returns the bare answer; the check box state and placement in the reply are dropped, so callers
// needing them must use MessageBox directly.
int IUiPort::ShowMessage(unsigned style, std::string_view caption, std::string_view text)
{
    return MessageBox(MessageRequest::FromStyle(style, caption, text)).answer;
}

int IUiPort::AskYesToAll(std::string_view text) { return MessageBox(MessageRequest::YesToAll(text)).answer; }

CHeadlessUiPort::CHeadlessUiPort() = default;
CHeadlessUiPort::~CHeadlessUiPort() = default;

namespace {

// Gives the button's text without "&", so "Yes to &All" is logged as "Yes to All". An answer with
// no button of its own comes out as its number: Escape on a two-button custom box logs "2".
std::string AnswerName(const MessageRequest& r, int answer)
{
    auto answers = r.Answers();
    auto texts = r.ButtonTexts();
    for (size_t i = 0; i < answers.size() && i < texts.size(); ++i) {
        if (answers[i] != answer)
            continue;
        std::string t;
        for (char c : texts[i])
            if (c != '&')
                t += c;
        return t;
    }
    return std::to_string(answer);
}

// "Choose Step: 3 entries -> Cancel", or the selected entries' texts when OK.
void EchoListAnswer(const ListDialogRequest& r, const std::vector<int>* selection, bool scripted)
{
    std::string line = r.caption + ": " + std::to_string(r.entries.size()) +
        (r.entries.size() == 1 ? " entry -> " : " entries -> ");
    if (!selection) {
        line += "Cancel";
    } else {
        // Indexes the entries unchecked, so the caller must pass only positions that exist;
        // ListDialog filters the selection before it gets here.
        for (std::size_t k = 0; k < selection->size(); ++k)
            line += (k ? ", " : "") + r.entries[static_cast<std::size_t>((*selection)[k])];
        if (selection->empty())
            line += "(none)";
    }
    line += scripted ? " (scripted)\n" : "\n";
    // Captions and entries may hold line breaks; they become blanks so that one question stays one
    // log line. The loop stops before the last character, which is the line's own newline.
    for (std::size_t k = 0; k + 1 < line.size(); ++k)
        if (line[k] == '\n' || line[k] == '\r')
            line[k] = ' ';
    std::fputs(line.c_str(), stderr);
}

}  // namespace

// Decides the answer in two steps: a fallback from the request, then the oldest pushed answer if
// it suits this box. The result is recorded with its request even when echo is off.
MessageReply CHeadlessUiPort::MessageBox(const MessageRequest& request)
{
    std::lock_guard lock(m_mutex);
    MessageReply reply;
    reply.checkState = request.checkState;
    reply.placement = request.placement;  // nobody moves a headless box
    bool scripted = false;
    auto answers = request.Answers();
    auto valid = [&](int a) { return std::find(answers.begin(), answers.end(), a) != answers.end(); };
    // The request's default counts only if the box can give it, by a button or by Escape. A YesNo
    // box with defaultAnswer IdCancel and no escapeAnswer therefore falls back to IdNo.
    int fallback = (request.defaultAnswer != 0 &&
                    (valid(request.defaultAnswer) || request.defaultAnswer == request.EscapeAnswer()))
        ? request.defaultAnswer
        : request.EscapeAnswer();
    reply.answer = fallback;
    if (!m_answers.empty()) {
        Answer a = m_answers.front();
        // The pushed answer is used up before it is checked. One that does not suit this box is
        // lost, the fallback stands and the record says unscripted, so a script must push its
        // answers in the order the boxes come.
        m_answers.pop_front();
        if (valid(a.answer) || a.answer == request.EscapeAnswer()) {
            reply.answer = a.answer;
            scripted = true;
            // Only the PushAnswer overload with a check state changes the box; otherwise the reply
            // keeps the state the request came with.
            if (a.check)
                reply.checkState = *a.check;
        }
    }
    m_messages.push_back(HeadlessMessageRecord{request, reply, scripted});
    if (m_echo || LogToStderr()) {
        std::string line = request.caption + ": " + request.text;
        for (char& c : line)
            if (c == '\n' || c == '\r')
                c = ' ';
        line += " -> " + AnswerName(request, reply.answer) + (scripted ? " (scripted)\n" : "\n");
        std::fputs(line.c_str(), stderr);
    }
    return reply;
}

// An empty queue and a queued nullopt both mean cancelled; the request is recorded either way.
std::optional<std::string> CHeadlessUiPort::FileDialog(const FileDialogRequest& request)
{
    std::lock_guard lock(m_mutex);
    m_fileDialogs.push_back(request);
    if (m_fileAnswers.empty())
        return std::nullopt;
    auto a = std::move(m_fileAnswers.front());
    m_fileAnswers.pop_front();
    return a;
}

void CHeadlessUiPort::SetPromptTitle(std::string_view title)
{
    std::lock_guard lock(m_mutex);
    m_promptTitle = std::string(title);
}

void CHeadlessUiPort::SetPromptText(std::string_view text)
{
    std::lock_guard lock(m_mutex);
    m_promptText = std::string(text);
    // Bounded: a long job must not grow the history without end.
    if (m_promptHistory.size() >= 1000)
        m_promptHistory.erase(m_promptHistory.begin(), m_promptHistory.begin() + 500);
    // At 1000 lines the oldest 500 go first and this one becomes the 501st, so the history never
    // holds more than 1000. A text set twice in a row is recorded twice.
    m_promptHistory.push_back(m_promptText);
}

void CHeadlessUiPort::ProgressBegin(std::string_view caption)
{
    std::lock_guard lock(m_mutex);
    m_progressActive = true;
    m_progressCaption = std::string(caption);
    m_progressPercent = 0;
}

void CHeadlessUiPort::ProgressSetCaption(std::string_view caption)
{
    std::lock_guard lock(m_mutex);
    m_progressCaption = std::string(caption);
}

// Out-of-range values are pulled in: 140 is stored as 100 and -5 as 0. It does not check that a
// progress display is active.
void CHeadlessUiPort::ProgressSet(int percent)
{
    std::lock_guard lock(m_mutex);
    m_progressPercent = std::clamp(percent, 0, 100);
}

// Begins are not counted: one end closes the display, however many times ProgressBegin ran before
// it.
void CHeadlessUiPort::ProgressEnd()
{
    std::lock_guard lock(m_mutex);
    m_progressActive = false;
    m_progressCaption.clear();
    m_progressPercent = 0;
}

// A plain flag, not a counter: the last call wins, so nested users do not add up. The second
// argument has no effect here.
void CHeadlessUiPort::SetBusy(bool on, bool)
{
    std::lock_guard lock(m_mutex);
    m_busy = on;
}

void CHeadlessUiPort::PushAnswer(int answer)
{
    std::lock_guard lock(m_mutex);
    m_answers.push_back(Answer{answer, std::nullopt});
}

void CHeadlessUiPort::PushAnswer(int answer, bool checkState)
{
    std::lock_guard lock(m_mutex);
    m_answers.push_back(Answer{answer, checkState});
}

std::optional<std::string> IUiPort::StringDialog(const StringDialogRequest&) { return std::nullopt; }

std::optional<int> IUiPort::PickColor(const ColorPickRequest&) { return std::nullopt; }

int IUiPort::PopupMenu(const PopupMenuRequest&) { return 0; }

namespace {

// Searches depth first in menu order and returns the first match, so with duplicate texts the
// upper entry wins. An entry that opens a submenu is never itself a match, only what lies below
// it. The pointer goes into `entries` and lasts no longer than that vector stays unchanged.
const PopupMenuEntry* FindMenuEntry(const std::vector<PopupMenuEntry>& entries, int id, std::string_view text,
                                    bool byText)
{
    for (const PopupMenuEntry& e : entries) {
        if (!e.subMenu.empty()) {
            if (const PopupMenuEntry* found = FindMenuEntry(e.subMenu, id, text, byText))
                return found;
            continue;
        }
        if (e.IsSeparator())
            continue;
        if (byText ? e.text == text : e.id == id)
            return &e;
    }
    return nullptr;
}

// Each submenu level adds two blanks, and its entries follow directly after the one that opens it;
// a separator appears as "-".
void AppendMenuTexts(const std::vector<PopupMenuEntry>& entries, const std::string& indent,
                     std::vector<std::string>& out)
{
    for (const PopupMenuEntry& e : entries) {
        out.push_back(indent + (e.IsSeparator() ? std::string("-") : e.text));
        if (!e.subMenu.empty())
            AppendMenuTexts(e.subMenu, indent + "  ", out);
    }
}

}  // namespace

const PopupMenuEntry* PopupMenuRequest::Find(int id) const
{
    // An id of 0 stands for "nothing chosen" in PopupMenu's result, so it must not find an entry
    // that happens to carry it.
    return id == 0 ? nullptr : FindMenuEntry(entries, id, {}, false);
}

const PopupMenuEntry* PopupMenuRequest::FindText(std::string_view text) const
{
    return FindMenuEntry(entries, 0, text, true);
}

std::vector<std::string> PopupMenuRequest::Texts() const
{
    std::vector<std::string> out;
    AppendMenuTexts(entries, "", out);
    return out;
}

// Returns the id of the chosen entry, or 0 when no answer is queued, the entry is not in the menu,
// or it is disabled. The answer is used up in the last two cases too.
int CHeadlessUiPort::PopupMenu(const PopupMenuRequest& request)
{
    MenuAnswer a;
    {
        std::lock_guard lock(m_mutex);
        m_popupMenus.push_back(request);
        if (m_menuAnswers.empty())
            return 0;
        a = m_menuAnswers.front();
        m_menuAnswers.pop_front();
    }
    const PopupMenuEntry* e = a.text ? request.FindText(*a.text) : request.Find(a.id);
    return e && e->enabled ? e->id : 0;
}

void CHeadlessUiPort::PushMenuAnswer(int id)
{
    std::lock_guard lock(m_mutex);
    m_menuAnswers.push_back(MenuAnswer{id, std::nullopt});
}

void CHeadlessUiPort::PushMenuAnswer(std::string text)
{
    std::lock_guard lock(m_mutex);
    m_menuAnswers.push_back(MenuAnswer{0, std::move(text)});
}

std::vector<PopupMenuRequest> CHeadlessUiPort::PopupMenus() const
{
    std::lock_guard lock(m_mutex);
    return m_popupMenus;
}

std::optional<int> CHeadlessUiPort::PickColor(const ColorPickRequest& request)
{
    std::lock_guard lock(m_mutex);
    m_colorPicks.push_back(request);
    // Cleared in the stored copy only; the flag is still set through `request` below.
    m_colorPicks.back().byKeyboard = nullptr;  // the caller's flag does not outlive the call
    if (m_colorAnswers.empty())
        return std::nullopt;
    // A copy, since pop_front destroys the queued element. The caller's flag is written only when
    // an answer was queued, and is false for a cancelled pick: PushColorAnswer(nullopt, true)
    // still reports false.
    const auto [index, byKeyboard] = m_colorAnswers.front();
    m_colorAnswers.pop_front();
    if (request.byKeyboard)
        *request.byKeyboard = index.has_value() && byKeyboard;
    return index;
}

void CHeadlessUiPort::PushColorAnswer(std::optional<int> index, bool byKeyboard)
{
    std::lock_guard lock(m_mutex);
    m_colorAnswers.emplace_back(index, byKeyboard);
}

std::vector<ColorPickRequest> CHeadlessUiPort::ColorPicks() const
{
    std::lock_guard lock(m_mutex);
    return m_colorPicks;
}

// The answer is moved out under the lock and acted on after it. A cancelled dialog never reaches
// the store, and an answer pushed without a shift option hands back the request's own value.
std::optional<std::string> CHeadlessUiPort::StringDialog(const StringDialogRequest& request)
{
    StringAnswer a;
    {
        std::lock_guard lock(m_mutex);
        m_stringDialogs.push_back(request);
        if (m_stringAnswers.empty())
            return std::nullopt;
        a = std::move(m_stringAnswers.front());
        m_stringAnswers.pop_front();
    }
    // OK hands the check box over; the store runs outside the lock, it may ask the port again.
    if (a.text && request.showShiftOption && request.storeShiftOption)
        request.storeShiftOption(a.shiftOption.value_or(request.shiftOption));
    return std::move(a.text);
}

std::optional<std::vector<int>> IUiPort::ListDialog(const ListDialogRequest&) { return std::nullopt; }

// Three outcomes: nothing queued or a queued nullopt is a cancel, and a queued vector is OK, even
// if it is empty. Only the first is logged without "(scripted)".
std::optional<std::vector<int>> CHeadlessUiPort::ListDialog(const ListDialogRequest& request)
{
    std::optional<std::vector<int>> answer;
    bool echo = false;
    {
        std::lock_guard lock(m_mutex);
        m_listDialogs.push_back(request);
        // Read here because m_echo is guarded by the lock, while the later log lines are written
        // after it is released.
        echo = m_echo || LogToStderr();
        if (m_listAnswers.empty()) {
            // A job without a window says which question it cancelled, as it does for messages.
            if (echo)
                EchoListAnswer(request, nullptr, false);
            return std::nullopt;
        }
        answer = std::move(m_listAnswers.front());
        m_listAnswers.pop_front();
    }
    if (!answer) {
        if (echo)
            EchoListAnswer(request, nullptr, true);
        return std::nullopt;
    }
    // Entries that do not exist cannot be selected.
    std::vector<int> selection;
    // Order and duplicates are kept: with three entries the answer {2, 5, -1, 0} becomes {2, 0}.
    // If nothing remains, the result is still OK with an empty selection, not a cancel.
    for (int i : *answer)
        if (i >= 0 && static_cast<std::size_t>(i) < request.entries.size())
            selection.push_back(i);
    std::string status = request.status;
    // Called once, outside the lock, so the callback may use the port again. It may rewrite the
    // status, but that is a local copy which is then dropped.
    if (request.selectionChanged)
        request.selectionChanged(selection, status);
    if (echo)
        EchoListAnswer(request, &selection, true);
    return selection;
}

void CHeadlessUiPort::PushListAnswer(std::optional<std::vector<int>> selection)
{
    std::lock_guard lock(m_mutex);
    m_listAnswers.push_back(std::move(selection));
}

std::vector<ListDialogRequest> CHeadlessUiPort::ListDialogs() const
{
    std::lock_guard lock(m_mutex);
    return m_listDialogs;
}

void CHeadlessUiPort::PushStringAnswer(std::optional<std::string> text)
{
    std::lock_guard lock(m_mutex);
    m_stringAnswers.push_back({std::move(text), std::nullopt});
}

void CHeadlessUiPort::PushStringAnswer(std::string text, bool shiftOption)
{
    std::lock_guard lock(m_mutex);
    m_stringAnswers.push_back({std::move(text), shiftOption});
}

std::vector<StringDialogRequest> CHeadlessUiPort::StringDialogs() const
{
    std::lock_guard lock(m_mutex);
    return m_stringDialogs;
}

// Lets a port that only implements FileDialog serve this call too, with at most one file in the
// reply.
FileDialogReply IUiPort::FileDialogEx(const FileDialogRequest& request)
{
    FileDialogReply reply;
    if (std::optional<std::string> path = FileDialog(request)) {
        reply.ok = true;
        reply.files.push_back(std::move(*path));
    }
    return reply;
}

FileDialogReply CHeadlessUiPort::FileDialogEx(const FileDialogRequest& request)
{
    FileDialogReply reply;
    bool scripted = false;
    {
        std::lock_guard lock(m_mutex);
        // Full replies go before the single paths of PushFileAnswer, which are used only when this
        // queue is empty. The request is recorded here or in FileDialog, never in both.
        if (!m_fileReplies.empty()) {
            m_fileDialogs.push_back(request);
            reply = std::move(m_fileReplies.front());
            m_fileReplies.pop_front();
            scripted = true;
        }
    }
    // Runs with the lock released, as the base version calls FileDialog, which takes m_mutex
    // itself; the same holds for MessageBox below.
    if (!scripted)
        reply = IUiPort::FileDialogEx(request);
    if (reply.ok && request.overwritePrompt && reply.files.size() == 1) {
        std::error_code ec;
        // The error_code form returns false instead of throwing when the path is missing or cannot
        // be examined. A folder does not count as a regular file, so no question is asked for one.
        if (std::filesystem::is_regular_file(reply.files.front(), ec)) {
            MessageRequest ask;
            ask.caption = request.title.empty() ? std::string("Save As") : request.title;
            ask.text = reply.files.front() + " already exists.\nDo you want to replace it?";
            ask.buttons = MsgButtons::YesNo;
            ask.icon = MsgIcon::Warning;
            // The question takes an answer from the message queue and shows up in Messages(), so a
            // script that saves over a file must push IdYes. Any other answer turns the whole
            // dialog into a default reply.
            if (MessageBox(ask).answer != IdYes)
                return FileDialogReply();
        }
    }
    return reply;
}

void CHeadlessUiPort::PushFileDialogReply(FileDialogReply reply)
{
    std::lock_guard lock(m_mutex);
    m_fileReplies.push_back(std::move(reply));
}

void CHeadlessUiPort::PushFileAnswer(std::optional<std::string> path)
{
    std::lock_guard lock(m_mutex);
    m_fileAnswers.push_back(std::move(path));
}

// Counts message answers only; those left over for files, lists, strings, colors and menus are not
// included.
size_t CHeadlessUiPort::PendingAnswers() const
{
    std::lock_guard lock(m_mutex);
    return m_answers.size();
}

// Returns a copy made under the lock, as the other record getters do, so the caller can walk it
// while other threads use the port.
std::vector<HeadlessMessageRecord> CHeadlessUiPort::Messages() const
{
    std::lock_guard lock(m_mutex);
    return m_messages;
}

std::vector<FileDialogRequest> CHeadlessUiPort::FileDialogs() const
{
    std::lock_guard lock(m_mutex);
    return m_fileDialogs;
}

std::string CHeadlessUiPort::PromptTitle() const
{
    std::lock_guard lock(m_mutex);
    return m_promptTitle;
}

std::string CHeadlessUiPort::PromptText() const
{
    std::lock_guard lock(m_mutex);
    return m_promptText;
}

std::vector<std::string> CHeadlessUiPort::PromptHistory() const
{
    std::lock_guard lock(m_mutex);
    return m_promptHistory;
}

bool CHeadlessUiPort::ProgressActive() const
{
    std::lock_guard lock(m_mutex);
    return m_progressActive;
}

std::string CHeadlessUiPort::ProgressCaption() const
{
    std::lock_guard lock(m_mutex);
    return m_progressCaption;
}

int CHeadlessUiPort::ProgressPercent() const
{
    std::lock_guard lock(m_mutex);
    return m_progressPercent;
}

bool CHeadlessUiPort::Busy() const
{
    std::lock_guard lock(m_mutex);
    return m_busy;
}

void CHeadlessUiPort::SetEcho(bool on)
{
    std::lock_guard lock(m_mutex);
    m_echo = on;
}

// Drops unused answers along with the records and turns echo off, all under one lock. The headless
// and stderr switches live outside this class and keep their values.
void CHeadlessUiPort::Clear()
{
    std::lock_guard lock(m_mutex);
    m_answers.clear();
    m_fileAnswers.clear();
    m_fileReplies.clear();
    m_stringAnswers.clear();
    m_stringDialogs.clear();
    m_listAnswers.clear();
    m_listDialogs.clear();
    m_colorAnswers.clear();
    m_colorPicks.clear();
    m_menuAnswers.clear();
    m_popupMenus.clear();
    m_messages.clear();
    m_fileDialogs.clear();
    m_promptTitle.clear();
    m_promptText.clear();
    m_promptHistory.clear();
    m_progressActive = false;
    m_progressCaption.clear();
    m_progressPercent = 0;
    m_busy = false;
    m_echo = false;
}

namespace {

// Unset, empty and exactly "0" mean off; other text turns the switch on, even "false" or "00".
bool EnvSwitch(const char* name)
{
    const char* v = std::getenv(name);
    return v && *v && std::strcmp(v, "0") != 0;
}

// Two locks with separate jobs: `mutex` covers only `current`, while `headless` guards its own
// data. The port behind `current` is not owned and is not deleted here.
struct PortState {
    std::mutex mutex;
    IUiPort* current = nullptr;
    CHeadlessUiPort headless;
    std::atomic<int> headlessFlag{-1};  // -1: from the environment
    std::atomic<int> stderrFlag{-1};
};

// A function-local static is initialised once even if several threads come first together, so the
// reset is registered a single time.
PortState& UiState()
{
    // Lives to the end of the process: ports are used from exit paths.
    static PortState* s = [] {
        auto* st = new PortState;
        // Scripted answers and records of one test or job do not reach the next; an installed
        // window port stays.
        RegisterSessionReset(SessionTier::Platform, "platform.headlessAnswers", [st] { st->headless.Clear(); });
        return st;
    }();
    return *s;
}

}  // namespace

// The lock covers only the choice of port; the reference is used after it is released. A port must
// therefore outlive the calls still running on it, even after SetUiPort has replaced it.
// IsHeadless() plays no part in the choice.
IUiPort& UiPort()
{
    PortState& s = UiState();
    std::lock_guard lock(s.mutex);
    return s.current ? *s.current : static_cast<IUiPort&>(s.headless);
}

// A null pointer brings back the built-in headless port.
void SetUiPort(IUiPort* port)
{
    PortState& s = UiState();
    std::lock_guard lock(s.mutex);
    s.current = port;
}

// Gives the built-in port even while another one is installed, so answers pushed here then wait
// unused.
CHeadlessUiPort& HeadlessUiPort() { return UiState().headless; }

bool IsHeadless()
{
    // As long as nobody has called SetHeadless, the environment is read again at each call;
    // afterwards the stored 0 or 1 overrides it for good.
    int f = UiState().headlessFlag.load();
    return f < 0 ? EnvSwitch("PRADELIX_HEADLESS") : f != 0;
}

void SetHeadless(bool on) { UiState().headlessFlag = on ? 1 : 0; }

// MessageBox and ListDialog call this while holding the port's m_mutex, so it must not lock that
// mutex; reading an atomic flag avoids the need.
bool LogToStderr()
{
    int f = UiState().stderrFlag.load();
    return f < 0 ? EnvSwitch("PRADELIX_LOG_STDERR") : f != 0;
}

void SetLogToStderr(bool on) { UiState().stderrFlag = on ? 1 : 0; }
