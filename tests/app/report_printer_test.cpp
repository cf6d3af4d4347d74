// The report printer on the offscreen platform: the job goes whole into its PDF file, the
// orientation is remembered under the report's name, the title takes the largest size that fits
// its bar, and the page flow starts the pages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "QtWidgetsApp.h"
#include "app/ReportPrinter.h"
#include "appsvc/Options.h"
#include "core/Session.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

int ReportPrinterPdfPages(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    int pages = 0;
    for (size_t at = text.find("/Type /Page"); at != std::string::npos; at = text.find("/Type /Page", at + 1))
        pages += text.compare(at, 12, "/Type /Pages") == 0 ? 0 : 1;
    return pages;
}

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
    EXPECT_EQ(ReportPrinterPdfPages(Out("stackup.pdf")), 2);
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
