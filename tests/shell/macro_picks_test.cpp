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
#include "shell/CommandState.h"
#include "shell/Ports.h"
#include "shell/ViewCommands.h"
#include "core/Session.h"
#include "macro/Macro.h"
#include "platform/UiPort.h"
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

// The window's input loop: each round hands the next scripted event to the drawing window; when
// the script has run out, Escape is down.
struct ScriptedInput final : IUserInput {
    ScriptedInput() { SetUserInput(this); }
    ~ScriptedInput() override { SetUserInput(nullptr); }

    std::deque<Step> events;
    std::vector<ViewInputHandler> handlers;  // the handler each event met
    int pumps = 0;

    bool EscapeDown() override { return events.empty(); }
    bool FocusInMainWindow() override { return true; }
    void PumpOnce() override
    {
        ++pumps;
        if (events.empty())
            return;
        const Step step = events.front();
        events.pop_front();
        if (step.typed) {
            GetDesignEnv().AbsCoords.x = step.typed->x;
            GetDesignEnv().AbsCoords.y = step.typed->y;
        }
        handlers.push_back(CurrentViewInputHandler());
        ForwardViewInput(step.event);
    }
    bool PeekNext(tagINPUTMSG&) override { return false; }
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
