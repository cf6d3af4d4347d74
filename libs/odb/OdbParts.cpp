// Components with their footprints and pins, and the nets with their pin and via pads and the
// copper of their traces and planes.
#include <cstdio>
#include <cstdlib>
#include <map>

#include "core/Log.h"
#include "core/Transform.h"
#include "libs/odb/OdbEda.h"
#include "libs/odb/OdbFeatures.h"
#include "libs/odb/OdbManager.h"
#include "libs/odb/OdbMatrix.h"
#include "libs/odb/OdbPadstacks.h"
#include "libs/odb/OdbText.h"
#include "pxdb/Domain.h"
#include "pxdb/Geometry.h"
#include "pxdb/Layers.h"
#include "pxdb/Nets.h"
#include "pxdb/Parts.h"
#include "pxdb/PropNumbers.h"
#include "pxdb/Props.h"

namespace quenby {

namespace {

// Builds the board's components and nets from the parsed EDA data. CreateComponents makes a
// footprint and a component per part, matches toeprints to package pins and to toeprint subnets,
// and leaves the new pin on the subnet and the new component on the parsed one. CreateNets follows
// those links to make net pads and draws traces and planes as polygons. The order is therefore
// padstacks and subnet places first, then the components of both sides, then the nets. The
// consumed bit marks features already turned into objects; it must equal kPadConsumed in
// OdbPadstacks.cpp, because both work on the same flags.
constexpr std::uint8_t kPartConsumed = 2;
// How far a pin may lie from its toeprint, in x and in y.
constexpr int kPinTolerance = 635;

// This setter and the two after it log a refused property and go on, so the object may lack that
// property but the import is not stopped.
void PartSetObj(pxdb::CDbBase* obj, pxdb::PropId id, pxdb::CDbBase* value)
{
    pxdb::VARIABLE v = pxdb::VARIABLE::Object(value);
    if (!obj->Do(pxdb::DoAction::Set, id, v))
        TRELIS_LOG_ERROR();
}

void PartSetInt(pxdb::CDbBase* obj, pxdb::PropId id, long long value)
{
    pxdb::VARIABLE v = pxdb::VARIABLE::Int(value);
    if (!obj->Do(pxdb::DoAction::Set, id, v))
        TRELIS_LOG_ERROR();
}

void PartSetBool(pxdb::CDbBase* obj, pxdb::PropId id, bool value)
{
    pxdb::VARIABLE v = pxdb::VARIABLE::Bool(value);
    if (!obj->Do(pxdb::DoAction::Set, id, v))
        TRELIS_LOG_ERROR();
}

// Tests x and y separately, so the tolerance is a square whose edge still counts: with 635, a
// difference of exactly 635 is near and 636 is not. The 64-bit differences cannot overflow for
// far-apart points.
bool Near(const TPt<int>& a, const TPt<int>& b, int tolerance)
{
    return std::llabs((long long)a.x - b.x) <= tolerance && std::llabs((long long)a.y - b.y) <= tolerance;
}

// The fifth corner repeats the first, so the outline returns to its start.
pxdb::CPolygon* BoxPolygon(pxdb::CPcbDomain& d, int x1, int y1, int x2, int y2)
{
    auto* poly = new pxdb::CPolygon;
    d.AddObject(poly);
    const TPt<int> pts[] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
    for (const TPt<int>& p : pts) {
        auto* c = new pxdb::CPolyCrn(p);
        d.AddObject(c);
        poly->AddCorner(c);
    }
    return poly;
}

}  // namespace

// Adds one package outline to the footprint, in the footprint's own coordinates. For the bottom
// side x is negated, in line with the pin positions in CreateComponents. A kind not listed here
// adds nothing.
void COdbMatrixParser::AddPackageOutline(pxdb::CPcbDomain* d, pxdb::CFootprint* footprint, const COdbOutline& o,
                                         bool top)
{
    pxdb::CContext* ctx = LineDrawingContext(0, nullptr);
    std::vector<pxdb::CPolygon*> polys;
    bool closed = true;
    // Mirrors a box about x = 0 and keeps x1 below x2. For 100 and 300 the middle is 200, so 400
    // is taken from both and they become -300 and -100; plain negation would swap their order.
    auto mirrorBox = [&](int& x1, int& x2) {
        if (top)
            return;
        const int cx = (int)(((long long)x1 + x2) / 2);
        x1 -= 2 * cx;
        x2 -= 2 * cx;
    };
    switch (o.kind) {
    case OK_CIRCLE: {
        TPt<int> c = o.point;
        if (!top)
            c.x = -c.x;
        auto* poly = new pxdb::CPolygon;
        d->AddObject(poly);
        // A full circle is three corners: a point on the rim, the centre marked as an arc, and the
        // same rim point again. The size is the radius, so centre (0,0) with size 50 starts and
        // ends at (50,0).
        const TPt<int> pts[] = {{c.x + o.size, c.y}, c, {c.x + o.size, c.y}};
        for (int i = 0; i < 3; ++i) {
            auto* k = new pxdb::CPolyCrn(pts[i], i == 1, false);
            d->AddObject(k);
            poly->AddCorner(k);
        }
        polys.push_back(poly);
        break;
    }
    case OK_SQUARE:
    case OK_RECTANGLE: {
        int x1, y1, x2, y2;
        // A square is given by its centre and half its side: size 100 at (0,0) spans -100 to 100.
        // A rectangle is given by a corner and two extents, which may be negative, hence the min
        // and max.
        if (o.kind == OK_SQUARE) {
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
        mirrorBox(x1, x2);
        polys.push_back(BoxPolygon(*d, x1, y1, x2, y2));
        break;
    }
    case OK_CONTOUR:
        // A contour copy keeps the closed state it came with, whereas circles and boxes are set
        // closed below.
        closed = false;
        for (pxdb::CPolygon* src : o.contour) {
            auto* copy = static_cast<pxdb::CPolygon*>(pxdb::DbCopyObj(*d, *src));
            if (!copy)
                continue;
            if (!top) {
                for (int i = 0; i < copy->CornerCount(); ++i) {
                    TPt<int> p = copy->GetCrn(i)->GetLoc();
                    p.x = -p.x;
                    copy->GetCrn(i)->SetLoc(p);
                }
                // The extents were worked out for the corners before mirroring and no longer hold.
                copy->ResetExtents();
            }
            polys.push_back(copy);
        }
        break;
    default:
        return;
    }
    for (pxdb::CPolygon* p : polys) {
        PartSetObj(p, pxdb::PropId::Context, ctx);
        if (closed)
            PartSetBool(p, pxdb::PropId::Closed, true);
        PartSetObj(footprint, pxdb::PropId::Shapes, p);
    }
}

// Makes the footprints and components of one side. A toeprint is matched first to a package pin,
// which gives name and position, and then to a toeprint subnet, which gives the padstack. A part
// without a usable package is skipped and keeps no component link, so its net pads are made
// without one. Call it for both sides before ReturnUnusedToeprintPads and CreateNets, since both
// look at footprintPin.
bool COdbMatrixParser::CreateComponents(pxdb::CPcbDomain* d, bool top)
{
    COdbEdaParser* eda = m_emitStep ? m_emitStep->eda.get() : nullptr;
    if (!eda)
        return true;
    COdbManager* m = GetManager();
    int compLayer = 0;
    for (const auto& ml : m_layers)
        if (ml->type == LT_COMPONENT && ml->side == (top ? SIDE_TOP : SIDE_BOTTOM)) {
            // Without a matching component layer, or when the domain does not know its name, the
            // components go to layer 0.
            compLayer = d->FindLayerIdx(ml->name);
            if (compLayer < 0)
                compLayer = 0;
            break;
        }
    OdbComps& comps = top ? eda->topComps : eda->bottomComps;
    // The toeprint subnets of each net by their padstack group: a pin's footprint pin goes to
    // every subnet of its group, and a ground net holds thousands of them.
    std::map<std::pair<int, int>, std::vector<CToeSubnet*>> groups;
    for (std::size_t ni = 0; ni < eda->nets.size(); ++ni)
        for (const auto& s : eda->nets[ni]->subnets)
            if (s->GetKind() == SK_TOEPRINT)
                if (auto* t = static_cast<CToeSubnet*>(s.get()); t->group != 0)
                    groups[{(int)ni, t->group}].push_back(t);
    m->StatusRange(0, (int)comps.size());
    for (std::size_t index = 0; index < comps.size(); ++index) {
        m->StatusStep();
        COdbComp& c = *comps[index];
        COdbPackage* pkg = eda->GetPackage(c.package);
        if (!pkg || c.badPackage)
            continue;
        char name[1100];
        // The side letter and the index make the name differ for each part, as in P_T0 and P_T1
        // for two top parts of package P. Footprints are not shared between parts, because pad
        // positions can move their pins.
        std::snprintf(name, sizeof name, "%s_%s%zu", Text(pkg->name), top ? "T" : "B", index);
        auto* fp = new pxdb::CFootprint(StringId(name));
        if (!top)
            SetUserField(fp, "^ImplicitMirror", 0);
        for (const auto& o : pkg->outlines)
            AddPackageOutline(d, fp, *o, top);
        // The smaller count is the limit, so toeprints beyond the package's distinct pins get no
        // footprint pin.
        const int n = std::min((int)c.toeprints.size(), pkg->CountDistinctPins());
        for (int i = 0; i < n; ++i) {
            CToe& toe = *c.toeprints[(std::size_t)i];
            // By number, by name, by position: the first whose place fits the toeprint.
            COdbPin* pin = nullptr;
            TPt<int> at;
            // The range tests guard the two lookups by index. A candidate that exists replaces the
            // one before it even when it does not fit, so if none fits, the last one found is
            // used. The position candidate is taken without a distance test. For the bottom side x
            // is negated before the comparison.
            COdbPin* ways[3] = {toe.pin >= 0 && toe.pin < (int)pkg->pinMap.size() ? pkg->GetPin(toe.pin) : nullptr,
                                pkg->FindPin(toe.pinName), i < (int)pkg->pinMap.size() ? pkg->GetPin(i) : nullptr};
            for (int w = 0; w < 3; ++w) {
                COdbPin* p = ways[w];
                if (!p)
                    continue;
                pin = p;
                at = TPt<int>(top ? p->loc.x : -p->loc.x, p->loc.y);
                if (w == 2 || Near(ComponentToBoard(at, c, top), toe.loc, kPinTolerance))
                    break;
            }
            if (!pin) {
                ::LogAssume("Emitter", __LINE__);
                continue;
            }
            // The lookups go from strict to loose: by index with net and subnet, then by place
            // within the net, then by index alone. A later one is tried only if those before it
            // found nothing.
            CToeSubnet* sub = c.FindToeSubnet(i, toe.net, toe.subnet);
            if (!sub)
                sub = c.FindToeSubnetAt(toe.loc, toe.net);
            if (!sub)
                sub = c.FindToeSubnetByPin(i);
            if (!sub && toe.net >= 0 && toe.net < (int)eda->nets.size()) {
                // The subnet of that number (subnets without references were dropped, so it is not
                // the one at that place), unless another part's pin already stands on it: two parts
                // never share pads.
                for (const auto& each : eda->nets[(std::size_t)toe.net]->subnets)
                    if (each->GetKind() == SK_TOEPRINT && each->subnetIndex == toe.subnet) {
                        auto* t = static_cast<CToeSubnet*>(each.get());
                        if (t->comp == &c || !t->footprintPin)
                            sub = t;
                        break;
                    }
            }
            if (!sub) {
                // No subnet names the pin: a padstack of the placeholder alone stands in.
                CSymbolInstance* inst = MakeSymbolInstance(d, GetPlaceholderAperture(), 1, 0, false, -1, -1);
                // Built by hand because MakeSymbolStack leaves placeholders out of the padstack,
                // and here the placeholder is its sole content. The instance may be shared and
                // already adopted, hence the inDomain test. netIndex -1 keeps this subnet out of
                // the group step below, and m_placeholders keeps it alive after the loop.
                auto ps = std::make_unique<COdbSymbolStack>();
                char psName[32];
                std::snprintf(psName, sizeof psName, "Padstack_%d", ++m_padstackCount);
                auto* padstack = new pxdb::CPadStack(StringId(psName));
                if (inst && inst->entity) {
                    if (!inst->inDomain) {
                        d->AddObject(inst->entity);
                        inst->inDomain = true;
                    }
                    padstack->AddChild(inst->entity);
                }
                d->AddObject(padstack);
                ps->padstack = padstack;
                auto placeholder = std::make_unique<CToeSubnet>();
                placeholder->loc = toe.loc;
                placeholder->stack = ps.get();
                placeholder->netIndex = -1;
                m_build->stacks.push_back(std::move(ps));
                sub = placeholder.get();
                m_placeholders.push_back(std::move(placeholder));
            }
            // A subnet without a pad has no place to move the pin to.
            if (sub->located && !Near(sub->loc, toe.loc, kPinTolerance) && !sub->fids.empty()) {
                ShowError(OdbPrintf("Pad feature at %.6f,%.6f overrides %s(pkgnum:%d, pinname:%s) pin at %.6f,%.6f, "
                                    "net %d, subnet %d",
                                    sub->loc.x / 2540000.0, sub->loc.y / 2540000.0, Text(c.refdes), c.package,
                                    Text(toe.pinName), toe.loc.x / 2540000.0, toe.loc.y / 2540000.0, toe.net,
                                    toe.subnet),
                          true);
                ++m->losses;
                // The pad wins over the toeprint: the pin moves to the pad's centre, converted
                // from the board to the component's frame, and the change is counted as a loss.
                // Otherwise the pin keeps its place from the package.
                at = BoardToComponent(sub->loc, c, top);
            }
            // Stacks come from GeneratePadstacks or from the placeholder above; without one the
            // toeprint is logged and gets no pin.
            if (!sub->stack || !sub->stack->padstack) {
                ::LogAssume("Emitter", __LINE__);
                continue;
            }
            auto* fpin = new pxdb::CFootprintPin(pin->name);
            fpin->GetLoc().SetOrigin(at);
            PartSetObj(fpin, pxdb::PropId::PadStack, sub->stack->padstack);
            d->AddObject(fpin);
            PartSetObj(fp, pxdb::PropId::FootprintPins, fpin);
            sub->footprintPin = fpin;
            // The other toeprint subnets of the same pin get this pin too. Without it CreateNets
            // would make no net pad for them, and ReturnUnusedToeprintPads would release their
            // copper.
            if (sub->netIndex >= 0 && sub->netIndex < (int)eda->nets.size() && sub->group != 0)
                if (auto same = groups.find({sub->netIndex, sub->group}); same != groups.end())
                    for (CToeSubnet* ot : same->second)
                        if (ot != sub)
                            ot->footprintPin = fpin;
        }
        d->AddObject(fp);
        auto* comp = new pxdb::CComp(c.refdes);
        PartSetObj(comp, pxdb::PropId::Footprint, fp);
        const int r = (int)c.rotation;
        // Uses the same sense of rotation as ComponentToBoard: a top part at 90000 is stored as
        // 270000, a bottom part as 90000. If the two differed, moved pins would miss their pads.
        comp->GetLoc() = CTransform(c.loc, top ? (r == 0 ? 0 : 360000 - r) : r, c.mirror != 0);
        PartSetInt(comp, pxdb::PropId::Layer, compLayer);
        comp->SetPopulate(c.populated != 0);
        pxdb::VARIABLE part = pxdb::VARIABLE::Str(c.partName);
        comp->Do(pxdb::DoAction::Set, pxdb::PropId::PartName, part);
        PartSetInt(comp, pxdb::PropId::PartHeight, c.height < 0 ? 0 : c.height);
        d->AddObject(comp);
        // CreateNets reads this link to tie a net pad to its component.
        c.comp = comp;
    }
    return true;
}

// Takes the consumed mark off the copper of toeprints that no footprint pin claimed, so these pads
// count as unused again. GeneratePadstacks sets the mark before it is known whether a pin will
// exist. Running this before CreateComponents has handled both sides would release pads that are
// still to be claimed.
void COdbMatrixParser::ReturnUnusedToeprintPads()
{
    COdbEdaParser* eda = m_emitStep ? m_emitStep->eda.get() : nullptr;
    if (!eda)
        return;
    COdbManager* m = GetManager();
    m->StatusRange(0, (int)eda->nets.size());
    for (const auto& net : eda->nets) {
        m->StatusStep();
        for (const auto& s : net->subnets) {
            if (s->GetKind() != SK_TOEPRINT || static_cast<CToeSubnet*>(s.get())->footprintPin)
                continue;
            for (const auto& f : s->fids)
                if (f->type == FID_COPPER)
                    if (CFeature* feature = eda->GetFeature(*f))
                        feature->flags &= (std::uint8_t)~kPartConsumed;
        }
    }
}

// Makes one domain net per parsed net, including $NONE$, and fills it from the subnets: net pads
// for pins and vias, polygons for traces and planes. When m_createComponents is off, the net stays
// empty and the features are given the net's name instead. What cannot be resolved is logged or
// skipped, and the rest of the net is still made.
bool COdbMatrixParser::CreateNets(pxdb::CPcbDomain* d)
{
    COdbEdaParser* eda = m_emitStep ? m_emitStep->eda.get() : nullptr;
    if (!eda)
        return true;
    COdbManager* m = GetManager();
    const STRID none = StringId("$NONE$");
    m->StatusRange(0, (int)eda->nets.size());
    for (std::size_t i = 0; i < eda->nets.size(); ++i) {
        m->StatusStep();
        COdbNet& net = *eda->nets[i];
        auto* dn = new pxdb::CNet(net.name);
        d->AddObject(dn);
        for (std::size_t j = 0; j < net.subnets.size(); ++j) {
            CSubnet* s = net.subnets[j].get();
            switch (s->GetKind()) {
            case SK_TOEPRINT: {
                auto* t = static_cast<CToeSubnet*>(s);
                if (s->fids.empty()) {
                    ShowError(OdbPrintf("Warning: Missing pin feature for %s, pin %d, net %s, subnet %d.",
                                        t->comp ? Text(t->comp->refdes) : "", t->pinIndex, Text(net.name), (int)j),
                              true);
                    break;
                }
                CFeature* f = eda->GetFeature(*s->fids.front());
                if (!f) {
                    ::LogAssume("Emitter", __LINE__);
                    break;
                }
                // Only the first feature of the toeprint gets the name here. With components on, a
                // toeprint without a footprint pin adds nothing to the net.
                if (!m_createComponents) {
                    f->name = net.name;
                } else if (t->footprintPin) {
                    if (s->fids.front()->type != FID_LAMINATE)
                        f->flags |= kPartConsumed;
                    auto* pad = new pxdb::CNetPad(0, pxdb::CNetPad::NPU_COMPONENT_PIN);
                    PartSetObj(pad, pxdb::PropId::PinOrPadStack, t->footprintPin);
                    if (t->comp && t->comp->comp)
                        PartSetObj(pad, pxdb::PropId::Comp, t->comp->comp);
                    d->AddObject(pad);
                    SetSequenceNumber(f->index, pad);
                    dn->AddChild(pad);
                }
                break;
            }
            case SK_VIA: {
                // GeneratePadstacks makes no stack for vias of $NONE$ either. The offset vias it
                // appended to named nets pass through here like the others.
                if (s->fids.empty() || net.name == none)
                    break;
                if (!m_createComponents) {
                    for (const auto& r : s->fids)
                        if (CFeature* f = eda->GetFeature(*r))
                            f->name = net.name;
                    break;
                }
                auto* via = static_cast<CViaSubnet*>(s);
                // Only pads make a via's padstack: what else it names (a slot of a drill layer)
                // stays on its layer in the net, and a via without any pad is not placed at all.
                for (const auto& r : s->fids)
                    if (CFeature* other = eda->GetFeature(*r); other && (!via->located || other->GetKind() != FK_PAD))
                        other->name = net.name;
                if (!via->located)
                    break;
                CFeature* f = eda->GetFeature(*s->fids.front());
                if (!f || !via->stack || !via->stack->padstack) {
                    ::LogAssume("Emitter", __LINE__);
                    break;
                }
                auto* pad = new pxdb::CNetPad(0, pxdb::CNetPad::NPU_VIA);
                if (f->GetKind() == FK_PAD) {
                    f->flags |= kPartConsumed;
                    pad->GetLoc().SetOrigin(static_cast<CPadFeature*>(f)->loc);
                } else {
                    pad->GetLoc().SetOrigin(via->loc);
                }
                PartSetObj(pad, pxdb::PropId::PinOrPadStack, via->stack->padstack);
                d->AddObject(pad);
                SetSequenceNumber(f->index, pad);
                dn->AddChild(pad);
                break;
            }
            case SK_TRACE:
            case SK_PLANE: {
                char traceName[48];
                // Net 3 with subnet 7 gives N3S7, shared by all strokes of that subnet.
                std::snprintf(traceName, sizeof traceName, "N%dS%d", (int)i, (int)j);
                for (const auto& r : s->fids) {
                    CLayerFeaturesFile* file = eda->GetLyrFeatures(r->layer);
                    if (!file) {
                        ::LogAssume("Emitter", __LINE__);
                        continue;
                    }
                    CFeature* f = eda->GetFeature(*r);
                    if (!f)
                        continue;
                    // The same row + 1 numbering as in MakeSymbolInstance, so traces and pads of
                    // one matrix row land on the same layer.
                    const int layer = file->GetMatrixRow() + 1;
                    if (!m_createComponents) {
                        // The orphan pass gives the surface's polygons "^NET" from this name.
                        f->name = net.name;
                        continue;
                    }
                    switch (f->GetKind()) {
                    case FK_SURFACE: {
                        f->flags |= kPartConsumed;
                        pxdb::CContext* ctx = LineDrawingContext(0, GetSolidFill());
                        for (pxdb::CPolygon* src : static_cast<CSurfaceFeature*>(f)->polygons) {
                            auto* copy = static_cast<pxdb::CPolygon*>(pxdb::DbCopyObj(*d, *src));
                            if (!copy)
                                continue;
                            copy->SetUserPropList(nullptr);
                            // Polarity is carried over by hand because it is read from the
                            // feature; a negative surface gives negative polygons.
                            if (!f->IsPositive())
                                copy->SetPositive(false);
                            copy->SetLayer(layer);
                            PartSetObj(copy, pxdb::PropId::Context, ctx);
                            PartSetBool(copy, pxdb::PropId::Closed, true);
                            SetSequenceNumber(f->index, copy);
                            dn->AddChild(copy);
                        }
                        break;
                    }
                    case FK_LINE:
                    case FK_ARC: {
                        f->flags |= kPartConsumed;
                        pxdb::CNamedEntity* g = f->symbol ? f->symbol->GetEntity() : nullptr;
                        if (!g)
                            break;
                        if (g->GetClass() != pxdb::DBC_PRIMITIVE) {
                            ::LogAssume("Emitter", __LINE__);
                            break;
                        }
                        auto* prim = static_cast<pxdb::CPrimitive*>(g);
                        pxdb::CContext* ctx = StrokeDrawingContext(*prim, prim->GetWidth(), prim->GetHeight());
                        auto* poly = new pxdb::CPolygon(StringId(traceName));
                        d->AddObject(poly);
                        poly->SetLayer(layer);
                        PartSetObj(poly, pxdb::PropId::Context, ctx);
                        if (!f->IsPositive())
                            poly->SetPositive(false);
                        SetSequenceNumber(f->index, poly);
                        if (file->IsDrillLayer()) {
                            // The dcode is written as text. An arc, or a line on a rout layer,
                            // gets the tool but no slot mark.
                            SetUserField(poly, "^DRILLTOOL", StringId(std::to_string((int)f->dcode)));
                            // A straight cut of a drill layer is a slot, drilled with that tool.
                            if (!file->IsRoutLayer() && f->GetKind() == FK_LINE)
                                SetUserField(poly, "^SLOT", StringId(std::to_string((int)f->dcode)));
                        }
                        // A stroked path, not an area.
                        PartSetBool(poly, pxdb::PropId::Closed, false);
                        auto corner = [&](const TPt<int>& p, bool arc, bool cw) {
                            auto* c = new pxdb::CPolyCrn(p, arc, cw);
                            d->AddObject(c);
                            poly->AddCorner(c);
                        };
                        // Corners are used in board coordinates as they stand, so the arc flag
                        // needs no flip for a mirrored component as it does in MakePadAperture.
                        // The middle corner of an arc is its centre.
                        if (f->GetKind() == FK_LINE) {
                            auto* l = static_cast<CLineFeature*>(f);
                            corner(l->start, false, false);
                            corner(l->end, false, false);
                        } else {
                            auto* a = static_cast<CArcFeature*>(f);
                            corner(a->start, false, false);
                            corner(a->center, true, a->cw != 0);
                            corner(a->end, false, false);
                        }
                        dn->AddChild(poly);
                        break;
                    }
                    default:
                        // Pads, texts and other kinds are not drawn into the net; they carry its
                        // name and stay unmarked.
                        f->name = net.name;
                        break;
                    }
                }
                break;
            }
            default:
                break;
            }
        }
    }
    return true;
}

}  // namespace quenby
