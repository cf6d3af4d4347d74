/*
 * Makes uniquely named folders under the temporary root and removes them again, and changes
 * environment variables for a scope or for the process. ProcessFolder builds on TempFolder and
 * then points TMPDIR into its own folder, so every TempRoot() call after that, and each TempFolder
 * made from it, lands inside.
 */
#include "support/TempFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace pxtest {

std::string TempRoot()
{
    const char* t = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. Trailing slashes go, "/var/tmp//" becoming "/var/tmp", but
    // a lone "/" stays.
    std::string root = (t && *t) ? t : "/tmp";
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    return root;
}

TempFolder::TempFolder(std::string_view prefix)
{
    const std::string root = TempRoot();
    std::string pattern = root + "/" + std::string(prefix) + "-XXXXXX";
    // mkdtemp writes the chosen name over the six X's, so it needs a writable, null-terminated
    // buffer.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data()))
        throw std::runtime_error("cannot make a temporary folder in " + root + ": " + std::strerror(errno));
    m_path = buf.data();
}

namespace {
// Tests may leave folders without access for anyone; the owner can always open them again.
void OpenUp(const std::filesystem::path& folder)
{
    std::error_code ec;
    // Access is added before the listing, which would fail without it. Links are not followed, so
    // folders outside the tree keep their modes.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.is_directory(ec) && !e.is_symlink(ec))
            OpenUp(e.path());
}
}  // namespace

TempFolder::~TempFolder()
{
    std::error_code ec;
    OpenUp(m_path);
    std::filesystem::remove_all(m_path, ec);
}

std::string TempFolder::operator/(std::string_view name) const { return m_path + "/" + std::string(name); }

ScopedEnv::ScopedEnv(const char* name, const char* value) : m_name(name)
{
    if (const char* old = std::getenv(name)) {
        // Kept apart from the value, so that a variable set to "" comes back as empty and not as
        // unset.
        m_had = true;
        m_old = old;
    }
    if (value)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

ScopedEnv::~ScopedEnv()
{
    if (m_had)
        ::setenv(m_name.c_str(), m_old.c_str(), 1);
    else
        ::unsetenv(m_name.c_str());
}

// m_folder is made while TMPDIR still has its outside value; the variables change only once the
// subfolders exist.
ProcessFolder::ProcessFolder(std::string_view programName) : m_folder(programName.empty() ? "tests" : programName)
{
    const std::string tmp = m_folder / "tmp", config = m_folder / "config", data = m_folder / "data",
                      cache = m_folder / "cache", run = m_folder / "run";
    for (const std::string& f : {tmp, config, data, cache, run})
        std::filesystem::create_directory(f);
    // A runtime folder is the user's alone (Qt warns of any other mode).
    std::filesystem::permissions(run, std::filesystem::perms::owner_all);
    for (const char* name : {"TMP", "TEMP", "TMPDIR"})
        ::setenv(name, tmp.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
}

ProcessFolder::~ProcessFolder() = default;

}  // namespace pxtest
