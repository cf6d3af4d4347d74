// The silkscreen repair and count: lines cut back out of the pads' zones, arcs and polylines
// rebuilt, filled and clear items left alone, touching lines counted.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "fab/ItemPolys.h"
#include "fab/silkscreen/SilkClearance.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/ArcItem.h"
#include "model/DesignLayers.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "netshared/SortedLayerItems.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Runs the silkscreen repair and the conflict count against two layers built afresh for the test:
// pads are flashed on layer 0, the top, and lines go on layer 1, its silkscreen. A test places
// pads and lines, then calls Fix, which edits the silkscreen layer in place, or Count, and reads
// what is left through Live. Both calls index the pads of layer 0 as they stand at that moment, so
// the pads have to be placed first. The layer table is built over the aperture list's pointer, so
// the list has to outlive the table.
class SilkRepairTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        // A hook shared by the whole process. TearDown sets it back to null so that the next test
        // does not inherit it.
        SetDesignLayers(&LayerTableDesignLayers());
        m_apertures = std::make_unique<CApertureList>(false);
        m_apertures->SetAperture(10, new CApRound(1000));  // pads
        m_apertures->SetAperture(11, new CApRound(100));  // silkscreen lines
        m_apertures->SetAperture(12, new CApRectangle(1000, 1000));
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
        Top().Type = LT_TOP;
        Silk().Type = LT_SILK_TOP;
    }
    void TearDown() override
    {
        // The session is reset while the table still stands, and the current-table pointer is
        // cleared before the table is freed, so that global never points at a destroyed table.
        ResetSession();
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        SetDesignLayers(nullptr);
    }
    CLayer& Top() { return *m_table->GetLayer(0); }
    CLayer& Silk() { return *m_table->GetLayer(1); }
    // A failed ASSERT_TRUE leaves just this helper: the failure is recorded, but the calling test
    // runs on without its pad.
    void Pad(int x, int y, int dcode = 10) { ASSERT_TRUE(Top().AddFlash(TPt<int>(x, y), dcode, 0, 0, 0, false)); }
    void Line(int x1, int y1, int x2, int y2)
    {
        ASSERT_TRUE(Silk().AddDraw(TPt<int>(x1, y1), TPt<int>(x2, y2), 11, 0, 0, 0, false));
    }
    // The struct carries a bare pointer into m_info, so it stays valid until the next How()
    // refills that vector or the fixture ends.
    tagSILKCLEARANCE How()
    {
        const tagAPINFO* info = m_table->GetApertureList()->GetInfoTable();
        m_info.assign(info, info + kDCodeCount + 1);
        tagSILKCLEARANCE how;
        how.apertures = m_info.data();
        return how;
    }
    // Gives the number of silkscreen items the repair changed, as the tests expect it. An item
    // that is removed or split into several pieces counts once.
    int Fix(int spacing)
    {
        CSortedLayerItems pads(&Top(), SLI_NO_DRAWS, 635000);
        return FixSilkscreenClearance(Silk(), pads, How(), spacing);
    }
    int Count()
    {
        CSortedLayerItems pads(&Top(), SLI_NO_DRAWS, 635000);
        return CountSilkscreenConflicts(Silk(), pads, How());
    }
    // Walks the slots in order and skips null ones and those without a live item. The pointers
    // lead into the layer, so a test takes them after the repair and not before.
    std::vector<const CDbItem*> Live()
    {
        std::vector<const CDbItem*> out;
        for (int64_t k = 0; k < Silk().GetSlotCount(); ++k)
            if (CItemSlot* s = Silk().GetSlot(k); s && s->HasLiveItem())
                out.push_back(s->item);
        return out;
    }

    // Members are destroyed in reverse order, so the table goes before the apertures it points to.
    pxtest::TempFolder m_folder{"silkfix"};
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
    std::vector<tagAPINFO> m_info;
};

// The zone of a 1000 pad for a 100 line at spacing 200: 1000 + 100 + 400 wide, 750 from the
// centre.
TEST_F(SilkRepairTest, DrawsAreCutBackOutOfTheZone)
{
    struct Case {
        const char* name;
        int x1, y1, x2, y2;
        size_t pieces;
    } cases[] = {
        {"inside the zone", -300, 0, 300, 0, 0},
        {"crossing the pad", -5000, 0, 5000, 0, 2},
        {"one end in the zone", 0, 0, 5000, 0, 1},
        {"clear of the pad", -5000, 3000, 5000, 3000, 1},
    };
    // Each case on a row of its own, 100,000 apart.
    int row = 0;
    // All cases are placed first and repaired by one call. With rows 100,000 apart and zones
    // reaching 750, no pad can touch another row's line.
    for (const Case& c : cases) {
        Pad(0, row);
        Line(c.x1, c.y1 + row, c.x2, c.y2 + row);
        row += 100000;
    }
    // Three lines change: the one inside the zone, the one crossing it and the one ending in it.
    // The clear line is not counted.
    EXPECT_EQ(Fix(200), 3);
    row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<const CDbItem*> live;
        // An item belongs to the row within half a row spacing of its first end, so the clear
        // line, 3000 above its pad, still falls in its own row.
        for (const CDbItem* item : Live())
            if (std::abs(item->GetSegment().p1.y - row) < 50000)
                live.push_back(item);
        row += 100000;
        ASSERT_EQ(live.size(), c.pieces);
        const bool clear = c.y1 == 3000;
        for (const CDbItem* item : live) {
            ASSERT_EQ(item->GetType(), ITEM_DRAW);
            if (clear)
                continue;
            // Each end kept is outside the zone, within a step of 100 of it.
            const TLine<int> seg = item->GetSegment();
            // Ends at x = -5000 or 5000 are the line's own and are passed over. The rest are cut
            // ends: the crossing line should stop between 751 and 850 on either side.
            for (TPt<int> p : {seg.p1, seg.p2}) {
                if (std::abs(p.x) >= 5000)
                    continue;
                EXPECT_GT(std::abs(p.x), 750);
                EXPECT_LE(std::abs(p.x), 850);
            }
        }
    }
}

