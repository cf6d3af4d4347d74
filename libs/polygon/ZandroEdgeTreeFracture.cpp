// Intersection and fracture of the edge graph: every two edges that cross, touch or pass
// closer than 10 units are made to meet at a shared node.
#include <algorithm>
#include <atomic>
#include <cassert>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <list>
#include <map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "libs/polygon/ZandroEdgeIndex.h"
#include "libs/polygon/ZandroEdgeTree.h"
#include "libs/polygon/ZandroFail.h"
#include "libs/polygon/ZandroGeom.h"
#include "libs/polygon/ZandroThreads.h"

namespace {
using LN = CZandroEdgeTree::LN;

}  // namespace

bool CZandroEdgeTree::CollapseTriangle(CZandroNode* nodes[3])
{
    if (!nodes[0] || !nodes[1] || !nodes[2])
        return false;
    const CZandroDPt p0 = nodes[0]->GetPt(), p1 = nodes[1]->GetPt(), p2 = nodes[2]->GetPt();
    const CZandroDPt c((p0.x + p1.x + p2.x) / 3.0, (p0.y + p1.y + p2.y) / 3.0);
    const double d0 = p0.DDistSq(c), d1 = p1.DDistSq(c), d2 = p2.DDistSq(c);
    if (ZandroAboutLE(d0, 400.0) && ZandroAboutLE(d1, 400.0) && ZandroAboutLE(d2, 400.0)) {
        const int close = (ZandroAboutLE(d0, 100.0) ? 1 : 0) + (ZandroAboutLE(d1, 100.0) ? 1 : 0) +
            (ZandroAboutLE(d2, 100.0) ? 1 : 0);
        if (close >= 2)
            return true;
    }
    const double d01 = p0.DDistSq(p1), d02 = p0.DDistSq(p2), d12 = p1.DDistSq(p2);
    if (!ZandroAboutLE(d01, 400.0)) {
        if (!ZandroAboutLE(d02, 400.0)) {
            if (!ZandroAboutLE(d12, 400.0))
                return false;
            CZandroNode* n2 = nodes[2];
            CZandroNode* n1 = nodes[1];
            nodes[0] = n2;
            nodes[1] = n1;
            nodes[2] = nullptr;
            return true;
        }
        nodes[1] = nodes[2];
        nodes[2] = nullptr;
        return true;
    }
    nodes[2] = nullptr;
    return true;
}

bool CZandroEdgeTree::IsSmallTriangle(CZandroEdge* const a[], CZandroEdge* const b[], CZandroNode* nodes[3])
{
    if (!a[0] || !b[0] || a[0]->IsArc() || b[0]->IsArc() || a[2] || b[2])
        return false;
    const bool aCut = a[1] != nullptr, bCut = b[1] != nullptr;
    if (aCut == bCut)
        return false;
    CZandroEdge* X = aCut ? a[0] : b[0];
    CZandroEdge* P = aCut ? a[1] : b[1];
    if (P->IsArc())
        return false;
    if (X->GetEnd() == P->GetStart()) {
        nodes[0] = X->GetStart(), nodes[1] = X->GetEnd(), nodes[2] = P->GetEnd();
    } else if (P->GetEnd() == X->GetStart()) {
        nodes[0] = P->GetStart(), nodes[1] = P->GetEnd(), nodes[2] = X->GetEnd();
    } else if (X->GetEnd() == P->GetEnd()) {
        nodes[0] = P->GetStart(), nodes[1] = P->GetEnd(), nodes[2] = X->GetStart();
    } else if (X->GetStart() == P->GetStart()) {
        nodes[0] = X->GetEnd(), nodes[1] = X->GetStart(), nodes[2] = P->GetEnd();
    } else {
        return false;
    }
    return CollapseTriangle(nodes);
}

void CZandroEdgeTree::MergeTriangle(CZandroNode* nodes[3])
{
    CZandroNodeTree* tree = GetRoot()->m_pNodeTree;
    if (!tree || !nodes[0] || !nodes[1] || nodes[0] == nodes[1])
        return;
    if (nodes[2] && nodes[2] != nodes[0] && nodes[2] != nodes[1])
        nodes[0]->MergeNode(nodes[1], nodes[2], tree);
    else
        nodes[0]->MergeNode(nodes[1], tree);
}

