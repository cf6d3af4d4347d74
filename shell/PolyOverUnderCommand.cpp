/*
 * Grows or shrinks raster polygons, picked singly, by window, by select group or by layer.
 * PolyOverUnderCommand asks for the settings and the select filter, and StartPolyOverUnder reads
 * the filter's mode. Group and layer are handled at once; window and item modes install a view
 * input handler that waits for points. SizeList or SizeItemAt then does the work through
 * SizePolygonItems. The filter and the window pick are shared state that lasts between view
 * events.
 */
#include "shell/PolyOverUnderCommand.h"

#include <climits>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "commands/add/AddShapes.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/SelectFilter.h"
#include "core/Session.h"
#include "fab/PolyOverUnder.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "macro/Macro.h"
#include "macro/MacroRecorder.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/Highlights.h"
#include "model/ItemStore.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"
#include "shell/AddCommandSteps.h"
#include "shell/Dispatcher.h"
#include "shell/SelectFilterBar.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "shell/WindowPick.h"
#include "shell/WindowDialogs.h"
#include "view/Highlights.h"
#include "view/ViewHost.h"
#include "view/ViewInput.h"

namespace {

constexpr int kPolyOverUnderKeyword = 43441;
constexpr const char* kPolyTitle = "Over/Undersize";
constexpr unsigned kPolyLayerMask = 0x2FFFFC8;

// The window being picked has to survive from one view event to the next, so it is kept as a
// session value and handed out by reference. StartPolyOverUnder resets it and EndPolyOverUnder
// drops it.
tagWINDOWPICK& OverUnderWindow()
{
    static CSessionValue<tagWINDOWPICK> state(SessionTier::Shell, "shell.polyOverUnderWindow");
    return *state;
}

bool Shown(const CLayer* layer) { return layer && layer->HasStorage() && layer->Visibility != 0; }

std::vector<CDbItem*> RasterOnly(const std::vector<CDbItem*>& items)
{
    std::vector<CDbItem*> out;
    // Null entries, items of other kinds and items on hidden or storage-less layers are dropped;
    // the order of the rest is kept.
    for (CDbItem* item : items)
        if (item && item->IsRasterPoly() && Shown(item->GetLayer()))
            out.push_back(item);
    return out;
}

void Note(const char* text)
{
    // Silent while a macro runs, so that no message box holds it up.
    if (!GetDesignEnv().MacroRunning)
        ShowMessage(MsgOk | MsgIconInformation, "Note", text);
}

void ReportImplosions(const PolyOverUnderCounts& counts)
{
    if (counts.imploded > 0 && !GetDesignEnv().MacroRunning)
        ShowMessage(MsgOk | MsgIconWarning, kPolyTitle, ImplosionReport(counts.imploded, counts.selected));
}

// The items highlighted while the question is asked.
struct ListHighlight {
    // A reference to the caller's list, whose address is also given to the highlighter. The list
    // must outlive this object.
    std::vector<CDbItem*>& items;
    // Stays at -1 until a highlight is registered; the destructor removes only a real slot.
    int slot = -1;
    explicit ListHighlight(std::vector<CDbItem*>& list) : items(list)
    {
        slot = Highlights().AddHighlightProc(HighlightItemPtrList, &items, &SelectHighlightColor());
        AutoRedraw();
    }
    ~ListHighlight()
    {
        if (slot >= 0)
            Highlights().RemoveHighlightProc(slot);
        AutoRedraw();
    }
    // A copy would remove the same highlight slot a second time, so copying is ruled out.
    ListHighlight(const ListHighlight&) = delete;
    ListHighlight& operator=(const ListHighlight&) = delete;
};

void SizeList(std::vector<CDbItem*> items, const char* caption)
{
    ShowSelectedCount(static_cast<int>(items.size()));
    const tagDESIGNENV& env = GetDesignEnv();
    // A running macro confirms nothing (its no-confirmation variable is the macro executor's).
    if (!env.MacroRunning) {
        bool yes = true;
        {
            // The inner block ends the highlight as soon as the question is answered, before the
            // polygons are changed.
            ListHighlight shown(items);
            yes = ShowMessage(MsgYesNo | MsgIconQuestion, "Confirm:", "Over/Undersize selected items?") == IdYes;
        }
        if (!yes)
            return;
    }
    SetBusy(true, false);
    SetPromptText("Over/Undersizing...");
    const PolyOverUnderCounts counts = SizePolygonItems(items, caption);
    SetBusy(false, false);
    AutoRedraw();
    ReportImplosions(counts);
}

void SizeItemAt(const TPt<int>& point)
{
    // The point is recorded before the pick, so a click that hits no polygon is in the macro too.
    RecordMacroPoint(kPolyOverUnderKeyword, false, point.x, point.y, -1);
    EndMacroRecordCommand();
    CLayerTable* design = GetLayerTable();
    CDbItem* item = design ? PickFilteredItem(*design, point) : nullptr;
    // Unlike a list, a single picked polygon is sized without a question.
    if (!item || !item->IsRasterPoly())
        return;
    ShowSelectedCount(1);
    SetBusy(true, false);
    SetPromptText("Over/Undersizing...");
    const PolyOverUnderCounts counts = SizePolygonItems({item}, "Poly Over/Undersize Item");
    SetBusy(false, false);
    AutoRedraw();
    ReportImplosions(counts);
    // The command stays active, and the next click can size another polygon.
    SetPromptText("select polygon...");
}

void SizeWindow(const TRct<int>& window)
{
    // Two points, the opposite corners of the window, make up one recorded command.
    RecordMacroPoint(kPolyOverUnderKeyword, false, window.x1, window.y1, -1);
    RecordMacroPoint(kPolyOverUnderKeyword, false, window.x2, window.y2, -1);
    EndMacroRecordCommand();
    CLayerTable* design = GetLayerTable();
    const std::vector<CDbItem*> items = design ? RasterOnly(FilteredItemsIn(*design, window)) : std::vector<CDbItem*>();
    if (items.empty())
        Note("no raster polygons selected...");
    else
        SizeList(items, "Poly Over/Undersize Window");
    // Reached on success, refusal and an empty window alike: the count is cleared and the next
    // window can start.
    ShowSelectedCount(0);
    SetPrompt(kPolyTitle, "enter first point...");
}

void BackToWindowMode()
{
    CSelectFilter& filter = CurrentSelectFilter();
    // Clears the group and layer bits and sets the crossing window. StartPolyOverUnder relies on
    // this: it calls itself after a batch, and with the old bits left in place it would run the
    // same batch again without end.
    filter.mode = (filter.mode & ~static_cast<std::uint32_t>(kSelectGroup | kSelectLayer)) | kSelectWindowXing;
    UpdateSelectFilterBar();
}

void SizeGroup(CLayerTable& design)
{
    RecordMacroCommand(kPolyOverUnderKeyword);
    EndMacroRecordCommand();
    std::vector<CDbItem*> items;
    // Group members are found by the selected flag on their slots, not through the filter. The
    // list is completed before any polygon is sized, so the walk sees unchanged layers.
    for (int i = 0; i < design.GetCount(); ++i) {
        CLayer* layer = design.GetLayer(i);
        if (!layer || !layer->HasStorage() || layer->IsEmpty(true))
            continue;
        for (int64_t s = 0; s < layer->GetSlotCount(); ++s) {
            CItemSlot* slot = layer->GetSlot(s);
            if (slot && slot->HasLiveItem() && (slot->state & SLOT_SELECTED) && slot->item->IsRasterPoly())
                items.push_back(slot->item);
        }
    }
    if (items.empty())
        Note("no raster polygons in select group...");
    else
        SizeList(items, "Poly Over/Undersize Group");
    BackToWindowMode();
}

void SizeLayers(CLayerTable& design)
{
    // A layer run is recorded as a window over the full integer range, the same rectangle the
    // search below uses, so a replayed window takes in every coordinate.
    RecordMacroPoint(kPolyOverUnderKeyword, false, INT_MIN, INT_MIN, -1);
    RecordMacroPoint(kPolyOverUnderKeyword, false, INT_MAX, INT_MAX, -1);
    EndMacroRecordCommand();
    const std::vector<CDbItem*> items =
        RasterOnly(FilteredItemsIn(design, TRct<int>(INT_MIN, INT_MIN, INT_MAX, INT_MAX)));
    if (items.empty())
        Note("no raster polygons on layer...");
    else
        SizeList(items, "Poly Over/Undersize Layer");
    BackToWindowMode();
}

void EndPolyOverUnder(std::intptr_t argument)
{
    // Drops a window that has only its first corner before the command is closed.
    DropWindowPick(OverUnderWindow());
    ClosePickCommand(argument);
}

void BeginForm(ViewInputHandler handler, const char* prompt)
{
    // EndPolyOverUnder is handed over as the command's end routine, which is how a half-made
    // window gets dropped when the command ends.
    SetActiveCommand(EndPolyOverUnder, 0, StartPolyOverUnder, 1);
    SetDrawingWndProc(handler);
    EnablePointEntry();
    SetPrompt(kPolyTitle, prompt);
}

}  // namespace

