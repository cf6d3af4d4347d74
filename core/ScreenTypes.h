#pragma once
// Pixel-space value types of the drawing port: a point, a rectangle {left, top, right,
// bottom} and a 32-bit colour value (0x00bbggrr).
#include <cstdint>

using COLORREF = std::uint32_t;

constexpr COLORREF MakeRGB(unsigned r, unsigned g, unsigned b)
{
    return (COLORREF)((r & 0xff) | ((g & 0xff) << 8) | ((b & 0xff) << 16));
}

struct CPoint {
    int x = 0;
    int y = 0;
    constexpr CPoint() = default;
    constexpr CPoint(int ax, int ay) : x(ax), y(ay) {}
    constexpr bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const CPoint& o) const { return !(*this == o); }
};

struct CRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    constexpr CRect() = default;
    constexpr CRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr bool operator==(const CRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    constexpr bool operator!=(const CRect& o) const { return !(*this == o); }
};
