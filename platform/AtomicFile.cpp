#include "platform/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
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
// Bytes are staged in blocks of this size that a thread of its own writes to the file with
// O_DIRECT: the data must reach the disk before the rename anyway, and handed over directly it is
// not first copied into fresh page-cache pages (on a virtual machine each such page costs more
// than the copy). The first block's worth of a file is written the usual way: a small file whole,
// each failed write told at once.
constexpr size_t kDirectBlock = size_t{1} << 20;
// Blocks at most: one being filled, the others queued or being written.
constexpr size_t kDirectBlocks = 4;
// The alignment of direct transfers' memory, offsets and lengths; a file system that asks for
// more refuses them (EINVAL) and the rest is written the usual way.
constexpr size_t kDirectAlign = 4096;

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

// Writes the staged blocks in file order, away from the thread that fills them, and asks the
// early flushes to follow. A block is given back once written (or once a write failed: later
// blocks are dropped, the first error is kept).
struct CAtomicFile::Direct {
    struct Block {
        char* data = nullptr;
        uint64_t offset = 0;
        size_t size = 0;
    };
    int plainFd = -1;
    // O_DIRECT handle on the temporary file; -1 when refused, and then the plain one is used.
    int directFd = -1;
    Writeback* writeback = nullptr;
    std::vector<std::unique_ptr<char, decltype(&std::free)>> owned;
    std::mutex lock;
    std::condition_variable changed;
    std::deque<Block> queue;
    std::vector<char*> spare;
    bool started = false;  // a block was handed off
    // Each side wakes the other only when it waits: on a busy machine a woken thread may take the
    // waker's core.
    bool writerWaits = false;
    bool fillerWaits = false;
    bool stop = false;
    int error = 0;
    uint64_t flushAsked = 0;
    std::thread thread;

    ~Direct()
    {
        if (directFd >= 0)
            ::close(directFd);
    }

    // A block to fill: a spare one, a new one while fewer than kDirectBlocks exist, else the next
    // one written. Null after a failed write or when no memory is to be had for the first.
    char* Take()
    {
        std::unique_lock<std::mutex> g(lock);
        for (;;) {
            if (error)
                return nullptr;
            if (!spare.empty()) {
                char* b = spare.back();
                spare.pop_back();
                return b;
            }
            if (owned.size() < kDirectBlocks) {
                char* b = static_cast<char*>(std::aligned_alloc(kDirectAlign, kDirectBlock));
                if (b) {
                    owned.emplace_back(b, &std::free);
                    return b;
                }
                if (owned.empty())
                    return nullptr;
            }
            fillerWaits = true;
            changed.wait(g, [&] { return error || !spare.empty(); });
            fillerWaits = false;
        }
    }

    // Writes the block at its offset; the error of a failed write, else 0. The direct handle is
    // given up when the file system refuses a direct transfer.
    int WriteOut(const Block& b)
    {
        const char* p = b.data;
        uint64_t at = b.offset;
        size_t left = b.size;
        while (left > 0) {
            // The aligned head goes past the page cache, the ragged end of the last block through it.
            const bool direct = directFd >= 0 && at % kDirectAlign == 0 && left >= kDirectAlign;
            const size_t n = direct ? left - left % kDirectAlign : left;
            const ssize_t done = ::pwrite(direct ? directFd : plainFd, p, n, static_cast<off_t>(at));
            if (done < 0) {
                if (errno == EINTR)
                    continue;
                if (direct && errno == EINVAL) {
                    ::close(directFd);
                    directFd = -1;
                    continue;
                }
                return errno;
            }
            if (done == 0)
                return EIO;
            p += done;
            at += static_cast<uint64_t>(done);
            left -= static_cast<size_t>(done);
        }
        return 0;
    }

    void Run();
};

bool CAtomicFile::StartWriteback()
{
    if (m_writeback)
        return true;
    auto wb = std::make_unique<Writeback>();
    wb->fd = m_fd;
    try {
        wb->thread = std::thread([w = wb.get()] { w->Run(); });
    } catch (const std::system_error&) {
        return false;
    }
    m_writeback = std::move(wb);
    return true;
}

void CAtomicFile::Direct::Run()
{
    for (;;) {
        Block b;
        {
            std::unique_lock<std::mutex> g(lock);
            writerWaits = true;
            changed.wait(g, [&] { return stop || !queue.empty(); });
            writerWaits = false;
            if (queue.empty())
                return;
            b = queue.front();
            queue.pop_front();
        }
        const int failed = WriteOut(b);
        uint64_t flushTo = 0;
        bool wake = false;
        {
            std::lock_guard<std::mutex> g(lock);
            wake = fillerWaits;
            spare.push_back(b.data);
            if (failed) {
                error = failed;
                for (const Block& q : queue)
                    spare.push_back(q.data);
                queue.clear();
            } else if (writeback && b.offset + b.size - flushAsked >= kWritebackChunk) {
                flushAsked = flushTo = b.offset + b.size;
            }
        }
        if (wake)
            changed.notify_all();
        if (flushTo) {
            {
                std::lock_guard<std::mutex> g(writeback->lock);
                writeback->requested = flushTo;
            }
            writeback->wake.notify_one();
        }
    }
}

