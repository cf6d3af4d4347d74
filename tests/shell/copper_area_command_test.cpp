// Analysis > Copper Area through its command number: the dialog's answers, the report shown in
// the report window, and the window picked with two points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShellFixture.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "fab/CopperArea.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "platform/Clock.h"
#include "platform/Settings.h"
#include "shell/CommandState.h"
#include "shell/CopperAreaCommand.h"
#include "shell/Dispatcher.h"
#include "shell/WindowDialogs.h"

namespace {

// 25.4 mm at 100000 units each.
constexpr int kCopperInchUnits = 2540000;

struct CopperDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    // What the command proposes is copied before the test's answers overwrite it. On Cancel the
    // function returns early, so the dialog keeps its proposals and is not accepted.
    bool ShowCopperArea(CCopperDialog& dialog) override
    {
        openedLayers = dialog.layers;
        openedNc = dialog.ncLayer;
        ++opened;
        if (!ok)
            return false;
        dialog.layers = layers;
        dialog.byWindow = byWindow;
        dialog.Accept();
        return true;
    }
    void ShowTextReport(const std::string& title, const std::vector<std::string>& lines) override
    {
        titles.push_back(title);
        reports.push_back(lines);
    }
    bool ok = true;
    std::string layers = "1";
    bool byWindow = false;
    int opened = 0;
    std::string openedLayers, openedNc;
    std::vector<std::string> titles;
    std::vector<std::vector<std::string>> reports;
};

// Layer 1 gets two equal squares whose centres are 2 inches apart, far enough for a window to hold
// one without the other.
class CopperAreaCommandTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetClock(&clock);
        // The square is half an inch wide, so each flash covers 0.25 square inches and the two
        // together 0.5.
        m_table->GetApertureList()->SetAperture(30, new CApSquare(kCopperInchUnits / 2));
        CLayer* l = m_table->GetLayer(0);
        l->Visibility = 1;
        ASSERT_TRUE(l->AddFlash(TPt<int>(0, 0), 30, 0, 0, 0, false));
        ASSERT_TRUE(l->AddFlash(TPt<int>(2 * kCopperInchUnits, 0), 30, 0, 0, 0, false));
        l->GetExtents(true);
        SetWindowDialogs(&dialogs);
    }
    void TearDown() override
    {
        if (IsCommandActive())
            EndActiveCommand();
        SetWindowDialogs(nullptr);
        SetClock(nullptr);
        // The command stores its choices in the settings, which outlast a test. Without this a
        // later test would not see the dialog open with nothing chosen.
        for (const char* entry : {"Layers", "WindowMode", "UseDrill"})
            AppSettings().DeleteEntry("Copper Area", entry);
        ShellTest::TearDown();
    }
    // Hides the base class's Type in order to let 600 ms pass after each point, so the next one is
    // not taken for the same click.
    void Type(int x, int y)
    {
        ShellTest::Type(x, y);
        clock.AdvanceMs(600);
    }
    // The total is the number after the last colon of the last line; stod skips the blanks before
    // it and ignores text after it. The report must not be empty, as back() needs a line.
    static double Total(const std::vector<std::string>& lines)
    {
        return std::stod(lines.back().substr(lines.back().rfind(':') + 1));
    }
    CopperDialogs dialogs;
    CFixedClock clock{CFixedClock::MakeTime(2027, 1, 1), 1000};
};

}  // namespace

TEST_F(CopperAreaCommandTest, TheDialogsLayersAreMeasuredAndTheReportShown)
{
    DispatchCommand(kCmdCopperArea);
    ASSERT_EQ(dialogs.opened, 1);
    // Nothing chosen before: all visible layers; layer 2 is the design's NC layer.
    EXPECT_EQ(dialogs.openedLayers, "<All Visible>");
    // Layers are numbered from 1 in the dialog and the report, and from 0 in the table.
    EXPECT_EQ(dialogs.openedNc, "2");
    ASSERT_EQ(dialogs.reports.size(), 1u);
    EXPECT_EQ(dialogs.titles[0], "Copper Area");
    const std::vector<std::string>& lines = dialogs.reports[0];
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[5].substr(0, 5), "L1   ");
    // Two squares of 0.25 each; the tolerance leaves room for a measurement that is not exact.
    EXPECT_NEAR(Total(lines), 0.5, 0.002);
    EXPECT_EQ(AppSettings().GetString("Copper Area", "Layers"), "1");

    // Cancelled: nothing measured.
    dialogs.ok = false;
    DispatchCommand(kCmdCopperArea);
    EXPECT_EQ(dialogs.reports.size(), 1u);
}

