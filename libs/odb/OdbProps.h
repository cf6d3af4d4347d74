// Database properties set by the numbers the readers know them by. A number naming no field is a
// fault of the reader: logged, and the property stays unset.
#pragma once

#include "pxdb/DbBase.h"

namespace quenby {

bool SetNumberedProp(pxdb::CDbBase* obj, int number, pxdb::VARIABLE value);
inline bool SetNumProp(pxdb::CDbBase* obj, int number, long long value)
{
    return SetNumberedProp(obj, number, pxdb::VARIABLE::Int(value));
}
inline bool SetBoolProp(pxdb::CDbBase* obj, int number, bool value)
{
    return SetNumberedProp(obj, number, pxdb::VARIABLE::Bool(value));
}
inline bool SetObjProp(pxdb::CDbBase* obj, int number, pxdb::CDbBase* value)
{
    return SetNumberedProp(obj, number, pxdb::VARIABLE::Object(value));
}

}  // namespace quenby
