// The component layers: each component's package and pin outlines, a pin-1 mark and its
// reference designator, drawn as features of the side's component layer; the orphan pass then
// makes them objects of that layer.
#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/Log.h"
#include "core/LogRange.h"
#include "core/Transform.h"
#include "libs/odb/OdbEda.h"
#include "libs/odb/OdbFeatures.h"
#include "libs/odb/OdbManager.h"
#include "libs/odb/OdbMatrix.h"
#include "libs/odb/OdbSymbols.h"
#include "libs/odb/OdbText.h"
#include "pxdb/Domain.h"
#include "pxdb/Geometry.h"
#include "pxdb/Parts.h"

namespace quenby {

namespace {

// Designators are centred as if every character were kTextSize wide, so n characters start n *
// kTextHalfAdvance left of the centre. Three characters around x = 0 start at -133350. The two
// constants have to change together.
constexpr int kTextSize = 88900;
constexpr int kTextHalfAdvance = 44450;

// A closed polygon outside any domain: the features own their polygons.
pxdb::CPolygon* OutlineBox(int x1, int y1, int x2, int y2)
{
    // The fifth point repeats the first, and the Closed property is set only once all the corners
    // are in.
    auto* poly = new pxdb::CPolygon;
    const TPt<int> pts[] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
    for (const TPt<int>& p : pts)
        poly->AddCorner(new pxdb::CPolyCrn(p));
    pxdb::VARIABLE v = pxdb::VARIABLE::Bool(true);
    poly->Do(pxdb::DoAction::Set, pxdb::PropId::Closed, v);
    return poly;
}

// Moves the corners in place, so the polygon passed in must belong to the caller alone. The
// extents grow by the placed bounds and stay as they were when the polygon has none.
void PlacePolygon(pxdb::CPolygon& poly, const CTransform& t, TRct<int>& extents)
{
    for (int i = 0; i < poly.CornerCount(); ++i) {
        pxdb::CPolyCrn* c = poly.GetCrn(i);
        TPt<int> p = c->GetLoc();
        t.Transform(p);
        c->SetLoc(p);
        // Turning the placement over turns the arcs' sense.
        if (c->IsArc() && t.IsMirrored() && !(t.GetMirrorX() && t.GetMirrorY()))
            c->SetCW(!c->IsCW());
    }
    // The corners have just moved, so the extents are reset before GetBounds is asked for them.
    poly.ResetExtents();
    TRct<int> b;
    if (poly.GetBounds(b))
        extents.Union(b);
}

template <class F>
F* NewFeature(pxdb::CAperture* symbol)
{
    auto* f = new F;
    f->symbol = symbol;
    f->dcode = 0;
    f->flags = 1;
    return f;
}

// The callers add in 64 bits and clamp afterwards: a centre at 2000000000 with radius 1000000000
// gives 2147483647 instead of wrapping to a negative edge.
int ClampToInt(long long v) { return (int)std::clamp<long long>(v, -INT_MAX, INT_MAX); }

// The extents of what was added; a circle adds nothing to them, its box goes to circles.
TRct<int> AddOutlineFeature(CLayerFeaturesFile& file, const COdbOutline& o, pxdb::CAperture* symbol,
                            const CTransform& t, bool top, TRct<int>& circles)
{
    TRct<int> extents = TRct<int>::Empty();
    switch (o.kind) {
    case OK_CIRCLE: {
        // Package coordinates are seen from the top, so for the bottom side x is negated before
        // the placement is applied. The other shapes below follow the same order.
        TPt<int> c = o.point;
        if (!top)
            c.x = -c.x;
        t.Transform(c);
        const long long r = std::llabs((long long)o.size);
        circles.Union(TRct<int>(ClampToInt(c.x - r), ClampToInt(c.y - r), ClampToInt(c.x + r), ClampToInt(c.y + r)));
        auto* arc = NewFeature<CArcFeature>(symbol);
        arc->center = c;
        // Equal start and end points stand for the full circle. The size is a radius here, and its
        // sign only decides on which side of the centre the arc starts.
        arc->start = arc->end = TPt<int>(c.x + o.size, c.y);
        arc->cw = 0;
        file.AddFeature(arc);
        break;
    }
    case OK_SQUARE:
    case OK_RECTANGLE: {
        int x1, y1, x2, y2;
        if (o.kind == OK_SQUARE) {
            // A square is given by its centre and half its side, a rectangle by one corner and
            // signed sizes. A rectangle at x = 100 with size -40 spans 60 to 100.
            x1 = o.point.x - o.size;
            y1 = o.point.y - o.size;
            x2 = o.point.x + o.size;
            y2 = o.point.y + o.size;
        } else {
            x1 = std::min(o.point.x, o.point.x + o.size);
            x2 = std::max(o.point.x, o.point.x + o.size);
            y1 = std::min(o.point.y, o.point.y + o.size2);
            y2 = std::max(o.point.y, o.point.y + o.size2);
        }
        if (!top) {
            // Shifting by twice the midpoint mirrors the box about x = 0 and keeps x1 <= x2, so
            // the corner order stays the same: 10..30 has midpoint 20 and becomes -30..-10.
            const int cx = (int)(((long long)x1 + x2) / 2);
            x1 -= 2 * cx;
            x2 -= 2 * cx;
        }
        pxdb::CPolygon* poly = OutlineBox(x1, y1, x2, y2);
        PlacePolygon(*poly, t, extents);
        auto* s = NewFeature<CSurfaceFeature>(symbol);
        s->polygons.AddTail(poly);
        file.AddFeature(s);
        break;
    }
    case OK_CONTOUR: {
        auto* s = NewFeature<CSurfaceFeature>(symbol);
        for (pxdb::CPolygon* src : o.contour) {
            // The package's contour is shared by every component that uses the package, so each
            // placement works on its own copy.
            auto* copy = static_cast<pxdb::CPolygon*>(pxdb::DbCopyObj(src));
            if (!copy)
                continue;
            pxdb::VARIABLE v = pxdb::VARIABLE::Bool(true);
            copy->Do(pxdb::DoAction::Set, pxdb::PropId::Closed, v);
            if (!top)
                for (int i = 0; i < copy->CornerCount(); ++i) {
                    pxdb::CPolyCrn* c = copy->GetCrn(i);
                    TPt<int> p = c->GetLoc();
                    p.x = -p.x;
                    c->SetLoc(p);
                    // Negating x reverses the arcs. PlacePolygon may reverse them again for a
                    // mirrored placement, and the two reversals then cancel out.
                    if (c->IsArc())
                        c->SetCW(!c->IsCW());
                }
            PlacePolygon(*copy, t, extents);
            s->polygons.AddTail(copy);
        }
        file.AddFeature(s);
        break;
    }
    default:
        break;
    }
    return extents;
}

}  // namespace

bool COdbMatrixParser::CreateOutlineLayer(CMatrixStep& step, bool top)
{
    COdbEdaParser* eda = step.eda.get();
    COdbManager* m = GetManager();
    const char* name = top ? "comp_+_top" : "comp_+_bot";
    const CMatrixLayer* layer = nullptr;
    for (const auto& l : m_layers)
        if (l->name && strcasecmp(Text(l->name), name) == 0) {
            layer = l.get();
            break;
        }
    // Tested before the EDA data, so that false means only a missing layer; a step without EDA
    // data has nothing to draw and still succeeds.
    if (!layer)
        return false;
    if (!eda)
        return true;
    if (layer->row < 0)
        return true;
    // layerFiles is indexed by matrix row. The resize must come before the slot reference is
    // taken, since growing the vector would leave it dangling.
    if ((int)step.layerFiles.size() <= layer->row)
        step.layerFiles.resize((std::size_t)layer->row + 1);
    auto& slot = step.layerFiles[(std::size_t)layer->row];
    // A file already in the slot is kept, and the outlines are appended to its features.
    if (!slot) {
        slot = std::make_unique<CLayerFeaturesFile>(m);
        slot->SetLayerName(layer->name);
        slot->SetMatrixRow(layer->row);
        if (layer->type < 1 || layer->type > 11)
            LogRange("Matrix", __LINE__);
        slot->SetLayerType(layer->type);
    }
    CLayerFeaturesFile& file = *slot;
    pxdb::CAperture* r1 = m->FindAperture(StringId("r1"));
    if (!r1)
        r1 = MakeRoundSymbol(*m, StringId("r1"), 2540);
    pxdb::CAperture* r12 = m->FindAperture(StringId("r12"));
    if (!r12)
        r12 = MakeRoundSymbol(*m, StringId("r12"), 30480);
    OdbComps& comps = top ? eda->topComps : eda->bottomComps;
    m->StatusRange(0, (int)comps.size());
    for (const auto& cp : comps) {
        m->StatusStep();
        COdbComp& c = *cp;
        COdbPackage* pkg = eda->GetPackage(c.package);
        if (!pkg) {
            ::LogAssume("Emitter", __LINE__);
            continue;
        }
        const int r = (int)c.rotation;
        // A built component supplies its own placement. Otherwise it comes from the record, whose
        // angle, in thousandths of a degree, is reversed for the top side: 90000 becomes 270000,
        // while 0 stays 0 rather than 360000.
        const CTransform t =
            c.comp ? c.comp->GetLoc() : CTransform(c.loc, top ? (r == 0 ? 0 : 360000 - r) : r, c.mirror != 0);
        TRct<int> box = TRct<int>::Empty(), circles = TRct<int>::Empty();
        for (const auto& o : pkg->outlines)
            box.Union(AddOutlineFeature(file, *o, r1, t, top, circles));
        // Only pins that have both a toeprint and a package pin are drawn: 6 toeprints on an 8-pin
        // package give the first 6.
        const int pins = std::min((int)c.toeprints.size(), pkg->GetPinCount());
        for (int j = 0; j < pins; ++j) {
            COdbPin* pin = pkg->GetPin(j);
            if (!pin) {
                ::LogAssume("Emitter", __LINE__);
                continue;
            }
            for (const auto& o : pin->outlines)
                box.Union(AddOutlineFeature(file, *o, r1, t, top, circles));
        }
        // A part drawn with circles only (a mounting hole, a fiducial) has its designator on them,
        // one drawn with nothing on its place: an empty box would put it at the board's origin.
        if (box.IsEmpty())
            box = circles;
        // Without any outline the box shrinks to the placed package origin, which is where the
        // designator is then centred.
        if (box.IsEmpty()) {
            TPt<int> at(0, 0);
            t.Transform(at);
            box = TRct<int>(at.x, at.y, at.x, at.y);
        }
        if (pins >= 1 && pkg->GetPin(0)) {
            TPt<int> at = pkg->GetPin(0)->loc;
            if (!top)
                at.x = -at.x;
            t.Transform(at);
            auto* pad = NewFeature<CPadFeature>(r12);
            pad->loc = at;
            // The remainder keeps its sign, so a negative angle is raised by a full turn before
            // the unsigned cast: -90000 becomes 270000.
            const int a = t.GetAngle() % 360000;
            pad->rotation = (unsigned)(a < 0 ? a + 360000 : a);
            pad->mirror = t.GetMirrorX() ? 1u : 0u;
            file.AddFeature(pad);
        }
        const std::size_t n = std::strlen(Text(c.refdes));
        if (n > 0) {
            const TPt<int> centre((int)(((long long)box.x1 + box.x2) / 2), (int)(((long long)box.y1 + box.y2) / 2));
            // Text takes no symbol; its height, width and stroke width are set directly, the
            // stroke as wide as the r1 made above.
            auto* text = NewFeature<CTextFeature>(nullptr);
            text->text = c.refdes;
            text->loc = TPt<int>((int)(centre.x - (long long)n * kTextHalfAdvance), centre.y - kTextHalfAdvance);
            text->height = kTextSize;
            text->width = kTextSize;
            text->strokeWidth = 2540;
            file.AddFeature(text);
        }
    }
    return true;
}

}  // namespace quenby
