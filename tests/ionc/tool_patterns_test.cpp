// An edited tool table carried into the layers (platings, mill paths) and custom shapes made into
// tool patterns.
#include <gtest/gtest.h>

#include "NcReaderFixture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "io/nc/NcToolMaps.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"

namespace {

// Checks that edits to a tool table reach the drilled items and that custom shapes turn into tool
// patterns. The fixture adds small builders for shape primitives and a way to list their codes. A
// primitive's code is a base for its kind plus a tool number, so the tests read the chosen tool
// back by subtracting the base. Conversion picks or creates the tools and writes the codes;
// remapping later rewrites the codes from the tools' mappedNumber. Assigning a pattern runs a
// shape from the aperture list through this and attaches the result to a tool.
class ToolPatternTest : public NcReaderTest {
protected:
    static tagADCIRCLE* Circle(unsigned code, int diameter, int x = 0, int y = 0)
    {
        auto* c = new tagADCIRCLE;
        c->SetCode(code);
        c->diameter = diameter;
        c->x = x;
        c->y = y;
        return c;
    }
    static tagADLINE* Line(unsigned code, int width, int x2)
    {
        auto* l = new tagADLINE;
        l->SetCode(code);
        l->width = width;
        l->x2 = x2;
        return l;
    }
    static tagADARC* Arc(unsigned code, int width)
    {
        auto* a = new tagADARC;
        a->SetCode(code);
        a->width = width;
        a->radius = 50000;
        // A quarter turn from 50000 on the x axis to 50000 on the y axis, so sweep counts tenths
        // of a degree.
        a->sweep = 900;
        a->sx = 50000;
        a->ey = 50000;
        return a;
    }
    static tagADPOLYGON* Square()
    {
        auto* p = new tagADPOLYGON;
        // Counts the four corners; pts holds a fifth point that repeats the first to close the
        // outline.
        p->n = 4;
        p->pts = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}};
        return p;
    }
    static std::vector<unsigned> Codes(const CGraphic& g)
    {
        std::vector<unsigned> out;
        for (const tagADPRIM* p = g.Head(); p; p = p->next)
            out.push_back(p->Code());
        return out;
    }
};

TEST_F(ToolPatternTest, PlateChangesAreCollectedAndCarriedIntoTheItems)
{
    Read("T1C0.01\nX0Y0\nT2C0.02\nX1Y0\nT3C0.03\nX2Y0\n");
    CNCToolTable& applied = *Tools();
    // These are the usages before the edit. They must still be in place when the changes are
    // collected, since oldUsage is read from here.
    applied.FindTool(1)->usage = NC_USAGE_PLATED;
    applied.FindTool(2)->usage = NC_USAGE_PLATED;
    applied.FindTool(3)->usage = NC_USAGE_NONPLATED;
    CNCToolTable edited("edited");
    struct Case {
        int number, mapped, usage;
    } const tools[] = {
        {1, 1, NC_USAGE_NONPLATED},  // changed
        {2, 2, NC_USAGE_BOTH},  // Both is never a change
        {4, 3, NC_USAGE_PLATED},  // renumbered from 3, changed
    };
    for (const Case& c : tools) {
        CNCTool* t = edited.AddDefaultTool(c.number);
        t->mappedNumber = c.mapped;
        t->usage = c.usage;
    }
    // An edited tool is compared with the applied tool its mappedNumber names, while the change
    // records the new number. Tool 4 is thus held against the old tool 3, nonplated against
    // plated, and is listed as 4. Tool 2 differs too, but its new usage Both keeps it off the
    // list.
    const auto changes = CollectPlateChanges(edited, applied);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].number, 1);
    EXPECT_EQ(changes[0].oldUsage, NC_USAGE_PLATED);
    EXPECT_EQ(changes[0].newUsage, NC_USAGE_NONPLATED);
    EXPECT_EQ(changes[1].number, 4);
    EXPECT_EQ(changes[1].newUsage, NC_USAGE_PLATED);

    ApplyPlateChanges(applied, *m_design, changes);
    for (CDbItem* item : ItemsOfType(ITEM_DRILL)) {
        // Plating 2 stands for nonplated here. Tool 1 is the one that became nonplated, so its hit
        // must carry 2 and the other hits must not; which other value they hold is left open.
        const int plating = static_cast<CDbNC*>(item)->GetPlating();
        if (item->GetTool() == 1)
            EXPECT_EQ(plating, 2);
        else
            EXPECT_NE(plating, 2) << item->GetTool();
    }
}

