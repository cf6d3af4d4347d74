// Whole-set polygon builders: the band grid against item-by-item conversion, window selection,
// nets, composite sets, margins, free area, text boxes and the polarity of converted items.
#include <cmath>
#include <random>

#include "apertures/ApShapes.h"
#include "fab/ItemPolys.h"
#include "fab/LayerPolys.h"
#include "layers/LayerFixture.h"
#include "libs/polygon/ZandroPoly.h"
#include "libs/polygon/ZandroThreads.h"
#include "polygon/PolyDump.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/TextFakes.h"
#include "model/TextItem.h"

namespace {

class LayerPolysTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        SetTrueSizeExtents(true);
        m_table = NewTable();
        m_layer = m_table->GetLayer(0);
        m_round = Apertures().FindOrAddShape(ApShapeRound, 20000, 0, 0, 0, true);
        m_square = Apertures().FindOrAddShape(ApShapeSquare, 40000, 40000, 0, 0, true);
        m_pen = Apertures().FindOrAddShape(ApShapeRound, 8000, 0, 0, 0, true);
    }
    void Flash(CLayer* layer, int x, int y, int dcode, bool clear = false)
    {
        ASSERT_TRUE(layer->AddFlash(TPt<int>(x, y), dcode, clear ? uint32_t{IF_CLEAR} : 0u, 0, 0, false));
    }
    void Draw(CLayer* layer, TPt<int> a, TPt<int> b, bool clear = false)
    {
        ASSERT_TRUE(layer->AddDraw(a, b, m_pen, clear ? uint32_t{IF_CLEAR} : 0u, 0, 0, false));
    }
    // Area of what lies in exactly one of the two lists.
    static double XorArea(const CZandroPolyList& a, const CZandroPolyList& b)
    {
        if (a.IsEmpty() || b.IsEmpty())
            return std::fabs(a.Area()) + std::fabs(b.Area());
        std::unique_ptr<CZandroPolyList> x(a.XOR(&b, 6));
        return x ? std::fabs(x->Area()) : -1;
    }

    CLayerTable* m_table = nullptr;
    CLayer* m_layer = nullptr;
    int m_round = 0, m_square = 0, m_pen = 0;
};

}  // namespace

TEST_F(LayerPolysTest, BandRouteGivesTheSameShapesAsItemByItem)
{
    // Dark pads, a clear knock-out over some of them, dark again over the knock-out, a hatch of
    // parallel draws that runs through several bands, and items too large for any band.
    for (int i = 0; i < 30; ++i)
        Flash(m_layer, i * 30000, (i % 5) * 50000, i % 3 ? m_round : m_square);
    Flash(m_layer, 300000, 100000, m_square, true);
    Flash(m_layer, 120000, 0, m_square, true);
    Flash(m_layer, 300000, 100000, m_round);
    for (int i = 0; i < 6; ++i)
        Draw(m_layer, TPt<int>(i * 20000, -100000), TPt<int>(i * 20000, 1200000));
    for (int i = 0; i < 6; ++i)
        Draw(m_layer, TPt<int>(-50000, 900000 + i * 15000), TPt<int>(1500000, 900000 + i * 15000));
    Draw(m_layer, TPt<int>(0, 0), TPt<int>(900000, 800000));
    Draw(m_layer, TPt<int>(500000, 0), TPt<int>(500000, 800000), true);

    auto single = MakePolyList(*m_layer, PolyListMode{}, false, 0);
    ASSERT_FALSE(single->IsEmpty());
    for (int angle : {0, 90, 45}) {
        SCOPED_TRACE(angle);
        auto batch = MakePolyList(*m_layer, PolyListMode{}, true, angle);
        EXPECT_NEAR(batch->Area(), single->Area(), 1e-6 * std::fabs(single->Area()));
        EXPECT_LT(XorArea(*batch, *single), 100.0);
    }
}

