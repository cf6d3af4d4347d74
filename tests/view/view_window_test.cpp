// The view window, the scale, the draw limits and clipping.
#include <climits>
#include <cmath>

#include "ViewFixture.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "platform/Settings.h"
#include "support/Units.h"
#include "view/DisplaySettings.h"

using namespace viewtest;

namespace {


}  // namespace

// The aperture size is 0, so the flash's extents shrink to one point with no width to fit. The
// window must then come from a fixed margin of 1,270,000 units a side, half of the 2,540,000 in an
// inch, which puts x at 3,730,000 to 6,270,000.
TEST_F(ViewTest, ASingleFlashGetsHalfAnInchAroundIt)
{
    Define(10, ApShapeRound, 0);
    CLayer* l = Layer(1, kIndexRed);
    ASSERT_TRUE(l->AddFlash(TPt<int>(5000000, -3000000), 10, 0, 0, 0, false));
    l->GetExtents(true);
    CalcLimits();
    const TRct<int> w = ViewWindow();
    EXPECT_EQ(w.x1, 5000000 - 1270000);
    EXPECT_EQ(w.x2, 5000000 + 1270000);
    EXPECT_EQ(w.y1, -3000000 - 1270000);
    EXPECT_EQ(w.y2, -3000000 + 1270000);
}

// No film box size is set here, so the session's own 18 by 14 inches applies. The setting only
// moves the box: uncentred it starts at the origin, centred it reaches 9 and 7 inches to either
// side.
TEST_F(ViewTest, NothingVisibleAndAnEmptyActiveLayerShowTheFilmBox)
{
    struct Case {
        int centred;
        TRct<int> expected;
    } cases[] = {
        {0, TRct<int>(0, 0, 18 * kInch, 14 * kInch)},
        {1, TRct<int>(-9 * kInch, -7 * kInch, 9 * kInch, 7 * kInch)},
    };
    for (const Case& c : cases) {
        // The reset comes first because the loaded flag and the setting are put in after it; each
        // case then starts without the other's window.
        ResetSession();
        GetDesignEnv().DesignLoaded = 1;
        AppSettings().PutInt("Display", "Film Box Centered", c.centred);
        CalcLimits();
        const TRct<int> w = ViewWindow();
        EXPECT_EQ(w, c.expected) << "centred " << c.centred;
    }
}

// The window must equal the extents exactly, with no margin. Two flashes are needed so that the
// extents have both width and height, which the two ASSERT_LT lines confirm; a single point would
// take the half-inch path instead.
TEST_F(ViewTest, HiddenLayersLeaveTheActiveLayersExtents)
{
    Define(10, ApShapeRound, 100000);
    CLayer* l = Layer(2, kIndexRed);
    ASSERT_TRUE(l->AddFlash(TPt<int>(1000000, 1000000), 10, 0, 0, 0, false));
    ASSERT_TRUE(l->AddFlash(TPt<int>(4000000, 2000000), 10, 0, 0, 0, false));
    const TRct<int> e = l->GetExtents(true);
    ASSERT_LT(e.x1, e.x2);
    ASSERT_LT(e.y1, e.y2);
    l->Visibility = 0;
    GetDesignEnv().ActiveLayer = 2;
    CalcLimits();
    EXPECT_EQ(ViewWindow(), e);
}

