// Words of the test-access data an external netlist gives its points.
#pragma once

// The exposure code as texts and item rows show it: "EXPOSED", "COVERED_PRIMARY",
// "COVERED_SECONDARY", "COVERED", else "UNDEFINED".
const char* TestPointExposureText(int exposure);
