/*
 * Mirrors items by cloning each one, flipping the clone and handing it to the layer, which updates
 * the original from it or, for mill paths, takes it as a new item before the original is deleted.
 * MirrorSelectGroup gathers the group for MirrorList, which settles the part question, prepares
 * the run and calls MirrorItem for each item inside one undo frame. The dialog and MirrorList
 * share the stored mirror settings. The run's D-code map must exist before the first flash is
 * mirrored and is freed after the last.
 */
#include "commands/add/Mirror.h"

#include <memory>

#include "apertures/ApertureList.h"
#include "appsvc/DefaultRecords.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "commands/edit/Undo.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/Dimensions.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/NcItem.h"
#include "model/PartLinks.h"
#include "model/UndoRecorder.h"
#include "core/Exceptions.h"
#include "nc/tools/NCToolTable.h"
#include "platform/UiPort.h"

// A stored value outside the two choices falls back to the first: pivot 7 opens as 0, direction 0
// as 1.
void CMirrorDialog::Open()
{
    const tagMIRRORSETTINGS& s = MirrorSettings();
    pivot = s.Pivot == 1 ? 1 : 0;
    direction = s.Direction == 2 ? 2 : 1;
    mirrorDcodes = s.MirrorDcodes != 0;
}

void CMirrorDialog::Accept()
{
    tagMIRRORSETTINGS& s = MirrorSettings();
    s.MirrorDcodes = mirrorDcodes ? 1 : 0;
    s.Pivot = pivot == 1 ? 1 : 0;
    s.Direction = direction == 2 ? 2 : 1;
}

bool MirrorPivotInteractive() { return MirrorSettings().Pivot == 1; }

// The session holds the answer, not CMirrorRun, so starting a new run does not by itself clear it.
tagCONVERTANSWER& MirrorDrilledTextAnswer()
{
    static CSessionValue<tagCONVERTANSWER> v(SessionTier::Commands, "commands.mirrorDrilledText");
    return *v;
}

CMirrorRun::CMirrorRun(int d, bool m) : direction(d == 2 ? 2 : 1), mirrorDcodes(m) {}

// About pivot (100, 50), the point (130, 70) goes to (70, 70) in direction 1 and to (130, 30) in
// direction 2. Twice the pivot coordinate must fit in an int.
TPt<int> MirrorPointAbout(const TPt<int>& p, const TPt<int>& pivot, int direction)
{
    return direction == 2 ? TPt<int>(p.x, 2 * pivot.y - p.y) : TPt<int>(2 * pivot.x - p.x, p.y);
}

namespace {

constexpr const char* kMirrorDrilledTextQuestion = "Drilled text must be converted to drill hits.";

// The item's own mirror about the vertical line through the pivot; the vertical direction is that
// and a half turn about the pivot.
void Flip(CDbItem& clone, const TPt<int>& pivot, int direction)
{
    clone.Mirror(pivot);
    // Mirror turns an offset (dx, dy) from the pivot into (-dx, dy); the half turn makes that (dx,
    // -dy), which agrees with MirrorPointAbout for direction 2.
    if (direction == 2)
        clone.Rotate(180000, pivot);
}

CApertureList* ListOf(CLayer& layer)
{
    CLayerTable* owner = layer.GetOwner();
    return owner ? owner->GetApertureList() : GetDesignApertureList();
}

// Acts on the clone, so the original keeps its D-code until UpdateItem. When MirrorDcode runs out
// of memory the error is shown, the clone keeps its old D-code and the mirror still goes on.
void MirrorFlashDcode(CLayer& layer, CDbItem& clone, CMirrorRun& run)
{
    if (clone.GetType() != ITEM_FLASH || !run.mirrorDcodes)
        return;
    CApertureList* list = ListOf(layer);
    if (!list)
        return;
    auto& flash = static_cast<CDbGerber&>(clone);
    try {
        flash.SetDCode(MirrorDcode(run.map, *list, flash.GetDCode(), run.direction, true));
    } catch (const std::bad_alloc&) {
        AddLogLine("Memory allocation failure.", LOG_ERROR);
        ShowMessage(MsgOk | MsgIconError, "Error", "Memory allocation failure.");
    } catch (const CMallocException&) {
        AddLogLine("Memory allocation failure.", LOG_ERROR);
        ShowMessage(MsgOk | MsgIconError, "Error", "Memory allocation failure.");
    }
}

// True also proves that the layer has a tool table, which the drill case of MirrorItem relies on
// when it dereferences the table.
bool ToolInTable(CLayer& layer, const CDbItem& item)
{
    CNCToolTable* table = layer.GetNCToolTable();
    const CNCTool* tool = table ? table->FindTool(item.GetTool()) : nullptr;
    return tool != nullptr;
}

}  // namespace

