// Polarity levels of a layer: dark and clear items regrouped so that items which do not touch
// share a level, and the scratch layer that holds them level by level.
#include "apertures/ApShapes.h"
#include "apertures/Graphic.h"
#include "appsvc/StatusServices.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/LayerPolarity.h"
#include "layers/LayerFixture.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "model/TextItem.h"
#include "support/StatusBarFakes.h"

namespace {

// Each test puts items on layer 0 of a new table, lets BuildPolarityLevels regroup them and
// compares what every level holds. Flash adds the round dots and Levels reduces the result to x
// coordinates, so an expected result reads as a plain nested list. Some tests loop over cases and
// run TearDown and SetUp themselves, so SetUp has to rebuild all that a case relies on, the
// aperture included.
class LayerPolarityTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        m_table = NewTable();
        m_layer = m_table->GetLayer(0);
        // The tests' distances rest on this size: dots 1000 apart overlap, dots 10000 or more
        // apart do not touch.
        Apertures().SetAperture(10, new CApRound(2000));
    }
    // A round dot of 2000 at x (dark or clear): a draw of no length, whose extents come from its
    // own aperture list.
    void Flash(int x, bool clear)
    {
        // A failed ASSERT leaves only this helper, not the calling test, which goes on with the
        // dot missing.
        ASSERT_TRUE(m_layer->AddDraw(TPt<int>(x, 0), TPt<int>(x, 0), 10, clear ? uint32_t(IF_CLEAR) : 0u, 0, 0, false));
    }
    // The x of the items of each level.
    std::vector<std::vector<int>> Levels()
    {
        std::vector<std::vector<int>> out;
        for (const auto& l : BuildPolarityLevels(*m_layer)) {
            // The list is opened before the items are looked at, so a level without items still
            // shows up as {} and keeps its place in the order.
            out.emplace_back();
            for (const auto& item : l->items)
                out.back().push_back(item->GetLocation().x);
        }
        return out;
    }

    CLayerTable* m_table = nullptr;
    CLayer* m_layer = nullptr;
};

}  // namespace

TEST_F(LayerPolarityTest, LevelsFollowTheOverlaps)
{
    // Levels alternate in polarity and start with dark: index 0 is dark, 1 clear, 2 dark. In the
    // third case the dark dot at 50000 does not touch the clear one at 1000, so it falls back to
    // level 0. At 2000, as in the second case, it meets the clear dot and needs level 2. With a
    // clear item first, level 0 stays empty, because a clear item cannot go on a dark level.
    const struct {
        const char* name;
        std::vector<std::pair<int, bool>> items;  // x, clear
        std::vector<std::vector<int>> levels;
    } cases[] = {
        {"clears touching no dark item: one change",
         {{0, false}, {10000, true}, {20000, false}, {30000, true}},
         {{0, 20000}, {10000, 30000}}},
        {"dark A, clear B over A, dark C over B", {{0, false}, {1000, true}, {2000, false}}, {{0}, {1000}, {2000}}},
        {"dark C apart from B joins A", {{0, false}, {1000, true}, {50000, false}}, {{0, 50000}, {1000}}},
        {"only dark items", {{0, false}, {1000, false}}, {{0, 1000}}},
        {"a clear item first", {{0, true}, {1000, false}}, {{}, {0}, {1000}}},
    };
    for (const auto& c : cases) {
        // The first pass tears down what the framework set up. Ending each pass after SetUp leaves
        // a live fixture for the framework's own TearDown.
        TearDown();
        SetUp();
        for (auto [x, clear] : c.items)
            Flash(x, clear);
        EXPECT_EQ(Levels(), c.levels) << c.name;
    }
}

TEST_F(LayerPolarityTest, ScratchLayerHoldsTheLevelsInOrder)
{
    // The clear dot overlaps the first dark one, the last dark dot touches neither, so the
    // regrouping has to change the order of the items.
    Flash(0, false);
    Flash(1000, true);
    Flash(50000, false);
    std::unique_ptr<CLayer> scratch = OptimizeLayerPolarity(*m_layer);
    ASSERT_NE(scratch, nullptr);
    EXPECT_TRUE(scratch->IsTemporary());
    std::vector<std::pair<int, bool>> got;
    // A slot can be empty or hold no live item, so the index counts slots, not items.
    for (int64_t i = 0; i < scratch->GetSlotCount(); ++i)
        if (const CItemSlot* s = scratch->GetSlot(i); s && s->HasLiveItem())
            got.emplace_back(s->item->GetLocation().x, s->item->IsClear());
    // The dot at 50000 was added last but comes before the clear one, since the whole of level 0
    // is written first.
    const std::vector<std::pair<int, bool>> want{{0, false}, {50000, false}, {1000, true}};
    EXPECT_EQ(got, want);
    // The layer itself is left as it was.
    EXPECT_EQ(m_layer->GetItem(1)->GetLocation().x, 1000);
}

