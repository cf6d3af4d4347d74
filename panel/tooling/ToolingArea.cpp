/*
 * Lists the grid points of a rectangular tooling area in order of distance from a reference point,
 * and converts points to and from offsets measured from the area's own corner. Init must come
 * first, since it drops fixed coordinates and candidates; FixX and FixY then narrow the area to a
 * line or point before BuildCandidates runs.
 */
#include "panel/tooling/ToolingArea.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

int64_t FirstGridValue(int lo, int g)
{
    // Division truncates toward zero: with a grid of 10, 25 gives 30 and -25 gives -20. A positive
    // multiple moves on, 20 to 30, while 0 and -20 give themselves.
    const int64_t q = lo / g;
    return static_cast<int64_t>(g) * (lo > 0 ? q + 1 : q);
}

// Truncated Euclidean distance in whole units: candidates at equal distance may come either way.
int64_t TruncatedDistance(const TPt<int>& a, const TPt<int>& b)
{
    const double dx = static_cast<double>(a.x) - b.x;
    const double dy = static_cast<double>(a.y) - b.y;
    return static_cast<int64_t>(std::sqrt(dx * dx + dy * dy));
}

}  // namespace

const char* ToolingAreaName(int kind)
{
    static constexpr const char* kNames[] = {"lower left",    "lower right", "upper left", "upper right",
                                             "bottom center", "left center", "top center", "right center"};
    return kind >= 0 && kind < 8 ? kNames[kind] : "<unknown>";
}

int64_t CountGridValues(int lo, int hi, int g)
{
    if (g <= 0)
        return 0;
    const int64_t first = FirstGridValue(lo, g);
    if (first >= hi)
        return 0;
    // The upper bound is excluded: from 25 to 60 with a grid of 10 the first value is 30, and (59
    // - 30) / 10 + 1 gives 3, for 30, 40 and 50.
    return (static_cast<int64_t>(hi) - 1 - first) / g + 1;
}

std::vector<int> GridValues(int lo, int hi, int g)
{
    std::vector<int> out;
    const int64_t n = CountGridValues(lo, hi, g);
    if (n <= 0)
        return out;  // also a grid of 0, which the first value would divide by
    out.reserve(static_cast<size_t>(n));
    for (int64_t v = FirstGridValue(lo, g), k = 0; k < n; ++k, v += g)
        out.push_back(static_cast<int>(v));
    return out;
}

void CToolingArea::Init(const TRct<int>& rect, int g, int k)
{
    // The corners may come in either order; the counting and the corner offsets rely on x1 and y1
    // being the lower ones.
    x1 = std::min(rect.x1, rect.x2);
    x2 = std::max(rect.x1, rect.x2);
    y1 = std::min(rect.y1, rect.y2);
    y2 = std::max(rect.y1, rect.y2);
    grid = g;
    kind = k;
    placed = false;
    placedPoint = TPt<int>(0, 0);
    m_fixedX = m_fixedY = false;
    m_fixX = m_fixY = 0;
    m_candidates.clear();
}

void CToolingArea::FixX(int x)
{
    m_fixedX = true;
    m_fixX = x;
    m_candidates.clear();
}

void CToolingArea::FixY(int y)
{
    m_fixedY = true;
    m_fixY = y;
    m_candidates.clear();
}

bool CToolingArea::BuildCandidates(const TPt<int>& reference, std::string& refusal)
{
    m_candidates.clear();
    // A fixed coordinate counts as one value and is used as given, without a test against the grid
    // or the area.
    const int64_t nx = m_fixedX ? 1 : CountGridValues(x1, x2, grid);
    const int64_t ny = m_fixedY ? 1 : CountGridValues(y1, y2, grid);
    // Each count fits 32 bits, their product needs 64.
    const int64_t total = nx * ny;
    // Checked before the lists are built, so a fine grid cannot claim the memory first. After a
    // refusal the candidate list is empty.
    if (total > kMaxToolingCandidates) {
        refusal = "The " + std::string(Name()) + " area holds " + std::to_string(total) +
                   " grid positions, more than the " + std::to_string(kMaxToolingCandidates) +
                   " searched: use a coarser grid or a smaller area";
        return false;
    }
    const std::vector<int> xs = m_fixedX ? std::vector<int>{m_fixX} : GridValues(x1, x2, grid);
    const std::vector<int> ys = m_fixedY ? std::vector<int>{m_fixY} : GridValues(y1, y2, grid);
    std::vector<std::pair<int64_t, TPt<int>>> keyed;
    keyed.reserve(static_cast<size_t>(total));
    for (int x : xs)
        for (int y : ys)
            keyed.emplace_back(TruncatedDistance(TPt<int>(x, y), reference), TPt<int>(x, y));
    // The stable sort keeps points of equal truncated distance in the order made, lower x first,
    // then lower y.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    m_candidates.reserve(keyed.size());
    for (const auto& k : keyed)
        m_candidates.push_back(k.second);
    return true;
}

TPt<int> CToolingArea::CornerOffset(const TPt<int>& p) const
{
    // Offsets grow inward from the corner named by the kind; the centre kinds are measured from
    // the lower left. With x2 = 100 and y1 = 0, the lower right turns (90, 5) into (10, 5).
    switch (kind) {
    case kAreaLowerRight: return TPt<int>(x2 - p.x, p.y - y1);
    case kAreaUpperLeft: return TPt<int>(p.x - x1, y2 - p.y);
    case kAreaUpperRight: return TPt<int>(x2 - p.x, y2 - p.y);
    default: return TPt<int>(p.x - x1, p.y - y1);
    }
}

TPt<int> CToolingArea::AtCornerOffset(const TPt<int>& d) const
{
    // The inverse of CornerOffset for the same kind, so an offset taken in one area can be placed
    // in another.
    switch (kind) {
    case kAreaLowerRight: return TPt<int>(x2 - d.x, y1 + d.y);
    case kAreaUpperLeft: return TPt<int>(x1 + d.x, y2 - d.y);
    case kAreaUpperRight: return TPt<int>(x2 - d.x, y2 - d.y);
    default: return TPt<int>(x1 + d.x, y1 + d.y);
    }
}

void AppendToolingMessage(std::string& message, const char* prefix, const std::string& name)
{
    // The prefix goes in once, directly before the first name, so it must bring its own trailing
    // space.
    if (message.empty())
        message = prefix;
    else
        message += ", ";
    message += name;
}
