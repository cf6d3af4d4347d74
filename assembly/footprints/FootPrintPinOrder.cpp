// Putting a part's flashes into its footprint's pin order.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartRecord.h"
#include "core/TPt.h"
#include "core/Transform.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"

namespace {

// An item without a layer counts as not on the bottom, so its footprint is placed unmirrored.
bool OnBottomSide(const CDbItem& item)
{
    const CLayer* layer = item.GetLayer();
    if (!layer)
        return false;
    const int type = layer->Type;
    return type == LT_BOTTOM || type == LT_SILK_BOT || type == LT_MASK_BOT || type == LT_PASTE_BOT;
}

// Twice the centre of the points' extents (keeps the half unit of an odd width).
TPt<int64_t> DoubledCentre(const std::vector<TPt<int>>& points)
{
    // The points must not be empty, because front() seeds the extents.
    int64_t x1 = points.front().x, x2 = x1, y1 = points.front().y, y2 = y1;
    for (const TPt<int>& p : points) {
        x1 = std::min<int64_t>(x1, p.x);
        x2 = std::max<int64_t>(x2, p.x);
        y1 = std::min<int64_t>(y1, p.y);
        y2 = std::max<int64_t>(y2, p.y);
    }
    return TPt<int64_t>(x1 + x2, y1 + y2);
}

}  // namespace

// Places the pins at the given angle, shifts them so that the centre of their extents meets that
// of the flashes, and lets each pin in turn take the nearest free flash within the tolerance. The
// list is replaced only after every pin has found one, so on false it is unchanged. A footprint
// without pins leaves it alone and returns true.
bool CFootPrint::OrderFlashesByPins(std::vector<CDbItem*>& flashes, int angle) const
{
    if (pins.empty())
        return true;
    std::vector<TPt<int>> centres;
    // Maps an index in centres back to the flash's index in the list, since null entries are
    // skipped.
    std::vector<size_t> places;
    for (size_t i = 0; i < flashes.size(); ++i)
        if (flashes[i]) {
            centres.push_back(PartItemCentre(*flashes[i]));
            places.push_back(i);
        }
    // Past this check both point lists are non-empty, which DoubledCentre needs.
    if (centres.size() < pins.size())
        return false;
    const CDbItem* first = flashes[places.front()];
    const bool mirror = OnBottomSide(*first) && !NoBottomMirroring();
    const CTransform place(TPt<int>(0, 0), angle, mirror, false);
    std::vector<TPt<int>> placed;
    placed.reserve(pins.size());
    for (const CPin& pin : pins) {
        TPt<int> p = pin.GetLocation(true);
        place.Transform(p);
        placed.push_back(p);
    }
    const TPt<int64_t> pinCentre = DoubledCentre(placed), flashCentre = DoubledCentre(centres);
    const int64_t dx2 = flashCentre.x - pinCentre.x, dy2 = flashCentre.y - pinCentre.y;
    // Distances are measured in doubled units to match the doubled centres, so the squared reach
    // is four times the squared tolerance. With a tolerance of 10 it is 400, and a flash exactly
    // 10 units off in x gives 20 * 20 = 400 and still counts.
    const int64_t reach2 = 4 * static_cast<int64_t>(tolerance) * tolerance;
    std::vector<bool> used(centres.size());
    std::vector<CDbItem*> ordered;
    ordered.reserve(flashes.size());
    for (const TPt<int>& p : placed) {
        size_t best = centres.size();
        int64_t bestD = std::numeric_limits<int64_t>::max();
        for (size_t j = 0; j < centres.size(); ++j) {
            if (used[j])
                continue;
            const int64_t ex = 2 * static_cast<int64_t>(centres[j].x) - (2 * static_cast<int64_t>(p.x) + dx2);
            const int64_t ey = 2 * static_cast<int64_t>(centres[j].y) - (2 * static_cast<int64_t>(p.y) + dy2);
            const int64_t d = ex * ex + ey * ey;
            // On equal distances the earlier flash stays.
            if (d <= reach2 && d < bestD) {
                bestD = d;
                best = j;
            }
        }
        if (best == centres.size())
            return false;
        used[best] = true;
        ordered.push_back(flashes[places[best]]);
    }
    // Flashes no pin took follow in their own order, then the empty entries.
    for (size_t j = 0; j < centres.size(); ++j)
        if (!used[j])
            ordered.push_back(flashes[places[j]]);
    // Restores the original length, with one null for each null entry that was skipped.
    ordered.resize(flashes.size(), nullptr);
    flashes = std::move(ordered);
    return true;
}
