// CZandroPolyList: sizing, pin holes, void exposure, cuts, ordering, the queries built on the
// resolution, and the list-level distances.
#include <algorithm>
#include <atomic>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "libs/polygon/ZandroEdgeTree.h"
#include "libs/polygon/ZandroFail.h"
#include "libs/polygon/ZandroGeom.h"
#include "libs/polygon/ZandroPoly.h"
#include "libs/polygon/ZandroThreads.h"

namespace {

int GrowBy(int d) { return (int)std::min<long long>(std::llabs((long long)d) + 200, INT_MAX / 4); }
}  // namespace

// ---------------------------------------------------------------- sizing

namespace {
// Contours of fewer edges in all are offset on the calling thread alone.
constexpr long long kParallelEdges = 2000;

// One contour to offset (or, with copy, to take over as it is), in the order the results go out.
struct OffsetJob {
    const CZandroPEdgeList* contour;
    int d;
    bool reversed;
    bool copy;
};

// Every polygon's outline (offset by outlineD, or copied when copyOutline) and its voids (offset
// by voidD), each contour by itself, so the contours go to the step threads; the results are
// appended to out in the order of the polygons and their contours.
void OffsetContours(const CZandroPolyList& list, int outlineD, int voidD, bool copyOutline,
                    TZandroList<CZandroPEdgeList*>& out)
{
    std::vector<OffsetJob> jobs;
    long long edges = 0;
    for (auto* n = list.GetFirst(); n; n = list.GetNext(n)) {
        const CZandroPoly* p = n->Obj();
        if (!p->GetOutline())
            continue;
        jobs.push_back({p->GetOutline(), outlineD, false, copyOutline});
        edges += p->GetOutline()->NumEdges();
        for (auto* v = p->GetVoids().GetStart(); v; v = p->GetVoids().GetNext(v)) {
            jobs.push_back({v->Obj(), voidD, true, false});
            edges += v->Obj()->NumEdges();
        }
    }
    auto run = [](const OffsetJob& j, TZandroList<CZandroPEdgeList*>& to) {
        if (j.copy)
            to.Add(j.contour->Copy(CZandroPt(0, 0)));
        else
            j.contour->Offset(j.d, j.reversed, to);
    };
    const std::size_t threads = (std::size_t)ZandroThreadCount();
    if (threads <= 1 || edges < kParallelEdges || jobs.size() < 2) {
        for (const OffsetJob& j : jobs)
            run(j, out);
        return;
    }
    // Runs of contours small enough that the threads stay busy to the end.
    const std::size_t per = std::max<std::size_t>(1, jobs.size() / (threads * 16));
    const std::size_t runs = (jobs.size() + per - 1) / per;
    std::vector<TZandroList<CZandroPEdgeList*>> parts(runs);
    try {
        ZandroParallelFor(runs, [&](std::size_t r) {
            const std::size_t end = std::min(jobs.size(), (r + 1) * per);
            for (std::size_t i = r * per; i < end; ++i)
                run(jobs[i], parts[r]);
        });
    } catch (...) {
        for (auto& part : parts)
            part.DeleteAll();
        throw;
    }
    for (auto& part : parts)
        out += part;
}
}  // namespace

void CZandroPolyList::Offset(int d, ContourList& out) const { OffsetContours(*this, d, d, false, out); }

void CZandroPolyList::OffsetVoids(int d, ContourList& out) const { OffsetContours(*this, 0, d, true, out); }

void CZandroPolyList::OffsetBoundaryVoid(int outlineD, int voidD, ContourList& out) const
{
    OffsetContours(*this, outlineD, voidD, false, out);
}

