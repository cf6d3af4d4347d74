// The "Export ODB++" window on the offscreen platform: the stored choice shown, OK handing the
// radio back to the model, which stores it.
#include <gtest/gtest.h>

#include <QRadioButton>

#include "QtWidgetsApp.h"
#include "app/ExportOdbWindow.h"
#include "core/Session.h"
#include "io/odb/write/OdbExportRun.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// The choice travels through the application settings, which start clean in each test and are read
// by a newly built model.
class ExportOdbWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
    }
    void TearDown() override
    {
        ResetSession();
        HeadlessUiPort().Clear();
    }

    pxtest::TempFolder m_folder{"export-odb-window"};
};

}  // namespace

TEST_F(ExportOdbWindowTest, ShowsTheStoredChoiceAndOkHandsItBack)
{
    const struct {
        int stored;
        // Not just 1 but also 7 counts as graphics only; 0 is the case that shows Yes.
        bool yesShown;
    } cases[] = {{0, true}, {1, false}, {7, false}};
    for (const auto& c : cases) {
        // Must come before the model is built, as the model takes the stored choice at that point.
        AppSettings().PutInt("ODB++", "Export Graphics Only", c.stored);
        CExportODBDialog model;
        CExportOdbWindow window(model, nullptr);
        EXPECT_EQ(window.Yes().isChecked(), c.yesShown) << c.stored;
        EXPECT_EQ(window.GraphicsOnly().isChecked(), !c.yesShown) << c.stored;
        EXPECT_EQ(window.windowTitle().toStdString(), "Export ODB++");
    }
    // The loop leaves 7 in the settings, so this window opens on graphics only and choosing Yes is
    // a real change.
    CExportODBDialog model;
    CExportOdbWindow window(model, nullptr);
    window.Yes().setChecked(true);
    window.Accept();
    // Radio 0 is the Yes button, and with it the model reports that the EDA data is exported.
    EXPECT_EQ(model.radio, 0);
    EXPECT_TRUE(model.ExportEda());
}
