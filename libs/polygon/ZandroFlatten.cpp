// Flattening of dark and clear polygons in drawing order, and the merge of large sets by
// sectors. The nesting counters are per thread, so two threads may flatten at once; the sectors
// of one merge are merged on the library's step threads, each carrying the caller's counters.
#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "libs/polygon/ZandroContourIndex.h"
#include "libs/polygon/ZandroDisjointSets.h"
#include "libs/polygon/ZandroEdgeTree.h"
#include "libs/polygon/ZandroFail.h"
#include "libs/polygon/ZandroPoly.h"
#include "libs/polygon/ZandroThreads.h"

namespace {
constexpr int kSectorThreshold = 10000;
constexpr int kPolysPerSector = 2000;
constexpr int kMaxNesting = 3;
// Room kept between a polygon and a sector's border, or a lone clear polygon and any other
// edge, so that no node of a graph could have joined them.
constexpr int kApart = 200;
// From this many edges on, clear polygons are united before they are subtracted, as a union by
// pieces takes them.
constexpr long long kClearUnionEdges = 20000;

// Raises a nesting counter for the life of a call, also when it throws.
class NestingGuard {
public:
    explicit NestingGuard(int& counter) : m_Counter(counter) { ++m_Counter; }
    ~NestingGuard() { --m_Counter; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
    int Level() const { return m_Counter; }

private:
    int& m_Counter;
};

using PolyList = CZandroPolyList::PolyList;

void DeletePolys(PolyList& l)
{
    while (CZandroPoly* p = l.PopObj())
        delete p;
}

void DeleteSectors(TZandroList<PolyList*>*& sectors)
{
    if (!sectors)
        return;
    while (PolyList* s = sectors->PopObj()) {
        DeletePolys(*s);
        delete s;
    }
    delete sectors;
    sectors = nullptr;
}

CZandroPt BoxCentre(const CZandroRect& b)
{
    return CZandroPt(ZTrunc(((double)b.minX + b.maxX) * 0.5), ZTrunc(((double)b.minY + b.maxY) * 0.5));
}

long long EdgeCount(const PolyList& l)
{
    long long e = 0;
    for (auto* n = l.GetStart(); n; n = l.GetNext(n)) {
        const CZandroPoly* p = n->Obj();
        e += p->GetOutline() ? p->GetOutline()->NumEdges() : 0;
        for (auto* v = p->GetFirstVoid(); v; v = p->GetNextVoid(v))
            e += p->GetVoid(v)->NumEdges();
    }
    return e;
}

std::vector<CZandroPoly*> TakeAll(PolyList& l)
{
    std::vector<CZandroPoly*> v;
    v.reserve((std::size_t)l.GetCount());
    while (CZandroPoly* p = l.PopObj())
        v.push_back(p);
    return v;
}

// work(i) for every i below count, on the step threads from least pieces on; fewer stay on the
// calling thread, where waking the threads would cost more than they save.
void StepsFrom(std::size_t least, std::size_t count, const std::function<void(std::size_t)>& work)
{
    if (count >= least) {
        ZandroParallelFor(count, work);
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
        work(i);
}

// The boxes of every edge of some polygons, grown by the room kept, in the cells of a grid:
// whether any edge comes near a box is asked of the cells the box covers only.
class EdgeBoxGrid {
public:
    explicit EdgeBoxGrid(const PolyList& polys)
    {
        std::vector<const CZandroPoly*> v;
        for (auto* n = polys.GetStart(); n; n = polys.GetNext(n))
            v.push_back(n->Obj());
        Build(v, false);
    }
    explicit EdgeBoxGrid(const std::vector<CZandroPoly*>& polys) { Build({polys.begin(), polys.end()}, false); }
    // Owners are contours instead: each polygon's outline, then its voids, counted on from 0.
    EdgeBoxGrid(const std::vector<CZandroPoly*>& polys, bool byContour)
    {
        Build({polys.begin(), polys.end()}, byContour);
    }
    // Any boxes, as given, each with its owner.
    EdgeBoxGrid(std::vector<CZandroRect> boxes, std::vector<std::uint32_t> owners)
        : m_Boxes(std::move(boxes)), m_Owner(std::move(owners))
    {
        m_All.SetImploded();
        for (const CZandroRect& b : m_Boxes)
            m_All.Expand(b);
        if (!m_Boxes.empty())
            Place();
    }

    // The contours numbered, those of degenerate polygons left out.
    std::size_t Contours() const { return m_Contours; }

    bool Near(const CZandroRect& q) const
    {
        bool hit = false;
        Visit(q, [&](std::uint32_t) {
            hit = true;
            return false;
        });
        return hit;
    }
    // fn(k) for the polygon (its place in the list given) of each edge near q, until fn says no.
    template <class Fn>
    void VisitNear(const CZandroRect& q, Fn&& fn) const
    {
        Visit(q, [&](std::uint32_t i) { return fn((std::size_t)m_Owner[i]); });
    }

private:
    void Build(const std::vector<const CZandroPoly*>& polys, bool byContour)
    {
        m_All.SetImploded();
        // Each contour's place among the boxes first, so that the boxes are gathered on the
        // step threads, some contours of about kChunk edges together.
        struct Contour {
            const CZandroPEdgeList* c;
            std::uint32_t who;
            std::size_t at;
        };
        constexpr std::size_t kChunk = 8192;
        std::vector<Contour> cs;
        std::vector<std::size_t> chunkFrom{0};
        std::size_t total = 0, chunkEdges = 0;
        auto contour = [&](const CZandroPEdgeList* c, std::uint32_t owner) {
            if (chunkEdges >= kChunk) {
                chunkFrom.push_back(cs.size());
                chunkEdges = 0;
            }
            cs.push_back({c, byContour ? (std::uint32_t)cs.size() : owner, total});
            total += (std::size_t)c->NumEdges();
            chunkEdges += (std::size_t)c->NumEdges();
        };
        for (std::uint32_t owner = 0; owner < polys.size(); ++owner) {
            const CZandroPoly* p = polys[owner];
            if (p->IsDegenerate())
                continue;
            contour(p->GetOutline(), owner);
            for (auto* v = p->GetFirstVoid(); v; v = p->GetNextVoid(v))
                contour(v->Obj(), owner);
        }
        chunkFrom.push_back(cs.size());
        m_Contours = cs.size();
        if (total == 0)
            return;
        m_Boxes.resize(total);
        m_Owner.resize(total);
        std::vector<CZandroRect> chunkAll(chunkFrom.size() - 1);
        ZandroParallelFor(chunkAll.size(), [&](std::size_t k) {
            CZandroRect& all = chunkAll[k];
            all.SetImploded();
            for (std::size_t i = chunkFrom[k]; i < chunkFrom[k + 1]; ++i) {
                std::size_t at = cs[i].at;
                for (auto* n = cs[i].c->GetStart(); n; n = cs[i].c->GetNext(n), ++at) {
                    CZandroRect b = n->Obj()->BBox();
                    b.Expand(kApart);
                    m_Boxes[at] = b;
                    m_Owner[at] = cs[i].who;
                    all.Expand(b);
                }
            }
        });
        for (const CZandroRect& all : chunkAll)
            m_All.Expand(all);
        Place();
    }

    void Place()
    {
        // About one edge a cell; coarser where long edges would sit in too many cells. The
        // boxes' cells are found on the step threads, and kept for the grid's side chosen.
        // The cells' entries are then counted and placed by bands of rows on the step threads
        // (a small grid in one band), each band going through the boxes that reach it in their
        // order, so that a cell lists its edges in order.
        const std::size_t n = m_Boxes.size();
        constexpr std::size_t kChunk = 8192;
        const std::size_t chunks = (n + kChunk - 1) / kChunk;
        const int threads = n >= 2 * kChunk ? ZandroThreadCount() : 1;
        m_Side = std::clamp((int)std::ceil(std::sqrt((double)n)), 1, 2048);
        std::unique_ptr<Span[]> spans(new Span[n]);
        std::vector<std::size_t> counted(chunks);
        int bands = 1, bandRows = m_Side;
        auto bandsOf = [&](const Span& s) { return std::make_pair(s.y0 / bandRows, s.y1 / bandRows); };
        // Chunk c's boxes that reach band b: reach[c * bands + b].
        std::vector<std::size_t> reach;
        for (;;) {
            SetCellSize();
            bands = std::min(m_Side, threads > 1 ? 2 * threads : 1);
            bandRows = (m_Side + bands - 1) / bands;
            reach.assign(bands > 1 ? chunks * (std::size_t)bands : 0, 0);
            StepsFrom(threads > 1 ? 2 : SIZE_MAX, chunks, [&](std::size_t c) {
                std::size_t entries = 0;
                std::size_t* r = bands > 1 ? reach.data() + c * (std::size_t)bands : nullptr;
                for (std::size_t i = c * kChunk; i < std::min(n, (c + 1) * kChunk); ++i) {
                    const Span s = spans[i] = Cells(m_Boxes[i]);
                    entries += (std::size_t)(s.x1 - s.x0 + 1) * (std::size_t)(s.y1 - s.y0 + 1);
                    if (r)
                        for (auto [b0, b1] = bandsOf(s); b0 <= b1; ++b0)
                            ++r[b0];
                }
                counted[c] = entries;
            });
            std::size_t entries = 0;
            for (std::size_t e : counted)
                entries += e;
            if (entries <= 8 * n || m_Side == 1)
                break;
            m_Side = std::max(1, m_Side / 2);
        }
        // Each band's boxes in their order: band b's are bandList[bandFrom[b] .. bandFrom[b + 1]).
        std::vector<std::uint32_t> bandList;
        std::vector<std::size_t> bandFrom((std::size_t)bands + 1, 0);
        if (bands > 1) {
            std::size_t at = 0;
            for (int b = 0; b < bands; ++b) {
                bandFrom[b] = at;
                for (std::size_t c = 0; c < chunks; ++c)
                    at += std::exchange(reach[c * bands + b], at);
            }
            bandFrom[bands] = at;
            bandList.resize(at);
            ZandroParallelFor(chunks, [&](std::size_t c) {
                std::size_t* r = reach.data() + c * (std::size_t)bands;
                for (std::size_t i = c * kChunk; i < std::min(n, (c + 1) * kChunk); ++i)
                    for (auto [b0, b1] = bandsOf(spans[i]); b0 <= b1; ++b0)
                        bandList[r[b0]++] = (std::uint32_t)i;
            });
        }
        // fn(box) for band's boxes, last first when backwards.
        auto eachOfBand = [&](int band, bool backwards, auto&& fn) {
            const std::size_t from = bands > 1 ? bandFrom[band] : 0, to = bands > 1 ? bandFrom[band + 1] : n;
            for (std::size_t k = 0; k < to - from; ++k) {
                const std::size_t at = backwards ? to - 1 - k : from + k;
                fn(bands > 1 ? (std::size_t)bandList[at] : at);
            }
        };
        auto inBand = [&](int band, const Span& s, auto&& fn) {
            const int y0 = std::max(s.y0, band * bandRows), y1 = std::min(s.y1, (band + 1) * bandRows - 1);
            for (int y = y0; y <= y1; ++y)
                for (int x = s.x0; x <= s.x1; ++x)
                    fn((std::size_t)y * m_Side + x);
        };
        // A band's rows are one run of cells.
        const std::size_t cells = (std::size_t)m_Side * m_Side;
        auto cellsOf = [&](int band) {
            const std::size_t rowCells = (std::size_t)m_Side;
            return std::make_pair(std::min(cells, (std::size_t)band * bandRows * rowCells),
                                  std::min(cells, (std::size_t)(band + 1) * bandRows * rowCells));
        };
        // m_Start[cell] counts the cell's entries, then sums them up to its own within the band.
        m_Start.assign(cells + 1, 0);
        std::vector<std::size_t> bandEntries((std::size_t)bands, 0);
        ZandroParallelFor((std::size_t)bands, [&](std::size_t band) {
            eachOfBand((int)band, false,
                       [&](std::size_t i) { inBand((int)band, spans[i], [&](std::size_t cell) { ++m_Start[cell]; }); });
            const auto [lo, hi] = cellsOf((int)band);
            std::uint32_t sum = 0;
            for (std::size_t c = lo; c < hi; ++c)
                m_Start[c] = sum += m_Start[c];
            bandEntries[band] = sum;
        });
        std::vector<std::uint32_t> bandBase((std::size_t)bands, 0);
        std::size_t total = 0;
        for (int b = 0; b < bands; ++b) {
            bandBase[b] = (std::uint32_t)total;
            total += bandEntries[b];
        }
        m_Items.resize(total);
        m_Start[cells] = (std::uint32_t)total;
        // Each cell's end, then its entries placed from the band's last box back, so that the
        // cell keeps the boxes' order and m_Start[cell] ends at the cell's first entry.
        ZandroParallelFor((std::size_t)bands, [&](std::size_t band) {
            const auto [lo, hi] = cellsOf((int)band);
            for (std::size_t c = lo; c < hi; ++c)
                m_Start[c] += bandBase[band];
            eachOfBand((int)band, true, [&](std::size_t i) {
                inBand((int)band, spans[i], [&](std::size_t cell) { m_Items[--m_Start[cell]] = (std::uint32_t)i; });
            });
        });
    }

    // fn(edge) for the edges whose boxes meet q (an edge once a cell it sits in), until fn says no.
    template <class Fn>
    void Visit(const CZandroRect& q, Fn&& fn) const
    {
        if (m_Boxes.empty() || !m_All.Intersect(q))
            return;
        bool more = true;
        Each(Cells(q), [&](std::size_t cell) {
            for (std::uint32_t k = m_Start[cell]; k < m_Start[cell + 1] && more; ++k)
                if (m_Boxes[m_Items[k]].Intersect(q))
                    more = fn(m_Items[k]);
        });
    }

    struct Span {
        int x0, y0, x1, y1;
    };
    void SetCellSize()
    {
        m_W = ((double)m_All.maxX - m_All.minX + 1.0) / m_Side;
        m_H = ((double)m_All.maxY - m_All.minY + 1.0) / m_Side;
    }
    // Clamped first, so that truncating is flooring: at or above 0, below the side.
    int Col(double x) const { return (int)std::clamp((x - m_All.minX) / m_W, 0.0, (double)(m_Side - 1)); }
    int Row(double y) const { return (int)std::clamp((y - m_All.minY) / m_H, 0.0, (double)(m_Side - 1)); }
    Span Cells(const CZandroRect& b) const { return {Col(b.minX), Row(b.minY), Col(b.maxX), Row(b.maxY)}; }
    template <class Fn>
    void Each(const Span& s, Fn&& fn) const
    {
        for (int y = s.y0; y <= s.y1; ++y)
            for (int x = s.x0; x <= s.x1; ++x)
                fn((std::size_t)y * m_Side + x);
    }

    std::vector<CZandroRect> m_Boxes;
    std::vector<std::uint32_t> m_Owner;
    CZandroRect m_All;
    int m_Side = 1;
    double m_W = 1.0, m_H = 1.0;
    std::vector<std::uint32_t> m_Start, m_Items;
    std::size_t m_Contours = 0;
};

// A graph's polygons by contour, numbered as EdgeBoxGrid(members, true) numbers them, where the
// graph holds some merged polygons (in their order) and then run polygons: the merged polygons'
// grid by contour, made for all of them, stands in for their part, so that their edges are not
// gathered and placed again. mergedTo gives each of its contours' place in the graph (SIZE_MAX
// for a polygon not in it). Edges near a box are visited in another order than one grid's.
class GraphEdges {
public:
    GraphEdges(const EdgeBoxGrid& merged, std::vector<std::size_t> mergedTo, const std::vector<CZandroPoly*>& runs)
        : m_Merged(merged), m_To(std::move(mergedTo)), m_Runs(runs, true)
    {
        for (std::size_t to : m_To)
            m_Offset += to != SIZE_MAX ? 1 : 0;
    }

    std::size_t Contours() const { return m_Offset + m_Runs.Contours(); }
    // fn(c) for the contour of each edge near q, until fn says no.
    template <class Fn>
    void VisitNear(const CZandroRect& q, Fn&& fn) const
    {
        bool more = true;
        m_Merged.VisitNear(q, [&](std::size_t c) { return m_To[c] == SIZE_MAX || (more = fn(m_To[c])); });
        if (more)
            m_Runs.VisitNear(q, [&](std::size_t c) { return fn(m_Offset + c); });
    }

private:
    const EdgeBoxGrid& m_Merged;
    std::vector<std::size_t> m_To;
    EdgeBoxGrid m_Runs;
    std::size_t m_Offset = 0;
};

// A polygon that is not lone takes the lone mark from every lone one within kApart of it, and
// each polygon so unmarked does the same in turn.
void UnmarkLonesNearOthers(const std::vector<CZandroPoly*>& ps, std::vector<char>& isLone)
{
    std::vector<CZandroRect> boxes;
    std::vector<std::uint32_t> owners;
    std::vector<std::size_t> frontier;
    for (std::size_t i = 0; i < ps.size(); ++i) {
        if (isLone[i]) {
            boxes.push_back(ps[i]->BBox());
            owners.push_back((std::uint32_t)i);
        } else if (!ps[i]->IsDegenerate()) {
            frontier.push_back(i);
        }
    }
    if (boxes.empty())
        return;
    const EdgeBoxGrid lones(std::move(boxes), std::move(owners));
    // Round by round: the lone ones near the last round's polygons are found on the step
    // threads, then unmarked; which ones are unmarked in the end does not depend on the order.
    constexpr std::size_t kChunk = 1024;
    while (!frontier.empty()) {
        std::vector<std::vector<std::size_t>> hits((frontier.size() + kChunk - 1) / kChunk);
        ZandroParallelFor(hits.size(), [&](std::size_t c) {
            for (std::size_t k = c * kChunk; k < std::min(frontier.size(), (c + 1) * kChunk); ++k) {
                CZandroRect b = ps[frontier[k]]->BBox();
                b.Expand(kApart);
                lones.VisitNear(b, [&](std::size_t j) {
                    if (isLone[j])
                        hits[c].push_back(j);
                    return true;
                });
            }
        });
        frontier.clear();
        for (const std::vector<std::size_t>& h : hits)
            for (std::size_t j : h)
                if (isLone[j]) {
                    isLone[j] = 0;
                    frontier.push_back(j);
                }
    }
}

// Where one graph meets a loop: its left-most edge end, lowest first.
std::pair<int, int> LeftKey(const CZandroPEdgeList* c)
{
    std::pair<int, int> k{INT_MAX, INT_MAX};
    for (auto* n = c->GetStart(); n; n = c->GetNext(n))
        k = std::min(k, std::make_pair(n->Obj()->BBox().minX, n->Obj()->BBox().minY));
    return k;
}

// A graph links each loop from its left-most point to the first edge on its left, and where the
// link lands near a vertex or a crossing it may move that by up to its node tolerance. So each
// void and run polygon (its left-most edge's height, with room) joins the owners of the edges its
// link could reach first (those in that band left of it, as far as the first edge across the
// whole band) unless that is one straight edge across the band and nothing else near it. Links
// landing on one edge in bands that overlap may land on one node, and the second then runs
// aslant: where any of them must join the edge's owner, or crosses a band with edges in it, all
// of them do. An upright straight edge of the board's outline is such an owner too: the items
// whose links must land on it are marked with it (outlineEdge), their bunch's frame reaching out
// to that edge so that its graph lands them where the one graph does. In a frame's graph a link
// whose first edge is in another bunch runs on to the frame's left side; where it would meet its
// own bunch's edges or land among the links on the outline on the way, it joins that owner too.
// False where the edges crowd a few heights so that the search would take too long, or a link
// may land on the outline where no frame can stand in for it.
// On a large layer one bunch of nearly all is the one graph again, with the frames' trees on top,
// and the threads gain nothing.
bool NearlyAllInOne(std::size_t biggest, std::size_t items) { return items >= 1000 && 4 * biggest > 3 * items; }

template <class ItemBox>
bool UniteAlongLinks(const CZandroPoly& board, const std::vector<const CZandroPEdgeList*>& voids,
                     const std::vector<CZandroPoly*>& runs, CZandroDisjointSets& sets, ItemBox&& itemBox,
                     std::vector<const CZandroPEdge*>& outlineEdge)
{
    constexpr double kRoom = 24.0;
    struct Seg {
        const CZandroPEdge* e;
        std::size_t who;  // SIZE_MAX for the outline
    };
    // Each contour's place among the edges first; the edges are gathered on the step threads.
    struct Part {
        const CZandroPEdgeList* c;
        std::size_t who, at;
    };
    std::vector<Part> parts;
    std::size_t total = 0;
    auto add = [&](const CZandroPEdgeList* c, std::size_t who) {
        parts.push_back({c, who, total});
        total += (std::size_t)c->NumEdges();
    };
    add(board.GetOutline(), SIZE_MAX);
    for (std::size_t k = 0; k < voids.size(); ++k)
        add(voids[k], k);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        add(runs[i]->GetOutline(), voids.size() + i);
        for (auto* v = runs[i]->GetFirstVoid(); v; v = runs[i]->GetNextVoid(v))
            add(runs[i]->GetVoid(v), voids.size() + i);
    }
    std::vector<Seg> segs(total);
    constexpr std::size_t kPartChunk = 512;
    ZandroParallelFor((parts.size() + kPartChunk - 1) / kPartChunk, [&](std::size_t ch) {
        for (std::size_t k = ch * kPartChunk; k < std::min(parts.size(), (ch + 1) * kPartChunk); ++k) {
            std::size_t at = parts[k].at;
            for (auto* n = parts[k].c->GetStart(); n; n = parts[k].c->GetNext(n))
                segs[at++] = {n->Obj(), parts[k].who};
        }
    });
    const std::size_t items = voids.size() + runs.size();
    outlineEdge.assign(items, nullptr);
    const CZandroRect all = board.BBox();
    const double y0 = all.minY, h = std::max(1.0, (double)all.maxY - all.minY);
    const std::size_t strips = std::clamp<std::size_t>((std::size_t)std::sqrt((double)segs.size()), 1, 4096);
    auto strip = [&](double y) {
        return (std::size_t)std::clamp((y - y0) * (double)strips / h, 0.0, (double)strips - 1.0);
    };
    // A bound on the work: the strips' entries and the edges the searches visit.
    const std::size_t budget = 256 * segs.size() + (1u << 20);
    // The rows' entries are counted, placed and sorted on the step threads, a chunk of edges at
    // a time (at most 256 chunks): each chunk's entries of a row after those of the chunks before.
    const std::size_t segChunk = std::max<std::size_t>(8192, (segs.size() + 255) / 256);
    const std::size_t segChunks = (segs.size() + segChunk - 1) / segChunk;
    std::vector<std::uint32_t> counts(segChunks * strips, 0);
    ZandroParallelFor(segChunks, [&](std::size_t ch) {
        std::uint32_t* count = counts.data() + ch * strips;
        for (std::size_t i = ch * segChunk; i < std::min(segs.size(), (ch + 1) * segChunk); ++i) {
            const CZandroRect& b = segs[i].e->BBox();
            for (std::size_t r = strip(b.minY - kRoom), last = strip(b.maxY + kRoom); r <= last; ++r)
                ++count[r];
        }
    });
    std::size_t work = 0;
    for (std::uint32_t c : counts)
        work += c;
    if (work > 16 * segs.size() + strips)
        return false;
    // Row r's entries are rowItems[rowStart[r] .. rowStart[r + 1]).
    std::vector<std::size_t> rowStart(strips + 1, 0), place(segChunks * strips);
    for (std::size_t r = 0; r < strips; ++r) {
        std::size_t at = rowStart[r];
        for (std::size_t ch = 0; ch < segChunks; ++ch) {
            place[ch * strips + r] = at;
            at += counts[ch * strips + r];
        }
        rowStart[r + 1] = at;
    }
    std::vector<std::uint32_t>().swap(counts);
    std::vector<std::uint32_t> rowItems(work);
    ZandroParallelFor(segChunks, [&](std::size_t ch) {
        std::size_t* at = place.data() + ch * strips;
        for (std::size_t i = ch * segChunk; i < std::min(segs.size(), (ch + 1) * segChunk); ++i) {
            const CZandroRect& b = segs[i].e->BBox();
            for (std::size_t r = strip(b.minY - kRoom), last = strip(b.maxY + kRoom); r <= last; ++r)
                rowItems[at[r]++] = (std::uint32_t)i;
        }
    });
    std::vector<std::size_t>().swap(place);
    // Each row by its edges' left ends, with the greatest right end so far, so that a search for
    // the edges left of some x that reach some way right stops where none of the rest does.
    std::vector<int> rowLeft(work), rowReach(work);
    constexpr std::size_t kRowChunk = 64;
    ZandroParallelFor((strips + kRowChunk - 1) / kRowChunk, [&](std::size_t c) {
        for (std::size_t r = c * kRowChunk; r < std::min(strips, (c + 1) * kRowChunk); ++r) {
            const std::size_t from = rowStart[r], to = rowStart[r + 1];
            std::sort(rowItems.begin() + (std::ptrdiff_t)from, rowItems.begin() + (std::ptrdiff_t)to,
                      [&](std::uint32_t a, std::uint32_t b) {
                          const int la = segs[a].e->BBox().minX, lb = segs[b].e->BBox().minX;
                          return la != lb ? la < lb : a < b;
                      });
            int reach = INT_MIN;
            for (std::size_t k = from; k < to; ++k) {
                rowLeft[k] = segs[rowItems[k]].e->BBox().minX;
                reach = std::max(reach, segs[rowItems[k]].e->BBox().maxX);
                rowReach[k] = reach;
            }
        }
    });
    auto rowSize = [&](std::size_t r) { return rowStart[r + 1] - rowStart[r]; };
    // fn(edge) for the edges of row r whose boxes start left of x, right to left, until fn says
    // no or no edge left reaches as far right as from (which fn may raise as it goes).
    auto leftOf = [&](std::size_t r, double x, const double& from, auto&& fn) {
        const auto lefts = rowLeft.begin() + (std::ptrdiff_t)rowStart[r];
        const std::size_t n = rowSize(r);
        for (std::size_t k = (std::size_t)(std::lower_bound(lefts, lefts + (std::ptrdiff_t)n, x) - lefts); k > 0;) {
            --k;
            if (rowReach[rowStart[r] + k] < from)
                return;
            if (!fn(rowItems[rowStart[r] + k]))
                return;
        }
    };
    work = 0;
    // x of a line edge over the band's heights lo..hi: its least and greatest; false when it
    // misses the band. An arc: its box, and it never spans the band.
    auto within = [](const CZandroPEdge* e, double lo, double hi, double& xmin, double& xmax, bool& spans) {
        const CZandroRect& b = e->BBox();
        if (b.maxY < lo || b.minY > hi)
            return false;
        spans = false;
        if (e->IsArc()) {
            xmin = b.minX;
            xmax = b.maxX;
            return true;
        }
        const double ax = e->GetStart().x, ay = e->GetStart().y, bx = e->GetEnd().x, by = e->GetEnd().y;
        if (ay == by) {
            xmin = std::min(ax, bx);
            xmax = std::max(ax, bx);
            return true;
        }
        const double t0 = std::clamp((lo - ay) / (by - ay), 0.0, 1.0), t1 = std::clamp((hi - ay) / (by - ay), 0.0, 1.0);
        const double xa = ax + (bx - ax) * t0, xb = ax + (bx - ax) * t1;
        xmin = std::min(xa, xb);
        xmax = std::max(xa, xb);
        spans = std::min(ay, by) <= lo && std::max(ay, by) >= hi;
        return true;
    };
    struct Cast {
        std::size_t who;
        double x, lo, hi, stop, stopEnd;
        std::size_t stopSeg;  // SIZE_MAX when nothing stops it
        bool needed;          // it must join the first edge's owner
        bool crowded;         // other edges lie in its band before that edge
    };
    // Each loop's link: where it starts and what lies in its band depend on the edges alone and
    // are found on the step threads, a block of loops at a time; the owners it meets are joined
    // after, in the loops' order, as one cast after another would join them.
    struct Loop {
        const CZandroPEdgeList* c;
        std::size_t who;
    };
    std::vector<Loop> loops;
    for (std::size_t k = 0; k < voids.size(); ++k)
        loops.push_back({voids[k], k});
    for (std::size_t i = 0; i < runs.size(); ++i) {
        loops.push_back({runs[i]->GetOutline(), voids.size() + i});
        for (auto* v = runs[i]->GetFirstVoid(); v; v = runs[i]->GetNextVoid(v))
            loops.push_back({runs[i]->GetVoid(v), voids.size() + i});
    }
    struct Probe {
        double x, lo, hi, stop, stopEnd;
        std::size_t stopSeg;  // SIZE_MAX when nothing stops it
        std::size_t work;  // twice the entries of the rows in its band
        bool alone, crowded;
        bool outline;  // it may reach the polygon's outline, which no bunch holds
        std::size_t bands = 1;  // on the first band of a loop, the loop's bands from it on
        std::vector<std::size_t> owners;  // of the edges where it may land
    };
    // A loop whose left-most vertices stand on one upright line (a rectangle's left side): the
    // graph's link leaves from the left node of its first edge by left end (x, then y), not from
    // anywhere along the side. Where no other contour and no other part of the loop comes within
    // kRoom of the side, nothing cuts it or moves its vertices, and that node is the vertex the
    // loop's own first edges leave from (any of the side's vertices where they leave from more
    // than one). Where other contours' edges come near, it may also be where they cut or touch
    // the side. The heights it may leave from (without room) in out, those whose bands overlap
    // as one; false where the band takes the whole side.
    auto SideBands = [&](const Part& part, double x, double lo, double hi,
                         std::vector<std::pair<double, double>>& out) {
        out.clear();
        if (std::fabs(x) >= 1e9 - kRoom || std::fabs(lo) >= 1e9 - kRoom || std::fabs(hi) >= 1e9 - kRoom)
            return false;
        const CZandroRect side((int)(x - kRoom), (int)(lo - kRoom), (int)(x + kRoom), (int)(hi + kRoom));
        auto inSide = [&](const CZandroPt& q) {
            return q.x >= side.minX && q.x <= side.maxX && q.y >= side.minY && q.y <= side.maxY;
        };
        // The loop's edges that leave the side, each keyed by the lower side of its box in the
        // graph, (int)(least y - 1).
        int bestKey = INT_MAX;
        double start = HUGE_VAL;
        bool ambiguous = false;
        for (auto* n = part.c->GetStart(); n; n = part.c->GetNext(n)) {
            const CZandroPEdge* e = n->Obj();
            const CZandroPt a = e->GetStart(), b = e->GetEnd();
            const bool aOn = a.x == x, bOn = b.x == x;
            if (!aOn && !bOn) {
                if (e->BBox().Intersect(side))
                    return false;  // another part of the loop near the side
                continue;
            }
            if (aOn)
                out.emplace_back(a.y, a.y);
            // The far end of an edge leaving the side lies away from it.
            if ((!aOn && inSide(a)) || (!bOn && inSide(b)))
                return false;
            const int key = (int)(std::min<double>(a.y, b.y) - 1.0);
            const double from = aOn && bOn ? std::min<double>(a.y, b.y) : aOn ? a.y : b.y;
            if (key < bestKey) {
                bestKey = key;
                start = from;
                ambiguous = false;
            } else if (key == bestKey && from != start) {
                ambiguous = true;
            }
        }
        std::sort(out.begin(), out.end());
        // Vertices of the side close together may be made one node.
        for (std::size_t i = 1; i < out.size(); ++i)
            if (out[i].first - out[i - 1].first <= kRoom)
                return false;
        // Other contours' edges near the side, by the rows over its heights near its x. The
        // search is bounded, as the whole side's band is not: past the bound the band takes it.
        constexpr std::size_t kMostCuts = 64, kMostVisits = 1024;
        bool near = false;
        std::vector<std::pair<double, double>> cuts;
        std::size_t visits = 0;
        const std::size_t first = part.at, last = part.at + (std::size_t)part.c->NumEdges();
        const double reach = side.minX;
        auto bounded = [&] { return cuts.size() <= kMostCuts && visits <= kMostVisits; };
        for (std::size_t r = strip(side.minY), end = strip(side.maxY); r <= end && bounded(); ++r)
            leftOf(r, (double)side.maxX + 1.0, reach, [&](std::uint32_t i) {
                ++visits;
                if (i >= first && i < last)
                    return bounded();
                const CZandroRect& b = segs[i].e->BBox();
                if (!b.Intersect(side))
                    return bounded();
                near = true;
                cuts.emplace_back(std::clamp<double>(b.minY, lo, hi), std::clamp<double>(b.maxY, lo, hi));
                return bounded();
            });
        if (!bounded())
            return false;
        if (!near && !ambiguous && start != HUGE_VAL) {
            out.assign(1, {start, start});
            return true;
        }
        out.insert(out.end(), cuts.begin(), cuts.end());
        std::sort(out.begin(), out.end());
        // Heights whose bands overlap make one band.
        std::size_t kept = 0;
        for (std::size_t i = 1; i < out.size(); ++i) {
            if (out[i].first - kRoom <= out[kept].second + kRoom)
                out[kept].second = std::max(out[kept].second, out[i].second);
            else
                out[++kept] = out[i];
        }
        out.resize(kept + 1);
        return true;
    };
    constexpr std::size_t kLoopChunk = 256;
    const std::size_t loopChunks = (loops.size() + kLoopChunk - 1) / kLoopChunk;
    std::vector<Probe> probes(loops.size());
    std::vector<std::vector<std::pair<double, double>>> sideBands(loops.size());
    // Where the link starts: the left-most vertices (an arc's, its box's left side).
    ZandroParallelFor(loopChunks, [&](std::size_t ch) {
        for (std::size_t k = ch * kLoopChunk; k < std::min(loops.size(), (ch + 1) * kLoopChunk); ++k) {
            Probe& p = probes[k];
            double x = HUGE_VAL, lo = HUGE_VAL, hi = -HUGE_VAL;
            auto at = [&](double px, double ylo, double yhi) {
                if (px < x) {
                    x = px;
                    lo = ylo;
                    hi = yhi;
                } else if (px == x) {
                    lo = std::min(lo, ylo);
                    hi = std::max(hi, yhi);
                }
            };
            const CZandroPEdgeList* c = loops[k].c;
            bool arcs = false;
            for (auto* n = c->GetStart(); n; n = c->GetNext(n)) {
                const CZandroPEdge* e = n->Obj();
                arcs = arcs || e->IsArc();
                if (e->IsArc())
                    at(e->BBox().minX, e->BBox().minY, e->BBox().maxY);
                else
                    at(e->GetStart().x, e->GetStart().y, e->GetStart().y);
            }
            p.x = x;
            p.work = 0;
            if (x == HUGE_VAL)
                continue;
            p.lo = lo - kRoom;
            p.hi = hi + kRoom;
            if (!arcs && hi - lo > 2 * kRoom && !SideBands(parts[k + 1], x, lo, hi, sideBands[k]))
                sideBands[k].clear();
            if (!sideBands[k].empty())
                continue;  // its bands' work is counted below
            for (std::size_t r = strip(p.lo), last = strip(p.hi); r <= last; ++r)
                p.work += 2 * rowSize(r);
        }
    });
    // A loop with heights on its side takes a band for each, one after another in its place.
    {
        std::size_t extra = 0;
        bool any = false;
        for (const auto& b : sideBands) {
            extra += b.empty() ? 0 : b.size() - 1;
            any = any || !b.empty();
        }
        if (any) {
            std::vector<Loop> allLoops;
            std::vector<Probe> all;
            allLoops.reserve(loops.size() + extra);
            all.reserve(loops.size() + extra);
            for (std::size_t k = 0; k < loops.size(); ++k) {
                if (sideBands[k].empty()) {
                    allLoops.push_back(loops[k]);
                    all.push_back(std::move(probes[k]));
                    continue;
                }
                for (std::size_t j = 0; j < sideBands[k].size(); ++j) {
                    Probe q = probes[k];
                    q.lo = sideBands[k][j].first - kRoom;
                    q.hi = sideBands[k][j].second + kRoom;
                    q.bands = j == 0 ? sideBands[k].size() : 0;
                    q.work = 0;
                    for (std::size_t r = strip(q.lo), last = strip(q.hi); r <= last; ++r)
                        q.work += 2 * rowSize(r);
                    allLoops.push_back(loops[k]);
                    all.push_back(std::move(q));
                }
            }
            loops.swap(allLoops);
            probes.swap(all);
        }
        std::vector<std::vector<std::pair<double, double>>>().swap(sideBands);
    }
    // The searches below stay within the bound on the work.
    for (const Probe& p : probes)
        work += p.work;
    if (work > budget)
        return false;
    auto search = [&](Probe& p, std::size_t who) {
        const double x = p.x, lo = p.lo, hi = p.hi;
        // The first edge across the whole band left of x stops every link from going further.
        // Each edge across it is in its first row; of those as far right, the first in the list.
        double stop = -HUGE_VAL, stopEnd = -HUGE_VAL;
        std::size_t stopSeg = SIZE_MAX;
        leftOf(strip(lo), x, stop, [&](std::uint32_t i) {
            double a, b;
            bool spans;
            if (within(segs[i].e, lo, hi, a, b, spans) && spans && b < x && (a > stop || (a == stop && i < stopSeg))) {
                stop = a;
                stopEnd = b;
                stopSeg = i;
            }
            return true;
        });
        const std::size_t stopWho = stopSeg == SIZE_MAX ? SIZE_MAX : segs[stopSeg].who;
        // Where the link may land: that edge, or one that ends in the band before it. A landing
        // on that edge alone, a straight one, with nothing else near, is cut away again with
        // nothing moved; else the owners of what lies there join the loop's.
        bool alone = stopSeg != SIZE_MAX && !segs[stopSeg].e->IsArc(), crowded = false;
        bool outline = false;
        p.owners.clear();
        const double nearStop = stop - kRoom;
        for (std::size_t r = strip(lo), last = strip(hi); r <= last && !outline; ++r)
            leftOf(r, x, nearStop, [&](std::uint32_t i) {
                double a, b;
                bool spans;
                if (segs[i].who == who || !within(segs[i].e, lo, hi, a, b, spans) || a >= x || b < nearStop)
                    return true;
                const bool isStop = a == stop && b == stopEnd && segs[i].who == stopWho;
                if (isStop)
                    return true;
                outline = segs[i].who == SIZE_MAX;
                if (outline)
                    return false;
                crowded = true;
                if (a <= stopEnd + kRoom)
                    alone = false;
                if (p.owners.empty() || p.owners.back() != segs[i].who)
                    p.owners.push_back(segs[i].who);
                return true;
            });
        // Once joined, an owner met again joins nothing: each once, in any order.
        std::sort(p.owners.begin(), p.owners.end());
        p.owners.erase(std::unique(p.owners.begin(), p.owners.end()), p.owners.end());
        p.stop = stop;
        p.stopEnd = stopEnd;
        p.stopSeg = stopSeg;
        p.alone = alone;
        p.crowded = crowded;
        p.outline = outline;
    };
    std::vector<Cast> casts;
    constexpr std::size_t kLoopBlock = 16 * kLoopChunk;
    for (std::size_t from = 0, to = 0; from < loops.size(); from = to) {
        // A loop's bands in one block.
        to = std::min(loops.size(), from + kLoopBlock);
        while (to < loops.size() && probes[to].bands == 0)
            ++to;
        ZandroParallelFor((to - from + kLoopChunk - 1) / kLoopChunk, [&](std::size_t ch) {
            for (std::size_t k = from + ch * kLoopChunk; k < std::min(to, from + (ch + 1) * kLoopChunk); ++k)
                if (probes[k].x != HUGE_VAL)
                    search(probes[k], loops[k].who);
        });
        for (std::size_t k = from; k < to;) {
            // Bunches only grow: once one holds nearly all, the caller takes the one graph anyway.
            if (NearlyAllInOne(sets.Largest(), items))
                return false;
            const std::size_t end = k + std::max<std::size_t>(1, probes[k].bands);
            if (probes[k].x == HUGE_VAL) {
                k = end;
                continue;
            }
            // The loop's link leaves from one of its bands: what any of them meets joins it (and
            // counts as met beyond it for all), and each band's landing is judged as a link's.
            const std::size_t who = loops[k].who;
            bool beyond = false;
            for (std::size_t j = k; j < end; ++j) {
                if (probes[j].outline)
                    return false;
                for (std::size_t o : probes[j].owners)
                    beyond = beyond || !sets.Same(who, o);
            }
            for (std::size_t j = k; j < end; ++j) {
                Probe& p = probes[j];
                for (std::size_t o : p.owners)
                    sets.Unite(who, o);
                casts.push_back({who, p.x, p.lo, p.hi, p.stop, p.stopEnd, p.stopSeg, !p.alone || beyond, p.crowded});
                std::vector<std::size_t>().swap(p.owners);
            }
            k = end;
        }
    }
    // Links on one edge, by the bottom of their bands: those whose bands overlap go together.
    std::vector<std::size_t> byStop;
    for (std::size_t k = 0; k < casts.size(); ++k)
        if (casts[k].stopSeg != SIZE_MAX)
            byStop.push_back(k);
    std::sort(byStop.begin(), byStop.end(), [&](std::size_t a, std::size_t b) {
        return casts[a].stopSeg != casts[b].stopSeg ? casts[a].stopSeg < casts[b].stopSeg : casts[a].lo < casts[b].lo;
    });
    // Bands of the links that land on the outline (bottom, top, owner), for the check below.
    std::vector<std::tuple<double, double, std::size_t>> outlineBands;
    for (std::size_t first = 0; first < byStop.size();) {
        const Cast& f = casts[byStop[first]];
        std::size_t last = first + 1;
        double top = f.hi;
        bool needed = f.needed, crowded = f.crowded;
        for (; last < byStop.size() && casts[byStop[last]].stopSeg == f.stopSeg && casts[byStop[last]].lo <= top;
             ++last) {
            top = std::max(top, casts[byStop[last]].hi);
            needed = needed || casts[byStop[last]].needed;
            crowded = crowded || casts[byStop[last]].crowded;
        }
        if (needed || (crowded && last - first > 1)) {
            const Seg& s = segs[f.stopSeg];
            if (s.who == SIZE_MAX) {
                // Only an upright line lands them at the same points on a frame's side.
                if (s.e->IsArc() || s.e->GetStart().x != s.e->GetEnd().x)
                    return false;
                for (std::size_t k = first; k < last; ++k)
                    outlineBands.emplace_back(casts[byStop[k]].lo, casts[byStop[k]].hi, casts[byStop[k]].who);
            }
            for (std::size_t k = first; k < last; ++k) {
                const Cast& c = casts[byStop[k]];
                if (s.who == SIZE_MAX) {
                    outlineEdge[c.who] = s.e;
                    sets.Unite(c.who, f.who);
                } else {
                    sets.Unite(c.who, s.who);
                }
            }
        }
        first = last;
    }
    std::sort(outlineBands.begin(), outlineBands.end());
    double longest = 0.0;
    for (const auto& [bottom, top, who] : outlineBands)
        longest = std::max(longest, top - bottom);
    // Until nothing more joins: each frame reaches from its own left side, or the outline's edge.
    for (int round = 0;; ++round) {
        if (round == 8 || NearlyAllInOne(sets.Largest(), items))
            return false;
        std::vector<CZandroRect> box(items);
        std::vector<double> left(items, HUGE_VAL);
        for (std::size_t i = 0; i < items; ++i)
            box[i].SetImploded();
        for (std::size_t i = 0; i < items; ++i) {
            const std::size_t r = sets.Find(i);
            box[r].Expand(itemBox(i));
            if (outlineEdge[i])
                left[r] = outlineEdge[i]->GetStart().x;
        }
        bool joined = false;
        for (const Cast& c : casts) {
            if (c.stopSeg == SIZE_MAX || segs[c.stopSeg].who == SIZE_MAX || sets.Same(c.who, segs[c.stopSeg].who))
                continue;
            const std::size_t r = sets.Find(c.who);
            const bool toOutline = left[r] != HUGE_VAL;
            const double frameLeft = toOutline ? left[r] : (double)box[r].minX - 2 * kApart;
            bool meets = false;
            if (toOutline) {
                auto b = std::lower_bound(outlineBands.begin(), outlineBands.end(),
                                          std::make_tuple(c.lo - longest, -HUGE_VAL, std::size_t{0}));
                for (; b != outlineBands.end() && std::get<0>(*b) <= c.hi && !meets; ++b)
                    meets = std::get<1>(*b) >= c.lo && sets.Same(std::get<2>(*b), c.who);
            }
            for (std::size_t row = strip(c.lo), last = strip(c.hi); row <= last && !meets; ++row) {
                work += rowSize(row);
                leftOf(row, c.x, frameLeft, [&](std::uint32_t i) {
                    double a, b;
                    bool spans;
                    meets = segs[i].who != SIZE_MAX && within(segs[i].e, c.lo, c.hi, a, b, spans) && a < c.x &&
                        b < c.stop - kRoom && b >= frameLeft && sets.Same(segs[i].who, c.who);
                    return !meets;
                });
            }
            if (work > 2 * budget)
                return false;
            if (meets) {
                sets.Unite(c.who, segs[c.stopSeg].who);
                joined = true;
            }
        }
        if (!joined)
            return true;
    }
}

// Takes out of their polygons the voids no other polygon of the list comes near (they come out
// of a merge of the list as they went in), for PutBackVoids to put back. edges holds the list's
// polygons by contour; setAside marks the contours taken out.
void SetAsideFarVoids(PolyList& polys, const GraphEdges& edges, std::vector<CZandroPEdgeList*>& aside,
                      std::vector<char>& setAside)
{
    setAside.assign(edges.Contours(), 0);
    // The polygons' boxes with the room kept, and every void with its contour's number.
    struct Void {
        CZandroPoly* poly;
        std::uint32_t who;  // the polygon's place among the boxes' owners
        CZandroPoly::VN* node;
        std::size_t contour;
    };
    std::vector<CZandroRect> boxes;
    std::vector<std::uint32_t> owners;
    std::vector<Void> voids;
    std::size_t contour = 0;
    for (auto* n = polys.GetStart(); n; n = polys.GetNext(n)) {
        CZandroPoly* p = n->Obj();
        if (p->IsDegenerate())
            continue;
        const std::uint32_t who = (std::uint32_t)boxes.size();
        CZandroRect b = p->BBox();
        b.Expand(kApart);
        boxes.push_back(b);
        owners.push_back(who);
        ++contour;  // the outline
        for (auto* v = p->GetVoids().GetStart(); v; v = p->GetVoids().GetNext(v))
            voids.push_back({p, who, v, contour++});
    }
    if (voids.empty())
        return;
    const EdgeBoxGrid near(std::move(boxes), std::move(owners));
    // A void set aside keeps 200 units of copper about it too, so that no clean-up of the merge
    // can take the copper that holds it. Whether each is so is found on the step threads; they
    // are taken out after, in their order.
    std::vector<char> alone(voids.size(), 0);
    constexpr std::size_t kChunk = 256;
    StepsFrom(8, (voids.size() + kChunk - 1) / kChunk, [&](std::size_t k) {
        for (std::size_t i = k * kChunk; i < std::min(voids.size(), (k + 1) * kChunk); ++i) {
            const Void& v = voids[i];
            const CZandroPEdgeList* c = v.node->Obj();
            bool far = !c->IsEmpty();
            if (far)
                near.VisitNear(c->BBox(), [&](std::size_t j) {
                    far = j == v.who;
                    return far;
                });
            if (far)
                edges.VisitNear(c->BBox(), [&](std::size_t j) {
                    far = j == v.contour;
                    return far;
                });
            alone[i] = far ? 1 : 0;
        }
    });
    for (std::size_t i = 0; i < voids.size(); ++i) {
        if (!alone[i])
            continue;
        setAside[voids[i].contour] = 1;
        voids[i].poly->GetVoids().Remove(voids[i].node);
        aside.push_back(voids[i].node->Obj());
        delete voids[i].node;
    }
}

// A dark run drawn over one merged polygon with holes (a board with its clearances), where no
// run polygon comes near the polygon's outline: each bunch of holes with the run polygons near
// them or over them is merged in a graph of its own, inside a frame of copper 400 units about the
// bunch, on the step threads. The frames' voids become the polygon's voids and anything else they
// give (islands in the holes) polygons of their own, in the order one graph gives them. graph
// holds the merged polygon first, then the run polygons. False, with nothing changed, where that
// does not hold. alongside, when given, runs on the step threads with the bunches (before them
// on one thread); it is not run where the bunches are not merged. edges holds graph's polygons
// by contour as they were before SetAsideFarVoids, which marked those it took in setAside.
bool MergeByHoles(PolyList& graph, std::size_t mergedCount, PolyList& result, bool& malformed,
                  const std::function<void()>& alongside, const GraphEdges& edges,
                  const std::vector<char>& setAside)
{
    std::vector<CZandroPoly*> runs;
    for (auto* n = graph.GetStart(); n; n = graph.GetNext(n))
        runs.push_back(n->Obj());
    if (mergedCount != 1 || runs.size() < 2 || runs.front()->IsDegenerate() || !runs.front()->HasVoids())
        return false;
    CZandroPoly* board = runs.front();
    runs.erase(runs.begin());
    std::vector<const CZandroPEdgeList*> voids;
    for (auto* v = board->GetFirstVoid(); v; v = board->GetNextVoid(v))
        voids.push_back(board->GetVoid(v));
    // Voids first, then run polygons, joined into bunches.
    const std::size_t nv = voids.size(), n = nv + runs.size();
    CZandroDisjointSets sets(n);
    auto unite = [&](std::size_t a, std::size_t b) { sets.Unite(a, b); };
    for (const CZandroPoly* r : runs)
        if (r->IsDegenerate())
            return false;
    // The merged polygon's contours come first in edges: 0 its outline, then its voids, of
    // which those left are numbered here from 1 on; the rest, and the run polygons', are passed.
    std::vector<std::size_t> boardContour(edges.Contours(), SIZE_MAX);
    for (std::size_t c = 1, k = 0; c < boardContour.size() && k < nv; ++c)
        if (!setAside[c])
            boardContour[c] = ++k;
    if (!boardContour.empty())
        boardContour[0] = 0;
    // The voids' and the run polygons' boxes, each in a grid made on the step threads.
    auto gridOf = [](std::size_t count, auto&& boxOf) {
        std::vector<CZandroRect> boxes(count);
        std::vector<std::uint32_t> owners(count);
        for (std::size_t i = 0; i < count; ++i) {
            boxes[i] = boxOf(i);
            owners[i] = (std::uint32_t)i;
        }
        return EdgeBoxGrid(std::move(boxes), std::move(owners));
    };
    const EdgeBoxGrid voidBoxes = gridOf(nv, [&](std::size_t k) { return voids[k]->BBox(); });
    const EdgeBoxGrid runBoxes = gridOf(runs.size(), [&](std::size_t i) { return runs[i]->BBox(); });
    // What each void and run polygon comes near, found on the step threads; the bunches these
    // make do not depend on the order they are joined in.
    std::vector<std::vector<std::size_t>> near(n);
    std::vector<char> seesOutline(n, 0);
    constexpr std::size_t kNearChunk = 256;
    ZandroParallelFor((n + kNearChunk - 1) / kNearChunk, [&](std::size_t ch) {
        for (std::size_t who = ch * kNearChunk; who < std::min(n, (ch + 1) * kNearChunk); ++who) {
            std::vector<std::size_t>& to = near[who];
            auto add = [&](std::size_t j) {
                if (to.empty() || to.back() != j)
                    to.push_back(j);
            };
            const CZandroRect b = who < nv ? voids[who]->BBox() : runs[who - nv]->BBox();
            edges.VisitNear(b, [&](std::size_t s) {
                const std::size_t c = boardContour[s];
                if (c == 0)
                    seesOutline[who] = 1;
                else if (c != SIZE_MAX)
                    add(c - 1);
                return !seesOutline[who];
            });
            if (seesOutline[who] || who < nv)
                continue;
            // A run polygon over a void, if far from its edges, still belongs with it.
            voidBoxes.VisitNear(b, [&](std::size_t k) {
                add(k);
                return true;
            });
            CZandroRect grown = b;
            grown.Expand(kApart);
            runBoxes.VisitNear(grown, [&](std::size_t j) {
                add(nv + j);
                return true;
            });
        }
    });
    for (std::size_t who = 0; who < n; ++who) {
        if (seesOutline[who])
            return false;
        for (std::size_t j : near[who])
            unite(who, j);
    }
    std::vector<std::vector<std::size_t>>().swap(near);
    auto itemBox = [&](std::size_t i) { return i < nv ? voids[i]->BBox() : runs[i - nv]->BBox(); };
    std::vector<const CZandroPEdge*> outlineEdge;
    if (!UniteAlongLinks(*board, voids, runs, sets, itemBox, outlineEdge))
        return false;
    struct Bunch {
        std::vector<std::size_t> voids, runs;
        CZandroRect frame;
        const CZandroPEdge* side = nullptr;  // the outline's edge its frame reaches to
        std::unique_ptr<CZandroPolyList> out;
    };
    std::vector<Bunch> bunches;
    std::vector<std::size_t> at(n, SIZE_MAX);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t r = sets.Find(i);
        if (at[r] == SIZE_MAX) {
            // Every bunch holds a void: a void comes before the run polygons in the order.
            if (r >= nv)
                return false;
            at[r] = bunches.size();
            bunches.emplace_back();
            bunches.back().frame.SetImploded();
        }
        Bunch& b = bunches[at[r]];
        (i < nv ? b.voids : b.runs).push_back(i < nv ? i : i - nv);
        b.frame.Expand(itemBox(i));
        if (outlineEdge[i]) {
            if (b.side && b.side != outlineEdge[i])
                return false;
            b.side = outlineEdge[i];
        }
    }
    std::size_t biggest = 0;
    for (const Bunch& b : bunches)
        biggest = std::max(biggest, b.voids.size() + b.runs.size());
    if (NearlyAllInOne(biggest, n))
        return false;
    CZandroPEdgeList* outline = board->GetOutline();
    // The links cut the outline's upright edge, and the one graph then starts the outline's loop
    // at that edge's lower end. Taken only where that end is the outline's lowest left-most
    // vertex, the edge runs down to it, and it and the edge after it are long, with the links far
    // above that end: there the loop's first long edge leaves that vertex.
    const CZandroPEdge* side = nullptr;
    CZandroPEdgeList::LN* startAt = nullptr;
    for (const Bunch& b : bunches) {
        if (b.side && side && b.side != side)
            return false;
        side = b.side ? b.side : side;
    }
    constexpr double kLong = 10000.0;
    if (side) {
        CZandroPt lowest = outline->GetFirstEdge()->GetStart();
        for (auto* e = outline->GetStart(); e; e = outline->GetNext(e)) {
            const CZandroPt& q = e->Obj()->GetStart();
            if (q.x < lowest.x || (q.x == lowest.x && q.y < lowest.y))
                lowest = q;
            if (e->Obj() == side)
                startAt = outline->GetNext(e) ? outline->GetNext(e) : outline->GetStart();
        }
        if (!startAt || !(side->GetEnd() == lowest) || side->GetStart().y <= side->GetEnd().y ||
            side->GetLength(false) <= kLong || startAt->Obj()->GetLength(false) <= kLong)
            return false;
    }
    std::size_t sideChecks = 0;
    bool nearOutline = false;
    for (Bunch& b : bunches) {
        b.frame.Expand(2 * kApart);
        if (b.side) {
            // Its left side on the outline's upright edge, which runs on past both its corners;
            // no other edge of the outline comes near it.
            const CZandroRect& s = b.side->BBox();
            b.frame.minX = s.minX;
            if (s.minY > b.frame.minY - kApart || s.maxY < b.frame.maxY + kApart ||
                (double)b.frame.minY - s.minY <= kLong)
                return false;
            sideChecks += (std::size_t)outline->NumEdges();
            if (sideChecks > (1u << 22))
                return false;
            for (auto* e = outline->GetStart(); e; e = outline->GetNext(e)) {
                CZandroRect q = e->Obj()->BBox();
                q.Expand(kApart);
                if (e->Obj() != b.side && q.Intersect(b.frame))
                    return false;
            }
            continue;
        }
        edges.VisitNear(b.frame, [&](std::size_t c) {
            nearOutline = nearOutline || c == 0;
            return !nearOutline;
        });
        if (nearOutline)
            return false;
    }
    // Each graph over the tree of the one graph of them all, so that its cells, and with them
    // the order in which crossings are met and snapped, are those of that graph.
    CZandroRect tree = CZandroPolyList::ComputeBBox(graph);
    tree.Expand(800);
    // The bunches of most edges first, so that no large one is left to the end.
    std::vector<std::pair<long long, std::size_t>> largestFirst(bunches.size());
    for (std::size_t i = 0; i < bunches.size(); ++i) {
        long long e = 0;
        for (std::size_t k : bunches[i].voids)
            e += voids[k]->NumEdges();
        for (std::size_t k : bunches[i].runs) {
            const CZandroPoly* r = runs[k];
            e += r->GetOutline() ? r->GetOutline()->NumEdges() : 0;
            for (auto* v = r->GetFirstVoid(); v; v = r->GetNextVoid(v))
                e += r->GetVoid(v)->NumEdges();
        }
        largestFirst[i] = {-e, i};
    }
    std::stable_sort(largestFirst.begin(), largestFirst.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const std::size_t first = alongside ? 1 : 0;
    ZandroParallelFor(first + bunches.size(), [&](std::size_t k) {
        if (k < first) {
            alongside();
            return;
        }
        const std::size_t i = largestFirst[k - first].second;
        Bunch& b = bunches[i];
        const CZandroRect& f = b.frame;
        const CZandroPt corners[4] = {{f.minX, f.minY}, {f.maxX, f.minY}, {f.maxX, f.maxY}, {f.minX, f.maxY}};
        CZandroPoly frame(corners, 4);
        for (std::size_t k : b.voids)
            frame.AddVoid(voids[k]->Copy(CZandroPt(0, 0)));
        std::vector<const CZandroPoly*> polys{&frame};
        for (std::size_t k : b.runs)
            polys.push_back(runs[k]);
        b.out.reset(CZandroPolyList::MergeGraph(polys.data(), polys.size(), tree, 6));
    });
    // The frame comes back as it went in, holding the bunch's voids.
    std::vector<CZandroPoly*> frames(bunches.size(), nullptr);
    for (std::size_t i = 0; i < bunches.size(); ++i) {
        for (auto* p = bunches[i].out->GetFirst(); p; p = bunches[i].out->GetNext(p)) {
            const CZandroPoly* q = p->Obj();
            if (!q->IsDegenerate() && q->GetOutline()->NumEdges() == 4 && q->GetOutline()->BBox() == bunches[i].frame) {
                if (frames[i])
                    return false;
                frames[i] = p->Obj();
            }
        }
        if (!frames[i])
            return false;
    }
    std::vector<std::pair<std::pair<int, int>, CZandroPEdgeList*>> newVoids;
    std::vector<std::pair<std::pair<int, int>, CZandroPoly*>> polys;
    if (startAt)
        outline->GetList().SetHead(startAt);
    for (std::size_t i = 0; i < bunches.size(); ++i) {
        malformed = malformed || bunches[i].out->IsMalformed();
        while (CZandroPoly* p = bunches[i].out->Pop()) {
            if (p != frames[i]) {
                polys.emplace_back(p->IsDegenerate() ? std::make_pair(INT_MIN, INT_MIN) : LeftKey(p->GetOutline()), p);
                continue;
            }
            while (CZandroPEdgeList* v = p->GetVoids().PopObj())
                newVoids.emplace_back(LeftKey(v), v);
            delete p;
        }
    }
    auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
    std::stable_sort(newVoids.begin(), newVoids.end(), byKey);
    // The old voids and the run polygons are deleted on the step threads.
    std::vector<CZandroPoly*> gone;
    std::vector<CZandroPEdgeList*> oldVoids;
    gone.reserve((std::size_t)graph.GetCount());
    oldVoids.reserve((std::size_t)board->NumVoids());
    while (CZandroPoly* p = graph.PopObj())
        if (p != board)
            gone.push_back(p);
    while (CZandroPEdgeList* v = board->GetVoids().PopObj())
        oldVoids.push_back(v);
    constexpr std::size_t kGoneChunk = 256;
    const std::size_t voidChunks = (oldVoids.size() + kGoneChunk - 1) / kGoneChunk;
    ZandroParallelFor(voidChunks + (gone.size() + kGoneChunk - 1) / kGoneChunk, [&](std::size_t k) {
        if (k < voidChunks) {
            for (std::size_t i = k * kGoneChunk; i < std::min(oldVoids.size(), (k + 1) * kGoneChunk); ++i)
                delete oldVoids[i];
            return;
        }
        k -= voidChunks;
        for (std::size_t i = k * kGoneChunk; i < std::min(gone.size(), (k + 1) * kGoneChunk); ++i)
            delete gone[i];
    });
    for (auto& v : newVoids)
        board->AddVoid(v.second);
    polys.emplace_back(LeftKey(board->GetOutline()), board);
    std::stable_sort(polys.begin(), polys.end(), byKey);
    for (auto& p : polys)
        result.Add(p.second);
    return true;
}

}  // namespace

CZandroWholeSectorMerge::CZandroWholeSectorMerge() { ++ZandroThisThread().wholeSectorMerge; }
CZandroWholeSectorMerge::~CZandroWholeSectorMerge() { --ZandroThisThread().wholeSectorMerge; }
bool CZandroWholeSectorMerge::Active() { return ZandroThisThread().wholeSectorMerge > 0; }

CZandroHolesInOneGraph::CZandroHolesInOneGraph() { ++ZandroThisThread().holesInOneGraph; }
CZandroHolesInOneGraph::~CZandroHolesInOneGraph() { --ZandroThisThread().holesInOneGraph; }
bool CZandroHolesInOneGraph::Active() { return ZandroThisThread().holesInOneGraph > 0; }

Zandro_ORIENTATION CZandroPolyList::DetermineOrientationAndBBox(PolyList& polys, CZandroRect& box)
{
    box = ComputeBBox(polys);
    const int n = polys.GetCount();
    if (n == 0)
        return Zandro_NEITHER;
    int vertical = 0, horizontal = 0;
    for (auto* p = polys.GetStart(); p; p = polys.GetNext(p)) {
        const Zandro_ORIENTATION o = p->Obj()->Orientation();
        if (o == Zandro_VERTICAL)
            ++vertical;
        else if (o == Zandro_HORIZONTAL)
            ++horizontal;
    }
    if ((double)vertical / n >= 0.6)
        return Zandro_VERTICAL;
    if ((double)horizontal / n >= 0.6)
        return Zandro_HORIZONTAL;
    return Zandro_NEITHER;
}

int CZandroPolyList::MakeSectorBBoxes(PolyList& polys, CZandroRect*& rects)
{
    int n = polys.GetCount() / kPolysPerSector + 1;
    if (n < 4)
        n = 4;
    CZandroRect B;
    const Zandro_ORIENTATION o = DetermineOrientationAndBBox(polys, B);
    if (o == Zandro_VERTICAL || o == Zandro_HORIZONTAL) {
        rects = new CZandroRect[n];
        const bool vert = o == Zandro_VERTICAL;
        const long long lo = vert ? B.minX : B.minY, hi = vert ? B.maxX : B.maxY;
        const long long step = (hi - lo) / n;
        long long at = lo;
        for (int i = 0; i < n; ++i) {
            const long long end = i == n - 1 ? hi : at + step;
            rects[i] =
                vert ? CZandroRect((int)at, B.minY, (int)end, B.maxY) : CZandroRect(B.minX, (int)at, B.maxX, (int)end);
            at = end + 1;
        }
        return n;
    }
    const int k = n < 7 ? 2 : n <= 12 ? 3 : n <= 20 ? 4 : n <= 30 ? 5 : 6;
    rects = new CZandroRect[k * k];
    const long long sx = ((long long)B.maxX - B.minX) / k, sy = ((long long)B.maxY - B.minY) / k;
    int idx = 0;
    long long x = B.minX;
    for (int c = 0; c < k; ++c) {
        const long long xe = c == k - 1 ? B.maxX : x + sx;
        long long y = B.minY;
        for (int r = 0; r < k; ++r) {
            const long long ye = r == k - 1 ? B.maxY : y + sy;
            rects[idx++] = CZandroRect((int)x, (int)y, (int)xe, (int)ye);
            y = ye + 1;
        }
        x = xe + 1;
    }
    return k * k;
}

TZandroList<PolyList*>* CZandroPolyList::MakeSectorLists(PolyList& polys)
{
    if (polys.GetCount() < kSectorThreshold)
        return nullptr;
    CZandroRect* rects = nullptr;
    const int n = MakeSectorBBoxes(polys, rects);
    auto* sectors = new TZandroList<PolyList*>;
    std::vector<PolyList*> byIndex;
    for (int i = 0; i < n; ++i) {
        byIndex.push_back(new PolyList);
        sectors->Add(byIndex.back());
    }
    while (auto* node = polys.GetStart()) {
        polys.Remove(node);
        const CZandroPt c = BoxCentre(node->Obj()->BBox());
        int at = n - 1;
        for (int i = 0; i < n; ++i)
            if (rects[i].In(c)) {
                at = i;
                break;
            }
        byIndex[at]->Add(node);
    }
    delete[] rects;
    return sectors;
}

void CZandroPolyList::SectorMergeAbort(TZandroList<PolyList*>*& sectors, PolyList& polys)
{
    DeleteSectors(sectors);
    DeletePolys(polys);
}

PolyList* CZandroPolyList::MergePolyList(PolyList* polys)
{
    if (!polys || polys->IsEmpty())
        return nullptr;
    CZandroRect area = ComputeBBox(*polys);
    if (area.IsImploded()) {
        DeletePolys(*polys);
        return nullptr;
    }
    area.Expand(800);
    ReAllocateTrees(6, area);
    try {
        if (m_bContainsNeg)
            AddMixedEdges(polys);
        else
            AddPosEdges(polys);
        // Deleted whole below: taking a loop's edges need not take each out of its node's
        // slots (for a node of many, each removal moved all after it).
        if (m_pEdgeTree)
            m_pEdgeTree->GoesAfterItsLoops();
        InternalMerge(false);
    } catch (...) {
        DeleteTrees();
        throw;
    }
    DeleteTrees();
    auto* out = new PolyList;
    *out += m_Polys;
    return out;
}

bool CZandroPolyList::AddPosEdges(PolyList* polys)
{
    while (CZandroPoly* p = polys->PopObj()) {
        try {
            p->ConvertEdges(m_pEdgeTree);
        } catch (...) {
            delete p;
            throw;
        }
        delete p;
    }
    IntersectEdges(true);
    return true;
}

bool CZandroPolyList::AddMixedEdges(PolyList* polys)
{
    if (polys->IsEmpty())
        return true;
    bool neg = polys->GetStart()->Obj()->IsNeg();
    CZandroRect dark;
    dark.SetImploded();
    while (CZandroPoly* p = polys->PopObj()) {
        try {
            if (p->IsNeg() != neg) {
                IntersectEdges(true);
                IntermediateMerge();
                neg = p->IsNeg();
            }
            if (!p->IsDegenerate()) {
                if (p->IsNeg()) {
                    if (!dark.IsImploded() && dark.Intersect(p->BBox()))
                        p->ConvertEdgesReversed(m_pEdgeTree);
                } else {
                    p->ConvertEdges(m_pEdgeTree);
                    if (dark.IsImploded())
                        dark = p->BBox();
                    else
                        dark.Expand(p->BBox());
                }
            }
        } catch (...) {
            delete p;
            throw;
        }
        delete p;
    }
    IntersectEdges(true);
    return true;
}

void CZandroPolyList::IntermediateMerge()
{
    Delete0CntEdges();
    AddLinkEdges();
    CleanUpTrees();
    CalcRegions();
    DeleteNonBoundaryEdges();
}

void CZandroPolyList::FinalMerge(PolyList* polys)
{
    if (PolyList* r = MergePolyList(polys)) {
        m_Polys += *r;
        delete r;
        m_bContainsNeg = false;
    }
}

bool CZandroPolyList::MergeSectorsInParallel(TZandroList<PolyList*>& sectors, PolyList& C, int level, int pass)
{
    std::vector<PolyList*> S;
    bool nested = false;
    for (auto* n = sectors.GetStart(); n; n = sectors.GetNext(n)) {
        S.push_back(n->Obj());
        nested = nested || (n->Obj()->GetCount() > kSectorThreshold && level <= kMaxNesting);
    }
    // A nested merge clears the contains-negative flag for the sectors after it; only a clear
    // flag stays the same in any order.
    if (ZandroThreadCount() <= 1 || S.size() < 2 || (nested && m_bContainsNeg))
        return false;
    std::vector<std::unique_ptr<PolyList>> merged(S.size());
    std::vector<char> malformed(S.size(), 0);
    std::vector<CZandroRect> boxes(S.size());
    auto dropAll = [&] {
        for (auto& r : merged)
            if (r)
                DeletePolys(*r);
    };
    try {
        ZandroParallelFor(S.size(), [&](std::size_t i) {
            PolyList& sector = *S[i];
            if (sector.IsEmpty())
                return;
            CZandroPolyList work;
            work.m_bContainsNeg = m_bContainsNeg;
            if (sector.GetCount() <= kSectorThreshold || level > kMaxNesting) {
                merged[i].reset(work.MergePolyList(&sector));
            } else {
                work.SectorMergePolys(sector, pass);
                merged[i] = std::make_unique<PolyList>();
                *merged[i] += work.m_Polys;
            }
            malformed[i] = work.m_bMalformed;
            boxes[i] = work.m_Box;
        });
    } catch (...) {
        dropAll();
        throw;
    }
    // In sector order, as one thread would have gathered them.
    for (std::size_t i = 0; i < S.size(); ++i) {
        if (!merged[i])
            continue;
        // The box grows as by the polygons the merge added to this list.
        if (!boxes[i].IsImploded()) {
            if (m_Box.IsImploded())
                m_Box = boxes[i];
            else
                m_Box.Expand(boxes[i]);
        }
        if (malformed[i])
            m_bMalformed = true;
        C += *merged[i];
    }
    return true;
}

void CZandroPolyList::SectorMergePolys(PolyList& L, int pass)
{
    // A large list of dark polygons is one union, made by groups and tiles on the step threads;
    // so is a shorter list of many edges, when the tiles take it (one graph of those is slow).
    if (!m_bContainsNeg && !L.IsEmpty() && !CZandroWholeSectorMerge::Active()) {
        const bool many = L.GetCount() >= kSectorThreshold;
        CZandroPolyList in;
        in.m_Polys += L;
        in.RecomputeBBox();
        std::unique_ptr<CZandroPolyList> out;
        try {
            out.reset(many ? in.Merge(6) : in.MergeInTiles());
        } catch (...) {
            L += in.m_Polys;
            throw;
        }
        if (out) {
            if (out->m_bMalformed)
                m_bMalformed = true;
            m_Polys += out->m_Polys;
            return;
        }
        L += in.m_Polys;
    }
    NestingGuard nest(ZandroThisThread().sectorNesting);
    PolyList C;
    TZandroList<PolyList*>* sectors = nullptr;
    try {
        sectors = MakeSectorLists(L);
        if (!sectors) {
            C += L;
        } else if (MergeSectorsInParallel(*sectors, C, nest.Level(), pass)) {
            DeleteSectors(sectors);
        } else {
            while (PolyList* S = sectors->PopObj()) {
                try {
                    if (S->GetCount() <= kSectorThreshold || nest.Level() > kMaxNesting) {
                        if (!S->IsEmpty())
                            if (PolyList* r = MergePolyList(S)) {
                                C += *r;
                                delete r;
                            }
                    } else {
                        SectorMergePolys(*S, pass);
                        C += m_Polys;
                    }
                } catch (...) {
                    DeletePolys(*S);
                    delete S;
                    throw;
                }
                DeletePolys(*S);
                delete S;
            }
            delete sectors;
            sectors = nullptr;
        }
        if (PolyList* r = MergePolyList(&C)) {
            m_Polys += *r;
            delete r;
            m_bContainsNeg = false;
        }
    } catch (...) {
        DeleteSectors(sectors);
        DeletePolys(C);
        throw;
    }
}

void CZandroPolyList::CreateAffectedList(PolyList& dark, PolyList& clear, PolyList& out)
{
    CZandroRect clearBox = ComputeBBox(clear);
    if (clearBox.IsImploded())
        return;
    clearBox.Expand(50);
    auto* n = dark.GetStart();
    while (n) {
        auto* next = dark.GetNext(n);
        CZandroRect b = n->Obj()->BBox();
        if (!b.IsImploded() && b.Relation(clearBox) != Zandro_APART) {
            dark.Remove(n);
            out.Add(n);
        }
        n = next;
    }
}

PolyList* CZandroPolyList::MergeFlattenedPolyLists(PolyList& A, PolyList& C)
{
    if (A.IsEmpty()) {
        DeletePolys(C);
        return new PolyList;
    }
    const CZandroRect aBox = ComputeBBox(A);
    CZandroRect area = aBox;
    const CZandroRect cBox = ComputeBBox(C);
    if (!cBox.IsImploded())
        area.Expand(cBox);
    area.Expand(200);
    ReAllocateTrees(6, area);
    try {
        while (CZandroPoly* p = A.PopObj()) {
            try {
                p->AddFracturedEdges(m_pEdgeTree);
            } catch (...) {
                delete p;
                throw;
            }
            delete p;
        }
        while (CZandroPoly* p = C.PopObj()) {
            try {
                if (!p->IsDegenerate() && aBox.Intersect(p->BBox()))
                    p->AddFracturedEdgesReversed(m_pEdgeTree);
            } catch (...) {
                delete p;
                throw;
            }
            delete p;
        }
        m_Polys.DeleteAll();
        Resolve(&CZandroPolyList::DeleteNonBoundaryEdges);
    } catch (...) {
        DeleteTrees();
        throw;
    }
    DeleteTrees();
    auto* out = new PolyList;
    *out += m_Polys;
    return out;
}

void CZandroPolyList::SectorMergeFlattenedMixedPolys(PolyList& D, PolyList& C, int pass)
{
    NestingGuard nest(ZandroThisThread().mixedNesting);
    PolyList A;
    TZandroList<PolyList*>* sectors = nullptr;
    auto subtract = [&](PolyList& clear) {
        CreateAffectedList(D, clear, A);
        PolyList* R = MergeFlattenedPolyLists(A, clear);
        D += *R;
        delete R;
    };
    try {
        sectors = MakeSectorLists(C);
        if (!sectors) {
            subtract(C);
        } else {
            while (PolyList* S = sectors->PopObj()) {
                try {
                    if (S->GetCount() <= kSectorThreshold || nest.Level() > kMaxNesting) {
                        if (!S->IsEmpty())
                            subtract(*S);
                    } else {
                        SectorMergeFlattenedMixedPolys(D, *S, pass);
                        D += m_Polys;
                    }
                } catch (...) {
                    DeletePolys(*S);
                    delete S;
                    throw;
                }
                DeletePolys(*S);
                delete S;
            }
            delete sectors;
            sectors = nullptr;
        }
        m_Polys += D;
    } catch (...) {
        DeleteSectors(sectors);
        DeletePolys(A);
        throw;
    }
    DeletePolys(A);
}

bool CZandroPolyList::MergeNegativeData(PolyList& clear, int pass)
{
    if (clear.GetCount() < kSectorThreshold) {
        // Fewer but many-edged ones are united by pieces, which is quick when most lie apart.
        long long edges = 0;
        for (auto* n = clear.GetStart(); n && edges < kClearUnionEdges; n = clear.GetNext(n))
            if (const CZandroPEdgeList* o = n->Obj()->GetOutline())
                edges += o->NumEdges();
        if (edges < kClearUnionEdges || CZandroWholeSectorMerge::Active() || CZandroGraphLoneOutlines::Active())
            return false;
    }
    SetNeg(clear, false);
    m_bContainsNeg = false;
    SectorMergePolys(clear, pass);
    clear += m_Polys;
    SetNeg(clear, true);
    return true;
}

void CZandroPolyList::TakeLoneClears(PolyList& dark, PolyList& clear, PolyList& lone)
{
    std::vector<CZandroPoly*> cs = TakeAll(clear);
    std::vector<char> isLone(cs.size(), 0);
    try {
        const EdgeBoxGrid edges(dark);
        constexpr std::size_t kChunk = 4096;
        ZandroParallelFor((cs.size() + kChunk - 1) / kChunk, [&](std::size_t k) {
            for (std::size_t i = k * kChunk; i < std::min(cs.size(), (k + 1) * kChunk); ++i) {
                const CZandroPoly* c = cs[i];
                isLone[i] = !c->IsDegenerate() && !c->HasVoids() && !edges.Near(c->BBox());
            }
        });
        // A clear polygon left behind changes the dark polygons about it, so none may be lone
        // near it; one that is not lone then keeps others away in turn.
        UnmarkLonesNearOthers(cs, isLone);
    } catch (...) {
        for (CZandroPoly* c : cs)
            clear.Add(c);
        throw;
    }
    for (std::size_t i = 0; i < cs.size(); ++i)
        (isLone[i] ? lone : clear).Add(cs[i]);
}

void CZandroPolyList::PutBackVoids(PolyList& polys, std::vector<CZandroPEdgeList*>& aside)
{
    if (aside.empty())
        return;
    CZandroRect box = ComputeBBox(polys);
    if (box.IsImploded())
        box = CZandroRect(0, 0, 1, 1);
    box.Expand(kApart);
    CZandroContourIndex index(box);
    for (auto* n = polys.GetStart(); n; n = polys.GetNext(n))
        index.AddPoly(n->Obj());
    // The holders are looked for on the step threads (the index does not see the voids added),
    // then the voids added in their order.
    std::vector<CZandroPoly*> holders(aside.size(), nullptr);
    constexpr std::size_t kChunk = 256;
    StepsFrom(8, (aside.size() + kChunk - 1) / kChunk, [&](std::size_t k) {
        for (std::size_t i = k * kChunk; i < std::min(aside.size(), (k + 1) * kChunk); ++i)
            holders[i] = index.FindContaining(aside[i]);
    });
    // Each lies deep in the copper of its polygon, which the merge only grows.
    for (CZandroPoly* holder : holders)
        if (!holder)
            ZandroFail();
    for (std::size_t i = 0; i < aside.size(); ++i) {
        holders[i]->AddVoid(aside[i]);
        aside[i] = nullptr;
    }
    aside.clear();
}

void CZandroPolyList::MergeDarkRun(PolyList& merged, PolyList& run, int pass)
{
    m_bContainsNeg = false;
    if (merged.IsEmpty()) {
        SectorMergePolys(run, pass);
        return;
    }
    if (run.IsEmpty()) {
        m_Polys += merged;
        return;
    }
    std::vector<CZandroPoly*> ds = TakeAll(merged), rs = TakeAll(run);
    // For each run polygon: lone (no merged edge near it), and the merged polygon holding it.
    std::vector<char> isLone(rs.size(), 0);
    std::vector<std::atomic<char>> touched(ds.size());
    std::vector<std::ptrdiff_t> holder(rs.size(), -1);
    // The merged polygons by contour, for the graph's contours below too; each contour's polygon.
    std::optional<EdgeBoxGrid> mergedEdges;
    std::vector<std::size_t> contourPoly;
    for (std::size_t k = 0; k < ds.size(); ++k)
        if (!ds[k]->IsDegenerate()) {
            contourPoly.push_back(k);
            for (auto* v = ds[k]->GetFirstVoid(); v; v = ds[k]->GetNextVoid(v))
                contourPoly.push_back(k);
        }
    try {
        const EdgeBoxGrid& edges = mergedEdges.emplace(ds, true);
        constexpr std::size_t kChunk = 4096;
        ZandroParallelFor((rs.size() + kChunk - 1) / kChunk, [&](std::size_t k) {
            for (std::size_t i = k * kChunk; i < std::min(rs.size(), (k + 1) * kChunk); ++i)
                isLone[i] = !rs[i]->IsDegenerate() && !edges.Near(rs[i]->BBox());
        });
        // A run polygon that is not lone keeps lone ones near it out of their own merge.
        UnmarkLonesNearOthers(rs, isLone);
        // The merged polygons a run polygon comes near or lies in go into the graph with it.
        CZandroRect box;
        box.SetImploded();
        for (const CZandroPoly* d : ds)
            if (!d->IsDegenerate())
                box.Expand(d->BBox());
        box.Expand(kApart);
        CZandroContourIndex index(box);
        std::unordered_map<const CZandroPoly*, std::size_t> place;
        for (std::size_t k = 0; k < ds.size(); ++k) {
            index.AddPoly(ds[k]);
            place[ds[k]] = k;
        }
        // Each run polygon on its own, in smaller chunks on the step threads. A mark is written
        // only where it is not set yet, so that threads marking one polygon do not fight for it.
        auto touch = [&](std::size_t m) {
            if (!touched[m].load(std::memory_order_relaxed))
                touched[m].store(1, std::memory_order_relaxed);
        };
        constexpr std::size_t kFindChunk = 256;
        ZandroParallelFor((rs.size() + kFindChunk - 1) / kFindChunk, [&](std::size_t k) {
            for (std::size_t i = k * kFindChunk; i < std::min(rs.size(), (k + 1) * kFindChunk); ++i) {
                if (rs[i]->IsDegenerate())
                    continue;
                if (!isLone[i])
                    edges.VisitNear(rs[i]->BBox(), [&](std::size_t c) {
                        touch(contourPoly[c]);
                        return true;
                    });
                if (const CZandroPoly* d = index.FindContaining(rs[i]->GetOutline())) {
                    holder[i] = (std::ptrdiff_t)place.find(d)->second;
                    if (!isLone[i])
                        touch((std::size_t)holder[i]);
                }
            }
        });
    } catch (...) {
        for (CZandroPoly* d : ds)
            merged.Add(d);
        for (CZandroPoly* r : rs)
            run.Add(r);
        throw;
    }
    PolyList kept, graph, lone;
    std::size_t touchedCount = 0;
    for (std::size_t k = 0; k < ds.size(); ++k) {
        (touched[k] ? graph : kept).Add(ds[k]);
        touchedCount += touched[k] ? 1 : 0;
    }
    std::vector<CZandroPoly*> gone, graphRuns;
    for (std::size_t i = 0; i < rs.size(); ++i) {
        if (rs[i]->IsDegenerate() || (isLone[i] && holder[i] >= 0)) {
            gone.push_back(rs[i]);  // nothing, or wholly inside a merged polygon
        } else if (isLone[i]) {
            lone.Add(rs[i]);
        } else {
            graph.Add(rs[i]);
            graphRuns.push_back(rs[i]);
        }
    }
    // Often most of the run: deleted on the step threads.
    ZandroDeleteOnStepThreads(gone, 1024);
    // Each merge below builds its polygons in the list's own, which must be empty then; the lone
    // polygons' merge, which may run beside the bunches of holes, in a list of its own.
    PolyList out;
    std::vector<CZandroPEdgeList*> aside;
    CZandroPolyList loneWork;
    bool loneDone = false;
    const std::function<void()> mergeLone = [&] {
        loneWork.SectorMergePolys(lone, pass);
        loneDone = true;
    };
    try {
        // The graph's polygons by contour, for both the voids set aside and the bunches of holes.
        std::vector<std::size_t> mergedTo(contourPoly.size(), SIZE_MAX);
        for (std::size_t c = 0, next = 0; c < contourPoly.size(); ++c)
            if (touched[contourPoly[c]])
                mergedTo[c] = next++;
        std::optional<GraphEdges> edges;
        edges.emplace(*mergedEdges, std::move(mergedTo), graphRuns);
        std::vector<char> setAside;
        SetAsideFarVoids(graph, *edges, aside, setAside);
        PolyList byHoles;
        bool bad = false;
        const bool bunched = !CZandroHolesInOneGraph::Active() &&
            MergeByHoles(graph, touchedCount, byHoles, bad, mergeLone, *edges, setAside);
        edges.reset();
        mergedEdges.reset();
        if (bunched) {
            m_bMalformed = m_bMalformed || bad;
            PutBackVoids(byHoles, aside);
            kept += byHoles;
        } else {
            // Runs across the holes (traces from pad to pad over a board's clearances) join them
            // all into one bunch: a graph of that many edges is slow, and is the union by tiles
            // where they take it. A smaller one keeps the one graph's contours to the vertex.
            constexpr long long kTiledEdgesFrom = 1LL << 17;
            std::unique_ptr<CZandroPolyList> tiled;
            if (!CZandroWholeSectorMerge::Active() && !CZandroHolesInOneGraph::Active() &&
                (long long)EdgeCount(graph) >= kTiledEdgesFrom) {
                CZandroPolyList in;
                in.m_Polys += graph;
                in.RecomputeBBox();
                try {
                    tiled.reset(in.MergeInTiles());
                } catch (...) {
                    graph += in.m_Polys;
                    throw;
                }
                if (!tiled)
                    graph += in.m_Polys;
            }
            // The one graph takes no step threads: a lone merge no larger than it runs beside
            // it on a thread of its own rather than on all threads after it.
            const bool beside = !tiled && !lone.IsEmpty() && EdgeCount(lone) <= EdgeCount(graph);
            std::unique_ptr<PolyList> r;
            if (tiled) {
                m_bMalformed = m_bMalformed || tiled->m_bMalformed;
                r = std::make_unique<PolyList>();
                *r += tiled->m_Polys;
            }
            try {
                const std::size_t ways = tiled ? 0 : beside ? 2 : 1;
                ZandroParallelFor(ways, [&](std::size_t k) {
                    if (k == 0)
                        r.reset(MergePolyList(&graph));
                    else
                        mergeLone();
                });
            } catch (...) {
                if (r)
                    DeletePolys(*r);
                throw;
            }
            if (r) {
                PutBackVoids(*r, aside);
                kept += *r;
            }
        }
        if (!loneDone)
            mergeLone();
        // The box and the malformed mark as the merge in this list would leave them.
        if (!loneWork.m_Box.IsImploded() && m_Box.IsImploded())
            m_Box = loneWork.m_Box;
        else if (!loneWork.m_Box.IsImploded())
            m_Box.Expand(loneWork.m_Box);
        if (loneWork.m_bMalformed)
            m_bMalformed = true;
        out += loneWork.m_Polys;
        m_bContainsNeg = false;
    } catch (...) {
        DeletePolys(kept);
        DeletePolys(graph);
        DeletePolys(lone);
        DeletePolys(out);
        for (CZandroPEdgeList* v : aside)
            delete v;  // null once put back
        throw;
    }
    m_Polys += kept;
    m_Polys += out;
    m_bContainsNeg = false;
}

void CZandroPolyList::CutLoneClears(PolyList& dark, PolyList& lone)
{
    if (lone.IsEmpty())
        return;
    CZandroRect box = ComputeBBox(dark);
    if (box.IsImploded()) {
        DeletePolys(lone);
        return;
    }
    box.Expand(kApart);
    CZandroContourIndex index(box);
    for (auto* n = dark.GetStart(); n; n = dark.GetNext(n))
        index.AddPoly(n->Obj());
    // The holders are looked for on the step threads: the index does not see the voids added.
    std::vector<CZandroPoly*> cs = TakeAll(lone);
    std::vector<CZandroPoly*> holders(cs.size(), nullptr);
    try {
        constexpr std::size_t kChunk = 256;
        ZandroParallelFor((cs.size() + kChunk - 1) / kChunk, [&](std::size_t k) {
            for (std::size_t i = k * kChunk; i < std::min(cs.size(), (k + 1) * kChunk); ++i)
                holders[i] = index.FindContaining(cs[i]->GetOutline());
        });
    } catch (...) {
        for (CZandroPoly* c : cs)
            lone.Add(c);
        throw;
    }
    // Each outline turned into a void and each polygon deleted on the step threads; the voids
    // are added in the polygons' order.
    std::vector<CZandroPEdgeList*> voids(cs.size(), nullptr);
    constexpr std::size_t kTurnChunk = 256;
    ZandroParallelFor((cs.size() + kTurnChunk - 1) / kTurnChunk, [&](std::size_t k) {
        for (std::size_t i = k * kTurnChunk; i < std::min(cs.size(), (k + 1) * kTurnChunk); ++i) {
            std::unique_ptr<CZandroPoly> own(cs[i]);
            if (holders[i]) {
                voids[i] = cs[i]->ReleaseOutline();
                voids[i]->Reverse();
            }
        }
    });
    for (std::size_t i = 0; i < cs.size(); ++i)
        if (holders[i])
            holders[i]->AddVoid(voids[i]);
}

void CZandroPolyList::FlattenBXData()
{
    if (!m_bContainsNeg) {
        PolyList own;
        own += m_Polys;
        try {
            SectorMergePolys(own, 1);
        } catch (...) {
            DeletePolys(own);
            throw;
        }
        return;
    }
    PolyList W, D, C;
    // Lone clear polygons are cut out after the rest, each once, without a graph.
    PolyList lone;
    W += m_Polys;
    try {
        while (CZandroPoly* p = W.PopObj()) {
            if (!p->IsNeg() && !p->IsDegenerate()) {
                D.Add(p);
                break;
            }
            delete p;
        }
        int pass = 1;
        bool darkState = true;
        // D holds the merged polygons first, then the dark run drawn since.
        int mergedCount = 0;
        auto mergeDark = [&](bool sectored) {
            m_bContainsNeg = false;
            if (CZandroWholeSectorMerge::Active()) {
                if (sectored) {
                    SectorMergePolys(D, pass);
                } else if (PolyList* r = MergePolyList(&D)) {
                    m_Polys += *r;
                    delete r;
                }
                return;
            }
            PolyList M;
            for (int k = 0; k < mergedCount; ++k)
                M.Add(D.PopObj());
            try {
                MergeDarkRun(M, D, pass);
            } catch (...) {
                D += M;
                throw;
            }
        };
        auto clearToDark = [&]() {
            const bool apart = MergeNegativeData(C, pass);
            m_bContainsNeg = false;
            if (apart && !CZandroWholeSectorMerge::Active())
                TakeLoneClears(D, C, lone);
            SectorMergeFlattenedMixedPolys(D, C, pass + 1);
            CutLoneClears(m_Polys, lone);
        };
        while (CZandroPoly* p = W.PopObj()) {
            if (p->IsDegenerate()) {
                delete p;
                continue;
            }
            if (p->IsNeg() == darkState) {
                if (darkState)
                    mergeDark(true);
                else
                    clearToDark();
                ++pass;
                D += m_Polys;
                mergedCount = D.GetCount();
                darkState = !darkState;
            }
            if (darkState)
                D.Add(p);
            else
                C.Add(p);
        }
        if (!darkState) {
            clearToDark();
            D += m_Polys;
            mergedCount = D.GetCount();
        }
        mergeDark(false);
        m_bContainsNeg = false;
    } catch (...) {
        DeletePolys(W);
        DeletePolys(D);
        DeletePolys(C);
        DeletePolys(lone);
        throw;
    }
    DeletePolys(D);
    DeletePolys(C);
}
