#include "view/FlashDraw.h"

#include <algorithm>
#include <cmath>

#include "apertures/Aperture.h"
#include "apertures/Graphic.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "layers/Layer.h"
#include "view/DisplaySettings.h"
#include "view/ItemDraw.h"
#include "view/NcDraw.h"
#include "view/ViewSession.h"

namespace {

constexpr int kMaxCacheSide = 4096;
constexpr double kPi = 3.14159265358979323846;
// Pixel offsets beyond this are left to the world path, which clips before it rounds.
constexpr double kMaxDirectPixels = 1 << 20;

tagFLASHCACHE& Cache() { return ViewSession().flashCache; }

bool Rotates(const CTransform* t) { return t && (t->GetAngle() != 0 || t->IsMirrored()); }

// A vector of the aperture turned and mirrored as the transform turns and mirrors (no origin).
TPt<double> TurnVector(double x, double y, const CTransform* t)
{
    if (!Rotates(t))
        return TPt<double>(x, y);
    TPt<double> p(x, y), o(0, 0);
    t->Transform(p);
    t->Transform(o);
    return TPt<double>(p.x - o.x, p.y - o.y);
}

// Where the primitives go: into a cache surface (pixels about an origin pixel, black shape on
// white) or straight onto the target (world points, clipped there).
struct tagPRIMTARGET {
    CDrawPort* dc = nullptr;
    bool cache = false;
    CPoint origin;
    TPt<int> world;
    const CTransform* t = nullptr;
    COLORREF dark = 0, light = 0xFFFFFF;  // cache colours
    int darkIndex = 0, clearIndex = 0;  // direct colours
    bool sketch = false;
    bool forceDirect = false;
    bool crossHairs = false;  // NC: cross-hairs at tool primitives
    double phaseX = 0, phaseY = 0;  // cache: the centre's offset from its pixel (-0.5 .. 0.5)
};

// A small flash drawn about its centre's pixel would put each edge up to a pixel from where the
// edge itself lies: small apertures are cached per quarter-pixel phase of the centre, and their
// circles and bars along the axes take each edge from where it lies. Large ones are cached once.
constexpr double kPhasedCacheSide = 64;
constexpr int kPhaseSteps = 4;

int FlashPhase(const CAperture* ap, const TPt<int>& world, double& fx, double& fy)
{
    fx = fy = 0;
    const double s = ViewScale();
    if (!ap || std::max(ap->GetWidth(), ap->GetHeight()) * s > kPhasedCacheSide)
        return 0;
    const tagVIEWSTATE& v = ViewStateRecord();
    const double ex = (world.x - static_cast<double>(v.window.x1)) * s;
    const double ey = (world.y - static_cast<double>(v.window.y1)) * s;
    const long qx = std::lround((ex - std::round(ex)) * kPhaseSteps);
    const long qy = std::lround((ey - std::round(ey)) * kPhaseSteps);
    fx = static_cast<double>(qx) / kPhaseSteps;
    fy = static_cast<double>(qy) / kPhaseSteps;
    return 1 + static_cast<int>((qx + kPhaseSteps) * (2 * kPhaseSteps + 1) + (qy + kPhaseSteps));
}

// The cache pixels [x1, x2) x [y1, y2) that a box of the aperture (x from lx to hx, y from ly to
// hy, view pixels about the centre) covers: a pixel stands for the point it rounds to, as the
// view's pixels do.
CRect CacheBox(const tagPRIMTARGET& pt, double lx, double hx, double ly, double hy, bool round)
{
    // A pixel whose point lies on a bar's edge is inside, within a hundredth of a pixel (sizes
    // kept in inches come back a unit short); on a circle's edge outside, as it lies on the
    // circle at a single point.
    const double tie = round ? -0.01 : 0.01;
    auto first = [tie](double v) { return static_cast<int>(std::ceil(v - tie)); };
    auto end = [tie](double v) { return static_cast<int>(std::floor(v + tie)) + 1; };
    const bool mirrored = GetEnvironment().BacksideView;
    const int x1 = mirrored ? first(-(pt.phaseX + hx)) : first(pt.phaseX + lx);
    const int x2 = mirrored ? end(-(pt.phaseX + lx)) : end(pt.phaseX + hx);
    const int y1 = first(-(pt.phaseY + hy)), y2 = end(-(pt.phaseY + ly));
    return CRect(pt.origin.x + x1, pt.origin.y + y1, pt.origin.x + x2, pt.origin.y + y2);
}

CPoint CachePixel(const tagPRIMTARGET& pt, double x, double y)
{
    const double s = ViewScale();
    const TPt<double> v = TurnVector(x, y, pt.t);
    // Rounded where the point lies on the view, then mirrored as the view mirrors it.
    int px = static_cast<int>(std::lround(pt.phaseX + v.x * s));
    if (GetEnvironment().BacksideView)
        px = -px;
    return CPoint(pt.origin.x + px, pt.origin.y - static_cast<int>(std::lround(pt.phaseY + v.y * s)));
}

// A place on the pixels taken to 1/128 of a pixel: the aperture's corners and widths, kept in
// inches, come back a unit or two off, which must not move an edge that lies on the pixels' points
// by a whole pixel.
double SnapFraction(double v) { return std::round(v * 128) / 128; }

TPt<double> SnapPoint(const TPt<double>& p) { return TPt<double>(SnapFraction(p.x), SnapFraction(p.y)); }

// A point of the aperture on the cache surface with its fraction of a pixel kept: the cache's
// pixels stand for the points about the flash's own pixel, its centre at the phase's offset.
TPt<double> CachePoint(const tagPRIMTARGET& pt, double x, double y)
{
    const double s = ViewScale();
    const TPt<double> v = TurnVector(x, y, pt.t);
    const double ox = pt.phaseX + v.x * s;
    return TPt<double>(pt.origin.x + (GetEnvironment().BacksideView ? -ox : ox), pt.origin.y - (pt.phaseY + v.y * s));
}

TPt<int> WorldOf(const tagPRIMTARGET& pt, double x, double y)
{
    const TPt<double> v = TurnVector(x, y, pt.t);
    auto c = [](double d) { return static_cast<int>(std::clamp(std::round(d), -2147483648.0, 2147483647.0)); };
    return TPt<int>(c(pt.world.x + v.x), c(pt.world.y + v.y));
}

// The pixel ends of a plain-ended bar that lies along an axis (a square or rectangle flash). Its
// length is rounded to pixels as its width is and laid about its rounded centre: rounding each end
// on its own made an odd-sized square one pixel longer at both ends than it is wide. False for a
// slanted bar, or one too far off to place in pixels (the clipped world path draws those).
bool AxisBarPixels(const tagPRIMTARGET& pt, const tagADLINE& l, CPoint& a, CPoint& b)
{
    const double s = ViewScale();
    const TPt<double> v = TurnVector(static_cast<double>(l.x2) - l.x1, static_cast<double>(l.y2) - l.y1, pt.t);
    const bool alongX = std::abs(v.y * s) < 0.5, alongY = std::abs(v.x * s) < 0.5;
    if (alongX == alongY)
        return false;
    const double mx = (static_cast<double>(l.x1) + l.x2) / 2, my = (static_cast<double>(l.y1) + l.y2) / 2;
    CPoint c;
    if (pt.cache) {
        c = CachePixel(pt, mx, my);
    } else {
        const TPt<double> m = TurnVector(mx, my, pt.t);
        const double wx = pt.world.x + m.x, wy = pt.world.y + m.y;
        const double cx = (wx - ViewWindow().x1) * s, cy = (wy - ViewWindow().y1) * s;
        if (std::abs(cx) > kMaxDirectPixels || std::abs(cy) > kMaxDirectPixels)
            return false;
        c = WorldToPixel(wx, wy);
    }
    const double length = std::hypot(v.x, v.y) * s;
    if (length > kMaxDirectPixels)
        return false;
    const int half = static_cast<int>(std::lround(length)) / 2;
    a = b = c;
    if (alongX) {
        a.x -= half;
        b.x += half;
    } else {
        a.y -= half;
        b.y += half;
    }
    return true;
}

void PrimColour(const tagPRIMTARGET& pt, bool dark, int penWidth = 1)
{
    CDrawPort& dc = *pt.dc;
    if (pt.cache) {
        const COLORREF c = dark ? pt.dark : pt.light;
        dc.SetPen(DrawPen{c, penWidth, false});
        dc.SetBrush(DrawBrush{c, BrushSolid, HatchCross});
        return;
    }
    SelectPenAndBrush(dc, kPairFlash, dark ? pt.darkIndex : pt.clearIndex, pt.sketch ? BrushHollow : BrushSolid,
                      penWidth, HatchCross);
}

void DrawPrimitives(const CGraphic& g, const tagPRIMTARGET& pt, bool clearFlash)
{
    CDrawPort& dc = *pt.dc;
    tagSTROKESTATE& s = ViewSession().stroke;
    const bool oldEnds = s.roundEnds;
    const int oldCap = s.capLimit;
    const int oldShape = s.shape;
    for (const tagADPRIM* p = g.Head(); p; p = p->next) {
        if (!p->HasExposure())
            continue;
        const auto* pol = static_cast<const tagADPOLARITY*>(p);
        bool dark = true;
        if (!pt.forceDirect) {
            // The aperture's own image either way: a clear flash clears that image, and its
            // exposure-off parts leave what lies beneath alone (the cache's mask does so; drawn
            // straight, such a part is left out rather than painted in the background).
            dark = pol->exposure == 2 ? !LayerPolarityClear() : pol->exposure != 0;
            if (!dark && clearFlash && !pt.cache)
                continue;
        }
        const unsigned code = p->Code();
        switch (p->type) {
        case ADP_CIRCLE: {
            const auto* c = static_cast<const tagADCIRCLE*>(p);
            const int d = DbLengthToPixels(c->diameter);
            PrimColour(pt, dark);
            CPoint centre;
            if (pt.cache) {
                const double s = ViewScale();
                const TPt<double> v = TurnVector(c->x, c->y, pt.t);
                const double r = c->diameter * s / 2;
                const CRect box = CacheBox(pt, v.x * s - r, v.x * s + r, v.y * s - r, v.y * s + r, true);
                // The disc about where its centre lies.
                if (d > 2 && dc.FillStroke(CachePoint(pt, c->x, c->y), CachePoint(pt, c->x, c->y), r, true))
                    break;
                if (d > 2 && box.right - box.left > 0 && box.bottom - box.top > 0)
                    dc.Ellipse(box);
                else
                    dc.SetPixel(CachePixel(pt, c->x, c->y), dc.GetBrush().color);
                break;
            } else {
                const TPt<int> w = WorldOf(pt, c->x, c->y);
                centre = WorldToPixel(w);
                if (pt.crossHairs && code >= 255 && code <= 2254 && (pt.forceDirect || d < CrossHairWidth()))
                    DrawDrillCrosshair(dc, centre.x, centre.y, false);
                if (d > 8192) {  // far larger than any window: a clipped polygon of chords
                    std::vector<TPt<double>> ring;
                    for (int i = 0; i < 360; ++i)
                        ring.emplace_back(w.x + c->diameter / 2.0 * std::cos(i * kPi / 180),
                                          w.y + c->diameter / 2.0 * std::sin(i * kPi / 180));
                    DrawWorldPolygon(dc, ring);
                    break;
                }
            }
            if (d > 2) {
                const TPt<int> w = WorldOf(pt, c->x, c->y);
                const TPt<double> at = WorldToPixelExact(w.x, w.y);
                if (pt.sketch || !dc.FillStroke(at, at, c->diameter * ViewScale() / 2, true))
                    dc.Ellipse(CRect(centre.x - d / 2, centre.y - d / 2, centre.x - d / 2 + d, centre.y - d / 2 + d));
            } else
                dc.SetPixel(centre, dc.GetBrush().color);
            break;
        }
        case ADP_LINE: {
            const auto* l = static_cast<const tagADLINE*>(p);
            const int wpx = DbLengthToPixels(l->width);
            s.roundEnds = code == ADM_ROUND_ENDS || (code >= 255 && code <= 5254);
            s.capLimit = wpx;
            SetStrokeAperture(wpx / 2, wpx / 2, ApShapeRound, l->width * ViewScale() / 2);
            PrimColour(pt, dark);
            // A line at least a pixel wide is drawn where its edges lie, on back ends that can.
            const double exactHalf = SnapFraction(l->width * ViewScale() / 2);
            const bool exact = exactHalf >= 0.5 && (s.roundEnds || l->x1 != l->x2 || l->y1 != l->y2);
            if (exact && pt.cache &&
                dc.FillStroke(SnapPoint(CachePoint(pt, l->x1, l->y1)), SnapPoint(CachePoint(pt, l->x2, l->y2)),
                              exactHalf, s.roundEnds))
                break;
            CPoint a, b;
            if (exact && !pt.cache && !s.roundEnds && !pt.sketch) {
                TPt<int> u = WorldOf(pt, l->x1, l->y1), v = WorldOf(pt, l->x2, l->y2);
                const bool hairs =
                    pt.crossHairs && code >= 1255 && code <= 2254 && (pt.forceDirect || wpx < CrossHairWidth());
                if (!hairs && ClipLineToDrawLimits(u, v) &&
                    dc.FillStroke(SnapPoint(WorldToPixelExact(u.x, u.y)), SnapPoint(WorldToPixelExact(v.x, v.y)),
                                  exactHalf, false))
                    break;
            }
            if (pt.cache && !s.roundEnds && AxisBarPixels(pt, *l, a, b)) {
                // Along an axis: the bar's box, each edge where it lies.
                const double sc = ViewScale();
                const TPt<double> p1 = TurnVector(l->x1, l->y1, pt.t), p2 = TurnVector(l->x2, l->y2, pt.t);
                const bool alongX = std::abs(p2.y - p1.y) < std::abs(p2.x - p1.x);
                const double hw = l->width * sc / 2;
                const double lx = std::min(p1.x, p2.x) * sc - (alongX ? 0 : hw);
                const double hx = std::max(p1.x, p2.x) * sc + (alongX ? 0 : hw);
                const double ly = std::min(p1.y, p2.y) * sc - (alongX ? hw : 0);
                const double hy = std::max(p1.y, p2.y) * sc + (alongX ? hw : 0);
                const CRect box = CacheBox(pt, lx, hx, ly, hy, false);
                if (box.right > box.left && box.bottom > box.top) {
                    dc.Rectangle(box);
                } else {
                    // Thinner than the pixels' spacing (a hairline of no width): a line of pixels.
                    SetStrokeStart(a);
                    StrokeTo(dc, b.x, b.y, nullptr);
                }
            } else if (!s.roundEnds && AxisBarPixels(pt, *l, a, b)) {
                SetStrokeStart(a);
                StrokeTo(dc, b.x, b.y, nullptr);
            } else if (pt.cache) {
                a = CachePixel(pt, l->x1, l->y1);
                b = CachePixel(pt, l->x2, l->y2);
                SetStrokeStart(a);
                StrokeTo(dc, b.x, b.y, nullptr);
            } else {
                const bool hairs =
                    pt.crossHairs && code >= 1255 && code <= 2254 && (pt.forceDirect || wpx < CrossHairWidth());
                DrawSegment(dc, WorldOf(pt, l->x1, l->y1), WorldOf(pt, l->x2, l->y2), nullptr, -1, hairs);
            }
            break;
        }
        case ADP_POLYGON: {
            const auto* pg = static_cast<const tagADPOLYGON*>(p);
            if (pg->pts.size() < 3)
                break;
            PrimColour(pt, dark);
            std::vector<TPt<double>> exact;
            exact.reserve(pg->pts.size());
            for (const ADPoint& q : pg->pts) {
                if (pt.cache) {
                    exact.push_back(SnapPoint(CachePoint(pt, q.x, q.y)));
                } else {
                    const TPt<int> wp = WorldOf(pt, q.x, q.y);
                    exact.push_back(SnapPoint(WorldToPixelExact(wp.x, wp.y)));
                }
            }
            if (dc.FillPolygonExact(exact, {}))
                break;
            if (pt.cache) {
                std::vector<CPoint> px;
                px.reserve(pg->pts.size());
                for (const ADPoint& q : pg->pts)
                    px.push_back(CachePixel(pt, q.x, q.y));
                dc.Polygon(px.data(), static_cast<int>(px.size()));
            } else {
                std::vector<TPt<double>> w;
                w.reserve(pg->pts.size());
                for (const ADPoint& q : pg->pts) {
                    const TPt<int> wp = WorldOf(pt, q.x, q.y);
                    w.emplace_back(wp.x, wp.y);
                }
                DrawWorldPolygon(dc, w);
            }
            break;
        }
        case ADP_ARC: {
            const auto* a = static_cast<const tagADARC*>(p);
            const int wpx = pt.forceDirect ? 1 : std::max(1, DbLengthToPixels(a->width));
            PrimColour(pt, dark, wpx);
            const bool cw = a->sweep < 0;
            const std::vector<TPt<int>> chords = SegmentArcPoints(TPt<int>(a->sx, a->sy), TPt<int>(a->cx, a->cy),
                                                                  TPt<int>(a->ex, a->ey), cw, ArcChordStep(a->radius));
            for (size_t i = 1; i < chords.size(); ++i) {
                if (pt.cache) {
                    dc.Line(CachePixel(pt, chords[i - 1].x, chords[i - 1].y), CachePixel(pt, chords[i].x, chords[i].y));
                } else {
                    TPt<int> u = WorldOf(pt, chords[i - 1].x, chords[i - 1].y),
                             v = WorldOf(pt, chords[i].x, chords[i].y);
                    if (ClipLineToDrawLimits(u, v))
                        dc.Line(WorldToPixel(u), WorldToPixel(v));
                }
            }
            break;
        }
        default:
            break;
        }
    }
    s.roundEnds = oldEnds;
    s.capLimit = oldCap;
    s.shape = oldShape;
    if (!pt.cache)
        ResetPenCache();
}

void BlitCached(CDrawPort& dc, const tagFLASHBITMAP& b, CPoint px, int colour, bool clear)
{
    const CRect& client = ViewStateRecord().client;
    const int cw = client.right - client.left, ch = client.bottom - client.top;
    CRect target(px.x - b.originX, px.y - b.originY, px.x - b.originX + b.width, px.y - b.originY + b.height);
    CRect vis(std::max(target.left, 0), std::max(target.top, 0), std::min(target.right, cw),
              std::min(target.bottom, ch));
    if (vis.left >= vis.right || vis.top >= vis.bottom)
        return;
    const CPoint src(vis.left - target.left, vis.top - target.top);
    const COLORREF oldText = dc.GetTextColor(), oldBack = dc.GetBackColor();
    if (!Cache().overlay || clear) {
        dc.SetTextColor(0);
        dc.SetBackColor(0xFFFFFF);
        dc.Blit(vis, *b.surface, src, BlitMode::And);
    }
    if (!clear) {
        dc.SetTextColor(ColorFromIndex(colour));
        dc.SetBackColor(0);
        dc.Blit(vis, *b.surface, src, BlitMode::Or);
    }
    dc.SetTextColor(oldText);
    dc.SetBackColor(oldBack);
}

const tagFLASHBITMAP* FindCached(const CAperture* ap, const TPt<int>& world)
{
    tagFLASHCACHE& c = Cache();
    double fx = 0, fy = 0;
    auto it = c.bitmaps.find({ap, FlashPhase(ap, world, fx, fy)});
    if (it == c.bitmaps.end() || it->second.scale != ViewScale() ||
        it->second.backside != GetEnvironment().BacksideView)
        return nullptr;
    return &it->second;
}

bool NcLayer(const CLayer* layer) { return layer && layer->Type == LT_NC; }

}  // namespace

