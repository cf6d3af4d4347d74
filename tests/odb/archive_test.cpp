// Job archives: what is a tar file, what an archive may hold, the caps, and the unpack folder
// that goes on every exit.
#include <archive.h>
#include <archive_entry.h>
#include <string>
#include <utility>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sys/sysmacros.h>

#include "OdbTestSupport.h"
#include "platform/Paths.h"
#include "platform/archive/Archive.h"

using namespace odbtest;

namespace {

struct Entry {
    // Brace lists name as many fields as they need.
    Entry(std::string p, unsigned t = AE_IFREG, std::string d = {}, std::string l = {}, std::string h = {})
        : path(std::move(p)), type(t), data(std::move(d)), link(std::move(l)), hardlink(std::move(h))
    {}
    std::string path;
    unsigned type = AE_IFREG;
    std::string data;
    std::string link;  // symlink target
    std::string hardlink;
};

// Writes a tar (gzip'd when the name says so) or zip archive of the entries.
void WriteArchive(const std::string& path, const std::vector<Entry>& entries, bool zip)
{
    struct archive* a = archive_write_new();
    if (zip) {
        archive_write_set_format_zip(a);
    } else {
        archive_write_set_format_pax_restricted(a);
        // Only the name decides about gzip, so a test picks the format with the path it passes.
        if (path.find(".tgz") != std::string::npos || path.find(".gz") != std::string::npos)
            archive_write_add_filter_gzip(a);
    }
    ASSERT_EQ(archive_write_open_filename(a, path.c_str()), ARCHIVE_OK);
    for (const Entry& e : entries) {
        struct archive_entry* en = archive_entry_new();
        archive_entry_set_pathname(en, e.path.c_str());
        archive_entry_set_filetype(en, e.type);
        archive_entry_set_perm(en, e.type == AE_IFDIR ? 0755 : 0644);
        if (!e.link.empty())
            archive_entry_set_symlink(en, e.link.c_str());
        if (!e.hardlink.empty())
            archive_entry_set_hardlink(en, e.hardlink.c_str());
        if (e.type == AE_IFCHR)
            archive_entry_set_rdev(en, makedev(1, 3));
        // The header must announce the size of the data that follows. Links, folders and devices
        // carry none, and neither does a hard link even though its type is a regular file, so they
        // get 0.
        archive_entry_set_size(en, e.type == AE_IFREG && e.hardlink.empty() ? (la_int64_t)e.data.size() : 0);
        archive_write_header(a, en);
        if (e.type == AE_IFREG && !e.data.empty())
            archive_write_data(a, e.data.data(), e.data.size());
        archive_entry_free(en);
    }
    // Closing writes out what is still buffered and the end of the archive; the file is complete
    // only after it.
    archive_write_close(a);
    archive_write_free(a);
}

// A small job that can be read: a matrix naming the step pcb, and that step's header. top is put
// directly before each path, so it is empty or ends in a slash.
std::vector<Entry> MinimalJob(const std::string& top)
{
    return {{top + "matrix/matrix", AE_IFREG, "STEP {\nCOL=1\nNAME=pcb\n}\n"},
            {top + "steps/pcb/stephdr", AE_IFREG, "UNITS=INCH\n"}};
}

std::vector<std::string> UnpackFolders()
{
    std::vector<std::string> out;
    // The iterator lists files as well as folders, so a lock file whose name starts with ODB$ is
    // reported too. An empty result means that both are gone.
    for (auto& e : std::filesystem::directory_iterator(SessionFolder()))
        if (e.path().filename().string().rfind("ODB$", 0) == 0)
            out.push_back(e.path());
    return out;
}

class ArchiveTest : public OdbTest {};

// The ending decides, whatever its case or the folders before it. A .gz counts only after .tar,
// and a name of just tar has no ending.
TEST_F(ArchiveTest, TarFilesByName)
{
    for (const char* p : {"job.tgz", "job.tar", "job.tar.gz", "job.tar.bz2", "job.tar.Z", "JOB.TGZ", "/a/b/x.TAR"})
        EXPECT_TRUE(IsTarFile(p)) << p;
    for (const char* p : {"job.gz", "job.zip", "job", "tar", "job.tar.zip"})
        EXPECT_FALSE(IsTarFile(p)) << p;
    EXPECT_EQ(GetFileExtension("/a/Job.TAR.GZ"), ".gz");
    EXPECT_EQ(GetFileExtension("/a.b/job"), "");
}

TEST_F(ArchiveTest, EntryRules)
{
    EXPECT_EQ(pxarchive::CheckEntryPath("steps/pcb/features"), "");
    EXPECT_EQ(pxarchive::CheckEntryPath("./job/matrix"), "");
    EXPECT_EQ(pxarchive::CheckEntryPath("../x"), "path leaves the unpack folder");
    // The path goes one folder down and two up, so it ends above the start even though it begins
    // inside.
    EXPECT_EQ(pxarchive::CheckEntryPath("a/../../x"), "path leaves the unpack folder");
    EXPECT_EQ(pxarchive::CheckEntryPath("/etc/x"), "absolute path");
    EXPECT_EQ(pxarchive::CheckEntryPath("C:/x"), "absolute path");
    EXPECT_EQ(pxarchive::CheckEntryPath("a\\..\\x"), "backslash in its name");
    EXPECT_EQ(pxarchive::CheckEntryPath("a\nb"), "control character in its name");
    EXPECT_EQ(pxarchive::CheckEntryPath(""), "empty name");
    // "./", as an archive of "." holds it, is the unpack folder itself: a folder, never a file.
    const struct {
        const char* path;
        bool folder;
        const char* rule;
    } itself[] = {
        {"./", true, ""},
        {".", true, ""},
        {"././", true, ""},
        {"./", false, "empty name"},
        {".", false, "empty name"},
        {"", true, "empty name"},
        {"./../", true, "path leaves the unpack folder"},
        {"/", true, "absolute path"},
        {".\\", true, "backslash in its name"},
    };
    // The same text can pass or fail by the flag: "./" is fine as a folder, but as a file it has
    // no name left.
    for (const auto& c : itself)
        EXPECT_EQ(pxarchive::CheckEntryPath(c.path, c.folder), c.rule) << c.path << " " << c.folder;
    EXPECT_EQ(pxarchive::CheckEntryType(AE_IFREG, false), "");
    EXPECT_EQ(pxarchive::CheckEntryType(AE_IFDIR, false), "");
    // An archive marks a hard link apart from the type, so an entry can look like a regular file
    // and still be refused.
    EXPECT_EQ(pxarchive::CheckEntryType(AE_IFREG, true), "hard link");
    EXPECT_EQ(pxarchive::CheckEntryType(AE_IFLNK, false), "symbolic link");
    EXPECT_EQ(pxarchive::CheckEntryType(AE_IFCHR, false), "device");
    EXPECT_EQ(pxarchive::CheckEntryType(AE_IFIFO, false), "FIFO");
}

// Each refused entry names itself and its rule before the job's own message; nothing is left.
TEST_F(ArchiveTest, RefusedEntriesOfRealArchives)
{
    Job out("odbarch");
    // A sentinel beside the unpack folders stays untouched.
    const std::string sentinel = JoinPath(SessionFolder(), "sentinel");
    {
        std::ofstream(sentinel) << "keep";
    }
    struct Case {
        Entry bad;
        std::string rule;
    } cases[] = {
        {{"../x", AE_IFREG, "evil"}, "path leaves the unpack folder"},
        {{"/etc/x", AE_IFREG, "evil"}, "absolute path"},
        {{"job/link", AE_IFLNK, "", "/etc"}, "symbolic link"},
        {{"job/hard", AE_IFREG, "", "", "job/matrix/matrix"}, "hard link"},
        {{"job/dev", AE_IFCHR}, "device"},
        {{"job/fifo", AE_IFIFO}, "FIFO"},
    };
    for (const Case& c : cases) {
        for (bool zip : {false, true}) {
            if (zip && (c.bad.type == AE_IFCHR || c.bad.type == AE_IFIFO || !c.bad.hardlink.empty()))
                continue;  // zip cannot hold these
            // Cleared for each archive, because the checks below count the messages and go by
            // their place.
            shown.clear();
            std::vector<Entry> entries = MinimalJob("job/");
            // The refused entry comes last, after two good ones, so files may already be unpacked
            // when it is met. The empty folder list below shows that they are removed too.
            entries.push_back(c.bad);
            const std::string path = out / (zip ? "job.zip" : "job.tgz");
            WriteArchive(path, entries, zip);
            Domains d;
            EXPECT_FALSE(ParseODBFile(d.list, path.c_str(), "pcb", true, true, true)) << c.bad.path;
            EXPECT_EQ(d.list.GetCount(), 0);
            ASSERT_EQ(shown.size(), 2u) << c.bad.path;
            EXPECT_EQ(shown[0], "Archive entry '" + c.bad.path + "' refused: " + c.rule + ".") << zip;
            EXPECT_EQ(shown[1], zip ? "Failed extract from zip file." : "Failed to uncompress and/or untar job file.");
            EXPECT_TRUE(UnpackFolders().empty());
        }
    }
    // Nothing landed beside the unpack folders.
    EXPECT_FALSE(std::filesystem::exists(JoinPath(SessionFolder(), "x")));
    std::ifstream in(sentinel);
    std::string s;
    in >> s;
    EXPECT_EQ(s, "keep");
}

TEST_F(ArchiveTest, CapsTrip)
{
    Job out("odbcaps");
    const std::string path = out / "caps.tar";
    WriteArchive(path, {{"a", AE_IFREG, std::string(20, 'a')}, {"b", AE_IFREG, std::string(20, 'b')}, {"c"}}, false);
    struct Case {
        pxarchive::ArchiveLimits limits;
        std::string reason;
    } cases[4];
    // a and b fill the two places, so c is refused though it is empty.
    cases[0].limits.maxEntries = 2;
    cases[0].reason = "Archive entry 'c' refused: more than 2 entries.";
    cases[1].limits.maxEntrySize = 10;
    cases[1].reason = "Archive entry 'a' refused: larger than 10 bytes.";
    // After a the total is 20; b would bring it to 40, over the 30 allowed.
    cases[2].limits.maxTotalSize = 30;
    cases[2].reason = "Archive entry 'b' refused: the archive unpacks to more than 30 bytes.";
    for (int i = 0; i < 3; ++i) {
        pxtest::TempFolder into("odbinto");
        pxarchive::ArchiveResult r = pxarchive::ExtractArchive(
            path, pxarchive::ArchiveKind::Tar, pxarchive::TarFilter::None, into.Path(), cases[i].limits);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.reason, cases[i].reason);
    }
    // A bomb: 32 MiB of zeros in a small gzip'd tar.
    const std::string bomb = out / "bomb.tgz";
    WriteArchive(bomb, {{"zeros", AE_IFREG, std::string(32u << 20, '\0')}}, false);
    pxarchive::ArchiveLimits l;
    // 32 MiB is 33554432 bytes, and gzip shrinks a run of zeros by about a thousand to one, far
    // past the 100 allowed here.
    l.maxRatio = 100;
    pxtest::TempFolder into("odbinto");
    pxarchive::ArchiveResult r =
        pxarchive::ExtractArchive(bomb, pxarchive::ArchiveKind::Tar, pxarchive::TarFilter::Gzip, into.Path(), l);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.reason, "Archive entry 'zeros' refused: the archive unpacks to more than 100 times its size.");
}

