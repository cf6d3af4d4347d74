// The NC tool report window on the offscreen platform: the rows with "Totals:" last after a
// header click, and Print into its PDF file (no outside program), the placement stored on Close.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>

#include "QtWidgetsApp.h"
#include "app/NcToolReportWindow.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "nc/tools/NCToolTable.h"
#include "platform/UiPort.h"
#include "shell/NcToolReportDialog.h"
#include "shell/Ports.h"
#include "shell/Startup.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Checks the usage report against a drill layer with known counts, and the mill path dialog that
// shares the same session. SetUp starts a clean session, installs the ports, initializes the
// program and then fills layer 1 with two tools and thirteen drills. The report test goes from
// model to window to list, PDF and stored profile. The mill path test drives a modal dialog from a
// queued timer and reads the outcome from its model.
class NcToolReportWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application object has to exist before any widget is created, and the session and
        // ports before InitializeProgram.
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        InstallProgramPorts();
        ASSERT_TRUE(InitializeProgram());
        CLayerTable* design = GetLayerTable();
        CLayer* nc = design->GetLayer(1);
        ASSERT_TRUE(nc->SetType(LT_NC, false));
        CNCToolTable* tools = design->NewNCToolTable("Drills", 0);
        ASSERT_NE(tools, nullptr);
        tools->AddSimpleTool(3, 0, 30000, 0, 0);
        tools->AddSimpleTool(4, 0, 40000, 0, 0);
        nc->SetNCToolTable(tools);
        // Twelve hits for tool 3 and one for tool 4 give the uses 12 and 1, with a total of 13.
        // The counts differ, so a sort by uses has one definite order.
        for (int k = 0; k < 12; ++k)
            ASSERT_TRUE(nc->AddDrill(TPt<int>(k * 100000, 0), 3, 1, 0, 0, 0, false));
        ASSERT_TRUE(nc->AddDrill(TPt<int>(0, 100000), 4, 1, 0, 0, 0, false));
        // Drops the messages gathered during setup, so a test starts with an empty list.
        HeadlessUiPort().Clear();
    }
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_folder{"nc-tool-report-window"};
};

TEST_F(NcToolReportWindowTest, RowsSortAndPrintIntoAPdf)
{
    CNCToolReportDlg model(*GetLayerTable(), 0);
    model.Init();
    CNcToolReportWindow window(model, nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("NC Usage Report - ")));
    QTreeWidget& list = window.List();
    // Two tools plus the totals row.
    ASSERT_EQ(list.topLevelItemCount(), 3);
    EXPECT_EQ(list.headerItem()->text(7), QStringLiteral("Uses"));
    list.header()->sectionClicked(7);
    // The second click on the same column leaves the larger count on top: 12, then 1. The totals
    // row holds 13, so a sort that included it would put it first; it has to stay last.
    list.header()->sectionClicked(7);
    EXPECT_EQ(list.topLevelItem(0)->text(7), QStringLiteral("12"));
    EXPECT_EQ(list.topLevelItem(2)->text(0), QStringLiteral("Totals:"));
    EXPECT_EQ(list.topLevelItem(2)->text(7), QStringLiteral("13"));

    const std::filesystem::path before = std::filesystem::current_path();
    // Print writes its file under a relative name, so the working directory is moved to the
    // temporary folder for the call. It is restored before the result is checked, which keeps the
    // other tests in this process unaffected.
    std::filesystem::current_path(m_folder.Path());
    const bool printed = window.Print();
    std::filesystem::current_path(before);
    EXPECT_TRUE(printed);
    EXPECT_GT(std::filesystem::file_size(m_folder / "NC Tool Report.pdf"), 0u);

    // Closing through done is what stores the placement and the widths of the eight columns, so
    // both are read after it.
    window.done(QDialog::Accepted);
    EXPECT_FALSE(ProfileGetString("Settings", "NCToolReportDialogPos").empty());
    EXPECT_EQ(CNCToolReportDlg::StoredColumnWidths().size(), 8u);
}

}  // namespace

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTimer>

#include "app/ExportNcWindow.h"
#include "model/MillItems.h"
#include "nc/NcPropertyDialogs.h"

namespace {

TEST_F(NcToolReportWindowTest, TheMillPathDialogShowsTheNoteAndItsDirectionReachesTheModel)
{
    CLayer* nc = GetLayerTable()->GetLayer(1);
    NCMillPathProperties rec;
    rec.tool = 3;
    rec.compensation = 1;
    CNCMillPathPropertiesDlg model(nc, rec, "Combined Mill Path Properties");
    model.Open();
    QString title;
    bool noteShown = false;
    // ShowMillPathProperties blocks until its dialog closes. The timer is queued beforehand and
    // fires inside the dialog's own event loop, where it can inspect the dialog and close it. The
    // captured locals outlive that call, so holding them by reference works.
    QTimer::singleShot(0, [&] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        title = w->windowTitle();
        // The note is read before the combo box changes, because the model ends with noteEnabled
        // false once index 0 has been chosen and accepted.
        for (QLabel* l : w->findChildren<QLabel*>())
            if (l->text().startsWith(QStringLiteral("The Compensation Index Table")))
                noteShown = l->isVisibleTo(w) && l->isEnabled();
        w->findChildren<QComboBox*>()[0]->setCurrentIndex(0);
        // Accepting ends the modal loop and lets the blocked call below return.
        static_cast<QDialog*>(w)->accept();
    });
    CQtWindowDialogs dialogs(nullptr);
    dialogs.ShowMillPathProperties(model);
    EXPECT_EQ(title, QStringLiteral("Combined Mill Path Properties"));
    EXPECT_TRUE(noteShown);
    EXPECT_EQ(model.direction, 0);
    EXPECT_FALSE(model.noteEnabled);
}

}  // namespace
