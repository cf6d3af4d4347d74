// The selection lines shared by the editing blocks: which item types, D-codes, tools, layers and
// polarity the block's command takes, and whether a window takes the items crossing its edge.
// Inside SELECTGROUP they fill the select-group command's filter, elsewhere the current filter
// that the editing commands read. HILIDCODE's GO highlights what that filter finds.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "layers/LayerTable.h"
#include "macro/Keywords.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroShell.h"
#include "model/Browse.h"
#include "model/DbItem.h"

namespace selectionlines {
namespace {

constexpr int kSelectGroupBlock = 0xB009;
constexpr int kHighlightBlock = 0xB011;
constexpr int kExpandCustomsBlock = 0xB06A;

// Window and Window +Xing of the filter's mode word.
constexpr std::uint32_t kModeWindow = 2;
constexpr std::uint32_t kModeWindowCrossing = 4;

// Every block whose command reads a selection.
constexpr int kSelectionBlocks[] = {0xB009, 0xB00A, kHighlightBlock, 0xB036, 0xB045, 0xB05D, 0xB05F, 0xB061,
                                    0xB063, 0xB064, 0xB065, 0xB067, 0xB068, 0xB069, kExpandCustomsBlock,
                                    0xB06B, 0xB06C, 0xB06E, 0xB06F, 0xB073, 0xB075, 0xB076, 0xB078, 0xB079};

CSelectFilter& Filter()
{
    return InnermostMacroContext().id == kSelectGroupBlock ? GroupSelectFilter() : CurrentSelectFilter();
}

// "COPY: Invalid 'DCODE' value" with the name of the block the line is in.
// Outside a run nothing stops; the line then leaves the filter as it was.
bool BadValue(const tagMACKEYWORD& k)
{
    const tagMACKEYWORD* opener = InnermostMacroContext().opener;
    MacroError(kMacroSyntax, std::string(opener ? opener->keyword : "SELECT") + ": Invalid '" + k.keyword + "' value");
    return false;
}

template <int Type>
bool TypeFlag(const tagMACKEYWORD&, std::string_view args)
{
    std::vector<int>& kinds = Filter().kinds;
    if (kinds.size() < static_cast<size_t>(kFilterKinds))
        kinds.resize(kFilterKinds, 0);
    kinds[Type] = FirstMacroSetting(args).truth ? 1 : 0;
    return true;
}

bool IsItemType(std::int64_t t) { return (t >= ITEM_FLASH && t <= ITEM_SLOT) || (t >= ITEM_INSTANCE && t <= ITEM_MILL_CIRCLE); }

// ADDTYPES and REMOVETYPES: item type codes ($$DBFLASH ... $$DBMILLCIRCLE); every value is checked
// before any is applied.
template <int On>
bool Types(const tagMACKEYWORD& k, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(kMaxMacroArguments + 1, {kArgNumber});
    const int n = ParseMacroArguments(list, args);
    if (n < 1)
        return BadValue(k);
    std::vector<int> types;
    for (int i = 0; i < n; ++i) {
        const double v = list.params[static_cast<size_t>(i)].number;
        if (!std::isfinite(v) || v != std::trunc(v) || !IsItemType(static_cast<std::int64_t>(v)))
            return BadValue(k);
        types.push_back(static_cast<int>(v));
    }
    std::vector<int>& kinds = Filter().kinds;
    if (kinds.size() < static_cast<size_t>(kFilterKinds))
        kinds.resize(kFilterKinds, 0);
    for (int t : types)
        kinds[static_cast<size_t>(t)] = On;
    return true;
}

// BOUNDARY yes: a window takes the items that cross its edge too; no: only those inside it. In
// item, group or layer mode there is no window to change.
bool Boundary(const tagMACKEYWORD&, std::string_view args)
{
    CSelectFilter& f = Filter();
    const bool crossing = FirstMacroSetting(args).truth;
    if (f.mode & (kModeWindow | kModeWindowCrossing))
        f.mode = (f.mode & ~(kModeWindow | kModeWindowCrossing)) | (crossing ? kModeWindowCrossing : kModeWindow);
    return true;
}

bool IsListText(std::string_view s)
{
    bool digit = false;
    for (char c : s) {
        if (std::isdigit(static_cast<unsigned char>(c)))
            digit = true;
        else if (c != ',' && c != ':' && c != ' ' && c != '\t')
            return false;
    }
    return digit;
}

// The list text of DCODE, TOOL and LAYER: a list as the recorder writes it ("10,12:15"), a quoted
// text ("All", "10:12") or numbers and variables, each a whole number from 0 to `max`. Anything
// else stops the macro.
bool ListText(const tagMACKEYWORD& k, std::string_view args, int max, std::string& text)
{
    constexpr size_t kTextMax = 512;
    const std::string_view raw = TrimMacroText(args);
    if (IsListText(raw)) {
        if (raw.size() > kTextMax)
            return BadValue(k);
        // Every number of the list must be in range, as a single one must.
        std::string number;
        for (size_t i = 0; i <= raw.size(); ++i) {
            if (i < raw.size() && std::isdigit(static_cast<unsigned char>(raw[i]))) {
                number += raw[i];
                continue;
            }
            if (!number.empty() && (number.size() > 6 || std::stoi(number) > max))
                return BadValue(k);
            number.clear();
        }
        text = std::string(raw);
        return true;
    }
    tagMACPARAMLIST list = MacroArgs(kMaxMacroArguments + 1, {kArgAnyGiven});
    const int n = ParseMacroArguments(list, args);
    if (n < 1)
        return BadValue(k);
    text.clear();
    for (int i = 0; i < n; ++i) {
        const tagMACPARAM& p = list.params[static_cast<size_t>(i)];
        if (!text.empty())
            text += ",";
        if ((p.kind & 7) == kVarString || p.kind == kArgQuoted) {
            if (p.value.size() > kTextMax)
                return BadValue(k);
            text += p.value;
            continue;
        }
        const double v = p.number;
        if (!std::isfinite(v) || v != std::trunc(v) || v < 0 || v > max)
            return BadValue(k);
        text += std::to_string(static_cast<int>(v));
    }
    return text.size() <= kTextMax || BadValue(k);
}

// DCODE: the D-codes the command takes ("All", 0 or an empty text: every one).
bool DCode(const tagMACKEYWORD& k, std::string_view args)
{
    std::string text;
    if (ListText(k, args, kFilterDCodes - 1, text))
        Filter().SetDCodesFromText(text);
    return true;
}

// TOOL: the NC tools, in the same way.
bool Tool(const tagMACKEYWORD& k, std::string_view args)
{
    std::string text;
    if (ListText(k, args, kFilterTools - 1, text))
        Filter().SetToolsFromText(text);
    return true;
}

// LAYER: layers from 1 ("1,3:5"); 0 or "All" every layer. A number past the layer table stops the
// macro.
bool Layer(const tagMACKEYWORD& k, std::string_view args)
{
    CLayerTable* table = GetLayerTable();
    const int count = table ? table->GetCount() : 0;
    std::string text;
    if (!ListText(k, args, kFilterLayers, text))
        return true;
    const std::string_view t = TrimMacroText(text);
    if (t == "0")
        text = "All";
    std::vector<int> layers;
    ParseLayerText(text, layers, 0, table);
    if (!t.empty() && (t[0] != 'A' && t[0] != 'a'))
        for (int i = count; i < static_cast<int>(layers.size()); ++i)
            if (layers[static_cast<size_t>(i)] && !BadValue(k))
                return true;
    CSelectFilter& f = Filter();
    f.layers = layers;
    f.oneLayerOnly = 0;
    return true;
}

// POLARITY: "Dark", "Clear" or "Both" (the first letter, any case), or 0 dark, 1 clear, 2 both.
bool Polarity(const tagMACKEYWORD& k, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    if (!s.given)
        return BadValue(k) || true;
    int which = -1;
    if (s.isText) {
        const char c = s.text.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(s.text[0])));
        which = c == 'D' ? 0 : c == 'C' ? 1 : c == 'B' ? 2 : -1;
    } else if (s.number == 0 || s.number == 1 || s.number == 2) {
        which = static_cast<int>(s.number);
    }
    if (which < 0)
        return BadValue(k) || true;
    CSelectFilter& f = Filter();
    f.darkWanted = which != 1 ? 1 : 0;
    f.clearWanted = which != 0 ? 1 : 0;
    return true;
}

