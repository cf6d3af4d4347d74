/*
 * Cuts the items of a design at a rectangle or a circle, removing either what lies inside the
 * boundary or what lies outside it. ClipBoundary turns two points and a mode into a box; a circle
 * travels as its bounding box and is read back by ClipCircleCentre and ClipCircleRadius.
 * ClipCandidates sieves the items, then ClipItems settles the clear cases and hands the rest to
 * CClipRun, whose handlers add the kept pieces before deleting the original. Both steps need the
 * same boundary, mode and side. Mode, side and radius are kept in one session value behind the
 * setters and getters.
 */
#include "commands/add/Clip.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>

#include "apertures/ApertureList.h"
#include "commands/add/ClipPieces.h"
#include "commands/edit/EditRun.h"
#include "commands/edit/SelectFilter.h"
#include "core/Log.h"
#include "core/Session.h"
#include "core/TList.h"
#include "fab/ItemPolys.h"
#include "fab/PolyItemConvert.h"
#include "libs/polygon/ZandroPoly.h"
#include "geom/Intersect.h"
#include "geom/PointOps.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/ArcItem.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/DrillItems.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/NcItem.h"
#include "model/MillItems.h"
#include "model/PolyItem.h"
#include "nc/millpath/MillPath.h"
#include "nc/millpath/MillRouts.h"

namespace {

// The differences are taken in double, so far apart coordinates cannot overflow an int. The result
// is cut to a whole number: (0,0) to (10,10) gives 14, not 14.14.
long long ClipDistance(const TPt<int>& a, const TPt<int>& b)
{
    const double dx = static_cast<double>(a.x) - b.x, dy = static_cast<double>(a.y) - b.y;
    return static_cast<long long>(std::sqrt(dx * dx + dy * dy));
}

bool RectWithin(const TRct<int>& a, const TRct<int>& t)
{
    return a.x1 >= t.x1 && a.x2 <= t.x2 && a.y1 >= t.y1 && a.y2 <= t.y2;
}

// Shared edges count as touching, just as they count as within in RectWithin.
bool RectTouches(const TRct<int>& a, const TRct<int>& t)
{
    return a.x1 <= t.x2 && a.x2 >= t.x1 && a.y1 <= t.y2 && a.y2 >= t.y1;
}

// Negative amounts shrink the box. One shrunk past its middle ends up with x1 above x2 and
// contains no point: 0 to 10 shrunk by 6 becomes 6 to 4.
TRct<int> Grown(TRct<int> r, int dx, int dy)
{
    r.x1 -= dx;
    r.y1 -= dy;
    r.x2 += dx;
    r.y2 += dy;
    return r;
}

// The boundary a handler cuts at: a rectangle, or a circle by centre and radius.
struct tagCLIPWORK {
    // Selects which fields are read: the box for a rectangle, the centre and radius for a circle.
    bool rect = true;
    TRct<int> box;
    TPt<int> centre;
    int radius = 0;

