/*
 * Fills the exceptions' fixed character buffers and answers questions about them. Texts are copied
 * into the object, so a reason or title may come from a temporary, and building an exception
 * allocates no memory. The two copy helpers cut long text and zero the rest of the buffer, which
 * also terminates it.
 */
#include "core/Exceptions.h"

#include <cctype>
#include <cstring>

void CopyExceptionReason(char (&dest)[EXCEPTION_REASON_SIZE], const char* text)
{
    std::size_t n = 0;
    if (text) {
        // Bounded scan: never reads past the first 520 bytes of the text.
        while (n < EXCEPTION_REASON_SIZE && text[n] != '\0')
            ++n;
        if (n > EXCEPTION_REASON_SIZE - 1) {
            // A text of exactly 519 bytes is kept whole. In a longer one whose three-byte
            // character fills bytes 518 to 520, n drops from 519 to 518 and the whole character is
            // left out.
            n = EXCEPTION_REASON_SIZE - 1;
            // Back off to the start of a UTF-8 sequence so no character is cut in half.
            while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
                --n;
        }
        std::memcpy(dest, text, n);
    }
    std::memset(dest + n, 0, EXCEPTION_REASON_SIZE - n);
}

namespace {

// Keeps at most 63 bytes; a null title becomes an empty one.
void CopyTitle(char (&dest)[64], const char* title)
{
    std::size_t n = 0;
    if (title)
        while (n < sizeof(dest) - 1 && title[n] != '\0')
            ++n;
    if (n)
        std::memcpy(dest, title, n);
    std::memset(dest + n, 0, sizeof(dest) - n);
}

}  // namespace

const char* CMallocException::GetReason() const noexcept { return "Memory allocation failure."; }

CCommandAbortException::CCommandAbortException() noexcept
    : CCommandAbortException("User Abort.", "Warning", MSGICON_EXCLAMATION, LOG_WARNING)
{}

CCommandAbortException::CCommandAbortException(const char* reason, const char* title, unsigned int icon,
                                               LOGENTRYTYPE logType) noexcept
    : m_icon(icon), m_logType(logType)
{
    CopyExceptionReason(m_reason, reason);
    CopyTitle(m_title, title);
}

bool CCommandAbortException::IsUserAbort() const noexcept
{
    // Must stay in lower case, as only the reason is folded. "USER ABORTED" matches, while "User"
    // fails at its terminator.
    static const char kUser[] = "user abort";
    for (std::size_t i = 0; i < sizeof(kUser) - 1; ++i) {
        if (m_reason[i] == '\0')
            return false;
        if (std::tolower(static_cast<unsigned char>(m_reason[i])) != kUser[i])
            return false;
    }
    return true;
}

CMacroErrorException::CMacroErrorException(int code, const char* text) noexcept : m_code(code)
{
    CopyExceptionReason(m_text, text);
}

CZandroException::CZandroException() noexcept : CZandroException(FIXED_REASON, MSGICON_EXCLAMATION, LOG_WARNING) {}

// Null and "" both leave an empty reason; only m_hasReason tells them apart. The title points to a
// literal, so copies of the exception can share it.
CZandroException::CZandroException(const char* reason, unsigned int icon, LOGENTRYTYPE type) noexcept
    : m_hasReason(reason != nullptr), m_title("Zandro"), m_icon(icon), m_logType(type)
{
    CopyExceptionReason(m_reason, reason);
}
