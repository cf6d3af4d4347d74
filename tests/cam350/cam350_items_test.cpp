// CAM350 drawn items: lines, arcs, circles and polygons on the modal aperture and layer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Cam350Fixture.h"
#include "appsvc/Env.h"
#include "layers/LayerSet.h"
#include "layers/Layer.h"
#include "model/ArcItem.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"

namespace {

// Both helpers ask the table afresh on each call, so they give the present state after every load
// in a test.
class Cam350Items : public Cam350Test {
protected:
    CLayer* L0() { return m_table->GetLayer(0); }
    int Count() { return L0()->CountItems(false, ITEM_LIST_END); }
};

TEST_F(Cam350Items, TwoPointsDrawMorePointsOutline)
{
    // The vertex count decides the kind of item: two vertices give a draw, three give a polygon
    // item with an outline that is not positive, unlike the filled polygon of POLYTYPE 0.
    ASSERT_TRUE(Read(Header() + "LAYER 0\nAPERID 1\nLINE 2 0 0 500 0 1\nLINE 3 0 0 500 0 500 500 1\n"));
    ASSERT_EQ(Count(), 2);
    EXPECT_EQ(L0()->GetItem(0)->GetType(), ITEM_DRAW);
    EXPECT_EQ(L0()->GetItem(0)->GetDCodeValue(), 11);
    const auto* poly = dynamic_cast<const CDbPoly*>(L0()->GetItem(1));
    // The cast gives nullptr when the item is of another type, so this has to stop the test before
    // the pointer is used.
    ASSERT_NE(poly, nullptr);
    EXPECT_FALSE(poly->GetOutline()->IsPositive());
}

TEST_F(Cam350Items, ANegativeApertureMillsWithItsTool)
{
    // A negative aperture is not turned into a D-code. Its sign is dropped and 3 is used as a tool
    // number, and the three vertices become one mill path where APERID 1 gave a polygon in the
    // test above.
    ASSERT_TRUE(Read(Header() + "*LAYERSWID\n0 rout 10 1 2 0\n*END_LAYERS\nLAYER 0\nAPERID -3\n"
                                "LINE 3 0 0 500 0 500 500 1\n"));
    ASSERT_EQ(Count(), 1);
    EXPECT_EQ(L0()->GetItem(0)->GetType(), ITEM_MILL_PATH);
    EXPECT_EQ(L0()->GetItem(0)->GetTool(), 3);
}

TEST_F(Cam350Items, CircleIsAnArcFromItsRightPointToItself)
{
    // CIRC holds a centre, a radius and a last flag. 500 scales to 100, so the arc starts and ends
    // at 0 + 100, 0. ARC gives its centre, start and end as points of their own.
    ASSERT_TRUE(Read(Header() + "LAYER 0\nAPERID 1\nCIRC 0 0 500 1\nARC 0 0 500 0 0 500 0 1\n"));
    ASSERT_EQ(Count(), 2);
    const auto* arc = dynamic_cast<const CDbArc*>(L0()->GetItem(0));
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->GetStart(), TPt<int>(100, 0));
    EXPECT_EQ(arc->GetEnd(), TPt<int>(100, 0));
    EXPECT_EQ(arc->GetCentre(), TPt<int>(0, 0));
}

TEST_F(Cam350Items, AVertexCountWithAReadsThreeIntegersAVertex)
{
    // The A after the count announces a third integer for each vertex, here the 9s, which is read
    // and not kept as a point. Read in pairs, the 9s would become coordinates and the words after
    // them would be out of step. The second LINE shows that reading resumed in the right place.
    ASSERT_TRUE(Read(Header() + "LAYER 0\nAPERID 1\nLINE 3A 0 0 9 500 0 9 500 500 9 1\nLINE 2 0 0 5 5 1\n"));
    ASSERT_EQ(Count(), 2);
    const auto* poly = dynamic_cast<const CDbPoly*>(L0()->GetItem(0));
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(poly->GetOutline()->GetCount(), 3);
}

