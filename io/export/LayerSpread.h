// Layer spread: copies of several layers side by side on one target layer, one grid cell a layer,
// so that they plot on one film. The grid is the user's rows and columns with a point-to-point
// spacing, or in auto mode fitted to the film box with an edge-to-edge spacing.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/TRct.h"

class CLayerTable;
struct tagLYRSPREAD;

constexpr int kSpreadNoPosition = INT_MAX;
constexpr unsigned kSpreadAutoMode = 0x1;
constexpr unsigned kSpreadRowMajor = 0x2;

// One run: the position of every layer among those to spread, their common extents, the steps
// from cell to cell and the cells.
struct tagSPREADRUN {
    std::vector<int> order;  // by layer number: position, or kSpreadNoPosition
    int count = 0;
    TRct<int> extents;
    int stepX = 0, stepY = 0;
    std::vector<TRct<int>> cells;
};

// The union of the extents of the non-empty layers that have a position.
void GetSpreadDataExtents(CLayerTable& design, tagSPREADRUN& run);
// The steps of the run and, in auto mode, the grid fitted to the film box (stored in the settings;
// the stored spacings stay as typed). False when the auto grid does not fit.
bool FitSpreadGrid(tagSPREADRUN& run, tagLYRSPREAD& settings, int filmWidth, int filmHeight);
// The cell of every spread layer, centred on the film, less the origin offset. False when the grid
// has no cell or is too large to hold.
bool LayoutSpreadCells(tagSPREADRUN& run, const tagLYRSPREAD& settings, int filmWidth, int filmHeight, int originX,
                       int originY);

// Shows the film box in the drawing view and outlines the cells on it before the copies are
// confirmed (the view answers; installed by the composition root).
class ISpreadPreview {
public:
    virtual ~ISpreadPreview();
    virtual void ShowSpreadCells(const std::vector<TRct<int>>& cells) = 0;
};
// Null uninstalls: nothing is shown.
void SetSpreadPreview(ISpreadPreview* preview);

// The run over an order table. In a macro nothing is asked and layers beyond the cells are left
// out; interactively "Film box too small!\nContinue?", too few cells and "Continue?" are asked.
// True when the layers were copied (one undo frame, "Layer Spread").
bool SpreadLayers(CLayerTable& design, std::vector<int> order, bool inMacro);
// The macro's SPREAD: every visible, non-empty layer in layer order.
bool SpreadVisibleLayers(CLayerTable& design);
// The chooser's texts ("%d %s": layer number plus one, name), in list order.
bool SpreadChosenLayers(CLayerTable& design, const std::vector<std::string>& texts, bool inMacro);
// The chooser's entries: every non-empty layer as "%d %s".
std::vector<std::string> SpreadChooserTexts(CLayerTable& design);

// The "Layer Spread" settings dialog: its fields as texts, shown from the settings, stored on OK.
class CLayerSpreadDialogModel {
public:
    CLayerSpreadDialogModel(CLayerTable& design, tagLYRSPREAD& settings);

    bool autoMode = false;
    bool rowMajor = true;  // "Row Major" is selected whenever the dialog opens
    std::string spacingX, spacingY;  // lengths in the design's display units
    std::string targetLayer;  // layer number plus one
    std::string columns, rows;

    // The spacing group's title, and whether "Cols:" and "Rows:" take input.
    const char* SpacingTitle() const;
    bool GridEnabled() const { return !autoMode; }
    // Leaving a spacing: the length rewritten rounded to database units.
    void LeaveSpacing(std::string& text) const;
    // Leaving "To Layer:": a number of no layer becomes the next valid one.
    void LeaveTargetLayer();
    // OK: every field into the settings.
    void Apply();

private:
    CLayerTable& m_design;
    tagLYRSPREAD& m_settings;
};