// In line: most tries end at Intersect's answer or at a corner the two edges share, and only a
// node off an edge's ends goes on to the cut.
[[gnu::always_inline]] inline int CZandroEdgeTree::FractureWith(CZandroEdge*& e, LN* ln, std::size_t slot,
                                                                CZandroEdge** keep)
{
    CZandroEdge* f = ln->Obj();
    // Intersect fills all six when it finds any, the n nodes it found first and the rest empty:
    // most tries find one (the corner of two neighbours), so only those are read.
    CZandroNode* found[6];
    // A slot's try comes from the slot scan, which made Intersect's first test on the slot's copy
    // of f's fuzzy box against e's box.
    CZandroNodeTree* const tree = m_pRoot->m_pNodeTree;
    const int n =
        slot != (std::size_t)-1 ? f->IntersectMeetingOrShared(*e, tree, found) : f->Intersect(*e, tree, found);
    if (n <= 0) {
        // A node the two share is an end of both and cuts neither.
        if (n < 0)
            found[0]->ClearCalc();
        return 0;
    }
    // A node at an edge's own end cannot cut it (most finds: the corner of two neighbours), so
    // only an edge with a node off its ends is split.
    // Without branches on the ends: the tests are cheaper than the jumps.
    const CZandroNode *es = e->GetStart(), *ee = e->GetEnd(), *fs = f->GetStart(), *fe = f->GetEnd();
    bool inner = false;
    for (int k = 0; k < n; ++k) {
        CZandroNode* x = found[k];
        x->ClearCalc();
        inner |= ((x != es) & (x != ee)) | ((x != fs) & (x != fe));
    }
    if (!inner)
        return 0;
    return CutAt(e, ln, slot, keep, found);
}

int CZandroEdgeTree::CutAt(CZandroEdge*& e, LN* ln, std::size_t slot, CZandroEdge** keep, CZandroNode* const found[6])
{
    CZandroEdgeTree* root = GetRoot();
    CZandroEdge* f = ln->Obj();
    bool eInner = false, fInner = false;
    for (int k = 0; k < 6; ++k)
        if (const CZandroNode* x = found[k]) {
            eInner = eInner || (x != e->GetStart() && x != e->GetEnd());
            fInner = fInner || (x != f->GetStart() && x != f->GetEnd());
        }
    CZandroEdge* ePieces[8] = {e};
    CZandroEdge* fPieces[8] = {f};
    const bool eCut = eInner && e->OrderAndSplit(6, found, ePieces + 1);
    const bool fCut = fInner && f->OrderAndSplit(6, found, fPieces + 1);
    if (!eCut && !fCut)
        return 0;
    int result = kFracCut;
    CZandroNode* tri[3] = {};
    bool collapse = false;
    if (!e->IsArc() && !f->IsArc() && !ePieces[2] && !fPieces[2])
        collapse = IsSmallTriangle(ePieces, fPieces, tri);
    if (fCut) {
        // f leaves this node; the entry after it moves up to its place.
        TakeOutEntry(ln, slot, f);
        f->SetTreeNode(nullptr);
        root->AddEdge(fPieces);
        result |= kFracLeft;
    }
    // A queued e (a piece being cut further) stays where it is in the queue.
    const bool queued = e->m_Queued.on;
    if (eCut) {
        if (keep && !collapse) {
            for (int i = 0; i < 8; ++i)
                keep[i] = ePieces[i];
            result |= kFracPieces;
        }
        root->AddEdge(queued ? ePieces + 1 : ePieces);
        e = nullptr;
    }
    if (collapse) {
        if (e && !queued)
            root->AddEdge(e);
        e = nullptr;
        MergeTriangle(tri);
        result |= kFracMerged;
    }
    return result;
}

CZandroRequeueCutPieces::CZandroRequeueCutPieces() { ++ZandroThisThread().requeueCut; }
CZandroRequeueCutPieces::~CZandroRequeueCutPieces() { --ZandroThisThread().requeueCut; }
bool CZandroRequeueCutPieces::Active() { return ZandroThisThread().requeueCut > 0; }

