// The name conflict of an imported shape set as a model a view drives ("Replace", "Rename this
// shape set to:", "Merge the rule sets"). Warnings go through the UI port. The Delete/Rename dialog
// is stencil/dialogs/ShapeSetSetup.h.
#pragma once

#include <string>

#include "stencil/StencilShapeSet.h"

// "Stencil Shape Set Name Conflict".
class CShapeSetConflictDialog {
public:
    enum Choice { ReplaceSet = 0, RenameSet = 1, MergeSets = 2 };
    // The choices start from the run's remembered ones; the new name is the proposed one.
    CShapeSetConflictDialog(std::string caption, std::string originalName, std::string proposedName);

    std::string caption;
    std::string originalName;
    std::string newName;
    int action = ReplaceSet;
    int mergeMode = 0;  // 0 overwrite existing rule, 1 ignore new rule, 2 numeric suffix

    bool NewNameEnabled() const { return action == RenameSet; }
    bool MergeModesEnabled() const { return action == MergeSets; }
    // A rename needs a new name that differs from the original in more than case; false (after
    // its warning) keeps the dialog open.
    bool Ok() const;
    // The choice in the import's terms.
    tagSHAPESETCONFLICT Answer() const;
};

// The window the composition root installs; true on OK. Without one the run's remembered choice
// answers, as a run without a screen does.
using ShapeSetConflictRunner = bool (*)(CShapeSetConflictDialog& dialog);
void SetShapeSetConflictWindow(ShapeSetConflictRunner runner);
// The conflict asked through the window (or answered by the remembered choice); false on Cancel.
bool AskShapeSetConflict(const std::string& originalName, const std::string& proposedName,
                         tagSHAPESETCONFLICT& answer);
