// What the add commands share, on a real layer table: the D-code and tool checks, the rule that
// takes a next point, rectangles (square and rounded) and arcs broken into draws.
#include <gtest/gtest.h>

#include <cmath>

#include "UndoFixture.h"
#include "apertures/Aperture.h"
#include "commands/add/AddShapes.h"
#include "core/StringTable.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/PolyItem.h"
#include "model/UserProp.h"

namespace {

class AddShapesTest : public UndoTest {
protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        ASSERT_TRUE(Apertures().SetShape(10, ApShapeRound, 2000, 2000, 0, -1));
        Layer(0)->Type = LT_TOP;
        GetDesignEnv().ActiveLayer = 0;
        GetDesignEnv().CurrentDcode = 10;
        HeadlessUiPort().Clear();
    }
    int Count(int type) { return Layer(0)->CountItems(false, type); }
    static std::vector<std::string> Warnings()
    {
        std::vector<std::string> out;
        for (const HeadlessMessageRecord& m : HeadlessUiPort().Messages())
            out.push_back(m.request.text);
        return out;
    }
};

}  // namespace

TEST_F(AddShapesTest, ANextPointNeedsTimeAndANewPlace)
{
    const TPt<int> a(0, 0), b(10, 0);
    const struct {
        std::uint64_t last, now;
        TPt<int> point;
        bool macro, taken;
    } cases[] = {
        {1000, 1500, b, false, true}, {1000, 1499, b, false, false}, {1000, 2000, a, false, false},
        {1000, 1000, b, true, true},  {1000, 1000, a, true, false},
    };
    for (const auto& c : cases) {
        GetDesignEnv().MacroRunning = c.macro ? 1 : 0;
        EXPECT_EQ(c.taken, IsNextPointTaken(c.last, c.now, a, c.point)) << c.now << " " << c.macro;
    }
}

TEST_F(AddShapesTest, DrawsNeedARoundSquareOrRectangleDcode)
{
    ASSERT_TRUE(Apertures().SetShape(11, ApShapeSquare, 2000, 2000, 0, -1));
    EXPECT_TRUE(CheckDrawDcode(10));
    EXPECT_TRUE(CheckDrawDcode(11));
    EXPECT_TRUE(Warnings().empty());
    EXPECT_FALSE(CheckDrawDcode(12));
    EXPECT_EQ(std::vector<std::string>{"D12 is not a valid D-Code for draws.\nUse only Round/Square/Rect."},
              Warnings());
    // A macro draws with whatever D-code it has.
    GetDesignEnv().MacroRunning = 1;
    EXPECT_TRUE(CheckDrawDcode(12));
}

TEST_F(AddShapesTest, ToolZeroIsRefusedOnAnNcLayer)
{
    EXPECT_FALSE(IsActiveToolZero());
    Layer(1)->Type = LT_NC;
    GetDesignEnv().ActiveLayer = 1;
    GetDesignEnv().CurrentTool = 0;
    EXPECT_TRUE(IsActiveToolZero());
    EXPECT_FALSE(CheckActiveTool(kToolUseDrill));
    EXPECT_EQ((std::vector<std::string>{"Active tool is 0!\nPlease change before adding drill/mill data.",
                                        "Active tool is 0!\nPlease change before adding drill/mill data."}),
              Warnings());
}

TEST_F(AddShapesTest, ARectangleIsAClosedPolylineFromItsLowerLeftCorner)
{
    const TRct<int> r = NormalizedRectangle(TPt<int>(3000, 2000), TPt<int>(1000, 500));
    EXPECT_EQ(TRct<int>(1000, 500, 3000, 2000), r);
    const auto recorded = RecordedRectangleCorners(r);
    EXPECT_EQ(TPt<int>(1000, 500), recorded[0]);
    EXPECT_EQ(TPt<int>(1000, 2000), recorded[1]);
    EXPECT_EQ(TPt<int>(3000, 2000), recorded[2]);
    EXPECT_EQ(TPt<int>(3000, 500), recorded[3]);
    EXPECT_EQ(TPt<int>(1000, 500), recorded[4]);

    ASSERT_TRUE(AddRectangleItems(*Layer(0), r, 10, 0));
    ASSERT_EQ(1, Count(ITEM_POLY));
    EXPECT_EQ(1, GetUndoCount());
    EXPECT_EQ("Add Rectangle", GetUndoCaption(0));
    auto* poly = dynamic_cast<CDbPoly*>(Layer(0)->GetLastItem());
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(10, poly->GetDCodeValue());
    const CPolygon& outline = *poly->GetOutline();
    EXPECT_FALSE(outline.IsPositive());
    EXPECT_TRUE(outline.IsClosed());
    const TPt<int> expected[] = {{1000, 500}, {3000, 500}, {3000, 2000}, {1000, 2000}, {1000, 500}};
    ASSERT_EQ(5, outline.GetCount());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(expected[i], outline.GetCrn(i).Loc()) << i;
    UndoLast(false);
    EXPECT_EQ(0, Count(ITEM_POLY));
}

