// CZandroPolyList: the container, its transforms and measures, and the boolean operations
// on the working edge graph (feed, fracture, link, count regions, filter, walk loops).
#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "libs/polygon/ZandroBoxTree.h"
#include "libs/polygon/ZandroContourIndex.h"
#include "libs/polygon/ZandroEdgeTree.h"
#include "libs/polygon/ZandroFail.h"
#include "libs/polygon/ZandroGeom.h"
#include "libs/polygon/ZandroNode.h"
#include "libs/polygon/ZandroNodeTree.h"
#include "libs/polygon/ZandroPoly.h"
#include "libs/polygon/ZandroThreads.h"

namespace {
CZandroRect Grown(CZandroRect r, int d)
{
    r.Expand(d);
    return r;
}

CZandroRect Union(const CZandroRect& a, const CZandroRect& b)
{
    if (a.IsImploded())
        return b;
    CZandroRect r = a;
    if (!b.IsImploded())
        r.Expand(b);
    return r;
}

// Boxes meet within a tolerance (touching counts).
bool Meets(const CZandroRect& box, const CZandroRect& r, int tol)
{
    return (long long)r.minX <= (long long)box.maxX + tol && (long long)r.minY <= (long long)box.maxY + tol &&
        (long long)r.maxX >= (long long)box.minX - tol && (long long)r.maxY >= (long long)box.minY - tol;
}

// Runs fn on a new result list and deletes it when fn throws.
template <class Fn>
CZandroPolyList* Build(CZandroPolyList* result, Fn fn)
{
    try {
        fn(result);
    } catch (...) {
        delete result;
        throw;
    }
    return result;
}
}  // namespace

// ---------------------------------------------------------------- construction

void CZandroPolyList::InitInstanceData()
{
    m_bMalformed = false;
    m_bContainsNeg = false;
    m_Box.SetImploded();
    m_pNodeTree = nullptr;
    m_pEdgeTree = nullptr;
}

CZandroPolyList::CZandroPolyList(int depth, const CZandroRect& box)
{
    InitInstanceData();
    AllocateTrees(depth, box);
}

CZandroPolyList::CZandroPolyList(const CZandroPEdgeList& contour)
{
    InitInstanceData();
    CZandroPEdgeList* c = contour.Copy(CZandroPt(0, 0));
    if (c && c->IsEmpty()) {
        delete c;
        c = nullptr;
    }
    if (c)
        Add(new CZandroPoly(c, false));
}

CZandroPolyList::CZandroPolyList(const CZandroPoly& poly)
{
    InitInstanceData();
    CZandroPoly* p = new CZandroPoly(poly);
    if (p->IsDegenerate())
        delete p;
    else
        Add(p);
}

CZandroPolyList::CZandroPolyList(const CZandroRect& r)
{
    InitInstanceData();
    CZandroPoly* p = new CZandroPoly(r);
    if (p->IsDegenerate())
        delete p;
    else
        Add(p);
}

CZandroPolyList::CZandroPolyList(const CZandroPolyList& o)
{
    InitInstanceData();
    for (PN* n = o.GetFirst(); n; n = o.GetNext(n)) {
        CZandroPoly* p = new CZandroPoly(*n->Obj());
        if (p->IsDegenerate())
            delete p;
        else
            Add(p);
    }
}

CZandroPolyList::CZandroPolyList(ContourList& contours)
{
    InitInstanceData();
    CZandroRect box = CZandroPoly::GetBBox(contours);
    if (box.IsImploded())
        return;
    box.Expand(200);
    AllocateTrees(3, box);
    for (auto* n = contours.GetStart(); n; n = contours.GetNext(n))
        n->Obj()->AddFracturedEdges(m_pEdgeTree, false);
    Resolve(&CZandroPolyList::DeleteNonBoundaryEdges);
    m_Box = box;
}

CZandroPolyList::~CZandroPolyList()
{
    DeleteTrees();
    m_Polys.DeleteAll();
}

CZandroPolyList* CZandroPolyList::Copy(const CZandroPt& offset) const
{
    CZandroPolyList* l = new CZandroPolyList;
    for (PN* n = GetFirst(); n; n = GetNext(n)) {
        CZandroPoly* p = n->Obj()->Copy(offset);
        if (p->IsDegenerate())
            delete p;
        else
            l->Add(p);
    }
    return l;
}

// ---------------------------------------------------------------- container

void CZandroPolyList::Add(CZandroPoly* p)
{
    if (!p)
        return;
    Add(new PN(p));
}

void CZandroPolyList::Add(PN* n)
{
    if (!n || !n->Obj())
        return;
    CZandroPoly* p = n->Obj();
    if (p->IsNeg())
        m_bContainsNeg = true;
    // A polygon without an outline adds nothing to the box.
    if (!p->IsDegenerate())
        m_Box = Union(m_Box, p->BBox());
    m_Polys.Add(n);
}

CZandroPolyList::PN* CZandroPolyList::Remove(CZandroPoly* p)
{
    PN* n = m_Polys.InList(p);
    if (n)
        m_Polys.Remove(n);
    return n;
}

void CZandroPolyList::Remove(PN* n)
{
    if (n)
        m_Polys.Remove(n);
}

CZandroPoly* CZandroPolyList::Pop() { return m_Polys.PopObj(); }

void CZandroPolyList::Concatenate(CZandroPolyList* o)
{
    if (!o || o == this)
        return;
    std::lock_guard<std::mutex> lock(m_Lock);
    if (o->m_bContainsNeg)
        m_bContainsNeg = true;
    m_Box = Union(m_Box, o->m_Box);
    m_Polys += o->m_Polys;
    o->m_Box.SetImploded();
}

void CZandroPolyList::DeleteAll()
{
    DeleteTrees();
    m_Polys.DeleteAll();
}

void CZandroPolyList::DeleteVoids()
{
    for (PN* n = GetFirst(); n; n = GetNext(n))
        n->Obj()->DeleteVoids();
}

CZandroRect CZandroPolyList::ComputeBBox(const PolyList& polys)
{
    CZandroRect r;
    r.SetImploded();
    for (auto* n = polys.GetStart(); n; n = polys.GetNext(n))
        if (!n->Obj()->IsDegenerate())
            r = Union(r, n->Obj()->BBox());
    return r;
}

void CZandroPolyList::SetNeg(bool v)
{
    SetNeg(m_Polys, v);
    m_bContainsNeg = v;
}

void CZandroPolyList::SetNeg(PolyList& polys, bool v)
{
    for (auto* n = polys.GetStart(); n; n = polys.GetNext(n))
        n->Obj()->SetNeg(v);
}

void CZandroPolyList::ToggleNeg()
{
    m_bContainsNeg = false;
    for (PN* n = GetFirst(); n; n = GetNext(n))
        if (n->Obj()->ToggleNeg())
            m_bContainsNeg = true;
}

int CZandroPolyList::NumberThePolys(int first)
{
    int num = first, last = first;
    for (PN* n = GetFirst(); n; n = GetNext(n)) {
        n->Obj()->SetNetNumber(num);
        last = num++;
    }
    return last;
}

// ---------------------------------------------------------------- graph access

void CZandroPolyList::AllocateTrees(int depth, const CZandroRect& box)
{
    DeleteTrees();
    if (depth < 1)
        depth = 1;
    // The edge tree's levels are made as edges go down, so it is made first and told of the node
    // tree at no cost; the node tree is made knowing it instead of walked to be told.
    m_pEdgeTree = new CZandroEdgeTree(depth, box, nullptr, nullptr);
    m_pNodeTree = new CZandroNodeTree(depth, box, nullptr, m_pEdgeTree);
    m_pEdgeTree->AddNodeTreePtr(m_pNodeTree);
}

void CZandroPolyList::DeleteTrees()
{
    // Nodes first, then the edges.
    delete m_pNodeTree;
    m_pNodeTree = nullptr;
    delete m_pEdgeTree;
    m_pEdgeTree = nullptr;
}

void CZandroPolyList::AddEdge(CZandroEdge* e)
{
    if (m_pEdgeTree && e)
        m_pEdgeTree->AddEdge(e);
}

