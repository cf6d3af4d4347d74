// The commands that load a job: File > Import > Gerber (1810, several Gerber files onto a run of
// empty layers), File > Import > NC (1785, an NC program onto a layer through the NC import
// dialog), File > Import > NC Tool List (1845), the Gerber merge into the current layer, and the
// macro keywords that reach the same steps. Their dialogs show through the window dialogs port;
// without a window each counts as cancelled. Main thread only.
#pragma once

#include <string>

class CLayerTable;

// The import kinds of the pending-import record (io/import/batch/PendingImport.h) the macro keywords
// name: 0 a Gerber merge, 1 an NC program, 2 an HPGL plot.
void ImportGerberFilesCommand(CLayerTable& design);
void OnFileImportNC(CLayerTable& design);
void OnFileMergeGerber(CLayerTable& design);
// File > Import > HPGL (1820): a plot file through "HPGL Import" onto the current layer, or a
// free one when the current layer holds items.
void OnFileImportHPGL(CLayerTable& design);
int ImportNCToolListCommand(CLayerTable& design);

// Opens the chosen file as the pending import of the kind and reads it into the active layer in
// one undo frame; then the view shows everything. False when it could not be opened or read.
bool LoadImportFile(CLayerTable& design, int kind, const std::string& path);

// IMPORTGERBER / IMPORTNC (and their other names) from a macro: the file read into the given
// layer (1-based; the active layer for 0), which is active for the time of the call; without a
// file the user picks one as the commands do. False when nothing was read.
bool ImportFromMacro(CLayerTable& design, int kind, const std::string& path, int layer);

// File > Import > Aperture List (1760): "Import Aperture List" reads a list into the design's
// aperture list; the recorder records the IMPORTAP block with the file and format chosen.
void ImportApertureListCommand();
// IMPORTAP's GO: the list file read into the design's aperture list with the converter chosen;
// 1 when read, else 0.
int ImportApertureListFile(const std::string& path, int converter);

// Registers 1760, 1785, 1800 (shell/ImportWizardCommand.h), 1810, 1820 and 1845.
void RegisterImportCommands();
