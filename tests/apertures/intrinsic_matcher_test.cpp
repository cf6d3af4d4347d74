// Custom apertures recognised as standard shapes, and custom D-codes converted into them.
#include <gtest/gtest.h>

#include <cmath>
#include "libs/polygon/ZandroPoly.h"
#include <memory>
#include <string>
#include <vector>

#include "apertures/ApPorts.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "apertures/IntrinsicMatcher.h"
#include "appsvc/Options.h"
#include "aplist_fixture.h"

namespace {

// Draws pads as primitive lists, with 100000 units to the millimetre, and checks which standard
// aperture the matcher makes of them. The helpers build points, turn them and round them into
// primitives; Match wraps the list in a custom definition and runs a matcher whose tolerance has
// been set up. Later tests put definitions into an aperture list and convert the D-codes that
// refer to them, checking shapes, log texts and messages. Settings and the registered shape
// recogniser are shared state outside the matcher, so the tests that touch them depend on the
// order of their calls.
constexpr int kMm = 100000;

// Returns a bare primitive that belongs to the caller until it is linked into a list or given to a
// graphic. Exposure keeps its default, which draws; holes set it to 0 themselves.
tagADPRIM* CirclePrim(int d, int x = 0, int y = 0)
{
    auto* c = new tagADCIRCLE;
    c->diameter = d;
    c->x = x;
    c->y = y;
    return c;
}

// Needs at least one point, since the first is repeated to close the outline. Coordinates are
// rounded to whole units, so turned shapes are off by up to half a unit per axis, which is why
// sizes are compared within 2.
tagADPRIM* PolygonPrim(const std::vector<std::pair<double, double>>& pts, int exposure = 1)
{
    auto* p = new tagADPOLYGON;
    for (const auto& q : pts)
        p->pts.push_back({static_cast<int>(std::lround(q.first)), static_cast<int>(std::lround(q.second))});
    p->pts.push_back(p->pts.front());
    // Taken after the closing point is added, hence the minus one: a rectangle has 5 points and n
    // = 4.
    p->n = static_cast<int>(p->pts.size()) - 1;
    p->exposure = exposure;
    return p;
}

// Turns counter-clockwise about the origin. The points come in by value, so the caller's list
// stays as it was.
std::vector<std::pair<double, double>> Turned(std::vector<std::pair<double, double>> pts, double degrees)
{
    const double a = degrees * 3.14159265358979323846 / 180.0;
    // The new pair is complete before it is assigned, so the second coordinate is still computed
    // from the old first one.
    for (auto& p : pts)
        p = {p.first * std::cos(a) - p.second * std::sin(a), p.first * std::sin(a) + p.second * std::cos(a)};
    return pts;
}

// Corners run counter-clockwise from the lower left, so edge 0 is a side of length w along +X.
// After Turned, the angle of that edge is the angle of the turn.
std::vector<std::pair<double, double>> RectPts(double w, double h)
{
    return {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
}

// A null list leaves the definition without a graphic, which is how the empty custom is made.
CCustomAp Definition(tagADPRIM* prims, const std::string& name = "X")
{
    CCustomAp def;
    def.name = name;
    if (prims)
        def.SetGraphic(new CGraphic(prims));
    return def;
}

// The tolerance is a percentage and has to be set before SetAngleTolerance, which derives the
// angle limit from it. The definition ends with this call, so the aperture returned has to stand
// without it.
std::unique_ptr<CAperture> Match(tagADPRIM* prims, double tol = 1.0, int steps = 5)
{
    CCustomAp def = Definition(prims);
    CIntrinsicMatcher m;
    m.tolerance = tol;
    m.SetAngleTolerance();
    m.Reset();
    return std::unique_ptr<CAperture>(m.MatchCustom(def, tol, steps));
}

class IntrinsicMatcherTest : public ApListTest {};

TEST_F(IntrinsicMatcherTest, CircleIsRound)
{
    // A disc of 1000 units, a hundredth of a millimetre, must still be recognised.
    ASSERT_TRUE(Match(CirclePrim(1000)));
    auto ap = Match(CirclePrim(kMm));
    ASSERT_TRUE(ap);
    EXPECT_EQ(ap->GetShapeType(), ApShapeRound);
    EXPECT_EQ(ap->GetWidth(), 100000);
    EXPECT_EQ(ap->GetRotation(), 0);
}

TEST_F(IntrinsicMatcherTest, TurnedSquaresAndRectangles)
{
    struct Case {
        std::vector<std::pair<double, double>> pts;
        ApShapeType shape;
        int width, height, rotation;
    };
    // Edge 0 of the rectangle is a long side running at 100 degrees.
    const Case cases[] = {
        {Turned(RectPts(kMm, kMm), 30), ApShapeSquare, kMm, kMm, 30000},
        {Turned(RectPts(kMm, kMm), 120), ApShapeSquare, kMm, kMm, 30000},
        {Turned(RectPts(2 * kMm, kMm), 100), ApShapeRectangle, 2 * kMm, kMm, 100000},
    };
    // Matches the outline twice: through Match for the finished aperture, and through
    // MatchPolyList for the size and angle the matcher measured. A square repeats after 90
    // degrees, so a turn of 120 reads as 30.
    for (const Case& c : cases) {
        auto ap = Match(PolygonPrim(c.pts));
        ASSERT_TRUE(ap);
        EXPECT_EQ(ap->GetShapeType(), c.shape);
        CIntrinsicMatcher m;
        m.tolerance = 1.0;
        m.SetAngleTolerance();
        m.Reset();
        CCustomAp def = Definition(PolygonPrim(c.pts));
        // The outline list is built from the definition's graphic and belongs to the test.
        std::unique_ptr<CZandroPolyList> list(def.graphic->MakePolyList(nullptr, true));
        std::unique_ptr<CAperture> raw(m.MatchPolyList(*list));
        ASSERT_TRUE(raw);
        EXPECT_NEAR(m.width, c.width, 2);
        EXPECT_NEAR(m.height, c.height, 2);
        EXPECT_EQ(m.rotation, c.rotation);
        // Checked for squares only: a rectangle aperture turns 100 degrees into 10 with its sides
        // swapped, so its own angle differs from the measured one.
        if (c.shape == ApShapeSquare) {
            EXPECT_EQ(ap->GetRotation(), c.rotation);
        }
    }
}

TEST_F(IntrinsicMatcherTest, PointedRectangleIsChamfered)
{
    // 2 mm long, 1 mm high, the right end a 90 degree point.
    const double h = kMm, w = 2 * kMm;
    // The two slanted sides start h / 2 before the right end and meet at (w / 2, 0). That equals a
    // full rectangle with both right corners cut by half the height, 50000 units.
    auto ap = Match(PolygonPrim({{-w / 2, -h / 2}, {w / 2 - h / 2, -h / 2}, {w / 2, 0}, {w / 2 - h / 2, h / 2}, {-w / 2, h / 2}}));
    ASSERT_TRUE(ap);
    ASSERT_EQ(ap->GetShapeType(), ApShapeRectangle);
    int kind = 0;
    uint32_t mask = 0;
    int size = 0;
    ASSERT_TRUE(ap->GetCorners(kind, mask, size));
    EXPECT_EQ(kind, AP_CORNER_CHAMFERED);
    // 12 has bits 2 and 3 set, for the two cut corners at the right end.
    EXPECT_EQ(mask, 12u);
    EXPECT_EQ(size, kMm / 2);
}

TEST_F(IntrinsicMatcherTest, ShapesThatAreNotStandard)
{
    EXPECT_FALSE(Match(PolygonPrim({{-kMm, -kMm}, {2 * kMm, -kMm}, {0, kMm}})));  // scalene triangle
    EXPECT_FALSE(Match(nullptr));  // empty custom
    // A square hole in a round pad.
    tagADPRIM* pad = CirclePrim(2 * kMm);
    // Exposure 0 erases what was drawn before it, so the hole has to follow the pad in the list.
    pad->next = PolygonPrim(RectPts(kMm, kMm), 0);
    EXPECT_FALSE(Match(pad));
    // A shape that is not recognised is an ordinary result: the matcher returns null and shows no
    // message.
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
}

TEST_F(IntrinsicMatcherTest, IsoscelesTriangleAndDonut)
{
    // The base is 2 mm and the apex 3 mm above its middle, so the two other sides are equal.
    auto tri = Match(PolygonPrim({{-kMm, -1.5 * kMm}, {kMm, -1.5 * kMm}, {0, 1.5 * kMm}}));
    ASSERT_TRUE(tri);
    EXPECT_EQ(tri->GetShapeType(), ApShapeTriangle);
    EXPECT_NEAR(tri->GetWidth(), 2 * kMm, 2);
    EXPECT_NEAR(tri->GetHeight(), 3 * kMm, 2);

    tagADPRIM* ring = CirclePrim(2 * kMm);
    auto* hole = new tagADCIRCLE;
    hole->diameter = kMm;
    hole->exposure = 0;
    ring->next = hole;
    auto donut = Match(ring);
    ASSERT_TRUE(donut);
    EXPECT_EQ(donut->GetShapeType(), ApShapeDonut);
}

// The radius reaches to the corners, not to the sides, and startDegrees is the direction of the
// first corner. Starting an octagon at 22.5 puts four of its sides parallel to the axes.
std::vector<std::pair<double, double>> RegularPolygon(int n, double radius, double startDegrees)
{
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i < n; ++i) {
        const double a = (startDegrees + 360.0 * i / n) * 3.14159265358979323846 / 180.0;
        pts.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    return pts;
}

TEST_F(IntrinsicMatcherTest, PolygonShapes)
{
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> pts;
        int shape;
    };
    const Case cases[] = {
        // four equal sides, corners of 60 and 120 degrees
        {"diamond", {{-kMm * 0.866, 0}, {0, -kMm * 0.5}, {kMm * 0.866, 0}, {0, kMm * 0.5}}, ApShapeDiamond},
        {"regular octagon", RegularPolygon(8, kMm, 22.5), ApShapeOctagon},
        {"regular hexagon", RegularPolygon(6, kMm, 0), ApShapeHexagon},
        // short 45 degree sides of another proportion
        {"stretched octagon",
         {{-kMm, -0.2 * kMm}, {-0.2 * kMm, -kMm}, {0.2 * kMm, -kMm}, {kMm, -0.2 * kMm}, {kMm, 0.2 * kMm},
          {0.2 * kMm, kMm}, {-0.2 * kMm, kMm}, {-kMm, 0.2 * kMm}},
         -1},
    };
    for (const Case& c : cases) {
        auto ap = Match(PolygonPrim(c.pts));
        // A negative shape means only that the outline must not pass for an octagon; null or
        // another shape will do. The message reads ap, but it is evaluated only on failure, and
        // failure implies that ap is set.
        if (c.shape < 0) {
            EXPECT_TRUE(!ap || ap->GetShapeType() != ApShapeOctagon) << c.what << " " << ap->GetShapeType();
            continue;
        }
        ASSERT_TRUE(ap) << c.what;
        EXPECT_EQ(ap->GetShapeType(), c.shape) << c.what;
    }
}

TEST_F(IntrinsicMatcherTest, PiecesThatAreNoThermal)
{
    // two squares, the second not the first turned by 180 degrees
    tagADPRIM* two = PolygonPrim({{kMm, kMm}, {2 * kMm, kMm}, {2 * kMm, 2 * kMm}, {kMm, 2 * kMm}});
    // The first square turned by 180 degrees would span -2 to -1 mm on both axes; this one spans
    // -3 to -2 and -1 to 0.
    two->next = PolygonPrim({{-3 * kMm, -kMm}, {-2 * kMm, -kMm}, {-2 * kMm, 0}, {-3 * kMm, 0}});
    EXPECT_FALSE(Match(two));
    // five apart squares
    tagADPRIM* five = nullptr;
    // The squares start at x = -6, -3, 0, 3 and 6 mm, leaving 2 mm gaps. Each new one goes in
    // front of the list, so the last made becomes its head.
    for (int i = 0; i < 5; ++i) {
        const double x = (i - 2) * 3 * kMm;
        tagADPRIM* p = PolygonPrim({{x, 0}, {x + kMm, 0}, {x + kMm, kMm}, {x, kMm}});
        p->next = five;
        five = p;
    }
    EXPECT_FALSE(Match(five));
}

TEST_F(IntrinsicMatcherTest, RingCutByFourSpokesIsAThermal)
{
    tagADPRIM* ring = CirclePrim(2 * kMm);
    auto* hole = new tagADCIRCLE;
    hole->diameter = 14 * kMm / 10;
    hole->exposure = 0;
    ring->next = hole;
    // Two clear bars, 3 mm long across a 2 mm disc, cut right through the ring and leave four
    // pieces. They follow the disc because they erase it; their 0.3 mm width comes back as the
    // spoke width.
    hole->next = PolygonPrim(RectPts(3 * kMm, 0.3 * kMm), 0);
    hole->next->next = PolygonPrim(RectPts(0.3 * kMm, 3 * kMm), 0);
    auto ap = Match(ring);
    ASSERT_TRUE(ap);
    ASSERT_EQ(ap->GetShapeType(), ApShapeThermal);
    const auto& t = static_cast<const CApThermal&>(*ap);
    EXPECT_EQ(t.GetSpokeCount(), 4);
    EXPECT_NEAR(t.GetSpokeWidth(), 0.3 * kMm, 2);
    EXPECT_NEAR(ap->GetWidth(), 2 * kMm, 2);
}

TEST_F(IntrinsicMatcherTest, StepsGrowAndToleranceIsRestored)
{
    // A 64-gon drawn for a circle of 1 mm: no contour test takes it, its area makes it the
    // oblong of its box.
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i < 64; ++i)
        pts.push_back({kMm / 2.0 * std::cos(i * 3.14159265358979323846 / 32),
                       kMm / 2.0 * std::sin(i * 3.14159265358979323846 / 32)});
    CCustomAp def = Definition(PolygonPrim(pts));
    CIntrinsicMatcher m;
    // Differs from the 1.0 passed to MatchCustom, so the check after the call shows that the
    // matcher's own tolerance is put back.
    m.tolerance = 0.7;
    m.SetAngleTolerance();
    m.Reset();
    std::unique_ptr<CAperture> ap(m.MatchCustom(def, 1.0, 5));
    EXPECT_DOUBLE_EQ(m.tolerance, 0.7);
    ASSERT_TRUE(ap);
    EXPECT_EQ(ap->GetShapeType(), ApShapeOblong);
    EXPECT_EQ(m.customName, "X");
}

