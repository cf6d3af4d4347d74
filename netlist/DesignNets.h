// The design's net list as the design file numbers it: every net that an item of a copper or NC
// layer carries, once, in the order the layers and their items come.
#pragma once

#include <cstdint>
#include <vector>

class CLayerTable;

std::vector<uint64_t> DesignNetList(const CLayerTable& table);
