/*
 * Flips view switches stored in the design record and steps or selects the current layer, tool,
 * D-code, stencil step or mill tab, keeping the layer bar and the macro recording in line. The
 * stepping functions, the bar's item list and the bar's selection share one order of cases:
 * stencil step command, then mill tab command, then NC layer, then D-codes. That order has to
 * match in all three places, because the list hands out plain numbers and the selection decides
 * from the same state what a number means. Next and previous are worked out by functions that take
 * a list and a current value, so they need no loaded design. In those functions 0 means there is
 * nothing to move to, except for tools, where the current tool comes back.
 */
#include "shell/ViewSwitches.h"

#include <algorithm>
#include <cctype>

#include "apertures/ApShapeIcons.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/ServicePorts.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NcTools.h"
#include "layers/StackupEditorData.h"
#include "model/Highlights.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "view/ZoomPan.h"

namespace {

tagDESIGNENV& SwitchEnv() { return GetDesignEnv(); }

// Any nonzero value counts as on, so a field holding 2 goes to 0 and the next flip gives 1.
// Returns the new state.
bool Flip(int& field)
{
    field = field ? 0 : 1;
    return field != 0;
}

// A switch that redraws: the state under its keyword, then REDRAW, then the redraw itself.
bool FlipAndRedraw(int& field, const char* keyword)
{
    // The flip comes first so that the macro line holds the new state. A null keyword leaves out
    // both macro lines, but the view is still redrawn.
    bool on = Flip(field);
    if (keyword) {
        RecordMacroLine(keyword, on ? 1 : 0);
        RecordMacroLine("REDRAW");
    }
    AutoRedraw();
    return on;
}

bool InStencilStepCommand()
{
    int c = CurrentCommand();
    return c == kCmdStencilStepDefineDraw || c == kCmdStencilStepDefineSelect;
}

// The layer table's stencil steps (none are kept yet).
std::vector<int> StencilSteps() { return {}; }

std::vector<std::int64_t> MillTabIds()
{
    // Ids keep the layer table's own order, which is the order in which next and previous walk
    // them. Without a layer table the list is empty and stepping leaves the current tab alone.
    std::vector<std::int64_t> ids;
    if (CLayerTable* table = GetLayerTable())
        for (const auto& tab : table->MillTabs())
            ids.push_back(static_cast<std::int64_t>(tab->GetName()));
    return ids;
}

// A running stencil step or mill tab command takes precedence over the kind of the active layer.
// The layer bar is told of a change on every path, even when no design is loaded or no id was
// found.
void StepCurrentItem(bool forward)
{
    CEnvironment& environment = GetEnvironment();
    tagDESIGNENV& env = environment.Design();
    if (env.DesignLoaded) {
        if (InStencilStepCommand()) {
            int id = forward ? NextStencilStep(StencilSteps(), env.CurrentStencilStep)
                             : PreviousStencilStep(StencilSteps(), env.CurrentStencilStep);
            if (id != 0)
                environment.SetCurrentStencilStep(id, false);
        } else if (CurrentCommand() == kCmdAddMillTab) {
            std::int64_t id = forward ? NextMillTab(MillTabIds(), env.CurrentMillTab)
                                      : PreviousMillTab(MillTabIds(), env.CurrentMillTab);
            if (id != 0)
                environment.SetCurrentMillTab(id, false);
        } else if (DesignTables().IsNcLayer(env.ActiveLayer)) {
            environment.SetCurrentTool(forward ? NextTool() : PreviousTool(), false);
        } else if (CLayerTable* table = GetLayerTable(); table && table->GetApertureList()) {
            const CApertureList* list = table->GetApertureList();
            int d = forward ? list->GetNextDCode(env.CurrentDcode) : list->GetPrevDCode(env.CurrentDcode);
            environment.SetCurrentDcode(d, false);
        }
    }
    LayerBarChanged();
}

// "D%d: <shape> <size>", the size in the current units without white space.
std::string DcodeRowText(const CApertureList& apertures, int d)
{
    const CAperture* aperture = apertures.GetAperture(d);
    std::string size = aperture ? aperture->GetSizeText(true, false) : "";
    // The lambda takes unsigned char because std::isspace is undefined for negative values, which
    // a plain char can hold for characters outside ASCII. A missing aperture gives an empty size,
    // so the row then ends in the blank after the shape name.
    size.erase(std::remove_if(size.begin(), size.end(), [](unsigned char c) { return std::isspace(c) != 0; }),
               size.end());
    return "D" + std::to_string(d) + ": " + CApertureList::ShapeName(apertures.GetShape(d)) + " " + size;
}

void StepLayer(bool forward)
{
    CEnvironment& environment = GetEnvironment();
    tagDESIGNENV& env = environment.Design();
    int count = DesignTables().LayerCount();
    if (!env.DesignLoaded || count <= 0)
        return;
    // Wraps at both ends: with 4 layers, forward from 3 gives 0 and back from 0 gives 3. An active
    // layer below 0 also steps back to the last one.
    int layer = forward ? (env.ActiveLayer + 1 >= count ? 0 : env.ActiveLayer + 1)
                        : (env.ActiveLayer <= 0 ? count - 1 : env.ActiveLayer - 1);
    environment.SetActiveLayer(layer, true);
}

}  // namespace

