// The manual's keyword index (docs/macros.md, "Every keyword") and the keyword table agree: every
// macro-level keyword is there with what it does, and every block with what it does and each of
// its lines, one a line. scripts/macro-keyword-index prints the section from the table.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "macro/Keywords.h"

namespace {

struct tagKEYWORDINDEX {
    std::map<std::string, std::string> topLevel;  // keyword -> what it does
    std::map<std::string, std::string> blockTexts;  // block -> what it does
    std::map<std::string, std::multiset<std::string>> blocks;  // block -> its lines
};

std::string ReadPage()
{
    std::ifstream in(PRADELIX_TEST_DATA "/../../docs/macros.md");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The back-quoted word a line starts with ("- `WORD`" or "- `WORD`: what it does").
std::string ListedWord(const std::string& line)
{
    if (line.rfind("- `", 0) != 0)
        return {};
    const std::size_t end = line.find('`', 3);
    if (end == std::string::npos || end == 3)
        return {};
    const std::string rest = line.substr(end + 1);
    if (!rest.empty() && rest.rfind(": ", 0) != 0)
        return {};
    return line.substr(3, end - 3);
}

tagKEYWORDINDEX ReadKeywordIndex(const std::string& page)
{
    tagKEYWORDINDEX index;
    std::istringstream in(page);
    std::string line;
    int part = 0;  // 1 the macro-level table, 2 the blocks' lists
    std::string block;
    while (std::getline(in, line)) {
        if (line.rfind("#### ", 0) == 0 && part == 2) {
            block = line.substr(5);
            index.blocks[block];
            continue;
        }
        if (line.rfind("#", 0) == 0) {
            part = line == "### Macro-level keywords" ? 1 : line == "### The lines of each block" ? 2 : 0;
            block.clear();
            continue;
        }
        if (part == 2 && !block.empty()) {
            const std::string word = ListedWord(line);
            if (!word.empty())
                index.blocks[block].insert(word);
            else if (!line.empty() && !index.blockTexts.count(block))
                index.blockTexts[block] = line;
            continue;
        }
        if (part != 1 || line.rfind("| `", 0) != 0)
            continue;
        const std::size_t bar = line.find(" | ", 2);
        if (bar == std::string::npos || line.compare(line.size() - 2, 2, " |") != 0)
            continue;
        const std::string first = line.substr(2, bar - 2);
        if (first.size() > 2 && first.back() == '`')
            index.topLevel[first.substr(1, first.size() - 2)] = line.substr(bar + 3, line.size() - 2 - bar - 3);
    }
    return index;
}

bool ListsContext(const tagMACKEYWORD& k, int context)
{
    for (const int* c = k.contexts; *c != -1; ++c)
        if (*c == context)
            return true;
    return false;
}

// Each block of the keyword table, named by the first keyword that opens it, with its lines.
std::map<std::string, std::set<std::string>> TableBlocks()
{
    std::map<int, std::string> names;
    std::map<std::string, std::set<std::string>> table;
    for (int i = 0; i < MacroKeywordCount(); ++i) {
        const tagMACKEYWORD& k = MacroKeywordAt(i);
        if (IsBlockKeywordId(k.id))
            names.emplace(k.id, k.keyword);
    }
    for (int i = 0; i < MacroKeywordCount(); ++i) {
        const tagMACKEYWORD& k = MacroKeywordAt(i);
        for (const int* c = k.contexts; *c != -1; ++c) {
            // MACRO's file level, the macro level, any block, and a context no block opens.
            if (*c == kContextFile || *c == kContextMacro || *c == kContextAnyBlock || *c == 0x0A1F)
                continue;
            const auto name = names.find(*c);
            if (name != names.end())
                table[name->second].insert(k.keyword);
            else
                table["(no block opens " + std::to_string(*c) + ")"].insert(k.keyword);
        }
    }
    return table;
}

// What the page gets wrong about the blocks and their lines, one text each.
std::vector<std::string> BlockProblems(const tagKEYWORDINDEX& index,
                                       const std::map<std::string, std::set<std::string>>& table)
{
    std::vector<std::string> problems;
    for (const auto& [block, lines] : table) {
        const auto it = index.blocks.find(block);
        if (it == index.blocks.end()) {
            problems.push_back(block + " is missing from docs/macros.md");
            continue;
        }
        const auto text = index.blockTexts.find(block);
        if (text == index.blockTexts.end() || text->second.size() < 5 || text->second == "TODO")
            problems.push_back(block + " needs what it does");
        for (const std::string& line : lines)
            if (!it->second.count(line))
                problems.push_back(block + "'s line " + line + " is missing from docs/macros.md");
        for (const std::string& line : std::set<std::string>(it->second.begin(), it->second.end())) {
            if (!lines.count(line))
                problems.push_back(line + " is listed under " + block + " but is no line of it in the table");
            else if (it->second.count(line) > 1)
                problems.push_back(line + " is listed more than once under " + block);
        }
    }
    for (const auto& [block, lines] : index.blocks)
        if (!table.count(block))
            problems.push_back(block + " is in docs/macros.md but opens no block of the table");
    return problems;
}

std::string Joined(const std::vector<std::string>& problems)
{
    std::string text;
    for (const std::string& p : problems)
        text += p + "\n";
    return text;
}

}  // namespace

TEST(MacroKeywordDocs, EveryMacroLevelKeywordIsDescribedAndNoOtherIs)
{
    const tagKEYWORDINDEX index = ReadKeywordIndex(ReadPage());
    std::set<std::string> table;
    for (int i = 0; i < MacroKeywordCount(); ++i) {
        const tagMACKEYWORD& k = MacroKeywordAt(i);
        if (ListsContext(k, kContextMacro) || ListsContext(k, kContextFile))
            table.insert(k.keyword);
    }
    ASSERT_FALSE(table.empty());
    for (const std::string& word : table) {
        const auto it = index.topLevel.find(word);
        EXPECT_TRUE(it != index.topLevel.end()) << word << " is missing from docs/macros.md";
        if (it != index.topLevel.end()) {
            EXPECT_GE(it->second.size(), 5u) << word << " needs what it does";
        }
    }
    for (const auto& [word, text] : index.topLevel)
        EXPECT_TRUE(table.count(word)) << word << " is in docs/macros.md but not a macro-level keyword";
}

TEST(MacroKeywordDocs, EveryBlockListsEachLineTheTableGivesIt)
{
    const std::map<std::string, std::set<std::string>> table = TableBlocks();
    ASSERT_FALSE(table.empty());
    const tagKEYWORDINDEX index = ReadKeywordIndex(ReadPage());
    EXPECT_EQ(Joined(BlockProblems(index, table)), "");
}

// The check itself: a page that lost one line of a block, listed one twice or one of another
// block, or lost a block's text, is caught with the line and the block named.
TEST(MacroKeywordDocs, AChangedBlockListIsCaught)
{
    const std::map<std::string, std::set<std::string>> table = TableBlocks();
    const std::string page = ReadPage();
    // The page without the text that follows another.
    const auto without = [&](const std::string& after, const std::string& cut) {
        std::string changed = page;
        const std::size_t at = changed.find(after + cut);
        EXPECT_NE(at, std::string::npos) << after << cut;
        if (at != std::string::npos)
            changed.erase(at + after.size(), cut.size());
        return changed;
    };
    const auto with = [&](const std::string& after, const std::string& added) {
        std::string changed = page;
        const std::size_t at = changed.find(after);
        EXPECT_NE(at, std::string::npos) << after;
        if (at != std::string::npos)
            changed.insert(at + after.size(), added);
        return changed;
    };
    const struct {
        const char* name;
        std::string page;
        std::string problem;
    } cases[] = {
        {"a line lost", without("#### ADDARRAY\n\nthe block that adds an array of items\n\n", "- `DCODE`\n"),
         "ADDARRAY's line DCODE is missing from docs/macros.md\n"},
        {"a line listed twice", with("#### ADDARRAY\n\nthe block that adds an array of items\n\n", "- `GO`\n"),
         "GO is listed more than once under ADDARRAY\n"},
        {"a line of another block", with("#### ADDARRAY\n\nthe block that adds an array of items\n\n", "- `TOTOOL`\n"),
         "TOTOOL is listed under ADDARRAY but is no line of it in the table\n"},
        {"a block's text lost", without("#### ADDARRAY\n\n", "the block that adds an array of items\n\n"),
         "ADDARRAY needs what it does\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Joined(BlockProblems(ReadKeywordIndex(c.page), table)), c.problem);
    }
}
