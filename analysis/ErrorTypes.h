// The names of the analysis error types, which error lists, reports, the error page and the
// navigator show for an error's type number. Some numbers are unused and have an empty name; two
// distinct types share the name "Missing Drill" (50 and 144).
#pragma once

#include <array>
#include <string>

#include "core/StringTable.h"

constexpr int kErrorTypeCount = 188;

// The interned names, indexed by type number.
const std::array<STRID, kErrorTypeCount>& ErrorTypeNames();
// The interned name of a type; 0 (no name) for an unused number or one outside 0..187.
STRID ErrorTypeNameId(int type);
// The name as text; "" for an unused or unknown number.
std::string ErrorTypeName(int type);
