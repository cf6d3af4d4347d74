// Drawn pads matched per net by their picture: the resolution a tolerance gives, pads painted
// by other strokes of the same outline, nets kept apart, isolated items, and the temporary nets
// of a layer that is not copper.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "apertures/ApShapes.h"
#include "appsvc/Env.h"
#include "fab/DrawToFlash.h"
#include "fab/drawn/DpConvert.h"
#include "fab/drawn/DrawnPadImage.h"
#include "layers/LayerFixture.h"
#include "model/Browse.h"
#include "model/GerberItems.h"
#include "platform/UiPort.h"
#include "view/DrawnPadImageDraw.h"

namespace {

// Coordinates run at 100000 to the millimetre, hence 2540000 to the inch and 2540 to a thousandth
// of an inch.
constexpr int kDpMm = 100000;

TEST(DrawnPadResolution, FollowsTheToleranceUpTo2000)
{
    // One pixel is as wide as the tolerance: 2540000 / 2540 = 1000 per inch and 2540000 / 25400 =
    // 100. 508 would give 5000 and is held at 2000. Zero and negative tolerances, which cannot be
    // divided by, take 1000.
    const struct {
        int tolerance;
        int perInch;
    } cases[] = {{1270, 2000}, {2540, 1000}, {508, 2000}, {0, 1000}, {-5, 1000}, {25400, 100}};
    for (const auto& c : cases)
        EXPECT_EQ(DrawnPadResolution(c.tolerance), c.perInch) << c.tolerance;
}

TEST(DrawnPadImageSize, RowsAreWholeWords)
{
    // 0.1 inch at 1000: 100 pixels, up to 104 = 13 bytes, odd, so 112
    const tagDRAWNPADSIZE a = DrawnPadImageSize(254000, 254000, 1000);
    EXPECT_EQ(a.widthPx, 112);
    // The height is rounded to a multiple of eight but not to an even number of bytes, so 100
    // becomes 104 here while the width goes on to 112.
    EXPECT_EQ(a.heightPx, 104);
    EXPECT_EQ(a.pixels, 112 * 104);
    EXPECT_EQ(a.bytes, 112 * 104 / 8);
    // 16 pixels: 2 bytes, even, kept
    EXPECT_EQ(DrawnPadImageSize(40640, 2540, 1000).widthPx, 16);
    // An empty box gives no pixels at all, not one smallest row.
    EXPECT_EQ(DrawnPadImageSize(0, 0, 1000).pixels, 0);
}

TEST(DrawnPadImageDifference, StopsPastTheLimit)
{
    const std::vector<uint8_t> a{0xFF, 0xFF, 0xFF}, b{0x00, 0x00, 0x00};
    EXPECT_EQ(DrawnPadImageDifference(a, a, 0), 0);
    // Three bytes with every bit different make 24, and the limit of 100 is not reached, so the
    // count is complete.
    EXPECT_EQ(DrawnPadImageDifference(a, b, 100), 24);
    // The first byte alone brings 8 differences, past the limit of 3, so counting ends there. The
    // result is then not the true difference; it need only be above the limit for the caller to
    // reject the picture.
    EXPECT_LE(DrawnPadImageDifference(a, b, 3), 8);
    EXPECT_GT(DrawnPadImageDifference(a, b, 3), 3);
    // 98 %: 2 of 100 may differ, 3 of 150
    EXPECT_EQ(DrawnPadAllowedDifference(100, 0.98), 2);
    EXPECT_EQ(DrawnPadAllowedDifference(150, 0.98), 3);
    // Both sides of 98 % on a 100-pixel picture (13 bytes): 98 agreeing pixels match, 97 do not.
    const int64_t allowed = DrawnPadAllowedDifference(100, 0.98);
    const std::vector<uint8_t> pattern(13, 0x00);
    std::vector<uint8_t> twoOff = pattern, threeOff = pattern;
    // 0x03 has two bits set and 0x07 three, one on each side of the allowance of 2.
    twoOff[0] = 0x03;
    threeOff[0] = 0x07;
    EXPECT_LE(DrawnPadImageDifference(pattern, twoOff, allowed), allowed);
    EXPECT_GT(DrawnPadImageDifference(pattern, threeOff, allowed), allowed);
}

// Every test searches layer 0 for a pad of 1 by 0.4 mm. The usual order is to give the settings
// their pattern, draw candidates on m_layer, then call Find. The settings live in the shared
// environment, so SetUp starts them afresh.
class DpConvertTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        SetUndoRecorder(&undo);
        // The engine compares painted pictures, so a painter has to be installed before a search.
        // TearDown takes it out again.
        SetDrawnPadImage(&ViewDrawnPadImage());
        m_table = NewTable();
        m_layer = m_table->GetLayer(0);
        m_pen = Apertures().FindOrAddShape(ApShapeSquare, 25000, 0, 0, 0, true);
        // Must come before the lines below, which fill in single fields; assigned later it would
        // wipe them.
        GetDesignEnv().DrawToFlash = tagDPC();
        Settings().ReplaceRotated = 0;
        Settings().Method = 1;
        Settings().ApertureShape = ApShapeRectangle;
        Settings().NewPadSizeX = kDpMm;
        Settings().NewPadSizeY = 40000;
        // The filter names layer 0, the layer that m_layer points to and the candidates are drawn
        // on.
        CurrentSelectFilter().SetLayers({0, -1});
    }
    void TearDown() override
    {
        SetDrawnPadImage(nullptr);
        LayerTest::TearDown();
    }
    tagDPC& Settings() { return GetDesignEnv().DrawToFlash; }
    // The place is given in whole millimetres and the offset within the pad in units: At(10, 0,
    // 12500, 12500) is 1012500, 12500.
    TPt<int> At(int x, int y, int px, int py) { return TPt<int>(x * kDpMm + px, y * kDpMm + py); }
    // A 1 x 0.4 mm pad at (x, y) mm: two parallel draws of a 0.25 mm square pen.
    void Parallel(CLayer& layer, int x, int y, uint64_t net)
    {
        // The pen reaches 12500 to each side, so the two draws cover heights 0 to 25000 and 15000
        // to 40000. They overlap by 10000, which leaves no gap, and both run from 0 to 100000
        // across.
        layer.AddDraw(At(x, y, 12500, 12500), At(x, y, 87500, 12500), m_pen, 0, net, 0, false);
        layer.AddDraw(At(x, y, 12500, 27500), At(x, y, 87500, 27500), m_pen, 0, net, 0, false);
    }
    // The same outline by four short uprights crossed by one long draw.
    void Crossing(CLayer& layer, int x, int y, uint64_t net)
    {
        // Uprights 25000 wide stand 25000 apart, so they meet edge to edge and fill 0 to 100000.
        // The long draw adds no area but ties them together.
        for (int px : {12500, 37500, 62500, 87500})
            layer.AddDraw(At(x, y, px, 12500), At(x, y, px, 27500), m_pen, 0, net, 0, false);
        layer.AddDraw(At(x, y, 12500, 20000), At(x, y, 87500, 20000), m_pen, 0, net, 0, false);
    }
    void UseParallelPattern()
    {
        // The pattern is a layer of its own outside the table's numbered ones, so its strokes are
        // not candidates in the search.
        auto pattern = std::make_shared<CLayer>(LF_TEMPORARY, m_table, 0);
        ASSERT_TRUE(pattern->Init(false));
        Parallel(*pattern, 0, 0, 0);
        SetDrawToFlashPattern(Settings(), pattern);
    }
    std::vector<CENTROID> Find()
    {
        // A new engine for each call takes up whatever the test has changed in the settings or on
        // the layer since the last one.
        CDpConvert engine(*m_table, Settings());
        engine.FindPads();
        return engine.Matches();
    }

    CLayerTable* m_table = nullptr;
    CLayer* m_layer = nullptr;
    int m_pen = -1;
};

