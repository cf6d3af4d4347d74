// Image layers mapped onto a panel: by type, Border and Other layers, free panels, the flipped
// mapping and its partners, the through-hole drill layer and a refresh from a changed image.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/Block.h"
#include "model/DesignLayers.h"
#include "model/ItemStore.h"
#include "model/PanelBlock.h"
#include "panel/ImageLayerMap.h"
#include "panel/PanelData.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Checks how an image design's layers are assigned to panel layers, turned over and refreshed, and
// how a panel's images and blocks follow. The tests give layer types to two tables built on one
// aperture list, m_panel and m_image. Build() loads the panel's types into the single table behind
// PanelLyrTypeTable() and maps the image against it; PanelOf and ImageOn then read the map in
// either direction, with -1 for no partner. That type table is shared state, so a test that
// changes the panel and then asks the type table directly has to call Init again first.
class ImageLayerMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        m_apertures = std::make_unique<CApertureList>(true);
        m_panel = NewTable();
        m_image = NewTable();
    }
    void TearDown() override
    {
        // The tables go first, while the design-layer interface, the session and the aperture list
        // they were built on still exist. m_panel and m_image dangle from here on.
        m_tables.clear();
        SetDesignLayers(nullptr);
        ResetSession();
        // The port is reached through a global function and outlives the fixture. Answers or
        // dialogs left in it would carry over into the next test, where counts such as
        // StringDialogs().size() are compared exactly.
        HeadlessUiPort().Clear();
    }
    // The table belongs to m_tables. The returned pointer survives growth of the vector, because
    // only the unique_ptr moves and not the table, and it is good until TearDown. Callers that
    // want layers without an ID must do Reset alone and leave out InitAllLayers.
    CLayerTable* NewTable()
    {
        m_tables.push_back(std::make_unique<CLayerTable>(m_apertures.get()));
        CLayerTable* t = m_tables.back().get();
        t->Reset(0);
        t->InitAllLayers(false);
        return t;
    }
    // The first layers take the types (and names); the others stay empty, unnamed, Other.
    static void Types(CLayerTable* t, std::initializer_list<int> types, std::vector<std::string> names = {})
    {
        int i = 0;
        for (int type : types) {
            t->GetLayer(i)->Type = type;
            // The name list may be shorter than the type list; layers past its end keep the name
            // they had. The drill layer test gives twelve types and nine names, so layers 9 to 11
            // stay unnamed.
            if (static_cast<size_t>(i) < names.size())
                t->GetLayer(i)->SetLyrName(names[static_cast<size_t>(i)].c_str());
            ++i;
        }
    }
    // An image layer with data: a flash makes it non-empty.
    void Fill(CLayerTable* t, int n) { t->GetLayer(n)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false); }
    // Not a pure query: besides reloading the shared type table it can write types and names into
    // free panel layers. Calling it again picks up changes made to the panel since.
    CImageLyrMap Build()
    {
        PanelLyrTypeTable().Init(m_panel, true);
        CImageLyrMap map;
        BuildImageLyrMap(map, m_image, PanelLyrTypeTable(), false);
        return map;
    }
    int PanelOf(const CImageLyrMap& map, int imageLayer) { return GetPanelLayerNumber(map, m_panel, imageLayer); }
    int ImageOn(const CImageLyrMap& map, int panelLayer) { return GetImageLayerNumber(map, m_panel, panelLayer); }

    pxtest::TempFolder m_folder;
    std::unique_ptr<CApertureList> m_apertures;
    // Declared after m_apertures, so the tables are destroyed before the list whose raw pointer
    // they were given.
    std::vector<std::unique_ptr<CLayerTable>> m_tables;
    // Non-owning pointers into m_tables; a test may point them at another table.
    CLayerTable* m_panel = nullptr;
    CLayerTable* m_image = nullptr;
};

}  // namespace

