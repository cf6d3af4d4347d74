/*
 * Keeps the design's stack-up and its requirement sets in one function-local state and edits the
 * two together. The stack-up and its layers hold plain pointers to sets in the requirement set
 * list, so a set is detached or found unreferenced before it is deleted. Bulk deletions collect
 * their targets before changing the list, and removals and insertions in a group build a second
 * list and swap it in. A design layer joins the first group at the place its layer number gives
 * it, and the stack-up layers after it are renumbered.
 */
#include "layers/Stackup.h"

#include <memory>
#include <vector>

#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTableListener.h"
#include "layers/LayerTypes.h"

using namespace pxdb;

namespace {

struct tagSTACKUPSTATE {
    std::unique_ptr<CStackup> stackup;
    TList<CReqSet*> reqSets;
    // The stack-up goes first, because its lists point to the requirement sets deleted after it.
    void Clear()
    {
        stackup.reset();
        reqSets.DeleteAllObjects();
    }
};

tagSTACKUPSTATE& StackupState()
{
    static tagSTACKUPSTATE state;
    // Registered once, on the first use of the state; the lambda needs no capture because state is
    // static.
    static const int reset = RegisterSessionReset(SessionTier::Layers, "layers.stackup", [] { state.Clear(); });
    (void)reset;
    return state;
}

}  // namespace

CStackup* DesignStackup() { return StackupState().stackup.get(); }

void SetDesignStackup(CStackup* stackup)
{
    // Passing the present stack-up again must do nothing: unique_ptr::reset with its own pointer
    // would delete the object and keep the dangling pointer.
    if (StackupState().stackup.get() != stackup)
        StackupState().stackup.reset(stackup);
}

CStackup* ReleaseDesignStackup() { return StackupState().stackup.release(); }

TList<CReqSet*>& DesignReqSets() { return StackupState().reqSets; }

void ResetDesignStackup() { StackupState().Clear(); }

std::string& StackupTempFileSlot()
{
    static CSessionValue<std::string> path(SessionTier::Layers, "layers.stackupTempPath");
    return *path;
}

CReqSet* FindReqSet(STRID name, bool create) { return pxdb::FindReqSet(DesignReqSets(), name, create); }

CReqSet* AttachReqSetToStackup(STRID name)
{
    CReqSet* reqSet = FindReqSet(name, true);
    CStackup* st = DesignStackup();
    if (reqSet && st && !st->References(reqSet))
        st->reqSets.AddTail(reqSet);
    return reqSet;
}

bool IsReqSetReferenced(const CReqSet* reqSet)
{
    const CStackup* st = DesignStackup();
    return st && st->IsReqSetReferenced(reqSet);
}

CReqSetEntry* FindReqSetEntry(CStackupBase* element, int kind, STRID type, bool create)
{
    return element ? element->FindReqSetEntry(kind, type, create, DesignReqSets()) : nullptr;
}

void RemoveReqSetEntries(STRID reqSetName, int kind, STRID type)
{
    if (CReqSet* reqSet = FindReqSet(reqSetName, false))
        reqSet->RemoveEntries(kind, type);
}

void DeleteReqSet(CReqSet* reqSet)
{
    if (!reqSet)
        return;
    // Runs until neither call finds a reference, since several elements can refer to the same set;
    // a pointer left behind would dangle after the delete below.
    if (CStackup* st = DesignStackup())
        while (st->RemoveReqSetRef(reqSet) || st->IsReqSetReferenced(reqSet)) {}
    DesignReqSets().RemoveValue(reqSet);
    delete reqSet;
}

