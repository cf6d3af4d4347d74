#pragma once
// Names and numbers as a GenCAD 1.4 file writes them: inches with six decimals, net names of
// letters, digits, "_" and "-", and the layer names of the file's LAYERS section.
#include <string>
#include <string_view>

class CLayerTable;

// v database units in inches, "%0.6f" with trailing zeros and a bare point cut (-1 gives "-0").
std::string FormatInch(long long v);
std::string FormatInchPoint(long long x, long long y);
// Every character but an ASCII letter, digit, "_" or "-" becomes "_"; a name that does not start
// with a letter (the empty one too) gets "N_" in front.
std::string MakeGenCADName(std::string_view text);
// "%g" of a value, as the shapes' pin rotations and the components' rotations are written.
std::string FormatG(double v);

// The name of layer n in the file: TOP, BOTTOM, the silkscreen, mask and paste names, INNERk for
// the inner and plane layers, LAYERk for the others; empty for the external-net layer, the border
// while the board comes from it, and a number outside the table.
std::string GenCADLayerName(const CLayerTable& table, int n, bool boardFromBorder);
