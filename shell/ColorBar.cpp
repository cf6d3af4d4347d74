/*
 * Keeps the rows of the layer bar in step with the layer table and carries out clicks on them.
 * Rebuild makes all rows, Refresh patches those whose layer gained or lost items, and
 * RefreshActiveRow follows the active layer. A row's index is not its layer number, because unused
 * layers can be left out, so each row stores its layer and RowOfLayer finds the way back. Clicks
 * change the layers and the rows together, then redraw if automatic redraw is on. Row changes
 * raise a flag that TakeChanged hands to the display.
 */
#include "shell/ColorBar.h"

#include <algorithm>

#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/StackupEditorData.h"
#include "netlist/external/ExternalNets.h"
#include "shell/SelectFilterBar.h"
#include "shell/ShellOperations.h"

namespace {

constexpr std::uint8_t kBarHasItems = 1, kBarHasClear = 2;

tagDESIGNENV& BarEnv() { return GetDesignEnv(); }

// These are the two facts Refresh compares to notice a change; a layer with items, some of them
// clear, gives 3.
std::uint8_t LayerBits(const CLayer& layer)
{
    std::uint8_t bits = 0;
    if (!layer.IsEmpty(true))
        bits |= kBarHasItems;
    if (layer.HasClearItems())
        bits |= kBarHasClear;
    return bits;
}

// The Normal layer sets holding the layer, in list order.
std::vector<CLayerSet*> NormalSetsOf(const CLayerTable& table, int layer)
{
    std::vector<CLayerSet*> sets;
    if (CLayerSetList* list = table.GetLayerSets())
        for (int i = 0; i < list->GetCount(); ++i) {
            CLayerSet* set = list->GetAt(i);
            if (set && set->kind == LSK_NORMAL &&
                std::find(set->Members().begin(), set->Members().end(), layer) != set->Members().end())
                sets.push_back(set);
        }
    return sets;
}

bool InRows(const std::vector<int>& rows, int row) { return std::find(rows.begin(), rows.end(), row) != rows.end(); }

// The bars alive, in the order they were made.
std::vector<CColorBarModel*>& LiveColorBars()
{
    // Holds only bars that exist: each takes itself out when destroyed.
    static std::vector<CColorBarModel*> bars;
    return bars;
}

}  // namespace

// The newest bar counts as the shown one; when it is destroyed, the one made before it takes over.
CColorBarModel* ShownColorBar() { return LiveColorBars().empty() ? nullptr : LiveColorBars().back(); }

CColorBarModel::CColorBarModel()
{
    m_showUnused = ProfileGetInt("Settings", "ColorBar ShowUnused", 1) != 0;
    if (CLayerTable* table = GetLayerTable())
        m_lastCount = table->GetCount();
    // Both lists hold a plain pointer to this object, so the destructor must take it out of both.
    AddColorBarListener(this);
    LiveColorBars().push_back(this);
}

CColorBarModel::~CColorBarModel()
{
    RemoveColorBarListener(this);
    std::vector<CColorBarModel*>& bars = LiveColorBars();
    bars.erase(std::remove(bars.begin(), bars.end(), this), bars.end());
}

int CColorBarModel::RowOfLayer(int layer) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].layer == layer)
            return static_cast<int>(i);
    return -1;
}

bool CColorBarModel::TakeChanged()
{
    // Reading clears the flag, so one change is reported to one caller only.
    const bool changed = m_changed;
    m_changed = false;
    return changed;
}

bool CColorBarModel::NeedsRow(const CLayer& layer, int number) const
{
    // Left out is only a layer that is empty, untyped and not active, and only while unused layers
    // are hidden.
    return m_showUnused || !layer.IsEmpty(true) || layer.Type != LT_UNDEFINED || number == BarEnv().ActiveLayer;
}

