/*
 * Exports a stepped stencil as a set of Gerber files, taking the top paste layer and then the
 * bottom one. For each file WriteStencilPick gathers the matching items on a scratch layer and
 * hands that to the Gerber writer. The interactive command asks a dialog and then goes through
 * RunSteppedStencilExportToFolder, while the macro run makes names and selections itself and calls
 * ExportSteppedStencilFiles directly. Settings and step records in the layer table carry the
 * choices between these stages. Flashes are picked by step index, so AssignStepThicknessToPads has
 * to come before the first pick and ClearPasteStepMarks after the last.
 */
#include "stencil/steps/SteppedStencilWriter.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Options.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberWriter.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/StencilSteps.h"
#include "layers/StepExport.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "model/UndoRecorder.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"
#include "stencil/steps/StepMarks.h"

namespace {

// A polygon of a step: a filled area or an outline of one kind.
bool IsStepItem(const CDbItem& item, const std::vector<CST_Data>& steps)
{
    return IsStepArea(item, steps) || IsStepOutline(item);
}

// The -1 for anything but an outline matches none of the kinds 0 to 2, so such items drop out of
// every Outlines pick.
int OutlineKindOf(const CDbItem& item) { return IsStepOutline(item) ? item.GetStepField() : -1; }

// The meaning of arg depends on the pick: unused for Paste, a step id or -1 for Cut, a step id for
// Steps and an outline kind for Outlines.
bool Picked(const CDbItem& item, const std::vector<CST_Data>& steps, StencilPick pick, int arg)
{
    switch (pick) {
    case StencilPick::Paste:
        return !IsStepItem(item, steps);
    case StencilPick::Cut:
        // A flash with step index 2 fails here and passes the pick for step 2 below, so the main
        // cut file and the step cut files never share a flash.
        if (arg == -1)
            return !IsStepItem(item, steps) && (item.GetType() != ITEM_FLASH || item.GetStepIndex() == -1);
        return item.GetType() == ITEM_FLASH && item.GetStepIndex() == arg;
    case StencilPick::Steps:
        return item.GetType() == ITEM_POLY && item.GetStepIndex() == arg;
    case StencilPick::Outlines:
        return OutlineKindOf(item) == arg;
    }
    return false;
}

// Undo recording off for the scratch layer's life, the old state back afterwards.
class CUndoOff {
public:
    // SetUndoRecording hands back the previous state, so nested use restores what the outer scope
    // had instead of switching recording on.
    CUndoOff() : m_was(UndoRecorder().SetUndoRecording(false)) {}
    ~CUndoOff() { UndoRecorder().SetUndoRecording(m_was); }
    // A copy would restore the old state a second time, at the wrong moment.
    CUndoOff(const CUndoOff&) = delete;
    CUndoOff& operator=(const CUndoOff&) = delete;

private:
    bool m_was;
};

// One side's layer type and file choices, so that a single loop serves top and bottom. The
// pointers refer into the table's own export settings and are valid only as long as those are.
struct SideNames {
    int type;
    const std::string* paste;
    const std::array<std::string, 3>* outlines;
    const std::array<bool, 3>* selected;
    bool top;
};

// Returned by reference so the setter can assign to it. Until then it is an empty std::function,
// which tests false and must not be called.
SteppedStencilExportDialog& ExportDialogHook()
{
    // Wiring, not a session value: installed once by the composition root.
    static SteppedStencilExportDialog hook;
    return hook;
}

SteppedStencilExportConfirmed& ExportConfirmedHook()
{
    static SteppedStencilExportConfirmed hook;
    return hook;
}

// The log line is written in every case, the message box only outside a macro, so that an
// unattended run does not wait for an answer.
bool RefuseWithoutStepData(const CLayerTable& table)
{
    if (HasSteppedData(table))
        return false;
    AddLogLine("Stepped stencil data does not exist.", LOG_WARNING);
    if (!GetDesignEnv().MacroRunning)
        UiPort().ShowMessage(MsgOk | MsgIconWarning, "Warning", "Stepped stencil data does not exist.");
    return true;
}

// Stops at the first live polygon carrying the step id. A null layer counts as not using the step,
// which lets callers pass the result of a failed layer lookup.
bool UsesStep(const CLayer* layer, int id)
{
    if (!layer)
        return false;
    for (int64_t i = 0; i < layer->GetSlotCount(); ++i) {
        const CItemSlot* slot = layer->GetSlot(i);
        if (slot && slot->HasLiveItem() && slot->item->GetType() == ITEM_POLY && slot->item->GetStepIndex() == id)
            return true;
    }
    return false;
}

}  // namespace

