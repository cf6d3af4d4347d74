/*
 * Reads one job from a folder or an archive: an archive is unpacked into a locked temporary
 * folder, the job folder is found inside it, and the matrix parser then reads the matrix, the font
 * and the steps, in that order. One manager object goes along the whole way and gathers messages,
 * the error count, symbols and progress; one counted error is enough to make the result false.
 * Making, naming and deleting unpack folders share one table, so a folder must be entered there
 * before it can be named after its archive or removed.
 */
#include "libs/odb/OdbManager.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <set>

#include "core/Log.h"
#include "core/Session.h"
#include "libs/odb/OdbFont.h"
#include "libs/odb/OdbMatrix.h"
#include "platform/Paths.h"
#include "platform/archive/Archive.h"
#include "pxdb/Domain.h"
#include "pxdb/Geometry.h"
#include "pxdb/Layers.h"

namespace quenby {

namespace {

// An unpack folder of this run: the lock it holds on "<folder>.lock" while it lives (a folder
// whose lock is free was left by a run that was killed), and the archive unpacked into it.
struct TempFolderEntry {
    std::shared_ptr<void> lock;
    std::string archive;
};
using TempFolderEntries = std::map<std::string, TempFolderEntry>;

// Keyed by the exact text MakeJobTempFolder returned. Lookups compare strings, so another spelling
// of the same path is not found.
TempFolderEntries& TempFolders()
{
    static CSessionValue<TempFolderEntries> v(SessionTier::Domain, "odb.tempFolders");
    return *v;
}

// Returns a handle whose deleter gives the lock back, or null when the lock file exists already or
// can't be locked. The handle keeps the descriptor open, because closing it would end the lock.
std::shared_ptr<void> LockTempFolder(const std::string& folder)
{
    const std::string path = folder + ".lock";
    // O_EXCL turns an existing lock file into a failure instead of sharing it. O_CLOEXEC keeps a
    // program started by this run from inheriting the descriptor, which would hold the lock on
    // after the run is gone.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return nullptr;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        ::unlink(path.c_str());
        return nullptr;
    }
    // The file is unlinked while the lock is still held. Closing first would leave a moment in
    // which the file is there with a free lock, and LockLeftFree would take the folder for one of
    // a killed run.
    return std::shared_ptr<void>(new std::string(path), [fd](void* p) {
        auto* lockPath = static_cast<std::string*>(p);
        ::unlink(lockPath->c_str());
        ::close(fd);
        delete lockPath;
    });
}

// The last part of a path; either slash separates, as stored Windows paths keep backslashes.
std::string LastPathPart(const std::string& path)
{
    // Without a separator the whole text is the last part; a path that ends in a slash gives an
    // empty string.
    const std::size_t at = path.find_last_of("/\\");
    return at == std::string::npos ? path : path.substr(at + 1);
}

// "ODB$" and the six characters mkdtemp puts after it.
bool IsJobTempName(std::string_view name) { return name.size() == 10 && name.substr(0, 4) == "ODB$"; }

// True when the lock file is there and nobody holds it; false when it is held or missing.
bool LockLeftFree(const std::string& lockPath)
{
    // O_NONBLOCK keeps the open from waiting if the name turns out to be a pipe.
    const int fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    // The probe takes the lock itself for a moment; the close right after gives it back.
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

}  // namespace

COdbManager::COdbManager(const std::string& jobFolder, bool createComponents_, bool sharing_)
    : createComponents(createComponents_), sharing(sharing_), m_jobFolder(jobFolder)
{
    if (jobFolder.empty())
        ::LogAssume("Manager", __LINE__);
}

COdbManager::~COdbManager() = default;

void COdbManager::ReportError(const std::string& message, bool warning)
{
    // Messages go to the domain set last, so a message given while a step is read lands in that
    // step's log.
    if (m_domain) {
        m_domain->AddLogEntry(StringId(message));
    } else {
        // No domain yet: the message box's part goes to the front end and to the log.
        LogMessage(warning ? LOG_WARNING : LOG_ERROR, message);
        if (MessageCallback())
            MessageCallback()(message, warning);
    }
    // Warnings leave the count alone. The count matters twice: parsers stop at MAX_ERRORS, and
    // ReadJobFolder fails when it is above zero.
    if (!warning)
        ++errorCount;
}

void COdbManager::ReportParseError(STRID file, int line, const std::string& message, const pxdb::VARIABLE* token,
                                   bool warning)
{
    std::string near;
    char buf[64];
    if (token) {
        switch (token->type) {
        case pxdb::VarType::Int:
            std::snprintf(buf, sizeof buf, "(near %d)", (int)token->i);
            near = buf;
            break;
        case pxdb::VarType::Double:
            std::snprintf(buf, sizeof buf, "(near %f)", token->d);
            near = buf;
            break;
        case pxdb::VarType::Str: {
            const char* t = StringPtr((STRID)token->i);
            near = std::string("(near '") + (t ? t : "") + "')";
            break;
        }
        default:
            near = "(cannot determine column)";
            break;
        }
    }
    const char* f = StringPtr(file);
    std::string text = std::string(f ? f : "") + ": " + (warning ? "Warning" : "Error") + " on line " +
        std::to_string(line) + ": " + message + " " + near;
    ReportError(text, warning);
}

void COdbManager::SetDomain(pxdb::CPcbDomain* domain)
{
    // A null domain is refused and the former one stays the target of messages.
    if (!domain) {
        ::LogAssume("Manager", __LINE__);
        return;
    }
    m_domain = domain;
}

// Enters a symbol for FindAperture and numbers it if its d-code is still 0. The number is used up
// only when the aperture accepts it: with nextDCode at 10, the first such symbol gets 10 and the
// next one 11. The list holds plain pointers and frees nothing.
void COdbManager::AddAperture(pxdb::CAperture* aperture)
{
    if (!aperture) {
        ::LogAssume("Manager", __LINE__);
        return;
    }
    m_symbols.push_back(aperture);
    if (aperture->GetDCode() == 0) {
        pxdb::VARIABLE v = pxdb::VARIABLE::Int(nextDCode);
        if (aperture->Do(pxdb::DoAction::Set, pxdb::PropId::DCode, v))
            ++nextDCode;
    }
    ++symbolCount;
    if (m_status)
        StatusStep();
}

// The object sits in the manager's pool, so callers share it and must not delete it.
pxdb::CFillContext* COdbManager::DefaultFill()
{
    if (!m_fill)
        m_fill = Keep(new pxdb::CFillContext(StringId("SolidFill")));
    return m_fill;
}

// Compares string ids, not text, and returns the symbol added first when two have the same name.
pxdb::CAperture* COdbManager::FindAperture(STRID name) const
{
    for (pxdb::CAperture* a : m_symbols)
        if (a->GetName() == name)
            return a;
    return nullptr;
}

STRID COdbManager::GetJobName() const
{
    std::string name = ::OdbJobName(m_jobFolder);
    // The cast to unsigned char matters: toupper is undefined for the negative values that bytes
    // above 0x7f have where char is signed.
    for (char& c : name)
        c = (char)std::toupper((unsigned char)c);
    return StringId(name);
}

std::string COdbManager::JobPath(const std::string& relative) const
{
    if (auto found = FindPathNoCase(m_jobFolder, relative))
        return *found;
    return JoinPath(m_jobFolder, relative);
}

void COdbManager::StatusText(const std::string& text)
{
    if (m_status && ProgressCallback())
        ProgressCallback()(OdbProgress{OdbProgress::Text, text, 0, 0});
}

// Sets the bounds StatusStep wraps between; the current position stays as it was.
void COdbManager::StatusRange(int low, int high)
{
    m_low = low;
    m_high = high;
    if (m_status && ProgressCallback())
        ProgressCallback()(OdbProgress{OdbProgress::Range, "", low, high});
}

void COdbManager::StatusPos(int pos)
{
    m_pos = pos;
    if (m_status && ProgressCallback())
        ProgressCallback()(OdbProgress{OdbProgress::Pos, "", pos, 0});
}

// With the range 0 to 100, a step at 99 gives 100 and the step after it gives 0. The position
// moves even when the status is off; only the callback depends on it.
void COdbManager::StatusStep()
{
    // A step past the end starts the bar again.
    m_pos = m_pos >= m_high ? m_low : m_pos + 1;
    if (m_status && ProgressCallback())
        ProgressCallback()(OdbProgress{OdbProgress::Step, "", m_pos, 0});
}

bool IsSafeJobName(const char* name)
{
    if (!name || !*name)
        return false;
    // Both names would pass the character test below, yet as a path component they mean the folder
    // itself or its parent.
    if (std::string_view(name) == ".." || std::string_view(name) == ".")
        return false;
    // The unsigned cast keeps bytes from 0x80 up, as in UTF-8 names, from counting as control
    // characters.
    for (const char* p = name; *p; ++p)
        if (*p == '/' || *p == '\\' || (unsigned char)*p < 0x20 || *p == 0x7f)
            return false;
    return true;
}

std::string MakeJobTempFolder()
{
    const std::string session = SessionFolder();
    if (session.empty())
        return "";
    std::string folder = MakeTempFolder(session, "ODB$");
    // The entry is made even when the lock came back null, because DeleteDirectory removes nothing
    // that is not in the table.
    if (!folder.empty())
        TempFolders()[folder].lock = LockTempFolder(folder);
    return folder;
}

bool IsJobTempFolder(const std::string& folder) { return TempFolders().count(folder) != 0; }

void RemoveKilledJobFolders()
{
    // An unpack folder of an earlier version has no lock: taken as left when a day old.
    constexpr time_t kUnlockedAge = 24 * 3600;
    const std::string session = SessionFolder();
    if (session.empty())
        return;
    DIR* dir = ::opendir(session.c_str());
    if (!dir)
        return;
    // Names are collected first, so the session folder does not change while readdir walks it.
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir))
        names.emplace_back(e->d_name);
    ::closedir(dir);
    const time_t now = ::time(nullptr);
    for (const std::string& name : names) {
        if (!IsJobTempName(name))
            continue;
        const std::string folder = JoinPath(session, name);
        // Folders of this run are skipped by the table, which also covers one whose lock could not
        // be taken.
        if (TempFolders().count(folder))
            continue;
        struct stat st {};
        // lstat does not follow links, so a symbolic link with a fitting name is no directory
        // here. Folders owned by another user stay as well.
        if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        const std::string lock = folder + ".lock";
        struct stat ls {};
        const bool hasLock = ::lstat(lock.c_str(), &ls) == 0;
        // With a lock file only the lock counts, whatever the age. Without one, a folder last
        // changed 25 hours ago goes and one changed 23 hours ago stays.
        if (hasLock ? LockLeftFree(lock) : st.st_mtime + kUnlockedAge < now) {
            pxarchive::RemoveTree(folder);
            // The lock file goes last: if this run ends halfway through the removal, the rest of
            // the folder still has its free lock and the next run finds it.
            if (hasLock)
                ::unlink(lock.c_str());
        }
    }
}

