// The "Part Step Generation" dialog as a model: the shape set to generate for and the sides that
// have parts with step data for it. The window shows it; tests drive it.
#pragma once

#include <string>
#include <vector>

#include "core/StringTable.h"

class CLayerTable;

struct CPartStepDialogModel {
    struct Entry {
        std::string text;
        STRID shapeSet = 0;
    };
    std::vector<Entry> entries;  // "<None>" alone when the design has no shape set
    int selected = 0;
    bool top = true, bottom = true;
    bool topEnabled = false, bottomEnabled = false;

    // The sides from "Paste Generation", the entries, the stored "Stencil Shape Set:" selected; a
    // design without shape sets warns "Stencil Shape Sets must be defined before being selected!".
    void Open(const CLayerTable& table);
    // The sides that have a part with step data for the selected set; a side without one is
    // disabled and cleared.
    void SelectionChanged(const CLayerTable& table);
    // Stores the set's name and the enabled sides.
    void Ok() const;
    STRID ShapeSet() const;
};

// Runs the dialog: true on OK. Installed by the composition root; without one the model is taken
// as it opened (logged), as a run without a window does.
using PartStepDialogRunner = bool (*)(CPartStepDialogModel& model, const CLayerTable& table);
void SetPartStepDialog(PartStepDialogRunner runner);

// The menu command (3157): the shape sets asked for, the dialog, the generation, the result. True
// when the generation ran; chosen (when given) then holds the set and the sides it ran with.
struct PartStepChoice {
    STRID shapeSet = 0;
    bool top = false, bottom = false;
};
bool GeneratePartStepsCommand(CLayerTable& table, PartStepChoice* chosen = nullptr);