namespace {
// Lone outlines are set aside only from lists this long; a short list's graph is cheap.
constexpr std::size_t kLoneFrom = 64;
// Room kept about a lone outline's box: past the graph's node tolerance and its link edges'
// snapping.
constexpr int kLoneRoom = 200;

// True when a line through one edge of convex outline a (wound left) has every point of b beyond
// it by more than gap: then no point of b comes that near a.
bool ConvexApart(const CZandroPEdgeList& a, const CZandroPEdgeList& b, double gap)
{
    for (auto* n = a.GetStart(); n; n = a.GetNext(n)) {
        const CZandroPt& s = n->Obj()->GetStart();
        const CZandroPt& e = n->Obj()->GetEnd();
        const double ux = (double)e.x - s.x, uy = (double)e.y - s.y;
        const double len = std::sqrt(ux * ux + uy * uy);
        if (!(len > 0.0))
            continue;
        const double reach = gap * len;
        bool beyond = true;
        for (auto* m = b.GetStart(); m && beyond; m = b.GetNext(m)) {
            const CZandroPt& p = m->Obj()->GetStart();
            beyond = uy * ((double)p.x - s.x) - ux * ((double)p.y - s.y) > reach;
        }
        if (beyond)
            return true;
    }
    return false;
}

// flag[i] = test(*contours[i]) for every contour, in runs on the step threads.
template <class Test>
std::vector<char> FlagEach(const std::vector<const CZandroPEdgeList*>& contours, Test test)
{
    std::vector<char> flag(contours.size(), 0);
    constexpr std::size_t kRun = 64;
    ZandroParallelFor((contours.size() + kRun - 1) / kRun, [&](std::size_t r) {
        const std::size_t end = std::min(contours.size(), (r + 1) * kRun);
        for (std::size_t i = r * kRun; i < end; ++i)
            flag[i] = test(*contours[i]) ? 1 : 0;
    });
    return flag;
}

// Calls meet(a, b) once for every pair of boxes a sweep in x by the boxes' left sides would
// compare (the boxes meet, edges included), in no particular order and on the step threads,
// several calls at once. The boxes go into a grid of
// cells about as large as a box; a pair is taken in the cell holding the greater of its left sides
// and of its bottoms, which lies in both. Inverted boxes (of empty contours) are compared with
// every other box by the sweep's own test.
template <class Meet>
void ForEachMeetingPair(const std::vector<CZandroRect>& box, Meet meet)
{
    const std::size_t n = box.size();
    // The sweep's test for a pair, o being the one it meets first.
    auto sweepMeets = [&](std::size_t a, std::size_t b) {
        const bool aFirst = box[a].minX != box[b].minX ? box[a].minX < box[b].minX : a < b;
        const CZandroRect& o = box[aFirst ? a : b];
        const CZandroRect& at = box[aFirst ? b : a];
        return o.maxX >= at.minX && o.minY <= at.maxY && at.minY <= o.maxY;
    };
    auto inverted = [&](std::size_t i) { return box[i].minX > box[i].maxX || box[i].minY > box[i].maxY; };
    std::vector<std::size_t> grid, odd;
    long long x0 = LLONG_MAX, y0 = LLONG_MAX, x1 = LLONG_MIN, y1 = LLONG_MIN;
    double sumW = 0.0, sumH = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const CZandroRect& b = box[i];
        if (inverted(i)) {
            odd.push_back(i);
            continue;
        }
        grid.push_back(i);
        x0 = std::min<long long>(x0, b.minX), y0 = std::min<long long>(y0, b.minY);
        x1 = std::max<long long>(x1, b.maxX), y1 = std::max<long long>(y1, b.maxY);
        sumW += (double)b.maxX - b.minX;
        sumH += (double)b.maxY - b.minY;
    }
    for (std::size_t k = 0; k < odd.size(); ++k)
        for (std::size_t i = 0; i < n; ++i)
            if (i != odd[k] && (!inverted(i) || i > odd[k]) && sweepMeets(odd[k], i))
                meet(odd[k], i);
    const std::size_t m = grid.size();
    if (m < 2)
        return;
    // Cells of the boxes' mean size, fewer than about two a box, larger while the boxes would
    // fill more than eight cells each on the whole.
    double cw = std::max(1.0, std::ceil(sumW / (double)m)), ch = std::max(1.0, std::ceil(sumH / (double)m));
    long long cols = 0, rows = 0;
    std::vector<std::uint32_t> c0(m), c1(m), r0(m), r1(m);
    for (;;) {
        cols = (long long)(((double)x1 - x0) / cw) + 1;
        rows = (long long)(((double)y1 - y0) / ch) + 1;
        if ((double)cols * (double)rows > 2.0 * (double)m + 16.0) {
            cw *= 2.0, ch *= 2.0;
            continue;
        }
        double spans = 0.0;
        for (std::size_t k = 0; k < m; ++k) {
            const CZandroRect& b = box[grid[k]];
            c0[k] = (std::uint32_t)(((double)b.minX - x0) / cw), c1[k] = (std::uint32_t)(((double)b.maxX - x0) / cw);
            r0[k] = (std::uint32_t)(((double)b.minY - y0) / ch), r1[k] = (std::uint32_t)(((double)b.maxY - y0) / ch);
            spans += (double)(c1[k] - c0[k] + 1) * (double)(r1[k] - r0[k] + 1);
        }
        if (spans <= 8.0 * (double)m + 64.0 || (cols == 1 && rows == 1))
            break;
        cw *= 2.0, ch *= 2.0;
    }
    // Each cell's boxes, by a count of them first.
    std::vector<std::uint32_t> start((std::size_t)(cols * rows) + 1, 0);
    for (std::size_t k = 0; k < m; ++k)
        for (std::uint32_t r = r0[k]; r <= r1[k]; ++r)
            for (std::uint32_t c = c0[k]; c <= c1[k]; ++c)
                ++start[(std::size_t)r * cols + c + 1];
    for (std::size_t c = 1; c < start.size(); ++c)
        start[c] += start[c - 1];
    std::vector<std::uint32_t> fill(start.begin(), start.end() - 1), in(start.back());
    for (std::size_t k = 0; k < m; ++k)
        for (std::uint32_t r = r0[k]; r <= r1[k]; ++r)
            for (std::uint32_t c = c0[k]; c <= c1[k]; ++c)
                in[fill[(std::size_t)r * cols + c]++] = (std::uint32_t)k;
    // The cells in runs.
    const std::size_t cells = start.size() - 1;
    constexpr std::size_t kCellRun = 256;
    ZandroParallelFor((cells + kCellRun - 1) / kCellRun, [&](std::size_t run) {
        for (std::size_t cell = run * kCellRun; cell < std::min(cells, (run + 1) * kCellRun); ++cell)
            for (std::uint32_t u = start[cell]; u < start[cell + 1]; ++u)
                for (std::uint32_t v = u + 1; v < start[cell + 1]; ++v) {
                    const std::uint32_t p = in[u], q = in[v];
                    const CZandroRect& a = box[grid[p]];
                    const CZandroRect& b = box[grid[q]];
                    if (a.minX > b.maxX || b.minX > a.maxX || a.minY > b.maxY || b.minY > a.maxY)
                        continue;
                    if ((std::size_t)std::max(r0[p], r0[q]) * cols + std::max(c0[p], c0[q]) != cell)
                        continue;
                    meet(grid[p], grid[q]);
                }
    });
}

