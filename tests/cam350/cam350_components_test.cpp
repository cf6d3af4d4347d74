// CAM350 components: the placement of pads, pins, graphics and texts, the centroid mark, and the
// footprint library that is skipped.
#include <gtest/gtest.h>

#include "Cam350Fixture.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "model/ArcItem.h"
#include "model/DbItem.h"
#include "model/PolyItem.h"
#include "model/TextItem.h"

namespace {

// Feeds short CAM350 texts with *CMP blocks through the reader and checks where pads, pins, arcs,
// polygons and texts land in the layer table. Apart from the plain transform test, the tests build
// their text from Header() and the pieces here, load it with Read and look at the result through
// L, Count and Centroids or in the log. File coordinates come out divided by five, so LOC 5000 0
// puts a component at (1000, 0). The component's own coordinates are mirrored, turned and moved on
// their way into the items.
class Cam350Components : public Cam350Test {
protected:
    // Layers 0 Top, 1 Bottom, 2 Silk Top, 3 Silk Bot (or only the first two).
    static std::string Layers(bool silk = true)
    {
        std::string s = "*LAYERSWID\n0 top 0 1 2 0\n1 bot 3 1 2 0\n";
        if (silk)
            s += "2 silkt 7 1 2 0\n3 silkb 8 1 2 0\n";
        return s + "*END_LAYERS\n";
    }
    static std::string Style()
    {
        return "*FONTS\nFONTHEADER2 4 1 0 0 0 w simple.efn \"Simple Face\"\n*END_FONTS\n"
               "TEXTSTYLE3 1 100 0 0 0.0 0.0 0.5 4 0 simple.efn\n";
    }
    CLayer* L(int i) { return m_table->GetLayer(i); }
    int Count(int i) { return L(i)->CountItems(false, ITEM_LIST_END); }
    // The mark layer is made by the load and is not in the file's layer list, so it is looked up
    // by name. Null means there is no such layer, and callers assert on that first.
    CLayer* Centroids()
    {
        for (int i = 0; i < m_table->GetCount(); ++i)
            if (std::string(L(i)->GetName()) == "PartCentroids")
                return L(i);
        return nullptr;
    }
};

// A point is turned about the component's origin and moved last: (100, 0) at 90 degrees becomes
// (0, 100) and, with location (1000, 0), ends at (1000, 100). Moving first would give (0, 1100).
// Mirror kind 2 negates x, 1 negates y and 3 negates both.
TEST_F(Cam350Components, PlacementMirrorsRotatesAndMoves)
{
    struct Case {
        TPt<int> p, loc;
        double angle;
        int mirror;
        TPt<int> expected;
    };
    const Case cases[] = {
        {{100, 0}, {1000, 0}, 90, 0, {1000, 100}},
        {{100, 50}, {2000, 3000}, 0, 2, {1900, 3050}},
        {{100, 50}, {0, 0}, 0, 1, {100, -50}},
        {{100, 50}, {0, 0}, 0, 3, {-100, -50}},
        {{100, 50}, {0, 0}, 0, 7, {100, 50}},  // an unknown kind mirrors nothing
        {{100, 0}, {0, 0}, 450, 0, {0, 100}},  // whole turns dropped
        {{100, 0}, {0, 0}, 1e300, 0, {100, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cam350::TransformComponentPoint(c.p, c.loc, c.angle, c.mirror), c.expected)
            << c.angle << " " << c.mirror;
}

TEST_F(Cam350Components, PadsArePlacedAndTheCentroidMarksTheirCentre)
{
    // The pads scale to (100, 0) and (300, 0). Turned by 90 degrees and moved by (1000, 0), they
    // land at (1000, 100) and (1000, 300). The mark is their mean, (200, 0), placed the same way.
    ASSERT_TRUE(Read(Header() + Layers() +
                     "*CMP U1\nLOC 5000 0\nANGLE 90\nFLIP 0\n*PADS2 2\n500 0 0 1 0 0 0\n1500 0 1 1 0 0 0\n*END_PADS\n"
                     "*END_CMP\n"));
    ASSERT_EQ(Count(0), 1);
    EXPECT_EQ(L(0)->GetItem(0)->GetType(), ITEM_FLASH);
    EXPECT_EQ(L(0)->GetItem(0)->GetLocation(), TPt<int>(1000, 100));
    EXPECT_EQ(L(0)->GetItem(0)->GetDCodeValue(), 11);
    ASSERT_EQ(Count(1), 1);
    EXPECT_EQ(L(1)->GetItem(0)->GetLocation(), TPt<int>(1000, 300));
    CLayer* marks = Centroids();
    ASSERT_NE(marks, nullptr);
    ASSERT_EQ(marks->CountItems(false, ITEM_LIST_END), 1);
    EXPECT_EQ(marks->GetItem(0)->GetLocation(), TPt<int>(1000, 200));
}

// One mirror axis reverses the sense of an arc, so start and end must change places to keep the
// same curve. Here the ends (100, 0) and (0, 100) mirror to (-100, 0) and (0, 100), and the stored
// start is (0, 100).
TEST_F(Cam350Components, OneMirrorAxisSwapsAnArcsEnds)
{
    ASSERT_TRUE(Read(Header() + Layers() + "LAYER 0\nAPERID 1\n*CMP\nFLIP 2\nARC 0 0 500 0 0 500 10 0\n"
                     "CIRC 500 0 250 0\nLINE 2 0 0 500 0 0\n*END_CMP\n"));
    ASSERT_EQ(Count(0), 3);
    const auto* arc = dynamic_cast<const CDbArc*>(L(0)->GetItem(0));
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->GetCentre(), TPt<int>(0, 0));
    EXPECT_EQ(arc->GetStart(), TPt<int>(0, 100));
    EXPECT_EQ(arc->GetEnd(), TPt<int>(-100, 0));
    const auto* circle = dynamic_cast<const CDbArc*>(L(0)->GetItem(1));
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->GetCentre(), TPt<int>(-100, 0));
    EXPECT_EQ(circle->GetStart(), TPt<int>(-50, 0));
    EXPECT_EQ(L(0)->GetItem(2)->GetType(), ITEM_DRAW);
}

TEST_F(Cam350Components, PinsCentreTheMarkAndTakeTheirNets)
{
    // The second pin scales to (100, 200), turns to (-200, 100) and lands at (800, 100). The -1 in
    // the fourth field means no padstack, so the pin goes to the layer of its side.
    ASSERT_TRUE(Read(Header() + Layers() +
                     "*CMP\nLOC 5000 0\nANGLE 90\n*PINS2 2\n0 0 1 -1 1 1 0 NET1\n500 1000 2 -1 1 1 0 ?x\n*END_PINS\n"
                     "*END_CMP\n"));
    ASSERT_EQ(Count(0), 2);
    EXPECT_EQ(L(0)->GetItem(0)->GetLocation(), TPt<int>(1000, 0));
    EXPECT_EQ(L(0)->GetItem(0)->GetNet(), StringId("NET1"));
    EXPECT_EQ(L(0)->GetItem(1)->GetLocation(), TPt<int>(800, 100));
    EXPECT_EQ(L(0)->GetItem(1)->GetNet(), 0u);
    ASSERT_NE(Centroids(), nullptr);
    EXPECT_EQ(Centroids()->GetItem(0)->GetLocation(), TPt<int>(900, 50));  // (50, 100) placed
    EXPECT_FALSE(Logged("Unknown side designation"));
}

TEST_F(Cam350Components, PinsWithoutPadstackGoToTheSidesLayer)
{
    struct Case {
        int side, mirror, layer;
        bool warned;
    };
    // Side 1 gives Top with mirror 0 and Bottom with mirror 2, without a warning. The other pairs
    // here warn but still place the pin: on Top for mirror 0, on Bottom for mirrors 1 and 2.
    for (const Case& c : {Case{1, 2, 1, false}, Case{0, 0, 0, true}, Case{1, 0, 0, false}, Case{1, 1, 1, true},
                          Case{2, 2, 1, true}}) {
        ResetLogList();
        m_table = &NewTable();
        SetCurrentLayerTable(m_table);
        const std::string pin = "0 0 1 -1 " + std::to_string(c.side) + " 1 0 N\n";
        const std::string cmp = "*CMP\nFLIP " + std::to_string(c.mirror) + "\n*PINS2 1\n" + pin + "*END_PINS\n*END_CMP\n";
        // The component is given twice: both pins must be placed, yet the warning may come once in
        // a load.
        ASSERT_TRUE(Read(Header() + Layers() + cmp + cmp));
        EXPECT_EQ(Count(c.layer), 2) << c.side << " " << c.mirror;
        EXPECT_EQ(CountLogged("Unknown side designation for component SMT pad,"),
                  c.warned ? 1 : 0)
            << c.side << " " << c.mirror;
    }
}

TEST_F(Cam350Components, MissingLayersAndPadstacksAreToldOnce)
{
    // Bottom and both silk layers are absent, so pins without a padstack and the designators have
    // nowhere to go. The two flipped components hit the same gaps, and padstacks 7 and 9 do not
    // exist, so one message per occurrence would count 2.
    ASSERT_TRUE(Read(Header() + "*LAYERSWID\n0 top 0 1 2 0\n*END_LAYERS\n" + Style() +
                     "*PADSTACK1 0 2 \"PS\" 0 1 1 2\n"
                     "*CMP\nFLIP 2\n*PINS3 3\n0 0 1 -1 1 1 0 0 N\n0 0 2 7 1 1 0 0 N\n0 0 3 0 1 1 0 0 N\n*END_PINS\n"
                     "TEXT2 1 0 0 0 0 \"U1\" 0\n*END_CMP\n"
                     "*CMP\nFLIP 2\n*PINS4 2\n0 0 1 -1 1 1 0 0 N rest of line\n0 0 2 9 1 1 0 0 N\n*END_PINS\n"
                     "TEXT2 1 0 0 0 0 \"U2\" 0\n*END_CMP\n*CMP\nTEXT2 1 0 0 0 0 \"U3\" 0\n*END_CMP\n"));
    EXPECT_EQ(CountLogged("Unable to locate Bottom layer for component SMT pad."), 1);
    EXPECT_EQ(CountLogged("Non-existent padstack(s) referenced."), 1);
    EXPECT_EQ(CountLogged("Unable to locate Silk Bot layer for component reference designator."), 1);
    EXPECT_EQ(CountLogged("Unable to locate Silk Top layer for component reference designator."), 1);
    // the padstack's two pairs: CAM350 layers 0 and 1, flashed at the one pin that names it
    EXPECT_EQ(Count(0), 1);
    EXPECT_EQ(Count(1), 1);
}

TEST_F(Cam350Components, ReferenceDesignatorsGoOnTheSilkOfTheirSide)
{
    ASSERT_TRUE(Read(Header() + Layers() + Style() + "*CMP\nLOC 5000 0\nTEXT2 1 0 0 0 0 \"U1\" 0\n*END_CMP\n"
                     "*CMP\nLOC 5000 0\nFLIP 2\nTEXT2 1 0 0 0 0 \"U2\" 0\n*END_CMP\n"));
    ASSERT_EQ(Count(2), 1);
    ASSERT_EQ(Count(3), 1);
    const auto* top = dynamic_cast<const CDbText*>(L(2)->GetItem(0));
    const auto* bot = dynamic_cast<const CDbText*>(L(3)->GetItem(0));
    ASSERT_NE(top, nullptr);
    ASSERT_NE(bot, nullptr);
    EXPECT_EQ(top->GetMirror(), 0);
    // The flip shows in the text's own mirror flag as well as in its position, so the bottom
    // designator reads correctly from its side.
    EXPECT_EQ(bot->GetMirror(), 1);
    // the styled position placed: mirrored in x about the component's location
    EXPECT_EQ(bot->GetLocation().x - 1000, 1000 - top->GetLocation().x);
}

TEST_F(Cam350Components, NonRasterPolygonSkipsTheRestOfTheGraphics)
{
    // A polygon of POLYTYPE 0 is taken. One of POLYTYPE 1 is dropped together with the LINE after
    // it, up to *END_GRAPHIC, while what came before stays. The unknown word among the voids is
    // logged without losing the void.
    ASSERT_TRUE(Read(Header() + Layers() + "LAYER 0\nAPERID 1\n*CMP\nLOC 5000 0\n*GRAPHIC\n"
                     "POLYGON 4 0 0 500 0 500 500 0 500 0\nPOLYTYPE 0\nPOLYVOIDS\nPOLYGON 3 100 100 200 100 200 200 0\n"
                     "BOGUS 1\nENDPOLYVOIDS\n"
                     "POLYGON 3 0 0 500 0 500 500 0\nPOLYTYPE 1\nLINE 2 0 0 5 5 0\n*END_GRAPHIC\nLINE 2 0 0 500 0 0\n"
                     "*END_CMP\n"));
    EXPECT_EQ(CountLogged("Non-raster polygon component graphics, skipping remaining graphics."), 1);
    EXPECT_TRUE(Logged("Unknown Format, Id 8, Buffer: BOGUS"));
    ASSERT_EQ(Count(0), 2);
    const auto* poly = dynamic_cast<const CDbPoly*>(L(0)->GetItem(0));
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(poly->GetDCodeValue(), 0);
    EXPECT_TRUE(poly->GetOutline()->IsClosed());
    EXPECT_EQ(poly->GetVoidCount(), 1);
    EXPECT_EQ(poly->GetOutline()->GetCrn(1).Loc(), TPt<int>(1100, 0));
    EXPECT_EQ(L(0)->GetItem(1)->GetType(), ITEM_DRAW);  // after "*END_GRAPHIC"
}

TEST_F(Cam350Components, FootprintLibraryIsSkipped)
{
    // Pads and pins in the library must leave no items, whether inside an *FP block or after it.
    // The modal layer is still followed, so the LINE after the library lands on layer 1.
    ASSERT_TRUE(Read(Header() + Layers() +
                     "*FP_LIBRARY\n*FP A\n*PADS2 1\n0 0 0 1 0 0 0\n*END_FP\n*PINS2 1\n0 0 1 -1 1 1 0 N\n*END_PINS\n"
                     "ODDWORD 3\nLAYER 1\n*END_FP_LIBRARY\nAPERID 1\nLINE 2 0 0 5 5 0\n"));
    EXPECT_EQ(Count(0), 0);
    EXPECT_EQ(Count(1), 1);  // the modal layer was taken inside the library
    EXPECT_TRUE(Logged("Unknown Format, Id 7, Buffer: ODDWORD"));
}

TEST_F(Cam350Components, BadComponentsFailTheLoad)
{
    // A count of 2147483648 does not fit a signed 32-bit int. 2147483647 fits, but one pad
    // follows, so the load must fail when the text runs out. The others are cut, unclosed or have
    // a word where a number belongs.
    const char* cases[] = {
        "*CMP\n*PINS2 2147483648\n",
        "*CMP\n*PADS2 2147483647\n0 0 0 1 0 0 0\n",
        "*CMP\nLOC 5000",
        "*CMP\n*PINS2 1\n0 0 ",
        "*CMP\nANGLE x\n",
        "*CMP\nPOLYGON 3 0 0 5 5 10 10 0\nPOLYTYPE 0\nPOLYVOIDS\n",
        "*FP_LIBRARY\n*FP\n",
    };
    for (const char* c : cases) {
        EXPECT_FALSE(Read(Header() + Layers() + c)) << c;
    }
    // Unlike the cases above, an unknown word is no error: it is logged and the load goes on, even
    // with no newline after *END_CMP.
    ResetLogList();
    EXPECT_TRUE(Read(Header() + Layers() + "*CMP\nODDWORD 1 2\n*END_CMP"));
    EXPECT_TRUE(Logged("Unknown Format, Id 9, Buffer: ODDWORD"));
}

}  // namespace
