#include "layers/PassiveLinks.h"

#include <memory>

#include "core/Port.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"

namespace {

constinit TPort<IPassiveDesignators, CNullPassiveDesignators> designatorPort;

STRID Name(const char* text) { return StringId(text); }

const char* const kBar1Uid = "EPTBar1UId";
const char* const kBar1Idx = "EPTBar1Idx";
const char* const kBar2Uid = "EPTBar2UId";
const char* const kBar2Idx = "EPTBar2Idx";
const char* const kRefDes = "EPRefDes";
const char* const kPassiveLayer = "EPPassiveLyrId";
const char* const kResistorUid = "EPResistorUId";

bool Flagged(const CDbItem* item) { return item && (item->GetFlags() & IF_EMBEDDED_PASSIVE) != 0; }

bool IntProp(const CDbItem* item, const char* name, int32_t& value)
{
    const CPropertyList* props = item->GetPropertyList();
    const CUserProp* p = props ? props->Find(Name(name)) : nullptr;
    if (!p || !p->HasValue())
        return false;
    value = p->GetInteger();
    return true;
}

CLayer* PassiveLayerOf(const CDbItem* item)
{
    CLayer* layer = item ? item->GetLayer() : nullptr;
    return layer && IsPassiveType(layer->Type) ? layer : nullptr;
}

CLayerTable* DesignOf(const CDbItem* item)
{
    CLayer* layer = item ? item->GetLayer() : nullptr;
    return layer ? layer->GetOwner() : nullptr;
}

// The copper layer that the passive layer's link names.
CLayer* CopperLayerOf(CLayer* passive)
{
    if (!passive || !passive->HasPassiveInfo() || !passive->GetOwner())
        return nullptr;
    return passive->GetOwner()->FindLayerById(passive->GetPassiveInfo()->EPCondLyr);
}

// Replaces a stored item with a changed copy made by `change`.
template <class F>
void Replace(CDbItem* item, F change)
{
    CLayer* layer = item ? item->GetLayer() : nullptr;
    if (!layer)
        return;
    std::unique_ptr<CDbItem> copy(item->Clone());
    change(*copy);
    layer->UpdateItem(item, copy.get(), true, false, true);
}

void RemoveProps(CDbItem& item, std::initializer_list<const char*> names)
{
    if (CPropertyList* props = item.GetPropertyList())
        for (const char* n : names)
            props->Remove(Name(n));
}

bool IsLiveAt(CLayer* layer, int32_t index, const CDbItem*& out)
{
    CItemSlot* slot = index >= 0 ? layer->GetSlot(index) : nullptr;
    out = slot && slot->HasLiveItem() ? slot->item : nullptr;
    return out != nullptr;
}

void UnlinkPassiveImpl(CDbItem* item, bool itemForm)
{
    bool first = true;
    // Each turn either stops or moves from a bar to its element.
    for (int turn = 0; turn < 2 && Flagged(item); ++turn, first = false) {
        if (PassiveLayerOf(item)) {
            if (CDbItem* bar = GetBar(item, kBar1Uid, kBar1Idx))
                ClearResistorLink(bar);
            if (CDbItem* bar = GetBar(item, kBar2Uid, kBar2Idx))
                ClearResistorLink(bar);
            if (itemForm && first)
                ClearResistor(item);
            else
                ClearBarLinks(item);
            return;
        }
        CDbItem* resistor = GetResistorOfBar(item);
        if (!resistor) {
            ClearResistorLink(item);
            return;
        }
        item = resistor;
    }
}

}  // namespace

IPassiveDesignators::~IPassiveDesignators() = default;
IPassiveDesignators& PassiveDesignators() { return designatorPort.Get(); }
void SetPassiveDesignators(IPassiveDesignators* designators) { designatorPort.Install(designators); }

