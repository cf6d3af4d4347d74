// The design file's "$NoteBalloons" section for the current design: each record read finds its
// flash among the design's items and gets a fresh aperture under the next name.
#pragma once

#include <string>
#include <string_view>

class CLayerTable;

// The body of the section read into the balloon list (which is emptied first): the number of
// records refused or dropped, each logged.
int ReadDesignNoteBalloons(CLayerTable& table, std::string_view body, std::string_view file, int firstLine);
// The body of the section for the design (its counter alone when it has no balloons).
std::string WriteDesignNoteBalloons(const CLayerTable& table);
