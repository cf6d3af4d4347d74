#include "MacroFixture.h"

#include <fstream>
#include <sstream>

#include "appsvc/ServicePorts.h"
#include "platform/Paths.h"
#include "platform/Settings.h"

namespace {

// Binary mode keeps line ends as they are on disk, so a caller can compare exact bytes. A file
// that cannot be opened reads as an empty string, not as an error.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Lines run inside Main; the globals named are read back afterwards.
struct StringCase {
    const char* lines;
    const char* variable;  // a global string made by the lines ("" for none)
    const char* text;
    // Status left by the last line, so a case with two keywords checks only the second one's.
    double status;
};

// The status means something different per keyword: the resulting length for STRCPY or STRCAT, the
// number of replacements for STRREP, a position counted from 1 for STRLOC ("ca" in "abcabc" gives
// 3, no match gives 0). STRTOK skips a leading delimiter, and once the text is used up it leaves
// the variable alone with status 0. STRWRITE rounds for %d, so 2.6 becomes 3, and prints a number
// under %s with six decimals. In the last case the macro sees \t and \\, so the result is 3 + 1 +
// 4 + 2 = 10 characters.
const StringCase kStringCases[] = {
    {"STRSETGLOBAL $s, \"abc\"\n", "s", "abc", 3},
    {"STRSETGLOBAL $s, \"abc\"\nSTRCPY $s, \"xy\"\n", "s", "xy", 2},
    {"STRSETGLOBAL $s, \"abc\"\nSTRSET $s, \"xy\"\n", "s", "xy", 2},
    {"STRSETGLOBAL $s, \"ab\"\nSTRCAT $s, \"cd\"\n", "s", "abcd", 4},
    {"STRSETGLOBAL $s, \"Mixed\"\nSTRUPR $s\n", "s", "MIXED", 5},
    {"STRSETGLOBAL $s, \"Mixed\"\nSTRLWR $s\n", "s", "mixed", 5},
    {"STRSETGLOBAL $s, \"hello\"\nSTRCMP $s, \"HELLO\"\n", "s", "hello", 0},
    {"STRSETGLOBAL $s, \"\"\nSTRLEN \"a, b\"\n", "s", "", 4},
    {"STRSETGLOBAL $s, \"\"\nSTRSUB $s, 1, 1, \"xyz\"\n", "s", "x", 1},
    {"STRSETGLOBAL $s, \"keep\"\nSTRSUB $s, 5, 1, \"xyz\"\n", "s", "keep", 0},
    {"STRSETGLOBAL $s, \"\"\nSTRLOC \"abcabc\", \"ca\"\n", "s", "", 3},
    {"STRSETGLOBAL $s, \"\"\nSTRLOC \"abc\", \"zz\"\n", "s", "", 0},
    {"STRSETGLOBAL $s, \"xyz\"\nSTRDEL $s, 0, 1\n", "s", "yz", 2},
    {"STRSETGLOBAL $s, \"a-b-a\"\nSTRREP $s, \"a\", \"xx\"\n", "s", "xx-b-xx", 2},
    {"STRSETGLOBAL $s, \"\"\nSTRTOK $s, \",;\", \";one,two\"\nSTRTOK $s, \",;\"\n", "s", "two", 3},
    {"STRSETGLOBAL $s, \"\"\nSTRTOK $s, \",\", \"one\"\nSTRTOK $s, \",\"\n", "s", "one", 0},
    {"STRSETGLOBAL $s, \"\"\nSPLITPATH \"/a/b/c.txt\", $d, $s, $e\n", "s", "c", 1},
    {"STRSETGLOBAL $s, \"\"\nSPLITPATH \"c.txt\", $s, $n, $e\n", "s", ".", 1},
    {"STRSETGLOBAL $s, \"\"\nSTRWRITE $s, \"%d|%5.2f|%s|%x\", 2.6, 3.14159, \"t\", 255\n", "s", "3| 3.14|t|ff", 1},
    {"STRSETGLOBAL $s, \"\"\nSET $v = 7\nSTRWRITE $s, \"[%s]\", $v\n", "s", "[7.000000]", 1},
    {"STRSETGLOBAL $s, \"\"\nSTRREAD \"12 3.5 abc\", \"%d %f %s\", $i, $f, $s\n", "s", "abc", 1},
    {"STRSETGLOBAL $s, \"x\"\nSTRREAD \"\", \"%d\", $i\n", "s", "x", 0},
    {"STRSETGLOBAL $s, \"\"\nSTRREAD \"key=value here\", \"key=%[^ ]\", $s\n", "s", "value", 1},
    {"STRSETGLOBAL $s, \"\"\nSTRWRITE $s, \"%s\", \"a, b\"\n", "s", "a, b", 1},
    {"STRSETGLOBAL $s, \"\"\nSTRCPY $s, \"tab\\there\\\\n\"\n", "s", "tab\there\\n", 10},
};

TEST_F(MacroTest, StringKeywordsLeaveTextAndStatus)
{
    for (const StringCase& c : kStringCases) {
        // Names the failing case, since all of them share the same assertions.
        SCOPED_TRACE(c.lines);
        Restart();
        Run(Wrap(c.lines));
        EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        EXPECT_EQ(Text(c.variable), c.text);
        EXPECT_EQ(MacroStatus(), c.status);
    }
}

TEST_F(MacroTest, StrReadFillsOneVariableOfEachKind)
{
    // $i is not set beforehand, so STRREAD creates it. It is no global, so its value is checked
    // through the global $n: 12 * 2 = 24, which also shows that it holds a number and not text.
    Run(Wrap("SETGLOBAL $f = 0\nSETGLOBAL $n = 0\nSTRSETGLOBAL $s, \"\"\n"
             "STRREAD \"12 3.5 abc\", \"%d %f %s\", $i, $f, $s\nSET $n = $i * 2\n"));
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("n"), 24);
    EXPECT_EQ(Number("f"), 3.5);
    EXPECT_EQ(Text("s"), "abc");
    // Still the status of STRREAD: the SET after it does not change it.
    EXPECT_EQ(MacroStatus(), 1);
}

