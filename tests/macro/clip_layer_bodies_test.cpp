// CLIPTOLAYER: a layer cut to another layer's area, kept inside or outside it, the area sized,
// small pieces dropped, and the argument checks.
#include <cmath>
#include <string>
#include <utility>

#include "MacroFixture.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "geom/Polygon.h"
#include "apertures/ApShapes.h"

namespace {

// Draws simple shapes on two layers, runs CLIPTOLAYER on them and measures what is left on the
// clip layer by total area and by extents. The arguments are the clip layer, the control layer,
// the sizing of the control area, 1 to keep the inside or 0 the outside, the fill switch and an
// optional minimum size. The helpers take layers counted from 0 and sizes in inches, while the
// macro counts layers from 1. A test that restarts the session has to define aperture 10 again,
// since SetUp's design is gone. The last test turns draws into a polyline and back with two other
// commands.
class ClipLayerBodiesTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        UseDesign();
        GetLayerTable()->GetApertureList()->SetAperture(10, new CApRound(Db(0.01)));
    }
    static CLayer* Layer(int n) { return GetLayerTable()->GetLayer(n); }
    // Rounds to the nearest unit, as a product such as 0.1 * 2540000 may fall just below the whole
    // number and a plain cast would cut it. An int holds about 845 inches.
    static int Db(double inches) { return static_cast<int>(std::lround(inches * 2540000)); }
    static void Box(int layer, double x1, double y1, double x2, double y2)
    {
        CDbPoly filled(Db(x1), Db(y1), Db(x2), Db(y2));
        // The raster flag makes the box a filled area and not just an outline.
        filled.GetOutline()->SetFlagBits(POLY_RASTER, true);
        ASSERT_TRUE(Layer(layer)->AddItem(&filled, 0, false, false));
    }
    // The live items' total area (square inches) and their union's corners.
    static double Area(int layer, TRct<int>* box = nullptr)
    {
        // Areas are simply added, so overlapping items would count twice.
        double area = 0;
        TRct<int> all = TRct<int>::Empty();
        bool any = false;
        for (std::int64_t i = 0; i < Layer(layer)->GetSlotCount(); ++i) {
            const CItemSlot* s = Layer(layer)->GetSlot(i);
            if (!s->HasLiveItem())
                continue;
            EXPECT_EQ(s->item->GetType(), ITEM_POLY);
            // 2,540,000 squared is 6.4516e12 square units to the square inch.
            area += s->item->GetArea() / 6.4516e12;
            const TRct<int> e = s->item->GetExtents();
            // The first live item sets the box by itself, so the corners of the empty start value
            // never enter the union. With no live items the caller gets that empty box and area 0.
            all = any ? TRct<int>(std::min(all.x1, e.x1), std::min(all.y1, e.y1), std::max(all.x2, e.x2),
                                  std::max(all.y2, e.y2))
                      : e;
            any = true;
        }
        if (box)
            *box = all;
        return area;
    }
    void Clip(const std::string& args)
    {
        // $st starts at -1, which no longer stands once the last line has run; a macro stopped by
        // a bad argument never gets there.
        Run(Wrap("SETGLOBAL $st = -1\nCLIPTOLAYER " + args + "\nSET $st = $$STATUS\n"));
    }
};

}  // namespace

TEST_F(ClipLayerBodiesTest, InsideOrOutsideTheControlAreaSizedOrNot)
{
    struct Case {
        const char* args;
        double area;
        double lowX;
    };
    // The clip box spans x 0 to 2 and the control box x 1 to 3, both y 0 to 1. Inside leaves x 1
    // to 2, outside x 0 to 1. A positive size shrinks the control area: 0.1 makes it 1.1 to 2.9 by
    // 0.1 to 0.9, leaving 0.9 by 0.8. A negative one grows it: -0.1 starts it at 0.9, leaving 0 to
    // 0.9 outside.
    for (const Case& c : {Case{"1, 2, 0, 1, 0", 1.0, 1.0}, Case{"1, 2, 0, 0, 0", 1.0, 0.0},
                          Case{"1, 2, 0.1, 1, 0", 0.9 * 0.8, 1.1}, Case{"1, 2, -0.1, 0, 0", 0.9, 0.0}}) {
        SCOPED_TRACE(c.args);
        Restart();
        UseDesign();
        GetLayerTable()->GetApertureList()->SetAperture(10, new CApRound(Db(0.01)));
        Box(0, 0, 0, 2, 1);
        Box(1, 1, 0, 3, 1);
        Clip(c.args);
        ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        EXPECT_EQ(Number("st"), 1);
        TRct<int> box;
        EXPECT_NEAR(Area(0, &box), c.area, 0.02);
        EXPECT_NEAR(box.x1 / 2540000.0, c.lowX, 0.01);
        // The control layer stays as it was.
        EXPECT_EQ(Layer(1)->CountItems(false, ITEM_LIST_END), 1);
    }
}