// OK gives no report here; it starts a command that waits for corners. The first window runs from
// -1 to 1 inch, while the second flash begins at 1.75 inches, so only 0.25 is measured.
TEST_F(CopperAreaCommandTest, ByWindowMeasuresEachPickedWindow)
{
    dialogs.byWindow = true;
    DispatchCommand(kCmdCopperArea);
    EXPECT_TRUE(dialogs.reports.empty());
    ASSERT_TRUE(IsCommandActive());
    // The window round the first flash only, then a window of no height.
    Type(-kCopperInchUnits, -kCopperInchUnits);
    Type(kCopperInchUnits, kCopperInchUnits);
    ASSERT_EQ(dialogs.reports.size(), 1u);
    EXPECT_NEAR(Total(dialogs.reports[0]), 0.25, 0.002);
    // The two corners differ in x alone. The window has no area but still produces a report, with
    // a total of exactly 0, and the command goes on waiting.
    Type(-kCopperInchUnits, 0);
    Type(kCopperInchUnits, 0);
    ASSERT_EQ(dialogs.reports.size(), 2u);
    EXPECT_EQ(Total(dialogs.reports[1]), 0.0);
    EXPECT_TRUE(IsCommandActive());
}

// Three holes are drilled with the same tool, two plated and one not. The settings are filled in
// directly and not through the dialog's answers.
TEST_F(CopperAreaCommandTest, UseDrillAddsTheBarrelsOfPlatedHoles)
{
    CLayer* nc = m_table->GetLayer(1);
    CNCToolTable* tools = m_table->NewNCToolTable("Drill", 0);
    ASSERT_NE(tools, nullptr);
    tools->AddSimpleTool(1, 0, kCopperInchUnits / 25, 0, 0);  // 0.04 in
    ASSERT_TRUE(nc->SetNCToolTable(tools));
    ASSERT_TRUE(nc->AddDrill({0, 0}, 1, 1, 0, 0, 0, false));
    ASSERT_TRUE(nc->AddDrill({kCopperInchUnits, 0}, 1, 1, 0, 0, 0, false));
    ASSERT_TRUE(nc->AddDrill({-kCopperInchUnits, 0}, 1, 0, 0, 0, 0, false));  // asked non-plated
    nc->GetExtents(true);
    tagCOPPERAREA& settings = GetDesignEnv().CopperArea;
    settings.Layers = "1";
    settings.UseDrill = 1;
    // An index from 0; the same layer appears as L2 in the report.
    settings.NcLayer = 1;
    settings.BoardThickness = kCopperInchUnits / 20;  // 0.05 in
    RunCopperAreaCommand(-1, nullptr);
    ASSERT_EQ(dialogs.reports.size(), 1u);
    const std::vector<std::string>& lines = dialogs.reports[0];
    // One line more than the report without drills: the barrels get a row of their own right after
    // the row of L1.
    ASSERT_EQ(lines.size(), 9u);
    // 7 characters for the layer prefix and 13 for the label.
    EXPECT_EQ(lines[6].substr(0, 7 + 13), "L2   : <PTH Barrels>");
    // The wall of a hole is pi times diameter times board thickness, about 0.00628 square inches,
    // so two give 0.01257. Counting the third hole would give 0.01885, well outside the tolerance
    // of 0.0001.
    const double barrels = 2 * 3.14159265358979 * 0.04 * 0.05;
    EXPECT_NEAR(std::stod(lines[6].substr(lines[6].rfind(':') + 1)), barrels, 1e-4);
    EXPECT_TRUE(LogHas("<PTH Barrels> 2 - area: "));
}