    // The boundary itself counts as inside. For a circle the truncated distance lets in points
    // less than one unit beyond the radius: 20.9 counts as 20.
    bool Contains(const TPt<int>& p) const
    {
        if (rect)
            return p.x >= box.x1 && p.x <= box.x2 && p.y >= box.y1 && p.y <= box.y2;
        return ClipDistance(p, centre) <= radius;
    }
};

tagCLIPWORK WorkOf(const TRct<int>& box, bool rect)
{
    tagCLIPWORK w;
    w.rect = rect;
    w.box = box;
    w.centre = ClipCircleCentre(box);
    w.radius = ClipCircleRadius(box);
    return w;
}

// Drops the empty piece that arises when a cut falls exactly on an end of the segment.
void KeepPiece(tagCLIPPIECES& r, const TPt<int>& a, const TPt<int>& b)
{
    if (a != b)
        r.pieces.emplace_back(a, b);
}

// Gives the kept parts of a segment. The flag inside means the inside is deleted, so a point is
// kept when Contains differs from it. A result that is not unchanged and has no pieces means the
// whole segment goes.
tagCLIPPIECES ClipSegmentAt(const TPt<int>& start, const TPt<int>& end, const tagCLIPWORK& w, bool inside)
{
    if (w.rect)
        return ClipSegmentAtRect(start, end, w.box, inside);
    tagCLIPPIECES r;
    TPt<int> c1, c2;
    const int n = SegmentCircleIntersection(start, end, w.centre, w.radius, c1, c2);
    const bool startKept = w.Contains(start) != inside;
    if (n >= 2) {
        // The crossings are put in order from the start, since the pieces below rely on c1 coming
        // first.
        if (ClipDistance(start, c2) < ClipDistance(start, c1))
            std::swap(c1, c2);
        // With a segment from x = 0 to 100 and a circle of radius 20 about 50, the crossings are
        // 30 and 70. Deleting the inside keeps 0 to 30 and 70 to 100; deleting the outside keeps
        // 30 to 70.
        if (inside) {
            KeepPiece(r, start, c1);
            KeepPiece(r, c2, end);
        } else
            KeepPiece(r, c1, c2);
        return r;
    }
    if (n == 1) {
        if (startKept)
            KeepPiece(r, start, c1);
        else
            KeepPiece(r, c1, end);
        return r;
    }
    // Without a crossing the whole segment is on one side, so its start speaks for all of it.
    r.unchanged = startKept;
    return r;
}

// The kept sub-arcs of an arc as (start, end) pairs; unchanged or deleted whole as for a draw.
struct tagARCPIECES {
    bool unchanged = false;
    std::vector<std::pair<TPt<int>, TPt<int>>> pieces;
};

// Collects the boundary points in order along the arc, adds the ends that are kept, and reads the
// list as pairs of start and end of a kept part.
tagARCPIECES ClipArcAt(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw,
                       const tagCLIPWORK& w, bool inside)
{
    tagARCPIECES r;
    std::vector<TPt<int>> points;
    if (w.rect) {
        TList<TPt<int>> list;
        ArcRectIntersections(start, centre, end, cw, w.box, list);
        // The points are taken in the order given; the pairing needs them to run from the arc's
        // start to its end.
        for (const TPt<int>& p : list)
            points.push_back(p);
    } else {
        TPt<int> c1, c2;
        const int n = ArcCircleIntersection(start, centre, end, cw, w.centre, w.radius, c1, c2);
        if (n >= 1)
            points.push_back(c1);
        if (n >= 2) {
            points.push_back(c2);
            // Distance from the start does not order points on an arc, as a long arc comes back
            // towards its start; the sweep angle does.
            if (SweepTo(start, c2, centre, cw) < SweepTo(start, c1, centre, cw))
                std::swap(points[0], points[1]);
        }
    }
    const bool startKept = w.Contains(start) != inside;
    const bool endKept = w.Contains(end) != inside;
    if (points.empty()) {
        r.unchanged = startKept;
        return r;
    }
    // A kept end opens or closes a part without a crossing to mark it. With both ends kept and two
    // crossings the list becomes start, c1, c2, end, which gives the parts start to c1 and c2 to
    // end. An end that already is a crossing is not added again, as a double entry would shift the
    // pairs.
    if (startKept && points.front() != start)
        points.insert(points.begin(), start);
    if (endKept && points.back() != end)
        points.push_back(end);
    if (points.size() == 1) {
        r.unchanged = startKept;
        return r;
    }
    // An odd count cannot be paired. The arc's middle points before and after an entry show
    // whether the side changes there; the first entry where it does not, such as a mere touch, is
    // dropped. If no entry can go, the arc is left as it is.
    if (points.size() % 2 == 1) {
        bool removed = false;
        for (size_t i = 0; i < points.size(); ++i) {
            const TPt<int> prev = i == 0 ? start : points[i - 1];
            const TPt<int> next = i + 1 == points.size() ? end : points[i + 1];
            const bool a = w.Contains(ArcMidPoint(prev, centre, points[i], cw));
            const bool b = w.Contains(ArcMidPoint(points[i], centre, next, cw));
            if (a == b) {
                points.erase(points.begin() + static_cast<std::ptrdiff_t>(i));
                removed = true;
                break;
            }
        }
        if (!removed) {
            r.unchanged = true;
            return r;
        }
    }
    for (size_t i = 0; i + 1 < points.size(); i += 2)
        if (points[i] != points[i + 1])
            r.pieces.emplace_back(points[i], points[i + 1]);
    return r;
}

// The item's half sizes: NC items half the tool, filled polygons none, other Gerber items half
// their aperture's two sizes.
void HalfSizes(CLayerTable& design, const CDbItem& item, int& hx, int& hy)
{
    // Stays at zero for a filled polygon, for a negative D-code and when there is no aperture
    // list, so such items are cut at the bare boundary.
    hx = hy = 0;
    if (item.IsNC()) {
        hx = hy = item.GetWidth() / 2;
        return;
    }
    if (item.GetType() == ITEM_POLY && IsFilledItem(static_cast<const CDbPoly&>(item)))
        return;
    if (CApertureList* list = design.GetApertureList(); list && item.GetDCodeValue() >= 0) {
        hx = list->GetWidth(item.GetDCodeValue()) / 2;
        hy = list->GetHeight(item.GetDCodeValue()) / 2;
    }
}

// A flash or a drill (and each hit of a drilled item) on the deleted side.
bool PointOnDeletedSide(const TPt<int>& loc, int hx, int hy, const tagCLIPWORK& w, bool inside, bool crossing)
{
    // The rectangle test looks at the location alone, against a box shifted by the half sizes.
    // With half sizes of 10, a box of 0 to 100 becomes -10 to 110 when crossing and 10 to 90
    // otherwise.
    if (w.rect) {
        const TRct<int> r = crossing ? Grown(w.box, hx, hy) : Grown(w.box, -hx, -hy);
        const bool in = loc.x >= r.x1 && loc.x <= r.x2 && loc.y >= r.y1 && loc.y <= r.y2;
        return inside ? in : !in;
    }
    tagCLIPWORK c = w;
    c.radius = crossing ? w.radius + std::max(hx, hy) : w.radius - std::max(hx, hy);
    const TPt<int> corners[4] = {{loc.x - hx, loc.y - hy}, {loc.x + hx, loc.y - hy}, {loc.x + hx, loc.y + hy},
                                 {loc.x - hx, loc.y + hy}};
    bool all = true, any = false;
    for (const TPt<int>& p : corners) {
        const bool in = c.Contains(p);
        all = all && in;
        any = any || in;
    }
    return inside ? all : !all;
}

class CClipRun {
public:
    CClipRun(CLayerTable& design, const TRct<int>& boundary, bool rectMode, bool inside, bool crossing)
        : m_design(design), m_boundary(boundary), m_rectMode(rectMode), m_inside(inside), m_crossing(crossing)
    {
    }

