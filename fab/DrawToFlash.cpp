/*
 * Finds groups of layer items that repeat an example pattern and replaces each group with one
 * flash. The example lives on a layer held by the settings; the engine copies it, filters the
 * target layer down to items that could belong to a copy, and slides a pattern-sized window over
 * them, once per rotation if turned copies count too. A match is recorded twice: as a negative
 * mark on its items, and as a centroid whose index is -mark - 1. Marks and centroids run on across
 * the rotations. Searching must come before confirming, and confirming before replacing, because
 * both later steps read the marks and the item pointers the search leaves behind.
 */
#include "fab/DrawToFlash.h"

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/CustomFromLayer.h"
#include "apertures/IntrinsicMatcher.h"
#include "appsvc/AbortCheck.h"
#include "core/Exceptions.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "fab/LayerPolys.h"
#include "fab/PolyListLayers.h"
#include "layers/Layer.h"
#include "layers/LayerShapes.h"
#include "layers/LayerTable.h"
#include "layers/NavigatorUpdates.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/ArcItem.h"
#include "model/Browse.h"
#include "model/Highlights.h"
#include "model/ItemStore.h"
#include "model/UndoRecorder.h"
#include "platform/Settings.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/PolyItem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

// Angles are in thousandths of a degree, so index 1 gives 90000. Index 0 and anything outside 1 to
// 3 mean no turn; callers mask with & 3 first.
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

