// The union of upright rectangles by two sweeps (one across x, one across y) that find the
// pieces of the rectangles' edges with cover on one side only, then joined into loops.
#include "libs/polygon/ZandroRectUnion.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "libs/polygon/ZandroArcFit.h"
#include "libs/polygon/ZandroPoly.h"
#include "libs/polygon/ZandroThreads.h"

namespace {
// Coordinates beyond this are left to the graph (its box grows by 200 about them).
constexpr int kFar = 1 << 30;

struct Rect {
    int x0, y0, x1, y1;
};

// The rectangle an outline is, if it is one: four upright straight edges joined end to start.
bool AsRect(const CZandroPoly& p, Rect& r)
{
    const CZandroPEdgeList* c = p.GetOutline();
    if (p.IsNeg() || p.HasVoids() || !c || c->NumEdges() != 4)
        return false;
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    for (auto* n = c->GetStart(); n; n = c->GetNext(n)) {
        const CZandroPEdge* e = n->Obj();
        const auto* next = c->GetNext(n) ? c->GetNext(n) : c->GetStart();
        const CZandroPt& s = e->GetStart();
        const CZandroPt& t = e->GetEnd();
        if (e->IsArc() || !(t == next->Obj()->GetStart()) || (s.x != t.x) == (s.y != t.y))
            return false;
        minX = std::min(minX, s.x), maxX = std::max(maxX, s.x);
        minY = std::min(minY, s.y), maxY = std::max(maxY, s.y);
    }
    if (minX >= maxX || minY >= maxY || minX < -kFar || minY < -kFar || maxX > kFar || maxY > kFar)
        return false;
    // Four upright edges that close within the box are its sides only if every start is a corner.
    for (auto* n = c->GetStart(); n; n = c->GetNext(n)) {
        const CZandroPt& s = n->Obj()->GetStart();
        if ((s.x != minX && s.x != maxX) || (s.y != minY && s.y != maxY))
            return false;
    }
    r = {minX, minY, maxX, maxY};
    return true;
}

// Distinct values at least gap apart.
bool WellApart(std::vector<int>& v, long long gap)
{
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    for (std::size_t i = 1; i < v.size(); ++i)
        if ((long long)v[i] - v[i - 1] < gap)
            return false;
    return true;
}

// Cover counts over the elementary intervals [ys[i], ys[i+1]): ranges added to and removed
// from, and the maximal runs of zero cover within a range listed.
class CoverTree {
public:
    explicit CoverTree(int n)
        : m_N(std::max(1, n)), m_Min(4 * (std::size_t)m_N, 0), m_Max(4 * (std::size_t)m_N, 0),
          m_Add(4 * (std::size_t)m_N, 0)
    {}
    void Add(int l, int r, int v)
    {
        if (std::max(l, 0) < std::min(r, m_N))
            Add(1, 0, m_N, l, r, v);
    }
    // Appends the runs [a, b) of zero cover within [l, r) to out, joining touching runs.
    void Zeros(int l, int r, std::vector<std::pair<int, int>>& out) const
    {
        if (std::max(l, 0) < std::min(r, m_N))
            Zeros(1, 0, m_N, l, r, 0, out);
    }

private:
    // The node's range [nl, nr) meets [l, r); children are visited only where they meet it too.
    void Add(std::size_t node, int nl, int nr, int l, int r, int v)
    {
        if (l <= nl && nr <= r) {
            m_Min[node] += v;
            m_Max[node] += v;
            m_Add[node] += v;
            return;
        }
        const int mid = nl + (nr - nl) / 2;
        if (l < mid)
            Add(2 * node, nl, mid, l, r, v);
        if (mid < r)
            Add(2 * node + 1, mid, nr, l, r, v);
        m_Min[node] = std::min(m_Min[2 * node], m_Min[2 * node + 1]) + m_Add[node];
        m_Max[node] = std::max(m_Max[2 * node], m_Max[2 * node + 1]) + m_Add[node];
    }
    void Zeros(std::size_t node, int nl, int nr, int l, int r, int above, std::vector<std::pair<int, int>>& out) const
    {
        if (m_Min[node] + above > 0)
            return;
        if (l <= nl && nr <= r && m_Max[node] + above == 0) {
            if (!out.empty() && out.back().second == nl)
                out.back().second = nr;
            else
                out.emplace_back(nl, nr);
            return;
        }
        const int mid = nl + (nr - nl) / 2;
        if (l < mid)
            Zeros(2 * node, nl, mid, l, r, above + m_Add[node], out);
        if (mid < r)
            Zeros(2 * node + 1, mid, nr, l, r, above + m_Add[node], out);
    }