TEST_F(LayerPolarityTest, PolygonsWithVoidsAreSplit)
{
    CDbPoly plane(0, 0, 100000, 100000);
    plane.GetOutline()->SetFlagBits(POLY_RASTER, true);
    auto v = std::make_unique<CPolygon>();
    // The first corner is repeated at the end to close the contour.
    for (TPt<int> p : {TPt<int>(40000, 40000), {60000, 40000}, {60000, 60000}, {40000, 60000}, {40000, 40000}})
        v->AddCrn(p);
    v->SetFlagBits(POLY_VOID | POLY_RASTER, true);
    plane.AddVoid(std::move(v));
    ASSERT_TRUE(m_layer->AddItem(&plane, 0, false, false));
    // Metric with five decimals: every database unit stays as it is.
    tagFILEFORMAT fine = EnvFormats().Output(kFormatKindGerber);
    fine.metric = 1;
    fine.decimalDigits = 5;
    const PolarityLevels levels = BuildPolarityLevels(*m_layer, &fine);
    // Splitting adds pieces but no polarity change, so one dark level has to be enough.
    ASSERT_EQ(levels.size(), 1u);
    // The number of pieces is left open; only their total area and the absence of voids are
    // checked.
    ASSERT_GE(levels[0]->items.size(), 1u);
    double area = 0;
    for (const auto& item : levels[0]->items) {
        EXPECT_EQ(static_cast<const CDbPoly&>(*item).GetVoidCount(), 0);
        area += item->GetArea();
    }
    // The square of 100000 less the void of 20000 by 20000. A lost piece, a filled void or pieces
    // that overlap would shift the sum.
    EXPECT_NEAR(area, 1e10 - 4e8, 1e6);

    // Inches with four decimals: corners on the output grid of 254 units (100000 goes to 100076,
    // 40000 to 39878, 60000 to 59944).
    tagFILEFORMAT coarse = fine;
    coarse.metric = 0;
    coarse.decimalDigits = 4;
    // The same layer is walked again, so this also relies on the first walk having left the plane
    // with its void.
    const PolarityLevels rounded = BuildPolarityLevels(*m_layer, &coarse);
    ASSERT_EQ(rounded.size(), 1u);
    area = 0;
    for (const auto& item : rounded[0]->items)
        area += item->GetArea();
    // The void's side is 59944 - 39878 = 20066. The rounded area is about 1.26e7 above the
    // unrounded 9.6e9, well past the tolerance, so corners left off the grid would fail here.
    EXPECT_NEAR(area, 100076.0 * 100076.0 - 20066.0 * 20066.0, 1e6);
}

namespace {

// A scratching donut: a dark disc of 100000 with a clear hole of 50000.
CAperture* ScratchDonut()
{
    auto* donut = new CApDonut(100000, 50000, ApShapeRound);
    // This mode is what makes the hole an item of its own; the same donut without it stays a
    // single flash in a later test.
    donut->SetNegDrawMode(AP_DRAW_SCRATCH);
    return donut;
}

// (clear, area) of each item of each level.
std::vector<std::vector<std::pair<bool, long long>>> Pieces(const PolarityLevels& levels)
{
    std::vector<std::vector<std::pair<bool, long long>>> out;
    for (const auto& l : levels) {
        out.emplace_back();
        // Areas are counted in millions of square units: the full disc gives about 7854, the hole
        // about 1963.
        for (const auto& item : l->items)
            out.back().emplace_back((item->GetFlags() & IF_CLEAR) != 0, std::llround(item->GetArea() / 1e6));
    }
    return out;
}

}  // namespace

