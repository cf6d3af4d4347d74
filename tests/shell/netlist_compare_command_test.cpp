// Analysis > Netlist Compare... (1000) and Tools > Netlist > Apply External Net Names (2565)
// through the dispatcher with a scripted "External Netlist Comparison" window and scripted boxes.
#include <functional>

#include "ShellFixture.h"
#include "appsvc/CommandSettings.h"
#include "netlist/external/ExternalNets.h"
#include "netlist/external/NetlistCompareDialog.h"
#include "shell/Dispatcher.h"
#include "shell/NetlistCompareCommand.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

namespace {

struct CompareWindow final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowNetlistCompare(CNetlistCompareDialog& dialog) override
    {
        ++shown;
        if (script)
            script(dialog);
        return run && dialog.Run();
    }
    int shown = 0;
    std::function<void(CNetlistCompareDialog&)> script;
    bool run = true;
};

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
    EXPECT_TRUE(LogHas("No External Net data; cannot perform netlist compare. Import IPC-D-356(A) data first."));
}

TEST_F(NetlistCompareCommandTest, RunStoresTheSettingsAndStartsTheCompare)
{
    CreateExternalNets();
    window.script = [](CNetlistCompareDialog& d) {
        d.opens = false;
        d.assignNetNames = false;
        d.assignUserData = false;
    };
    EXPECT_TRUE(NetlistCompareCommand());
    EXPECT_EQ(window.shown, 1);
    EXPECT_FALSE(CommandSettingsRecords().NetlistCompare.Opens);
    EXPECT_TRUE(CommandSettingsRecords().NetlistCompare.Shorts);
    EXPECT_TRUE(LogHas("Begin Netlist Comparison"));
}

TEST_F(NetlistCompareCommandTest, CloseAndNoWindowLeaveTheSettingsAndRunNothing)
{
    CreateExternalNets();
    for (bool installed : {true, false}) {
        SCOPED_TRACE(installed);
        window.shown = 0;
        window.run = false;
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
    CreateExternalNets();
    HeadlessUiPort().PushAnswer(IdNo);
    DispatchCommand(kCmdToolsNetlistApplyNames);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].request.text,
              "Netlist compare has not been run or was not successful\nApply net names anyway?.");
}

}  // namespace
