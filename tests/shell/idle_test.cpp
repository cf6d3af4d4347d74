// The window's idle pass: which steps run outside and inside a nested loop and with an interactive
// command, and that out-of-date layer extents are brought up to date by the layer table's worker.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShellFixture.h"
#include "shell/Dispatcher.h"
#include "shell/Idle.h"

namespace {

// Runs RunIdlePass by hand against a window that records the calls it gets, so a test can compare
// both which steps ran and their order. What the pass does is steered through global state set
// just before it: the active command, WaitingForInput, PumpingMessages and DesignLoaded. The later
// tests look past the window at what the pass leaves behind, in a layer's extents and in the
// document's modified mark.
struct FakeIdleWindow final : IIdleWindow {
    std::vector<std::string> calls;
    bool floats = false;
    void RefreshBars() override { calls.push_back("bars"); }
    void SendCursorMove() override { calls.push_back("move"); }
    bool SelectFilterFloats() const override { return floats; }
    void HideSelectFilter() override
    {
        calls.push_back("hide filter");
        floats = false;
    }
};

void NoEnd(std::intptr_t) {}
int RestartIdle(std::intptr_t) { return 0; }

class IdleTest : public shelltest::ShellTest {};

}  // namespace

TEST_F(IdleTest, TheStepsFollowTheLoopAndTheCommand)
{
    struct Case {
        const char* name;
        bool nested, command, restarts, floats;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"plain", false, false, false, false, {"bars"}},
        {"nested loop", true, false, false, false, {}},
        {"command", false, true, false, false, {"bars", "move"}},
        {"command in its modal wait", true, true, false, false, {"move"}},
        {"floating filter", false, false, false, true, {"bars", "hide filter"}},
        {"floating filter, one-step command", false, true, false, true, {"bars", "move", "hide filter"}},
        {"floating filter, command that goes on", false, true, true, true, {"bars", "move"}},
    };
    for (const Case& c : cases) {
        GetEnvironment().WaitingForInput = c.nested;
        // A null restart function makes a one-step command, and the pass then still hides a
        // floating filter. With RestartIdle the command goes on, and the filter stays.
        if (c.command)
            SetActiveCommand(NoEnd, 0, c.restarts ? RestartIdle : nullptr, 0);
        FakeIdleWindow window;
        window.floats = c.floats;
        RunIdlePass(window);
        EXPECT_EQ(window.calls, c.calls) << c.name;
        // The command and the flag outlive the window. Without this, the plain "floating filter"
        // case would run with the command of the case before it.
        DropActiveCommand();
        GetEnvironment().WaitingForInput = false;
    }
}

TEST_F(IdleTest, OutOfDateExtentsAreComputedOnlyWhileNoCommandHoldsTheInput)
{
    CLayer* layer = m_table->GetLayer(0);
    layer->extents = TRct<int>(1, 2, 3, 4);  // stale: the layer holds no item
    layer->extentsDirty = 1;
    FakeIdleWindow window;

    SetActiveCommand(NoEnd, 0, nullptr, 0);
    RunIdlePass(window);
    // The update runs on a worker, so without the wait a wrongly started one could end after the
    // check and go unnoticed.
    m_table->WaitForExtentsWorker();
    EXPECT_EQ(layer->extentsDirty, 1);
    DropActiveCommand();

    GetEnvironment().PumpingMessages = true;
    RunIdlePass(window);
    m_table->WaitForExtentsWorker();
    EXPECT_EQ(layer->extentsDirty, 1);
    GetEnvironment().PumpingMessages = false;

    RunIdlePass(window);
    m_table->WaitForExtentsWorker();
    EXPECT_EQ(layer->extentsDirty, 0);
    // Empty extents show that the stale rectangle was really recomputed and not just marked as
    // current.
    EXPECT_TRUE(layer->GetExtents(false).IsEmpty());
}

TEST_F(IdleTest, AModifiedMarkWithoutADesignIsCleared)
{
    FakeIdleWindow window;
    SetDocumentModified(true);
    RunIdlePass(window);
    EXPECT_TRUE(IsDocumentModified());
    GetDesignEnv().DesignLoaded = 0;
    RunIdlePass(window);
    EXPECT_FALSE(IsDocumentModified());
}
