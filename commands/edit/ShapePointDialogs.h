// Two dialog models for the stencil library's pages: "Select Reference Points" turns a footprint
// so that two points of its pads lie level, and "Custom Corner Rounding" chooses which corners of
// a paste shape are rounded. Each takes what its page will pass (the pad outlines at the pins; a
// shape kind and its corner mask) and lays its picture out in a given preview rectangle (pixels).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"
#include "geom/Polygon.h"

constexpr const char* kRefPtDialogPosKey = "RefPtDialogPos";
constexpr const char* kCustomCornerDialogPosKey = "CustomCornerDialogPos";

struct tagPIXELRECT {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

class CReferencePtModel {
public:
    struct Marker {
        TPt<int> point;  // database units
        TPt<int> pixel;  // where it shows in the preview
        bool checked = false;
    };

    // The pads' outlines, already at their pins; the extents to fit (the footprint's, which may
    // hold more than the pads).
    CReferencePtModel(std::vector<CPolygon> pads, const TRct<int>& extents);
    // The stored place of the window.
    void Open();
    // Fits the extents into the preview with 20 pixels to spare; the markers (made at the first
    // layout) follow. False when the extents have no size to scale: no markers then.
    bool Layout(const tagPIXELRECT& preview);
    TPt<int> ToPixel(const TPt<int>& p) const;
    // A click in the preview toggles the first marker within 7 pixels.
    bool Click(const TPt<int>& pixel);
    bool Toggle(int marker);

    int CheckedCount() const;
    // Thousandths of a degree, 0..179999, counter-clockwise, that make the two points level.
    int Rotation() const;
    bool OkEnabled() const { return CheckedCount() == 2; }
    std::string Instruction() const;
    // Exactly two: the place is stored; else a warning and false.
    bool Accept(const std::array<int, 4>& rect);

    const std::vector<CPolygon>& Pads() const { return m_pads; }
    const std::vector<Marker>& Markers() const { return m_markers; }
    double Scale() const { return m_scale; }
    std::optional<std::array<int, 4>> place;

private:
    void MakeMarkers();
    bool Chosen(TPt<int>& first, TPt<int>& second) const;

    std::vector<CPolygon> m_pads;
    TRct<int> m_extents;
    std::vector<Marker> m_markers;
    bool m_markersMade = false;
    double m_scale = 0.0;
    int m_offsetX = 0, m_offsetY = 0;
};
// The angle turning the second point level with the first.
int ReferencePtRotation(const TPt<int>& first, const TPt<int>& second);

class CCustomCornerModel {
public:
    CCustomCornerModel(int kind, uint32_t mask) : m_kind(kind), m_mask(mask) {}
    void Open();
    // The corners of the kind in the preview narrowed by 20 pixels; the bits of the corners the
    // kind does not have are cleared.
    void Layout(const tagPIXELRECT& preview, int boxWidth, int boxHeight);
    // A click toggles the first corner whose box it falls in.
    bool Click(const TPt<int>& pixel);
    void Toggle(int corner);
    // The mask to store: 255 when every corner of the kind is ticked. The place is stored.
    uint32_t Accept(const std::array<int, 4>& rect);

    int Kind() const { return m_kind; }
    int CornerCount() const { return static_cast<int>(m_corners.size()); }
    const std::vector<TPt<int>>& Corners() const { return m_corners; }
    bool Checked(int corner) const { return corner >= 0 && corner < 8 && (m_mask >> corner) & 1u; }
    uint32_t Mask() const { return m_mask; }
    const tagPIXELRECT& Sketch() const { return m_sketch; }
    std::optional<std::array<int, 4>> place;

private:
    int m_kind = 0;
    uint32_t m_mask = 255;
    tagPIXELRECT m_sketch;
    std::vector<TPt<int>> m_corners;
    int m_halfW = 8, m_halfH = 8;
};
// The corners of a paste shape kind in a unit square (u right, v up); empty for kinds without.
std::vector<std::pair<double, double>> ShapeCornerSketch(int kind);
