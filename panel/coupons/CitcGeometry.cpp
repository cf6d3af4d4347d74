/*
 * Derives the coupon's sizes and positions from the stored parameters at each call, so a changed
 * parameter takes effect without any refresh. Positions build on each other: the connection via
 * size helps place the test pads and the grid origin, the origin places the grid vias, and these
 * place the probe tabs and route points. ClampDrills alone changes parameters.
 */
#include "panel/coupons/CitcGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kCitcMinHeight = 1016000;  // 0.4 in


// Products of stored values in 64 bits, saturated back to the coordinate range.
int CitcClamp32(long long v)
{
    // The range is symmetric, leaving out the lowest int, so RoutePoint can negate a result
    // without overflow.
    return static_cast<int>(std::clamp<long long>(v, -2147483647LL, 2147483647LL));
}

}  // namespace

const char* CitcSpanName(int span)
{
    static const char* const names[] = {"Thru Hole", "Top to Top Connect", "Top Connect to Bottom Connect",
                                        "Bottom Connect to Bottom"};
    return span >= 0 && span < kCitcSpanCount ? names[span] : "";
}

const char* CitcSpanKind(int span)
{
    static const char* const kinds[] = {"Thru", "Blind", "Buried", "Blind"};
    return span >= 0 && span < kCitcSpanCount ? kinds[span] : "";
}

int tagCITCPARAMS::DefaultPlaneWidth() const
{
    return CitcClamp32(2LL * (static_cast<long long>(pitchY) * rows + viaClearance + viaSize));
}

TPt<int> tagCITCPARAMS::DefaultSize() const
{
    const int w = CitcClamp32(3LL * connectVia + ProbeTab(1, 0).x - ConnectVia().x);
    const int h = CitcClamp32(static_cast<long long>(std::max(1.5 * pitchY * rows, static_cast<double>(kCitcMinHeight))));
    return {w, h};
}

void tagCITCPARAMS::ClampDrills()
{
    // The pad test works on the result of this one: a drill of 25400 with connectVia 20000 and
    // padSize 12000 becomes 15000, then 9000, and so fits both.
    if (drillSize[kCitcThru] > connectVia)
        drillSize[kCitcThru] = RoundHalfAway(0.75 * connectVia);
    if (drillSize[kCitcThru] > padSize)
        drillSize[kCitcThru] = RoundHalfAway(0.75 * padSize);
    for (int i = kCitcTopBlind; i <= kCitcBottomBlind; ++i)
        if (drillSize[i] > viaSize)
            drillSize[i] = RoundHalfAway(0.75 * viaSize);
}

int tagCITCPARAMS::InnerPadSize() const
{
    return RoundHalfAway(std::max(innerTrace, drillSize[kCitcThru]) * 1.1);
}

TPt<int> tagCITCPARAMS::ConnectVia() const { return {RoundHalfAway(1.5 * connectVia), 0}; }

TPt<int> tagCITCPARAMS::TestPad(int k) const
{
    const long long x = 3LL * connectVia + padSize / 2 + static_cast<long long>(k / 2) * padGrid;
    const long long y = -(padGrid / 2) + static_cast<long long>(k % 2) * padGrid;
    return {CitcClamp32(x), CitcClamp32(y)};
}

TPt<int> tagCITCPARAMS::GridOrigin() const
{
    const long long x = static_cast<long long>(padSize) + 4LL * connectVia + 2LL * padGrid + tabWidth + pitchX;
    // With 4 rows and a pitch of 127000 the rows lie at -190500, -63500, 63500 and 190500,
    // balanced about y = 0; this needs an even row count.
    const long long y = -(pitchY / 2) - static_cast<long long>(rows / 2 - 1) * pitchY;
    return {CitcClamp32(x), CitcClamp32(y)};
}

TPt<int> tagCITCPARAMS::GridVia(int column, int row) const
{
    const TPt<int> b = GridOrigin();
    return {CitcClamp32(b.x + static_cast<long long>(column) * pitchX), CitcClamp32(b.y + static_cast<long long>(row) * pitchY)};
}

TPt<int> tagCITCPARAMS::ProbeTab(int side, int row) const
{
    if (side == 0) {
        const TPt<int> v = GridVia(0, row);
        return {CitcClamp32(v.x - static_cast<long long>(tabWidth / 2)), v.y};
    }
    const TPt<int> v = GridVia(columns - 1, row);
    // The right tab stands one pitchX further out than the left one, whose inner edge reaches the
    // centre of the first via column.
    return {CitcClamp32(v.x + static_cast<long long>(tabWidth / 2) + pitchX), v.y};
}

TPt<int> tagCITCPARAMS::RoutePoint(int side) const
{
    const TPt<int> v = GridVia(0, 0);
    const int x = CitcClamp32((static_cast<long long>(TestPad(0).x) + v.x) / 2);
    const int y = CitcClamp32(static_cast<long long>(v.y) - tabHeight - std::max(outerTrace, innerTrace));
    return {x, side == 0 ? y : -y};
}

TRct<int> tagCITCPARAMS::Outline() const { return TRct<int>(0, -(height / 2), width, height / 2); }
