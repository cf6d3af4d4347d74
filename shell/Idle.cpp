/*
 * Reads the environment, command and document state on each pass and turns it into calls on the
 * window and the layer table.
 */
#include "shell/Idle.h"

#include "appsvc/Env.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/SelectFilterBar.h"
#include "view/ItemQuery.h"
#include "layers/LayerTable.h"

void RunIdlePass(IIdleWindow& window)
{
    const CEnvironment& env = GetEnvironment();
    // Taken once, before the bars are refreshed, so that all the steps below decide on the same
    // answer.
    const bool commandActive = IsCommandActive() != 0;
    if (!env.PumpingMessages && !env.WaitingForInput) {
        window.RefreshBars();
        if (!commandActive)
            if (CLayerTable* design = GetLayerTable())
                design->StartExtentsWorker();
    }
    if (commandActive)
        window.SendCursorMove();
    // A finished area worker's result goes into the item query's rows.
    UpdateItemArea();
    IdleSelectFilterBar();
    if (window.SelectFilterFloats() && !(commandActive && ActiveCommandRestarts()))
        window.HideSelectFilter();
    if (!GetDesignEnv().DesignLoaded && IsDocumentModified())
        SetDocumentModified(false);
}
