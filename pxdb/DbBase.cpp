#include "pxdb/DbBase.h"

#include <cmath>

#include "core/Log.h"
#include "core/Port.h"
#include "core/Viewport.h"
#include "pxdb/DbPainter.h"
#include "pxdb/DoField.h"
#include "pxdb/Props.h"

namespace pxdb {

// ---- carrier ---------------------------------------------------------------------------------

VARIABLE VARIABLE::Bool(bool b)
{
    VARIABLE v;
    v.type = VarType::Bool;
    v.i = b ? 1 : 0;
    return v;
}
VARIABLE VARIABLE::Int(long long x)
{
    VARIABLE v;
    v.type = VarType::Int;
    v.i = x;
    return v;
}
VARIABLE VARIABLE::Double(double x)
{
    VARIABLE v;
    v.type = VarType::Double;
    v.d = x;
    return v;
}
VARIABLE VARIABLE::Str(STRID s)
{
    VARIABLE v;
    v.type = VarType::Str;
    v.i = (long long)s;
    return v;
}
VARIABLE VARIABLE::Object(CDbBase* o)
{
    VARIABLE v;
    v.type = VarType::Object;
    v.obj = o;
    return v;
}
VARIABLE VARIABLE::Point(const TPt<int>& p)
{
    VARIABLE v;
    v.type = VarType::Point;
    v.pt = p;
    return v;
}
VARIABLE VARIABLE::Rect(const TRct<int>& r)
{
    VARIABLE v;
    v.type = VarType::Rect;
    v.rc = r;
    return v;
}
VARIABLE VARIABLE::Transform(const CTransform& t)
{
    VARIABLE v;
    v.type = VarType::Transform;
    v.tf = t;
    return v;
}
VARIABLE VARIABLE::Record(void* r)
{
    VARIABLE v;
    v.type = VarType::Record;
    v.rec = r;
    return v;
}
VARIABLE VARIABLE::Index(int index)
{
    VARIABLE v;
    v.type = VarType::Int;
    v.i = index;
    return v;
}

// ---- field helpers ---------------------------------------------------------------------------

namespace field {

bool ValidStr(STRID s) { return s == 0 || GetStringTable().IsValid(s); }

bool Int(DoAction a, VARIABLE& v, long long& f, long long lo, long long hi)
{
    if (a == DoAction::Get) {
        v = VARIABLE::Int(f);
        return true;
    }
    if (a != DoAction::Set || (v.type != VarType::Int && v.type != VarType::Bool))
        return false;
    if (v.i < lo || v.i > hi)
        return false;
    f = v.i;
    return true;
}

bool Bool(DoAction a, VARIABLE& v, bool& f)
{
    if (a == DoAction::Get) {
        v = VARIABLE::Bool(f);
        return true;
    }
    if (a != DoAction::Set || (v.type != VarType::Bool && v.type != VarType::Int))
        return false;
    if (v.i != 0 && v.i != 1)
        return false;
    f = v.i != 0;
    return true;
}

bool Bit(DoAction a, VARIABLE& v, std::uint32_t& word, std::uint32_t bit)
{
    bool b = (word & bit) != 0;
    if (!Bool(a, v, b))
        return false;
    word = b ? (word | bit) : (word & ~bit);
    return true;
}

bool Bit8(DoAction a, VARIABLE& v, std::uint8_t& byte, std::uint8_t bit)
{
    std::uint32_t w = byte;
    if (!Bit(a, v, w, bit))
        return false;
    byte = (std::uint8_t)w;
    return true;
}

bool Double(DoAction a, VARIABLE& v, double& f)
{
    if (a == DoAction::Get) {
        v = VARIABLE::Double(f);
        return true;
    }
    if (a != DoAction::Set)
        return false;
    double x;
    if (v.type == VarType::Double)
        x = v.d;
    else if (v.type == VarType::Int)
        x = (double)v.i;
    else
        return false;
    if (!std::isfinite(x))
        return false;
    f = x;
    return true;
}

bool Str(DoAction a, VARIABLE& v, STRID& f)
{
    if (a == DoAction::Get) {
        v = VARIABLE::Str(f);
        return true;
    }
    if (a != DoAction::Set || v.type != VarType::Str || !ValidStr((STRID)v.i))
        return false;
    f = (STRID)v.i;
    return true;
}

bool Point(DoAction a, VARIABLE& v, TPt<int>& f)
{
    if (a == DoAction::Get) {
        v = VARIABLE::Point(f);
        return true;
    }
    if (a != DoAction::Set || v.type != VarType::Point)
        return false;
    f = v.pt;
    return true;
}

bool Rect(DoAction a, VARIABLE& v, TRct<int>& f)
{
    if (a == DoAction::Get) {
        v = VARIABLE::Rect(f);
        return true;
    }
    if (a != DoAction::Set || v.type != VarType::Rect)
        return false;
    f = v.rc;
    return true;
}

bool Transform(DoAction a, VARIABLE& v, CTransform& f)
{
    if (a == DoAction::Get) {
        v = VARIABLE::Transform(f);
        return true;
    }
    if (a != DoAction::Set || v.type != VarType::Transform)
        return false;
    f = v.tf;
    return true;
}

bool ReadOnlyInt(DoAction a, VARIABLE& v, long long value)
{
    if (a != DoAction::Get)
        return false;
    v = VARIABLE::Int(value);
    return true;
}

bool ReadOnlyRect(DoAction a, VARIABLE& v, const TRct<int>& value)
{
    if (a != DoAction::Get)
        return false;
    v = VARIABLE::Rect(value);
    return true;
}

bool ReadOnlyRecord(DoAction a, VARIABLE& v, const void* rec)
{
    if (a != DoAction::Get)
        return false;
    v = VARIABLE::Record(const_cast<void*>(rec));
    return true;
}

bool StrList(DoAction a, VARIABLE& v, TList<STRID>& list)
{
    switch (a) {
    case DoAction::Count:
        v = VARIABLE::Int(list.GetCount());
        return true;
    case DoAction::Get: {
        if (v.i < 0 || v.i >= list.GetCount())
            return false;
        auto* n = list.GetHead();
        for (long long k = 0; k < v.i && n; ++k)
            n = n->next;
        if (!n)
            return false;
        v = VARIABLE::Str(n->value);
        return true;
    }
    case DoAction::Set:
        if (v.type != VarType::Str || v.i == 0 || !ValidStr((STRID)v.i))
            return false;
        list.AddTail((STRID)v.i);
        return true;
    }
    return false;
}

}  // namespace field

// ---- painter port ----------------------------------------------------------------------------

IDbPainter::~IDbPainter() = default;

namespace {

class CNoPainter final : public IDbPainter {
public:
    void Line(CViewport&, const TPt<int>&, const TPt<int>&, int) override {}
    void Polygon(CViewport&, const TPt<int>*, int, bool) override {}
    void Circle(CViewport&, const TPt<int>&, int, bool) override {}
    void Marker(CViewport&, const TPt<int>&) override {}
};

constinit TPort<IDbPainter, CNoPainter> g_painter;

}  // namespace

void SetDbPainter(IDbPainter* painter) { g_painter.Install(painter); }
IDbPainter& GetDbPainter() { return g_painter.Get(); }

// ---- CDbBase ---------------------------------------------------------------------------------

void ReportBaseCall(int line) { ::LogError("DbBase.h", line); }

CDbBase::~CDbBase() = default;

std::size_t CDbBase::SizeOf() const
{
    ReportBaseCall(__LINE__);
    return 0;
}

DbClass CDbBase::GetClass() const
{
    ReportBaseCall(__LINE__);
    return DBC_NONE;
}

bool CDbBase::Do(DoAction, PropId, VARIABLE&)
{
    ReportBaseCall(__LINE__);
    return false;
}

void CDbBase::DumpObject(std::string&) const {}

void CDbBase::GetExtents(TRct<int>& extents) const { extents.Set(0, 0, 0, 0); }

void CDbBase::Draw(CViewport*) const {}

void CDbBase::GetChildren(TList<CDbObj*>&) const {}

bool CDbBase::SelectHitTest(const TRct<int>& window) const
{
    TRct<int> e;
    GetExtents(e);
    if (e.IsEmpty() || window.IsEmpty())
        return false;
    return e.x1 <= window.x2 && window.x1 <= e.x2 && e.y1 <= window.y2 && window.y1 <= e.y2;
}

bool CDbBase::SelectHitTest(const TPt<int>& point) const
{
    TRct<int> e;
    GetExtents(e);
    if (e.IsEmpty())
        return false;
    return point.x >= e.x1 && point.x <= e.x2 && point.y >= e.y1 && point.y <= e.y2;
}

bool CDbBase::SetField(PropId id, bool value)
{
    VARIABLE v = VARIABLE::Bool(value);
    return Do(DoAction::Set, id, v);
}

#define PXDB_REFUSE_CHILD(T)                                                                                           \
    void CDbBase::AddChild(T*) { ReportBaseCall(__LINE__); }
PXDB_REFUSE_CHILD(CInstance)
PXDB_REFUSE_CHILD(CBoard)
PXDB_REFUSE_CHILD(CImage)
PXDB_REFUSE_CHILD(CSlot)
PXDB_REFUSE_CHILD(CWell)
PXDB_REFUSE_CHILD(CCutout)
PXDB_REFUSE_CHILD(COutline)
PXDB_REFUSE_CHILD(COutlineObj)
PXDB_REFUSE_CHILD(CNet)
PXDB_REFUSE_CHILD(CNetPad)
PXDB_REFUSE_CHILD(CReferenceNet)
PXDB_REFUSE_CHILD(CComp)
PXDB_REFUSE_CHILD(CFamily)
PXDB_REFUSE_CHILD(CDeviceValue)
PXDB_REFUSE_CHILD(CDeviceDesc)
PXDB_REFUSE_CHILD(CDevice)
PXDB_REFUSE_CHILD(CDevicePin)
PXDB_REFUSE_CHILD(CPackage)
PXDB_REFUSE_CHILD(CPackageBody)
PXDB_REFUSE_CHILD(CPackagePin)
PXDB_REFUSE_CHILD(CSchSymbol)
PXDB_REFUSE_CHILD(CSchSymbolPin)
PXDB_REFUSE_CHILD(CFootprint)
PXDB_REFUSE_CHILD(CFootprintPin)
PXDB_REFUSE_CHILD(CPadStack)
PXDB_REFUSE_CHILD(CHole)
PXDB_REFUSE_CHILD(CSimpleHole)
PXDB_REFUSE_CHILD(CLayerSwap)
PXDB_REFUSE_CHILD(CLayerSet)
PXDB_REFUSE_CHILD(CSingleLayer)
PXDB_REFUSE_CHILD(CBarrelDef)
PXDB_REFUSE_CHILD(CBarrel)
PXDB_REFUSE_CHILD(CShape)
PXDB_REFUSE_CHILD(CText)
PXDB_REFUSE_CHILD(CStdFont)
PXDB_REFUSE_CHILD(CPolygon)
PXDB_REFUSE_CHILD(CPolyCrn)
PXDB_REFUSE_CHILD(CPrimitive)
PXDB_REFUSE_CHILD(CContext)
PXDB_REFUSE_CHILD(CProfile)
PXDB_REFUSE_CHILD(CFillContext)
PXDB_REFUSE_CHILD(CLineContext)
PXDB_REFUSE_CHILD(CGenCAMComment)
PXDB_REFUSE_CHILD(CGenCAMEnterprise)
PXDB_REFUSE_CHILD(CGenCAMPerson)
PXDB_REFUSE_CHILD(CGenCAMSchedule)
PXDB_REFUSE_CHILD(CGenCAMHeader)
PXDB_REFUSE_CHILD(CGenCAMHeaderItem)
PXDB_REFUSE_CHILD(CPlaceable)
PXDB_REFUSE_CHILD(CNamedDbList)
#undef PXDB_REFUSE_CHILD

// ---- CDbObj ----------------------------------------------------------------------------------

CDbObj::~CDbObj() = default;

bool CDbObj::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::Flags: {
        long long f = m_flags & FLAG_MASK;
        if (!field::Int(a, v, f, 0, FLAG_MASK))
            return false;
        m_flags = (unsigned)f;
        return true;
    }
    case PropId::Layer:
        return field::I32(a, v, m_layer, -1, MAX_LAYER);
    default:
        return false;
    }
}

