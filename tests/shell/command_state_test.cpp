// The one interactive command, view input reaching its handler, the design-state operations and
// the Run Macro dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "ShellFixture.h"
#include "shell/Dispatcher.h"
#include "shell/ViewCommands.h"

namespace {

using shelltest::ShellTest;

// Each entry holds the callback's name and the argument it was given, so one vector comparison
// checks order, count and arguments together. The callbacks are plain functions, which can't
// capture a fixture, so the log is global.
std::vector<std::string> g_calls;
void EndA(std::intptr_t a) { g_calls.push_back("endA " + std::to_string(a)); }
void EndB(std::intptr_t a) { g_calls.push_back("endB " + std::to_string(a)); }
// The 42 differs from the 0 that ending gives, so a test can see that the restart's own result is
// passed back by FinishCommandStep.
int Restart(std::intptr_t a)
{
    g_calls.push_back("restart " + std::to_string(a));
    return 42;
}
std::vector<tagVIEWEVENT> g_events;
// Returns 5, a result that neither an unhandled message (0) nor a returned character ('q') gives.
int Handler(const tagVIEWEVENT& e)
{
    g_events.push_back(e);
    return 5;
}

class CommandStateTest : public ShellTest {
protected:
    // The two logs are globals that outlive a test, so entries from the previous test would
    // otherwise be counted in this one.
    void SetUp() override
    {
        ShellTest::SetUp();
        g_calls.clear();
        g_events.clear();
    }
    apptest::FakeWindowSide window;
};

TEST_F(CommandStateTest, EndReasonReachesTheEndCallback)
{
    // An end argument of 0 leaves the reason to the way the command ends: EndActiveCommand passes
    // 0 and FinishCommandStep passes 1. A nonzero argument such as 7 reaches the callback
    // unchanged either way.
    struct Case {
        std::intptr_t endArgument;
        bool finish;
        std::string seen;
    };
    const Case cases[] = {
        {0, false, "endA 0"},
        {0, true, "endA 1"},
        {7, false, "endA 7"},
        {7, true, "endA 7"},
    };
    for (const Case& c : cases) {
        g_calls.clear();
        // With no restart callback, FinishCommandStep has nothing to run after the end and gives
        // 0, like EndActiveCommand.
        SetActiveCommand(EndA, c.endArgument, nullptr, 0);
        EXPECT_EQ(c.finish ? FinishCommandStep() : EndActiveCommand(), 0);
        EXPECT_EQ(g_calls, (std::vector<std::string>{c.seen}));
        EXPECT_EQ(IsCommandActive(), 0);
    }
}

TEST_F(CommandStateTest, RestartAfterAFinishedStepOnly)
{
    // The restart has its own argument: EndA gets the reason 1, then Restart gets 3. The end
    // callback must run first, as the order in the log shows.
    SetActiveCommand(EndA, 0, Restart, 3);
    EXPECT_TRUE(ActiveCommandRestarts());
    EXPECT_EQ(FinishCommandStep(), 42);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"endA 1", "restart 3"}));

    g_calls.clear();
    SetActiveCommand(EndA, 0, Restart, 3);
    // The same registration ended from outside stops at the end callback: reason 0, no restart,
    // and a result of 0 instead of 42.
    EXPECT_EQ(EndActiveCommand(), 0);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"endA 0"}));
}

TEST_F(CommandStateTest, EndingOrDroppingAnEmptySlotCallsNothing)
{
    EXPECT_EQ(EndActiveCommand(), 0);
    EXPECT_EQ(FinishCommandStep(), 0);
    SetActiveCommand(EndA, 0, nullptr, 0);
    // Dropping forgets the command without calling EndA. The second drop and the end after it then
    // find the slot empty and return 0.
    EXPECT_EQ(DropActiveCommand(), 0);
    EXPECT_EQ(DropActiveCommand(), 0);
    EXPECT_EQ(EndActiveCommand(), 0);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_FALSE(ActiveCommandRestarts());
}

TEST_F(CommandStateTest, SettingReplacesWithoutCallingTheOldCommand)
{
    SetActiveCommand(EndA, 0, nullptr, 0);
    // Setting a command is not ending the old one: EndA never runs. Code that relies on the old
    // command's end callback has to call EndActiveCommand before it sets the next.
    SetActiveCommand(EndB, 0, nullptr, 0);
    EXPECT_EQ(GetActiveEndCallback(), &EndB);
    EndActiveCommand();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"endB 0"}));
}

