// The aperture report window on the offscreen platform: the generated rows with their icons,
// red cells and tips, a header click sorting, the layer box, and Print into its PDF file.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>

#include "QtWidgetsApp.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "app/ApReportWindow.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "commands/edit/ApReport.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "platform/UiPort.h"
#include "shell/Ports.h"
#include "shell/Startup.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Runs the aperture report over a small design whose counts are known, from the model's rows to
// the window and its PDF. SetUp starts the whole program and places flashes and draws with two
// apertures on two layers. The single test then walks one window through its life in order: first
// rows, sorting, a report limited to one layer, printing, and closing. Later steps depend on the
// state the earlier ones leave behind.
class ApReportWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        InstallProgramPorts();
        // A fatal failure in SetUp makes the test framework skip the test body, so the layer table
        // is not used after a failed start.
        ASSERT_TRUE(InitializeProgram());
        CApertureList& list = *GetLayerTable()->GetApertureList();
        list.SetAperture(10, new CApRound(25400));
        list.SetAperture(13, new CApOctagon(30000, 30000, 0));
        CLayer* top = GetLayerTable()->GetLayer(0);
        // Three flashes and two draws use D13, an octagon; the draws are what earn its row the tip
        // and the red cell. D10 gets one flash on the next layer.
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(top->AddFlash(TPt<int>(i * 1000, 0), 13, 0, 0, 0, false));
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(top->AddDraw(TPt<int>(0, i * 100), TPt<int>(5000, i * 100), 13, 0, 0, 0, false));
        ASSERT_TRUE(GetLayerTable()->GetLayer(1)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
        // Drops whatever the start-up left in the port, so the test begins with an empty record.
        HeadlessUiPort().Clear();
    }
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_folder{"ap-report-window"};
};

TEST_F(ApReportWindowTest, RowsSortPrintAndThePlacementIsStored)
{
    CApReportModel model(*GetLayerTable());
    model.Generate();
    CApReportWindow window(model, nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("Aperture Report - ")));
    QTreeWidget& list = window.List();
    ASSERT_EQ(list.topLevelItemCount(), 3);
    EXPECT_EQ(list.headerItem()->text(2), QStringLiteral("X-Size"));
    // The rows are D10, D13 and the totals, so index 1 is the octagon. Just its column 5 is red;
    // column 4 stays black.
    QTreeWidgetItem* octagon = list.topLevelItem(1);
    EXPECT_EQ(octagon->text(0), QStringLiteral("D13"));
    EXPECT_EQ(octagon->toolTip(0), QStringLiteral("D-Code not valid for draws. Should use only Round/Sq/Rect."));
    EXPECT_EQ(octagon->foreground(5).color(), QColor(Qt::red));
    EXPECT_EQ(octagon->foreground(4).color(), QColor(Qt::black));
    EXPECT_FALSE(octagon->icon(0).isNull());
    EXPECT_EQ(list.topLevelItem(2)->text(0), QStringLiteral("Totals:"));
    // Three flashes of D13 and one of D10 add up to 4.
    EXPECT_EQ(list.topLevelItem(2)->text(4), QStringLiteral("4"));

    // "Dcode" twice: descending, the totals last.
    list.header()->sectionClicked(0);
    // The second call on the same column reverses the order, which moves D13 above D10. The totals
    // row must not take part in the sort and stays at index 2.
    list.header()->sectionClicked(0);
    EXPECT_EQ(list.topLevelItem(0)->text(0), QStringLiteral("D13"));
    EXPECT_EQ(list.topLevelItem(2)->text(0), QStringLiteral("Totals:"));

    // The box counts layers from one, so "2" means GetLayer(1). That layer holds a single D10
    // flash, which leaves the D10 row and the totals.
    window.LayerBox().setText(QStringLiteral("2"));
    window.Generate();
    ASSERT_EQ(list.topLevelItemCount(), 2);
    EXPECT_EQ(list.topLevelItem(0)->text(0), QStringLiteral("D10"));

    const std::filesystem::path before = std::filesystem::current_path();
    // Print() writes its PDF into the current directory. The directory belongs to the whole
    // process, so it is switched to the temporary folder for this call and restored before the
    // result is checked.
    std::filesystem::current_path(m_folder.Path());
    const bool printed = window.Print();
    std::filesystem::current_path(before);
    EXPECT_TRUE(printed);
    EXPECT_GT(std::filesystem::file_size(m_folder / "Aperture Report.pdf"), 0u);

    window.done(QDialog::Accepted);
    // After done() the profile holds a placement, and six column widths can be read back.
    EXPECT_FALSE(ProfileGetString("Settings", "ApReportDialogPos").empty());
    EXPECT_EQ(CApReportModel::StoredColumnWidths().size(), 6u);
}

}  // namespace
