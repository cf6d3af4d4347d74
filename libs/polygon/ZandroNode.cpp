#include "libs/polygon/ZandroNode.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <vector>

#include "libs/polygon/ZandroEdgeTree.h"
#include "libs/polygon/ZandroFail.h"
#include "libs/polygon/ZandroGeom.h"
#include "libs/polygon/ZandroNodeTree.h"

ZANDRO_POOL_DEFINE(CZandroNode, 10000)
// A node keeps four flags in the low bits of its leaf's address.
static_assert(alignof(CZandroNodeLeaf) >= 16);

namespace {
using LN = CZandroNode::LN;
using EList = TZandroList<CZandroEdge*>;

// Node removal: through its leaf, or freed when it is in none.
void DropNode(CZandroNode* n)
{
    if (!n)
        return;
    if (CZandroNodeLeaf* leaf = n->GetTreeNode())
        leaf->RemoveNode(n);
    delete n;
}

// The nodes a walk over a connected piece has reached, in the order reached. A piece reaches
// thousands of nodes and a graph has many pieces: each thread keeps one buffer for its walks
// instead of growing a new one each time (a walk started inside a walk takes its own). Huge
// buffers are not kept.
class CReachedNodes {
public:
    CReachedNodes() { m_Nodes.swap(t_Spare); }
    ~CReachedNodes()
    {
        if (m_Nodes.capacity() > kKeepAtMost || m_Nodes.capacity() <= t_Spare.capacity())
            return;
        m_Nodes.clear();
        m_Nodes.swap(t_Spare);
    }
    CReachedNodes(const CReachedNodes&) = delete;
    CReachedNodes& operator=(const CReachedNodes&) = delete;
    std::vector<CZandroNode*>& Get() { return m_Nodes; }

private:
    static constexpr std::size_t kKeepAtMost = std::size_t{1} << 16;
    static ZANDRO_THREAD_LOCAL std::vector<CZandroNode*> t_Spare;
    std::vector<CZandroNode*> m_Nodes;
};
ZANDRO_THREAD_LOCAL std::vector<CZandroNode*> CReachedNodes::t_Spare;

LN* NextInRing(const EList& ring, LN* ln)
{
    LN* nx = ring.GetNext(ln);
    return nx ? nx : ring.GetStart();
}

// Appends the nodes across n's edges not reached before, in ring order, and marks them reached;
// mark: sets the edges' marks on the way.
inline void ReachFarNodes(CZandroNode* n, std::vector<CZandroNode*>* list, bool mark = false)
{
    LN* const head = n->GetFirstEdgeLN();
    if (!head)
        return;
    LN* ln = head;
    do {
        CZandroEdge* e = ln->Obj();
        if (mark)
            e->SetMark(true);
        CZandroNode* far = e->GetOppositeNode(n);
        if (far && !far->GetCalc()) {
            far->SetCalc();
            if (list)
                list->push_back(far);
        }
        ln = ln->Next();
    } while (ln != head);
}

// Whether each of two chords from a node, far ends p and q relative to it, ends more than 5 off
// the other (as a segment from the node), the coordinates in range: the test IsBeforeFull makes
// of two arcs' chords before it looks for them on one ray.
bool ChordsApart(const CZandroNode* n, double px, double py, double qx, double qy)
{
    constexpr double kIn = 2.0e9;
    if (!(std::fabs(n->x) < kIn && std::fabs(n->y) < kIn && std::fabs(n->x + px) < kIn && std::fabs(n->y + py) < kIn &&
          std::fabs(n->x + qx) < kIn && std::fabs(n->y + qy) < kIn))
        return false;
    if (px * qx + py * qy <= 0.0)
        return px * px + py * py > 25.0 && qx * qx + qy * qy > 25.0;
    // The cross product of q and p is this one negated, so its square is the same.
    const double cross = px * qy - py * qx, c2 = cross * cross;
    return c2 > 25.0 * (qx * qx + qy * qy) && c2 > 25.0 * (px * px + py * py);
}
}  // namespace

// ================================================================ construction and ring

CZandroNode::CZandroNode(const CZandroNode& o)
    : x(o.x), y(o.y), m_Edges(o.m_Edges), m_pWalked(o.m_pWalked), m_Leaf(o.m_Leaf)
{}

CZandroNode& CZandroNode::operator=(const CZandroNode& o)
{
    if (this == &o)
        return *this;
    x = o.x;
    y = o.y;
    // The ring entries are replaced; the edges are shared, never destroyed here.
    DropEntries();
    for (LN* ln = o.m_Edges.GetStart(); ln; ln = o.m_Edges.GetNext(ln))
        m_Edges.Add(ln->Obj());
    m_pWalked = o.m_pWalked;
    m_Leaf = o.m_Leaf;
    return *this;
}

CZandroNode::~CZandroNode() { DropEntries(); }

void CZandroNode::DropEntries()
{
    // Edges that still point at this ring forget their entries, so nothing dangles; an edge's
    // own entries stay with it, only the ones made for a copy of a ring are freed.
    while (LN* ln = m_Edges.Pop()) {
        if (CZandroEdge* e = ln->Obj()) {
            if (e->IsStartEntry(ln))
                e->SetStEdgeLN(nullptr);
            if (e->IsEndEntry(ln))
                e->SetEndEdgeLN(nullptr);
            if (e->Holds(ln))
                continue;
        }
        delete ln;
    }
}

