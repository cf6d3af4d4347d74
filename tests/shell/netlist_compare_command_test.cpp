// Analysis > Netlist Compare... (1000) and Tools > Netlist > Apply External Net Names (2565)
// through the dispatcher with a scripted "External Netlist Comparison" window and scripted boxes.
#include <functional>
#include <string>
#include <utility>

#include "ShellFixture.h"
#include "appsvc/CommandSettings.h"
#include "netlist/external/ExternalNets.h"
#include "netlist/external/NetlistCompareDialog.h"
#include "macro/Macro.h"
#include "macro/MacroRecorder.h"
#include "netlist/testpoints/ExtNetTestPoints.h"
#include "netlist/testpoints/TestPointDialogs.h"
#include "shell/Dispatcher.h"
#include "shell/NetlistCompareCommand.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

namespace {

// Plays the user for every dialog the commands open. Each call notes what the dialog proposed,
// optionally lets a script change its fields, and then presses Run or OK, or closes it when run is
// false. The fixture installs it before each test, so a command goes through its real dialog
// object and leaves its traces in the settings, the log, the boxes and the macro recorder, where
// the tests look for them.
struct CompareWindow final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowNetlistCompare(CNetlistCompareDialog& dialog) override
    {
        ++shown;
        // Read before the script runs, so that it holds the dialog's own proposal and not a
        // scripted change.
        proposed = dialog.TestLayersAvailable();
        if (script)
            script(dialog);
        // With run false the dialog's Run is never called, although the script has already changed
        // its fields. That is how a test closes the window with edits pending.
        return run && dialog.Run();
    }
    bool ShowTestPointsFromExtNets(CTPFromExtNetsDialog& dialog) override
    {
        ++shownTp;
        tpLayers = {dialog.topLayerText, dialog.bottomLayerText};
        return run && dialog.Ok();
    }
    bool ShowTestSetup(CTestSetupDialog& dialog) override
    {
        dialog.top = true;
        // Layer numbers in the dialogs are text. This one comes back as TopTargetLyr 6 in the
        // recorded setup block.
        dialog.topLayerText = "6";
        dialog.bottom = false;
        return run && dialog.Ok();
    }
    bool ShowTestPointGenerate(CTPGenerateDlg& dialog) override { return run && dialog.Ok(); }
    int shown = 0;
    int shownTp = 0;
    std::pair<std::string, std::string> tpLayers;
    bool proposed = false;
    std::function<void(CNetlistCompareDialog&)> script;
    bool run = true;
};

// The compare settings are one shared record that outlives a test. Each test therefore starts from
// default settings, and the previous ones are put back afterwards along with the removal of any
// external nets.
class NetlistCompareCommandTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        RegisterNetlistCompareCommands();
        SetWindowDialogs(&window);
        HeadlessUiPort().Clear();
        m_saved = CommandSettingsRecords().NetlistCompare;
        CommandSettingsRecords().NetlistCompare = tagNLCSETTINGS{};
    }
    void TearDown() override
    {
        CommandSettingsRecords().NetlistCompare = m_saved;
        DeleteExternalNets();
        // The window is a member of the fixture and dies with it, so the installed pointer has to
        // be taken back first.
        SetWindowDialogs(nullptr);
        ShellTest::TearDown();
    }

    CompareWindow window;
    tagNLCSETTINGS m_saved;
};

TEST_F(NetlistCompareCommandTest, WithoutExternalNetsTheWarningComesInsteadOfTheDialog)
{
    DispatchCommand(kCmdAnalysisNetCompare);
    EXPECT_EQ(window.shown, 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].request.text,
              "No External Net data; cannot perform netlist compare.\nImport IPC-D-356(A) data first.");
    // The log carries the box's text on one line, with a blank where the box breaks it.
    EXPECT_TRUE(LogHas("No External Net data; cannot perform netlist compare. Import IPC-D-356(A) data first."));
}

TEST_F(NetlistCompareCommandTest, RunStoresTheSettingsAndStartsTheCompare)
{
    // An external net list without any nets is enough to get past the missing data warning.
    CreateExternalNets();
    window.script = [](CNetlistCompareDialog& d) {
        d.opens = false;
        d.assignNetNames = false;
        // Both assignments are switched off because each of them would ask questions after a
        // compare over no nets. Shorts is left alone and must arrive in the settings still on.
        d.assignUserData = false;
    };
    EXPECT_TRUE(NetlistCompareCommand());
    EXPECT_EQ(window.shown, 1);
    EXPECT_FALSE(CommandSettingsRecords().NetlistCompare.Opens);
    EXPECT_TRUE(CommandSettingsRecords().NetlistCompare.Shorts);
    EXPECT_TRUE(LogHas("Begin Netlist Comparison"));
    EXPECT_TRUE(window.proposed) << "free layers give the test-point layers";
}

