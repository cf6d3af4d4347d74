#include "platform/AtomicFile.h"

#include "core/Log.h"
#include "platform/SignalCleanup.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <dirent.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <ctime>
#include <string_view>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Every this many bytes written their write-back to the disk is started, so that the flush before
// the rename has only the last of them left to wait for (a flush costs about as much as the data
// written since the one before).
constexpr uint64_t kWritebackChunk = uint64_t{8} << 20;
// A replaced file at least this large is let go on a thread of its own: freeing its blocks and
// pages takes tens of milliseconds the caller need not wait for.
constexpr off_t kLargeOldFile = off_t{8} << 20;
// The first bytes of a file are written at once, through the page cache: a small file whole,
// each failed write told at once.
constexpr size_t kWrittenAtOnce = size_t{1} << 20;
// Past them bytes are staged in blocks of this size that a thread of its own writes to the file
// with O_DIRECT, beside the caller's work. Through the page cache each block took fresh pages,
// which this machine's kernel clears at about 0.3 GB/s once memory has lain free for a few seconds
// (a 294 MB file: 0.8 s of the thread's time and most of the write's); written directly the same
// file took 0.1-0.2 s (1.4-3 GB/s) in blocks of 1 to 8 MB.
constexpr size_t kStageBlock = size_t{4} << 20;
// Blocks at most: one being filled while the other is written. The disk sets the pace of a large
// file; a third and fourth block took no less time (a 33 MB Gerber layer's whole process) and
// held 8 MB more.
constexpr size_t kStageBlocks = 2;
// The alignment of direct transfers' memory, offsets and lengths. A file system that refuses
// direct writes, or asks for more, gets the rest of the file through the page cache; so does a
// last block's end that is not a whole unit.
constexpr size_t kDirectAlign = 4096;
static_assert(kWrittenAtOnce % kDirectAlign == 0 && kStageBlock % kDirectAlign == 0);
// A block of a file said to be large goes to the writing thread once filled this far when that
// thread has nothing to write: the disk, which sets the pace of such a file, starts on it sooner
// and is kept busy while the bytes come slower than it takes them.
constexpr size_t kEarlyHandOff = size_t{512} << 10;
// Blocks lie on whole huge pages and ask to be backed by them: a direct write takes the disk
// about twice as long from memory in 4 kB pages (more, smaller requests: 162 against 25-30 for
// 76 MB on this machine's disk, 49-53 ms against 27-29). Making them ready costs about what the
// small pages cost, and the thread that makes a large file's blocks pays it.
constexpr size_t kHugePage = size_t{2} << 20;
static_assert(kStageBlock % kHugePage == 0);

// A staging block of kStageBlock bytes on a huge-page boundary; null when no memory is to be had.
char* MapStageBlock()
{
    void* p = ::mmap(nullptr, kStageBlock + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    // The slack before and after the boundary goes back at once.
    const auto at = reinterpret_cast<uintptr_t>(p);
    const uintptr_t start = (at + kHugePage - 1) & ~(uintptr_t{kHugePage} - 1);
    if (start > at)
        ::munmap(p, start - at);
    if (const size_t tail = at + kHugePage - start)
        ::munmap(reinterpret_cast<void*>(start + kStageBlock), tail);
#ifdef MADV_HUGEPAGE
    ::madvise(reinterpret_cast<void*>(start), kStageBlock, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<char*>(start);
}
struct StageBlockUnmap {
    void operator()(char* p) const { ::munmap(p, kStageBlock); }
};

// Sets or clears O_DIRECT on the file's handle; false when refused.
bool SetDirect(int fd, bool on)
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0)
        return false;
    return ::fcntl(fd, F_SETFL, on ? (flags | O_DIRECT) : (flags & ~O_DIRECT)) == 0;
}

// Starts the write-back of bytes [from, to) of the file without waiting for it; the error of a
// failed start, else 0. Whatever the write-back meets later, the flush before the rename tells.
int StartWriteback(int fd, uint64_t from, uint64_t to)
{
    if (::sync_file_range(fd, static_cast<off_t>(from), static_cast<off_t>(to - from), SYNC_FILE_RANGE_WRITE) == 0)
        return 0;
    // A file system or file that has no such thing is flushed whole at the commit.
    return errno == EINVAL || errno == ESPIPE || errno == ENOSYS || errno == EROFS ? 0 : errno;
}

