// Custom-aperture graphics: primitives, size, extents, macro form and records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apertures/ApMacro.h"
#include "apertures/Graphic.h"
#include "aplist_fixture.h"

namespace {

// Builds graphics from a few hand-made primitives and checks their extents, macro text, record
// text and transforms against fixed numbers. Primitives form a linked list through next, and a
// graphic takes over the head it is given, so the tests never delete one. Lengths are integers,
// 2540000 to the inch: 254000 prints as 0.1 in a macro.
class GraphicTest : public ApListTest {};

// Collects the macro text in a vector; the name T adds no line to it. ToMacro hands over a new
// macro, which must be deleted here.
std::vector<std::string> MacroLines(const CGraphic& g)
{
    tagAPMACRO* m = g.ToMacro("T");
    std::vector<std::string> lines;
    m->WriteText(nullptr, &lines, false);
    delete m;
    return lines;
}

TEST_F(GraphicTest, EmptyGraphic)
{
    CGraphic a, b;
    EXPECT_EQ(a.width, 0);
    EXPECT_EQ(a.height, 0);
    EXPECT_TRUE(a.GetExtents().IsZero());
    EXPECT_TRUE(a == b);
    tagAPMACRO* m = a.ToMacro();
    EXPECT_TRUE(m->prims.empty());
    delete m;
    EXPECT_FALSE(a.FirstIsClear());
    EXPECT_FALSE(a.InvertPolarity());
}

TEST_F(GraphicTest, CapCircleAndRoundEndedLines)
{
    auto* cap = new tagADCIRCLE;
    cap->diameter = 1000;
    // This code keeps a circle out of the macro text; a round-ended line writes its own end
    // circles, as below.
    cap->SetCode(ADM_GROUP_CAP);
    CGraphic g(cap);
    EXPECT_TRUE(MacroLines(g).empty());

    auto* l = new tagADLINE;
    l->width = 25400;
    l->x1 = -254000;
    l->x2 = 254000;
    l->SetCode(ADM_ROUND_ENDS);
    CGraphic h(l);
    auto lines = MacroLines(h);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "20,1,0.01,-0.1,0,0.1,0,0*\n");
    EXPECT_EQ(lines[1], "1,1,0.01,-0.1,0*\n");
    EXPECT_EQ(lines[2], "1,1,0.01,0.1,0*\n");
}

TEST_F(GraphicTest, LineAndCirclePrimitivesAppendInOrderWithTheirPolarity)
{
    CGraphic g;
    AddLinePrimitive(g, 500, {-1000, 20}, {3000, -40}, true);
    AddCirclePrimitive(g, 700, {15, -25}, false);
    AddLinePrimitive(g, 300, {0, 0}, {0, 900}, false);

    ASSERT_NE(g.Head(), nullptr);
    ASSERT_EQ(g.Head()->type, ADP_LINE);
    const auto* first = static_cast<const tagADLINE*>(g.Head());
    EXPECT_EQ(first->exposure, 1);
    EXPECT_EQ(first->width, 500);
    EXPECT_EQ(first->x1, -1000);
    EXPECT_EQ(first->y1, 20);
    EXPECT_EQ(first->x2, 3000);
    EXPECT_EQ(first->y2, -40);
    EXPECT_EQ(first->Code(), 0u);

    ASSERT_NE(first->next, nullptr);
    ASSERT_EQ(first->next->type, ADP_CIRCLE);
    const auto* circle = static_cast<const tagADCIRCLE*>(first->next);
    EXPECT_EQ(circle->exposure, 0);
    EXPECT_EQ(circle->diameter, 700);
    EXPECT_EQ(circle->x, 15);
    EXPECT_EQ(circle->y, -25);

    ASSERT_NE(circle->next, nullptr);
    ASSERT_EQ(circle->next->type, ADP_LINE);
    EXPECT_EQ(static_cast<const tagADLINE*>(circle->next)->exposure, 0);
    EXPECT_EQ(circle->next->next, nullptr);
}

TEST_F(GraphicTest, SlotGroupsSurviveTheMacroForm)
{
    auto* l = new tagADLINE;
    l->width = 25400;
    l->x1 = 0;
    l->x2 = 254000;
    // A line with this code writes five lines: the slot header, three primitives and the end mark.
    // Read back, the line keeps 1262 and the two primitives after it carry 5255; writing those
    // three must give the same five lines, with no primitives added.
    l->SetCode(1262);
    CGraphic g(l);
    auto first = MacroLines(g);
    ASSERT_EQ(first.size(), 5u);
    EXPECT_EQ(first[0], "0,@slot=7*\n");
    EXPECT_EQ(first[4], "0,@end*\n");
    tagAPMACRO* m = g.ToMacro();
    CGraphic back;
    ASSERT_TRUE(m->Evaluate(back, nullptr, false));
    delete m;
    ASSERT_EQ(back.GetCount(), 3);
    EXPECT_EQ(back.Head()->Code(), 1262u);
    EXPECT_EQ(back.Head()->next->Code(), 5255u);
    EXPECT_EQ(back.Head()->next->next->Code(), 5255u);
    EXPECT_EQ(MacroLines(back), first);
}

