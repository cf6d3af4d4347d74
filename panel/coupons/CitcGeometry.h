// The interconnect stress test coupon's parameters and the named points of its layout: a grid
// of vias in rows and columns between probe tabs, four test pads and a connection via left of
// the grid. y = 0 is the coupon's centre line.
#pragma once

#include <cstdint>

#include "core/TPt.h"
#include "core/TRct.h"

// The four drill spans in the order of messages, stored values and layer names.
enum CitcSpan : int {
    kCitcThru = 0,
    kCitcTopBlind = 1,
    kCitcBuried = 2,
    kCitcBottomBlind = 3,
    kCitcSpanCount = 4,
};
// "Thru Hole", "Top to Top Connect", "Top Connect to Bottom Connect", "Bottom Connect to Bottom".
const char* CitcSpanName(int span);
// "Thru", "Blind", "Buried", "Blind": the kind word of a made drill layer's name.
const char* CitcSpanKind(int span);

// Grid counts beyond these are refused: they bound what a stored value can make a coupon draw.
constexpr int kCitcMaxColumns = 2000;
constexpr int kCitcMaxRows = 2000;

struct tagCITCPARAMS {
    int width = 0;  // W
    int height = 0;  // H
    int viaSize = 63500;  // Va, 0.025 in
    int viaClearance = 25400;  // Ca, 0.01 in
    int columns = 25;  // Nc
    int rows = 4;  // Nr
    int pitchX = 127000;  // Px, 0.05 in
    int pitchY = 127000;  // Py
    int tabWidth = 190500;  // Tw, 0.075 in
    int tabHeight = 63500;  // Th, 0.025 in
    bool squarePads = false;
    int padSize = 152400;  // Tp, 0.06 in
    int padGrid = 254000;  // G, 0.1 in
    int connectVia = 127000;  // Cv, 0.05 in
    bool clipPlane = true;
    int planeWidth = 0;  // Pw
    int planeClearance = 6350;  // Pc, 0.0025 in
    int outerTrace = 25400;  // To, 0.01 in
    int innerTrace = 25400;  // Ti
    int drillLayer[kCitcSpanCount] = {-1, -1, -1, -1};
    int drillSize[kCitcSpanCount] = {25400, 25400, 25400, 25400};

    bool operator==(const tagCITCPARAMS&) const = default;

    // 2 x (Py x Nr + Ca + Va).
    int DefaultPlaneWidth() const;
    // W = 3 Cv + T(1, 0).x - C.x; H = max(1.5 Py Nr, 0.4 in), truncated.
    TPt<int> DefaultSize() const;
    // Stored drills larger than what they pass through become three quarters of it.
    void ClampDrills();

    // max(Ti, D0) x 1.1, halves away from zero.
    int InnerPadSize() const;
    // (1.5 Cv, 0).
    TPt<int> ConnectVia() const;
    // k = 0..3: column k / 2, row k % 2 of the 2 x 2 block.
    TPt<int> TestPad(int k) const;
    TPt<int> GridOrigin() const;
    TPt<int> GridVia(int column, int row) const;
    // side 0 left of row j, 1 right of it.
    TPt<int> ProbeTab(int side, int row) const;
    // side 0 below the grid, 1 above it.
    TPt<int> RoutePoint(int side) const;
    // (0, -H/2) to (W, H/2).
    TRct<int> Outline() const;
};
