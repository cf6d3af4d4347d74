// Vent and thieving patterns laid into a layer: the staggered dot grid inside the area and clear of
// data, negative patterns cut from a fill, clear data on a Plane Neg layer, hatch lines and their
// border, star-burst spokes, the solid fill, the D-codes, the samples, keep-out and NC layers of a
// layer set, and the refusal of pitches, spacings and spoke counts that would never end.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/Block.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "model/GerberItems.h"
#include "geom/Polygon.h"
#include "model/PanelBlock.h"
#include "model/PolyItem.h"
#include "support/FakeImageDesigns.h"
#include "core/Transform.h"
#include "panel/PanelLayerSet.h"
#include "panel/VTPattern.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Coordinates are integers of 10 nm, so one mil is 2540 of them and an inch 2540000. An aperture
// defined as 0.010 inch is therefore found again as 10 * kMil.
constexpr int kMil = 2540;

// Gives each test an empty design whose layers can be filled and read back directly. The design is
// installed as the current layer table, because the generators also reach global state such as the
// design environment and the message port. A test passes CLayer pointers to Generate, then
// inspects the result through Items() and Shown().
class VTPatternGenerateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        // The aperture list comes before the table, which is built on a raw pointer to it. The
        // members are declared in the same order, so the list also outlives the table on
        // destruction.
        m_apertures = std::make_unique<CApertureList>(true);
        SetDefaultLayerCount(kMinDefaultLayers);
        m_design = std::make_unique<CLayerTable>(m_apertures.get());
        m_design->Reset(0);
        m_design->InitAllLayers(false);
        SetCurrentLayerTable(m_design.get());
        // D10, a 10 mil round, is the one user code at the start. The first code that a test or a
        // generator adds is thus D11, which the D-code test relies on.
        ASSERT_EQ(m_apertures->DefineGerberAperture("ADD10C,0.010", true, true), 10);
        // One plain type for all layers, so that a type matters only where a test sets it:
        // LT_PLANE_NEG for clear data, LT_NC for holes.
        for (int i = 0; i < m_design->GetCount(); ++i)
            m_design->GetLayer(i)->Type = LT_TOP;
    }
    void TearDown() override
    {
        // The global pointer is dropped before the table it points to is destroyed.
        SetCurrentLayerTable(nullptr);
        m_design.reset();
        // Also needed when an ASSERT leaves a test early: the image source is a local of that
        // test, and its address must not stay registered after it.
        SetImageDesigns(nullptr);
        SetDesignLayers(nullptr);
        ResetSession();
        HeadlessUiPort().Clear();
    }
    CLayer& L(int n) { return *m_design->GetLayer(n); }
    // Collects the non-null items of a layer in slot order. The layer keeps ownership, so the
    // pointers hold only as long as the items stay on it. A layer without storage gives an empty
    // list, since HasStorage() is asked before the slot count.
    std::vector<CDbItem*> Items(int n)
    {
        std::vector<CDbItem*> out;
        CLayer& l = L(n);
        for (int64_t k = 0; l.HasStorage() && k < l.GetSlotCount(); ++k)
            if (CDbItem* it = l.GetItem(static_cast<int>(k)))
                out.push_back(it);
        return out;
    }
    // Joins the texts of the pending messages, each closed by "|", and empties the port. A call
    // therefore reports just what came since the previous one, and an exact match also proves that
    // no second message was shown.
    std::string Shown()
    {
        std::string all;
        for (const auto& m : HeadlessUiPort().Messages())
            all += m.request.text + "|";
        HeadlessUiPort().Clear();
        return all;
    }
    CApertureList& Aps() { return *m_apertures; }
    CLayerTable& Design() { return *m_design; }

private:
    pxtest::TempFolder m_folder;
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_design;
};

CZandroPolyList Square(int x0, int y0, int x1, int y1) { return CZandroPolyList(CZandroRect(x0, y0, x1, y1)); }

