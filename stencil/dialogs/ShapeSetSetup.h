// "Stencil Shape Delete/Rename" without a window: a copy of the library's shape sets whose sets
// and shapes are marked for deletion and given new names; OK writes the copy back, the caller
// then carries the names and deletions into the footprints' assignments.
#pragma once

#include <string>
#include <vector>

#include "core/StringTable.h"
#include "stencil/StencilShapeSet.h"

class CFootPrintLibrary;

// Each set's and shape's used mark: a footprint or device of the library assigns the shape.
void MarkUsedShapeSets(CFootPrintLibrary& library);

class CStencilShapeSetupDlg {
public:
    // The copy of the sets, deletion marks cleared, renames begun; the set named current first
    // (else the first set).
    CStencilShapeSetupDlg(StencilShapeSets& core, STRID current);

    struct SetRow {
        STRID original = 0;  // the name before renames
        std::string name;    // the pending name
        int count = 0;
        bool used = false;
        bool deleted = false;
    };
    struct ShapeRow {
        STRID original = 0;
        std::string name;
        std::string kind;
        bool used = false;
        bool deleted = false;
    };
    std::vector<SetRow> SetRows() const;
    std::vector<ShapeRow> ShapeRows() const;
    int CurrentSet() const { return m_current; }
    void SelectSet(int row);
    // "%s Shapes" with the current set's pending name, "Shapes" without one.
    std::string ShapesLabel() const;
    bool SetButtonEnabled() const { return m_current >= 0; }
    std::string SetButtonText() const;
    std::string ShapeButtonText(const std::vector<int>& selectedRows) const;
    // The set button and the shape button; the messages without a selection.
    void ToggleSetDeletion();
    void ToggleShapeDeletion(const std::vector<int>& selectedRows);
    // A committed rename of a set row or of a shape row of the current set; false (names kept)
    // for a name another set or shape has or will have.
    bool RenameSet(int row, const std::string& text);
    bool RenameShape(int row, const std::string& text);
    // OK: the marked sets and shapes deleted from the copy, the copy written back (pending names
    // kept for the caller).
    void Ok();

private:
    CStencilShapeSet* Current() const;

    StencilShapeSets& m_core;
    StencilShapeSets m_copy;
    int m_current = -1;
};

// The window over the model; true for OK (the window has called Ok). Installed by the composition
// root; none: Cancel.
class IPasteShapeSetupWindow {
public:
    virtual ~IPasteShapeSetupWindow() = default;
    virtual bool Run(CStencilShapeSetupDlg& dialog) = 0;
};
void SetPasteShapeSetupWindow(IPasteShapeSetupWindow* window);
IPasteShapeSetupWindow* PasteShapeSetupWindow();
