#pragma once
// The user-interface port: what the engine asks of a user interface (message boxes, the prompt
// line, progress, the busy indicator, the file picker). The Qt application installs its own
// implementation; without one the headless port answers every question with a scripted answer
// (a queue that a test or a job fills) or the question's default, records every box, and
// never blocks.

#include "core/ScreenTypes.h"
#include "core/TrelisApi.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Message-box style word, with the numeric values that the program has always used
// (callers pass e.g. 64 for an information box with OK).
enum MsgBoxStyle : unsigned {
    MsgOk = 0x0,
    MsgOkCancel = 0x1,
    MsgAbortRetryIgnore = 0x2,
    MsgYesNoCancel = 0x3,
    MsgYesNo = 0x4,
    MsgRetryCancel = 0x5,
    MsgButtonMask = 0xF,

    MsgIconError = 0x10,
    MsgIconQuestion = 0x20,
    MsgIconWarning = 0x30,
    MsgIconInformation = 0x40,
    MsgIconMask = 0xF0,
};

// Answers: the identifier of the pressed button.
enum MsgAnswer : int {
    IdOk = 1,
    IdCancel = 2,
    IdAbort = 3,
    IdRetry = 4,
    IdIgnore = 5,
    IdYes = 6,
    IdNo = 7,
};

// The four-way batch question "&Yes" / "Yes to &All" / "&No" / "&Cancel" answers with the
// control identifiers of its slots.
enum YesToAllAnswer : int {
    YesToAllYes = 6,
    YesToAllAll = 7,
    YesToAllNo = 2,
    YesToAllCancel = 4,
};

enum class MsgButtons {
    Ok,
    OkCancel,
    AbortRetryIgnore,
    YesNoCancel,
    YesNo,
    RetryCancel,
    YesYesToAllNoCancel,  // the batch question; answers 6, 7, 2, 4
    Custom,  // up to four caller-named buttons; answers 6, 7, 2, 4 by slot
};

enum class MsgIcon { None, Information, Warning, Question, Error };

struct TRELIS_API MessageRequest {
    std::string caption;
    std::string text;
    MsgButtons buttons = MsgButtons::Ok;
    MsgIcon icon = MsgIcon::None;
    std::vector<std::string> customButtons;  // MsgButtons::Custom: 1 to 4 texts
    bool showCheckBox = false;
    bool checkState = false;
    // Where the box opens (screen pixels); an empty rectangle: where the toolkit puts it.
    CRect placement;
    // The answer a headless run takes when nothing is scripted; 0: the box's own default,
    // which is what Escape gives (Cancel, else No, else OK; the batch question: No).
    int defaultAnswer = 0;
    // What Escape and the close box answer; 0: the box's own rule (EscapeAnswer). A box whose
    // third button changes data sets this so that closing it changes nothing.
    int escapeAnswer = 0;

    // Builds a request from a style word (buttons and icon).
    static MessageRequest FromStyle(unsigned style, std::string_view caption, std::string_view text);
    // The batch question with the four buttons of the program's own box.
    static MessageRequest YesToAll(std::string_view text, std::string_view caption = "Confirm");

    // The answers this box can give, in button order.
    std::vector<int> Answers() const;
    // The answer of Escape or of closing the box.
    int EscapeAnswer() const;
    // The button texts, in order (for display and for logs).
    std::vector<std::string> ButtonTexts() const;
};

struct TRELIS_API MessageReply {
    int answer = IdOk;
    bool checkState = false;
    // Where the box was when it closed; empty when unknown.
    CRect placement;
};

struct TRELIS_API FileDialogRequest {
    std::string title;
    std::string folder;
    std::string filter;
    std::string fileName;
    std::string defaultExtension;
    bool save = false;
    bool multiSelect = false;  // several files may be chosen
    bool fileMustExist = false;
    bool pathMustExist = true;
    bool changesFolder = false;  // the dialog may leave the current folder changed
    bool overwritePrompt = false;  // asks before an existing file is replaced
    bool acceptFolder = false;  // an "Accept Folder" button takes the folder shown
    int filterIndex = 0;  // the pre-selected filter, from 1; 0 the first
};

// What the file dialog gave: the chosen files (full paths), or, after "Accept Folder", the folder.
struct TRELIS_API FileDialogReply {
    bool ok = false;
    std::vector<std::string> files;
    std::string acceptedFolder;  // not empty: "Accept Folder" was pressed
};

struct TRELIS_API StringDialogRequest {
    std::string title;
    std::string prompt;
    std::string initial;
    std::size_t maxLength = 0;  // 0: no limit
    bool password = false;  // the typed text is not shown
    // When set, the dialog offers a "Change Password" button that runs it (the dialog stays open).
    std::function<void()> changePassword;
    // When set, the check box "Display this dialog only if shift key is pressed." is shown with
    // shiftOption's state, and OK hands its state to storeShiftOption.
    bool showShiftOption = false;
    bool shiftOption = false;
    std::function<void(bool checked)> storeShiftOption;
};