TEST_F(LayerPolysTest, BandsFlattenAlikeOnOneThreadAndOnSeveral)
{
    // Rows and columns of overlapping pads and draws, a clear knock-out across bands, dark over
    // it again, and a draw too long for any band.
    for (int row = 0; row < 6; ++row)
        for (int i = 0; i < 40; ++i)
            Flash(m_layer, i * 15000, row * 400000 + (i % 3) * 9000, i % 2 ? m_round : m_square);
    for (int col = 0; col < 4; ++col)
        for (int i = 0; i < 30; ++i)
            Draw(m_layer, TPt<int>(col * 400000 + 700000, i * 60000), TPt<int>(col * 400000 + 703000, i * 60000 + 70000));
    Flash(m_layer, 150000, 400000, m_square, true);
    Draw(m_layer, TPt<int>(0, 10000), TPt<int>(600000, 1210000), true);
    Flash(m_layer, 150000, 400000, m_round);
    Draw(m_layer, TPt<int>(-20000, -20000), TPt<int>(2200000, 2100000));

    const int former = ZandroThreadLimit();
    ZandroSetThreadLimit(1);
    auto one = MakePolyList(*m_layer, PolyListMode{}, true, 0);
    ZandroSetThreadLimit(4);
    auto four = MakePolyList(*m_layer, PolyListMode{}, true, 0);
    ZandroSetThreadLimit(former);
    ASSERT_TRUE(one && four);
    ASSERT_FALSE(one->IsEmpty());
    EXPECT_EQ(DumpPolygons(*one), DumpPolygons(*four));
}

TEST_F(LayerPolysTest, GridBandsFollowTheBandWidth)
{
    const int s = CSwathGrid::kBandWidth;
    CSwathGrid grid(TRct<int>(0, 0, 1000000, 500000), false);
    EXPECT_EQ(grid.GetRect(), TRct<long long>(-s / 2, -s / 2, 2LL * s + s / 2, 1LL * s + s / 2));
    EXPECT_EQ(grid.GetRowCount(), 3);
    EXPECT_EQ(grid.GetColumnCount(), 4);

    // Two dark pads, a clear one, a dark one: the first round takes the dark run, the second only
    // the clear item, which goes to the leftovers.
    Flash(m_layer, 10000, 10000, m_round);
    Flash(m_layer, 500000, 400000, m_round);
    Flash(m_layer, 10000, 10000, m_round, true);
    Flash(m_layer, 20000, 10000, m_round);
    std::vector<const CDbItem*> items;
    for (int i = 0; i < 4; ++i)
        items.push_back(m_layer->GetItem(i));
    EXPECT_EQ(grid.Distribute(items, 0), 2u);
    EXPECT_EQ(grid.GetRow(0).items.size(), 1u);
    EXPECT_EQ(grid.GetRow(1).items.size(), 1u);
    EXPECT_TRUE(grid.GetLeftovers().empty());
    grid.Reset();
    EXPECT_EQ(grid.Distribute(items, 2), 1u);
    ASSERT_EQ(grid.GetLeftovers().size(), 1u);
    EXPECT_TRUE(IsNegativeItem(grid.GetLeftovers().front()));
    EXPECT_EQ(grid.Distribute(items, 3), 1u);

    CValueHistogram h;
    for (int v : {5, 5 + 211, -5, 5})
        h.Add(v);
    EXPECT_EQ(h.GetCount(5), 2);
    EXPECT_EQ(h.GetCount(216), 1);
    EXPECT_EQ(h.GetCount(-5), 1);
    EXPECT_EQ(h.GetCount(6), 0);
}

TEST_F(LayerPolysTest, AHatchLineRunsThroughTheBandsThatCountItsEnds)
{
    // Three short vertical draws at x = 100,000 in the bottom row count that x six times there;
    // a long draw on the same x that fits no row is handed to that row as a through draw.
    for (int i = 0; i < 3; ++i)
        Draw(m_layer, TPt<int>(100000, i * 40000), TPt<int>(100000, i * 40000 + 30000));
    Draw(m_layer, TPt<int>(100000, 0), TPt<int>(100000, 1000000));
    std::vector<const CDbItem*> items;
    for (int i = 0; i < 4; ++i)
        items.push_back(m_layer->GetItem(i));
    CSwathGrid grid(TRct<int>(96000, -4000, 104000, 1004000), false);
    EXPECT_EQ(grid.Distribute(items, 0), 4u);
    EXPECT_EQ(grid.GetRow(0).items.size(), 3u);
    // The third short draw lifts the count over 4 and so runs through its own band as well.
    const std::vector<const CDbItem*> through{items[2], items[3]};
    EXPECT_EQ(grid.GetRow(0).draws, through);
    EXPECT_TRUE(grid.GetRow(1).draws.empty());
}

