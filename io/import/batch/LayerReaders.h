// The registered readers the batch import and the pending import read one Gerber or NC file onto
// a layer with (a test program without the composition root registers them itself).
#pragma once

class CLayer;
class CLayerTable;

inline constexpr const char* kGerberLayerReader = "Gerber Layer";
inline constexpr const char* kNcLayerReader = "NC Layer";

// The layer's number in the design, as a read request names it; -1 when the design does not hold it.
int IndexOfLayer(const CLayerTable& design, const CLayer& layer);