void CZandroEdgeTree::CutThroughRest(const CZandroEdge* const keep[], std::vector<NearEdge>& cands, std::size_t next)
{
    // The pieces in order along the cut edge. A straight edge's pieces are also found by where
    // their starts fall along it, while those positions keep rising.
    std::list<CZandroEdge*> pieces;
    for (int i = 0; i < 8 && keep[i]; ++i)
        pieces.push_back(const_cast<CZandroEdge*>(keep[i]));
    const CZandroEdge* first = pieces.front();
    bool ordered = !first->IsArc();
    const CZandroDPt s = first->GetStart()->GetPt();
    CZandroDPt dir = pieces.back()->GetEnd()->GetPt() - s;
    const double len = std::sqrt(dir.x * dir.x + dir.y * dir.y);
    if (!(len > 1.0))
        ordered = false;
    else
        dir = CZandroDPt(dir.x / len, dir.y / len);
    auto along = [&](const CZandroDPt& p) { return (p.x - s.x) * dir.x + (p.y - s.y) * dir.y; };
    std::map<double, std::list<CZandroEdge*>::iterator> at;
    // Lists the pieces from it up to (not including) end, which lie between the listed pieces
    // before and after them; false when their starts do not rise.
    auto place = [&](std::list<CZandroEdge*>::iterator it, std::list<CZandroEdge*>::iterator end) {
        double last = -HUGE_VAL;
        if (it != pieces.begin())
            last = along((*std::prev(it))->GetStart()->GetPt());
        const double limit = end == pieces.end() ? HUGE_VAL : along((*end)->GetStart()->GetPt());
        for (; it != end; ++it) {
            const double t = along((*it)->GetStart()->GetPt());
            if (!(t > last && t < limit))
                return false;
            at.emplace(t, it);
            last = t;
        }
        return true;
    };
    if (ordered)
        ordered = place(pieces.begin(), pieces.end());
    std::vector<std::list<CZandroEdge*>::iterator> near;
    for (std::size_t i = next; i < cands.size(); ++i) {
        NearEdge& c = cands[i];
        if (!c.ln)
            continue;
        CZandroEdge* f = c.ln->Obj();
        const CZandroRect& fFuzzy = f->FuzzyBBox();
        near.clear();
        if (ordered) {
            double lo = 0.0, hi = 0.0;
            const CZandroDPt corners[4] = {CZandroDPt(fFuzzy.minX, fFuzzy.minY), CZandroDPt(fFuzzy.maxX, fFuzzy.minY),
                                           CZandroDPt(fFuzzy.minX, fFuzzy.maxY), CZandroDPt(fFuzzy.maxX, fFuzzy.maxY)};
            for (int k = 0; k < 4; ++k) {
                const double t = along(corners[k]);
                lo = k == 0 ? t : std::min(lo, t);
                hi = k == 0 ? t : std::max(hi, t);
            }
            auto it = at.upper_bound(lo - 1.0);
            if (it != at.begin())
                --it;
            for (; it != at.end() && it->first <= hi + 1.0; ++it)
                near.push_back(it->second);
        } else {
            for (auto it = pieces.begin(); it != pieces.end(); ++it)
                near.push_back(it);
        }
        for (std::list<CZandroEdge*>::iterator it : near) {
            CZandroEdge* p = *it;
            const CZandroRect pBox = p->BBox(), pFuzzy = p->FuzzyBBox();
            CZandroEdgeTree* x = c.node;
            if (!fFuzzy.Intersect(pBox) || !x->m_Box.Intersect(pFuzzy) || !pBox.IsCloserThan(x->m_Box, 10) ||
                f->FarFrom(*p))
                continue;
            CZandroEdge* cut[8] = {};
            const int k = x->FractureWith(p, c.ln, (std::size_t)-1, cut);
            if (k & kFracMerged)
                return;  // nodes merged: the candidates may have changed; the queue has the pieces
            if (k & kFracPieces) {
                auto after = std::next(it);
                for (int j = 1; j < 8 && cut[j]; ++j)
                    pieces.insert(after, cut[j]);
                if (ordered)
                    ordered = place(std::next(it), after);
                if (!ordered)
                    at.clear();
            }
            if (k & kFracLeft) {
                c.ln = nullptr;  // f left the tree for the queue
                break;
            }
        }
    }
}

// The first slot at or after i whose box meets near, e's box grown by 10 (m_Slots.size() when
// none): the same test CZandroEdge::Intersect starts with, f's fuzzy box against e's box, on the
// kept copy of f's box.
inline std::size_t CZandroEdgeTree::NextNearSlot(const CZandroRect& near, std::size_t i) const
{
    // The four sides tested without a branch each: whether a box meets near is as good as a coin
    // toss side by side, so a chain of && mispredicts where one test a slot does not.
    const Slot* const slots = m_Slots.data();
    const std::size_t n = m_Slots.size();
    const int x0 = near.minX, y0 = near.minY, x1 = near.maxX, y1 = near.maxY;
#if defined(__SSE2__)
    // A box (minX, minY, maxX, maxY) misses near when a side lies above hi or below lo; the
    // sides that cannot miss compare with the ends of int. One slot a step, one branch a slot:
    // two a step saved instructions but lost as much again to the less predictable exit.
    static_assert(sizeof(CZandroRect) == 16 && offsetof(Slot, box) == 0);
    const __m128i hi = _mm_setr_epi32(x1, y1, INT_MAX, INT_MAX);
    const __m128i lo = _mm_setr_epi32(INT_MIN, INT_MIN, x0, y0);
    const auto miss = [&](std::size_t k) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&slots[k].box));
        return _mm_or_si128(_mm_cmpgt_epi32(b, hi), _mm_cmpgt_epi32(lo, b));
    };
    for (; i < n; ++i)
        if (_mm_movemask_epi8(miss(i)) == 0)
            break;
    return i;
#else
    for (; i < n; ++i) {
        const CZandroRect& b = slots[i].box;
        if ((b.minX <= x1) & (b.maxX >= x0) & (b.minY <= y1) & (b.maxY >= y0))
            break;
    }
    return i;
#endif
}

bool CZandroEdgeTree::IntersectToSelf(CZandroEdge*& e)
{
    if (m_Edges.IsEmpty() || !e || !e->FuzzyBBox().Intersect(m_Box))
        return false;
    const CZandroRect eBox = e->BBox(), near = Grown(eBox);
    return CrossSlots(e, eBox, near, m_pStrips ? 0 : NextNearSlot(near, 0));
}

