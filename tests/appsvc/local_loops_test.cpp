// The local message loops over a scripted queue and a fixed clock: single passes, cancels, the
// key wait of PAUSE with and without a deadline, and the wait for an interactive command.
#include <deque>
#include <functional>
#include <vector>

#include "AppFixture.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LocalLoops.h"
#include "appsvc/ViewCoords.h"
#include "platform/Clock.h"

namespace {

// A scripted queue: handling a message takes 100 ms of the fixed clock; waiting for the next one
// when none is queued moves the clock past the limit and brings nothing.
struct ScriptedQueue final : IUserInput {
    explicit ScriptedQueue(CFixedClock& c) : clock(c) { SetUserInput(this); }
    ~ScriptedQueue() override { SetUserInput(nullptr); }

    CFixedClock& clock;
    std::deque<tagINPUTMSG> queue;
    std::vector<int> handled;
    int idleRounds = 0;  // rounds of idle work to do
    int idleCalls = 0;
    int waits = 0;
    std::function<void(const tagINPUTMSG&)> onDispatch;
    std::vector<std::pair<bool, bool>> flagsSeen;  // PumpingMessages, WaitingForInput while handling

    bool EscapeDown() override { return false; }
    bool FocusInMainWindow() override { return true; }
    void PumpOnce() override {}
    bool PeekNext(tagINPUTMSG& m) override
    {
        if (queue.empty())
            return false;
        m = queue.front();
        return true;
    }
    bool PeekDrawingWindowKey(tagINPUTMSG& m) override { return PeekNext(m); }
    void RemoveDrawingWindowKey() override {}
    bool DispatchOne() override
    {
        if (queue.empty())
            return true;
        const tagINPUTMSG m = queue.front();
        queue.pop_front();
        handled.push_back(m.message);
        flagsSeen.emplace_back(GetEnvironment().PumpingMessages, GetEnvironment().WaitingForInput);
        clock.AdvanceMs(100);
        if (onDispatch)
            onDispatch(m);
        return m.message != 0x12;  // WM_QUIT
    }
    bool OnIdle(int) override
    {
        ++idleCalls;
        return idleRounds-- > 0;
    }
    bool WaitForMessage(uint64_t untilTick) override
    {
        ++waits;
        if (untilTick != 0 && clock.Ticks() <= untilTick)
            clock.AdvanceMs(untilTick - clock.Ticks() + 1);
        return false;
    }
};

struct ActiveCommand final : IShellCommands {
    bool active = true;
    ActiveCommand() { SetShellCommands(this); }
    ~ActiveCommand() override { SetShellCommands(nullptr); }
    std::string CommandName(int) const override { return {}; }
    std::vector<std::string> CommandNames() const override { return {}; }
    bool IsCommandActive() const override { return active; }
    void RefreshNestedCommands() override {}
};

tagINPUTMSG Msg(int message, unsigned long long w = 0) { return tagINPUTMSG{message, w, 0}; }

class LocalLoopsTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        SetClock(&clock);
    }
    void TearDown() override
    {
        SetClock(nullptr);
        AppTest::TearDown();
    }
    CFixedClock clock{0, 1000};
    ScriptedQueue input{clock};
};

TEST_F(LocalLoopsTest, SinglePassOverAnEmptyQueueRunsIdleUntilDone)
{
    input.idleRounds = 3;
    const tagINPUTMSG m = RunLocalMessageLoop(true, 0, false);
    EXPECT_EQ(m.message, kWmNull);
    EXPECT_EQ(input.idleCalls, 4);
    EXPECT_TRUE(input.handled.empty());
    EXPECT_FALSE(GetEnvironment().PumpingMessages);
}

TEST_F(LocalLoopsTest, EscapeStopsASinglePassAndStaysQueued)
{
    input.queue = {Msg(0x0F), Msg(kMsgKeyDown, 'A'), Msg(kMsgKeyDown, kKeyEscape), Msg(kWmChar, 'b')};
    const tagINPUTMSG m = RunLocalMessageLoop(true, 0, false);
    EXPECT_TRUE(IsCancelMessage(m.message, m.wParam, m.lParam));
    EXPECT_EQ(input.handled, (std::vector<int>{0x0F, kMsgKeyDown}));
    ASSERT_EQ(input.queue.size(), 2u);
    EXPECT_EQ(input.queue.front().wParam, static_cast<unsigned long long>(kKeyEscape));
    // Hot keys are ignored meanwhile: messages pumped, no command wait.
    for (const auto& [pumping, waiting] : input.flagsSeen) {
        EXPECT_TRUE(pumping);
        EXPECT_FALSE(waiting);
    }
}

