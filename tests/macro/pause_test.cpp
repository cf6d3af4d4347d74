// PAUSE waits in the local message loop over a scripted queue and a fixed clock: without a time
// the first key ends it and is taken off the queue, with a time only the deadline does.
#include <chrono>
#include <deque>
#include <thread>
#include <vector>

#include "MacroFixture.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/LocalLoops.h"
#include "appsvc/ServicePorts.h"
#include "platform/Clock.h"

namespace {

// Handling a message takes 100 ms; waiting with nothing queued moves the clock past the limit.
struct PauseQueue final : IUserInput {
    explicit PauseQueue(CFixedClock& c) : clock(c) { SetUserInput(this); }
    ~PauseQueue() override { SetUserInput(nullptr); }

    CFixedClock& clock;
    std::deque<tagINPUTMSG> queue;
    std::vector<int> handled;
    int removed = 0;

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
    bool DispatchOne() override
    {
        if (queue.empty())
            return true;
        handled.push_back(queue.front().message);
        queue.pop_front();
        clock.AdvanceMs(100);
        return true;
    }
    bool WaitForMessage(uint64_t untilTick) override
    {
        if (untilTick != 0 && clock.Ticks() <= untilTick)
            clock.AdvanceMs(untilTick - clock.Ticks() + 1);
        return false;
    }
    void RemoveDrawingWindowKey() override
    {
        ++removed;
        queue.pop_front();
    }
};

tagINPUTMSG PauseMsg(int message, unsigned long long w = 0) { return tagINPUTMSG{message, w, 0}; }

class PauseTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        SetClock(&clock);
    }
    void TearDown() override
    {
        SetClock(nullptr);
        MacroTest::TearDown();
    }
    CFixedClock clock{0, 1000};
    PauseQueue input{clock};
};

TEST_F(PauseTest, WithoutTimeTheFirstKeyEndsItAndBecomesTheStatus)
{
    struct Case {
        tagINPUTMSG ending;
        double status;
        size_t removed;
    } cases[] = {
        {PauseMsg(kMsgKeyDown, 'Q'), 'Q', 1},
        {PauseMsg(kWmChar, 'q'), 'q', 1},
        {PauseMsg(kMsgSysKeyDown, 18), 18, 1},
        {PauseMsg(kMsgRButtonDown), 0, 0},  // ends the wait, stays queued
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ending.message);
        Restart();
        input.removed = 0;
        input.handled.clear();
        // A key-up, a dead key and a mouse move are handled and do not end the wait.
        input.queue = {PauseMsg(kWmKeyUp, 'A'), PauseMsg(kWmDeadChar), PauseMsg(kWmMouseMove), c.ending,
                       PauseMsg(0x0F)};
        Run(Wrap("PAUSE\n"));
        EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        EXPECT_EQ(MacroStatus(), c.status);
        EXPECT_EQ(input.handled, (std::vector<int>{kWmKeyUp, kWmDeadChar, kWmMouseMove}));
        EXPECT_EQ(input.removed, static_cast<int>(c.removed));
        EXPECT_EQ(input.queue.size(), 2 - c.removed);
        EXPECT_FALSE(GetEnvironment().PumpingMessages);
    }
}

TEST_F(PauseTest, EscapeWithoutTimeStopsTheMacro)
{
    input.queue = {PauseMsg(kMsgKeyDown, kKeyEscape)};
    Run(Wrap("PAUSE\nSETGLOBAL $after = 1\n"));
    EXPECT_EQ(LastMacroError(), kMacroUserStopped);
    EXPECT_EQ(input.removed, 0);
}

TEST_F(PauseTest, WithATimeOnlyTheDeadlineEndsIt)
{
    // 5 tenths: 500 ms. Keys and Escape are handled meanwhile, none ends the wait.
    input.queue = {PauseMsg(kMsgKeyDown, 'A'), PauseMsg(kMsgKeyDown, kKeyEscape), PauseMsg(kWmChar, 'a')};
    const uint64_t start = clock.Ticks();
    Run(Wrap("PAUSE 5\n"));
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(input.handled, (std::vector<int>{kMsgKeyDown, kMsgKeyDown, kWmChar}));
    EXPECT_GT(clock.Ticks(), start + 500);
    EXPECT_EQ(MacroStatus(), 0);
    EXPECT_EQ(input.removed, 0);
}

// Without a window (the default input, which sleeps to the deadline) Escape or Ctrl-C pressed
// during a timed pause stops the macro at once, not when the time is up.
TEST_F(MacroTest, EscapeOrCtrlCDuringATimedPauseStopsTheMacroAtOnce)
{
    const auto start = std::chrono::steady_clock::now();
    std::thread press([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        PressEscape();
    });
    Run(Wrap("PAUSE 300\nSETGLOBAL $after = 1\n"));
    press.join();
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(LastMacroError(), kMacroUserStopped) << LastMacroErrorMessage();
    EXPECT_LT(waited, std::chrono::seconds(15));  // the pause alone is 30 s
    EXPECT_FALSE(GetEnvironment().PumpingMessages);
}

}  // namespace
