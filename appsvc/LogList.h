#pragma once
// The log list: the program's running record of what happened. Every subsystem adds lines;
// the log view shows them; Save Log writes them to a text file. Each new or opened design
// restarts the log with a "Begin Log: " line.

#include "core/Log.h"

#include <string>
#include <string_view>
#include <vector>

// LOGENTRYTYPE (LOG_INFORMATION 0, LOG_WARNING 1, LOG_QUESTION 2, LOG_ERROR 3) is the core's.

// One log entry.
struct tagBXLOG {
    LOGENTRYTYPE type = LOG_INFORMATION;
    std::string text;
};

// The log view's list control (column 0 the type name with the type as image index,
// column 1 the text). The log view of the user interface implements it.
class ILogListControl {
public:
    virtual ~ILogListControl();
    virtual void DeleteAllRows() = 0;
    // Inserts a row at the end, scrolls it into view and repaints at once.
    virtual void AppendRow(std::string_view typeName, int imageIndex, std::string_view text) = 0;
    // Column 0 gets 100 pixels, column 1 the rest of the width.
    virtual void SizeColumns() = 0;
    virtual void SetRedraw(bool on) = 0;
};

// Builds the process-wide log list (at program start, without a control) and installs it as
// the core library's log sink, so that consistency reports land in it.
void InitLogList(ILogListControl* control = nullptr);

// While one lives (they nest), a message logged more than `kept` times is dropped after that;
// when the outermost ends, each dropped message is logged once more, followed by
// " ... and N more". A hostile file's read leaves a log of bounded length.
class CLogRepeatLimit {
public:
    explicit CLogRepeatLimit(size_t kept = 20);
    ~CLogRepeatLimit();
    CLogRepeatLimit(const CLogRepeatLimit&) = delete;
    CLogRepeatLimit& operator=(const CLogRepeatLimit&) = delete;
};

// Adds a line: the first carriage return or line feed at index 1 or later is removed (one
// character); the entry is stored and, when shown, added to the control. Returns 0.
int AddLogLine(std::string_view text, LOGENTRYTYPE type);
// A type that is not one of the four is logged as an error.
int AddLogLine(std::string_view text, int type);
// The text followed by " - (%H:%M:%S)" of the current local time.
int AddTimedLogLine(std::string_view text, LOGENTRYTYPE type);

// Lines produced while no design is active wait here until the next RestartLog.
void AddPendingLogLine(std::string_view text, LOGENTRYTYPE type);
std::vector<tagBXLOG> PendingLogEntries();

// With a control attached: drops all entries, writes the "Begin Log: " line, then moves the
// pending lines in. Without a control nothing changes.
void RestartLog();
// Attaches the log view's control and writes the "Begin Log: " line; true when a control was given.
bool AttachLogView(ILogListControl* control);
void DetachLogView();

// The log view's "Don't Show Information Entries" switch (shown when true).
void SetShowInformation(bool show);
bool GetShowInformation();
// Switch the control's redrawing off around bulk logging (loading a design).
void SetLogRedraw(bool on);

// Writes the log to a file; without a path asks for one ("Save Log File"). True when written.
bool SaveLogFile(const char* path);
// The file's content: per entry the type name, ":\t\t" (Information) or ":\t\t\t", the text, LF.
std::string FormatLogFile();

// "Information", "Warning", "Question", "Error"; "" for another value.
const char* LogTypeName(int type);
// The text without a leading name of its own type and ": " ("Warning: " for a warning), when more
// follows: the log shows each entry's type before its text, so a line that a reader wrote as
// "Warning: ..." would read "Warning: Warning: ...". Other texts come back as they are.
std::string_view WithoutOwnTypeName(std::string_view text, int type);

// A copy of the entries, in order.
std::vector<tagBXLOG> LogEntries();
size_t LogEntryCount();

// Each new entry's type goes to the status bar's log-alert pane (WindowSide().ShowLogAlert).

// Empties the log, the pending lines and the control's rows and shows information again; an
// attached control stays (a session reset for a new job).
void ResetLogList();
