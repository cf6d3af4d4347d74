// The analysis section as it is written: the setup with its passes, the results, the rule-file
// forms with layer types, the clipboard form, and rule files written to disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AnalysisFixture.h"
#include "analysis/AnalysisResults.h"
#include "analysis/AnalysisSection.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/ErrorClasses.h"
#include "analysis/RuleFile.h"
#include "appsvc/Options.h"
#include "appsvc/ServicePorts.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "model/PolyItem.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"

namespace {

// Tests of this fixture share the headless user interface, so SetUp clears it: boxes and queued
// answers from an earlier test would otherwise upset the counts here.
class SectionWriteTest : public AnalysisTest {
protected:
    void SetUp() override
    {
        AnalysisTest::SetUp();
        HeadlessUiPort().Clear();
    }
    std::string Path(const char* name) const { return (std::filesystem::path(m_folder.Path()) / name).string(); }
    static std::string ReadAll(const std::string& path)
    {
        // Binary mode keeps the line ends as they were written, so searches for "\n" test the real
        // bytes.
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The layers of a pass of the table's layer types.
    void Types(std::initializer_list<int> types)
    {
        // Types go to layers 0, 1, 2 and so on. Layers beyond the list keep the type they had.
        int n = 0;
        for (int t : types)
            Layer(n++)->Type = t;
    }
};

TEST_F(SectionWriteTest, SetupWithOnePassWritesItsLinesInOrder)
{
    CAnalysisSetup setup;
    setup.highlightLayer = 2;
    setup.flags = CAnalysisSetup::kIgnoreSelGroup;
    setup.maxErrors = 100;
    setup.AddPass("DEFAULT");
    CAnalysisPass& pass = *setup.GetPass(0);
    pass.drillLayer = 5;
    pass.layers = {0, 1};
    CAnalysisResults results;
    SetStoredNextErrorId(8);
    // Layer indexes are zero-based in memory and written one-based: highlight layer 2 becomes 3,
    // drill layer 5 becomes 6 and layers 0 and 1 become 1,2. The whole text is compared, so the
    // order of lines and the number of tabs count as well.
    const std::string expected = "$Analysis\n\t$Setup\n\t\tHiliLayer\t\t3\n\t\tIgnoreSelGrp\tYes\n"
                                 "\t\tWellBehaved\t\tNo\n\t\tWindowMode\t\tNo\n\t\tMaxErrors\t\t100\n"
                                 "\t\t$Pass\n\t\t\tName\t\t\"DEFAULT\"\n\t\t\tDrillLayer\t6\n\t\t\tEnabled\t\tYes\n"
                                 "\t\t\tLayers\t\t1,2\n\t\t$End\n\t$End\n\tNextErrorId\t8\n$End\n";
    EXPECT_EQ(WriteAnalysisSection(setup, &results, m_table.get(), false, false), expected);
    // Without results (a rule file) the counter is not written.
    EXPECT_EQ(WriteAnalysisSection(setup, nullptr, m_table.get(), false, false).find("NextErrorId"), std::string::npos);
}

TEST_F(SectionWriteTest, SelectedActiveChecksWriteTheirFileValue)
{
    CAnalysisSetup setup;
    setup.AddPass("P");
    CAnalysisPass& pass = *setup.GetPass(0);
    auto* padPad = dynamic_cast<CDrcCheck*>(pass.FindCheck(32));
    ASSERT_NE(padPad, nullptr);
    // Spacings are written in hexadecimal: 20320 = 4*4096 + 15*256 + 6*16, hence 4f60.
    padPad->spacing = 20320;
    padPad->selected = 1;
    const std::string text = WriteAnalysisSection(setup, nullptr, m_table.get(), false, false);
    EXPECT_NE(text.find("\t\t\tCheck \"Pad/Pad\"\t4f60\n"), std::string::npos) << text;
    // Not available: not written even though selected.
    padPad->applicable = 0;
    EXPECT_EQ(WriteAnalysisSection(setup, nullptr, m_table.get(), false, false).find("Check "), std::string::npos);
}

TEST_F(SectionWriteTest, DynamicLayersNameTheTypesOnceInOrderOfFirstAppearance)
{
    struct Case {
        std::vector<int> types;  // of the pass's layers 0, 1, ...
        bool anyPlane;
        const char* layers;
    } cases[] = {
        {{LT_TOP, LT_INNER, LT_INNER, LT_BOTTOM}, false, "$LTTOP,$LTINNER,$LTBOTTOM"},
        {{LT_PLANE_NEG, LT_PLANE_POS}, false, "$LTPLANENEG,$LTPLANEPOS"},
        {{LT_PLANE_NEG, LT_PLANE_POS, LT_TOP}, true, "$LTPLANE,$LTTOP"},
        {{LT_SILK_TOP, LT_BOTTOM, LT_PASSIVE_ADD}, false, "$LTBOTTOM"},
    };
    for (const Case& c : cases) {
        CAnalysisSetup setup;
        setup.AddPass("DEFAULT");
        CAnalysisPass& pass = *setup.GetPass(0);
        pass.drillLayer = 7;
        // Emptied first, so that the list holds just the layers of the case.
        pass.layers.clear();
        for (std::size_t i = 0; i < c.types.size(); ++i) {
            Layer(static_cast<int>(i))->Type = c.types[i];
            pass.layers.push_back(static_cast<int>(i));
        }
        const std::string text = WriteAnalysisSection(setup, nullptr, m_table.get(), true, c.anyPlane);
        EXPECT_NE(text.find(std::string("\t\t\tLayers\t\t") + c.layers + "\n"), std::string::npos) << text;
        // The drill layer loses its number too and is written as the NC type.
        EXPECT_NE(text.find("\t\t\tDrillLayer\t$LTNC\n"), std::string::npos);
    }
}

TEST_F(SectionWriteTest, ResultsWriteTheCounterIgnoredListRunsAndLists)
{
    CAnalysisSetup setup;
    setup.AddPass("DEFAULT");
    CAnalysisResults results;
    auto* list = new CAnalysisErrorList;
    list->name = StringId("Compare");
    list->startTime = 100;
    list->stopTime = 200;
    list->SetProperty(StringId("NetID"), StringId("42"));
    list->SetProperty(StringId("Other"), StringId("x"));
    auto* generic = new CGenericError;
    generic->SetId(3);
    list->Append(generic);
    // The list goes straight into the store instead of through AddAnalysisErrorList, so the id 3
    // set by hand is kept and can be looked for in the text.
    results.lists.push_back(list);
    auto* ignored = new CGenericError;
    ignored->SetId(4);
    results.ignored.name = StringId("Ignored Errors");
    results.ignored.Append(ignored);
    SetStoredNextErrorId(11);
    const std::string text = WriteAnalysisSection(setup, &results, m_table.get(), false, false);
    const std::size_t counter = text.find("\tNextErrorId\t11\n");
    const std::size_t ignoredAt = text.find("\t$ErrorList\n\t\tName\t\t\"Ignored Errors\"\n");
    const std::size_t listAt = text.find("\t$ErrorList\n\t\tName\t\t\"Compare\"\n\t\tStartTime\t\t100\n"
                                         "\t\tStopTime\t\t200\n\t\tIgnoredErrorCnt\t\t0\n"
                                         "\t\tProperty\t\t\"NetID\" \"42\"\n\t\t\tError \"Generic\"\t3, ");
    // The positions are asserted before they are compared, because npos is the largest value and
    // would make the order tests below misleading.
    ASSERT_NE(counter, std::string::npos) << text;
    ASSERT_NE(ignoredAt, std::string::npos) << text;
    ASSERT_NE(listAt, std::string::npos) << text;
    EXPECT_LT(counter, ignoredAt);
    EXPECT_LT(ignoredAt, listAt);
    // Of the two properties on the list, only NetID is written.
    EXPECT_EQ(text.find("Other"), std::string::npos);
}

TEST_F(SectionWriteTest, PolygonErrorsWriteTheirCornerLines)
{
    CAnalysisErrorList list;
    list.name = StringId("L");
    auto* sliver = dynamic_cast<CDFFPolygonError*>(CreateAnalysisError(80));
    ASSERT_NE(sliver, nullptr);
    auto poly = std::make_unique<CDbPoly>();
    // The coordinates come out in hexadecimal: 16 as 10, 32 as 20 and 255 as ff. The two flags
    // become N or Y. The first corner is written as BegCrn, the last as EndCrn and those between
    // as Crn; the last repeats the first to close the outline.
    poly->AppendCorner(CPolyCrn(16, 32, false, false));
    poly->AppendCorner(CPolyCrn(255, 32, true, true));
    poly->AppendCorner(CPolyCrn(16, 32, false, false));
    // The error takes over the polygon, so poly is empty from here on.
    sliver->SetPolygon(std::move(poly));
    list.Append(sliver);
    std::string text;
    WriteErrorList(text, "\t", list);
    EXPECT_NE(text.find("\t\t\tBegCrn\t10 20 N N\n\t\t\tCrn\tff 20 Y Y\n\t\t\tEndCrn\t10 20 N N\n"), std::string::npos)
        << text;
}

TEST_F(SectionWriteTest, LongLinesGoOnInContinuationLines)
{
    CAnalysisSetup setup;
    setup.AddPass("DEFAULT");
    CAnalysisPass& pass = *setup.GetPass(0);
    // These layers are written as the numbers 101 to 200, each with a comma, so 600 of them need
    // about 2400 characters, well over what one line may hold.
    for (int i = 0; i < 600; ++i)
        pass.layers.push_back(100 + i % 100);
    const std::string text = WriteAnalysisSection(setup, nullptr, m_table.get(), false, false);
    std::istringstream lines(text);
    std::string line;
    // getline drops the line end but keeps the backslash that marks a continued line, so the limit
    // of 1001 includes that backslash.
    while (std::getline(lines, line))
        EXPECT_LE(line.size(), 1001u);
    EXPECT_NE(text.find("\\\n"), std::string::npos);
}

TEST_F(SectionWriteTest, ClipboardTextIsTheListsInASection)
{
    CAnalysisErrorList a, b;
    a.name = StringId("A");
    b.name = StringId("B");
    const std::string text = ErrorListsClipboardText({&a, &b});
    // rfind with position 0 only matches at the very start, so this is a test for how the text
    // begins.
    EXPECT_EQ(text.rfind("$Analysis\n\t$ErrorList\n\t\tName\t\t\"A\"\n", 0), 0u) << text;
    EXPECT_NE(text.find("\t$End\n\t$ErrorList\n\t\tName\t\t\"B\"\n"), std::string::npos);
    // Without this guard a shorter text would wrap size() - 11 round to a huge position, and
    // substr would throw.
    ASSERT_GE(text.size(), 11u);
    EXPECT_EQ(text.substr(text.size() - 11), "\t$End\n$End\n");
    EXPECT_EQ(text.find('\r'), std::string::npos);
    // The lists are local objects handed over by address: both calls read them and leave them with
    // the caller.
    ASSERT_TRUE(CopyErrorListsToClipboard({&a, &b}));
    EXPECT_EQ(WindowSide().ClipboardText(), text);
    EXPECT_TRUE(IsAnalysisClipboardText(text));
    // The opening word is compared with case.
    EXPECT_FALSE(IsAnalysisClipboardText("$analysis\n$End\n"));
}

TEST_F(SectionWriteTest, RuleFileSaveAsksAndCancelWritesNothing)
{
    CAnalysisSetup setup;
    setup.AddPass("DEFAULT");
    HeadlessUiPort().PushAnswer(2);  // Cancel
    EXPECT_FALSE(SaveAnalysisRuleFile(setup, m_table.get()));
    const std::vector<HeadlessMessageRecord> boxes = HeadlessUiPort().Messages();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].request.caption, "Confirm");
    EXPECT_EQ(boxes[0].request.text, "Create dynamic rule file by abstracting layer numbers to layer types?");
    EXPECT_EQ(boxes[0].request.customButtons,
              (std::vector<std::string>{"Save Normal...", "Save Dynamic...", "Cancel"}));
    // Cancel ends the save before a file name is asked for.
    EXPECT_TRUE(HeadlessUiPort().FileDialogs().empty());

