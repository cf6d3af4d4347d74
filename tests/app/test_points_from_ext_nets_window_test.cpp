// "Test Points From External Nets" on the offscreen platform: the edits show the proposal, 099
// is disabled without external nets, and OK stores the edits.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "QtWidgetsApp.h"
#include "app/TestPointsFromExtNetsWindow.h"
#include "appsvc/CommandSettings.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "netlist/testpoints/ExtNetTestPoints.h"
#include "shell/Ports.h"
#include "shell/Startup.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

class TestPointsFromExtNetsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        InstallProgramPorts();
        ASSERT_TRUE(InitializeProgram());
    }
    void TearDown() override { ResetSession(); }

    pxtest::TempFolder m_folder{"tpextwindow"};
    tagNLCSETTINGS settings;
};

TEST_F(TestPointsFromExtNetsWindowTest, ShowsTheProposalAndOkStoresTheEdits)
{
    settings.Use099 = true;
    CTPFromExtNetsDialog model(settings, GetLayerTable());
    CTestPointsFromExtNetsWindow w(model, nullptr);
    EXPECT_EQ(w.windowTitle(), "Test Points From External Nets");
    int top = -1, bottom = -1;
    if (ChooseExtNetTestLayers(*GetLayerTable(), top, bottom)) {
        EXPECT_EQ(w.TopEdit().text().toStdString(), std::to_string(top + 1));
        EXPECT_EQ(w.BottomEdit().text().toStdString(), std::to_string(bottom + 1));
    }
    EXPECT_FALSE(w.Use099().isChecked()) << "no external nets";
    EXPECT_FALSE(w.Use099().isEnabled());
    w.TopEdit().setText("7");
    w.TopEdit().textEdited("7");
    w.BottomEdit().setText("");
    w.BottomEdit().textEdited("");
    w.OkButton().click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(settings.TopLayer, 6);
    EXPECT_EQ(settings.BottomLayer, -1);
    EXPECT_FALSE(settings.Use099);
}

}  // namespace
