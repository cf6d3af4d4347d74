/*
 * Works on two stack-up models, one just loaded and the design's own, and carries selected parts
 * from the first into the second. The structure check walks both models in step and is the test
 * for whether layers may be paired by position, which the impedance merge then does. That merge
 * copies entries and leaves the loaded model intact, while the entry replacement moves entries out
 * of it. Requirement sets are found by name on both sides.
 */
#include "layers/StackupMerge.h"

#include <vector>

#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/Stackup.h"

using namespace pxdb;

namespace {

// Both sides are yes/no tests: a compliance entry gives true, which matches sort 1 only. With sort
// 0 it gives true == false, so it is left out, while a note gives false == false and is taken.
bool InMergeSort(const CReqSetEntry* e, int sort) { return (e->GetKind() == kReqSetCompliance) == (sort == 1); }

const CLayer* DesignLayerNamed(STRID name)
{
    const CLayerTable* table = GetLayerTable();
    const char* text = name ? StringPtr(name) : nullptr;
    if (!table || !text)
        return nullptr;
    // The first layer with the name wins; a zero id or an id without text has already returned
    // null.
    for (int n = 0; n < table->GetCount(); ++n)
        if (const CLayer* l = table->GetLayer(n); l && l->LyrName == text)
            return l;
    return nullptr;
}

bool HasReqSetNamed(const CStackupBase& element, STRID name)
{
    for (const CReqSet* s : element.reqSets)
        if (s->name == name)
            return true;
    return false;
}

// Attaches only sets from the design's own list, never the loaded pointer. Since each attached set
// is at once found by HasReqSetNamed, a name that occurs twice in the loaded layer is attached
// once.
void MergeLayerRefs(CStackupLayer& loaded, CStackupLayer& design)
{
    for (const CReqSet* ref : loaded.reqSets) {
        if (HasReqSetNamed(design, ref->name))
            continue;
        CReqSet* target = FindReqSet(ref->name, false);
        if (!target) {
            const CLayer* layer = DesignLayerNamed(design.name);
            if (!layer || (layer->Type != LT_SILK_TOP && layer->Type != LT_SILK_BOT))
                return;
            // Copies, not the loaded set's entries: the load model deletes those.
            target = new CReqSet(ref->name);
            target->flags = ref->flags;
            for (const CReqSetEntry* e : ref->entries)
                if (CReqSetEntry* copy = CopyReqSetEntry(*e))
                    target->entries.AddTail(copy);
            DesignReqSets().AddTail(target);
        }
        design.reqSets.AddTail(target);
    }
}

}  // namespace

bool StackupStructureMatches(const CStackup* loaded, const CStackup* design)
{
    if (!loaded || !design || loaded->groups.GetCount() != design->groups.GetCount())
        return false;
    // The loaded iterators carry no end check of their own; the equal counts tested before each
    // loop keep them in range.
    auto lg = loaded->groups.begin();
    for (const CStackupGroup* dg : design->groups) {
        const CStackupGroup* g = *lg;
        ++lg;
        if (g->name != dg->name || g->layers.GetCount() != dg->layers.GetCount())
            return false;
        auto ll = g->layers.begin();
        for (const CStackupLayer* dl : dg->layers) {
            const CStackupLayer* l = *ll;
            ++ll;
            if (l->name != dl->name || l->sequence != dl->sequence)
                return false;
        }
    }
    return true;
}

void MergeImpedanceSpecs(CStackup* loaded, TList<CReqSet*>& loadedSets)
{
    // Entries go first, so that a set made here for a missing name is already found when the layer
    // references are merged below.
    for (CReqSet* s : loadedSets)
        for (const CReqSetEntry* e : s->entries) {
            if (e->GetKind() != kReqSetImpedance)
                continue;
            if (CReqSet* target = FindReqSet(s->name, true))
                if (CReqSetEntry* copy = CopyReqSetEntry(*e))
                    target->entries.AddTail(copy);
        }
    CStackup* design = DesignStackup();
    if (!loaded || !design)
        return;
    // Groups and layers are paired by position, not by name, so the result makes sense only for
    // stack-ups that StackupStructureMatches accepts. The end checks merely stop at the shorter
    // list.
    auto dg = design->groups.begin();
    for (CStackupGroup* g : loaded->groups) {
        if (dg == design->groups.end())
            break;
        auto dl = (*dg)->layers.begin();
        for (CStackupLayer* l : g->layers) {
            if (dl == (*dg)->layers.end())
                break;
            MergeLayerRefs(*l, **dl);
            ++dl;
        }
        ++dg;
    }
}

void ReplaceSpecEntries(STRID name, int sort, TList<CReqSet*>& loadedSets)
{
    CReqSet* design = FindReqSet(name, false);
    CReqSet* loaded = pxdb::FindReqSet(loadedSets, name, false);
    if (design) {
        // The survivors are gathered in a second list and swapped in, so the list being walked is
        // not changed while its entries are deleted.
        TList<CReqSetEntry*> kept;
        for (CReqSetEntry* e : design->entries) {
            if (InMergeSort(e, sort))
                delete e;
            else
                kept.AddTail(e);
        }
        design->entries.Swap(kept);
        if (!loaded && design->entries.IsEmpty()) {
            DeleteReqSet(design);
            return;
        }
    }
    if (!loaded)
        return;
    TList<CReqSetEntry*> stays;
    for (CReqSetEntry* e : loaded->entries) {
        if (!InMergeSort(e, sort)) {
            stays.AddTail(e);
            continue;
        }
        // The set is made only on the first entry of the sort, so a loaded set without such
        // entries adds no empty set to the design.
        if (!design) {
            design = new CReqSet(name);
            DesignReqSets().AddHead(design);
            if (CStackup* st = DesignStackup())
                st->reqSets.AddTail(design);
        }
        design->entries.AddTail(e);
    }
    // The moved entries now belong to the design's set. The loaded set must drop them, or both
    // models would hold the same pointers.
    loaded->entries.Swap(stays);
}

void CopyBoardInformation(const CStackup* loaded)
{
    CStackup* design = DesignStackup();
    if (!loaded || !design)
        return;
    auto copy = [](const CStackupBase& from, CStackupBase& to) {
        to.comment = from.comment;
        to.matDes = from.matDes;
        to.name = from.name;
        to.tolPlus = from.tolPlus;
        to.tolMinus = from.tolMinus;
    };
    // Only these five fields are copied; groups, layers and requirement sets of the design stay as
    // they are.
    copy(*loaded, *design);
    if (loaded->FirstGroup() && design->FirstGroup())
        copy(*loaded->FirstGroup(), *design->FirstGroup());
}
