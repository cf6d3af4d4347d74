#include "libs/polygon/ZandroContourIndex.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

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
// Rows of fewer edges are not cut in x.
constexpr size_t kColumnsFrom = 64;
constexpr double kExactSpan = 67108864.0;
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
        std::unique_ptr<Rows> made = Rows::Make(*e.contour);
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
    return rows->Side(*e.contour, p);
}

namespace {
// The x extent of an edge's box grown by the tolerance, and for an arc of its circle too.
void ContourEdgeXSpan(const CZandroPEdge* e, double& lo, double& hi)
{
    lo = (double)e->BBox().minX - kSlack, hi = (double)e->BBox().maxX + kSlack;
    if (e->IsArc()) {
        const double cx = e->GetCenter()->x, r = e->GetRadius();
        lo = std::min(lo, cx - r - kSlack);
        hi = std::max(hi, cx + r + kSlack);
    }
}
}  // namespace

Zandro_SIDE CZandroContourRows::Side(const CZandroPEdgeList& contour, const CZandroPt& p) const
{
    const double r = std::floor(((double)p.y - m_nMinY) / m_dHeight);
    const size_t row = (size_t)std::clamp(r, 0.0, (double)(m_Start.size() - 2));
    const Columns* cols = m_Columns[row].get();
    if (!cols) {
        const size_t from = m_Start[row];
        return ZandroPointInAmong(contour, p, m_Edges.data() + from, m_Start[row + 1] - from);
    }
    const double c = std::floor(((double)p.x - cols->x0) / cols->width);
    const size_t col = (size_t)std::clamp(c, 0.0, (double)(cols->start.size() - 2));
    const int* ys = cols->stepY.data();
    const int* first = ys + cols->stepStart[col];
    const int* last = ys + cols->stepStart[col + 1];
    const int* above = std::upper_bound(first, last, p.y);
    const int beside = above == first ? 0 : cols->stepSum[(size_t)(above - ys) - 1];
    const size_t from = cols->start[col];
    return ZandroPointInAmong(contour, p, cols->edges.data() + from, cols->start[col + 1] - from, beside);
}

void CZandroContourRows::MakeColumns(size_t row, const CZandroRect& box)
{
    const size_t from = m_Start[row], count = m_Start[row + 1] - from;
    if (count < kColumnsFrom)
        return;
    struct XSpan {
        const CZandroPEdge* e;
        double lo, hi;
        std::uint32_t a, b;
        int sign;  // the chord's direction in y, 0 when level
    };
    std::vector<XSpan> spans;
    spans.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const CZandroPEdge* e = m_Edges[from + i];
        XSpan s{e, 0.0, 0.0, 0, 0, 0};
        ContourEdgeXSpan(e, s.lo, s.hi);
        const int ay = e->GetStart().y, by = e->GetEnd().y;
        s.sign = ay < by ? 1 : ay > by ? -1 : 0;
        spans.push_back(s);
    }
    auto cols = std::make_unique<Columns>();
    cols->x0 = box.minX;
    const double span = (double)box.maxX - box.minX + 1.0;
    // The columns left of an edge each keep its crossing: as with rows, fewer columns while the
    // entries pass their bound.
    size_t n = std::min<size_t>(count / 4 + 1, 1 << 16);
    size_t entries = 0, steps = 0;
    for (;;) {
        cols->width = std::max(1.0, span / (double)n);
        auto colOf = [&](double x) {
            const double c = std::floor((x - cols->x0) / cols->width);
            return (std::uint32_t)std::clamp(c, 0.0, (double)(n - 1));
        };
        entries = 0, steps = 0;
        for (XSpan& s : spans) {
            s.a = colOf(s.lo), s.b = colOf(s.hi);
            entries += (size_t)(s.b - s.a) + 1;
            if (s.sign)
                steps += 2 * (size_t)s.a;
        }
        if (entries + steps <= kEntriesPerEdge * count || n == 1)
            break;
        const double over = (double)(entries + steps - count), room = (double)((kEntriesPerEdge - 1) * count);
        n = std::max<size_t>(1, std::min<size_t>(n / 2, (size_t)((double)n * room / over)));
    }
    if (n < 2)
        return;
    std::vector<std::uint32_t>& start = cols->start;
    start.assign(n + 1, 0);
    for (const XSpan& s : spans)
        for (size_t c = s.a; c <= s.b; ++c)
            ++start[c];
    for (size_t c = 1; c <= n; ++c)
        start[c] += start[c - 1];
    cols->edges.resize(entries);
    for (auto s = spans.rbegin(); s != spans.rend(); ++s)
        for (size_t c = s->a; c <= s->b; ++c)
            cols->edges[--start[c]] = s->e;
    // From the right: column c counts the chords of the edges starting in a column right of it.
    // An upward chord adds one from its lower end up to below its upper end, a downward one
    // takes one off over the same ys, as the crossing count does for a point left of both ends.
    std::vector<const XSpan*> byCol;
    for (const XSpan& s : spans)
        if (s.sign)
            byCol.push_back(&s);
    std::sort(byCol.begin(), byCol.end(), [](const XSpan* l, const XSpan* r) { return l->a > r->a; });
    std::map<int, int> delta;
    cols->stepStart.assign(n + 1, 0);
    std::vector<std::pair<std::size_t, std::size_t>> ranges(n);
    size_t next = 0;
    for (size_t c = n; c-- > 0;) {
        for (; next < byCol.size() && byCol[next]->a > c; ++next) {
            const CZandroPEdge* e = byCol[next]->e;
            const int ay = e->GetStart().y, by = e->GetEnd().y;
            const int s = byCol[next]->sign;
            delta[std::min(ay, by)] += s;
            delta[std::max(ay, by)] -= s;
        }
        const size_t at = cols->stepY.size();
        int sum = 0;
        for (const auto& [y, d] : delta) {
            sum += d;
            cols->stepY.push_back(y);
            cols->stepSum.push_back(sum);
        }
        ranges[c] = {at, cols->stepY.size()};
    }
    // The columns were made from the right; lay them out from the left.
    std::vector<int> ys, sums;
    ys.reserve(cols->stepY.size()), sums.reserve(cols->stepY.size());
    for (size_t c = 0; c < n; ++c) {
        cols->stepStart[c] = (std::uint32_t)ys.size();
        ys.insert(ys.end(), cols->stepY.begin() + (std::ptrdiff_t)ranges[c].first,
                  cols->stepY.begin() + (std::ptrdiff_t)ranges[c].second);
        sums.insert(sums.end(), cols->stepSum.begin() + (std::ptrdiff_t)ranges[c].first,
                    cols->stepSum.begin() + (std::ptrdiff_t)ranges[c].second);
    }
    cols->stepStart[n] = (std::uint32_t)ys.size();
    cols->stepY = std::move(ys);
    cols->stepSum = std::move(sums);
    m_Columns[row] = std::move(cols);
}

