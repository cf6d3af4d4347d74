// The preview's colour and notes dialogs: rows only for named entries, picked colours in the
// caller's entries, and notes that round-trip line by line.
#include <gtest/gtest.h>

#include <string>

#include "PreviewFixture.h"
#include "stencil/dialogs/PreviewDialogs.h"

namespace {

class PreviewDialogsTest : public PreviewTest {};

TEST_F(PreviewDialogsTest, AnEntryWithoutANameGetsNoRow)
{
    FootPrintPreviewLegend legend;
    ASSERT_TRUE(Preview().GetLegend(0, legend));
    CPreviewColourDialog dialog(legend);
    // Footprint page: Electrical, HighLight, Annotation, Dimensions.
    ASSERT_EQ(dialog.Rows(), (std::vector<int>{1, 4, 5, 6}));
    dialog.PickColour(0, viewtest::kIndexBlue);
    EXPECT_EQ(legend[1].colour, viewtest::kIndexBlue);
    dialog.PickColour(9, viewtest::kIndexRed);  // no such row: nothing
    EXPECT_EQ(CPreviewColourDialog::VisibleRows(25), 20);
    EXPECT_EQ(CPreviewColourDialog::VisibleRows(8), 8);
}

TEST_F(PreviewDialogsTest, NotesRoundTripLineByLine)
{
    CFootPrint* fp = Show({});
    {
        CFootPrintNotesDialog dialog(*fp);
        EXPECT_EQ(dialog.text, "");
        dialog.text = "first line\r\nsecond line\nthird";
        ASSERT_TRUE(dialog.Ok());
    }
    CFootPrintNotesDialog again(*fp);
    EXPECT_EQ(again.text, "first line\r\nsecond line\r\nthird");
}

}  // namespace
