#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/SignalCleanup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/Log.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const std::string& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string RealFolderOf(const std::string& p)
{
    std::error_code ec;
    const fs::path real = fs::canonical(p, ec);
    return ec ? p : real.string();
}

class TempDirTest : public ::testing::Test {
protected:
    pxtest::TempFolder folder{"paths"};
    std::string dir = folder.Path();
};

TEST(SafeBareName, ReducesOutsideNames)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"board.gbr", "board.gbr"},
        {"../../etc/passwd", "passwd"},
        {"..\\..\\evil.txt", "evil.txt"},
        {"/abs/path/top.art", "top.art"},
        {"C:\\jobs\\a.drl", "a.drl"},
        {"C:rel.drl", "rel.drl"},
        {"..", ""},
        {".", ""},
        {"", ""},
        {"dir/", ""},
        {"bell\x07name\n", "bellname"},
        {"Mixed Case.GBR", "Mixed Case.GBR"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SafeBareName(c.in), c.out) << c.in;
    EXPECT_TRUE(IsSafeBareName("StepHdr"));
    EXPECT_FALSE(IsSafeBareName("a/b"));
    EXPECT_FALSE(IsSafeBareName(".."));
}

TEST(PathText, SlashesJoinAndSplit)
{
    EXPECT_EQ(ToDiskPath("C:\\Designs\\Job\\Top.GBR"), "C:/Designs/Job/Top.GBR");
    EXPECT_EQ(JoinPath("/a/", "b"), "/a/b");
    EXPECT_EQ(JoinPath("/a", "b"), "/a/b");
    EXPECT_EQ(JoinPath("", "b"), "b");
    EXPECT_EQ(FolderOf("/a/b/c.txt"), "/a/b");
    EXPECT_EQ(FolderOf("c.txt"), "");
    EXPECT_EQ(FolderOf("/c.txt"), "/");
    EXPECT_EQ(NameOf("x\\y\\Z.Txt"), "Z.Txt");
}

TEST_F(TempDirTest, FindsAFileWithoutRegardToCase)
{
    fs::create_directories(dir + "/Steps/PCB");
    std::ofstream(dir + "/Steps/PCB/StepHdr") << "x";
    std::ofstream(dir + "/exact") << "x";
    EXPECT_EQ(FindFileNoCase(dir, "exact"), dir + "/exact");
    EXPECT_EQ(FindFileNoCase(dir + "/Steps/PCB", "stephdr"), dir + "/Steps/PCB/StepHdr");
    EXPECT_EQ(FindFileNoCase(dir, "missing"), std::nullopt);
    EXPECT_EQ(FindPathNoCase(dir, "steps/pcb/STEPHDR"), dir + "/Steps/PCB/StepHdr");
    EXPECT_EQ(FindPathNoCase(dir, "steps\\pcb\\stephdr"), dir + "/Steps/PCB/StepHdr");
    EXPECT_EQ(FindPathNoCase(dir + "/Steps", "../exact"), std::nullopt);
}

// Puts the current folder back when the scope ends.
struct CurrentFolderScope {
    std::string saved = CurrentFolder();
    explicit CurrentFolderScope(const std::string& to) { EXPECT_TRUE(SetCurrentFolder(to)); }
    ~CurrentFolderScope() { SetCurrentFolder(saved); }
};