TEST_F(ClipLayerBodiesTest, PiecesBelowTheMinimumSizeGo)
{
    Box(0, 0, 0, 2, 1);
    Box(1, 0.5, 0, 1.998, 1);
    // Outside 0 leaves a piece 0.5 wide and one 0.002 wide.
    Clip("1, 2, 0, 0, 0, 0.005");
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1);
    TRct<int> box;
    EXPECT_NEAR(Area(0, &box), 0.5, 0.01);
    // The area check cannot tell whether the sliver went, as 0.502 is within its tolerance of 0.5.
    // The right edge can: with the sliver it would be at 2.
    EXPECT_NEAR(box.x2 / 2540000.0, 0.5, 0.01);
}

TEST_F(ClipLayerBodiesTest, AnEmptyLayerChangesNothingAndBadArgumentsStop)
{
    Box(0, 0, 0, 2, 1);
    // The control layer holds nothing, so keeping the inside could have emptied the clip layer;
    // instead the item stays and the status is 0.
    Clip("1, 2, 0, 1, 0");
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 0);
    EXPECT_EQ(Layer(0)->CountItems(false, ITEM_LIST_END), 1);
    struct Case {
        const char* args;
        const char* text;
    };
    for (const Case& c : {Case{"1, 2, 0, 1", "ClipToLayer: Invalid parameter list, at least 5 parameters are required"},
                          Case{"1, 2, 0, 1, 0, 0, 0", "ClipToLayer: Invalid parameter list, at most 6 parameters may be specified"},
                          Case{"0, 2, 0, 1, 0", "ClipToLayer: Invalid clip layer number"},
                          Case{"1, 1e300, 0, 1, 0", "ClipToLayer: Invalid control layer number"}}) {
        SCOPED_TRACE(c.args);
        Clip(c.args);
        EXPECT_EQ(LastMacroError(), kMacroSyntax);
        EXPECT_NE(LastMacroErrorMessage().find(c.text), std::string::npos) << LastMacroErrorMessage();
    }
}

TEST_F(ClipLayerBodiesTest, WithFillAClosedOutlineCountsWithItsArea)
{
    for (int fill : {0, 1}) {
        SCOPED_TRACE(fill);
        Restart();
        UseDesign();
        GetLayerTable()->GetApertureList()->SetAperture(10, new CApRound(Db(0.01)));
        Box(0, 0, 0, 2, 1);
        // Taller than the clip box and reaching past its right side, so only the left edge at x =
        // 1 crosses it. That stroke gives 0.01 by 1; with fill the area is 1 plus the outer half
        // stroke of 0.005.
        TRct<int> r(Db(1), Db(-1), Db(3), Db(2));
        ASSERT_TRUE(Layer(1)->AddRectangle(r, 10, 0, 0, 0, false));
        Clip("1, 2, 0, 1, " + std::to_string(fill));
        ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        EXPECT_EQ(Number("st"), 1);
        // Without fill only the outline's stroke, 0.01 wide, covers the clip layer; with it the stroke's
        // outer half comes with the enclosed area.
        EXPECT_NEAR(Area(0), fill ? 1.005 : 0.01, 0.003);
    }
}

TEST_F(ClipLayerBodiesTest, DrawsBecomePolylinesAndBack)
{
    Layer(0)->Visibility = 1;
    // The two draws meet at (1, 0), which lets them become a single polyline; its two segments
    // give two draws again on the way back.
    for (const auto& [a, b] : {std::pair{TPt<int>(0, 0), TPt<int>(Db(1), 0)}, std::pair{TPt<int>(Db(1), 0), TPt<int>(Db(1), Db(1))}})
        ASSERT_TRUE(Layer(0)->AddDraw(a, b, 10, 0, 0, 0, false));
    Run(Wrap("CONVDRAWTOPOLY 0\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Layer(0)->CountItems(false, ITEM_POLY), 1);
    EXPECT_EQ(Layer(0)->CountItems(false, ITEM_DRAW), 0);
    Run(Wrap("CONVPOLYTODRAW\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Layer(0)->CountItems(false, ITEM_POLY), 0);
    EXPECT_EQ(Layer(0)->CountItems(false, ITEM_DRAW), 2);
}