bool WriteStencilPick(CLayerTable& table, const CLayer& source, StencilPick pick, int arg, const std::string& path)
{
    // Declared before the scratch layer's cleanup and therefore destroyed after it, so the
    // emptying is also done with undo recording off.
    CUndoOff undoOff;
    CLayer* scratch = table.GetFreeLayer(true);
    if (!scratch) {
        AddLogLine("No free layer for the stepped stencil file " + path + ".", LOG_ERROR);
        return false;
    }
    // The scratch layer is emptied however the write ends.
    struct Emptied {
        CLayer* layer;
        ~Emptied()
        {
            layer->Clear(false);
            layer->Init(true);
        }
    } emptied{scratch};
    int64_t picked = 0;
    for (int64_t i = 0; i < source.GetSlotCount(); ++i) {
        const CItemSlot* slot = source.GetSlot(i);
        // Slots can be null or hold no live item; both are passed over before the item is
        // dereferenced.
        if (!slot || !slot->HasLiveItem() || !Picked(*slot->item, table.stepThicknesses, pick, arg))
            continue;
        // Only items the scratch layer accepted are counted, so a pick whose additions all failed
        // is treated as empty.
        if (scratch->AddItem(slot->item, 0, false, true))
            ++picked;
    }
    bool ok = true;
    // An empty Steps pick still goes to the writer; for the other picks an empty result is a
    // failure and no writer is created.
    if (picked > 0 || pick == StencilPick::Steps) {
        CGerberWriter writer(EnvFormats().Output(kFormatKindGerber));
        ok = writer.WriteGerberLayer(table, scratch->GetNumber(), path);
    } else {
        ok = false;
    }
    return ok;
}

void AppendFileName(std::string& list, std::string_view name)
{
    if (!list.empty())
        list += ", ";
    list += name;
}

