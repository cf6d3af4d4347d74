// Step marks and the small step area commands: pads inside a step area take its thickness
// identifier, copper pads under a step of another shape set take its record's identifier, and
// the view switch for stepped areas.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/StringTable.h"
#include "layers/StencilSteps.h"

class CDbItem;
class CLayerTable;

// The step thickness dialog edits the list; true on OK. Installed by the composition root; without
// one the step table answers Cancel.
void SetStepTableDialog(std::function<bool(std::vector<CST_Data>&)> dialog);
// The Step Table command on the table's list.
bool StepTableCommand(CLayerTable& table);
// The dialog on any list (a page's working copy); false without one or on Cancel.
bool RunStepTableDialog(std::vector<CST_Data>& list);

// The step area definition dialog edits the settings; true on OK. Installed by the composition
// root; without one it answers Cancel.
void SetStepAreaSettingsDialog(std::function<bool(CStepAreaSettings&)> dialog);
// Loads the settings, runs the dialog; OK saves them and gives true, Cancel leaves the stored ones.
bool EditStepAreaSettings(CStepAreaSettings& settings);

// 0 bottom, 1 top, 2 both must exist; else a warning and false.
bool RequirePasteLayers(const CLayerTable& table, int which);
// The active layer is a paste layer, after asking to switch to one.
bool EnsureActivePasteLayer(CLayerTable& table);
// The table has thickness records, else (unless a macro runs) asks to define them through the
// step table; true when the list is not empty afterwards.
bool EnsureStepThicknesses(CLayerTable& table);

// Both paste layers: every flash loses its mark, then each flash inside a step area of a
// record takes the record's identifier (a flash in several: the later record). Flashes are found
// through the layer grid.
void AssignStepThicknessToPads(CLayerTable& table);
// Top and bottom copper: each part pad inside a step area whose record names a shape set other
// than none and the default takes the record's identifier.
void AssignStepShapeSetsToCopperPads(CLayerTable& table, STRID defaultShapeSet);
// The table has records and a paste layer holds a step area.
bool HasSteppedData(const CLayerTable& table);

// "View Stepped Areas": toggles the switch and hides or shows every step area of both paste layers.
void ToggleStepAreaView(CLayerTable& table);
// The thickness texts of the "Set Step Area" pop-up, in list order, and the one ticked (-1 none).
struct StepThicknessChoice {
    std::vector<std::string> texts;
    std::vector<int> ids;
    int ticked = -1;
};
StepThicknessChoice StepThicknessChoices(const CLayerTable& table, const CDbItem& item);
// "Set Step Area": the pop-up menu through the UI port, the item highlighted while it is up; the
// chosen record's identifier is set on the item. False when nothing changed.
bool ChooseStepThicknessForItem(CLayerTable& table, CDbItem& item);

// Step outline settings ("Stencil Step Outline"): weld, inside, outside.
struct CStepOutlineEntry {
    int Kind = 0;  // -1 off
    int Size = 25400;
    int Offset = 0;
    int Count = 0;
};
struct CStepOutlineSettings {
    std::array<CStepOutlineEntry, 3> entries{{{0, 25400, 0, 0}, {1, 25400, 12700, 0}, {2, 25400, 12700, 0}}};
    void Load();
    bool Save() const;
    void ResetCounts();
    // "Created %d %s step outline(s) - Size: %s, Offset: %s" for each entry on with a count.
    std::vector<std::string> ResultLines() const;
    void LogResults() const;
};
