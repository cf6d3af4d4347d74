/*
 * Runs small macro texts through the interpreter and checks what they leave: variable values, the
 * status, log lines, message boxes and the error code. Two tables cover plain results and stopping
 * errors; single tests follow for calls between macros, the nesting limits and the length of an
 * expression. Variables are gone after a run unless they are global, so results are carried out in
 * a SETGLOBAL variable, which has to be made before the first SET. The last test walks the
 * interpreter's keyword table and opens and closes its blocks, so it depends on that table as well
 * as on the run loop.
 */
#include "MacroFixture.h"

#include <set>
#include <utility>

#include "macro/Keywords.h"
#include "macro/MacroBodies.h"

#include <fstream>

namespace {

// Each case's lines run inside MACRO Main ... ENDMACRO after "SETGLOBAL $r = 0", so that $r can
// be read after the run.
struct ResultCase {
    // Goes in after the SETGLOBAL line, so each line needs its own newline and $r already exists.
    const char* lines;
    // Truth values are numbers too: 1 for true, 0 for false.
    double expected;
};

// Some rows fix behaviour that is easy to change by accident. ROUND gives what adding 0.5 and
// cutting the fraction gives: -2.7 becomes -2.2, then -2, while 2.5 becomes 3. An unquoted word
// such as abc counts as 0. In the nested IF row the skipped outer block must pass over the inner
// END; taking that END for its own would let $r become 6. The nested REPEAT counts 3 times 2, as
// $j is set anew in each outer round.
const ResultCase kResultCases[] = {
    // Assignments and the one operator.
    {"SET $b = 2\nSET $r = $b + 1\n", 3},
    {"SET $r = 7 - 10\n", -3},
    {"SET $r = -2 * 4\n", -8},
    {"SET $r = 1 / 4\n", 0.25},
    {"CALC $r = 3 >= 3\n", 1},
    {"SET $r = 2 < 1\n", 0},
    {"SET $r = 6 & 3\n", 2},
    {"SET $r = 6 | 3\n", 7},
    {"SET $r = 0 || 2\n", 1},
    {"SET $r = 1 && 0\n", 0},
    {"SET $r = 1.5e2\n", 150},
    {"SET $r = abc\n", 0},
    // A group in parentheses is one operand, worked out first.
    {"SET $r = (2 - 1)\n", 1},
    {"SET $r = (2 - 1) * 3\n", 3},
    {"SET $r = 10 - (4 - 1)\n", 7},
    {"SET $r = -(2 - 5)\n", 3},
    {"SET $r = ((1 + 2) * (3 + 4)) / 2\n", 10.5},
    {"SET $b = 4\nSET $r = ($b - 1) * ($b + 1)\n", 15},
    {"ARRAY $a(3)\nSET $a(2) = 5\nSET $r = ($a(2) - 1)\n", 4},
    {"IF (2 - 2)\nSET $r = 1\nELSE\nSET $r = 2\nEND\n", 2},
    // A double equals sign compares and assigns nothing.
    {"SET $a = 5\nSET $r = $a == 5\n", 1},
    // The math keywords.
    {"ROUND $r = -2.5\n", -2},
    {"ROUND $r = -2.7\n", -2},
    {"ROUND $r = 2.5\n", 3},
    {"SQRT $r = 16\n", 4},
    {"ATAN $r = 1\n", 0.7853981633974483},
    {"ABS $r = -3 * 2\n", 6},
    {"FLOOR $r = -1.5\n", -2},
    {"CEIL $r = 1.2\n", 2},
    {"ROUNDMN $r = 0.0000001\n", 0},
    {"ROUNDMN $r = 1\n", 1},
    // Comparisons allow abs(b) * 2e-10: 1.5e-10 off is within, 2.5e-10 off is not.
    {"SET $r = 1.00000000015 == 1\n", 1},
    {"SET $r = 1.00000000025 == 1\n", 0},
    {"SET $r = 1.00000000015 != 1\n", 0},
    {"SET $r = 1.00000000025 != 1\n", 1},
    {"SET $r = 0.99999999985 < 1\n", 0},
    {"SET $r = 0.99999999975 < 1\n", 1},
    {"SET $r = 1.00000000015 > 1\n", 0},
    {"SET $r = 1.00000000025 > 1\n", 1},
    {"SET $r = 1.00000000015 <= 1\n", 1},
    {"SET $r = 1.00000000025 <= 1\n", 0},
    {"SET $r = 0.99999999985 >= 1\n", 1},
    {"SET $r = 0.99999999975 >= 1\n", 0},
    // IF within 1e-10 of zero is false.
    {"IF 0.0000000001\nSET $r = 1\nEND\n", 0},
    {"IF 0.00000000011\nSET $r = 1\nEND\n", 1},
    {"IF 0.00000000001\nSET $r = 1\nEND\n", 0},
    {"IF 0.001\nSET $r = 1\nEND\n", 1},
    {"IF 0\nSET $r = 1\nELSE\nSET $r = 2\nEND\n", 2},
    {"IF 1\nSET $r = 1\nELSE\nSET $r = 2\nEND\n", 1},
    {"IF 0\nIF 1\nSET $r = 5\nEND\nSET $r = 6\nEND\n", 0},
    // REPEAT is a while loop; 0 skips.
    {"SET $n = 4\nREPEAT $n\nSET $r = $r + 1\nSET $n = $n - 1\nEND\n", 4},
    {"REPEAT 0\nSET $r = 9\nEND\n", 0},
    {"SET $i = 3\nREPEAT $i\nSET $i = $i - 1\nSET $j = 2\nREPEAT $j\nSET $j = $j - 1\nSET $r = $r + 1\n"
     "END\nEND\n",
     6},
    // Arrays are one-based.
    {"ARRAY $a(3)\nSET $a(3) = 7\nSET $r = $a(3)\n", 7},
    {"ARRAY $a(3)\nGETARRAYSIZE $a\nSET $r = $$STATUS\n", 3},
    {"SET $p = 1\nGETARRAYSIZE $p\nSET $r = $$STATUS\n", 0},
    // Lower-case keywords are found.
    {"set $r = 11\n", 11}};

TEST_F(MacroTest, ExpressionsBlocksAndMathLeaveTheirResult)
{
    for (const ResultCase& c : kResultCases) {
        SCOPED_TRACE(c.lines);
        // Each row starts from a clean interpreter, so variables like $a or $b from an earlier row
        // cannot help it.
        Restart();
        Run(Wrap(std::string("SETGLOBAL $r = 0\n") + c.lines));
        EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        // The margin only absorbs floating-point noise; the rows that probe the much finer
        // comparison limits give 0 or 1, so it cannot hide a wrong answer there.
        EXPECT_NEAR(Number("r"), c.expected, 1e-9);
    }
}

// Lines that stop the macro: the message logged and the box shown.
struct ErrorCase {
    // Given whole and not through Wrap, because some cases lack ENDMACRO. Line numbers in the
    // messages count from the MACRO line as 1.
    const char* text;  // the whole file
    const char* logged;
    // Title and text joined by "|"; an empty string leaves the boxes unchecked.
    const char* box;  // "" when no box is expected
};

const ErrorCase kErrorCases[] = {
    {"MACRO Main\nSET $a = 1\nfoo\nENDMACRO\n", "Syntax error at line: 3 - Unrecognized keyword in this context: FOO",
     "ERROR in Macro: Main\n|Syntax error at line: 3 - Unrecognized keyword in this context: FOO"},
    {"MACRO Main\nSET $a = 1\n\nSET $b = 2\n", "Premature End Of File encountered at line: 4",
     "ERROR in Macro: Main\n|Premature End Of File encountered at line: 4"},
    {"MACRO Main\nGO\nENDMACRO\n", "Syntax error at line: 2 - Unrecognized keyword in this context: GO", ""},
    {"MACRO Main\nARRAY $a(0)\nENDMACRO\n",
     "Array index out of bounds at line: 2; Hint: Arrays use one based indexing.", ""},
    {"MACRO Main\nARRAY $a(2)\nSET $b = $a(3)\nENDMACRO\n",
     "Array index out of bounds at line: 3; Hint: Arrays use one based indexing.", ""},
    {"MACRO Main\nARRAY $a(2)\nARRAY $a(2)\nENDMACRO\n", "Duplicate variable at line: 3", ""},
    {"MACRO Main\nSET $a = $nothere + 1\nENDMACRO\n", "Undefined variable \"nothere\"at line: 2", ""},
    {"MACRO Main\nSET $a = 1 !! 2\nENDMACRO\n", "Syntax error at line: 2 - Invalid operator !!", ""},
    {"MACRO Main\nSET $a = (2 - 1\nENDMACRO\n", "Syntax error at line: 2 - Missing closing parenthesis", ""},
    {"MACRO Main\nCALLMACRO nowhere\nENDMACRO\n", "Macro not found at line: 2", ""},
    {"MACRO Main\nSTOP \"\"\nENDMACRO\n", "Stopped at line: 2", "MACRO STOPPED|Macro STOP command encountered"},
    {"MACRO Main\nIF\nEND\nENDMACRO\n", "Syntax error at line: 2 - Value for required parameter IF is missing", ""},
    {"MACRO Main\nSETGLOBAL $x = 1\nSET $y = 1\nSETGLOBAL $z = 1\nENDMACRO\n", "Invalid Global variable at line: 4",
     ""}};

TEST_F(MacroTest, ErrorsStopTheMacroAndNameTheLine)
{
    for (const ErrorCase& c : kErrorCases) {
        SCOPED_TRACE(c.text);
        Restart();
        Run(c.text);
        EXPECT_TRUE(Logged(c.logged)) << ::testing::PrintToString(LogTexts());
        if (*c.box) {
            const auto boxes = Boxes();
            // An ASSERT, since back() on an empty list is undefined behaviour.
            ASSERT_FALSE(boxes.empty());
            EXPECT_EQ(boxes.back(), c.box);
        }
        EXPECT_NE(LastMacroError(), 0);
        // An error must unwind as fully as a normal end: the running flag is cleared and the call
        // depth is back at -1, which stands for no macro running.
        EXPECT_EQ(GetDesignEnv().MacroRunning, 0);
        EXPECT_EQ(MacroCallDepth(), -1);
    }
}

TEST_F(MacroTest, StopAloneShowsItsOwnBoxOnly)
{
    Run(Wrap("STOP \"Halt here\"\n"));
    const auto boxes = Boxes();
    // A STOP with a text shows that text and no error box after it, though the run still ends with
    // an error code of its own.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "MACRO STOPPED|Halt here");
    EXPECT_TRUE(Logged("Stopped at line: 2"));
    EXPECT_EQ(LastMacroError(), kMacroStopped);
}

TEST_F(MacroTest, CalledMacroGivesItsParametersBackToVariablesOnly)
{
    Run("MACRO Main\n"
        "SETGLOBAL $g = 0\n"
        "SET $v = 1\n"
        "CALLMACRO \"Sub\", $v, \"text\", 5\n"
        "SET $g = $v\n"
        "ENDMACRO\n"
        "MACRO Sub\n"
        "SET $1 = $1 + 10\n"
        "SET $2 = 3\n"
        "SET $$STATUS = 4\n"
        "ENDMACRO\n");
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // $1 stands for $v in the called macro, so 1 + 10 comes back into $v. $2 stands for a quoted
    // text: setting it is allowed but has nowhere to go back to.
    EXPECT_EQ(Number("g"), 11);
    // The status set in Sub is still there after the return, so a called macro can use it to hand
    // back a result.
    EXPECT_EQ(MacroStatus(), 4);
}

TEST_F(MacroTest, CallsFindTheMacroWhateverItsCase)
{
    // Also shows a global as parameter: $g is 0 before the call, and the 2 written to $1 comes
    // back into it.
    Run("MACRO Main\nSETGLOBAL $g = 0\nCALLMACRO SUB, $g\nENDMACRO\nMACRO sub\nSET $1 = 2\nENDMACRO\n");
    EXPECT_EQ(Number("g"), 2);
}

TEST_F(MacroTest, SelfCallsStopAtTheCallDepthLimit)
{
    Run("MACRO Main\nCALLMACRO Main\nENDMACRO\n");
    // The limit turns endless recursion into an ordinary macro error; the two checks below make
    // sure that the levels already entered were all left again.
    EXPECT_EQ(LastMacroError(), kMacroNesting);
    EXPECT_EQ(MacroCallDepth(), -1);
    EXPECT_EQ(GetDesignEnv().MacroRunning, 0);
}

TEST_F(MacroTest, AnErrorInACalledMacroEndsTheWholeRun)
{
    Run("MACRO Main\nSETGLOBAL $g = 0\nCALLMACRO Sub\nSET $g = 1\nENDMACRO\nMACRO Sub\nbad\nENDMACRO\n");
    // Main does not go on after the failed call, so SET $g = 1 is never reached.
    EXPECT_EQ(Number("g"), 0);
    EXPECT_TRUE(Logged("Syntax error at line: 7 - Unrecognized keyword in this context: BAD"));
    ASSERT_FALSE(Boxes().empty());
    // The first 20 characters end with the newline after the name, so a longer name beginning with
    // Sub would not pass. The box names the macro that failed, not the caller.
    EXPECT_EQ(Boxes().back().substr(0, 20), "ERROR in Macro: Sub\n");
}

TEST_F(MacroTest, BlockEntriesBeyondTheStackAreRefused)
{
    // The load check reports 64 nested blocks; running the stored macro anyway stops at the 65th
    // entry instead of writing past the stack.
    std::string text = "MACRO Main\n";
    // The blocks are opened and closed in equal number, so nesting is the one thing that can go
    // wrong.
    for (int i = 0; i < 64; ++i)
        text += "IF 1\n";
    for (int i = 0; i < 64; ++i)
        text += "END\n";
    text += "ENDMACRO\n";
    Run(text);
    EXPECT_EQ(LastMacroError(), kMacroNesting);
}

// An expression holds 1023 characters, blanks left out: "$g=" and a sum of 1020 evaluate, one
// character more is refused.
TEST_F(MacroTest, ExpressionsHoldTenTwentyThreeCharacters)
{
    for (const auto& [length, ok] : {std::pair{1020, true}, std::pair{1021, false}}) {
        // 1 + 000...01
        const std::string sum = "1+" + std::string(static_cast<size_t>(length) - 3, '0') + "1";
        Run("MACRO Main\nSETGLOBAL $g = 0\nSET $g = " + sum + "\nENDMACRO\n");
        EXPECT_EQ(LastMacroError() == 0, ok) << length << " " << LastMacroErrorMessage();
        if (ok) {
            EXPECT_EQ(Number("g"), 2);
        }
    }
}

// The stack holds 64 entries and the running macro takes two of them: 62 nested blocks run, 63 stop.
TEST_F(MacroTest, TheBlockStackHoldsSixtyFourEntries)
{
    // int{...} gives both pairs the same type, which a braced list in a range-for needs. 62 blocks
    // and the macro's two entries fill the 64; the 63rd block would need one more.
    for (const auto& [depth, error] : {std::pair{62, 0}, std::pair{63, int{kMacroNesting}}}) {
        std::string text = "MACRO Main\n";
        for (int i = 0; i < depth; ++i)
            text += "IF 1\n";
        for (int i = 0; i < depth; ++i)
            text += "END\n";
        text += "ENDMACRO\n";
        Run(text);
        EXPECT_EQ(LastMacroError(), error) << depth;
    }
}

}  // namespace

