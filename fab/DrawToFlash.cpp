#include "fab/DrawToFlash.h"

#include "model/ArcItem.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/PolyItem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

int GetRotationAngle(int rotationIndex)
{
    switch (rotationIndex) {
    case 1:
        return 90000;
    case 2:
        return 180000;
    case 3:
        return 270000;
    default:
        return 0;
    }
}

TPt<int> DrawToFlashReferencePoint(const CDbItem& item)
{
    const int type = item.GetType();
    if (type == ITEM_DRAW || type == ITEM_ARC) {
        const CBaseLine* line = GetBaseLine(&item);
        if (line == nullptr)
            return item.GetLocation();
        const TPt<int>& s = line->GetStart();
        const TPt<int>& e = line->GetEnd();
        const bool startFirst = s.x < e.x || (s.x == e.x && s.y <= e.y);
        return startFirst ? s : e;
    }
    if (type == ITEM_POLY) {
        const TRct<int> r = item.GetExtents();
        // halves in 64 bits: extents near the coordinate limits must not overflow
        const auto half = [](int lo, int hi) {
            return static_cast<int>(static_cast<int64_t>(lo) + (static_cast<int64_t>(hi) - lo) / 2);
        };
        return TPt<int>(half(r.x1, r.x2), half(r.y1, r.y2));
    }
    return item.GetLocation();
}

bool DrawToFlashRefLess(const CDbItem& a, const CDbItem& b)
{
    const TPt<int> p = DrawToFlashReferencePoint(a);
    const TPt<int> q = DrawToFlashReferencePoint(b);
    return p.x < q.x || (p.x == q.x && p.y < q.y);
}

namespace {

bool D2fNear(const TPt<int>& a, const TPt<int>& b, int tol)
{
    return std::llabs(static_cast<long long>(a.x) - b.x) <= tol &&
           std::llabs(static_cast<long long>(a.y) - b.y) <= tol;
}

TPt<int> D2fRel(const TPt<int>& p, const TPt<int>& origin) { return TPt<int>(p.x - origin.x, p.y - origin.y); }

int D2fSweep(const CBaseArc& a) { return SweepTo(a.GetStart(), a.GetEnd(), a.GetCentre(), a.IsClockwise()); }

// Outlines equal corner by corner within the tolerance, each relative to its own origin.
bool D2fOutlinesMatch(const CDbPoly& a, const TPt<int>& oa, const CDbPoly& b, const TPt<int>& ob, int tol)
{
    const CPolygon* pa = a.GetOutline();
    const CPolygon* pb = b.GetOutline();
    if (pa == nullptr || pb == nullptr)
        return pa == pb;
    if (pa->GetCount() != pb->GetCount() || a.GetVoidCount() != b.GetVoidCount())
        return false;
    for (int i = 0; i < pa->GetCount(); ++i) {
        const CPolyCrn& ca = pa->GetCrn(i);
        const CPolyCrn& cb = pb->GetCrn(i);
        if (ca.IsArc() != cb.IsArc() || ca.IsCW() != cb.IsCW() || !D2fNear(D2fRel(ca.Loc(), oa), D2fRel(cb.Loc(), ob), tol))
            return false;
    }
    return true;
}

TPt<int> D2fLowerLeft(const CDbItem& item)
{
    const TRct<int> r = item.GetExtents();
    return TPt<int>(r.x1, r.y1);
}

bool D2fCandidateShape(const CDbItem& item, const CDbItem& pat, int tol)
{
    switch (item.GetType()) {
    case ITEM_FLASH:
        return true;
    case ITEM_DRAW: {
        const CBaseLine* a = GetBaseLine(&item);
        const CBaseLine* b = GetBaseLine(&pat);
        const TPt<int> va = D2fRel(a->GetEnd(), a->GetStart());
        const TPt<int> vb = D2fRel(b->GetEnd(), b->GetStart());
        return D2fNear(va, vb, tol) || D2fNear(va, TPt<int>(-vb.x, -vb.y), tol);
    }
    case ITEM_ARC: {
        const CBaseArc* a = GetBaseArc(&item);
        const CBaseArc* b = GetBaseArc(&pat);
        if (a->GetRadius() != b->GetRadius() || D2fSweep(*a) != D2fSweep(*b))
            return false;
        const TPt<int>& from = a->IsClockwise() == b->IsClockwise() ? a->GetStart() : a->GetEnd();
        return D2fNear(D2fRel(a->GetCentre(), from), D2fRel(b->GetCentre(), b->GetStart()), tol);
    }
    case ITEM_POLY:
        return D2fOutlinesMatch(static_cast<const CDbPoly&>(item), D2fLowerLeft(item),
                                static_cast<const CDbPoly&>(pat), D2fLowerLeft(pat), tol);
    default:
        return false;
    }
}

bool D2fItemMatches(const CDbItem& item, const TPt<int>& g, const CDbItem& pat, const TPt<int>& p, int tol,
                    const D2FApertureCompare& same)
{
    if (item.GetType() != pat.GetType())
        return false;
    const auto* gi = dynamic_cast<const CDbGerber*>(&item);
    const auto* gp = dynamic_cast<const CDbGerber*>(&pat);
    if (gi == nullptr || gp == nullptr || !same(gi->GetDCode(), gp->GetDCode()))
        return false;
    switch (item.GetType()) {
    case ITEM_FLASH:
        return D2fNear(D2fRel(item.GetLocation(), g), D2fRel(pat.GetLocation(), p), tol);
    case ITEM_DRAW: {
        const CBaseLine* a = GetBaseLine(&item);
        const CBaseLine* b = GetBaseLine(&pat);
        const TPt<int> s = D2fRel(a->GetStart(), g), e = D2fRel(a->GetEnd(), g);
        const TPt<int> ps = D2fRel(b->GetStart(), p), pe = D2fRel(b->GetEnd(), p);
        return (D2fNear(s, ps, tol) && D2fNear(e, pe, tol)) || (D2fNear(s, pe, tol) && D2fNear(e, ps, tol));
    }
    case ITEM_ARC: {
        const CBaseArc* a = GetBaseArc(&item);
        const CBaseArc* b = GetBaseArc(&pat);
        if (a->GetRadius() != b->GetRadius() || D2fSweep(*a) != D2fSweep(*b))
            return false;
        const TPt<int>& ps = a->IsClockwise() == b->IsClockwise() ? b->GetStart() : b->GetEnd();
        return D2fNear(D2fRel(a->GetCentre(), g), D2fRel(b->GetCentre(), p), tol) &&
               D2fNear(D2fRel(a->GetStart(), g), D2fRel(ps, p), tol);
    }
    case ITEM_POLY:
        return D2fNear(D2fRel(item.GetLocation(), g), D2fRel(pat.GetLocation(), p), tol) &&
               D2fOutlinesMatch(static_cast<const CDbPoly&>(item), g, static_cast<const CDbPoly&>(pat), p, tol);
    default:
        return false;
    }
}

}  // namespace

