/*
 * Turns a property number into the database's id for it and sets the value, returning false for
 * unknown numbers.
 */
#include "libs/odb/OdbProps.h"

#include <optional>

#include "core/Log.h"
#include "pxdb/PropNumbers.h"

namespace quenby {

bool SetNumberedProp(pxdb::CDbBase* obj, int number, pxdb::VARIABLE value)
{
    const std::optional<pxdb::PropId> id = pxdb::PropIdOfNumber(number);
    if (!id) {
        TRELIS_LOG_ERROR();
        return false;
    }
    return obj->Do(pxdb::DoAction::Set, *id, value);
}

}  // namespace quenby