CZandroNode* CZandroPolyList::FindOrCreateTol(const CZandroDPt& p)
{
    return m_pNodeTree ? m_pNodeTree->FindOrCreateTol(p) : nullptr;
}

int CZandroPolyList::NumEdges() const { return m_pEdgeTree ? m_pEdgeTree->NumEdges() : 0; }
int CZandroPolyList::NumNodes() const { return m_pNodeTree ? m_pNodeTree->NumNodes() : 0; }
bool CZandroPolyList::IntersectEdges(bool dropZero)
{
    return m_pEdgeTree ? m_pEdgeTree->IntersectEdges(dropZero) : false;
}

void CZandroPolyList::MergeNodes()
{
    if (!m_pEdgeTree)
        return;
    m_pEdgeTree->MergeNodes();
    m_pEdgeTree->IntersectEdges(false);
}

void CZandroPolyList::RemoveHair()
{
    if (m_pNodeTree)
        m_pNodeTree->RemoveHair();
}
void CZandroPolyList::BalanceEdges()
{
    if (m_pNodeTree)
        m_pNodeTree->BalanceEdges();
}
void CZandroPolyList::OrderNodeEdges()
{
    if (m_pNodeTree)
        m_pNodeTree->OrderNodeEdges();
}
void CZandroPolyList::Delete0CntEdges()
{
    if (m_pEdgeTree)
        m_pEdgeTree->Delete0CntEdges();
}
void CZandroPolyList::DeleteNonBoundaryEdges()
{
    if (m_pEdgeTree)
        m_pEdgeTree->DeleteNonBoundaryEdges();
}
void CZandroPolyList::DeleteNonIntersectBoundary()
{
    if (m_pEdgeTree)
        m_pEdgeTree->DeleteNonIntersectBoundary();
}
void CZandroPolyList::DeleteNonXORBoundaryEdges()
{
    if (m_pEdgeTree)
        m_pEdgeTree->DeleteNonXORBoundaryEdges();
}
void CZandroPolyList::DeleteNonLoopEdges()
{
    if (m_pEdgeTree)
        m_pEdgeTree->DeleteNonLoopEdges();
}
void CZandroPolyList::DeleteNonSplitEdges()
{
    if (m_pEdgeTree)
        m_pEdgeTree->DeleteNonSplitEdges();
}

void CZandroPolyList::ResetRegionInfo(CZandroEdge*)
{
    if (m_pEdgeTree)
        m_pEdgeTree->ResetRegions();
    if (m_pNodeTree)
        m_pNodeTree->ResetCalc();
}

namespace {
// A graph of this many edges or more has the nodes its clean-up steps would act on looked for
// on the step threads first: mostly there are none, and the step's own walk is spared.
constexpr long long kThreadChecksFrom = 8192;

// The parts of a node tree some levels down, each to be read whole by one thread.
void NodeParts(CZandroNodeBase* b, int levels, std::vector<CZandroNodeBase*>& out)
{
    if (!b)
        return;
    if (b->IsLeaf() || levels == 0) {
        out.push_back(b);
        return;
    }
    const auto* t = static_cast<const CZandroNodeTree*>(b);
    for (CZandroNodeBase* c : {t->GetNE(), t->GetNW(), t->GetSW(), t->GetSE()})
        NodeParts(c, levels - 1, out);
}

template <class Pred>
bool AnyNodeBelow(const CZandroNodeBase* b, const Pred& pred)
{
    if (b->IsLeaf()) {
        const auto* leaf = static_cast<const CZandroNodeLeaf*>(b);
        for (int i = 0; i < leaf->GetArrayMax(); ++i)
            if (const CZandroNode* n = leaf->GetArray(i); n && pred(n))
                return true;
        return false;
    }
    const auto* t = static_cast<const CZandroNodeTree*>(b);
    for (const CZandroNodeBase* c : {t->GetNE(), t->GetNW(), t->GetSW(), t->GetSE()})
        if (c && AnyNodeBelow(c, pred))
            return true;
    return false;
}

template <class Fn>
void ForNodesBelow(CZandroNodeBase* b, const Fn& fn)
{
    if (b->IsLeaf()) {
        const auto* leaf = static_cast<const CZandroNodeLeaf*>(b);
        for (int i = 0; i < leaf->GetArrayMax(); ++i)
            if (CZandroNode* n = leaf->GetArray(i))
                fn(n);
        return;
    }
    const auto* t = static_cast<const CZandroNodeTree*>(b);
    for (CZandroNodeBase* c : {t->GetNE(), t->GetNW(), t->GetSW(), t->GetSE()})
        if (c)
            ForNodesBelow(c, fn);
}

// Whether every edge of n ends, at its other end too, in a node below part.
bool EdgesEndBelow(const CZandroNode* n, const CZandroNodeBase* part)
{
    for (auto* ln = n->GetFirstEdgeLN(); ln; ln = n->GetNextEdgeLN(ln)) {
        const CZandroNode* o = ln->Obj()->GetOppositeNode(n);
        if (o == n)
            continue;
        const CZandroNodeBase* b = o->GetTreeNode();
        while (b && b != part)
            b = b->GetParent();
        if (!b)
            return false;
    }
    return true;
}

// One node's share of OrderNodeEdgesAndClear: true when it is unbalanced.
bool OrderAndClear(CZandroNode* n)
{
    n->OrderEdges();
    n->ClearCalc();
    n->ClearRCnt();
    return n->IsBalanced() != 0;
}

// OrderNodeEdgesAndClear with the rings ordered on the step threads. A ring's order follows
// from the ring and the edges' geometry alone, whatever order the nodes go in; what two rings
// share is the scratch flag of an edge between them. So a thread orders the nodes of its part
// of the tree whose edges all end in that part, and the caller the others after.
bool OrderNodeEdgesOnThreads(CZandroNodeTree* tree)
{
    std::vector<CZandroNodeBase*> parts;
    NodeParts(tree, 4, parts);
    std::vector<std::vector<CZandroNode*>> across(parts.size());
    std::vector<char> unbalanced(parts.size(), 0);
    ZandroParallelForSpare(parts.size(), [&](std::size_t i) {
        bool any = false;
        ForNodesBelow(parts[i], [&](CZandroNode* n) {
            if (EdgesEndBelow(n, parts[i]))
                any = OrderAndClear(n) || any;
            else
                across[i].push_back(n);
        });
        unbalanced[i] = any;
    });
    bool any = false;
    for (const std::vector<CZandroNode*>& nodes : across)
        for (CZandroNode* n : nodes)
            any = OrderAndClear(n) || any;
    tree->FlagsCleared();
    for (char u : unbalanced)
        any = any || u;
    return any;
}

// ResetRegions on the step threads, each edge reset by one of them.
long long ResetRegionsOnThreads(CZandroEdgeTree* tree)
{
    std::vector<CZandroEdgeTree*> own, whole;
    tree->Parts(3, own, whole);
    std::vector<long long> counts(own.size() + whole.size());
    ZandroParallelForSpare(counts.size(), [&](std::size_t i) {
        if (i >= own.size()) {
            counts[i] = whole[i - own.size()]->ResetRegions();
            return;
        }
        CZandroEdgeTree::EdgeList& list = own[i]->GetList();
        for (auto* ln = list.GetStart(); ln; ln = list.GetNext(ln))
            ln->Obj()->ResetRegion();
        counts[i] = list.GetCount();
    });
    long long sum = 0;
    for (long long c : counts)
        sum += c;
    return sum;
}

// ResetCalc on the step threads, each part of the node tree by one of them.
void ResetCalcOnThreads(CZandroNodeTree* tree)
{
    std::vector<CZandroNodeBase*> parts;
    NodeParts(tree, 4, parts);
    ZandroParallelForSpare(parts.size(), [&](std::size_t i) { parts[i]->ResetCalc(); });
    tree->FlagsCleared();
}

// ResetCalc before a walk that sets the flags, skipped when they are clear already.
void ResetCalcForWalk(CZandroNodeTree* tree, bool threads)
{
    if (!tree->FlagsClear()) {
        if (threads)
            ResetCalcOnThreads(tree);
        else
            tree->ResetCalc();
    }
    tree->FlagsInUse();
}

// Whether pred holds for any node of the tree, asked on the step threads; pred only reads.
template <class Pred>
bool AnyNodeOnThreads(CZandroNodeTree* tree, const Pred& pred)
{
    std::vector<CZandroNodeBase*> parts;
    NodeParts(tree, 4, parts);
    std::atomic<bool> found{false};
    ZandroParallelForSpare(parts.size(), [&](std::size_t i) {
        if (!found.load(std::memory_order_relaxed) && AnyNodeBelow(parts[i], pred))
            found.store(true, std::memory_order_relaxed);
    });
    return found.load();
}
}  // namespace

