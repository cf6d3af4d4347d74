// Placing a built step's features into its layers: polygons of nets or of the layer's orphan
// shape, copies of pad and hole primitives, pad shapes and texts.
#include <climits>
#include <cstring>

#include "core/Log.h"
#include "libs/ipc2581/Handlers.h"
#include "libs/ipc2581/MivvetInternal.h"
#include "pxdb/Geometry.h"
#include "pxdb/Layers.h"
#include "pxdb/Nets.h"

namespace Mivvet {
namespace {

// Compares the exact class name, so a derived type that returns its own name does not match its
// base. The static_casts in PlaceLayerFeatures rest on this test.
bool Is(const CFeature& f, const char* name) { return std::strcmp(f.GetClassName(), name) == 0; }

int Sum(int a, int b)
{
    // Saturates instead of wrapping: INT_MAX + 1 stays INT_MAX.
    const long long s = (long long)a + b;
    return s > INT_MAX ? INT_MAX : s < INT_MIN ? INT_MIN : (int)s;
}

TPt<int> SumPt(const TPt<int>& a, const TPt<int>& b) { return TPt<int>(Sum(a.x, b.x), Sum(a.y, b.y)); }

// The width and end code of a stroked record's line primitive.
void LineOfAperture(const pxdb::CAperture* ap, int& width, int& height, int& endCode)
{
    // These defaults stand when there is no aperture or its entity is not a primitive.
    width = 2540;
    height = 0;
    endCode = 1;
    const auto* prim = ap ? dynamic_cast<const pxdb::CPrimitive*>(ap->GetEntity()) : nullptr;
    if (!prim)
        return;
    // A width of 0 or less would leave nothing to stroke, so the default of 2540 is used.
    width = prim->GetWidth() < 1 ? 2540 : prim->GetWidth();
    height = prim->GetHeight();
    endCode = prim->GetShape() == pxdb::CPrimitive::PS_RECTANGLE ? 2 : 1;
}

void SetField(pxdb::CDbBase* obj, int number, const pxdb::VARIABLE& v) { SetProp(obj, number, v); }

}  // namespace

pxdb::CLineContext* CSAXContentHandler::FindLineContext(pxdb::CPcbDomain* domain, int endCode, int width, int height)
{
    // The domain is part of the key because a line object belongs to the domain it was added to:
    // the same stroke in two domains needs two objects.
    const auto key = std::make_tuple((const pxdb::CPcbDomain*)domain, endCode, width, height);
    if (const auto found = m_lineContextIndex.find(key); found != m_lineContextIndex.end())
        return m_lineContexts[found->second].line;
    auto* line = new pxdb::CLineContext(domain ? domain->GenerateName("Line") : 0);
    SetField(line, 202, pxdb::VARIABLE::Int(std::max(0, width)));
    SetField(line, 72, pxdb::VARIABLE::Int(std::max(0, height)));
    SetField(line, 52, pxdb::VARIABLE::Int(endCode));
    // A failure is not recorded, so the next call with the same key tries again.
    if (!domain || !domain->AddObject(line)) {
        delete line;
        return nullptr;
    }
    m_lineContexts.push_back({domain, endCode, width, height, line, nullptr});
    // The index holds positions, not pointers, because push_back may move the entries of
    // m_lineContexts. It must be set after the push: the first entry gets 0.
    m_lineContextIndex[key] = m_lineContexts.size() - 1;
    return line;
}

pxdb::CContext* CSAXContentHandler::FindContextForLine(pxdb::CPcbDomain* domain, int endCode, int width, int height)
{
    pxdb::CLineContext* line = FindLineContext(domain, endCode, width, height);
    if (!line)
        return nullptr;
    // FindLineContext has just succeeded, so the key is in the map. Without that, operator[] would
    // insert position 0 and return another line's entry.
    LineContextEntry& e =
        m_lineContexts[m_lineContextIndex[std::make_tuple((const pxdb::CPcbDomain*)domain, endCode, width, height)]];
    // The context is made on first use and kept in the entry, so strokes with equal end code,
    // width and height share one. The domain is not null here, since FindLineContext returns null
    // for a null domain.
    if (!e.context) {
        auto* context = new pxdb::CContext((unsigned)kNoColor, line, nullptr, nullptr);
        if (!domain->AddObject(context)) {
            delete context;
            return nullptr;
        }
        e.context = context;
    }
    return e.context;
}

void CSAXContentHandler::BuildLayerFeatures(COffspringStep& step)
{
    // Both counters restart for each step but run on through its layers, so Orphan_ numbers do not
    // repeat between the layers of one step.
    m_orphans = 0;
    m_sequence = 0;
    pxdb::CPcbDomain* domain = step.domain;
    int i = 0;
    for (const COffspringLayer& record : m_layers) {
        // Layers are numbered from 1 by their position in m_layers; the shape's name and the
        // objects placed on the layer use this number.
        ++i;
        auto* shape = new pxdb::CShape(StringId("Layer_" + std::to_string(i) + "_Orphans"));
        SetField(shape, 105, pxdb::VARIABLE::Int(i));
        // PlaceLayerFeatures reads its transforms from this member, so an entry is pushed before
        // the call and popped after it, leaving the stack as it was.
        m_stepTransforms.push_back(CStepTransform());
        PlaceLayerFeatures(record, step, shape, i);
        m_stepTransforms.pop_back();
        // The shape joins the domain only once it is filled, even if no feature landed in it.
        if (!domain->AddObject(shape))
            delete shape;
    }
}

void CSAXContentHandler::PlaceLayerFeatures(const COffspringLayer& record, COffspringStep& step, pxdb::CShape* orphans,
                                            int layer)
{
    pxdb::CPcbDomain* domain = step.domain;
    // A reference to the member, not a copy: coordinates, rotations and mirroring below go through
    // whatever is on the stack at the time.
    const CStepTransformArray& st = m_stepTransforms;
    auto give = [&](pxdb::CDbBase* obj) { return domain->AddObject(obj); };
    auto userProps = [&](pxdb::CNamedEntity* obj, const CFeature& f) {
        if (const TList<pxdb::CUserProp>* props = f.GetUserProps())
            for (const pxdb::CUserProp& p : *props)
                SetUserProp(domain, obj, p.GetName(), p.GetValue());
    };
    // A polygon of the record's corners, with the common properties.
    auto polygon = [&](const std::string& name, const CFeature& f, const pxdb::CContext* context) {
        auto* poly = new pxdb::CPolygon(StringId(name));
        // The polygon must be in the domain before its properties are set. If it is refused it is
        // deleted and null comes back, and the callers then skip that polygon.
        if (!give(poly)) {
            delete poly;
            return (pxdb::CPolygon*)nullptr;
        }
        StampSequence(poly);
        SetField(poly, 105, pxdb::VARIABLE::Int(layer));
        if (context)
            SetField(poly, 213, pxdb::VARIABLE::Object(const_cast<pxdb::CContext*>(context)));
        poly->SetPositive(f.positive);
        return poly;
    };
    auto corner = [&](pxdb::CPolygon* poly, const TPt<int>& p, bool arc, bool cw) {
        // The direction matters only for an arc corner, where mirroring in the transforms can
        // reverse it; a straight corner passes false. A corner the domain refuses is left out and
        // the polygon goes on without it.
        auto* c = new pxdb::CPolyCrn(st.Apply(p), arc, arc && st.GetMirrorParity(cw));
        if (!give(c)) {
            delete c;
            return;
        }
        poly->AddCorner(c);
    };
    // A polygon has one parent: its net if that was built, else the layer's orphan shape.
    auto place = [&](pxdb::CPolygon* poly, pxdb::CNet* net) {
        if (net)
            net->AddChild(poly);
        else
            orphans->AddChild(poly);
    };

    for (CFeature* fp : step.features) {
        // Features belong to a layer by name. The number is taken after this test, so features of
        // other layers use none up, while one that is dropped further down leaves a gap in the
        // names.
        if (!fp || fp->layer != record.name)
            continue;
        const CFeature& f = *fp;
        const int n = ++m_orphans;
        pxdb::CNet* net = FindBuiltNet(f.net);
        const std::string orphanName = "Orphan_" + std::to_string(n);

        if (Is(f, "CLineFeature") || Is(f, "CArcFeature")) {
            // Lines and arcs take their stroke from the aperture and are dropped without one; a
            // polyline falls back to defaults instead.
            if (!f.aperture) {
                TRELIS_LOG_ASSUME();
                continue;
            }
            int w, h, end;
            LineOfAperture(f.aperture, w, h, end);
            pxdb::CPolygon* poly = polygon(orphanName, f, FindContextForLine(domain, end, w, h));
            if (!poly)
                continue;
            if (Is(f, "CLineFeature")) {
                const auto& line = static_cast<const CLineFeature&>(f);
                if (line.vcut)
                    SetUserProp(domain, poly, StringId("^VCUT"), line.vcut);
                userProps(poly, f);
                if (f.geometry)
                    SetUserProp(domain, poly, StringId("geometry"), f.geometry);
                if (line.slot) {
                    SetUserProp(domain, poly, StringId("^SLOT"), StringId(std::to_string(f.dcode)));
                    bool via = false;
                    // There is no break, so if several tools share the aperture the last one
                    // decides.
                    for (const CHoleDrillTool& t : m_holeTools)
                        if (t.aperture == f.aperture)
                            via = t.plating == 3;
                    SetField(poly, 65, pxdb::VARIABLE::Int(via ? 1 : 0));
                }
                corner(poly, line.start, false, false);
                corner(poly, line.end, false, false);
            } else {
                const auto& arc = static_cast<const CArcFeature&>(f);
                userProps(poly, f);
                // True when the arc ends where it starts, as a full circle does.
                SetField(poly, 83, pxdb::VARIABLE::Bool(arc.start == arc.end));
                corner(poly, arc.start, false, false);
                // An arc is stored as three corners: start, centre marked as arc with its
                // direction, and end. The order matters, as the centre describes the piece between
                // its neighbours.
                corner(poly, arc.centre, true, arc.clockwise);
                corner(poly, arc.end, false, false);
            }
            place(poly, net);
        } else if (Is(f, "CContourFeature")) {
            const auto& contour = static_cast<const CContourFeature&>(f);
            // Contours use the step's context, not one for a stroke width.
            pxdb::CPolygon* poly = polygon(orphanName, f, step.context);
            if (!poly)
                continue;
            SetField(poly, 84, pxdb::VARIABLE::Bool(true));
            userProps(poly, f);
            for (const pxdb::CPolyCrn& k : contour.outline)
                corner(poly, k.GetLoc(), k.IsArc(), k.IsCW());
            place(poly, net);
            int k = 0;
            // Each cutout becomes a polygon of its own beside the outline, under the same parent,
            // and is told apart by property 85. The second cutout of Orphan_7 is named
            // Orphan_7_Cutout_1.
            for (const CVertexArray& cut : contour.cutouts) {
                pxdb::CPolygon* c = polygon(orphanName + "_Cutout_" + std::to_string(k++), f, step.context);
                if (!c)
                    continue;
                SetField(c, 85, pxdb::VARIABLE::Bool(true));
                SetField(c, 84, pxdb::VARIABLE::Bool(true));
                userProps(c, f);
                for (const pxdb::CPolyCrn& v : cut)
                    corner(c, v.GetLoc(), v.IsArc(), v.IsCW());
                place(c, net);
            }
        } else if (Is(f, "CPolylineFeature")) {
            const auto& line = static_cast<const CPolylineFeature&>(f);
            int w = 2540, h = 0, end = 1;
            if (f.aperture)
                LineOfAperture(f.aperture, w, h, end);
            pxdb::CPolygon* poly = polygon(orphanName, f, FindContextForLine(domain, end, w, h));
            if (!poly)
                continue;
            userProps(poly, f);
            for (const pxdb::CPolyCrn& k : line.corners)
                corner(poly, k.GetLoc(), k.IsArc(), k.IsCW());
            // Closed when the first and last corners coincide. The size test also keeps front()
            // and back() off an empty list; with fewer than two corners the property is not set.
            if (line.corners.size() >= 2)
                SetField(poly, 84, pxdb::VARIABLE::Bool(line.corners.front().GetLoc() == line.corners.back().GetLoc()));
            place(poly, net);
        } else if (Is(f, "CPadFeature")) {
            const auto& pad = static_cast<const CPadFeature&>(f);
            if (!f.aperture) {
                TRELIS_LOG_ASSUME();
                continue;
            }
            pxdb::CNamedEntity* p = f.aperture->GetEntity();
            auto* placed = dynamic_cast<pxdb::CPlaceable*>(p);
            // This also catches a null entity, so p can be used below without a further test.
            if (!placed)
                continue;
            const int cls = p->GetClass();
            const TPt<int> offset(pad.placement.x, pad.placement.y);
            int rotation = pad.placement.rotation;
            // Two mirrorings cancel out: the result is true only when exactly one of the pad and
            // the aperture's entity is mirrored.
            bool mirror = pad.placement.mirror != placed->GetLoc().GetMirrorX();
            auto padProps = [&](pxdb::CNamedEntity* obj) {
                SetField(obj, 91, pxdb::VARIABLE::Bool(f.positive));
                // Packs the usage and two flag bits into one number: usage 2 with flags 1 gives 2
                // + 512 = 514, and with flags 3 gives 770. The number itself is stored as the
                // property's value, not the id of a text, and 0 is left out.
                const long long code = pad.padUsage + 512LL * (pad.flags & 1) + 256LL * ((pad.flags >> 1) & 1);
                if (code != 0)
                    SetUserProp(domain, obj, StringId("^PADPROP"), (STRID)code);
                SetField(obj, 65, pxdb::VARIABLE::Int(pad.padUsage == 2 ? 1 : 0));
            };
            auto refs = [&](pxdb::CNamedEntity* obj) {
                userProps(obj, f);
                if (pad.pin || pad.compRef || pad.pinTitle) {
                    // The whole reference, however long.
                    const std::string ref =
                        std::string(StringPtr(pad.compRef)) + ":" + StringPtr(pad.pin) + ";" + StringPtr(pad.pinTitle);
                    SetUserProp(domain, obj, StringId("PinRef"), StringId(ref));
                }
                if (pad.padstackDefRef)
                    SetUserProp(domain, obj, StringId("padstackDefRef"), pad.padstackDefRef);
                if (f.geometry)
                    SetUserProp(domain, obj, StringId("geometry"), f.geometry);
            };
            if (cls == pxdb::DBC_PRIMITIVE) {
                auto* prim = static_cast<pxdb::CPrimitive*>(p);
                // Three parts add up, each sum saturating: a pad at x 1000, the primitive's own
                // origin at 50 and a placement offset of 10 give 1060, which then goes through the
                // step transforms.
                const TPt<int> location = SumPt(SumPt(pad.location, placed->GetLoc().GetOrigin()), offset);
                rotation = Sum(rotation, prim->GetAngle());
                auto* copy = dynamic_cast<pxdb::CPrimitive*>(CopyIntoDomain(domain, prim));
                if (!copy)
                    continue;
                copy->SetName(StringId(std::string(StringPtr(prim->GetName())) + "_O" + std::to_string(n)));
                StampSequence(copy);
                SetField(copy, 105, pxdb::VARIABLE::Int(layer));
                copy->GetLoc().SetOrigin(st.Apply(location));
                // Reduced before and after the step's rotation is added, so the stored angle stays
                // within one turn: 270000 + 180000 becomes 90000.
                SetField(copy, 169, pxdb::VARIABLE::Int(st.GetTotalRotation(rotation % 360000) % 360000));
                copy->GetLoc().SetMirrorX(st.GetMirrorParity(mirror));
                padProps(copy);
                refs(copy);
                if (IsDrillFunction(record.function))
                    SetUserProp(domain, copy, StringId("^DRILLTOOL"), StringId(std::to_string(f.dcode)));
                orphans->AddChild(copy);
                // Polygons hang under their net, but pads go under the orphan shape, so the net is
                // recorded as a property. This uses the name from the file, even if no such net
                // was built.
                if (f.net)
                    SetUserProp(domain, copy, StringId("^NET"), f.net);
            } else if (cls == pxdb::DBC_SHAPE) {
                auto* source = static_cast<pxdb::CShape*>(p);
                STRID name = source->GetName();
                if (!name) {
                    name = StringId("Shape_" + std::to_string(n));
                    // Naming the source itself lets later pads with this aperture reuse the name
                    // instead of making another.
                    source->SetName(name);
                }
                rotation = Sum(rotation, source->GetLoc().GetAngle());
                auto* shape = new pxdb::CShape(name);
                if (!give(shape)) {
                    delete shape;
                    continue;
                }
                StampSequence(shape);
                shape->GetLoc().SetOrigin(st.Apply(SumPt(pad.location, offset)));
                shape->GetLoc().SetAngle(st.GetTotalRotation(rotation % 360000) % 360000);
                shape->GetLoc().SetMirrorX(st.GetMirrorParity(mirror));
                padProps(shape);
                refs(shape);
                for (pxdb::CDbObj* child : source->GetChildList()) {
                    // Children are copied because the source shape serves other pads too; null
                    // children and failed copies are skipped.
                    auto* c = dynamic_cast<pxdb::CDbObj*>(child ? CopyIntoDomain(domain, child) : nullptr);
                    if (!c)
                        continue;
                    SetField(c, 105, pxdb::VARIABLE::Int(layer));
                    shape->AddChild(c);
                }
                orphans->AddChild(shape);
                if (f.net)
                    SetUserProp(domain, shape, StringId("^NET"), f.net);
            }
        } else if (Is(f, "CHoleFeature")) {
            const auto& hole = static_cast<const CHoleFeature&>(f);
            if (!f.aperture) {
                TRELIS_LOG_ASSUME();
                continue;
            }
            auto* prim = dynamic_cast<pxdb::CPrimitive*>(f.aperture->GetEntity());
            if (!prim)
                continue;
            auto* copy = dynamic_cast<pxdb::CPrimitive*>(CopyIntoDomain(domain, prim));
            if (!copy)
                continue;
            copy->SetName(StringId(std::string(StringPtr(prim->GetName())) + "_O" + std::to_string(n)));
            StampSequence(copy);
            SetField(copy, 105, pxdb::VARIABLE::Int(layer));
            copy->GetLoc().SetOrigin(st.Apply(hole.centre));
            SetUserProp(domain, copy, StringId("^DRILLTOOL"), StringId(std::to_string(f.dcode)));
            // Two facts in one number: a tooling hole adds 2 and plating 3 adds 1, so a tooling
            // hole with plating 3 stores 3.
            SetField(copy, 65, pxdb::VARIABLE::Int((hole.tooling ? 2 : 0) + (hole.plating == 3 ? 1 : 0)));
            userProps(copy, f);
            if (f.geometry)
                SetUserProp(domain, copy, StringId("geometry"), f.geometry);
            orphans->AddChild(copy);
            if (f.net)
                SetUserProp(domain, copy, StringId("^NET"), f.net);
        } else if (Is(f, "CTextFeature")) {
            const auto& text = static_cast<const CTextFeature&>(f);
            const std::size_t chars = text.text.size();
            // An empty text has no characters to share the box: width 0.
            const int charWidth = chars ? (int)(text.boxWidth / (long long)chars) : 0;
            auto* t = new pxdb::CText(StringId(text.text));
            if (!give(t)) {
                delete t;
                continue;
            }
            StampSequence(t);
            t->GetLoc().SetOrigin(st.Apply(text.location));
            // Negative sizes are raised to 0 here and for the height and stroke below.
            pxdb::VARIABLE width = pxdb::VARIABLE::Int(std::max(0, charWidth));
            t->Do(pxdb::DoAction::Set, pxdb::PropId::TextWidth, width);
            pxdb::VARIABLE height = pxdb::VARIABLE::Int(std::max(0, text.boxHeight));
            t->Do(pxdb::DoAction::Set, pxdb::PropId::TextHeight, height);
            pxdb::VARIABLE stroke = pxdb::VARIABLE::Int(std::max(0, text.strokeWidth));
            t->Do(pxdb::DoAction::Set, pxdb::PropId::LineWidth, stroke);
            t->GetLoc().SetAngle(st.GetTotalRotation(text.rotation % 360000) % 360000);
            t->GetLoc().SetMirrorX(st.GetMirrorParity(text.mirror));
            SetField(t, 91, pxdb::VARIABLE::Bool(f.positive));
            userProps(t, f);
            orphans->AddChild(t);
        }
    }
}

}  // namespace Mivvet
