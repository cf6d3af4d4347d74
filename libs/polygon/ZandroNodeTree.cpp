/*
 * Keeps graph nodes in a quad-tree of half-open boxes and finds, creates, removes and walks them
 * by position. Calls that start at the root are routed down to a leaf, whose packed array does the
 * real work; tolerance and nearest searches can visit several children. A full leaf splits by
 * putting a tree node in its own place, and an emptied leaf asks its parent to fold the four
 * children back into one. Folding can delete the branch a loop stands in, so such loops hold a
 * Walk, which counts on the root and puts collapses off until the outermost walk ends. Tree nodes
 * delete their children and leaves delete the nodes still in their cells.
 */
#include "libs/polygon/ZandroNodeTree.h"

#include <cmath>

#include "libs/polygon/ZandroEdgeTree.h"

ZANDRO_POOL_DEFINE(CZandroNodeLeaf, 10000)
ZANDRO_POOL_DEFINE(CZandroNodeTree, 1000)

// ================================================================ base

bool CZandroNodeBase::Contains(const CZandroDPt& p) const
{
    // The box is half-open, so siblings that share a midline never both claim a point. With 0..100
    // cut at 50, x = 50 belongs to the east half only, and x = 100 lies outside.
    return m_Box.minX <= p.x && p.x < m_Box.maxX && m_Box.minY <= p.y && p.y < m_Box.maxY;
}

bool CZandroNodeBase::ContainsTol(const CZandroDPt& p) const { return m_Box.InTol(CZandroPt(p), 10); }

CZandroRect CZandroNodeBase::GetNEBox() const
{
    // The sum is taken in double because two large coordinates would overflow an int: 2000000000
    // and 2100000000 give 2050000000. The four box getters, MidX and MidY must use this same
    // formula, or the children would no longer tile their parent.
    const int mx = ZTrunc(((double)m_Box.minX + m_Box.maxX) * 0.5),
              my = ZTrunc(((double)m_Box.minY + m_Box.maxY) * 0.5);
    return CZandroRect(mx, my, m_Box.maxX, m_Box.maxY);
}
CZandroRect CZandroNodeBase::GetNWBox() const
{
    const int mx = ZTrunc(((double)m_Box.minX + m_Box.maxX) * 0.5),
              my = ZTrunc(((double)m_Box.minY + m_Box.maxY) * 0.5);
    return CZandroRect(m_Box.minX, my, mx, m_Box.maxY);
}
CZandroRect CZandroNodeBase::GetSEBox() const
{
    const int mx = ZTrunc(((double)m_Box.minX + m_Box.maxX) * 0.5),
              my = ZTrunc(((double)m_Box.minY + m_Box.maxY) * 0.5);
    return CZandroRect(mx, m_Box.minY, m_Box.maxX, my);
}
CZandroRect CZandroNodeBase::GetSWBox() const
{
    const int mx = ZTrunc(((double)m_Box.minX + m_Box.maxX) * 0.5),
              my = ZTrunc(((double)m_Box.minY + m_Box.maxY) * 0.5);
    return CZandroRect(m_Box.minX, m_Box.minY, mx, my);
}

// Climbs the parent pointers to the top. A leaf without a parent is its own top and gives null, so
// callers must allow for that.
CZandroNodeTree* CZandroNodeBase::GetRootTree()
{
    CZandroNodeBase* n = this;
    while (n->m_pParent)
        n = n->m_pParent;
    return n->IsLeaf() ? nullptr : static_cast<CZandroNodeTree*>(n);
}

// Either folds the parent's branch now or, during a walk, only leaves a note on the root. The
// immediate fold can delete the calling leaf, so a caller must not touch its own members
// afterwards.
void CZandroNodeBase::RequestCollapse()
{
    if (!m_pParent)
        return;
    CZandroNodeTree* root = GetRootTree();
    if (root && root->m_nWalks > 0) {
        root->m_bCollapsePending = true;
        return;
    }
    m_pParent->CollapseBranch();
}

// The count is kept on the root, whichever level the walk starts at, so nested walks add up in one
// place. A null tree gives a guard that does nothing.
CZandroNodeTree::Walk::Walk(CZandroNodeTree* t) : root(t ? t->GetRootTree() : nullptr)
{
    if (root)
        ++root->m_nWalks;
}

CZandroNodeTree::Walk::~Walk()
{
    if (!root)
        return;
    // Only the outermost walk brings the count back to 0 and runs the collapse. The root itself
    // outlives it, since CollapseEmpty never folds a node without a parent.
    if (--root->m_nWalks == 0 && root->m_bCollapsePending) {
        root->m_bCollapsePending = false;
        root->CollapseEmpty();
    }
}

// ================================================================ leaf

CZandroNodeLeaf::~CZandroNodeLeaf()
{
    for (int i = 0; i < m_nCount; ++i) {
        if (m_Cells[i]) {
            // The node lets go of the leaf before it is deleted, so it holds no pointer to a leaf
            // that is itself being destroyed.
            m_Cells[i]->SetTreeNode(nullptr);
            delete m_Cells[i];
        }
        m_Cells[i] = nullptr;
    }
    m_nCount = 0;
}