// In line: the crossing walk calls it for every node holding a candidate, most often for one try.
[[gnu::always_inline]] inline bool CZandroEdgeTree::CrossSlots(CZandroEdge*& e, const CZandroRect& eBox,
                                                               const CZandroRect& near, std::size_t first)
{
    assert(SlotsMatch());
    bool result = false;
    // Tries the candidate at i and steps past it unless it is still to be tried; false once e is
    // used up.
    const auto TryAt = [&](std::size_t& i) {
        const int k = FractureWith(e, m_Slots[i].ln, i);
        if (k & kFracCut)
            result = true;
        if (!(k & kFracLeft))
            ++i;
        return e != nullptr;
    };
    if (m_pStrips) {
        // The same candidates in the same order as the plain scan below; the strips follow
        // every change FractureWith makes to the slots.
        int x0, x1, y0, y1;
        StripRange(eBox, x0, x1, y0, y1);
        for (std::size_t i = first;;) {
            i = StripsNext(i, x0, x1, y0, y1);
            if (i >= m_Slots.size())
                break;
            if (!m_Slots[i].box.Intersect(near)) {
                ++i;
                continue;
            }
            if (!TryAt(i))
                return true;
        }
        return result;
    }
    // The slots change only in FractureWith, so the scan to the next candidate runs on its own.
    for (std::size_t i = first; i < m_Slots.size(); i = NextNearSlot(near, i))
        if (!TryAt(i))
            return true;
    return result;
}

inline int CZandroEdgeTree::ChildIndex(const CZandroEdgeTree* c) const
{
    return c == m_pNE ? 0 : c == m_pNW ? 1 : c == m_pSE ? 2 : 3;
}

inline CZandroEdgeTree* CZandroEdgeTree::NearChild(const CZandroRect& grown, int from) const
{
    // The children come four or none. A box that meets this node's box meets a quarter when it
    // reaches past the quarter's inner sides: the split lines tell, without the children's boxes.
    if (!m_pNE)
        return nullptr;
    // The east and north quarters start one past the split, saturated.
    const bool east = grown.maxX > m_SplitX || grown.maxX == INT_MAX, west = grown.minX <= m_SplitX;
    const bool north = grown.maxY > m_SplitY || grown.maxY == INT_MAX, south = grown.minY <= m_SplitY;
    assert((east && north) == grown.Intersect(m_pNE->m_Box) && (west && north) == grown.Intersect(m_pNW->m_Box));
    assert((east && south) == grown.Intersect(m_pSE->m_Box) && (west && south) == grown.Intersect(m_pSW->m_Box));
    switch (from) {
    case 0:
        if (east && north)
            return m_pNE;
        [[fallthrough]];
    case 1:
        if (west && north)
            return m_pNW;
        [[fallthrough]];
    case 2:
        if (east && south)
            return m_pSE;
        [[fallthrough]];
    case 3:
        if (west && south)
            return m_pSW;
        [[fallthrough]];
    default:
        return nullptr;
    }
}

bool CZandroEdgeTree::AddEdgeWithIntersect(CZandroEdge*& e)
{
    if (IsRoot() && Root().ownIndex)
        return AddEdgeWithIntersectIndexed(e);
    if (!e)
        return false;
    // Every node whose box is closer than 10 to e's box, each before its children and the
    // children in quarter order, walked along the parent links: the node's own edges are tried
    // when e's fuzzy box meets the node. On the way back up e is placed in the first node that
    // holds its fuzzy box. A cut or a merge uses e up (its pieces are queued) and ends the walk.
    // Placed below this node, or in an empty level below it, counts as a change.
    // e's box keeps its place while e lives; grown by 10 (saturated, which keeps every
    // comparison) it meets the boxes e is closer than 10 to.
    const CZandroRect eBox = e->BBox(), eFuzzy = e->FuzzyBBox();
    const auto sat = [](long long v) { return CZandroPt::SatInt(v); };
    const CZandroRect near(sat((long long)eBox.minX - 10), sat((long long)eBox.minY - 10),
                           sat((long long)eBox.maxX + 10), sat((long long)eBox.maxY + 10));
    if (!near.Intersect(m_Box))
        return false;
    // Every node the walk reaches meets near (NearChild relies on it), so when the fuzzy box is
    // near (as ReCalcBBox makes it) the node's own test of it is known to pass.
    const bool fuzzyIsNear = eFuzzy == near;
    bool r = false;
    CZandroEdgeTree* t = this;
    for (;;) {
        if (!t->m_Edges.IsEmpty() && (fuzzyIsNear || eFuzzy.Intersect(t->m_Box)) && t->SlotsMayMeet(eBox)) {
            const std::size_t i = t->m_pStrips ? 0 : t->NextNearSlot(near, 0);
            if (i < t->m_Slots.size() && t->CrossSlots(e, eBox, near, i))
                r = true;
            if (!e)
                return true;
        }
        if (CZandroEdgeTree* c = t->NearChild(near, 0)) {
            t = c;
            continue;
        }
        for (;;) {
            if (t->m_Box.Contains(eFuzzy)) {
                const bool below = t != this || (t->HasNamedChildren() && t->QuadHolding(eFuzzy) >= 0);
                t->Add(e);
                e = nullptr;
                return r || below;
            }
            if (t == this)
                return r;
            CZandroEdgeTree* p = t->m_pParent;
            if (CZandroEdgeTree* c = p->NearChild(near, p->ChildIndex(t) + 1)) {
                t = c;
                break;
            }
            t = p;
        }
    }
}