TEST_F(LocalLoopsTest, UserInputDuringAnInteractiveCommandEndsASinglePass)
{
    ActiveCommand command;
    input.queue = {Msg(0x0F), Msg(kWmMouseMove), Msg(0x0F)};
    const tagINPUTMSG m = RunLocalMessageLoop(true, 0, false);
    EXPECT_EQ(m.message, kWmMouseMove);
    EXPECT_EQ(input.handled, std::vector<int>{0x0F});
    EXPECT_EQ(input.queue.size(), 2u);
}

TEST_F(LocalLoopsTest, PauseWithoutTimeEndsAtTheFirstKey)
{
    struct Case {
        int message;
        bool ends;
    } cases[] = {{kMsgKeyDown, true}, {kWmChar, true},      {kMsgRButtonDown, true}, {kMsgSysKeyDown, true},
                 {kWmKeyUp, false},  {kWmDeadChar, false}, {kWmSysChar, false},    {kWmMouseMove, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        input.handled.clear();
        input.queue = {Msg(c.message, 'x')};
        const tagINPUTMSG m = RunLocalMessageLoop(false, 0, true);
        if (c.ends) {
            EXPECT_EQ(m.message, c.message);
            EXPECT_EQ(input.queue.size(), 1u);
            input.queue.clear();
        } else {
            // Handled; the empty scripted queue then ends the wait as a cancel.
            EXPECT_EQ(input.handled, std::vector<int>{c.message});
            EXPECT_TRUE(IsCancelMessage(m.message, m.wParam, m.lParam));
            EXPECT_TRUE(input.queue.empty());
        }
    }
}

TEST_F(LocalLoopsTest, PauseWithTimeEndsOnlyAtItsDeadline)
{
    const uint64_t deadline = clock.Ticks() + 1000;
    input.queue = {Msg(kMsgKeyDown, 'A'), Msg(kMsgKeyDown, kKeyEscape), Msg(kWmChar, 'b')};
    const tagINPUTMSG m = RunLocalMessageLoop(false, deadline, true);
    (void)m;
    EXPECT_EQ(input.handled, (std::vector<int>{kMsgKeyDown, kMsgKeyDown, kWmChar}));
    EXPECT_GT(clock.Ticks(), deadline);
    EXPECT_GE(input.waits, 1);  // it waited instead of polling
    // A deadline already passed ends the loop before anything runs.
    input.handled.clear();
    input.idleCalls = 0;
    input.queue = {Msg(kWmChar, 'c')};
    RunLocalMessageLoop(false, clock.Ticks() - 1, true);
    EXPECT_TRUE(input.handled.empty());
    EXPECT_EQ(input.idleCalls, 0);
}

TEST_F(LocalLoopsTest, QuitEndsTheLoops)
{
    input.queue = {Msg(0x12), Msg(0x0F)};
    RunLocalMessageLoop(false, 0, false);
    EXPECT_EQ(input.handled, std::vector<int>{0x12});
    input.queue = {Msg(0x12)};
    EXPECT_EQ(RunCommandWaitLoop(), 0);
    EXPECT_FALSE(GetEnvironment().PumpingMessages);
    EXPECT_TRUE(GetEnvironment().WaitingForInput);  // left as it was
    GetEnvironment().WaitingForInput = false;
}

TEST_F(LocalLoopsTest, CommandWaitRunsUntilTheCommandEndsWithHotKeysOn)
{
    // The command ends at the second message and posts the restore message, which is handled too.
    input.queue = {Msg(kMsgKeyDown, 'A'), Msg(kMsgLButtonDown)};
    input.onDispatch = [&](const tagINPUTMSG& m) {
        if (m.message == kMsgLButtonDown) {
            GetEnvironment().WaitingForInput = false;
            input.queue.push_back(Msg(kWmDrawingWindowRestored));
        }
    };
    EXPECT_EQ(RunCommandWaitLoop(), 0);
    EXPECT_EQ(input.handled, (std::vector<int>{kMsgKeyDown, kMsgLButtonDown, kWmDrawingWindowRestored}));
    EXPECT_EQ(input.flagsSeen.front(), std::make_pair(true, true));
    EXPECT_FALSE(GetEnvironment().PumpingMessages);
    EXPECT_FALSE(GetEnvironment().WaitingForInput);
    // An empty scripted queue ends the wait.
    input.handled.clear();
    EXPECT_EQ(RunCommandWaitLoop(), 0);
    EXPECT_FALSE(GetEnvironment().WaitingForInput);
}

}  // namespace
