/*
 * Gives the part objects their property access, child attachment and, for placed parts, extents
 * and drawing. A request enters a class's Do with an action, a property id and a value; the
 * matching member goes to a field helper together with any limits, and ids the class does not know
 * go on to its direct base class. Children arrive through a list property or through the AddChild
 * overloads, which end in AppendPartChild. Attachments of components and mechanical parts are
 * stored relative to their owner, so GetExtents and Draw apply the owner's location when they walk
 * them.
 */
#include "pxdb/Parts.h"

#include "core/Log.h"
#include "pxdb/Bom.h"
#include "pxdb/DoField.h"
#include "pxdb/Geometry.h"
#include "pxdb/Internal.h"
#include "pxdb/Props.h"

namespace pxdb {

using namespace field;

namespace {
// The list's element type and the child's type are separate parameters, so a TList<CDbObj*> can
// take a CDeviceValue* or a CDeviceDesc* through the implicit upcast. A null child is reported and
// dropped, so this path puts no null into a list. There is no duplicate check: adding the same
// child twice lists it twice.
template <class T, class C>
void AppendPartChild(TList<T*>& list, C* c)
{
    if (!c) {
        TRELIS_LOG_ASSUME();
        return;
    }
    list.AddTail(c);
}

// The union of the children's extents through the placement; the placement's marker without any.
void ChildExtents(const CPlaceable& owner, const TList<CDbObj*>& children, TRct<int>& e)
{
    // The union starts from the empty value and not from a zero rectangle, which would pull the
    // origin into the result.
    TRct<int> acc = TRct<int>::Empty();
    TRct<int> r;
    // r is used only when ExtentsOf returns true, so a child without extents leaves the union as
    // it is. Children spanning x 0 to 10 and x 5 to 30 give 0 to 30, still in the owner's own
    // coordinates.
    for (const CDbObj* c : children)
        if (detail::ExtentsOf(c, r))
            detail::Grow(acc, r);
    // Reached without children and also when none of them has extents. The qualified call bypasses
    // virtual dispatch: a plain owner.GetExtents(e) would land in the CComp or CMechanical
    // override, which calls this function again without end.
    if (acc.IsEmptyValue()) {
        owner.CPlaceable::GetExtents(e);
        return;
    }
    // Placing comes after the union, so the location is applied once to the finished rectangle and
    // not to each child.
    detail::Place(owner.GetLoc(), acc);
    e = acc;
}
}  // namespace

CPackage::~CPackage() = default;

bool CPackage::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::Target:
        return Ptr(a, v, m_target);
    case PropId::PackageType:
        // The first and last enumerators are passed as the limits, here and in the other Enum
        // cases below. An enumerator added after the last one needs the limit moved with it.
        return Enum(a, v, m_type, PT_OTHER, PT_MIXED);
    case PropId::PackageHeight:
        // Height is given a lower limit of 0, while standoff and the centroid are passed without
        // limits.
        return I32(a, v, m_height, 0);
    case PropId::PackageStandoff:
        return I32(a, v, m_standoff);
    case PropId::CentroidX:
        return I32(a, v, m_centroidX);
    case PropId::CentroidY:
        return I32(a, v, m_centroidY);
    case PropId::Bodies:
        return List(a, v, m_bodies);
    case PropId::Pins:
        return List(a, v, m_pins);
    default:
        return CNamedEntity::Do(a, id, v);
    }
}

// Bodies and pins keep separate typed lists, the same ones that the Bodies and Pins properties
// reach.
void CPackage::AddChild(CPackageBody* c) { AppendPartChild(m_bodies, c); }
void CPackage::AddChild(CPackagePin* c) { AppendPartChild(m_pins, c); }

CPackageBody::~CPackageBody() = default;

bool CPackageBody::Do(DoAction a, PropId id, VARIABLE& v)
{
    if (id == PropId::Shape)
        return Ptr(a, v, m_shape);
    return CDbObj::Do(a, id, v);
}