// Replaces this leaf by a tree node over the same box. The leaf lives on as the north-east child
// with a quarter of the box, so on return m_pParent is the new tree node and callers go on through
// it.
CZandroNodeTree* CZandroNodeLeaf::Split()
{
    if (!m_pParent)
        return nullptr;
    CZandroNodeTree* t = new CZandroNodeTree(m_Box, m_pParent, m_pEdgeTree, false);
    // This must come before Populate, which makes t the leaf's parent. Afterwards m_pParent would
    // be t itself, and the old parent would still point at the leaf.
    m_pParent->SwapChildren(this, t);
    t->Populate(this);
    return t;
}

// Hands the pointers over without touching the nodes, which still name this leaf until an Add
// elsewhere sets their new one.
void CZandroNodeLeaf::CopyArrayAndRemove(CZandroNode* out[kCells])
{
    for (int i = 0; i < kCells; ++i) {
        out[i] = m_Cells[i];
        m_Cells[i] = nullptr;
    }
    m_nCount = 0;
}

void CZandroNodeLeaf::Add(CZandroNode* n)
{
    if (!n)
        return;
    if (m_nCount >= kCells) {
        CZandroNodeBase* parent = m_pParent;
        if (!Split()) {
            return;  // a parentless leaf never splits
        }
        // This leaf is now a child of the new tree node, which is parent's child.
        (void)parent;
        // Routing starts again from the new tree node, since n may belong to any of the four
        // quarters. If all eight old nodes fell into the same quarter as n, that leaf is full
        // again and splits in turn.
        m_pParent->Add(n);
        return;
    }
    m_Cells[m_nCount++] = n;
    n->SetTreeNode(this);
}

CZandroNode* CZandroNodeLeaf::Create(const CZandroDPt& p)
{
    if (m_nCount >= kCells) {
        if (!Split())
            return nullptr;
        // As in Add, the ninth node goes through the tree node that Split has just put above this
        // leaf.
        return m_pParent->Create(p);
    }
    CZandroNode* n = new CZandroNode(p, this);
    m_Cells[m_nCount++] = n;
    return n;
}

CZandroNode* CZandroNodeLeaf::Find(const CZandroDPt& p)
{
    for (int i = 0; i < m_nCount; ++i)
        if (m_Cells[i] && m_Cells[i]->IsAt(p))
            return m_Cells[i];
    return nullptr;
}

CZandroNode* CZandroNodeLeaf::FindOrCreate(const CZandroDPt& p, bool* created)
{
    if (created)
        *created = false;
    if (CZandroNode* n = Find(p))
        return n;
    if (created)
        *created = true;
    return Create(p);
}

CZandroNode* CZandroNodeLeaf::FindTol(const CZandroDPt& p)
{
    // The point's InTol and the node's IsAt in line: one pair of differences serves both, and
    // the best distance is kept instead of summed again at every cell.
    CZandroNode* best = nullptr;
    // bestD means nothing until best is set, which is why the test below asks for best first.
    double bestD = 0.0;
    for (int i = 0; i < m_nCount; ++i) {
        CZandroNode* n = m_Cells[i];
        if (!n)
            continue;
        const CZandroDPt q = n->GetPt();
        const double dx = std::fabs(q.x - p.x), dy = std::fabs(q.y - p.y);
        // The window is a square, not a circle: a node off by 10 on both axes still counts. The
        // test is written in the negative so that a NaN difference fails it and the cell is
        // skipped.
        if (!(dx <= 10.0 && dy <= 10.0))
            continue;
        // A node at the point itself ends the search at once, even if an earlier cell already gave
        // a candidate.
        if (dx <= kZandroEps && dy <= kZandroEps)
            return n;
        const double d = q.DDistSq(p);
        // Offsets of (3, 4) give 25 and beat (10, 10) with 200. On a tie the earlier cell stays.
        if (!best || d < bestD) {
            best = n;
            bestD = d;
        }
    }
    return best;
}

CZandroNode* CZandroNodeLeaf::GetNodeNearTo(const CZandroDPt& p)
{
    CZandroNode* best = nullptr;
    // Nodes at this distance or farther are never chosen, so the result can be null even for a
    // leaf that holds nodes.
    double bestD = 2147483647.0;
    for (int i = 0; i < m_nCount; ++i) {
        if (!m_Cells[i])
            continue;
        const double d = m_Cells[i]->DDist(p);
        if (d < bestD) {
            bestD = d;
            best = m_Cells[i];
        }
    }
    return best;
}

// Improves on the caller's best and bestDist, which carry over from leaf to leaf. Only a strictly
// smaller distance replaces them, so bestDist must hold a real upper limit before the first call.
void CZandroNodeLeaf::FindNearestNodeTo(const CZandroDPt& p, CZandroNode*& best, double& bestDist)
{
    for (int i = 0; i < m_nCount; ++i) {
        if (!m_Cells[i])
            continue;
        const double d = m_Cells[i]->DDist(p);
        if (d < bestDist) {
            bestDist = d;
            best = m_Cells[i];
        }
    }
}

void CZandroNodeLeaf::FindNearestEndNodeTo(const CZandroDPt& p, CZandroNode*& best, double& bestDist)
{
    for (int i = 0; i < m_nCount; ++i) {
        // An end node here is one with an odd number of edges: 1 or 3 count, 0 or 2 do not.
        if (!m_Cells[i] || (m_Cells[i]->NumEdges() % 2) == 0)
            continue;
        const double d = m_Cells[i]->DDist(p);
        if (d < bestDist) {
            bestDist = d;
            best = m_Cells[i];
        }
    }
    // Only a leaf that is the whole tree falls back to plain nodes. Below a tree node the root
    // decides that, once all the leaves have been asked.
    if (!m_pParent && !best)
        FindNearestNodeTo(p, best, bestDist);
}