bool ToggleArcs360()
{
    bool on = Flip(SwitchEnv().InterpolatedArcs);
    RecordMacroLine("ARCS360", on ? 1 : 0);
    return on;
}

bool ToggleGridSnap()
{
    // Comes before the flip, so the erase still runs under the old snap state.
    WindowSide().EraseCrossHair();
    bool on = Flip(SwitchEnv().Grid.GridSnap);
    RecordMacroLine("GRIDSNAP", on ? 1 : 0);
    return on;
}

bool ToggleOrthoSnap() { return Flip(SwitchEnv().Ortho.OrthoSnap); }

bool ToggleOverlayMode() { return FlipAndRedraw(SwitchEnv().OverlayMode, "OVERLAYMODE"); }
bool ToggleSketchMode() { return FlipAndRedraw(SwitchEnv().SketchMode, "SKETCHMODE"); }
bool ToggleViewComposites() { return FlipAndRedraw(SwitchEnv().ViewComposites, "VIEWCOMPOSITES"); }
bool ToggleGridVisible() { return FlipAndRedraw(SwitchEnv().Grid.GridVisible, "GRIDVISIBLE"); }
bool ToggleSelections() { return FlipAndRedraw(SwitchEnv().Selections, nullptr); }

bool ToggleVirtualPanels()
{
    // Written out rather than sent through FlipAndRedraw, because that would add a REDRAW line to
    // the macro after VIRTUAL.
    bool on = Flip(SwitchEnv().ViewVirtualPanels);
    RecordMacroLine("VIRTUAL", on ? 1 : 0);
    AutoRedraw();
    return on;
}

bool ToggleHighlightsView()
{
    Highlights().ToggleHighlights();
    RunViewOperation(ViewOp::Redraw);
    // Read from the design record after the toggle, since the highlights object makes the change
    // and its call's result is not used here.
    return SwitchEnv().Highlights != 0;
}

void ClearHighlightsView()
{
    Highlights().ClearHighlights();
    AutoRedraw();
}

bool TogglePartsView(int side)
{
    CEnvironment& environment = GetEnvironment();
    bool on;
    // Side 1 is the top; any other value acts on the bottom. The new state is the opposite of the
    // stored one and goes through the environment's setter instead of a direct flip of the field.
    if (side == 1) {
        on = environment.Design().ViewTopParts == 0;
        environment.SetPartsTopView(on);
    } else {
        on = environment.Design().ViewBottomParts == 0;
        environment.SetPartsBottomView(on);
    }
    RunViewOperation(ViewOp::Redraw);
    return on;
}

// Units of 0 or 1 give 0, and 2 or more give 1.
void SyncMetricFromUnits() { SwitchEnv().ViewMetric = SwitchEnv().Units > 1 ? 1 : 0; }

void NextCurrentItem() { StepCurrentItem(true); }
void PreviousCurrentItem() { StepCurrentItem(false); }
void NextLayer() { StepLayer(true); }
void PreviousLayer() { StepLayer(false); }

// The list need not be sorted: the first pass finds the smallest number above the current one, the
// second wraps to the smallest from 1 up. With {7, 1, 3}, 3 leads to 7 and 7 leads to 1. Since 0
// marks "none found", tool numbers have to start at 1. An empty list, or one holding just the
// current tool, returns the current tool.
int NextTool(const std::vector<int>& tools, int current)
{
    int best = 0;
    for (int t : tools)
        if (t > current && (best == 0 || t < best))
            best = t;
    if (best != 0)
        return best;
    for (int t : tools)
        if (t >= 1 && t < current && (best == 0 || t < best))
            best = t;
    return best != 0 ? best : current;
}

