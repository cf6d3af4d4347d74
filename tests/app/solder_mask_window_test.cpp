// "Generate Solder Mask" and "Optimize Solder Mask" on the offscreen platform: the model's
// controls shown, an edit handed over when it loses the focus, the dependent controls following
// their check boxes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGroupBox>
#include <QLineEdit>

#include "QtWidgetsApp.h"
#include "app/SolderMaskWindow.h"
#include "appsvc/DefaultRecords.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "fab/mask/SolderMaskDialog.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

using Smd = CSolderMaskDlg;

class SolderMaskWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        // The units are fixed because the tests type numbers as text: with inches, "0.01" has to
        // be read as 25400.
        GetDesignEnv().Units = kUnitInch;
        GetDesignEnv().ViewMetric = 0;
        // The bottom mask layer is left out of the context on purpose: it is what sets the two
        // commands apart in the first test.
        m_context.hasTop = m_context.hasBottom = m_context.hasMaskTop = true;
    }
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_folder{"soldermaskwindow"};
    Smd::Context m_context;
};

TEST_F(SolderMaskWindowTest, ShowsEachCommandsCaptionSidesAndTolerance)
{
    // Both commands share one window class, so each expectation below that compares with generate
    // states a difference between them.
    for (const bool generate : {true, false}) {
        Smd model(CSolderMask{}, generate, m_context);
        CSolderMaskWindow window(model, nullptr);
        EXPECT_EQ(window.windowTitle().toStdString(), model.Caption());
        EXPECT_EQ(window.SideGroup().title().toStdString(), model.GroupTitle());
        EXPECT_TRUE(window.Button(Smd::kTopMask)->isChecked());
        // Optimize has no Mask Bot layer here.
        EXPECT_EQ(window.Button(Smd::kBottomMask)->isChecked(), generate);
        // Generate offers the bottom side without an existing mask layer, while Optimize needs one
        // to work on.
        EXPECT_EQ(window.Button(Smd::kBottomMask)->isEnabled(), generate);
        EXPECT_EQ(window.Edit(Smd::kTolerance)->isEnabled(), !generate);
        // The disabled tolerance of Generate is shown empty, not as a number that has no effect.
        EXPECT_EQ(window.Edit(Smd::kTolerance)->text().isEmpty(), generate);
        // 20320 is 0.008 inch at 2540000 units to the inch.
        EXPECT_EQ(window.Edit(Smd::kDesired)->text().toStdString(), FormatCoord(20320));
        EXPECT_EQ(window.Edit(Smd::kMaxErrors)->text(), "1000");
        EXPECT_EQ(window.Button(Smd::kConvertDrawn)->isEnabled(), !generate);
        EXPECT_FALSE(window.Button(Smd::kIgnoreSelectGroup)->isEnabled());
    }
}

TEST_F(SolderMaskWindowTest, EditsReachTheModelWhenTheyLoseTheFocus)
{
    Smd model(CSolderMask{}, true, m_context);
    CSolderMaskWindow window(model, nullptr);
    QLineEdit& desired = *window.Edit(Smd::kDesired);
    // setText does not emit editingFinished, so the test emits it to stand for the loss of focus.
    // The model takes the text at that moment.
    desired.setText("-1");
    emit desired.editingFinished();
    // A refused value changes neither side: the model keeps its number and the edit shows it
    // again.
    EXPECT_EQ(model.settings.DesiredOversize, 20320);
    EXPECT_EQ(desired.text().toStdString(), FormatCoord(20320));
    const auto boxes = HeadlessUiPort().Messages();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().request.text, "Desired oversize is invalid, restored to original value.");
    // 0.01 inch times 2540000 gives the 25400 expected below.
    desired.setText("0.01");
    emit desired.editingFinished();
    EXPECT_EQ(model.settings.DesiredOversize, 25400);
    QLineEdit& count = *window.Edit(Smd::kMaxErrors);
    // An empty count is not refused as the negative oversize was: it is read as 0, and the 0 is
    // written back into the edit.
    count.setText("");
    emit count.editingFinished();
    EXPECT_EQ(model.settings.MaximumErrors, 0);
    EXPECT_EQ(count.text(), "0");
}

TEST_F(SolderMaskWindowTest, CheckBoxesSwitchTheirDependentControls)
{
    Smd model(CSolderMask{}, false, m_context);
    CSolderMaskWindow window(model, nullptr);
    // The box starts checked, so this click turns detection off and the two controls that depend
    // on it go grey.
    window.Button(Smd::kDetectFinePitch)->click();
    EXPECT_FALSE(model.settings.DetectFinePitch);
    EXPECT_FALSE(window.Edit(Smd::kFinePitchSpacing)->isEnabled());
    EXPECT_FALSE(window.Button(Smd::kEdgeToEdge)->isEnabled());
    window.Button(Smd::kFixErrors)->click();
    EXPECT_FALSE(window.Button(Smd::kShaving)->isEnabled());
    // Fixing is switched on again first, because a click on the disabled Shaving button would do
    // nothing.
    window.Button(Smd::kFixErrors)->click();
    window.Button(Smd::kShaving)->click();
    EXPECT_TRUE(model.settings.FixByShaving);
    // Shaving and resizing exclude each other, so choosing one clears the other.
    EXPECT_FALSE(window.Button(Smd::kResizing)->isChecked());
    // The side boxes write to the model's own flags, not to its settings record.
    window.Button(Smd::kTopMask)->click();
    EXPECT_FALSE(model.top);
}

}  // namespace
