// Conversions between drawing-window pixels and database units (grid snap, back-side mirror),
// angle snap, Gerber arc centres and the small rectangle, line and rotation operations.
#pragma once

#include <cstdint>

#include "core/TPt.h"
#include "core/TRct.h"

// The view state the conversions read: the drawing window's client rectangle (pixels), the scale
// (pixels per database unit), the visible window's lower-left and upper-right corners (database
// units), and whether the raster netlist bitmap is the target.
struct tagVIEWCOORDS {
    int left = 0, top = 0, right = 0, bottom = 0;
    double scale = 1.0;
    int originX = 0, originY = 0;
    int maxX = 0, maxY = 0;
    bool rasterNetlist = false;
};

void DbToScreen(const tagVIEWCOORDS& view, int x, int y, int& sx, int& sy, bool flipY, bool mirrorX);
// With snap (and the design's grid snap on, grid above 1) each axis moves to the nearest grid
// line of the displayed coordinates, kept inside the visible window.
void ScreenToDb(const tagVIEWCOORDS& view, int sx, int sy, int& x, int& y, bool snap, bool mirrorX);
int DbToPixels(const tagVIEWCOORDS& view, int d);
int PixelsToDb(const tagVIEWCOORDS& view, int p);
double DbToInches(int d);
// The pixel of the grid point nearest a pixel (back-side mirror from the environment).
void SnapScreenPoint(const tagVIEWCOORDS& view, int sx, int sy, int& snappedX, int& snappedY);

// The design's origin offset: points are shown, typed, recorded and replayed from the design's
// origin and stored from the database origin (shown = stored + offset, stored = typed - offset).
// Axis 0 is x, 1 is y; results saturate at the 32-bit range.
int ShownFromStored(std::int64_t stored, int axis);
int StoredFromShown(std::int64_t shown, int axis);
TPt<int> ShownPoint(const TPt<int>& stored);
TPt<int> StoredPoint(const TPt<int>& shown);

// Typed-coordinate message and the left-button press it stands for.
constexpr int kMsgTypedPoint = 1084;
constexpr int kMsgLButtonDown = 513;
// A typed point gives the typed coordinates and turns the message into a left-button press;
// any other message converts the pixel point.
void GetMessagePoint(const tagVIEWCOORDS& view, const TPt<int>& point, int& message, int& x, int& y, bool snap);

// Sets the reference point of relative entry to a mill path's own point near (x, y), unless the
// configuration flags say picked mill paths do not do that. pointOnPath gives that point.
template <class PointOnPath>
void SetReferencePointOnMillPath(int x, int y, PointOnPath pointOnPath);

// Rounds the direction from the base to (x, y) to the snap angle and moves the point onto that
// ray where it meets the vertical through x or the horizontal through y, whichever is nearer the
// base. Returns 0, or 0.0001 (and changes nothing) when the snap angle is practically 0.
double SnapToSnapAngle(int& x, int& y, int baseX, int baseY);

// Circular interpolation of Gerber data.
constexpr unsigned kArcMultiQuadrant = 0x10;
constexpr unsigned kArcClockwise = 0x8;
struct tagARCSTATE {
    int endX = 0, endY = 0;
    unsigned mode = 0;
};
struct tagARCRESOLVE {
    int i = 0, j = 0;  // offsets given
    int centreX = 0, centreY = 0;
    int sweep = 0;  // thousandths of a degree
    bool clockwise = false;
};
int ResolveArcCentre(int startX, int startY, const tagARCSTATE& state, tagARCRESOLVE& arc);
// Thousandths of a degree from start to end around the centre in the given direction.
int SweepAngle(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool clockwise);

// Rectangles, lines and points.
// Normalised bounds of the points; for none x1 = y1 = INT_MAX and x2 = y2 = INT_MIN.
TRct<int> PointsBounds(int count, const TPt<int>* points);
bool IntersectRects(const TRct<int>& a, const TRct<int>& b, TRct<int>& out);
bool IntersectLines(const TPt<int>& a1, const TPt<int>& a2, const TPt<int>& b1, const TPt<int>& b2, TPt<int>& out);
void NormalizeRect(TRct<int>& r);
void SetRectFromCorners(TRct<int>& r, const TPt<int>& a, const TPt<int>& b);
bool RectContainsPoint(const TRct<int>& r, const TPt<int>& p);
bool PointInRect(const TRct<int>& r, const TPt<int>& p);
bool RectEquals(const TRct<int>& a, const TRct<int>& b);
void OffsetRect(TRct<int>& r, int dx, int dy);
void DeflateRect(TRct<int>& r, int dx, int dy);
int OffsetPoints(int count, TPt<int>* points, int dx, int dy);
int PointDistance(int x1, int y1, int x2, int y2);
void RotateVector(double& x, double& y, double radians);
void RotatePointAboutRadians(TPt<int>& point, const TPt<int>& centre, double radians);
// Round pads: angles in tenths of a degree on the circle inscribed in a square.
void RoundPadPointAt(const TRct<int>& square, int tenths, TPt<int>& out);
int RoundPadAngleOf(const TRct<int>& square, const TPt<int>& point);

// ---- inline template ----
#include "appsvc/Env.h"

template <class PointOnPath>
void SetReferencePointOnMillPath(int x, int y, PointOnPath pointOnPath)
{
    if (GetEnvironment().Flags & kFlagMillPathNoReference)
        return;
    TPt<int> p = pointOnPath(x, y);
    GetDesignEnv().AbsCoords.x = p.x;
    GetDesignEnv().AbsCoords.y = p.y;
}
