// The union of a large list in pieces. Polygons whose boxes (with some room) do not meet, not
// even through others, meet nowhere in one graph either: such groups are merged each in a graph
// of their own on the step threads. A group too large for one graph is cut into tiles: each
// polygon goes to the tile that holds the middle of its box. Inside a tile, away
// from its border by more than half the largest polygon, only the tile's own polygons reach, so
// an outline or a void found there is one of the whole union. What comes near a border (and
// what meets a polygon too large for the tiles) is merged once more in one graph, without the
// voids that lie deep in a tile, which then go back into the polygon that holds them. Where the
// middle tile shows shapes joining into long bands across one kind of border, the group is cut
// into strips along the bands instead. The
// result is put in the order one graph gives (left-most first), so it does not depend on the
// threads.
#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>
#include <exception>
#include <functional>
#include <iterator>
#include <memory>
#include <numeric>
#include <unordered_map>
#include <utility>
#include <vector>

#include "libs/polygon/ZandroArcFit.h"
#include "libs/polygon/ZandroBoxTree.h"
#include "libs/polygon/ZandroContourIndex.h"
#include "libs/polygon/ZandroDisjointSets.h"
#include "libs/polygon/ZandroPoly.h"
#include "libs/polygon/ZandroRadixSort.h"
#include "libs/polygon/ZandroRectUnion.h"
#include "libs/polygon/ZandroThreads.h"

namespace {
// Below this many edges one graph is as fast.
constexpr long long kTileMinEdges = 20000;
// Lone outlines are looked for in a list shorter than kTileMinEdges from this many polygons on.
constexpr std::size_t kTileLoneFrom = 64;
// Edges a tile is made for.
constexpr long long kTileEdges = 8000;
// Room beyond the reach of other tiles' polygons for the graph's snapping of nearby points.
constexpr long long kTileSlack = 64;
// Lone outlines looked for on one thread at a time.
constexpr std::size_t kLoneChunk = 256;
// Elements from which a digit sort beats a comparison sort.
constexpr std::size_t kDigitSortFrom = 4096;

using PolyList = CZandroPolyList::PolyList;

long long EdgesOf(const CZandroPoly* p)
{
    long long n = p->GetOutline() ? p->GetOutline()->NumEdges() : 0;
    for (auto* v = p->GetFirstVoid(); v; v = p->GetNextVoid(v))
        n += p->GetVoid(v)->NumEdges();
    return n;
}

// Where one graph meets a loop: its left-most edge end, lowest first.
struct OutlineKey {
    int x = 0, y = 0;
    bool operator<(const OutlineKey& o) const { return x != o.x ? x < o.x : y < o.y; }
};

OutlineKey KeyOf(const CZandroPEdgeList* c)
{
    OutlineKey k{INT_MAX, INT_MAX};
    for (auto* n = c->GetStart(); n; n = c->GetNext(n)) {
        const CZandroRect& b = n->Obj()->BBox();
        const OutlineKey e{b.minX, b.minY};
        if (e < k)
            k = e;
    }
    return k;
}

// Tree depth for a graph of this many edges: 6 up to 4 x 10^4, one more for each fourfold.
int DepthFor(long long edges)
{
    int depth = 6;
    for (long long e = 10000; e * 4 <= edges && depth < 10; e *= 4)
        ++depth;
    return depth;
}

// Tree depth for the graphs that run side by side on the step threads, a tile's or a group's
// each: one level less, so that their leaves hold some eight edges instead of one or two. With
// all of them alive at once, a level deeper gives them more than twice the tree nodes and slot
// arrays for no fewer instructions.
int SideBySideDepthFor(long long edges) { return DepthFor(edges) - 1; }

CZandroRect BoxOf(const std::vector<const CZandroPoly*>& polys)
{
    CZandroRect box;
    box.SetImploded();
    for (const CZandroPoly* p : polys)
        if (!p->IsDegenerate())
            box.Expand(p->BBox());
    return box;
}

struct Grid {
    CZandroRect box;
    int kx = 1, ky = 1;
    long long reachX = 0, reachY = 0;  // how far a polygon reaches from the middle of its box

    long long X(int i) const { return box.minX + ((long long)box.maxX - box.minX) * i / kx; }
    long long Y(int j) const { return box.minY + ((long long)box.maxY - box.minY) * j / ky; }
    int Column(long long x2) const  // x2: twice the x of a box middle
    {
        const long long w = (long long)box.maxX - box.minX;
        const long long i = w > 0 ? (x2 - 2LL * box.minX) * kx / (2 * w) : 0;
        return (int)std::clamp<long long>(i, 0, kx - 1);
    }
    int Row(long long y2) const
    {
        const long long h = (long long)box.maxY - box.minY;
        const long long j = h > 0 ? (y2 - 2LL * box.minY) * ky / (2 * h) : 0;
        return (int)std::clamp<long long>(j, 0, ky - 1);
    }
};

struct Tile {
    std::vector<const CZandroPoly*> polys;
    long long edges = 0;
    CZandroRect deep;  // where only this tile's polygons reach (imploded: nowhere)
    std::vector<CZandroRect> large;  // boxes of the large polygons that meet the tile
    // Results: whole polygons of the union; polygons to merge again; voids that lie deep.
    std::vector<CZandroPoly*> done, border;
    std::vector<CZandroPEdgeList*> deepVoids;
    // The tile's parts of polygons cut at the tile's sides (among polys).
    std::vector<CZandroPoly*> pieces;
    bool malformed = false;

    ~Tile()
    {
        for (CZandroPoly* p : done)
            delete p;
        for (CZandroPoly* p : border)
            delete p;
        for (CZandroPEdgeList* v : deepVoids)
            delete v;
        for (CZandroPoly* p : pieces)
            delete p;
    }

    bool Deep(const CZandroRect& b) const
    {
        if (deep.IsImploded() || b.minX <= deep.minX || b.maxX >= deep.maxX || b.minY <= deep.minY ||
            b.maxY >= deep.maxY)
            return false;
        for (const CZandroRect& r : large)
            if ((long long)b.minX <= r.maxX + kTileSlack && (long long)b.maxX >= r.minX - kTileSlack &&
                (long long)b.minY <= r.maxY + kTileSlack && (long long)b.maxY >= r.minY - kTileSlack)
                return false;
        return true;
    }

    // The tile's polygons in one graph; null when there is nothing to merge.
    std::unique_ptr<CZandroPolyList> Graph() const
    {
        if (polys.empty())
            return nullptr;
        CZandroRect box = BoxOf(polys);
        if (box.IsImploded())
            return nullptr;
        box.Expand(200);
        const int depth = SideBySideDepthFor(edges);
        return std::unique_ptr<CZandroPolyList>(CZandroPolyList::MergeGraph(polys.data(), polys.size(), box, depth));
    }

    // Sorts the merged polygons into whole ones, ones near the border and voids that lie deep.
    void Take(CZandroPolyList& r)
    {
        malformed = malformed || r.IsMalformed();
        while (CZandroPoly* p = r.Pop()) {
            if (p->IsDegenerate() || Deep(p->GetOutline()->BBox())) {
                done.push_back(p);
                continue;
            }
            border.push_back(p);
            auto& voids = p->GetVoids();
            for (auto* v = voids.GetStart(); v;) {
                auto* next = voids.GetNext(v);
                if (Deep(v->Obj()->BBox())) {
                    voids.Remove(v);
                    deepVoids.push_back(v->Obj());
                    delete v;
                }
                v = next;
            }
        }
    }

