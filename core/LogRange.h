#pragma once
// A value outside its range at file:line (counted with LogError, core/Log.h); logs an error and
// returns.
#include "core/TrelisApi.h"

TRELIS_API void LogRange(const char* file, int line);
