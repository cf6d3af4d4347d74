/*
 * Checks the extents arithmetic, the zoom limit and the coordinate text against hand-computed
 * values. The repeat switch, the options and the unit settings are session-wide state, so the
 * fixture resets the session around each test. The rectangle helpers take their input as arguments
 * and are checked by value, above all for empty rectangles and for sums that would overflow an
 * int.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "model/DesignExtents.h"

namespace {

using R = TRct<int>;

class Extents : public ::testing::Test {
protected:
    void SetUp() override { ResetSession(); }
    void TearDown() override { ResetSession(); }
};

TEST_F(Extents, RepeatSwitchScopesAndResets)
{
    EXPECT_FALSE(ExtentsIncludeRepeats());
    {
        // The scope object puts back the value it found, not simply false, so nested scopes unwind
        // correctly: off inside on returns to on.
        CRepeatExtentsScope on(true);
        EXPECT_TRUE(ExtentsIncludeRepeats());
        {
            CRepeatExtentsScope off(false);
            EXPECT_FALSE(ExtentsIncludeRepeats());
        }
        EXPECT_TRUE(ExtentsIncludeRepeats());
    }
    EXPECT_FALSE(ExtentsIncludeRepeats());
    // Set without a scope object, the switch stays on until ResetSession clears it.
    EXPECT_FALSE(SetExtentsIncludeRepeats(true));
    ResetSession();
    EXPECT_FALSE(ExtentsIncludeRepeats());
}

TEST_F(Extents, RepeatedExtents)
{
    // The far edge moves by (count - 1) steps. With 2 rows and 3 columns, x2 = 100 + 2 * 200 = 500
    // and y2 = 50 + 1 * 100 = 150. Negative steps move the near edge instead, and products beyond
    // the int range stop at INT_MAX.
    const R e(0, 0, 100, 50);
    struct Case {
        int rows, cols, xs, ys;
        R want;
    } cases[] = {
        {1, 1, 500, 500, R(0, 0, 100, 50)},         {2, 3, 200, 100, R(0, 0, 500, 150)},
        {0, 3, 200, 100, R(0, 0, 100, 50)},  // no rows: one copy
        {2, -1, 200, 100, R(0, 0, 100, 50)},  // no columns: one copy
        {3, 2, -200, -100, R(-200, -200, 100, 50)}, {1000000, 1000000, 1000000, 1000000, R(0, 0, INT_MAX, INT_MAX)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RepeatedExtents(e, c.rows, c.cols, c.xs, c.ys), c.want) << c.rows << "x" << c.cols;
    EXPECT_TRUE(RepeatedExtents(R::Empty(), 2, 2, 10, 10).IsEmptyValue());
    // A layer at a single point on the origin still spans all its copies.
    EXPECT_EQ(RepeatedExtents(R(0, 0, 0, 0), 1, 3, 100, 0), R(0, 0, 200, 0));
}

TEST_F(Extents, ViewRepeatBounds)
{
    // Here the edge moves by the full count: 100 + 3 * 200 = 700 and 50 + 2 * 100 = 250, one step
    // more per axis than RepeatedExtents gives for the same input.
    EXPECT_EQ(ViewRepeatBounds(R(0, 0, 100, 50), 2, 3, 200, 100), R(0, 0, 700, 250));
    EXPECT_TRUE(ViewRepeatBounds(R::Empty(), 2, 3, 200, 100).IsEmptyValue());
}

TEST_F(Extents, ZoomLimitWidening)
{
    // A single point: exactly the zoom limit, centred on the point.
    R point(1000, -2000, 1000, -2000);
    WidenToZoomLimit(point, kDefaultZoomLimit);
    EXPECT_EQ(point, R(1000 - 20320, -2000 - 20320, 1000 + 20320, -2000 + 20320));
    EXPECT_EQ(point.Width(), kDefaultZoomLimit);
    EXPECT_EQ(point.Height(), kDefaultZoomLimit);

    // Wide enough in x, too low in y; an odd shortfall loses its half unit.
    R wide(0, 0, 100000, 1001);
    WidenToZoomLimit(wide, 2000);
    EXPECT_EQ(wide, R(0, -499, 100000, 1500));
    R tall(0, 0, 10, 100000);
    WidenToZoomLimit(tall, 2001);
    EXPECT_EQ(tall, R(-995, 0, 1005, 100000));

    // The upper edge must stop at INT_MAX instead of wrapping negative, while the lower edge still
    // moves.
    R edge(INT_MAX, INT_MAX, INT_MAX, INT_MAX);
    WidenToZoomLimit(edge, kDefaultZoomLimit);
    EXPECT_EQ(edge.x2, INT_MAX);
    EXPECT_EQ(edge.x1, INT_MAX - 20320);
}

TEST_F(Extents, ZoomLimitOption)
{
    EXPECT_EQ(ZoomLimitDbUnits(), kDefaultZoomLimit);
    Options().general.SetInt("Zoom Limit", 2540);
    EXPECT_EQ(ZoomLimitDbUnits(), 2540);
    // Zero and negative settings count as not set and give the default.
    Options().general.SetInt("Zoom Limit", 0);
    EXPECT_EQ(ZoomLimitDbUnits(), kDefaultZoomLimit);
    Options().general.SetInt("Zoom Limit", -5);
    EXPECT_EQ(ZoomLimitDbUnits(), kDefaultZoomLimit);
}

TEST_F(Extents, FormatCoordinateText)
{
    // The text depends on both settings. In inches 2540000 units make 1.0, in millimetres 100000
    // do.
    GetDesignEnv().ViewMetric = 0;
    GetDesignEnv().Units = kUnitInch;
    struct Case {
        int value, width, precision;
        const char* want;
    } cases[] = {
        {1270000, 8, 3, "   0.500"},  // 0.5 inch
        {-31343600, 9, 3, "  -12.340"},  // -12.34 inch
        {31343600, 9, 3, "   12.340"},
        {313577840, 3, 3, "123.456"},  // wider than the width
        {0, 5, 0, "    0"},  // no point: the last digit stays
        {-1270000, 6, 1, "  -0.5"},
        {2540000, 0, 2, "1.00"},
        {25400000, 4, 0, "  10"},
    };
    for (const Case& c : cases) {
        char buf[40];
        EXPECT_STREQ(FormatCoordinateText(buf, sizeof buf, c.value, c.width, c.precision), c.want) << c.value;
    }

    GetDesignEnv().ViewMetric = 1;
    GetDesignEnv().Units = kUnitMillimetre;
    char buf[40];
    EXPECT_STREQ(FormatCoordinateText(buf, sizeof buf, 100000, 6, 2), "  1.00");
    EXPECT_STREQ(FormatCoordinateText(buf, sizeof buf, -250000, 8, 3), "  -2.500");

    // Bounded by the buffer; a null buffer writes nothing.
    char small[5];
    // Four characters and the terminator fit, so "   1.000" is cut after its first digit.
    EXPECT_STREQ(FormatCoordinateText(small, sizeof small, 100000, 8, 3), "   1");
    EXPECT_EQ(FormatCoordinateText(nullptr, 10, 100000, 8, 3), nullptr);
    EXPECT_EQ(FormatCoordinateText(small, 0, 100000, 8, 3), nullptr);
    // Silly widths and decimals are bounded.
    const std::string wide = FormatCoordinateText(buf, sizeof buf, 100000, 100000, 100);
    EXPECT_EQ(wide.size(), sizeof buf - 1);
}

}  // namespace
