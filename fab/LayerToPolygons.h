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
// The same as one command run: abort check, busy state and prompt (all ended on every way out),
// the failure box, and the exceptions reported as long operations report them. True when
// polygons were added (the design is then marked changed).
bool ReportedLayerToPolygons(CLayerTable& table, int source, int destination);

// The "Layer to Polygons" dialog: the source and destination layer texts, 1-based.
class CCompo2LyrDlg {
public:
    explicit CCompo2LyrDlg(CLayerTable& table);
    // The last source chosen (or "1"), and the first unused layer (or "<None>").
    void Open();
    // OK: false, with the error reported, for an invalid source or destination, or when the
    // destination holds items and the user does not want to convert onto it anyway.
    bool Accept();

    std::string source, destination;
    int sourceLayer = -1, destinationLayer = -1;

private:
    CLayerTable& m_table;
};
