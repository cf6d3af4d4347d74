// The HP-GL writer's commands, line breaks, insets and fills, and the HP-GL plot of a small design:
// header, pens and passes, the size question, the one-layer title, and a failed write.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/Graphic.h"
#include "appsvc/Env.h"
#include "core/Exceptions.h"
#include "core/Session.h"
#include "io/export/plot/HpglPlot.h"
#include "io/export/plot/HpglWriter.h"
#include "io/export/plot/PlotDialogs.h"
#include "io/export/plot/PlotFill.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/PolyItem.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"
#include "support/Units.h"

namespace fs = std::filesystem;

namespace {

std::string ReadHpglFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The numbers of every "CI" command, in order.
std::vector<int> CircleRadii(const std::string& text)
{
    std::vector<int> radii;
    const std::regex ci("CI(-?[0-9]+),");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), ci); it != std::sregex_iterator(); ++it)
        radii.push_back(std::stoi((*it)[1]));
    return radii;
}

// The writer breaks lines by counting commands, so a break can fall inside a longer sequence.
// Without breaks the sequence can be searched for as a whole.
std::string NoBreaks(std::string text)
{
    std::erase(text, '\r');
    std::erase(text, '\n');
    return text;
}

// Counts matches that do not overlap, since the search goes on behind the last match. The searched
// text must not be empty, or the position would not move on.
int CountOf(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// The sink is declared first because the writer is built from it. Clearing the sink between cases
// does not reset the writer's count of commands on the current line.
struct HpglWriterFixture : ::testing::Test {
    CStringPlotSink sink;
    CHpglWriter writer{sink, "/out/plot.plt"};
};

}  // namespace

TEST_F(HpglWriterFixture, SevenCommandsOnTheFirstLineThenSix)
{
    for (int i = 0; i < 13; ++i)
        writer.HpglRelativeMode();
    EXPECT_EQ(sink.Text(), "PR;PR;PR;PR;PR;PR;PR;\r\nPR;PR;PR;PR;PR;PR;\r\n");
    // The last command carried the break: ending the line writes nothing more.
    writer.HpglEndLine();
    EXPECT_EQ(sink.Text().size(), 43u);
    writer.HpglRelativeMode();
    writer.HpglRelativeMode();
    writer.HpglEndLine();
    EXPECT_EQ(sink.Text().substr(43), "PR;PR;\r\n");
}

TEST_F(HpglWriterFixture, PenMoveCommandTexts)
{
    // Each of these six calls counts as one command for the line break, even where it writes two,
    // such as "PA;PU1,-2;". They fit on one line and leave room for a seventh.
    writer.HpglPenUpAbs(1, -2);
    writer.HpglPenDownAbs(3, 4);
    writer.HpglPenUpRel(-5, 6);
    writer.HpglPenDownRel(7, 8);
    writer.HpglArcAbs(1, 2, 180, 25);
    writer.HpglArcRel(-1, 0, -90, 5);
    EXPECT_EQ(sink.Text(), "PA;PU1,-2;PA;PD3,4;PU-5,6;PD7,8;PD;AA1,2,180,25;PD;AR-1,0,-90,5;");
    sink.Clear();
    writer.penWidth = 10;
    // The arguments are half sizes. A half width of 0 is replaced by half the pen, 5, so the
    // rectangle is 10 wide and 40 high, and the closing "PU5,20" returns to the centre.
    writer.HpglEdgeRect(0, 20);
    // The seventh command carries the line break.
    EXPECT_EQ(sink.Text(), "PU;\r\nPR-5,-20;ER10,40;PU5,20;");
}

TEST(HpglUnits, ChordAngleByDiameter)
{
    // The angle starts at 25 degrees and drops by 2 for each full 150 units of diameter, down to a
    // floor of 1: 899 / 150 gives 5, so 25 - 10 = 15. A negative diameter counts as small.
    const std::pair<int, int> cases[] = {{0, 25},   {149, 25}, {150, 23}, {299, 23}, {300, 21},   {899, 15},
                                         {1649, 5}, {1650, 3}, {1799, 3}, {1800, 1}, {100000, 1}, {-4, 25}};
    for (auto [d, angle] : cases)
        EXPECT_EQ(ChordAngleForDiameter(d), angle) << d;
}