CZandroNode* CZandroNodeLeaf::LeftMost()
{
    if (m_nCount == 0)
        return nullptr;
    // The deletions below can empty this leaf. Without the guard the collapse would run at once
    // and could delete the leaf in the middle of its own loop.
    CZandroNodeTree::Walk walk(GetRootTree());
    CZandroNode* best = nullptr;
    int i = 0;
    while (i < m_nCount) {
        CZandroNode* n = m_Cells[i];
        if (n && n->HasNoEdges() && !n->IsMarked()) {
            n->SafeDelete(nullptr);  // removes it from this leaf; the next node moves down
            continue;
        }
        if (n)
            best = best ? n->LeftMost(best) : n;  // a tie keeps the earlier best
        ++i;
    }
    return best;
}

void CZandroNodeLeaf::RemoveNode(CZandroNode* n)
{
    if (!n)
        return;
    for (int i = 0; i < m_nCount; ++i) {
        if (m_Cells[i] != n)
            continue;
        // Closing the gap keeps the used cells packed in 0..m_nCount-1 and in their old order,
        // which the loops and the append in Add rely on.
        for (int j = i; j + 1 < m_nCount; ++j)
            m_Cells[j] = m_Cells[j + 1];
        m_Cells[--m_nCount] = nullptr;
        n->SetTreeNode(nullptr);
        if (m_nCount == 0)
            RequestCollapse();
        // The collapse may have deleted this leaf, so the method leaves without reading another
        // member.
        return;
    }
}

// Lets the nodes go without deleting them; they pass to the caller, whereas DeleteAllNodes
// destroys them. The collapse request comes last because this leaf may not survive it.
void CZandroNodeLeaf::RemoveAllNodes()
{
    for (int i = 0; i < kCells; ++i) {
        if (m_Cells[i])
            m_Cells[i]->SetTreeNode(nullptr);
        m_Cells[i] = nullptr;
    }
    m_nCount = 0;
    RequestCollapse();
}

void CZandroNodeLeaf::DeleteNode(CZandroNode* n)
{
    if (!n)
        return;
    RemoveNode(n);
    delete n;
}

void CZandroNodeLeaf::DeleteAllNodes()
{
    for (int i = 0; i < kCells; ++i) {
        if (m_Cells[i]) {
            m_Cells[i]->SetTreeNode(nullptr);
            delete m_Cells[i];
        }
        m_Cells[i] = nullptr;
    }
    m_nCount = 0;
    RequestCollapse();
}

void CZandroNodeLeaf::OrderNodeEdges()
{
    for (int i = 0; i < m_nCount; ++i)
        if (m_Cells[i])
            m_Cells[i]->OrderEdges();
}

void CZandroNodeLeaf::ProcessData(const std::function<void(CZandroNode*)>& fn)
{
    CZandroNodeTree::Walk walk(GetRootTree());
    // A callback that removes its node belongs in ProcessDataBackwards. Here, removing cell i
    // would move the next node into i, and the loop would then step past it.
    for (int i = 0; i < m_nCount; ++i)
        fn(m_Cells[i]);
}

void CZandroNodeLeaf::ProcessDataBackwards(const std::function<void(CZandroNode*)>& fn)
{
    CZandroNodeTree::Walk walk(GetRootTree());
    // Going down, a callback can remove its own node and shift only cells already visited. If it
    // removes a lower one, a visited node can come up again: with A, B, C, removing A at C leaves
    // B, C, and C is passed a second time.
    for (int i = m_nCount - 1; i >= 0; --i) {
        if (i >= m_nCount)
            continue;  // the callback removed nodes above this cell
        fn(m_Cells[i]);
    }
}

void CZandroNodeLeaf::ResetCalc()
{
    for (int i = 0; i < m_nCount; ++i)
        if (m_Cells[i]) {
            m_Cells[i]->ClearCalc();
            m_Cells[i]->ClearRCnt();
        }
}

// ================================================================ tree

CZandroNodeTree::CZandroNodeTree(int depth, const CZandroRect& box, CZandroNodeBase* parent, CZandroEdgeTree* edges)
    : CZandroNodeBase(box, parent, edges), m_nNamed(depth >= 2 ? depth : 1)
{
    // The first level is made at once; deeper ones stay a number. Depth 3 makes four children with
    // m_nNamed = 2, each standing for 16 leaves, 64 in all.
    MakeNamedChildren();
}

void CZandroNodeTree::MakeNamedChildren()
{
    if (!HasNamedChildren())
        return;
    const int depth = m_nNamed;
    // Cleared before the children are made, because from here on the real pointers speak for this
    // node.
    m_nNamed = 0;
    if (depth == 1) {
        MakeLeaves();
        return;
    }
    CZandroNodeBase** kids[4] = {&m_pNE, &m_pNW, &m_pSE, &m_pSW};
    const CZandroRect boxes[4] = {GetNEBox(), GetNWBox(), GetSEBox(), GetSWBox()};
    for (int i = 0; i < 4; ++i) {
        auto* c = new CZandroNodeTree(boxes[i], this, m_pEdgeTree, false);
        c->m_nNamed = depth - 1;
        *kids[i] = c;
    }
}