void CZandroPolyList::CleanUpTrees()
{
    if (!m_pNodeTree || !m_pEdgeTree)
        return;
    long long left = kThreadChecksFrom;
    if (ZandroSpareThreads() > 0 && !m_pEdgeTree->FewerEdgesThan(left)) {
        // The same steps, each skipped when no node is one it would change (a node of at most
        // one edge for RemoveHair, an unbalanced one for BalanceEdges): then its walk is a no-op.
        if (AnyNodeOnThreads(m_pNodeTree, [](const CZandroNode* n) { return n->NumEdges() <= 1; }))
            m_pNodeTree->RemoveHair();
        m_pEdgeTree->MergeNodes();
        m_pEdgeTree->IntersectEdges(false);
        if (OrderNodeEdgesOnThreads(m_pNodeTree))
            m_pNodeTree->BalanceEdges();
        return;
    }
    m_pNodeTree->RemoveHair();
    m_pEdgeTree->MergeNodes();
    m_pEdgeTree->IntersectEdges(false);
    // The ordering walk reads every ring: it also clears the flags the region walk needs clear
    // and finds whether balancing has anything to do (on balanced nodes it changes nothing).
    if (m_pNodeTree->OrderNodeEdgesAndClear())
        m_pNodeTree->BalanceEdges();
}

// ---------------------------------------------------------------- transforms

void CZandroPolyList::Move(const CZandroPt& p)
{
    for (PN* n = GetFirst(); n; n = GetNext(n))
        n->Obj()->Move(p);
    RecomputeBBox();
}

void CZandroPolyList::Rotate(const CZandroPt& c, double angle, bool cw)
{
    for (PN* n = GetFirst(); n; n = GetNext(n))
        n->Obj()->Rotate(c, angle, cw);
    RecomputeBBox();
}

void CZandroPolyList::Rotate(double angle, bool cw) { Rotate(CZandroPt(0, 0), angle, cw); }

void CZandroPolyList::Mirror(bool inXAxis)
{
    for (PN* n = GetFirst(); n; n = GetNext(n))
        n->Obj()->Mirror(inXAxis);
    RecomputeBBox();
}

CZandroPolyList* CZandroPolyList::Scale(const CZandroPt& amount, const CZandroPt& c) const
{
    CZandroPolyList* l = new CZandroPolyList;
    for (PN* n = GetFirst(); n; n = GetNext(n))
        l->Add(n->Obj()->Scale(amount, c));
    if (l->IsEmpty()) {
        delete l;
        return nullptr;
    }
    return l;
}

CZandroPolyList* CZandroPolyList::Scale(const CZandroPt& amount) const
{
    if (IsEmpty())
        return nullptr;
    const CZandroPt c(ZTrunc(((double)m_Box.minX + m_Box.maxX) * 0.5), ZTrunc(((double)m_Box.minY + m_Box.maxY) * 0.5));
    return Scale(amount, c);
}

// ---------------------------------------------------------------- measures

double CZandroPolyList::Area() const
{
    double a = 0.0;
    for (PN* n = GetFirst(); n; n = GetNext(n))
        a += n->Obj()->Area();
    return a;
}

double CZandroPolyList::Perimeter(bool withVoids) const
{
    double l = 0.0;
    for (PN* n = GetFirst(); n; n = GetNext(n))
        l += n->Obj()->Perimeter(withVoids);
    return l;
}

CZandroPoly* CZandroPolyList::GetLargest() const
{
    CZandroPoly* best = nullptr;
    double bestA = -1.0;
    for (PN* n = GetFirst(); n; n = GetNext(n)) {
        const CZandroRect b = n->Obj()->BBox();
        const double w = (double)b.maxX - b.minX, h = (double)b.maxY - b.minY;
        const double a = (b.IsImploded() || w <= 0.0 || h <= 0.0) ? 0.0 : w * h;
        if (a > bestA) {
            bestA = a;
            best = n->Obj();
        }
    }
    return best;
}

bool CZandroPolyList::PointInPoly(const CZandroPt& p, CZandroPoly** found) const
{
    if (found)
        *found = nullptr;
    for (PN* n = GetFirst(); n; n = GetNext(n))
        if (n->Obj()->PointInPoly(&p)) {
            if (found)
                *found = n->Obj();
            return true;
        }
    return false;
}

int CZandroPolyList::NumberOfPt(const CZandroPt& p) const
{
    CZandroPoly* poly = nullptr;
    return PointInPoly(p, &poly) ? poly->GetNetNumber() : -1;
}

bool CZandroPolyList::FindVertex(const CZandroPt& p, CZandroPoly*& poly, bool& inVoid) const
{
    poly = nullptr;
    for (PN* n = GetFirst(); n; n = GetNext(n))
        if (n->Obj()->FindVertex(p, inVoid)) {
            poly = n->Obj();
            return true;
        }
    return false;
}

bool CZandroPolyList::ExtremePoints(const CZandroPt& a, const CZandroPt& b, CZandroPt& p, CZandroPt& q) const
{
    bool found = false;
    auto fold = [](CZandroPt& p1, CZandroPt& q1, const CZandroPt& r) {
        const double pq = p1.DDistSq(q1), pr = p1.DDistSq(r), qr = q1.DDistSq(r);
        if (pq > pr && pq > qr)
            return;
        if (pr >= qr)
            q1 = r;
        else
            p1 = r;
    };
    for (PN* n = GetFirst(); n; n = GetNext(n)) {
        CZandroPt r, s;
        if (!n->Obj()->ExtremePoints(a, b, r, s))
            continue;
        if (!found) {
            p = r;
            q = s;
            found = true;
            continue;
        }
        fold(p, q, r);
        fold(p, q, s);
    }
    return found;
}

bool CZandroPolyList::Intersection(const CZandroPt& a, const CZandroPt& b, CZandroPt& p, CZandroPt& q) const
{
    int bestA = INT_MAX, bestB = INT_MAX;
    bool found = false;
    for (PN* n = GetFirst(); n; n = GetNext(n)) {
        CZandroPt na, nb;
        if (!n->Obj()->Intersection(a, b, na, nb))
            continue;
        found = true;
        if (na.Dist(a) < bestA) {
            bestA = na.Dist(a);
            p = na;
        }
        if (nb.Dist(b) < bestB) {
            bestB = nb.Dist(b);
            q = nb;
        }
    }
    return found;
}

// ---------------------------------------------------------------- feeding

void CZandroPolyList::AddFracturedEdges(const CZandroPolyList* list)
{
    if (!list)
        return;
    for (PN* n = list->GetFirst(); n; n = list->GetNext(n))
        n->Obj()->AddFracturedEdges(m_pEdgeTree);
}

void CZandroPolyList::AddFracturedEdges(const CZandroPolyList* list, const CZandroRect* r)
{
    if (!list)
        return;
    if (!r) {
        AddFracturedEdges(list);
        return;
    }
    for (PN* n = list->GetFirst(); n; n = list->GetNext(n))
        if (!n->Obj()->IsDegenerate() && Meets(n->Obj()->BBox(), *r, 10))
            n->Obj()->AddFracturedEdges(m_pEdgeTree);
}

void CZandroPolyList::AddFracturedEdgesReversed(const CZandroPolyList* list, const CZandroRect& r)
{
    if (list)
        AddFracturedEdgesReversed(&list->m_Polys, r);
}

