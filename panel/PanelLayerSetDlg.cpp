/*
 * Edits a list of panel layer sets through a working copy: a tree of set names with their layer
 * lines, beside a list of the table's layers. Initialising fills the tree first and the list
 * second, since the list depends on which layers the tree holds. Drags, new sets and deletions
 * change the working copy alone, and OK carries it back through Commit. A line's text holds its
 * layer number, which is read back from there when needed.
 */
#include "panel/PanelLayerSetDlg.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <set>

#include "appsvc/Messages.h"
#include "core/Log.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "panel/PanelLayerSet.h"
#include "panel/PanelSetupWindows.h"
#include "panel/TabDialog.h"
#include "platform/Settings.h"

namespace {

constexpr const char* kSettingsSection = "Settings";
constexpr std::size_t kNameLength = 80;

// The number is shown from 1, so layer 0 becomes "1 " plus its name. LineLayer parses that leading
// number and subtracts 1, so the number must stay first in the text.
CPanelLyrSetDlg::tagLayerLine LineOf(const CLayer& layer, int number)
{
    char head[16];
    std::snprintf(head, sizeof head, "%d ", number + 1);
    return {head + std::string(layer.GetName()), layer.Type};
}

}  // namespace

CPanelLyrSetDlg::CPanelLyrSetDlg(CPanelLyrSetList& sets, CLayerTable& table) : m_sets(sets), m_table(table) {}

int CPanelLyrSetDlg::LineLayer(const tagLayerLine& line) { return ReadInteger(line.text) - 1; }

void CPanelLyrSetDlg::OnInitDialog()
{
    m_showEmpty = AppSettings().GetInt(kSettingsSection, kShowAllEntry, 1) != 0;
    FillTree();
    RefreshList();
}

// The show-empty choice is stored here and not when it is toggled, so it persists only with OK.
void CPanelLyrSetDlg::OnOK()
{
    Commit(m_sets);
    AppSettings().PutInt(kSettingsSection, kShowAllEntry, m_showEmpty ? 1 : 0);
}

void CPanelLyrSetDlg::SetShowEmptyLayers(bool on)
{
    m_showEmpty = on;
    RefreshList();
}

void CPanelLyrSetDlg::FillTree()
{
    m_roots.clear();
    for (int i = 0; i < m_sets.GetCount(); ++i) {
        const CPanelLyrSet* set = m_sets.GetAt(i);
        if (!set)
            continue;
        tagRoot root{set->GetName(), {}, true};
        // A number the table does not know gets no line, and so Commit leaves it out of the set
        // too.
        for (int number : set->Layers())
            if (const CLayer* layer = m_table.IsValidLayer(number, false) ? m_table.GetLayer(number) : nullptr)
                root.layers.push_back(LineOf(*layer, number));
        m_roots.push_back(std::move(root));
    }
    // The selection is a pair of indices into the roots just rebuilt, so it can't be kept.
    m_selected.reset();
}

void CPanelLyrSetDlg::RefreshList()
{
    // The layers the tree holds now; copper of these is in a set and leaves the list, any other
    // type may go into several sets and stays.
    std::set<int> held;
    for (const tagRoot& root : m_roots)
        for (const tagLayerLine& line : root.layers)
            held.insert(LineLayer(line));
    m_rows.clear();
    for (int n = 0; n < m_table.GetCount(); ++n) {
        const CLayer* layer = m_table.GetLayer(n);
        if (!layer)
            continue;
        if (held.count(n) && layer->MatchesFilter(LFM_COPPER))
            continue;
        if (!m_showEmpty && layer->IsEmpty(true))
            continue;
        m_rows.push_back(LineOf(*layer, n));
    }
}

bool CPanelLyrSetDlg::NewLayerSet()
{
    const std::optional<std::string> typed = PromptForString(kCaption, "New Panel Layer Set Name", {}, kNameLength);
    if (!typed)
        return false;
    std::string name;
    // White space is dropped anywhere in the name, so "Top Vents" becomes "TopVents" and a name of
    // blanks alone counts as empty.
    for (char c : *typed)
        if (!std::isspace(static_cast<unsigned char>(c)))
            name += c;
    // A set without a name could not be read back, and every set after it in the file with it.
    if (name.empty()) {
        CTabDialog::Warn(kEmptyNameMessage);
        return false;
    }
    m_roots.push_back({name, {}, true});
    return true;
}