// Locations sorted by row from the bottom, then from left to right, so that the checks do not
// depend on the order in which the dots were laid.
std::vector<TPt<int>> Locations(const std::vector<CDbItem*>& items)
{
    std::vector<TPt<int>> out;
    for (CDbItem* it : items)
        out.push_back(it->GetLocation());
    std::sort(out.begin(), out.end(), [](const TPt<int>& a, const TPt<int>& b) {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
    return out;
}

// Checks the grid by differences between dots, not by absolute positions, so the test holds
// wherever the generator puts the grid's origin.
TEST_F(VTPatternGenerateTest, DotsLieWholeInsideOnAStaggeredGridFromTheLowestRow)
{
    CVTPatternDot dot;
    dot.size = 20 * kMil;
    // The spacing runs from edge to edge here, so the pitch is 80 + 20 = 100 mil in both
    // directions.
    dot.rowSpacing = dot.columnSpacing = 80 * kMil;
    dot.measureToEdge = true;  // pitches of 100 mil
    dot.row1Offset = 0;
    dot.row2Offset = 50 * kMil;
    const CZandroPolyList area = Square(0, 0, 1000 * kMil, 1000 * kMil);
    ASSERT_TRUE(dot.Generate(nullptr, &L(0), &area, {}, false, false));
    const std::vector<CDbItem*> items = Items(0);
    ASSERT_FALSE(items.empty());
    // The loop below compares every dot with the first one's code, so the whole pattern must share
    // a single user D-code.
    const int d = items.front()->GetDCodeValue();
    EXPECT_GE(d, kFirstUserDCode);
    EXPECT_LE(d, kLastUserDCode);
    EXPECT_EQ(Aps().GetShape(d), 0);
    EXPECT_EQ(Aps().GetWidth(d), 20 * kMil);
    std::set<int> rows;
    for (CDbItem* it : items) {
        EXPECT_EQ(it->GetType(), ITEM_FLASH);
        EXPECT_EQ(it->GetDCodeValue(), d);
        EXPECT_TRUE(it->GetFlags() & kPanelGeneratedFlag);
        EXPECT_FALSE(it->IsClear());
        const TPt<int> p = it->GetLocation();
        // No partial dot at the edge.
        EXPECT_GE(p.x, 10 * kMil);
        EXPECT_LE(p.x, 990 * kMil);
        EXPECT_GE(p.y, 10 * kMil);
        EXPECT_LE(p.y, 990 * kMil);
        rows.insert(p.y);
    }
    ASSERT_GE(rows.size(), 3u);
    // The set is ordered, so ys[0] is the lowest row, and the steps between neighbours are the row
    // pitch.
    const std::vector<int> ys(rows.begin(), rows.end());
    EXPECT_EQ(ys[1] - ys[0], 100 * kMil);
    EXPECT_EQ(ys[2] - ys[1], 100 * kMil);
    // The lowest row starts at the grid origin, the next one 50 mil to the left of it, so its
    // first dot inside lies 50 mil to the right.
    const std::vector<TPt<int>> at = Locations(items);
    int firstRow0 = INT_MAX, firstRow1 = INT_MAX, x0 = INT_MAX;
    for (const TPt<int>& p : at) {
        x0 = std::min(x0, p.x);
        if (p.y == ys[0])
            firstRow0 = std::min(firstRow0, p.x);
        if (p.y == ys[1])
            firstRow1 = std::min(firstRow1, p.x);
    }
    EXPECT_EQ(firstRow1 - firstRow0, 50 * kMil);
    // Rows start alternately at 0 and 50 mil with a pitch of 100, so all dots fall on a 50 mil
    // raster counted from the first dot of the lowest row.
    for (const TPt<int>& p : at)
        EXPECT_EQ((p.x - firstRow0) % (50 * kMil), 0) << p.x;
}

TEST_F(VTPatternGenerateTest, DotsMeasuredToEdgesLieOnePitchOfSpacingPlusSizeApart)
{
    CVTPatternDot dot;
    dot.measureToEdge = true;
    // Without the stagger all rows share the same columns. With it the set of x values would also
    // hold the shifted columns, and its first step would no longer be a full column pitch.
    dot.row2Offset = 0;
    const CZandroPolyList area = Square(0, 0, 2540000, 2540000);
    ASSERT_TRUE(dot.Generate(nullptr, &L(0), &area, {}, false, false));
    const std::vector<TPt<int>> at = Locations(Items(0));
    ASSERT_GE(at.size(), 4u);
    std::set<int> xs, ys;
    for (const TPt<int>& p : at) {
        xs.insert(p.x);
        ys.insert(p.y);
    }
    ASSERT_GE(xs.size(), 2u);
    ASSERT_GE(ys.size(), 2u);
    // The default spacing and size add up to 254000 + 127000 = 381000, or 150 mil.
    EXPECT_EQ(*std::next(xs.begin()) - *xs.begin(), 381000);
    EXPECT_EQ(*std::next(ys.begin()) - *ys.begin(), 381000);
}

TEST_F(VTPatternGenerateTest, DotsKeepTheirClearanceFromDataAndIgnoreAnEarlierPattern)
{
    // A 10 mil pad in the middle, 50 mil clearance: every dot centre at least 50 + 10 + 5 mil away.
    ASSERT_TRUE(L(0).AddFlash(TPt<int>(500 * kMil, 500 * kMil), 10, 0, 0, 0, false));
    CVTPatternDot dot;
    dot.size = 20 * kMil;
    dot.rowSpacing = dot.columnSpacing = 40 * kMil;
    dot.row2Offset = 0;
    const CZandroPolyList area = Square(0, 0, 1000 * kMil, 1000 * kMil);
    tagPATTERNCLEARANCES c;
    // Measured between edges: the pad's radius of 5 mil, the 50 mil clearance and the dot's radius
    // of 10 mil put a dot's centre at least 65 mil from the pad's.
    c.data = 50 * kMil;
    ASSERT_TRUE(dot.Generate(nullptr, &L(0), &area, c, false, false));
    const size_t first = Items(0).size();
    ASSERT_GT(first, 100u);
    for (CDbItem* it : Items(0)) {
        // The pad itself carries no generated flag and is passed over; its distance to itself
        // would be 0.
        if (!(it->GetFlags() & kPanelGeneratedFlag))
            continue;
        const TPt<int> p = it->GetLocation();
        const double dx = p.x - 500.0 * kMil, dy = p.y - 500.0 * kMil;
        // The 2 units of slack allow for rounding and for curves approximated by polygons.
        EXPECT_GE(std::hypot(dx, dy), 65.0 * kMil - 2) << p.x << "," << p.y;
    }
    // Generating again keeps clear of the pad only, not of the dots laid before.
    ASSERT_TRUE(dot.Generate(nullptr, &L(0), &area, c, false, false));
    // The first count is the pad plus N dots, so N + 1. A second run that ignores the flagged dots
    // lays the same N again: 2N + 1, which is 2 * first - 1. Had the earlier dots counted as data,
    // fewer would have been added.
    EXPECT_EQ(Items(0).size(), 2 * first - 1);
}

TEST_F(VTPatternGenerateTest, NegativeDotsAreCutFromAFillThatMayBeCutByTheEdge)
{
    CVTPatternDot dot;
    dot.positive = false;
    dot.size = 20 * kMil;
    dot.rowSpacing = dot.columnSpacing = 80 * kMil;
    const CZandroPolyList area = Square(0, 0, 500 * kMil, 500 * kMil);
    ASSERT_TRUE(dot.Generate(nullptr, &L(0), &area, {}, false, false));
    const std::vector<CDbItem*> items = Items(0);
    ASSERT_FALSE(items.empty());
    // The fill may arrive as several polygons, so their areas are summed before they are compared
    // with the square.
    double copper = 0;
    for (CDbItem* it : items) {
        EXPECT_EQ(it->GetType(), ITEM_POLY);
        EXPECT_TRUE(it->GetFlags() & kPanelGeneratedFlag);
        copper += it->GetArea();
    }
    // Copper everywhere but the dots (about 5 percent of the square here).
    const double square = 500.0 * kMil * 500.0 * kMil;
    // The upper bound fails if no dots are cut out, the lower one if far more than the dots is
    // missing.
    EXPECT_LT(copper, square * 0.99);
    EXPECT_GT(copper, square * 0.9);
}

// On a negative plane the hatch is laid as clear items, and generating it switches the composite
// view on so that they can be seen. The solid fill is the exception: one dark polygon, with the
// view setting left alone.
TEST_F(VTPatternGenerateTest, OnAPlaneNegLayerPatternsAreClearAndCompositesShowButSolidIsDark)
{
    L(1).Type = LT_PLANE_NEG;
    GetDesignEnv().ViewComposites = 0;
    CVTPatternHatched hatch;
    const CZandroPolyList area = Square(0, 0, 2000 * kMil, 2000 * kMil);
    ASSERT_TRUE(hatch.Generate(nullptr, &L(1), &area, {}, false, false));
    ASSERT_FALSE(Items(1).empty());
    for (CDbItem* it : Items(1))
        EXPECT_TRUE(it->IsClear());
    EXPECT_EQ(GetDesignEnv().ViewComposites, 1);

    L(2).Type = LT_PLANE_NEG;
    // Set back to 0, since the hatch has just turned it on; otherwise the last check could not
    // tell whether the solid fill changed it.
    GetDesignEnv().ViewComposites = 0;
    CVTPatternSolid solid;
    ASSERT_TRUE(solid.Generate(nullptr, &L(2), &area, {}, false, false));
    ASSERT_EQ(Items(2).size(), 1u);
    EXPECT_FALSE(Items(2).front()->IsClear());
    EXPECT_TRUE(Items(2).front()->GetFlags() & kPanelGeneratedFlag);
    EXPECT_EQ(GetDesignEnv().ViewComposites, 0);
}

// Two crossing line sets, a border and a disabled third line. The disabled one has its own width
// and angle, so if it were laid it would show up both as a third D-code and as draws that are
// neither horizontal nor vertical.
TEST_F(VTPatternGenerateTest, HatchLinesWithABorderShareTheInsetOfEqualWidths)
{
    CVTPatternHatched hatch;
    // The arguments are the line's index, whether it is used, its width, its spacing and its angle
    // in degrees.
    hatch.SetHatchLine(0, true, 10 * kMil, 100 * kMil, 0);
    hatch.SetHatchLine(1, true, 10 * kMil, 100 * kMil, 90);
    hatch.SetHatchLine(2, false, 30 * kMil, 100 * kMil, 45);
    hatch.border = 20 * kMil;
    const CZandroPolyList area = Square(0, 0, 1000 * kMil, 1000 * kMil);
    ASSERT_TRUE(hatch.Generate(nullptr, &L(0), &area, {}, false, false));
    int draws = 0, outlines = 0, horizontal = 0, vertical = 0;
    std::set<int> codes;
    for (CDbItem* it : Items(0)) {
        EXPECT_TRUE(it->GetFlags() & kPanelGeneratedFlag);
        codes.insert(it->GetDCodeValue());
        // The border comes as a polygon drawn with its own 20 mil aperture and is counted apart
        // from the hatch lines.
        if (it->GetType() == ITEM_POLY) {
            ++outlines;
            EXPECT_EQ(Aps().GetWidth(it->GetDCodeValue()), 20 * kMil);
            continue;
        }
        ASSERT_EQ(it->GetType(), ITEM_DRAW);
        ++draws;
        EXPECT_EQ(Aps().GetWidth(it->GetDCodeValue()), 10 * kMil);
        const TLine<int> s = it->GetSegment();
        if (s.p1.y == s.p2.y)
            ++horizontal;
        else if (std::abs(s.p1.x - s.p2.x) <= 1)
            ++vertical;
        // Inside the square less the line's half width.
        EXPECT_GE(std::min(s.p1.x, s.p2.x), 5 * kMil - 2);
        EXPECT_LE(std::max(s.p1.y, s.p2.y), 995 * kMil + 2);
    }
    EXPECT_EQ(outlines, 1);
    EXPECT_EQ(codes.size(), 2u);  // border, lines; the disabled line adds none
    EXPECT_GE(horizontal, 9);
    EXPECT_GE(vertical, 9);
    EXPECT_EQ(draws, horizontal + vertical);
}

// Four spokes give four polygons, and clipping must neither split one nor let it pass the square's
// edge.
TEST_F(VTPatternGenerateTest, StarBurstSpokesAreCutToTheFreeArea)
{
    CVTPatternStarBurst star;
    star.number = 4;
    star.width = 100 * kMil;
    const CZandroPolyList area = Square(0, 0, 1000 * kMil, 1000 * kMil);
    ASSERT_TRUE(star.Generate(nullptr, &L(0), &area, {}, false, false));
    const std::vector<CDbItem*> items = Items(0);
    ASSERT_EQ(items.size(), 4u);
    for (CDbItem* it : items) {
        EXPECT_EQ(it->GetType(), ITEM_POLY);
        const TRct<int> e = it->GetExtents();
        EXPECT_GE(e.x1, 0);
        EXPECT_LE(e.x2, 1000 * kMil);
        EXPECT_GE(e.y1, 0);
        EXPECT_LE(e.y2, 1000 * kMil);
    }
    // A width of 0 lays no spoke and still finishes.
    star.width = 0;
    ASSERT_TRUE(star.Generate(nullptr, &L(1), &area, {}, false, false));
    EXPECT_TRUE(Items(1).empty());
}

// The calls build on each other and must keep this order: each one depends on the codes left in
// the aperture list by those before it.
TEST_F(VTPatternGenerateTest, PreviewFindsAUserCodeOrAddsAnInternalOneRealGenerationAddsAUserCode)
{
    // The round of 10 mil is D10.
    EXPECT_EQ(GetPatternDCode(&L(0), true, "", 0, 10 * kMil), 10);
    // No 33 mil round exists yet, so the preview adds one in the hidden range; asked again, it
    // returns that same code instead of adding another.
    const int hidden = GetPatternDCode(&L(0), true, "", 0, 33 * kMil);
    EXPECT_GE(hidden, kFirstHiddenDCode);
    EXPECT_LE(hidden, kLastHiddenDCode);
    EXPECT_EQ(GetPatternDCode(&L(0), true, "", 0, 33 * kMil), hidden);
    // Real generation does not settle for the hidden code of the same shape and size, but takes
    // the next free user code, 11.
    const int user = GetPatternDCode(&L(0), false, "", 0, 33 * kMil);
    EXPECT_EQ(user, 11);
    // Now that both codes fit, the preview prefers the user code to the hidden one.
    EXPECT_EQ(GetPatternDCode(&L(0), true, "", 0, 33 * kMil), 11);
    // The same size in another shape is a different aperture, so it gets a code of its own.
    EXPECT_EQ(GetPatternDCode(&L(0), false, "", 1, 33 * kMil), 12);
    EXPECT_EQ(Aps().GetShape(12), 1);
    EXPECT_EQ(GetPatternDCode(nullptr, false, "", 0, 33 * kMil), -1);
}

TEST_F(VTPatternGenerateTest, SamplesOfDotsAndHatchesOnlyInPreview)
{
    CVTPatternDot dot;  // defaults: 5 mil dots, 10 mil spacings, a 10 mil stagger
    dot.DrawSample(&L(0), false);
    const std::vector<CDbItem*> dots = Items(0);
    ASSERT_FALSE(dots.empty());
    for (CDbItem* it : dots) {
        // The default dot size is not that of D10, so no user code fits and the sample has to use
        // a hidden one.
        EXPECT_GE(it->GetDCodeValue(), kFirstHiddenDCode);
        const TPt<int> p = it->GetLocation();
        // side = 254000 + 4 × (254000 + 127000)
        EXPECT_LE(p.x, 1778000);
        EXPECT_LE(p.y, 1778000);
    }
    // Still D10, so drawing a sample leaves the user's aperture list as it was.
    EXPECT_EQ(Aps().GetLastDCode(), 10);  // no user D-code added

    CVTPatternHatched off;
    for (int i = 0; i < 3; ++i)
        off.SetHatchLine(i, false, 50800, 508000, 0);
    off.DrawSample(&L(1), false);
    EXPECT_TRUE(Items(1).empty());
    CVTPatternHatched on;
    // Drawn on the layer just found empty, so whatever is there now comes from this sample.
    on.DrawSample(&L(1), false);
    EXPECT_FALSE(Items(1).empty());

    CVTPatternStarBurst star;
    star.DrawSample(&L(2), false);
    CVTPatternSolid solid;
    solid.DrawSample(&L(2), false);
    EXPECT_TRUE(Items(2).empty());
}

// The set holds the target and the keep-out layer, but not the NC layer. The NC pad must still be
// avoided, which shows that holes count without being members of the set.
TEST_F(VTPatternGenerateTest, ALayerSetKeepsClearOfKeepOutNcAndVScoreLayers)
{
    CLayer& target = L(0);
    CLayer& keepOut = L(1);
    // Only the name marks this layer; its type stays LT_TOP like the target's.
    keepOut.SetLyrName("keepout_top");
    ASSERT_TRUE(keepOut.AddFlash(TPt<int>(250 * kMil, 500 * kMil), 10, 0, 0, 0, false));
    L(2).Type = LT_NC;
    ASSERT_TRUE(L(2).AddFlash(TPt<int>(750 * kMil, 500 * kMil), 10, 0, 0, 0, false));
    const CZandroPolyList area = Square(0, 0, 1000 * kMil, 1000 * kMil);
    tagPATTERNCLEARANCES c;
    c.data = 100 * kMil;
    c.nc = 200 * kMil;
    CPanelLyrSet set;
    set.AddLayer(target.GetNumber());
    set.AddLayer(keepOut.GetNumber());
    std::unique_ptr<CZandroPolyList> free = GetFillArea(&set, target, &area, c, 0);
    ASSERT_TRUE(free);
    // The pads have a radius of 5 mil. Around the keep-out pad the area is closed up to 5 + 100 =
    // 105 mil, so 90 is blocked and 120 free. Around the NC pad it is closed up to 5 + 200 = 205
    // mil, so 190 is blocked and 220 free.
    EXPECT_FALSE(free->PointInPoly(CZandroPt(250 * kMil + 90 * kMil, 500 * kMil), nullptr));
    EXPECT_TRUE(free->PointInPoly(CZandroPt(250 * kMil + 120 * kMil, 500 * kMil), nullptr));
    EXPECT_FALSE(free->PointInPoly(CZandroPt(750 * kMil - 190 * kMil, 500 * kMil), nullptr));
    EXPECT_TRUE(free->PointInPoly(CZandroPt(750 * kMil - 220 * kMil, 500 * kMil), nullptr));
    // Without a layer set only the target's own data counts.
    std::unique_ptr<CZandroPolyList> plain = GetFillArea(nullptr, target, &area, c, 0);
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->PointInPoly(CZandroPt(250 * kMil, 500 * kMil), nullptr));
    EXPECT_TRUE(plain->PointInPoly(CZandroPt(750 * kMil, 500 * kMil), nullptr));
}

// A board image of 100 x 100 mil placed at (500, 500) mil on the panel: its top layer mapped onto
// panel layer 0, its NC layer unmapped at first.
TEST_F(VTPatternGenerateTest, BoardImagesCountAsDataWhereTheirImageMapsALayerOrItsHoles)
{
    const std::string text =
        "\t$PanelBlock\n\t\t$Image\n\t\t\tFileName\t\"board.prdx\"\n\t\t\tAnchor\tLowerLeft\n"
        "\t\t\tExtents\t0, 0, 3e030, 3e030\n\t\t\t$LayerMap\n"
        "\t\t\t\t$ImageLayer\n\t\t\t\t\tNumber\t1\n\t\t\t\t\tType\t\"Top\"\n\t\t\t\t\tName\t\"top\"\n"
        "\t\t\t\t\tExtents\t0, 0, 3e030, 3e030\n\t\t\t\t$End\n"
        "\t\t\t\t$ImageLayer\n\t\t\t\t\tNumber\t2\n\t\t\t\t\tType\t\"NC\"\n\t\t\t\t\tName\t\"drill\"\n"
        "\t\t\t\t\tExtents\t0, 0, 3e030, 3e030\n\t\t\t\t$End\n"
        "\t\t\t\t$LayerMapTable\n\t\t\t\t\t1, 1, \"Top\"\n\t\t\t\t$End\n"
        "\t\t\t\t$Flipped\tNo\n\t\t\t$End\n\t\t$End\n\t\tBorder\t0, 0\n"
        "\t\t$Instance\n\t\t\tLocation\t0, 0\n\t\t\tTransform\t0, 0, 0, 0, 0\n\t\t$End\n\t$End\n$End\n";
    std::vector<std::string> lines;
    // Cuts the text after each newline. The text has to end with one: a last line without it would
    // make find() return npos, and b + 1 would wrap to 0 and start over.
    for (size_t a = 0; a < text.size();) {
        const size_t b = text.find('\n', a);
        lines.push_back(text.substr(a, b - a));
        a = b + 1;
    }
    // The block's image file is not there: a stand-in design of the record's extents is loaded
    // in its place.
    CLayerTable standIn(&Aps());
    standIn.Reset(0);
    standIn.InitAllLayers(false);
    CPolygon square;
    // 0x3e030 is 254000, or 100 mil, the same size as the extents written in hexadecimal in the
    // block's text.
    for (const TPt<int>& p : {TPt<int>(0, 0), TPt<int>(0x3e030, 0), TPt<int>(0x3e030, 0x3e030), TPt<int>(0, 0x3e030)})
        square.AddCrn(p);
    square.SetFlagBits(0x4, true);
    CDbPoly outline(square);
    ASSERT_TRUE(standIn.GetLayer(standIn.GetCount() - 1)->AddItem(&outline, 0, false, false));
    ASSERT_EQ(standIn.GetExtents(true), TRct<int>(0, 0, 0x3e030, 0x3e030));
    CFakeImageDesigns images;
    images.table = &standIn;
    SetImageDesigns(&images);
    size_t next = 0;
    // The reader pulls one line per call, and false tells it that the text is at its end.
    Design().ReadBlocks([&](std::string& line) {
        if (next >= lines.size())
            return false;
        line = lines[next++];
        return true;
    });
    CPanelBlock* panel = nullptr;
    // The kind is checked before the cast, because a design's block list can hold other kinds of
    // block.
    for (CBlock* b : Design().GetBlocks())
        if (b->GetKind() == BLOCK_PANEL)
            panel = static_cast<CPanelBlock*>(b);
    ASSERT_NE(panel, nullptr);
    CLayerTable image(&Aps());
    image.Reset(0);
    ASSERT_TRUE(images.LoadInto(*panel, image));
    // The loading is done, so the pointer to the local object is withdrawn before the areas are
    // computed.
    SetImageDesigns(nullptr);
    panel->SetAnchorOffset(ANCHOR_LOWER_LEFT);
    ASSERT_EQ(panel->GetInstances().size(), 1u);
    // Moves the board to 500 to 600 mil in both directions.
    panel->GetInstances()[0]->SetTransform(CTransform::Translation(500 * kMil, 500 * kMil));

    const CZandroPolyList area = Square(0, 0, 1000 * kMil, 1000 * kMil);
    // The three points lie within the board, 20 mil right of its edge and 100 mil right of it.
    // With the 50 mil clearance the first two are blocked and the third is free.
    const CZandroPt inside(550 * kMil, 550 * kMil), near(620 * kMil, 550 * kMil), away(700 * kMil, 550 * kMil);
    tagPATTERNCLEARANCES c;
    c.data = 50 * kMil;
    CPanelLyrSet set;
    set.AddLayer(0);
    set.AddLayer(3);
    std::unique_ptr<CZandroPolyList> top = GetFillArea(&set, L(0), &area, c, 0);
    ASSERT_TRUE(top);
    EXPECT_FALSE(top->PointInPoly(inside, nullptr));
    EXPECT_FALSE(top->PointInPoly(near, nullptr));
    EXPECT_TRUE(top->PointInPoly(away, nullptr));
    // Without a layer set (samples, previews) images do not count.
    std::unique_ptr<CZandroPolyList> plain = GetFillArea(nullptr, L(0), &area, c, 0);
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->PointInPoly(inside, nullptr));
    // A layer the image does not map onto stays free, until the image's NC layer is mapped.
    std::unique_ptr<CZandroPolyList> other = GetFillArea(&set, L(3), &area, c, 0);
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->PointInPoly(inside, nullptr));
    // Nothing but the mapping changes between the two queries for this layer, so the different
    // answer for the same point comes from it alone.
    panel->SetLayerMapping(4, 1);
    other = GetFillArea(&set, L(3), &area, c, 0);
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->PointInPoly(inside, nullptr));
    EXPECT_TRUE(other->PointInPoly(away, nullptr));
    // The block goes before its design.
    Design().RemoveBlock(panel);
}

