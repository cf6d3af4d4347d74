// Layer Set Setup and MCM/LTCC Setup: the lists and trees they show, naming and moving layers,
// what OK stages and applies, the stack-up checks, and commands 2215, 2216 and 2245 with the
// window's scripted answers.
#include <functional>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerSetStaging.h"
#include "shell/Dispatcher.h"
#include "shell/LayerSetSetup.h"
#include "shell/LtccSetup.h"
#include "shell/WindowDialogs.h"

namespace {

using Item = CLayerSetSetupModel::TreeItem;

// Stands in for the user at both dialogs: a script edits the model, then `ok` decides between OK
// and Cancel. `shown` counts both dialogs together, so an unchanged count proves that a command
// stopped before opening one.
struct SetDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowLayerSetSetup(CLayerSetSetupModel& model) override
    {
        ++shown;
        if (setScript)
            setScript(model);
        // Cancel returns without calling the model's Ok, so the script's edits stay in the model.
        if (!ok)
            return false;
        model.Ok();
        return true;
    }
    bool ShowLtccSetup(CLtccSetupModel& model) override
    {
        ++shown;
        if (ltccScript)
            ltccScript(model);
        // Unlike the layer set dialog, this one can be refused: the result is true only if the
        // model accepts the stack-up.
        return ok && model.Ok();
    }
    std::function<void(CLayerSetSetupModel&)> setScript;
    std::function<void(CLtccSetupModel&)> ltccScript;
    bool ok = true;
    int shown = 0;
};

// Gives each test seven typed layers and the scripted dialogs. Layer indices start at 0 while
// names and shown numbers start at 1, so index 4 is the second NC layer, shown as "5 n5".
class LayerSetSetupTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        shelltest::ShellTest::SetUp();
        // 1 Top, 2 NC, 3 Inner, 4 Silk, 5 NC, 6 Bottom, 7 Insulator
        const int types[] = {LT_TOP, LT_NC, LT_INNER, LT_SILK_TOP, LT_NC, LT_BOTTOM, LT_INSULATOR};
        for (int i = 0; i < 7; ++i) {
            m_table->GetLayer(i)->Type = types[i];
            m_table->GetLayer(i)->SetLyrName(("n" + std::to_string(i + 1)).c_str());
        }
        SetWindowDialogs(&dialogs);
        // Drops earlier messages and answers, so the box checks see only what the test itself
        // caused.
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        SetWindowDialogs(nullptr);
        shelltest::ShellTest::TearDown();
    }
    CLayerSetList& Sets() { return *m_table->GetLayerSets(); }
    std::string LastMessage() const
    {
        const auto m = Boxes();
        return m.empty() ? std::string() : m.back().request.text;
    }
    // Drops take a list row, not a layer, and the two differ once the list leaves layers out: in
    // drill mode layer 4 stands in row 3. Gives -1 for a layer that is not listed.
    int ListRow(const CLayerSetSetupModel& m, int layer) const
    {
        const auto& list = m.ListLayers();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i] == layer)
                return static_cast<int>(i);
        return -1;
    }
    SetDialogs dialogs;
};

