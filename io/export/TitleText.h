// The title line of printed pages and plots: a template whose fields ($TIME, $DATE,
// $DESIGNUPPERCASE, $DESIGN, $LAYERNAMENODECORATE, $LAYERNAME, $PROG, $VERSION, $SCALE,
// $CURRENTFOLDER) are expanded for a layer (-1: several) and a scale.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

class CLayerTable;

// What the fields expand to apart from the layer and the scale; the caller's clock and names.
struct tagTITLECONTEXT {
    std::string designPath;
    std::string version;
    std::string currentFolder;
    std::time_t now = 0;
};
// The program's values: the design's path, the program version, the current folder, the time now.
tagTITLECONTEXT CurrentTitleContext();

// Fields are tried in their order at each "$": an expanded field may be followed directly by a later
// one ("$TIMEDATE" gives both); a "$" no field follows is dropped.
std::string ExpandTitleText(std::string_view templateText, const CLayerTable* table, int layer, double scale,
                            const tagTITLECONTEXT& context);