// The mask 0x7fff covers the type and the exit together. Higher bits, which the PinWord property
// or the pin-word constructor can bring in, do not reach the copy: a source word of 0x18203 is
// copied as 0x0203.
CPackagePin::CPackagePin(const CPackagePin& o)
    : CPlaceable(o), m_pinWord(o.m_pinWord & 0x7fffu), m_testWord(o.m_testWord & 1u), m_side(o.m_side),
      m_shapeCode(o.m_shapeCode), m_pinShadow(o.m_pinShadow)
{}

// Unlike the copy constructor, assignment leaves the target's own bits outside the copied fields
// in place: a target word of 0x18001 assigned from 0x0002 becomes 0x18002. Both copy operations
// are written by hand, so a new member has to be added to each of them.
CPackagePin& CPackagePin::operator=(const CPackagePin& o)
{
    if (this != &o) {
        CPlaceable::operator=(o);
        m_pinWord = (m_pinWord & ~0x7fffu) | (o.m_pinWord & 0x7fffu);
        m_testWord = (m_testWord & ~1u) | (o.m_testWord & 1u);
        m_side = o.m_side;
        m_shapeCode = o.m_shapeCode;
        m_pinShadow = o.m_pinShadow;
    }
    return *this;
}

CPackagePin::~CPackagePin() = default;

bool CPackagePin::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    // Pin one lives in the inherited flags and not in a member, so the helper works on a local
    // that is then written back. The local starts from the current state, so an action that does
    // not change it writes the same bit again.
    case PropId::PinOne: {
        bool b = IsPinOne();
        if (!Bool(a, v, b))
            return false;
        SetFlagBits(PIN_ONE, b);
        return true;
    }
    case PropId::PinWord:
        return U32(a, v, m_pinWord);
    // The type is a signed byte inside a larger word, so it is widened, handed over with the
    // limits of int8_t and masked before it is stored. A type of -2 is stored as 0xfe; without the
    // mask its sign bits would overwrite the exit and everything above it. A refused value returns
    // before the word is touched.
    case PropId::PinType: {
        long long x = GetPinType();
        if (!Int(a, v, x, INT8_MIN, INT8_MAX))
            return false;
        m_pinWord = (m_pinWord & ~0xffu) | ((std::uint32_t)x & 0xffu);
        return true;
    }
    // Seven signed bits hold -64 to 63. An exit of -1 is masked to 0x7f and shifted to 0x7f00,
    // which GetPinExit reads back as -1.
    case PropId::PinExit: {
        long long x = GetPinExit();
        if (!Int(a, v, x, -64, 63))
            return false;
        m_pinWord = (m_pinWord & ~0x7f00u) | (((std::uint32_t)x & 0x7fu) << 8);
        return true;
    }
    case PropId::PinTestable:
        return Bit(a, v, m_testWord, 1);
    case PropId::PinSide:
        return I8(a, v, m_side, 0, 2);
    case PropId::PinShapeCode:
        return I8(a, v, m_shapeCode);
    case PropId::PinShadow:
        return Ptr(a, v, m_pinShadow);
    default:
        return CPlaceable::Do(a, id, v);
    }
}

CFootprint::~CFootprint() = default;

CFootprintPin* CFootprint::FindPin(STRID name) const
{
    // Compares string ids and not text, scanning from the front, so the cost grows with the number
    // of pins. Null entries are passed over.
    for (CFootprintPin* pin : m_pins)
        if (pin && pin->GetName() == name)
            return pin;
    return nullptr;
}

