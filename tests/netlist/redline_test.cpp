// Redline markup on shadow layers: the arrow outline, the redline D-codes, draws, balloons and the
// leader's end on the box; painting goes through the item-drawing port.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "apertures/ApShapes.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemDrawing.h"
#include "nc/NcLayerFixture.h"
#include "netshared/Redline.h"

namespace {

// Takes the place of the item-drawing port: every painted item leaves its type in types, in
// painting order, so a test can check what was painted without a real viewport.
struct RecordingDrawing final : IItemDrawing {
    std::vector<int> types;
    void DrawItem(const CDbItem& item, CLayer*, int, int rop, CViewport*) override
    {
        // The check sits in the port itself, so any fixture test that paints an item with another
        // rop fails, whatever else it looks at.
        EXPECT_EQ(rop, 13);
        types.push_back(item.GetType());
    }
};

// Keeps a recording port installed for the length of one test. The port holds a plain pointer to
// the drawing member, so set-up and tear-down have to stay paired.
class RedlineTest : public NcLayerTest {
protected:
    void SetUp() override
    {
        NcLayerTest::SetUp();
        SetItemDrawing(&drawing);
        m_table = NewTable();
    }
    void TearDown() override
    {
        // Goes before the base tear-down, so nothing taken down there can paint through the
        // recorder, and the pointer does not outlive the fixture.
        SetItemDrawing(nullptr);
        NcLayerTest::TearDown();
    }
    // Returns the non-null items in slot order. HasStorage is asked first, so a shadow layer that
    // was never activated gives an empty list and its slots are not touched.
    std::vector<CDbItem*> Items(CLayer* layer) const
    {
        std::vector<CDbItem*> out;
        for (int64_t i = 0; layer->HasStorage() && i < layer->GetSlotCount(); ++i)
            if (CDbItem* it = layer->GetItem(static_cast<int>(i)))
                out.push_back(it);
        return out;
    }
    RecordingDrawing drawing;
    CLayerTable* m_table = nullptr;
};

TEST(RedlineArrowTest, OutlineOfAnInchToTheRight)
{
    // Arguments are database units, 2540000 to the inch, and the outline comes back in inches.
    // Points 0 and 3 are tip and tail; 1 and 2 are those two moved by (0.6495, 0.375), 5 and 4 the
    // same mirrored. That step is 0.75 inch long at 30 degrees to the line.
    const auto p = ComputeRedlineArrow(0, 0, 2540000, 0);
    const double expected[6][2] = {{0, 0}, {0.6495, 0.375},  {1.6495, 0.375},
                                   {1, 0}, {1.6495, -0.375}, {0.6495, -0.375}};
    for (int i = 0; i < 6; ++i) {
        // The expected values are rounded to four decimals (0.75 * cos 30 is 0.649519), hence a
        // tolerance of half the last digit.
        EXPECT_NEAR(p[i].x, expected[i][0], 5e-5) << i;
        EXPECT_NEAR(p[i].y, expected[i][1], 5e-5) << i;
    }
    // Tip and tail at one place: six points at the tip.
    for (const TPt<double>& q : ComputeRedlineArrow(100, 200, 100, 200)) {
        // A line without length has no direction for the side steps, so all six points must fall
        // together rather than become NaN.
        EXPECT_DOUBLE_EQ(q.x, 100 / 2540000.0);
        EXPECT_DOUBLE_EQ(q.y, 200 / 2540000.0);
    }
    // The outline of the latest call stays readable: point 3 was at 1 inch after the first call
    // and now holds the second call's tail.
    EXPECT_DOUBLE_EQ(RedlineArrowOutline()[3].x, 100 / 2540000.0);
}

TEST(LeaderBoxTest, EndsOnTheSideTheLineCrosses)
{
    // Clockwise from the top left; the point level with the box's middle, left of it.
    const TPt<double> box[4] = {{1, 2}, {3, 2}, {3, 1}, {1, 1}};
    // Starts at a value the result cannot equal, so the 0.0 checked below shows that the angle was
    // really written.
    double theta = -1;
    // The box's middle is (2, 1.5). The line from (0, 1.5) to it runs level and meets the left
    // side, x = 1, at y = 1.5 with angle 0.
    const TPt<double> x = LeaderBoxIntersection(TPt<double>(0, 1.5), nullptr, box, 4, &theta);
    EXPECT_NEAR(x.x, 1.0, 1e-9);
    EXPECT_NEAR(x.y, 1.5, 1e-9);
    EXPECT_NEAR(theta, 0.0, 1e-12);
    // From below the box.
    const TPt<double> y = LeaderBoxIntersection(TPt<double>(2, -1), nullptr, box, 4, nullptr);
    // From (2, -1) the line goes straight up and meets the lower side, y = 1, at x = 2. The angle
    // pointer may be null when the caller has no use for it.
    EXPECT_NEAR(y.x, 2.0, 1e-9);
    EXPECT_NEAR(y.y, 1.0, 1e-9);
}

TEST_F(RedlineTest, DCodesAreChosenAtUseKeptFromTenAndFollowTheTable)
{
    const int size = Options().display.Int("Redline Size");
    ASSERT_GT(size, 0);
    // Code 5 is below ten, so it does not count as a redline code: the next use replaces it with
    // an aperture of the Redline Size.
    SetRedlineDCode(*m_table, 2, 5);
    const int chosen = GetRedlineDCode(*m_table, 2);
    ASSERT_GE(chosen, 10);
    ASSERT_NE(m_table->GetApertureList()->GetAperture(chosen), nullptr);
    EXPECT_EQ(m_table->GetApertureList()->GetAperture(chosen)->GetWidth(), size);
    // The choice is stored in the layer's entry, not just returned.
    EXPECT_EQ(RedlineDCodes()[2], chosen);
    // The same aperture serves the next layer.
    EXPECT_EQ(GetRedlineDCode(*m_table, 3), chosen);
    // 12000 is not below ten and comes back unchanged.
    SetRedlineDCode(*m_table, 2, 12000);
    EXPECT_EQ(GetRedlineDCode(*m_table, 2), 12000);
    // Every layer of the table has its entry, and another design starts afresh.
    EXPECT_GE(RedlineDCodes().size(), size_t(m_table->GetCount()));
    CLayerTable* other = NewTable();
    // Asking for a code with another table resets the entries: entry 2 held 12000 a moment ago and
    // reads 0 now.
    GetRedlineDCode(*other, 0);
    EXPECT_EQ(RedlineDCodes()[2], 0);
}

TEST_F(RedlineTest, RedlineTextTakesTheCurrentDCodeNotTheRedlineDCode)
{
    CLayer* layer = m_table->GetLayer(1);
    SetRedlineDCode(*m_table, 1, 12000);
    // Zero is part of the loop because it too is passed through as it is; the replacement made for
    // low redline codes does not apply to text.
    for (int current : {10, 23, 0}) {
        GetDesignEnv().CurrentDcode = current;
        EXPECT_EQ(GetRedlineTextDCode(*layer), current);
    }
    EXPECT_EQ(GetRedlineDCode(*m_table, 1), 12000);
}

TEST_F(RedlineTest, DrawsRunFromTheSecondPointAndUseLayerZerosDCode)
{
    CLayer* shadow = m_table->GetLayer(3)->GetRedlineLayer();
    ASSERT_NE(shadow, nullptr);
    EXPECT_FALSE(shadow->HasStorage());
    // Layer 0 and the drawn-on layer get different codes, so the 12001 found on the draw can only
    // have come from layer 0.
    SetRedlineDCode(*m_table, 0, 12001);
    SetRedlineDCode(*m_table, 3, 12003);
    ASSERT_TRUE(AddRedlineDraw(TPt<int>(10, 20), TPt<int>(300, 400), -1, shadow, true));
    EXPECT_TRUE(shadow->HasStorage());
    const std::vector<CDbItem*> items = Items(shadow);
    ASSERT_EQ(items.size(), 1u);
    const auto* draw = static_cast<const CDbDraw*>(items[0]);
    // The ends are swapped on purpose: the second point given, (300, 400), becomes the start and
    // the first becomes the end.
    EXPECT_EQ(draw->GetStart(), TPt<int>(300, 400));
    EXPECT_EQ(draw->GetEnd(), TPt<int>(10, 20));
    EXPECT_EQ(draw->GetDCode(), 12001);
    EXPECT_EQ(drawing.types, std::vector<int>{ITEM_DRAW});
    // An ordinary layer keeps what it has.
    CLayer* plain = m_table->GetLayer(1);
    // Compared with its own earlier state, so the test holds whether or not the fixture's layer
    // already has storage.
    const bool had = plain->HasStorage();
    InitShadowLayer(plain);
    EXPECT_EQ(plain->HasStorage(), had);
}

TEST_F(RedlineTest, BalloonsWithAndWithoutHead)
{
    const TPt<double> box[4] = {{1, 2}, {3, 2}, {3, 1}, {1, 1}};
    CLayer* shadow = m_table->GetLayer(0)->GetRedlineLayer();
    struct Case {
        int style;
        size_t items;  // four sides, the leader, and the head unless style 2
        // In inches. With a head the leader begins 0.075 inch in from the balloon's point; without
        // one it begins at the point itself.
        double leaderStartX;
    } cases[] = {{1, 6, 0.075}, {2, 5, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        // Items and recorded types are both emptied for each case, since the counts below would
        // otherwise include the previous balloon.
        shadow->Clear(false);
        BalloonStyle() = c.style;
        drawing.types.clear();
        ASSERT_TRUE(AddRedlineBalloon(*m_table, TPt<double>(0, 1.5), box, 0));
        const std::vector<CDbItem*> items = Items(shadow);
        ASSERT_EQ(items.size(), c.items);
        // The leader is added last, after the sides and any head, so it is the last item in slot
        // order.
        const auto* leader = static_cast<const CDbDraw*>(items.back());
        // For style 1 this is 0.075 * 2540000 = 190500 and 1.5 * 2540000 = 3810000; lround is
        // needed because 0.075 has no exact binary form.
        EXPECT_EQ(leader->GetStart(), TPt<int>(static_cast<int>(std::lround(c.leaderStartX * 2540000)), 3810000));
        EXPECT_EQ(leader->GetEnd(), TPt<int>(2540000, 3810000));
        // The head is the balloon's one polygon, so style 2 must paint none.
        EXPECT_EQ(std::count(drawing.types.begin(), drawing.types.end(), int(ITEM_POLY)), c.style == 2 ? 0 : 1);
    }
}

TEST_F(RedlineTest, ArrowIsAPolygonOnTheShadowLayerAndEndStepClearsTheMode)
{
    ASSERT_TRUE(AddRedlineArrow(*m_table, 0, 0, 2540000, 0, 1));
    CLayer* shadow = m_table->GetLayer(1)->GetRedlineLayer();
    const std::vector<CDbItem*> items = Items(shadow);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->GetType(), ITEM_POLY);
    EXPECT_EQ(drawing.types, std::vector<int>{ITEM_POLY});
    // Set by hand, because a false flag afterwards proves something only if it was true before the
    // step ended.
    GetEnvironment().RedlineMode = true;
    EndRedlineStep(*m_table);
    EXPECT_FALSE(GetEnvironment().RedlineMode);
}

// The text command's side: a block stands in as one draw at the point; 100 pixels an inch.
struct FakeTextBlocks final : IRedlineTextBlocks {
    // Construction installs the text command and destruction removes it, so a test controls its
    // presence by where it declares the object.
    FakeTextBlocks() { SetRedlineTextBlocks(this); }
    ~FakeTextBlocks() override { SetRedlineTextBlocks(nullptr); }
    std::vector<CLayer*> layers;
    std::vector<bool> hadStorage;
    int value = 0;
    bool margin = false;
    long width = 0, height = 0;
    bool AddTextBlock(int x, int y, CLayer& layer) override
    {
        layers.push_back(&layer);
        // Recorded before the item is added, since adding could itself give the layer storage and
        // hide a missing activation.
        hadStorage.push_back(layer.HasStorage());
        CDbDraw block(TPt<int>(x, y), TPt<int>(x + 10, y), 10);
        return layer.AddItem(&block, 0, false, false);
    }
    bool TextBlockExtent(int v, TPt<int> outline[5], bool m, long& w, long& h) override
    {
        value = v;
        margin = m;
        // Distinct points, (0, 0) to (4, -4), let a test see that the caller's outline array is
        // the one handed on.
        for (int i = 0; i < 5; ++i)
            outline[i] = TPt<int>(i, -i);
        w = width;
        h = height;
        return true;
    }
    // Integer division drops the fraction: 2565400 units make 101 pixels.
    int DbToPixels(int length) override { return length / 25400; }
};

TEST_F(RedlineTest, RedlineTextGoesOnTheShadowLayerActivatedFirst)
{
    CLayer* shadow = m_table->GetLayer(2)->GetRedlineLayer();
    ASSERT_NE(shadow, nullptr);
    ASSERT_FALSE(shadow->HasStorage());
    {
        // Without the text command nothing is added; the shadow layer is ready all the same.
        EXPECT_FALSE(AddRedlineText(5, 6, shadow));
        EXPECT_TRUE(shadow->HasStorage());
        EXPECT_TRUE(Items(shadow).empty());
    }
    FakeTextBlocks blocks;
    ASSERT_TRUE(AddRedlineText(5, 6, shadow));
    EXPECT_EQ(blocks.layers, std::vector<CLayer*>{shadow});
    EXPECT_EQ(blocks.hadStorage, std::vector<bool>{true});
    EXPECT_TRUE(shadow->IsRedline());
    ASSERT_EQ(Items(shadow).size(), 1u);
    EXPECT_EQ(static_cast<const CDbDraw*>(Items(shadow)[0])->GetStart(), TPt<int>(5, 6));
    // A null layer is refused even with the text command present.
    EXPECT_FALSE(AddRedlineText(0, 0, nullptr));
}

TEST_F(RedlineTest, BalloonTextExtentHalvesInPixelsTurnedByTheTextAngle)
{
    FakeTextBlocks blocks;
    // Halves are taken in whole pixels and then turned as (w cos + h sin, h cos - w sin). For
    // 2540000 by 1270000 they are (50, 25): at 90 degrees that gives (25, -50), at 45 degrees
    // (53.03, -17.68), rounded to (53, -18).
    struct Case {
        int rotate;
        long width, height;
        int halfWidth, halfHeight;
    } cases[] = {
        {0, 2540000, 1270000, 50, 25},   {0, 2565400, 25400, 50, 0},  // 101 and 1 pixels: truncated
        {90, 2540000, 1270000, 25, -50}, {180, 2540000, 1270000, -50, -25},
        {45, 2540000, 1270000, 53, -18}, {90, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotate);
        GetDesignEnv().Text.Rotate = static_cast<std::int16_t>(c.rotate);
        blocks.width = c.width;
        blocks.height = c.height;
        TPt<int> outline[5];
        const tagBALLOONTEXTEXTENT& e = ComputeBalloonTextExtent(77, outline);
        EXPECT_EQ(blocks.value, 77);
        EXPECT_TRUE(blocks.margin);
        EXPECT_EQ(outline[3], TPt<int>(3, -3));
        // Width and height stay in database units; the two halves alone are pixels.
        EXPECT_EQ(e.width, c.width);
        EXPECT_EQ(e.height, c.height);
        EXPECT_EQ(e.halfWidth, c.halfWidth);
        EXPECT_EQ(e.halfHeight, c.halfHeight);
        EXPECT_EQ(BalloonTextExtent().halfWidth, c.halfWidth);
    }
    // The angle belongs to the design environment, not to the fixture, so it is put back for
    // whatever runs next.
    GetDesignEnv().Text.Rotate = 0;
}

}  // namespace
