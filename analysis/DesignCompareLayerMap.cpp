/*
 * Pairs layers of the current design with layers of another design, working on lists instead of a
 * window. The constructor builds the roots from the current design's layers that hold data, hangs
 * the external layers named by the caller's entries below them and puts the unnamed ones into the
 * list. After that an external layer moves between list and roots through MapTo and InsertSorted,
 * which keep the list in layer order. The caller's entries stay untouched until OnOK rewrites them
 * from the roots.
 */
#include "analysis/DesignCompareLayerMap.h"

#include <cstdlib>
#include <map>
#include <strings.h>

#include "analysis/LayerCompare.h"
#include "appsvc/Env.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/StackupEditorData.h"

namespace {

bool IsMapDataLayer(const CLayerTable* table, int n)
{
    return table && table->IsValidLayer(n, false) && !table->GetLayer(n)->IsEmpty(false);
}

// The text counts from 1 and the layer field from 0: layer 0 named "Top" becomes "1 Top".
// MapItemName and InsertSorted parse this text, so its form must stay. The number must be valid,
// since the layer is used unchecked.
tagMAPLAYERITEM MapItemOf(const CLayerTable& table, int n)
{
    const CLayer* layer = table.GetLayer(n);
    return {std::to_string(n + 1) + " " + layer->GetName(), LayerTypeIconIndex(layer->Type), n};
}

// The item's name: its text after the first blank.
const char* MapItemName(const tagMAPLAYERITEM& item)
{
    // Splitting at the first blank keeps blanks inside a name: "3 Inner Signal" gives "Inner
    // Signal". The result points into the item's text and lasts only as long as that.
    const size_t blank = item.text.find(' ');
    return blank == std::string::npos ? "" : item.text.c_str() + blank + 1;
}

int MapLayerType(const CLayerTable* table, int n)
{
    return table && table->IsValidLayer(n, false) ? table->GetLayer(n)->Type : -1;
}

}  // namespace

CDesignCompareLayerMapDialog::CDesignCompareLayerMapDialog(const CDesignCompareContext& other,
                                                           CLayerComparisonEntries& entries)
    : m_other(other), m_entries(entries)
{
    const CLayerTable* current = GetLayerTable();
    const CLayerTable* external = other.Layers();
    for (int n = 0; current && n < current->GetCount(); ++n) {
        if (!IsMapDataLayer(current, n))
            continue;
        tagMAPLAYERROOT root;
        root.item = MapItemOf(*current, n);
        for (const CLayerComparisonEntry& e : entries) {
            if (e.sourceLayer != n)
                continue;
            if (IsMapDataLayer(external, e.comparisonLayer))
                root.children.push_back(MapItemOf(*external, e.comparisonLayer));
            // The first entry for a layer decides, even if its external layer holds no data and
            // the root stays without a child.
            break;
        }
        m_roots.push_back(std::move(root));
    }
    for (int n = 0; external && n < external->GetCount(); ++n) {
        if (!IsMapDataLayer(external, n))
            continue;
        bool mapped = false;
        for (const CLayerComparisonEntry& e : entries)
            mapped = mapped || e.comparisonLayer == n;
        if (!mapped)
            m_list.push_back(MapItemOf(*external, n));
    }
}

std::string CDesignCompareLayerMapDialog::ExternalLabel() const
{
    return "External Layers (" + m_other.BaseName() + ")";
}

void CDesignCompareLayerMapDialog::InsertSorted(const tagMAPLAYERITEM& item)
{
    // Relies on the list being sorted already: with layers 0, 2 and 5 listed, layer 3 goes in
    // front of "6 ...", whose number less 1 is 5.
    auto at = m_list.begin();
    while (at != m_list.end() && std::atoi(at->text.c_str()) - 1 <= item.layer)
        ++at;
    m_list.insert(at, item);
}