    void Merge()
    {
        if (std::unique_ptr<CZandroPolyList> r = Graph())
            Take(*r);
    }
};

// Sorts v in runs on the step threads merged pairwise, as sortRun(first, last) would sort it
// whole: sortRun keeps equal elements in their order, or there are none (std::merge keeps the
// first run's before the second's).
template <class T, class Less, class SortRun>
void SortInRuns(std::vector<T>& v, Less less, SortRun sortRun)
{
    constexpr std::size_t kLeast = 2048;  // elements a run is worth
    const std::size_t threads = (std::size_t)ZandroThreadCount();
    std::size_t runs = 1;
    while (runs < threads && v.size() / (runs * 2) >= kLeast)
        runs *= 2;
    if (runs == 1) {
        sortRun(v.begin(), v.end());
        return;
    }
    std::vector<std::size_t> at(runs + 1);
    for (std::size_t r = 0; r <= runs; ++r)
        at[r] = v.size() * r / runs;
    ZandroParallelFor(runs, [&](std::size_t r) {
        sortRun(v.begin() + (std::ptrdiff_t)at[r], v.begin() + (std::ptrdiff_t)at[r + 1]);
    });
    std::vector<T> merged(v.size());
    for (std::size_t width = 1; width < runs; width *= 2) {
        ZandroParallelFor(runs / (2 * width), [&](std::size_t k) {
            const auto from = [&](std::size_t r) { return v.begin() + (std::ptrdiff_t)at[r]; };
            const std::size_t a = 2 * k * width, b = a + width, e = b + width;
            std::merge(std::make_move_iterator(from(a)), std::make_move_iterator(from(b)), std::make_move_iterator(from(b)),
                       std::make_move_iterator(from(e)), merged.begin() + (std::ptrdiff_t)at[a], less);
        });
        v.swap(merged);
    }
}

// As std::stable_sort, in runs on the step threads.
template <class T, class Less>
void StableSort(std::vector<T>& v, Less less)
{
    SortInRuns(v, less, [&](auto first, auto last) { std::stable_sort(first, last, less); });
}

void SortVoids(CZandroPoly* p)
{
    auto& voids = p->GetVoids();
    if (voids.GetCount() < 2)
        return;
    std::vector<std::pair<OutlineKey, CZandroPEdgeList*>> keyed;
    std::vector<TZandroNode<CZandroPEdgeList*>*> nodes;
    keyed.reserve((std::size_t)voids.GetCount());
    nodes.reserve((std::size_t)voids.GetCount());
    for (auto* v = voids.GetStart(); v; v = voids.GetNext(v)) {
        keyed.emplace_back(OutlineKey{}, v->Obj());
        nodes.push_back(v);
    }
    // Each void's key by itself, in runs on the step threads (a polygon of a whole layer may
    // hold tens of thousands of voids).
    constexpr std::size_t kRun = 256;
    const std::size_t runs = (keyed.size() + kRun - 1) / kRun;
    ZandroParallelFor(runs, [&](std::size_t r) {
        for (std::size_t i = r * kRun; i < std::min(keyed.size(), (r + 1) * kRun); ++i)
            keyed[i].first = KeyOf(keyed[i].second);
    });
    StableSort(keyed, [](const auto& a, const auto& b) { return a.first < b.first; });
    // The list's places take the voids in their new order.
    ZandroParallelFor(runs, [&](std::size_t r) {
        for (std::size_t i = r * kRun; i < std::min(keyed.size(), (r + 1) * kRun); ++i)
            nodes[i]->SetObj(keyed[i].second);
    });
}

// Polygons of the union with the place one graph would give them.
struct KeyedPoly {
    OutlineKey key;
    std::unique_ptr<CZandroPoly> poly;
};
using KeyedList = std::vector<KeyedPoly>;

// The polygons in the order one graph would give them (by key, ties as listed).
std::unique_ptr<CZandroPolyList> InKeyOrder(KeyedList& keyed)
{
    std::stable_sort(keyed.begin(), keyed.end(), [](const KeyedPoly& a, const KeyedPoly& b) { return a.key < b.key; });
    auto result = std::make_unique<CZandroPolyList>();
    for (KeyedPoly& k : keyed)
        result->Add(k.poly.release());
    return result;
}

void Take(CZandroPolyList& from, KeyedList& out)
{
    while (CZandroPoly* p = from.Pop()) {
        std::unique_ptr<CZandroPoly> owned(p);
        const OutlineKey k = p->IsDegenerate() ? OutlineKey{} : KeyOf(p->GetOutline());
        out.push_back({k, std::move(owned)});
    }
}

bool Overlap(const CZandroRect& a, const CZandroRect& b)
{
    return a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}

CZandroRect Roomy(const CZandroRect& b)
{
    auto clampInt = [](long long v) { return (int)std::clamp<long long>(v, INT_MIN, INT_MAX); };
    return CZandroRect(clampInt(b.minX - kTileSlack), clampInt(b.minY - kTileSlack), clampInt(b.maxX + kTileSlack),
                       clampInt(b.maxY + kTileSlack));
}

// A circle about the middle of a polygon's box that holds the polygon: pads in staggered rows
// have boxes that meet where the pads themselves keep apart.
struct Circle {
    double x = 0.0, y = 0.0, r = 0.0;
};

Circle CircleOf(const CZandroPoly* p)
{
    const CZandroRect b = p->BBox();
    Circle c{((double)b.minX + b.maxX) * 0.5, ((double)b.minY + b.maxY) * 0.5, 0.0};
    auto reach = [&](double x, double y) { c.r = std::max(c.r, std::hypot(x - c.x, y - c.y)); };
    const CZandroPEdgeList* outline = p->GetOutline();
    if (!outline) {
        reach(b.minX, b.minY);
        reach(b.maxX, b.maxY);
    } else {
        // A line's end once, where the next edge is a line that starts there.
        auto each = [&](auto&& f) {
            for (auto* n = outline->GetStart(); n; n = outline->GetNext(n)) {
                const CZandroPEdge* e = n->Obj();
                if (e->IsArc()) {
                    const CZandroRect& a = e->BBox();
                    f(a.minX, a.minY);
                    f(a.minX, a.maxY);
                    f(a.maxX, a.minY);
                    f(a.maxX, a.maxY);
                } else {
                    f(e->GetStart().x, e->GetStart().y);
                    const auto* next = outline->GetNext(n) ? outline->GetNext(n) : outline->GetStart();
                    const CZandroPEdge* g = next->Obj();
                    if (g->IsArc() || !(g->GetStart() == e->GetEnd()))
                        f(e->GetEnd().x, e->GetEnd().y);
                }
            }
        };
        // Past a few corners the squares of the distances (exact differences, rounded once or
        // twice) find the far points; hypot (off by under an ulp) goes only to those within a
        // billionth of the farthest, since no other can reach its hypot. The greatest hypot
        // stays the same.
        if (outline->NumEdges() < 8) {
            each(reach);
        } else {
            double far2 = 0.0;
            each([&](double x, double y) {
                const double dx = x - c.x, dy = y - c.y;
                far2 = std::max(far2, dx * dx + dy * dy);
            });
            const double near2 = far2 * (1.0 - 1e-9);
            each([&](double x, double y) {
                const double dx = x - c.x, dy = y - c.y;
                if (dx * dx + dy * dy >= near2)
                    reach(x, y);
            });
        }
    }
    c.r += 2.0;  // past the rounding of the distances above
    return c;
}

// Whether two polygons' circles come within the room of two boxes of each other.
bool CirclesNear(const Circle& a, const Circle& b)
{
    const double dx = a.x - b.x, dy = a.y - b.y, reach = a.r + b.r + 2.0 * kTileSlack;
    return dx * dx + dy * dy <= reach * reach;
}

// Sorts v, whose elements are all distinct (so that every sort puts them in one order), in runs
// on the step threads merged pairwise.
template <class T>
void SortDistinct(std::vector<T>& v)
{
    SortInRuns(v, std::less<T>(), [](auto first, auto last) { std::sort(first, last); });
}

// The boxes (with room) of a list of polygons by the cells of a grid they cover, to find the
// groups of polygons whose boxes meet, directly or through others; the cells serve a second
// look that also asks the polygons' circles, which meet only where the boxes do.
class GroupCells {
public:
    explicit GroupCells(const std::vector<const CZandroPoly*>& polys) : m_Polys(polys)
    {
        const std::size_t n = polys.size();
        m_Box.resize(n);
        std::vector<long long> dims(n);
        // Each polygon's box on its own, in chunks on the step threads, a few chunks a thread.
        m_Chunk = std::clamp<std::size_t>(n / (4 * (std::size_t)ZandroThreadCount()), 64, 1024);
        const std::size_t chunk = m_Chunk;
        const std::size_t chunks = (n + chunk - 1) / chunk;
        ZandroParallelFor(chunks, [&](std::size_t c) {
            for (std::size_t i = c * chunk; i < std::min(n, (c + 1) * chunk); ++i) {
                m_Box[i] = Roomy(polys[i]->BBox());
                dims[i] = std::max((long long)m_Box[i].maxX - m_Box[i].minX, (long long)m_Box[i].maxY - m_Box[i].minY);
            }
        });
        const std::vector<CZandroRect>& box = m_Box;
        // Cells about as large as most boxes; a box over many cells is compared with every box.
        std::vector<long long> sorted(dims);
        std::nth_element(sorted.begin(), sorted.begin() + (std::ptrdiff_t)(n * 9 / 10), sorted.end());
        const long long cell = std::max(1LL, sorted[n * 9 / 10]);
        constexpr long long kCellsPerBox = 64;
        const long long ox = box.empty()
            ? 0
            : std::min_element(box.begin(), box.end(), [](auto& a, auto& b) { return a.minX < b.minX; })->minX;
        const long long oy = box.empty()
            ? 0
            : std::min_element(box.begin(), box.end(), [](auto& a, auto& b) { return a.minY < b.minY; })->minY;
        // Each box's place in every cell it covers, by cell and then by box, made on the step
        // threads: a cell's boxes in the order they come in the list.
        struct Span {
            long long cx0, cy0, cx1, cy1;
        };
        std::vector<Span> span(n);
        std::vector<std::size_t> from(n + 1, 0);
        std::vector<char> isWide(n, 0);
        ZandroParallelFor(chunks, [&](std::size_t c) {
            for (std::size_t i = c * chunk; i < std::min(n, (c + 1) * chunk); ++i) {
                Span& s = span[i];
                s = {(box[i].minX - ox) / cell, (box[i].minY - oy) / cell, (box[i].maxX - ox) / cell,
                     (box[i].maxY - oy) / cell};
                const long long covered = (s.cx1 - s.cx0 + 1) * (s.cy1 - s.cy0 + 1);
                isWide[i] = covered > kCellsPerBox;
                // An inverted box is in no cell.
                from[i + 1] = isWide[i] || s.cx1 < s.cx0 || s.cy1 < s.cy0 ? 0 : (std::size_t)covered;
            }
        });
        // A cell's number: cy across the cells' width, then cx, in the order of (cy, cx).
        std::uint64_t width = 1, height = 1;
        for (std::size_t i = 0; i < n; ++i) {
            if (isWide[i])
                m_Wide.push_back(i), m_WideSpan.push_back({span[i].cx0, span[i].cy0, span[i].cx1, span[i].cy1});
            else if (from[i + 1] != 0) {
                width = std::max(width, (std::uint64_t)span[i].cx1 + 1);
                height = std::max(height, (std::uint64_t)span[i].cy1 + 1);
            }
            from[i + 1] += from[i];
        }
        m_Width = width;
        m_Height = height;
        std::vector<Entry>& entries = m_Entries;
        entries.resize(from[n]);
        ZandroParallelFor(chunks, [&](std::size_t c) {
            for (std::size_t i = c * chunk; i < std::min(n, (c + 1) * chunk); ++i) {
                std::size_t k = from[i];
                if (k == from[i + 1])
                    continue;
                const Span& s = span[i];
                for (long long cy = s.cy0; cy <= s.cy1; ++cy)
                    for (long long cx = s.cx0; cx <= s.cx1; ++cx)
                        entries[k++] = {(std::uint64_t)cy * width + (std::uint64_t)cx, i};
            }
        });
        // Made in the order of their boxes, so a stable sort by cell leaves each cell's boxes in
        // list order; a digit sort is linear, and a few passes over the entries cost less than
        // the comparisons once they are many.
        if (entries.size() < kDigitSortFrom)
            SortDistinct(entries);
        else
            ZandroStableRadixSort(entries, ZandroBitsFor(width * height - 1), [](const Entry& e) { return e.cell; });
        // Runs of cells for the step threads.
        for (std::size_t k = 0; k < entries.size(); ++k)
            if (k == 0 || (entries[k].cell != entries[k - 1].cell && k - m_RunAt.back() >= chunk))
                m_RunAt.push_back(k);
    }

    // The groups, in the order of their first polygon, each in list order; with byCircles, not
    // where the polygons' circles keep the room of two boxes apart. A group may hold more than
    // that (a crowded cell joins all it holds), never less.
    std::vector<std::vector<const CZandroPoly*>> Groups(bool byCircles) const
    {
        const std::size_t n = m_Polys.size();
        const std::vector<CZandroRect>& box = m_Box;
        std::vector<Circle> circle(byCircles ? n : 0);
        if (byCircles) {
            // A circle takes every corner of the outline.
            const std::size_t chunk = m_Chunk;
            ZandroParallelFor((n + chunk - 1) / chunk, [&](std::size_t c) {
                for (std::size_t i = c * chunk; i < std::min(n, (c + 1) * chunk); ++i)
                    circle[i] = CircleOf(m_Polys[i]);
            });
        }
        auto meet = [&](std::size_t i, std::size_t j) {
            return Overlap(box[i], box[j]) && (!byCircles || CirclesNear(circle[i], circle[j]));
        };
        constexpr std::size_t kCrowd = 32;
        const std::vector<Entry>& entries = m_Entries;
        const std::vector<std::size_t>& runAt = m_RunAt;
        CZandroDisjointSets sets(n);
        // A cell's boxes meet pair by pair; a crowded cell joins all it holds. The pairs found in
        // runs of cells on the step threads, joined after (the groups do not depend on the order).
        std::vector<std::vector<std::pair<std::size_t, std::size_t>>> pairs(runAt.size());
        ZandroParallelFor(runAt.size(), [&](std::size_t r) {
            const std::size_t end = r + 1 < runAt.size() ? runAt[r + 1] : entries.size();
            for (std::size_t k = runAt[r]; k < end;) {
                std::size_t last = k + 1;
                while (last < end && entries[last].cell == entries[k].cell)
                    ++last;
                if (last - k >= kCrowd) {
                    for (std::size_t m = k + 1; m < last; ++m)
                        pairs[r].emplace_back(entries[m].i, entries[k].i);
                } else {
                    for (std::size_t m = k + 1; m < last; ++m)
                        for (std::size_t q = k; q < m; ++q)
                            if (meet(entries[m].i, entries[q].i))
                                pairs[r].emplace_back(entries[m].i, entries[q].i);
                }
                k = last;
            }
        });
        for (const auto& run : pairs)
            for (const auto& [a, b] : run)
                sets.Unite(a, b);
        // A wide box meets the other wide boxes it overlaps, swept in the order of their left
        // sides, and the boxes listed in the cells it covers, read row by row from the entries
        // (sorted by cell): a band along a row of pads reads its own row, not the list. Wide
        // boxes that together would read the entries many times over (pours stacked over the
        // whole grid) join everything instead.
        std::vector<std::size_t> byLeft(m_Wide.size());
        std::iota(byLeft.begin(), byLeft.end(), std::size_t{0});
        std::sort(byLeft.begin(), byLeft.end(), [&](std::size_t a, std::size_t b) {
            return box[m_Wide[a]].minX != box[m_Wide[b]].minX ? box[m_Wide[a]].minX < box[m_Wide[b]].minX : a < b;
        });
        for (std::size_t a = 0; a < byLeft.size(); ++a)
            for (std::size_t b = a + 1; b < byLeft.size() && box[m_Wide[byLeft[b]]].minX <= box[m_Wide[byLeft[a]]].maxX; ++b)
                if (meet(m_Wide[byLeft[a]], m_Wide[byLeft[b]]))
                    sets.Unite(m_Wide[byLeft[a]], m_Wide[byLeft[b]]);
        const std::size_t budget = 16 * n + (std::size_t{1} << 22);
        std::size_t read = 0;
        std::vector<std::pair<std::size_t, std::size_t>> wideMeets;
        for (std::size_t k = 0; k < m_Wide.size() && read <= budget; ++k) {
            const std::size_t w = m_Wide[k];
            const WideSpan& s = m_WideSpan[k];
            if (s.cx1 < s.cx0 || s.cy1 < s.cy0 || s.cx0 >= (long long)m_Width)
                continue;
            const long long cx1 = std::min<long long>(s.cx1, (long long)m_Width - 1);
            for (long long cy = s.cy0; cy <= std::min<long long>(s.cy1, (long long)m_Height - 1) && read <= budget; ++cy) {
                const std::uint64_t lo = (std::uint64_t)cy * m_Width + (std::uint64_t)s.cx0;
                const std::uint64_t hi = (std::uint64_t)cy * m_Width + (std::uint64_t)cx1;
                auto first = std::lower_bound(entries.begin(), entries.end(), lo,
                                              [](const Entry& e, std::uint64_t c) { return e.cell < c; });
                for (auto it = first; it != entries.end() && it->cell <= hi; ++it, ++read)
                    if (meet(w, it->i))
                        wideMeets.emplace_back(w, it->i);
            }
        }
        if (read > budget) {
            for (std::size_t i = 1; i < n; ++i)
                sets.Unite(i, 0);
        } else {
            for (const auto& [a, b] : wideMeets)
                sets.Unite(a, b);
        }
        std::vector<std::vector<const CZandroPoly*>> groups;
        std::vector<std::size_t> at(n, SIZE_MAX);
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t r = sets.Find(i);
            if (at[r] == SIZE_MAX) {
                at[r] = groups.size();
                groups.emplace_back();
            }
            groups[at[r]].push_back(m_Polys[i]);
        }
        return groups;
    }

private:
    struct Entry {
        std::uint64_t cell;
        std::size_t i;
        bool operator<(const Entry& o) const { return cell != o.cell ? cell < o.cell : i < o.i; }
    };

    const std::vector<const CZandroPoly*>& m_Polys;
    std::vector<CZandroRect> m_Box;
    std::size_t m_Chunk = 64;
    std::vector<Entry> m_Entries;  // by cell, each cell's boxes in list order
    std::vector<std::size_t> m_RunAt;  // where each run of cells starts
    struct WideSpan {
        long long cx0, cy0, cx1, cy1;
    };
    std::vector<std::size_t> m_Wide;  // boxes over too many cells
    std::vector<WideSpan> m_WideSpan;  // the cells each covers
    std::uint64_t m_Width = 1, m_Height = 1;  // of the cells the other boxes cover
};

// Groups of polygons whose boxes (with room) meet, directly or through others; with byCircles,
// not where their circles keep that room apart (GroupCells::Groups).
std::vector<std::vector<const CZandroPoly*>> Groups(const std::vector<const CZandroPoly*>& polys, bool byCircles = false)
{
    return GroupCells(polys).Groups(byCircles);
}