void CZandroNode::AddEdge(LN* entry)
{
    if (!entry)
        return;
    m_Edges.Add(entry);
    if (CZandroEdge* e = entry->Obj()) {
        if (e->m_pEnd == this)
            e->SetEndEdgeLN(entry);
        else
            e->SetStEdgeLN(entry);
    }
    SetOrdered(false);
}

void CZandroNode::AddEdge(CZandroEdge* e)
{
    if (e)
        AddEdge(e->m_pEnd == this ? e->FreeEntry(e->m_nStartAt) : e->FreeEntry(e->m_nEndAt));
}

void CZandroNode::AddEdgeToEnd(LN* entry)
{
    if (!entry)
        return;
    m_Edges.Add(entry);
    if (entry->Obj())
        entry->Obj()->SetEndEdgeLN(entry);
    SetOrdered(false);
}
void CZandroNode::AddEdgeToEnd(CZandroEdge* e)
{
    if (e)
        AddEdgeToEnd(e->FreeEntry(e->m_nStartAt));
}

void CZandroNode::AddEdgeToStart(LN* entry)
{
    if (!entry)
        return;
    m_Edges.Add(entry);
    if (entry->Obj())
        entry->Obj()->SetStEdgeLN(entry);
    SetOrdered(false);
}
void CZandroNode::AddEdgeToStart(CZandroEdge* e)
{
    if (e)
        AddEdgeToStart(e->FreeEntry(e->m_nEndAt));
}

void CZandroNode::DeleteEdges()
{
    while (LN* ln = m_Edges.GetStart()) {
        CZandroEdge* e = ln->Obj();
        if (!e) {
            m_Edges.DeleteNode(ln);
            continue;
        }
        e->SafeDelete();
    }
}

bool CZandroNode::IsAt(const CZandroDPt& p) const
{
    return std::fabs(x - p.x) <= kZandroEps && std::fabs(y - p.y) <= kZandroEps;
}
bool CZandroNode::IsAtTol(const CZandroDPt& p) const
{
    return std::fabs(x - p.x) <= 10.0 && std::fabs(y - p.y) <= 10.0;
}

bool CZandroNode::HasEdge(const CZandroEdge* e) const
{
    for (LN* ln = m_Edges.GetStart(); ln; ln = m_Edges.GetNext(ln))
        if (ln->Obj() == e)
            return true;
    return false;
}

bool CZandroNode::AllArcs(const CZandroEdge* except) const
{
    for (LN* ln = m_Edges.GetStart(); ln; ln = m_Edges.GetNext(ln))
        if (ln->Obj() != except && !ln->Obj()->IsArc())
            return false;
    return true;
}

LN* CZandroNode::GetKnownEdgeLN() const
{
    for (LN* ln = m_Edges.GetStart(); ln; ln = m_Edges.GetNext(ln))
        if (ln->Obj()->HasRRegionSet())
            return ln;
    return nullptr;
}

CZandroEdge* CZandroNode::GetMarkedEdge() const
{
    for (LN* ln = m_Edges.GetStart(); ln; ln = m_Edges.GetNext(ln))
        if (ln->Obj()->GetMark())
            return ln->Obj();
    return nullptr;
}

CZandroEdge* CZandroNode::GetUnMarkedEdge() const
{
    for (LN* ln = m_Edges.GetStart(); ln; ln = m_Edges.GetNext(ln))
        if (!ln->Obj()->GetMark())
            return ln->Obj();
    return nullptr;
}

// ================================================================ virtual duplicates

void CZandroNode::MarkVirDup()
{
    for (LN* a = m_Edges.GetStart(); a; a = m_Edges.GetNext(a)) {
        for (LN* b = m_Edges.GetNext(a); b; b = m_Edges.GetNext(b)) {
            CZandroEdge* ea = a->Obj();
            CZandroEdge* eb = b->Obj();
            if (ea->IsDup(eb) || ea->IsRevDup(eb)) {
                CZandroEdge* pick = ea->GetMark() ? ea : eb->GetMark() ? eb : nullptr;
                if (pick) {
                    pick->SetRegion(0);
                    pick->m_bCW = true;
                }
                break;
            }
        }
    }
}

CZandroEdge* CZandroNode::RemoveVirDup()
{
    for (LN* ln = m_Edges.GetStart(); ln; ln = m_Edges.GetNext(ln)) {
        CZandroEdge* e = ln->Obj();
        if (!e->IsArc() && e->m_bCW && e->GetCount() == 0) {
            RemoveEdgeLN(ln);
            return e;
        }
    }
    return nullptr;
}

void CZandroNode::ReplaceVirDup(CZandroEdge* e)
{
    if (!e)
        return;
    LN* ln = e->m_pStart == this ? e->GetStartEdgeLN() : e->GetEndEdgeLN();
    if (!ln)
        return;
    m_Edges.Add(ln);
    SetOrdered(false);
}

// ================================================================ regions

