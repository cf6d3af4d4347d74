// The keyword table walked line by line: every keyword object that may stand at the macro level,
// and every line of a block whose keyword runs, has an operation. The lines still without one are
// named here with the open issue that builds their command, so that the list only shrinks and is
// empty when the last issue of the plan lands.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "macro/Keywords.h"
#include "macro/MacroBodies.h"

namespace {

// The issue that ends with every keyword built.
constexpr int kLastIssue = 170;
constexpr int kFirstOpenIssue = 144;

// Lines without an operation, as "KEYWORD" at the macro level or "BLOCK/KEYWORD" in a block that
// runs, each with the issue that builds the command it would run.
const std::map<std::string, int> kNotBuiltYet = {
    // #170 Macro fabrication keywords and the recorder (with the lines no other issue's command gives a
    // meaning: MILL's mill-path lines, SLOTBOTTOM, TEXT's FONT)
    {"ADDSLOT/SLOTBOTTOM", 170}, {"TEXT/FONT", 170},
    {"MILL/ADDPLUNGE", 170}, {"MILL/COMPENSATE", 170}, {"MILL/CONVARCS", 170}, {"MILL/DBLPATH", 170},
    {"MILL/EXPLODECUSTOMS", 170}, {"MILL/MAXGAP", 170}, {"MILL/MODE", 170}, {"MILL/OVERSHOOT", 170},
    {"MILL/PRIORITY", 170}, {"MILL/SKIPSLOTS", 170}, {"MILL/TABSIZE", 170}, {"MILL/TOOL", 170},
};

bool WalkLists(const tagMACKEYWORD& k, int context)
{
    for (const int* c = k.contexts; *c != -1; ++c)
        if (*c == context)
            return true;
    return false;
}

// The name of a block: the first keyword that opens it (blocks that share an id share a name).
std::string WalkBlockName(int id)
{
    for (int i = 0; i < MacroKeywordCount(); ++i)
        if (MacroKeywordAt(i).id == id)
            return MacroKeywordAt(i).keyword;
    return "?";
}

// Some keyword that opens the block runs it.
bool WalkBlockRuns(int id)
{
    for (int i = 0; i < MacroKeywordCount(); ++i)
        if (MacroKeywordAt(i).id == id && IsMacroKeywordBuilt(MacroKeywordAt(i)))
            return true;
    return false;
}

std::set<std::string> LinesWithoutBody()
{
    std::set<std::string> lines;
    for (int i = 0; i < MacroKeywordCount(); ++i) {
        const tagMACKEYWORD& k = MacroKeywordAt(i);
        for (const int* c = k.contexts; *c != -1; ++c) {
            // MACRO opens a macro outside any; 0x0A1F is a context no block opens.
            if (*c == kContextFile || *c == 0x0A1F)
                continue;
            if (*c == kContextMacro || *c == kContextAnyBlock) {
                if (!IsMacroKeywordBuilt(k))
                    lines.insert(k.keyword);
            } else if (WalkBlockRuns(*c) && !HasMacroLineBody(*c, k)) {
                lines.insert(WalkBlockName(*c) + "/" + k.keyword);
            }
        }
    }
    return lines;
}

}  // namespace

TEST(MacroKeywordWalk, EveryLineOfABuiltCommandHasABodyAndTheRestNameTheirIssue)
{
    std::set<std::string> expected;
    for (const auto& entry : kNotBuiltYet)
        expected.insert(entry.first);
    const std::set<std::string> found = LinesWithoutBody();
    for (const std::string& line : found)
        EXPECT_TRUE(expected.count(line)) << line << " has no body and is not listed with the issue that builds it";
    for (const std::string& line : expected)
        EXPECT_TRUE(found.count(line)) << line << " has a body now: take it off the list";
}

TEST(MacroKeywordWalk, EachLineWithoutABodyNamesAnOpenIssueUpToTheLast)
{
    for (const auto& [line, issue] : kNotBuiltYet) {
        EXPECT_GE(issue, kFirstOpenIssue) << line;
        EXPECT_LE(issue, kLastIssue) << line;
    }
}

// The walk sees a line's body where the dispatch finds it: in its block, through the shared
// macro-level body, and not in a block that only checks its lines.
TEST(MacroKeywordWalk, TheWalkFindsBodiesWhereTheDispatchDoes)
{
    struct Case {
        const char* block;  // null: the macro level
        const char* keyword;
        bool body;
    };
    const Case cases[] = {
        {nullptr, "ADDFILL", true},       {nullptr, "SHOWDRILLPATH", true}, {nullptr, "PADREMOVAL", true},
        {"VCUT", "ANGLE", true},          {"LAYERN", "FTYPE", true},        {"LAYERN", "EXTENTS", true},
        {"ADDBREAKTAB", "SEQNO", true},   {"MOVE", "TOLAYER", true},        {"REDLINE", "TEXT", true},
        {"AUTODRAWNPADS", "GO", true}, {"DRAWNPADS", "GO", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.block ? c.block : "") + "/" + c.keyword);
        int context = kContextMacro;
        if (c.block) {
            const tagMACKEYWORD* opener = FindMacroKeyword(c.block, kContextMacro, 1);
            ASSERT_NE(opener, nullptr);
            context = opener->id;
        }
        const tagMACKEYWORD* k = FindMacroKeyword(c.keyword, context, c.block ? 2 : 1);
        ASSERT_NE(k, nullptr);
        EXPECT_TRUE(c.block || WalkLists(*k, kContextMacro));
        EXPECT_EQ(HasMacroLineBody(context, *k), c.body);
    }
}