// The scale is in pixels per database unit. NewScale chooses the side that governs, then rewrites
// the view window so that the other side matches the client. For 100 by 400 the width of 1,000,000
// stays and the height grows to about 4,000,000 around y = 500,000.
TEST_F(ViewTest, TheWidthOrTheHeightGovernsTheScale)
{
    struct Case {
        int cw, ch;
        TRct<int> window;
        double scale;
    } cases[] = {
        // A tall client: the width governs, with the extra pixel.
        {100, 400, TRct<int>(0, 0, 1000000, 1000000), 101.0 / 1000000},
        // A wide client: the height governs, without it.
        {400, 100, TRct<int>(0, 0, 1000000, 1000000), 100.0 / 1000000},
    };
    for (const Case& c : cases) {
        const ViewWindowId w = m_host.AddWindow(c.cw, c.ch);
        SetCurrentView(w, false);
        SetViewWindowRect(c.window);
        EXPECT_TRUE(NewScale());
        EXPECT_DOUBLE_EQ(ViewScale(), c.scale) << c.cw << "x" << c.ch;
        const double firstScale = ViewScale();
        // NewScale returns true only when the scale changed. The first call has already given the
        // window the client's aspect, so a second one must find nothing to do; otherwise each
        // redraw would creep.
        EXPECT_FALSE(NewScale()) << "an unchanged second fit";
        EXPECT_DOUBLE_EQ(ViewScale(), firstScale);
        // The other side is laid around the old centre with the client's aspect.
        const TRct<int> v = ViewWindow();
        EXPECT_NEAR(static_cast<double>(v.y2 - v.y1) / (v.x2 - v.x1), static_cast<double>(c.ch) / c.cw, 1e-3);
    }
}

// The window is 1,000 wide around x = 1,500. Grown to the limit of 40,640 it runs from -18,820 to
// 21,820, and the scale follows the grown width and not the one asked for.
TEST_F(ViewTest, AWindowNarrowerThanTheZoomLimitGrowsToIt)
{
    const int limit = ZoomLimit();
    ASSERT_EQ(limit, 40640);
    const ViewWindowId tall = m_host.AddWindow(100, 400);
    SetCurrentView(tall, false);
    SetViewWindowRect(TRct<int>(1000, 0, 2000, 1000));
    ASSERT_TRUE(NewScale());
    const TRct<int> v = ViewWindow();
    EXPECT_EQ(v.x2 - v.x1, limit);
    // The sum of the edges is twice the centre, which avoids halving an odd number.
    EXPECT_EQ(v.x1 + v.x2, 3000);  // centred where the old one was
    EXPECT_DOUBLE_EQ(ViewScale(), 101.0 / limit);
}

// Window 0 stands for no drawing window. There are no pixels to fit, so the old scale must stay
// exactly as it was, hence the plain equality on doubles.
TEST_F(ViewTest, NoClientAreaNoScale)
{
    SetCurrentView(0, false);
    const double before = ViewScale();
    SetViewWindowRect(TRct<int>(0, 0, 10, 10));
    EXPECT_FALSE(NewScale());
    EXPECT_EQ(ViewScale(), before);
}

TEST_F(ViewTest, DrawLimitsHaveATenthOfAnInchMarginUntilVeryCloseUp)
{
    Show(TRct<int>(0, 0, 64000000, 64000000));
    tagDRAWLIMITS l = DrawLimits();
    EXPECT_EQ(l.x1, -254000);
    EXPECT_EQ(l.y2, 64000000 + 254000);
    // More than 100,000 pixels per inch: no margin.
    const ViewWindowId big = m_host.AddWindow(4000, 4000);
    SetCurrentView(big, false);
    Show(TRct<int>(0, 0, 50000, 50000));
    // A window of 50,000 units on 4,000 pixels is 0.08 pixels per unit, or 203,200 pixels per
    // inch. It is also wider than the zoom limit of 40,640, so fitting doesn't enlarge it.
    ASSERT_GT(ViewScale(), 100000.0 / kInch);
    l = DrawLimits();
    EXPECT_EQ(l.x1, ViewWindow().x1);
    EXPECT_EQ(l.x2, ViewWindow().x2);
}