namespace {
// FlowSums, here so the region walk takes it in line.
inline void RingFlows(const CZandroNode* n, long long& out, long long& in, LN** known)
{
    out = in = 0;
    LN* const head = n->GetFirstEdgeLN();
    if (!head)
        return;
    auto add = [&](const LN* at, const CZandroEdge* e) {
        if (e->GetStart() == n && e->IsStartEntry(at))
            out += e->GetCount();
        else
            in += e->GetCount();
    };
    // One walk round the ring: every entry's next is its ring neighbour, the head's last.
    LN* ln = head;
    if (known && !*known) {
        do {
            const CZandroEdge* e = ln->Obj();
            if (e->HasRRegionSet()) {
                *known = ln;
                break;
            }
            add(ln, e);
            ln = ln->Next();
        } while (ln != head);
        if (!*known)
            return;
    }
    do {
        add(ln, ln->Obj());
        ln = ln->Next();
    } while (ln != head);
}

// SpreadRegions, here so the region walk takes it in line.
inline Zandro_CalcRegions SpreadRound(const CZandroNode* n, LN* known, bool balanced, CZandroEdge** out)
{
    if (out)
        *out = nullptr;
    if (!known)
        return Zandro_REGIONS_FAIL;
    if (!balanced) {
        if (out)
            *out = known->Obj();
        return Zandro_REGIONS_FAIL;
    }
    // Round the ring from the known entry: each next entry's region follows from the one before.
    LN* p = known;
    CZandroEdge* P = p->Obj();
    long long r = P->GetRegion();
    for (int guard = n->GetEdgeCount(); guard > 0; --guard) {
        LN* q = p->Next();
        if (q == known)
            break;
        CZandroEdge* Q = q->Obj();
        if (P->IsStartEntry(p))
            r += P->GetCount();
        if (Q->IsEndEntry(q))
            r -= Q->GetCount();
        if (r < INT_MIN + 11 || r > INT_MAX) {
            if (out)
                *out = Q;
            return Zandro_REGIONS_FAIL;
        }
        if (Q->HasRRegionSet() && Q->GetRegion() != r) {
            if (out)
                *out = Q;
            return Zandro_REGIONS_CONFLICT;
        }
        Q->SetRegion((int)r);
        p = q;
        P = Q;
    }
    return Zandro_REGIONS_OK;
}
}  // namespace

void CZandroNode::FlowSums(long long& out, long long& in, LN** known) const { RingFlows(this, out, in, known); }

Zandro_CalcRegions CZandroNode::CalcRegionCounts(LN* known, CZandroEdge** out)
{
    long long flowOut, flowIn;
    RingFlows(this, flowOut, flowIn, nullptr);
    return SpreadRound(this, known, flowOut == flowIn, out);
}

Zandro_CalcRegions CZandroNode::SpreadRegions(LN* known, bool balanced, CZandroEdge** out)
{
    return SpreadRound(this, known, balanced, out);
}

Zandro_CalcRegions CZandroNode::CalcNodeRegions(std::vector<CZandroNode*>* list, CZandroEdge** out)
{
    OrderEdges();
    LN* known = nullptr;
    long long flowOut, flowIn;
    RingFlows(this, flowOut, flowIn, &known);
    const Zandro_CalcRegions r = SpreadRound(this, known, flowOut == flowIn, out);
    if (r == Zandro_REGIONS_OK)
        ReachFarNodes(this, list);
    return r;
}

Zandro_CalcRegions CZandroNode::CalcRegions(CZandroEdge** out)
{
    SetCalc(true);
    // The nodes reached, visited in the order they were reached; each step is CalcNodeRegions.
    CReachedNodes reached;
    std::vector<CZandroNode*>& work = reached.Get();
    CZandroNode* cur = this;
    for (std::size_t next = 0;; ++next) {
        cur->OrderEdges();
        LN* known = nullptr;
        long long flowOut, flowIn;
        RingFlows(cur, flowOut, flowIn, &known);
        const Zandro_CalcRegions r = SpreadRound(cur, known, flowOut == flowIn, out);
        if (r != Zandro_REGIONS_OK)
            return r;
        ReachFarNodes(cur, &work);
        if (next == work.size())
            return Zandro_REGIONS_OK;
        cur = work[next];
    }
}

void CZandroNode::ResetRegionInfo(NodeList* list)
{
    SetCalc(false);
    SetRCnt(false);
    for (LN* ln = m_Edges.GetStart(); ln; ln = m_Edges.GetNext(ln)) {
        CZandroEdge* e = ln->Obj();
        if (e->HasRRegionSet()) {
            e->ResetRegion();
            if (list)
                list->Add(e->GetOppositeNode(this));
        }
    }
}

void CZandroNode::AddEdges2Process(CZandroEdgeTree* tree, NodeList* list)
{
    for (LN* ln = m_Edges.GetStart(); ln; ln = m_Edges.GetNext(ln)) {
        CZandroEdge* e = ln->Obj();
        if (!e->HasRRegionSet())
            continue;
        e->ResetRegion();
        if (tree) {
            if (LN* entry = e->Remove())
                tree->AddEdge(entry);
            else if (e->GetTreeNode() == nullptr)
                tree->AddEdge(e);
        }
        CZandroNode* far = e->GetOppositeNode(this);
        if (far && !far->GetRCnt()) {
            far->SetRCnt(true);
            if (list)
                list->Add(far);
        }
    }
}

void CZandroNode::MarkConnectedEdges(std::vector<CZandroNode*>* list) { ReachFarNodes(this, list, true); }

void CZandroNode::MarkConnectedEdges()
{
    SetCalc(true);
    // The nodes reached, visited in the order they were reached.
    CReachedNodes reached;
    std::vector<CZandroNode*>& work = reached.Get();
    CZandroNode* cur = this;
    for (std::size_t next = 0;; ++next) {
        ReachFarNodes(cur, &work, true);
        if (next == work.size())
            return;
        cur = work[next];
    }
}

int CZandroNode::IsBalanced() const
{
    long long out, in;
    RingFlows(this, out, in, nullptr);
    if (out == in)
        return 0;
    return in > out ? 1 : 2;
}