bool IsDrawToFlashCandidate(const CDbItem& item, const tagD2FPATTERN& pattern, const D2FApertureCompare& same)
{
    const TRct<int> r = item.GetExtents();
    const long long tol = pattern.tolerance;
    if (static_cast<long long>(r.x2) - r.x1 > pattern.width + tol ||
        static_cast<long long>(r.y2) - r.y1 > pattern.height + tol)
        return false;
    const int type = item.GetType();
    const auto* gi = dynamic_cast<const CDbGerber*>(&item);
    for (const CDbItem* pat : pattern.items) {
        if (pat->GetType() != type)
            continue;
        const auto* gp = dynamic_cast<const CDbGerber*>(pat);
        if (gi == nullptr || gp == nullptr)
            continue;
        // a filled polygon is shaped by its outline alone
        const bool apertureCounts = type != ITEM_POLY || !static_cast<const CDbPoly&>(item).IsRaster();
        if (apertureCounts && !same(gi->GetDCode(), gp->GetDCode()))
            continue;
        if (D2fCandidateShape(item, *pat, pattern.tolerance))
            return true;
    }
    return false;
}

bool MatchDrawToFlashGroup(const std::vector<const CDbItem*>& group, const TRct<int>& groupBox,
                           const tagD2FPATTERN& pattern, const D2FApertureCompare& same)
{
    if (group.size() != pattern.items.size())
        return false;
    const long long tol = pattern.tolerance;
    if (std::llabs(static_cast<long long>(groupBox.x2) - groupBox.x1 - pattern.width) > tol ||
        std::llabs(static_cast<long long>(groupBox.y2) - groupBox.y1 - pattern.height) > tol)
        return false;
    const TPt<int> g(groupBox.x1, groupBox.y1);
    const TPt<int> p(pattern.xMin, pattern.yMin);
    std::vector<bool> used(pattern.items.size(), false);
    for (const CDbItem* item : group) {
        bool found = false;
        for (int pass = 0; pass < 2 && !found; ++pass) {
            if (pass == 1 && pattern.tolerance == 0)
                break;
            const int t = pass == 0 ? 0 : pattern.tolerance;
            for (size_t i = 0; i < pattern.items.size(); ++i) {
                if (!used[i] && D2fItemMatches(*item, g, *pattern.items[i], p, t, same)) {
                    used[i] = true;
                    found = true;
                    break;
                }
            }
        }
        if (!found)
            return false;
    }
    return true;
}

TPt<int> DrawToFlashAnchor(const tagD2FPATTERN& pattern)
{
    if (pattern.items.empty())
        return TPt<int>(0, 0);
    const TPt<int> ll = D2fLowerLeft(*pattern.items.front());
    return TPt<int>(pattern.xMin - ll.x, pattern.yMin - ll.y);
}