// The colour picker: a palette index, starting at the current one.
struct TRELIS_API ColorPickRequest {
    std::string title;
    int current = -1;  // -1: none preselected
    CRect anchor;  // the button it opens at (screen pixels); empty: anywhere
    // Where the picker opens beside the anchor (0-4, as CPalettePicker places it).
    int placement = 0;
    // When set: true after a choice made from the keyboard (a dialog then moves on to its next cell).
    bool* byKeyboard = nullptr;
};

// A list dialog whose behaviour is a model of the engine: the port shows the entries, hands every
// change of the selection to the model (which may change the selection and the status text) and
// answers the selection when the dialog ends with OK.
struct TRELIS_API ListDialogRequest {
    std::string caption;
    std::string okText = "OK";
    std::string selectAllText;  // empty: no such button
    std::vector<std::string> entries;
    bool multiple = false;
    std::string status;  // the text under the list
    std::function<void(std::vector<int>& selection, std::string& status)> selectionChanged;
};

// A pop-up menu at a screen point. An entry with identifier 0, no text and no sub-menu is a
// separator; identifiers of one menu (sub-menus included) are unique and never 0.
struct TRELIS_API PopupMenuEntry {
    int id = 0;
    std::string text;
    bool checked = false;
    bool radio = false;  // the check mark is a radio mark
    bool enabled = true;
    std::vector<PopupMenuEntry> subMenu;  // not empty: the entry opens it

    static PopupMenuEntry Separator() { return {}; }
    bool IsSeparator() const { return id == 0 && text.empty() && subMenu.empty(); }
};

struct TRELIS_API PopupMenuRequest {
    std::vector<PopupMenuEntry> entries;
    CPoint at;  // screen pixels

    // The entry with the identifier, or with the text (sub-menus searched too); null when none.
    const PopupMenuEntry* Find(int id) const;
    const PopupMenuEntry* FindText(std::string_view text) const;
    // Every entry's text in order, separators as "-", a sub-menu's entries after its own text
    // indented by two blanks per level (for tests and logs).
    std::vector<std::string> Texts() const;
};

// The operations of the user interface that the engine uses.
class TRELIS_API IUiPort {
public:
    virtual ~IUiPort();

    virtual MessageReply MessageBox(const MessageRequest& request) = 0;
    virtual std::optional<std::string> FileDialog(const FileDialogRequest& request) = 0;
    // The full form: several files, the folder choice. A port without it takes FileDialog's path.
    virtual FileDialogReply FileDialogEx(const FileDialogRequest& request);
    // The string dialog: a line of text, or nothing when cancelled. A port without one cancels.
    virtual std::optional<std::string> StringDialog(const StringDialogRequest& request);
    // The list dialog: the selected entries on OK, nothing when cancelled. A port without one cancels.
    virtual std::optional<std::vector<int>> ListDialog(const ListDialogRequest& request);
    // The colour picker: the chosen palette index, or nothing when cancelled. A port without one
    // cancels.
    virtual std::optional<int> PickColor(const ColorPickRequest& request);
    // Shows the menu and waits: the chosen entry's identifier, 0 when none was chosen. A port
    // without menus chooses nothing.
    virtual int PopupMenu(const PopupMenuRequest& request);

    // Prompt line: a title (the operation) and a text (what to do or what happens).
    virtual void SetPromptTitle(std::string_view title) = 0;
    virtual void SetPromptText(std::string_view text) = 0;

    // One progress bar at a time; nesting is decided by the caller.
    virtual void ProgressBegin(std::string_view caption) = 0;
    virtual void ProgressSetCaption(std::string_view caption) = 0;
    virtual void ProgressSet(int percent) = 0;  // 0-100
    virtual void ProgressEnd() = 0;

    virtual void SetBusy(bool on, bool blink) = 0;

    // Convenience: a style word and the pressed button's identifier.
    int ShowMessage(unsigned style, std::string_view caption, std::string_view text);
    int AskYesToAll(std::string_view text);
};

// What the headless port saw, for tests and logs.
struct TRELIS_API HeadlessMessageRecord {
    MessageRequest request;
    MessageReply reply;
    bool scripted = false;
};

// The port used without a window: scripted or default answers, never blocks.
class TRELIS_API CHeadlessUiPort : public IUiPort {
public:
    CHeadlessUiPort();
    ~CHeadlessUiPort() override;