TEST_F(DpConvertTest, ResolutionOfTheSettingsTolerance)
{
    UseParallelPattern();
    const struct {
        int tolerance;
        int perInch;
    } cases[] = {{1270, 2000}, {2540, 1000}, {508, 2000}, {0, 1000}};
    for (const auto& c : cases) {
        Settings().Tolerance = c.tolerance;
        // Built inside the loop, after the tolerance is set, because the resolution is taken from
        // the settings given here.
        CDpConvert engine(*m_table, Settings());
        EXPECT_EQ(engine.Resolution(), c.perInch) << c.tolerance;
    }
}

TEST_F(DpConvertTest, CrossingAndParallelStrokesOfOneOutlineBothMatch)
{
    UseParallelPattern();
    Crossing(*m_layer, 10, 0, 1);
    Parallel(*m_layer, 20, 0, 2);
    const std::vector<CENTROID> found = Find();
    ASSERT_EQ(found.size(), 2u);
    // A match is reported at the pad's centre: 10 mm is 1000000, plus half the width of 100000,
    // gives 1050000, and half the height of 40000 gives 20000.
    EXPECT_EQ(found[0].x, 1050000);
    EXPECT_EQ(found[0].y, 20000);
    EXPECT_EQ(found[0].net, 1u);
    EXPECT_EQ(found[1].x, 2050000);
    EXPECT_EQ(found[1].net, 2u);
}

