// Picks, printers, the image popup and the screen copy reach the shell through its macro port.
#include <deque>

#include "MacroFixture.h"
#include "appsvc/Options.h"
#include "macro/MacroShell.h"
#include "support/Units.h"

namespace {

// A scripted shell: a test sets the answers beforehand in its public fields, the macro's commands
// call the overrides, and the test then reads what was asked for. Points are used up one by one,
// while the other answers stay the same until the test changes them.
class CFakeShell : public IMacroShell {
public:
    std::string DesignPath() override { return designPath; }
    MacroSaveAs SaveDesignAs(const std::string& path) override
    {
        savedAs.push_back(path);
        // The design takes the new path only after a successful save, so a cancelled or failed one
        // leaves the old name to be read back. An empty path stands for the dialog, answered here
        // with asked.prdx.
        if (saveAs == MacroSaveAs::Saved)
            designPath = path.empty() ? "asked.prdx" : path;
        return saveAs;
    }
    bool SaveDesign() override { return false; }
    void CloseApplication() override {}
    void RefreshAfterRun() override {}
    std::optional<TPt<int>> PickPoint(const std::string& prompt) override
    {
        prompts.push_back(prompt);
        // With no point queued the pick counts as cancelled.
        if (points.empty())
            return std::nullopt;
        const auto p = points.front();
        points.pop_front();
        return p;
    }
    std::optional<TRct<int>> PickWindow(const std::string& prompt) override
    {
        prompts.push_back(prompt);
        return window;
    }
    std::optional<std::vector<std::string>> PrinterNames() override { return printers; }
    bool DisplayImage(const std::string& path, double seconds) override
    {
        // Recorded before the answer is given, so an image that fails to load still counts as
        // shown.
        images.emplace_back(path, seconds);
        return imageLoads;
    }
    bool CopyViewToClipboard() override
    {
        ++copies;
        return clipboardFree;
    }

    std::string designPath;
    MacroSaveAs saveAs = MacroSaveAs::Saved;
    std::vector<std::string> savedAs;
    std::deque<TPt<int>> points;
    // Unset means that the user cancelled the window pick.
    std::optional<TRct<int>> window;
    // An empty list is a system without printers, while an unset optional is an enumeration that
    // failed. The default is the first of these.
    std::optional<std::vector<std::string>> printers = std::vector<std::string>();
    bool imageLoads = true;
    bool clipboardFree = true;
    std::vector<std::string> prompts;
    std::vector<std::pair<std::string, double>> images;
    int copies = 0;
};

// The fixture installs its own fake shell for each test, after the base has set up.
class DesktopTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        SetMacroShell(&shell);
    }
    void TearDown() override
    {
        // The shell is a member and dies with the fixture, so it is taken out first and no pointer
        // to it is left behind.
        SetMacroShell(nullptr);
        MacroTest::TearDown();
    }
    CFakeShell shell;
};

TEST_F(DesktopTest, PicksComeBackInInchesFromTheDesignOrigin)
{
    // The design offset is one inch in x and minus half an inch in y.
    GetDesignEnv().DesignOffset[0] = kInch;
    GetDesignEnv().DesignOffset[1] = -kInch / 2;
    shell.points.push_back(TPt<int>(3 * kInch, kInch / 2));
    // Corners picked upper-right first come back lower-left first.
    shell.window = TRct<int>(2 * kInch, 2 * kInch, kInch, 0);
    Run(Wrap("SETGLOBAL $x = 0\nSETGLOBAL $y = 0\nSETGLOBAL $a = 0\nSETGLOBAL $b = 0\nSETGLOBAL $c = 0\n"
             "SETGLOBAL $d = 0\nGETPOINT \"Pick the hole\", $x, $y\nGETWINDOW \"Pick the area\", $a, $b, $c, $d\n"));
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // As the view shows them: database coordinates plus the design offset.
    EXPECT_DOUBLE_EQ(Number("x"), 4.0);
    EXPECT_DOUBLE_EQ(Number("y"), 0.0);
    // The window is first put in order, (1, 0) to (2, 2), and then shifted by the offset to (2,
    // -0.5) and (3, 1.5).
    EXPECT_DOUBLE_EQ(Number("a"), 2.0);
    EXPECT_DOUBLE_EQ(Number("b"), -0.5);
    EXPECT_DOUBLE_EQ(Number("c"), 3.0);
    EXPECT_DOUBLE_EQ(Number("d"), 1.5);
    EXPECT_EQ(shell.prompts, (std::vector<std::string>{"Pick the hole", "Pick the area"}));
}

