// "Stencil Shapes Setup" as the shape picker: the shapes of a stencil information file (its own
// copy) filtered by kind, the destination layer with "Delete source pads" and "Generate analysis
// information on replacement". Nothing reaches the source or the disk before OK.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "stencil/StencilFile.h"

class CLayerTable;

class CStencilShapesDialog {
public:
    // Kind filter: 0 every kind, 1 the non-directional kinds, 2 the directional ones.
    CStencilShapesDialog(bool selectionRequired, bool showDestination, int kindFilter, CStencilFile* source,
                         const char* initialName, const char* title);

    struct tagROW {
        int index = -1;  // in the dialog's stencil file
        std::string name;
        std::int32_t kind = 0;
        std::string kindName;
        std::string size;
    };

    // The file (a copy of the source, else the information file), the rows and the three settings of
    // "Manual Stencil Conversion". The design names the destination layers (null: none is valid).
    void Open(const CLayerTable* design);

    std::string Caption() const;
    const CLayerTable* Design() const { return m_design; }
    bool ShowsDestination() const { return m_showDestination; }
    bool SelectionRequired() const { return m_selectionRequired; }
    int KindFilter() const { return m_kindFilter; }
    const std::vector<tagROW>& Rows() const { return m_rows; }
    int SelectedRow() const { return m_selected; }
    void SelectRow(int row) { m_selected = row >= 0 && row < static_cast<int>(m_rows.size()) ? row : -1; }

    // A 0-based layer: "%d %s" with its number and name when it is a layer of the design, else
    // "0 Same As Source", which ticks and locks "Delete source pads".
    void SetDestination(int layer);
    // The edit's text: its number minus 1.
    void SetDestinationText(std::string_view text);
    const std::string& DestinationText() const { return m_destinationText; }
    int GetDestinationLayer() const;
    bool DeleteSourceEnabled() const { return m_deleteEnabled; }

    // "New...": the new stencil shape dialog on the current stencil shape under a fresh name, added
    // to the file and selected on OK. "Edit...": the selected shape edited ("Edit Stencil Shape"),
    // put back in its place and selected by name on OK. False when nothing changed.
    bool New();
    bool Edit();
    // The selected shape leaves the file (with the rules that use it); the row at the same place,
    // or the last, is selected.
    void DeleteSelected();

    // False, with "Please select an item prior to selecting OK", when a row is required and none is
    // selected. Otherwise the file goes back (to the source, else to the disk) and the settings are
    // stored.
    bool Ok();
    int ChosenIndex() const { return m_chosen; }
    const CStencilFile& File() const { return m_file; }
    CStencilFile& File() { return m_file; }

    bool deleteSource = false;
    bool generateAnalysis = true;

private:
    void Fill(std::string_view selectName);
    bool Passes(std::int32_t kind) const;

    bool m_selectionRequired;
    bool m_showDestination;
    int m_kindFilter;
    CStencilFile* m_source;
    std::string m_initialName;
    std::string m_title;
    const CLayerTable* m_design = nullptr;
    CStencilFile m_file;
    std::vector<tagROW> m_rows;
    int m_selected = -1;
    int m_chosen = -1;
    std::string m_destinationText = "0 Same As Source";
    bool m_deleteEnabled = false;
};

// The window over the model, installed by the program's window; true for OK (the model's Ok
// accepted).
class IStencilShapesWindow {
public:
    virtual ~IStencilShapesWindow() = default;
    virtual bool ShowStencilShapes(CStencilShapesDialog& dialog) = 0;
};
// Null uninstalls: the picker then answers Cancel.
void SetStencilShapesWindow(IStencilShapesWindow* window);
// Opens the model on the design and runs it through the window.
bool RunStencilShapesDialog(CStencilShapesDialog& dialog, const CLayerTable* design);
