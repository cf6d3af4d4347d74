/*
 * Implements the net and electrical-test classes: property access, child lists, extents and
 * drawing. A Do override picks the member that belongs to a property id and hands it, with the
 * action and the variant, to a typed helper; ids it does not handle go on to the base class.
 * AddChild overloads fill the same lists that Do exposes, and the extents, drawing and search code
 * walks them. A net builds its geometry from its polygons and pads, and a pad takes its own from
 * the pad stack that its usage leads to.
 */
#include "pxdb/Nets.h"

#include "core/Log.h"
#include "pxdb/DoField.h"
#include "pxdb/Domain.h"
#include "pxdb/Geometry.h"
#include "pxdb/Internal.h"
#include "pxdb/Parts.h"

namespace pxdb {

using namespace field;

CNet::~CNet() = default;

bool CNet::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::NetType:
        // The last two arguments are the first and last enumerators, so a net type added after
        // NT_UNKNOWN needs this call changed as well.
        return Enum(a, v, m_type, NT_SIGNAL, NT_UNKNOWN);
    case PropId::Polygons:
        return List(a, v, m_polys);
    case PropId::NetPads:
        return List(a, v, m_pads);
    case PropId::Attachments:
        return List(a, v, m_attachments);
    default:
        return CNamedEntity::Do(a, id, v);
    }
}

// Linear search in list order, so the earliest pad added wins when several share a name. With
// usage 2 only component pins match; usage 0 switches the filter off, so it cannot be used to ask
// for NPU_NONE pads alone.
CNetPad* CNet::FindPad(STRID name, int usage) const
{
    // The null test has to stay first, because the name and usage are read through the pointer.
    for (CNetPad* pad : m_pads)
        if (pad && pad->GetName() == name && (usage == 0 || pad->GetUsage() == usage))
            return pad;
    return nullptr;
}

// A null child is logged and dropped, leaving the list as it was. The other AddChild overloads
// keep the same rule.
void CNet::AddChild(CNetPad* c)
{
    if (!c) {
        TRELIS_LOG_ASSUME();
        return;
    }
    m_pads.AddTail(c);
}

void CNet::AddChild(CReferenceNet* c)
{
    if (!c) {
        TRELIS_LOG_ASSUME();
        return;
    }
    m_attachments.AddTail(c);
}

void CNet::AddChild(CPolygon* c)
{
    if (!c) {
        TRELIS_LOG_ASSUME();
        return;
    }
    m_polys.AddTail(c);
}

// Appends to whatever the caller's list already holds, without clearing it: polygons first, then
// pads, then attachments.
void CNet::GetChildren(TList<CDbObj*>& children) const
{
    for (CPolygon* p : m_polys)
        children.AddTail(p);
    for (CNetPad* p : m_pads)
        children.AddTail(p);
    // This list already has the element type CDbObj*, so it can be appended whole; the two above
    // need a pointer conversion per element.
    children.AppendList(m_attachments);
}

// Union of the polygon and pad rectangles. Attachments do not contribute.
void CNet::GetExtents(TRct<int>& e) const
{
    // Starts from the special empty value rather than 0,0,0,0, which would pull the origin into
    // the union of a net lying far from it.
    TRct<int> acc = TRct<int>::Empty();
    TRct<int> r;
    for (const CPolygon* p : m_polys)
        if (detail::ExtentsOf(p, r))
            detail::Grow(acc, r);
    for (const CNetPad* p : m_pads)
        if (detail::ExtentsOf(p, r))
            detail::Grow(acc, r);
    // Nothing contributed, so the caller gets a zero rectangle instead of the empty marker.
    if (acc.IsEmptyValue())
        acc.Set(0, 0, 0, 0);
    e = acc;
}

void CNet::Draw(CViewport* viewport) const
{
    // The net adds no placement of its own; CNetPad::Draw applies the pad's location itself.
    const CTransform identity;
    for (const CPolygon* p : m_polys)
        detail::DrawPlaced(viewport, identity, p);
    for (const CNetPad* p : m_pads)
        detail::DrawPlaced(viewport, identity, p);
}