TEST_F(LayerPolysTest, WindowSelectionAndClip)
{
    for (int i = 0; i < 60; ++i)
        Flash(m_layer, (i % 10) * 50000, (i / 10) * 50000, m_round);
    const double pad = M_PI * 10000.0 * 10000.0;
    const struct {
        const char* name;
        TRct<int> window;
        int pads;
    } cases[] = {
        {"49 pads: item by item", TRct<int>(-5000, -5000, 455000, 205000), 50},
        {"all 60 through the bands", TRct<int>(-5000, -5000, 455000, 255000), 60},
        {"a window touching one pad's edge picks it", TRct<int>(10001, -5000, 30000, 5000), 0},
    };
    for (const auto& c : cases) {
        CDbSelectedList sel;
        SelectInWindow(*m_layer, c.window, sel, PolyListMode{});
        auto list = MakeWindowSelectionPolyList(*m_layer, c.window, PolyListMode{});
        EXPECT_NEAR(list->Area(), pad * static_cast<double>(sel.size()), 0.002 * pad * sel.size()) << c.name;
        if (c.pads) {
            EXPECT_EQ(static_cast<int>(sel.size()), c.pads) << c.name;
        }
    }
    // The window grows by half the largest pad: a window just beside a pad still takes it.
    CDbSelectedList beside;
    SelectInWindow(*m_layer, TRct<int>(12000, 12000, 20000, 20000), beside, PolyListMode{});
    EXPECT_EQ(beside.size(), 1u);
    CDbSelectedList exact;
    SelectFlashesInWindow(*m_layer, TRct<int>(12000, 12000, 20000, 20000), exact, false, PolyListMode{});
    EXPECT_TRUE(exact.empty());

    auto clipped = MakeWindowPolyList(*m_layer, TRct<int>(0, 0, 100000, 100000), true, PolyListMode{});
    // Four quarter pads at the corners, two half pads on each edge, one whole inside.
    EXPECT_NEAR(clipped->Area(), pad * (4 * 0.25 + 4 * 0.5 + 1), 0.002 * pad * 4);
}

TEST_F(LayerPolysTest, SelectGroupAndExclusionMask)
{
    Flash(m_layer, 0, 0, m_round);
    Flash(m_layer, 100000, 0, m_round);
    Flash(m_layer, 200000, 0, m_round);
    m_layer->GetSlot(1)->state |= SLOT_SELECTED;
    m_layer->GetSlot(2)->state |= SLOT_MARK;
    const double pad = M_PI * 1e8;
    const struct {
        PolyListMode mode;
        int pads;
    } cases[] = {
        {{0, 0, 0}, 3}, {{1, 0, 0}, 1}, {{2, 0, 0}, 2}, {{0, 0, SLOT_MARK}, 2}, {{2, 0, SLOT_MARK}, 1},
    };
    for (const auto& c : cases) {
        auto list = MakePolyList(*m_layer, c.mode, false, 0);
        EXPECT_NEAR(list->Area(), pad * c.pads, 0.002 * pad * 3) << c.mode.selectGroup << " " << c.mode.exclusion;
    }
    auto except = MakePolyListExcept(*m_layer, m_layer->GetItem(0), PolyListMode{1, 0, 0}, false, 0);
    EXPECT_NEAR(except->Area(), 2 * pad, 0.002 * pad * 2);
}

TEST_F(LayerPolysTest, NetListTakesClearItemsOverTheNet)
{
    ASSERT_TRUE(m_layer->AddFlash(TPt<int>(0, 0), m_square, 0, 7, 0, false));
    ASSERT_TRUE(m_layer->AddFlash(TPt<int>(500000, 0), m_square, 0, 8, 0, false));
    ASSERT_TRUE(m_layer->AddFlash(TPt<int>(0, 0), m_round, IF_CLEAR, 0, 0, false));
    ASSERT_TRUE(m_layer->AddFlash(TPt<int>(500000, 0), m_round, IF_CLEAR, 0, 0, false));
    auto list = MakeNetPolyList(*m_layer, 7);
    EXPECT_NEAR(list->Area(), 40000.0 * 40000.0 - M_PI * 1e8, 2e6);
    EXPECT_LT(list->BBox().maxX, 100000);
}

