/*
 * Edits a working copy of the design's composites and writes it back only on OK. The constructor
 * sorts layer indexes into composites and a free list; the edit methods then move those indexes
 * between the model's own vectors and leave the layer table alone. A layer sits in at most one of
 * these lists, so each move pairs an insert with an erase. A bad index from the dialog returns
 * false and changes nothing. RunCompositeSetup ties it together: build the model, show it, then
 * pass the groups from Collect to the table.
 */
#include "shell/CompositeSetup.h"

#include <algorithm>
#include <charconv>

#include "appsvc/Messages.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

namespace {

constexpr unsigned kWarningStyle = 48;
constexpr int kMaxCompositeNumbers = 10000;

// The number after "Composite_" (its first ten characters); 0 when there is none.
int CompositeNumber(const char* name)
{
    const std::string_view text(name ? name : "");
    // Ten characters or fewer leave nothing after the prefix, and the check keeps the +10 below
    // inside the text. The prefix itself is not compared.
    if (text.size() <= 10)
        return 0;
    int n = 0;
    // Parsing stops at the first character that is not a digit, so "Composite_12b" gives 12;
    // "Composite_x" and a number too large for int give 0.
    const auto [ptr, ec] = std::from_chars(text.data() + 10, text.data() + text.size(), n);
    (void)ptr;
    return ec == std::errc() ? n : 0;
}

}  // namespace

CCompositeSetupModel::CCompositeSetupModel(const CLayerTable& design) : m_design(design)
{
    const int n = design.GetCount();
    m_polarity.assign(static_cast<size_t>(n), kDark);
    for (int i = 0; i < n; ++i) {
        const CLayer* layer = design.GetLayer(i);
        // Clear items outrank the layer's own polarity: such a layer is mixed even when Polarity
        // is 1.
        m_polarity[static_cast<size_t>(i)] = layer->HasClearItems() ? kMixed : (layer->Polarity == 1 ? kDark : kClear);
    }
    // Marks layers already placed. A layer named by two composite sets stays with the first, and a
    // repeat within one set is dropped.
    std::vector<bool> member(static_cast<size_t>(n), false);
    if (const CLayerSetList* sets = design.GetLayerSets())
        for (int s = 0; s < sets->GetCount(); ++s) {
            const CLayerSet* set = sets->GetAt(s);
            if (!set || set->kind != LSK_COMPOSITE)
                continue;
            Composite composite;
            composite.number = CompositeNumber(set->GetNameText());
            for (int layer : set->Members())
                if (layer >= 0 && layer < n && !member[static_cast<size_t>(layer)]) {
                    composite.members.push_back(layer);
                    member[static_cast<size_t>(layer)] = true;
                }
            m_composites.push_back(std::move(composite));
        }
    for (int i = 0; i < n; ++i) {
        const CLayer* layer = design.GetLayer(i);
        // A layer whose Key is not -1 and that no composite set named appears in neither list. The
        // loop leaves m_free ascending, which ReturnToList's binary search depends on.
        if (layer->Key == -1 && !layer->IsNCLayer() && !member[static_cast<size_t>(i)])
            m_free.push_back(i);
    }
}

int CCompositeSetupModel::Polarity(int layer) const
{
    // An index outside the table reads as dark rather than failing.
    return layer >= 0 && layer < static_cast<int>(m_polarity.size()) ? m_polarity[static_cast<size_t>(layer)] : kDark;
}

const char* CCompositeSetupModel::PolarityText(int polarity)
{
    return polarity == kClear ? "Clear" : polarity == kDark ? "Dark" : "Mixed";
}

std::string CCompositeSetupModel::CompositeText(int composite) const
{
    if (composite < 0 || composite >= static_cast<int>(m_composites.size()))
        return {};
    return "Composite_" + std::to_string(m_composites[static_cast<size_t>(composite)].number);
}

std::string CCompositeSetupModel::FreeText(int layer) const
{
    const CLayer* l = m_design.IsValidLayer(layer, false) ? m_design.GetLayer(layer) : nullptr;
    // Shown numbers count from 1: index 0 named "top" gives "1 top". An invalid index still gives
    // its number, with an empty name.
    return std::to_string(layer + 1) + " " + (l ? l->GetName() : "");
}

std::string CCompositeSetupModel::MemberText(int layer) const
{
    return FreeText(layer) + " (" + PolarityText(Polarity(layer)) + ")";
}

