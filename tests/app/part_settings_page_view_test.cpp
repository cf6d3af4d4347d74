// The Configuration sheet's "Parts" page on the offscreen platform: its rows, the check and
// colour-source edits reaching the part settings at OK and not at Cancel, and the solid-fill box
// following "Show NO populate parts".
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include "QtWidgetsApp.h"
#include "app/ConfigurationWindow.h"
#include "app/PartSettingsPageView.h"
#include "appsvc/CommandSettings.h"
#include "core/Session.h"
#include "shell/ConfigurationSheet.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Exercises the parts page inside the whole Configuration window, from the shown rows to the
// stored settings. The sheet stands between the two: controls edit its pending values, a button
// closes the window, and the caller then calls Apply or Cancel on the sheet. Settings have to be
// in place before the sheet is built, since the page shows what they held at that moment. The
// settings record is shared by the session, so each test starts from a clean one.
class PartSettingsPageViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
    }
    void TearDown() override { ResetSession(); }
    // Clicks the real button instead of calling accept or reject, so the button box's connections
    // are tested too. The dialog must contain a button box that has the button asked for.
    static void Press(QDialog& dialog, QDialogButtonBox::StandardButton which)
    {
        dialog.findChild<QDialogButtonBox*>()->button(which)->click();
    }
    pxtest::TempFolder m_folder{"part-settings-page-view"};
};

TEST_F(PartSettingsPageViewTest, TheSheetOpensAtThePartsPageWithItsRows)
{
    CConfigurationSheet sheet(CConfigurationSheet::kPartSettingsPage);
    CConfigurationWindow window(sheet, nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.Tabs().tabText(window.Tabs().currentIndex()), QStringLiteral("Parts"));
    QTableWidget& list = window.PartsPage().List();
    ASSERT_EQ(list.rowCount(), 13);
    EXPECT_EQ(list.horizontalHeaderItem(0)->text(), QStringLiteral("Attribute"));
    EXPECT_EQ(list.horizontalHeaderItem(1)->text(), QStringLiteral("Color From"));
    EXPECT_EQ(list.horizontalHeaderItem(2)->text(), QStringLiteral("User Color (Pad-Paste-Mask)"));
    EXPECT_EQ(list.item(0, 0)->text(), QStringLiteral("Top SMD Pin pads"));
    EXPECT_EQ(list.item(12, 0)->text(), QStringLiteral("SilkScreen Markers"));
    for (int row = 0; row < 13; ++row) {
        EXPECT_EQ(list.item(row, 0)->checkState(), Qt::Checked) << row;
        EXPECT_EQ(window.PartsPage().SourceBox(row).currentText(), QStringLiteral("Layer")) << row;
    }
    EXPECT_TRUE(window.PartsPage().ShowNoPopulate().isChecked());
    EXPECT_TRUE(window.PartsPage().SolidFill().isEnabled());
}

TEST_F(PartSettingsPageViewTest, ClearingShowNoPopulateClearsAndDisablesSolidFillAndOkStoresBothOff)
{
    // A reference to the live record, not a copy, so the checks at the end see what Apply wrote.
    tagPARTSETTINGS& parts = CommandSettingsRecords().Parts;
    parts.ShowNoPopulateParts = 1;
    parts.SolidFillNonPopulateOutlines = 1;
    CConfigurationSheet sheet(CConfigurationSheet::kPartSettingsPage);
    CConfigurationWindow window(sheet, nullptr);
    CPartSettingsPageView& page = window.PartsPage();
    EXPECT_TRUE(page.SolidFill().isChecked());
    page.ShowNoPopulate().click();
    EXPECT_FALSE(page.SolidFill().isChecked());
    EXPECT_FALSE(page.SolidFill().isEnabled());
    // Switching the parts on again enables the solid-fill box but does not bring its check mark
    // back.
    page.ShowNoPopulate().click();
    EXPECT_TRUE(page.SolidFill().isEnabled());
    EXPECT_FALSE(page.SolidFill().isChecked());
    // The third click leaves the parts box off, which is the state that OK has to store.
    page.ShowNoPopulate().click();
    Press(window, QDialogButtonBox::Ok);
    ASSERT_EQ(window.result(), QDialog::Accepted);
    // OK only closes the window with Accepted; the values reach the settings through this call.
    sheet.Apply();
    EXPECT_EQ(parts.ShowNoPopulateParts, 0);
    EXPECT_EQ(parts.SolidFillNonPopulateOutlines, 0);
}

TEST_F(PartSettingsPageViewTest, RowEditsReachTheSettingsAtOkOnly)
{
    tagPARTSETTINGS& parts = CommandSettingsRecords().Parts;
    // Runs the same edits twice, first with Cancel and then with OK, so the two outcomes differ by
    // the button alone.
    for (const bool ok : {false, true}) {
        // Back to the defaults, which are also the values expected after Cancel: displayed, colour
        // from the layer, no outline.
        parts = tagPARTSETTINGS();
        CConfigurationSheet sheet(CConfigurationSheet::kPartSettingsPage);
        CConfigurationWindow window(sheet, nullptr);
        CPartSettingsPageView& page = window.PartsPage();
        page.List().item(8, 0)->setCheckState(Qt::Unchecked);
        // The index in the box is the stored source: entry 2 gives Source 2, while 0 is "Layer".
        page.SourceBox(3).setCurrentIndex(2);
        page.PinsAsOutline().click();
        // A row taking its colour from the layer has nothing to pick.
        page.ColourCellClicked(4, 0.5);
        Press(window, ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
        if (ok)
            sheet.Apply();
        else
            sheet.Cancel();
        EXPECT_EQ(parts.Elements[8].Display, ok ? 0 : 1) << ok;
        EXPECT_EQ(parts.Elements[3].Source, ok ? 2 : 0) << ok;
        // The click on the colour cell of row 4 changes nothing, so its source stays 0 even after
        // OK.
        EXPECT_EQ(parts.Elements[4].Source, 0) << ok;
        EXPECT_EQ(parts.ShowPinsOutline, ok ? 1 : 0) << ok;
    }
}

}  // namespace