// Run records a NETLISTCOMPARE block of the window's choices; replayed from other settings, it sets
// them back and runs the compare again.
TEST_F(NetlistCompareCommandTest, RunRecordsABlockThatRunsTheSameCompare)
{
    CreateExternalNets();
    window.script = [](CNetlistCompareDialog& d) {
        d.opens = false;
        d.padSizes = false;
    };
    MacroRecorderState().text.clear();
    SetMacroRecording(true);
    EXPECT_TRUE(NetlistCompareCommand());
    SetMacroRecording(false);
    const std::string recorded = MacroRecorderState().text;
    // Searching backwards from position 0 can only match at the very start, so a result of 0 means
    // that the text begins with this block.
    EXPECT_EQ(recorded.rfind("NETLISTCOMPARE\n\tShorts\t$$YES\n\tOpens\t$$NO\n", 0), 0u) << recorded;
    EXPECT_NE(recorded.find("\tPadSizeDiff\t$$NO\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("\tGO\nEND\n"), std::string::npos) << recorded;

    // A copy, not a reference: the shared record is reset on the next line, and the replay has to
    // bring these values back.
    const tagNLCSETTINGS chosen = CommandSettingsRecords().NetlistCompare;
    CommandSettingsRecords().NetlistCompare = tagNLCSETTINGS{};
    // The log is emptied so that the "Begin" line checked below can only come from the replay.
    ResetLogList();
    LoadMacroText("MACRO Compare\n" + recorded + "ENDMACRO\n", "compare.mac");
    EXPECT_EQ(RunMacroByName("Compare"), 1);
    GetDesignEnv().MacroRunning = 0;
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage() << "\n" << recorded;
    const tagNLCSETTINGS& replayed = CommandSettingsRecords().NetlistCompare;
    EXPECT_EQ(replayed.Opens, chosen.Opens);
    EXPECT_EQ(replayed.PadSizeDifference, chosen.PadSizeDifference);
    EXPECT_EQ(replayed.Shorts, chosen.Shorts);
    EXPECT_EQ(replayed.TopLayer, chosen.TopLayer);
    EXPECT_TRUE(LogHas("Begin Netlist Comparison"));

    // Closed: nothing recorded.
    MacroRecorderState().text.clear();
    SetMacroRecording(true);
    // The recorder is on and its text empty, so anything found afterwards would have been written
    // by the closed dialog.
    window.run = false;
    EXPECT_FALSE(NetlistCompareCommand());
    SetMacroRecording(false);
    EXPECT_EQ(MacroRecorderState().text, "");
}

// The block is written after the run: an assignment the user refused when asked (it cannot be
// undone) is recorded off, so that the replay, which asks nothing, does not make it either.
TEST_F(NetlistCompareCommandTest, AnAssignmentRefusedWhenAskedIsRecordedOff)
{
    CreateExternalNets();
    // The compare over no nets is not successful: each assignment asks whether to go on anyway,
    // then whether to make it.
    const struct {
        // The answers stand in the order in which the questions come, names before user data. A 0
        // marks a question that is never reached: in the last row No to "anyway" ends the names
        // part, so only three answers are queued after the one for the compare's note.
        int namesAnyway, namesMake, dataAnyway, dataMake;
        bool names, data;
    } cases[] = {
        {IdYes, IdYes, IdYes, IdYes, true, true},
        {IdYes, IdNo, IdYes, IdNo, false, false},
        {IdYes, IdYes, IdYes, IdNo, true, false},
        {IdNo, 0, IdYes, IdYes, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.names) + " " + std::to_string(c.data));
        // Drops boxes and answers of the previous case, which would otherwise shift the order of
        // the answers.
        HeadlessUiPort().Clear();
        // The compare's own note first.
        HeadlessUiPort().PushAnswer(IdOk);
        for (const int answer : {c.namesAnyway, c.namesMake, c.dataAnyway, c.dataMake})
            if (answer != 0)
                HeadlessUiPort().PushAnswer(answer);
        MacroRecorderState().text.clear();
        SetMacroRecording(true);
        EXPECT_TRUE(NetlistCompareCommand());
        SetMacroRecording(false);
        const std::string recorded = MacroRecorderState().text;
        // Nothing may be left over; an answer still waiting would mean that a question was skipped
        // and the later ones got the wrong replies.
        EXPECT_EQ(HeadlessUiPort().PendingAnswers(), 0u);
        const auto yes = [](bool on) { return std::string(on ? "$$YES" : "$$NO"); };
        EXPECT_NE(recorded.find("\tAssignNetNames\t" + yes(c.names) + "\n"), std::string::npos) << recorded;
        EXPECT_NE(recorded.find("\tAssignUserData\t" + yes(c.data) + "\n"), std::string::npos) << recorded;
        // The settings stay as the window left them.
        EXPECT_TRUE(CommandSettingsRecords().NetlistCompare.AssignNetNames);
        // A refusal changes the recorded block only. In the second case the block says $$NO for
        // both assignments while both settings remain on.
        EXPECT_TRUE(CommandSettingsRecords().NetlistCompare.AssignUserData);
    }
}

TEST_F(NetlistCompareCommandTest, CloseAndNoWindowLeaveTheSettingsAndRunNothing)
{
    CreateExternalNets();
    // First a window that is shown and closed, then no window at all. Neither may store settings
    // or start a compare.
    for (bool installed : {true, false}) {
        SCOPED_TRACE(installed);
        window.shown = 0;
        window.run = false;
        // The script turns Shorts off in the dialog, so a closed window that stored its fields
        // would be noticed below.
        window.script = [](CNetlistCompareDialog& d) { d.shorts = false; };
        SetWindowDialogs(installed ? &window : nullptr);
        DispatchCommand(kCmdAnalysisNetCompare);
        EXPECT_EQ(window.shown, installed ? 1 : 0);
        EXPECT_TRUE(CommandSettingsRecords().NetlistCompare.Shorts);
        EXPECT_FALSE(LogHas("Begin Netlist Comparison"));
    }
}

TEST_F(NetlistCompareCommandTest, ApplyNamesFromTheMenuAsksWhenNoCompareSucceeded)
{
    DispatchCommand(kCmdToolsNetlistApplyNames);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].request.text,
              "No External Net data; cannot apply net names.\nImport IPC-D-356(A) data and perform netlist compare "
              "first.");

    HeadlessUiPort().Clear();
    // With external nets present but no compare run, the command asks instead of refusing. The
    // boxes were cleared above so that this question is again the only one.
    CreateExternalNets();
    HeadlessUiPort().PushAnswer(IdNo);
    DispatchCommand(kCmdToolsNetlistApplyNames);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].request.text,
              "Netlist compare has not been run or was not successful\nApply net names anyway?.");
}

