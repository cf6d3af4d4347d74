// The layer compare core: the exclusive-or of two layers' polygons, every difference wider than
// the tolerance one error.
#pragma once

#include "analysis/LayerCompare.h"

// The compare core the composition root installs into the analysis library.
ILayerCompare& ProgramLayerCompare();
