// One component as a centroid (pick-and-place) list gives it: reference designator, device name,
// part number, location, rotation, side and optional pins, and its text form kept by the centroid
// errors.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"

enum CentroidSide : int { CENTROID_SIDE_UNDEFINED = 0, CENTROID_SIDE_TOP = 1, CENTROID_SIDE_BOTTOM = 2 };

class CCentroidPartPin {
public:
    // "(name, x, y)": the quoted name, x and y in hex.
    std::string ToText() const;
    // False when the text has no closing bracket (nothing is changed then).
    bool FromText(std::string_view text);

    std::string name;
    TPt<int> location{0, 0};
};

class CDbItem;
class CLayer;
class CLayerTable;
class CCentroidMarks;

// Shown, a part draws its markers as analysis/CentroidMarks.h says; a copy has no markers or
// highlight of its own.
class CCentroidPart {
public:
    CCentroidPart();
    CCentroidPart(const CCentroidPart& o);
    CCentroidPart& operator=(const CCentroidPart& o);
    // The markers and their registration move with the part.
    CCentroidPart(CCentroidPart&& o) noexcept;
    CCentroidPart& operator=(CCentroidPart&& o) noexcept;
    ~CCentroidPart();

    // With pins: the box of the location and the pins, grown by 25400; without: the location grown
    // by 254000.
    TRct<int> GetExtents() const;
    // "refdes, device, number, x, y, rotation, side" then the pins; with wrap, lines of pins are
    // broken before they pass 1020 characters.
    std::string ToText(bool wrap) const;
    // Fields that cannot be read leave x, y and the rotation as they were and make the side 0.
    void FromText(std::string_view text);

    // A full circle of two arcs (their ends at the top and bottom of the circle), and a plus of
    // two draws, in D-code 0 on the marker layer.
    void DrawCircleMarker(const TPt<int>& centre, int radius);
    void DrawCrossMarker(const TPt<int>& centre, int halfSize);
    // The first time a circle of 317500 and a cross of 635000 about the location and a cross of
    // 317500 about each pin; the markers registered once in the query colour. The slot.
    int Highlight();
    // The registration off (with redraw the view is redrawn); the slot is -1 afterwards.
    void Unhighlight(bool redraw);
    // Unhighlights with redraw and deletes the markers; the layer goes with its last marker.
    void RemoveMarkers();
    // The outer copper layer of the part's side (top for side 1, else bottom) switched on when
    // hidden (the colour bar updated, the view redrawn), else the highlight drawn at once;
    // nothing without that layer.
    void Show(CLayerTable* design);
    int HighlightSlot() const;
    // The marker items drawn so far.
    const std::vector<CDbItem*>& MarkerItems() const;

    std::string refDes;
    std::string deviceName;
    std::string partNumber;
    TPt<int> location{0, 0};
    int rotation = 0;
    int side = CENTROID_SIDE_UNDEFINED;
    std::vector<CCentroidPartPin> pins;

private:
    CCentroidMarks& Marks();
    // Kept apart so that the list its highlight is registered with stays where it was registered
    // while parts move in their array.
    std::unique_ptr<CCentroidMarks> m_marks;
};

// The part as the centroid errors keep it (a copy of every field).
struct tagCENTROIDPART;
tagCENTROIDPART CentroidPartRecord(const CCentroidPart& part);

// The leading letters of a reference designator: R12 gives R, U1A gives U, 12 gives "".
std::string GetRefDesPrefix(std::string_view refDes);
