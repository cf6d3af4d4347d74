#include "libs/polygon/ZandroContourIndex.h"

#include <algorithm>
#include <cstdint>

#include "libs/polygon/ZandroPEdge.h"
#include "libs/polygon/ZandroPEdgeList.h"
#include "libs/polygon/ZandroPoly.h"

namespace {
constexpr int kMaxDepth = 20;
constexpr int kSlack = 10;
} // namespace

// A box goes to the deepest node whose quarter holds it whole; quarters are made on demand.
struct CZandroContourIndex::Node {
    CZandroRect box;
    int depth = 0;
    std::vector<Entry> entries;
    std::unique_ptr<Node> kids[4];

    CZandroRect Quarter(int i) const
    {
        const long long mx = ((long long)box.minX + box.maxX) >> 1, my = ((long long)box.minY + box.maxY) >> 1;
        const int x0 = (i & 1) ? (int)(mx + 1) : box.minX, x1 = (i & 1) ? box.maxX : (int)mx;
        const int y0 = (i & 2) ? (int)(my + 1) : box.minY, y1 = (i & 2) ? box.maxY : (int)my;
        return CZandroRect(x0, y0, x1, y1);
    }

    template <class Fn> void Visit(const CZandroRect& q, Fn& fn) const
    {
        for (const Entry& e : entries)
            if (e.box.Intersect(q))
                fn(e);
        for (const auto& k : kids)
            if (k && k->box.Intersect(q))
                k->Visit(q, fn);
    }
};

CZandroContourIndex::CZandroContourIndex(const CZandroRect& box) : m_pRoot(std::make_unique<Node>())
{
    m_pRoot->box = box;
}

CZandroContourIndex::~CZandroContourIndex() = default;

void CZandroContourIndex::Insert(const Entry& e)
{
    Node* n = m_pRoot.get();
    while (n->depth < kMaxDepth && n->box.maxX > n->box.minX && n->box.maxY > n->box.minY) {
        int into = -1;
        for (int i = 0; i < 4 && into < 0; ++i)
            if (n->Quarter(i).Contains(e.box))
                into = i;
        if (into < 0)
            break;
        if (!n->kids[into]) {
            n->kids[into] = std::make_unique<Node>();
            n->kids[into]->box = n->Quarter(into);
            n->kids[into]->depth = n->depth + 1;
        }
        n = n->kids[into].get();
    }
    n->entries.push_back(e);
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
    Insert({p->GetOutline()->BBox(), p, p->GetOutline(), seq, false});
    for (auto* v = p->GetFirstVoid(); v; v = p->GetNextVoid(v))
        AddVoid(p, v->Obj());
}

void CZandroContourIndex::AddVoid(CZandroPoly* p, const CZandroPEdgeList* v)
{
    auto it = m_Seq.find(p);
    if (!v || v->IsEmpty() || it == m_Seq.end() || p->IsDegenerate())
        return;
    Insert({v->BBox(), p, v, it->second, true});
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
    auto clampInt = [](long long v) { return (int)std::clamp<long long>(v, INT32_MIN, INT32_MAX); };
    CZandroRect q(clampInt(std::min(ax, bx)), clampInt(std::min(ay, by)), clampInt(std::max(ax, bx)),
                  clampInt(std::max(ay, by)));
    q = CZandroRect(std::min(q.minX, p.x), std::min(q.minY, p.y), std::max(q.maxX, p.x), std::max(q.maxY, p.y));
    std::vector<const Entry*> outlines, voids;
    auto collect = [&](const Entry& e) {
        if (e.isVoid) {
            if (e.box.In(p))
                voids.push_back(&e);
        } else if ((long long)e.box.minX <= ax && (long long)e.box.minY <= ay && (long long)e.box.maxX >= bx &&
                   (long long)e.box.maxY >= by) {
            outlines.push_back(&e);
        }
    };
    m_pRoot->Visit(q, collect);
    std::sort(outlines.begin(), outlines.end(), [](const Entry* a, const Entry* b) { return a->seq < b->seq; });
    for (const Entry* o : outlines) {
        if (o->contour->PointIn(p, false) == Zandro_OUTSIDE)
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
