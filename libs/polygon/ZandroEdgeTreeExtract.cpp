// Boundary extraction, scan lists and fill lines, and virtual edges of the edge graph.
#include <algorithm>
#include <cmath>
#include <vector>

#include "libs/polygon/ZandroEdgeTree.h"
#include "libs/polygon/ZandroFail.h"
#include "libs/polygon/ZandroGeom.h"
#include "libs/polygon/ZandroPEdgeList.h"

namespace {
using LN = CZandroEdgeTree::LN;

// The ring is treated as circular: before the first entry comes the last. A node with a single
// entry gives back that same entry, so callers compare the edge found with the one they came from
// to recognise a dead end.
LN* RingPrev(const CZandroNode* n, LN* ln)
{
    const auto& ring = n->GetEdgeList();
    LN* p = ring.GetPrev(ln);
    return p ? p : ring.GetLast();
}

LN* RingNext(const CZandroNode* n, LN* ln)
{
    const auto& ring = n->GetEdgeList();
    LN* p = ring.GetNext(ln);
    return p ? p : ring.GetStart();
}

// A null node or one that still has edges is left alone, so callers may pass a node without
// checking what else meets there.
void DropIfEmpty(CZandroNode* n)
{
    if (n && n->HasNoEdges())
        n->SafeDelete(nullptr);
}

CZandroPt CentreOf(const CZandroEdge* e) { return e->GetCenterPEPt(); }

// Appends the edge's geometry to the contour (the end point given).
void AddTo(CZandroPEdgeList* c, const CZandroNode* end, const CZandroEdge* e)
{
    const CZandroPt centre = CentreOf(e);
    c->AddEdge(end->GetPEPt(), e->IsArc(), e->IsCW(), e->IsArc() ? &centre : nullptr);
}

void CloseWith(CZandroPEdgeList* c, const CZandroEdge* e)
{
    const CZandroPt centre = CentreOf(e);
    c->AddLastEdge(e->IsArc(), e->IsCW(), e->IsArc() ? &centre : nullptr);
}

// Turn rule of the ordinary walk at c's end node; null at a dead end.
CZandroEdge* NextBoundaryEdge(CZandroEdge* c, bool skipIncoming)
{
    // The ring entry before c's own is the turn taken at the end node. The walk can only leave
    // along an edge that starts there; an entry that is an edge's end stops it, unless
    // skipIncoming allows one try at the neighbour on the other side. Nothing is changed, but c
    // must still be on its nodes, because its end entry is where the search begins.
    CZandroNode* N = c->GetEnd();
    LN* mine = c->GetEndEdgeLN();
    if (!N || !mine)
        return nullptr;
    LN* cand = RingPrev(N, mine);
    CZandroEdge* e = cand ? cand->Obj() : nullptr;
    if (!e || e == c)
        return nullptr;
    if (e->IsEndEntry(cand)) {
        if (!skipIncoming)
            return nullptr;
        LN* alt = RingNext(N, mine);
        e = alt ? alt->Obj() : nullptr;
        if (!e || e == c || e->IsEndEntry(alt))
            return nullptr;
    }
    return e;
}
}  // namespace

// With inCells set, an edge held by a tree node is noted as removed and detached from its end
// nodes, but the object is not deleted here. Other edges go through SafeDelete, after which the
// pointer must not be used.
void CZandroEdgeTree::TakeOut(CZandroEdge* e, bool inCells)
{
    if (!inCells || !e->GetTreeNode()) {
        e->SafeDelete();
        return;
    }
    Root().takenInCells = true;
    NoteRemoved(e);
    e->RemoveFromNodes();
}

