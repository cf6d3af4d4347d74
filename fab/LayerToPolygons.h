// Layer to Polygons: a layer, or a whole composite (dark members added, clear ones subtracted in
// table order), merged into flat polygons with voids and put on a destination layer as polygon
// items without an aperture. The source is left as it was.
#pragma once

#include <string>

class CLayerTable;

struct tagLAYERTOPOLYGONS {
    bool converted = false;
    int destination = -1;  // the layer the polygons went to
    int added = 0;
    std::string warning;  // the failure text when nothing resulted
};

// source: a layer of the table (a layer of type Composite converts its composite); destination:
// a layer, or anything else for the first unused one. The undo frame of the additions is closed
// on every way out, also when the polygon operations throw.
tagLAYERTOPOLYGONS LayerToPolygons(CLayerTable& table, int source, int destination);
