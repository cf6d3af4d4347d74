// The "Teardrops" window over its model: the fields it shows, the delete switch disabling the
// value fields, and OK refused while the model refuses a field.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>

#include "app/MainMenu.h"
#include "app/TeardropWindow.h"
#include "appsvc/Env.h"
#include "fab/tools/TeardropDialog.h"
#include "DesignWindowFixture.h"
#include "QtWidgetsApp.h"
#include "layers/LayerTable.h"
#include "core/Session.h"
#include "platform/UiPort.h"
#include "shell/Ports.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

class TeardropWindowTest : public DesignWindowTest {
protected:
    TeardropWindowTest() : DesignWindowTest("teardrop-window") {}
};

}  // namespace

TEST_F(TeardropWindowTest, ShowsTheSettingsAndDeleteDisablesTheValues)
{
    CLayerTable* table = m_table.get();
    tagTEARDROP settings;
    settings.Reset();
    GetDesignEnv().ViewMetric = 0;
    CTearDropDialog model(settings, *table);
    model.Open();
    CTeardropWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "Teardrops");
    EXPECT_EQ(window.PercentField().text().toStdString(), "15");
    EXPECT_EQ(window.PadToTraceField().text().toStdString(), "0.006");
    EXPECT_FALSE(window.DeleteBox().isChecked());
    EXPECT_TRUE(window.PercentField().isEnabled());
    window.DeleteBox().setChecked(true);
    EXPECT_FALSE(window.PercentField().isEnabled());
    EXPECT_FALSE(window.ReportField().isEnabled());
    window.DeleteBox().setChecked(false);
    EXPECT_TRUE(window.LengthField().isEnabled());
}

TEST_F(TeardropWindowTest, OkStaysOpenOnABadPercentAndStoresGoodValues)
{
    CLayerTable* table = m_table.get();
    tagTEARDROP settings;
    settings.Reset();
    CTearDropDialog model(settings, *table);
    model.Open();
    CTeardropWindow window(model, nullptr);
    window.PercentField().setText(QStringLiteral("201"));
    HeadlessUiPort().Clear();
    window.accept();
    EXPECT_NE(window.result(), QDialog::Accepted);
    EXPECT_FALSE(HeadlessUiPort().Messages().empty());
    EXPECT_DOUBLE_EQ(settings.HostOffsetPercent, 0.15);
    window.PercentField().setText(QStringLiteral("20"));
    window.accept();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(settings.HostOffsetPercent, 0.2);
}

namespace {

// The program wired as it starts, for what its menus offer.
class TeardropMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        InstallProgramPorts();
        ASSERT_TRUE(InitializeProgram());
    }
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_folder{"teardrop-menu"};
};

}  // namespace

TEST_F(TeardropMenuTest, TheMenuItemIsOn)
{
    EXPECT_TRUE(MenuCommandAvailable(32960)) << "Tools > Teardrops...";
}