TEST_F(IntrinsicMatcherTest, StepSettings)
{
    EXPECT_EQ(CIntrinsicMatcher::GetIntrinsicStepCount(false), 5);
    EXPECT_EQ(CIntrinsicMatcher::GetIntrinsicStepCount(true), 2);
    // Switching steps off gives a single pass whatever the count. With steps on, the stored count
    // is raised to at least 1, so -3 also gives 1.
    ProfilePutInt("Settings", "C2I_UseSteps", 0);
    EXPECT_EQ(CIntrinsicMatcher::GetIntrinsicStepCount(false), 1);
    ProfilePutInt("Settings", "C2I_UseSteps", 1);
    ProfilePutInt("Settings", "C2I_NumSteps", -3);
    EXPECT_EQ(CIntrinsicMatcher::GetIntrinsicStepCount(false), 1);
    EXPECT_DOUBLE_EQ(CIntrinsicMatcher::GetIntrinsicTolerance(true), 0.1);
    EXPECT_DOUBLE_EQ(CIntrinsicMatcher::GetIntrinsicTolerance(false), 1.0);
    // Stored as a whole number of hundredths: 0.25 is kept as 25 and read back as 0.25.
    SaveIntrinsicTolerance(0.25);
    EXPECT_EQ(ProfileGetInt("Settings", "Custom to Intrinsic Tolerance", 0), 25);
    EXPECT_DOUBLE_EQ(CIntrinsicMatcher::GetIntrinsicTolerance(false), 0.25);
}

