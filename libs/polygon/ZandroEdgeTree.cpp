#include "libs/polygon/ZandroEdgeTree.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "libs/polygon/ZandroEdgeIndex.h"
#include "libs/polygon/ZandroFail.h"
#include "libs/polygon/ZandroGeom.h"
#include "libs/polygon/ZandroPEdge.h"
#include "libs/polygon/ZandroPEdgeList.h"
#include "libs/polygon/ZandroRadixSort.h"

ZANDRO_POOL_DEFINE(CZandroEdgeTree, 2000)

namespace {
using LN = CZandroEdgeTree::LN;

// Frees an edge that leaves the graph entirely (rings detached, no node deleted).
void FreeEdge(CZandroEdge* e)
{
    if (!e)
        return;
    // A graph's node tree goes first and unhooks the edges it held: nothing to take out then.
    if (e->GetStartEdgeLN() || e->GetEndEdgeLN())
        e->RemoveFromNodes();
    delete e;
}

// Frees an entry of a tree's list once it is off the list: one made for a copy's list (see the
// copy constructor), never e's own, which lives and dies with e. Before e is freed.
void DropEntry(LN* ln, const CZandroEdge* e)
{
    if (ln && !(e && e->HoldsListEntry(ln)))
        delete ln;
}

// Empties a list front to back, each entry dropped before its edge goes to f.
template <class F>
void EmptyEach(TZandroList<CZandroEdge*>& list, F f)
{
    while (LN* ln = list.Pop()) {
        CZandroEdge* e = ln->Obj();
        DropEntry(ln, e);
        f(e);
    }
}

// Whether another edge on the ring of e's start node joins e's two ends, either way round: every
// duplicate the tree could hold for e is one of these.
bool RingJoinsEnds(const CZandroEdge* e)
{
    const CZandroNode* s = e->GetStart();
    const CZandroNode* t = e->GetEnd();
    if (!s)
        return true;
    const auto& ring = s->GetEdgeList();
    for (const CZandroEdge::LN* r = ring.GetStart(); r; r = ring.GetNext(r)) {
        const CZandroEdge* g = r->Obj();
        if (g && g != e && ((g->GetStart() == s && g->GetEnd() == t) || (g->GetStart() == t && g->GetEnd() == s)))
            return true;
    }
    return false;
}

}  // namespace

// ================================================================ construction

CZandroEdgeTree::CZandroEdgeTree() : m_pRootPart(std::make_unique<RootPart>())
{
    m_Box.SetImploded();
    SetSplit();
}

CZandroEdgeTree::CZandroEdgeTree(const CZandroRect& box, CZandroEdgeTree* parent, CZandroNodeTree* nodes)
    : m_pRoot(parent ? parent->m_pRoot : this), m_Box(box), m_pNodeTree(nodes), m_pParent(parent)
{
    if (!parent)
        m_pRootPart = std::make_unique<RootPart>();
    SetSplit();
}

CZandroEdgeTree::CZandroEdgeTree(int depth, const CZandroRect& box, CZandroEdgeTree* parent, CZandroNodeTree* nodes)
    : m_pRoot(parent ? parent->m_pRoot : this), m_nDepth(depth >= 1 ? depth : 0),
      m_nChildDepth(depth >= 1 ? depth - 1 : 0), m_Box(box), m_pNodeTree(nodes), m_pParent(parent)
{
    if (!parent)
        m_pRootPart = std::make_unique<RootPart>();
    SetSplit();
}

void CZandroEdgeTree::SetSplit()
{
    // The midpoint truncated toward zero, as the halved sum in doubles is.
    m_SplitX = (int)(((long long)m_Box.minX + m_Box.maxX) / 2);
    m_SplitY = (int)(((long long)m_Box.minY + m_Box.maxY) / 2);
}

void CZandroEdgeTree::MakeNamedChildren()
{
    if (!HasNamedChildren())
        return;
    CZandroEdgeTree** kids[4] = {&m_pNE, &m_pNW, &m_pSE, &m_pSW};
    for (int i = 0; i < 4; ++i) {
        auto* c = new CZandroEdgeTree(QuadBox(i), this, m_pNodeTree);
        c->m_nDepth = m_nChildDepth;
        c->m_nChildDepth = m_nChildDepth >= 1 ? m_nChildDepth - 1 : 0;
        c->m_bSearched = m_bNamedSearched;
        c->m_bNamedSearched = m_bNamedSearched;
        SetChildOrder(c, i);
        *kids[i] = c;
    }
}

void CZandroEdgeTree::SetChildOrder(CZandroEdgeTree* c, int quarter) const
{
    c->m_nLevel = m_nLevel + 1;
    c->m_Path[0] = m_Path[0];
    c->m_Path[1] = m_Path[1];
    // Level k's two bits, from the top of the first word down; deeper than 64 levels cannot be
    // reached by integer boxes.
    const int k = m_nLevel;
    if (k < 64)
        c->m_Path[k / 32] |= (std::uint64_t)(quarter & 3) << (62 - 2 * (k % 32));
}

int CZandroEdgeTree::QuadHolding(const CZandroRect& r) const
{
    for (int i = 0; i < 4; ++i)
        if (QuadBox(i).Contains(r))
            return i;
    return -1;
}

CZandroEdgeTree::CZandroEdgeTree(const CZandroEdgeTree& o)
    : m_pNE(o.m_pNE), m_pNW(o.m_pNW), m_pSE(o.m_pSE), m_pSW(o.m_pSW), m_Edges(o.m_Edges),
      m_pRoot(o.m_pParent ? o.m_pParent->m_pRoot : this), m_bSearched(o.m_bSearched),
      m_bNamedSearched(o.m_bNamedSearched), m_nDepth(o.m_nDepth), m_nChildDepth(o.m_nChildDepth), m_Box(o.m_Box),
      m_pNodeTree(o.m_pNodeTree), m_pParent(o.m_pParent)
{
    if (!m_pParent)
        m_pRootPart = std::make_unique<RootPart>();
    SetSplit();
    SlotsRebuild();
    Root().totalKept = false;
}

CZandroEdgeTree& CZandroEdgeTree::operator=(const CZandroEdgeTree& o)
{
    if (this == &o)
        return *this;
    m_pNodeTree = o.m_pNodeTree;
    // The entries of this list leave the index they were listed in.
    CZandroEdgeIndex* const listed = Index();
    m_pParent = o.m_pParent;
    m_pRoot = m_pParent ? m_pParent->m_pRoot : this;
    if (!m_pParent && !m_pRootPart)
        m_pRootPart = std::make_unique<RootPart>();
    m_pNE = o.m_pNE;
    m_pNW = o.m_pNW;
    m_pSE = o.m_pSE;
    m_pSW = o.m_pSW;
    m_Box = o.m_Box;
    SetSplit();
    // Shares the other list's edges; the entries of this list are released, not the edges.
    EmptyEach(m_Edges, [listed](CZandroEdge* e) {
        if (listed)
            listed->Erase(e);
    });
    for (LN* ln = o.m_Edges.GetStart(); ln; ln = o.m_Edges.GetNext(ln))
        m_Edges.Add(ln->Obj());
    SlotsRebuild();
    Root().totalKept = false;
    m_bSearched = o.m_bSearched;
    m_nDepth = o.m_nDepth;
    m_nChildDepth = o.m_nChildDepth;
    m_bNamedSearched = o.m_bNamedSearched;
    return *this;
}

CZandroEdgeTree::~CZandroEdgeTree()
{
    m_bListed = false;
    EdgeList* const pending = m_pRootPart ? m_pRootPart->pending : nullptr;
    if (m_pRootPart) {
        delete m_pRootPart->ownIndex;
        m_pRootPart->ownIndex = nullptr;
        m_pRootPart->pending = nullptr;
    }
    if (pending) {
        EmptyEach(*pending, [](CZandroEdge* e) {
            if (e)
                e->m_Queued.on = false;
            FreeEdge(e);
        });
        delete pending;
    }
    // The slots and strips go with the node.
    EmptyEach(m_Edges, FreeEdge);
    DestroyChildren();
}

void CZandroEdgeTree::DestroyChildren()
{
    // NE is made first: a node without it has none.
    if (!m_pNE)
        return;
    delete m_pNE;
    delete m_pNW;
    delete m_pSE;
    delete m_pSW;
    m_pNE = m_pNW = m_pSE = m_pSW = nullptr;
}