TEST(HpglUnits, DatabaseUnitsToPlotterUnits)
{
    CStringPlotSink sink;
    CHpglWriter writer(sink, "x");
    EXPECT_EQ(writer.HpglToPlotUnits(2540000), 1016);
    EXPECT_EQ(writer.HpglToPlotUnits(-2540000), -1016);
    EXPECT_EQ(writer.HpglToPlotUnits(1250), 1);  // 0.5 plotter units rounds away from zero
    EXPECT_EQ(writer.HpglToPlotUnits(-1250), -1);
    writer.scale = 2;
    EXPECT_EQ(writer.HpglToPlotUnits(2540000), 2032);
    // The origin offset is in database units and is scaled with the point; the plot offset is in
    // plotter units and is added last. So 2540000 becomes 2032, and 3 more give 2035.
    writer.originOffset = TPt<int>(2540000, 0);
    writer.plotOffset = TPt<int>(3, 4);
    EXPECT_EQ(writer.ToPlot(TPt<int>(0, 0)), TPt<int>(2035, 4));
}

TEST_F(HpglWriterFixture, RoundFlashFillRadii)
{
    writer.penWidth = 10;
    writer.HpglRoundFlash(55, kPlotFill);
    EXPECT_EQ(CircleRadii(sink.Text()), (std::vector<int>{50, 40, 30, 20, 10}));
    sink.Clear();
    // The pen's centre starts half a pen inside the edge, at 48, and steps in by the pen width.
    // After 8 a full step would fall below zero, so the fill closes with 8 - 5 = 3 and then half
    // the pen, 5.
    writer.HpglRoundFlash(53, kPlotFill);
    EXPECT_EQ(CircleRadii(sink.Text()), (std::vector<int>{48, 38, 28, 18, 8, 3, 5}));
    sink.Clear();
    writer.HpglRoundFlash(55, kPlotOutline);
    EXPECT_EQ(CircleRadii(sink.Text()), (std::vector<int>{50}));
    // No larger than the pen: one circle of radius 0 or less, nothing more.
    sink.Clear();
    writer.HpglRoundFlash(4, kPlotFill);
    EXPECT_EQ(CircleRadii(sink.Text()), (std::vector<int>{-1}));
}

TEST_F(HpglWriterFixture, FillEndsWithoutAPen)
{
    // With no pen width a fill step would not shrink the figure, and a loop relying on it would
    // not end. The round flash draws its edge once, the donut its two edges; the rectangle adds no
    // circle and just has to return.
    writer.penWidth = 0;
    writer.HpglRoundFlash(55, kPlotFill);
    writer.HpglDonutFlash(50, 10, kPlotFill);
    writer.HpglRectFlash(40, 30, kPlotFill);
    EXPECT_EQ(CircleRadii(sink.Text()), (std::vector<int>{55, 50, 10}));
}

TEST_F(HpglWriterFixture, DonutModes)
{
    writer.penWidth = 10;
    // Sketch draws the outer edge alone, half a pen inside: 50 - 5 = 45. Outline adds the inner
    // edge, half a pen outside the hole: 20 + 5 = 25. Fill also steps through the radii between
    // them.
    writer.HpglDonutFlash(50, 20, kPlotSketch);
    EXPECT_EQ(CircleRadii(sink.Text()), (std::vector<int>{45}));
    sink.Clear();
    writer.HpglDonutFlash(50, 20, kPlotOutline);
    EXPECT_EQ(CircleRadii(sink.Text()), (std::vector<int>{45, 25}));
    sink.Clear();
    writer.HpglDonutFlash(50, 20, kPlotFill);
    EXPECT_EQ(CircleRadii(sink.Text()), (std::vector<int>{45, 35, 25}));
    sink.Clear();
    writer.HpglDonutFlash(52, 20, kPlotFill);
    // 47, 37, then 27 > 25; 17 overshoots: 22 is not above 25, the inner circle closes.
    EXPECT_EQ(CircleRadii(sink.Text()), (std::vector<int>{47, 37, 27, 25}));
}