// The angle tolerance steps from 1 to 2 degrees at a tolerance of 2 % and to 3 degrees at 5 %.
TEST_F(IntrinsicMatcherTest, AngleToleranceStepsWithTheTolerance)
{
    const struct {
        double tolerance;
        int angle;
    } cases[] = {{0.1, 1000}, {1.9, 1000}, {1.999, 1000}, {2.0, 2000},
                 {2.1, 2000}, {4.9, 2000}, {5.0, 3000},   {5.1, 3000}};
    // Angles are thousandths of a degree. The limits belong to the upper step: 1.999 still gives
    // 1000, while exactly 2.0 gives 2000.
    for (const auto& c : cases) {
        CIntrinsicMatcher m;
        m.tolerance = c.tolerance;
        m.SetAngleTolerance();
        EXPECT_EQ(m.angleTolerance, c.angle) << c.tolerance;
    }
}

TEST_F(IntrinsicMatcherTest, ToleranceTexts)
{
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = {{"0.1", true, 0.1}, {"5.0", true, 5.0}, {"5.01", false, 5.01}, {"0.09", false, 0.09},
                          {"abc", false, 0.0}};
    for (const Case& c : cases) {
        // Messages pile up in the port, so those of the case before must go or the count of one
        // would fail.
        HeadlessUiPort().Clear();
        double v = -1;
        // Both limits are accepted. The value is written even on refusal: 5.01 comes back as read
        // and text without a number as 0, never the -1 set above.
        EXPECT_EQ(CheckIntrinsicTolerance(c.text, v), c.ok) << c.text;
        EXPECT_DOUBLE_EQ(v, c.value);
        const auto msgs = HeadlessUiPort().Messages();
        if (c.ok) {
            EXPECT_TRUE(msgs.empty());
        } else {
            ASSERT_EQ(msgs.size(), 1u);
            EXPECT_EQ(msgs[0].request.text, "Tolerance must be between 0.1% and 5.0%.");
        }
    }
}