bool CFootprint::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    // Setting this property appends one bill item instead of replacing the list, so linking
    // several takes one Set for each. Null, or a value that is not a record, is refused. The cast
    // has no run-time check, so the caller must pass a CBomItem; the value's type says only that
    // it is a record.
    case PropId::BomItems:
        if (a == DoAction::Set) {
            if (v.type != VarType::Record || !v.rec)
                return false;
            m_bomItems.AddTail(static_cast<CBomItem*>(v.rec));
            return true;
        }
        return RecordList(a, v, m_bomItems);
    case PropId::PinOneOrientation:
        return I32(a, v, m_pinOneOrientation);
    case PropId::Comment:
        return Str(a, v, m_comment);
    case PropId::PinOneName:
        return Str(a, v, m_pinOneName);
    case PropId::InsertionX:
        return I32(a, v, m_insertionX);
    case PropId::InsertionY:
        return I32(a, v, m_insertionY);
    case PropId::Height:
        return I32(a, v, m_height, 0);
    // Polygons are held as object pointers and go through List. Markings are plain structs and go
    // through RecordList.
    case PropId::AssemblyPolygons:
        return List(a, v, m_assemblyPolygons);
    case PropId::AssemblyMarkings:
        return RecordList(a, v, m_assemblyMarkings);
    case PropId::SilkPolygons:
        return List(a, v, m_silkPolygons);
    case PropId::SilkMarkings:
        return RecordList(a, v, m_silkMarkings);
    case PropId::Context:
        return Ptr(a, v, m_context);
    case PropId::FootprintPins:
        return List(a, v, m_pins);
    case PropId::Shapes:
        return List(a, v, m_shapes);
    default:
        return CPlaceable::Do(a, id, v);
    }
}

CFootprintPin::~CFootprintPin() = default;

bool CFootprintPin::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::PadStack:
        return Ptr(a, v, m_padStack);
    case PropId::Polygons:
        return List(a, v, m_polys);
    case PropId::Origin:
        return Point(a, v, m_org);
    case PropId::MountType:
        return Enum(a, v, m_mountType, PM_UNKNOWN, PM_PRESS_FIT);
    case PropId::Title:
        return Str(a, v, m_title);
    case PropId::PadstackDefRef:
        return Str(a, v, m_padstackDefRef);
    default:
        return CPlaceable::Do(a, id, v);
    }
}

CSchSymbol::~CSchSymbol() = default;

bool CSchSymbol::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::Context:
        return Ptr(a, v, m_context);
    case PropId::SymbolPins:
        return List(a, v, m_pins);
    case PropId::Shapes:
        return List(a, v, m_shapes);
    default:
        return CNamedEntity::Do(a, id, v);
    }
}

// AddShape takes a CDbObj*, so the overloads for drawn content merely upcast and share one list,
// while pins go to their own.
void CSchSymbol::AddShape(CDbObj* c) { AppendPartChild(m_shapes, c); }
void CSchSymbol::AddChild(CInstance* c) { AddShape(c); }
void CSchSymbol::AddChild(CSchSymbolPin* c) { AppendPartChild(m_pins, c); }
void CSchSymbol::AddChild(CShape* c) { AddShape(c); }
void CSchSymbol::AddChild(CText* c) { AddShape(c); }
void CSchSymbol::AddChild(CPolygon* c) { AddShape(c); }
void CSchSymbol::AddChild(CPrimitive* c) { AddShape(c); }

CSchSymbolPin::~CSchSymbolPin() = default;

bool CSchSymbolPin::Do(DoAction a, PropId id, VARIABLE& v)
{
    if (id == PropId::Shape)
        return Ptr(a, v, m_shape);
    return CPlaceable::Do(a, id, v);
}

CFamily::~CFamily() = default;

bool CFamily::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::DriveHigh:
        return Double(a, v, m_driveHigh);
    case PropId::DriveLow:
        return Double(a, v, m_driveLow);
    case PropId::RecvHigh:
        return Double(a, v, m_recvHigh);
    case PropId::RecvLow:
        return Double(a, v, m_recvLow);
    case PropId::OpenInput:
        return Enum(a, v, m_openInput, OI_UNKNOWN, OI_FLOAT);
    case PropId::EdgeSpeed:
        return Double(a, v, m_edgeSpeed);
    case PropId::Load:
        return Enum(a, v, m_load, LD_UNKNOWN, LD_OTHER);
    default:
        return CNamedEntity::Do(a, id, v);
    }
}

