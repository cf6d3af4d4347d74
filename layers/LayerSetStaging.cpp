/*
 * Collects layer sets by name in one staging list and later hands them to a design's set list.
 * Reset picks the mode that decides what FindOrCreate makes. Commit gives the staged sets their
 * ids and passes them on, and Apply wraps it with the removal of the old sets and the navigator
 * update.
 */
#include "layers/LayerSetStaging.h"

#include <string>

#include "appsvc/Env.h"
#include "core/AsciiText.h"
#include "core/Session.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "layers/NavigatorUpdates.h"

void CLayerSetStaging::Clear() { m_sets.clear(); }

void CLayerSetStaging::Reset(int mode, STRID* owner)
{
    Clear();
    m_mode = mode;
    m_owner = owner;
}

CLayerSet* CLayerSetStaging::FindOrCreate(CLayerTable& design, const char* name)
{
    if (m_mode == kComposite || !name)
        return nullptr;
    for (const auto& s : m_sets)
        if (SameNoCase(s->GetNameText(), name))
            return s.get();
    std::unique_ptr<CLayerSet> set;
    if (m_mode == kDrill)
        set = std::make_unique<CDrillLayerSet>(&design);
    else
        set = std::make_unique<CLayerSet>(&design, m_mode == kPanel ? LSK_PANEL : LSK_NORMAL);
    set->name = StringId(name);
    m_sets.push_back(std::move(set));
    return m_sets.back().get();
}

void CLayerSetStaging::AddLayerToFirst(int layer)
{
    if (!m_sets.empty())
        m_sets.front()->AddLayer(layer);
}

void CLayerSetStaging::Commit(CLayerTable& design)
{
    if (m_mode == kComposite)
        return;
    CLayerSetList* list = design.GetLayerSets();
    if (!list)
        return;
    // The name is read through m_owner here, so the variable passed to Reset must still exist when
    // Commit runs.
    if (m_mode == kPanel && m_owner && *m_owner)
        list->RemoveByName(*m_owner);
    // Swapping first leaves m_sets empty before the raw pointers are handed over, so a second
    // Commit finds nothing to add.
    std::vector<std::unique_ptr<CLayerSet>> staged;
    staged.swap(m_sets);
    for (auto& set : staged) {
        if (set->id == 0)
            set->id = GetEnvironment().NextUniqueId(false);
        set->SyncIds(false);
        list->Add(set.release());
    }
    SetLayerSetsChanged(true);
}

void CLayerSetStaging::Apply(CLayerTable& design, int kind)
{
    // The old sets go before Commit, since staged sets of the same kind would otherwise be removed
    // with them.
    if (CLayerSetList* list = design.GetLayerSets())
        list->RemoveByKind(kind);
    Commit(design);
    UpdateNavigatorLayerSets();
    GetDesignEnv().Modified = 1;
}

CLayerSetStaging& LayerSetStaging()
{
    static CLayerSetStaging staging;
    static const int registered =
        RegisterSessionReset(SessionTier::Layers, "layers.layerSetStaging", [] { staging.Reset(CLayerSetStaging::kNormal); });
    (void)registered;
    return staging;
}