TEST_F(IntrinsicMatcherTest, ConvertsDCodesOfOneDefinition)
{
    CApertureList list(true);
    // The index returned is what ties a D-code to its definition; both D-codes below share it.
    const int k = list.AddCustomAp("X", CGraphic(CirclePrim(kMm)), -1);
    list.SetShape(12, ApShapeCustom, kMm, kMm, 0, k);
    list.SetShape(15, ApShapeCustom, kMm, kMm, 0, k);
    // The result counts D-codes, not definitions: two codes on one definition give 2 and share one
    // log line.
    EXPECT_EQ(ConvertCustomDCodesOfList(list, 1.0, nullptr, false), 2);
    EXPECT_TRUE(Logged("DCodes 12, 15 converted from custom \"X\" to intrinsic apertures."));
    EXPECT_TRUE(Logged("Converted 2 custom apertures to intrinsics."));
    EXPECT_EQ(list.GetShape(12), ApShapeRound);
    EXPECT_EQ(list.GetShape(15), ApShapeRound);
}

TEST_F(IntrinsicMatcherTest, NothingToConvert)
{
    CApertureList list(true);
    // An empty list returns 0, and the user gets a warning besides the log line.
    EXPECT_EQ(ConvertCustomDCodesOfList(list, 1.0, nullptr, false), 0);
    EXPECT_TRUE(Logged("No customs to convert."));
    const auto msgs = HeadlessUiPort().Messages();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].request.caption, "Warning");
}

