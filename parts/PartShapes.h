// The part geometry the drawing code uses now lives with the part record.
#pragma once

#include "assembly/parts/PartRecord.h"
