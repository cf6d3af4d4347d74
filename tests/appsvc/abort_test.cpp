/*
 * Drives the abort check from key press to exception, then the user-break check and Ctrl-C.
 * BeginAbortCheck opens a nesting level, a poll notes the Escape key and a tick, and CheckAbort on
 * the working side uses them up: it pumps messages, asks the question, and returns or throws. The
 * tests mostly make the polls themselves with AbortPollOnce, so a result does not hang on the
 * thread's timing. Answers are queued in the headless UI port before the check that asks. The
 * shared state is the session's abort state and the installed input port.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <deque>
#include <fstream>
#include <string>
#include <thread>

#include "AppFixture.h"
#include "FakePorts.h"
#include "appsvc/AbortCheck.h"
#include "core/Exceptions.h"
#include "core/Log.h"
#include "platform/SignalCleanup.h"

namespace {

class AbortTest : public AppTest {
protected:
    void TearDown() override
    {
        // Tests may leave checks open, even nested ones. They are ended here, before the base
        // class resets the session that holds the abort state.
        EndAbortCheck(true);
        SetAbortThreadStarter(nullptr);  // wiring: a session reset keeps it
        AppTest::TearDown();
    }
    // Escape pressed and seen by a poll.
    static void Escape()
    {
        // A press has no effect on a check until a poll has picked it up, so both calls are
        // needed. Use this after BeginAbortCheck, since a press made before it is discarded.
        PressEscape();
        AbortPollOnce();
    }
    static size_t Questions() { return HeadlessUiPort().Messages().size(); }
};

TEST_F(AbortTest, PollRateFromTheSettingsAtLeast100)
{
    EXPECT_EQ(AbortPollRate(), 500);
    // The first AbortPollRate call fixed 500 for this session, so a new value is seen only after a
    // reset. The stored 20 is then raised to the lower limit of 100.
    ResetSession();
    AppSettings().PutInt("General", "AbortCheckRate", 20);
    EXPECT_EQ(AbortPollRate(), 100);
    ResetSession();
    AppSettings().PutInt("General", "AbortCheckRate", 250);
    EXPECT_EQ(AbortPollRate(), 250);
    AppSettings().PutInt("General", "AbortCheckRate", 900);
    EXPECT_EQ(AbortPollRate(), 250);  // read once per session
}

TEST_F(AbortTest, ThePollingThreadSeesTheKey)
{
    // Atomic because the lambda raises it on the polling thread while this thread reads it.
    std::atomic<int> polls{0};
    apptest::FakeUserInput input;
    input.escape = [&] {
        ++polls;
        return true;
    };
    AppSettings().PutInt("General", "AbortCheckRate", 100);
    BeginAbortCheck(true);
    // Waits at most 500 times 10 ms, about five seconds, so a thread that never polls fails the
    // test instead of hanging it.
    for (int i = 0; i < 500 && polls.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GT(polls.load(), 0);
    // The answer is queued first because CheckAbort asks and reads the reply within the one call.
    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_THROW(CheckAbort(true), CCommandAbortException);
    EndAbortCheck();
}

TEST_F(AbortTest, NestedStartsShareOneThread)
{
    tagABORTSTATE& s = GetEnvironment().AbortState();
    BeginAbortCheck(true);
    BeginAbortCheck(true);
    BeginAbortCheck(false);
    EXPECT_EQ(AbortThreadsStarted(), 1);
    // The level counts each start, the non-abortable one included, while just the first start
    // creates a thread. Two ends leave level 1 with the poll still there; the third reaches 0 and
    // drops it.
    EXPECT_EQ(s.Level, 3);
    EndAbortCheck();
    EndAbortCheck();
    EXPECT_TRUE(s.Poll != nullptr);
    EndAbortCheck();
    EXPECT_EQ(s.Level, 0);
    EXPECT_TRUE(s.Poll == nullptr);
    EndAbortCheck();  // nothing at level 0
    EXPECT_EQ(s.Level, 0);
}

TEST_F(AbortTest, ConfirmedAbortReportsThenThrows)
{
    BeginAbortCheck(true);
    Escape();
    HeadlessUiPort().PushAnswer(IdYes);
    // With false the confirmed abort is returned, not thrown, and it is remembered. The later
    // CheckAbort(true) throws from that memory without a second question.
    EXPECT_TRUE(CheckAbort(false));
    ASSERT_EQ(Questions(), 1u);
    // A local copy of the list, so that the reference q stays valid whatever the port records
    // later.
    const auto messages = HeadlessUiPort().Messages();
    const auto& q = messages[0].request;
    EXPECT_EQ(q.caption, "Confirm");
    EXPECT_EQ(q.text, "Abort?");
    EXPECT_EQ(q.buttons, MsgButtons::YesNo);
    EXPECT_TRUE(IsAborted());
    try {
        CheckAbort(true);
        FAIL() << "no exception";
    } catch (const CCommandAbortException& e) {
        EXPECT_STREQ(e.GetReason(), "User Abort.");
        EXPECT_STREQ(e.GetTitle(), "Warning");
        EXPECT_EQ(e.GetMsgIcon(), 48u);
        EXPECT_EQ(e.GetLogType(), LOG_WARNING);
    }
    EXPECT_EQ(Questions(), 1u);  // asked once
}

TEST_F(AbortTest, AnsweringNoClearsThePress)
{
    BeginAbortCheck(true);
    Escape();
    HeadlessUiPort().PushAnswer(IdNo);
    // No uses up the press as well as the question. The next check finds nothing pending, and the
    // count of questions stays at 1.
    EXPECT_FALSE(CheckAbort(true));
    EXPECT_FALSE(IsAborted());
    EXPECT_FALSE(CheckAbort(true));
    EXPECT_EQ(Questions(), 1u);
}

TEST_F(AbortTest, NotAbortablePhaseIgnoresTheKey)
{
    BeginAbortCheck(false);
    Escape();
    // The press is swallowed without a question, so it cannot turn up later as an abort.
    EXPECT_FALSE(CheckAbort(true));
    EXPECT_EQ(Questions(), 0u);
    EXPECT_FALSE(CheckAbort(true));
}

TEST_F(AbortTest, OutsideAnyCheckNothingHappens)
{
    PressEscape();
    AbortPollOnce();
    EXPECT_FALSE(CheckAbort(true));
    EXPECT_EQ(Questions(), 0u);
}

TEST_F(AbortTest, PressBeforeTheOperationDoesNotCount)
{
    PressEscape();
    // Opening the outermost check throws away a press that is already waiting, so the poll after
    // it finds nothing.
    BeginAbortCheck(true);
    AbortPollOnce();
    EXPECT_FALSE(CheckAbort(true));
    EXPECT_EQ(Questions(), 0u);
}

TEST_F(AbortTest, FocusElsewhereDiscardsThePress)
{
    apptest::FakeUserInput input;
    input.escape = [] { return true; };
    input.focused = false;
    BeginAbortCheck(true);
    AbortPollOnce();
    EXPECT_FALSE(CheckAbort(true));
    EXPECT_EQ(Questions(), 0u);
    // The user input is wiring: a session reset leaves it in place.
    EndAbortCheck(true);
    // The fake input must outlive the reset: its focused flag is still false, so the second round
    // has to discard the key just like the first.
    ResetSession();
    BeginAbortCheck(true);
    AbortPollOnce();
    EXPECT_FALSE(CheckAbort(true));
    EXPECT_EQ(Questions(), 0u);
    // The key has been reported as down all along. Only a poll made with the focus in the main
    // window turns it into a press that counts.
    input.focused = true;
    AbortPollOnce();
    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_TRUE(CheckAbort(false));
    EXPECT_EQ(Questions(), 1u);
}

TEST_F(AbortTest, MacroRunGetsTheMacroError)
{
    // While a macro runs, a confirmed abort surfaces as CMacroErrorException with code -2 and no
    // text, so code that catches CCommandAbortException alone would miss it.
    GetDesignEnv().MacroRunning = 1;
    BeginAbortCheck(true);
    Escape();
    HeadlessUiPort().PushAnswer(IdYes);
    try {
        CheckAbort(true);
        FAIL() << "no exception";
    } catch (const CMacroErrorException& e) {
        EXPECT_EQ(e.GetCode(), -2);
        EXPECT_STREQ(e.GetText(), "");
    }
}

TEST_F(AbortTest, TickRunsTheMessagePumpOnlyWhenAbortable)
{
    apptest::FakeUserInput input;
    const tagINPUTMSG paint{0x0F, 0, 0};
    BeginAbortCheck(true);
    // The poll leaves a tick, and the next check answers it with one pass over the queue: two
    // messages, two dispatches. The check after that has no tick, so its message stays queued and
    // pumps remains 2.
    AbortPollOnce();
    input.messages = {paint, paint};
    EXPECT_FALSE(CheckAbort(true));
    EXPECT_EQ(input.pumps, 2);  // one pass: what waits is handled
    EXPECT_TRUE(input.messages.empty());
    input.messages = {paint};
    EXPECT_FALSE(CheckAbort(true));  // tick cleared
    EXPECT_EQ(input.pumps, 2);
    // The nested start turns the abortable state off for the work inside it. The new tick then
    // pumps nothing and the waiting message is still there.
    BeginAbortCheck(false);
    AbortPollOnce();
    CheckAbort(true);
    EXPECT_EQ(input.pumps, 2);
    EXPECT_EQ(input.messages.size(), 1u);
}

TEST_F(AbortTest, CallsOutOnlyWhenTheCheckWouldAskThrowOrPump)
{
    // No polling thread: each poll is made here.
    SetAbortThreadStarter([](std::function<void()>) { return true; });
    EXPECT_FALSE(AbortCheckCallsOut());  // outside any check
    BeginAbortCheck(true);
    EXPECT_FALSE(AbortCheckCallsOut());
    AbortPollOnce();  // a tick: the message pump is due
    EXPECT_TRUE(AbortCheckCallsOut());
    EXPECT_FALSE(CheckAbort(true));
    EXPECT_FALSE(AbortCheckCallsOut());
    Escape();  // the question is due
    EXPECT_TRUE(AbortCheckCallsOut());
    HeadlessUiPort().PushAnswer(IdNo);
    EXPECT_FALSE(CheckAbort(true));
    EXPECT_EQ(Questions(), 1u);
    EXPECT_FALSE(AbortCheckCallsOut());
    // Sets the aborted state directly, as if the user had confirmed. No question is due, yet the
    // check would now throw, and that counts as calling out.
    MarkAborted(true);  // the throw is due
    EXPECT_TRUE(AbortCheckCallsOut());
    EXPECT_THROW(CheckAbort(true), CCommandAbortException);
    // The throw does not reset the aborted state; without this call the next checks would throw
    // again.
    ClearAbort();
    // Where the key is ignored a tick pumps nothing, but the press is still cleared.
    GetEnvironment().AbortState().Abortable = false;
    AbortPollOnce();
    EXPECT_FALSE(AbortCheckCallsOut());
    Escape();
    // No question would be asked here, but the check still has a press to clear, so it must not be
    // skipped.
    EXPECT_TRUE(AbortCheckCallsOut());
    EXPECT_FALSE(CheckAbort(true));
    EXPECT_FALSE(AbortCheckCallsOut());
}

TEST_F(AbortTest, TickStopsAtEscapeAndLeavesItQueued)
{
    apptest::FakeUserInput input;
    BeginAbortCheck(true);
    AbortPollOnce();
    input.messages = {{0x0F, 0, 0}, {kMsgKeyDown, kKeyEscape, 0}, {0x0F, 0, 0}};
    EXPECT_FALSE(GetEnvironment().PumpingMessages);
    // The pass dispatches the first message and stops in front of the Escape key. That gives one
    // pump and two messages left, the key first, where IsAbortKeyPending can find it.
    CheckAbort(false);
    EXPECT_EQ(input.pumps, 1);
    ASSERT_EQ(input.messages.size(), 2u);
    EXPECT_EQ(input.messages.front().message, kMsgKeyDown);
    EXPECT_FALSE(GetEnvironment().PumpingMessages);
    EXPECT_TRUE(IsAbortKeyPending());
    EndAbortCheck(true);
}

TEST_F(AbortTest, ThreadStartFailureIsReportedAndCounted)
{
    SetAbortThreadStarter([](std::function<void()>) { return false; });
    long before = GetLogAssumeCount();
    BeginAbortCheck(true);
    EXPECT_EQ(GetLogAssumeCount(), before + 1);
    // The level rises even though no thread came up, so the matching EndAbortCheck still balances
    // and brings it back to 0.
    EXPECT_EQ(GetEnvironment().AbortState().Level, 1);
    EXPECT_FALSE(CheckAbort(true));
    EndAbortCheck();
    EXPECT_EQ(GetEnvironment().AbortState().Level, 0);
    ResetSession();  // the starter stays: the next start fails the same way
    before = GetLogAssumeCount();
    BeginAbortCheck(true);
    EXPECT_EQ(GetLogAssumeCount(), before + 1);
    EXPECT_EQ(AbortThreadsStarted(), 0);
}

TEST_F(AbortTest, MarkAbortedAndCheckNow)
{
    BeginAbortCheck(true);
    MarkAborted(false);
    // CheckAbortNow needs no poll: it reports the state that MarkAborted set, and its argument
    // chooses between returning and throwing.
    EXPECT_FALSE(CheckAbortNow(false));
    MarkAborted(true);
    EXPECT_TRUE(CheckAbortNow(false));
    EXPECT_THROW(CheckAbortNow(true), CCommandAbortException);
    ClearAbort();
    EXPECT_FALSE(CheckAbortNow(false));
}

TEST_F(AbortTest, NewOutermostCheckForgetsAnOldAbort)
{
    BeginAbortCheck(true);
    Escape();
    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_TRUE(CheckAbort(false));
    EndAbortCheck();
    // The confirmed abort outlives its own check. This new outermost start clears it; otherwise
    // the next CheckAbort(true) would throw for work the user never stopped.
    BeginAbortCheck(true);
    EXPECT_FALSE(CheckAbort(true));
}

TEST_F(AbortTest, CancelMessages)
{
    EXPECT_TRUE(IsCancelMessage(kMsgKeyDown, 27, 0));
    // Only the low 16 bits name the key: 0x1001B holds 0x1B there, which is 27, and the bit above
    // is ignored.
    EXPECT_TRUE(IsCancelMessage(kMsgSysKeyDown, 0x1001B, 0));
    EXPECT_FALSE(IsCancelMessage(kMsgKeyDown, 13, 0));
    EXPECT_FALSE(IsCancelMessage(kMsgRButtonDown, 0, 0));
    // The right button counts as a cancel only while the context menu is disabled.
    GetDesignEnv().ContextMenuDisabled = 1;
    EXPECT_TRUE(IsCancelMessage(kMsgRButtonDown, 0, 0));
}

}  // namespace

namespace {

// A queue of messages, all of them for the drawing window; its pump drops what is not a cancel.
class CTestQueue : public IUserInput {
public:
    CTestQueue() { SetUserInput(this); }
    ~CTestQueue() override { SetUserInput(nullptr); }
    std::deque<tagINPUTMSG> messages;
    int pumped = 0;
    // One call drops messages up to the first cancel and stops there, so the cancel and what
    // follows it stay queued. A queue without a cancel ends up empty.
    void PumpOnce() override
    {
        ++pumped;
        while (!messages.empty() && !IsCancelMessage(messages.front().message, messages.front().wParam, 0))
            messages.pop_front();
    }
    bool PeekNext(tagINPUTMSG& m) override
    {
        if (messages.empty())
            return false;
        m = messages.front();
        return true;
    }
    bool PeekDrawingWindowKey(tagINPUTMSG& m) override { return PeekNext(m); }
    // Needs a message in the queue, which a successful peek guarantees; pop_front on an empty
    // deque is undefined.
    void RemoveDrawingWindowKey() override { messages.pop_front(); }
    // Reports the key as up, so in these tests a break can come only from a queued message.
    bool EscapeDown() override { return false; }
    bool FocusInMainWindow() override { return true; }
};

class UserBreakTest : public AppTest {};

TEST_F(UserBreakTest, WithoutAWindowCtrlCCountsAsEscape)
{
    EXPECT_FALSE(CheckUserBreak(true, true));
    PressEscape();
    EXPECT_TRUE(CheckUserBreak(true, true));
    EXPECT_FALSE(CheckUserBreak(false, false));
}

TEST_F(UserBreakTest, PendingCancelAfterThePump)
{
    CTestQueue q;
    // The pump removes the 0x200 message and halts at key 27. Key 65 behind it is not reached,
    // which leaves two messages.
    q.messages = {{0x200, 0, 0}, {kMsgKeyDown, 27, 0}, {kMsgKeyDown, 65, 0}};
    EXPECT_TRUE(IsAbortKeyPending());
    EXPECT_EQ(q.pumped, 1);
    EXPECT_EQ(q.messages.size(), 2u);  // the cancel stays queued
    q.messages = {{kMsgKeyDown, 65, 0}};
    EXPECT_FALSE(IsAbortKeyPending());
}

TEST_F(UserBreakTest, DrawingWindowKeys)
{
    CTestQueue q;
    // The two messages for the letter are taken out. Key 33 then ends the search with a break
    // while view keys are asked for, leaving 33 and 27 in the queue.
    q.messages = {{kMsgKeyDown, 'A', 0}, {0x102, 'a', 0}, {kMsgKeyDown, 33, 0}, {kMsgKeyDown, 27, 0}};
    EXPECT_TRUE(CheckUserBreak(true, true));  // Page Up is a view key: stays queued
    ASSERT_EQ(q.messages.size(), 2u);
    EXPECT_EQ(q.messages.front().wParam, 33u);
    EXPECT_TRUE(CheckUserBreak(true, false));  // without view keys it is dropped, then Escape
    EXPECT_TRUE(q.messages.empty());
    q.messages = {{kMsgKeyDown, 'B', 0}, {0x101, 'B', 0}};
    EXPECT_FALSE(CheckUserBreak(true, true));
    EXPECT_TRUE(q.messages.empty());
    // With breaks disabled even a queued Escape does not count.
    SetUserBreakDisabled(true);
    q.messages = {{kMsgKeyDown, 27, 0}};
    EXPECT_FALSE(CheckUserBreak(true, true));
}

// Ctrl-C acts as Escape; a second one before the first was taken ends the process as Ctrl-C does,
// the files a fatal signal removes (temporary files of writes, lock files) removed first.
TEST_F(AbortTest, ASecondCtrlCEndsTheProcessAndRemovesTheNotedFiles)
{
    const std::string noted = Folder() + "/.huge.png.Ab12Cd";
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the fork.
    std::ofstream(noted) << "half a picture";
    const pid_t child = ::fork();
    if (child == 0) {
        // The handler is installed in the child only, which leaves the test process's own Ctrl-C
        // handling as it was.
        InstallCtrlCAsEscape();
        NoteRemoveOnSignal(noted);
        std::raise(SIGINT);
        // The first press is an Escape to be taken: the process lives on, the file too.
        const bool first = AbortKeySeen() && ::access(noted.c_str(), F_OK) == 0;
        if (first)
            std::raise(SIGINT);
        ::_exit(first ? 2 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // The child must die from SIGINT itself and not exit with a code, so whoever waits for it sees
    // an ordinary Ctrl-C.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    EXPECT_NE(::access(noted.c_str(), F_OK), 0);
}

}  // namespace
