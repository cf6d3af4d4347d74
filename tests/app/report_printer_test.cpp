// The report printer on the offscreen platform: the job goes whole into its PDF file, the
// orientation is remembered under the report's name, the title takes the largest size that fits
// its bar, and the page flow starts the pages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "QtWidgetsApp.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "app/ReportPrinter.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DesignLayers.h"
#include "support/CleanSession.h"
#include "support/PdfPages.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

class ReportPrinterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
    }
    void TearDown() override { ResetSession(); }
    std::string Out(const char* name) const { return (fs::path(m_folder.Path()) / name).string(); }

    pxtest::TempFolder m_folder{"report-printer"};
};

}  // namespace

TEST_F(ReportPrinterTest, AJobOfTwoPagesIntoItsPdfFile)
{
    CReportPrinter report("Stackup Report");
    report.pdfPath = Out("stackup.pdf");
    report.title = "Stackup Report";
    ASSERT_TRUE(report.SetupPrinter(nullptr));
    EXPECT_EQ(ProfileGetInt("Stackup Report", "Orientation", 0), 2) << "landscape unless chosen otherwise";
    ASSERT_TRUE(report.Begin());
    const tagREPORTMETRICS& m = report.Metrics();
    EXPECT_GT(m.right, m.left);
    EXPECT_EQ(report.Flow().CurrentY(), m.top);
    // The short title takes a larger size than a very long one, which gets 12 points.
    const int room = m.barHeight - m.cellMargin, width = m.right - m.left - 2 * m.gap;
    EXPECT_GT(TitleFontSize(report, report.title, room, width), 12);
    EXPECT_EQ(TitleFontSize(report, std::string(400, 'W'), room, width), 12);
    report.PrintHeader("");
    EXPECT_EQ(report.Flow().CurrentY(), m.top + m.gap + m.barHeight);
    report.SectionBar("Layers");
    report.TextPair("Design", "board.pxd");
    report.LabelValue("Thickness:", LabelWithColon("Thickness"), "0.062");
    tagREPORTRECT cell;
    report.Flow().ReserveRow(report.TextHeight(10, false), 0, cell);
    cell.left = m.left;
    cell.right = m.left + 400;
    report.CellText("Top", cell, 0);
    report.Flow().NewPage();
    report.SectionBar("Next");
    EXPECT_FALSE(fs::exists(Out("stackup.pdf"))) << "written whole at the end";
    ASSERT_TRUE(report.End());
    ASSERT_TRUE(fs::exists(Out("stackup.pdf")));
    EXPECT_EQ(PdfPageCount(Out("stackup.pdf")), 2);
}

TEST_F(ReportPrinterTest, AFailedJobKeepsTheOldFile)
{
    {
        std::ofstream(Out("old.pdf")) << "old";
        CReportPrinter report("Paste Layer Report");
        report.pdfPath = Out("old.pdf");
        ASSERT_TRUE(report.SetupPrinter(nullptr));
        // Never begun: the job is dropped with the printer.
    }
    std::ifstream in(Out("old.pdf"));
    std::string text;
    in >> text;
    EXPECT_EQ(text, "old");
    CReportPrinter nowhere("Paste Layer Report");
    nowhere.pdfPath = Out("missing/x.pdf");
    EXPECT_FALSE(nowhere.SetupPrinter(nullptr));
    EXPECT_FALSE(nowhere.Begin());
}

TEST_F(ReportPrinterTest, LayerPagesForTheListedLayersWithItems)
{
    CApertureList apertures(false);
    SetDesignLayers(&LayerTableDesignLayers());
    CLayerTable table(&apertures);
    table.Reset(0);
    table.InitAllLayers(false);
    SetCurrentLayerTable(&table);
    ASSERT_TRUE(apertures.SetShape(10, ApShapeRound, 254000, 254000, 0, 0));
    for (int n : {0, 2}) {
        CLayer* l = table.GetLayer(n);
        ASSERT_TRUE(l->AddFlash(TPt<int>(1000000 * (n + 1), 1000000), 10, 0, 0, 0, false));
        l->GetExtents(true);
    }
    table.GetLayer(2)->Visibility = 1;
    table.GetLayer(2)->FlashColor = 7;
    GetDesignEnv().DesignLoaded = 1;
    CReportPrinter report("Stackup Report");
    report.pdfPath = Out("layers.pdf");
    ASSERT_TRUE(report.SetupPrinter(nullptr));
    ASSERT_TRUE(report.Begin());
    // The second layer has no items and gets no page; a number of no layer is passed over.
    report.layerList = {0, 1, 2, 999};
    report.PrintLayers(table);
    EXPECT_EQ(report.Flow().CurrentY(), report.Metrics().bottom);
    EXPECT_EQ(report.Flow().Pages(), 3);
    ASSERT_TRUE(report.End());
    EXPECT_EQ(PdfPageCount(Out("layers.pdf")), 3);
    // The layers are as they were.
    EXPECT_EQ(table.GetLayer(0)->Visibility, 0);
    EXPECT_EQ(table.GetLayer(2)->Visibility, 1);
    EXPECT_EQ(table.GetLayer(2)->FlashColor, 7u);
    SetCurrentLayerTable(nullptr);
    SetDesignLayers(nullptr);
}