void CZandroNode::ChkAndFixUnbalanced()
{
    const int state = IsBalanced();
    if (state != 0)
        FixUnbalanced(state);
}

void CZandroNode::FixUnbalanced(int state)
{
    if (state == 1)
        FixMoreIn();
    else
        FixMoreOut();
}

void CZandroNode::FixMoreIn()
{
    if (m_Edges.GetCount() != 3)
        return;
    for (LN* ln = m_Edges.GetStart(); ln; ln = m_Edges.GetNext(ln)) {
        if (!ln->Obj()->IsStartEntry(ln))
            continue;
        LN* before = ln->Prev();
        CZandroEdge* victim = before->Obj();
        CZandroNode* from = victim->GetStart();
        victim->SafeDelete();
        if (from != this)
            RemoveHairFrom(from);
        return;
    }
}

void CZandroNode::FixMoreOut()
{
    if (m_Edges.GetCount() != 3)
        return;
    for (LN* ln = m_Edges.GetStart(); ln; ln = m_Edges.GetNext(ln)) {
        if (!ln->Obj()->IsEndEntry(ln))
            continue;
        LN* after = ln->Next();
        CZandroEdge* victim = after->Obj();
        CZandroNode* to = victim->GetEnd();
        victim->SafeDelete();
        if (to != this)
            RemoveHairFrom(to);
        return;
    }
}

void CZandroNode::RemoveHairFrom(CZandroNode* n)
{
    bool weMarked = false;
    // Each step deletes one edge, so the walk ends.
    while (n) {
        const int count = n->NumEdges();
        if (count == 0) {
            n->SetMarked(false);
            n->SafeDelete(nullptr);
            return;
        }
        if (count >= 2) {
            if (weMarked)
                n->SetMarked(false);
            return;
        }
        CZandroEdge* e = n->m_Edges.GetStart()->Obj();
        CZandroNode* m = e->GetOppositeNode(n);
        if (weMarked)
            n->SetMarked(false);
        weMarked = !m->IsMarked();
        m->SetMarked(true);
        e->SafeDelete();
        if (m == n) {
            n->SetMarked(false);
            if (n->HasNoEdges())
                n->SafeDelete(nullptr);
            return;
        }
        // The node left behind is edgeless now: let it go.
        if (n->HasNoEdges())
            n->SafeDelete(nullptr);
        n = m;
    }
}

// ================================================================ merging and queries

CZandroNode* CZandroNode::MergeNode(CZandroNode* other, CZandroNodeTree* tree)
{
    if (!other || other == this || !tree)
        return this;
    if (GetTreeNode())
        GetTreeNode()->RemoveNode(this);
    if (other->GetTreeNode())
        other->GetTreeNode()->RemoveNode(other);
    CZandroNode* nn = tree->FindOrCreateTol(CZandroDPt((x + other->x) * 0.5, (y + other->y) * 0.5));
    if (!nn)
        ZandroFail();
    CZandroEdgeTree* root = nullptr;
    while (LN* ln = m_Edges.GetStart()) {
        CZandroEdge* e = ln->Obj();
        CZandroNode* far = e->GetOppositeNode(this);
        if (far == other || far == nn) {
            e->SafeDelete();
            continue;
        }
        e->ResetNode(this, nn, e->GetRadius());
        if (CZandroEdgeTree* t = e->GetTreeNode()) {
            root = t->GetRoot();
            if (LN* entry = t->Remove(e))
                root->AddEdge(entry);
        }
    }
    while (LN* ln = other->m_Edges.GetStart()) {
        CZandroEdge* e = ln->Obj();
        CZandroNode* far = e->GetOppositeNode(other);
        if (far == nn || far == other) {
            e->SafeDelete();
            continue;
        }
        e->ResetNode(other, nn, e->GetRadius());
        if (CZandroEdgeTree* t = e->GetTreeNode()) {
            root = t->GetRoot();
            if (LN* entry = t->Remove(e))
                root->AddEdge(entry);
        }
    }
    delete other;
    delete this;
    return nn;
}

CZandroNode* CZandroNode::MergeNode(CZandroNode* second, CZandroNode* third, CZandroNodeTree* tree)
{
    if (!third || third == this || third == second)
        return MergeNode(second, tree);
    if (!second || second == this || !tree)
        return this;
    for (CZandroNode* n : {this, second, third})
        if (n->GetTreeNode())
            n->GetTreeNode()->RemoveNode(n);
    CZandroNode* nn =
        tree->FindOrCreateTol(CZandroDPt((x + second->x + third->x) / 3.0, (y + second->y + third->y) / 3.0));
    if (!nn)
        ZandroFail();
    ResetNode(second, third, nn);
    second->ResetNode(this, third, nn);
    third->ResetNode(this, second, nn);
    delete second;
    delete third;
    delete this;
    return nn;
}

int CZandroNode::NodeMatch(const CZandroNode* a, const CZandroNode* b, const CZandroNode* c, const CZandroEdge* e) const
{
    const bool starts = e->m_pStart == this, ends = e->m_pEnd == this;
    if (!starts && !ends)
        return 3;
    auto listed = [&](const CZandroNode* n) { return n == a || n == b || n == c; };
    if (starts && !listed(e->m_pEnd))
        return 1;
    if (ends && !starts && !listed(e->m_pStart))
        return 2;
    return 0;
}