namespace {

// A line that opens the block: the keyword and, where its body needs one, an argument it takes.
std::string OpeningLine(const tagMACKEYWORD& k)
{
    const std::string word = k.keyword;
    // LAYERN gets a layer number; the other openers are written bare.
    return word == "LAYERN" ? word + " 1" : word;
}

bool AtTopLevel(const tagMACKEYWORD& k)
{
    // The list of contexts ends with -1, so the loop relies on that mark being there.
    for (const int* c = k.contexts; *c != -1; ++c)
        if (*c == kContextMacro)
            return true;
    return false;
}

// A top-level keyword that opens the block of this id, for blocks that stand only inside another.
const tagMACKEYWORD* OpenerOf(int blockId)
{
    // Looks only among keywords allowed directly in a macro, so it serves blocks one level down;
    // for anything deeper the result is null and the caller passes the keyword by. The pointer
    // refers to the interpreter's own table entry.
    for (int i = 0; i < MacroKeywordCount(); ++i)
        if (MacroKeywordAt(i).id == blockId && AtTopLevel(MacroKeywordAt(i)))
            return &MacroKeywordAt(i);
    return nullptr;
}

}  // namespace

// Opens and closes each block keyword of the table with no parameter lines, and compares the
// outcome with the list below and with IsMacroBlockBuilt. A keyword that is in neither set must
// stop at its opening line and is collected, which fails the test at the end.
TEST_F(MacroTest, EveryBlockKeywordRunsOrStopsAtItsFirstLine)
{
    // Names whose empty block must run through without an error. A block keyword added to the
    // interpreter has to be entered here too, or the final check reports it.
    const std::set<std::string> built = {
        "LAYERN",       "PRINT",        "DEFINEFORM",        "GERBER2CUSTOM", "GERBER2NC",     "GERBER2DRILL", "FORMAT",  "IMPORTFORMAT",
        "EXPORTFORMAT", "EXPORTBITMAP", "EXPORTAOT",     "IMPORTIPC2581", "SPREAD",       "NETLIST", "NETLISTCOMPARE", "TESTPOINTSFROMEXTNET", "TESTPOINTGENERATION",
        "TESTPOINTSETUP", "TESTPOINTPROBESETUP", "TESTPOINTPROBETABLE", "TESTPOINTADD", "TESTPOINTSTAGGER",
        "TESTPOINTSAVEFIXTURE", "PLOTHPGL",
        "DRC",          "ERASE",        "ROTATE",        "SEGMENTARCS",   "ADDVIEWTAB",   "EXPORTIPC2581", "TEXT",         "MILL",          "EXPORTGERBER",
        "IMPORTAP",     "MERGEAP",      "IMPORTDXF",    "MERGEDXF",      "IMPORTHPGL",    "MERGEHPGL",     "IMPORTODB",     "LAYERSETS",     "CREATE",
        "SELECTGROUP",  "APREPORT",     "NCREPORT", "DRILLREPORT", "MILLREPORT", "SCALELAYERS",
        "UNSEGMENTARCS", "COPY",        "CLIP",          "MOVE",          "MIRROR",       "DESTLAYERS",  "ADDSLOT",
        "CHANGETOOLS",  "ADVANCEDSORT", "SETUPBREAKTABS", "EXPORTNC",     "EXPORTDRILL",  "DRILL",
        "EXPLODENCDATA", "COMBINEMILLPATHS", "MILLPATHCOMPENSATION", "CREATEMILLPATHFROM",
        "HILIDCODE",    "SELECTFILTER", "SELECTCRITERIA", "LOADSTACKUP", "EXPORTIPCD356A", "EXPORTIPCD356TESTPOINTS", "EXPORTDPF",
        "EXPORTDXF",
        "DCEXPAND",     "DCODESCALE",   "PANELIZE",     "PANELIZEMERGEDATA",
        "COMPOSITE2LAYER", "FIXSS", "TEARDROPS",
        "TRANSCODE",    "POLARITY",     "POLYOVERUNDERSIZE", "JOIN",      "ADDARRAY",     "VENT",
        "RASTER2VECTOR", "NC2GERBER",   "DRILL2GERBER",  "MILL2GERBER",   "OPTIMIZENC",   "OPTIMIZEDRILL", "PLOTPS",
        "DELETEBREAKTAB", "ADDBREAKTAB", "VCUT", "POUR", "EXTENSIONS", "HILICOLORS", "REDLINE",
        "CREATEBORDER", "ADDPANELTOOLINGHOLESET", "ADDPANELFIDUCIALSET", "DAVAZI",
        "LOADFOOTPRINTLIBRARY",
        "PARTIDBYLIB", "GENERATESILKSCREENFROMPARTS", "GENERATEPARTINFOLAYER", "PARTIDBYPACKAGE", "CONVERTSTENCILS",
        "SAVEPASTELAYERREPORT", "PRINTPASTELAYERREPORT", "DRAWNPADS", "AUTODRAWNPADS",
        "ADDDIMENSION", "ADDHOLECHART", "CLEARANCECHECK", "LAYERCOMPARE", "DESIGNCOMPARE", "PAD2PAD", "TESTPOINTS",
        "ADDPANELTOOLINGHOLE", "COPYINSTANCELAYER", "CREATEPANELFROMIDF", "SETADVPANELPARAMETERS",
        "DEFINEADVPANELLAYERSET", "PROMOTEIMAGELAYERS",
        "GENERATEPASTE", "EXPORTSTEPPEDSTENCILS", "STENCILSHAPE", "PASTEMASK", "PADREMOVAL"};
    // Blocks that open and check their lines, but whose command is not in this build: their END
    // stops with the block's keyword.
    const std::set<std::string> checkedOnly = {};
    std::set<std::string> stopped;
    for (int i = 0; i < MacroKeywordCount(); ++i) {
        const tagMACKEYWORD& k = MacroKeywordAt(i);
        // Control keywords are left out because they do not work as a bare opener with an END; IF
        // without a value, for one, is a syntax error.
        if (!IsBlockKeywordId(k.id) || k.id == kKeywordMacro || k.id == kKeywordIf || k.id == kKeywordRepeat ||
            k.id == kKeywordElse || k.id == kKeywordEnd)
            continue;
        // A block inside another runs only when its parent is built.
        std::string head;
        int line = 2;
        if (!AtTopLevel(k)) {
            // Only the first context is tried, so a block allowed in several parents is tested in
            // one of them.
            const tagMACKEYWORD* parent = OpenerOf(k.contexts[0]);
            if (!parent || !built.count(parent->keyword))
                continue;
            head = OpeningLine(*parent) + "\n";
            line = 3;
        }
        SCOPED_TRACE(head + k.keyword);
        Restart();
        UseDesign();
        // Nested blocks get a second END for the parent. The SET after the last END makes the run
        // go on past the block, so a block that closes wrongly shows as an error.
        Run(Wrap(head + OpeningLine(k) + "\nEND\n" + (head.empty() ? "" : "END\n") + "SET $after = 1\n"));
        const std::string stop = "Error at line: " + std::to_string(line) + " - The keyword " + k.keyword +
            " is not available in this version";
        if (built.count(k.keyword)) {
            EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
            EXPECT_TRUE(IsMacroBlockBuilt(k));
        } else if (checkedOnly.count(k.keyword) && head.empty()) {
            // Here the opener is accepted and the stop comes one line later, at END. The branch
            // takes top-level blocks only.
            const std::string atEnd = "Error at line: " + std::to_string(line + 1) + " - The keyword " + k.keyword +
                " is not available in this version";
            EXPECT_TRUE(Logged(atEnd)) << ::testing::PrintToString(LogTexts());
            EXPECT_EQ(LastMacroError(), kMacroMessage);
            EXPECT_TRUE(IsMacroBlockBuilt(k));
        } else {
            stopped.insert(k.keyword);
            EXPECT_TRUE(Logged(stop)) << ::testing::PrintToString(LogTexts());
            EXPECT_EQ(LastMacroError(), kMacroMessage);
            EXPECT_FALSE(IsMacroBlockBuilt(k));
        }
    }
    // Gathered over the whole loop so that one failure lists all the missing names together.
    EXPECT_TRUE(stopped.empty()) << ::testing::PrintToString(stopped);
}