TEST_F(MacroTest, FilesAreWrittenAndReadThroughTableSlots)
{
    const std::string path = m_folder / "out.txt";
    // $eof starts at 5, so a final 0 can only come from the status of the third FILEREAD. The file
    // has two lines, so that read is the one that meets the end.
    Run(Wrap("STRSETGLOBAL $line, \"\"\n"
             "SETGLOBAL $eof = 5\n"
             "SET $v = 2.6\n"
             "FILEOPEN $f, \"" +
             path +
             "\", \"w\"\n"
             "FILEWRITE $f, \"%d\", $v\n"
             "FILEWRITE $f, \"%s-%s\", \"a\", \"b\"\n"
             "FILECLOSE $f\n"
             "FILEOPEN $g, \"" +
             path +
             "\", \"r\"\n"
             "FILEREAD $g, \"\", $line\n"
             "FILEREAD $g, \"\", $line\n"
             "FILEREAD $g, \"\", $line\n"
             "SET $eof = $$STATUS\n"));
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // Neither format holds a newline: FILEWRITE ends each line itself.
    EXPECT_EQ(ReadFile(path), "3\na-b\n");
    // The read at the end of the file leaves the variable with the last line it got.
    EXPECT_EQ(Text("line"), "a-b");
    EXPECT_EQ(Number("eof"), 0);
}

struct FileErrorCase {
    const char* lines;
    // Text the log must hold; an empty one means that the case must run without error.
    const char* logged;
};

TEST_F(MacroTest, FileVariablesAreCheckedOnEveryUse)
{
    const std::string path = m_folder / "x.txt";
    // The temporary stream closes at the end of this statement, so the text is on disk before a
    // macro opens the file for reading.
    std::ofstream(path) << "data\n";
    const std::string open = "FILEOPEN $f, \"" + path + "\", \"r\"\n";
    // The open and the close take lines 2 and 3.
    const FileErrorCase cases[] = {
        {"SET $f = 0\nFILECLOSE $f\n", "File not open at line: 5"},
        {"FILECLOSE $f\n", "File not open at line: 4"},
        {"FILECLOSE 1\n", "Syntax error at line: 4"},
        {"SET $h = 1\nFILEREAD $h, \"%s\", $s\n", "File not open at line: 5"},  // a real, not a handle
        {"SET $h = 1\nFILECLOSE $h\n", "File not open at line: 5"},
        {"FILECLOSE $nothere\n", "Undefined variable \"nothere\"at line: 4"},
        {"FILEOPEN $f, \"x\", \"rw\"\n", "Syntax error at line: 4 - Invalid file mode \"rw\""},
        {"FILEOPEN $f, \"x\", \"r;rm\"\n", "Syntax error at line: 4 - Invalid file mode \"r;rm\""},
        {"LOGMESSAGE 4, \"x\"\n", "Syntax error at line: 4 - LogMessage: Invalid log level"},
        {"LOGMESSAGE 1, \"\"\n", "Syntax error at line: 4 - LogMessage: Empty log message"},
        {"STRWRITE $s, \"%*d\", 1, 2\n", "Syntax error at line: 4 - \"*\" is not allowed in a format"},
        {"STRWRITE $s, \"%9999d\", 1\n", "Syntax error at line: 4 - Format width beyond 512"},
        {"STRWRITE $s, \"%k\", 1\n", "Syntax error at line: 4 - Invalid format conversion: k"},
        {"STRWRITE $s, \"%5\", 1\n", "Syntax error at line: 4 - Format ends inside a conversion"},
        {"STRREAD \"a\", \"%s %s\", $a\n",
         "Syntax error at line: 4 - 4 parameters required, only 3 parameters provided"},
        {"STRWRITE $s, \"%n\", 1\n", ""},
    };
    for (const FileErrorCase& c : cases) {
        SCOPED_TRACE(c.lines);
        Restart();
        Run(Wrap(open + "FILECLOSE $f\n" + std::string(c.lines)));
        if (*c.logged)
            EXPECT_TRUE(Logged(c.logged)) << ::testing::PrintToString(LogTexts());
        else
            EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    }
}

