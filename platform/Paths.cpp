/*
 * Finds the folders the program works with and does the path and name handling they rest on.
 * Folders set by the program win over those derived from the executable, the environment or the
 * user's record. TempFolder tries its candidates in order, SessionFolder makes a private folder
 * under the result, and SessionTempPath puts checked names into it. One mutex guards the set
 * folders, the BXPATH record and the fallback session folder. It is not recursive, so code that
 * holds it must not call ApplicationFolder, TempFolder or another function that locks it.
 */
#include "platform/Paths.h"

#include "core/AsciiText.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <string>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::mutex g_mutex;
std::string g_appFolder;
std::string g_appDataFolder;
// BXPATH as the program set it, and what it held before (nothing: it was not set).
bool g_bxPathExported = false;
std::string g_exportedBxPath;
std::optional<std::string> g_givenBxPath;

std::string HomeFolder()
{
    if (const char* h = std::getenv("HOME"); h && *h)
        return h;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/tmp";
}

bool WritableFolder(const std::string& path)
{
    // Creating an entry in a folder needs search permission as well as write permission, so both
    // are asked for. The empty path, which EnvFolder and XdgFolder give for an unusable variable,
    // is refused here.
    return !path.empty() && FolderExists(path) && ::access(path.c_str(), W_OK | X_OK) == 0;
}

std::string StripTrailingSlashes(std::string s)
{
    // The size test keeps the root: "/a//" becomes "/a", but "/" stays "/".
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

// A session folder is usable when it is a real folder (not a link) that we own and that
// nobody else can reach.
bool UsableSessionFolder(const std::string& path)
{
    // lstat looks at the link itself, where stat would follow it and report the folder it points
    // to.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    // A folder of ours that is open to others is narrowed, not refused: mode 0755 leaves 055 under
    // the mask, so it is set to 0700. Only a failing chmod makes it unusable.
    if ((st.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0)
        return false;
    return true;
}

std::string EnvFolder(const char* name)
{
    const char* v = std::getenv(name);
    return v && *v ? StripTrailingSlashes(ToDiskPath(v)) : std::string();
}

// An XDG variable counts only with an absolute path (relative ones are invalid there).
std::string XdgFolder(const char* name)
{
    const char* v = std::getenv(name);
    return v && v[0] == '/' ? StripTrailingSlashes(v) : std::string();
}

// $XDG_CACHE_HOME, else ~/.cache; made (mode 0700) when missing, as the base directories have it.
std::string CacheFolder()
{
    std::string cache = XdgFolder("XDG_CACHE_HOME");
    if (cache.empty()) {
        std::string home;
        if (const char* h = std::getenv("HOME"); h && h[0] == '/')
            home = h;
        else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
            home = pw->pw_dir;
        // Without an absolute home there is no cache folder; the empty result makes TempFolder
        // move on to its last choice.
        if (home.empty())
            return {};
        cache = JoinPath(StripTrailingSlashes(home), ".cache");
    }
    // A failed mkdir is noticed by TempFolder, which tests the returned folder with
    // WritableFolder.
    if (!FolderExists(cache))
        ::mkdir(cache.c_str(), 0700);
    return cache;
}

std::string RealFolder(const std::string& path)
{
    char buf[PATH_MAX + 1];
    // Resolves links so that two spellings of one folder compare equal. A path that cannot be
    // resolved is compared as text, without its trailing slashes.
    return ::realpath(path.c_str(), buf) ? std::string(buf) : StripTrailingSlashes(path);
}

bool SameOrBelow(const std::string& path, const std::string& folder)
{
    if (folder.empty())
        return false;
    if (folder == "/")
        return true;
    // The character after the prefix must be a slash: "/opt/ab" starts with "/opt/a" but is not
    // below it, while "/opt/a/b" is. This relies on a folder without a trailing slash; the root is
    // handled above.
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                              path[folder.size()] == '/');
}

bool InsideInstallation(const std::string& path)
{
    // Copied under the lock, which is released before ApplicationFolder is called, as that takes
    // the same mutex.
    std::string exported;
    {
        std::lock_guard lock(g_mutex);
        exported = g_bxPathExported ? g_exportedBxPath : std::string();
    }
    const std::string real = RealFolder(path);
    for (const std::string& folder : {ApplicationFolder(), exported})
        if (!folder.empty() && SameOrBelow(real, RealFolder(folder)))
            return true;
    return false;
}

// BXPATH as it was before the program set it; as it is when the program has not.
std::optional<std::string> GivenBxPath()
{
    const char* v = std::getenv("BXPATH");
    std::lock_guard lock(g_mutex);
    // The saved value answers only while the environment still holds what the program exported. If
    // BXPATH has been changed since, the new value counts as given from outside.
    if (g_bxPathExported && v && g_exportedBxPath == v)
        return g_givenBxPath;
    return v ? std::optional<std::string>(v) : std::nullopt;
}

}  // namespace

