// The paste checks: paste flashes near a drill, paste not inside one mask opening with a
// clearance, and paste flashes closer than a spacing to each other. Only flashes count on paste
// and mask layers. Each run fills one error list; a list with errors joins the design's analysis
// results, an empty one is deleted.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/TRct.h"

class CAnalysisErrorList;
class CDbItem;
class CItemRegionNode;
class CLayer;
class CLayerTable;

// The settings section of the three checks' dialogs.
inline constexpr const char* kPasteAnalysisSection = "Paste Analysis-Stencils";
// The margin around a layer's extents that the searches use.
inline constexpr int kPasteSearchMargin = 2540;

// The parameters of one paste to paste run.
struct tagPASTETOPASTE {
    int withinSpacing = 0;  // pads of one part (pads of no part count as one part)
    int betweenSpacing = 0;
    int searchDistance = 0;  // the larger spacing
    int maxErrors = INT_MAX;
    int remainingErrors = INT_MAX;  // counts down from maxErrors
    uint8_t checkTop = 1;
    uint8_t checkBottom = 1;
    CAnalysisErrorList* list = nullptr;  // the run's list while it runs
};
// The record of the macro form: the two spacings, no error limit, the sides of side (0 top, 1
// bottom, 2 both).
tagPASTETOPASTE MacroPasteToPaste(int within, int between, int side);

// The drills and slots of an NC layer within its extents grown by the margin.
std::vector<CDbItem*> CollectPasteDrills(CLayer& nc);
// The flashes of a layer that meet the window, in layer order.
std::vector<CDbItem*> CollectFlashes(CLayer& layer, const TRct<int>& window);

// Appends a paste on drill error for every paste flash whose distance to a drill is at most the
// clearance (the paste flash first, the drill second). An abort keeps what was found.
void CheckPasteOnDrill(const std::vector<CDbItem*>& drills, CLayer& paste, int clearance, CAnalysisErrorList& list);

// The mask flash whose box contains the paste box or lies in it (the first such), else the one
// overlapping it most (the earlier on a tie; a zero overlap never wins); null without one.
CDbItem* FindMatchingMaskPad(const TRct<int>& pasteBox, const std::vector<CDbItem*>& maskFlashes);
// Appends a paste to mask error for each paste flash that does not lie inside one mask opening
// with the clearance all round. False with the message when either layer has no flashes.
bool CheckPasteToMask(CLayer& paste, CLayer& mask, int clearance, CAnalysisErrorList& list, std::string& message);

// The layer's flashes in a region tree.
std::unique_ptr<CItemRegionNode> BuildFlashTree(CLayer& layer);
// The flashes still in the tree whose boxes meet the pad's box grown by the search distance; a
// pair at most its spacing apart is an error.
void CheckPasteToPastePad(CItemRegionNode& tree, CDbItem& pad, tagPASTETOPASTE& params);
// Every pair of the layer's flashes once; false only after an abort.
bool CheckPasteToPasteLayer(CLayer& paste, tagPASTETOPASTE& params);

// The runs without a dialog (the macro forms): the number of errors. Side 0 top, 1 bottom, 2 both.
unsigned RunPasteOnDrill(CLayerTable& design, int drillLayer, int clearance, int side);
int RunPasteToMask(CLayerTable& design, int clearance, int side);
int RunPasteToPaste(CLayerTable& design, tagPASTETOPASTE& params);

// What a command run ends with: its error count and the text it finishes with.
struct tagPASTERESULT {
    int count = 0;
    std::string text;
};
// The command runs after their dialogs.
tagPASTERESULT PasteOnDrillRun(CLayerTable& design, int drillLayer, int clearance, bool top, bool bottom);
tagPASTERESULT PasteToMaskRun(CLayerTable& design, int clearance, bool top, bool bottom);
tagPASTERESULT PasteToPasteRun(CLayerTable& design, tagPASTETOPASTE& params);

// "Found 1 <what> error", "Found %d <what> errors" or "No <what> errors found.".
std::string PasteCountText(int count, const char* what);
// The text is logged as "<title>: <text>" and, unless a macro runs, shown in an information box;
// the prompt line is cleared. Null text: nothing is logged or shown.
void FinishPasteAnalysis(const char* title, const std::string* text);
// "(x, y)" of the item's location in display units.
std::string FormatItemLocation(const CDbItem& item);
