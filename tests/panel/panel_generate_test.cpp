// Writing an advanced panel into its design: the one-up test on both sides of its counts, the
// five-corner border and where it goes, the regeneration (generated items replaced, layer types
// committed, Manual images keeping every instance) and the set-up's Cancel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/Block.h"
#include "model/DesignLayers.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PanelBlock.h"
#include "model/PolyItem.h"
#include "panel/ImageLayerMap.h"
#include "panel/PanelData.h"
#include "panel/PanelGenerate.h"
#include "panel/PanelLayerSet.h"
#include "panel/PanelSetupDlg.h"
#include "panel/VTPattern.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/FakeImageDesigns.h"
#include "support/TempFolder.h"

namespace {

constexpr int kGenTop = 0, kGenBottom = 1;

// The design under test is a table of its own, not the session's. Tests fill its layers or place
// images on it, then call the panel functions with a working copy of the panel record and look at
// what changed in the design.
class PanelGenerateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        SetImageDesigns(&m_images);
        m_design = std::make_unique<CLayerTable>(&m_apertures);
        m_design->Reset(0);
        m_design->InitAllLayers(false);
        m_design->GetLayer(kGenTop)->Type = LT_TOP;
        m_design->GetLayer(kGenBottom)->Type = LT_BOTTOM;
        ASSERT_TRUE(m_apertures.SetShape(10, ApShapeRound, 10000, 10000, ApTypeThruHole, -1));
    }
    void TearDown() override
    {
        // Blocks on the design refer to m_image, so they are deleted first, then the design, and
        // the image last.
        m_design->DeleteAllBlocks(0);
        m_design.reset();
        m_image.reset();
        ResetSession();
        SetImageDesigns(nullptr);
        SetDesignLayers(nullptr);
        HeadlessUiPort().Clear();
    }

    // Flashes and draws alternating while both last, then the rest of either.
    void Fill(int layer, int flashes, int draws, bool arcs = false)
    {
        CLayer* l = m_design->GetLayer(layer);
        // Runs to the larger of the two counts: 51 flashes and 50 draws make 50 pairs and one more
        // flash, 101 items in all. A failed ASSERT returns from this helper, not from the test
        // that called it.
        for (int i = 0; i < flashes || i < draws; ++i) {
            if (i < flashes) {
                ASSERT_TRUE(l->AddFlash(TPt<int>(i * 1000, 0), 10, 0, 0, 0, false));
            }
            if (i < draws) {
                if (arcs) {
                    ASSERT_TRUE(l->AddArc(TPt<int>(i * 1000, 5000), TPt<int>(i * 1000, 6000), TPt<int>(i * 1000, 7000),
                                          true, 10, 0, 0, 0, false));
                } else {
                    ASSERT_TRUE(l->AddDraw(TPt<int>(i * 1000, 5000), TPt<int>(i * 1000, 9000), 10, 0, 0, 0, false));
                }
            }
        }
    }
    // ITEM_LIST_END stands for every type, so a call without a type returns all live items. A
    // layer number without a layer gives an empty list.
    static std::vector<CDbItem*> Items(CLayerTable& t, int layer, int type = ITEM_LIST_END)
    {
        std::vector<CDbItem*> out;
        CLayer* l = t.GetLayer(layer);
        for (int64_t i = 0; l && i < l->GetSlotCount(); ++i)
            if (CItemSlot* s = l->GetSlot(i); s && s->HasLiveItem() && (type == ITEM_LIST_END || s->GetType() == type))
                out.push_back(s->item);
        return out;
    }
    // Counts across all layers of the table, so generated items left behind on an unexpected layer
    // are noticed too.
    static int CountFlagged(CLayerTable& t, uint32_t flag)
    {
        int n = 0;
        for (int i = 0; i < t.GetCount(); ++i)
            for (CDbItem* item : Items(t, i))
                if (item->GetFlags() & flag)
                    ++n;
        return n;
    }

    // A panel block of an image design with one Top flash, placed Manual at the points.
    CPanelBlock* AddImage(const std::vector<TPt<int>>& at, const std::string& name = "board.pxd")
    {
        // The image is built on first use and shared by later blocks, so a test that deletes its
        // blocks and calls this again gets the same design.
        if (!m_image) {
            m_image = std::make_unique<CLayerTable>(&m_imageApertures);
            m_image->Reset(0);
            m_image->InitAllLayers(false);
            m_image->GetLayer(0)->Type = LT_TOP;
            m_imageApertures.SetShape(10, ApShapeRound, 10000, 10000, ApTypeThruHole, -1);
            m_image->GetLayer(0)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false);
            // The diagonal draw spans the same square as the extents entered in the layer map
            // below, from -500000 to 500000 both ways.
            m_image->GetLayer(0)->AddDraw(TPt<int>(-500000, -500000), TPt<int>(500000, 500000), 10, 0, 0, 0, false);
        }
        auto* block = new CPanelBlock(m_design.get());
        block->GetImage().FileName = name;
        m_design->RegisterBlock(block);
        EXPECT_TRUE(m_images.LoadInto(*block, *m_image));
        CImageLyr l;
        l.number = 0;
        l.type = LT_TOP;
        l.extents = TRct<int>(-500000, -500000, 500000, 500000);
        block->GetImage().LayerMap.Add(l);
        block->SetLayerMapping(kGenTop, 0);
        block->GetImage().Layout.Type = LAYOUT_MANUAL;
        for (const TPt<int>& p : at) {
            // Each point is stored in the layout and also placed as an instance, so at first the
            // saved list and the copies on the panel agree. Tests that need them to differ change
            // the layout afterwards.
            block->GetImage().Layout.AddManualLocation(p, 0, false);
            m_design->AddInstance(block, CTransform(p, 0), p);
        }
        return block;
    }
    static std::vector<TPt<int>> InstanceLocations(const CPanelBlock& block)
    {
        std::vector<TPt<int>> out;
        // Follows the block's own instance order without sorting, so comparing the result with the
        // list of placed points also checks that the order was kept.
        for (const CDbInstance* instance : block.GetInstances())
            if (const CItemSlot* s = instance->GetStoreSlot(); s && s->item == instance && !s->IsDeleted())
                out.push_back(instance->GetLocation());
        return out;
    }
    // The design's own record and a working copy of it, as the command makes them.
    CPanelData& Record()
    {
        // The record is created on the first call and belongs to the design from then on. Later
        // calls return the same one, so a change made through this reference shows up in every
        // working copy taken afterwards.
        if (!GetPanelData(*m_design))
            SetPanelData(*m_design, std::make_unique<CPanelData>(m_design.get()));
        return *GetPanelData(*m_design);
    }
    std::unique_ptr<CPanelData> Working()
    {
        auto working = std::make_unique<CPanelData>();
        // Tests take a new working copy for each regeneration, because RegeneratePanel hands the
        // images over to their blocks and leaves the copy's list empty.
        working->LoadFrom(Record(), *m_design);
        return working;
    }

    pxtest::TempFolder m_folder{"panel_generate"};
    CApertureList m_apertures{false};
    CApertureList m_imageApertures{false};
    CFakeImageDesigns m_images;
    std::unique_ptr<CLayerTable> m_design;
    std::unique_ptr<CLayerTable> m_image;
};