CZandroEdgeTree::LineReach::LineReach(const CZandroEdge& e)
{
    if (e.IsArc() || !e.GetStart() || !e.GetEnd())
        return;
    const CZandroDPt a = e.GetStart()->GetPt(), b = e.GetEnd()->GetPt();
    ax = a.x, ay = a.y, dx = b.x - a.x, dy = b.y - a.y;
    ll = dx * dx + dy * dy;
    const double l = std::sqrt(ll);
    // Two edges are surely apart from 48 on; the rest is room for an arc's ring sector, which
    // may stand a little outside the arc's box, and for rounding.
    constexpr double kReachApart = 128.0;
    gap = kReachApart * l;
    line = l > 1.0 && std::isfinite(l);
}

bool CZandroEdgeTree::LineReach::Beyond(const CZandroRect& b) const
{
    if (!line)
        return false;
    int above = 0, below = 0, before = 0, after = 0;
    for (const double x : {(double)b.minX, (double)b.maxX})
        for (const double y : {(double)b.minY, (double)b.maxY}) {
            const double h = dx * (y - ay) - dy * (x - ax), t = dx * (x - ax) + dy * (y - ay);
            above += h > gap, below += h < -gap, before += t < -gap, after += t - ll > gap;
        }
    return above == 4 || below == 4 || before == 4 || after == 4;
}

void CZandroEdgeTree::GatherNear(const CZandroEdge& e, const CZandroRect& eBox, const CZandroRect& eFuzzy,
                                 const LineReach& reach, std::vector<NearEdge>& out)
{
    if (!m_bListed && !m_Slots.empty() && eFuzzy.Intersect(m_Box) && SlotsMayMeet(eBox))
        for (std::size_t i = 0; i < m_Slots.size(); ++i)
            if (m_Slots[i].box.Intersect(eFuzzy) && !m_Slots[i].ln->Obj()->FarFrom(e) &&
                !m_Slots[i].ln->Obj()->ApartFrom(e))
                out.push_back({m_Path[0], m_Path[1], m_nLevel, i, this, m_Slots[i].ln});
    for (int i = 0; i < 4; ++i)
        if (CZandroEdgeTree* c = Child(i); c && eBox.IsCloserThan(c->m_Box, 10) && !reach.Beyond(c->m_Box))
            c->GatherNear(e, eBox, eFuzzy, reach, out);
}

bool CZandroEdgeTree::AddEdgeWithIntersectIndexed(CZandroEdge*& e)
{
    if (!e || !e->BBox().IsCloserThan(m_Box, 10))
        return false;
    // The edges the tree search would try, in its order: a node's own edges before its
    // children's, the children in quarter order, each node's edges in list order. The search
    // visits a node when e's box is closer than 10 to it and tries the node's edges when e's
    // fuzzy box meets it; both hold for every node above one that passes. Of the listed nodes'
    // edges, one the index leaves out lies too far from e to meet it; edges that Intersect
    // turns down at its first tests are left out at once.
    const CZandroRect eBox = e->BBox(), eFuzzy = e->FuzzyBBox();
    std::vector<NearEdge> cands;
    GatherNear(*e, eBox, eFuzzy, LineReach(*e), cands);
    std::vector<const CZandroEdgeIndex::Entry*> near;
    Root().ownIndex->Query(*e, near);
    for (const CZandroEdgeIndex::Entry* en : near) {
        CZandroEdgeTree* x = en->node;
        if (!en->fuzzy.Intersect(eBox) || !x->m_Box.Intersect(eFuzzy) || !eBox.IsCloserThan(x->m_Box, 10) ||
            en->edge->FarFrom(*e) || en->edge->ApartFrom(*e))
            continue;
        cands.push_back({x->m_Path[0], x->m_Path[1], x->m_nLevel, en->seq, x, en->ln});
    }
    // A node's edges all come from the index or all from its list, so the orders never mix.
    std::sort(cands.begin(), cands.end(), [](const NearEdge& a, const NearEdge& b) {
        if (a.p0 != b.p0)
            return a.p0 < b.p0;
        if (a.p1 != b.p1)
            return a.p1 < b.p1;
        if (a.level != b.level)
            return a.level < b.level;
        return a.order < b.order;
    });
    bool r = false;
    const bool requeue = CZandroRequeueCutPieces::Active();
    for (std::size_t i = 0; i < cands.size(); ++i) {
        CZandroEdge* keep[8] = {};
        const bool many = !requeue && cands.size() - i > kCutThroughFrom;
        const int k = cands[i].node->FractureWith(e, cands[i].ln, (std::size_t)-1, many ? keep : nullptr);
        if (k & kFracCut)
            r = true;
        if (k & kFracPieces)
            CutThroughRest(keep, cands, i + 1);
        if (!e)
            return true;
    }
    if (!m_Box.Contains(eFuzzy))
        return r;
    // The search places e in the deepest node on its way that holds e's fuzzy box.
    CZandroEdgeTree* t = this;
    for (bool down = true; down;) {
        down = false;
        for (int i = 0; i < 4 && !down; ++i)
            if (CZandroEdgeTree* c = t->Child(i); c && c->m_Box.Contains(eFuzzy)) {
                t = c;
                down = true;
            }
    }
    if (t->HasNamedChildren() && t->QuadHolding(eFuzzy) >= 0)
        r = true;
    t->Add(e);
    e = nullptr;
    return r;
}