// Walks edges in their own direction from e, moving each one out of the graph and into a new
// contour, which the caller receives. Returns null for a null e, or when e has no continuation; in
// that second case e is still taken out. A walk that stalls later returns the contour built so
// far, closed by a straight edge.
CZandroPEdgeList* CZandroEdgeTree::ExtractBoundary(CZandroEdge* e, bool skipIncoming, bool& complex)
{
    complex = false;
    if (!e)
        return nullptr;
    CZandroEdgeTree* root = GetRoot();
    const bool leave = Root().leaveNodes == 2;
    // Edges are merely detached only when emptied nodes are also to stay and the root has a queue
    // that is not stale; otherwise they are deleted.
    const bool inCells = leave && Root().queue && !Root().queue->IsStale();
    auto drop = [leave](CZandroNode* n) {
        if (!leave)
            DropIfEmpty(n);
    };
    auto take = [root, inCells](CZandroEdge* x) { root->TakeOut(x, inCells); };
    // The next edge has to be looked up before e is taken, since the lookup starts from e's entry
    // in the ring of its end node.
    CZandroEdge* cand = NextBoundaryEdge(e, skipIncoming);
    CZandroNode* S = e->GetStart();
    if (!cand) {
        take(e);
        drop(S);
        return nullptr;
    }
    CZandroPEdgeList* contour = new CZandroPEdgeList;
    // Counted while e is still attached. A plain corner has 2 edges, one in and one out; with 4 or
    // more, another pass of the boundary may touch this node.
    complex = S->NumEdges() >= 4;
    const CZandroPt centre = e->GetCenterPEPt();
    contour->Add1stEdge(S->GetPEPt(), e->GetEnd()->GetPEPt(), e->IsArc(), e->IsCW(), e->IsArc() ? &centre : nullptr);
    take(e);
    // Every step consumes one edge, so the walk ends.
    for (;;) {
        CZandroEdge* c = cand;
        CZandroNode* F = c->GetEnd();
        if (F->NumEdges() >= 4)
            complex = true;
        // The start node is read now because c may be gone after take.
        CZandroNode* from = c->GetStart();
        if (F == S) {
            CloseWith(contour, c);
            take(c);
            if (from != S)
                drop(from);
            drop(S);
            return contour;
        }
        AddTo(contour, F, c);
        CZandroEdge* next = NextBoundaryEdge(c, skipIncoming);
        if (!next)
            contour->AddLastEdge(false, false, nullptr);
        take(c);
        // S must outlive the walk even when it has run out of edges: reaching it is what closes
        // the contour. It is dropped only on the way out.
        if (from != S)
            drop(from);
        if (!next) {
            drop(S);
            return contour;
        }
        cand = next;
    }
}

// Like ExtractBoundary, but split edges may be walked in either direction, and SplitSafeDelete may
// refuse to remove an edge. Refused edges are collected in keep and given a second call once the
// contour is finished. A split edge with a loose end that can be deleted at once gives no contour.
CZandroPEdgeList* CZandroEdgeTree::ExtractSplitBoundary(CZandroEdge* e, bool& complex)
{
    complex = false;
    if (!e)
        return nullptr;
    if (e->GetSplitEdge() && (e->GetStart()->NumEdges() == 1 || e->GetEnd()->NumEdges() == 1) && e->SplitSafeDelete())
        return nullptr;
    LN* candLN = RingPrev(e->GetEnd(), e->GetEndEdgeLN());
    CZandroEdge* cand = candLN ? candLN->Obj() : nullptr;
    if (!cand || cand == e) {
        e->SafeDelete();
        return nullptr;
    }
    CZandroPEdgeList* contour = new CZandroPEdgeList;
    CZandroNode* S = e->GetStart();
    complex = S->NumEdges() > 3;
    const CZandroPt centre = e->GetCenterPEPt();
    contour->Add1stEdge(S->GetPEPt(), e->GetEnd()->GetPEPt(), e->IsArc(), e->IsCW(), e->IsArc() ? &centre : nullptr);
    TZandroList<CZandroEdge*> keep;
    CZandroNode* N = e->GetEnd();
    if (!e->SplitSafeDelete())
        keep.Add(e);
    // An edge already in keep is not offered to SplitSafeDelete again while the walk runs, so
    // passing it a second time neither repeats the call nor lists it twice.
    auto removeEdge = [&](CZandroEdge* c) {
        if (keep.InList(c))
            return;
        if (!c->SplitSafeDelete())
            keep.Add(c);
    };
    // Kept cutting edges stay in the graph, so the walk is bounded by the graph's size.
    long long steps = 4LL * (GetRoot()->NumEdges() + keep.GetCount()) + 16;
    for (;;) {
        CZandroEdge* c = cand;
        if (N->NumEdges() > 3)
            complex = true;
        // N is the node the walk stands on. A split edge whose end is N is being walked from end
        // to start, so its far node M is its start, and the ring entry used at M must be the start
        // entry too.
        const bool backwards = c->GetSplitEdge() && c->GetEnd() == N;
        CZandroNode* M = backwards ? c->GetStart() : c->GetEnd();
        // Besides reaching S, running out of steps also closes the contour with the current edge.
        // With 10 edges left in the graph and 1 kept, the limit is 4 * (10 + 1) + 16 = 60 steps.
        if (!M || M == S || --steps < 0) {
            CloseWith(contour, c);
            removeEdge(c);
            if (N != S)
                DropIfEmpty(N);
            DropIfEmpty(S);
            break;
        }
        AddTo(contour, M, c);
        LN* at = backwards ? c->GetStartEdgeLN() : c->GetEndEdgeLN();
        LN* nextLN = at ? RingPrev(M, at) : nullptr;
        CZandroEdge* next = nextLN ? nextLN->Obj() : nullptr;
        const bool close = !next || next == c;
        if (close)
            contour->AddLastEdge(false, false, nullptr);
        removeEdge(c);
        DropIfEmpty(N);
        N = M;
        if (close)
            break;
        cand = next;
    }
    while (CZandroEdge* k = keep.PopObj()) {
        // Both ends are read before the second delete call, as k may not exist after it. Comparing
        // a with b keeps a loop edge from having its one node dropped twice.
        CZandroNode* a = k->GetStart();
        CZandroNode* b = k->GetEnd();
        k->SplitSafeDelete();
        DropIfEmpty(a);
        if (b != a)
            DropIfEmpty(b);
    }
    return contour;
}

