// GETMINFLASHLAYERINFO layer, $minimum, $pitch[, $other]: the smallest flash size of a layer (with
// the other side of the aperture that has it) and the smallest centre-to-centre distance between
// two of its flashes, in inches. The pitch comes from a sweep over the flashes sorted by x, which
// gives the same minimum as measuring every pair.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "apertures/Aperture.h"
#include "appsvc/Units.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "core/TPt.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"

std::int64_t SmallestFlashPitch(std::vector<TPt<int>> points)
{
    std::sort(points.begin(), points.end(), [](const TPt<int>& a, const TPt<int>& b) {
        return a.x != b.x ? a.x < b.x : a.y < b.y;
    });
    std::int64_t best = -1;
    for (size_t i = 0; i < points.size(); ++i)
        for (size_t j = i + 1; j < points.size(); ++j) {
            const std::int64_t dx = static_cast<std::int64_t>(points[j].x) - points[i].x;
            // Every later point lies at least dx away; a truncated distance never drops below it.
            if (best >= 0 && dx >= best)
                break;
            const std::int64_t dy = static_cast<std::int64_t>(points[j].y) - points[i].y;
            const auto d = static_cast<std::int64_t>(std::hypot(static_cast<double>(dx), static_cast<double>(dy)));
            if (best < 0 || d < best)
                best = d;
        }
    return best;
}

namespace flashinfo {
namespace {

double Inches(double db) { return FromDbUnits(db, false, 0); }

bool GetMinFlashLayerInfo(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(25, {kArgNumber, kVarReal});
    const int n = ParseMacroArguments(list, args);
    if (n < 3 || n > 4)
        MacroError(kMacroSyntax, "GETMINFLASHLAYERINFO needs a layer and two or three variables");
    const double number = list.params[0].number;
    CLayerTable* table = GetLayerTable();
    const double rounded = std::isfinite(number) ? static_cast<double>(RoundMacroValue(number)) : 0;
    if (!table || rounded < 1 || rounded > INT_MAX || !table->IsValidLayer(static_cast<int>(rounded) - 1, false))
        MacroError(kMacroSyntax, "GETMINFLASHLAYERINFO: invalid layer number");
    SetMacroStatus(0);
    CLayer* layer = table->GetLayer(static_cast<int>(rounded) - 1);
    std::vector<TPt<int>> points;
    std::int64_t minimum = -1, other = 0;
    for (std::int64_t i = 0; i < layer->GetSlotCount(); ++i) {
        const CItemSlot* slot = layer->GetSlot(i);
        if (!slot || !slot->HasLiveItem() || slot->item->GetType() != ITEM_FLASH)
            continue;
        const CDbItem* flash = slot->item;
        points.push_back(flash->GetLocation());
        const CAperture* ap = flash->GetAperture(flash->GetDCodeValue());
        if (!ap)
            continue;
        const std::int64_t x = ap->GetWidth(), y = ap->GetHeight();
        if (minimum < 0 || x < minimum) {
            minimum = x;
            other = y;
        } else if (x == minimum && y < other) {
            other = y;
        }
        if (y < minimum) {
            minimum = y;
            other = x;
        } else if (y == minimum && x < other) {
            other = x;
        }
    }
    const std::int64_t pitch = SmallestFlashPitch(points);
    const bool found = pitch >= 0 && minimum >= 0;
    SetRealVariable(list.params[1].variable, found ? Inches(static_cast<double>(minimum)) : 0);
    SetRealVariable(list.params[2].variable, found ? Inches(static_cast<double>(pitch)) : 0);
    if (n > 3)
        SetRealVariable(list.params[3].variable, found ? Inches(static_cast<double>(other)) : 0);
    SetMacroStatus(found ? 1 : 0);
    return true;
}

}  // namespace
}  // namespace flashinfo

void RegisterFlashInfoBodies() { AddMacroBody("GETMINFLASHLAYERINFO", flashinfo::GetMinFlashLayerInfo); }