    // True when the item was cut or deleted.
    bool Clip(CLayer& layer, CDbItem& item, const tagCLIPWORK& w)
    {
        // Picks the handler by item type. The handlers answer false when they left the item alone,
        // and types not listed are never cut.
        switch (item.GetType()) {
        case ITEM_FLASH:
        case ITEM_DRILL: {
            int hx = 0, hy = 0;
            HalfSizes(m_design, item, hx, hy);
            if (PointOnDeletedSide(item.GetLocation(), hx, hy, w, m_inside, m_crossing))
                return Delete(layer, item);
            return false;
        }
        case ITEM_DRAW:
        case ITEM_SLOT:
            return ClipLine(layer, item, w);
        case ITEM_ARC:
            return ClipArc(layer, item, w);
        case ITEM_POLY:
            return ClipPoly(layer, static_cast<CDbPoly&>(item), w);
        // Texts and instances are not cut into parts: one that reaches this point goes whole, even
        // if only some of it is on the deleted side.
        case ITEM_TEXT:
        case ITEM_INSTANCE:
            return Delete(layer, item);
        case ITEM_DRILLED_CIRCLE:
        case ITEM_DRILLED_TEXT:
            return ClipHits(layer, item, w);
        case ITEM_MILL_PATH:
        case ITEM_MILL_CIRCLE:
            return ClipMill(layer, item);
        default:
            return false;
        }
    }

    bool Delete(CLayer& layer, CDbItem& item) { return layer.DeleteItem(&item, true, false, false); }

private:
    // A piece takes over the original's attributes: tool and plating for a slot, the D-code for a
    // draw, and flags, net and user data for both.
    bool AddLine(CLayer& layer, const CDbItem& item, const TPt<int>& a, const TPt<int>& b)
    {
        if (item.GetType() == ITEM_SLOT) {
            const auto& slot = static_cast<const CDbSlot&>(item);
            return layer.AddSlot(a, b, slot.GetTool(), slot.GetPlating(), item.GetFlags(), item.GetNet(),
                                 item.GetUserData(), true);
        }
        return layer.AddDraw(a, b, item.GetDCodeValue(), item.GetFlags(), item.GetNet(), item.GetUserData(), true);
    }