void CZandroEdgeTree::DeleteAll()
{
    SlotsClear();
    EmptyEach(m_Edges, [this](CZandroEdge* e) {
        if (!e)
            return;
        CountEdges(-1);
        if (Index())
            Index()->Erase(e);
        NoteRemoved(e);
        FreeEdge(e);
    });
    for (int i = 0; i < 4; ++i)
        if (CZandroEdgeTree* c = Child(i))
            c->DeleteAll();
}

void CZandroEdgeTree::AddNodeTreePtr(CZandroNodeTree* nodes)
{
    m_pNodeTree = nodes;
    for (int i = 0; i < 4; ++i)
        if (CZandroEdgeTree* c = Child(i))
            c->AddNodeTreePtr(nodes);
}

CZandroRect CZandroEdgeTree::QuadBox(int i) const
{
    if (CZandroEdgeTree* c = Child(i))
        return c->m_Box;
    const int mx = m_SplitX, my = m_SplitY, mx1 = CZandroPt::SatInt((long long)mx + 1),
              my1 = CZandroPt::SatInt((long long)my + 1);
    switch (i) {
    case 0:
        return CZandroRect(mx1, my1, m_Box.maxX, m_Box.maxY);
    case 1:
        return CZandroRect(m_Box.minX, my1, mx, m_Box.maxY);
    case 2:
        return CZandroRect(mx1, m_Box.minY, m_Box.maxX, my);
    default:
        return CZandroRect(m_Box.minX, m_Box.minY, mx, my);
    }
}

void CZandroEdgeTree::MakeSubTrees()
{
    const CZandroRect ne = QuadBox(0), nw = QuadBox(1), sw = QuadBox(3), se = QuadBox(2);
    m_pNE = new CZandroEdgeTree(ne, this, m_pNodeTree);
    m_pNW = new CZandroEdgeTree(nw, this, m_pNodeTree);
    m_pSW = new CZandroEdgeTree(sw, this, m_pNodeTree);
    m_pSE = new CZandroEdgeTree(se, this, m_pNodeTree);
    for (int i = 0; i < 4; ++i)
        SetChildOrder(Child(i), i);
    LN* ln = m_Edges.GetStart();
    while (ln) {
        LN* next = m_Edges.GetNext(ln);
        CZandroEdge* e = ln->Obj();
        for (int i = 0; i < 4; ++i) {
            CZandroEdgeTree* c = Child(i);
            if (c->m_Box.Contains(e->BBox())) {
                if (Index())
                    Index()->Erase(e);
                m_Edges.Remove(ln);
                c->m_Edges.Add(ln);
                c->SlotAppend(ln);
                e->SetTreeNode(c);
                break;
            }
        }
        ln = next;
    }
    SlotsRebuild();
}

// ================================================================ placement

bool CZandroEdgeTree::Add(CZandroEdge* e)
{
    if (!e)
        return false;
    // An edge is on one list at a time.
    assert(!e->m_ListEntry.m_pNext);
    LN* entry = e->ListEntry();
    return AddNode(entry);
}

bool CZandroEdgeTree::AddNode(LN*& entry)
{
    if (!entry || !entry->Obj())
        return false;
    NoteAdded();
    CZandroEdge* e = entry->Obj();
    const CZandroRect& B = e->BBox();
    CZandroEdgeTree* T = this;
    while (!T->m_Box.Contains(B)) {
        T = T->m_pParent;
        if (!T)
            ZandroFail();
    }
    for (;;) {
        if (T->HasNamedChildren()) {
            if (T->QuadHolding(B) < 0)
                break;
            T->MakeNamedChildren();
        }
        if (T->AnyChildren()) {
            CZandroEdgeTree* next = nullptr;
            for (int i = 0; i < 4 && !next; ++i)
                if (T->Child(i)->m_Box.Contains(B))
                    next = T->Child(i);
            if (!next)
                break;
            T = next;
            continue;
        }
        if (T->m_Edges.GetCount() <= 10)
            break;
        int quad = -1;
        for (int i = 0; i < 4 && quad < 0; ++i)
            if (T->QuadBox(i).Contains(B))
                quad = i;
        if (quad < 0)
            break;
        T->MakeSubTrees();
        T = T->Child(quad);
    }
    CZandroNodeTree* nodes = GetRoot()->m_pNodeTree;
    // A node's list is read for duplicates only when the start node's ring holds a candidate;
    // in a crowded node the list is long and the ring short.
    const bool twin = RingJoinsEnds(e);
    if (LN* dup = twin ? T->GetDupLN(e) : nullptr) {
        CZandroEdge* d = dup->Obj();
        d->AddCount(e->GetCount());
        d->TransferSettings(e);
        DropEntry(entry, e);
        entry = nullptr;
        e->DeletingEdge(nodes);
        delete e;
        return true;
    }
    if (LN* rln = twin ? T->GetRevDupLN(e) : nullptr) {
        CZandroEdge* r = rln->Obj();
        if (r->GetCount() < e->GetCount()) {
            e->SetCount(e->GetCount() - r->GetCount());
            e->SetTreeNode(T);
            e->TransferSettings(r);
            if (T->Index())
                T->Index()->Rebind(r, e);
            T->ReplaceEntry(rln, entry);
            T->RefreshBox(e);
            r->SetTreeNode(nullptr);
            DropEntry(rln, r);
            r->DeletingEdge(nodes);
            delete r;
        } else {
            r->SetCount(r->GetCount() - e->GetCount());
            r->TransferSettings(e);
            DropEntry(entry, e);
            e->DeletingEdge(nodes);
            delete e;
        }
        entry = nullptr;
        return true;
    }
    // The slot first: a slot array that cannot grow leaves the list as it was.
    T->SlotAppend(entry);
    T->m_Edges.Add(entry);
    T->CountEdges(1);
    e->SetTreeNode(T);
    return false;
}

void CZandroEdgeTree::ReplaceEntry(LN* old, LN* entry)
{
    // In old's place in the list, the slots and the index.
    m_Edges.InsertBefore(entry, old);
    m_Edges.Remove(old);
    for (Slot& sl : m_Slots)
        if (sl.ln == old) {
            sl.ln = entry;
            break;
        }
    if (Index())
        if (const CZandroEdgeIndex::Entry* en = Index()->Find(entry->Obj()); en && en->ln == old)
            const_cast<CZandroEdgeIndex::Entry*>(en)->ln = entry;
}

void CZandroEdgeTree::AddEdgeNoFracture(const CZandroPEdge* source)
{
    if (!source)
        return;
    CZandroNodeTree* nodes = GetRoot()->m_pNodeTree;
    if (!nodes)
        ZandroFail();
    CZandroNode* a = nodes->FindOrCreateTol(CZandroDPt(source->GetStart()));
    CZandroNode* b = nodes->FindOrCreateTol(CZandroDPt(source->GetEnd()));
    if (!a || !b)
        ZandroFail();
    if (source->IsArc() && source->IsSweepGr180()) {
        CZandroNode* m = nodes->FindOrCreateTol(CZandroDPt(source->MidPoint()));
        if (!m)
            ZandroFail();
        const CZandroDPt c(*source->GetCenter());
        if (a != m)
            Add(new CZandroEdge(a, m, c, true, source->IsCW()));
        if (m != b)
            Add(new CZandroEdge(m, b, c, true, source->IsCW()));
        return;
    }
    if (source->IsArc()) {
        Add(new CZandroEdge(source, a, b, false));
        return;
    }
    if (a == b)
        return;
    Add(new CZandroEdge(a, b, false));
}

// ================================================================ pending list

CZandroEdgeTree::EdgeList* CZandroEdgeTree::GetEdgeList(bool create)
{
    CZandroEdgeTree* root = GetRoot();
    if (!root->Root().pending && create)
        root->Root().pending = new EdgeList;
    return root->Root().pending;
}

void CZandroEdgeTree::AddEdge(CZandroEdge* e)
{
    if (!e)
        return;
    CZandroEdgeTree* root = GetRoot();
    // An edge is on one list at a time.
    assert(!e->m_ListEntry.m_pNext);
    GetEdgeList(true)->Add(e->ListEntry());
    e->m_Queued.on = true;
    e->SetTreeNode(root);
}

void CZandroEdgeTree::AddEdge(LN* entry)
{
    if (!entry)
        return;
    // The queue holds edges by their own entries: one made for a copy's list goes.
    CZandroEdge* e = entry->Obj();
    DropEntry(entry, e);
    AddEdge(e);
}

void CZandroEdgeTree::AddEdge(CZandroEdge* edges[])
{
    for (int i = 0; i < 7 && edges[i]; ++i) {
        AddEdge(edges[i]);
        edges[i] = nullptr;
    }
}

