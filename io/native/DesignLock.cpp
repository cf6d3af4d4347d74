#include "io/native/DesignLock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "platform/SignalCleanup.h"

namespace {

// A run that finds a stale lock may meet another run doing the same: a few tries are enough for
// one of them to win.
constexpr int kTakeOverTries = 3;
// A lock file without its holder's process id yet is being made; only one this old is left over.
constexpr time_t kUnfinishedLockSeconds = 10;

std::string Quoted(const char* text, const std::string& path) { return std::string(text) + " \"" + path + "\""; }

std::string HostName()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

// What a lock file says of its holder: "<pid>" or "<pid> <host>".
struct tagLOCKHOLDER {
    long pid = 0;
    std::string host;
};

tagLOCKHOLDER ReadHolder(int fd)
{
    char buffer[320] = {};
    const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
    tagLOCKHOLDER holder;
    if (n <= 0)
        return holder;
    const std::string_view text(buffer, static_cast<std::size_t>(n));
    std::size_t i = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && holder.pid < 1'000'000'000)
        holder.pid = holder.pid * 10 + (text[i++] - '0');
    if (i < text.size() && text[i] == ' ')
        holder.host = std::string(text.substr(i + 1, text.find_first_of("\r\n", i + 1) - i - 1));
    return holder;
}

bool ProcessLives(long pid) { return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

// With the flock of a lock file won: whether its holder is gone. A process of this machine counts
// while it lives (it may hold the file without an flock); one of another machine is gone when
// its flock is free.
bool HolderGone(int fd)
{
    const tagLOCKHOLDER holder = ReadHolder(fd);
    if (holder.pid <= 0) {
        struct stat st {};
        return ::fstat(fd, &st) == 0 && st.st_mtime + kUnfinishedLockSeconds < ::time(nullptr);
    }
    if (!holder.host.empty() && holder.host != HostName())
        return true;
    return !ProcessLives(holder.pid);
}

}  // namespace

std::string LockPathFor(std::string_view designPath)
{
    const std::size_t slash = designPath.find_last_of('/');
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t dot = designPath.find_last_of('.');
    if (dot != std::string_view::npos && dot > nameStart)
        return std::string(designPath.substr(0, dot)) + ".pxlk";
    return std::string(designPath) + ".pxlk";
}

CDesignLock::~CDesignLock()
{
    if (m_fd >= 0) {
        ForgetRemoveOnSignal(m_signalSlot);
        ::close(m_fd);
        ::unlink(m_path.c_str());
    }
}

int CDesignLock::CreateExclusive(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    // Waits, if at all, for a run that looks at the new file and sees it unfinished.
    if (::flock(fd, LOCK_EX) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(path.c_str());
        errno = err;
        return -1;
    }
    std::string pid = std::to_string(static_cast<long>(::getpid()));
    if (const std::string host = HostName(); !host.empty())
        pid += " " + host;
    if (::write(fd, pid.data(), pid.size()) != static_cast<ssize_t>(pid.size()) || ::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(path.c_str());
        errno = err == 0 ? EIO : err;
        return -1;
    }
    return fd;
}

int CDesignLock::TakeOverStale(const std::string& path, bool& retry)
{
    retry = false;
    const int old = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (old < 0) {
        // Gone meanwhile: try to make it again.
        retry = errno == ENOENT;
        return -1;
    }
    // The holder keeps an exclusive flock while it lives; whoever wins it decides alone.
    if (::flock(old, LOCK_EX | LOCK_NB) != 0) {
        ::close(old);
        return -1;
    }
    struct stat held {}, now {};
    if (::fstat(old, &held) != 0 || ::stat(path.c_str(), &now) != 0 || held.st_dev != now.st_dev ||
        held.st_ino != now.st_ino) {
        // Another run replaced the file after we opened it: look again at what is there now.
        ::close(old);
        retry = true;
        return -1;
    }
    if (!HolderGone(old)) {
        ::close(old);
        return -1;
    }
    AddLogLine(Quoted("Stale lock file taken over:", path), 1);
    // Still holding the old file's flock, so no other run replaces it at the same time.
    ::unlink(path.c_str());
    const int fd = CreateExclusive(path);
    const int err = errno;
    ::close(old);
    errno = err;
    retry = fd < 0 && errno == EEXIST;
    return fd;
}

CDesignLock::Place CDesignLock::PlaceOf(const std::string& path) const
{
    if (m_fd < 0)
        return Place::Other;
    if (path == m_path)
        return Place::Held;
    // Names compared as text would take "t.pxlk" beside "/boards/t.pxlk" for another run's lock.
    struct stat held {}, there {};
    if (::fstat(m_fd, &held) != 0)
        return Place::Other;
    if (::stat(path.c_str(), &there) == 0)
        return held.st_dev == there.st_dev && held.st_ino == there.st_ino ? Place::Held : Place::Other;
    if (errno != ENOENT || held.st_nlink != 0)
        return Place::Other;
    // Ours was removed meanwhile: the same place is where its folder and name resolve to.
    // (Absolute first: a relative name whose first part is missing would stay as it is.)
    const auto resolved = [](const std::string& p) {
        std::error_code e;
        std::filesystem::path r = std::filesystem::absolute(p, e);
        if (!e)
            r = std::filesystem::weakly_canonical(r, e);
        return e ? std::filesystem::path() : r;
    };
    const std::filesystem::path a = resolved(path);
    return !a.empty() && a == resolved(m_path) ? Place::HeldButRemoved : Place::Other;
}

void CDesignLock::Hold(int fd, const std::string& path)
{
    if (m_fd >= 0)
        Release(false);
    m_fd = fd;
    m_path = path;
    m_signalSlot = NoteRemoveOnSignal(path);
}

bool CDesignLock::Acquire(std::string_view designPath, std::string& message)
{
    const std::string path = LockPathFor(designPath);
    switch (PlaceOf(path)) {
    case Place::Held:
        message = Quoted("Created lock file successfully:", m_path);
        return true;
    case Place::HeldButRemoved:
        // Made again; the old descriptor is closed without removing what now stands at its name.
        if (const int fd = CreateExclusive(m_path); fd >= 0) {
            ForgetRemoveOnSignal(m_signalSlot);
            ::close(m_fd);
            m_fd = -1;
            Hold(fd, m_path);
            message = Quoted("Created lock file successfully:", m_path);
            return true;
        }
        break;
    case Place::Other:
        break;
    }
    for (int attempt = 0; attempt < kTakeOverTries; ++attempt) {
        const int fd = CreateExclusive(path);
        if (fd >= 0) {
            Hold(fd, path);
            message = Quoted("Created lock file successfully:", path);
            return true;
        }
        if (errno != EEXIST) {
            ReportError(std::strerror(errno), -3);
            message = Quoted("Create lock file failed:", path);
            return false;
        }
        bool retry = false;
        const int taken = TakeOverStale(path, retry);
        if (taken >= 0) {
            Hold(taken, path);
            message = Quoted("Took over stale lock file:", path);
            return true;
        }
        if (!retry)
            break;
    }
    message = Quoted("File locked by another user:", path);
    return false;
}

void CDesignLock::Release(bool log)
{
    if (m_fd < 0)
        return;
    ForgetRemoveOnSignal(m_signalSlot);
    m_signalSlot = -1;
    ::close(m_fd);
    m_fd = -1;
    if (::unlink(m_path.c_str()) != 0 && errno != ENOENT) {
        const std::string why = std::strerror(errno);
        ShowMessage(48, "Warning",
                    "Couldn't remove lock file: \n" + why +
                        " \nYou must manually remove this file using a file manager.");
        AddLogLine("Couldn't remove lock file: " + why + " You must manually remove this file using a file manager.",
                   1);
    }
    if (log)
        AddLogLine(Quoted("Released lock file:", m_path), 0);
    m_path.clear();
}

bool CDesignLock::MoveTo(std::string_view designPath, std::string& message)
{
    // Acquire keeps the lock it holds until the new one is taken.
    return Acquire(designPath, message);
}
