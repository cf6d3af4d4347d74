// What the merge window's previews are told: the sides of the selected row, their settings
// prefixes, the measure mode over a cancel, and the information pane with a measuring result.
#include <gtest/gtest.h>

#include <string>

#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/FootPrintMergeList.h"
#include "assembly/footprints/FootPrintMergeSession.h"
#include "core/Session.h"
#include "stencil/StencilShapeSet.h"
#include "stencil/dialogs/FootPrintMergeOwner.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Both libraries hold a footprint MARK with a device M1, and only the import has M2. A merge of
// the two thus gives one device present on both sides and one that the base side lacks, which is
// what the previews have to tell apart.
class FootPrintMergeOwnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        m_design.shapeSets.push_back(std::make_unique<CStencilShapeSet>("Top"));
        CFootPrint* fp = m_design.NewFootPrint();
        fp->name = "MARK";
        fp->NewDevice("M1");
        CFootPrint* in = m_import.NewFootPrint();
        in->name = "MARK";
        in->NewDevice("M1");
        in->NewDevice("M2");
    }
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_folder{"fpmergeowner"};
    CFootPrintLibrary m_design;
    CFootPrintLibrary m_import;
};

TEST_F(FootPrintMergeOwnerTest, PreviewsShowTheSidesOfTheSelectedRow)
{
    CFootPrintMergeSession session(m_design);
    session.Import(m_import);
    CFootPrintMergeList list;
    list.Fill(session.Records());
    // The device rows are needed here: row 0 is the header, row 1 the M1 pair and row 2 the device
    // M2.
    list.ExpandAll(session.Records());
    ASSERT_EQ(list.Rows().size(), 3u) << "header, the M1 pair, M2 imported only";
    CFootPrintMergeOwner owner(session, list);
    // With no selection the owner answers null instead of falling back to the first row.
    EXPECT_EQ(owner.GetCurrentFootPrint(CFootPrintMergeOwner::kBasePreview), nullptr) << "no row selected";
    owner.Select(1);
    EXPECT_EQ(owner.GetCurrentDevice(CFootPrintMergeOwner::kBasePreview)->name, "M1");
    EXPECT_EQ(owner.GetCurrentDevice(CFootPrintMergeOwner::kImportPreview)->name, "M1");
    owner.Select(2);
    EXPECT_EQ(owner.GetCurrentFootPrint(CFootPrintMergeOwner::kBasePreview), nullptr)
        << "the device exists only on the imported side";
    EXPECT_EQ(owner.GetCurrentFootPrint(CFootPrintMergeOwner::kImportPreview)->name, "MARK");
    EXPECT_EQ(owner.GetSettingsPrefix(CFootPrintMergeOwner::kBasePreview), "FPLM Base");
    EXPECT_EQ(owner.GetSettingsPrefix(CFootPrintMergeOwner::kImportPreview), "FPLM Imported");
    EXPECT_EQ(owner.GetCurrentShapeSetName(0), session.CurrentShapeSet());
    // Previews name themselves by their run numbers.
    owner.SetPreviewNumbers(7, 6);
    // The first number stands for the base preview, the second for the imported one. Row 2 is
    // still selected, so 7 gives null and 6 gives MARK, just as the constants did above.
    EXPECT_EQ(owner.GetCurrentFootPrint(7), nullptr);
    EXPECT_EQ(owner.GetCurrentFootPrint(6)->name, "MARK");
    EXPECT_EQ(owner.GetSettingsPrefix(6), "FPLM Imported");
}

TEST_F(FootPrintMergeOwnerTest, EscapeWhileMeasuringEndsTheMeasuringAndThePaneKeepsTheRow)
{
    CFootPrintMergeSession session(m_design);
    session.Import(m_import);
    CFootPrintMergeList list;
    list.Fill(session.Records());
    CFootPrintMergeOwner owner(session, list);
    owner.Select(0);
    owner.Measure().ToggleMode(kToolMeasure);
    owner.SetMeasureResult(CFootPrintMergeOwner::kImportPreview, "Distance: 1.000");
    // A row holds an index into the session's records, so the text is reached in two steps. The
    // measuring result follows on a line of its own.
    EXPECT_EQ(owner.InfoText(), session.Records()[list.Rows()[0]].text + "\r\nDistance: 1.000");
    EXPECT_EQ(owner.GetToolMode(CFootPrintMergeOwner::kImportPreview), kToolMeasure);
    // The argument tells Escape from a real close, and the result says whether the window may
    // close. Escape ends the active mode and returns false.
    EXPECT_FALSE(owner.Cancel(true));
    // The mode is asked of the base preview although the result came from the imported one: both
    // share a single mode.
    EXPECT_EQ(owner.GetToolMode(CFootPrintMergeOwner::kBasePreview), 0);
    EXPECT_EQ(owner.InfoText(), session.Records()[list.Rows()[0]].text) << "the result goes with the mode";
    EXPECT_FALSE(owner.Cancel(true)) << "Escape never closes the window";
    // Without Escape the same call lets the window close.
    EXPECT_TRUE(owner.Cancel(false));
}

}  // namespace

namespace {

// Needs no footprints: switches and modes belong to the owner, so an empty library and an unfilled
// list are enough.
TEST(FootPrintMergeOwnerSwitches, SwitchesAndModeButtons)
{
    CFootPrintLibrary design;
    CFootPrintMergeSession session(design);
    CFootPrintMergeList list;
    CFootPrintMergeOwner owner(session, list);
    EXPECT_FALSE(owner.IsOverlayOn(0));
    // The order is overlay, dimension, annotate. The middle one is off so that a mix-up with a
    // neighbour would show.
    owner.SetSwitches(true, false, true);
    EXPECT_TRUE(owner.IsOverlayOn(1));
    EXPECT_FALSE(owner.IsDimensionOn(0));
    EXPECT_TRUE(owner.IsAnnotateOn(0));
    owner.ToggleDimension();
    owner.ToggleOverlay();
    // Each toggle flips its own switch only: dimension goes from off to on, overlay from on to
    // off.
    EXPECT_TRUE(owner.IsDimensionOn(0));
    EXPECT_FALSE(owner.IsOverlayOn(0));

    // ToggleTool returns the mode in force after the call, 0 meaning none, and both previews then
    // report that mode.
    EXPECT_EQ(owner.ToggleTool(2), 2);
    EXPECT_EQ(owner.GetToolMode(0), 2);
    EXPECT_EQ(owner.GetToolMode(1), 2);
    EXPECT_EQ(owner.ToggleTool(3), 3) << "another mode replaces the active one";
    EXPECT_EQ(owner.ToggleTool(3), 0) << "the active mode's button ends it";
    EXPECT_EQ(owner.ToggleTool(7), 0) << "no such mode";
}

}  // namespace