TEST_F(DpConvertTest, AHollowFrameOfTheSameSizeDoesNotMatch)
{
    UseParallelPattern();
    // the pad's border in a 0.05 mm pen: the same extents, far more than 2 % of the pixels differ
    const int thin = Apertures().FindOrAddShape(ApShapeSquare, 5000, 0, 0, 0, true);
    // The corners lie 2500 inside, half the pen width, so the frame's outer edge is exactly that
    // of the pad. The hollow is 90000 by 30000, about two thirds of the area, against an allowance
    // of 2 %.
    const TPt<int> c[] = {At(10, 0, 2500, 2500), At(10, 0, 97500, 2500), At(10, 0, 97500, 37500),
                          At(10, 0, 2500, 37500)};
    for (int i = 0; i < 4; ++i)
        m_layer->AddDraw(c[i], c[(i + 1) % 4], thin, 0, 1, 0, false);
    EXPECT_TRUE(Find().empty());
    // A real pad beside the frame must be found, which shows that the empty result came from the
    // picture and not from the setup. The tests below with an empty result do likewise.
    Parallel(*m_layer, 20, 0, 2);
    EXPECT_EQ(Find().size(), 1u);
}

TEST_F(DpConvertTest, StrokesOfAnotherNetAreNotInThePicture)
{
    UseParallelPattern();
    // the lower draw of net 5, the upper one of net 6: neither net paints the pad
    m_layer->AddDraw(At(10, 0, 12500, 12500), At(10, 0, 87500, 12500), m_pen, 0, 5, 0, false);
    // Taken together the two draws would be the full pad, so only the grouping by net keeps them
    // from matching.
    m_layer->AddDraw(At(10, 0, 12500, 27500), At(10, 0, 87500, 27500), m_pen, 0, 6, 0, false);
    EXPECT_TRUE(Find().empty());
    Parallel(*m_layer, 20, 0, 7);
    EXPECT_EQ(Find().size(), 1u);
}

TEST_F(DpConvertTest, ItemsWithoutANetOnlyWhenIsolatedAreIncluded)
{
    UseParallelPattern();
    Parallel(*m_layer, 10, 0, 0);
    EXPECT_TRUE(Find().empty());
    // The layer is untouched; the same two draws go from ignored to matched by this setting alone.
    Settings().IncludeIsolated = 1;
    EXPECT_EQ(Find().size(), 1u);
}

