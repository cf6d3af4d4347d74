/*
 * Opens regular files for reading in layers: a checked descriptor, a stdio stream over it, the
 * same with a size limit, and on top of that an input stream or a read of the whole file.
 * Ownership of the open file passes upward, and a layer that refuses after the open closes it. A
 * refusal is a null, -1 or false result, with the reason in an optional out parameter.
 */
#include "platform/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <streambuf>
#include <sys/stat.h>
#include <unistd.h>

int OpenRegularFileDescriptor(const std::string& path, bool* notRegular)
{
    if (notRegular)
        *notRegular = false;
    // O_NONBLOCK lets the open of a FIFO without a writer return at once. The type is tested
    // afterwards on the descriptor, so it is the opened file that is judged, even if the path has
    // changed meanwhile.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = errno;
        const bool regular = S_ISREG(st.st_mode);
        ::close(fd);
        if (notRegular && !regular)
            *notRegular = true;
        errno = regular ? error : EINVAL;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::FILE* OpenRegularFile(const std::string& path, bool* notRegular)
{
    const int fd = OpenRegularFileDescriptor(path, notRegular);
    if (fd < 0)
        return nullptr;
    std::FILE* f = ::fdopen(fd, "rb");
    // fdopen takes the descriptor over only when it succeeds.
    if (!f)
        ::close(fd);
    return f;
}

std::FILE* OpenRegularFileAtMost(const std::string& path, std::uint64_t maxBytes, FileRefusal* why)
{
    const auto refuse = [why](FileRefusal reason) -> std::FILE* {
        if (why)
            *why = reason;
        return nullptr;
    };
    bool notRegular = false;
    std::FILE* f = path.empty() ? nullptr : OpenRegularFile(path, &notRegular);
    if (!f)
        return refuse(notRegular ? FileRefusal::NotRegular : FileRefusal::CannotOpen);
    struct stat st {};
    if (::fstat(::fileno(f), &st) != 0) {
        std::fclose(f);
        return refuse(FileRefusal::CannotOpen);
    }
    // A file of exactly maxBytes passes.
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        std::fclose(f);
        return refuse(FileRefusal::TooLarge);
    }
    if (why)
        *why = FileRefusal::None;
    return f;
}

namespace {

// An input stream's buffer over a stdio stream it owns.
class CFileStreamBuffer final : public std::streambuf {
public:
    explicit CFileStreamBuffer(std::FILE* f) : m_file(f) { setg(m_buffer, m_buffer, m_buffer); }
    ~CFileStreamBuffer() override { std::fclose(m_file); }
    CFileStreamBuffer(const CFileStreamBuffer&) = delete;
    CFileStreamBuffer& operator=(const CFileStreamBuffer&) = delete;

protected:
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        const std::size_t n = std::fread(m_buffer, 1, sizeof m_buffer, m_file);
        if (n == 0)
            return traits_type::eof();
        setg(m_buffer, m_buffer, m_buffer + n);
        return traits_type::to_int_type(*gptr());
    }

private:
    std::FILE* m_file;
    char m_buffer[65536];
};

class CFileInStream final : public std::istream {
public:
    // The base is built before m_buffer exists, so it starts with a null buffer, which sets
    // badbit. The rdbuf call then attaches the real one and clears that state; without it no read
    // would work.
    explicit CFileInStream(std::FILE* f) : std::istream(nullptr), m_buffer(f) { rdbuf(&m_buffer); }

private:
    CFileStreamBuffer m_buffer;
};

}  // namespace

std::unique_ptr<std::istream> OpenRegularFileStream(const std::string& path, std::uint64_t maxBytes,
                                                    FileRefusal* why)
{
    std::FILE* f = OpenRegularFileAtMost(path, maxBytes, why);
    if (!f)
        return nullptr;
    return std::make_unique<CFileInStream>(f);
}

bool ReadRegularFile(const std::string& path, std::uint64_t maxBytes, std::string& out, FileRefusal* why)
{
    out.clear();
    std::FILE* f = OpenRegularFileAtMost(path, maxBytes, why);
    if (!f)
        return false;
    struct stat st {};
    if (::fstat(::fileno(f), &st) == 0 && st.st_size > 0)
        out.reserve(static_cast<std::size_t>(st.st_size));
    FileRefusal result = FileRefusal::None;
    char chunk[65536];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) {
        // Tested before the append, so out never exceeds maxBytes. With a limit of 100000, a first
        // chunk of 65536 is kept and a second of 40000 is refused, as 105536 is too much. This
        // catches a file that grew after the size test.
        if (out.size() + n > maxBytes) {
            result = FileRefusal::TooLarge;
            break;
        }
        out.append(chunk, n);
    }
    if (result == FileRefusal::None && std::ferror(f))
        result = FileRefusal::ReadFailed;
    std::fclose(f);
    if (why)
        *why = result;
    // A failed read leaves no partial content; clear alone would keep the memory reserved.
    if (result != FileRefusal::None) {
        out.clear();
        out.shrink_to_fit();
        return false;
    }
    return true;
}

std::string FileRefusalMessage(const std::string& path, FileRefusal why)
{
    return (why == FileRefusal::TooLarge ? "File too large: " : "Can't open ") + path;
}