TEST_F(Cam350Items, RasterPolygonIsFilledWithItsVoids)
{
    // POLYTYPE and POLYVOIDS follow the POLYGON they describe, so the polygon cannot be completed
    // when its vertices have been read. The LINE at the end is the first word that no longer
    // belongs to it.
    const std::string text = Header() +
                             "LAYER 0\nAPERID 1\nPOLYGON 4 0 0 1000 0 1000 1000 0 1000 1\nPOLYTYPE 0\n"
                             "POLYVOIDS\nPOLYGON 3 100 100 200 100 200 200 1\nENDPOLYVOIDS\n"
                             "LINE 2 0 0 5 5 1\n";
    ASSERT_TRUE(Read(text));
    ASSERT_EQ(Count(), 2);
    const auto* poly = dynamic_cast<const CDbPoly*>(L0()->GetItem(0));
    ASSERT_NE(poly, nullptr);
    EXPECT_TRUE(poly->GetOutline()->IsPositive());
    // The four corners are given without repeating the first, yet the outline counts as closed.
    EXPECT_TRUE(poly->GetOutline()->IsClosed());
    // The void becomes part of the polygon item and not an item on the layer, which is why the
    // layer holds two items and not three.
    EXPECT_EQ(poly->GetVoidCount(), 1);
}

// Read items are indexed as the layer's own: a window finds a polygon as it finds a line.
TEST_F(Cam350Items, AWindowFindsTheReadItems)
{
    const std::string text = Header() +
                             "LAYER 0\nAPERID 1\nPOLYGON 4 0 0 1000 0 1000 1000 0 1000 1\nPOLYTYPE 0\n"
                             "LINE 2 5000 5000 6000 5000 1\n";
    ASSERT_TRUE(Read(text));
    ASSERT_EQ(Count(), 2);
    // Slots may be empty or hold no live item, so they are tested before their index flag is
    // checked.
    for (int64_t i = 0; i < L0()->GetSlotCount(); ++i)
        if (const CItemSlot* s = L0()->GetSlot(i); s && s->HasLiveItem()) {
            EXPECT_NE(s->state & SLOT_INDEXED, 0u) << i;
        }
    // Collects what a window search on layer 0 returns. An item that was stored but not indexed
    // would be counted by the layer and yet be missing here.
    auto inWindow = [this](const TRct<int>& r) {
        CDbBrowse browse(L0(), true);
        std::vector<CDbItem*> items;
        browse.CollectInWindow(L0(), r, items);
        return items;
    };
    // The polygon covers 0 to 200 on both axes after scaling, while the line runs at 1000, far
    // outside that window, so one item is expected. The layer's own extents take in both.
    const std::vector<CDbItem*> poly = inWindow(L0()->GetItem(0)->GetExtents());
    ASSERT_EQ(poly.size(), 1u);
    EXPECT_EQ(poly[0]->GetType(), ITEM_POLY);
    EXPECT_EQ(inWindow(L0()->GetExtents(true)).size(), 2u);
}

TEST_F(Cam350Items, StrokedPolygonGivesItsOutlinesAndFillDraws)
{
    // Type 1 turns the outer outline and each of the two voids into a polygon item of its own,
    // three in all. Of the fills the two-point LINE becomes a draw. The three-point one adds
    // nothing, or there would be a fourth polygon.
    const std::string text = Header() +
                             "LAYER 0\nAPERID 1\nPOLYGON 4 0 0 1000 0 1000 1000 0 1000 1\nPOLYTYPE 1\n"
                             "POLYVOIDS\nPOLYGON 3 100 100 200 100 200 200 1\nPOLYGON 3 300 300 400 300 400 400 1\n"
                             "ENDPOLYVOIDS\nPOLYFILLS\nLINE 2 0 0 1000 0 1\nLINE 3 0 0 1 1 2 2 1\nENDPOLYFILLS\n";
    ASSERT_TRUE(Read(text));
    int polys = 0, draws = 0;
    for (int i = 0; i < Count(); ++i) {
        polys += L0()->GetItem(i)->GetType() == ITEM_POLY ? 1 : 0;
        draws += L0()->GetItem(i)->GetType() == ITEM_DRAW ? 1 : 0;
    }
    EXPECT_EQ(polys, 3);
    EXPECT_EQ(draws, 1);
}

