#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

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

}  // namespace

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
    if (::rename(m_temp.c_str(), m_target.c_str()) != 0) {
        int e = errno;
        ::unlink(m_temp.c_str());
        m_temp.clear();
        return Fail("Can't replace", e);
    }
    m_temp.clear();
    return true;
}

void CAtomicFile::Discard()
{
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