// The temporary folder for each environment, run from a writable job folder that must never be
// taken: TMP, TEMP, TMPDIR and BXPATH in that order, then XDG_RUNTIME_DIR, the cache folder
// ($XDG_CACHE_HOME, else ~/.cache, made when missing), then /tmp.
TEST_F(TempDirTest, TemporaryFolderForEachEnvironment)
{
    const char* const kNames[] = {"TMP", "TEMP", "TMPDIR", "BXPATH", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "HOME"};
    for (const char* sub : {"tmp", "temp", "tmpdir", "bx", "run", "cache", "home", "job"})
        fs::create_directories(dir + "/" + sub);
    const std::string job = dir + "/job";
    struct Case {
        const char* what;
        // Values of kNames in order: nullptr unsets, "@x" is dir + "/x", anything else is taken as is.
        std::vector<const char*> values;
        std::string folder;  // "@x" as above
    };
    const Case cases[] = {
        {"every variable set", {"@tmp", "@temp", "@tmpdir", "@bx", "@run", "@cache", "@home"}, "@tmp"},
        {"TMP with a trailing slash", {"@tmp/", "@temp", nullptr, nullptr, "@run", "@cache", "@home"}, "@tmp"},
        {"TMP a missing folder", {"@missing", "@temp", "@tmpdir", "@bx", "@run", "@cache", "@home"}, "@temp"},
        {"TMP empty", {"", "@temp", "@tmpdir", "@bx", "@run", "@cache", "@home"}, "@temp"},
        {"TMPDIR after TEMP", {nullptr, nullptr, "@tmpdir", "@bx", "@run", "@cache", "@home"}, "@tmpdir"},
        {"BXPATH the user gave", {nullptr, nullptr, nullptr, "@bx", "@run", "@cache", "@home"}, "@bx"},
        {"a desktop session", {nullptr, nullptr, nullptr, nullptr, "@run", "@cache", "@home"}, "@run"},
        {"the runtime folder missing", {nullptr, nullptr, nullptr, nullptr, "@missing", "@cache", "@home"}, "@cache"},
        {"the runtime folder relative", {nullptr, nullptr, nullptr, nullptr, "run", "@cache", "@home"}, "@cache"},
        {"no runtime folder", {nullptr, nullptr, nullptr, nullptr, nullptr, "@cache", "@home"}, "@cache"},
        {"the default cache folder", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "@home"}, "@home/.cache"},
        {"the cache folder relative", {nullptr, nullptr, nullptr, nullptr, nullptr, "cache", "@home"}, "@home/.cache"},
        {"no usable folder but /tmp", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "@missing"}, "/tmp"},
        {"the current folder named", {".", nullptr, nullptr, nullptr, "@run", "@cache", "@home"}, job},
    };
    const auto expand = [&](const std::string& v) { return v.rfind('@', 0) == 0 ? dir + "/" + v.substr(1) : v; };
    CurrentFolderScope inJob(job);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::unique_ptr<pxtest::ScopedEnv>> env;
        for (size_t i = 0; i < std::size(kNames); ++i) {
            const std::string v = c.values[i] ? expand(c.values[i]) : std::string();
            env.push_back(std::make_unique<pxtest::ScopedEnv>(kNames[i], c.values[i] ? v.c_str() : nullptr));
        }
        const std::string want = c.folder == job ? job : expand(c.folder);
        EXPECT_EQ(RealFolderOf(TempFolder()), RealFolderOf(want));
        if (want == "/tmp")
            continue;  // the machine's own: no session folder made there
        const std::string session = SessionFolder();
        ASSERT_FALSE(session.empty());
        EXPECT_EQ(RealFolderOf(FolderOf(session)), RealFolderOf(want));
        struct stat st {};
        ASSERT_EQ(lstat(session.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        fs::remove(session);
    }
    // Only TMP=. made a session folder there, which the loop removed.
    EXPECT_TRUE(fs::is_empty(job));
}

// The program sets BXPATH to its application folder for the processes it starts; that folder
// and every other of the installation never take temporary files, a BXPATH given before still does.
TEST_F(TempDirTest, TheInstallationIsNeverTheTemporaryFolder)
{
    const std::string share = dir + "/share/pradelix", given = dir + "/given", run = dir + "/run";
    for (const std::string& f : {share + "/demo", given, run})
        fs::create_directories(f);
    pxtest::ScopedEnv tmp("TMP", nullptr), temp("TEMP", nullptr), tmpdir("TMPDIR", nullptr), bx("BXPATH", nullptr),
        runtime("XDG_RUNTIME_DIR", run);
    struct AppFolderScope {
        explicit AppFolderScope(const std::string& f) { SetApplicationFolder(f); }
        ~AppFolderScope() { SetApplicationFolder({}); }
    } app(share);

    ExportApplicationFolder(share);  // no BXPATH given
    EXPECT_STREQ(std::getenv("BXPATH"), share.c_str());
    EXPECT_EQ(TempFolder(), run);

    setenv("BXPATH", given.c_str(), 1);
    ExportApplicationFolder(share);  // a given one stays the temporary folder
    EXPECT_STREQ(std::getenv("BXPATH"), share.c_str());
    EXPECT_EQ(TempFolder(), given);
    ExportApplicationFolder(share);  // again, as a second load of the settings does
    EXPECT_EQ(TempFolder(), given);

    // A BXPATH set by hand later counts unless it is in the installation.
    setenv("BXPATH", (share + "/demo").c_str(), 1);
    EXPECT_EQ(TempFolder(), run);
    fs::create_directories(share + "-data");  // beside the installation, not in it
    setenv("BXPATH", (share + "-data").c_str(), 1);
    EXPECT_EQ(TempFolder(), share + "-data");
    EXPECT_FALSE(fs::exists(share + "/pradelix-" + std::to_string(getuid())));
}