TEST_F(CommandStateTest, StandardEndCallbackPutsTheViewBack)
{
    // Sets up what a running view command leaves behind: its input handler, its number, the pick
    // box and the window for coordinates. StandardEndCallback has to undo all four, and the number
    // goes back to -1, meaning no command.
    SetDrawingWndProc(Handler);
    SetCurrentCommand(3010);
    GetEnvironment().ShowPickBox(true);
    GetDesignEnv().AbsCoords.Window = &window;
    SetActiveCommand(StandardEndCallback, 0, nullptr, 0);
    EndActiveCommand();
    EXPECT_EQ(CurrentCommand(), -1);
    // The view's own handler, which the program installs as the default, is back.
    EXPECT_EQ(CurrentViewInputHandler(), &ProgramDrawingInput);
    EXPECT_FALSE(GetEnvironment().PickBoxShown);
    EXPECT_EQ(GetDesignEnv().AbsCoords.Window, nullptr);
}

TEST_F(CommandStateTest, ViewInputNeedsAWindowAndADesign)
{
    SetDrawingWndProc(Handler);
    // Here result is what ForwardViewInput returns, and handled tells whether Handler saw the
    // event. The two are separate because a character without a window comes back as its own code,
    // 'q', though no handler ran.
    struct Case {
        bool window;
        int loaded;
        int message;
        int result;
        bool handled;
    };
    const Case cases[] = {
        {true, 1, kMsgLButtonDown, 5, true}, {true, 0, kMsgLButtonDown, 0, false},
        {false, 1, kMsgMouseMove, 0, false}, {true, 0, kMsgChar, 5, true},  // characters go even without a design
        {false, 0, kMsgChar, 'q', false},  // and come back without a window
        {true, 1, kMsgTypedPoint, 5, true},  {true, 0, kMsgTypedPoint, 0, false},
        {true, 1, 1000, 0, false},  // not a view message
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        g_events.clear();
        window.drawingWindow = c.window;
        GetDesignEnv().DesignLoaded = c.loaded;
        EXPECT_EQ(ForwardViewInput(tagVIEWEVENT{c.message, 'q', kModShift, 10, 20, 1}), c.result);
        // An ASSERT, since the checks below read g_events[0], which must not be touched when the
        // log is empty.
        ASSERT_EQ(g_events.size(), c.handled ? 1u : 0u);
        if (c.handled) {
            EXPECT_EQ(g_events[0].message, c.message);
            EXPECT_EQ(g_events[0].modifiers, kModShift);
            EXPECT_EQ(g_events[0].x, 10);
            EXPECT_EQ(g_events[0].y, 20);
        }
    }
}

TEST_F(CommandStateTest, DefaultHandlerTakesOverWhenRestored)
{
    window.drawingWindow = true;
    // The default in place (the program's, when its wiring is installed) comes back at the end.
    const ViewInputHandler previous = CurrentViewInputHandler();
    SetDefaultViewInputHandler(Handler);
    // The 9 tells this handler from the default's 5. Restoring drops it, and the same key then
    // gives 5.
    SetDrawingWndProc([](const tagVIEWEVENT&) { return 9; });
    EXPECT_EQ(ForwardViewInput(tagVIEWEVENT{kMsgKeyDown, 35, 0, 0, 0, 1}), 9);
    RestoreDrawingWndProc();
    EXPECT_EQ(ForwardViewInput(tagVIEWEVENT{kMsgKeyDown, 35, 0, 0, 0, 1}), 5);
    // With no default handler left, the key is unhandled and gives 0; the null pointer is not
    // called.
    SetDefaultViewInputHandler(nullptr);
    EXPECT_EQ(ForwardViewInput(tagVIEWEVENT{kMsgKeyDown, 35, 0, 0, 0, 1}), 0);
    SetDefaultViewInputHandler(previous);
}

TEST_F(CommandStateTest, DesignChangedByAnyPart)
{
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"layer", [&] { m_table->GetLayer(2)->modified = 1; }},
        {"apertures", [&] { m_apertures->SetModified(true); }},
        {"record", [] { GetDesignEnv().Modified = 1; }},
    };
    // The cases share one design. The check for an unchanged design at the top of a pass also
    // proves that ClearDesignChanged reset the part the previous pass had marked.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(IsDesignChanged());
        c.change();
        EXPECT_TRUE(IsDesignChanged());
        // The mark is still set here, but a design that isn't loaded never counts as changed.
        // DesignLoaded goes back to 1 for the next pass.
        GetDesignEnv().DesignLoaded = 0;
        EXPECT_FALSE(IsDesignChanged());
        GetDesignEnv().DesignLoaded = 1;
        ClearDesignChanged();
    }
}

