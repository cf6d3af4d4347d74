// The coordinate entry box's window: caption and fields from the model, a field left shows the
// value the program will use, OK applies the typed point and keeps the window's place.
#include <gtest/gtest.h>

#include "support/Units.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>

#include "QtWidgetsApp.h"
#include "app/CoordEntryWindow.h"
#include "appsvc/Env.h"
#include "commands/add/CoordEntryDialog.h"
#include "commands/add/PointEntry.h"
#include "core/Session.h"
#include "platform/Settings.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Checks the coordinate entry window against the design environment and the stored window
// position. A test sets the last entered point, builds and initialises the model, and only then
// lays the window over it, so the fields start from that point. OK writes the typed values to
// AbsCoords, while Cancel leaves them. Units, ViewMetric and Precision are fixed in SetUp because
// the expected texts depend on them: one inch reads "1.000".
class CoordEntryWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        GetDesignEnv().Units = 0;
        GetDesignEnv().ViewMetric = 0;
        GetDesignEnv().Precision = 3;
    }
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_folder{"coord-entry-window"};
};

}  // namespace

TEST_F(CoordEntryWindowTest, OkTakesTheTypedPointAndKeepsThePlace)
{
    // The position is kept as text, x and y parted by a space, and the window is expected to open
    // at 100, 200.
    AppSettings().PutString("Settings", "AbsCoordPos", "100 200");
    SetLastEnteredPoint(kInch, 2 * kInch);
    CCoordEntryDlg model(kCoordEntryAbsolute);
    model.InitCoordEntryDialog();
    CCoordEntryWindow window(model, nullptr);
    EXPECT_EQ("Absolute Coordinates", window.windowTitle().toStdString());
    EXPECT_EQ("1.000", window.XField().text().toStdString());
    EXPECT_EQ("2.000", window.YField().text().toStdString());
    EXPECT_EQ(QPoint(100, 200), window.pos());

    // Leaving a field shows the value as it will be used.
    window.XField().setText(QStringLiteral("1.23456"));
    // setText() moves no focus, so the event of leaving the field is sent by hand. Without it the
    // field would still read 1.23456.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(&window.XField(), &out);
    EXPECT_EQ("1.235", window.XField().text().toStdString());

    // Y is typed but not left, so OK is also seen to take a field that has had no focus event.
    window.YField().setText(QStringLiteral("0.5"));
    window.accept();
    EXPECT_EQ(QDialog::Accepted, window.result());
    // The rounded value is what counts: 1.23456 became 1.235, so x is 1235 thousandths of an inch
    // and the further digits are gone.
    EXPECT_EQ(1235 * (kInch / 1000), GetDesignEnv().AbsCoords.x);
    EXPECT_EQ(kInch / 2, GetDesignEnv().AbsCoords.y);
    EXPECT_FALSE(AppSettings().GetString("Settings", "AbsCoordPos").empty());
}

TEST_F(CoordEntryWindowTest, CancelLeavesThePoint)
{
    // The point is given in database units, and 7 is far from the 5 typed below, so a value that
    // slipped through Cancel would show in x or dx.
    SetLastEnteredPoint(7, 8);
    CCoordEntryDlg model(kCoordEntryRelative);
    model.InitCoordEntryDialog();
    CCoordEntryWindow window(model, nullptr);
    EXPECT_EQ("Relative Coordinates", window.windowTitle().toStdString());
    window.XField().setText(QStringLiteral("5"));
    window.reject();
    EXPECT_EQ(7, GetDesignEnv().AbsCoords.x);
    EXPECT_EQ(0, GetDesignEnv().AbsCoords.dx);
}
