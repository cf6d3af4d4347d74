#include "libs/polygon/ZandroContourIndex.h"

#include <algorithm>
#include <cstdint>

#include "libs/polygon/ZandroPEdge.h"
#include "libs/polygon/ZandroPEdgeList.h"
#include "libs/polygon/ZandroPoly.h"

namespace {
constexpr int kSlack = 10;
}  // namespace

void CZandroContourIndex::AddPoly(CZandroPoly* p)
{
    if (!p)
        return;
    const std::uint32_t seq = m_nNext++;
    m_Seq[p] = seq;
    // A polygon without an outline holds nothing; its voids cannot matter either.
    if (p->IsDegenerate())
        return;
    m_Tree.Insert(p->GetOutline()->BBox(), {p, p->GetOutline(), seq, false});
    for (auto* v = p->GetFirstVoid(); v; v = p->GetNextVoid(v))
        AddVoid(p, v->Obj());
}

void CZandroContourIndex::AddVoid(CZandroPoly* p, const CZandroPEdgeList* v)
{
    auto it = m_Seq.find(p);
    if (!v || v->IsEmpty() || it == m_Seq.end() || p->IsDegenerate())
        return;
    m_Tree.Insert(v->BBox(), {p, v, it->second, true});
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
    std::vector<const Entry*> outlines, voids;
    m_Tree.Visit(q, [&](const CZandroRect& box, const Entry& e) {
        if (e.isVoid) {
            if (box.In(p))
                voids.push_back(&e);
        } else if ((long long)box.minX <= ax && (long long)box.minY <= ay && (long long)box.maxX >= bx &&
                   (long long)box.maxY >= by) {
            outlines.push_back(&e);
        }
    });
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