TEST_F(ImageLayerMapTest, EachTypeGoesToTheFirstPanelLayerOfItsType)
{
    Types(m_panel, {LT_SILK_TOP, LT_TOP, LT_INNER, LT_INNER, LT_BOTTOM, LT_SILK_BOT, LT_NC});
    Types(m_image, {LT_TOP, LT_INNER, LT_INNER, LT_BOTTOM, LT_NC, LT_SILK_TOP, LT_SILK_BOT});
    const CImageLyrMap map = Build();
    EXPECT_TRUE(map.Unmapped().empty());
    // Indexed by image layer, holding panel layers: image layer 4 is NC and the panel's NC layer
    // is 6, image layer 5 is Silk Top and goes to 0.
    const int want[] = {1, 2, 3, 4, 6, 0, 5};  // the second Inner image layer on the second
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(PanelOf(map, i), want[i]) << i;
}

TEST_F(ImageLayerMapTest, TheLayersOfANewDesignAreMappedOneByOne)
{
    // A new design's layers have no storage and no id yet: each image layer still finds a panel
    // layer of its own, which keeps the mapping under its new id.
    m_tables.push_back(std::make_unique<CLayerTable>(m_apertures.get()));
    // The table made in SetUp stays in m_tables; only the fixture's pointer moves, so Build() and
    // both lookups use the new design.
    m_panel = m_tables.back().get();
    m_panel->Reset(0);
    ASSERT_EQ(m_panel->GetLayer(0)->ID, 0u);
    Types(m_panel, {LT_TOP, LT_BOTTOM, LT_NC});
    Types(m_image, {LT_TOP, LT_BOTTOM, LT_NC});
    const CImageLyrMap map = Build();
    EXPECT_TRUE(map.Unmapped().empty());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(PanelOf(map, i), i) << i;
        EXPECT_EQ(ImageOn(map, i), i) << i;
        EXPECT_NE(m_panel->GetLayer(i)->ID, 0u) << i;
    }
    // 0 is a valid layer number, so a panel layer without an image layer has to answer -1.
    EXPECT_EQ(ImageOn(map, 3), -1);
}

TEST_F(ImageLayerMapTest, DrawingExternalNetAndUnmatchedOtherStayUnmapped)
{
    Types(m_panel, {LT_DRAWING, LT_EXTERNAL_NET, LT_UNDEFINED}, {"notes", "nets", "keep"});
    // Name and data together keep this layer from passing for one of the empty, unnamed Other
    // layers that fill the rest of the table. The same goes for the two image layers filled below.
    Fill(m_panel, 2);
    Types(m_image, {LT_DRAWING, LT_EXTERNAL_NET, LT_UNDEFINED, LT_UNDEFINED}, {"notes", "nets", "other", "KEEP"});
    Fill(m_image, 2);
    Fill(m_image, 3);
    const CImageLyrMap map = Build();
    EXPECT_EQ(PanelOf(map, 0), -1);
    EXPECT_EQ(PanelOf(map, 1), -1);
    EXPECT_EQ(PanelOf(map, 2), -1);
    EXPECT_EQ(PanelOf(map, 3), 2);  // Other by name, without case
    // These are layers 0, 1 and 2. The image's remaining empty, unnamed Other layers are not
    // counted as unmapped.
    EXPECT_EQ(map.Unmapped().size(), 3u);
}

// A map need not be one to one. Both image Borders land on panel layer 1 because of its name,
// although Border layer 0 comes earlier and is unused, so the way back from panel layer 1 can name
// just one of them.
TEST_F(ImageLayerMapTest, BorderGoesToBoardProfileEvenWhenTaken)
{
    Types(m_panel, {LT_BORDER, LT_BORDER}, {"outline", "boardprofile"});
    Types(m_image, {LT_BORDER, LT_BORDER});
    CImageLyrMap map = Build();
    EXPECT_EQ(PanelOf(map, 0), 1);
    EXPECT_EQ(PanelOf(map, 1), 1);
    EXPECT_EQ(ImageOn(map, 1), 0);  // the first in mapped order
    // Without such a layer a Border takes the first free Border layer.
    m_panel->GetLayer(1)->SetLyrName("edge");
    map = Build();
    EXPECT_EQ(PanelOf(map, 0), 0);
    EXPECT_EQ(PanelOf(map, 1), 1);
}

