// "Footprint Information" offscreen: the fields from the model, a refused OK that keeps the window
// open with the model's warning, and an accepted OK that hands the answers back.
#include <gtest/gtest.h>

#include <string>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/identify/FootprintInfoDialog.h"
#include "assembly/identify/ui/FootprintInfoWindow.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Tests the footprint window over its model: the fields are filled from the model as the window is
// built, and OK passes them back if the model accepts the name. This base is listed before the
// test class, so the application exists before a widget is made. The fixture's library holds one
// footprint named "TAKEN", which gives the refusal its cause. Warnings go to the headless port and
// are counted there.
struct FootprintInfoUiApp {
    FootprintInfoUiApp()
    {
        // QApplication keeps a reference to argc and uses argv for as long as it lives, so these
        // must be static and not locals of the constructor.
        static int argc = 1;
        static char name[] = "assemblyui_tests";
        static char* argv[] = {name, nullptr};
        // Qt allows one application object per process, and this constructor runs for each test,
        // so an existing one is used again.
        if (!QCoreApplication::instance()) {
            // The platform is chosen while QApplication is constructed, so the variable has to be
            // set before that.
            qputenv("QT_QPA_PLATFORM", "offscreen");
            new QApplication(argc, argv);
        }
    }
};

class FootprintInfoWindowTest : public FootprintInfoUiApp, public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        // Cleared once the session is up, so the message counts in the tests start from zero.
        HeadlessUiPort().Clear();
        m_library.NewFootPrint()->name = "TAKEN";
    }
    void TearDown() override { HeadlessUiPort().Clear(); }

    pxtest::TempFolder m_folder{"footprint_info_window"};
    CFootPrintLibrary m_library;
};

TEST_F(FootprintInfoWindowTest, TheFieldsComeFromTheModelAndOkMayBeRefused)
{
    CFootPrintInfoDlg model(&m_library, "SMD3_1", false, true, false);
    CFootprintInfoWindow window(model, nullptr);
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Footprint Information"));
    EXPECT_EQ(window.Name().text(), QStringLiteral("SMD3_1"));
    EXPECT_TRUE(window.SurfaceMount().isChecked());
    // Without an order of picking there is nothing to keep, so the box is both disabled and
    // unchecked.
    EXPECT_FALSE(window.KeepOrder().isEnabled()) << "pins not picked in order";
    EXPECT_FALSE(window.KeepOrder().isChecked());
    EXPECT_FALSE(window.ShiftOnly().isChecked());

    window.Name().setText(QStringLiteral("TAKEN"));
    window.Ok().click();
    EXPECT_TRUE(window.isVisible()) << "a refused name keeps it open";
    // Exactly one message shows that a single refused OK warns once.
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, "Footprint name already exists, the name must be unique.");

    // The refused window is used again as it stands: a free name is enough for OK to pass, and the
    // mount and shift choices go over with it.
    window.Name().setText(QStringLiteral("SOT3"));
    window.ThruHole().setChecked(true);
    window.ShiftOnly().setChecked(true);
    window.Ok().click();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(model.name, "SOT3");
    EXPECT_EQ(model.mount, FootprintMount::ThruHole);
    EXPECT_TRUE(model.shiftOnly);
}

TEST_F(FootprintInfoWindowTest, KeepOrderIsOfferedForPinsPickedInOrderAndCancelRejects)
{
    CFootPrintInfoDlg model(&m_library, "SMD2_1", true, true, true);
    CFootprintInfoWindow window(model, nullptr);
    window.show();
    EXPECT_TRUE(window.KeepOrder().isEnabled());
    EXPECT_TRUE(window.KeepOrder().isChecked()) << "as last chosen";
    EXPECT_TRUE(window.ShiftOnly().isChecked());
    // Cancel ends the window without the name check, so no warning appears and the model keeps its
    // name.
    window.Cancel().click();
    EXPECT_EQ(window.result(), QDialog::Rejected);
    EXPECT_EQ(model.name, "SMD2_1");
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
}

}  // namespace