void CZandroNode::ResetNode(CZandroNode* a, CZandroNode* b, CZandroNode* n)
{
    while (LN* ln = m_Edges.GetStart()) {
        CZandroEdge* e = ln->Obj();
        const int m = NodeMatch(a, b, n, e);
        if (m == 1 || m == 2) {
            if (m == 1)
                e->ResetStart(n, e->GetRadius());
            else
                e->ResetEnd(n, e->GetRadius());
            if (CZandroEdgeTree* t = e->GetTreeNode()) {
                if (LN* entry = t->Remove(e))
                    t->AddNode(entry);
            }
        } else {
            e->SafeDelete();
        }
    }
}

int CZandroNode::MinDistToEdge(const CZandroDPt& p, const CZandroEdge* except) const
{
    bool any = false;
    double best = 0.0;
    for (LN* ln = m_Edges.GetStart(); ln; ln = m_Edges.GetNext(ln)) {
        const CZandroEdge* e = ln->Obj();
        if (e == except)
            continue;
        CZandroDPt c;
        const double d = e->DDist(p, c);
        if (!any || d < best) {
            best = d;
            any = true;
        }
    }
    return any ? ZRound(best) : INT_MIN;
}

bool CZandroNode::InFuzzy(const CZandroRect& r) const { return r.InTol(GetPEPt(), 10); }

bool CZandroNode::InTol(const CZandroEdge* e) const { return e && e->BBox().InTol(GetPEPt(), 10) && e->InTol(GetPt()); }

CZandroNode* CZandroNode::LeftMost(CZandroNode* other)
{
    if (!other)
        return this;
    if (std::fabs(x - other->x) <= kZandroEps) {
        if (y < other->y)
            return this;
        return other;
    }
    return x < other->x ? this : other;
}

CZandroNodeTree* CZandroNode::GetTreeRoot() const
{
    if (!GetTreeNode())
        return nullptr;
    if (CZandroEdgeTree* et = GetTreeNode()->GetEdgeTreeRoot())
        if (CZandroNodeTree* nt = et->GetRoot()->GetNodeTree())
            return nt;
    return GetTreeNode()->GetRootTree();
}

void CZandroNode::RemoveHair()
{
    if (CZandroNodeTree* root = GetTreeRoot())
        root->RemoveHair();
}

CZandroNode* CZandroNode::SafeDelete(NodeList* list)
{
    if (IsMarked())
        return this;
    if (m_Edges.IsEmpty()) {
        DropNode(this);
        return nullptr;
    }
    if (list) {
        SetMarked(true);
        list->Add(this);
    }
    return this;
}

// ================================================================ angular order

int CZandroNode::Quadrant(const CZandroNode* n) const { return AngleQuadrant((n->GetPt() - GetPt()).Angle()); }

int CZandroNode::Quadrant(const CZandroEdge* e) const
{
    const double a = e->Angle(this);
    if (e->IsArc() && a <= 0.01) {
        if (e->m_pStart == this)
            return e->IsCW() ? 4 : 1;
        return e->IsCW() ? 1 : 4;
    }
    return AngleQuadrant(a);
}

bool CZandroNode::ZeroCrossing(CZandroEdge* arc)
{
    const int qa = Quadrant(arc);
    const int qf = Quadrant(arc->GetOppositeNode(this));
    return (qa == 1 && qf == 4) || (qa == 4 && qf == 1);
}

bool CZandroNode::ZeroEdgeAnd4thQuad(CZandroEdge* e, EList& list)
{
    if (Quadrant(e) != 4)
        return false;
    for (LN* ln = list.GetStart(); ln; ln = list.GetNext(ln))
        if (Quadrant(ln->Obj()) == 1)
            return true;
    return false;
}

void CZandroNode::FindContainedEdges(CZandroEdge* arc, EList& list, EList& contained)
{
    LN* ln = list.GetStart();
    while (ln) {
        CZandroEdge* e = ln->Obj();
        if (e != arc && arc->Contains(e, this)) {
            list.Remove(ln);
            contained.Add(ln);
            FindContainedEdges(e, list, contained);
            ln = list.GetStart();
            continue;
        }
        ln = list.GetNext(ln);
    }
}

void CZandroNode::FindContainedEdges(EList& list, EList& contained)
{
    int arcs = 0;
    CZandroEdge* lastArc = nullptr;
    for (LN* ln = list.GetStart(); ln; ln = list.GetNext(ln)) {
        ln->Obj()->ClearOrderFlag();
        if (ln->Obj()->IsArc()) {
            ++arcs;
            lastArc = ln->Obj();
        }
    }
    if (arcs == 1) {
        // The one arc is the pick whatever its chord.
        lastArc->SetOrderFlag();
        FindContainedEdges(lastArc, list, contained);
        return;
    }
    // The list only loses edges, so once every arc has been picked no pick is left.
    for (int picked = 0; picked < arcs; ++picked) {
        CZandroEdge* pick = nullptr;
        double best = 0.0;
        for (LN* ln = list.GetStart(); ln; ln = list.GetNext(ln)) {
            CZandroEdge* e = ln->Obj();
            if (!e->IsArc() || e->GetOrderFlag())
                continue;
            const double chord = e->DistSt2End();
            if (!pick || chord < best || (chord == best && e->GetRadius() > pick->GetRadius())) {
                pick = e;
                best = chord;
            }
        }
        if (!pick)
            return;
        pick->SetOrderFlag();
        FindContainedEdges(pick, list, contained);
    }
}

