// A custom aperture made of the items of a layer: each flash, draw, arc and filled polygon becomes
// aperture-macro lines relative to an origin, and the macro defines a D-code whose flash at the
// origin draws what the layer held. The layer is seen through ILayerShapes, so that the aperture
// library needs nothing of the layers above it (layers/LayerShapes.h walks a real layer).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"

class CApertureList;
class CPolygon;
struct tagAPMACRO;

// One stroke of a mill item's cut path.
struct tagSHAPESEGMENT {
    TPt<int> start;
    TPt<int> end;
    TPt<int> centre;  // arcs
    bool arc = false;
    bool cw = false;
    // The stroke ends on an extension vertex of a compensated path (its end is rounded).
    bool endExtension = false;
};

// One item of a layer as the conversion sees it.
struct tagLAYERSHAPE {
    enum Kind { Flash, Draw, Arc, Polygon, Polyline, Drill, Slot, DrilledCircle, DrilledText, MillPath, MillCircle };
    Kind kind = Flash;
    bool clear = false;
    int dcode = 0;
    TPt<int> start;  // flash location, draw or arc start, drill hit, slot start, drilled-circle centre
    TPt<int> end;
    TPt<int> centre;  // arcs
    bool cw = false;
    const CPolygon* outline = nullptr;  // filled polygons and polylines
    std::vector<const CPolygon*> voids;
    // NC items: the tool, its size, and its "0,@nctool=..." comment when this is the first item
    // of the tool in the conversion (empty otherwise).
    int tool = 0;
    int toolSize = 0;
    std::string toolComment;
    int radius = 0;  // drilled circles
    std::vector<TPt<int>> hits;  // drilled text
    std::vector<tagSHAPESEGMENT> path;  // mill paths and mill circles, in cutting order
};

class ILayerShapes {
public:
    virtual ~ILayerShapes() = default;
    // The extents of the items (aperture sizes included), recomputed.
    virtual TRct<int> Extents() = 0;
    // Each item in layer order (a text as its strokes, with the text's polarity); other item kinds
    // are skipped.
    virtual void ForEachShape(const std::function<void(const tagLAYERSHAPE&)>& fn) = 0;
};

// The layer's items as macro lines about the origin (with centre, the origin becomes the centre
// of the extents and is written back). With expandVoids a filled polygon with voids is written as
// the void-less pieces its voids open it into. Null when the macro cannot be made.
tagAPMACRO* LayerToMacro(CApertureList& list, ILayerShapes& layer, TPt<int>& origin, bool centre,
                         bool expandVoids = false);

// The same at an internal D-code (-1: the first free one; -1 without a message when there is none),
// the new definition marked hidden.
int CreateHiddenCustomFromLayer(ILayerShapes& layer, CApertureList& list, std::string_view name, int dcode,
                                TPt<int>* origin, bool centre, bool expandVoids = false);

// Defines a custom aperture of the layer's items at the D-code (-1: the first free user D-code)
// under the name (made unique among the list's custom definitions); the origin, centred on the
// extents with centre, is written back. Returns the D-code or -1: with no free D-code it logs and
// shows "Unable to create a custom aperture, there are no unused DCodes.\n..." first.
int CreateCustomApFromLayer(ILayerShapes& layer, CApertureList& list, std::string_view name, int dcode,
                            TPt<int>* origin, bool centre);

// The six corners (the first repeated at the end) of the area a w x h rectangle sweeps along the
// slanted draw from a to b.
void SweptRectangleCorners(TPt<int> a, TPt<int> b, long long w, long long h, long long corners[7][2]);
