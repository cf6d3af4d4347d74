// The monochrome pictures the net matcher compares: a few items of one layer drawn solid and
// undecorated into one bit a pixel. The drawing is the view's, reached through a port that the
// composition root installs.
#pragma once

#include <cstdint>
#include <vector>

#include "core/TRct.h"

class CDbItem;
class CLayer;

// One picture: the design rectangle it covers (x1, y1 its lower-left corner), its size in
// pixels (rows from the top, y = window.y2 is row 0; each row widthPx / 8 bytes, a whole number
// of 16-bit words; the lowest bit of a byte its leftmost pixel), and pixels per database unit.
struct tagDRAWNPADIMAGE {
    TRct<int> window;
    int widthPx = 0;
    int heightPx = 0;
    double scale = 0;
    std::vector<uint8_t> bits;
};

class IDrawnPadImage {
public:
    virtual ~IDrawnPadImage();
    // Clears the picture, then sets the bits of every item drawn over it.
    virtual void DrawItems(CLayer& layer, const std::vector<const CDbItem*>& items, tagDRAWNPADIMAGE& image) = 0;
    // Bytes a pixel of the drawing surface takes while a picture is drawn.
    virtual int BytesPerPixel() const = 0;
};
void SetDrawnPadImage(IDrawnPadImage* draw);
IDrawnPadImage* GetDrawnPadImage();

// Pixels an inch for a tolerance in database units: 1000, or for a positive tolerance one pixel
// a tolerance, at most 2000.
int DrawnPadResolution(int tolerance);

// The size of the pictures of a pattern: each side in pixels rounded up to a multiple of 8, and
// 8 more across when a row would hold an odd number of bytes.
struct tagDRAWNPADSIZE {
    int widthPx = 0;
    int heightPx = 0;
    int64_t pixels = 0;
    int64_t bytes = 0;
};
tagDRAWNPADSIZE DrawnPadImageSize(int width, int height, int resolution);

// Pixels that may differ for a picture of `pixels` pixels and the share that must agree.
int64_t DrawnPadAllowedDifference(int64_t pixels, double ratio);

// The number of bits in which two pictures differ, counted up to limit + 1 at most.
int64_t DrawnPadImageDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int64_t limit);
