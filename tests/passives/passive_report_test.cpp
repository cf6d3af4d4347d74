// The embedded-passive report: its fixed columns, the rows of one or every passive layer, the
// sorting, and the report file written whole or not at all.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "PassiveViewFixture.h"
#include "analysis/passives/PassiveGeometry.h"
#include "analysis/passives/PassiveReport.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "platform/UiPort.h"

namespace {

// Adds a second passive layer to the one the base fixture provides, so that the combined report
// has two layers to walk. Rows name a layer by its index plus one: the layer at index 6 shows as
// "7: Add", the base's passive layer as "4: Res".
class PassiveReportTest : public PassiveViewTest {
protected:
    void SetUp() override
    {
        PassiveViewTest::SetUp();
        passive->SetLyrName("Res");
        second = Layer(6);
        second->SetType(LT_PASSIVE_ADD, false);
        second->SetPassiveCondLayerFrom(*copper);
        second->SetLyrName("Add");
        // The constant scales this layer's resistances: a gap of 2,000 by a width of 1,000 makes
        // 2, and 2 times 100 gives the 200.00 expected of R1 in the row test.
        second->SetPassiveMatConst(100.0);
    }
    // Column 0 gives the designators and 1 the layers; any other number gives the resistances, so
    // 2 and 3 do not yield coordinates. The tests pass 4, the number SortBy takes for the
    // resistance.
    std::vector<std::string> Column(const CEPReportDialog& d, int column)
    {
        std::vector<std::string> out;
        for (const tagEPREPORTROW& r : d.Rows())
            out.push_back(column == 0 ? r.refDes : column == 1 ? r.layer : r.resistance);
        return out;
    }
    // Binary mode keeps each "\r\n" as written, which Lines needs to find the line ends. A file
    // that cannot be opened reads as an empty string.
    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Takes only lines closed by "\r\n": "a\r\nb" gives just "a". A count of lines therefore also
    // shows that the last row was ended.
    static std::vector<std::string> Lines(const std::string& text)
    {
        std::vector<std::string> out;
        std::size_t start = 0;
        for (std::size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
            out.push_back(text.substr(start, at - start));
        return out;
    }

    CLayer* second = nullptr;
};

TEST(PassiveReportLine, TheColumnsSitWhereTheReportPutsThem)
{
    const std::string line = FormatReportLine("R1", "5: Res", "1.2500", "-0.5000", "250.00");
    ASSERT_EQ(line.size(), 72u);
    EXPECT_EQ(line.substr(0, 2), "R1");
    EXPECT_EQ(line.substr(23, 6), "5: Res");
    EXPECT_EQ(line.substr(40, 6), "1.2500");  // ends at column 45
    EXPECT_EQ(line.substr(52, 7), "-0.5000");  // at 58
    EXPECT_EQ(line.substr(66, 6), "250.00");  // at 71
    // The whole line again, gaps included: 2 + 21 puts the layer at 23, 29 + 11 the X value at 40,
    // 46 + 6 the Y value at 52 and 59 + 7 the resistance at 66.
    EXPECT_EQ(line, std::string("R1") + std::string(21, ' ') + "5: Res" + std::string(11, ' ') + "1.2500" +
                        std::string(6, ' ') + "-0.5000" + std::string(7, ' ') + "250.00");
}

TEST(PassiveReportLine, LongTextsOverwriteTheNextColumnsAndStopAtTheLinesEnd)
{
    // A line grows past 72 only when a text reaches further, and it stops at 128. The designator
    // of 200 is cut there and leaves 128 - 72 = 56 characters of tail; the layer of 120 starts at
    // 23, would run to 143 and is cut to the same length.
    struct Case {
        const char* name;
        std::string refDes, layer;
        std::size_t length;
        std::string front, tail;  // the line's first 23 characters and what follows column 72
    } cases[] = {
        {"a designator of 30", std::string(30, 'D'), "1: L", 72, std::string(23, 'D'), ""},
        {"a designator of 100", std::string(100, 'D'), "", 100, std::string(23, 'D'), std::string(28, 'D')},
        {"a designator of 200", std::string(200, 'D'), "", 128, std::string(23, 'D'), std::string(56, 'D')},
        {"a layer reaching past 128", "R1", std::string(120, 'L'), 128, "R1" + std::string(21, ' '),
         std::string(56, 'L')},
    };
    for (const Case& c : cases) {
        const std::string line = FormatReportLine(c.refDes, c.layer, "1.0", "2.0", "3.00");
        EXPECT_EQ(line.size(), c.length) << c.name;
        EXPECT_EQ(line.substr(0, 23), c.front) << c.name;
        // The later columns are written over what reached into them.
        EXPECT_EQ(line.substr(68, 4), "3.00") << c.name;
        EXPECT_EQ(line.substr(72), c.tail) << c.name;
    }
    // A right-aligned text wider than its place keeps its end.
    EXPECT_EQ(FormatReportLine("", "", std::string(50, 'X') + "END", "", "").substr(43, 3), "END");
}

TEST_F(PassiveReportTest, TheRowsOfEveryPassiveLayerOrOfOne)
{
    Resistor(100000, 100000, "R2");
    Resistor(200000, 100000, "");
    Flash(passive, 300000, 100000, resistorCode)->SetFlag(IF_EMBEDDED_PASSIVE);  // no bars: left out
    CDbItem* added = Resistor(100000, 300000, "R1", second);
    CEPReportDialog report(m_table.get());
    struct Case {
        std::string layerText;
        std::vector<std::string> refDes, layers;
    } cases[] = {
        {"All", {"R2", "???", "R1"}, {"4: Res", "4: Res", "7: Add"}},
        {"4", {"R2", "???"}, {"4: Res", "4: Res"}},
        {"7", {"R1"}, {"7: Add"}},
        {"1", {}, {}},  // the copper layer holds no resistors of its own
        {"40", {}, {}},  // no such layer
    };
    for (const Case& c : cases) {
        report.layerText = c.layerText;
        // A new layerText takes effect through Fill. One report object serves all the cases, so
        // the empty results also show that Fill drops earlier rows: "1" comes right after the
        // single row of "7".
        report.Fill();
        EXPECT_EQ(Column(report, 0), c.refDes) << c.layerText;
        EXPECT_EQ(Column(report, 1), c.layers) << c.layerText;
    }
    // PickLayer takes the number as shown, sets the text and fills the rows itself, for the last
    // Fill, with "40", had left none. LayerIndex then gives 7 - 1 = 6.
    report.PickLayer(7);
    EXPECT_EQ(report.layerText, "7");
    ASSERT_EQ(report.Rows().size(), 1u);
    EXPECT_EQ(report.Rows()[0].x, FormatCoord(added->GetLocation().x));
    // "Passive Add": the gap between the bars (3,000 - 1,000) by the width (1,000).
    EXPECT_EQ(report.Rows()[0].resistance, "200.00");
    EXPECT_EQ(report.LayerIndex(), 6);
}

TEST_F(PassiveReportTest, SortingByAColumnAndTurningIt)
{
    Resistor(300000, 100000, "R10");
    Resistor(100000, 100000, "R2");
    CDbItem* odd = Resistor(200000, 100000, "R3");
    // Bars of two D-codes: the resistance cannot be measured.
    CDbItem* other = Flash(copper, 200000 + 1500, 100000, DCode(1000, 2100));
    // Links R3 anew with its present first bar and the flash of the other D-code; the checks on
    // "Uncomputable" below depend on it.
    ASSERT_TRUE(LinkResistor(odd, PassiveBar1(odd), other, "R3"));
    CEPReportDialog report(m_table.get());
    report.Fill();
    report.SortBy(0);
    // Numbers inside designators compare as numbers; plain text order would put R10 before R2.
    EXPECT_EQ(Column(report, 0), (std::vector<std::string>{"R2", "R3", "R10"}));
    report.SortBy(0);  // the same column again: turned
    EXPECT_TRUE(report.Descending());
    EXPECT_EQ(Column(report, 0), (std::vector<std::string>{"R10", "R3", "R2"}));
    report.SortBy(4);  // another column keeps the direction; Uncomputable counts as 0
    EXPECT_TRUE(report.Descending());
    // Only the end is checked, because R10 and R2 are built alike and tie in this column.
    EXPECT_EQ(Column(report, 4).back(), "Uncomputable");
    report.SortBy(4);
    EXPECT_EQ(Column(report, 4).front(), "Uncomputable");
    // After the last sort each row's data equals its present place, so it does not keep the place
    // the row had before.
    for (std::size_t i = 0; i < report.Rows().size(); ++i)
        EXPECT_EQ(report.Rows()[i].data, static_cast<int64_t>(i));
}

TEST_F(PassiveReportTest, TheReportFileHasItsHeadingColumnsAndRows)
{
    Resistor(100000, 100000, "R1");
    CEPReportDialog report(m_table.get());
    struct Case {
        const char* layerText;
        std::string heading;
    } cases[] = {
        {"All", "Combined Embedded Passive Report: "},
        {"4", "Embedded Passive Report for Layer 4: Res"},
    };
    for (const Case& c : cases) {
        report.layerText = c.layerText;
        report.Fill();
        // Both cases write to the same path, so the second report must replace the first: appended
        // text would give more than seven lines.
        const std::string path = m_folder.Path() + "/report.txt";
        ASSERT_TRUE(report.WriteEPReport(path)) << c.layerText;
        const std::vector<std::string> lines = Lines(ReadFile(path));
        // Heading, date, units, an empty line, the column titles, the rule and one row. The second
        // passive layer is empty here, so "All" and "4" give the same count.
        ASSERT_EQ(lines.size(), 7u) << c.layerText;
        EXPECT_EQ(lines[0].substr(0, c.heading.size()), c.heading) << c.layerText;
        EXPECT_EQ(lines[1].substr(0, 7), "Date:  ");
        EXPECT_EQ(lines[2], std::string("Units: ") + GetUnitsName());
        EXPECT_EQ(lines[3], "");
        EXPECT_EQ(lines[4], FormatReportLine("Reference Designator", "Layer", "X Location", "Y Location", "Resistance"));
        EXPECT_EQ(lines[5].substr(0, 20), std::string(20, '='));
        EXPECT_EQ(lines[5].substr(23, 6), "===== ");
        EXPECT_EQ(lines[6].substr(0, 2), "R1");
    }
}

TEST_F(PassiveReportTest, AReportThatCannotBeWrittenIsToldAndLeavesNothing)
{
    CEPReportDialog report(m_table.get());
    report.Fill();
    const std::string path = m_folder.Path() + "/missing/report.txt";
    EXPECT_FALSE(report.WriteEPReport(path));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Warning: Can't open report file."}));
    ASSERT_FALSE(LogTexts().empty());
    EXPECT_NE(LogTexts().back().find("Can't open report file."), std::string::npos);
    EXPECT_FALSE(std::ifstream(path).good());
}

TEST_F(PassiveReportTest, SaveOffersTheDesignsReportFileAndWritesTheChoice)
{
    Resistor(100000, 100000, "R1");
    CEPReportDialog report(m_table.get());
    report.Fill();
    GetDesignEnv().ApReport.ReportFile = m_folder.Path() + "/board.rep";
    const std::string chosen = m_folder.Path() + "/passives.rep";
    struct Case {
        const char* name;
        std::optional<std::string> answer;
        bool saved;
    } cases[] = {{"cancelled", std::nullopt, false}, {"a file chosen", chosen, true}};
    // The order matters: the cancelled case has to run while the chosen file does not exist yet.
    for (const Case& c : cases) {
        HeadlessUiPort().PushFileAnswer(c.answer);
        EXPECT_EQ(report.Save(), c.saved) << c.name;
        // Requests pile up over the cases, so the last one belongs to this Save. The stored path
        // reaches the dialog split into folder and file name.
        const std::vector<FileDialogRequest> asked = HeadlessUiPort().FileDialogs();
        ASSERT_FALSE(asked.empty()) << c.name;
        EXPECT_EQ(asked.back().title, "Save Embedded Passive Report") << c.name;
        EXPECT_EQ(asked.back().folder, m_folder.Path()) << c.name;
        EXPECT_EQ(asked.back().fileName, "board.rep") << c.name;
        EXPECT_EQ(std::ifstream(chosen).good(), c.saved) << c.name;
    }
    EXPECT_NE(ReadFile(chosen).find("R1"), std::string::npos);
    // The choice is not remembered.
    EXPECT_EQ(GetDesignEnv().ApReport.ReportFile, m_folder.Path() + "/board.rep");
}

TEST_F(PassiveReportTest, ThePrintFileIsOneOfItsOwnInTheSessionFolder)
{
    CEPReportDialog report(m_table.get());
    report.Fill();
    // The path is static, shared by all the report dialogs, and empty until the first write. The
    // test therefore needs a session in which no print file was written before.
    EXPECT_TRUE(CEPReportDialog::ReportPath().empty());
    ASSERT_TRUE(report.WriteReportFile());
    const std::string path = CEPReportDialog::ReportPath();
    EXPECT_NE(path.find("_bxrep_."), std::string::npos);
    EXPECT_EQ(path.find("/_bxrep_.tmp"), std::string::npos);  // never the bare shared name
    EXPECT_NE(ReadFile(path).find("Reference Designator"), std::string::npos);
    // Kept for the run's later prints.
    ASSERT_TRUE(report.WriteReportFile());
    EXPECT_EQ(CEPReportDialog::ReportPath(), path);
}

}  // namespace