TEST_F(LayerPolarityTest, ScratchFlashesBecomeTheirPiecesWithTheHoleClear)
{
    const long long disc = std::llround(3.14159265358979 * 50000.0 * 50000.0 / 1e6);
    const long long hole = std::llround(3.14159265358979 * 25000.0 * 25000.0 / 1e6);
    for (bool clear : {false, true}) {
        SCOPED_TRACE(clear ? "clear flash" : "dark flash");
        TearDown();
        SetUp();
        // The graphic is not built before the walk asks for it.
        Apertures().SetAperture(11, ScratchDonut());
        // Makes sure the walk has to build the graphic itself and does not find one ready.
        ASSERT_EQ(Apertures().GetAt(11)->PeekGraphic(), nullptr);
        ASSERT_TRUE(m_layer->AddFlash(TPt<int>(0, 0), 11, clear ? uint32_t(IF_CLEAR) : 0u, 7, 0, false));
        const PolarityLevels levels = BuildPolarityLevels(*m_layer);
        auto got = Pieces(levels);
        // Areas of chorded circles: within a small share.
        for (auto& level : got)
            for (auto& piece : level)
                piece.second = piece.second > (disc + hole) / 2 ? disc : hole;
        using Level = std::vector<std::pair<bool, long long>>;
        // The hole always has the opposite polarity of its disc. A dark flash fills levels 0 and
        // 1; a clear one leaves level 0 empty and puts its hole on level 2 as a dark piece.
        if (!clear)
            EXPECT_EQ(got, (std::vector<Level>{{{false, disc}}, {{true, hole}}}));
        else
            EXPECT_EQ(got, (std::vector<Level>{{}, {{true, disc}}, {{false, hole}}}));
        for (const auto& l : levels)
            for (const auto& item : l->items) {
                EXPECT_EQ(item->GetType(), ITEM_POLY);
                // The net given to the flash has to reach both of its pieces.
                EXPECT_EQ(item->GetNet(), 7u);
            }
        // The scratch layer takes the pieces level by level.
        std::unique_ptr<CLayer> scratch = OptimizeLayerPolarity(*m_layer);
        ASSERT_NE(scratch, nullptr);
        std::vector<bool> polarities;
        for (int64_t i = 0; i < scratch->GetSlotCount(); ++i)
            if (const CItemSlot* s = scratch->GetSlot(i); s && s->HasLiveItem())
                polarities.push_back((s->item->GetFlags() & IF_CLEAR) != 0);
        // The disc comes first with the flash's polarity, then the hole with the other. The empty
        // level of the clear flash adds nothing here.
        EXPECT_EQ(polarities, (std::vector<bool>{clear, !clear}));
    }
}

TEST_F(LayerPolarityTest, FlashesThatNeedNoExpansionStayFlashes)
{
    // No scratch mode is set, so the hole needs no clear piece and the flash goes through whole.
    Apertures().SetAperture(11, new CApDonut(100000, 50000, ApShapeRound));  // transparent
    ASSERT_TRUE(m_layer->AddFlash(TPt<int>(0, 0), 11, 0, 0, 0, false));
    const PolarityLevels levels = BuildPolarityLevels(*m_layer);
    ASSERT_EQ(levels.size(), 1u);
    ASSERT_EQ(levels[0]->items.size(), 1u);
    EXPECT_EQ(levels[0]->items[0]->GetType(), ITEM_FLASH);
}

TEST_F(LayerPolarityTest, ClearTextsAreWalkedAsClearStrokes)
{
    // One stroke from the top left of the cell to the right end of the baseline.
    tagSTROKEFONT font;
    font.Name = StringId("Stroke-Standard");
    font.Chars['A'].Count = 1;
    font.Chars['A'].Glyph = {0x0088};
    GetEnvironment().AddStrokeFont(std::move(font));

    // The dark dot gives level 0 an item, so the strokes can be told apart on level 1.
    ASSERT_TRUE(m_layer->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    CDbText text(10);
    text.ApplySettings(tagTEXT());
    text.SetLocation(TPt<int>(0, 0));
    text.AddLine("A");
    // Only the text is marked clear; its strokes have to take the polarity over from it.
    text.SetPolarityFrom(IF_CLEAR);
    ASSERT_TRUE(m_layer->AddItem(&text, 0, false, false));

    const PolarityLevels levels = BuildPolarityLevels(*m_layer);
    ASSERT_EQ(levels.size(), 2u);
    ASSERT_EQ(levels[0]->items.size(), 1u);
    EXPECT_EQ(levels[0]->items[0]->GetType(), ITEM_FLASH);
    // The loop below would pass on an empty level, so this is checked first.
    ASSERT_FALSE(levels[1]->items.empty());
    for (const auto& item : levels[1]->items) {
        EXPECT_EQ(item->GetType(), ITEM_DRAW);
        EXPECT_TRUE(item->GetFlags() & IF_CLEAR);
    }
}

TEST_F(LayerPolarityTest, ProgressShowsTheShareOfTheLayersItems)
{
    pxtest::ProgressRecorder bar;
    SetStatusBar(&bar);
    for (int k = 0; k < 800; ++k)
        Flash(k * 10000, false);
    const PolarityLevels levels = BuildPolarityLevels(*m_layer);
    // The recorder lives on this function's stack, so it is unhooked before the first ASSERT here
    // that could return early.
    SetStatusBar(nullptr);
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0]->items.size(), 800u);
    EXPECT_EQ(bar.labels, std::vector<std::string>{"Optimizing layer polarity..."});
    // 800 items give just two positions, half and full: progress is not reported item by item.
    EXPECT_EQ(bar.positions, (std::vector<int>{50, 100}));
    EXPECT_EQ(bar.destroyed, 1);
    // The progress display has been closed again, with no nesting left open.
    EXPECT_EQ(ProgressDepth(), 0);
}