TEST_F(AddShapesTest, RoundedRectangleCornersAndTheRadiusTooLarge)
{
    SetRectangleCornerRadius(500);
    // Exactly twice the radius high: the two arcs of each side meet, no vertical lines.
    ASSERT_TRUE(AddRectangleItems(*Layer(0), TRct<int>(0, 0, 4000, 1000), 10, 0));
    EXPECT_EQ("Add Rounded Rectangle", GetUndoCaption(0));
    auto* poly = dynamic_cast<CDbPoly*>(Layer(0)->GetLastItem());
    ASSERT_NE(poly, nullptr);
    int arcs = 0, lines = 0;
    for (const tagPOLYEDGE& e : poly->GetOutline()->GetEdges()) {
        if (e.arc) {
            ++arcs;
            EXPECT_FALSE(e.cw);
            continue;
        }
        ++lines;
        EXPECT_NE(e.start.x, e.end.x) << "a vertical line";
    }
    EXPECT_EQ(4, arcs);
    EXPECT_EQ(2, lines);
    EXPECT_EQ(TPt<int>(0, 500), poly->GetOutline()->GetCrn(0).Loc());
    EXPECT_GT(poly->GetOutline()->SignedArea(), 0);

    // One unit less high is refused with the log line, nothing added and no undo step.
    ResetLogList();
    ASSERT_FALSE(AddRectangleItems(*Layer(0), TRct<int>(0, 0, 4000, 999), 10, 0));
    EXPECT_EQ(1, Count(ITEM_POLY));
    EXPECT_EQ(1, GetUndoCount());
    ASSERT_FALSE(LogEntries().empty());
    EXPECT_EQ("Rectangle corner radius too large for specified rectangle.", LogEntries().back().text);
    EXPECT_EQ(LOG_WARNING, LogEntries().back().type);
}

TEST_F(AddShapesTest, ArcsWithoutInterpolationBecomeDrawsAtTheSegmentAngle)
{
    GetDesignEnv().InterpolatedArcs = 0;
    GetDesignEnv().SegmentArcs.ChordAngle = 10;
    const TPt<int> centre(0, 0);
    // A half circle counter-clockwise from (r, 0) to (-r, 0): 18 draws meeting on the circle.
    ASSERT_TRUE(AddArcToLayer(*Layer(0), TPt<int>(100000, 0), centre, TPt<int>(-100000, 0), false, 10, "Add Arc"));
    EXPECT_EQ(18, Count(ITEM_DRAW));
    EXPECT_EQ(1, GetUndoCount());
    EXPECT_EQ("Add Arc", GetUndoCaption(0));
    // A 5-degree arc is one draw from its start to its end.
    const double a = 5 * 3.14159265358979 / 180;
    const TPt<int> end(static_cast<int>(std::lround(100000 * std::cos(a))),
                       static_cast<int>(std::lround(100000 * std::sin(a))));
    ASSERT_TRUE(AddArcToLayer(*Layer(0), TPt<int>(100000, 0), centre, end, false, 10, "Add Arc"));
    EXPECT_EQ(19, Count(ITEM_DRAW));
    // Interpolated, the arc itself.
    GetDesignEnv().InterpolatedArcs = 1;
    ASSERT_TRUE(AddArcToLayer(*Layer(0), TPt<int>(100000, 0), centre, end, false, 10, "Add Arc"));
    EXPECT_EQ(1, Count(ITEM_ARC));

    // A full circle (start equal to end) at 10 degrees: 35 points inside the turn.
    EXPECT_EQ(35u, ArcSegmentPoints(TPt<int>(1000, 0), centre, TPt<int>(1000, 0), true, 10000).size());
    EXPECT_TRUE(ArcSegmentPoints(TPt<int>(1000, 0), centre, TPt<int>(0, 1000), false, 0).empty());
}