std::string ExecutableFolder()
{
    char buf[PATH_MAX + 1];
    // readlink adds no terminating zero; asking for PATH_MAX bytes leaves the last one of the
    // buffer for it.
    ssize_t n = ::readlink("/proc/self/exe", buf, PATH_MAX);
    if (n <= 0)
        return {};
    buf[n] = '\0';
    return FolderOf(buf);
}

std::string ApplicationFolder()
{
    {
        std::lock_guard lock(g_mutex);
        if (!g_appFolder.empty())
            return g_appFolder;
    }
    std::string exe = ExecutableFolder();
    if (!exe.empty()) {
        // The resources lie beside the executable's folder: for "/usr/bin" the parent is "/usr",
        // which gives "/usr/share/pradelix".
        std::string installed = JoinPath(FolderOf(exe), "share/pradelix");
        if (FolderExists(installed))
            return installed;
    }
#ifdef PRADELIX_RESOURCE_DIR
    if (FolderExists(PRADELIX_RESOURCE_DIR))
        return PRADELIX_RESOURCE_DIR;
#endif
    return exe.empty() ? std::string(".") : exe;
}

void SetApplicationFolder(std::string folder)
{
    std::lock_guard lock(g_mutex);
    g_appFolder = StripTrailingSlashes(std::move(folder));
}

std::string ApplicationDataFolder()
{
    {
        std::lock_guard lock(g_mutex);
        if (!g_appDataFolder.empty())
            return g_appDataFolder;
    }
    const char* x = std::getenv("XDG_DATA_HOME");
    std::string base = (x && x[0] == '/') ? std::string(x) : HomeFolder() + "/.local/share";
    return JoinPath(base, "pradelix");
}

void SetApplicationDataFolder(std::string folder)
{
    std::lock_guard lock(g_mutex);
    g_appDataFolder = StripTrailingSlashes(std::move(folder));
}

std::string SiteVariable()
{
    const char* v = std::getenv("VARNO_SITE");
    return v ? std::string(v) : std::string();
}

void ExportApplicationFolder(const std::string& folder)
{
    std::lock_guard lock(g_mutex);
    const char* v = std::getenv("BXPATH");
    std::string current = v ? v : "";
    // A value other than our own came from outside (the user's, or a test's): it stays theirs.
    if (!g_bxPathExported || current != g_exportedBxPath)
        g_givenBxPath = v ? std::optional<std::string>(current) : std::nullopt;
    // Recorded after the test above, which needs the previous export. Started with "/u", a first
    // export of "/a" saves "/u"; a second of "/b" finds our own "/a" and keeps "/u" as the given
    // value.
    g_exportedBxPath = folder;
    g_bxPathExported = true;
    ::setenv("BXPATH", folder.c_str(), 1);
}

std::string TempFolder()
{
    // TMPDIR is the POSIX name of what TMP and TEMP name elsewhere.
    for (const char* name : {"TMP", "TEMP", "TMPDIR"}) {
        // The first candidate that passes wins, so a variable naming a missing or read-only folder
        // is passed over without an error.
        if (std::string p = EnvFolder(name); WritableFolder(p))
            return p;
    }
    // BXPATH as the user gave it: the program's own value names its shipped files, and neither
    // it nor any other folder of the installation takes temporary files.
    if (std::optional<std::string> bx = GivenBxPath(); bx && !bx->empty()) {
        std::string p = StripTrailingSlashes(ToDiskPath(*bx));
        if (WritableFolder(p) && !InsideInstallation(p))
            return p;
    }
    // Never the current folder: that is the user's job folder (or, after a start-up that moved,
    // any folder at all), and whatever lands there shows in every file dialog.
    if (std::string p = XdgFolder("XDG_RUNTIME_DIR"); WritableFolder(p))
        return p;
    if (std::string p = CacheFolder(); WritableFolder(p))
        return p;
    return "/tmp";
}