// Polygons in runs whose spans across the strips (x when the strips stand upright), with room,
// overlap one another: polygons of two runs never meet. Runs in the order of their first
// polygon, each in list order.
std::vector<std::vector<const CZandroPoly*>> Bands(const std::vector<const CZandroPoly*>& polys, bool alongX)
{
    const std::size_t n = polys.size();
    std::vector<std::pair<long long, long long>> span(n);
    for (std::size_t i = 0; i < n; ++i) {
        const CZandroRect b = Roomy(polys[i]->BBox());
        span[i] = alongX ? std::make_pair((long long)b.minX, (long long)b.maxX)
                         : std::make_pair((long long)b.minY, (long long)b.maxY);
    }
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return span[a].first < span[b].first; });
    std::vector<std::size_t> run(n, 0);
    std::size_t runs = 0;
    long long reach = LLONG_MIN;
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = order[k];
        if (k > 0 && span[i].first > reach)
            ++runs;
        run[i] = runs;
        reach = std::max(reach, span[i].second);
    }
    std::vector<std::vector<const CZandroPoly*>> groups;
    std::vector<std::size_t> at(runs + 1, SIZE_MAX);
    for (std::size_t i = 0; i < n; ++i) {
        if (at[run[i]] == SIZE_MAX) {
            at[run[i]] = groups.size();
            groups.emplace_back();
        }
        groups[at[run[i]]].push_back(polys[i]);
    }
    return groups;
}

// A group of border polygons spanning this many tiles or more is merged by blocks.
constexpr std::size_t kBlocksFrom = 8;
// Blocks below a block of the border merge, across and down. Each level merges again all that
// is still open, whole polygons far from its seams too, so four across (fewer levels) does less
// than two across in graphs that are still small.
constexpr int kFan = 4;

// Whether box b lies inside deep, off its edges (an imploded deep holds nothing).
bool InsideDeep(const CZandroRect& deep, const CZandroRect& b)
{
    return !deep.IsImploded() && b.minX > deep.minX && b.maxX < deep.maxX && b.minY > deep.minY && b.maxY < deep.maxY;
}

// Voids the border blocks have left out of their graphs and put back (for the tests).
std::atomic<long long> g_BlockVoidsLeftOut{0};

// Distance within which another cell's edge keeps a void in its block's graph: twice the room
// the graph's snapping takes.
constexpr long long kVoidClear = 2 * kTileSlack;
// Squares of the grid of a block's edges a block edge makes at most, and their side at least.
constexpr long long kSquaresPerEdge = 16;
constexpr long long kSquareMin = 1024;

// Which cell's edges pass through each square of a grid over a block: none, those of one cell,
// or several cells'. A void of one cell whose box, grown by kVoidClear, covers only squares of
// none or its own cell comes within that distance of no edge of another cell.
class CellSquares {
public:
    CellSquares(const CZandroRect& box, long long edges)
    {
        m_X0 = box.minX, m_Y0 = box.minY;
        const long long w = (long long)box.maxX - box.minX + 1, h = (long long)box.maxY - box.minY + 1;
        const double most = (double)std::max(1LL, edges) * (double)kSquaresPerEdge;
        m_Side = std::max(kSquareMin, (long long)std::ceil(std::sqrt((double)w * (double)h / most)));
        while ((double)(w / m_Side + 1) * (double)(h / m_Side + 1) > most + 4096.0)
            m_Side *= 2;
        m_Cols = w / m_Side + 1;
        m_Rows = h / m_Side + 1;
        m_Owner.assign((std::size_t)(m_Cols * m_Rows), kNone);
    }

    void Mark(const CZandroPEdgeList& c, int cell)
    {
        for (auto* n = c.GetStart(); n; n = c.GetNext(n)) {
            const CZandroPEdge* e = n->Obj();
            const CZandroRect& b = e->BBox();
            // An arc, or a line within a few squares, by its box.
            if (e->IsArc() || ((long long)b.maxX - b.minX <= 2 * m_Side && (long long)b.maxY - b.minY <= 2 * m_Side)) {
                MarkSpan(b.minX, b.minY, b.maxX, b.maxY, cell);
                continue;
            }
            // A long line through the squares in steps of a square, each step's box marked.
            const CZandroPt& a = e->GetStart();
            const CZandroPt& z = e->GetEnd();
            const double dx = (double)z.x - a.x, dy = (double)z.y - a.y;
            const long long steps = (long long)(std::max(std::fabs(dx), std::fabs(dy)) / (double)m_Side) + 1;
            double px = a.x, py = a.y;
            for (long long k = 1; k <= steps; ++k) {
                const double qx = k == steps ? (double)z.x : a.x + dx * (double)k / (double)steps;
                const double qy = k == steps ? (double)z.y : a.y + dy * (double)k / (double)steps;
                MarkSpan((long long)std::floor(std::min(px, qx)) - 1, (long long)std::floor(std::min(py, qy)) - 1,
                         (long long)std::ceil(std::max(px, qx)) + 1, (long long)std::ceil(std::max(py, qy)) + 1,
                         cell);
                px = qx, py = qy;
            }
        }
    }

    // Whether every square that b grown by kVoidClear covers holds no edge but cell's.
    bool OnlyOf(const CZandroRect& b, int cell) const
    {
        const Span s = SpanOf((long long)b.minX - kVoidClear, (long long)b.minY - kVoidClear,
                              (long long)b.maxX + kVoidClear, (long long)b.maxY + kVoidClear);
        for (long long r = s.r0; r <= s.r1; ++r)
            for (long long c = s.c0; c <= s.c1; ++c) {
                const std::int8_t o = m_Owner[(std::size_t)(r * m_Cols + c)];
                if (o != kNone && o != cell)
                    return false;
            }
        return true;
    }

private:
    static constexpr std::int8_t kNone = -1, kSeveral = -2;
    static_assert(kFan * kFan <= 127, "a square names its cell in a byte");
    struct Span {
        long long c0, r0, c1, r1;
    };
    Span SpanOf(long long x0, long long y0, long long x1, long long y1) const
    {
        auto col = [&](long long x) { return std::clamp<long long>((x - m_X0) / m_Side, 0, m_Cols - 1); };
        auto row = [&](long long y) { return std::clamp<long long>((y - m_Y0) / m_Side, 0, m_Rows - 1); };
        return {col(std::max(x0, m_X0)), row(std::max(y0, m_Y0)), col(x1), row(y1)};
    }
    void MarkSpan(long long x0, long long y0, long long x1, long long y1, int cell)
    {
        const Span s = SpanOf(x0, y0, x1, y1);
        for (long long r = s.r0; r <= s.r1; ++r)
            for (long long c = s.c0; c <= s.c1; ++c) {
                std::int8_t& o = m_Owner[(std::size_t)(r * m_Cols + c)];
                o = o == kNone || o == cell ? (std::int8_t)cell : kSeveral;
            }
    }

    long long m_X0 = 0, m_Y0 = 0, m_Side = 1, m_Cols = 1, m_Rows = 1;
    std::vector<std::int8_t> m_Owner;
};

// A void left out of a block's graph: its polygon's place among the block's, its place in the
// polygon's voids and the area of its box.
struct ClearVoid {
    std::size_t poly = 0;
    TZandroNode<CZandroPEdgeList*>* node = nullptr;
    double area = 0.0;
};

// What of a block's polygons skips its graph: voids that no other cell's polygon can change,
// the larger first, and the polygons that lie in them (final as they are, since nothing else
// comes near), by their places among the block's, rising.
struct ClearVoids {
    std::vector<ClearVoid> voids;
    std::vector<std::size_t> islands;
};

// The voids of the block's polygons (cell[i] the cell of polys[i]) that no other cell's polygon
// can change: no other cell's edge within kVoidClear of the void's box, nor another cell's
// polygon about it (one point tells, as no edge of it comes near); but for those of the
// polygons that lie in such a void, which skip the graph whole.
ClearVoids FindClearVoids(const std::vector<const CZandroPoly*>& polys, const std::vector<int>& cell, long long edges)
{
    ClearVoids out;
    CZandroRect box;
    box.SetImploded();
    bool anyVoid = false;
    for (const CZandroPoly* p : polys)
        if (!p->IsDegenerate()) {
            box.Expand(p->BBox());
            anyVoid = anyVoid || p->NumVoids() > 0;
        }
    if (!anyVoid || box.IsImploded())
        return out;
    CellSquares squares(box, edges);
    for (std::size_t i = 0; i < polys.size(); ++i) {
        const CZandroPoly* p = polys[i];
        if (p->IsDegenerate())
            continue;
        squares.Mark(*p->GetOutline(), cell[i]);
        for (auto* v = p->GetFirstVoid(); v; v = p->GetNextVoid(v))
            squares.Mark(*p->GetVoid(v), cell[i]);
    }
    std::vector<ClearVoid> clear;
    for (std::size_t i = 0; i < polys.size(); ++i) {
        if (polys[i]->IsDegenerate())
            continue;
        for (auto* v = polys[i]->GetFirstVoid(); v; v = polys[i]->GetNextVoid(v)) {
            const CZandroRect& b = v->Obj()->BBox();
            if (!v->Obj()->IsEmpty() && squares.OnlyOf(b, cell[i]))
                clear.push_back({i, v, ((double)b.maxX - b.minX) * ((double)b.maxY - b.minY)});
        }
    }
    if (clear.empty())
        return out;
    CZandroRect all = box;
    all.Expand(200);
    std::vector<char> held(clear.size(), 0);
    {
        CZandroContourIndex index(all);
        std::unordered_map<const CZandroPoly*, int> cellOf;
        for (std::size_t i = 0; i < polys.size(); ++i) {
            index.AddPoly(const_cast<CZandroPoly*>(polys[i]));
            cellOf.emplace(polys[i], cell[i]);
        }
        for (std::size_t k = 0; k < clear.size(); ++k) {
            const int mine = cell[clear[k].poly];
            const CZandroPt at = clear[k].node->Obj()->GetFirstEdge()->MidPoint();
            held[k] = index.AnyHolds(at, [&](const CZandroPoly* q) { return cellOf.at(q) != mine; });
        }
    }
    // The polygons inside a clear void: its own cell's (no other cell's edge is in its box). A
    // cell's polygons do not overlap, so one inside point of the void tells, also for a polygon
    // that touches the void (its box then reaches the void's box): in the graph it would merge
    // into the polygon whose void is left out and be lost when the void goes back. A polygon
    // whose point lies on the void keeps the void, and what is inside it, in the graph.
    TZandroBoxTree<std::size_t> voidBoxes(all);
    for (std::size_t k = 0; k < clear.size(); ++k)
        if (!held[k])
            voidBoxes.Insert(clear[k].node->Obj()->BBox(), k);
    std::vector<char> island(polys.size(), 0);
    std::vector<char> touched(clear.size(), 0);
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < polys.size(); ++i) {
            const CZandroPoly* q = polys[i];
            if (q->IsDegenerate())
                continue;
            const CZandroRect qb = q->GetOutline()->BBox();
            const CZandroPt at = q->GetOutline()->GetFirstEdge()->MidPoint();
            voidBoxes.Visit(qb, [&](const CZandroRect& vb, std::size_t k) {
                if (clear[k].poly == i || touched[k] || vb.minX > qb.minX || vb.minY > qb.minY ||
                    vb.maxX < qb.maxX || vb.maxY < qb.maxY)
                    return;
                const Zandro_SIDE side = clear[k].node->Obj()->PointIn(at, true);
                if (pass == 0 && side != Zandro_INSIDE && side != Zandro_OUTSIDE)
                    touched[k] = 1;
                else if (pass == 1 && side == Zandro_INSIDE)
                    island[i] = 1;
            });
            if (pass == 1 && island[i])
                out.islands.push_back(i);
        }
    for (std::size_t k = 0; k < clear.size(); ++k)
        if (!held[k] && !touched[k] && !island[clear[k].poly])
            out.voids.push_back(clear[k]);
    std::stable_sort(out.voids.begin(), out.voids.end(),
                     [](const ClearVoid& a, const ClearVoid& b) { return a.area > b.area; });
    return out;
}

// The result polygon that holds each void left out (voids[k] the loop of the k-th, the larger
// first, so that a void of an island inside a void left out finds the island, not the polygon
// about it); empty where one finds none.
std::vector<CZandroPoly*> HoldersOfLeftOut(const std::vector<std::unique_ptr<CZandroPoly>>& results,
                                    const std::vector<const CZandroPEdgeList*>& voids)
{
    CZandroRect box;
    box.SetImploded();
    for (const auto& p : results)
        if (!p->IsDegenerate())
            box.Expand(p->BBox());
    if (box.IsImploded())
        return {};
    box.Expand(200);
    CZandroContourIndex index(box);
    for (const auto& p : results)
        index.AddPoly(p.get());
    std::vector<CZandroPoly*> holders(voids.size(), nullptr);
    for (std::size_t k = 0; k < voids.size(); ++k) {
        holders[k] = index.FindContaining(voids[k]);
        if (!holders[k])
            return {};
        index.AddVoid(holders[k], voids[k]);
    }
    return holders;
}

