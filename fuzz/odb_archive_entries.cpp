// ODB++ job archives: the input as a tar (plain or gzip'd, by the first byte) or zip archive
// unpacked into a folder of the work folder. Nothing lands outside it, only regular files and
// folders are made, and two unpackings give the same result.
#include <ftw.h>
#include <sys/stat.h>

#include "FuzzSupport.h"
#include "platform/Paths.h"
#include "platform/archive/Archive.h"

namespace {

std::string* g_walk = nullptr;

int Visit(const char* path, const struct stat* st, int type, struct FTW*)
{
    pxfuzz::Require(type == FTW_F || type == FTW_D || type == FTW_DP, "an entry that is no file or folder");
    pxfuzz::Require(S_ISREG(st->st_mode) || S_ISDIR(st->st_mode), "a link, device or FIFO was made");
    *g_walk += std::string(path).substr(pxfuzz::WorkFolder().size()) + " " + std::to_string(st->st_size) + "\n";
    return 0;
}

std::string Unpack(const std::string& archive, uint8_t mode)
{
    const std::string folder = MakeTempFolder(pxfuzz::WorkFolder(), "unpack");
    pxfuzz::Require(!folder.empty(), "no unpack folder");
    pxarchive::ArchiveLimits limits;
    limits.maxEntries = 64;
    limits.maxEntrySize = 1 << 20;
    limits.maxTotalSize = 4 << 20;
    const pxarchive::ArchiveKind kind = (mode & 3) == 2 ? pxarchive::ArchiveKind::Zip : pxarchive::ArchiveKind::Tar;
    const pxarchive::TarFilter filter = (mode & 3) == 1 ? pxarchive::TarFilter::Gzip : pxarchive::TarFilter::None;
    pxarchive::ArchiveResult r = pxarchive::ExtractArchive(archive, kind, filter, folder, limits);
    std::string walk = std::to_string(r.ok) + " " + r.reason + "\n";
    g_walk = &walk;
    nftw(folder.c_str(), Visit, 16, FTW_PHYS | FTW_DEPTH);
    g_walk = nullptr;
    // Names are the same from run to run, whatever the folder's own name.
    for (std::size_t at; (at = walk.find(folder.substr(pxfuzz::WorkFolder().size()))) != std::string::npos;)
        walk.replace(at, folder.size() - pxfuzz::WorkFolder().size(), "<unpack>");
    pxfuzz::Require(pxarchive::RemoveTree(folder), "the unpack folder stays");
    // Nothing was written beside the folder.
    for (const std::string& f : ListFiles(pxfuzz::WorkFolder()))
        pxfuzz::Require(f == "input.archive", "a file was written outside the unpack folder", f);
    return walk;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    uint8_t mode = 0;
    if (!pxfuzz::TakeMode(data, size, mode))
        return 0;
    const std::string_view bytes = pxfuzz::AsText(data, size);
    (void)pxarchive::CheckEntryPath(bytes.substr(0, 300));
    const std::string archive = pxfuzz::InputFile("input.archive", bytes);
    const std::string first = Unpack(archive, mode), second = Unpack(archive, mode);
    pxfuzz::Require(first == second, "two unpackings differ", first, second);
    return 0;
}
