// Rubber bands: the XOR feedback of the commands that take points. A command pushes a drawer (a
// function and its data) while it waits for a point, and the drawing window's mouse moves draw
// every pushed drawer at the cursor; each standard drawer keeps what it drew in its record.
#pragma once

#include "core/ScreenTypes.h"
#include "core/TPt.h"
#include "core/TRct.h"
#include "geom/Polygon.h"

#include <vector>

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

// The stack holds at most 8 drawers; a further push is refused (false) with a log line.
constexpr int kMaxRubberBands = 8;
bool PushRubberBand(RubberBandDrawer drawer, void* data);
// Removes the last pushed drawer (nothing when none).
void PopRubberBand();
int RubberBandCount();
// Calls every pushed drawer, the first pushed first. A mode-4 call passes the view the drawers
// turn their database points into pixels with (RubberBandView while the call runs).
void DrawRubberBands(CDrawPort* port, int x, int y, int mode, const tagVIEWCOORDS* view = nullptr);
const tagVIEWCOORDS* RubberBandView();
// One drawer alone with mode 4 in the view (a command filling its record).
void ReanchorRubberBand(RubberBandDrawer drawer, void* data, const tagVIEWCOORDS& view);

// The state of one standard drawer, owned by the command: what it draws and what it has drawn, so
// that it can take exactly that shape away again.
struct tagRUBBERBAND {
    int drawn = 0;  // 1: the shape is on the screen
    TPt<int> first;  // the anchor (database units); DrawRubberFixedCircle: x is the radius
    TPt<int> second;
    TPt<int> third;  // the reference point of moving shapes
    CPoint firstPx, secondPx;
    int reserved1 = 0, reserved2 = 0;
    CPoint last{-1, -1};  // where the shape was last drawn
    CRect newRect;  // the shape's bounds for the current cursor
    CRect drawnRect;  // the bounds of the shape on the screen
    int parameter = 0;
    int reserved3 = 0, reserved4 = 0;
    const void* shape = nullptr;
    int startAngle = 0, sweep = 0;  // tenths of a degree
    int radius = 0;  // DrawRubberFixedCircle: pixels after mode 4
    CPoint thirdPx;  // the reference point on the screen (moving box)
    unsigned pointCount = 0;  // DrawRubberMovingPolygon: its screen points
    CPoint* points = nullptr;
    void (*reanchor)(tagRUBBERBAND&) = nullptr;  // DrawRubberMovingPolygon's mode 4
    const std::vector<CPolyCrn>* corners = nullptr;  // DrawRubberPolyline's corner list
    std::vector<CPolyCrn> drawnCorners;  // and the corners it has drawn
};

// The standard drawers (data: a tagRUBBERBAND). A white XOR pen and no brush; modes combine, and
// an erase uses what is on the screen, so a mode 2 | 4 call erases before it re-anchors.
void DrawRubberBox(CDrawPort* port, int x, int y, int mode, void* data);  // first point to cursor
void DrawRubberLine(CDrawPort* port, int x, int y, int mode, void* data);  // first point to cursor
void DrawRubberCircle(CDrawPort* port, int x, int y, int mode, void* data);  // centre first point
void DrawRubberDiameterCircle(CDrawPort* port, int x, int y, int mode, void* data);
void DrawRubberFixedCircle(CDrawPort* port, int x, int y, int mode, void* data);  // centre cursor
// The rectangle of the first and second points moved with the cursor since the last position.
void DrawRubberMovingBox(CDrawPort* port, int x, int y, int mode, void* data);
// A line from the first point to the cursor projected on the line from the third point through the
// first; nothing while the projection does not lie beyond the first point.
void DrawRubberExtension(CDrawPort* port, int x, int y, int mode, void* data);
// A line to the cursor and, with a radius, a circle of 0.75 of it around the first point with an
// arrow mark inside.
void DrawRubberLineMark(CDrawPort* port, int x, int y, int mode, void* data);
// An arc through the first and second points (on the screen) and the cursor; three points on a
// line (or a circle beyond 90,000 pixels) leave the arc shown as it was.
void DrawRubberArc3(CDrawPort* port, int x, int y, int mode, void* data);
// An arc from the first point to the cursor that leaves the first point in the direction from the
// third point to the first (on the screen); a cursor on that line leaves the arc shown as it was.
void DrawRubberTangentArc(CDrawPort* port, int x, int y, int mode, void* data);
// As the moving box, without re-anchoring, with the number in the second x centred in it.
void DrawRubberNumberBox(CDrawPort* port, int x, int y, int mode, void* data);
// The corner list as lines and arcs (an arc corner is the centre of an arc from the previous point
// to the next corner); the cursor is not used. Drawn again only when the list's extents changed.
void DrawRubberPolyline(CDrawPort* port, int x, int y, int mode, void* data);
// An arc around the first point with the record's radius and start angle, swept to the cursor.
void DrawRubberSweepArc(CDrawPort* port, int x, int y, int mode, void* data);
// The record's screen points as a polygon moved with the cursor's travel since the last position.
void DrawRubberMovingPolygon(CDrawPort* port, int x, int y, int mode, void* data);
// An arc on the screen: the circle's square from its top-left corner and radius, start and sweep
// in tenths of a degree (counter-clockwise). Nothing for a sweep under a full turn whose rounded
// ends coincide.
void DrawScreenArc(CDrawPort& port, CPoint topLeft, int radius, int start, int sweep);
// The circle through three screen points: its square's top-left corner, radius, and the start and
// sweep from the first through the second to the third. False for points on a line or a radius
// beyond 90,000 pixels.
bool ScreenArcThroughPoints(CPoint a, CPoint b, CPoint c, CPoint& topLeft, int& radius, int& start, int& sweep);

// The line drawers' angle snap: in the commands that draw lines (the extension drawer only in Add
// Draw, Add Polyline, Add Mill Path and Add Polygon), while the Ctrl key's state differs from the
// angle-snap setting, the cursor turns about the first point to the nearest multiple of the angle
// step, keeping its distance. So Ctrl inverts the setting for the moment.
bool RubberAngleSnaps(int command, bool lineDrawer, bool ctrlHeld, bool angleSnapOn);
// What the line drawers ask of the shell: the number of the command that runs now (-1: none, and
// so no angle snap without the shell).
class IRubberBandHost {
public:
    virtual ~IRubberBandHost();
    virtual int CurrentCommand() const = 0;
};
void SetRubberBandHost(IRubberBandHost* host);
CPoint SnapRubberCursor(CPoint cursor, const TPt<int>& first, bool lineDrawer);

// Ghosts through the view, offset so that the third point follows the cursor: the item in the
// shape field, the select group, the CDbSelectedList in the shape field. The group and list
// ghosts draw at most kGhostLimit items unless Ctrl is held; the drawn word keeps the number
// drawn (-1: all), and the erase draws exactly those again.
constexpr int kGhostLimit = 250;
void DrawRubberItemGhost(CDrawPort* port, int x, int y, int mode, void* data);
void DrawRubberGroupGhost(CDrawPort* port, int x, int y, int mode, void* data);
void DrawRubberListGhost(CDrawPort* port, int x, int y, int mode, void* data);
// The flash of the D-code in the parameter word at the cursor, on the layer in the shape field.
void DrawRubberFlash(CDrawPort* port, int x, int y, int mode, void* data);
