/*
 * Helpers that collect a layer's items, look up a property in a stored coupon, compare two stored
 * coupons and free a list of them. Names are compared as string table handles, not as text, and
 * the lookups return pointers to objects that still belong to the layer or the set.
 */
#include "coupons/CouponSpecTools.h"

#include "core/StringTable.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"

namespace pxtest {

std::vector<CDbItem*> ItemsOf(const CLayer* layer, int type)
{
    std::vector<CDbItem*> out;
    // A null layer or one without storage gives an empty result, so callers need no check of their
    // own.
    if (!layer || !layer->HasStorage())
        return out;
    for (int64_t i = 0; i < layer->GetSlotCount(); ++i) {
        const CItemSlot* slot = layer->GetSlot(i);
        if (slot && slot->item && slot->IsLive() && (type == 19 || slot->item->GetType() == type))
            out.push_back(slot->item);
    }
    return out;
}

const pxdb::CReqSetProperty* FindProp(const pxdb::CReqSet& set, const char* entry, const char* property)
{
    // The const_cast serves only to walk the list; nothing is changed through it.
    auto& entries = const_cast<TList<pxdb::CReqSetEntry*>&>(set.entries);
    for (auto it = entries.GetFirst(); it; ++it)
        if ((*it)->type == StringId(entry)) {
            for (auto p = (*it)->GetFirstProperty(); p; ++p)
                if ((*p)->name == StringId(property))
                    return *p;
            // The search ends with the first entry of that type, even if a later entry of the same
            // type has the property.
            return nullptr;
        }
    return nullptr;
}

bool SameReqSet(const pxdb::CReqSet& a, const pxdb::CReqSet& b)
{
    // With equal counts checked here, and again for each entry's properties, the paired loops
    // below end together and can't miss a surplus element.
    if (a.name != b.name || a.entries.GetCount() != b.entries.GetCount())
        return false;
    auto& ea = const_cast<TList<pxdb::CReqSetEntry*>&>(a.entries);
    auto& eb = const_cast<TList<pxdb::CReqSetEntry*>&>(b.entries);
    for (auto i = ea.GetFirst(), j = eb.GetFirst(); i && j; ++i, ++j) {
        const pxdb::CReqSetEntry& x = **i;
        const pxdb::CReqSetEntry& y = **j;
        if (x.GetKind() != y.GetKind() || x.type != y.type || x.properties.GetCount() != y.properties.GetCount())
            return false;
        auto& px = const_cast<TList<pxdb::CReqSetProperty*>&>(x.properties);
        auto& py = const_cast<TList<pxdb::CReqSetProperty*>&>(y.properties);
        // The walk goes pair by pair, so the same properties in another order count as different.
        for (auto p = px.GetFirst(), q = py.GetFirst(); p && q; ++p, ++q)
            if (!(**p == **q))
                return false;
    }
    return true;
}

void DeleteSets(TList<pxdb::CReqSet*>& sets)
{
    // Deletes the sets themselves while the list still holds their pointers, so the list must be
    // emptied afterwards and the caller must keep no pointer to a set.
    for (auto it = sets.GetFirst(); it; ++it)
        delete *it;
    sets.RemoveAll();
}

}  // namespace pxtest
