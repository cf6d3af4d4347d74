// The aperture report's model: the use report read into rows with their icons, tips and red
// cells, sorted by header clicks with the totals last, written back in the list's order.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "commands/edit/ApReport.h"
#include "core/Session.h"
#include "io/convert/ApUseReport.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DesignLayers.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// The writer the composition root installs, over the real report.
class CTestUseReportWriter final : public IApUseReportWriter {
public:
    int WriteUseReport(CLayerTable& design, std::string& path) override
    {
        // The path goes in by address because the report chooses the file, and the model needs its
        // name to read the rows back.
        return WriteApertureUseReport(design, *design.GetApertureList(), GetDesignEnv(), &path, false);
    }
};

// The fixture builds a design whose counts and faults the tests know in advance, then installs the
// real report writer so that the model reads a true report file. D10 and D11 are sound, D12 to D14
// each have one problem, and D20 is used without being defined. Flashes come to 7 and draws to 3
// over the top and bottom layers. TearDown removes the installed writer and design layers, since
// both are set outside the fixture.
class ApReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        SetApUseReportWriter(&m_writer);
        table = std::make_unique<CLayerTable>(&list);
        table->Reset(0);
        table->InitAllLayers(false);
        list.SetAperture(10, new CApRound(25400));
        list.SetAperture(11, new CApRectangle(50800, 25400));
        // The second size is larger than the first, which earns D12 the tip about a donut of zero
        // size.
        list.SetAperture(12, new CApDonut(25400, 50800, ApShapeRound));
        list.SetAperture(13, new CApOctagon(30000, 30000, 0));
        list.SetAperture(14, new CApSquare(0));
        CLayer* top = table->GetLayer(0);
        // D13 gets 3 flashes and 2 draws. The flashes are harmless, but an octagon is not valid
        // for draws, so the draws give it a warning.
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(top->AddFlash(TPt<int>(i * 1000, 0), 13, 0, 0, 0, false));
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(top->AddDraw(TPt<int>(0, i * 100), TPt<int>(5000, i * 100), 13, 0, 0, 0, false));
        ASSERT_TRUE(top->AddDraw(TPt<int>(0, 0), TPt<int>(5000, 0), 11, 0, 0, 0, false));
        ASSERT_TRUE(top->AddFlash(TPt<int>(0, 0), 14, 0, 0, 0, false));
        CLayer* bottom = table->GetLayer(1);
        ASSERT_TRUE(bottom->AddFlash(TPt<int>(0, 0), 12, 0, 0, 0, false));
        ASSERT_TRUE(bottom->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
        ASSERT_TRUE(bottom->AddFlash(TPt<int>(0, 0), 20, 0, 0, 0, false));  // undefined
        GetDesignEnv().DesignName = "board";
    }
    void TearDown() override
    {
        // The writer is a member of the fixture, so it must be uninstalled before the fixture
        // goes.
        SetApUseReportWriter(nullptr);
        table.reset();
        SetDesignLayers(nullptr);
        HeadlessUiPort().Clear();
        ResetSession();
    }
    static std::string Read(const std::string& path)
    {
        // Binary mode keeps line ends as they are in the file, so the comparisons are byte for
        // byte.
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static std::vector<std::string> Column(const CApReportModel& m, int c)
    {
        std::vector<std::string> out;
        for (const auto& r : m.Rows())
            out.push_back(r.texts[static_cast<std::size_t>(c)]);
        return out;
    }
    int RowOf(const CApReportModel& m, const std::string& dcode)
    {
        // Column 0 holds the D-code text, and -1 means that no row has it. Tests look rows up this
        // way because the undefined and zero-size ones come first, out of number order.
        for (std::size_t i = 0; i < m.Rows().size(); ++i)
            if (m.Rows()[i].texts[0] == dcode)
                return static_cast<int>(i);
        return -1;
    }

    pxtest::TempFolder m_folder{"ap-report"};
    CTestUseReportWriter m_writer;
    // The table is built on a pointer to this list, so the list is declared first and outlives it.
    CApertureList list{false};
    std::unique_ptr<CLayerTable> table;
};

