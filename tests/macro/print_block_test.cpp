// The PRINT block: the opener starts from the defaults, each parameter line fills the print
// settings, and GO prints through the shell with them (the window given on the GO line when the
// settings ask for one).
#include "MacroFixture.h"
#include "appsvc/PrintSettings.h"
#include "macro/MacroShell.h"
#include "support/Units.h"

namespace {

// Stands in for the application. PrintDesign stores a copy of the settings in force at that
// moment, so a later run that resets them does not change what a test looks at, and it returns
// what the test put into prints.
class CPrintShell : public IMacroShell {
public:
    std::string DesignPath() override { return {}; }
    bool SaveDesign() override { return false; }
    void CloseApplication() override {}
    void RefreshAfterRun() override {}
    bool PrintDesign() override
    {
        printed.push_back(PrintSettingsInForce());
        return prints;
    }
    std::vector<tagPRINTSETTINGS> printed;
    bool prints = true;
};

class PrintBlockTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        SetMacroShell(&shell);
    }
    // The shell is a member of the fixture, so it is unregistered before the fixture is destroyed.
    void TearDown() override
    {
        SetMacroShell(nullptr);
        MacroTest::TearDown();
    }
    // Puts the body between PRINT and END; its lines need their own newlines. $status begins at -1
    // and takes $$STATUS after END, so -1 means the run never got there, 0 a print that failed and
    // 1 one that worked.
    void RunPrint(const std::string& body)
    {
        Run(Wrap("SETGLOBAL $status = -1\nPRINT\n" + body + "END\nSET $status = $$STATUS\n"));
    }
    CPrintShell shell;
};

}  // namespace

TEST_F(PrintBlockTest, TheParametersFillTheSettingsAndGoPrintsWithThem)
{
    // What the user's page setup held is replaced by the defaults first.
    PrintSettingsInForce().flags = kPrintBatch | kPrintScreen;
    PrintSettingsInForce().borderText = "kept?";
    // Flags are given in several forms ($$YES, 1, a quoted "Yes"), since each parameter line has
    // to accept them alike.
    RunPrint("CENTER $$YES\nOVERLAY 1\nSKETCH \"Yes\"\nBACKGROUND $$NO\nCOLOR 1\nFITTOPAGE 1\n"
             "BORDER 1\nBORDERTEXT \"$DESIGN - $DATE\"\nPRINTERNAME \"Laser A\"\nSCALE 2.5\nOVERLAP 0.5\n"
             "ORIENTATION 2\nPAPERSIZE 9\nPAPERSOURCE 7\nCOPIES 3\nFROMPAGE 2\nTOPAGE 4\nGO\n");
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    ASSERT_EQ(shell.printed.size(), 1u);
    const tagPRINTSETTINGS& s = shell.printed.front();
    // Compared as a whole, so the batch and screen flags set above must be gone and BACKGROUND
    // $$NO must leave no bit. BORDER shows in addBorder, not in the flags.
    EXPECT_EQ(s.flags, kPrintCenter | kPrintOverlay | kPrintSketch | kPrintColor | kPrintFitToPage);
    EXPECT_TRUE(s.addBorder);
    // $DESIGN and $DATE sit inside a quoted text and arrive as typed; the macro does not replace
    // them.
    EXPECT_EQ(s.borderText, "$DESIGN - $DATE");
    EXPECT_EQ(s.printerName, "Laser A");
    EXPECT_DOUBLE_EQ(s.scale, 2.5);
    // Lengths are read in inches and stored in database units.
    EXPECT_EQ(s.overlap, kInch / 2);
    EXPECT_EQ(s.orientation, 2);
    EXPECT_EQ(s.paperSize, 9);
    EXPECT_EQ(s.paperSource, 7);
    EXPECT_EQ(s.copies, 3);
    EXPECT_EQ(s.firstPage, 2);
    EXPECT_EQ(s.lastPage, 4);
    EXPECT_EQ(Number("status"), 1);
}

TEST_F(PrintBlockTest, TheOpenerStartsFromTheDefaults)
{
    PrintSettingsInForce().flags = kPrintBatch;
    PrintSettingsInForce().scale = 7;
    RunPrint("GO\n");
    ASSERT_EQ(shell.printed.size(), 1u);
    const tagPRINTSETTINGS& s = shell.printed.front();
    // Flags and scale were changed before the run, so 0 and 1.0 can only come from the opener.
    EXPECT_EQ(s.flags, 0u);
    EXPECT_DOUBLE_EQ(s.scale, 1.0);
    EXPECT_EQ(s.copies, 1);
    EXPECT_EQ(s.borderText, "");
    EXPECT_EQ(s.printerName, "");
    EXPECT_FALSE(s.addBorder);
}