void CZandroPolyList::AddFracturedEdgesReversed(const PolyList* polys, const CZandroRect& r)
{
    if (!polys)
        return;
    for (auto* n = polys->GetStart(); n; n = polys->GetNext(n))
        if (!n->Obj()->IsDegenerate() && Meets(n->Obj()->BBox(), r, 0))
            n->Obj()->AddFracturedEdgesReversed(m_pEdgeTree);
}

void CZandroPolyList::ConvertEdges()
{
    while (std::unique_ptr<CZandroPoly> p{Pop()})
        p->ConvertEdges(m_pEdgeTree);
}

void CZandroPolyList::AddEdgesFracturedDeletePolys()
{
    while (std::unique_ptr<CZandroPoly> p{Pop()})
        p->AddFracturedEdges(m_pEdgeTree);
}

// ---------------------------------------------------------------- linking and regions

namespace {
// Split at p, an arc would leave a piece the graph holds as its chord, and that chord would let
// the contour clean-up draw the line beside it past the arc's true end: the end node instead.
CZandroNode* FlatArcEnd(const CZandroEdge& arc, const CZandroDPt& p)
{
    if (!arc.IsArc())
        return nullptr;
    CZandroNode* const s = arc.GetStart();
    CZandroNode* const e = arc.GetEnd();
    const CZandroDPt& c = arc.GetCenterPt();
    auto flat = [&](const CZandroDPt& a, const CZandroDPt& b) {
        return a.DDist(b) < 30.0 || IsFlat(a, c, b, arc.IsCW(), 10);
    };
    const bool sFlat = flat(s->GetPt(), p), eFlat = flat(p, e->GetPt());
    if (sFlat && eFlat)
        return s->DDist(p) <= e->DDist(p) ? s : e;
    return sFlat ? s : eFlat ? e : nullptr;
}

// A walk over a graph of fewer edges (the link walk, the region walk) takes its first picks by
// a pass over the tree each before it sorts all edges once: a graph in one connected piece
// needs two (its first edge, and none left), and on a small graph a pass costs a small part of
// the sort.
constexpr long long kPassPicksBelow = 1024;
constexpr int kPassPicks = 2;

// The edge a CZandroLeftEdgeCursor over t would hand out first: of the edges not yet done, the
// one of least left end (x, then y), of equal ends the one met last in the order a node's own
// list, then NW, SW, NE, SE.
template <class Done>
void FirstLeftNotDone(CZandroEdgeTree* t, Done done, CZandroEdge*& best)
{
    for (CZandroEdgeTree::LN* ln = t->GetList().GetStart(); ln; ln = t->GetList().GetNext(ln)) {
        CZandroEdge* e = ln->Obj();
        if (done(e))
            continue;
        const CZandroRect& b = e->BBox();
        if (!best || b.minX < best->BBox().minX || (b.minX == best->BBox().minX && b.minY <= best->BBox().minY))
            best = e;
    }
    for (CZandroEdgeTree* c : {t->GetNW(), t->GetSW(), t->GetNE(), t->GetSE()})
        if (c)
            FirstLeftNotDone(c, done, best);
}

// A walk's picks in a CZandroLeftEdgeCursor's order over the tree: by passes first on a small
// graph, then from the cursor, sorted when it is first needed.
class CLeftPicks {
public:
    CLeftPicks(CZandroEdgeTree& tree, CZandroLeftEdgeCursor::Skip skip, long long edges)
        : m_Tree(tree), m_Skip(skip), m_Passes(edges < kPassPicksBelow ? 0 : kPassPicks)
    {}
    // met: the tree's edges as ClearMarksAndRegions lists them, for a cursor over those edges
    // (a graph too large for passes). Its first pick is read off met; only the edges that walk
    // leaves undone are sorted, and none are when the graph is in one connected piece. A walk
    // that only adds edges and splits the picked one keeps the other edges' boxes, so the later
    // picks come out as from a cursor sorted at the start.
    CLeftPicks(CZandroEdgeTree& tree, CZandroLeftEdgeCursor::Skip skip, std::vector<CZandroEdge*>&& met)
        : CLeftPicks(tree, skip, (long long)met.size())
    {
        if (m_Passes == kPassPicks) {
            m_Met = std::move(met);
            m_FromMet = true;
        }
    }
    CZandroEdge* Next()
    {
        if (m_FromMet)
            return NextFromMet();
        if (!m_Cursor && m_Passes < kPassPicks) {
            ++m_Passes;
            CZandroEdge* first = nullptr;
            if (m_Skip == CZandroLeftEdgeCursor::Skip::Marked)
                FirstLeftNotDone(&m_Tree, [](const CZandroEdge* e) { return e->GetMark(); }, first);
            else
                FirstLeftNotDone(&m_Tree, [](const CZandroEdge* e) { return e->HasRRegionSet(); }, first);
            return first;
        }
        if (!m_Cursor)
            m_Cursor.emplace(m_Tree, m_Skip);
        return m_Cursor->Next();
    }
    // The tree changed: later picks come from its order as it then stands.
    void Restart()
    {
        m_Cursor.reset();
        m_FromMet = false;
        m_Met = {};
    }

private:
    bool Done(const CZandroEdge* e) const
    {
        return m_Skip == CZandroLeftEdgeCursor::Skip::Marked ? e->GetMark() : e->HasRRegionSet();
    }
    CZandroEdge* NextFromMet()
    {
        if (!m_Cursor) {
            if (!m_FirstTaken) {
                m_FirstTaken = true;
                // The sorted order's first: least left end, of equal ends the one met last.
                CZandroEdge* first = nullptr;
                for (CZandroEdge* e : m_Met) {
                    if (Done(e))
                        continue;
                    const CZandroRect& b = e->BBox();
                    if (!first || b.minX < first->BBox().minX ||
                        (b.minX == first->BBox().minX && b.minY <= first->BBox().minY))
                        first = e;
                }
                return first;
            }
            std::erase_if(m_Met, [this](const CZandroEdge* e) { return Done(e); });
            m_Cursor.emplace(std::move(m_Met), m_Skip);
            m_Met = {};
        }
        return m_Cursor->Next();
    }

    CZandroEdgeTree& m_Tree;
    CZandroLeftEdgeCursor::Skip m_Skip;
    int m_Passes;
    std::optional<CZandroLeftEdgeCursor> m_Cursor;
    std::vector<CZandroEdge*> m_Met;
    bool m_FromMet = false;
    bool m_FirstTaken = false;
};
}  // namespace

namespace {
// A graph of this many edges or more has the link walk's searches for the nearest edge to the
// left made ahead on the spare step threads, once the walk has made this many itself: asking
// ahead reads every node, and a graph in few pieces (a block of the tiled union) needs few.
constexpr long long kThreadLinksFrom = 8192;
constexpr long long kAheadAfterSearches = 64;

// Whether every edge of n is a line whose left end is n: where a link walk starts most pieces.
bool LeftEndOfAll(const CZandroNode* n)
{
    if (n->HasNoEdges())
        return false;
    for (auto* ln = n->GetFirstEdgeLN(); ln; ln = n->GetNextEdgeLN(ln)) {
        const CZandroEdge* e = ln->Obj();
        if (e->IsArc() || e->GetStart()->LeftMost(e->GetEnd()) != n)
            return false;
    }
    return true;
}

// ClosestEdgeToLeft from the nodes LeftEndOfAll picks, asked ahead on the step threads, for a
// walk that only adds nodes and queues edges: the answers hold while no edge of the tree
// changes (they read the edges' places alone, not their marks). Kept by the node tree's parts,
// each part's answers sorted by node.
class CLeftAnswers {
public:
    CLeftAnswers(CZandroEdgeTree& edges, CZandroNodeTree& nodes, double probeX)
    {
        NodeParts(&nodes, 4, m_Parts);
        std::sort(m_Parts.begin(), m_Parts.end(), std::less<const CZandroNodeBase*>());
        m_Answers.resize(m_Parts.size());
        ZandroParallelForSpare(m_Parts.size(), [&](std::size_t i) {
            std::vector<Answer>& out = m_Answers[i];
            ForNodesBelow(m_Parts[i], [&](CZandroNode* n) {
                if (!LeftEndOfAll(n))
                    return;
                CZandroDPt probe(probeX, n->y);
                CZandroEdge* left = edges.ClosestEdgeToLeft(probe, n->GetPt());
                out.push_back({n, left, probe.x});
            });
            std::sort(out.begin(), out.end(), [](const Answer& a, const Answer& b) {
                return std::less<const CZandroNode*>()(a.node, b.node);
            });
        });
    }

