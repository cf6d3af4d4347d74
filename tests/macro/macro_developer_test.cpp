/*
 * Exercises the macro developer's logic through plain functions and data, with no window:
 * formatting, file lookup, stepping, command enabling, watches, keyword drops and line ranges. The
 * debugger tests install a scripted pause, turn step mode on and then run a macro; at each pause
 * the script supplies the next press, and an optional callback looks at the state before the shown
 * line executes. Step mode and the developer flag sit in the shared MacroDebugState(), so the
 * order of calls within a test matters. The drop tests keep text and caret in one string, with '|'
 * marking the caret.
 */
#include "MacroFixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "macro/KeywordInfo.h"
#include "macro/MacroDeveloper.h"

namespace {

// ---- Formatting ---------------------------------------------------------------------------------

struct BeautifyCase {
    const char* name;
    const char* in;
    const char* out;
};

// A line of nothing but blanks comes out empty, CR LF becomes a plain line feed, and a last line
// without a break gains one, while empty text stays empty and gets no break. ELSE is written one
// level left of the lines around it, level with its IF.
const BeautifyCase kBeautifyCases[] = {
    {"if else end in a macro",
     "MACRO Main\nSET $a = 1\nIF $a\nSET $b = 2\nELSE\nSET $b = 3\nEND\nENDMACRO\n",
     "MACRO Main\n\tSET $a = 1\n\tIF $a\n\t\tSET $b = 2\n\tELSE\n\t\tSET $b = 3\n\tEND\nENDMACRO\n"},
    {"blank lines stay empty", "MACRO Main\n\n  \t \nSET $a = 1\nENDMACRO\n",
     "MACRO Main\n\n\n\tSET $a = 1\nENDMACRO\n"},
    {"old indentation is replaced", "   MACRO Main\n\t\t\tSET $a = 1\n  ENDMACRO\n",
     "MACRO Main\n\tSET $a = 1\nENDMACRO\n"},
    {"nested repeat in if", "MACRO M\nIF 1\nREPEAT 0\nSET $a = 1\nEND\nEND\nENDMACRO\n",
     "MACRO M\n\tIF 1\n\t\tREPEAT 0\n\t\t\tSET $a = 1\n\t\tEND\n\tEND\nENDMACRO\n"},
    {"CR LF and a last line without a break", "MACRO M\r\nSET $a = 1\r\nENDMACRO",
     "MACRO M\n\tSET $a = 1\nENDMACRO\n"},
    {"an END too many stays at the left", "END\nSET $a = 1\n", "END\nSET $a = 1\n"},
    {"empty text", "", ""},
};

TEST(MacroBeautify, IndentsByBlocksAndIsStable)
{
    for (const BeautifyCase& c : kBeautifyCases) {
        const std::string once = BeautifyMacroFile(c.in);
        EXPECT_EQ(once, c.out) << c.name;
        // The second pass reads text that already carries tabs, so this fails if old indentation
        // were added to instead of replaced.
        EXPECT_EQ(BeautifyMacroFile(once), once) << c.name << ": formatted twice";
    }
}

TEST(MacroBeautify, VeryDeepBlocksStopIndentingWithoutFailing)
{
    // MACRO and 100 IFs with no END would put the last IF behind 100 tabs. The expected maximum of
    // 79 shows that indentation is capped while the text is still formatted to its end.
    std::string text = "MACRO M\n";
    for (int i = 0; i < 100; ++i)
        text += "IF 1\n";
    const std::string out = BeautifyMacroFile(text);
    size_t maxTabs = 0;
    size_t run = 0;
    for (char ch : out) {
        // The line feed resets the run as well, so tabs of two lines are not added together.
        run = ch == '\t' ? run + 1 : 0;
        maxTabs = std::max(maxTabs, run);
    }
    EXPECT_EQ(maxTabs, 79u);
}

class MacroFileHasMacroTest : public MacroTest {};

TEST_F(MacroFileHasMacroTest, MatchesTheWordAfterMacro)
{
    struct Case {
        const char* text;
        const char* name;
        bool found;
    };
    // Case is ignored, and a tab or several blanks may separate MACRO from the name. The whole
    // word must match, so Foobar is not foo, and a MACRO with blanks in front of it does not
    // count. The fourth case shows that the search goes on past a macro of another name.
    const Case cases[] = {
        {"macro\tFoo\nENDMACRO\n", "foo", true},
        {"MACRO   FOO  # x\r\n", "Foo", true},
        {"MACRO Foobar\n", "foo", false},
        {"MACRO Bar\nMACRO Foo\n", "foo", true},
        {"  MACRO Foo\n", "foo", false},
        {"MACRO\n", "foo", false},
        {"", "foo", false},
    };
    const std::string path = m_folder / "f.mac";
    for (const Case& c : cases) {
        // The temporary stream is destroyed at the end of this statement, which closes the file
        // before it is read back. Binary mode keeps the \r\n of the second case as written.
        std::ofstream(path, std::ios::binary) << c.text;
        EXPECT_EQ(MacroFileHasMacro(c.name, path), c.found) << c.text;
    }
    EXPECT_FALSE(MacroFileHasMacro("foo", m_folder / "missing.mac"));
}

TEST(MacroDeveloperTexts, TemplatesTitleAndStatus)
{
    EXPECT_STREQ(kMacroOpenTemplate, "MACRO MacroName\n\nENDMACRO\n");
    EXPECT_STREQ(kMacroNewTemplate, "MACRO (Put macro name here)\n\nENDMACRO\n");
    EXPECT_EQ(std::string(kMacroNamePlaceholder).size(), 21u);
    // "MACRO " takes 6 characters, so the 21 characters of the placeholder start at offset 6. A
    // change to the template's first word or to the placeholder must keep these two in step.
    EXPECT_EQ(std::string(kMacroNewTemplate).substr(6, 21), kMacroNamePlaceholder);

    EXPECT_EQ(MacroDeveloperTitle("", false), "Pradelix Macro Developer");
    EXPECT_EQ(MacroDeveloperTitle("", true), "Pradelix Macro Developer (Recording)");
    EXPECT_EQ(MacroDeveloperTitle("/m/a.mac", true), "/m/a.mac - Pradelix Macro Developer (Recording)");
    EXPECT_EQ(MacroDeveloperStatus(12, 3), "Ln 12, Col 3");
    EXPECT_EQ(MacroDeveloperStatus(999999, 999), "Ln 999999, Col 999");
}

// ---- Debugger -----------------------------------------------------------------------------------

class MacroDebuggerTest : public MacroTest {
protected:
    void TearDown() override
    {
        // The installed pause is a local of the test body and is already destroyed here, so the
        // pointer to it is withdrawn before the base class tears down.
        InstallMacroDebugPause(nullptr);
        MacroTest::TearDown();
    }
    // Three lines after the global; every line of the macro, MACRO and ENDMACRO too, is paused at.
    static constexpr const char* kThreeLines =
        "MACRO Main\nSETGLOBAL $a = 0\nSET $a = 1\nSET $a = 2\nSET $a = 3\nENDMACRO\n";

