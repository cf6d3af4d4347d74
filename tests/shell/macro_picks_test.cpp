// GETPOINT and GETWINDOW with a drawing window: the pick runs as the interactive command and
// waits in the program's input loop; clicks and typed coordinates answer it, Escape cancels.
#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <memory>
#include <optional>

#include "appsvc/Env.h"
#include "appsvc/FakePorts.h"
#include "appsvc/ServicePorts.h"
#include "core/Session.h"
#include "macro/Macro.h"
#include "macro/MacroShell.h"
#include "platform/UiPort.h"
#include "shell/CommandState.h"
#include "shell/Ports.h"
#include "shell/ViewCommands.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"
#include "view/RecordingDrawPort.h"
#include "view/ViewHost.h"
#include "view/ViewWindow.h"

namespace {

std::unique_ptr<CDrawPort> MakeRecording(int w, int h) { return std::make_unique<CRecordingDrawPort>(w, h, 0); }

// One event of the window; a typed coordinate carries the point typed.
struct Step {
    tagVIEWEVENT event;
    std::optional<TPt<int>> typed;
};
Step Event(int message, int key = 0, int x = 0, int y = 0) { return Step{tagVIEWEVENT{message, key, 0, x, y, 1}, {}}; }
Step Typed(int x, int y) { return Step{tagVIEWEVENT{kMsgTypedPoint, 0, 0, 0, 0, 1}, TPt<int>(x, y)}; }

// The window's input queue: each dispatch hands the next scripted event to the drawing window;
// what the program posts to the window comes after the events queued before it. The user's later
// events come one at a time, each when the program waits for input. When both have run out no
// more input can come.
struct ScriptedInput final : IUserInput {
    ScriptedInput() { SetUserInput(this); }
    ~ScriptedInput() override { SetUserInput(nullptr); }

    std::deque<Step> events;
    std::deque<Step> later;
    std::vector<ViewInputHandler> handlers;  // the handler each scripted event met
    std::vector<int> posted;  // the posted messages handled

    bool EscapeDown() override { return false; }
    bool FocusInMainWindow() override { return true; }
    void PumpOnce() override {}
    bool PeekNext(tagINPUTMSG& msg) override
    {
        if (events.empty())
            return false;
        msg = tagINPUTMSG{events.front().event.message, static_cast<unsigned long long>(events.front().event.key), 0};
        return true;
    }
    bool DispatchOne() override
    {
        if (events.empty())
            return true;
        const Step step = events.front();
        events.pop_front();
        if (step.event.message == kMsgResumeMacro) {
            posted.push_back(step.event.message);
            ForwardViewInput(step.event);
            return true;
        }
        if (step.typed) {
            GetDesignEnv().AbsCoords.x = step.typed->x;
            GetDesignEnv().AbsCoords.y = step.typed->y;
        }
        handlers.push_back(CurrentViewInputHandler());
        ForwardViewInput(step.event);
        return true;
    }
    bool WaitForMessage(uint64_t) override
    {
        if (later.empty())
            return false;
        events.push_back(later.front());
        later.pop_front();
        return true;
    }
    void PostDrawingWindowMessage(int message) override { events.push_back(Event(message)); }
    bool PeekDrawingWindowKey(tagINPUTMSG&) override { return false; }
    void RemoveDrawingWindowKey() override {}
};

class MacroPicksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        InstallProgramPorts();
        window.drawingWindow = true;
        GetDesignEnv().DesignLoaded = 1;
        GetDesignEnv().Units = 0;
        SetViewHost(&m_host);
        m_window = m_host.AddWindow(64, 64);
        SetCurrentView(m_window, false);
        SetViewWindowRect(TRct<int>(0, 0, 6400000, 6400000));
        NewScale();
    }
    void TearDown() override
    {
        SetViewHost(nullptr);
        ResetSession();
    }
    void Run(const std::string& body)
    {
        const std::string path = m_folder / "picks.mac";
        std::ofstream(path) << "MACRO Main\n" << body << "ENDMACRO\n";
        MacroLibrary().LoadMacroFile(path);
        ASSERT_TRUE(MacroLibrary().RunMacro("Main"));
    }
    static double Real(const char* name)
    {
        const int i = FindMacroVariable(name);
        EXPECT_GE(i, 0) << name;
        return i < 0 ? -1e9 : MacroVariableAt(i).real;
    }

    pxtest::TempFolder m_folder{"macro-picks"};
    apptest::FakeWindowSide window;
    CHeadlessViewHost m_host{MakeRecording};
    ViewWindowId m_window = 0;
    ScriptedInput input;
};

