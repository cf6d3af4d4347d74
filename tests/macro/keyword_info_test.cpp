/*
 * Checks the macro keyword info table, whose rows give a keyword text a kind, description, syntax,
 * runner, command number and follow-up. Row checks either walk the indices below
 * MacroKeywordInfoCount() or go from a text to an index with FindMacroKeywordInfo and on to the
 * row with MacroKeywordInfoAt. KnownKeyword links to the second table, the keyword objects, so
 * that a row cannot name a word that table lacks, bar one listed exception. The tests keep no
 * state between them and can run in any order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "macro/KeywordInfo.h"
#include "macro/Keywords.h"

namespace {

// Scans the whole keyword object table and ignores contexts, so a word that is valid only inside
// some block counts as known too.
bool KnownKeyword(const char* text)
{
    for (int i = 0; i < MacroKeywordCount(); ++i)
        if (std::strcmp(MacroKeywordAt(i).keyword, text) == 0)
            return true;
    return false;
}

TEST(MacroKeywordInfo, RowsPerKindAndTheEmptyEndRow)
{
    int perKind[6] = {};
    for (int i = 0; i < MacroKeywordInfoCount(); ++i) {
        const tagMACKEYWORDINFO& row = MacroKeywordInfoAt(i);
        // The two ASSERTs keep the kind a valid index into perKind; an EXPECT would carry on and
        // write outside the array.
        ASSERT_GE(row.kind, 0) << row.keyword;
        ASSERT_LE(row.kind, 5) << row.keyword;
        ++perKind[row.kind];
        EXPECT_NE(row.keyword[0], '\0') << "row " << i;
    }
    // Indexed by kind value. The figures add up to the total checked below: 7 + 16 + 76 + 52 + 283
    // + 4 = 438, so a new row means raising both its kind's figure and the total.
    const int expected[6] = {7, 16, 76, 52, 283, 4};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(perKind[k], expected[k]) << "kind " << k;
    EXPECT_EQ(MacroKeywordInfoCount(), 438);

    // The count leaves out the end row, so index 438 is a valid argument and yields it. Its kind
    // is an ordinary one, so the empty keyword is what tells it from the counted rows.
    const tagMACKEYWORDINFO& end = MacroKeywordInfoAt(MacroKeywordInfoCount());
    EXPECT_EQ(end.kind, kInfoCommand);
    EXPECT_STREQ(end.keyword, "");
    EXPECT_STREQ(end.description, "");
    EXPECT_EQ(end.runner, KeywordInfoRunner::None);
    // Out-of-range indices land on the end row instead of reading past the table.
    EXPECT_EQ(&MacroKeywordInfoAt(-1), &end);
    // Addresses are compared, not contents: index 443 must give the very same row as 438.
    EXPECT_EQ(&MacroKeywordInfoAt(MacroKeywordInfoCount() + 5), &end);
}

TEST(MacroKeywordInfo, KeywordTextsAreUniqueAndFoundByExactText)
{
    std::set<std::string> seen;
    for (int i = 0; i < MacroKeywordInfoCount(); ++i) {
        const char* text = MacroKeywordInfoAt(i).keyword;
        // insert().second is false for a repeated text. With a duplicate, the lookup below could
        // return just one of the two indices, and the other row would fail.
        EXPECT_TRUE(seen.insert(text).second) << text;
        EXPECT_EQ(FindMacroKeywordInfo(text), i) << text;
    }
    struct Case {
        const char* text;
        bool found;
    };
    // The near misses show that nothing is normalised: lower case, a trailing space and one $ in
    // place of two are not found. The empty text must fail as well, although the end row has an
    // empty keyword.
    const Case cases[] = {
        {"ABORTCHECKRATE", true},
        {"$$STATUS", true},
        {"$lx", true},
        {"GO", true},
        {"abortcheckrate", false},
        {"$$status", false},
        {"ABORTCHECKRATE ", false},
        {"", false},
        {"ACSIN", false},
        {"$STATUS", false},
        {"ZOOMOUTX", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindMacroKeywordInfo(c.text) >= 0, c.found) << '"' << c.text << '"';
}

// The prefix must agree with the kind: $$ for system variables and constants, a single $ for user
// variables, none for the rest.
TEST(MacroKeywordInfo, SpellingPerKind)
{
    for (int i = 0; i < MacroKeywordInfoCount(); ++i) {
        const tagMACKEYWORDINFO& row = MacroKeywordInfoAt(i);
        const std::string text = row.keyword;
        switch (row.kind) {
        case kInfoSystemVariable:
        case kInfoConstant:
            // With position 0, rfind can match only at the very start, so this is a starts-with
            // test.
            EXPECT_EQ(text.rfind("$$", 0), 0u) << text;
            break;
        case kInfoUserVariable:
            // A lone $ fails on size and a $$ name fails on its second character, while $lx
            // passes.
            EXPECT_TRUE(text.size() > 1 && text[0] == '$' && text[1] != '$') << text;
            break;
        default:
            EXPECT_NE(text[0], '$') << text;
        }
    }
}

// Samples both ways a menu command runs: through the dispatcher with a command number, or through
// a dialog of its own with the number 0. The last loop then holds the whole table to the rule that
// menu commands have a runner and other kinds have none.
TEST(MacroKeywordInfo, MenuCommandRunnersAndNumbers)
{
    struct Case {
        const char* keyword;
        int commandId;
    };
    const Case numbered[] = {
        {"ADDBREAKTAB", 2524}, {"CLIP", 1390},   {"COPY", 1400},    {"MOVE", 1540},
        {"MIRROR", 1530},      {"ROTATE", 1570}, {"ERASE", 1470},   {"EXPORTGERBER", 1710},
        {"POUR", 1320},        {"TEXT", 1360},   {"NETLIST", 2540}, {"SELECTGROUP", 1610},
    };
    for (const Case& c : numbered) {
        const int i = FindMacroKeywordInfo(c.keyword);
        // Stops the test on a missing keyword, because a negative index would make the next lines
        // compare the end row.
        ASSERT_GE(i, 0) << c.keyword;
        EXPECT_EQ(MacroKeywordInfoAt(i).kind, kInfoMenuCommand) << c.keyword;
        EXPECT_EQ(MacroKeywordInfoAt(i).runner, KeywordInfoRunner::Dispatcher) << c.keyword;
        EXPECT_EQ(MacroKeywordInfoAt(i).commandId, c.commandId) << c.keyword;
    }

    struct Own {
        const char* keyword;
        KeywordInfoRunner runner;
    };
    const Own own[] = {
        {"ADVANCEDSORT", KeywordInfoRunner::AdvancedSortDialog},
        {"AUTODRAWNPADS", KeywordInfoRunner::AutoDrawnPadsDialog},
        {"STENCILSHAPE", KeywordInfoRunner::StencilShapeDialog},
        {"TESTPOINTPROBESETUP", KeywordInfoRunner::ProbeSetupDialog},
        {"TESTPOINTPROBETABLE", KeywordInfoRunner::ProbeTableDialog},
    };
    for (const Own& c : own) {
        const int i = FindMacroKeywordInfo(c.keyword);
        ASSERT_GE(i, 0) << c.keyword;
        EXPECT_EQ(MacroKeywordInfoAt(i).runner, c.runner) << c.keyword;
        EXPECT_EQ(MacroKeywordInfoAt(i).commandId, 0) << c.keyword;
    }

    // The list above samples 12 dispatcher rows; this total also notices a change of runner among
    // the others.
    int dispatcherRows = 0;
    for (int i = 0; i < MacroKeywordInfoCount(); ++i) {
        const tagMACKEYWORDINFO& row = MacroKeywordInfoAt(i);
        if (row.kind == kInfoMenuCommand)
            EXPECT_NE(row.runner, KeywordInfoRunner::None) << row.keyword;
        else
            EXPECT_EQ(row.runner, KeywordInfoRunner::None) << row.keyword;
        if (row.runner == KeywordInfoRunner::Dispatcher)
            ++dispatcherRows;
    }
    EXPECT_EQ(dispatcherRows, 47);
}

// Covers the follow-up stored in the rows and the function that maps a method number to a keyword.
// Of the methods tried, 3 gives ADVANCEDSORT, while its neighbours 2 and 4, zero and a negative
// number give null.
TEST(MacroKeywordInfo, OnlyDrillOptimisationHasAFollowUp)
{
    for (int i = 0; i < MacroKeywordInfoCount(); ++i) {
        const tagMACKEYWORDINFO& row = MacroKeywordInfoAt(i);
        const bool drill = std::strcmp(row.keyword, "OPTIMIZEDRILL") == 0;
        EXPECT_EQ(row.followUp, drill ? KeywordInfoFollowUp::AdvancedSort : KeywordInfoFollowUp::None) << row.keyword;
    }
    struct Case {
        int method;
        const char* keyword;
    };
    const Case cases[] = {{3, "ADVANCEDSORT"}, {0, nullptr}, {2, nullptr}, {4, nullptr}, {-1, nullptr}};
    for (const Case& c : cases) {
        const char* got = AdvancedSortFollowUp(c.method);
        if (c.keyword)
            EXPECT_STREQ(got, c.keyword) << c.method;
        else
            EXPECT_EQ(got, nullptr) << c.method;
    }
}

// Rows of keywords name a keyword object; the one exception is the menu row spelled with a
// trailing S, whose keyword object has none.
TEST(MacroKeywordInfo, KeywordRowsNameKeywordObjects)
{
    // The exception is checked too: this word must be missing from the keyword objects, so adding
    // an object with that spelling fails the test until the word leaves this set.
    const std::set<std::string> notKeywords = {"TESTPOINTSFROMEXTNETS"};
    for (int i = 0; i < MacroKeywordInfoCount(); ++i) {
        const tagMACKEYWORDINFO& row = MacroKeywordInfoAt(i);
        // Variables and constants, the kinds spelled with $, are not looked up among the keyword
        // objects.
        if (row.kind != kInfoControlWord && row.kind != kInfoMenuCommand && row.kind != kInfoCommand)
            continue;
        EXPECT_EQ(KnownKeyword(row.keyword), notKeywords.count(row.keyword) == 0) << row.keyword;
    }
}

}  // namespace

namespace {

// Texts must match to the character, double spaces included. Either one may be empty: FILEOPEN has
// a syntax but no description, HOLECHARTUPDATE the reverse, and GO has neither.
TEST(MacroKeywordInfo, DescriptionsAndSyntaxTexts)
{
    struct Case {
        const char* keyword;
        const char* description;
        const char* syntax;
    };
    const Case cases[] = {
        {"$$ACTIVELAYER", "Active layer system variable", ""},
        {"ABORTCHECKRATE", "Set user abort check rate", "<check rate>"},
        {"SET", "Create and set numeric variable", "<numeric variable> = <expression>"},
        {"CALC", "Calculate math function", "<numeric variable> = <exp> <operator> <exp>"},
        {"STRSUB", "Copy substring", "<destination string var.>, <source start>, <count>, <source string>"},
        {"FILEOPEN", "", "<file ID numeric var.>, <filename>, <mode string:  r/w/a>"},
        {"GETYESNO", "Query user for a Yes/No value", "<prompt string>, <numeric variable>"},
        {"VIEWSAVE", "", "<save location:  1-8>"},
        {"ADDFILL", "", "<border x coordinate>, <border y coordinate>..."},
        {"SHOWPROMPT", "Set prompt display mode", "$$YES/$$NO"},
        {"HOLECHARTUPDATE", "Update all hole charts", ""},
        {"SPLITPATH", "Split path into components",
         "<full path string>, <directory string var.>, <filename string var.>, <extension string var.>"},
        {"$$ROUNDMN", "Round db value", ""},
        // The generic GO row carries no block's argument template.
        {"GO", "", ""},
    };
    for (const Case& c : cases) {
        const int i = FindMacroKeywordInfo(c.keyword);
        ASSERT_GE(i, 0) << c.keyword;
        EXPECT_STREQ(MacroKeywordInfoAt(i).description, c.description) << c.keyword;
        EXPECT_STREQ(MacroKeywordInfoAt(i).syntax, c.syntax) << c.keyword;
    }
}

// Keywords with the same arguments must show the same syntax text, so a template has to change for
// its whole group at once. Contents are compared, not whether the rows point at one string.
TEST(MacroKeywordInfo, SharedSyntaxTextsServeTheirWholeGroup)
{
    struct Group {
        const char* syntax;
        std::vector<const char*> keywords;
    };
    const Group groups[] = {
        {"<numeric variable> = <expression>",
         {"ABS", "ASIN", "ATAN", "CEIL", "CSIN", "FLOOR", "ROUND", "SET", "SETGLOBAL", "SIN", "SQRT", "TAN"}},
        {"[<x coordinate>, <y coordinate>]...",
         {"ADDDRILL", "ADDFLASH", "ADDPANELFIDUCIAL", "ADDRECT", "ADDROUT", "ADDSLOT", "ADDVERTEX", "ALIGNLAYERS",
          "ORIGIN", "VIEWPAN", "ZOOMIN", "ZOOMOUT"}},
        {"$$YES/$$NO",
         {"ARCS360", "COMPACTAPLIST", "GRIDSNAP", "GRIDVISIBLE", "OVERLAYMODE", "SHOWERRORS", "SHOWPROMPT",
          "SHOWUNUSEDLAYERS", "SKETCHMODE", "UNDO", "VIEWCOMPOSITES", "VIEWMETRIC"}},
        {"<file ID>, <format string>, <variable list>", {"FILEREAD", "FILEWRITE"}},
        {"<filename string>",
         {"EXPORTIPCD350", "IMPORTAP", "IMPORTDPF", "IMPORTIPCD356", "IMPORTSTACKUP", "SAVESTACKUP"}},
        {"<filename string>, <layer>", {"IMPORTGERBER", "IMPORTNC"}},
        {"<destination string variable>, <source string>", {"STRCAT", "STRCPY", "STRSET", "STRSETGLOBAL"}},
        {"<lower x>, <lower y>, <upper x>, <upper y>", {"PREVIOUSVIEW", "VIEWWINDOW"}},
    };
    for (const Group& g : groups)
        for (const char* keyword : g.keywords) {
            const int i = FindMacroKeywordInfo(keyword);
            ASSERT_GE(i, 0) << keyword;
            EXPECT_STREQ(MacroKeywordInfoAt(i).syntax, g.syntax) << keyword;
        }
    // The D-code, tool and NC tool templates are shared by their get and put rows.
    const char* const pairs[][2] = {{"GETDCODEINFO", "PUTDCODEINFO"},
                                    {"GETTOOLINFO", "PUTTOOLINFO"},
                                    {"GETNCTOOLDESIGNDATA", "PUTNCTOOLDESIGNDATA"},
                                    {"GETNCTOOLEXPORTDATA", "PUTNCTOOLEXPORTDATA"}};
    for (const auto& p : pairs) {
        const tagMACKEYWORDINFO& get = MacroKeywordInfoAt(FindMacroKeywordInfo(p[0]));
        const tagMACKEYWORDINFO& put = MacroKeywordInfoAt(FindMacroKeywordInfo(p[1]));
        // Two empty texts would compare equal and prove nothing about a shared template, so the
        // text must not be empty.
        EXPECT_NE(get.syntax[0], '\0') << p[0];
        EXPECT_STREQ(get.syntax, put.syntax) << p[0];
    }
}

}  // namespace