// Takes out of contours the plain convex outlines that keep twice the room away from every other
// contour (their boxes with room do not meet, or, both plain convex outlines, a line through an
// edge of one has the other that far beyond it) and returns them as polygons, each cleaned up as
// the graph cleans up the loops it extracts. Nothing of the graph's would touch them but its link
// edges, whose cuts that clean-up takes out again.
std::vector<CZandroPoly*> TakeLoneOutlines(TZandroList<CZandroPEdgeList*>& contours)
{
    std::vector<CZandroPoly*> lone;
    if (CZandroOneGraphUnion::Active() || (std::size_t)contours.GetCount() < kLoneFrom)
        return lone;
    std::vector<CZandroPEdgeList*> all;
    while (CZandroPEdgeList* c = contours.PopObj())
        all.push_back(c);
    const std::size_t n = all.size();
    std::vector<CZandroRect> box(n);
    for (std::size_t i = 0; i < n; ++i) {
        box[i] = all[i]->BBox();
        box[i].Expand(kLoneRoom);
    }
    const std::vector<char> plain = FlagEach(std::vector<const CZandroPEdgeList*>(all.begin(), all.end()),
                                             [](const CZandroPEdgeList& c) { return ZandroPlainConvexOutline(c); });
    // A contour meets another when one pair of them does: which pair sets the mark, and whether
    // a pair of two marked ones is asked at all, changes no mark.
    std::vector<std::atomic<char>> meets(n);
    auto marked = [&](std::size_t i) { return meets[i].load(std::memory_order_relaxed) != 0; };
    ForEachMeetingPair(box, [&](std::size_t a, std::size_t b) {
        if ((!marked(a) || !marked(b)) &&
            !(plain[a] && plain[b] &&
              (ConvexApart(*all[a], *all[b], 2.0 * kLoneRoom) || ConvexApart(*all[b], *all[a], 2.0 * kLoneRoom)))) {
            meets[a].store(1, std::memory_order_relaxed);
            meets[b].store(1, std::memory_order_relaxed);
        }
    });
    try {
        // Each lone outline cleaned up by itself, in runs on the step threads.
        std::vector<std::size_t> alone;
        for (std::size_t i = 0; i < n; ++i)
            if (!marked(i) && plain[i])
                alone.push_back(i);
        std::vector<char> bad(n, 0);
        constexpr std::size_t kRun = 64;
        ZandroParallelFor((alone.size() + kRun - 1) / kRun, [&](std::size_t r) {
            const std::size_t end = std::min(alone.size(), (r + 1) * kRun);
            for (std::size_t k = r * kRun; k < end; ++k) {
                CZandroPEdgeList* c = all[alone[k]];
                c->Unsegment(5, 10);
                bad[alone[k]] = c->IsBad() ? 1 : 0;
            }
        });
        for (std::size_t i = 0; i < n; ++i) {
            CZandroPEdgeList* c = all[i];
            all[i] = nullptr;
            if (marked(i) || !plain[i]) {
                contours.Add(c);
                continue;
            }
            if (bad[i]) {
                delete c;
                continue;
            }
            auto* p = new CZandroPoly(c, false);
            lone.push_back(p);
        }
    } catch (...) {
        for (CZandroPEdgeList* c : all)
            delete c;
        for (CZandroPoly* p : lone)
            delete p;
        throw;
    }
    return lone;
}