// The cases sit on either side of the limit. 51 flashes with 50 draws exceed a hundred items and
// still fail, while 51 of each pass, so the total alone does not decide. One side that falls short
// is enough to reject the design.
TEST_F(PanelGenerateTest, OneUpNeedsMoreThanAHundredItemsWithFlashesAndDrawsOnBothSides)
{
    struct Case {
        const char* name;
        int topFlashes, topDraws, bottomFlashes, bottomDraws;
        bool arcs;
        bool expected;
    };
    const Case cases[] = {
        {"200 flashes and 200 draws on each side", 200, 200, 200, 200, false, true},
        {"arcs count as draws", 200, 200, 200, 200, true, true},
        {"exactly 100 items on Top", 50, 50, 200, 200, false, false},
        {"101 items on Top", 51, 50, 200, 200, false, false},
        {"102 items on Top, 51 of each", 51, 51, 200, 200, false, true},
        {"exactly 100 items on Bottom", 200, 200, 50, 50, false, false},
        {"flashes only on Bottom", 200, 200, 400, 0, false, false},
        {"draws only on Top", 0, 400, 200, 200, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table is emptied for every case, since otherwise the items of earlier cases would
        // add up and push a layer past its limit. Resetting also drops the layer types, so they
        // are set again.
        m_design->Reset(0);
        m_design->InitAllLayers(false);
        m_design->GetLayer(kGenTop)->Type = LT_TOP;
        m_design->GetLayer(kGenBottom)->Type = LT_BOTTOM;
        Fill(kGenTop, c.topFlashes, c.topDraws, c.arcs);
        Fill(kGenBottom, c.bottomFlashes, c.bottomDraws, c.arcs);
        EXPECT_EQ(IsOneUpDesign(*m_design), c.expected);
    }
}

TEST_F(PanelGenerateTest, APanelInstanceOrAMissingSideIsNoOneUpDesign)
{
    Fill(kGenTop, 200, 200);
    Fill(kGenBottom, 200, 200);
    // Shows that the design passes before anything is changed, so each refusal below comes from
    // the one change made just before it.
    ASSERT_TRUE(IsOneUpDesign(*m_design));
    m_design->GetLayer(kGenBottom)->Type = LT_INNER;
    EXPECT_FALSE(IsOneUpDesign(*m_design)) << "no Bottom layer";
    m_design->GetLayer(kGenBottom)->Type = LT_BOTTOM;
    AddImage({TPt<int>(0, 0)});
    EXPECT_FALSE(IsOneUpDesign(*m_design)) << "a panel instance on the work layer";
}

TEST_F(PanelGenerateTest, TheBorderGoesToTheBorderLayerElseTheFirstEmptyOtherLayer)
{
    // In the units of this test, with 2540000 to the inch, the panel is 18 by 24 inches.
    const TRct<int> rect(0, 0, 45720000, 60960000);
    CPanelData panel;
    panel.createBorder = true;
    // Layers 2 and 3 are spoiled in two different ways, one by its type and one by an item it
    // holds. Layer 4 is then the first that is both of type Other and empty.
    m_design->GetLayer(2)->Type = LT_DRAWING;
    ASSERT_TRUE(m_design->GetLayer(3)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));  // Other, not empty
    const int border = CreatePanelBorder(panel, *m_design, rect);
    ASSERT_EQ(border, 4) << "layer 3 holds an item, layer 2 is Drawing";
    EXPECT_EQ(m_design->GetLayer(4)->Type, LT_BORDER);
    const std::vector<CDbItem*> items = Items(*m_design, 4, ITEM_POLY);
    ASSERT_EQ(items.size(), 1u);
    const auto* poly = static_cast<const CDbPoly*>(items[0]);
    const CPolygon* outline = poly->GetOutline();
    ASSERT_NE(outline, nullptr);
    // Starts at the upper left, goes down and around by the right side, and ends at its start. A
    // rectangle therefore has five corners, and the repeated one closes it.
    const std::vector<TPt<int>> expected = {{0, 60960000}, {0, 0}, {45720000, 0}, {45720000, 60960000}, {0, 60960000}};
    ASSERT_EQ(outline->GetCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(outline->GetCrn(i).Loc(), expected[static_cast<std::size_t>(i)]) << i;
    EXPECT_TRUE(outline->IsClosed());
    EXPECT_FALSE(poly->IsRaster()) << "an outline, not filled";
    const CAperture* ap = m_apertures.GetAperture(poly->GetDCode());
    ASSERT_NE(ap, nullptr);
    EXPECT_EQ(ap->GetShapeType(), ApShapeRound);
    EXPECT_EQ(ap->GetWidth(), kPanelBorderWidth);

    // With a Border layer the outline joins its items; the same D-code is found again.
    EXPECT_EQ(CreatePanelBorder(panel, *m_design, rect), 4);
    const std::vector<CDbItem*> both = Items(*m_design, 4, ITEM_POLY);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(static_cast<CDbPoly*>(both[1])->GetDCode(), poly->GetDCode());
}

TEST_F(PanelGenerateTest, NoBorderWithoutTheChoiceOrWithoutAFreeLayer)
{
    const TRct<int> rect(0, 0, 1000, 800);
    CPanelData panel;
    panel.createBorder = false;
    EXPECT_EQ(CreatePanelBorder(panel, *m_design, rect), -1);
    EXPECT_EQ(m_design->FindLayerNumberByType(LT_BORDER), -1) << "no layer retyped";
    panel.createBorder = true;
    // Every layer apart from Top and Bottom becomes a Drawing layer, so none is left to take over
    // as Border. The result is -1, and no layer may have changed its type.
    for (int i = 2; i < m_design->GetCount(); ++i)
        m_design->GetLayer(i)->Type = LT_DRAWING;
    EXPECT_EQ(CreatePanelBorder(panel, *m_design, rect), -1);
    EXPECT_EQ(m_design->FindLayerNumberByType(LT_BORDER), -1);
}

TEST_F(PanelGenerateTest, RegenerationReplacesGeneratedItemsAndNeedsBothLists)
{
    Record().createBorder = false;
    CLayer* top = m_design->GetLayer(kGenTop);
    // The two flashes differ in the flag as well as in position. Regeneration deletes by flag, so
    // the one at (5, 5) goes and the one at (6, 6) stays.
    ASSERT_TRUE(top->AddFlash(TPt<int>(5, 5), 10, kPanelGeneratedFlag, 0, 0, false));
    ASSERT_TRUE(top->AddFlash(TPt<int>(6, 6), 10, 0, 0, 0, false));

    std::unique_ptr<CPanelData> noSets = Working();
    // A missing list must be noticed before the old generated items are deleted, otherwise the
    // design would lose them and get nothing in return. The unchanged count of 1 proves that
    // order.
    noSets->layerSets.reset();
    EXPECT_FALSE(RegeneratePanel(*noSets, *m_design));
    EXPECT_EQ(CountFlagged(*m_design, kPanelGeneratedFlag), 1) << "nothing changes without a layer-set list";
    std::unique_ptr<CPanelData> noImages = Working();
    noImages->images.reset();
    EXPECT_FALSE(RegeneratePanel(*noImages, *m_design));
    EXPECT_EQ(CountFlagged(*m_design, kPanelGeneratedFlag), 1);

    // The record has no layer sets, so nothing new is generated and the count falls to 0. The
    // second run shows that repeating the command takes away nothing more.
    for (int run = 0; run < 2; ++run) {
        std::unique_ptr<CPanelData> working = Working();
        EXPECT_TRUE(RegeneratePanel(*working, *m_design)) << run;
        EXPECT_EQ(CountFlagged(*m_design, kPanelGeneratedFlag), 0) << run;
        EXPECT_EQ(Items(*m_design, kGenTop).size(), 1u) << "the design's own flash stays";
    }
    EXPECT_EQ(HeadlessUiPort().PromptTitle(), "");
    EXPECT_FALSE(HeadlessUiPort().Busy());
}

// In each case the saved layout says something else about where the copies stand. Regenerating
// without any edit must leave the three instances where they are, and not trust the layout over
// the panel.
TEST_F(PanelGenerateTest, AnUnchangedWorkingCopyKeepsEveryInstance)
{
    const std::vector<TPt<int>> at = {{0, 0}, {3000000, 0}, {0, 3000000}};
    struct Case {
        const char* what;
        void (*saved)(CImageLayout&);
    };
    const Case cases[] = {
        {"Manual, every copy saved", [](CImageLayout&) {}},
        {"Manual, fewer saved than placed", [](CImageLayout& l) { l.ManualCount = 1; }},
        {"Manual, none saved",
         [](CImageLayout& l) {
             l.ManualLocations.clear();
             l.ManualCount = 0;
         }},
        {"MinimumSpace with locations the copies no longer stand at",
         [](CImageLayout& l) {
             l.Type = LAYOUT_MINIMUM_SPACE;
             // If this saved location were applied, one copy would end up at (7, 7) and the other
             // two would be lost.
             l.Locations = {tagImageLoc{7, 7, 0, false, false}};
         }},
    };
    Record().createBorder = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the previous case's block and its instances, so that each case starts with one
        // block and three copies.
        m_design->DeleteAllBlocks(0);
        CPanelBlock* block = AddImage(at);
        c.saved(block->GetImage().Layout);
        for (int run = 0; run < 2; ++run) {
            std::unique_ptr<CPanelData> working = Working();
            ASSERT_TRUE(RegeneratePanel(*working, *m_design));
            EXPECT_TRUE(working->Images()->empty()) << "the images are handed to their blocks";
            EXPECT_EQ(InstanceLocations(*block), at) << run;
        }
    }
}