    bool ClipLine(CLayer& layer, CDbItem& item, const tagCLIPWORK& w)
    {
        const TLine<int> seg = item.GetSegment();
        const tagCLIPPIECES r = ClipSegmentAt(seg.p1, seg.p2, w, m_inside);
        if (r.unchanged)
            return false;
        // The pieces come first and the deletion last, because the pieces still read their
        // attributes from the original. With no pieces only the deletion remains.
        for (const TLine<int>& piece : r.pieces)
            AddLine(layer, item, piece.p1, piece.p2);
        return Delete(layer, item);
    }

    bool ClipArc(CLayer& layer, CDbItem& item, const tagCLIPWORK& w)
    {
        const auto& arc = static_cast<const CDbArc&>(item);
        const tagARCPIECES r = ClipArcAt(arc.GetStart(), arc.GetCentre(), arc.GetEnd(), arc.IsClockwise(), w, m_inside);
        if (r.unchanged)
            return false;
        for (const auto& [a, b] : r.pieces)
            layer.AddArc(a, arc.GetCentre(), b, arc.IsClockwise(), arc.GetDCode(), item.GetFlags(), item.GetNet(),
                         item.GetUserData(), true);
        return Delete(layer, item);
    }

    // A polyline walked edge by edge; the kept parts chained into new polylines.
    bool ClipPoly(CLayer& layer, CDbPoly& poly, const tagCLIPWORK& w)
    {
        const CPolygon* outline = poly.GetOutline();
        if (!outline) {
            LogAssume("Clip", 1115);
            return false;
        }
        if (IsFilledItem(poly))
            return ClipFilled(layer, poly, w);
        std::vector<std::vector<CPolyCrn>> chains;
        std::vector<CPolyCrn> current;
        bool cut = false;
        // Ends the current chain. A chain of fewer than two corners has no edge and is dropped;
        // clear gives the moved vector a known empty state for the next chain.
        const auto close = [&] {
            if (current.size() >= 2)
                chains.push_back(std::move(current));
            current.clear();
        };
        // Appends a kept edge, starting a new chain when the edge does not begin where the last
        // one ended. An arc is stored as its centre, marked as an arc corner, between its two end
        // corners.
        const auto keep = [&](const TPt<int>& a, const TPt<int>& b, bool arc, const TPt<int>& centre, bool cw) {
            if (!current.empty() && current.back().Loc() != a)
                close();
            if (current.empty())
                current.emplace_back(a, false, false);
            if (arc)
                current.emplace_back(centre, true, cw);
            current.emplace_back(b, false, false);
        };
        for (const tagPOLYEDGE& e : outline->GetEdges()) {
            if (e.arc) {
                const tagARCPIECES r = ClipArcAt(e.start, e.centre, e.end, e.cw, w, m_inside);
                if (r.unchanged) {
                    keep(e.start, e.end, true, e.centre, e.cw);
                    continue;
                }
                cut = true;
                // An edge deleted whole must break the chain itself. Otherwise a polyline that
                // leaves and returns to the same point would be joined there, since keep only
                // compares locations.
                if (r.pieces.empty())
                    close();
                for (const auto& [a, b] : r.pieces)
                    keep(a, b, true, e.centre, e.cw);
                continue;
            }
            const tagCLIPPIECES r = ClipSegmentAt(e.start, e.end, w, m_inside);
            if (r.unchanged) {
                keep(e.start, e.end, false, {}, false);
                continue;
            }
            cut = true;
            if (r.pieces.empty())
                close();
            for (const TLine<int>& piece : r.pieces)
                keep(piece.p1, piece.p2, false, {}, false);
        }
        // Nothing has been added to the layer up to here, so an uncut polyline stays exactly as it
        // was.
        if (!cut)
            return false;
        close();
        // Cutting the inside of x 40 to 60 out of the polyline (0,0), (100,0), (100,100) gives two
        // chains: (0,0), (40,0) and (60,0), (100,0), (100,100). Each becomes a clone of the
        // polyline with its outline replaced, which keeps the other attributes; voids and the
        // filled flag are removed.
        for (std::vector<CPolyCrn>& chain : chains) {
            std::unique_ptr<CDbItem> copy(poly.Clone());
            auto& piece = static_cast<CDbPoly&>(*copy);
            auto outlineCopy = std::make_unique<CPolygon>();
            for (const CPolyCrn& c : chain)
                outlineCopy->AddCrn(c);
            outlineCopy->SetFlagBits(POLY_RASTER, false);
            piece.DeleteVoids();
            piece.SetOutline(std::move(outlineCopy));
            piece.ClearFlag(kItemFilledFlag);
            layer.AddItem(copy.get(), SLOT_INDEXED, true, false);
        }
        return Delete(layer, poly);
    }

