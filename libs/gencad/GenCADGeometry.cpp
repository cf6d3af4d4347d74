// Feature lists to vertex chains, polygons and outline shapes.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "libs/gencad/GenCADImportSupport.h"
#include "libs/gencad/GenCADImporter.h"
#include "libs/gencad/GenCADReader.h"
#include "pxdb/Domain.h"
#include "pxdb/Geometry.h"
#include "pxdb/Layers.h"

namespace ambery {

using namespace importdetail;

namespace {

// Compares the exact class name; the static casts in this file rely on it.
bool IsClass(const CGenCADFeature* f, const char* name) { return std::strcmp(f->GetClassName(), name) == 0; }

// Casts without clamping, so the end points must already lie within the int range.
TPt<int> Narrow(const TPt<long long>& p) { return TPt<int>((int)p.x, (int)p.y); }

}  // namespace

// Collects the stretch of features from start on that share track, fill and layer and touch one
// after the other. False means start lies outside the list, and the run is then empty. On true it
// holds at least the feature at start, and the caller can go on at start plus the run's size.
bool GetFeatureRun(const CGenCADFeaturePointerArray& features, int start, std::vector<const CGenCADFeature*>& run)
{
    run.clear();
    if (start < 0 || start >= features.GetCount())
        return false;
    const CGenCADFeature* h = features[start];
    for (int j = start; j < features.GetCount(); ++j) {
        const CGenCADFeature* f = features[j];
        if (f->m_track != h->m_track || f->IsFilled() != h->IsFilled() || f->m_layer != h->m_layer)
            break;
        if (j > start) {
            TPt<long long> prevEnd, s, e;
            features[j - 1]->GetEnd(prevEnd);
            f->GetStart(s);
            f->GetEnd(e);
            // A feature may be stored in either direction: after a line ending at (10,0), one from
            // (20,0) to (10,0) still belongs to the run.
            if (!(prevEnd == s) && !(prevEnd == e))
                break;
        }
        run.push_back(f);
    }
    return true;
}

void MakeVertexArrays(const CGenCADFeaturePointerArray& features, CVertexArrayArray& out)
{
    std::vector<const CGenCADFeature*> list;
    list.reserve((std::size_t)features.GetCount());
    for (int i = 0; i < features.GetCount(); ++i)
        list.push_back(features[i]);
    MakeVertexArrays(list, out);
}

// Strings features together into vertex chains, where p is the loose end of the current chain. An
// arc is stored as an entry holding its centre, between the plain corners it starts and ends on.
// Lines and arcs are turned round where needed to continue from p; circles and rectangles form
// closed chains of their own. Features of other classes add nothing and do not break a chain.
void MakeVertexArrays(const std::vector<const CGenCADFeature*>& features, CVertexArrayArray& out)
{
    out.clear();
    CVertexArray chain;
    TPt<int> p;
    auto flush = [&] {
        out.push_back(chain);
        chain = CVertexArray();
    };
    auto plain = [&](TPt<int> at) { chain.corners.push_back(CVertex{at, false, false}); };
    for (std::size_t k = 0; k < features.size(); ++k) {
        const CGenCADFeature* f = features[k];
        TPt<long long> s64, e64;
        f->GetStart(s64);
        f->GetEnd(e64);
        const TPt<int> s = Narrow(s64), e = Narrow(e64);
        if (IsClass(f, "CGenCADArc")) {
            const auto* arc = static_cast<const CGenCADArc*>(f);
            // Neither end meets the loose end, so the current chain is complete and a new one
            // begins.
            if (!chain.corners.empty() && !(s == p) && !(e == p))
                flush();
            if (chain.corners.empty()) {
                chain.boardOutline = f->IsBoardOutline();
                // The first arc has no loose end to follow, so the next feature decides its
                // direction. For an arc from (0,0) to (10,0), a next line starting at (10,0) keeps
                // that order; one starting at (0,0) makes the chain begin at (10,0) and travel the
                // arc backwards. With no line or arc next, it begins at its start.
                const CGenCADFeature* next = k + 1 < features.size() ? features[k + 1] : nullptr;
                bool fromEnd = false;
                if (next && (IsClass(next, "CGenCADArc") || IsClass(next, "CGenCADLine"))) {
                    TPt<long long> ns;
                    next->GetStart(ns);
                    fromEnd = !(ns == e64);
                }
                p = fromEnd ? e : s;
                plain(p);
            }
            const TPt<int> centre(arc->xc, arc->yc);
            if (s == p) {
                chain.corners.push_back(CVertex{centre, true, false});
                plain(e);
                p = e;
            } else {
                // Stored arcs run counter-clockwise from start to end, so one travelled from its
                // end is marked clockwise.
                chain.corners.push_back(CVertex{centre, true, true});
                plain(s);
                p = s;
            }
        } else if (IsClass(f, "CGenCADLine")) {
            if (!chain.corners.empty() && !(s == p) && !(e == p))
                flush();
            if (chain.corners.empty()) {
                chain.boardOutline = f->IsBoardOutline();
                plain(s);
                p = s;
            }
            // The line is added by its far end, whichever of the two that is.
            if (s == p) {
                plain(e);
                p = e;
            } else {
                plain(s);
                p = s;
            }
        } else if (IsClass(f, "CGenCADCircle")) {
            const auto* c = static_cast<const CGenCADCircle*>(f);
            if (!chain.corners.empty())
                flush();
            // A circle becomes two clockwise half turns, from the leftmost point to the rightmost
            // and back. Centre (100,50) with radius 30 gives (70,50), (130,50) and (70,50) again,
            // with the centre between them. The sums are made in 64 bits and clamped, so a circle
            // near the edge of the int range does not wrap round.
            const int x = c->x, y = c->y;
            const long long r = c->r_;
            const TPt<int> left((int)std::clamp((long long)x - r, (long long)INT32_MIN, (long long)INT32_MAX), y);
            const TPt<int> right((int)std::clamp((long long)x + r, (long long)INT32_MIN, (long long)INT32_MAX), y);
            plain(left);
            chain.corners.push_back(CVertex{TPt<int>(x, y), true, true});
            plain(right);
            chain.corners.push_back(CVertex{TPt<int>(x, y), true, true});
            plain(left);
            chain.boardOutline = f->IsBoardOutline();
            flush();
        } else if (IsClass(f, "CGenCADRectangle")) {
            const auto* r = static_cast<const CGenCADRectangle*>(f);
            if (!chain.corners.empty())
                flush();
            // The far corner is clamped as for the circle. From (10,20) with width 30 and height 5
            // the chain is (10,20), (10,25), (40,25), (40,20), and (10,20) again to close it.
            auto sat = [](long long v) { return (int)std::clamp(v, (long long)INT32_MIN, (long long)INT32_MAX); };
            const int x2 = sat((long long)r->x + r->w), y2 = sat((long long)r->y + r->h);
            plain(TPt<int>(r->x, r->y));
            plain(TPt<int>(r->x, y2));
            plain(TPt<int>(x2, y2));
            plain(TPt<int>(x2, r->y));
            plain(TPt<int>(r->x, r->y));
            chain.boardOutline = f->IsBoardOutline();
            flush();
        }
    }
    // The last open chain has no later feature to end it.
    if (!chain.corners.empty())
        flush();
}

Rect64 PadExtents(const CGenCADFeaturePointerArray& features)
{
    // The union rule of the feature list, with each arc's box being the part of its circle that
    // the arc sweeps (its start, its end and the axis points it passes counter-clockwise).
    if (features.GetCount() == 0)
        return Rect64(0, 0, 0, 0);
    auto boxOf = [](const CGenCADFeature* f) {
        Rect64 r;
        if (std::strcmp(f->GetClassName(), "CGenCADArc") != 0) {
            f->GetExtents(r);
            return r;
        }
        const auto* a = static_cast<const CGenCADArc*>(f);
        const double cx = a->xc, cy = a->yc;
        // The radius is taken from the start point alone; the end point supplies only an angle and
        // its own place in the box.
        const double r0 = std::hypot(a->x1 - cx, a->y1 - cy);
        double a0 = std::atan2(a->y1 - cy, a->x1 - cx);
        double a1 = std::atan2(a->y2 - cy, a->x2 - cx);
        // Puts the end angle after the start, so the sweep is counter-clockwise; equal angles
        // count as a full turn. Around (0,0) from (0,10) to (10,0), the angles 90 and 0 become 90
        // and 360. The axis points at 180 and 270 lie between them and widen the box to
        // -10,-10,10,10.
        if (a1 <= a0)
            a1 += 2 * M_PI;
        long long x1 = std::min(a->x1, a->x2), y1 = std::min(a->y1, a->y2);
        long long x2 = std::max(a->x1, a->x2), y2 = std::max(a->y1, a->y2);
        // The start angle lies within half a turn of zero and the end at most a full turn later,
        // so these quarter turns, from -360 to 720 degrees, cover every case.
        for (int q = -4; q <= 8; ++q) {
            const double ang = q * M_PI / 2;
            if (ang <= a0 || ang >= a1)
                continue;
            const long long px = std::llround(cx + r0 * std::cos(ang));
            const long long py = std::llround(cy + r0 * std::sin(ang));
            x1 = std::min(x1, px), y1 = std::min(y1, py), x2 = std::max(x2, px), y2 = std::max(y2, py);
        }
        return Rect64(x1, y1, x2, y2);
    };
    const Rect64 empty(TRct<int>::EMPTY_MIN, TRct<int>::EMPTY_MIN, TRct<int>::EMPTY_MAX, TRct<int>::EMPTY_MAX);
    Rect64 acc = boxOf(features[0]);
    for (int i = 1; i < features.GetCount(); ++i) {
        const Rect64 r = boxOf(features[i]);
        // A feature with the empty box adds nothing to the union.
        if (r.x1 == empty.x1 && r.y1 == empty.y1 && r.x2 == empty.x2 && r.y2 == empty.y2)
            continue;
        // Four zeros count as no box yet, so the next box replaces them instead of being stretched
        // to the origin.
        if (acc.x1 == 0 && acc.y1 == 0 && acc.x2 == 0 && acc.y2 == 0) {
            acc = r;
            continue;
        }
        acc = Rect64(std::min(acc.x1, r.x1), std::min(acc.y1, r.y1), std::max(acc.x2, r.x2), std::max(acc.y2, r.y2));
    }
    return acc;
}

// Turns a chain into a polygon on the given layer, where -1 leaves the layer unset. A chain whose
// first and last vertices are equal is closed as it stands. With close set, an open chain of at
// least four entries is marked closed without a corner being added here.
pxdb::CPolygon* CGenCADImporter::MakePolygon(const CVertexArray& chain, const std::string& name, int layer,
                                             pxdb::CContext* context, bool close)
{
    auto* poly = new pxdb::CPolygon(name.empty() ? 0 : StringId(name));
    Give(poly);
    std::vector<CVertex> v = chain.corners;
    bool closed = !v.empty() && v.front() == v.back();
    if (!closed && close && v.size() >= 4) {
        if (v[1].arc && v.back().pt == v[2].pt) {
            // Swapping the ends and flipping the direction leaves the same curve, travelled the
            // other way, so the polygon now starts on the point the chain ends on.
            std::swap(v[0], v[2]);
            v[1].cw = !v[1].cw;
        }
        closed = true;
    }
    for (const CVertex& c : v) {
        auto* corner = new pxdb::CPolyCrn(c.pt, c.arc, c.cw);
        Give(corner);
        poly->AddCorner(corner);
    }
    SetBool(poly, 84, closed);
    poly->Normalize();
    // An outline that closes with an arc keeps its closing corner: the arc needs the corner it
    // ends on after it, and readers of the design do not wrap round to the first corner.
    if (poly->CornerCount() >= 2) {
        const pxdb::CPolyCrn* first = *poly->GetFirstCrn();
        const pxdb::CPolyCrn* last = *poly->GetLastCrn();
        if (first && last && last->IsArc() && !first->IsArc()) {
            auto* closing = new pxdb::CPolyCrn(*first);
            Give(closing);
            poly->AddCorner(closing);
        }
    }
    if (layer != -1)
        poly->SetLayer(layer);
    SetObj(poly, 213, context);
    return poly;
}

// Wraps a chain in a shape of its own; an empty chain gives null. The polygon keeps the chain's
// coordinates, while position, rotation and mirror sit in the shape's location. The polygon is
// passed to Give but the shape is not, so the caller must take charge of the shape.
pxdb::CShape* CGenCADImporter::MakeOutlineShape(const CVertexArray& chain, const std::string& name, int layer,
                                                TPt<int> loc, double rotation, bool mirror, bool close,
                                                pxdb::CContext* context)
{
    if (chain.corners.empty())
        return nullptr;
    auto* shape = new pxdb::CShape(StringId(name));
    if (layer != -1)
        shape->SetLayer(layer);
    // Rotation arrives in degrees and is stored in thousandths: 90.5 becomes 90500.
    shape->GetLoc() = CTransform(loc, Millidegrees(rotation), mirror, false);
    SetField(shape, pxdb::PropId::Usage, pxdb::VARIABLE::Int(5));
    pxdb::CPolygon* poly = MakePolygon(chain, "", layer, context, close);
    if (layer != -1)
        poly->SetLayer(layer);
    SetObj(poly, 213, context);
    shape->AddChild(poly);
    return shape;
}

}  // namespace ambery
