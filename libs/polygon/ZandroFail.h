#pragma once
// Library-internal: the throws of the polygon library.
#include "core/Exceptions.h"

// A failure that ends the operation: fixed reason, exclamation icon, warning entry.
[[noreturn]] inline void ZandroFail() { throw CZandroException(); }

// The same as an error (stop icon, error entry).
[[noreturn]] inline void ZandroFailError()
{
    throw CZandroException(CZandroException::FIXED_REASON, MSGICON_STOP, LOG_ERROR);
}
