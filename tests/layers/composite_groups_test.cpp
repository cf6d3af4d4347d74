// Composite layer groups applied to a layer table: a contiguous group keeps its place, scattered
// groups move to the top, a composite layer left out of every group becomes an undefined layer,
// and a layer joins one group only.
#include <string>
#include <vector>

#include "LayerFixture.h"
#include "layers/CompositeGroups.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTypes.h"

namespace {

class CompositeGroupsTest : public LayerTest {
protected:
    // Each name holds the layer's starting index, so a list of names read after a change shows
    // directly where every layer came from. The named count must not exceed the table's size, as
    // GetLayer's result is used unchecked.
    CLayerTable* Table(int named)
    {
        CLayerTable* t = NewTable();
        for (int i = 0; i < named; ++i)
            t->GetLayer(i)->SetLyrName(("L" + std::to_string(i)).c_str());
        return t;
    }
    static std::vector<std::string> Names(CLayerTable& t, int count)
    {
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i)
            out.push_back(t.GetLayer(i)->GetName());
        return out;
    }
};

TEST_F(CompositeGroupsTest, AContiguousGroupKeepsItsPlaceAndTakesItsMemberOrder)
{
    CLayerTable* t = Table(7);
    CCompositeGroups groups;
    // The 7 is the group's own number, not a layer or a count. AddMember then puts layers into
    // this group.
    groups.FindOrAddGroup(7);
    ASSERT_TRUE(groups.AddMember(5, true));
    ASSERT_TRUE(groups.AddMember(3, false));
    ASSERT_TRUE(groups.AddMember(4, true));
    // Contiguous is judged on the set of layers, not on the order they were added: 5, 3, 4 fill
    // the run 3 to 5 without a gap.
    ASSERT_TRUE(groups.IsContiguous());
    groups.ApplyToLayerTable(*t);
    // The group starts at its lowest layer, 3, and lays its members down in the order added: L5
    // goes to 3, L3 to 4 and L4 to 5.
    EXPECT_EQ(Names(*t, 7), (std::vector<std::string>{"L0", "L1", "L2", "L5", "L3", "L4", "L6"}));
    EXPECT_EQ(t->GetLayer(3)->Type, LT_COMPOSITE);
    // L3 was added with dark false and now sits at index 4, so the polarity has moved with its
    // layer.
    EXPECT_EQ(t->GetLayer(4)->Polarity, 0);
    EXPECT_EQ(t->GetLayer(5)->Polarity, 1);
    // The loop runs over the whole table, not just the seven named layers: a layer's number must
    // equal its index after the move.
    for (int i = 0; i < t->GetCount(); ++i)
        EXPECT_EQ(t->GetLayer(i)->number, i);
    // The composite sets are made again from the group: one set of the three layers in order.
    ASSERT_EQ(t->GetLayerSets()->CountByKind(LSK_COMPOSITE), 1);
    // The set holds the new positions in ascending order, not the numbers 5, 3, 4 that were passed
    // to AddMember.
    EXPECT_EQ(t->GetLayerSets()->FindByKind(LSK_COMPOSITE)->Members(), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(GetDesignEnv().Modified, 1);
}

TEST_F(CompositeGroupsTest, ScatteredGroupsMoveToTheTopAndTheOthersFollowInOrder)
{
    CLayerTable* t = Table(8);
    CCompositeGroups groups;
    groups.FindOrAddGroup(1);
    groups.AddMember(6, true);
    groups.AddMember(2, true);
    groups.FindOrAddGroup(2);
    groups.AddMember(4, false);
    EXPECT_FALSE(groups.IsContiguous());
    groups.ApplyToLayerTable(*t);
    // Group 1 gives 6 and 2, group 2 gives 4, then the ungrouped 0, 1, 3, 5 and 7 close up behind
    // them. A group of one layer still gets its own set, hence two sets.
    EXPECT_EQ(Names(*t, 8), (std::vector<std::string>{"L6", "L2", "L4", "L0", "L1", "L3", "L5", "L7"}));
    EXPECT_EQ(t->GetLayerSets()->CountByKind(LSK_COMPOSITE), 2);
}

TEST_F(CompositeGroupsTest, ACompositeLayerInNoGroupBecomesAnUndefinedDarkLayer)
{
    CLayerTable* t = Table(4);
    t->GetLayer(2)->Type = LT_COMPOSITE;
    // Polarity and key get values unlike the expected 1 and -1, so the checks below can only pass
    // if applying resets them.
    t->GetLayer(2)->Polarity = 0;
    t->GetLayer(2)->Key = 99;
    CCompositeGroups groups;
    groups.ApplyToLayerTable(*t);
    EXPECT_EQ(t->GetLayer(2)->Type, LT_UNDEFINED);
    EXPECT_EQ(t->GetLayer(2)->Polarity, 1);
    EXPECT_EQ(t->GetLayer(2)->Key, -1);
    EXPECT_EQ(t->GetLayerSets()->CountByKind(LSK_COMPOSITE), 0);
}

TEST_F(CompositeGroupsTest, ALayerJoinsOneGroupOnly)
{
    CCompositeGroups groups;
    EXPECT_FALSE(groups.AddMember(1, true));  // no group yet
    groups.FindOrAddGroup(1);
    EXPECT_TRUE(groups.AddMember(1, true));
    groups.FindOrAddGroup(2);
    // The refusal holds across groups and whatever the polarity, and it leaves the second group
    // empty.
    EXPECT_FALSE(groups.AddMember(1, false));
    EXPECT_TRUE(groups.Groups()[1].members.empty());
    // The addresses are compared, so a known number must give back the stored group itself rather
    // than a copy or a second entry.
    EXPECT_EQ(&groups.FindOrAddGroup(1), &groups.Groups()[0]);
}

TEST_F(CompositeGroupsTest, TheGroupsAreReadBackFromTheCompositeSets)
{
    CLayerTable* t = Table(6);
    CCompositeGroups groups;
    groups.FindOrAddGroup(5);
    groups.AddMember(1, true);
    groups.AddMember(2, false);
    groups.FindOrAddGroup(6);
    groups.AddMember(4, true);
    groups.ApplyToLayerTable(*t);

    CCompositeGroups read;
    // Only the table links the two objects, so groups, member order and polarity must all survive
    // in it. Both groups are gapless runs (1 and 2, then 4), so the layers keep their numbers and
    // can be compared directly.
    ASSERT_EQ(read.BuildFromLayerSets(*t), 2);
    ASSERT_EQ(read.Groups()[0].members.size(), 2u);
    EXPECT_EQ(read.Groups()[0].members[0].layer, 1);
    EXPECT_EQ(read.Groups()[0].members[1].dark, 0);
    EXPECT_EQ(read.Groups()[1].members[0].layer, 4);
}

}  // namespace