TEST_F(CommandStateTest, DesignPathSetsTheFolders)
{
    SetDesignPath("/data/jobs/board.prdx");
    EXPECT_EQ(GetDesignEnv().DesignName, "/data/jobs/board.prdx");
    EXPECT_EQ(GetDesignEnv().FilesPath, "/data/jobs");
    EXPECT_EQ(GetDesignEnv().MapPath, "/data/jobs");
    // A bare file name has no folder part, so the current directory is used and FilesPath doesn't
    // end up empty.
    SetDesignPath("board.prdx");
    EXPECT_EQ(GetDesignEnv().FilesPath, std::filesystem::current_path().string());
}

TEST_F(CommandStateTest, TemporaryFilesGo)
{
    std::string path = m_folder / "_bxtext_.tmp";
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before it is deleted.
    std::ofstream(path) << "x";
    GetDesignEnv().Text.TempFilePath = path;
    DeleteDesignTempFiles();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(GetDesignEnv().Text.TempFilePath.empty());
}

TEST_F(CommandStateTest, FileOpenAndSaveAsDialogs)
{
    // A file named by another part of the program is opened without asking, once.
    SetFileToOpen("/data/converted.prdx");
    EXPECT_EQ(ChooseFileToOpen(), std::optional<std::string>("/data/converted.prdx"));
    EXPECT_TRUE(HeadlessUiPort().FileDialogs().empty());

    SetDesignPath("/data/jobs/board.prdx");
    // Answers are queued before the call that uses them. The name given to SetFileToOpen was used
    // up by the first call, so this one asks.
    HeadlessUiPort().PushFileAnswer(std::string("/data/jobs/other.prdx"));
    EXPECT_EQ(ChooseFileToOpen(), std::optional<std::string>("/data/jobs/other.prdx"));
    HeadlessUiPort().PushFileAnswer(std::nullopt);
    EXPECT_EQ(ChooseFileToSaveAs(), std::nullopt);

    // Two dialogs for three choices, as the first choice showed none. A cancelled dialog is listed
    // too.
    auto dialogs = HeadlessUiPort().FileDialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].title, "Open");
    EXPECT_EQ(dialogs[0].folder, "/data/jobs");
    EXPECT_FALSE(dialogs[0].save);
    EXPECT_EQ(dialogs[1].title, "Save As");
    EXPECT_EQ(dialogs[1].folder, "/data/jobs");
    EXPECT_EQ(dialogs[1].fileName, "board.prdx");
    EXPECT_NE(dialogs[1].filter.find("Pradelix database(*.prdx)"), std::string::npos);
    EXPECT_TRUE(dialogs[1].save);
}

TEST_F(CommandStateTest, RunMacroDialogListsAndRemembers)
{
    // The expected order puts letters first without regard to case, then digits, then the
    // underscore. Plain character order would give 9lives, Alpha, _hidden, alpha, zeta.
    macros.names = {"zeta", "_hidden", "Alpha", "alpha", "9lives"};
    tagRUNMACRODIALOG d = OpenRunMacroDialog(nullptr);
    EXPECT_EQ(d.names, (std::vector<std::string>{"Alpha", "alpha", "zeta", "9lives", "_hidden"}));
    EXPECT_EQ(d.selected, 0);
    EXPECT_FALSE(d.closeAtOnce);

    EXPECT_TRUE(AcceptRunMacroDialog("zeta"));
    EXPECT_EQ(macros.ran, (std::vector<std::string>{"zeta"}));
    // The choice is remembered by name and found again in the sorted list, where zeta is at index
    // 2.
    EXPECT_EQ(OpenRunMacroDialog(nullptr).selected, 2);
    // A macro no longer loaded is ignored.
    EXPECT_FALSE(AcceptRunMacroDialog("gone"));

    // The developer's run of a file with one macro runs it without asking.
    macros.names = {"only"};
    macros.ran.clear();
    SetMacroDialogFile("one.mac");
    EXPECT_TRUE(RunMacroDialog());
    EXPECT_EQ(macros.ran, (std::vector<std::string>{"only"}));
    EXPECT_TRUE(HeadlessUiPort().StringDialogs().empty());

    // Otherwise the answer is asked for; Cancel runs nothing.
    SetMacroDialogFile("");
    macros.names = {"a", "b"};
    macros.ran.clear();
    // Answers are taken in the order pushed: the first run gets Cancel and the second gets "b".
    HeadlessUiPort().PushStringAnswer(std::nullopt);
    HeadlessUiPort().PushStringAnswer(std::string("b"));
    EXPECT_FALSE(RunMacroDialog());
    EXPECT_TRUE(RunMacroDialog());
    EXPECT_EQ(macros.ran, (std::vector<std::string>{"b"}));
    EXPECT_EQ(RememberedMacroChoice(), "b");
}

}  // namespace