    int m_N;
    std::vector<int> m_Min, m_Max, m_Add;
};

// A piece of the result's boundary on the line at `at`, from `from` to `to` along it.
struct Piece {
    int at, from, to;
};

// Sorted ranges joined where they touch or overlap.
void Join(std::vector<std::pair<int, int>>& v)
{
    std::sort(v.begin(), v.end());
    std::size_t k = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (k > 0 && v[i].first <= v[k - 1].second)
            v[k - 1].second = std::max(v[k - 1].second, v[i].second);
        else
            v[k++] = v[i];
    }
    v.resize(k);
}

// The parts of a (joined) not in b (joined).
void Minus(const std::vector<std::pair<int, int>>& a, const std::vector<std::pair<int, int>>& b,
           std::vector<std::pair<int, int>>& out)
{
    out.clear();
    std::size_t j = 0;
    for (const auto& r : a) {
        int lo = r.first;
        while (j < b.size() && b[j].second <= lo)
            ++j;
        std::size_t k = j;
        while (lo < r.second) {
            if (k >= b.size() || b[k].first >= r.second) {
                out.emplace_back(lo, r.second);
                break;
            }
            if (b[k].first > lo)
                out.emplace_back(lo, b[k].first);
            lo = std::max(lo, b[k].second);
            ++k;
        }
    }
}

// The rectangles' sides ordered for a sweep across x (x and y swapped when across is false):
// the distinct y, the rectangles by their first x and by their last, and each one's y as slots.
struct SweepOrder {
    bool across = true;
    std::vector<int> ys;
    std::vector<std::uint32_t> byStart, byEnd;
    std::vector<std::pair<int, int>> range;
    int Lo(const Rect& r) const { return across ? r.x0 : r.y0; }
    int Hi(const Rect& r) const { return across ? r.x1 : r.y1; }
};

// distinct, when given, holds the distinct y of the rectangles in rising order.
SweepOrder Order(const std::vector<Rect>& rects, bool across, const std::vector<int>* distinct)
{
    SweepOrder o;
    o.across = across;
    auto from = [across](const Rect& r) { return across ? r.y0 : r.x0; };
    auto to = [across](const Rect& r) { return across ? r.y1 : r.x1; };
    std::vector<int>& ys = o.ys;
    if (distinct) {
        ys = *distinct;
    } else {
        ys.reserve(rects.size() * 2);
        for (const Rect& r : rects) {
            ys.push_back(from(r));
            ys.push_back(to(r));
        }
        std::sort(ys.begin(), ys.end());
        ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    }
    auto slot = [&ys](int y) { return (int)(std::lower_bound(ys.begin(), ys.end(), y) - ys.begin()); };
    const std::size_t n = rects.size();
    o.byStart.resize(n);
    o.byEnd.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        o.byStart[i] = o.byEnd[i] = (std::uint32_t)i;
    std::sort(o.byStart.begin(), o.byStart.end(),
              [&](std::uint32_t a, std::uint32_t b) { return o.Lo(rects[a]) < o.Lo(rects[b]); });
    std::sort(o.byEnd.begin(), o.byEnd.end(),
              [&](std::uint32_t a, std::uint32_t b) { return o.Hi(rects[a]) < o.Hi(rects[b]); });
    o.range.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        o.range[i] = {slot(from(rects[i])), slot(to(rects[i]))};
    return o;
}

