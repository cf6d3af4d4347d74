/*
 * Maps the drawing's database coordinates to the pixels of the current view window and back, and
 * clips outlines and lines before they are drawn. Window, client rectangle, scale and draw limits
 * live in one shared session record that the functions here read or change. A change of window
 * takes effect in steps: the rectangle is stored, NewScale fits it to the client area and sets the
 * scale, and SetDrawLimits derives the clipping bounds and captures the state into the current
 * view's tab. Conversions made between storing a rectangle and NewScale therefore mix the new
 * origin with the old scale.
 */
#include "view/ViewWindow.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/Units.h"
#include "appsvc/ViewCoords.h"
#include "core/Port.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/ViewState.h"
#include "view/DisplaySettings.h"
#include "view/OverviewBar.h"
#include "view/ViewInput.h"
#include "view/ViewSession.h"
#include "view/ViewTabs.h"

namespace {

// Being constinit, the port is initialised before any dynamic initialiser runs, so start-up code
// in other sources can reach it in any order.
constinit TPort<IViewHost, CNullViewHost> hostPort;

constexpr int kHalfInch = kDbUnitsPerInch / 2;
constexpr int kDrawMargin = kDbUnitsPerInch / 10;

// Rounds half away from zero and saturates at the int range: 2.5 gives t = 2, f = 0.5 and so 3,
// while -2.5 gives -3. NaN becomes 0, because converting it to an integer would be undefined.
int RoundClamp(double v)
{
    if (std::isnan(v))
        return 0;
    // The bounds where the rounded value would reach them; inside, half away from zero without
    // the library call (every pixel of every item comes through here). v - t is exact there.
    if (v >= 2147483646.5)
        return INT_MAX;
    // The two bounds differ because the int range is not symmetric: -2147483647.5 already rounds
    // to INT_MIN, and 2147483646.5 to INT_MAX.
    if (v <= -2147483647.5)
        return INT_MIN;
    const long long t = static_cast<long long>(v);
    const double f = v - static_cast<double>(t);
    return static_cast<int>(t + (f >= 0.5 ? 1 : 0) - (f <= -0.5 ? 1 : 0));
}

// Orders the edges so that width and height come out non-negative for NewScale, whichever corner
// the host gives first.
CRect NormalizedClient(const CRect& c)
{
    return CRect(std::min(c.left, c.right), std::min(c.top, c.bottom), std::max(c.left, c.right),
                 std::max(c.top, c.bottom));
}

bool WindowDesignLoaded() { return GetDesignEnv().DesignLoaded != 0; }

}  // namespace

IViewHost::~IViewHost() = default;

void SetViewHost(IViewHost* host) { hostPort.Install(host); }

IViewHost& ViewHost() { return hostPort.Get(); }

// Null while no window is current, so callers must test the result before drawing.
CDrawPort* CurrentOverlayPort()
{
    const ViewWindowId window = CurrentViewWindow();
    return window ? ViewHost().OverlayPort(window) : nullptr;
}

namespace {
// Made once, out of line: the accessor below, called for every item drawn, stays a load.
[[gnu::noinline]] tagVIEWSESSION* MakeViewSession()
{
    static CSessionValue<tagVIEWSESSION> session(SessionTier::Shell, "view.state");
    return &*session;
}
}  // namespace

tagVIEWSESSION& ViewSession()
{
    static tagVIEWSESSION* const session = MakeViewSession();
    return *session;
}

tagVIEWSTATE& ViewStateRecord() { return ViewSession().view; }

tagPRINTSTATE& PrintState() { return ViewSession().print; }

const TRct<int>& ViewWindow() { return ViewStateRecord().window; }

// Stores the rectangle as given; scale and draw limits stay those of the earlier window until
// NewScale runs.
void SetViewWindowRect(const TRct<int>& r) { ViewStateRecord().window = r; }

double ViewScale() { return ViewStateRecord().scale; }

TRct<int> NormalizedRect(const TRct<int>& r)
{
    // This reversed rectangle marks "no extent". Ordering its corners would turn it into one
    // covering nearly the whole coordinate range, so it passes through unchanged.
    if (r.x1 == INT_MAX && r.y1 == INT_MAX && r.x2 == -INT_MAX && r.y2 == -INT_MAX)
        return r;
    return TRct<int>(std::min(r.x1, r.x2), std::min(r.y1, r.y2), std::max(r.x1, r.x2), std::max(r.y1, r.y2));
}