CZandroEdge* CZandroEdgeTree::PopPending()
{
    EdgeList* pending = GetEdgeList(false);
    LN* ln = pending ? pending->Pop() : nullptr;
    if (!ln)
        return nullptr;
    CZandroEdge* e = ln->Obj();
    assert(e->HoldsListEntry(ln) && e->m_Queued.on);
    e->m_Queued.on = false;
    return e;
}

void CZandroEdgeTree::DeleteEdge(CZandroEdge* e)
{
    EdgeList* pending = GetEdgeList(false);
    if (!pending || !e || !e->m_Queued.on)
        return;
    pending->Remove(&e->m_ListEntry);
    e->m_Queued.on = false;
}

// ================================================================ removal

LN* CZandroEdgeTree::Remove(CZandroEdge* e)
{
    // A queued edge is on no tree node's list.
    if (e->m_Queued.on)
        return nullptr;
    LN* ln = nullptr;
    std::size_t slot = m_Slots.size();
    if (Index()) {
        const CZandroEdgeIndex::Entry* en = Index()->Find(e);
        ln = en && en->node == this ? en->ln : nullptr;
        assert(ln == m_Edges.InList(e));
    } else if (const LN* own = OwnEntryHere(e)) {
        // The edge's own entry: its slot is found without reading the other edges.
        for (std::size_t i = 0; i < m_Slots.size(); ++i)
            if (m_Slots[i].ln == own) {
                slot = i;
                break;
            }
        ln = const_cast<LN*>(own);
        assert(ln == m_Edges.InList(e));
    } else {
        // The slots follow the list, so e's first slot holds its entry: read from one array
        // instead of along the list, with the place the erase needs.
        for (std::size_t i = 0; i < m_Slots.size(); ++i)
            if (m_Slots[i].ln->Obj() == e) {
                ln = m_Slots[i].ln;
                slot = i;
                break;
            }
        if (!ln)
            ln = m_Edges.InList(e);
        assert(ln == m_Edges.InList(e));
    }
    if (!ln)
        return nullptr;
    m_Edges.Remove(ln);
    CountEdges(-1);
    if (slot < m_Slots.size() && m_Slots[slot].ln == ln)
        SlotEraseAt(slot);
    else
        SlotErase(ln);
    e->SetTreeNode(nullptr);
    NoteRemoved(e);
    return ln;
}

std::size_t CZandroEdgeTree::IndexedSlot(const CZandroEdge* e) const
{
    // The order numbers grow along the list, so the slot is found by halving.
    const CZandroEdgeIndex::Entry* en = Index()->Find(e);
    if (!en || en->node != this)
        return m_Slots.size();
    const CZandroEdgeIndex* index = Index();
    auto it = std::lower_bound(m_Slots.begin(), m_Slots.end(), en->seq, [index](const Slot& s, std::uint64_t seq) {
        const CZandroEdgeIndex::Entry* x = index->Find(s.ln->Obj());
        return x && x->seq < seq;
    });
    if (it != m_Slots.end() && it->ln == en->ln)
        return (std::size_t)(it - m_Slots.begin());
    assert(false);
    for (std::size_t i = 0; i < m_Slots.size(); ++i)
        if (m_Slots[i].ln == en->ln)
            return i;
    return m_Slots.size();
}

void CZandroEdgeTree::RefreshBox(const CZandroEdge* e)
{
    if (Index()) {
        // An edge this node does not hold (one still queued) is not listed: nothing to do.
        const std::size_t i = IndexedSlot(e);
        if (i < m_Slots.size()) {
            SlotRefreshAt(i, e);
            Index()->Refresh(const_cast<CZandroEdge*>(e));
        }
        return;
    }
    const LN* own = OwnEntryHere(e);
    for (std::size_t i = 0; i < m_Slots.size(); ++i)
        if (own ? m_Slots[i].ln == own : m_Slots[i].ln->Obj() == e) {
            SlotRefreshAt(i, e);
            return;
        }
}

void CZandroEdgeTree::SlotHullAdd(const CZandroRect& f)
{
    const int mx = m_SplitX;
    CZandroRect& h = m_SlotHull[f.minX <= mx && f.maxX > mx ? 0 : 1];
    h.minX = std::min(h.minX, f.minX);
    h.minY = std::min(h.minY, f.minY);
    h.maxX = std::max(h.maxX, f.maxX);
    h.maxY = std::max(h.maxY, f.maxY);
}

void CZandroEdgeTree::SlotRefreshAt(std::size_t i, const CZandroEdge* e)
{
    m_Slots[i].box = e->BBox();
    m_pLeftOrder.reset();
    SlotHullAdd(e->FuzzyBBox());
    if (m_pStrips) {
        StripsClearBit(i);
        StripsSet(i);
        assert(StripsMatchAt(i));
    }
}

namespace {
// Pools of slot arrays of one length each, never freed, as the list pools are not: a tree may
// outlive the other static objects.
template <std::size_t Bytes>
CZandroMemBlcks& SlotsPool()
{
    static CZandroMemBlcks* pool = new CZandroMemBlcks(Bytes, 512);
    return *pool;
}
}  // namespace

void* CZandroEdgeTree::FirstSlotsAlloc(std::size_t n)
{
    // Pool elements lie a whole number of arrays from the heap block's start, so they keep the
    // slots' alignment.
    static_assert(kFirstSlots * sizeof(Slot) % alignof(std::max_align_t) == 0);
    static_assert(kLeafSlots * sizeof(Slot) % alignof(std::max_align_t) == 0);
    if (n == kFirstSlots)
        return SlotsPool<kFirstSlots * sizeof(Slot)>().Alloc();
    return SlotsPool<kLeafSlots * sizeof(Slot)>().Alloc();
}

void CZandroEdgeTree::FirstSlotsFree(void* p, std::size_t n)
{
    if (n == kFirstSlots)
        SlotsPool<kFirstSlots * sizeof(Slot)>().Free(p);
    else
        SlotsPool<kLeafSlots * sizeof(Slot)>().Free(p);
}

// In line: the plain case (no strips, no index, few slots) is the common one.
[[gnu::always_inline]] inline void CZandroEdgeTree::SlotAppend(LN* ln)
{
    const CZandroEdge* e = ln->Obj();
    // Most nodes hold a few edges: room for them at once instead of growing by doubling from one.
    // Room is made first, as push_back would make it, so that the slot is written in place.
    if (m_Slots.size() == m_Slots.capacity()) [[unlikely]]
        SlotsGrow();
    if (m_Slots.size() >= m_Slots.capacity())
        __builtin_unreachable();
    const CZandroRect& b = e->BBox();
    m_Slots.emplace_back(b, ln);
    // The edge's fuzzy box, grown here: the call that grows it is not always made in line.
    SlotHullAdd(CZandroRect(CZandroPt::SatInt((long long)b.minX - 10), CZandroPt::SatInt((long long)b.minY - 10),
                            CZandroPt::SatInt((long long)b.maxX + 10), CZandroPt::SatInt((long long)b.maxY + 10)));
    if (m_bListed || m_pStrips || m_Slots.size() >= kStripsFrom) [[unlikely]]
        SlotAppended(ln);
}

void CZandroEdgeTree::SlotsGrow()
{
    const std::size_t n = m_Slots.size();
    m_Slots.reserve(n == 0 ? kFirstSlots : n == kFirstSlots ? kLeafSlots : 2 * n);
}

void CZandroEdgeTree::SlotAppended(LN* ln)
{
    m_pLeftOrder.reset();
    if (Index()) {
        Index()->Insert(ln->Obj(), this, ln);
        return;
    }
    if (m_pStrips) {
        if (m_Slots.size() > 64 * m_pStrips->words)
            StripsBuild();
        else
            StripsSet(m_Slots.size() - 1);
        assert(StripsMatchAt(m_Slots.size() - 1));
    } else if (m_Slots.size() >= kStripsFrom) {
        StripsBuild();
    }
    if (m_Slots.size() >= kIndexedFrom && IndexPays())
        ListInIndex();
}

