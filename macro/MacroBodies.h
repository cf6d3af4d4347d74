#pragma once
// The keyword bodies: one operation carries out a parsed line.

#include <string_view>

#include "macro/Keywords.h"

// Carries out one line; false ends the running macro.
bool ExecuteMacroKeyword(const tagMACKEYWORD& keyword, std::string_view arguments);

// The bodies of each family register here, by keyword text (top-level objects) before the first run.
using MacroBody = bool (*)(const tagMACKEYWORD& keyword, std::string_view arguments);
void RegisterControlBodies();
void RegisterTextBodies();
void RegisterFileBodies();
void RegisterDesktopBodies();
void RegisterPrintBodies();
void RegisterConversionBodies();
void AddMacroBody(const char* keyword, MacroBody body);
// A body for a keyword inside one block (by the block's id): the block's parameter keywords and GO.
void AddBlockBody(int blockId, const char* keyword, MacroBody body);
// A block keyword runs when it has a body of its own or its block has sub-keyword bodies.
bool IsMacroBlockBuilt(const tagMACKEYWORD& keyword);
