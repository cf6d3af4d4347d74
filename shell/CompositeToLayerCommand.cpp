/*
 * Converts a composite or a single layer onto a destination layer, by two routes. A given record
 * runs at once and reports through the macro status; a null one opens the dialog, copies the
 * choice into the shared record, records the macro command and then converts. The shared record is
 * filled before the recorder is called.
 */
#include "shell/CompositeToLayerCommand.h"

#include "fab/DePolarize.h"
#include "fab/DePolarizeDialog.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "macro/CompositeRun.h"
#include "macro/Macro.h"
#include "macro/MacroRecorder.h"
#include "shell/CommandState.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

namespace {

// A composite chosen by its set has no source layer; the record names its first member, which a
// replayed block converts as the whole composite.
int CompositeRecordLayer(const CLayerTable& design, const CDePolarizeDlg& dialog)
{
    if (dialog.sourceLayer >= 0 || dialog.composite < 0)
        return dialog.sourceLayer;
    // The lowest layer index whose Key matches the chosen composite stands for it; -1 results when
    // no layer matches.
    for (int n = 0; n < design.GetCount(); ++n)
        if (const CLayer* l = design.GetLayer(n); l && l->Type == LT_COMPOSITE && l->Key == dialog.composite)
            return n;
    return -1;
}

}  // namespace

int CompositeToLayerCommand(tagCOMPO2LYRPARAMS* params)
{
    CLayerTable* design = GetLayerTable();
    if (!design || !IsDesignOpen())
        return 0;
    if (params) {
        // No dialog opens on this route. The macro status is set for failure as well as success,
        // and the view is redrawn either way.
        const bool ok = RunCompositeToLayerRecord(*design, *params);
        SetMacroStatus(ok ? 1 : 0);
        RunViewOperation(ViewOp::Redraw);
        return ok ? 1 : 0;
    }
    IWindowDialogs* dialogs = WindowDialogs();
    if (!dialogs)
        return 0;
    CDePolarizeDlg dialog(*design);
    // Cancel returns before the shared record is written, so the previous choice survives.
    if (!dialogs->ShowCompositeToLayer(dialog))
        return 0;
    // The choice is what the macro editor asked for: it writes the block from the record.
    tagCOMPO2LYRPARAMS& last = GetCompositeToLayerParams();
    last.sourceLayer = CompositeRecordLayer(*design, dialog);
    last.destinationLayer = dialog.destinationLayer;
    last.method = dialog.method;
    // With parametersOnly set, filling the record is the whole job: nothing is recorded or
    // converted, and the result is 0 even though a choice was made.
    if (MacroRecorderState().parametersOnly)
        return 0;
    RecordMacroCommand(kKeywordComposite2Layer);
    EndMacroRecordCommand();
    CDePolarize converter(*design);
    // A chosen composite takes precedence; the source layer counts only when composite is -1.
    const bool ok = dialog.composite != -1
                        ? converter.ConvertComposite(dialog.composite, dialog.destinationLayer, dialog.method)
                        : converter.ConvertLayer(dialog.sourceLayer, dialog.destinationLayer, dialog.method);
    RunViewOperation(ViewOp::Redraw);
    return ok ? 1 : 0;
}

void RegisterCompositeToLayerCommand()
{
    RegisterCommandOperation(kCmdCompositeToLayer, [](int) { CompositeToLayerCommand(nullptr); });
}
