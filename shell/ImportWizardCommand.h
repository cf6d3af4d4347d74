// File > Import > Wizard (1800): a whole job folder through the import wizard. The sheet and the
// editors it opens show through the window dialogs port; without a window the wizard counts as
// cancelled. Main thread only.
#pragma once

class CLayerTable;

// True when Finish imported the files (or opened the file chosen alone).
bool ImportWizardCommand(CLayerTable& design);
