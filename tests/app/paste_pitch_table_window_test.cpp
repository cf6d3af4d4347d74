// The "Paste Pitch Table" window on the offscreen platform: the cells and their colours, an edit
// typed into a cell and stored by Enter, Escape closing only the edit box, a heading click
// sorting, and OK asking about the empty rule before the owner's list takes the copy.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include "QtWidgetsApp.h"
#include "app/PastePitchTableWindow.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "platform/UiPort.h"
#include "stencil/report/PitchTable.h"
#include "support/CleanSession.h"
#include "support/ShownTexts.h"
#include "support/TempFolder.h"

namespace {

class PastePitchTableWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        Options().folders.appData = m_folder.Path();
        GetDesignEnv().ViewMetric = 1;
        GetDesignEnv().Units = kUnitMillimetre;
        CPitchRule a;
        a.Number = 1;
        a.Thickness = 12700;
        a.Pitch = 65000;
        a.MinWidth = 30000;
        a.MaxWidth = 35000;
        a.PasteWidth = 32500;
        CPitchRule b = a;
        b.Number = 2;
        b.Pitch = 50000;
        b.MinWidth = 25000;
        b.MaxWidth = 20000;  // out of order: red
        m_rules = {a, b};
    }
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_folder{"pitch-table-window"};
    PitchRuleList m_rules;
};

}  // namespace

TEST_F(PastePitchTableWindowTest, CellsEditSortAndOkStoresTheCopy)
{
    CPastePitchTableDlg model(m_rules, 12700);
    CPastePitchTableWindow window(model, nullptr);
    QTableWidget& table = window.Table();
    ASSERT_EQ(table.rowCount(), 2);
    EXPECT_EQ(table.horizontalHeaderItem(6)->text(), "Maximum Reduction");
    EXPECT_EQ(table.item(1, 3)->foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(table.item(0, 3)->foreground().color(), QColor(0, 0, 0));

    window.EditCell(0, 2);
    ASSERT_TRUE(window.EditBox()->isVisibleTo(&window));
    EXPECT_EQ(window.EditBox()->text().toStdString(), FormatCoord(65000));
    window.EditBox()->setText(QStringLiteral("0.6"));
    QTest::keyClick(window.EditBox(), Qt::Key_Return);
    EXPECT_FALSE(window.EditBox()->isVisibleTo(&window));
    EXPECT_EQ(model.WorkingCopy()[0].Pitch, 60000);
    EXPECT_EQ(m_rules[0].Pitch, 65000);  // the owner's list waits for OK

    window.EditCell(0, 4);
    window.EditBox()->setText(QStringLiteral("0"));
    QTest::keyClick(window.EditBox(), Qt::Key_Escape);
    EXPECT_TRUE(pxtest::TakeShownTexts().empty());  // Escape stores nothing, so nothing refused
    EXPECT_EQ(model.WorkingCopy()[0].MaxWidth, 35000);

    emit table.horizontalHeader()->sectionClicked(2);  // pitch ascending: 50,000 first
    EXPECT_EQ(table.item(0, 0)->text(), "2");
    emit table.horizontalHeader()->sectionClicked(2);
    EXPECT_EQ(table.item(0, 0)->text(), "1");

    HeadlessUiPort().PushStringAnswer(std::string("0.1"));
    model.OnAddRule();
    window.Refill();
    ASSERT_EQ(table.rowCount(), 3);
    HeadlessUiPort().PushAnswer(IdOk);
    window.accept();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(pxtest::TakeShownTexts(),
              std::vector<std::string>{"There is 1 invalid rule in the table, the invalid rule will be deleted."});
    ASSERT_EQ(m_rules.size(), 2u);
    EXPECT_EQ(m_rules[0].Pitch, 60000);
}