// Unites offset contours (consumed) into a new list over the given area.
CZandroPolyList* UniteContours(TZandroList<CZandroPEdgeList*>& contours, const CZandroRect& area, int depth)
{
    std::vector<CZandroPoly*> lone;
    try {
        lone = TakeLoneOutlines(contours);
    } catch (...) {
        contours.DeleteAll();
        throw;
    }
    CZandroPolyList* result = new CZandroPolyList(depth, area);
    try {
        while (CZandroPEdgeList* c = contours.PopObj()) {
            try {
                c->AddFracturedEdges(result->GetEdgeTree(), false);
            } catch (...) {
                delete c;
                throw;
            }
            delete c;
        }
        result->PolysFromTree(&CZandroPolyList::DeleteNonBoundaryEdges, false);
        for (std::size_t i = 0; i < lone.size(); ++i) {
            result->Add(lone[i]);
            lone[i] = nullptr;
        }
    } catch (...) {
        contours.DeleteAll();
        for (CZandroPoly* p : lone)
            delete p;
        delete result;
        throw;
    }
    return result;
}

// Deletes the list's polygons in runs on the step threads: a grown layer has tens of thousands
// of outlines, and freeing them one after another holds up the result.
void DeletePolysOnStepThreads(CZandroPolyList& list)
{
    std::vector<CZandroPoly*> polys;
    polys.reserve((std::size_t)list.NumPolys());
    while (CZandroPoly* p = list.Pop())
        polys.push_back(p);
    ZandroDeleteOnStepThreads(polys, 256);
}

// From this many edges on, offset contours that are all outlines are united as a list of
// polygons (by groups and tiles on the step threads) rather than one contour at a time in one
// graph.
constexpr long long kListUnionEdges = 20000;

// The union of offset contours (consumed) as a list of polygons, or null (contours untouched)
// when the list is small, one graph is asked for, or a contour winds the other way (a void, which
// must cut what it lies in rather than add to it). Lone outlines are set aside first, as in one
// graph. The pieces differ from one graph only by where the graph's node tolerance snaps a
// crossing of slanted lines, which depends on what else shares the graph either way.
CZandroPolyList* UniteOutlines(TZandroList<CZandroPEdgeList*>& contours, int depth)
{
    if (CZandroOneGraphUnion::Active())
        return nullptr;
    long long edges = 0;
    std::vector<const CZandroPEdgeList*> all;
    for (auto* n = contours.GetStart(); n; n = contours.GetNext(n)) {
        all.push_back(n->Obj());
        edges += n->Obj()->NumEdges();
    }
    if (edges < kListUnionEdges)
        return nullptr;
    const std::vector<char> outward = FlagEach(all, [](const CZandroPEdgeList& c) { return c.HasPositiveArea(); });
    if (std::find(outward.begin(), outward.end(), 0) != outward.end())
        return nullptr;
    std::vector<CZandroPoly*> lone;
    CZandroPolyList outlines;
    try {
        lone = TakeLoneOutlines(contours);
        while (CZandroPEdgeList* c = contours.PopObj()) {
            CZandroPoly* p = nullptr;
            try {
                p = new CZandroPoly(c, false);
            } catch (...) {
                delete c;
                throw;
            }
            try {
                outlines.Add(p);
            } catch (...) {
                delete p;
                throw;
            }
        }
    } catch (...) {
        contours.DeleteAll();
        for (CZandroPoly* p : lone)
            delete p;
        throw;
    }
    CZandroPolyList* result = nullptr;
    try {
        result = outlines.Merge(depth);
        for (std::size_t i = 0; i < lone.size(); ++i) {
            result->Add(lone[i]);
            lone[i] = nullptr;
        }
        DeletePolysOnStepThreads(outlines);
    } catch (...) {
        for (CZandroPoly* p : lone)
            delete p;
        delete result;
        throw;
    }
    return result;
}

