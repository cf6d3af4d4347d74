// Setup > Composites: the free layers and composites it shows, the refusal of a layer with clear
// items, composite numbers, member order and polarity reaching the groups, and command 2210 with
// the dialog's answer.
#include <algorithm>
#include <functional>
#include <vector>

#include "ShellFixture.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "model/DbItem.h"
#include "shell/CompositeSetup.h"
#include "shell/Dispatcher.h"
#include "shell/WindowDialogs.h"

namespace {

// Plays the user of the composite dialog: it counts the call, lets answer edit the model in place
// and returns ok as the button pressed. The edits are made even when ok is false, so a test can
// show that Cancel discards them.
struct CompositeDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowCompositeSetup(CCompositeSetupModel& model) override
    {
        ++shown;
        if (answer)
            answer(model);
        return ok;
    }
    // May be left empty; the model then goes back as it came.
    std::function<void(CCompositeSetupModel&)> answer;
    bool ok = true;
    int shown = 0;
};

class CompositeSetupTest : public shelltest::ShellTest {
protected:
    // The base comes first because it provides m_table. The names are one ahead of the indices,
    // index 2 being "L3", so a layer that changes place can be followed by its name.
    void SetUp() override
    {
        shelltest::ShellTest::SetUp();
        for (int i = 0; i < 6; ++i)
            m_table->GetLayer(i)->SetLyrName(("L" + std::to_string(i + 1)).c_str());
        SetWindowDialogs(&dialogs);
        HeadlessUiPort().Clear();
    }
    // The dialogs object dies with the fixture, so the program's pointer to it is taken away
    // first.
    void TearDown() override
    {
        SetWindowDialogs(nullptr);
        shelltest::ShellTest::TearDown();
    }
    CompositeDialogs dialogs;
};

TEST_F(CompositeSetupTest, NcLayersAreNeverListed)
{
    const CCompositeSetupModel model(*m_table);
    const std::vector<int>& free = model.FreeLayers();
    EXPECT_EQ(std::count(free.begin(), free.end(), 1), 0);  // layer 2 is the NC layer
    ASSERT_GE(free.size(), 3u);
    // The list holds zero-based indices. With index 1 left out, the second entry is 2, shown to
    // the user as layer 3.
    EXPECT_EQ(free[0], 0);
    EXPECT_EQ(free[1], 2);
    EXPECT_EQ(model.FreeText(2), "3 L3");
    EXPECT_TRUE(model.Composites().empty());
    EXPECT_TRUE(model.Collect().Groups().empty());
}

TEST_F(CompositeSetupTest, ALayerWithClearItemsIsRefused)
{
    // A single clear flash is enough to make the layer's polarity kMixed.
    ASSERT_TRUE(m_table->GetLayer(3)->AddFlash({0, 0}, 10, IF_CLEAR, 0, 0, false));
    CCompositeSetupModel model(*m_table);
    EXPECT_EQ(model.Polarity(3), CCompositeSetupModel::kMixed);
    const int composite = model.NewComposite();
    // A refusal changes nothing in the model: the layer stays in the free list and the composite
    // stays empty.
    EXPECT_FALSE(model.AddToComposite(3, composite));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].request.caption, "Warning");
    EXPECT_EQ(Boxes()[0].request.text, "Layers with item level polarity not allowed\nin layer based composite.");
    EXPECT_NE(std::find(model.FreeLayers().begin(), model.FreeLayers().end(), 3), model.FreeLayers().end());
    EXPECT_TRUE(model.Composites()[0].members.empty());
}

TEST_F(CompositeSetupTest, ANewCompositeTakesTheLowestFreeNumber)
{
    CCompositeSetupModel model(*m_table);
    EXPECT_EQ(model.CompositeText(model.NewComposite()), "Composite_1");
    EXPECT_EQ(model.CompositeText(model.NewComposite()), "Composite_2");
    model.AddToComposite(0, 0);
    // Deleting gives the member layer 0 back to the free list and frees the number 1. Composite_2
    // still exists, yet the next composite is Composite_1, not Composite_3.
    ASSERT_TRUE(model.DeleteComposite(0));
    EXPECT_EQ(model.FreeLayers().front(), 0);
    EXPECT_EQ(model.CompositeText(model.NewComposite()), "Composite_1");
}

TEST_F(CompositeSetupTest, MemberOrderAndPolarityReachTheGroups)
{
    CCompositeSetupModel model(*m_table);
    const int c = model.NewComposite();
    ASSERT_TRUE(model.AddToComposite(4, c));
    ASSERT_TRUE(model.AddToComposite(2, c));
    ASSERT_TRUE(model.AddToComposite(5, c, 0));  // before the first member
    // The SetPolarity call that follows takes a layer index, not a position in the composite.
    model.SetPolarity(2, false);
    EXPECT_EQ(model.MemberText(2), "3 L3 (Clear)");
    // The members are 5, 4, 2 at this point. Position 0 is taken out and put at the end, which
    // gives 4, 2, 5.
    ASSERT_TRUE(model.MoveMember(c, 0, c));  // to the end
    EXPECT_EQ(model.Composites()[0].members, (std::vector<int>{4, 2, 5}));
    const CCompositeGroups groups = model.Collect();
    ASSERT_EQ(groups.Groups().size(), 1u);
    // Group numbers count from 0, so Composite_1 is group 0.
    EXPECT_EQ(groups.Groups()[0].group, 0);
    ASSERT_EQ(groups.Groups()[0].members.size(), 3u);
    EXPECT_EQ(groups.Groups()[0].members[1].layer, 2);
    EXPECT_EQ(groups.Groups()[0].members[1].dark, 0);
    // Here the 1 is a position: it removes layer 2 and leaves 4 and 5.
    ASSERT_TRUE(model.ReturnToList(c, 1));
    EXPECT_EQ(model.Composites()[0].members, (std::vector<int>{4, 5}));
}

TEST_F(CompositeSetupTest, TheCommandAppliesOkAndCancelChangesNothing)
{
    dialogs.answer = [](CCompositeSetupModel& model) {
        const int c = model.NewComposite();
        model.AddToComposite(3, c);
        model.AddToComposite(2, c);
    };
    dialogs.ok = false;
    DispatchCommand(2210);
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_STREQ(m_table->GetLayer(2)->GetName(), "L3");
    EXPECT_NE(m_table->GetLayer(2)->Type, LT_COMPOSITE);

    dialogs.ok = true;
    DispatchCommand(2210);
    EXPECT_EQ(dialogs.shown, 2);
    // OK rearranges the table itself. The members fill the places 2 and 3 in composite order, so
    // L4, added first, moves to index 2 and L3 to index 3.
    EXPECT_STREQ(m_table->GetLayer(2)->GetName(), "L4");
    EXPECT_STREQ(m_table->GetLayer(3)->GetName(), "L3");
    EXPECT_EQ(m_table->GetLayer(2)->Type, LT_COMPOSITE);
    ASSERT_EQ(m_table->GetLayerSets()->CountByKind(LSK_COMPOSITE), 1);

    // The next run shows the composite it made, under its name.
    dialogs.answer = [](CCompositeSetupModel& model) {
        // An ASSERT in a lambda leaves only the lambda. The members now read 2, 3 because the
        // layers themselves have moved.
        ASSERT_EQ(model.Composites().size(), 1u);
        EXPECT_EQ(model.Composites()[0].members, (std::vector<int>{2, 3}));
    };
    dialogs.ok = false;
    DispatchCommand(2210);
}

}  // namespace