TEST_F(MacroTest, LogMessageAndStopLog)
{
    Run(Wrap("LOGMESSAGE 2, \"asked\"\nLOGMESSAGE $$YES, \"warned\"\nSTOP \"\"\n"));
    const auto entries = LogEntries();
    std::vector<std::pair<int, std::string>> got;
    for (const auto& e : entries)
        got.emplace_back(static_cast<int>(e.type), e.text);
    // Looks for the pair anywhere in the log, so other entries and their order do not matter.
    EXPECT_NE(std::find(got.begin(), got.end(), std::make_pair(2, std::string("asked"))), got.end());
    EXPECT_NE(std::find(got.begin(), got.end(), std::make_pair(1, std::string("warned"))), got.end());
    EXPECT_TRUE(Logged("Stopped at line: 4"));
}

TEST_F(MacroTest, ExitAppInACalledMacroEndsTheWholeRun)
{
    // Either SET after the exit would change $after, to 2 in Sub or to 1 back in Main, so 0 proves
    // that both macros ended at EXITAPP.
    Run("MACRO Main\nSETGLOBAL $after = 0\nCALLMACRO Sub\nSET $after = 1\nENDMACRO\n"
        "MACRO Sub\nEXITAPP\nSET $after = 2\nENDMACRO\n");
    EXPECT_TRUE(MacroExitRequested());
    EXPECT_FALSE(MacroExitSave());
    EXPECT_EQ(Number("after"), 0);
    // Leaving this way is not an error and shows no message box, and the depth of -1 means that no
    // macro is left on the call stack.
    EXPECT_EQ(LastMacroError(), 0);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(MacroCallDepth(), -1);
}

TEST_F(MacroTest, HeadlessPromptsCancelInsteadOfWaiting)
{
    // No answer is queued for these prompts, so each must end the run as if the user had
    // cancelled.
    const char* lines[] = {"PAUSE\n",
                           "GETPOINT \"Pick\", $x, $y\n",
                           "GETWINDOW \"W\", $a, $b, $c, $d\n",
                           "GETSTRING \"Name\", $s\n",
                           "GETVALUE \"Value\", $v\n",
                           "GETLISTCHOICE \"Pick one\", $s, \"a\", 2\n"};
    for (const char* l : lines) {
        SCOPED_TRACE(l);
        Restart();
        Run(Wrap(l));
        EXPECT_EQ(LastMacroError(), kMacroUserStopped);
        EXPECT_TRUE(Logged("User stopped at line: 2"));
    }
}

TEST_F(MacroTest, ScriptedAnswersReachTheMacro)
{
    // Queued before the run because the prompts take their answers while it is going on.
    HeadlessUiPort().PushStringAnswer(std::string("typed"));
    HeadlessUiPort().PushAnswer(7);  // No
    HeadlessUiPort().PushListAnswer(std::vector<int>{1});
    Run(Wrap("STRSETGLOBAL $s, \"\"\nSTRSETGLOBAL $c, \"\"\nSETGLOBAL $yn = 5\nGETSTRING \"Name\", $s\n"
             "GETYESNO \"Sure?\", $yn\nGETLISTCHOICE \"Pick\", $c, \"a\", 2.5\n"));
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Text("s"), "typed");
    // Started at 5, so 0 is the No answer and not a leftover.
    EXPECT_EQ(Number("yn"), 0);
    // List answers count from 0, so 1 picks the second choice. A numeric choice comes back as
    // short text, "2.5", without the padding that STRWRITE gives under %s.
    EXPECT_EQ(Text("c"), "2.5");
}

TEST_F(MacroTest, MessageBoxButtonsAndDefaults)
{
    HeadlessUiPort().PushAnswer(7);
    Run(Wrap("MESSAGEBOX \"T\", \"M\", 2\n"));
    EXPECT_EQ(MacroStatus(), 0);
    Restart();
    // A fourth argument of 6 with button set 0 is refused as a syntax error.
    Run(Wrap("MESSAGEBOX \"T\", \"M\", 0, 6\n"));
    EXPECT_EQ(LastMacroError(), kMacroSyntax);
}

