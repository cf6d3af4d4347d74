// The NC optimiser's command.
#include "shell/NcOptimizeCommand.h"

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "layers/LayerTable.h"
#include "nc/NcOptimize.h"
#include "nc/NcOptimizeDialog.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"
#include "view/ZoomPan.h"

namespace {

constexpr int kCmdOptimizeNC = 2340;

}  // namespace

bool OptimizeNCCommand()
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return false;
    tagNC_INFO& settings = GetDesignEnv().NcInfo;
    COptimizeDialog dialog(*design, settings);
    IWindowDialogs* w = WindowDialogs();
    if (!w || !w->ShowOptimizeNC(dialog))
        return false;
    settings = dialog.Settings();
    if (IsRecordingOnly())
        return true;
    AddTimedLogLine("Begin Optimize NC", LOG_INFORMATION);
    const int shown = OptimizeNCLayers(*design, settings);
    AddTimedLogLine("End Optimize NC", LOG_INFORMATION);
    if (shown > 0 && GetDesignEnv().DisplayNC.UpPathView)
        RedrawView(false);
    SetCurrentCommand(-1);
    return true;
}

void RegisterOptimizeNCCommand()
{
    RegisterCommandOperation(kCmdOptimizeNC, [](int) {
        if (GetLayerTable() && IsDesignOpen())
            OptimizeNCCommand();
    });
}
