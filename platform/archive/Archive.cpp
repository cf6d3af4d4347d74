/*
 * Lists, checks, unpacks and decompresses archives through libarchive, and removes folder trees.
 * ExtractArchive reads the entries in one forward pass: each name and type goes through
 * CheckEntryPath and CheckEntryType before anything is created for it, then folders and files are
 * opened relative to descriptors below the unpack folder. Size, count and ratio limits are checked
 * while the data flows. The first refusal or error ends the pass with a reason, and whatever was
 * unpacked before it stays on disk, so the caller has to clear it, for instance with RemoveTree.
 */
#include "platform/archive/Archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace pxarchive {

namespace {

// Lets unique_ptr release the reader on every return path; archive_read_free also closes the file
// that the reader opened.
struct ReadCloser {
    void operator()(struct archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<struct archive, ReadCloser>;

constexpr std::size_t BLOCK = 64 * 1024;
// 16 MiB (16 * 1048576 = 16777216 bytes). Below this total the ratio rule is not applied, so a
// tiny archive of very repetitive data still unpacks.
constexpr std::uint64_t RATIO_GRACE = std::uint64_t(16) << 20;

// Control characters of the entry name become '?', so a name holding a line break cannot split the
// message: "a\nb" is shown as 'a?b'.
std::string Refusal(std::string_view entry, std::string_view rule)
{
    std::string s = "Archive entry '";
    for (char c : entry)
        s += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    s += "' refused: ";
    s += rule;
    s += ".";
    return s;
}

// Appends libarchive's own text when there is one; the error string can be null, hence the test
// before use.
std::string LibraryReason(struct archive* a, std::string_view what)
{
    std::string s(what);
    const char* e = archive_error_string(a);
    if (e && *e) {
        s += ": ";
        s += e;
    }
    return s;
}

// Sole owner of a descriptor, with -1 meaning none. Copying is deleted because two owners would
// close the same number twice, the second time perhaps hitting an unrelated file.
struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& o) noexcept : fd(o.fd) { o.fd = -1; }
    Fd& operator=(Fd&& o) noexcept
    {
        if (this != &o) {
            if (fd >= 0)
                close(fd);
            fd = o.fd;
            o.fd = -1;
        }
        return *this;
    }
    ~Fd()
    {
        if (fd >= 0)
            close(fd);
    }
};

// Splits on '/', dropping empty and "." parts: "a//./b/" gives "a", "b". A ".." part is kept,
// since CheckEntryPath has to see it.
std::vector<std::string> Components(std::string_view path)
{
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i < path.size()) {
        std::size_t j = path.find('/', i);
        if (j == std::string_view::npos)
            j = path.size();
        if (j > i && path.substr(i, j - i) != ".")
            parts.emplace_back(path.substr(i, j - i));
        i = j + 1;
    }
    return parts;
}

