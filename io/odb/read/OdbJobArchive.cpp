/*
 * Recognises ODB++ jobs and turns an archive into a folder that can be read. Recognition takes a
 * folder by its structure and a zip or tar by listing its entries until the matrix file turns up.
 * Unpacking goes into a new temporary folder, which is tied to its archive before extraction
 * starts. That tie later lets a job folder be traced back to a path beside the file the user
 * chose.
 */
#include "io/odb/read/OdbJobArchive.h"

#include <cstring>

#include "core/Log.h"
#include "libs/odb/Quenby.h"
#include "platform/Paths.h"
#include "platform/archive/Archive.h"

namespace {

// Probing stops after this many entries: a job's matrix is found long before.
constexpr std::uint64_t kProbeEntries = 200000;

// The slash before the folder name is part of the test: "board/matrix/matrix" matches,
// "submatrix/matrix" does not. The first comparison covers a job at the archive's top.
bool IsMatrixEntry(std::string_view name)
{
    constexpr std::string_view tail = "/matrix/matrix";
    if (name == tail.substr(1))
        return true;
    return name.size() > tail.size() && name.substr(name.size() - tail.size()) == tail;
}

// The tar filter an archive's name asks for; false for a name that names none.
bool TarFilterOf(const std::string& path, pxarchive::TarFilter& filter)
{
    const std::string ext = GetFileExtension(path.c_str());
    // Matching by substring lets ".gz" and ".tgz" share one filter. When no branch fits, the
    // caller's filter is left as it was.
    if (ext == ".tar")
        filter = pxarchive::TarFilter::None;
    else if (ext.find("gz") != std::string::npos)
        filter = pxarchive::TarFilter::Gzip;
    else if (ext.find("bz") != std::string::npos)
        filter = pxarchive::TarFilter::Bzip2;
    else if (ext == ".z")
        filter = pxarchive::TarFilter::Compress;
    else
        return false;
    return true;
}

bool HasMatrixEntry(const std::string& path, pxarchive::ArchiveKind kind, pxarchive::TarFilter filter)
{
    bool found = false, folder = false;
    const pxarchive::ArchiveResult r =
        pxarchive::ListArchive(path, kind, filter, kProbeEntries, [&](std::string_view name, bool isFolder) {
            // Returning true asks for the next entry and false ends the listing, so a large
            // archive is not walked past its matrix.
            if (!IsMatrixEntry(name))
                return true;
            found = true;
            folder = isFolder;
            return false;
        });
    return r.ok && found && !folder;
}

}  // namespace

bool IsODBArchive(const std::string& path)
{
    if (FolderExists(path))
        return IsODBRootFolder(path);
    if (!FileExists(path))
        return false;
    if (pxarchive::IsZipArchive(path))
        return HasMatrixEntry(path, pxarchive::ArchiveKind::Zip, pxarchive::TarFilter::None);
    pxarchive::TarFilter filter = pxarchive::TarFilter::None;
    if (IsTarFile(path.c_str()) && TarFilterOf(path, filter))
        return HasMatrixEntry(path, pxarchive::ArchiveKind::Tar, filter);
    return false;
}

std::string ResolveODBJobFolder(const std::string& path, std::string* unpacked)
{
    // Cleared before any return, so the caller never removes a folder named by an earlier call.
    if (unpacked)
        unpacked->clear();
    if (FolderExists(path))
        return path;
    const std::string folder = MakeOdbTempFolder();
    if (folder.empty()) {
        LogMessage(LOG_WARNING, "Can't create temp folder - contact tech support.");
        return {};
    }
    NoteOdbArchive(folder, path);
    const char* failure = nullptr;
    pxarchive::ArchiveResult r;
    pxarchive::TarFilter filter = pxarchive::TarFilter::None;
    if (pxarchive::IsZipArchive(path)) {
        r = pxarchive::ExtractArchive(path, pxarchive::ArchiveKind::Zip, pxarchive::TarFilter::None, folder);
        if (!r.ok)
            failure = "Failed extract from zip file.";
    } else if (IsTarFile(path.c_str())) {
        if (TarFilterOf(path, filter))
            r = pxarchive::ExtractArchive(path, pxarchive::ArchiveKind::Tar, filter, folder);
        if (!r.ok)
            failure = "Failed to uncompress and/or untar job file.";
    } else {
        failure = "Unrecognized compressed file type.";
    }
    std::string job;
    if (!failure) {
        std::string first;
        // With the matrix at the top, the temporary folder T is the job; with only "board" inside,
        // the job is T/board. The caller must still remove T, not the job folder.
        if (IsODBRootFolder(folder))
            job = folder;
        else if (GetFirstDirectory(folder, first) >= 1)
            job = JoinPath(folder, first);
    } else {
        if (!r.reason.empty())
            LogMessage(LOG_WARNING, r.reason);
        LogMessage(LOG_WARNING, failure);
    }
    // What this call unpacked goes again when it gave no job.
    if (job.empty())
        DeleteDirectory(folder.c_str(), true);
    else if (unpacked)
        *unpacked = folder;
    return job;
}

std::string OdbJobSourcePath(const std::string& job)
{
    const std::string archive = OdbArchiveOf(job);
    if (archive.empty())
        return job;
    // The job at the archive's top is the archive; a job folder inside it sits beside it.
    if (OdbArchiveOf(FolderOf(job)) != archive)
        return archive;
    return JoinPath(FolderOf(archive), NameOf(job));
}
