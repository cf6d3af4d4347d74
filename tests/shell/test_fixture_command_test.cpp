// Snap To Grid (2635) and Save Files... (2660) through the dispatcher: the snap check before the
// dialog, the files after it, the recorded TESTPOINTSAVEFIXTURE block and its replay keywords.
#include <fstream>
#include <sstream>
#include <string>

#include "ShellFixture.h"
#include "appsvc/DefaultRecords.h"
#include "core/StringTable.h"
#include "macro/MacroRecorder.h"
#include "netlist/testpoints/FixtureSaveDialog.h"
#include "netlist/testpoints/TestPointSnap.h"
#include "netlist/testpoints/TestPointStagger.h"
#include "shell/StaggerCommand.h"
#include "shell/Dispatcher.h"
#include "shell/NetlistCompareCommand.h"
#include "shell/WindowDialogs.h"

namespace {

std::string FxcRead(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return in ? s.str() : "<none>";
}

struct FixtureWindow final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowFixtureSave(CFixtureSaveDialog& dialog) override
    {
        ++shown;
        proposedMap = dialog.mapFile;
        dialog.plates[0].file = folder + "/Top_Grid.DRL";
        dialog.plates[1].file = folder + "/Top_Guide1.DRL";
        dialog.SetPlateEnabled(1, true);
        dialog.plates[0].distance = "1";
        dialog.plates[1].distance = "0.5";
        dialog.mapFile = folder + "/Top.MAP";
        dialog.netlistFile = folder + "/Board.NL";
        dialog.Ok();
        return true;
    }
    bool ShowStagger(CStaggerDlg& dialog) override
    {
        dialog.window = staggerWindow;
        dialog.Ok();
        return true;
    }
    bool staggerWindow = false;
    std::string folder;
    std::string proposedMap;
    int shown = 0;
};

class FixtureCommandTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        RegisterNetlistCompareCommands();
        window.folder = m_folder.Path();
        SetWindowDialogs(&window);
        HeadlessUiPort().Clear();
        tagTESTPOINTSETTINGS& tp = DefaultRecords().TestPoints;
        tp.ResetSides();
        tp.FlyingProbe = false;
        tp.Top.SetTargetLayer(5);
        tp.Bottom.Active = false;
        GetDesignEnv().DesignName = "/jobs/board.prdx";
        ASSERT_TRUE(m_table->GetLayer(5)->AddFlash(TPt<int>(2540000, 2540000), 10, 0, StringId("N1"),
                                                   StringId("0:1"), false));
    }
    void TearDown() override
    {
        DropTestSnapData();
        SetWindowDialogs(nullptr);
        ShellTest::TearDown();
    }
    FixtureWindow window;
};

TEST_F(FixtureCommandTest, SaveWantsASnapThenWritesAndRecords)
{
    DispatchCommand(kCmdToolsTestPointSave);
    EXPECT_EQ(window.shown, 0);
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back().request.text, "Test Point layer not snapped.");

    HeadlessUiPort().Clear();
    DispatchCommand(kCmdToolsTestPointSnap);
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back().request.text, "mapped: 1, unmapped: 0  (%100.0)\n");

    SetMacroRecording(true);
    DispatchCommand(kCmdToolsTestPointSave);
    EXPECT_EQ(window.shown, 1);
    EXPECT_EQ(window.proposedMap, "board_TopMap.txt");
    const std::string recorded = MacroRecorderState().text;
    SetMacroRecording(false);
    EXPECT_EQ(recorded.rfind("TESTPOINTSAVEFIXTURE\n", 0), 0u) << recorded;
    EXPECT_NE(recorded.find("\tTopMapFile\t\"" + m_folder.Path() + "/Top.MAP\"\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("\tTopPlate\t1, 1, 0.5, 0, \"" + m_folder.Path() + "/Top_Guide1.DRL\"\n"),
              std::string::npos)
        << recorded;
    EXPECT_NE(recorded.find("\tTopPlate\t2, 0, 0, 0, \"board_TopGuide2.drl\"\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("\tGO\nEND\n"), std::string::npos) << recorded;

    EXPECT_EQ(FxcRead(m_folder.Path() + "/Top.MAP"), "1  010000,010000  010000,010000  \n");
    EXPECT_EQ(FxcRead(m_folder.Path() + "/Board.NL"), "NET N1\n 010000,010000");
    EXPECT_EQ(FxcRead(m_folder.Path() + "/Top_Guide1.DRL").rfind("M48\n", 0), 0u);
}

// Stagger through the dispatcher: the dialog, the run over the test layer, the recorded block.
TEST_F(FixtureCommandTest, StaggerMovesClosePointsAndRecords)
{
    RegisterStaggerCommand();
    CLayer* top = m_table->GetLayer(0);
    CLayer* tp = m_table->GetLayer(5);
    tp->Clear(false);
    for (const int y : {0, 100000}) {
        ASSERT_TRUE(top->AddFlash(TPt<int>(0, y), 20, 0, 0, 0, false));
        ASSERT_TRUE(tp->AddTestPoint(top->GetLastItem(), TPt<int>(0, y), 25400));
    }
    m_apertures->SetShape(20, ApShapeRound, 60000, 60000, 0, -1);
    SetMacroRecording(true);
    DispatchCommand(kCmdToolsTestPointStagger);
    const std::string recorded = MacroRecorderState().text;
    SetMacroRecording(false);
    EXPECT_EQ(recorded.rfind("TESTPOINTSTAGGER\n\tSide\t\"Top\"\n", 0), 0u) << recorded;
    EXPECT_NE(recorded.find("\tWindow\t$$NO\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("\tGO\nEND\n"), std::string::npos) << recorded;
    ASSERT_NE(tp->GetItem(1), nullptr);
    EXPECT_NE(tp->GetItem(1)->GetLocation(), TPt<int>(0, 100000));
}

}  // namespace