    // Inside subtracts the boundary from the item's polygons, Outside intersects them; what the
    // polygon library gives back replaces the item unless it is the item's one polygon again.
    bool ClipFilled(CLayer& layer, CDbPoly& poly, const tagCLIPWORK& w)
    {
        constexpr int kClipDepth = 6;
        const std::unique_ptr<CZandroPolyList> own = MakeItemPolyList(&poly, false);
        const std::unique_ptr<CZandroPolyList> bound = w.rect ? RctToPolyList(w.box)
                                                              : CircleToPolyList(w.centre, 2 * w.radius);
        const std::unique_ptr<CZandroPolyList> result(m_inside ? own->Subtract(bound.get(), kClipDepth)
                                                               : own->Intersection(bound.get(), kClipDepth));
        // One polygon in and one out with the same area counts as not cut, which spares an
        // untouched item from being replaced. The tolerance is relative, with a floor for small
        // areas: an area of 1,000,000 may differ by 0.001.
        if (result && own->NumPolys() == 1 && result->NumPolys() == 1 &&
            std::abs(result->Area() - own->Area()) <= 1e-9 * std::max(1.0, std::abs(own->Area())))
            return false;
        std::vector<std::unique_ptr<CDbItem>> pieces;
        PolyListToItems(pieces, result.get());
        // The new polygons do not come from a clone, so D-code, flags, net and user data are
        // copied over one by one.
        for (std::unique_ptr<CDbItem>& piece : pieces) {
            auto& p = static_cast<CDbPoly&>(*piece);
            p.SetDCode(poly.GetDCode());
            p.SetFlags(poly.GetFlags());
            p.SetNet(poly.GetNet());
            p.SetUserData(poly.GetUserData());
            layer.AddItem(piece.get(), SLOT_INDEXED, true, false);
        }
        return Delete(layer, poly);
    }

    bool ClipHits(CLayer& layer, CDbItem& item, const tagCLIPWORK& w)
    {
        const int h = item.GetWidth() / 2;
        const std::vector<TPt<int>> hits = DrillItemHits(item);
        std::vector<TPt<int>> kept;
        for (const TPt<int>& p : hits)
            if (!PointOnDeletedSide(p, h, h, w, m_inside, m_crossing))
                kept.push_back(p);
        // Equal counts mean no hit was lost, and the drilled item stays whole. Otherwise it is
        // broken up: of 10 hits with 3 on the deleted side, 7 single drills remain and the item
        // itself goes.
        if (kept.size() == hits.size())
            return false;
        const auto& nc = static_cast<const CDbNC&>(item);
        for (const TPt<int>& p : kept)
            layer.AddDrill(p, nc.GetTool(), nc.GetPlating(), item.GetFlags(), item.GetNet(), item.GetUserData(), true);
        return Delete(layer, item);
    }