std::unique_ptr<CZandroContourRows> CZandroContourRows::Make(const CZandroPEdgeList& outline)
{
    auto rows = std::unique_ptr<CZandroContourRows>(new CZandroContourRows());
    const CZandroRect& box = outline.BBox();
    const size_t edges = (size_t)outline.NumEdges();
    rows->m_nMinY = box.minY;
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
    for (auto* ln = outline.GetFirst(); ln; ln = outline.GetNext(ln)) {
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
        rows->m_dHeight = std::max(1.0, span / (double)n);
        auto rowOf = [&](double y) {
            const double r = std::floor((y - rows->m_nMinY) / rows->m_dHeight);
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
    std::vector<size_t>& start = rows->m_Start;
    start.assign(n + 1, 0);
    for (const Span& s : spans)
        for (size_t r = s.a; r <= s.b; ++r)
            ++start[r];
    // start[r] becomes the end of row r, then the edges are placed from the last one back, so
    // that each row keeps the outline's order and start[r] ends at the row's beginning.
    for (size_t r = 1; r <= n; ++r)
        start[r] += start[r - 1];
    rows->m_Edges.resize(entries);
    for (auto s = spans.rbegin(); s != spans.rend(); ++s)
        for (size_t r = s->a; r <= s->b; ++r)
            rows->m_Edges[--start[r]] = s->e;
    rows->m_Columns.resize(n);
    // The crossings counted apart are exact only while every product of the count is (the
    // point lies in the box): within 2^26 on each side.
    if ((double)box.maxX - box.minX < kExactSpan && (double)box.maxY - box.minY < kExactSpan)
        for (size_t r = 0; r < n; ++r)
            rows->MakeColumns(r, box);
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

bool CZandroContourIndex::HoldsOutsideItsVoids(const Entry& outline, Found& voids, const CZandroPt& p) const
{
    if (SideOf(outline, p) == Zandro_OUTSIDE)
        return false;
    for (const Entry* v : voids)
        if (v->poly == outline.poly && v->contour->BBox().In(p) && SideOf(*v, p) == Zandro_INSIDE)
            return false;
    return true;
}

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
    for (const Entry* o : outlines)
        if (HoldsOutsideItsVoids(*o, voids, p))
            return o->poly;
    return nullptr;
}

bool CZandroContourIndex::AnyHolds(const CZandroPt& p, const std::function<bool(const CZandroPoly*)>& among) const
{
    Found outlines, voids;
    m_Tree.Visit(CZandroRect(p.x, p.y, p.x, p.y), [&](const CZandroRect& box, const Entry& e) {
        if (!box.In(p) || !among(e.poly))
            return;
        if (e.isVoid)
            voids.Add(&e);
        else
            outlines.Add(&e);
    });
    for (const Entry* o : outlines)
        if (HoldsOutsideItsVoids(*o, voids, p))
            return true;
    return false;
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
        for (const CZandroPt& p : pts)
            if (HoldsOutsideItsVoids(*o, voids, p))
                ++held;
        if (held > most) {
            most = held;
            best = o->poly;
        }
    }
    return best;
}