// Mirror of NextTool: the largest number below the current one, else the largest above it. With
// {7, 1, 3}, 3 leads to 1 and 1 wraps to 7.
int PreviousTool(const std::vector<int>& tools, int current)
{
    int best = 0;
    for (int t : tools)
        if (t >= 1 && t < current && t > best)
            best = t;
    if (best != 0)
        return best;
    for (int t : tools)
        if (t > current && t > best)
            best = t;
    return best != 0 ? best : current;
}

int NextTool() { return NextTool(DesignTables().LayerTools(SwitchEnv().ActiveLayer), SwitchEnv().CurrentTool); }
int PreviousTool() { return PreviousTool(DesignTables().LayerTools(SwitchEnv().ActiveLayer), SwitchEnv().CurrentTool); }

// Follows list order, not numeric order: with {4, 2, 9}, 2 leads to 9 and 9 wraps to 4. A current
// step that is not in the list leads to the first one.
int NextStencilStep(const std::vector<int>& steps, int current)
{
    if (steps.empty())
        return 0;
    auto it = std::find(steps.begin(), steps.end(), current);
    if (steps.size() == 1 || it == steps.end() || it + 1 == steps.end())
        return steps.front();
    return *(it + 1);
}

int PreviousStencilStep(const std::vector<int>& steps, int current)
{
    if (steps.empty())
        return 0;
    if (steps.size() == 1)
        return steps.front();
    // Unlike the forward direction, an unknown current step gives 0 here, which the caller takes
    // as "leave it unchanged", unless the list has a single step.
    auto it = std::find(steps.begin(), steps.end(), current);
    if (it == steps.end())
        return 0;
    if (it == steps.begin())
        return steps.back();
    return *(it - 1);
}

std::int64_t NextMillTab(const std::vector<std::int64_t>& tabs, std::int64_t current)
{
    if (tabs.empty())
        return 0;
    if (tabs.size() == 1)
        return tabs.front();
    auto it = std::find(tabs.begin(), tabs.end(), current);
    // A current tab of 0 means none is chosen yet and starts at the first. A nonzero id that is
    // not in the list gives 0: with {10, 20, 30}, 30 wraps to 10 and 25 gives 0.
    if (current == 0 || (it != tabs.end() && it + 1 == tabs.end()))
        return tabs.front();
    return it == tabs.end() ? 0 : *(it + 1);
}

std::int64_t PreviousMillTab(const std::vector<std::int64_t>& tabs, std::int64_t current)
{
    if (tabs.empty())
        return 0;
    // With no current tab, stepping back also starts at the first tab, not the last.
    if (tabs.size() == 1 || current == 0)
        return tabs.front();
    auto it = std::find(tabs.begin(), tabs.end(), current);
    if (it == tabs.end())
        return 0;
    return it == tabs.begin() ? tabs.back() : *(it - 1);
}

// The value is one that LayerBarItems listed, read by the same order of cases. Mill tab ids stay
// 64 bits wide; the other kinds are narrowed to int. A D-code that is not defined leaves the
// current one in place, yet the bar is still refreshed.
void SelectFromLayerBar(std::int64_t value)
{
    CEnvironment& environment = GetEnvironment();
    if (InStencilStepCommand())
        environment.SetCurrentStencilStep(static_cast<int>(value), false);
    else if (CurrentCommand() == kCmdAddMillTab)
        environment.SetCurrentMillTab(value, false);
    else if (DesignTables().IsNcLayer(environment.Design().ActiveLayer))
        environment.SetCurrentTool(static_cast<int>(value), false);
    else if (DesignTables().IsDefinedDcode(static_cast<int>(value)))
        environment.SetCurrentDcode(static_cast<int>(value), false);
    LayerBarChanged();
}

int NCToolIconIndex(int kind) { return kind == NC_TOOL_DRILL ? 1 : kind == NC_TOOL_MILL ? 2 : 0; }

tagLAYERBARLIST LayerBarLayers()
{
    tagLAYERBARLIST list;
    CLayerTable* table = GetLayerTable();
    if (!table || !SwitchEnv().DesignLoaded)
        return list;
    for (int i = 0; i < table->GetCount(); ++i) {
        const CLayer* layer = table->GetLayer(i);
        // Values count from 0 but the fallback label counts from 1, so an empty slot at index 2
        // reads "L3:".
        list.labels.push_back(layer ? layer->GetLabel() : "L" + std::to_string(i + 1) + ":");
        list.values.push_back(i);
        // An undefined layer that holds data is not unused and keeps the icon of its type.
        const bool unused = !layer || (layer->Type == LT_UNDEFINED && layer->IsEmpty(true));
        list.icons.push_back(unused ? kUnusedLayerIcon : LayerTypeIconIndex(layer->Type));
        if (i == SwitchEnv().ActiveLayer)
            list.selected = i;
    }
    return list;
}