// HILIDCODE's GO: the items the current filter finds are highlighted; $STATUS their number.
bool HighlightGo(const tagMACKEYWORD&, std::string_view)
{
    SetMacroStatus(MacroShell().HighlightByDcode());
    return true;
}

// DCEXPAND's GO: the custom flashes of the filter's D-codes on its layers become plain items;
// $STATUS their number.
bool ExpandGo(const tagMACKEYWORD&, std::string_view)
{
    SetMacroStatus(MacroShell().ExpandCustoms());
    return true;
}

}  // namespace
}  // namespace selectionlines

std::string_view TrimMacroText(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

using namespace selectionlines;

void RegisterSelectionBodies()
{
    struct tagLINE {
        const char* keyword;
        MacroBody body;
    };
    const tagLINE lines[] = {
        {"FLASHES", TypeFlag<ITEM_FLASH>},
        {"DRAWS", TypeFlag<ITEM_DRAW>},
        {"ARCS", TypeFlag<ITEM_ARC>},
        {"POLYS", TypeFlag<ITEM_POLY>},
        {"TEXT", TypeFlag<ITEM_TEXT>},
        {"DRILLS", TypeFlag<ITEM_DRILL>},
        {"SLOTS", TypeFlag<ITEM_SLOT>},
        {"DRILLCIRCLES", TypeFlag<ITEM_DRILLED_CIRCLE>},
        {"DRILLTEXT", TypeFlag<ITEM_DRILLED_TEXT>},
        {"MILLPATHS", TypeFlag<ITEM_MILL_PATH>},
        {"MILLCIRCLES", TypeFlag<ITEM_MILL_CIRCLE>},
        {"ADDTYPES", Types<1>},
        {"REMOVETYPES", Types<0>},
        {"BOUNDARY", Boundary},
        {"DCODE", DCode},
        {"TOOL", Tool},
        {"LAYER", Layer},
        {"POLARITY", Polarity},
    };
    // Only where the keyword table lets the line stand in the block.
    for (const int block : kSelectionBlocks)
        for (const tagLINE& l : lines) {
            const tagMACKEYWORD* k = FindMacroKeyword(l.keyword, block, 1);
            if (k && !IsBlockKeywordId(k->id))
                AddBlockBody(block, l.keyword, l.body);
        }
    AddBlockBody(kHighlightBlock, "GO", HighlightGo);
    AddBlockBody(kExpandCustomsBlock, "GO", ExpandGo);
}