TEST_F(MacroTest, DebugTracesIntoTheSessionFolder)
{
    Run(Wrap("DEBUG 1\nSET $a = 1\nDEBUG 0\n"));
    const std::string path = SessionTempPath("_macro_.deb");
    ASSERT_FALSE(path.empty());
    const std::string trace = ReadFile(path);
    EXPECT_NE(trace.find("] line:3  level:1"), std::string::npos) << trace;
    EXPECT_TRUE(Logged("Macro trace file: " + path));
}

TEST_F(MacroTest, SysCmdRunsAnArgumentVectorWithoutAShell)
{
    // Double quotes group an argument with a blank; a semicolon is part of a file name, not the
    // end of a shell command.
    const std::string marker = m_folder / "made by syscmd";
    // Passed without quotes. A shell would cut it at the semicolon and touch a file named x, so
    // finding "x;rm" shows that the argument arrived whole.
    const std::string second = m_folder / "x;rm";
    Run(Wrap("SYSCMD \"touch \\\"" + marker + "\\\" " + second + "\"\n"));
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(MacroStatus(), 1);
    EXPECT_TRUE(FileExists(marker));
    EXPECT_TRUE(FileExists(second));
    // The log joins the arguments with blanks and drops the quotes that grouped them.
    EXPECT_TRUE(Logged("SYSCMD started: touch " + marker + " " + second));
}

TEST_F(MacroTest, SysCmdCanBeTurnedOff)
{
    // Has to be set before the run; with 0 the command is not started and the macro sees status 0.
    AppSettings().PutInt("Settings", "Macro System Commands", 0);
    const std::string marker = m_folder / "not made";
    Run(Wrap("SYSCMD \"touch " + marker + "\"\n"));
    EXPECT_FALSE(FileExists(marker));
    EXPECT_EQ(MacroStatus(), 0);
}

}  // namespace

namespace {

// Counts full colour bar rebuilds for as long as it lives. It registers its own address, so the
// destructor must remove it again or the listener list would keep a pointer to a dead object.
struct ColorBarCount final : IColorBarListener {
    ColorBarCount() { AddColorBarListener(this); }
    ~ColorBarCount() override { RemoveColorBarListener(this); }
    // Partial updates are ignored.
    void UpdateColorBar(bool fullRebuild) override { full += fullRebuild ? 1 : 0; }
    int full = 0;
};

}  // namespace

TEST_F(MacroTest, ClosingLayerNRefreshesTheColourBarOnce)
{
    // The last two cases are the counterpart: an END that closes IF or PRINT with no LAYERN around
    // it must not refresh at all.
    const std::pair<const char*, int> cases[] = {
        {"LAYERN 1\nEND\n", 1},
        // IF and REPEAT inside LAYERN close only themselves.
        {"SET $i = 3\nLAYERN 1\nIF 1\nEND\nREPEAT $i = $i - 1\nEND\nEND\n", 1},
        {"IF 1\nEND\n", 0},
        {"PRINT\nEND\n", 0},
    };
    for (const auto& [body, refreshes] : cases) {
        SCOPED_TRACE(body);
        Restart();
        UseDesign();
        // Created after Restart and UseDesign, so that only refreshes from the run itself are
        // counted.
        ColorBarCount bar;
        Run(Wrap(body));
        EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        EXPECT_EQ(bar.full, refreshes);
    }
}

TEST_F(MacroTest, LayerNNamesALayerOfTheDesign)
{
    // The argument is an expression, so 2 * 3 names layer 6. Layers count from 1, which makes 0
    // and -1 invalid, and 1000000 lies beyond the last layer.
    const std::pair<const char*, bool> cases[] = {
        {"LAYERN 1\nEND\n", true},   {"LAYERN 2 * 3\nEND\n", true},    {"LAYERN 0\nEND\n", false},
        {"LAYERN -1\nEND\n", false}, {"LAYERN 1000000\nEND\n", false},
    };
    for (const auto& [body, valid] : cases) {
        SCOPED_TRACE(body);
        Restart();
        UseDesign();
        Run(Wrap(std::string("SETGLOBAL $status = 0\n") + body + "SET $status = $$STATUS\n"));
        if (valid) {
            EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
            EXPECT_EQ(Number("status"), 1);
        } else {
            EXPECT_EQ(LastMacroError(), kMacroSyntax);
            EXPECT_EQ(LastMacroErrorMessage(), "Syntax error at line: 3");
        }
    }
}