CZandroNode* CZandroEdgeTree::GetCommonNode()
{
    EdgeList* pending = GetEdgeList(false);
    if (!pending || pending->IsEmpty())
        return nullptr;
    CZandroEdge* head = pending->GetStart()->Obj();
    CZandroNode* A = head->GetStart();
    CZandroNode* B = head->GetEnd();
    int ta = 0, tb = 0;
    for (LN* ln = pending->GetNext(pending->GetStart()); ln; ln = pending->GetNext(ln)) {
        CZandroEdge* g = ln->Obj();
        for (CZandroNode* end : {g->GetStart(), g->GetEnd()}) {
            if (end == A)
                ++ta;
            if (end == B)
                ++tb;
        }
    }
    const int need = pending->GetCount() - 1;
    if (ta >= need)
        return A;
    if (tb >= need)
        return B;
    return nullptr;
}

bool CZandroEdgeTree::LoadArray(int& m1, CZandroPt record[])
{
    EdgeList* pending = GetEdgeList(false);
    const int m = pending ? pending->GetCount() : 0;
    if (m1 == 0) {
        if (m < 4 || m > 8)
            return false;
        m1 = m + 1;
    } else if (m + 1 != m1) {
        return false;
    }
    CZandroNode* common = GetCommonNode();
    if (!common)
        return false;
    record[0] = common->GetPEPt();
    int i = 1;
    for (LN* ln = pending->GetStart(); ln && i < 9; ln = pending->GetNext(ln), ++i) {
        CZandroEdge* g = ln->Obj();
        record[i] = (g->GetStart() == common ? g->GetEnd() : g->GetStart())->GetPEPt();
    }
    return true;
}

bool CZandroEdgeTree::Check0ToN(int& state, int& m1, CZandroPt A[], CZandroPt B[])
{
    auto near3 = [](const CZandroPt& a, const CZandroPt& b) {
        return std::abs(a.x - b.x) < 3 && std::abs(a.y - b.y) < 3;
    };
    if (state == 0) {
        m1 = 0;
        if (LoadArray(m1, A))
            state = 1;
        return false;
    }
    if (state == 1) {
        if (LoadArray(m1, B)) {
            if (near3(B[0], A[0]))
                return true;
            state = 2;
            return false;
        }
        state = 0;
        return false;
    }
    CZandroPt C[9];
    if (LoadArray(m1, C)) {
        if (near3(C[0], A[0]) || near3(C[0], B[0]))
            return true;
        ++state;
        return false;
    }
    state = 0;
    return false;
}

bool CZandroEdgeTree::Fix0ToN(const CZandroPt& p)
{
    EdgeList* pending = GetEdgeList(false);
    CZandroNodeTree* tree = GetRoot()->m_pNodeTree;
    CZandroNode* common = GetCommonNode();
    if (!pending || !tree || !common)
        return false;
    CZandroNode* n = tree->FindOrCreateTol(CZandroDPt(p));
    if (n == common) {
        CZandroEdge* longest = nullptr;
        double best = -1.0;
        for (LN* ln = pending->GetStart(); ln; ln = pending->GetNext(ln)) {
            const double len = ln->Obj()->Length();
            if (len > best) {
                best = len;
                longest = ln->Obj();
            }
        }
        if (!longest)
            return false;
        const CZandroDPt q =
            longest->GetStart() == common ? longest->GetPointDistFromSt(15.0) : longest->GetPointDistFromEnd(15.0);
        n = tree->FindOrCreateTol(q);
    }
    if (!n || n == common)
        return false;
    struct Item {
        CZandroEdge* e;
        double d;
    };
    std::vector<Item> items;
    long long total = 0;
    for (LN* ln = pending->GetStart(); ln; ln = pending->GetNext(ln)) {
        CZandroDPt cl;
        items.push_back({ln->Obj(), ln->Obj()->DDist(n->GetPt(), cl)});
        total += ln->Obj()->GetCount();
    }
    if (total % 2 != 0)
        return false;
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.d < b.d - kZandroEps; });
    long long run = 0;
    size_t k = 0;
    bool reached = false;
    for (; k < items.size(); ++k) {
        run += items[k].e->GetCount();
        if (run == total / 2) {
            reached = true;
            ++k;
            break;
        }
    }
    if (!reached || k == 0)
        return false;
    bool outgoing = items[0].e->GetStart() == common;
    long long net = 0;
    CZandroEdge* last = nullptr;
    for (size_t i = 0; i < k; ++i) {
        CZandroEdge* g = items[i].e;
        const bool out = g->GetStart() == common;
        if (out)
            g->ResetStart(n, g->GetRadius());
        else
            g->ResetEnd(n, g->GetRadius());
        if (i == 0)
            net = g->GetCount();
        else
            net += (out == outgoing) ? g->GetCount() : -g->GetCount();
        last = g;
    }
    if (last && last->GetCount() < 0)
        outgoing = !outgoing;
    CZandroEdge* join = outgoing ? new CZandroEdge(common, n) : new CZandroEdge(n, common);
    join->SetCount((int)std::clamp<long long>(net, INT_MIN + 11, INT_MAX));
    AddEdge(join);
    return true;
}

