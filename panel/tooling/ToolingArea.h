// A rectangular search area for a panel tooling hole or fiducial: candidate points on a grid,
// nearest a reference point first, and the place one was put. Areas are made per set run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"

enum ToolingAreaKind : int {
    kAreaLowerLeft = 0,
    kAreaLowerRight = 1,
    kAreaUpperLeft = 2,
    kAreaUpperRight = 3,
    kAreaBottomCentre = 4,
    kAreaLeftCentre = 5,
    kAreaTopCentre = 6,
    kAreaRightCentre = 7,
};

// "lower left" ... "right center"; "<unknown>" for any other kind.
const char* ToolingAreaName(int kind);

// A fine grid over a large area would ask for billions of points (a 1-unit grid on a one-inch
// square is over 10^12): an area refuses to build more candidates than this.
constexpr int64_t kMaxToolingCandidates = 4000000;

// The grid values from lo up to, not including, hi: from g x (lo / g + 1) when lo > 0, from
// g x (lo / g) otherwise (division toward zero), so a positive lower bound on a grid line is
// never offered. None when g <= 0.
int64_t CountGridValues(int lo, int hi, int g);
std::vector<int> GridValues(int lo, int hi, int g);

class CToolingArea {
public:
    CToolingArea() = default;
    CToolingArea(const TRct<int>& rect, int grid, int kind) { Init(rect, grid, kind); }
    // The rectangle normalised; the fixed values, candidates and placement forgotten.
    void Init(const TRct<int>& rect, int grid, int kind);

    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int grid = 0;
    int kind = kAreaLowerLeft;
    bool placed = false;
    TPt<int> placedPoint;

    // A coordinate shared with a hole already placed; the candidates are built again.
    void FixX(int x);
    void FixY(int y);
    bool HasFixedX() const { return m_fixedX; }
    bool HasFixedY() const { return m_fixedY; }

    // All grid pairs (X outer, Y inner), by distance to the reference truncated to whole units,
    // nearest first. False, with the reason in refusal, when there would be more than
    // kMaxToolingCandidates of them: nothing is built then.
    bool BuildCandidates(const TPt<int>& reference, std::string& refusal);
    const std::vector<TPt<int>>& Candidates() const { return m_candidates; }

    TPt<int> Centre() const { return TPt<int>((x1 + x2) / 2, (y1 + y2) / 2); }
    bool ContainsOrigin() const { return x1 <= 0 && 0 <= x2 && y1 <= 0 && 0 <= y2; }
    const char* Name() const { return ToolingAreaName(kind); }
    // The placed point's offset from the area's outer corner, and the point of this area at an
    // offset from its own outer corner.
    TPt<int> CornerOffset(const TPt<int>& p) const;
    TPt<int> AtCornerOffset(const TPt<int>& offset) const;

private:
    bool m_fixedX = false;
    bool m_fixedY = false;
    int m_fixX = 0;
    int m_fixY = 0;
    std::vector<TPt<int>> m_candidates;
};

// Appends a failure: an empty text takes the prefix and the name, another ", " and the name.
void AppendToolingMessage(std::string& message, const char* prefix, const std::string& name);
