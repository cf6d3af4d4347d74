// Lock files of open designs: names, taking and releasing, a second process, stale locks, moves,
// and the context's switch for lock files.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "core/Session.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignLock.h"
#include "layers/LayerTable.h"
#include "platform/SignalCleanup.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

std::string LockReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool LockExists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// What a lock of this process holds: its id and the host's name.
std::string Holder()
{
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    return std::to_string(::getpid()) + (host[0] ? std::string(" ") + host : std::string());
}

// The id of a process that has ended (and been reaped).
pid_t DeadPid()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

bool LockLogHas(const std::string& text)
{
    for (const auto& e : LogEntries())
        if (e.text.find(text) != std::string::npos)
            return true;
    return false;
}

class DesignLockTest : public ::testing::Test {
protected:
    void SetUp() override { pxtest::StartCleanSession(m_folder); }
    void TearDown() override { ResetSession(); }
    std::string Path(const char* name) const { return m_folder.Path() + "/" + name; }

    // Runs the function in a child process; its exit code.
    template <class F>
    static int InChild(F f)
    {
        const pid_t pid = ::fork();
        if (pid == 0)
            ::_exit(f());
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    pxtest::TempFolder m_folder{"design-lock"};
};

TEST_F(DesignLockTest, LockPathReplacesTheExtension)
{
    const struct {
        const char* design;
        const char* lock;
    } cases[] = {
        {"/boards/a.prdx", "/boards/a.pxlk"},
        {"/boards/panel", "/boards/panel.pxlk"},
        {"/boards.v2/panel", "/boards.v2/panel.pxlk"},
        {"/boards/.hidden", "/boards/.hidden.pxlk"},
        {"a.b.prdx", "a.b.pxlk"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LockPathFor(c.design), c.lock) << c.design;
}

TEST_F(DesignLockTest, TakesHoldsAndReleasesWithThePid)
{
    const std::string design = Path("a.prdx");
    CDesignLock lock;
    std::string message;
    ASSERT_TRUE(lock.Acquire(design, message));
    EXPECT_EQ(message, "Created lock file successfully: \"" + Path("a.pxlk") + "\"");
    EXPECT_EQ(LockReadAll(Path("a.pxlk")), Holder());
    lock.Release(true);
    EXPECT_FALSE(LockExists(Path("a.pxlk")));
    EXPECT_TRUE(LockLogHas("Released lock file: \"" + Path("a.pxlk") + "\""));
}

TEST_F(DesignLockTest, ASecondProcessFindsItLocked)
{
    const std::string design = Path("a.prdx");
    CDesignLock lock;
    std::string message;
    ASSERT_TRUE(lock.Acquire(design, message));
    const int code = InChild([&] {
        CDesignLock other;
        std::string m;
        const bool got = other.Acquire(design, m);
        return !got && m == "File locked by another user: \"" + LockPathFor(design) + "\"" ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
    // The holder's lock is untouched.
    EXPECT_EQ(LockReadAll(Path("a.pxlk")), Holder());
}

TEST_F(DesignLockTest, AStaleLockIsTakenOver)
{
    const std::string design = Path("b.prdx");
    {
        // A crashed run's file: no process holds it.
        std::ofstream(Path("b.pxlk")) << 999999;
    }
    CDesignLock lock;
    std::string message;
    ASSERT_TRUE(lock.Acquire(design, message));
    EXPECT_EQ(LockReadAll(Path("b.pxlk")), Holder());
    EXPECT_TRUE(LockLogHas("Stale lock file taken over"));
}

TEST_F(DesignLockTest, ALockLeftByAKilledProcessIsStale)
{
    const std::string design = Path("c.prdx");
    // The child takes the lock and ends without releasing it (as a crash would).
    EXPECT_EQ(InChild([&] {
                  auto* lock = new CDesignLock;  // never destroyed
                  std::string m;
                  return lock->Acquire(design, m) ? 0 : 1;
              }),
              0);
    ASSERT_TRUE(LockExists(Path("c.pxlk")));
    CDesignLock lock;
    std::string message;
    EXPECT_TRUE(lock.Acquire(design, message));
}

TEST_F(DesignLockTest, MoveTakesTheNewLockBeforeDroppingTheOld)
{
    CDesignLock lock;
    std::string message;
    ASSERT_TRUE(lock.Acquire(Path("old.prdx"), message));
    ASSERT_TRUE(lock.MoveTo(Path("new.prdx"), message));
    EXPECT_FALSE(LockExists(Path("old.pxlk")));
    EXPECT_TRUE(LockExists(Path("new.pxlk")));

    // Another process holds the target: the move fails and the lock stays where it was.
    const std::string held = Path("held.prdx");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    int release[2];
    ASSERT_EQ(::pipe(release), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        CDesignLock other;
        std::string m;
        const char ok = other.Acquire(held, m) ? 1 : 0;
        (void)!::write(ready[1], &ok, 1);
        char c;
        (void)!::read(release[0], &c, 1);
        ::_exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 1);
    EXPECT_FALSE(lock.MoveTo(held, message));
    EXPECT_EQ(message, "File locked by another user: \"" + Path("held.pxlk") + "\"");
    EXPECT_TRUE(lock.IsHeld());
    EXPECT_EQ(lock.Path(), Path("new.pxlk"));
    (void)!::write(release[1], "x", 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    for (int fd : {ready[0], ready[1], release[0], release[1]})
        ::close(fd);
}

// A Save As under another spelling of the design's own path ("t.prdx" from its folder, "./t.prdx",
// through "..", a linked folder) keeps the lock it holds: the lock file is the same file.
TEST_F(DesignLockTest, MoveToTheSameFileByAnotherNameKeepsTheLock)
{
    std::filesystem::create_directories(Path("sub"));
    std::filesystem::create_directory_symlink(m_folder.Path(), Path("link"));
    const std::string design = Path("t.prdx");
    const std::string names[] = {"t.prdx", "./t.prdx", "sub/../t.prdx", Path("./t.prdx"), Path("sub/../t.prdx"),
                                 Path("link/t.prdx"), "link/./t.prdx"};
    // Back to the folder the test began in, whatever fails.
    struct InFolder {
        const std::filesystem::path before = std::filesystem::current_path();
        explicit InFolder(const std::string& folder) { std::filesystem::current_path(folder); }
        ~InFolder() { std::filesystem::current_path(before); }
    } inFolder(m_folder.Path());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        CDesignLock lock;
        std::string message;
        ASSERT_TRUE(lock.Acquire(design, message)) << message;
        EXPECT_TRUE(lock.MoveTo(name, message)) << message;
        EXPECT_EQ(message, "Created lock file successfully: \"" + Path("t.pxlk") + "\"");
        EXPECT_EQ(LockReadAll(Path("t.pxlk")), Holder());
        EXPECT_TRUE(lock.MoveTo(design, message)) << message;
        // Removed by someone meanwhile: made again at the same place, and released once.
        ::unlink(Path("t.pxlk").c_str());
        EXPECT_TRUE(lock.MoveTo(name, message)) << message;
        EXPECT_EQ(LockReadAll(Path("t.pxlk")), Holder());
        lock.Release(false);
        EXPECT_FALSE(LockExists(Path("t.pxlk")));
    }
    // Another file of the same name elsewhere is another lock.
    CDesignLock lock;
    std::string message;
    ASSERT_TRUE(lock.Acquire(design, message));
    EXPECT_TRUE(lock.MoveTo("sub/t.prdx", message)) << message;
    EXPECT_TRUE(LockExists(Path("sub/t.pxlk")));
    EXPECT_FALSE(LockExists(Path("t.pxlk")));
    lock.Release(false);
}

TEST_F(DesignLockTest, TwoRunsOnOneStaleLockLeaveOneOwner)
{
    const std::string design = Path("race.prdx");
    std::ofstream(design) << "x";
    for (int round = 0; round < 100; ++round) {
        std::ofstream(Path("race.pxlk"), std::ios::trunc) << DeadPid();
        int go[2], results[2], release[2];
        ASSERT_EQ(::pipe(go), 0);
        ASSERT_EQ(::pipe(results), 0);
        ASSERT_EQ(::pipe(release), 0);
        pid_t children[2];
        for (pid_t& child : children) {
            child = ::fork();
            if (child == 0) {
                char c;
                (void)!::read(go[0], &c, 1);
                CLayerTable table;
                CDesignFileContext ctx(&table);
                std::string m;
                const bool got = ctx.AcquireLock(design, m);
                // 'w' read-write; 'r' read-only with the message of a held lock; '?' anything else.
                const char answer = got && !ctx.readOnly ? 'w'
                    : !got && ctx.readOnly && m == "File locked by another user: \"" + LockPathFor(design) + "\""
                    ? 'r'
                    : '?';
                (void)!::write(results[1], &answer, 1);
                (void)!::read(release[0], &c, 1);
                ::_exit(0);
            }
        }
        // Both start at once.
        (void)!::write(go[1], "xx", 2);
        std::string answers(2, ' ');
        ASSERT_EQ(::read(results[0], &answers[0], 1), 1);
        ASSERT_EQ(::read(results[0], &answers[1], 1), 1);
        (void)!::write(release[1], "xx", 2);
        for (pid_t child : children) {
            int status = 0;
            ::waitpid(child, &status, 0);
        }
        for (int fd : {go[0], go[1], results[0], results[1], release[0], release[1]})
            ::close(fd);
        std::sort(answers.begin(), answers.end());
        ASSERT_EQ(answers, "rw") << "round " << round;
    }
}

TEST_F(DesignLockTest, ALockOfALiveProcessWithoutItsFlockIsHeld)
{
    // A run of this machine that still lives, its file not (or no longer) under an flock.
    const std::string design = Path("live.prdx");
    std::ofstream(Path("live.pxlk")) << ::getppid();
    CDesignLock lock;
    std::string message;
    EXPECT_FALSE(lock.Acquire(design, message));
    EXPECT_EQ(message, "File locked by another user: \"" + Path("live.pxlk") + "\"");
    EXPECT_EQ(LockReadAll(Path("live.pxlk")), std::to_string(::getppid()));
    // Its process gone: stale.
    std::ofstream(Path("live.pxlk"), std::ios::trunc) << DeadPid();
    EXPECT_TRUE(lock.Acquire(design, message));
    // A lock naming another machine is stale once its flock is free, whatever its id.
    lock.Release(false);
    std::ofstream(Path("live.pxlk"), std::ios::trunc) << ::getppid() << " some-other-host.example";
    EXPECT_TRUE(lock.Acquire(design, message));
    EXPECT_EQ(message, "Took over stale lock file: \"" + Path("live.pxlk") + "\"");
}

TEST_F(DesignLockTest, SigtermEndsTheRunAndTakesItsLocksAlong)
{
    const std::string design = Path("term.prdx");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        RemoveNotedFilesOnTerminate();
        auto* lock = new CDesignLock;  // as the open design holds it
        std::string m;
        const char ok = lock->Acquire(design, m) ? 1 : 0;
        (void)!::write(ready[1], &ok, 1);
        for (;;)
            ::pause();
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 1);
    ASSERT_TRUE(LockExists(Path("term.pxlk")));
    ::kill(child, SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Still the end SIGTERM gives (exit 143 in a shell), but the lock is gone with it.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_FALSE(LockExists(Path("term.pxlk")));
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST_F(DesignLockTest, ContextMakesNoLockWithLockFilesOff)
{
    CLayerTable table;
    CDesignFileContext ctx(&table);
    GetEnvironment().UsingLockFiles = false;
    std::string message;
    EXPECT_TRUE(ctx.AcquireLock(Path("d.prdx"), message));
    EXPECT_FALSE(LockExists(Path("d.pxlk")));
    EXPECT_FALSE(ctx.readOnly);
    EXPECT_FALSE(ctx.IsLockHeld());

    GetEnvironment().UsingLockFiles = true;
    EXPECT_TRUE(ctx.AcquireLock(Path("d.prdx"), message));
    EXPECT_TRUE(ctx.IsLockHeld());
    ctx.ReleaseLock(false);
    EXPECT_FALSE(LockExists(Path("d.pxlk")));
}

}  // namespace