// Finds a continuation even where edge directions disagree. The previous ring entry is preferred
// if it is an edge's start, then the next entry; if neither is, the previous edge is turned round.
// The flag reversed is only ever set here, never cleared, so it adds up over a whole walk and the
// caller must initialise it.
LN* CZandroEdgeTree::GetNextUncleanEdge(CZandroEdge* c, CZandroEdge*& next, bool& reversed)
{
    next = nullptr;
    CZandroNode* N = c->GetEnd();
    LN* mine = c->GetEndEdgeLN();
    if (!N || !mine)
        return nullptr;
    LN* cand = RingPrev(N, mine);
    if (!cand || cand->Obj() == c)
        return nullptr;
    CZandroEdge* e = cand->Obj();
    // Testing the node alone is not enough: an edge with both ends at N starts at N, yet cand may
    // be its end entry.
    if (e->GetStart() != N || !e->IsStartEntry(cand)) {
        LN* alt = RingNext(N, mine);
        if (alt && alt->Obj() != c && alt->Obj()->IsStartEntry(alt)) {
            next = alt->Obj();
            return alt;
        }
        reversed = true;
        e->ReverseDir();
    }
    next = e;
    return cand;
}

// Follows GetNextUncleanEdge from e back to e's start, deleting each edge once its successor is
// known. A dead end after the first edge closes the contour with a straight edge; a dead end at e
// itself deletes e and returns null.
CZandroPEdgeList* CZandroEdgeTree::ExtractUncleanBoundary(CZandroEdge* e, bool& reversed)
{
    if (!e)
        return nullptr;
    CZandroEdge* next = nullptr;
    GetNextUncleanEdge(e, next, reversed);
    CZandroNode* S = e->GetStart();
    if (!next) {
        e->SafeDelete();
        DropIfEmpty(S);
        return nullptr;
    }
    CZandroPEdgeList* contour = new CZandroPEdgeList;
    const CZandroPt centre = e->GetCenterPEPt();
    contour->Add1stEdge(S->GetPEPt(), e->GetEnd()->GetPEPt(), e->IsArc(), e->IsCW(), e->IsArc() ? &centre : nullptr);
    e->SafeDelete();
    CZandroEdge* c = next;
    CZandroNode* F = nullptr;
    for (;;) {
        F = c->GetEnd();
        if (!F || F == S)
            break;
        AddTo(contour, F, c);
        CZandroEdge* after = nullptr;
        GetNextUncleanEdge(c, after, reversed);
        CZandroNode* from = c->GetStart();
        c->SafeDelete();
        if (from != S)
            DropIfEmpty(from);
        if (!after) {
            contour->AddLastEdge(false, false, nullptr);
            DropIfEmpty(S);
            return contour;
        }
        c = after;
    }
    CloseWith(contour, c);
    CZandroNode* from = c->GetStart();
    c->SafeDelete();
    if (from != S)
        DropIfEmpty(from);
    if (F && F != from)
        DropIfEmpty(F);
    return contour;
}

// ================================================================ scan lists

