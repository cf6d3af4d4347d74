// Quick Add: a line per aperture in display units, the D-code with or without its D, bottom-up,
// the lines that define nothing staying in the box.
#include <gtest/gtest.h>

#include <string>

#include "apertures/ApQuickAdd.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "aplist_fixture.h"

namespace {

class QuickAddTest : public ApListTest {
protected:
    CApertureList list{false};
};

TEST_F(QuickAddTest, ALineDefinesItsApertureInDisplayUnits)
{
    struct Case {
        const char* line;
        int dcode, shape, width, height, rotation, type;
    };
    const Case cases[] = {
        {"D10 R .060", 10, ApShapeRound, 152400, 152400, 0, ApTypeThruHole},
        {"11 R .060", 11, ApShapeRound, 152400, 152400, 0, ApTypeThruHole},
        // Turned a quarter: kept as the upright rectangle.
        {"12 REC .06 .03 90", 12, ApShapeRectangle, 76200, 152400, 0, ApTypeSMT},
        {"  D13\tSQ 0.1  ", 13, ApShapeSquare, 254000, 254000, 0, ApTypeThruHole},
        {"14 OB .05 .02 45.5009", 14, ApShapeOblong, 127000, 50800, 45500, ApTypeSMT},
        {"9999 R +.01", 9999, ApShapeRound, 25400, 25400, 0, ApTypeThruHole},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(ParseQuickAddLine(list, c.line)) << c.line;
        const CAperture* a = list.GetAt(c.dcode);
        ASSERT_NE(a, nullptr) << c.line;
        EXPECT_EQ(a->GetShapeType(), c.shape) << c.line;
        EXPECT_EQ(a->GetWidth(), c.width) << c.line;
        EXPECT_EQ(a->GetHeight(), c.height) << c.line;
        EXPECT_EQ(a->GetRotation(), c.rotation) << c.line;
        EXPECT_EQ(a->GetType(), c.type) << c.line;
    }
}

TEST_F(QuickAddTest, ALineThatDefinesNothingStays)
{
    list.SetShape(20, ApShapeRound, 1000, 1000, 0, -1);
    const char* const refused[] = {
        "20 R .01",  // defined
        "0 R .01", "D R .01", "", "Sample:  10 R .060",
        // Outside the user D-codes: hidden or nowhere.
        "5 R .01", "10000 R .01", "29999 R .01", "40000 R .01",
        // No shape, or one that names nothing.
        "21", "21 ZZZ .01", "21 Custom .01",
        // Sizes and angles out of range.
        "21 R -.01", "21 R 1e300", "21 R .01 .01 1e30",
    };
    for (const char* line : refused) {
        EXPECT_FALSE(ParseQuickAddLine(list, line)) << line;
        for (int d : {0, 5, 21, 29999})
            EXPECT_EQ(list.GetAt(d), nullptr) << line << " D" << d;
    }
    EXPECT_EQ(list.GetWidth(20), 1000);
}

TEST_F(QuickAddTest, ApplyingGoesBottomUpAndLeavesTheRestInOrder)
{
    EXPECT_EQ(ApplyQuickAddText(list, kQuickAddSample), kQuickAddSample);
    const std::string left = ApplyQuickAddText(list, "30 R .01\r\nbad one\r\n30 SQ .02\r\n31 R .03\nagain\n");
    EXPECT_EQ(left, "30 R .01\r\nbad one\r\nagain\n");
    EXPECT_EQ(list.GetShape(30), ApShapeSquare);
    EXPECT_EQ(list.GetShape(31), ApShapeRound);
    EXPECT_EQ(ApplyQuickAddText(list, ""), "");
}

}  // namespace