bool CAtomicFile::HandOffBlock()
{
    Direct& d = *m_direct;
    const Direct::Block b{m_stage, m_size - m_staged, m_staged};
    m_stage = nullptr;
    m_staged = 0;
    if (!d.started) {
        // The first full block: the writing thread and the early flushes start.
        d.started = true;
        d.plainFd = m_fd;
        d.directFd = ::open(m_temp.c_str(), O_WRONLY | O_DIRECT | O_CLOEXEC);
        if (StartWriteback())
            d.writeback = m_writeback.get();
        try {
            d.thread = std::thread([&d] { d.Run(); });
        } catch (const std::system_error&) {
        }
    }
    if (!d.thread.joinable()) {
        // No thread to be had: this one writes each block as it fills.
        d.error = d.WriteOut(b);
        d.spare.push_back(b.data);
        return d.error ? Fail("Can't write", d.error) : true;
    }
    int error = 0;
    bool wake = false;
    {
        std::lock_guard<std::mutex> g(d.lock);
        error = d.error;
        if (!error)
            d.queue.push_back(b);
        else
            d.spare.push_back(b.data);
        wake = d.writerWaits;
    }
    if (wake)
        d.changed.notify_all();
    return error ? Fail("Can't write", error) : true;
}

int CAtomicFile::FinishDirect()
{
    if (!m_direct)
        return 0;
    Direct& d = *m_direct;
    int error = 0;
    if (d.thread.joinable()) {
        if (m_staged > 0 && !m_failed) {
            std::lock_guard<std::mutex> g(d.lock);
            if (!d.error)
                d.queue.push_back(Direct::Block{m_stage, m_size - m_staged, m_staged});
        }
        {
            std::lock_guard<std::mutex> g(d.lock);
            d.stop = true;
        }
        d.changed.notify_all();
        d.thread.join();
        error = d.error;
    } else if (m_staged > 0 && !m_failed) {
        // A small file, or no thread: written here, the usual way.
        d.plainFd = m_fd;
        if (d.directFd >= 0) {
            ::close(d.directFd);
            d.directFd = -1;
        }
        error = d.WriteOut(Direct::Block{m_stage, m_size - m_staged, m_staged});
    }
    m_stage = nullptr;
    m_staged = 0;
    m_direct.reset();
    return error;
}

void CAtomicFile::HandToWriteback()
{
    if (!StartWriteback()) {
        m_handedOff = UINT64_MAX;  // no thread to be had: the flush does it all
        return;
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
    m_plain = false;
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
    if (m_plain)
        return WritePlain(p, size);
    if (m_size < kDirectBlock) {
        const size_t n = std::min<uint64_t>(size, kDirectBlock - m_size);
        if (!WritePlain(p, n))
            return false;
        p += n;
        size -= n;
    }
    while (size > 0) {
        if (!m_stage) {
            if (!m_direct)
                m_direct = std::make_unique<Direct>();
            m_stage = m_direct->Take();
            if (!m_stage) {
                if (m_direct->error)
                    return Fail("Can't write", m_direct->error);
                // No memory for a block: straight to the file.
                m_direct.reset();
                m_plain = true;
                return WritePlain(p, size);
            }
        }
        const size_t n = std::min(size, kDirectBlock - m_staged);
        std::memcpy(m_stage + m_staged, p, n);
        m_staged += n;
        m_size += n;
        p += n;
        size -= n;
        if (m_staged == kDirectBlock && !HandOffBlock())
            return false;
    }
    return true;
}

bool CAtomicFile::WritePlain(const char* p, size_t size)
{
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
    if (const int e = FinishDirect()) {
        Discard();
        return Fail("Can't write", e);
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
    if (m_direct) {
        {
            std::lock_guard<std::mutex> g(m_direct->lock);
            for (const Direct::Block& b : m_direct->queue)
                m_direct->spare.push_back(b.data);
            m_direct->queue.clear();
            m_direct->stop = true;
        }
        m_direct->changed.notify_all();
        if (m_direct->thread.joinable())
            m_direct->thread.join();
        m_direct.reset();
        m_stage = nullptr;
        m_staged = 0;
    }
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
