// The report printer on the offscreen platform: the job goes whole into its PDF file, the
// orientation is remembered under the report's name, the title takes the largest size that fits
// its bar, the page flow starts the pages, and layer, assembly and parts pages and table rows
// are drawn on it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "QtWidgetsApp.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "app/ReportPrinter.h"
#include "appsvc/Color.h"
#include "appsvc/CommandSettings.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "appsvc/PrintSettings.h"
#include "appsvc/ServicePorts.h"
#include "assembly/footprints/FootPrintFile.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "core/Session.h"
#include "io/native/DesignContext.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"
#include "parts/PartDraw.h"
#include "parts/PartShapes.h"
#include "support/KeptPorts.h"
#include "support/CleanSession.h"
#include "support/PdfPages.h"
#include "support/TempFolder.h"
#include "view/BlockDraw.h"
#include "view/Highlights.h"

#include <QByteArray>
#include <QImage>
#include <QtEndian>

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

TEST(ReportTextTest, TabsGoToTheNextStop)
{
    struct Case {
        const char* line;
        int columns;
        const char* expanded;
    };
    const Case cases[] = {
        {"\tIF 1", 4, "    IF 1"},
        {"\t\tABS", 4, "        ABS"},
        {"ab\tc", 4, "ab  c"},
        {"abc\td", 4, "abc d"},
        {"abcd\te", 4, "abcd    e"},  // a tab on a stop goes a whole stop on
        {"a\tb", 8, "a       b"},
        {"a\tb", 0, "a b"},  // below one column: every tab one blank
        {"no tabs", 4, "no tabs"},
        {"", 4, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandReportTabs(c.line, c.columns), c.expanded) << c.line << " / " << c.columns;
}

TEST_F(ReportPrinterTest, ATextInMemoryIntoItsPdfFile)
{
    CReportPrinter report("Text");
    report.pdfPath = Out("text.pdf");
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "\tline " + std::to_string(i) + "\r\n";
    ASSERT_TRUE(report.PrintText(nullptr, text, 4));
    std::ifstream in(Out("text.pdf"), std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(bytes.rfind("%PDF", 0), 0u);
    // 200 lines go on over more than one page.
    EXPECT_GT(PdfPageCount(Out("text.pdf")), 1);
}

TEST_F(ReportPrinterTest, LayerPagesForTheListedLayersWithItems)
{
    CApertureList apertures(false);
    pxtest::CKeptPorts ports;
    ports.Keep(DesignLayers, SetDesignLayers);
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
    // A single flash spans no area, yet its page shows it.
    std::ifstream in(Out("layers.pdf"), std::ios::binary);
    std::stringstream pdf;
    pdf << in.rdbuf();
    const std::string text = pdf.str();
    int pictures = 0;
    for (size_t at = text.find("/Subtype /Image"); at != std::string::npos; at = text.find("/Subtype /Image", at + 1))
        ++pictures;
    EXPECT_EQ(pictures, 2);
    // The layers are as they were.
    EXPECT_EQ(table.GetLayer(0)->Visibility, 0);
    EXPECT_EQ(table.GetLayer(2)->Visibility, 1);
    EXPECT_EQ(table.GetLayer(2)->FlashColor, 7u);
    SetCurrentLayerTable(nullptr);
    ports.Restore();
}

namespace {

int g_reportHighlightCalls = 0;
void CountReportHighlight(void*, int, int, int) { ++g_reportHighlightCalls; }

// A design whose first layer is a top copper layer with two flashes, and the report begun.
class ReportPagesOfADesignTest : public ReportPrinterTest {
protected:
    void SetUp() override
    {
        ReportPrinterTest::SetUp();
        m_ports.Keep(DesignLayers, SetDesignLayers);
        SetDesignLayers(&LayerTableDesignLayers());
        m_table = std::make_unique<CLayerTable>(&m_apertures);
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
        ASSERT_TRUE(m_apertures.SetShape(10, ApShapeRound, 254000, 254000, 0, 0));
        for (int n = 0; n < m_table->GetCount(); ++n)
            m_table->GetLayer(n)->Type = LT_INNER;
        m_table->GetLayer(0)->Type = LT_TOP;
        ASSERT_TRUE(m_table->GetLayer(0)->AddFlash(TPt<int>(1000000, 1000000), 10, 0, 0, 0, false));
        ASSERT_TRUE(m_table->GetLayer(0)->AddFlash(TPt<int>(2000000, 1500000), 10, 0, 0, 0, false));
        m_table->GetLayer(0)->GetExtents(true);
        GetDesignEnv().DesignLoaded = 1;
        // Made once the toolkit's application exists.
        m_printer = std::make_unique<CReportPrinter>("Paste Layer Report");
        m_printer->pdfPath = Out("design.pdf");
        ASSERT_TRUE(m_printer->SetupPrinter(nullptr));
        ASSERT_TRUE(m_printer->Begin());
    }
    void TearDown() override
    {
        m_printer.reset();
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        m_ports.Restore();
        ReportPrinterTest::TearDown();
    }
    CPartBlock* AddPart(int id, bool top)
    {
        auto* part = new CPartBlock(m_table.get());
        part->Id = id;
        part->Top = top;
        m_table->RegisterBlock(part);
        return part;
    }

    CApertureList m_apertures{false};
    std::unique_ptr<CLayerTable> m_table;
    std::unique_ptr<CReportPrinter> m_printer;
    pxtest::CKeptPorts m_ports;
    CReportPrinter& m_report() { return *m_printer; }
};

}  // namespace

TEST_F(ReportPagesOfADesignTest, AssemblyPagesForTheSidesThatHaveParts)
{
    // Without parts: no page.
    m_report().PrintAssemblyViews(*m_table);
    EXPECT_FALSE(m_report().hasTopParts);
    EXPECT_EQ(m_report().Flow().Pages(), 1);
    // Parts on both sides, but only a top layer: one page, "Assembly Top".
    AddPart(1, true);
    AddPart(2, false);
    GetDesignEnv().ViewTopParts = 1;
    GetDesignEnv().ViewBottomParts = 0;
    m_table->GetLayer(0)->Visibility = 1;
    m_report().PrintAssemblyViews(*m_table);
    EXPECT_TRUE(m_report().hasTopParts);
    EXPECT_TRUE(m_report().hasBottomParts);
    EXPECT_EQ(m_report().Flow().Pages(), 2);
    EXPECT_EQ(m_report().Flow().CurrentY(), m_report().Metrics().bottom);
    // The other side's layer gives the bottom its page too.
    m_table->GetLayer(2)->Type = LT_MASK_BOT;
    m_report().PrintAssemblyViews(*m_table);
    EXPECT_EQ(m_report().Flow().Pages(), 4);
    ASSERT_TRUE(m_report().End());
    EXPECT_EQ(PdfPageCount(Out("design.pdf")), 4);
    // The design is as it was.
    EXPECT_EQ(GetDesignEnv().ViewTopParts, 1);
    EXPECT_EQ(GetDesignEnv().ViewBottomParts, 0);
    EXPECT_EQ(m_table->GetLayer(0)->Visibility, 1);
}

TEST_F(ReportPagesOfADesignTest, TheViewsHighlightsStayOffThePages)
{
    int colour = 7;
    const int slot = ViewHighlights().AddHighlightProc(CountReportHighlight, nullptr, &colour);
    g_reportHighlightCalls = 0;
    m_report().layerList = {0};
    m_report().PrintLayers(*m_table);
    AddPart(1, true);
    m_report().PrintAssemblyViews(*m_table);
    EXPECT_EQ(m_report().Flow().Pages(), 3);
    EXPECT_EQ(g_reportHighlightCalls, 0);
    EXPECT_EQ(HighlightTable()[static_cast<size_t>(slot)].enabled, 1) << "put back";
    ViewHighlights().RemoveHighlightProc(slot);
    ASSERT_TRUE(m_report().End());
}

TEST_F(ReportPagesOfADesignTest, APartsViewInItsFrameLeavesTheDesignAsItWas)
{
    CPartBlock* part = AddPart(3, true);
    CLayer* top = m_table->GetLayer(0);
    ASSERT_TRUE(top->AddFlash(TPt<int>(1500000, 1000000), 10, 0, 0, 0, false));
    CDbItem* pad = top->GetSlot(top->GetSlotCount() - 1)->item;
    static_cast<CDbFlash*>(pad)->SetPartId(3);
    top->Visibility = 1;
    tagPARTSETTINGS& parts = CommandSettingsRecords().Parts;
    parts.Elements[4].Display = 1;  // Pin 1
    GetDesignEnv().ViewTopParts = 1;
    tagREPORTRECT r{m_report().Metrics().left, m_report().Metrics().top, m_report().Metrics().left + 600,
                    m_report().Metrics().top + 400};
    m_report().PrintPartsView(*m_table, TRct<int>(500000, 500000, 2000000, 1500000), r, {pad}, {part});
    EXPECT_EQ(top->Visibility, 1);
    EXPECT_EQ(parts.Elements[4].Display, 1);
    EXPECT_EQ(GetDesignEnv().ViewTopParts, 1);
    ASSERT_TRUE(m_report().End());
    EXPECT_EQ(PdfPageCount(Out("design.pdf")), 1);
}

TEST_F(ReportPagesOfADesignTest, TableRowsFitTheWidthAndBreakThePage)
{
    std::vector<tagREPORTPRINTCOLUMN> columns = {{"Layer Name", "Lyr"}, {"Thickness", "Th"}, {"Hidden", "", true}};
    const int points = m_report().FitTableFont(columns);
    EXPECT_EQ(points, m_report().fontSize) << "three short headings fit at the report size";
    m_report().LayoutTableColumns(columns);
    EXPECT_EQ(columns[0].left, m_report().Metrics().left);
    EXPECT_EQ(columns[1].right, m_report().Metrics().right);
    EXPECT_FALSE(m_report().TableRow(columns, {"Layer Name", "Thickness"}, points, true, 0));
    const int rowHeight = m_report().TextHeight(points, false) + 2 * m_report().Metrics().cellMargin;
    const int fit = (m_report().Metrics().bottom - m_report().Flow().CurrentY()) / rowHeight;
    for (int i = 0; i < fit; ++i)
        EXPECT_FALSE(m_report().TableRow(columns, {"Top", "0.0014"}, points, false, 0)) << i;
    EXPECT_TRUE(m_report().TableRow(columns, {"Bottom", "0.0014"}, points, false, 0)) << "a new page";
    EXPECT_EQ(m_report().Flow().CurrentY(), m_report().Metrics().top + rowHeight);
    ASSERT_TRUE(m_report().End());
    EXPECT_EQ(PdfPageCount(Out("design.pdf")), 2);
}

namespace {

// The width and height of every picture of the PDF file, in file order.
std::vector<std::pair<int, int>> ReportPdfPictureSizes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream pdf;
    pdf << in.rdbuf();
    const std::string text = pdf.str();
    std::vector<std::pair<int, int>> sizes;
    for (size_t at = text.find("/Subtype /Image"); at != std::string::npos; at = text.find("/Subtype /Image", at + 1)) {
        const size_t end = text.find(">>", at);
        const std::string dictionary = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        const size_t w = dictionary.find("/Width "), h = dictionary.find("/Height ");
        if (w != std::string::npos && h != std::string::npos)
            sizes.emplace_back(std::stoi(dictionary.substr(w + 7)), std::stoi(dictionary.substr(h + 8)));
    }
    return sizes;
}

}  // namespace

// Layer pages print fitted to the page and centred: the picture fills the drawing area below the
// bar. The print flags in force are the user's again afterwards, also after a parts view.
TEST_F(ReportPagesOfADesignTest, LayerPagesPrintFittedAndCentredWithTheirOwnFlags)
{
    PrintSettingsInForce().flags = kPrintSketch | kPrintBatch;
    m_report().layerList = {0};
    m_report().PrintLayers(*m_table);
    EXPECT_EQ(PrintSettingsInForce().flags, kPrintSketch | kPrintBatch);
    tagREPORTRECT r{m_report().Metrics().left, m_report().Metrics().top, m_report().Metrics().left + 600,
                    m_report().Metrics().top + 400};
    m_report().PrintPartsView(*m_table, TRct<int>(500000, 500000, 2000000, 1500000), r, {}, {});
    EXPECT_EQ(PrintSettingsInForce().flags, kPrintSketch | kPrintBatch);
    const tagREPORTMETRICS& m = m_report().Metrics();
    const double area = static_cast<double>(m.right - m.left) / (m.bottom - (m.top + m.barHeight + m.gap));
    ASSERT_TRUE(m_report().End());
    PrintSettingsInForce().flags = 0;
    const auto sizes = ReportPdfPictureSizes(Out("design.pdf"));
    ASSERT_FALSE(sizes.empty());
    ASSERT_GT(sizes[0].second, 0);
    // The layer's data is wider than the area; the picture has the area's proportions.
    EXPECT_NEAR(static_cast<double>(sizes[0].first) / sizes[0].second, area, 0.02 * area);
}

namespace {

// The pictures of a PDF file the printer wrote, decoded (deflated or JPEG, grey or RGB).
std::vector<QImage> ReportPdfPictures(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream pdf;
    pdf << in.rdbuf();
    const std::string text = pdf.str();
    std::vector<QImage> pictures;
    for (size_t at = text.find("/Subtype /Image"); at != std::string::npos; at = text.find("/Subtype /Image", at + 1)) {
        const size_t open = text.find("stream", at);
        const size_t end = text.find("endstream", open);
        if (open == std::string::npos || end == std::string::npos)
            break;
        const std::string dictionary = text.substr(at, open - at);
        size_t data = open + 6;
        if (text[data] == '\r')
            ++data;
        if (text[data] == '\n')
            ++data;
        const QByteArray bytes(text.data() + data, static_cast<qsizetype>(end - data));
        const size_t w = dictionary.find("/Width "), h = dictionary.find("/Height ");
        if (w == std::string::npos || h == std::string::npos)
            continue;
        const int width = std::stoi(dictionary.substr(w + 7)), height = std::stoi(dictionary.substr(h + 8));
        if (dictionary.find("/DCTDecode") != std::string::npos) {
            pictures.push_back(QImage::fromData(bytes, "JPEG").convertToFormat(QImage::Format_RGB32));
            continue;
        }
        const bool grey = dictionary.find("/DeviceGray") != std::string::npos;
        const int channels = grey ? 1 : 3;
        QByteArray raw = bytes;
        if (dictionary.find("/FlateDecode") != std::string::npos) {
            // qUncompress wants the expected size in front of the zlib stream.
            QByteArray sized(4, 0);
            qToBigEndian<quint32>(static_cast<quint32>(width * height * channels), sized.data());
            raw = qUncompress(sized + bytes);
        }
        if (raw.size() < static_cast<qsizetype>(width) * height * channels)
            continue;
        QImage image(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const auto* p = reinterpret_cast<const unsigned char*>(raw.constData()) +
                    (static_cast<qsizetype>(y) * width + x) * channels;
                image.setPixel(x, y, grey ? qRgb(p[0], p[0], p[0]) : qRgb(p[0], p[1], p[2]));
            }
        pictures.push_back(image);
    }
    return pictures;
}

// The longest run of pixels in one row that pass the test, as a share of the width.
template <class Test>
double LongestRowRun(const QImage& image, Test test)
{
    int longest = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0, run = 0; x < image.width(); ++x) {
            run = test(image.pixel(x, y)) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    return image.width() > 0 ? static_cast<double>(longest) / image.width() : 0;
}

// A footprint whose outline is an inch wide and half an inch high round its origin, two pins, and
// its device 5.
const char* const kReportPartsLibrary =
    "$FootPrintLibrary\n\t$FootPrint\n\t\tId\t3\n\t\tName\t\"BIG\"\n\t\tCentroid\t0 0\n"
    "\t\tInsertLoc\t0 0\n\t\tRefDesLoc\t0 0\n\t\tOutline 5\n\t\t\tffec9f10 fff64f88\n"
    "\t\t\t1360f0 fff64f88\n\t\t\t1360f0 9b078\n\t\t\tffec9f10 9b078\n\t\t\tffec9f10 fff64f88\n"
    "\t\t$Pin\t\"1\"\n\t\t\tLocation\tfff84130 0\n\t\t$End\n\t\t$Pin\t\"2\"\n\t\t\tLocation\t7bed0 0\n"
    "\t\t$End\n\t\t$Device\n\t\t\tId\t5\n\t\t\tName\t\"BIG_Device\"\n\t\t$End\n\t$End\n$End\n";

// The report's design with that library and the parts' geometry and drawing installed.
class ReportPartsTest : public ReportPagesOfADesignTest {
protected:
    void SetUp() override
    {
        ReportPagesOfADesignTest::SetUp();
        // The colours of the named table: black ink on white paper.
        m_partPorts.Keep(ColorTable, SetColorTable);
        m_partPorts.Keep(PartGeometry, SetPartGeometry);
        m_partPorts.Keep(BlockDrawing, SetBlockDrawing);
        SetColorTable(&ProgramColorTablePort());
        ASSERT_TRUE(LoadColorTable());
        SetPartGeometry(&m_geometry);
        SetBlockDrawing(&m_drawing);
        CApTextFile library(std::string(kReportPartsLibrary).substr(std::string(kReportPartsLibrary).find('\n') + 1));
        const tagFPREADRESULT read = ReadFootPrintLibrarySection(GetFootPrintLibrary(*m_table), library);
        ASSERT_TRUE(read.ok) << read.line << ": " << read.why;
    }
    void TearDown() override
    {
        ReportPagesOfADesignTest::TearDown();
        m_partPorts.Restore();
    }
    // A top part of device 5 standing at (1.5, 1.25) million units, not bound to pads.
    CPartBlock* AddBigPart()
    {
        CPartBlock* part = AddPart(1, true);
        part->DeviceId = 5;
        part->Unassociated = true;
        part->Location = TPt<int>(1500000, 1250000);
        // Placed by an instance on the work layer, as the design's block list places a read part.
        CDbInstance instance(part);
        EXPECT_NE(m_table->AddInstanceItem(part, instance), nullptr);
        const CDevice* device = nullptr;
        EXPECT_NE(PartFootprint(*part, &device), nullptr);
        EXPECT_NE(device, nullptr);
        TRct<int> box;
        EXPECT_TRUE(part->GetExtents(box));
        EXPECT_EQ(box, TRct<int>(230000, 615000, 2770000, 1885000));
        return part;
    }

    CPartGeometryProvider m_geometry;
    pxtest::CKeptPorts m_partPorts;
    CPartDrawing m_drawing;
};

bool ReportDark(QRgb c) { return qRed(c) < 100 && qGreen(c) < 100 && qBlue(c) < 100; }
bool ReportGreen(QRgb c) { return qGreen(c) > 100 && qRed(c) < 100 && qBlue(c) < 100; }

}  // namespace

// The assembly page shows the part: its outline, as wide as most of the picture, is a long line
// of ink across it (the pads alone make short ones).
TEST_F(ReportPartsTest, TheAssemblyPageDrawsThePartsOutline)
{
    AddBigPart();
    m_table->GetLayer(0)->Visibility = 1;
    m_report().PrintAssemblyViews(*m_table);
    ASSERT_TRUE(m_report().hasTopParts);
    ASSERT_TRUE(m_report().End());
    const std::vector<QImage> pictures = ReportPdfPictures(Out("design.pdf"));
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_GT(LongestRowRun(pictures[0], ReportDark), 0.5);
}

// The parts view draws the part green over its pads.
TEST_F(ReportPartsTest, ThePartsViewDrawsThePartGreen)
{
    CPartBlock* part = AddBigPart();
    tagREPORTRECT r{m_report().Metrics().left, m_report().Metrics().top, m_report().Metrics().left + 600,
                    m_report().Metrics().top + 400};
    m_report().PrintPartsView(*m_table, TRct<int>(0, 500000, 3000000, 2000000), r, {}, {part});
    ASSERT_TRUE(m_report().End());
    const std::vector<QImage> pictures = ReportPdfPictures(Out("design.pdf"));
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_GT(LongestRowRun(pictures[0], ReportGreen), 0.5);
}