bool LinkResistor(CDbItem* resistor, CDbItem* bar1, CDbItem* bar2, const std::string& refDes)
{
    CLayer* passive = PassiveLayerOf(resistor);
    CLayer* copper = CopperLayerOf(passive);
    if (!copper || !bar1 || !bar2 || bar1->GetLayer() != copper || bar2->GetLayer() != copper)
        return false;
    const int32_t resistorUid = static_cast<int32_t>(resistor->GetUniqueId());
    CDbItem* bars[2] = {bar1, bar2};
    int32_t barUid[2], barIdx[2];
    for (int i = 0; i < 2; ++i) {
        barUid[i] = static_cast<int32_t>(bars[i]->GetUniqueId());
        barIdx[i] = bars[i]->GetStoreIndex();
        Replace(bars[i], [&](CDbItem& c) {
            c.SetFlag(IF_EMBEDDED_PASSIVE);
            c.EnsurePropertyList()->SetInteger(Name(kPassiveLayer), static_cast<int32_t>(passive->ID));
            c.EnsurePropertyList()->SetInteger(Name(kResistorUid), resistorUid);
        });
    }
    std::string designator = refDes;
    if (designator.empty()) {
        const CPropertyList* props = resistor->GetPropertyList();
        if (!props || !props->Find(Name(kRefDes)))
            designator = PassiveDesignators().NextFreeDesignator(passive->GetOwner());
    }
    Replace(resistor, [&](CDbItem& c) {
        c.SetFlag(IF_EMBEDDED_PASSIVE);
        CPropertyList* props = c.EnsurePropertyList();
        props->SetInteger(Name(kBar1Uid), barUid[0]);
        props->SetInteger(Name(kBar1Idx), barIdx[0]);
        props->SetInteger(Name(kBar2Uid), barUid[1]);
        props->SetInteger(Name(kBar2Idx), barIdx[1]);
        if (!designator.empty())
            props->SetString(Name(kRefDes), StringId(designator.c_str()));
    });
    return true;
}

CDbItem* GetResistorOfBar(const CDbItem* bar)
{
    int32_t layerId = 0, uid = 0;
    CLayerTable* design = DesignOf(bar);
    if (!Flagged(bar) || !design || !IntProp(bar, kPassiveLayer, layerId) || !IntProp(bar, kResistorUid, uid))
        return nullptr;
    CLayer* passive = design->FindLayerById(static_cast<uint32_t>(layerId));
    const int index = passive ? passive->FindItemByUID(uid) : -1;
    const CDbItem* found = nullptr;
    if (index < 0 || !IsLiveAt(passive, index, found) || found->GetType() != ITEM_FLASH)
        return nullptr;
    return const_cast<CDbItem*>(found);
}

CDbItem* GetBar(CDbItem* resistor, const char* uidName, const char* idxName)
{
    CLayer* copper = Flagged(resistor) ? CopperLayerOf(PassiveLayerOf(resistor)) : nullptr;
    int32_t uid = 0, index = -1;
    if (!copper || !IntProp(resistor, uidName, uid))
        return nullptr;
    IntProp(resistor, idxName, index);
    const CDbItem* found = nullptr;
    if (IsLiveAt(copper, index, found)) {
        int32_t foundUid = 0;
        if (IntProp(found, "$$UID", foundUid) && foundUid == uid)
            return const_cast<CDbItem*>(found);
    }
    const int current = copper->FindItemByUID(uid);
    if (current < 0 || !IsLiveAt(copper, current, found))
        return nullptr;
    // The hint is refreshed on the stored element itself (no change of its contents).
    resistor->EnsurePropertyList()->SetInteger(Name(idxName), current);
    return const_cast<CDbItem*>(found);
}

bool PassiveLinksExist(CDbItem* item)
{
    if (!Flagged(item))
        return false;
    if (!PassiveLayerOf(item))
        return GetResistorOfBar(item) != nullptr;
    return GetBar(item, kBar1Uid, kBar1Idx) && GetBar(item, kBar2Uid, kBar2Idx);
}

void ClearBarLinks(CDbItem* resistor)
{
    Replace(resistor, [](CDbItem& c) { RemoveProps(c, {kBar1Uid, kBar1Idx, kBar2Uid, kBar2Idx}); });
}

void ClearResistorLink(CDbItem* bar)
{
    Replace(bar, [](CDbItem& c) {
        RemoveProps(c, {kResistorUid, kPassiveLayer});
        c.ClearFlag(IF_EMBEDDED_PASSIVE);
    });
}

void ClearResistor(CDbItem* resistor)
{
    Replace(resistor, [](CDbItem& c) {
        RemoveProps(c, {kRefDes, kBar1Uid, kBar1Idx, kBar2Uid, kBar2Idx});
        c.ClearFlag(IF_EMBEDDED_PASSIVE);
    });
}

void UnlinkPassive(CDbItem* item) { UnlinkPassiveImpl(item, false); }

void UnlinkPassiveItem(CDbItem* item) { UnlinkPassiveImpl(item, true); }
