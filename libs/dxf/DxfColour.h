// AutoCAD colour index numbers (ACI 1-255) and colour values (red in the low byte, then green,
// then blue): both ways, by nearest colour.
#pragma once

#include <cstdint>

using DxfColour = std::uint32_t;

inline constexpr DxfColour DxfRgb(int r, int g, int b)
{
    return static_cast<DxfColour>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

DxfColour AciToRgb(int aci);
int RgbToAci(DxfColour colour);
// The entry of the colour table most similar to the index's colour (ties: the earlier); -1 for an
// empty table.
int AciToPaletteIndex(int aci, const DxfColour* table, int count);
double ColourSimilarity(DxfColour a, DxfColour b);
DxfColour BlendColour(DxfColour base, DxfColour added, double percent);