// 0.0000001 inch is about a quarter of a database unit and counts as no, as does a line without a
// value.
TEST_F(PrintBlockTest, FlagsReadYesTextsAndLengthsBelowAUnitAsNo)
{
    struct Case {
        const char* value;
        bool on;
    } cases[] = {{"$$YES", true}, {"$$NO", false},  {"\"Yes\"", true},    {"\"No\"", false},
                 {"1", true},     {"0", false},     {"0.0000001", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The shell lives through the loop; without clearing, front() would keep showing the first
        // case.
        shell.printed.clear();
        RunPrint(std::string("COLOR ") + c.value + "\nGO\n");
        ASSERT_EQ(shell.printed.size(), 1u) << LastMacroErrorMessage();
        EXPECT_EQ(shell.printed.front().Has(kPrintColor), c.on);
    }
}

TEST_F(PrintBlockTest, WindowModeTakesTheWindowFromTheGoLine)
{
    RunPrint("WINDOWMODE 1\nGO 2, 1.5, 0.5, 0\n");
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    ASSERT_EQ(shell.printed.size(), 1u);
    EXPECT_TRUE(shell.printed.front().Has(kPrintWindow));
    // The corners may come in any order: (2, 1.5) and (0.5, 0) are sorted into left 0.5, bottom 0,
    // right 2, top 1.5 inches.
    EXPECT_EQ(shell.printed.front().window, TRct<int>(kInch / 2, 0, 2 * kInch, 3 * kInch / 2));

    // Without the window's four values the line is a syntax error, and nothing is printed.
    for (const char* go : {"GO\n", "GO 1, 2, 3\n", "GO 1, 2, 3, 4, 5\n"}) {
        // None, three and five values are refused alike: the count must be exactly four.
        SCOPED_TRACE(go);
        shell.printed.clear();
        RunPrint(std::string("WINDOWMODE 1\n") + go);
        EXPECT_EQ(LastMacroError(), kMacroSyntax);
        EXPECT_TRUE(shell.printed.empty());
    }
    // Without window mode the GO line's values are not read.
    shell.printed.clear();
    // The same short list would stop a window print. The window mode of the runs before does not
    // carry over, as PRINT begins from the defaults.
    RunPrint("GO 1, 2\n");
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(shell.printed.size(), 1u);
}

TEST_F(PrintBlockTest, AFailedPrintSetsTheStatusToZeroAndTheRunGoesOn)
{
    shell.prints = false;
    RunPrint("GO\n");
    // A failed print is no macro error: the lines after END still run, and one of them copies the
    // status.
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("status"), 0);
}

TEST_F(PrintBlockTest, OutOfRangeValuesAreRefusedOrBounded)
{
    // A length beyond the design's range stops the macro.
    RunPrint("OVERLAP 1e12\nGO\n");
    // A data error, not a syntax error: the line is well formed but its value does not fit.
    EXPECT_EQ(LastMacroError(), kMacroDataError);
    EXPECT_TRUE(shell.printed.empty());
    // Printer overrides are 16-bit; long texts are cut.
    RunPrint("COPIES 100000\nFROMPAGE -100000\nBORDERTEXT \"" + std::string(300, 'x') + "\"\nPRINTERNAME \"" +
             std::string(200, 'p') + "\"\nGO\n");
    ASSERT_EQ(shell.printed.size(), 1u) << LastMacroErrorMessage();
    // Bounded to the signed 16-bit limits, not wrapped: wrapping would turn 100000 into -31072 and
    // -100000 into 31072.
    EXPECT_EQ(shell.printed.front().copies, 32767);
    EXPECT_EQ(shell.printed.front().firstPage, -32768);
    EXPECT_EQ(shell.printed.front().borderText.size(), kBorderTextMax);
    // 200 characters are cut to 79.
    EXPECT_EQ(shell.printed.front().printerName.size(), 79u);
}

TEST_F(PrintBlockTest, PrintParametersOutsideTheirBlockAreNotTaken)
{
    // No PRINT line comes before, so COPIES is not known in this place.
    Run(Wrap("COPIES 3\n"));
    EXPECT_NE(LastMacroError(), 0);
    EXPECT_TRUE(shell.printed.empty());
}

TEST_F(PrintBlockTest, WithoutAShellNothingIsPrinted)
{
    SetMacroShell(nullptr);
    RunPrint("GO\n");
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // 0 and not -1: GO was carried out and reported that nothing was printed.
    EXPECT_EQ(Number("status"), 0);
}