    // A copy of the path (a mill circle as a path) cut by the path's own clip at the boundary,
    // which allows for the tool itself; it replaces the item while it still has segments.
    bool ClipMill(CLayer& layer, CDbItem& item)
    {
        std::unique_ptr<CDbItem> copy;
        // A mill circle is turned into a path first, because what remains after a cut need not be
        // a full circle.
        if (item.GetType() == ITEM_MILL_CIRCLE)
            copy = std::make_unique<CDbMillPath>(static_cast<const CDbMillCirc&>(item));
        else
            copy.reset(item.Clone());
        CMillPath* path = MillPathOf(copy.get());
        if (!path)
            return false;
        const int tool = item.GetWidth();
        // Uses the boundary as it was given, not the one ClipItems shifted by half the tool, as
        // the tool width is passed along and would otherwise count twice. Only the copy is cut, so
        // a clip that changes nothing leaves the item alone.
        const bool changed = m_rectMode ? path->ClipToWindow(m_boundary, tool, m_inside)
                                        : path->ClipToCircle(m_boundary, tool, m_inside);
        if (!changed)
            return false;
        if (!path->IsEmpty())
            layer.AddItem(copy.get(), SLOT_INDEXED, true, false);
        return Delete(layer, item);
    }

    CLayerTable& m_design;
    TRct<int> m_boundary;
    bool m_rectMode;
    bool m_inside;
    bool m_crossing;
};

// How near the item comes to the point, for the circle's first sieve: flashes and drills by
// location, draws and slots by their segment; other items are left to their handlers (0).
long long ClipReach(const CDbItem& item, const TPt<int>& p)
{
    switch (item.GetType()) {
    case ITEM_FLASH:
    case ITEM_DRILL:
        return ClipDistance(item.GetLocation(), p);
    case ITEM_DRAW:
    case ITEM_SLOT: {
        const TLine<int> s = item.GetSegment();
        const double dx = static_cast<double>(s.p2.x) - s.p1.x, dy = static_cast<double>(s.p2.y) - s.p1.y;
        const double len2 = dx * dx + dy * dy;
        // The foot of the perpendicular as a fraction of the segment, held to its ends. For (0,0)
        // to (100,0) and the point (130,40) it is 1.3, held to 1, so the distance is measured from
        // (100,0) and is 50. A segment of no length uses its first point instead of dividing by
        // zero.
        double t = len2 > 0 ? ((static_cast<double>(p.x) - s.p1.x) * dx + (static_cast<double>(p.y) - s.p1.y) * dy) / len2
                            : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        const double fx = s.p1.x + t * dx - p.x, fy = s.p1.y + t * dy - p.y;
        return static_cast<long long>(std::sqrt(fx * fx + fy * fy));
    }
    default:
        return 0;
    }
}

}  // namespace

// Crossing is the default: it holds unless the window bit is set.
bool ClipFilterCrossing(uint32_t mode) { return (mode & kSelectWindow) == 0; }

tagCLIPSETTINGS& ClipSettings()
{
    static CSessionValue<tagCLIPSETTINGS> settings(SessionTier::Commands, "commands.clipSettings");
    // The mode is checked at every access, so a stored value out of range falls back to the
    // rectangle before a caller sees it.
    if (settings->mode < kClipRect || settings->mode > kClipSize)
        settings->mode = kClipRect;
    return *settings;
}

// Takes the exact name, case included, or its number: "Diameter" and "2" both give 2, "diameter"
// gives -1. The position in the list is the mode, so the order must follow the mode values and
// match the list in ClipModeMacroName.
int ParseClipMode(const std::string& text)
{
    static const char* const names[] = {"Rectangular", "CenterRadius", "Diameter", "SizeCenter"};
    for (int i = 0; i < 4; ++i)
        if (text == names[i] || text == std::to_string(i))
            return i;
    return -1;
}

const char* ClipModeMacroName(int mode)
{
    static const char* const names[] = {"Rectangular", "CenterRadius", "Diameter", "SizeCenter"};
    return mode >= 0 && mode < 4 ? names[mode] : names[0];
}

void ResetClipMacroSettings()
{
    ClipSettings().inside = true;
    ClipSettings().mode = kClipRect;
}

// An unknown text returns -3 and leaves the stored mode as it was.
int SetClipMode(const std::string& text)
{
    const int mode = ParseClipMode(text);
    if (mode < 0)
        return -3;
    ClipSettings().mode = mode;
    return 0;
}

// Only the radius is stored, so an odd diameter loses a unit: 25 is kept as 12 and read back as
// 24.
void SetClipSize(int diameter) { ClipSettings().radius = diameter / 2; }
void SetClipInside(bool inside) { ClipSettings().inside = inside; }
int GetClipMode() { return ClipSettings().mode; }
int GetClipSize() { return ClipSettings().radius * 2; }
bool GetClipInside() { return ClipSettings().inside; }

