// The macro developer's toolkit-free half: text formatting, the file check of the main window's
// Run command, the debugger's state and pause port, the developer's model (text, path, enabling,
// Run/Step/Stop), where a dropped keyword lands, and the watch rows. The window in app/ shows it.
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// ---- Formatting and files -------------------------------------------------------------------------

// Re-indents a macro text with tabs by its blocks; every line of the result ends with a line feed.
// Formatting a formatted text changes nothing.
std::string BeautifyMacroFile(std::string_view text);

// True when a line of the file begins with MACRO (any case) followed, after blanks and tabs, by
// the name (case ignored) as a whole word; false when the file cannot be read.
bool MacroFileHasMacro(std::string_view name, const std::string& path);

// The texts a new developer window and the New command start with.
extern const char* const kMacroOpenTemplate;  // caret on the empty middle line
extern const char* const kMacroNewTemplate;  // the placeholder in parentheses selected
extern const char* const kMacroNamePlaceholder;

constexpr const char* kMacroDeveloperName = "Pradelix Macro Developer";
constexpr const char* kMacroDragMimeType = "Brindlex Macro Editor";

// "path - Pradelix Macro Developer (Recording)"; without a path no "path - ".
std::string MacroDeveloperTitle(const std::string& path, bool recording);
// The status pane: 1-based line and column.
std::string MacroDeveloperStatus(long line, int column);

// ---- Debugger -----------------------------------------------------------------------------------

// The debugger's state; a session value.
struct tagMACRODEBUG {
    bool fromDeveloper = false;  // the run was started from the developer
    bool stepMode = false;
    bool paused = false;
    bool continuePressed = false;
    bool stepPressed = false;
    bool stopPressed = false;  // Stop while paused
};
tagMACRODEBUG& MacroDebugState();

// What the run loop calls before each line in step mode, for lines of the outermost macro's file.
// The developer window installs one; false means the application is quitting and the macro ends
// at once.
class IMacroDebugPause {
public:
    virtual ~IMacroDebugPause() = default;
    virtual bool PauseAtLine(int zeroBasedLine) = 0;
};
void InstallMacroDebugPause(IMacroDebugPause* pause);
IMacroDebugPause& MacroDebugPause();

// The headless pause: each pause takes the next scripted press; unscripted it continues (step mode
// off), so that a run without a window never waits.
enum class MacroDebugPress { Continue, Step, Stop, Quit };
class CScriptedMacroDebugPause final : public IMacroDebugPause {
public:
    explicit CScriptedMacroDebugPause(std::vector<MacroDebugPress> presses = {});
    bool PauseAtLine(int zeroBasedLine) override;
    // The lines paused at, with the text a window would have selected.
    const std::vector<int>& Lines() const { return m_lines; }
    // Called at each pause before the press (a test reads the watch rows there).
    void OnPause(std::function<void(int)> f) { m_onPause = std::move(f); }

private:
    std::vector<MacroDebugPress> m_presses;
    size_t m_next = 0;
    std::vector<int> m_lines;
    std::function<void(int)> m_onPause;
};

// Called by the run loop: pauses (through the port) when step mode is on; false when quitting.
bool MacroDebugLineHook(int zeroBasedLine);

// ---- The developer's model ----------------------------------------------------------------------

enum class MacroDevAction { None, StartRun };

struct tagMACRODEVELOPER {
    std::string text;
    std::string path;  // empty while untitled
    bool modified = false;
    bool parameterDialogs = true;
    bool saveSucceeded = false;
    bool userWatchChanged = false;
};

// What the Run, Step and Stop commands do to the debugger; StartRun when the caller must save and
// start a run (StartMacroRunChecked).
MacroDevAction MacroDeveloperRun();
MacroDevAction MacroDeveloperStep();
void MacroDeveloperStop();
// After the caller's Save: the message to show when the run must not start, else "" and the run is
// marked as started from the developer.
std::string MacroDeveloperRunRefusal(bool saveSucceeded);
// What an idle pass does when no macro runs: clears the run state; true when step mode was on (the
// caller then removes the line selection).
bool MacroDeveloperRunEnded();

struct tagMACRODEVENABLE {
    bool run, step, stop, beautify;
};
tagMACRODEVENABLE MacroDeveloperEnabling(bool recording, bool macroRunning);

// ---- Dropped keywords ---------------------------------------------------------------------------

// A text, its caret and a selection [selStart, selEnd).
struct tagMACROEDIT {
    std::string text;
    size_t caret = 0;
    size_t selStart = 0;
    size_t selEnd = 0;
};

// Puts a keyword of length n that has just been inserted before the caret on a line of its own.
void PlaceDroppedKeyword(tagMACROEDIT& edit, size_t n);
// Types a blank and the syntax text, which ends selected.
void InsertKeywordSyntax(tagMACROEDIT& edit, std::string_view syntax);
// Removes the n characters before the caret.
void RemoveBeforeCaret(tagMACROEDIT& edit, size_t n);

// The zero-based line's [begin, end) in the text (end without its line break); false past the end.
bool MacroLineRange(std::string_view text, int line, size_t& begin, size_t& end);

// ---- Watch rows ---------------------------------------------------------------------------------

enum MacroWatchImage : int { kWatchNoValue = 6, kWatchText = 7, kWatchInteger = 8, kWatchReal = 9 };

struct tagMACROWATCHROW {
    std::string name;  // as shown: "$$MAXLAYERS", "$count"
    int image = kWatchNoValue;
    std::string value;
    std::string length;
};

// One row per "$$" keyword of the keyword information table, in table order.
std::vector<tagMACROWATCHROW> SystemWatchRows();
// Four empty rows.
std::vector<tagMACROWATCHROW> UserWatchRows();
// The values computed at the moment, by exact name ("$MAXLAYERS" ...).
bool LiveSystemValue(std::string_view name, double& value);
void ShowWatchValue(tagMACROWATCHROW& row);
void RefreshWatchRows(std::vector<tagMACROWATCHROW>& rows);
// Names a row from an in-place edit: "$" in front unless there is one.
void NameUserWatchRow(tagMACROWATCHROW& row, std::string_view text);
// Adds an empty row after the last named one when that is further down than lastNamed was.
void KeepOneEmptyUserWatchRow(std::vector<tagMACROWATCHROW>& rows, int& lastNamed);