bool OpenFlashCache(CDrawPort& target)
{
    tagFLASHCACHE& c = Cache();
    if (c.useCount > 0 && c.owner != &target)
        c.bitmaps.clear();
    std::unique_ptr<CDrawPort> probe = target.CreateSurface(2, 2, true);
    if (!probe) {
        ReportError("System resources severely low.", -3);
        return false;
    }
    c.owner = &target;
    ++c.useCount;
    c.valid = true;
    return true;
}

void CloseFlashCache()
{
    tagFLASHCACHE& c = Cache();
    if (c.useCount > 0)
        --c.useCount;
    if (c.useCount == 0) {
        c.bitmaps.clear();
        c.valid = false;
        c.owner = nullptr;
    }
}

void ReleaseFlashBitmaps() { Cache().bitmaps.clear(); }

int FlashBitmapsMade() { return Cache().made; }

void SetFlashOverlay(bool on) { Cache().overlay = on; }

int AperturePixelSize(CAperture* ap)
{
    if (!ap)
        return 0;
    const double s = ViewScale();
    const double w = std::round(ap->GetWidth() * s), h = std::round(ap->GetHeight() * s);
    return static_cast<int>(std::clamp(std::max(w, h), 0.0, 2147483647.0));
}

bool DrawApertureGraphic(CDrawPort& dc, CAperture* ap, CPoint px, const TPt<int>& world, bool clear, bool forceDirect,
                         int colour, const CTransform* t, bool sketch)
{
    if (!ap)
        return false;
    CGraphic* g = ap->GetGraphic(true);
    if (!g)
        return false;
    tagFLASHCACHE& c = Cache();
    const int background = ViewSession().layerDraw.backgroundOverride >= 0 ? ViewSession().layerDraw.backgroundOverride
                                                                           : GetDesignEnv().BkColor;
    const bool doNotCache = (ap->GetFlags() & 0x4) != 0;
    if (!forceDirect && c.valid && c.owner == &dc && !doNotCache && !Rotates(t) && !PrintState().printing) {
        // The aperture's surface, its origin at the centre, big enough for the graphic either way.
        const TRct<int> e = g->GetExtents();
        const double s = ViewScale();
        const double rx = std::max(std::abs(static_cast<double>(e.x1)), std::abs(static_cast<double>(e.x2))) * s;
        const double ry = std::max(std::abs(static_cast<double>(e.y1)), std::abs(static_cast<double>(e.y2))) * s;
        const CRect& client = ViewStateRecord().client;
        const double limit = std::min<double>(kMaxCacheSide, 2.0 * std::max(client.Width(), client.Height()) + 4);
        if (!e.IsEmpty() && 2 * rx + 3 <= limit && 2 * ry + 3 <= limit) {
            tagFLASHBITMAP b;
            b.originX = static_cast<int>(std::ceil(rx)) + 1;
            b.originY = static_cast<int>(std::ceil(ry)) + 1;
            b.width = 2 * b.originX + 1;
            b.height = 2 * b.originY + 1;
            b.scale = s;
            b.backside = GetEnvironment().BacksideView;
            b.surface = dc.CreateSurface(b.width, b.height, true);
            if (b.surface) {
                b.surface->SetRop(RopCopyPen);
                b.surface->SetPen(DrawPen{0xFFFFFF, 1, false});
                b.surface->SetBrush(DrawBrush{0xFFFFFF, BrushSolid, HatchCross});
                b.surface->Rectangle(CRect(-1, -1, b.width + 1, b.height + 1));
                tagPRIMTARGET pt;
                pt.dc = b.surface.get();
                pt.cache = true;
                pt.origin = CPoint(b.originX, b.originY);
                pt.world = world;
                const int phase = FlashPhase(ap, world, pt.phaseX, pt.phaseY);
                DrawPrimitives(*g, pt, clear);
                ++c.made;
                c.bitmaps[{ap, phase}] = std::move(b);
                return true;
            }
        }
    }
    tagPRIMTARGET pt;
    pt.dc = &dc;
    pt.world = world;
    pt.t = t;
    pt.darkIndex = clear ? background : colour;
    pt.clearIndex = background;
    pt.sketch = sketch;
    pt.forceDirect = forceDirect;
    pt.crossHairs = true;
    (void)px;
    DrawPrimitives(*g, pt, clear);
    return false;
}

