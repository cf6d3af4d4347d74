// The LAYERSETS block and its CREATE blocks: CREATE n starts a view/edit (0), blind/buried (1) or
// composite (2) set, NAME and LAYER fill it, and CREATE's END adds it to the design's layer sets.
// Another kind starts nothing, and the lines up to its END then have no set to fill.
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

#include "appsvc/ServicePorts.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"

namespace layersets {
namespace {

constexpr int kLayerSetsBlock = 0xB070;
constexpr int kCreateBlock = 0xB084;

// Whether the CREATE block open now started a set.
bool& Started()
{
    static CSessionValue<bool> started(SessionTier::Commands, "macro.layerSetStarted", false);
    return *started;
}

bool Open(const tagMACKEYWORD&, std::string_view)
{
    // Sets an earlier run left unfinished are not this block's.
    ClearLayerSetBuild();
    Started() = false;
    return true;
}

bool Create(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    const std::int64_t n = RoundMacroValue(s.number);
    Started() = false;
    CLayerTable* table = GetLayerTable();
    if (!table || !s.given || s.isText)
        return true;
    const int kinds[] = {LSK_NORMAL, LSK_DRILL, LSK_COMPOSITE};
    if (n < 0 || n > 2)
        return true;
    StartLayerSetBuild(*table, kinds[n]);
    Started() = LayerSetBeingBuilt() != nullptr;
    return true;
}

CLayerSet* Filled() { return Started() ? LayerSetBeingBuilt() : nullptr; }

bool Name(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(1, {kArgText});
    ParseMacroArguments(list, args);
    if (list.params[0].value.empty())
        MacroError(kMacroSyntax, "Invalid NAME parameter");
    if (CLayerSet* set = Filled())
        set->name = StringId(list.params[0].value.c_str());
    return true;
}

// LAYER n: a layer of the design, from 1; a layer named twice is one member.
bool Layer(const tagMACKEYWORD&, std::string_view args)
{
    const std::int64_t n = RoundMacroValue(FirstMacroSetting(args).number);
    const CLayerTable* table = GetLayerTable();
    if (!table || n < 1 || n > INT_MAX || !table->IsValidLayer(static_cast<int>(n - 1), false))
        MacroError(kMacroSyntax, "Invalid layer specified.");
    CLayerSet* set = Filled();
    if (!set)
        return true;
    const int layer = static_cast<int>(n - 1);
    for (int m : set->Members())
        if (m == layer)
            return true;
    set->AddLayer(layer);
    return true;
}

bool End(const tagMACKEYWORD&, std::string_view)
{
    CLayerTable* table = GetLayerTable();
    if (table && Started()) {
        FinishLayerSetBuild(*table);
        ColorBarChanged(true);
    } else {
        ClearLayerSetBuild();
    }
    Started() = false;
    return true;
}

}  // namespace
}  // namespace layersets

void RegisterLayerSetBodies()
{
    AddMacroBody("LAYERSETS", layersets::Open);
    AddBlockBody(layersets::kLayerSetsBlock, "CREATE", layersets::Create);
    AddBlockBody(layersets::kCreateBlock, "NAME", layersets::Name);
    AddBlockBody(layersets::kCreateBlock, "LAYER", layersets::Layer);
    AddBlockBody(layersets::kCreateBlock, "END", layersets::End);
}