bool ReadJobFolder(COdbManager& manager, TList<pxdb::CPcbDomain*>& domains, const char* step, bool layersOnly)
{
    const std::string job = manager.GetJobFolder();
    manager.SetStatus(true);
    manager.StatusRange(0, 100);
    manager.StatusText("");
    COdbMatrixParser matrix(&manager, manager.createComponents);
    bool result = false;
    if (matrix.OpenFile(JoinPath(job, "matrix/matrix").c_str(), true)) {
        // The parser lives on this stack frame, so the pointer is valid only during the reading
        // and is cleared before the parser goes away.
        manager.matrix = &matrix;
        manager.StatusText("Reading ODB++ Job at " + job);
        bool componentFiles = false;
        if (matrix.ReadMatrix(componentFiles)) {
            manager.StatusStep();
            // A null step becomes the id 0, which makes ReadSteps take the only step or ask the
            // chooser.
            if (matrix.ReadStandardFont(job))
                result = matrix.ReadSteps(domains, job, layersOnly, &componentFiles, step ? StringId(step) : 0);
        }
        manager.matrix = nullptr;
    }
    manager.SetStatus(false);
    // Parsers report many errors and read on, so a true result is not enough. The count also holds
    // errors reported on this manager before the call.
    return result && manager.errorCount == 0;
}