CZandroNodeTree::CZandroNodeTree(const CZandroRect& box, CZandroNodeBase* parent, CZandroEdgeTree* edges,
                                 bool makeLeaves)
    : CZandroNodeBase(box, parent, edges)
{
    // Split passes false, since Populate is about to supply the children.
    if (makeLeaves)
        MakeLeaves();
}

CZandroNodeTree::~CZandroNodeTree()
{
    // Children that were never made, or that a collapse has moved out, are null here, and deleting
    // null does nothing.
    delete m_pNE;
    delete m_pNW;
    delete m_pSE;
    delete m_pSW;
}

namespace {
// The midlines GetNEBox and its siblings cut a box at.
int MidX(const CZandroRect& b) { return ZTrunc(((double)b.minX + b.maxX) * 0.5); }
int MidY(const CZandroRect& b) { return ZTrunc(((double)b.minY + b.maxY) * 0.5); }
}  // namespace

void CZandroNodeTree::MakeLeaves()
{
    const CZandroRect& b = m_Box;
    const int mx = MidX(b), my = MidY(b);
    m_pNE = new CZandroNodeLeaf(CZandroRect(mx, my, b.maxX, b.maxY), this, m_pEdgeTree);
    m_pNW = new CZandroNodeLeaf(CZandroRect(b.minX, my, mx, b.maxY), this, m_pEdgeTree);
    m_pSW = new CZandroNodeLeaf(CZandroRect(b.minX, b.minY, mx, my), this, m_pEdgeTree);
    m_pSE = new CZandroNodeLeaf(CZandroRect(mx, b.minY, b.maxX, my), this, m_pEdgeTree);
}

void CZandroNodeTree::Populate(CZandroNodeLeaf* leaf)
{
    CZandroNode* saved[CZandroNodeLeaf::kCells];
    // Read before CopyArrayAndRemove sets the leaf's count to 0.
    const int count = leaf->m_nCount;
    leaf->CopyArrayAndRemove(saved);
    const CZandroRect& b = m_Box;
    const int mx = MidX(b), my = MidY(b);
    // The old leaf is used again as the north-east child. It has to be emptied before its box
    // shrinks, as its nodes may belong to any quarter.
    auto* ne = leaf;
    ne->SetBox(CZandroRect(mx, my, b.maxX, b.maxY));
    ne->SetParent(this);
    auto* nw = new CZandroNodeLeaf(CZandroRect(b.minX, my, mx, b.maxY), this, m_pEdgeTree);
    auto* sw = new CZandroNodeLeaf(CZandroRect(b.minX, b.minY, mx, my), this, m_pEdgeTree);
    auto* se = new CZandroNodeLeaf(CZandroRect(mx, b.minY, b.maxX, my), this, m_pEdgeTree);
    m_pNE = ne;
    m_pNW = nw;
    m_pSW = sw;
    m_pSE = se;
    // At most kCells nodes over four new leaves: none can split, so each goes straight into
    // the leaf whose half-open box (Contains) holds it, as Add's routing would pick it; the four
    // boxes tile this one, so the two halves each way are told apart once.
    for (int i = 0; i < count; ++i) {
        CZandroNode* n = saved[i];
        if (!n)
            continue;
        const CZandroDPt& q = n->GetPt();
        // In a box of 0..100 on both axes, the point (50, 20) gives hiX and loY and goes to se.
        const bool hiX = mx <= q.x && q.x < b.maxX, loX = b.minX <= q.x && q.x < mx;
        const bool hiY = my <= q.y && q.y < b.maxY, loY = b.minY <= q.y && q.y < my;
        CZandroNodeLeaf* to = hiY ? (hiX ? ne : loX ? nw : nullptr) : loY ? (loX ? sw : hiX ? se : nullptr) : nullptr;
        if (to)
            to->CZandroNodeLeaf::Add(n);
    }
}

// Gives the one child whose box holds p, or null when p lies outside this box or the children have
// not been made. Callers that place a node therefore run MakeNamedChildren first.
CZandroNodeBase* CZandroNodeTree::RouteByPoint(const CZandroDPt& p) const
{
    if (!HasChildren())
        return nullptr;
    for (CZandroNodeBase* c : {m_pNE, m_pNW, m_pSE, m_pSW})
        if (c->Contains(p))
            return c;
    return nullptr;
}

// Same result as RouteByPoint: the boxes do not overlap, so the order in which they are tried
// cannot change the child found.
CZandroNodeBase* CZandroNodeTree::RouteByNode(const CZandroDPt& p) const
{
    if (!HasChildren())
        return nullptr;
    for (CZandroNodeBase* c : {m_pNE, m_pNW, m_pSW, m_pSE})
        if (c->Contains(p))
            return c;
    return nullptr;
}

CZandroNode* CZandroNodeTree::Create(const CZandroDPt& p)
{
    MakeNamedChildren();
    CZandroNodeBase* c = RouteByPoint(p);
    return c ? c->Create(p) : nullptr;
}

CZandroNode* CZandroNodeTree::FindOrCreate(const CZandroDPt& p, bool* created)
{
    MakeNamedChildren();
    CZandroNodeBase* c = RouteByPoint(p);
    return c ? c->FindOrCreate(p, created) : nullptr;
}

