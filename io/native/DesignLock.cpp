#include "io/native/DesignLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "appsvc/LogList.h"
#include "appsvc/Messages.h"

namespace {

// A run that finds a stale lock may meet another run doing the same: a few tries are enough for
// one of them to win.
constexpr int kTakeOverTries = 3;

std::string Quoted(const char* text, const std::string& path) { return std::string(text) + " \"" + path + "\""; }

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
        ::close(m_fd);
        ::unlink(m_path.c_str());
    }
}

int CDesignLock::CreateExclusive(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(path.c_str());
        errno = err;
        return -1;
    }
    const std::string pid = std::to_string(static_cast<long>(::getpid()));
    if (::write(fd, pid.data(), pid.size()) != static_cast<ssize_t>(pid.size()) || ::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(path.c_str());
        errno = err == 0 ? EIO : err;
        return -1;
    }
    return fd;
}

bool CDesignLock::IsStale(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The holder keeps an exclusive flock while it lives; when we get one, nobody holds the file.
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

bool CDesignLock::Acquire(std::string_view designPath, std::string& message)
{
    const std::string path = LockPathFor(designPath);
    if (m_fd >= 0 && path == m_path) {
        message = Quoted("Created lock file successfully:", path);
        return true;
    }
    bool tookOver = false;
    for (int attempt = 0; attempt < kTakeOverTries; ++attempt) {
        const int fd = CreateExclusive(path);
        if (fd >= 0) {
            if (m_fd >= 0)
                Release(false);
            m_fd = fd;
            m_path = path;
            message = Quoted(tookOver ? "Took over stale lock file:" : "Created lock file successfully:", path);
            return true;
        }
        if (errno != EEXIST) {
            ReportError(std::strerror(errno), -3);
            message = Quoted("Create lock file failed:", path);
            return false;
        }
        if (!IsStale(path))
            break;
        // Another run may have replaced the stale file meanwhile; only a file still free goes.
        AddLogLine(Quoted("Stale lock file taken over:", path), 1);
        ::unlink(path.c_str());
        tookOver = true;
    }
    message = Quoted("File locked by another user:", path);
    return false;
}

void CDesignLock::Release(bool log)
{
    if (m_fd < 0)
        return;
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
