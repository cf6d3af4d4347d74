#pragma once
// Setting database fields through the property protocol, and user properties, for the reader.
#include "core/StringTable.h"
#include "core/Transform.h"
#include "pxdb/DbBase.h"
#include "pxdb/Domain.h"
#include "pxdb/Props.h"

namespace durnet {

inline bool SetIntField(pxdb::CDbBase& obj, pxdb::PropId id, long long value)
{
    pxdb::VARIABLE v = pxdb::VARIABLE::Int(value);
    return obj.Do(pxdb::DoAction::Set, id, v);
}
inline bool SetBoolField(pxdb::CDbBase& obj, pxdb::PropId id, bool value)
{
    pxdb::VARIABLE v = pxdb::VARIABLE::Bool(value);
    return obj.Do(pxdb::DoAction::Set, id, v);
}
inline bool SetDoubleField(pxdb::CDbBase& obj, pxdb::PropId id, double value)
{
    pxdb::VARIABLE v = pxdb::VARIABLE::Double(value);
    return obj.Do(pxdb::DoAction::Set, id, v);
}
inline bool SetStrField(pxdb::CDbBase& obj, pxdb::PropId id, STRID value)
{
    pxdb::VARIABLE v = pxdb::VARIABLE::Str(value);
    return obj.Do(pxdb::DoAction::Set, id, v);
}
inline bool SetObjField(pxdb::CDbBase& obj, pxdb::PropId id, pxdb::CDbBase* value)
{
    pxdb::VARIABLE v = pxdb::VARIABLE::Object(value);
    return obj.Do(pxdb::DoAction::Set, id, v);
}
inline bool SetPlacement(pxdb::CDbBase& obj, const CTransform& loc)
{
    pxdb::VARIABLE v = pxdb::VARIABLE::Transform(loc);
    return obj.Do(pxdb::DoAction::Set, pxdb::PropId::Location, v);
}
inline bool SetCornerPoint(pxdb::CDbBase& obj, const TPt<int>& p)
{
    pxdb::VARIABLE v = pxdb::VARIABLE::Point(p);
    return obj.Do(pxdb::DoAction::Set, pxdb::PropId::Location, v);
}

// The property list of an entity, made (and given to the domain) on first use.
pxdb::CPropertyList* PropList(pxdb::CPcbDomain& domain, pxdb::CNamedEntity& entity);
pxdb::CPropertyList* HostPropList(pxdb::CPcbDomain& domain);
// Appends a property; a value of 0 is a property without value.
void AddUserProp(pxdb::CPropertyList& list, STRID name, STRID value);
// Sets the property of that name (appended when the list has none).
void SetUserProp(pxdb::CPropertyList& list, STRID name, STRID value);

}  // namespace durnet