// Sweeps the lines x = const of the rectangles in [x0, x1) (read with x and y swapped when the
// order is not across) and gives the pieces of them with cover on one side only: `ending`
// where the cover lies before the line (rectangles that end on it), `starting` where it lies
// after. The pieces of consecutive ranges, one after the other, are those of the whole range.
void Sweep(const std::vector<Rect>& rects, const SweepOrder& o, int x0, int x1, std::vector<Piece>& ending,
           std::vector<Piece>& starting)
{
    const std::vector<int>& ys = o.ys;
    const std::vector<std::uint32_t>&byStart = o.byStart, &byEnd = o.byEnd;
    const std::vector<std::pair<int, int>>& range = o.range;
    const bool across = o.across;
    auto lo = [&rects, across](std::uint32_t i) { return across ? rects[i].x0 : rects[i].y0; };
    auto hi = [&rects, across](std::uint32_t i) { return across ? rects[i].x1 : rects[i].y1; };
    auto firstFrom = [&](const std::vector<std::uint32_t>& by, bool atEnd, int x) {
        return (std::size_t)(std::partition_point(by.begin(), by.end(),
                                                  [&](std::uint32_t i) { return (atEnd ? hi(i) : lo(i)) < x; }) -
                             by.begin());
    };
    std::size_t s = firstFrom(byStart, false, x0), e = firstFrom(byEnd, true, x0);
    const std::size_t sn = firstFrom(byStart, false, x1), en = firstFrom(byEnd, true, x1);
    CoverTree cover((int)ys.size() - 1);
    // What covers the range's first line when the sweep comes to it.
    for (std::size_t k = 0; k < s; ++k)
        if (hi(byStart[k]) >= x0)
            cover.Add(range[byStart[k]].first, range[byStart[k]].second, +1);
    std::vector<std::pair<int, int>> ends, starts, only, zeros;
    while (s < sn || e < en) {
        const int at = e < en && (s >= sn || hi(byEnd[e]) <= lo(byStart[s])) ? hi(byEnd[e]) : lo(byStart[s]);
        ends.clear();
        starts.clear();
        for (; e < en && hi(byEnd[e]) == at; ++e) {
            const auto& rg = range[byEnd[e]];
            cover.Add(rg.first, rg.second, -1);
            ends.push_back(rg);
        }
        for (std::size_t k = s; k < sn && lo(byStart[k]) == at; ++k)
            starts.push_back(range[byStart[k]]);
        Join(ends);
        Join(starts);
        // What only one side covers, where nothing crosses the line.
        for (int side = 0; side < 2; ++side) {
            Minus(side == 0 ? ends : starts, side == 0 ? starts : ends, only);
            std::vector<Piece>& out = side == 0 ? ending : starting;
            for (const auto& rg : only) {
                zeros.clear();
                cover.Zeros(rg.first, rg.second, zeros);
                for (const auto& z : zeros)
                    out.push_back({at, ys[(std::size_t)z.first], ys[(std::size_t)z.second]});
            }
        }
        for (; s < sn && lo(byStart[s]) == at; ++s) {
            const auto& rg = range[byStart[s]];
            cover.Add(rg.first, rg.second, +1);
        }
    }
}

// Both sweeps, each cut into ranges of about as many rectangles for the step threads when
// there are enough of them; the ranges' pieces are put together in the ranges' order. xs and
// ys, when given, are the rectangles' distinct x and y in rising order.
void SweepBoth(const std::vector<Rect>& rects, const std::vector<int>* xs, const std::vector<int>* ys,
               std::vector<Piece>& upEnd, std::vector<Piece>& upStart, std::vector<Piece>& levelEnd,
               std::vector<Piece>& levelStart)
{
    constexpr std::size_t kRectsPerRange = 1024;
    const std::size_t threads = (std::size_t)ZandroThreadCount();
    const std::size_t cuts = threads <= 1 ? 1 : std::clamp<std::size_t>(rects.size() / kRectsPerRange, 1, threads);
    if (cuts == 1) {
        const SweepOrder across = Order(rects, true, ys);
        Sweep(rects, across, INT_MIN, INT_MAX, upEnd, upStart);
        const SweepOrder along = Order(rects, false, xs);
        Sweep(rects, along, INT_MIN, INT_MAX, levelEnd, levelStart);
        return;
    }
    SweepOrder orders[2];
    ZandroParallelFor(2, [&](std::size_t d) { orders[d] = Order(rects, d == 0, d == 0 ? ys : xs); });
    // Range k of a sweep starts at the first line of its k-th share of the rectangles.
    struct Range {
        const SweepOrder* order;
        int x0, x1;
        std::vector<Piece> ending, starting;
    };
    std::vector<Range> ranges;
    for (const SweepOrder& o : orders) {
        std::vector<int> at{INT_MIN};
        for (std::size_t k = 1; k < cuts; ++k) {
            const int x = o.Lo(rects[o.byStart[k * rects.size() / cuts]]);
            if (x > at.back())
                at.push_back(x);
        }
        at.push_back(INT_MAX);
        for (std::size_t k = 0; k + 1 < at.size(); ++k)
            ranges.push_back({&o, at[k], at[k + 1], {}, {}});
    }
    ZandroParallelFor(ranges.size(), [&](std::size_t k) {
        Range& r = ranges[k];
        Sweep(rects, *r.order, r.x0, r.x1, r.ending, r.starting);
    });
    for (const Range& r : ranges) {
        std::vector<Piece>& ending = r.order == &orders[0] ? upEnd : levelEnd;
        std::vector<Piece>& starting = r.order == &orders[0] ? upStart : levelStart;
        ending.insert(ending.end(), r.ending.begin(), r.ending.end());
        starting.insert(starting.end(), r.starting.begin(), r.starting.end());
    }
}