std::string ParentFolderOf(const std::string& path)
{
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string LastNameOf(const std::string& path)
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

// Writes the staged blocks in file order, away from the thread that fills them, and starts their
// write-back as it goes. A block is given back once written (or once a write failed: later blocks
// are dropped, the first error is kept).
struct CAtomicFile::Blocks {
    struct Block {
        char* data = nullptr;
        uint64_t offset = 0;
        size_t size = 0;
    };
    int fd = -1;
    std::vector<std::unique_ptr<char, StageBlockUnmap>> owned;
    std::mutex lock;
    std::condition_variable changed;
    std::deque<Block> queue;
    std::vector<char*> spare;
    bool started = false;  // a block was handed off, or the thread was started ahead of one
    // Each side wakes the other only when it waits: on a busy machine a woken thread may take the
    // waker's core.
    bool writerWaits = false;
    bool fillerWaits = false;
    bool stop = false;
    int error = 0;
    // Bytes whose write-back was started.
    uint64_t flushAsked = 0;
    // The handle writes past the page cache (set before the writing thread starts; only it writes
    // from then on).
    bool direct = false;
    // The writing thread runs (under the lock), and is making a block ahead: the filler waits
    // for that one rather than make one.
    bool writing = false;
    bool making = false;
    bool noMemory = false;  // a block could not be made ahead: the filler makes its own
    // For a file said to be large, a thread of its own makes this many blocks at once, while the
    // caller works out what to write: neither the filling thread nor the writing one, which set
    // the pace, then takes their first page faults.
    size_t ahead = 0;
    std::thread maker;
    // The handle was switched to direct writes: at the first staged block's write, after every
    // plain write (the first bytes go through the page cache).
    bool directTried = false;
    std::thread thread;

    // A block to fill: a spare one, a new one while fewer than kStageBlocks exist, else the next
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
                // The writing thread makes the next one while this one fills.
                if (writerWaits && CanMakeAhead()) {
                    g.unlock();
                    changed.notify_all();
                }
                return b;
            }
            if (!making && owned.size() < kStageBlocks) {
                char* b = MapStageBlock();
                if (b) {
                    owned.emplace_back(b);
                    return b;
                }
                if (owned.empty())
                    return nullptr;
            }
            fillerWaits = true;
            changed.wait(g, [&] { return error || !spare.empty() || (!making && owned.size() < kStageBlocks); });
            fillerWaits = false;
        }
    }

    // The writing thread makes the next block while none is spare, its pages touched, so that the
    // filling thread does not take their first faults (12 of the 16 MB of fresh pages were in the
    // caller's serial part). One ahead at most, and no more blocks than the filler would make.
    // False when none is to be made.
    bool CanMakeAhead() const
    {
        return writing && !noMemory && !stop && !error && !making && spare.empty() && owned.size() < kStageBlocks;
    }
    bool MakeAhead(std::unique_lock<std::mutex>& g)
    {
        if (!CanMakeAhead())
            return false;
        return MakeOne(g);
    }
    // Makes a block, its pages touched, with the lock let go meanwhile; false when no memory.
    bool MakeOne(std::unique_lock<std::mutex>& g)
    {
        making = true;
        g.unlock();
        char* b = MapStageBlock();
        if (b)
            for (size_t at = 0; at < kStageBlock; at += kDirectAlign)
                b[at] = 0;
        g.lock();
        making = false;
        if (b) {
            owned.emplace_back(b);
            spare.push_back(b);
        } else {
            noMemory = true;
        }
        // The filling thread, or the other maker, may wait for it.
        changed.notify_all();
        return b != nullptr;
    }

    // Writes `left` bytes at `at`, moving both on by what was written; the error of a failed
    // write, else 0.
    int WriteAll(const char*& p, uint64_t& at, size_t& left)
    {
        while (left > 0) {
            const ssize_t done = ::pwrite(fd, p, left, static_cast<off_t>(at));
            if (done < 0) {
                if (errno == EINTR)
                    continue;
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

    // Leaves direct writing: what follows goes through the page cache.
    int EndDirect()
    {
        direct = false;
        return SetDirect(fd, false) ? 0 : errno;
    }

    // Writes the block at its offset; the error of a failed write, else 0.
    int WriteOut(const Block& b)
    {
        if (!directTried) {
            directTried = true;
            direct = SetDirect(fd, true);
        }
        const char* p = b.data;
        uint64_t at = b.offset;
        size_t left = b.size;
        if (direct) {
            size_t whole = left & ~(kDirectAlign - 1);
            const size_t rest = left - whole;
            if (at % kDirectAlign == 0 && whole > 0) {
                const int e = WriteAll(p, at, whole);
                left = whole + rest;
                if (e && e != EINVAL)
                    return e;
                if (e == EINVAL) {
                    if (const int off = EndDirect())
                        return off;
                }
            }
            if (direct && left > 0)
                if (const int off = EndDirect())
                    return off;
        }
        return WriteAll(p, at, left);
    }

    // Queues a filled block for the writing thread, or takes it back as a spare when that thread
    // has failed: the thread's error, and whether it waits for work.
    int Queue(const Block& b, bool& waits)
    {
        std::lock_guard<std::mutex> g(lock);
        if (!error)
            queue.push_back(b);
        else
            spare.push_back(b.data);
        waits = writerWaits;
        return error;
    }

    void Run();
    // The maker thread's work.
    void MakeBlocks()
    {
        std::unique_lock<std::mutex> g(lock);
        while (!noMemory && !stop && !error && owned.size() < ahead) {
            if (making) {
                // The writing thread is making one: wait for it.
                changed.wait(g, [&] { return !making || stop; });
                continue;
            }
            if (!MakeOne(g))
                break;
        }
    }
};

void CAtomicFile::Blocks::Run()
{
    for (;;) {
        Block b;
        {
            std::unique_lock<std::mutex> g(lock);
            writing = true;
            for (;;) {
                // A block waiting is written before one is made: the disk sets the pace.
                if (!queue.empty())
                    break;
                if (MakeAhead(g))
                    continue;
                if (stop)
                    return;
                writerWaits = true;
                changed.wait(g, [&] { return stop || !queue.empty() || CanMakeAhead(); });
                writerWaits = false;
            }
            b = queue.front();
            queue.pop_front();
        }
        int failed = WriteOut(b);
        const uint64_t end = b.offset + b.size;
        if (!failed && end - flushAsked >= kWritebackChunk) {
            failed = StartWriteback(fd, flushAsked, end);
            flushAsked = end;
        }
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
            }
        }
        if (wake)
            changed.notify_all();
    }
}

