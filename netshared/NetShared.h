// Process-wide switches of the netlist services.
#pragma once

// On while netlist generation labels copper from its bitmap: rout hits are then spaced at a
// quarter of their tool size.
bool& ProcessingBitmapNetlist();