std::string CColorBarModel::LayerLabel(const CLayerTable& table, const CLayer& layer)
{
    const std::string name = layer.GetName() ? layer.GetName() : "";
    // Keys count from 0, so key 0 reads "<Composite-1>". The composite label goes before the
    // layer-set label, the same order SpreadVisibility uses.
    if (layer.Type == LT_COMPOSITE && BarEnv().ViewComposites)
        return name + " <Composite-" + std::to_string(layer.Key + 1) + ">";
    if (BarEnv().ColorBarControlsLayerSets) {
        const std::vector<CLayerSet*> sets = NormalSetsOf(table, layer.GetNumber());
        // The star says that more sets hold the layer: a layer "top" in sets A and B reads "top
        // <A*>".
        if (!sets.empty())
            return name + " <" + sets.front()->GetNameText() + (sets.size() > 1 ? "*" : "") + ">";
    }
    return name;
}

tagCOLORBARROW CColorBarModel::MakeRow(const CLayerTable& table, const CLayer& layer) const
{
    tagCOLORBARROW row;
    row.layer = layer.GetNumber();
    // Layers count from 0 inside and from 1 for the user.
    row.number = std::to_string(row.layer + 1);
    const bool empty = layer.IsEmpty(true);
    // An empty layer that has a type keeps the type's icon.
    row.icon = empty && layer.Type == LT_UNDEFINED ? kColorBarUnusedIcon : LayerTypeIconIndex(layer.Type);
    row.checked = layer.Visibility != 0;
    row.label = LayerLabel(table, layer);
    // Active goes before empty, so an empty active layer still has the active colour.
    row.textColor = row.layer == BarEnv().ActiveLayer ? kColorBarActiveText
        : empty                                       ? kColorBarEmptyText
                                                      : kColorBarNormalText;
    row.flashColor = static_cast<int>(layer.FlashColor);
    row.drawColor = static_cast<int>(layer.DrawColor);
    row.dot = layer.Polarity == 0 || layer.HasClearItems();
    return row;
}

void CColorBarModel::UpdateColorBar(bool rebuild)
{
    if (rebuild) {
        Rebuild();
    } else {
        // The short way renews only the ticks and the active row; colours and names of other rows
        // need a rebuild.
        SyncChecks();
        RefreshActiveRow();
    }
    UpdateSelectFilterBar();
}

void CColorBarModel::Rebuild()
{
    m_rows.clear();
    m_changed = true;
    CLayerTable* table = GetLayerTable();
    if (!table) {
        m_bits.clear();
        return;
    }
    m_lastCount = table->GetCount();
    // One entry for each layer, with or without a row, so the index here is the layer number.
    m_bits.assign(static_cast<size_t>(std::max(table->GetCount(), 0)), 0);
    for (int i = 0; i < table->GetCount(); ++i) {
        const CLayer* layer = table->GetLayer(i);
        if (!layer)
            continue;
        m_bits[static_cast<size_t>(i)] = LayerBits(*layer);
        if (NeedsRow(*layer, i))
            m_rows.push_back(MakeRow(*table, *layer));
    }
    // This may call Rebuild again when the active layer has no row. It ends because NeedsRow
    // accepts the active layer, provided that a layer's GetNumber equals its index in the table.
    RefreshActiveRow();
}

