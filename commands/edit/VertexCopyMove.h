// Copy and move of the vertex editor's selected vertices: runs of adjacent selected vertices
// (copy makes new items of them, move shifts them and refits the arcs that join moved and fixed
// vertices), their starts on the keys C and M, the points they take, and the preview layers.
#pragma once

#include <memory>
#include <vector>

#include "core/TPt.h"
#include "geom/Polygon.h"

class CLayer;
struct CSelectedVertex;

// Open polylines of consecutive selected vertices of one contour or mill path (a mill arc as an
// arc-centre corner); move runs carry their fixed neighbours, marked.
// (A corner copy drops its mark, so a move run keeps its fixed corners beside it.)
struct tagVERTEXRUN {
    CPolygon run;
    std::vector<bool> fixed;
    bool Fixed(int i) const { return i >= 0 && i < static_cast<int>(fixed.size()) && fixed[static_cast<size_t>(i)]; }
};
std::vector<CPolygon> BuildVertexRuns(const std::vector<CSelectedVertex>& contourGroup);
std::vector<tagVERTEXRUN> BuildVertexMoveRuns(const std::vector<CSelectedVertex>& contourGroup);
// The copy of a move run moved by d, arcs next to fixed corners refitted (p: the insertion point,
// for an arc whose midpoint alone is selected).
void MoveVertexRun(CPolygon& copy, const tagVERTEXRUN& run, const TPt<int>& d, const TPt<int>& p);

bool HasAdjacentSelection();
bool RasterCopyAllowed();
bool IsSingleMovePoint();

// C and M: false (with the warning, not during a macro) when copy cannot start.
bool StartVertexCopy();
bool StartVertexMove();
// The copies at the offset in one frame "Copy Vertices" (after "Copy selected vertices?"); the
// number of items added.
int CopyVerticesCommand(const TPt<int>& d, bool shiftHeld = false);
// In one frame "Move Vertices"; true when at least as many items moved as failed.
bool MoveVertices(const TPt<int>& d, const TPt<int>& p);

// A point (press or typed) while copy or move is pending: 1 the from point taken, 2 a copy or a
// move made (or refused), 0 nothing pending.
int VertexPointEntry(const TPt<int>& p, bool shiftHeld);
// Esc while copy or move is pending: back to the from point, or out of the operation.
void CancelVertexPending();

// The previews: the copy runs (copy) or the move runs and their moved copies (move) on temporary
// layers; the moved copies follow a cursor in database units.
struct CVertexPreview {
    std::unique_ptr<CLayer> runs;  // copy: the runs; move: the runs with their fixed neighbours
    std::unique_ptr<CLayer> moved;  // move: the copies drawn
    std::vector<std::vector<bool>> fixed;  // move: the fixed corners of each run
    bool shown = false;
    TPt<int> anchor;
};
CVertexPreview& VertexPreview();
void StartVertexCopyPreview(const TPt<int>& from);
void StartVertexMovePreview(const TPt<int>& from);
// The moved copies for the cursor; the layer drawn (runs for copy, moved for move).
CLayer* VertexPreviewLayer(const TPt<int>& cursor);
void EndVertexPreview();

constexpr const char* kOnlyAdjacentCopy = "Only adjacent vertices can be copied, no adjacent vertices are selected.";
constexpr const char* kRasterCopyDcode =
    "To copy vertices of a raster polygon the active D-Code must be valid for polylines, use only Round/Square/Rect.";