    // The answer asked ahead for n and where it met the probe, when there is one.
    bool Find(const CZandroNode* n, CZandroEdge*& left, double& x) const
    {
        // The deepest part above n's leaf is the one it was in (nodes added since may have
        // split leaves, and then n is not found: the tree answers).
        const auto less = std::less<const CZandroNodeBase*>();
        for (const CZandroNodeBase* b = n->GetTreeNode(); b; b = b->GetParent()) {
            const auto at = std::lower_bound(m_Parts.begin(), m_Parts.end(), b, less);
            if (at == m_Parts.end() || *at != b)
                continue;
            const std::vector<Answer>& answers = m_Answers[(std::size_t)(at - m_Parts.begin())];
            const auto hit = std::lower_bound(answers.begin(), answers.end(), n, [](const Answer& a, const CZandroNode* k) {
                return std::less<const CZandroNode*>()(a.node, k);
            });
            if (hit == answers.end() || hit->node != n)
                return false;
            left = hit->left;
            x = hit->x;
            return true;
        }
        return false;
    }

private:
    struct Answer {
        const CZandroNode* node;
        CZandroEdge* left;
        double x;
    };
    std::vector<CZandroNodeBase*> m_Parts;
    std::vector<std::vector<Answer>> m_Answers;
};
}  // namespace

void CZandroPolyList::AddLinkEdges()
{
    if (!m_pEdgeTree || !m_pNodeTree)
        return;
    // The regions are reset on the way, for the region walk that follows (which then need not),
    // and the edges counted and listed for the sort (edges of count 0 taken out first when asked).
    std::vector<CZandroEdge*> met;
    m_pEdgeTree->ClearMarksAndRegions(&met);
    // Every round marks at least the chosen edge, so the loop ends.
    const long long edges = (long long)met.size();
    // A small graph's walk takes its first picks by passes (and often no more).
    const bool small = edges < kPassPicksBelow;
    const bool threads = edges >= kThreadLinksFrom && ZandroSpareThreads() > 0;
    ResetCalcForWalk(m_pNodeTree, threads);
    const CZandroRect box = m_pEdgeTree->GetBox();
    long long guard = edges + 16;
    // The walk only marks edges, so the picks come from one sorted order (the first ones of a
    // small graph from passes, the same edges the order gives). Only an arc split at its
    // left-most point changes the tree; from then on the tree search takes over.
    CLeftPicks picks = small ? CLeftPicks(*m_pEdgeTree, CZandroLeftEdgeCursor::Skip::Marked, edges)
                             : CLeftPicks(*m_pEdgeTree, CZandroLeftEdgeCursor::Skip::Marked, std::move(met));
    // The nearest edges to the left asked ahead hold until an edge of the tree is split; they are
    // asked for the nodes then in the tree once the walk has searched enough by itself, unless
    // an edge was split before.
    std::optional<CLeftAnswers> ahead;
    long long searches = 0;
    bool split = false;
    bool treeSearch = false;
    for (;;) {
        CZandroEdge* e = treeSearch ? m_pEdgeTree->FindUnmarkedLeftEdge() : picks.Next();
        if (!e)
            break;
        if (--guard < 0)
            ZandroFailError();
        const bool maySplit =
            !treeSearch && e->IsArc() && e->BBox().minX != ZTrunc(e->GetStart()->LeftMost(e->GetEnd())->x - 1.0);
        if (maySplit) {
            // Lets the tree search note the subtrees with nothing left unmarked, as it would
            // have done picking every edge so far; it picks the same edge.
            e = m_pEdgeTree->FindUnmarkedLeftEdge();
            if (!e)
                break;
        }
        CZandroNode* const s0 = e->GetStart();
        CZandroNode* const e0 = e->GetEnd();
        CZandroNode* n = e->GetLeftNode(m_pEdgeTree);
        if (e->GetStart() != s0 || e->GetEnd() != e0) {
            if (maySplit)
                treeSearch = true;
            ahead.reset();  // an arc split at its left-most point
            split = true;
        }
        if (!n) {
            e->SetMark();
            continue;
        }
        CZandroDPt probe((double)box.minX, n->y);
        CZandroEdge* left = nullptr;
        if (threads && !split && !ahead && searches == kAheadAfterSearches)
            ahead.emplace(*m_pEdgeTree, *m_pNodeTree, (double)box.minX);
        if (!ahead || !ahead->Find(n, left, probe.x)) {
            left = m_pEdgeTree->ClosestEdgeToLeft(probe, n->GetPt());
            ++searches;
        }
        if (left && !n->HasEdge(left)) {
            CZandroNode* s = left->GetStart();
            CZandroNode* t = left->GetEnd();
            const bool sNear = std::fabs(s->y - n->y) <= 10.0, tNear = std::fabs(t->y - n->y) <= 10.0;
            CZandroNode* target;
            if (sNear && tNear)
                target = s->x > t->x ? s : t;
            else if (sNear)
                target = s;
            else if (tNear)
                target = t;
            else if (CZandroNode* end = FlatArcEnd(*left, probe))
                target = end;
            else
                target = m_pNodeTree->FindOrCreateTol(probe);
            if (target && target != n)
                m_pEdgeTree->AddEdge(new CZandroEdge(target, n));
        }
        n->MarkConnectedEdges();
        e->SetMark();
    }
    m_pEdgeTree->IntersectEdges(false);
}

bool CZandroPolyList::CalcRegions(const CZandroLeftEdgeQueue* order)
{
    if (!m_pEdgeTree || !m_pNodeTree)
        return false;
    // The regions reset as ResetRegionInfo resets them, counting the edges on the way (unless
    // the link walk reset them and none was set since: then the count alone).
    long long left = kThreadChecksFrom;
    const bool threads = ZandroSpareThreads() > 0 && !m_pEdgeTree->FewerEdgesThan(left);
    const long long edges = m_pEdgeTree->TakeRegionsUnset() ? m_pEdgeTree->NumEdges()
        : threads                                           ? ResetRegionsOnThreads(m_pEdgeTree)
                                                            : m_pEdgeTree->ResetRegions();
    ResetCalcForWalk(m_pNodeTree, threads);
    int same = 0, total = 0;
    long long guard = 4LL * edges + 64;
    // Picks come from one sorted order while the walk only sets regions (the shared one, or
    // the tree's, the first ones of a small graph from passes); a conflict fix takes the tree's
    // anew, and after an arc split at its left-most point the tree search takes over.
    const auto skip = CZandroLeftEdgeCursor::Skip::RegionSet;
    std::optional<CZandroLeftEdgeCursor> shared;
    if (order)
        shared.emplace(*order, skip);
    CLeftPicks picks(*m_pEdgeTree, skip, edges);
    bool treeSearch = false, fixed = false;
    for (;;) {
        CZandroEdge* e = treeSearch ? m_pEdgeTree->LeftMostNoRegionCnt() : shared ? shared->Next() : picks.Next();
        if (!e)
            break;
        if (--guard < 0)
            ZandroFailError();
        CZandroNode* const s0 = e->GetStart();
        CZandroNode* const e0 = e->GetEnd();
        CZandroNode* N = e->GetLeftNode(m_pEdgeTree);
        if (e->GetStart() != s0 || e->GetEnd() != e0)
            treeSearch = true;
        if (!N)
            ZandroFailError();
        // A probe from the outside, 1000 to the left, carries region 0 into the piece.
        CZandroNode* tmpNode = new CZandroNode(N->x - 1000.0, N->y);
        tmpNode->SetCalc();
        CZandroEdge* tmp = nullptr;
        CZandroEdge* bad = nullptr;
        Zandro_CalcRegions r;
        try {
            tmp = new CZandroEdge(tmpNode, N);
            tmp->SetRegion(0);
            N->OrderEdges();
            // A conflict's fix may have cleared them meanwhile.
            m_pNodeTree->FlagsInUse();
            r = N->CalcRegions(&bad);
        } catch (...) {
            if (tmp) {
                tmp->RemoveFromNodes();
                delete tmp;
            }
            delete tmpNode;
            throw;
        }
        tmp->RemoveFromNodes();
        if (bad == tmp)
            bad = N->GetFirstEdgeLN() ? N->GetFirstEdgeLN()->Obj() : nullptr;
        delete tmp;
        delete tmpNode;
        if (r == Zandro_REGIONS_FAIL)
            ZandroFailError();
        if (r == Zandro_REGIONS_CONFLICT) {
            if (!bad)
                ZandroFailError();
            CalcRegionFixAttempt(bad, nullptr, same, total);
            fixed = true;  // merged nodes move edges' boxes unannounced
            guard = 4LL * m_pEdgeTree->NumEdges() + 64;
            if (!treeSearch) {
                shared.reset();
                picks.Restart();
            }
        }
    }
    return !treeSearch && !fixed;
}