// The two points mean opposite corners in any order, centre and rim, or the ends of a diameter; in
// the remaining mode the second point is the centre and the given radius counts. As a diameter,
// (0,0) and (100,0) give the centre (50,0), radius 50 and the box (0,-50) to (100,50).
TRct<int> ClipBoundary(int mode, const TPt<int>& p, const TPt<int>& q, int radius)
{
    TPt<int> c = q;
    long long r = radius;
    switch (mode) {
    case kClipRect:
        return TRct<int>(std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y));
    case kClipCenter:
        c = p;
        r = ClipDistance(p, q);
        break;
    case kClipDiameter:
        c = TPt<int>(static_cast<int>(std::lround((static_cast<double>(p.x) + q.x) / 2)),
                     static_cast<int>(std::lround((static_cast<double>(p.y) + q.y) / 2)));
        r = ClipDistance(p, c);
        break;
    default:
        break;
    }
    // The sums are made in 64 bits and held to the int range, so a large circle near the edge of
    // the coordinates does not wrap round.
    const auto at = [](long long v) { return static_cast<int>(std::clamp<long long>(v, -2147483647LL, 2147483647LL)); };
    return TRct<int>(at(c.x - r), at(c.y - r), at(c.x + r), at(c.y + r));
}

// Adding in 64 bits avoids overflow. For a box made as centre plus and minus radius the sum is
// even and the centre comes back exactly: 30 and 70 give 50.
TPt<int> ClipCircleCentre(const TRct<int>& b)
{
    return TPt<int>(static_cast<int>((static_cast<long long>(b.x1) + b.x2) / 2),
                    static_cast<int>((static_cast<long long>(b.y1) + b.y2) / 2));
}

// Read from the x extent alone, so the box has to be a square about the circle's centre.
int ClipCircleRadius(const TRct<int>& b) { return ClipCircleCentre(b).x - b.x1; }

// A cheap first test for the circle: what fits in this square is within the circle, apart from
// rounding. Radius 100 gives a half side of 71.
TRct<int> ClipInscribedSquare(const TRct<int>& b)
{
    const TPt<int> c = ClipCircleCentre(b);
    const int h = static_cast<int>(std::lround(ClipCircleRadius(b) * std::cos(M_PI / 4)));
    return TRct<int>(c.x - h, c.y - h, c.x + h, c.y + h);
}

std::vector<CDbItem*> ClipCandidates(CLayerTable& design, const CSelectFilter& filter, const TRct<int>& boundary,
                                     bool rectMode, bool inside)
{
    // The cells the scan goes by must cover what earlier clips and reads added.
    RefreshAllGrids(&design);
    CDbBrowse browse(filter);
    browse.owner = &design;
    const bool crossing = ClipFilterCrossing(filter.mode);
    browse.mode = (crossing ? FILTER_MODE_CROSSING : 0u) | (inside ? 0u : FILTER_MODE_OUTSIDE);
    if (filter.mode & kSelectGroup)
        browse.selectionState = 2;
    // When the outside of a circle is deleted, the scan goes by the inscribed square. The bounding
    // box would miss items lying in its corners, which are outside the circle but inside the box.
    const TRct<int> window = !rectMode && !inside ? ClipInscribedSquare(boundary) : boundary;
    CDbSelectedList found;
    browse.WindowScan(window, &found, false);
    const TRct<int> square = ClipInscribedSquare(boundary);
    const tagCLIPWORK circle = WorkOf(boundary, false);
    std::vector<CDbItem*> items;
    for (const CDbSelectedItem& s : found) {
        CDbItem* item = s.GetItem();
        if (!item)
            continue;
        if (!rectMode && inside) {
            const TRct<int> ext = item->GetExtents();
            // An item within the inscribed square is taken at once. For others a box test comes
            // first, then the distance: with radius 100 and half size 10, a flash at distance 108
            // is taken and one at 115 is not.
            if (!RectWithin(ext, square)) {
                const TPt<int>& c = circle.centre;
                const long long r = circle.radius;
                const bool centreIn = c.x >= ext.x1 && c.x <= ext.x2 && c.y >= ext.y1 && c.y <= ext.y2;
                const bool reaches = centreIn || (c.x >= ext.x1 - r && c.x <= ext.x2 + r && c.y >= ext.y1 - r &&
                                                  c.y <= ext.y2 + r);
                int hx = 0, hy = 0;
                HalfSizes(design, *item, hx, hy);
                if (!reaches || ClipReach(*item, c) > r + std::max(hx, hy))
                    continue;
            }
        } else if (!rectMode) {
            // Outside: what lies wholly within the circle stays.
            const TRct<int> ext = item->GetExtents();
            const TPt<int> corners[4] = {{ext.x1, ext.y1}, {ext.x2, ext.y1}, {ext.x2, ext.y2}, {ext.x1, ext.y2}};
            // A circle is convex, so when all four corners of the extents are in it, the whole
            // item is.
            if (std::all_of(std::begin(corners), std::end(corners), [&](const TPt<int>& p) { return circle.Contains(p); }))
                continue;
        }
        items.push_back(item);
    }
    return items;
}

