// The vertex editor: the items being edited, the selected vertices, and the operations on
// polygon and polyline contours (fillets, chamfers, deleting corners). Entries name their item
// by layer identifier and slot and are looked up live, so an undo that frees an item leaves no
// dangling entry behind.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"

class CDbItem;
class CDbMillPath;
class CDbPoly;
class CLayer;
class CMillPath;
class CPolygon;

constexpr int kCmdEditVertices = 1656;

enum VertexPending { VP_NONE = 0, VP_COPY = 1, VP_MOVE = 2, VP_FILLET = 4, VP_CHAMFER = 5 };

// One selected vertex. Polygon entry: contour 0 is the outline, n the n-th void, corner its index,
// isArc the corner's arc flag. Mill entry (mill set): corner is the vertex index, isArc 1 for the
// midpoint of the arc that starts at the vertex.
struct CSelectedVertex {
    uint32_t layerId = 0;
    int32_t slot = -1;
    int contour = 0;
    int corner = -1;
    uint8_t isArc = 0;
    uint8_t mill = 0;
    int filletOk = -1;
    int chamferOk = -1;
    int adjacent = -1;
    int markerSize = 100000;

    bool IsSame(const CSelectedVertex& o) const
    {
        return layerId == o.layerId && slot == o.slot && contour == o.contour && corner == o.corner &&
            mill == o.mill && (!mill || isArc == o.isArc);
    }
    bool SameItem(const CSelectedVertex& o) const { return layerId == o.layerId && slot == o.slot && mill == o.mill; }
    bool SameContour(const CSelectedVertex& o) const { return SameItem(o) && contour == o.contour; }
    void ClearCaches() { filletOk = chamferOk = adjacent = -1; }
};

struct CVertexEditItem {
    uint32_t layerId = 0;
    int32_t slot = -1;
    bool operator==(const CVertexEditItem&) const = default;
};

// Session state of the editor.
struct CVertexEditor {
    std::vector<CVertexEditItem> items;
    std::vector<CSelectedVertex> selection;
    std::vector<CVertexEditItem> subPolyCheck;
    int pending = VP_NONE;
    bool promptsDisabled = false;
    // Copy and move: the from point, whether it was taken, and whether move took it by itself.
    bool fromSet = false;
    bool fromAuto = false;
    TPt<int> from;
    // The confirmation box's check box: ask only with Shift held.
    bool confirmShiftOnly = false;
    std::array<int, 4> confirmPlace{};
    int size = 0;
    int tolerance = 0;

    // Undo can free any item named here: all lists go.
    void DropAllLists();
};
CVertexEditor& VertexEditor();

// ---- live look-up
CLayer* VertexLayer(uint32_t layerId);
CDbPoly* VertexPolyItem(uint32_t layerId, int32_t slot);
CDbMillPath* VertexMillItem(uint32_t layerId, int32_t slot);
CMillPath* VertexMillPath(uint32_t layerId, int32_t slot);
CPolygon* VertexContour(CDbPoly& poly, int contour);
const CPolygon* VertexContour(const CSelectedVertex& v);
// Corner location, or the arc's midpoint for an arc-centre corner.
bool VertexLocation(const CSelectedVertex& v, TPt<int>& out);
// A polygon, or a mill path without break tabs; a refused mill path warns when asked (not while
// prompts are disabled or a macro runs).
bool IsVertexEditable(const CDbItem& item, bool warn = false);
// The items the editor refuses leave the edit set, without a message.
void DropTabbedMillPaths();
// The box "Confirm..." with its Shift-only check box; true to go on. Skipped (true) while prompts
// are disabled, a macro runs, or the check box was ticked and Shift is up.
bool ConfirmVertexEdit(const char* question, bool shiftHeld);

// ---- write-back shared by the operations
// The old item goes, the clone (unless null) comes, both with undo; the edit set and the
// sub-polygon list follow. The new slot, or -1.
int32_t ReplaceVertexItem(CLayer& layer, CDbItem& old, CDbItem* clone);
// The selection split by item, in the order of first appearance.
std::vector<std::vector<CSelectedVertex>> VertexGroupsByItem(const std::vector<CSelectedVertex>& sel);
CDbItem* VertexItem(const CSelectedVertex& v);

// ---- selection
int FindSelectedVertex(const std::vector<CSelectedVertex>& list, const CSelectedVertex& v);
std::vector<CSelectedVertex> CollectVerticesInRect(const TRct<int>& rect);
// Ctrl toggles (more selected than new: off), Shift adds ranges; neither appends the found ones
// (the caller empties the selection first).
void SelectVerticesInRect(const TRct<int>& rect, bool ctrl, bool shift);
bool IsVertexAdjacent(CSelectedVertex& v);
bool IsContourStart(const CSelectedVertex& v);
// The nominal marker size of an item's vertices: a polyline's twice its aperture's larger size,
// a mill path's twice its tool's, else 100,000.
int VertexItemMarkerSize(uint32_t layerId, int32_t slot);
// Copy: adjacent; fillet and chamfer: eligible at the editor's size and tolerance; else true.
bool QualifiesForPending(CSelectedVertex& v);
bool IsContourEnd(const CSelectedVertex& v);