// ClipLineToDrawLimits returns whether any of the line is left and moves the end points in place.
// In the corner case the line y = x + 100 meets the square only at (0, 100), so it counts as
// visible with both ends on that point. The 32-bit case is 4,294,967,294 long, more than an int
// difference can hold.
TEST_F(ViewTest, LinesAreClippedToTheDrawLimits)
{
    SetDrawLimitsToRect(TRct<int>(0, 0, 100, 100));
    struct Case {
        const char* name;
        TPt<double> a, b;
        int visible;
        TPt<double> ca, cb;
    } cases[] = {
        {"inside", {10, 10}, {90, 50}, 1, {10, 10}, {90, 50}},
        {"both left", {-50, 10}, {-10, 90}, 0, {}, {}},
        {"both above", {10, 150}, {90, 101}, 0, {}, {}},
        {"across a corner", {-10, 90}, {10, 110}, 1, {0, 100}, {0, 100}},
        {"through", {-100, 50}, {200, 50}, 1, {0, 50}, {100, 50}},
        {"diagonal beyond", {-100, -100}, {200, 200}, 1, {0, 0}, {100, 100}},
        {"near the 32-bit limits", {-2147483647.0, 50}, {2147483647.0, 50}, 1, {0, 50}, {100, 50}},
    };
    for (const Case& c : cases) {
        // Copies, because the clip writes its result into them. For an invisible line the end
        // points carry no promise and aren't compared.
        TPt<double> a = c.a, b = c.b;
        ASSERT_EQ(ClipLineToDrawLimits(a, b), c.visible) << c.name;
        if (!c.visible)
            continue;
        EXPECT_NEAR(a.x, c.ca.x, 1e-6) << c.name;
        EXPECT_NEAR(a.y, c.ca.y, 1e-6) << c.name;
        EXPECT_NEAR(b.x, c.cb.x, 1e-6) << c.name;
        EXPECT_NEAR(b.y, c.cb.y, 1e-6) << c.name;
    }
}

// The hypotenuse is x + y = 350, so the window corner (100, 100) lies inside the triangle. The
// result is the square from (50, 50) to (100, 100): four corners plus the first one repeated,
// hence at least 5 points. The input isn't closed, the output is.
TEST_F(ViewTest, PolygonsAreClippedToTheViewWindowWithItsCorners)
{
    SetViewWindowRect(TRct<int>(0, 0, 100, 100));
    // A triangle round the window's upper-right corner: the corner comes in.
    const std::vector<TPt<double>> tri = {{50, 50}, {300, 50}, {50, 300}};
    const std::vector<TPt<double>> out = ClipPolygonToView(tri);
    ASSERT_GE(out.size(), 5u);
    EXPECT_EQ(out.front(), out.back());
    bool corner = false;
    for (const TPt<double>& p : out) {
        EXPECT_GE(p.x, 0);
        EXPECT_LE(p.x, 100);
        EXPECT_GE(p.y, 0);
        EXPECT_LE(p.y, 100);
        corner = corner || (p.x == 100 && p.y == 100);
    }
    EXPECT_TRUE(corner);
    // Outside: nothing; a polygon of far more corners than its input grows its lists.
    EXPECT_TRUE(ClipPolygonToView({{200, 200}, {300, 200}, {300, 300}}).empty());
    // Each of the long edges crosses the whole window between y = 0 and 100 and leaves two points
    // on its sides, so 1,001 corners give roughly twice as many.
    std::vector<TPt<double>> zigzag;
    for (int i = 0; i < 1000; ++i)
        zigzag.emplace_back(i % 2 ? -1e9 : 1e9, i * 0.1);
    zigzag.emplace_back(0, 1e9);
    const std::vector<TPt<double>> z = ClipPolygonToView(zigzag);
    EXPECT_GT(z.size(), zigzag.size());
}

// The step is held between the two settings, and an unusable setting falls back to its default,
// 500 or 20,000. In the last row the maximum of 1,000 lies below the minimum of 3,000, so 100,000
// is cut to 20,000.
TEST_F(ViewTest, ChordStepsAreClampedAndBadSettingsRefused)
{
    struct Case {
        int minSetting, maxSetting, step, expected;
    } cases[] = {
        {500, 20000, 100, 500},   {500, 20000, 50000, 20000},
        {500, 20000, 8000, 8000}, {0, 20000, 100, 500},  // a minimum of 0 would never end an arc
        {-5, -5, 3, 500},         {3000, 1000, 100000, 20000},  // a maximum below the minimum takes the default
    };
    for (const Case& c : cases) {
        ResetSession();
        AppSettings().PutInt("Display", "Min Chord Angle", c.minSetting);
        AppSettings().PutInt("Display", "Max Chord Angle", c.maxSetting);
        EXPECT_EQ(ClampChordStep(c.step), c.expected) << c.minSetting << " " << c.maxSetting << " " << c.step;
    }
}

