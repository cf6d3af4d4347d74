// The small dialogs that ask for one number or one point: go to a D-code, a layer or a line, and
// the point dialog (x and y in the display units, its place kept in "Settings", "GetXYDialogPos").
// What they accept is here; the windows are in app.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/TPt.h"

struct tagGOTODIALOG {
    const char* caption;
    const char* label;
    int start;
    int low;
    int high;
};
inline constexpr tagGOTODIALOG kGoToAperture{"Go To Aperture", "D-Code:", 10, 10, 9999};
inline constexpr tagGOTODIALOG kGoToLayer{"Go To Layer", "Layer:", 1, 1, 1000};
// Its buttons are "&Go To" and "Cancel"; it starts at line 1 each time it opens.
inline constexpr tagGOTODIALOG kGoToLine{"Go To", "&Enter line number:", 1, 1, 999999};

// The number typed when it is a whole number within the dialog's range; otherwise nothing, and
// the dialog stays open.
std::optional<int> AcceptGoToNumber(const tagGOTODIALOG& dialog, std::string_view text);

struct tagGETXYDIALOG {
    std::string title;
    std::string x, y;  // coordinate texts
    bool placed = false;  // a stored place: left, top, width, height
    int left = 0, top = 0, width = 0, height = 0;
};
// Opening: the caption, the point as coordinate texts and the stored place (four numbers
// "%d %d %d %d"; an empty or unreadable setting keeps the default place).
tagGETXYDIALOG OpenGetXYDialog(std::string_view title, TPt<int> point);
// OK: each text read as a number in the display units (0 when it is none) in database units; the
// window's place is stored. Cancel stores nothing and the caller keeps its point.
TPt<int> AcceptGetXYDialog(const tagGETXYDIALOG& dialog, int left, int top, int width, int height);
