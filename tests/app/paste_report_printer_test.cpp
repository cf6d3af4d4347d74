// The paste layer report printed: the table's columns measured over the rows (long shape names as
// "Rectangle" wherever the column stands), a cancelled printer set-up only logged, and the report
// printed to a PDF file without a display.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "QtWidgetsApp.h"
#include "app/PasteReportPrinter.h"
#include "appsvc/LogList.h"
#include "appsvc/Options.h"
#include "core/Session.h"
#include "platform/UiPort.h"
#include "stencil/PitchRules.h"
#include "stencil/report/PasteLayerReport.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

ReportPad PrintPad(int dcode, int x)
{
    ReportPad p;
    p.DCode = dcode;
    p.X = x;
    p.Extents = {x - 5000, -5000, x + 5000, 5000};
    return p;
}

bool LogHas(const std::string& text)
{
    for (const auto& e : LogEntries())
        if (e.text.find(text) != std::string::npos)
            return true;
    return false;
}

class PasteReportPrinterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        Options().folders.appData = m_folder.Path();
        PasteReportSession() = PasteReportState{};
        HeadlessUiPort().Clear();
        m_pads = {PrintPad(10, 0), PrintPad(11, 100000)};
        m_design.Layers = {{"TopPaste", false, true, &m_pads}};
        m_design.TopPaste = 0;
        m_design.Aperture = [this](int d) {
            ReportAperture a;
            a.Defined = true;
            a.Shape = d == 10 ? m_shape : "Round";
            a.Width = 30000;
            a.Height = 30000;
            return a;
        };
        m_design.Metrics.AreaRatio = [](int, int) { return 1.0; };
        m_design.Metrics.AspectRatio = [](int, int) { return 2.0; };
        m_design.Metrics.Volume = [](int, int) { return 0.5; };
        m_design.FormatLength = [](int v) { return std::to_string(v); };
        m_design.ParseLength = [](std::string_view t) { return std::atoi(std::string(t).c_str()); };
    }
    void TearDown() override
    {
        ResetSession();
        HeadlessUiPort().Clear();
    }
    pxtest::TempFolder m_folder{"paste-report-print"};
    std::vector<ReportPad> m_pads;
    PasteReportDesign m_design;
    PitchRuleList m_rules;
    std::string m_shape = "Round";
};

}  // namespace

TEST_F(PasteReportPrinterTest, ShapeColumnsLongerThanNineAreMeasuredAsRectangle)
{
    struct Case {
        std::string shape;
        std::string widest;
    };
    const Case cases[] = {{"Rectangle", "Rectangle"}, {"Rectangles", "Rectangle"}, {"RoundedRectangle", "Rectangle"},
                          {"Oblong", "Oblong"}};
    for (const Case& c : cases) {
        m_shape = c.shape;
        CPasteLayerReportDlg model(m_design, true, &m_rules);
        model.OnInitDialog(1000);
        // Shape printed third, DCode first; everything else left out.
        std::vector<int> positions(kPasteReportColumnCount, -1);
        positions[ColDCode] = 0;
        positions[ColPins] = 1;
        positions[ColShape] = 2;
        PrintTableLayout layout = PastePrintTableLayout(positions);
        EXPECT_EQ(layout.UsedCount(), 3);
        MeasurePastePrintTable(layout, model);
        EXPECT_EQ(layout.Entries[2].Column, ColShape);
        EXPECT_EQ(layout.Entries[2].Widest, c.widest) << c.shape;
        EXPECT_EQ(layout.Entries[1].Widest, "Pins");  // fixed
        EXPECT_EQ(layout.Entries[0].Widest, "DCode");
    }
}

TEST_F(PasteReportPrinterTest, ACancelledSetupIsLoggedWithoutABox)
{
    CPasteLayerReportDlg model(m_design, true, &m_rules);
    model.OnInitDialog(1000);
    CPasteReportPrinter printer(model);
    printer.setup = [](QWidget*) { return false; };
    EXPECT_FALSE(printer.Print(nullptr, nullptr));
    EXPECT_TRUE(LogHas("Report cancelled"));
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
}

TEST_F(PasteReportPrinterTest, PrintsToAPdfFileWithoutADisplay)
{
    m_shape = "RoundedRectangle";
    CPasteLayerReportDlg model(m_design, true, &m_rules);
    model.OnInitDialog(1000);
    CPasteReportPrinter printer(model);
    printer.pdfPath = m_folder.Path() + "/paste.pdf";
    printer.line1 = "Design Name: board";
    ASSERT_TRUE(printer.Print(nullptr, nullptr));
    std::ifstream in(printer.pdfPath, std::ios::binary);
    std::string head(4, '\0');
    in.read(head.data(), 4);
    EXPECT_EQ(head, "%PDF");
    EXPECT_EQ(printer.Layout().UsedCount(), kPasteReportColumnCount);
    EXPECT_EQ(printer.Layout().Entries[ColShape].Widest, "Rectangle");
    EXPECT_GT(printer.Layout().Points, 0);
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
}
