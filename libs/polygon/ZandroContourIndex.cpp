#include "libs/polygon/ZandroContourIndex.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "libs/polygon/ZandroPEdge.h"
#include "libs/polygon/ZandroPEdgeList.h"
#include "libs/polygon/ZandroPointIn.h"
#include "libs/polygon/ZandroPoly.h"

namespace {
constexpr int kSlack = 10;
// A void and its outline each refit by up to the clean-up's tolerance.
constexpr int kRefitSlack = 2 * kSlack;
// Edges of a contour whose start and middle FindMostlyContaining tests at most.
constexpr int kMostlyPoints = 64;
// Contours of fewer edges are ray-cast whole.
constexpr int kRowsFrom = 64;
// Row entries per edge at most (long edges sit in many rows); past it the rows are made taller.
constexpr size_t kEntriesPerEdge = 8;
}  // namespace

CZandroContourIndex::~CZandroContourIndex()
{
    for (RowsSlot& slot : m_Rows)
        delete slot.rows.load(std::memory_order_relaxed);
}

const CZandroContourIndex::Rows* CZandroContourIndex::RowsOf(const Entry& e) const
{
    if (!e.rows)
        return nullptr;
    const Rows* rows = e.rows->rows.load(std::memory_order_acquire);
    if (!rows) {
        // Threads that ask at once each make the same rows; the first to store them wins.
        std::unique_ptr<Rows> made = MakeRows(e.contour);
        if (e.rows->rows.compare_exchange_strong(rows, made.get(), std::memory_order_acq_rel,
                                                 std::memory_order_acquire))
            rows = made.release();
    }
    return rows;
}

Zandro_SIDE CZandroContourIndex::SideOf(const Entry& e, const CZandroPt& p) const
{
    const Rows* rows = RowsOf(e);
    if (!rows)
        return e.contour->PointIn(p, e.isVoid);
    const double r = std::floor(((double)p.y - rows->minY) / rows->height);
    const size_t row = (size_t)std::clamp(r, 0.0, (double)(rows->start.size() - 2));
    const size_t from = rows->start[row];
    return ZandroPointInAmong(*e.contour, p, rows->edges.data() + from, rows->start[row + 1] - from);
}

std::unique_ptr<CZandroContourIndex::Rows> CZandroContourIndex::MakeRows(const CZandroPEdgeList* outline)
{
    auto rows = std::make_unique<Rows>();
    const CZandroRect& box = outline->BBox();
    const size_t edges = (size_t)outline->NumEdges();
    rows->minY = box.minY;
    const double span = (double)box.maxY - box.minY + 1.0;
    // Every row the edge's box grown by the tolerance reaches, and for an arc every row its
    // circle reaches (the winding adds an arc's segment where the point is inside it).
    struct Span {
        const CZandroPEdge* e;
        double lo, hi;
        std::uint32_t a, b;
    };
    std::vector<Span> spans;
    spans.reserve(edges);
    for (auto* ln = outline->GetFirst(); ln; ln = outline->GetNext(ln)) {
        const CZandroPEdge* e = ln->Obj();
        double lo = (double)e->BBox().minY - kSlack, hi = (double)e->BBox().maxY + kSlack;
        if (e->IsArc()) {
            const double cy = e->GetCenter()->y, r = e->GetRadius();
            lo = std::min(lo, cy - r - kSlack);
            hi = std::max(hi, cy + r + kSlack);
        }
        spans.push_back({e, lo, hi, 0, 0});
    }
    // As many rows as keep the entries within their bound: an outline that a row crosses many
    // times (a board's merged copper) has long edges in many rows, and gets fewer, fuller rows
    // instead of none.
    size_t n = std::min<size_t>(edges / 4 + 1, 1 << 16);
    size_t entries = 0;
    for (;;) {
        rows->height = std::max(1.0, span / (double)n);
        auto rowOf = [&](double y) {
            const double r = std::floor((y - rows->minY) / rows->height);
            return (std::uint32_t)std::clamp(r, 0.0, (double)(n - 1));
        };
        entries = 0;
        for (Span& s : spans) {
            s.a = rowOf(s.lo), s.b = rowOf(s.hi);
            entries += (size_t)(s.b - s.a) + 1;
        }
        if (entries <= kEntriesPerEdge * edges || n == 1)
            break;
        // Entries beyond one an edge grow with the rows: aim at the bound, and never fewer
        // than half as many rows a step.
        const double over = (double)(entries - edges), room = (double)((kEntriesPerEdge - 1) * edges);
        n = std::max<size_t>(1, std::min<size_t>(n / 2, (size_t)((double)n * room / over)));
    }
    std::vector<size_t>& start = rows->start;
    start.assign(n + 1, 0);
    for (const Span& s : spans)
        for (size_t r = s.a; r <= s.b; ++r)
            ++start[r];
    // start[r] becomes the end of row r, then the edges are placed from the last one back, so
    // that each row keeps the outline's order and start[r] ends at the row's beginning.
    for (size_t r = 1; r <= n; ++r)
        start[r] += start[r - 1];
    rows->edges.resize(entries);
    for (auto s = spans.rbegin(); s != spans.rend(); ++s)
        for (size_t r = s->a; r <= s->b; ++r)
            rows->edges[--start[r]] = s->e;
    return rows;
}

void CZandroContourIndex::AddPoly(CZandroPoly* p)
{
    if (!p)
        return;
    const std::uint32_t seq = m_nNext++;
    m_Seq[p] = seq;
    // A polygon without an outline holds nothing; its voids cannot matter either.
    if (p->IsDegenerate())
        return;
    m_Tree.Insert(p->GetOutline()->BBox(), {p, p->GetOutline(), RowsFor(p->GetOutline()), seq, false});
    for (auto* v = p->GetFirstVoid(); v; v = p->GetNextVoid(v))
        AddVoid(p, v->Obj());
}

