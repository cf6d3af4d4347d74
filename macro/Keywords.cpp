/*
 * Builds the keyword table on first use and finds, by a search from the first row on, which
 * keyword object a word means in a given block. Rows may share a word and differ in their context
 * lists, so table order decides when several of them fit. FindMacroKeyword expects a word already
 * in upper case, while BlockKeywordAt takes a raw line and cuts out and folds its first word
 * itself.
 */
#include "macro/Keywords.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

const std::vector<tagMACKEYWORD>& Table()
{
    // Built once from the constant rows; never changes afterwards.
    static const std::vector<tagMACKEYWORD> table = [] {
        std::vector<tagMACKEYWORD> t;
        t.reserve(static_cast<size_t>(macro_detail::kKeywordRowCount));
        for (int i = 0; i < macro_detail::kKeywordRowCount; ++i) {
            const auto& r = macro_detail::kKeywordRows[i];
            // The context pointer goes straight into the shared context array, so a row's list
            // runs from its offset to the next -1.
            t.push_back({r.keyword, r.id, r.argumentFlags, macro_detail::kKeywordContexts + r.contextOffset, i});
        }
        return t;
    }();
    return table;
}

bool ListsContext(const tagMACKEYWORD& k, int context)
{
    for (const int* c = k.contexts; *c != -1; ++c)
        if (*c == context)
            return true;
    return false;
}

std::string FirstWordUpper(std::string_view text)
{
    size_t end = 0;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t')
        ++end;
    // Cutting at 32 characters, one more than a keyword may have, keeps an overlong word from
    // being shortened into a match.
    std::string word(text.substr(0, std::min<size_t>(end, 32)));
    for (char& c : word)
        c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return word;
}

}  // namespace

int MacroKeywordCount() { return static_cast<int>(Table().size()); }

// An index outside the table, a negative one included, throws std::out_of_range.
const tagMACKEYWORD& MacroKeywordAt(int index) { return Table().at(static_cast<size_t>(index)); }

bool KeywordAllowedInContext(const tagMACKEYWORD& keyword, int contextId, int depthIndex)
{
    for (const int* c = keyword.contexts; *c != -1; ++c)
        if (*c == contextId || (*c == kContextAnyBlock && depthIndex > 1))
            return true;
    return false;
}

const tagMACKEYWORD* FindMacroKeyword(std::string_view word, int contextId, int depthIndex)
{
    if (word.empty() || word.size() > 31)
        return nullptr;
    for (const tagMACKEYWORD& k : Table())
        if (word == k.keyword && KeywordAllowedInContext(k, contextId, depthIndex))
            return &k;
    return nullptr;
}

constexpr int kAddSlotKeyword = 0xB07B;
constexpr int kImportHpglKeyword = 0xB02F;  // IMPORTHPGL and MERGEHPGL

int BlockKeywordAt(std::string_view lineText, int contextId, int depthIndex)
{
    const std::string word = FirstWordUpper(lineText);
    for (const tagMACKEYWORD& k : Table()) {
        if (word != k.keyword || *k.contexts == -1)
            continue;
        // A row listed for this very block that opens none settles the line as 0, before a later
        // row of the same word could match as a block.
        if (contextId != kContextAnyBlock && contextId != kContextMacro && ListsContext(k, contextId) &&
            !IsBlockKeywordId(k.id))
            return 0;
        bool admits = false;
        for (const int* c = k.contexts; *c != -1; ++c)
            if (*c == contextId || (*c == kContextAnyBlock && depthIndex > 1))
                admits = true;
        // ADDSLOT with points on its line is the one-line form Add Slot records, IMPORTHPGL with a
        // file the one Import HPGL records: no block.
        if (admits && (k.id == kAddSlotKeyword || k.id == kImportHpglKeyword) &&
            lineText.find_first_not_of(" \t", std::min(lineText.size(), word.size())) != std::string_view::npos)
            return 0;
        if (admits && IsBlockKeywordId(k.id))
            return k.id;
    }
    return 0;
}
