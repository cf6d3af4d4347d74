// The geometric fixes of the DRC spacing errors: a channel cut out of two pads, a trace's
// clearance cut out of a pad. Each fix is one undo frame of the error's own.
#pragma once

#include "analysis/DrcFix.h"

// The analysis errors' port to these fixes (installed by the composition root).
IDrcFix& ProgramDrcFix();
