/*
 * Computes the fixed layout and the per-net geometry of the propagated D coupon, with no drawing
 * and no state beyond the grid and drill set structs. A grid is tested by Check or filled in by
 * FitPitches and FitCounts, and Point then turns a hole index into coordinates. PdChainSegments
 * returns pairs of those same indices, so both must be given the same row count. Net 1 comes from
 * negating Y after the Net 2 position is worked out.
 */
#include "panel/coupons/PropDGeometry.h"

#include <cstdio>

#include "appsvc/Units.h"

namespace pdcoupon {

namespace {
constexpr int kPdGridX = 952500;  // 0.375
constexpr int kPdGridY = 571500;  // 0.225
constexpr int kPdCornerX = 190500;  // 0.075
constexpr int kPdCornerY = 381000;  // 0.15
constexpr int kPdCornerPitch = 254000;  // 0.1
}  // namespace

TRct<int> Outline() { return TRct<int>(0, -698500, 4762500, 698500); }
TRct<int> TextStrip() { return TRct<int>(4572000, -698500, 4762500, 698500); }
// Reaches 158750 past the outermost corner point, (444500, 381000), in both X and Y.
TRct<int> PlaneKeepOut() { return TRct<int>(0, -539750, 603250, 539750); }

TRct<int> PlaneArea(int net)
{
    return net == 1 ? TRct<int>(25400, -673100, 4737100, -25400) : TRct<int>(25400, 25400, 4737100, 673100);
}

TPt<int> TopMarker() { return {190500, -571500}; }

TPt<int> CornerPoint(int k, int net)
{
    // k runs down a column first: 0 gives (190500, 381000), 1 gives (190500, 127000), 2 gives
    // (444500, 381000). The range 0 .. 3 is not checked.
    const int c = k / 2;
    const int r = k % 2;
    const int y = kPdCornerY - r * kPdCornerPitch;
    return {kPdCornerX + c * kPdCornerPitch, net == 1 ? -y : y};
}

}  // namespace pdcoupon

namespace {

std::string PdCoord(int v) { return FormatCoord(v); }

}  // namespace

bool tagPDGRID::Check(std::string& message) const
{
    using namespace pdcoupon;
    // An empty message is the pass result, so text left by the caller would read as a failure.
    message.clear();
    if (rows <= 1)
        message = "There must be at least 2 rows";
    else if (columns <= 1)
        message = "There must be at least 2 columns";
    else if (pitchX < kMinPitch || pitchX > kMaxPitch)
        message = "X Pitch must be greather than " + PdCoord(kMinPitch) + " and less than or equal to " + PdCoord(kMaxPitch);
    else if (pitchY < kMinPitch || pitchY > kMaxPitch)
        message = "Y Pitch must be greather than " + PdCoord(kMinPitch) + " and less than or equal to " + PdCoord(kMaxPitch);
    else if (static_cast<long long>(pitchY) * (rows - 1) > kMaxGridHeight)
        message = "Pitch and row settings result in a grid that exceeds the maximum grid height of " +
                  PdCoord(kMaxGridHeight);
    else if (static_cast<long long>(pitchX) * (columns - 1) > kMaxGridWidth)
        message = "Pitch and column settings result in a grid that exceeds the maximum grid width of " +
                  PdCoord(kMaxGridWidth);
    return message.empty();
}

bool tagPDGRID::FitPitches()
{
    if (rows <= 0 || columns <= 0)
        return false;
    // Divides by the count, not by the gaps, and rounds down: 4 rows give 127000 and a span of
    // 381000. The pitch limits are not applied here; Check tests them.
    pitchY = pdcoupon::kMaxGridHeight / rows;
    pitchX = pdcoupon::kMaxGridWidth / columns;
    return true;
}

bool tagPDGRID::FitCounts()
{
    if (pitchX <= 0 || pitchY <= 0)
        return false;
    // One more hole than whole pitches that fit: 508000 / 127000 + 1 = 5 rows. A pitch above the
    // maximum gives 1, which Check rejects.
    rows = pdcoupon::kMaxGridHeight / pitchY + 1;
    columns = pdcoupon::kMaxGridWidth / pitchX + 1;
    return true;
}

TPt<int> tagPDGRID::Point(int i, int net) const
{
    // Indices run down each column: with 4 rows, i = 6 is row 2 of column 1. Without rows
    // everything falls on the first point instead of dividing by zero.
    const int r = rows > 0 ? i % rows : 0;
    const int c = rows > 0 ? i / rows : 0;
    const long long x = 952500LL + static_cast<long long>(c) * pitchX;
    const long long y = 571500LL - static_cast<long long>(r) * pitchY;
    const int yi = static_cast<int>(y);
    return {static_cast<int>(x), net == 1 ? -yi : yi};
}

bool tagPDNETDATA::SetAngle(int newAngle)
{
    int a = newAngle % 360000;
    // The remainder keeps the sign of its operand, so this must precede the fold: -90000 becomes
    // 270000, then 90000.
    if (a < 0)
        a += 360000;
    if (a > 180000)
        a = 360000 - a;
    // Compares the folded value, so setting 270000 over a stored 90000 reports no change.
    if (a == angle)
        return false;
    angle = a;
    return true;
}

