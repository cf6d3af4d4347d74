// "Impedance Definition Selection" on the offscreen platform: the six columns, one chosen row at
// a time, and OK without a chosen row ending as Cancel.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTableWidget>

#include <vector>

#include "QtWidgetsApp.h"
#include "app/ImpDefSelectionWindow.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/StackupEditorData.h"
#include "panel/coupons/ImpedanceDefs.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

class ImpDefSelectionWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        for (const char* n : {"S50", "E100", "S60"}) {
            m_defs.emplace_back();
            m_defs.back().name = StringId(n);
            m_defs.back().transmission = n[0] == 'S' ? 1 : 2;
        }
        for (CSUEImpDef& d : m_defs)
            m_list.push_back(&d);
    }
    void TearDown() override { ResetSession(); }
    static void Press(CImpDefSelectionWindow& w, QDialogButtonBox::StandardButton which)
    {
        w.findChild<QDialogButtonBox*>()->button(which)->click();
    }
    pxtest::TempFolder m_folder{"impdefwindow"};
    std::vector<CSUEImpDef> m_defs;
    std::vector<CSUEImpDef*> m_list;
};

}  // namespace

TEST_F(ImpDefSelectionWindowTest, OneChosenRowAndOkWithoutOneIsCancel)
{
    CImpDefSelectionDlg model(m_list, {1});
    CImpDefSelectionWindow window(model, nullptr);
    EXPECT_EQ("Impedance Definition Selection", window.windowTitle());
    QTableWidget& rows = window.Rows();
    ASSERT_EQ(2, rows.rowCount());
    ASSERT_EQ(6, rows.columnCount());
    EXPECT_EQ("Diff Pair Spacing", rows.horizontalHeaderItem(5)->text());
    EXPECT_EQ("S50", rows.item(0, 0)->text());
    EXPECT_EQ("S60", rows.item(1, 0)->text());

    rows.item(0, 0)->setCheckState(Qt::Checked);
    rows.item(1, 0)->setCheckState(Qt::Checked);
    EXPECT_EQ(Qt::Unchecked, rows.item(0, 0)->checkState());
    EXPECT_EQ(Qt::Checked, rows.item(1, 0)->checkState());
    emit rows.cellClicked(1, 2);  // the chosen row again: cleared
    EXPECT_EQ(Qt::Unchecked, rows.item(1, 0)->checkState());

    Press(window, QDialogButtonBox::Ok);
    EXPECT_EQ(QDialog::Rejected, window.result());
    EXPECT_EQ(nullptr, model.chosen);

    CImpDefSelectionDlg again(m_list, {1, 2});
    CImpDefSelectionWindow second(again, nullptr);
    emit second.Rows().cellClicked(1, 3);
    Press(second, QDialogButtonBox::Ok);
    EXPECT_EQ(QDialog::Accepted, second.result());
    EXPECT_EQ(&m_defs[1], again.chosen);
}
