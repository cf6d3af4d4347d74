#pragma once
// The property numbers CAD readers were written against, as the Do protocol's identifiers.
// Several numbers may name one identifier (the first listed is the identifier's number).
#include <optional>

#include "pxdb/DbBase.h"

namespace pxdb {

// The identifier of a property number; nothing for a number without one.
PXDB_API std::optional<PropId> PropIdOfNumber(int number);
// The property number of an identifier; 0 when it has none.
PXDB_API int NumberOfPropId(PropId id);

}  // namespace pxdb