TEST_F(ImageLayerMapTest, AnAllFreePanelTakesTheImageLayersAtTheirNumbers)
{
    Types(m_image, {LT_TOP, LT_NC, LT_BOTTOM}, {"top", "drill", "bot"});
    // Loaded here only so that IsAllFree can be asked before the mapping; Build() loads it again.
    PanelLyrTypeTable().Init(m_panel, true);
    EXPECT_TRUE(PanelLyrTypeTable().IsAllFree());
    CImageLyrMap map = Build();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(PanelOf(map, i), i);
    // The panel itself has changed, not just the map: a free layer takes over the type and name of
    // the image layer put on it.
    EXPECT_EQ(m_panel->GetLayer(1)->Type, LT_NC);
    EXPECT_STREQ(m_panel->GetLayer(2)->GetName(), "bot");
}

// Calls BuildImageLyrMap directly because Build() passes false as the last argument, and true
// selects the macro rules. Image layer 1 (NC) is passed over although panel layer 1 is free, which
// leaves that layer for Silk Top, image layer 2.
TEST_F(ImageLayerMapTest, AMacroMapsNoNCLayerOntoAPanelThatIsNotFree)
{
    Types(m_panel, {LT_TOP});
    Types(m_image, {LT_TOP, LT_NC, LT_SILK_TOP});
    PanelLyrTypeTable().Init(m_panel, true);
    CImageLyrMap map;
    BuildImageLyrMap(map, m_image, PanelLyrTypeTable(), true);
    EXPECT_EQ(PanelOf(map, 0), 0);
    EXPECT_EQ(PanelOf(map, 1), -1);
    // Its own number is no free layer of a panel in use; the first free one is, for a macro.
    EXPECT_EQ(PanelOf(map, 2), 1);
    EXPECT_EQ(m_panel->GetLayer(1)->Type, LT_SILK_TOP);
}

TEST_F(ImageLayerMapTest, WhatCannotBeFlipped)
{
    // An outer layer needs its counterpart, and the inner stack must read the same from both ends:
    // Inner, Negative Plane turned over gives Negative Plane, Inner and fails, while Plane, Inner,
    // Plane passes. A Composite layer rules out the flip even where Top and Bottom are paired.
    struct Case {
        std::vector<int> types;
        bool canFlip;
    } cases[] = {
        {{LT_TOP, LT_BOTTOM, LT_SILK_TOP, LT_SILK_BOT}, true},
        {{LT_TOP, LT_BOTTOM, LT_COMPOSITE}, false},
        {{LT_TOP, LT_BOTTOM, LT_SILK_TOP}, false},
        {{LT_TOP, LT_INNER, LT_PLANE_NEG, LT_BOTTOM}, false},  // the inner stack is not symmetric
        {{LT_TOP, LT_PLANE_NEG, LT_INNER, LT_PLANE_NEG, LT_BOTTOM}, true},
    };
    for (const Case& c : cases) {
        // A new table for each case, since types left by a longer case would remain: layer 3 of
        // the first case would still be Silk Bottom in the three-layer second.
        CLayerTable* t = NewTable();
        for (size_t i = 0; i < c.types.size(); ++i)
            t->GetLayer(static_cast<int>(i))->Type = c.types[i];
        PanelLyrTypeTable().Init(t, true);
        EXPECT_EQ(PanelLyrTypeTable().CanFlip(), c.canFlip) << c.types.size();
    }
}

TEST_F(ImageLayerMapTest, FlipPartners)
{
    Types(m_panel, {LT_TOP, LT_INNER, LT_INNER, LT_INNER, LT_BOTTOM, LT_BORDER, LT_COMPOSITE});
    PanelLyrTypeTable().Init(m_panel, true);
    CPanelLyrTypeTable& t = PanelLyrTypeTable();
    // Inner layers pair from the outside in, 1 with 3, and the middle one is its own partner, as
    // is the Border. The Composite has none, yet the other layers still get an answer.
    const int want[] = {4, 3, 2, 1, 0, 5, -1};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(t.GetFlipLayer(i), want[i]) << i;
}

