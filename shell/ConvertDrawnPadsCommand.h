// Convert Drawn Pads (2300; the DRAWNPADS block's GO): an example pad taken from the selection,
// a pick or a window; every occurrence of it on its layer becomes a flash, by the item-for-item
// engine or, with "Use net connectivity", by the picture of each net's items, until the command
// ends.
#pragma once

#include <cstdint>

#include "core/TPt.h"

struct tagVIEWEVENT;

constexpr int kCmdConvertDrawnPads = 2300;

// The menu's entry: the select filter for flashes, draws, arcs and polygons, then the start.
void ConvertDrawnPadsCommand();
// The start and restart: the total since the start is the macro status when the command ends.
int StartConvertDrawnPads(std::intptr_t restart);
// One example at a and b (a window, a pick at a, or the select group): the dialog, then the
// conversion. Returns the pads converted.
int ConvertDrawnPadsAt(const TPt<int>& a, const TPt<int>& b);
// The dialog on the design's settings: true on OK (always while a macro runs).
bool ConvertDrawnPadsDialog();
int ConvertDrawnPadsPickViewInput(const tagVIEWEVENT& event);
int ConvertDrawnPadsWindowViewInput(const tagVIEWEVENT& event);
// The total converted since the command last started or restarted.
int ConvertDrawnPadsTotal();

void RegisterConvertDrawnPadsCommand();
