#pragma once
// The keyword table of the macro language: one object per keyword in each block where it may
// stand. The run loop finds a line's object by its first word and the open block.

#include <string_view>

// Context ids of the lists.
constexpr int kContextFile = 1;  // outside any macro (only MACRO)
constexpr int kContextMacro = 0xA000;  // directly inside MACRO, or inside IF and REPEAT there
constexpr int kContextAnyBlock = 0xFFFF;  // any block opened within a macro

// Ids the run loop and the block check know.
constexpr int kKeywordMacro = 0xA000;
constexpr int kKeywordRepeat = 0xA920;
constexpr int kKeywordIf = 0xA930;
constexpr int kKeywordElse = 0xA940;
constexpr int kKeywordEnd = 0xA990;  // END and ENDMACRO
constexpr int kKeywordCallMacro = 0x5110;

// Argument flags: bit 0 the keyword takes arguments, bit 1 one is required.
constexpr int kKeywordTakesArguments = 1;
constexpr int kKeywordNeedsArgument = 2;

struct tagMACKEYWORD {
    const char* keyword;  // upper case, at most 31 characters
    int id;  // 0xA000 and above open a block
    int argumentFlags;
    const int* contexts;  // ended by -1
    int index;  // position in the table
};

namespace macro_detail {
struct tagKEYWORDROW {
    const char* keyword;
    int id;
    int argumentFlags;
    int contextOffset;
};
extern const int kKeywordContexts[];
extern const tagKEYWORDROW kKeywordRows[];
extern const int kKeywordRowCount;
}  // namespace macro_detail

inline bool IsBlockKeywordId(int id) { return id > 0x9FFF; }

// Every keyword object in table order.
int MacroKeywordCount();
const tagMACKEYWORD& MacroKeywordAt(int index);

// The first object of the word (already in upper case) allowed in the innermost block; null
// when the word is unknown there.
const tagMACKEYWORD* FindMacroKeyword(std::string_view word, int contextId, int depthIndex);
// The list names the context, or 0xFFFF while the depth index is above 1.
bool KeywordAllowedInContext(const tagMACKEYWORD& keyword, int contextId, int depthIndex);
// The block check's test: the id of the block the line opens, or 0.
int BlockKeywordAt(std::string_view lineText, int contextId, int depthIndex);
