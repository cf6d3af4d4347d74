// The drilled-text window on the offscreen platform: it shows the model's values, hands edits
// back, and shows what "Load..." read.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <fstream>

#include "QtWidgetsApp.h"
#include "app/DrilledTextWindow.h"
#include "app/MainMenu.h"
#include "commands/add/DrilledTextDialog.h"
#include "core/Session.h"
#include "platform/UiPort.h"
#include "shell/Ports.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Puts a window over the drilled-text model and follows the values both ways: from the struct into
// the widgets, and from edits into the model's shown values. The model keeps line ends as CR LF
// while the text widget uses a bare LF, so both forms are checked. File choices are answered by
// the headless port, which is shared and therefore emptied before and after each test.
class DrilledTextWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        HeadlessUiPort().Clear();
        ResetSession();
    }
    pxtest::TempFolder m_folder{"drilled-text-window"};
};

}  // namespace

TEST_F(DrilledTextWindowTest, ShowsTheValuesAndHandsEditsBack)
{
    tagDRILLEDTEXTDLG values;
    values.caption = "Add Drilled Text";
    values.text = "AB\r\nCD";
    values.vertical = true;
    CNCDrilledTextDlg model(values);
    CDrilledTextWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle(), "Add Drilled Text");
    EXPECT_TRUE(window.Vertical().isChecked());
    EXPECT_EQ(window.Text().toPlainText(), "AB\nCD");
    EXPECT_EQ(window.Load().text(), "Load...");
    EXPECT_EQ(window.Save().text(), "Save...");

    // The two directions exclude each other, so choosing this one also clears the vertical
    // setting.
    window.Horizontal().setChecked(true);
    window.Text().setPlainText("X\nY");
    window.File().setText("/tmp/none.txt");
    // setText does not emit textEdited, so the signal is sent by hand to stand for typing.
    emit window.File().textEdited(window.File().text());
    EXPECT_FALSE(model.Shown().vertical);
    EXPECT_EQ(model.Shown().text, "X\r\nY");
    EXPECT_EQ(model.Shown().file, "/tmp/none.txt");

    const std::string path = m_folder / "t.txt";
    // Binary mode keeps the bare LF, and the temporary stream closes at the end of the statement,
    // so the file is complete before it is loaded.
    std::ofstream(path, std::ios::binary) << "ONE\nTWO\n";
    HeadlessUiPort().PushFileAnswer(path);
    window.Load().click();
    // The line end after TWO is dropped, so no empty third line appears.
    EXPECT_EQ(window.Text().toPlainText(), "ONE\nTWO");
    EXPECT_EQ(window.File().text().toStdString(), path);
    EXPECT_EQ(model.Shown().text, "ONE\r\nTWO");
    // Nothing reaches the command's values before OK.
    EXPECT_EQ(values.text, "AB\r\nCD");
}

TEST_F(DrilledTextWindowTest, TheMeasureAndDrilledTextMenuItemsAreEnabled)
{
    InstallProgramPorts();
    // Add > Drilled Text..., Query > Measure > Point to Point, Edge to Edge, Center to Center.
    for (int id : {33183, 32883, 32907, 32992})
        EXPECT_TRUE(MenuCommandAvailable(id)) << id;
}
