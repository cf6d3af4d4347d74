/*
 * Checks the text that describes an item and the arithmetic that decides how a rectangle is
 * brought into view. DescribeItem takes layer numbers counted from 1, while Flash and Layer count
 * from 0, so an item flashed on layer 0 is described as layer 1. RectFillsView tells whether a
 * padded rectangle already fills enough of the view, and FitRectToWindowAspect grows a rectangle
 * to the window's proportions. The fitting tests set the "Zoom Limit" option first, since it gives
 * the smallest size the result may have.
 */
#include <gtest/gtest.h>

#include <string>

#include "AnalysisFixture.h"
#include "analysis/ItemText.h"
#include "appsvc/Options.h"
#include "apertures/ApShapes.h"
#include "appsvc/Units.h"

namespace {

using ItemTextTest = AnalysisTest;

TEST_F(ItemTextTest, FlashShowsOnePositionInShortFormAndNoSecondInLongForm)
{
    m_apertures->SetAperture(10, new CApRound(5080));
    Flash(0, 100000, 200000, 10);
    const std::string x = FormatCoord(100000), y = FormatCoord(200000);

    const std::string shortText = DescribeItem(1, 0, false);
    EXPECT_NE(shortText.find("X: " + x + ", Y: " + y), std::string::npos) << shortText;
    EXPECT_EQ(shortText.find("X1:"), std::string::npos) << shortText;
    // rfind with start position 0 can match only at the very beginning, so this asks whether the
    // text starts with the aperture.
    EXPECT_EQ(shortText.rfind("D10:Round:", 0), 0u) << shortText;
    EXPECT_NE(shortText.find("\nL1:"), std::string::npos) << shortText;
    EXPECT_NE(shortText.find("Net: -none-, Index: 0"), std::string::npos) << shortText;
    EXPECT_NE(shortText.find("\nVia: No"), std::string::npos) << shortText;

    const std::string longText = DescribeItem(1, 0, true);
    EXPECT_NE(longText.find("X2:    n/a\nY2:    n/a"), std::string::npos) << longText;
    EXPECT_NE(longText.find("Type:  Flash"), std::string::npos) << longText;
    EXPECT_NE(longText.find("Shape: Round"), std::string::npos) << longText;
}

TEST_F(ItemTextTest, DrawShowsBothEnds)
{
    m_apertures->SetAperture(11, new CApRound(2540));
    ASSERT_TRUE(Layer(2)->AddDraw(TPt<int>(0, 0), TPt<int>(254000, 0), 11, 0, 0, 0, false));
    const std::string text = DescribeItem(3, 0, false);
    EXPECT_NE(text.find("X1: " + FormatCoord(0) + ", Y1: " + FormatCoord(0) + ", X2: " + FormatCoord(254000)),
              std::string::npos)
        << text;
}

TEST_F(ItemTextTest, NothingToDescribeGivesEmptyText)
{
    Flash(0, 0, 0);
    // Only layer 1 has an item, at position 0. The rows try layer 0, which is below the first
    // number, a negative layer, positions after and before the item, a layer beyond the table, and
    // layer 2, which exists but is empty.
    struct Case {
        int layer, index;
    } cases[] = {{0, 0}, {-5, 0}, {1, 1}, {1, -1}, {100000, 0}, {2, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(DescribeItem(c.layer, c.index, true), "") << c.layer << "/" << c.index;
}

TEST_F(ItemTextTest, RectFillsViewDecidesBetweenHighlightAndZoom)
{
    const int inch = 2540000;
    const TRct<int> view(0, 0, 2 * inch, 2 * inch);
    // A rectangle that leaves the view on any side gives false, however large it is. The last two
    // rows differ only in the window's height, so the window's shape alone changes the answer.
    struct Case {
        TRct<int> r;
        int width, height;
        bool fills;
    } cases[] = {
        {view, 800, 800, true},  // equal to the view: the padding makes it larger
        {TRct<int>(0, 0, 2 * inch + 1, 2 * inch), 800, 800, false},  // sticks out by one unit
        {TRct<int>(-1, 0, inch, inch), 800, 800, false},
        {TRct<int>(inch, inch, inch, inch), 800, 800, false},  // a point: about 1 percent
        {TRct<int>(0, 0, inch + inch / 3, inch + inch / 3), 800, 800, true},  // about 54 percent
        {TRct<int>(0, 0, inch / 2, inch / 2), 800, 800, false},  // about 12 percent
        {TRct<int>(0, 0, 2 * inch, inch / 10), 800, 800, true},  // widened to the window's shape
        {TRct<int>(0, 0, 2 * inch, inch / 10), 800, 100, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RectFillsView(c.r, 40, view, c.width, c.height), c.fills)
            << c.r.x1 << "," << c.r.y1 << "-" << c.r.x2 << "," << c.r.y2 << " in " << c.width << "x" << c.height;
}

TEST_F(ItemTextTest, FittingKeepsTheCentreAndTakesTheWindowShape)
{
    Options().general.SetInt("Zoom Limit", 100);  // below the sides that stay
    TRct<int> wide(0, 0, 1000, 100);
    FitRectToWindowAspect(wide, 200, 100);  // the window is taller than the rectangle
    // The width of 1000 stays and a 2:1 window needs a height of 500. Around the old centre y = 50
    // that gives -200 to 300.
    EXPECT_EQ(wide, TRct<int>(0, -200, 1000, 300));
    TRct<int> tall(0, 0, 100, 1000);
    FitRectToWindowAspect(tall, 100, 100);
    EXPECT_EQ(tall, TRct<int>(-450, 0, 550, 1000));
}

TEST_F(ItemTextTest, FittingNeverGoesBelowTheZoomLimit)
{
    Options().general.SetInt("Zoom Limit", 2540);
    TRct<int> wide(0, 0, 1000, 100);
    FitRectToWindowAspect(wide, 200, 100);  // the width stays, grown to the limit first
    // The width grows from 1000 to 2540 around x = 500, giving -770 to 1770. Half of that, 1270,
    // is the height around y = 50, giving -585 to 685.
    EXPECT_EQ(wide, TRct<int>(-770, -585, 1770, 685));
    TRct<int> tall(0, 0, 100, 1000);
    FitRectToWindowAspect(tall, 100, 100);  // the height stays
    EXPECT_EQ(tall, TRct<int>(-1220, -770, 1320, 1770));
    TRct<int> large(0, 0, 5000, 100);
    FitRectToWindowAspect(large, 200, 100);
    // 5000 is above the limit, so only the shape counts: a height of 2500 around y = 50.
    EXPECT_EQ(large, TRct<int>(0, -1200, 5000, 1300));

    // A point in a view of two inches still asks to be zoomed to (the default limit).
    Options().general.SetInt("Zoom Limit", 0);
    const int inch = 2540000;
    EXPECT_FALSE(RectFillsView(TRct<int>(inch, inch, inch, inch), 40, TRct<int>(0, 0, 2 * inch, 2 * inch), 800, 800));
}

}  // namespace
