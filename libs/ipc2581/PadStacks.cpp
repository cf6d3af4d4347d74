// Pad stacks: the PadStack element with its LayerHole, Span and LayerPad children, and the
// pad stacks and instances the step build makes of them.
#include "libs/ipc2581/PadStacks.h"

#include <string>

#include "core/Log.h"
#include "libs/ipc2581/Geometry.h"
#include "libs/ipc2581/Handlers.h"
#include "libs/ipc2581/MivvetInternal.h"
#include "pxdb/Geometry.h"
#include "pxdb/Props.h"

namespace Mivvet {

CPadStackFeature::CPadStackFeature(const CPadStackFeature& o)
    : CFeature(o), netName(o.netName), hole(o.hole), spanStart(o.spanStart), spanEnd(o.spanEnd)
{
    // The pads are held by unique_ptr, so each is cloned. The copy shares no pad object with its
    // source and keeps their order.
    for (const auto& p : o.pads)
        pads.push_back(std::make_unique<CPadFeature>(*p));
}

// ---- PadStack --------------------------------------------------------------------------------

CPadStackElementHandler::CPadStackElementHandler(const CHandlerContext& c) : CElementHandler(c) { m_net = Id(N.a_net); }

CPadStackElementHandler::~CPadStackElementHandler()
{
    // Frees what OnEnd did not hand over: the list is empty after a normal end, and still full if
    // OnEnd found no step or was not reached.
    for (CPadFeature* p : m_pads)
        delete p;
}

bool CPadStackElementHandler::OnChildStart()
{
    const STRID e = Owner().CurrentElement();
    if (e == N.e_LayerHole)
        PushChild<CLayerHoleElementHandler>();
    else if (e == N.e_LayerPad)
        PushChild<CLayerPadElementHandler>();
    return true;
}

void CPadStackElementHandler::AddPad(CPadFeature* pad)
{
    // LayerPad passes the address of a local, so the stack keeps its own copy.
    if (pad)
        m_pads.push_back(new CPadFeature(*pad));
}

bool CPadStackElementHandler::OnEnd()
{
    // The collected pads stay in m_pads on this path and are freed by the destructor.
    if (!m_ctx.step) {
        TRELIS_LOG_ASSUME();
        return true;
    }
    auto* record = new CPadStackFeature;
    record->netName = m_net;
    record->hole = m_hole;
    record->spanStart = m_spanStart;
    record->spanEnd = m_spanEnd;
    // Each pointer passes to a unique_ptr of the record. m_pads must be cleared right after, or
    // the destructor would delete the same pads a second time.
    for (CPadFeature* p : m_pads)
        record->pads.emplace_back(p);
    m_pads.clear();
    m_ctx.step->padStackFeatures.push_back(record);
    return true;
}

CLayerHoleElementHandler::CLayerHoleElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    // The hole is complete from the element's attributes alone, so it is handed to the pad stack
    // here in the constructor, before a Span child is read.
    CHoleFeature hole = HoleOfElement();
    hole.aperture = Owner().GetHoleDrillTool(hole.diameter, hole.tolMinus, hole.tolPlus, hole.plating);
    hole.dcode = hole.aperture ? hole.aperture->GetDCode() : 0;
    if (auto* stack = dynamic_cast<CPadStackElementHandler*>(m_ctx.parent))
        stack->SetHole(hole);
    else
        TRELIS_LOG_ASSUME();
}

bool CLayerHoleElementHandler::OnChildStart()
{
    if (Owner().CurrentElement() == N.e_Span)
        PushChild<CLayerHoleSpanElementHandler>();
    return true;
}

CLayerHoleSpanElementHandler::CLayerHoleSpanElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    // Span sits inside LayerHole, which sits inside PadStack, so the stack that takes the layers
    // is the parent's parent. With any other nesting the span is ignored.
    CElementHandler* hole = m_ctx.parent;
    auto* stack = hole ? dynamic_cast<CPadStackElementHandler*>(hole->Context().parent) : nullptr;
    if (stack)
        stack->SetSpan(Id(N.a_fromLayer), Id(N.a_toLayer));
}

CLayerPadElementHandler::CLayerPadElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    m_pin = Id(N.a_pin);
    m_layer = Id(N.a_layerRef);
}

bool CLayerPadElementHandler::OnChildStart()
{
    const STRID e = Owner().CurrentElement();
    PushPadShapeChild(*this, e);
    return true;
}

