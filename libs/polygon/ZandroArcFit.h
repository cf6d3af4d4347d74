#pragma once
// Limits of fitting arcs to runs of short lines (CZandroPEdgeList::Unsegment).
#include "libs/polygon/ZandroApi.h"

// The longest line that takes part in an arc fit of tolerance tol: the chord of a 5-degree arc
// whose sagitta is tol (0 below 1).
ZANDRO_API double ZandroLongestFacet(int tol);