TEST_F(HpglWriterFixture, RectangleFillPasses)
{
    writer.penWidth = 10;
    writer.HpglRectFlash(25, 45, kPlotFill);
    // X (the smaller) 20, 10, then 0: the last pass takes half a pen.
    EXPECT_EQ(sink.Text(),
              "PU;PR-20,-40;ER40,80;PU20,40;PU;PR-10,-30;ER20,60;\r\nPU10,30;PU;PR-5,-20;ER10,40;"
              "PU5,20;\r\n");
    sink.Clear();
    // Any other mode only ends the line.
    writer.HpglRectFlash(25, 45, 3);
    EXPECT_EQ(sink.Text(), "\r\n");
}

TEST_F(HpglWriterFixture, TraceStrokesAndOutline)
{
    writer.penWidth = 10;
    writer.HpglTrace(0, 0, 100, 0, ApShapeRound, 10, kPlotFill);
    EXPECT_EQ(sink.Text(), "PA;PU0,0;PA;PD100,0;");
    sink.Clear();
    writer.HpglTrace(0, 0, 100, 0, ApShapeRound, 20, kPlotOutline);
    EXPECT_EQ(sink.Text(), "PA;PU0,5;PA;PD100,5;PA;PU0,-5;PA;PD100,-5;");
    sink.Clear();
    // One unit more than twice the pen, and the outline gets a half circle at both ends. The sides
    // lie (21 - 10) / 2 = 5.5 off the centre line, written as 6, and run between the arc centres
    // at x = 5 and 95.
    writer.HpglTrace(0, 0, 100, 0, ApShapeRound, 21, kPlotOutline);
    EXPECT_EQ(CountOf(sink.Text(), "AA"), 2);
    EXPECT_NE(NoBreaks(sink.Text()).find("PA;PU5,-6;PA;PD95,-6;PD;AA95,0,180,25;PA;PD5,6;PD;AA5,0,180,25;"),
              std::string::npos)
        << sink.Text();
    EXPECT_NE(sink.Text().find("PA;PU95,0;"), std::string::npos);
    sink.Clear();
    // A square trace has straight ends instead of arcs. Its sides lie (30 - 10) / 2 = 10 off the
    // centre line, and its ends half a pen beyond the end points, at -5 and 105.
    writer.HpglTrace(0, 0, 0, 100, ApShapeSquare, 30, kPlotOutline);
    EXPECT_EQ(CountOf(sink.Text(), "AA"), 0);
    EXPECT_NE(NoBreaks(sink.Text()).find("PU;PA10,-5;PA;PD10,105;PA;PD-10,105;PA;PD-10,-5;PA;PD10,-5;"),
              std::string::npos)
        << sink.Text();
    sink.Clear();
    writer.HpglTrace(0, 0, 100, 0, ApShapeRound, 60, kPlotFill);
    EXPECT_EQ(CountOf(sink.Text(), "AA"), 2 * 5);  // bands 50, 40, 30, 20, 10
}

TEST_F(HpglWriterFixture, FullCircleArcStartsAtZero)
{
    writer.penWidth = 10;
    // For a full turn the start angle 45 is dropped and -360 becomes 360. Width 5 is below the
    // pen's 10, so one circle of radius 100 is enough. The moves are relative to the centre, hence
    // the step back by -100 before absolute mode returns.
    writer.HpglArc(0, 0, 100, 45, -360, 5, kPlotOutline);
    EXPECT_EQ(sink.Text(), "PR;PU100,0;PD;AR-100,0,360,25;PU-100,0;PA;PU100,0;\r\n");
    sink.Clear();
    // A band: outer arc, end cap, inner arc, start cap.
    writer.HpglArc(0, 0, 100, 0, 90, 30, kPlotOutline);
    // The offset (30 - 10) / 2 = 10 gives radii 110 and 90. From (110, 0) the arcs lead to (0,
    // 110), (0, 90), (90, 0) and back, with each arc's centre given relative to the pen. The pen
    // is finally parked at (0, 100), where the arc's centre line ends.
    EXPECT_EQ(sink.Text(),
              "PR;PU110,0;PD;AR-110,0,90,25;PD;AR0,-10,180,25;PD;AR0,-90,-90,25;PD;AR10,0,180,25;"
              "PU-110,0;\r\nPA;PU0,100;\r\n");
}

