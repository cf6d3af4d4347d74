#include "fab/DrawToFlash.h"

#include "model/ArcItem.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/PolyItem.h"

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