// The border polygons of one group that spans many tiles, merged by blocks: kFan by kFan tiles
// first, then kFan by kFan of those blocks, and so on up to the whole grid, on the step threads,
// each block as soon as the blocks below it are done. A block's graph holds only what was not
// final below it, so each seam's polygons meet in a small graph instead of all the tiles'
// outlines in one. What lies deep in a block (beyond the reach of every polygon of the tiles
// outside it, as for a tile) is final there, and so is every void deep in a block, which is set
// aside into voids; a block with polygons of one of its parts only needs no graph. The final
// polygons, left-most first; voids and failures as when each level waits for the last.
//
// While the tiles are still being merged, a first-level block whose tiles are all done may be
// merged from their border polygons, lent (read, neither taken nor changed), on the guess that
// every border polygon of the tiles falls into this one group; blocks of one part wait, since
// they would take their polygons. Where the guess holds, the blocks merged so are kept, and the
// rest are merged from the tiles' polygons, taken as cells, as though no block had gone early.
class BlockMerge {
public:
    explicit BlockMerge(const Grid& g) : m_Grid(g)
    {
        for (int cx = g.kx, cy = g.ky, span = kFan;; span *= kFan) {
            Level l;
            l.cx = cx, l.cy = cy, l.nx = (cx + kFan - 1) / kFan, l.ny = (cy + kFan - 1) / kFan, l.span = span;
            const std::size_t n = (std::size_t)l.nx * l.ny;
            l.blocks.resize(n);
            l.waiting = std::make_unique<std::atomic<int>[]>(n);
            for (std::size_t b = 0; b < n; ++b) {
                const int bi = (int)(b % (std::size_t)l.nx), bj = (int)(b / (std::size_t)l.nx);
                l.waiting[b].store((std::min(cx, kFan * bi + kFan) - kFan * bi) *
                                   (std::min(cy, kFan * bj + kFan) - kFan * bj));
            }
            m_Levels.push_back(std::move(l));
            if (m_Levels.back().nx == 1 && m_Levels.back().ny == 1)
                break;
            cx = m_Levels.back().nx, cy = m_Levels.back().ny;
        }
        // The first level's blocks by the blocks above them, so that the four below a block come
        // one after another.
        const Level& first = m_Levels.front();
        std::vector<std::pair<std::vector<std::size_t>, std::size_t>> order;
        for (std::size_t b = 0; b < first.blocks.size(); ++b) {
            std::vector<std::size_t> path(m_Levels.size());
            int bi = (int)(b % (std::size_t)first.nx), bj = (int)(b / (std::size_t)first.nx);
            for (std::size_t at = 0; at < m_Levels.size(); ++at, bi /= kFan, bj /= kFan)
                path[m_Levels.size() - 1 - at] = (std::size_t)bj * m_Levels[at].nx + bi;
            order.emplace_back(std::move(path), b);
        }
        std::sort(order.begin(), order.end());
        for (const auto& o : order)
            m_Order.push_back(o.second);
        m_Merged = std::make_unique<std::atomic<bool>[]>(first.blocks.size());
        m_TilesLeft = std::make_unique<std::atomic<int>[]>(first.blocks.size());
        for (std::size_t b = 0; b < first.blocks.size(); ++b)
            m_TilesLeft[b].store(first.waiting[b].load());
    }

    // The tiles, first-level block by block in the order the blocks are merged.
    std::vector<std::size_t> TileOrder() const
    {
        const Level& first = m_Levels.front();
        std::vector<std::size_t> tiles;
        for (std::size_t b : m_Order) {
            const int bi = (int)(b % (std::size_t)first.nx), bj = (int)(b / (std::size_t)first.nx);
            for (int j = kFan * bj; j < std::min(first.cy, kFan * bj + kFan); ++j)
                for (int i = kFan * bi; i < std::min(first.cx, kFan * bi + kFan); ++i)
                    tiles.push_back((std::size_t)j * first.cx + i);
        }
        return tiles;
    }

    // Tile t's merge is done (lent: the tiles, whose border polygons a block may read): the
    // thread that finishes the last tile of a first-level block merges it, unless stop is set.
    void TileDone(std::size_t t, const std::vector<Tile>& lent, const std::atomic<bool>& stop)
    {
        const Level& first = m_Levels.front();
        const int i = (int)(t % (std::size_t)first.cx), j = (int)(t / (std::size_t)first.cx);
        const std::size_t b = (std::size_t)(j / kFan) * first.nx + i / kFan;
        if (m_TilesLeft[b].fetch_sub(1, std::memory_order_acq_rel) == 1 && !stop.load())
            Climb(b, &lent);
    }

    // Merges every first-level block not merged yet from cells (the group's border polygons,
    // owned, by tile), and what lies above.
    void Run(std::vector<std::vector<std::unique_ptr<CZandroPoly>>> cells)
    {
        m_Cells = std::move(cells);
        ZandroParallelFor(m_Order.size(), [&](std::size_t k) {
            if (!m_Merged[m_Order[k]].load(std::memory_order_relaxed))
                Climb(m_Order[k], nullptr);
        });
    }

    // Whether the first-level block over tile t was merged from lent polygons.
    bool MergedOver(std::size_t t) const
    {
        const Level& first = m_Levels.front();
        const int i = (int)(t % (std::size_t)first.cx), j = (int)(t / (std::size_t)first.cx);
        return m_Merged[(std::size_t)(j / kFan) * first.nx + i / kFan].load(std::memory_order_relaxed);
    }

    // The final polygons, the voids set aside and whether a graph was malformed; rethrows the
    // failure of the lowest level that has one, its first block's, as level by level.
    std::unique_ptr<CZandroPolyList> Finish(std::vector<std::unique_ptr<CZandroPEdgeList>>& voids, bool& bad)
    {
        for (const Level& l : m_Levels)
            for (const Block& k : l.blocks)
                if (k.failure)
                    std::rethrow_exception(k.failure);
        KeyedList finals;
        for (Level& l : m_Levels)
            for (Block& k : l.blocks) {
                bad = bad || k.bad;
                for (auto& p : k.done) {
                    const OutlineKey key = p->IsDegenerate() ? OutlineKey{} : KeyOf(p->GetOutline());
                    finals.push_back({key, std::move(p)});
                }
                for (auto& v : k.voids)
                    voids.push_back(std::move(v));
            }
        return InKeyOrder(finals);
    }

private:
    struct Block {
        std::vector<std::unique_ptr<CZandroPoly>> open, done;
        std::vector<std::unique_ptr<CZandroPEdgeList>> voids;
        bool bad = false;
        std::exception_ptr failure;
    };
    struct Level {
        int cx = 0, cy = 0;  // cells below across and down
        int nx = 0, ny = 0, span = 0;  // blocks across and down, tiles a block spans
        std::vector<Block> blocks;
        std::unique_ptr<std::atomic<int>[]> waiting;  // blocks below each block not done yet
    };

    // First-level block b and each block above it whose last block below it this is.
    void Climb(std::size_t b, const std::vector<Tile>* lent)
    {
        for (std::size_t at = 0;; ++at) {
            Block& to = m_Levels[at].blocks[b];
            try {
                if (!Merge(at, b, at == 0 ? lent : nullptr))
                    return;  // waits for its cells
            } catch (...) {
                to.failure = std::current_exception();
                if (at == 0)
                    m_Merged[b].store(true, std::memory_order_relaxed);
                return;  // nothing above it is merged
            }
            if (at == 0)
                m_Merged[b].store(true, std::memory_order_relaxed);
            if (at + 1 == m_Levels.size())
                return;
            const int bi = (int)(b % (std::size_t)m_Levels[at].nx), bj = (int)(b / (std::size_t)m_Levels[at].nx);
            b = (std::size_t)(bj / kFan) * m_Levels[at + 1].nx + bi / kFan;
            if (m_Levels[at + 1].waiting[b].fetch_sub(1, std::memory_order_acq_rel) != 1)
                return;
        }
    }

    // One block's merge of the open polygons below it (at the first level, of the cells, or of
    // the lent tiles' borders); false, with nothing done, for lent polygons of one part.
    bool Merge(std::size_t at, std::size_t b, const std::vector<Tile>* lent)
    {
        const Grid& g = m_Grid;
        Level& l = m_Levels[at];
        Block& to = l.blocks[b];
        const bool top = at + 1 == m_Levels.size();
        const int bi = (int)(b % (std::size_t)l.nx), bj = (int)(b / (std::size_t)l.nx);
        const int span = l.span;
        std::vector<std::unique_ptr<CZandroPoly>> in;
        std::vector<int> cellOf;  // the cell below of each of polys, 0 to kFan * kFan - 1
        std::vector<const CZandroPoly*> polys;
        int parts = 0;
        for (int j = kFan * bj; j < std::min(l.cy, kFan * bj + kFan); ++j)
            for (int i = kFan * bi; i < std::min(l.cx, kFan * bi + kFan); ++i) {
                const std::size_t c = (std::size_t)j * l.cx + i;
                const int below = (j - kFan * bj) * kFan + (i - kFan * bi);
                if (lent) {
                    const std::vector<CZandroPoly*>& cell = (*lent)[c].border;
                    parts += cell.empty() ? 0 : 1;
                    polys.insert(polys.end(), cell.begin(), cell.end());
                    cellOf.insert(cellOf.end(), cell.size(), below);
                    continue;
                }
                auto& cell = at == 0 ? m_Cells[c] : m_Levels[at - 1].blocks[c].open;
                parts += cell.empty() ? 0 : 1;
                for (auto& p : cell) {
                    polys.push_back(p.get());
                    in.push_back(std::move(p));
                    cellOf.push_back(below);
                }
                cell.clear();
            }
        if (polys.empty())
            return true;
        if (lent && parts < 2)
            return false;
        const long long x0 = g.X(bi * span) + g.reachX + kTileSlack;
        const long long x1 = g.X(std::min(g.kx, (bi + 1) * span)) - g.reachX - kTileSlack;
        const long long y0 = g.Y(bj * span) + g.reachY + kTileSlack;
        const long long y1 = g.Y(std::min(g.ky, (bj + 1) * span)) - g.reachY - kTileSlack;
        CZandroRect deep;
        if (x0 < x1 && y0 < y1 && x0 > INT_MIN && y0 > INT_MIN && x1 < INT_MAX && y1 < INT_MAX)
            deep = CZandroRect((int)x0, (int)y0, (int)x1, (int)y1);
        else
            deep.SetImploded();
        auto sort = [&](std::unique_ptr<CZandroPoly> p) {
            if (top || p->IsDegenerate() || InsideDeep(deep, p->GetOutline()->BBox())) {
                to.done.push_back(std::move(p));
                return;
            }
            auto& pv = p->GetVoids();
            for (auto* v = pv.GetStart(); v;) {
                auto* next = pv.GetNext(v);
                if (InsideDeep(deep, v->Obj()->BBox())) {
                    pv.Remove(v);
                    to.voids.emplace_back(v->Obj());
                    delete v;
                }
                v = next;
            }
            to.open.push_back(std::move(p));
        };
        if (parts < 2) {
            for (auto& p : in)
                sort(std::move(p));
            return true;
        }
        long long edges = 0;
        for (const CZandroPoly* p : polys)
            edges += EdgesOf(p);
        CZandroRect box = BoxOf(polys);
        box.Expand(200);
        // Voids that no other cell's polygon comes near skip the graph, and the polygons inside
        // them; each void goes back into the result polygon that holds it (taken from its
        // polygon, or copied where the polygons are lent).
        const ClearVoids clear = CZandroBlockVoidsInGraph::Active() ? ClearVoids{} : FindClearVoids(polys, cellOf, edges);
        std::vector<const CZandroPoly*> graphed;
        std::vector<const CZandroPEdgeList*> left;
        for (const ClearVoid& v : clear.voids)
            left.push_back(v.node->Obj());
        std::vector<const CZandroPEdgeList*> leftSorted(left);
        std::sort(leftSorted.begin(), leftSorted.end());
        for (std::size_t i = 0, k = 0; i < polys.size(); ++i) {
            if (k < clear.islands.size() && clear.islands[k] == i) {
                ++k;
                continue;
            }
            graphed.push_back(polys[i]);
        }
        std::unique_ptr<CZandroPolyList> r(
            left.empty() ? CZandroPolyList::MergeGraph(graphed.data(), graphed.size(), box, DepthFor(edges))
                         : CZandroPolyList::MergeGraph(graphed.data(), graphed.size(), box, DepthFor(edges),
                                                       [&](const CZandroPEdgeList* v) {
                                                           return std::binary_search(leftSorted.begin(), leftSorted.end(), v);
                                                       }));
        std::vector<std::unique_ptr<CZandroPoly>> results;
        while (CZandroPoly* p = r->Pop())
            results.emplace_back(p);
        // The islands as they are, after the graph's polygons (they hold none of its loops).
        for (std::size_t i : clear.islands)
            results.emplace_back(lent ? polys[i]->Copy(CZandroPt(0, 0)) : in[i].release());
        std::vector<CZandroPoly*> holders = left.empty() ? std::vector<CZandroPoly*>{} : HoldersOfLeftOut(results, left);
        if (!left.empty() && holders.empty()) {
            // One graph of every loop instead. A left-out void's point lies in its polygon with
            // the void filled, which only grows in the graph, and no void put back before it can
            // hold it: its polygon would lie in that void and skip the graph as an island. So this
            // is reached only where the graph moves an outline onto or across the void's point
            // (a wall thinner than the graph's snapping room); it guards the result there.
            const std::size_t first = results.size() - clear.islands.size();
            for (std::size_t k = 0; k < clear.islands.size() && !lent; ++k)
                in[clear.islands[k]] = std::move(results[first + k]);
            results.clear();
            r.reset(CZandroPolyList::MergeGraph(polys.data(), polys.size(), box, DepthFor(edges)));
            while (CZandroPoly* p = r->Pop())
                results.emplace_back(p);
        } else {
            for (std::size_t k = 0; k < clear.voids.size(); ++k) {
                const ClearVoid& v = clear.voids[k];
                if (lent) {
                    holders[k]->AddVoid(v.node->Obj()->Copy(CZandroPt(0, 0)));
                    continue;
                }
                in[v.poly]->GetVoids().Remove(v.node);
                holders[k]->AddVoid(v.node->Obj());
                delete v.node;
            }
            g_BlockVoidsLeftOut.fetch_add((long long)clear.voids.size(), std::memory_order_relaxed);
            std::sort(holders.begin(), holders.end());
            holders.erase(std::unique(holders.begin(), holders.end()), holders.end());
            for (CZandroPoly* h : holders)
                SortVoids(h);
        }
        to.bad = r->IsMalformed();
        r.reset();
        in.clear();
        for (auto& p : results)
            sort(std::move(p));
        return true;
    }