TEST_F(ToolPatternTest, ShapePrimitivesGetToolsOfTheTable)
{
    // The table starts empty, so the tools found afterwards all come from these primitives. Codes
    // with a base name their tool outright; the small codes 0 and 5 name none, and the 5 must not
    // be taken as tool 5.
    CGraphic g;
    g.Append(Circle(0, 1000));  // plain: the tool of its size
    g.Append(Circle(kPatternDrillHit + 7, 2000));  // names tool 7
    g.Append(Line(kPatternDrilledLine + 3, 3000, 10000));  // drilled slot of tool 3
    g.Append(Line(kPatternMilled + 9, 4000, 10000));  // milled with tool 9
    g.Append(Line(5, 1000, 10000));  // plain: a drill tool of its width, the 1000 one
    g.Append(Arc(0, 5000));  // plain arc: a mill tool
    g.Append(Arc(kPatternDrilledArc + 20, 6000));
    g.Head()->codeWord |= 0x80000000u;
    CNCToolTable table("temp");
    ConvertGraphicToPattern(table, g);
    const std::vector<unsigned> codes = Codes(g);
    ASSERT_EQ(codes.size(), 7u);
    // The table chooses the number for a plain shape, so it is worked out from the code instead of
    // being fixed in the test.
    const int plain = static_cast<int>(codes[0]) - static_cast<int>(kPatternDrillHit);
    ASSERT_NE(table.FindTool(plain), nullptr);
    EXPECT_EQ(table.FindTool(plain)->size, 1000);
    EXPECT_NE(g.Head()->codeWord & 0x80000000u, 0u);  // the top bit stays
    EXPECT_EQ(codes[1], kPatternDrillHit + 7);
    EXPECT_EQ(table.FindTool(7)->size, 2000);
    EXPECT_EQ(table.FindTool(3)->size, 3000);
    EXPECT_EQ(table.FindTool(9)->size, 4000);
    EXPECT_EQ(table.FindTool(9)->type, NC_TOOL_MILL);
    // The plain line is 1000 wide like the first circle, so it shares that circle's tool but gets
    // the base for drilled lines.
    EXPECT_EQ(codes[4], kPatternDrilledLine + static_cast<unsigned>(plain));
    const int arcTool = static_cast<int>(codes[5]) - static_cast<int>(kPatternMilled);
    ASSERT_NE(table.FindTool(arcTool), nullptr);
    EXPECT_EQ(table.FindTool(arcTool)->size, 5000);
    EXPECT_EQ(table.FindTool(arcTool)->type, NC_TOOL_MILL);
    EXPECT_EQ(table.FindTool(20)->size, 6000);
    // Tools 9 and 20 show that the kind comes from the code's base: milled gives a mill tool, and
    // a drilled arc gives a drill.
    EXPECT_EQ(table.FindTool(20)->type, NC_TOOL_DRILL);

    // The codes follow the tools' mapped numbers, each in its own range.
    for (int i = 0; i < table.GetToolCount(); ++i)
        table.GetToolAt(i)->mappedNumber = table.GetToolAt(i)->number + 100;
    // Each code is split into base and tool number, and the number is replaced by the tool's
    // mappedNumber. With 100 added, kPatternDrillHit + 7 becomes kPatternDrillHit + 107, still a
    // drill hit.
    for (tagADPRIM* p = g.Head(); p; p = p->next)
        RemapPrimitiveCode(*p, table);
    const std::vector<unsigned> remapped = Codes(g);
    for (std::size_t i = 0; i < codes.size(); ++i)
        EXPECT_EQ(remapped[i], codes[i] + 100) << i;
}