TEST_F(MacroPicksTest, AClickGivesThePointUnderIt)
{
    const TPt<int> expected = PixelToWorld(16, 48, true);
    input.events = {Event(kMsgMouseMove, 0, 16, 48), Event(kMsgLButtonDown, 0, 16, 48)};
    Run("SETGLOBAL $x = 0\nSETGLOBAL $y = 0\nGETPOINT \"Pick the hole\", $x, $y\n");
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_DOUBLE_EQ(Real("x"), expected.x / 2540000.0);
    EXPECT_DOUBLE_EQ(Real("y"), expected.y / 2540000.0);
    // The pick was the interactive command while it ran, and the view has its input back.
    ASSERT_EQ(input.handlers.size(), 2u);
    EXPECT_NE(input.handlers[1], &ProgramDrawingInput);
    EXPECT_EQ(IsCommandActive(), 0);
    EXPECT_EQ(CurrentViewInputHandler(), &ProgramDrawingInput);
    EXPECT_FALSE(GetEnvironment().WaitingForInput);
    // The end of the pick woke the wait through the drawing window.
    EXPECT_EQ(input.posted, std::vector<int>{kMsgResumeMacro});
    // No string dialog was asked: the pick was made on the drawing.
    EXPECT_TRUE(HeadlessUiPort().StringDialogs().empty());
}

TEST_F(MacroPicksTest, TypedCornersGiveTheWindowInOrder)
{
    input.events = {Typed(5080000, 2540000), Typed(2540000, 0)};
    Run("SETGLOBAL $a = 0\nSETGLOBAL $b = 0\nSETGLOBAL $c = 0\nSETGLOBAL $d = 0\n"
        "GETWINDOW \"Area\", $a, $b, $c, $d\n");
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_DOUBLE_EQ(Real("a"), 1);
    EXPECT_DOUBLE_EQ(Real("b"), 0);
    EXPECT_DOUBLE_EQ(Real("c"), 2);
    EXPECT_DOUBLE_EQ(Real("d"), 1);
}

TEST_F(MacroPicksTest, EscapeARightClickOrNoAnswerStopsTheMacroAsTheUser)
{
    const std::vector<std::deque<Step>> scripts = {
        {Event(kMsgKeyDown, 27)},
        {Event(kMsgRButtonUp, 0, 5, 5)},
        {},
        {Typed(0, 0)},  // one corner of two, then nothing
    };
    for (size_t i = 0; i < scripts.size(); ++i) {
        SCOPED_TRACE(i);
        input.events = scripts[i];
        Run(i < 3 ? "GETPOINT \"P\", $x, $y\n" : "GETWINDOW \"W\", $a, $b, $c, $d\n");
        EXPECT_EQ(LastMacroError(), kMacroUserStopped);
        EXPECT_EQ(IsCommandActive(), 0);
        EXPECT_EQ(CurrentViewInputHandler(), &ProgramDrawingInput);
    }
}

}  // namespace