tagLAYERBARLIST LayerBarItems()
{
    tagLAYERBARLIST list;
    if (!SwitchEnv().DesignLoaded)
        return list;
    auto add = [&list](std::int64_t value, std::string label, bool current, int icon) {
        // Tested before the row is added, so the size is the index this row is about to get.
        // Labels, values and icons must grow together, as one index addresses all three.
        if (current)
            list.selected = static_cast<int>(list.values.size());
        list.values.push_back(value);
        list.labels.push_back(std::move(label));
        list.icons.push_back(icon);
    };
    using Icons = tagLAYERBARLIST::IconSet;
    list.iconSet = InStencilStepCommand()                   ? Icons::Steps
        : CurrentCommand() == kCmdAddMillTab                ? Icons::MillTabs
        : DesignTables().IsNcLayer(SwitchEnv().ActiveLayer) ? Icons::Tools
                                                            : Icons::Dcodes;
    if (InStencilStepCommand()) {
        for (int id : StencilSteps())
            add(id, "Step " + std::to_string(id), id == SwitchEnv().CurrentStencilStep, 0);
    } else if (CurrentCommand() == kCmdAddMillTab) {
        for (std::int64_t id : MillTabIds())
            add(id, "Tab " + std::to_string(id), id == SwitchEnv().CurrentMillTab, 0);
    } else if (DesignTables().IsNcLayer(SwitchEnv().ActiveLayer)) {
        CLayer* layer = GetLayerTable() ? GetLayerTable()->GetLayer(SwitchEnv().ActiveLayer) : nullptr;
        // The table may be missing while the layer still lists tool numbers; such a tool is shown
        // as "T5", for example, with icon 0.
        CNCToolTable* tools = layer ? layer->GetNCToolTable() : nullptr;
        for (int t : DesignTables().LayerTools(SwitchEnv().ActiveLayer)) {
            const CNCTool* tool = tools ? tools->FindTool(t) : nullptr;
            add(t, tool ? tool->GetListText() : "T" + std::to_string(t), t == SwitchEnv().CurrentTool,
                NCToolIconIndex(tool ? tool->type : NC_TOOL_BOTH));
        }
    } else if (CLayerTable* table = GetLayerTable(); table && table->GetApertureList()) {
        const CApertureList* apertures = table->GetApertureList();
        // The walk ends at the first code that is 0 or less. Codes that are not defined are
        // skipped, so the list can stay empty even when the walk visits some.
        for (int d = apertures->GetFirstDCode(); d > 0; d = apertures->NextDCodeAfter(d)) {
            if (DesignTables().IsDefinedDcode(d)) {
                const CAperture* aperture = apertures->GetAperture(d);
                const int icon =
                    aperture ? DcodeIconIndex(apertures->GetShape(d), aperture->GetWidth(), aperture->GetHeight()) : 0;
                add(d, DcodeRowText(*apertures, d), d == SwitchEnv().CurrentDcode, icon);
            }
        }
        // An empty aperture list still offers D10.
        if (list.values.empty())
            add(10, "D10: Undefined ", true, 0);
    }
    return list;
}

void ChooseLayerFromLayerBar(int layer)
{
    if (DesignTables().IsValidLayer(layer)) {
        ShowLayerIfHidden(layer);
        GetEnvironment().SetActiveLayer(layer, true);
    }
    // Recorded from the design record after the change and counted from 1, so layer index 2 is
    // written as 3. An invalid choice records the layer that is still active.
    RecordMacroLine("ACTIVELAYER", SwitchEnv().ActiveLayer + 1);
}

void ChooseItemFromLayerBar(std::int64_t value)
{
    // The selection runs first, so the macro line below holds the value now in force; after a
    // refused D-code that is the previous one.
    SelectFromLayerBar(value);
    const bool nc = DesignTables().IsNcLayer(SwitchEnv().ActiveLayer);
    RecordMacroLine(nc ? "CURRENTNCTOOL" : "CURRENTDCODE",
                    static_cast<int>(nc ? SwitchEnv().CurrentTool : SwitchEnv().CurrentDcode));
}

void StartNewDesign()
{
    GetEnvironment().NewDesign();
    DropActiveCommand();
}
