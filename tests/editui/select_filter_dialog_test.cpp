// The select filter dialog on the offscreen platform: it shows the model's rows, hands clicks to
// it, enables OK once something changed, and its Cancel leaves the filter alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "editui/OffscreenApplication.h"
#include "commands/edit/ui/SelectFilterDialog.h"
#include "layers/LayerFixture.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"

namespace {

// The filter starts in group mode with flashes and draws wanted, and two layers hold a flash each.
// This is the state that the dialog has to show and that a cancel has to keep.
class SelectFilterDialogTest : public LayerTest {
protected:
    void SetUp() override
    {
        EnsureOffscreenApplication();
        LayerTest::SetUp();
        m_table = NewTable();
        m_filter.owner = m_table;
        for (int n : {0, 3}) {
            m_table->GetLayer(n)->LyrName = "L" + std::to_string(n);
            ASSERT_TRUE(m_table->GetLayer(n)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
        }
        m_filter.mode = kSelectGroup;
        m_filter.kinds = CSelectFilter::MakeKindArray({ITEM_FLASH, ITEM_DRAW});
    }
    // Builds a fresh model from the fixture's filter and table, so SetUp must have run. The modes
    // on offer are a set of bits: 8 | 16 has two of them and gives the mode list its two rows.
    std::unique_ptr<CSelectFilterDialogModel> Model()
    {
        return std::make_unique<CSelectFilterDialogModel>(m_filter, "Group Add", 8 | 16,
                                                          CSelectFilter::MakeKindArray({ITEM_FLASH, ITEM_DRAW}),
                                                          LFM_NON_EMPTY, m_table, 1);
    }
    CLayerTable* m_table = nullptr;
    CSelectFilter m_filter;
};

TEST_F(SelectFilterDialogTest, ShowsTheRowsAndHandsClicksToTheModel)
{
    auto model = Model();
    // The dialog works on the model by reference. Declared after it, the dialog is destroyed
    // first.
    CSelectFilterDialog dialog(*model);
    EXPECT_EQ(dialog.windowTitle(), "Selection Filters (Group Add)");
    ASSERT_EQ(dialog.ModeList()->topLevelItemCount(), 2);
    EXPECT_EQ(dialog.ModeList()->topLevelItem(0)->text(0), "Group");
    EXPECT_EQ(dialog.ModeList()->topLevelItem(0)->checkState(0), Qt::Checked);
    ASSERT_EQ(dialog.LayerList()->topLevelItemCount(), 2);
    EXPECT_EQ(dialog.LayerList()->topLevelItem(1)->text(0), "4 L3");
    EXPECT_EQ(dialog.ToolEdit()->text(), "All");
    // Nothing has been changed yet, so OK is off. The tick on the second mode below turns it on.
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    // A second mode is chosen as a radio choice.
    dialog.ModeList()->topLevelItem(1)->setCheckState(0, Qt::Checked);
    // Setting the check state makes the tree report a changed item, as a user's tick would. The
    // model answers with the row's position, 1, and not with the mode's bit.
    EXPECT_EQ(model->ChosenMode(), 1u);
    EXPECT_EQ(dialog.ModeList()->topLevelItem(0)->checkState(0), Qt::Unchecked);
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    dialog.TypeList()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(model->Rows().types[0].ticked);
    dialog.OkButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(SelectFilterDialogTest, CancelLeavesTheFilterAsItWas)
{
    auto model = Model();
    CSelectFilterDialog dialog(*model);
    dialog.ModeList()->topLevelItem(1)->setCheckState(0, Qt::Checked);
    dialog.CancelButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // The dialog itself reports only Rejected, and the model's Cancel is a separate call after it.
    // The filter still holds the group mode from SetUp although the second row was ticked.
    model->Cancel();
    EXPECT_EQ(m_filter.mode, kSelectGroup);
}

}  // namespace