TEST_F(DesktopTest, ACancelledPickStopsTheMacroAsTheUser)
{
    for (const char* line : {"GETPOINT \"P\", $x, $y\n", "GETWINDOW \"W\", $a, $b, $c, $d\n"}) {
        SCOPED_TRACE(line);
        Restart();
        SetMacroShell(&shell);
        Run(Wrap(std::string("SETGLOBAL $after = 0\n") + line + "SET $after = 1\n"));
        EXPECT_EQ(LastMacroError(), kMacroUserStopped);
        EXPECT_TRUE(Logged("User stopped at line: 3"));
        EXPECT_EQ(Number("after"), 0);
    }
}

TEST_F(DesktopTest, SaveAsSavesUnderTheNameOrAsksAndStopsWhenNotSaved)
{
    // Each row pairs the shell's answer with what the macro must make of it. A cancelled save ends
    // as the user's stop, a failed one as a plain stop, and only a saved one lets the next line
    // run.
    const struct {
        const char* line;
        MacroSaveAs result;
        const char* asked;  // the path the shell was given
        int error;
        const char* log;
        const char* dsn;
    } cases[] = {
        {"SAVEAS \"/d/b.prdx\"\n", MacroSaveAs::Saved, "/d/b.prdx", 0, nullptr, "/d/b.prdx"},
        {"SAVEAS\n", MacroSaveAs::Saved, "", 0, nullptr, "asked.prdx"},
        {"SAVEAS\n", MacroSaveAs::Cancelled, "", kMacroUserStopped, "User stopped at line: 3", "/d/a.prdx"},
        {"SAVEAS \"/ro/b.prdx\"\n", MacroSaveAs::Failed, "/ro/b.prdx", kMacroStopped, "Stopped at line: 3",
         "/d/a.prdx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " " + std::to_string(static_cast<int>(c.result)));
        Restart();
        SetMacroShell(&shell);
        shell.designPath = "/d/a.prdx";
        shell.saveAs = c.result;
        shell.savedAs.clear();
        Run(Wrap(std::string("SETGLOBAL $after = 0\n") + c.line + "SET $after = 1\n"));
        EXPECT_EQ(LastMacroError(), c.error) << LastMacroErrorMessage();
        // The shell is asked exactly once. SAVEAS without a name passes an empty path, which
        // leaves the question to the shell.
        ASSERT_EQ(shell.savedAs, std::vector<std::string>{c.asked});
        EXPECT_EQ(Number("after"), c.error == 0 ? 1 : 0);
        if (c.log) {
            EXPECT_TRUE(Logged(c.log)) << c.log;
        }
        // The variable is $$DSNNAME in a macro, so one dollar sign is part of the name looked up
        // here.
        EXPECT_EQ(Text("$DSNNAME"), c.dsn);
    }
}

TEST_F(DesktopTest, DesignNameFollowsTheLowerCasePathsOption)
{
    // The option changes only what $$DSNNAME returns. It applies to a design that was already
    // open, the rows with an empty line, as well as to one just saved under a new name.
    const struct {
        unsigned option;
        const char* line;
        const char* dsn;
    } cases[] = {
        {0, "", "/Jobs/Board A.PRDX"},
        {kOptionLowerCasePaths, "", "/jobs/board a.prdx"},
        {0, "SAVEAS \"/Out/New.PRDX\"\n", "/Out/New.PRDX"},
        {kOptionLowerCasePaths, "SAVEAS \"/Out/New.PRDX\"\n", "/out/new.prdx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.line) + std::to_string(c.option));
        Restart();
        SetMacroShell(&shell);
        Options().optionWord = c.option;
        shell.designPath = "/Jobs/Board A.PRDX";
        shell.saveAs = MacroSaveAs::Saved;
        Run(Wrap(c.line));
        EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        EXPECT_EQ(Text("$DSNNAME"), c.dsn);
        // The design itself keeps its path as written.
        EXPECT_EQ(shell.designPath, *c.line ? "/Out/New.PRDX" : "/Jobs/Board A.PRDX");
    }
}

TEST_F(DesktopTest, EnumeratePrinters)
{
    struct Case {
        std::optional<std::vector<std::string>> printers;
        const char* lines;
        int error;
        std::string errorText;
        double status;
    };
    const std::vector<std::string> two{"Laser A", "Plotter"};
    // The 7 is the status left from before the command. Without an array the command sets the
    // status to the number of printers; after filling an array it leaves the status alone; with no
    // printers it sets 0 either way.
    const Case cases[] = {
        {two, "ENUMERATEPRINTERS\n", 0, "", 2},
        {std::vector<std::string>(), "ENUMERATEPRINTERS\n", 0, "", 0},
        {std::vector<std::string>(), "STRARRAY $p(3)\nENUMERATEPRINTERS $p\n", 0, "", 0},
        {two, "STRARRAY $p(2)\nENUMERATEPRINTERS $p\n", 0, "", 7},
        {two, "STRARRAY $p(3)\nENUMERATEPRINTERS $p\n", kMacroMessage, "Array variable not big enough", 7},
        {two, "STRSET $p, \"\"\nENUMERATEPRINTERS $p\n", kMacroMessage, "Variable not an array", 7},
        {std::nullopt, "ENUMERATEPRINTERS\n", kMacroMessage, "System printer enumeration call failed", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        Restart();
        SetMacroShell(&shell);
        shell.printers = c.printers;
        // GETARRAYSIZE on an array of seven leaves 7 in the status, a value the command itself
        // does not give here. A 7 in $keep therefore means that the command did not touch it.
        Run(Wrap(std::string("SETGLOBAL $keep = 0\nARRAY $seven(7)\nGETARRAYSIZE $seven\n") + c.lines +
                 "SET $keep = $$STATUS\n"));
        EXPECT_EQ(LastMacroError(), c.error) << LastMacroErrorMessage();
        // A stopped macro never reaches the line that copies the status, so the failing rows are
        // checked by message only.
        if (c.error == 0)
            EXPECT_EQ(Number("keep"), c.status);
        else
            EXPECT_NE(LastMacroErrorMessage().find(c.errorText), std::string::npos) << LastMacroErrorMessage();
    }
}

TEST_F(DesktopTest, EnumeratePrintersFillsTheArrayInOrder)
{
    // Array elements count from 1: $p(1) is the first printer in the shell's list.
    shell.printers = std::vector<std::string>{"Laser A", "Plotter"};
    Run(Wrap("STRSETGLOBAL $first, \"\"\nSTRSETGLOBAL $second, \"\"\nSTRARRAY $p(2)\nENUMERATEPRINTERS $p\n"
             "STRCPY $first, $p(1)\nSTRCPY $second, $p(2)\n"));
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Text("first"), "Laser A");
    EXPECT_EQ(Text("second"), "Plotter");
}

TEST_F(DesktopTest, DisplayImageStatus)
{
    struct Case {
        const char* line;
        bool loads;
        double status;
        size_t shown;
        double seconds;
    };
    // An empty file name never reaches the shell and gives status 0. The seconds are held between
    // 0 and 3600, so -5 arrives as 0 and 1E9 as 3600.
    const Case cases[] = {
        {"DISPLAYIMAGE \"logo.png\", 2\n", true, 1, 1, 2},
        {"DISPLAYIMAGE \"broken.png\", 2\n", false, 0, 1, 2},
        {"DISPLAYIMAGE \"\", 2\n", true, 0, 0, 0},
        {"DISPLAYIMAGE \"logo.png\", -5\n", true, 1, 1, 0},
        {"DISPLAYIMAGE \"logo.png\", 1E9\n", true, 1, 1, 3600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Restart();
        SetMacroShell(&shell);
        // One shell serves all the rows, so the images of the row before are dropped.
        shell.images.clear();
        shell.imageLoads = c.loads;
        Run(Wrap(std::string("SETGLOBAL $keep = 0\nARRAY $seven(7)\nGETARRAYSIZE $seven\n") + c.line +
                 "SET $keep = $$STATUS\n"));
        EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        EXPECT_EQ(Number("keep"), c.status);
        // An ASSERT, because the next lines read the first entry.
        ASSERT_EQ(shell.images.size(), c.shown);
        if (c.shown) {
            EXPECT_EQ(shell.images[0].second, c.seconds);
        }
    }
}

TEST_F(DesktopTest, ScreenCopyWarnsWhenTheClipboardIsInUse)
{
    Run(Wrap("COPYSCREENTOCLIPBOARD\n"));
    EXPECT_EQ(shell.copies, 1);
    // A copy that succeeds says nothing.
    EXPECT_TRUE(Boxes().empty());
    shell.clipboardFree = false;
    Run(Wrap("COPYSCREENTOCLIPBOARD\n"));
    // A clipboard in use brings up a warning box but does not stop the macro.
    EXPECT_EQ(LastMacroError(), 0);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Warning|Clipboard in use!"}));
}

}  // namespace