// The pad is passed on even with a null aperture and dcode 0. AddPadStackPad reports such a pad by
// its pin when the step is built.
void CLayerPadElementHandler::AddPad(pxdb::CAperture* aperture)
{
    CPadFeature pad;
    pad.positive = m_ctx.polarity != 2;
    pad.dcode = aperture ? aperture->GetDCode() : 0;
    pad.aperture = aperture;
    pad.net = m_ctx.net;
    pad.layer = m_layer;
    // What was read so far: a Location after the primitive changes nothing.
    pad.location.Set(m_location.x - m_ctx.datumX, m_location.y - m_ctx.datumY);
    pad.placement = m_placement;
    pad.pin = m_pin;
    if (auto* stack = dynamic_cast<CPadHandler*>(m_ctx.parent))
        stack->AddPad(&pad);
}

// ---- the step build's pad stacks -------------------------------------------------------------

namespace {

// Keeps an angle within one turn of 360000: 270000 + 180000 = 450000 becomes 90000. The argument
// is 64 bits wide so that callers can add two ints without overflow. A negative angle keeps its
// sign.
int PadStackAngle(long long a) { return (int)(a % 360000); }

std::string PadStackText(STRID id) { return id ? StringPtr(id) : ""; }

}  // namespace

void CSAXContentHandler::InstantiatePadStacks(COffspringStep* step)
{
    if (!step)
        return;
    // Takes records from the front up to the first null entry. Each one taken is built if it is a
    // pad stack and then deleted, whether or not building succeeded; only that front part is
    // erased afterwards, so no deleted pointer stays in the list.
    std::vector<CFeature*>& pending = step->padStackFeatures;
    std::size_t taken = 0;
    while (taken < pending.size()) {
        CFeature* f = pending[taken];
        if (!f)
            break;
        ++taken;
        if (auto* record = dynamic_cast<CPadStackFeature*>(f))
            InstantiatePadStack(*record);
        delete f;
    }
    pending.erase(pending.begin(), pending.begin() + (std::ptrdiff_t)taken);
}

bool CSAXContentHandler::InstantiatePadStack(const CPadStackFeature& record)
{
    pxdb::CPcbDomain* domain = m_domain;
    // A hole without a name means the stack has none. A record with neither hole nor pads makes
    // nothing.
    const bool hasHole = !record.hole.name.empty();
    if (!domain || (!hasHole && record.pads.empty()))
        return false;
    // The hole's centre, or else the first pad, becomes the stack's origin, and everything inside
    // is stored relative to it. With the hole at (1000, 2000) and a pad at (1500, 2000), the pad
    // gets offset (500, 0) and the instance is put at (1000, 2000).
    const TPt<int> at = hasHole ? record.hole.centre : record.pads.front()->location;
    std::string name = "PadStack_" + std::to_string(OrphanCounter()++);
    if (record.netName)
        name += "_" + PadStackText(record.netName);
    auto* stack = new pxdb::CPadStack(StringId(name));
    // The results of this and of AddPadStackPad are not checked: a part that cannot be made is
    // left out, and the stack is built from the rest.
    AddPadStackHole(stack, record.hole, record.spanStart, record.spanEnd, at);
    for (const auto& pad : record.pads)
        AddPadStackPad(stack, *pad, at);
    // The domain takes the stack over only when AddObject succeeds; on failure it is still ours to
    // delete, and no instance is made.
    if (!domain->AddObject(stack)) {
        delete stack;
        return false;
    }
    // The counter is shared with the stack's name and the copied pads' names, so the number of an
    // instance differs from that of its stack.
    auto* instance = new pxdb::CInstance(StringId("PadStackInstance_" + std::to_string(OrphanCounter()++)), stack);
    instance->GetLoc().SetOrigin(at);
    if (record.netName)
        SetUserProp(domain, instance, StringId("^NET"), record.netName);
    if (!domain->AddObject(instance))
        delete instance;
    return true;
}

bool CSAXContentHandler::AddPadStackHole(pxdb::CPadStack* stack, const CHoleFeature& hole, STRID spanStart,
                                         STRID spanEnd, const TPt<int>& at)
{
    if (hole.name.empty())
        return true;
    const int i = FindDrillLayerForSpan(spanStart, spanEnd);
    if (i < 0) {
        ReportMessage("PadStack/LayerHole not instantiated - drill layer not defined for span: " +
                      PadStackText(spanStart) + " - " + PadStackText(spanEnd));
        return false;
    }
    pxdb::CPcbDomain* domain = m_domain;
    auto* h = new pxdb::CHole(StringId(hole.name));
    if (!domain->AddObject(h)) {
        delete h;
        return false;
    }
    StampSequence(h);
    h->SetDrillTool(hole.dcode);
    // Subtracting in 64 bits avoids signed overflow between two far-apart int coordinates before
    // the result is narrowed.
    h->GetLoc().SetOrigin((int)((long long)hole.centre.x - at.x), (int)((long long)hole.centre.y - at.y));
    // A layer without a domain number of its own falls back to its position counted from 1: index
    // 2 gives layer 3.
    const int layer = m_layers[(std::size_t)i].domainLayer > 0 ? m_layers[(std::size_t)i].domainLayer : i + 1;
    SetProp(h, 105, pxdb::VARIABLE::Int(layer));
    pxdb::VARIABLE type = pxdb::VARIABLE::Int(1);
    h->Do(pxdb::DoAction::Set, pxdb::PropId::HoleType, type);
    // The hole's own round primitive of its diameter.
    auto* round = new pxdb::CPrimitive(0);
    SetPrimitiveShape(round, 0);
    // Both dimensions get the same value, with a negative diameter taken as 0.
    SetProp(round, 202, pxdb::VARIABLE::Int(hole.diameter < 0 ? 0 : hole.diameter));
    SetProp(round, 72, pxdb::VARIABLE::Int(hole.diameter < 0 ? 0 : hole.diameter));
    // If the domain refuses the primitive, the hole is still added to the stack, just without one.
    if (domain->AddObject(round)) {
        pxdb::VARIABLE prim = pxdb::VARIABLE::Object(round);
        h->Do(pxdb::DoAction::Set, pxdb::PropId::Primitive, prim);
    } else {
        delete round;
    }
    stack->AddChild(h);
    return true;
}

