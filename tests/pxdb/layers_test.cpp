// Layers, layer sets and drawing contexts.
#include "PxdbFixture.h"
#include "pxdb/Pxdb.h"

using namespace pxdb;

namespace {

using LayersTest = PxdbTest;

TEST_F(LayersTest, PackedLayerFieldsAreSignExtended)
{
    // Route direction is a signed six-bit field: 63 is six one bits, which sign-extend to -1.
    CSingleLayer l;
    VARIABLE route = VARIABLE::Int(63);
    ASSERT_TRUE(l.Do(DoAction::Set, PropId::RouteWord, route));
    EXPECT_EQ(l.GetRouteDirection(), -1);
    // Both fields of this word are filled with ones. Each has to be widened from its own width, or
    // they would read as large positive numbers instead of -1.
    VARIABLE word = VARIABLE::Int(0xFFFF00 | 0xFF);
    ASSERT_TRUE(l.Do(DoAction::Set, PropId::SurfaceWord, word));
    EXPECT_EQ(l.GetGenCAMLayer(), -1);
    EXPECT_EQ(l.GetSurface(), -1);

    // Through their own properties, each changes alone.
    VARIABLE surf = VARIABLE::Int(SURF_BOTTOM);
    ASSERT_TRUE(l.Do(DoAction::Set, PropId::Surface, surf));
    EXPECT_EQ(l.GetSurface(), SURF_BOTTOM);
    EXPECT_EQ(l.GetGenCAMLayer(), -1);
    // 300 needs more than eight bits, so this also shows that a wide GenCAM value does not spill
    // into the surface kept in the same word.
    VARIABLE gencam = VARIABLE::Int(300);
    ASSERT_TRUE(l.Do(DoAction::Set, PropId::GenCAMLayer, gencam));
    EXPECT_EQ(l.GetGenCAMLayer(), 300);
    EXPECT_EQ(l.GetSurface(), SURF_BOTTOM);
    // A signed six-bit field ends at 31, so 32 is the first value refused. A failed Set leaves the
    // old -1 in place instead of wrapping to -32.
    VARIABLE tooBig = VARIABLE::Int(32);
    EXPECT_FALSE(l.Do(DoAction::Set, PropId::RouteDirection, tooBig));
    EXPECT_EQ(l.GetRouteDirection(), -1);
}

TEST_F(LayersTest, CopiesShareTheSetsLayers)
{
    CSingleLayer a(StringId("L1")), b(StringId("L2"));
    a.AddReqSetRefId(StringId("reqSet"));
    a.AddReqSetRefId(StringId("reqSet"));  // duplicates kept
    EXPECT_EQ(a.GetReqSetRefIdList().GetCount(), 2);
    CSingleLayer copy(a);
    EXPECT_EQ(copy.GetReqSetRefIdList().GetCount(), 2);

    CDrillLayerSet set(0, StringId("Drill 1-4"));
    // -1 stands for no drill layer until SetDrillLayer is called.
    EXPECT_EQ(set.GetDrillLayer(), -1);
    EXPECT_EQ(set.GetLayerCount(), 0);
    set.AddChild(&a);
    EXPECT_EQ(set.GetLayerCount(), 1);
    set.AddChild(&b);
    EXPECT_EQ(set.GetLayerCount(), 2);
    set.SetDrillLayer(5);
    EXPECT_EQ(set.GetDrillLayer(), 5);
    CDrillLayerSet setCopy(set);
    // The copy lists the very same layer objects, not clones, so a and b have to outlive both
    // sets.
    EXPECT_EQ(*setCopy.GetFirstLayer(), &a);
    EXPECT_EQ(setCopy.GetDrillLayer(), 5);
    EXPECT_EQ(setCopy.GetClass(), DBC_DRILLLAYERSET);
}

TEST_F(LayersTest, ContextsAskTheirParts)
{
    // With neither a line nor a fill to ask, the context answers from its own defaults.
    CContext none;
    EXPECT_EQ(none.GetColor(), 0x40000000u);
    EXPECT_EQ(none.GetLineWidth(), 0);
    EXPECT_EQ(none.GetEndCap(), CLineContext::EC_ROUND);  // no line: strokes with round ends
    EXPECT_FALSE(none.IsFilled());

    // Of these four styles only 1 counts as unfilled; 0, the lowest, is filled.
    const struct {
        int style;
        bool filled;
    } cases[] = {{0, true}, {1, false}, {2, true}, {3, true}};
    for (const auto& c : cases) {
        CFillContext fill;
        VARIABLE s = VARIABLE::Int(c.style);
        ASSERT_TRUE(fill.Do(DoAction::Set, PropId::Style, s));
        // The context is given a pointer to the fill, which therefore has to live as long as the
        // context is used.
        CContext ctx(0xff00, nullptr, &fill);
        EXPECT_EQ(ctx.IsFilled(), c.filled) << c.style;
    }
    CLineContext line;
    VARIABLE w = VARIABLE::Int(125);
    ASSERT_TRUE(line.Do(DoAction::Set, PropId::Width, w));
    VARIABLE h = VARIABLE::Int(7);
    ASSERT_TRUE(line.Do(DoAction::Set, PropId::Height, h));
    VARIABLE cap = VARIABLE::Int(CLineContext::EC_SQUARE);
    ASSERT_TRUE(line.Do(DoAction::Set, PropId::EndCap, cap));
    // 125, 7 and the square cap all differ from what a context without a line answers, so they can
    // only have come from the line.
    CContext ctx(0, &line);
    EXPECT_EQ(ctx.GetLineWidth(), 125);
    EXPECT_EQ(ctx.GetLineHeight(), 7);
    EXPECT_EQ(ctx.GetEndCap(), CLineContext::EC_SQUARE);
}

}  // namespace
