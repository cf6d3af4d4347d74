// Add > Polygon Void (1658): the select filter for polygons, then the view handler that picks the
// filled polygon and takes the points of each void, with the shape keys and the prompts button.
#pragma once

#include <cstdint>

struct tagVIEWEVENT;

// The dispatcher's entry: the filter, the current command, the first cycle.
bool StartAddVoidCommand();
// A cycle of the command (restart after a finished step).
int StartAddVoid(std::intptr_t restart);
int AddVoidViewInput(const tagVIEWEVENT& event);
void RegisterAddPolygonVoidCommand();
