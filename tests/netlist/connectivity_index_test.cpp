// The layer connectivity index over a real layer table: grid cells, pieces of horizontal strokes,
// orientation and cross-links of the draw records, redundant records and the pad searches.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Options.h"
#include "core/Exceptions.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "model/DrillItems.h"
#include "model/GerberItems.h"
#include "model/MillItems.h"
#include "model/MillRout.h"
#include "model/NcItem.h"
#include "nc/NcItemKinds.h"
#include "nc/NcLayerFixture.h"
#include "nc/millpath/MillRouts.h"
#include "netshared/SortedLayerItems.h"

namespace {

// Compares the whole text of each entry, so a message that carries a count matches only with
// exactly that count.
bool IndexLogHas(const std::string& text)
{
    for (const tagBXLOG& e : LogEntries())
        if (e.text == text)
            return true;
    return false;
}

// Gives each test one table with two prepared layers: layer 0 as top copper and layer 3 as the NC
// layer. The four round apertures are D10 of 100, D11 of 400, D12 of 10 and D13 of 20 units; the
// expected widths, coverage and redundancy results below rest on these sizes.
class ConnectivityIndexTest : public NcLayerTest {
protected:
    void SetUp() override
    {
        NcLayerTest::SetUp();
        SetMillRouts(&ProgramMillRouts());
        SetNcItems(&ProgramNcItemKinds());
        Apertures().SetAperture(10, new CApRound(100));
        Apertures().SetAperture(11, new CApRound(400));
        Apertures().SetAperture(12, new CApRound(10));
        Apertures().SetAperture(13, new CApRound(20));
        m_table = NewTable();
        m_copper = m_table->GetLayer(0);
        m_copper->Type = LT_TOP;
        m_nc = m_table->GetLayer(3);
        m_nc->Type = LT_NC;
    }
    void TearDown() override
    {
        SetMillRouts(nullptr);
        NcLayerTest::TearDown();
    }
    // A tool of that size on the NC layer.
    void Tool(int number, int size)
    {
        // This check has to come before the lookup below, whose result is dereferenced. A failed
        // ASSERT leaves only this helper, not the test that called it.
        ASSERT_NE(m_nc->GetNCTool(number), nullptr);
        m_nc->GetNCToolTable()->FindTool(number)->size = size;
    }
    // Every structural promise of a built index.
    static void ExpectConsistent(const CSortedLayerItems& index)
    {
        // Pads are ordered by x and then by y. Equal points are allowed, because a layer may hold
        // several pads at one place.
        for (int i = 1; i < index.padCount; ++i) {
            const CPadRec &a = index.pads[i - 1], &b = index.pads[i];
            ASSERT_TRUE(a.x < b.x || (a.x == b.x && a.y <= b.y)) << "pad " << i;
        }
        for (int i = 0; i < index.drawCount; ++i) {
            const CDrawRec& d = index.draws[i];
            ASSERT_GE(d.endIndex, 0);
            ASSERT_LT(d.endIndex, index.drawCount);
            // Draws and ends are two arrays, each sorted by its own point, so the end of draws[i]
            // is generally not ends[i]. The link has to be followed through endIndex, and
            // drawIndex must lead back to the same draw.
            const CDrawEndRec& e = index.ends[d.endIndex];
            ASSERT_EQ(e.drawIndex, i);
            ASSERT_TRUE(d.x < e.x || (d.x == e.x && d.y <= e.y)) << "draw " << i << " starts at its upper point";
            if (d.y == e.y) {
                // A horizontal stroke never spans more than the step in x, since longer ones are
                // cut. The subtraction is done in 64 bits so that two far apart coordinates cannot
                // overflow an int.
                ASSERT_LE(int64_t(e.x) - d.x, index.step);
            }
            if (i > 0) {
                const CDrawRec& p = index.draws[i - 1];
                ASSERT_TRUE(p.x < d.x || (p.x == d.x && p.y <= d.y)) << "draw " << i;
                // The ends have an order of their own by upper point. Neighbours are compared here
                // by position in the array, without going through the links.
                const CDrawEndRec& pe = index.ends[i - 1];
                ASSERT_TRUE(pe.x < index.ends[i].x || (pe.x == index.ends[i].x && pe.y <= index.ends[i].y));
            }
        }
        // An empty grid is accepted, because an index can be built without one. With no records
        // every entry of first stays -1, so only the size of the grid is checked.
        auto gridOk = [](const std::vector<int32_t>& grid, int count, auto xOf) {
            if (grid.empty())
                return;
            ASSERT_EQ(grid.size(), size_t(kGridCellCount));
            // No cell starts past the first record that falls in it.
            std::vector<int32_t> first(kGridCellCount, -1);
            // Counting down lets a lower index overwrite a higher one, so each cell ends up with
            // its lowest record. If records 3, 4 and 5 share a cell, first holds 3.
            for (int i = count - 1; i >= 0; --i)
                first[CoordToGridCell(xOf(i))] = i;
            for (int c = 0; c < kGridCellCount; ++c)
                if (first[c] >= 0) {
                    // A grid entry may lie before the first record of its cell, which only costs a
                    // scan some extra steps. An entry after it would make a search that starts
                    // there miss records.
                    ASSERT_LE(grid[c], first[c]) << "cell " << c;
                }
        };
        gridOk(index.padGrid, index.padCount, [&](int i) { return index.pads[i].x; });
        gridOk(index.drawGrid, index.drawCount, [&](int i) { return index.draws[i].x; });
    }