// A session folder name taken by a link is not followed.
TEST_F(TempDirTest, SessionFolderIsOurOwn)
{
    std::string a = dir + "/a", b = dir + "/b";
    fs::create_directories(a);
    fs::create_directories(b);
    pxtest::ScopedEnv tmp("TMP", a);
    std::string session = SessionFolder();
    ASSERT_FALSE(session.empty());
    EXPECT_EQ(FolderOf(session), a);
    struct stat st {};
    ASSERT_EQ(lstat(session.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(SessionTempPath("_bxrep_.tmp"), session + "/_bxrep_.tmp");
    EXPECT_EQ(SessionTempPath("../x"), "");

    setenv("TMP", b.c_str(), 1);
    fs::create_directory_symlink(a, b + "/" + NameOf(session));
    std::string other = SessionFolder();
    ASSERT_FALSE(other.empty());
    EXPECT_NE(other, b + "/" + NameOf(session));
    EXPECT_EQ(FolderOf(other), b);
}

TEST_F(TempDirTest, ExclusiveCreation)
{
    std::string p = dir + "/_bxdim_.tmp";
    int fd = CreateExclusive(p);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_EQ(CreateExclusive(p), -1);
    int fd2 = -1;
    std::string t = MakeTempFile(dir, "px", ".tmp", &fd2);
    ASSERT_GE(fd2, 0);
    close(fd2);
    EXPECT_TRUE(FileExists(t));
    EXPECT_EQ(t.substr(t.size() - 4), ".tmp");
    EXPECT_EQ(MakeTempFile(dir, "../px", ""), "");
    std::string f = MakeTempFolder(dir, "job");
    EXPECT_TRUE(FolderExists(f));
}

TEST_F(TempDirTest, AtomicWriterReplacesOrKeepsTheOldFile)
{
    std::string p = dir + "/out.txt";
    ASSERT_TRUE(WriteFileAtomically(p, "first\r\n"));
    EXPECT_EQ(ReadAll(p), "first\r\n");
    {
        CAtomicFile f(p);
        ASSERT_TRUE(f.IsOpen());
        EXPECT_TRUE(f.Write("second"));
        EXPECT_EQ(ReadAll(p), "first\r\n");  // not yet
        // Dropped without commit: the old file stays and no temporary is left.
    }
    EXPECT_EQ(ReadAll(p), "first\r\n");
    EXPECT_EQ(ListFiles(dir), std::vector<std::string>{"out.txt"});

    std::string error;
    EXPECT_FALSE(WriteFileAtomically(dir + "/no/such/folder/x.txt", "x", &error));
    EXPECT_NE(error.find("x.txt"), std::string::npos);

    if (geteuid() != 0) {
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(WriteFileAtomically(p, "third", &error));
        fs::permissions(dir, fs::perms::owner_all);
        EXPECT_EQ(ReadAll(p), "first\r\n");
    }
}

TEST_F(TempDirTest, AtomicWriterKeepsTheTargetsMode)
{
    std::string p = dir + "/script.sh";
    ASSERT_TRUE(WriteFileAtomically(p, "a"));
    chmod(p.c_str(), 0750);
    ASSERT_TRUE(WriteFileAtomically(p, "b"));
    struct stat st {};
    stat(p.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0750u);
}

// Large enough that parts of it are flushed to the disk while it is written, and that the file it
// replaces is let go apart from the commit.
std::string LargeContent(char seed)
{
    std::string s(20u << 20, '\0');
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<char>(seed + static_cast<char>(i * 7 + (i >> 13)));
    return s;
}

bool WriteInPieces(CAtomicFile& f, const std::string& content)
{
    for (size_t at = 0; at < content.size(); at += 1u << 20)
        if (!f.Write(std::string_view(content).substr(at, 1u << 20)))
            return false;
    return true;
}

TEST_F(TempDirTest, AtomicWriterReplacesALargeFileWithALargeOne)
{
    const std::string p = dir + "/large.bin";
    const std::string first = LargeContent('a'), second = LargeContent('q');
    // The size told ahead or not: the writing thread then starts before the first byte.
    for (const bool told : {false, true}) {
        SCOPED_TRACE(told);
        auto open = [&] {
            auto f = std::make_unique<CAtomicFile>(p);
            if (told)
                f->ExpectBytes(first.size());
            return f;
        };
        for (const std::string* content : {&first, &second}) {
            auto f = open();
            ASSERT_TRUE(WriteInPieces(*f, *content));
            ASSERT_TRUE(f->Commit()) << f->Error();
            EXPECT_TRUE(ReadAll(p) == *content);
            EXPECT_EQ(ListFiles(dir), std::vector<std::string>{"large.bin"});
        }
        {
            auto f = open();
            ASSERT_TRUE(WriteInPieces(*f, first));
            f->Discard();
            EXPECT_FALSE(f->Commit());
        }
        {
            auto f = open();
            ASSERT_TRUE(WriteInPieces(*f, first));
            // Dropped without commit.
        }
        {
            auto f = open();
            // Dropped before a byte was written.
        }
        EXPECT_TRUE(ReadAll(p) == second);
        EXPECT_EQ(ListFiles(dir), std::vector<std::string>{"large.bin"});
    }
}

TEST_F(TempDirTest, AtomicWriterFailingPartWayThroughALargeFileKeepsTheOldOne)
{
    const std::string p = dir + "/large.bin";
    ASSERT_TRUE(WriteFileAtomically(p, "the old file\n"));
    const std::string content = LargeContent('z');
    // A file size limit fails a write after the first pieces went to the disk. The write that
    // failed may be told by a later write or only by the commit; the commit fails either way,
    // whether the size was told ahead or not.
    for (const bool told : {false, true}) {
        SCOPED_TRACE(told);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit rl{rlim_t{12} << 20, rlim_t{12} << 20};
            ::setrlimit(RLIMIT_FSIZE, &rl);
            CAtomicFile f(p);
            if (told)
                f.ExpectBytes(content.size());
            WriteInPieces(f, content);
            const bool committed = f.Commit();
            const bool said = f.Error().find("large.bin") != std::string::npos;
            ::_exit(committed ? 1 : said ? 0 : 2);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(ReadAll(p), "the old file\n");
        EXPECT_EQ(ListFiles(dir), std::vector<std::string>{"large.bin"});
    }
}

TEST_F(TempDirTest, AtomicWriterWithoutMemoryForItsBlocksWritesEveryByteStraightToTheFile)
{
    const std::string p = dir + "/tight.bin";
    ASSERT_TRUE(WriteFileAtomically(p, "the old file\n"));
    const std::string content = LargeContent('m');
    // An address-space limit a little above what the process holds leaves no room for a staging
    // block (nor for a thread's stack): the bytes go to the file through plain writes.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        long pages = 0;
        if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        if (pages <= 0)
            ::_exit(3);
        const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (rlim_t{2} << 20);
        rlimit rl{limit, limit};
        ::setrlimit(RLIMIT_AS, &rl);
        CAtomicFile f(p);
        f.ExpectBytes(content.size());
        const bool ok = WriteInPieces(f, content) && f.Commit();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(ReadAll(p) == content);
    EXPECT_EQ(ListFiles(dir), std::vector<std::string>{"tight.bin"});
}

TEST_F(TempDirTest, AtomicWriterKeepsEveryByteAcrossItsBlocks)
{
    // Sizes about the first megabyte written at once, the 4 MB blocks staged past it (written
    // directly, an end that is no whole page through the page cache), the point in the first block
    // where the writing thread starts and makes the next block ahead, and pages, written in
    // pieces that fall across them. A size told ahead starts the writing thread at once and stages
    // the first megabyte too; a block is then also handed off part full, its whole pages, when the
    // thread has nothing to write (pieces of under half a megabyte make that happen often). The
    // size told may be far from the one written.
    struct Case {
        size_t size;
        size_t piece;
        uint64_t told = 0;
    };
    const Case cases[] = {
        {0, 1},
        {1, 1},
        {4095, 1000},
        {4097, 4096},
        {(1u << 20) - 1, 65536},
        {1u << 20, 1u << 20},
        {(1u << 20) + 1, 7777},
        {(3u << 20) + 4097, 3u << 20},
        {(4u << 20) - 1, 1u << 20},
        {4u << 20, 1u << 18},
        {(4u << 20) + 1, 4u << 20},
        {(9u << 20) + 12345, 333333},
        {5u << 20, 1u << 20},
        {(5u << 20) + 4096, 1u << 19},
        {(5u << 20) + 4095, 1u << 22},
        {(13u << 20) + 1, (1u << 22) + 3},
        {(21u << 20) + 8191, 5u << 20},
        {0, 1, 64u << 20},
        {4095, 1000, 64u << 20},
        {(1u << 20) + 1, 7777, 64u << 20},
        {(3u << 20) + 4097, 65537, 6u << 20},
        {(4u << 20) + 1, 4u << 20, 5u << 20},
        {(9u << 20) + 12345, 333333, 9u << 20},
        {(13u << 20) + 1, 100003, 13u << 20},
        {(21u << 20) + 8191, 4097, 21u << 20},
        {(21u << 20) + 8191, 5u << 20, 1u << 20},
    };
    const std::string p = dir + "/blocks.bin";
    for (const Case& c : cases) {
        std::string content(c.size, '\0');
        for (size_t i = 0; i < content.size(); ++i)
            content[i] = static_cast<char>(i * 131 + (i >> 12) + c.size);
        CAtomicFile f(p);
        if (c.told)
            f.ExpectBytes(c.told);
        for (size_t at = 0; at < content.size(); at += c.piece)
            ASSERT_TRUE(f.Write(std::string_view(content).substr(at, c.piece))) << c.size;
        ASSERT_TRUE(f.Commit()) << f.Error();
        EXPECT_TRUE(ReadAll(p) == content) << c.size << " in pieces of " << c.piece << ", told " << c.told;
        EXPECT_EQ(ListFiles(dir), std::vector<std::string>{"blocks.bin"});
    }
}

TEST_F(TempDirTest, KilledSavesTemporariesAreRemovedAndLiveOnesKept)
{
    auto make = [&](const std::string& name, bool old) {
        const std::string p = dir + "/" + name;
        std::ofstream(p) << "x";
        if (old) {
            const timespec times[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
            ::utimensat(AT_FDCWD, p.c_str(), times, 0);
        }
        return p;
    };
    make(".Stackup3fa9Q1.tmp.Ab12Cd", true);  // a killed save's: goes
    make(".design.prdx.Zz99yY", true);  // goes
    make(".design.prdx.Zz99yZ", false);  // brand new: may not be locked yet
    make("design.prdx", true);  // no temporary
    make(".hidden", true);
    const std::string held = make(".held.prdx.Qq11Ww", true);
    const int fd = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);  // a save still going
    // The lock is the file description's: a check from another one must find it held.
    RemoveKilledSaveTemporaries(dir);
    ::close(fd);
    std::vector<std::string> left = ListFiles(dir);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".design.prdx.Zz99yZ", ".held.prdx.Qq11Ww", ".hidden", "design.prdx"}));
    RemoveKilledSaveTemporaries("");
    RemoveKilledSaveTemporaries(dir + "/missing");
}

