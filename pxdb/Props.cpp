/*
 * Implements the property list, named list and instance of the database. Each answers its own
 * property identifiers in Do; the named list and the instance pass others to their base class,
 * while the property list refuses them. The lists hold plain pointers, and here only
 * DestroyProperties deletes what they point to.
 */
#include "pxdb/Props.h"

#include "core/Log.h"
#include "pxdb/DoField.h"
#include "pxdb/Internal.h"

namespace pxdb {

CUserProp::~CUserProp() = default;

CPropertyList::~CPropertyList() = default;

bool CPropertyList::Do(DoAction a, PropId id, VARIABLE& v)
{
    if (id == PropId::Props)
        return field::List(a, v, m_props);
    return false;
}

void CPropertyList::AddProp(CUserProp* prop)
{
    if (!prop)
        TRELIS_LOG_ASSUME();
    m_props.AddTail(prop);
}

// Copies of this list still hold the freed pointers afterwards, so their properties must not be
// used once this has run.
void CPropertyList::DestroyProperties()
{
    for (CUserProp* p : m_props)
        delete p;
    m_props.DeleteAll();
}

CUserProp* CPropertyList::FindProp(STRID name) const
{
    // The null test is needed because AddProp appends a null property too.
    for (CUserProp* p : m_props)
        if (p && p->GetName() == name)
            return p;
    return nullptr;
}

CNamedDbList::~CNamedDbList() = default;

bool CNamedDbList::Do(DoAction a, PropId id, VARIABLE& v)
{
    if (id == PropId::Objects)
        return field::List(a, v, m_objects);
    return CNamedEntity::Do(a, id, v);
}

void CNamedDbList::AddChild(CDbObj* obj)
{
    if (!obj)
        TRELIS_LOG_ASSUME();
    m_objects.AddTail(obj);
}

CInstance::~CInstance() = default;

bool CInstance::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::Context:
        return field::Ptr(a, v, m_context);
    case PropId::Object:
        if (a == DoAction::Set && v.obj == this)
            return false;  // an instance of itself would never end a walk
        return field::Ptr(a, v, m_object);
    default:
        return CPlaceable::Do(a, id, v);
    }
}

DbClass CInstance::GetObjectClass() const
{
    if (!m_object) {
        TRELIS_LOG_ASSUME();
        return DBC_NONE;
    }
    return m_object->GetClass();
}

// An object that yields no extents is treated like a missing one: the base class answers instead,
// and the placement is not applied to the unused rectangle.
void CInstance::GetExtents(TRct<int>& e) const
{
    TRct<int> r;
    if (!m_object || !detail::ExtentsOf(m_object, r)) {
        CPlaceable::GetExtents(e);
        return;
    }
    detail::Place(GetLoc(), r);
    e = r;
}

void CInstance::Draw(CViewport* viewport) const
{
    if (m_object)
        detail::DrawPlaced(viewport, GetLoc(), m_object);
    else
        CPlaceable::Draw(viewport);
}

}  // namespace pxdb