bool MirrorItem(CLayer& layer, CDbItem& item, CMirrorRun& run, const TPt<int>& pivot)
{
    switch (item.GetType()) {
    case ITEM_DRILLED_TEXT:
        // A running macro is never asked. When the user declines, the text leaves the switch and
        // is mirrored like any other item.
        if (GetDesignEnv().MacroRunning ||
            AskConvertDrilledText("Mirror", kMirrorDrilledTextQuestion, MirrorDrilledTextAnswer(), run.shiftHeld))
            return layer.MirrorDrilledText(&item, run.direction, pivot, nullptr);
        break;
    case ITEM_DRILL:
        if (ToolInTable(layer, item)) {
            std::unique_ptr<CDbItem> clone(item.Clone());
            Flip(*clone, pivot, run.direction);
            CNCToolTable& tools = *layer.GetNCToolTable();
            // Taken before GetMirroredTool, because only a grown count tells an added tool from a
            // reused one: 12 before and 13 after needs an undo record, 12 and 12 does not.
            const int count = tools.GetToolCount();
            const int tool = tools.GetMirroredTool(item.GetTool(), run.direction);
            // A tool the mirror added goes again with its undo.
            if (tools.GetToolCount() > count)
                UndoRecorder().AddToolUndoRecord(layer, tool);
            static_cast<CDbNC&>(*clone).SetTool(tool);
            return layer.UpdateItem(&item, clone.get(), true, false, false);
        }
        break;
    case ITEM_MILL_PATH: {
        std::unique_ptr<CDbItem> clone(item.Clone());
        Flip(*clone, pivot, run.direction);
        // Adding comes first, so a refusal leaves the original in place. The dimensions are then
        // moved while the original still exists, and nothing may be added in between, since
        // GetLastItem has to be the new path.
        if (!layer.AddItem(clone.get(), SLOT_INDEXED, true, false))
            return false;
        if (item.GetFlags() & IF_DIMENSION_ANCHOR)
            Dimensions().MoveItemDimensions(&item, layer.GetLastItem());
        return layer.DeleteItem(&item, true, false, false);
    }
    default:
        break;
    }
    // Also reached by drills whose tool is not in the table, which keep their tool number, and by
    // drilled text that is not converted.
    std::unique_ptr<CDbItem> clone(item.Clone());
    Flip(*clone, pivot, run.direction);
    MirrorFlashDcode(layer, *clone, run);
    return layer.UpdateItem(&item, clone.get(), true, false, false);
}

int MirrorList(CLayerTable& design, const std::vector<CDbItem*>& items, TPt<int> pivot, bool group, bool single)
{
    const tagMIRRORSETTINGS& settings = MirrorSettings();
    // Asked before anything is set up, so a refusal can return with nothing to undo or free.
    const int parts = PartLinks().ConfirmUnassociateListParts(&design, items, "Mirroring");
    if (parts < 0)
        return -1;
    CMirrorRun run(settings.Direction, settings.MirrorDcodes != 0);
    if (!run.Begin())
        return -1;
    SetBusy(true, false);
    // The whole list goes into the extents, including entries that the loop below skips.
    if (settings.Pivot == 0)
        pivot = RoundedCentre(ListExtents(items));
    int mirrored = 0;
    {
        // The inner block closes the frame before the parts are reported and undo is reset.
        CUndoFrameScope frame(group ? "Mirror Group" : single ? "Mirror Item" : "Mirror Window");
        CEditBreak brk;
        for (CDbItem* item : items) {
            if (!item || (item->GetType() == ITEM_INSTANCE && PartLinks().IsPartInstance(item)))
                continue;
            if (CLayer* layer = LayerOfEditItem(design, *item); layer && MirrorItem(*layer, *item, run, pivot))
                ++mirrored;
            brk.Step();
        }
    }
    PartLinks().ReportUnassociatedParts(&design, "Mirror");
    if (parts > 0)
        ResetUndo();
    run.End();
    SetBusy(false, false);
    GetDesignEnv().Modified = 1;
    return mirrored;
}

int MirrorSelectGroup(CLayerTable& design, const TPt<int>& pivot)
{
    std::vector<CDbItem*> items = SelectGroupItemsOf(design);
    if (items.empty()) {
        ShowMessage(MsgOk | MsgIconInformation, "Note", "No select group!");
        return 0;
    }
    // Kept as a copy, so the earlier prompt comes back even when MirrorList returns -1.
    const std::string before = GetPrompt();
    SetPromptText("mirroring...");
    const int n = MirrorList(design, items, pivot, true, false);
    SetPromptText(before.c_str());
    return n;
}
