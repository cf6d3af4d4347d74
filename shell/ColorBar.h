// The layer colour bar: one row per shown layer with its visibility check, flash and draw colour
// swatches and label. The rows are derived from the layer table at each refresh; the table stays
// the owner of visibility and colours. The Qt bar paints the rows and hands the clicks back here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "appsvc/ColorBarColumns.h"
#include "appsvc/ServicePorts.h"
#include "core/ScreenTypes.h"

class CLayer;
class CLayerTable;

// The small-image index of an empty layer of type Other (after the layer-type icons).
constexpr int kColorBarUnusedIcon = 20;
constexpr std::uint32_t kColorBarActiveText = 0x0000FF;  // red, 0x00BBGGRR
constexpr std::uint32_t kColorBarEmptyText = 0xC0C0C0;
constexpr std::uint32_t kColorBarNormalText = 0x000000;

struct tagCOLORBARROW {
    int layer = 0;
    std::string number;  // the layer number counted from 1
    int icon = 0;  // LayerTypeIconIndex, or kColorBarUnusedIcon
    bool checked = false;
    std::string label;
    std::uint32_t textColor = kColorBarNormalText;  // of column 0
    int flashColor = 0, drawColor = 0;  // colour indexes
    bool dot = false;  // clear polarity or clear items: a dot in both swatches
};

class CColorBarModel;
// The colour bar made last that is still alive (the main frame's), or null without one.
CColorBarModel* ShownColorBar();

class CColorBarModel final : public IColorBarListener {
public:
    // Reads "ColorBar ShowUnused"; the layer count of the current table.
    CColorBarModel();
    ~CColorBarModel() override;
    CColorBarModel(const CColorBarModel&) = delete;
    CColorBarModel& operator=(const CColorBarModel&) = delete;

    const std::vector<tagCOLORBARROW>& Rows() const { return m_rows; }
    int RowOfLayer(int layer) const;
    bool ShowUnused() const { return m_showUnused; }
    // Rows changed since the view last drew them.
    bool TakeChanged();

    // With rebuild the whole list, else the check states and the active row; then the select
    // filter bar.
    void UpdateColorBar(bool rebuild) override;
    void Rebuild();
    // At idle: a changed layer count rebuilds, else the layers whose items came or went.
    void Refresh();
    void RefreshActiveRow();
    void SyncChecks();

    // A check box clicked: with several rows selected and the clicked one among them every
    // selected row takes the new state. The view is redrawn when several rows were selected or
    // the clicked layer has items and the auto-redraw setting (inverted by Ctrl) says so.
    // True when it redrew.
    bool ClickCheck(int row, const std::vector<int>& selectedRows, bool ctrl);
    // A colour chosen for the flash (F) or draw (D) swatch of a row (or of every selected row).
    bool SetColor(int row, const std::vector<int>& selectedRows, bool draw, int colorIndex);
    // A click on an F or D cell: the palette picker opens at the cell (to its left when the cell
    // lies in the right half of the screen) with the layer's colour; a choice goes to SetColor.
    bool PickColor(int row, const std::vector<int>& selectedRows, bool draw, const CRect& cell, bool rightHalf);
    // Double click or "Set Active".
    void MakeActive(int row);
    // "All On" (the layers with items) and "All Off"; the active layer stays visible.
    void AllVisible(bool on);
    void ToggleShowUnused();
    // The unused layers shown or not: a new value rebuilds the rows and is stored in the profile.
    // The value it had before.
    bool SetShowUnused(bool show);
    void ToggleControlLayerSets();

    // "%s <Composite-%d>", "%s <%s%s>" or the layer name.
    static std::string LayerLabel(const CLayerTable& table, const CLayer& layer);

    // "ColorBar Columns": nothing stored (or a bad setting) gives nothing.
    static std::optional<ColorBarColumns> LoadColumns();
    static void SaveColumns(const ColorBarColumns& columns);

private:
    bool NeedsRow(const CLayer& layer, int number) const;
    tagCOLORBARROW MakeRow(const CLayerTable& table, const CLayer& layer) const;
    void Redraw(bool crossProbe);
    // The visibility of a composite's or layer set's other layers follows; true when a layer
    // with items changed.
    bool SpreadVisibility(int layer, int visible);
    // A click on a row of the selection acts on every selected row, else on the clicked one: fn(r,
    // row, layer) for each of them that names a layer.
    template <class Fn>
    void ForEachClickedRow(int row, const std::vector<int>& selectedRows, Fn fn);

    std::vector<tagCOLORBARROW> m_rows;
    std::vector<std::uint8_t> m_bits;  // per layer: 1 has items, 2 has clear items
    int m_activeRowLayer = -1;
    int m_lastCount = 0;
    bool m_showUnused = true;
    bool m_changed = true;
};