void DrawGraphicDirect(CDrawPort& dc, const CGraphic& graphic, const TPt<int>& world, int colour, bool clear,
                       const CTransform* t, bool sketch)
{
    const int background = GetDesignEnv().BkColor;
    tagPRIMTARGET pt;
    pt.dc = &dc;
    pt.world = world;
    pt.t = t;
    pt.darkIndex = clear ? background : colour;
    pt.clearIndex = background;
    pt.sketch = sketch;
    DrawPrimitives(graphic, pt, false);
}

void FlashAt(CDrawPort& dc, CPoint px, const TPt<int>& world, CAperture* ap, CLayer* layer, bool clear, bool sketch,
             int colour, int rop, int mode, const CTransform* t, bool diagonal)
{
    if (!ap)
        return;
    if (colour < 0)
        colour = layer ? static_cast<int>(layer->FlashColor) : 0;
    tagSTROKESTATE& s = ViewSession().stroke;
    const bool oldStick = s.stick;
    if (mode != 1) {
        s.stick = sketch && GetDesignEnv().SketchStick;
        SetRasterOp(dc, rop);
    }
    const int shape = ap->GetShapeType();
    const tagFLASHCACHE& c = Cache();
    const bool doNotCache = (ap->GetFlags() & 0x4) != 0;
    // A flash of two pixels or less is never cached at this scale (it is one pixel, below): no
    // cache lookup for it, which most flashes of a large layer seen whole are.
    const int size = AperturePixelSize(ap);
    if (size > 2 && mode == 1 && c.valid && !doNotCache && !Rotates(t)) {
        if (const tagFLASHBITMAP* b = FindCached(ap, world)) {
            if (NcLayer(layer) && (sketch || b->width < CrossHairWidth() || shape == ApShapeDonut))
                DrawDrillCrosshair(dc, px.x, px.y, diagonal);
            BlitCached(dc, *b, px, colour, clear);
            s.stick = oldStick;
            return;
        }
    }
    if (NcLayer(layer) && (sketch || size < CrossHairWidth() || shape == ApShapeDonut || shape == ApShapeCustom))
        DrawDrillCrosshair(dc, px.x, px.y, diagonal);
    if (size <= 2) {
        const int background = ViewSession().layerDraw.backgroundOverride >= 0
            ? ViewSession().layerDraw.backgroundOverride
            : GetDesignEnv().BkColor;
        dc.SetPixel(px, ColorFromIndex(clear ? background : colour));
        s.stick = oldStick;
        return;
    }
    const bool cached = DrawApertureGraphic(dc, ap, px, world, clear, sketch || mode != 1, colour, t, sketch);
    if (cached) {
        if (const tagFLASHBITMAP* b = FindCached(ap, world))
            BlitCached(dc, *b, px, colour, clear);
    }
    s.stick = oldStick;
}