// ---- corner geometry
// Angle of the vector in thousandths of a degree, 0..359999.
int VectorDirection(double x, double y);
// The turn between two directions, the shorter way round.
int TurnBetween(int e, int d);
// The previous and next segment of corner i of a contour; false when one is missing.
struct tagVERTEXSEG {
    TPt<int> start, end, centre;
    bool arc = false, cw = false;
};
bool CornerSegments(const CPolygon& c, int i, tagVERTEXSEG& prev, tagVERTEXSEG& next);
bool CornerQualifies(const CPolygon& c, int i, int size, int tolerance, bool chamfer);
bool ComputeFillet(const tagVERTEXSEG& prev, const tagVERTEXSEG& next, int radius, TPt<int>& s, TPt<int>& e,
                   TPt<int>& centre, bool& cw);
bool ChamferPoints(const TPt<int>& p, const TPt<int>& c, const TPt<int>& n, int size, int tolerance, TPt<int>& a,
                   TPt<int>& b);

// Change corner i of the contour; the corners inserted are reported as (index, shift) so entries
// can follow: corners at index >= at move by count, and the new corners are listed.
struct tagCORNEREDIT {
    int at = 0;
    int count = 0;
    std::vector<int> added;  // indexes after the edit
};
bool FilletContourCorner(CPolygon& c, int i, int radius, int tolerance, tagCORNEREDIT& edit);
bool ChamferContourCorner(CPolygon& c, int i, int size, int tolerance, tagCORNEREDIT& edit);

// The same on vertex i of a mill path: the segments into and out of it (a first vertex only on a
// closed path, extension and tab vertices never), eligibility, and the change. The index of the
// inserted vertex is returned in at (vertices at or after it moved up by one).
bool MillCornerSegments(const CMillPath& p, int i, tagVERTEXSEG& prev, tagVERTEXSEG& next);
bool MillCornerQualifies(const CMillPath& p, int i, int size, int tolerance, bool chamfer);
bool FilletMillVertex(CMillPath& p, int i, int radius, int tolerance, int& at);
bool ChamferMillVertex(CMillPath& p, int i, int size, int tolerance, int& at);

// "Edit Polyline Corner": the size and tolerance of a fillet (mode 1) or chamfer (mode 0).
class CEditPolyLineCornerDlg {
public:
    CEditPolyLineCornerDlg(int mode, int size, int tolerance) : mode(mode), size(size), tolerance(tolerance) {}
    // Texts by mode, the size in display units, the tolerance in degrees; the stored place.
    void Open();
    // Yes: both values above 0, else a warning and false (the dialog stays); the place is saved.
    bool Accept(const std::array<int, 4>& rect);

    int mode = 1;
    int size = 0;
    int tolerance = 0;
    std::string title, sizeLabel, question, sizeText, toleranceText;
    std::optional<std::array<int, 4>> place;
};
constexpr const char* kCornerDialogPosKey = "EditPolylineCornerDialogPos";

// ---- operations, each in its one undo frame; return the number of corners changed
// The ask shows the dialog (true for Yes); without one, or with prompts disabled or a macro
// running, the stored size and tolerance are used. A No changes nothing.
using CornerAsk = std::function<bool(CEditPolyLineCornerDlg&)>;
int AddFilletsCommand(const CornerAsk& ask = {});
int AddChamfersCommand(const CornerAsk& ask = {});
std::string CornerResultText(bool fillet, int count);
// Asks "Delete selected vertices?" (ConfirmVertexEdit) first; 0 on No.
int DeleteVerticesCommand(bool shiftHeld = false);

// ---- the command around them
// False (with the warning, unless a macro runs) when no vertex is selected.
bool RequireSelectedVertices();
// The edit set from the items found in a window: polygons taken, others dropped; the warning
// when none is left, unless prompts are disabled or a macro runs. The number taken.
int TakeVertexItems(CLayer& layer, const std::vector<CDbItem*>& found, bool warn = true);
// What a key does in the vertex phase with nothing pending: 'C', 'D', 'F', 'H', 'M', or 0 when
// the key is not the editor's (and may run its hot key).
int VertexPhaseKey(int key);
// D, F and H on the selection, after RequireSelectedVertices; 'C' and 'M' are not handled here.
bool RunVertexKey(int key, const CornerAsk& ask, bool shiftHeld = false);
// The filled polygons written by the editor are normalised, in one frame "Remove Subpolys"
// opened at the first live one; the list is emptied. The number normalised.
int RemoveSubPolys();
bool IsDegenerateContour(const CPolygon& c);

constexpr const char* kFilletQuestion = "Fillet the selected vertices?";
constexpr const char* kChamferQuestion = "Chamfer the selected vertices?";
constexpr const char* kDeleteQuestion = "Delete selected vertices?";
constexpr const char* kNoVerticesSelected = "Vertices must be selected before a command can be executed.";
constexpr const char* kNoValidVertexItems = "None of the selected items are valid for vertex editing.";
constexpr const char* kNoGroupVertexItems = "No items in the select group are valid for vertex editing.";
constexpr const char* kTabbedMillPath = "The selected mill path has break tabs and is not valid for vertex editing.";
constexpr const char* kConfirmShiftOnly = "Display this dialog only if shift key is pressed.";
constexpr const char* kVertexPrompt = "(C)opy, (D)elete, (M)ove, (F)illet, C(h)amfer";