// A job whose archive has no top folder is read from the unpack folder itself; one with a top
// folder from it; one made of its folder's "." holds "./" first, the unpack folder itself. Either
// way the unpack folder goes.
TEST_F(ArchiveTest, TopFolderOrNone)
{
    Job out("odbtop");
    for (bool zip : {true, false})
        for (const std::string top : {"", "odbjob_v7/", "./"}) {
            const std::string path = out / (zip ? "j.zip" : "j.tar.gz");
            std::vector<Entry> e = MinimalJob(top);
            if (top == "./")
                e.insert(e.begin(), Entry{"./", AE_IFDIR});
            e.push_back({top + "fonts/", AE_IFDIR});
            WriteArchive(path, e, zip);
            Domains d;
            // No step name is passed and the fixture sets no chooser; the job's only step, pcb, is
            // read.
            EXPECT_TRUE(ParseODBFile(d.list, path.c_str(), nullptr, true, true, true)) << top;
            EXPECT_EQ(d.Names(), std::vector<std::string>{"pcb"});
            EXPECT_TRUE(UnpackFolders().empty());
        }
}

TEST_F(ArchiveTest, UnknownFileTypeAndBrokenArchive)
{
    Job out("odbbad");
    out.Write("job.gz", "not an archive");
    out.Write("job.tgz", "not an archive either");
    Domains d;
    // A .gz without .tar is no known job archive, so the name alone ends the read with one
    // message. job.tgz below passes the name test and fails on its content, where only the last
    // message is checked.
    EXPECT_FALSE(ParseODBFile(d.list, (out / "job.gz").c_str(), nullptr, true, true, true));
    EXPECT_EQ(shown, std::vector<std::string>{"Unrecognized compressed file type."});
    shown.clear();
    EXPECT_FALSE(ParseODBFile(d.list, (out / "job.tgz").c_str(), nullptr, true, true, true));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "Failed to uncompress and/or untar job file.");
    EXPECT_TRUE(UnpackFolders().empty());
}

