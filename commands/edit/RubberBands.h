// Rubber bands: the XOR feedback of the commands that take points. A command pushes a drawer (a
// function and its data) while it waits for a point, and the drawing window's mouse moves draw
// every pushed drawer at the cursor. The rectangle drawer shows a box of fixed size (the extents
// of something about to be placed) moved so that its anchor lies under the cursor.
#pragma once

#include "core/ScreenTypes.h"
#include "core/TPt.h"
#include "core/TRct.h"

class CDrawPort;
struct tagVIEWCOORDS;

// Modes of a drawer: follow the cursor (erase the old band, draw it at the new point), erase what
// is shown, draw again what was erased, turn the record's points into window pixels.
enum RubberBandMode : int {
    kRubberFollow = 1,
    kRubberErase = 2,
    kRubberToPixels = 4,
};

// Drawers get a port that is null when no drawing window exists (only the state then changes).
using RubberBandDrawer = void (*)(CDrawPort* port, int x, int y, int mode, void* data);

void PushRubberBand(RubberBandDrawer drawer, void* data);
// Removes the last pushed drawer (nothing when none).
void PopRubberBand();
int RubberBandCount();
// Calls every pushed drawer, the first pushed first.
void DrawRubberBands(CDrawPort* port, int x, int y, int mode);

// The rectangle of a rubber box: in database units the rectangle and its anchor, and the same in
// window pixels; shown tells whether it is on the screen at `screen`.
struct tagRUBBERBOX {
    bool shown = false;
    TRct<int> extents = TRct<int>::Empty();
    TPt<int> anchor;
    CPoint minPx, maxPx, anchorPx;
    CRect screen;
};
// kRubberToPixels needs the view (nothing without one); the other modes ignore it. An empty
// rectangle draws nothing.
void DrawRubberBox(CDrawPort* port, int x, int y, tagRUBBERBOX& box, int mode, const tagVIEWCOORDS* view = nullptr);

// A line rubber band from a fixed base to a moving end, both in database units; the pixels it was
// last XOR-ed at, and whether it is shown there.
struct tagRUBBERLINE {
    TPt<int> base, end;
    bool shown = false;
    CPoint shownA, shownB;
};
// kRubberFollow: the end moves to (x, y) (window pixels, the base converted through the view) and
// the line is drawn again; kRubberErase takes it off; kRubberToPixels forgets where it was shown
// (a fresh start). Without a port or a view only the record changes.
void DrawRubberLine(CDrawPort* port, int x, int y, tagRUBBERLINE& line, int mode, const tagVIEWCOORDS* view = nullptr);
// XOR-s the line between two pixels with the XOR pen.
void XorPixelLine(CDrawPort& port, CPoint a, CPoint b);
