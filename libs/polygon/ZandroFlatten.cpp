// Flattening of dark and clear polygons in drawing order, and the merge of large sets by
// sectors. The nesting counters are per thread, so two threads may flatten at once; the sectors
// of one merge are merged on the library's step threads, each carrying the caller's counters.
#include <memory>
#include <vector>

#include "libs/polygon/ZandroEdgeTree.h"
#include "libs/polygon/ZandroFail.h"
#include "libs/polygon/ZandroPoly.h"
#include "libs/polygon/ZandroThreads.h"

namespace {
constexpr int kSectorThreshold = 10000;
constexpr int kPolysPerSector = 2000;
constexpr int kMaxNesting = 3;

// Raises a nesting counter for the life of a call, also when it throws.
class NestingGuard {
public:
    explicit NestingGuard(int& counter) : m_Counter(counter) { ++m_Counter; }
    ~NestingGuard() { --m_Counter; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
    int Level() const { return m_Counter; }

private:
    int& m_Counter;
};

using PolyList = CZandroPolyList::PolyList;

void DeletePolys(PolyList& l)
{
    while (CZandroPoly* p = l.PopObj())
        delete p;
}

void DeleteSectors(TZandroList<PolyList*>*& sectors)
{
    if (!sectors)
        return;
    while (PolyList* s = sectors->PopObj()) {
        DeletePolys(*s);
        delete s;
    }
    delete sectors;
    sectors = nullptr;
}

CZandroPt BoxCentre(const CZandroRect& b)
{
    return CZandroPt(ZTrunc(((double)b.minX + b.maxX) * 0.5), ZTrunc(((double)b.minY + b.maxY) * 0.5));
}
}  // namespace

Zandro_ORIENTATION CZandroPolyList::DetermineOrientationAndBBox(PolyList& polys, CZandroRect& box)
{
    box = ComputeBBox(polys);
    const int n = polys.GetCount();
    if (n == 0)
        return Zandro_NEITHER;
    int vertical = 0, horizontal = 0;
    for (auto* p = polys.GetStart(); p; p = polys.GetNext(p)) {
        const Zandro_ORIENTATION o = p->Obj()->Orientation();
        if (o == Zandro_VERTICAL)
            ++vertical;
        else if (o == Zandro_HORIZONTAL)
            ++horizontal;
    }
    if ((double)vertical / n >= 0.6)
        return Zandro_VERTICAL;
    if ((double)horizontal / n >= 0.6)
        return Zandro_HORIZONTAL;
    return Zandro_NEITHER;
}

int CZandroPolyList::MakeSectorBBoxes(PolyList& polys, CZandroRect*& rects)
{
    int n = polys.GetCount() / kPolysPerSector + 1;
    if (n < 4)
        n = 4;
    CZandroRect B;
    const Zandro_ORIENTATION o = DetermineOrientationAndBBox(polys, B);
    if (o == Zandro_VERTICAL || o == Zandro_HORIZONTAL) {
        rects = new CZandroRect[n];
        const bool vert = o == Zandro_VERTICAL;
        const long long lo = vert ? B.minX : B.minY, hi = vert ? B.maxX : B.maxY;
        const long long step = (hi - lo) / n;
        long long at = lo;
        for (int i = 0; i < n; ++i) {
            const long long end = i == n - 1 ? hi : at + step;
            rects[i] =
                vert ? CZandroRect((int)at, B.minY, (int)end, B.maxY) : CZandroRect(B.minX, (int)at, B.maxX, (int)end);
            at = end + 1;
        }
        return n;
    }
    const int k = n < 7 ? 2 : n <= 12 ? 3 : n <= 20 ? 4 : n <= 30 ? 5 : 6;
    rects = new CZandroRect[k * k];
    const long long sx = ((long long)B.maxX - B.minX) / k, sy = ((long long)B.maxY - B.minY) / k;
    int idx = 0;
    long long x = B.minX;
    for (int c = 0; c < k; ++c) {
        const long long xe = c == k - 1 ? B.maxX : x + sx;
        long long y = B.minY;
        for (int r = 0; r < k; ++r) {
            const long long ye = r == k - 1 ? B.maxY : y + sy;
            rects[idx++] = CZandroRect((int)x, (int)y, (int)xe, (int)ye);
            y = ye + 1;
        }
        x = xe + 1;
    }
    return k * k;
}

TZandroList<PolyList*>* CZandroPolyList::MakeSectorLists(PolyList& polys)
{
    if (polys.GetCount() < kSectorThreshold)
        return nullptr;
    CZandroRect* rects = nullptr;
    const int n = MakeSectorBBoxes(polys, rects);
    auto* sectors = new TZandroList<PolyList*>;
    std::vector<PolyList*> byIndex;
    for (int i = 0; i < n; ++i) {
        byIndex.push_back(new PolyList);
        sectors->Add(byIndex.back());
    }
    while (auto* node = polys.GetStart()) {
        polys.Remove(node);
        const CZandroPt c = BoxCentre(node->Obj()->BBox());
        int at = n - 1;
        for (int i = 0; i < n; ++i)
            if (rects[i].In(c)) {
                at = i;
                break;
            }
        byIndex[at]->Add(node);
    }
    delete[] rects;
    return sectors;
}

void CZandroPolyList::SectorMergeAbort(TZandroList<PolyList*>*& sectors, PolyList& polys)
{
    DeleteSectors(sectors);
    DeletePolys(polys);
}

PolyList* CZandroPolyList::MergePolyList(PolyList* polys)
{
    if (!polys || polys->IsEmpty())
        return nullptr;
    CZandroRect area = ComputeBBox(*polys);
    if (area.IsImploded()) {
        DeletePolys(*polys);
        return nullptr;
    }
    area.Expand(800);
    ReAllocateTrees(6, area);
    try {
        if (m_bContainsNeg)
            AddMixedEdges(polys);
        else
            AddPosEdges(polys);
        InternalMerge(false);
    } catch (...) {
        DeleteTrees();
        throw;
    }
    DeleteTrees();
    auto* out = new PolyList;
    *out += m_Polys;
    return out;
}

bool CZandroPolyList::AddPosEdges(PolyList* polys)
{
    while (CZandroPoly* p = polys->PopObj()) {
        try {
            p->ConvertEdges(m_pEdgeTree);
        } catch (...) {
            delete p;
            throw;
        }
        delete p;
    }
    IntersectEdges(true);
    return true;
}

bool CZandroPolyList::AddMixedEdges(PolyList* polys)
{
    if (polys->IsEmpty())
        return true;
    bool neg = polys->GetStart()->Obj()->IsNeg();
    CZandroRect dark;
    dark.SetImploded();
    while (CZandroPoly* p = polys->PopObj()) {
        try {
            if (p->IsNeg() != neg) {
                IntersectEdges(true);
                IntermediateMerge();
                neg = p->IsNeg();
            }
            if (!p->IsDegenerate()) {
                if (p->IsNeg()) {
                    if (!dark.IsImploded() && dark.Intersect(p->BBox()))
                        p->ConvertEdgesReversed(m_pEdgeTree);
                } else {
                    p->ConvertEdges(m_pEdgeTree);
                    if (dark.IsImploded())
                        dark = p->BBox();
                    else
                        dark.Expand(p->BBox());
                }
            }
        } catch (...) {
            delete p;
            throw;
        }
        delete p;
    }
    IntersectEdges(true);
    return true;
}

void CZandroPolyList::IntermediateMerge()
{
    Delete0CntEdges();
    AddLinkEdges();
    CleanUpTrees();
    CalcRegions();
    DeleteNonBoundaryEdges();
}

void CZandroPolyList::FinalMerge(PolyList* polys)
{
    if (PolyList* r = MergePolyList(polys)) {
        m_Polys += *r;
        delete r;
        m_bContainsNeg = false;
    }
}

bool CZandroPolyList::MergeSectorsInParallel(TZandroList<PolyList*>& sectors, PolyList& C, int level, int pass)
{
    std::vector<PolyList*> S;
    bool nested = false;
    for (auto* n = sectors.GetStart(); n; n = sectors.GetNext(n)) {
        S.push_back(n->Obj());
        nested = nested || (n->Obj()->GetCount() > kSectorThreshold && level <= kMaxNesting);
    }
    // A nested merge clears the contains-negative flag for the sectors after it; only a clear
    // flag stays the same in any order.
    if (ZandroThreadCount() <= 1 || S.size() < 2 || (nested && m_bContainsNeg))
        return false;
    std::vector<std::unique_ptr<PolyList>> merged(S.size());
    std::vector<char> malformed(S.size(), 0);
    std::vector<CZandroRect> boxes(S.size());
    auto dropAll = [&] {
        for (auto& r : merged)
            if (r)
                DeletePolys(*r);
    };
    try {
        ZandroParallelFor(S.size(), [&](std::size_t i) {
            PolyList& sector = *S[i];
            if (sector.IsEmpty())
                return;
            CZandroPolyList work;
            work.m_bContainsNeg = m_bContainsNeg;
            if (sector.GetCount() <= kSectorThreshold || level > kMaxNesting) {
                merged[i].reset(work.MergePolyList(&sector));
            } else {
                work.SectorMergePolys(sector, pass);
                merged[i] = std::make_unique<PolyList>();
                *merged[i] += work.m_Polys;
            }
            malformed[i] = work.m_bMalformed;
            boxes[i] = work.m_Box;
        });
    } catch (...) {
        dropAll();
        throw;
    }
    // In sector order, as one thread would have gathered them.
    for (std::size_t i = 0; i < S.size(); ++i) {
        if (!merged[i])
            continue;
        // The box grows as by the polygons the merge added to this list.
        if (!boxes[i].IsImploded()) {
            if (m_Box.IsImploded())
                m_Box = boxes[i];
            else
                m_Box.Expand(boxes[i]);
        }
        if (malformed[i])
            m_bMalformed = true;
        C += *merged[i];
    }
    return true;
}

void CZandroPolyList::SectorMergePolys(PolyList& L, int pass)
{
    NestingGuard nest(ZandroThisThread().sectorNesting);
    PolyList C;
    TZandroList<PolyList*>* sectors = nullptr;
    try {
        sectors = MakeSectorLists(L);
        if (!sectors) {
            C += L;
        } else if (MergeSectorsInParallel(*sectors, C, nest.Level(), pass)) {
            DeleteSectors(sectors);
        } else {
            while (PolyList* S = sectors->PopObj()) {
                try {
                    if (S->GetCount() <= kSectorThreshold || nest.Level() > kMaxNesting) {
                        if (!S->IsEmpty())
                            if (PolyList* r = MergePolyList(S)) {
                                C += *r;
                                delete r;
                            }
                    } else {
                        SectorMergePolys(*S, pass);
                        C += m_Polys;
                    }
                } catch (...) {
                    DeletePolys(*S);
                    delete S;
                    throw;
                }
                DeletePolys(*S);
                delete S;
            }
            delete sectors;
            sectors = nullptr;
        }
        if (PolyList* r = MergePolyList(&C)) {
            m_Polys += *r;
            delete r;
            m_bContainsNeg = false;
        }
    } catch (...) {
        DeleteSectors(sectors);
        DeletePolys(C);
        throw;
    }
}

void CZandroPolyList::CreateAffectedList(PolyList& dark, PolyList& clear, PolyList& out)
{
    CZandroRect clearBox = ComputeBBox(clear);
    if (clearBox.IsImploded())
        return;
    clearBox.Expand(50);
    auto* n = dark.GetStart();
    while (n) {
        auto* next = dark.GetNext(n);
        CZandroRect b = n->Obj()->BBox();
        if (!b.IsImploded() && b.Relation(clearBox) != Zandro_APART) {
            dark.Remove(n);
            out.Add(n);
        }
        n = next;
    }
}

PolyList* CZandroPolyList::MergeFlattenedPolyLists(PolyList& A, PolyList& C)
{
    if (A.IsEmpty()) {
        DeletePolys(C);
        return new PolyList;
    }
    const CZandroRect aBox = ComputeBBox(A);
    CZandroRect area = aBox;
    const CZandroRect cBox = ComputeBBox(C);
    if (!cBox.IsImploded())
        area.Expand(cBox);
    area.Expand(200);
    ReAllocateTrees(6, area);
    try {
        while (CZandroPoly* p = A.PopObj()) {
            try {
                p->AddFracturedEdges(m_pEdgeTree);
            } catch (...) {
                delete p;
                throw;
            }
            delete p;
        }
        while (CZandroPoly* p = C.PopObj()) {
            try {
                if (!p->IsDegenerate() && aBox.Intersect(p->BBox()))
                    p->AddFracturedEdgesReversed(m_pEdgeTree);
            } catch (...) {
                delete p;
                throw;
            }
            delete p;
        }
        m_Polys.DeleteAll();
        Resolve(&CZandroPolyList::DeleteNonBoundaryEdges);
    } catch (...) {
        DeleteTrees();
        throw;
    }
    DeleteTrees();
    auto* out = new PolyList;
    *out += m_Polys;
    return out;
}

void CZandroPolyList::SectorMergeFlattenedMixedPolys(PolyList& D, PolyList& C, int pass)
{
    NestingGuard nest(ZandroThisThread().mixedNesting);
    PolyList A;
    TZandroList<PolyList*>* sectors = nullptr;
    auto subtract = [&](PolyList& clear) {
        CreateAffectedList(D, clear, A);
        PolyList* R = MergeFlattenedPolyLists(A, clear);
        D += *R;
        delete R;
    };
    try {
        sectors = MakeSectorLists(C);
        if (!sectors) {
            subtract(C);
        } else {
            while (PolyList* S = sectors->PopObj()) {
                try {
                    if (S->GetCount() <= kSectorThreshold || nest.Level() > kMaxNesting) {
                        if (!S->IsEmpty())
                            subtract(*S);
                    } else {
                        SectorMergeFlattenedMixedPolys(D, *S, pass);
                        D += m_Polys;
                    }
                } catch (...) {
                    DeletePolys(*S);
                    delete S;
                    throw;
                }
                DeletePolys(*S);
                delete S;
            }
            delete sectors;
            sectors = nullptr;
        }
        m_Polys += D;
    } catch (...) {
        DeleteSectors(sectors);
        DeletePolys(A);
        throw;
    }
    DeletePolys(A);
}

void CZandroPolyList::MergeNegativeData(PolyList& clear, int pass)
{
    if (clear.GetCount() < kSectorThreshold)
        return;
    SetNeg(clear, false);
    m_bContainsNeg = false;
    SectorMergePolys(clear, pass);
    clear += m_Polys;
    SetNeg(clear, true);
}

void CZandroPolyList::FlattenBXData()
{
    if (!m_bContainsNeg) {
        PolyList own;
        own += m_Polys;
        try {
            SectorMergePolys(own, 1);
        } catch (...) {
            DeletePolys(own);
            throw;
        }
        return;
    }
    PolyList W, D, C;
    W += m_Polys;
    try {
        while (CZandroPoly* p = W.PopObj()) {
            if (!p->IsNeg() && !p->IsDegenerate()) {
                D.Add(p);
                break;
            }
            delete p;
        }
        int pass = 1;
        bool darkState = true;
        auto clearToDark = [&]() {
            MergeNegativeData(C, pass);
            m_bContainsNeg = false;
            SectorMergeFlattenedMixedPolys(D, C, pass + 1);
        };
        while (CZandroPoly* p = W.PopObj()) {
            if (p->IsDegenerate()) {
                delete p;
                continue;
            }
            if (p->IsNeg() == darkState) {
                if (darkState) {
                    m_bContainsNeg = false;
                    SectorMergePolys(D, pass);
                } else {
                    clearToDark();
                }
                ++pass;
                D += m_Polys;
                darkState = !darkState;
            }
            if (darkState)
                D.Add(p);
            else
                C.Add(p);
        }
        if (!darkState) {
            clearToDark();
            D += m_Polys;
        }
        m_bContainsNeg = false;
        if (PolyList* r = MergePolyList(&D)) {
            m_Polys += *r;
            delete r;
        }
        m_bContainsNeg = false;
    } catch (...) {
        DeletePolys(W);
        DeletePolys(D);
        DeletePolys(C);
        throw;
    }
    DeletePolys(D);
    DeletePolys(C);
}
