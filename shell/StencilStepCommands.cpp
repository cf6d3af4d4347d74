/*
 * Lets the user collect data on one layer window by window and build a step area from it, opens
 * the thickness pop-up for a single item, and records part steps and stepped exports in macros.
 * DefineStepAreaCommand settles thickness, layer and settings; StartStepAreaIdentification then
 * empties the selection and installs the input handler. That handler passes finished windows to
 * TakeStepWindow until the End key calls CompleteStepSelection. These functions share one
 * session-wide selection, which EndStepSelection wipes, so what is needed from it must be read
 * before the command ends.
 */
#include "shell/StencilStepCommands.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ShellUtils.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/SelectFilter.h"
#include "core/Exceptions.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "fab/PolyListItems.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/StencilSteps.h"
#include "macro/MacroRecorder.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "shell/CommandKeys.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/StepOutlineCommand.h"
#include "shell/StepPolygonCommand.h"
#include "shell/ViewCommands.h"
#include "shell/WindowPick.h"
#include "stencil/steps/PartStepDialog.h"
#include "stencil/steps/StepAreaAdd.h"
#include "stencil/steps/StepMarks.h"
#include "stencil/steps/SteppedStencilWriter.h"

namespace {

constexpr int kKeywordExportSteppedStencils = 0xB02A;

// The confirmed export as an EXPORTSTEPPEDSTENCILS block: the sides marked, the folder and the
// naming, so that a replay writes the same files.
void RecordSteppedStencilExport(const CLayerTable& design, const std::string& folder)
{
    if (!IsMacroRecordingActive())
        return;
    // A side whose paste layer does not exist is recorded as $$NO, like a layer that is not
    // marked.
    const auto marked = [&design](int type) {
        const CLayer* layer = design.FindLayerByType(type);
        return std::string(layer && layer->exportMark ? "$$YES" : "$$NO");
    };
    const CStepExportSettings& s = design.stepExport;
    std::vector<tagRECORDEDSETTING> lines = {{"ExportTop", marked(LT_PASTE_TOP), false},
                                             {"ExportBottom", marked(LT_PASTE_BOT), false},
                                             {"Directory", folder, true},
                                             {"BaseFileName", s.BaseName, true}};
    // A thickness not yet set is no value a macro can give.
    if (s.BaseThickness > 0)
        lines.push_back({"StencilThickness", FormatMacroNumber(s.BaseThickness), false});
    const std::vector<tagRECORDEDSETTING> naming = {{"SeparateCutData", s.SeparateCut ? "$$YES" : "$$NO", false},
                                                    {"TopSuffix", s.TopText, true},
                                                    {"BotSuffix", s.BottomText, true},
                                                    {"CutSuffix", s.CutSuffix, true},
                                                    {"StepSuffix", s.StepSuffix, true},
                                                    {"CutExt", s.CutExtension, true},
                                                    {"StepExt", s.StepExtension, true}};
    // Appended last so that the optional thickness line keeps its place between BaseFileName and
    // SeparateCutData.
    lines.insert(lines.end(), naming.begin(), naming.end());
    RecordMacroGoBlock(kKeywordExportSteppedStencils, lines);
}

constexpr int kKeywordGeneratePartSteps = 0x103D;

// The command, and its run recorded as a GENERATEPARTSTEPS line: the set and the two sides.
void RunGeneratePartSteps(CLayerTable& design)
{
    PartStepChoice chosen;
    // The command runs first and fills in the choice. A run that returns false is not recorded.
    if (!GeneratePartStepsCommand(design, &chosen) || !IsMacroRecordingActive())
        return;
    // Both a set of 0 and a null name end up as empty text, because a std::string must not be
    // built from a null pointer.
    const char* name = chosen.shapeSet ? StringPtr(chosen.shapeSet) : nullptr;
    const std::string set = MacroQuoted(name ? name : "");
    // With the top side alone chosen, the line is a tab, the quoted set name, then 1, 0.
    RecordMacroTextLine(kKeywordGeneratePartSteps, "\t" + set + ", " + (chosen.top ? "1" : "0") + ", " +
                                                       (chosen.bottom ? "1" : "0"));
}

// The item a menu was opened on. The -1 defaults mean no item, which sends SetStepAreaCommand on
// to defining a new area.
struct MenuItem {
    int layer = -1;
    int64_t index = -1;
};

MenuItem& PendingItem()
{
    static CSessionValue<MenuItem> v(SessionTier::Shell, "shell.stepAreaMenuItem");
    return *v;
}

// The data chosen for a new step area, by place in the active layer's store: undo and deletes may
// run while the user chooses, and a store index never dangles.
struct StepAreaSelection {
    tagWINDOWPICK pick;
    // Fixed when the command starts, so changing the active layer during the choice does not
    // redirect it.
    int layer = -1;
    // Slot indices without duplicates, oldest first; Escape relies on this order to take back the
    // latest.
    std::vector<int32_t> items;
};

StepAreaSelection& StepAreaChoice()
{
    static CSessionValue<StepAreaSelection> v(SessionTier::Shell, "shell.stepAreaSelection");
    return *v;
}

bool StepMacro() { return GetDesignEnv().MacroRunning != 0; }

// The item kinds a window may collect. Existing step areas can be of these kinds too, so
// TakeStepWindow excludes them with a test of its own.
bool IsStepFeature(const CDbItem& item)
{
    const int t = item.GetType();
    return t == ITEM_FLASH || t == ITEM_DRAW || t == ITEM_ARC || t == ITEM_POLY || t == ITEM_TEXT;
}

// The chosen items that are still live, in the order they were chosen.
std::vector<CDbItem*> ChosenItems(CLayer& layer)
{
    std::vector<CDbItem*> out;
    // Indices whose slot is gone or whose item was deleted are skipped, so the result can be
    // shorter than the selection, or empty.
    for (int32_t index : StepAreaChoice().items)
        if (CItemSlot* slot = layer.GetSlot(index); slot && slot->HasLiveItem())
            out.push_back(slot->item);
    return out;
}

void ShowStepPrompt()
{
    // One point means the first corner is set and the opposite one is awaited.
    SetPrompt("Step Area Identification",
              StepAreaChoice().pick.points == 1 ? "enter second point..." : "enter first point...");
    ShowSelectedCount(static_cast<int>(StepAreaChoice().items.size()));
}

void EndStepSelection(std::intptr_t)
{
    StepAreaSelection& s = StepAreaChoice();
    // The pick is dropped while its state still exists; the assignment after it clears the corner,
    // layer and items together.
    DropWindowPick(s.pick);
    s = StepAreaSelection();
    RestoreDrawingWndProc();
    DisablePointEntry();
    SetPrompt(nullptr, nullptr);
    SetCurrentCommand(-1);
    RemoveCommandKeys();
}

// A window over the active layer: its items join the selection, unless most of them are in it
// already, then they all leave it.
void TakeStepWindow(const tagWINDOWPICKED& w)
{
    StepAreaSelection& s = StepAreaChoice();
    CLayerTable* design = GetLayerTable();
    // Looked up anew for each window, as the pointer is not kept between events. Without the layer
    // the window is ignored.
    CLayer* layer = design ? design->GetLayer(s.layer) : nullptr;
    if (!layer)
        return;
    std::vector<int32_t> found;
    for (int64_t i = 0; i < layer->GetSlotCount(); ++i) {
        CItemSlot* slot = layer->GetSlot(i);
        if (!slot || !slot->HasLiveItem() || !IsStepFeature(*slot->item) ||
            IsStepArea(*slot->item, design->stepThicknesses))
            continue;
        const TRct<int> r = slot->item->GetExtents();
        // Edges count as inside. With a window from x 0 to 100 and an item from 90 to 120 at a
        // height within it, inside fails since 120 > 100, but crosses holds since 90 <= 100 and 0
        // <= 120, so only a crossing window takes the item. Both tests compare extents, so a
        // diagonal line can be taken though its stroke misses the window. They need a window with
        // x1 <= x2 and y1 <= y2.
        const bool inside = r.x1 >= w.window.x1 && r.x2 <= w.window.x2 && r.y1 >= w.window.y1 && r.y2 <= w.window.y2;
        const bool crosses = r.x1 <= w.window.x2 && w.window.x1 <= r.x2 && r.y1 <= w.window.y2 && w.window.y1 <= r.y2;
        if (inside || (w.crossing && crosses))
            found.push_back(static_cast<int32_t>(i));
    }
    const auto chosen = [&](int32_t index) {
        return std::find(s.items.begin(), s.items.end(), index) != s.items.end();
    };
    const auto already = std::count_if(found.begin(), found.end(), chosen);
    // Strictly more than half must be chosen already. With 4 found and 2 chosen, 4 > 4 fails and
    // the other 2 join; with 3 chosen, 6 > 4 holds and all 4 leave.
    if (!found.empty() && already * 2 > static_cast<std::ptrdiff_t>(found.size())) {
        std::erase_if(s.items, [&](int32_t index) { return std::find(found.begin(), found.end(), index) != found.end(); });
        return;
    }
    // The check for each index keeps the selection free of duplicates when windows overlap.
    for (int32_t index : found)
        if (!chosen(index))
            s.items.push_back(index);
}

// End: the chosen data becomes one step area on the layer it was chosen on.
void CompleteStepSelection(bool shiftHeld)
{
    StepAreaSelection& s = StepAreaChoice();
    CLayerTable* design = GetLayerTable();
    CLayer* layer = design ? design->GetLayer(s.layer) : nullptr;
    if (design && layer) {
        // Item pointers are fetched only now, right before the build, so none is held while the
        // user is still choosing.
        const std::vector<CDbItem*> items = ChosenItems(*layer);
        CStepAreaBuilder builder(*design, StepAreaSettings());
        try {
            // Only an area that was really added marks the design as modified. The Shift state of
            // the End key is passed on to the builder.
            if (builder.AddStepArea(*layer, items, true, shiftHeld)) {
                GetDesignEnv().Modified = 1;
                if (!StepMacro())
                    AutoRedraw();
            }
        } catch (const CZandroException& e) {
            // Caught here so that a failed build still reaches EndActiveCommand and does not leave
            // the input handler installed.
            ReportZandroException(e);
        }
    }
    // Runs on all paths, also when the design or layer could not be found.
    EndActiveCommand();
}

int StepSelectionInput(const tagVIEWEVENT& event)
{
    StepAreaSelection& s = StepAreaChoice();
    // Tested before the window pick sees the event, so End completes the choice even when a first
    // corner is pending.
    if (event.message == kMsgKeyUp && event.key == kKeyStepAreaComplete) {
        CompleteStepSelection((event.modifiers & kModShift) != 0);
        return 0;
    }
    // Applies only between windows. With three items chosen, three Escapes remove them one by one
    // and the fourth goes to the window pick, as does an Escape with a corner pending.
    if (IsCancelMessage(event.message, static_cast<unsigned long long>(event.key), 0) && s.pick.points == 0 &&
        !s.items.empty()) {
        // Escape takes back the last item chosen before it ends the command.
        s.items.pop_back();
        ShowStepPrompt();
        return 0;
    }
    const tagWINDOWPICKED w = TakeWindowPick(s.pick, event, StepMacro());
    if (w.step == WindowPickStep::Complete)
        TakeStepWindow(w);
    // After the command has ended, a new prompt would bring back the text that EndStepSelection
    // clears.
    if (w.step != WindowPickStep::Ended && w.step != WindowPickStep::Passed)
        ShowStepPrompt();
    return w.result;
}

// Serves as both the first start and the restart step. It leaves layer and items untouched, so a
// resumed command goes on with its selection; the reset belongs to StartStepAreaIdentification.
int RestartStepSelection(std::intptr_t)
{
    EnablePointEntry();
    SetActiveCommand(EndStepSelection, 0, RestartStepSelection, 1);
    SetDrawingWndProc(StepSelectionInput);
    ShowStepPrompt();
    return 1;
}

void StartStepAreaIdentification()
{
    SetCurrentCommand(kCmdSetStepArea);
    StepAreaChoice() = StepAreaSelection();
    StepAreaChoice().layer = GetDesignEnv().ActiveLayer;
    CSelectFilter& filter = CurrentSelectFilter();
    // Replaces the item, crossing, layer and group modes with the plain window and leaves the
    // other mode bits as they were.
    filter.mode = (filter.mode & ~uint32_t{kSelectItem | kSelectWindowXing | kSelectLayer | kSelectGroup}) |
                  kSelectWindow;
    RestartStepSelection(0);
    // Added here and not in RestartStepSelection, which can run more than once for one command.
    AddCommandKey("Step Area Identification Complete\tEnd", kMsgKeyUp, kKeyStepAreaComplete, 0);
}

void DefineStepAreaCommand(CLayerTable& design)
{
    // The thickness check must come first: front() below is undefined on an empty list.
    if (!EnsureStepThicknesses(design) || !EnsureActivePasteLayer(design))
        return;
    // New areas take the current thickness; without a valid one the first record's.
    if (!FindStepThickness(design.stepThicknesses, GetDesignEnv().CurrentStencilStep))
        GetDesignEnv().CurrentStencilStep = design.stepThicknesses.front().Id;
    // Declining the settings starts no selection, but a current thickness replaced above stays
    // replaced.
    if (!EditStepAreaSettings(StepAreaSettings()))
        return;
    StartStepAreaIdentification();
}

void SetStepAreaCommand()
{
    // Copied and cleared before any return, so the item serves one command only and a later start
    // from the menu bar does not meet it again.
    const MenuItem item = PendingItem();
    PendingItem() = MenuItem();
    CLayerTable* design = GetLayerTable();
    if (!design)
        return;
    CLayer* layer = item.layer >= 0 ? design->GetLayer(item.layer) : nullptr;
    CItemSlot* slot = layer && item.index >= 0 ? layer->GetSlot(item.index) : nullptr;
    // An item deleted since the menu was opened is treated like none, and the command goes on to
    // define a new area.
    if (slot && slot->HasLiveItem()) {
        ChooseStepThicknessForItem(*design, *slot->item);
        return;
    }
    DefineStepAreaCommand(*design);
}

}  // namespace

void SetStepAreaMenuItem(int layer, int64_t index) { PendingItem() = {layer, index}; }

void RegisterStencilStepCommands()
{
    RegisterCommandOperation(kCmdGeneratePartSteps, [](int) {
        if (CLayerTable* design = GetLayerTable())
            RunGeneratePartSteps(*design);
    });
    RegisterCommandOperation(kCmdSetStepArea, [](int) { SetStepAreaCommand(); });
    RegisterStepPolygonCommand();
    RegisterStepOutlineCommand();
    // Hands the recorder to the export as a callback, so it is given the folder that was confirmed
    // there.
    SetSteppedStencilExportConfirmed(RecordSteppedStencilExport);
    RegisterCommandOperation(kCmdStepStencilExport, [](int) {
        if (CLayerTable* design = GetLayerTable())
            SteppedStencilExportCommand(*design, GetDesignPath());
    });
}
