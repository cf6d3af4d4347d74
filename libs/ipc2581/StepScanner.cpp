/*
 * Lists the step names of a file, or of bytes in memory, by scanning for a few tags instead of
 * parsing the XML. Both entry points wrap their input in a ByteSource, and Scan reads it strictly
 * forward, one byte at a time, with nothing put back. Names come out in document order, and a step
 * that contains a step repeat gets the panel mark appended, which WithoutPanelMark takes off
 * again. The scan stops at the closing CadData tag or at the end of input.
 */
#include "libs/ipc2581/StepScanner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <memory>

#include "core/Log.h"

namespace Mivvet {
namespace {

constexpr std::size_t kBufferSize = 0x80000;

// Bytes one by one, from a refilled buffer or from memory; -1 at the end.
class ByteSource {
public:
    ByteSource(std::function<std::size_t(unsigned char*, std::size_t)> fill, bool stopAtFF)
        : m_fill(std::move(fill)), m_stopAtFF(stopAtFF)
    {}
    // The end is remembered: once -1 has been given, the fill function is not called again.
    int Get()
    {
        if (m_end)
            return -1;
        if (m_pos == m_count) {
            m_count = m_fill(m_buffer.get(), kBufferSize);
            m_pos = 0;
            if (m_count == 0) {
                m_end = true;
                return -1;
            }
        }
        // The buffer is unsigned, so bytes come out as 0 to 255 and cannot be confused with -1.
        const int c = m_buffer[m_pos++];
        // 0xFF cannot occur in UTF-8 text, so on request it can serve as an end mark.
        if (c == 0xFF && m_stopAtFF) {
            m_end = true;
            return -1;
        }
        return c;
    }

private:
    std::unique_ptr<unsigned char[]> m_buffer{new unsigned char[kBufferSize]};
    std::size_t m_count = 0, m_pos = 0;
    std::function<std::size_t(unsigned char*, std::size_t)> m_fill;
    bool m_stopAtFF;
    bool m_end = false;
};

int Lower(int c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }
bool IsSpace(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The next bytes are the word (letters in any case); a mismatching byte is consumed.
bool Follows(ByteSource& in, std::string_view word)
{
    // Only the input is lowered, so the word itself must be in lower case. The end of input
    // matches no letter and gives false.
    for (char w : word)
        if (Lower(in.Get()) != w)
            return false;
    return true;
}

std::vector<std::string> Scan(ByteSource& in)
{
    std::vector<std::string> names;
    for (;;) {
        int c = in.Get();
        if (c < 0)
            break;
        if (c != '<')
            continue;
        c = in.Get();
        if (c == '/') {
            if (Follows(in, "caddata"))
                break;
            continue;
        }
        if (Lower(c) != 's' || !Follows(in, "tep"))
            continue;
        c = in.Get();
        // White space must follow, which keeps "<StepRepeat" and other longer element names from
        // being taken as a step.
        if (!IsSpace(c))
            continue;
        while (IsSpace(c))
            c = in.Get();
        if (Lower(c) != 'n' || !Follows(in, "ame"))
            continue;
        do
            c = in.Get();
        while (c >= 0 && c != '"' && c != '\'');
        std::string name;
        // Bytes past the limit are read but dropped, so the scan still reaches the closing quote.
        for (c = in.Get(); c >= 0 && c != '"' && c != '\''; c = in.Get())
            if (name.size() < kStepNameBytes)
                name.push_back((char)c);
        // The rest of the step: a step repeat makes it a panel; "</step" ends it.
        bool panel = false;
        for (;;) {
            c = in.Get();
            if (c < 0)
                break;
            if (c != '<')
                continue;
            c = in.Get();
            if (c == 'S') {
                if (Follows(in, "teprepeat"))
                    panel = true;
            } else if (c == '/') {
                // Compares only the beginning, so "</StepRepeat>" ends the step as well; by then
                // its start tag has already set the panel flag.
                if (Follows(in, "step"))
                    break;
            }
        }
        if (panel) {
            // Shortens the name first, so that name and mark together stay within kStepNameBytes.
            if (name.size() > kStepNameBytes - kPanelMark.size())
                name.resize(kStepNameBytes - kPanelMark.size());
            name += kPanelMark;
        }
        names.push_back(std::move(name));
        // Input that ends inside a step still lists that step, and then the scan stops.
        if (c < 0)
            break;
    }
    return names;
}

}  // namespace

std::vector<std::string> ScanStepNames(const std::string& path, bool stopAtFF)
{
    // O_NONBLOCK keeps the open from waiting on a pipe without a writer. The type is then checked
    // on the open descriptor, so it concerns the very file that is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return {};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return {};
    }
    ByteSource in(
        [fd](unsigned char* buffer, std::size_t size) -> std::size_t {
            for (;;) {
                const ssize_t n = ::read(fd, buffer, size);
                // A read interrupted by a signal is tried again. Any other error counts as the
                // end, and the names found so far are returned.
                if (n < 0 && errno == EINTR)
                    continue;
                return n > 0 ? (std::size_t)n : 0;
            }
        },
        stopAtFF);
    std::vector<std::string> names = Scan(in);
    ::close(fd);
    return names;
}

std::vector<std::string> ScanStepNamesIn(std::string_view bytes, bool stopAtFF)
{
    std::size_t at = 0;
    ByteSource in(
        [&](unsigned char* buffer, std::size_t size) -> std::size_t {
            // When the bytes are used up n is 0, which ByteSource takes as the end.
            const std::size_t n = std::min(size, bytes.size() - at);
            std::copy(bytes.begin() + (std::ptrdiff_t)at, bytes.begin() + (std::ptrdiff_t)(at + n), buffer);
            at += n;
            return n;
        },
        stopAtFF);
    return Scan(in);
}

std::string WithoutPanelMark(std::string name)
{
    // Searches from the start after each removal, so a mark formed by the joined remainders is
    // removed too.
    for (std::size_t at; (at = name.find(kPanelMark)) != std::string::npos;)
        name.erase(at, kPanelMark.size());
    return name;
}

}  // namespace Mivvet