template <class Fn>
CZandroPolyList* SizeWith(const CZandroPolyList& list, Fn offset, const CZandroRect* area, int depth)
{
    if (list.IsEmpty())
        return nullptr;
    TZandroList<CZandroPEdgeList*> contours;
    try {
        offset(contours);
    } catch (...) {
        contours.DeleteAll();
        throw;
    }
    if (contours.IsEmpty())
        return nullptr;
    if (CZandroPolyList* united = UniteOutlines(contours, depth))
        return united;
    CZandroRect box = area ? *area : CZandroPoly::GetBBox(contours);
    if (!area)
        box.Expand(200);
    else
        box.Expand(CZandroPoly::GetBBox(contours));
    return UniteContours(contours, box, depth);
}
}  // namespace

CZandroPolyList* CZandroPolyList::Size(int d, int depth) const
{
    return SizeWith(
        *this, [&](ContourList& c) { Offset(d, c); }, nullptr, depth);
}

CZandroPolyList* CZandroPolyList::SizeVoids(int d, int depth) const
{
    CZandroRect area = m_Box;
    area.Expand(GrowBy(d));
    return SizeWith(
        *this, [&](ContourList& c) { OffsetVoids(d, c); }, &area, depth);
}

CZandroPolyList* CZandroPolyList::SizeBoundaryVoids(int outlineD, int voidD, int depth) const
{
    if (outlineD == voidD)
        return Size(outlineD, depth);
    CZandroRect area = m_Box;
    area.Expand(GrowBy(outlineD));
    return SizeWith(
        *this, [&](ContourList& c) { OffsetBoundaryVoid(outlineD, voidD, c); }, &area, depth);
}

void CZandroPolyList::DeleteTooSmall(int d)
{
    PN* n = GetFirst();
    while (n) {
        PN* next = GetNext(n);
        CZandroPolyList* sized = n->Obj()->Size(d);
        const bool gone = !sized || sized->IsEmpty();
        delete sized;
        if (gone) {
            CZandroPoly* p = n->Obj();
            m_Polys.DeleteNode(n);
            delete p;
        }
        n = next;
    }
}

CZandroPolyList* CZandroPolyList::PinHoles(int size) const
{
    CZandroPolyList* out = new CZandroPolyList;
    for (PN* n = GetFirst(); n; n = GetNext(n))
        n->Obj()->VoidsToPinHoles(size, *out);
    return out;
}

bool CZandroPolyList::SplitPolyAtVoid(CZandroPoly* p)
{
    if (!p || p->IsDegenerate() || !p->HasVoids())
        return true;
    CZandroRect box = p->BBox();
    box.Expand(200);
    // The cut runs through the void in the middle by height: it opens that void and leaves each
    // side about half of the rest, so a pour of many voids takes few rounds of cuts. A cut may
    // open none (a KiCad pour's did): then the heights of the next voids out from the middle are
    // tried, a few of them.
    std::vector<int> mids;
    mids.reserve((std::size_t)p->NumVoids());
    for (auto* v = p->GetFirstVoid(); v; v = p->GetNextVoid(v)) {
        const CZandroRect vb = v->Obj()->BBox();
        mids.push_back((int)(((long long)vb.minY + vb.maxY) / 2));
    }
    std::sort(mids.begin(), mids.end());
    // The middle of all first, then the other heights out from it, each once.
    std::vector<int> cuts{mids[mids.size() / 2]};
    mids.erase(std::unique(mids.begin(), mids.end()), mids.end());
    const long long middle = (long long)(std::lower_bound(mids.begin(), mids.end(), cuts[0]) - mids.begin());
    constexpr std::size_t kTries = 16;
    for (long long k = 1; cuts.size() < kTries && k <= (long long)mids.size(); ++k)
        for (const long long at : {middle + k, middle - k})
            if (at >= 0 && at < (long long)mids.size() && cuts.size() < kTries)
                cuts.push_back(mids[(std::size_t)at]);
    const int voidsBefore = p->NumVoids();
    for (const int y : cuts) {
        CZandroPolyList tmp(2, box);
        p->AddFracturedEdges(tmp.GetEdgeTree());
        tmp.AddSplitEdge(y);
        tmp.AddLinkEdges();
        tmp.CleanUpTrees();
        tmp.CalcRegions();
        tmp.DeleteNonSplitEdges();
        tmp.SplitTreePolysToPEPolys();
        long long voidsAfter = 0;
        for (PN* q = tmp.GetFirst(); q; q = tmp.GetNext(q))
            voidsAfter += q->Obj()->NumVoids();
        if (tmp.NumPolys() == 0 || voidsAfter >= voidsBefore)
            continue;
        while (CZandroPoly* q = tmp.Pop())
            Add(q);
        return true;
    }
    return false;
}

