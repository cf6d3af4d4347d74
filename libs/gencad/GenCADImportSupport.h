#pragma once
// Property writes by the numbers the importer speaks in, shared by the importer's sources.
#include <optional>

#include "core/Log.h"
#include "core/StringTable.h"
#include "pxdb/DbBase.h"
#include "pxdb/Geometry.h"
#include "pxdb/Layers.h"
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

// The importer's layer uses and sides in the database's own vocabulary (pxdb::LayerUse and
// pxdb::Surface), which the design writer reads: 3 copper, 5 mask, 6 paste, 7 silk screen,
// 8 outlines and assembly (a drawing), 10 drill, 11 documentation and the profile; sides 1 top,
// 2 bottom, 3 inner, 6 both or not given.
inline int DbLayerUse(int use)
{
    switch (use) {
    case 3:
        return pxdb::LU_MIXED;
    case 5:
        return pxdb::LU_SOLDERMASK;
    case 6:
        return pxdb::LU_SOLDERPASTE;
    case 7:
        return pxdb::LU_SILKSCREEN;
    case 8:
        return pxdb::LU_DOCUMENT;
    case 10:
        return pxdb::LU_DRILL;
    case 11:
        return pxdb::LU_OTHER;
    default:
        return pxdb::LU_UNKNOWN;
    }
}
inline int DbSurface(int side)
{
    switch (side) {
    case 1:
        return pxdb::SURF_TOP;
    case 2:
        return pxdb::SURF_BOTTOM;
    case 3:
        return pxdb::SURF_INTERNAL;
    default:
        return pxdb::SURF_NONE;
    }
}
// The importer's primitive shapes (0 round, 2 rectangle, 9 butterfly) in the database's
// vocabulary (pxdb::CPrimitive::PrimitiveShape), which the design writer reads.
inline int DbShape(int shape)
{
    switch (shape) {
    case 0:
        return pxdb::CPrimitive::PS_CIRCLE;
    case 2:
        return pxdb::CPrimitive::PS_RECTANGLE;
    case 9:
        return pxdb::CPrimitive::PS_BUTTERFLY;
    default:
        return pxdb::CPrimitive::PS_NONE;
    }
}
inline bool IsCopperUse(int dbUse)
{
    return dbUse == pxdb::LU_SIGNAL || dbUse == pxdb::LU_POWER || dbUse == pxdb::LU_MIXED;
}

// Location, rotation and mirror of a placed object: MIRRORY mirrors in x, MIRRORX in y.
inline void Place(pxdb::CPlaceable* obj, TPt<int> loc, int angle, int mirror)
{
    obj->GetLoc() = CTransform(loc, angle, mirror == 2, mirror == 1);
}
// The same at loc, for an object whose origin is its offset from the point it is placed at (a
// pad's centre off its pin): the offset turns and mirrors with the placement.
inline void PlaceOffset(pxdb::CPlaceable* obj, TPt<int> loc, int angle, int mirror)
{
    const TPt<int> at = CTransform(loc, angle, mirror == 2, mirror == 1).Apply(obj->GetLoc().GetOrigin());
    Place(obj, at, angle, mirror);
}
// Turned and mirrored about its owner's origin.
inline void Turn(pxdb::CPlaceable* obj, int angle, int mirror) { PlaceOffset(obj, TPt<int>(0, 0), angle, mirror); }

}  // namespace ambery::importdetail