TEST_F(HpglWriterFixture, GraphicLineIsOutlinedOnceInFill)
{
    writer.penWidth = 10;
    // The line's end points are relative to the current point, so x = 0 is plotted from 1000. The
    // sides lie (40 - 10) / 2 = 15 off the line, the ends half a pen beyond it at 995 and 1105,
    // and the pen then returns to the current point.
    writer.current = TPt<int>(1000, 1000);
    tagADLINE line;
    line.width = 2540000 * 40 / 1016;  // 40 plotter units
    line.x1 = 0;
    line.x2 = 2540000 * 100 / 1016;
    writer.HpglGraphicFlash(&line, kPlotFill);
    EXPECT_EQ(sink.Text(), "PU;PA995,1015;PA;PD1105,1015;PA;PD1105,985;PA;PD995,985;PA;PD995,1015;PA;PU1000,1000;\r\n");
}

TEST_F(HpglWriterFixture, FailedWriteNamesTheFile)
{
    // A sink that refuses whatever it is given: the writer has to turn the false from Put into an
    // exception at the first command.
    struct FullSink : IPlotSink {
        bool Put(std::string_view) override { return false; }
    } full;
    CHpglWriter failing(full, "/out/plot.plt");
    try {
        failing.HpglRelativeMode();
        FAIL() << "no exception";
    } catch (const CCommandAbortException& e) {
        EXPECT_STREQ(e.GetReason(), "Can't write to /out/plot.plt\nDisk Full?");
        EXPECT_STREQ(e.GetTitle(), "Error");
        EXPECT_EQ(e.GetLogType(), LOG_ERROR);
    }
}

namespace {

class HpglPlotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        // The settings files hpgl.ini and hpgl.dei are looked up in this folder. In the fresh
        // temporary folder a plot finds neither unless a test writes them.
        SetApplicationDataFolder(m_folder.Path());
        m_apertures = std::make_unique<CApertureList>(true);
        m_apertures->SetShape(10, ApShapeRound, kInch / 100, kInch / 100, ApTypeThruHole, -1);
        m_apertures->SetShape(11, ApShapeRound, kInch / 50, kInch / 50, ApTypeThruHole, -1);
        SetDefaultLayerCount(kMinDefaultLayers);
        m_design = std::make_unique<CLayerTable>(m_apertures.get());
        m_design->Reset(0);
        m_design->InitAllLayers(false);
        for (int n = 0; n < m_design->GetCount(); ++n)
            m_design->GetLayer(n)->Visibility = 1;
        GetDesignEnv().ResizePlotLayerTables(kPlotHpgl, m_design->GetCount(), 0);
        settings().ResetHpgl();
        settings().OutFile = (fs::path(m_folder.Path()) / "plot.plt").string();
    }
    void TearDown() override
    {
        // The design was given a plain pointer to the apertures, but m_apertures is declared after
        // it and would be destroyed first. Freeing the design here keeps that pointer valid as
        // long as it is needed.
        m_design.reset();
        SetApplicationDataFolder("");
        ResetSession();
        HeadlessUiPort().Clear();
    }
    tagPLOT& settings() { return GetDesignEnv().Plots[kPlotHpgl]; }
    CLayer* Layer(int n) { return m_design->GetLayer(n); }
    // Writes straight to memory and lets a CCommandAbortException reach the test, where HpglPlot
    // returns false instead.
    std::string Plot()
    {
        CStringPlotSink sink;
        CHpglPlot plot(*m_design, settings());
        plot.Write(sink, settings().OutFile);
        return sink.Text();
    }
    std::string Folder() const { return m_folder.Path(); }

    std::unique_ptr<CLayerTable> m_design;

private:
    pxtest::TempFolder m_folder{"hpgl"};
    std::unique_ptr<CApertureList> m_apertures;
};

}  // namespace

TEST_F(HpglPlotTest, HeaderWithoutSettingsFiles)
{
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(kInch, kInch), 10, 0, 0, 0, false));
    const std::string text = Plot();
    // Searching backwards from position 0 can match only at the very start, so this is a "starts
    // with" test. Other tests use the same form.
    EXPECT_EQ(text.rfind("PU;SP;VS60;RO0;\r\nSP1;\r\n", 0), 0u) << text;
    // The flash at the extents' corner lands on the plotter origin; pen 0.01 inch is 10 units.
    EXPECT_NE(text.find("SP1;\r\nPA;PU0,0;CI0,25;"), std::string::npos) << text;
}

