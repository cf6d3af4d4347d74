// The GERBER2CUSTOM and GERBER2NC blocks: the parameter lines fill the conversions' settings in
// the form the recorder writes them, GO hands Convert to Custom its windows through the shell, and
// the coordinate list of a GO line reads points, keys and array ranges.
#include "MacroFixture.h"
#include "io/gerber/GerberToCustom.h"
#include "io/gerber/GerberToNC.h"
#include "macro/CoordinateList.h"
#include "macro/MacroRecorder.h"
#include "macro/MacroShell.h"
#include "model/Browse.h"
#include "support/Units.h"

namespace {

class CFeedShell : public IMacroShell {
public:
    std::string DesignPath() override { return {}; }
    bool SaveDesign() override { return false; }
    void CloseApplication() override {}
    void RefreshAfterRun() override {}
    bool StartInteractiveCommand(int command) override
    {
        started.push_back(command);
        // What the conversion sees when it runs.
        names.push_back(GerberToCustomSettings().name);
        return starts;
    }
    void FeedInteractiveCommand(const std::vector<tagMACROCOORD>& entries) override { fed.push_back(entries); }
    std::vector<int> started;
    std::vector<std::string> names;
    std::vector<std::vector<tagMACROCOORD>> fed;
    bool starts = true;
};

class ConversionBlocksTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        SetMacroShell(&shell);
    }
    void TearDown() override
    {
        SetMacroShell(nullptr);
        MacroTest::TearDown();
    }
    CFeedShell shell;
};

tagMACROCOORD Point(int x, int y)
{
    tagMACROCOORD c;
    c.point = TPt<int>(x, y);
    return c;
}

tagMACROCOORD Key(int code)
{
    tagMACROCOORD c;
    c.key = true;
    c.keyCode = code;
    return c;
}

// A GO line's list as the running macro reads it.
std::vector<tagMACROCOORD> Parse(std::string_view text)
{
    GetDesignEnv().MacroRunning = 1;
    auto out = ParseMacroCoordinates(text);
    GetDesignEnv().MacroRunning = 0;
    return out;
}

}  // namespace