bool CZandroEdgeTree::IndexPays()
{
    if (m_Slots.size() >= kAlwaysIndexedFrom || !m_pStrips)
        return true;
    Strips& s = *m_pStrips;
    if (m_Slots.size() < s.indexCheck)
        return false;
    s.indexCheck = 2 * m_Slots.size();
    // The slots a crossing scan reads for an edge in one column and one row: the slots times
    // the share of the columns and of the rows each covers on average. The index answers with
    // those within its margin, but each answer costs some dozen cell look-ups.
    constexpr double kStripsCrowded = 8.0;
    double cols = 0.0, rows = 0.0;
    for (std::size_t w = 0; w < s.words; ++w)
        for (int r = 0; r < kStrips; ++r) {
            cols += (double)std::popcount(s.bits[w * 2 * kStrips + r]);
            rows += (double)std::popcount(s.bits[w * 2 * kStrips + kStrips + r]);
        }
    const double n = (double)m_Slots.size();
    return cols * rows / (n * kStrips * kStrips) > kStripsCrowded;
}

void CZandroEdgeTree::ListInIndex()
{
    if (m_bListed || CZandroNoEdgeIndex::Active())
        return;
    CZandroEdgeTree* root = GetRoot();
    if (!root->Root().ownIndex)
        root->Root().ownIndex = new CZandroEdgeIndex(root->m_Box);
    m_bListed = true;
    // The intersection step searches through the index from now on.
    m_pStrips.reset();
    for (const Slot& sl : m_Slots)
        Index()->Insert(sl.ln->Obj(), this, sl.ln);
}

void CZandroEdgeTree::SlotErase(const LN* ln)
{
    if (Index()) {
        const std::size_t i = IndexedSlot(ln->Obj());
        if (i < m_Slots.size() && m_Slots[i].ln == ln) {
            SlotEraseAt(i);
            Index()->Erase(ln->Obj());
            return;
        }
    }
    // Most removals are of recent entries.
    for (std::size_t i = m_Slots.size(); i-- > 0;)
        if (m_Slots[i].ln == ln) {
            SlotEraseAt(i);
            if (Index())
                Index()->Erase(ln->Obj());
            return;
        }
}

void CZandroEdgeTree::SlotEraseAt(std::size_t i)
{
    m_Slots.EraseAt(i);
    m_pLeftOrder.reset();
    if (!m_pStrips)
        return;
    // Every row's bits above i move down one place.
    const std::size_t rows = 2 * kStrips, W = m_pStrips->words, w0 = i / 64;
    const std::uint64_t low = (std::uint64_t(1) << (i % 64)) - 1;
    for (std::size_t w = w0; w < W; ++w) {
        std::uint64_t* row = &m_pStrips->bits[w * rows];
        const std::uint64_t* next = w + 1 < W ? row + rows : nullptr;
        const std::uint64_t keep = w == w0 ? low : 0;
        for (std::size_t r = 0; r < rows; ++r) {
            const std::uint64_t v = row[r];
            row[r] = (v & keep) | ((v >> 1) & ~keep) | (next ? next[r] << 63 : 0);
        }
    }
    assert(StripsMatchAt(i) && StripsMatchAt(m_Slots.size()) && (m_Slots.empty() || StripsMatchAt(m_Slots.size() - 1)));
}

void CZandroEdgeTree::SlotsClear()
{
    m_Slots.clear();
    m_pLeftOrder.reset();
    m_SlotHull[0].SetImploded();
    m_SlotHull[1].SetImploded();
    m_pStrips.reset();
}

void CZandroEdgeTree::StripRange(const CZandroRect& r, int& x0, int& x1, int& y0, int& y1) const
{
    // Monotone in the coordinate, so boxes that meet share a column and a row.
    auto strip = [](int v, int lo, long long size, std::uint64_t scale) {
        const long long d = (long long)v - lo;
        if (d <= 0)
            return 0;
        if (d >= size)
            return kStrips - 1;
        const std::uint64_t t = ((std::uint64_t)d * scale) >> 32;  // below 2^37 before the shift
        return t >= kStrips - 1 ? kStrips - 1 : (int)t;
    };
    const long long w = (long long)m_Box.maxX - m_Box.minX + 1, h = (long long)m_Box.maxY - m_Box.minY + 1;
    const std::uint64_t perX = m_pStrips->perX, perY = m_pStrips->perY;
    x0 = strip(std::min(r.minX, r.maxX), m_Box.minX, w, perX);
    x1 = strip(std::max(r.minX, r.maxX), m_Box.minX, w, perX);
    y0 = strip(std::min(r.minY, r.maxY), m_Box.minY, h, perY);
    y1 = strip(std::max(r.minY, r.maxY), m_Box.minY, h, perY);
}

void CZandroEdgeTree::DropStrips()
{
    if (!m_bStripsBelow)
        return;
    m_bStripsBelow = false;
    m_pStrips.reset();
    for (int i = 0; i < 4; ++i)
        if (CZandroEdgeTree* c = Child(i))
            c->DropStrips();
}

void CZandroEdgeTree::StripsBuild()
{
    // Strips per unit in 32.32 fixed point.
    const long long w = std::max(1LL, (long long)m_Box.maxX - m_Box.minX + 1);
    const long long h = std::max(1LL, (long long)m_Box.maxY - m_Box.minY + 1);
    if (!m_pStrips)
        m_pStrips = std::make_unique<Strips>();
    Strips& s = *m_pStrips;
    s.perX = ((std::uint64_t)kStrips << 32) / (std::uint64_t)w;
    s.perY = ((std::uint64_t)kStrips << 32) / (std::uint64_t)h;
    // Room for as many slots again before the rows grow.
    s.words = m_Slots.size() / 32 + 1;
    s.bits.assign(s.words * 2 * kStrips, 0);
    for (CZandroEdgeTree* t = this; t && !t->m_bStripsBelow; t = t->m_pParent)
        t->m_bStripsBelow = true;
    for (std::size_t i = 0; i < m_Slots.size(); ++i)
        StripsSet(i);
}

void CZandroEdgeTree::StripsSet(std::size_t i)
{
    int x0, x1, y0, y1;
    StripRange(Grown(m_Slots[i].box), x0, x1, y0, y1);
    std::uint64_t* row = &m_pStrips->bits[(i / 64) * 2 * kStrips];
    const std::uint64_t bit = std::uint64_t(1) << (i % 64);
    for (int r = x0; r <= x1; ++r)
        row[r] |= bit;
    for (int r = y0; r <= y1; ++r)
        row[kStrips + r] |= bit;
}

void CZandroEdgeTree::StripsClearBit(std::size_t i)
{
    std::uint64_t* row = &m_pStrips->bits[(i / 64) * 2 * kStrips];
    const std::uint64_t bit = std::uint64_t(1) << (i % 64);
    for (int r = 0; r < 2 * kStrips; ++r)
        row[r] &= ~bit;
}

std::size_t CZandroEdgeTree::StripsNext(std::size_t i, int x0, int x1, int y0, int y1) const
{
    const std::size_t n = m_Slots.size();
    const Strips& s = *m_pStrips;
    for (std::size_t w = i / 64; w < s.words && w * 64 < n; ++w) {
        const std::uint64_t* row = &s.bits[w * 2 * kStrips];
        std::uint64_t mx = 0;
        for (int r = x0; r <= x1; ++r)
            mx |= row[r];
        if (w == i / 64)
            mx &= ~std::uint64_t(0) << (i % 64);
        if (!mx)
            continue;
        std::uint64_t my = 0;
        for (int r = y0; r <= y1; ++r)
            my |= row[kStrips + r];
        if (const std::uint64_t m = mx & my)
            return std::min(n, w * 64 + (std::size_t)__builtin_ctzll(m));
    }
    return n;
}

bool CZandroEdgeTree::StripsMatchAt(std::size_t i) const
{
    if (!m_pStrips || i >= 64 * m_pStrips->words)
        return true;
    // A slot's bits are those of its fuzzy box; past the last slot there are none.
    int x0 = 0, x1 = -1, y0 = 0, y1 = -1;
    if (i < m_Slots.size())
        StripRange(Grown(m_Slots[i].box), x0, x1, y0, y1);
    const std::uint64_t* row = &m_pStrips->bits[(i / 64) * 2 * kStrips];
    for (int r = 0; r < 2 * kStrips; ++r) {
        const bool want = r < kStrips ? r >= x0 && r <= x1 : r - kStrips >= y0 && r - kStrips <= y1;
        if (((row[r] >> (i % 64)) & 1) != (want ? 1u : 0u))
            return false;
    }
    return true;
}

void CZandroEdgeTree::SlotsRebuild()
{
    SlotsClear();
    m_Slots.reserve((std::size_t)m_Edges.GetCount());
    for (LN* ln = m_Edges.GetStart(); ln; ln = m_Edges.GetNext(ln))
        SlotAppend(ln);
}

