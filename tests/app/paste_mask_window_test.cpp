// "Generate Paste Mask" and "Optimize Paste Mask" on the offscreen platform: the model's controls
// shown (and "Fix Errors" hidden for a generation), an edit handed over when it loses the focus,
// the corner controls following their check box, and OK taking the drill layer's text.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "QtWidgetsApp.h"
#include "app/PasteMaskWindow.h"
#include "appsvc/DefaultRecords.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "platform/UiPort.h"
#include "stencil/paste/PasteMaskDialog.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

using Pmd = CPasteMaskDlg;

// Checks that the window and its model stay in step for both commands, generating and optimizing.
// A test builds a model from default settings and the fixture's context, puts a window on it,
// works the controls and compares the model's settings with what the controls show. An edit box
// reaches the model when its editingFinished signal fires or when OK is pressed. Setting text from
// code does not fire that signal, so the tests emit it themselves. Lengths are typed in inches and
// stored at 2,540,000 units to the inch.
class PasteMaskWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        GetDesignEnv().Units = kUnitInch;
        GetDesignEnv().ViewMetric = 0;
        m_context.hasTop = m_context.hasBottom = m_context.hasPasteTop = true;
        // An index counted from 0; the edit box shows it as layer 3.
        m_context.drillLayer = 2;
        m_context.drillLayerRows = {"3 PTH", "5 NPTH"};
    }
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_folder{"pastemaskwindow"};
    Pmd::Context m_context;
};

TEST_F(PasteMaskWindowTest, ShowsEachCommandsCaptionSidesAndControls)
{
    for (const bool generate : {true, false}) {
        // A new model for each pass, because the command is fixed when the model is constructed.
        Pmd model(CPasteMask{}, generate, m_context);
        CPasteMaskWindow window(model, nullptr);
        window.show();
        EXPECT_EQ(window.windowTitle().toStdString(), model.Caption());
        EXPECT_EQ(window.SideGroup().title().toStdString(), model.GroupTitle());
        EXPECT_TRUE(window.Button(Pmd::kTopMask)->isChecked());
        // Optimize has no Paste Bot layer here.
        EXPECT_EQ(window.Button(Pmd::kBottomMask)->isEnabled(), generate);
        // The tolerance applies to optimizing, so a generation shows the box greyed.
        EXPECT_EQ(window.Edit(Pmd::kTolerance)->isEnabled(), !generate);
        EXPECT_EQ(window.Button(Pmd::kFixErrors)->isVisible(), !generate);
        EXPECT_EQ(window.Edit(Pmd::kUndersize)->text().toStdString(), FormatCoord(15240));
        EXPECT_EQ(window.Edit(Pmd::kDrillLayer)->text(), "3");
        EXPECT_EQ(window.Edit(Pmd::kMaxErrors)->text(), "1000");
    }
}

TEST_F(PasteMaskWindowTest, EditsReachTheModelWhenTheyLoseTheFocus)
{
    Pmd model(CPasteMask{}, true, m_context);
    CPasteMaskWindow window(model, nullptr);
    QLineEdit& undersize = *window.Edit(Pmd::kUndersize);
    undersize.setText("-0.002");
    emit undersize.editingFinished();
    // The negative value is refused: the model keeps 15,240 units, which is 0.006 inch, and the
    // box is put back to show it.
    EXPECT_EQ(model.settings.Undersize, 15240);
    EXPECT_EQ(undersize.text().toStdString(), FormatCoord(15240));
    const auto boxes = HeadlessUiPort().Messages();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().request.text, "Desired undersize is invalid, restored to original value.");
    undersize.setText("0.004");
    emit undersize.editingFinished();
    // 0.004 inch times 2,540,000 is 10,160 units.
    EXPECT_EQ(model.settings.Undersize, 10160);
}

TEST_F(PasteMaskWindowTest, RoundCornersSwitchesItsControlsAndTheValuesMode)
{
    Pmd model(CPasteMask{}, true, m_context);
    CPasteMaskWindow window(model, nullptr);
    EXPECT_FALSE(window.Edit(Pmd::kCornerValue)->isEnabled());
    window.Button(Pmd::kRoundCorners)->click();
    EXPECT_TRUE(model.settings.RoundCorners);
    EXPECT_TRUE(window.Edit(Pmd::kCornerValue)->isEnabled());
    EXPECT_EQ(window.Edit(Pmd::kCornerValue)->text(), "10");
    QLineEdit& value = *window.Edit(Pmd::kCornerValue);
    // One above the highest percentage taken: 51 is refused and the 10 stays, while 50 below is
    // accepted.
    value.setText("51");
    emit value.editingFinished();
    EXPECT_EQ(model.settings.PercentValue, 10);
    value.setText("50");
    emit value.editingFinished();
    EXPECT_EQ(model.settings.PercentValue, 50);
    window.Button(Pmd::kAmount)->click();
    EXPECT_FALSE(model.settings.Percent);
    EXPECT_FALSE(window.Button(Pmd::kPercent)->isChecked());
    // One edit box serves both modes. Switching from percent to amount replaces the 50 with the
    // stored amount, 12,700 units or 0.005 inch.
    EXPECT_EQ(value.text().toStdString(), FormatCoord(12700));
}

TEST_F(PasteMaskWindowTest, OkTakesTheSidesAndTheTypedDrillLayer)
{
    Pmd model(CPasteMask{}, true, m_context);
    CPasteMaskWindow window(model, nullptr);
    // The bottom side starts ticked in a generation, so this click takes it out.
    window.Button(Pmd::kBottomMask)->click();
    // No editingFinished follows, so the text can reach the model only through OK.
    window.Edit(Pmd::kDrillLayer)->setText("None");
    window.accept();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_TRUE(model.settings.Top);
    EXPECT_FALSE(model.settings.Bottom);
    // "None" is stored as -1, since 0 is already the first layer.
    EXPECT_EQ(model.settings.ThruDrillLayer, -1);
}

}  // namespace