// Only the unpack folders of this run may be deleted: a path from a macro or a design is refused.
TEST_F(ArchiveTest, DeleteDirectoryTakesOnlyItsOwnFolders)
{
    Job other("odbother");
    other.Write("keep", "x");
    // The folder exists and could be deleted, but MakeOdbTempFolder did not make it, so the call
    // refuses and the file in it stays.
    EXPECT_FALSE(DeleteDirectory(other.Path().c_str(), true));
    EXPECT_TRUE(std::filesystem::exists(other / "keep"));
    const std::string mine = MakeOdbTempFolder();
    ASSERT_FALSE(mine.empty());
    struct stat st {};
    ASSERT_EQ(stat(mine.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(DeleteDirectory(mine.c_str(), false));
    EXPECT_FALSE(std::filesystem::exists(mine));
    EXPECT_FALSE(DeleteDirectory(mine.c_str(), false));
}

TEST_F(ArchiveTest, UnpackFoldersOfKilledRunsAreRemovedAndLiveOnesKept)
{
    namespace fs = std::filesystem;
    const std::string session = SessionFolder();
    ASSERT_FALSE(session.empty());
    // Makes a folder with one file in it. lock puts an empty .lock file beside the folder, not
    // inside it; old sets the folder's times back by two days.
    auto folder = [&](const std::string& name, bool lock, bool old) {
        const std::string p = session + "/" + name;
        fs::create_directories(p + "/matrix");
        std::ofstream(p + "/matrix/matrix") << "x";
        if (lock)
            std::ofstream(p + ".lock") << "";
        // The times are set last, since creating matrix inside the folder would make its
        // modification time new again.
        if (old) {
            const timespec times[2] = {{::time(nullptr) - 2 * 86400, 0}, {::time(nullptr) - 2 * 86400, 0}};
            ::utimensat(AT_FDCWD, p.c_str(), times, 0);
        }
        return p;
    };
    const std::string killed = folder("ODB$kill01", true, false);  // its lock is free
    const std::string earlier = folder("ODB$old001", false, true);  // no lock, two days old
    const std::string fresh = folder("ODB$new001", false, false);  // no lock yet, just made
    const std::string other = folder("ODBX$keep1", true, true);  // not an unpack folder
    const std::string held = folder("ODB$held01", true, false);
    // flock belongs to the open file, not to the process, so this descriptor can play another run:
    // a second open of the same lock file cannot take the lock while it is held.
    const int fd = ::open((held + ".lock").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);  // a run still going
    const std::string mine = MakeOdbTempFolder();
    ASSERT_FALSE(mine.empty());
    EXPECT_TRUE(fs::exists(mine + ".lock"));

    // The held lock must last through this call; closing fd before it would free the lock and make
    // the folder look like that of a killed run.
    RemoveKilledOdbFolders();
    ::close(fd);
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_FALSE(fs::exists(killed + ".lock"));
    EXPECT_FALSE(fs::exists(earlier));
    // Without a lock file the age decides: the two-day-old folder went, the new one stays.
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_TRUE(fs::exists(held));
    EXPECT_TRUE(fs::exists(mine));
    // This run's folder goes with its lock.
    EXPECT_TRUE(DeleteDirectory(mine.c_str(), false));
    EXPECT_FALSE(fs::exists(mine + ".lock"));
    // The call leaves these three in place, so the test removes them itself; UnpackFolders would
    // otherwise report the ODB$ ones to later tests in the same session folder.
    for (const std::string& p : {fresh, other, held}) {
        fs::remove_all(p);
        fs::remove(p + ".lock");
    }
}

TEST_F(ArchiveTest, FirstDirectory)
{
    Job j("odbfirst");
    std::string name = "unchanged";
    j.Write("file", "x");
    // Files do not count, and with no folder found the name is left alone.
    EXPECT_EQ(GetFirstDirectory(j.Path(), name), 0);
    EXPECT_EQ(name, "unchanged");
    j.Write("b/x", "x");
    // b is made before a, so the answer a shows that the first name in sorted order is taken, not
    // the first one created.
    j.Write("a/x", "x");
    EXPECT_EQ(GetFirstDirectory(j.Path(), name), 2);
    EXPECT_EQ(name, "a");
    // Failures are negative: -2 for a folder that does not exist, -1 for a path of 300 characters.
    EXPECT_EQ(GetFirstDirectory(j / "missing", name), -2);
    EXPECT_EQ(GetFirstDirectory(std::string(300, 'a'), name), -1);
    EXPECT_FALSE(IsODBRootFolder(j.Path()));
    // The case of the folder name does not matter, and an empty matrix file is enough.
    j.Write("MATRIX/matrix", "");
    EXPECT_TRUE(IsODBRootFolder(j.Path()));
}

}  // namespace