void CZandroEdgeTree::Resolve2EdgeFlipFlop()
{
    EdgeList* pending = GetEdgeList(false);
    if (!pending || pending->GetCount() < 2)
        return;
    CZandroEdge* e1 = pending->GetLast()->Obj();
    CZandroEdge* e2 = pending->GetPrev(pending->GetLast())->Obj();
    const bool ss = e2->GetStart() == e1->GetStart() || e2->GetStart() == e1->GetEnd();
    const bool es = e2->GetEnd() == e1->GetStart() || e2->GetEnd() == e1->GetEnd();
    if (ss == es)
        return;  // none or both shared
    CZandroNode* nodes[3] = {e1->GetStart(), e1->GetEnd(), ss ? e2->GetEnd() : e2->GetStart()};
    if (CollapseTriangle(nodes))
        MergeTriangle(nodes);
}

void CZandroEdgeTree::Resolve3EdgeFlipFlop()
{
    EdgeList* pending = GetEdgeList(false);
    if (!pending)
        return;
    for (LN* ln = pending->GetLast(); ln; ln = pending->GetPrev(ln)) {
        CZandroEdge* e = ln->Obj();
        bool reversed = false;
        CZandroEdge* d = e->FindDup(reversed);
        if (!d)
            continue;
        pending->Remove(ln);
        e->m_Queued.on = false;
        e->SetTreeNode(nullptr);
        DeleteDuplciate(e, *d, reversed);
        Resolve2EdgeFlipFlop();
        return;
    }
}

bool CZandroEdgeTree::IntersectEdges(bool dropZeroCount)
{
    CZandroEdgeTree* root = GetRoot();
    if (root != this)
        return root->IntersectEdges(dropZeroCount);
    EdgeList* pending = Root().pending;
    if (!pending)
        return false;
    int minimum = INT_MAX, stall = 0, state = 0, m1 = 0;
    // A search for a three-edge flip-flop that found none is not made again for a while: on a
    // large queue each search walks all of it.
    int nextSearch = 0;
    CZandroPt A[9], B[9];
    bool result = false;
    // Beyond the stall counter, a hard bound on the work keeps degenerate input from
    // running away: far more passes or pending edges than any sane graph needs.
    const long long start = pending->GetCount();
    const long long maxPasses = 400 * start + 2000000;
    const long long maxPending = 64 * start + 1000000;
    long long passes = 0;
    while (!pending->IsEmpty()) {
        if (++passes > maxPasses || pending->GetCount() > maxPending)
            ZandroFail();
        CZandroEdge* e = PopPending();
        e->SetTreeNode(nullptr);
        if (dropZeroCount && e->GetCount() == 0) {
            e->SafeDelete();
            continue;
        }
        if (DeleteIfDuplciate(e))
            continue;
        const int n = pending->GetCount();
        if (n < minimum) {
            minimum = n;
            stall = 0;
            nextSearch = 0;
        } else if (n == minimum) {
            if (n == 0)
                stall = nextSearch = 0;
            else if (++stall > 10000)
                ZandroFail();
        }
        const bool wasEmpty = pending->IsEmpty();
        try {
            if (AddEdgeWithIntersect(e))
                result = true;
            if (e) {
                // Not inside the root grown by 10: place it plainly (throws when outside the root).
                Add(e);
                e = nullptr;
            }
        } catch (...) {
            // An edge not used up is on no list: queued again, it goes with the tree.
            if (e && !e->m_ListEntry.m_pNext)
                AddEdge(e);
            throw;
        }
        if (wasEmpty && pending->GetCount() == 2) {
            CZandroEdge* e1 = pending->GetStart()->Obj();
            CZandroEdge* e2 = pending->GetNext(pending->GetStart())->Obj();
            const bool ss = e2->GetStart() == e1->GetStart() || e2->GetStart() == e1->GetEnd();
            const bool es = e2->GetEnd() == e1->GetStart() || e2->GetEnd() == e1->GetEnd();
            if (ss != es) {
                CZandroNode* nodes[3] = {e1->GetStart(), e1->GetEnd(), ss ? e2->GetEnd() : e2->GetStart()};
                if (CollapseTriangle(nodes)) {
                    const bool two = nodes[2] == nullptr;
                    MergeTriangle(nodes);
                    if (two && Check0ToN(state, m1, A, B)) {
                        if (!Fix0ToN(B[0]))
                            ZandroFail();
                    }
                    if (state > 20)
                        ZandroFail();
                }
            }
        }
        if (stall > 100) {
            if (pending->GetCount() == minimum + 2)
                Resolve2EdgeFlipFlop();
            else if (pending->GetCount() == minimum + 3 && stall >= nextSearch) {
                const int before = pending->GetCount();
                Resolve3EdgeFlipFlop();
                if (pending->GetCount() == before)
                    nextSearch = stall + 64;
            }
        }
    }
    return result;
}

