/*
 * Keeps the program's log in memory and mirrors it to an attached list control, to stderr and, on
 * request, to a file. AddLogLine is the way into the entries: begin lines, pending lines, repeat
 * summaries and reports from the log sink all pass through it. One state object holds the log
 * behind a recursive mutex. RestartLog and AttachLogView need that recursion, as they log while
 * holding it. The information switch affects only the rows in the control; the entries take hidden
 * lines as well.
 */
#include "appsvc/LogList.h"

#include "appsvc/Options.h"
#include "appsvc/ServicePorts.h"
#include "core/Session.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"

#include <cstdio>
#include <mutex>
#include <unordered_map>

ILogListControl::~ILogListControl() = default;

namespace {

// The text of one row in the control is bounded.
constexpr size_t kMaxRowText = 1023;

// A message while a repeat limit is on: how often it came and how often it was dropped.
struct tagREPEAT {
    size_t count = 0;
    size_t dropped = 0;
    LOGENTRYTYPE type = LOG_INFORMATION;
};

struct LogListState {
    std::recursive_mutex mutex;
    std::vector<tagBXLOG> entries;
    std::vector<tagBXLOG> pending;
    ILogListControl* control = nullptr;
    bool showInformation = true;
    // Repeat limits in force (they nest), the lines each message is logged, the messages seen
    // (by their text), and those dropped in the order they were first dropped.
    int repeatDepth = 0;
    size_t repeatKept = 0;
    std::unordered_map<std::string, tagREPEAT> repeats;
    std::vector<std::string> droppedOrder;
};

// Past this many different messages a limit counts no new ones (they are all logged).
constexpr size_t kMaxRepeatKeys = 100000;

// The control stays attached and repeat limits stay in force; only the lines and the information
// switch go back to their start.
void ClearLog(LogListState& s)
{
    std::lock_guard lock(s.mutex);
    s.entries.clear();
    s.pending.clear();
    s.showInformation = true;
    if (s.control)
        s.control->DeleteAllRows();
}

LogListState& State()
{
    // Used from exit paths: never destroyed.
    static LogListState* s = [] {
        auto* st = new LogListState;
        RegisterSessionReset(SessionTier::AppServices, "app.logList", [st] { ClearLog(*st); });
        return st;
    }();
    return *s;
}

bool Shown(const LogListState& s, LOGENTRYTYPE type) { return type != LOG_INFORMATION || s.showInformation; }

void ShowRow(ILogListControl& control, const tagBXLOG& e)
{
    std::string_view text = e.text;
    // Only the row is cut; the entry keeps the longer text for the file.
    if (text.size() > kMaxRowText)
        text = text.substr(0, kMaxRowText);
    control.AppendRow(LogTypeName(e.type), static_cast<int>(e.type), text);
}

// Removes the first CR or LF found at index 1 or later (one character).
std::string JoinFirstBreak(std::string_view in)
{
    // "A\r\nB" loses only the CR and becomes "A\nB"; a break at index 0 stays.
    std::string text(in);
    if (text.size() > 1) {
        size_t at = text.find_first_of("\r\n", 1);
        if (at != std::string::npos)
            text.erase(at, 1);
    }
    return text;
}

void EchoToStderr(const tagBXLOG& e)
{
    if (!LogToStderr())
        return;
    std::string line = std::string(LogTypeName(e.type)) + ": " + e.text;
    for (char& c : line)
        if (c == '\r' || c == '\n')
            c = ' ';
    line += '\n';
    std::fputs(line.c_str(), stderr);
}

LOGENTRYTYPE ValidType(int type)
{
    // An unknown type becomes an error, which the information switch cannot hide.
    return (type >= LOG_INFORMATION && type <= LOG_ERROR) ? static_cast<LOGENTRYTYPE>(type) : LOG_ERROR;
}

void WriteBeginLine() { AddLogLine("Begin Log: " + FormatCurrentTime("%A, %B %d, %Y - %H:%M"), LOG_INFORMATION); }

}  // namespace

const char* LogTypeName(int type)
{
    switch (type) {
    case LOG_INFORMATION:
        return "Information";
    case LOG_WARNING:
        return "Warning";
    case LOG_QUESTION:
        return "Question";
    case LOG_ERROR:
        return "Error";
    default:
        return "";
    }
}

