// Horizontal fill lines of a polygon list, star-burst wedges and the minimum enclosing circle.
#include <cmath>
#include <vector>

#include "libs/polygon/ZandroEdgeTree.h"
#include "libs/polygon/ZandroFail.h"
#include "libs/polygon/ZandroGeom.h"
#include "libs/polygon/ZandroPoly.h"

// Builds scan-line fills polygon by polygon, adds star-burst wedges to the list as new polygons,
// and searches for a radius that encloses the list. Filling goes through the list's shared edge
// tree, which is rebuilt for each non-degenerate polygon and dropped again even when an exception
// passes through. The wedge and circle code works from plain rectangle geometry and leaves that
// tree alone. The fill result is null when no polygon yields lines; otherwise the caller owns both
// the list and its edges.
TZandroList<CZandroPEdge*>* CZandroPolyList::FillHoriz(int pitch, int minGap, bool aligned)
{
    DeleteTrees();
    if (pitch <= 0)
        ZandroFail();  // a step of zero or less would never end
    TZandroList<CZandroPEdge*>* result = nullptr;
    // The sum is formed in 64 bits and capped, so a huge pitch cannot overflow; a pitch of 10
    // gives a margin of 45.
    const int grow = (int)std::min<long long>(2LL * pitch + 25, INT_MAX / 4);
    try {
        for (PN* n = GetFirst(); n; n = GetNext(n)) {
            CZandroPoly* p = n->Obj();
            if (p->IsDegenerate())
                continue;
            CZandroRect area = p->BBox();
            area.Expand(grow);
            AllocateTrees(4, area);
            p->AddEdgesNoFracture(m_pEdgeTree);
            m_pEdgeTree->ClearMark();
            TZandroList<CZandroPEdge*>* lines = p->FillHoriz(pitch, minGap, m_pEdgeTree, aligned);
            DeleteTrees();
            if (!lines)
                continue;
            if (!result) {
                result = lines;
            } else {
                *result += *lines;
                // Only the emptied-out container goes; its edge pointers now live in result.
                delete lines;
            }
        }
    } catch (...) {
        DeleteTrees();
        if (result) {
            result->DeleteAll();
            delete result;
        }
        throw;
    }
    return result;
}

