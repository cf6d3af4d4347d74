// The go-to dialogs' ranges and the point dialog's texts and kept place.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "QtWidgetsApp.h"
#include "appsvc/Env.h"
#include "appsvc/GoToDialogs.h"
#include "appsvc/Units.h"
#include "app/GoToWindows.h"
#include "core/Session.h"
#include "platform/Settings.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Drives the go-to number windows and the point window without running a modal loop: the tests
// build each window on the stack, set the field text and call accept or reject themselves. The
// number test compares the windows with the plain function AcceptGoToNumber, so both must agree on
// each text. The point test follows a value from stored units to display text and back, then
// follows the window's place through the settings. Its blocks run in order, since the check that
// Cancel stores nothing needs settings that no OK has touched yet.
class GoToWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs the application object before the first widget is constructed.
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
    }
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_folder{"goto"};
};

}  // namespace

TEST_F(GoToWindowsTest, EachGoToTakesOnlyAWholeNumberInItsRange)
{
    // A text and the number it should give, where nullopt means refused. The aperture rows sit on
    // both edges: 9999 passes and 10000 fails, 9 fails and 10 passes even with blanks around it.
    // The last row has twenty digits, too many for an int, and must be refused rather than
    // wrapped.
    struct Case {
        const tagGOTODIALOG* dialog;
        const char* text;
        std::optional<int> value;
    } cases[] = {
        {&kGoToAperture, "9999", 9999},      {&kGoToAperture, "10000", std::nullopt},
        {&kGoToAperture, "9", std::nullopt}, {&kGoToAperture, " 10 ", 10},
        {&kGoToLayer, "1000", 1000},         {&kGoToLayer, "0", std::nullopt},
        {&kGoToLine, "999999", 999999},      {&kGoToLine, "1.5", std::nullopt},
        {&kGoToLine, "", std::nullopt},      {&kGoToLine, "99999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dialog->caption) + ": " + c.text);
        EXPECT_EQ(AcceptGoToNumber(*c.dialog, c.text), c.value);
        CGoToWindow window(*c.dialog);
        EXPECT_EQ(window.windowTitle().toStdString(), c.dialog->caption);
        // Read before setText below replaces it: a new window's field holds the dialog's start
        // value.
        EXPECT_EQ(window.Field().text().toInt(), c.dialog->start);
        window.Field().setText(QString::fromLatin1(c.text));
        window.accept();
        // A QDialog that was never finished reports Rejected, so a refused accept shows up here as
        // a result that is not Accepted.
        EXPECT_EQ(window.result() == QDialog::Accepted, c.value.has_value()) << "a refused number keeps it open";
        EXPECT_EQ(window.Value(), c.value);
    }
}

TEST_F(GoToWindowsTest, ThePointDialogReadsDisplayUnitsAndKeepsItsPlaceOnOkOnly)
{
    GetDesignEnv().ViewMetric = 0;
    {
        CGetXYWindow window("Paste Offset", TPt<int>(2540000, -254000));
        EXPECT_EQ(window.windowTitle(), "Paste Offset");
        double x = 0;
        // Parsed instead of compared as text, so the number of decimals shown does not matter.
        // With ViewMetric 0, 2540000 stored units are 1 display unit.
        ASSERT_TRUE(ParseNumber(window.XField().text().toStdString(), x));
        EXPECT_DOUBLE_EQ(x, 1.0);
        window.reject();
        EXPECT_FALSE(AppSettings().HasEntry("Settings", "GetXYDialogPos")) << "Cancel stores nothing";
    }
    CGetXYWindow window("Paste Offset", TPt<int>(0, 0));
    window.setGeometry(30, 40, 300, 150);
    // 0.5 display units times 2540000 gives the 1270000 expected below.
    window.XField().setText("0.5");
    window.YField().setText("junk");
    window.accept();
    EXPECT_EQ(window.Point().x, 1270000);
    EXPECT_EQ(window.Point().y, 0) << "a text that is no number reads as 0";
    // The place is kept as x, y, width and height, in the order given to setGeometry.
    EXPECT_EQ(AppSettings().GetString("Settings", "GetXYDialogPos"), "30 40 300 150");

    const tagGETXYDIALOG again = OpenGetXYDialog("Again", TPt<int>(0, 0));
    EXPECT_TRUE(again.placed);
    EXPECT_EQ(again.width, 300);
    // Each text overwrites the good place stored above: nothing at all, three numbers instead of
    // four, a word among the numbers, a negative width, and a height too large for a 32-bit int.
    // One bad part is enough to drop the whole place.
    for (const char* bad : {"", "1 2 3", "1 2 x 4", "0 0 -5 10", "1 2 3 99999999999"}) {
        AppSettings().PutString("Settings", "GetXYDialogPos", bad);
        EXPECT_FALSE(OpenGetXYDialog("Bad", TPt<int>(0, 0)).placed) << bad;
    }
}