void CAtomicFile::StartWriting()
{
    Blocks& d = *m_blocks;
    d.started = true;
    d.fd = m_fd;
    try {
        d.thread = std::thread([&d] { d.Run(); });
    } catch (const std::system_error&) {
    }
}

bool CAtomicFile::HandOffBlock()
{
    Blocks& d = *m_blocks;
    const Blocks::Block b{m_stage, m_size - m_staged, m_staged};
    m_stage = nullptr;
    m_staged = 0;
    if (!d.started)
        StartWriting();
    if (!d.thread.joinable()) {
        // No thread to be had: this one writes each block as it fills (still directly).
        d.error = d.WriteOut(b);
        d.spare.push_back(b.data);
        return d.error ? Fail("Can't write", d.error) : true;
    }
    bool wake = false;
    const int error = d.Queue(b, wake);
    if (wake)
        d.changed.notify_all();
    return error ? Fail("Can't write", error) : true;
}

bool CAtomicFile::HandOffEarly()
{
    Blocks& d = *m_blocks;
    char* next = nullptr;
    {
        std::lock_guard<std::mutex> g(d.lock);
        if (d.error || !d.writerWaits || !d.queue.empty() || d.spare.empty())
            return true;
        next = d.spare.back();
        d.spare.pop_back();
    }
    // The whole pages go now; the rest starts the next block.
    const size_t whole = m_staged & ~(kDirectAlign - 1);
    const size_t rest = m_staged - whole;
    std::memcpy(next, m_stage + whole, rest);
    const Blocks::Block b{m_stage, m_size - m_staged, whole};
    m_stage = next;
    m_staged = rest;
    bool waits = false;
    const int error = d.Queue(b, waits);
    d.changed.notify_all();
    return error ? Fail("Can't write", error) : true;
}

int CAtomicFile::FinishBlocks()
{
    if (!m_blocks)
        return 0;
    Blocks& d = *m_blocks;
    int error = 0;
    if (d.thread.joinable()) {
        if (m_staged > 0 && !m_failed) {
            std::lock_guard<std::mutex> g(d.lock);
            if (!d.error)
                d.queue.push_back(Blocks::Block{m_stage, m_size - m_staged, m_staged});
        }
        {
            std::lock_guard<std::mutex> g(d.lock);
            d.stop = true;
        }
        d.changed.notify_all();
        d.thread.join();
        if (d.maker.joinable())
            d.maker.join();
        error = d.error;
    } else if (m_staged > 0 && !m_failed) {
        // No thread: written here.
        d.fd = m_fd;
        error = d.WriteOut(Blocks::Block{m_stage, m_size - m_staged, m_staged});
    }
    m_stage = nullptr;
    m_staged = 0;
    m_blocks.reset();
    return error;
}