TEST_F(LayerPolysTest, NetListsInOnePassMatchOneNetAtATime)
{
    // Seeded random pads and draws of five nets, clear pads and draws of no net and of a net
    // laid over them, and a net with no item; every list must be that of the single-net pass.
    std::mt19937 random(110);
    std::uniform_int_distribution<int> at(0, 600000), net(0, 5), kind(0, 5);
    for (int i = 0; i < 150; ++i) {
        const TPt<int> a(at(random), at(random));
        const TPt<int> b(a.x + at(random) / 10, a.y + at(random) / 10);
        const int k = kind(random);
        const uint32_t flags = k == 0 ? uint32_t{IF_CLEAR} : 0u;
        const uint64_t n = static_cast<uint64_t>(net(random));
        if (k % 2)
            ASSERT_TRUE(m_layer->AddFlash(a, k == 3 ? m_square : m_round, flags, n, 0, false));
        else
            ASSERT_TRUE(m_layer->AddDraw(a, b, m_pen, flags, n, 0, false));
    }
    const std::vector<uint64_t> nets = {3, 1, 5, 9, 2, 4};
    const auto lists = MakeNetPolyLists(*m_layer, nets);
    ASSERT_EQ(lists.size(), nets.size());
    for (std::size_t i = 0; i < nets.size(); ++i) {
        const auto single = MakeNetPolyList(*m_layer, nets[i]);
        ASSERT_TRUE(lists[i]) << nets[i];
        EXPECT_EQ(lists[i]->NumPolys(), single->NumPolys()) << nets[i];
        EXPECT_NEAR(lists[i]->Area(), single->Area(), 1.0) << nets[i];
        EXPECT_NEAR(XorArea(*lists[i], *single), 0.0, 1.0) << nets[i];
    }
    EXPECT_TRUE(lists[3]->IsEmpty());
}

TEST_F(LayerPolysTest, WindowListsOfOneLayerMatchTheWindowPass)
{
    std::mt19937 random(356);
    std::uniform_int_distribution<int> at(0, 400000), kind(0, 3);
    for (int i = 0; i < 200; ++i) {
        const TPt<int> a(at(random), at(random));
        if (kind(random) == 0)
            Draw(m_layer, a, TPt<int>(a.x + at(random) / 8, a.y + at(random) / 8), i % 7 == 0);
        else
            Flash(m_layer, a.x, a.y, kind(random) == 1 ? m_square : m_round, i % 9 == 0);
    }
    const CLayerWindowPolys windows(*m_layer);
    for (int i = 0; i < 30; ++i) {
        const TPt<int> a(at(random), at(random));
        const int side = i < 10 ? 0 : at(random) / (i < 20 ? 20 : 2);
        const TRct<int> window(a.x, a.y, a.x + side, a.y + side);
        const auto expected = MakeWindowPolyList(*m_layer, window, false, PolyListMode{});
        const auto got = windows.Window(window);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->NumPolys(), expected->NumPolys()) << i;
        EXPECT_NEAR(XorArea(*got, *expected), 0.0, 1.0) << i;
    }
}

TEST_F(LayerPolysTest, CompositeSetMergesDarkAndSubtractsClearLayers)
{
    CLayer* clearFirst = m_table->GetLayer(1);
    CLayer* dark = m_table->GetLayer(2);
    CLayer* clear = m_table->GetLayer(3);
    CLayer* otherSet = m_table->GetLayer(4);
    for (CLayer* l : {clearFirst, dark, clear, otherSet}) {
        l->Type = LT_COMPOSITE;
        l->Key = 1;
    }
    otherSet->Key = 2;
    clearFirst->Polarity = 0;
    clear->Polarity = 0;
    Flash(clearFirst, 0, 0, m_square);
    Flash(dark, 0, 0, m_square);
    Flash(clear, 0, 0, m_round);
    Flash(otherSet, 0, 0, m_square);
    auto list = MakeCompositePolyList(*m_table, 1);
    EXPECT_NEAR(list->Area(), 40000.0 * 40000.0 - M_PI * 1e8, 2e6);
    EXPECT_TRUE(MakeCompositePolyList(*m_table, 9)->IsEmpty());
}

