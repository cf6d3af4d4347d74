/*
 * Builds the rows of the layer choice, applies clicks to them and hands back the chosen layer
 * numbers. SelectLayers makes a model from the table and the caller's list, shows it through the
 * installed window and overwrites the list only when the window returns true. The rows form one
 * flat list in which a member row names its set by row index, so rows must not be reordered. Set
 * rows keep pointers into the table's set list, so those sets must live until Result has run.
 */
#include "layers/LayerSelect.h"

#include <algorithm>

#include "core/Port.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"

namespace {

class CNullLayerSelectWindow final : public ILayerSelectWindow {
public:
    bool ShowLayerSelect(CLayerSelectModel&) override { return false; }
};

// Wiring: set once by the composition root (or a test), never reset with the session.
constinit TPort<ILayerSelectWindow, CNullLayerSelectWindow> layerSelectPort;

int SelectIcon(const CLayer& l)
{
    // Types outside 0 to 19 take the nearest end, so the icon stays within 2 to 21; type 5 gives
    // 7.
    return l.IsUnused() ? 1 : 2 + std::clamp(l.Type, 0, 19);
}

std::string SelectLabel(const CLayer& l)
{
    return "L" + std::to_string(l.number + 1) + ":" + l.GetName();
}

bool InSelection(const std::vector<int>& list, int n)
{
    return std::find(list.begin(), list.end(), n) != list.end();
}

}  // namespace

ILayerSelectWindow::~ILayerSelectWindow() = default;

void SetLayerSelectWindow(ILayerSelectWindow* window) { layerSelectPort.Install(window); }

CLayerSelectModel::CLayerSelectModel(const CLayerTable& design, const std::vector<int>& selection,
                                     uint32_t filterMask, uint32_t kindMask, bool single)
    : m_design(design), m_single(single)
{
    bool presetDone = false;
    for (int n = 0; n < design.GetCount(); ++n) {
        const CLayer* l = design.GetLayer(n);
        if (!l || !l->MatchesFilter(filterMask))
            continue;
        Row r;
        r.layer = n;
        r.name = SelectLabel(*l);
        r.icon = SelectIcon(*l);
        r.type = l->GetTypeName();
        r.vis = l->Visibility ? "On" : "Off";
        if (l->IsEmpty(true))
            r.data = "No";
        else
            r.data = (filterMask & LFM_CLEAR_ITEMS) && l->HasClearItems() ? "Mixed" : "Yes";
        if (!single) {
            r.checked = InSelection(selection, n);
        } else if (!presetDone && !selection.empty() && selection.front() == n) {
            r.checked = true;
            presetDone = true;
            // The row is appended further down, so the current size is its index.
            m_selected = static_cast<int>(m_rows.size());
        }
        m_rows.push_back(std::move(r));
    }
    if (const CLayerSetList* sets = design.GetLayerSets()) {
        for (int i = 0; i < sets->GetCount(); ++i) {
            const CLayerSet* set = sets->GetAt(i);
            if (!set || !set->MatchesKindMask(kindMask))
                continue;
            Row r;
            r.isSet = true;
            r.set = set;
            r.name = set->GetNameText();
            r.icon = 0;
            r.type = set->GetKindName();
            r.vis = set->visible ? "On" : "Off";
            int found = 0;
            // With members 2, 3 and 5 and a selection of 2 and 3, two of three are found and the
            // set starts unchecked.
            for (int n : set->members)
                if (design.IsValidLayer(n, false) && InSelection(selection, n))
                    ++found;
            r.checked = !single && found == static_cast<int>(set->members.size());
            const int parent = static_cast<int>(m_rows.size());
            m_rows.push_back(std::move(r));
            for (int n : set->members) {
                if (!design.IsValidLayer(n, false))
                    continue;
                const CLayer* l = design.GetLayer(n);
                Row m;
                m.layer = n;
                m.parent = parent;
                m.name = SelectLabel(*l);
                m.icon = SelectIcon(*l);
                m.type = l->GetTypeName();
                m.vis = l->Visibility ? "On" : "Off";
                m.data = l->IsEmpty(true) ? "No" : "Yes";
                m_rows.push_back(std::move(m));
            }
        }
    }
    // Row 0 is a top-level row, since member rows come after their set's row, so Select accepts
    // it.
    if (single && m_selected < 0 && !m_rows.empty())
        Select(0);
}

void CLayerSelectModel::ClickCheck(int row)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()) || m_rows[static_cast<size_t>(row)].parent >= 0)
        return;
    if (m_single)
        Select(row);
    else
        m_rows[static_cast<size_t>(row)].checked = !m_rows[static_cast<size_t>(row)].checked;
}

void CLayerSelectModel::Select(int row)
{
    if (!m_single || row < 0 || row >= static_cast<int>(m_rows.size()) ||
        m_rows[static_cast<size_t>(row)].parent >= 0)
        return;
    // The old row is cleared before the new one is set, so selecting the checked row again leaves
    // it checked.
    if (m_selected >= 0)
        m_rows[static_cast<size_t>(m_selected)].checked = false;
    m_selected = row;
    m_rows[static_cast<size_t>(row)].checked = true;
}

void CLayerSelectModel::SelectAll()
{
    if (m_single)
        return;
    // The switch follows the last press and not the rows: after checking every row by hand, the
    // first press still checks all. Member rows get the check too, but Result passes over them.
    m_allChecked = !m_allChecked;
    for (Row& r : m_rows)
        r.checked = m_allChecked;
}

std::vector<int> CLayerSelectModel::Result() const
{
    std::vector<int> out;
    for (const Row& r : m_rows) {
        if (r.parent >= 0 || !r.checked)
            continue;
        // A checked set adds its whole member list, whatever the filter mask kept out of the layer
        // rows.
        if (!r.isSet)
            out.push_back(r.layer);
        else
            out.insert(out.end(), r.set->members.begin(), r.set->members.end());
    }
    return out;
}

bool SelectLayers(const CLayerTable& design, std::vector<int>& selection, uint32_t filterMask, uint32_t kindMask,
                  bool single)
{
    CLayerSelectModel model(design, selection, filterMask, kindMask, single);
    if (!layerSelectPort.Get().ShowLayerSelect(model))
        return false;
    selection = model.Result();
    return true;
}
