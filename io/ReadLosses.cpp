#include "io/ReadLosses.h"

#include "core/Session.h"

namespace {

bool& LossesFlag()
{
    static CSessionValue<bool> lost(SessionTier::Domain, "io.readWithLosses", false);
    return *lost;
}

}  // namespace

void NoteFileReadWithLosses() { LossesFlag() = true; }

bool AnyFileReadWithLosses() { return LossesFlag(); }