bool RemoveLayerFromStackup(const CLayer* layer)
{
    CStackup* st = DesignStackup();
    if (!st || !layer)
        return false;
    if (layer->LyrName.empty())
        return false;
    const char* name = layer->LyrName.c_str();
    const STRID id = StringPresent(name);
    std::vector<CStackupLayer*> removed;
    for (CStackupGroup* g : st->groups) {
        TList<std::string> refs;
        for (std::string& r : g->cadLayerRefs)
            if (r != name)
                refs.AddTail(r);
        g->cadLayerRefs.Swap(refs);
        TList<CStackupLayer*> kept;
        for (CStackupLayer* l : g->layers) {
            // The id is tested first so that a zero id does not match stack-up layers without a
            // name.
            if (id && l->name == id)
                removed.push_back(l);
            else
                kept.AddTail(l);
        }
        g->layers.Swap(kept);
    }
    // The layers are out of their groups by now, so IsReqSetReferenced sees just the remaining
    // users. RemoveValue gates the delete, so a set shared by two removed layers is deleted once.
    for (CStackupLayer* l : removed) {
        for (CReqSet* reqSet : l->reqSets)
            if (!st->IsReqSetReferenced(reqSet) && DesignReqSets().RemoveValue(reqSet))
                delete reqSet;
        delete l;
    }
    return !removed.empty();
}

void DeleteImpedanceReqSet(CReqSet* reqSet)
{
    if (!reqSet)
        return;
    reqSet->RemoveEntries(kReqSetImpedance, 0);
    if (reqSet->entries.IsEmpty() && DesignStackup())
        DeleteReqSet(reqSet);
}

void DeleteImpedanceReqSets()
{
    // Collected first, because DeleteImpedanceReqSet can take sets out of the list being walked.
    std::vector<CReqSet*> found;
    for (CReqSet* s : DesignReqSets())
        if (s->HasImpedanceEntry())
            found.push_back(s);
    for (CReqSet* s : found)
        DeleteImpedanceReqSet(s);
}

void DeleteCouponReqSets()
{
    std::vector<CReqSet*> found;
    for (CReqSet* s : DesignReqSets())
        if (s->IsCouponReqSet())
            found.push_back(s);
    for (CReqSet* s : found)
        DeleteReqSet(s);
}

// ---- a design layer joining the stack-up ----------------------------------------------------

int CLayer::AddToStackup(int thickness, const char* material, const char* colour, const char* layerFunction)
{
    // Returns 0 without a name, stack-up or group, 1 when the group already has the layer (nothing
    // is changed then, Function included), and 2 after adding it.
    const char* name = LyrName.c_str();
    CStackup* st = DesignStackup();
    if (LyrName.empty() || !st)
        return 0;
    CStackupGroup* group = st->FirstGroup();
    if (!group)
        return 0;
    const STRID id = StringId(name);
    auto inGroup = [group](STRID layerName) -> CStackupLayer* {
        if (!layerName)
            return nullptr;
        for (CStackupLayer* l : group->layers)
            if (l->name == layerName)
                return l;
        return nullptr;
    };
    if (inGroup(id))
        return 1;

    // Before the stack-up layer of the nearest following design layer that has one.
    CStackupLayer* before = nullptr;
    if (const CLayerTable* table = GetOwner())
        for (int n = GetNumber() + 1; n < table->GetCount() && !before; ++n)
            if (const CLayer* next = table->GetLayer(n))
                before = inGroup(StringPresent(next->LyrName));

    auto* added = new CStackupLayer(name, thickness, 0, 0, 0, nullptr);
    if (before) {
        TList<CStackupLayer*> ordered;
        bool shifting = false;
        // For example, with sequences 1, 2, 3 and before at 2, the new layer takes 2 and the old 2
        // and 3 become 3 and 4.
        for (CStackupLayer* l : group->layers) {
            if (l == before) {
                added->sequence = l->sequence;
                ordered.AddTail(added);
                shifting = true;
            }
            if (shifting)
                ++l->sequence;
            ordered.AddTail(l);
        }
        group->layers.Swap(ordered);
    } else {
        added->sequence = group->layers.IsEmpty() ? 1 : group->layers.GetTail()->value->sequence + 1;
        group->layers.AddTail(added);
    }

    CReqSetEntry* entry = FindReqSetEntry(added, kReqSetGeneral, StringId("MATERIAL"), true);
    if (entry) {
        entry->DeleteProperties();
        if (material && *material) {
            CReqSetProperty p;
            p.text = StringId(material);
            entry->AddProperty(p);
        }
        if (colour && *colour)
            static_cast<CGeneralReqSetEntry*>(entry)->SetColorName(colour);
    }
    if (layerFunction && *layerFunction)
        Function = ParseLayerFunction(layerFunction);
    return 2;
}
