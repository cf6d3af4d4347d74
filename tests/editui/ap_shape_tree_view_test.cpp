// The D-code tree by shape on the offscreen platform: the model's roots, groups and D-codes as
// items, Delete on a D-code, the rotation typed into its item, and the selection reaching the
// hosting dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "apertures/ApShapeTree.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "commands/edit/ui/ApShapeTreeView.h"
#include "core/Session.h"
#include "editui/OffscreenApplication.h"
#include "platform/UiPort.h"

namespace {

// Builds a D-code tree from a small aperture list, then selects, deletes and edits through the Qt
// control and reads the effects from the list and from this owner. The owner records the last
// D-code, the last group and the number of applied changes, and ignores the other callbacks. Model
// and owner refer to each other's side of the dialog, so the owner must exist before the model,
// and the model before the control.
struct TreeOwner final : IApShapeTreeOwner {
    void SelectDCode(int dcode) override { selected = dcode; }
    void SelectGroup(const std::vector<int>& dcodes) override { group = dcodes; }
    void SetPreview(const CAperture*) override {}
    void RefreshDCodeList() override {}
    void Refresh() override {}
    void ApplyPage(bool) override { ++applied; }
    int AddDCodes() override { return -1; }
    int selected = 0;
    std::vector<int> group;
    int applied = 0;
};

TEST(ApShapeTreeViewTest, ItemsKeysAndTheRotationEdit)
{
    EnsureOffscreenApplication();
    ResetSession();
    HeadlessUiPort().Clear();
    CApertureList list(false);
    list.SetAperture(10, new CApRound(1000));
    list.SetAperture(11, new CApRound(1000));
    list.SetAperture(12, new CApRectangle(3000, 1000));
    TreeOwner owner;
    CApShapeTree model(list, owner);
    std::vector<CApShapeTree::Entry> table;
    for (int d = 10; d <= 12; ++d)
        table.push_back({d, 0});
    // The model is filled before the control is built, which must then show the items without a
    // further call.
    model.Populate(table);
    CApShapeTreeCtrl view(model);
    ASSERT_EQ(view.topLevelItemCount(), 16);
    QTreeWidgetItem* round = view.topLevelItem(1);
    EXPECT_EQ(round->text(0), QStringLiteral("Round"));
    // D10 and D11 share shape and size, so they fall into one group. The levels run shape root,
    // group, D-code, rotation.
    ASSERT_EQ(round->childCount(), 1);
    ASSERT_EQ(round->child(0)->childCount(), 2);
    EXPECT_EQ(round->child(0)->child(1)->text(0), QStringLiteral("D11"));
    // Only shape roots may be dragged, and nothing takes a drop.
    EXPECT_EQ(view.dragDropMode(), QAbstractItemView::DragOnly);
    EXPECT_TRUE(round->flags() & Qt::ItemIsDragEnabled);
    for (QTreeWidgetItem* item : {round->child(0), round->child(0)->child(0), round->child(0)->child(0)->child(0)})
        EXPECT_FALSE(item->flags() & Qt::ItemIsDragEnabled) << item->text(0).toStdString();

    view.setCurrentItem(round->child(0));
    EXPECT_EQ(owner.group, (std::vector<int>{10, 11}));
    view.setCurrentItem(round->child(0)->child(1));
    EXPECT_EQ(owner.selected, 11);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // sendEvent delivers the key before it returns, so the list can be checked at once.
    QApplication::sendEvent(&view, &del);
    EXPECT_FALSE(list.IsDefined(11));
    // The root is fetched again because the deletion may have rebuilt the items, leaving the
    // earlier pointer stale.
    round = view.topLevelItem(1);
    ASSERT_EQ(round->child(0)->childCount(), 1);
    // With D11 gone the selection must move to D10, the group's remaining D-code.
    EXPECT_EQ(view.currentItem(), round->child(0)->child(0));

    QTreeWidgetItem* rotation = view.topLevelItem(3)->child(0)->child(0)->child(0);
    ASSERT_TRUE(rotation->flags() & Qt::ItemIsEditable);
    // Setting the item's text counts as a finished edit. Rotation is stored in thousandths of a
    // degree, so 30.5 becomes 30500.
    rotation->setText(0, QStringLiteral("30.5"));
    EXPECT_EQ(list.GetAperture(12)->GetRotation(), 30500);
    EXPECT_EQ(owner.applied, 1);
    // Text that is not a number is refused and the item shows the last good value again.
    rotation->setText(0, QStringLiteral("x"));
    EXPECT_EQ(rotation->text(0), QStringLiteral("30.5"));
    ResetSession();
}

}  // namespace