TEST_F(ToolPatternTest, CustomShapeBecomesAToolPattern)
{
    Read("T1C0.01\nX0Y0\n");
    CNCToolTable& table = *Tools();
    // Taken from the table rather than written out, so the circle below has exactly the size that
    // tool 1 was given when its 0.01 was read.
    const int size1 = table.FindTool(1)->size;
    CGraphic shape;
    shape.Append(Circle(0, size1, 0, 0));  // matches tool 1
    shape.Append(Circle(0, 77777, 100000, 0));  // a new tool
    Apertures().AddCustomAp("PAT", shape);
    const int index = Apertures().FindCustomAp("PAT");
    ASSERT_GE(index, 0);

    // Tool 5 isn't in the table yet; assigning a pattern creates it.
    ASSERT_TRUE(AssignPattern(table, Apertures(), 5, index, false));
    CNCTool* tool = table.FindTool(5);
    ASSERT_NE(tool, nullptr);
    ASSERT_NE(tool->pattern, nullptr);
    EXPECT_EQ(tool->pattern->name, "PAT");
    const auto codes = Codes(*tool->pattern->graphic);
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(codes[0], kPatternDrillHit + 1);
    const CNCTool* added = table.FindTool(static_cast<int>(codes[1] - kPatternDrillHit));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->size, 77777);
    // The circles' centres lie 100000 apart, so a size that covers the whole pattern can't be
    // smaller than that.
    EXPECT_GE(tool->size, 100000);

    // A second tool of the same shape gets its own name.
    ASSERT_TRUE(AssignPattern(table, Apertures(), 6, index, false));
    EXPECT_EQ(table.FindTool(6)->pattern->name, "PAT_N1");
    // Index -1 removes the pattern.
    ASSERT_TRUE(AssignPattern(table, Apertures(), 6, -1, false));
    EXPECT_EQ(table.FindTool(6)->pattern, nullptr);
}

TEST_F(ToolPatternTest, PatternThatCannotBeMadeLeavesTheTable)
{
    Read("T1C0.01\nX0Y0\n");
    CNCToolTable& table = *Tools();
    CGraphic polygons;
    polygons.Append(Square());
    Apertures().AddCustomAp("POLY", polygons);
    const int index = Apertures().FindCustomAp("POLY");
    struct Case {
        const char* name;
        int index;
        // Queued before the call and used up by the polygon question. Cancel stops there, so the
        // question is the last box. OK drops the polygons, which leaves this shape empty and
        // brings up a second box. The unknown index fails before any question.
        std::vector<int> answers;
        const char* message;  // the last box shown
    } const cases[] = {
        {"no definition", 999, {}, "Unable to assign pattern to tool 5,\ncustom aperture index 999 is invalid."},
        {"polygons refused",
         index,
         {IdCancel},
         "The pattern contains polygons which\ncan not be translaged to NC data, "
         "ignore polygons?"},
        {"only polygons",
         index,
         {IdOk},
         "Unable to assign pattern to tool 5,\ncustom aperture index %d is invalid "
         "after polygons are deleted."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessUiPort().Clear();
        for (int a : c.answers)
            HeadlessUiPort().PushAnswer(a);
        const int before = table.GetToolCount();
        EXPECT_FALSE(AssignPattern(table, Apertures(), 5, c.index, true));
        // A refused pattern must not leave a half-made tool 5 behind, nor any tools made for its
        // primitives.
        EXPECT_EQ(table.GetToolCount(), before);
        EXPECT_EQ(table.FindTool(5), nullptr);
        const auto boxes = HeadlessUiPort().Messages();
        ASSERT_FALSE(boxes.empty());
        std::string expected = c.message;
        // The index of POLY is known only at run time, so it is filled into the expected text
        // here. The first case has its 999 written out.
        if (const auto at = expected.find("%d"); at != std::string::npos)
            expected.replace(at, 2, std::to_string(index));
        EXPECT_EQ(boxes.back().request.text, expected);
        EXPECT_EQ(boxes.back().request.caption, "NC Tool Table Warning");
        // The quiet form says nothing.
        HeadlessUiPort().Clear();
        // Fails just as the loud form does, but with no box and no answer queued.
        EXPECT_FALSE(AssignPattern(table, Apertures(), 5, c.index, false));
        EXPECT_TRUE(HeadlessUiPort().Messages().empty());
    }
}

}  // namespace