// Leaves named levels unmade: they hold no nodes, so null is already the right answer.
CZandroNode* CZandroNodeTree::Find(const CZandroDPt& p)
{
    CZandroNodeBase* c = RouteByPoint(p);
    return c ? c->Find(p) : nullptr;
}

CZandroNode* CZandroNodeTree::FindTol(const CZandroDPt& p) { return FindTolAt(p, CZandroPt(p)); }

// Returns the first match in the order NE, NW, SE, SW, not the closest over all children: a hit in
// NE wins over a nearer node in SW. Changing the order changes which node callers get.
CZandroNode* CZandroNodeTree::FindTolAt(const CZandroDPt& p, const CZandroPt& at, CZandroNodeBase** home)
{
    if (!HasChildren()) {
        // Empty levels: the leaf that would hold p lies below, where Create routes p.
        if (home && !*home && HasNamedChildren() && Contains(p))
            *home = this;
        return nullptr;
    }
    for (CZandroNodeBase* c : {m_pNE, m_pNW, m_pSE, m_pSW}) {
        // A point near a midline reaches into its neighbours. With a border at x = 50 and at.x =
        // 45, both the west and the east side are searched.
        if (!c->BBox().InTol(at, 10))
            continue;
        if (!c->IsLeaf()) {
            if (CZandroNode* n = static_cast<CZandroNodeTree*>(c)->FindTolAt(p, at, home))
                return n;
            continue;
        }
        auto* leaf = static_cast<CZandroNodeLeaf*>(c);
        if (CZandroNode* n = leaf->CZandroNodeLeaf::FindTol(p))
            return n;
        // The children tile their parent's box, so one leaf at most holds p.
        if (home && !*home && leaf->Contains(p))
            *home = leaf;
    }
    return nullptr;
}

CZandroNode* CZandroNodeTree::FindOrCreateTolBelow(const CZandroDPt& p, const CZandroPt& at)
{
    CZandroNodeBase* home = nullptr;
    if (CZandroNode* n = FindTolAt(p, at, &home))
        return n;
    // home is null when p lies outside the leaves that were searched. Create then routes from this
    // node and gives null if no child holds p.
    return home ? home->Create(p) : Create(p);
}

namespace {
// at lies more than the tolerance inside b on every side.
bool DeepIn(const CZandroPt& at, const CZandroRect& b)
{
    // The sums are made in long long so that a box edge near the int limits cannot overflow. The
    // comparison is strict because p may differ from its rounding by less than one unit: in a box
    // from 0, at.x = 11 means p.x > 10, so a node within 10 of p still lies inside.
    return at.x > (long long)b.minX + 10 && at.x < (long long)b.maxX - 10 && at.y > (long long)b.minY + 10 &&
        at.y < (long long)b.maxY - 10;
}
}  // namespace

CZandroNode* CZandroNodeTree::FindOrCreateTolDown(CZandroNodeBase* from, const CZandroDPt& p, const CZandroPt& at)
{
    // While at lies deep inside one child, no sibling is within the tolerance (the children tile
    // their parent): the search below would pass them by and go down that child alone, and Create
    // would route p there, so go down it straight away. NE's corner is the guess of the midlines;
    // DeepIn decides.
    while (!from->IsLeaf()) {
        auto* t = static_cast<CZandroNodeTree*>(from);
        // Empty levels hold nothing to find, and from holds at deep inside (or is the root).
        if (t->HasNamedChildren())
            return t->Create(p);
        if (!t->HasChildren())
            return t->FindOrCreateTolBelow(p, at);
        const CZandroRect& ne = t->m_pNE->BBox();
        CZandroNodeBase* c = at.x >= ne.minX ? (at.y >= ne.minY ? t->m_pNE : t->m_pSE)
                                             : (at.y >= ne.minY ? t->m_pNW : t->m_pSW);
        // Near an edge of the child a match may sit in a sibling, so the shortcut ends here and
        // the full search takes over from t.
        if (!DeepIn(at, c->BBox()))
            return t->FindOrCreateTolBelow(p, at);
        from = c;
    }
    auto* leaf = static_cast<CZandroNodeLeaf*>(from);
    CZandroNode* n = leaf->CZandroNodeLeaf::FindTol(p);
    // FindTol has already covered every place a match could be, so creating here cannot double a
    // node that lies within the tolerance.
    return n ? n : leaf->Create(p);
}

CZandroNode* CZandroNodeTree::FindOrCreateTol(const CZandroDPt& p)
{
    // NaN and infinity have no whole-unit rounding and fit no box, so they are refused before
    // CZandroPt is built.
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
        return nullptr;
    // Below the root this only searches and never creates, like the leaf's version.
    if (m_pParent)
        return FindTol(p);
    return FindOrCreateTolDown(this, p, CZandroPt(p));
}