std::uint64_t Key(int x, int y) { return ((std::uint64_t)(std::uint32_t)x << 32) | (std::uint32_t)y; }

// The corner where p and q meet only corner to corner, and whether they lie below left and above
// right of it (rising) or above left and below right.
bool CornerToCorner(const Rect& p, const Rect& q, CZandroPt& at, bool& rising)
{
    const Rect& l = p.x1 == q.x0 ? p : q;  // the one on the left
    const Rect& r = p.x1 == q.x0 ? q : p;
    if (l.x1 != r.x0)
        return false;
    if (l.y1 == r.y0) {
        at = CZandroPt(l.x1, l.y1);
        rising = true;
        return true;
    }
    if (l.y0 == r.y1) {
        at = CZandroPt(l.x1, l.y0);
        rising = false;
        return true;
    }
    return false;
}

// Whether r covers the quarter beside corner c that lies left (right when !left) and below
// (above when !below) of it.
bool CoversQuarter(const Rect& r, const CZandroPt& c, bool left, bool below)
{
    const bool x = left ? r.x0 < c.x && c.x <= r.x1 : r.x0 <= c.x && c.x < r.x1;
    const bool y = below ? r.y0 < c.y && c.y <= r.y1 : r.y0 <= c.y && c.y < r.y1;
    return x && y;
}