    // Installs the pause before the run, then uses the Step command to turn step mode on, without
    // which the run would not pause. MacroDeveloperStep() reports StartRun but runs nothing
    // itself, so Run() follows. A failed ASSERT leaves this helper, not the test that called it.
    void StepRun(CScriptedMacroDebugPause& pause)
    {
        InstallMacroDebugPause(&pause);
        ASSERT_EQ(MacroDeveloperStep(), MacroDevAction::StartRun);
        Run(kThreeLines);
    }
};

TEST_F(MacroDebuggerTest, StepPausesBeforeEveryLine)
{
    // Six presses, one for each line of kThreeLines; the script has to cover every pause.
    CScriptedMacroDebugPause pause(std::vector<MacroDebugPress>(6, MacroDebugPress::Step));
    std::vector<std::string> selected;
    std::vector<bool> paused;
    // The callback receives a line index counted from 0. Its range excludes the line break, so the
    // substring is the bare line.
    pause.OnPause([&](int line) {
        size_t b = 0, e = 0;
        ASSERT_TRUE(MacroLineRange(kThreeLines, line, b, e));
        selected.push_back(std::string(kThreeLines).substr(b, e - b));
        paused.push_back(MacroDebugState().paused);
    });
    StepRun(pause);
    EXPECT_EQ(pause.Lines(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(selected, (std::vector<std::string>{"MACRO Main", "SETGLOBAL $a = 0", "SET $a = 1", "SET $a = 2", "SET $a = 3",
                                                  "ENDMACRO"}));
    EXPECT_EQ(paused, std::vector<bool>(6, true));
    EXPECT_FALSE(MacroDebugState().paused);
    EXPECT_EQ(Number("a"), 3);
    EXPECT_EQ(LastMacroError(), 0);
}

TEST_F(MacroDebuggerTest, RunWhilePausedContinuesWithoutStepping)
{
    CScriptedMacroDebugPause pause({MacroDebugPress::Step, MacroDebugPress::Continue});
    StepRun(pause);
    EXPECT_EQ(pause.Lines(), (std::vector<int>{0, 1}));
    EXPECT_FALSE(MacroDebugState().stepMode);
    EXPECT_EQ(Number("a"), 3);
}

TEST_F(MacroDebuggerTest, StopWhilePausedEndsBeforeTheShownLine)
{
    CScriptedMacroDebugPause pause(
        {MacroDebugPress::Step, MacroDebugPress::Step, MacroDebugPress::Step, MacroDebugPress::Stop});
    StepRun(pause);
    EXPECT_EQ(pause.Lines(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(Number("a"), 1);
    EXPECT_EQ(LastMacroError(), kMacroUserStopped);
    // The stop has to unwind fully: call depth back at -1 and the running flag at 0, or later
    // commands would believe that a macro still runs.
    EXPECT_EQ(MacroCallDepth(), -1);
    EXPECT_EQ(GetDesignEnv().MacroRunning, 0);
}

TEST_F(MacroDebuggerTest, QuitDuringAPauseStopsQuietly)
{
    CScriptedMacroDebugPause pause({MacroDebugPress::Step, MacroDebugPress::Step, MacroDebugPress::Quit});
    StepRun(pause);
    EXPECT_EQ(pause.Lines(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Number("a"), 0);
    EXPECT_EQ(LastMacroError(), kMacroStopped);
    EXPECT_EQ(MacroCallDepth(), -1);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MacroDebuggerTest, WithoutStepModeNoPause)
{
    // An installed pause alone does not stop a run; step mode has to be on too, and here nothing
    // has turned it on.
    CScriptedMacroDebugPause pause;
    InstallMacroDebugPause(&pause);
    Run(kThreeLines);
    EXPECT_TRUE(pause.Lines().empty());
    EXPECT_EQ(Number("a"), 3);
}

TEST_F(MacroDebuggerTest, WatchesDuringAPause)
{
    std::vector<tagMACROWATCHROW> user = UserWatchRows();
    NameUserWatchRow(user[0], "a");
    // System variables are written with two dollar signs, as in macro text.
    NameUserWatchRow(user[1], "$$STATUS");
    std::vector<std::string> seen;
    CScriptedMacroDebugPause pause(
        {MacroDebugPress::Step, MacroDebugPress::Step, MacroDebugPress::Step, MacroDebugPress::Continue});
    pause.OnPause([&](int) {
        RefreshWatchRows(user);
        seen.push_back(user[0].value + "|" + user[1].value);
    });
    StepRun(pause);
    EXPECT_EQ(seen, (std::vector<std::string>{"(not set)|0", "(not set)|0", "0|0", "1|0"}));
}

TEST_F(MacroDebuggerTest, RunStepStopFromTheCommands)
{
    // No macro runs: Run starts one, Step too and turns step mode on.
    EXPECT_EQ(MacroDeveloperRun(), MacroDevAction::StartRun);
    EXPECT_EQ(MacroDeveloperStep(), MacroDevAction::StartRun);
    EXPECT_TRUE(MacroDebugState().stepMode);
    // In step mode without a pause, Run leaves step mode and starts nothing.
    EXPECT_EQ(MacroDeveloperRun(), MacroDevAction::None);
    EXPECT_FALSE(MacroDebugState().stepMode);
    // While a macro runs neither starts another.
    GetDesignEnv().MacroRunning = 1;
    EXPECT_EQ(MacroDeveloperRun(), MacroDevAction::None);
    EXPECT_EQ(MacroDeveloperStep(), MacroDevAction::None);
    // The flag was set by hand with no macro behind it, so it also has to be cleared by hand.
    GetDesignEnv().MacroRunning = 0;

    EXPECT_EQ(MacroDeveloperRunRefusal(false), "Macro file not saved--not running macro");
    EXPECT_FALSE(MacroDebugState().fromDeveloper);
    // An empty text means that the run may start. The call does more than ask: it also marks the
    // run as coming from the developer, which the refusal above did not do.
    EXPECT_EQ(MacroDeveloperRunRefusal(true), "");
    EXPECT_TRUE(MacroDebugState().fromDeveloper);
    // Returns true for a run marked as the developer's and clears that mark along with step mode.
    // The second call below finds no mark and returns false.
    EXPECT_TRUE(MacroDeveloperRunEnded());
    EXPECT_FALSE(MacroDebugState().fromDeveloper);
    EXPECT_FALSE(MacroDebugState().stepMode);
    EXPECT_FALSE(MacroDeveloperRunEnded());
}

TEST_F(MacroDebuggerTest, Enabling)
{
    struct Case {
        bool recording, running, stepMode, fromDeveloper;
        bool run, step, stop, beautify;
    };
    // The first four columns are the input, the last four the expected commands. Recording turns
    // all four off, whatever else holds. For a running macro, Step needs the developer's mark, Run
    // needs step mode as well, and Beautify is off while the developer's own macro runs.
    const Case cases[] = {
        {false, false, false, false, true, true, false, true},
        {true, false, false, false, false, false, false, false},
        {false, true, false, false, false, false, true, true},
        {false, true, false, true, false, true, true, false},
        {false, true, true, true, true, true, true, false},
        {true, true, true, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        MacroDebugState().stepMode = c.stepMode;
        MacroDebugState().fromDeveloper = c.fromDeveloper;
        const tagMACRODEVENABLE e = MacroDeveloperEnabling(c.recording, c.running);
        EXPECT_EQ(e.run, c.run) << c.recording << c.running << c.stepMode << c.fromDeveloper;
        EXPECT_EQ(e.step, c.step) << c.recording << c.running << c.stepMode << c.fromDeveloper;
        EXPECT_EQ(e.stop, c.stop) << c.recording << c.running << c.stepMode << c.fromDeveloper;
        EXPECT_EQ(e.beautify, c.beautify) << c.recording << c.running << c.stepMode << c.fromDeveloper;
    }
}

// ---- Watches ------------------------------------------------------------------------------------

class MacroWatchTest : public MacroTest {};

TEST_F(MacroWatchTest, NothingIsSetBeforeAnyRun)
{
    const std::vector<tagMACROWATCHROW> rows = SystemWatchRows();
    ASSERT_FALSE(rows.empty());
    std::vector<std::string> names;
    for (const tagMACROWATCHROW& r : rows) {
        // Before the first run even the values computed live, such as $$CALLDEPTH, read "(not
        // set)"; ValuesByType shows it as -1 after a run.
        EXPECT_EQ(r.value, "(not set)") << r.name;
        EXPECT_EQ(r.image, kWatchNoValue) << r.name;
        EXPECT_EQ(r.name.substr(0, 2), "$$");
        names.push_back(r.name);
    }
    for (const char* live : {"$$MAXLAYERS", "$$ACTIVELAYER", "$$CURRENTDCODE", "$$SELGRPCNT", "$$CALLDEPTH"})
        EXPECT_NE(std::find(names.begin(), names.end(), live), names.end()) << live;
}

TEST_F(MacroWatchTest, ValuesByType)
{
    Run("MACRO Main\nSTRSETGLOBAL $s, \"abc\"\nSETGLOBAL $r = 2.5\nENDMACRO\n");
    std::vector<tagMACROWATCHROW> user = UserWatchRows();
    // The dollar sign may be left out: "s" is stored as "$s", while "$r" stays as it is.
    NameUserWatchRow(user[0], "s");
    NameUserWatchRow(user[1], "$r");
    NameUserWatchRow(user[2], "nothing");
    RefreshWatchRows(user);
    EXPECT_EQ(user[0].name, "$s");
    EXPECT_EQ(user[0].value, "\"abc\"");
    // The length counts the text without the quotes shown in the value: abc gives 3.
    EXPECT_EQ(user[0].length, "3");
    EXPECT_EQ(user[0].image, kWatchText);
    EXPECT_EQ(user[1].name, "$r");
    EXPECT_EQ(user[1].value, "2.5");
    EXPECT_EQ(user[1].image, kWatchReal);
    EXPECT_EQ(user[2].value, "(not set)");
    EXPECT_EQ(user[3].value, "") << "empty rows are skipped";

    // After a run the live values are computed: the call depth is -1 between runs.
    std::vector<tagMACROWATCHROW> sys = SystemWatchRows();
    for (const tagMACROWATCHROW& r : sys)
        if (r.name == "$$CALLDEPTH") {
            EXPECT_EQ(r.value, "-1");
            EXPECT_EQ(r.image, kWatchReal);
        }
}

TEST_F(MacroWatchTest, TextTurnedNumberKeepsTheOldLength)
{
    Run("MACRO Main\nSTRSETGLOBAL $s, \"abcd\"\nENDMACRO\n");
    std::vector<tagMACROWATCHROW> user = UserWatchRows();
    NameUserWatchRow(user[0], "s");
    RefreshWatchRows(user);
    // Makes sure that the row really holds a length from the text, otherwise the last check would
    // prove nothing.
    ASSERT_EQ(user[0].length, "4");
    Restart();
    Run("MACRO Main\nSETGLOBAL $s = 7\nENDMACRO\n");
    RefreshWatchRows(user);
    EXPECT_EQ(user[0].value, "7");
    // A refresh that finds a number leaves the length cell alone, so the 4 of "abcd" remains
    // beside the value 7.
    EXPECT_EQ(user[0].length, "4");
}

// Whether a row is added depends on the highest named index compared with the remembered one, not
// on how many empty rows are left. lastNamed is read and updated by the call, so the caller must
// keep it between calls.
TEST(MacroWatchRows, OneEmptyRowAfterTheLastNamed)
{
    std::vector<tagMACROWATCHROW> rows = UserWatchRows();
    int lastNamed = 0;
    // Naming the last empty row adds one more.
    NameUserWatchRow(rows[3], "x");
    KeepOneEmptyUserWatchRow(rows, lastNamed);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[4].name, "");
    EXPECT_EQ(lastNamed, 3);
    // Naming a row above the last named one adds none.
    NameUserWatchRow(rows[1], "y");
    KeepOneEmptyUserWatchRow(rows, lastNamed);
    EXPECT_EQ(rows.size(), 5u);
    // The first row named from the start (index 0 is what was remembered): none either.
    std::vector<tagMACROWATCHROW> fresh = UserWatchRows();
    int fromStart = 0;
    NameUserWatchRow(fresh[0], "z");
    KeepOneEmptyUserWatchRow(fresh, fromStart);
    EXPECT_EQ(fresh.size(), 4u);
    // Index 1 lies past the remembered 0, so the four rows become five although rows 2 and 3 are
    // still empty.
    NameUserWatchRow(fresh[1], "w");
    KeepOneEmptyUserWatchRow(fresh, fromStart);
    EXPECT_EQ(fresh.size(), 5u);
    EXPECT_EQ(fresh[2].name, "");
}

// ---- Dropped keywords ---------------------------------------------------------------------------

struct DropCase {
    const char* name;
    const char* before;  // the text right after the drop; '|' is the caret
    size_t n;
    const char* after;
};

// In the fourth case ABS lands inside "SET $a = 1". The keyword gets a line of its own above, and
// the two halves join again below it. Where text only precedes the keyword, as in the second case,
// that text stays above. The caret ends right behind the keyword each time.
const DropCase kDropCases[] = {
    {"alone on its line", "A\nABS|\nB", 3, "A\nABS|\nB"},
    {"after other text", "SET $a = 1ABS|", 3, "SET $a = 1\nABS|"},
    {"at the start of a line with text after it", "ABS|SET $a = 1\n", 3, "ABS|\nSET $a = 1\n"},
    {"inside a line", "X\nSET $aABS| = 1\nY", 3, "X\nABS|\nSET $a = 1\nY"},
    {"inside the first line", "SEABS|T\n", 3, "ABS|\nSET\n"},
};

// Turns marked text into an edit state with an empty selection at the caret: "A\nABS|\nB" gives
// caret 5. The text must contain a '|', since erase() throws when find() returns npos.
tagMACROEDIT Edit(const char* marked)
{
    std::string t = marked;
    const size_t caret = t.find('|');
    t.erase(caret, 1);
    return {t, caret, caret, caret};
}

// The reverse of Edit(), so that one string comparison checks both text and caret.
std::string Marked(const tagMACROEDIT& e)
{
    std::string t = e.text;
    t.insert(e.caret, "|");
    return t;
}

TEST(MacroDrop, KeywordEndsOnALineOfItsOwn)
{
    for (const DropCase& c : kDropCases) {
        tagMACROEDIT e = Edit(c.before);
        PlaceDroppedKeyword(e, c.n);
        EXPECT_EQ(Marked(e), c.after) << c.name;
    }
}

TEST(MacroDrop, AbsOnAnEmptyLineGetsItsSyntaxSelected)
{
    const int row = FindMacroKeywordInfo("ABS");
    // A negative row means the keyword is unknown; the ASSERT stops the test before such a row is
    // used as an index.
    ASSERT_GE(row, 0);
    tagMACROEDIT e = Edit("\nABS|\n");
    PlaceDroppedKeyword(e, 3);
    InsertKeywordSyntax(e, MacroKeywordInfoAt(row).syntax);
    EXPECT_EQ(e.text, "\nABS <numeric variable> = <expression>\n");
    // The selection covers the inserted syntax but not the blank in front of it, and the caret
    // sits at its end.
    EXPECT_EQ(e.text.substr(e.selStart, e.selEnd - e.selStart), "<numeric variable> = <expression>");
    EXPECT_EQ(e.caret, e.selEnd);
}

TEST(MacroDrop, RemovingAPlacedKeyword)
{
    tagMACROEDIT e = Edit("A\nTEARDROPS|");
    RemoveBeforeCaret(e, 9);
    EXPECT_EQ(Marked(e), "A\n|");
    // Only two characters, "A\n", precede the caret, so a count of 10 is cut down to what is
    // there.
    RemoveBeforeCaret(e, 10);
    EXPECT_EQ(Marked(e), "|");
}

TEST(MacroLines, RangesOfLines)
{
    struct Case {
        const char* text;
        int line;
        bool found;
        size_t begin, end;
    };
    const Case cases[] = {
        {"ab\ncd", 1, true, 3, 5},  // the last line without a break ends at the text's end
        {"ab\ncd\n", 0, true, 0, 2},
        {"ab\ncd\n", 2, true, 6, 6},
        {"ab\ncd\n", 3, false, 0, 0},
        {"", 0, true, 0, 0},
        {"ab", -1, false, 0, 0},
    };
    for (const Case& c : cases) {
        // 99 is no offset in these texts, so a call that reports success without setting both
        // values is caught.
        size_t b = 99, e = 99;
        EXPECT_EQ(MacroLineRange(c.text, c.line, b, e), c.found) << c.text << " " << c.line;
        if (c.found) {
            EXPECT_EQ(b, c.begin) << c.text << " " << c.line;
            EXPECT_EQ(e, c.end) << c.text << " " << c.line;
        }
    }
}

}  // namespace
