/*
 * Keeps two separate session flags, each created as false on first use; the code here just sets
 * them, so a later successful read does not clear one.
 */
#include "io/ReadLosses.h"

#include "core/Session.h"

namespace {

bool& LossesFlag()
{
    static CSessionValue<bool> lost(SessionTier::Domain, "io.readWithLosses", false);
    return *lost;
}

bool& ImportFailedFlag()
{
    static CSessionValue<bool> failed(SessionTier::Domain, "io.importFailed", false);
    return *failed;
}

}  // namespace

void NoteFileReadWithLosses() { LossesFlag() = true; }

bool AnyFileReadWithLosses() { return LossesFlag(); }

void NoteImportFailed() { ImportFailedFlag() = true; }

bool AnyImportFailed() { return ImportFailedFlag(); }