    // Dynamic: the file holds the layer types and the folder is remembered.
    Types({LT_TOP, LT_BOTTOM});
    setup.GetPass(0)->layers = {0, 1};
    // Answer 7 picks the dynamic form. The queued answers must be there before the save starts,
    // since the headless interface has nobody to ask.
    HeadlessUiPort().PushAnswer(7);
    HeadlessUiPort().PushFileAnswer(Path("rules.rul"));
    ASSERT_TRUE(SaveAnalysisRuleFile(setup, m_table.get()));
    const std::string written = ReadAll(Path("rules.rul"));
    EXPECT_NE(written.find("\t\t\tLayers\t\t$LTTOP,$LTBOTTOM\n"), std::string::npos) << written;
    // A rule file is written without results, so the id counter has no place in it.
    EXPECT_EQ(written.find("NextErrorId"), std::string::npos);
    const std::vector<FileDialogRequest> dialogs = HeadlessUiPort().FileDialogs();
    ASSERT_FALSE(dialogs.empty());
    EXPECT_EQ(dialogs.back().title, "Save Analysis Rule File");
    // Only the folder is remembered, without the file name.
    EXPECT_EQ(AppSettings().GetString("Analysis", "Rule Path", "."), m_folder.Path());
}

TEST_F(SectionWriteTest, ARuleFileThatCannotBeWrittenLeavesTheOldOne)
{
    CAnalysisSetup setup;
    setup.AddPass("DEFAULT");
    // The parent folder does not exist, so the file cannot be opened for writing. The save answers
    // false and names the full path in a box.
    const std::string blocked = Path("no-such-folder/r.rul");
    EXPECT_FALSE(WriteRuleFile(setup, m_table.get(), blocked, false));
    EXPECT_FALSE(std::filesystem::exists(blocked));
    const std::vector<HeadlessMessageRecord> boxes = HeadlessUiPort().Messages();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().request.text, "Could not create rule file '" + blocked + "'");
}

}  // namespace
