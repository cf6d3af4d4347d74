// The "Export DXF" window on the offscreen platform: the settings shown, Batch Mode greying out
// Visible Layers Only, the Size edit following Vector Fill, and OK's fill-size check.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "QtWidgetsApp.h"
#include "app/ExportDxfWindow.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "io/dxf/write/DxfExportDialog.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// The model is built on the fixture's settings record, so the tests can tell from that record
// whether OK stored something.
class ExportDxfWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        // The name has no extension on purpose: the window shows it as it stands, and OK adds
        // ".dxf".
        settings.OutputFile = m_folder.Path() + "/board";
    }
    void TearDown() override
    {
        ResetSession();
        // Recorded messages outlive a test, so they are cleared for the next one that reads them.
        HeadlessUiPort().Clear();
    }

    pxtest::TempFolder m_folder{"export-dxf-window"};
    tagDXF_EXPORT settings;
};

}  // namespace

TEST_F(ExportDxfWindowTest, ShowsTheSettingsAndFollowsTheRules)
{
    CExportDXFDialog model(settings);
    CExportDxfWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "Export DXF");
    EXPECT_EQ(window.OutputFile().text().toStdString(), settings.OutputFile);
    EXPECT_TRUE(window.Endcaps().isChecked());
    EXPECT_TRUE(window.CustomEndcaps().isChecked());
    EXPECT_TRUE(window.Method(0).isChecked());
    EXPECT_FALSE(window.FillSize().isEnabled());
    EXPECT_TRUE(window.VisibleLayers().isEnabled());

    // Uses click, as a user would, so the handlers of the button run. Batch mode ticks Visible
    // Layers and locks it.
    window.BatchMode().click();
    EXPECT_TRUE(window.VisibleLayers().isChecked());
    EXPECT_FALSE(window.VisibleLayers().isEnabled());
    window.BatchMode().click();
    EXPECT_TRUE(window.VisibleLayers().isEnabled());
    // Leaving batch mode unlocks the box but does not take the tick away.
    EXPECT_TRUE(window.VisibleLayers().isChecked());

    // Method 2 is the vector fill, the one that needs a size; going to method 1 disables the edit
    // again.
    window.Method(2).click();
    EXPECT_TRUE(window.FillSize().isEnabled());
    window.Method(1).click();
    EXPECT_FALSE(window.FillSize().isEnabled());
}

TEST_F(ExportDxfWindowTest, OkChecksTheFillSizeThenStores)
{
    CExportDXFDialog model(settings);
    CExportDxfWindow window(model, nullptr);
    window.Method(2).click();
    window.FillSize().setText(QStringLiteral("0"));
    // Metric is changed before the failing OK, so the 0 still in the settings shows that the fill
    // size is checked before a value is stored.
    window.Metric().setChecked(true);
    window.Accept();
    ASSERT_FALSE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "Must specify a non-zero fill size.");
    EXPECT_EQ(settings.Metric, 0) << "nothing stored";
    EXPECT_NE(window.result(), QDialog::Accepted);

    // The refused window is still usable, and correcting the size is enough for the next OK to
    // store the earlier choices as well.
    window.FillSize().setText(QStringLiteral("0.01"));
    window.Accept();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(settings.Metric, 1);
    EXPECT_EQ(settings.PolygonMode, kDxfVectorFill);
    EXPECT_EQ(settings.OutputFile, m_folder.Path() + "/board.dxf");
    EXPECT_NEAR(settings.FillSize, 0.01, 1e-9);
}