// Opens (making it when missing) the folder of the components [0, n) below root; never follows
// a link.
Fd OpenFolder(int root, const std::vector<std::string>& parts, std::size_t n, std::string& why)
{
    // Works on a duplicate, so the caller's root stays open when cur is replaced or closed. With n
    // = 0 the duplicate itself is the result.
    Fd cur(dup(root));
    for (std::size_t i = 0; i < n && cur.fd >= 0; ++i) {
        // EEXIST is accepted without asking what exists there; the openat below settles that, as
        // O_DIRECTORY and O_NOFOLLOW make it fail on a file or a link.
        if (mkdirat(cur.fd, parts[i].c_str(), 0700) != 0 && errno != EEXIST) {
            why = std::strerror(errno);
            return Fd();
        }
        Fd next(openat(cur.fd, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.fd < 0) {
            why = std::strerror(errno);
            return Fd();
        }
        // The move assignment closes the parent, so the descent holds at most two descriptors
        // besides root, however deep the path is.
        cur = std::move(next);
    }
    return cur;
}

// Enables just the requested format and filter, so input of another kind is not accepted by
// detection. Returns null when the reader cannot be made or the file cannot be opened; the filter
// is ignored for Zip.
ArchivePtr OpenReader(const std::string& path, ArchiveKind kind, TarFilter filter)
{
    ArchivePtr a(archive_read_new());
    if (!a)
        return a;
    if (kind == ArchiveKind::Zip) {
        archive_read_support_format_zip(a.get());
    } else {
        archive_read_support_format_tar(a.get());
        archive_read_support_format_gnutar(a.get());
        switch (filter) {
        case TarFilter::None:
            break;
        case TarFilter::Gzip:
            archive_read_support_filter_gzip(a.get());
            break;
        case TarFilter::Bzip2:
            archive_read_support_filter_bzip2(a.get());
            break;
        case TarFilter::Compress:
            archive_read_support_filter_compress(a.get());
            break;
        }
    }
    if (archive_read_open_filename(a.get(), path.c_str(), BLOCK) != ARCHIVE_OK)
        a.reset();
    return a;
}

// 0 stands for missing, not a regular file, and really empty alike; callers treat the three the
// same.
std::uint64_t FileSize(const std::string& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    return (std::uint64_t)st.st_size;
}

// Callback of nftw in RemoveTree. FTW_DP marks a folder whose contents were already visited, so
// rmdir can succeed; a nonzero return stops the walk.
int RemoveOne(const char* path, const struct stat*, int type, struct FTW*)
{
    if (type == FTW_DP)
        return rmdir(path) == 0 ? 0 : -1;
    return unlink(path) == 0 ? 0 : -1;
}

}  // namespace

// Returns the broken rule as text, or an empty string when the name is acceptable. Any ".." is
// refused, even in "a/../b", which would stay inside the folder.
std::string CheckEntryPath(std::string_view path, bool folder)
{
    if (path.empty())
        return "empty name";
    if (path.front() == '/')
        return "absolute path";
    // Catches drive prefixes such as "C:x". Any name with a colon as its second character is
    // refused too.
    if (path.size() >= 2 && path[1] == ':')
        return "absolute path";
    for (char c : path) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return "control character in its name";
        if (c == '\\')
            return "backslash in its name";
    }
    for (const std::string& part : Components(path))
        if (part == "..")
            return "path leaves the unpack folder";
    // A name like "./" has no components left. For a folder it means the unpack folder itself and
    // passes; for a file there would be nothing to create, and ExtractArchive relies on at least
    // one component there.
    if (Components(path).empty() && !folder)
        return "empty name";
    return "";
}

std::string CheckEntryType(unsigned fileType, bool hardLink)
{
    // Tested first because a hard link is marked by its link target, not by its file type, which
    // may look like a regular file.
    if (hardLink)
        return "hard link";
    switch (fileType & S_IFMT) {
    case S_IFREG:
    case S_IFDIR:
        return "";
    case S_IFLNK:
        return "symbolic link";
    case S_IFCHR:
    case S_IFBLK:
        return "device";
    case S_IFIFO:
        return "FIFO";
    case S_IFSOCK:
        return "socket";
    default:
        return "not a regular file or folder";
    }
}

bool IsZipArchive(const std::string& path)
{
    if (FileSize(path) == 0)
        return false;
    ArchivePtr a = OpenReader(path, ArchiveKind::Zip, TarFilter::None);
    if (!a)
        return false;
    struct archive_entry* e = nullptr;
    const int r = archive_read_next_header(a.get(), &e);
    // End of archive counts as success, so a zip without entries is still recognised.
    return r == ARCHIVE_OK || r == ARCHIVE_WARN || r == ARCHIVE_EOF;
}

// Hands each name to visit as stored, without CheckEntryPath. The view points into libarchive's
// memory and must not be kept after the call. Ending early, by visit returning false or by
// reaching maxEntries, still gives ok.
ArchiveResult ListArchive(const std::string& path, ArchiveKind kind, TarFilter filter, std::uint64_t maxEntries,
                          const std::function<bool(std::string_view path, bool folder)>& visit)
{
    ArchiveResult out;
    if (FileSize(path) == 0) {
        out.reason = "Empty or unreadable archive.";
        return out;
    }
    ArchivePtr a = OpenReader(path, kind, filter);
    if (!a) {
        out.reason = "Unreadable archive.";
        return out;
    }
    for (std::uint64_t n = 0; n < maxEntries; ++n) {
        struct archive_entry* e = nullptr;
        const int r = archive_read_next_header(a.get(), &e);
        if (r == ARCHIVE_EOF)
            break;
        if (r != ARCHIVE_OK && r != ARCHIVE_WARN) {
            out.reason = LibraryReason(a.get(), "read the archive");
            return out;
        }
        const char* name = archive_entry_pathname(e);
        const bool folder = (archive_entry_filetype(e) & AE_IFMT) == AE_IFDIR;
        if (!visit(name ? std::string_view(name) : std::string_view(), folder))
            break;
    }
    out.ok = true;
    return out;
}

