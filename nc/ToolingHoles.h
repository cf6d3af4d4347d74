// Panel tooling holes: a drill hit of the tooling-hole tool on an NC layer (item flag 0x8000000)
// with clearance pads on every plane layer (clear on Plane Pos) and every solder-mask layer. The
// tool and the two clearances are kept for the whole run.
#pragma once

#include <cstdint>

#include "core/TPt.h"

class CLayer;

constexpr int kDefaultToolingHoleSize = 260000;  // 2.6 mm
constexpr int kDefaultToolingHoleMaskClearance = 50000;  // 0.5 mm
constexpr int kDefaultToolingHolePlaneClearance = 100000;  // 1 mm

// The kept clearances (database units), 0.5 mm and 1 mm at the start of a run. A value is taken when it is 0 or more; a refused value
// is not stored.
int GetToolingHoleMaskClearance();
int GetToolingHolePlaneClearance();
bool SetToolingHoleMaskClearance(int value);
bool SetToolingHolePlaneClearance(int value);
// The kept tooling-hole tool (0: none yet).
int GetToolingHoleTool();
void SetToolingHoleTool(int tool);

// 2.6 mm, or on an NC layer with a tooling-hole tool set the size of that tool in its table.
int GetToolingHoleSize(CLayer* layer);
// 0 unless the layer is NC with a tool table; else the first tool of the size within the size
// tolerance, or a new drill tool of that size under the next free number.
int GetToolForToolingHole(CLayer& layer, int size);
// The tool for the size on the active layer becomes the tooling-hole tool and the current tool;
// true when there is one.
bool SetToolingHoleSize(int size);

// The drill hit (without an undo frame of its own: the caller's frame takes it) and the
// clearance flashes on the other layers of the layer's design; the mask flashes carry the panel
// tooling mark. False when the layer is not NC or
// an item cannot be added.
bool AddToolingHole(CLayer& layer, const TPt<int>& point, int tool, int maskClearance, int planeClearance);
// A drill hit with the item flags and its clearance pads, as a tooling hole has them: a round pad
// of the tool's size plus the plane clearance on every plane layer (clear on Plane Pos), plus the
// mask clearance on every solder-mask layer. False when the layer is not NC or an item cannot be
// added.
bool AddDrillWithClearances(CLayer& layer, const TPt<int>& point, int tool, uint32_t flags, int maskClearance,
                            int planeClearance);