// Returns 1 when an input handler is left waiting for points, and 0 when there is no design or a
// macro's batch is done. The argument is not used.
int StartPolyOverUnder(std::intptr_t)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return 0;
    SetCurrentCommand(kCmdPolyOverUnder);
    ShowSelectedCount(0);
    SetMacroStatus(0);
    // A macro takes the stored settings here as well, so this start does not depend on
    // PolyOverUnderCommand having loaded them.
    if (GetDesignEnv().MacroRunning)
        LoadPolyOverUnderSettings();
    const std::uint32_t mode = CurrentSelectFilter().mode;
    if (mode & (kSelectLayer | kSelectGroup)) {
        // If both bits are set, the layer run wins.
        if (mode & kSelectLayer)
            SizeLayers(*design);
        else
            SizeGroup(*design);
        // A macro is finished after its one batch. In interactive use the command goes on in
        // window mode, which BackToWindowMode has just set, so the call nests only once.
        if (GetDesignEnv().MacroRunning)
            return 0;
        return StartPolyOverUnder(1);
    }
    if (mode & (kSelectWindow | kSelectWindowXing)) {
        // A fresh pick, so that no corner from an earlier run is taken as the first point.
        OverUnderWindow() = tagWINDOWPICK();
        BeginForm(PolyOverUnderWindowViewInput, "select polygons...");
    } else {
        GetEnvironment().ShowPickBox(true);
        BeginForm(PolyOverUnderItemViewInput, "select polygon...");
    }
    return 1;
}

