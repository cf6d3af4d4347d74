// The dispatch table's settings lines: the macro-level view switches, BY in the editing blocks,
// and the DRC block (its record, the resetting opener, GO and the report), with the analysis
// error report.
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "MacroFixture.h"
#include "analysis/AnalysisResults.h"
#include "appsvc/DefaultRecords.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/ErrorClasses.h"
#include "macro/DrcRecord.h"
#include "macro/MacroBodies.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "platform/Paths.h"
#include "macro/MacroShell.h"

namespace fs = std::filesystem;

namespace {

// A DRC that finds one Pad/Pad error in the current pass each time it runs.
class COneErrorDrc : public IDrcRun {
public:
    // Notes what the setup holds at the moment of the run, because the macro puts its own values
    // back afterwards and a test could not see them later. It then adds its one error to the
    // current pass.
    bool RunDrc(CAnalysisSetup& setup) override
    {
        ++runs;
        seenMaxErrors = setup.maxErrors;
        if (CAnalysisPass* pass = setup.GetCurrentPass()) {
            seenLayers = pass->layers;
            // The spacing is noted only when the check is switched on; a check that is present but
            // off gives -1.
            if (CAnalysisCheck* c = pass->FindCheck(0x20))
                seenPadToPad = c->selected ? static_cast<CDrcCheck*>(c)->spacing : -1;
            pass->Errors().Append(CreateAnalysisError(31));
        }
        return true;
    }
    int runs = 0;
    int seenMaxErrors = 0;
    int seenPadToPad = -1;
    std::vector<int> seenLayers;
};

// This shell answers the window pick and takes rule files. Both calls are recorded, so a test can
// tell whether a GO asked the user or used the coordinates on its line.
class CWindowShell : public IMacroShell {
public:
    std::string DesignPath() override { return {}; }
    bool SaveDesign() override { return false; }
    void CloseApplication() override {}
    void RefreshAfterRun() override {}
    std::optional<TRct<int>> PickWindow(const std::string& prompt) override
    {
        prompts.push_back(prompt);
        return window;
    }
    bool LoadDrcRuleFile(const std::string& path) override
    {
        ruleFiles.push_back(path);
        return true;
    }
    std::optional<TRct<int>> window;  // nothing: the user pressed Escape
    std::vector<std::string> prompts;
    std::vector<std::string> ruleFiles;
};

// The fixture connects the two ends a DRC block needs, the shell for the window pick and the check
// itself, so a GO runs without a real analysis.
class DispatchTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        SetMacroShell(&shell);
        SetDrcRun(&drc);
    }
    void TearDown() override
    {
        // Both are members of the fixture, so both are taken out before they are destroyed.
        SetDrcRun(nullptr);
        SetMacroShell(nullptr);
        MacroTest::TearDown();
    }
    CWindowShell shell;
    COneErrorDrc drc;
};

// Looks up a check by type in the first rule of the macro's record. A type that is not there gives
// a static default entry, so the returned reference stays valid.
const tagMACDRCCHECK& DrcCheck(int type)
{
    for (const tagMACDRCCHECK& c : MacroDrcRecord().rules.front().checks)
        if (c.type == type)
            return c;
    static const tagMACDRCCHECK none;
    return none;
}

}  // namespace

TEST_F(DispatchTest, FlagLinesStoreTheTruthOfTheirArgument)
{
    struct Case {
        const char* argument;
        int stored;
    };
    // A number very close to zero counts as no: 0.0000001 stores 0 while 0.001 stores 1. The text
    // "Yes" counts as a yes.
    for (const Case& c : {Case{"$$NO", 0}, Case{"0.0000001", 0}, Case{"$$YES", 1}, Case{"\"Yes\"", 1}, Case{"1", 1},
                          Case{"0", 0}, Case{"0.001", 1}}) {
        SCOPED_TRACE(c.argument);
        // Both flags start at the opposite of what is expected, so a line that did nothing would
        // fail the check.
        GetDesignEnv().SketchMode = 1 - c.stored;
        GetDesignEnv().Grid.GridSnap = 1 - c.stored;
        Run(Wrap(std::string("SKETCHMODE ") + c.argument + "\nGRIDSNAP " + c.argument + "\n"));
        ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        EXPECT_EQ(GetDesignEnv().SketchMode, c.stored);
        EXPECT_EQ(GetDesignEnv().Grid.GridSnap, c.stored);
    }
}

TEST_F(DispatchTest, ByTakesTheModesOfItsBlock)
{
    struct Case {
        const char* block;
        int by;
        bool taken;
    };
    // Each block takes its own set of BY values: CLIP takes 1 but not 0, DCODESCALE takes 3 but
    // not 0, and no value above 5 is taken. The rows stand at the edges of these sets.
    for (const Case& c : {Case{"CLIP", 1, true}, Case{"CLIP", 2, false}, Case{"CLIP", 0, false},
                          Case{"COPY", 0, true}, Case{"COPY", 1, true}, Case{"COPY", 2, false},
                          Case{"ROTATE", 5, true}, Case{"ROTATE", 6, false}, Case{"ROTATE", -1, false},
                          Case{"MIRROR", 9, false}, Case{"DCODESCALE", 0, false}, Case{"DCODESCALE", 3, true},
                          Case{"SELECTGROUP", 4, true}, Case{"SELECTGROUP", 2, false},
                          Case{"TRANSCODE", 3, true}, Case{"TRANSCODE", 4, false}}) {
        SCOPED_TRACE(std::string(c.block) + " BY " + std::to_string(c.by));
        Restart();
        Run(Wrap("SETGLOBAL $after = 0\n" + std::string(c.block) + "\nBY " + std::to_string(c.by) + "\nEND\nSET $after = 1\n"));
        const std::string bad = std::string("Syntax error at line: 4 - ") + c.block + ": Invalid 'BY' value";
        if (c.taken) {
            // The line is taken, and each of these blocks' commands is in this build.
            EXPECT_FALSE(Logged(std::string("Error at line: 5 - The keyword ") + c.block +
                                " is not available in this version"))
                << ::testing::PrintToString(LogTexts());
            const CSelectFilter& f =
                std::string(c.block) == "SELECTGROUP" ? GroupSelectFilter() : CurrentSelectFilter();
            // BY is an index into the filter's mode values and not the mode itself: BY 3 stores 16
            // and BY 5 stores 128. SELECTGROUP writes into the group filter, the other blocks into
            // the current one.
            EXPECT_EQ(f.mode, (std::vector<uint32_t>{1, 2, 8, 16, 32, 128}[static_cast<size_t>(c.by)]));
        } else {
            EXPECT_EQ(LastMacroError(), kMacroSyntax);
            EXPECT_TRUE(Logged(bad)) << ::testing::PrintToString(LogTexts());
            EXPECT_EQ(Number("after"), 0);
        }
    }
    // ADDBREAKTAB selects by item whatever the value.
    Restart();
    // Preset to window mode, 2, so the 1 found afterwards must come from the block. In other
    // blocks BY 3 would have stored 16.
    CurrentSelectFilter().mode = 2;
    Run(Wrap("ADDBREAKTAB\nBY 3\nEND\n"));
    EXPECT_EQ(CurrentSelectFilter().mode, 1u);
}