TEST_F(HpglPlotTest, SettingsFilesAreCopiedWhole)
{
    const std::string longLine(400, 'x');
    std::ofstream(fs::path(Folder()) / "hpgl.ini", std::ios::binary) << "IN;\n" << longLine << "\r\nlast";
    std::ofstream(fs::path(Folder()) / "hpgl.dei", std::ios::binary) << "SP0;\n";
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    const std::string text = Plot();
    EXPECT_EQ(text.rfind("IN;\r\n" + longLine + "\r\nlast\r\nPU;SP;VS60;", 0), 0u) << text.substr(0, 40);
    EXPECT_EQ(text.substr(text.size() - 6), "SP0;\r\n");
}

TEST_F(HpglPlotTest, DifferingPensGiveTwoPasses)
{
    ASSERT_TRUE(Layer(1)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    ASSERT_TRUE(Layer(1)->AddDraw(TPt<int>(0, 0), TPt<int>(kInch, 0), 10, 0, 0, 0, false));
    settings().Pens[1].Pen = 2;
    // Speed acts here as the pen number for traces, as the "SP3;" below shows, while Pen serves
    // the pads. Because the two differ, the layer is plotted in a pads pass and then a traces
    // pass.
    settings().Pens[1].Speed = 3;
    const std::string text = Plot();
    const size_t pads = text.find("SP2;"), traces = text.find("SP3;");
    ASSERT_NE(pads, std::string::npos);
    ASSERT_NE(traces, std::string::npos);
    EXPECT_LT(pads, traces);
    EXPECT_NE(text.find("CI", pads), std::string::npos);
    EXPECT_EQ(text.find("PA;PD", pads), text.find("PA;PD", traces)) << "no trace in the pads pass";
    EXPECT_EQ(text.find("CI", traces), std::string::npos) << "no flash in the traces pass";
    EXPECT_EQ(CountOf(text, "SP"), 3);  // header, pads, traces; hidden and empty layers none

    settings().PadsOnly = 1;
    const std::string padsOnly = Plot();
    EXPECT_EQ(padsOnly.find("PA;PD"), std::string::npos);
    EXPECT_EQ(padsOnly.find("SP3;"), std::string::npos);
}

TEST_F(HpglPlotTest, TooBigAsksAndNoWritesNothing)
{
    // Two draws of 30 inches at right angles fit the 34 x 22 inch media in neither orientation, so
    // turning the plot would not help.
    ASSERT_TRUE(Layer(0)->AddDraw(TPt<int>(0, 0), TPt<int>(30 * kInch, 0), 10, 0, 0, 0, false));
    ASSERT_TRUE(Layer(0)->AddDraw(TPt<int>(0, 0), TPt<int>(0, 30 * kInch), 10, 0, 0, 0, false));
    std::ofstream(settings().OutFile) << "old plot";
    HeadlessUiPort().PushAnswer(IdNo);
    EXPECT_FALSE(HpglPlot(*m_design, settings()));
    EXPECT_EQ(ReadHpglFile(settings().OutFile), "old plot");
    ASSERT_FALSE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ(HeadlessUiPort().Messages().front().request.text, "Plot too big for media size.\nContinue?");

    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_TRUE(HpglPlot(*m_design, settings()));
    EXPECT_EQ(ReadHpglFile(settings().OutFile).rfind("PU;SP;VS60;", 0), 0u);
}

TEST_F(HpglPlotTest, FitsOnlyWhenRotated)
{
    // A height of 30 inches exceeds the 22 inches of media. Turned by 90 degrees the design is 30
    // x 20 and fits, so no answer is queued for the second plot.
    ASSERT_TRUE(Layer(0)->AddDraw(TPt<int>(0, 0), TPt<int>(20 * kInch, 30 * kInch), 10, 0, 0, 0, false));
    HeadlessUiPort().PushAnswer(IdNo);
    EXPECT_THROW(Plot(), CCommandAbortException);
    settings().Rotate = 1;
    EXPECT_NE(Plot().find("RO90;"), std::string::npos);
}

TEST_F(HpglPlotTest, NothingVisibleStopsWithAMessage)
{
    std::ofstream(settings().OutFile) << "old plot";
    EXPECT_FALSE(HpglPlot(*m_design, settings()));
    EXPECT_EQ(ReadHpglFile(settings().OutFile), "old plot");
    ASSERT_FALSE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "Nothing to plot: no visible layer has items.");
}

