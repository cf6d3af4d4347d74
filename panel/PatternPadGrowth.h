// Patterns on inner layers keep clear of the tooling-hole and fiducial pads of the outer layers,
// each pad widened by the pattern's pad growth.
#pragma once

#include <memory>

class CLayer;

// The flashes of the design's Top and Bottom layers that carry the panel-tooling mark, each made a
// round of its aperture's larger dimension plus the growth, on a temporary layer of the target's
// design. Null when the target is not Inner, Plane Neg or Plane Pos, or no flash is marked.
std::unique_ptr<CLayer> GrownToolingPads(CLayer& target, int padGrowth);
