// The "Analysis Setup" window on the offscreen platform: what it shows of the model, marks and the
// masked value editor reaching the model, the right-click menus, and Run, Cancel and the refused
// Run.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <QApplication>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QPoint>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "QtWidgetsApp.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/DrcDialog.h"
#include "app/DrcDialogWindow.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "core/ScreenTypes.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "platform/UiPort.h"
#include "shell/Ports.h"
#include "shell/Startup.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Runs the setup window over a model that edits the program's one shared analysis setup, so the
// tests look for results in that setup as well as in the widgets. Marks reach it at once; Cancel
// brings back the passes as they were, and Run keeps them and drops the saved copy. Messages,
// prompts and popup menus go to a headless port, where answers are queued before the click that
// needs them and requests are read afterwards.
class DrcDialogWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        // The ports come before InitializeProgram, and the layer table is fetched only after it.
        InstallProgramPorts();
        ASSERT_TRUE(InitializeProgram());
        // Anything startup put into the port is dropped, because tests count its messages and
        // menus from zero.
        HeadlessUiPort().Clear();
        CLayerTable* t = GetLayerTable();
        ASSERT_GE(t->GetCount(), 4);
        // One layer of each kind and no border layer, which the Border check further down relies
        // on.
        const int types[] = {LT_TOP, LT_INNER, LT_BOTTOM, LT_NC};
        for (int n = 0; n < 4; ++n)
            t->GetLayer(n)->Type = types[n];
        // Inches with four decimals fix the form of the value texts, such as 0.0120.
        GetDesignEnv().Units = kUnitInch;
        GetDesignEnv().Precision = 4;
        // The setup outlives a single test, so it starts from its defaults here, with three layers
        // in the first pass.
        AnalysisSetup().Reset();
        AnalysisSetup().GetPass(0)->layers = {0, 1, 2};
    }
    void TearDown() override { ResetSession(); }
    // Finds the row of a check by its type, passing over group rows, and gives -1 when there is
    // none. The index counts groups as well, which is how the window's TreeItem counts.
    int RowOf(const CDrcDialogModel& m, int checkType) const
    {
        const auto& rows = m.TreeRows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (!rows[i].isGroup && rows[i].checkType == checkType)
                return static_cast<int>(i);
        return -1;
    }
    pxtest::TempFolder m_folder{"drc-dialog-window"};
};

}  // namespace

