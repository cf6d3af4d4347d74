// The "Mill Compensation" window over its model: the three sides, the opened one selected, and
// OK handing the chosen one back while Cancel keeps the old.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>

#include "QtWidgetsApp.h"
#include "app/MillCompWindow.h"
#include "nc/millpath/MillCompDialog.h"

TEST(MillCompWindowTest, TheListShowsTheSideAndOkHandsTheChoiceBack)
{
    pxtest::EnsureQtWidgetsApplication();
    for (const bool ok : {false, true}) {
        CNCMillCompDlg model(2);
        model.Open();
        CMillCompWindow window(model, nullptr);
        EXPECT_EQ(window.windowTitle().toStdString(), "Mill Compensation");
        ASSERT_EQ(window.Sides().count(), 3);
        EXPECT_EQ(window.Sides().itemText(1).toStdString(), " Left");
        EXPECT_EQ(window.Sides().currentIndex(), 2);
        window.Sides().setCurrentIndex(1);
        auto* buttons = window.findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        EXPECT_EQ(model.GetValue(), ok ? 1 : 2) << ok;
    }
}
