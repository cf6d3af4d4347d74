#pragma once
// The side words of layer names: what a name says of its board side.
#include <string_view>

#include "core/TrelisApi.h"

// The side the first side fragment found in the name gives, searched without case in this order:
// "TOP" 1, "BOT" 2, "SMT" 1, "SMB" 2, "SST" 1, "SSB" 2, "PRI" 1, "SEC" 2; none found gives 0.
TRELIS_API int ImpliedSideOfName(std::string_view name);

// Whether the name holds side words of both sides ("Bottom Top Silk", or a board called
// "arena_top" whose bottom mask file is "arena_top-B_Mask"): the fragments above, and the
// layer prefixes "F_" and "B_" where a word begins. Such a name cannot say its side.
TRELIS_API bool NameHoldsBothSides(std::string_view name);
