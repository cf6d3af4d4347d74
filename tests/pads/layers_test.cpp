// Layer records of the miscellaneous data, the default layers and sets, and the null pads.
#include <algorithm>

#include "PadsTestSupport.h"

namespace padstest {
namespace {

using Layers = PadsTest;

// Gives null when no layer has the name and also when the name belongs to a layer set, since the
// cast fails for a CLayerSet. Check the result before using it unless the test has already
// established the layer.
pxdb::CSingleLayer* LayerNamed(pxdb::CPcbDomain* d, const char* name)
{
    return dynamic_cast<pxdb::CSingleLayer*>(d->FindLayer(StringId(name)));
}

std::string Misc(const std::string& records, const char* version = "9.4")
{
    return std::string("!PADS-POWERPCB-V") + version + "-MILS\n*MISC*\nLAYER MILS\n{\n" + records + "}\n*END*\n";
}

// With no layer records the parser still supplies a component layer for either side and both layer
// sets. The inner set exists but is empty, so references to it can be resolved.
TEST_F(Layers, WithoutMiscTheDefaultLayersSetsAndNullPads)
{
    ASSERT_TRUE(Parse("!PADS-POWERPCB-V9.4-MILS\n*END*\n"));
    pxdb::CSingleLayer* top = LayerNamed(Domain(), "Top");
    pxdb::CSingleLayer* bottom = LayerNamed(Domain(), "Bottom");
    ASSERT_TRUE(top && bottom);
    EXPECT_EQ(top->GetLayerUse(), pxdb::LU_COMPONENT);
    EXPECT_EQ(top->GetSurface(), pxdb::SURF_TOP);
    EXPECT_EQ(bottom->GetSurface(), pxdb::SURF_BOTTOM);
    auto* all = dynamic_cast<pxdb::CLayerSet*>(Domain()->FindLayer(StringId("All Layers")));
    auto* inner = dynamic_cast<pxdb::CLayerSet*>(Domain()->FindLayer(StringId("Inner Layers")));
    ASSERT_TRUE(all && inner);
    EXPECT_EQ(all->GetLayerCount(), 2);
    EXPECT_EQ(inner->GetLayerCount(), 0);
    const auto prims = All<pxdb::CPrimitive>(Domain(), pxdb::DBC_PRIMITIVE);
    // One null pad for each of the 33 layer slots of a pad stack, numbered from 1: index 0 is
    // layer 1 and index 32 is layer 33.
    ASSERT_EQ(prims.size(), 33u);
    EXPECT_EQ(S(prims[0]->GetName()), "NullPad_L1");
    EXPECT_EQ(S(prims[32]->GetName()), "NullPad_L33");
    EXPECT_EQ(prims[32]->GetLayer(), 33);
    EXPECT_EQ(prims[32]->GetWidth(), 0);
}

// Two layers marked COMPONENT take their sides from the words Top and Bottom in their names. The
// first record also carries a nested COLORS block, whose closing brace must not end the record.
TEST_F(Layers, ComponentLayersChooseTheirSides)
{
    ASSERT_TRUE(Parse(Misc("LAYER 1\n{\nLAYER_NAME Top Layer\nLAYER_TYPE ROUTING\nCOMPONENT Y\n"
                           "ROUTING_DIRECTION HORIZONTAL\nSELECTABLE Y\nLAYER_THICKNESS 1.4\nCOPPER_THICKNESS 1.5\n"
                           "DIELECTRIC 3.3\nNET GND\nCOLORS\n{\nCOLOR 1\n}\n}\n"
                           "LAYER 2\n{\nLAYER_NAME Inner\nLAYER_TYPE ROUTING\nPLANE CPLANE\n}\n"
                           "LAYER 3\n{\nLAYER_NAME Bottom Layer\nCOMPONENT Y\n}\n"
                           "LAYER 26\n{\nLAYER_NAME Silkscreen Top\nLAYER_TYPE SILK_SCREEN\n}\n"
                           "LAYER 0\n{\nLAYER_NAME Ignored\n}\nLAYER 31\n{\nLAYER_NAME Also ignored\n}\n")));
    pxdb::CSingleLayer* top = LayerNamed(Domain(), "Top Layer");
    pxdb::CSingleLayer* bottom = LayerNamed(Domain(), "Bottom Layer");
    ASSERT_TRUE(top && bottom);
    EXPECT_EQ(top->GetLayerUse(), pxdb::LU_COMPONENT);
    EXPECT_EQ(top->GetSurface(), pxdb::SURF_TOP);
    EXPECT_EQ(top->GetRouteDirection(), pxdb::RD_HORIZONTAL);
    EXPECT_TRUE(top->IsSelectable());
    // Only the layer thickness is scaled to design units, 1.4 mils * 2540 = 3556; the copper
    // thickness and the dielectric constant stay as written.
    EXPECT_EQ(top->GetThickness(), 3556);
    EXPECT_DOUBLE_EQ(top->GetCopperThickness(), 1.5);
    EXPECT_DOUBLE_EQ(top->GetDielectricConst(), 3.3);
    EXPECT_EQ(bottom->GetSurface(), pxdb::SURF_BOTTOM);
    // The PLANE value outranks LAYER_TYPE here: the record says ROUTING, yet the layer becomes a
    // power layer.
    EXPECT_EQ(LayerNamed(Domain(), "Inner")->GetLayerUse(), pxdb::LU_POWER);
    EXPECT_EQ(LayerNamed(Domain(), "Silkscreen Top")->GetLayerUse(), pxdb::LU_SILKSCREEN);
    // Records numbered 0 and 31 make no layer and, as the log check at the end shows, raise no
    // message.
    EXPECT_EQ(LayerNamed(Domain(), "Ignored"), nullptr);
    EXPECT_EQ(LayerNamed(Domain(), "Also ignored"), nullptr);
    // Marked component layers replace the default pair, so no layer named plain "Top" is added.
    EXPECT_EQ(LayerNamed(Domain(), "Top"), nullptr);
    auto* inner = dynamic_cast<pxdb::CLayerSet*>(Domain()->FindLayer(StringId("Inner Layers")));
    ASSERT_NE(inner, nullptr);
    // Only "Inner" is counted: the two component layers and the silk screen stay out of the set.
    EXPECT_EQ(inner->GetLayerCount(), 1);
    EXPECT_EQ(Log(), std::vector<std::string>{"No Errors found."});
}

// When the names tell no side, the first marked layer becomes the top and the second the bottom.
// When both names say Top, the later one takes the top and the earlier one is moved to the bottom,
// so the two never share a side.
TEST_F(Layers, SideRulesOfUnnamedAndRepeatedComponentLayers)
{
    ASSERT_TRUE(
        Parse(Misc("LAYER 1\n{\nLAYER_NAME First\nCOMPONENT Y\n}\nLAYER 2\n{\nLAYER_NAME Second\nCOMPONENT Y\n}\n")));
    EXPECT_EQ(LayerNamed(Domain(), "First")->GetSurface(), pxdb::SURF_TOP);
    EXPECT_EQ(LayerNamed(Domain(), "Second")->GetSurface(), pxdb::SURF_BOTTOM);

    // The second text needs a fresh session, so that its layers are not mixed with those of the
    // first.
    Reset();
    ASSERT_TRUE(
        Parse(Misc("LAYER 1\n{\nLAYER_NAME Top A\nCOMPONENT Y\n}\nLAYER 2\n{\nLAYER_NAME Top B\nCOMPONENT Y\n}\n")));
    pxdb::CPcbDomain* d = *m_domains.GetFirst();
    EXPECT_EQ(LayerNamed(d, "Top A")->GetSurface(), pxdb::SURF_BOTTOM);
    EXPECT_EQ(LayerNamed(d, "Top B")->GetSurface(), pxdb::SURF_TOP);
}

// The real layer of each pad level of a through-hole stack (-2 top, -1 inner, 0 bottom) and of a
// top-only one, in a file that marks no layer COMPONENT.
std::vector<std::string> PadLayers(pxdb::CPcbDomain* d, const char* stackName)
{
    std::vector<std::string> out;
    auto* stack = Named<pxdb::CPadStack>(d, pxdb::DBC_PADSTACK, stackName);
    // An empty list makes the caller's comparison fail with its case text instead of going on with
    // a null stack.
    if (!stack)
        return out;
    // Pad stacks fill unused layers with null pads; those are passed over by testing whether the
    // name begins with "NullPad".
    for (auto it = stack->GetFirstPad(); it; ++it)
        if (S((*it)->GetName()).rfind("NullPad", 0) != 0)
            out.push_back(S(d->GetLayer((*it)->GetLayer())->GetName()));
    // Sorting makes the result independent of the pad order in the stack. The expected lists must
    // be in the same byte order, capitals first: "Inner Layers" comes before "a".
    std::sort(out.begin(), out.end());
    return out;
}

// With no COMPONENT mark, routing layer 1 becomes the top and the last routing layer the bottom.
// The pads are checked along with the layers, because pad levels -2 and 0 resolve through that
// choice.
TEST_F(Layers, UnmarkedRoutingLayersOneAndTheLastAreTheComponentLayers)
{
    // Ends with the closing brace of a record, so the text before it opens a record and leaves it
    // open.
    const std::string routing = "LAYER_TYPE ROUTING\nPLANE NONE\n}\n";
    // Terminal 1 has pads on all three levels and a drill, terminal 2 a single pad on the top. The
    // text also carries *END*, so it has to come last.
    const std::string decal = "*PARTDECAL*\nD I 0 0 0 2 2 0 0\nT0 0 0 0 1\nT100 0 100 0 2\n"
                              "PAD 1 3\n-2 60 R 30\n-1 60 R\n0 60 R\nPAD 2 1\n-2 40 S\n*END*\n";
    struct Case {
        std::string pcb, layers;
        const char* top;
        const char* bottom;
        std::vector<std::string> through, smd;
        // Layers wanted in the inner set. In the second case that is "d": layer 3 ends the run of
        // routing layers at "b", and layer 20 beyond the gap counts as inner and not as the
        // bottom.
        int inner;
    };
    const Case cases[] = {
        // pcb-rnd's form: MAXIMUMLAYER gives the routing layers, unassigned ones follow.
        {"*PCB*\nMAXIMUMLAYER      3              Maximum routing layer\n",
         "LAYER 1\n{\nLAYER_NAME top_copper\n" + routing + "LAYER 2\n{\nLAYER_NAME Intern\n" + routing +
             "LAYER 3\n{\nLAYER_NAME bottom_copper\n" + routing +
             "LAYER 4\n{\nLAYER_NAME Layer_4\nLAYER_TYPE UNASSIGNED\n}\n",
         "top_copper", "bottom_copper", {"Inner Layers", "bottom_copper", "top_copper"}, {"top_copper"}, 1},
        // Without MAXIMUMLAYER the run of routing layers from 1 ends the copper.
        {"", "LAYER 1\n{\nLAYER_NAME a\n" + routing + "LAYER 2\n{\nLAYER_NAME b\n" + routing +
                 "LAYER 3\n{\nLAYER_NAME c\nLAYER_TYPE UNASSIGNED\n}\nLAYER 20\n{\nLAYER_NAME d\n" + routing,
         "a", "b", {"Inner Layers", "a", "b"}, {"a"}, 1},
        // A marked top keeps its mark (also with its type after it); the last routing layer
        // becomes the bottom.
        {"", "LAYER 1\n{\nLAYER_NAME Top\nCOMPONENT Y\n" + routing + "LAYER 2\n{\nLAYER_NAME b\n" + routing,
         "Top", "b", {"Inner Layers", "Top", "b"}, {"Top"}, 0},
        // One routing layer is no pair: the default component layers stand beside it.
        {"", "LAYER 1\n{\nLAYER_NAME a\n" + routing, "Top", "Bottom", {"Bottom", "Inner Layers", "Top"}, {"Top"},
         1},
    };
    for (const Case& c : cases) {
        Reset();
        ASSERT_TRUE(Parse("!PADS-POWERPCB-V9.4-MILS\n" + c.pcb + "*MISC*\nLAYER MILS\n{\n" + c.layers + "}\n" +
                          decal))
            << c.layers;
        pxdb::CPcbDomain* d = Domain();
        auto* top = LayerNamed(d, c.top);
        auto* bottom = LayerNamed(d, c.bottom);
        ASSERT_TRUE(top && bottom) << c.layers;
        EXPECT_EQ(top->GetLayerUse(), pxdb::LU_COMPONENT) << c.layers;
        EXPECT_EQ(top->GetSurface(), pxdb::SURF_TOP) << c.layers;
        EXPECT_EQ(bottom->GetLayerUse(), pxdb::LU_COMPONENT) << c.layers;
        EXPECT_EQ(bottom->GetSurface(), pxdb::SURF_BOTTOM) << c.layers;
        // Stacks are numbered from 0 in the order of the PAD groups, so PAD 1 gives "D-0" and PAD
        // 2 gives "D-1". The pad of level -1 sits on the inner set itself, even in the third case,
        // where that set has no layers.
        EXPECT_EQ(PadLayers(d, "D-0"), c.through) << c.layers;
        EXPECT_EQ(PadLayers(d, "D-1"), c.smd) << c.layers;
        auto* inner = dynamic_cast<pxdb::CLayerSet*>(d->FindLayer(StringId("Inner Layers")));
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(inner->GetLayerCount(), c.inner) << c.layers;
        EXPECT_EQ(Log(), std::vector<std::string>{"No Errors found."}) << c.layers;
    }
}

// Besides making layers, the parser keeps the text of the block under the host information, in a
// "Misc Data" list that holds one list per block.
TEST_F(Layers, BlockLinesAreKeptOnTheBlocksList)
{
    ASSERT_TRUE(Parse(Misc("LAYER 1\n{\nLAYER_NAME Top Layer\nROUTABLE Y\n}\n")));
    pxdb::CNamedDbList* misc = *Domain()->GetHostInfo()->GetFirstNamedList();
    ASSERT_NE(misc, nullptr);
    EXPECT_EQ(S(misc->GetName()), "Misc Data");
    ASSERT_EQ(misc->GetObjectCount(), 1);
    auto* block = static_cast<pxdb::CNamedDbList*>(*misc->GetFirstObject());
    EXPECT_EQ(S(block->GetName()), "LAYER MILS");
    std::vector<std::string> lines;
    for (auto it = block->GetUserPropList()->GetFirstProp(); it; ++it)
        lines.push_back(S((*it)->GetName()));
    // Lines are kept whole as property names, in file order, and the braces are left out. The
    // record's own braces open no further list, so its lines stand beside "LAYER 1".
    EXPECT_EQ(lines, (std::vector<std::string>{"LAYER 1", "LAYER_NAME Top Layer", "ROUTABLE Y"}));
}

// A brace block outside a LAYER block becomes a group named after the line of its opening brace,
// here 4 and 6, since the text before the brace does not name it.
TEST_F(Layers, GroupsAndOtherMiscLines)
{
    ASSERT_TRUE(Parse("!PADS-POWERPCB-V9.4-MILS\n*MISC*\nRULES MILS\n{\nA 1\n{\nB 2\n}\n}\nPOLAR_GRID\n*END*\n"));
    pxdb::CNamedDbList* misc = *Domain()->GetHostInfo()->GetFirstNamedList();
    ASSERT_EQ(misc->GetObjectCount(), 2);
    auto it = misc->GetFirstObject();
    auto* group = static_cast<pxdb::CNamedDbList*>(*it);
    EXPECT_EQ(S(group->GetName()), "Group@Line4");
    // The inner group hangs on the outer one and not on the misc list, which is why the misc list
    // holds two objects and not three.
    EXPECT_EQ(group->GetObjectCount(), 1);
    EXPECT_EQ(S(static_cast<pxdb::CNamedDbList*>(*group->GetFirstObject())->GetName()), "Group@Line6");
    ++it;
    EXPECT_EQ(S((*it)->GetName()), "POLAR_GRID");
    ASSERT_NE(misc->GetUserPropList(), nullptr);
    // The line ahead of the brace is kept as a property of the misc list, while POLAR_GRID, which
    // has no block, becomes an object of its own.
    EXPECT_NE(misc->GetUserPropList()->FindProp(StringId("RULES MILS")), nullptr);
}

// Each of these texts makes Parse return false and leaves a single message, without the closing
// line that counts the errors.
TEST_F(Layers, MiscFailuresFailTheFirstPass)
{
    struct Case {
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"!PADS-POWERPCB-V9.4-MILS\n*MISC*\n{\nA\n*END*\n", "Error on line 5: Unbalanced braces. Missing closing '}'."},
        {Misc("LAYER 1\n{\nLAYER_NAME A\n}\nLAYER 1\n{\nLAYER_NAME B\n}\n"),
         "Error on line 9: Layer 1 already defined."},
        {Misc("LAYER 1\n{\nROUTING_DIRECTION DIAGONAL\n}\n"), "Error on line 7: Unknown routing direction."},
        {Misc("\n"), "Error on line 5: Syntax error. Expecting a LAYER record."},
        // A parameter without its value fails the block with the reason.
        {Misc("LAYER 1\n{\nLAYER_NAME \n}\n"), "Error on line 7: Syntax error. Expecting a value for LAYER_NAME."},
        {Misc("LAYER 1\n{\nLAYER_TYPE\n}\n"), "Error on line 7: Syntax error. Expecting a value for LAYER_TYPE."},
        {Misc("LAYER 1\n{\nPLANE\n}\n"), "Error on line 7: Syntax error. Expecting a value for PLANE."},
        {Misc("LAYER 1\n{\nROUTING_DIRECTION\n}\n"),
         "Error on line 7: Syntax error. Expecting a value for ROUTING_DIRECTION."},
        {Misc("LAYER 1\n{\nNET\n}\n"), "Error on line 7: Syntax error. Expecting a value for NET."},
        {Misc("LAYER 1\n{\nLAYER_THICKNESS thick\n}\n"),
         "Error on line 7: Syntax error. Expecting a value for LAYER_THICKNESS."},
        // A reader that said why already: its reason alone.
        {Misc("LAYER 1\n{\nLAYER_THICKNESS\n}\n"), "Error on line 7: Missing size field."},
    };
    for (const Case& c : cases) {
        // The log is compared whole, so the message of the case before must be gone.
        Reset();
        EXPECT_FALSE(Parse(c.text)) << c.text;
        EXPECT_EQ(Log(), std::vector<std::string>{c.message}) << c.text;
    }
}

// In a V1.5 file blank lines stand where later files have braces: one after "LAYER MILS" and one
// after "LAYER 1" open the blocks, and the two after COMPONENT Y close the record and then the
// block. Blank lines therefore carry meaning here and cannot simply be skipped.
TEST_F(Layers, EarlyFilesCloseBlocksWithEmptyLines)
{
    ASSERT_TRUE(Parse("!PADS-POWERPCB-V1.5-MILS\n*MISC*\nLAYER MILS\n\nLAYER 1\n\nLAYER_NAME Top Layer\nCOMPONENT Y\n\n"
                      "\n*END*\n"));
    ASSERT_NE(LayerNamed(Domain(), "Top Layer"), nullptr);
    EXPECT_EQ(LayerNamed(Domain(), "Top Layer")->GetSurface(), pxdb::SURF_TOP);
}

// A repeated number is refused between named records, as the failure cases show, but accepted
// between records without LAYER_NAME, and both of these become layers.
TEST_F(Layers, UnnamedRecordsMayRepeatTheirNumber)
{
    ASSERT_TRUE(Parse(Misc("LAYER 1\n{\nLAYER_TYPE ROUTING\n}\nLAYER 1\n{\nLAYER_TYPE ROUTING\n}\n")));
    // Two unnamed layers, the defaults and the two sets.
    EXPECT_EQ(Domain()->GetLayerCount(), 6);
}

}  // namespace
}  // namespace padstest