void CZandroEdgeTree::CreateScanList(CZandroEdge* scan, TZandroList<CZandroPt*>* out)
{
    // Sets regions.
    Root().regionsUnset = false;
    if (!scan || !out)
        return;
    CZandroNode* S = scan->GetStart();
    CZandroNode* E = scan->GetEnd();
    scan->SetMark(true);
    AddEdge(scan);
    // Passing false keeps edges of count zero; the reading of regions further down depends on such
    // pieces.
    IntersectEdges(false);
    // The scan edge may have been absorbed into a polygon edge: follow the marks from S.
    std::vector<CZandroEdge*> chain;
    CZandroEdge* prev = nullptr;
    CZandroNode* N = S;
    // Only the edge just walked is excluded from the next pick, so marked edges could lead in a
    // circle. The bound ends that: 20 edges allow 4 * 20 + 16 = 96 steps.
    const long long bound = 4LL * GetRoot()->NumEdges() + 16;
    for (long long step = 0; N != E && step < bound; ++step) {
        LN* pick = nullptr;
        const auto& ring = N->GetEdgeList();
        for (LN* ln = ring.GetStart(); ln; ln = ring.GetNext(ln))
            if (ln->Obj()->GetMark() && ln->Obj() != prev) {
                pick = ln;
                break;
            }
        if (!pick)
            break;
        N->SetEdgeWalked(pick);
        prev = pick->Obj();
        chain.push_back(prev);
        N = prev->GetOppositeNode(N);
    }
    // If the marks do not lead all the way to E, no points are added.
    if (chain.empty() || N != E)
        return;
    // The first piece is taken to lie in region 0, so the scan has to start outside the polygons.
    // From there each inner node of the chain, with its ring ordered, passes the regions on from
    // the entry the scan arrived by.
    chain.front()->SetRegion(0);
    CZandroNode* at = chain.front()->GetOppositeNode(S);
    for (size_t i = 1; i < chain.size(); ++i) {
        at->OrderEdges();
        CZandroEdge* arrived = chain[i - 1];
        LN* entry = arrived->GetStart() == at ? arrived->GetStartEdgeLN() : arrived->GetEndEdgeLN();
        CZandroEdge* bad = nullptr;
        at->CalcRegionCounts(entry, &bad);
        at = chain[i]->GetOppositeNode(at);
    }
    bool inside = false;
    CZandroNode* walkFrom = S;
    for (size_t i = 0; i < chain.size(); ++i) {
        CZandroEdge* p = chain[i];
        CZandroNode* to = p->GetOppositeNode(walkFrom);
        // A piece with a nonzero count also carries a polygon edge, so it is read as outside
        // whatever its region.
        const int v = p->GetCount() == 0 ? p->GetRegion() : 0;
        // A point is added whenever the scan enters or leaves region 1. Pieces with values 0, 1,
        // 1, 0 give the left end of the second piece and the left end of the fourth. Comparing x
        // makes this independent of the direction in which a piece is stored.
        if ((v == 1) != inside) {
            inside = !inside;
            CZandroNode* a = p->GetStart();
            CZandroNode* b = p->GetEnd();
            const CZandroNode* pickN = a->x < b->x ? a : b;
            out->Add(new CZandroPt(pickN->GetPEPt()));
        }
        // The scan ends while still inside, so one more point completes the pair.
        if (i + 1 == chain.size() && v == 1)
            out->Add(new CZandroPt(p->GetEnd()->GetPEPt()));
        walkFrom = to;
    }
}

void CZandroEdgeTree::CopyCrossingData(int y, CZandroNodeTree* scanNodes, CZandroEdgeTree* scanTree)
{
    if (!scanNodes || !scanTree || !m_Box.YCross(y))
        return;
    for (LN* ln = m_Edges.GetStart(); ln; ln = m_Edges.GetNext(ln)) {
        CZandroEdge* e = ln->Obj();
        if (!e->BBox().YCross(y))
            continue;
        // The copies get nodes from scanNodes, so cutting them by the scan line leaves this tree's
        // edges and nodes untouched. They go straight into scanTree rather than its queue, which
        // leaves the scan edge as the one to be intersected.
        CZandroNode* s = scanNodes->FindOrCreate(e->GetStart()->GetPt());
        CZandroNode* en = scanNodes->FindOrCreate(e->GetEnd()->GetPt());
        if (!s || !en)
            continue;
        scanTree->Add(new CZandroEdge(e, s, en, e->GetRadius()));
    }
    for (int i : {0, 1, 3, 2})
        if (CZandroEdgeTree* c = Child(i))
            c->CopyCrossingData(y, scanNodes, scanTree);
}