bool CZandroEdgeTree::SlotsMatch() const
{
    std::size_t i = 0;
    for (LN* ln = m_Edges.GetStart(); ln; ln = m_Edges.GetNext(ln), ++i) {
        if (i >= m_Slots.size() || m_Slots[i].ln != ln)
            return false;
        auto same = [](const CZandroRect& a, const CZandroRect& b) {
            return a.minX == b.minX && a.minY == b.minY && a.maxX == b.maxX && a.maxY == b.maxY;
        };
        if (!same(m_Slots[i].box, ln->Obj()->BBox()) || !same(Grown(m_Slots[i].box), ln->Obj()->FuzzyBBox()))
            return false;
    }
    return i == m_Slots.size();
}

LN* CZandroEdgeTree::FindAndRemove(CZandroEdge* e)
{
    CZandroEdgeTree* T = this;
    for (;;) {
        if (T->HasNamedChildren()) {
            // The edge is not in the empty levels below.
            if (T->QuadHolding(e->BBox()) >= 0)
                return nullptr;
            break;
        }
        if (!T->AnyChildren())
            break;
        CZandroEdgeTree* next = nullptr;
        for (int i : {0, 1, 3, 2})
            if (!next && T->Child(i)->m_Box.Contains(e->BBox()))
                next = T->Child(i);
        if (!next)
            break;
        T = next;
    }
    return T->Remove(e);
}

void CZandroEdgeTree::TakeOutEntry(LN* entry, std::size_t slot, const CZandroEdge* e)
{
    if (slot < m_Slots.size() && m_Slots[slot].ln == entry) {
        SlotEraseAt(slot);
        if (Index())
            Index()->Erase(e);
    } else {
        SlotErase(entry);
    }
    m_Edges.Remove(entry);
    DropEntry(entry, e);
    CountEdges(-1);
    NoteRemoved(e);
}

LN* CZandroEdgeTree::GetDupLN(const CZandroEdge* e) const
{
    if (m_bListed && e->GetStart()) {
        LN* ln = GetDupLNIndexed(e, false);
        assert(ln == GetDupLNScan(e));
        return ln;
    }
    return GetDupLNScan(e);
}

LN* CZandroEdgeTree::GetRevDupLN(const CZandroEdge* e) const
{
    if (m_bListed && e->GetStart()) {
        LN* ln = GetDupLNIndexed(e, true);
        assert(ln == GetRevDupLNScan(e));
        return ln;
    }
    return GetRevDupLNScan(e);
}

LN* CZandroEdgeTree::GetDupLNIndexed(const CZandroEdge* e, bool reversed) const
{
    // A duplicate shares e's start node, so it is on that node's ring; of several, the first in
    // this node's list.
    LN* best = nullptr;
    std::uint64_t bestSeq = 0;
    const auto& ring = e->GetStart()->GetEdgeList();
    for (LN* r = ring.GetStart(); r; r = ring.GetNext(r)) {
        const CZandroEdge* g = r->Obj();
        if (!(reversed ? e->IsRevDup(g) : e->IsDup(g)))
            continue;
        const CZandroEdgeIndex::Entry* en = Index()->Find(g);
        if (en && en->node == this && (!best || en->seq < bestSeq)) {
            best = en->ln;
            bestSeq = en->seq;
        }
    }
    return best;
}

// A duplicate shares e's ends (the other way round for a reversed one): they are compared
// before the full test.
LN* CZandroEdgeTree::GetDupLNScan(const CZandroEdge* e) const
{
    const CZandroNode* s = e->GetStart();
    const CZandroNode* t = e->GetEnd();
    for (LN* ln = m_Edges.GetStart(); ln; ln = m_Edges.GetNext(ln))
        if (const CZandroEdge* o = ln->Obj(); o && o->GetStart() == s && o->GetEnd() == t && e->IsDup(o))
            return ln;
    return nullptr;
}

LN* CZandroEdgeTree::GetRevDupLNScan(const CZandroEdge* e) const
{
    const CZandroNode* s = e->GetStart();
    const CZandroNode* t = e->GetEnd();
    for (LN* ln = m_Edges.GetStart(); ln; ln = m_Edges.GetNext(ln))
        if (const CZandroEdge* o = ln->Obj(); o && o->GetStart() == t && o->GetEnd() == s && e->IsRevDup(o))
            return ln;
    return nullptr;
}

void CZandroEdgeTree::DeleteDuplciate(CZandroEdge* e, CZandroEdge& keep, bool reversed)
{
    keep.AddCount(reversed ? -e->GetCount() : e->GetCount());
    if (keep.GetCount() < 0) {
        keep.ReverseDir();
        keep.SetCount(-keep.GetCount());
    }
    if (e->GetMark())
        keep.SetMark(true);
    e->SafeDelete();
}

bool CZandroEdgeTree::DeleteIfDuplciate(CZandroEdge* e)
{
    bool reversed = false;
    CZandroEdge* d = e->FindDup(reversed);
    if (!d)
        return false;
    DeleteDuplciate(e, *d, reversed);
    return true;
}

// ================================================================ queries

bool CZandroEdgeTree::HasEdges() const
{
    if (!m_Edges.IsEmpty())
        return true;
    for (int i = 0; i < 4; ++i)
        if (Child(i) && Child(i)->HasEdges())
            return true;
    return false;
}

int CZandroEdgeTree::NumEdges() const
{
    if (IsRoot() && Root().totalKept)
        return Root().edgeTotal;
    int n = m_Edges.GetCount();
    for (int i = 0; i < 4; ++i)
        if (Child(i))
            n += Child(i)->NumEdges();
    return n;
}

CZandroEdgeTree* CZandroEdgeTree::GetTreeNodeContainingBox(const CZandroRect* r)
{
    CZandroEdgeTree* T = this;
    while (r) {
        if (T->HasNamedChildren() && T->QuadHolding(*r) >= 0)
            T->MakeNamedChildren();
        if (!T->AnyChildren())
            break;
        CZandroEdgeTree* next = nullptr;
        for (int i = 0; i < 4 && !next; ++i)
            if (T->Child(i)->m_Box.Contains(*r))
                next = T->Child(i);
        if (!next)
            break;
        T = next;
    }
    return T;
}

void CZandroEdgeTree::GetEdgesInBox(const CZandroRect* r, EdgeList& out)
{
    if (!r)
        return;
    for (LN* ln = m_Edges.GetStart(); ln; ln = m_Edges.GetNext(ln))
        if (r->Contains(ln->Obj()->BBox()))
            out.Add(ln->Obj());
    for (int i = 0; i < 4; ++i)
        if (Child(i) && Child(i)->m_Box.Intersect(*r))
            Child(i)->GetEdgesInBox(r, out);
}

// mode 0: every edge (prunes empty branches); 1: region not set; 2: mark clear (remembers).
CZandroEdge* CZandroEdgeTree::LeftMostImpl(int mode, bool& found)
{
    found = false;
    if (mode == 2 && m_bSearched)
        return nullptr;
    CZandroEdge* best = nullptr;
    bool any = !m_Edges.IsEmpty();
    for (LN* ln = m_Edges.GetStart(); ln; ln = m_Edges.GetNext(ln)) {
        CZandroEdge* e = ln->Obj();
        if (mode == 1 && e->HasRRegionSet())
            continue;
        if (mode == 2 && e->GetMark())
            continue;
        best = e->Left(best);
    }
    if (AnyChildren()) {
        bool f1 = false, f2 = false;
        CZandroEdge* w[2] = {m_pNW->LeftMostImpl(mode, f1), nullptr};
        w[1] = m_pSW->LeftMostImpl(mode, f2);
        any = any || f1 || f2;
        if (!w[0] && !w[1]) {
            bool f3 = false, f4 = false;
            w[0] = m_pNE->LeftMostImpl(mode, f3);
            w[1] = m_pSE->LeftMostImpl(mode, f4);
            any = any || f3 || f4;
        }
        for (CZandroEdge* c : w)
            if (c)
                best = c->Left(best);
        if (mode == 0 && !any) {
            DestroyChildren();
            m_nDepth = 0;
        }
    } else if (HasNamedChildren()) {
        // A search of the empty levels: each of the four is visited and finds nothing. The
        // whole-tree search prunes them (this node keeps its children while it has edges),
        // the unmarked-edge search remembers them as searched.
        if (mode == 0) {
            if (any)
                m_nChildDepth = 0;
            else
                m_nDepth = 0;
        } else if (mode == 2) {
            m_bNamedSearched = true;
        }
    }
    if (mode == 2 && !best)
        m_bSearched = true;
    found = any;
    return best;
}

CZandroEdge* CZandroEdgeTree::LeftMost()
{
    bool found = false;
    return LeftMostImpl(0, found);
}

