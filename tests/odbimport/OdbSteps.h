// The index of a step in the step chooser's list of an ODB++ job (its steps in matrix order),
// -1 when the job has no such step; an archive is unpacked for the look and removed again.
#pragma once

#include <strings.h>

#include <string>

#include "core/StringTable.h"
#include "io/odb/read/OdbJobArchive.h"
#include "libs/odb/Quenby.h"

inline int OdbStepEntry(const std::string& archive, const std::string& step)
{
    std::string unpacked;
    const std::string job = ResolveODBJobFolder(archive, &unpacked);
    TList<STRID> steps;
    GetODBStepList(job.c_str(), steps);
    int at = -1, n = 0;
    for (auto it = steps.GetFirst(); it; ++it, ++n)
        if (strcasecmp(StringPtr(*it), step.c_str()) == 0)
            at = n;
    if (!unpacked.empty())
        DeleteDirectory(unpacked.c_str(), true);
    return at;
}
