// Layer queries of the macro language: is a layer empty or free, the first layer of a type, the
// first free layer, and the compaction of the layer table. Layer numbers count from 1.
#include <climits>
#include <cstdint>
#include <string>

#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"

namespace layerqueries {
namespace {

// Each handler parses its argument text if it takes one, asks the design's layer table, and
// answers through the macro status; GetFreeLayer also writes a macro variable. Macros count layers
// from 1 and the table from 0, so numbers shift by one on the way in and out. The handlers return
// true even when the answer is no, and hand invalid numbers to MacroError. No state is kept here
// between calls.
constexpr int kLastLayerType = 20;

// The 1-based layer number of the line as a layer of the design; another number stops the macro
// with the keyword's text.
CLayer* LayerArgument(std::string_view args, const char* name)
{
    tagMACPARAMLIST list = MacroArgs(1, {kArgNumber});
    ParseMacroArguments(list, args);
    const std::int64_t n = RoundMacroValue(list.params[0].number);
    CLayerTable* table = GetLayerTable();
    // The range is tested on the 64-bit value before the cast; otherwise 4294967297 could narrow
    // to index 0 and pass as layer 1.
    if (!table || n < 1 || n > INT_MAX || !table->IsValidLayer(static_cast<int>(n - 1), false))
        MacroError(kMacroSyntax, std::string(name) + " - invalid layer number specfied: " +
                                     std::to_string(n < INT_MIN ? INT_MIN : n > INT_MAX ? INT_MAX : n));
    return table ? table->GetLayer(static_cast<int>(n - 1)) : nullptr;
}

bool IsEmptyLayer(const tagMACKEYWORD&, std::string_view args)
{
    const CLayer* layer = LayerArgument(args, "IsEmptyLayer");
    SetMacroStatus(layer && layer->IsEmpty(true) ? 1 : 0);
    return true;
}

bool IsFreeLayer(const tagMACKEYWORD&, std::string_view args)
{
    const CLayer* layer = LayerArgument(args, "IsFreeLayer");
    // Stricter than IsEmptyLayer: an empty layer that is still in use gives 1 there and 0 here.
    SetMacroStatus(layer && layer->IsUnused() && layer->IsEmpty(true) ? 1 : 0);
    return true;
}

bool GetLayerFromType(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(1, {kArgNumber});
    ParseMacroArguments(list, args);
    const std::int64_t type = RoundMacroValue(list.params[0].number);
    // Type 20 is accepted and 21 is an error, while an accepted type that no layer has just gives
    // status 0.
    if (type < 0 || type > kLastLayerType)
        MacroError(kMacroSyntax, "GETLAYERFROMTYPE - invalid layer type specfied: " +
                                     std::to_string(type < INT_MIN ? INT_MIN : type > INT_MAX ? INT_MAX : type));
    // Zero can mean "none" because reported numbers start at 1. A match at index 4 sets 5, which
    // also ends the loop, so the lowest matching layer wins.
    int found = 0;
    if (const CLayerTable* table = GetLayerTable())
        for (int i = 0; i < table->GetCount() && !found; ++i)
            if (table->IsValidLayer(i, false) && table->GetLayer(i)->Type == type)
                found = i + 1;
    SetMacroStatus(found);
    return true;
}

bool GetFreeLayer(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(1, {kVarReal | kArgMustExist});
    ParseMacroArguments(list, args);
    CLayerTable* table = GetLayerTable();
    CLayer* layer = table ? table->GetFreeLayer(true) : nullptr;
    // Without a table or a free layer the variable is overwritten with 0, so it never keeps an
    // older number.
    SetRealVariable(list.params[0].variable, layer ? layer->GetNumber() + 1 : 0);
    SetMacroStatus(layer ? 1 : 0);
    return true;
}

bool CompactLayerTable(const tagMACKEYWORD&, std::string_view)
{
    CLayerTable* table = GetLayerTable();
    SetMacroStatus(table && table->CompactLayers(true) ? 1 : 0);
    return true;
}

}  // namespace
}  // namespace layerqueries

void RegisterLayerQueryBodies()
{
    AddMacroBody("ISEMPTYLAYER", layerqueries::IsEmptyLayer);
    AddMacroBody("ISFREELAYER", layerqueries::IsFreeLayer);
    AddMacroBody("GETLAYERFROMTYPE", layerqueries::GetLayerFromType);
    AddMacroBody("GETFREELAYER", layerqueries::GetFreeLayer);
    AddMacroBody("COMPACTLAYERTABLE", layerqueries::CompactLayerTable);
}
