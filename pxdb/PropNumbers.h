#pragma once
// The property numbers that CAD readers and the design writer use for database fields, and the
// Do protocol identifier of each. The numbers are not PropId values (173 is a primitive's shape
// code here, PropId 173 a footprint's pin-one orientation): never pass one for the other.
// Several numbers may name one identifier (the first listed is the identifier's number).
#include <optional>

#include "pxdb/DbBase.h"

namespace pxdb {

// The identifier a property number stands for; none for a number without a field.
PXDB_API std::optional<PropId> PropIdOfNumber(int number);
// The property number of an identifier; 0 when it has none.
PXDB_API int NumberOfPropId(PropId id);

}  // namespace pxdb