bool CZandroPolyList::ExposeVoids()
{
    PN* n = GetFirst();
    // A cut through a void opens it, so the pieces hold fewer voids than the polygon cut; the
    // work is bounded by the voids. A polygon that no cut opens fails the whole list.
    while (n) {
        CZandroPoly* p = n->Obj();
        if (!p->HasVoids()) {
            n = GetNext(n);
            continue;
        }
        PN* next = GetNext(n);
        PN* lastBefore = GetLast();
        m_Polys.Remove(n);
        const bool wasLast = lastBefore == n;
        PN* tail = GetLast();
        bool opened = false;
        try {
            opened = SplitPolyAtVoid(p);
        } catch (...) {
            delete p;
            delete n;
            throw;
        }
        delete p;
        delete n;
        if (!opened)
            ZandroFail();
        if (!wasLast)
            n = next;
        else
            n = tail ? GetNext(tail) : GetFirst();
    }
    return true;
}

void CZandroPolyList::SplitPolysAtY(int y)
{
    if (!m_pEdgeTree)
        return;
    AddSplitEdge(y);
    AddLinkEdges();
    CleanUpTrees();
    CalcRegions();
    DeleteNonSplitEdges();
    SplitTreePolysToPEPolys();
}

void CZandroPolyList::OrderPolygons()
{
    if (NumPolys() < 3)
        return;
    const CZandroPt c(ZTrunc(((double)m_Box.minX + m_Box.maxX) * 0.5), ZTrunc(((double)m_Box.minY + m_Box.maxY) * 0.5));
    std::vector<CZandroPoly*> polys;
    while (CZandroPoly* p = Pop()) {
        const CZandroRect b = p->BBox();
        const CZandroPt pc(ZTrunc(((double)b.minX + b.maxX) * 0.5), ZTrunc(((double)b.minY + b.maxY) * 0.5));
        p->SetScratch((pc - c).Angle());
        polys.push_back(p);
    }
    while (!polys.empty()) {
        double best = 361.0;
        size_t at = 0;
        for (size_t i = 0; i < polys.size(); ++i)
            if (polys[i]->GetScratch() < best) {
                best = polys[i]->GetScratch();
                at = i;
            }
        m_Polys.Add(polys[at]);
        polys.erase(polys.begin() + (long)at);
    }
}

// ---------------------------------------------------------------- queries on the resolution

bool CZandroPolyList::Touching(const CZandroPoly* p, CZandroPoly** found) const
{
    if (found)
        *found = nullptr;
    if (!p || p->IsDegenerate())
        return false;
    const CZandroRect o = p->BBox();
    if (m_Box.minX > o.maxX || m_Box.minY > o.maxY || m_Box.maxX < o.minX || m_Box.maxY < o.minY)
        return false;
    for (PN* n = GetFirst(); n; n = GetNext(n))
        if (n->Obj()->Touching(*p)) {
            if (found)
                *found = n->Obj();
            return true;
        }
    return false;
}

bool CZandroPolyList::BreakIntersection(const CZandroPoly* p) const
{
    if (!p)
        return false;
    for (PN* n = GetFirst(); n; n = GetNext(n)) {
        CZandroPolyList* r = n->Obj()->Subtract(*p);
        const bool breaks =
            r && (r->NumPolys() > 1 || (r->NumPolys() == 1 && r->GetFirstPoly()->NumVoids() < n->Obj()->NumVoids()));
        delete r;
        if (breaks)
            return true;
    }
    return false;
}

