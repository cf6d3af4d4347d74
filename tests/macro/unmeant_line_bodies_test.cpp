// The block lines no command here gives a setting: they run instead of stopping the macro, say in
// the log when they ask for something, and refuse a value that is no number.
#include <gtest/gtest.h>

#include <string>

#include "MacroFixture.h"

namespace {

class UnmeantLinesTest : public MacroShellTest<CQuietMacroShell> {
protected:
    void SetUp() override
    {
        MacroShellTest::SetUp();
        GetDesignEnv().DesignLoaded = 1;
    }
};

struct Case {
    const char* block;
    const char* line;
    bool logged;
};

}  // namespace

TEST_F(UnmeantLinesTest, ALineThatAsksForNothingRunsQuietlyAndOneThatAsksIsLogged)
{
    const Case cases[] = {
        {"COPY", "INPLACE $$NO", false},    {"COPY", "INPLACE $$YES", true},   {"MOVE", "INPLACE 1", true},
        {"ADDSLOT", "SLOTBOTTOM 0", false}, {"ADDSLOT", "SLOTBOTTOM 1", true}, {"TEXT", "FONT \"\"", false},
        {"TEXT", "FONT 2", true},           {"MILL", "PRIORITY 0", false},     {"MILL", "TABSIZE 0.05", true},
        {"MILL", "SKIPSLOTS $$NO", false},  {"MILL", "DBLPATH $$YES", true},   {"MILL", "MODE 2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.block) + " " + c.line);
        Restart();
        UseDesign();
        SetMacroShell(&shell);
        GetDesignEnv().DesignLoaded = 1;
        Run(Wrap(std::string("SETGLOBAL $st = 0\n") + c.block + "\n" + c.line + "\nEND\nSET $st = 1\n"));
        // COPY's and MOVE's END start their commands, which wait for picks.
        if (std::string(c.block) != "COPY" && std::string(c.block) != "MOVE")
            EXPECT_EQ(Number("st"), 1) << "the macro ran on: " << LastMacroErrorMessage();
        EXPECT_EQ(LastMacroError(), 0);
        const std::string keyword = std::string(c.line).substr(0, std::string(c.line).find(' '));
        EXPECT_EQ(Logged(std::string(c.block) + " " + keyword +
                         ": the command has no such setting here; the line changed nothing."),
                  c.logged);
    }
}

TEST_F(UnmeantLinesTest, AValueOutsideTheNumbersStops)
{
    Run(Wrap("SETGLOBAL $st = 0\nSET $big = 1e308\nSET $big = $big * 10\nMILL\nMAXGAP $big\nEND\n"
             "SET $st = 1\n"));
    EXPECT_EQ(Number("st"), 0);
    EXPECT_NE(LastMacroErrorMessage().find("MILL: Invalid 'MAXGAP' value"), std::string::npos)
        << LastMacroErrorMessage();
}
