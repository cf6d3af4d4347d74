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
// Outlines of fewer edges are ray-cast whole.
constexpr int kRowsFrom = 64;
// Row entries per edge at most (long edges sit in many rows); past it the outline is ray-cast.
constexpr size_t kEntriesPerEdge = 8;
}  // namespace

const CZandroContourIndex::Rows CZandroContourIndex::kNoneMade;

CZandroContourIndex::~CZandroContourIndex()
{
    for (RowsSlot& slot : m_Rows) {
        const Rows* rows = slot.rows.load(std::memory_order_relaxed);
        if (rows != &kNoneMade)
            delete rows;
    }
}

const CZandroContourIndex::Rows* CZandroContourIndex::RowsOf(const Entry& e) const
{
    if (!e.rows)
        return nullptr;
    const Rows* rows = e.rows->rows.load(std::memory_order_acquire);
    if (!rows) {
        // Threads that ask at once each make the same rows; the first to store them wins.
        std::unique_ptr<Rows> made = MakeRows(e.contour);
        const Rows* mine = made ? made.get() : &kNoneMade;
        if (e.rows->rows.compare_exchange_strong(rows, mine, std::memory_order_acq_rel, std::memory_order_acquire)) {
            made.release();
            rows = mine;
        }
    }
    return rows == &kNoneMade ? nullptr : rows;
}

std::unique_ptr<CZandroContourIndex::Rows> CZandroContourIndex::MakeRows(const CZandroPEdgeList* outline)
{
    auto rows = std::make_unique<Rows>();
    const CZandroRect& box = outline->BBox();
    const size_t edges = (size_t)outline->NumEdges();
    const size_t n = std::min<size_t>(edges / 4 + 1, 1 << 16);
    rows->minY = box.minY;
    rows->height = std::max(1.0, ((double)box.maxY - box.minY + 1.0) / (double)n);
    auto rowOf = [&](double y) {
        const double r = std::floor((y - rows->minY) / rows->height);
        return (size_t)std::clamp(r, 0.0, (double)(n - 1));
    };
    struct Span {
        const CZandroPEdge* e;
        std::uint32_t a, b;
    };
    std::vector<Span> spans;
    spans.reserve(edges);
    std::vector<size_t>& start = rows->start;
    start.assign(n + 1, 0);
    size_t entries = 0;
    for (auto* ln = outline->GetFirst(); ln; ln = outline->GetNext(ln)) {
        const CZandroPEdge* e = ln->Obj();
        // Every row the edge's box grown by the tolerance reaches, and for an arc every row
        // its circle reaches (the winding adds an arc's segment where the point is inside it).
        double lo = (double)e->BBox().minY - kSlack, hi = (double)e->BBox().maxY + kSlack;
        if (e->IsArc()) {
            const double cy = e->GetCenter()->y, r = e->GetRadius();
            lo = std::min(lo, cy - r - kSlack);
            hi = std::max(hi, cy + r + kSlack);
        }
        const size_t a = rowOf(lo), b = rowOf(hi);
        entries += b - a + 1;
        if (entries > kEntriesPerEdge * edges)
            return nullptr;
        spans.push_back({e, (std::uint32_t)a, (std::uint32_t)b});
        for (size_t r = a; r <= b; ++r)
            ++start[r];
    }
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
    RowsSlot* rows = p->GetOutline()->NumEdges() >= kRowsFrom ? &m_Rows.emplace_back() : nullptr;
    m_Tree.Insert(p->GetOutline()->BBox(), {p, p->GetOutline(), rows, seq, false});
    for (auto* v = p->GetFirstVoid(); v; v = p->GetNextVoid(v))
        AddVoid(p, v->Obj());
}

void CZandroContourIndex::AddVoid(CZandroPoly* p, const CZandroPEdgeList* v)
{
    auto it = m_Seq.find(p);
    if (!v || v->IsEmpty() || it == m_Seq.end() || p->IsDegenerate())
        return;
    m_Tree.Insert(v->BBox(), {p, v, nullptr, it->second, true});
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
        Zandro_SIDE side;
        if (const Rows* rows = RowsOf(*o)) {
            const double r = std::floor(((double)p.y - rows->minY) / rows->height);
            const size_t row = (size_t)std::clamp(r, 0.0, (double)(rows->start.size() - 2));
            const size_t from = rows->start[row];
            side = ZandroPointInAmong(*o->contour, p, rows->edges.data() + from, rows->start[row + 1] - from);
        } else {
            side = o->contour->PointIn(p, false);
        }
        if (side == Zandro_OUTSIDE)
            continue;
        bool inVoid = false;
        for (const Entry* v : voids)
            if (v->poly == o->poly && v->contour->PointIn(p, true) == Zandro_INSIDE) {
                inVoid = true;
                break;
            }
        if (!inVoid)
            return o->poly;
    }
    return nullptr;
}