// A flip replaces each mapped panel layer by its partner, so a second one cancels the first: image
// layer 1 goes from panel layer 1 to 2 and back, image layer 4 from 4 to 5 and back.
TEST_F(ImageLayerMapTest, FlippingTwiceRestoresTheMapping)
{
    Types(m_panel, {LT_TOP, LT_INNER, LT_INNER, LT_BOTTOM, LT_SILK_TOP, LT_SILK_BOT});
    Types(m_image, {LT_TOP, LT_INNER, LT_INNER, LT_BOTTOM, LT_SILK_TOP});
    CImageLyrMap map = Build();
    ASSERT_TRUE(FlipImageLyrMap(map, PanelLyrTypeTable()));
    EXPECT_TRUE(map.IsFlipped());
    EXPECT_EQ(PanelOf(map, 0), 3);
    EXPECT_EQ(PanelOf(map, 3), 0);
    EXPECT_EQ(PanelOf(map, 1), 2);
    EXPECT_EQ(PanelOf(map, 4), 5);  // silk top to the empty silk bottom
    ASSERT_TRUE(FlipImageLyrMap(map, PanelLyrTypeTable()));
    EXPECT_FALSE(map.IsFlipped());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(PanelOf(map, i), i) << i;
}

TEST_F(ImageLayerMapTest, FlippingLeavesTheThroughHoleDrillLayerInPlace)
{
    // NC layers 10, 11 and 12 (0-based 9, 10, 11), 11 the through-hole layer by the design.
    Types(m_panel, {LT_TOP, LT_BOTTOM, LT_UNDEFINED, LT_UNDEFINED, LT_UNDEFINED, LT_UNDEFINED, LT_UNDEFINED,
                    LT_UNDEFINED, LT_UNDEFINED, LT_NC, LT_NC, LT_NC},
          {"t", "b", "x", "x", "x", "x", "x", "x", "x"});
    Types(m_image, {LT_NC, LT_NC, LT_NC});
    // Zero-based, so this is the middle one of the three NC layers. The flip keeps it where it is
    // and exchanges 9 and 11 around it; with no such layer set, the choice would fall to other
    // rules, tested below.
    GetEnvironment().Design().Netlists[0].DrillLayer = 10;
    CImageLyrMap map = Build();
    ASSERT_EQ(PanelOf(map, 0), 9);
    ASSERT_TRUE(FlipImageLyrMap(map, PanelLyrTypeTable()));
    EXPECT_EQ(PanelOf(map, 0), 11);
    EXPECT_EQ(PanelOf(map, 1), 10);
    EXPECT_EQ(PanelOf(map, 2), 9);
    EXPECT_EQ(PanelLyrTypeTable().GetFlipLayer(10), 10);
    EXPECT_EQ(PanelLyrTypeTable().GetFlipLayer(9), 11);
}

TEST_F(ImageLayerMapTest, ThroughHoleLayerFromDrillSetsDrillsOrTheUser)
{
    Types(m_panel, {LT_TOP, LT_INNER, LT_BOTTOM, LT_NC, LT_NC});
    // A drill set of layers 1-2 on the first NC layer; the second NC layer has none.
    CDrillLayerSet* set = static_cast<CDrillLayerSet*>(m_panel->GetLayerSets()->Create(LSK_DRILL, "blind"));
    // Zero-based numbers, as is drillLayer. The set claims NC layer 3, so layer 4 is the one left
    // for through holes.
    set->members = {0, 1};
    set->drillLayer = 3;
    PanelLyrTypeTable().Init(m_panel, true);
    EXPECT_EQ(PanelLyrTypeTable().GetThruHoleDrillLayer(), 4);
    // Taken away so that the drill hits, and not the set, decide in the next steps.
    m_panel->GetLayerSets()->RemoveByKind(LSK_DRILL);

    // Without sets: the one NC layer with drill hits of its own.
    m_panel->GetLayer(4)->AddDrill(TPt<int>(0, 0), 1, 1, 0, 0, 0, false);
    PanelLyrTypeTable().Init(m_panel, true);
    EXPECT_EQ(PanelLyrTypeTable().GetThruHoleDrillLayer(), 4);

    // Both with hits: the user is asked; Cancel caches nothing, 0 means none.
    m_panel->GetLayer(3)->AddDrill(TPt<int>(0, 0), 1, 1, 0, 0, 0, false);
    // Init also drops the layer found before. Without it the remembered 4 would be returned and no
    // question asked.
    PanelLyrTypeTable().Init(m_panel, true);
    HeadlessUiPort().PushStringAnswer(std::nullopt);
    EXPECT_EQ(PanelLyrTypeTable().GetThruHoleDrillLayer(), -1);
    HeadlessUiPort().PushStringAnswer(std::string("0"));
    EXPECT_EQ(PanelLyrTypeTable().GetThruHoleDrillLayer(), -1);
    EXPECT_EQ(PanelLyrTypeTable().GetThruHoleDrillLayer(), -1);  // not asked again
    // Cancel and 0 both return -1, so only the number of dialogs tells them apart: three calls,
    // two questions.
    EXPECT_EQ(HeadlessUiPort().StringDialogs().size(), 2u);
    EXPECT_EQ(HeadlessUiPort().StringDialogs()[0].prompt, "Enter thru hole drill layer number, 0 if none");
}

