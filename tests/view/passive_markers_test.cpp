// The marks over resistor flashes: the ohms sign and the outline round a linked resistor and its
// bars, as drawing-port calls at one pixel per 1,000 database units.
#include <algorithm>
#include <climits>
#include <vector>

#include "ViewFixture.h"
#include "apertures/Aperture.h"
#include "layers/LayerTypes.h"
#include "layers/PassiveLinks.h"
#include "model/DbItem.h"
#include "view/PassiveMarkers.h"

using namespace viewtest;

namespace {

struct PixelBox {
    int x1 = INT_MAX, y1 = INT_MAX, x2 = INT_MIN, y2 = INT_MIN;
    int lines = 0;
};

// Where the lines and pixels drawn in one pen colour lie.
PixelBox BoxOf(const CRecordingDrawPort& port, COLORREF colour)
{
    PixelBox b;
    for (const DrawCall& c : port.Calls()) {
        if ((c.kind != DrawCallKind::Line && c.kind != DrawCallKind::Pixel) || c.state.pen.color != colour)
            continue;
        ++b.lines;
        for (const CPoint& p : c.points) {
            b.x1 = std::min(b.x1, p.x);
            b.y1 = std::min(b.y1, p.y);
            b.x2 = std::max(b.x2, p.x);
            b.y2 = std::max(b.y2, p.y);
        }
    }
    return b;
}

class PassiveMarkersTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        // A white background tells the sign (background colour) from the outline (colour 0).
        GetDesignEnv().BkColor = kIndexWhite;
        copper = Layer(1, kIndexRed);
        passive = Layer(4, kIndexGreen);
        passive->SetType(LT_PASSIVE_SUB, false);
        passive->SetPassiveCondLayerFrom(*copper);
        Define(20, ApShapeRectangle, 6000, 2000);  // the resistor
        Define(21, ApShapeRectangle, 2000, 4000);  // its bars
        ASSERT_TRUE(copper->AddFlash(TPt<int>(16000, 20000), 21, 0, 0, 0, false));
        bar1 = copper->GetLastItem();
        ASSERT_TRUE(copper->AddFlash(TPt<int>(24000, 20000), 21, 0, 0, 0, false));
        bar2 = copper->GetLastItem();
        ASSERT_TRUE(passive->AddFlash(TPt<int>(20000, 20000), 20, 0, 0, 0, false));
        resistor = passive->GetLastItem();
    }
    // A flash on the passive layer with a rectangle of that size as its own D-code.
    CDbItem* Flash(int dcode, int w, int h, const TPt<int>& at)
    {
        Define(dcode, ApShapeRectangle, w, h);
        EXPECT_TRUE(passive->AddFlash(at, dcode, IF_EMBEDDED_PASSIVE, 0, 0, false));
        return passive->GetLastItem();
    }
    void DrawAsLayer(const CDbItem& item, int colour)
    {
        Port().ClearCalls();
        SetRasterOp(Port(), RopCopyPen);
        tagITEMDRAW d;
        d.dc = &Port();
        d.layer = passive;
        d.colour = colour;
        d.cull = GetViewRect();
        DrawItemKind(item, d);
    }

    CLayer* copper = nullptr;
    CLayer* passive = nullptr;
    CDbItem* bar1 = nullptr;
    CDbItem* bar2 = nullptr;
    CDbItem* resistor = nullptr;
};

TEST_F(PassiveMarkersTest, TheOhmsSignNeedsEightWholePixelsOfHalfTheSmallerSide)
{
    ASSERT_DOUBLE_EQ(ViewScale(), 0.001);
    struct Case {
        int w, h;
        bool drawn;
    } cases[] = {
        {40000, 14800, false},  // 7.4 pixels round to 7
        {40000, 15000, true},  // 7.5 round to 8
        {14800, 40000, false},  // the smaller side counts either way
        {16000, 16000, true},
    };
    int dcode = 30;
    for (const Case& c : cases) {
        const CDbItem* flash = Flash(dcode++, c.w, c.h, TPt<int>(32000, 32000));
        Port().ClearCalls();
        EXPECT_EQ(DrawOhmsSymbol(Port(), *flash, flash->GetLocation()), c.drawn) << c.w << " x " << c.h;
        EXPECT_EQ(BoxOf(Port(), kWhite).lines > 0, c.drawn) << c.w << " x " << c.h;
    }
}

TEST_F(PassiveMarkersTest, TheOhmsSignSpansItsFeetAndTheTopOfItsCircle)
{
    // r = 20,000, u = 2,000: feet at 4u either side and 5u below, the circle 4u above.
    const CDbItem* flash = Flash(30, 40000, 40000, TPt<int>(30000, 30000));
    Port().ClearCalls();
    ASSERT_TRUE(DrawOhmsSymbol(Port(), *flash, TPt<int>(30000, 30000)));
    const PixelBox b = BoxOf(Port(), kWhite);
    EXPECT_EQ(b.x1, 30 - 8);
    EXPECT_EQ(b.x2, 30 + 8);
    EXPECT_EQ(b.y1, 63 - (30 + 8));  // the top of the circle
    EXPECT_EQ(b.y2, 63 - (30 - 10));  // the feet
}