TEST_F(NetlistCompareCommandTest, FromExternalNetsShowsTheProposalAndCreatesAfterOk)
{
    int top = -1, bottom = -1;
    // The same choice is made here directly, to know what the dialog should propose. Layer indexes
    // start at 0 but the dialog shows them from 1, so index 5 would appear as "6". The settings
    // keep the index itself.
    ASSERT_TRUE(ChooseExtNetTestLayers(*GetLayerTable(), top, bottom));
    DispatchCommand(kCmdToolsTestPointFromExtNets);
    EXPECT_EQ(window.shownTp, 1);
    EXPECT_EQ(window.tpLayers, std::make_pair(std::to_string(top + 1), std::to_string(bottom + 1)));
    EXPECT_EQ(CommandSettingsRecords().NetlistCompare.TopLayer, top);
    // OK starts the creation: without external nets it says so.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].request.text,
              "No External Net data; cannot create test points from external net data.\nImport IPC-D-356(A) data "
              "and perform netlist compare first.");
    window.run = false;
    HeadlessUiPort().Clear();
    EXPECT_FALSE(TestPointsFromExtNetsCommand());
    EXPECT_TRUE(Boxes().empty()) << "cancelled: nothing created";
}

// Test Setup records its settings block after OK, the generation its block with GO (so that a
// replay generates); a cancelled dialog records nothing.
TEST_F(NetlistCompareCommandTest, TestPointDialogsRecordTheirBlocks)
{
    // Recording stays on through all three dialogs. The text is cleared between them, so each
    // check sees one block only.
    SetMacroRecording(true);
    EXPECT_TRUE(TestPointSetupCommand());
    const std::string setup = MacroRecorderState().text;
    EXPECT_EQ(setup.rfind("TESTPOINTSETUP\n\tFlyingProbe\t$$YES\n\tTopActive\t$$YES\n", 0), 0u) << setup;
    EXPECT_NE(setup.find("\tTopTargetLyr\t6\n"), std::string::npos);
    EXPECT_EQ(setup.substr(setup.size() - 4), "END\n");
    MacroRecorderState().text.clear();
    EXPECT_TRUE(TestPointGenerateCommand());
    const std::string generation = MacroRecorderState().text;
    EXPECT_EQ(generation.rfind("TESTPOINTGENERATION\n\tEndPointsOnly\t", 0), 0u) << generation;
    EXPECT_NE(generation.find("\tGO\nEND\n"), std::string::npos) << generation;
    MacroRecorderState().text.clear();
    window.run = false;
    EXPECT_FALSE(TestPointSetupCommand());
    EXPECT_EQ(MacroRecorderState().text, "");
    SetMacroRecording(false);
}

}  // namespace
