// The PostScript writer's lines (arc angles, polygon breaks, regions, round-ended lines, greys,
// the CR line end) and the PostScript plot of a small design: fit scale, title escaping, the
// shipped prolog and a missing one, pads only, and the old file kept when the plot is refused.
// Where Ghostscript is installed, every page a plot test makes must render without an error.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/Graphic.h"
#include "appsvc/Env.h"
#include "appsvc/PrintSettings.h"
#include "core/Exceptions.h"
#include "core/Session.h"
#include "io/export/plot/PsPlot.h"
#include "io/export/plot/PsWriter.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"
#include "support/Units.h"

namespace fs = std::filesystem;

namespace {

// Reads the bytes unchanged, so the CR line ends survive for the comparisons. A file that cannot
// be opened gives an empty string.
std::string ReadPsFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Looks for a regular file named gs in each folder of PATH, split at the colons.
bool GhostscriptOnPath()
{
    const char* path = std::getenv("PATH");
    const std::string rest = path ? path : "/usr/bin:/bin";
    // With "/a:/b" the entries end at 2 and 5; the start then becomes 6, past the size of 5, and
    // the loop stops. The end > at test below skips empty entries, as in "/a::/b".
    for (size_t at = 0; at <= rest.size();) {
        size_t end = rest.find(':', at);
        if (end == std::string::npos)
            end = rest.size();
        // The error_code form makes an unreadable folder count as not found instead of throwing.
        std::error_code ec;
        if (end > at && fs::is_regular_file(fs::path(rest.substr(at, end - at)) / "gs", ec))
            return true;
        at = end + 1;
    }
    return false;
}

// Counts matches that do not overlap, as each search starts after the last match. The text looked
// for must not be empty, or the search would never advance.
int CountPs(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// The writer is built on the sink, so the sink must stay declared before it.
struct PsWriterFixture : ::testing::Test {
    CStringPlotSink sink;
    CPsWriter writer{sink, "/out/plot.ps"};
};

}  // namespace

TEST_F(PsWriterFixture, ArcsAreWrittenCounterClockwise)
{
    // Start and sweep come in tenths of a degree, and the line gives start and end in whole
    // degrees. Start 10 with sweep -90 ends at -80, that is 280; the ends are swapped to run from
    // 280 to 10. A full turn is written as 0 to 360, and 300 + 90 = 390 becomes 30.
    writer.PsArc(1, 2, 3, 100, -900, 4);
    writer.PsArc(1, 2, 3, 1800, 3600, 4);
    writer.PsArc(1, 2, 3, 3000, 900, 4);
    writer.PsArc(1, 2, 3, 450, 900, 4);
    EXPECT_EQ(sink.Text(), "1 2 3 280 10 4 ac\r1 2 3 0 360 4 ac\r1 2 3 300 30 4 ac\r1 2 3 45 135 4 ac\r");
}

TEST_F(PsWriterFixture, PolygonPointsReversedAndBrokenOnce)
{
    // The last point is written first. The line breaks after the third point with CR LF, while the
    // line itself ends with CR alone.
    writer.PsPolygon({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {0, 0}}, 1);
    EXPECT_EQ(sink.Text(), "[0 0 3 3 2 2 \r\n 1 1 0 0 ] 1 pl\r");
}

TEST_F(PsWriterFixture, RegionLines)
{
    // The first point opens the region with rps. The closing point, equal to the first, gets no
    // lineto of its own, so five points give three of them.
    writer.PsRegion({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 1);
    EXPECT_EQ(sink.Text(), "0 0 rps \r10 0 lineto \r10 10 lineto \r0 10 lineto \r1 rpe\r");
}

TEST_F(PsWriterFixture, RoundEndedLine)
{
    writer.PsRoundLine(0, 0, 100, 0, 20, 1);
    // theta 0: r = 270, t = 90; P1 (0, -10), P2 (100, -10), P3 (100, 10), P4 (0, 10).
    EXPECT_EQ(sink.Text(), "270 90 0 10 100 10 100 -10 0 -10 100 0 0 0 20 1 ob\r");
    sink.Clear();
    writer.PsRoundLine(5, 10, 5, 0, 20, 0);
    // Straight down, theta is 270: 270 + 270 = 540 becomes 180, and 270 + 90 = 360 becomes 0. Half
    // the width of 20 to each side of x = 5 gives the corners at 15 and -5. The last number before
    // ob is the fill flag.
    EXPECT_EQ(sink.Text(), "180 0 15 10 15 0 -5 0 -5 10 5 0 5 10 20 0 ob\r");
}

TEST_F(PsWriterFixture, FlashShapes)
{
    CApertureList apertures(true);
    apertures.SetShape(10, ApShapeOblong, kInch / 10, kInch / 10, ApTypeThruHole, -1);
    apertures.SetShape(11, ApShapeDiamond, kInch / 10, kInch / 20, ApTypeThruHole, -1);
    writer.PsFlash(100, 200, 5000, 5000, apertures.GetAperture(10));
    // Equal sides: a zero-length line as wide as the pad.
    EXPECT_EQ(sink.Text(), "100 200 mv\r100 200 100 200 1 10000 ltd\r");
    sink.Clear();
    writer.PsFlash(0, 0, 5000, 2500, apertures.GetAperture(11));
    // The corners lie on the axes at the half sizes 5000 and 2500. The first one is repeated at
    // the end, so five points go out with the same break after the third as any polygon.
    EXPECT_EQ(sink.Text(), "0 0 mv\r[-5000 0 0 -2500 5000 0 \r\n 0 2500 -5000 0 ] 1 pl\r");
    sink.Clear();
    writer.fill = false;
    // Without an aperture the flash falls back to a circle of radius 30; the 0 before ci comes
    // from fill being off.
    writer.PsFlash(7, 8, 30, 30, nullptr);
    EXPECT_EQ(sink.Text(), "7 8 mv\r7 8 30 0 ci\r");
}

TEST_F(PsWriterFixture, ClearLastPrimitivePutsTheDarkGreyBack)
{
    // Sets the grey used for dark shapes. The clear circle switches to 1.00, and since it is the
    // last in the chain, 0.00 must be written after it, or whatever is drawn next would come out
    // white.
    writer.PsWriteGrey(0.0);
    tagADCIRCLE dark;
    dark.diameter = kInch / 10;
    tagADCIRCLE clear;
    clear.diameter = kInch / 20;
    clear.exposure = 0;
    dark.next = &clear;
    writer.PsDrawGraphic(&dark, 0, 0);
    // The clear circle is declared later and so destroyed first; unlinking it leaves no pointer to
    // a destroyed object in the dark one.
    dark.next = nullptr;
    EXPECT_EQ(sink.Text(), "0.00 setgray\r0 0 mv\r0 0 5000 1 ci\r1.00 setgray\r0 0 mv\r0 0 2500 1 ci\r0.00 setgray\r");
}

TEST(PsText, EscapedStrings) { EXPECT_EQ(PsEscapeString("A(1)\\"), "A\\(1\\)\\\\"); }

TEST(PsFit, ScaleFitsTheMedia)
{
    const TRct<int> e(0, 0, 4 * kInch, 2 * kInch);
    // Half an inch is added to each extent: 10 / (4 + 0.5) = 2.2222 across and 8 / (2 + 0.5) = 3.2
    // up, and the smaller one wins. With the flag set, the result is 8 / 4.5 = 1.7778.
    EXPECT_NEAR(PsFitScale(e, 10 * kInch, 8 * kInch, false), 2.2222, 1e-4);
    EXPECT_NEAR(PsFitScale(e, 10 * kInch, 8 * kInch, true), 1.7778, 1e-4);
}

namespace {

class PsPlotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        // The user's own ps.ini is looked for in this folder, so a test decides whether there is
        // one by writing it there.
        SetApplicationDataFolder(m_folder.Path());
        m_apertures = std::make_unique<CApertureList>(true);
        m_apertures->SetShape(10, ApShapeRound, kInch / 100, kInch / 100, ApTypeThruHole, -1);
        SetDefaultLayerCount(kMinDefaultLayers);
        m_design = std::make_unique<CLayerTable>(m_apertures.get());
        m_design->Reset(0);
        m_design->InitAllLayers(false);
        for (int n = 0; n < m_design->GetCount(); ++n)
            m_design->GetLayer(n)->Visibility = 1;
        settings().ResetPostScript();
        settings().Options |= 1;
        settings().OutFile = (fs::path(m_folder.Path()) / "plot.ps").string();
    }
    void TearDown() override
    {
        // The design points to the aperture list, which is declared after it and would be
        // destroyed first; resetting it here ends the design while the list still exists.
        m_design.reset();
        SetApplicationDataFolder("");
        ResetSession();
        HeadlessUiPort().Clear();
    }
    tagPLOT& settings() { return GetDesignEnv().Plots[kPlotPostScript]; }
    CLayer* Layer(int n) { return m_design->GetLayer(n); }
    // render: false for a page whose prolog is a test's own stand-in.
    std::string Plot(bool render = true)
    {
        // The page is drawn into memory, so a test can read it without a file. The settings are
        // passed by reference, and Write may change them, as the fit scale does.
        CStringPlotSink sink;
        CPsPlot plot(*m_design, settings());
        plot.Write(sink, settings().OutFile);
        if (render)
            RenderedByGhostscript(sink.Text());
        return sink.Text();
    }
    // A page whose lines call a procedure the prolog lacks stops Ghostscript with an error.
    void RenderedByGhostscript(const std::string& text)
    {
        // PATH is searched once per run. Without Ghostscript this check is skipped, and the tests
        // rest on their text comparisons.
        static const bool installed = GhostscriptOnPath();
        if (!installed)
            return;
        const std::string page = (fs::path(Folder()) / "gs-check.ps").string();
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before Ghostscript reads it.
        std::ofstream(page, std::ios::binary) << text;
        ProcessOptions quiet;
        quiet.quiet = true;
        // The nullpage device interprets the page without producing output, and -dBATCH with
        // -dNOPAUSE keeps Ghostscript from waiting for input. A procedure that is not defined
        // gives a non-zero exit code.
        const ProcessResult r =
            RunProcess({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=nullpage", page}, quiet);
        EXPECT_TRUE(r.exited && r.exitCode == 0) << "Ghostscript refused the page:\n" << text.substr(0, 2000);
    }
    std::string Folder() const { return m_folder.Path(); }

    std::unique_ptr<CLayerTable> m_design;

private:
    pxtest::TempFolder m_folder{"ps"};
    std::unique_ptr<CApertureList> m_apertures;
};

}  // namespace

TEST_F(PsPlotTest, ShippedPrologThenTheSetUpAndCrLineEnds)
{
    // No prolog of the user's own: the one the program ships heads the page.
    ASSERT_FALSE(fs::exists(fs::path(Folder()) / "ps.ini"));
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    ASSERT_TRUE(Layer(0)->AddDraw(TPt<int>(0, 0), TPt<int>(kInch, 0), 10, 0, 0, 0, false));
    const std::string text = Plot();
    EXPECT_EQ(text.rfind("%!PS", 0), 0u) << text.substr(0, 200);
    EXPECT_NE(text.find("/xtrans "), std::string::npos);
    // The CR LF that ends the prolog, followed by the first set-up line, marks where the program's
    // own lines begin. Adding 2 below skips this CR LF, so that the search for a line feed covers
    // only those lines.
    const size_t setUp = text.find("\r\n/xpage ");
    ASSERT_NE(setUp, std::string::npos);
    const std::string lines = text.substr(setUp + 2);
    // PostScript has 72 points to the inch and the design 100000 units, so 72 / 100000 = 0.00072
    // is full size.
    EXPECT_NE(lines.find("0.00072 0.00072 scale\rxpage xtrans add ypage ytrans add translate\r"), std::string::npos);
    EXPECT_NE(lines.find("% Layer 1, "), std::string::npos);
    EXPECT_NE(lines.find(" ltd\r"), std::string::npos);
    EXPECT_EQ(lines.substr(lines.size() - 9), "showpage\r");
    // Holds for a page of flashes and draws; a polygon would bring in the CR LF of its line break.
    EXPECT_EQ(lines.find('\n'), std::string::npos) << "program lines end with CR alone";
}

TEST_F(PsPlotTest, NoPrologAnywhereRefusesThePlotAndKeepsTheOldFile)
{
    pxtest::TempFolder shipped{"ps-none"};
    // An empty folder takes the place of the one with the shipped prolog. The data folder has no
    // ps.ini either, so both places fail.
    SetApplicationFolder(shipped.Path());
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    std::ofstream(settings().OutFile) << "old page";
    EXPECT_FALSE(PlotPostScript(*m_design, settings()));
    // Put back before the ASSERT below, which would leave the test at once if it failed.
    SetApplicationFolder("");
    EXPECT_EQ(ReadPsFile(settings().OutFile), "old page");
    ASSERT_FALSE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text.rfind("Can't open ps.ini", 0), 0u)
        << HeadlessUiPort().Messages().back().request.text;
}

TEST_F(PsPlotTest, PrologCopiedWholeThenTheSetUp)
{
    // A line of 302 characters must come through in one piece.
    const std::string longLine = "% " + std::string(300, 'p');
    // The prolog is written with LF alone and expected back with CR LF: its line ends are
    // converted, its text is not.
    std::ofstream(fs::path(Folder()) / "ps.ini", std::ios::binary) << "%!PS\n" << longLine << "\n";
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    // This prolog defines no procedures, so Ghostscript would stop at the first drawing line; the
    // page is therefore not rendered.
    EXPECT_EQ(Plot(false).rfind("%!PS\r\n" + longLine + "\r\n/xpage ", 0), 0u);
}

TEST_F(PsPlotTest, BorderTitleIsEscaped)
{
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    settings().Border = 1;
    PrintSettingsInForce().borderText = "A(1)";
    const std::string text = Plot();
    EXPECT_NE(text.find("doClip\r"), std::string::npos);
    // The title is the last thing drawn before the page is shown, and its brackets arrive escaped.
    EXPECT_NE(text.find("(A\\(1\\)) doBorder\rshowpage\r"), std::string::npos) << text;
}

TEST_F(PsPlotTest, FitScaleIsStored)
{
    ASSERT_TRUE(Layer(0)->AddDraw(TPt<int>(0, 0), TPt<int>(4 * kInch, 2 * kInch), 10, 0, 0, 0, false));
    settings().MediaWidth = 10 * kInch;
    settings().MediaHeight = 8 * kInch;
    // Zero asks for a fit to the media; the scale worked out while plotting is written back here.
    settings().Scale = 0;
    Plot();
    // 4 inches plus the half inch gives 10 / 4.5; the height would allow 8 / 2.5 = 3.2. The line's
    // own width of a hundredth of an inch does not count, as the tolerance would show it.
    EXPECT_NEAR(settings().Scale, 10.0 / 4.5, 1e-6);
}

TEST_F(PsPlotTest, PadsOnlyWritesFlashesAndDrills)
{
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    ASSERT_TRUE(Layer(0)->AddDraw(TPt<int>(0, 0), TPt<int>(kInch, 0), 10, 0, 0, 0, false));
    settings().PadsOnly = 1;
    const std::string page = Plot();
    // The prolog may contain the same procedure names, so only the lines after it are searched.
    const std::string text = page.substr(page.find("\r\n/xpage "));  // the drawing lines, not the prolog
    // The flash gives the single circle; the draw would have given a line ending in ltd.
    EXPECT_EQ(CountPs(text, " ci\r"), 1);
    EXPECT_EQ(text.find(" ltd\r"), std::string::npos);
}

TEST_F(PsPlotTest, RefusedPlotKeepsTheOldFile)
{
    ASSERT_TRUE(Layer(0)->AddDraw(TPt<int>(0, 0), TPt<int>(40 * kInch, 0), 10, 0, 0, 0, false));
    std::ofstream(settings().OutFile) << "old page";
    // The plot takes the queued answer when it asks, so the answer is pushed before each call. No
    // leaves the old page as it was, Yes replaces it.
    HeadlessUiPort().PushAnswer(IdNo);
    EXPECT_FALSE(PlotPostScript(*m_design, settings()));
    EXPECT_EQ(ReadPsFile(settings().OutFile), "old page");
    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_TRUE(PlotPostScript(*m_design, settings()));
    EXPECT_NE(ReadPsFile(settings().OutFile).find("showpage\r"), std::string::npos);
}

TEST_F(PsPlotTest, TargetThatCannotBeOpenedIsTold)
{
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    // The folder "missing" is never made, so the file cannot be opened for writing. The last check
    // makes sure that the plot does not create the folder either.
    settings().OutFile = (fs::path(Folder()) / "missing" / "plot.ps").string();
    EXPECT_FALSE(PlotPostScript(*m_design, settings()));
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.caption, "Warning");
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "Can't open " + settings().OutFile);
    EXPECT_FALSE(fs::exists(fs::path(Folder()) / "missing"));
}

