// Clip to Polyline: the data of one layer cut at the areas of a border layer's polygons.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "commands/add/Clip.h"
#include "commands/edit/EditRun.h"
#include "commands/edit/Undo.h"
#include "core/Exceptions.h"
#include "fab/ItemPolys.h"
#include "fab/PolyItemConvert.h"
#include "geom/Intersect.h"
#include "geom/Polygon.h"
#include "geom/PointOps.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTextSink.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/ArcItem.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "model/TextItem.h"

// One edge of a chain: a line, or an arc about its centre.
struct CClipEdge {
    TPt<int> start;
    TPt<int> end;
    // Read for arcs alone; a line leaves it at its default.
    TPt<int> centre;
    bool arc = false;
    bool cw = false;
};

// One region to clip at. It owns its polygon, keeps the bounding box for a cheap first test, and
// caches the outline as edges, the form in which strokes are intersected with it.
struct CClipArea {
    std::unique_ptr<CZandroPoly> poly;
    TRct<int> box;
    std::vector<CClipEdge> outline;
    bool outlineBuilt = false;

    // The edges of the area's outline and voids, made on first use.
    const std::vector<CClipEdge>& Outline()
    {
        if (outlineBuilt)
            return outline;
        // Set before the conversion, so a polygon that yields no item leaves an empty outline and
        // is not converted again on each call. Strokes then get no cuts and are judged by their
        // mid points alone.
        outlineBuilt = true;
        const std::unique_ptr<CDbPoly> shape = PolyToPolyItem(poly.get());
        if (!shape)
            return outline;
        const auto addContour = [this](const CPolygon* contour) {
            if (!contour)
                return;
            for (const tagPOLYEDGE& e : contour->GetEdges())
                outline.push_back({e.start, e.end, e.centre, e.arc, e.cw});
        };
        addContour(shape->GetOutline());
        if (auto* voids = shape->GetVoids())
            for (const auto& v : *voids)
                addContour(v.get());
        return outline;
    }
    // Any answer but outside counts as held, so a doubtful point goes to the inside.
    bool Holds(const TPt<int>& p) const { return poly->PointIn(CZandroPt(p.x, p.y)) != Zandro_OUTSIDE; }
};

