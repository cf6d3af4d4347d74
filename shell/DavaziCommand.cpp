#include "shell/DavaziCommand.h"

#include <cstdio>
#include <string>

#include "appsvc/Env.h"
#include "fab/tools/Davazi.h"
#include "fab/tools/DavaziDialog.h"
#include "layers/LayerRanges.h"
#include "layers/LayerTable.h"
#include "macro/Macro.h"
#include "macro/MacroRecorder.h"
#include "shell/Dispatcher.h"
#include "shell/GerberCommands.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"
#include "view/ViewHost.h"

namespace {

constexpr int kDavaziKeyword = 0xB046;

std::string Percent(double fraction)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", fraction * 100.0);
    return text;
}

// The dialog's settings as a DAVAZI block, so that replaying it runs what the dialog ran.
void RecordDavazi(const tagDAVAZI& s, const CLayerTable& design)
{
    if (!IsMacroRecordingOn())
        return;
    const std::string layers =
        s.Filter.Layers.empty() ? std::string("All") : LayerIndexListToText(s.Filter.Layers, design.GetCount());
    RecordMacroGoBlock(kDavaziKeyword, {{"RepFile", s.ReportFile, true},
                                        {"Pad2Pad", FormatMacroNumber(s.PadToPad), false},
                                        {"Pad2Trace", FormatMacroNumber(s.PadToTrace), false},
                                        {"Offset", FormatMacroNumber(s.HostOffset), false},
                                        {"MinPercent", Percent(s.MinPercent), false},
                                        {"MaxPercent", Percent(s.MaxPercent), false},
                                        {"FromLayer", layers, true},
                                        {"ToLayer", std::to_string(s.DestLayer + 1), false},
                                        {"DCode", s.Filter.DcodesText(), true},
                                        {"WindowMode", (s.Window & 0x1) ? "$$YES" : "$$NO", false}});
}

}  // namespace

void RunDavaziCommand(const TRct<int>* window)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return;
    const int status = RunDavaziOnDesign(*design, window);
    if (GetDesignEnv().MacroRunning)
        SetMacroStatus(status);
    AutoRedraw();
}

int BeginDavaziWindowPick()
{
    StartTwoPointInput("Davazi", [](const TRct<int>& window) { RunDavaziCommand(&window); });
    return 1;
}

bool DavaziCommand()
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return false;
    tagDESIGNENV& env = GetDesignEnv();
    CDavaziDialog dialog(env.Davazi, *design, env.ActiveLayer);
    dialog.Open();
    IWindowDialogs* dialogs = WindowDialogs();
    if (!dialogs || !dialogs->ShowDavazi(dialog))
        return false;
    RecordDavazi(env.Davazi, *design);
    if (MacroRecorderState().parametersOnly)
        return true;
    if (env.Davazi.Window & 1)
        BeginDavaziWindowPick();
    else
        RunDavaziCommand(nullptr);
    return true;
}

void RegisterDavaziCommand()
{
    RegisterCommandOperation(kCmdDavazi, [](int) { DavaziCommand(); });
}