    CLayerTable* m_table = nullptr;
    CLayer* m_copper = nullptr;
    CLayer* m_nc = nullptr;
};

TEST(GridCellTest, CellsRoundHalvesAwayFromZeroAndStopBeyondTheBounds)
{
    struct Case {
        int v;
        int cell;
    } cases[] = {{0, 6400},      {12700, 6401}, {12699, 6400},      {-12700, 6399},
                 {-12699, 6400}, {25400, 6401}, {162547299, 12799}, {-162572699, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CoordToGridCell(c.v), c.cell) << c.v;
    // These are the first values outside on each side: 162547300 is exactly 6399.5 cells and would
    // round to cell 12800, and -162572700 is -6400.5 cells and would round to -1. Both must throw
    // rather than yield an index outside the grid.
    for (int v : {162547300, -162572700}) {
        try {
            CoordToGridCell(v);
            // Reached only when the call above returns normally, so a missing exception fails the
            // test instead of passing unnoticed.
            ADD_FAILURE() << v << " was accepted";
        } catch (const CCommandAbortException& e) {
            EXPECT_EQ(std::string(e.GetReason()),
                      "Data exceeds maximum bounds of +-64.000000 Inches. Run Query|Extents command.");
            EXPECT_EQ(e.GetLogType(), LOG_WARNING);
        }
    }
}

// The last argument decides what a miss returns: -1 when it is false, the nearest element when it
// is true. Key 5 lies below all the values, so its nearest element is 10 at index 0.
TEST(BinarySearchTest, MatchNearestAndMiss)
{
    const int values[] = {10, 20, 30, 40};
    auto cmp = [](const void* k, const void* e) { return *static_cast<const int*>(k) - *static_cast<const int*>(e); };
    int key = 30;
    EXPECT_EQ(BinarySearch(&key, values, 0, 4, sizeof(int), cmp, false), 2);
    key = 5;
    EXPECT_EQ(BinarySearch(&key, values, 0, 4, sizeof(int), cmp, false), -1);
    EXPECT_EQ(BinarySearch(&key, values, 0, 4, sizeof(int), cmp, true), 0);
    key = 40;
    // The search may begin inside the array, but the result still counts from the start of the
    // array: 40 is reported as 3, not as 2 relative to the first index searched.
    EXPECT_EQ(BinarySearch(&key, values, 1, 3, sizeof(int), cmp, false), 3);
}

// The arrays hold one record even when nothing was indexed, so their size() is not the number of
// records. Loops have to run to padCount and drawCount.
TEST_F(ConnectivityIndexTest, EmptyLayerHasOneSpareRecordAndZeroGrids)
{
    CSortedLayerItems index(m_copper, 0);
    EXPECT_EQ(index.padCount, 0);
    EXPECT_EQ(index.drawCount, 0);
    EXPECT_EQ(index.pads.size(), 1u);
    EXPECT_EQ(index.draws.size(), 1u);
    EXPECT_EQ(index.ends.size(), 1u);
    ASSERT_EQ(index.padGrid.size(), size_t(kGridCellCount));
    ASSERT_EQ(index.drawGrid.size(), size_t(kGridCellCount));
    EXPECT_TRUE(std::all_of(index.padGrid.begin(), index.padGrid.end(), [](int v) { return v == 0; }));
    EXPECT_TRUE(std::all_of(index.drawGrid.begin(), index.drawGrid.end(), [](int v) { return v == 0; }));
    EXPECT_EQ(index.FindPadAt(TPt<int>(0, 0)), nullptr);
}

// The number of pieces is the length divided by the step, rounded up, but at least one. A length
// of 3001 gives three pieces of 1000 and one of 1, 2000 gives exactly two with no empty tail, and
// a zero length stroke still keeps one record.
TEST_F(ConnectivityIndexTest, HorizontalStrokesAreCutIntoPiecesOfTheStep)
{
    const int step = 1000;
    struct Case {
        int length;
        int pieces;
        int lastPiece;
    } cases[] = {{3 * step + 1, 4, 1}, {2 * step, 2, step}, {0, 1, 0}, {1, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        m_copper->Clear(false);
        m_copper->Init(false);
        // Drawn right to left: stored left to right.
        ASSERT_TRUE(m_copper->AddDraw(TPt<int>(500 + c.length, 70), TPt<int>(500, 70), 10, 0, 0, 0, false));
        CSortedLayerItems index(m_copper, 0, step);
        ASSERT_EQ(index.drawCount, c.pieces);
        EXPECT_EQ(index.draws[0].x, 500);
        // The records are sorted by their left point, so the last one is the rightmost piece. Its
        // end must be exactly the end of the stroke, which shows that cutting loses no length.
        const CDrawRec& last = index.draws[c.pieces - 1];
        EXPECT_EQ(index.ends[last.endIndex].x - last.x, c.lastPiece);
        EXPECT_EQ(index.ends[last.endIndex].x, 500 + c.length);
        ExpectConsistent(index);
    }
}

// No step is passed in, so the index picks it itself: it equals the x span of the long diagonal,
// 2000000 - 0. The other draw is vertical, where the lower y decides which point is the start, and
// so it is stored from 200 up to 900.
TEST_F(ConnectivityIndexTest, DrawsStartAtTheirLowerPointAndDiagonalsSetTheStep)
{
    ASSERT_TRUE(m_copper->AddDraw(TPt<int>(100, 900), TPt<int>(100, 200), 10, 0, 7, 0, false));
    ASSERT_TRUE(m_copper->AddDraw(TPt<int>(2000000, 50), TPt<int>(0, 0), 10, 0, 0, 0, false));
    ASSERT_TRUE(m_copper->AddFlash(TPt<int>(30, 30), 11, 0, 0, 0, false));
    CSortedLayerItems index(m_copper, SLI_EXTENTS | SLI_LAYER_NUMBERS);
    EXPECT_EQ(index.step, 2000000);
    ASSERT_EQ(index.drawCount, 2);
    EXPECT_EQ(index.draws[0].x, 0);
    EXPECT_EQ(index.draws[1].y, 200);
    EXPECT_EQ(index.draws[1].net, 7u);
    // The largest sizes are kept apart for pads and draws: 400 comes from the D11 flash and 100
    // from the D10 strokes.
    EXPECT_EQ(index.largestPad, 400);
    EXPECT_EQ(index.largestDraw, 100);
    EXPECT_EQ(index.pads[0].layer, 0);
    EXPECT_EQ(index.pads[0].kind, PADREC_FLASH);
    EXPECT_EQ(index.pads[0].code, 11);
    EXPECT_FALSE(index.extents.IsEmpty());
    ExpectConsistent(index);
    ASSERT_NE(index.FindPadAt(TPt<int>(30, 30)), nullptr);
    // FindPadAt compares the exact position of the record and not its area. One unit to the side
    // finds nothing, although that point lies well inside the 400 wide flash.
    EXPECT_EQ(index.FindPadAt(TPt<int>(31, 30)), nullptr);
}

// A flash of an undefined D-code covers its point alone; at the origin that is the all-zero box,
// which the index's extents must still take in, first or after others.
TEST_F(ConnectivityIndexTest, ExtentsKeepAPointItemAtTheOrigin)
{
    struct Case {
        const char* name;
        std::vector<TPt<int>> points;  // flashes of D99 (no aperture), in this order
        TRct<int> extents;
    } cases[] = {
        {"origin first", {TPt<int>(0, 0), TPt<int>(500, 700)}, TRct<int>(0, 0, 500, 700)},
        {"origin last", {TPt<int>(500, 700), TPt<int>(0, 0)}, TRct<int>(0, 0, 500, 700)},
        {"origin between", {TPt<int>(-20, 40), TPt<int>(0, 0), TPt<int>(30, 50)}, TRct<int>(-20, 0, 30, 50)},
        {"origin alone", {TPt<int>(0, 0)}, TRct<int>(0, 0, 0, 0)},
        {"beside the origin", {TPt<int>(1, 0), TPt<int>(500, 700)}, TRct<int>(1, 0, 500, 700)},
    };
    // The last case is the counterpart of the others: with points at (1,0) and (500,700) the box
    // must begin at x 1, so a zero box used as a starting value must not leak into the result.
    // Every case refills the same copper layer and builds a new index.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_copper->Clear(false);
        m_copper->Init(false);
        for (const TPt<int>& p : c.points)
            ASSERT_TRUE(m_copper->AddFlash(p, 99, 0, 0, 0, false));
        CSortedLayerItems index(m_copper, SLI_EXTENTS);
        EXPECT_EQ(index.extents, c.extents) << index.extents.x1 << "," << index.extents.y1 << ","
                                            << index.extents.x2 << "," << index.extents.y2;
    }
}

// The two options are independent: switching off the sort still swaps the ends of each stroke. The
// first draw added therefore stays first but starts at (800,100). ExpectConsistent is not called
// here, because 800 before 10 breaks the order it demands.
TEST_F(ConnectivityIndexTest, NoDrawSortKeepsFillOrderButLowerPointFirst)
{
    ASSERT_TRUE(m_copper->AddDraw(TPt<int>(900, 900), TPt<int>(800, 100), 10, 0, 0, 0, false));
    ASSERT_TRUE(m_copper->AddDraw(TPt<int>(10, 10), TPt<int>(20, 30), 10, 0, 0, 0, false));
    CSortedLayerItems index(m_copper, SLI_NO_DRAW_SORT);
    ASSERT_EQ(index.drawCount, 2);
    EXPECT_EQ(index.draws[0].x, 800);
    EXPECT_EQ(index.draws[1].x, 10);
}

// The two hits differ only in place and plating, so each plating filter must keep exactly one of
// them, no filter keeps both, and SLI_NO_DRILL_HITS keeps none.
TEST_F(ConnectivityIndexTest, DrillPlatingAndHitOptions)
{
    Tool(1, 300);
    ASSERT_TRUE(m_nc->AddDrill(TPt<int>(0, 0), 1, 1, 0, 0, 0, false));
    ASSERT_TRUE(m_nc->AddDrill(TPt<int>(5000, 0), 1, 0, 0, 0, 0, false));
    static_cast<CDbNC*>(m_nc->GetLastItem())->SetPlating(2);
    struct Case {
        uint32_t options;
        int pads;
    } cases[] = {{0, 2}, {SLI_NONPLATED_ONLY, 1}, {SLI_PLATED_ONLY, 1}, {SLI_NO_DRILL_HITS, 0}};
    for (const Case& c : cases) {
        CSortedLayerItems index(m_nc, c.options);
        EXPECT_EQ(index.padCount, c.pads) << c.options;
        for (int i = 0; i < index.padCount; ++i) {
            // An NC hit names its tool in the tool field. The code field, which holds the D-code
            // for a flash, is expected to be 1 for the hit that the nonplated filter keeps.
            EXPECT_EQ(index.pads[i].kind, PADREC_NC_HIT);
            EXPECT_EQ(index.pads[i].tool, 1);
        }
        if (c.options == SLI_NONPLATED_ONLY) {
            EXPECT_EQ(index.pads[0].code, 1);
        }
    }
}

// Shows how part of the pads is replaced in place: records whose layer is 0 are dropped, the
// others move to the front in their old order, and new items are written from the returned
// position on. Here the pads at 1000 and 2000 move to 0 and 1, and 2 is the first free position.
TEST_F(ConnectivityIndexTest, CompactAndAppendNeverOverwrite)
{
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(m_copper->AddFlash(TPt<int>(i * 1000, 0), 10, 0, 0, 0, false));
    CSortedLayerItems index(m_copper, SLI_LAYER_NUMBERS);
    ASSERT_EQ(index.padCount, 4);
    index.pads[1].layer = 1;
    index.pads[2].layer = 1;
    // Two pads with layer 0 whatever a caller believes: counted here.
    const int start = index.CompactPads(1);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(index.padCount, 3);
    EXPECT_EQ(index.pads[0].x, 1000);
    std::vector<CDbItem*> two = {m_copper->GetItem(0), m_copper->GetItem(3)};
    // Records are written only below padCount, which is 3, so position 2 takes the item at x 0 and
    // the item at x 3000 finds no room. A false result therefore does not mean that nothing was
    // added.
    EXPECT_FALSE(index.AppendPads(two, start));  // one record of room: the second is refused
    EXPECT_EQ(index.pads[2].x, 0);
    EXPECT_EQ(index.pads[1].x, 2000);
}

// A pad is redundant when another one covers it. With the holes 5 apart, the small one spans -5 to
// 5 and the large one -10 to 20, so the small one goes and the first record left is at x 5. With
// 15 between them the large one spans 0 to 30, the small one sticks out and both stay.
TEST_F(ConnectivityIndexTest, RedundantPads)
{
    struct Drill {
        int x, tool;
    };
    struct Case {
        const char* name;
        std::vector<Drill> drills;
        std::vector<int> flashX;  // D10 flashes at y 0
        int kept;
        int keptX;  // x of the first kept record, -1: not checked
    } cases[] = {
        {"two equal flashes", {}, {0, 0}, 1, -1},
        {"two equal drills", {{0, 1}, {0, 1}}, {}, 1, -1},
        {"10 and 30 apart by 15", {{0, 2}, {15, 3}}, {}, 2, -1},
        {"10 and 30 apart by 5: the small one goes", {{0, 2}, {5, 3}}, {}, 1, 5},
        {"distinct flashes", {}, {0, 1000}, 2, -1},
    };
    // Layer 3 is the NC layer of the fixture, so the cases take layers 4 to 8. m_nc has to be
    // switched before Tool is called, since Tool changes whatever layer m_nc points to.
    int next = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh NC layer with its own tool table for each case.
        m_nc = m_table->GetLayer(next++);
        m_nc->Type = LT_NC;
        m_copper->Clear(false);
        m_copper->Init(false);
        Tool(1, 100);
        Tool(2, 10);
        Tool(3, 30);
        for (const Drill& d : c.drills)
            ASSERT_TRUE(m_nc->AddDrill(TPt<int>(d.x, 0), d.tool, 1, 0, 0, 0, false));
        for (int x : c.flashX)
            ASSERT_TRUE(m_copper->AddFlash(TPt<int>(x, 0), 10, 0, 0, 0, false));
        CLayer* layer = c.drills.empty() ? m_copper : m_nc;
        CSortedLayerItems index(layer, SLI_DROP_REDUNDANT_PADS | SLI_LAYER_NUMBERS);
        EXPECT_EQ(index.padCount, c.kept);
        // The value 0 is also expected for NC layers from position 4 up, so this field must not be
        // read as the position in the layer table.
        for (int i = 0; i < index.padCount; ++i)
            EXPECT_EQ(index.pads[i].layer, 0);
        if (c.keptX >= 0) {
            EXPECT_EQ(index.pads[0].x, c.keptX);
        }
        ExpectConsistent(index);
    }
    EXPECT_TRUE(IndexLogHas("1 redundant pads ignored."));
}

TEST_F(ConnectivityIndexTest, EqualFlashesKeepTheSecondAndEqualDrillsTheFirst)
{
    Tool(1, 100);
    ASSERT_TRUE(m_copper->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    ASSERT_TRUE(m_copper->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    // The index is built unsorted and without a grid, so the pads keep the order in which they
    // were added, and the removal can be called by hand and its count checked.
    CSortedLayerItems flashes(m_copper, SLI_NO_PAD_SORT | SLI_NO_PAD_GRID);
    ASSERT_EQ(flashes.padCount, 2);
    // The item has to be remembered before the removal, because the records left over move up to
    // the front of the array.
    const CDbItem* second = flashes.pads[1].item;
    EXPECT_EQ(flashes.RemoveRedundantPads(), 1);
    EXPECT_EQ(flashes.pads[0].item, second);

    ASSERT_TRUE(m_nc->AddDrill(TPt<int>(0, 0), 1, 1, 0, 0, 0, false));
    ASSERT_TRUE(m_nc->AddDrill(TPt<int>(0, 0), 1, 1, 0, 0, 0, false));
    CSortedLayerItems drills(m_nc, SLI_NO_PAD_SORT | SLI_NO_PAD_GRID);
    const CDbItem* first = drills.pads[0].item;
    EXPECT_EQ(drills.RemoveRedundantPads(), 1);
    EXPECT_EQ(drills.pads[0].item, first);
}

// The slot starts exactly on the drill and uses the same tool, yet neither makes the other
// redundant. The count is compared with a plain build, so the test does not depend on how many
// hits a slot produces.
TEST_F(ConnectivityIndexTest, SlotHitAndDrillBothStay)
{
    Tool(1, 100);
    ASSERT_TRUE(m_nc->AddDrill(TPt<int>(0, 0), 1, 1, 0, 0, 0, false));
    ASSERT_TRUE(m_nc->AddSlot(TPt<int>(0, 0), TPt<int>(0, 1000), 1, 1, 0, 0, 0, false));
    CSortedLayerItems plain(m_nc, SLI_SLOT_HITS);
    CSortedLayerItems index(m_nc, SLI_SLOT_HITS | SLI_DROP_REDUNDANT_PADS);
    EXPECT_EQ(index.padCount, plain.padCount);
}

// A stroke goes only if a longer or equally long one in the same direction, sharing an end point,
// is at least as wide. The 60 long stroke of width 10 lies inside the 100 long one, but with width
// 20 it sticks out at the sides and both stay.
TEST_F(ConnectivityIndexTest, RedundantDraws)
{
    struct Draw {
        TPt<int> a, b;
        int dcode;
        bool arc = false;
    };
    struct Case {
        const char* name;
        std::vector<Draw> draws;
        int kept;
        int keptCode;  // D-code of the first kept record, -1: not checked
    } cases[] = {
        {"100 and 60 of one width", {{{0, 0}, {100, 100}, 12}, {{0, 0}, {60, 60}, 12}}, 1, 12},
        {"the 60 wider", {{{0, 0}, {100, 100}, 12}, {{0, 0}, {60, 60}, 13}}, 2, -1},
        {"equal lengths, the narrower goes", {{{0, 0}, {100, 100}, 12}, {{0, 0}, {100, 100}, 13}}, 1, 13},
        {"sharing only the end point", {{{0, 0}, {100, 100}, 12}, {{40, 40}, {100, 100}, 12}}, 1, 12},
        {"other directions", {{{0, 0}, {100, 100}, 12}, {{0, 0}, {100, 90}, 12}}, 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_copper->Clear(false);
        m_copper->Init(false);
        for (const Draw& d : c.draws)
            ASSERT_TRUE(m_copper->AddDraw(d.a, d.b, d.dcode, 0, 5, 0, false));
        CSortedLayerItems index(m_copper, SLI_DROP_REDUNDANT_DRAWS, 1000000);
        EXPECT_EQ(index.drawCount, c.kept);
        if (c.keptCode >= 0) {
            EXPECT_EQ(index.draws[0].code, c.keptCode);
        }
        // The records keep their net references.
        for (int i = 0; i < index.drawCount; ++i)
            EXPECT_EQ(index.draws[i].net, 5u);
        // Removing draws moves records in both arrays, so endIndex and drawIndex must still point
        // at each other afterwards.
        ExpectConsistent(index);
    }
    EXPECT_TRUE(IndexLogHas("1 redundant draws ignored."));
}

TEST_F(ConnectivityIndexTest, DrawAndArcChordOnTopOfEachOtherBothStay)
{
    // A quarter circle from (1000, 0) about the origin; its first 10-degree chord as a draw.
    ASSERT_TRUE(m_copper->AddArc(TPt<int>(1000, 0), TPt<int>(0, 0), TPt<int>(0, 1000), false, 12, 0, 0, 0, false));
    CSortedLayerItems arcOnly(m_copper, 0, 1000000);
    ASSERT_GE(arcOnly.drawCount, 9);
    // The records are sorted by their left point, so the chord nearest to (1000,0) comes last. It
    // is stored from about (985,174) to (1000,0), because the smaller x counts as the start.
    const CDrawRec chord = arcOnly.draws[arcOnly.drawCount - 1];
    const CDrawEndRec chordEnd = arcOnly.ends[chord.endIndex];
    ASSERT_TRUE(m_copper->AddDraw(TPt<int>(chord.x, chord.y), TPt<int>(chordEnd.x, chordEnd.y), 12, 0, 0, 0, false));
    CSortedLayerItems index(m_copper, SLI_DROP_REDUNDANT_DRAWS, 1000000);
    // The added draw has the same ends and D-code as the chord. As two plain draws one of them
    // would be dropped, but a draw and a piece of an arc do not replace each other.
    EXPECT_EQ(index.drawCount, arcOnly.drawCount + 1);
}

// Unlike FindPadAt, this search asks whether an item covers the probe. The probe lies 100 and 50
// off the centre, a distance of about 112, within the radius of 200. An item with IF_HIGH is
// passed over unless the second argument is true, even when hit at its centre.
TEST_F(ConnectivityIndexTest, FindItemAtCoversAndPassesOverVias)
{
    ASSERT_TRUE(m_copper->AddFlash(TPt<int>(1000, 1000), 11, 0, 0, 0, false));
    ASSERT_TRUE(m_copper->AddFlash(TPt<int>(5000, 1000), 11, 0, 0, 0, false));
    m_copper->GetItem(1)->SetFlag(IF_HIGH);
    ASSERT_TRUE(m_copper->GetItem(1)->HasFlag(IF_HIGH));
    // Flashes answer the pick test over their aperture.
    SetTrueSizeExtents(true);
    CSortedLayerItems index(m_copper, 0);
    CPadRec probe;
    probe.x = 1100;
    probe.y = 1050;
    EXPECT_EQ(index.FindItemAt(probe, false), m_copper->GetItem(0));
    probe.x = 5000;
    probe.y = 1000;
    EXPECT_EQ(index.FindItemAt(probe, false), nullptr);
    EXPECT_EQ(index.FindItemAt(probe, true), m_copper->GetItem(1));
    // Switched back by hand. Between switching on and this line there are only EXPECT checks,
    // because a failed ASSERT would return early and leave the setting on.
    SetTrueSizeExtents(false);
}

// The x used is the first one that has no grid cell. The bounds come from the grid and not from
// the records, so the same layer can be indexed once the pad grid is left out.
TEST_F(ConnectivityIndexTest, CoordinatesBeyondTheGridStopTheBuild)
{
    ASSERT_TRUE(m_copper->AddFlash(TPt<int>(162547300, 0), 10, 0, 0, 0, false));
    EXPECT_THROW(CSortedLayerItems(m_copper, 0), CCommandAbortException);
    // Without a pad grid the index is built.
    CSortedLayerItems index(m_copper, SLI_NO_PAD_GRID);
    EXPECT_EQ(index.padCount, 1);
}

// The display settings get known values first and are compared after the build, so that any change
// the build leaves behind shows up.
TEST_F(ConnectivityIndexTest, RoutHitsFollowTheCompensatedPathAndTheNcDisplayComesBack)
{
    Tool(1, 300);
    CDbMillPath path(TPt<int>(0, 0), TPt<int>(10000, 0), 1);
    ASSERT_TRUE(m_nc->AddItem(&path, 0x2, false, false));
    DisplayNCTag& nc = GetDesignEnv().DisplayNC;
    nc.OrderNumbers = 1;
    nc.UpPathView = 1;
    nc.Compensation = 0;
    nc.Tabs = 0;
    nc.Arrows = 1;
    Options().display.SetInt("Mill View Plunge Retract", 1);
    Options().display.SetInt("Mill Plunge Retract Size 1X", 0);
    nc.UpPathColor = 7;
    // This must be a copy, since nc refers to the live settings: with a reference the checks below
    // would compare the settings with themselves.
    const DisplayNCTag before = nc;
    CSortedLayerItems index(m_nc, SLI_ROUT_HITS);
    // Without this check an index with no pads would pass the loop below untested.
    EXPECT_GT(index.padCount, 0);
    for (int i = 0; i < index.padCount; ++i)
        EXPECT_EQ(index.pads[i].kind, PADREC_NC_HIT);
    const DisplayNCTag& after = GetDesignEnv().DisplayNC;
    EXPECT_EQ(after.OrderNumbers, before.OrderNumbers);
    EXPECT_EQ(after.UpPathView, before.UpPathView);
    EXPECT_EQ(after.Compensation, before.Compensation);
    EXPECT_EQ(after.Tabs, before.Tabs);
    EXPECT_EQ(after.Arrows, before.Arrows);
    // These two values live in the options and not in DisplayNCTag, so the copy does not cover
    // them and they are compared with the numbers set above.
    EXPECT_EQ(Options().display.Int("Mill View Plunge Retract"), 1);
    EXPECT_EQ(Options().display.Int("Mill Plunge Retract Size 1X"), 0);
    EXPECT_EQ(after.UpPathColor, before.UpPathColor);
}

}  // namespace