// With no free area left the dots report failure, while hatch, star burst and solid report success
// and lay nothing. A caller therefore cannot take true to mean that items were added.
TEST_F(VTPatternGenerateTest, EmptyFreeAreaAndNullLayer)
{
    // The pad covers the whole area.
    ASSERT_EQ(Aps().DefineGerberAperture("ADD11R,2.000X2.000", true, true), 11);
    ASSERT_TRUE(L(0).AddFlash(TPt<int>(500 * kMil, 500 * kMil), 11, 0, 0, 0, false));
    const CZandroPolyList area = Square(0, 0, 1000 * kMil, 1000 * kMil);
    CVTPatternDot dot;
    CVTPatternHatched hatch;
    CVTPatternStarBurst star;
    CVTPatternSolid solid;
    EXPECT_FALSE(dot.Generate(nullptr, &L(0), &area, {}, false, false));
    EXPECT_TRUE(hatch.Generate(nullptr, &L(0), &area, {}, false, false));
    EXPECT_TRUE(star.Generate(nullptr, &L(0), &area, {}, false, false));
    EXPECT_TRUE(solid.Generate(nullptr, &L(0), &area, {}, false, false));
    // Only the pad is left on the layer.
    EXPECT_EQ(Items(0).size(), 1u);
    EXPECT_FALSE(solid.Generate(nullptr, nullptr, &area, {}, false, false));
    // Neither the full area nor the null layer shows a message.
    EXPECT_EQ(Shown(), "");
}