TEST_F(IntrinsicMatcherTest, TurnedMirroredDCodeKeepsItsAttributes)
{
    CApertureList list(true);
    const int k = list.AddCustomAp("BAR", CGraphic(PolygonPrim(Turned(RectPts(2 * kMm, kMm), 10))), -1);
    list.SetShape(20, ApShapeCustom, 2 * kMm, kMm, 0, k);
    CAperture* old = list.GetAt(20);
    // The definition's own 10 degrees and these 90 add up to 100. The mirror stays a flag on the
    // new aperture.
    old->SetRotation(90000);
    old->SetMirror(true);
    old->SetUseCount(7);
    old->SetNegDrawMode(AP_DRAW_TRANSPARENT);
    EXPECT_EQ(ConvertCustomDCodesOfList(list, 1.0, nullptr, false), 1);
    EXPECT_TRUE(Logged("DCode 20 converted from custom \"BAR\" to an intrinsic aperture."));
    // Fetched again because the D-code now holds an aperture of another class; old must not be
    // used after the conversion.
    CAperture* now = list.GetAt(20);
    ASSERT_EQ(now->GetShapeType(), ApShapeRectangle);
    EXPECT_TRUE(now->IsMirrored());
    EXPECT_EQ(now->GetUseCount(), 7);
    // 100 degrees: the rectangle class keeps it as the same shape turned by 10 with the sides swapped.
    EXPECT_EQ(now->GetRotation(), 10000);
    EXPECT_NEAR(now->GetWidth(), kMm, 2);
    EXPECT_NEAR(now->GetHeight(), 2 * kMm, 2);
}