// What killed writes of a target left beside it, as mkstemp names it, of ours and from before this
// process started, goes at the next write of that target, each with a log line; all else stays.
TEST_F(TempDirTest, AWriteRemovesWhatKilledWritesOfItsTargetLeft)
{
    const struct {
        const char* name;
        bool old;  // last written an hour ago, else now (after this process started)
        bool removed;
    } cases[] = {
        {".t.gbr.Ab12Cd", true, true},
        {".t.gbr.ZZzz09", true, true},
        {".t.gbr.Ab12Ce", false, false},  // made after this run began: not a killed run's
        {".t.gbr.Ab-2Cd", true, false},  // not mkstemp's letters
        {".t.gbr.Ab12C", true, false},
        {".t.gbr.Ab12Cde", true, false},
        {".u.gbr.Ab12Cd", true, false},  // another target's
        {"t.gbr.Ab12Cd", true, false},
        {".t.gbr", true, false},
    };
    const auto age = [](const std::string& path) {
        const timespec times[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
    };
    for (const auto& c : cases) {
        std::ofstream(dir + "/" + c.name) << "half a file";
        if (c.old)
            age(dir + "/" + c.name);
    }
    // A live write's, under its flock (from another file description, as another run holds it).
    const std::string held = dir + "/.t.gbr.Held00";
    std::ofstream(held) << "x";
    age(held);
    const int heldFd = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(heldFd, 0);
    ASSERT_EQ(::flock(heldFd, LOCK_EX), 0);
    // A link of the pattern and a folder are not temporary files; nor is another user's.
    const std::string elsewhere = dir + "/elsewhere";
    std::ofstream(elsewhere) << "keep";
    ASSERT_EQ(::symlink(elsewhere.c_str(), (dir + "/.t.gbr.Link00").c_str()), 0);
    age(dir + "/.t.gbr.Link00");
    fs::create_directory(dir + "/.t.gbr.Fold00");
    age(dir + "/.t.gbr.Fold00");
    const bool root = ::geteuid() == 0;
    if (root) {
        std::ofstream(dir + "/.t.gbr.Other0") << "x";
        ASSERT_EQ(::chown((dir + "/.t.gbr.Other0").c_str(), 65534, 65534), 0);
        age(dir + "/.t.gbr.Other0");
    }
    std::vector<std::string> logged;
    const LogSink before = SetLogSink([&](LOGENTRYTYPE, const std::string& text) { logged.push_back(text); });
    const bool written = WriteFileAtomically(dir + "/t.gbr", "G04 whole*\nM02*\n");
    SetLogSink(before);
    ::close(heldFd);
    ASSERT_TRUE(written);
    std::vector<std::string> expectedLog;
    for (const auto& c : cases) {
        EXPECT_EQ(fs::exists(dir + "/" + c.name), !c.removed) << c.name;
        if (c.removed)
            expectedLog.push_back("Removed \"" + dir + "/" + c.name +
                                  "\" (11 bytes), left by a write that was killed.");
    }
    for (const char* kept : {".t.gbr.Held00", ".t.gbr.Fold00", "elsewhere"})
        EXPECT_TRUE(fs::exists(dir + "/" + kept)) << kept;
    EXPECT_TRUE(fs::is_symlink(dir + "/.t.gbr.Link00"));
    EXPECT_EQ(fs::exists(dir + "/.t.gbr.Other0"), root);
    std::sort(logged.begin(), logged.end());
    std::sort(expectedLog.begin(), expectedLog.end());
    EXPECT_EQ(logged, expectedLog);
    EXPECT_EQ(ReadAll(dir + "/t.gbr"), "G04 whole*\nM02*\n");
}

// SIGTERM ends the process as before, but a write under way (its temporary file) and any other
// noted file go first, also when noted by a name relative to a folder since left.
TEST_F(TempDirTest, SigtermRemovesTheTemporaryFilesOfWritesUnderWay)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        RemoveNotedFilesOnTerminate();
        auto* file = new CAtomicFile(dir + "/board.gbr");  // never committed
        const bool wrote = file->Write(std::string(3 << 20, 'x'));
        const bool moved = ::chdir(dir.c_str()) == 0;
        std::ofstream("noted.tmp") << "x";
        const int slot = NoteRemoveOnSignal("noted.tmp");
        const bool left = ::chdir("/") == 0;
        const std::string answer = (wrote && moved && left && slot >= 0 ? "1" : "0") + file->TempPath();
        (void)!::write(ready[1], answer.data(), answer.size());
        ::close(ready[1]);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    std::string answer;
    char buffer[4096];
    for (ssize_t n; (n = ::read(ready[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, static_cast<size_t>(n));
    ::close(ready[0]);
    ::kill(child, SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_FALSE(answer.empty());
    EXPECT_EQ(answer[0], '1');
    const std::string temp = answer.substr(1);
    EXPECT_EQ(temp.rfind(dir + "/.board.gbr.", 0), 0u) << temp;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_FALSE(fs::exists(dir + "/noted.tmp"));
    EXPECT_FALSE(fs::exists(dir + "/board.gbr"));
}

// A SIGTERM that comes while a temporary file is being made still takes it along. The process makes
// and removes temporary files over and over: the signal mostly lands as the making returns, where
// the file already stands and its note is still to come.
TEST_F(TempDirTest, SigtermWhileATemporaryIsMadeStillRemovesIt)
{
    const std::string made = dir + "/made";
    ASSERT_TRUE(fs::create_directory(made));
    const std::string pattern = made + "/.board.gbr.XXXXXX";
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            RemoveNotedFilesOnTerminate();
            std::vector<char> name(pattern.size() + 1);
            for (int n = 0;; ++n) {
                std::memcpy(name.data(), pattern.c_str(), name.size());
                int slot = -1;
                const int fd = CreateNotedTemporary(name.data(), slot);
                if (fd < 0 || slot < 0)
                    ::_exit(2);
                ::close(fd);
                // Removed before forgotten, so that it is never there without its note.
                ::unlink(name.data());
                ForgetRemoveOnSignal(slot);
                if (n == 100)
                    (void)!::write(ready[1], "1", 1);
            }
        }
        ::close(ready[1]);
        char started = 0;
        const bool running = ::read(ready[0], &started, 1) == 1;
        ::close(ready[0]);
        ::kill(child, SIGTERM);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(running);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(made))
            left.push_back(e.path().filename().string());
        EXPECT_TRUE(left.empty()) << left.front();
        for (const std::string& name : left)
            fs::remove(made + "/" + name);
    }
}

// A forgotten slot is taken again; with every slot taken a note says so, and the files stay
// where the signal would have taken them.
TEST_F(TempDirTest, NotedFilesForgottenOrPastTheSlotsStay)
{
    const pid_t child = ::fork();
    if (child == 0) {
        std::vector<int> slots;
        for (int slot; (slot = NoteRemoveOnSignal(dir + "/n" + std::to_string(slots.size()))) >= 0;)
            slots.push_back(slot);
        const bool full = !slots.empty() && NoteRemoveOnSignal(dir + "/past") == -1;
        ForgetRemoveOnSignal(slots.back());
        const bool again = NoteRemoveOnSignal(dir + "/again") == slots.back();
        ForgetRemoveOnSignal(slots.front());
        for (const char* name : {"/n0", "/past", "/again"})
            std::ofstream(dir + name) << "x";
        RemoveNotedFilesNow();
        ::_exit(full && again && NoteRemoveOnSignal(std::string(5000, 'a')) == -1 && NoteRemoveOnSignal("") == -1
                    ? 0
                    : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(fs::exists(dir + "/n0"));  // forgotten
    EXPECT_TRUE(fs::exists(dir + "/past"));  // no slot
    EXPECT_FALSE(fs::exists(dir + "/again"));
}

TEST(Folders, DataAndApplicationFolders)
{
    {
        pxtest::ScopedEnv data("XDG_DATA_HOME", "/data/home");
        EXPECT_EQ(ApplicationDataFolder(), "/data/home/pradelix");
        SetApplicationDataFolder("/elsewhere/");
        EXPECT_EQ(ApplicationDataFolder(), "/elsewhere");
        SetApplicationDataFolder({});
    }
    EXPECT_TRUE(FolderExists(ApplicationFolder()));
    SetApplicationFolder("/opt/x");
    EXPECT_EQ(ApplicationFolder(), "/opt/x");
    SetApplicationFolder({});
}

}  // namespace