// Sets the window to the union of the extents of the visible, non-empty layers, leaving out the
// work layer. It neither fits the window to the client's proportions nor touches the scale; that
// is left to NewScale.
void CalcLimits(CLayerTable* table)
{
    tagVIEWSTATE& v = ViewStateRecord();
    if (v.bitmapNetlist) {
        AddLogLine("CalcLimits: ProcessingBitmapNetlist", 3);
        return;
    }
    if (!table)
        table = GetLayerTable();
    // Reversed start values, so the first layer's extents replace all four through min and max.
    TRct<int> w(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    for (int n = 0; n < table->GetCount(); ++n) {
        CLayer* layer = table->GetLayer(n);
        if (!layer || layer == table->GetWorkLayer() || !layer->Visibility || layer->IsEmpty(true))
            continue;
        const TRct<int>& e = layer->extents;
        if (e.IsEmpty())
            continue;
        w.x1 = std::min(w.x1, e.x1);
        w.y1 = std::min(w.y1, e.y1);
        w.x2 = std::max(w.x2, e.x2);
        w.y2 = std::max(w.y2, e.y2);
    }
    // x1 still at its start value means that no layer contributed. The active layer's extents are
    // tried next, even if that layer is hidden, and the film box is the last resort.
    if (w.x1 == INT_MAX) {
        CLayer* active = table->GetLayer(GetDesignEnv().ActiveLayer);
        if (!active || active->IsEmpty(true) || active->extents.IsEmpty())
            w = GetFilmBoxRect();
        else
            w = active->extents;
    }
    // A drawing with no width or no height, such as a single vertical line, would give a
    // zero-sized window. Equal bounds are moved half an inch apart each way, in 64 bits so that
    // values near the int limits are cut instead of wrapping.
    auto spread = [](int& lo, int& hi) {
        if (lo != hi)
            return;
        const long long a = static_cast<long long>(lo) - kHalfInch, b = static_cast<long long>(hi) + kHalfInch;
        lo = static_cast<int>(std::max<long long>(a, INT_MIN));
        hi = static_cast<int>(std::min<long long>(b, INT_MAX));
    };
    spread(w.x1, w.x2);
    spread(w.y1, w.y2);
    v.window = w;
    SetDrawLimits();
}

// Widens the window about its centre until it has the client's proportions, and sets the scale in
// pixels per database unit. Returns true only when a new fit was made; false means either that
// nothing changed or that no fit was possible.
bool NewScale()
{
    tagVIEWSTATE& v = ViewStateRecord();
    if (v.bitmapNetlist) {
        AddLogLine("NewScale: ProcessingBitmapNetlist", 3);
        return false;
    }
    const tagPRINTSTATE& p = PrintState();
    // While printing or drawing offscreen the client rectangle is the one already in the record,
    // and asking the host would overwrite it with the screen window's.
    if (!p.printing && !p.offscreen)
        RefreshClientRect();
    TRct<int> w = NormalizedRect(v.window);
    const CRect c = NormalizedClient(v.client);
    if (c == CRect() || c.Width() <= 0 || c.Height() <= 0)
        return false;
    // The remembered window is the fitted one, so a repeated call ends here. Fitting it again
    // could shift the rounded edges or take the other branch, whose scale is computed slightly
    // differently. The scale is put back in case it was altered in between.
    if (v.haveLastFit && w == v.lastWindow && c == v.lastClient) {
        v.scale = v.lastScale;
        return false;
    }
    const double cw = c.Width(), ch = c.Height();
    const double W = static_cast<double>(w.x2) - w.x1, H = static_cast<double>(w.y2) - w.y1;
    const double a = ch / cw;
    const double L = ZoomLimit();
    const double cx = (static_cast<double>(w.x1) + w.x2) / 2.0, cy = (static_cast<double>(w.y1) + w.y2) / 2.0;
    double scale;
    // Width decides when the client is relatively taller than the window. With an 800 x 600
    // client, a 4000 x 1000 window and a zoom limit below 4000, a = 0.75 exceeds 0.25, so the
    // scale is 801 / 4000 and the height grows to 3000. The W > 0 test comes first to keep a zero
    // width out of the division; such a window is fitted by height.
    if (W > 0 && a > H / W) {
        // A window narrower than the zoom limit is widened to it about the same centre, which caps
        // the scale.
        if (W < L) {
            w.x1 = RoundClamp(cx - L / 2);
            w.x2 = RoundClamp(cx + L / 2);
            scale = (cw + 1) / L;
        } else {
            scale = (cw + 1) / W;
        }
        const double h = a * (static_cast<double>(w.x2) - w.x1);
        w.y1 = RoundClamp(cy - h / 2);
        w.y2 = RoundClamp(cy + h / 2);
    } else {
        // Height decides here: a 1000 x 3000 window in an 800 x 600 client gets scale 600 / 3000 =
        // 0.2 and a width of 3000 / 0.75 = 4000. The limit also keeps a zero height from being the
        // divisor.
        if (H < L) {
            w.y1 = RoundClamp(cy - L / 2);
            w.y2 = RoundClamp(cy + L / 2);
            scale = ch / L;
        } else {
            scale = ch / H;
        }
        const double wd = (static_cast<double>(w.y2) - w.y1) / a;
        w.x1 = RoundClamp(cx - wd / 2);
        w.x2 = RoundClamp(cx + wd / 2);
    }
    // Window and scale must be stored before SetDrawLimits, which reads both and captures the
    // result into the tab record.
    v.window = w;
    v.scale = scale;
    v.haveLastFit = true;
    v.lastWindow = w;
    v.lastClient = c;
    v.lastScale = scale;
    SetDrawLimits();
    if (!p.printing && !p.offscreen)
        NotifyOverviewListeners();
    return true;
}

// NewScale alone does not tell the command host; this does, and only after a real refit.
bool RescaleView()
{
    if (!NewScale())
        return false;
    ViewCommandHost().ViewChanged();
    return true;
}

// Derives the clipping bounds from the window, or from the print area when one is being printed.
// Call it after a change to the window, the scale or the print state.
void SetDrawLimits()
{
    tagVIEWSTATE& v = ViewStateRecord();
    const tagPRINTSTATE& p = PrintState();
    if (p.printing && p.printArea) {
        v.limits[0] = p.area.x1;
        v.limits[1] = p.area.y1;
        v.limits[2] = p.area.x2;
        v.limits[3] = p.area.y2;
    } else {
        // On screen the bounds reach a tenth of an inch past the window. Printing, offscreen
        // drawing and very high zoom use the exact window.
        double m = kDrawMargin;
        if (p.printing || p.offscreen || v.scale > DbToInches(100000))
            m = 0;
        v.limits[0] = static_cast<double>(v.window.x1) - m;
        v.limits[1] = static_cast<double>(v.window.y1) - m;
        v.limits[2] = static_cast<double>(v.window.x2) + m;
        v.limits[3] = static_cast<double>(v.window.y2) + m;
    }
    // Each recalculation also updates the current view's tab record, so v.current must already
    // name the view that this state belongs to.
    if (v.current)
        CaptureViewTab(v.current);
}

// Overrides the bounds without capturing them into a tab; the next SetDrawLimits replaces them.
void SetDrawLimitsToRect(const TRct<int>& r)
{
    tagVIEWSTATE& v = ViewStateRecord();
    v.limits[0] = r.x1;
    v.limits[1] = r.y1;
    v.limits[2] = r.x2;
    v.limits[3] = r.y2;
}

tagDRAWLIMITS DrawLimits()
{
    const tagVIEWSTATE& v = ViewStateRecord();
    return {v.limits[0], v.limits[1], v.limits[2], v.limits[3]};
}

TRct<int> GetViewRect() { return NormalizedRect(ViewStateRecord().window); }

// Compares with the window as stored, edges included, so it needs x1 <= x2 and y1 <= y2, as
// NewScale leaves them.
bool IsPointInView(int x, int y)
{
    const TRct<int>& w = ViewStateRecord().window;
    return w.x1 <= x && x <= w.x2 && w.y1 <= y && y <= w.y2;
}

// Saves the old view's state, brings in the new one's, then refits it to the new client area. The
// order matters, since both halves go through the same shared record.
void SetCurrentView(ViewWindowId window, bool invalidate)
{
    tagVIEWSTATE& v = ViewStateRecord();
    if (v.bitmapNetlist) {
        AddLogLine("SetCurrentView: ProcessingBitmapNetlist", 3);
        return;
    }
    if (window == v.current)
        return;
    const ViewWindowId old = v.current;
    const bool leaving = WindowDesignLoaded() && old;
    if (leaving) {
        // A cross-hair on the old window's overlay goes with it; one in its picture is left there.
        if (ViewHost().HasOverlay(old))
            EraseCrossHair();
        // The command host is told while the old window, scale and state are still in force.
        ViewCommandHost().ViewChanging();
        GetDesignEnv().CrossHair.Drawn = false;
        CaptureViewTab(old);
    }
    // The first window made current takes over the state on hand (the start-up's fit); later ones
    // take their own back.
    if (old)
        RestoreViewTab(window);
    else
        CaptureViewTab(window);
    if (WindowDesignLoaded())
        ColorBarChanged(false);
    // Must come after the restore and before NewScale. NewScale reads the client rectangle of
    // v.current and captures through it, so with the old window still set the new view's state
    // would be written into the old view's record.
    v.current = window;
    NewScale();
    // The other window's pixels: the rubber bands re-anchor even when its scale is the same.
    if (leaving)
        ViewCommandHost().ViewChanged();
    // NewScale notifies only when it refits; this call covers the case where the restored window
    // already fitted.
    NotifyOverviewListeners();
    if (invalidate && window)
        ViewHost().Repaint(window, nullptr);
}

ViewWindowId CurrentViewWindow() { return ViewStateRecord().current; }

void FocusDrawingWindow()
{
    if (ViewWindowId w = ViewStateRecord().current)
        ViewHost().Focus(w);
}

TPt<int> GetClientSize()
{
    const CRect& c = ViewStateRecord().client;
    return TPt<int>(c.right - c.left, c.bottom - c.top);
}

// With no current window the client becomes empty, which makes NewScale return false and keep the
// scale.
void RefreshClientRect()
{
    tagVIEWSTATE& v = ViewStateRecord();
    v.client = v.current ? ViewHost().ClientRect(v.current) : CRect();
}

void SetClientRect(const CRect& r) { ViewStateRecord().client = r; }

// A snapshot by value: take a new one after the window, scale or client changes.
tagVIEWCOORDS CurrentViewCoords()
{
    const tagVIEWSTATE& v = ViewStateRecord();
    tagVIEWCOORDS c;
    c.left = v.client.left;
    c.top = v.client.top;
    c.right = v.client.right;
    c.bottom = v.client.bottom;
    c.scale = v.scale;
    c.originX = v.window.x1;
    c.originY = v.window.y1;
    c.maxX = v.window.x2;
    c.maxY = v.window.y2;
    c.rasterNetlist = v.bitmapNetlist;
    return c;
}

// Pixel y runs downwards, so it is flipped, and the back side view mirrors x. With origin 0,0,
// scale 0.2 and an 800 x 600 client, (1000, 500) scales to 200, 100 and lands on (200, 499), or on
// (599, 499) from the back. For a bitmap netlist the flips are taken from the client's right and
// bottom edges, without the 1 subtracted.
CPoint WorldToPixel(double x, double y)
{
    const tagVIEWSTATE& v = ViewStateRecord();
    int sx = RoundClamp((x - v.window.x1) * v.scale);
    int sy = RoundClamp((y - v.window.y1) * v.scale);
    const int w = v.client.right - v.client.left, h = v.client.bottom - v.client.top;
    if (GetEnvironment().BacksideView)
        sx = v.bitmapNetlist ? v.client.right - sx : w - sx - 1;
    sy = v.bitmapNetlist ? v.client.bottom - sy : h - sy - 1;
    return CPoint(sx, sy);
}

CPoint WorldToPixel(const TPt<int>& p) { return WorldToPixel(static_cast<double>(p.x), static_cast<double>(p.y)); }

// The same mapping as WorldToPixel without rounding or saturation; the two must be changed
// together or exact and rounded positions drift apart.
TPt<double> WorldToPixelExact(double x, double y)
{
    const tagVIEWSTATE& v = ViewStateRecord();
    double sx = (x - v.window.x1) * v.scale, sy = (y - v.window.y1) * v.scale;
    const double w = static_cast<double>(v.client.right) - v.client.left,
                 h = static_cast<double>(v.client.bottom) - v.client.top;
    if (GetEnvironment().BacksideView)
        sx = v.bitmapNetlist ? v.client.right - sx : w - sx - 1;
    sy = v.bitmapNetlist ? v.client.bottom - sy : h - sy - 1;
    return TPt<double>(sx, sy);
}

std::vector<TPt<double>> WorldToPixelsExact(const std::vector<TPt<double>>& points)
{
    std::vector<TPt<double>> px;
    px.reserve(points.size());
    for (const TPt<double>& p : points)
        px.push_back(WorldToPixelExact(p.x, p.y));
    return px;
}

int DbLengthToPixels(int d) { return RoundClamp(static_cast<double>(d) * ViewStateRecord().scale); }

TPt<int> PixelToWorld(int sx, int sy, bool snap)
{
    int x = 0, y = 0;
    ScreenToDb(CurrentViewCoords(), sx, sy, x, y, snap, GetEnvironment().BacksideView);
    return TPt<int>(x, y);
}

// Cuts the segment to the draw limits in place and returns 1, or returns 0 when no part lies
// inside. On 0 the end points may already have been moved, so callers must not go on using them.
int ClipLineToDrawLimits(TPt<double>& a, TPt<double>& b)
{
    const tagDRAWLIMITS l = DrawLimits();
    // One bit for each side that the point lies beyond: 1 above, 2 below, 4 right, 8 left. A point
    // on the edge counts as inside.
    auto code = [&](const TPt<double>& p) {
        int c = 0;
        if (p.y > l.y2)
            c |= 1;
        else if (p.y < l.y1)
            c |= 2;
        if (p.x > l.x2)
            c |= 4;
        else if (p.x < l.x1)
            c |= 8;
        return c;
    };
    int ca = code(a), cb = code(b);
    // Each pass moves one outside end onto a side it lies beyond. With limits 0 to 10, the line
    // from (-10, 0) to (10, 10) has code 8 at its start, which moves to (0, 5). The pass count is
    // bounded so that rounding cannot keep the loop going.
    for (int guard = 0; guard < 8; ++guard) {
        if (!(ca | cb))
            return 1;
        // Both ends beyond the same side means nothing is visible. This test also protects the
        // divisions below: a horizontal line above the limits has the bit at both ends and leaves
        // here, so dy is not zero when a y side is cut.
        if (ca & cb)
            return 0;
        const bool first = ca != 0;
        const int c = first ? ca : cb;
        TPt<double> p;
        const double dx = b.x - a.x, dy = b.y - a.y;
        if (c & 1) {
            p.x = a.x + dx * (l.y2 - a.y) / dy;
            p.y = l.y2;
        } else if (c & 2) {
            p.x = a.x + dx * (l.y1 - a.y) / dy;
            p.y = l.y1;
        } else if (c & 4) {
            p.y = a.y + dy * (l.x2 - a.x) / dx;
            p.x = l.x2;
        } else {
            p.y = a.y + dy * (l.x1 - a.x) / dx;
            p.x = l.x1;
        }
        if (first) {
            a = p;
            ca = code(a);
        } else {
            b = p;
            cb = code(b);
        }
    }
    return (ca | cb) ? 0 : 1;
}

// Works on copies, so a and b keep their values when the line is rejected. Cut ends are truncated
// towards zero, not rounded.
int ClipLineToDrawLimits(TPt<int>& a, TPt<int>& b)
{
    TPt<double> da(a.x, a.y), db(b.x, b.y);
    if (!ClipLineToDrawLimits(da, db))
        return 0;
    a = TPt<int>(static_cast<int>(da.x), static_cast<int>(da.y));
    b = TPt<int>(static_cast<int>(db.x), static_cast<int>(db.y));
    return 1;
}

// Clips to the window itself, not to the wider draw limits. The result is a closed outline with
// its first point repeated at the end, or empty when fewer than two points remain.
std::vector<TPt<double>> ClipPolygonToView(const std::vector<TPt<double>>& points)
{
    // One pass per window side; each keeps the part inside and adds the crossings, so the
    // corners of the window come in where the outline runs round them.
    const TRct<int>& wi = ViewStateRecord().window;
    const double lo[2] = {static_cast<double>(std::min(wi.x1, wi.x2)), static_cast<double>(std::min(wi.y1, wi.y2))};
    const double hi[2] = {static_cast<double>(std::max(wi.x1, wi.x2)), static_cast<double>(std::max(wi.y1, wi.y2))};
    std::vector<TPt<double>> in(points), out;
    // The loop below joins the last point to the first by itself, so a repeated closing point is
    // dropped to avoid an edge of no length.
    if (!in.empty() && in.front() == in.back() && in.size() > 1)
        in.pop_back();
    // Sides go in the order low x, high x, low y, high y, each pass working on the output of the
    // one before.
    for (int side = 0; side < 4 && !in.empty(); ++side) {
        const int axis = side / 2;
        const bool upper = side % 2 == 1;
        auto inside = [&](const TPt<double>& p) {
            const double v = axis ? p.y : p.x;
            return upper ? v <= hi[axis] : v >= lo[axis];
        };
        const double edge = upper ? hi[axis] : lo[axis];
        out.clear();
        out.reserve(in.size() + 4);
        for (size_t i = 0; i < in.size(); ++i) {
            const TPt<double>& cur = in[i];
            const TPt<double>& prev = in[(i + in.size() - 1) % in.size()];
            const bool ci = inside(cur), pi = inside(prev);
            if (ci != pi) {
                const double pv = axis ? prev.y : prev.x, cv = axis ? cur.y : cur.x;
                // One end is inside and the other is not, so cv and pv differ and the division is
                // defined. For edge 0 and an edge from (5, 8) to (-5, 5), t = (0 - 5) / (-5 - 5) =
                // 0.5 and the crossing is (0, 6.5).
                const double t = (edge - pv) / (cv - pv);
                TPt<double> x;
                if (axis) {
                    x.x = prev.x + (cur.x - prev.x) * t;
                    // The edge value is assigned, not interpolated, so the point lies exactly on
                    // the side.
                    x.y = edge;
                } else {
                    x.x = edge;
                    x.y = prev.y + (cur.y - prev.y) * t;
                }
                out.push_back(x);
            }
            // The crossing goes in before the point itself, which keeps the outline's order when
            // it re-enters the window.
            if (ci)
                out.push_back(cur);
        }
        in.swap(out);
    }
    if (in.size() < 2)
        return {};
    in.push_back(in.front());
    return in;
}

namespace {

// Rounds to whole database units first, so these points land on the same pixels as items with
// integer coordinates.
std::vector<CPoint> ToPixels(const std::vector<TPt<double>>& points)
{
    std::vector<CPoint> px;
    px.reserve(points.size());
    for (const TPt<double>& p : points)
        px.push_back(WorldToPixel(std::round(p.x), std::round(p.y)));
    return px;
}

}  // namespace

// An outline wholly outside the window draws nothing. Bitmap netlist drawing skips the clipping.
void DrawWorldPolygon(CDrawPort& dc, const std::vector<TPt<double>>& points)
{
    if (points.empty())
        return;
    const std::vector<TPt<double>> clipped = ViewStateRecord().bitmapNetlist ? points : ClipPolygonToView(points);
    if (clipped.empty())
        return;
    const std::vector<CPoint> px = ToPixels(clipped);
    dc.Polygon(px.data(), static_cast<int>(px.size()));
}

void DrawWorldPolyline(CDrawPort& dc, const std::vector<TPt<double>>& points)
{
    // Each segment is clipped on its own: a polyline clipped as a polygon would gain an edge
    // along the window where it leaves and comes back.
    if (points.size() < 2)
        return;
    const bool clip = !ViewStateRecord().bitmapNetlist;
    // Collects consecutive visible segments so that they go out as one polyline. A path that
    // leaves the limits and returns is drawn as two.
    std::vector<TPt<double>> run;
    auto flush = [&] {
        if (run.size() >= 2) {
            const std::vector<CPoint> px = ToPixels(run);
            dc.Polyline(px.data(), static_cast<int>(px.size()));
        }
        run.clear();
    };
    for (size_t i = 1; i < points.size(); ++i) {
        TPt<double> a = points[i - 1], b = points[i];
        if (clip && !ClipLineToDrawLimits(a, b)) {
            flush();
            continue;
        }
        // A start that differs from the last collected point was moved by the clipping, so the
        // path has just come back in and a new run begins.
        if (run.empty() || !(run.back() == a)) {
            flush();
            run.push_back(a);
        }
        run.push_back(b);
        // A moved end means that the path leaves the limits here, so the run is closed.
        if (!(b == points[i]))
            flush();
    }
    flush();
}

// Takes points as offsets from the picture's lower left corner, not as world positions: the scale
// is applied but the window origin is not subtracted. In a picture 100 high, offset 0 lands on row
// 99.
void DrawPixelPolygon(CDrawPort& dc, const std::vector<TPt<double>>& points, int width, int height)
{
    if (points.empty())
        return;
    const bool back = GetEnvironment().BacksideView;
    std::vector<CPoint> px;
    px.reserve(points.size());
    for (const TPt<double>& p : points) {
        int x = DbLengthToPixels(RoundClamp(p.x));
        const int y = DbLengthToPixels(RoundClamp(p.y));
        if (back)
            x = width - x - 1;
        px.emplace_back(x, height - y - 1);
    }
    dc.Polygon(px.data(), static_cast<int>(px.size()));
}

// Adds a twentieth of the size on every side: 0 to 2000 becomes -100 to 2100. The division is
// integral, so a size below 20 does not grow, and results are cut to the int range.
TRct<int> GrowByTwentieth(const TRct<int>& r)
{
    const long long gx = (static_cast<long long>(r.x2) - r.x1) / 20, gy = (static_cast<long long>(r.y2) - r.y1) / 20;
    auto c = [](long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); };
    return TRct<int>(c(r.x1 - gx), c(r.y1 - gy), c(r.x2 + gx), c(r.y2 + gy));
}