// Which rectangles meet (or touch) no other: their boxes sorted into a grid of cells about the
// size of a middling rectangle, each cell's rectangles compared with one another. A rectangle
// over many cells, or in a crowded cell, counts as meeting others (the sweep takes it anyway).
// sharedCorner is set (and nothing returned) where two rectangles meet corner to corner and
// nothing covers the two quarters beside that corner: two loops of the union share it.
std::vector<char> Lone(const std::vector<Rect>& rects, bool& sharedCorner)
{
    sharedCorner = false;
    const std::size_t n = rects.size();
    std::vector<char> lone(n, 1);
    std::vector<long long> sizes(n);
    long long minX = LLONG_MAX, minY = LLONG_MAX, maxX = LLONG_MIN, maxY = LLONG_MIN;
    for (std::size_t i = 0; i < n; ++i) {
        const Rect& r = rects[i];
        sizes[i] = std::max((long long)r.x1 - r.x0, (long long)r.y1 - r.y0);
        minX = std::min(minX, (long long)r.x0), minY = std::min(minY, (long long)r.y0);
        maxX = std::max(maxX, (long long)r.x1), maxY = std::max(maxY, (long long)r.y1);
    }
    std::nth_element(sizes.begin(), sizes.begin() + (std::ptrdiff_t)(n / 2), sizes.end());
    long long cell = std::max(1LL, sizes[n / 2]);
    // No more cells than about four a rectangle.
    while ((double)((maxX - minX) / cell + 1) * (double)((maxY - minY) / cell + 1) > 4.0 * (double)n + 64.0)
        cell *= 2;
    const long long cols = (maxX - minX) / cell + 1, rows = (maxY - minY) / cell + 1;
    constexpr long long kMostCells = 16;
    constexpr std::size_t kCrowded = 32;
    auto span = [&](const Rect& r, long long& c0, long long& c1, long long& r0, long long& r1) {
        c0 = (r.x0 - minX) / cell, c1 = (r.x1 - minX) / cell;
        r0 = (r.y0 - minY) / cell, r1 = (r.y1 - minY) / cell;
        return (c1 - c0 + 1) * (r1 - r0 + 1) <= kMostCells;
    };
    std::vector<std::uint32_t> start((std::size_t)(cols * rows) + 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        long long c0, c1, r0, r1;
        if (!span(rects[i], c0, c1, r0, r1)) {
            lone[i] = 0;
            continue;
        }
        for (long long y = r0; y <= r1; ++y)
            for (long long x = c0; x <= c1; ++x)
                ++start[(std::size_t)(y * cols + x) + 1];
    }
    for (std::size_t k = 1; k < start.size(); ++k)
        start[k] += start[k - 1];
    std::vector<std::uint32_t> at(start.begin(), start.end() - 1), in(start.back());
    for (std::size_t i = 0; i < n; ++i) {
        long long c0, c1, r0, r1;
        if (!span(rects[i], c0, c1, r0, r1))
            continue;
        for (long long y = r0; y <= r1; ++y)
            for (long long x = c0; x <= c1; ++x)
                in[at[(std::size_t)(y * cols + x)]++] = (std::uint32_t)i;
    }
    // A rectangle over many cells meets those in them.
    std::vector<char> wide(n, 0);
    std::vector<std::uint32_t> wideOnes;
    for (std::size_t i = 0; i < n; ++i) {
        wide[i] = !lone[i];
        if (wide[i])
            wideOnes.push_back((std::uint32_t)i);
    }
    // Every rectangle beside a corner holds it, so it lies in the corner's cell or is wide.
    auto shared = [&](std::size_t k, std::uint32_t b, std::uint32_t e, const CZandroPt& c, bool rising) {
        if ((std::size_t)(((c.y - minY) / cell) * cols + (c.x - minX) / cell) != k)
            return false;  // another cell has the same pair and decides
        auto beside = [&](const Rect& r) {
            return CoversQuarter(r, c, true, !rising) || CoversQuarter(r, c, false, rising);
        };
        for (std::uint32_t j = b; j < e; ++j)
            if (beside(rects[in[j]]))
                return false;
        for (std::uint32_t w : wideOnes)
            if (beside(rects[w]))
                return false;
        return true;
    };
    for (std::size_t k = 0; k + 1 < start.size(); ++k) {
        const std::uint32_t b = start[k], e = start[k + 1];
        if (e - b > kCrowded) {
            for (std::uint32_t j = b; j < e; ++j)
                lone[in[j]] = 0;
            continue;
        }
        for (std::uint32_t j = b; j < e; ++j)
            for (std::uint32_t m = j + 1; m < e; ++m) {
                const Rect &p = rects[in[j]], &q = rects[in[m]];
                if (p.x0 <= q.x1 && q.x0 <= p.x1 && p.y0 <= q.y1 && q.y0 <= p.y1) {
                    lone[in[j]] = lone[in[m]] = 0;
                    CZandroPt c;
                    bool rising = false;
                    if (CornerToCorner(p, q, c, rising) && shared(k, b, e, c, rising)) {
                        sharedCorner = true;
                        return {};
                    }
                }
            }
    }
    // Those not in the grid were compared with nothing: whatever lies under them is not lone.
    for (std::size_t i = 0; i < n; ++i) {
        if (!wide[i])
            continue;
        const Rect& w = rects[i];
        const long long c0 = std::max(0LL, (w.x0 - minX) / cell), c1 = std::min(cols - 1, (w.x1 - minX) / cell);
        const long long r0 = std::max(0LL, (w.y0 - minY) / cell), r1 = std::min(rows - 1, (w.y1 - minY) / cell);
        for (long long y = r0; y <= r1; ++y)
            for (long long x = c0; x <= c1; ++x)
                for (std::uint32_t j = start[(std::size_t)(y * cols + x)]; j < start[(std::size_t)(y * cols + x) + 1];
                     ++j) {
                    const Rect& q = rects[in[j]];
                    if (w.x0 <= q.x1 && q.x0 <= w.x1 && w.y0 <= q.y1 && q.y0 <= w.y1)
                        lone[in[j]] = 0;
                }
    }
    return lone;
}

