// One component as a centroid (pick-and-place) list gives it: reference designator, device name,
// part number, location, rotation, side and optional pins, and its text form kept by the centroid
// errors.
#pragma once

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

class CCentroidPart {
public:
    // With pins: the box of the location and the pins, grown by 25400; without: the location grown
    // by 254000.
    TRct<int> GetExtents() const;
    // "refdes, device, number, x, y, rotation, side" then the pins; with wrap, lines of pins are
    // broken before they pass 1020 characters.
    std::string ToText(bool wrap) const;
    // Fields that cannot be read leave x, y and the rotation as they were and make the side 0.
    void FromText(std::string_view text);

    std::string refDes;
    std::string deviceName;
    std::string partNumber;
    TPt<int> location{0, 0};
    int rotation = 0;
    int side = CENTROID_SIDE_UNDEFINED;
    std::vector<CCentroidPartPin> pins;
};

// The leading letters of a reference designator: R12 gives R, U1A gives U, 12 gives "".
std::string GetRefDesPrefix(std::string_view refDes);
