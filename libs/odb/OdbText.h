#pragma once
// Keyword tests and texts of interned names, shared by the readers.
#include "core/StringTable.h"

namespace quenby {

// The token is the keyword (keywords are interned once, so this is an id comparison).
inline bool Is(STRID a, const char* keyword) { return a && a == StringPresent(keyword); }
// An interned text, "" for none.
inline const char* Text(STRID s)
{
    const char* t = StringPtr(s);
    return t ? t : "";
}

}  // namespace quenby