std::string_view WithoutOwnTypeName(std::string_view text, int type)
{
    const std::string_view name = LogTypeName(type);
    // Needs text after the prefix: "Warning: low" becomes "low", while "Warning: " alone stays as
    // it is.
    if (!name.empty() && text.size() > name.size() + 2 && text.substr(0, name.size()) == name &&
        text.substr(name.size(), 2) == ": ")
        text.remove_prefix(name.size() + 2);
    return text;
}

int AddLogLine(std::string_view text, LOGENTRYTYPE type)
{
    type = ValidType(type);
    LogListState& s = State();
    {
        std::lock_guard lock(s.mutex);
        if (s.repeatDepth > 0) {
            // The key is the text as passed in, without the type, so the same text counts together
            // under different types.
            std::string key(text);
            auto it = s.repeats.find(key);
            if (it == s.repeats.end() && s.repeats.size() < kMaxRepeatKeys)
                it = s.repeats.emplace(std::move(key), tagREPEAT{}).first;
            if (it != s.repeats.end()) {
                tagREPEAT& r = it->second;
                // With 3 lines kept, calls 1 to 3 are logged and calls 4 and 5 are dropped without
                // row, echo or alert; the end of the limit then reports "... and 2 more".
                if (++r.count > s.repeatKept) {
                    if (r.dropped++ == 0)
                        s.droppedOrder.push_back(it->first);
                    return 0;
                }
                // The summary line gets the type of the last line that was logged.
                r.type = type;
            }
        }
        s.entries.push_back(tagBXLOG{type, JoinFirstBreak(text)});
        const tagBXLOG& e = s.entries.back();
        if (s.control && Shown(s, type))
            ShowRow(*s.control, e);
        EchoToStderr(e);
    }
    // Outside the block, so this call's own lock is released before the window side is called.
    WindowSide().ShowLogAlert(type);
    return 0;
}

// ValidType returns the enum, which picks the overload above, so this does not call itself.
int AddLogLine(std::string_view text, int type) { return AddLogLine(text, ValidType(type)); }

int AddTimedLogLine(std::string_view text, LOGENTRYTYPE type)
{
    // The time is part of the text, so under a repeat limit the same message in different seconds
    // counts as different messages.
    return AddLogLine(std::string(text) + FormatCurrentTime(" - (%H:%M:%S)"), type);
}

void AddPendingLogLine(std::string_view text, LOGENTRYTYPE type)
{
    LogListState& s = State();
    std::lock_guard lock(s.mutex);
    s.pending.push_back(tagBXLOG{ValidType(type), std::string(text)});
}

std::vector<tagBXLOG> PendingLogEntries()
{
    LogListState& s = State();
    std::lock_guard lock(s.mutex);
    return s.pending;
}

void RestartLog()
{
    LogListState& s = State();
    std::lock_guard lock(s.mutex);
    // Without a control nothing is cleared and the pending lines wait for a later restart.
    if (!s.control)
        return;
    s.control->DeleteAllRows();
    s.entries.clear();
    // Writes the begin line first, so the pending lines follow it.
    AttachLogView(s.control);
    std::vector<tagBXLOG> pending;
    // The swap empties the state's list, so a later restart does not log these lines again.
    pending.swap(s.pending);
    for (const auto& e : pending)
        AddLogLine(e.text, e.type);
}

bool AttachLogView(ILogListControl* control)
{
    LogListState& s = State();
    std::lock_guard lock(s.mutex);
    s.control = control;
    if (!control)
        return false;
    // The control must be set by now for the begin line to reach it. Lines logged earlier are not
    // added to the new control.
    WriteBeginLine();
    control->SizeColumns();
    return true;
}

void DetachLogView()
{
    LogListState& s = State();
    std::lock_guard lock(s.mutex);
    s.control = nullptr;
}

void InitLogList(ILogListControl* control)
{
    LogListState& s = State();
    {
        std::lock_guard lock(s.mutex);
        s.control = nullptr;
        if (control)
            AttachLogView(control);
    }
    // Consistency reports of every library land in the log list from now on.
    SetLogSink([](LOGENTRYTYPE type, const std::string& text) { AddLogLine(text, type); });
}

void SetShowInformation(bool show)
{
    LogListState& s = State();
    std::lock_guard lock(s.mutex);
    s.showInformation = show;
    if (!s.control)
        return;
    // Rows are rebuilt from the entries, which also hold the information lines logged while they
    // were hidden.
    s.control->DeleteAllRows();
    for (const auto& e : s.entries)
        if (Shown(s, e.type))
            ShowRow(*s.control, e);
}

