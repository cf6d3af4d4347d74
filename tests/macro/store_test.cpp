/*
 * Checks how macro text is turned into stored macros and what the loader reports on the way. Most
 * tests load text under a file name and then look at the stored lines, the macro count, the
 * message boxes or the log. The text goes through line joining, comment removal, name parsing and
 * a check of open blocks before the results are compared. The last tests go through the library
 * interface with real files and through the keyword lookup, which depends on the block that is
 * open.
 */
#include "MacroFixture.h"

#include <fstream>

#include "appsvc/ServicePorts.h"
#include "macro/MacroLibrary.h"

namespace {

// Looks a macro up without adding it: a name that is not in the store gives a negative slot,
// returned here as nullptr. Case does not matter, so "main" finds "Main".
const tagMACRO* Stored(const std::string& name)
{
    const int slot = FindOrAddMacro(name, false, {});
    return slot < 0 ? nullptr : MacroAt(slot);
}

std::vector<std::string> LineTexts(const tagMACRO& m)
{
    std::vector<std::string> out;
    for (const auto& l : m.lines)
        out.push_back(std::to_string(l.lineNumber) + ":" + l.text);
    return out;
}

TEST_F(MacroTest, NamesComeFromTheMacroLine)
{
    // Without quotes the blanks are dropped, so the first name is MyTest. Double or single quotes
    // keep the name as written, and a backslash keeps a quote inside it. The keyword itself may be
    // in lower case.
    LoadMacroText("MACRO My Test\nENDMACRO\nMACRO \"My Test\"\nENDMACRO\nmacro 'q\\'d'\nENDMACRO\n", "a.mac");
    EXPECT_NE(Stored("MyTest"), nullptr);
    EXPECT_NE(Stored("My Test"), nullptr);
    EXPECT_NE(Stored("q'd"), nullptr);
    EXPECT_EQ(MacroStatus(), 1);
}

TEST_F(MacroTest, LinesAreReadWithContinuationsCommentsAndNumbers)
{
    LoadMacroText("# header\n"
                  "MACRO Main\n"
                  "   ADDFLASH 1,\\\n"
                  "      2\n"
                  "\n"
                  "STRCPY $s, \"a # b\"   # a comment\n"
                  "  # only a comment\n"
                  "SET $a, \\\n"
                  "  # a continuation that holds only a comment\n"
                  "STRCPY $t, \"x \\\n"
                  "  y\" # z\"\n"
                  "ENDMACRO\n"
                  "outside\n",
                  "a.mac");
    const tagMACRO* m = Stored("main");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(LineTexts(*m),
              (std::vector<std::string>{"2:MACRO Main", "4:ADDFLASH 1,2", "6:STRCPY $s, \"a # b\"", "9:SET $a,",
                                        "11:STRCPY $t, \"x y\"", "12:ENDMACRO"}));
}

TEST_F(MacroTest, AnIndentedMacroLineEndsTheMacroWithoutStartingOne)
{
    LoadMacroText("MACRO A\nSET $a = 1\n  MACRO B\nSET $b = 1\nENDMACRO\nMACRO C\nENDMACRO\n", "a.mac");
    ASSERT_NE(Stored("A"), nullptr);
    // The two lines are MACRO A and its SET. The indented MACRO closes A, and the lines up to the
    // next MACRO in the first column belong to no macro.
    EXPECT_EQ(Stored("A")->lines.size(), 2u);
    EXPECT_EQ(Stored("B"), nullptr);
    EXPECT_NE(Stored("C"), nullptr);
}

TEST_F(MacroTest, LongLinesAndLongNamesStayWhole)
{
    // Two names alike in their first 35 characters are two variables; a line of 3000 characters is
    // one line.
    const std::string longName(40, 'v');
    const std::string sum = "0" + [] {
        std::string s;
        for (int i = 0; i < 1000; ++i)
            s += " ";
        return s;
    }();
    // The names differ only in their 41st character, so cutting them would make both one variable.
    // The long sum is 0, a thousand blanks and + 5, so a cut line would lose the 5.
    Run(Wrap("SETGLOBAL $" + longName + "1 = 1\nSETGLOBAL $" + longName + "2 = 2\nSET $" + longName + "1 = " + sum +
             "+ 5\n"));
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number(longName + "1"), 5);
    EXPECT_EQ(Number(longName + "2"), 2);
    const tagMACRO* m = Stored("Main");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->lines.size(), 5u);
}

TEST_F(MacroTest, ReloadingReplacesAndLogsBothPaths)
{
    LoadMacroText("MACRO Test\nENDMACRO\n", "/one/a.mac");
    LoadMacroText("MACRO TEST\nSET $a = 1\nENDMACRO\n", "/two/b.mac");
    EXPECT_EQ(MacroCount(), 1);
    // Three lines belong to the second version; the first had two. The log gives both names in the
    // case in which they were written.
    EXPECT_EQ(Stored("test")->lines.size(), 3u);
    EXPECT_TRUE(Logged("Macro \"/two/b.mac:TEST\" overwrites existing macro \"/one/a.mac:Test\""));
}

TEST_F(MacroTest, EveryLoadCountsSoViewsOfTheStoreFollow)
{
    // Only the difference is compared, because earlier loads may already have raised the counter.
    const unsigned before = MacroStoreLoads();
    LoadMacroText("MACRO One\nENDMACRO\n", "a.mac");
    EXPECT_EQ(MacroStoreLoads(), before + 1);
    // A file that is not there changes nothing in the store.
    LoadMacroFile("/nonexistent/macro.mac");
    EXPECT_EQ(MacroStoreLoads(), before + 1);
    // Empty text adds no macro but still counts as a load, unlike the missing file.
    LoadMacroText("", "empty.mac");
    EXPECT_EQ(MacroStoreLoads(), before + 2);
}