CDevice::~CDevice() = default;

bool CDevice::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::DeviceType:
        return Enum(a, v, m_type, DT_UNKNOWN, DT_DOCUMENT);
    case PropId::Family:
        return Ptr(a, v, m_family);
    case PropId::Package:
        return Ptr(a, v, m_package);
    case PropId::Pins:
        return List(a, v, m_pins);
    case PropId::Attachments:
        return List(a, v, m_attachments);
    default:
        return CPlaceable::Do(a, id, v);
    }
}

// Values and descriptions share the attachment list as CDbObj pointers, so a reader of that list
// has to tell them apart by class.
void CDevice::AddChild(CDeviceValue* c) { AppendPartChild(m_attachments, c); }
void CDevice::AddChild(CDeviceDesc* c) { AppendPartChild(m_attachments, c); }
void CDevice::AddChild(CDevicePin* c) { AppendPartChild(m_pins, c); }

CDevicePin::~CDevicePin() = default;

bool CDevicePin::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::PinFunc:
        return Enum(a, v, m_func, PF_UNKNOWN, PF_NC);
    case PropId::CircuitNumber:
        return Str(a, v, m_circuit);
    // These links are set one at a time with no cross-check, so keeping a pair such as Symbol and
    // SymbolPin consistent is up to the caller.
    case PropId::FootprintPin:
        return Ptr(a, v, m_footprintPin);
    case PropId::PackagePin:
        return Ptr(a, v, m_packagePin);
    case PropId::Family:
        return Ptr(a, v, m_family);
    case PropId::Symbol:
        return Ptr(a, v, m_symbol);
    case PropId::SymbolPin:
        return Ptr(a, v, m_symbolPin);
    default:
        return CNamedEntity::Do(a, id, v);
    }
}

CDeviceDesc::~CDeviceDesc() = default;

bool CDeviceDesc::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::DescType:
        return Enum(a, v, m_type, DD_UNKNOWN, DD_INTERNAL);
    case PropId::EnterpriseRef:
        return Str(a, v, m_enterpriseRef);
    case PropId::PartId:
        return Str(a, v, m_partId);
    case PropId::PartRevision:
        return Str(a, v, m_partRevision);
    default:
        return CDbObj::Do(a, id, v);
    }
}

CDeviceValue::~CDeviceValue() = default;

bool CDeviceValue::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::ValueKind:
        // The limits match the kinds listed at m_kind. Nominal, minimum and maximum are stored
        // independently of each other, so the caller keeps them in order.
        return I32(a, v, m_kind, 0, 4);
    case PropId::Nominal:
        return Double(a, v, m_nominal);
    case PropId::Minimum:
        return Double(a, v, m_minimum);
    case PropId::Maximum:
        return Double(a, v, m_maximum);
    default:
        return CDbObj::Do(a, id, v);
    }
}

CComp::~CComp() = default;