// Names are appended to failed, which is not cleared first, so the caller passes an empty string
// to get this run's names alone.
int ExportSteppedStencilFiles(CLayerTable& table, const std::string& folder, std::string& failed)
{
    const CStepExportSettings& settings = table.stepExport;
    int written = 0;
    // Every file goes through this lambda, so each one ends either in the count or in the failed
    // list.
    auto write = [&](const CLayer& layer, const std::string& name, StencilPick pick, int arg) {
        // A name from a design file or a macro never leaves the folder.
        if (name.empty() || !IsSafeBareName(name)) {
            AddLogLine("The stepped stencil file name \"" + name + "\" is not a plain file name; not written.",
                       LOG_WARNING);
            AppendFileName(failed, name.empty() ? "<no name>" : name);
            return;
        }
        if (WriteStencilPick(table, layer, pick, arg, JoinPath(folder, name)))
            ++written;
        else
            AppendFileName(failed, name);
    };
    // Has to precede the loop: the Cut picks compare each flash's step index with the step wanted.
    AssignStepThicknessToPads(table);
    const SideNames sides[] = {
        {LT_PASTE_TOP, &settings.TopCutFileName, &settings.TopOutlineNames, &settings.TopOutlineSelected, true},
        {LT_PASTE_BOT, &settings.BottomCutFileName, &settings.BottomOutlineNames, &settings.BottomOutlineSelected,
         false},
    };
    for (const SideNames& side : sides) {
        const CLayer* layer = table.FindLayerByType(side.type);
        // A side without a paste layer is skipped without a message, unlike one whose layer merely
        // lacks the export mark.
        if (!layer)
            continue;
        if (!layer->exportMark) {
            // The side is left out, but step files ticked on it are named, not dropped unseen.
            std::string skipped;
            for (const CST_Data& step : table.stepThicknesses) {
                if (side.top ? step.ExportTopStep : step.ExportBottomStep)
                    AppendFileName(skipped, side.top ? step.TopStepName : step.BottomStepName);
                if (settings.SeparateCut && (side.top ? step.ExportTopCut : step.ExportBottomCut))
                    AppendFileName(skipped, side.top ? step.TopCutName : step.BottomCutName);
            }
            if (!skipped.empty()) {
                AddLogLine(std::string("The ") + (side.top ? "top" : "bottom") +
                               " paste layer is not exported; its step files are not written: " + skipped,
                           LOG_WARNING);
                AppendFileName(failed, skipped);
            }
            continue;
        }
        // With separate cuts the main file leaves out flashes that belong to a step, and the
        // ticked outline kinds get files of their own. Otherwise one Paste file holds all
        // openings, step flashes included.
        if (settings.SeparateCut) {
            write(*layer, *side.paste, StencilPick::Cut, -1);
            for (int kind = 0; kind < 3; ++kind)
                if ((*side.selected)[static_cast<std::size_t>(kind)])
                    write(*layer, (*side.outlines)[static_cast<std::size_t>(kind)], StencilPick::Outlines, kind);
        } else {
            write(*layer, *side.paste, StencilPick::Paste, -1);
        }
        for (const CST_Data& step : table.stepThicknesses) {
            if (side.top ? step.ExportTopStep : step.ExportBottomStep)
                write(*layer, side.top ? step.TopStepName : step.BottomStepName, StencilPick::Steps, step.Id);
            if (side.top ? step.ExportTopCut : step.ExportBottomCut)
                write(*layer, side.top ? step.TopCutName : step.BottomCutName, StencilPick::Cut, step.Id);
        }
    }
    // Comes after both sides, since clearing the marks earlier would leave the bottom side's step
    // picks without their flashes.
    ClearPasteStepMarks(table);
    return written;
}

std::string SteppedStencilExportNote(int written, const std::string& failed)
{
    std::string note = "Stepped stencil data exported, " + std::to_string(written) + " gerber files created.";
    if (!failed.empty())
        note += "\nThe following files were not created: " + failed;
    return note;
}

// A result of 0 means the export ran but wrote nothing, which keeps it apart from the -1 of a
// refusal.
int RunSteppedStencilExportToFolder(CLayerTable& table, const std::string& folder)
{
    if (RefuseWithoutStepData(table))
        return -1;
    std::string failed;
    const int written = ExportSteppedStencilFiles(table, folder, failed);
    const std::string note = SteppedStencilExportNote(written, failed);
    AddLogLine(note, LOG_INFORMATION);
    if (!GetDesignEnv().MacroRunning)
        UiPort().ShowMessage(MsgOk | MsgIconInformation, "Note", note);
    return written;
}

void SetSteppedStencilExportDialog(SteppedStencilExportDialog dialog) { ExportDialogHook() = std::move(dialog); }

void SetSteppedStencilExportConfirmed(SteppedStencilExportConfirmed confirmed)
{
    ExportConfirmedHook() = std::move(confirmed);
}

std::string SteppedStencilExportFolder() { return ProfileGetString("Paths", "Export Stepped Stencils", ""); }

void SetSteppedStencilExportFolder(std::string_view folder) { ProfilePutString("Paths", "Export Stepped Stencils", folder); }

// With "Track Design" on, the remembered folder is replaced by the current one on each call,
// before the dialog is even shown.
std::string SteppedStencilExportStartFolder()
{
    std::string folder = SteppedStencilExportFolder();
    if (folder.empty() || ::Options().paths.Int("Track Design") != 0) {
        folder = CurrentFolder();
        SetSteppedStencilExportFolder(folder);
    }
    return folder;
}