// Gives the point by which pattern items and candidates are sorted. It must not depend on how an
// item was drawn, or two copies of a pattern could sort differently and the first pattern item
// would no longer correspond to the first item of a copy.
TPt<int> DrawToFlashReferencePoint(const CDbItem& item)
{
    const int type = item.GetType();
    if (type == ITEM_DRAW || type == ITEM_ARC) {
        const CBaseLine* line = GetBaseLine(&item);
        if (line == nullptr)
            return item.GetLocation();
        const TPt<int>& s = line->GetStart();
        const TPt<int>& e = line->GetEnd();
        // Picks the end with the lower x, then the lower y, so a draw from (5,0) to (0,0) and one
        // from (0,0) to (5,0) both give (0,0).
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

// Orders by x, then y. Items with the same reference point compare as equal, which is why both
// users call stable_sort: ties keep their incoming order.
bool DrawToFlashRefLess(const CDbItem& a, const CDbItem& b)
{
    const TPt<int> p = DrawToFlashReferencePoint(a);
    const TPt<int> q = DrawToFlashReferencePoint(b);
    return p.x < q.x || (p.x == q.x && p.y < q.y);
}

namespace {

// The tolerance applies to each axis separately and is inclusive, so with tol 10 an offset of
// (10,10) is still near. Widening before the subtraction keeps distant points from overflowing.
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
    // Two missing outlines count as equal; one missing outline does not match a present one.
    if (pa == nullptr || pb == nullptr)
        return pa == pb;
    if (pa->GetCount() != pb->GetCount() || a.GetVoidCount() != b.GetVoidCount())
        return false;
    // Corner i is compared only with corner i, so two outlines match only if they start at the
    // same corner and run the same way round.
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

// Compares shape alone, wherever the item lies; position is checked later by D2fItemMatches. The
// caller must already have checked that both items have the same type, since the casts rely on it.
bool D2fCandidateShape(const CDbItem& item, const CDbItem& pat, int tol)
{
    switch (item.GetType()) {
    // A flash has no geometry beyond its aperture, which IsDrawToFlashCandidate has compared
    // before calling this.
    case ITEM_FLASH:
        return true;
    case ITEM_DRAW: {
        const CBaseLine* a = GetBaseLine(&item);
        const CBaseLine* b = GetBaseLine(&pat);
        const TPt<int> va = D2fRel(a->GetEnd(), a->GetStart());
        const TPt<int> vb = D2fRel(b->GetEnd(), b->GetStart());
        // The negated vector accepts a line drawn from the other end: (100,0) matches a pattern
        // line of (-100,0).
        return D2fNear(va, vb, tol) || D2fNear(va, TPt<int>(-vb.x, -vb.y), tol);
    }
    case ITEM_ARC: {
        const CBaseArc* a = GetBaseArc(&item);
        const CBaseArc* b = GetBaseArc(&pat);
        if (a->GetRadius() != b->GetRadius() || D2fSweep(*a) != D2fSweep(*b))
            return false;
        // A clockwise arc is the same curve as a counterclockwise one with its ends swapped. When
        // the directions differ, the centre is therefore measured from this arc's end instead of
        // its start.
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

// Tests whether an item sits in the same place within its group as the pattern item does in the
// pattern. g and p are the lower left corners of the two bounding boxes, and positions are
// compared relative to them.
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
        // Both ends must agree, in either order, so the drawing direction does not matter.
        return (D2fNear(s, ps, tol) && D2fNear(e, pe, tol)) || (D2fNear(s, pe, tol) && D2fNear(e, ps, tol));
    }
    case ITEM_ARC: {
        const CBaseArc* a = GetBaseArc(&item);
        const CBaseArc* b = GetBaseArc(&pat);
        if (a->GetRadius() != b->GetRadius() || D2fSweep(*a) != D2fSweep(*b))
            return false;
        // With opposite directions the pattern arc's end plays the part of its start. Once radius
        // and sweep are equal, the centre and one end also settle the other end, so it is not
        // compared.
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

// A cheap filter run on single items before any grouping. An item passes if its box fits within
// the pattern's size plus tolerance and it resembles at least one pattern item; whether it really
// belongs to a copy is decided by MatchDrawToFlashGroup.
bool IsDrawToFlashCandidate(const CDbItem& item, const tagD2FPATTERN& pattern, const D2FApertureCompare& same)
{
    const TRct<int> r = item.GetExtents();
    const long long tol = pattern.tolerance;
    // Only an upper limit: one item is usually smaller than the whole pattern, so a small box is
    // no reason to reject it.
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

// Pairs the group's items one to one with the pattern's items. The counts must be equal, so once
// each group item has found an unused partner, no pattern item is left over.
bool MatchDrawToFlashGroup(const std::vector<const CDbItem*>& group, const TRct<int>& groupBox,
                           const tagD2FPATTERN& pattern, const D2FApertureCompare& same)
{
    if (group.size() != pattern.items.size())
        return false;
    const long long tol = pattern.tolerance;
    // The box sizes must agree in both directions here, unlike in the single-item filter, since
    // the group is meant to be a complete copy.
    if (std::llabs(static_cast<long long>(groupBox.x2) - groupBox.x1 - pattern.width) > tol ||
        std::llabs(static_cast<long long>(groupBox.y2) - groupBox.y1 - pattern.height) > tol)
        return false;
    const TPt<int> g(groupBox.x1, groupBox.y1);
    const TPt<int> p(pattern.xMin, pattern.yMin);
    std::vector<bool> used(pattern.items.size(), false);
    for (const CDbItem* item : group) {
        bool found = false;
        // Pass 0 looks for an exact partner and pass 1 for one within tolerance. Without the exact
        // pass, an item could take a merely close neighbour's partner when the pattern holds
        // nearly identical items, and the neighbour would then find none.
        for (int pass = 0; pass < 2 && !found; ++pass) {
            // With no tolerance the second pass would only repeat the first.
            if (pass == 1 && pattern.tolerance == 0)
                break;
            const int t = pass == 0 ? 0 : pattern.tolerance;
            for (size_t i = 0; i < pattern.items.size(); ++i) {
                // A pattern item already taken is skipped, so two items lying on top of each other
                // need two such items in the pattern.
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

// Offset from the first pattern item's lower left to that of the whole pattern. With the pattern
// starting at x 100 and its first item at x 130, the offset is -30; a candidate at x 1030 then
// suggests a copy starting at x 1000. The items must be sorted already, since front() is taken as
// the first.
TPt<int> DrawToFlashAnchor(const tagD2FPATTERN& pattern)
{
    if (pattern.items.empty())
        return TPt<int>(0, 0);
    const TPt<int> ll = D2fLowerLeft(*pattern.items.front());
    return TPt<int>(pattern.xMin - ll.x, pattern.yMin - ll.y);
}

// Tries each unmatched candidate as the first item of a copy, gathers free items in the window
// this implies and lets MatchDrawToFlashGroup decide. Successful groups keep their negative mark
// and add one centroid to matches; the others go back to mark 0. Returns the matches added by this
// call. nextMatch counts downward and carries over to the next rotation, so marks stay unique.
int ScanDrawToFlashCandidates(std::vector<tagD2FCANDIDATE>& candidates, const tagD2FPATTERN& pattern, int rotation,
                              int& nextMatch, const D2FApertureCompare& same, std::vector<CENTROID>& matches,
                              const std::function<bool()>& aborted)
{
    const size_t want = pattern.items.size();
    if (want == 0 || candidates.empty())
        return 0;
    // Must be the same order PreparePattern uses, since the anchor assumes candidate and pattern
    // items sort alike.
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
            // The stack holds indices with strictly rising x min. Entries no lower than the
            // current one are dropped, as the current item is both nearer and at least as low for
            // anything that follows. For x mins 5, 7, 7, 3 prevLower becomes -1, 0, 0, -1.
            while (!stack.empty() && boxes[stack.back()].x1 >= boxes[i].x1)
                stack.pop_back();
            prevLower[i] = stack.empty() ? -1 : static_cast<long long>(stack.back());
            stack.push_back(i);
        }
        stack.clear();
        // The same method from the right, with n standing for no higher candidate. For x mins 5,
        // 7, 7, 3 nextHigher becomes 1, 4, 4, 4.
        for (size_t i = n; i-- > 0;) {
            while (!stack.empty() && boxes[stack.back()].x1 <= boxes[i].x1)
                stack.pop_back();
            nextHigher[i] = stack.empty() ? n : stack.back();
            stack.push_back(i);
        }
    }
    // Matched candidates point past themselves, so later groups skip them.
    std::vector<size_t> freeNext(n + 1);
    // Entry n is an end marker that points to itself, so FindFree(f + 1) is valid even for the
    // last candidate.
    for (size_t i = 0; i <= n; ++i)
        freeNext[i] = i;
    const auto FindFree = [&freeNext](size_t i) {
        size_t r = i;
        while (freeNext[r] != r)
            r = freeNext[r];
        // Second walk: points the entries passed on the way straight at the result, so long
        // matched runs are not stepped through again.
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
    // Remembers where this call's numbering began, so an abort can undo its own marks without
    // touching those of other calls.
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
        // Already part of a match made earlier in this call.
        if (candidates[j].mark < 0)
            continue;
        const long long cx = static_cast<long long>(boxes[j].x1) + anchor.x;
        const long long cy = static_cast<long long>(boxes[j].y1) + anchor.y;
        // The window is the expected copy of the pattern's box, widened by the tolerance on all
        // four sides. It is held in 64 bits because the sums can pass the int range near the
        // coordinate limits.
        const long long wx1 = cx - tol, wy1 = cy - tol;
        const long long wx2 = cx + pattern.width + tol, wy2 = cy + pattern.height + tol;
        // Walk back while x min is not below the window, jumping over runs that are no lower.
        long long k = static_cast<long long>(j) - 1;
        // A jump passes only candidates whose x min is at least that of k, and so also inside the
        // window's left edge. The walk ends at the nearest earlier candidate below the window, or
        // at -1.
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
        // Candidate j only places the window; the group is filled in sort order from start and
        // need not contain j. Collecting stops at the pattern's item count.
        for (size_t f = FindFree(start); f < stop && group.size() < want; f = FindFree(f + 1)) {
            if (candidates[f].mark != 0)
                continue;
            const TRct<int>& b = boxes[f];
            // An item must lie wholly inside the window; items that merely cross it are ignored
            // and do not spoil the group.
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
            // Half sizes round up: a box from 10 to 15 has its centre at 13.
            c.x = static_cast<int>(box.x1 + std::lround(static_cast<double>(w) * 0.5));
            c.y = static_cast<int>(box.y1 + std::lround(static_cast<double>(h) * 0.5));
            c.rotation = rotation;
            // The new flash will take its net from the first item gathered.
            c.net = group.front()->GetNet();
            matches.push_back(c);
            // The number is used up only by a success, which keeps mark -k in step with the k-th
            // centroid.
            --nextMatch;
            for (size_t f : groupIndex)
                freeNext[f] = f + 1;
        } else {
            // Gives the items back for other windows. If nothing was gathered, first is n and last
            // is 0, so the loop does not run.
            for (size_t f = first; f <= last && f < n; ++f)
                if (candidates[f].mark == match)
                    candidates[f].mark = 0;
        }
    }
    return static_cast<int>(matches.size() - before);
}

// ---------------------------------------------------------------------------------------------
// The engine

namespace {

// The select filter's select-group mode: new flashes join the group.
constexpr uint32_t kD2fSelectGroupMode = 8;
constexpr int kD2fYes = 6;

// Joint extents of the layer's items, with their number in count. The first item sets the box
// outright, since growing it from (0,0,0,0) would pull the origin in. An empty layer gives a zero
// box and count 0.
TRct<int> D2fLayerItemBox(CLayer& layer, int& count)
{
    TRct<int> box(0, 0, 0, 0);
    count = 0;
    layer.ResetBrowser(false);
    for (CDbItem* item = layer.BrowseNext(); item; item = layer.BrowseNext()) {
        const TRct<int> r = item->GetExtents();
        if (count++ == 0) {
            box = r;
            continue;
        }
        box.x1 = std::min(box.x1, r.x1);
        box.y1 = std::min(box.y1, r.y1);
        box.x2 = std::max(box.x2, r.x2);
        box.y2 = std::max(box.y2, r.y2);
    }
    return box;
}

// Throws when the layer cannot be initialised, so callers need no null check.
std::unique_ptr<CLayer> D2fNewScratch(CLayerTable& design)
{
    auto layer = std::make_unique<CLayer>(LF_TEMPORARY, &design, 0);
    if (!layer->Init(false))
        throw CMallocException();
    return layer;
}

// Rounds a half up, like the centroids of the scan: lo 10 and extent 5 give 13.
int D2fCentre(int lo, int extent) { return lo + static_cast<int>(std::lround(static_cast<double>(extent) * 0.5)); }

// Turns a copy, so the caller's polygon stays as it is, and multiplies in double so large boxes do
// not overflow.
double D2fBoxArea(const CZandroPoly& poly, double degrees)
{
    std::unique_ptr<CZandroPoly> copy(poly.Copy(CZandroPt(0, 0)));
    copy->Rotate(degrees, false);
    const CZandroRect r = copy->BBox();
    return (static_cast<double>(r.MaxX()) - r.MinX()) * (static_cast<double>(r.MaxY()) - r.MinY());
}

// The angle in [45, 135] degrees at which the polygon's bounding box is smallest, refined in
// tenths of the range until the step is below 0.1 degree.
double D2fSmallestBoxAngle(const CZandroPoly& poly)
{
    double lo = 45.0, hi = 135.0;
    double step = (hi - lo) / 10.0;
    while (step >= 0.1) {
        double best = hi, bestArea = -1.0;
        // Samples ten angles from the top of the range down. The first pass takes 135, 126 and so
        // on to 54; the small margin keeps rounding from letting lo in as an eleventh.
        for (double a = hi; a > lo + 1e-9; a -= step) {
            const double area = D2fBoxArea(poly, a);
            // Only a strictly smaller area wins, so among equal areas the highest angle is kept.
            if (bestArea < 0.0 || area < bestArea) {
                bestArea = area;
                best = a;
            }
        }
        // The next range spans one step either side of the best angle. The step therefore shrinks
        // from 9 to 1.8 to 0.36 to 0.072 degrees, which ends the loop after three passes.
        lo = best - step;
        hi = best + step;
        step = (hi - lo) / 10.0;
    }
    return (lo + hi) / 2.0;
}

}  // namespace

// Stores the layer together with the count and box measured from it. Setting PatternLayer by any
// other route would leave those figures describing a different pattern. A null pattern resets them
// to zero.
void SetDrawToFlashPattern(tagDPC& settings, std::shared_ptr<CLayer> pattern)
{
    settings.PatternCount = 0;
    settings.PatternXMin = settings.PatternYMin = settings.PatternWidth = settings.PatternHeight = 0;
    if (pattern) {
        int count = 0;
        const TRct<int> box = D2fLayerItemBox(*pattern, count);
        settings.PatternCount = count;
        settings.PatternXMin = box.x1;
        settings.PatternYMin = box.y1;
        settings.PatternWidth = box.x2 - box.x1;
        settings.PatternHeight = box.y2 - box.y1;
    }
    settings.PatternLayer = std::move(pattern);
}

// The cast is right only while PatternLayer holds a CLayer, which is what SetDrawToFlashPattern
// stores there.
CLayer* DrawToFlashPatternLayer(const tagDPC& settings) { return static_cast<CLayer*>(settings.PatternLayer.get()); }

// Makes the given items the example. They are cloned onto a scratch layer, so later edits or
// deletion of the originals do not change the pattern. An empty list clears the example but leaves
// LayerToConvert as it was.
void SetDrawToFlashExample(CLayerTable& design, tagDPC& settings, const std::vector<CDbItem*>& items)
{
    if (items.empty()) {
        SetDrawToFlashPattern(settings, nullptr);
        return;
    }
    std::shared_ptr<CLayer> pattern = D2fNewScratch(design);
    for (const CDbItem* item : items) {
        std::unique_ptr<CDbItem> copy(item->Clone());
        pattern->AddItem(copy.get(), 0, false, false);
    }
    SetDrawToFlashPattern(settings, pattern);
    // The layer to convert follows the first item alone.
    if (const CLayer* layer = items.front()->GetLayer())
        settings.LayerToConvert = layer->GetNumber();
}

CDrawToFlash::CDrawToFlash(CLayerTable& design, const tagDPC& settings, bool quiet)
    : m_design(design), m_apertures(*design.GetApertureList()), m_quiet(quiet), m_owns(true)
{
    for (auto& s : m_scratch)
        s = D2fNewScratch(design);
    // Scratch layer 0 holds the unturned pattern and is the source of the turned ones. Copying it
    // keeps the settings' own layer out of the search.
    if (CLayer* pattern = DrawToFlashPatternLayer(settings))
        m_scratch[0]->CopyItemsFrom(*pattern, false);
    m_pattern.xMin = settings.PatternXMin;
    m_pattern.yMin = settings.PatternYMin;
    m_pattern.width = settings.PatternWidth;
    m_pattern.height = settings.PatternHeight;
    m_pattern.tolerance = settings.Tolerance;
    // PatternCount only sizes the vector. A negative count must be caught, as it would turn into a
    // huge size_t.
    m_pattern.items.reserve(static_cast<size_t>(std::max(0, settings.PatternCount)));
    m_replaceRotated = settings.ReplaceRotated;
    m_method = settings.Method;
    m_customsOnly = settings.CustomsOnly;
    m_apertureShape = settings.ApertureShape;
    m_newPadX = settings.NewPadSizeX;
    m_newPadY = settings.NewPadSizeY;
    m_specifiedDcode = settings.SpecifiedDcode;
    m_layer = design.GetLayer(settings.LayerToConvert);
    // Opened after the scratch layers exist: if creating one throws, the destructor does not run,
    // and an abort check opened earlier would not be ended.
    BeginAbortCheck(true);
    // Flags left set from before would make ScanLayer pass over those items.
    if (m_replaceRotated)
        ClearClaimFlags();
}

CDrawToFlash::CDrawToFlash(CLayerTable& design, bool quiet)
    : m_design(design), m_apertures(*design.GetApertureList()), m_quiet(quiet)
{
    for (auto& s : m_scratch)
        s = D2fNewScratch(design);
    m_layer = design.GetLayer(GetDesignEnv().DrawToFlash.LayerToConvert);
    BeginAbortCheck(true);
}

CDrawToFlash::~CDrawToFlash()
{
    EndAbortCheck();
    if (m_owns && m_replaceRotated)
        ClearClaimFlags();
}

// Clears SLOT_CONVERTED, the flag by which one rotation's scan tells the later ones that an item
// is taken. It covers the whole layer, not just this run's matches.
void CDrawToFlash::ClearClaimFlags()
{
    if (!m_layer)
        return;
    for (int64_t i = 0; i < m_layer->GetSlotCount(); ++i)
        if (CItemSlot* slot = m_layer->GetSlot(i))
            slot->state &= ~static_cast<uint32_t>(SLOT_CONVERTED);
}

// Lists the items of the current rotation's scratch layer in sorted order. The pointers belong to
// that layer, so this must run again after RotatePattern replaces it, and m_rotation must be set
// first.
void CDrawToFlash::PreparePattern()
{
    m_pattern.items.clear();
    CLayer& scratch = *m_scratch[m_rotation & 3];
    scratch.ResetBrowser(false);
    for (CDbItem* item = scratch.BrowseNext(); item; item = scratch.BrowseNext())
        m_pattern.items.push_back(item);
    std::stable_sort(m_pattern.items.begin(), m_pattern.items.end(),
                     [](const CDbItem* a, const CDbItem* b) { return DrawToFlashRefLess(*a, *b); });
}

// Two different D-codes still match if their apertures are equal. A D-code with no aperture
// matches only itself.
bool CDrawToFlash::ApertureMatches(int a, int b) const
{
    if (a == b)
        return true;
    const CAperture* pa = m_apertures.GetAt(a);
    const CAperture* pb = m_apertures.GetAt(b);
    return pa && pb && pa->IsEqual(*pb);
}

bool CDrawToFlash::IsCandidateItem(const CDbItem& item, const D2FApertureCompare& same) const
{
    return IsDrawToFlashCandidate(item, m_pattern, same);
}

// Counts matches found, including those ReplaceMatches later leaves alone for lack of a D-code.
int CDrawToFlash::GetMatchCount() const
{
    return m_matchCount[0] + m_matchCount[1] + m_matchCount[2] + m_matchCount[3];
}

// Searches the layer for the pattern in its current rotation: browse and filter first, then group.
// Candidates and count are reset for this rotation only, while m_matches and m_nextMatch go on
// from the rotations before. Returns whether this rotation found anything.
bool CDrawToFlash::ScanLayer(const char* caption, bool skipSelectGroup, bool skipPartPins)
{
    const int r = m_rotation & 3;
    std::vector<tagD2FCANDIDATE>& candidates = m_candidates[r];
    candidates.clear();
    m_matchCount[r] = 0;
    if (!m_layer || m_pattern.items.empty())
        return false;
    const D2FApertureCompare same = [this](int a, int b) { return ApertureMatches(a, b); };
    ProgressHandle progress = m_quiet ? ProgressHandle() : BeginProgress(" Scanning layer");
    // At least 1, so an empty layer does not cause a division by zero in the progress figure.
    const int64_t total = std::max<int64_t>(1, m_layer->GetSlotCount());
    int64_t seen = 0;
    bool aborted = false;
    CDbBrowse browse(CurrentSelectFilter());
    browse.SetLayer(m_layer, true);
    for (CDbItem* item = nullptr; browse.GetNext(item);) {
        if (!m_quiet)
            SetProgressPos(progress, static_cast<int>(++seen * 100 / total));
        if (CheckAbort(false)) {
            aborted = true;
            break;
        }
        const CItemSlot* slot = item->GetStoreSlot();
        const uint32_t state = slot ? slot->state : 0;
        if (skipSelectGroup && (state & SLOT_SELECTED) != 0)
            continue;
        if (skipPartPins && item->GetType() == ITEM_FLASH && static_cast<const CDbFlash*>(item)->GetPartId() > 0)
            continue;
        // Taken by an earlier rotation. Without this a pad that looks the same after a quarter
        // turn, such as a square, would be matched again and replaced twice.
        if (m_replaceRotated && (state & SLOT_CONVERTED) != 0)
            continue;
        if (IsCandidateItem(*item, same))
            candidates.push_back({0, item});
    }
    int found = 0;
    if (!aborted) {
        if (!m_quiet)
            progress = RestartProgress(progress, caption);
        found = ScanDrawToFlashCandidates(candidates, m_pattern, r, m_nextMatch, same, m_matches,
                                          [] { return CheckAbort(false); });
        m_matchCount[r] = found;
        // Claims are needed only when further rotations follow. After an abort found is 0, so
        // nothing is claimed.
        if (m_replaceRotated && found > 0)
            for (const tagD2FCANDIDATE& c : candidates)
                if (c.mark < 0)
                    if (CItemSlot* slot = c.item->GetStoreSlot())
                        slot->state |= SLOT_CONVERTED;
    }
    if (!m_quiet)
        EndProgress(progress);
    return found > 0;
}

// Searches the unturned pattern first, so a symmetric pad is recorded with rotation 0. The box in
// m_pattern is replaced at each turn and describes the last rotation searched afterwards.
bool CDrawToFlash::FindPatterns(bool skipSelectGroup, bool skipPartPins)
{
    m_rotation = 0;
    PreparePattern();
    bool any = ScanLayer(" Finding patterns", skipSelectGroup, skipPartPins);
    if (m_replaceRotated) {
        for (int r = 1; r <= 3; ++r) {
            // Order matters: RotatePattern fills the scratch layer and box, m_rotation selects
            // that layer, and PreparePattern then reads it.
            RotatePattern(r);
            m_rotation = r;
            PreparePattern();
            // The scan stands left of the ||, so it runs even when an earlier rotation has already
            // found matches.
            any = ScanLayer(" Finding rotated patterns", skipSelectGroup, skipPartPins) || any;
        }
    }
    return any;
}

// Builds the pattern for one quarter turn on its own scratch layer. It starts from layer 0 with
// the full angle each time, so rounding does not build up from turn to turn. The exact centre is
// unimportant, since matching is relative to the pattern's box.
void CDrawToFlash::RotatePattern(int rotation)
{
    const int r = rotation & 3;
    if (r == 0)
        return;
    const int angle = GetRotationAngle(r);
    const TPt<int> centre(D2fCentre(m_pattern.xMin, m_pattern.width), D2fCentre(m_pattern.yMin, m_pattern.height));
    m_scratch[r] = D2fNewScratch(m_design);
    CLayer& source = *m_scratch[0];
    source.ResetBrowser(false);
    for (CDbItem* item = source.BrowseNext(); item; item = source.BrowseNext()) {
        std::unique_ptr<CDbItem> clone(item->Clone());
        clone->Rotate(angle, centre);
        if (auto* gerber = dynamic_cast<CDbGerber*>(clone.get())) {
            if (const CAperture* ap = m_apertures.GetAt(gerber->GetDCode())) {
                std::unique_ptr<CAperture> turned(ap->Clone());
                // Turning the item moves its geometry; its aperture has to turn as well, or a
                // rectangle flash would be compared in its old orientation.
                turned->SetRotation(turned->GetRotation() + angle);
                // The turned aperture goes in as a hidden D-code, which RemoveTempHiddenDCodes
                // deletes at the end. If none can be had, the item keeps its unturned one.
                const int hidden = m_apertures.FindOrAddHidden(*turned, true, false);
                if (hidden >= 0)
                    gerber->SetDCode(hidden);
            }
        }
        m_scratch[r]->AddItem(clone.get(), 0, false, false);
    }
    int count = 0;
    const TRct<int> box = D2fLayerItemBox(*m_scratch[r], count);
    m_pattern.xMin = box.x1;
    m_pattern.yMin = box.y1;
    m_pattern.width = box.x2 - box.x1;
    m_pattern.height = box.y2 - box.y1;
}

// Makes a custom aperture from the layer and, if it is a single outline, stores it at the angle
// with the smallest bounding box, with the D-code's rotation turning it back. A best angle of 120
// degrees stores the shape turned by 120 and sets the rotation to 240000. Returns -1 when no
// aperture could be made.
int MakeTurnedCustomFromLayer(CLayer& layer, CApertureList& list, const char* name)
{
    CLayerShapes shapes(layer);
    TPt<int> origin(0, 0);
    int dcode = CreateCustomApFromLayer(shapes, list, name, -1, &origin, true);
    if (dcode < 0)
        return -1;
    CAperture* ap = list.GetAt(dcode);
    CZandroPolyList* outline = ap ? ap->GetOutline() : nullptr;
    if (!outline || outline->NumPolys() != 1)
        return dcode;
    const CZandroPoly* poly = outline->GetFirstPoly();
    const double best = D2fSmallestBoxAngle(*poly);
    // Rounded to whole degrees before turning, so that the turn here and the opposite rotation set
    // below cancel exactly.
    const int angle = static_cast<int>(std::lround(best)) * 1000 % 360000;
    if (angle < 1000)
        return dcode;
    std::unique_ptr<CZandroPoly> turned(poly->Copy(CZandroPt(0, 0)));
    turned->Rotate(angle / 1000.0, false);
    const CZandroRect r = turned->BBox();
    // Centres the turned shape's box on the origin.
    turned->Move(CZandroPt(-(r.MinX() + (r.MaxX() - r.MinX()) / 2), -(r.MinY() + (r.MaxY() - r.MinY()) / 2)));
    auto temp = D2fNewScratch(*layer.GetOwner());
    // The first D-code is deleted only after this succeeds, so a failure still returns a usable
    // aperture.
    if (!AddPolyToLayer(turned.get(), *temp))
        return dcode;
    // poly and outline were read from this D-code and must not be used from here on; turned is a
    // separate copy.
    list.DeleteDCode(dcode, true);
    CLayerShapes turnedShapes(*temp);
    dcode = CreateCustomApFromLayer(turnedShapes, list, name, -1, &origin, true);
    if (dcode >= 0)
        if (CAperture* made = list.GetAt(dcode))
            made->SetRotation((360000 - angle) % 360000);
    return dcode;
}

// Finds or makes a D-code with the pattern's true shape: an existing custom with the same polygon
// if there is one, otherwise a new custom, which may then be exchanged for an intrinsic shape.
// Returns -1 if no defined D-code results.
int CDrawToFlash::MakeTrueShapeDcode(int rotation)
{
    CLayer& scratch = *m_scratch[rotation & 3];
    int dcode = -1;
    std::unique_ptr<CZandroPolyList> polys = MakePolyList(scratch, PolyListMode(), false, 0);
    // Only a pattern that joins into one polygon is looked up among the existing customs.
    if (polys && polys->NumPolys() == 1) {
        polys->MergeColinearEdges(m_pattern.tolerance / 10);
        int turned = 0;
        const int def = m_apertures.FindCustomByPolygons(polys.get(), turned, m_pattern.tolerance, false);
        if (def >= 0) {
            CApCustom custom(def, ApTypeSMT, &m_apertures, turned);
            dcode = m_apertures.FindOrAddAperture(custom, true);
        }
    }
    if (dcode < 0)
        dcode = MakeTurnedCustomFromLayer(scratch, m_apertures, "DPC");
    CAperture* ap = m_apertures.GetAt(dcode);
    if (!ap || !m_apertures.IsDefined(dcode))
        return -1;
    const auto* custom = dynamic_cast<const CApCustom*>(ap);
    const CCustomAp* def = custom ? custom->GetCustomAp() : nullptr;
    if (!m_customsOnly && custom && !(def && def->drawMode == AP_DRAW_SCRATCH)) {
        // Read before ReplaceDCode, which may change the aperture that custom points to. For the
        // same reason the aperture is looked up afresh at the end.
        const int definition = custom->GetDefinitionIndex();
        // The tolerance is stored in hundredths: the default of 400 gives 4.0.
        const double tolerance = AppSettings().GetInt("Settings", "C2I_D2F_Tolerance", 400) / 100.0;
        const int steps = AppSettings().GetInt("Settings", "C2I_D2F_Steps", 10);
        CIntrinsicMatcher matcher;
        if (matcher.ReplaceDCode(m_apertures, dcode, tolerance, steps) && definition >= 0) {
            std::vector<int> users;
            m_apertures.DCodesUsingCustomAp(users, definition);
            // Other D-codes may share the definition, so it goes only when none uses it any more.
            if (users.empty())
                m_apertures.DeleteCustomAp(definition);
        }
    }
    if (CAperture* made = m_apertures.GetAt(dcode))
        made->SetType(ApTypeSMT);
    return dcode;
}

// Chooses the replacement for one rotation: method 0 takes the true shape, 1 a given shape and
// size, 2 a given D-code; any other value gives -1. The result is kept, failures included, so many
// matches of one rotation cause a single search or creation.
int CDrawToFlash::GetReplacementDcode(int rotation)
{
    const int r = rotation & 3;
    if (m_replacementChosen[r])
        return m_replacement[r];
    m_replacementChosen[r] = true;
    const int angle = GetRotationAngle(r);
    int dcode = -1;
    switch (m_method) {
    case 0:
        dcode = MakeTrueShapeDcode(r);
        break;
    case 1:
        // Shape and size are the same for the four rotations; only the angle differs.
        dcode = m_apertures.FindOrAddRotatedShape(m_apertureShape, m_newPadX, m_newPadY, ApTypeSMT, angle, -1, true);
        if (CAperture* ap = m_apertures.GetAt(dcode)) {
            const int shape = ap->GetShapeType();
            ap->SetType(shape == ApShapeRectangle || shape == ApShapeOblong || shape == ApShapeBullet ? ApTypeSMT
                        : shape == ApShapeThermal                                                      ? ApTypeThermal
                                                                                                       : ApTypeThruHole);
        }
        break;
    case 2:
        // The specified D-code is used as it is for the unturned pattern. Other rotations need a
        // turned copy of it, which requires that it be defined.
        if (r == 0) {
            dcode = m_specifiedDcode;
        } else if (const CAperture* ap = m_apertures.GetAt(m_specifiedDcode);
                   ap && m_apertures.IsDefined(m_specifiedDcode)) {
            std::unique_ptr<CAperture> turned(ap->Clone());
            turned->SetRotation(turned->GetRotation() + angle);
            dcode = m_apertures.FindOrAddAperture(*turned, true);
        }
        break;
    default:
        break;
    }
    // a flash of no defined D-code would take whatever D-code is current
    if (dcode < 0 || !m_apertures.IsDefined(dcode, true))
        dcode = -1;
    m_replacement[r] = dcode;
    return dcode;
}

// Deletes the matched items and puts one flash at each centroid, returning the number of flashes
// added. Call it once per search: a second call would add the flashes again.
int CDrawToFlash::ReplaceMatches()
{
    if (!m_layer)
        return 0;
    if (!m_quiet)
        SetPromptText("working...");
    std::vector<bool> kept(m_matches.size(), false);
    m_skipped = 0;
    // D-codes are settled before anything is deleted, so matches without a replacement keep their
    // original items.
    for (size_t i = 0; i < m_matches.size(); ++i)
        if (GetReplacementDcode(m_matches[i].rotation) < 0) {
            kept[i] = true;
            ++m_skipped;
        }
    for (const auto& candidates : m_candidates)
        for (const tagD2FCANDIDATE& c : candidates) {
            if (c.mark >= 0)
                continue;
            // Turns a mark into its centroid index: mark -1 is match 0 and mark -3 is match 2.
            const size_t match = static_cast<size_t>(-static_cast<long long>(c.mark) - 1);
            if (match < kept.size() && kept[match])
                continue;
            m_layer->DeleteItem(const_cast<CDbItem*>(c.item), true, false, false);
        }
    const bool toGroup = (CurrentSelectFilter().mode & kD2fSelectGroupMode) != 0;
    int added = 0;
    for (size_t i = 0; i < m_matches.size(); ++i) {
        if (kept[i])
            continue;
        const CENTROID& c = m_matches[i];
        const int dcode = m_replacement[c.rotation & 3];
        // undo records go into the caller's frame
        CDbFlash made(TPt<int>(c.x, c.y), dcode);
        made.SetFlags(0);
        made.SetNet(c.net);
        if (!m_layer->AddItem(&made, SLOT_INDEXED, true, false))
            continue;
        ++added;
        CDbItem* flash = m_layer->GetLastItem();
        if (!flash)
            continue;
        const CAperture* ap = m_apertures.GetAt(dcode);
        // A turned custom aperture need not have its box centred on the flash location. The flash
        // is shifted by the difference: with the centroid at x 100 and the box middle at 103, it
        // moves to 97.
        if (ap && ap->IsCustom() && ap->GetRotation() != 0) {
            const TRct<int> box = flash->GetExtents();
            const TPt<int> mid(box.x1 + (box.x2 - box.x1) / 2, box.y1 + (box.y2 - box.y1) / 2);
            std::unique_ptr<CDbItem> moved(flash->Clone());
            moved->SetLocation(TPt<int>(c.x + (c.x - mid.x), c.y + (c.y - mid.y)));
            m_layer->UpdateItem(flash, moved.get(), true, false, false);
        }
        if (toGroup)
            m_layer->SetItemFlag(flash, true, SLOT_SELECTED, false);
    }
    if (m_skipped > 0) {
        char line[160];
        std::snprintf(line, sizeof line, "%d matching pads left as they are: no replacement D-code could be made.",
                      m_skipped);
        AddLogLine(line, LOG_WARNING);
    }
    return added;
}

// Highlights the matched items and asks whether to go on; a running macro counts as a yes without
// asking. questionFormat is a printf format that must take exactly one int, the match count.
bool CDrawToFlash::ConfirmMatches(const char* questionFormat)
{
    if (GetDesignEnv().MacroRunning)
        return true;
    std::vector<CDbItem*> matched;
    for (int r = 0; r < (m_replaceRotated ? 4 : 1); ++r)
        for (const tagD2FCANDIDATE& c : m_candidates[r])
            if (c.mark < 0)
                matched.push_back(const_cast<CDbItem*>(c.item));
    IHighlights& highlights = Highlights();
    // The highlight entry is given the address of the local list, so it must be removed before
    // this method returns. A negative slot means no highlight, and the question is still asked.
    const int slot = highlights.AddHighlightProc(highlights.StandardProc(HighlightKind::ItemPtrList), &matched,
                                                 &QueryHighlightColor());
    if (slot >= 0)
        highlights.CallHighlightProc(slot, kHighlightOwnColour, 1, kHighlightCopyRop);
    char text[256];
    std::snprintf(text, sizeof text, questionFormat, GetMatchCount());
    const bool yes = ShowMessage(36, "Confirm", text) == kD2fYes;
    if (slot >= 0) {
        // Kept: the drawing stays, but the entry goes, since its list of items ends here.
        if (!GetDesignEnv().KeepHighlight)
            highlights.CallHighlightProc(slot, kHighlightItemColours, 1, kHighlightCopyRop);
        highlights.RemoveHighlightProc(slot);
    }
    return yes;
}

// Must be called before FindPatterns, as the hidden D-codes made by RotatePattern are told apart
// by lying at or above this number.
void CDrawToFlash::NoteFirstFreeHiddenDCode() { m_firstHidden = m_apertures.GetFreeHiddenDCode(); }

// Deletes hidden D-codes from the noted number up to the first undefined one. It belongs after
// ReplaceMatches, and does nothing if no number was noted.
void CDrawToFlash::RemoveTempHiddenDCodes()
{
    if (m_firstHidden <= kLastUserDCode)
        return;
    for (int d = m_firstHidden; d < kLastHiddenDCode && m_apertures.IsDefined(d, true); ++d)
        m_apertures.DeleteHidden(d);
    // Makes a second call do nothing.
    m_firstHidden = -1;
}

namespace {

// Holds one undo frame open for its scope, so the deletions and new flashes are undone in one step
// and the frame is closed even if an exception passes through. It cannot be copied, because a copy
// would end the frame twice.
class CD2fUndoFrame {
public:
    CD2fUndoFrame() { UndoRecorder().BeginUndoFrame(); }
    ~CD2fUndoFrame() { UndoRecorder().EndUndoFrame("Drawn Pad Conversion"); }
    CD2fUndoFrame(const CD2fUndoFrame&) = delete;
    CD2fUndoFrame& operator=(const CD2fUndoFrame&) = delete;
};

}  // namespace

// Interactive run. Returns the number of matches found even if the user declines; *replaced tells
// whether replacement went ahead.
int RunDrawnPadConversion(CLayerTable& design, bool* replaced)
{
    if (replaced)
        *replaced = false;
    CDrawToFlash engine(design, GetDesignEnv().DrawToFlash, false);
    engine.NoteFirstFreeHiddenDCode();
    if (engine.FindPatterns(false, false) && engine.ConfirmMatches("%d matching pads found.\nReplace?")) {
        // Opened only after confirmation, so declining leaves no empty undo step.
        CD2fUndoFrame frame;
        engine.ReplaceMatches();
        if (replaced)
            *replaced = true;
    }
    engine.RemoveTempHiddenDCodes();
    UpdateNavigatorCustomApertures();
    UpdateNavigatorApertures();
    return engine.GetMatchCount();
}

// Same sequence without progress display, question or navigator refresh. It opens no undo frame of
// its own, so the caller has to provide one.
int RunDrawnPadConversionQuiet(CLayerTable& design)
{
    CDrawToFlash engine(design, GetDesignEnv().DrawToFlash, true);
    engine.NoteFirstFreeHiddenDCode();
    if (engine.FindPatterns(false, false))
        engine.ReplaceMatches();
    engine.RemoveTempHiddenDCodes();
    return engine.GetMatchCount();
}