TEST_F(LayerSetSetupTest, DrillModeListsNcAndCopperAndTheLaterNcIsTheDrillLayer)
{
    CLayerSetSetupModel model(*m_table, LayerSetStaging(), CLayerSetStaging::kDrill);
    ASSERT_TRUE(model.Open());
    EXPECT_EQ(model.Caption(), "Layer Set Setup for Blind/Buried Vias");
    EXPECT_FALSE(model.ColourBarSwitchEnabled());
    // Silk (3) and Insulator (6) are left out.
    EXPECT_EQ(model.ListLayers(), (std::vector<int>{0, 1, 2, 4, 5}));
    EXPECT_EQ(model.LayerText(4), "5 n5");
    EXPECT_EQ(model.TypeText(4), "NC");
    // Answers are queued before the call that prompts for them. The blank is taken out of the
    // name, so "bv 1" becomes "bv1".
    HeadlessUiPort().PushStringAnswer(std::string("bv 1"));
    ASSERT_TRUE(model.NewLayerSet());
    EXPECT_EQ(model.Sets()[0].name, "bv1");
    // Both NC layers, 1 and then 4, go into the set. Layer 4 ends up as the drill layer, and layer
    // 1 appears nowhere in the result, whose members are just the copper layers 0 and 2.
    for (int layer : {2, 1, 0, 4})
        ASSERT_TRUE(model.DropListOnTree(ListRow(model, layer), {0, -1}));
    model.Ok();
    ASSERT_EQ(LayerSetStaging().Count(), 1);
    const auto* set = dynamic_cast<const CDrillLayerSet*>(LayerSetStaging().GetAt(0));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->drillLayer, 4);
    EXPECT_EQ(set->members, (std::vector<int>{0, 2}));
    // Nothing was applied to the table, so the staged set is removed here rather than left for a
    // later user of the staging.
    LayerSetStaging().Clear();
}

TEST_F(LayerSetSetupTest, NamingAsksAgainForATreeNameAndStopsAtAnotherKindsName)
{
    // A drill set is not shown in the normal mode's tree, but its name still counts as taken.
    Sets().Create(LSK_DRILL, "Vias");
    CLayerSetSetupModel model(*m_table, LayerSetStaging(), CLayerSetStaging::kNormal);
    ASSERT_TRUE(model.Open());
    EXPECT_EQ(model.Caption(), "Layer Set Setup");
    EXPECT_TRUE(model.Sets().empty());
    HeadlessUiPort().PushStringAnswer(std::string("a b"));
    ASSERT_TRUE(model.NewLayerSet());
    EXPECT_EQ(model.Sets()[0].name, "ab");
    // Names are compared without regard to case, so "AB" collides with "ab". The same call then
    // prompts again and takes "cd", hence two queued answers.
    HeadlessUiPort().PushStringAnswer(std::string("AB"));
    HeadlessUiPort().PushStringAnswer(std::string("cd"));
    ASSERT_TRUE(model.NewLayerSet());
    EXPECT_EQ(Boxes().front().request.text, "Layer Set \"AB\" already exists.");
    EXPECT_EQ(model.Sets()[1].name, "cd");
    // A name held by a set of another kind ends the call at once, without a second prompt.
    HeadlessUiPort().PushStringAnswer(std::string("Vias"));
    EXPECT_FALSE(model.NewLayerSet());
    EXPECT_EQ(LastMessage(), "Layer Set name \"Vias\" already in use.");
    EXPECT_FALSE(model.NewLayerSet());  // headless, unscripted: the prompt is cancelled
    EXPECT_EQ(model.Sets().size(), 2u);

    EXPECT_FALSE(model.DeleteLayerSetEnabled());
    // A tree item is a set index and a child index; child -1 means the set itself. Here that is
    // "cd".
    model.Select({1, -1});
    EXPECT_TRUE(model.DeleteLayerSetEnabled());
    model.DeleteLayerSet();
    ASSERT_EQ(model.Sets().size(), 1u);
    EXPECT_EQ(model.Sets()[0].name, "ab");
}

