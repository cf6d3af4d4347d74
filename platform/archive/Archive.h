#pragma once
// Unpacking of job archives (zip; tar, plain or gzip, bzip2 or Unix-compressed) into a folder,
// and reading one compressed file into memory, on libarchive. Stateless: every call opens,
// reads and closes its archive.
//
// What an archive may hold is checked entry by entry before anything is written: relative
// paths only, no ".." component, no control character, only regular files and folders (links,
// devices, FIFOs and sockets are refused), and caps on the entry count, the size of one entry,
// the total size and the ratio of the unpacked size to the archive's size. A refusal stops the
// unpacking and names the entry and the rule; what was written stays for the caller to remove
// with the folder.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace pxarchive {

struct ArchiveLimits {
    std::uint64_t maxEntries = 200000;
    std::uint64_t maxEntrySize = std::uint64_t(2) << 30;  // 2 GiB
    std::uint64_t maxTotalSize = std::uint64_t(8) << 30;  // 8 GiB
    // Unpacked bytes per byte of archive, checked once the first 16 MiB are out.
    std::uint64_t maxRatio = 1000;
};

enum class ArchiveKind : int { Zip, Tar };
// The tar archive's outer compression.
enum class TarFilter : int { None, Gzip, Bzip2, Compress };

struct ArchiveResult {
    bool ok = false;
    // Why it failed: "Archive entry '<name>' refused: <rule>." or the library's own reason.
    std::string reason;
};

// True when the file opens as a zip archive (whatever its name).
bool IsZipArchive(const std::string& path);

// Unpacks the archive into an existing, empty folder of ours.
ArchiveResult ExtractArchive(const std::string& path, ArchiveKind kind, TarFilter filter, const std::string& folder,
                             const ArchiveLimits& limits = ArchiveLimits());

// Walks the archive's entries without writing anything: each entry's path and whether it is a
// folder, until the visitor answers false or maxEntries were seen. Fails when the archive cannot
// be read (a damaged entry header included).
ArchiveResult ListArchive(const std::string& path, ArchiveKind kind, TarFilter filter, std::uint64_t maxEntries,
                          const std::function<bool(std::string_view path, bool folder)>& visit);

// The rule an entry's path breaks ("" when it is acceptable): empty, absolute, "..", control
// characters, backslashes. A folder entry may name the unpack folder itself ("./" of an archive
// made of "."); a file entry may not.
std::string CheckEntryPath(std::string_view path, bool folder = false);
// The rule an entry's type breaks ("" for a regular file or a folder); the type is the
// st_mode file type bits, hardLink whether the entry links to another one.
std::string CheckEntryType(unsigned fileType, bool hardLink);

// Reads one compressed file (Unix compress, gzip, bzip2 ...) into memory, at most cap bytes of
// uncompressed data; a bigger result is refused.
ArchiveResult ReadCompressedFile(const std::string& path, std::uint64_t cap, std::string& out);

// Removes a folder and everything below it without following links. True when it is gone.
bool RemoveTree(const std::string& folder);

}  // namespace pxarchive