void CColorBarModel::Refresh()
{
    CLayerTable* table = GetLayerTable();
    if (!BarEnv().DesignLoaded || !table) {
        // A closed design leaves no rows behind.
        if (!m_rows.empty()) {
            m_rows.clear();
            m_changed = true;
        }
        m_bits.clear();
        return;
    }
    // Also keeps m_bits as long as the table, which the indexing below relies on.
    if (table->GetCount() != m_lastCount || m_bits.size() != static_cast<size_t>(table->GetCount())) {
        Rebuild();
        return;
    }
    for (int i = 0; i < table->GetCount(); ++i) {
        const CLayer* layer = table->GetLayer(i);
        if (!layer)
            continue;
        const std::uint8_t bits = LayerBits(*layer);
        // Rows are made anew only for layers whose bits differ, so a pass without changes leaves
        // the flag down.
        if (bits == m_bits[static_cast<size_t>(i)])
            continue;
        const int row = RowOfLayer(i);
        if (row >= 0) {
            // The type is not looked at here: a typed layer that lost its items goes too.
            if (m_showUnused || (bits & kBarHasItems) || i == BarEnv().ActiveLayer)
                m_rows[static_cast<size_t>(row)] = MakeRow(*table, *layer);
            else
                m_rows.erase(m_rows.begin() + row);
            m_changed = true;
        } else if (bits & kBarHasItems) {
            // A layer that had no row now has items. The rebuild puts its row in table order and
            // renews all bits, so the loop can stop.
            Rebuild();
            return;
        }
        m_bits[static_cast<size_t>(i)] = bits;
    }
}

void CColorBarModel::RefreshActiveRow()
{
    CLayerTable* table = GetLayerTable();
    if (!table)
        return;
    const int active = BarEnv().ActiveLayer;
    // The former active layer needs its normal text colour back, or loses its row if being active
    // was the only reason for it.
    if (m_activeRowLayer >= 0 && m_activeRowLayer != active) {
        const int row = RowOfLayer(m_activeRowLayer);
        const CLayer* old = table->GetLayer(m_activeRowLayer);
        if (row >= 0) {
            if (old && !m_showUnused && old->IsEmpty(true) && old->Type == LT_UNDEFINED)
                m_rows.erase(m_rows.begin() + row);
            else if (old)
                m_rows[static_cast<size_t>(row)] = MakeRow(*table, *old);
            m_changed = true;
        }
    }
    // Stored before the possible Rebuild below, whose own call to this method then finds no former
    // layer to handle.
    m_activeRowLayer = active;
    const CLayer* layer = table->IsValidLayer(active, false) ? table->GetLayer(active) : nullptr;
    if (!layer)
        return;
    const int row = RowOfLayer(active);
    if (row < 0) {
        Rebuild();  // the active layer always has a row: this adds it
        return;
    }
    m_rows[static_cast<size_t>(row)] = MakeRow(*table, *layer);
    m_changed = true;
}

void CColorBarModel::SyncChecks()
{
    CLayerTable* table = GetLayerTable();
    if (!table)
        return;
    for (tagCOLORBARROW& row : m_rows)
        if (const CLayer* layer = table->GetLayer(row.layer))
            row.checked = layer->Visibility != 0;
    m_changed = true;
}

// Carries a new visibility to the layers tied to this one, and tells whether one that holds items
// changed. The composite tie is tried first, then the layer set.
bool CColorBarModel::SpreadVisibility(int number, int visible)
{
    CLayerTable* table = GetLayerTable();
    const CLayer* layer = table ? table->GetLayer(number) : nullptr;
    if (!layer)
        return false;
    std::vector<int> others;
    if (layer->Type == LT_COMPOSITE && BarEnv().ViewComposites) {
        for (int i = 0; i < table->GetCount(); ++i)
            if (const CLayer* l = table->GetLayer(i); l && l->Type == LT_COMPOSITE && l->Key == layer->Key)
                others.push_back(i);
    } else if (BarEnv().ColorBarControlsLayerSets) {
        const std::vector<CLayerSet*> sets = NormalSetsOf(*table, number);
        // Only the first set counts, the one named in the label. If layer 2 is in A with 4 and in
        // B with 6, only 4 follows.
        if (!sets.empty())
            others = sets.front()->Members();
    }
    bool changedWithItems = false;
    for (int i : others) {
        CLayer* l = table->GetLayer(i);
        // The clicked layer is among its own fellows; the caller has set it already, so it is
        // skipped here.
        if (!l || l->Visibility == visible)
            continue;
        l->SetVisible(visible, false);
        if (!l->IsEmpty(true))
            changedWithItems = true;
        // A fellow without a row still changes; there is just no tick to set.
        if (const int row = RowOfLayer(i); row >= 0)
            m_rows[static_cast<size_t>(row)].checked = visible != 0;
    }
    return changedWithItems;
}