void CZandroContourIndex::AddVoid(CZandroPoly* p, const CZandroPEdgeList* v)
{
    auto it = m_Seq.find(p);
    if (!v || v->IsEmpty() || it == m_Seq.end() || p->IsDegenerate())
        return;
    m_Tree.Insert(v->BBox(), {p, v, RowsFor(v), it->second, true});
}

CZandroContourIndex::RowsSlot* CZandroContourIndex::RowsFor(const CZandroPEdgeList* c)
{
    return c->NumEdges() >= kRowsFrom ? &m_Rows.emplace_back() : nullptr;
}

// The entries a look-up finds: a few on the stack, more on the heap.
class CZandroContourIndex::Found {
public:
    void Add(const Entry* e)
    {
        if (m_n < kHere) {
            m_Here[m_n++] = e;
            return;
        }
        if (m_More.empty())
            m_More.assign(m_Here, m_Here + kHere);
        m_More.push_back(e);
        ++m_n;
    }
    const Entry** begin() { return m_n <= kHere ? m_Here : m_More.data(); }
    const Entry** end() { return begin() + m_n; }

private:
    static constexpr std::size_t kHere = 16;
    const Entry* m_Here[kHere];
    std::vector<const Entry*> m_More;
    std::size_t m_n = 0;
};

CZandroPoly* CZandroContourIndex::FindContaining(const CZandroPEdgeList* c) const
{
    if (!c || c->IsEmpty())
        return nullptr;
    const CZandroPt p = c->GetFirstEdge()->MidPoint();
    const CZandroRect cb = c->BBox();
    // An outline box reaching to within the slack of c's box on all four sides overlaps this
    // box (which is inside out where c is narrower than twice the slack).
    const long long ax = (long long)cb.minX + kSlack, bx = (long long)cb.maxX - kSlack;
    const long long ay = (long long)cb.minY + kSlack, by = (long long)cb.maxY - kSlack;
    CZandroRect q(CZandroPt::SatInt(std::min(ax, bx)), CZandroPt::SatInt(std::min(ay, by)),
                  CZandroPt::SatInt(std::max(ax, bx)), CZandroPt::SatInt(std::max(ay, by)));
    q = CZandroRect(std::min(q.minX, p.x), std::min(q.minY, p.y), std::max(q.maxX, p.x), std::max(q.maxY, p.y));
    Found outlines, voids;
    m_Tree.Visit(q, [&](const CZandroRect& box, const Entry& e) {
        if (e.isVoid) {
            if (box.In(p))
                voids.Add(&e);
        } else if ((long long)box.minX <= ax && (long long)box.minY <= ay && (long long)box.maxX >= bx &&
                   (long long)box.maxY >= by) {
            outlines.Add(&e);
        }
    });
    std::sort(outlines.begin(), outlines.end(), [](const Entry* a, const Entry* b) { return a->seq < b->seq; });
    for (const Entry* o : outlines) {
        if (SideOf(*o, p) == Zandro_OUTSIDE)
            continue;
        bool inVoid = false;
        for (const Entry* v : voids)
            if (v->poly == o->poly && SideOf(*v, p) == Zandro_INSIDE) {
                inVoid = true;
                break;
            }
        if (!inVoid)
            return o->poly;
    }
    return nullptr;
}

CZandroPoly* CZandroContourIndex::FindMostlyContaining(const CZandroPEdgeList* c) const
{
    if (!c || c->IsEmpty())
        return nullptr;
    std::vector<CZandroPt> pts;
    const int edges = c->NumEdges();
    const int every = std::max(1, (edges + kMostlyPoints - 1) / kMostlyPoints);
    int i = 0;
    for (auto* n = c->GetStart(); n; n = c->GetNext(n), ++i)
        if (i % every == 0) {
            pts.push_back(n->Obj()->GetStart());
            pts.push_back(n->Obj()->MidPoint());
        }
    const CZandroRect cb = c->BBox();
    const long long ax = (long long)cb.minX + kRefitSlack, bx = (long long)cb.maxX - kRefitSlack;
    const long long ay = (long long)cb.minY + kRefitSlack, by = (long long)cb.maxY - kRefitSlack;
    const CZandroRect q(CZandroPt::SatInt(std::min(ax, bx)), CZandroPt::SatInt(std::min(ay, by)),
                        CZandroPt::SatInt(std::max(ax, bx)), CZandroPt::SatInt(std::max(ay, by)));
    Found outlines, voids;
    m_Tree.Visit(q, [&](const CZandroRect& box, const Entry& e) {
        if (e.isVoid)
            voids.Add(&e);
        else if ((long long)box.minX <= ax && (long long)box.minY <= ay && (long long)box.maxX >= bx &&
                 (long long)box.maxY >= by)
            outlines.Add(&e);
    });
    std::sort(outlines.begin(), outlines.end(), [](const Entry* a, const Entry* b) { return a->seq < b->seq; });
    CZandroPoly* best = nullptr;
    std::size_t most = 0;
    for (const Entry* o : outlines) {
        std::size_t held = 0;
        for (const CZandroPt& p : pts) {
            if (SideOf(*o, p) == Zandro_OUTSIDE)
                continue;
            bool inVoid = false;
            for (const Entry* v : voids)
                if (v->poly == o->poly && v->contour->BBox().In(p) && SideOf(*v, p) == Zandro_INSIDE) {
                    inVoid = true;
                    break;
                }
            if (!inVoid)
                ++held;
        }
        if (held > most) {
            most = held;
            best = o->poly;
        }
    }
    return best;
}
