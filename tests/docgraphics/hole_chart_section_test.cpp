// The design file's "$HoleCharts" section: what the charts write, what a design reads back, the
// older one-line form, and the check that drops a chart whose parts are missing.
#include "HoleChartFixture.h"
#include "docgraphics/HoleChartPicture.h"
#include "docgraphics/HoleChartSection.h"
#include "docgraphics/HoleChartText.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"

using namespace hctest;

namespace {

class HoleChartSectionTest : public HoleChartTest {
protected:
    void SetUp() override
    {
        HoleChartTest::SetUp();
        // One hit for each of two tools gives every chart of these tests two rows.
        for (int t : {1, 2}) {
            AddTool(t, 25400 * t);
            Hit(t, t * 200000, 0);
        }
    }
    // A live chart placed as the Add command places it.
    std::shared_ptr<CHoleChart> Placed(const std::string& title, TPt<int> at = {0, kInch})
    {
        auto chart = Chart();
        chart->title = title;
        chart->anchor = at;
        // The anchor is set before this call because the picture is flashed there. An expectation
        // is used since a test assertion can't return from a function that has a result.
        EXPECT_TRUE(BuildHoleChartImage(Table(), *chart, true));
        PlaceHoleChartSymbols(Table(), *chart, true);
        LinkHoleChart(chart);
        return chart;
    }
    static std::string Saved()
    {
        CDesignFileContext out(&Table());
        return DesignFileText(out);
    }
    // Into an emptied design, as opening a file does.
    static void Reopen(const std::string& text)
    {
        // The charts, the layers and the apertures are all emptied, so whatever is found after the
        // read came from the text.
        DeleteAllHoleCharts();
        Table().Reset(0);
        Table().InitAllLayers(false);
        Table().GetApertureList()->Clear(true);
        CDesignFileContext in(&Table());
        ASSERT_EQ(ReadDesignText(in, text), 1);
    }
    static std::string SectionOf(const std::string& text)
    {
        const std::size_t at = text.find("$HoleCharts\n");
        const std::size_t end = text.find("\n$End\n", at);
        return at == std::string::npos ? "" : text.substr(at, end + 6 - at);
    }
};

}  // namespace

TEST_F(HoleChartSectionTest, ADesignWithoutChartsWritesTheBareSection)
{
    const std::string text = Saved();
    // The section is written even when empty, as its opening and closing lines with nothing
    // between.
    EXPECT_NE(text.find("\n$HoleCharts\n$End\n"), std::string::npos);
}

TEST_F(HoleChartSectionTest, FieldsAreWrittenAsTheFileKeepsThem)
{
    auto chart = Placed("Holes");
    // Data2 writes the angle as an unsigned 32-bit hex number: -90 becomes ffffffa6.
    chart->rotation = -90;
    // The file keeps widths in inches: 889000 / 2540000 = 0.35.
    chart->columns[0].width = 889000;
    chart->columns[1].label = "Drill Size";
    // Quotes inside a text must come out with a backslash before them, or the reader would end the
    // text at the first one.
    chart->columns[1].fields[0].text = "a \"quoted\" size";
    const std::string section = WriteHoleChartSection();
    // The title is stored as the hex codes of its bytes, 48 6f 6c 65 73 for "Holes", so no
    // character of it can break up the line.
    EXPECT_NE(section.find(" 486f6c6573\n"), std::string::npos) << section;
    EXPECT_NE(section.find("Data2 3e030 3e030 ffffffa6 "), std::string::npos) << section;
    EXPECT_NE(section.find("\t\t\tWidth\t0.35\n"), std::string::npos) << section;
    EXPECT_NE(section.find("\t\t\tLabel\t\"Drill Size\"\n"), std::string::npos) << section;
    EXPECT_NE(section.find("\t\t\t\tText\t\"a \\\"quoted\\\" size\"\n"), std::string::npos) << section;
}

TEST_F(HoleChartSectionTest, ASavedDesignReadsItsChartsBackInReverseOrder)
{
    // New charts go to the front, so the list holds Second and then First when it is saved.
    // Reading puts it the other way round.
    auto first = Placed("First", {0, kInch});
    auto second = Placed("Second", {0, 3 * kInch});
    second->rotation = -90;
    second->columns[1].label = "Drill Size";
    const int symbols = static_cast<int>(Flashes(Drawing()).size());
    const std::string text = Saved();
    Reopen(text);
    ASSERT_EQ(HoleChartList().size(), 2u);
    EXPECT_EQ(HoleChartList()[0]->title, "First");
    EXPECT_EQ(HoleChartList()[1]->title, "Second");
    EXPECT_EQ(HoleChartList()[1]->rotation, -90);
    EXPECT_EQ(HoleChartList()[1]->columns[1].label, "Drill Size");
    EXPECT_EQ(static_cast<int>(Flashes(Drawing()).size()), symbols) << "pictures and symbols read back";
    // Each chart must find its own picture among the items read back; the number of flashes alone
    // would not show that.
    for (const auto& c : HoleChartList())
        EXPECT_NE(c->ImageItem(Table()), nullptr);
}

TEST_F(HoleChartSectionTest, AColumnWidthReadsBackInDatabaseUnits)
{
    auto chart = Placed("Holes");
    // Only the list is emptied. The local pointer keeps the chart, whose fields are still needed
    // for the Data1 line.
    DeleteAllHoleCharts();
    const std::string body = "\t$HoleChart\n\t\tData1 " + FormatHoleChartData1(*chart) +
        "\n\t\t$Column\n\t\t\tType\t1\n\t\t\tWidth\t0.35\n\t\t\t$Row\n\t\t\t\tToolNumber\t1\n\t\t\t$End\n\t\t$End\n\t$"
        "End\n";
    ASSERT_EQ(ReadHoleChartSection(Table(), body, "(test)", 1), 1);
    // 0.35 inch times 2540000 gives back 889000, the same pair of values as on writing.
    EXPECT_EQ(HoleChartList().front()->columns[0].width, 889000);
}