// Only the value 1 turns the fix on; other nonzero values such as 2 and -3 count as off.
TEST_F(ViewTest, TheDisplayDriverFixFollowsItsSetting)
{
    struct Case {
        int setting;
        bool on;
    } cases[] = {{1, true}, {2, false}, {0, false}, {-3, false}};
    for (const Case& c : cases) {
        ResetSession();
        AppSettings().PutInt("Display", "Intel HD Family", c.setting);
        EXPECT_EQ(UseDisplayDriverFix(), c.on) << c.setting;
    }
}

// The first call claims a colour entry and later calls return the same index until it is released,
// when the entry becomes undefined again.
TEST_F(ViewTest, TheSubstituteBlackIsAFreeGrey)
{
    const int i = GetSubstituteBlack();
    ASSERT_GE(i, 0);
    EXPECT_LE(i, 991);
    EXPECT_EQ(ColorFromIndex(i), MakeRGB(1, 1, 1));
    EXPECT_EQ(GetSubstituteBlack(), i);
    ReleaseSubstituteBlack();
    EXPECT_FALSE(ProgramColors().entries[static_cast<size_t>(i)].defined);
    // With (1, 1, 1) taken, the next grey.
    ProgramColors().entries[10] = {std::nullopt, true, MakeRGB(1, 1, 1)};
    EXPECT_EQ(ColorFromIndex(GetSubstituteBlack()), MakeRGB(2, 2, 2));
}

// One pixel is 1,000 units here, and rows count down from 63. So 1,499 becomes column 1, while
// 1,501 becomes 2 rows up, row 61. The backside view mirrors columns only.
TEST_F(ViewTest, ConversionsRoundToTheNearestPixel)
{
    EXPECT_EQ(WorldToPixel(0.0, 0.0), CPoint(0, 63));
    EXPECT_EQ(WorldToPixel(1499.0, 1501.0), CPoint(1, 61));
    GetEnvironment().BacksideView = true;
    EXPECT_EQ(WorldToPixel(0.0, 0.0), CPoint(63, 63));
    GetEnvironment().BacksideView = false;
    EXPECT_EQ(DbLengthToPixels(10400), 10);
}

TEST_F(ViewTest, LengthsRoundHalfAwayFromZeroAndClampToInt)
{
    // The rounding the view has always had: std::round, then clamped to int.
    auto reference = [](double v) {
        if (std::isnan(v))
            return 0;
        const double r = std::round(v);
        // The clamp comes before the cast, since converting a double outside the int range is
        // undefined.
        return r >= 2147483647.0 ? INT_MAX : r <= -2147483648.0 ? INT_MIN : static_cast<int>(r);
    };
    // 0.49999999999999994 catches rounding done by adding 0.5 and truncating: the sum becomes 1.0
    // and a length of 1 would give 1 pixel instead of 0.
    const double scales[] = {0.5,  0.25, 0.49999999999999994, 0.5000000000000001, 1.5, 2.0, 1e-3, 0.7, 1e9,
                             -0.5, 3.0,  std::nan("")};
    const int lengths[] = {0, 1, -1, 3, -3, 5, 7, -7, 1000, 4294967 / 3, INT_MAX, INT_MIN, INT_MAX - 1, INT_MIN + 1};
    for (double s : scales)
        for (int d : lengths) {
            // The scale is written straight into the state, since no window fit would yield a
            // negative scale or NaN.
            ViewStateRecord().scale = s;
            EXPECT_EQ(DbLengthToPixels(d), reference(static_cast<double>(d) * s)) << d << " at " << s;
        }
    ViewStateRecord().scale = 1.0;
    for (int d : {2147483646, 2147483647, -2147483647, -2147483647 - 1})
        EXPECT_EQ(DbLengthToPixels(d), d);
}
