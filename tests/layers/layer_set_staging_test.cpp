// The staging list of the layer-set dialogs and the MCM/LTCC stack-up the layer table proposes.
#include "LayerFixture.h"

#include <vector>

#include "appsvc/Env.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerSetStaging.h"
#include "layers/LayerTypes.h"
#include "layers/LtccStackup.h"
#include "layers/NavigatorUpdates.h"

namespace {

// Checks how layer sets are collected in a staging list and then put into the table's own list,
// and which layers ScanLayerTable proposes for a stack-up and in what order. The tests reach one
// staging object through LayerSetStaging(), so a test that uses it calls Reset first, which
// empties it and picks the kind of set FindOrCreate makes. Apply or Commit then replaces the
// matching sets of the table. The navigator counter is registered by pointer, which TearDown
// clears.
struct CountingNavigator final : INavigatorUpdates {
    void UpdateLayerSets() override { ++layerSets; }
    int layerSets = 0;
};

class LayerSetStagingTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        table = NewTable();
        // Layers 0 to 3 are copper and 4 and 5 are NC, so a drill set has both sorts to tell
        // apart.
        for (int n = 0; n < 4; ++n)
            table->GetLayer(n)->Type = LT_INNER;
        table->GetLayer(4)->Type = LT_NC;
        table->GetLayer(5)->Type = LT_NC;
    }
    void TearDown() override
    {
        SetNavigatorUpdates(nullptr);
        LayerTest::TearDown();
    }
    CLayerTable* table = nullptr;
};

TEST_F(LayerSetStagingTest, FindOrCreateByNameWithoutCaseAndByMode)
{
    CLayerSetStaging& staging = LayerSetStaging();
    staging.Reset(CLayerSetStaging::kNormal);
    CLayerSet* a = staging.FindOrCreate(*table, "Outer");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->kind, LSK_NORMAL);
    // The same object comes back for the other spelling, and the count stays at 1.
    EXPECT_EQ(staging.FindOrCreate(*table, "OUTER"), a);
    EXPECT_EQ(staging.Count(), 1);
    staging.AddLayerToFirst(2);
    EXPECT_EQ(a->members, std::vector<int>{2});

    staging.Reset(CLayerSetStaging::kDrill);
    // Reset unstages the set behind `a`, so that pointer is not used again from here on.
    EXPECT_EQ(staging.Count(), 0);
    staging.AddLayerToFirst(1);  // nothing staged: nothing happens
    CLayerSet* d = staging.FindOrCreate(*table, "vias");
    ASSERT_NE(dynamic_cast<CDrillLayerSet*>(d), nullptr);
    // -1 means that no drill layer has been chosen yet.
    EXPECT_EQ(static_cast<CDrillLayerSet*>(d)->drillLayer, -1);
    d->AddLayer(4);
    d->AddLayer(5);  // of two NC layers the later is the drill layer
    d->AddLayer(1);
    EXPECT_EQ(static_cast<CDrillLayerSet*>(d)->drillLayer, 5);
    // NC layers do not become members: 4 was taken as the drill layer, 5 replaced it, and the
    // inner layer 1 alone is listed.
    EXPECT_EQ(d->members, std::vector<int>{1});

    staging.Reset(CLayerSetStaging::kPanel);
    EXPECT_EQ(staging.FindOrCreate(*table, "p")->kind, LSK_PANEL);
    staging.Reset(CLayerSetStaging::kComposite);
    // Composite mode stages nothing and returns null, so a caller must check the pointer before
    // adding layers.
    EXPECT_EQ(staging.FindOrCreate(*table, "c"), nullptr);
    EXPECT_EQ(staging.Count(), 0);
}