namespace {

// An interactive command the user works: a click finishes a step (it goes on for the next one),
// Escape ends it; each message it meets is noted with the loop flags of that moment.
struct tagWORKEDCOMMAND {
    std::vector<int> seen;
    std::vector<std::pair<bool, bool>> flags;  // PumpingMessages, WaitingForInput
    int ends = 0;
};
tagWORKEDCOMMAND g_worked;

void WorkedEnd(std::intptr_t)
{
    ++g_worked.ends;
    RestoreDrawingWndProc();
}
int WorkedInput(const tagVIEWEVENT& e);
int WorkedStart(std::intptr_t)
{
    SetActiveCommand(WorkedEnd, 0, WorkedStart, 0);
    SetDrawingWndProc(WorkedInput);
    return 1;
}
int WorkedInput(const tagVIEWEVENT& e)
{
    // The wake-up after a step reaches the restarted command's handler too; it is not input.
    if (e.message == kMsgResumeMacro)
        return 0;
    g_worked.seen.push_back(e.message);
    g_worked.flags.emplace_back(GetEnvironment().PumpingMessages, GetEnvironment().WaitingForInput);
    if (e.message == kMsgKeyDown && e.key == 27)
        EndActiveCommand();
    else if (e.message == kMsgLButtonDown)
        FinishCommandStep();
    return 0;
}

}  // namespace

TEST_F(MacroPicksTest, AMacroWaitsForTheInteractiveCommandItStartedUntilItEnds)
{
    g_worked = {};
    WorkedStart(0);
    // Two steps, a key the command ignores, then Escape; the move after it is for the view.
    input.later = {Event(kMsgLButtonDown, 0, 4, 4), Event(kMsgKeyDown, 'A'), Event(kMsgLButtonDown, 0, 8, 8),
                   Event(kMsgKeyDown, 27), Event(kMsgMouseMove, 0, 9, 9)};
    MacroShell().FeedInteractiveCommand({});
    EXPECT_EQ(g_worked.seen, (std::vector<int>{kMsgLButtonDown, kMsgKeyDown, kMsgLButtonDown, kMsgKeyDown}));
    // The command ran inside the command wait: menus off, hot keys on.
    for (const auto& [pumping, waiting] : g_worked.flags) {
        EXPECT_TRUE(pumping);
        EXPECT_TRUE(waiting);
    }
    EXPECT_EQ(g_worked.ends, 3);
    EXPECT_EQ(IsCommandActive(), 0);
    EXPECT_FALSE(GetEnvironment().PumpingMessages);
    EXPECT_FALSE(GetEnvironment().WaitingForInput);
    // Each end woke the wait, which ended with the last: the move after it was not waited for.
    EXPECT_EQ(input.posted.size(), 3u);
    ASSERT_EQ(input.later.size(), 1u);
    EXPECT_EQ(input.later.front().event.message, kMsgMouseMove);
}

TEST_F(MacroPicksTest, ACommandNobodyCanWorkEndsWhenTheInputRunsOut)
{
    g_worked = {};
    WorkedStart(0);
    input.later = {Event(kMsgKeyDown, 'A')};
    MacroShell().FeedInteractiveCommand({});
    // The key reached the command; then no input could come, and the command got the End key
    // and ended.
    EXPECT_EQ(g_worked.seen, (std::vector<int>{kMsgKeyDown, kMsgKeyDown}));
    EXPECT_EQ(g_worked.ends, 1);
    EXPECT_EQ(IsCommandActive(), 0);
    EXPECT_FALSE(GetEnvironment().WaitingForInput);
}

namespace {

int g_quietEnds = 0;
void QuietEnd(std::intptr_t) { ++g_quietEnds; }  // keeps the input handler: no restore
int QuietInput(const tagVIEWEVENT& e)
{
    if (e.message == kMsgKeyDown && e.key == 27)
        EndActiveCommand();
    return 0;
}

}  // namespace

TEST_F(MacroPicksTest, ACommandWhoseEndKeepsItsHandlerStillEndsTheWait)
{
    g_quietEnds = 0;
    SetActiveCommand(QuietEnd, 0, nullptr, 0);
    SetDrawingWndProc(QuietInput);
    input.later = {Event(kMsgKeyDown, 27), Event(kMsgMouseMove, 0, 3, 3)};
    MacroShell().FeedInteractiveCommand({});
    EXPECT_EQ(g_quietEnds, 1);
    EXPECT_EQ(IsCommandActive(), 0);
    EXPECT_EQ(input.posted, std::vector<int>{kMsgResumeMacro});
    // The wait ended with the command, before the next input.
    EXPECT_EQ(input.later.size(), 1u);
    RestoreDrawingWndProc();
}