void CZandroNode::SortEdgesByAngle(EList& list)
{
    // Selection sort: each pass takes the first edge of the rest that no later one comes before.
    LN* first = list.GetStart();
    if (!first)
        return;
    LN* second = list.GetNext(first);
    if (!second)
        return;
    if (!list.GetNext(second)) {
        // A ring of two keeps its links; only its head can move.
        if (second->Obj()->IsBefore(first->Obj(), this))
            list.SetHead(second);
        return;
    }
    EList sorted;
    while (LN* cand = list.GetStart()) {
        for (LN* f = list.GetNext(cand); f; f = list.GetNext(f))
            if (f->Obj()->IsBefore(cand->Obj(), this))
                cand = f;
        list.Remove(cand);
        sorted.Add(cand);
    }
    list += sorted;
}

void CZandroNode::MakeListOfArcEdges(EList& list, EList& arcs)
{
    for (LN* ln = list.GetStart(); ln; ln = list.GetNext(ln))
        if (ln->Obj()->IsArc())
            arcs.Add(ln->Obj());
}

LN* CZandroNode::RemoveSmallestArcEdge(EList& arcs)
{
    LN* pick = arcs.GetStart();
    if (!pick)
        return nullptr;
    double best = pick->Obj()->DistSt2End();
    for (LN* ln = arcs.GetNext(pick); ln; ln = arcs.GetNext(ln)) {
        const double chord = ln->Obj()->DistSt2End();
        if (chord < best) {
            best = chord;
            pick = ln;
        }
    }
    arcs.Remove(pick);
    return pick;
}

bool CZandroNode::IsArc1Closer(CZandroEdge* a1, CZandroEdge* a2, CZandroEdge* e)
{
    const CZandroDPt F = e->GetOppositeNode(this)->GetPt();
    const double d1 = F.DDist(a1->GetCenterPt()), d2 = F.DDist(a2->GetCenterPt());
    const double g1 = a1->GetRadius() - d1, g2 = a2->GetRadius() - d2;
    if (std::fabs(g1 - g2) > 2.0)
        return g2 > g1;
    const double h1 = a1->GetMinRadius() - d1, h2 = a2->GetMinRadius() - d2;
    if (g2 > g1 && h2 > g1 && g2 > h1 && h2 > h1)
        return true;
    if (g2 <= g1 && g1 >= h2 && h1 >= g2 && h1 >= h2)
        return false;
    if (a2->GetRadius() > a2->GetCenterPt().DDist(a1->GetOppositeNode(this)->GetPt()))
        return true;
    if (a1->GetRadius() > a1->GetCenterPt().DDist(a2->GetOppositeNode(this)->GetPt()))
        return false;
    return g2 > g1;
}

bool CZandroNode::IsCloserContainingEdge(CZandroEdge* e, CZandroEdge* r, EList& list)
{
    for (LN* ln = list.GetStart(); ln; ln = list.GetNext(ln)) {
        CZandroEdge* b = ln->Obj();
        if (b != r && b->Contains(e, this) && IsArc1Closer(b, r, e))
            return true;
    }
    return false;
}

void CZandroNode::RemoveCloserContainedEdges(CZandroEdge* r, EList& s, EList& arcs, EList& contained)
{
    if (arcs.IsEmpty())
        return;
    LN* ln = s.GetStart();
    while (ln) {
        LN* next = s.GetNext(ln);
        if (IsCloserContainingEdge(ln->Obj(), r, arcs)) {
            s.Remove(ln);
            contained.Add(ln);
        }
        ln = next;
    }
}

LN* CZandroNode::FindClosestContainingArc(EList& list, CZandroEdge* e)
{
    LN* best = nullptr;
    double bestD = 0.0;
    const CZandroDPt F = e->GetOppositeNode(this)->GetPt();
    for (LN* ln = list.GetStart(); ln; ln = list.GetNext(ln)) {
        CZandroEdge* a = ln->Obj();
        if (!a->IsArc() || !a->Contains(e, this))
            continue;
        CZandroDPt c;
        const double d = a->DDist(F, c);
        if (!best || d < bestD) {
            best = ln;
            bestD = d;
        }
    }
    return best;
}

void CZandroNode::OrderEdges4thQuad1st(EList& list)
{
    CZandroNode* tmp = new CZandroNode(x, y - 254000.0);
    CZandroEdge* probe = nullptr;
    try {
        probe = new CZandroEdge(this, tmp, false);
        LN* probeLN = list.Add(probe);
        OrderEdges(list);
        LN* after = list.GetNext(probeLN);
        if (!after)
            after = list.GetStart();
        if (after != probeLN)
            list.SetHead(after);
        list.DeleteNode(probeLN);
    } catch (...) {
        if (LN* ln = list.InList(probe))
            list.DeleteNode(ln);
        if (probe) {
            probe->RemoveFromNodes();
            delete probe;
        }
        delete tmp;
        throw;
    }
    probe->RemoveFromNodes();
    delete probe;
    delete tmp;
}

bool CZandroNode::ArcIsBefore(CZandroEdge* a, CZandroEdge* b, CZandroNode* n)
{
    // Two arcs whose chords lie apart, clear of +x and of each other's direction, go by direction
    // as lines do; two whose chords are close, by the way they turn.
    const CZandroNode* f1 = a->GetOppositeNode(n);
    const CZandroNode* f2 = b->GetOppositeNode(n);
    if (f1 != f2) {
        const double dx1 = f1->x - n->x, dy1 = f1->y - n->y, dx2 = f2->x - n->x, dy2 = f2->y - n->y;
        bool less = false, close = false;
        if (CZandroEdge::QuickOrder(dx1, dy1, dx2, dy2, less, close)) {
            if (close)
                return a->IsCW(n) != b->IsCW(n) ? !a->IsCW(n) : less;
            if (ChordsApart(n, dx1, dy1, dx2, dy2))
                return less;
        }
    }
    return a->IsBeforeFull(b, n);
}

