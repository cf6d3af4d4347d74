/*
 * Asks for a source and a destination layer, stores them in the shared parameter block, records
 * the macro command and converts. RunLayerToPolygons does the conversion alone, without dialog or
 * recording, and redraws only when it succeeded.
 */
#include "shell/LayerToPolygonsCommand.h"

#include "fab/DePolarize.h"
#include "fab/LayerToPolygons.h"
#include "layers/LayerTable.h"
#include "macro/MacroRecorder.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

bool RunLayerToPolygons(int source, int destination)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return false;
    const bool converted = ReportedLayerToPolygons(*design, source, destination);
    if (converted)
        AutoRedraw();
    return converted;
}

bool LayerToPolygonsCommand()
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return false;
    CCompo2LyrDlg dialog(*design);
    dialog.Open();
    IWindowDialogs* dialogs = WindowDialogs();
    if (!dialogs || !dialogs->ShowLayerToPolygons(dialog))
        return false;
    // The block's record, method 0: what the recorder writes, also for the macro editor.
    GetCompositeToLayerParams() = tagCOMPO2LYRPARAMS{dialog.sourceLayer, dialog.destinationLayer, 0};
    // Here the stored parameters are all that is wanted, so nothing is recorded or converted.
    if (MacroRecorderState().parametersOnly)
        return true;
    // Recording comes before the conversion, so the command is recorded, and true returned,
    // whatever the conversion's result.
    RecordMacroCommand(kKeywordComposite2Layer);
    EndMacroRecordCommand();
    RunLayerToPolygons(dialog.sourceLayer, dialog.destinationLayer);
    return true;
}

void RegisterLayerToPolygonsCommand()
{
    RegisterCommandOperation(kCmdLayerToPolygons, [](int) { LayerToPolygonsCommand(); });
}