bool CComp::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    // Set replaces the link, and a null record clears it, whereas the footprint's list refuses
    // null. The cast is unchecked here too, so the record must be a CBomItem. Other actions go to
    // ReadOnlyRecord, which is why Set is handled first.
    case PropId::BomItem:
        if (a == DoAction::Set) {
            if (v.type != VarType::Record)
                return false;
            m_bomItem = static_cast<CBomItem*>(v.rec);
            return true;
        }
        return ReadOnlyRecord(a, v, m_bomItem);
    case PropId::PartName:
        return Str(a, v, m_partName);
    case PropId::Populate:
        return Bool(a, v, m_populate);
    case PropId::MountType:
        return I32(a, v, m_mountType);
    case PropId::CompSide:
        return I32(a, v, m_side, 0, 1);
    case PropId::CompVariant:
        return I32(a, v, m_variant, 0);
    // The limits stop a thousandth of a degree short of a full turn either way: 90 degrees is
    // 90000, 359999 is within the limits and 360000 is not.
    case PropId::CompRotation:
        return I32(a, v, m_rotation, -359999, 359999);
    case PropId::RefDes:
        return Str(a, v, m_refDes);
    case PropId::OldRefDes:
        return Str(a, v, m_oldRefDes);
    case PropId::Device:
        return Ptr(a, v, m_device);
    case PropId::Footprint:
        return Ptr(a, v, m_footprint);
    case PropId::Attachments:
        return List(a, v, m_attachments);
    case PropId::AlternateDecal:
        return I32(a, v, m_alternateDecal);
    case PropId::PartHeight:
        return I32(a, v, m_partHeight, 0);
    case PropId::Standoff:
        return I32(a, v, m_standoff);
    case PropId::Weight:
        return I32(a, v, m_weight, 0);
    default:
        return CPlaceable::Do(a, id, v);
    }
}

// The overloads below meet here, so GetChildren, GetExtents and Draw work on one list in the order
// of attachment.
void CComp::Attach(CDbObj* c) { AppendPartChild(m_attachments, c); }
void CComp::AddChild(CInstance* c) { Attach(c); }
void CComp::AddChild(CShape* c) { Attach(c); }
void CComp::AddChild(CText* c) { Attach(c); }
void CComp::AddChild(CPolygon* c) { Attach(c); }

// Adds to whatever the caller's list already holds, so a caller that reuses a list must empty it
// first.
void CComp::GetChildren(TList<CDbObj*>& children) const { children.AppendList(m_attachments); }

void CComp::GetExtents(TRct<int>& e) const { ChildExtents(*this, m_attachments, e); }

void CComp::Draw(CViewport* viewport) const
{
    // The base class draws the placement when nothing is attached; an unqualified Draw(viewport)
    // would call this method again. The test is on the list itself, so attachments without extents
    // suppress this fallback although ChildExtents would still use its own.
    if (m_attachments.IsEmpty()) {
        CPlaceable::Draw(viewport);
        return;
    }
    // Attachments are drawn through the same location that ChildExtents applies to their bounds,
    // so the two have to change together.
    for (const CDbObj* c : m_attachments)
        detail::DrawPlaced(viewport, GetLoc(), c);
}

CMechanical::~CMechanical() = default;

bool CMechanical::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::PartHeight:
        return I32(a, v, m_partHeight, 0);
    case PropId::Standoff:
        return I32(a, v, m_standoff);
    case PropId::Attachments:
        return List(a, v, m_attachments);
    default:
        return CPlaceable::Do(a, id, v);
    }
}

// Takes the kinds a component takes and also descriptions, holes and primitives. A kind without an
// overload here goes to the inherited AddChild.
void CMechanical::Attach(CDbObj* c) { AppendPartChild(m_attachments, c); }
void CMechanical::AddChild(CInstance* c) { Attach(c); }
void CMechanical::AddChild(CDeviceDesc* c) { Attach(c); }
void CMechanical::AddChild(CHole* c) { Attach(c); }
void CMechanical::AddChild(CShape* c) { Attach(c); }
void CMechanical::AddChild(CText* c) { Attach(c); }
void CMechanical::AddChild(CPolygon* c) { Attach(c); }
void CMechanical::AddChild(CPrimitive* c) { Attach(c); }

void CMechanical::GetExtents(TRct<int>& e) const { ChildExtents(*this, m_attachments, e); }

void CMechanical::Draw(CViewport* viewport) const
{
    // Follows the same rule as CComp::Draw: the base class draws the placement only while the list
    // is empty.
    if (m_attachments.IsEmpty()) {
        CPlaceable::Draw(viewport);
        return;
    }
    for (const CDbObj* c : m_attachments)
        detail::DrawPlaced(viewport, GetLoc(), c);
}

}  // namespace pxdb