TEST_F(LayerSetSetupTest, DropsMovesAndALayerDroppedTwiceIsHeldOnce)
{
    Sets().Create(LSK_NORMAL, "one");
    Sets().Create(LSK_NORMAL, "two")->AddLayer(6);
    CLayerSetSetupModel model(*m_table, LayerSetStaging(), CLayerSetStaging::kNormal);
    ASSERT_TRUE(model.Open());
    ASSERT_EQ(model.Sets().size(), 2u);
    EXPECT_FALSE(model.DropListOnTree(0, {}));  // no target
    ASSERT_TRUE(model.DropListOnTree(ListRow(model, 2), {0, -1}));
    // A drop on a child inserts in front of it, while a drop on the set item names no position.
    ASSERT_TRUE(model.DropListOnTree(ListRow(model, 0), {0, 0}));  // before layer 3
    EXPECT_EQ(model.Sets()[0].layers, (std::vector<int>{0, 2}));
    // The set holds {0, 2}. Layer 2 leaves its old place and goes in before child 0, giving {2,
    // 0}, and the selection follows it.
    ASSERT_TRUE(model.DropListOnTree(ListRow(model, 2), {0, 0}));  // again: held once, at the drop
    EXPECT_EQ(model.Sets()[0].layers, (std::vector<int>{2, 0}));
    EXPECT_EQ(model.Selected().set, 0);
    EXPECT_EQ(model.Selected().child, 0);
    EXPECT_EQ(model.ListLayers().size(), static_cast<std::size_t>(m_table->GetCount()));  // normal mode keeps rows

    EXPECT_FALSE(model.MoveInTree({0, -1}, {1, -1}));  // a set item is no drag source
    // Child 1 of the first set is layer 0. It goes in front of layer 6 in the second set and
    // leaves the first, unlike a drop from the list, which only adds.
    ASSERT_TRUE(model.MoveInTree({0, 1}, {1, 0}));
    EXPECT_EQ(model.Sets()[0].layers, std::vector<int>{2});
    EXPECT_EQ(model.Sets()[1].layers, (std::vector<int>{0, 6}));
    ASSERT_TRUE(model.DropListOnTree(ListRow(model, 2), {1, -1}));
    // The second set already holds layer 2, so the move takes it out of the first set and places
    // it before layer 0 without a duplicate.
    ASSERT_TRUE(model.MoveInTree({0, 0}, {1, 0}));  // onto a set that holds it: once
    EXPECT_TRUE(model.Sets()[0].layers.empty());
    EXPECT_EQ(model.Sets()[1].layers, (std::vector<int>{2, 0, 6}));
    // Dropping a tree item on the list removes it from its set; child 2 is layer 6.
    ASSERT_TRUE(model.DropTreeOnList({1, 2}));
    EXPECT_EQ(model.Sets()[1].layers, (std::vector<int>{2, 0}));

    model.Ok();
    // Ok only stages the sets; this step writes those of the normal kind to the table. The emptied
    // set "one" is kept, so the count stays 2.
    LayerSetStaging().Apply(*m_table, LSK_NORMAL);
    ASSERT_EQ(Sets().GetCount(), 2);
    EXPECT_STREQ(Sets().GetAt(1)->GetNameText(), "two");
    EXPECT_EQ(Sets().GetAt(1)->members, (std::vector<int>{0, 2}));  // sorted
}

TEST_F(LayerSetSetupTest, PanelModeMovesRowsBetweenListAndSet)
{
    Sets().Create(LSK_PANEL, "other")->AddLayer(3);
    STRID owner = 0;
    // Panel mode asks for the set's name inside Open, so the answer must be waiting before that
    // call.
    HeadlessUiPort().PushStringAnswer(std::string("pane"));
    CLayerSetSetupModel model(*m_table, LayerSetStaging(), true, &owner);
    ASSERT_TRUE(model.Open());
    EXPECT_EQ(model.Caption(), "Layer Set Setup for Virtual Panels");
    EXPECT_FALSE(model.NewLayerSetEnabled());
    // Only the new set is in the tree; the existing panel set "other" is not offered for editing.
    ASSERT_EQ(model.Sets().size(), 1u);
    EXPECT_EQ(ListRow(model, 3), -1);  // in another panel set
    const std::size_t rows = model.ListLayers().size();
    // In this mode a layer is either in the list or in the set, so the drop takes its row away.
    ASSERT_TRUE(model.DropListOnTree(ListRow(model, 2), {0, -1}));
    EXPECT_EQ(ListRow(model, 2), -1);
    EXPECT_EQ(model.ListLayers().size(), rows - 1);
    ASSERT_TRUE(model.DropTreeOnList({0, 0}));
    EXPECT_EQ(model.ListLayers()[static_cast<std::size_t>(model.SelectedListRow())], 2);
    EXPECT_EQ(ListRow(model, 2), 2);  // back in layer order (0, 1, 2, 4, ...)
    ASSERT_TRUE(model.DropListOnTree(ListRow(model, 5), {0, -1}));
    model.Ok();
    // Ok hands the new set's name back to the caller through the pointer given to the constructor.
    EXPECT_EQ(owner, StringId("pane"));
    // The new set is added beside "other", which keeps its place at index 0.
    LayerSetStaging().Commit(*m_table);
    ASSERT_EQ(Sets().GetCount(), 2);
    EXPECT_EQ(Sets().GetAt(1)->kind, LSK_PANEL);
    EXPECT_EQ(Sets().GetAt(1)->members, std::vector<int>{5});

    // Creating at once with the prompt cancelled ends the dialog.
    STRID none = 0;
    CLayerSetSetupModel cancelled(*m_table, LayerSetStaging(), true, &none);
    EXPECT_FALSE(cancelled.Open());
}

