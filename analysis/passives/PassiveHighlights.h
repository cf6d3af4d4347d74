// The three highlight lists of the passive layers that the navigator's embedded-passive branch
// switches: per layer the linked resistors with both their bars, the marked flashes whose links
// do not resolve, and the flashes without the mark. A layer has at most one entry in each list,
// named by its unique id; an entry whose build found nothing stays (the navigator shows it
// checked) without a registered highlight. A cleared layer's entries go (the layer calls
// through IEmbeddedPassives).
#pragma once

#include <cstdint>

#include "core/TRct.h"
#include "layers/EmbeddedPassives.h"
#include "model/Browse.h"

class CDbItem;
class CLayer;

enum class PassiveList : int { Valid = 0, Invalid = 1, NonPassive = 2 };

// Around what a build highlights before the view is fitted to it (0.1 inch).
constexpr int kPassiveHighlightMargin = 254000;

// A flash with its aperture round its location (other items their extents), whatever the
// extents switch says: what the passives highlight and zoom to.
TRct<int> PassiveFlashBox(const CDbItem& item);

// Builds (or rebuilds) the layer's entry in the list and shows it; false on a layer that is not
// passive, or for the valid list without an existing conductive layer.
bool HighlightPassives(CLayer& layer, PassiveList list);
bool IsPassivesHighlighted(const CLayer& layer, PassiveList list);
// Drops the layer's entry from the list (and its highlight).
void RemovePassivesHighlight(const CLayer& layer, PassiveList list);
// From all three lists.
void RemovePassiveHighlights(uint32_t layerId);
// The items of the layer's entry (null without one).
const CDbSelectedList* PassiveHighlightItems(const CLayer& layer, PassiveList list);

// The lists as the layer's port: a cleared layer's entries go.
class CPassiveHighlightEntries final : public IEmbeddedPassives {
public:
    void RemovePassiveEntries(CLayer* layer) override;
};
CPassiveHighlightEntries& PassiveHighlightEntries();