CZandroNode* CZandroEdgeTree::LeftMostEdgeLeftNode()
{
    CZandroEdge* e = LeftMost();
    return e ? e->GetStart()->LeftMost(e->GetEnd()) : nullptr;
}

CZandroEdge* CZandroEdgeTree::LeftMostNoRegionCnt()
{
    bool found = false;
    return LeftMostImpl(1, found);
}

CZandroEdge* CZandroEdgeTree::FindUnmarkedLeftEdge()
{
    bool found = false;
    return LeftMostImpl(2, found);
}

namespace {
struct LeftKeyed {
    std::uint64_t key;
    CZandroEdge* e;
};

// The left ends' least x and least and greatest y, gathered as the keys are.
struct LeftRange {
    int x0 = INT_MAX, y0 = INT_MAX, y1 = INT_MIN;
    void Add(const CZandroRect& b)
    {
        x0 = std::min(x0, b.minX);
        y0 = std::min(y0, b.minY);
        y1 = std::max(y1, b.minY);
    }
};

LeftKeyed Keyed(const CZandroRect& b, CZandroEdge* e)
{
    return {(std::uint64_t)(std::uint32_t)b.minX << 32 | (std::uint32_t)b.minY, e};
}

// SortByLeftEnd of the n entries of a, each keyed by its left end (Keyed) and in the met order
// read backwards, r their range: the sorted edges go to out.
void SortKeyed(std::unique_ptr<LeftKeyed[]>& a, std::size_t n, const LeftRange& r, std::vector<CZandroEdge*>& out);

// Sorts edges by left end (x, then y), of equal ends the one met last first. A stable radix
// sort of the met order read backwards gives that order; it costs a few passes over the edges
// where a comparison sort costs about log n compares an edge.
void SortByLeftEnd(std::vector<CZandroEdge*>& met)
{
    const std::size_t n = met.size();
    if (n < 2)
        return;
    // Each edge's box read once: its left end goes in the key field until the ranges are known.
    std::unique_ptr<LeftKeyed[]> a(new LeftKeyed[n]);
    LeftRange r;
    for (std::size_t i = 0; i < n; ++i) {
        CZandroEdge* e = met[n - 1 - i];
        const CZandroRect& b = e->BBox();
        r.Add(b);
        a[i] = Keyed(b, e);
    }
    SortKeyed(a, n, r, met);
}

void SortKeyed(std::unique_ptr<LeftKeyed[]>& a, std::size_t n, const LeftRange& r, std::vector<CZandroEdge*>& met)
{
    const int x0 = r.x0, y0 = r.y0, y1 = r.y1;
    // x - x0 and y - y0 each below 2^32, and rows of (y1 - y0 + 1) <= 2^32: the key fits 64 bits.
    const std::uint64_t rowLen = (std::uint64_t)((std::int64_t)y1 - y0) + 1;
    std::uint64_t any = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::int64_t x = (std::int32_t)(std::uint32_t)(a[i].key >> 32), y = (std::int32_t)(std::uint32_t)a[i].key;
        a[i].key = (std::uint64_t)(x - x0) * rowLen + (std::uint64_t)(y - y0);
        any |= a[i].key;
    }
    if (n < 1024) {
        // Too few for the radix passes' fixed cost.
        std::stable_sort(a.get(), a.get() + n, [](const LeftKeyed& l, const LeftKeyed& r) { return l.key < r.key; });
    } else if (any != 0) {
        std::unique_ptr<LeftKeyed[]> b(new LeftKeyed[n]);
        const LeftKeyed* sorted = ZandroRadixOneThread(a.get(), b.get(), n, ZandroBitsFor(any),
                                                       [](const LeftKeyed& k) { return k.key; });
        for (std::size_t i = 0; i < n; ++i)
            met[i] = sorted[i].e;
        return;
    }
    for (std::size_t i = 0; i < n; ++i)
        met[i] = a[i].e;
}

// The tree's edges in the order a repeated tree search for the left-most edge picks them
// (left end by x then y; of equal ends the one met last comes first). The keys come from the
// slots, which hold each edge's box beside its entry: the edges themselves are not read.
std::vector<CZandroEdge*> ZandroLeftEdgeOrder(CZandroEdgeTree& tree)
{
    const std::size_t n = (std::size_t)tree.NumEdges();
    std::vector<CZandroEdge*> met;
    if (n < 2) {
        met.reserve(n);
        tree.ForEachInSearchOrder([&met](const CZandroRect&, CZandroEdge* e) { met.push_back(e); });
        return met;
    }
    met.resize(n);
    std::unique_ptr<LeftKeyed[]> a(new LeftKeyed[n]);
    LeftRange r;
    std::size_t i = n;
    tree.ForEachInSearchOrder([&](const CZandroRect& b, CZandroEdge* e) {
        if (i == 0)
            ZandroFail();  // more edges than the tree counts
        r.Add(b);
        a[--i] = Keyed(b, e);
    });
    if (i != 0)
        ZandroFail();
    SortKeyed(a, n, r, met);
    return met;
}

bool ByEdge(const std::pair<const CZandroEdge*, std::size_t>& a, const std::pair<const CZandroEdge*, std::size_t>& b)
{
    return std::less<const CZandroEdge*>()(a.first, b.first);
}
}  // namespace

CZandroLeftEdgeCursor::CZandroLeftEdgeCursor(CZandroEdgeTree& tree, Skip skip)
    : m_Order(ZandroLeftEdgeOrder(tree)), m_Skip(skip)
{}

CZandroLeftEdgeCursor::CZandroLeftEdgeCursor(std::vector<CZandroEdge*> met, Skip skip)
    : m_Order(std::move(met)), m_Skip(skip)
{
    SortByLeftEnd(m_Order);
}

void CZandroEdgeTree::ClearMarksInSearchOrder(std::vector<CZandroEdge*>& out)
{
    m_bSearched = false;
    m_bNamedSearched = false;
    for (LN* ln = m_Edges.GetStart(); ln; ln = m_Edges.GetNext(ln)) {
        ln->Obj()->SetMark(false);
        out.push_back(ln->Obj());
    }
    if (AnyChildren()) {
        m_pNW->ClearMarksInSearchOrder(out);
        m_pSW->ClearMarksInSearchOrder(out);
        m_pNE->ClearMarksInSearchOrder(out);
        m_pSE->ClearMarksInSearchOrder(out);
    }
}

void CZandroEdgeTree::ClearMarksAndRegions(std::vector<CZandroEdge*>* out)
{
    const bool drop = Root().dropZeroAtClear;
    Root().dropZeroAtClear = false;
    ClearMarksAndRegionsBelow(out, drop);
    // Queued edges join the tree with the regions they have.
    if (IsRoot())
        Root().regionsUnset = !Root().pending || Root().pending->IsEmpty();
}

void CZandroEdgeTree::ClearMarksAndRegionsBelow(std::vector<CZandroEdge*>* out, bool dropZeroCount)
{
    // The node's edges are read twice, the second time from the cache.
    if (dropZeroCount)
        DeleteOwnEdgesWhere([](CZandroEdge* e) { return e->GetCount() != 0; });
    m_bSearched = false;
    m_bNamedSearched = false;
    for (LN* ln = m_Edges.GetStart(); ln; ln = m_Edges.GetNext(ln)) {
        CZandroEdge* e = ln->Obj();
        e->SetMark(false);
        e->ResetRegion();
        if (out)
            out->push_back(e);
    }
    if (AnyChildren()) {
        m_pNW->ClearMarksAndRegionsBelow(out, dropZeroCount);
        m_pSW->ClearMarksAndRegionsBelow(out, dropZeroCount);
        m_pNE->ClearMarksAndRegionsBelow(out, dropZeroCount);
        m_pSE->ClearMarksAndRegionsBelow(out, dropZeroCount);
    }
}

CZandroLeftEdgeCursor::CZandroLeftEdgeCursor(const CZandroLeftEdgeQueue& queue, Skip skip)
    : m_Order(queue.m_Order.begin() + (std::ptrdiff_t)queue.m_Pos, queue.m_Order.end()), m_Skip(skip)
{}

CZandroEdge* CZandroLeftEdgeCursor::Next()
{
    // Null: an edge the queue has seen go.
    auto done = [this](const CZandroEdge* e) {
        return !e || (m_Skip == Skip::Marked ? e->GetMark() : e->HasRRegionSet());
    };
    while (m_Pos < m_Order.size() && done(m_Order[m_Pos]))
        ++m_Pos;
    return m_Pos < m_Order.size() ? m_Order[m_Pos] : nullptr;
}

