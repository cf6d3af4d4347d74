// Clip: items cut at a rectangle or a circle, Inside or Outside, and the checks of Clip to
// Polyline's job.
#include <gtest/gtest.h>

#include <cmath>

#include "UndoFixture.h"
#include "apertures/ApShapes.h"
#include "commands/add/Clip.h"
#include "commands/edit/EditRun.h"
#include "commands/edit/SelectFilter.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "model/ArcItem.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/PolyItem.h"
#include "model/MillItems.h"
#include "model/MillRout.h"
#include "model/NcItems.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"
#include "nc/tools/NCTool.h"
#include "layers/NcTools.h"
#include "fab/ItemPolys.h"
#include "model/ItemStore.h"

namespace {

// Cuts draws, arcs, outlines and mill paths at a rectangle or circle and compares what is left on
// the layers. Clip() picks candidates through m_filter and cuts them in one undo frame; the tests
// then read the layer back with Live() and Segments(). The inside argument names the side that is
// deleted, so true keeps what lies outside the boundary. The boundary modes and the job's
// validation are checked directly, without a clip.
class ClipTest : public UndoTest {
protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        SetMillRouts(&ProgramMillRouts());
        SetNcItems(&ProgramNcItemKinds());
        SetNcTools(&m_library);
        // The settings outlive a test, and one test below stores an odd mode in them, so each test
        // starts from defaults.
        ClipSettings() = tagCLIPSETTINGS();
        m_filter.Reset();
        // The crossing mode also picks items only partly in the window, which the cutting tests
        // need; the test of whole items switches to kSelectWindow.
        m_filter.mode = kSelectWindowXing;
        // No stroke: the cuts fall on the window itself.
        Apertures().SetAperture(10, new CApRound(0));
        for (int i = 0; i < 3; ++i)
            Layer(i)->Visibility = 1;
    }
    void TearDown() override
    {
        // The base class is torn down while the registered tables are still in place; the pointers
        // are cleared after it, and before m_library goes.
        UndoTest::TearDown();
        SetNcTools(nullptr);
        SetNcItems(nullptr);
        SetMillRouts(nullptr);
    }
    std::vector<CDbItem*> Live(int layer = 0) { return LiveItemsOf(*Layer(layer)); }
    // The result counts the items clipped, not the pieces left: a draw cut in two gives 1. The
    // scope closes the undo frame on return, so one UndoLast() takes back the whole clip.
    int Clip(const TRct<int>& boundary, bool inside, bool rect = true)
    {
        std::vector<CDbItem*> items = ClipCandidates(*m_table, m_filter, boundary, rect, inside);
        CUndoFrameScope frame("Clip Window");
        return ClipItems(*m_table, boundary, rect, inside, ClipFilterCrossing(m_filter.mode), items);
    }
    // Only draws are listed, so an empty result does not mean an empty layer; use Live() to count
    // flashes, arcs and polygons.
    std::vector<TLine<int>> Segments(int layer = 0)
    {
        std::vector<TLine<int>> out;
        for (CDbItem* item : Live(layer))
            if (item->GetType() == ITEM_DRAW)
                out.push_back(item->GetSegment());
        return out;
    }

    CNcToolLibrary m_library;
    CSelectFilter m_filter;
    const TRct<int> m_window{100, -50, 200, 50};
};

}  // namespace

TEST_F(ClipTest, ADrawCrossingTheWindowTwiceLeavesTwoInsideAndOneOutside)
{
    ASSERT_TRUE(Layer(0)->AddDraw({0, 0}, {300, 0}, 10, 0, 0, 0, false));
    EXPECT_EQ(Clip(m_window, true), 1);
    EXPECT_EQ(Segments(), (std::vector<TLine<int>>{{{0, 0}, {100, 0}}, {{200, 0}, {300, 0}}}));

    Layer(0)->Clear(false);
    ASSERT_TRUE(Layer(0)->AddDraw({0, 0}, {300, 0}, 10, 0, 0, 0, false));
    EXPECT_EQ(Clip(m_window, false), 1);
    EXPECT_EQ(Segments(), (std::vector<TLine<int>>{{{100, 0}, {200, 0}}}));
    // One undo step gives the draw back whole.
    UndoLast(false);
    EXPECT_EQ(Segments(), (std::vector<TLine<int>>{{{0, 0}, {300, 0}}}));
}