CZandroNode* CZandroNodeTree::FindOrCreateTolNear(const CZandroDPt& p, const CZandroNode* near)
{
    if (m_pParent || !near || !near->GetTreeNode() || !std::isfinite(p.x) || !std::isfinite(p.y))
        return FindOrCreateTol(p);
    // A leaf outside a box whose border lies more than 10 from at on every side is farther than
    // 10 from at: the root's search would pass it by.
    const CZandroPt at(p);
    CZandroNodeBase* from = near->GetTreeNode();
    // The climb stops at the first box deep enough, or at the root, whose box is not tested. For a
    // point close to near this is often a step or two instead of a full descent.
    while (from->GetParent() && !DeepIn(at, from->BBox()))
        from = from->GetParent();
    // p lies inside from (or from is the root), where the root's Create would route it.
    return FindOrCreateTolDown(from, p, at);
}

CZandroNode* CZandroNodeTree::FindOrCreateTolNear(const CZandroPt& p, const CZandroNode* near)
{
    const CZandroDPt dp(p);
    if (m_pParent || !near || !near->GetTreeNode())
        return FindOrCreateTol(dp);
    CZandroNodeBase* from = near->GetTreeNode();
    while (from->GetParent() && !DeepIn(p, from->BBox()))
        from = from->GetParent();
    return FindOrCreateTolDown(from, dp, p);
}

// Gives some node close by, not the nearest: the child that holds p is asked first, then whichever
// child has one. FindNearestNodeTo does the exact search.
CZandroNode* CZandroNodeTree::GetNodeNearTo(const CZandroDPt& p)
{
    if (!HasChildren())
        return nullptr;
    if (CZandroNodeBase* c = RouteByPoint(p))
        if (CZandroNode* n = c->GetNodeNearTo(p))
            return n;
    for (CZandroNodeBase* c : {m_pNE, m_pNW, m_pSE, m_pSW})
        if (CZandroNode* n = c->GetNodeNearTo(p))
            return n;
    return nullptr;
}

void CZandroNodeTree::DescendNearest(const CZandroDPt& p, CZandroNode*& best, double& bestDist, NearestFn fn)
{
    // Once there is a candidate, a box farther away than it cannot improve the result and is left
    // out with everything below it.
    if ((best && m_Box.DDist(p) > bestDist && !Contains(p)) || !HasChildren())
        return;
    CZandroNodeBase* kids[4] = {m_pNE, m_pNW, m_pSE, m_pSW};
    bool in[4];
    for (int i = 0; i < 4; ++i)
        in[i] = kids[i]->Contains(p);
    // The child around p goes first because it tends to give a small bestDist early, which lets
    // the test above drop more of the siblings.
    if (!best)
        for (int i = 0; i < 4; ++i)
            if (in[i])
                (kids[i]->*fn)(p, best, bestDist);
    // At distance 0 nothing can be nearer, so the siblings are not visited at all.
    if (bestDist != 0.0)
        for (int i = 0; i < 4; ++i)
            if (!in[i])
                (kids[i]->*fn)(p, best, bestDist);
}

void CZandroNodeTree::FindNearestNodeTo(const CZandroDPt& p, CZandroNode*& best, double& bestDist)
{
    // The call through the member pointer is still virtual, so each child runs its own leaf or
    // tree version and tree children come back into DescendNearest.
    DescendNearest(p, best, bestDist, &CZandroNodeBase::FindNearestNodeTo);
}

void CZandroNodeTree::FindNearestEndNodeTo(const CZandroDPt& p, CZandroNode*& best, double& bestDist)
{
    CZandroNode* const start = best;
    DescendNearest(p, best, bestDist, &CZandroNodeBase::FindNearestEndNodeTo);
    // Only the root falls back to plain nodes, and only if the caller brought no candidate and no
    // end node turned up. Doing so in a branch would let an ordinary node hide an end node
    // elsewhere.
    if (!m_pParent && best == start && !start)
        FindNearestNodeTo(p, best, bestDist);
}

void CZandroNodeTree::Add(CZandroNode* n)
{
    if (!n)
        return;
    MakeNamedChildren();
    if (CZandroNodeBase* c = RouteByNode(n->GetPt()))
        c->Add(n);
}

CZandroNode* CZandroNodeTree::LeftMost()
{
    // It reshapes empty branches level by level: the levels are made as it goes down.
    MakeNamedChildren();
    if (!HasChildren())
        return nullptr;
    Walk walk(this);
    // The west half is asked alone first: its nodes all have x below the midline, so the east half
    // matters only when the west has none.
    CZandroNode* a = m_pNW->LeftMost();
    CZandroNode* b = m_pSW->LeftMost();
    if (a || b)
        return a ? a->LeftMost(b) : b;
    a = m_pNE->LeftMost();
    b = m_pSE->LeftMost();
    if (a || b)
        return a ? a->LeftMost(b) : b;
    if (!m_pParent)
        return nullptr;
    // An empty branch gives way to its north-west child.
    CZandroNodeBase* nw = m_pNW;
    // Cleared so that the destructor deletes the other three children but not this one, which
    // moves up into the parent. A null result from all four means that no nodes are left in them.
    m_pNW = nullptr;
    nw->SetBox(m_Box);
    nw->SetParent(m_pParent);
    m_pParent->ResetChildPtr(this, nw);
    delete this;
    // The guard still runs after the delete. It works on the root, which is another object,
    // because this node had a parent.
    return nullptr;
}

void CZandroNodeTree::RemoveNode(CZandroNode* n)
{
    if (!n)
        return;
    // A node knows its leaf, so no descent is needed; routing by position serves only a node that
    // has none.
    if (CZandroNodeLeaf* leaf = n->GetTreeNode()) {
        leaf->RemoveNode(n);
        return;
    }
    if (CZandroNodeBase* c = RouteByNode(n->GetPt()))
        c->RemoveNode(n);
}