CZandroLeftEdgeQueue::CZandroLeftEdgeQueue(CZandroEdgeTree& tree)
    : m_Root(*tree.GetRoot()), m_pOuter(m_Root.Root().queue), m_Order(ZandroLeftEdgeOrder(m_Root))
{
    if (m_pOuter)
        m_pOuter->KeepOwnPlaces();
    for (std::size_t i = 0; i < m_Order.size(); ++i)
        m_Order[i]->SetQueueAt((unsigned)i);
    m_Root.Root().queue = this;
}

CZandroLeftEdgeQueue::~CZandroLeftEdgeQueue() { m_Root.Root().queue = m_pOuter; }

void CZandroLeftEdgeQueue::KeepOwnPlaces()
{
    if (m_bOwnPlaces)
        return;
    m_bOwnPlaces = true;
    m_At.reserve(m_Order.size());
    for (std::size_t i = 0; i < m_Order.size(); ++i)
        if (m_Order[i])
            m_At.emplace_back(m_Order[i], i);
    std::sort(m_At.begin(), m_At.end(), ByEdge);
}

void CZandroLeftEdgeQueue::Removed(const CZandroEdge* e)
{
    if (!m_bOwnPlaces) {
        // A place from another queue, or of an edge added since, does not hold the edge.
        const std::size_t at = e->GetQueueAt();
        if (at < m_Order.size() && m_Order[at] == e)
            m_Order[at] = nullptr;
        return;
    }
    auto it = std::lower_bound(m_At.begin(), m_At.end(), std::make_pair(e, std::size_t{0}), ByEdge);
    if (it != m_At.end() && it->first == e)
        m_Order[it->second] = nullptr;
}

CZandroEdge* CZandroLeftEdgeQueue::Next()
{
    if (m_bStale) {
        // The cells still hold edges the walk took.
        if (m_Root.Root().takenInCells)
            ZandroFailError();
        return m_Root.LeftMost();
    }
    while (m_Pos < m_Order.size() && !m_Order[m_Pos])
        ++m_Pos;
    return m_Pos < m_Order.size() ? m_Order[m_Pos] : nullptr;
}

void CZandroEdgeTree::NoteRemoved(const CZandroEdge* e)
{
    for (CZandroLeftEdgeQueue* q = Root().queue; q; q = q->m_pOuter)
        q->Removed(e);
}

void CZandroEdgeTree::NoteAdded()
{
    for (CZandroLeftEdgeQueue* q = Root().queue; q; q = q->m_pOuter)
        q->Added();
}

CZandroEdge* CZandroEdgeTree::ClosestEdgeToLeftScan(CZandroDPt& probe, const CZandroDPt& point)
{
    assert(SlotsMatch());
    CZandroEdge* cand = nullptr;
    // The kept box answers the test CZandroEdge::IsClosestEdgeToLeft starts with.
    for (const Slot& s : m_Slots)
        if (s.box.SegX(probe, point) && s.ln->Obj()->IsClosestEdgeToLeft(probe, point))
            cand = s.ln->Obj();
    for (int i : {0, 1, 3, 2}) {
        CZandroEdgeTree* c = Child(i);
        if (c && c->m_Box.SegX(probe, point))
            if (CZandroEdge* r = c->ClosestEdgeToLeftScan(probe, point))
                cand = r;
    }
    return cand;
}

// The scan takes every edge its shrinking probe line meets in the tree's order and keeps the
// one whose crossing lies right of all before it: the right-most crossing, the first in that
// order of those there. Where each crossing comes out the same wherever the line starts (a line
// edge across it, worked out exactly enough that the rounding cannot move), that answer is found
// here from the line's right end, leaving out the nodes that end left of the best crossing so
// far: a long line across a large sparse tree otherwise visits every node along it.
struct CZandroEdgeTree::LeftSearch {
    struct Hit {
        const CZandroEdgeTree* node;
        std::size_t slot;
        CZandroEdge* edge;
    };
    CZandroDPt probe;  // as handed in
    CZandroDPt point;
    int row = 0;       // the line's y, as the crossings round it
    double span = 0;   // the longest line a crossing is worked out on
    double limit = 0;  // a crossing counts left of this only
    double best = 0;   // the right-most crossing so far (the probe's x while none)
    std::vector<Hit> hits;  // the edges that cross there
};

namespace {
// Whether the crossing of e with the level line at row, from any start up to span left of its
// right end, comes out the same: a line edge off the row, or one whose crossing is worked out
// from products exact in doubles and lands well clear of a rounding midpoint. An edge on the
// row counts where none of its ends could be taken. An arc's crossings with a level line are its
// centre's x less and plus one root that no start moves (a line shorter than 2^26 has the exact
// direction (1, 0)): only the two sums round with the start, far below the margin kept here.
bool FirmArcLevelCrossing(const CZandroEdge* e, int row, double span)
{
    constexpr double kNear = 67108864.0;  // 2^26
    const CZandroPt c(e->GetCenterPt());
    const double r = e->GetRadius();
    if (!(span < kNear) || std::abs(c.x) >= kNear || std::abs(c.y) >= kNear || !(r >= 0.0 && r < kNear))
        return false;
    const double h = (double)c.y - row;
    if (std::fabs(h) > r + 1.0)
        return true;
    const double kk = r * r - h * h;
    const double k = kk > 0.0 ? std::sqrt(kk) : 0.0;
    if (std::fabs(std::fabs(h) - r) <= kZandroEps || k <= kZandroEps)
        return true;  // the centre's own x, whole
    for (const double x : {(double)c.x - k, (double)c.x + k})
        if (!(std::fabs(x - std::floor(x) - 0.5) > 1e-6))
            return false;
    return true;
}

bool FirmLevelCrossing(const CZandroEdge* e, int row, double span, double limit)
{
    if (e->IsArc())
        return FirmArcLevelCrossing(e, row, span);
    const CZandroPt b1 = e->GetStartPEPt(), b2 = e->GetEndPEPt();
    if (b1.y == b2.y)
        return b1.y != row || std::min(b1.x, b2.x) >= limit;
    constexpr double kExact = 4503599627370496.0;  // 2^52
    constexpr double kNear = 67108864.0;           // 2^26: the scan's own rounding stays tiny
    const double d2x = (double)b2.x - b1.x, d2y = (double)b2.y - b1.y, dy = (double)b1.y - row;
    if (std::fabs(dy) * span >= kExact || std::fabs(d2y) * span >= kExact)
        return false;
    // As the scan's crossing: the products' common factor cancels exactly.
    const double t = -dy / d2y;
    const double x = (double)b1.x + t * d2x;
    if (!(std::fabs(x) < kNear) || std::abs(b1.x) >= kNear || std::abs(b2.x) >= kNear)
        return false;
    return std::fabs(x - std::floor(x) - 0.5) > 1e-6;
}
}  // namespace

bool CZandroEdgeTree::ClosestEdgeToLeftNear(LeftSearch& s) const
{
    // A crossing lies within its edge's box (an arc's, nearly): slack for both.
    constexpr double kSlack = 4.0;
    auto mayHold = [&](const CZandroRect& b) {
        return b.minY <= s.row && b.maxY >= s.row && b.maxX + kSlack >= s.best && b.minX - kSlack < s.limit;
    };
    // The children east first, so that the west ones mostly end left of what the east ones hold.
    for (CZandroEdgeTree* c : {m_pNE, m_pSE, m_pNW, m_pSW})
        if (c && mayHold(c->m_Box) && c->m_Box.SegX(s.probe, s.point))
            if (!c->ClosestEdgeToLeftNear(s))
                return false;
    // Whether the slot's crossing can be taken as found here (else the scan answers).
    auto visit = [&](std::size_t i) {
        const Slot& slot = m_Slots[i];
        if (!mayHold(slot.box) || !slot.box.SegX(s.probe, s.point))
            return true;
        CZandroEdge* e = slot.ln->Obj();
        if (!FirmLevelCrossing(e, s.row, s.span, s.limit))
            return false;
        CZandroDPt probe = s.probe;
        if (!e->IsClosestEdgeToLeft(probe, s.point) || probe.x < s.best)
            return true;
        if (probe.x > s.best) {
            s.best = probe.x;
            s.hits.clear();
        }
        s.hits.push_back({this, i, e});
        return true;
    };
    if (m_Slots.size() < kLeftOrderFrom) {
        for (std::size_t i = 0; i < m_Slots.size(); ++i)
            if (!visit(i))
                return false;
        return true;
    }
    // Ties are settled by slot index afterwards, so the order of the visits does not matter.
    const LeftOrder& order = LeftOrderOf();
    const auto end = std::partition_point(order.minX.begin(), order.minX.end(),
                                          [&](int x) { return (double)x - kSlack < s.limit; });
    for (std::size_t j = (std::size_t)(end - order.minX.begin()); j-- > 0;) {
        if ((double)order.reach[j] + kSlack < s.best)
            break;
        if (!visit(order.at[j]))
            return false;
    }
    return true;
}

