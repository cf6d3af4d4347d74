#pragma once
// Property writes by the numbers the importer speaks in, shared by the importer's sources.
#include <optional>

#include "core/Log.h"
#include "core/StringTable.h"
#include "pxdb/DbBase.h"
#include "pxdb/PropNumbers.h"

namespace ambery::importdetail {

inline bool SetProp(pxdb::CDbBase* obj, int number, pxdb::VARIABLE value)
{
    const std::optional<pxdb::PropId> id = pxdb::PropIdOfNumber(number);
    if (!obj || !id || !obj->Do(pxdb::DoAction::Set, *id, value)) {
        TRELIS_LOG_ASSUME();
        return false;
    }
    return true;
}
inline bool SetInt(pxdb::CDbBase* obj, int number, long long v) { return SetProp(obj, number, pxdb::VARIABLE::Int(v)); }
inline bool SetBool(pxdb::CDbBase* obj, int number, bool v) { return SetProp(obj, number, pxdb::VARIABLE::Bool(v)); }
inline bool SetPoint(pxdb::CDbBase* obj, int number, TPt<int> p)
{
    return SetProp(obj, number, pxdb::VARIABLE::Point(p));
}
inline bool SetObj(pxdb::CDbBase* obj, int number, const pxdb::CDbBase* o)
{
    return SetProp(obj, number, pxdb::VARIABLE::Object(const_cast<pxdb::CDbBase*>(o)));
}
inline bool SetStr(pxdb::CDbBase* obj, int number, STRID s) { return SetProp(obj, number, pxdb::VARIABLE::Str(s)); }

// Fields that have no property number of their own here.
inline bool SetField(pxdb::CDbBase* obj, pxdb::PropId id, pxdb::VARIABLE value)
{
    if (!obj || !obj->Do(pxdb::DoAction::Set, id, value)) {
        TRELIS_LOG_ASSUME();
        return false;
    }
    return true;
}

inline bool GetProp(pxdb::CDbBase* obj, int number, pxdb::VARIABLE& value)
{
    const std::optional<pxdb::PropId> id = pxdb::PropIdOfNumber(number);
    return obj && id && obj->Do(pxdb::DoAction::Get, *id, value);
}

// Degrees to thousandths, truncated toward zero, kept inside the int range.
inline int Millidegrees(double degrees)
{
    const double v = degrees * 1000.0;
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return 2147483647;
    if (v <= -2147483648.0)
        return -2147483647 - 1;
    return (int)v;
}

// Location, rotation and mirror of a placed object: MIRRORY mirrors in x, MIRRORX in y.
inline void Place(pxdb::CPlaceable* obj, TPt<int> loc, int angle, int mirror)
{
    obj->GetLoc() = CTransform(loc, angle, mirror == 2, mirror == 1);
}
inline void Turn(pxdb::CPlaceable* obj, int angle, int mirror) { Place(obj, obj->GetLoc().GetOrigin(), angle, mirror); }

}  // namespace ambery::importdetail
