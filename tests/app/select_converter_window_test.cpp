// "Select Converter" on the offscreen platform: the rows, OK with "Apply to All", and a new
// converter selected at once.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>

#include "QtWidgetsApp.h"
#include "app/SelectConverterWindow.h"
#include "appsvc/Options.h"
#include "core/Session.h"
#include "io/convert/SelectConverter.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

class SelectConverterWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        // These two entries follow the built-in "Pradelix" row, which makes the three rows the
        // first test counts.
        Options().apConverters = {{"Metric list 2", "metric.acr", 3}, {"Other 1", "o.acr", 0}};
    }
    void TearDown() override
    {
        // The list sits in the shared options, so it is emptied here and does not reach the next
        // test.
        Options().apConverters.clear();
        ResetSession();
    }
    pxtest::TempFolder m_folder{"select-converter-window"};
};

TEST_F(SelectConverterWindowTest, ShowsTheRowsAndStoresTheChoice)
{
    CSelectApConverter model("list.apr", -1);
    CSelectConverterWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "Select Converter");
    // An assertion that stops the test, since item(0) is dereferenced next.
    ASSERT_EQ(window.List().count(), 3);
    EXPECT_EQ(window.List().item(0)->text().toStdString(), "Pradelix");
    EXPECT_EQ(window.List().currentRow(), 1);
    window.List().setCurrentRow(2);
    window.ApplyToAll().setChecked(true);
    window.Accept();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    // Row 0 is the built-in converter, so list row 2 is entry 1 of the options.
    EXPECT_EQ(model.selection, 1);
    EXPECT_TRUE(model.applyToAll);
}

TEST_F(SelectConverterWindowTest, ANewConverterIsSelected)
{
    CSelectApConverter model("list.apr", -2);
    CSelectConverterWindow window(model, nullptr);
    Options().apConverters.push_back({"new.acr", "new.acr", 1});
    // The argument is the zero-based place of the entry just appended behind the two from SetUp.
    // The entry has to be in the options before the window is told of it.
    window.TakeNewConverter(2);
    EXPECT_EQ(window.List().currentItem()->text().toStdString(), "new.acr");
}

}  // namespace
