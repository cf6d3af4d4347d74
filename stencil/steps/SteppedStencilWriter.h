// The stepped-stencil Gerber files: each paste layer's openings, its steps' cut and step files and
// its step outlines, each picked onto a scratch layer and written by the Gerber writer in the
// design's output format.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "layers/StencilSteps.h"
#include "layers/StepExport.h"

class CLayer;
class CLayerTable;

// What one file of a paste layer holds.
enum class StencilPick {
    Paste,  // everything but step areas and step outlines
    Cut,  // step -1: the paste items but flashes inside a step; else the step's flashes
    Steps,  // the step's polygons (areas and outlines)
    Outlines,  // the step outlines of one kind (0 weld, 1 inside, 2 outside)
};

// Writes the picked items of the source paste layer to the path; false when nothing was picked
// (no file made) or the Gerber writer failed (the old file kept). A step file is written even
// when empty.
bool WriteStencilPick(CLayerTable& table, const CLayer& source, StencilPick pick, int arg, const std::string& path);

// ", " and the name, or the name alone.
void AppendFileName(std::string& list, std::string_view name);

// Writes every marked file of both paste layers into the folder: the files the settings and the
// step records select, for a side whose paste layer carries the export mark. Returns the count
// written; the names not written go into failed. A name that is not a safe bare name is not
// written and is listed.
int ExportSteppedStencilFiles(CLayerTable& table, const std::string& folder, std::string& failed);

// The closing note of an export.
std::string SteppedStencilExportNote(int written, const std::string& failed);

// The command's run after the dialog: refuses a design without step data ("Stepped stencil data
// does not exist."), else exports and logs the note (and shows it unless messages are
// suppressed). The count written, -1 when refused.
int RunSteppedStencilExportToFolder(CLayerTable& table, const std::string& folder);

// The export dialog edits copies of the settings and the step list and names the folder; true on
// OK. Installed by the composition root; without one the export answers Cancel.
using SteppedStencilExportDialog =
    std::function<bool(CStepExportSettings&, std::vector<CST_Data>&, std::string& folder)>;
void SetSteppedStencilExportDialog(SteppedStencilExportDialog dialog);
// Told the design and the folder after the dialog's OK kept its choices, before the export (the
// macro recorder listens).
using SteppedStencilExportConfirmed = std::function<void(const CLayerTable&, const std::string& folder)>;
void SetSteppedStencilExportConfirmed(SteppedStencilExportConfirmed confirmed);
// The folder the export last wrote to: the "Paths" setting "Export Stepped Stencils" ("..." and OK
// of the dialog and a macro's export set it).
std::string SteppedStencilExportFolder();
void SetSteppedStencilExportFolder(std::string_view folder);
// The folder the dialog opens on: the remembered one, or the current folder (then remembered)
// when none is remembered or "Track Design" is on.
std::string SteppedStencilExportStartFolder();
// The export command: refuses a design without step data, fills the empty file names, runs the
// dialog and on OK keeps its choices and exports. The count written; -1 refused, 0 on Cancel.
int SteppedStencilExportCommand(CLayerTable& table, std::string_view designPath);

// The macro run: the naming of the settings given (the design's own naming back afterwards), every
// name made afresh, every outline of a side with a paste layer and every step used on a side
// selected; then the export. The count written (the names not written are logged).
int RunSteppedStencilExport(CLayerTable& table, const CStepExportSettings& naming, std::string_view designPath,
                            const std::string& folder);
