// The walk over the design's layer sets and the current set's layers, and LAYERSETS' DELETE.
#include <string>
#include <vector>

#include "MacroFixture.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"

namespace {

// Walks the design's layer sets from macro text and checks what each step reports.
// GETFIRSTLAYERSET names the variables and makes a set current, the layer steps run inside that
// set, and GETNEXTLAYERSET moves on until $STATUS is 0. The steps depend on their first call in
// the same run, and a DELETE in between ends the walk. The helpers put sets straight into the
// list, with members counted from 0, where the macro reports them from 1.
constexpr const char* kSetVars = "$name, $kind, $props, $count";

class LayerSetWalkTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        UseDesign();
        // All three kinds are emptied so that the list starts without sets and the tests can
        // compare whole counts and walks.
        Sets().RemoveByKind(LSK_NORMAL);
        Sets().RemoveByKind(LSK_DRILL);
        Sets().RemoveByKind(LSK_COMPOSITE);
    }
    static CLayerSetList& Sets() { return *GetLayerTable()->GetLayerSets(); }
    static CLayer* Layer(int n) { return GetLayerTable()->GetLayer(n); }
    // The set gets its name and members before it goes into the list, and the caller receives the
    // pointer that the list returns.
    static CLayerSet* Add(CLayerSet* set, const char* name, std::vector<int> members)
    {
        set->name = StringId(name);
        for (int m : members)
            set->AddLayer(m);
        return Sets().Add(set);
    }
    // Sets the composite type and the id as key on each member by hand, because the set is added
    // without a macro. The delete test needs both to see whether they are reset.
    static CLayerSet* Composite(const char* name, std::vector<int> members, uint32_t id)
    {
        auto* set = new CCompositeLayerSet(GetLayerTable());
        set->id = id;
        for (int m : members) {
            Layer(m)->SetType(LT_COMPOSITE, false);
            Layer(m)->Key = static_cast<int>(id);
        }
        return Add(set, name, members);
    }
    // Walks every set and its layers: "name|kind|props|count:l,l;" per set.
    std::string Walked()
    {
        // $STATUS drives both loops and is copied at the end of each pass, since later lines may
        // change it. The next steps take no arguments: they write to the variables named in the
        // first call, so $l changes without being mentioned.
        Run(Wrap(std::string("STRSETGLOBAL $seen, \"\"\nGETFIRSTLAYERSET ") + kSetVars +
                 "\nSET $go = $$STATUS\nREPEAT $go\n"
                 "  STRWRITE $p, \"%s|%d|%s|%d:\", $name, $kind, $props, $count\n  STRCAT $seen, $p\n"
                 "  GETFIRSTLAYERSETLAYERNUMBER $l\n  SET $more = $$STATUS\n  REPEAT $more\n"
                 "    STRWRITE $p, \"%d,\", $l\n    STRCAT $seen, $p\n    GETNEXTLAYERSETLAYERNUMBER\n"
                 "    SET $more = $$STATUS\n  END\n  STRCAT $seen, \";\"\n  GETNEXTLAYERSET\n  SET $go = $$STATUS\nEND\n"));
        EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        return Text("seen");
    }
};

}  // namespace

TEST_F(LayerSetWalkTest, TheWalkReportsEachSetAndItsLayers)
{
    Layer(0)->SetType(LT_TOP, false);
    Layer(1)->SetType(LT_BOTTOM, false);
    Layer(6)->SetType(LT_NC, false);
    Add(new CLayerSet(GetLayerTable(), LSK_NORMAL), "Outer", {0, 1});
    auto* drill = new CDrillLayerSet(GetLayerTable());
    drill->drillLayer = 6;
    Add(drill, "Through", {0, 1});
    // The walk reports kind 1 for a normal set and 2 for a drill set, one more than CREATE takes.
    // For the drill set the drill layer, index 6, leads the properties as 7, but it is not part of
    // the count or of the layer walk.
    EXPECT_EQ(Walked(), "Outer|1|1,2|2:1,2,;Through|2|7 1,2|2:1,2,;");
}

