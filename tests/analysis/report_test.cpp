// The text report of analysis errors: its heading, the entry lines with their headings, the
// closing line, and writing the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "AnalysisFixture.h"
#include "analysis/AnalysisItemRef.h"
#include "analysis/AnalysisResults.h"
#include "analysis/ErrorClasses.h"
#include "analysis/ErrorReport.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "platform/UiPort.h"

namespace {

// Aligns to the right by filling on the left. A text that is already wide enough is returned
// whole, not cut.
std::string PadTo(const std::string& text, std::size_t width)
{
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// The counterpart that aligns to the left, with the same rule for long texts.
std::string PadAfter(const std::string& text, std::size_t width)
{
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

class ReportTest : public AnalysisTest {
protected:
    void SetUp() override
    {
        AnalysisTest::SetUp();
        HeadlessUiPort().Clear();
        // Units and precision are global settings that the report text depends on, so they are
        // fixed before each test.
        GetDesignEnv().Units = kUnitInch;
        GetDesignEnv().Precision = 4;
        // Replaces the program start for the viewer, so that showing a report only notes the last
        // argument.
        SetViewerStarter([this](const std::vector<std::string>& argv) {
            // Calling back() on an empty vector is undefined, so an empty argument list is
            // recorded as an empty string.
            m_viewed.push_back(argv.empty() ? std::string() : argv.back());
            return 0;
        });
    }
    void TearDown() override
    {
        // The starter holds a pointer to this fixture, so it has to be removed before the fixture
        // is destroyed.
        SetViewerStarter(nullptr);
        AnalysisTest::TearDown();
    }
    // Empty lines in the middle are kept, but the final line break does not produce an extra empty
    // line. The expected line counts rely on this.
    static std::vector<std::string> Lines(const std::string& text)
    {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    std::string Path(const char* name) const { return (std::filesystem::path(m_folder.Path()) / name).string(); }
    // A pad-to-pad error between two flashes of layer 1.
    std::unique_ptr<CDrcPadToPadError> Spacing(int id)
    {
        auto e = std::make_unique<CDrcPadToPadError>();
        SetAnalysisItemRefFromItem(e->item, Flash(1, 0, 0));
        SetAnalysisItemRefFromItem(e->item2, Flash(1, 25400, 0));
        // At 2540000 units to the inch, 20320 is 0.008 and 12700 is 0.005, the two values the
        // entry line prints.
        e->required = 20320;
        e->actual = 12700;
        e->SetId(id);
        e->SetExtents(TRct<int>(0, 0, 25400, 0));
        return e;
    }
    std::vector<std::string> m_viewed;
};

TEST_F(ReportTest, HeadingTitleDesignLineAndUnits)
{
    GetDesignEnv().DesignName = std::string(60, 'd');
    const std::vector<std::string> lines = Lines(ReportHeadingText());
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], std::string(80, '-'));
    // The title has 25 characters, and centred in 80 columns that leaves (80 - 25) / 2 = 27 spaces
    // in front.
    EXPECT_EQ(lines[1], std::string(27, ' ') + "Pradelix(tm) Error Report");
    // 60 + 3 + 24 characters: 80, then the last 7 (the eighth was the time's line break).
    EXPECT_EQ(lines[2].size(), 80u);
    EXPECT_EQ(lines[2].substr(0, 63), std::string(60, 'd') + " - ");
    // The heading breaks a long design line at 80 columns, even inside the time, and does not
    // shorten it.
    EXPECT_EQ(lines[3].size(), 7u);
    EXPECT_EQ(lines[4], std::string(80, '-'));
    EXPECT_EQ(lines[5], "Units:  Inches");
    EXPECT_EQ(ReportEndText(), ">>>> End of Report <<<<\n");
}

TEST_F(ReportTest, SpacingErrorWithTwoItemsWritesTwoLines)
{
    Layer(1)->Type = LT_TOP;
    Layer(1)->LyrName = "TOP";
    auto e = Spacing(5);
    // Neither run nor pass is given, so the entry has no names to print in run or pass headings.
    std::vector<CAnalysisErrorEntry> entries{{nullptr, nullptr, e.get()}};
    const std::vector<std::string> lines = Lines(ReportEntriesText(entries));
    // Without a run: the first run heading's rule line, no group heading, the layer heading.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], std::string(80, '-'));
    EXPECT_EQ(lines[1], std::string(80, '-'));
    // The layer is number 1 inside and is printed counting from 1, hence "Layer 2".
    EXPECT_EQ(lines[2], "Layer 2:  TOP");
    EXPECT_EQ(lines[4], "               Type      Min/Act              X,Y                     X,Y");
    const std::string label = "Pad to Pad:";
    EXPECT_EQ(lines[6].substr(0, label.size()), label);
    // The 17 characters are a space, 7 for the required value, a slash, 7 for the actual value and
    // a space, filling columns 21 to 37.
    EXPECT_EQ(lines[6].substr(21, 17), " 0.00800/0.00500 ");
    // Column 37 is checked twice: the space that ends the previous field is also the first fill
    // character of the right-aligned x value.
    EXPECT_EQ(lines[6].substr(37), PadTo(FormatCoord(0), 10) + "," + PadAfter(FormatCoord(0), 10));
    // The second line carries only the position of the second item, so everything before the
    // coordinates is blank.
    EXPECT_EQ(lines[7].substr(0, 37), std::string(37, ' '));
    EXPECT_EQ(lines[7].substr(37, 10), PadTo(FormatCoord(25400), 10));
}

TEST_F(ReportTest, InvalidAndLayerlessErrors)
{
    auto invalid = Spacing(9);
    // Deleting the first item leaves the error pointing at something that no longer exists. The
    // report then writes one line with the error's id in place of values and coordinates.
    Layer(1)->DeleteItem(invalid->GetItem(0), false, false, true);
    std::vector<CAnalysisErrorEntry> entries{{nullptr, nullptr, invalid.get()}};
    EXPECT_NE(ReportEntriesText(entries).find("Pad to Pad: : Error 9 is invalid.\n"), std::string::npos);

    // A DRC error whose layer is gone, after one on a layer in the same group: no layer heading.
    Layer(1)->LyrName = "TOP";
    auto onLayer = Spacing(10);
    // This error never gets any items, so no layer can be found for it.
    auto gone = std::make_unique<CDrcPadToPadError>();
    gone->SetId(12);
    CAnalysisPass first(false), second(false);
    first.name = StringId("P1");
    second.name = StringId("P2");
    // The entries are handed over with P2 first, yet P1 must be printed first, so the report puts
    // them in order itself.
    entries = {{nullptr, &second, gone.get()}, {nullptr, &first, onLayer.get()}};
    const std::string text = ReportEntriesText(entries);
    EXPECT_LT(text.find("Pass:  P1"), text.find("Pass:  P2")) << text;
    EXPECT_NE(text.find("Layer 2:  TOP\n"), std::string::npos) << text;
    // A missing layer of -1 printed counting from 1 would read "Layer 0:", which must not appear.
    EXPECT_EQ(text.find("Layer 0:"), std::string::npos) << text;
    EXPECT_NE(text.find("Pad to Pad: : Error 12 is invalid.\n"), std::string::npos) << text;
}

TEST_F(ReportTest, RunsWritePassRulesAndGroupHeadings)
{
    Layer(1)->Type = LT_TOP;
    Layer(1)->LyrName = "TOP";
    CAnalysisErrorRun run;
    run.name = StringId("Run A");
    auto* pass = new CAnalysisPass(false);
    pass->name = StringId("P1");
    // Two selected checks are put into the pass, but only the one with a spacing is expected to
    // add a line to the rules.
    auto* check = new CDrcCheck(32);
    check->spacing = 20320;
    check->selected = 1;
    pass->AppendCheck(check);
    auto* stubs = new CDrcCheck(38);
    stubs->selected = 1;
    pass->AppendCheck(stubs);
    run.AddPass(pass);
    auto e = Spacing(3);
    std::vector<CAnalysisErrorEntry> entries{{&run, pass, e.get()}};
    const std::string text = ReportEntriesText(entries);
    EXPECT_NE(text.find("Run:  Run A\n"), std::string::npos) << text;
    // Matched as one piece, so the pass name, the rules between their two lines and the group
    // heading must follow each other with nothing in between.
    EXPECT_NE(text.find("Pass:  P1\n" + std::string(80, '-') + "\nRules:\n" + std::string(11, ' ') +
                        "Pad/Pad:  " + FormatCoord(20320) + "\n" + std::string(80, '-') + "\nDRC Errors\n"),
              std::string::npos)
        << text;
    // The second check is selected too, but the rules must not list it.
    EXPECT_EQ(text.find("Stubs:"), std::string::npos);
}

TEST_F(ReportTest, WritingTheFileAndShowingIt)
{
    CAnalysisResults results;
    auto e = Spacing(1);
    std::vector<CAnalysisErrorEntry> entries{{nullptr, nullptr, e.get()}};
    const std::string path = Path("report.txt");
    ASSERT_TRUE(WriteAnalysisReport(results, entries, path.c_str()));
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    // The file must begin with the 80 dashes of the heading; a match further down does not count.
    EXPECT_EQ(s.str().rfind(std::string(80, '-') + "\n", 0), 0u);
    EXPECT_NE(s.str().find(">>>> End of Report <<<<\n"), std::string::npos);
    // Shown after the question.
    EXPECT_FALSE(HeadlessUiPort().Messages().empty());

    // Nothing is shown while a macro runs.
    HeadlessUiPort().Clear();
    GetDesignEnv().MacroRunning = 1;
    ASSERT_TRUE(WriteAnalysisReport(results, entries, path.c_str()));
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
    // The macro setting is global, so it is put back before the failure case, which expects a
    // message.
    GetDesignEnv().MacroRunning = 0;

    // A folder that cannot be written.
    const std::string blocked = Path("missing/r.txt");
    // The folder "missing" does not exist, so the file cannot be opened. The call must return
    // false, create nothing and name the full path in its message.
    EXPECT_FALSE(WriteAnalysisReport(results, entries, blocked.c_str()));
    EXPECT_FALSE(std::filesystem::exists(blocked));
    ASSERT_FALSE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "Could not create report '" + blocked + "'");
}

}  // namespace