template <class Fn>
void CColorBarModel::ForEachClickedRow(int row, const std::vector<int>& selectedRows, Fn fn)
{
    CLayerTable* table = GetLayerTable();
    if (!table)
        return;
    // A click outside the selection acts on that row alone. With rows 1 and 3 selected, a click on
    // 3 takes both, a click on 5 only row 5.
    const bool several = selectedRows.size() > 1 && InRows(selectedRows, row);
    for (int r : several ? selectedRows : std::vector<int>{row}) {
        if (r < 0 || r >= static_cast<int>(m_rows.size()))
            continue;
        // fn gets a reference into m_rows, so it must not add or remove rows.
        tagCOLORBARROW& entry = m_rows[static_cast<size_t>(r)];
        if (CLayer* layer = table->GetLayer(entry.layer))
            fn(r, entry, *layer);
    }
}

void CColorBarModel::Redraw(bool crossProbe)
{
    RecordMacroLine("REDRAW");
    RunViewOperation(ViewOp::Redraw);
    if (crossProbe && GetDesignEnv().CrossProbe.Enabled)
        RunViewOperation(ViewOp::CrossProbeSend);
}

// A highlighted external net shows only what lies on shown copper: follow the new visibility.
static void RefreshExternalNetHighlights()
{
    if (CExternalNets* nets = GetExternalNets())
        nets->RefreshHighlights();
}

bool CColorBarModel::ClickCheck(int row, const std::vector<int>& selectedRows, bool ctrl)
{
    CLayerTable* table = GetLayerTable();
    if (!table || row < 0 || row >= static_cast<int>(m_rows.size()))
        return false;
    // The clicked row decides for all: if row 1 is ticked and row 3 is not, a click on 1 with both
    // selected hides both instead of toggling each.
    const int visible = m_rows[static_cast<size_t>(row)].checked ? 0 : 1;
    bool clickedHasItems = false;
    ForEachClickedRow(row, selectedRows, [&](int r, tagCOLORBARROW& entry, CLayer& layer) {
        layer.SetVisible(visible, false);
        entry.checked = visible != 0;
        if (r == row)
            clickedHasItems = !layer.IsEmpty(true);
        SpreadVisibility(entry.layer, visible);
    });
    m_changed = true;
    RefreshExternalNetHighlights();
    UpdateSelectFilterBar();
    // Ctrl reverses the automatic redraw for this click: it holds back a redraw that is on and
    // forces one that is off.
    const bool redrawOn = (BarEnv().ColorBarAutoRedraw != 0) != ctrl;
    // Hiding or showing a single empty layer changes nothing in its own drawing, so no redraw is
    // made for it.
    if ((selectedRows.size() > 1 || clickedHasItems) && redrawOn) {
        Redraw(true);
        return true;
    }
    return false;
}

bool CColorBarModel::SetColor(int row, const std::vector<int>& selectedRows, bool draw, int colorIndex)
{
    CLayerTable* table = GetLayerTable();
    if (!table || row < 0 || row >= static_cast<int>(m_rows.size()))
        return false;
    bool changed = false;
    ForEachClickedRow(row, selectedRows, [&](int, tagCOLORBARROW& entry, CLayer& layer) {
        std::uint32_t& field = draw ? layer.DrawColor : layer.FlashColor;
        // A layer that already has the colour is skipped, so choosing the same colour again causes
        // no redraw.
        if (field == static_cast<std::uint32_t>(colorIndex))
            return;
        field = static_cast<std::uint32_t>(colorIndex);
        (draw ? entry.drawColor : entry.flashColor) = colorIndex;
        changed = true;
    });
    if (changed) {
        m_changed = true;
        if (BarEnv().ColorBarAutoRedraw)
            Redraw(false);
    }
    return changed;
}