TEST_F(LayerSetStagingTest, ApplyReplacesTheKindAndMarksTheDesign)
{
    CountingNavigator navigator;
    SetNavigatorUpdates(&navigator);
    CLayerSetList& sets = *table->GetLayerSets();
    sets.Create(LSK_NORMAL, "old")->AddLayer(0);
    sets.Create(LSK_DRILL, "keep")->AddLayer(4);
    // Cleared after the Create calls, so the 1 checked below can come only from what follows.
    GetDesignEnv().Modified = 0;

    CLayerSetStaging& staging = LayerSetStaging();
    staging.Reset(CLayerSetStaging::kNormal);
    staging.FindOrCreate(*table, "first")->AddLayer(1);
    staging.FindOrCreate(*table, "second")->AddLayer(3);
    staging.Apply(*table, LSK_NORMAL);

    EXPECT_EQ(staging.Count(), 0);
    ASSERT_EQ(sets.GetCount(), 3);
    // "old" was of the kind applied and is gone. The drill set stays, and the staged sets follow
    // it in the order they were staged.
    EXPECT_STREQ(sets.GetAt(0)->GetNameText(), "keep");
    EXPECT_STREQ(sets.GetAt(1)->GetNameText(), "first");
    EXPECT_STREQ(sets.GetAt(2)->GetNameText(), "second");
    // Sets in the table's list carry an id of their own, and 0 is not used for these.
    EXPECT_NE(sets.GetAt(1)->id, 0u);
    EXPECT_NE(sets.GetAt(1)->id, sets.GetAt(2)->id);
    EXPECT_EQ(GetDesignEnv().Modified, 1);
    EXPECT_EQ(navigator.layerSets, 1);
}

TEST_F(LayerSetStagingTest, PanelCommitReplacesTheOwnersSetOnly)
{
    CLayerSetList& sets = *table->GetLayerSets();
    sets.Create(LSK_PANEL, "pane")->AddLayer(0);
    sets.Create(LSK_PANEL, "other")->AddLayer(1);
    STRID owner = StringId("pane");
    CLayerSetStaging& staging = LayerSetStaging();
    // The owner's name narrows what Commit replaces: both sets in the table are panel sets, yet
    // "other" survives.
    staging.Reset(CLayerSetStaging::kPanel, &owner);
    staging.FindOrCreate(*table, "pane")->AddLayer(2);
    staging.Commit(*table);
    ASSERT_EQ(sets.GetCount(), 2);
    EXPECT_STREQ(sets.GetAt(0)->GetNameText(), "other");
    EXPECT_EQ(sets.GetAt(1)->members, std::vector<int>{2});
}

// Layer types of the table's first slots; the rest stay undefined.
std::vector<int> Proposal(CLayerTable& t, const std::vector<int>& types)
{
    // Types fill the slots from 0 up, so a number in the result is also a position in the list of
    // types given.
    for (std::size_t i = 0; i < types.size(); ++i)
        t.GetLayer(static_cast<int>(i))->Type = types[i];
    return ScanLayerTable(t);
}

TEST_F(LayerSetStagingTest, ScanLayerTableProposals)
{
    struct Case {
        std::vector<int> types;
        std::vector<int> rows;
    };
    // Rows come in stack order, not table order. In the third case plane 2 starts, NC layer 1 and
    // copper layer 4 follow, then insulator 3 and Bottom 0. Silk and NC alone, as in the last
    // case, give no proposal.
    const Case cases[] = {
        {{LT_TOP, LT_INSULATOR, LT_INNER, LT_NC, LT_BOTTOM}, {0, 1, 2, 3, 4}},
        // No dielectric left after Inner: the loop ends expecting one, so Bottom stays out.
        {{LT_TOP, LT_BOTTOM, LT_INSULATOR, LT_INNER}, {0, 2, 3}},
        // Without a Top layer the first copper layer other than Bottom starts it.
        {{LT_BOTTOM, LT_NC, LT_PLANE_POS, LT_INSULATOR, LT_PLANE_NEG}, {2, 1, 4, 3, 0}},
        {{LT_SILK_TOP, LT_NC}, {}},
    };
    for (const Case& c : cases) {
        // A new table for each case, because a shorter list of types would leave the later slots
        // of the case before in place.
        CLayerTable* t = NewTable();
        EXPECT_EQ(Proposal(*t, c.types), c.rows);
    }
}

}  // namespace
