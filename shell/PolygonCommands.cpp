#include "shell/PolygonCommands.h"

#include <cstdio>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "commands/add/AddPolygonDialog.h"
#include "commands/edit/UnsegmentDialogs.h"
#include "fab/PolyOverUnder.h"
#include "fab/RasterToVector.h"
#include "fab/Unsegment.h"
#include "layers/LayerTable.h"
#include "macro/MacroRecorder.h"
#include "model/DbItem.h"
#include "platform/UiPort.h"
#include "shell/AddPolygonCommand.h"
#include "shell/AddPolygonVoidCommand.h"
#include "shell/CommandState.h"
#include "shell/JoinCommand.h"
#include "shell/PolyOverUnderCommand.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

namespace {

constexpr int kRasterToVectorMacroCommand = 43187;

bool MacroRuns() { return GetDesignEnv().MacroRunning != 0; }

void UnsegmentArcsCommand()
{
    CLayerTable* design = GetLayerTable();
    if (!design || !IsDesignOpen())
        return;
    if (!MacroRuns()) {
        CUnsegmentArcsDialog dialog(GetDesignEnv().UnsegmentArcs);
        dialog.Open();
        IWindowDialogs* w = WindowDialogs();
        if (!w || !w->ShowUnsegmentArcs(dialog))
            return;
    }
    ExecuteUnsegmentArcs(*design);
}

void RasterToVectorCommand()
{
    if (!GetLayerTable() || !IsDesignOpen())
        return;
    tagAP_POUR& settings = GetRasterToVectorSettings();
    CRasterToVectorDialog dialog(settings);
    IWindowDialogs* w = WindowDialogs();
    if (!w || !w->ShowRasterToVector(dialog, settings))
        return;
    RecordMacroCommand(kRasterToVectorMacroCommand);
    EndMacroRecordCommand();
    if (RunRasterToVector(dialog.LayerNumber()).converted > 0)
        AutoRedraw();
}

}  // namespace

bool ExecuteUnsegmentArcs(CLayerTable& design)
{
    const tagUNSEGMENT_ARCS& settings = GetDesignEnv().UnsegmentArcs;
    if (MacroRuns()) {
        const UnsegmentResult done = UnsegmentArcs(design, settings, false);
        return done.done;
    }
    const UnsegmentResult preview = UnsegmentArcs(design, settings, true);
    if (!preview.done)
        return false;
    if (preview.arcs == 0) {
        ShowMessage(MsgOk, "Unsegment Arcs", "No segmented arcs found.");
        return true;
    }
    char question[160];
    std::snprintf(question, sizeof question, "Found %d segmented arcs.  Continue and convert these to true arcs?",
                  preview.arcs);
    if (ShowMessage(MsgYesNo | MsgIconQuestion, "Unsegment Arcs", question) != IdYes)
        return true;
    const UnsegmentResult done = UnsegmentArcs(design, settings, false);
    if (done.reportWritten &&
        ShowMessage(MsgYesNo | MsgIconQuestion, "Unsegment Arcs", "View Report?") == IdYes)
        ViewTextFile("Unsegment Arcs", settings.ReportFile, false);
    if (done.arcs != 0 || done.lines != 0)
        AutoRedraw();
    return true;
}

bool PolyOverUnderItem(CDbItem& item)
{
    LoadPolyOverUnderSettings();
    CPolyOverUnderDlg dialog(PolyOverUnderSettings());
    IWindowDialogs* w = WindowDialogs();
    if (!w || !w->ShowPolyOverUnder(dialog))
        return false;
    PolyOverUnderSettings() = dialog.Accept();
    SavePolyOverUnderSettings();
    if (!item.IsRasterPoly())
        return true;
    const PolyOverUnderCounts counts = SizePolygonItems({&item}, "Poly Over/Undersize Item");
    if (counts.imploded > 0 && !MacroRuns())
        ShowMessage(MsgOk | MsgIconWarning, "Over/Undersize", ImplosionReport(counts.imploded, counts.selected));
    AutoRedraw();
    return true;
}

void RegisterPolygonCommands()
{
    RegisterCommandOperation(kCmdUnsegmentArcs, [](int) { UnsegmentArcsCommand(); });
    RegisterAddPolygonCommand();
    RegisterAddPolygonVoidCommand();
    RegisterPolyOverUnderCommand();
    RegisterJoinCommand();
    RegisterCommandOperation(kCmdRasterToVector, [](int) { RasterToVectorCommand(); });
}