TEST_F(PassiveMarkersTest, TheOutlineBoxesTheResistorAndBothBarsWhereTheFlashIsDrawn)
{
    ASSERT_TRUE(LinkResistor(resistor, bar1, bar2, "R1"));
    struct Case {
        const char* name;
        TPt<int> at;
        PixelBox box;
    } cases[] = {
        // Bars 15,000 to 25,000 wide, 18,000 to 22,000 high round the resistor.
        {"in place", TPt<int>(20000, 20000), {15, 63 - 22, 25, 63 - 18, 0}},
        {"a copy drawn elsewhere", TPt<int>(40000, 40000), {35, 63 - 42, 45, 63 - 38, 0}},
    };
    for (const Case& c : cases) {
        Port().ClearCalls();
        ASSERT_TRUE(DrawPassiveOutline(Port(), *resistor, c.at)) << c.name;
        const PixelBox b = BoxOf(Port(), kBlack);
        EXPECT_EQ(b.lines, 4) << c.name;
        EXPECT_EQ(b.x1, c.box.x1) << c.name;
        EXPECT_EQ(b.y1, c.box.y1) << c.name;
        EXPECT_EQ(b.x2, c.box.x2) << c.name;
        EXPECT_EQ(b.y2, c.box.y2) << c.name;
    }
    // A bar gone: no outline.
    copper->DeleteItem(bar2, false, true, true);
    Port().ClearCalls();
    EXPECT_FALSE(DrawPassiveOutline(Port(), *resistor, TPt<int>(20000, 20000)));
    EXPECT_TRUE(Port().Calls().empty());
}

TEST_F(PassiveMarkersTest, TheLayerSwitchesAndTheLinksChooseTheMarks)
{
    // A resistor large enough for the sign: r = 10,000.
    Define(20, ApShapeRectangle, 30000, 20000);
    struct Case {
        const char* name;
        bool mark, outline, linked, flagged;
        bool sign, box;
    } cases[] = {
        {"both on, linked", true, true, true, true, true, true},
        {"signs off", false, true, true, true, false, true},
        {"outlines off", true, false, true, true, true, false},
        {"marked, not linked", true, true, false, true, true, false},
        {"a plain flash", true, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        UnlinkPassiveItem(resistor);
        if (c.flagged)
            resistor->SetFlag(IF_EMBEDDED_PASSIVE);
        if (c.linked) {
            ASSERT_TRUE(LinkResistor(resistor, bar1, bar2, "R1")) << c.name;
        }
        passive->GetPassiveInfo()->EPShowMark = c.mark;
        passive->GetPassiveInfo()->EPShowOutline = c.outline;
        Port().ClearCalls();
        DrawPassiveMarkers(Port(), *passive, *resistor, resistor->GetLocation());
        EXPECT_EQ(BoxOf(Port(), kWhite).lines > 0, c.sign) << c.name;
        EXPECT_EQ(BoxOf(Port(), kBlack).lines > 0, c.box) << c.name;
    }
    // Not on a layer that is not passive.
    passive->SetType(LT_TOP, false);
    Port().ClearCalls();
    DrawPassiveMarkers(Port(), *passive, *resistor, resistor->GetLocation());
    EXPECT_TRUE(Port().Calls().empty());
}

TEST_F(PassiveMarkersTest, OnlyAFlashDrawnInItsLayerColourOutsideSketchesIsMarked)
{
    Define(20, ApShapeRectangle, 30000, 20000);
    ASSERT_TRUE(LinkResistor(resistor, bar1, bar2, "R1"));
    struct Case {
        const char* name;
        int colour;
        int sketch;
        bool marked;
    } cases[] = {
        {"layer colour", kIndexGreen, 0, true},
        {"a highlight colour", kIndexBlue, 0, false},
        {"sketch mode", kIndexGreen, 1, false},
    };
    for (const Case& c : cases) {
        GetDesignEnv().SketchMode = c.sketch;
        DrawAsLayer(*resistor, c.colour);
        EXPECT_EQ(BoxOf(Port(), kWhite).lines > 0, c.marked) << c.name;
        EXPECT_EQ(BoxOf(Port(), kBlack).lines > 0, c.marked) << c.name;
    }
    GetDesignEnv().SketchMode = 0;
    // The marks draw with the copy pen and give the layer's own operation back.
    Port().ClearCalls();
    SetRasterOp(Port(), RopXorPen);
    DrawPassiveMarkers(Port(), *passive, *resistor, resistor->GetLocation());
    ASSERT_FALSE(Port().Calls().empty());
    for (const DrawCall& c : Port().Calls())
        EXPECT_EQ(c.state.rop, RopCopyPen);
    EXPECT_EQ(Port().GetRop(), RopXorPen);
}

}  // namespace