int SteppedStencilExportCommand(CLayerTable& table, std::string_view designPath)
{
    if (RefuseWithoutStepData(table))
        return -1;
    // Done on the table itself, before the copies are taken, so the names filled in here remain
    // even after Cancel.
    FillStepExportNames(table.stepExport, table, designPath);
    // The dialog works on copies, so its edits to settings and steps reach the table only after
    // OK.
    CStepExportSettings settings = table.stepExport;
    std::vector<CST_Data> steps = table.stepThicknesses;
    std::string folder = SteppedStencilExportStartFolder();
    // The first test guards the call, because calling an empty std::function throws. A missing
    // dialog and Cancel both give 0.
    if (!ExportDialogHook() || !ExportDialogHook()(settings, steps, folder))
        return 0;
    SetSteppedStencilExportFolder(folder);
    table.stepExport = settings;
    table.stepThicknesses = steps;
    if (ExportConfirmedHook())
        ExportConfirmedHook()(table, folder);
    // Checks for step data once more, this time against the step list the dialog returned.
    return RunSteppedStencilExportToFolder(table, folder);
}

int RunSteppedStencilExport(CLayerTable& table, const CStepExportSettings& naming, std::string_view designPath,
                            const std::string& folder)
{
    CStepExportSettings& design = table.stepExport;
    // A full copy taken before the given naming overwrites the design's, so that the last step can
    // put the naming back.
    CStepExportSettings kept = design;
    CopyStepExportNaming(design, naming);
    // The names are made from the design's settings, so the given naming must already be copied
    // in. The two flags select top or bottom and cut or step file: true, true is the top cut.
    design.TopCutFileName = MakeStepFileName(design, table, designPath, true, true, design.BaseThickness);
    design.BottomCutFileName = MakeStepFileName(design, table, designPath, false, true, design.BaseThickness);
    const CLayer* top = table.FindLayerByType(LT_PASTE_TOP);
    const CLayer* bottom = table.FindLayerByType(LT_PASTE_BOT);
    for (int kind = 0; kind < 3; ++kind) {
        const auto k = static_cast<std::size_t>(kind);
        // Without a paste layer the outline name is empty and the kind unselected, so no file is
        // attempted for it.
        design.TopOutlineNames[k] = top ? MakeOutlineFileName(design, table, designPath, true, kind) : "";
        design.TopOutlineSelected[k] = top != nullptr;
        design.BottomOutlineNames[k] = bottom ? MakeOutlineFileName(design, table, designPath, false, kind) : "";
        design.BottomOutlineSelected[k] = bottom != nullptr;
    }
    const bool separate = design.SeparateCut != 0;
    for (CST_Data& step : table.stepThicknesses) {
        // Usage is looked up per side: a step drawn only on the top layer gets a top file and has
        // its bottom flags cleared.
        const bool onTop = UsesStep(top, step.Id), onBottom = UsesStep(bottom, step.Id);
        step.ExportTopStep = onTop;
        step.ExportTopCut = onTop && separate;
        // A step not used on this side keeps its old name, which does no harm because its export
        // flag has just been set to false.
        if (onTop) {
            step.TopStepName = MakeStepFileName(design, table, designPath, true, false, step.Thickness);
            if (separate)
                step.TopCutName = MakeStepFileName(design, table, designPath, true, true, step.Thickness);
        }
        step.ExportBottomStep = onBottom;
        step.ExportBottomCut = onBottom && separate;
        if (onBottom) {
            step.BottomStepName = MakeStepFileName(design, table, designPath, false, false, step.Thickness);
            if (separate)
                step.BottomCutName = MakeStepFileName(design, table, designPath, false, true, step.Thickness);
        }
    }
    std::string failed;
    const int written = ExportSteppedStencilFiles(table, folder, failed);
    if (!failed.empty())
        AddLogLine("The following files were not created: " + failed, LOG_WARNING);
    // Must follow the export, which reads the main and outline names from these same settings. The
    // step records are not part of this and keep the flags and names set above.
    CopyStepExportNaming(design, kept);
    return written;
}
