// The shape-set dialogs as models a view drives: the name conflict of an imported set ("Replace",
// "Rename this shape set to:", "Merge the rule sets") and the Delete/Rename dialog over a copy of
// the footprint library's sets. Warnings go through the UI port; nothing reaches the caller's list
// before OK.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "core/StringTable.h"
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

// "Stencil Shape Delete/Rename": sets and the current set's shapes with deletion marks and
// pending names, on a copy of the caller's list.
class CStencilShapeSetupDialog {
public:
    struct Row {
        STRID key = 0;  // the name before any rename
        std::string texts[3];
        bool deleted = false;  // drawn in red
    };
    explicit CStencilShapeSetupDialog(StencilShapeSets& core);

    const StencilShapeSets& Copy() const { return m_copy; }
    CStencilShapeSet* Current() const { return m_current; }
    // The rows as filled: the sets (name, count, used) and the current set's shapes (name, kind, used).
    const std::vector<Row>& SetRows() const { return m_setRows; }
    const std::vector<Row>& ShapeRows() const { return m_shapeRows; }
    // "%s Shapes" with the current set's pending name, or "Shapes".
    std::string ShapesLabel() const;
    int CurrentSetRow() const;

    // The set of that row becomes current and its shapes are listed; the shape selection empties.
    void SelectSet(int row);
    // The selected shape rows (indexes of ShapeRows()).
    void SelectShapes(std::set<int> rows) { m_selectedShapes = std::move(rows); }
    const std::set<int>& SelectedShapes() const { return m_selectedShapes; }

    bool SetButtonEnabled() const { return m_current != nullptr; }
    std::string SetButtonText() const;
    bool ShapeButtonEnabled() const { return !m_selectedShapes.empty(); }
    std::string ShapeButtonText() const;
    // The two buttons: marks toggled ("A shape set must be selected.", "At least one shape must be
    // selected." when there is nothing to mark).
    void ToggleSetDeletion();
    void ToggleShapeDeletion();

    // The in-place edits' commits: false (after the conflict's warning) when the name stayed.
    bool RenameSet(int row, const std::string& text);
    bool RenameShape(int row, const std::string& text);

    // A click on a column header of the sets (shapes) list.
    void SortSets(int column);
    void SortShapes(int column);

    // OK: the marked sets and shapes go, the copy replaces the caller's list, the window place is
    // stored ("Shape Setup Dialog", "ShapeSetupDlgPos"). Cancel leaves everything.
    void Ok(int left, int top, int width, int height);
    // The stored place: true when at least two numbers were read.
    static bool StoredPlace(int& left, int& top, int& width, int& height);

private:
    void FillSets();
    void FillShapes();

    StencilShapeSets& m_core;
    StencilShapeSets m_copy;
    CStencilShapeSet* m_current = nullptr;
    std::vector<Row> m_setRows, m_shapeRows;
    std::set<int> m_selectedShapes;
};