std::string SessionFolder()
{
    // Must come before the lock below, because TempFolder takes the mutex on its way through the
    // BXPATH checks.
    std::string temp = TempFolder();
    std::string path = JoinPath(temp, "pradelix-" + std::to_string(::getuid()));
    std::lock_guard lock(g_mutex);
    // EEXIST is the normal case once an earlier call or run has made the folder. Either way it
    // must pass the ownership and mode check before it is used.
    if (::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) {
        if (UsableSessionFolder(path))
            return path;
    }
    // The usual name is taken by someone else: a private folder of our own instead.
    static std::string fallback;
    // The fallback has a random name, so it is remembered to give later calls the same folder. It
    // is dropped when the temporary folder has changed or it no longer passes the check.
    if (!fallback.empty() && FolderOf(fallback) == temp && UsableSessionFolder(fallback))
        return fallback;
    std::string made = MakeTempFolder(temp, "pradelix-" + std::to_string(::getuid()) + "-");
    if (made.empty())
        return {};
    fallback = made;
    return made;
}

std::string SessionTempPath(std::string_view bareName)
{
    // A name that would need changing is refused, not repaired: "../x" would reduce to "x", so it
    // returns "".
    if (!IsSafeBareName(bareName))
        return {};
    std::string folder = SessionFolder();
    if (folder.empty())
        return {};
    return JoinPath(folder, bareName);
}

int CreateExclusive(const std::string& path)
{
    if (path.empty())
        return -1;
    // O_EXCL makes the call fail if anything already has that name, even a dangling link, so an
    // existing file is never opened or cut short.
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
}

std::string MakeTempFile(const std::string& folder, std::string_view prefix, std::string_view suffix, int* fd)
{
    // Set before the checks, so the caller finds -1 on each failure path.
    if (fd)
        *fd = -1;
    // The "X" stands in for the random part, so prefix and suffix are judged as one name; a slash
    // in either one is refused.
    if (!IsSafeBareName(std::string(prefix) + "X" + std::string(suffix)))
        return {};
    std::string pattern =
        JoinPath(folder.empty() ? std::string(".") : folder, std::string(prefix) + "XXXXXX" + std::string(suffix));
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    // mkostemps writes the chosen name over the six X's, hence the writable copy, and needs the
    // suffix length to find them. The returned string is read back from that buffer.
    int f = ::mkostemps(buf.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (f < 0)
        return {};
    if (fd)
        *fd = f;
    else
        ::close(f);
    return std::string(buf.data());
}

std::string MakeTempFolder(const std::string& folder, std::string_view prefix)
{
    if (!IsSafeBareName(std::string(prefix) + "X"))
        return {};
    std::string pattern = JoinPath(folder.empty() ? std::string(".") : folder, std::string(prefix) + "XXXXXX");
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data()))
        return {};
    return std::string(buf.data());
}