int ScanDrawToFlashCandidates(std::vector<tagD2FCANDIDATE>& candidates, const tagD2FPATTERN& pattern, int rotation,
                              int& nextMatch, const D2FApertureCompare& same, std::vector<CENTROID>& matches,
                              const std::function<bool()>& aborted)
{
    const size_t want = pattern.items.size();
    if (want == 0 || candidates.empty())
        return 0;
    std::stable_sort(candidates.begin(), candidates.end(), [](const tagD2FCANDIDATE& a, const tagD2FCANDIDATE& b) {
        return DrawToFlashRefLess(*a.item, *b.item);
    });
    std::vector<TRct<int>> boxes(candidates.size());
    for (size_t i = 0; i < candidates.size(); ++i)
        boxes[i] = candidates[i].item->GetExtents();
    const size_t n = candidates.size();
    // Nearest candidate to the left with a lower x min, to the right with a higher one: the
    // window walks jump over runs, so many candidates at one x stay linear.
    std::vector<long long> prevLower(n);
    std::vector<size_t> nextHigher(n);
    {
        std::vector<size_t> stack;
        for (size_t i = 0; i < n; ++i) {
            while (!stack.empty() && boxes[stack.back()].x1 >= boxes[i].x1)
                stack.pop_back();
            prevLower[i] = stack.empty() ? -1 : static_cast<long long>(stack.back());
            stack.push_back(i);
        }
        stack.clear();
        for (size_t i = n; i-- > 0;) {
            while (!stack.empty() && boxes[stack.back()].x1 <= boxes[i].x1)
                stack.pop_back();
            nextHigher[i] = stack.empty() ? n : stack.back();
            stack.push_back(i);
        }
    }
    // Matched candidates point past themselves, so later groups skip them.
    std::vector<size_t> freeNext(n + 1);
    for (size_t i = 0; i <= n; ++i)
        freeNext[i] = i;
    const auto FindFree = [&freeNext](size_t i) {
        size_t r = i;
        while (freeNext[r] != r)
            r = freeNext[r];
        while (freeNext[i] != r) {
            const size_t up = freeNext[i];
            freeNext[i] = r;
            i = up;
        }
        return r;
    };
    std::vector<size_t> groupIndex;
    const TPt<int> anchor = DrawToFlashAnchor(pattern);
    const long long tol = pattern.tolerance;
    const size_t before = matches.size();
    const int entryMatch = nextMatch;
    std::vector<const CDbItem*> group;
    group.reserve(want);
    for (size_t j = 0; j < candidates.size(); ++j) {
        if (aborted && aborted()) {
            // an abort leaves this rotation without matches
            for (auto& c : candidates)
                if (c.mark <= entryMatch && c.mark >= nextMatch)
                    c.mark = 0;
            nextMatch = entryMatch;
            matches.resize(before);
            return 0;
        }
        if (candidates[j].mark < 0)
            continue;
        const long long cx = static_cast<long long>(boxes[j].x1) + anchor.x;
        const long long cy = static_cast<long long>(boxes[j].y1) + anchor.y;
        const long long wx1 = cx - tol, wy1 = cy - tol;
        const long long wx2 = cx + pattern.width + tol, wy2 = cy + pattern.height + tol;
        // Walk back while x min is not below the window, jumping over runs that are no lower.
        long long k = static_cast<long long>(j) - 1;
        while (k >= 0 && boxes[static_cast<size_t>(k)].x1 >= wx1)
            k = prevLower[static_cast<size_t>(k)];
        const size_t start = static_cast<size_t>(k + 1);
        size_t stop = start;  // first candidate past the window's x max
        while (stop < n && boxes[stop].x1 <= wx2)
            stop = nextHigher[stop];
        const int match = nextMatch;
        group.clear();
        groupIndex.clear();
        size_t first = n, last = 0;
        for (size_t f = FindFree(start); f < stop && group.size() < want; f = FindFree(f + 1)) {
            if (candidates[f].mark != 0)
                continue;
            const TRct<int>& b = boxes[f];
            if (b.x1 < wx1 || b.y1 < wy1 || b.x2 > wx2 || b.y2 > wy2)
                continue;
            candidates[f].mark = match;
            group.push_back(candidates[f].item);
            groupIndex.push_back(f);
            first = std::min(first, f);
            last = f;
        }
        bool ok = false;
        TRct<int> box;
        if (group.size() == want) {
            box = group.front()->GetExtents();
            for (const CDbItem* item : group) {
                const TRct<int> r = item->GetExtents();
                box.x1 = std::min(box.x1, r.x1);
                box.y1 = std::min(box.y1, r.y1);
                box.x2 = std::max(box.x2, r.x2);
                box.y2 = std::max(box.y2, r.y2);
            }
            ok = MatchDrawToFlashGroup(group, box, pattern, same);
        }
        if (ok) {
            CENTROID c;
            const long long w = static_cast<long long>(box.x2) - box.x1;
            const long long h = static_cast<long long>(box.y2) - box.y1;
            c.x = static_cast<int>(box.x1 + std::lround(static_cast<double>(w) * 0.5));
            c.y = static_cast<int>(box.y1 + std::lround(static_cast<double>(h) * 0.5));
            c.rotation = rotation;
            c.net = group.front()->GetNet();
            matches.push_back(c);
            --nextMatch;
            for (size_t f : groupIndex)
                freeNext[f] = f + 1;
        } else {
            for (size_t f = first; f <= last && f < n; ++f)
                if (candidates[f].mark == match)
                    candidates[f].mark = 0;
        }
    }
    return static_cast<int>(matches.size() - before);
}
