// The panel report window on the offscreen platform: the information line and the image rows, a
// click on an image's label expanding it, a header click sorting, Print into its PDF file (no
// outside program), the placement stored on "Close" and not on Escape, the columns widened in
// proportion when the window grows.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <memory>

#include "QtWidgetsApp.h"
#include "app/PanelReportWindow.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "core/Session.h"
#include "geom/Polygon.h"
#include "layers/LayerTable.h"
#include "model/PanelBlock.h"
#include "panel/PanelData.h"
#include "panel/PanelImageReport.h"
#include "platform/UiPort.h"
#include "shell/Ports.h"
#include "shell/Startup.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Runs the panel report window over a small hand-built panel and checks its rows, its printed file
// and what it stores. The fixture starts the whole program, since the images need blocks
// registered with the layer table, and the model takes both that table and the panel. One test
// then works a single window from start to end, so its steps depend on the rows and stored values
// left by the ones before.
constexpr int kWindowInch = 2540000;

class PanelReportWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        InstallProgramPorts();
        ASSERT_TRUE(InitializeProgram());
        GetDesignEnv().DesignName = "/boards/panel.prdx";
        m_panel.sizeX = m_panel.sizeY = 10 * kWindowInch;
        // Three placements against one give the two images different counts to sort by.
        Image("a.prdx", {{2, 2}, {5, 2}, {8, 2}});
        Image("b.prdx", {{2, 7}});
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        // The path is kept in the design environment, so the file has to go before ResetSession.
        if (!GetDesignEnv().ApReport.TempPath.empty())
            std::filesystem::remove(GetDesignEnv().ApReport.TempPath);
        // The images point at blocks registered with the layer table, so they are dropped before
        // the session is reset.
        m_panel.images.reset();
        ResetSession();
    }
    void Image(const char* file, const std::vector<TPt<int>>& inches)
    {
        CLayerTable* design = GetLayerTable();
        auto* block = new CPanelBlock(design);
        design->RegisterBlock(block);
        auto image = std::make_unique<CPanelImage>();
        image->FileName = file;
        image->Block = block;
        image->Extents = block->GetImage().Extents;
        image->Layout.Type = LAYOUT_MANUAL;
        // Places are given in whole inches: {5, 2} is stored as 12700000, 5080000.
        for (const TPt<int>& p : inches)
            image->Layout.Locations.push_back(tagImageLoc{p.x * kWindowInch, p.y * kWindowInch, 0, false, false});
        m_panel.images->push_back(std::move(image));
    }
    pxtest::TempFolder m_folder{"panel-report-window"};
    CPanelData m_panel;
};

}  // namespace

TEST_F(PanelReportWindowTest, RowsExpandSortAndPrintIntoAPdf)
{
    CPanelReportDlg model(*GetLayerTable(), m_panel);
    model.Open();
    CPanelReportWindow window(model, nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("Panel Report - ")));
    EXPECT_EQ(window.Info().text().toStdString(), model.InfoText());
    QTreeWidget& list = window.List();
    ASSERT_EQ(list.topLevelItemCount(), 2);
    EXPECT_EQ(list.headerItem()->text(9), QStringLiteral("Panel Edge Clearance"));
    EXPECT_EQ(list.topLevelItem(0)->text(6), QStringLiteral("3"));
    EXPECT_EQ(list.topLevelItem(0)->textAlignment(0) & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(list.topLevelItem(0)->textAlignment(6) & Qt::AlignHorizontal_Mask, Qt::AlignRight);

    emit list.itemClicked(list.topLevelItem(0), 0);
    // Two image rows plus the three placements of a.prdx, which take rows 1 to 3 and push b.prdx
    // to row 4.
    ASSERT_EQ(list.topLevelItemCount(), 5);
    EXPECT_EQ(list.topLevelItem(3)->text(6), QStringLiteral("3"));
    emit list.itemClicked(list.topLevelItem(2), 0);  // a placement: nothing
    EXPECT_EQ(list.topLevelItemCount(), 5);
    // Count twice: the most placements last.
    list.header()->sectionClicked(6);
    list.header()->sectionClicked(6);
    EXPECT_EQ(list.topLevelItem(0)->text(0), QStringLiteral("a.prdx"));
    EXPECT_EQ(list.topLevelItem(4)->text(0), QStringLiteral("b.prdx"));

    // The PDF is written to the current directory under a fixed name. The result is kept in a
    // variable so that the old directory is back before anything is checked.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(m_folder.Path());
    const bool printed = window.Print();
    std::filesystem::current_path(before);
    EXPECT_TRUE(printed);
    EXPECT_GT(std::filesystem::file_size(m_folder / "Panel Report.pdf"), 0u);

    // A wider window widens every column in proportion.
    const int first = list.columnWidth(0);
    window.resize(window.width() * 2, window.height());
    QTest::qWait(10);
    // Twice the width should nearly double the column. Asking only for more than half as much
    // again leaves room for borders and rounding.
    EXPECT_GT(list.columnWidth(0), first * 3 / 2);

    // Escape has to come first: once Close has stored a placement, an empty entry could no longer
    // be shown.
    window.reject();
    EXPECT_TRUE(ProfileGetString("Settings", "PanelReportDialogPos").empty());
    window.Close();
    EXPECT_FALSE(ProfileGetString("Settings", "PanelReportDialogPos").empty());
    EXPECT_EQ(CPanelReportDlg::StoredColumnWidths().size(), 10u);
}