TEST_F(HpglPlotTest, LargeMediaCentresTheDesign)
{
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(kInch, kInch), 10, 0, 0, 0, false));
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(3 * kInch, 2 * kInch), 10, 0, 0, 0, false));
    settings().Options |= kPlotLargeMedia;
    settings().OffsetX = kInch;
    const std::string text = Plot();
    // Extents 0.99-3.01 by 0.99-2.01 inches: the centre on (0, 0), then an inch of offset.
    EXPECT_NE(text.find("PA;PU0,-508;"), std::string::npos) << text;
    // The extents' centre is (2, 1.5) inches. This flash lands at 3 - 2 + 1 = 2 inches across,
    // 2032 units, and 2 - 1.5 = 0.5 inch up, 508 units.
    EXPECT_NE(text.find("PA;PU2032,508;"), std::string::npos) << text;
}

TEST_F(HpglPlotTest, BorderTitleAndFrame)
{
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    // Bit 0 switches the border on and the bits above it hold the border pen. The value is 9: a
    // border with pen 4, which the header then selects.
    settings().Border = 1 | (4 << 1);
    // At 1016 units per inch the media measures 34544 x 22352. Less 127 this gives the frame's
    // 34417 and 22225, and its bottom edge is at 127 + 109 = 236.
    const std::string text = Plot();
    EXPECT_EQ(text.rfind("PU;SP4;VS60;SI0.114,0.229;PA", 0), 0u) << text.substr(0, 60);
    // Frame on 34 x 22 inch media: 127 in from each edge, the strip 109 high.
    EXPECT_NE(text.find("PA127,236;PD127,22225,34417,22225,34417,236,127,236;RO0;\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\x03;PU\n"), std::string::npos);
}

TEST_F(HpglPlotTest, OneFilePerShownLayerWithItems)
{
    for (int n : {0, 2, 3})
        ASSERT_TRUE(Layer(n)->AddFlash(TPt<int>(0, n * kInch), 10, 0, 0, 0, false));
    Layer(3)->Visibility = 0;
    settings().OutFile = (fs::path(Folder()) / "board.plt").string();
    // The file extension is the layer number plus one in three digits, so layers 0 and 2 give .001
    // and .003. Layer 3 has an item but is hidden; layer 1 is shown but empty.
    EXPECT_EQ(PlotEachLayerToFile(*m_design, 1), 2);
    EXPECT_TRUE(fs::exists(fs::path(Folder()) / "board.001"));
    EXPECT_TRUE(fs::exists(fs::path(Folder()) / "board.003"));
    EXPECT_FALSE(fs::exists(fs::path(Folder()) / "board.002")) << "empty layer";
    EXPECT_FALSE(fs::exists(fs::path(Folder()) / "board.004")) << "hidden layer";
    // Each file holds its own layer only; the settings and the shown layers are as before.
    EXPECT_EQ(CountOf(ReadHpglFile(fs::path(Folder()) / "board.003"), "SP1;"), 1);
    EXPECT_EQ(settings().OutFile, (fs::path(Folder()) / "board.plt").string());
    EXPECT_EQ(Layer(3)->Visibility, 0);
    EXPECT_EQ(Layer(2)->Visibility, 1);

    // A refused replacement ends the run.
    HeadlessUiPort().PushAnswer(IdNo);
    // The files of the first run exist, so replacing one is asked about. The No, followed by this
    // cancelled file choice, leaves no file counted as written.
    HeadlessUiPort().PushFileAnswer(std::nullopt);
    EXPECT_EQ(PlotEachLayerToFile(*m_design, 1), 0);
}

