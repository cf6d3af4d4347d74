// The LAYERSETS block's CREATE blocks adding layer sets to the design.
#include <string>
#include <vector>

#include "MacroFixture.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"

namespace {

// Runs LAYERSETS blocks and inspects the layer set list of the design. The number after CREATE
// picks the kind, the NAME and LAYER lines fill the set, and a set that was completed is then
// found by its name. Counts are taken before each run and compared as differences, so sets the
// design may already have do not matter. Members are stored from 0 while LAYER lines count from 1.
class LayerSetBodiesTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        UseDesign();
    }
    static CLayerSetList& Sets() { return *GetLayerTable()->GetLayerSets(); }
    static const CLayerSet* Named(const char* name) { return Sets().FindByNameText(name); }
};

}  // namespace

TEST_F(LayerSetBodiesTest, EachCreateAddsOneSetOfItsKind)
{
    const int before = Sets().GetCount();
    // CREATE 0, 1 and 2 make a normal, a drill and a composite set. Layer 1 is named twice in the
    // first block but becomes a member once, which leaves {0, 2}.
    Run(Wrap("LAYERSETS\nCREATE 0\nNAME \"Top side\"\nLAYER 1\nLAYER 3\nLAYER 1\nEND\n"
             "CREATE 1\nNAME \"Blind\"\nLAYER 2\nEND\nCREATE 2\nNAME \"Comp\"\nLAYER 4\nLAYER 5\nEND\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    ASSERT_EQ(Sets().GetCount(), before + 3);
    const CLayerSet* top = Named("Top side");
    ASSERT_TRUE(top);
    EXPECT_EQ(top->kind, LSK_NORMAL);
    EXPECT_EQ(top->Members(), (std::vector<int>{0, 2}));
    EXPECT_NE(top->id, 0u);
    ASSERT_TRUE(Named("Blind"));
    EXPECT_EQ(Named("Blind")->kind, LSK_DRILL);
    const CLayerSet* comp = Named("Comp");
    ASSERT_TRUE(comp);
    EXPECT_EQ(comp->kind, LSK_COMPOSITE);
    EXPECT_EQ(comp->Members(), (std::vector<int>{3, 4}));
    // The composite's layers carry its id.
    EXPECT_EQ(GetLayerTable()->GetLayer(3)->Key, static_cast<int>(comp->id));
    EXPECT_EQ(GetLayerTable()->GetLayer(4)->Key, static_cast<int>(comp->id));
    EXPECT_NE(top->id, comp->id);
}

TEST_F(LayerSetBodiesTest, AnotherKindStartsNoSetAndItsLinesFillNone)
{
    const int before = Sets().GetCount();
    // Kinds 3 and -1 do not exist. Their lines are read without an error, and their LAYER 2 must
    // not slip into "Kept", the set finished just before.
    Run(Wrap("LAYERSETS\nCREATE 0\nNAME \"Kept\"\nLAYER 1\nEND\nCREATE 3\nNAME \"None\"\nLAYER 2\nEND\n"
             "CREATE -1\nLAYER 2\nEND\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Sets().GetCount(), before + 1);
    ASSERT_TRUE(Named("Kept"));
    EXPECT_EQ(Named("Kept")->Members(), (std::vector<int>{0}));
    EXPECT_FALSE(Named("None"));
}

TEST_F(LayerSetBodiesTest, BadLinesStopAndAddNothing)
{
    struct Case {
        const char* lines;
        const char* stop;
    };
    // LAYER counts from 1, so 0 is as invalid as a number past the table.
    for (const Case& c : {Case{"LAYER 0", "Invalid layer specified."}, Case{"LAYER 100000", "Invalid layer specified."},
                          Case{"NAME \"\"", "Invalid NAME parameter"}}) {
        SCOPED_TRACE(c.lines);
        Restart();
        UseDesign();
        const int before = Sets().GetCount();
        Run(Wrap(std::string("LAYERSETS\nCREATE 0\nNAME \"S\"\n") + c.lines + "\nEND\nEND\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax);
        EXPECT_NE(LastMacroErrorMessage().find(c.stop), std::string::npos) << LastMacroErrorMessage();
        // The bad line follows a valid CREATE and NAME, so a set was already begun when the run
        // stopped; it must not reach the list.
        EXPECT_EQ(Sets().GetCount(), before);
        // The unfinished set is not added by the next block.
        Run(Wrap("LAYERSETS\nCREATE 0\nNAME \"Next\"\nLAYER 2\nEND\nEND\n"));
        ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        EXPECT_EQ(Sets().GetCount(), before + 1);
        EXPECT_FALSE(Named("S"));
    }
}