TEST_F(LayerSetWalkTest, WithoutSetsBothStepsGiveZero)
{
    // The first call finds nothing but still counts as the start of a walk, so the next step gives
    // 0 and is no error.
    Run(Wrap(std::string("SETGLOBAL $a = -1\nSETGLOBAL $b = -1\nGETFIRSTLAYERSET ") + kSetVars +
             "\nSET $a = $$STATUS\nGETNEXTLAYERSET\nSET $b = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("a"), 0);
    EXPECT_EQ(Number("b"), 0);
}

TEST_F(LayerSetWalkTest, AStepWithoutItsFirstCallInTheSameRunStops)
{
    Add(new CLayerSet(GetLayerTable(), LSK_NORMAL), "One", {0});
    // A full walk in an earlier run does not carry over: its variables went with that run.
    Walked();
    for (const char* line : {"GETNEXTLAYERSET", "GETNEXTLAYERSETLAYERNUMBER", "GETFIRSTLAYERSETLAYERNUMBER $l"}) {
        SCOPED_TRACE(line);
        Run(Wrap(std::string(line) + "\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax) << LastMacroErrorMessage();
    }
    // Past the last set there is no current set for the layer walk.
    Run(Wrap(std::string("GETFIRSTLAYERSET ") + kSetVars + "\nGETNEXTLAYERSET\nGETFIRSTLAYERSETLAYERNUMBER $l\n"));
    EXPECT_EQ(LastMacroError(), kMacroSyntax);
    // Three and five variables are the wrong number; in the last list there are four, but b lacks
    // its $ and is no variable.
    for (const std::string& args : {std::string("$a, $b, $c"), std::string("$a, $b, $c, $d, $e"),
                                    std::string("$a, b, $c, $d")}) {
        SCOPED_TRACE(args);
        Run(Wrap("GETFIRSTLAYERSET " + args + "\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax);
    }
}

TEST_F(LayerSetWalkTest, ADeleteDuringTheWalkEndsItWithZero)
{
    Add(new CLayerSet(GetLayerTable(), LSK_NORMAL), "One", {0});
    Add(new CLayerSet(GetLayerTable(), LSK_NORMAL), "Two", {1});
    Add(new CLayerSet(GetLayerTable(), LSK_NORMAL), "Three", {2});
    // The deleted set is not the current one, yet the layer step and both set steps give 0,
    // although "Three" still follows.
    Run(Wrap(std::string("SETGLOBAL $a = -1\nSETGLOBAL $b = -1\nSETGLOBAL $c = -1\nGETFIRSTLAYERSET ") + kSetVars +
             "\nGETFIRSTLAYERSETLAYERNUMBER $l\nLAYERSETS\nDELETE \"Two\"\nEND\n"
             "GETNEXTLAYERSETLAYERNUMBER\nSET $c = $$STATUS\nGETNEXTLAYERSET\nSET $a = $$STATUS\n"
             "GETNEXTLAYERSET\nSET $b = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("a"), 0);
    EXPECT_EQ(Number("b"), 0);
    EXPECT_EQ(Number("c"), 0);
    EXPECT_EQ(Sets().GetCount(), 2);
    // A fresh first call starts a new walk over the two sets that remain.
    EXPECT_EQ(Walked(), "One|1|1|1:1,;Three|1|3|1:3,;");
}

TEST_F(LayerSetWalkTest, DeleteByKindOnlyRemovesAndByCompositeNameResetsTheLayers)
{
    Composite("C1", {3, 4}, 0x51);
    Composite("C2", {5}, 0x52);
    Add(new CLayerSet(GetLayerTable(), LSK_NORMAL), "Kept", {0});
    // Deleting by kind removes both composites from the list but leaves their layers as they are,
    // so layer index 3 keeps its type and the key 0x51.
    Run(Wrap("LAYERSETS\nDELETE 2\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Sets().GetCount(), 1);
    EXPECT_EQ(Layer(3)->Type, LT_COMPOSITE);
    EXPECT_EQ(Layer(3)->Key, 0x51);

    Sets().RemoveByKind(LSK_NORMAL);
    Composite("C1", {3, 4}, 0x51);
    Composite("C2", {5}, 0x52);
    // Deleting a composite by name also sets its layers back to an undefined type and key -1. The
    // unknown name and the unknown kind 7 remove nothing and do not stop the run.
    Run(Wrap("STRSETGLOBAL $n, \"C1\"\nLAYERSETS\nDELETE $n\nDELETE \"none\"\nDELETE 7\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Sets().GetCount(), 1);
    EXPECT_FALSE(Sets().FindByNameText("C1"));
    EXPECT_EQ(Layer(3)->Type, LT_UNDEFINED);
    EXPECT_EQ(Layer(3)->Key, -1);
    EXPECT_EQ(Layer(4)->Type, LT_UNDEFINED);
    // This layer belongs to C2, so the reset reaches only the layers of the set that was named.
    EXPECT_EQ(Layer(5)->Type, LT_COMPOSITE);

    Add(new CLayerSet(GetLayerTable(), LSK_NORMAL), "N", {0});
    // DELETE takes the same numbers as CREATE: 0 removes the normal set and leaves the composite.
    Run(Wrap("LAYERSETS\nDELETE 0\nEND\n"));
    EXPECT_FALSE(Sets().FindByNameText("N"));
    EXPECT_TRUE(Sets().FindByNameText("C2"));
}