TEST_F(HpglPlotTest, DialogCopiesBackOnlyOnOk)
{
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    settings().Border = 0;
    {
        CPlotDialogModel model(GetDesignEnv(), kPlotHpgl);
        // No border pen yet: pen 1, stored even without "Add Border".
        EXPECT_EQ(model.BorderPen(), 1);
        EXPECT_FALSE(model.AddBorder());
        model.work.Pens[0].Pen = 4;
    }
    EXPECT_EQ(settings().Pens[0].Pen, 1) << "Cancel keeps the design's pens";
    // OK writes the plot; an existing file is asked about, batch mode does not ask.
    std::ofstream(settings().OutFile) << "old";
    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_TRUE(ExportHpglCommand(
        *m_design,
        [](CPlotDialogModel& m) {
            m.SetMode(kPlotFill);
            return m.Apply();
        },
        false));
    EXPECT_EQ(settings().Options & kPlotModeMask, static_cast<unsigned>(kPlotFill));
    // Pen 1 sits above the clear border bit: 1 << 1 = 2. The pen is kept although no border is
    // drawn.
    EXPECT_EQ(settings().Border, 2);
    EXPECT_EQ(ReadHpglFile(settings().OutFile).rfind("PU;SP;VS60;", 0), 0u);
    const size_t asked = HeadlessUiPort().Messages().size();
    EXPECT_FALSE(ExportHpglCommand(
        *m_design,
        [](CPlotDialogModel& m) {
            m.batch = true;
            return m.Apply();
        },
        true));
    EXPECT_EQ(HeadlessUiPort().Messages().size(), asked) << "batch mode does not ask at OK";
}

TEST_F(HpglPlotTest, PolygonFillWithPenStrokes)
{
    // A polygon narrower than the pen plots nothing inside; a wide one gets strokes and outline.
    TRct<int> thin(0, 0, kInch, kInch / 200);
    // The strip is 0.005 inch high, half the pen's 0.01 inch. No stroke fits inside, so the fill
    // returns false and writes nothing.
    ASSERT_TRUE(Layer(0)->AddRectangle(thin, 10, 0, 0, 0, false));
    TRct<int> wide(0, kInch, kInch, 2 * kInch);
    ASSERT_TRUE(Layer(0)->AddRectangle(wide, 10, 0, 0, 0, false));
    std::vector<const CDbPoly*> polys;
    for (int64_t k = 0; k < Layer(0)->GetSlotCount(); ++k)
        if (CDbItem* item = Layer(0)->GetItem(static_cast<int>(k)))
            if (item->GetType() == ITEM_POLY)
                polys.push_back(static_cast<const CDbPoly*>(item));
    ASSERT_EQ(polys.size(), 2u);
    CStringPlotSink sink;
    CHpglWriter writer(sink, "x");
    writer.penWidth = 10;
    EXPECT_FALSE(PlotFillPolygonItem(writer, *polys[0], kInch / 100));
    EXPECT_TRUE(sink.Text().empty());
    EXPECT_TRUE(PlotFillPolygonItem(writer, *polys[1], kInch / 100));
    // About a hundred strokes 0.01 inch apart plus the four sides.
    EXPECT_GE(CountOf(sink.Text(), "PA;PD"), 90);
    EXPECT_LE(CountOf(sink.Text(), "PA;PD"), 110);
}

TEST_F(HpglPlotTest, TargetThatCannotBeOpenedIsTold)
{
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    settings().OutFile = (fs::path(Folder()) / "missing" / "plot.plt").string();
    EXPECT_FALSE(HpglPlot(*m_design, settings()));
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.caption, "Warning");
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "Can't open " + settings().OutFile);
    EXPECT_FALSE(fs::exists(fs::path(Folder()) / "missing"));
}

// A layer read with step and repeat plots every image, and the plot's extents hold them all: two
// images 5 inches apart do not fit media 3 inches wide.
TEST_F(HpglPlotTest, StepAndRepeatImagesArePlottedWithinTheExtents)
{
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    tagDESIGNENV& env = GetDesignEnv();
    // Panel entries count from 1, and the layer's Virtual picks the entry. Two columns and one
    // row, 5 inches apart, make two images of the single flash.
    env.PanelCount = 1;
    env.Panels[1].Columns = 2;
    env.Panels[1].Rows = 1;
    env.Panels[1].ImageOffsetX = 5 * kInch;
    env.Panels[1].InUse = 1;
    env.Panels[1].ImageOffsetY = 0;
    Layer(0)->Virtual = 1;
    const std::string text = Plot();
    // The flash of each image, the second 5 inches (5080 plotter units) to the right.
    EXPECT_NE(text.find("PA;PU0,0;CI0,25;"), std::string::npos) << text;
    EXPECT_NE(text.find("PU5080,0;CI0,25;"), std::string::npos) << text;
    settings().MediaWidth = 3 * kInch;
    // The flash alone would fit 3 inches easily, so the abort after this No shows that the extents
    // take in the second image.
    HeadlessUiPort().PushAnswer(IdNo);
    EXPECT_THROW(Plot(), CCommandAbortException);
}
