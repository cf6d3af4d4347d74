// The markers of a centroid-list part in the view: a circle and a cross about its place and a cross
// about each pin, drawn once on one temporary layer every centroid part shares ("CentroidPartShow",
// not in the design's layer list) and gone with the last of them; registered for the highlight in
// the query colour. The centroid part record and the centroid identification error both show
// their part through it.
#pragma once

#include <vector>

#include "core/TPt.h"
#include "model/Browse.h"

class CDbItem;
class CLayer;
class CLayerTable;

class CCentroidMarks {
public:
    CCentroidMarks() = default;
    // The markers belong to whoever drew them: a copy starts with none.
    CCentroidMarks(const CCentroidMarks&) {}
    CCentroidMarks& operator=(const CCentroidMarks&) { return *this; }
    ~CCentroidMarks();

    // A full circle of two arcs (their ends at the top and bottom of the circle), and a plus of
    // two draws, in D-code 0.
    void DrawCircle(const TPt<int>& centre, int radius);
    void DrawCross(const TPt<int>& centre, int halfSize);
    // The first time a circle of 317500 and a cross of 635000 about the location and a cross of
    // 317500 about each pin; registered once. The slot (-1 when nothing could be registered).
    int Highlight(const TPt<int>& location, const std::vector<TPt<int>>& pins);
    // The registration off (with redraw the view is redrawn); the slot is -1 afterwards.
    void Unhighlight(bool redraw);
    // Unhighlights with redraw and deletes the markers; the layer goes with its last marker.
    void Remove();
    // The outer copper layer of the side (top for side 1, else bottom) switched on when hidden
    // (the colour bar updated, the view redrawn), else the highlight drawn at once; false, and
    // nothing done, without that layer.
    bool Show(CLayerTable* design, int side, const TPt<int>& location, const std::vector<TPt<int>>& pins);
    int Slot() const { return m_slot; }
    const std::vector<CDbItem*>& Items() const { return m_items; }

private:
    bool Registered() const;
    std::vector<CDbItem*> m_items;
    CDbSelectedList m_registered;
    int m_slot = -1;
};

// The markers' shared layer; null while no part has markers.
const CLayer* CentroidMarkerLayer();
// The outer copper layer of a centroid side: top for 1, bottom for any other; null when none.
CLayer* CentroidSideLayer(CLayerTable* design, int side);
