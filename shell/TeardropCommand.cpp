#include "shell/TeardropCommand.h"

#include <cstdio>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "fab/tools/Teardrop.h"
#include "fab/tools/TeardropDialog.h"
#include "layers/LayerRanges.h"
#include "layers/LayerTable.h"
#include "macro/Macro.h"
#include "macro/MacroRecorder.h"
#include "shell/Dispatcher.h"
#include "shell/GerberCommands.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

namespace {

constexpr int kTeardropKeyword = 0xB047;

std::string Number(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

void RecordTeardrops(const tagTEARDROP& s, const CLayerTable& design)
{
    if (!IsMacroRecordingOn())
        return;
    const std::string layers =
        s.Filter.Layers.empty() ? std::string("All") : LayerIndexListToText(s.Filter.Layers, design.GetCount());
    RecordMacroGoBlock(kTeardropKeyword, {{"RepFile", s.ReportFile, true},
                                          {"Pad2Trace", FormatMacroNumber(s.PadToTrace), false},
                                          {"Trace2Trace", FormatMacroNumber(s.TraceToTrace), false},
                                          {"HostPercent", Number(s.HostOffsetPercent * 100.0), false},
                                          {"LengthMultiple", Number(s.TeeLength), false},
                                          {"WidthMultiple", Number(s.TeeWidth), false},
                                          {"Layer", layers, true},
                                          {"DCode", TeardropDcodeText(s.Filter.Dcodes), true},
                                          {"WindowMode", (s.Window & 0x1) ? "$$YES" : "$$NO", false},
                                          {"DeleteExisting", s.DeleteExisting ? "$$YES" : "$$NO", false}});
}

}  // namespace

bool RunTeardropCommand(const TRct<int>* window)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return false;
    const TeardropRunResult run = RunTeardrops(*design, GetDesignEnv().Teardrop, window);
    if (!run.ran)
        return false;
    SetMacroStatus(run.macroStatus);
    if (run.teardrops > 0 || GetDesignEnv().Teardrop.DeleteExisting)
        GetDesignEnv().Modified = 1;
    AutoRedraw();
    return true;
}

bool TeardropCommand()
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return false;
    tagTEARDROP& settings = GetDesignEnv().Teardrop;
    CTearDropDialog dialog(settings, *design);
    dialog.Open();
    IWindowDialogs* dialogs = WindowDialogs();
    if (!dialogs || !dialogs->ShowTeardrops(dialog))
        return false;
    RecordTeardrops(settings, *design);
    if (MacroRecorderState().parametersOnly)
        return true;
    if (settings.Window & 0x1)
        StartTwoPointInput("Teardrop", [](const TRct<int>& window) { RunTeardropCommand(&window); });
    else
        RunTeardropCommand(nullptr);
    return true;
}

void RegisterTeardropCommand()
{
    RegisterCommandOperation(kCmdTeardrops, [](int) { TeardropCommand(); });
}