// Adds a wedge with its tip at c that widens to the stretch of R's border lying within width / 2
// of the point where the ray at the given angle leaves R. It adds nothing when the ray does not
// cross the border exactly once.
void CZandroPolyList::AddStarBurstRay(const CZandroPt& c, const CZandroRect& R, double angle, int width)
{
    const double h = width * 0.5;
    if (h == 0.0)
        return;
    const long long L = std::max<long long>((long long)R.maxX - R.minX, (long long)R.maxY - R.minY);
    const CZandroPt far = CZandroPt(CZandroPt::SatInt((long long)c.x + L), c.y).Rotate(c, angle);
    CZandroPt E, E2;
    if (R.SegIntersect(c, far, E, E2) != 1)
        return;
    const CZandroPt corners[4] = {{R.minX, R.minY}, {R.maxX, R.minY}, {R.maxX, R.maxY}, {R.minX, R.maxY}};
    // Border positions measured counter-clockwise from (min x, min y); the crossings of the
    // circle about E bound the stretch of border within h of E.
    const double side[4] = {(double)R.maxX - R.minX, (double)R.maxY - R.minY, (double)R.maxX - R.minX,
                            (double)R.maxY - R.minY};
    // On a 100 by 50 rectangle, a point 20 up the right side (s = 1) is at 100 + 20 = 120.
    auto posOf = [&](int s, const CZandroPt& p) {
        double base = 0.0;
        for (int i = 0; i < s; ++i)
            base += side[i];
        return base + corners[s].DDist(p);
    };
    const double perim = side[0] + side[1] + side[2] + side[3];
    double ePos = -1.0;
    for (int s = 0; s < 4 && ePos < 0.0; ++s) {
        CZandroPt q;
        // E has integer coordinates and may lie slightly off a slanted ray's true crossing, so a
        // distance of up to 1 still counts as on the side.
        if (PtDDSeg(E, corners[s], corners[(s + 1) % 4], q) <= 1.0)
            ePos = posOf(s, E);
    }
    if (ePos < 0.0)
        return;
    std::vector<std::pair<double, CZandroPt>> xs;
    for (int s = 0; s < 4; ++s) {
        CZandroPt p1, p2;
        const int k = SegXCirc(corners[s], corners[(s + 1) % 4], E, h, p1, p2);
        if (k >= 1)
            xs.push_back({posOf(s, p1), p1});
        if (k >= 2)
            xs.push_back({posOf(s, p2), p2});
    }
    // The crossing just before E and the one just after it, counter-clockwise.
    const std::pair<double, CZandroPt>* before = nullptr;
    const std::pair<double, CZandroPt>* after = nullptr;
    double bestB = perim + 1.0, bestA = perim + 1.0;
    for (const auto& x : xs) {
        // Adding perim before fmod handles the wrap at the first corner: with perim 300, E at 10
        // and a crossing at 290, back is 20 and fwd is 280.
        const double back = std::fmod(ePos - x.first + perim, perim);
        const double fwd = std::fmod(x.first - ePos + perim, perim);
        if (back > 0.0 && back < bestB) {
            bestB = back;
            before = &x;
        }
        if (fwd > 0.0 && fwd < bestA) {
            bestA = fwd;
            after = &x;
        }
    }
    // A lone crossing serves as both neighbours, and its two distances add up to the whole
    // perimeter, so no stretch is bounded.
    if (!before || !after || bestA + bestB >= perim)
        return;
    std::vector<CZandroPt> pts{c, before->second};
    double pos = before->first;
    // This may exceed perim, since positions run on past the first corner instead of wrapping.
    const double end = before->first + bestA + bestB;
    for (int turn = 0; turn < 8; ++turn) {
        double cornerPos = 0.0;
        int next = -1;
        double best = perim * 2;
        for (int i = 0; i < 4; ++i) {
            double cp = 0.0;
            for (int j = 0; j < i; ++j)
                cp += side[j];
            // Lifts the corner to its next occurrence after pos. With perim 300 and a stretch from
            // 290 to 310, the first corner moves from 0 to 300 and is inserted.
            while (cp <= pos)
                cp += perim;
            if (cp < best) {
                best = cp;
                next = i;
            }
        }
        cornerPos = best;
        if (next < 0 || cornerPos >= end)
            break;
        pts.push_back(corners[next]);
        pos = cornerPos;
    }
    pts.push_back(after->second);
    CZandroPEdgeList* contour = new CZandroPEdgeList(pts.data(), (int)pts.size());
    // The contour is stored counter-clockwise whichever way the points ran.
    if (contour->IsCW())
        contour->Reverse();
    Add(new CZandroPoly(contour, false));
}

// Brackets the radius about the box centre between half the longer side and half the diagonal,
// then bisects. A 1000 by 1000 box starts with 500 and 707.
int CZandroPolyList::FindMinCircle() const
{
    if (m_Box.IsImploded())
        return 0;
    const long long w = (long long)m_Box.maxX - m_Box.minX, h = (long long)m_Box.maxY - m_Box.minY;
    const int low = (int)(std::max(w, h) / 2);
    const CZandroPt c(ZTrunc(((double)m_Box.minX + m_Box.maxX) * 0.5), ZTrunc(((double)m_Box.minY + m_Box.maxY) * 0.5));
    const double dx = (double)c.x - m_Box.minX, dy = (double)c.y - m_Box.minY;
    const int high = (int)(std::sqrt(dx * dx + dy * dy) + 0.5);
    return FindMinCircle(c, low, high);
}

// Keeps c fixed and returns a radius less than 10 above the final lower bound, not an exact
// minimum. A bracket already narrower than 10 returns high untested.
int CZandroPolyList::FindMinCircle(const CZandroPt& c, int low, int high) const
{
    // The interval halves every round, so the search ends after about 32 rounds.
    while (high - low >= 10) {
        const int mid = (int)(((long long)low + high) / 2);
        CZandroPoly circle(c, mid, 0);
        bool outside = false;
        for (PN* n = GetFirst(); n && !outside; n = GetNext(n)) {
            if (n->Obj()->IsDegenerate())
                continue;
            CZandroPt a, b;
            // One polygon with a non-negative distance is enough to reject this radius, so the
            // scan stops there.
            if (circle.DDist(*n->Obj(), a, b) >= 0.0)
                outside = true;
        }
        if (outside)
            low = mid;
        else
            high = mid;
    }
    // high is either the starting bound or a radius that passed the test for every non-degenerate
    // polygon, whereas low may have failed it.
    return high;
}