TEST_F(HoleChartSectionTest, ABrokenLineIsLoggedAndSkipped)
{
    struct tagCASE {
        const char* name;
        const char* body;
        const char* logged;
    };
    // Each body has one line that can't be used where it stands. The chart around it is still
    // read, so the result stays 1 while the log names the line.
    const tagCASE cases[] = {
        {"a label without its column", "\t$HoleChart\n\t\tLabel\t\"x\"\n\t$End\n", "Label without its column"},
        {"a text without its row", "\t$HoleChart\n\t\t$Column\n\t\t\tText\t\"x\"\n\t\t$End\n\t$End\n",
         "Text without its row"},
        {"a size without a number", "\t$HoleChart\n\t\t$SymbolDimensions\n\t\t\tSize\tbig\n\t\t$End\n\t$End\n",
         "no number for Size"},
    };
    for (const tagCASE& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteAllHoleCharts();
        ResetLogList();
        EXPECT_EQ(ReadHoleChartSection(Table(), c.body, "(test)", 1), 1);
        EXPECT_TRUE(LogHas(c.logged));
    }
}

TEST_F(HoleChartSectionTest, HexTextsStopAtTheFirstBadPair)
{
    struct tagCASE {
        const char* hex;
        const char* text;
    };
    // Decoding goes pair by pair. In "486x6c" the first pair gives "H", "6x" stops it, and the
    // good pair after that is not taken. A single digit left at the end, as in "486", is dropped.
    for (const tagCASE& c : {tagCASE{"486f6c6573", "Holes"}, tagCASE{"486F", "Ho"}, tagCASE{"486x6c", "H"},
                             tagCASE{"486", "H"}, tagCASE{"", ""}}) {
        SCOPED_TRACE(c.hex);
        EXPECT_EQ(HoleChartHexDecode(c.hex), c.text);
    }
    EXPECT_EQ(HoleChartHexEncode("Holes"), "486f6c6573");
    // These digits would make five characters more than the limit; the text is cut at the limit
    // rather than refused.
    EXPECT_EQ(HoleChartHexDecode(std::string(2 * kMaxHoleChartText + 10, 'a')).size(), kMaxHoleChartText);
}

TEST_F(HoleChartSectionTest, AChartWhosePartsAreMissingIsDroppedWithTheReason)
{
    struct tagCASE {
        const char* name;
        int drop;  // 0 the drill layer, 1 the picture, 2 the rows
        const char* reason;
    };
    for (const tagCASE& c : {tagCASE{"drill layer", 0, "Drill layer"}, tagCASE{"picture", 1, "Chart image aperture"},
                             tagCASE{"rows", 2, "Chart row data"}}) {
        SCOPED_TRACE(c.name);
        NewDesign();
        AddTool(1, 25400);
        Hit(1, 0, 0);
        auto chart = Placed("Holes");
        // One part is spoiled in the chart before saving, so the saved text itself carries the
        // damage and the check has to find it on reading.
        if (c.drop == 0)
            chart->drillLayerId = 0x7fff0000;
        else if (c.drop == 1)
            chart->imageDCode = 9999;
        else
            for (tagHCCOLUMN& col : chart->columns)
                col.fields.clear();
        const std::string text = Saved();
        // Cleared after saving, so the reason looked for below was logged while reading.
        ResetLogList();
        Reopen(text);
        EXPECT_TRUE(HoleChartList().empty());
        EXPECT_TRUE(LogHas(std::string("HoleChart: Deleting \"Holes\" - Missing ") + c.reason));
    }
}

TEST_F(HoleChartSectionTest, AnOlderFormChartOnADrawingLayerMovesToTheNearestDrillLayer)
{
    auto chart = Placed("Old");
    const int dcode = chart->imageDCode;
    DeleteAllHoleCharts();
    char line[200];
    // The older form is one line of hex numbers: layer, picture D-code, a zero, the anchor's x and
    // y, then the title as hex bytes. The drawing layer stands here where a drill layer belongs.
    std::snprintf(line, sizeof line, "%x %x 0 %x %x %s", kDrawing, dcode, chart->anchor.x, chart->anchor.y,
                  HoleChartHexEncode("Old").c_str());
    const std::string body = std::string("# older form\n") + line + "\n" + FormatHoleChartData2(*chart, true) + "\n";
    ResetLogList();
    ASSERT_EQ(ReadHoleChartSection(Table(), body, "(test)", 1), 1);
    EXPECT_TRUE(LogHas("HoleChart: \"Old\" corrupt - drill layer 2 not found. Substituting existing drill layer 1."));
    ASSERT_EQ(HoleChartList().size(), 1u);
    EXPECT_EQ(HoleChartList().front()->drillLayerId, Drill().ID);
    // The chart with its substituted layer must also pass the check that drops incomplete charts;
    // otherwise the repair would be undone at once.
    ValidateHoleCharts(Table());
    EXPECT_EQ(HoleChartList().size(), 1u);
    // A picture that is not there: the chart is dropped without a word.
    DeleteAllHoleCharts();
    // The layer is a proper drill layer this time and the D-code, 270f in the line, has no
    // aperture, so the missing picture alone decides. The result 0 says that no chart was taken.
    std::snprintf(line, sizeof line, "%x %x 0 0 0 %s", kDrill, 9999, HoleChartHexEncode("Gone").c_str());
    EXPECT_EQ(ReadHoleChartSection(Table(), std::string(line) + "\n\n", "(test)", 1), 0);
}