TEST_F(IntrinsicMatcherTest, RecogniserServesTheAutomaticConversion)
{
    CIntrinsicRecogniser recogniser;
    // The list reaches the recogniser through this registered pointer to a local object, so it
    // must be cleared before the test ends. The checks in between are EXPECTs, which go on after a
    // failure and so still reach the reset.
    SetShapeRecogniser(&recogniser);
    CApertureList list(true);
    const int k = list.AddCustomAp("DISC", CGraphic(CirclePrim(kMm)), -1);
    list.SetShape(10, ApShapeCustom, kMm, kMm, 0, k);
    EXPECT_TRUE(list.ConvertCustomsToIntrinsics());
    EXPECT_EQ(list.GetShape(10), ApShapeRound);
    SetShapeRecogniser(nullptr);
}

TEST_F(IntrinsicMatcherTest, AutoConversionOfOneDCode)
{
    CApertureList list(true);
    const int k = list.AddCustomAp("SQ", CGraphic(PolygonPrim(RectPts(kMm, kMm))), -1);
    list.SetShape(30, ApShapeCustom, kMm, kMm, 0, k);
    list.SetShape(31, ApShapeRound, kMm, kMm, 0, -1);
    // D-code 31 is round already, and there is nothing custom to convert, so the call returns
    // false.
    EXPECT_FALSE(ConvertCustomDCodeAuto(list, 31));
    EXPECT_TRUE(ConvertCustomDCodeAuto(list, 30));
    EXPECT_EQ(list.GetShape(30), ApShapeSquare);
    CIntrinsicMatcher m;
    // Uses definition k again after D-code 30 was converted from it, so the conversion must leave
    // the definition in place.
    list.SetShape(32, ApShapeCustom, kMm, kMm, 0, k);
    EXPECT_TRUE(m.ReplaceDCode(list, 32, 1.0, 5));
    EXPECT_EQ(list.GetShape(32), ApShapeSquare);
}

// Chains the primitives in the order given, which is also the drawing order, and returns the head.
// The vector must not be empty; the last primitive keeps its own next.
tagADPRIM* Linked(std::vector<tagADPRIM*> prims)
{
    for (size_t i = 0; i + 1 < prims.size(); ++i)
        prims[i]->next = prims[i + 1];
    return prims.front();
}

tagADPRIM* LinePrim(int w, const std::pair<double, double>& a, const std::pair<double, double>& b)
{
    auto* l = new tagADLINE;
    l->width = w;
    l->x1 = static_cast<int>(std::lround(a.first));
    l->y1 = static_cast<int>(std::lround(a.second));
    l->x2 = static_cast<int>(std::lround(b.first));
    l->y2 = static_cast<int>(std::lround(b.second));
    return l;
}

tagADPRIM* DiscAt(int d, const std::pair<double, double>& c)
{
    return CirclePrim(d, static_cast<int>(std::lround(c.first)), static_cast<int>(std::lround(c.second)));
}

