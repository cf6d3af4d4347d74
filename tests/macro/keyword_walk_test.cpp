// The keyword table walked line by line: every keyword object that may stand at the macro level,
// and every line of a block whose keyword runs, has an operation. The lines still without one are
// named here with the open issue that builds their command, so that the list only shrinks and is
// empty when the last issue of the plan lands; the only other exceptions are the README's "Not
// built here" keywords, each with its reason.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "macro/Keywords.h"
#include "macro/MacroBodies.h"
#include "support/NotBuiltHere.h"

namespace {

// The issue that ends with every keyword built.
constexpr int kLastIssue = 170;
constexpr int kFirstOpenIssue = 144;

// Lines without an operation, as "KEYWORD" at the macro level or "BLOCK/KEYWORD" in a block that
// runs, each with the issue that builds the command it would run.
const std::map<std::string, int> kNotBuiltYet = {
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

// The table line a README item names: "KEYWORD" at the macro level or "BLOCK/KEYWORD".
const tagMACKEYWORD* WalkTableLine(const std::string& item)
{
    const std::size_t slash = item.find('/');
    if (slash == std::string::npos)
        return FindMacroKeyword(item, kContextMacro, 1);
    const tagMACKEYWORD* opener = FindMacroKeyword(item.substr(0, slash), kContextMacro, 1);
    if (!opener || !IsBlockKeywordId(opener->id))
        return nullptr;
    return FindMacroKeyword(item.substr(slash + 1), opener->id, 2);
}

TEST(MacroKeywordWalk, EveryLineOfABuiltCommandHasABodyAndTheRestNameTheirIssue)
{
    std::set<std::string> expected;
    for (const auto& entry : kNotBuiltYet)
        expected.insert(entry.first);
    const pxtest::NotBuiltHere readme = pxtest::ReadNotBuiltHere(PRADELIX_TEST_DATA "/../../README.md");
    const std::set<std::string> found = LinesWithoutBody();
    for (const std::string& line : found)
        EXPECT_TRUE(expected.count(line) || readme.keywords.count(line))
            << line << " has no body and is neither listed with the issue that builds it nor in the README";
    for (const std::string& line : expected)
        EXPECT_TRUE(found.count(line)) << line << " has a body now: take it off the list";
}

// The README's keyword exceptions name lines of the table, each with its reason, and none is also
// waiting for an issue.
TEST(MacroKeywordWalk, TheReadmeExceptionsAreLinesOfTheTableWithTheirReasons)
{
    const pxtest::NotBuiltHere readme = pxtest::ReadNotBuiltHere(PRADELIX_TEST_DATA "/../../README.md");
    ASSERT_TRUE(readme.found);
    EXPECT_FALSE(readme.keywords.empty());
    for (const auto& [item, reason] : readme.keywords) {
        EXPECT_NE(WalkTableLine(item), nullptr) << item << " names no line of the keyword table";
        EXPECT_GE(reason.size(), 10u) << item << " needs its reason";
        EXPECT_FALSE(kNotBuiltYet.count(item)) << item << " is listed twice";
    }
}

// The lines no command gives a setting are accepted: a line that asks for nothing runs quietly,
// one that asks for something runs on with a log line, and a value that is no number stops.
TEST(MacroKeywordWalk, LinesWithoutASettingAreAcceptedAndBounded)
{
    for (const char* item :
         {"ADDSLOT/SLOTBOTTOM", "MILL/ADDPLUNGE", "MILL/EXPLODECUSTOMS", "MILL/PRIORITY", "MILL/TABSIZE"}) {
        SCOPED_TRACE(item);
        const std::string block = std::string(item).substr(0, std::string(item).find('/'));
        const tagMACKEYWORD* opener = FindMacroKeyword(block, kContextMacro, 1);
        const tagMACKEYWORD* line = WalkTableLine(item);
        ASSERT_NE(opener, nullptr);
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(HasMacroLineBody(opener->id, *line));
        EXPECT_TRUE(pxtest::ReadNotBuiltHere(PRADELIX_TEST_DATA "/../../README.md").keywords.count(item)) << "the README gives its reason";
    }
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
