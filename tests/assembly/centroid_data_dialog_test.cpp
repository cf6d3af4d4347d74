// "Part Centroid Information" without its window: the part in hand and the progress, the side
// of parts listed without one, the tolerance as typed, the silkscreen box that follows the layer
// switch, and the settings kept between runs.
#include <gtest/gtest.h>

#include <string>

#include "PartDesignFixture.h"
#include "appsvc/Units.h"
#include "assembly/identify/CentroidDataDialog.h"
#include "platform/Settings.h"

namespace {

// Drives the model behind the centroid window directly: parts are shown one at a time, edits go
// through the model, and the results are read from its fields. The model loads its choices when
// constructed and stores them on Save, and the side for parts listed without one lives outside any
// single model. The fixture therefore deletes the settings section before and after each test, so
// that saved choices do not carry over to the next one.
class CentroidDataDialogTest : public assemblytest::PartDesignTest {
protected:
    CentroidDataDialogTest() : PartDesignTest("centroid_data_dialog") {}
    void SetUp() override
    {
        PartDesignTest::SetUp();
        AppSettings().DeleteSection("Part Centroid Information");
    }
    void TearDown() override
    {
        AppSettings().DeleteSection("Part Centroid Information");
        PartDesignTest::TearDown();
    }
};

TEST_F(CentroidDataDialogTest, NoPartShowsQuestionMarksAPartItsFieldsAndTheProgress)
{
    CPartCentroidDataModel window(*m_table, 4);
    // A null part is allowed and gives question marks, even though the total of 4 is already
    // known.
    window.ShowCentroid(nullptr, 0);
    EXPECT_EQ(window.progress, "Processing centroid ? of ? centroids.");
    EXPECT_EQ(window.refDes, "???");
    EXPECT_EQ(window.rotation, "???");
    CCentroidPart part;
    part.refDes = "U3";
    part.deviceName = "LM358";
    part.partNumber = "PN-7";
    part.location = {254000, -127000};
    // Angles are in thousandths of a degree, so 90500 is shown as 90.5.
    part.rotation = 90500;
    part.side = CENTROID_SIDE_BOTTOM;
    window.ShowCentroid(&part, 2);
    EXPECT_EQ(window.progress, "Processing centroid 2 of 4 centroids.");
    EXPECT_EQ(window.refDes, "U3");
    EXPECT_EQ(window.deviceName, "LM358");
    EXPECT_EQ(window.partNumber, "PN-7");
    // The expected text goes through FormatCoord as well, so the check does not depend on the
    // display unit.
    EXPECT_EQ(window.location, FormatCoord(254000) + "," + FormatCoord(-127000));
    EXPECT_EQ(window.rotation, "90.5");
    // A listed side is shown and cannot be changed.
    EXPECT_FALSE(window.sideTop);
    EXPECT_FALSE(window.sideEnabled);
}

TEST_F(CentroidDataDialogTest, PartsWithoutASideTakeTheSideLastChosen)
{
    // The remembered side is shared by the whole run, so the test sets it to top here and puts it
    // back at the end.
    CentroidSideOfPartsWithout() = true;
    CPartCentroidDataModel window(*m_table, 3);
    bool shownTop = true;
    int switched = 0;
    window.sideLayersChanged = [&](bool top) {
        shownTop = top;
        ++switched;
    };
    CCentroidPart first, second;
    window.ShowCentroid(&first, 1);
    EXPECT_TRUE(window.sideEnabled);
    // Showing a part without a side writes the remembered one into the caller's part, not just
    // into the window.
    EXPECT_EQ(first.side, CENTROID_SIDE_TOP);
    window.ChooseSide(false);
    EXPECT_EQ(first.side, CENTROID_SIDE_BOTTOM);
    EXPECT_FALSE(shownTop);
    // One call in total: ChooseSide reported the switch, while showing the first part had reported
    // nothing.
    EXPECT_EQ(switched, 1);
    window.ShowCentroid(&second, 2);
    EXPECT_EQ(second.side, CENTROID_SIDE_BOTTOM);
    EXPECT_FALSE(window.sideTop);
    CentroidSideOfPartsWithout() = true;
}

TEST_F(CentroidDataDialogTest, ToleranceRefusedBelowZeroTakenAtZero)
{
    CPartCentroidDataModel window(*m_table, 1);
    EXPECT_EQ(window.tolerance, 2540);
    std::string warning;
    EXPECT_FALSE(window.SetToleranceText("-1", warning));
    EXPECT_EQ(warning, "Tolerance must be a positive value!");
    // A refused text leaves the last good tolerance in force.
    EXPECT_EQ(window.tolerance, 2540);
    EXPECT_TRUE(window.SetToleranceText("0", warning));
    EXPECT_EQ(window.tolerance, 0);
    // An accepted text is replaced by its formatted form, and the earlier warning is cleared.
    EXPECT_EQ(window.toleranceText, FormatCoord(0));
    EXPECT_TRUE(warning.empty());
}

TEST_F(CentroidDataDialogTest, SilkscreenBoxFollowsTheLayerSwitchAndSettingsAreKept)
{
    CPartCentroidDataModel window(*m_table, 1);
    EXPECT_TRUE(window.switchLayers);
    EXPECT_TRUE(window.SilkOnTopShown());
    window.switchLayers = false;
    EXPECT_FALSE(window.SilkOnTopEnabled());
    EXPECT_FALSE(window.SilkOnTopShown());
    window.switchLayers = true;
    // The box comes back checked: turning the layer switch off hides the choice but does not lose
    // it.
    EXPECT_TRUE(window.SilkOnTopShown());
    window.detectAdditional = false;
    window.silkOnTop = false;
    window.tolerance = 5080;
    window.Save();
    // A second model sees the values only through the stored settings.
    const CPartCentroidDataModel next(*m_table, 1);
    EXPECT_FALSE(next.detectAdditional);
    EXPECT_FALSE(next.silkOnTop);
    EXPECT_EQ(next.tolerance, 5080);
    // With a default of 1, a missing key would fail here; only a stored 0 passes. The key must
    // match the one Save writes, letter for letter.
    EXPECT_EQ(AppSettings().GetInt("Part Centroid Information", "Automactic Detection", 1), 0);
}

}  // namespace
