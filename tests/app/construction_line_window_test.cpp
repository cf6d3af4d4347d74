// The construction line's window offscreen: the 31 types, the width shown from the settings, and
// what OK stores (a width that is no length keeps the window open).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include "QtWidgetsApp.h"
#include "app/ConstructionLineWindow.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "commands/add/ConstructionLines.h"
#include "core/Session.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Checks the construction line window through its model and the stored settings they share. The
// test stores a type, opens the model on it, builds the window over the model and calls accept()
// in place of a click on OK. It then reads back the window's result and the settings. The widget
// application has to exist before the window is built, and ViewMetric 0 is set before any width is
// shown or read.
class ConstructionLineWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        GetDesignEnv().ViewMetric = 0;
    }
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_folder{"construction-line-window"};
};

}  // namespace

TEST_F(ConstructionLineWindowTest, ShowsTheTypesAndStoresTheChoice)
{
    // Stored before Open(), so the box can be seen to start at the stored type and not at its
    // first row.
    ConstructionLineSettings().type = 6;
    CConstructionLineDialog model("Add Construction Line");
    model.Open();
    CConstructionLineWindow window(model, nullptr);
    EXPECT_EQ("Add Construction Line", window.windowTitle().toStdString());
    ASSERT_EQ(kConstructionLineTypes, window.TypeBox().count());
    EXPECT_EQ("Center", window.TypeBox().itemText(0).toStdString());
    EXPECT_EQ("Triple-Short Long", window.TypeBox().itemText(30).toStdString());
    EXPECT_EQ(6, window.TypeBox().currentIndex());
    EXPECT_EQ(model.widthText, window.WidthEdit().text().toStdString());

    // A width of 0 is refused: the result does not become Accepted, and the same window goes on to
    // take a good width.
    window.WidthEdit().setText(QStringLiteral("0"));
    window.accept();
    EXPECT_NE(QDialog::Accepted, window.result());
    EXPECT_EQ(6, ConstructionLineSettings().type);

    window.TypeBox().setCurrentIndex(12);
    window.WidthEdit().setText(QStringLiteral("0.01"));
    window.accept();
    EXPECT_EQ(QDialog::Accepted, window.result());
    EXPECT_EQ(12, ConstructionLineSettings().type);
    // The expected width goes through the same conversion as typed text, so the check does not
    // depend on the size of a database unit.
    EXPECT_EQ(UserToDbUnits(0.01, false), ConstructionLineSettings().width);
}