// Where the graph's clean-up of its loops (Unsegment(5, 10)) starts a loop of these corners:
// at its first edge over 10000 long, or else at its first longest. On such a loop it changes
// nothing else: every edge is at least the longest arc facet long (and over 200), upright and
// level edges take turns, so no corner lies near its neighbours' chord, no run of short lines
// or facets forms and the neighbours of an edge are parallel.
std::size_t CleanUpStart(const std::vector<CZandroPt>& pts)
{
    std::size_t at = 0;
    double best = -1.0;
    for (std::size_t k = 0; k < pts.size(); ++k) {
        const double l = pts[k].DDist(pts[k + 1 < pts.size() ? k + 1 : 0]);
        if (l > best) {
            best = l;
            at = k;
        }
        if (l > 10000.0)
            break;
    }
    return at;
}

struct Loop {
    CZandroPt first;  // the left-most lowest corner (the loops' order)
    std::vector<CZandroPt> pts;
    bool isVoid;
};

// The upright piece nearest to the left of a point among pieces marked in rising x: each marks
// the slots of ys it spans with its number, and a slot keeps the greatest (the latest) mark.
class LeftOf {
public:
    explicit LeftOf(const std::vector<int>& ys) : m_Ys(ys)
    {
        while (m_N < ys.size())
            m_N *= 2;
        m_Mark.assign(2 * m_N, -1);
    }
    // False when an end is not one of ys.
    bool Mark(const Piece& p, int id)
    {
        std::size_t l = 0, r = 0;
        if (!Slot(p.from, l) || !Slot(p.to, r))
            return false;
        for (l += m_N, r += m_N; l < r; l /= 2, r /= 2) {
            if (l & 1)
                m_Mark[l++] = id;
            if (r & 1)
                m_Mark[--r] = id;
        }
        return true;
    }
    // The latest piece spanning y and a little above it; -1 when none does.
    int At(int y) const
    {
        std::size_t i = 0;
        if (!Slot(y, i))
            return -1;
        int best = -1;
        for (i += m_N; i > 0; i /= 2)
            best = std::max(best, m_Mark[i]);
        return best;
    }

private:
    bool Slot(int y, std::size_t& at) const
    {
        at = (std::size_t)(std::lower_bound(m_Ys.begin(), m_Ys.end(), y) - m_Ys.begin());
        return at < m_Ys.size() && m_Ys[at] == y;
    }
    const std::vector<int>& m_Ys;
    std::size_t m_N = 1;
    std::vector<int> m_Mark;
};
}  // namespace

CZandroRectsThroughGraph::CZandroRectsThroughGraph() { ++ZandroThisThread().rectsThroughGraph; }
CZandroRectsThroughGraph::~CZandroRectsThroughGraph() { --ZandroThisThread().rectsThroughGraph; }
bool CZandroRectsThroughGraph::Active() { return ZandroThisThread().rectsThroughGraph > 0; }