void CZandroNodeTree::DeleteNode(CZandroNode* n)
{
    if (!n)
        return;
    RemoveNode(n);
    delete n;
}

void CZandroNodeTree::RemoveAllNodes()
{
    if (HasNamedChildren()) {
        // The empty leaves below would each ask for their collapse.
        Walk walk(this);
        // Asked for under the guard, the collapse is only noted and runs when the guard ends.
        // Asked for without it, the parent's CollapseBranch would stop at this node, because a
        // tree node's IsEmpty is false.
        RequestCollapse();
        return;
    }
    if (!HasChildren())
        return;
    // Without the guard the last leaf to run empty would fold this branch and delete this node
    // while the loop still uses it.
    Walk walk(this);
    for (CZandroNodeBase* c : {m_pNE, m_pNW, m_pSW, m_pSE})
        c->RemoveAllNodes();
}

void CZandroNodeTree::DeleteAllNodes()
{
    if (HasNamedChildren()) {
        Walk walk(this);
        RequestCollapse();
        return;
    }
    if (!HasChildren())
        return;
    Walk walk(this);
    // Child numbers 0, 1, 3, 2 are NE, NW, SW, SE, the order RemoveAllNodes and ProcessData use
    // too.
    for (int i : {0, 1, 3, 2})
        Child(i)->DeleteAllNodes();
}

void CZandroNodeTree::CollapseBranch()
{
    if (!m_pParent || !HasChildren())
        return;
    // A tree node never counts as empty, so only four empty leaves fold. A deeper branch must
    // first have shrunk to a leaf itself.
    for (CZandroNodeBase* c : {m_pNE, m_pNW, m_pSE, m_pSW})
        if (!c->IsEmpty())
            return;
    delete m_pNW;
    delete m_pSW;
    delete m_pSE;
    CZandroNodeBase* ne = m_pNE;
    // The pointers are cleared so that the destructor cannot delete the north-east leaf, which now
    // takes over the whole box and this node's place.
    m_pNE = m_pNW = m_pSE = m_pSW = nullptr;
    ne->SetBox(m_Box);
    ne->SetParent(m_pParent);
    CZandroNodeBase* parent = m_pParent;
    parent->SwapChildren(this, ne);
    // The fold may have given the parent its fourth empty leaf, so it goes on upwards. This node
    // is already unlinked and is deleted last, through no pointer the parent still holds.
    parent->CollapseBranch();
    delete this;
}

// Bottom-up collapse of every empty branch, run when a walk that deferred collapses ends.
void CZandroNodeTree::CollapseEmpty()
{
    if (HasNamedChildren() && m_pParent) {
        // The empty levels collapse bottom-up into one empty leaf of this box.
        auto* leaf = new CZandroNodeLeaf(m_Box, m_pParent, m_pEdgeTree);
        m_pParent->SwapChildren(this, leaf);
        delete this;
        return;
    }
    if (!HasChildren())
        return;
    // A child that folds puts a leaf in its own place through SwapChildren. The check further down
    // therefore reads the four pointers afresh.
    for (int i = 0; i < 4; ++i) {
        CZandroNodeBase* c = Child(i);
        if (!c->IsLeaf())
            static_cast<CZandroNodeTree*>(c)->CollapseEmpty();
    }
    if (!m_pParent)
        return;
    for (CZandroNodeBase* c : {m_pNE, m_pNW, m_pSE, m_pSW})
        if (!c->IsEmpty())
            return;
    delete m_pNW;
    delete m_pSW;
    delete m_pSE;
    CZandroNodeBase* ne = m_pNE;
    m_pNE = m_pNW = m_pSE = m_pSW = nullptr;
    ne->SetBox(m_Box);
    ne->SetParent(m_pParent);
    m_pParent->SwapChildren(this, ne);
    // Unlike CollapseBranch it does not call the parent, whose own CollapseEmpty is waiting for
    // this one and checks next.
    delete this;
}

// Only exchanges the pointer: the old child is not deleted and the new child's parent is not set,
// both being left to the caller. An oldChild that is not found changes nothing.
void CZandroNodeTree::SwapChildren(CZandroNodeBase* oldChild, CZandroNodeBase* newChild)
{
    for (int i = 0; i < 4; ++i)
        if (ChildRef(i) == oldChild) {
            ChildRef(i) = newChild;
            return;
        }
}

void CZandroNodeTree::OrderNodeEdges()
{
    for (int i = 0; i < 4; ++i)
        if (CZandroNodeBase* c = Child(i))
            c->OrderNodeEdges();
}

void CZandroNodeTree::AddEdgeTreePtr(CZandroEdgeTree* edges)
{
    // Named levels need no visit, since MakeNamedChildren passes this pointer on when it makes
    // them.
    m_pEdgeTree = edges;
    for (int i = 0; i < 4; ++i)
        if (CZandroNodeBase* c = Child(i))
            c->AddEdgeTreePtr(edges);
}

void CZandroNodeTree::ProcessData(const std::function<void(CZandroNode*)>& fn)
{
    if (!HasChildren())
        return;
    Walk walk(this);
    for (int i : {0, 1, 3, 2})
        if (CZandroNodeBase* c = Child(i))
            c->ProcessData(fn);
}