// The result says whether the layer structure stayed the same, not whether the refresh worked. On
// false the map has been brought up to date all the same.
TEST_F(ImageLayerMapTest, RefreshReportsStructureChangesNotRenames)
{
    Types(m_panel, {LT_TOP, LT_BOTTOM, LT_NC});
    Types(m_image, {LT_TOP, LT_BOTTOM, LT_NC}, {"a", "b", "c"});
    CImageLyrMap map = Build();
    m_image->GetLayer(0)->SetLyrName("renamed");
    EXPECT_TRUE(RefreshImageLyrMap(map, m_image, PanelLyrTypeTable(), false));
    EXPECT_EQ(map.FindByNumber(0)->name, "renamed");
    // Emptied and undefined: the image layer goes.
    m_image->GetLayer(2)->Type = LT_UNDEFINED;
    m_image->GetLayer(2)->SetLyrName("");
    EXPECT_FALSE(RefreshImageLyrMap(map, m_image, PanelLyrTypeTable(), false));
    EXPECT_EQ(map.FindByNumber(2), nullptr);
    EXPECT_EQ(map.All().size(), 2u);
    // A changed type counts too.
    m_image->GetLayer(1)->Type = LT_SILK_BOT;
    EXPECT_FALSE(RefreshImageLyrMap(map, m_image, PanelLyrTypeTable(), false));
    // The call before has already stored the new type, so with nothing changed since, the same
    // call now returns true.
    EXPECT_TRUE(RefreshImageLyrMap(map, m_image, PanelLyrTypeTable(), false));
}

TEST_F(ImageLayerMapTest, TypeTableCommitsTheWorkingTypes)
{
    Types(m_panel, {LT_TOP});
    CPanelLyrTypeTable& t = PanelLyrTypeTable();
    t.Init(m_panel, true);
    // Changes the working copy alone; the panel's layer keeps its type until Commit.
    t.SetWorkingType(1, LT_BOTTOM);
    // With layer 1 now Bottom, the Other layers start at 2 and the second of them is 3.
    EXPECT_EQ(t.FindNthOfType(LT_UNDEFINED, 1, 2), 3);
    EXPECT_EQ(t.OrdinalOfType(4, 2), 2);
    EXPECT_TRUE(t.Commit(m_panel));
    EXPECT_EQ(m_panel->GetLayer(1)->Type, LT_BOTTOM);
    // Commit reports whether it changed the panel. The types already agree, so this one has
    // nothing to write.
    EXPECT_FALSE(t.Commit(m_panel));
    t.Init(m_panel, false);  // kept
    EXPECT_EQ(t.GetWorkingType(1), LT_BOTTOM);
}

