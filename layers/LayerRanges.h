// Layer range text ("1,3:5", "All", "None") and the layer numbers it names: what layer choices
// show in an edit and read back from it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CLayerTable;

// Layer numbers (0-based) as 1-based range text: runs as first:last, entries joined by ", ";
// "None" for none and "All" when every one of the table's layers is listed.
std::string LayerIndexListToText(const std::vector<int>& layers, int layerCount);
// The layer numbers (0-based, ascending, once each) the range text names: text beginning with "N"
// none (when allowed), with "A" every layer; else 1-based numbers and first:last ranges separated
// by commas or spaces. Numbers outside the table are left out; a type mask other than 0 keeps only
// layers whose type bit (1 << type) it holds.
std::vector<int> LayerListFromText(std::string_view text, const CLayerTable& table, bool allowNone, unsigned typeMask);