TEST_F(Cam350Items, FlashPolygonKeepsOnlyItsFlashes)
{
    // The list holds two flashes of four numbers, with the location first and the aperture last.
    // Although type 1 would otherwise give an outline, the polygon itself is not added. Aperture 1
    // becomes D11, and 30000 is out of range and leaves D-code 0.
    const std::string text = Header() +
                             "LAYER 0\nAPERID 1\nPOLYGON 3 0 0 1000 0 1000 1000 1\nPOLYTYPE 1\n"
                             "POLYDCODES 2 0 0 0 1 500 500 0 30000\n";
    ASSERT_TRUE(Read(text));
    ASSERT_EQ(Count(), 2);
    EXPECT_EQ(L0()->GetItem(0)->GetType(), ITEM_FLASH);
    EXPECT_EQ(L0()->GetItem(0)->GetDCodeValue(), 11);
    EXPECT_EQ(L0()->GetItem(1)->GetDCodeValue(), 0);  // beyond 29999
}

TEST_F(Cam350Items, DroppedPolygonSkipsItsVoids)
{
    // Type 2 drops the polygon, but its voids still have to be read up to ENDPOLYVOIDS. Otherwise
    // the POLYGON inside them would be taken for a new one, or the LINE after them would be lost.
    const std::string text = Header() +
                             "LAYER 0\nAPERID 1\nPOLYGON 3 0 0 1000 0 1000 1000 1\nPOLYTYPE 2\n"
                             "POLYVOIDS\nPOLYGON 3 100 100 200 100 200 200 1\nENDPOLYVOIDS\nLINE 2 0 0 5 5 1\n";
    ASSERT_TRUE(Read(text));
    ASSERT_EQ(Count(), 1);
    EXPECT_EQ(L0()->GetItem(0)->GetType(), ITEM_DRAW);
}

TEST_F(Cam350Items, NoStepAndRepeatNoFlag)
{
    // A last field of 0 marks an item as repeated only once a step and repeat definition has been
    // read. None is given here, so bit 0x100 stays clear.
    ASSERT_TRUE(Read(Header() + "LAYER 0\nAPERID 1\nLINE 2 0 0 5 5 0\n"));
    EXPECT_EQ(L0()->GetItem(0)->GetFlags() & 0x100u, 0u);
}

}  // namespace

