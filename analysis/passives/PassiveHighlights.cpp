/*
 * Gathers a passive layer's flashes, and for linked resistors their bars, into an entry of one of
 * three session lists and shows it as a highlight in the analysis view. The view is given the
 * address of the entry's own item list, and that address later proves that the highlight slot
 * still belongs to the entry. An entry therefore has to be unregistered before its items are
 * cleared or it is destroyed. HighlightPassives builds or rebuilds an entry and then moves the
 * view; the removal functions first take the entry off its list and then unregister it.
 */
#include "analysis/passives/PassiveHighlights.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "analysis/AnalysisView.h"
#include "appsvc/ServicePorts.h"
#include "core/Session.h"
#include "core/TRct.h"
#include "core/Viewport.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/PassiveLinks.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/Highlights.h"
#include "model/ItemStore.h"

namespace {

// Held through shared_ptr in the lists, so that inserting or erasing other entries does not move
// the items the view points to. A slot of -1 means no registered highlight.
struct tagPASSIVEHIGHLIGHT {
    uint32_t layerId = 0;
    int slot = -1;
    CDbSelectedList items;
};

// Newest entries first, as each build puts a new one at the head.
using PassiveHighlightList = std::vector<std::shared_ptr<tagPASSIVEHIGHLIGHT>>;

// Indexed by the value of PassiveList, so the array's size and order have to follow that enum.
std::array<PassiveHighlightList, 3>& Lists()
{
    static CSessionValue<std::array<PassiveHighlightList, 3>> v(SessionTier::Domain, "passives.highlightLists");
    return *v;
}

PassiveHighlightList& ListOf(PassiveList list) { return Lists()[static_cast<size_t>(list)]; }

// The pointer holds only while the entry stays in its list.
tagPASSIVEHIGHLIGHT* FindEntry(PassiveList list, uint32_t layerId)
{
    for (const auto& e : ListOf(list))
        if (e->layerId == layerId)
            return e.get();
    return nullptr;
}

// The entry's drawing leaves the highlight table (when the slot still holds it).
void Unregister(tagPASSIVEHIGHLIGHT& e)
{
    IAnalysisView& view = AnalysisView();
    if (e.slot >= 0 && view.IsHighlightProcData(e.slot, &e.items)) {
        view.RemoveHighlightProc(e.slot);
        view.AutoRedraw();
    }
    // Reset even when the slot was no longer this entry's, so that a second call does nothing.
    e.slot = -1;
}

// Items are noted by store slot, not by pointer, and the box grows to hold each one. Duplicates
// are not filtered: a bar linked by two resistors is listed twice.
void Append(tagPASSIVEHIGHLIGHT& e, CDbItem& item, TRct<int>& box)
{
    e.items.push_back(CDbSelectedItem{0, item.GetStoreSlot()});
    box.Cover(PassiveFlashBox(item));
}

// Null when the layer has no owner or passive info, when the id is 0, or when the table has no
// layer of that id.
CLayer* ConductiveLayerOf(CLayer& passive)
{
    CLayerTable* table = passive.GetOwner();
    const uint32_t id = passive.HasPassiveInfo() ? passive.GetPassiveInfo()->EPCondLyr : 0;
    return table && id ? table->FindLayerById(id) : nullptr;
}

}  // namespace

TRct<int> PassiveFlashBox(const CDbItem& item)
{
    if (item.GetType() != ITEM_FLASH)
        return item.GetExtents();
    const TPt<int> at = item.GetLocation();
    // Starts as a single point and stays one when the flash gives no sized halves.
    TRct<int> r(at.x, at.y, at.x, at.y);
    int hw = 0, hh = 0;
    if (static_cast<const CDbFlash&>(item).SizedHalves(hw, hh))
        r.Inflate(hw, hh);
    return r;
}