void CZandroPolyList::CalcRegionFixAttempt(CZandroEdge* e, CZandroEdge* prev, int& same, int& total)
{
    if (prev && e == prev) {
        if (++same > 100)
            ZandroFailError();
    } else {
        same = 0;
    }
    if (total++ > 1000 || !FixRegionCntConflict(e))
        ZandroFailError();
    ResetRegionInfo(nullptr);
}

bool CZandroPolyList::FixRegionCntConflict(CZandroEdge* e)
{
    if (!e || !m_pEdgeTree)
        return false;
    CZandroNode::NodeList queue;
    std::vector<CZandroNode*> seen;
    auto enqueue = [&](CZandroNode* n) {
        if (!n || n->IsMarked())
            return;
        n->SetMarked();
        seen.push_back(n);
        queue.Add(n);
    };
    enqueue(e->GetStart());
    enqueue(e->GetEnd());
    bool fixed = false;
    if (m_pNodeTree)
        m_pNodeTree->FlagsInUse();
    while (CZandroNode* n = queue.PopObj()) {
        CZandroNode::NodeList others;
        n->AddEdges2Process(m_pEdgeTree, &others);
        while (CZandroNode* o = others.PopObj())
            enqueue(o);
        if (m_pEdgeTree->IntersectEdges(false)) {
            CleanUpTrees();
            fixed = true;
            break;
        }
    }
    while (queue.PopObj()) {}
    for (CZandroNode* n : seen)
        if (n)
            n->ClearMarked();
    return fixed;
}

// ---------------------------------------------------------------- loops to polygons

CZandroPoly* CZandroPolyList::FindContainingPoly(const CZandroPEdgeList* c) const
{
    if (m_pContain)
        return m_pContain->FindContaining(c);
    // Outside a loop walk: the list as it stands.
    CZandroContourIndex index(m_Box);
    for (PN* n = GetFirst(); n; n = GetNext(n))
        index.AddPoly(n->Obj());
    return index.FindContaining(c);
}

void CZandroPolyList::AddVoidToPoly(CZandroPEdgeList* c, ContourList* pending)
{
    CZandroPoly* p = FindContainingPoly(c);
    if (!p && pending) {
        pending->Add(c);
        return;
    }
    // Every polygon is placed now: a void refit over its outline still belongs to it.
    if (!p) {
        if (m_pContain) {
            p = m_pContain->FindMostlyContaining(c);
        } else {
            CZandroContourIndex index(m_Box);
            for (PN* n = GetFirst(); n; n = GetNext(n))
                index.AddPoly(n->Obj());
            p = index.FindMostlyContaining(c);
        }
    }
    if (!p) {
        delete c;
        return;
    }
    p->AddVoid(c);
    if (m_pContain)
        m_pContain->AddVoid(p, c);
}

void CZandroPolyList::LoopToPoly(CZandroPEdgeList* c, ContourList* pending, bool split, const ZandroKeptPoints* keep)
{
    if (!c)
        return;
    if (split) {
        // Loops that touch themselves come apart into separate contours first.
        for (int guard = c->NumEdges(); guard > 0; --guard) {
            CZandroPEdgeList* loop = c->RemoveSelfIntersectingLoop();
            if (!loop)
                break;
            LoopToPoly(loop, pending, true, keep);
        }
    }
    c->Unsegment(5, 10, keep);
    const bool bad = c->IsBad();
    PlaceLoop(c, bad, !bad && c->IsCW(), pending);
}

void CZandroPolyList::PlaceLoop(CZandroPEdgeList* c, bool bad, bool cw, ContourList* pending)
{
    if (bad) {
        delete c;
        return;
    }
    if (!cw) {
        auto* p = new CZandroPoly(c, false);
        Add(p);
        if (m_pContain)
            m_pContain->AddPoly(p);
    } else {
        AddVoidToPoly(c, pending);
    }
}

namespace {
// A graph of this many edges or more has its plain loops cleaned up on the step threads, this
// many loops a piece.
constexpr long long kThreadLoopsFrom = 8192;
constexpr std::size_t kLoopRun = 64;
}  // namespace

// Where loops of the graph touch, the node is a vertex of each: the clean-up keeps it, as
// straightening it away would leave a node on the other loop's edge.
ZandroKeptPoints CZandroPolyList::TouchingNodes() const
{
    ZandroKeptPoints touching;
    if (CZandroNodeTree* nodes = m_pEdgeTree ? m_pEdgeTree->GetNodeTree() : nullptr)
        nodes->ProcessData([&](CZandroNode* n) {
            if (n->NumEdges() > 2)
                touching.insert(ZandroPointKey(n->GetPEPt()));
        });
    return touching;
}

void CZandroPolyList::LoopsToPolys(bool split, CZandroLeftEdgeQueue* shared)
{
    if (!m_pEdgeTree)
        return;
    CZandroContourIndex index(Union(m_Box, m_pEdgeTree->GetBox()));
    for (PN* n = GetFirst(); n; n = GetNext(n))
        index.AddPoly(n->Obj());
    struct Scope {
        CZandroContourIndex*& slot;
        ~Scope() { slot = nullptr; }
    } scope{m_pContain};
    m_pContain = &index;
    ContourList pending;
    const ZandroKeptPoints touching = TouchingNodes();
    const ZandroKeptPoints* keep = touching.empty() ? nullptr : &touching;
    // A large graph's plain loops are all taken out first and cleaned up on the step threads
    // (each loop by itself), then placed in their order as LoopToPoly places them.
    std::vector<std::unique_ptr<CZandroPEdgeList>> loops;
    long long left = kThreadLoopsFrom;
    const bool later = !split && ZandroSpareThreads() > 0 && !m_pEdgeTree->FewerEdgesThan(left);
    try {
        std::optional<CZandroLeftEdgeQueue> own;
        if (!shared)
            own.emplace(*m_pEdgeTree);
        CZandroLeftEdgeQueue& queue = own ? *own : *shared;
        long long guard = 2LL * m_pEdgeTree->NumEdges() + 16;  // each loop takes out at least its first edge
        while (CZandroEdge* e = queue.Next()) {
            if (--guard < 0)
                ZandroFailError();
            bool complex = false;
            CZandroPEdgeList* c =
                split ? m_pEdgeTree->ExtractSplitBoundary(e, complex) : m_pEdgeTree->ExtractBoundary(e, false, complex);
            if (later) {
                if (c)
                    loops.emplace_back(c);
                continue;
            }
            LoopToPoly(c, &pending, split, keep);
        }
        if (later) {
            std::vector<char> kind(loops.size());  // 0 bad, 1 outline, 2 void
            ZandroParallelForSpare((loops.size() + kLoopRun - 1) / kLoopRun, [&](std::size_t r) {
                for (std::size_t i = r * kLoopRun; i < std::min(loops.size(), (r + 1) * kLoopRun); ++i) {
                    CZandroPEdgeList* c = loops[i].get();
                    c->Unsegment(5, 10, keep);
                    kind[i] = c->IsBad() ? 0 : c->IsCW() ? 2 : 1;
                }
            });
            for (std::size_t i = 0; i < loops.size(); ++i)
                PlaceLoop(loops[i].release(), kind[i] == 0, kind[i] == 2, &pending);
        }
    } catch (...) {
        pending.DeleteAll();
        throw;
    }
    // Voids met before the polygon that holds them (ties at the left end).
    while (CZandroPEdgeList* v = pending.PopObj())
        AddVoidToPoly(v, nullptr);
}