bool CCompositeSetupModel::AddToComposite(int layer, int composite, int before)
{
    // Searching the free list is also the membership test: a layer that is already in a composite,
    // or unknown, is refused here before any warning can show.
    const auto free = std::find(m_free.begin(), m_free.end(), layer);
    if (free == m_free.end() || composite < 0 || composite >= static_cast<int>(m_composites.size()))
        return false;
    if (Polarity(layer) == kMixed) {
        ShowMessage(kWarningStyle, "Warning", "Layers with item level polarity not allowed\nin layer based composite.");
        return false;
    }
    std::vector<int>& members = m_composites[static_cast<size_t>(composite)].members;
    // Any position outside the members, not just -1, means append.
    const auto at = before >= 0 && before < static_cast<int>(members.size()) ? members.begin() + before : members.end();
    members.insert(at, layer);
    m_free.erase(free);
    return true;
}

bool CCompositeSetupModel::ReturnToList(int composite, int member)
{
    if (composite < 0 || composite >= static_cast<int>(m_composites.size()))
        return false;
    std::vector<int>& members = m_composites[static_cast<size_t>(composite)].members;
    if (member < 0 || member >= static_cast<int>(members.size()))
        return false;
    const int layer = members[static_cast<size_t>(member)];
    members.erase(members.begin() + member);
    // Inserts at the sorted place, so the free list stays ascending: 3 returned to 0, 2, 5 gives
    // 0, 2, 3, 5. The polarity chosen for the layer is kept.
    m_free.insert(std::lower_bound(m_free.begin(), m_free.end(), layer), layer);
    return true;
}

bool CCompositeSetupModel::MoveMember(int composite, int member, int toComposite, int before)
{
    const int count = static_cast<int>(m_composites.size());
    if (composite < 0 || composite >= count || toComposite < 0 || toComposite >= count)
        return false;
    std::vector<int>& from = m_composites[static_cast<size_t>(composite)].members;
    if (member < 0 || member >= static_cast<int>(from.size()))
        return false;
    // Dropping a member on itself is no move, and the caller is told so.
    if (composite == toComposite && before == member)
        return false;
    const int layer = from[static_cast<size_t>(member)];
    // Within one composite this is the same vector as the source, so the erase below also shifts
    // the target positions.
    std::vector<int>& to = m_composites[static_cast<size_t>(toComposite)].members;
    // The place is taken before the member leaves, so that a move within one composite lands
    // before the item the user dropped it on.
    int at = before >= 0 && before < static_cast<int>(to.size()) ? before : static_cast<int>(to.size());
    // Removing an earlier member shifts the target down by one. Moving member 0 of A B C D before
    // member 2 turns 2 into 1: the erase leaves B C D and the insert gives B A C D.
    if (composite == toComposite && member < at)
        --at;
    from.erase(from.begin() + member);
    to.insert(to.begin() + std::min(at, static_cast<int>(to.size())), layer);
    return true;
}

bool CCompositeSetupModel::SetPolarity(int layer, bool dark)
{
    if (layer < 0 || layer >= static_cast<int>(m_polarity.size()))
        return false;
    m_polarity[static_cast<size_t>(layer)] = dark ? kDark : kClear;
    return true;
}

int CCompositeSetupModel::NewComposite()
{
    int n = 1;
    // Takes the first gap: with 1 and 3 in use the new composite is 2. It is still appended at the
    // end, so list order need not follow the numbers.
    for (; n <= kMaxCompositeNumbers; ++n)
        if (std::none_of(m_composites.begin(), m_composites.end(), [n](const Composite& c) { return c.number == n; }))
            break;
    m_composites.push_back(Composite{n, {}});
    return static_cast<int>(m_composites.size()) - 1;
}

bool CCompositeSetupModel::DeleteComposite(int composite)
{
    if (composite < 0 || composite >= static_cast<int>(m_composites.size()))
        return false;
    // Each call removes the first member, so index 0 is right until the list is empty. This must
    // come before the erase below, or the layers would be in neither list.
    while (!m_composites[static_cast<size_t>(composite)].members.empty())
        ReturnToList(composite, 0);
    m_composites.erase(m_composites.begin() + composite);
    return true;
}

CCompositeGroups CCompositeSetupModel::Collect() const
{
    CCompositeGroups groups;
    for (const Composite& composite : m_composites) {
        CCompoData& group = groups.FindOrAddGroup(composite.number - 1);
        group.members.clear();
        // Only clear gives 0; a mixed layer is passed on as dark.
        for (int layer : composite.members)
            group.members.push_back({layer, Polarity(layer) != kClear ? 1 : 0});
    }
    return groups;
}

bool RunCompositeSetup(CLayerTable& design)
{
    CCompositeSetupModel model(design);
    IWindowDialogs* dialogs = WindowDialogs();
    // A missing dialog port is treated like Cancel: the design has not been touched yet.
    if (!dialogs || !dialogs->ShowCompositeSetup(model))
        return false;
    model.Collect().ApplyToLayerTable(design);
    AutoRedraw();
    return true;
}
