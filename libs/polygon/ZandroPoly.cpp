#include "libs/polygon/ZandroPoly.h"

#include <vector>

#include "libs/polygon/ZandroFail.h"

ZANDRO_POOL_DEFINE(CZandroPoly, 1000)
ZANDRO_POOL_DEFINE(CZandroPolyList, 500)

CZandroPoly::CZandroPoly(const CZandroPt& centre, int radius, int innerRadius)
    : m_pOutline(new CZandroPEdgeList(radius, centre))
{
    if (innerRadius >= 11) {
        CZandroPEdgeList* inner = new CZandroPEdgeList(innerRadius, centre);
        inner->Reverse();
        m_Voids.Add(inner);
    }
}

CZandroPoly::~CZandroPoly()
{
    delete m_pOutline;
    m_Voids.DeleteAll();
}

CZandroRect CZandroPoly::BBox() const
{
    if (m_pOutline)
        return m_pOutline->BBox();
    CZandroRect r;
    r.SetImploded();
    return r;
}

void CZandroPoly::AddToGraph(CZandroEdgeTree* tree) const
{
    if (!tree)
        return;
    CZandroNodeTree* nodes = tree->GetRoot()->GetNodeTree();
    if (!nodes)
        ZandroFail();
    auto feed = [&](const CZandroPEdgeList* c) {
        if (!c)
            return;
        for (auto* n = c->GetStart(); n; n = c->GetNext(n)) {
            const CZandroPEdge* pe = n->Obj();
            CZandroNode* a = nodes->FindOrCreateTol(CZandroDPt(pe->GetStart()));
            CZandroNode* b = nodes->FindOrCreateTol(CZandroDPt(pe->GetEnd()));
            if (!a || !b)
                ZandroFail();
            if (pe->IsArc() && pe->IsSweepGr180()) {
                // Arcs beyond a half turn enter the graph as two pieces.
                CZandroNode* m = nodes->FindOrCreateTol(CZandroDPt(pe->MidPoint()));
                if (!m)
                    ZandroFail();
                const CZandroDPt ctr(*pe->GetCenter());
                const bool cw = m_bNegative ? !pe->IsCW() : pe->IsCW();
                if (m_bNegative) {
                    if (m != b)
                        tree->AddEdge(new CZandroEdge(b, m, ctr, true, cw));
                    if (a != m)
                        tree->AddEdge(new CZandroEdge(m, a, ctr, true, cw));
                } else {
                    if (a != m)
                        tree->AddEdge(new CZandroEdge(a, m, ctr, true, cw));
                    if (m != b)
                        tree->AddEdge(new CZandroEdge(m, b, ctr, true, cw));
                }
                continue;
            }
            if (a == b)
                continue;
            tree->AddEdge(new CZandroEdge(pe, a, b, m_bNegative));
        }
    };
    feed(m_pOutline);
    for (auto* v = m_Voids.GetStart(); v; v = m_Voids.GetNext(v))
        feed(v->Obj());
}

CZandroPolyList::~CZandroPolyList()
{
    FreeTrees();
    m_Polys.DeleteAll();
}

CZandroRect CZandroPolyList::BBox() const
{
    CZandroRect r;
    r.SetImploded();
    for (auto* n = m_Polys.GetStart(); n; n = m_Polys.GetNext(n))
        if (n->Obj()->GetOutline() && !n->Obj()->GetOutline()->IsEmpty())
            r.Expand(n->Obj()->BBox());
    return r;
}

void CZandroPolyList::AllocateTrees(int depth, const CZandroRect& box)
{
    FreeTrees();
    m_pNodeTree = new CZandroNodeTree(depth, box, nullptr, nullptr);
    m_pEdgeTree = new CZandroEdgeTree(depth, box, nullptr, m_pNodeTree);
    m_pNodeTree->AddEdgeTreePtr(m_pEdgeTree);
}

void CZandroPolyList::FreeTrees()
{
    // Nodes first, then the edges.
    delete m_pNodeTree;
    m_pNodeTree = nullptr;
    delete m_pEdgeTree;
    m_pEdgeTree = nullptr;
}

void CZandroPolyList::CleanUpTrees()
{
    if (!m_pNodeTree || !m_pEdgeTree)
        return;
    m_pNodeTree->RemoveHair();
    m_pEdgeTree->MergeNodes();
    m_pEdgeTree->IntersectEdges(false);
    m_pNodeTree->OrderNodeEdges();
    m_pNodeTree->BalanceEdges();
}

void CZandroPolyList::ExtractPolygons(CZandroEdgeTree* tree)
{
    if (!tree)
        return;
    std::vector<CZandroPEdgeList*> outlines, voids;
    while (CZandroEdge* e = tree->LeftMost()) {
        bool complex = false;
        CZandroPEdgeList* c = tree->ExtractBoundary(e, true, complex);
        if (!c)
            continue;
        if (c->NumEdges() < 2 || c->Area() == 0.0) {
            delete c;
            continue;
        }
        (c->IsCCW() ? outlines : voids).push_back(c);
    }
    std::vector<CZandroPoly*> polys;
    for (CZandroPEdgeList* o : outlines) {
        CZandroPoly* p = new CZandroPoly(o, false);
        polys.push_back(p);
        m_Polys.Add(p);
    }
    for (CZandroPEdgeList* v : voids) {
        // The smallest outline whose box holds the void's box takes it.
        CZandroPoly* owner = nullptr;
        double best = 0.0;
        for (CZandroPoly* p : polys) {
            if (!p->BBox().Contains(v->BBox()))
                continue;
            const double a = p->GetOutline()->Area();
            if (!owner || a < best) {
                owner = p;
                best = a;
            }
        }
        if (owner)
            owner->AddVoid(v);
        else
            delete v;
    }
}

CZandroPolyList* CZandroPolyList::Merge(int depth) const
{
    CZandroPolyList* result = new CZandroPolyList;
    CZandroRect box = BBox();
    if (box.IsImploded())
        return result;
    box.Expand(200);
    try {
        result->AllocateTrees(depth, box);
        for (auto* n = m_Polys.GetStart(); n; n = m_Polys.GetNext(n))
            n->Obj()->AddToGraph(result->m_pEdgeTree);
        result->m_pEdgeTree->IntersectEdges(true);
        result->m_pNodeTree->OrderNodeEdges();
        result->m_pEdgeTree->SeedAndCalcRegions();
        result->m_pEdgeTree->DeleteNonBoundaryEdges();
        result->ExtractPolygons(result->m_pEdgeTree);
        result->FreeTrees();
    } catch (...) {
        delete result;
        throw;
    }
    return result;
}