TEST_F(LayerPolysTest, ClearAsDarkLeavesEveryFlagAsItWas)
{
    Flash(m_layer, 0, 0, m_square);
    Flash(m_layer, 0, 0, m_round, true);
    std::vector<CDbItem*> items{m_layer->GetItem(0), m_layer->GetItem(1)};
    const uint32_t before = items[1]->GetFlags();
    auto dark = ItemListToPolyList(items, true);
    EXPECT_NEAR(dark->Area(), 40000.0 * 40000.0, 1);
    EXPECT_EQ(items[1]->GetFlags(), before);
    auto plain = ItemListToPolyList(items, false);
    EXPECT_NEAR(plain->Area(), 40000.0 * 40000.0 - M_PI * 1e8, 2e6);

    auto following = MakePolyListWithFollowing(*items[1], {items[0], items[1]});
    EXPECT_TRUE(following->IsEmpty() || std::fabs(following->Area()) < 1);
    auto withLater = MakePolyListWithFollowing(*items[0], {items[0], items[1]});
    EXPECT_NEAR(withLater->Area(), 40000.0 * 40000.0 - M_PI * 1e8, 2e6);
}

TEST_F(LayerPolysTest, MarginFreeAreaAndSizedSubtraction)
{
    Flash(m_layer, 0, 0, m_square);  // reaches out of the inner rectangle
    Flash(m_layer, 500000, 500000, m_square);  // inside
    Flash(m_layer, 2000000, 0, m_square);  // outside the outer one
    auto margin = MakeMarginPolyList(*m_layer, TRct<int>(-100000, -100000, 1000000, 1000000),
                                     TRct<int>(10000, 10000, 900000, 900000), 1000);
    EXPECT_NEAR(margin->Area(), 42000.0 * 42000.0 - (4 - M_PI) * 1e6, 3e5);

    m_layer->RecalcExtents();
    auto free = MakeFreeAreaPolyList(*m_layer);
    ASSERT_TRUE(free);
    const TRct<int> e = m_layer->extents;
    const double box = (e.x2 - e.x1 - 200.0) * (e.y2 - e.y1 - 200.0);
    // The pads at the edges lose the 100-wide border strip that is not free area anyway.
    EXPECT_NEAR(free->Area(), box - 3 * 40000.0 * 40000.0, 3e7);

    auto board = RctToPolyList(TRct<int>(-100000, -100000, 100000, 100000));
    auto rest = SubtractSizedItems(*m_layer, board.get(), 5000);
    EXPECT_NEAR(rest->Area(), 4e10 - (50000.0 * 50000.0 - (4 - M_PI) * 25e6), 1e6);
    EXPECT_EQ(SubtractSizedItems(*m_layer, nullptr, 5000), nullptr);
    CZandroPolyList empty;
    EXPECT_EQ(SubtractSizedItems(*m_layer, &empty, 5000), nullptr);

    CLayer* blank = m_table->GetLayer(5);
    EXPECT_EQ(MakeFreeAreaPolyList(*blank), nullptr);
}

TEST_F(LayerPolysTest, TextBoxFollowsTheTextAngle)
{
    LoadStrokeFont({{'A', {0x0088}}});
    double flatArea = 0;
    for (int degrees : {0, 90, 30}) {
        SCOPED_TRACE(degrees);
        CDbText text(m_pen);
        text.SetOwner(m_table);
        text.ApplySettings(tagTEXT());
        text.SetHeight(100000);
        text.SetLocation(TPt<int>(0, 0));
        text.AddLine("AA");
        text.SetRotation(degrees);
        CZandroPolyList list;
        AddTextBoxPoly(list, text);
        ASSERT_EQ(list.NumPolys(), 1);
        EXPECT_EQ(list.GetFirstPoly()->GetOutline()->NumEdges(), 4);
        const double area = std::fabs(list.Area());
        const CZandroRect& box = list.BBox();
        const double boxArea = (double)(box.maxX - box.minX) * (box.maxY - box.minY);
        if (degrees == 0) {
            const TRct<int> ext = text.GetExtents();
            flatArea = (double)(ext.x2 - ext.x1) * (ext.y2 - ext.y1);
            EXPECT_NEAR(area, flatArea, 1);
        } else if (degrees == 90) {
            // The extents rectangle of the turned text: the same box on its side.
            EXPECT_NEAR(area, flatArea, 1);
            EXPECT_NEAR(area, boxArea, 1);
        } else {
            // The flat box turned: about the same area (the stroked copy rounds its points), inside
            // a larger axis box.
            EXPECT_NEAR(area, flatArea, 0.03 * flatArea);
            EXPECT_GT(boxArea, 1.2 * area);
        }
    }
}
