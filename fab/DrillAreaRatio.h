// The share of an item's area that the drill hits along its outline take away.
#pragma once

class CDbItem;
class CLayer;

struct tagDRILLAREARATIO {
    bool polygons = false;  // the item gave polygons
    double area = 0;  // square database units
    int hits = 0;
    double drilled = 0;  // square database units
    double ratio = 0;
};

// The drill layer's hits within the item's extents whose centre lies within their radius of the
// item's outline (inside it counts as within); the drilled area is the item's area less what is left after their discs are
// taken away (the whole area when nothing is left). Polygon-library failures are thrown.
tagDRILLAREARATIO MeasureDrillAreaRatio(const CDbItem& item, CLayer& drillLayer);