bool CZandroNode::OrderSmallRing(EList& list)
{
    // Most nodes hold two edges, two lines or a line and an arc, whose directions QuickOrder
    // tells: they are answered here without a call, the other rings out of line.
    const int k = list.GetCount();
    if (k != 2)
        return k <= kSmallRing && SortSmallRing(list, k);
    LN* l0 = list.GetStart();
    LN* l1 = l0->Next();
    CZandroEdge* e0 = l0->Obj();
    CZandroEdge* e1 = l1->Obj();
    const bool a0 = e0->IsArc(), a1 = e1->IsArc();
    if (a0 && a1)
        return OrderPair(list);
    // e1->IsBefore(e0, this), where it needs no call.
    const CZandroNode* f0 = e0->GetOppositeNode(this);
    const CZandroNode* f1 = e1->GetOppositeNode(this);
    bool swap = false, close = false;
    if (f0 == f1 || !CZandroEdge::QuickOrder(f1->x - x, f1->y - y, f0->x - x, f0->y - y, swap, close))
        return OrderPair(list);
    if (a0 != a1 && swap != ((a0 ? e0 : e1)->IsCW(this) == a0)) {
        // An arc holding the line would give the other head (see OrderPair). The far ends apart,
        // Contains holds nothing whose far end is off the circle's inside.
        const CZandroEdge* arc = a0 ? e0 : e1;
        if ((a0 ? f1 : f0)->GetPt().DDist(arc->GetCenterPt()) < arc->GetRadius())
            return OrderPair(list);
    }
    e0->SetOrderFlag(a0);
    e1->SetOrderFlag(a1);
    if (swap)
        list.SetHead(l1);
    return true;
}

bool CZandroNode::OrderPair(EList& list)
{
    // A ring of two keeps its links, only its head can move.
    LN* l0 = list.GetStart();
    LN* l1 = l0->Next();
    CZandroEdge* e0 = l0->Obj();
    CZandroEdge* e1 = l1->Obj();
    const bool a0 = e0->IsArc(), a1 = e1->IsArc();
    if (a0 && a1 && e0 != e1 && (e0->Contains(e1, this) || e1->Contains(e0, this)))
        return false;
    e0->SetOrderFlag(a0);
    e1->SetOrderFlag(a1);
    const bool swap = e1->IsBefore(e0, this);
    if (a0 != a1) {
        // An arc holding the line leaves the ring to OrderRing, which puts the line first when
        // the arc turns clockwise and the arc first when not (and sets the flags as above): the
        // hold is asked only where that head is not the answer's.
        CZandroEdge* arc = a0 ? e0 : e1;
        if (swap != (arc->IsCW(this) == a0) && arc->Contains(a0 ? e1 : e0, this))
            return false;
    }
    if (swap)
        list.SetHead(l1);
    return true;
}

bool CZandroNode::SortSmallRing(EList& list, int k)
{
    // No arc holding another edge, the order is the selection sort of SortEdgesByAngle alone,
    // run here on arrays with each pair compared once: both predicates only read the edges, so
    // an answer asked twice is the same. The far ends and their offsets are taken once an edge.
    LN* lns[kSmallRing];
    CZandroEdge* es[kSmallRing];
    int c = 0;
    for (LN* ln = list.GetStart(); ln; ln = list.GetNext(ln)) {
        lns[c] = ln;
        es[c++] = ln->Obj();
    }
    const CZandroNode* far[kSmallRing];
    bool arc[kSmallRing];
    for (int i = 0; i < k; ++i) {
        far[i] = es[i]->GetOppositeNode(this);
        arc[i] = es[i]->IsArc();
    }
    for (int i = 0; i < k; ++i) {
        if (!arc[i])
            continue;
        for (int j = 0; j < k; ++j)
            if (es[j] != es[i] && ArcHolds(es[i], es[j], this, far[i], far[j]))
                return false;
    }
    // FindContainedEdges picks every arc once when none holds another edge.
    for (int i = 0; i < k; ++i)
        es[i]->SetOrderFlag(arc[i]);
    if (k < 2)
        return true;
    double dx[kSmallRing], dy[kSmallRing];
    for (int i = 0; i < k; ++i) {
        dx[i] = far[i]->x - x;
        dy[i] = far[i]->y - y;
    }
    // es[f]->IsBefore(es[g], this) on the offsets above.
    const auto is = [&](int f, int g) {
        return EdgeIsBefore(es[f], es[g], this, far[f], far[g], dx[f], dy[f], dx[g], dy[g]);
    };
    int order[kSmallRing];
    if (k == 3) {
        // The passes written out: the last pair of the second is the first pair of the first
        // when 2 came first, else a new one.
        const bool b10 = is(1, 0);
        const int at = b10 ? 1 : 0;
        if (is(2, at)) {
            order[0] = 2;
            order[1] = b10 ? 1 : 0;
            order[2] = b10 ? 0 : 1;
        } else {
            const int other = 1 - at;
            order[0] = at;
            const bool b2 = is(2, other);
            order[1] = b2 ? 2 : other;
            order[2] = b2 ? other : 2;
        }
    } else {
        // Bit g of asked[f] and of answer[f]: whether f before g was asked, and the answer. The
        // edges left keep their ring order, which is their index order: a mask of them will do.
        unsigned asked[kSmallRing] = {}, answer[kSmallRing] = {};
        const auto before = [&](int f, int g) {
            const unsigned bit = 1u << g;
            if (!(asked[f] & bit)) {
                asked[f] |= bit;
                if (is(f, g))
                    answer[f] |= bit;
            }
            return (answer[f] & bit) != 0;
        };
        unsigned left = (1u << k) - 1;
        for (int o = 0; o < k; ++o) {
            int at = std::countr_zero(left);
            for (unsigned rest = left & (left - 1); rest; rest &= rest - 1) {
                const int t = std::countr_zero(rest);
                if (before(t, at))
                    at = t;
            }
            order[o] = at;
            left &= ~(1u << at);
        }
    }
    bool moved = false;
    for (int o = 0; o < k; ++o)
        moved = moved || order[o] != o;
    if (moved) {
        // Linked in place as taking the entries out and adding them back in order would.
        LN* prev = lns[order[k - 1]];
        for (int o = 0; o < k; ++o) {
            LN* ln = lns[order[o]];
            ln->m_pPrev = prev;
            prev->m_pNext = ln;
            prev = ln;
        }
        list.SetHead(lns[order[0]]);
    }
    return true;
}

