/*
 * Carries changes between the select filter bar's model, its views and the active command.
 * Applying and idling turn on the same test, an active command that restarts, so the idle pass
 * leaves the bar alone just while its changes can still be applied.
 */
#include "shell/SelectFilterBar.h"

#include "appsvc/Env.h"
#include "commands/edit/SelectFilter.h"
#include "layers/LayerTable.h"
#include "shell/CommandState.h"
#include "shell/ShellOperations.h"

namespace {

bool CommandWaits() { return IsCommandActive() != 0 && ActiveCommandRestarts(); }

}  // namespace

bool ApplySelectFilterBar()
{
    if (!CommandWaits())
        return false;
    SelectFilterBar().Read();
    FinishCommandStep();
    return true;
}

void UpdateSelectFilterBar()
{
    if (!SelectFilterViews().BarVisible())
        return;
    const bool newLayers =
        SelectFilterBar().Refresh(GetLayerTable(), GetDesignEnv().MacroRunning != 0, GetEnvironment().SelectGroupCount);
    SelectFilterViews().RefreshBar();
    if (newLayers)
        ApplySelectFilterBar();
}

void EnableSelectFilterBar(bool enable)
{
    if (!SelectFilterViews().BarVisible())
        return;
    SelectFilterBar().Enable(enable);
    SelectFilterViews().EnableBar(enable);
}

void ShowSelectFilterBar(bool show)
{
    GetDesignEnv().SelectionFilterBar = show ? 1 : 0;
    SelectFilterViews().ShowBar(show);
}

void IdleSelectFilterBar()
{
    if (CommandWaits())
        return;
    CSelectFilterBarModel& bar = SelectFilterBar();
    const bool wasEnabled = bar.Enabled();
    // The row count stands in for the content: an idle pass redraws the bar when its enabled state
    // or its number of mode and layer rows differs afterwards, so a pass that changes neither
    // costs no redraw.
    const size_t rows = bar.Rows().modes.size() + bar.Rows().layers.size();
    bar.Idle(GetDesignEnv().DesignLoaded != 0);
    if (wasEnabled != bar.Enabled() || rows != bar.Rows().modes.size() + bar.Rows().layers.size())
        SelectFilterViews().RefreshBar();
}

void RegisterSelectFilterBarCommand()
{
    RegisterCommandOperation(501, [](int) { ShowSelectFilterBar(GetDesignEnv().SelectionFilterBar == 0); });
}
