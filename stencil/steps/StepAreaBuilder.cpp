/*
 * Computes the outline of a step area around selected boxes while keeping clear of unselected
 * ones. BuildStepBoundary starts from the joint box of the grown selection, gathers nearby
 * obstacles into groups and cuts a strip out of the area for each group. The area is held in a
 * CellRegion, a grid whose lines are the edges of that box and of the groups. After the cuts it
 * must be one piece without holes, and its border is then walked into a closed list of corners.
 * The work is done on plain rectangles and touches no layer.
 */
#include "stencil/steps/StepAreaBuilder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using I64 = std::int64_t;

// A negative distance shrinks the box, which happens in the clearance test when a clearance is 0.
StepRect Grown(const StepRect& r, I64 dx, I64 dy) { return {r.l - dx, r.b - dy, r.r + dx, r.t + dy}; }

StepRect Union(const StepRect& a, const StepRect& b)
{
    return {std::min(a.l, b.l), std::min(a.b, b.b), std::max(a.r, b.r), std::max(a.t, b.t)};
}

// Closed intervals: touching counts.
bool Touches(const StepRect& a, const StepRect& b) { return a.l <= b.r && b.l <= a.r && a.b <= b.t && b.b <= a.t; }

// The region as cells of a grid on every coordinate the build can use, so subtraction is exact.
class CellRegion {
public:
    // Both axes must arrive sorted and without duplicates, since Span searches them by bisection.
    // Cell i lies between lines i and i + 1, so three lines make two cells.
    CellRegion(std::vector<I64> xs, std::vector<I64> ys) : xs_(std::move(xs)), ys_(std::move(ys))
    {
        cells_.assign(Nx() * Ny(), 0);
    }
    std::size_t Nx() const { return xs_.size() > 1 ? xs_.size() - 1 : 0; }
    std::size_t Ny() const { return ys_.size() > 1 ? ys_.size() - 1 : 0; }
    // Exact only when the rectangle's edges lie on grid lines; an edge between two lines moves up
    // to the next one.
    void Set(const StepRect& r, char value)
    {
        auto [x0, x1] = Span(xs_, r.l, r.r);
        auto [y0, y1] = Span(ys_, r.b, r.t);
        for (std::size_t j = y0; j < y1; ++j)
            for (std::size_t i = x0; i < x1; ++i)
                cells_[j * Nx() + i] = value;
    }
    bool At(long i, long j) const
    {
        // Anything outside the grid reads as empty. Outline and Pieces rely on this when they look
        // one cell beyond the border.
        if (i < 0 || j < 0 || i >= static_cast<long>(Nx()) || j >= static_cast<long>(Ny()))
            return false;
        return cells_[static_cast<std::size_t>(j) * Nx() + static_cast<std::size_t>(i)] != 0;
    }
    // Looks for the value 1, so Set must be given 0 or 1; another filled value would show in At
    // but be missed here.
    bool Empty() const { return std::find(cells_.begin(), cells_.end(), 1) == cells_.end(); }
    // The zero rectangle stands for a region without filled cells, so test Empty first where that
    // matters.
    StepRect Bounds() const
    {
        StepRect box{0, 0, 0, 0};
        bool any = false;
        for (std::size_t j = 0; j < Ny(); ++j)
            for (std::size_t i = 0; i < Nx(); ++i)
                if (At(static_cast<long>(i), static_cast<long>(j))) {
                    StepRect c{xs_[i], ys_[j], xs_[i + 1], ys_[j + 1]};
                    box = any ? Union(box, c) : c;
                    any = true;
                }
        return box;
    }
    // Number of 4-connected pieces of the filled cells, or of empty cells not reaching the outside.
    std::size_t Pieces(bool filled) const
    {
        // One ring of empty cells is added all round. It joins the outside into a single piece
        // even where the region reaches the edge of the grid.
        const long nx = static_cast<long>(Nx()) + 2, ny = static_cast<long>(Ny()) + 2;
        std::vector<char> seen(static_cast<std::size_t>(nx * ny), 0);
        auto value = [&](long i, long j) { return At(i - 1, j - 1); };
        std::size_t count = 0;
        std::vector<std::pair<long, long>> stack;
        auto flood = [&](long si, long sj) {
            stack.push_back({si, sj});
            // Cells are marked when pushed, not when popped, so none lands on the stack twice.
            seen[static_cast<std::size_t>(sj * nx + si)] = 1;
            while (!stack.empty()) {
                auto [i, j] = stack.back();
                stack.pop_back();
                // Side neighbours only: two filled cells that meet at a corner are two pieces.
                const std::array<std::pair<long, long>, 4> next{{{i + 1, j}, {i - 1, j}, {i, j + 1}, {i, j - 1}}};
                for (auto [a, c] : next) {
                    if (a < 0 || c < 0 || a >= nx || c >= ny || seen[static_cast<std::size_t>(c * nx + a)])
                        continue;
                    if (value(a, c) != value(si, sj))
                        continue;
                    seen[static_cast<std::size_t>(c * nx + a)] = 1;
                    stack.push_back({a, c});
                }
            }
        };
        // With the outside marked as seen, the empty cells that remain are holes. A 3 by 3 block
        // without its middle cell gives one hole.
        if (!filled)
            flood(0, 0);  // the outside, through the padding ring
        for (long j = 0; j < ny; ++j)
            for (long i = 0; i < nx; ++i)
                if (!seen[static_cast<std::size_t>(j * nx + i)] && value(i, j) == filled) {
                    ++count;
                    flood(i, j);
                }
        return count;
    }
    // The outline clockwise as one walk; false when the edges do not form a single loop.
    bool Outline(std::vector<StepCorner>& out) const
    {
        // Directed unit edges with the region on the right (clockwise), keyed by grid start vertex.
        std::multimap<std::pair<long, long>, std::pair<long, long>> edges;
        for (long j = 0; j < static_cast<long>(Ny()); ++j)
            for (long i = 0; i < static_cast<long>(Nx()); ++i) {
                if (!At(i, j))
                    continue;
                // A side becomes an edge only where the neighbour is empty, so sides shared by two
                // filled cells drop out. A single cell gives (0,0), (0,1), (1,1), (1,0) and back.
                if (!At(i - 1, j)) edges.insert({{i, j}, {i, j + 1}});
                if (!At(i, j + 1)) edges.insert({{i, j + 1}, {i + 1, j + 1}});
                if (!At(i + 1, j)) edges.insert({{i + 1, j + 1}, {i + 1, j}});
                if (!At(i, j - 1)) edges.insert({{i + 1, j}, {i, j}});
            }
        if (edges.empty())
            return false;
        const std::size_t total = edges.size();
        auto start = edges.begin()->first;  // lowest x, then lowest y: the left edge's lowest corner
        std::vector<std::pair<long, long>> walk{start};
        auto at = start;
        std::pair<long, long> heading{0, 0};
        for (std::size_t n = 0; n < total; ++n) {
            auto range = edges.equal_range(at);
            // No edge leads on although some remain: the border has a second loop, such as a hole
            // or a separate piece.
            if (range.first == range.second)
                return false;
            auto pick = range.first;
            // At a pinch keep turning right so the walk stays on one face.
            for (auto it = range.first; it != range.second; ++it) {
                std::pair<long, long> d{it->second.first - at.first, it->second.second - at.second};
                // A right turn from heading (x, y) is (y, -x): going up, (0, 1), it is (1, 0). The
                // first step has heading (0, 0), which matches nothing, so the first edge is
                // taken.
                if (d.first == heading.second && d.second == -heading.first)
                    pick = it;
            }
            auto to = pick->second;
            heading = {to.first - at.first, to.second - at.second};
            edges.erase(pick);
            walk.push_back(to);
            at = to;
        }
        if (!edges.empty() || at != start)
            return false;
        out.clear();
        for (std::size_t k = 0; k + 1 < walk.size(); ++k) {
            // The walk ends on its start vertex, so the vertex before the first one is the last
            // but one entry: with 5 entries, k = 0 gives index 3.
            auto prev = walk[(k + walk.size() - 2) % (walk.size() - 1)];
            auto cur = walk[k], next = walk[k + 1];
            // Vertices in the middle of a straight run are dropped; they come from grid lines, not
            // from real corners.
            const bool straight = (prev.first == cur.first && cur.first == next.first) ||
                                  (prev.second == cur.second && cur.second == next.second);
            if (!straight)
                out.push_back({xs_[static_cast<std::size_t>(cur.first)], ys_[static_cast<std::size_t>(cur.second)]});
        }
        if (out.size() < 4)
            return false;
        // The first corner is repeated to close the outline, so a rectangle yields five entries.
        out.push_back(out.front());
        return true;
    }

private:
    static std::pair<std::size_t, std::size_t> Span(const std::vector<I64>& axis, I64 lo, I64 hi)
    {
        auto a = static_cast<std::size_t>(std::lower_bound(axis.begin(), axis.end(), lo) - axis.begin());
        auto b = static_cast<std::size_t>(std::lower_bound(axis.begin(), axis.end(), hi) - axis.begin());
        return {a, std::max(a, b)};
    }
    std::vector<I64> xs_, ys_;
    std::vector<char> cells_;
};

}  // namespace