void CZandroPolyList::TreePolysToPEPolys() { LoopsToPolys(false); }

void CZandroPolyList::SplitTreePolysToPEPolys() { LoopsToPolys(true); }

void CZandroPolyList::Resolve(Filter filter)
{
    // The link walk's first pass over the edges takes out those of count 0.
    if (m_pEdgeTree && m_pNodeTree)
        m_pEdgeTree->DropZeroCountsAtClear();
    else
        Delete0CntEdges();
    AddLinkEdges();
    CleanUpTrees();
    // The crossings are all made; what follows takes edges out.
    if (m_pEdgeTree)
        m_pEdgeTree->DropStrips();
    // One sort serves the region walk and the loop walk: the filter only deletes edges (or
    // turns them round, which keeps their boxes), and the queue hears of every deletion.
    // A small graph's region walk takes its own picks, and its loop walk sorts only the edges
    // the filter leaves.
    std::optional<CZandroLeftEdgeQueue> order;
    long long left = kPassPicksBelow;
    if (m_pEdgeTree && m_pNodeTree && !m_pEdgeTree->FewerEdgesThan(left))
        order.emplace(*m_pEdgeTree);
    if (!CalcRegions(order ? &*order : nullptr))
        order.reset();
    // What follows searches no node.
    if (m_pEdgeTree)
        m_pEdgeTree->LeaveEmptiedNodes();
    (this->*filter)();
    if (order && order->IsStale())
        order.reset();
    LoopsToPolys(false, order ? &*order : nullptr);
}

void CZandroPolyList::PolysFromTree(Filter filter, bool)
{
    if (!m_pEdgeTree)
        return;
    Resolve(filter);
}

void CZandroPolyList::InternalMerge(bool)
{
    m_Polys.DeleteAll();
    if (!m_pEdgeTree)
        return;
    Resolve(&CZandroPolyList::DeleteNonBoundaryEdges);
}

void CZandroPolyList::ExtractAndReConvertEdges()
{
    Resolve(&CZandroPolyList::DeleteNonBoundaryEdges);
    ConvertEdges();
}

// ---------------------------------------------------------------- boolean operations

CZandroPolyList* CZandroPolyList::Merge(int depth) const
{
    if (m_Box.IsImploded() || IsEmpty())
        return new CZandroPolyList;
    if (CZandroPolyList* tiled = MergeInTiles())
        return tiled;
    std::vector<const CZandroPoly*> all;
    all.reserve((std::size_t)NumPolys());
    for (PN* n = GetFirst(); n; n = GetNext(n))
        all.push_back(n->Obj());
    return MergeGraph(all.data(), all.size(), Grown(m_Box, 200), depth);
}

CZandroPolyList* CZandroPolyList::MergeGraph(const CZandroPoly* const* polys, std::size_t count, const CZandroRect& box,
                                             int depth)
{
    return MergeGraph(polys, count, box, depth, {});
}

CZandroPolyList* CZandroPolyList::MergeGraph(const CZandroPoly* const* polys, std::size_t count, const CZandroRect& box,
                                             int depth, const std::function<bool(const CZandroPEdgeList*)>& leaveOut)
{
    return Build(new CZandroPolyList(depth, box), [&](CZandroPolyList* r) {
        for (std::size_t i = 0; i < count; ++i) {
            const CZandroPoly* p = polys[i];
            if (!leaveOut) {
                const_cast<CZandroPoly*>(p)->ConvertEdges(r->m_pEdgeTree);
                continue;
            }
            if (!p->GetOutline())
                continue;
            p->GetOutline()->ConvertEdges(r->m_pEdgeTree, false);
            for (auto* v = p->GetFirstVoid(); v; v = p->GetNextVoid(v))
                if (!leaveOut(v->Obj()))
                    v->Obj()->ConvertEdges(r->m_pEdgeTree, false);
        }
        r->IntersectEdges(true);
        // What is left of the graph is of no use to the caller.
        r->m_pEdgeTree->GoesAfterItsLoops();
        r->Resolve(&CZandroPolyList::DeleteNonBoundaryEdges);
        r->DeleteTrees();
    });
}

CZandroPolyList* CZandroPolyList::Merge(const CZandroPolyList* other, int depth) const
{
    if (!other)
        return Merge(depth);
    const CZandroRect box = Union(m_Box, other->m_Box);
    if (box.IsImploded())
        return new CZandroPolyList;
    return Build(new CZandroPolyList(depth, Grown(box, 200)), [&](CZandroPolyList* r) {
        for (PN* n = GetFirst(); n; n = GetNext(n))
            n->Obj()->ConvertEdges(r->m_pEdgeTree);
        for (PN* n = other->GetFirst(); n; n = other->GetNext(n))
            n->Obj()->ConvertEdges(r->m_pEdgeTree);
        r->IntersectEdges(true);
        r->Resolve(&CZandroPolyList::DeleteNonBoundaryEdges);
    });
}

CZandroPolyList* CZandroPolyList::MergeMixed(int depth) const
{
    if (m_Box.IsImploded())
        return new CZandroPolyList;
    return Build(new CZandroPolyList(depth, Grown(m_Box, 200)), [&](CZandroPolyList* r) {
        PN* n = GetFirst();
        while (n && n->Obj()->IsNeg())
            n = GetNext(n);
        while (n) {
            int run = 0;
            for (; n && !n->Obj()->IsNeg(); n = GetNext(n), ++run)
                n->Obj()->ConvertEdges(r->m_pEdgeTree);
            if (run > 1)
                r->IntersectEdges(true);
            if (!n)
                break;
            r->ExtractAndReConvertEdges();
            for (; n && n->Obj()->IsNeg(); n = GetNext(n))
                n->Obj()->ConvertEdgesReversed(r->m_pEdgeTree);
            r->IntersectEdges(true);
            if (n)
                r->ExtractAndReConvertEdges();
        }
        r->IntersectEdges(true);
        r->Resolve(&CZandroPolyList::DeleteNonBoundaryEdges);
    });
}

CZandroPolyList* CZandroPolyList::MergePolys(int depth) const
{
    for (PN* n = GetFirst(); n; n = GetNext(n))
        if (n->Obj()->IsNeg())
            return MergeMixed(depth);
    return Merge(depth);
}

CZandroPolyList* CZandroPolyList::Subtract(const CZandroPolyList* other, int depth) const
{
    if (!other)
        return Copy(CZandroPt(0, 0));
    const CZandroRect box = Union(m_Box, other->m_Box);
    if (box.IsImploded() || IsEmpty())
        return new CZandroPolyList;
    return Build(new CZandroPolyList(depth, Grown(box, 200)), [&](CZandroPolyList* r) {
        r->AddFracturedEdges(this);
        r->AddFracturedEdgesReversed(other, m_Box);
        r->Resolve(&CZandroPolyList::DeleteNonBoundaryEdges);
    });
}

CZandroPolyList* CZandroPolyList::Subtract(const CZandroPoly* poly, int depth) const
{
    if (!poly || poly->IsDegenerate())
        return Copy(CZandroPt(0, 0));
    const CZandroRect box = Union(m_Box, poly->BBox());
    if (IsEmpty())
        return new CZandroPolyList;
    return Build(new CZandroPolyList(depth, Grown(box, 200)), [&](CZandroPolyList* r) {
        r->AddFracturedEdges(this);
        if (Meets(poly->BBox(), m_Box, 0))
            const_cast<CZandroPoly*>(poly)->AddFracturedEdgesReversed(r->m_pEdgeTree);
        r->Resolve(&CZandroPolyList::DeleteNonBoundaryEdges);
    });
}

CZandroPolyList* CZandroPolyList::Subtract(const CZandroRect& rect, int depth) const
{
    CZandroPolyList tmp(rect);
    return tmp.Subtract(this, depth);
}