TEST_F(MacroTest, TheStoreHoldsAtMost256Macros)
{
    std::string text;
    for (int i = 0; i < 257; ++i)
        text += "MACRO m" + std::to_string(i) + "\nENDMACRO\n";
    LoadMacroText(text, "many.mac");
    EXPECT_EQ(MacroCount(), 256);
    const auto boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Warning|Too many macros in many.mac at line: 513\n");
}

TEST_F(MacroTest, NameLongerThan32IsRefusedNotCut)
{
    LoadMacroText("MACRO " + std::string(33, 'n') + "\nENDMACRO\n", "a.mac");
    EXPECT_EQ(MacroCount(), 0);
}

struct NestingCase {
    int blocks;  // IF blocks inside MACRO
    const char* box;  // "" when the check passes
};

TEST_F(MacroTest, TheLoadCheckCountsOpenBlocks)
{
    const NestingCase cases[] = {{62, ""}, {63, "Warning|Macro nested to deeply in Deep at line: 64\n"}};
    for (const NestingCase& c : cases) {
        SCOPED_TRACE(c.blocks);
        // Clears what the previous case left, so a box from one case cannot be taken for one of
        // the next.
        Restart();
        std::string text = "MACRO Deep\n";
        for (int i = 0; i < c.blocks; ++i)
            text += "IF 1\n";
        for (int i = 0; i < c.blocks; ++i)
            text += "END\n";
        text += "ENDMACRO\n";
        LoadMacroText(text, "deep.mac");
        const auto boxes = Boxes();
        if (*c.box) {
            ASSERT_FALSE(boxes.empty());
            EXPECT_EQ(boxes.back(), c.box);
        } else {
            // The text after << is evaluated only when the check fails, and then the list has a
            // first entry.
            EXPECT_TRUE(boxes.empty()) << boxes.front();
        }
        // The nesting check only warns; the macro is stored in both cases.
        EXPECT_NE(Stored("Deep"), nullptr);
    }
}

TEST_F(MacroTest, UnmatchedEndsAreReportedAtLoad)
{
    LoadMacroText("MACRO Main\nIF 1\nENDMACRO\n", "a.mac");
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back(), "Warning|Macro nesting error in Main at line: 3\n");
}

TEST_F(MacroTest, FilesLoadThroughTheLibraryPort)
{
    const std::string path = m_folder / "lib.mac";
    // The stream is a temporary, so the file is closed at the end of this statement and complete
    // before it is loaded.
    std::ofstream(path) << "MACRO One\nENDMACRO\nMACRO Two\nENDMACRO\n";
    CMacroLibrary library;
    library.LoadMacroFile(path);
    // A null path lists the macros of all files, and a path lists those loaded from that file.
    EXPECT_EQ(library.MacroNames(nullptr), (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(library.MacroNames(path.c_str()).size(), 2u);
    EXPECT_TRUE(library.RunMacro("two"));
    EXPECT_FALSE(library.RunMacro("three"));
    library.LoadMacroFile(m_folder / "missing.mac");
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back(), "Warning|Can't access \"" + (m_folder / "missing.mac") + "\".");
}

TEST_F(MacroTest, KeywordLookupFollowsTheOpenBlock)
{
    // The second argument is the open block and the third rises with the depth: 0 in the file, 1
    // in a macro and 2 in a block inside it. GO needs such a block, and MACRO is known only at
    // file level.
    ASSERT_NE(FindMacroKeyword("STOP", kContextMacro, 1), nullptr);
    EXPECT_EQ(FindMacroKeyword("GO", kContextMacro, 1), nullptr);
    EXPECT_EQ(FindMacroKeyword("MACRO", kContextMacro, 1), nullptr);
    EXPECT_NE(FindMacroKeyword("MACRO", kContextFile, 0), nullptr);
    EXPECT_EQ(FindMacroKeyword("FLATTENPANEL", kContextFile, 0), nullptr);
    EXPECT_NE(FindMacroKeyword("FLATTENPANEL", kContextMacro, 1), nullptr);
    const tagMACKEYWORD* exportGerber = FindMacroKeyword("EXPORTGERBER", kContextMacro, 1);
    ASSERT_NE(exportGerber, nullptr);
    // The id of a block keyword is also the context for the lines inside it, which is why it is
    // passed on below.
    EXPECT_TRUE(IsBlockKeywordId(exportGerber->id));
    // Inside the block: its GO, its OUTFILE and STOP through "any block".
    EXPECT_NE(FindMacroKeyword("GO", exportGerber->id, 2), nullptr);
    EXPECT_NE(FindMacroKeyword("OUTFILE", exportGerber->id, 2), nullptr);
    EXPECT_NE(FindMacroKeyword("STOP", exportGerber->id, 2), nullptr);
    // No keyword is longer than 31 characters, as the loop below checks, so one of 32 must come
    // back as not found.
    EXPECT_EQ(FindMacroKeyword(std::string(32, 'A'), kContextMacro, 1), nullptr);
    // Every block keyword has an id of its own range and every list ends.
    for (int i = 0; i < MacroKeywordCount(); ++i) {
        const tagMACKEYWORD& k = MacroKeywordAt(i);
        EXPECT_LE(std::string(k.keyword).size(), 31u) << k.keyword;
        // The value -1 ends a context list. As the first entry it would mean that the keyword is
        // allowed nowhere.
        EXPECT_NE(*k.contexts, -1) << k.keyword;
    }
}

}  // namespace
