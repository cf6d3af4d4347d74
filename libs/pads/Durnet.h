#pragma once
// The PADS reader library: one PADS ASCII board file into one design domain.
#include "core/TList.h"
#include "libs/pads/DurnetApi.h"

namespace pxdb {
class CPcbDomain;
}

// Once the file could be opened, appends one new domain named with the path (the caller owns it
// from then on, whatever the result) and reads the file into it. True when the banner, the units
// and the miscellaneous data were read and the records after them too; errors of single records
// are lines of the domain's log and keep the result true. Not reentrant: one file at a time.
DURNET_API bool ParsePadsFile(TList<pxdb::CPcbDomain*>& domains, const char* path);
