// The Layer Set Setup and MCM / LTCC Setup windows on the offscreen platform: layers dragged from
// the list onto a set and back, Delete only for a set, OK staging the sets and the colour-bar
// switch; the stack-up rows, their pick list of unlisted layers, Clear/Reset and an OK refused.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "QtWidgetsApp.h"
#include "app/LayerSetSetupWindow.h"
#include "app/LtccSetupWindow.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerSetStaging.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "navigator/ui/DragDropControls.h"
#include "platform/UiPort.h"
#include "shell/LayerSetSetup.h"
#include "shell/LtccSetup.h"
#include "shell/Ports.h"
#include "shell/Startup.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Drives both setup windows over the program's own layer table: each test opens a model on that
// table, builds the window on the model and acts through the window's controls. The fixture names
// the first four layers L1 to L4 and fixes their types, so that rows and counts can be foretold.
// What OK did is read from the staged sets, the design settings and the table's layer sets.
// Answers to prompts are queued in the headless UI port before the click that asks for them.
class LayerSetSetupWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        InstallProgramPorts();
        ASSERT_TRUE(InitializeProgram());
        const int types[] = {LT_TOP, LT_NC, LT_INNER, LT_BOTTOM};
        for (int i = 0; i < 4; ++i) {
            GetLayerTable()->GetLayer(i)->SetLyrName(("L" + std::to_string(i + 1)).c_str());
            GetLayerTable()->GetLayer(i)->Type = types[i];
        }
        HeadlessUiPort().Clear();
    }
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_folder{"layer-set-setup-window"};
};

TEST_F(LayerSetSetupWindowTest, LayersAreDraggedOntoASetAndBack)
{
    // Layer indexes count from 0 and the labels from 1, so AddLayer(3) shows up in the tree as "4
    // L4".
    GetLayerTable()->GetLayerSets()->Create(LSK_NORMAL, "outer")->AddLayer(3);
    CLayerSetSetupModel model(*GetLayerTable(), LayerSetStaging(), CLayerSetStaging::kNormal);
    ASSERT_TRUE(model.Open());
    CLayerSetSetupWindow window(model, nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Layer Set Setup"));
    EXPECT_TRUE(window.ColourBarBox().isEnabled());
    CDragDropTreeCtrl& tree = window.Tree();
    CDragDropListCtrl& list = window.List();
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    ASSERT_EQ(tree.topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(tree.topLevelItem(0)->child(0)->text(0), QStringLiteral("4 L4"));
    EXPECT_EQ(list.item(1)->text(), QStringLiteral("2 L2"));

    const QPoint root = tree.viewport()->mapToGlobal(tree.visualItemRect(tree.topLevelItem(0)).center());
    // List row 2 is the layer labelled "3 L3". The drag calls take global positions, which is why
    // the target is mapped out of the tree's viewport first.
    ASSERT_TRUE(list.BeginRowDrag(2));
    list.DragMove(root);
    list.DragRelease(root);
    ASSERT_EQ(tree.topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(tree.topLevelItem(0)->child(1)->text(0), QStringLiteral("3 L3"));
    // The dropped layer becomes the current item, and as it is a layer and not a set, Delete is
    // off.
    EXPECT_EQ(tree.currentItem(), tree.topLevelItem(0)->child(1));
    EXPECT_FALSE(window.DeleteButton().isEnabled());

    QTreeWidgetItem* first = tree.topLevelItem(0)->child(0);
    const QPoint into = list.viewport()->mapToGlobal(QPoint(10, 10));
    ASSERT_TRUE(tree.BeginItemDrag(first));
    tree.DragMove(into);
    // A release over the list takes the layer off its set: L4 goes and L3, dropped second, moves
    // up to be the first child.
    tree.DragRelease(into);
    ASSERT_EQ(tree.topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(tree.topLevelItem(0)->child(0)->text(0), QStringLiteral("3 L3"));

    tree.setCurrentItem(tree.topLevelItem(0));
    EXPECT_TRUE(window.DeleteButton().isEnabled());
    // The answer must wait in the port before New is clicked. The set's name loses the blank: "in
    // ner" is stored as "inner".
    HeadlessUiPort().PushStringAnswer(std::string("in ner"));
    window.NewButton().click();
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    EXPECT_EQ(tree.topLevelItem(1)->text(0), QStringLiteral("inner"));

    window.ColourBarBox().setChecked(false);
    window.accept();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(GetDesignEnv().ColorBarControlsLayerSets, 0);
    ASSERT_EQ(LayerSetStaging().Count(), 2);
    // Members are layer indexes, so the one layer left on "outer", L3, is staged as 2.
    EXPECT_EQ(LayerSetStaging().GetAt(0)->members, std::vector<int>{2});
    // The staging is reached through a global accessor and outlives the window, so the test
    // empties it itself.
    LayerSetStaging().Clear();
}

TEST_F(LayerSetSetupWindowTest, StackupRowsPickUnlistedLayersAndAnInvalidOkStaysOpen)
{
    GetLayerTable()->GetLayer(4)->Type = LT_INSULATOR;
    CLtccSetupModel model(*GetLayerTable());
    model.Open();
    CLtccSetupWindow window(model, nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("MCM / LTCC Setup"));
    ASSERT_EQ(window.List().topLevelItemCount(), 5);  // L1, L2, L3, L5, L4
    EXPECT_EQ(window.List().topLevelItem(4)->text(0), QStringLiteral("L4:L4"));
    // Row 1 holds L2. A row's own layer is offered along with the unlisted ones; here it is the
    // only entry, so it is also the selected one, at index 0.
    const PickRows picks = window.PickRowsFor(1);
    ASSERT_EQ(picks.rows.size(), 1u);  // the insulator stands in the list already
    EXPECT_EQ(picks.rows[0].text, "L2:L2");
    EXPECT_EQ(picks.selected, 0);

    // One button does both jobs: the first click empties the list and relabels it, the next brings
    // the five rows back.
    window.ClearButton().click();
    EXPECT_EQ(window.List().topLevelItemCount(), 0);
    EXPECT_EQ(window.ClearButton().text(), QStringLiteral("Reset"));
    window.ClearButton().click();
    EXPECT_EQ(window.List().topLevelItemCount(), 5);
    EXPECT_EQ(window.ClearButton().text(), QStringLiteral("Clear"));

    // The type changes after the model was opened, so OK has to judge the table's present types
    // and not a state kept from Open().
    GetLayerTable()->GetLayer(3)->Type = LT_NC;  // the stack-up now ends on a dielectric
    window.accept();
    EXPECT_TRUE(window.isVisible());
    // A refused OK leaves no MCM set behind; the set appears only once the bottom layer has its
    // type back and OK is accepted.
    EXPECT_EQ(GetLayerTable()->GetLayerSets()->FindByKind(LSK_MCM), nullptr);
    GetLayerTable()->GetLayer(3)->Type = LT_BOTTOM;
    window.accept();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    ASSERT_NE(GetLayerTable()->GetLayerSets()->FindByKind(LSK_MCM), nullptr);
}

}  // namespace
