// Features built from domain objects and the walk that puts every object on its layer.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "libs/writer/EmitState.h"
#include "pxdb/Domain.h"
#include "pxdb/Geometry.h"
#include "pxdb/Layers.h"
#include "pxdb/Nets.h"
#include "pxdb/Parts.h"
#include "pxdb/PropNumbers.h"
#include "pxdb/Props.h"

namespace kelvane {
namespace {

// The pad flags of "^PADPROP": the IPC-2581 reader stores the number itself as the value, the
// other readers its decimal text.
int PadPropFlags(const pxdb::CUserProp& prop)
{
    const STRID value = prop.GetValue();
    // STRID_FIRST splits the two forms: a value below it cannot be a string id and is the flags
    // themselves, anything from it upwards is an id whose text is parsed. Passing a small number
    // to Str would look up a string that was never meant.
    if (value < STRID_FIRST)
        return (int)value;
    return (int)std::strtol(std::string(Str(value)).c_str(), nullptr, 10);
}

// A property's value as a decimal number; `fallback` without the property.
long long IntProp(const pxdb::CDbObj* obj, std::string_view name, long long fallback)
{
    // The fallback answers only for a missing property. One that is present but whose text does
    // not start with a number gives 0, because that is what strtoll returns when it finds no
    // digits.
    const pxdb::CUserProp* p = FindUserProp(obj, name);
    return p ? std::strtoll(std::string(Str(p->GetValue())).c_str(), nullptr, 10) : fallback;
}

// An integer property by its number (65 flags, 91 positive ...); the fallback when the object has
// no such field.
long long NumberedProp(pxdb::CDbBase& obj, int number, long long fallback)
{
    pxdb::VARIABLE v;
    // Two things can fail, and both lead to the fallback: the number has no property id, or the
    // object refuses the Get. Only after a successful Get is the integer member of the variant
    // read.
    if (const auto id = pxdb::PropIdOfNumber(number); id && obj.Do(pxdb::DoAction::Get, *id, v))
        return v.i;
    return fallback;
}

// Bit 0 of the flags marks a via, bit 1 a tooling hole.
bool ViaFlag(pxdb::CDbBase& obj) { return (NumberedProp(obj, 65, 0) & 1) != 0; }
// The two bits are independent: flags of 3 make both this and ViaFlag true, 2 makes only this one
// true, and an object without the field counts as 0, so neither.
bool ToolingFlag(pxdb::CDbBase& obj) { return (NumberedProp(obj, 65, 0) & 2) != 0; }

pxdb::CPropertyList* PropsOf(pxdb::CDbObj& obj)
{
    // Null has two sources here, an object that is no named entity and a named entity without a
    // list, so users of a feature's props must allow for null.
    auto* e = dynamic_cast<pxdb::CNamedEntity*>(&obj);
    return e ? e->GetUserPropList() : nullptr;
}

// Builds a feature with the part that all kinds share: aperture, net, sequence and properties. The
// geometry and flags are left at their defaults for the caller to fill in. A sequence of -1 means
// that the source carries no number, which OrderBySequence relies on.
template <class F>
std::unique_ptr<F> Feature(pxdb::CDbObj& source, CApertureBase* aperture, int net)
{
    auto f = std::make_unique<F>();
    f->aperture = aperture;
    f->net = net;
    f->sequence = (int)IntProp(&source, "^SequenceNumber", -1);
    f->props = PropsOf(source);
    return f;
}

// A plane's clearance: the GenCAD reader keeps the number itself in the value, a text value is
// read as its decimal number.
void TakePlaneSpacing(CPolyFeature& f, const pxdb::CPolygon& p)
{
    // The property is looked for on the polygon itself. Without it the feature keeps its defaults,
    // so hasPlaneSpacing tells a clearance of 0 that was given from one that was not.
    const pxdb::CUserProp* prop = FindUserProp(&p, "^PlaneSpacing");
    if (!prop)
        return;
    const STRID value = prop->GetValue();
    f.hasPlaneSpacing = true;
    f.planeSpacing = value < STRID_FIRST ? (long long)value
                                         : std::strtoll(std::string(Str(value)).c_str(), nullptr, 10);
}

// On a drill layer, a path without a tool of its own is cut with the drill tool of its width
// (a slot drawn as lines or arcs); -1 on other layers or when the domain has no such tool.
long long DrillToolOfDrillLayer(CEmitState& st, int width)
{
    // The answer depends on st.currentLayer, so whoever walks the layers must set that before
    // handing a path to AddPolygon.
    pxdb::CLayer* l = st.domain ? st.domain->GetLayer(st.currentLayer) : nullptr;
    if (!l || l->GetClass() != pxdb::DBC_SINGLELAYER ||
        static_cast<pxdb::CSingleLayer*>(l)->GetLayerUse() != pxdb::LU_DRILL || width <= 0)
        return -1;
    // The filter stands before its first object after Rewind, which is why the loop steps before
    // it reads. The width must equal the drill size exactly, and the first tool in filter order
    // wins when several have that size.
    pxdb::CLinearFilter f(st.domain, pxdb::DBC_DRILLTOOL);
    for (f.Rewind(); ++f;)
        if (auto* t = static_cast<pxdb::CDrillTool*>(f.Get()); t->GetDrillSize() == width)
            return t->GetToolNumber();
    return -1;
}

// Tells whether the features of layer n are collected in path mode, where AddPolygon turns strokes
// into mill groups and slots. A missing layer or one that is not a single layer gives false.
bool IsPathLayer(pxdb::CPcbDomain& d, int n)
{
    pxdb::CLayer* l = d.GetLayer(n);
    return l && l->GetClass() == pxdb::DBC_SINGLELAYER &&
        FileLayerUseOf(*static_cast<pxdb::CSingleLayer*>(l)) == USE_DRILL;
}

}  // namespace

// Where the tool enters the chain: the location of the first feature. AddToMillGroup compares it
// with the end of a new segment to decide whether that segment goes in front.
TPt<int> CMillInfo::Start() const { return features.empty() ? TPt<int>() : features.front()->Location(); }

// Where the chain stops, taken from its last feature. Only draws and arcs have an end; the kind is
// checked before each static_cast, since the cast itself checks nothing.
TPt<int> CMillInfo::End() const
{
    if (features.empty())
        return {};
    const CFeatureBase* f = features.back();
    if (f->kind == FK_DRAW)
        return static_cast<const CDrawFeature*>(f)->end;
    if (f->kind == FK_ARC)
        return static_cast<const CArcFeature*>(f)->end;
    return {};
}

namespace {

// The same rule as CMillInfo::End, for a single feature that is not in a group yet.
TPt<int> EndOf(const CFeatureBase& f)
{
    if (f.kind == FK_DRAW)
        return static_cast<const CDrawFeature&>(f).end;
    if (f.kind == FK_ARC)
        return static_cast<const CArcFeature&>(f).end;
    return {};
}

}  // namespace

// Chains path segments of one layer and tool head to tail. With a group running A to B, a segment
// Z to A goes in front and a segment B to C goes behind. The direction counts: a segment C to B
// matches neither end and opens a group of its own. A segment that would join two groups extends
// only the first match; groups are not merged.
void AddToMillGroup(CEmitState& st, int layer, int key, bool drillTool, std::unique_ptr<CFeatureBase> f)
{
    // The raw pointer is taken before the move, because f is empty afterwards. st.millFeatures
    // owns the segment from here on and the groups only point at it, so that container must live
    // as long as they do.
    CFeatureBase* raw = f.get();
    st.millFeatures.push_back(std::move(f));
    // All groups are tried for a place in front before any is tried for a place behind. Swapping
    // the two loops would change how segments are grouped wherever both are possible.
    for (CMillInfo& g : st.millGroups)
        if (g.layer == layer && g.key == key && g.drillTool == drillTool && g.Start() == EndOf(*raw)) {
            g.features.insert(g.features.begin(), raw);
            return;
        }
    for (CMillInfo& g : st.millGroups)
        if (g.layer == layer && g.key == key && g.drillTool == drillTool && g.End() == raw->Location()) {
            g.features.push_back(raw);
            return;
        }
    st.millGroups.push_back(CMillInfo{layer, key, drillTool, {raw}});
}

// Turns one polygon into features by the first case that fits: a filled area, a full circle, in
// path mode mill segments or a slot, a V-cut line, and last a stroked outline. The order matters,
// since a closed polygon that is to be filled never reaches the path cases. Mill segments go to
// the groups in st; the other cases append one feature to list.
void AddPolygon(CEmitState& st, FeatureList& list, pxdb::CPolygon& p, int net, bool pathMode, bool forceFill, bool dark)
{
    // Without a context all three stay 0, and a width of 0 is what makes a closed polygon count as
    // filled even when forceFill is false.
    int e = 0, f = 0, cap = 0;
    if (const pxdb::CContext* ctx = p.GetContext()) {
        e = ctx->GetLineWidth();
        f = ctx->GetLineHeight();
        cap = ctx->GetEndCap();
    }
    std::vector<CCorner> corners;
    // Corners are taken through the current placement here, once, so the cases below use them as
    // they are. An arc corner holds the arc's centre, and its neighbours on either side are the
    // start and the end.
    for (auto it = p.GetFirstCrn(); it; ++it)
        if (*it)
            corners.push_back({st.stack.Apply((*it)->GetLoc()), (*it)->IsArc(), (*it)->IsCW()});

    // forceFill does not override openness: an open polygon is stroked even when a fill is asked
    // for, and then with the line width it has, 0 included.
    if ((forceFill || e == 0) && p.IsClosed()) {
        auto poly = Feature<CPolyFeature>(p, st.apertures.FindOrAddSimple(AS_ROUND, 2540, 2540, 0, false), net);
        // These two formats take the polygon's own polarity and leave the cutout flag to say the
        // rest, while for others the caller has already folded the cutout into dark. A positive
        // cutout from AddObject is therefore dark with cutout set in ODBX, but clear in GenCAD.
        poly->dark = (st.format == SF_ODBX || st.format == SF_IPC2581) ? p.IsPositive() : dark;
        poly->corners = std::move(corners);
        poly->filled = true;
        poly->cutout = p.IsCutout();
        TakePlaneSpacing(*poly, p);
        list.push_back(std::move(poly));
        return;
    }
    // A round end strokes with a round aperture, any other with a square or rectangle.
    const bool round = cap == pxdb::CLineContext::EC_ROUND;
    // Both apertures are unrotated. A height of 0 falls back to the width, so a line of width 200
    // without a height is stroked with a 200 by 200 square.
    CApertureBase* ap = round ? st.apertures.FindOrAddSimple(AS_ROUND, e, e, 0, false)
                              : st.apertures.FindOrAddSimple(AS_SQUARE, e, f ? f : e, 0, false);
    // A circle is stored as a point on its rim followed by its centre. Equal start and end stand
    // for the whole turn. This comes before the path case, so a stroked circle is an arc feature
    // in the list and joins no mill group.
    if (p.IsCircle() && corners.size() >= 2) {
        auto arc = Feature<CArcFeature>(p, ap, net);
        arc->dark = dark;
        arc->centre = corners[1].at;
        arc->start = arc->end = corners[0].at;
        list.push_back(std::move(arc));
        return;
    }
    const pxdb::CUserProp* slot = FindUserProp(&p, "^SLOT");
    // Only a two-corner path that carries "^SLOT" escapes milling. A "^SLOT" on a path with more
    // corners is ignored and the path is milled segment by segment.
    if (pathMode && !(corners.size() == 2 && slot)) {
        // The key is found in three steps: the tool named by the path, then for some formats the
        // drill tool of the same width, and last a position in the table of mill widths. -1 stands
        // for "no tool yet" throughout.
        long long key = IntProp(&p, "^DRILLTOOL", -1);
        if (key == -1 && NamesDrillOrRout(st.format))
            key = DrillToolOfDrillLayer(st, e);
        // The flag is part of a group's identity because tool numbers and table positions share
        // the same range: tool 2 and the third mill width both have key 2 and must not be chained
        // together.
        const bool drillTool = key != -1;
        if (!drillTool) {
            auto at = std::find(st.millSizes.begin(), st.millSizes.end(), e);
            // With widths {100, 300} known, a width of 300 gets key 1 and a width of 500 gets key
            // 2 and is added. The position is worked out before push_back, which may move the
            // vector and make the iterator invalid.
            key = at - st.millSizes.begin();
            if (at == st.millSizes.end())
                st.millSizes.push_back(e);
        }
        // Starts at 1 because a segment needs the corner before it. For corners S, C (arc), E, F
        // the first pass makes the arc S to E around C and steps over E, and the next makes the
        // line E to F. A path of one corner makes nothing.
        for (std::size_t i = 1; i < corners.size(); ++i) {
            if (corners[i].arc) {
                // An arc corner in last place has no end point. The segments made so far are kept
                // and the rest of the path is given up rather than reading past the end.
                if (i + 1 >= corners.size()) {
                    EMIT_ASSUME();
                    break;
                }
                auto arc = Feature<CArcFeature>(p, ap, net);
                arc->start = corners[i - 1].at;
                arc->centre = corners[i].at;
                arc->end = corners[i + 1].at;
                arc->clockwise = corners[i].cw;
                AddToMillGroup(st, st.currentLayer, (int)key, drillTool, std::move(arc));
                // The arc used up two corners; this skips its end point, which the loop would
                // otherwise draw to from the centre.
                ++i;
                continue;
            }
            auto draw = Feature<CDrawFeature>(p, ap, net);
            draw->start = corners[i - 1].at;
            draw->end = corners[i].at;
            AddToMillGroup(st, st.currentLayer, (int)key, drillTool, std::move(draw));
        }
        // Nothing was added to list on this way out. Callers that want to name a new feature must
        // compare the list's size first, as the name helper in CollectLayerContents does.
        return;
    }
    if (pathMode) {
        // Slot ends are taken as stored.
        auto s = Feature<CSlotFeature>(p, ap, net);
        // Reached only with two corners and a "^SLOT" property, since the branch above took every
        // other path. That is why slot can be used without a null check.
        auto first = p.GetFirstCrn();
        s->at = (*first)->GetLoc();
        ++first;
        s->end = (*first)->GetLoc();
        s->tool = (int)std::strtol(std::string(Str(slot->GetValue())).c_str(), nullptr, 10);
        list.push_back(std::move(s));
        return;
    }
    // Outside path mode, a two-corner line with "^VCUT" becomes a single draw that carries the
    // property's value, so it can be told from an ordinary stroked line.
    if (corners.size() == 2)
        if (const pxdb::CUserProp* vcut = FindUserProp(&p, "^VCUT")) {
            auto draw = Feature<CDrawFeature>(p, ap, net);
            draw->dark = dark;
            draw->start = corners[0].at;
            draw->end = corners[1].at;
            draw->vcut = vcut->GetValue();
            list.push_back(std::move(draw));
            return;
        }
    // The outline drawn with the line's aperture.
    auto poly = Feature<CPolyFeature>(p, ap, net);
    poly->dark = dark;
    // The corners are moved out, so this must stay the last use of them. They are kept with their
    // arc marks, unlike in the path case, which splits them into segments.
    poly->corners = std::move(corners);
    poly->filled = false;
    poly->cutout = p.IsCutout();
    TakePlaneSpacing(*poly, p);
    list.push_back(std::move(poly));
}

// Turns one domain object into features at the place the transform stack describes. The caller
// pushes the placements first and pops them afterwards; this function leaves the stack as it found
// it. An object may add nothing, for example a primitive of width 0.
void AddObject(CEmitState& st, FeatureList& list, pxdb::CDbObj& obj, int net, bool pathMode, bool forceFill)
{
    switch (obj.GetClass()) {
    case pxdb::DBC_POLYGON: {
        auto& p = static_cast<pxdb::CPolygon&>(obj);
        // Dark when exactly one of the two flags is set: an ordinary positive area is dark, a
        // positive cutout is clear, and a negative cutout is dark again.
        AddPolygon(st, list, p, net, pathMode, forceFill, p.IsCutout() != p.IsPositive());
        return;
    }
    case pxdb::DBC_PRIMITIVE: {
        auto& p = static_cast<pxdb::CPrimitive&>(obj);
        // The position is that of the placement above the primitive. The primitive's own origin is
        // not part of it, which is why CStackPadOffset and the PADS branch below add that origin
        // where it counts.
        const TPt<int> at = st.stack.Apply(TPt<int>(0, 0));
        if (const pxdb::CUserProp* tool = FindUserProp(&p, "^DRILLTOOL")) {
            // Drills know two shapes only: any pad shape other than an oblong is written as a
            // round hit.
            const int shape = ApShapeOf(p) == AS_OBLONG ? AS_OBLONG : AS_ROUND;
            auto h = Feature<CHoleFeature>(
                p, st.apertures.FindOrAddSimple(shape, p.GetWidth(), p.GetHeight(), p.GetAngle(), false), net);
            h->at = at;
            h->tool = (int)std::strtol(std::string(Str(tool->GetValue())).c_str(), nullptr, 10);
            h->via = ViaFlag(p);
            h->tooling = ToolingFlag(p);
            list.push_back(std::move(h));
            return;
        }
        // A primitive without a width has nothing to flash. This comes after the drill case, so a
        // drill mark still makes a hole whatever its width.
        int w = p.GetWidth();
        if (w == 0)
            return;
        // A height of 0 means the same as the width.
        int h = p.GetHeight() ? p.GetHeight() : w;
        const TPt<int> flashAt = at;
        int pushed = 0;
        if (st.format == SF_PADS) {
            // The pad's box through its own turn and mirror and the placements above it.
            TRct<int> box(-(w / 2), -(h / 2), w / 2, h / 2);
            CTransform(0, 0, p.GetAngle(), p.GetLoc().GetMirrorX(), p.GetLoc().GetMirrorY()).Transform(box);
            st.stack.Top().Transform(box);
            // The halves above are whole numbers, so an odd size loses a unit: a width of 5 spans
            // -2 to 2 and comes out as 4. A width of 1 would shrink to 0, which the lower limit of
            // 1 prevents.
            w = std::max(1, box.x2 - box.x1);
            h = std::max(1, box.y2 - box.y1);
            // The version is compared by its leading number only, so a text such as "2005.2"
            // counts as 2005. For these hosts the pad's own placement is not pushed, and the flash
            // stays at the position taken above.
            const bool late = Str(st.hostName) == "POWERPCB" &&
                std::strtol(std::string(Str(st.hostVersion)).c_str(), nullptr, 10) >= 2005;
            if (!late) {
                // The angles are added in 64 bits and wrapped at 360000: a stack at 270000 with a
                // pad at 180000 gives 90000. With the pad's placement on top, the rotation, mirror
                // and position read below include it.
                st.stack.Push(CTransform(p.GetLoc().GetOrigin(),
                                         (int)(((long long)st.stack.Top().GetAngle() + p.GetAngle()) % 360000),
                                         p.GetLoc().GetMirrorX(), p.GetLoc().GetMirrorY()));
                pushed = 1;
            }
        }
        // Takes back the placement pushed above on both ways out, including the early return when
        // no aperture is found. A push left behind would shift every later object of the walk.
        struct CPopOnExit {
            CTransformStack& s;
            int n;
            ~CPopOnExit()
            {
                for (int i = 0; i < n; ++i)
                    s.Pop();
            }
        } popOnExit{st.stack, pushed};
        const CTransform& top = st.stack.Top();
        // In GenCAD and PADS the aperture turns with the whole stack, component and pin included.
        // In the other formats only the primitive's own angle and mirror are used.
        const bool stackAngle = st.format == SF_GENCAD || st.format == SF_PADS;
        const int rotation = stackAngle ? top.GetAngle() : p.GetAngle();
        const bool mirror = stackAngle ? top.IsMirrored() : p.GetLoc().IsMirrored();
        CApertureBase* ap = st.apertures.ForPrimitive(&p, w, h, rotation, mirror);
        if (!ap)
            return;
        auto flash = Feature<CFlashFeature>(p, ap, net);
        // When the pad's placement was pushed, the origin must be mapped again so that the pad's
        // offset counts; flashAt was taken before the push.
        flash->at = pushed ? st.stack.Apply(TPt<int>(0, 0)) : flashAt;
        flash->dark = p.IsPositive();
        flash->via = ViaFlag(p);
        if (const pxdb::CUserProp* pad = FindUserProp(&p, "^PADPROP"))
            flash->padFlags = PadPropFlags(*pad);
        list.push_back(std::move(flash));
        return;
    }
    case pxdb::DBC_SHAPE: {
        auto& shape = static_cast<pxdb::CShape&>(obj);
        const pxdb::CUserProp* tool = FindUserProp(&shape, "^DRILLTOOL");
        if (!tool) {
            // A flash of the shape's own custom aperture, turned as the shape is placed.
            CApertureBase* ap = nullptr;
            if (st.format == SF_GENCAD) {
                const CTransform& top = st.stack.Top();
                // A placement mirrored in Y cannot be told by angle and X mirror alone, which is
                // all the ordinary lookup takes here, so it gets an aperture of its own.
                ap = top.GetMirrorY() ? DerivedCustomAperture(st, shape, top.GetAngle(), top.GetMirrorX())
                                      : st.apertures.FindOrAddCustom(&shape, top.GetAngle(), top.GetMirrorX());
            } else {
                ap = st.apertures.FindOrAddCustom(&shape, shape.GetLoc().GetAngle(), shape.GetLoc().IsMirrored());
            }
            if (!ap)
                return;
            auto flash = Feature<CFlashFeature>(shape, ap, net);
            flash->at = st.stack.Apply(TPt<int>(0, 0));
            // The shape is dark unless field 91 is present and 0; a shape without the field takes
            // the fallback of 1.
            flash->dark = NumberedProp(shape, 91, 1) != 0;
            flash->via = ViaFlag(shape);
            if (const pxdb::CUserProp* pad = FindUserProp(&shape, "^PADPROP"))
                flash->padFlags = PadPropFlags(*pad);
            list.push_back(std::move(flash));
            return;
        }
        // A drilled shape is written as a round hit with the width and height of its extents; its
        // outline plays no part.
        const TRct<int> e = ShapeExtents(&shape);
        auto h = Feature<CHoleFeature>(shape,
                                       st.apertures.FindOrAddSimple(AS_ROUND, e.x2 - e.x1, e.y2 - e.y1, 0, false), net);
        h->at = st.stack.Apply(TPt<int>(0, 0));
        h->tool = (int)std::strtol(std::string(Str(tool->GetValue())).c_str(), nullptr, 10);
        list.push_back(std::move(h));
        return;
    }
    case pxdb::DBC_TEXT: {
        auto& text = static_cast<pxdb::CText&>(obj);
        // The aperture never gets narrower than 1, so a text without a line width still has a pen.
        // Texts are given net -1 whatever the caller passed.
        const int lw = std::max(1, text.GetLineWidth());
        auto t = Feature<CTextFeature>(text, st.apertures.FindOrAddSimple(AS_ROUND, lw, lw, 0, false), -1);
        t->text = &text;
        t->dark = text.IsPositive();
        t->at = st.stack.Apply(text.GetLoc().GetOrigin());
        // The copy starts as the text's own placement and is then taken through the stack, which
        // gives the combined turn and mirror. Because both position and turn apply that placement
        // here, a caller that pushed it as well would apply it twice; AddPlaced leaves it out for
        // this reason.
        CTransform placed = text.GetLoc();
        st.stack.Top().Transform(placed);
        t->rotation = placed.GetAngle();
        t->mirror = placed.IsMirrored();
        list.push_back(std::move(t));
        return;
    }
    case pxdb::DBC_SIMPLEHOLE: {
        // A PADS drill: a round hit of its diameter with the tool the write gave that diameter.
        const int diameter = static_cast<pxdb::CSimpleHole&>(obj).GetDiameter();
        const int tool = PadsHoleTool(st, diameter);
        // A diameter without a tool makes no hole at all, rather than a hole that refers to tool
        // 0.
        if (diameter <= 0 || !tool)
            return;
        auto h = Feature<CHoleFeature>(obj, st.apertures.FindOrAddSimple(AS_ROUND, diameter, diameter, 0, false), net);
        h->at = st.stack.Apply(TPt<int>(0, 0));
        h->tool = tool;
        list.push_back(std::move(h));
        return;
    }
    case pxdb::DBC_HOLE: {
        auto& hole = static_cast<pxdb::CHole&>(obj);
        const pxdb::CPrimitive* p = hole.GetPrimitive();
        if (!p) {
            EMIT_ASSUME();
            return;
        }
        const int shape = ApShapeOf(*p) == AS_OBLONG ? AS_OBLONG : AS_ROUND;
        CApertureBase* ap = st.apertures.FindOrAddSimple(shape, p->GetWidth(), p->GetHeight(), p->GetAngle(), false);
        // The hole itself is the source here, so its sequence number is the one used, while the
        // shape, the flags and, a few lines on, the properties come from its primitive.
        auto h = Feature<CHoleFeature>(hole, ap, net);
        h->at = st.stack.Apply(TPt<int>(0, 0));
        h->tool = hole.GetDrillTool();
        h->via = ViaFlag(*const_cast<pxdb::CPrimitive*>(p));
        h->tooling = ToolingFlag(*const_cast<pxdb::CPrimitive*>(p));
        // Replaces the hole's own list set by Feature. The casts are needed because GetPrimitive
        // is read as const while the property calls take a non-const object.
        h->props = PropsOf(*const_cast<pxdb::CPrimitive*>(p));
        list.push_back(std::move(h));
        return;
    }
    default:
        break;
    }
    // Not written by this writer yet: said in the log rather than lost without a word.
    LogMessage(LOG_WARNING,
               std::string("Design writer: an object of class ") + obj.GetClassName() + " was not written.");
}

// Puts a layer's features in the order of their sequence numbers, and leaves the list alone when
// the numbers already rise.
void OrderBySequence(FeatureList& list)
{
    int last = -1, max = -1;
    bool rising = true;
    for (const auto& f : list)
        if (f->sequence >= 0) {
            // Equal numbers count as rising, and features without a number are passed over. A list
            // numbered 1, none, 2 is therefore left untouched, with the unnumbered feature still
            // in the middle.
            rising = rising && f->sequence >= last;
            last = f->sequence;
            max = std::max(max, f->sequence);
        }
    if (rising)
        return;
    // Numbers below the largest go into their place; those without one stay behind, in order.
    std::stable_sort(list.begin(), list.end(), [max](const auto& a, const auto& b) {
        // Unnumbered features get a key one above the largest: 3, none, 1 has a maximum of 3, so
        // the keys are 3, 4, 1 and the result is 1, 3, none. The sum is made in 64 bits so that
        // the largest int does not overflow.
        const long long ka = a->sequence >= 0 ? a->sequence : (long long)max + 1;
        const long long kb = b->sequence >= 0 ? b->sequence : (long long)max + 1;
        return ka < kb;
    });
}

namespace {

// The net the object's "^NET" names, -1 for none.
int NetIndexOf(const CEmitState& st, const pxdb::CDbObj* obj)
{
    // Names are compared by their ids, not by text. The result counts from 1, as net numbers do in
    // the whole collection, so the first net of st.nets gives 1. A name that no net has also gives
    // -1.
    if (const pxdb::CUserProp* n = FindUserProp(obj, "^NET"))
        for (std::size_t k = 0; k < st.nets.size(); ++k)
            if (st.nets[k]->GetName() == n->GetValue())
                return (int)k + 1;
    return -1;
}

// A child under its own placement (polygons carry none; a text applies its own, once).
void AddPlaced(CEmitState& st, FeatureList& list, pxdb::CDbObj& child, int net, bool path)
{
    const bool self = child.GetClass() == pxdb::DBC_POLYGON || child.GetClass() == pxdb::DBC_TEXT;
    // Null for a child that has no placement, which is then added at the place the stack already
    // describes. The pop below must follow the same test as the push.
    auto* placed = self ? nullptr : dynamic_cast<pxdb::CPlaceable*>(&child);
    if (placed)
        st.stack.Push(placed->GetLoc());
    AddObject(st, list, child, net, path, false);
    if (placed)
        st.stack.Pop();
}

// A GenCAD pad of a pad stack keeps its centre's offset from the pin in its own origin; it turns
// with the stack above it, so only that offset is added, for as long as the pad is handed on.
class CStackPadOffset {
public:
    CStackPadOffset(CEmitState& st, const pxdb::CDbObj& pad) : m_stack(st.stack)
    {
        // Does nothing outside GenCAD or for pads that are not primitives, so callers can create
        // one for any pad without asking first.
        if (st.format != SF_GENCAD || pad.GetClass() != pxdb::DBC_PRIMITIVE)
            return;
        const TPt<int> o = static_cast<const pxdb::CPrimitive&>(pad).GetLoc().GetOrigin();
        if (o.x == 0 && o.y == 0)
            return;
        m_stack.Push(CTransform::Translation(o.x, o.y));
        m_pushed = true;
    }
    ~CStackPadOffset()
    {
        // The push is undone when the object leaves its scope. It must therefore be declared
        // inside the loop body of one pad, before the caller pops the pin's placement beneath it.
        if (m_pushed)
            m_stack.Pop();
    }
    // A copy would pop the stack a second time for a single push.
    CStackPadOffset(const CStackPadOffset&) = delete;
    CStackPadOffset& operator=(const CStackPadOffset&) = delete;

private:
    CTransformStack& m_stack;
    bool m_pushed = false;
};

// GenCAD places mirror before rotation while its contents are collected, on every way out.
class CMirrorFirst {
public:
    // SetMirrorFirst returns the earlier setting, which is kept and put back. The setting belongs
    // to the class CTransform, not to one transform, so leaving it on would change placements made
    // after the collection.
    explicit CMirrorFirst(bool on) : m_on(on), m_was(on ? CTransform::SetMirrorFirst(true) : false) {}
    ~CMirrorFirst()
    {
        if (m_on)
            CTransform::SetMirrorFirst(m_was);
    }

private:
    bool m_on;
    bool m_was;
};

// A pad stack's pads and holes by layer, each with its place in the stack: a layer's walk takes
// those of its layer instead of every slot of every stack (a PADS stack has one per layer).
struct CStackByLayer {
    struct Entry {
        int layer;
        int place;
        pxdb::CDbObj* obj;
    };
    std::vector<Entry> pads, holes;
    // Sorted by layer and then by place. Places are unique within one vector, so the order is
    // fully determined even though std::sort is not stable.
    static void Sort(std::vector<Entry>& v)
    {
        std::sort(v.begin(), v.end(), [](const Entry& a, const Entry& b) {
            return a.layer != b.layer ? a.layer < b.layer : a.place < b.place;
        });
    }
    // The half-open range of entries on one layer; v must have been through Sort. With layers 1,
    // 1, 3, asking for 1 gives the first two entries and asking for 2 gives an empty range with
    // equal ends. The pointers hold only while the vector is unchanged.
    static std::pair<const Entry*, const Entry*> On(const std::vector<Entry>& v, int layer)
    {
        auto lo = std::lower_bound(v.begin(), v.end(), layer, [](const Entry& e, int l) { return e.layer < l; });
        auto hi = std::upper_bound(lo, v.end(), layer, [](int l, const Entry& e) { return l < e.layer; });
        return {v.data() + (lo - v.begin()), v.data() + (hi - v.begin())};
    }
};

// A primitive that makes no feature on any layer: no size, no drill mark, dark, nothing to stand
// in for it (the null pads that fill a PADS stack's other layers).
bool MakesNothing(pxdb::CNamedEntity& pad)
{
    if (pad.GetClass() != pxdb::DBC_PRIMITIVE)
        return false;
    auto& p = static_cast<pxdb::CPrimitive&>(pad);
    // Each condition keeps a pad that could still matter. A property list alone is enough, since
    // "^DRILLTOOL" makes a hole of a pad without any width.
    return p.GetWidth() == 0 && p.IsPositive() && !p.GetAlternateThermal() && p.GetAlternatePrimitives().IsEmpty() &&
        !p.GetUserPropList();
}

// The objects of one class in table order.
std::vector<pxdb::CDbBase*> OfClass(pxdb::CPcbDomain& d, pxdb::DbClass cls)
{
    std::vector<pxdb::CDbBase*> objects;
    pxdb::CLinearFilter filter(&d, cls);
    for (filter.Rewind(); ++filter;)
        objects.push_back(filter.Get());
    return objects;
}

}  // namespace

// Fills st.layers from the whole domain. Nets are numbered first, because everything after refers
// to them. The layers are then walked one by one, PADS pads of "Inner Layers" are spread, net
// polygons are added, and for some formats the lists are put in sequence order. Every push on the
// transform stack is popped before the next object, so each starts from the same base.
void CollectLayerContents(CEmitState& st)
{
    const CMirrorFirst mirrorFirst(st.format == SF_GENCAD);
    pxdb::CPcbDomain& d = *st.domain;
    const bool pads = st.format == SF_PADS;
    PreparePadsHoles(st);
    {
        pxdb::CLinearFilter nets(&d, pxdb::DBC_NET);
        for (nets.Rewind(); ++nets;) {
            auto* net = static_cast<pxdb::CNet*>(nets.Get());
            // The position in this vector fixes a net's number: index k is written as net k + 1
            // everywhere below. Nothing may be inserted or reordered once the walk has begun.
            st.nets.push_back(net);
            st.names.Append(Str(net->GetName()));
        }
        st.netCount = st.nets.size();
    }
    const int count = d.GetLayerCount();
    // Layers count from 1, so the tables have one slot more than there are layers. The size must
    // be final here, as the walk holds references to single lists while it adds to others.
    st.layers.resize((std::size_t)count + 1);
    st.antipads.assign((std::size_t)count + 1, {});
    if (pads)
        BuildOppositeSideTable(st);
    // The net of each component's footprint pin, from the net pads that name pins. Components of
    // one shape share its footprint and so its pins: the key is the pair. A pin net pad that names
    // no component stands for that pin in every component.
    using PinKey = std::pair<const pxdb::CComp*, const pxdb::CFootprintPin*>;
    std::vector<std::pair<PinKey, int>> pinNets;
    for (std::size_t k = 0; k < st.nets.size(); ++k)
        for (auto it = st.nets[k]->GetFirstNetPad(); it; ++it)
            if (*it && (*it)->GetUsage() == pxdb::CNetPad::NPU_COMPONENT_PIN && (*it)->GetPin())
                pinNets.emplace_back(PinKey((*it)->GetComp(), (*it)->GetPin()), (int)k + 1);
    // The sort is stable and the lookup takes the first match, so a pin claimed by two nets keeps
    // the one that comes first in st.nets.
    std::stable_sort(pinNets.begin(), pinNets.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    auto netOf = [&](const PinKey& key) {
        auto at = std::lower_bound(pinNets.begin(), pinNets.end(), key,
                                   [](const auto& e, const PinKey& k) { return e.first < k; });
        return at != pinNets.end() && at->first == key ? at->second : -1;
    };
    auto netOfPin = [&](const pxdb::CComp* comp, const pxdb::CFootprintPin* pin) {
        // The component's own entry goes first; only when there is none does the entry without a
        // component count. A pin that no net names gives -1.
        const int net = netOf(PinKey(comp, pin));
        return net >= 0 ? net : netOf(PinKey(nullptr, pin));
    };
    // Gives the last feature a name when the call just made added one.
    auto name = [&](FeatureList& list, std::size_t before, const std::string& text) {
        // The size test is needed because a call may add nothing, or put its segments into mill
        // groups. Without it the name would land on an earlier feature, or back() would be called
        // on an empty list.
        if (list.size() > before) {
            st.names.Register(text);
            list.back()->userData = StringId(text);  // the program's handle: the records look it up by text
        }
    };
    auto add = [&](FeatureList& list, pxdb::CDbObj& obj, int net, bool pathMode, const std::string* text) {
        const std::size_t before = list.size();
        AddObject(st, list, obj, net, pathMode, false);
        if (text)
            name(list, before, *text);
    };
    // The layer whose clearances are recorded is passed apart from the list that receives the
    // feature, because the "All Layers" case below uses different layers for the two.
    auto addPad = [&](int antiLayer, FeatureList& list, pxdb::CDbObj& obj, int net, bool pathMode, bool force,
                      const std::string* text) {
        const std::size_t before = list.size();
        AddPadsPad(st, st.antipads[(std::size_t)antiLayer], list, obj, net, pathMode, force);
        if (text)
            name(list, before, *text);
    };
    // Null both for a number without a layer and for a layer that is not a single one; useOf turns
    // that into -1.
    auto single = [&](int n) -> const pxdb::CSingleLayer* {
        pxdb::CLayer* l = d.GetLayer(n);
        return l && l->GetClass() == pxdb::DBC_SINGLELAYER ? static_cast<pxdb::CSingleLayer*>(l) : nullptr;
    };
    auto useOf = [&](int n) { return single(n) ? FileLayerUseOf(*single(n)) : -1; };
    auto isInner = [&](int n) {
        const pxdb::CSingleLayer* l = single(n);
        if (!l)
            return false;
        const int use = FileLayerUseOf(*l), side = FileSurface(*l);
        return (use == USE_SIGNAL || use == USE_PLANE) && side != SIDE_TOP && side != SIDE_BOTTOM;
    };
    auto named = [&](int n, std::string_view text) { return d.GetLayer(n) && Str(d.GetLayer(n)->GetName()) == text; };
    // A PADS part placed mirrored puts what its footprint has on one side on the other.
    auto sided = [&](int layer) { return pads && st.stack.Top().GetMirrorX() ? OppositeLayer(st, layer) : layer; };

    std::unordered_map<const pxdb::CPadStack*, CStackByLayer> byLayer;
    auto indexOf = [&](pxdb::CPadStack* stackDef) -> const CStackByLayer& {
        // The index of a stack is built at its first use and then kept for all layers and pins
        // that share it. References to it stay good when the map grows, since an unordered_map
        // does not move its elements.
        auto [it, made] = byLayer.try_emplace(stackDef);
        if (made) {
            int place = 0;
            // The place counts empty and dropped slots too, so it remains the position in the
            // stack: if slot 1 is skipped, the pads kept have places 0 and 2.
            for (auto pad = stackDef->GetFirstPad(); pad; ++pad, ++place)
                if (*pad && !MakesNothing(**pad))
                    it->second.pads.push_back({(*pad)->GetLayer(), place, *pad});
            place = 0;
            for (auto hole = stackDef->GetFirstHole(); hole; ++hole, ++place)
                if (*hole)
                    it->second.holes.push_back({HoleLayerOf(st, **hole), place, *hole});
            CStackByLayer::Sort(it->second.pads);
            CStackByLayer::Sort(it->second.holes);
        }
        return it->second;
    };
    std::vector<int> innerSetLayers;
    for (int n = 1; n <= count; ++n)
        if (named(n, "Inner Layers"))
            innerSetLayers.push_back(n);
    // Kept outside the loops so that its memory is reused for every via. It is cleared before each
    // use.
    std::vector<const CStackByLayer::Entry*> viaPads;

    // Each layer takes these in table order. A class filter walks the whole object table: gathered
    // once, not once a layer (a fifth of a large ODB++ job's import went into those walks).
    const std::vector<pxdb::CDbBase*> allComps = OfClass(d, pxdb::DBC_COMP);
    const std::vector<pxdb::CDbBase*> allShapes = OfClass(d, pxdb::DBC_SHAPE);
    const std::vector<pxdb::CDbBase*> allMechs = OfClass(d, pxdb::DBC_MECHANICAL);
    const std::vector<pxdb::CDbBase*> allInsts = OfClass(d, pxdb::DBC_INSTANCE);
    const std::vector<pxdb::CDbBase*> allTexts = OfClass(d, pxdb::DBC_TEXT);
    for (int h = 1; h <= count; ++h) {
        // AddPolygon files mill segments and looks up drill tools by this layer, so it must be set
        // before the first object of the layer is added.
        st.currentLayer = h;
        if (pads)
            BuildNetPolygonLists(st, h);
        const bool path = IsPathLayer(d, h);
        FeatureList& list = st.layers[h];
        // Component pads.
        if (st.format != SF_IPC2581) {
            for (pxdb::CDbBase* each : allComps) {
                auto* comp = static_cast<pxdb::CComp*>(each);
                pxdb::CFootprint* fp = comp->GetFootprint();
                // Left before the push, so the stack needs no pop on this way out.
                if (!fp) {
                    EMIT_ASSUME();
                    continue;
                }
                st.stack.Push(comp->GetLoc());
                for (auto pin = fp->GetFirstFootprintPin(); pin; ++pin) {
                    if (!*pin)
                        continue;
                    const int net = netOfPin(comp, *pin);
                    st.stack.Push((*pin)->GetLoc());
                    if (auto* stackDef = const_cast<pxdb::CPadStack*>((*pin)->GetPadStack())) {
                        const CStackByLayer& at = indexOf(stackDef);
                        // The pads whose layer, sided as the part is placed, is this one.
                        const auto [first, last] = CStackByLayer::On(at.pads, sided(h));
                        if (first != last) {
                            const std::string text =
                                std::string(Str(comp->GetName())) + ":" + std::string(Str((*pin)->GetName()));
                            for (const auto* e = first; e != last; ++e) {
                                const CStackPadOffset offset(st, *e->obj);
                                addPad(h, list, *e->obj, net, path, false, &text);
                            }
                        }
                        // Holes are looked up on the layer itself, without the change of side, and
                        // get no name.
                        const auto [h1, h2] = CStackByLayer::On(at.holes, h);
                        for (const auto* e = h1; e != h2; ++e)
                            addPad(h, list, *e->obj, net, path, false, nullptr);
                    }
                    st.stack.Pop();
                    // The pin's placement has been popped by now, so its polygons are added under
                    // the component's placement alone. They are forced to be filled and carry net
                    // 0.
                    if (pads)
                        for (auto poly = (*pin)->GetFirstPoly(); poly; ++poly)
                            if (*poly && sided((*poly)->GetLayer()) == h)
                                AddObject(st, list, **poly, 0, path, true);
                }
                // The footprint's own graphics (outlines, markings).
                for (auto sh = fp->GetFirstShape(); sh; ++sh) {
                    pxdb::CDbObj* shape = *sh;
                    if (!shape || sided(shape->GetLayer()) != h)
                        continue;
                    // For a GenCAD shape the children are added one by one, and only those on this
                    // layer; anything else is handed over as a single object.
                    if (st.format == SF_GENCAD && shape->GetClass() == pxdb::DBC_SHAPE) {
                        for (auto c = static_cast<pxdb::CShape*>(shape)->GetFirstChild(); c; ++c)
                            if (*c && (*c)->GetLayer() == h)
                                AddPlaced(st, list, **c, -1, path);
                    } else {
                        AddObject(st, list, *shape, 0, false, false);
                    }
                }
                st.stack.Pop();
            }
        }
        // Vias and test points.
        const bool hInnerSet = named(h, "Inner Layers"), hInner = isInner(h);
        for (std::size_t k = 0; k < st.nets.size(); ++k)
            for (auto it = st.nets[k]->GetFirstNetPad(); it; ++it) {
                pxdb::CNetPad* np = *it;
                // Component pins were covered through the footprints above; taking their net pads
                // as well would write them twice.
                if (!np || np->GetUsage() == pxdb::CNetPad::NPU_COMPONENT_PIN)
                    continue;
                auto* stackDef = const_cast<pxdb::CPadStack*>(np->GetPadStack());
                if (!stackDef) {
                    EMIT_ASSUME();
                    continue;
                }
                st.stack.Push(np->GetLoc());
                // The pads of this layer and, on an inner layer, those of "Inner Layers", in
                // stack order.
                const CStackByLayer& at = indexOf(stackDef);
                viaPads.clear();
                // The "Inner Layers" layer does not take its own pads by this lookup; the branch
                // below gives them to the inner layers.
                if (!hInnerSet) {
                    const auto [first, last] = CStackByLayer::On(at.pads, h);
                    for (const auto* e = first; e != last; ++e)
                        viaPads.push_back(e);
                }
                if (!innerSetLayers.empty() && hInner)
                    for (const int n : innerSetLayers) {
                        const auto [first, last] = CStackByLayer::On(at.pads, n);
                        for (const auto* e = first; e != last; ++e)
                            viaPads.push_back(e);
                    }
                // Each lookup is in stack order, but the joined list is not: places 4 from this
                // layer followed by 1 from "Inner Layers" must become 1, 4.
                std::sort(viaPads.begin(), viaPads.end(),
                          [](const CStackByLayer::Entry* a, const CStackByLayer::Entry* b) { return a->place < b->place; });
                for (const CStackByLayer::Entry* e : viaPads) {
                    const std::string text = std::string(np->GetUsage() == pxdb::CNetPad::NPU_VIA ? "VIA" : "TP") +
                        ":" + std::string(Str(e->obj->GetName()));
                    const CStackPadOffset offset(st, *e->obj);
                    addPad(h, list, *e->obj, (int)k + 1, path, false, &text);
                }
                const auto [h1, h2] = CStackByLayer::On(at.holes, h);
                for (const auto* e = h1; e != h2; ++e) {
                    const std::size_t before = list.size();
                    add(list, *e->obj, (int)k + 1, path, nullptr);
                    // AddObject sets no via mark for a simple hole, because the hole cannot know
                    // what it belongs to; the net pad does. The size and kind are checked first so
                    // that the cast meets the hole just added and nothing else.
                    if (list.size() > before && e->obj->GetClass() == pxdb::DBC_SIMPLEHOLE &&
                        np->GetUsage() == pxdb::CNetPad::NPU_VIA && list.back()->kind == FK_HOLE)
                        static_cast<CHoleFeature&>(*list.back()).via = true;
                }
                st.stack.Pop();
            }
        // Board profiles and orphan features left as shapes; every PADS shape.
        for (pxdb::CDbBase* each : allShapes) {
            auto* shape = static_cast<pxdb::CShape*>(each);
            const std::string_view shapeName = Str(shape->GetName());
            if (st.format == SF_GENCAM)
                continue;
            // Outside PADS only shapes of this layer whose name contains "Profile" or "Orphan" are
            // taken. In PADS every shape is walked on each layer and the choice is made by the
            // child's layer further down.
            if (!pads &&
                (shape->GetLayer() != h ||
                 (shapeName.find("Profile") == std::string_view::npos &&
                  shapeName.find("Orphan") == std::string_view::npos)))
                continue;
            for (auto c = shape->GetFirstChild(); c; ++c) {
                pxdb::CDbObj* child = *c;
                if (!child)
                    continue;
                if (!pads) {
                    AddPlaced(st, list, *child, NetIndexOf(st, child), path);
                    continue;
                }
                if (child->GetLayer() != h)
                    continue;
                auto* placed =
                    child->GetClass() == pxdb::DBC_POLYGON ? nullptr : dynamic_cast<pxdb::CPlaceable*>(child);
                if (placed)
                    st.stack.Push(placed->GetLoc());
                // A child on "All Layers" is copied to the other layers by their use: signal,
                // mask, silk screen and assembly layers are left out, and so are those that are
                // not single layers. Its clearances are still recorded under "All Layers".
                if (named(h, "All Layers")) {
                    for (int i = 1; i <= count; ++i) {
                        const int use = useOf(i);
                        if (i != h && use >= 0 && use != USE_ASSEMBLY && use != USE_SIGNAL && use != USE_MASK &&
                            use != USE_SILK)
                            addPad(h, st.layers[i], *child, -1, false, false, nullptr);
                    }
                } else {
                    const int use = useOf(h);
                    bool force =
                        use == USE_ASSEMBLY || use == USE_SIGNAL || use == USE_MASK || use == USE_SILK || use == 9;
                    // A polygon is filled by force only if its context says how to fill it;
                    // otherwise it stays a stroked outline unless its line width is 0.
                    if (force && child->GetClass() == pxdb::DBC_POLYGON) {
                        const pxdb::CContext* ctx = child->GetContext();
                        force = ctx && ctx->GetFillContext();
                    }
                    addPad(h, list, *child, -1, false, force, nullptr);
                }
                if (placed)
                    st.stack.Pop();
            }
        }
        // Mechanical parts: the footprints they place.
        for (pxdb::CDbBase* each : allMechs) {
            auto* mech = static_cast<pxdb::CMechanical*>(each);
            const pxdb::CUserProp* device = FindUserProp(mech, "^MechElecDeviceName");
            const std::string text = "Mech:" + std::string(Str(mech->GetName())) + ":" +
                std::string(device ? Str(device->GetValue()) : std::string_view());
            st.stack.Push(mech->GetLoc());
            for (auto a = mech->GetFirstAttachment(); a; ++a) {
                if (!*a || (*a)->GetClass() != pxdb::DBC_INSTANCE)
                    continue;
                auto* inst = static_cast<pxdb::CInstance*>(*a);
                auto* fp = dynamic_cast<pxdb::CFootprint*>(const_cast<pxdb::CDbBase*>(inst->GetObjectA()));
                // Checked before the instance's placement is pushed. A continue after the push
                // would leave it on the stack for the parts that follow.
                if (!fp) {
                    EMIT_ASSUME();
                    continue;
                }
                st.stack.Push(inst->GetLoc());
                for (auto pin = fp->GetFirstFootprintPin(); pin; ++pin) {
                    if (!*pin)
                        continue;
                    st.stack.Push((*pin)->GetLoc());
                    if (auto* stackDef = const_cast<pxdb::CPadStack*>((*pin)->GetPadStack())) {
                        // The stack is walked directly here, without the index, and a pad is taken
                        // by the layer it names, without a change of side.
                        for (auto pad = stackDef->GetFirstPad(); pad; ++pad)
                            if (*pad && (*pad)->GetLayer() == h) {
                                const CStackPadOffset offset(st, **pad);
                                add(list, **pad, 0, path, &text);
                            }
                        for (auto hole = stackDef->GetFirstHole(); hole; ++hole)
                            if (*hole && (*hole)->GetLayer() == h)
                                add(list, **hole, 0, path, nullptr);
                    }
                    st.stack.Pop();
                }
                for (auto sh = fp->GetFirstShape(); sh; ++sh)
                    if (*sh && (*sh)->GetLayer() == h) {
                        const std::size_t before = list.size();
                        AddObject(st, list, **sh, 0, false, false);
                        name(list, before, text);
                    }
                st.stack.Pop();
            }
            st.stack.Pop();
        }
        // Instances: GenCAD vias, fiducials and artwork; IPC-2581 vias and fiducials.
        if (st.format == SF_GENCAD || st.format == SF_IPC2581) {
            for (pxdb::CDbBase* each : allInsts) {
                auto* inst = static_cast<pxdb::CInstance*>(each);
                // A GenCAD instance belongs to one layer and is skipped on the others. An IPC-2581
                // instance is looked at on every layer, and the layers of its stack's pads decide
                // where it appears.
                if (st.format == SF_GENCAD && inst->GetLayer() != h)
                    continue;
                auto* obj = const_cast<pxdb::CDbBase*>(inst->GetObjectA());
                if (!obj) {
                    EMIT_ASSUME();
                    continue;
                }
                const int cls = obj->GetClass();
                if (st.format == SF_IPC2581 && cls != pxdb::DBC_PADSTACK)
                    continue;
                std::string text;
                int net = -1;
                if (st.format == SF_IPC2581) {
                    // In IPC-2581 the net tells the two apart: an instance without a known net is
                    // named as a fiducial, one with a net as a via. GenCAD uses a flag of the
                    // instance instead and leaves the net at -1.
                    net = NetIndexOf(st, inst);
                    text = std::string(net == -1 ? "FID:" : "VIA:") + std::string(Str(obj->GetName()));
                } else if (cls == pxdb::DBC_PADSTACK) {
                    text = std::string((inst->GetFlags() & 2) ? "VIA:" : "FID:") + std::string(Str(inst->GetName()));
                } else if (cls == pxdb::DBC_PRIMITIVE) {
                    text = "FIDREF:" + std::string(Str(inst->GetName()));
                } else if (cls == pxdb::DBC_SHAPE) {
                    text = "ARTWORK:" + std::string(Str(inst->GetName()));
                } else {
                    // Other classes make no feature; leaving here, before the push below, keeps
                    // the stack balanced.
                    continue;
                }
                st.stack.Push(inst->GetLoc());
                if (cls == pxdb::DBC_PADSTACK) {
                    auto* stackDef = static_cast<pxdb::CPadStack*>(obj);
                    for (auto pad = stackDef->GetFirstPad(); pad; ++pad)
                        if (*pad && (*pad)->GetLayer() == h) {
                            const CStackPadOffset offset(st, **pad);
                            add(list, **pad, net, path, &text);
                        }
                    for (auto hole = stackDef->GetFirstHole(); hole; ++hole)
                        if (*hole && (*hole)->GetLayer() == h)
                            add(list, **hole, -1, path, nullptr);
                } else if (cls == pxdb::DBC_PRIMITIVE) {
                    add(list, *static_cast<pxdb::CPrimitive*>(obj), -1, path, &text);
                } else {
                    for (auto c = static_cast<pxdb::CShape*>(obj)->GetFirstChild(); c; ++c)
                        if (*c && (*c)->GetLayer() == h) {
                            // Taken anew for each child, so every child that adds a feature gets
                            // the name, not just the last one.
                            const std::size_t before = list.size();
                            AddPlaced(st, list, **c, NetIndexOf(st, *c), path);
                            name(list, before, text);
                        }
                }
                st.stack.Pop();
            }
        }
        // PADS reference designators go to the silk screen of the side the part is on.
        if (pads) {
            for (pxdb::CDbBase* each : allTexts) {
                auto* text = static_cast<pxdb::CText*>(each);
                int layer = text->GetLayer();
                if (FindUserProp(text, "^RefDes")) {
                    // The silk screen of the part's side; the other side's when its side has none,
                    // the text's own layer when the design has no silk screen: never nowhere.
                    const auto [top, bottom] = st.opposite[USE_SILK];
                    // 0 stands for a side without a silk screen. With top 5 and bottom 0, a
                    // mirrored text has own 0 and other 5 and goes to layer 5; with both 0 it
                    // keeps its own layer.
                    const bool mirrored = text->GetLoc().IsMirrored();
                    const int own = mirrored ? bottom : top, other = mirrored ? top : bottom;
                    layer = own ? own : other ? other : layer;
                }
                if (layer == h)
                    AddObject(st, list, *text, -1, path, false);
            }
        }
    }
    // PADS pads of the first "Inner Layers" layer go to every inner layer.
    if (pads)
        for (int n = 1; n <= count; ++n) {
            BuildNetPolygonLists(st, n);
            if (!named(n, "Inner Layers"))
                continue;
            // Only component pads are spread here; vias and test points already took their "Inner
            // Layers" pads during the layer walk.
            pxdb::CLinearFilter comps(&d, pxdb::DBC_COMP);
            for (comps.Rewind(); ++comps;) {
                auto* comp = static_cast<pxdb::CComp*>(comps.Get());
                pxdb::CFootprint* fp = comp->GetFootprint();
                if (!fp)
                    continue;
                st.stack.Push(comp->GetLoc());
                for (auto pin = fp->GetFirstFootprintPin(); pin; ++pin) {
                    auto* stackDef = *pin ? const_cast<pxdb::CPadStack*>((*pin)->GetPadStack()) : nullptr;
                    if (!stackDef)
                        continue;
                    const int net = netOfPin(comp, *pin);
                    const std::string text =
                        std::string(Str(comp->GetName())) + ":" + std::string(Str((*pin)->GetName()));
                    st.stack.Push((*pin)->GetLoc());
                    for (auto pad = stackDef->GetFirstPad(); pad; ++pad)
                        if (*pad && (*pad)->GetLayer() == n)
                            for (int j = 1; j <= count; ++j)
                                if (j != n && isInner(j)) {
                                    // The pad is written to layer j although the loop stands on n,
                                    // so the current layer must follow it for mill groups and
                                    // drill tools to be filed correctly.
                                    st.currentLayer = j;
                                    addPad(j, st.layers[j], **pad, net, IsPathLayer(d, j), false, &text);
                                }
                    st.stack.Pop();
                }
                st.stack.Pop();
            }
            break;
        }
    // Net polygons follow every other feature of their layer; in PADS the clearances recorded for
    // a net are cut out of each of its polygons they touch. The nets' polygons are sorted to their
    // layers in one walk (net by net, in list order, as each layer takes them), not one a layer:
    // on a large design those walks missed the cache for every polygon, twenty times over.
    std::vector<std::vector<std::pair<pxdb::CPolygon*, std::size_t>>> netPolys((std::size_t)count + 1);
    for (std::size_t k = 0; k < st.nets.size(); ++k)
        for (auto it = st.nets[k]->GetFirstPoly(); it; ++it) {
            // An empty entry counts as layer 0 and is dropped by the range check, together with
            // polygons whose layer the design does not have.
            pxdb::CPolygon* p = *it;
            const int layer = p ? p->GetLayer() : 0;
            if (layer >= 1 && layer <= count)
                netPolys[(std::size_t)layer].emplace_back(p, k);
        }
    std::vector<const CAntipad*> antipadsByNet;
    for (int j = 1; j <= count; ++j) {
        st.currentLayer = j;
        const bool path = IsPathLayer(d, j);
        // The layer's clearances by net, each net's in the order they were found.
        antipadsByNet.clear();
        // The pointers lead into st.antipads, which must not change until this loop over the
        // layers is done.
        if (pads)
            for (const CAntipad& a : st.antipads[(std::size_t)j])
                antipadsByNet.push_back(&a);
        std::stable_sort(antipadsByNet.begin(), antipadsByNet.end(),
                         [](const CAntipad* a, const CAntipad* b) { return a->net < b->net; });
        for (const auto& [p, k] : netPolys[(std::size_t)j]) {
            // Net polygons are filled by force, except in IPC-2581 when the context describes a
            // line; those are stroked with that line.
            const bool force = st.format != SF_IPC2581 || !p->GetContext() || !p->GetContext()->GetLineContext();
            AddPolygon(st, st.layers[j], *p, (int)k + 1, path, force, p->IsPositive() != p->IsCutout());
            if (!pads)
                continue;
            TRct<int> box;
            if (!p->GetBounds(box) || box.IsEmpty())
                continue;
            // The clearances are sorted by net, so those of this one form a single run, found by
            // its first entry and left at the first other net.
            auto mine = std::lower_bound(antipadsByNet.begin(), antipadsByNet.end(), (int)k + 1,
                                         [](const CAntipad* a, int n) { return a->net < n; });
            for (; mine != antipadsByNet.end() && (*mine)->net == (int)k + 1; ++mine) {
                const CAntipad& a = **mine;
                TRct<int> ab;
                if (!a.poly->GetBounds(ab))
                    continue;
                // A test of bounding boxes in which touching edges count: a clearance that starts
                // at 100 is kept for a polygon that ends at 100. A clearance whose box overlaps
                // but whose outline does not is drawn too, and clears nothing of the polygon.
                if (ab.x1 <= box.x2 && box.x1 <= ab.x2 && ab.y1 <= box.y2 && box.y1 <= ab.y2)
                    AddPolygon(st, st.layers[j], *a.poly, (int)k + 1, path, true, false);
            }
        }
    }
    // These tables serve the collection alone. The flag for the index is reset along with the
    // data, so that it does not claim an index that has been emptied.
    st.antipads.clear();
    st.netPolys.clear();
    st.netPolyGrid = CNetPolyGrid();
    st.netBounds.clear();
    st.closedNetPolys.clear();
    st.netPolyIndexBuilt = false;
    // Done last, when the net polygons are in the lists too; sorted any earlier, they would all
    // stand at the end whatever their numbers.
    if (st.format == SF_ODB || st.format == SF_ODBX || st.format == SF_IPC2581)
        for (FeatureList& l : st.layers)
            OrderBySequence(l);
}

}  // namespace kelvane