    const Grid m_Grid;
    std::vector<Level> m_Levels;
    std::vector<std::size_t> m_Order;  // first-level blocks in the order they are merged
    std::unique_ptr<std::atomic<bool>[]> m_Merged;  // first-level blocks merged (or failed)
    std::unique_ptr<std::atomic<int>[]> m_TilesLeft;  // tiles of each first-level block not done
    std::vector<std::vector<std::unique_ptr<CZandroPoly>>> m_Cells;
};

std::unique_ptr<CZandroPolyList> MergeByBlocks(const Grid& g, std::vector<std::vector<std::unique_ptr<CZandroPoly>>> cells,
                                               std::vector<std::unique_ptr<CZandroPEdgeList>>& voids, bool& bad)
{
    BlockMerge blocks(g);
    blocks.Run(std::move(cells));
    return blocks.Finish(voids, bad);
}

// Boxes by the cells of a grid they cover, to find those that hold a point; boxes over many
// cells are kept aside and looked at for every point.
class BoxGrid {
public:
    explicit BoxGrid(const std::vector<CZandroRect>& boxes)
    {
        const std::size_t n = boxes.size();
        CZandroRect all;
        all.SetImploded();
        std::vector<long long> dims;
        dims.reserve(n);
        for (const CZandroRect& b : boxes)
            if (Holds(b)) {
                all.Expand(b);
                dims.push_back(std::max((long long)b.maxX - b.minX, (long long)b.maxY - b.minY));
            }
        if (dims.empty())
            return;
        m_X0 = all.minX;
        m_Y0 = all.minY;
        std::nth_element(dims.begin(), dims.begin() + (std::ptrdiff_t)(dims.size() * 9 / 10), dims.end());
        m_Cell = std::max(1LL, dims[dims.size() * 9 / 10]);
        // No more cells than about four a box.
        const long long w = (long long)all.maxX - all.minX, h = (long long)all.maxY - all.minY;
        while ((double)(w / m_Cell + 1) * (double)(h / m_Cell + 1) > 4.0 * (double)n + 64.0)
            m_Cell *= 2;
        m_Cols = w / m_Cell + 1;
        m_Rows = h / m_Cell + 1;
        m_Start.assign((std::size_t)(m_Cols * m_Rows) + 1, 0);
        constexpr long long kCellsPerBox = 64;
        std::vector<char> placed(n, 0);
        for (std::size_t i = 0; i < n; ++i) {
            if (!Holds(boxes[i]))
                continue;
            const Span s = SpanOf(boxes[i]);
            if ((s.c1 - s.c0 + 1) * (s.r1 - s.r0 + 1) > kCellsPerBox) {
                m_Wide.push_back(i);
                continue;
            }
            placed[i] = 1;
            for (long long r = s.r0; r <= s.r1; ++r)
                for (long long c = s.c0; c <= s.c1; ++c)
                    ++m_Start[(std::size_t)(r * m_Cols + c) + 1];
        }
        for (std::size_t c = 1; c < m_Start.size(); ++c)
            m_Start[c] += m_Start[c - 1];
        std::vector<std::size_t> fill(m_Start.begin(), m_Start.end() - 1);
        m_In.resize(m_Start.back());
        // Each cell's boxes in rising order.
        for (std::size_t i = 0; i < n; ++i) {
            if (!placed[i])
                continue;
            const Span s = SpanOf(boxes[i]);
            for (long long r = s.r0; r <= s.r1; ++r)
                for (long long c = s.c0; c <= s.c1; ++c)
                    m_In[fill[(std::size_t)(r * m_Cols + c)]++] = i;
        }
    }

    // fn(i) for each box i below k that may hold p: every one that does, and some that do not.
    template <class Fn>
    void VisitBefore(const CZandroPt& p, std::size_t k, Fn&& fn) const
    {
        for (std::size_t i : m_Wide) {
            if (i >= k)
                break;
            fn(i);
        }
        const long long c = ((long long)p.x - m_X0) / m_Cell, r = ((long long)p.y - m_Y0) / m_Cell;
        if (m_Start.empty() || p.x < m_X0 || p.y < m_Y0 || c >= m_Cols || r >= m_Rows)
            return;
        const std::size_t cell = (std::size_t)(r * m_Cols + c);
        for (std::size_t at = m_Start[cell]; at < m_Start[cell + 1] && m_In[at] < k; ++at)
            fn(m_In[at]);
    }

private:
    struct Span {
        long long c0, r0, c1, r1;
    };
    static bool Holds(const CZandroRect& b) { return b.minX <= b.maxX && b.minY <= b.maxY; }
    Span SpanOf(const CZandroRect& b) const
    {
        return {((long long)b.minX - m_X0) / m_Cell, ((long long)b.minY - m_Y0) / m_Cell,
                ((long long)b.maxX - m_X0) / m_Cell, ((long long)b.maxY - m_Y0) / m_Cell};
    }

    long long m_X0 = 0, m_Y0 = 0, m_Cell = 1, m_Cols = 0, m_Rows = 0;
    std::vector<std::size_t> m_Start, m_In, m_Wide;
};

// Each large polygon cut at the sides of the tiles it meets (the outer sides pushed out past
// it), its parts added to those tiles' polygons, tile by tile in the order of the polygons. A
// part holds the polygon's outline and those of its voids that come near the tile; a tile's
// parts keep to the tile, so they reach no other. Cut on the step threads.
// A polygon whose outline alone is long beside its voids (a band along a row of pads) is halved
// at tile sides first, the halves again, until each piece meets few tiles: cut straight into
// every tile, each cut would read the whole outline, which grows with the square of its length.
void CutLarge(const Grid& g, const std::vector<const CZandroPoly*>& large, std::vector<Tile>& tile)
{
    constexpr long long kPast = 1024;  // the outer sides away from every edge
    auto clampInt = [](long long v) { return (int)std::clamp<long long>(v, INT_MIN, INT_MAX); };
    // A piece of a large polygon over the tiles [i0, i1] x [j0, j1]; a side marked cut is a tile
    // side where a halving ended it, so nothing of it lies beyond.
    struct Piece {
        std::size_t poly = 0;  // among large
        const CZandroPoly* shape = nullptr;
        std::unique_ptr<CZandroPoly> owned;
        int i0 = 0, i1 = 0, j0 = 0, j1 = 0;
        bool cutL = false, cutR = false, cutB = false, cutT = false;
    };
    struct Cut {
        std::size_t poly, tile;
        const CZandroPoly* shape;
        CZandroRect cell;
        std::vector<const CZandroPEdgeList*> voids;
        std::unique_ptr<CZandroPolyList> parts;
    };
    auto voidsNear = [](const CZandroPoly* p, long long x0, long long y0, long long x1, long long y1) {
        std::vector<const CZandroPEdgeList*> near;
        for (auto* v = p->GetFirstVoid(); v; v = p->GetNextVoid(v)) {
            const CZandroPEdgeList* c = p->GetVoid(v);
            const CZandroRect vb = Roomy(c->BBox());
            if (vb.maxX >= x0 && vb.minX <= x1 && vb.maxY >= y0 && vb.minY <= y1)
                near.push_back(c);
        }
        return near;
    };
    auto cutOut = [](const CZandroPoly* shape, const std::vector<const CZandroPEdgeList*>& voids,
                     const CZandroRect& cell) {
        auto* local = new CZandroPoly(shape->GetOutline()->Copy(CZandroPt(0, 0)), false);
        long long edges = local->GetOutline()->NumEdges() + 4;
        for (const CZandroPEdgeList* v : voids) {
            local->AddVoid(v->Copy(CZandroPt(0, 0)));
            edges += v->NumEdges();
        }
        CZandroPolyList whole;
        whole.Add(local);
        const CZandroPoly box(cell);
        return std::unique_ptr<CZandroPolyList>(whole.Intersection(&box, SideBySideDepthFor(edges)));
    };
    // Halving pays when cutting straight into each tile would read the outline more often than
    // the halvings read the whole piece.
    auto halve = [](const Piece& q) {
        const long long tiles = (long long)(q.i1 - q.i0 + 1) * (q.j1 - q.j0 + 1);
        if (tiles <= 2)
            return false;
        const long long outline = q.shape->GetOutline()->NumEdges();
        long long all = outline;
        for (auto* v = q.shape->GetFirstVoid(); v; v = q.shape->GetNextVoid(v))
            all += q.shape->GetVoid(v)->NumEdges();
        return (double)tiles * (double)outline > 2.0 * (double)all * std::log2((double)tiles);
    };
    std::vector<Cut> cuts;
    // The cuts of a piece into each tile it meets, as the piece stands.
    auto cutIntoTiles = [&](const Piece& q) {
        const int cols = q.i1 - q.i0 + 1;
        const std::size_t first = cuts.size();
        for (int j = q.j0; j <= q.j1; ++j)
            for (int i = q.i0; i <= q.i1; ++i) {
                const long long x0 = i == 0 ? (long long)g.box.minX - kPast : i == q.i0 && q.cutL ? g.X(i) - kPast : g.X(i);
                const long long x1 = i == g.kx - 1 ? (long long)g.box.maxX + kPast
                                     : i == q.i1 && q.cutR ? g.X(i + 1) + kPast
                                                           : g.X(i + 1);
                const long long y0 = j == 0 ? (long long)g.box.minY - kPast : j == q.j0 && q.cutB ? g.Y(j) - kPast : g.Y(j);
                const long long y1 = j == g.ky - 1 ? (long long)g.box.maxY + kPast
                                     : j == q.j1 && q.cutT ? g.Y(j + 1) + kPast
                                                           : g.Y(j + 1);
                cuts.push_back({q.poly,
                                (std::size_t)j * g.kx + i,
                                q.shape,
                                CZandroRect(clampInt(x0), clampInt(y0), clampInt(x1), clampInt(y1)),
                                {},
                                nullptr});
            }
        for (auto* v = q.shape->GetFirstVoid(); v; v = q.shape->GetNextVoid(v)) {
            const CZandroPEdgeList* c = q.shape->GetVoid(v);
            const CZandroRect vb = Roomy(c->BBox());
            const int vi0 = std::max(q.i0, g.Column(2LL * vb.minX)), vi1 = std::min(q.i1, g.Column(2LL * vb.maxX));
            const int vj0 = std::max(q.j0, g.Row(2LL * vb.minY)), vj1 = std::min(q.j1, g.Row(2LL * vb.maxY));
            for (int j = vj0; j <= vj1; ++j)
                for (int i = vi0; i <= vi1; ++i)
                    cuts[first + (std::size_t)(j - q.j0) * cols + (i - q.i0)].voids.push_back(c);
        }
    };
    std::vector<std::unique_ptr<Piece>> kept;  // the pieces cuts read, until they are made
    std::vector<std::unique_ptr<Piece>> level;
    for (std::size_t k = 0; k < large.size(); ++k) {
        auto q = std::make_unique<Piece>();
        const CZandroRect b = large[k]->BBox();
        q->poly = k;
        q->shape = large[k];
        q->i0 = g.Column(2LL * b.minX), q->i1 = g.Column(2LL * b.maxX);
        q->j0 = g.Row(2LL * b.minY), q->j1 = g.Row(2LL * b.maxY);
        level.push_back(std::move(q));
    }
    while (!level.empty()) {
        std::vector<std::unique_ptr<Piece>> halving;
        for (std::unique_ptr<Piece>& q : level) {
            if (halve(*q)) {
                halving.push_back(std::move(q));
            } else {
                cutIntoTiles(*q);
                kept.push_back(std::move(q));
            }
        }
        level.clear();
        // Each piece halved at the tile side nearest its middle, across its longer span.
        std::vector<std::unique_ptr<CZandroPolyList>> halves(2 * halving.size());
        ZandroParallelFor(halves.size(), [&](std::size_t k) {
            const Piece& q = *halving[k / 2];
            const bool right = k % 2;
            long long x0 = g.X(q.i0) - kPast, x1 = g.X(q.i1 + 1) + kPast;
            long long y0 = g.Y(q.j0) - kPast, y1 = g.Y(q.j1 + 1) + kPast;
            if (q.i1 - q.i0 >= q.j1 - q.j0)
                (right ? x0 : x1) = g.X((q.i0 + q.i1 + 1) / 2);
            else
                (right ? y0 : y1) = g.Y((q.j0 + q.j1 + 1) / 2);
            halves[k] = cutOut(q.shape, voidsNear(q.shape, x0, y0, x1, y1),
                               CZandroRect(clampInt(x0), clampInt(y0), clampInt(x1), clampInt(y1)));
        });
        for (std::size_t k = 0; k < halves.size(); ++k) {
            const Piece& q = *halving[k / 2];
            if (!halves[k])
                continue;
            const bool right = k % 2, across = q.i1 - q.i0 >= q.j1 - q.j0;
            const int mi = (q.i0 + q.i1 + 1) / 2, mj = (q.j0 + q.j1 + 1) / 2;
            // The half's span: its tiles of the piece's.
            const int hi0 = across && right ? mi : q.i0, hi1 = across && !right ? mi - 1 : q.i1;
            const int hj0 = !across && right ? mj : q.j0, hj1 = !across && !right ? mj - 1 : q.j1;
            if (halves[k]->IsMalformed())
                tile[(std::size_t)hj0 * g.kx + hi0].malformed = true;
            while (CZandroPoly* p = halves[k]->Pop()) {
                if (p->IsDegenerate()) {
                    delete p;
                    continue;
                }
                auto c = std::make_unique<Piece>();
                c->owned.reset(p);
                c->poly = q.poly;
                c->shape = p;
                const CZandroRect b = p->BBox();
                c->i0 = std::clamp(g.Column(2LL * b.minX), hi0, hi1);
                c->i1 = std::clamp(g.Column(2LL * b.maxX), c->i0, hi1);
                c->j0 = std::clamp(g.Row(2LL * b.minY), hj0, hj1);
                c->j1 = std::clamp(g.Row(2LL * b.maxY), c->j0, hj1);
                c->cutL = c->i0 == hi0 && (across && right ? true : q.cutL);
                c->cutR = c->i1 == hi1 && (across && !right ? true : q.cutR);
                c->cutB = c->j0 == hj0 && (!across && right ? true : q.cutB);
                c->cutT = c->j1 == hj1 && (!across && !right ? true : q.cutT);
                level.push_back(std::move(c));
            }
        }
    }
    ZandroParallelFor(cuts.size(), [&](std::size_t k) {
        Cut& c = cuts[k];
        c.parts = cutOut(c.shape, c.voids, c.cell);
    });
    // Tile by tile in the order of the polygons, a polygon's pieces in the order they were made.
    std::vector<std::size_t> order(cuts.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return cuts[a].poly != cuts[b].poly ? cuts[a].poly < cuts[b].poly : cuts[a].tile < cuts[b].tile;
    });
    for (std::size_t k : order) {
        Cut& c = cuts[k];
        if (!c.parts)
            continue;
        Tile& t = tile[c.tile];
        t.malformed = t.malformed || c.parts->IsMalformed();
        while (CZandroPoly* p = c.parts->Pop()) {
            if (p->IsDegenerate()) {
                delete p;
                continue;
            }
            t.pieces.push_back(p);
            t.polys.push_back(p);
            t.edges += EdgesOf(p);
        }
    }
}