void CZandroEdgeTree::GenFillLinePtList(CZandroNodeTree& scanNodes, CZandroEdgeTree& scanTree, int x1, int x2, int y,
                                        TZandroList<CZandroPt*>* out)
{
    // Both ends are looked up with tolerance, so a very short line may yield one node twice; then
    // there is no scan and out stays as it was.
    CZandroNode* b = scanNodes.FindOrCreateTol(CZandroDPt(x2, y));
    CZandroNode* a = scanNodes.FindOrCreateTol(CZandroDPt(x1, y));
    if (a && b && a != b) {
        CZandroEdge* scan = new CZandroEdge(a, b);
        scan->SetMark(true);
        CopyCrossingData(y, &scanNodes, &scanTree);
        scanTree.CreateScanList(scan, out);
    }
    // Edges still queued are in no tree node and are freed separately. All edges go before the
    // nodes, because detaching an edge needs its end nodes.
    while (CZandroEdge* e = scanTree.PopPending()) {
        e->RemoveFromNodes();
        delete e;
    }
    scanTree.DeleteAll();
    scanNodes.DeleteAllNodes();
}

// ================================================================ virtual edges

void CZandroEdgeTree::VirtualAddEdge(EdgeList* V, const CZandroRect* box)
{
    // Sets regions.
    Root().regionsUnset = false;
    if (!V || !box)
        return;
    // The edges of V are cut where they meet the graph, while the graph's own edges are not split.
    // V therefore grows during the loop.
    for (LN* fl = m_Edges.GetStart(); fl; fl = m_Edges.GetNext(fl)) {
        CZandroEdge* f = fl->Obj();
        for (LN* cur = V->GetStart(); cur; cur = V->GetNext(cur)) {
            CZandroEdge* v = cur->Obj();
            if (!v || v->IsVirDup())
                continue;
            CZandroNode* nodes[4] = {};
            bool created[2] = {false, false};
            const int k = f->VIntersect(*v, nodes, &created[0], &created[1]);
            if (k == 0)
                continue;
            for (int i = 0; i < k; ++i)
                if (nodes[i] && !created[i])
                    nodes[i]->SetMarked();
            // Kept because a cut resets the region, and a later join of two pieces puts this value
            // back.
            if (created[0])
                v->SaveLastRegion(v->GetRegion());
            // Cut at the nodes in order along v; piece i belongs to node i.
            int order[2] = {0, 1};
            if (k == 2 && !v->Before(nodes[0], nodes[1]))
                std::swap(order[0], order[1]);
            CZandroEdge* pieces[2] = {};
            // After each split, cut moves to the piece beyond the node. If nodes[0] lies at 70 and
            // nodes[1] at 30 along v, the order is 1, 0: v is split at 30, then the piece from 30
            // onwards is split at 70.
            CZandroEdge* cut = v;
            for (int j = 0; j < k; ++j) {
                const int i = order[j];
                if (cut->ValidSplitNode(nodes[i])) {
                    pieces[i] = cut->DoSplit(nodes[i]);
                    cut = pieces[i];
                }
            }
            if (pieces[0] || pieces[1]) {
                v->ResetRegion();
                if (pieces[0])
                    pieces[0]->ResetRegion();
                if (pieces[1])
                    pieces[1]->ResetRegion();
            }
            for (int j = 0; j < k; ++j) {
                const int i = order[j];
                if (pieces[i]) {
                    CZandroEdge* tmp = nullptr;
                    CZandroEdge* tmpPieces[8] = {};
                    // A node just created on f is not yet an end of any piece of f. A temporary
                    // copy of f is split there so that SetVCounts finds edges of f at the node;
                    // the copy and its pieces are deleted straight afterwards.
                    if (created[i]) {
                        tmp = new CZandroEdge(f, f->GetStart(), f->GetEnd(), f->GetRadius());
                        if (!tmp->OrderAndSplit(k, nodes, tmpPieces)) {
                            tmp->SafeDelete();
                            tmp = nullptr;
                        }
                    }
                    pieces[i]->SetVCounts(nodes[i]);
                    cur = V->Insert(pieces[i], cur);
                    if (tmp) {
                        for (CZandroEdge* t : tmpPieces)
                            if (t)
                                t->SafeDelete();
                        tmp->SafeDelete();
                    }
                } else if (!created[0] && created[i]) {
                    // Nothing was cut at the new node, so v is joined with the following edge
                    // instead: it takes over that edge's end as a straight line, the other edge is
                    // deleted, and the saved region returns.
                    if (LN* nx = V->GetNext(cur)) {
                        CZandroEdge* w = nx->Obj();
                        if (w && w != v) {
                            v->ResetEnd(w->GetEnd(), 0.0);
                            w->RemoveFromNodes();
                            delete w;
                            V->DeleteNode(nx);
                            v->SetRegion(v->GetLastRegion());
                        }
                    }
                }
            }
        }
    }
    CZandroRect grown(*box);
    // Children up to 10 units outside the box are searched too, since their edges may still be
    // close enough to meet a virtual edge.
    grown.Expand(10);
    for (int i : {0, 1, 3, 2})
        if (CZandroEdgeTree* c = Child(i))
            if (c->m_Box.Intersect(grown))
                c->VirtualAddEdge(V, box);
}