// ---- CNamedEntity ----------------------------------------------------------------------------

CNamedEntity::~CNamedEntity() = default;

bool CNamedEntity::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::Name:
        return field::Str(a, v, m_name);
    case PropId::UserProps:
        return field::Ptr(a, v, m_props);
    case PropId::SourceId: {
        long long x = m_sourceId;
        if (!field::Int(a, v, x, LLONG_MIN, LLONG_MAX))
            return false;
        m_sourceId = x;
        return true;
    }
    default:
        return CDbObj::Do(a, id, v);
    }
}

// ---- CPlaceable ------------------------------------------------------------------------------

CPlaceable::~CPlaceable() = default;

bool CPlaceable::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::Location:
        return field::Transform(a, v, m_loc);
    case PropId::Positive:
        return field::Bit8(a, v, m_placeFlags, 1);
    default:
        return CNamedEntity::Do(a, id, v);
    }
}

void CPlaceable::GetExtents(TRct<int>& e) const
{
    // Saturating, so a placement at the int limits stays a proper rectangle.
    auto lo = [](int c) { return c == INT_MIN ? c : c - 1; };
    auto hi = [](int c) { return c == INT_MAX ? c : c + 1; };
    e.Set(lo(m_loc.GetX()), lo(m_loc.GetY()), hi(m_loc.GetX()), hi(m_loc.GetY()));
}

void CPlaceable::Draw(CViewport* viewport) const
{
    if (!viewport)
        return;
    GetDbPainter().Marker(*viewport, viewport->GetTransform().Apply(m_loc.GetOrigin()));
}

}  // namespace pxdb