TEST_F(ClipTest, TheCutAllowsForTheStrokeOfTheAperture)
{
    Apertures().SetAperture(11, new CApRound(20));
    ASSERT_TRUE(Layer(0)->AddDraw({0, 0}, {300, 0}, 11, 0, 0, 0, false));
    Clip(m_window, true);
    // Half of the 20 wide stroke is kept clear of the window on both sides: 100 - 10 = 90 and 200
    // + 10 = 210, so the round end of a piece just reaches the edge.
    EXPECT_EQ(Segments(), (std::vector<TLine<int>>{{{0, 0}, {90, 0}}, {{210, 0}, {300, 0}}}));
}

TEST_F(ClipTest, AZeroLengthPieceIsNotAdded)
{
    // The draw starts on the window's edge, so its first piece would run from x = 100 to x = 100;
    // only the piece from 200 on is left.
    ASSERT_TRUE(Layer(0)->AddDraw({100, 0}, {300, 0}, 10, 0, 0, 0, false));
    Clip(m_window, true);
    EXPECT_EQ(Segments(), (std::vector<TLine<int>>{{{200, 0}, {300, 0}}}));
}

TEST_F(ClipTest, InsideWithWindowTakesOnlyWhollyInsideItemsAndDeletesThemWhole)
{
    m_filter.mode = kSelectWindow;
    ASSERT_TRUE(Layer(0)->AddDraw({120, 0}, {180, 0}, 10, 0, 0, 0, false));  // inside
    ASSERT_TRUE(Layer(0)->AddDraw({0, 10}, {300, 10}, 10, 0, 0, 0, false));  // crossing
    ASSERT_TRUE(Layer(0)->AddFlash({150, 20}, 10, 0, 0, 0, false));  // inside
    // The draw at y = 10 runs through the window without lying in it, so two of the three items
    // are candidates.
    EXPECT_EQ(ClipCandidates(*m_table, m_filter, m_window, true, true).size(), 2u);
    EXPECT_EQ(Clip(m_window, true), 2);
    EXPECT_EQ(Segments(), (std::vector<TLine<int>>{{{0, 10}, {300, 10}}}));
    // Segments() does not show flashes, so this count proves that the flash is gone too.
    EXPECT_EQ(Live().size(), 1u);
}

TEST_F(ClipTest, FlashesAndTextAreKeptOrDeletedWhole)
{
    struct Case {
        TPt<int> at;
        bool inside;
        size_t left;
    };
    // x = 150 lies in the window and x = 400 beyond it; with both values of inside, the four cases
    // cover each outcome for an item that cannot be cut.
    for (const Case& c : {Case{{150, 0}, true, 0}, Case{{400, 0}, true, 1}, Case{{150, 0}, false, 1},
                          Case{{400, 0}, false, 0}}) {
        Layer(0)->Clear(false);
        ASSERT_TRUE(Layer(0)->AddFlash(c.at, 10, 0, 0, 0, false));
        Clip(m_window, c.inside);
        EXPECT_EQ(Live().size(), c.left) << c.at.x << " " << c.inside;
    }
}

TEST_F(ClipTest, ACircleCutsADrawAtItsRadius)
{
    // A circle is passed around as its bounding box, here the centre (0, 0) with a radius of 100.
    // The box alone does not tell it from a rectangle, so later calls also pass rect as false.
    const TRct<int> circle = ClipBoundary(kClipCenter, {0, 0}, {100, 0}, 0);
    EXPECT_EQ(circle, TRct<int>(-100, -100, 100, 100));
    EXPECT_EQ(ClipCircleRadius(circle), 100);
    // Half the side of the inscribed square is 100 / sqrt(2) = 70.7, rounded to 71.
    EXPECT_EQ(ClipInscribedSquare(circle), TRct<int>(-71, -71, 71, 71));
    ASSERT_TRUE(Layer(0)->AddDraw({-300, 0}, {300, 0}, 10, 0, 0, 0, false));
    ASSERT_TRUE(Layer(0)->AddDraw({-300, 500}, {300, 500}, 10, 0, 0, 0, false));  // out of reach
    EXPECT_EQ(ClipCandidates(*m_table, m_filter, circle, false, true).size(), 1u);
    Clip(circle, true, false);
    // The order is part of the check: the untouched draw at y = 500 comes first, then the two
    // pieces from left to right.
    EXPECT_EQ(Segments(), (std::vector<TLine<int>>{{{-300, 500}, {300, 500}}, {{-300, 0}, {-100, 0}},
                                                   {{100, 0}, {300, 0}}}));
}

