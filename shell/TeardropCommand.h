// Tools > Teardrops (2610): the "Teardrops" dialog, then teardrops added to (or the marked ones
// deleted from) the copper layers, over the whole layers or a window picked with two points
// ("Teardrop").
#pragma once

#include "core/TRct.h"

// False when no design is open or the dialog was cancelled.
bool TeardropCommand();
// The run with the design's settings, then the macro status and a redraw; true when it ran.
bool RunTeardropCommand(const TRct<int>* window);
void RegisterTeardropCommand();