// The polygons but for copies of one before them (the same outline, voids and polarity), in
// their order: a union holds a copy as it holds the first.
std::vector<const CZandroPoly*> Distinct(const std::vector<const CZandroPoly*>& polys)
{
    std::vector<const CZandroPoly*> kept;
    kept.reserve(polys.size());
    std::unordered_map<std::uint64_t, std::vector<const CZandroPoly*>> byKey;
    for (const CZandroPoly* p : polys) {
        const CZandroRect b = p->BBox();
        const CZandroPEdgeList* o = p->GetOutline();
        const CZandroPt first = o && !o->IsEmpty() ? o->GetFirstEdge()->GetStart() : CZandroPt(0, 0);
        std::uint64_t key = 1469598103934665603ULL;
        for (long long v : {(long long)b.minX, (long long)b.minY, (long long)b.maxX, (long long)b.maxY,
                            (long long)first.x, (long long)first.y, (long long)(o ? o->NumEdges() : 0),
                            (long long)p->NumVoids(), (long long)p->IsNeg()})
            key = (key ^ (std::uint64_t)v) * 1099511628211ULL;
        // Few look alike without being copies; past a few of those the rest are kept unasked.
        constexpr std::size_t kAsked = 8;
        std::vector<const CZandroPoly*>& same = byKey[key];
        if (std::none_of(same.begin(), same.end(), [&](const CZandroPoly* q) { return *q == *p; })) {
            if (same.size() < kAsked)
                same.push_back(p);
            kept.push_back(p);
        }
    }
    return kept;
}

