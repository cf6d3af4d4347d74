/*
 * Gathers the state of the design environment, the layer table, undo, selection, macro recording
 * and the prompt line into one structure. It is returned by value, so it is a snapshot: a caller
 * that wants later changes has to ask again.
 */
#include "shell/FrameState.h"

#include "analysis/AnalysisResults.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ShellUtils.h"
#include "appsvc/StatusServices.h"
#include "appsvc/Units.h"
#include "shell/CommandState.h"
#include "shell/ShellOperations.h"
#include "commands/edit/Undo.h"
#include "layers/LayerTable.h"
#include "platform/Paths.h"

tagFRAMESTATE CurrentFrameState()
{
    tagFRAMESTATE s;
    const tagDESIGNENV& env = GetDesignEnv();
    s.designReady = env.DesignLoaded != 0;
    CLayerTable* table = GetLayerTable();
    // Without a table or a loaded design, layerCount and modified keep the structure's initial
    // values.
    if (table && s.designReady) {
        s.layerCount = table->GetCount();
        // Either source is enough, as some commands, the silkscreen repair among them, set only
        // the environment's flag.
        s.modified = table->IsModified(-1) || env.Modified != 0;
    }
    s.undoOn = env.Undo != 0;
    s.undoCount = GetUndoCount();
    s.redoCount = GetRedoCount();
    s.selectCount = GetSelectedItemCount();
    s.sketch = env.SketchMode != 0;
    s.overlay = env.OverlayMode != 0;
    s.composites = env.ViewComposites != 0;
    s.grid = env.Grid.GridVisible != 0;
    s.gridSnap = env.Grid.GridSnap != 0;
    s.orthoSnap = env.Ortho.OrthoSnap != 0;
    s.highlights = env.Highlights != 0;
    s.selections = env.Selections != 0;
    s.virtualPanel = env.ViewVirtualPanels != 0;
    s.partsTop = env.ViewTopParts != 0;
    s.partsBottom = env.ViewBottomParts != 0;
    s.steppedAreas = env.ViewSteps != 0;
    s.nestedLoop = GetEnvironment().PumpingMessages || GetEnvironment().WaitingForInput;
    s.ncLayer = HasNCLayer();
    s.millTabs = HasMillTabs();
    s.recording = IsMacroRecordingOn();
    s.clipboardHasDesign = ClipboardHasDesign();
    // The loop runs to the size of recallSlots, so SavedViews needs at least as many entries. A
    // slot is true when its view is filled.
    for (std::size_t i = 0; i < s.recallSlots.size(); ++i)
        s.recallSlots[i] = !env.SavedViews[i].IsEmpty();
    s.loadDefaultViewTabs = GetEnvironment().LoadDefaultViewTabs;
    s.virtualPanelInUse = env.PanelCount != 0;
    // Both must hold: a running command that does not restart gives false.
    s.interactiveWithRestart = IsCommandActive() != 0 && ActiveCommandRestarts();
    s.arcs360 = GetEnvSwitch(EnvSwitch::Arcs360);
    s.redlineView = Options().redlining.Int("Show Redlining") != 0;
    s.crossProbe = env.CrossProbe.Enabled;
    // The errors the design's analysis results hold (the environment's count is never kept).
    s.drcErrors = AnalysisResults().total;
    s.progressDepth = ProgressDepth();
    s.unitsName = GetUnitsName();
    s.currentFolder = CurrentFolder();
    s.message = GetPromptLine();
    return s;
}
