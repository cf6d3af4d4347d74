#pragma once
// The property numbers the CAD readers and the design writer know the properties by, and the
// database's own identifiers for them.
#include <optional>

#include "pxdb/DbBase.h"

namespace pxdb {

// The identifier of a property number; none for a number the database does not keep.
PXDB_API std::optional<PropId> PropIdOfNumber(int number);
// The number of an identifier; 0 when it has none.
PXDB_API int NumberOfPropId(PropId id);

}  // namespace pxdb