// The union of one large group by tiles; false (nothing added) when tiles would not pay.
bool MergeByTiles(const std::vector<const CZandroPoly*>& all, long long edges, KeyedList& out, bool& malformed)
{
    const CZandroRect bounds = BoxOf(all);
    if (bounds.IsImploded())
        return false;
    const double w = std::max(1.0, (double)bounds.maxX - bounds.minX);
    const double h = std::max(1.0, (double)bounds.maxY - bounds.minY);
    const double tiles = (double)edges / kTileEdges;
    // About `tiles` tiles of the group's shape; a long narrow group gets one row (column) of
    // them, not as many tiles as its length would give at the height of one.
    const long most = std::max(1L, std::lround(tiles));
    const int kx = (int)std::clamp(std::min(std::lround(std::sqrt(tiles * w / h)), most), 1L, 256L);
    const int ky = (int)std::clamp(std::min(std::lround(tiles / kx), most), 1L, 256L);
    if (kx * ky < 2)
        return false;

    Grid g;
    std::vector<const CZandroPoly*> large;
    std::vector<Tile> tile;
    // Tiles of kx by ky; false when large polygons cover over half of them, which leaves little
    // for the tiles to do alone. Without a second row (column) a tile has no border there.
    // Polygons wider than a part of a tile (part: 8, 4 or 2) are merged with the borders.
    auto planPart = [&](int nx, int ny, int part, Grid& g, std::vector<const CZandroPoly*>& large,
                        std::vector<Tile>& tile, bool cut) {
        g = Grid();
        g.box = bounds;
        g.kx = nx;
        g.ky = ny;
        large.clear();
        tile.clear();
        tile.resize((std::size_t)nx * ny);
        const long long tw = ((long long)bounds.maxX - bounds.minX) / nx;
        const long long th = ((long long)bounds.maxY - bounds.minY) / ny;
        for (const CZandroPoly* p : all) {
            const CZandroRect b = p->BBox();
            const long long bw = (long long)b.maxX - b.minX, bh = (long long)b.maxY - b.minY;
            if ((nx > 1 && bw * part > tw) || (ny > 1 && bh * part > th)) {
                large.push_back(p);
                continue;
            }
            if (nx > 1)
                g.reachX = std::max(g.reachX, (bw + 1) / 2 + 1);
            if (ny > 1)
                g.reachY = std::max(g.reachY, (bh + 1) / 2 + 1);
            Tile& t = tile[(std::size_t)g.Row((long long)b.minY + b.maxY) * nx + g.Column((long long)b.minX + b.maxX)];
            t.polys.push_back(p);
            t.edges += EdgesOf(p);
        }
        const long long outside = 2 * kTileSlack + 2;
        // Where only a tile's own polygons reach, column by column and row by row.
        std::vector<long long> x0(nx), x1(nx), y0(ny), y1(ny);
        for (int i = 0; i < nx; ++i) {
            x0[i] = nx > 1 ? g.X(i) + g.reachX + kTileSlack : (long long)bounds.minX - outside;
            x1[i] = nx > 1 ? g.X(i + 1) - g.reachX - kTileSlack : (long long)bounds.maxX + outside;
        }
        for (int j = 0; j < ny; ++j) {
            y0[j] = ny > 1 ? g.Y(j) + g.reachY + kTileSlack : (long long)bounds.minY - outside;
            y1[j] = ny > 1 ? g.Y(j + 1) - g.reachY - kTileSlack : (long long)bounds.maxY + outside;
        }
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                Tile& t = tile[(std::size_t)j * nx + i];
                if (x0[i] < x1[i] && y0[j] < y1[j] && x0[i] > INT_MIN && y0[j] > INT_MIN && x1[i] < INT_MAX &&
                    y1[j] < INT_MAX)
                    t.deep = CZandroRect((int)x0[i], (int)y0[j], (int)x1[i], (int)y1[j]);
                else
                    t.deep.SetImploded();
            }
        if (cut) {
            // Copies of one polygon (shapes stacked at one point) are cut once: every copy in
            // every tile would make the cuts and the tiles' graphs grow with the square of them.
            CutLarge(g, Distinct(large), tile);
            large.clear();
        }
        // The tiles each large polygon's box meets, the columns and rows apart (a large polygon
        // meets few of many tiles).
        struct Met {
            CZandroRect box;
            int i0, i1, j0, j1;
        };
        std::vector<Met> spans;
        spans.reserve(large.size());
        std::vector<char> met(tile.size(), 0);
        for (const CZandroPoly* p : large) {
            const CZandroRect b = p->BBox();
            int i0 = nx, i1 = -1, j0 = ny, j1 = -1;
            for (int i = 0; i < nx; ++i)
                if ((long long)b.minX <= x1[i] && (long long)b.maxX >= x0[i])
                    i0 = std::min(i0, i), i1 = i;
            for (int j = 0; j < ny; ++j)
                if ((long long)b.minY <= y1[j] && (long long)b.maxY >= y0[j])
                    j0 = std::min(j0, j), j1 = j;
            spans.push_back({b, i0, i1, j0, j1});
            for (int j = j0; j <= j1; ++j)
                for (int i = i0; i <= i1; ++i)
                    met[(std::size_t)j * nx + i] = 1;
        }
        const std::size_t covered = (std::size_t)std::count(met.begin(), met.end(), 1);
        if (covered * 2 > tile.size())
            return false;
        // Each tile's boxes in the order of the polygons, once the plan stands.
        for (const Met& m : spans)
            for (int j = m.j0; j <= m.j1; ++j)
                for (int i = m.i0; i <= m.i1; ++i)
                    tile[(std::size_t)j * nx + i].large.push_back(m.box);
        return true;
    };
    // The smallest part of a tile up to a half whose larger polygons leave the plan standing:
    // on a board, traces of a few pad pitches are wider than an eighth of a tile, and as large
    // polygons they would meet every tile.
    auto planInto = [&](int nx, int ny, Grid& g, std::vector<const CZandroPoly*>& large, std::vector<Tile>& tile) {
        for (int part : {8, 4, 2})
            if (planPart(nx, ny, part, g, large, tile, false))
                return true;
        // Polygons that meet many tiles yet (a pour over the board, with a void round each pad)
        // go into the tiles in parts, each cut at its tile's sides.
        for (const CZandroPoly* p : large)
            if (p->IsNeg())
                return false;
        return planPart(nx, ny, 2, g, large, tile, true);
    };
    auto plan = [&](int nx, int ny) { return planInto(nx, ny, g, large, tile); };
    if (!plan(kx, ky))
        return false;

    // Shapes that join into long bands (rows of pads that touch) would cross every border
    // across them: the middle tile tells, and strips along the bands keep them whole. The middle
    // tile's graph goes first and serves that tile while the plan stands; the other tiles are
    // merged meanwhile (or after it, where its boxes make strips likely: the strips they suggest
    // are merged meanwhile then), and those not begun when it asks for strips are left.
    int wantX = 0, wantY = 0;  // the strips across and down the middle tile asks for
    std::atomic<bool> toStrips{false};
    bool stripsDone = false;  // merged beside the probe
    const std::size_t probedAt = kx > 1 && ky > 1 ? (std::size_t)(ky / 2) * kx + kx / 2 : SIZE_MAX;
    // Edges of what crosses the deep part of the middle tile, by the way it crosses.
    struct Crossing {
        long long across = 0, upDown = 0, sideways = 0;
    };
    auto tally = [&](Crossing& c, const CZandroRect& b, long long e) {
        const CZandroRect& d = tile[probedAt].deep;
        const bool x = b.minX <= d.minX || b.maxX >= d.maxX;
        const bool y = b.minY <= d.minY || b.maxY >= d.maxY;
        (x && y ? c.across : x ? c.sideways : c.upDown) += e;
    };
    // Whether such crossings ask for strips, and upright ones (columns) or level ones (rows).
    auto asksStrips = [&](const Crossing& c, bool& byColumns) {
        byColumns = false;
        if ((c.across + c.upDown + c.sideways) * 4 <= tile[probedAt].edges)
            return false;
        byColumns = c.upDown > 2 * (c.across + c.sideways);
        return byColumns || c.sideways > 2 * (c.across + c.upDown);
    };
    // Strips some sixteen shapes wide, so that most bands keep clear of their borders.
    auto strips = [&](double length, long long reach) {
        return (int)std::clamp<double>(length / (16.0 * (double)std::max(1LL, reach)), 2.0, (double)kx * ky);
    };
    auto probe = [&] {
        const Tile& middle = tile[probedAt];
        Crossing c;
        std::unique_ptr<CZandroPolyList> probed = middle.Graph();
        if (probed) {
            // Large polygons aside.
            for (auto* n = probed->GetFirst(); n; n = probed->GetNext(n)) {
                const CZandroPoly* p = n->Obj();
                if (p->IsDegenerate() || InsideDeep(middle.deep, p->GetOutline()->BBox()))
                    continue;
                long long e = p->GetOutline()->NumEdges();
                for (auto* v = p->GetFirstVoid(); v; v = p->GetNextVoid(v))
                    if (!InsideDeep(middle.deep, p->GetVoid(v)->BBox()))
                        e += p->GetVoid(v)->NumEdges();
                tally(c, p->BBox(), e);
            }
        }
        bool byColumns = false;
        if (asksStrips(c, byColumns)) {
            wantX = byColumns ? strips(w, g.reachX) : 1;
            wantY = byColumns ? 1 : strips(h, g.reachY);
            toStrips.store(true);
            return;
        }
        if (probed)
            tile[probedAt].Take(*probed);
    };
    // The probe's answer guessed from the middle tile's boxes joined where they share more than
    // a corner (shapes meeting along a side, as rows of pads that touch). Where strips are likely
    // the strips it guesses are merged beside the probe instead, kept where the probe asks for the
    // same strips. The guess orders the work, nothing else.
    auto stripsLikely = [&](bool& byColumns) {
        const std::vector<const CZandroPoly*>& polys = tile[probedAt].polys;
        const std::size_t n = polys.size();
        std::vector<CZandroRect> box(n);
        for (std::size_t i = 0; i < n; ++i)
            box[i] = polys[i]->BBox();
        std::vector<std::size_t> byLeft(n);
        std::iota(byLeft.begin(), byLeft.end(), std::size_t{0});
        std::sort(byLeft.begin(), byLeft.end(), [&](std::size_t a, std::size_t b) { return box[a].minX < box[b].minX; });
        CZandroDisjointSets sets(n);
        for (std::size_t k = 0; k < n; ++k) {
            const CZandroRect& a = box[byLeft[k]];
            for (std::size_t m = k + 1; m < n && box[byLeft[m]].minX <= a.maxX; ++m) {
                const CZandroRect& b = box[byLeft[m]];
                const bool xMeet = b.minX <= a.maxX && a.minX <= b.maxX, yMeet = b.minY <= a.maxY && a.minY <= b.maxY;
                const bool xOver = b.minX < a.maxX && a.minX < b.maxX, yOver = b.minY < a.maxY && a.minY < b.maxY;
                if ((xOver && yMeet) || (xMeet && yOver))
                    sets.Unite(byLeft[k], byLeft[m]);
            }
        }
        std::vector<CZandroRect> joined(n);
        std::vector<long long> edgesOf(n, 0);
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t r = sets.Find(i);
            if (edgesOf[r] == 0)
                joined[r] = box[i];
            else
                joined[r].Expand(box[i]);
            edgesOf[r] += std::max(1LL, EdgesOf(polys[i]));
        }
        Crossing c;
        for (std::size_t r = 0; r < n; ++r)
            if (edgesOf[r] > 0 && !InsideDeep(tile[probedAt].deep, joined[r]))
                tally(c, joined[r], edgesOf[r]);
        return asksStrips(c, byColumns);
    };
    // On the step threads, the first blocks of the border merge may go while tiles are still
    // being merged, on the guess that the border polygons make one group (kept where they do).
    std::unique_ptr<BlockMerge> early;
    std::vector<std::size_t> rest;  // the tiles but the middle one, block by block
    if (probedAt != SIZE_MAX && ZandroThreadCount() > 1 && !CZandroOneBorderGraph::Active()) {
        early = std::make_unique<BlockMerge>(g);
        for (std::size_t t : early->TileOrder())
            if (t != probedAt)
                rest.push_back(t);
    }
    if (probedAt == SIZE_MAX) {
        ZandroParallelFor(tile.size(), [&](std::size_t i) { tile[i].Merge(); });
    } else {
        // On one thread the tiles wait for the probe anyway.
        bool guessColumns = false;
        if (ZandroThreadCount() > 1 && stripsLikely(guessColumns)) {
            const int guessX = guessColumns ? strips(w, g.reachX) : 1;
            const int guessY = guessColumns ? 1 : strips(h, g.reachY);
            Grid sg;
            std::vector<const CZandroPoly*> slarge;
            std::vector<Tile> stile;
            const bool sok = planInto(guessX, guessY, sg, slarge, stile);
            // A strip's failure counts only where its strips are taken.
            std::vector<std::exception_ptr> failed(sok ? stile.size() : 0);
            ZandroParallelFor(1 + failed.size(), [&](std::size_t k) {
                if (k == 0) {
                    probe();
                    return;
                }
                try {
                    stile[k - 1].Merge();
                } catch (...) {
                    failed[k - 1] = std::current_exception();
                }
            });
            if (!toStrips.load()) {
                if (early) {
                    early->TileDone(probedAt, tile, toStrips);
                    ZandroParallelFor(rest.size(), [&](std::size_t k) {
                        tile[rest[k]].Merge();
                        early->TileDone(rest[k], tile, toStrips);
                    });
                } else {
                    ZandroParallelFor(tile.size() - 1, [&](std::size_t k) { tile[k < probedAt ? k : k + 1].Merge(); });
                }
            } else if (wantX == guessX && wantY == guessY) {
                if (!sok)
                    return false;
                for (const std::exception_ptr& f : failed)
                    if (f)
                        std::rethrow_exception(f);
                g = sg;
                large = std::move(slarge);
                tile = std::move(stile);
                stripsDone = true;
            }
        } else {
            ZandroParallelFor(tile.size(), [&](std::size_t k) {
                if (k == 0) {
                    probe();
                    if (early && !toStrips.load())
                        early->TileDone(probedAt, tile, toStrips);
                    return;
                }
                if (toStrips.load())
                    return;
                const std::size_t t = early ? rest[k - 1] : k <= probedAt ? k - 1 : k;
                tile[t].Merge();
                if (early)
                    early->TileDone(t, tile, toStrips);
            });
        }
        // Blocks merged early belong to tiles no longer kept.
        if (toStrips.load())
            early.reset();
        if (toStrips.load() && !stripsDone) {
            if (!plan(wantX, wantY))
                return false;
            ZandroParallelFor(tile.size(), [&](std::size_t i) { tile[i].Merge(); });
        }
    }

    // The borders and the large polygons merged again.
    std::vector<const CZandroPoly*> joint(large);
    // Each border polygon's tile and place in it.
    std::unordered_map<const CZandroPoly*, std::pair<std::size_t, std::size_t>> tileOf;
    bool bad = false;
    std::size_t borders = 0;
    for (std::size_t i = 0; i < tile.size(); ++i) {
        bad = bad || tile[i].malformed;
        borders += tile[i].border.size();
        joint.insert(joint.end(), tile[i].border.begin(), tile[i].border.end());
        for (std::size_t k = 0; k < tile[i].border.size(); ++k)
            tileOf.emplace(tile[i].border[k], std::make_pair(i, k));
    }
    KeyedList mine;
    if (!joint.empty()) {
        // Borders that never meet (those of strips lie far apart) are merged each in a graph of
        // their own, on the step threads; a group over many tiles (and no large polygon) by blocks.
        const std::vector<std::vector<const CZandroPoly*>> groups =
            g.kx > 1 && g.ky > 1 ? Groups(joint) : Bands(joint, g.ky == 1);
        std::vector<char> byBlocks(groups.size(), 0);
        if (g.kx > 1 && g.ky > 1 && !CZandroOneBorderGraph::Active())
            for (std::size_t i = 0; i < groups.size(); ++i) {
                std::vector<char> seen(tile.size(), 0);
                std::size_t tiles = 0;
                bool ofTiles = true;
                for (const CZandroPoly* p : groups[i]) {
                    auto at = tileOf.find(p);
                    if (at == tileOf.end()) {
                        ofTiles = false;
                        break;
                    }
                    tiles += seen[at->second.first] ? 0 : 1;
                    seen[at->second.first] = 1;
                }
                byBlocks[i] = ofTiles && tiles >= kBlocksFrom;
            }
        std::vector<std::unique_ptr<CZandroPolyList>> parts(groups.size());
        ZandroParallelFor(groups.size(), [&](std::size_t i) {
            if (byBlocks[i])
                return;
            const std::vector<const CZandroPoly*>& group = groups[i];
            long long groupEdges = 0;
            for (const CZandroPoly* p : group)
                groupEdges += EdgesOf(p);
            CZandroRect box = BoxOf(group);
            box.Expand(200);
            parts[i].reset(CZandroPolyList::MergeGraph(group.data(), group.size(), box, DepthFor(groupEdges)));
        });
        // Voids set aside deep in blocks, put back with the tiles' deep voids.
        std::vector<std::unique_ptr<CZandroPEdgeList>> blockVoids;
        for (std::size_t i = 0; i < groups.size(); ++i) {
            if (!byBlocks[i])
                continue;
            std::vector<std::vector<std::unique_ptr<CZandroPoly>>> cells(tile.size());
            if (early && groups[i].size() == borders) {
                // The group is every tile's border: the blocks merged early stand, and their
                // tiles' polygons are done with (freed tile by tile on the step threads).
                ZandroParallelFor(tile.size(), [&](std::size_t t) {
                    cells[t].reserve(early->MergedOver(t) ? 0 : tile[t].border.size());
                    for (CZandroPoly*& p : tile[t].border) {
                        if (early->MergedOver(t))
                            delete p;
                        else
                            cells[t].emplace_back(p);
                        p = nullptr;
                    }
                });
                early->Run(std::move(cells));
                parts[i] = early->Finish(blockVoids, bad);
                continue;
            }
            for (const CZandroPoly* p : groups[i]) {
                const auto [t, k] = tileOf.at(p);
                cells[t].emplace_back(tile[t].border[k]);
                tile[t].border[k] = nullptr;
            }
            parts[i] = MergeByBlocks(g, std::move(cells), blockVoids, bad);
        }
        std::unique_ptr<CZandroPolyList> joined = std::move(parts.front());
        bad = bad || joined->IsMalformed();
        for (std::size_t i = 1; i < parts.size(); ++i) {
            bad = bad || parts[i]->IsMalformed();
            joined->Concatenate(parts[i].get());
        }
        // Each deep void back into the joined polygon that holds it. A void set aside in a
        // block may hold an island whose own void was set aside below it (in a tile): the larger
        // goes back first, and the index learns each, so the smaller finds the island.
        CZandroContourIndex index(joined->BBox());
        for (auto* n = joined->GetFirst(); n; n = joined->GetNext(n))
            index.AddPoly(n->Obj());
        std::vector<std::unique_ptr<CZandroPEdgeList>> aside;
        for (Tile& t : tile)
            for (CZandroPEdgeList*& v : t.deepVoids) {
                aside.emplace_back(v);
                v = nullptr;
            }
        for (auto& v : blockVoids)
            aside.push_back(std::move(v));
        if (!blockVoids.empty()) {
            auto area = [](const CZandroRect& b) { return ((double)b.maxX - b.minX) * ((double)b.maxY - b.minY); };
            if (aside.size() < kDigitSortFrom) {
                StableSort(aside, [&](const auto& a, const auto& b) { return area(a->BBox()) > area(b->BBox()); });
            } else {
                // Largest first, ties as they come: the areas' keys taken once (not twice a
                // comparison, each from a void's box elsewhere in memory), turned over, sorted.
                std::vector<std::pair<std::uint64_t, std::size_t>> order(aside.size());
                constexpr std::size_t kRun = 1024;
                ZandroParallelFor((order.size() + kRun - 1) / kRun, [&](std::size_t r) {
                    for (std::size_t k = r * kRun; k < std::min(order.size(), (r + 1) * kRun); ++k)
                        order[k] = {~ZandroDoubleKey(area(aside[k]->BBox())), k};
                });
                std::uint64_t lo = UINT64_MAX, hi = 0;
                for (const auto& o : order)
                    lo = std::min(lo, o.first), hi = std::max(hi, o.first);
                ZandroStableRadixSort(order, ZandroBitsFor(hi - lo), [lo](const auto& o) { return o.first - lo; });
                std::vector<std::unique_ptr<CZandroPEdgeList>> sorted(aside.size());
                for (std::size_t k = 0; k < order.size(); ++k)
                    sorted[k] = std::move(aside[order[k].second]);
                aside.swap(sorted);
            }
        }
        // Each void's holder looked for on the step threads among the joined polygons as they
        // are. A void put back turns a look-up away from its polygon only for a point inside it,
        // so a void whose first edge's middle lies inside one put back before it is looked for
        // again in turn, when those before it are in. On one thread each is looked for in turn.
        const std::size_t n = aside.size();
        const bool ahead = ZandroThreadCount() > 1;
        std::vector<CZandroPoly*> found(n, nullptr);
        std::vector<char> again(n, ahead ? 0 : 1);
        // Voids that hold the middle of one after them; only those need be in the index.
        std::vector<std::atomic<char>> hit(ahead ? n : 0);
        std::vector<CZandroRect> boxes(ahead ? n : 0);
        std::vector<CZandroPt> mids(ahead ? n : 0);
        constexpr std::size_t kRun = 256;
        ZandroParallelFor(ahead ? (n + kRun - 1) / kRun : 0, [&](std::size_t r) {
            for (std::size_t k = r * kRun; k < std::min(n, (r + 1) * kRun); ++k) {
                boxes[k] = aside[k]->BBox();
                if (!aside[k]->IsEmpty())
                    mids[k] = aside[k]->GetFirstEdge()->MidPoint();
            }
        });
        const BoxGrid grid(boxes);
        ZandroParallelFor(ahead ? (n + kRun - 1) / kRun : 0, [&](std::size_t r) {
            for (std::size_t k = r * kRun; k < std::min(n, (r + 1) * kRun); ++k) {
                const CZandroPEdgeList* v = aside[k].get();
                if (v->IsEmpty())
                    continue;  // nothing holds it
                const CZandroPt mid = mids[k];
                grid.VisitBefore(mid, k, [&](std::size_t j) {
                    if (boxes[j].In(mid) && aside[j]->PointIn(mid, true) == Zandro_INSIDE) {
                        again[k] = 1;
                        if (!hit[j].load(std::memory_order_relaxed))
                            hit[j].store(1, std::memory_order_relaxed);
                    }
                });
                if (!again[k])
                    found[k] = index.FindContaining(v);
            }
        });
        for (std::size_t k = 0; k < n; ++k) {
            CZandroPoly* holder = again[k] ? index.FindContaining(aside[k].get()) : found[k];
            // A void with no polygon about it: one graph decides instead.
            if (!holder)
                return false;
            CZandroPEdgeList* v = aside[k].release();
            holder->AddVoid(v);
            // A void that holds no later void's middle changes no later look-up.
            if (!ahead || hit[k].load(std::memory_order_relaxed))
                index.AddVoid(holder, v);
        }
        for (auto* n = joined->GetFirst(); n; n = joined->GetNext(n))
            SortVoids(n->Obj());
        Take(*joined, mine);
    } else {
        for (Tile& t : tile)
            if (!t.deepVoids.empty())
                return false;
    }
    // The tiles' whole polygons with their keys, found tile by tile on the step threads.
    std::vector<KeyedList> doneOf(tile.size());
    ZandroParallelFor(tile.size(), [&](std::size_t i) {
        doneOf[i].reserve(tile[i].done.size());
        for (CZandroPoly*& p : tile[i].done) {
            std::unique_ptr<CZandroPoly> owned(p);
            p = nullptr;
            const OutlineKey k = owned->IsDegenerate() ? OutlineKey{} : KeyOf(owned->GetOutline());
            doneOf[i].push_back({k, std::move(owned)});
        }
    });
    for (KeyedList& d : doneOf)
        for (KeyedPoly& k : d)
            mine.push_back(std::move(k));
    for (KeyedPoly& k : mine)
        out.push_back(std::move(k));
    malformed = malformed || bad;
    return true;
}

