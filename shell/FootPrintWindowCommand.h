// Assembly > Setup Footprint Library... (command 3100), Assembly > Stencils > Setup & Assign
// Shapes... (3105) and the part pop-up's "Open Footprint Page...", "Open Footprint/Shape
// Library..." and "Open Set Pins Page...": the footprint window on the design's library.
#pragma once

class CDbInstance;

// The window at the page (0 Footprint, 4 Set Pins; 1 Paste opens the stencil mode) on the part's
// footprint and device, or on the library's first footprint without a part. False without a design or when it ended with Cancel.
bool OpenFootPrintWindow(int page, const CDbInstance* part);
// Registers commands 3100 and 3105 and installs the port through which the window's OK rebuilds the
// navigator's Parts and Nets branches and redraws the drawing.
void RegisterFootPrintWindowCommand();