namespace {
// ProcessDataBackwards below a node whose walk guard is already held: a guard on every branch
// and leaf as well would only climb to the root and count up and down again.
void BackwardsBelow(CZandroNodeBase* b, const std::function<void(CZandroNode*)>& fn)
{
    if (b->IsLeaf()) {
        const auto* leaf = static_cast<const CZandroNodeLeaf*>(b);
        for (int i = leaf->GetArrayMax() - 1; i >= 0; --i) {
            if (i >= leaf->GetArrayMax())
                continue;  // the callback removed nodes above this cell
            fn(leaf->GetArray(i));
        }
        return;
    }
    const auto* t = static_cast<const CZandroNodeTree*>(b);
    if (!t->GetNE())
        return;
    // NE, NW, SW, SE, each child read when its turn comes.
    if (CZandroNodeBase* c = t->GetNE())
        BackwardsBelow(c, fn);
    if (CZandroNodeBase* c = t->GetNW())
        BackwardsBelow(c, fn);
    if (CZandroNodeBase* c = t->GetSW())
        BackwardsBelow(c, fn);
    if (CZandroNodeBase* c = t->GetSE())
        BackwardsBelow(c, fn);
}
}  // namespace

void CZandroNodeTree::ProcessDataBackwards(const std::function<void(CZandroNode*)>& fn)
{
    if (!HasChildren())
        return;
    Walk walk(this);
    // Only the cells within each leaf run backwards; the branches keep ProcessData's order.
    for (int i : {0, 1, 3, 2})
        if (CZandroNodeBase* c = Child(i))
            BackwardsBelow(c, fn);
}

void CZandroNodeTree::ResetCalc()
{
    for (int i = 0; i < 4; ++i)
        if (CZandroNodeBase* c = Child(i))
            c->ResetCalc();
    // A reset of a branch says nothing about the rest of the tree, so only the root records it.
    if (!m_pParent)
        m_bFlagsClear = true;
}

namespace {
// OrderNodeEdgesAndClear below b, in OrderNodeEdges' order.
bool OrderAndClearBelow(CZandroNodeBase* b)
{
    bool unbalanced = false;
    if (b->IsLeaf()) {
        const auto* leaf = static_cast<const CZandroNodeLeaf*>(b);
        for (int i = 0; i < leaf->GetArrayMax(); ++i)
            if (CZandroNode* n = leaf->GetArray(i)) {
                n->OrderEdges();
                n->ClearCalc();
                n->ClearRCnt();
                // The ring was just read: its flows cost little now.
                unbalanced = unbalanced || n->IsBalanced() != 0;
            }
        return unbalanced;
    }
    const auto* t = static_cast<const CZandroNodeTree*>(b);
    // The call stands before the result is stored, so every child is ordered and cleared even
    // after an unbalanced node has turned up. Testing unbalanced first would skip the remaining
    // children.
    for (CZandroNodeBase* c : {t->GetNE(), t->GetNW(), t->GetSE(), t->GetSW()})
        if (c && OrderAndClearBelow(c))
            unbalanced = true;
    return unbalanced;
}
}  // namespace

bool CZandroNodeTree::OrderNodeEdgesAndClear()
{
    const bool unbalanced = OrderAndClearBelow(this);
    if (!m_pParent)
        m_bFlagsClear = true;
    return unbalanced;
}

int CZandroNodeTree::EmptyCells() const
{
    if (HasNamedChildren()) {
        // A tree node of depth 1 holds 4 empty leaves and is empty itself; each level above
        // holds four of those.
        int n = 5;
        // Depth 1 gives 5, depth 2 gives 20 and depth 3 gives 80. The upper levels add no 1 of
        // their own because their children are tree nodes, whose IsEmpty is false, so the count
        // matches the sum below for made levels.
        for (int d = 1; d < m_nNamed; ++d)
            n *= 4;
        return n;
    }
    if (!HasChildren())
        return 0;
    int sum = 0;
    bool allEmpty = true;
    for (int i = 0; i < 4; ++i) {
        sum += Child(i)->EmptyCells();
        allEmpty = allEmpty && Child(i)->IsEmpty();
    }
    return sum + (allEmpty ? 1 : 0);
}

// Looks through all levels, unlike IsEmpty, which is false for a tree node even when it holds no
// graph nodes.
bool CZandroNodeTree::AreChildrenEmpty() const
{
    if (!HasChildren())
        return true;
    for (int i = 0; i < 4; ++i)
        if (!Child(i)->AreChildrenEmpty())
            return false;
    return true;
}

int CZandroNodeTree::NumNodes() const
{
    if (!HasChildren())
        return 0;
    int sum = 0;
    for (int i = 0; i < 4; ++i)
        sum += Child(i)->NumNodes();
    return sum;
}

void CZandroNodeTree::BalanceEdges()
{
    ProcessDataBackwards([](CZandroNode* n) {
        if (n)
            n->ChkAndFixUnbalanced();
    });
}

void CZandroNodeTree::RemoveHair()
{
    // The walk runs backwards and under a guard, so nodes can leave their leaves during the
    // callback without the tree folding beneath it.
    ProcessDataBackwards([](CZandroNode* n) {
        if (n && n->NumEdges() <= 1)
            CZandroNode::RemoveHairFrom(n);
    });
}