CZandroPolyList* CZandroPolyList::Intersection(const CZandroPolyList* other, int depth) const
{
    if (!other)
        return new CZandroPolyList;
    const CZandroRect box = Union(m_Box, other->m_Box);
    if (box.IsImploded() || IsEmpty() || other->IsEmpty())
        return new CZandroPolyList;
    return Build(new CZandroPolyList(depth, Grown(box, 200)), [&](CZandroPolyList* r) {
        r->AddFracturedEdges(this, &other->m_Box);
        r->AddFracturedEdges(other, &m_Box);
        r->Resolve(&CZandroPolyList::DeleteNonIntersectBoundary);
    });
}

CZandroPolyList* CZandroPolyList::Intersection(const CZandroPoly* poly, int depth) const
{
    if (!poly || poly->IsDegenerate() || IsEmpty())
        return nullptr;
    const CZandroRect pb = poly->BBox();
    CZandroPolyList* r = Build(new CZandroPolyList(depth, Grown(Union(m_Box, pb), 200)), [&](CZandroPolyList* res) {
        res->AddFracturedEdges(this, &pb);
        const_cast<CZandroPoly*>(poly)->AddFracturedEdges(res->m_pEdgeTree);
        res->Resolve(&CZandroPolyList::DeleteNonIntersectBoundary);
    });
    if (r->IsEmpty()) {
        delete r;
        return nullptr;
    }
    return r;
}

CZandroPolyList* CZandroPolyList::XOR(const CZandroPolyList* other, int depth) const
{
    const CZandroRect box = Union(m_Box, other ? other->m_Box : CZandroRect(INT_MAX, INT_MAX, INT_MIN, INT_MIN));
    if (box.IsImploded())
        return new CZandroPolyList;
    return Build(new CZandroPolyList(depth, Grown(box, 400)), [&](CZandroPolyList* r) {
        r->AddFracturedEdges(this);
        if (other)
            r->AddFracturedEdges(other);
        r->Resolve(&CZandroPolyList::DeleteNonXORBoundaryEdges);
    });
}

CZandroPolyList* CZandroPolyList::XOR(const CZandroPoly* poly, int depth) const
{
    if (!poly || poly->IsDegenerate())
        return XOR(static_cast<const CZandroPolyList*>(nullptr), depth);
    const CZandroRect box = Union(m_Box, poly->BBox());
    return Build(new CZandroPolyList(depth, Grown(box, 200)), [&](CZandroPolyList* r) {
        r->AddFracturedEdges(this);
        const_cast<CZandroPoly*>(poly)->AddFracturedEdges(r->m_pEdgeTree);
        r->Resolve(&CZandroPolyList::DeleteNonXORBoundaryEdges);
    });
}

CZandroPolyList* CZandroPolyList::Invert(int margin, int depth) const
{
    if (m_Box.IsImploded())
        return new CZandroPolyList;
    CZandroPolyList tmp(Grown(m_Box, margin + 200));
    return tmp.Subtract(this, depth);
}

// ---------------------------------------------------------------- loops from raw edges

void CZandroPolyList::BuildPolyLoops(ContourList& contours, bool cwOuter)
{
    if (!m_pEdgeTree)
        return;
    IntersectEdges(true);
    CleanUpTrees();
    DeleteNonLoopEdges();
    UncleanTreePolysToEdges(contours, cwOuter);
}

void CZandroPolyList::BuildPolyLoops(const CZandroPEdgeList* contour, ContourList& contours, bool cwOuter)
{
    if (!m_pEdgeTree)
        return;
    if (contour) {
        for (auto* n = contour->GetStart(); n; n = contour->GetNext(n)) {
            const CZandroPEdge* pe = n->Obj();
            CZandroNode* a = FindOrCreateTol(CZandroDPt(pe->GetStart()));
            CZandroNode* b = FindOrCreateTol(CZandroDPt(pe->GetEnd()));
            if (!a || !b)
                ZandroFail();
            if (a == b)
                continue;
            if (!pe->IsArc() || !pe->IsSweepGr180()) {
                AddEdge(new CZandroEdge(pe, a, b, false));
                continue;
            }
            CZandroNode* m = FindOrCreateTol(CZandroDPt(pe->MidPoint()));
            if (!m || m == a || m == b) {
                AddEdge(new CZandroEdge(a, b, false));
                continue;
            }
            const CZandroDPt c(*pe->GetCenter());
            AddEdge(new CZandroEdge(a, m, c, true, pe->IsCW()));
            AddEdge(new CZandroEdge(m, b, c, true, pe->IsCW()));
        }
    }
    BuildPolyLoops(contours, cwOuter);
}

namespace {
// How many of the loops found so far hold c. Only a loop whose box holds c's first vertex
// can: that vertex is where the containment walk starts.
int HoldersOf(const CZandroPEdgeList* c, const TZandroBoxTree<CZandroPEdgeList*>& found, bool firstOnly)
{
    const CZandroPEdgeList::LN* first = c->GetStart();
    if (!first)
        return 0;
    const CZandroPt v = first->Obj()->GetStart();
    int count = 0;
    found.Visit(CZandroRect(v.x, v.y, v.x, v.y), [&](const CZandroRect&, CZandroPEdgeList* o) {
        if ((count == 0 || !firstOnly) && o != c && c->IsContained(o))
            ++count;
    });
    return count;
}
}  // namespace

void CZandroPolyList::OrientedLoopsFromTree(ContourList& contours, bool cwOuter, bool unclean)
{
    if (!m_pEdgeTree)
        return;
    ContourList found;
    TZandroBoxTree<CZandroPEdgeList*> boxes(m_pEdgeTree->GetBox());
    const ZandroKeptPoints touching = TouchingNodes();
    const ZandroKeptPoints* keep = touching.empty() ? nullptr : &touching;
    CZandroLeftEdgeQueue queue(*m_pEdgeTree);
    long long guard = 2LL * m_pEdgeTree->NumEdges() + 16;  // each loop takes out at least its first edge
    while (CZandroEdge* e = queue.Next()) {
        if (--guard < 0)
            ZandroFailError();
        CZandroPEdgeList* c = nullptr;
        if (unclean) {
            bool reversed = false;
            c = m_pEdgeTree->ExtractUncleanBoundary(e, reversed);
            if (reversed)
                m_bMalformed = true;
        } else {
            bool complex = false;
            c = m_pEdgeTree->ExtractBoundary(e, true, complex);
        }
        if (!c)
            continue;
        c->Unsegment(5, 10, keep);
        if (c->IsBad()) {
            delete c;
            continue;
        }
        // Raw loops go by the parity of the loops around them, resolved ones by any loop.
        const bool held = unclean ? HoldersOf(c, boxes, false) % 2 == 1 : HoldersOf(c, boxes, true) > 0;
        const bool wantCW = held ? !cwOuter : cwOuter;
        if (c->IsCW() != wantCW)
            c->Reverse();
        found.Add(c);
        boxes.Insert(c->BBox(), c);
    }
    contours += found;
}

void CZandroPolyList::UncleanTreePolysToEdges(ContourList& contours, bool cwOuter)
{
    OrientedLoopsFromTree(contours, cwOuter, true);
}

void CZandroPolyList::TreePolysToEdges(ContourList& contours, bool cwOuter)
{
    OrientedLoopsFromTree(contours, cwOuter, false);
}

void CZandroPolyList::AddSplitEdge(int y)
{
    if (!m_pEdgeTree || !m_pNodeTree)
        return;
    const CZandroRect b = m_pEdgeTree->GetBox();
    CZandroNode* a = m_pNodeTree->FindOrCreateTol(CZandroDPt((double)b.minX + 100, (double)y));
    CZandroNode* c = m_pNodeTree->FindOrCreateTol(CZandroDPt((double)b.maxX - 100, (double)y));
    if (!a || !c)
        ZandroFail();
    if (a == c)
        return;
    CZandroEdge* e = new CZandroEdge(a, c);
    e->SetSplitEdge();
    m_pEdgeTree->AddEdge(e);
    m_pEdgeTree->IntersectEdges(false);
}