bool ReadArchiveJob(COdbManager& manager, const std::string& archive, TList<pxdb::CPcbDomain*>& domains,
                    const char* step, bool layersOnly)
{
    if (SessionFolder().empty()) {
        manager.ReportError("Can't find temp folder - contact tech support.", false);
        return false;
    }
    const std::string folder = MakeJobTempFolder();
    if (folder.empty()) {
        manager.ReportError("Can't create temp folder - contact tech support.", false);
        return false;
    }
    // Noted before the reading starts, because OdbJobName takes the job's name from this entry
    // when the job sits directly in the unpack folder.
    NoteOdbArchive(folder, archive);
    bool result = false;
    bool extracted = false;
    if (pxarchive::IsZipArchive(archive)) {
        pxarchive::ArchiveResult r =
            pxarchive::ExtractArchive(archive, pxarchive::ArchiveKind::Zip, pxarchive::TarFilter::None, folder);
        if (!r.ok) {
            manager.ReportError(r.reason, false);
            manager.ReportError("Failed extract from zip file.", false);
        }
        extracted = r.ok;
    } else if (IsTarFile(archive.c_str())) {
        // Only the last extension picks the filter: "board.tgz" and "board.tar.gz" get Gzip,
        // "board.tar.bz2" gets Bzip2, and "board.tar.Z" arrives here as ".z" and gets Compress.
        const std::string ext = GetFileExtension(archive.c_str());
        bool known = true;
        pxarchive::TarFilter filter = pxarchive::TarFilter::None;
        if (ext == ".tar")
            filter = pxarchive::TarFilter::None;
        else if (ext.find("gz") != std::string::npos)
            filter = pxarchive::TarFilter::Gzip;
        else if (ext.find("bz") != std::string::npos)
            filter = pxarchive::TarFilter::Bzip2;
        else if (ext == ".z")
            filter = pxarchive::TarFilter::Compress;
        else
            known = false;
        pxarchive::ArchiveResult r;
        if (known)
            r = pxarchive::ExtractArchive(archive, pxarchive::ArchiveKind::Tar, filter, folder);
        if (!r.ok) {
            if (!r.reason.empty())
                manager.ReportError(r.reason, false);
            manager.ReportError("Failed to uncompress and/or untar job file.", false);
        }
        extracted = r.ok;
    } else {
        manager.ReportError("Unrecognized compressed file type.", false);
    }
    if (extracted) {
        std::string jobFolder;
        // An archive whose top level is the job itself is read from the unpack folder.
        if (FindPathNoCase(folder, "matrix/matrix")) {
            jobFolder = folder;
        } else {
            std::string name;
            // With several folders at the top level the first by name is taken. A count of zero or
            // a negative code leaves jobFolder empty, and the result stays false.
            if (GetFirstDirectory(folder, name) >= 1)
                jobFolder = JoinPath(folder, name);
        }
        if (!jobFolder.empty()) {
            // Job paths are built from the manager's folder, so it points into the unpack folder
            // just for the reading and is set back before that folder is deleted.
            const std::string old = manager.GetJobFolder();
            manager.SetJobFolder(jobFolder);
            result = ReadJobFolder(manager, domains, step, layersOnly);
            manager.SetJobFolder(old);
        }
    }
    // Reached after success and after a failed extraction alike. The table entry goes with the
    // folder, so anything that needs the archive's name has to ask before this line.
    DeleteDirectory(folder.c_str(), false);
    return result;
}

}  // namespace quenby