TEST_F(ClipTest, TheBoundaryOfEachShapeMode)
{
    struct Case {
        int mode;
        TPt<int> p, q;
        TRct<int> expected;
    };
    // The rectangle's corners may come in either order. The centre case has radius 50 from the
    // 3-4-5 triangle (30, 40), and the diameter case has centre (50, 0). The size case ignores p
    // and goes 254 each way from q: 10 - 254 = -244 and 10 + 254 = 264.
    for (const Case& c : {Case{kClipRect, {200, 50}, {100, -50}, {100, -50, 200, 50}},
                          Case{kClipCenter, {0, 0}, {30, 40}, {-50, -50, 50, 50}},
                          Case{kClipDiameter, {0, 0}, {100, 0}, {0, -50, 100, 50}},
                          Case{kClipSize, {999, 999}, {10, 10}, {-244, -244, 264, 264}}})
        EXPECT_EQ(ClipBoundary(c.mode, c.p, c.q, 254), c.expected) << c.mode;
    // A mode is parsed from its name or its number; an unknown name gives -1.
    EXPECT_EQ(ParseClipMode("CenterRadius"), kClipCenter);
    EXPECT_EQ(ParseClipMode("3"), kClipSize);
    EXPECT_EQ(ParseClipMode("Round"), -1);
    // A mode out of range reads back as the rectangle.
    ClipSettings().mode = 7;
    EXPECT_EQ(ClipSettings().mode, kClipRect);
}

TEST_F(ClipTest, AnArcIsCutIntoItsKeptSubArcs)
{
    // A half circle of radius 1000 about the origin from (1000, 0) to (-1000, 0) through (0, 1000).
    ASSERT_TRUE(Layer(0)->AddArc({1000, 0}, {0, 0}, {-1000, 0}, false, 10, 0, 0, 0, false));
    // The arc meets the sides x = 200 and x = -200 at a height of about 980, between 500 and 1500,
    // so its top is removed and two pieces stay.
    Clip(TRct<int>(-200, 500, 200, 1500), true);
    std::vector<CDbItem*> live = Live();
    ASSERT_EQ(live.size(), 2u);
    for (CDbItem* item : live) {
        auto* arc = static_cast<CDbArc*>(item);
        EXPECT_EQ(arc->GetCentre(), TPt<int>(0, 0));
        // The pieces are told apart by their start, so their order on the layer does not matter.
        // At the cuts only x is compared, since y is not a whole number there.
        const bool right = arc->GetStart() == TPt<int>(1000, 0);
        if (right)
            EXPECT_EQ(arc->GetEnd().x, 200);
        else {
            EXPECT_EQ(arc->GetStart().x, -200);
            EXPECT_EQ(arc->GetEnd(), TPt<int>(-1000, 0));
        }
    }
}

TEST_F(ClipTest, APolylineIsCutIntoChainsOfItsKeptEdges)
{
    CPolygon outline;
    outline.AddCrn(TPt<int>(0, 0));
    outline.AddCrn(TPt<int>(300, 0));
    outline.AddCrn(TPt<int>(300, 300));
    outline.SetFlagBits(POLY_RASTER, false);  // a polyline
    auto poly = std::make_unique<CDbPoly>();
    poly->SetOutline(std::make_unique<CPolygon>(outline));
    poly->SetDCode(10);
    // A filled item would be cut by area, not into chains, so the test first makes sure of the
    // kind.
    ASSERT_FALSE(IsFilledItem(*poly));
    ASSERT_TRUE(Layer(0)->AddItem(poly.get(), SLOT_INDEXED, false, false));
    // The edge along y = 0 is split at 100 and 200. Its second part stays joined to the uncut edge
    // up to (300, 300), which makes one chain of two corners and one of three.
    Clip(m_window, true);
    std::vector<CDbItem*> live = Live();
    ASSERT_EQ(live.size(), 2u);
    std::vector<std::vector<TPt<int>>> chains;
    for (CDbItem* item : live) {
        std::vector<TPt<int>> pts;
        for (const CPolyCrn& c : static_cast<CDbPoly*>(item)->GetOutline()->GetCrns())
            pts.push_back(c.Loc());
        chains.push_back(pts);
    }
    std::sort(chains.begin(), chains.end(), [](const auto& a, const auto& b) { return a.size() < b.size(); });
    EXPECT_EQ(chains[0], (std::vector<TPt<int>>{{0, 0}, {100, 0}}));
    EXPECT_EQ(chains[1], (std::vector<TPt<int>>{{200, 0}, {300, 0}, {300, 300}}));
}