TPt<int> tagPDNETDATA::Offset(int net) const
{
    TPt<int> p(drillOffset, 0);
    p.Rotate(-angle);
    // Mirrored after the turn, so both nets share the same rounding.
    if (net == 1)
        p.y = -p.y;
    return p;
}

std::vector<std::pair<int, int>> PdChainSegments(int rows, int columns, bool top)
{
    std::vector<std::pair<int, int>> out;
    const int R = rows;
    const int C = columns;
    if (R < 2 || C < 2 || R > pdcoupon::kMaxCount || C > pdcoupon::kMaxCount)
        return out;
    // Same numbering as tagPDGRID::Point. H and V drop segments outside the grid, which lets the
    // cases below pass bounds such as C - 3 for two columns.
    auto at = [R](int c, int r) { return c * R + r; };
    // Between columns (c, c + 1) in row r for c = s, s + 2, ... while c < e.
    auto H = [&](int r, int s, int e) {
        for (int c = s; c < e; c += 2)
            if (c >= 0 && c + 1 < C)
                out.emplace_back(at(c, r), at(c + 1, r));
    };
    // Between rows r and r + 1 in every column s .. e.
    auto V = [&](int r, int s, int e) {
        for (int c = s; c <= e; ++c)
            if (c >= 0 && c < C && r + 1 < R)
                out.emplace_back(at(c, r), at(c, r + 1));
    };
    const bool evenR = R % 2 == 0;
    const bool evenC = C % 2 == 0;
    // Even rows: a serpentine along the rows, alternating bottom and top at each hole. Row 0 runs
    // right, the last column steps down, row 1 runs left, column 0 steps down. A 4 x 4 grid takes
    // 8 bottom and 7 top segments, 15 for 16 holes.
    if (evenR && evenC) {
        if (!top) {
            for (int i = 0; i < R; ++i)
                H(i, 0, C - 1);
        } else {
            for (int i = 1; i < R - 1; i += 2)
                V(i, 0, 0);
            for (int i = 0; i < R - 1; i += 2)
                V(i, C - 1, C - 1);
            for (int i = 0; i < R; ++i)
                H(i, 1, C - 1);
        }
    } else if (evenR) {
        // An odd column count uses up an even number of segments per row, so the right-hand turns
        // move to the bottom layer while those in column 0 stay on top.
        if (!top) {
            for (int i = 0; i < R; ++i)
                H(i, 0, C - 2);
            for (int i = 0; i < R - 1; i += 2)
                V(i, C - 1, C - 1);
        } else {
            for (int i = 1; i < R - 1; i += 2)
                V(i, 0, 0);
            for (int i = 0; i < R; ++i)
                H(i, 1, C);
        }
    } else if (evenC) {
        // Odd rows: columns 0 .. C - 3 are run down and up above the last row, the last two
        // columns zigzag downwards, and the last row leads back to column 0. The hole at (C - 1, R
        // - 1) stays out of the chain, since no path of neighbour steps between these two ends can
        // visit an even number of holes.
        if (!top) {
            for (int i = 0; i < R - 1; i += 2)
                V(i, 0, C - 3);
            for (int i = 0; i <= R - 2; ++i)
                H(i, C - 2, C - 1);
            H(R - 1, 1, C - 2);
        } else {
            H(0, 1, C - 2);
            H(R - 2, 0, C - 3);
            H(R - 1, 0, C - 3);
            for (int i = 1; i < R - 3; i += 2)
                V(i, 0, C - 3);
            for (int i = 1; i < R; i += 2)
                V(i, C - 2, C - 2);
            for (int i = 0; i < R - 1; i += 2)
                V(i, C - 1, C - 1);
        }
    } else {
        // With both counts odd every column is run down and up, the last one continues into the
        // last row, and all holes are joined.
        if (!top) {
            for (int i = 0; i < R - 1; i += 2)
                V(i, 0, C - 1);
            H(R - 1, 1, C - 1);
        } else {
            H(0, 1, C - 1);
            H(R - 2, 0, C - 2);
            H(R - 1, 0, C - 2);
            for (int i = 1; i < R - 3; i += 2)
                V(i, 0, C - 2);
            for (int i = 1; i < R; i += 2)
                V(i, C - 1, C - 1);
        }
    }
    return out;
}

tagPDTEXTPARTS SplitPdLayerText(const std::string& text)
{
    tagPDTEXTPARTS parts;
    const auto comma = text.find(',');
    if (comma == std::string::npos) {
        parts.whole = text;
        return parts;
    }
    parts.split = true;
    parts.lower = text.substr(0, comma);
    // Later commas stay in the upper part: "A,B,C" gives "A" and "B,C". A trailing comma gives an
    // empty upper part with split still set.
    parts.upper = text.substr(comma + 1);
    return parts;
}
