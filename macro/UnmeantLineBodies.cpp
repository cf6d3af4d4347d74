// Block lines the keyword table lets stand but whose commands here have no setting for them:
// ADDSLOT's SLOTBOTTOM (Add Slot keeps a width, a depth and its corners, no bottom) and MILL's
// ADDPLUNGE, EXPLODECUSTOMS, PRIORITY and TABSIZE (neither the mill settings nor the NC export's
// mill output have them). Each is read and bounded like any setting; a value that
// asks for nothing (no, 0, empty) is what the command does anyway, and any other value is logged as
// having changed nothing, so a recorded or foreign macro runs on instead of stopping.
#include <cmath>
#include <string>
#include <string_view>

#include "appsvc/LogList.h"
#include "macro/Keywords.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroState.h"

namespace unmeantlines {
namespace {

bool Unmeant(const tagMACKEYWORD& k, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    const tagMACKEYWORD* opener = InnermostMacroContext().opener;
    const std::string block = opener ? opener->keyword : "";
    if (!s.isText && !std::isfinite(s.number))
        MacroError(kMacroSyntax, block + ": Invalid '" + k.keyword + "' value");
    const bool asksForSomething = s.given && (s.isText ? !s.text.empty() && s.truth : s.number != 0);
    if (asksForSomething)
        AddLogLine(block + " " + k.keyword + ": the command has no such setting here; the line changed nothing.",
                   LOG_WARNING);
    return true;
}

struct tagUNMEANT {
    const char* block;
    const char* keyword;
};
constexpr tagUNMEANT kLines[] = {
    {"ADDSLOT", "SLOTBOTTOM"}, {"MILL", "ADDPLUNGE"}, {"MILL", "EXPLODECUSTOMS"},
    {"MILL", "PRIORITY"},      {"MILL", "TABSIZE"},
};

}  // namespace
}  // namespace unmeantlines

void RegisterUnmeantLineBodies()
{
    for (const unmeantlines::tagUNMEANT& l : unmeantlines::kLines) {
        const tagMACKEYWORD* opener = FindMacroKeyword(l.block, kContextMacro, 1);
        if (!opener || !IsBlockKeywordId(opener->id))
            continue;
        // A line another body already serves keeps it.
        if (FindMacroKeyword(l.keyword, opener->id, 2))
            AddBlockBodyUnlessServed(opener->id, l.keyword, unmeantlines::Unmeant);
    }
}