using namespace quenby;

bool IsODBRootFolder(const std::string& folder)
{
    if (folder.size() > 257)
        return false;
    DIR* d = opendir(folder.c_str());
    if (!d)
        return false;
    bool found = false;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return (char)std::tolower(c); });
        // The name is compared in lower case, so "Matrix" also counts, but the folder test uses
        // the name as stored, since the file system may tell cases apart.
        if (n == "matrix" && FolderExists(JoinPath(folder, e->d_name))) {
            found = true;
            break;
        }
    }
    closedir(d);
    return found;
}

// Gives the last extension in lower case with its dot: "Board.TAR.GZ" gives ".gz". A name whose
// only dot comes first, such as ".profile", has none.
std::string GetFileExtension(const char* path)
{
    if (!path)
        return "";
    std::string name = NameOf(path);
    std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0)
        return "";
    std::string ext = name.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return (char)std::tolower(c); });
    return ext;
}

bool IsTarFile(const char* path)
{
    if (!path)
        return false;
    std::string ext = GetFileExtension(path);
    // Answered at once, since cutting ".tgz" off "board.tgz" would leave no extension to look at.
    if (ext == ".tgz")
        return true;
    // A packed file counts only when a tar is inside by name: "board.tar.gz" is cut to "board.tar"
    // and passes, while "board.gz" is cut to "board" and fails.
    if (ext.find("gz") != std::string::npos || ext.find("bz") != std::string::npos || ext == ".z") {
        std::string name = NameOf(path);
        name = name.substr(0, name.find_last_of('.'));
        ext = GetFileExtension(name.c_str());
    }
    return ext == ".tar";
}