ArchiveResult ExtractArchive(const std::string& path, ArchiveKind kind, TarFilter filter, const std::string& folder,
                             const ArchiveLimits& limits)
{
    ArchiveResult res;
    const std::uint64_t archiveSize = FileSize(path);
    ArchivePtr a = OpenReader(path, kind, filter);
    if (!a) {
        res.reason = "Cannot open the archive '" + path + "'.";
        return res;
    }
    // The unpack folder must already exist and must not itself be a link.
    Fd root(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (root.fd < 0) {
        res.reason = "Cannot open the unpack folder '" + folder + "'.";
        return res;
    }
    std::uint64_t entries = 0, total = 0;
    std::vector<char> buf(BLOCK);
    for (;;) {
        struct archive_entry* e = nullptr;
        const int r = archive_read_next_header(a.get(), &e);
        if (r == ARCHIVE_EOF)
            break;
        if (r != ARCHIVE_OK && r != ARCHIVE_WARN) {
            res.reason = LibraryReason(a.get(), "Cannot read the archive");
            return res;
        }
        const char* rawName = archive_entry_pathname(e);
        const std::string name = rawName ? rawName : "";
        // Folders count as well. With maxEntries 3 the fourth header is refused before anything is
        // made for it.
        if (++entries > limits.maxEntries) {
            res.reason = Refusal(name, "more than " + std::to_string(limits.maxEntries) + " entries");
            return res;
        }
        const bool isFolder = (archive_entry_filetype(e) & S_IFMT) == S_IFDIR;
        std::string rule = CheckEntryPath(name, isFolder);
        if (rule.empty())
            rule = CheckEntryType(archive_entry_filetype(e), archive_entry_hardlink(e) != nullptr);
        // An early refusal from the declared size, before the file is created. The size may be
        // absent or untrue, so the bytes are counted again while reading.
        if (rule.empty() && archive_entry_size_is_set(e) && archive_entry_size(e) > 0 &&
            (std::uint64_t)archive_entry_size(e) > limits.maxEntrySize)
            rule = "larger than " + std::to_string(limits.maxEntrySize) + " bytes";
        if (!rule.empty()) {
            res.reason = Refusal(name, rule);
            return res;
        }
        const std::vector<std::string> parts = Components(name);
        std::string why;
        // A folder entry is created in full here, which is why the loop can go on right after; for
        // a file only its parents are made.
        Fd parent = OpenFolder(root.fd, parts, isFolder ? parts.size() : parts.size() - 1, why);
        if (parent.fd < 0) {
            res.reason = Refusal(name, "cannot make its folder (" + why + ")");
            return res;
        }
        if (isFolder)
            continue;
        // A repeated name truncates the earlier file, so the last entry wins. The archive's own
        // permissions are not applied.
        Fd out(openat(parent.fd, parts.back().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (out.fd < 0) {
            res.reason = Refusal(name, std::string("cannot write it (") + std::strerror(errno) + ")");
            return res;
        }
        std::uint64_t size = 0;
        for (;;) {
            const la_ssize_t n = archive_read_data(a.get(), buf.data(), buf.size());
            if (n == 0)
                break;
            if (n < 0) {
                res.reason = LibraryReason(a.get(), "Cannot read the archive entry '" + name + "'");
                return res;
            }
            // Counted before writing, so a block that crosses a limit never reaches the disk.
            size += (std::uint64_t)n;
            total += (std::uint64_t)n;
            if (size > limits.maxEntrySize) {
                res.reason = Refusal(name, "larger than " + std::to_string(limits.maxEntrySize) + " bytes");
                return res;
            }
            if (total > limits.maxTotalSize) {
                res.reason =
                    Refusal(name, "the archive unpacks to more than " + std::to_string(limits.maxTotalSize) + " bytes");
                return res;
            }
            // Integer division: with maxRatio 100 and an archive of 1 MiB, refusal starts at 101
            // MiB, not just above 100. The size test also avoids dividing by zero.
            if (total > RATIO_GRACE && archiveSize > 0 && total / archiveSize > limits.maxRatio) {
                res.reason = Refusal(
                    name, "the archive unpacks to more than " + std::to_string(limits.maxRatio) + " times its size");
                return res;
            }
            const char* p = buf.data();
            la_ssize_t left = n;
            // write may take only part of the block or be interrupted by a signal; the loop
            // continues from the first unwritten byte.
            while (left > 0) {
                const ssize_t w = write(out.fd, p, (std::size_t)left);
                if (w < 0 && errno == EINTR)
                    continue;
                if (w <= 0) {
                    res.reason = Refusal(name, std::string("cannot write it (") + std::strerror(errno) + ")");
                    return res;
                }
                p += w;
                left -= w;
            }
        }
        // Closed by hand because some write errors surface only at close. Setting fd to -1 on both
        // paths keeps the destructor from closing the number again.
        if (close(out.fd) != 0) {
            out.fd = -1;
            res.reason = Refusal(name, std::string("cannot write it (") + std::strerror(errno) + ")");
            return res;
        }
        out.fd = -1;
    }
    res.ok = true;
    return res;
}

ArchiveResult ReadCompressedFile(const std::string& path, std::uint64_t cap, std::string& out)
{
    ArchiveResult res;
    out.clear();
    ArchivePtr a(archive_read_new());
    if (!a) {
        res.reason = "Out of memory.";
        return res;
    }
    archive_read_support_filter_all(a.get());
    // The raw format presents the decompressed stream as a single entry. The filter count includes
    // the plain file layer, so uncompressed input gives 1 and a gzip file 2.
    archive_read_support_format_raw(a.get());
    if (FileSize(path) == 0 || archive_read_open_filename(a.get(), path.c_str(), BLOCK) != ARCHIVE_OK) {
        res.reason = "Cannot open '" + path + "'.";
        return res;
    }
    struct archive_entry* e = nullptr;
    const int r = archive_read_next_header(a.get(), &e);
    if (r != ARCHIVE_OK && r != ARCHIVE_WARN) {
        res.reason = LibraryReason(a.get(), "Cannot uncompress '" + path + "'");
        return res;
    }
    // Raw input without any compression is not a compressed file.
    if (archive_filter_count(a.get()) < 2) {
        res.reason = "'" + path + "' is not compressed.";
        return res;
    }
    std::vector<char> buf(BLOCK);
    for (;;) {
        const la_ssize_t n = archive_read_data(a.get(), buf.data(), buf.size());
        if (n == 0)
            break;
        if (n < 0) {
            res.reason = LibraryReason(a.get(), "Cannot uncompress '" + path + "'");
            out.clear();
            return res;
        }
        // Exactly cap bytes are allowed. On this and the read failure above, out is emptied so
        // that no partial text is left to the caller.
        if (out.size() + (std::uint64_t)n > cap) {
            res.reason = "'" + path + "' uncompresses to more than " + std::to_string(cap) + " bytes.";
            out.clear();
            return res;
        }
        out.append(buf.data(), (std::size_t)n);
    }
    res.ok = true;
    return res;
}

// A folder that is already absent counts as removed. If the path is a link, the link goes and its
// target stays, because lstat does not follow it.
bool RemoveTree(const std::string& folder)
{
    if (folder.empty())
        return false;
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode))
        return unlink(folder.c_str()) == 0;
    // Contents come before their folder, links are not followed, and other mounted file systems
    // are not entered. The walk's result is not used; the lstat after it decides whether the
    // folder is gone.
    nftw(folder.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
    return lstat(folder.c_str(), &st) != 0;
}

}  // namespace pxarchive