// Returns how many items were cut or deleted, not how many pieces came of them. Null items and
// items without a layer are passed over.
int ClipItems(CLayerTable& design, const TRct<int>& boundary, bool rectMode, bool inside, bool crossing,
              const std::vector<CDbItem*>& items)
{
    CClipRun run(design, boundary, rectMode, inside, crossing);
    const TRct<int> test = rectMode ? boundary : ClipInscribedSquare(boundary);
    int changed = 0;
    for (CDbItem* item : items) {
        CLayer* layer = item ? LayerOfEditItem(design, *item) : nullptr;
        if (!layer)
            continue;
        int hx = 0, hy = 0;
        HalfSizes(design, *item, hx, hy);
        TRct<int> ext = item->GetExtents();
        TRct<int> work;
        if (inside) {
            ext = Grown(ext, hx, hy);
            // Wholly on the deleted side: the item goes without any cutting.
            if (RectWithin(ext, test)) {
                changed += run.Delete(*layer, *item) ? 1 : 0;
                continue;
            }
            // Only a rectangle allows this shortcut. For a circle the test box is the inscribed
            // square, and an item clear of the square may still reach the circle.
            if (rectMode && !RectTouches(ext, test))
                continue;
            // Cuts are made on centre lines, so the boundary is moved out by the half sizes. With
            // a boundary of 0 to 100 and a draw of width 10, a line from the left is cut at -5 and
            // its edge reaches 0. Deleting the outside moves the boundary in instead: the line
            // ends at 95 and its edge reaches 100.
            work = Grown(boundary, hx, hy);
        } else {
            ext = Grown(ext, -hx, -hy);
            if (RectWithin(ext, test))
                continue;
            if (rectMode && !RectTouches(ext, test)) {
                changed += run.Delete(*layer, *item) ? 1 : 0;
                continue;
            }
            work = Grown(boundary, -hx, -hy);
        }
        if (run.Clip(*layer, *item, WorkOf(work, rectMode)))
            ++changed;
    }
    return changed;
}

// Returns the text of the first problem found, the border layer before the clip layer, or an empty
// text when both pass. Layer numbers count from 0 here and from 1 in the messages: layer 0 is
// reported as 1.
std::string CClipToLayerJob::Validate(CLayerTable& design) const
{
    const int count = design.GetCount();
    const auto layerAt = [&](int n) { return n >= 0 && n < count ? design.GetLayer(n) : nullptr; };
    CLayer* border = layerAt(borderLayer);
    if (!border)
        return "Invalid border layer " + std::to_string(borderLayer + 1);
    if (!border->HasStorage() || border->IsEmpty(true))
        return "Border layer " + std::to_string(borderLayer + 1) + " is empty";
    CLayer* clip = layerAt(clipLayer);
    if (!clip)
        return "Invalid clip layer " + std::to_string(clipLayer + 1);
    // The type limits hold for the layer to be clipped only; the border layer just has to exist
    // and hold something.
    if (clip->Type == LT_NC || clip->Type == LT_COMPOSITE || clip->Type == LT_VSCORE || clip->Type == LT_EXTERNAL_NET)
        return "Clip layer " + std::to_string(clipLayer + 1) + " is an invalid layer type";
    if (!clip->HasStorage() || clip->IsEmpty(true))
        return "Clip layer " + std::to_string(clipLayer + 1) + " is empty";
    return {};
}