// A layer read with step and repeat (2 across, 3 up) is plotted six times, X varying fastest.
TEST_F(PsPlotTest, StepAndRepeatPlotsEveryImage)
{
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    tagDESIGNENV& env = GetDesignEnv();
    // Entries are counted from 1: a count of 1 goes with Panels[1].
    env.PanelCount = 1;
    env.Panels[1].Columns = 2;
    env.Panels[1].Rows = 3;
    env.Panels[1].ImageOffsetX = kInch;
    env.Panels[1].InUse = 1;
    env.Panels[1].ImageOffsetY = 2 * kInch;
    Layer(0)->Virtual = 1;
    const std::string text = Plot();
    std::vector<size_t> layers;
    // Each image repeats the layer's heading. The comma in the search text keeps "% Layer 10,"
    // from being counted as layer 1.
    for (size_t at = text.find("% Layer 1,"); at != std::string::npos; at = text.find("% Layer 1,", at + 1))
        layers.push_back(at);
    ASSERT_EQ(layers.size(), 6u) << text;
    // Each image's flash line: the x steps by an inch within a row, the y by two inches a row.
    std::vector<std::pair<long, long>> flashes;
    for (size_t i = 0; i < layers.size(); ++i) {
        // The first move after the heading belongs to the image's only flash; going back to the CR
        // before it finds the start of that line, where x and y stand.
        const size_t move = text.find(" mv\r", layers[i]);
        ASSERT_NE(move, std::string::npos);
        const size_t line = text.rfind('\r', move) + 1;
        long x = 0, y = 0;
        ASSERT_EQ(std::sscanf(text.c_str() + line, "%ld %ld", &x, &y), 2) << text.substr(line, 40);
        flashes.emplace_back(x, y);
    }
    // The step is taken from the first two images on the page, so the check does not depend on the
    // page's units.
    const long inch = flashes[1].first - flashes[0].first;
    EXPECT_GT(inch, 0);
    for (size_t i = 0; i < flashes.size(); ++i) {
        // i % 2 is the column and i / 2 the row: image 5 is column 1, row 2, so it lies one step
        // to the right and 2 * 2 = 4 steps up from image 0.
        EXPECT_EQ(flashes[i].first, flashes[0].first + static_cast<long>(i % 2) * inch) << i;
        EXPECT_EQ(flashes[i].second, flashes[0].second + static_cast<long>(i / 2) * 2 * inch) << i;
    }
}

// The page is fitted to every step-and-repeat image, not to the first alone: a 4 x 2 inch layer
// repeated twice across at 5 inches spans 9 inches.
TEST_F(PsPlotTest, TheFitTakesEveryStepAndRepeatImage)
{
    ASSERT_TRUE(Layer(0)->AddDraw(TPt<int>(0, 0), TPt<int>(4 * kInch, 2 * kInch), 10, 0, 0, 0, false));
    tagDESIGNENV& env = GetDesignEnv();
    env.PanelCount = 1;
    env.Panels[1].Columns = 2;
    env.Panels[1].Rows = 1;
    env.Panels[1].ImageOffsetX = 5 * kInch;
    env.Panels[1].InUse = 1;
    env.Panels[1].ImageOffsetY = 0;
    Layer(0)->Virtual = 1;
    settings().MediaWidth = 10 * kInch;
    settings().MediaHeight = 8 * kInch;
    settings().Scale = 0;
    Plot();
    // The second image starts at 5 inches and ends at 9; with the half inch this gives 10 / 9.5,
    // about 1.05. The first image alone would give 10 / 4.5, about 2.22.
    EXPECT_NEAR(settings().Scale, 10.0 / 9.5, 1e-6);
}