TEST_F(PanelGenerateTest, RegenerationCommitsLayerTypesAndAddsTheBorder)
{
    Record().createBorder = true;
    std::unique_ptr<CPanelData> working = Working();
    // The type is changed in the working table, not on the layer itself. The design's layer 2
    // takes it over when the panel is regenerated.
    PanelLyrTypeTable().SetWorkingType(2, LT_SILK_TOP);
    ASSERT_TRUE(RegeneratePanel(*working, *m_design));
    EXPECT_EQ(m_design->GetLayer(2)->Type, LT_SILK_TOP);
    const int border = m_design->FindLayerNumberByType(LT_BORDER);
    // Layer 2 would have been the first free one before the commit. Getting 3 shows that the types
    // are committed before a layer for the border is chosen; the other way round, the border would
    // take the layer meant for silk.
    ASSERT_EQ(border, 3) << "the first empty Other layer after the committed types";
    ASSERT_EQ(Items(*m_design, border, ITEM_POLY).size(), 1u);
    EXPECT_EQ(Items(*m_design, border, ITEM_POLY)[0]->GetExtents(), working->GetPanelRect());
}

TEST_F(PanelGenerateTest, CancelGivesEveryLayerItsOpeningType)
{
    Record();
    std::unique_ptr<CPanelData> working = Working();
    // The dialog notes the type of every layer when it is constructed, so the changes below have
    // to come after it. OnCancel writes the noted types back to the design.
    CPanelSetupDlg dialog(*working, *m_design);
    ASSERT_EQ(dialog.LayerTypeSnapshot().size(), static_cast<std::size_t>(m_design->GetCount()));
    m_design->GetLayer(0)->SetType(LT_SILK_TOP, false);
    m_design->GetLayer(5)->SetType(LT_DRAWING, false);
    dialog.OnCancel();
    EXPECT_EQ(m_design->GetLayer(0)->Type, LT_TOP);
    // Layer 5 was given no type by the fixture, so it has to return to LT_UNDEFINED, the type it
    // had when the dialog opened.
    EXPECT_EQ(m_design->GetLayer(5)->Type, LT_UNDEFINED);
}

