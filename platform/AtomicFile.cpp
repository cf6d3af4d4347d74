#include "platform/AtomicFile.h"

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Every this many bytes written they are pushed to the disk from a thread of its own, so that
// the flush before the rename has only the last of them left to wait for (a flush costs about as
// much as the data written since the one before).
constexpr uint64_t kWritebackChunk = uint64_t{8} << 20;
// A replaced file at least this large is let go on a thread of its own: freeing its blocks and
// pages takes tens of milliseconds the caller need not wait for.
constexpr off_t kLargeOldFile = off_t{8} << 20;

std::string FolderOf(const std::string& path)
{
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

mode_t CurrentUmask()
{
    mode_t m = umask(0);
    umask(m);
    return m;
}

// Closes the last handle of a replaced file, on a thread of its own when it is large.
void ReleaseReplaced(int fd)
{
    struct stat st {};
    if (fd < 0)
        return;
    if (::fstat(fd, &st) == 0 && st.st_nlink == 0 && st.st_size >= kLargeOldFile) {
        try {
            std::thread([fd] { ::close(fd); }).detach();
            return;
        } catch (const std::system_error&) {
        }
    }
    ::close(fd);
}

}  // namespace

// Flushes what was handed off to the disk, away from the writing thread, while later bytes are
// still being written. The first failure is kept for Commit: a failure one flush reports is not
// reported again by the next.
struct CAtomicFile::Writeback {
    int fd = -1;
    std::mutex lock;
    std::condition_variable wake;
    uint64_t requested = 0;
    bool stop = false;
    int error = 0;
    std::thread thread;

    void Run()
    {
        uint64_t flushed = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> g(lock);
                wake.wait(g, [&] { return stop || requested > flushed; });
                if (stop || error)
                    return;
                flushed = requested;
            }
            if (::fdatasync(fd) != 0 && errno != EINVAL && errno != EROFS) {
                const int e = errno;
                std::lock_guard<std::mutex> g(lock);
                error = e;
            }
        }
    }
};

void CAtomicFile::HandToWriteback()
{
    if (!m_writeback) {
        auto wb = std::make_unique<Writeback>();
        wb->fd = m_fd;
        try {
            wb->thread = std::thread([w = wb.get()] { w->Run(); });
        } catch (const std::system_error&) {
            m_handedOff = UINT64_MAX;  // no thread to be had: the flush does it all
            return;
        }
        m_writeback = std::move(wb);
    }
    {
        std::lock_guard<std::mutex> g(m_writeback->lock);
        m_writeback->requested = m_size;
    }
    m_handedOff = m_size;
    m_writeback->wake.notify_one();
}

int CAtomicFile::StopWriteback()
{
    if (!m_writeback)
        return 0;
    {
        std::lock_guard<std::mutex> g(m_writeback->lock);
        m_writeback->stop = true;
    }
    m_writeback->wake.notify_one();
    m_writeback->thread.join();
    const int error = m_writeback->error;
    m_writeback.reset();
    return error;
}

CAtomicFile::CAtomicFile() = default;

CAtomicFile::CAtomicFile(std::string targetPath) { Open(std::move(targetPath)); }

CAtomicFile::~CAtomicFile() { Discard(); }

bool CAtomicFile::Fail(const std::string& what, int err)
{
    m_failed = true;
    m_error = what + " \"" + m_target + "\"";
    if (err)
        m_error += std::string(": ") + std::strerror(err);
    return false;
}

bool CAtomicFile::Open(std::string targetPath)
{
    Discard();
    m_target = std::move(targetPath);
    m_error.clear();
    m_failed = false;
    m_size = 0;
    m_handedOff = 0;
    if (m_target.empty() || m_target.back() == '/')
        return Fail("Can't write", EINVAL);

    // The temporary file lives beside the target so that the rename stays on one file system.
    std::string name = NameOf(m_target);
    if (name.size() > 200)
        name.resize(200);
    std::string pattern = FolderOf(m_target) + "/." + name + ".XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    int fd = mkostemp(buf.data(), O_CLOEXEC);
    if (fd < 0)
        return Fail("Can't create a temporary file for", errno);
    m_fd = fd;
    m_temp.assign(buf.data());

    // Keep the mode of the file being replaced; a new file gets the usual mode.
    struct stat st {};
    mode_t mode =
        (::stat(m_target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ? (st.st_mode & 07777) : (0666 & ~CurrentUmask());
    if (fchmod(m_fd, mode) != 0) {
        int e = errno;
        Discard();
        return Fail("Can't set the mode of", e);
    }
    return true;
}

bool CAtomicFile::Write(std::string_view data) { return Write(data.data(), data.size()); }

bool CAtomicFile::Write(const void* data, size_t size)
{
    if (m_failed)
        return false;
    if (m_fd < 0)
        return Fail("Can't write", EBADF);
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(m_fd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Fail("Can't write", errno);
        }
        if (n == 0)
            return Fail("Can't write", EIO);
        p += n;
        size -= static_cast<size_t>(n);
        m_size += static_cast<uint64_t>(n);
    }
    if (m_handedOff != UINT64_MAX && m_size - m_handedOff >= kWritebackChunk)
        HandToWriteback();
    return true;
}

bool CAtomicFile::Commit()
{
    if (m_fd < 0) {
        if (!m_failed)
            Fail("Can't write", EBADF);
        return false;
    }
    if (m_failed) {
        Discard();
        return false;
    }
    if (const int e = StopWriteback()) {
        Discard();
        return Fail("Can't write", e);
    }
    if (::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS) {
        int e = errno;
        Discard();
        return Fail("Can't write", e);
    }
    int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        int e = errno;
        ::unlink(m_temp.c_str());
        m_temp.clear();
        return Fail("Can't write", e);
    }
    // A handle on the file being replaced, so that the rename does not wait while it is freed.
    const int old = ::open(m_target.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (::rename(m_temp.c_str(), m_target.c_str()) != 0) {
        int e = errno;
        if (old >= 0)
            ::close(old);
        ::unlink(m_temp.c_str());
        m_temp.clear();
        return Fail("Can't replace", e);
    }
    ReleaseReplaced(old);
    m_temp.clear();
    return true;
}

void CAtomicFile::Discard()
{
    StopWriteback();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.empty()) {
        ::unlink(m_temp.c_str());
        m_temp.clear();
    }
}

bool WriteFileAtomically(const std::string& path, std::string_view content, std::string* error)
{
    CAtomicFile f;
    bool ok = f.Open(path) && f.Write(content) && f.Commit();
    if (!ok && error)
        *error = f.Error();
    return ok;
}