void CDesignCompareLayerMapDialog::MapTo(int listIndex, int rootIndex)
{
    // Copied, because the erase below would invalidate a reference. Both indices must have been
    // checked by the caller.
    const tagMAPLAYERITEM item = m_list[static_cast<size_t>(listIndex)];
    m_list.erase(m_list.begin() + listIndex);
    tagMAPLAYERROOT& root = m_roots[static_cast<size_t>(rootIndex)];
    for (const tagMAPLAYERITEM& old : root.children)
        InsertSorted(old);
    root.children.clear();
    root.children.push_back(item);
    root.expanded = true;
    m_selected = rootIndex;
}

bool CDesignCompareLayerMapDialog::DropOnRoot(int listIndex, int rootIndex)
{
    if (listIndex < 0 || listIndex >= static_cast<int>(m_list.size()) || rootIndex < 0 ||
        rootIndex >= static_cast<int>(m_roots.size()))
        return false;
    MapTo(listIndex, rootIndex);
    return true;
}

bool CDesignCompareLayerMapDialog::DropBack(int rootIndex)
{
    // The range tests come first because the last test indexes the roots.
    if (rootIndex < 0 || rootIndex >= static_cast<int>(m_roots.size()) ||
        m_roots[static_cast<size_t>(rootIndex)].children.empty())
        return false;
    tagMAPLAYERROOT& root = m_roots[static_cast<size_t>(rootIndex)];
    InsertSorted(root.children.front());
    root.children.erase(root.children.begin());
    return true;
}

void CDesignCompareLayerMapDialog::Clear()
{
    for (size_t i = 0; i < m_roots.size(); ++i)
        if (!m_roots[i].children.empty())
            DropBack(static_cast<int>(i));
}

// Gives each list item in turn to the best free root of its type. A defined type scores 1, plus 1
// for the same name regardless of case, plus 1 for the same position among layers of that type;
// undefined types need the same name.
void CDesignCompareLayerMapDialog::AutoMap()
{
    const CLayerTable* current = GetLayerTable();
    const CLayerTable* external = m_other.Layers();
    std::map<int, int> externalCount;
    size_t i = 0;
    while (i < m_list.size()) {
        const tagMAPLAYERITEM& item = m_list[i];
        const int b = MapLayerType(external, item.layer);
        const int c = ++externalCount[b];
        std::map<int, int> internalCount;
        int best = -1;
        int bestScore = 0;
        for (size_t r = 0; r < m_roots.size(); ++r) {
            const tagMAPLAYERROOT& root = m_roots[r];
            const int t = MapLayerType(current, root.item.layer);
            // Counted before the skip, so mapped roots keep their position: the second external
            // item of a type (c = 2) still fits the second root (f = 1) once the first root is
            // taken.
            const int f = internalCount[t]++;
            if (!root.children.empty() || t != b)
                continue;
            const bool sameName = strcasecmp(MapItemName(root.item), MapItemName(item)) == 0;
            const int score = t == LT_UNDEFINED ? (sameName ? 1 : 0) : 1 + (sameName ? 1 : 0) + (c == f + 1 ? 1 : 0);
            // The strict comparison keeps the earlier root on a tie and rejects a score of 0; 3 is
            // the highest possible, so the search can stop there.
            if (score > bestScore) {
                best = static_cast<int>(r);
                bestScore = score;
                if (score == 3)
                    break;
            }
        }
        if (best >= 0)
            MapTo(static_cast<int>(i), best);  // the next item has moved into this place
        else
            ++i;
    }
}

void CDesignCompareLayerMapDialog::OnOK()
{
    const tagLayerCompareType& s = GetDesignEnv().LayerCompare;
    m_entries.clear();
    // Roots without a child yield no entry. Tolerance and value come from the current settings,
    // replacing whatever the old entries carried.
    for (const tagMAPLAYERROOT& root : m_roots)
        if (!root.children.empty())
            m_entries.push_back({root.item.layer, root.children.front().layer, s.Tolerance, s.Value});
}
