// "External Netlist Comparison" on the offscreen platform: the checks show the model, 2199 enables
// the layer controls only when test-point layers exist, and Run stores the settings.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <optional>
#include <utility>

#include "QtWidgetsApp.h"
#include "app/NetlistCompareWindow.h"
#include "appsvc/CommandSettings.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "netlist/external/NetlistCompareDialog.h"
#include "platform/UiPort.h"
#include "shell/Ports.h"
#include "shell/Startup.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Drives the comparison window through its numbered check boxes and layer edits, and looks at the
// effect in the model or the settings. The settings are a member, so each test starts with fresh
// ones, and the model works on them until Run writes the choices back. Layer numbers are one-based
// in the window and zero-based in the proposal and the settings.
class NetlistCompareWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        InstallProgramPorts();
        ASSERT_TRUE(InitializeProgram());
        // The first test proposes layer index 3, which needs at least four layers.
        ASSERT_GE(GetLayerTable()->GetCount(), 4);
    }
    void TearDown() override { ResetSession(); }

    pxtest::TempFolder m_folder{"nlcwindow"};
    tagNLCSETTINGS settings;
};

TEST_F(NetlistCompareWindowTest, AddTestPointsEnablesTheLayerControlsOnlyWithLayers)
{
    for (bool layers : {true, false}) {
        SCOPED_TRACE(layers);
        // Left empty, it stands for a design without test-point layers, and both edits stay blank.
        // With (0, 3) they show 1 and 4.
        std::optional<std::pair<int, int>> proposal;
        if (layers)
            proposal = std::make_pair(0, 3);
        CNetlistCompareDialog model(settings, GetLayerTable(), proposal, true);
        CNetlistCompareWindow w(model, nullptr);
        EXPECT_EQ(w.windowTitle(), "External Netlist Comparison");
        EXPECT_EQ(w.TopEdit().text(), layers ? "1" : "");
        EXPECT_EQ(w.BottomEdit().text(), layers ? "4" : "");
        // Even with a proposal the edits start disabled; the click on 2199 is what enables them.
        EXPECT_FALSE(w.TopEdit().isEnabled());
        w.Check(2199).click();
        EXPECT_TRUE(model.addTestPoints);
        // Without layers the box itself stays usable and the model takes the choice, but the
        // edits, buttons and check 2204 remain disabled.
        EXPECT_TRUE(w.Check(2199).isEnabled());
        EXPECT_EQ(w.TopEdit().isEnabled(), layers);
        EXPECT_EQ(w.BottomButton().isEnabled(), layers);
        EXPECT_EQ(w.Check(2204).isEnabled(), layers);
    }
}

TEST_F(NetlistCompareWindowTest, RunStoresTheChecksAndTheLayerEdits)
{
    CNetlistCompareDialog model(settings, GetLayerTable(), std::make_pair(0, 1), true);
    CNetlistCompareWindow w(model, nullptr);
    EXPECT_TRUE(w.Check(2192).isChecked());
    w.Check(2192).click();
    // The click turns this check off, which shows that it starts on; it arrives as AssignUserData
    // false.
    w.Check(2198).click();
    w.Check(2199).click();
    w.TopEdit().setText("");
    // In Qt setText does not emit textEdited, so the signal is sent by hand to act as typing.
    w.TopEdit().textEdited("");
    w.BottomEdit().setText("3,5:6");
    w.BottomEdit().textEdited("3,5:6");
    w.RunButton().click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_FALSE(settings.Shorts);
    EXPECT_TRUE(settings.Opens);
    EXPECT_FALSE(settings.AssignUserData);
    EXPECT_TRUE(settings.AddTestPoints);
    // An empty edit is stored as -1, meaning no layer.
    EXPECT_EQ(settings.TopLayer, -1);
    // Of the list "3,5:6" only the first number is kept: 3 becomes the zero-based index 2.
    EXPECT_EQ(settings.BottomLayer, 2);
}

}  // namespace
