/*
 * Runs part step generation from the check for shape sets to the display of the result. Open loads
 * the model from the profile, an installed runner may then let the user change it, and Ok writes
 * it back before the steps are generated. SelectionChanged ties the two sides to the chosen shape
 * set, so it has to run again whenever the selection changes. With no runner installed, the model
 * is used just as Open left it.
 */
#include "stencil/steps/PartStepDialog.h"

#include <string>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Options.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/StepArea.h"
#include "assembly/parts/PartRecord.h"
#include "layers/LayerTable.h"
#include "model/PartBlock.h"
#include "platform/UiPort.h"
#include "stencil/StencilShapeSet.h"
#include "stencil/steps/PartSteps.h"

namespace {

// Returned by reference so that SetPartStepDialog can assign through it; null means no dialog is
// installed.
PartStepDialogRunner& Runner()
{
    // Wiring: installed once by the composition root.
    static PartStepDialogRunner runner = nullptr;
    return runner;
}

const StencilShapeSets* ShapeSetsOf(const CLayerTable& table)
{
    // The cast only satisfies the parameter type; the sets are handed on as const.
    const CFootPrintLibrary* library = DesignFootprints(const_cast<CLayerTable*>(&table));
    return library ? &library->shapeSets : nullptr;
}

bool HasShapeSets(const CLayerTable& table)
{
    const StencilShapeSets* sets = ShapeSetsOf(table);
    return sets && !sets->empty();
}

}  // namespace

void SetPartStepDialog(PartStepDialogRunner runner) { Runner() = runner; }

void CPartStepDialogModel::Open(const CLayerTable& table)
{
    top = ProfileGetInt("Paste Generation", "Paste Top", 1) != 0;
    bottom = ProfileGetInt("Paste Generation", "Paste Bot", 1) != 0;
    entries.clear();
    if (!HasShapeSets(table)) {
        UiPort().ShowMessage(MsgOk | MsgIconWarning, "Warning", "Stencil Shape Sets must be defined before being selected!");
        // Id 0 makes ShapeSet return 0, so Ok leaves the stored name alone.
        entries.push_back({"<None>", 0});
    } else {
        for (const auto& set : *ShapeSetsOf(table))
            entries.push_back({set->name, StringId(set->name.c_str())});
    }
    const std::string stored = ProfileGetString("Settings", "Stencil Shape Set:", "");
    // An empty or unmatched stored name leaves the first entry selected.
    selected = 0;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (!stored.empty() && entries[i].text == stored)
            selected = static_cast<int>(i);
    SelectionChanged(table);
}

STRID CPartStepDialogModel::ShapeSet() const
{
    return selected >= 0 && selected < static_cast<int>(entries.size()) ? entries[static_cast<std::size_t>(selected)].shapeSet
                                                                        : 0;
}

void CPartStepDialogModel::SelectionChanged(const CLayerTable& table)
{
    bool hasTop = false, hasBottom = false;
    const STRID set = ShapeSet();
    // A side counts as available once one part on it has a footprint with step data for the set;
    // the scan stops when both are found.
    for (CPartBlock* part : table.GetPartBlocks()) {
        if (hasTop && hasBottom)
            break;
        const CFootPrint* footprint = PartFootprint(*part);
        if (!footprint || !HasStepData(*footprint, set, true))
            continue;
        (part->Top ? hasTop : hasBottom) = true;
    }
    topEnabled = hasTop;
    bottomEnabled = hasBottom;
    // Ticks are only cleared here, never set. With both ticked and data on top only, bottom
    // becomes false and disabled, and Ok then writes just "Paste Top".
    top = top && hasTop;
    bottom = bottom && hasBottom;
}

void CPartStepDialogModel::Ok() const
{
    if (const STRID set = ShapeSet())
        ProfilePutString("Settings", "Stencil Shape Set:", StringPtr(set));
    // A disabled side was unticked by the shape set, so its stored preference is kept.
    if (topEnabled)
        ProfilePutInt("Paste Generation", "Paste Top", top ? 1 : 0);
    if (bottomEnabled)
        ProfilePutInt("Paste Generation", "Paste Bot", bottom ? 1 : 0);
}

bool GeneratePartStepsCommand(CLayerTable& table, PartStepChoice* chosen)
{
    if (!HasShapeSets(table)) {
        // The footprint library's dialog defines shape sets; until it comes the question ends here.
        const int answer = UiPort().ShowMessage(
            MsgOkCancel | MsgIconWarning, "Warning",
            "Stencil Shape Sets must be defined before part steps can be generated.\n\nDefine Shape Sets now?");
        if (answer == IdOk)
            AddLogLine("The footprint library's shape sets cannot be defined from here yet.", LOG_WARNING);
        if (!HasShapeSets(table))
            return false;
    }
    CPartStepDialogModel model;
    model.Open(table);
    if (Runner()) {
        // Cancelling returns before Ok, leaving the profile and the caller's choice untouched.
        if (!Runner()(model, table))
            return false;
    } else {
        AddLogLine("Part Step Generation: no dialog here; the stored shape set and sides are used.", LOG_INFORMATION);
    }
    model.Ok();
    UiPort().SetBusy(true, false);
    UiPort().SetPromptTitle("Part Step Generation");
    const PartStepResult result = GeneratePartSteps(table, model.ShapeSet(), model.top, model.bottom);
    UiPort().SetBusy(false, false);
    UiPort().SetPromptTitle("");
    ShowPartStepResult(result);
    // Filled only when generation ran; callers may pass null.
    if (chosen)
        *chosen = {model.ShapeSet(), model.top, model.bottom};
    return true;
}