TEST_F(LayerSetSetupTest, CommandsApplyOnOkOnlyAndDrillSetsYieldToAValidStackup)
{
    Sets().Create(LSK_NORMAL, "keep")->AddLayer(0);
    // Cleared so that the checks below show whether a command marked the design as changed.
    GetDesignEnv().Modified = 0;
    dialogs.setScript = [](CLayerSetSetupModel& m) {
        m.Select({0, -1});
        m.DeleteLayerSet();
    };
    dialogs.ok = false;
    DispatchCommand(2215);
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_EQ(Sets().GetCount(), 1);  // Cancel applies nothing
    EXPECT_EQ(GetDesignEnv().Modified, 0);
    dialogs.ok = true;
    DispatchCommand(2215);
    EXPECT_EQ(Sets().GetCount(), 0);
    EXPECT_EQ(GetDesignEnv().Modified, 1);

    CLayerSet* mcm = Sets().Create(LSK_MCM, kLtccStackupName);
    // Top, Insulator, Bottom: a dielectric between two conductors, listed from top to bottom,
    // makes the stack-up valid.
    for (int n : {0, 6, 5})
        mcm->AddLayer(n);
    ASSERT_TRUE(mcm->IsValid());
    DispatchCommand(2216);
    // Still 2 from the two runs of 2215: the command warned instead of opening its dialog.
    EXPECT_EQ(dialogs.shown, 2);
    EXPECT_EQ(LastMessage(), "Blind/Buried vias not compatible with MCM/LTCC technology.");
    // Top now lies directly on Bottom with no dielectric between them.
    mcm->members = {0, 5};  // no longer valid: the dialog opens
    dialogs.setScript = nullptr;
    DispatchCommand(2216);
    EXPECT_EQ(dialogs.shown, 3);
}