bool GetShowInformation()
{
    LogListState& s = State();
    std::lock_guard lock(s.mutex);
    return s.showInformation;
}

void SetLogRedraw(bool on)
{
    LogListState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.control)
        s.control->SetRedraw(on);
}

std::string FormatLogFile()
{
    LogListState& s = State();
    std::lock_guard lock(s.mutex);
    std::string out;
    for (const auto& e : s.entries) {
        const char* name = LogTypeName(e.type);
        out += name;
        // Of the type names only "Information" starts with I; it is the longest and gets one tab
        // less.
        out += name[0] == 'I' ? ":\t\t" : ":\t\t\t";
        // One line per entry: a line break left inside a text would split the record.
        for (char c : e.text)
            out += (c == '\r' || c == '\n') ? ' ' : c;
        out += "\r\n";
    }
    return out;
}

std::vector<tagBXLOG> LogEntries()
{
    LogListState& s = State();
    std::lock_guard lock(s.mutex);
    // A copy, so the caller can go through it after the lock is released.
    return s.entries;
}

size_t LogEntryCount()
{
    LogListState& s = State();
    std::lock_guard lock(s.mutex);
    return s.entries.size();
}

void ResetLogList() { ClearLog(State()); }

bool SaveLogFile(const char* path)
{
    std::string target;
    if (path && *path) {
        target = path;
    } else {
        const ProgramOptions& o = Options();
        std::string appData = o.folders.appData.empty() ? ApplicationDataFolder() : o.folders.appData;
        std::string folder =
            o.paths.Int("Track Design") ? CurrentFolder() : ProfileGetString("Paths", "LogList", appData);
        const std::string& extensions = o.extensions.Text("Report");
        std::string ext = extensions.substr(0, extensions.find_first_of(";:,. "));
        std::string patterns;
        // "rep;txt" gives the patterns "*.rep;*.txt" and, above, the default extension "rep". Two
        // separators in a row leave no empty pattern, and an empty setting ends after one pass
        // with none.
        for (size_t pos = 0; pos <= extensions.size();) {
            size_t end = extensions.find_first_of(";:,. ", pos);
            if (end == std::string::npos)
                end = extensions.size();
            if (end > pos)
                patterns += (patterns.empty() ? "*." : ";*.") + extensions.substr(pos, end - pos);
            pos = end + 1;
        }
        FileDialogRequest request;
        request.title = "Save Log File";
        request.folder = ToDiskPath(folder);
        request.filter = "Report Files (" + patterns + ")|" + patterns + "|All Files (*.*)|*.*||";
        request.fileName = "LogList";
        request.defaultExtension = ext;
        request.save = true;
        auto chosen = UiPort().FileDialog(request);
        if (!chosen || chosen->empty())
            return false;
        target = *chosen;
    }
    std::string why;
    // The log is formatted only now, so lines added while the dialog was open are included.
    if (!WriteFileAtomically(ToDiskPath(target), FormatLogFile(), &why)) {
        UiPort().ShowMessage(MsgIconWarning, "Warning", "Can't open \"" + target + "\".");
        return false;
    }
    return true;
}

CLogRepeatLimit::CLogRepeatLimit(size_t kept)
{
    LogListState& s = State();
    std::lock_guard lock(s.mutex);
    // Only the outermost limit sets the count; the number of an inner one is ignored.
    if (s.repeatDepth++ == 0)
        s.repeatKept = kept;
}

CLogRepeatLimit::~CLogRepeatLimit()
{
    LogListState& s = State();
    std::lock_guard lock(s.mutex);
    if (--s.repeatDepth > 0)
        return;
    std::unordered_map<std::string, tagREPEAT> repeats;
    std::vector<std::string> order;
    // The depth is 0 now, so the summaries below are logged without being counted. Taking both
    // containers out gives the next limit an empty start.
    repeats.swap(s.repeats);
    order.swap(s.droppedOrder);
    for (const std::string& key : order) {
        const tagREPEAT& r = repeats[key];
        std::string text = key;
        // Trailing breaks and blanks go, so that the summary continues the message's last line.
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
            text.pop_back();
        AddLogLine(text + " ... and " + std::to_string(r.dropped) + " more", r.type);
    }
}