bool CZandroPolyList::Contains(const CZandroPolyList* o, int depth) const
{
    if (!o)
        return true;
    CZandroPolyList* r = o->Subtract(this, depth);
    const bool inside = !r || r->IsEmpty();
    delete r;
    return inside;
}

bool CZandroPolyList::Equal(const CZandroPolyList& o, int tol) const
{
    CZandroPolyList* x = o.XOR(this, 6);
    bool equal = !x || x->IsEmpty();
    if (!equal) {
        CZandroPolyList* s = nullptr;
        try {
            s = x->Size(tol / 2, 6);
        } catch (...) {
            delete x;
            throw;
        }
        equal = !s || s->IsEmpty();
        delete s;
    }
    delete x;
    return equal;
}

// ---------------------------------------------------------------- distances

int CZandroPolyList::Clamp(double d)
{
    if (d >= (double)INT_MAX)
        return INT_MAX;
    if (d <= (double)INT_MIN)
        return INT_MIN;
    return ZRound(d);
}

double CZandroPolyList::ClosestEdge(const CZandroPt& p, CZandroPEdge*& edge) const
{
    edge = nullptr;
    double best = kZandroNoDist;
    for (PN* n = GetFirst(); n; n = GetNext(n)) {
        CZandroPEdge* e = nullptr;
        const double d = n->Obj()->ClosestEdge(p, e);
        if (d < best) {
            best = d;
            edge = e;
            if (d <= kZandroEps)
                return 0.0;
        }
    }
    return best;
}

CZandroPt CZandroPolyList::ClosestPt(const CZandroPt& p) const
{
    CZandroPt best = p;
    double bestD = kZandroNoDist;
    for (PN* n = GetFirst(); n; n = GetNext(n)) {
        CZandroPt q;
        const double d = n->Obj()->DDist(p, q);
        if (d <= 0.0)
            return q;
        if (d < bestD) {
            bestD = d;
            best = q;
        }
    }
    return best;
}

double CZandroPolyList::DDist(const CZandroPt& p, CZandroPt& out, CZandroPoly** poly) const
{
    double best = kZandroNoDist;
    for (PN* n = GetFirst(); n; n = GetNext(n)) {
        CZandroPt q;
        const double d = n->Obj()->DDist(p, q);
        if (d <= 0.0) {
            out = q;
            if (poly)
                *poly = n->Obj();
            return d;
        }
        if (d < best) {
            best = d;
            out = q;
            if (poly)
                *poly = n->Obj();
        }
    }
    return best;
}

double CZandroPolyList::DDist(const CZandroPolyList& o, CZandroPt& onThis, CZandroPt& onOther) const
{
    CZandroPoly *a = nullptr, *b = nullptr;
    return DDist(o, &a, onThis, &b, onOther);
}

double CZandroPolyList::DDist(const CZandroPolyList& o, CZandroPoly** pThis, CZandroPt& onThis, CZandroPoly** pOther,
                              CZandroPt& onOther) const
{
    double best = kZandroNoDist;
    for (PN* qn = o.GetFirst(); qn; qn = o.GetNext(qn)) {
        double inner = kZandroNoDist;
        CZandroPoly* ip = nullptr;
        CZandroPt ipp, iqq;
        for (PN* pn = GetFirst(); pn; pn = GetNext(pn)) {
            CZandroPt p, q;
            const double d = pn->Obj()->DDist(*qn->Obj(), p, q);
            if (d <= 0.0) {
                if (pThis)
                    *pThis = pn->Obj();
                if (pOther)
                    *pOther = qn->Obj();
                onThis = p;
                onOther = q;
                return d;
            }
            if (d < inner) {
                inner = d;
                ip = pn->Obj();
                ipp = p;
                iqq = q;
            }
        }
        if (inner < best) {
            best = inner;
            if (pThis)
                *pThis = ip;
            if (pOther)
                *pOther = qn->Obj();
            onThis = ipp;
            onOther = iqq;
        }
    }
    return best;
}

