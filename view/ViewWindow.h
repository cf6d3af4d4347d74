// The one mapping between database units and the pixels of the current drawing window: the view
// window (the design rectangle shown), the scale (pixels per database unit), the client rectangle,
// the draw limits that drawing culls and clips against, and the target state of the drawing
// (window, bitmap or printer). Conversions round to the nearest pixel (appsvc/ViewCoords.h); the
// board database's CViewport truncates and is kept apart. Main thread only.
#pragma once

#include <array>
#include <vector>

struct tagVIEWCOORDS;
#include "core/TPt.h"
#include "core/TRct.h"
#include "view/ViewHost.h"

class CDrawPort;
class CLayerTable;

struct tagVIEWSTATE {
    // x1 = INT_MAX while being accumulated (stored as given, not normalised).
    TRct<int> window{0, 0, 0, 0};
    double scale = 1.0;
    bool haveLastFit = false;
    TRct<int> lastWindow;
    CRect lastClient;
    double lastScale = 1.0;
    CRect client;
    ViewWindowId current = 0;
    double limits[4] = {0, 0, 0, 0};  // x1, y1, x2, y2
    bool bitmapNetlist = false;
    std::vector<std::array<double, 4>> savedLimits;  // narrowed by the item scans
};

// Where the drawing goes while it is not the current window: a printer or a bitmap; and the
// print job under way (set around each job).
struct tagPRINTSTATE {
    CDrawPort* target = nullptr;
    bool offscreen = false;
    bool printing = false;
    int printRop = 13;
    bool printArea = false;  // both print-area options on
    TRct<int> area;
    TRct<int> clip;  // the cull rectangle of the running layer
    // The job: the page in inches, the device's pixels per inch and resolution in pixels.
    double pageWidthIn = 0, pageHeightIn = 0;
    int ppiX = 0, ppiY = 0;
    int resX = 0, resY = 0;
    bool preview = false;
    bool monochrome = false;  // a two-colour preview device
    bool fromPreview = false;  // the preview's own Print button runs the job
    // The design rectangle to print (unset: the view window).
    bool haveRect = false;
    TRct<int> rect;
    int pages = 0;
    bool lastJobPrinted = false;  // the last print job printed its pages
};

tagVIEWSTATE& ViewStateRecord();
tagPRINTSTATE& PrintState();

// The view window as stored, and setting it (no rescale).
const TRct<int>& ViewWindow();
void SetViewWindowRect(const TRct<int>& r);
double ViewScale();
// The rectangle normalised: x1 <= x2, y1 <= y2 (the empty pattern stays as it is).
TRct<int> NormalizedRect(const TRct<int>& r);

// Fits the view window to the visible, non-empty layers of the design (the active layer's extents,
// else the film box, when none); a point-sized window grows by half an inch each side.
void CalcLimits(CLayerTable* table = nullptr);
// Fits the scale to the client rectangle; false when nothing changed (or there is no client).
bool NewScale();
// NewScale, and when it changed the view, tells the command host (ViewChanged) so that the rubber
// bands take the new pixels.
bool RescaleView();
void SetDrawLimits();
void SetDrawLimitsToRect(const TRct<int>& r);
struct tagDRAWLIMITS {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
tagDRAWLIMITS DrawLimits();
TRct<int> GetViewRect();
bool IsPointInView(int x, int y);

// Makes the window current (restoring its view tab), then rescales; with invalidate it is repainted.
// Leaving a window tells the command host before (ViewChanging) and after (ViewChanged).
void SetCurrentView(ViewWindowId window, bool invalidate);
ViewWindowId CurrentViewWindow();
void FocusDrawingWindow();
TPt<int> GetClientSize();
void RefreshClientRect();
// Sets the client rectangle directly (printing and bitmap targets).
void SetClientRect(const CRect& r);

// The conversions' view record for the current state.
tagVIEWCOORDS CurrentViewCoords();
// Database point to drawing-window pixel (backside mirror from the environment).
CPoint WorldToPixel(double x, double y);
CPoint WorldToPixel(const TPt<int>& p);
// The same point with its fraction of a pixel kept: the pixel WorldToPixel gives is the nearest.
TPt<double> WorldToPixelExact(double x, double y);
// Each point so.
std::vector<TPt<double>> WorldToPixelsExact(const std::vector<TPt<double>>& points);
int DbLengthToPixels(int d);
TPt<int> PixelToWorld(int sx, int sy, bool snap);

// Cohen-Sutherland against the draw limits in doubles; 0 when nothing is visible, else 1 with
// the points moved onto the limits.
int ClipLineToDrawLimits(TPt<double>& a, TPt<double>& b);
int ClipLineToDrawLimits(TPt<int>& a, TPt<int>& b);
// The polygon clipped to the view window (closed by repeating its first point); empty when
// nothing is visible.
std::vector<TPt<double>> ClipPolygonToView(const std::vector<TPt<double>>& points);
// Clip (unless drawing a netlist bitmap), convert and draw, filled or open.
void DrawWorldPolygon(CDrawPort& dc, const std::vector<TPt<double>>& points);
void DrawWorldPolyline(CDrawPort& dc, const std::vector<TPt<double>>& points);
// A polygon in database units relative to a bitmap's origin, into that bitmap.
void DrawPixelPolygon(CDrawPort& dc, const std::vector<TPt<double>>& points, int width, int height);

// The view window becomes the film box grown by a twentieth of its width and height on each side
// (integer division); no rescale, no redraw.
void SetViewToFilmBox();
// Grows a rectangle by a twentieth of its width and height on each side (no overflow).
TRct<int> GrowByTwentieth(const TRct<int>& r);

// The view's answer to the model's questions about the draw limits (installed by the program).
class IViewState;
IViewState& ViewDrawLimits();

// The main window for message boxes.
void SetMainWindowHandle(void* handle);
void* GetMainWindowHandle();