CAtomicFile::CAtomicFile() = default;

namespace {

// The clock files' times are taken from (it lags the precise one by up to a tick).
timespec FileClockNow()
{
    timespec t {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &t);
    return t;
}

// When this process started (the library is loaded with it). A temporary file from before then
// cannot be one of this process's writes; one of an older run that still writes is under its flock.
const timespec g_processStart = FileClockNow();

bool Before(const timespec& a, const timespec& b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

bool IsTemporarySuffixChar(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// ".<name>.XXXXXX" as mkstemp makes it: the name (any name when empty), a dot and six letters or
// digits.
bool IsTemporaryName(std::string_view entry, std::string_view name)
{
    if (entry.size() < 9 || entry.front() != '.' || entry[entry.size() - 7] != '.')
        return false;
    if (!name.empty() && (entry.size() != name.size() + 8 || entry.substr(1, name.size()) != name))
        return false;
    for (const char c : entry.substr(entry.size() - 6))
        if (!IsTemporarySuffixChar(c))
            return false;
    return true;
}

// Removes a regular file of ours from before this process started that no live write holds (its
// flock is free), unless it was replaced while we looked; logged with its size.
void RemoveIfLeftAndFree(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return;
    struct stat st {}, now_st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        Before(st.st_mtim, g_processStart) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(path.c_str(), &now_st) == 0 && now_st.st_ino == st.st_ino && now_st.st_dev == st.st_dev &&
        ::unlink(path.c_str()) == 0)
        LogMessage(LOG_INFORMATION,
                   "Removed \"" + path + "\" (" + std::to_string(static_cast<long long>(st.st_size)) +
                       " bytes), left by a write that was killed.");
    ::close(fd);
}

// Every temporary file of `name` (any name when empty) in the folder that a killed write left.
void RemoveLeftTemporaries(const std::string& folder, const std::string& name, const std::string& own)
{
    DIR* dir = folder.empty() ? nullptr : ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* e = ::readdir(dir)) {
        if (!IsTemporaryName(e->d_name, name))
            continue;
        const std::string path = folder + "/" + e->d_name;
        if (path != own)
            RemoveIfLeftAndFree(path);
    }
    ::closedir(dir);
}

// The temporary file's name is the target's, cut to leave room for the rest of a file name.
std::string TemporaryBaseName(const std::string& target)
{
    std::string name = LastNameOf(target);
    if (name.size() > 200)
        name.resize(200);
    return name;
}

}  // namespace

std::string TemporaryPathPattern(const std::string& target)
{
    return ParentFolderOf(target) + "/." + TemporaryBaseName(target) + ".XXXXXX";
}

void RemoveKilledSaveTemporaries(const std::string& folder) { RemoveLeftTemporaries(folder, {}, {}); }

void RemoveKilledWriteTemporaries(const std::string& target, const std::string& own)
{
    RemoveLeftTemporaries(ParentFolderOf(target), TemporaryBaseName(target), own);
}