bool CSAXContentHandler::AddPadStackPad(pxdb::CPadStack* stack, const CPadFeature& pad, const TPt<int>& at)
{
    if (!pad.aperture) {
        ReportMessage("PadStack/LayerPad not instantiated - missing symbol assignment: " + PadStackText(pad.pin));
        return false;
    }
    const int i = FindLayerRecordIndex(pad.layer);
    if (i < 0) {
        ReportMessage("PadStack/LayerPad not instantiated - Layer ref of undefined layer: " + PadStackText(pad.layer));
        return false;
    }
    pxdb::CPcbDomain* domain = m_domain;
    const int layer = m_layers[(std::size_t)i].domainLayer > 0 ? m_layers[(std::size_t)i].domainLayer : i + 1;
    const TPt<int> offset((int)((long long)pad.location.x - at.x), (int)((long long)pad.location.y - at.y));
    pxdb::CNamedEntity* g = pad.aperture->GetEntity();
    if (auto* prim = dynamic_cast<pxdb::CPrimitive*>(g)) {
        auto* copy = dynamic_cast<pxdb::CPrimitive*>(CopyIntoDomain(domain, prim));
        if (!copy)
            return false;
        // The copy's properties are its own, not the dictionary's.
        copy->SetUserPropList(nullptr);
        // The suffix sets apart copies of one dictionary primitive that is used by many pads.
        copy->SetName(StringId(PadStackText(prim->GetName()) + "_O" + std::to_string(OrphanCounter()++)));
        StampSequence(copy);
        SetProp(copy, 105, pxdb::VARIABLE::Int(layer));
        copy->GetLoc().SetOrigin(offset);
        // The primitive's own angle counts as well as the pad's placement.
        SetProp(copy, 169, pxdb::VARIABLE::Int(PadStackAngle((long long)prim->GetAngle() + pad.placement.rotation)));
        copy->GetLoc().SetMirrorX(pad.placement.mirror);
        copy->SetPositive(pad.positive);
        stack->AddChild(copy);
        return true;
    }
    if (auto* shape = dynamic_cast<pxdb::CShape*>(g)) {
        STRID name = shape->GetName();
        if (!name) {
            name = StringId("Shape_" + std::to_string(OrphanCounter()));
            // The name is written back to the dictionary shape, so later pads with this aperture
            // find it and reuse it.
            shape->SetName(name);
        }
        // The dictionary shape may serve many pads, so it is not placed itself: a new shape of the
        // same name is made and the children are copied into it.
        auto* made = new pxdb::CShape(name);
        if (!domain->AddObject(made)) {
            delete made;
            return false;
        }
        StampSequence(made);
        SetProp(made, 105, pxdb::VARIABLE::Int(layer));
        made->GetLoc().SetOrigin(offset);
        pxdb::VARIABLE usage = pxdb::VARIABLE::Int(5);
        made->Do(pxdb::DoAction::Set, pxdb::PropId::Usage, usage);
        made->GetLoc().SetAngle(PadStackAngle(pad.placement.rotation));
        made->GetLoc().SetMirrorX(pad.placement.mirror);
        made->SetPositive(pad.positive);
        for (const pxdb::CDbObj* child : shape->GetChildList()) {
            if (!child)
                continue;
            if (auto* c = dynamic_cast<pxdb::CDbObj*>(CopyIntoDomain(domain, child))) {
                // Each copied child is moved to the pad's layer, as the new shape was; null
                // children and failed copies are skipped.
                c->SetLayer(layer);
                made->AddChild(c);
            }
        }
        stack->AddChild(made);
        return true;
    }
    ReportMessage("PadStack/LayerPad not instantiated - unexpected type of pad: " + PadStackText(pad.pin));
    return false;
}

}  // namespace Mivvet
