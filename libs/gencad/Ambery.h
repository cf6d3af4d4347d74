#pragma once
// The GenCAD reader library: one GenCAD file into one design domain.
#include "core/TList.h"
#include "libs/gencad/AmberyApi.h"

namespace pxdb {
class CPcbDomain;
}

// The host's application information; the library only passes it on.
struct APP_INFO;

// Appends one new domain, named with the path as passed, to the list before the file is touched
// (the caller owns it from then on, also on failure), reads the file into it and returns true
// when it was read and converted completely. Failures end up in the domain's log.
AMBERY_API bool ParseGenCADFile(TList<pxdb::CPcbDomain*>& domains, const char* path, bool share);

// For hosts that did not initialise the core and the database themselves; later calls do
// nothing. Always true.
AMBERY_API bool InitAmberyDLL(APP_INFO* info);