// Works only with a set itself selected (layer -1), not one of its layers. The refresh brings back
// copper layers that no other set holds.
bool CPanelLyrSetDlg::DeleteLayerSet()
{
    if (!m_selected || m_selected->layer != -1 || m_selected->root < 0 ||
        m_selected->root >= static_cast<int>(m_roots.size()))
        return false;
    m_roots.erase(m_roots.begin() + m_selected->root);
    m_selected.reset();
    RefreshList();
    return true;
}

bool CPanelLyrSetDlg::CanDragTreeItem(const tagTreePos& pos) const
{
    return pos.root >= 0 && pos.root < static_cast<int>(m_roots.size()) && pos.layer >= 0 &&
           pos.layer < static_cast<int>(m_roots[static_cast<std::size_t>(pos.root)].layers.size());
}

// A target layer of -1 means the set itself and appends; otherwise the line goes in front of the
// target item. The inserted line becomes the selection.
bool CPanelLyrSetDlg::InsertAt(const tagLayerLine& line, const tagTreePos& target)
{
    if (target.root < 0 || target.root >= static_cast<int>(m_roots.size()))
        return false;
    std::vector<tagLayerLine>& layers = m_roots[static_cast<std::size_t>(target.root)].layers;
    int at = static_cast<int>(layers.size());
    if (target.layer >= 0) {
        if (target.layer >= static_cast<int>(layers.size()))
            return false;
        at = target.layer;
    }
    layers.insert(layers.begin() + at, line);
    m_selected = tagTreePos{target.root, at};
    return true;
}

bool CPanelLyrSetDlg::DropRowOnTree(int row, std::optional<tagTreePos> target)
{
    if (!target || row < 0 || row >= static_cast<int>(m_rows.size()))
        return false;
    if (!InsertAt(m_rows[static_cast<std::size_t>(row)], *target))
        return false;
    // Rebuilding the rows has to wait until the insertion is done, as the inserted line is read
    // from them.
    RefreshList();
    return true;
}

bool CPanelLyrSetDlg::DropTreeItemOnTree(const tagTreePos& dragged, std::optional<tagTreePos> target)
{
    if (!target || !CanDragTreeItem(dragged) || *target == dragged)
        return false;
    // The target is checked in full before anything is erased, because the result of InsertAt is
    // not looked at and a refusal there would lose the line.
    if (target->root < 0 || target->root >= static_cast<int>(m_roots.size()) ||
        target->layer >= static_cast<int>(m_roots[static_cast<std::size_t>(target->root)].layers.size()))
        return false;
    std::vector<tagLayerLine>& from = m_roots[static_cast<std::size_t>(dragged.root)].layers;
    const tagLayerLine line = from[static_cast<std::size_t>(dragged.layer)];
    // Taken out first, the target item behind it in the same set moves up one.
    tagTreePos at = *target;
    // With A, B, C, dragging A (0) onto C (2) gives 1 here; after the erase B, C becomes B, A, C,
    // still in front of the target.
    if (at.root == dragged.root && at.layer > dragged.layer)
        --at.layer;
    from.erase(from.begin() + dragged.layer);
    InsertAt(line, at);
    RefreshList();
    return true;
}

bool CPanelLyrSetDlg::DropTreeItemOnList(const tagTreePos& dragged)
{
    if (!CanDragTreeItem(dragged))
        return false;
    std::vector<tagLayerLine>& from = m_roots[static_cast<std::size_t>(dragged.root)].layers;
    from.erase(from.begin() + dragged.layer);
    m_selected.reset();
    RefreshList();
    return true;
}

// Sets are matched by name, so one that already existed keeps its patterns, clearances and bars
// and only its layers are replaced. A name not found starts with the defaults. The result follows
// the tree's set order and counts the layer lines handed over.
int CPanelLyrSetDlg::Commit(CPanelLyrSetList& into) const
{
    CPanelLyrSetList old;
    into.MoveTo(old);
    int placed = 0;
    for (const tagRoot& root : m_roots) {
        std::unique_ptr<CPanelLyrSet> set = old.RemoveByName(root.name);
        if (set)
            set->ClearLayers();
        else
            set = std::make_unique<CPanelLyrSet>(root.name);
        std::vector<int> numbers;
        for (const tagLayerLine& line : root.layers)
            numbers.push_back(LineLayer(line));
        // Layers enter a set by ascending number, so the order arranged within a set in the tree
        // is not kept.
        std::stable_sort(numbers.begin(), numbers.end());
        for (int n : numbers)
            set->AddLayer(n);
        placed += static_cast<int>(numbers.size());
        into.Append(std::move(set));
    }
    // What remains here are the sets that no root claimed, such as those deleted in the tree.
    old.DeleteAll();
    return placed;
}