void DrawAperturePreview(CDrawPort& dc, CAperture* ap, int numerator, int denominator, const CRect& rect,
                         int background)
{
    if (!ap || denominator == 0)
        return;
    tagVIEWSESSION& vs = ViewSession();
    const tagVIEWSTATE savedView = vs.view;
    const tagPRINTSTATE savedPrint = vs.print;
    tagDESIGNENV& env = GetDesignEnv();
    const int savedBack = env.BkColor, savedSketch = env.SketchMode;
    env.BkColor = background < 0 ? 0 : background;
    env.SketchMode = 0;
    vs.view.client = CRect(0, 0, rect.Width(), rect.Height());
    const long long side = std::max(static_cast<long long>(numerator) * ap->GetHeight() / denominator,
                                    static_cast<long long>(numerator) * ap->GetWidth() / denominator);
    const int sideInt = static_cast<int>(std::clamp<long long>(side, 0, INT_MAX));
    vs.view.window = TRct<int>(0, 0, sideInt, sideInt);
    vs.print.offscreen = true;
    vs.view.haveLastFit = false;
    if (sideInt > 0)
        NewScale();
    SetDrawLimits();
    SetLayerPolarity(false);
    const CRect clip = rect;
    dc.SetClip(&clip);
    FillViewBackground(dc, CRect(0, 0, rect.Width(), rect.Height()), -1);
    if (sideInt > 0) {
        SetRasterOp(dc, RopCopyPen);
        SelectPenAndBrush(dc, kPairFlash, 1, BrushSolid, 1, HatchCross);
        const CPoint centre(rect.Width() / 2, rect.Height() / 2);
        const TPt<int> world(sideInt / 2, sideInt / 2);
        DrawApertureGraphic(dc, ap, centre, world, false, true, 1, nullptr, false);
    }
    dc.SetClip(nullptr);
    env.BkColor = savedBack;
    env.SketchMode = savedSketch;
    vs.view = savedView;
    vs.print = savedPrint;
    ResetPenCache();
}