TEST_F(ApReportTest, GenerateReadsRowsWithTheUndefinedFirstAndTotalsLast)
{
    // A layer left over from an earlier use is planted here to show that constructing the model
    // sets the choice back to -1, all layers.
    GetDesignEnv().ApReport.Layer = 4;
    CApReportModel m(*table);
    EXPECT_EQ(GetDesignEnv().ApReport.Layer, -1);
    EXPECT_EQ(m.Caption(), "Aperture Report - board");
    m.Generate();
    // The undefined D20 and the zero-size D14 carry "?".
    EXPECT_EQ(Column(m, 0), (std::vector<std::string>{"D14", "D20", "D10", "D11", "D12", "D13", "Totals:"}));
    EXPECT_EQ(Column(m, 4), (std::vector<std::string>{"1", "1", "1", "0", "1", "3", "7"}));
    EXPECT_EQ(Column(m, 5), (std::vector<std::string>{"0", "0", "0", "1", "0", "2", "3"}));
    const auto& rows = m.Rows();
    EXPECT_EQ(rows[1].texts[1], "Undefined");
    EXPECT_EQ(rows[1].icon, kApReportQuestionIcon);
    // Row 1 is D20, and its "Undefined" is red in the shape column; the round D10 in row 2 is not.
    EXPECT_TRUE(m.CellRed(1, 1));
    EXPECT_FALSE(m.CellRed(2, 1));
    EXPECT_EQ(rows[2].texts[1], "Round");
    // Sizes show in inches: 25400 units at 2540000 to the inch give 0.010000.
    EXPECT_EQ(rows[2].texts[2], "0.010000");
    EXPECT_EQ(rows[2].shapeIcon, ApShapeRound + 1);
    EXPECT_EQ(rows[2].icon, kApReportNormalIcon);
    EXPECT_TRUE(rows.back().Totals());
}

TEST_F(ApReportTest, TipsAndRedCellsNameEachRowsFirstProblem)
{
    list.SetAperture(15, new CApThermal(50800, 50800, 0, ApShapeRound, 0, 4, 5000, 45000, 0, 0, ApTypeThruHole, 0, false));
    // A D-code gets a row through its use on the counted layers, so D15 is flashed once besides
    // being defined.
    table->GetLayer(0)->AddFlash(TPt<int>(0, 0), 15, 0, 0, 0, false);
    CApReportModel m(*table);
    m.Generate();
    struct Case {
        const char* dcode;
        const char* tip;
        bool redSize, redDraw;
    };
    // A size problem turns both size columns red, a draw problem only the draw count. A row with
    // no problem has its own D-code as its tip.
    const Case cases[] = {
        {"D13", "D-Code not valid for draws. Should use only Round/Sq/Rect.", false, true},
        {"D14", "Size should not be zero.", true, false},
        {"D12", "Donut has zero size and will not be visible.", true, false},
        {"D15", "Thermal lacks a proper air gap.", true, false},
        {"D10", "D10", false, false},
        {"D11", "D11", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dcode);
        const int row = RowOf(m, c.dcode);
        ASSERT_GE(row, 0);
        EXPECT_EQ(m.Tip(row), c.tip);
        EXPECT_EQ(m.CellRed(row, 2), c.redSize);
        EXPECT_EQ(m.CellRed(row, 3), c.redSize);
        EXPECT_EQ(m.CellRed(row, 5), c.redDraw);
        EXPECT_FALSE(m.CellRed(row, 0));
    }
    EXPECT_EQ(m.Rows()[static_cast<std::size_t>(RowOf(m, "D13"))].icon, kApReportDrawWarningIcon);
    // The totals row takes its tip from its own text, and its draw count stays plain although
    // D13's draws are counted in it.
    const int totals = static_cast<int>(m.Rows().size()) - 1;
    EXPECT_EQ(m.Tip(totals), "Totals:");
    EXPECT_FALSE(m.CellRed(totals, 5));
}