TEST_F(GraphicTest, ToolPrimitivesIgnoreTheSize)
{
    tagADTOOL a, b;
    a.number = b.number = 3;
    a.size = 100;
    b.size = 200;
    EXPECT_TRUE(a == b);
    b.use = 2;
    EXPECT_FALSE(a == b);
    tagADTOOL c;
    // The first character of the comment text is dropped before parsing. Equality ignores the
    // size, so the size carried by the text needs its own check.
    ASSERT_TRUE(c.ParseMacroComment(a.FormatMacroComment().substr(1)));
    EXPECT_TRUE(c == a);
    EXPECT_EQ(c.size, 100);
}

TEST_F(GraphicTest, IndependentScalingIsRefused)
{
    auto* c = new tagADCIRCLE;
    c->diameter = 254000;
    c->x = 254000;
    CGraphic g(c);
    // With unlike factors the X factor wins: diameter and x both double to 508000, and the refusal
    // is logged once.
    g.Scale(2, 3);
    auto* d = static_cast<tagADCIRCLE*>(g.Head());
    EXPECT_EQ(d->diameter, 508000);
    EXPECT_EQ(d->x, 508000);
    int n = 0;
    for (const auto& t : LogTexts())
        if (t == "Independent X/Y scaling not allowed for Custom apertures.")
            ++n;
    EXPECT_EQ(n, 1);
}

TEST_F(GraphicTest, PolygonExtentsAndRecords)
{
    auto* p = new tagADPOLYGON;
    p->n = 3;
    // n leaves out the repeated closing point. Width and height are twice the farthest reach from
    // the origin, 2 * 100 and 2 * 50, though the extents span only 101 by 50. Records hold 32-bit
    // hex, so -1 is ffffffff.
    p->pts = {{-1, 0}, {100, 0}, {0, 50}, {-1, 0}};
    CGraphic g(p);
    TRct<int> e = g.GetExtents();
    EXPECT_EQ(e.x1, -1);
    EXPECT_EQ(e.x2, 100);
    EXPECT_EQ(e.y2, 50);
    EXPECT_EQ(g.width, 200);
    EXPECT_EQ(g.height, 100);
    std::string out;
    g.WriteRecords(out, "");
    EXPECT_EQ(out, "28 1 3 0\r\nffffffff 0\r\n64 0\r\n0 32\r\nffffffff 0\r\n");
}

TEST_F(GraphicTest, TransformsKeepTheShape)
{
    auto* l = new tagADLINE;
    l->width = 25400;
    l->x2 = 254000;
    CGraphic g(l);
    // Angles are thousandths of a degree, counter-clockwise: the end on +X goes to +Y, and
    // Mirror(2) then negates Y.
    g.Rotate(90000);
    auto* r = static_cast<tagADLINE*>(g.Head());
    EXPECT_EQ(r->x2, 0);
    EXPECT_EQ(r->y2, 254000);
    g.Mirror(2);
    r = static_cast<tagADLINE*>(g.Head());
    EXPECT_EQ(r->y2, -254000);
    g.Offset(10, 20);
    r = static_cast<tagADLINE*>(g.Head());
    EXPECT_EQ(r->x1, 10);
    EXPECT_EQ(r->y1, 20);
    EXPECT_TRUE(g.InvertPolarity());
    EXPECT_TRUE(g.FirstIsClear());
    CGraphic copy(g);
    EXPECT_TRUE(copy == g);
    g.RemovePolygons();
    EXPECT_EQ(g.GetCount(), 1);
}

TEST_F(GraphicTest, LineOutlineAndArcSize)
{
    tagADLINE d;
    d.width = 100;
    d.x1 = 0;
    d.y1 = 0;
    d.x2 = 1000;
    d.y2 = 1000;
    ADPoint pts[4];
    // Half the width, 50, is laid off square to a 45 degree line: 50 * 0.7071 is 35.4, rounded to
    // 35.
    d.GetOutline(pts);
    EXPECT_EQ(pts[0].x, -35);
    EXPECT_EQ(pts[0].y, 35);
    tagADARC a;
    a.width = 0;
    a.cx = 0;
    a.cy = 0;
    a.sx = 1000;
    a.sy = 0;
    a.ex = -1000;
    a.ey = 0;
    // Sweep is in tenths of a degree and its sign gives the direction: +1800 passes over the top,
    // y 0 to 1000, and -1800 underneath.
    a.sweep = 1800;
    ADBox b = a.ArcBox();
    EXPECT_EQ(b.y2, 1000);
    EXPECT_EQ(b.y1, 0);
    a.sweep = -1800;
    b = a.ArcBox();
    EXPECT_EQ(b.y1, -1000);
    EXPECT_EQ(b.y2, 0);

    // A macro's rotation can be any number: a huge one is the turn it leaves of a full circle.
    struct Turn {
        double degrees;
        int sx, sy, startAngle;
    } const turns[] = {
        {90, 0, 1000, 900},
        {1e6 + 170, 0, 1000, 900},  // a million degrees is 280 past whole turns
        {6e33, -105, 995, 960},     // that double is 96 past whole turns
        {std::nan(""), 1000, 0, 0},
        {HUGE_VAL, 1000, 0, 0},
    };
    // Turns a fresh copy per case, starting at (1000, 0). 1000170 degrees leaves 90, so startAngle
    // is 900 tenths; NaN and infinity must leave the arc unturned.
    for (const Turn& t : turns) {
        tagADARC r = a;
        r.Rotate(t.degrees);
        EXPECT_EQ(r.sx, t.sx) << t.degrees;
        EXPECT_EQ(r.sy, t.sy) << t.degrees;
        EXPECT_EQ(r.startAngle, t.startAngle) << t.degrees;
    }
}

}  // namespace