TEST_F(ImageLayerMapTest, FlippingAnImageMirrorsItsCopies)
{
    Types(m_panel, {LT_TOP, LT_BOTTOM});
    Types(m_image, {LT_TOP});
    CPanelImage image;
    image.LayerMap = Build();
    image.Layout.Locations = {{1, 2, 0, false, false}};
    image.FlipPending = true;
    // Without an advanced panel only the copies' flags follow.
    ASSERT_TRUE(FlipPanelImage(image, m_panel));
    EXPECT_EQ(PanelOf(image.LayerMap, 0), 1);
    ASSERT_EQ(image.Layout.Locations.size(), 1u);
    EXPECT_EQ(image.Layout.Locations[0], (tagImageLoc{1, 2, 0, true, true}));
    EXPECT_FALSE(image.FlipPending);
    ASSERT_TRUE(FlipPanelImage(image, m_panel));
    EXPECT_FALSE(image.LayerMap.IsFlipped());
    EXPECT_EQ(image.Layout.Locations[0], (tagImageLoc{1, 2, 0, false, false}));
    // A panel with a Composite layer cannot be flipped: nothing changes.
    m_panel->GetLayer(2)->Type = LT_COMPOSITE;
    EXPECT_FALSE(FlipPanelImage(image, m_panel));
    EXPECT_FALSE(image.LayerMap.IsFlipped());
}

TEST_F(ImageLayerMapTest, FlippedCopiesAreLaidOutMirroredInThePanelRectangle)
{
    Types(m_panel, {LT_TOP, LT_BOTTOM});
    Types(m_image, {LT_TOP});
    // The panel takes ownership of the record. With it in place a flip also moves the copies,
    // where the test above saw just their flags change.
    CPanelData& record = SetPanelData(*m_panel, std::make_unique<CPanelData>(m_panel));
    record.origin = kPanelLowerLeft;
    record.borderOffset = {1000000, 2000000};
    record.sizeX = 40000000;
    record.sizeY = 20000000;
    CPanelImage image;
    image.LayerMap = Build();
    // Off-centre extents: a mirrored copy's location differs from the unmirrored one's.
    image.Extents = TRct<int>(1000000, 0, 4000000, 2000000);
    image.Anchor = ANCHOR_ORIGIN;
    image.Layout.Type = LAYOUT_NUM_COPIES;
    image.Layout.CopiesX = 3;
    image.Layout.CopiesY = 2;
    image.LayoutCopies(record.GetPanelRect(), LAYOUT_UNMIRRORED);
    // A copy, because the flips rewrite Locations; "after" below is a reference to the live list.
    const std::vector<tagImageLoc> before = image.Layout.Locations;
    ASSERT_EQ(before.size(), 6u);

    ASSERT_TRUE(FlipPanelImage(image, m_panel));
    const std::vector<tagImageLoc>& after = image.Layout.Locations;
    ASSERT_EQ(after.size(), before.size());
    const TRct<int> e = image.Extents;
    const TRct<int> panel = record.GetPanelRect();
    // Unmirrored, a copy covers x + x1 to x + x2; mirrored, x - x2 to x - x1. To cover the same
    // box its location must move by x1 + x2, here 5000000: a copy at 0 covers 1000000 to 4000000,
    // and mirrored at 5000000 it covers the same.
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_TRUE(after[i].mirror && after[i].flipped) << i;
        // The mirrored copy covers the box the unmirrored one covered, inside the panel.
        EXPECT_EQ(after[i].x - e.x2, before[i].x + e.x1) << i;
        EXPECT_EQ(after[i].x - e.x1, before[i].x + e.x2) << i;
        EXPECT_EQ(after[i].y, before[i].y) << i;
        EXPECT_GE(after[i].x - e.x2, panel.x1) << i;
        EXPECT_LE(after[i].x - e.x1, panel.x2) << i;
    }
    // Turned back: the same copies as before.
    ASSERT_TRUE(FlipPanelImage(image, m_panel));
    EXPECT_EQ(image.Layout.Locations, before);
}