TEST_F(ApReportTest, HeaderClicksSortAndFlipWithTheTotalsLast)
{
    CApReportModel m(*table);
    m.Generate();
    m.SortBy(2);
    EXPECT_FALSE(m.Descending());
    // The totals row has no width, and its blank cell stays at the end in both directions.
    EXPECT_EQ(Column(m, 2).back(), "");
    m.SortBy(2);
    EXPECT_TRUE(m.Descending());
    const std::vector<std::string> widths = Column(m, 2);
    EXPECT_EQ(widths.front(), "0.100000");  // the undefined D20's
    EXPECT_EQ(Column(m, 0).back(), "Totals:");
    // The loop stops short of the totals row, whose empty width std::stod could not convert.
    for (std::size_t i = 0; i + 2 < widths.size(); ++i)
        EXPECT_GE(std::stod(widths[i]), std::stod(widths[i + 1])) << i;
    // Another column keeps the direction.
    m.SortBy(1);
    EXPECT_EQ(Column(m, 1), (std::vector<std::string>{"Undefined", "Square", "Round", "Rectangle", "Octagon",
                                                      "Donut", ""}));
    m.SortBy(1);
    // The direction carried over from the width column was descending, so this second click on the
    // shape column turns it to ascending.
    EXPECT_EQ(Column(m, 1), (std::vector<std::string>{"Donut", "Octagon", "Rectangle", "Round", "Square",
                                                      "Undefined", ""}));
    m.SortBy(5);
    EXPECT_EQ(Column(m, 0).back(), "Totals:");
    // After a sort each row's data equals its position, so a row number and the row's data can
    // stand for each other.
    for (std::size_t i = 0; i + 1 < m.Rows().size(); ++i)
        EXPECT_EQ(m.Rows()[i].data, static_cast<int>(i));
}

TEST_F(ApReportTest, EditSelectedTakesUserDCodesOnly)
{
    CApReportModel m(*table);
    m.Generate();
    EXPECT_EQ(m.EditDCode(RowOf(m, "D13")), 13);
    // 0 means nothing to edit. The totals row gives it, and so do -1 and a row past the end.
    EXPECT_EQ(m.EditDCode(static_cast<int>(m.Rows().size()) - 1), 0);  // Totals:
    EXPECT_EQ(m.EditDCode(-1), 0);
    EXPECT_EQ(m.EditDCode(99), 0);
}

TEST_F(ApReportTest, TheLayerBoxChoosesOneLayerOrAll)
{
    CApReportModel m(*table);
    // Entry 0 of the box is "All", so entry 2 is layer index 1, the bottom layer. Picking also
    // generates the report, as the rows are there without a call to Generate().
    m.PickLayer(2);
    EXPECT_EQ(m.layerText, "2");
    EXPECT_EQ(GetDesignEnv().ApReport.Layer, 1);
    EXPECT_EQ(Column(m, 0), (std::vector<std::string>{"D20", "D10", "D12", "Totals:"}));
    m.layerText = "999";
    m.Generate();
    // A number too high is held to the layer count, one past the last index, so no layer matches
    // and the list is empty.
    EXPECT_EQ(GetDesignEnv().ApReport.Layer, table->GetCount());
    EXPECT_TRUE(m.Rows().empty());
    // Anything but a whole number above zero means all layers; "2x" is not taken as 2.
    for (const char* text : {"All", "0", "-3", "2x", ""}) {
        SCOPED_TRACE(text);
        m.layerText = text;
        m.Generate();
        EXPECT_EQ(GetDesignEnv().ApReport.Layer, -1);
        EXPECT_EQ(m.Rows().size(), 7u);
    }
    m.PickLayer(0);
    EXPECT_EQ(m.layerText, "All");
}

TEST_F(ApReportTest, NothingCountedLeavesTheListEmptyWithoutTotals)
{
    CApReportModel m(*table);
    // Nothing was put on this layer, so not even a totals row appears.
    m.PickLayer(4);
    EXPECT_TRUE(m.Rows().empty());
    SetApUseReportWriter(nullptr);
    // All layers would give 7 rows, so the empty list here comes from having no writer installed.
    m.PickLayer(0);
    EXPECT_TRUE(m.Rows().empty());
}

