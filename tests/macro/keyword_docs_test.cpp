// The manual's keyword index (docs/macros.md, "Every keyword") and the keyword table agree: every
// macro-level keyword is there with what it does, and every block with the lines it takes.
// scripts/macro-keyword-index prints the section from the table.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "macro/Keywords.h"

namespace {

struct tagKEYWORDINDEX {
    std::map<std::string, std::string> topLevel;  // keyword -> what it does
    std::map<std::string, std::set<std::string>> blocks;  // block -> its lines
};

// The back-quoted words of a table cell.
std::set<std::string> QuotedWords(const std::string& cell)
{
    std::set<std::string> words;
    for (std::size_t a = cell.find('`'); a != std::string::npos; a = cell.find('`', a + 1)) {
        const std::size_t b = cell.find('`', a + 1);
        if (b == std::string::npos)
            break;
        words.insert(cell.substr(a + 1, b - a - 1));
        a = b;
    }
    return words;
}

tagKEYWORDINDEX ReadKeywordIndex()
{
    tagKEYWORDINDEX index;
    std::ifstream in(PRADELIX_TEST_DATA "/../../docs/macros.md");
    std::string line;
    int part = 0;  // 1 the macro-level table, 2 the blocks' table
    while (std::getline(in, line)) {
        if (line.rfind("#", 0) == 0) {
            part = line == "### Macro-level keywords" ? 1 : line == "### The lines of each block" ? 2 : 0;
            continue;
        }
        if (part == 0 || line.rfind("| ", 0) != 0 || line.rfind("|---", 0) == 0)
            continue;
        const std::size_t bar = line.find(" | ", 2);
        if (bar == std::string::npos || line.size() < 2 || line.compare(line.size() - 2, 2, " |") != 0)
            continue;
        std::string first = line.substr(2, bar - 2);
        const std::string second = line.substr(bar + 3, line.size() - 2 - bar - 3);
        if (part == 1 && first.size() > 2 && first.front() == '`') {
            index.topLevel[first.substr(1, first.size() - 2)] = second;
        } else if (part == 2 && first != "block") {
            // block | what it does | its lines
            const std::size_t next = second.find(" | ");
            if (next == std::string::npos || next < 5)
                continue;  // a block without what it does is missing
            index.blocks[first] = QuotedWords(second.substr(next + 3));
        }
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

}  // namespace

TEST(MacroKeywordDocs, EveryMacroLevelKeywordIsDescribedAndNoOtherIs)
{
    const tagKEYWORDINDEX index = ReadKeywordIndex();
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
        if (it != index.topLevel.end())
            EXPECT_GE(it->second.size(), 5u) << word << " needs what it does";
    }
    for (const auto& [word, text] : index.topLevel)
        EXPECT_TRUE(table.count(word)) << word << " is in docs/macros.md but not a macro-level keyword";
}

TEST(MacroKeywordDocs, EveryBlockListsExactlyTheLinesTheTableGivesIt)
{
    const tagKEYWORDINDEX index = ReadKeywordIndex();
    // A block is named by the first keyword that opens it.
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
            ASSERT_NE(name, names.end()) << k.keyword;
            table[name->second].insert(k.keyword);
        }
    }
    ASSERT_FALSE(table.empty());
    for (const auto& [block, lines] : table) {
        const auto it = index.blocks.find(block);
        ASSERT_TRUE(it != index.blocks.end()) << block << " is missing from docs/macros.md";
        EXPECT_EQ(it->second, lines) << block;
    }
    for (const auto& [block, lines] : index.blocks)
        EXPECT_TRUE(table.count(block)) << block << " is in docs/macros.md but opens no block of the table";
}
