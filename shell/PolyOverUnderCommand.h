// Edit > Polygon Over/Undersize (1585): the dialog, the select filter, then the polygons picked,
// in a window, in the select group or on the shown layers, each set sized in one undo frame.
#pragma once

#include <cstdint>

struct tagVIEWEVENT;

// The dialog and filter, then the form of the filter's selection mode; false when nothing starts.
bool PolyOverUnderCommand();
// The form of the select filter's mode on the stored settings (the macro language's entry): the
// layer and group forms size at once, the window and item forms wait for points.
int StartPolyOverUnder(std::intptr_t restart);
int PolyOverUnderItemViewInput(const tagVIEWEVENT& event);
int PolyOverUnderWindowViewInput(const tagVIEWEVENT& event);
void RegisterPolyOverUnderCommand();