bool CColorBarModel::PickColor(int row, const std::vector<int>& selectedRows, bool draw, const CRect& cell,
                               bool rightHalf)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return false;
    const tagCOLORBARROW& entry = m_rows[static_cast<size_t>(row)];
    const int chosen = PickPaletteColor(cell, rightHalf ? 1 : 0, draw ? entry.drawColor : entry.flashColor);
    // A negative answer from the palette means no colour was chosen, and the layers stay
    // untouched.
    return chosen >= 0 && SetColor(row, selectedRows, draw, chosen);
}

void CColorBarModel::MakeActive(int row)
{
    CLayerTable* table = GetLayerTable();
    if (!table || row < 0 || row >= static_cast<int>(m_rows.size()))
        return;
    // Copied out of the row, because RefreshActiveRow may remove or rebuild rows.
    const int number = m_rows[static_cast<size_t>(row)].layer;
    CLayer* layer = table->GetLayer(number);
    if (!layer)
        return;
    // Read before the layer is activated and shown, as the cross probe is sent only when a hidden
    // layer came into view.
    const bool wasHidden = layer->Visibility == 0;
    GetEnvironment().SetActiveLayer(number, true);
    RefreshActiveRow();
    if (BarEnv().ColorBarAutoRedraw && !layer->IsEmpty(true)) {
        layer->SetVisible(1, false);
        SyncChecks();
        RefreshExternalNetHighlights();
        RunViewOperation(ViewOp::Redraw);
        if (wasHidden && BarEnv().CrossProbe.Enabled)
            RunViewOperation(ViewOp::CrossProbeSend);
    }
}

void CColorBarModel::AllVisible(bool on)
{
    CLayerTable* table = GetLayerTable();
    if (!table)
        return;
    for (int i = 0; i < table->GetCount(); ++i)
        if (CLayer* layer = table->GetLayer(i))
            layer->SetVisible(on && !layer->IsEmpty(true) ? 1 : 0, false);
    // Comes after the loop, which may have hidden it: the active layer stays visible even when
    // empty or when all are switched off.
    if (CLayer* active = table->GetLayer(BarEnv().ActiveLayer))
        active->SetVisible(1, false);
    SyncChecks();
    RefreshExternalNetHighlights();
    UpdateSelectFilterBar();
    if (BarEnv().ColorBarAutoRedraw)
        Redraw(true);
}

void CColorBarModel::ToggleShowUnused()
{
    m_showUnused = !m_showUnused;
    Rebuild();
    ProfilePutInt("Settings", "ColorBar ShowUnused", m_showUnused ? 1 : 0);
}

bool CColorBarModel::SetShowUnused(bool show)
{
    const bool before = m_showUnused;
    if (show != before)
        ToggleShowUnused();
    // Returns the earlier setting, so a caller can put it back later.
    return before;
}

void CColorBarModel::ToggleControlLayerSets()
{
    int& on = BarEnv().ColorBarControlsLayerSets;
    // The value is kept in the design environment, the program environment and the profile, and
    // all three are set together.
    on = on ? 0 : 1;
    GetEnvironment().ColorBarControlsLayerSetsSetting = on;
    ProfilePutInt("Settings", "ColorBar Control layer sets", on);
    // Labels name layer sets only while this is on, so the rows must be made again.
    Rebuild();
}

std::optional<ColorBarColumns> CColorBarModel::LoadColumns()
{
    const std::string text = ProfileGetString("Settings", "ColorBar Columns");
    if (text.empty())
        return std::nullopt;
    return ParseColorBarColumns(text);
}

void CColorBarModel::SaveColumns(const ColorBarColumns& columns)
{
    ProfilePutString("Settings", "ColorBar Columns", FormatColorBarColumns(columns));
}