// Each refusal must return false, show exactly one message and leave the target layer empty.
TEST_F(VTPatternGenerateTest, PitchesSpacingsAndSpokeCountsThatNeverEndAreRefused)
{
    const CZandroPolyList area = Square(0, 0, 1000 * kMil, 1000 * kMil);
    const std::string dotText = "Dot pattern not valid.\nThe dot size and both pitches must be greater than zero.|";
    struct DotCase {
        int size, rowSpacing, columnSpacing;
        bool edge;
    };
    // The last case shows that the pitch is tested, not only the spacing: measured to edges,
    // -127000 + 127000 gives a row pitch of 0, and the rows would never advance.
    for (const DotCase& k : {DotCase{127000, 0, 254000, false}, DotCase{127000, 254000, -5, false},
                             DotCase{0, 254000, 254000, false}, DotCase{127000, -127000, 254000, true}}) {
        CVTPatternDot dot;
        dot.size = k.size;
        dot.rowSpacing = k.rowSpacing;
        dot.columnSpacing = k.columnSpacing;
        dot.measureToEdge = k.edge;
        EXPECT_FALSE(dot.Generate(nullptr, &L(0), &area, {}, false, false));
        EXPECT_EQ(Shown(), dotText);
    }
    CVTPatternDot tiny;
    // These values are positive and pass the first check, but the area is 2540000 units wide, so a
    // pitch of a few units would need far more than 10000000 dots.
    tiny.size = 2;
    tiny.rowSpacing = tiny.columnSpacing = 1;
    EXPECT_FALSE(tiny.Generate(nullptr, &L(0), &area, {}, false, false));
    EXPECT_EQ(Shown(), "The dot pattern would place more than 10000000 flashes. Dot spacing not valid.|");

    CVTPatternHatched hatch;
    hatch.SetHatchLine(1, true, 50800, 0, 45);
    EXPECT_FALSE(hatch.Generate(nullptr, &L(0), &area, {}, false, false));
    EXPECT_EQ(Shown(), "Hatch pattern not valid.\nThe spacing of every hatch line used must be greater than zero.|");
    hatch.SetHatchLine(1, false, 50800, 0, 45);  // a disabled line's spacing does not matter
    // Generated on layer 1, so that layer 0 stays untouched for the final check.
    EXPECT_TRUE(hatch.Generate(nullptr, &L(1), &area, {}, false, false));
    EXPECT_EQ(Shown(), "");

    // Zero, a negative count and one above the maximum of 10000.
    for (int n : {0, -3, kMaxStarBurstSpokes + 1}) {
        CVTPatternStarBurst star;
        star.number = n;
        EXPECT_FALSE(star.Generate(nullptr, &L(0), &area, {}, false, false));
        EXPECT_EQ(Shown(), "Star burst pattern not valid.\nThe number of spokes must be from 1 to 10000.|");
    }
    // None of the refused patterns left a partial result behind.
    EXPECT_TRUE(Items(0).empty());
}

}  // namespace