TEST_F(ConversionBlocksTest, TheRecordedCustomBlockReplaysItsSettingsAndWindows)
{
    // The block as the recorder writes it (keyword texts in its mixed case).
    GerberToCustomSettings().name = "pad\"s";
    GerberToCustomSettings().replace = true;
    MacroRecorderState().recording = true;
    RecordMacroPoint(kKeywordGerber2Custom, false, kInch, kInch / 2, 4);
    RecordMacroPoint(kKeywordGerber2Custom, false, 2 * kInch, 3 * kInch, 4);
    EndMacroRecordCommand();
    const std::string recorded = MacroRecorderState().text;
    SetMacroRecording(false);

    GerberToCustomSettings() = tagGERBERTOCUSTOM{};
    Run(Wrap(recorded));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ("pad\"s", GerberToCustomSettings().name);
    EXPECT_TRUE(GerberToCustomSettings().replace);
    EXPECT_EQ(std::vector<int>{2280}, shell.started);
    EXPECT_EQ(std::vector<std::string>{"pad\"s"}, shell.names);
    ASSERT_EQ(1u, shell.fed.size());
    EXPECT_EQ((std::vector<tagMACROCOORD>{Point(kInch, kInch / 2), Point(2 * kInch, 3 * kInch)}), shell.fed[0]);

    // Replace off, and a GO per window.
    Run(Wrap("GERBER2CUSTOM\nAPNAME \"b\"\nREPLACE $$NO\nGO 0, 0, 1, 1\nGO 2, 2, 3, 3\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_FALSE(GerberToCustomSettings().replace);
    EXPECT_EQ(3u, shell.fed.size());
    EXPECT_EQ((std::vector<tagMACROCOORD>{Point(2 * kInch, 2 * kInch), Point(3 * kInch, 3 * kInch)}), shell.fed[2]);
}

TEST_F(ConversionBlocksTest, InSelectGroupModeAMissingGroupStopsTheGoWithAWarning)
{
    CurrentSelectFilter().mode = 8;
    GetEnvironment().SelectGroupCount = 0;
    Run(Wrap("GERBER2CUSTOM\nGO 0, 0, 1, 1\nEND\n"));
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_TRUE(shell.started.empty());
    EXPECT_EQ(std::vector<std::string>{"Warning|No select Group!"}, Boxes());

    // With a group and no coordinates the command works on the group: nothing is fed.
    GetEnvironment().SelectGroupCount = 3;
    Run(Wrap("GERBER2CUSTOM\nGO\nEND\n"));
    EXPECT_EQ(std::vector<int>{2280}, shell.started);
    EXPECT_TRUE(shell.fed.empty());

    // Outside group mode an empty GO leaves the command to the user: an empty list is fed.
    CurrentSelectFilter().mode = 2;
    Run(Wrap("GERBER2CUSTOM\nGO\nEND\n"));
    ASSERT_EQ(1u, shell.fed.size());
    EXPECT_TRUE(shell.fed[0].empty());

    // A command the shell does not start gets nothing.
    shell.starts = false;
    Run(Wrap("GERBER2CUSTOM\nGO 0, 0, 1, 1\nEND\n"));
    EXPECT_EQ(1u, shell.fed.size());
}

TEST_F(ConversionBlocksTest, TheNcBlockFillsTheLayersAndTableAsTheRecorderWroteThem)
{
    GerberToNcChoice().source = 0;
    GerberToNcChoice().target = 4;
    RememberedGerberToNcTable() = "Drills";
    SetMacroRecording(true);
    RecordDroppedCommand(kKeywordGerber2NC);
    const std::string recorded = MacroRecorderState().text;
    SetMacroRecording(false);
    ASSERT_NE(recorded.find("GO"), std::string::npos);

    // The settings stay stored when GO refuses a layer that does not exist.
    GerberToNcChoice() = tagGERBERTONC{};
    std::string settings = recorded.substr(0, recorded.find("\tGO"));
    Run(Wrap(settings + "\tMATCHPRIORITY 1\n\tLINES $$YES\n\tARCS 0\n\tTARGETS 1\n\tCREATETOOLS 1\n\tGO\nEND\n"));
    EXPECT_EQ(kMacroSyntax, LastMacroError());
    EXPECT_NE(LastMacroErrorMessage().find("Invalid source layer number."), std::string::npos);
    EXPECT_EQ(0, GerberToNcChoice().source);
    EXPECT_EQ(4, GerberToNcChoice().target);
    EXPECT_EQ("Drills", RememberedGerberToNcTable());

    // The new-table choice is kept as no name; the alias keyword fills the same block; layer
    // numbers below 1 are no layer.
    Run(Wrap("GERBER2DRILL\nFROMLAYER 3\nTOLAYER 0\nNCTABLENAME \"<New Table>\"\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(2, GerberToNcChoice().source);
    EXPECT_EQ(-1, GerberToNcChoice().target);
    EXPECT_EQ("", RememberedGerberToNcTable());
}

TEST_F(ConversionBlocksTest, CoordinateListsReadPointsKeysAndArrayRanges)
{
    EXPECT_TRUE(Parse("").empty());
    EXPECT_TRUE(Parse("  ").empty());
    EXPECT_EQ((std::vector<tagMACROCOORD>{Point(kInch, kInch / 2), Point(-2 * kInch, 0)}), Parse("1, 0.5, -2, 0"));
    // R: offsets from the previous point until A.
    EXPECT_EQ((std::vector<tagMACROCOORD>{Point(kInch, kInch), Point(2 * kInch, 3 * kInch), Point(0, 0)}),
              Parse("1, 1, R, 1, 2, A, 0, 0"));
    // Keys: a character, a quoted decimal or hexadecimal code, an expression; expressions and
    // array ranges (1-based).
    Run(Wrap("SET $code = 13\nARRAY $xy(4)\nSET $xy(1) = 1\nSET $xy(2) = 2\nSET $xy(3) = 3\nSET $xy(4) = 4\n"
             "GERBER2CUSTOM\nGO Ka, K\"27\", K\"0x1B\", K$code, 0, 1\nGO $xy(2, 3), 2 - 1, $code - 12\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    ASSERT_EQ(2u, shell.fed.size());
    EXPECT_EQ((std::vector<tagMACROCOORD>{Key('a'), Key(27), Key(27), Key(13), Point(0, kInch)}), shell.fed[0]);
    EXPECT_EQ((std::vector<tagMACROCOORD>{Point(2 * kInch, 3 * kInch), Point(kInch, kInch)}), shell.fed[1]);
}

TEST_F(ConversionBlocksTest, BadCoordinateListsStopTheMacro)
{
    struct Case {
        const char* line;
        int error;
    };
    const Case cases[] = {
        {"GO 1, 2, 3", kMacroSyntax},
        {"GO 1, , 2", kMacroSyntax},
        {"GO K\"zz\"", kMacroSyntax},
        {"GO xy(1, 2)", kMacroSyntax},
        {"GO $nothing(1, 2)", kMacroUndefined},
        {"GO 1e30, 0", kMacroDataError},
    };
    for (const Case& c : cases) {
        Restart();
        SetMacroShell(&shell);
        shell.started.clear();
        Run(Wrap(std::string("GERBER2CUSTOM\n") + c.line + "\nEND\n"));
        EXPECT_EQ(c.error, LastMacroError()) << c.line;
        EXPECT_TRUE(shell.started.empty()) << c.line;
    }
    // At most 50 entries on a line.
    std::string many = "GO ";
    for (int i = 0; i < 51; ++i)
        many += std::string(i ? ", " : "") + "1, 1";
    Restart();
    SetMacroShell(&shell);
    Run(Wrap("GERBER2CUSTOM\n" + many + "\nEND\n"));
    EXPECT_EQ(kMacroSyntax, LastMacroError());
}

TEST_F(ConversionBlocksTest, AWrittenListReadsBackToTheSameEntries)
{
    const std::vector<tagMACROCOORD> entries{Point(kInch, -kInch / 3), Key('Q'), Point(123, 456789)};
    EXPECT_EQ(entries, Parse(FormatMacroCoordinates(entries)));
}