std::string StepAreaCodeText(StepAreaCode code)
{
    switch (code) {
    case StepAreaCode::Ok: return "";
    case StepAreaCode::MissingSides: return "Missing side boundary points.";
    case StepAreaCode::JoinFailed: return "Unable to join side boundaries.";
    case StepAreaCode::Undefined: return "Boundary is undefined.";
    case StepAreaCode::TooClose: return "Unselected data is too close.";
    case StepAreaCode::NotOnePolygon:
    case StepAreaCode::HasVoid:
    case StepAreaCode::HasArc: return "Polygon is invalid.";
    }
    return "Polygon is invalid.";
}

StepBoundary BuildStepBoundary(const std::vector<StepRect>& selected, const std::vector<StepRect>& unselected,
                               const StepClearances& c)
{
    StepBoundary result;
    if (selected.empty())
        return result;
    std::vector<StepRect> boxes;
    for (const StepRect& s : selected)
        boxes.push_back(Grown(s, c.selectedX, c.selectedY));
    StepRect outer = boxes.front();
    for (const StepRect& b : boxes)
        outer = Union(outer, b);
    // A box without width or height has no cells to cut or walk.
    if (outer.l >= outer.r || outer.b >= outer.t) {
        result.code = StepAreaCode::NotOnePolygon;
        return result;
    }
    const StepRect window = Grown(outer, c.unselectedX, c.unselectedY);
    std::vector<StepRect> near;
    for (const StepRect& u : unselected)
        if (Touches(u, window))
            near.push_back(u);
    result.nearUnselected = near.size();

    // One unit less than the clearance is tested because touching counts as a hit. With a selected
    // edge at 100 and a clearance of 10, a box starting at 110 is clear and one at 109 is not.
    auto clear = [&](const StepRect& r) {
        for (const StepRect& s : selected)
            if (Touches(Grown(s, c.selectedX - 1, c.selectedY - 1), r))
                return false;
        return true;
    };
    // Groups of unselected data whose joint box stays clear of the selection.
    std::vector<StepRect> groups;
    std::vector<StepRect> pending = near;
    while (!pending.empty()) {
        // Each round takes the first box as seed and joins what it can, so the grouping depends on
        // the input order. The seed itself is not tested; one too close to the selection fails
        // later, when no strip fits. Every round uses up at least the seed, so the loop ends.
        StepRect group = pending.front();
        std::vector<StepRect> rest;
        for (std::size_t k = 1; k < pending.size(); ++k) {
            StepRect joined = Union(group, pending[k]);
            if (clear(joined))
                group = joined;
            else
                rest.push_back(pending[k]);
        }
        groups.push_back(Grown(group, c.unselectedX, c.unselectedY));
        pending = std::move(rest);
    }

    std::vector<I64> xs{outer.l, outer.r}, ys{outer.b, outer.t};
    for (const StepRect& g : groups) {
        xs.insert(xs.end(), {g.l, g.r});
        ys.insert(ys.end(), {g.b, g.t});
    }
    for (auto* axis : {&xs, &ys}) {
        // Sorting has to come first, since unique removes only neighbouring duplicates.
        std::sort(axis->begin(), axis->end());
        axis->erase(std::unique(axis->begin(), axis->end()), axis->end());
    }
    CellRegion region(xs, ys);
    region.Set(outer, 1);
    for (const StepRect& g : groups) {
        // Taken anew for each group, because earlier cuts may have shrunk the area.
        const StepRect q = region.Bounds();
        if (g.r <= q.l || g.l >= q.r || g.t <= q.b || g.b >= q.t)
            continue;  // nothing of the area to cut
        const I64 y0 = std::max(g.b, q.b), y1 = std::min(g.t, q.t);
        const I64 x0 = std::max(g.l, q.l), x1 = std::min(g.r, q.r);
        // Four strips, each from one side of the area's box through to the far edge of the group:
        // from the left, top, right and bottom. Reaching that side means a strip opens to the
        // outside and leaves no hole.
        std::array<StepRect, 4> cand{{{q.l, y0, g.r, y1}, {x0, g.b, x1, q.t}, {g.l, y0, q.r, y1}, {x0, q.b, x1, g.t}}};
        auto area = [](const StepRect& r) { return static_cast<double>(r.r - r.l) * static_cast<double>(r.t - r.b); };
        // The smallest strip is tried first. For an area of 0 to 100 both ways and a group at x 80
        // to 120, y 40 to 60, the strip from the right covers 400 against 1200, 1200 and 2400.
        // Equal sizes keep the order above.
        std::stable_sort(cand.begin(), cand.end(), [&](const StepRect& a, const StepRect& b) { return area(a) < area(b); });
        bool cut = false;
        for (const StepRect& r : cand) {
            if (!clear(r))
                continue;
            // Cut on a copy, so a strip that would empty or split the area leaves the region
            // unchanged for the next candidate.
            CellRegion trial = region;
            trial.Set(r, 0);
            if (trial.Empty() || trial.Pieces(true) != 1)
                continue;
            region = trial;
            cut = true;
            break;
        }
        // One group that cannot be cut ends the whole build; no outline is returned that would
        // ignore it.
        if (!cut) {
            result.code = StepAreaCode::TooClose;
            return result;
        }
    }
    if (region.Pieces(false) != 0) {
        result.code = StepAreaCode::HasVoid;
        return result;
    }
    if (!region.Outline(result.corners)) {
        result.code = StepAreaCode::NotOnePolygon;
        result.corners.clear();
        return result;
    }
    result.code = StepAreaCode::Ok;
    return result;
}