TEST_F(ApReportTest, TheWrittenReportHasTheListsOrderAndReadsBackTheSame)
{
    CApReportModel m(*table);
    m.Generate();
    m.SortBy(4);
    // The second click makes the flash count descending, which puts D13 with its 3 flashes ahead
    // of D10 with 1 and gives the file an order unlike the default.
    m.SortBy(4);
    const auto before = m.Rows();
    ASSERT_TRUE(m.WriteReportFile());
    const std::string text = Read(m.ReportPath());
    EXPECT_NE(text.find("Combined Aperture Use Report\nboard\n"), std::string::npos);
    // The octagon's 30000 units are 0.011811 inch, followed by its 3 flashes and 2 draws.
    EXPECT_NE(text.find("D13    Octagon          0.011811 x 0.011811      3       2\n"), std::string::npos);
    EXPECT_NE(text.find("D20   ?Undefined"), std::string::npos);
    EXPECT_LT(text.find("D13 "), text.find("D10 "));
    EXPECT_NE(text.find("\n                                    TOTALS:      7       3\n"), std::string::npos);
    // Read back, the question rows come first again; the rows are the same.
    ASSERT_TRUE(m.LoadReport());
    // Sorting the copied texts takes the row order out of the comparison, since reading back
    // reorders the rows.
    auto texts = [](const std::vector<tagAPREPORTROW>& rows) {
        std::vector<std::array<std::string, 6>> out;
        for (const auto& r : rows)
            out.push_back(r.texts);
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(texts(m.Rows()), texts(before));
    // As a click on "Dcode": the direction of the last click stays.
    EXPECT_EQ(Column(m, 0)[0], "D20");
    // The descending direction of the flash sort still holds, so D20 precedes D14, the reverse of
    // their order in a newly generated list.
    EXPECT_EQ(Column(m, 0)[1], "D14");
}

TEST_F(ApReportTest, ALineTooLongIsLoggedAndSkippedWhole)
{
    CApReportModel m(*table);
    m.Generate();
    const std::string path = m.ReportPath();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before LoadReport opens it. The overlong line ends in what looks like a valid D12 row, which
    // would show up in the list if only the first part of the line were dropped.
    std::ofstream(path, std::ios::binary) << "Units: MM\n\nDcode  Shape\n"
                                          << "D10    Round  2.54 x 2.54 4 5\n"
                                          << "D11 " << std::string(1200, 'x') << " D12 Round 1 x 1 1 1\n"
                                          << "D13    Round  1.27 x 0 1 0\n";
    ResetLogList();
    ASSERT_TRUE(m.LoadReport());
    EXPECT_EQ(Column(m, 0), (std::vector<std::string>{"D10", "D13", "Totals:"}));
    // The file gives millimetres and the rows show inches: 2.54 becomes 0.100000 and 1.27 becomes
    // 0.050000.
    EXPECT_EQ(Column(m, 2), (std::vector<std::string>{"0.100000", "0.050000", ""}));
    bool logged = false;
    for (const tagBXLOG& e : LogEntries())
        logged = logged || e.text.rfind("Report line too long: \"D11 xxx", 0) == 0;
    EXPECT_TRUE(logged);
}

TEST_F(ApReportTest, SaveCopiesTheReportOrStopsOnCancel)
{
    CApReportModel m(*table);
    m.Generate();
    const std::string target = m_folder / "saved.txt";
    HeadlessUiPort().PushFileAnswer(target);
    ASSERT_TRUE(m.Save());
    EXPECT_EQ(Read(target), Read(m.ReportPath()));
    // The chosen path is kept, and the next dialog offers its file name, as the check after the
    // cancel shows.
    EXPECT_EQ(GetDesignEnv().ApReport.SavedPath, target);
    ASSERT_EQ(HeadlessUiPort().FileDialogs().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().FileDialogs()[0].title, "Save Aperture Report");
    // An empty answer stands for Cancel: the dialog still comes up, but Save returns false.
    HeadlessUiPort().PushFileAnswer(std::nullopt);
    EXPECT_FALSE(m.Save());
    ASSERT_EQ(HeadlessUiPort().FileDialogs().size(), 2u);
    EXPECT_EQ(HeadlessUiPort().FileDialogs()[1].fileName, "saved.txt");
}

}  // namespace