TEST_F(LayerSetSetupTest, LtccProposesOffersUnlistedLayersAndRefusesAnInvalidOk)
{
    // Layers 1-7: Top, NC, Inner, Silk, NC, Bottom, Insulator.
    CLtccSetupModel model(*m_table);
    model.Open();
    // The proposal alternates conductor and dielectric from Top to Bottom. Silk (3) is skipped,
    // and Insulator (6) comes after Bottom, so it is not reached.
    EXPECT_EQ(model.Rows(), (std::vector<int>{0, 1, 2, 4, 5}));
    EXPECT_EQ(model.RowText(0), "L1:n1");
    EXPECT_EQ(model.Choices(1), (std::vector<int>{1, 6}));  // NC 5 stands in the list already
    // A row offers its own layer and the unlisted ones that fit it. The other conductors, 2 and 5,
    // are both listed, so only Top itself is left.
    EXPECT_EQ(model.Choices(0), std::vector<int>{0});
    // Refused because layer 4 already stands in another row; the next call would put an NC layer
    // in a conductor's row.
    EXPECT_FALSE(model.Replace(1, 4));
    EXPECT_FALSE(model.Replace(0, 1));
    ASSERT_TRUE(model.Replace(1, 6));
    EXPECT_EQ(model.RowType(1), LT_INSULATOR);
    GetDesignEnv().Modified = 0;
    // This model's Ok writes straight to the table, with no staging step to follow.
    ASSERT_TRUE(model.Ok());
    CLayerSet* set = Sets().FindByKind(LSK_MCM);
    ASSERT_NE(set, nullptr);
    EXPECT_STREQ(set->GetNameText(), "MCM/LTCC_Stackup");
    // The stack-up keeps its row order, since the order carries the meaning; normal sets are
    // sorted instead.
    EXPECT_EQ(set->members, (std::vector<int>{0, 6, 2, 4, 5}));
    EXPECT_EQ(GetDesignEnv().Modified, 1);

    CLtccSetupModel again(*m_table);
    again.Open();  // the stored stack-up is valid: shown as stored
    EXPECT_EQ(again.Rows(), set->members);
    // The first call empties the rows and turns the button into "Reset". The second brings back
    // the proposal scanned from the layer table, with layer 1 in row 1, not the stored stack-up
    // with layer 6 there.
    again.ClearOrReset();
    EXPECT_STREQ(again.ClearText(), "Reset");
    again.ClearOrReset();
    EXPECT_STREQ(again.ClearText(), "Clear");
    EXPECT_EQ(again.Rows(), (std::vector<int>{0, 1, 2, 4, 5}));
    again.ClearOrReset();
    ASSERT_TRUE(again.Ok());  // no rows: the stack-up is removed
    EXPECT_EQ(Sets().FindByKind(LSK_MCM), nullptr);

    // A stored stack-up that breaks the rule is replaced by the proposal, with the warning.
    Sets().Create(LSK_MCM, kLtccStackupName)->members = {0, 2};
    // The stored set {0, 2} has Top directly on Inner with no dielectric between them.
    CLtccSetupModel broken(*m_table);
    broken.Open();
    EXPECT_EQ(LastMessage(), "Existing stackup not valid.\nCurrent layer table scanned.");
    EXPECT_EQ(broken.Rows(), (std::vector<int>{0, 1, 2, 4, 5}));
}

TEST_F(LayerSetSetupTest, LtccOkWarnsOnAnInvalidStackupAndStaysOpen)
{
    m_table->GetLayer(5)->Type = LT_INNER;  // no Bottom: the proposal ends on a dielectric
    CLtccSetupModel model(*m_table);
    model.Open();
    // With no Bottom layer to stop at, the scan runs on to the last layer and takes in Insulator
    // (6).
    ASSERT_EQ(model.Rows(), (std::vector<int>{0, 1, 2, 4, 5, 6}));
    GetDesignEnv().Modified = 0;
    // The refusal leaves the table without a stack-up and the design unmarked, so the user can go
    // on editing.
    EXPECT_FALSE(model.Ok());
    EXPECT_EQ(LastMessage(), kLtccInvalidOnOkWarning);
    EXPECT_EQ(Sets().FindByKind(LSK_MCM), nullptr);
    EXPECT_EQ(GetDesignEnv().Modified, 0);
}

TEST_F(LayerSetSetupTest, LtccCommandYieldsToAValidDrillSet)
{
    CLayerSet* drill = Sets().Create(LSK_DRILL, "bv");
    // One NC layer and one copper layer are enough for a valid drill set.
    drill->AddLayer(1);
    drill->AddLayer(0);
    ASSERT_TRUE(drill->IsValid());
    DispatchCommand(2245);
    EXPECT_EQ(dialogs.shown, 0);
    EXPECT_EQ(LastMessage(), "MCM/LTCC technology not compatible with Blind/Buried vias.");
    // With the conflicting drill set gone, the same command reaches its dialog.
    Sets().Remove(drill);
    dialogs.ok = false;
    DispatchCommand(2245);
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_EQ(Sets().FindByKind(LSK_MCM), nullptr);  // Cancel changes nothing
    dialogs.ok = true;
    // No script is set, so OK accepts the proposal as it stands, and that is what gets stored.
    DispatchCommand(2245);
    ASSERT_NE(Sets().FindByKind(LSK_MCM), nullptr);
}

}  // namespace
