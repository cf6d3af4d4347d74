// The Paste page's shape sets and shape assignment without a window: the two choosers' items,
// the use counts of a set's shapes, proposed names, the device overrides asked about before a
// footprint-level assignment, assigning to several rows, the shared-shape warning and saving a
// set to a file. Questions go through the UI port; their do-not-ask-again states and the last
// "Overwrite" choice are session values.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/StringTable.h"
#include "stencil/dialogs/PasteFootPrintList.h"

class CDevice;
class CFootPrint;
class CFootPrintLibrary;
class CStencilShape;
class CStencilShapeSet;

// "Shape Set:": "<None>" without sets, "<New>", "<Copy>" with sets, then every set's name.
std::vector<std::string> ShapeSetChooserItems(const CFootPrintLibrary& library);
// "Delete/Rename..." and "Set By Pitch...": only with a set.
bool ShapeSetButtonsEnabled(const CFootPrintLibrary& library);

// For each shape of the set: the devices (not deleted) whose pins carry it, own or inherited; a
// device counts once per shape.
std::map<STRID, int> ShapeUseCounts(const CFootPrintLibrary& library, STRID shapeSet);

// "Selected Pins Shape Name:". Without a set: "<None>" alone, disabled. Else "<None>", "<New>",
// "<No Paste>", the set's shapes by name as "%s (%d)" with their use counts, "<Multiple>"; the
// given shape selected, else "<None>".
struct ShapeChooser {
    std::vector<std::string> items;
    std::vector<STRID> shapes;  // per item: the shape, the no-paste marker, or 0
    bool enabled = false;
    int selected = 0;
};
ShapeChooser BuildShapeChooser(const CFootPrintLibrary& library, const CStencilShapeSet* working, STRID select);

// The base followed by 1, or the next number that gives a name the set (the sets) lacks.
std::string ProposeShapeName(const CStencilShapeSet& set, const std::string& base);
std::string ProposeShapeSetName(const CFootPrintLibrary& library, const std::string& base);
// "New Shape Name" asked until the answer is not empty and no shape of the set has it; none on
// Cancel. The base is "Shape_" unless one shape is shown.
std::optional<std::string> AskNewShapeName(const CStencilShapeSet& set, const std::string& base);

// The devices of a footprint of two or more devices whose own assignment of a selected pin with a
// pad differs from the shown shape (0 none, the no-paste marker), each once.
std::vector<CDevice*> OverridingDevices(const CFootPrint& footprint, const std::vector<int>& pins, STRID shapeSet,
                                        STRID shown);
// The Keep/Overwrite question naming them ("A, B and C").
std::string OverrideQuestion(const std::vector<std::string>& names);
// A footprint-level change: the question when devices override (unless its box is ticked and
// Shift is up; a skipped question keeps the last choice), then every device's own assignment of
// the selected pins removed where it equals the shown shape or when Overwrite was chosen; then
// the pins given the shape. False (nothing changed) on Cancel.
bool AssignFootPrintShape(CFootPrint& footprint, const std::vector<int>& pins, STRID shapeSet, STRID shown,
                          STRID shape, bool shiftHeld = false);
// Several rows: every pin of each row gets the shape, a device row through its device.
void AssignShapeToRows(const std::vector<PasteListRow>& rows, STRID shapeSet, STRID shape);

// "Apply changes to \"%s\"? The changes will affect %d other devices." (one: "1 other device.").
std::string SharedShapeQuestion(const std::string& name, int useCount);
// A stored change of a shape used by two or more devices: asked once while the shared flag is
// set (cleared before asking); No puts the shape as it was back into the set. True when the
// change stays.
bool ConfirmSharedShapeChange(CStencilShapeSet& set, const CStencilShape& before, int useCount, bool& shared,
                              bool shiftHeld = false);

// "Save" > "Shape Set...": an empty set warns and opens no file window; else the file asked for
// is written whole or not at all ("Can't open %s" and the old file stays). True when written.
bool SaveShapeSetFile(const CStencilShapeSet& set, const std::string& folder);

// The questions' do-not-ask-again states and the last Overwrite choice back to their start.
void ResetShapeQuestions();
bool LastOverwriteChoice();
