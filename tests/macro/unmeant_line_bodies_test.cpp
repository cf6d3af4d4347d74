// The block lines no command here gives a setting: they run instead of stopping the macro, say in
// the log when they ask for something, and refuse a value that is no number; and TEXT's FONT, which
// names the text settings' font.
#include <gtest/gtest.h>

#include <string>

#include "MacroFixture.h"
#include "appsvc/StrokeFont.h"
#include "core/StringTable.h"
#include "model/Text.h"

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
        {"ADDSLOT", "SLOTBOTTOM 0", false},   {"ADDSLOT", "SLOTBOTTOM 1", true}, {"MILL", "PRIORITY 0", false},
        {"MILL", "TABSIZE 0.05", true},       {"MILL", "ADDPLUNGE $$NO", false}, {"MILL", "EXPLODECUSTOMS $$YES", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.block) + " " + c.line);
        Restart();
        UseDesign();
        SetMacroShell(&shell);
        GetDesignEnv().DesignLoaded = 1;
        Run(Wrap(std::string("SETGLOBAL $st = 0\n") + c.block + "\n" + c.line + "\nEND\nSET $st = 1\n"));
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
    Run(Wrap("SETGLOBAL $st = 0\nSET $big = 1e308\nSET $big = $big * 10\nMILL\nTABSIZE $big\nEND\n"
             "SET $st = 1\n"));
    EXPECT_EQ(Number("st"), 0);
    EXPECT_NE(LastMacroErrorMessage().find("MILL: Invalid 'TABSIZE' value"), std::string::npos)
        << LastMacroErrorMessage();
}

// TEXT's FONT names the font of the text settings: a loaded stroke font in any case, else a
// TrueType family; an empty name keeps the font and a number stops the macro.
TEST_F(UnmeantLinesTest, TextFontSetsTheTextSettingsFont)
{
    LoadStrokeFonts(PRADELIX_TEST_DATA "/../../resources");
    struct FontCase {
        const char* line;
        int type;
        const char* name;
    };
    const FontCase cases[] = {
        {"FONT \"stroke-dimension\"", TEXT_FONT_STROKE, "Stroke-Dimension"},
        {"FONT \"DejaVu Sans\"", TEXT_FONT_TRUETYPE, "DejaVu Sans"},
    };
    for (const FontCase& c : cases) {
        SCOPED_TRACE(c.line);
        Run(Wrap(std::string("TEXT\n") + c.line + "\nEND\n"));
        EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        EXPECT_EQ(GetDesignEnv().Text.FontType, c.type);
        EXPECT_STREQ(StringPtr(GetDesignEnv().Text.FontName), c.name);
    }
    Run(Wrap("TEXT\nFONT \"\"\nEND\n"));
    EXPECT_STREQ(StringPtr(GetDesignEnv().Text.FontName), "DejaVu Sans") << "an empty name keeps the font";
    Run(Wrap("SETGLOBAL $st = 0\nTEXT\nFONT 2\nEND\nSET $st = 1\n"));
    EXPECT_EQ(Number("st"), 0);
    EXPECT_NE(LastMacroErrorMessage().find("TEXT: Invalid 'FONT' value"), std::string::npos) << LastMacroErrorMessage();
}
