// Quick Add of the aperture set-up window: one aperture a line, "D-Code  Shape  size1
// [size2 [angle]]", sizes in the design's display units and the angle in degrees.
#pragma once

#include <string>
#include <string_view>

class CApertureList;

// The box's text at start.
extern const char* const kQuickAddSample;

// Defines the line's aperture; false (the line stays for correction) when it names a D-code
// outside 10-9999 or already defined, a shape that is none, or numbers out of range.
bool ParseQuickAddLine(CApertureList& apertures, std::string_view line);
// "Apply": the lines from the last to the first; what did not define an aperture is left, in its
// order.
std::string ApplyQuickAddText(CApertureList& apertures, std::string_view text);