TEST_F(DrcDialogWindowTest, ShowsTheModel)
{
    CDrcDialogModel model(AnalysisSetup(), GetLayerTable(), false);
    CDrcDialogWindow window(model, GetLayerTable(), nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Analysis Setup"));
    ASSERT_EQ(window.PassList().topLevelItemCount(), 1);
    EXPECT_EQ(window.PassList().topLevelItem(0)->text(0), QStringLiteral("DEFAULT"));
    EXPECT_EQ(window.PassList().topLevelItem(0)->checkState(0), Qt::Checked);
    // The only pass cannot be deleted; a second one enables the button, as the Cancel test shows.
    EXPECT_FALSE(window.DeleteButton().isEnabled());
    // Clearing the selection would leave the window without a current pass, so it selects the pass
    // again.
    window.PassList().clearSelection();
    EXPECT_TRUE(window.PassList().topLevelItem(0)->isSelected());
    EXPECT_EQ(window.PassSetupBox().title(), QStringLiteral("Pass Setup (DEFAULT)"));
    EXPECT_EQ(window.RunNameEdit().text(), QStringLiteral("<unnamed>"));
    EXPECT_EQ(window.MaxErrorsEdit().text(), QStringLiteral("100"));
    EXPECT_EQ(window.DrillLayerEdit().text(), QStringLiteral("None"));
    // Four layers were given types but three are listed. Their labels count from 1, so index 1
    // starts with L2.
    ASSERT_EQ(window.LayerList().topLevelItemCount(), 3);
    EXPECT_EQ(window.LayerList().topLevelItem(1)->text(0).left(3), QStringLiteral("L2:"));
    EXPECT_EQ(window.LayerList().topLevelItem(1)->text(1), QStringLiteral("Inner"));
    ASSERT_EQ(window.CheckTree().topLevelItemCount(), 6);
    EXPECT_EQ(window.CheckTree().topLevelItem(1)->text(0), QStringLiteral("DRC"));
    EXPECT_EQ(window.CheckTree().headerItem()->text(2), QStringLiteral("Layer(s)"));
    // No Border layer: the Border check has a mark nobody can change.
    QTreeWidgetItem* border = window.TreeItem(RowOf(model, 35));
    ASSERT_NE(border, nullptr);
    EXPECT_FALSE(border->flags() & Qt::ItemIsUserCheckable);
    QTreeWidgetItem* padPad = window.TreeItem(RowOf(model, 32));
    ASSERT_NE(padPad, nullptr);
    EXPECT_TRUE(padPad->flags() & Qt::ItemIsUserCheckable);
    // A "Layer(s)" text of several parts shows them a line each in its tip.
    int split = 0;
    for (size_t i = 0; i < model.TreeRows().size(); ++i) {
        const tagDRCTREEROW& r = model.TreeRows()[i];
        if (r.isGroup || r.layers.find('/') == std::string::npos)
            continue;
        const QString tip = window.TreeItem(static_cast<int>(i))->toolTip(2);
        EXPECT_FALSE(tip.contains('/')) << r.layers;
        // Each slash becomes a line break: a text of three parts has two slashes and its tip two
        // breaks.
        EXPECT_EQ(tip.count('\n'), static_cast<qsizetype>(std::count(r.layers.begin(), r.layers.end(), '/')));
        ++split;
    }
    // Without this the loop would also pass if no row had a text of several parts.
    EXPECT_GT(split, 0);
    padPad->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(AnalysisSetup().GetPass(0)->FindCheck(32)->selected);
    // One marked check among unmarked ones leaves its group partially checked.
    EXPECT_EQ(window.CheckTree().topLevelItem(1)->checkState(0), Qt::PartiallyChecked);
    window.reject();
}

TEST_F(DrcDialogWindowTest, TheMaskedEditorStoresItsValueAndEnterMovesOn)
{
    // The letters a and n have a meaning in a Qt input mask, so they are escaped to stay plain
    // text. Each # becomes 0, an optional digit, and the ending makes * the blank character.
    EXPECT_EQ(DrcQtInputMask("Spacing: ##.####"), QStringLiteral("Sp\\aci\\ng: 00.0000;*"));
    EXPECT_EQ(DrcQtInputMask("Percent: ####, \\Clear: ##"), QStringLiteral("Perce\\nt: 0000, Cle\\ar: 00;*"));
    // Both checks are selected before the model is built, so that Enter on 36 has a next row to go
    // to.
    for (int t : {36, 37})
        AnalysisSetup().GetPass(0)->FindCheck(t)->selected = 1;
    CDrcDialogModel model(AnalysisSetup(), GetLayerTable(), false);
    CDrcDialogWindow window(model, GetLayerTable(), nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.CheckTree().topLevelItem(1)->setExpanded(true);
    window.ClickProperties(RowOf(model, 36));
    ASSERT_NE(window.Editor(), nullptr);
    const std::string before = AnalysisSetup().GetPass(0)->FindCheck(36)->GetValueText(false);
    EXPECT_EQ(window.Editor()->text().toStdString(), model.editorText);
    EXPECT_FALSE(window.Editor()->inputMask().isEmpty());
    const CAnalysisCheck* c36 = AnalysisSetup().GetPass(0)->FindCheck(36);
    QString text = window.Editor()->text();
    // The editor's text holds the label as well, so just the value is exchanged and the fixed
    // parts still fit the mask.
    text.replace(QString::fromStdString(c36->GetValueText(false)), QStringLiteral("0.0120"));
    window.Editor()->setText(text);
    QTest::keyClick(window.Editor(), Qt::Key_Return);
    EXPECT_EQ(c36->GetValueText(false), "0.0120") << before;
    // The editor went on to the next selected row.
    ASSERT_NE(window.Editor(), nullptr);
    EXPECT_EQ(model.EditorRow(), RowOf(model, 37));
    // Escape leaves the value.
    const std::string value37 = AnalysisSetup().GetPass(0)->FindCheck(37)->GetValueText(false);
    window.Editor()->setText(QStringLiteral("Spacing: 9.9999"));
    QTest::keyClick(window.Editor(), Qt::Key_Escape);
    EXPECT_EQ(window.Editor(), nullptr);
    EXPECT_FALSE(model.EditorOpen());
    EXPECT_EQ(AnalysisSetup().GetPass(0)->FindCheck(37)->GetValueText(false), value37);
    window.reject();
}

TEST_F(DrcDialogWindowTest, RunIsRefusedWithoutAnEnabledPassAndCancelRestores)
{
    {
        CDrcDialogModel model(AnalysisSetup(), GetLayerTable(), false);
        CDrcDialogWindow window(model, GetLayerTable(), nullptr);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The mark changes the live setup at once, which is why Cancel needs a saved copy to go
        // back to.
        window.PassList().topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        EXPECT_FALSE(AnalysisSetup().GetPass(0)->enabled);
        window.RunButton().click();
        EXPECT_TRUE(window.isVisible());
        ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
        EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, "At least one pass must be enabled.");
        // The prompt is answered during the click, so the answer must already be waiting.
        HeadlessUiPort().PushStringAnswer(std::string("SECOND PASS"));
        window.AddButton().click();
        EXPECT_EQ(window.PassList().topLevelItemCount(), 2);
        // The space is removed from the name that was entered.
        EXPECT_EQ(window.PassList().topLevelItem(1)->text(0), QStringLiteral("SECONDPASS"));
        EXPECT_TRUE(window.DeleteButton().isEnabled());
        window.CancelButton().click();
        EXPECT_EQ(window.result(), QDialog::Rejected);
    }
    // Cancel undid both edits: the added pass is gone and the first one is enabled again.
    ASSERT_EQ(AnalysisSetup().GetPassCount(), 1);
    EXPECT_TRUE(AnalysisSetup().GetPass(0)->enabled);

    CDrcDialogModel model(AnalysisSetup(), GetLayerTable(), false);
    CDrcDialogWindow window(model, GetLayerTable(), nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.RunNameEdit().setText(QStringLiteral("Board"));
    window.RunButton().click();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_STREQ(AnalysisSetup().GetName(), "Board");
    // After an accepted Run no saved copy is left to go back to.
    EXPECT_FALSE(AnalysisSetup().HasSavedPasses());
}

// A right click on a group row of the checks or on the layer list opens "Check All" /
// "Un-check All" where the user clicked, not at the screen's corner.
TEST_F(DrcDialogWindowTest, RightClicksOpenTheirMenusAtTheCursor)
{
    CDrcDialogModel model(AnalysisSetup(), GetLayerTable(), false);
    CDrcDialogWindow window(model, GetLayerTable(), nullptr);
    // Away from the corner, local and global positions differ, so a menu opened at unconverted
    // coordinates would fail the check.
    window.move(200, 150);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_EQ(window.CheckTree().topLevelItem(1)->text(0), QStringLiteral("DRC"));
    struct Case {
        const char* name;
        QTreeWidget* list;
        // In viewport coordinates, as visualItemRect gives them; the event therefore goes to the
        // viewport and not to the tree itself.
        QPoint at;
    } cases[] = {
        {"DRC group row", &window.CheckTree(),
         window.CheckTree().visualItemRect(window.CheckTree().topLevelItem(1)).center()},
        {"layer list", &window.LayerList(),
         window.LayerList().visualItemRect(window.LayerList().topLevelItem(1)).center()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that exactly one menu is counted.
        HeadlessUiPort().Clear();
        HeadlessUiPort().PushMenuAnswer("Un-check All");
        QWidget* viewport = c.list->viewport();
        const QPoint global = viewport->mapToGlobal(c.at);
        QContextMenuEvent click(QContextMenuEvent::Mouse, c.at, global);
        QApplication::sendEvent(viewport, &click);
        ASSERT_EQ(HeadlessUiPort().PopupMenus().size(), 1u);
        EXPECT_EQ(HeadlessUiPort().PopupMenus()[0].Texts(), (std::vector<std::string>{"Check All", "Un-check All"}));
        EXPECT_EQ(HeadlessUiPort().PopupMenus()[0].at, CPoint(global.x(), global.y()));
    }
    // The answer took effect too: the three layers set by the fixture are gone from the pass.
    EXPECT_TRUE(AnalysisSetup().GetPass(0)->layers.empty());
    window.reject();
}