namespace {

constexpr int kClipLayerDepth = 6;
constexpr double kTwoPi = 6.283185307179586;

TPt<int> RoundedPt(double x, double y)
{
    // lround rounds halves away from zero on both sides of the origin (2.5 to 3, -2.5 to -3),
    // where a plain cast would pull every coordinate towards zero.
    return TPt<int>(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
}

double EdgeRadius(const CClipEdge& e) { return std::hypot(double(e.start.x - e.centre.x), double(e.start.y - e.centre.y)); }

// The arc's sweep, positive, in radians; a closed arc is a whole circle.
double EdgeSweep(const CClipEdge& e)
{
    const double a0 = std::atan2(double(e.start.y - e.centre.y), double(e.start.x - e.centre.x));
    const double a1 = std::atan2(double(e.end.y - e.centre.y), double(e.end.x - e.centre.x));
    // The difference is taken in the direction of travel and then brought above zero: from 90 to 0
    // degrees it is 90 clockwise, but -90 counter-clockwise, which becomes 270. Equal angles give
    // 0 and so a full turn.
    double s = e.cw ? a0 - a1 : a1 - a0;
    while (s <= 0)
        s += kTwoPi;
    while (s > kTwoPi)
        s -= kTwoPi;
    return s;
}

double EdgeLength(const CClipEdge& e)
{
    if (e.arc)
        return EdgeSweep(e) * EdgeRadius(e);
    return std::hypot(double(e.end.x - e.start.x), double(e.end.y - e.start.y));
}

// The point at path distance d from the start (negative: before it, past the length: beyond the end).
TPt<int> EdgePointAt(const CClipEdge& e, double d)
{
    if (e.arc) {
        const double r = EdgeRadius(e);
        if (r <= 0)
            return e.start;
        const double a0 = std::atan2(double(e.start.y - e.centre.y), double(e.start.x - e.centre.x));
        // Path distance over radius is the angle to travel, so with radius 100 a distance of 50
        // turns half a radian. A negative distance runs backwards past the start.
        const double a = a0 + (e.cw ? -1.0 : 1.0) * d / r;
        return RoundedPt(e.centre.x + r * std::cos(a), e.centre.y + r * std::sin(a));
    }
    const double len = EdgeLength(e);
    if (len <= 0)
        return e.start;
    return RoundedPt(e.start.x + (e.end.x - e.start.x) * d / len, e.start.y + (e.end.y - e.start.y) * d / len);
}

// Moves the ends along the path: positive lengthens, negative shortens.
CClipEdge EdgeStretched(const CClipEdge& e, double atStart, double atEnd)
{
    CClipEdge r = e;
    const double len = EdgeLength(e);
    // Both ends are measured on the untouched edge e, so moving the start does not shift where the
    // end lands. A line from x = 0 to 100 stretched by 10 and 10 runs from -10 to 110. An edge
    // without length has no direction and stays put.
    r.start = EdgePointAt(e, -atStart);
    r.end = EdgePointAt(e, len + atEnd);
    return r;
}

TPt<int> EdgeMid(const CClipEdge& e)
{
    if (e.arc)
        return ArcMidPoint(e.start, e.centre, e.end, e.cw);
    // Widened to double before adding, since the sum of two large coordinates could overflow an
    // int.
    return RoundedPt((double(e.start.x) + e.end.x) / 2.0, (double(e.start.y) + e.end.y) / 2.0);
}

// Where along the edge a point on it lies, for ordering crossings from the start.
double EdgePosition(const CClipEdge& e, const TPt<int>& p)
{
    if (e.arc) {
        CClipEdge part = e;
        part.end = p;
        // At the start itself EdgeSweep would report a full turn, which would sort that point last
        // instead of first. Arcs give radians and lines a distance, so only positions on the same
        // edge may be compared.
        return p == e.start ? 0.0 : EdgeSweep(part);
    }
    return std::hypot(double(p.x - e.start.x), double(p.y - e.start.y));
}

// Both axes must be closer than 5 units: an offset of (4, 4) is near, (5, 0) is not.
bool NearEnd(const TPt<int>& p, const TPt<int>& end) { return std::abs(p.x - end.x) < 5 && std::abs(p.y - end.y) < 5; }

std::vector<TPt<int>> EdgeCrossings(const CClipEdge& a, const CClipEdge& b)
{
    TPt<int> p1, p2;
    int n = 0;
    if (!a.arc && !b.arc)
        n = SegmentIntersection(a.start, a.end, b.start, b.end, p1) ? 1 : 0;
    else if (!a.arc)
        n = SegmentArcIntersection(a.start, a.end, b.start, b.centre, b.end, b.cw, p1, p2);
    else if (!b.arc)
        n = SegmentArcIntersection(b.start, b.end, a.start, a.centre, a.end, a.cw, p1, p2);
    else
        n = ArcArcIntersection(a.start, a.centre, a.end, a.cw, b.start, b.centre, b.end, b.cw, p1, p2);
    std::vector<TPt<int>> out;
    for (int i = 0; i < std::min(n, 2); ++i) {
        const TPt<int>& p = i == 0 ? p1 : p2;
        // Crossings at a's own ends would split off slivers with next to no length, and a piece
        // that was just cut would be cut again where it meets the outline. The ends of b are not
        // tested.
        if (!NearEnd(p, a.start) && !NearEnd(p, a.end))
            out.push_back(p);
    }
    // SplitAtArea walks the crossings from the start of a, so two of them must come in that order.
    if (out.size() == 2 && EdgePosition(a, out[1]) < EdgePosition(a, out[0]))
        std::swap(out[0], out[1]);
    return out;
}

struct tagSIDEDEDGE {
    CClipEdge edge;
    bool inside = false;
};

// The edge cut at every crossing with the area's outline, each piece marked by its mid point.
std::vector<tagSIDEDEDGE> SplitAtArea(const CClipEdge& edge, CClipArea& area)
{
    // Starts as the whole edge; each outline edge then cuts every piece made so far, so the list
    // stays in path order. Pieces are copies that differ in their ends alone, which keeps an arc's
    // centre and direction. An edge whose ends coincide is not cut, only judged.
    std::vector<CClipEdge> pieces{edge};
    if (edge.start != edge.end)
        for (const CClipEdge& o : area.Outline()) {
            std::vector<CClipEdge> next;
            for (const CClipEdge& piece : pieces) {
                TPt<int> from = piece.start;
                for (const TPt<int>& p : EdgeCrossings(piece, o)) {
                    CClipEdge part = piece;
                    part.start = from;
                    part.end = p;
                    next.push_back(part);
                    from = p;
                }
                CClipEdge last = piece;
                last.start = from;
                next.push_back(last);
            }
            pieces = std::move(next);
        }
    std::vector<tagSIDEDEDGE> out;
    // After the cuts a piece should not change sides between its ends, so one point decides for
    // all of it. The mid point is used because the ends lie on the outline, where the answer would
    // be arbitrary.
    for (const CClipEdge& piece : pieces)
        out.push_back({piece, area.Holds(EdgeMid(piece))});
    return out;
}

enum class ClipSide { Inside, Outside, Kept, Split };

class CClipToLayerRun {
public:
    CClipToLayerRun(CLayerTable& design, CLayer& layer, const CClipToLayerJob& job)
        : m_design(design), m_layer(layer), m_job(job)
    {
    }

    // Splits the item against the area: whole (Inside, Outside, Kept), or deleted and its new
    // pieces put into the lists.
    ClipSide Split(CDbItem& item, CClipArea& area, std::vector<CDbItem*>& in, std::vector<CDbItem*>& out)
    {
        const TRct<int> ext = item.GetExtents();
        // Boxes that cannot meet settle most of the work without polygon operations. Boxes that
        // just touch go on to the full test.
        if (ext.x2 < area.box.x1 || ext.x1 > area.box.x2 || ext.y2 < area.box.y1 || ext.y1 > area.box.y2)
            return ClipSide::Outside;
        const std::unique_ptr<CZandroPolyList> own = MakeItemPolyList(&item, false);
        // Without a shape there is nothing to compare, so the item is left as it is.
        if (own->IsEmpty())
            return ClipSide::Kept;
        CZandroPolyList whole(*area.poly);
        const std::unique_ptr<CZandroPolyList> rest(whole.Subtract(own.get(), kClipLayerDepth));
        // The item is cut out of the area, not the area out of the item. An item wholly within
        // punches one void for each of its polygons: a single flash in an area without voids
        // leaves one polygon with one void. An item that breaks the outline does not give that
        // count and goes on to the cuts below.
        if (rest && rest->NumPolys() == 1 && rest->GetFirstPoly()->NumVoids() == own->NumPolys())
            return ClipSide::Inside;
        // The area lost nothing, so the item lies clear of it although the boxes overlap, as
        // beside a slanted edge.
        if (rest && rest->Equal(whole, 10))
            return ClipSide::Outside;
        switch (item.GetType()) {
        case ITEM_DRAW: {
            const TLine<int> seg = item.GetSegment();
            return SplitStroke(item, {seg.p1, seg.p2, {}, false, false}, area, in, out);
        }
        case ITEM_ARC: {
            const auto& arc = static_cast<const CDbArc&>(item);
            return SplitStroke(item, {arc.GetStart(), arc.GetEnd(), arc.GetCentre(), true, arc.IsClockwise()}, area,
                               in, out);
        }
        case ITEM_POLY: {
            auto& poly = static_cast<CDbPoly&>(item);
            return IsFilledItem(poly) ? SplitFilled(poly, *own, area, in, out) : SplitPolyline(poly, area, in, out);
        }
        case ITEM_TEXT:
            return SplitText(static_cast<CDbText&>(item), area, in, out);
        // Types without a cut of their own, flashes among them, stay whole when they straddle the
        // outline.
        default:
            return ClipSide::Kept;
        }
    }

private:
    int ApertureSize(int dcode) const
    {
        CApertureList* list = m_design.GetApertureList();
        if (!list || dcode < 0)
            return 0;
        // The larger side stands for the width in every direction. With no aperture list or a
        // negative code the size is 0, and strokes are then cut without a gap.
        return std::max(list->GetWidth(dcode), list->GetHeight(dcode));
    }

    // The stroke's pieces after the cut, each shortened by half the aperture at both ends; those
    // too short for the aperture plus the minimum size dropped. hasIn and hasOut tell the sides
    // the cut found before any was dropped.
    std::vector<tagSIDEDEDGE> StrokePieces(CClipEdge edge, int size, CClipArea& area, bool& hasIn, bool& hasOut) const
    {
        const double half = size / 2.0;
        // An arc this short is reduced to its start point, which SplitAtArea does not cut, so it
        // falls wholly on the side where it starts.
        if (edge.arc && EdgeLength(edge) < size + m_job.minSize)
            edge = {edge.start, edge.start, {}, false, false};
        else
            edge = EdgeStretched(edge, half, half);
        // With an aperture of 10, a draw from x = 0 to 100 is first stretched to -5 to 105, so
        // that its reach counts. An area edge at x = 50 gives -5 to 50 and 50 to 105; shortened
        // again they become 0 to 45 and 55 to 100, so the strokes' ends just reach the cut and the
        // outer ends are back where they were.
        std::vector<tagSIDEDEDGE> kept;
        hasIn = hasOut = false;
        for (const tagSIDEDEDGE& piece : SplitAtArea(edge, area)) {
            (piece.inside ? hasIn : hasOut) = true;
            // Tested on the stretched piece: shortening takes a full size off it, so what remains
            // is at least minSize long.
            if (EdgeLength(piece.edge) < size + m_job.minSize)
                continue;
            kept.push_back({EdgeStretched(piece.edge, -half, -half), piece.inside});
        }
        return kept;
    }

    void AddStroke(const CDbItem& item, int dcode, const CClipEdge& e, bool inside, std::vector<CDbItem*>& in,
                   std::vector<CDbItem*>& out)
    {
        // The item supplies flags, net and user data, while the aperture comes separately because
        // the strokes of a text carry their own code.
        const bool added = e.arc ? m_layer.AddArc(e.start, e.centre, e.end, e.cw, dcode, item.GetFlags(),
                                                   item.GetNet(), item.GetUserData(), true)
                                 : m_layer.AddDraw(e.start, e.end, dcode, item.GetFlags(), item.GetNet(),
                                                   item.GetUserData(), true);
        if (added)
            if (CDbItem* piece = m_layer.GetLastItem())
                (inside ? in : out).push_back(piece);
    }

    ClipSide SplitStroke(CDbItem& item, const CClipEdge& edge, CClipArea& area, std::vector<CDbItem*>& in,
                         std::vector<CDbItem*>& out)
    {
        const int dcode = item.GetDCodeValue();
        bool hasIn = false, hasOut = false;
        const std::vector<tagSIDEDEDGE> pieces = StrokePieces(edge, ApertureSize(dcode), area, hasIn, hasOut);
        // The polygon test in Split saw the full width, but here the centre line decides: a stroke
        // that only brushes the area with its side is not cut and goes whole to one list.
        if (!hasIn)
            return ClipSide::Outside;
        if (!hasOut)
            return ClipSide::Inside;
        for (const tagSIDEDEDGE& p : pieces)
            AddStroke(item, dcode, p.edge, p.inside, in, out);
        // Deleted last, as AddStroke still reads from it. When every piece was too short, the item
        // goes with nothing in its place.
        m_layer.DeleteItem(&item, true, false, false);
        return ClipSide::Split;
    }

    // Shortens the chain by d along its path from the front (or the back), dropping edges it passes.
    static void TrimChain(std::vector<CClipEdge>& chain, double d, bool front)
    {
        // The distance carries over from edge to edge: trimming 10 from edges of 4 and 20 drops
        // the first and takes the other 6 off the second, leaving 14. An edge exactly as long as
        // the rest is dropped too.
        while (d > 0 && !chain.empty()) {
            CClipEdge& e = front ? chain.front() : chain.back();
            const double len = EdgeLength(e);
            if (len > d) {
                e = front ? EdgeStretched(e, -d, 0) : EdgeStretched(e, 0, -d);
                return;
            }
            d -= len;
            if (front)
                chain.erase(chain.begin());
            else
                chain.pop_back();
        }
    }

    ClipSide SplitPolyline(CDbPoly& poly, CClipArea& area, std::vector<CDbItem*>& in, std::vector<CDbItem*>& out)
    {
        const CPolygon* outline = poly.GetOutline();
        if (!outline) {
            LogAssume("Clip", 1115);
            return ClipSide::Kept;
        }
        std::vector<CClipEdge> edges;
        for (const tagPOLYEDGE& e : outline->GetEdges())
            edges.push_back({e.start, e.end, e.centre, e.arc, e.cw});
        if (edges.empty())
            return ClipSide::Kept;
        const int size = ApertureSize(poly.GetDCodeValue());
        const double half = size / 2.0;
        // Only the two outer ends get the aperture's reach; stretching the inner corners would
        // pull neighbouring edges apart and the chains could not be joined.
        edges.front() = EdgeStretched(edges.front(), half, 0);
        edges.back() = EdgeStretched(edges.back(), 0, half);
        // Index 1 holds the inside chains, 0 the outside ones.
        std::vector<std::vector<CClipEdge>> chains[2];
        bool has[2] = {false, false};
        for (const CClipEdge& e : edges)
            for (const tagSIDEDEDGE& piece : SplitAtArea(e, area)) {
                const int side = piece.inside ? 1 : 0;
                has[side] = true;
                bool joined = false;
                for (std::vector<CClipEdge>& chain : chains[side]) {
                    // Pieces join when their end points match exactly, which holds for both sides
                    // of an uncut corner because neither end was moved. A cut changes the side, so
                    // the next piece there starts or extends a chain in the other list.
                    if (chain.back().end == piece.edge.start) {
                        chain.push_back(piece.edge);
                        joined = true;
                    } else if (chain.front().start == piece.edge.end) {
                        chain.insert(chain.begin(), piece.edge);
                        joined = true;
                    }
                    if (joined)
                        break;
                }
                if (!joined)
                    chains[side].push_back({piece.edge});
            }
        if (!has[1])
            return ClipSide::Outside;
        if (!has[0])
            return ClipSide::Inside;
        for (int side = 0; side < 2; ++side)
            for (std::vector<CClipEdge>& chain : chains[side]) {
                double length = 0;
                for (const CClipEdge& e : chain)
                    length += EdgeLength(e);
                // The whole chain is measured, not each edge, so short edges survive within a long
                // chain. It must be longer than what the two trims take off.
                if (length <= size + m_job.minSize)
                    continue;
                TrimChain(chain, half, true);
                TrimChain(chain, half, false);
                if (chain.empty())
                    continue;
                auto corners = std::make_unique<CPolygon>();
                corners->AddCrn(chain.front().start);
                for (const CClipEdge& e : chain) {
                    // An arc is stored as its centre, marked as such with its direction, between
                    // the two end corners.
                    if (e.arc)
                        corners->AddCrn(e.centre, true, e.cw);
                    corners->AddCrn(e.end);
                }
                corners->SetFlagBits(POLY_RASTER, false);
                corners->SetFlagBits(POLY_CLOSED, false);
                // The clone brings the polyline's other properties along; outline, voids and the
                // filled flag are replaced so that the piece is an open stroke.
                std::unique_ptr<CDbItem> copy(poly.Clone());
                auto& piece = static_cast<CDbPoly&>(*copy);
                piece.DeleteVoids();
                piece.SetOutline(std::move(corners));
                piece.ClearFlag(kItemFilledFlag);
                // The clone is freed at the end of this pass, so the lists must take the pointer
                // that the layer gives back.
                if (m_layer.AddItem(copy.get(), SLOT_INDEXED, true, false))
                    if (CDbItem* added = m_layer.GetLastItem())
                        (side ? in : out).push_back(added);
            }
        m_layer.DeleteItem(&poly, true, false, false);
        return ClipSide::Split;
    }

    void AddPolys(const CDbPoly& poly, const CZandroPolyList* list, std::vector<CDbItem*>& to)
    {
        std::vector<std::unique_ptr<CDbItem>> pieces;
        PolyListToItems(pieces, list);
        for (std::unique_ptr<CDbItem>& item : pieces) {
            const TRct<int> ext = item->GetExtents();
            // Either side of the box being too small drops the piece, so a long sliver goes as
            // well. With a minimum of 0 only boxes without width or height are dropped.
            if (ext.x2 - ext.x1 <= m_job.minSize || ext.y2 - ext.y1 <= m_job.minSize)
                continue;
            auto& p = static_cast<CDbPoly&>(*item);
            p.SetDCode(poly.GetDCode());
            p.SetFlags(poly.GetFlags());
            p.SetNet(poly.GetNet());
            p.SetUserData(poly.GetUserData());
            if (m_layer.AddItem(item.get(), SLOT_INDEXED, true, false))
                if (CDbItem* added = m_layer.GetLastItem())
                    to.push_back(added);
        }
    }

    ClipSide SplitFilled(CDbPoly& poly, const CZandroPolyList& own, CClipArea& area, std::vector<CDbItem*>& in,
                         std::vector<CDbItem*>& out)
    {
        // Both parts are computed before the layer is touched, so a polygon found to lie on one
        // side goes back whole and keeps its identity.
        const std::unique_ptr<CZandroPolyList> common(own.Intersection(area.poly.get(), kClipLayerDepth));
        if (!common || common->IsEmpty())
            return ClipSide::Outside;
        const std::unique_ptr<CZandroPolyList> rest(own.Subtract(area.poly.get(), kClipLayerDepth));
        if (!rest || rest->IsEmpty())
            return ClipSide::Inside;
        AddPolys(poly, common.get(), in);
        AddPolys(poly, rest.get(), out);
        m_layer.DeleteItem(&poly, true, false, false);
        return ClipSide::Split;
    }

    ClipSide SplitText(CDbText& text, CClipArea& area, std::vector<CDbItem*>& in, std::vector<CDbItem*>& out)
    {
        const CScratchLayer strokes =
            StrokeTextToLayer(text, text.GetLocation(), text.GetDCodeValue(), &m_design);
        if (!strokes || !strokes->HasStorage())
            return ClipSide::Kept;
        struct tagTEXTPIECE {
            int dcode;
            tagSIDEDEDGE piece;
        };
        // Pieces are collected first and added only when the text as a whole has both sides. A
        // text whose letters all lie on one side thus stays a text instead of becoming strokes.
        std::vector<tagTEXTPIECE> pieces;
        bool anyIn = false, anyOut = false;
        for (CDbItem* s : LiveItemsOf(*strokes)) {
            CClipEdge edge;
            if (s->GetType() == ITEM_DRAW) {
                const TLine<int> seg = s->GetSegment();
                edge = {seg.p1, seg.p2, {}, false, false};
            } else if (s->GetType() == ITEM_ARC) {
                const auto& arc = static_cast<const CDbArc&>(*s);
                edge = {arc.GetStart(), arc.GetEnd(), arc.GetCentre(), true, arc.IsClockwise()};
            } else {
                continue;
            }
            const int dcode = s->GetDCodeValue();
            bool hasIn = false, hasOut = false;
            for (const tagSIDEDEDGE& p : StrokePieces(edge, ApertureSize(dcode), area, hasIn, hasOut))
                pieces.push_back({dcode, p});
            anyIn |= hasIn;
            anyOut |= hasOut;
        }
        if (!anyIn)
            return ClipSide::Outside;
        if (!anyOut)
            return ClipSide::Inside;
        for (const tagTEXTPIECE& p : pieces)
            AddStroke(text, p.dcode, p.piece.edge, p.piece.inside, in, out);
        m_layer.DeleteItem(&text, true, false, false);
        return ClipSide::Split;
    }

    // Held by reference, so design, layer and job must outlive the run.
    CLayerTable& m_design;
    CLayer& m_layer;
    const CClipToLayerJob& m_job;
};

}  // namespace

bool BuildClipAreas(CLayerTable& design, CClipToLayerJob& job)
{
    job.areas.clear();
    CLayer* border = design.GetLayer(job.borderLayer);
    if (!border || !border->HasStorage())
        return false;
    CZandroPolyList all;
    for (CDbItem* item : LiveItemsOf(*border)) {
        if (item->GetType() != ITEM_POLY)
            continue;
        const std::unique_ptr<CZandroPolyList> own = MakeItemPolyList(item, false);
        // Pop hands the polygon over and Add passes it on to the merged list, which then owns it.
        while (CZandroPoly* p = own->Pop()) {
            p->DeleteVoids();
            all.Add(p);
        }
    }
    if (all.IsEmpty())
        return false;
    all.FlattenBXData();
    std::unique_ptr<CZandroPolyList> sized;
    // With a size of 0 no sized list is made and the merged polygons are used directly.
    if (job.size != 0)
        sized.reset(all.Size(job.outside ? job.size : -job.size, kClipLayerDepth));
    CZandroPolyList& areas = sized ? *sized : all;
    while (CZandroPoly* p = areas.Pop()) {
        auto area = std::make_shared<CClipArea>();
        area->poly.reset(p);
        // Degenerate and negative polygons are freed here with their area; the pointer already
        // belongs to it.
        if (area->poly->IsDegenerate() || area->poly->IsNeg())
            continue;
        // Taken after sizing, so that the box test in Split fits the polygon actually used.
        area->box = RctFromZandroRect(area->poly->BBox());
        job.areas.push_back(std::move(area));
    }
    return !job.areas.empty();
}

void RunClipToLayer(CLayerTable& design, CClipToLayerJob& job)
{
    CLayer* layer = design.GetLayer(job.clipLayer);
    if (!layer || !layer->HasStorage())
        return;
    char text[128];
    std::snprintf(text, sizeof text, "Clipping data on layer %d to polygons/polylines on layer %d", job.clipLayer + 1,
                  job.borderLayer + 1);
    SetPrompt("Clip to Polyline", text);
    SetBusy(true, false);
    // Ends the busy state and the prompt on every way out, also when the polygon library throws.
    // It is declared before the undo frame and so runs after that has closed.
    struct tagBUSYEND {
        ~tagBUSYEND()
        {
            SetBusy(false, false);
            SetPrompt(nullptr, nullptr);
        }
    } busyEnd;
    CUndoFrameScope frame("Clip to Polyline");
    CClipToLayerRun run(design, *layer, job);
    std::vector<CDbItem*> carry;
    // The items are gathered before any cut, because Split adds to and deletes from this same
    // layer. The range test relies on the order of the type constants.
    for (CDbItem* item : LiveItemsOf(*layer))
        if (item->GetType() >= ITEM_FLASH && item->GetType() <= ITEM_TEXT)
            carry.push_back(item);
    std::vector<CDbItem*> inside;
    // What one area leaves outside is tried against the next, and what it takes inside is settled.
    // A draw across two areas is cut by the first, and its outer pieces are then cut by the
    // second. At the end carry holds what lies in no area.
    for (const std::shared_ptr<CClipArea>& area : job.areas) {
        std::vector<CDbItem*> next;
        for (CDbItem* item : carry)
            switch (run.Split(*item, *area, inside, next)) {
            case ClipSide::Inside:
                inside.push_back(item);
                break;
            case ClipSide::Outside:
                next.push_back(item);
                break;
            case ClipSide::Kept:
                // Into the list that stays.
                (job.outside ? inside : next).push_back(item);
                break;
            // The item is already deleted and its pieces are in the lists, so its pointer must not
            // be carried on.
            case ClipSide::Split:
                break;
            }
        carry = std::move(next);
    }
    // Deleting waits until all areas are done, since only then is it known that an item lies
    // outside every one of them.
    for (CDbItem* item : job.outside ? carry : inside)
        layer->DeleteItem(item, true, false, false);
    // Frees the polygons now; another run of the same job needs BuildClipAreas first.
    job.areas.clear();
}

bool ClipToBorderPolygons(bool outside, int size, int borderLayer, int clipLayer, int minSize, std::string& text)
{
    text.clear();
    CLayerTable* design = GetLayerTable();
    if (!design) {
        text = "Invalid border layer " + std::to_string(borderLayer + 1);
        return false;
    }
    CClipToLayerJob job;
    job.outside = outside;
    job.size = size;
    job.borderLayer = borderLayer;
    job.clipLayer = clipLayer;
    job.minSize = minSize;
    text = job.Validate(*design);
    if (!text.empty())
        return false;
    // Building the areas and cutting both call the polygon library, so both stand inside the try.
    try {
        if (!BuildClipAreas(*design, job)) {
            // The macro caller puts its line in front.
            text = "No valid clip areas on border layer " + std::to_string(borderLayer + 1);
            return false;
        }
        RunClipToLayer(*design, job);
    } catch (const CZandroException& e) {
        text = e.HasReason() ? e.GetReason() : "Unknown Zandro Exception";
        return false;
    }
    return true;
}