// ================================================================ region seeding

void CZandroEdgeTree::SeedAndCalcRegions()
{
    CZandroEdgeTree* root = GetRoot();
    CZandroNodeTree* nodes = root->m_pNodeTree;
    if (!nodes)
        return;
    nodes->ResetCalc();
    nodes->FlagsInUse();
    Root().regionsUnset = false;
    // Each round should settle at least one edge, so 100 edges get 216 rounds before the
    // calculation counts as failed.
    long long guard = 2LL * root->NumEdges() + 16;
    // Picks come from one sorted order while the walk only sets regions; once an arc is split
    // at its left-most point the tree search takes over.
    CZandroLeftEdgeCursor cursor(*root, CZandroLeftEdgeCursor::Skip::RegionSet);
    bool treeSearch = false;
    while (CZandroEdge* e = treeSearch ? root->LeftMostNoRegionCnt() : cursor.Next()) {
        if (--guard < 0)
            ZandroFailError();
        // The ends are remembered because GetLeftNode may split an arc; a changed end is how that
        // is noticed.
        CZandroNode* const s0 = e->GetStart();
        CZandroNode* const e0 = e->GetEnd();
        CZandroNode* N = e->GetLeftNode(root);
        if (e->GetStart() != s0 || e->GetEnd() != e0)
            treeSearch = true;
        if (!N)
            ZandroFailError();
        N->OrderEdges();
        // The area left of N: outside everything, or the side of the nearest edge to the left.
        int outside = 0;
        CZandroDPt probe(root->m_Box.minX - 1.0, N->y);
        CZandroEdge* left = root->ClosestEdgeToLeft(probe, N->GetPt());
        if (left && left->HasRRegionSet()) {
            const CZandroDPt X(probe.x, N->y);
            CZandroDPt dir = left->GetEnd()->GetPt() - left->GetStart()->GetPt();
            if (left->IsArc()) {
                const CZandroDPt v = X - left->GetCenterPt();
                // On an arc the direction at the crossing is the tangent, the radius turned by 90
                // degrees. For v = (10, 0) it is (0, 10) counterclockwise and (0, -10) clockwise.
                dir = left->IsCW() ? CZandroDPt(v.y, -v.x) : CZandroDPt(-v.y, v.x);
            }
            // An edge's region is the value on its right; adding its count gives the left. With
            // region 0 and count 1, a node on the left has 1 around it.
            const bool onLeft = ::Side(dir, N->GetPt() - X) == Zandro_LEFT;
            outside = onLeft ? left->GetRegion() + left->GetCount() : left->GetRegion();
        }
        const auto& ring = N->GetEdgeList();
        LN* q = nullptr;
        // Edges at a left-most node point right, so the area to its left lies between the upward
        // and the downward ones. For angles 20, 80 and 300 the entry at 300 is taken; for 20 and
        // 80 none passes 180, and the first entry serves.
        for (LN* ln = ring.GetStart(); ln && !q; ln = ring.GetNext(ln))
            if (ln->Obj()->Angle(N) > 180.0 + kZandroEps)
                q = ln;
        if (!q)
            q = ring.GetStart();
        if (!q)
            ZandroFailError();
        CZandroEdge* Q = q->Obj();
        // Seen from N, the outer area is on the right of an edge that leaves and on the left of
        // one that arrives. An arriving edge therefore needs its count subtracted: outside 0 and
        // count 1 give region -1, and -1 + 1 is 0 again on its left.
        Q->SetRegion(Q->IsEndEntry(q) ? outside - Q->GetCount() : outside);
        CZandroEdge* bad = nullptr;
        if (N->CalcRegions(&bad) != Zandro_REGIONS_OK)
            ZandroFailError();
        // If neither the picked edge nor the seed has a region now, the round made no progress and
        // the same edge could be picked again.
        if (!e->HasRRegionSet() && e->GetTreeNode() && !Q->HasRRegionSet())
            ZandroFailError();
    }
}
