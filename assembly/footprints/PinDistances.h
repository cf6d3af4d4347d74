// The two pin-distance sweeps of the footprint measures: the closest pair of pin centres and the
// smallest gap between pad outlines. Both visit the pins in x order and compare a pin only with
// those whose boxes could still beat the best distance found, so a ball grid costs n log n rather
// than a comparison of every pair.
#pragma once

#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"

class CZandroPolyList;

// The smallest squared distance between two of the points; -1 for fewer than two.
long long SmallestSquaredPinDistance(const std::vector<TPt<int>>& points);

// A pad as its outline polygons (placed) and their box.
struct tagPADOUTLINE {
    TRct<int> box;
    const CZandroPolyList* polygons = nullptr;
};
// The smallest edge-to-edge distance between two pads' outlines (0 for pads that touch or
// overlap), rounded to whole units; INT_MAX when no pair could be measured.
int SmallestPadClearance(const std::vector<tagPADOUTLINE>& pads);