bool DeleteDirectory(const char* path, bool /*permanent*/)
{
    if (!path)
        return false;
    const std::string folder = path;
    // Only what this run made for unpacking: a path from a macro or a design is never removed.
    if (!IsJobTempFolder(folder)) {
        LogMessage(LOG_ERROR, "Refused to delete '" + folder + "': not an unpack folder of this run.");
        return false;
    }
    const bool ok = pxarchive::RemoveTree(folder);
    // Erasing the entry destroys the lock handle, which unlinks the lock file. When the removal
    // fails the entry stays, so the folder keeps its lock and can be tried again.
    if (ok)
        TempFolders().erase(folder);
    return ok;
}

std::string MakeOdbTempFolder() { return MakeJobTempFolder(); }

void NoteOdbArchive(const std::string& folder, const std::string& archive)
{
    const auto it = TempFolders().find(folder);
    if (it != TempFolders().end())
        it->second.archive = archive;
}

std::string OdbArchiveOf(const std::string& jobFolder)
{
    const auto& folders = TempFolders();
    // The job is either the unpack folder itself or a folder directly below it, so the parent is
    // looked up second: "/s/ODB$abc123/board" is found through "/s/ODB$abc123".
    auto it = folders.find(jobFolder);
    if (it == folders.end()) {
        const std::size_t at = jobFolder.find_last_of('/');
        if (at == std::string::npos || at == 0)
            return "";
        it = folders.find(jobFolder.substr(0, at));
    }
    return it == folders.end() ? "" : it->second.archive;
}

std::string OdbJobName(const std::string& jobFolder)
{
    const auto it = TempFolders().find(jobFolder);
    // Only the unpack folder itself is named after its archive. A job in a subfolder, or one that
    // was never unpacked, is named by its own folder.
    if (it == TempFolders().end() || it->second.archive.empty())
        return LastPathPart(jobFolder);
    // "board.tgz", "board.zip" and "board.tar.gz" all name the job "board".
    std::string name = LastPathPart(it->second.archive);
    // Asked before anything is cut, as the answer depends on the full name. "board.tar.gz" loses
    // ".gz" first, and then ".tar" because this was true.
    const bool tar = IsTarFile(name.c_str());
    if (const std::size_t dot = name.find_last_of('.'); dot != std::string::npos && dot > 0)
        name.erase(dot);
    if (tar && GetFileExtension(name.c_str()) == ".tar")
        name.erase(name.size() - 4);
    return name;
}

void RemoveKilledOdbFolders() { RemoveKilledJobFolders(); }

// Returns the number of subfolders, -1 for a path that is too long and -2 for a folder that can't
// be opened. The name is written only when the number is above zero.
int GetFirstDirectory(const std::string& folder, std::string& name)
{
    if (folder.size() > 257)
        return -1;
    DIR* d = opendir(folder.c_str());
    if (!d)
        return -2;
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        if (n == "." || n == "..")
            continue;
        struct stat st {};
        // lstat leaves out symbolic links, even those that point to a folder.
        if (lstat(JoinPath(folder, n).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            names.push_back(n);
    }
    closedir(d);
    // readdir gives names in no fixed order; sorting makes the same folder come first on each run.
    std::sort(names.begin(), names.end());
    if (!names.empty())
        name = names.front();
    return (int)names.size();
}