TEST_F(ClipTest, ClipToPolylineStopsWithItsMessageBeforeAnyChange)
{
    ASSERT_TRUE(Layer(1)->AddDraw({0, 0}, {300, 0}, 10, 0, 0, 0, false));
    ASSERT_TRUE(Layer(2)->SetType(LT_NC, false));
    ASSERT_TRUE(Layer(2)->AddDrill({0, 0}, 1, 1, 0, 0, 0, false));
    struct Case {
        int border, clip;
        const char* message;
    };
    // Layer indices count from 0 but the messages count from 1, so 500 is reported as 501 and -1
    // as 0. Layer 0 is left empty for the two empty cases; the last case passes with one layer in
    // both roles, and an empty message means valid.
    for (const Case& c : {Case{500, 1, "Invalid border layer 501"}, Case{0, 1, "Border layer 1 is empty"},
                          Case{1, -1, "Invalid clip layer 0"}, Case{1, 2, "Clip layer 3 is an invalid layer type"},
                          Case{2, 0, "Clip layer 1 is empty"}, Case{1, 1, ""}}) {
        CClipToLayerJob job;
        job.borderLayer = c.border;
        job.clipLayer = c.clip;
        EXPECT_EQ(job.Validate(*m_table), c.message);
    }
}

TEST_F(ClipTest, AFilledPolygonLosesThePartOnTheDeletedSide)
{
    // The areas are summed, so the check holds however many polygons the cut leaves.
    const auto areaOf = [this] {
        double area = 0;
        for (CDbItem* item : Live())
            area += item->GetArea();
        return area;
    };
    for (bool inside : {true, false}) {
        SCOPED_TRACE(inside);
        Layer(0)->Clear(false);
        CPolygon square;
        for (const TPt<int>& p : {TPt<int>(0, 0), TPt<int>(300, 0), TPt<int>(300, 300), TPt<int>(0, 300), TPt<int>(0, 0)})
            square.AddCrn(p);
        square.SetFlagBits(POLY_CLOSED, true);
        auto poly = std::make_unique<CDbPoly>(square);
        poly->SetDCode(10);
        poly->SetFlag(kItemFilledFlag);
        ASSERT_TRUE(IsFilledItem(*poly));
        ASSERT_TRUE(Layer(0)->AddItem(poly.get(), SLOT_INDEXED, false, false));
        const double whole = areaOf();
        // The window takes the band 100 <= x <= 200 across the middle of the square (y -50 to 50
        // of the 0 to 300 square: its lower 50).
        Clip(m_window, inside);
        // Without this the loop below would pass on an empty layer.
        ASSERT_FALSE(Live().empty());
        for (CDbItem* item : Live())
            EXPECT_EQ(item->GetType(), ITEM_POLY);
        const double cut = 100.0 * 50.0;
        // The square covers 300 * 300 = 90000 and the overlap 100 * 50 = 5000, so Inside leaves
        // 85000 and Outside 5000, within 0.09.
        EXPECT_NEAR(areaOf(), inside ? whole - cut : cut, whole * 1e-6);
    }
}

TEST_F(ClipTest, AMillPathKeepsItsStrokesOutsideTheWindow)
{
    CLayer* nc = Layer(2);
    ASSERT_TRUE(nc->SetType(LT_NC, false));
    CNCToolTable* tools = nc->GetNCToolTable();
    ASSERT_NE(nullptr, tools);
    const int number = tools->GetFreeToolNumber(true);
    ASSERT_NE(nullptr, tools->AddSimpleTool(number, NC_TOOL_BOTH, 20000, NC_USAGE_BOTH, 0));
    // Ten thousand times the window of the other cases: a path's clip drops what is shorter than
    // its tool.
    const TRct<int> window(1000000, -500000, 2000000, 500000);
    CDbMillPath path(TPt<int>(0, 0), TPt<int>(3000000, 0), number);
    ASSERT_TRUE(nc->AddItem(&path, SLOT_INDEXED, false, false));
    ASSERT_EQ(1u, Live(2).size());
    const double before = static_cast<CDbMillPath*>(Live(2)[0])->GetPath()->RoutLength();
    EXPECT_EQ(Clip(window, true), 1);
    const std::vector<CDbItem*> left = Live(2);
    // Both remaining ends of the path stay in one item, unlike a draw, which becomes two.
    ASSERT_EQ(1u, left.size());
    ASSERT_EQ(ITEM_MILL_PATH, left[0]->GetType());
    const double after = static_cast<CDbMillPath*>(left[0])->GetPath()->RoutLength();
    EXPECT_LT(after, before);
    EXPECT_GT(after, 0.0);
    // Outside keeps only the stroke within the window.
    UndoLast(false);
    Clip(window, false);
    const std::vector<CDbItem*> middle = Live(2);
    ASSERT_EQ(1u, middle.size());
    const TRct<int> ext = middle[0]->GetExtents();
    // The tool is 20000 wide, so the stroke may reach half of that, 10000, past the window on
    // either side.
    EXPECT_GE(ext.x1, 1000000 - 10000);
    EXPECT_LE(ext.x2, 2000000 + 10000);
}