CZandroPolyList* ZandroMergeRects(const CZandroPolyList& list)
{
    if (CZandroRectsThroughGraph::Active() || list.NumPolys() < kZandroRectUnionFrom)
        return nullptr;
    std::vector<Rect> rects;
    rects.reserve((std::size_t)list.NumPolys());
    std::vector<int> xs, ys;
    xs.reserve(rects.capacity() * 2);
    ys.reserve(rects.capacity() * 2);
    for (auto* n = list.GetFirst(); n; n = list.GetNext(n)) {
        Rect r{};
        if (!AsRect(*n->Obj(), r))
            return nullptr;
        rects.push_back(r);
        xs.push_back(r.x0), xs.push_back(r.x1);
        ys.push_back(r.y0), ys.push_back(r.y1);
    }
    // Apart by more than the node tolerance, no edge of the result is short enough for the
    // clean-up to fit an arc to: the graph's loops are then the exact union's.
    const long long gap = std::max(30LL, (long long)std::ceil(ZandroLongestFacet(10)));
    if (!WellApart(xs, gap) || !WellApart(ys, gap))
        return nullptr;
    // Edges that long leave nothing for the clean-up to do but pick the loop's start.
    const bool plainLoops = gap > 200;

    // Upright pieces: rectangles ending on the line have the cover on their left, so their
    // pieces go up; starting ones go down. Level pieces: ending ones (cover below) go left,
    // starting ones right. Every loop then has its cover on its left.
    std::vector<Piece> upEnd, upStart, levelEnd, levelStart;
    // A rectangle that meets no other is a loop of its own; the sweeps take the rest.
    bool sharedCorner = false;
    const std::vector<char> lone = Lone(rects, sharedCorner);
    if (sharedCorner)
        return nullptr;  // as the loops' corners below would find, before the sweeps
    std::vector<Loop> loops;
    std::vector<Rect> joined;
    joined.reserve(rects.size());
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const Rect& r = rects[i];
        if (lone[i])
            loops.push_back({CZandroPt(r.x0, r.y0), {{r.x0, r.y0}, {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}}, false});
        else
            joined.push_back(r);
    }
    // With no rectangle alone, the sweeps' coordinates are those just checked.
    const bool all = joined.size() == rects.size();
    SweepBoth(joined, all ? &xs : nullptr, all ? &ys : nullptr, upEnd, upStart, levelEnd, levelStart);
    struct Edge {
        CZandroPt s, t;
    };
    std::vector<Edge> edges;
    edges.reserve(upEnd.size() + upStart.size() + levelEnd.size() + levelStart.size());
    for (const Piece& p : upEnd)
        edges.push_back({CZandroPt(p.at, p.from), CZandroPt(p.at, p.to)});
    for (const Piece& p : upStart)
        edges.push_back({CZandroPt(p.at, p.to), CZandroPt(p.at, p.from)});
    for (const Piece& p : levelEnd)
        edges.push_back({CZandroPt(p.to, p.at), CZandroPt(p.from, p.at)});
    for (const Piece& p : levelStart)
        edges.push_back({CZandroPt(p.from, p.at), CZandroPt(p.to, p.at)});

    // Each corner starts one edge and ends another: with the starts and the ends sorted alike,
    // the i-th end leads to the i-th start. A corner two loops share (rectangles meeting corner
    // to corner) starts two edges and is left to the graph.
    struct End {
        std::uint64_t key;
        std::uint32_t edge;
        bool operator<(const End& o) const { return key < o.key; }
    };
    std::vector<End> starts(edges.size()), ends(edges.size());
    for (std::size_t i = 0; i < edges.size(); ++i) {
        starts[i] = {Key(edges[i].s.x, edges[i].s.y), (std::uint32_t)i};
        ends[i] = {Key(edges[i].t.x, edges[i].t.y), (std::uint32_t)i};
    }
    ZandroParallelFor(2, [&](std::size_t k) {
        std::vector<End>& v = k == 0 ? starts : ends;
        std::sort(v.begin(), v.end());
    });
    std::vector<std::uint32_t> after(edges.size());
    for (std::size_t i = 0; i < edges.size(); ++i) {
        if (starts[i].key != ends[i].key || (i > 0 && starts[i].key == starts[i - 1].key))
            return nullptr;
        after[ends[i].edge] = starts[i].edge;
    }
    std::vector<char> used(edges.size(), 0);
    std::vector<std::uint32_t> loopOf(edges.size());
    for (std::size_t i = 0; i < edges.size(); ++i) {
        if (used[i])
            continue;
        Loop loop;
        __int128 twiceArea = 0;
        std::size_t k = i;
        while (!used[k]) {
            used[k] = 1;
            loopOf[k] = (std::uint32_t)loops.size();
            const Edge& ed = edges[k];
            loop.pts.push_back(ed.s);
            twiceArea += (__int128)ed.s.x * ed.t.y - (__int128)ed.t.x * ed.s.y;
            // Upright and level edges take turns; two in line would be one edge of the graph's.
            const Edge& next = edges[after[k]];
            if ((ed.s.x == ed.t.x) == (next.s.x == next.t.x))
                return nullptr;
            k = after[k];
        }
        if (k != i || loop.pts.size() < 4 || twiceArea == 0)
            return nullptr;
        std::size_t first = 0;
        for (std::size_t j = 1; j < loop.pts.size(); ++j)
            if (loop.pts[j].x < loop.pts[first].x ||
                (loop.pts[j].x == loop.pts[first].x && loop.pts[j].y < loop.pts[first].y))
                first = j;
        loop.first = loop.pts[first];
        loop.isVoid = twiceArea < 0;
        // The graph starts a loop at its left-most edge, the level one at that corner: an
        // outline where it leaves the corner, a void (wound the other way) where it comes in.
        if (loop.isVoid)
            first = (first + loop.pts.size() - 1) % loop.pts.size();
        std::rotate(loop.pts.begin(), loop.pts.begin() + (std::ptrdiff_t)first, loop.pts.end());
        loops.push_back(std::move(loop));
    }
    // By their first corners (no two loops share a corner): keys sorted, then the loops moved
    // into that order once.
    {
        struct First {
            std::uint64_t key;
            std::uint32_t loop;
            bool operator<(const First& o) const { return key < o.key; }
        };
        std::vector<First> firsts(loops.size());
        for (std::size_t i = 0; i < loops.size(); ++i)
            firsts[i] = {Key(loops[i].first.x ^ INT_MIN, loops[i].first.y ^ INT_MIN), (std::uint32_t)i};
        std::sort(firsts.begin(), firsts.end());
        std::vector<Loop> sorted;
        sorted.reserve(loops.size());
        std::vector<std::uint32_t> place(loops.size());
        for (const First& f : firsts) {
            place[f.loop] = (std::uint32_t)sorted.size();
            sorted.push_back(std::move(loops[f.loop]));
        }
        loops.swap(sorted);
        for (std::uint32_t& l : loopOf)
            l = place[l];
    }

    // The polygon holding a void is the one whose cover lies just left of the void's lowest
    // left-most corner. Going left from there, the first edge met has that cover on its right:
    // a starting upright piece, of the polygon's outline or of another of its voids (which lies
    // further left, so comes earlier). Lone rectangles touch nothing and are never met.
    std::vector<std::uint32_t> metLoop(loops.size(), UINT32_MAX);
    {
        LeftOf left(ys);
        std::size_t next = 0;
        const std::uint32_t firstStarting = (std::uint32_t)upEnd.size();
        for (std::size_t i = 0; i < loops.size(); ++i) {
            if (!loops[i].isVoid)
                continue;
            const CZandroPt& at = loops[i].first;
            for (; next < upStart.size() && upStart[next].at < at.x; ++next)
                if (!left.Mark(upStart[next], (int)next))
                    return nullptr;
            const int met = left.At(at.y);
            if (met < 0)
                return nullptr;
            metLoop[i] = loopOf[firstStarting + (std::uint32_t)met];
        }
    }

    // As the graph's loops: left-most first, so that the polygon holding a void is there
    // before it, each cleaned up as the graph cleans up the loops it extracts.
    auto result = std::make_unique<CZandroPolyList>();
    // The loops' contours are made by bunches on the step threads, then put in place in order.
    constexpr std::size_t kLoopsPerBunch = 512;
    std::vector<std::unique_ptr<CZandroPEdgeList>> contours(loops.size());
    std::vector<char> good(loops.size(), 0);
    ZandroParallelFor((loops.size() + kLoopsPerBunch - 1) / kLoopsPerBunch, [&](std::size_t b) {
        for (std::size_t i = b * kLoopsPerBunch; i < std::min(loops.size(), (b + 1) * kLoopsPerBunch); ++i) {
            Loop& loop = loops[i];
            if (plainLoops)
                std::rotate(loop.pts.begin(), loop.pts.begin() + (std::ptrdiff_t)CleanUpStart(loop.pts),
                            loop.pts.end());
            auto c = std::make_unique<CZandroPEdgeList>(loop.pts.data(), (int)loop.pts.size());
            if (!plainLoops)
                c->Unsegment(5, 10);
            good[i] = !c->IsBad() && c->IsCW() == loop.isVoid;
            contours[i] = std::move(c);
        }
    });
    // An outline's polygon, or the polygon holding a void.
    std::vector<CZandroPoly*> polyOf(loops.size(), nullptr);
    for (std::size_t i = 0; i < loops.size(); ++i) {
        const Loop& loop = loops[i];
        if (!good[i])
            return nullptr;
        std::unique_ptr<CZandroPEdgeList> c = std::move(contours[i]);
        if (!loop.isVoid) {
            auto* p = new CZandroPoly(c.release(), false);
            result->Add(p);
            polyOf[i] = p;
            continue;
        }
        CZandroPoly* holder = metLoop[i] < i ? polyOf[metLoop[i]] : nullptr;
        if (!holder)
            return nullptr;
        holder->AddVoid(c.release());
        polyOf[i] = holder;
    }
    return result.release();
}