namespace {
enum class NodeMerge { None, DeleteEdge, MergeEnds };

// What MergeNodes does with e: drop it when its ends meet, or merge its ends when it is short
// beside the other edges there. Reads only.
NodeMerge MergeNodesStep(const CZandroEdge* e)
{
    // A line's box spans under 3 more than its ends along each axis: one wider or higher than 53
    // has its ends over 50 apart, which neither rule merges, and the ends' nodes need not be read.
    if (!e->IsArc()) {
        const CZandroRect& b = e->BBox();
        if ((long long)b.maxX - b.minX > 53 || (long long)b.maxY - b.minY > 53)
            return NodeMerge::None;
    }
    const CZandroNode* s = e->GetStart();
    const CZandroNode* en = e->GetEnd();
    const double d = s->GetPt().DDist(en->GetPt());
    if (s == en || d == 0.0)
        return NodeMerge::DeleteEdge;
    bool merge = false;
    if (d < 20.0)
        merge = s->AllArcs(e) || en->AllArcs(e);
    else if (d < 50.0)
        merge = s->MinDistToEdge(en->GetPt(), e) < 10 || en->MinDistToEdge(s->GetPt(), e) < 10;
    return merge ? NodeMerge::MergeEnds : NodeMerge::None;
}

// A graph of this many edges or more is first searched on the step threads for an edge that
// MergeNodes would change: mostly there is none, and the walk is spared.
constexpr int kMergeCheckFrom = 8192;

bool AnyEdgeToMergeIn(CZandroEdgeTree* t, bool below)
{
    for (LN* ln = t->GetList().GetStart(); ln; ln = t->GetList().GetNext(ln))
        if (MergeNodesStep(ln->Obj()) != NodeMerge::None)
            return true;
    if (below)
        for (CZandroEdgeTree* c : {t->GetNE(), t->GetNW(), t->GetSE(), t->GetSW()})
            if (c && AnyEdgeToMergeIn(c, true))
                return true;
    return false;
}

// Whether MergeNodes would change any edge of the tree, asked on the step threads.
bool AnyEdgeToMerge(CZandroEdgeTree* root)
{
    std::vector<CZandroEdgeTree*> own, whole;
    root->Parts(4, own, whole);
    const std::size_t count = own.size() + whole.size();
    std::atomic<bool> found{false};
    ZandroParallelForSpare(count, [&](std::size_t i) {
        if (found.load(std::memory_order_relaxed))
            return;
        if (i < own.size() ? AnyEdgeToMergeIn(own[i], false) : AnyEdgeToMergeIn(whole[i - own.size()], true))
            found.store(true, std::memory_order_relaxed);
    });
    return found.load();
}
}  // namespace

void CZandroEdgeTree::MergeNodes()
{
    CZandroNodeTree* tree = GetRoot()->m_pNodeTree;
    if (!tree)
        return;
    if (IsRoot() && ZandroSpareThreads() > 0) {
        long long left = kMergeCheckFrom;
        if (!FewerEdgesThan(left) && !AnyEdgeToMerge(this))
            return;
    }
    LN* ln = m_Edges.GetStart();
    while (ln) {
        CZandroEdge* e = ln->Obj();
        const NodeMerge step = MergeNodesStep(e);
        if (step == NodeMerge::DeleteEdge) {
            e->SafeDelete();
            ln = m_Edges.GetStart();
            continue;
        }
        if (step == NodeMerge::MergeEnds) {
            e->GetStart()->MergeNode(e->GetEnd(), tree);
            ln = m_Edges.GetStart();
            continue;
        }
        ln = m_Edges.GetNext(ln);
    }
    for (int i = 0; i < 4; ++i)
        if (CZandroEdgeTree* c = Child(i))
            c->MergeNodes();
}

bool CZandroEdgeTree::AddRoundEdgesWithIntersect(const CZandroDPt& c, double r, bool clockwise)
{
    if (!(r > kZandroEps) || !std::isfinite(r))
        return false;
    CZandroNodeTree* tree = GetRoot()->m_pNodeTree;
    if (!tree)
        return false;
    CZandroNode* E = tree->FindOrCreateTol(CZandroDPt(c.x + r, c.y));
    CZandroNode* N = tree->FindOrCreateTol(CZandroDPt(c.x, c.y + r));
    CZandroNode* W = tree->FindOrCreateTol(CZandroDPt(c.x - r, c.y));
    CZandroNode* S = tree->FindOrCreateTol(CZandroDPt(c.x, c.y - r));
    if (!E || !N || !W || !S)
        return false;
    if (!clockwise) {
        AddEdge(new CZandroEdge(E, N, c, true, false));
        AddEdge(new CZandroEdge(N, W, c, true, false));
        AddEdge(new CZandroEdge(W, S, c, true, false));
        AddEdge(new CZandroEdge(S, E, c, true, false));
    } else {
        AddEdge(new CZandroEdge(E, S, c, true, true));
        AddEdge(new CZandroEdge(S, W, c, true, true));
        AddEdge(new CZandroEdge(W, N, c, true, true));
        AddEdge(new CZandroEdge(N, E, c, true, true));
    }
    return IntersectEdges(false);
}