CNetPad::~CNetPad() = default;

bool CNetPad::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::AccessDesc:
        return I16(a, v, m_access);
    case PropId::Usage:
        return I16(a, v, m_usage);
    case PropId::Comp:
        return Ptr(a, v, m_comp);
    // Usage must be set before this property, since the check reads the current m_usage. A new pad
    // has usage 1, so a footprint pin is refused until usage becomes 2.
    case PropId::PinOrPadStack:
        // A footprint pin for a component pin, a pad stack for any other usage.
        if (a == DoAction::Set && v.type == VarType::Object && v.obj) {
            // Trace: with usage 1 and a footprint pin, stack is false, so the call returns false
            // and the field keeps its value. With usage 2 the same object passes. A null object
            // skips the check and goes straight to Ptr.
            const bool pin = dynamic_cast<CFootprintPin*>(v.obj) != nullptr;
            const bool stack = dynamic_cast<CPadStack*>(v.obj) != nullptr;
            if (m_usage == NPU_COMPONENT_PIN ? !pin : !stack)
                return false;
        }
        return Ptr(a, v, m_pinOrPadStack);
    default:
        return CPlaceable::Do(a, id, v);
    }
}

// A wrong usage is only logged, and the stored pointer is still returned, so callers must be ready
// for null.
CComp* CNetPad::GetComp() const
{
    if (m_usage != NPU_COMPONENT_PIN)
        TRELIS_LOG_ASSUME();
    return m_comp;
}

CFootprintPin* CNetPad::GetPin() const
{
    if (m_usage != NPU_COMPONENT_PIN)
        TRELIS_LOG_ASSUME();
    // The cast yields null when the field is empty or holds a pad stack.
    return dynamic_cast<CFootprintPin*>(m_pinOrPadStack);
}

// Resolves both layouts to one pad stack: through the footprint pin for usage 2, directly
// otherwise. Null means that the field is empty, holds the other kind, or the pin has no stack.
const CPadStack* CNetPad::GetPadStack() const
{
    if (m_usage == NPU_COMPONENT_PIN) {
        const auto* pin = dynamic_cast<const CFootprintPin*>(m_pinOrPadStack);
        return pin ? pin->GetPadStack() : nullptr;
    }
    return dynamic_cast<const CPadStack*>(m_pinOrPadStack);
}

void CNetPad::GetExtents(TRct<int>& e) const
{
    TRct<int> r;
    const CPadStack* ps = GetPadStack();
    // Without a stack, or when the stack has no extents to give, the base class answers instead.
    if (!ps || !detail::ExtentsOf(ps, r)) {
        CPlaceable::GetExtents(e);
        return;
    }
    // The stack's rectangle is in its own coordinates until the pad's location is applied; e is
    // written only after that.
    detail::Place(GetLoc(), r);
    e = r;
}

void CNetPad::Draw(CViewport* viewport) const
{
    if (const CPadStack* ps = GetPadStack())
        detail::DrawPlaced(viewport, GetLoc(), ps);
    else
        CPlaceable::Draw(viewport);
}

CReferenceNet::~CReferenceNet() = default;

bool CReferenceNet::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::Net:
        return Ptr(a, v, m_net);
    case PropId::RefKind:
        // Bounds 0 to 2 cover the three reference kinds listed beside m_kind.
        return I32(a, v, m_kind, 0, 2);
    default:
        return CDbObj::Do(a, id, v);
    }
}

CTestNet::~CTestNet() = default;

bool CTestNet::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::GroundReference:
        return Ptr(a, v, m_ground);
    case PropId::BiasVoltage:
        return Double(a, v, m_bias);
    case PropId::LeakageCurrent:
        return Double(a, v, m_leakage);
    case PropId::DwellTime:
        return Double(a, v, m_dwell);
    case PropId::RiseTime:
        return Double(a, v, m_rise);
    case PropId::FallTime:
        return Double(a, v, m_fall);
    default:
        return CDbObj::Do(a, id, v);
    }
}

CSupply::~CSupply() = default;