// The DRC lines only fill the macro's record; nothing runs without a GO. The second half sets
// values in one block and opens another in the same macro, to show that the opener resets the
// record.
TEST_F(DispatchTest, DrcLinesFillTheRecordAndASecondBlockStartsFromTheReset)
{
    UseDesign();
    Run(Wrap("DRC\nPAD2PAD 0.008\nDRILL2COPPER 0.01, 0.02\nMINRING 0.005\nRUNNAME \"Outer\"\nMAXERRORS 7\n"
             "REPFILE \"Reports/Run.TXT\"\nLAYER 1, 3\nWINDOWMODE 1\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    const tagMACDRCRECORD& r = MacroDrcRecord();
    // 0.008 inch is 20320 units. DRILL2COPPER takes two lengths and keeps them as value and
    // value2, 25400 and 50800.
    EXPECT_EQ(DrcCheck(0x20).value, 20320);
    EXPECT_TRUE(DrcCheck(0x20).enabled);
    EXPECT_EQ(DrcCheck(0x2A).value, 25400);
    EXPECT_EQ(DrcCheck(0x2A).value2, 50800);
    EXPECT_EQ(DrcCheck(0x28).value, 12700);
    // A check that no line names stays switched off.
    EXPECT_FALSE(DrcCheck(0x21).enabled);
    EXPECT_EQ(r.runName, "Outer");
    EXPECT_EQ(r.maxErrors, 7);
    // The file name keeps its case.
    EXPECT_EQ(r.reportFile, "Reports/Run.TXT");
    // LAYER 1, 3 fills one rule per layer, counted from 0, and the -1 after them marks a rule
    // without a layer.
    EXPECT_EQ(r.rules[0].layer, 0);
    EXPECT_EQ(r.rules[1].layer, 2);
    EXPECT_EQ(r.rules[2].layer, -1);
    EXPECT_EQ(r.flags, CAnalysisSetup::kWindowMode);

    // The second argument names the macro, and the error list takes its name from it: MACRO_Main.
    Run(Wrap("DRC\nPAD2PAD 0.008\nRUNNAME \"Outer\"\nEND\nDRC\nEND\n"), "Main");
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(MacroDrcRecord().runName, "DEFAULT");
    EXPECT_EQ(MacroDrcRecord().maxErrors, 100);
    EXPECT_EQ(MacroDrcRecord().errorListName, "MACRO_Main");
    EXPECT_FALSE(DrcCheck(0x20).enabled);
    EXPECT_EQ(DrcCheck(0x20).value, 0);
    // The last of the record's 32 rules, to show that the reset reaches the end.
    EXPECT_EQ(MacroDrcRecord().rules[31].layer, -1);
}

TEST_F(DispatchTest, DrcLinesRefuseBadValuesAndKeepEarlierOnes)
{
    UseDesign();
    // A layer below 1 or beyond the table, a limit of zero errors, and a length too large for
    // database units.
    for (const char* line : {"LAYER 0", "LAYER 99999", "DRILLLAYER 0", "MAXERRORS 0", "PAD2PAD 1e30"}) {
        SCOPED_TRACE(line);
        Run(Wrap(std::string("SETGLOBAL $after = 0\nDRC\nPAD2PAD 0.008\n") + line + "\nEND\nSET $after = 1\n"));
        // The error codes are negative. The lines need not fail with the same one, so only the
        // sign is checked.
        EXPECT_LT(LastMacroError(), 0);
        EXPECT_EQ(Number("after"), 0);
        // The PAD2PAD before the bad line was stored and stays; a stopped block is not undone.
        EXPECT_EQ(DrcCheck(0x20).value, 20320);
    }
    // Thirty-three layers are more than the record holds.
    std::string many = "LAYER 1";
    // The first layer plus 32 more makes 33.
    for (int i = 0; i < 32; ++i)
        many += ",1";
    Run(Wrap("DRC\n" + many + "\nEND\n"));
    EXPECT_EQ(LastMacroError(), kMacroSyntax);
}

TEST_F(DispatchTest, EachGoRunsTheCheckAndCountsItsErrors)
{
    UseDesign();
    // A limit other than the macro's 9, so it can be seen which of the two the check ran with and
    // which is there afterwards.
    AnalysisSetup().maxErrors = 55;
    const fs::path report = m_folder / "Drc Report.txt";
    Run(Wrap("SETGLOBAL $second = -1\nSETGLOBAL $s1 = -1\nDRC\nPAD2PAD 0.008\nLAYER 2\nMAXERRORS 9\nREPFILE \"" + report.string() +
             "\"\nGO\nGO\nEND\nSET $second = $$DRCERRORCOUNT\nSET $s1 = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(drc.runs, 2);
    // The block's limit was in the setup while the check ran.
    EXPECT_EQ(drc.seenMaxErrors, 9);
    EXPECT_EQ(drc.seenPadToPad, 20320);
    // LAYER 2 reaches the pass as index 1.
    EXPECT_EQ(drc.seenLayers, (std::vector<int>{1}));
    // The fake adds one error at each GO. The count is 1 and not 2 after the second, so it is that
    // of the last run alone, although both runs stay in the results.
    EXPECT_EQ(Number("second"), 1);
    EXPECT_EQ(Number("s1"), 1);
    ASSERT_EQ(AnalysisResults().runs.size(), 2u);
    EXPECT_EQ(AnalysisResults().runs.back()->errorCount, 1);
    // The setup's own limit is back.
    EXPECT_EQ(AnalysisSetup().maxErrors, 55);
    // Checked before the file is opened, so a missing report is not mistaken for an empty one.
    ASSERT_TRUE(fs::exists(report));
    std::ifstream in(report);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Pad/Pad"), std::string::npos) << text;
}

TEST_F(DispatchTest, WindowModeGoTakesItsWindowOrAsks)
{
    UseDesign();
    AnalysisSetup().maxErrors = 33;
    // Escape on the pick ends the macro as the user's stop, and the setup's limit is back.
    Run(Wrap("SETGLOBAL $after = 0\nDRC\nWINDOWMODE 1\nMAXERRORS 5\nGO\nEND\nSET $after = 1\n"));
    // The shell has no window set, so the pick comes back empty and the macro ends before the
    // check runs.
    EXPECT_EQ(LastMacroError(), kMacroUserStopped);
    EXPECT_EQ(AnalysisSetup().maxErrors, 33);
    EXPECT_EQ(shell.prompts, (std::vector<std::string>{"DRC"}));
    EXPECT_EQ(drc.runs, 0);
    EXPECT_EQ(Number("after"), 0);

    // A picked window, corners in any order.
    shell.window = TRct<int>(500, 900, 100, 200);
    // This GO has no coordinates, so it asks the shell for the window.
    Run(Wrap("DRC\nWINDOWMODE 1\nGO\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(AnalysisSetup().window, TRct<int>(100, 200, 500, 900));

    // Four coordinates on the line, in inches, put in order.
    Run(Wrap("DRC\nWINDOWMODE 1\nGO 0.2, 0.1, 0.1, 0.3\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // The x values 0.2 and 0.1 become 254000 and 508000, the y values 0.1 and 0.3 become 254000
    // and 762000, each pair sorted on its own.
    EXPECT_EQ(AnalysisSetup().window, TRct<int>(254000, 254000, 508000, 762000));
    // One prompt came from the cancelled pick and one from the picked window. The GO with
    // coordinates did not ask.
    EXPECT_EQ(shell.prompts.size(), 2u);

    // A window needs exactly four values.
    for (const char* go : {"GO 0.1, 0.2, 0.3", "GO 1,2,3,4,5"}) {
        Run(Wrap(std::string("DRC\nWINDOWMODE 1\n") + go + "\nEND\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax) << go;
    }
}

TEST_F(DispatchTest, LoadedRuleFileRunsInsteadOfTheRecord)
{
    UseDesign();
    // Reset first, so the name checked at the end can only come from this macro.
    AnalysisSetup().Reset();
    Run(Wrap("DRC\nLOADRULEFILE \"Rules/Board.RUL\"\nRUNNAME \"Ruled\"\nGO\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(shell.ruleFiles, (std::vector<std::string>{"Rules/Board.RUL"}));
    EXPECT_TRUE(MacroDrcRecord().ruleFileLoaded);
    // The block's run name is still applied to the setup that the rule file filled.
    EXPECT_STREQ(AnalysisSetup().GetName(), "Ruled");
}

TEST_F(DispatchTest, ErrorReportWithoutErrorsWritesNothing)
{
    const fs::path file = m_folder / "none.txt";
    // The status is set to 5 beforehand, so the 0 shows that the command wrote it. With no errors
    // at all it does not even create the file.
    Run(Wrap("SETGLOBAL $s = -1\nSET $$STATUS = 5\nANALYSISERRORREPORT \"" + file.string() + "\"\nSET $s = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("s"), 0);
    EXPECT_FALSE(fs::exists(file));

    // A list with an error is written.
    auto* list = new CAnalysisErrorList();
    // The list belongs to no run, yet its error is enough for a report.
    list->Append(CreateAnalysisError(31));
    AddAnalysisErrorList(AnalysisResults(), list);
    // $s was made global by the first macro and is still there for this one.
    Run(Wrap("ANALYSISERRORREPORT \"" + file.string() + "\"\nSET $s = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("s"), 1);
    EXPECT_TRUE(fs::exists(file));
}

namespace {

// Records the commands started and the entries fed to them.
class CCommandShell : public IMacroShell {
public:
    std::string DesignPath() override { return {}; }
    bool SaveDesign() override { return false; }
    void CloseApplication() override {}
    void RefreshAfterRun() override {}
    bool StartInteractiveCommand(int command) override
    {
        // Answers true for any number, so the macro goes on as if the command were running.
        started.push_back(command);
        return true;
    }
    void FeedInteractiveCommand(const std::vector<tagMACROCOORD>& entries) override { fed.push_back(entries); }
    void ResetClipSettings() override { clip = "reset"; }
    bool SetClipShape(const std::string& text) override
    {
        // The text is written down before it is judged, so a refused shape shows in the log as
        // well.
        clip += " shape " + text;
        return text == "Diameter" || text == "2";
    }
    void SetClipOutside(bool outside) override { clip += outside ? " outside" : " inside"; }
    void SetClipDiameter(int diameter) override { clip += " diameter " + std::to_string(diameter); }
    // Leaves -1 as a mark, so a test can see that the list was emptied and what was added after
    // that.
    void ClearDestinationLayers() override { destinations = {-1}; }
    void AddDestinationLayer(int layer) override { destinations.push_back(layer); }
    void SetChangeToolsTool(int tool) override { toTools.push_back(tool); }
    int HighlightByDcode() override
    {
        ++highlights;
        // A fixed count, for the test to find again in the status.
        return 5;
    }
    int highlights = 0;
    void SaveTextSettings(const std::string& group) override { savedGroups.push_back(group); }
    void SetRectangleCornerRadius(int radius) override { radii.push_back(radius); }
    std::vector<int> radii;
    std::vector<int> started;
    std::vector<std::string> savedGroups;
    std::vector<int> toTools;
    std::vector<std::vector<tagMACROCOORD>> fed;
    std::string clip;
    std::vector<int> destinations;
};

// The fixture for macros that run interactive commands: the recorder is installed before each test
// and taken out before it is destroyed.
class CommandRunnerTest : public MacroTest {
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
    CCommandShell shell;
};

// Builds the entry expected for a point in database units. Fields other than the point keep their
// defaults, so the comparison also fails if the macro sets one of them.
tagMACROCOORD Fed(int x, int y)
{
    tagMACROCOORD c;
    c.point = TPt<int>(x, y);
    return c;
}

}  // namespace

TEST_F(CommandRunnerTest, AddKeywordsStartTheirCommandAndFeedThePoints)
{
    Run(Wrap("ADDFLASH 1, 2\nADDDRAW 0, 0, 0.5, 0\nADDFLASH \"INTERACTIVEONCE\"\nORIGIN 0.1, 0.1\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // One start per line, in the order of the macro: 1310 for both ADDFLASH lines, 1280 for
    // ADDDRAW and 1550 for ORIGIN.
    EXPECT_EQ(shell.started, (std::vector<int>{1310, 1280, 1310, 1550}));
    ASSERT_EQ(shell.fed.size(), 4u);
    // Coordinates are given in inches: 1, 2 becomes 2540000, 5080000.
    EXPECT_EQ(shell.fed[0], (std::vector<tagMACROCOORD>{Fed(2540000, 5080000)}));
    EXPECT_EQ(shell.fed[1], (std::vector<tagMACROCOORD>{Fed(0, 0), Fed(1270000, 0)}));
    // Once interactively: the user places it, the macro gives no points.
    EXPECT_TRUE(shell.fed[2].empty());
    // A bad list stops the macro before the command starts.
    Run(Wrap("ADDFLASH 1\n"));
    // A single value is half a point.
    EXPECT_EQ(LastMacroError(), kMacroSyntax);
    EXPECT_EQ(shell.started.size(), 4u);
}

// ADDRECTROUNDED: the radius first, then Add Rectangle at the points; a radius alone runs the
// command with no points; without a radius the macro stops.
TEST_F(CommandRunnerTest, RoundedRectanglesTakeTheirRadiusFirst)
{
    Run(Wrap("ADDRECTROUNDED 0.05 , 0, 0, 1, 1\nADDRECTROUNDED 0.1\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // 0.05 inch is 127000 units and 0.1 inch is 254000.
    EXPECT_EQ(shell.radii, (std::vector<int>{127000, 254000}));
    EXPECT_EQ(shell.started, (std::vector<int>{1330, 1330}));
    ASSERT_EQ(shell.fed.size(), 2u);
    // The radius is taken off the list first, so the four values left make two corners.
    EXPECT_EQ(shell.fed[0], (std::vector<tagMACROCOORD>{Fed(0, 0), Fed(2540000, 2540000)}));
    EXPECT_TRUE(shell.fed[1].empty());
    // No radius at all, an empty one, and a negative one.
    for (const char* bad : {"ADDRECTROUNDED", "ADDRECTROUNDED , 1, 1", "ADDRECTROUNDED -1, 0, 0"}) {
        SCOPED_TRACE(bad);
        Run(Wrap(std::string(bad) + "\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax);
    }
    // The message belongs to the last row, the negative radius.
    EXPECT_NE(LastMacroErrorMessage().find("ADDRECTROUNDED: Invalid corner radius"), std::string::npos);
    // None of the refused lines started the command.
    EXPECT_EQ(shell.started.size(), 2u);
}

TEST_F(CommandRunnerTest, ZoomAndPanRunTheViewCommandsAtThePoints)
{
    Run(Wrap("ZOOMIN 1, 1\nZOOMOUT 0.5, 0, 1, 0\nVIEWPAN 2, 2\nZOOMIN\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // Zoom in, zoom out and pan have a command number each; the last ZOOMIN starts the same
    // command as the first.
    EXPECT_EQ(shell.started, (std::vector<int>{3010, 3020, 2760, 3010}));
    ASSERT_EQ(shell.fed.size(), 4u);
    EXPECT_EQ(shell.fed[0], (std::vector<tagMACROCOORD>{Fed(2540000, 2540000)}));
    // Four values make two points, handed over in a single call.
    EXPECT_EQ(shell.fed[1], (std::vector<tagMACROCOORD>{Fed(1270000, 0), Fed(2540000, 0)}));
    EXPECT_EQ(shell.fed[2], (std::vector<tagMACROCOORD>{Fed(5080000, 5080000)}));
    // No points: the user clicks until the command is ended.
    EXPECT_TRUE(shell.fed[3].empty());
    // An odd count of values is no point list.
    Run(Wrap("VIEWPAN 1, 2, 3\n"));
    EXPECT_EQ(LastMacroError(), kMacroSyntax);
    EXPECT_EQ(shell.started.size(), 4u);
}

TEST_F(CommandRunnerTest, EraseGoInSelectGroupModeNeedsAGroup)
{
    // Mode 8 is select by group, the value BY 2 stands for. With a group count of 0 there is
    // nothing for the command to work on.
    CurrentSelectFilter().mode = 8;
    GetEnvironment().SelectGroupCount = 0;
    Run(Wrap("ERASE\nGO\nEND\n"));
    // The empty group brings up a warning and the command is not started, but the macro does not
    // fail.
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_TRUE(shell.started.empty());
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Warning|No select Group!"}));
    // With a group an empty line leaves the group to the command.
    GetEnvironment().SelectGroupCount = 3;
    Run(Wrap("ERASE\nGO\nEND\n"));
    EXPECT_EQ(shell.started, (std::vector<int>{1470}));
    // No feed call is made here, not even one with an empty list as ADDFLASH "INTERACTIVEONCE"
    // makes.
    EXPECT_TRUE(shell.fed.empty());
    // BY 1 (window) and the window's corners on the line.
    Run(Wrap("ERASE\nBY 1\nGO 0, 0, 1, 1\nGO 2, 2, 3, 3\nEND\n"));
    // BY 1 is stored as mode 2.
    EXPECT_EQ(CurrentSelectFilter().mode, 2u);
    // The start from the group run is still in the list; the two GO lines of one block add one
    // each.
    EXPECT_EQ(shell.started, (std::vector<int>{1470, 1470, 1470}));
    ASSERT_EQ(shell.fed.size(), 2u);
    EXPECT_EQ(shell.fed[1], (std::vector<tagMACROCOORD>{Fed(5080000, 5080000), Fed(7620000, 7620000)}));
}

TEST_F(CommandRunnerTest, CopyMoveClipAndMirrorGoRunTheirCommandsOnTheGroupOrThePoints)
{
    struct Case {
        const char* block;
        int command;
    };
    // The four blocks share the behaviour of GO and differ only in the command they start.
    for (const Case& c : {Case{"COPY", 1400}, Case{"MOVE", 1540}, Case{"CLIP", 1390}, Case{"MIRROR", 1530}}) {
        SCOPED_TRACE(c.block);
        // The recorder and the message boxes serve all the rows, so what the row before left is
        // cleared.
        shell.started.clear();
        shell.fed.clear();
        HeadlessUiPort().Clear();
        CurrentSelectFilter().mode = 8;
        GetEnvironment().SelectGroupCount = 0;
        Run(Wrap(std::string(c.block) + "\nGO\nEND\n"));
        ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        EXPECT_TRUE(shell.started.empty());
        EXPECT_EQ(Boxes(), (std::vector<std::string>{"Warning|No select Group!"}));
        // With a group the empty line leaves the group to the command; points go to it.
        GetEnvironment().SelectGroupCount = 2;
        Run(Wrap(std::string(c.block) + "\nGO\nGO 0, 0, 1, 1\nEND\n"));
        ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        EXPECT_EQ(shell.started, (std::vector<int>{c.command, c.command}));
        // Two starts but only one feed: the GO without points hands nothing over.
        ASSERT_EQ(shell.fed.size(), 1u);
        EXPECT_EQ(shell.fed[0], (std::vector<tagMACROCOORD>{Fed(0, 0), Fed(2540000, 2540000)}));
    }
}

// CHANGETOOLS selects the NC items only, keeps its TOTOOL with the command and runs Change NC
// Tool on the points.
TEST_F(CommandRunnerTest, ChangeToolsSelectsNcItemsAndRunsChangeNcTool)
{
    // The filter starts from its reset state, so the draw, flash and other kinds switched off
    // below must have been switched off by CHANGETOOLS.
    CurrentSelectFilter().Reset();
    CurrentSelectFilter().mode = 2;
    Run(Wrap("CHANGETOOLS\nBY 1\nTOTOOL 7\nGO 0, 0, 1, 1\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // The tool goes to the shell; the start on the next line shows the command that uses it.
    EXPECT_EQ(shell.toTools, (std::vector<int>{7}));
    EXPECT_EQ(shell.started, (std::vector<int>{1450}));
    ASSERT_EQ(shell.fed.size(), 1u);
    EXPECT_EQ(shell.fed[0], (std::vector<tagMACROCOORD>{Fed(0, 0), Fed(2540000, 2540000)}));
    const std::vector<int>& kinds = CurrentSelectFilter().kinds;
    // A type beyond the end of the vector counts as off instead of being read out of bounds.
    auto on = [&kinds](int type) { return type >= 0 && static_cast<size_t>(type) < kinds.size() && kinds[type] != 0; };
    for (int type : {ITEM_DRILL, ITEM_SLOT, ITEM_DRILLED_CIRCLE, ITEM_DRILLED_TEXT, ITEM_MILL_PATH, ITEM_MILL_CIRCLE})
        EXPECT_TRUE(on(type)) << type;
    for (int type : {ITEM_FLASH, ITEM_DRAW, ITEM_ARC, ITEM_POLY, ITEM_TEXT})
        EXPECT_FALSE(on(type)) << type;
    // A tool outside 1-999 stops the macro before anything is stored.
    for (const char* bad : {"TOTOOL 0", "TOTOOL 1000", "TOTOOL 2.5", "TOTOOL"}) {
        SCOPED_TRACE(bad);
        Run(Wrap(std::string("CHANGETOOLS\n") + bad + "\nEND\n"));
        // TOTOOL reports a data error where most bad values in these tests are syntax errors. A
        // fraction and a missing value are refused as well.
        EXPECT_EQ(LastMacroError(), kMacroDataError);
    }
    // Still the 7 of the first macro alone.
    EXPECT_EQ(shell.toTools.size(), 1u);
}

// The selection lines write the current filter in an editing block and the group filter inside
// SELECTGROUP; each case starts from reset filters.
TEST_F(CommandRunnerTest, SelectionLinesFillTheBlocksFilter)
{
    // The group flag says which of the two filters the block writes to, and check looks at that
    // filter after the run.
    struct Case {
        const char* lines;
        bool group;
        std::function<bool(const CSelectFilter&)> check;
    };
    auto kind = [](const CSelectFilter& f, int t) { return static_cast<size_t>(t) < f.kinds.size() && f.kinds[t] != 0; };
    // The less obvious rows: ADDTYPES 3 switches on the arcs that the line before removed. DCODE
    // takes single codes and ranges, so 10,12:14 has 13 but not 11. LAYER 0 selects every layer,
    // also after a single one was named. BOUNDARY turns the window mode 2 into 4 and back, and
    // does nothing to the item mode 1.
    const Case cases[] = {
        {"COPY\nFLASHES $$NO\nDRAWS $$YES\nEND\n", false,
         [&](const CSelectFilter& f) { return !kind(f, ITEM_FLASH) && kind(f, ITEM_DRAW) && kind(f, ITEM_ARC); }},
        {"ERASE\nREMOVETYPES $$DBFLASH, $$DBARC\nADDTYPES 3\nEND\n", false,
         [&](const CSelectFilter& f) { return !kind(f, ITEM_FLASH) && kind(f, ITEM_ARC) && kind(f, ITEM_DRAW); }},
        {"MOVE\nDCODE 11\nEND\n", false,
         [](const CSelectFilter& f) { return f.dcodeText == "11" && f.dcodes[11] && !f.dcodes[10]; }},
        {"MOVE\nDCODE 10,12:14\nEND\n", false,
         [](const CSelectFilter& f) { return f.dcodes[10] && !f.dcodes[11] && f.dcodes[13] && !f.dcodes[15]; }},
        {"MOVE\nDCODE \"All\"\nEND\n", false,
         [](const CSelectFilter& f) { return f.dcodeText == "All" && f.dcodes[10] && f.dcodes[29999]; }},
        {"CHANGETOOLS\nTOOL 2, 4\nEND\n", false,
         [](const CSelectFilter& f) { return f.tools[2] && f.tools[4] && !f.tools[3] && !f.tools[1]; }},
        {"CHANGETOOLS\nLAYER 2\nEND\n", false,
         [](const CSelectFilter& f) { return f.layers[1] && !f.layers[0] && !f.layers[2]; }},
        {"HILIDCODE\nLAYER \"1,3\"\nEND\n", false,
         [](const CSelectFilter& f) { return f.layers[0] && !f.layers[1] && f.layers[2]; }},
        {"HILIDCODE\nLAYER 2\nLAYER 0\nEND\n", false,
         [](const CSelectFilter& f) { return f.layers[0] && f.layers[1] && f.layers[998]; }},
        {"HILIDCODE\nPOLARITY \"clear\"\nEND\n", false,
         [](const CSelectFilter& f) { return !f.darkWanted && f.clearWanted; }},
        {"HILIDCODE\nPOLARITY 0\nEND\n", false, [](const CSelectFilter& f) { return f.darkWanted && !f.clearWanted; }},
        {"HILIDCODE\nPOLARITY \"Both\"\nEND\n", false, [](const CSelectFilter& f) { return f.darkWanted && f.clearWanted; }},
        {"COPY\nBY 1\nBOUNDARY $$YES\nEND\n", false, [](const CSelectFilter& f) { return f.mode == 4; }},
        {"COPY\nBY 1\nBOUNDARY $$YES\nBOUNDARY $$NO\nEND\n", false, [](const CSelectFilter& f) { return f.mode == 2; }},
        {"COPY\nBY 0\nBOUNDARY $$YES\nEND\n", false, [](const CSelectFilter& f) { return f.mode == 1; }},
        {"SELECTGROUP\nDCODE 12\nTEXT $$NO\nEND\n", true,
         [&](const CSelectFilter& f) { return f.dcodeText == "12" && !kind(f, ITEM_TEXT); }},
        {"SELECTFILTER\nSLOTS $$NO\nDCODE 15\nEND\n", false,
         [&](const CSelectFilter& f) { return !kind(f, ITEM_SLOT) && f.dcodes[15] && !f.dcodes[10]; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        Restart();
        UseDesign();
        // Both filters are reset, since the last check needs the untouched one to still read
        // "All".
        CurrentSelectFilter().Reset();
        GroupSelectFilter().Reset();
        Run(Wrap(c.lines));
        ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        EXPECT_TRUE(c.check(c.group ? GroupSelectFilter() : CurrentSelectFilter()));
        // The other filter is left alone.
        EXPECT_EQ((c.group ? CurrentSelectFilter() : GroupSelectFilter()).dcodeText, "All");
    }
}

// A value the selection cannot take stops the macro with the block's name; the filter keeps what
// it had.
TEST_F(CommandRunnerTest, BadSelectionValuesStopTheMacro)
{
    // The rows lie just outside the valid ranges, such as D-code 30000 after the highest, 29999,
    // or far outside, such as 10:99999999 and 1e300. Fractions, unknown words and an empty list of
    // types are refused too.
    const struct {
        const char* lines;
        const char* message;
    } cases[] = {
        {"COPY\nDCODE 30000\nEND\n", "COPY: Invalid 'DCODE' value"},
        {"COPY\nDCODE 10:99999999\nEND\n", "COPY: Invalid 'DCODE' value"},
        {"MOVE\nDCODE 10.5\nEND\n", "MOVE: Invalid 'DCODE' value"},
        {"HILIDCODE\nTOOL 1000\nEND\n", "HILIDCODE: Invalid 'TOOL' value"},
        {"HILIDCODE\nTOOL -1\nEND\n", "HILIDCODE: Invalid 'TOOL' value"},
        {"HILIDCODE\nLAYER 999\nEND\n", "HILIDCODE: Invalid 'LAYER' value"},
        {"HILIDCODE\nLAYER 1e300\nEND\n", "HILIDCODE: Invalid 'LAYER' value"},
        {"HILIDCODE\nPOLARITY \"Grey\"\nEND\n", "HILIDCODE: Invalid 'POLARITY' value"},
        {"HILIDCODE\nPOLARITY 3\nEND\n", "HILIDCODE: Invalid 'POLARITY' value"},
        {"ERASE\nADDTYPES 8\nEND\n", "ERASE: Invalid 'ADDTYPES' value"},
        {"ERASE\nREMOVETYPES 1, 99\nEND\n", "ERASE: Invalid 'REMOVETYPES' value"},
        {"ERASE\nADDTYPES\nEND\n", "ERASE: Invalid 'ADDTYPES' value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        Restart();
        UseDesign();
        CurrentSelectFilter().Reset();
        // A copy and not a reference, so it keeps the state from before the run.
        const CSelectFilter before = CurrentSelectFilter();
        Run(Wrap(c.lines));
        EXPECT_EQ(LastMacroError(), kMacroSyntax);
        EXPECT_TRUE(Logged(std::string("Syntax error at line: 3 - ") + c.message))
            << ::testing::PrintToString(LogTexts());
        // The list must be refused as a whole: REMOVETYPES 1, 99 may not take out type 1 before it
        // meets the bad 99.
        EXPECT_EQ(CurrentSelectFilter().kinds, before.kinds);
        EXPECT_EQ(CurrentSelectFilter().dcodeText, "All");
        EXPECT_EQ(CurrentSelectFilter().toolText, "All");
        EXPECT_EQ(CurrentSelectFilter().layers, before.layers);
        EXPECT_TRUE(CurrentSelectFilter().darkWanted && CurrentSelectFilter().clearWanted);
    }
}

// HILIDCODE's GO asks the shell to highlight and leaves the number found in $STATUS.
TEST_F(CommandRunnerTest, HighlightGoSetsTheStatus)
{
    UseDesign();
    // The status is copied after END, so closing the block must not overwrite the count that GO
    // left.
    Run(Wrap("SETGLOBAL $st = -1\nHILIDCODE\nDCODE 10\nGO\nEND\nSET $st = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(shell.highlights, 1);
    EXPECT_EQ(Number("st"), 5) << ::testing::PrintToString(LogTexts());
}

TEST_F(CommandRunnerTest, ClipMirrorAndDestinationLayerSettings)
{
    UseDesign();
    Run(Wrap("CLIP\nOUTSIDE $$YES\nTYPE \"Diameter\"\nDIAMETER 0.5\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // The text shows the calls in order: the opener resets, then each line passes on its own
    // setting. 0.5 inch is 1270000 units.
    EXPECT_EQ(shell.clip, "reset outside shape Diameter diameter 1270000");
    // A shape the command does not know stops the macro; the earlier lines are kept.
    Run(Wrap("CLIP\nOUTSIDE $$NO\nTYPE \"Oval\"\nSET $after = 1\nEND\n"));
    EXPECT_EQ(LastMacroError(), kMacroSyntax);
    EXPECT_TRUE(Logged("Syntax error at line: 4 - CLIP: Invalid 'TYPE' value")) << ::testing::PrintToString(LogTexts());
    // The reset of this block has replaced the earlier text. The refused shape is in it because
    // the fake writes it down before it answers.
    EXPECT_EQ(shell.clip, "reset inside shape Oval");
    Run(Wrap("CLIP\nDIAMETER -1\nEND\n"));
    EXPECT_EQ(LastMacroError(), kMacroSyntax);

    MirrorSettings() = tagMIRRORSETTINGS{};
    // Set to 0 although no line of the macro names it, so the 1 below shows that the MIRROR block
    // sets it itself.
    MirrorSettings().MirrorDcodes = 0;
    Run(Wrap("MIRROR\nDIRECTION \"V\"\nCENTERED $$NO\nBY 1\nGO 1, 1, 2, 2\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // V is stored as 2 and H as 1, in either case of the letter. CENTERED $$NO gives pivot 1,
    // $$YES gives 0.
    EXPECT_EQ(MirrorSettings().Direction, 2);
    EXPECT_EQ(MirrorSettings().Pivot, 1);
    EXPECT_EQ(MirrorSettings().MirrorDcodes, 1);
    Run(Wrap("MIRROR\nDIRECTION \"h\"\nCENTERED $$YES\nEND\n"));
    EXPECT_EQ(MirrorSettings().Direction, 1);
    EXPECT_EQ(MirrorSettings().Pivot, 0);
    Run(Wrap("MIRROR\nDIRECTION \"X\"\nEND\n"));
    EXPECT_EQ(LastMacroError(), kMacroSyntax);
    // The refused direction left the one from the macro before.
    EXPECT_EQ(MirrorSettings().Direction, 1);

    // Layers from 1, stored from 0; the block starts from an empty list.
    Run(Wrap("DESTLAYERS\nLAYER 2\nLAYER 1 + 2\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // The -1 is the mark the fake leaves when the list is emptied. Layer 2 is stored as 1, and the
    // expression 1 + 2 is layer 3, stored as 2.
    EXPECT_EQ(shell.destinations, (std::vector<int>{-1, 1, 2}));
    for (const char* bad : {"0", "999"}) {
        SCOPED_TRACE(bad);
        Run(Wrap(std::string("DESTLAYERS\nLAYER ") + bad + "\nEND\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax);
        EXPECT_TRUE(Logged("Syntax error at line: 3 - DESTLAYERS: Invalid 'LAYER' value"));
        // The opener emptied the list before the bad line stopped the macro, so the layers from
        // the earlier block are gone.
        EXPECT_EQ(shell.destinations, (std::vector<int>{-1}));
    }
}

TEST_F(CommandRunnerTest, RotateTakesItsAngleAndPivot)
{
    Run(Wrap("ROTATE\nDEGREES 45\nCENTERED $$NO\nGO 1, 1\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_DOUBLE_EQ(GetDesignEnv().Rotate.Degrees, 45);
    // CENTERED $$NO is stored as pivot 1, as in the MIRROR block. The angle stays in degrees.
    EXPECT_EQ(GetDesignEnv().Rotate.Pivot, 1);
    EXPECT_EQ(shell.started, (std::vector<int>{1570}));
}

TEST_F(DispatchTest, LayerQueriesCheckTheirNumbers)
{
    UseDesign();
    struct Case {
        const char* line;
        const char* stop;
    };
    // The messages are compared as they stand, spelling included, so a changed text in the command
    // has to be changed here too.
    for (const Case& c : {Case{"ISEMPTYLAYER 0", "IsEmptyLayer - invalid layer number specfied: 0"},
                          Case{"ISFREELAYER 100000", "IsFreeLayer - invalid layer number specfied: 100000"},
                          Case{"GETLAYERFROMTYPE 21", "GETLAYERFROMTYPE - invalid layer type specfied: 21"},
                          Case{"GETLAYERFROMTYPE -1", "GETLAYERFROMTYPE - invalid layer type specfied: -1"}}) {
        SCOPED_TRACE(c.line);
        Run(Wrap(std::string(c.line) + "\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax);
        EXPECT_TRUE(Logged(std::string("Syntax error at line: 2 - ") + c.stop)) << ::testing::PrintToString(LogTexts());
    }
    // Index 2 is layer 3 to a macro, the number GETLAYERFROMTYPE must return.
    GetLayerTable()->GetLayer(2)->Type = LT_BOTTOM;
    ASSERT_TRUE(GetLayerTable()->GetLayer(1)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    Run(Wrap("SETGLOBAL $e1 = -1\nSETGLOBAL $e2 = -1\nSETGLOBAL $bottom = -1\nSETGLOBAL $composite = -1\n"
             "ISEMPTYLAYER 1\nSET $e1 = $$STATUS\nISEMPTYLAYER 2\nSET $e2 = $$STATUS\n"
             "GETLAYERFROMTYPE $$LTBOTTOM\nSET $bottom = $$STATUS\nGETLAYERFROMTYPE $$LTCOMPOSITE\n"
             "SET $composite = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // ISEMPTYLAYER gives 1 for the empty first layer and 0 for the second, which holds the flash.
    EXPECT_EQ(Number("e1"), 1);
    EXPECT_EQ(Number("e2"), 0);
    EXPECT_EQ(Number("bottom"), 3);
    // Layer numbers start at 1, so 0 can mean that no layer has the type.
    EXPECT_EQ(Number("composite"), 0);
}

namespace {

// A shell for opening, starting and exporting designs. It keeps the current path, so $$DSNNAME
// follows OPEN and NEW, and it records each request with the argument that matters: the file, the
// discard flag or the prepared export.
class CDesignShell : public IMacroShell {
public:
    std::string DesignPath() override { return path; }
    bool SaveDesign() override { return false; }
    void CloseApplication() override {}
    void RefreshAfterRun() override {}
    MacroOpen OpenDesign(const std::string& file) override
    {
        opened.push_back(file);
        if (file.empty())
            return MacroOpen::Cancelled;  // the dialog, unscripted
        path = file;
        return MacroOpen::Opened;
    }
    bool NewDesign(bool discard) override
    {
        news.push_back(discard);
        // A new design has no name yet.
        path.clear();
        return true;
    }
    bool ExportIpc2581(const tagIPC2581MACROEXPORT& prepared) override
    {
        exports.push_back(prepared);
        return written;
    }
    std::string path;
    std::vector<std::string> opened;
    std::vector<bool> news;
    std::vector<tagIPC2581MACROEXPORT> exports;
    bool written = true;
};

}  // namespace

TEST_F(MacroTest, OpenAndNewGoThroughTheShell)
{
    // The shell is local to the test, so it must be taken out again at the end, before it is
    // destroyed.
    CDesignShell shell;
    SetMacroShell(&shell);
    Run(Wrap("STRSETGLOBAL $name, \"\"\nOPEN \"/jobs/Board.prdx\"\nSTRCPY $name, $$DSNNAME\nNEW $$NO\nNEW\n"));
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // The name is copied right after the OPEN, because the NEW that follows clears the path.
    EXPECT_EQ(Text("name"), "/jobs/Board.prdx");
    EXPECT_EQ(shell.opened, (std::vector<std::string>{"/jobs/Board.prdx"}));
    // $$NO discards the changes without the question; no argument lets File New ask.
    EXPECT_EQ(shell.news, (std::vector<bool>{true, false}));
    // OPEN without a name asks; cancelled, the macro ends as the user's stop.
    Run(Wrap("OPEN\nNEW\n"));
    EXPECT_EQ(LastMacroError(), kMacroUserStopped);
    // The NEW after the cancelled OPEN did not run, so there are still the two from before.
    EXPECT_EQ(shell.news.size(), 2u);
    SetMacroShell(nullptr);
}

TEST_F(MacroTest, ExportIpc2581UnitsAndSections)
{
    struct Case {
        const char* units;
        bool metric;
    };
    // Millimetres is the one named unit here that gives a metric export; mils and inches do not. A
    // plain 3 is taken as metric too.
    for (const Case& c : {Case{"$$MM", true}, Case{"$$MILS", false}, Case{"$$INCHES", false}, Case{"3", true}}) {
        SCOPED_TRACE(c.units);
        Run(Wrap(std::string("EXPORTIPC2581\nUNITS ") + c.units + "\nEND\n"));
        ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        EXPECT_EQ(MacroIpc2581ExportMetric(), c.metric);
    }
    // The opener resets the unit to millimetres.
    Run(Wrap("EXPORTIPC2581\nUNITS $$INCHES\nEND\nEXPORTIPC2581\nEND\n"));
    // The first block had set inches, and an empty second block is enough to undo that.
    EXPECT_TRUE(MacroIpc2581ExportMetric());
    Run(Wrap("EXPORTIPC2581\nINCLUDEOPTIONALSECTION \"Stackup\", 1\nINCLUDEOPTIONALSECTION \"stackup\", 1\nEND\n"));
    // Section names are matched by case: "Stackup" passes and "stackup" on the line after it stops
    // the macro.
    EXPECT_EQ(LastMacroError(), kMacroSyntax);
    EXPECT_NE(LastMacroErrorMessage().find("Unknown optional section: stackup"), std::string::npos);
}

// GO hands what the block prepared to the export; $$STATUS tells whether the file was written.
TEST_F(MacroTest, ExportIpc2581GoRunsThePreparedExport)
{
    CDesignShell shell;
    SetMacroShell(&shell);
    // The lines only collect settings, and the shell sees nothing until GO hands them over in one
    // record.
    Run(Wrap("SETGLOBAL $st = -1\nEXPORTIPC2581\nOUTFILE \"a.xml\"\nFORMATVERSION \"Revision B1\"\n"
             "FUNCTIONMODE \"FABRICATION\"\nFUNCTIONLEVEL 2\nUNITS $$INCHES\nCOMMENT \"note\"\n"
             "INCLUDEOPTIONALSECTION \"DFXMeasurement\", 1\nGO\nEND\nSET $st = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    ASSERT_EQ(shell.exports.size(), 1u);
    const tagIPC2581MACROEXPORT& e = shell.exports[0];
    EXPECT_EQ(e.file, "a.xml");
    EXPECT_EQ(e.formatVersion, "Revision B1");
    EXPECT_EQ(e.functionMode, "FABRICATION");
    EXPECT_EQ(e.functionLevel, 2);
    EXPECT_FALSE(e.metric);
    EXPECT_EQ(e.comment, "note");
    // Each section has a fixed place in the list. The one named has its flag set, and the first,
    // not named, stays 0.
    EXPECT_EQ(e.sections[17], 1);
    EXPECT_EQ(e.sections[0], 0);
    EXPECT_EQ(Number("st"), 1);
    shell.written = false;
    Run(Wrap("SETGLOBAL $st = -1\nEXPORTIPC2581\nOUTFILE \"b.xml\"\nGO\nEND\nSET $st = $$STATUS\n"));
    // An export that was not written is no macro error; the macro runs on and finds 0 in the
    // status.
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 0);
    SetMacroShell(nullptr);
}

// TEXT's SAVESETTINGS names the groups by number; 0 is every group, "Text" first. A bad value
// stops the macro after the groups before it.
TEST_F(CommandRunnerTest, TextSaveSettingsSavesTheNumberedGroups)
{
    Run(Wrap("TEXT\nSAVESETTINGS 2, 5\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // A number picks its group from the list that 0 saves: 1 is "Add Text Settings", 2 the redline
    // text and 5 the dimensions. "Text" itself has no number of its own.
    EXPECT_EQ(shell.savedGroups, (std::vector<std::string>{"Add Redline Text Settings", "Add Dimension Settings"}));
    shell.savedGroups.clear();
    Run(Wrap("TEXT\nSAVESETTINGS 0\nEND\n"));
    EXPECT_EQ(shell.savedGroups,
              (std::vector<std::string>{"Text", "Add Text Settings", "Add Redline Text Settings",
                                        "Add Redline Balloon Settings", "Add Note Balloon Settings",
                                        "Add Dimension Settings"}));
    struct Case {
        const char* line;
        const char* message;
        size_t saved;
    };
    // The number of parameters is checked before anything is saved, so six of them save nothing.
    // Values are checked one at a time: with 1, 7 the first group is already saved when the 7 is
    // refused.
    const Case cases[] = {
        {"SAVESETTINGS 1, 7", "TEXT SAVESETTINGS - parameter 2 value is invalid - value is 7, valid values are 0 - 5 inclusive", 1},
        {"SAVESETTINGS 1, 2, 3, 4, 5, 1",
         "TEXT SAVESETTINGS - Invalid parameter list, 1 to 5 parameters required, 6 parameters provided", 0},
        {"SAVESETTINGS", "TEXT SAVESETTINGS - Invalid parameter list, 1 to 5 parameters required, 0 parameters provided",
         0},
        {"SAVESETTINGS -1", "TEXT SAVESETTINGS - parameter 1 value is invalid - value is -1, valid values are 0 - 5 inclusive", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The recorder serves all the rows, so each count starts from zero.
        shell.savedGroups.clear();
        Run(Wrap(std::string("TEXT\n") + c.line + "\nEND\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax);
        EXPECT_NE(LastMacroErrorMessage().find(c.message), std::string::npos) << LastMacroErrorMessage();
        EXPECT_EQ(shell.savedGroups.size(), c.saved);
    }
}

TEST_F(CommandRunnerTest, TextLinesWriteTheTextFileAndStartAddText)
{
    // No text was ever given: GO adds nothing.
    Run(Wrap("TEXT\nGO 1, 1\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // The GO without a text is skipped and is no error.
    EXPECT_TRUE(shell.started.empty());

    Run(Wrap("TEXT\nHEIGHT 0.2\nWIDTH 0.1\nROTATE 90\nSLANT 15\nMIRROR $$YES\nLINESPACE 1.5\nCHARSPACE 1.25\n"
             "ADDTEXT \"Top, side\", 1, 2\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    const tagTEXT& t = GetDesignEnv().Text;
    // Height and width become database units, 0.2 inch being 508000. The angles and the two
    // spacing factors are stored as given.
    EXPECT_EQ(t.Height, 508000);
    EXPECT_EQ(t.Width, 254000);
    EXPECT_EQ(t.Rotate, 90);
    EXPECT_EQ(t.Slant, 15);
    EXPECT_EQ(t.Mirror, 1);
    EXPECT_DOUBLE_EQ(t.LSpace, 1.5);
    EXPECT_DOUBLE_EQ(t.CSpace, 1.25);
    EXPECT_EQ(shell.started, (std::vector<int>{1360}));
    ASSERT_EQ(shell.fed.size(), 1u);
    // The point after the text is where it is placed.
    EXPECT_EQ(shell.fed[0], (std::vector<tagMACROCOORD>{Fed(2540000, 5080000)}));
    // The text file lies in the per-user session folder, readable by its owner alone.
    const fs::path file = t.TempFilePath;
    EXPECT_EQ(file.parent_path().string(), SessionFolder());
    std::ifstream in(file);
    // The comma inside the quotes does not split the text into two parameters, and the file ends
    // its line with a newline.
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "Top, side\n");
    EXPECT_EQ(fs::status(file).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);

    // A later GO without a text adds the last one again; FILE puts a file's lines in its place.
    const fs::path lines = m_folder / "Lines.TXT";
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // the macro reads it.
    std::ofstream(lines) << "one\ntwo\n";
    Run(Wrap("TEXT\nGO 0, 0\nFILE \"" + lines.string() + "\"\nGO 1, 1\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // One start from ADDTEXT before, and one from each GO here.
    EXPECT_EQ(shell.started.size(), 3u);
    EXPECT_EQ(GetDesignEnv().Text.FileName, lines.string());
    // A new stream, since the first one has already been read to its end.
    std::ifstream again(file);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), "one\ntwo\n");
}

TEST_F(CommandRunnerTest, ATextFilePutThereBeforeIsNotTaken)
{
    // The path must be the one the TEXT commands use, or the file put there would not be in their
    // way.
    const std::string planted = SessionTempPath("_macrotext_.tmp");
    ASSERT_FALSE(planted.empty());
    // The content lets the last check see whether the command wrote over the file.
    std::ofstream(planted) << "not ours\n";
    // The session folder outlives the test: the next text file must find the place free.
    struct Remove {
        std::string path;
        ~Remove()
        {
            // With an error code remove does not throw, which a destructor must not do.
            std::error_code ec;
            fs::remove(path, ec);
        }
    } removeAfter{planted};
    Run(Wrap("ADDTEXT \"x\", 1, 1\n"));
    // The trouble is logged and the text is not added, but the macro does not end with an error.
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_TRUE(Logged("Can't open temp file: \"" + planted + "\".")) << ::testing::PrintToString(LogTexts());
    EXPECT_TRUE(shell.started.empty());
    std::ifstream in(planted);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "not ours\n");
}

TEST_F(CommandRunnerTest, MillGoTakesItsModes)
{
    Run(Wrap("MILL\nGO 2, 1, 1\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // The mode 2 starts one command; the two values after it do not start another.
    EXPECT_EQ(shell.started, (std::vector<int>{2524}));
    // Modes run from 0 to 3, and GO must name one.
    for (const char* go : {"GO 4", "GO -1", "GO"}) {
        SCOPED_TRACE(go);
        Run(Wrap(std::string("MILL\n") + go + "\nEND\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax);
    }
    // The mill path from an item is not in this build; 3 writes the NC export layer (none here).
    Run(Wrap("MILL\nGO 1\nEND\n"));
    EXPECT_EQ(LastMacroError(), kMacroMessage);
    Run(Wrap("SETGLOBAL $st = -1\nMILL\nGO 3\nEND\nSET $st = $$STATUS\n"));
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // $st was preset to -1, so the 0 was written by the GO.
    EXPECT_EQ(Number("st"), 0);
    // Neither mode 1 nor mode 3 started a command; the one in the list is from the first macro.
    EXPECT_EQ(shell.started.size(), 1u);
}

TEST_F(DispatchTest, ActiveLayerAndCurrentCodes)
{
    UseDesign();
    // (The active layer itself changes through the program's design tables; the batch test of
    // the program shows it.)
    Run(Wrap("ACTIVELAYER 3\nCURRENTDCODE 12\nARCS360 $$YES\n"));
    // CURRENTDCODE keeps its number as given, without the shift by one that layers get.
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(GetDesignEnv().CurrentDcode, 12);
    EXPECT_EQ(GetDesignEnv().InterpolatedArcs, 1);
    for (const char* line : {"ACTIVELAYER 0", "ACTIVELAYER 100000", "CURRENTDCODE -1"}) {
        SCOPED_TRACE(line);
        Run(Wrap(std::string(line) + "\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax);
        // None of the refused lines may change the D-code set before.
        EXPECT_EQ(GetDesignEnv().CurrentDcode, 12);
    }
}

namespace {

// Adds the slot sizes to the command recorder. Widths and depths go into one list, told apart by
// the sign, so their order is checked along with their values.
class CSlotShell : public CCommandShell {
public:
    void SetSlotSize(bool depth, int size) override { sizes.push_back(depth ? -size : size); }
    std::vector<int> sizes;  // widths, depths negated
};

// The fixture for Add Slot, with the recorder that also keeps the sizes.
class AddSlotTest : public MacroTest {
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
    CSlotShell shell;
};

}  // namespace

// The line Add Slot records runs the command at its points and opens no block; the block's sizes
// and GO do the same.
TEST_F(AddSlotTest, TheRecordedLineAndTheBlockRunAddSlot)
{
    // The END after it closes the IF, not the slot line.
    Run(Wrap("SETGLOBAL $after = 0\nIF 1\nADDSLOT\t\t1, 1, 1.5, 1\nADDSLOT 0, 0, 0, 1\nSET $after = 2\nEND\nSET $after = $after + 1\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // The IF sets $after to 2 and the line after its END adds 1. Had an ADDSLOT line opened a
    // block, the END would have closed that block and not the IF.
    EXPECT_EQ(Number("after"), 3);
    EXPECT_EQ(shell.started, (std::vector<int>{1657, 1657}));
    ASSERT_EQ(shell.fed.size(), 2u);
    // The tabs between the keyword and its values are taken like a space, and 1.5 inches is
    // 3810000 units.
    EXPECT_EQ(shell.fed[0], (std::vector<tagMACROCOORD>{Fed(2540000, 2540000), Fed(3810000, 2540000)}));

    Run(Wrap("ADDSLOT\nSLOTWIDTH 0.05\nSLOTDEPTH 0.1\nGO 2, 2, 2, 3\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // 0.05 inch of width is 127000; the depth of 0.1 inch, 254000, is noted as negative by the
    // fake.
    EXPECT_EQ(shell.sizes, (std::vector<int>{127000, -254000}));
    // Two starts came from the recorded lines and one from the block's GO.
    EXPECT_EQ(shell.started.size(), 3u);
    // Zero, a negative size and a length beyond database units are refused.
    for (const char* bad : {"SLOTWIDTH 0", "SLOTDEPTH -1", "SLOTWIDTH 1e30"}) {
        SCOPED_TRACE(bad);
        Run(Wrap(std::string("ADDSLOT\n") + bad + "\nEND\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax);
    }
    // No refused size reached the shell.
    EXPECT_EQ(shell.sizes.size(), 2u);
}

// DCODESCALE's FIXED and SCALE fill the scale settings: lengths in inches, a factor of n as n
// inches; a SCALE without two values stops the macro.
TEST_F(DispatchTest, DcodeScaleSettingsTakeLengthsInInches)
{
    struct Case {
        const char* lines;
        int fixed;
        int x;
        int y;
    };
    // Both modes use the same conversion: with FIXED $$YES 0.05 is a length of 127000 units, and
    // with $$NO the factor 2 is kept as two inches, 5080000.
    for (const Case& c : {Case{"FIXED $$YES\nSCALE 0.05, 0.02\n", 1, 127000, 50800},
                          Case{"FIXED $$NO\nSCALE 2, 0.5\n", 0, 5080000, 1270000}}) {
        SCOPED_TRACE(c.lines);
        Restart();
        Run(Wrap(std::string("DCODESCALE\n") + c.lines + "END\n"));
        EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        EXPECT_EQ(GetDesignEnv().DcodeScale.Fixed, c.fixed);
        EXPECT_EQ(GetDesignEnv().DcodeScale.ScaleX, c.x);
        EXPECT_EQ(GetDesignEnv().DcodeScale.ScaleY, c.y);
    }
    Restart();
    Run(Wrap("DCODESCALE\nSCALE 2\nEND\n"));
    // X and Y are both needed; one value is not used for the two of them.
    EXPECT_EQ(LastMacroError(), kMacroSyntax);
    EXPECT_TRUE(Logged("Syntax error at line: 3 - DCODESCALE: Invalid 'SCALE' value"))
        << ::testing::PrintToString(LogTexts());
}
