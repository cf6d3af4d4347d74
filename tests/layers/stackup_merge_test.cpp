// Taking a loaded stack-up's parts over: the structure test, the impedance merge (a reference to
// a set the design lacks comes over onto a silk layer only, as a copy of its own), and the
// entries of a named set replaced by sort.
#include <string>
#include <vector>

#include "LayerFixture.h"
#include "core/StringTable.h"
#include "layers/Stackup.h"
#include "layers/StackupMerge.h"
#include "layers/StackupSections.h"

using namespace pxdb;

namespace {

// Builds small stack-ups by hand and checks how parts of a loaded one are taken over into the
// design. NewStackup makes a stack-up with one group, and the tests use it for the design's side
// and for the loaded side alike. What is handed to SetDesignStackup or DesignReqSets is shared
// state outside the tests, so TearDown resets it. The two merge tests let go of the loaded side in
// the end, since what the design received has to stand without it.
STRID Id(const char* t) { return StringId(t); }

// The caller owns the result until it is passed to SetDesignStackup. Layers are linked in the
// order given, and the sequence numbers are stored as they stand, so a test can make the two
// disagree.
CStackup* NewStackup(const std::vector<std::pair<const char*, int>>& layers, const char* group = "G")
{
    auto* st = new CStackup("S", 0, 0, 0, kMeasuredLaminate, nullptr);
    auto* g = new CStackupGroup(group, 0, 0, 0, nullptr);
    for (const auto& [name, seq] : layers)
        g->layers.AddTail(new CStackupLayer(name, 0, 0, 0, seq, nullptr));
    st->groups.AddTail(g);
    return st;
}

class StackupMergeTest : public LayerTest {
protected:
    // The design's stack-up and requirement sets outlive a test, so they are cleared here, before
    // the base class takes down its own part.
    void TearDown() override
    {
        ResetDesignStackup();
        LayerTest::TearDown();
    }
};

TEST_F(StackupMergeTest, StructureMeansGroupsAndLayersByNameAndSequence)
{
    struct Case {
        std::vector<std::pair<const char*, int>> layers;
        const char* group;
        bool same;
    };
    // Apart from the first, each case differs from the design in one respect: B at sequence 3
    // instead of 2, the two names swapped, a layer fewer, another group name.
    const Case cases[] = {
        {{{"A", 1}, {"B", 2}}, "G", true},
        {{{"A", 1}, {"B", 3}}, "G", false},
        {{{"B", 1}, {"A", 2}}, "G", false},
        {{{"A", 1}}, "G", false},
        {{{"A", 1}, {"B", 2}}, "H", false},
    };
    // Neither stack-up becomes the design's here. Both are only compared, so the test deletes them
    // itself.
    std::unique_ptr<CStackup> design(NewStackup({{"A", 1}, {"B", 2}}));
    for (const Case& c : cases) {
        std::unique_ptr<CStackup> loaded(NewStackup(c.layers, c.group));
        EXPECT_EQ(StackupStructureMatches(loaded.get(), design.get()), c.same) << c.layers.size() << c.group;
    }
    EXPECT_FALSE(StackupStructureMatches(nullptr, design.get()));
    EXPECT_FALSE(StackupStructureMatches(design.get(), nullptr));
}

TEST_F(StackupMergeTest, AReferenceToASetTheDesignLacksComesOverOntoASilkLayerAsACopy)
{
    // The layer types decide the outcome below. Both stack-ups have the same names and sequences,
    // and only SILK is a silk layer.
    CLayerTable* table = NewTable();
    SetCurrentLayerTable(table);
    table->GetLayer(0)->LyrName = "TOP";
    table->GetLayer(0)->Type = LT_TOP;
    table->GetLayer(1)->LyrName = "SILK";
    table->GetLayer(1)->Type = LT_SILK_TOP;
    SetDesignStackup(NewStackup({{"TOP", 1}, {"SILK", 2}}));
    {
        CStackupLoadModel loaded;
        loaded.stackup.reset(NewStackup({{"TOP", 1}, {"SILK", 2}}));
        auto* mat = new CReqSet(Id("MAT"));
        CReqSetProperty p;
        p.text = Id("ink");
        mat->AddEntry(kReqSetGeneral, Id("MATERIAL"))->AddProperty(p);
        auto* imp = new CReqSet(Id("IMP"));
        // Added with type 0; the set found in the design afterwards has an entry of type
        // IMPEDANCE.
        imp->AddEntry(kReqSetImpedance, 0);
        loaded.reqSets.AddTail(mat);
        loaded.reqSets.AddTail(imp);
        // MAT goes ahead of IMP on both layers. The order matters on TOP, where the walk stops at
        // the first set the design lacks and so does not get as far as IMP.
        for (CStackupLayer* l : loaded.stackup->FirstGroup()->layers) {
            l->reqSets.AddTail(mat);
            l->reqSets.AddTail(imp);
        }
        MergeImpedanceSpecs(loaded.stackup.get(), loaded.reqSets);
    }
    // The load model is gone; what came over is the design's own.
    CStackupLayer* top = DesignStackup()->FirstGroup()->layers.GetHead()->value;
    CStackupLayer* silk = DesignStackup()->FirstGroup()->layers.GetTail()->value;
    // With false the lookup does not create the set, so a result other than null shows that the
    // merge brought it in.
    CReqSet* imp = FindReqSet(Id("IMP"), false);
    CReqSet* mat = FindReqSet(Id("MAT"), false);
    ASSERT_NE(imp, nullptr);
    ASSERT_NE(mat, nullptr);
    EXPECT_EQ(imp->entries.GetHead()->value->type, Id("IMPEDANCE"));
    // TOP: MAT, which the design lacks, ends its references before IMP.
    EXPECT_TRUE(top->reqSets.IsEmpty());
    EXPECT_EQ(silk->reqSets.GetCount(), 2);
    EXPECT_TRUE(silk->References(mat));
    EXPECT_TRUE(silk->References(imp));
    ASSERT_EQ(mat->entries.GetCount(), 1);
    // Read after the load model was destroyed, so the entry and its property have to be the
    // design's own.
    EXPECT_EQ(mat->entries.GetHead()->value->properties.GetHead()->value->text, Id("ink"));
    EXPECT_NE(StackupSectionsText().find("ink"), std::string::npos);
}

TEST_F(StackupMergeTest, EntriesOfTheSortAreReplacedAndTheRestStay)
{
    SetDesignStackup(NewStackup({{"A", 1}}));
    auto* design = new CReqSet(Id("N"));
    design->AddEntry(kReqSetGeneral, Id("INSTRUCTION"));
    design->AddEntry(kReqSetCompliance, Id("ROHS"));
    // The design's list takes the set over, so the test does not delete it.
    DesignReqSets().AddTail(design);
    TList<CReqSet*> loaded;
    auto* from = new CReqSet(Id("N"));
    from->AddEntry(kReqSetCompliance, Id("WEEE"));
    from->AddEntry(kReqSetGeneral, Id("STANDARD"));
    loaded.AddTail(from);
    // Only compliance entries are exchanged: ROHS goes and WEEE comes in, while INSTRUCTION stays
    // although the loaded set has a general entry too.
    ReplaceSpecEntries(Id("N"), kSpecEntriesCompliance, loaded);
    std::vector<std::string> kinds;
    for (CReqSetEntry* e : design->entries)
        kinds.push_back(std::string(e->GetKindName()) + ":" + StringPtr(e->type));
    EXPECT_EQ(kinds, (std::vector<std::string>{"General:INSTRUCTION", "Compliance:WEEE"}));
    // The entry is moved, not copied: of the two loaded entries only STANDARD is left in the
    // source set.
    EXPECT_EQ(from->entries.GetCount(), 1);
    loaded.DeleteAllObjects();
    // A set the design lacks comes in at the head, attached to the stack-up.
    TList<CReqSet*> more;
    auto* fresh = new CReqSet(Id("NEW"));
    fresh->AddEntry(kReqSetGeneral, Id("OTHER"));
    more.AddTail(fresh);
    ReplaceSpecEntries(Id("NEW"), kSpecEntriesNotes, more);
    EXPECT_EQ(DesignReqSets().GetHead()->value->name, Id("NEW"));
    EXPECT_TRUE(DesignStackup()->References(DesignReqSets().GetHead()->value));
    // Here too the entry moves out. The emptied set still belongs to the local list, which deletes
    // it on the next line.
    EXPECT_TRUE(fresh->entries.IsEmpty());
    more.DeleteAllObjects();
}

}  // namespace