std::string ToDiskPath(std::string_view storedPath)
{
    std::string out(storedPath);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

std::string JoinPath(std::string_view folder, std::string_view name)
{
    if (folder.empty())
        return std::string(name);
    std::string out(folder);
    if (out.back() != '/')
        out += '/';
    // Leading slashes go, so an absolute name still lands under the folder: "/a" and "/b" give
    // "/a/b". With an empty folder the name was returned unchanged above. A ".." inside the name
    // is not resolved.
    while (!name.empty() && name.front() == '/')
        name.remove_prefix(1);
    out += name;
    return out;
}

std::string FolderOf(std::string_view path)
{
    size_t at = path.find_last_of("/\\");
    if (at == std::string_view::npos)
        return {};
    // The root keeps its slash: "/etc" gives "/", and so does "/" itself, which is where the
    // recursion of MakeFolders stops.
    if (at == 0)
        return std::string(path.substr(0, 1));
    return std::string(path.substr(0, at));
}

std::string NameOf(std::string_view path)
{
    size_t at = path.find_last_of("/\\");
    return std::string(at == std::string_view::npos ? path : path.substr(at + 1));
}

std::optional<std::string> FindFileNoCase(std::string_view folder, std::string_view name)
{
    // A name with slashes goes to FindPathNoCase, which calls back with one non-empty component at
    // a time, so the two cannot recurse endlessly.
    if (name.empty() || name.find('/') != std::string_view::npos)
        return FindPathNoCase(folder, name);
    std::string dir = folder.empty() ? std::string(".") : std::string(folder);
    std::string exact = JoinPath(dir, name);
    struct stat st {};
    // stat accepts a folder as well as a file, which FindPathNoCase needs for the components in
    // the middle of a path.
    if (::stat(exact.c_str(), &st) == 0)
        return folder.empty() ? std::string(name) : exact;
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return std::nullopt;
    std::vector<std::string> matches;
    while (dirent* e = ::readdir(d)) {
        std::string_view n = e->d_name;
        if (n == "." || n == "..")
            continue;
        if (SameNoCase(n, name))
            matches.emplace_back(n);
    }
    ::closedir(d);
    if (matches.empty())
        return std::nullopt;
    // readdir gives no fixed order; sorting makes the choice between "A.txt" and "a.TXT" the same
    // on each run.
    std::sort(matches.begin(), matches.end());
    return folder.empty() ? matches.front() : JoinPath(dir, matches.front());
}

std::optional<std::string> FindPathNoCase(std::string_view folder, std::string_view relativePath)
{
    std::string current(folder);
    std::string rel = ToDiskPath(relativePath);
    size_t pos = 0;
    bool any = false;
    // The position ends one past the size, which stops the loop. "a//b/" yields "a", "", "b" and
    // "", and the empty parts are skipped.
    while (pos <= rel.size()) {
        size_t end = rel.find('/', pos);
        if (end == std::string::npos)
            end = rel.size();
        std::string part = rel.substr(pos, end - pos);
        pos = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..")
            return std::nullopt;  // stays under the folder
        auto found = FindFileNoCase(current, part);
        if (!found)
            return std::nullopt;
        current = *found;
        any = true;
    }
    // A path of nothing but empty or "." parts finds nothing, not the folder itself.
    if (!any)
        return std::nullopt;
    return current;
}

std::string SafeBareName(std::string_view name)
{
    size_t at = name.find_last_of("/\\");
    if (at != std::string_view::npos)
        name = name.substr(at + 1);
    // "C:name" is a drive-relative Windows path.
    if (name.size() >= 2 && name[1] == ':' &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
        name = name.substr(2);
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f)
            continue;
        out += c;
    }
    // Tested after the control characters are gone, since removing one can leave ".." behind.
    if (out == "." || out == "..")
        return {};
    if (out.size() > 255)
        out.resize(255);
    return out;
}

// Whatever SafeBareName would change is not safe, which includes names over 255 bytes. The empty
// name needs its own test, because it reduces to itself.
bool IsSafeBareName(std::string_view name) { return !name.empty() && SafeBareName(name) == name; }

bool FileExists(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FolderExists(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string CurrentFolder()
{
    std::vector<char> buf(PATH_MAX + 1);
    if (!::getcwd(buf.data(), buf.size()))
        return {};
    return std::string(buf.data());
}

bool SetCurrentFolder(const std::string& path) { return !path.empty() && ::chdir(path.c_str()) == 0; }

std::vector<std::string> ListFiles(const std::string& folder)
{
    std::vector<std::string> out;
    DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!d)
        return out;
    while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n == "." || n == "..")
            continue;
        // FileExists follows links, so a link to a regular file is listed and a dangling one is
        // not.
        if (FileExists(JoinPath(folder.empty() ? std::string(".") : folder, n)))
            out.push_back(n);
    }
    ::closedir(d);
    std::sort(out.begin(), out.end());
    return out;
}

bool MakeFolders(const std::string& folder)
{
    if (folder.empty())
        return false;
    if (FolderExists(folder))
        return true;
    std::string parent = FolderOf(folder);
    // Parents are made first. For "a/b/" the parent is "a/b", so the mkdir below meets EEXIST and
    // the call still succeeds.
    if (!parent.empty() && parent != folder && !MakeFolders(parent))
        return false;
    // Another process may make the folder after the test above; EEXIST then counts as success,
    // unless what stands there is not a folder.
    return ::mkdir(folder.c_str(), 0755) == 0 || (errno == EEXIST && FolderExists(folder));
}