// Only the window is set; NewScale must follow to fit it.
void SetViewToFilmBox() { ViewStateRecord().window = GrowByTwentieth(GetFilmBoxRect()); }

void SetMainWindowHandle(void* handle) { ViewSession().mainWindow = handle; }

void* GetMainWindowHandle() { return ViewSession().mainWindow; }

namespace {

class CViewDrawLimits : public IViewState {
public:
    // Rounding the low sides up and the high sides down keeps exactly the integer points within
    // the limits: 0.4 to 10.6 becomes 1 to 10.
    bool SegmentCrossesDrawLimits(const TPt<int>& a, const TPt<int>& b) override
    {
        const tagDRAWLIMITS l = DrawLimits();
        // Limits beyond the 32-bit range are cut to it: the test is of integer points.
        auto c = [](double v) { return static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0)); };
        return SegmentMeetsRect(
            a, b, TRct<int>(c(std::ceil(l.x1)), c(std::ceil(l.y1)), c(std::floor(l.x2)), c(std::floor(l.y2))));
    }
    // Saves the present limits on a stack before replacing them, so calls may nest as long as each
    // is paired with RestoreDrawLimits.
    void SetDrawLimitsToRect(const TRct<int>& r) override
    {
        tagVIEWSTATE& v = ViewStateRecord();
        v.savedLimits.push_back({v.limits[0], v.limits[1], v.limits[2], v.limits[3]});
        ::SetDrawLimitsToRect(r);
    }
    // Puts back the most recently saved limits, the last saved first; without a saved set the
    // limits stay as they are.
    void RestoreDrawLimits() override
    {
        tagVIEWSTATE& v = ViewStateRecord();
        if (v.savedLimits.empty())
            return;
        const std::array<double, 4> l = v.savedLimits.back();
        v.savedLimits.pop_back();
        for (int i = 0; i < 4; ++i)
            v.limits[i] = l[static_cast<size_t>(i)];
    }
};

}  // namespace

// The object holds no data of its own. The saved limits are in the session's view record, so every
// user of this interface shares one stack.
IViewState& ViewDrawLimits()
{
    static CViewDrawLimits limits;
    return limits;
}
