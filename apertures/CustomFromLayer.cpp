/*
 * Writes the items of a layer as aperture-macro lines and defines a custom D-code from them.
 * LayerToMacro settles the origin first, since each coordinate is measured from it, then sends
 * each shape to CMacroLines, directly or through Polyline, WriteExposedVoids and NcShape. Lines
 * keep the layer's order, because a clear shape erases just what the macro drew before it. The two
 * Create functions run LayerToMacro, give the macro a unique name and hand it to
 * DefineGerberAperture; the hidden variant also marks the D-code and its definition.
 */
#include "apertures/CustomFromLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>

#include "apertures/ApMacro.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "core/Exceptions.h"
#include "core/Log.h"
#include "core/TPoly.h"
#include "libs/polygon/ZandroPoly.h"
#include "geom/Polygon.h"

namespace {

// One unit is ten nanometres: 2540000 units are 1.0 inch and 25400 units 0.01 inch.
constexpr double kPerInch = 2540000.0;
// Arcs of filled polygons become points every 5 degrees.
constexpr int kArcStep = 5000;

double ToInches(long long v) { return static_cast<double>(v) / kPerInch; }

// The attribute makes the compiler check the arguments against the format string.
std::string FmtNumber(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FmtNumber(const char* format, ...)
{
    // Text beyond 511 characters is cut off. Outlines can be longer than that, so their lines are
    // put together one coordinate pair at a time.
    char buf[512];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    return buf;
}

// Statements of the macro a layer becomes. Places and sizes keep nine decimals of an inch, a
// ten-thousandth of a unit, so the macro evaluates back to the units they were.
class CMacroLines {
public:
    // The macro is held by reference and must outlive this object. The origin is copied, so it has
    // to be final by now.
    CMacroLines(tagAPMACRO& m, const TPt<int>& origin) : m_macro(m), m_origin(origin) {}
    // The subtraction is done in long long, as two int coordinates far apart could overflow.
    double X(int x) const { return ToInches(static_cast<long long>(x) - m_origin.x); }
    double Y(int y) const { return ToInches(static_cast<long long>(y) - m_origin.y); }
    void Add(const std::string& line) { m_macro.AddPrimitive(line); }

    // A vector line (primitive 20) has square ends flush with its end points, so a circle of the
    // same width at each end makes it round. A stroke of zero length still leaves its dot this
    // way. The exposure e is 1 for dark and 0 for clear.
    void RoundedStroke(int e, int width, const TPt<int>& a, const TPt<int>& b)
    {
        const double w = ToInches(width);
        Add(FmtNumber("%d,%d,%.9f,%.9f,%.9f,%.9f,%.9f,0.0", 20, e, w, X(a.x), Y(a.y), X(b.x), Y(b.y)));
        Add(FmtNumber("%d,%d,%.9f,%.9f,%.9f", 1, e, w, X(a.x), Y(a.y)));
        Add(FmtNumber("%d,%d,%.9f,%.9f,%.9f", 1, e, w, X(b.x), Y(b.y)));
    }

    void Circle(int e, int size, const TPt<int>& at)
    {
        Add(FmtNumber("%d,%d,%.9f,%.9f,%.9f", 1, e, ToInches(size), X(at.x), Y(at.y)));
    }

    // The bare line without round ends; NcShape adds circles where the cut needs them.
    void Stroke(int e, int width, const TPt<int>& a, const TPt<int>& b)
    {
        Add(FmtNumber("%d,%d,%.9f,%.9f,%.9f,%.9f,%.9f,0.0", 20, e, ToInches(width), X(a.x), Y(a.y), X(b.x), Y(b.y)));
    }

    void Comment(const std::string& text) { Add(text); }

    // A full circle of the tool's size on the ring at radius r about the centre.
    void Ring(int e, int size, const TPt<int>& c, long long r)
    {
        const double x = X(c.x) - ToInches(r), y = Y(c.y);
        Add(FmtNumber("%d,%d,%.9f,%.9f,%.9f,%.9f,%.9f,%.9f,%.9f,%.9f,%.9f,%.9f,0.0", 80, e, ToInches(size), X(c.x), Y(c.y), x, y,
                      x, y, 180.0, 360.0, ToInches(r)));
    }

    void RectDraw(int e, int w, int h, TPt<int> a, TPt<int> b)
    {
        // Along an axis the swept area is a plain rectangle about the midpoint, longer than the
        // draw by the aperture's own size. A 0.1 x 0.05 inch aperture drawn 1 inch along x gives
        // 1.1 x 0.05. If both points are equal the length is 0 and the aperture's own rectangle
        // comes out.
        if (a.x == b.x || a.y == b.y) {
            const long long len =
                std::llabs(static_cast<long long>(b.x) - a.x) + std::llabs(static_cast<long long>(b.y) - a.y);
            const double cx = (X(a.x) + X(b.x)) / 2, cy = (Y(a.y) + Y(b.y)) / 2;
            if (a.y == b.y)
                Add(FmtNumber("%d,%d,%.9f,%.9f,%.9f,%.9f,0.0", 21, e, ToInches(len + w), ToInches(h), cx, cy));
            else
                Add(FmtNumber("%d,%d,%.9f,%.9f,%.9f,%.9f,0.0", 21, e, ToInches(w), ToInches(len + h), cx, cy));
            return;
        }
        // A slanted draw sweeps a hexagon. The 6 in the line counts its corners without the
        // repeated first one, so seven points follow.
        long long p[7][2];
        SweptRectangleCorners(a, b, w, h, p);
        std::string line = FmtNumber("%d,%d,6", 4, e);
        for (auto& q : p)
            line += FmtNumber(",%.9f,%.9f", ToInches(q[0] - m_origin.x), ToInches(q[1] - m_origin.y));
        Add(line + ",0.0");
    }

    // Writes the arc as centre, start, end, start angle, signed sweep and radius. The sweep is
    // brought above 0 and up to 360 degrees before a clockwise arc gets its minus sign. From 90 to
    // 0 degrees, clockwise gives -90 and counter-clockwise 270. Equal start and end points mean a
    // full circle. The radius is taken from the start point.
    void Arc(int e, int width, const TPt<int>& s, const TPt<int>& c, const TPt<int>& end, bool cw)
    {
        const double sa = std::atan2(static_cast<double>(s.y) - c.y, static_cast<double>(s.x) - c.x) * 180.0 / M_PI;
        const double ea = std::atan2(static_cast<double>(end.y) - c.y, static_cast<double>(end.x) - c.x) * 180.0 / M_PI;
        double sweep = cw ? sa - ea : ea - sa;
        while (sweep <= 0)
            sweep += 360.0;
        if (s == end)
            sweep = 360.0;
        const double r = ToInches(static_cast<long long>(
            std::llround(std::hypot(static_cast<double>(s.x) - c.x, static_cast<double>(s.y) - c.y))));
        Add(FmtNumber("%d,%d,%.9f,%.9f,%.9f,%.9f,%.9f,%.9f,%.9f,%.9f,%.9f,%.9f,0.0", 80, e, ToInches(width), X(c.x), Y(c.y),
                      X(s.x), Y(s.y), X(end.x), Y(end.y), sa < 0 ? sa + 360.0 : sa, cw ? -sweep : sweep, r));
    }

    // Writes nothing for a missing polygon, or one with fewer than three points after its arcs are
    // flattened.
    void Polygon(int e, const CPolygon* poly)
    {
        TPoly<int> pts;
        if (!poly || !MakeCorePoly(poly, pts, kArcStep) || pts.GetCount() < 3)
            return;
        // The count leaves out the last point, which in an outline primitive repeats the first.
        std::string line = FmtNumber("%d,%d,%d", 4, e, pts.GetCount() - 1);
        for (int i = 0; i < pts.GetCount(); ++i)
            line += FmtNumber(",%.9f,%.9f", X(pts[i].x), Y(pts[i].y));
        Add(line + ",0.0");
    }

    // A closed run of corners (the first repeated at the end) as one outline line.
    void Outline(int e, const std::vector<TPt<int>>& pts)
    {
        // A triangle, the smallest area, has four points here because its first corner is
        // repeated.
        if (pts.size() < 4)
            return;
        std::string line = FmtNumber("%d,%d,%d", 4, e, static_cast<int>(pts.size()) - 1);
        for (const TPt<int>& p : pts)
            line += FmtNumber(",%.9f,%.9f", X(p.x), Y(p.y));
        Add(line + ",0.0");
    }

private:
    tagAPMACRO& m_macro;
    TPt<int> m_origin;
};

// A flattened contour of the polygon library, run the way the library wants it.
CZandroPEdgeList* Contour(const CPolygon* poly, bool outline)
{
    TPoly<int> pts;
    if (!poly || !MakeCorePoly(poly, pts, kArcStep) || pts.GetCount() < 3)
        return nullptr;
    std::vector<CZandroPt> corners;
    for (int i = 0; i < pts.GetCount(); ++i)
        if (corners.empty() || corners.back().x != pts[i].x || corners.back().y != pts[i].y)
            corners.emplace_back(pts[i].x, pts[i].y);
    if (corners.size() > 1 && corners.front().x == corners.back().x && corners.front().y == corners.back().y)
        corners.pop_back();
    if (corners.size() < 3)
        return nullptr;
    auto* contour = new CZandroPEdgeList(corners.data(), static_cast<int>(corners.size()));
    if (contour->IsCCW() != outline)
        contour->Reverse();
    return contour;
}

// A filled polygon whose voids are opened into void-less pieces, each with the item's exposure.
// False when the pieces cannot be made (the caller writes the polygon with its voids instead).
bool WriteExposedVoids(CMacroLines& lines, int e, const tagLAYERSHAPE& s)
{
    try {
        CZandroPEdgeList* outline = Contour(s.outline, true);
        if (!outline)
            return false;
        auto poly = std::make_unique<CZandroPoly>(outline, false);
        for (const CPolygon* v : s.voids)
            poly->AddVoid(Contour(v, false));
        CZandroPolyList pieces;
        pieces.Add(poly.release());
        // The pieces are made before the first line is written, so a failure here leaves the macro
        // as it was and the caller can still write the polygon another way.
        if (!pieces.ExposeVoids())
            return false;
        for (auto* n = pieces.GetFirst(); n; n = pieces.GetNext(n)) {
            const CZandroPEdgeList* edges = n->Obj()->GetOutline();
            if (!edges)
                continue;
            std::vector<TPt<int>> pts;
            for (auto* k = edges->GetStart(); k; k = edges->GetNext(k))
                pts.emplace_back(k->Obj()->GetStart().x, k->Obj()->GetStart().y);
            // The library's contour does not repeat its first corner, while Outline expects it at
            // the end.
            if (!pts.empty())
                pts.push_back(pts.front());
            lines.Outline(e, pts);
        }
        return true;
    } catch (const CZandroException&) {
        return false;
    }
}

// A polyline drawn with its aperture: each edge as the aperture strokes it.
void Polyline(CMacroLines& lines, int e, CAperture* ap, const CPolygon* outline)
{
    if (!outline)
        return;
    const int w = ap ? ap->GetWidth() : 0, h = ap ? ap->GetHeight() : 0;
    const int shape = ap ? ap->GetShapeType() : ApShapeRound;
    const bool rect = shape == ApShapeSquare || shape == ApShapeRectangle;
    const int count = outline->GetCount();
    for (int k = 1; k < count; ++k) {
        const TPt<int> from = outline->GetCrn(k - 1).Loc();
        const CPolyCrn& c = outline->GetCrn(k);
        if (c.IsArc()) {
            if (k + 1 >= count) {
                // An arc corner must be followed by its end.
                LogAssume(__FILE__, __LINE__);
                continue;
            }
            // An arc corner holds the centre and the corner after it the end, so two corners are
            // used up. With an arc corner at 1, the arc runs from corner 0 to corner 2 about
            // corner 1, and the next edge starts at corner 2. Arcs use just the aperture's width,
            // even for a rectangle.
            const TPt<int> to = outline->GetCrn(k + 1).Loc();
            lines.Arc(e, w, from, c.Loc(), to, c.IsCW());
            ++k;
            continue;
        }
        if (rect)
            lines.RectDraw(e, w, h, from, c.Loc());
        else
            lines.RoundedStroke(e, w, from, c.Loc());
    }
}

// Drilled and routed items keep their NC meaning in comments around their geometry.
void NcShape(CMacroLines& lines, int e, const tagLAYERSHAPE& s)
{
    constexpr int kSmallestTool = 25400;  // 0.01 inch
    if (!s.toolComment.empty())
        lines.Comment(s.toolComment);
    const int t = s.tool;
    // Rings, text hits and mill paths use at least the smallest tool size; drills and slots are
    // written with the size they have.
    const int size = std::max(s.toolSize, kSmallestTool);
    switch (s.kind) {
    case tagLAYERSHAPE::Drill:
        lines.Comment(FmtNumber("%d,@t,%d", 0, t));
        lines.Circle(e, s.toolSize, s.start);
        break;
    case tagLAYERSHAPE::Slot:
        lines.Comment(FmtNumber("%d,@slot=%d", 0, t));
        lines.Stroke(e, s.toolSize, s.start, s.end);
        lines.Comment(FmtNumber("%d,@end", 0));
        break;
    case tagLAYERSHAPE::DrilledCircle:
        lines.Comment(FmtNumber("%d,@circ=%d", 0, t));
        // The item's radius reaches the outer edge of the cut, so the tool's centre runs half a
        // tool size further in: radius 100000 with a 25400 tool gives a ring at 87300.
        lines.Ring(e, size, s.start, static_cast<long long>(s.radius) - size / 2);
        lines.Comment(FmtNumber("%d,@end", 0));
        break;
    case tagLAYERSHAPE::DrilledText:
        for (const TPt<int>& hit : s.hits) {
            lines.Comment(FmtNumber("%d,@t,%d", 0, t));
            lines.Circle(e, size, hit);
        }
        break;
    case tagLAYERSHAPE::MillPath:
    case tagLAYERSHAPE::MillCircle: {
        lines.Comment(FmtNumber("%d,@mill=%d", 0, t));
        // Remembers the segment before, to tell whether a straight cut follows an arc. For a path
        // A-B-C of two straight cuts, the lines are a circle at A, the stroke, a circle at B, the
        // stroke and a last circle at C. A mill circle gets none of these circles.
        const tagSHAPESEGMENT* before = nullptr;
        for (const tagSHAPESEGMENT& seg : s.path) {
            if (seg.arc) {
                lines.Arc(e, size, seg.start, seg.centre, seg.end, seg.cw);
                before = &seg;
                continue;
            }
            // A straight cut is rounded at its start, except where an arc before it runs on (an
            // arc ending on an extension vertex leaves a corner to round).
            const bool mill = s.kind == tagLAYERSHAPE::MillPath;
            if (mill && !(before && before->arc && !before->endExtension))
                lines.Circle(e, size, seg.start);
            lines.Stroke(e, size, seg.start, seg.end);
            if (mill && seg.endExtension)
                lines.Circle(e, size, seg.end);
            before = &seg;
        }
        // The cutter stops with its round end where the path ends.
        if (s.kind == tagLAYERSHAPE::MillPath && !s.path.empty() && !s.path.back().arc && !s.path.back().endExtension)
            lines.Circle(e, size, s.path.back().end);
        lines.Comment(FmtNumber("%d,@end", 0));
        break;
    }
    default:
        break;
    }
}

}  // namespace

// The caller owns the macro returned. A layer without usable items gives a macro with no lines,
// which both callers below treat as failure.
tagAPMACRO* LayerToMacro(CApertureList& list, ILayerShapes& layer, TPt<int>& origin, bool centre, bool expandVoids)
{
    auto macro = std::make_unique<tagAPMACRO>();
    const TRct<int> ext = layer.Extents();
    // The sum is made in double because two int coordinates could overflow. With empty extents the
    // origin passed in is kept.
    if (centre && !ext.IsEmpty())
        origin = TPt<int>(static_cast<int>(std::llround((static_cast<double>(ext.x1) + ext.x2) / 2)),
                          static_cast<int>(std::llround((static_cast<double>(ext.y1) + ext.y2) / 2)));
    CMacroLines lines(*macro, origin);
    layer.ForEachShape([&](const tagLAYERSHAPE& s) {
        const int e = s.clear ? 0 : 1;
        CAperture* ap = list.GetAt(s.dcode);
        switch (s.kind) {
        case tagLAYERSHAPE::Flash: {
            CGraphic* g = ap ? ap->GetGraphic(true, false) : nullptr;
            // This return leaves the lambda, so one flash without a graphic is skipped and the
            // walk goes on.
            if (!g)
                return;
            std::unique_ptr<tagAPMACRO> part(g->ToMacro());
            if (!part)
                return;
            // A flash brings the macro lines of its aperture's graphic, moved to the flash
            // position in inches from the origin. For a clear flash the exposure of these lines is
            // inverted, so that its dark parts erase.
            part->Offset(lines.X(s.start.x), lines.Y(s.start.y));
            if (s.clear)
                part->InvertExposure();
            AppendMacroLines(*macro, *part);
            break;
        }
        case tagLAYERSHAPE::Draw: {
            const int w = ap ? ap->GetWidth() : 0, h = ap ? ap->GetHeight() : 0;
            const int shape = ap ? ap->GetShapeType() : ApShapeRound;
            if (shape == ApShapeSquare || shape == ApShapeRectangle)
                lines.RectDraw(e, w, h, s.start, s.end);
            else
                lines.RoundedStroke(e, w, s.start, s.end);
            break;
        }
        case tagLAYERSHAPE::Arc:
            lines.Arc(e, ap ? ap->GetWidth() : 0, s.start, s.centre, s.end, s.cw);
            break;
        case tagLAYERSHAPE::Polygon:
            // The pieces leave the voids untouched, so items drawn earlier stay visible through
            // them. The fallback below writes each void with the opposite exposure, which for a
            // dark polygon also erases what lies beneath it in the macro. The voids must therefore
            // follow their own outline.
            if (expandVoids && !s.voids.empty() && WriteExposedVoids(lines, e, s))
                break;
            lines.Polygon(e, s.outline);
            for (const CPolygon* v : s.voids)
                lines.Polygon(1 - e, v);
            break;
        case tagLAYERSHAPE::Polyline:
            Polyline(lines, e, ap, s.outline);
            break;
        default:
            NcShape(lines, e, s);
            break;
        }
    });
    return macro.release();
}

int CreateCustomApFromLayer(ILayerShapes& layer, CApertureList& list, std::string_view name, int dcode,
                            TPt<int>* origin, bool centre)
{
    if (dcode < 0)
        dcode = list.GetFreeDCode();
    // Catches both a D-code outside the user range from the caller and a failed search for a free
    // one.
    if (dcode < kFirstUserDCode || dcode > kLastUserDCode) {
        static constexpr const char* kFull =
            "Unable to create a custom aperture, there are no unused DCodes.\nCompact the "
            "aperture table to remove unused apertures.";
        AddLogLine(kFull, LOG_WARNING);
        ShowMessage(48, "Warning", kFull);
        return -1;
    }
    // Works on a copy, so the caller's origin stays unchanged when the layer gives no lines.
    TPt<int> at = origin ? *origin : TPt<int>(0, 0);
    std::unique_ptr<tagAPMACRO> macro(LayerToMacro(list, layer, at, centre));
    if (!macro || macro->prims.empty())
        return -1;
    if (origin)
        *origin = at;
    const std::string unique = list.UniqueCustomName(name);
    // The macro must have the same name as the definition text refers to. For D-code 25 and the
    // name "LOGO" that text is "ADD25LOGO".
    macro->name = unique;
    // The macro is passed without giving up ownership; it is freed when this function returns.
    const int d = list.DefineGerberAperture("ADD" + std::to_string(dcode) + unique, false, false, macro.get());
    return list.IsDefined(d) ? d : -1;
}

int CreateHiddenCustomFromLayer(ILayerShapes& layer, CApertureList& list, std::string_view name, int dcode,
                                TPt<int>* origin, bool centre, bool expandVoids)
{
    TPt<int> at = origin ? *origin : TPt<int>(0, 0);
    std::unique_ptr<tagAPMACRO> macro(LayerToMacro(list, layer, at, centre, expandVoids));
    if (!macro || macro->prims.empty())
        return -1;
    // The D-code is looked for after the macro has been made, so an empty layer ends before the
    // search.
    if (dcode < 0)
        dcode = list.GetFreeHiddenDCode();
    if (dcode < kFirstHiddenDCode || dcode > kLastHiddenDCode)
        return -1;
    if (origin)
        *origin = at;
    const std::string unique = list.UniqueCustomName(name);
    macro->name = unique;
    const int d = list.DefineGerberAperture("ADD" + std::to_string(dcode) + unique, false, false, macro.get());
    // The second argument is needed for the check to accept a D-code from the hidden range.
    if (!list.IsDefined(d, true))
        return -1;
    CAperture* ap = list.GetAt(d);
    // The D-code and the definition each carry a hidden mark. Both are set, because the searches
    // in the aperture list look at the definition's mark.
    ap->SetFlag(AP_FLAG_HIDDEN);
    if (ap->IsCustom())
        if (CCustomAp* def = static_cast<CApCustom*>(ap)->GetCustomAp())
            def->flags |= CCustomAp::FLAG_HIDDEN;
    return d;
}

// Needs a slanted draw; RectDraw handles those along an axis itself. The ends are swapped so that
// a is on the left, which leaves two cases, rising and falling. For a 20 x 10 rectangle from (0,0)
// to (100,50) the corners are (-10,-5), (-10,5), (90,55), (110,55), (110,45) and (10,-5).
void SweptRectangleCorners(TPt<int> a, TPt<int> b, long long w, long long h, long long p[7][2])
{
    if (a.x > b.x)
        std::swap(a, b);
    const long long ha = w / 2, hb = h / 2;
    p[0][0] = a.x - ha, p[0][1] = a.y - hb;
    p[1][0] = a.x - ha, p[1][1] = a.y + hb;
    if (b.y > a.y) {
        p[2][0] = b.x - ha, p[2][1] = b.y + hb;
        p[3][0] = b.x + ha, p[3][1] = b.y + hb;
        p[4][0] = b.x + ha, p[4][1] = b.y - hb;
        p[5][0] = a.x + ha, p[5][1] = a.y - hb;
    } else {
        // The falling case: from (0,0) to (100,-50) the same rectangle gives (10,5), (110,-45),
        // (110,-55) and (90,-55) after the two shared corners.
        p[2][0] = a.x + ha, p[2][1] = a.y + hb;
        p[3][0] = b.x + ha, p[3][1] = b.y + hb;
        p[4][0] = b.x + ha, p[4][1] = b.y - hb;
        p[5][0] = b.x - ha, p[5][1] = b.y - hb;
    }
    p[6][0] = p[0][0], p[6][1] = p[0][1];
}
