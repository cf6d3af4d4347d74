// Tools > Panelize (2590): the "Panelize" dialog through the window, then Update Virtual Panel
// Layers and Panelize of the panel chosen; the parameter report with its file dialog and viewer;
// the macro's PANELIZE run and the $PANEL... variables it leaves. Main thread only.
#pragma once

#include <string>

#include "core/TRct.h"

class CLayerTable;
class CPanelizeDlg;

constexpr int kCmdToolsPanelize = 2590;

// The command: the dialog (Cancel without a window) and, after its OK, the panelize run.
void RunToolsPanelize(CLayerTable& design);

// Tools > Panelize > Flatten (2591) and the macro's FLATTENPANEL: the panel blocks' images are
// rebuilt into the design's layers, one undo step "Flatten Panel"; false when a block's could not
// be (the flatten tells why).
constexpr int kCmdFlattenPanel = 2591;
bool FlattenPanel(CLayerTable& design);

// Panelize of the current panel: the standard panel over the window (two-point input "Panelize"
// when none is given and the copies are not automatic) or the film box, each virtual panel over
// the film box. After a run that panelized: "$STATUS" 1 and the report question (the report at
// once while a macro runs). A macro run also gets $PANELXOFF, $PANELYOFF, $PANELXSPACING,
// $PANELYSPACING (inches), $PANELROWS and $PANELCOLS.
void Panelize(CLayerTable& design, const TRct<int>* window);

// The parameter report: to the current record's report path while a macro runs (nothing without
// one), else to the file the "Save As" dialog gives, then offered in the text viewer.
void DocumentPanelParameters(CLayerTable& design);

// The set-up menu's Add and Modify: the layer set dialog in panel mode, creating a new Panel set or
// editing the selected panel's; its OK goes to the Panelize dialog. False when cancelled.
bool AddVirtualPanelThroughLayerSets(CLayerTable& design, CPanelizeDlg& dialog);
bool ModifyVirtualPanelThroughLayerSets(CLayerTable& design, CPanelizeDlg& dialog);

// "Setup Virtual Panels": the menu under the button ("&Add..." always, "&Delete..." and
// "&Modify..." while the selected panel has its layer set) and the entry chosen. True when the
// panels changed (the list is then filled again).
bool RunPanelizeSetupMenu(CLayerTable& design, CPanelizeDlg& dialog, int screenX, int screenY);

// The preview of the dialog's values: the images drawn over the view until "Click OK to
// continue." is answered.
void PreviewPanelizeDialog(CLayerTable& design, CPanelizeDlg& dialog);

// Registers 2590.
void RegisterPanelizeCommand();
