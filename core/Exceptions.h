#pragma once
// The four exceptions that cross subsystems. All are thrown by value and caught by
// reference; they are exported so their type information is one across libraries.
#include <cstddef>
#include <string>

#include "core/Log.h"
#include "core/TrelisApi.h"

// Message-box icon codes carried by the exceptions.
constexpr unsigned int MSGICON_STOP = 16;
constexpr unsigned int MSGICON_QUESTION = 32;
constexpr unsigned int MSGICON_EXCLAMATION = 48;
constexpr unsigned int MSGICON_INFORMATION = 64;

// Size of the reason buffers: at most 519 characters and the terminating NUL.
constexpr std::size_t EXCEPTION_REASON_SIZE = 520;

// Copies text into a reason buffer, cutting it to 519 bytes (never inside a UTF-8
// sequence); a null text gives an empty reason.
TRELIS_API void CopyExceptionReason(char (&dest)[EXCEPTION_REASON_SIZE], const char* text);

// Out of memory.
class TRELIS_API CMallocException {
public:
    CMallocException() noexcept = default;
    // "Memory allocation failure."
    const char* GetReason() const noexcept;
};

// Ends a command or long operation: a user abort ("User Abort.", title "Warning") or an
// ordinary failure message to show and log.
class TRELIS_API CCommandAbortException {
public:
    // The user abort: "User Abort.", "Warning", exclamation icon, warning entry.
    CCommandAbortException() noexcept;
    CCommandAbortException(const char* reason, const char* title = "Warning", unsigned int icon = MSGICON_EXCLAMATION,
                           LOGENTRYTYPE logType = LOG_WARNING) noexcept;
    // The log-entry type as its number (0-3; anything else is taken as an error entry).
    CCommandAbortException(const char* reason, const char* title, unsigned int icon, int logType) noexcept
        : CCommandAbortException(reason, title, icon, LogEntryTypeFromInt(logType))
    {}
    CCommandAbortException(const CCommandAbortException&) noexcept = default;
    CCommandAbortException& operator=(const CCommandAbortException&) noexcept = default;

    static CCommandAbortException UserAbort() noexcept { return CCommandAbortException(); }

    const char* GetReason() const noexcept { return m_reason; }
    const char* GetTitle() const noexcept { return m_title; }
    unsigned int GetMsgIcon() const noexcept { return m_icon; }
    LOGENTRYTYPE GetLogType() const noexcept { return m_logType; }
    // True when the reason begins with "User Abort" (ten characters, case ignored).
    bool IsUserAbort() const noexcept;

private:
    char m_reason[EXCEPTION_REASON_SIZE];
    char m_title[64];
    unsigned int m_icon;
    LOGENTRYTYPE m_logType;
};

// Fails the running macro; code -2 stands for an abort inside a macro.
class TRELIS_API CMacroErrorException {
public:
    static constexpr int ABORT = -2;

    explicit CMacroErrorException(int code, const char* text = "") noexcept;
    CMacroErrorException(const CMacroErrorException&) noexcept = default;
    CMacroErrorException& operator=(const CMacroErrorException&) noexcept = default;

    int GetCode() const noexcept { return m_code; }
    const char* GetText() const noexcept { return m_text; }
    bool IsAbort() const noexcept { return m_code == ABORT; }

private:
    int m_code;
    char m_text[EXCEPTION_REASON_SIZE];
};

// The polygon library's failure.
class TRELIS_API CZandroException {
public:
    // The library's fixed failure text.
    static constexpr const char* FIXED_REASON =
        "Process failure, command aborted, if error persists contact Quessel Support. Click OK to continue.";

    // Fixed reason, title "Zandro", exclamation icon (48), warning entry (1).
    CZandroException() noexcept;
    // The given reason (cut to 519 characters), title "Zandro", icon and type as given.
    CZandroException(const char* reason, unsigned int icon, LOGENTRYTYPE type) noexcept;
    CZandroException(const char* reason, unsigned int icon, int type) noexcept
        : CZandroException(reason, icon, LogEntryTypeFromInt(type))
    {}
    CZandroException(const CZandroException&) noexcept = default;
    CZandroException(CZandroException&&) noexcept = default;
    CZandroException& operator=(const CZandroException&) noexcept = default;
    CZandroException& operator=(CZandroException&&) noexcept = default;

    char* GetReason() noexcept { return m_reason; }
    const char* GetReason() const noexcept { return m_reason; }
    const char* GetTitle() const noexcept { return m_title; }
    unsigned int GetMsgIcon() const noexcept { return m_icon; }
    LOGENTRYTYPE GetLogType() const noexcept { return m_logType; }
    // The library raises no user abort of its own.
    bool IsUserAbort() const noexcept { return false; }
    // False when it was raised with no reason text at all (a null text, not an empty one).
    bool HasReason() const noexcept { return m_hasReason; }

private:
    char m_reason[EXCEPTION_REASON_SIZE];
    bool m_hasReason;
    const char* m_title;
    unsigned int m_icon;
    LOGENTRYTYPE m_logType;
};
