// "Test Fixture File Creation": proposed names, stored names first, the grid plate always made,
// the side switch keeping what was typed, and OK storing both sides.
#include <gtest/gtest.h>

#include <string>

#include "appsvc/DefaultRecords.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "netlist/testpoints/FixtureSaveDialog.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Builds the save dialog from a settings record and a design path, then checks its fields
// directly, with no window shown. Stored values go into the dialog's text fields when it is
// constructed, edits stay in the dialog across side switches, and Ok() writes them to the
// settings. A test therefore has to fill m_settings before constructing the dialog and read
// results from it after Ok().
class FixtureSaveDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        m_settings.ResetSides();
    }
    void TearDown() override { ResetSession(); }

    pxtest::TempFolder m_folder{"fixturedlg"};
    tagTESTPOINTSETTINGS m_settings;
};

TEST_F(FixtureSaveDialogTest, ProposesNamesFromTheDesign)
{
    // The directory and extension are dropped from the path, so "board" is the stem of each
    // proposed name.
    CFixtureSaveDialog dialog(m_settings, "/data/jobs/board.prdx");
    EXPECT_EQ(dialog.plates[3].file, "board_TopGuide3.drl");
    EXPECT_EQ(dialog.plates[0].file, "board_TopGrid.drl");
    EXPECT_EQ(dialog.plates[6].file, "board_TopBoard.drl");
    EXPECT_EQ(dialog.mapFile, "board_TopMap.txt");
    EXPECT_EQ(dialog.netlistFile, "board.net");
    EXPECT_STREQ(dialog.SideButtonText(), "Bottom Side >");
    dialog.ToggleSide();
    EXPECT_EQ(dialog.plates[0].file, "board_BotGrid.drl");
    EXPECT_EQ(dialog.mapFile, "board_BotMap.txt");
    EXPECT_STREQ(dialog.SideButtonText(), "< Top Side");
}

TEST_F(FixtureSaveDialogTest, StoredNamesComeFirst)
{
    m_settings.Top.Plates[2].FileName = "/cam/Guide-Two.DRL";
    m_settings.Top.MapFile = "/cam/Top.Map";
    m_settings.NetlistFile = "/cam/Board.NL";
    CFixtureSaveDialog dialog(m_settings, "board.prdx");
    EXPECT_EQ(dialog.plates[2].file, "/cam/Guide-Two.DRL");
    EXPECT_EQ(dialog.mapFile, "/cam/Top.Map");
    EXPECT_EQ(dialog.netlistFile, "/cam/Board.NL");
}

TEST_F(FixtureSaveDialogTest, PlatesAndSidesKeepWhatWasTyped)
{
    // A negative stored distance must appear as zero, and the thickness of 0.3 stored beside it is
    // expected to show as zero too.
    m_settings.Top.Plates[1].Distance = -1.0;
    m_settings.Top.Plates[1].Thickness = 0.3;
    CFixtureSaveDialog dialog(m_settings, "board.prdx");
    EXPECT_EQ(dialog.plates[1].distance, FormatCoord(0));
    EXPECT_EQ(dialog.plates[1].thickness, FormatCoord(0));
    EXPECT_FALSE(dialog.PlateCheckEnabled(0));
    EXPECT_TRUE(dialog.PlateEditsEnabled(0));
    // Plate 0 can be edited but not switched off, so this call must leave it enabled.
    dialog.SetPlateEnabled(0, false);
    EXPECT_TRUE(dialog.plates[0].enabled);
    dialog.SetPlateEnabled(2, true);
    EXPECT_TRUE(dialog.PlateEditsEnabled(2));
    dialog.SetPlateEnabled(2, false);
    EXPECT_FALSE(dialog.PlateEditsEnabled(2));

    dialog.SetPlateEnabled(1, true);
    dialog.plates[1].distance = FormatCoord(1270000);
    dialog.plates[1].file = "Typed.drl";
    dialog.ToggleSide();
    // Changed while the bottom side is showing, so after the second toggle only the dialog's copy
    // of the hidden side holds it.
    dialog.plates[4].enabled = true;
    dialog.ToggleSide();
    EXPECT_EQ(dialog.plates[1].file, "Typed.drl");
    EXPECT_EQ(dialog.plates[1].distance, FormatCoord(1270000));
    EXPECT_TRUE(dialog.plates[1].enabled);
    dialog.ipc356A = true;
    dialog.netlistFile = "Nets.NL";
    dialog.Ok();
    EXPECT_EQ(m_settings.Top.Plates[1].FileName, "Typed.drl");
    // 1270000 coordinate units are stored as 0.5, which is 2540000 units to one stored unit.
    EXPECT_DOUBLE_EQ(m_settings.Top.Plates[1].Distance, 0.5);
    EXPECT_TRUE(m_settings.Bottom.Plates[4].Enabled);
    // Nobody typed this name: the proposal for the bottom side is stored as it stands.
    EXPECT_EQ(m_settings.Bottom.MapFile, "board_BotMap.txt");
    EXPECT_EQ(m_settings.NetlistFile, "Nets.NL");
    EXPECT_TRUE(m_settings.Ipc356A);
}

}  // namespace