TEST_F(DpConvertTest, QuarterTurnedPadMatchesWithReplaceRotated)
{
    UseParallelPattern();
    // 0.4 x 1 mm: two upright draws
    m_layer->AddDraw(At(10, 0, 12500, 12500), At(10, 0, 12500, 87500), m_pen, 0, 1, 0, false);
    // The two uprights cover 0 to 40000 across and 0 to 100000 up, the pattern with its sides
    // exchanged.
    m_layer->AddDraw(At(10, 0, 27500, 12500), At(10, 0, 27500, 87500), m_pen, 0, 1, 0, false);
    EXPECT_TRUE(Find().empty());
    Settings().ReplaceRotated = 1;
    const std::vector<CENTROID> found = Find();
    ASSERT_EQ(found.size(), 1u);
    // An odd number of quarter turns is all that can be asked: the pad looks the same after half a
    // turn, so 1 and 3 are equally right.
    EXPECT_EQ(found[0].rotation % 2, 1);
}

TEST_F(DpConvertTest, PatternOfTwoShapesIsRefused)
{
    auto pattern = std::make_shared<CLayer>(LF_TEMPORARY, m_table, 0);
    ASSERT_TRUE(pattern->Init(false));
    Parallel(*pattern, 0, 0, 0);
    // Five millimetres away, the second pad touches nothing of the first, which makes two separate
    // shapes in the pattern.
    Parallel(*pattern, 5, 0, 0);
    SetDrawToFlashPattern(Settings(), pattern);
    CDpConvert engine(*m_table, Settings());
    EXPECT_FALSE(engine.CheckSingleShape());
    const auto messages = HeadlessUiPort().Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].request.caption, "Warning");
    EXPECT_EQ(messages[0].request.text,
              "For conversions using net connectivity all selected data must form a single contiguous shape, the "
              "selected data forms 2 shapes, no matches are possible.");
}

TEST_F(DpConvertTest, SilkscreenGetsTemporaryNetsThatTheEndClears)
{
    // Set before the run, since the type decides whether temporary nets are made. All items have
    // net 0 and IncludeIsolated is off, so without those nets nothing would be found.
    m_layer->Type = LT_SILK_TOP;
    UseParallelPattern();
    Crossing(*m_layer, 10, 0, 0);
    Parallel(*m_layer, 20, 0, 0);
    // The stamp of the run is expected again in NetStamps[0], the entry of the layer that was
    // given nets.
    Settings().RunStamp = 77;
    GetDesignEnv().MacroRunning = 1;
    EXPECT_EQ(RunNetDrawnPadConversion(*m_table), 2);
    // The environment is shared, so the flag is put back as soon as the run is over.
    GetDesignEnv().MacroRunning = 0;
    EXPECT_NE(m_layer->flags & kLayerTemporaryNets, 0u);
    EXPECT_EQ(Settings().NetStamps[0], 77);
    ASSERT_FALSE(undo.frames.empty());
    EXPECT_EQ(undo.frames.back(), "Drawn Pad Conversion");
    // The two pads went in as five and two draws. Both counts are needed: two flashes with draws
    // left over would mean the strokes were not replaced.
    int flashes = 0, draws = 0;
    m_layer->ResetBrowser(false);
    for (CDbItem* item = m_layer->BrowseNext(); item; item = m_layer->BrowseNext()) {
        flashes += item->GetType() == ITEM_FLASH;
        draws += item->GetType() == ITEM_DRAW;
    }
    EXPECT_EQ(flashes, 2);
    EXPECT_EQ(draws, 0);
    // Clearing has to reach the new flashes as well as the layer's flag, so every item is looked
    // at afterwards.
    ClearTemporaryNets(*m_table);
    EXPECT_EQ(m_layer->flags & kLayerTemporaryNets, 0u);
    m_layer->ResetBrowser(false);
    for (CDbItem* item = m_layer->BrowseNext(); item; item = m_layer->BrowseNext())
        EXPECT_EQ(item->GetNet(), 0u);
}

}  // namespace
