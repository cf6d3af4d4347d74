// The small commands and hot keys that change the design environment record directly: display
// and snap switches, stepping the current D-code, tool, layer, mill tab or stencil step, the
// layer bar's drop list, and the resets around a new design.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Display and snap switches; each returns the new state. Those that redraw do so unless
// "Minimize Redraws" is on; the macro recorder gets the new state under the switch's keyword.
bool ToggleArcs360();
bool ToggleGridSnap();
bool ToggleOrthoSnap();
bool ToggleOverlayMode();
bool ToggleSketchMode();
bool ToggleViewComposites();
bool ToggleGridVisible();
bool ToggleSelections();
bool ToggleVirtualPanels();
// These two always redraw at once.
bool ToggleHighlightsView();
// Clears every highlight but the select group's and redraws unless redraws are kept to a minimum.
void ClearHighlightsView();
// Side 1 the top parts, any other the bottom parts.
bool TogglePartsView(int side);
// Metric display on for the unit codes above 1 (centimetre, millimetre, micron).
void SyncMetricFromUnits();

// Stepping (only with a loaded design). By the command in progress: a stencil step-area command
// steps the stencil step, "Add NC Mill Tab" the mill tab, else an NC active layer its tool and any
// other layer the D-code. The layer bar is refreshed afterwards in every case.
void NextCurrentItem();
void PreviousCurrentItem();
// The active layer after or before the current one, wrapping round.
void NextLayer();
void PreviousLayer();

// The next or previous defined tool among `tools` around `current`; `current` when there is
// none other.
int NextTool(const std::vector<int>& tools, int current);
int PreviousTool(const std::vector<int>& tools, int current);
// Of the active layer's tool table.
int NextTool();
int PreviousTool();
// Stencil steps by identifier: 0 for an empty list.
int NextStencilStep(const std::vector<int>& steps, int current);
int PreviousStencilStep(const std::vector<int>& steps, int current);
// Mill tabs by identifier: 0 for none.
std::int64_t NextMillTab(const std::vector<std::int64_t>& tabs, std::int64_t current);
std::int64_t PreviousMillTab(const std::vector<std::int64_t>& tabs, std::int64_t current);

// The layer bar's drop list chose a value (stencil step, mill tab, tool or D-code by the command
// in progress and the active layer).
void SelectFromLayerBar(std::int64_t value);

// The Layer Bar's two drop lists: the texts shown, the value behind each and the entry chosen
// now (-1 none).
struct tagLAYERBARLIST {
    std::vector<std::string> labels;
    std::vector<std::int64_t> values;
    // Each row's icon: layer rows LayerTypeIconIndex or kUnusedLayerIcon; D-code rows
    // DcodeIconIndex (apertures/ApShapeIcons.h); tool rows NCToolIconIndex; mill tab and step rows 0.
    std::vector<int> icons;
    // Which icon list the rows' icons index.
    enum class IconSet { Layers, Dcodes, Tools, MillTabs, Steps } iconSet = IconSet::Layers;
    int selected = -1;
    bool operator==(const tagLAYERBARLIST&) const = default;
};
// The layer list's icon for an empty layer of undefined type, after the twenty type icons.
constexpr int kUnusedLayerIcon = 20;
// The NC tool icons: 1 drill, 2 mill, 0 both or any other kind.
int NCToolIconIndex(int kind);
// The design's layers by number and name, the active one chosen.
tagLAYERBARLIST LayerBarLayers();
// By the command in progress and the active layer (as the stepping goes): the stencil steps, the
// mill tabs, the NC layer's tools or the defined D-codes, the current one chosen.
tagLAYERBARLIST LayerBarItems();
// A layer chosen in the Layer Bar: a valid layer is shown when it was off (and not empty), made
// active and recorded as ACTIVELAYER; an invalid one changes nothing.
void ChooseLayerFromLayerBar(int layer);
// An entry of LayerBarItems chosen: the value goes to SelectFromLayerBar and is recorded as
// CURRENTNCTOOL on an NC layer, else CURRENTDCODE.
void ChooseItemFromLayerBar(std::int64_t value);

// A new design record, the test-point options back to 5, and any interactive command dropped
// without a call.
void StartNewDesign();

// The command numbers of the stepping variants.
constexpr int kCmdStencilStepDefineDraw = 2251;
constexpr int kCmdStencilStepDefineSelect = 2252;
constexpr int kCmdAddMillTab = 2524;