bool CSupply::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::Voltage:
        return Double(a, v, m_voltage);
    case PropId::CurrentLimit:
        return Double(a, v, m_currentLimit);
    case PropId::Net:
        return Ptr(a, v, m_net);
    case PropId::ReferenceNet:
        return Ptr(a, v, m_refNet);
    default:
        return CNamedEntity::Do(a, id, v);
    }
}

CTestPin::~CTestPin() = default;

bool CTestPin::Do(DoAction a, PropId id, VARIABLE& v)
{
    if (id == PropId::Locations)
        return List(a, v, m_locs);
    return CNamedEntity::Do(a, id, v);
}

// Common end of all the overloads below. A null pointer of a derived type converts to a null
// CPlaceable*, so this one test serves them all.
void CTestPin::AddLoc(CPlaceable* c)
{
    if (!c) {
        TRELIS_LOG_ASSUME();
        return;
    }
    m_locs.AddTail(c);
}
// One forwarder per type is needed: the inherited overloads are visible too, and an exact match
// there would be chosen over the conversion to CPlaceable*.
void CTestPin::AddChild(CPlaceable* c) { AddLoc(c); }
void CTestPin::AddChild(CInstance* c) { AddLoc(c); }
void CTestPin::AddChild(CBoard* c) { AddLoc(c); }
void CTestPin::AddChild(CImage* c) { AddLoc(c); }
void CTestPin::AddChild(CNetPad* c) { AddLoc(c); }
void CTestPin::AddChild(CComp* c) { AddLoc(c); }
void CTestPin::AddChild(CDevice* c) { AddLoc(c); }
void CTestPin::AddChild(CPackagePin* c) { AddLoc(c); }
void CTestPin::AddChild(CSchSymbolPin* c) { AddLoc(c); }
void CTestPin::AddChild(CFootprint* c) { AddLoc(c); }
void CTestPin::AddChild(CFootprintPin* c) { AddLoc(c); }
void CTestPin::AddChild(CHole* c) { AddLoc(c); }
void CTestPin::AddChild(CShape* c) { AddLoc(c); }
void CTestPin::AddChild(CText* c) { AddLoc(c); }
void CTestPin::AddChild(CPrimitive* c) { AddLoc(c); }

CTestProbe::~CTestProbe() = default;

bool CTestProbe::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::ProbeType:
        return I8(a, v, m_probeType);
    case PropId::TipType:
        return I8(a, v, m_tipType);
    case PropId::ProbeAttach:
        return I8(a, v, m_attach);
    case PropId::ProbeSide:
        // Side is limited to 0 and 1, while size and depth below are given only a lower bound of
        // 0.
        return I8(a, v, m_side, 0, 1);
    case PropId::ProbeSize:
        return I32(a, v, m_size, 0);
    case PropId::RecepticleDepth:
        return I32(a, v, m_depth, 0);
    case PropId::Spring:
        return Double(a, v, m_spring);
    case PropId::NetPads:
        return List(a, v, m_pads);
    default:
        return CPlaceable::Do(a, id, v);
    }
}

void CTestProbe::AddChild(CNetPad* c)
{
    if (!c) {
        TRELIS_LOG_ASSUME();
        return;
    }
    m_pads.AddTail(c);
}

CTestConnect::~CTestConnect() = default;

bool CTestConnect::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::BunchLabel:
        return Str(a, v, m_bunchLabel);
    case PropId::BunchType:
        return Enum(a, v, m_bunchType, BT_NONE, BT_COAX);
    // The two ends are independent properties, so one can be filled while the other stays null.
    case PropId::TestPin1:
        return Ptr(a, v, m_pin1);
    case PropId::TestProbe1:
        return Ptr(a, v, m_probe1);
    case PropId::FixElec1:
        return Ptr(a, v, m_fix1);
    case PropId::TestPin2:
        return Ptr(a, v, m_pin2);
    case PropId::TestProbe2:
        return Ptr(a, v, m_probe2);
    case PropId::FixElec2:
        return Ptr(a, v, m_fix2);
    default:
        return CNamedEntity::Do(a, id, v);
    }
}

}  // namespace pxdb