bool PolyOverUnderCommand()
{
    LoadPolyOverUnderSettings();
    CPolyOverUnderDlg dialog(PolyOverUnderSettings());
    IWindowDialogs* w = WindowDialogs();
    // A macro skips the dialog, and the model is then accepted with the loaded settings unchanged.
    if (!GetDesignEnv().MacroRunning && (!w || !w->ShowPolyOverUnder(dialog)))
        return false;
    PolyOverUnderSettings() = dialog.Accept();
    // Saved before the select filter is asked for: cancelling the filter starts nothing, but the
    // new settings are kept and the result is still true.
    SavePolyOverUnderSettings();
    if (!GetDesignEnv().MacroRunning &&
        !ShowSelectFilter(CurrentSelectFilter(), "Poly Over/Undersize",
                          kSelectItem | kSelectWindow | kSelectWindowXing | kSelectGroup | kSelectLayer,
                          CSelectFilter::MakeKindArray({ITEM_POLY}), kPolyLayerMask, IsRecordingOnly(), false))
        return true;
    if (IsRecordingOnly())
        return true;
    return StartPolyOverUnder(0) != 0;
}

int PolyOverUnderItemViewInput(const tagVIEWEVENT& event)
{
    if (IsCancelEvent(event)) {
        EndActiveCommand();
        return 0;
    }
    // A typed point counts as a click. Events that are neither a point nor a cancel go on to the
    // program's usual drawing input.
    if (event.message == kMsgTypedPoint || event.message == kMsgLButtonDown) {
        SizeItemAt(AddEventPoint(event));
        return 0;
    }
    return ProgramDrawingInput(event);
}

int PolyOverUnderWindowViewInput(const tagVIEWEVENT& event)
{
    // TakeWindowPick gathers the corners over several events, and sizing starts only on the one
    // that completes the window. Two equal corners are refused, since they enclose nothing.
    const tagWINDOWPICKED picked =
        TakeWindowPick(OverUnderWindow(), event, GetDesignEnv().MacroRunning, /*refuseSameCorner=*/true);
    if (picked.step == WindowPickStep::Complete)
        SizeWindow(picked.window);
    return picked.result;
}

void RegisterPolyOverUnderCommand()
{
    RegisterCommandOperation(kCmdPolyOverUnder, [](int) {
        if (GetLayerTable() && IsDesignOpen())
            PolyOverUnderCommand();
    });
}