TEST_F(ImageLayerMapTest, TypeRuleAndExtents)
{
    Types(m_panel, {LT_TOP, LT_BOTTOM});
    Types(m_image, {LT_TOP, LT_NC});
    Fill(m_image, 0);
    CImageLyrMap map = Build();
    int panelType = -2, imageType = -2;
    EXPECT_TRUE(CanMapTypes(map, PanelLyrTypeTable(), 0, 0, panelType, imageType));
    // The panel layer comes first, then the image layer. Both types are filled in on a refusal
    // too, as the next two checks show.
    EXPECT_FALSE(CanMapTypes(map, PanelLyrTypeTable(), 1, 0, panelType, imageType));
    EXPECT_EQ(panelType, LT_BOTTOM);
    EXPECT_EQ(imageType, LT_TOP);
    EXPECT_TRUE(CanMapTypes(map, PanelLyrTypeTable(), 5, 1, panelType, imageType));  // free
    EXPECT_FALSE(CanMapTypes(map, PanelLyrTypeTable(), 0, 9, panelType, imageType));
    // Blanked so that the comparison below can only succeed if the update really reads the extents
    // from the image again.
    map.FindByNumber(0)->extents = TRct<int>();
    UpdateImageLyrExtents(map, m_image);
    EXPECT_EQ(map.FindByNumber(0)->extents, m_image->GetLayer(0)->extents);
    EXPECT_TRUE(GetImageLyrListExtents({}).IsEmpty());
    // Layer 0 is the only image layer with data, so the combined extents are its own.
    EXPECT_EQ(GetImageLyrListExtents(map.Mapped()), m_image->GetLayer(0)->extents);
}

TEST_F(ImageLayerMapTest, AppliedImagesPlaceTheirBlocksOrDeleteThem)
{
    // The test deletes neither block. Once registered they belong with the panel, and "dropped"
    // must not be touched after ApplyPanelImages.
    auto* kept = new CPanelBlock(m_panel);
    auto* dropped = new CPanelBlock(m_panel);
    m_panel->RegisterBlock(kept);
    m_panel->RegisterBlock(dropped);
    ASSERT_NE(m_panel->AddInstance(kept, CTransform(TPt<int>(9, 9), 0), TPt<int>(9, 9)), nullptr);
    ASSERT_NE(m_panel->AddInstance(dropped, CTransform(TPt<int>(1, 1), 0), TPt<int>(1, 1)), nullptr);

    std::vector<std::unique_ptr<CPanelImage>> list;
    list.push_back(std::make_unique<CPanelImage>());
    // The edits go to a copy; the block's own image gets them, such as the ratio of 4, when the
    // list is applied.
    kept->GetImage().CopyTo(*list.back());
    list.back()->Layout.Locations = {{0, 0, 0, false, false}, {10, 0, 90000, true, true}};
    list.back()->Ratio = 4;
    list.push_back(std::make_unique<CPanelImage>());
    dropped->GetImage().CopyTo(*list.back());
    // A hidden image has its block removed from the panel along with the block's instances.
    list.back()->Hidden = true;

    ApplyPanelImages(list, m_panel);
    EXPECT_TRUE(list.empty());
    ASSERT_EQ(m_panel->GetBlocks().size(), 1u);
    EXPECT_EQ(m_panel->GetBlocks()[0], kept);
    EXPECT_EQ(kept->GetImage().Ratio, 4);
    EXPECT_EQ(kept->GetImage().Block, kept);
    ASSERT_EQ(kept->GetInstances().size(), 2u);
    EXPECT_EQ(kept->GetInstances()[1]->GetLocation(), TPt<int>(10, 0));
    EXPECT_EQ(kept->GetInstances()[1]->GetTransform().GetAngle(), 90000);
    EXPECT_TRUE(kept->GetInstances()[1]->GetTransform().GetMirrorX());
    // The old instance is gone from the work layer.
    int live = 0;
    // Slots are not the same as items: a slot pointer may be null or its item no longer live, so
    // each is tested. Two locations give two live items; the old instances at (9, 9) and (1, 1)
    // would make it four.
    for (int64_t i = 0; i < m_panel->GetWorkLayer()->GetSlotCount(); ++i) {
        const CItemSlot* s = m_panel->GetWorkLayer()->GetSlot(i);
        live += s && s->HasLiveItem() ? 1 : 0;
    }
    EXPECT_EQ(live, 2);
}
