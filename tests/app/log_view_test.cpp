// The log view: its columns, the copy of selected or all rows, hiding information entries, and the
// log alert taken note of when the Log tab comes up.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTabWidget>

#include "QtWidgetsApp.h"
#include "appsvc/LogList.h"
#include "appsvc/StatusServices.h"
#include "shell/Ports.h"
#include "app/LogView.h"
#include "app/MainFrame.h"
#include "core/Session.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"
#include "view/ui/DrawingWidget.h"

namespace {

// Runs the log view inside a real main frame, with log lines added through the program's own log
// functions and read back from the view's rows, its copy text or the clipboard. SetUp needs the
// application before any widget, and the frame before its ports can be installed. TearDown goes
// the other way.
class LogViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        InstallProgramPorts();
        m_frame = std::make_unique<CMainFrame>(m_host);
        InstallWindowPorts(m_frame->Ports());
        RestartLog();
    }
    void TearDown() override
    {
        // The installed ports came from the frame, so they are replaced with empty ones before the
        // frame is destroyed.
        InstallWindowPorts({});
        m_frame.reset();
        ResetSession();
    }
    CLogView& View() { return m_frame->LogView(); }

    pxtest::TempFolder m_folder{"logview"};
    // Declared before the frame that is built on it, so it is also destroyed after it.
    CQtViewHost m_host;
    std::unique_ptr<CMainFrame> m_frame;
};

}  // namespace

TEST_F(LogViewTest, CopyTakesTheSelectedRowsOrAllAndAnEmptyLogLeavesTheClipboard)
{
    EXPECT_EQ(View().headerItem()->text(0), "Type");
    EXPECT_EQ(View().headerItem()->text(1), "Details");

    View().DeleteAllRows();
    // A known text tells an untouched clipboard from one overwritten with an empty string.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    View().RunMenuCommand(CLogView::MenuCommand::Copy);
    EXPECT_EQ(QApplication::clipboard()->text(), "before");

    AddLogLine("first", LOG_INFORMATION);
    AddLogLine("second", LOG_WARNING);
    AddLogLine("third", LOG_ERROR);
    EXPECT_EQ(View().CopyText(), "Information : first\r\nWarning : second\r\nError : third\r\n");
    // The third row is selected before the first, so the expected text proves that the copy
    // ignores selection order; the unselected warning is left out.
    View().topLevelItem(2)->setSelected(true);
    View().topLevelItem(0)->setSelected(true);
    View().RunMenuCommand(CLogView::MenuCommand::Copy);
    EXPECT_EQ(QApplication::clipboard()->text(), "Information : first\r\nError : third\r\n") << "in list order";
}

TEST_F(LogViewTest, HiddenInformationEntriesAreKeptAndComeBack)
{
    View().DeleteAllRows();
    AddLogLine("note", LOG_INFORMATION);
    AddLogLine("careful", LOG_WARNING);
    View().RunMenuCommand(CLogView::MenuCommand::HideInformation);
    EXPECT_FALSE(GetShowInformation());
    // Added while hiding is on: it must not show as a row now, yet must appear once the same
    // command is run again and switches hiding off.
    AddLogLine("another note", LOG_INFORMATION);
    for (int i = 0; i < View().topLevelItemCount(); ++i)
        EXPECT_NE(View().topLevelItem(i)->text(0), "Information");
    View().RunMenuCommand(CLogView::MenuCommand::HideInformation);
    EXPECT_TRUE(GetShowInformation());
    EXPECT_NE(View().CopyText().find("Information : another note\r\n"), std::string::npos);
}

TEST_F(LogViewTest, TheLogTabTakesNoteOfTheAlert)
{
    // Leaves the Log tab, index 0, first: QTabWidget signals a change only when the index really
    // changes. INT_MAX is the icon value when no alert is pending.
    m_frame->Tabs().setCurrentIndex(1);
    SetLogAlert(LOG_ERROR);
    EXPECT_NE(LogAlertIcon(), INT_MAX);
    m_frame->Tabs().setCurrentIndex(0);
    EXPECT_EQ(LogAlertIcon(), INT_MAX);
}