TEST_F(AddShapesTest, ThreePointArcsAndTheirDraw)
{
    TPt<int> centre;
    bool cw = true;
    // Start (-r, 0), end (r, 0) through the top: clockwise about the origin.
    ASSERT_TRUE(ArcThroughThreePoints(TPt<int>(-1000, 0), TPt<int>(1000, 0), TPt<int>(0, 1000), 0, centre, cw));
    EXPECT_EQ(TPt<int>(0, 0), centre);
    EXPECT_TRUE(cw);
    ASSERT_TRUE(ArcThroughThreePoints(TPt<int>(-1000, 0), TPt<int>(1000, 0), TPt<int>(0, -1000), 0, centre, cw));
    EXPECT_FALSE(cw);
    // Coincident points, points on a line and a circle beyond the limit give no arc.
    EXPECT_FALSE(ArcThroughThreePoints(TPt<int>(0, 0), TPt<int>(0, 0), TPt<int>(5, 5), 0, centre, cw));
    EXPECT_FALSE(ArcThroughThreePoints(TPt<int>(0, 0), TPt<int>(2000, 0), TPt<int>(1000, 0), 0, centre, cw));
    EXPECT_FALSE(ArcThroughThreePoints(TPt<int>(-1000, 0), TPt<int>(1000, 0), TPt<int>(0, 1000), 999, centre, cw));

    // The third point on the chord: a draw from the first to the second point.
    GetDesignEnv().InterpolatedArcs = 1;
    ASSERT_TRUE(FinishArc3Pt(*Layer(0), TPt<int>(0, 0), TPt<int>(2000, 0), TPt<int>(1000, 0), 10, 0));
    EXPECT_EQ(1, Count(ITEM_DRAW));
    EXPECT_EQ(0, Count(ITEM_ARC));
    EXPECT_EQ("Add 3pt Arc", GetUndoCaption(0));
    ASSERT_TRUE(FinishArc3Pt(*Layer(0), TPt<int>(-1000, 0), TPt<int>(1000, 0), TPt<int>(0, 1000), 10, 0));
    EXPECT_EQ(1, Count(ITEM_ARC));
}

TEST_F(AddShapesTest, TheQuarterCircleBulgesTowardsTheCursor)
{
    const TPt<int> a(0, 0), b(2000, 0);
    // The cursor above the chord: the centre below it, the arc clockwise, radius chord / sqrt 2.
    const tagQUARTERARC above = QuarterArc(a, b, TPt<int>(1000, 700));
    EXPECT_EQ(TPt<int>(1000, -1000), above.centre);
    EXPECT_TRUE(above.cw);
    const tagQUARTERARC below = QuarterArc(a, b, TPt<int>(1000, -700));
    EXPECT_EQ(TPt<int>(1000, 1000), below.centre);
    EXPECT_FALSE(below.cw);
    GetDesignEnv().InterpolatedArcs = 1;
    ASSERT_TRUE(Add90DegreeArc(*Layer(0), a, b, TPt<int>(1000, 700), 10));
    EXPECT_EQ("Add 90 Degree Arc", GetUndoCaption(0));
    EXPECT_EQ(1, Count(ITEM_ARC));
}

TEST_F(AddShapesTest, ACentreArcEndsOnTheStartRadius)
{
    EXPECT_EQ(TPt<int>(0, 1000), CentreArcEnd(TPt<int>(0, 0), TPt<int>(1000, 0), TPt<int>(0, 5)));
    // On the start's direction: the end is the start, a full circle.
    EXPECT_EQ(TPt<int>(1000, 0), CentreArcEnd(TPt<int>(0, 0), TPt<int>(1000, 0), TPt<int>(40, 0)));
    // The radius is truncated: (3, 4) from (0, 0) is 5; (1, 1) gives 1.
    EXPECT_EQ(TPt<int>(-1, 0), CentreArcEnd(TPt<int>(0, 0), TPt<int>(1, 1), TPt<int>(-9, 0)));
}

TEST_F(AddShapesTest, AVCutDrawCarriesItsFlagAndSettings)
{
    tagVCUT_PROPERTIES& vcut = GetDesignEnv().VCut;
    vcut = tagVCUT_PROPERTIES();
    vcut.Angle = 30000;
    vcut.AnglePlus = vcut.AngleMinus = 1.0;
    vcut.Web = 20320;
    vcut.WebPlus = vcut.WebMinus = vcut.OffsetPlus = vcut.OffsetMinus = 5080;
    vcut.Offset = 0;
    EXPECT_EQ("30000 1.00 1.00 4f60 13d8 13d8 0 13d8 13d8", FormatVCutProperty(vcut));

    Layer(0)->Type = LT_VSCORE;
    ASSERT_TRUE(AddVCut(*Layer(0), TPt<int>(0, 0), TPt<int>(5000, 0), 10));
    CDbItem* draw = Layer(0)->GetLastItem();
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(ITEM_DRAW, draw->GetType());
    EXPECT_NE(0u, draw->GetFlags() & 0x40000000u);
    ASSERT_NE(draw->GetPropertyList(), nullptr);
    const CUserProp* prop = draw->GetPropertyList()->Find(StringId("^VCUT"));
    ASSERT_NE(prop, nullptr);
    EXPECT_STREQ("30000 1.00 1.00 4f60 13d8 13d8 0 13d8 13d8", StringPtr(prop->GetString()));
    EXPECT_EQ("Add V-Cut", GetUndoCaption(GetUndoCount() - 1));
}