void CZandroNode::OrderRing(EList& list)
{
    EList contained;
    FindContainedEdges(list, contained);
    SortEdgesByAngle(list);
    if (contained.IsEmpty())
        return;
    EList sub;
    try {
        EList arcs;
        MakeListOfArcEdges(list, arcs);
        while (!arcs.IsEmpty() && !contained.IsEmpty()) {
            LN* rln = RemoveSmallestArcEdge(arcs);
            CZandroEdge* R = rln->Obj();
            delete rln;
            FindContainedEdges(R, contained, sub);
            if (sub.IsEmpty())
                continue;
            RemoveCloserContainedEdges(R, sub, arcs, contained);
            if (sub.IsEmpty())
                continue;
            if (sub.GetCount() >= 2) {
                bool q4first = ZeroCrossing(R);
                if (!q4first && Quadrant(R) == 4) {
                    for (LN* ln = sub.GetStart(); ln && !q4first; ln = sub.GetNext(ln))
                        q4first = Quadrant(ln->Obj()) == 1;
                }
                if (q4first)
                    OrderEdges4thQuad1st(sub);
                else
                    OrderEdges(sub);
            }
            LN* at = nullptr;
            for (LN* ln = list.GetStart(); ln; ln = list.GetNext(ln))
                if (ln->Obj() == R) {
                    at = ln;
                    break;
                }
            if (R->IsCW(this))
                list.InsertBefore(&sub, at);
            else
                list.Insert(&sub, at);
        }
    } catch (...) {
        // The ring's entries live in its edges: none may go with a local list.
        list += sub;
        list += contained;
        throw;
    }
    if (!contained.IsEmpty()) {
        // No arc takes these edges: keep every entry in the ring and fail.
        list += contained;
        ZandroFailError();
    }
}

LN* CZandroNode::Get180Edge() const
{
    for (LN* ln = m_Edges.GetStart(); ln; ln = m_Edges.GetNext(ln))
        if (std::fabs(ln->Obj()->Angle(this) - 180.0) <= kZandroEps)
            return ln;
    return nullptr;
}

bool CZandroNode::WalkFromProbe(CZandroEdge*, CZandroEdge* e1, CZandroEdge* e2, LN* from)
{
    LN* ln = from;
    for (int i = 0; i < m_Edges.GetCount() && ln; ++i) {
        if (ln->Obj() == e1)
            return true;
        if (ln->Obj() == e2)
            return false;
        ln = NextInRing(m_Edges, ln);
    }
    return false;
}

bool CZandroNode::IsLeftMostCW(CZandroEdge*& out)
{
    out = nullptr;
    CZandroNode tmp(x - 1000.0, y);
    CZandroEdge* probe = new CZandroEdge(this, &tmp, false);
    bool answer = false;
    try {
        OrderEdges();
        LN* pln = probe->GetStartEdgeLN();
        for (LN* ln = NextInRing(m_Edges, pln); ln && ln != pln; ln = NextInRing(m_Edges, ln)) {
            CZandroEdge* e = ln->Obj();
            if (e->GetCount() >= 1) {
                out = e;
                answer = e->GetEnd() == this;
                break;
            }
        }
    } catch (...) {
        probe->RemoveFromNodes();
        delete probe;
        throw;
    }
    probe->RemoveFromNodes();
    delete probe;
    return answer;
}

bool CZandroNode::IsLoopCW(CZandroEdge* e1, CZandroEdge* e2)
{
    if (LN* g = Get180Edge()) {
        OrderEdges();
        if ((g = Get180Edge()) != nullptr)
            return WalkFromProbe(nullptr, e1, e2, g);
    }
    CZandroNode tmp(x - 1000.0, y);
    CZandroEdge* probe = new CZandroEdge(this, &tmp, false);
    bool answer = false;
    try {
        OrderEdges();
        LN* pln = probe->GetStartEdgeLN();
        answer = WalkFromProbe(probe, e1, e2, NextInRing(m_Edges, pln));
    } catch (...) {
        probe->RemoveFromNodes();
        delete probe;
        throw;
    }
    probe->RemoveFromNodes();
    delete probe;
    return answer;
}
