#pragma once
// Where the design lies: the extents of layers with their step-and-repeat copies,
// the limits that zooming to the whole design uses, and the fixed-width text of a
// coordinate.

#include <cstddef>

#include "core/TRct.h"

// Default smallest width and height of the view limits: 0.016 inch.
inline constexpr int kDefaultZoomLimit = 40640;

// Process-wide switch: layer extents include their step-and-repeat copies.
// Off at start and after a session reset.
bool ExtentsIncludeRepeats();
// Returns the previous value.
bool SetExtentsIncludeRepeats(bool on);

// Sets the switch for the scope and puts the old value back at its end.
class CRepeatExtentsScope {
public:
    explicit CRepeatExtentsScope(bool on);
    ~CRepeatExtentsScope();
    CRepeatExtentsScope(const CRepeatExtentsScope&) = delete;
    CRepeatExtentsScope& operator=(const CRepeatExtentsScope&) = delete;

private:
    bool m_old;
};

// Union of rows x columns copies of a layer's extents, copy (i, j) moved by
// (j * xStep, i * yStep). A row or column count of 0 or less means one copy.
// Empty extents give the empty rectangle. Coordinates saturate at the 32-bit range.
TRct<int> RepeatedExtents(const TRct<int>& extents, int rows, int columns, int xStep, int yStep);

// The view's bound of a layer shown with its repeat set: the maximum corner grown
// by xStep * columns and yStep * rows. Empty extents stay empty.
TRct<int> ViewRepeatBounds(const TRct<int>& extents, int rows, int columns, int xStep, int yStep);

// Grows extents to cover r. Unlike TRct::Union, an all-zero target is a real extent (a point
// item at the origin), not "nothing yet": only an empty target takes r whole.
inline void UnionExtents(TRct<int>& extents, const TRct<int>& r)
{
    if (r.IsEmpty())
        return;
    if (extents.IsEmpty()) {
        extents = r;
        return;
    }
    extents.x1 = extents.x1 < r.x1 ? extents.x1 : r.x1;
    extents.y1 = extents.y1 < r.y1 ? extents.y1 : r.y1;
    extents.x2 = extents.x2 > r.x2 ? extents.x2 : r.x2;
    extents.y2 = extents.y2 > r.y2 ? extents.y2 : r.y2;
}

// Widens the limits about their centre to at least zoomLimit in width and height
// (half the shortfall, integer division, on each side).
void WidenToZoomLimit(TRct<int>& limits, int zoomLimit);

// The "Zoom Limit" option (section "General", database units); the default when
// it is not positive.
int ZoomLimitDbUnits();

// The value (database units) in the design's display units as zero-padded
// fixed-point text of the given width and decimals, with its leading zeros
// blanked (the zero before the point stays, as does the last digit of a text
// without a point) and a minus sign moved up to the first digit kept: -12.34
// with width 9 and 3 decimals gives "  -12.340". Written into buffer, cut to
// size - 1 characters; returns buffer, or null for a null buffer or size 0.
// Width is bounded to 0-63 and decimals to 0-15.
char* FormatCoordinateText(char* buffer, std::size_t size, int value, int width, int precision);