double CZandroPolyList::DDist(const CZandroPoly& q, CZandroPt& onThis, CZandroPt& onQ, CZandroPoly** pThis) const
{
    double best = kZandroNoDist;
    for (PN* n = GetFirst(); n; n = GetNext(n)) {
        CZandroPt a, b;
        const double d = n->Obj()->DDist(q, a, b);
        if (d <= 0.0) {
            onThis = a;
            onQ = b;
            if (pThis)
                *pThis = n->Obj();
            return d;
        }
        if (d < best) {
            best = d;
            onThis = a;
            onQ = b;
            if (pThis)
                *pThis = n->Obj();
        }
    }
    return best;
}

bool CZandroPolyList::IsCloserThan(const CZandroPolyList& o, int d) const
{
    for (PN* q = o.GetFirst(); q; q = o.GetNext(q))
        if (IsCloserThan(*q->Obj(), d))
            return true;
    return false;
}

bool CZandroPolyList::IsCloserThan(const CZandroPoly& q, int d) const
{
    for (PN* n = GetFirst(); n; n = GetNext(n))
        if (n->Obj()->IsCloserThan(q, d))
            return true;
    return false;
}

bool CZandroPolyList::WithinDistance(const CZandroPt& p, double d) const
{
    for (PN* n = GetFirst(); n; n = GetNext(n)) {
        const CZandroRect b = n->Obj()->BBox();
        if (b.IsImploded())
            continue;
        if ((double)p.x < b.minX - d || (double)p.x > b.maxX + d || (double)p.y < b.minY - d ||
            (double)p.y > b.maxY + d)
            continue;
        CZandroPt q;
        if (n->Obj()->DDist(p, q) <= d)
            return true;
    }
    return false;
}

double CZandroPolyList::Width(const CZandroPt& a, const CZandroPt& b) const
{
    CZandroPt p, q;
    return ExtremePoints(a, b, p, q) ? p.DDist(q) : 0.0;
}

// ---------------------------------------------------------------- clean-up

bool CZandroPolyList::Unsegment(int runLength, int tol)
{
    bool changed = false;
    for (PN* n = GetFirst(); n; n = GetNext(n))
        changed = n->Obj()->Unsegment(runLength, tol) || changed;
    return changed;
}

bool CZandroPolyList::UnsegmentCorners(int minFacets, int tol)
{
    bool changed = false;
    for (PN* n = GetFirst(); n; n = GetNext(n))
        changed = n->Obj()->UnsegmentCorners(minFacets, tol) || changed;
    return changed;
}

bool CZandroPolyList::RemoveArcs(int radius, int tol)
{
    for (PN* n = GetFirst(); n; n = GetNext(n))
        if (!n->Obj()->RemoveArcs(radius, tol))
            return false;
    return true;
}

void CZandroPolyList::MergeColinearEdges(int tol)
{
    for (PN* n = GetFirst(); n; n = GetNext(n))
        n->Obj()->MergeColinearEdges(tol);
}

double CZandroPolyList::DDistEdge2Edge(const CZandroPolyList& o, CZandroPoly** pThis, CZandroPt& onThis,
                                       CZandroPoly** pOther, CZandroPt& onOther) const
{
    double best = kZandroNoDist;
    for (PN* qn = o.GetFirst(); qn; qn = o.GetNext(qn))
        for (PN* pn = GetFirst(); pn; pn = GetNext(pn)) {
            CZandroPt p, q;
            const double d = pn->Obj()->DDistEdge2Edge(*qn->Obj(), q, p);
            if (std::fabs(d) < std::fabs(best)) {
                best = d;
                if (pThis)
                    *pThis = pn->Obj();
                if (pOther)
                    *pOther = qn->Obj();
                onThis = p;
                onOther = q;
                if (std::fabs(d) <= kZandroEps)
                    return 0.0;
            }
        }
    return best;
}

double CZandroPolyList::DDistEdge2Edge(const CZandroPoly& q, CZandroPt& onQ, CZandroPoly** pThis,
                                       CZandroPt& onThis) const
{
    double best = kZandroNoDist;
    for (PN* pn = GetFirst(); pn; pn = GetNext(pn)) {
        CZandroPt a, b;
        const double d = pn->Obj()->DDistEdge2Edge(q, a, b);
        if (std::fabs(d) < std::fabs(best)) {
            best = d;
            onQ = a;
            onThis = b;
            if (pThis)
                *pThis = pn->Obj();
            if (std::fabs(d) <= kZandroEps)
                return 0.0;
        }
    }
    return best;
}