namespace {

TEST(Cam350StepRepeatGrid, OffsetsFormOneRegularGrid)
{
    // In each accepted row the step is the nonzero offset nearest to zero on its axis, with its
    // sign kept. The count comes from the largest offset: 204 = 2 * 100 + 4 gives three columns,
    // while 205 leaves 5 and is refused. Neither order nor the number of entries matters, so 0,
    // 104, 200, 100 is still three columns. An axis without offsets has count 1 and step 0.
    struct Case {
        std::vector<TPt<int>> offsets;
        bool ok;
        int columns, rows, xStep, yStep;
    } cases[] = {
        {{{0, 0}, {100, 0}, {200, 0}}, true, 3, 1, 100, 0},
        {{{0, 0}, {-100, 0}, {-200, 0}}, true, 3, 1, -100, 0},
        {{{0, 0}, {100, 0}, {250, 0}}, false, 0, 0, 0, 0},
        {{{0, 0}, {100, 0}, {203, 0}}, true, 3, 1, 100, 0},
        {{{0, 0}, {0, 50}, {100, 0}, {100, 50}}, true, 2, 2, 100, 50},
        // A remainder below 5 units is tolerated, for the largest offset and for every other one,
        // on either axis.
        {{{0, 0}, {100, 0}, {204, 0}}, true, 3, 1, 100, 0},
        {{{0, 0}, {100, 0}, {205, 0}}, false, 0, 0, 0, 0},
        {{{0, 0}, {-100, 0}, {-204, 0}}, true, 3, 1, -100, 0},
        {{{0, 0}, {-100, 0}, {-205, 0}}, false, 0, 0, 0, 0},
        {{{0, 0}, {104, 0}, {200, 0}, {100, 0}}, true, 3, 1, 100, 0},
        {{{0, 0}, {105, 0}, {200, 0}, {100, 0}}, false, 0, 0, 0, 0},
        {{{0, 0}, {0, 50}, {0, 104}}, true, 1, 3, 0, 50},
        {{{0, 0}, {0, 50}, {0, 105}}, false, 0, 0, 0, 0},
        {{{0, 0}, {0, 50}, {0, 204}, {0, 150}, {0, 100}}, true, 1, 5, 0, 50},
        {{{0, 0}, {0, 50}, {0, 200}, {0, 155}, {0, 100}}, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        cam350::StepRepeatGrid g;
        std::string at;
        for (const TPt<int>& p : c.offsets)
            at += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
        EXPECT_EQ(cam350::BuildStepRepeatGrid(c.offsets, g), c.ok) << at;
        // A refused row has no grid to compare, and the zeros in it are fillers.
        if (!c.ok)
            continue;
        EXPECT_EQ(g.columns, c.columns) << at;
        EXPECT_EQ(g.rows, c.rows) << at;
        EXPECT_EQ(g.xStep, c.xStep) << at;
        EXPECT_EQ(g.yStep, c.yStep) << at;
    }
}

class Cam350StepRepeat : public Cam350Test {};

TEST_F(Cam350StepRepeat, ItemsAfterTheDefinitionAreMarked)
{
    // Offsets in file units: five to a database unit.
    const std::string text = Header() +
                             "LAYER 0\nAPERID 1\nLINE 2 0 0 5 5 0\n"
                             "*STEP&REPEAT\nSTEP_REPEAT 1 0 0\nSTEP_REPEAT 1 500 0\nSTEP_REPEAT 1 1015 0\n"
                             "*END_STEP&REPEAT\n"
                             "LINE 2 0 0 5 5 0\nLINE 2 0 0 5 5 1\n";
    // The third offset, 1015 / 5 = 203, is 3 off a regular 200 and within the tolerance, so the
    // panel still has three columns 100 apart.
    ASSERT_TRUE(Read(text));
    const CLayer* l = m_table->GetLayer(0);
    // Three LINE records, three outcomes: the first came before the definition, the second came
    // after it with a last field of 0 and is marked, the third came after it with a 1 and is not.
    EXPECT_EQ(l->GetItem(0)->GetFlags() & 0x100u, 0u);
    EXPECT_EQ(l->GetItem(1)->GetFlags() & 0x100u, 0x100u);
    EXPECT_EQ(l->GetItem(2)->GetFlags() & 0x100u, 0u);
    EXPECT_EQ(GetDesignEnv().Panels[1].Columns, 3);
    EXPECT_EQ(GetDesignEnv().Panels[1].ImageOffsetX, 100);
    EXPECT_EQ(l->Virtual, 1);
    EXPECT_NE(m_table->GetLayerSets()->FindByName("Cam350_SR_Set"), nullptr);
}

TEST_F(Cam350StepRepeat, IrregularAndNestedGridsFail)
{
    // 1250 / 5 = 250 is two steps of 100 and 50 left over, well beyond the tolerance.
    EXPECT_FALSE(Read(Header() + "*STEP&REPEAT\nSTEP_REPEAT 1 0 0\nSTEP_REPEAT 1 500 0\nSTEP_REPEAT 1 1250 0\n"
                                 "*END_STEP&REPEAT\n"));
    EXPECT_TRUE(Logged("Error processing Step and Repeat definition, unable to load file."));
    // The second entry carries another number than the first, 2 after 1, and that is reported as
    // nesting, not as an irregular grid.
    EXPECT_FALSE(Read(Header() + "*STEP&REPEAT\nSTEP_REPEAT 1 0 0\nSTEP_REPEAT 2 500 0\n*END_STEP&REPEAT\n"));
    EXPECT_TRUE(Logged("Nested step & repeat not supported."));
}

}  // namespace

namespace {

class Cam350Pads : public Cam350Test {};

TEST_F(Cam350Pads, PadsAreFlashesOnTheirLayers)
{
    // Each row gives location, layer and aperture. The fields after them, 7 7 included, must be
    // read past or the second row would start in the wrong place. No LAYER or APERID record is
    // needed, since every pad names its own.
    const std::string text = Header() + "*NET N1\n*PADS2 2\n0 0 0 1 1 7 7\n500 500 1 30000 1 7 7\n*END_PADS\n*END_NET\n";
    ASSERT_TRUE(Read(text));
    ASSERT_EQ(m_table->GetLayer(0)->CountItems(false, ITEM_LIST_END), 1);
    EXPECT_EQ(m_table->GetLayer(0)->GetItem(0)->GetType(), ITEM_FLASH);
    EXPECT_EQ(m_table->GetLayer(0)->GetItem(0)->GetDCodeValue(), 11);
    EXPECT_EQ(m_table->GetLayer(1)->GetItem(0)->GetDCodeValue(), 0);  // D-code beyond 29999
    EXPECT_EQ(m_table->GetLayer(1)->GetItem(0)->GetLocation(), TPt<int>(100, 100));
}

TEST_F(Cam350Pads, ViasPlaceTheirPadstack)
{
    // The third field of a via is the number of its padstack. Padstack 3, whose quoted name
    // contains a blank, puts one flash on layer 0 and one on layer 1. The text after the via's
    // fields is skipped to the end of the line.
    const std::string text = Header() +
                             "*PADSTACK2 3 2 \"via 20\" 0 0 1 1 1\n"
                             "*VIAS1 2\n500 0 3 1 extra fields\n0 0 9 1\n*END_VIAS\n*VIAS 1\n0 0 8 1\n*END_VIAS\n";
    ASSERT_TRUE(Read(text));
    EXPECT_EQ(m_table->GetLayer(0)->CountItems(false, ITEM_LIST_END), 1);
    EXPECT_EQ(m_table->GetLayer(1)->CountItems(false, ITEM_LIST_END), 1);
    EXPECT_EQ(m_table->GetLayer(0)->GetItem(0)->GetLocation(), TPt<int>(100, 0));
    // Padstacks 9 and 8 are both undefined and are referenced from two separate blocks. The vias
    // are left out, the load goes on, and the message appears once for the file.
    EXPECT_EQ(CountLogged("Non-existent padstack(s) referenced."), 1);
}

TEST_F(Cam350Pads, BadPadstacksFail)
{
    // The name has to stand in quotes; a bare word is not taken as one.
    EXPECT_FALSE(Read(Header() + "*PADSTACK1 1 1 noquote 0 1\n"));
    EXPECT_FALSE(Read(Header() + "*PADSTACK1 1 1 \"" + std::string(200, 'n') + "\" 0 1\n"));
    // A name holds 127 characters.
    EXPECT_TRUE(Read(Header() + "*PADSTACK1 1 1 \"" + std::string(127, 'n') + "\" 0 1\n"));
    EXPECT_FALSE(Read(Header() + "*PADSTACK1 1 1 \"" + std::string(128, 'n') + "\" 0 1\n"));
    // Here the padstack's own number is the largest 32-bit integer. It reads as a number but is
    // still refused.
    EXPECT_FALSE(Read(Header() + "*PADSTACK1 2147483647 1 \"x\" 0 1\n"));
    EXPECT_FALSE(Read(Header() + "*PADS 2147483647\n"));
}

}  // namespace

namespace {

TEST_F(Cam350Items, APolygonThatEndsTheFileIsComplete)
{
    // No word follows to close the polygon, so the end of the file has to complete it. It must not
    // be lost along with the input.
    ASSERT_TRUE(Read(Header() + "LAYER 0\nPOLYGON 3 0 0 500 0 500 500 1\nPOLYTYPE 0\n"));
    EXPECT_EQ(Count(), 1);
    ASSERT_TRUE(Read(Header() + "LAYER 0\nPOLYGON 3 0 0 500 0 500 500 1\nPOLYTYPE 2\n"));
    // The one item is the polygon of the first load, which the table still holds.
    EXPECT_EQ(Count(), 1);  // type 2 adds nothing
}

}  // namespace
