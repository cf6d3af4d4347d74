// Staggering test points on fine pitch: a test point closer to its neighbour in a column or row
// than the probe spacing is pushed towards an edge of its pad, alternately one way and the other,
// never nearer the pad's edge than the edge spacing.
#pragma once

#include <cstdint>
#include <vector>

#include "core/TRct.h"

class CDbItem;
class CLayerTable;
struct TestSideSettings;

// One matched test point while a run lasts: its position and the room left in each direction.
struct StaggerMove {
    int x = 0, y = 0;
    int left = 0, down = 0, right = 0, up = 0;
    std::int32_t net = 0;
    CDbItem* item = nullptr;
};

// The pairs of one column (rows: false) with the side's probe spacing and stagger flags; the moves
// are in place.
void StaggerLine(std::vector<StaggerMove>& moves, std::size_t first, std::size_t count, bool column, int spacing,
                 std::uint32_t flags);

// One run on the test layer of a side, over the layer's extents or the window; the number of test
// points moved (their flashes replaced in one undo frame "Test Points Stagger").
int StaggerTestPoints(CLayerTable& table, int layer, const TRct<int>* window = nullptr);
