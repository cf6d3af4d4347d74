#pragma once
// Process-wide log: typed entries go to one sink. The application's log list installs
// its sink at start-up; until then (and headless without one) entries go to stderr.
#include <functional>
#include <string>
#include <string_view>

#include "core/TrelisApi.h"

// Log-entry types, as stored in the log list and in saved logs.
enum LOGENTRYTYPE : int {
    LOG_INFORMATION = 0,
    LOG_WARNING = 1,
    LOG_QUESTION = 2,
    LOG_ERROR = 3,
};

// A stored number as an entry type; values outside 0-3 are taken as errors.
constexpr LOGENTRYTYPE LogEntryTypeFromInt(int v)
{
    return (v >= LOG_INFORMATION && v <= LOG_ERROR) ? static_cast<LOGENTRYTYPE>(v) : LOG_ERROR;
}

// "Information", "Warning", "Question", "Error"; "Unknown" for any other value.
TRELIS_API const char* LogEntryTypeName(LOGENTRYTYPE type);

// The sink receives every entry. Calls into the sink are serialised, so a sink need not
// lock on its own; a sink may itself log (the call is re-entrant on the same thread).
using LogSink = std::function<void(LOGENTRYTYPE type, const std::string& text)>;

// Installs a sink and returns the previous one. An empty function restores the default
// (standard error).
TRELIS_API LogSink SetLogSink(LogSink sink);

// Sends one entry to the sink.
TRELIS_API void LogMessage(LOGENTRYTYPE type, std::string_view text);

// Internal consistency check failed at file:line; logs an error and returns.
TRELIS_API void LogAssume(const char* file, int line);
// A call that must not happen (unimplemented base operation, index past the end) at
// file:line; logs an error and returns.
TRELIS_API void LogError(const char* file, int line);

// Number of LogAssume / LogError reports since the last session reset (tests read these).
TRELIS_API long GetLogAssumeCount();
TRELIS_API long GetLogErrorCount();

// Report a broken precondition and go on.
#define TRELIS_ASSUME(cond)                                                                                            \
    do {                                                                                                               \
        if (!(cond))                                                                                                   \
            ::LogAssume(__FILE__, __LINE__);                                                                           \
    } while (0)
#define TRELIS_LOG_ASSUME() ::LogAssume(__FILE__, __LINE__)
#define TRELIS_LOG_ERROR() ::LogError(__FILE__, __LINE__)
