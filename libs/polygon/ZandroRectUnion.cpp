// The union of upright rectangles by two sweeps (one across x, one across y) that find the
// pieces of the rectangles' edges with cover on one side only, then joined into loops.
#include "libs/polygon/ZandroRectUnion.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "libs/polygon/ZandroArcFit.h"
#include "libs/polygon/ZandroContourIndex.h"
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
    void Add(int l, int r, int v) { Add(1, 0, m_N, l, r, v); }
    // Appends the runs [a, b) of zero cover within [l, r) to out, joining touching runs.
    void Zeros(int l, int r, std::vector<std::pair<int, int>>& out) const { Zeros(1, 0, m_N, l, r, 0, out); }

private:
    void Add(std::size_t node, int nl, int nr, int l, int r, int v)
    {
        if (r <= nl || nr <= l)
            return;
        if (l <= nl && nr <= r) {
            m_Min[node] += v;
            m_Max[node] += v;
            m_Add[node] += v;
            return;
        }
        const int mid = nl + (nr - nl) / 2;
        Add(2 * node, nl, mid, l, r, v);
        Add(2 * node + 1, mid, nr, l, r, v);
        m_Min[node] = std::min(m_Min[2 * node], m_Min[2 * node + 1]) + m_Add[node];
        m_Max[node] = std::max(m_Max[2 * node], m_Max[2 * node + 1]) + m_Add[node];
    }
    void Zeros(std::size_t node, int nl, int nr, int l, int r, int above, std::vector<std::pair<int, int>>& out) const
    {
        if (r <= nl || nr <= l || m_Min[node] + above > 0)
            return;
        if (l <= nl && nr <= r && m_Max[node] + above == 0) {
            if (!out.empty() && out.back().second == nl)
                out.back().second = nr;
            else
                out.emplace_back(nl, nr);
            return;
        }
        const int mid = nl + (nr - nl) / 2;
        Zeros(2 * node, nl, mid, l, r, above + m_Add[node], out);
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

// Sweeps the lines x = const of the rectangles (read with x and y swapped when across is
// false) and gives the pieces of them with cover on one side only: `ending` where the cover
// lies before the line (rectangles that end on it), `starting` where it lies after.
void Sweep(const std::vector<Rect>& rects, bool across, std::vector<Piece>& ending, std::vector<Piece>& starting)
{
    auto lo = [across](const Rect& r) { return across ? r.x0 : r.y0; };
    auto hi = [across](const Rect& r) { return across ? r.x1 : r.y1; };
    auto from = [across](const Rect& r) { return across ? r.y0 : r.x0; };
    auto to = [across](const Rect& r) { return across ? r.y1 : r.x1; };
    std::vector<int> ys;
    ys.reserve(rects.size() * 2);
    for (const Rect& r : rects) {
        ys.push_back(from(r));
        ys.push_back(to(r));
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    auto slot = [&ys](int y) { return (int)(std::lower_bound(ys.begin(), ys.end(), y) - ys.begin()); };
    const std::size_t n = rects.size();
    std::vector<std::uint32_t> byStart(n), byEnd(n);
    for (std::size_t i = 0; i < n; ++i)
        byStart[i] = byEnd[i] = (std::uint32_t)i;
    std::sort(byStart.begin(), byStart.end(),
              [&](std::uint32_t a, std::uint32_t b) { return lo(rects[a]) < lo(rects[b]); });
    std::sort(byEnd.begin(), byEnd.end(),
              [&](std::uint32_t a, std::uint32_t b) { return hi(rects[a]) < hi(rects[b]); });
    std::vector<std::pair<int, int>> range(n);
    for (std::size_t i = 0; i < n; ++i)
        range[i] = {slot(from(rects[i])), slot(to(rects[i]))};
    CoverTree cover((int)ys.size() - 1);
    std::vector<std::pair<int, int>> ends, starts, only, zeros;
    std::size_t s = 0, e = 0;
    while (s < n || e < n) {
        const int at = e < n && (s >= n || hi(rects[byEnd[e]]) <= lo(rects[byStart[s]])) ? hi(rects[byEnd[e]])
                                                                                         : lo(rects[byStart[s]]);
        ends.clear();
        starts.clear();
        for (; e < n && hi(rects[byEnd[e]]) == at; ++e) {
            const auto& rg = range[byEnd[e]];
            cover.Add(rg.first, rg.second, -1);
            ends.push_back(rg);
        }
        for (std::size_t k = s; k < n && lo(rects[byStart[k]]) == at; ++k)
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
        for (; s < n && lo(rects[byStart[s]]) == at; ++s) {
            const auto& rg = range[byStart[s]];
            cover.Add(rg.first, rg.second, +1);
        }
    }
}

std::uint64_t Key(int x, int y) { return ((std::uint64_t)(std::uint32_t)x << 32) | (std::uint32_t)y; }

struct Loop {
    CZandroPt first;  // the left-most lowest corner (the loops' order)
    std::vector<CZandroPt> pts;
    bool isVoid;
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

    // Upright pieces: rectangles ending on the line have the cover on their left, so their
    // pieces go up; starting ones go down. Level pieces: ending ones (cover below) go left,
    // starting ones right. Every loop then has its cover on its left.
    std::vector<Piece> upEnd, upStart, levelEnd, levelStart;
    Sweep(rects, true, upEnd, upStart);
    Sweep(rects, false, levelEnd, levelStart);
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

    // Each corner starts one edge; a corner two loops share (rectangles meeting corner to
    // corner) is left to the graph.
    std::unordered_map<std::uint64_t, std::uint32_t> startingAt;
    startingAt.reserve(edges.size() * 2);
    for (std::size_t i = 0; i < edges.size(); ++i)
        if (!startingAt.emplace(Key(edges[i].s.x, edges[i].s.y), (std::uint32_t)i).second)
            return nullptr;
    std::vector<char> used(edges.size(), 0);
    std::vector<Loop> loops;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        if (used[i])
            continue;
        Loop loop;
        __int128 twiceArea = 0;
        std::size_t k = i;
        while (!used[k]) {
            used[k] = 1;
            const Edge& ed = edges[k];
            loop.pts.push_back(ed.s);
            twiceArea += (__int128)ed.s.x * ed.t.y - (__int128)ed.t.x * ed.s.y;
            auto it = startingAt.find(Key(ed.t.x, ed.t.y));
            if (it == startingAt.end())
                return nullptr;
            // Upright and level edges take turns; two in line would be one edge of the graph's.
            const Edge& next = edges[it->second];
            if ((ed.s.x == ed.t.x) == (next.s.x == next.t.x))
                return nullptr;
            k = it->second;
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
    std::sort(loops.begin(), loops.end(), [](const Loop& a, const Loop& b) {
        return a.first.x != b.first.x ? a.first.x < b.first.x : a.first.y < b.first.y;
    });

    // As the graph's loops: left-most first, so that the polygon holding a void is there
    // before it, each cleaned up as the graph cleans up the loops it extracts.
    CZandroRect box = list.BBox();
    box.Expand(200);
    auto result = std::make_unique<CZandroPolyList>();
    CZandroContourIndex index(box);
    for (const Loop& loop : loops) {
        auto c = std::make_unique<CZandroPEdgeList>(loop.pts.data(), (int)loop.pts.size());
        c->Unsegment(5, 10);
        if (c->IsBad() || c->IsCW() != loop.isVoid)
            return nullptr;
        if (!loop.isVoid) {
            auto* p = new CZandroPoly(c.release(), false);
            result->Add(p);
            index.AddPoly(p);
            continue;
        }
        CZandroPoly* holder = index.FindContaining(c.get());
        if (!holder)
            return nullptr;
        holder->AddVoid(c.get());
        index.AddVoid(holder, c.release());
    }
    return result.release();
}
