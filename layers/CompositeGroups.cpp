/*
 * Keeps composite groups as lists of layer indices and turns them into a new order of the layer
 * table. BuildFromLayerSets reads the groups from the table, the dialogs edit them, Order computes
 * which record goes to which slot, and ApplyToLayerTable carries that out. The member indices
 * refer to the table as it stood before applying, so the groups no longer describe it once records
 * have moved.
 */
#include "layers/CompositeGroups.h"

#include <algorithm>
#include <memory>

#include "appsvc/Env.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"

bool CCompoData::IsContiguous() const
{
    if (members.empty())
        return true;
    const auto [low, high] = std::minmax_element(members.begin(), members.end(),
                                                 [](const auto& a, const auto& b) { return a.layer < b.layer; });
    // Compares the span with the count, whatever the application order: 3, 5, 4 spans 5 - 3 + 1 =
    // 3 and has three members, while 3, 5 spans 3 with two. It presumes that no layer is listed
    // twice.
    return static_cast<size_t>(high->layer - low->layer + 1) == members.size();
}

// The returned reference points into m_groups, so it holds only until another group is appended.
CCompoData& CCompositeGroups::FindOrAddGroup(int32_t group)
{
    for (CCompoData& g : m_groups)
        if (g.group == group)
            return g;
    m_groups.push_back(CCompoData{group, {}});
    return m_groups.back();
}

bool CCompositeGroups::IsMember(int32_t layer) const { return GroupOf(layer, nullptr) != nullptr; }

const CCompoData* CCompositeGroups::GroupOf(int32_t layer, const CCompoLyrInfo** member) const
{
    for (const CCompoData& g : m_groups)
        for (const CCompoLyrInfo& m : g.members)
            if (m.layer == layer) {
                if (member)
                    *member = &m;
                return &g;
            }
    return nullptr;
}

bool CCompositeGroups::AddMember(int32_t layer, bool dark)
{
    if (m_groups.empty() || IsMember(layer))
        return false;
    m_groups.back().members.push_back({layer, dark ? 1 : 0});
    return true;
}

int CCompositeGroups::BuildFromLayerSets(const CLayerTable& table)
{
    Clear();
    const CLayerSetList* sets = table.GetLayerSets();
    for (int i = 0; sets && i < sets->GetCount(); ++i) {
        const CLayerSet* set = sets->GetAt(i);
        // Sets of another kind and invalid sets yield no group. A usable set yields one even when
        // none of its layers qualifies.
        if (!set || set->kind != LSK_COMPOSITE || !set->IsValid())
            continue;
        CCompoData& group = FindOrAddGroup(static_cast<int32_t>(set->id));
        for (int n : set->Members()) {
            const CLayer* layer = table.IsValidLayer(n, false) ? table.GetLayer(n) : nullptr;
            // The group is already part of m_groups, so IsMember also sees the layers just added
            // to it. A layer in several sets therefore stays with the first.
            if (layer && !IsMember(n))
                group.members.push_back({n, layer->Polarity == 1 ? 1 : 0});
        }
    }
    return static_cast<int>(m_groups.size());
}

bool CCompositeGroups::IsContiguous() const
{
    return std::all_of(m_groups.begin(), m_groups.end(), [](const CCompoData& g) { return g.IsContiguous(); });
}

std::vector<int> CCompositeGroups::Order(int n) const
{
    // -1 marks a slot that no record has claimed; ApplyToLayerTable refuses an order that still
    // holds one.
    std::vector<int> order(static_cast<size_t>(std::max(n, 0)), -1);
    auto valid = [n](int layer) { return layer >= 0 && layer < n; };
    if (IsContiguous()) {
        for (const CCompoData& g : m_groups) {
            if (g.members.empty())
                continue;
            // A contiguous group keeps its place: its members fill the slots from its lowest layer
            // on, in application order. With five layers and the group 3, 1, 2 the order is 0, 3,
            // 1, 2, 4.
            int slot = std::min_element(g.members.begin(), g.members.end(), [](const auto& a, const auto& b) {
                           return a.layer < b.layer;
                       })->layer;
            for (const CCompoLyrInfo& m : g.members)
                if (valid(m.layer) && valid(slot))
                    order[static_cast<size_t>(slot++)] = m.layer;
        }
        for (int i = 0; i < n; ++i)
            if (!IsMember(i))
                order[static_cast<size_t>(i)] = i;
    } else {
        // Once one group has gaps, all groups move to the front and the other layers follow in
        // their old order. With five layers and the group 4, 1 the order is 4, 1, 0, 2, 3.
        int k = 0;
        for (const CCompoData& g : m_groups)
            for (const CCompoLyrInfo& m : g.members)
                if (valid(m.layer) && k < n)
                    order[static_cast<size_t>(k++)] = m.layer;
        for (int i = 0; i < n && k < n; ++i)
            if (!IsMember(i))
                order[static_cast<size_t>(k++)] = i;
    }
    return order;
}

void CCompositeGroups::ApplyToLayerTable(CLayerTable& table) const
{
    const int n = table.GetCount();
    std::vector<int> order = Order(n);
    // A member listed twice or out of range would leave a slot empty: such a list is not applied.
    std::vector<bool> taken(static_cast<size_t>(n), false);
    // The whole order is checked before the first write, so a refused list leaves the table
    // untouched.
    for (int from : order) {
        if (from < 0 || taken[static_cast<size_t>(from)])
            return;
        taken[static_cast<size_t>(from)] = true;
    }
    // Scratch records share each layer's storage; slot i then takes record order[i]'s.
    std::vector<std::unique_ptr<CLayer>> scratch;
    // The records are permuted, so a slot may be overwritten before its old record has been placed
    // elsewhere. The copies keep all old records readable until the second loop is done.
    scratch.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        auto copy = std::make_unique<CLayer>(0, &table, i);
        copy->Assign(*table.GetLayer(i));
        scratch.push_back(std::move(copy));
    }
    for (int i = 0; i < n; ++i) {
        const int from = order[static_cast<size_t>(i)];
        CLayer* slot = table.GetLayer(i);
        slot->Assign(*scratch[static_cast<size_t>(from)]);
        const CCompoLyrInfo* member = nullptr;
        // Membership is looked up by the old index `from`, not by the slot, because the groups
        // still use the old numbering.
        if (const CCompoData* group = GroupOf(from, &member)) {
            slot->Type = LT_COMPOSITE;
            slot->Polarity = member->dark ? 1 : 0;
            slot->Key = group->group;
        } else if (slot->Type == LT_COMPOSITE) {
            slot->Type = LT_UNDEFINED;
            slot->Polarity = 1;
            slot->Key = -1;
        }
    }
    for (auto& copy : scratch) {
        // The table's records hold the storage now.
        copy->DropStorage();
        // Has to happen before the copies are destroyed, since they still refer to storage that
        // the table's records now use.
        copy->flags |= LF_BORROWED;
    }
    scratch.clear();
    table.RenumberLayers();
    for (int i = 0; i < n; ++i)
        table.GetLayer(i)->modified = 1;
    GetDesignEnv().Modified = 1;
    // The sets are rebuilt last, when type, group number and layer numbering are all in their new
    // state.
    if (CLayerSetList* sets = table.GetLayerSets())
        sets->BuildCompositeSets(true);
}