TEST_F(SilkRepairTest, ACrossingArcKeepsItsCentreOnEachSide)
{
    Pad(0, 10000);
    // A half circle of radius 10,000 about the origin over the pad at its top.
    ASSERT_TRUE(Silk().AddArc(TPt<int>(10000, 0), TPt<int>(0, 0), TPt<int>(-10000, 0), false, 11, 0, 0, 0, false));
    // The top of this arc is at (20000, 10000), 20,000 from the pad's centre.
    ASSERT_TRUE(Silk().AddArc(TPt<int>(30000, 0), TPt<int>(20000, 0), TPt<int>(10000, 0), false, 11, 0, 0, 0,
                              false));  // far from the pad: untouched
    // One item changed, although the arc is replaced by several pieces.
    EXPECT_EQ(Fix(200), 1);
    int arcs = 0, draws = 0;
    for (const CDbItem* item : Live()) {
        if (item->GetType() == ITEM_ARC) {
            ++arcs;
            const auto* arc = static_cast<const CDbArc*>(item);
            // The start point tells the arcs apart: the untouched one starts at (30000, 0) about
            // (20000, 0), and a piece of the cut one must still turn about the origin.
            EXPECT_EQ(arc->GetCentre(), (arc->GetStart() == TPt<int>(30000, 0) ? TPt<int>(20000, 0) : TPt<int>(0, 0)));
        } else if (item->GetType() == ITEM_DRAW) {
            ++draws;
        }
    }
    EXPECT_EQ(arcs, 3);  // one on each side of the pad, and the untouched one
    EXPECT_GE(draws, 1);  // the cut remainders
}

TEST_F(SilkRepairTest, FilledPolygonsAndClearItemsStay)
{
    Pad(0, 0);
    // This square covers the whole pad and the line below runs straight through it. Both lie in
    // the zone, so a result of 0 comes from their kind and not from their place.
    CDbPoly filled(-2000, -2000, 2000, 2000);
    filled.SetDCode(11);
    filled.SetFlags(filled.GetFlags() | kItemFilledFlag);
    ASSERT_TRUE(Silk().AddItem(&filled, SLOT_INDEXED, false, false));
    ASSERT_TRUE(Silk().AddDraw(TPt<int>(-5000, 0), TPt<int>(5000, 0), 11, IF_CLEAR, 0, 0, false));
    EXPECT_EQ(Fix(200), 0);
    EXPECT_EQ(Live().size(), 2u);
}

TEST_F(SilkRepairTest, APolylineThroughAPadIsRebuiltFromItsRuns)
{
    Pad(0, 0);
    // Three segments, of which just the middle one, along y = 0, reaches the pad at the origin.
    const TPt<int> points[] = {{-20000, 5000}, {-10000, 0}, {10000, 0}, {20000, 5000}};
    CDbPoly line(std::make_unique<CPolygon>(points, 4u));
    line.SetDCode(11);
    ASSERT_TRUE(Silk().AddItem(&line, SLOT_INDEXED, false, false));
    // The polyline counts as one changed item, however many pieces replace it.
    EXPECT_EQ(Fix(200), 1);
    // The middle line is cut in two draws ending just outside the zone; the outer lines stay.
    int cutEnds = 0;
    bool outerKept = false;
    // Either form is accepted for the outer segments: a polyline that remains, or single draws
    // that still hold the far end points.
    for (const CDbItem* item : Live()) {
        if (item->GetType() == ITEM_POLY)
            outerKept = true;
        if (item->GetType() != ITEM_DRAW)
            continue;
        const TLine<int> seg = item->GetSegment();
        if (seg.p1 == TPt<int>(-20000, 5000) || seg.p2 == TPt<int>(20000, 5000))
            outerKept = true;
        for (TPt<int> p : {seg.p1, seg.p2})
            if (p.y == 0 && std::abs(p.x) > 750 && std::abs(p.x) <= 850)
                ++cutEnds;
    }
    EXPECT_EQ(cutEnds, 2);
    EXPECT_TRUE(outerKept);
}

TEST_F(SilkRepairTest, TouchingLinesAreCountedAndNothingChanges)
{
    Pad(0, 0);
    Pad(10000, 0, 12);
    Line(-5000, 0, 15000, 0);  // over both pads
    Line(-5000, 3000, 5000, 3000);  // clear
    // One line over two pads gives 2, so the count goes by line and pad and not by line.
    EXPECT_EQ(Count(), 2);
    // Live looks at the silkscreen layer alone: the two lines, not the pads.
    EXPECT_EQ(Live().size(), 2u);
}

}  // namespace