KeyedList MergeOne(const std::vector<const CZandroPoly*>& polys, long long edges, bool& malformed)
{
    KeyedList out;
    CZandroRect box = BoxOf(polys);
    if (box.IsImploded())
        return out;
    box.Expand(200);
    std::unique_ptr<CZandroPolyList> r(CZandroPolyList::MergeGraph(polys.data(), polys.size(), box, SideBySideDepthFor(edges)));
    malformed = malformed || r->IsMalformed();
    Take(*r, out);
    return out;
}

// A group of one polygon with no voids and a plain convex outline: one graph gives it as itself
// after a loop's clean-up (other loops' links cut its edges only where that clean-up joins them
// again), started where the graph starts the loop. Null when it is not such a polygon.
std::unique_ptr<CZandroPoly> AsLone(const CZandroPoly* p)
{
    const CZandroPEdgeList* c = p->GetOutline();
    if (p->NumVoids() != 0 || p->IsNeg() || !c || !ZandroPlainConvexOutline(*c))
        return nullptr;
    std::vector<CZandroPt> pts;
    pts.reserve((std::size_t)c->NumEdges());
    for (auto* n = c->GetStart(); n; n = c->GetNext(n))
        pts.push_back(n->Obj()->GetStart());
    auto outline = std::make_unique<CZandroPEdgeList>(pts.data(), (int)pts.size());
    outline->Unsegment(5, 10);
    if (outline->IsBad())
        return nullptr;
    return std::make_unique<CZandroPoly>(outline.release(), false);
}
}  // namespace

CZandroGraphLoneOutlines::CZandroGraphLoneOutlines() { ++ZandroThisThread().graphLone; }
CZandroGraphLoneOutlines::~CZandroGraphLoneOutlines() { --ZandroThisThread().graphLone; }
bool CZandroGraphLoneOutlines::Active() { return ZandroThisThread().graphLone > 0; }

bool ZandroPlainConvexOutline(const CZandroPEdgeList& c)
{
    // The area last: an arc or a short edge answers sooner.
    if (c.NumEdges() < 3)
        return false;
    const double shortest = ZandroLongestFacet(10);
    // Every turn is to the left and under a half turn, so the direction's angle only grows and
    // the turns add up to a whole number of full turns: the times the angle passes zero, counted
    // exactly on the integer directions. One full turn is a convex outline.
    auto lowerHalf = [](long long x, long long y) { return y < 0 || (y == 0 && x < 0); };
    int wraps = 0;
    for (auto* n = c.GetStart(); n; n = c.GetNext(n)) {
        const CZandroPEdge* e = n->Obj();
        const auto* next = c.GetNext(n) ? c.GetNext(n) : c.GetStart();
        const CZandroPEdge* f = next->Obj();
        if (e->IsArc() || !(e->GetEnd() == f->GetStart()) || e->GetLength(false) < shortest)
            return false;
        const long long ux = (long long)e->GetEnd().x - e->GetStart().x, uy = (long long)e->GetEnd().y - e->GetStart().y;
        const long long vx = (long long)f->GetEnd().x - f->GetStart().x, vy = (long long)f->GetEnd().y - f->GetStart().y;
        const __int128 cross = (__int128)ux * vy - (__int128)uy * vx;
        if (cross <= 0)
            return false;
        // A left turn under a half turn passes angle zero exactly when it leaves the lower half
        // plane of directions for the upper one.
        if (lowerHalf(ux, uy) && !lowerHalf(vx, vy))
            ++wraps;
    }
    return wraps == 1 && c.Area() > 0.0;
}

CZandroOneBorderGraph::CZandroOneBorderGraph() { ++ZandroThisThread().oneBorderGraph; }
CZandroOneBorderGraph::~CZandroOneBorderGraph() { --ZandroThisThread().oneBorderGraph; }
bool CZandroOneBorderGraph::Active() { return ZandroThisThread().oneBorderGraph > 0; }

CZandroBlockVoidsInGraph::CZandroBlockVoidsInGraph() { ++ZandroThisThread().blockVoidsInGraph; }
CZandroBlockVoidsInGraph::~CZandroBlockVoidsInGraph() { --ZandroThisThread().blockVoidsInGraph; }
bool CZandroBlockVoidsInGraph::Active() { return ZandroThisThread().blockVoidsInGraph > 0; }
long long CZandroBlockVoidsInGraph::LeftOut() { return g_BlockVoidsLeftOut.load(std::memory_order_relaxed); }

CZandroOneGraphUnion::CZandroOneGraphUnion() { ++ZandroThisThread().oneGraph; }
CZandroOneGraphUnion::~CZandroOneGraphUnion() { --ZandroThisThread().oneGraph; }
bool CZandroOneGraphUnion::Active() { return ZandroThisThread().oneGraph > 0; }

CZandroPolyList* CZandroPolyList::MergeInTiles() const
{
    // Rectangles need neither tiles nor a graph where the sweep gives the graph's polygons.
    if (CZandroPolyList* rects = ZandroMergeRects(*this))
        return rects;
    if (CZandroOneGraphUnion::Active() || m_Box.IsImploded())
        return nullptr;
    std::vector<const CZandroPoly*> all;
    long long edges = 0, widest = 0;
    for (PN* n = GetFirst(); n; n = GetNext(n)) {
        if (n->Obj()->IsDegenerate())
            continue;
        all.push_back(n->Obj());
        edges += EdgesOf(n->Obj());
        widest = std::max<long long>(widest, n->Obj()->GetOutline() ? n->Obj()->GetOutline()->NumEdges() : 0);
        for (auto* v = n->Obj()->GetFirstVoid(); v; v = n->Obj()->GetNextVoid(v))
            widest = std::max<long long>(widest, n->Obj()->GetVoid(v)->NumEdges());
    }
    // A short list is one graph, but for its lone plain outlines when it has enough polygons.
    const bool oneGraph = edges < kTileMinEdges;
    if (oneGraph && (all.size() < kTileLoneFrom || CZandroGraphLoneOutlines::Active()))
        return nullptr;
    // So is a list that is mostly one contour (a star-shaped pour of many vertices): the tiles
    // would cut that contour once for every tile it crosses, each cut reading all of it, and one
    // graph of it is no slower than its tiles.
    if (2 * widest >= edges)
        return nullptr;

    // Small groups packed into units of about a tile's edges, near ones together; a group of
    // many tiles' edges is merged by tiles.
    struct Unit {
        std::vector<const CZandroPoly*> polys;
        long long edges = 0;
        bool tiled = false;
        KeyedList out;
        bool malformed = false;
    };
    std::vector<Unit> units;
    KeyedList all_out;
    {
        // The cells serve the split of a group that is the whole list as well.
        const GroupCells cells(all);
        auto groups = cells.Groups(false);
        if (groups.size() == 1 && edges < 4 * kTileEdges)
            return nullptr;
        // A lone plain outline needs no graph; the rest keep their groups.
        if (!CZandroGraphLoneOutlines::Active()) {
            std::vector<KeyedPoly> lones(groups.size());
            ZandroParallelFor((groups.size() + kLoneChunk - 1) / kLoneChunk, [&](std::size_t c) {
                for (std::size_t i = c * kLoneChunk; i < std::min(groups.size(), (c + 1) * kLoneChunk); ++i)
                    if (groups[i].size() == 1)
                        if ((lones[i].poly = AsLone(groups[i].front())))
                            lones[i].key = KeyOf(lones[i].poly->GetOutline());
            });
            std::size_t kept = 0;
            for (std::size_t i = 0; i < groups.size(); ++i) {
                if (lones[i].poly) {
                    edges -= EdgesOf(groups[i].front());
                    all_out.push_back(std::move(lones[i]));
                } else if (kept++ != i) {
                    groups[kept - 1] = std::move(groups[i]);
                }
            }
            groups.resize(kept);
        }
        // A group large enough for tiles is split where its polygons' circles keep apart (pads in
        // staggered rows whose boxes meet): the pieces need no tiles and no merge at the borders.
        if (!oneGraph) {
            std::vector<std::vector<const CZandroPoly*>> split;
            for (auto& group : groups) {
                long long e = 0;
                for (const CZandroPoly* p : group)
                    e += EdgesOf(p);
                if (e < 4 * kTileEdges) {
                    split.push_back(std::move(group));
                    continue;
                }
                // Groups keep the list's order, so one as long as the list is the list.
                for (auto& piece : group.size() == all.size() ? cells.Groups(true) : Groups(group, true))
                    split.push_back(std::move(piece));
            }
            groups = std::move(split);
        }
        if (oneGraph) {
            if (all_out.empty())
                return nullptr;
            // The rest in list order, as the one graph would take them.
            std::vector<char> taken(all.size(), 1);
            std::unordered_map<const CZandroPoly*, std::size_t> at;
            for (std::size_t i = 0; i < all.size(); ++i)
                at.emplace(all[i], i);
            for (const auto& group : groups)
                for (const CZandroPoly* p : group)
                    taken[at[p]] = 0;
            Unit rest;
            for (std::size_t i = 0; i < all.size(); ++i)
                if (!taken[i])
                    rest.polys.push_back(all[i]);
            rest.edges = edges;
            if (!rest.polys.empty())
                units.push_back(std::move(rest));
            groups.clear();
        }
        const double cellW = std::max(1.0, ((double)m_Box.maxX - m_Box.minX) / 16.0);
        const double cellH = std::max(1.0, ((double)m_Box.maxY - m_Box.minY) / 16.0);
        struct Placed {
            long long edges;
            int row, col;
            std::size_t at;
        };
        std::vector<Placed> order;
        for (std::size_t i = 0; i < groups.size(); ++i) {
            long long e = 0;
            for (const CZandroPoly* p : groups[i])
                e += EdgesOf(p);
            const CZandroRect b = BoxOf(groups[i]);
            const int row = (int)std::clamp((((double)b.minY + b.maxY) * 0.5 - m_Box.minY) / cellH, 0.0, 15.0);
            int col = (int)std::clamp((((double)b.minX + b.maxX) * 0.5 - m_Box.minX) / cellW, 0.0, 15.0);
            if (row % 2)
                col = 15 - col;  // a snake through the cells keeps neighbours together
            order.push_back({e, row, col, i});
        }
        std::stable_sort(order.begin(), order.end(), [](const Placed& a, const Placed& b) {
            return a.row != b.row ? a.row < b.row : a.col < b.col;
        });
        Unit packing;
        for (const Placed& pl : order) {
            auto& group = groups[pl.at];
            if (pl.edges >= 4 * kTileEdges) {
                Unit big;
                big.polys = std::move(group);
                big.edges = pl.edges;
                big.tiled = true;
                units.push_back(std::move(big));
                continue;
            }
            packing.polys.insert(packing.polys.end(), group.begin(), group.end());
            packing.edges += pl.edges;
            if (packing.edges >= kTileEdges) {
                units.push_back(std::move(packing));
                packing = Unit();
            }
        }
        if (!packing.polys.empty())
            units.push_back(std::move(packing));
    }
    if (units.size() == 1 && !units.front().tiled && all_out.empty())
        return nullptr;

    // The units of most edges first, so that no large one is left to the end.
    std::vector<std::size_t> largestFirst(units.size());
    std::iota(largestFirst.begin(), largestFirst.end(), std::size_t{0});
    std::stable_sort(largestFirst.begin(), largestFirst.end(),
                     [&](std::size_t a, std::size_t b) { return units[a].edges > units[b].edges; });
    ZandroParallelFor(units.size(), [&](std::size_t k) {
        Unit& u = units[largestFirst[k]];
        if (!u.tiled)
            u.out = MergeOne(u.polys, u.edges, u.malformed);
    });
    // A large group's tiles run on the step threads themselves.
    for (Unit& u : units)
        if (u.tiled && !MergeByTiles(u.polys, u.edges, u.out, u.malformed)) {
            u.out.clear();
            u.out = MergeOne(u.polys, u.edges, u.malformed);
        }

    bool malformed = false;
    for (Unit& u : units) {
        malformed = malformed || u.malformed;
        for (KeyedPoly& k : u.out)
            all_out.push_back(std::move(k));
    }
    std::unique_ptr<CZandroPolyList> result = InKeyOrder(all_out);
    if (malformed)
        result->SetMalformed();
    return result.release();
}