bool HighlightPassives(CLayer& layer, PassiveList list)
{
    if (!IsPassiveType(layer.Type))
        return false;
    CLayer* conductive = ConductiveLayerOf(layer);
    // Both refusals come before the lists are touched, so a refused call leaves an earlier entry
    // and its highlight as they were.
    if (list == PassiveList::Valid && !conductive)
        return false;
    tagPASSIVEHIGHLIGHT* e = FindEntry(list, layer.ID);
    if (e) {
        // Unregistered while its items are still whole, since the view refers to this same list.
        Unregister(*e);
        e->items.clear();
    } else {
        auto made = std::make_shared<tagPASSIVEHIGHLIGHT>();
        made->layerId = layer.ID;
        e = made.get();
        PassiveHighlightList& l = ListOf(list);
        l.insert(l.begin(), std::move(made));
    }
    TRct<int> box = TRct<int>::Empty();
    for (int64_t i = 0, n = layer.GetSlotCount(); i < n; ++i) {
        CItemSlot* slot = layer.GetSlot(i);
        if (!slot || !slot->HasLiveItem() || slot->item->GetType() != ITEM_FLASH)
            continue;
        CDbItem& flash = *slot->item;
        const bool marked = (flash.GetFlags() & IF_EMBEDDED_PASSIVE) != 0;
        switch (list) {
        case PassiveList::Valid: {
            CDbItem* bar1 = marked ? GetBar(&flash, "EPTBar1UId", "EPTBar1Idx") : nullptr;
            CDbItem* bar2 = bar1 ? GetBar(&flash, "EPTBar2UId", "EPTBar2Idx") : nullptr;
            // A resistor is listed only with both bars: if one does not resolve, neither the flash
            // nor the other bar is added.
            if (bar2) {
                Append(*e, *bar1, box);
                Append(*e, *bar2, box);
                Append(*e, flash, box);
            }
            break;
        }
        case PassiveList::Invalid:
            // PassiveLinksExist decides here, while the valid list looks up the bars itself.
            if (marked && !PassiveLinksExist(&flash))
                Append(*e, flash, box);
            break;
        case PassiveList::NonPassive:
            if (!marked)
                Append(*e, flash, box);
            break;
        }
    }
    // The slot is -1 at this point, for a new entry and a rebuilt one alike, so an empty entry
    // stays unregistered and the view does not move.
    if (e->items.empty())
        return true;
    IAnalysisView& view = AnalysisView();
    e->slot = view.AddHighlightProc(&e->items, &QueryHighlightColor());
    box.Inflate(kPassiveHighlightMargin);
    if (list == PassiveList::Valid) {
        // The bars are seen only with their layer shown.
        if (conductive->Visibility == 0) {
            conductive->SetVisible(1, false);
            ColorBarChanged(false);
        }
        view.SetViewWindow(box);
    } else if (RectFillsView(box, 40)) {
        // Here the view keeps its place, and the new highlight is drawn at once instead of through
        // a change of window.
        view.CallHighlightProc(e->slot, kHighlightOwnColour, 1, RopCopyPen);
    } else {
        view.SetViewWindow(box);
    }
    return true;
}

bool IsPassivesHighlighted(const CLayer& layer, PassiveList list) { return FindEntry(list, layer.ID) != nullptr; }

// Points into the entry itself: a rebuild empties and refills the same list, and a removal ends
// it.
const CDbSelectedList* PassiveHighlightItems(const CLayer& layer, PassiveList list)
{
    const tagPASSIVEHIGHLIGHT* e = FindEntry(list, layer.ID);
    return e ? &e->items : nullptr;
}

void RemovePassivesHighlight(const CLayer& layer, PassiveList list)
{
    PassiveHighlightList& l = ListOf(list);
    const auto it = std::find_if(l.begin(), l.end(), [&](const auto& e) { return e->layerId == layer.ID; });
    if (it == l.end())
        return;
    // Out of the list first: the redraw of the unregistering must not find it.
    const std::shared_ptr<tagPASSIVEHIGHLIGHT> e = *it;
    // The shared_ptr copy keeps the entry alive past the erase, as Unregister still needs the
    // address of its items.
    l.erase(it);
    Unregister(*e);
}

// Takes an id rather than a layer, and a list without an entry for it is passed over so that the
// others are still searched.
void RemovePassiveHighlights(uint32_t layerId)
{
    for (PassiveHighlightList& l : Lists()) {
        const auto it = std::find_if(l.begin(), l.end(), [&](const auto& e) { return e->layerId == layerId; });
        if (it == l.end())
            continue;
        const std::shared_ptr<tagPASSIVEHIGHLIGHT> e = *it;
        l.erase(it);
        Unregister(*e);
    }
}

void CPassiveHighlightEntries::RemovePassiveEntries(CLayer* layer)
{
    if (layer)
        RemovePassiveHighlights(layer->ID);
}

CPassiveHighlightEntries& PassiveHighlightEntries()
{
    static CPassiveHighlightEntries entries;
    return entries;
}