bool IsWriteProtected(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // The super-user may write anything: a file without any write bit is still read-only to it.
    if (::geteuid() == 0)
        return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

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
    m_stageAll = false;
    if (m_target.empty() || m_target.back() == '/')
        return Fail("Can't write", EINVAL);

    // A target the user may not write is not replaced either (the rename alone would let it be).
    if (IsWriteProtected(m_target))
        return Fail("Can't write", EACCES);

    // The temporary file lives beside the target so that the rename stays on one file system.
    std::string pattern = TemporaryPathPattern(m_target);
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    int slot = -1;
    int fd = CreateNotedTemporary(buf.data(), slot);
    if (fd < 0)
        return Fail("Can't create a temporary file for", errno);
    m_fd = fd;
    m_temp.assign(buf.data());
    m_signalSlot = slot;
    // Held while the file is written, so that another save of the target leaves it alone.
    ::flock(m_fd, LOCK_EX | LOCK_NB);
    RemoveKilledWriteTemporaries(m_target, m_temp);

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

void CAtomicFile::ExpectBytes(uint64_t bytes)
{
    // Only a file that will fill blocks: a smaller one takes no thread and no block.
    if (m_fd < 0 || m_failed || m_plain || m_size > 0 || bytes < kWrittenAtOnce + kStageBlock)
        return;
    if (!m_blocks)
        m_blocks = std::make_unique<Blocks>();
    Blocks& d = *m_blocks;
    if (d.started)
        return;
    StartWriting();
    if (!d.thread.joinable()) {
        // No thread to be had: blocks are made and written as they are needed.
        d.started = false;
        return;
    }
    d.ahead = static_cast<size_t>(std::min<uint64_t>((bytes - kWrittenAtOnce) / kStageBlock, kStageBlocks));
    try {
        d.maker = std::thread([&d] { d.MakeBlocks(); });
    } catch (const std::system_error&) {
        // The writing thread makes them one ahead, as for any file.
    }
    // The first bytes are staged too, so that the disk starts on them as soon as there are some.
    m_stageAll = true;
}

bool CAtomicFile::Write(const void* data, size_t size)
{
    if (m_failed)
        return false;
    if (m_fd < 0)
        return Fail("Can't write", EBADF);
    const char* p = static_cast<const char*>(data);
    if (m_plain)
        return WritePlain(p, size);
    if (m_size < kWrittenAtOnce && !m_stageAll) {
        const size_t n = std::min<uint64_t>(size, kWrittenAtOnce - m_size);
        if (!WritePlain(p, n))
            return false;
        p += n;
        size -= n;
    }
    while (size > 0) {
        if (!m_stage) {
            if (!m_blocks)
                m_blocks = std::make_unique<Blocks>();
            m_stage = m_blocks->Take();
            if (!m_stage) {
                if (m_blocks->error)
                    return Fail("Can't write", m_blocks->error);
                // No memory for a block: straight to the file (a thread started ahead has written
                // nothing).
                StopBlocks();
                m_plain = true;
                return WritePlain(p, size);
            }
        }
        const size_t n = std::min(size, kStageBlock - m_staged);
        std::memcpy(m_stage + m_staged, p, n);
        m_staged += n;
        m_size += n;
        p += n;
        size -= n;
        // A first block three quarters full: the file takes a second one, which the writing
        // thread, started now, makes while this one fills.
        if (!m_blocks->started && m_staged >= kStageBlock / 4 * 3)
            StartWriting();
        if (m_staged == kStageBlock) {
            if (!HandOffBlock())
                return false;
        } else if (m_stageAll && m_staged >= kEarlyHandOff && m_blocks->thread.joinable() && !HandOffEarly()) {
            return false;
        }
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
    if (m_size - m_handedOff >= kWritebackChunk) {
        if (const int e = StartWriteback(m_fd, m_handedOff, m_size))
            return Fail("Can't write", e);
        m_handedOff = m_size;
    }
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
    if (const int e = FinishBlocks()) {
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
        ForgetTemporary();
        return Fail("Can't write", e);
    }
    // A handle on the file being replaced, so that the rename does not wait while it is freed.
    const int old = ::open(m_target.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (::rename(m_temp.c_str(), m_target.c_str()) != 0) {
        int e = errno;
        if (old >= 0)
            ::close(old);
        ::unlink(m_temp.c_str());
        ForgetTemporary();
        return Fail("Can't replace", e);
    }
    ReleaseReplaced(old);
    ForgetTemporary();
    return true;
}

void CAtomicFile::StopBlocks()
{
    if (!m_blocks)
        return;
    {
        std::lock_guard<std::mutex> g(m_blocks->lock);
        for (const Blocks::Block& b : m_blocks->queue)
            m_blocks->spare.push_back(b.data);
        m_blocks->queue.clear();
        m_blocks->stop = true;
    }
    m_blocks->changed.notify_all();
    if (m_blocks->thread.joinable())
        m_blocks->thread.join();
    if (m_blocks->maker.joinable())
        m_blocks->maker.join();
    m_blocks.reset();
    m_stage = nullptr;
    m_staged = 0;
}

void CAtomicFile::Discard()
{
    StopBlocks();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.empty()) {
        ::unlink(m_temp.c_str());
        ForgetTemporary();
    }
}

void CAtomicFile::ForgetTemporary()
{
    ForgetRemoveOnSignal(m_signalSlot);
    m_signalSlot = -1;
    m_temp.clear();
}

bool WriteFileAtomically(const std::string& path, std::string_view content, std::string* error)
{
    CAtomicFile f;
    bool ok = f.Open(path) && f.Write(content) && f.Commit();
    if (!ok && error)
        *error = f.Error();
    return ok;
}
