// The paste checks' dialogs on the offscreen platform: the model's controls shown, edits handed
// over when they lose the focus, unavailable sides disabled, the drill layer's pick list.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include "QtWidgetsApp.h"
#include "app/PasteCheckWindows.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "platform/UiPort.h"
#include "stencil/paste/PasteCheckDialogs.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Covers the three paste check dialogs, which share one window class and differ in the model
// passed to it. The fixture describes the available layers in a context; each model takes its
// choices from that, and the window shows them and hands edits back. The bottom mask is left out
// on purpose, so one side of one dialog is unavailable. Units are fixed to inches because lengths
// are typed and compared as text.
class PasteCheckWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        GetDesignEnv().Units = kUnitInch;
        GetDesignEnv().ViewMetric = 0;
        m_context.pasteTop = m_context.maskTop = true;
        m_context.pasteBottom = true;  // no Mask Bot
        // These are indices from 0; the dialog shows them as layers 3 and 7.
        m_context.ncLayers = {2, 6};
    }
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_folder{"pastecheckwindow"};
    tagPASTECHECKCONTEXT m_context;
};

TEST_F(PasteCheckWindowTest, PasteOnDrillShowsItsFieldsAndPicksAnNcLayer)
{
    CPasteOnDrillDlg model(m_context);
    CPasteCheckWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle(), "PasteOnDrill");
    EXPECT_TRUE(window.Button(CPasteOnDrillDlg::kTop)->isChecked());
    EXPECT_EQ(window.Edit(CPasteOnDrillDlg::kDrillLayer)->text(), "3");
    EXPECT_EQ(window.Edit(CPasteOnDrillDlg::kClearance)->text().toStdString(), FormatCoord(2540));
    ASSERT_NE(window.LayerButton(), nullptr);
    const QList<QAction*> actions = window.LayerButton()->menu()->actions();
    ASSERT_EQ(actions.size(), 2);
    // The menu lists the NC layers in order, so the second entry is index 6 and the field shows 7.
    actions[1]->trigger();
    EXPECT_EQ(model.drillLayer, 6);
    EXPECT_EQ(window.Edit(CPasteOnDrillDlg::kDrillLayer)->text(), "7");

    QLineEdit& layer = *window.Edit(CPasteOnDrillDlg::kDrillLayer);
    layer.setText("1");  // not an NC layer: the previous one comes back
    // Setting the text from code does not emit this signal, so it is sent by hand to act as the
    // field losing the focus.
    emit layer.editingFinished();
    EXPECT_EQ(model.drillLayer, 6);
    EXPECT_EQ(layer.text(), "7");
    QLineEdit& clearance = *window.Edit(CPasteOnDrillDlg::kClearance);
    clearance.setText("0.002");
    emit clearance.editingFinished();
    // One inch is 2,540,000 units, so 0.002 inch gives 5080, twice the initial 2540.
    EXPECT_EQ(model.clearance, 5080);
}

TEST_F(PasteCheckWindowTest, PasteToMaskDisablesASideWithoutItsMaskLayer)
{
    CPasteToMaskDlg model(m_context);
    CPasteCheckWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle(), "Paste to Mask");
    EXPECT_TRUE(window.Button(CPasteToMaskDlg::kTop)->isEnabled());
    EXPECT_FALSE(window.Button(CPasteToMaskDlg::kBottom)->isEnabled());
    EXPECT_FALSE(window.Button(CPasteToMaskDlg::kBottom)->isChecked());
    window.Button(CPasteToMaskDlg::kTop)->setChecked(false);
    EXPECT_FALSE(model.top);
}

TEST_F(PasteCheckWindowTest, PasteToPasteAsksBeforeRunningWithoutSides)
{
    CPasteToPasteDlg model(m_context);
    CPasteCheckWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle(), "Paste to Paste Spacing");
    EXPECT_EQ(window.Edit(CPasteToPasteDlg::kMaxErrors)->text(), "-1");
    window.Button(CPasteToPasteDlg::kTop)->setChecked(false);
    window.Button(CPasteToPasteDlg::kBottom)->setChecked(false);
    // The answer must be queued before accept, which asks its question and gets the reply within
    // the call.
    HeadlessUiPort().PushAnswer(IdNo);
    window.accept();
    // Rejected is also the result of a dialog that has not been closed, so answering No has left
    // it unchanged.
    EXPECT_EQ(window.result(), QDialog::Rejected);  // still open
    ASSERT_FALSE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, CPasteToPasteDlg::kNoSidesQuestion);
}

}  // namespace