    MessageReply MessageBox(const MessageRequest& request) override;
    std::optional<std::string> FileDialog(const FileDialogRequest& request) override;
    // Scripted replies first, else FileDialog's answer; an existing file chosen where the request
    // asks before overwriting is replaced only after a Yes in the question box.
    FileDialogReply FileDialogEx(const FileDialogRequest& request) override;
    std::optional<std::string> StringDialog(const StringDialogRequest& request) override;
    std::optional<std::vector<int>> ListDialog(const ListDialogRequest& request) override;
    std::optional<int> PickColor(const ColorPickRequest& request) override;
    int PopupMenu(const PopupMenuRequest& request) override;
    void SetPromptTitle(std::string_view title) override;
    void SetPromptText(std::string_view text) override;
    void ProgressBegin(std::string_view caption) override;
    void ProgressSetCaption(std::string_view caption) override;
    void ProgressSet(int percent) override;
    void ProgressEnd() override;
    void SetBusy(bool on, bool blink) override;

    // Scripted answers, taken in order by the next boxes. An answer that the box cannot give
    // is used up and the box's default is taken instead.
    void PushAnswer(int answer);
    void PushAnswer(int answer, bool checkState);
    // Scripted file-dialog answers: a path, or nothing for Cancel.
    void PushFileAnswer(std::optional<std::string> path);
    // A scripted reply of the full file dialog (several files, an accepted folder).
    void PushFileDialogReply(FileDialogReply reply);
    // Scripted string-dialog answers: a text, or nothing for Cancel (the default).
    void PushStringAnswer(std::optional<std::string> text);
    // A text and the state of the dialog's shift option check box when it shows one.
    void PushStringAnswer(std::string text, bool shiftOption);
    std::vector<StringDialogRequest> StringDialogs() const;
    // Scripted list-dialog answers: the selection the user makes before OK (the model sees it as
    // one change), or nothing for Cancel (the default).
    void PushListAnswer(std::optional<std::vector<int>> selection);
    std::vector<ListDialogRequest> ListDialogs() const;
    // Scripted colour-picker answers: a palette index, or nothing for Cancel (the default).
    void PushColorAnswer(std::optional<int> index, bool byKeyboard = false);
    std::vector<ColorPickRequest> ColorPicks() const;
    // Scripted menu choices: an identifier (0 chooses nothing, the default), or the text of an
    // enabled entry (a text the menu lacks chooses nothing).
    void PushMenuAnswer(int id);
    void PushMenuAnswer(std::string text);
    std::vector<PopupMenuRequest> PopupMenus() const;
    size_t PendingAnswers() const;

    std::vector<HeadlessMessageRecord> Messages() const;
    std::vector<FileDialogRequest> FileDialogs() const;
    std::string PromptTitle() const;
    std::string PromptText() const;
    std::vector<std::string> PromptHistory() const;
    bool ProgressActive() const;
    std::string ProgressCaption() const;
    int ProgressPercent() const;
    bool Busy() const;

    // Copy each box to standard error ("Caption: text -> answer").
    void SetEcho(bool on);

    // Forget scripted answers and everything recorded.
    void Clear();

private:
    struct Answer {
        int answer;
        std::optional<bool> check;
    };
    mutable std::mutex m_mutex;
    std::deque<Answer> m_answers;
    std::deque<std::optional<std::string>> m_fileAnswers;
    std::deque<FileDialogReply> m_fileReplies;
    struct StringAnswer {
        std::optional<std::string> text;
        std::optional<bool> shiftOption;
    };
    std::deque<StringAnswer> m_stringAnswers;
    std::vector<StringDialogRequest> m_stringDialogs;
    std::deque<std::optional<std::vector<int>>> m_listAnswers;
    std::vector<ListDialogRequest> m_listDialogs;
    std::deque<std::pair<std::optional<int>, bool>> m_colorAnswers;
    std::vector<ColorPickRequest> m_colorPicks;
    struct MenuAnswer {
        int id = 0;
        std::optional<std::string> text;
    };
    std::deque<MenuAnswer> m_menuAnswers;
    std::vector<PopupMenuRequest> m_popupMenus;
    std::vector<HeadlessMessageRecord> m_messages;
    std::vector<FileDialogRequest> m_fileDialogs;
    std::string m_promptTitle;
    std::string m_promptText;
    std::vector<std::string> m_promptHistory;
    bool m_progressActive = false;
    std::string m_progressCaption;
    int m_progressPercent = 0;
    bool m_busy = false;
    bool m_echo = false;
};

// The process-wide current port. Without one installed it is the headless port.
TRELIS_API IUiPort& UiPort();
// Installs a port (not owned; it must outlive its use); null returns to the headless port.
TRELIS_API void SetUiPort(IUiPort* port);
// The process-wide headless port (also current while no other port is installed).
TRELIS_API CHeadlessUiPort& HeadlessUiPort();

// True when the program runs without a window (PRADELIX_HEADLESS set, or told so at start-up).
TRELIS_API bool IsHeadless();
TRELIS_API void SetHeadless(bool on);
// True when log lines and headless message boxes are copied to standard error
// (PRADELIX_LOG_STDERR set to anything but "0", or told so at start-up).
TRELIS_API bool LogToStderr();
TRELIS_API void SetLogToStderr(bool on);