TEST_F(PanelGenerateTest, AnImageWithoutOutlineIsPlacedAsAClosedRectangle)
{
    CPanelBlock* block = AddImage({TPt<int>(1000000, 1000000)});
    CPanelImage image;
    block->GetImage().CopyTo(image);
    image.Block = block;
    // Deliberately not the extents of the block's own layer map, and not centered on the origin,
    // so the rectangle has to come from this image record.
    image.Extents = TRct<int>(-100, -200, 300, 400);
    // A block without an image design has no outline of its own: the extents stand in.
    m_images.LoseDesign(*block);
    tagImageLoc loc;
    loc.x = 1000;
    loc.y = 2000;
    const std::unique_ptr<CPolygon> placed = image.GetPlacedOutline(&loc);
    ASSERT_NE(placed, nullptr);
    EXPECT_TRUE(placed->IsClosed());
    ASSERT_EQ(placed->GetCount(), 5);
    EXPECT_EQ(placed->GetCrn(0).Loc(), placed->GetCrn(4).Loc());
}

// A dot pattern and robber bars on Top of a 3 x 2 inch panel with one placed image: every generated
// item lies inside the panel and keeps the data clearance from the image's outline; a second OK
// leaves the same set of items, not two.
TEST_F(PanelGenerateTest, ASecondOkLeavesOneSetOfGeneratedItems)
{
    constexpr int kInch = 2540000;
    CPanelBlock* block = AddImage({TPt<int>(kInch + kInch / 2, kInch)});
    // The image's extents are symmetric about its origin, so anchoring at the center keeps it
    // around the placement point (3810000, 2540000), the middle of the panel.
    block->SetAnchorOffset(ANCHOR_CENTER);
    CPanelData& record = Record();
    record.createBorder = false;
    record.sizeX = 3 * kInch;
    record.sizeY = 2 * kInch;
    // The layer set goes into the design's record, not into a working copy, so both runs below
    // read the same settings.
    CPanelLyrSet& set = record.layerSets->AppendNew();
    set.SetName("Top thieving");
    set.AddLayer(kGenTop);
    set.SetPatternType(kPatternDot);
    set.dot.size = kInch / 50;
    // The dots are 50800 wide and 254000 apart, and the image must be cleared by 127000. Some rows
    // and columns therefore run into the image and have to leave dots out, while plenty fit around
    // it.
    set.dot.columnSpacing = set.dot.rowSpacing = kInch / 10;
    set.clearances.data = kInch / 20;
    set.edgeClearance = kInch / 10;
    set.robberBar = true;
    set.rbWidth = kInch / 10;
    set.rbClearance = kInch / 40;

    std::vector<TRct<int>> first;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        std::unique_ptr<CPanelData> working = Working();
        ASSERT_TRUE(RegeneratePanel(*working, *m_design));
        std::vector<TRct<int>> generated;
        for (CDbItem* item : Items(*m_design, kGenTop))
            if (item->GetFlags() & kPanelGeneratedFlag)
                generated.push_back(item->GetExtents());
        // Rules out an empty result, which would make the comparison between the two runs pass
        // without proving anything.
        ASSERT_GT(generated.size(), 10u);
        if (run == 0)
            first = generated;
        else
            EXPECT_EQ(generated, first);
        const TRct<int> panel = working->GetPanelRect();
        // Regeneration must not place the image a second time. It also makes the index in the next
        // line valid.
        ASSERT_EQ(block->GetInstances().size(), 1u);
        const std::unique_ptr<CPolygon> outline = block->GetInstances()[0]->GetInstanceOutline();
        ASSERT_NE(outline, nullptr);
        int flashes = 0;
        for (CDbItem* item : Items(*m_design, kGenTop, ITEM_FLASH)) {
            // Skips flashes without the generated flag, because the clearances apply to the
            // pattern and not to items of the design.
            if (!(item->GetFlags() & kPanelGeneratedFlag))
                continue;
            ++flashes;
            const TRct<int> r = item->GetExtents();
            EXPECT_TRUE(r.x1 >= panel.x1 && r.y1 >= panel.y1 && r.x2 <= panel.x2 && r.y2 <= panel.y2);
            // The dot is represented by its bounding square, whose corners reach further out than
            // the round dot does. The distance measured is therefore never larger than the real
            // one, and the 10 units taken off the clearance allow for rounding.
            const std::unique_ptr<CPolygon> dot = RectToPolygon(r);
            // Tested separately from the distance, because a dot well inside the outline could
            // also be far from its edge.
            EXPECT_FALSE(outline->ContainsPoint(item->GetLocation(), true));
            EXPECT_GE(PolygonDistance(dot.get(), outline.get()), set.clearances.data - 10);
        }
        EXPECT_GT(flashes, 10);
    }
}

}  // namespace