// Body, corner discs and side strokes, the way board tools write a rounded pad.
tagADPRIM* RoundRectPrims(double w, double h, double r, double degrees)
{
    // These corners are the centres of the corner arcs. For 2.7 by 1.15 mm with r = 0.25 the body
    // is 2.2 by 0.65, and discs and strokes 0.5 wide add 0.25 on each side.
    const auto c = Turned(RectPts(w - 2 * r, h - 2 * r), degrees);
    std::vector<tagADPRIM*> prims{PolygonPrim(c)};
    for (const auto& p : c)
        prims.push_back(DiscAt(static_cast<int>(2 * r), p));
    for (size_t i = 0; i < 4; ++i)
        prims.push_back(LinePrim(static_cast<int>(2 * r), c[i], c[(i + 1) % 4]));
    return Linked(prims);
}

// Needs w greater than h. For 2.7 by 1.15 mm the body is 1.55 long, with discs of 1.15 centred
// 0.775 either side of the middle.
tagADPRIM* OblongPrims(double w, double h, double degrees)
{
    const auto ends = Turned({{-(w - h) / 2, 0}, {(w - h) / 2, 0}}, degrees);
    return Linked({PolygonPrim(Turned(RectPts(w - h, h), degrees)), DiscAt(static_cast<int>(h), ends[0]),
                   DiscAt(static_cast<int>(h), ends[1])});
}

// A corner arc cut in two by the outline's start point was left in two pieces on some turns
// (60 and 150 degrees for a 1.15 x 2.7 mm pad) and not on their mirror images.
TEST_F(IntrinsicMatcherTest, TurnedPadsConvertAlikeAtTheAutomaticTolerance)
{
    const double tol = CIntrinsicMatcher::GetIntrinsicTolerance(true);
    ASSERT_DOUBLE_EQ(tol, 0.1);
    const int steps = CIntrinsicMatcher::GetIntrinsicStepCount(false);
    const double w = 2.7 * kMm, h = 1.15 * kMm;
    struct Case {
        const char* name;
        int shape;
    };
    const Case cases[] = {{"rounded", ApShapeRectangle}, {"plain", ApShapeRectangle}, {"oblong", ApShapeOblong}};
    for (const Case& c : cases) {
        // 120 and 150 degrees are the mirror images of 60 and 30, so the two pairs must convert
        // alike.
        for (const double deg : {30.0, 60.0, 120.0, 150.0}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(deg));
            // Rounded and plain pads expect the same shape, so the name has to tell them apart
            // here.
            tagADPRIM* prims = c.shape == ApShapeOblong ? OblongPrims(w, h, deg)
                : std::string(c.name) == "rounded"      ? RoundRectPrims(w, h, 0.25 * kMm, deg)
                                                        : PolygonPrim(Turned(RectPts(w, h), deg));
            auto ap = Match(prims, tol, steps);
            EXPECT_TRUE(ap);
            // Skips to the next turn instead of ending the test, so one failing angle does not
            // hide the others.
            if (!ap)
                continue;
            EXPECT_EQ(ap->GetShapeType(), c.shape);
            // The long side at 120 and 150 degrees reads as the short side at 30 and 60.
            const bool across = deg > 90.0;
            EXPECT_NEAR(across ? ap->GetHeight() : ap->GetWidth(), w, 2);
            EXPECT_NEAR(across ? ap->GetWidth() : ap->GetHeight(), h, 2);
            // Turns past 90 lose 90 degrees as the sides swap: 150 reads as 60000, while 30 stays
            // 30000.
            EXPECT_EQ(ap->GetRotation(), static_cast<int>(across ? deg - 90.0 : deg) * 1000);
            if (std::string(c.name) == "rounded") {
                auto* rect = dynamic_cast<CApRectangle*>(ap.get());
                ASSERT_TRUE(rect);
                EXPECT_NEAR(rect->GetCornerSize(), 0.25 * kMm, 2);
            }
        }
    }
}

}  // namespace