const CZandroEdgeTree::LeftOrder& CZandroEdgeTree::LeftOrderOf() const
{
    if (const LeftOrder* made = m_pLeftOrder.p.load(std::memory_order_acquire))
        return *made;
    auto o = std::make_unique<LeftOrder>();
    const std::size_t n = m_Slots.size();
    o->at.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        o->at[i] = (std::uint32_t)i;
    std::stable_sort(o->at.begin(), o->at.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return m_Slots[a].box.minX < m_Slots[b].box.minX; });
    o->minX.resize(n);
    o->reach.resize(n);
    int reach = INT_MIN;
    for (std::size_t j = 0; j < n; ++j) {
        const CZandroRect& b = m_Slots[o->at[j]].box;
        o->minX[j] = b.minX;
        reach = std::max(reach, b.maxX);
        o->reach[j] = reach;
    }
    LeftOrder* first = nullptr;
    if (m_pLeftOrder.p.compare_exchange_strong(first, o.get(), std::memory_order_acq_rel, std::memory_order_acquire))
        return *o.release();
    return *first;
}

CZandroEdge* CZandroEdgeTree::ClosestEdgeToLeft(CZandroDPt& probe, const CZandroDPt& point)
{
    assert(SlotsMatch());
    // From a whole-unit start on a whole-unit row, where every box the line meets holds the
    // row's y itself; the scan answers anything else.
    constexpr double kNear = 67108864.0;
    if (!IsRoot() || probe.y != point.y || probe.x != std::floor(probe.x) || point.y != std::floor(point.y) ||
        !(std::fabs(probe.x) < kNear && std::fabs(point.x) < kNear && std::fabs(point.y) < kNear) ||
        !(point.x - probe.x > 16.0))
        return ClosestEdgeToLeftScan(probe, point);
    LeftSearch s;
    s.probe = probe;
    s.point = point;
    s.row = (int)point.y;
    s.span = (double)ZRound(point.x) - probe.x;
    s.limit = point.x - 10.0;
    s.best = probe.x;
    if (!ClosestEdgeToLeftNear(s))
        return ClosestEdgeToLeftScan(probe, point);
    if (s.hits.empty())
        return nullptr;
    // Of the edges crossing there, the first the scan meets: a node's own edges in order, then
    // its quarters NE, NW, SW, SE.
    auto path = [](const CZandroEdgeTree* n) {
        std::vector<int> r;
        for (; n->m_pParent; n = n->m_pParent) {
            const CZandroEdgeTree* p = n->m_pParent;
            r.push_back(n == p->m_pNE ? 0 : n == p->m_pNW ? 1 : n == p->m_pSW ? 2 : 3);
        }
        std::reverse(r.begin(), r.end());
        return r;
    };
    const LeftSearch::Hit* first = &s.hits.front();
    for (const LeftSearch::Hit& h : s.hits) {
        if (h.node == first->node) {
            if (h.slot < first->slot)
                first = &h;
            continue;
        }
        const std::vector<int> a = path(h.node), b = path(first->node);
        if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end()))
            first = &h;
    }
    probe.x = s.best;
    return first->edge;
}

// ================================================================ bulk edits

template <class Keep>
void CZandroEdgeTree::DeleteEdgesWhere(Keep keep)
{
    DeleteOwnEdgesWhere(keep);
    for (int i = 0; i < 4; ++i)
        if (CZandroEdgeTree* c = Child(i))
            c->DeleteEdgesWhere(keep);
}

template <class Keep>
void CZandroEdgeTree::DeleteOwnEdgesWhere(Keep keep)
{
    CZandroEdgeTree* root = GetRoot();
    const bool leave = Root().leaveNodes == 2;
    CZandroNodeTree* nodes = root->m_pNodeTree;
    // The slots follow the list, so reading them in order visits the list's entries in turn:
    // the kept slots move down over the dropped ones in one pass instead of an erase each.
    assert(SlotsMatch());
    const std::size_t n = m_Slots.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        LN* ln = m_Slots[i].ln;
        CZandroEdge* e = ln->Obj();
        if (keep(e)) {
            if (kept != i)
                m_Slots[kept] = m_Slots[i];
            ++kept;
            continue;
        }
        if (Index())
            Index()->Erase(e);
        m_Edges.Remove(ln);
        DropEntry(ln, e);
        CountEdges(-1);
        NoteRemoved(e);
        e->SetTreeNode(nullptr);
        if (leave)
            e->RemoveFromNodes();
        else
            e->DeletingEdge(nodes);
        delete e;
    }
    if (kept != n) {
        m_Slots.Truncate(kept);
        m_pLeftOrder.reset();
        if (m_pStrips)
            StripsBuild();
    }
}

void CZandroEdgeTree::Delete0CntEdges()
{
    DeleteEdgesWhere([](CZandroEdge* e) { return e->GetCount() != 0; });
}
void CZandroEdgeTree::DeleteNonBoundaryEdges()
{
    DeleteEdgesWhere([](CZandroEdge* e) { return e->IsResult(); });
}
void CZandroEdgeTree::DeleteNonIntersectBoundary()
{
    DeleteEdgesWhere([](CZandroEdge* e) { return e->IsIntersectResult(); });
}
void CZandroEdgeTree::DeleteNonLoopEdges()
{
    DeleteEdgesWhere([](CZandroEdge* e) { return e->IsLoopResult(); });
}
void CZandroEdgeTree::DeleteNonSplitEdges()
{
    DeleteEdgesWhere([](CZandroEdge* e) { return e->IsSplitResult(); });
}
void CZandroEdgeTree::DeleteNonXORBoundaryEdges()
{
    Root().regionsUnset = false;
    DeleteEdgesWhere([](CZandroEdge* e) {
        const XOR_Edge x = e->IsXORResult();
        if (x == XOR_REVERSE) {
            e->ReverseDir();
            e->SetRegion(0);
        }
        return x != XOR_NONE;
    });
}

int CZandroEdgeTree::ResetRegions()
{
    for (LN* ln = m_Edges.GetStart(); ln; ln = m_Edges.GetNext(ln))
        ln->Obj()->ResetRegion();
    int n = m_Edges.GetCount();
    for (int i = 0; i < 4; ++i)
        if (Child(i))
            n += Child(i)->ResetRegions();
    return n;
}

void CZandroEdgeTree::ResetToBoundaryEdgeCount()
{
    for (LN* ln = m_Edges.GetStart(); ln; ln = m_Edges.GetNext(ln))
        ln->Obj()->SetCount(1);
    for (int i = 0; i < 4; ++i)
        if (Child(i))
            Child(i)->ResetToBoundaryEdgeCount();
}

void CZandroEdgeTree::SetMarks(bool v)
{
    m_bSearched = v;
    m_bNamedSearched = v;
    for (LN* ln = m_Edges.GetStart(); ln; ln = m_Edges.GetNext(ln))
        ln->Obj()->SetMark(v);
    for (int i = 0; i < 4; ++i)
        if (Child(i))
            Child(i)->SetMarks(v);
}

void CZandroEdgeTree::ClearMark()
{
    m_bSearched = false;
    m_bNamedSearched = false;
    for (int i = 0; i < 4; ++i)
        if (Child(i))
            Child(i)->ClearMark();
}

bool CZandroEdgeTree::FewerEdgesThan(long long& left) const
{
    left -= m_Edges.GetCount();
    if (left <= 0)
        return false;
    for (const CZandroEdgeTree* c : {m_pNW, m_pSW, m_pNE, m_pSE})
        if (c && !c->FewerEdgesThan(left))
            return false;
    return true;
}

void CZandroEdgeTree::Parts(int levels, std::vector<CZandroEdgeTree*>& own, std::vector<CZandroEdgeTree*>& whole)
{
    if (levels == 0) {
        whole.push_back(this);
        return;
    }
    own.push_back(this);
    for (CZandroEdgeTree* c : {m_pNE, m_pNW, m_pSE, m_pSW})
        if (c)
            c->Parts(levels - 1, own, whole);
}
