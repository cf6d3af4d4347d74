// The external nets' points and nets for the test-point errors, found by their ids.
#pragma once

#include "analysis/DftTestPoints.h"

// Installed by the composition root.
IDftTestPoints& ProgramDftTestPoints();
