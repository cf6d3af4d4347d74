/*
 * Finds groups of free pads that match one package definition on one layer and hands each group on
 * to become a part. A dispatcher picks the searcher for the configuration; it runs orthogonal
 * passes first and a turned one after them. A pass is a working list of candidate pads that
 * delivers rows, to which the searcher adds facing rows, side pads or a centre pad before it
 * checks for foreign pads. Pads leave a pass when they become pins or are dropped after a failed
 * try; without that drop the loops would find the same row again.
 */
#include "assembly/identify/PackageSearch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <unordered_map>
#include <unordered_set>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/identify/FootprintFit.h"
#include "assembly/identify/PackageDefs.h"
#include "assembly/parts/FlashIndex.h"
#include "core/Exceptions.h"
#include "core/StringTable.h"
#include "core/TPt.h"
#include "core/TRct.h"
#include "layers/Layer.h"
#include "platform/Settings.h"
#include "stencil/StencilShapeSet.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"

namespace {

// Angles here are whole thousandths of a degree, so a full turn is 360000 and a quarter is 90000.
constexpr int kPkgTurn = 360000;
constexpr int kPkgQuarter = 90000;

// One candidate in a pass. alive is the pass's own mark; the flash's part id is looked up
// separately, so a pad can also leave because another pass or search used it. at and dcode are
// copies taken when the pass is built.
struct PkgPad {
    CDbFlash* flash = nullptr;
    TPt<int> at;
    int dcode = -1;
    bool alive = true;
};

// Brings an angle into 0 to 359999: -90000 gives 270000 and 360000 gives 0. The remainder of a
// negative number is negative in C++, hence the added turn.
int PkgNorm(int64_t a)
{
    int64_t r = a % kPkgTurn;
    if (r < 0)
        r += kPkgTurn;
    return static_cast<int>(r);
}

// Works in double because squared coordinate differences could overflow an int. The result is cut
// off, not rounded: a step of (1, 1) has length 1.
int64_t PkgLength(const TPt<int>& a, const TPt<int>& b)
{
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    return static_cast<int64_t>(std::sqrt(dx * dx + dy * dy));
}

// The direction from one point to another, counter-clockwise from the x axis: from (0, 0) to (0,
// 10) it is 90000, to (10, -10) it is 315000. Coincident points have no direction and give 0.
int PkgDirection(const TPt<int>& from, const TPt<int>& to)
{
    if (from == to)
        return 0;
    const double a = std::atan2(double(to.y) - from.y, double(to.x) - from.x) * 180000.0 / std::numbers::pi;
    return PkgNorm(std::llround(a));
}

const CAperture* PkgAperture(const CApertureList& list, int dcode) { return list.GetAt(dcode); }

// True for a rotation nearer to 90 or 270 degrees than to the x axis. The limits leave out the
// exact diagonals, so 45000 keeps width and height as they are.
bool PkgCrossRotation(int r) { return (r >= 45001 && r <= 134999) || (r >= 225001 && r <= 314999); }

// x and y sizes of the pad as the searches see it (exchanged for a turned aperture).
TPt<int> PkgSize(const CApertureList& list, int dcode)
{
    // A pad of 60 by 20 turned by 90000 comes back as 20 by 60. When the list returns no aperture
    // the size is 0 by 0.
    const CAperture* ap = PkgAperture(list, dcode);
    if (!ap)
        return {0, 0};
    int w = ap->GetWidth(), h = ap->GetHeight();
    if (PkgCrossRotation(PkgNorm(ap->GetRotation())))
        std::swap(w, h);
    return {w, h};
}

// The pad's extent along the direction (and across it with across set).
int PkgExtent(const CApertureList& list, int dcode, int theta, bool across)
{
    // Within 999 of an axis the plain x or y size is returned; the second test in near catches
    // angles just below a full turn, such as 359500 for 0. Other angles take the chord through the
    // centre of the pad's rectangle.
    if (across)
        theta += kPkgQuarter;
    const int t = PkgNorm(theta);
    const TPt<int> s = PkgSize(list, dcode);
    auto near = [t](int a) { return std::abs(t - a) <= 999 || std::abs(t - a - kPkgTurn) <= 999; };
    if (near(0) || near(180000))
        return s.x;
    if (near(kPkgQuarter) || near(270000))
        return s.y;
    const CAperture* ap = PkgAperture(list, dcode);
    if (!ap)
        return 0;
    // phi is the direction seen from the pad's own axes, and the chord ends at whichever side it
    // meets first. A 60 by 20 pad turned by 30000 gives 60 along 30000, where the sine is 0, and
    // 20 across it. The 1e-9 test avoids dividing by a vanishing cosine or sine.
    const double phi = (t - PkgNorm(ap->GetRotation())) * std::numbers::pi / 180000.0;
    const double hw = ap->GetWidth() / 2.0, hh = ap->GetHeight() / 2.0;
    const double c = std::fabs(std::cos(phi)), si = std::fabs(std::sin(phi));
    const double d = std::min(c > 1e-9 ? hw / c : 1e18, si > 1e-9 ? hh / si : 1e18);
    return static_cast<int>(std::llround(2 * d));
}

bool PkgIsRoundDCode(const CApertureList& list, int dcode)
{
    const CAperture* ap = PkgAperture(list, dcode);
    return ap && ap->GetShapeType() == ApShapeRound;
}

// The coordinate along the rows of a pass and across them.
int PkgAlong(const TPt<int>& p, bool rowsAlongY) { return rowsAlongY ? p.y : p.x; }
int PkgCross(const TPt<int>& p, bool rowsAlongY) { return rowsAlongY ? p.x : p.y; }

// Column order (rows along y) or row order: pads whose cross coordinates lie within T of the first of
// their band go by the coordinate along the rows.
void PkgSortForPass(std::vector<int>& order, const std::vector<PkgPad>& pads, bool rowsAlongY, int t)
{
    // Sorts by the cross coordinate, then re-sorts each band along the rows. FindRun depends on
    // this order, as it walks a line once and compares neighbours only. With t = 5 the cross
    // values 0, 4 and 7 make two bands, because 7 is measured against 0.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return PkgCross(pads[a].at, rowsAlongY) < PkgCross(pads[b].at, rowsAlongY);
    });
    size_t start = 0;
    while (start < order.size()) {
        const int first = PkgCross(pads[order[start]].at, rowsAlongY);
        size_t end = start + 1;
        while (end < order.size() && PkgCross(pads[order[end]].at, rowsAlongY) - first <= t)
            ++end;
        std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(start),
                         order.begin() + static_cast<std::ptrdiff_t>(end), [&](int a, int b) {
                             return PkgAlong(pads[a].at, rowsAlongY) < PkgAlong(pads[b].at, rowsAlongY);
                         });
        start = end;
    }
}

// The candidates of one pass, grouped by pad equivalence (the first pad of a group stands for it).
class CPkgPass {
public:
    // Builds the working list from the layer's free flashes, one entry per flash that may be a pad
    // of the definition at this angle. It is a snapshot: flashes that already belong to a part are
    // missing, while pads taken later are recognised by Live.
    CPkgPass(CPackageSearch& search, const CApertureList& list, const CPackageDef& def, CLayer& layer, int angle,
             bool alternate)
        : m_list(list), m_t(search.Settings().tolerance), m_angle(angle)
    {
        std::unordered_map<int, bool> fits;
        for (CDbFlash* f : search.Flashes(layer)) {
            if (f->GetPartId() >= 0)
                continue;
            const int d = f->GetDCodeValue();
            auto it = fits.find(d);
            // The candidate test depends on the D-code, not on the single flash, so its answer is
            // kept per code.
            if (it == fits.end())
                it = fits.emplace(d, IsPadCandidate(list, def, d, angle, alternate)).first;
            if (it->second)
                pads.push_back({f, f->GetLocation(), d, true});
        }
        std::vector<int> groupOf;  // per distinct D-code seen, the group it went to
        std::unordered_map<int, int> byDCode;
        for (int i = 0; i < static_cast<int>(pads.size()); ++i) {
            const int d = pads[i].dcode;
            auto it = byDCode.find(d);
            int g = -1;
            if (it != byDCode.end()) {
                g = it->second;
            } else {
                // A new D-code is compared with the first pad of each group only, and the first
                // match wins. Pads of equivalent D-codes thus share a group, so one row can mix
                // them.
                for (size_t k = 0; k < groups.size(); ++k)
                    if (ArePadsEquivalent(list, pads[groups[k].front()].dcode, d)) {
                        g = static_cast<int>(k);
                        break;
                    }
                if (g < 0) {
                    g = static_cast<int>(groups.size());
                    groups.emplace_back();
                }
                byDCode.emplace(d, g);
            }
            groups[static_cast<size_t>(g)].push_back(i);
        }
        // A pass at any other angle keeps the order in which the flashes came; FindAngledRun uses
        // that order as the rank of a pad.
        if (angle == kPkgRowsAlongY || angle == kPkgRowsAlongX)
            for (auto& g : groups)
                PkgSortForPass(g, pads, angle == kPkgRowsAlongY, m_t);
    }

    int Alive() const
    {
        int n = 0;
        for (const PkgPad& p : pads)
            n += p.alive && p.flash->GetPartId() < 0;
        return n;
    }
    // A pad counts while it is neither dropped here nor a pin of a part. The part id is read anew
    // each time, so parts made through another pass or the instance search need no notice.
    bool Live(int i) const { return pads[i].alive && pads[i].flash->GetPartId() < 0; }
    void Drop(int i) { pads[i].alive = false; }
    void DropAll(const std::vector<int>& which)
    {
        for (int i : which)
            Drop(i);
    }
    // The pads that became pins of a part leave; true when any did.
    bool DropPartPins(const std::vector<int>& which)
    {
        // The result tells the searcher whether anything was used. If not, the searcher has to
        // drop at least one pad itself, or the next search returns the same ones.
        bool any = false;
        for (int i : which)
            if (pads[i].alive && pads[i].flash->GetPartId() >= 0) {
                pads[i].alive = false;
                any = true;
            }
        return any;
    }
    // The group whose first pad is the pad's own.
    int GroupOf(int pad) const
    {
        for (size_t g = 0; g < groups.size(); ++g)
            for (int i : groups[g])
                if (i == pad)
                    return static_cast<int>(g);
        return -1;
    }

    // The first run of n live pads along one line (orthogonal passes), resuming at the line where the
    // last one was found; empty when none is left.
    std::vector<int> FindRun(int n, const PkgRange& pitch, int& groupOut)
    {
        // Works on groups sorted by PkgSortForPass, thus for passes along x or y only. The cursor
        // lets a repeated search skip the groups and lines that are already exhausted.
        const bool alongY = m_angle == kPkgRowsAlongY;
        for (size_t g = m_cursorGroup; g < groups.size(); ++g) {
            const std::vector<int>& G = groups[g];
            size_t p = g == m_cursorGroup ? m_cursorLine : 0;
            while (p < G.size()) {
                // Skips dead pads so that the line begins at a live one, whose cross coordinate is
                // the reference for the whole line.
                while (p < G.size() && !Live(G[p]))
                    ++p;
                if (p >= G.size())
                    break;
                const size_t lineStart = p;
                const int firstCross = PkgCross(pads[G[p]].at, alongY);
                std::vector<int> run{G[p]};
                int prev = G[p];
                ++p;
                if (n <= 1) {
                    m_cursorGroup = g, m_cursorLine = lineStart;
                    groupOut = static_cast<int>(g);
                    return run;
                }
                for (; p < G.size(); ++p) {
                    const int q = G[p];
                    if (!Live(q))
                        continue;
                    // p stays on this pad, which then opens the next line in the outer loop.
                    if (std::abs(int64_t(PkgCross(pads[q].at, alongY)) - firstCross) > m_t)
                        break;
                    // Dead pads were skipped, so the distance is taken to the previous live one. A
                    // wrong distance starts a new run at this pad instead of ending the line: for
                    // n = 3, pitch 45 to 55 and positions 0, 50, 130, 180, 230 the run found is
                    // 130, 180, 230.
                    const int64_t d = int64_t(PkgAlong(pads[q].at, alongY)) - PkgAlong(pads[prev].at, alongY);
                    if (pitch.Contains(d))
                        run.push_back(q);
                    else
                        run.assign(1, q);
                    prev = q;
                    if (static_cast<int>(run.size()) == n) {
                        // The cursor goes back to the start of the line, not past the run. The
                        // next call walks the line again, so the caller must have used or dropped
                        // a pad by then.
                        m_cursorGroup = g, m_cursorLine = lineStart;
                        groupOut = static_cast<int>(g);
                        return run;
                    }
                }
            }
        }
        // Nothing is left: the cursor stands behind the last group, and further calls return empty
        // until Rewind.
        m_cursorGroup = groups.size();
        return {};
    }
    void Rewind() { m_cursorGroup = 0, m_cursorLine = 0; }

    // An angled run of n pads (any other angle): its pads from A on and the direction A to B.
    std::vector<int> FindAngledRun(int n, const PkgRange& pitch, int& direction, int& groupOut)
    {
        // Takes the pads in rank order as A, tries later pads within the pitch as B and extends
        // the pair to n pads. direction and groupOut are written only on success.
        for (size_t g = 0; g < groups.size(); ++g) {
            const std::vector<int>& G = groups[g];
            // A second view of the live pads, sorted by x, lets the partner search look at a strip
            // of width reach on both sides of A instead of the whole group.
            std::vector<int> byX;
            for (int i : G)
                if (Live(i))
                    byX.push_back(i);
            std::sort(byX.begin(), byX.end(), [&](int a, int b) { return pads[a].at.x < pads[b].at.x; });
            std::unordered_map<int, int> rank;  // the pad's place in the group's array order
            for (size_t k = 0; k < G.size(); ++k)
                rank[G[k]] = static_cast<int>(k);
            const int64_t reach = std::max<int64_t>(std::abs(int64_t(pitch.max)), 0);
            for (int a : G) {
                if (!Live(a))
                    continue;
                const TPt<int> A = pads[a].at;
                const CAperture* apA = PkgAperture(m_list, pads[a].dcode);
                const int rotA = apA ? PkgNorm(apA->GetRotation()) : 0;
                auto lo = std::lower_bound(byX.begin(), byX.end(), A.x - reach,
                                           [&](int i, int64_t x) { return pads[i].at.x < x; });
                // Partners must come after A in rank, so a pair is tried in one direction only.
                // Sorting them by rank makes the result follow the array order, not x.
                std::vector<int> partners;
                for (auto it = lo; it != byX.end() && pads[*it].at.x <= A.x + reach; ++it)
                    if (rank[*it] > rank[a])
                        partners.push_back(*it);
                std::sort(partners.begin(), partners.end(), [&](int x, int y) { return rank[x] < rank[y]; });
                for (int b : partners) {
                    const TPt<int> B = pads[b].at;
                    const int64_t len = PkgLength(A, B);
                    // Length 0 is refused even if the pitch would allow it, since Extend divides
                    // by this length.
                    if (!pitch.Contains(len) || len == 0)
                        continue;
                    const int dir = PkgDirection(A, B);
                    // Compares the row's direction and the aperture's rotation in tenths of a
                    // degree, modulo 90 degrees. A row at 30020 and a pad turned by 120000 both
                    // give 300 and match; a row at 31000 gives 310 and does not.
                    if ((dir + 50) / 100 % 900 != (rotA + 50) / 100 % 900)
                        continue;
                    // Extend may stop short of n, and the pads it collects may stray from the
                    // line, hence the two checks that follow.
                    std::vector<int> row = Extend(a, b, n, len, byX, rank);
                    if (static_cast<int>(row.size()) != n)
                        continue;
                    if (!AllNearLine(row))
                        continue;
                    direction = dir;
                    groupOut = static_cast<int>(g);
                    return row;
                }
            }
        }
        return {};
    }

    std::vector<PkgPad> pads;
    std::vector<std::vector<int>> groups;

private:
    int NearestAfter(const TPt<int>& at, int after, const std::vector<int>& byX,
                     std::unordered_map<int, int>& rank) const
    {
        auto lo = std::lower_bound(byX.begin(), byX.end(), int64_t(at.x) - m_t,
                                   [&](int i, int64_t x) { return pads[i].at.x < x; });
        int best = -1;
        for (auto it = lo; it != byX.end() && pads[*it].at.x <= int64_t(at.x) + m_t; ++it) {
            if (rank[*it] <= rank[after] || PkgLength(pads[*it].at, at) >= m_t)
                continue;
            // Among several pads within reach the one earliest in rank is taken, not the closest.
            // Pads that rank before the given one are not considered, so a row is found from its
            // lowest-ranking pad.
            if (best < 0 || rank[*it] < rank[best])
                best = *it;
        }
        return best;
    }
    std::vector<int> Extend(int a, int b, int n, int64_t step, const std::vector<int>& byX,
                            std::unordered_map<int, int>& rank) const
    {
        std::vector<int> row{a, b};
        if (n <= 2)
            return row;
        // Expected positions are whole multiples of the step from a to b, counted from a, so pad
        // offsets do not add up along the row. With a at (0, 0) and b at (30, 40) the next point
        // is (60, 80).
        const double dx = (double(pads[b].at.x) - pads[a].at.x) / double(step);
        const double dy = (double(pads[b].at.y) - pads[a].at.y) / double(step);
        auto point = [&](const TPt<int>& from, int64_t k) {
            return TPt<int>(static_cast<int>(std::llround(from.x + dx * double(step) * double(k))),
                            static_cast<int>(std::llround(from.y + dy * double(step) * double(k))));
        };
        std::unordered_set<int> used{a, b};
        int64_t k = 2;
        // Forward first, from the third pad on. A gap, or a pad already in the row, ends this
        // direction.
        while (static_cast<int>(row.size()) < n) {
            const int next = NearestAfter(point(pads[a].at, k), a, byX, rank);
            if (next < 0 || used.count(next))
                break;
            row.push_back(next);
            used.insert(next);
            ++k;
        }
        // Then backwards from a: k = -1 gives (-30, -40) in the same example. These pads go in at
        // the front, so the row stays ordered along the line.
        k = -1;
        while (static_cast<int>(row.size()) < n) {
            const int next = NearestAfter(point(pads[a].at, k), a, byX, rank);
            if (next < 0 || used.count(next))
                break;
            row.insert(row.begin(), next);
            used.insert(next);
            --k;
        }
        return row;
    }
    bool AllNearLine(const std::vector<int>& row) const
    {
        // The end pads are the two farthest apart.
        size_t e1 = 0, e2 = 0;
        int64_t far = -1;
        for (size_t i = 0; i < row.size(); ++i)
            for (size_t j = i + 1; j < row.size(); ++j)
                if (const int64_t d = PkgLength(pads[row[i]].at, pads[row[j]].at); d > far)
                    far = d, e1 = i, e2 = j;
        const TPt<int> p = pads[row[e1]].at, q = pads[row[e2]].at;
        const double len = std::max(1.0, double(far));
        for (int i : row) {
            const TPt<int> r = pads[i].at;
            // The cross product divided by the length is the distance from the line: for ends (0,
            // 0) and (100, 0) and a pad at (50, 4) it is 400 / 100 = 4. The lower limit of 1 on
            // len keeps the division valid when pads coincide.
            const double cross = ((double(q.x) - p.x) * (double(r.y) - p.y) - (double(q.y) - p.y) * (double(r.x) - p.x));
            if (std::fabs(cross) / len > m_t)
                return false;
        }
        return true;
    }

    const CApertureList& m_list;
    int m_t;
    int m_angle;
    size_t m_cursorGroup = 0;
    size_t m_cursorLine = 0;
};

TRct<int> PkgSpanned(const std::vector<TPt<int>>& points)
{
    // Needs at least one point, as the rectangle starts from the first. It covers centres, not pad
    // outlines.
    TRct<int> r(points.front().x, points.front().y, points.front().x, points.front().y);
    for (const TPt<int>& p : points) {
        r.x1 = std::min(r.x1, p.x), r.y1 = std::min(r.y1, p.y);
        r.x2 = std::max(r.x2, p.x), r.y2 = std::max(r.y2, p.y);
    }
    return r;
}

std::vector<TPt<int>> PkgCentres(const std::vector<CDbFlash*>& flashes)
{
    std::vector<TPt<int>> out;
    for (const CDbFlash* f : flashes)
        out.push_back(f->GetLocation());
    return out;
}

// No flash of another kind than round inside or crossing the rectangle the group's centres span.
bool PkgPassesForeignCheck(CPackageSearch& search, CLayer& layer, const std::vector<CDbFlash*>& group)
{
    const CApertureList* list = search.Design().GetApertureList();
    // The group's own flashes and round ones are passed over. Without an aperture list no flash
    // counts as round, so any other one refuses the group.
    const std::unordered_set<const CDbFlash*> own(group.begin(), group.end());
    for (CDbFlash* f : search.Index(layer).Query(PkgSpanned(PkgCentres(group))))
        if (!own.count(f) && !(list && PkgIsRoundDCode(*list, f->GetDCodeValue())))
            return false;
    return true;
}

bool PkgInsideConvex(const std::vector<TPt<int>>& poly, const TPt<int>& p)
{
    // The point is inside when it lies on the same side of all edges. A product of 0, for a point
    // on an edge's line or an edge of no length, decides nothing, so points on the border count as
    // inside.
    int sign = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const TPt<int>& a = poly[i];
        const TPt<int>& b = poly[(i + 1) % poly.size()];
        const double c = (double(b.x) - a.x) * (double(p.y) - a.y) - (double(b.y) - a.y) * (double(p.x) - a.x);
        if (c == 0)
            continue;
        const int s = c > 0 ? 1 : -1;
        if (sign == 0)
            sign = s;
        else if (s != sign)
            return false;
    }
    return true;
}

// Angled groups: no non-round flash with its centre inside the quadrilateral of the extreme centres.
bool PkgPassesAngledForeignCheck(CPackageSearch& search, CLayer& layer, const std::vector<CDbFlash*>& group)
{
    const std::vector<TPt<int>> c = PkgCentres(group);
    // The corners are taken as leftmost, lowest, rightmost and topmost, which goes round the group
    // and gives a convex outline without sorting. One pad may be two corners at once; the edge
    // between them then has no length and is ignored by the inside test.
    size_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (size_t i = 1; i < c.size(); ++i) {
        if (c[i].x < c[minX].x)
            minX = i;
        if (c[i].y < c[minY].y)
            minY = i;
        if (c[i].x > c[maxX].x)
            maxX = i;
        if (c[i].y > c[maxY].y)
            maxY = i;
    }
    const std::vector<TPt<int>> quad{c[minX], c[minY], c[maxX], c[maxY]};
    const CApertureList* list = search.Design().GetApertureList();
    const std::unordered_set<const CDbFlash*> own(group.begin(), group.end());
    // The query box can be larger than the turned quadrilateral, so a hit refuses the group only
    // if its centre lies inside.
    for (CDbFlash* f : search.Index(layer).Query(PkgSpanned(quad))) {
        if (own.count(f) || (list && PkgIsRoundDCode(*list, f->GetDCodeValue())))
            continue;
        if (PkgInsideConvex(quad, f->GetLocation()))
            return false;
    }
    return true;
}

// The free flash within T/2 of the point whose size fits the centre-pad dimensions.
CDbFlash* PkgFindCentrePad(CPackageSearch& search, CLayer& layer, const CPackageDef& def, const TPt<int>& at,
                        int theta, bool orthogonalAlongY, bool angled)
{
    // h is half the tolerance. The index answers for the box, and the centre is then tested on its
    // own, because a large pad may reach into the box from elsewhere.
    const int h = search.Settings().tolerance / 2;
    const CApertureList* list = search.Design().GetApertureList();
    if (!list)
        return nullptr;
    for (CDbFlash* f : search.Index(layer).Query(TRct<int>(at.x - h, at.y - h, at.x + h, at.y + h))) {
        const TPt<int> p = f->GetLocation();
        if (f->GetPartId() >= 0 || std::abs(p.x - at.x) > h || std::abs(p.y - at.y) > h)
            continue;
        const CAperture* ap = list->GetAt(f->GetDCodeValue());
        if (!ap)
            continue;
        const TPt<int> s = PkgSize(*list, f->GetDCodeValue());
        bool fits = false;
        // Along the rows the pad is measured against altPadPitchDim, across them against
        // altPadSpanDim; which of x and y that is follows from the direction of the rows.
        if (!angled) {
            fits = orthogonalAlongY ? def.altPadPitchDim.Contains(s.y) && def.altPadSpanDim.Contains(s.x)
                                    : def.altPadPitchDim.Contains(s.x) && def.altPadSpanDim.Contains(s.y);
        } else {
            // The angle between the pad's width and the rows, folded into half a turn. Up to 999
            // the width runs along the rows, within 999 of 90000 the height does, and other values
            // do not fit.
            const int d = PkgNorm(ap->GetRotation() - theta) % 180000;
            if (d <= 999)
                fits = def.altPadPitchDim.Contains(ap->GetWidth()) && def.altPadSpanDim.Contains(ap->GetHeight());
            else if (std::abs(d - kPkgQuarter) <= 999)
                fits = def.altPadPitchDim.Contains(ap->GetHeight()) && def.altPadSpanDim.Contains(ap->GetWidth());
        }
        if (fits)
            return f;
    }
    return nullptr;
}

std::vector<CDbFlash*> PkgFlashes(const CPkgPass& pass, const std::vector<int>& which)
{
    std::vector<CDbFlash*> out;
    for (int i : which)
        out.push_back(pass.pads[i].flash);
    return out;
}

// ---- two-pin pairs

// A pair with a non-round flash between its pads is refused.
bool PkgPairIsClear(CPackageSearch& search, CLayer& layer, CDbFlash* a, CDbFlash* b)
{
    return PkgPassesForeignCheck(search, layer, {a, b});
}

std::vector<int> PkgNextPair(CPackageSearch& search, CLayer& layer, CPkgPass& pass, const PkgRange& pitch)
{
    for (;;) {
        int g = -1;
        std::vector<int> run = pass.FindRun(2, pitch, g);
        if (run.empty())
            return run;
        if (PkgPairIsClear(search, layer, pass.pads[run[0]].flash, pass.pads[run[1]].flash))
            return run;
        // Dropping just the first pad lets the search move on while the second can still start
        // another pair.
        pass.Drop(run[0]);
    }
}

void Identify2Pin(const CPackageDef& def, CLayer& layer, CPackageSearch& search, const CApertureList& list)
{
    // A flash may be in both passes. Dropping it in one leaves it in the other, while a pin
    // disappears from both through its part id.
    CPkgPass vertical(search, list, def, layer, kPkgRowsAlongY, false);
    CPkgPass horizontal(search, list, def, layer, kPkgRowsAlongX, false);
    bool horizontalMade = false;
    for (;;) {
        // Both cursors return to the start in each round, as a part made from one pass may have
        // taken pads the other had in view.
        vertical.Rewind();
        horizontal.Rewind();
        std::vector<int> v = PkgNextPair(search, layer, vertical, def.pitch);
        std::vector<int> h;
        // The horizontal pass is asked only when the vertical one has nothing or once a horizontal
        // pair has been taken. If both have a pair, the shorter one goes first, and at equal
        // length the vertical one.
        if (v.empty() || horizontalMade)
            h = PkgNextPair(search, layer, horizontal, def.pitch);
        if (v.empty() && h.empty())
            break;
        bool takeVertical = !v.empty();
        if (!v.empty() && !h.empty()) {
            const int64_t dv = PkgLength(vertical.pads[v[0]].at, vertical.pads[v[1]].at);
            const int64_t dh = PkgLength(horizontal.pads[h[0]].at, horizontal.pads[h[1]].at);
            takeVertical = dv <= dh;
        }
        CPkgPass& pass = takeVertical ? vertical : horizontal;
        const std::vector<int>& pair = takeVertical ? v : h;
        if (!takeVertical)
            horizontalMade = true;
        std::vector<CDbFlash*> pads = PkgFlashes(pass, pair);
        CreatePartFromPads(def, pads, layer, search);
        // Pins leave both arrays through their part mark; without a part the pair's first pad goes.
        if (!pass.DropPartPins(pair))
            pass.Drop(pair[0]);
    }
    // Built after the orthogonal rounds, so their pins are not in its list.
    CPkgPass angled(search, list, def, layer, kPkgAnyAngle, false);
    for (;;) {
        int dir = 0, g = -1;
        std::vector<int> row = angled.FindAngledRun(2, def.pitch, dir, g);
        if (row.empty())
            break;
        CreatePartFromPads(def, PkgFlashes(angled, row), layer, search);
        // Without a part one pad is dropped, so the list shrinks in each round and the loop ends.
        if (!angled.DropPartPins(row))
            angled.Drop(row[0]);
    }
}

// ---- single rows

void IdentifySip(const CPackageDef& def, CLayer& layer, CPackageSearch& search, const CApertureList& list)
{
    const int n = def.pinCount;
    for (int angle : {kPkgRowsAlongY, kPkgRowsAlongX}) {
        // A new list for each direction, so pads used along y are gone before rows along x are
        // looked for.
        CPkgPass pass(search, list, def, layer, angle, false);
        for (;;) {
            int g = -1;
            std::vector<int> run = pass.FindRun(n, def.pitch, g);
            if (run.empty())
                break;
            CreatePartFromPads(def, PkgFlashes(pass, run), layer, search);
            // A failed row loses only its first pad, so a run shifted by one pad can still be
            // tried. With five evenly spaced pads and n = 4, pads 2 to 5 follow pads 1 to 4.
            if (!pass.DropPartPins(run))
                pass.Drop(run[0]);
        }
    }
    CPkgPass angled(search, list, def, layer, kPkgAnyAngle, false);
    while (angled.Alive() >= n) {
        int dir = 0, g = -1;
        std::vector<int> row = angled.FindAngledRun(n, def.pitch, dir, g);
        if (row.empty())
            break;
        CreatePartFromPads(def, PkgFlashes(angled, row), layer, search);
        if (!angled.DropPartPins(row))
            angled.Drop(row[0]);
    }
}

// ---- facing rows

struct PkgRowPair {
    // first holds positions in the pass's pad list, second holds flashes, since the pad that
    // completes a row may come from outside that list.
    std::vector<int> first;
    std::vector<CDbFlash*> second;  // in the first row's order along the rows
    TRct<int> spanned;
};

// A closed range in 64 bits; one with min above max contains nothing.
struct PkgWindow {
    int64_t min = 0;
    int64_t max = 0;
    bool Contains(int64_t v) const { return min <= v && v <= max; }
};

// The second row facing the first (orthogonal), found among the lines of the first pad's group.
bool PkgFindSecondRow(CPackageSearch& search, CLayer& layer, CPkgPass& pass, const CPackageDef& def,
                   const std::vector<int>& first, const PkgWindow& window, bool alongY, PkgRowPair& out)
{
    const CApertureList& list = *search.Design().GetApertureList();
    const int t = search.Settings().tolerance;
    const int n = static_cast<int>(first.size());
    const int g = pass.GroupOf(first.front());
    if (g < 0)
        return false;
    const std::unordered_set<int> own(first.begin(), first.end());
    const int crossFirst = PkgCross(pass.pads[first.front()].at, alongY);
    // The row comes sorted from FindRun, so its first and last pads give the limits. A facing pad
    // may lie up to T beyond them.
    const int64_t alongLo = int64_t(PkgAlong(pass.pads[first.front()].at, alongY)) - t;
    const int64_t alongHi = int64_t(PkgAlong(pass.pads[first.back()].at, alongY)) + t;
    const int extentFirst = PkgExtent(list, pass.pads[first.front()].dcode, alongY ? kPkgQuarter : 0, true);
    const std::vector<int>& G = pass.groups[static_cast<size_t>(g)];
    std::vector<int> best;
    int64_t bestOffset = std::numeric_limits<int64_t>::max();
    size_t p = 0;
    while (p < G.size()) {
        while (p < G.size() && (!pass.Live(G[p]) || own.count(G[p])))
            ++p;
        if (p >= G.size())
            break;
        // Collects one line of live pads outside the first row. p then stands on the start of the
        // next line, so the rejections below can simply continue.
        const int lineCross = PkgCross(pass.pads[G[p]].at, alongY);
        std::vector<int> line;
        for (; p < G.size(); ++p) {
            const int q = G[p];
            if (!pass.Live(q) || own.count(q))
                continue;
            if (std::abs(int64_t(PkgCross(pass.pads[q].at, alongY)) - lineCross) > t)
                break;
            line.push_back(q);
        }
        // The offset has no sign, so a row on either side may face the first.
        const int64_t offset = std::abs(int64_t(lineCross) - crossFirst);
        if (!window.Contains(offset))
            continue;
        std::vector<int> kept;
        for (int q : line) {
            const int64_t a = PkgAlong(pass.pads[q].at, alongY);
            if (a >= alongLo && a <= alongHi)
                kept.push_back(q);
        }
        const int k = static_cast<int>(kept.size());
        // One pad fewer is accepted, since a pad of another shape may be outside this group; it is
        // looked for afterwards.
        if (k != n && k != n - 1)
            continue;
        const int extentSecond = PkgExtent(list, pass.pads[kept.front()].dcode, alongY ? kPkgQuarter : 0, true);
        // The window was computed with the first row's depth. If the second row's pads differ by
        // more than 10, half the difference moves the window: depths 60 and 100 turn 200 to 220
        // into 220 to 240.
        if (std::abs(extentSecond - extentFirst) > 10) {
            const int64_t shift = (extentSecond - extentFirst) / 2;
            if (!PkgWindow{window.min + shift, window.max + shift}.Contains(offset))
                continue;
        }
        bool spaced = true;
        for (size_t i = 1; i + 1 < kept.size(); ++i) {
            const int64_t d = int64_t(PkgAlong(pass.pads[kept[i]].at, alongY)) - PkgAlong(pass.pads[kept[i - 1]].at, alongY);
            if (!def.pitch.Contains(d))
                spaced = false;
        }
        if (!spaced)
            continue;
        // The closest line wins, and of two at the same offset the one found first.
        if (offset < bestOffset) {
            bestOffset = offset;
            best = kept;
        }
    }
    if (best.empty())
        return false;
    out.first = first;
    out.second.clear();
    for (int q : best)
        out.second.push_back(pass.pads[q].flash);
    if (static_cast<int>(best.size()) == n - 1) {
        // The pad of another shape (pin 1, often) completes the row where the rows disagree.
        int64_t missing = PkgAlong(pass.pads[first.back()].at, alongY);
        // Both rows are compared position by position, and the first mismatch marks the gap. First
        // row 0, 50, 100, 150 against 50, 100, 150 misses 0; against 0, 50, 100 it misses 150, as
        // the shorter row ends there.
        for (int i = 0; i < n; ++i) {
            const int64_t a = PkgAlong(pass.pads[first[i]].at, alongY);
            if (i >= static_cast<int>(best.size()) || std::abs(a - PkgAlong(pass.pads[best[i]].at, alongY)) > t) {
                missing = a;
                break;
            }
        }
        const int lineCross = PkgCross(pass.pads[best.front()].at, alongY);
        const TPt<int> at = alongY ? TPt<int>(lineCross, static_cast<int>(missing))
                                   : TPt<int>(static_cast<int>(missing), lineCross);
        // Looks within T/2 of the gap for any free flash, whatever its D-code. The pad is appended
        // last, wherever it lies in the row, and without it the pair is refused.
        const int h = t / 2;
        CDbFlash* found = nullptr;
        for (CDbFlash* f : search.Index(layer).Query(TRct<int>(at.x - h, at.y - h, at.x + h, at.y + h)))
            if (f->GetPartId() < 0 && std::find(out.second.begin(), out.second.end(), f) == out.second.end()) {
                found = f;
                break;
            }
        if (!found)
            return false;
        out.second.push_back(found);
    }
    std::vector<TPt<int>> centres;
    for (int i : first)
        centres.push_back(pass.pads[i].at);
    for (CDbFlash* f : out.second)
        centres.push_back(f->GetLocation());
    out.spanned = PkgSpanned(centres);
    return true;
}

PkgWindow PkgDipWindow(const CPackageDef& def, int64_t length, int e)
{
    // Offsets run from centre to centre and the span between facing edges, so one pad depth e is
    // added. A span with equal limits opens the upper end: span 200, row length 300 and e = 60
    // give 260 to 660.
    PkgWindow w{int64_t(def.span.min) + e, int64_t(def.span.max) + e};
    if (def.span.min == def.span.max)
        w.max = 2 * std::max<int64_t>(length, def.span.min) + e;
    return w;
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int64_t PkgRoundHalfAway(double v) { return static_cast<int64_t>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

PkgWindow PkgQuadWindow(const CPackageDef& def, int64_t length, int rowPads, int e1, int e2, int t)
{
    // The distance between two rows of a quad follows from the side between them: both corner
    // gaps, the side pads' pitches, one pad width e2 and one pad depth e1. With length 300, 4 pads
    // per row, span 20 to 30, 4 side pads, e1 = 60 and e2 = 20 it is 420 to 440. A span with equal
    // limits gets 2T more at the upper end.
    const double p = rowPads > 1 ? double(length) / (rowPads - 1) : 0.0;
    PkgWindow w{e1 + 2 * int64_t(def.span.min) + e2 + PkgRoundHalfAway((def.altPinCount.min - 1) * p),
                e1 + 2 * int64_t(def.span.max) + e2 + PkgRoundHalfAway((def.altPinCount.max - 1) * p)};
    if (def.span.min == def.span.max)
        w.max += 2 * t;
    return w;
}

std::vector<CDbFlash*> PkgPairFlashes(const CPkgPass& pass, const PkgRowPair& pair)
{
    std::vector<CDbFlash*> all = PkgFlashes(pass, pair.first);
    all.insert(all.end(), pair.second.begin(), pair.second.end());
    return all;
}

// Two facing rows of a pass: the first row as a run, the second facing it; the window from the
// DIP rule or the quad's. Rows without a partner leave the working array.
bool PkgFindRowPair(CPackageSearch& search, CLayer& layer, CPkgPass& pass, const CPackageDef& def, bool alongY,
                 bool quad, PkgRowPair& out)
{
    const CApertureList& list = *search.Design().GetApertureList();
    for (;;) {
        int g = -1;
        std::vector<int> first = pass.FindRun(def.pinCount, def.pitch, g);
        if (first.empty())
            return false;
        const int64_t length = std::abs(int64_t(PkgAlong(pass.pads[first.back()].at, alongY)) -
                                        PkgAlong(pass.pads[first.front()].at, alongY));
        const int rowAngle = alongY ? kPkgQuarter : 0;
        // e1 is the pad's depth across the row, e2 its width along it; the DIP window needs only
        // the depth.
        const int e1 = PkgExtent(list, pass.pads[first.front()].dcode, rowAngle, true);
        const int e2 = PkgExtent(list, pass.pads[first.front()].dcode, rowAngle, false);
        const PkgWindow window = quad ? PkgQuadWindow(def, length, def.pinCount, e1, e2, search.Settings().tolerance)
                                      : PkgDipWindow(def, length, e1);
        if (PkgFindSecondRow(search, layer, pass, def, first, window, alongY, out))
            return true;
        // Without a partner the whole run is dropped, or FindRun would deliver it again.
        pass.DropAll(first);
    }
}

// A turned pair of rows: the run, its direction and frame (along from the run's first pad, across
// to its left), and the facing row on the nearer side that holds n pads (empty when none).
struct PkgAngledPair {
    std::vector<int> first, second;
    int dir = 0;
    int group = -1;
    double ux = 1, uy = 0;
    TPt<int> origin;
    double lo = 0, hi = 0;  // the run's extent along
    double distance = 0;  // to the facing row, signed across
    // Coordinates in the turned frame. For dir 90000 the unit vector is (0, 1), so a point 5 to
    // the left of the origin and 10 above it has Along 10 and Across 5. Point is the way back.
    double Along(const TPt<int>& p) const { return (double(p.x) - origin.x) * ux + (double(p.y) - origin.y) * uy; }
    double Across(const TPt<int>& p) const { return -(double(p.x) - origin.x) * uy + (double(p.y) - origin.y) * ux; }
    TPt<int> Point(double along, double across) const
    {
        return {static_cast<int>(std::llround(origin.x + along * ux - across * uy)),
                static_cast<int>(std::llround(origin.y + along * uy + across * ux))};
    }
};

PkgWindow PkgDipWindow(const CPackageDef& def, int64_t length, int e);
PkgWindow PkgQuadWindow(const CPackageDef& def, int64_t length, int rowPads, int e1, int e2, int t);

// False when no turned run is left; a run without a facing row comes back with `second` empty.
bool PkgFindAngledRowPair(CPackageSearch& search, CPkgPass& angled, const CPackageDef& def, bool quad, PkgAngledPair& out)
{
    const CApertureList& list = *search.Design().GetApertureList();
    const int n = def.pinCount;
    // Resets the result first, so an empty second means that this run has no partner, not an
    // earlier one.
    out = PkgAngledPair();
    out.first = angled.FindAngledRun(n, def.pitch, out.dir, out.group);
    if (out.first.empty())
        return false;
    out.ux = std::cos(out.dir * std::numbers::pi / 180000.0);
    out.uy = std::sin(out.dir * std::numbers::pi / 180000.0);
    out.origin = angled.pads[out.first.front()].at;
    // lo and hi start at 0, the place of the origin pad, and widen to the ends of the run.
    for (int i : out.first) {
        out.lo = std::min(out.lo, out.Along(angled.pads[i].at));
        out.hi = std::max(out.hi, out.Along(angled.pads[i].at));
    }
    const int e = PkgExtent(list, angled.pads[out.first.front()].dcode, out.dir, true);
    const int e2 = PkgExtent(list, angled.pads[out.first.front()].dcode, out.dir, false);
    const int t = search.Settings().tolerance;
    const int64_t length = static_cast<int64_t>(out.hi - out.lo);
    const PkgWindow window = quad ? PkgQuadWindow(def, length, n, e, e2, t) : PkgDipWindow(def, length, e);
    const std::unordered_set<int> own(out.first.begin(), out.first.end());
    double best = std::numeric_limits<double>::max();
    // Multiplying by side makes the distance positive on the side being tried, so one window
    // serves both.
    for (int side : {1, -1}) {
        std::vector<int> band;
        double nearest = std::numeric_limits<double>::max();
        for (int i : angled.groups[static_cast<size_t>(out.group)]) {
            if (!angled.Live(i) || own.count(i))
                continue;
            const double a = out.Along(angled.pads[i].at), c = out.Across(angled.pads[i].at) * side;
            if (c < window.min || c > window.max || a < out.lo - t || a > out.hi + t)
                continue;
            band.push_back(i);
            nearest = std::min(nearest, c);
        }
        if (band.empty())
            continue;
        std::vector<int> crossed;
        // Keeps the innermost row: pads whose centre lies within half their own depth of the
        // nearest one. Rows further out in the same window are left aside.
        for (int i : band) {
            const double c = out.Across(angled.pads[i].at) * side;
            if (std::fabs(c - nearest) <= PkgExtent(list, angled.pads[i].dcode, out.dir, true) / 2.0)
                crossed.push_back(i);
        }
        // Exactly n pads are needed. The nearer side wins, at equal distance the left one, and
        // distance gets its sign back.
        if (static_cast<int>(crossed.size()) == n && nearest < best) {
            best = nearest;
            out.second = crossed;
            out.distance = nearest * side;
        }
    }
    return true;
}

void IdentifyDip(const CPackageDef& def, CLayer& layer, CPackageSearch& search, const CApertureList& list)
{
    const int n = def.pinCount;
    // A definition with centre-pad dimensions requires the pad: a group without one is refused.
    const bool centre = !def.altPadPitchDim.Empty();
    for (int angle : {kPkgRowsAlongY, kPkgRowsAlongX}) {
        const bool alongY = angle == kPkgRowsAlongY;
        CPkgPass pass(search, list, def, layer, angle, false);
        while (pass.Alive() > n) {
            // Starts over in each round, since drops and new parts have changed the lines.
            pass.Rewind();
            PkgRowPair pair;
            if (!PkgFindRowPair(search, layer, pass, def, alongY, false, pair))
                break;
            std::vector<CDbFlash*> group = PkgPairFlashes(pass, pair);
            if (centre) {
                const TPt<int> mid((pair.spanned.x1 + pair.spanned.x2) / 2, (pair.spanned.y1 + pair.spanned.y2) / 2);
                CDbFlash* c = PkgFindCentrePad(search, layer, def, mid, 0, alongY, false);
                if (!c) {
                    pass.DropAll(pair.first);
                    continue;
                }
                group.push_back(c);
            }
            // The centre pad has to be in the group by now, as it lies inside the rectangle and
            // could count as foreign.
            if (!PkgPassesForeignCheck(search, layer, group)) {
                pass.DropAll(pair.first);
                continue;
            }
            // If no part comes of it, only the first row is dropped; the second may still serve
            // with another row.
            CreatePartFromPads(def, group, layer, search);
            if (!pass.DropPartPins(pair.first))
                pass.DropAll(pair.first);
        }
    }
    // Angled rows: the second row in a band beside the first, on the nearer side that holds n pads.
    CPkgPass angled(search, list, def, layer, kPkgAnyAngle, false);
    while (angled.Alive() >= n) {
        PkgAngledPair pair;
        if (!PkgFindAngledRowPair(search, angled, def, false, pair))
            break;
        if (pair.second.empty()) {
            angled.DropAll(pair.first);
            continue;
        }
        std::vector<CDbFlash*> group = PkgFlashes(angled, pair.first);
        for (int i : pair.second)
            group.push_back(angled.pads[i].flash);
        if (centre) {
            // The middle is computed in the turned frame, halfway along the run and halfway to the
            // facing row, and then converted back.
            CDbFlash* c = PkgFindCentrePad(search, layer, def, pair.Point((pair.lo + pair.hi) / 2, pair.distance / 2),
                                        pair.dir, false, true);
            if (!c) {
                angled.DropAll(pair.first);
                continue;
            }
            group.push_back(c);
        }
        if (!PkgPassesAngledForeignCheck(search, layer, group)) {
            angled.DropAll(pair.first);
            continue;
        }
        // Unlike in the orthogonal rounds, both rows leave after this call whether or not a part
        // was made.
        CreatePartFromPads(def, group, layer, search);
        angled.DropPartPins(pair.first);
        angled.DropAll(pair.first);
        angled.DropAll(pair.second);
    }
}

// ---- quads

// The side pads beyond one edge of the rows' rectangle: free candidates of the side's own rows.
std::vector<CDbFlash*> PkgSidePads(CPackageSearch& search, CLayer& layer, const CPackageDef& def, const TRct<int>& window,
                                int sideAngle)
{
    const CApertureList& list = *search.Design().GetApertureList();
    std::vector<CDbFlash*> out;
    for (CDbFlash* f : search.Index(layer).Query(window))
        if (f->GetPartId() < 0 && IsPadCandidate(list, def, f->GetDCodeValue(), sideAngle, false))
            out.push_back(f);
    return out;
}

bool PkgSpacingsIn(std::vector<CDbFlash*>& pads, bool byX, const PkgWindow& pitch)
{
    // Sorts the caller's list as a side effect, then checks neighbouring distances. A single pad
    // has none and passes.
    std::sort(pads.begin(), pads.end(), [byX](CDbFlash* a, CDbFlash* b) {
        return byX ? a->GetLocation().x < b->GetLocation().x : a->GetLocation().y < b->GetLocation().y;
    });
    for (size_t i = 1; i < pads.size(); ++i) {
        const int64_t d = byX ? int64_t(pads[i]->GetLocation().x) - pads[i - 1]->GetLocation().x
                              : int64_t(pads[i]->GetLocation().y) - pads[i - 1]->GetLocation().y;
        if (!pitch.Contains(d))
            return false;
    }
    return true;
}

void IdentifyAngledQuad(const CPackageDef& def, const CPackageDef& rows, CLayer& layer, CPackageSearch& search,
                        const CApertureList& list);

void IdentifyQuad(const CPackageDef& def, CLayer& layer, CPackageSearch& search, const CApertureList& list)
{
    const int n = def.pinCount;
    // The rows are searched with a copy that has no centre-pad dimensions, while the original
    // still supplies them for the centre pad itself.
    std::unique_ptr<CPackageDef> rows = def.Clone();
    rows->altPadPitchDim = {};
    rows->altPadSpanDim = {};
    // With as many pads per side as per row, rows along x would be the sides of the same packages,
    // so one direction is enough. A definition of 8 by 8 stops after the first, one of 8 by 12
    // runs both.
    const bool square = n == def.altPinCount.min && n == def.altPinCount.max;
    const int t = search.Settings().tolerance;
    for (int angle : {kPkgRowsAlongY, kPkgRowsAlongX}) {
        if (square && angle == kPkgRowsAlongX)
            break;
        const bool alongY = angle == kPkgRowsAlongY;
        CPkgPass pass(search, list, *rows, layer, angle, false);
        while (pass.Alive() >= 2 * n - 3) {
            pass.Rewind();
            PkgRowPair pair;
            if (!PkgFindRowPair(search, layer, pass, *rows, alongY, true, pair))
                break;
            const TRct<int> r = pair.spanned;
            const int64_t extentAlong = alongY ? int64_t(r.y2) - r.y1 : int64_t(r.x2) - r.x1;
            // The side pads must repeat the rows' mean pitch within T: 8 pads over 700 give p =
            // 100, and with T = 5 a pitch of 95 to 105.
            const int64_t p = n > 1 ? extentAlong / (n - 1) : 0;
            const PkgWindow sidePitch{p - t, p + t};
            const TPt<int> s0 = PkgSize(list, pass.pads[pair.first.front()].dcode);
            // From the last row pad to the side pads' centres it is half a pad width, the corner
            // gap and half a pad length, hence the mean of both sizes. A 60 by 20 pad gives e =
            // 40, and a span of 20 to 30 then gives near = 40 and far = 90 with the margin of 20.
            const int e = (s0.x + s0.y) / 2;
            const int64_t near = int64_t(def.span.min) + e - 20, far = int64_t(def.span.max) + e + 20;
            // First side beyond the upper edge (rows along y) or the left edge (rows along x).
            const int sideAngle = alongY ? kPkgRowsAlongX : kPkgRowsAlongY;
            const TRct<int> w1 = alongY ? TRct<int>(r.x1, static_cast<int>(r.y2 + near), r.x2, static_cast<int>(r.y2 + far))
                                        : TRct<int>(static_cast<int>(r.x1 - far), r.y1, static_cast<int>(r.x1 - near), r.y2);
            std::vector<CDbFlash*> side1 = PkgSidePads(search, layer, def, w1, sideAngle);
            bool ok = def.altPinCount.Contains(static_cast<int64_t>(side1.size())) && !side1.empty();
            std::vector<CDbFlash*> kept;
            if (ok) {
                // Only the innermost pads: their inner edges within 2T of the innermost one.
                auto inner = [&](CDbFlash* f) {
                    const TRct<int> b = FlashBox(*f);
                    return alongY ? int64_t(b.y1) - r.y2 : int64_t(r.x1) - b.x2;
                };
                int64_t innermost = std::numeric_limits<int64_t>::max();
                for (CDbFlash* f : side1)
                    innermost = std::min(innermost, inner(f));
                for (CDbFlash* f : side1)
                    if (inner(f) - innermost <= 2 * t)
                        kept.push_back(f);
                // Counted again after trimming, then checked for pitch. The side runs across the
                // rows, so it is sorted by x when the rows run along y.
                ok = def.altPinCount.Contains(static_cast<int64_t>(kept.size())) && PkgSpacingsIn(kept, alongY, sidePitch);
            }
            std::vector<CDbFlash*> side2;
            if (ok) {
                // The pads' outlines widen the rectangle, so the mirrored window covers whole
                // pads, not just their centres.
                TRct<int> k = PkgSpanned(PkgCentres(kept));
                for (CDbFlash* f : kept) {
                    const TRct<int> b = FlashBox(*f);
                    k.x1 = std::min(k.x1, b.x1), k.y1 = std::min(k.y1, b.y1);
                    k.x2 = std::max(k.x2, b.x2), k.y2 = std::max(k.y2, b.y2);
                }
                // The mirror image about the rectangle's centre line, as long as the rectangle.
                const int64_t cy2 = int64_t(r.y1) + r.y2, cx2 = int64_t(r.x1) + r.x2;
                // Mirroring subtracts a coordinate from the sum of both edges. For edges 0 and 700
                // and pads from 740 to 800 the window is -120 to -20, with 20 added at each end.
                const TRct<int> w2 = alongY ? TRct<int>(r.x1, static_cast<int>(cy2 - k.y2 - 20), r.x2,
                                                        static_cast<int>(cy2 - k.y1 + 20))
                                            : TRct<int>(static_cast<int>(cx2 - k.x2 - 20), r.y1,
                                                        static_cast<int>(cx2 - k.x1 + 20), r.y2);
                side2 = PkgSidePads(search, layer, def, w2, sideAngle);
                // The opposite side must match the first in number and keep the same pitch.
                ok = side2.size() == kept.size() && PkgSpacingsIn(side2, alongY, sidePitch);
            }
            std::vector<CDbFlash*> group = PkgPairFlashes(pass, pair);
            if (ok) {
                group.insert(group.end(), kept.begin(), kept.end());
                group.insert(group.end(), side2.begin(), side2.end());
                if (!def.altPadPitchDim.Empty()) {
                    const TPt<int> mid((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
                    CDbFlash* c = PkgFindCentrePad(search, layer, def, mid, 0, alongY, false);
                    ok = c != nullptr;
                    if (c)
                        group.push_back(c);
                }
            }
            // Comes last, when the group holds both sides and the centre pad; otherwise these
            // could count as foreign.
            if (ok)
                ok = PkgPassesForeignCheck(search, layer, group);
            if (!ok) {
                // A failed attempt drops the first row only, so the facing row may still start a
                // group.
                pass.DropAll(pair.first);
                continue;
            }
            CreatePartFromPads(def, group, layer, search);
            if (!pass.DropPartPins(pair.first))
                pass.DropAll(pair.first);
        }
    }
    // Turned quads come last, after the orthogonal ones have taken their pads.
    IdentifyAngledQuad(def, *rows, layer, search, list);
}

// The pads of one turned quad side: free candidates of any other angle whose centres lie beyond
// the rows' end at a distance (along) in the window and between the rows (across).
std::vector<std::pair<double, CDbFlash*>> PkgAngledSidePads(CPackageSearch& search, CLayer& layer, const CPackageDef& def,
                                                         const PkgAngledPair& pair, double from, double to)
{
    const CApertureList& list = *search.Design().GetApertureList();
    const double c1 = std::min(0.0, pair.distance), c2 = std::max(0.0, pair.distance);
    // The index takes upright rectangles, so the turned window's corners are spanned first and
    // each hit is then tested in the frame of the rows.
    std::vector<TPt<int>> corners{pair.Point(from, c1), pair.Point(from, c2), pair.Point(to, c1), pair.Point(to, c2)};
    std::vector<std::pair<double, CDbFlash*>> out;  // distance along from the row ends' line, pad
    for (CDbFlash* f : search.Index(layer).Query(PkgSpanned(corners))) {
        if (f->GetPartId() >= 0 || !IsPadCandidate(list, def, f->GetDCodeValue(), kPkgAnyAngle, false))
            continue;
        const double a = pair.Along(f->GetLocation()), c = pair.Across(f->GetLocation());
        if (a < std::min(from, to) || a > std::max(from, to) || c < c1 || c > c2)
            continue;
        // The distance is counted from the pair's origin; the caller subtracts the end of the run
        // itself.
        out.emplace_back(a, f);
    }
    return out;
}

bool PkgAngledSpacingsIn(std::vector<CDbFlash*>& pads, const PkgWindow& pitch)
{
    // Along a straight line the order by x, then y, is the order of the pads, also when the line
    // is vertical. The list is left sorted.
    std::sort(pads.begin(), pads.end(), [](CDbFlash* a, CDbFlash* b) {
        const TPt<int> p = a->GetLocation(), q = b->GetLocation();
        return p.x != q.x ? p.x < q.x : p.y < q.y;
    });
    for (size_t i = 1; i < pads.size(); ++i)
        if (!pitch.Contains(PkgLength(pads[i - 1]->GetLocation(), pads[i]->GetLocation())))
            return false;
    return true;
}

void IdentifyAngledQuad(const CPackageDef& def, const CPackageDef& rows, CLayer& layer, CPackageSearch& search,
                        const CApertureList& list)
{
    const int n = def.pinCount;
    const int t = search.Settings().tolerance;
    CPkgPass angled(search, list, rows, layer, kPkgAnyAngle, false);
    while (angled.Alive() >= n) {
        PkgAngledPair pair;
        if (!PkgFindAngledRowPair(search, angled, rows, true, pair))
            break;
        bool ok = !pair.second.empty();
        std::vector<CDbFlash*> side1, side2;
        if (ok) {
            std::vector<CDbFlash*> firstRow = PkgFlashes(angled, pair.first);
            std::sort(firstRow.begin(), firstRow.end(), [](CDbFlash* a, CDbFlash* b) {
                const TPt<int> p = a->GetLocation(), q = b->GetLocation();
                return p.x != q.x ? p.x < q.x : p.y < q.y;
            });
            double sum = 0;
            for (size_t i = 1; i < firstRow.size(); ++i)
                sum += double(PkgLength(firstRow[i - 1]->GetLocation(), firstRow[i]->GetLocation()));
            // The rounded mean pitch of the first row, which the side pads must keep within T. A
            // row of one pad gives 0.
            const int64_t a = firstRow.size() > 1 ? std::llround(sum / double(firstRow.size() - 1)) : 0;
            const PkgWindow sidePitch{a - t, a + t};
            const TPt<int> s0 = PkgSize(list, angled.pads[pair.first.front()].dcode);
            const double e = (s0.x + s0.y) / 2;
            const double nearD = double(def.span.min) + e - 20, farD = double(def.span.max) + e + 20;
            auto found = PkgAngledSidePads(search, layer, def, pair, pair.hi + nearD, pair.hi + farD);
            // Only the lower limit is tested yet, because the window may still hold pads further
            // out; the upper limit follows after trimming.
            ok = static_cast<int>(found.size()) >= def.altPinCount.min && !found.empty();
            double d1 = 0;
            if (ok) {
                double nearest = std::numeric_limits<double>::max();
                for (const auto& [along, f] : found)
                    nearest = std::min(nearest, along);
                for (const auto& [along, f] : found)
                    if (along - nearest <= 2 * t)
                        side1.push_back(f);
                // How far the side lies beyond the end of the run. The other side is expected as
                // far before its start, within T: with hi = 700 and the nearest pad at 760, lo = 0
                // and T = 5 give -65 to -55.
                d1 = nearest - pair.hi;
                ok = def.altPinCount.Contains(static_cast<int64_t>(side1.size())) && PkgAngledSpacingsIn(side1, sidePitch);
            }
            if (ok) {
                for (const auto& [along, f] : PkgAngledSidePads(search, layer, def, pair, pair.lo - d1 - t, pair.lo - d1 + t))
                    side2.push_back(f);
                ok = side2.size() == side1.size() && PkgAngledSpacingsIn(side2, sidePitch);
            }
        }
        std::vector<CDbFlash*> group;
        if (ok) {
            group = PkgFlashes(angled, pair.first);
            for (int i : pair.second)
                group.push_back(angled.pads[i].flash);
            group.insert(group.end(), side1.begin(), side1.end());
            group.insert(group.end(), side2.begin(), side2.end());
            if (!def.altPadPitchDim.Empty()) {
                CDbFlash* c = PkgFindCentrePad(search, layer, def, pair.Point((pair.lo + pair.hi) / 2, pair.distance / 2),
                                            pair.dir, false, true);
                ok = c != nullptr;
                if (c)
                    group.push_back(c);
            }
        }
        if (ok)
            ok = PkgPassesAngledForeignCheck(search, layer, group);
        if (!ok) {
            angled.DropAll(pair.first);
            continue;
        }
        // Both rows leave after the attempt, with or without a part, so the loop moves on to other
        // runs.
        CreatePartFromPads(def, group, layer, search);
        angled.DropPartPins(pair.first);
        angled.DropAll(pair.first);
        angled.DropAll(pair.second);
    }
}

// ---- SOT

void IdentifySot(const CPackageDef& def, CLayer& layer, CPackageSearch& search, const CApertureList& list)
{
    const int n = def.pinCount;
    const int t = search.Settings().tolerance;
    const int altMin = def.altPinCount.min;
    for (int angle : {kPkgRowsAlongY, kPkgRowsAlongX}) {
        const bool alongY = angle == kPkgRowsAlongY;
        // One list for the row pads and one for the pads opposite. A flash can be in both when it
        // suits either role, which is why the row's own flashes are excluded below.
        CPkgPass main(search, list, def, layer, angle, false);
        CPkgPass alt(search, list, def, layer, angle, true);
        if (main.Alive() < n || alt.Alive() < altMin)
            continue;
        for (;;) {
            int g = -1;
            std::vector<int> row = main.FindRun(n, def.pitch, g);
            if (row.empty())
                break;
            const TPt<int> a = main.pads[row.front()].at, b = main.pads[row.back()].at;
            const int d = PkgExtent(list, main.pads[row.front()].dcode, alongY ? kPkgQuarter : 0, true);
            // Distances run from the row's centre line to the alternate pad's centre. With span 40
            // to 60, d = 50 and altPadSpanDim.max = 80 the window is 65 to 165.
            const int64_t wMin = int64_t(def.span.min) + d / 2;
            const int64_t wMax = int64_t(def.span.max) + d / 2 + def.altPadSpanDim.max;
            const int64_t rowCross = PkgCross(a, alongY);
            const int64_t mid = (int64_t(PkgAlong(a, alongY)) + PkgAlong(b, alongY)) / 2;
            const int64_t halfLength = std::abs(int64_t(PkgAlong(b, alongY)) - PkgAlong(a, alongY)) / 2 + t;
            std::vector<CDbFlash*> chosen;
            int64_t chosenDistance = std::numeric_limits<int64_t>::max();
            const std::vector<CDbFlash*> rowFlashes = PkgFlashes(main, row);
            const std::unordered_set<const CDbFlash*> own(rowFlashes.begin(), rowFlashes.end());
            for (int side : {1, -1}) {
                std::vector<std::pair<int64_t, int>> band;  // distance from the bisector, pad
                for (size_t i = 0; i < alt.pads.size(); ++i) {
                    if (!alt.Live(static_cast<int>(i)) || own.count(alt.pads[i].flash))
                        continue;
                    const TPt<int> p = alt.pads[i].at;
                    const int64_t off = (int64_t(PkgCross(p, alongY)) - rowCross) * side;
                    const int64_t along = int64_t(PkgAlong(p, alongY)) - mid;
                    // Two alternate pads may sit well off the bisector, up to half the row plus
                    // the window's width. A single one must lie on it within T, and its distance
                    // window is wider by T at both ends.
                    if (altMin == 2) {
                        if (off < wMin || off > wMax || std::abs(along) > halfLength + (wMax - wMin))
                            continue;
                    } else if (off < wMin - t || off > wMax + t || std::abs(along) > t) {
                        continue;
                    }
                    // The sort key differs: for two pads it is the distance from the bisector, for
                    // one the distance from the row, so the front of the band is the pad to start
                    // from.
                    band.emplace_back(altMin == 2 ? std::abs(along) : off, static_cast<int>(i));
                }
                if (band.empty())
                    continue;
                std::sort(band.begin(), band.end());
                std::vector<CDbFlash*> pick;
                int64_t distance = 0;
                if (altMin == 2) {
                    // Two pads on opposite sides of the bisector; of two on one side the larger.
                    const int64_t nearest = band.front().first;
                    CDbFlash* below = nullptr;
                    CDbFlash* above = nullptr;
                    for (const auto& [dist, i] : band) {
                        // Pads more than T further from the bisector than the nearest are used
                        // only while one half is still empty.
                        if (dist - nearest > t && below && above)
                            break;
                        CDbFlash* f = alt.pads[static_cast<size_t>(i)].flash;
                        // slot refers to the pointer for the pad's half, so the assignment below
                        // fills below or above directly. A pad exactly on the bisector goes to
                        // above.
                        CDbFlash*& slot = int64_t(PkgAlong(f->GetLocation(), alongY)) < mid ? below : above;
                        if (!slot || f->GetArea() > slot->GetArea())
                            slot = f;
                    }
                    if (!below || !above)
                        continue;
                    pick = {below, above};
                    distance = std::abs(int64_t(PkgCross(below->GetLocation(), alongY)) - rowCross);
                } else {
                    CDbFlash* f = alt.pads[static_cast<size_t>(band.front().second)].flash;
                    pick = {f};
                    distance = std::abs(int64_t(PkgCross(f->GetLocation(), alongY)) - rowCross);
                }
                if (distance < chosenDistance) {
                    chosenDistance = distance;
                    chosen = pick;
                }
            }
            std::vector<CDbFlash*> group = PkgFlashes(main, row);
            group.insert(group.end(), chosen.begin(), chosen.end());
            if (chosen.empty() || !PkgPassesForeignCheck(search, layer, group)) {
                // Only the first pad is dropped, so a run starting at the next pad can still be
                // tried.
                main.Drop(row.front());
                continue;
            }
            CreatePartFromPads(def, group, layer, search);
            if (!main.DropPartPins(row))
                main.Drop(row.front());
            if (alt.Alive() < altMin)
                break;
        }
    }
    // Angled pass: a turned run is the main row, the alternate pads are looked for on the
    // perpendicular through its middle, in the same distance window.
    CPkgPass main(search, list, def, layer, kPkgAnyAngle, false);
    CPkgPass alt(search, list, def, layer, kPkgAnyAngle, true);
    while (main.Alive() >= n && alt.Alive() >= altMin) {
        int dir = 0, g = -1;
        std::vector<int> row = main.FindAngledRun(n, def.pitch, dir, g);
        if (row.empty())
            break;
        const double ux = std::cos(dir * std::numbers::pi / 180000.0), uy = std::sin(dir * std::numbers::pi / 180000.0);
        // The row's end pads are found by projection on its direction, since the point midway
        // between them gives the bisector.
        TPt<int> lo = main.pads[row.front()].at, hi = lo;
        double loT = 0, hiT = 0;
        const TPt<int> origin = main.pads[row.front()].at;
        for (int i : row) {
            // Inside this loop t is the position along the row and hides the tolerance of the same
            // name.
            const double t = (double(main.pads[i].at.x) - origin.x) * ux + (double(main.pads[i].at.y) - origin.y) * uy;
            if (t < loT)
                loT = t, lo = main.pads[i].at;
            if (t > hiT)
                hiT = t, hi = main.pads[i].at;
        }
        const double mx = (double(lo.x) + hi.x) / 2, my = (double(lo.y) + hi.y) / 2;
        const int d = PkgExtent(list, main.pads[row.back()].dcode, dir, true);
        const double wMin = double(def.span.min) + d / 2, wMax = double(def.span.max) + d / 2 + def.altPadSpanDim.max;
        const double halfLength = (hiT - loT) / 2 + t;
        const std::vector<CDbFlash*> rowFlashes = PkgFlashes(main, row);
        const std::unordered_set<const CDbFlash*> own(rowFlashes.begin(), rowFlashes.end());
        std::vector<CDbFlash*> chosen;
        double chosenDistance = std::numeric_limits<double>::max();
        for (int side : {1, -1}) {
            std::vector<std::pair<double, int>> band;  // distance from the bisector, pad
            for (size_t i = 0; i < alt.pads.size(); ++i) {
                if (!alt.Live(static_cast<int>(i)) || own.count(alt.pads[i].flash))
                    continue;
                const double dx = alt.pads[i].at.x - mx, dy = alt.pads[i].at.y - my;
                // along runs with the row; off is perpendicular to it and positive on the side
                // being tried.
                const double along = dx * ux + dy * uy, off = (-dx * uy + dy * ux) * side;
                if (altMin == 2) {
                    if (off < wMin || off > wMax || std::fabs(along) > halfLength + (wMax - wMin))
                        continue;
                } else if (off < wMin - t || off > wMax + t || std::fabs(along) > t) {
                    continue;
                }
                band.emplace_back(altMin == 2 ? std::fabs(along) : off, static_cast<int>(i));
            }
            if (band.empty())
                continue;
            std::sort(band.begin(), band.end());
            std::vector<CDbFlash*> pick;
            if (altMin == 2) {
                CDbFlash* before = nullptr;
                CDbFlash* after = nullptr;
                for (const auto& [dist, i] : band) {
                    if (dist - band.front().first > t && before && after)
                        break;
                    CDbFlash* f = alt.pads[static_cast<size_t>(i)].flash;
                    const double along = (f->GetLocation().x - mx) * ux + (f->GetLocation().y - my) * uy;
                    CDbFlash*& slot = along < 0 ? before : after;
                    if (!slot || f->GetArea() > slot->GetArea())
                        slot = f;
                }
                if (!before || !after)
                    continue;
                pick = {before, after};
            } else {
                pick = {alt.pads[static_cast<size_t>(band.front().second)].flash};
            }
            // Measured from the row's line to the first chosen pad; for two pads the second is not
            // consulted.
            const double distance = std::fabs(-(pick[0]->GetLocation().x - mx) * uy + (pick[0]->GetLocation().y - my) * ux);
            if (distance < chosenDistance) {
                chosenDistance = distance;
                chosen = pick;
            }
        }
        std::vector<CDbFlash*> group = rowFlashes;
        group.insert(group.end(), chosen.begin(), chosen.end());
        if (chosen.empty() || !PkgPassesAngledForeignCheck(search, layer, group)) {
            main.Drop(row.front());
            continue;
        }
        CreatePartFromPads(def, group, layer, search);
        if (!main.DropPartPins(row))
            main.Drop(row.front());
    }
}

}  // namespace

CPackageSearch::CPackageSearch(CLayerTable& design, const PackageSearchSettings& settings, CAnalysisErrorList* errors)
    : m_design(design), m_settings(settings), m_errors(errors)
{}

CPackageSearch::~CPackageSearch() = default;

CFlashIndex& CPackageSearch::Index(CLayer& layer)
{
    // Builds the index on first use and keeps it with the search object, so the definitions
    // searched later share it.
    auto& slot = m_indexes[&layer];
    if (!slot)
        slot = std::make_unique<CFlashIndex>(&layer, false);
    return *slot;
}

const std::vector<CDbFlash*>& CPackageSearch::Flashes(CLayer& layer)
{
    // The list is gathered once per layer. Its pointers still show current part ids, but flashes
    // added to the layer later are not in it.
    auto it = m_flashes.find(&layer);
    if (it != m_flashes.end())
        return it->second;
    std::vector<CDbFlash*>& out = m_flashes[&layer];
    // Uses the layer's own browse position, so no other browse of this layer may be under way.
    layer.ResetBrowser(false);
    for (CDbItem* item = layer.BrowseNext(); item; item = layer.BrowseNext())
        if (item->GetType() == ITEM_FLASH)
            out.push_back(static_cast<CDbFlash*>(item));
    return out;
}

// Returns on any answer but Yes, and the caller then goes on; Yes ends the search through an
// exception, which the run catches.
void CPackageSearch::AskCancel()
{
    // 4 Yes/No with the exclamation icon; 6 is Yes.
    if (ShowMessage(4 | MSGICON_EXCLAMATION, "Package Identification", "Cancel package definition processing?") == 6)
        throw CCommandAbortException(kPackageIdCanceled, "Error", MSGICON_STOP, LOG_WARNING);
}

// Keeps the footprint's number, not its address, so an entry does not dangle when the library
// removes the footprint.
void CPackageSearch::NoteCreated(const CFootPrint& fp) { m_created.push_back(fp.number); }

// The set named under "Settings", "Stencil Shape Set:" when the library has it (or has no set at
// all: then it is made); else the library's first set, made as "PkgDefShapeSet" when there is none,
// and its name written back. The choice holds for the rest of the run.
STRID CPackageSearch::PackageDefinitionShapeSet()
{
    if (m_shapeSet != 0)
        return m_shapeSet;
    StencilShapeSets& sets = GetFootPrintLibrary(m_design).shapeSets;
    const std::string wanted = AppSettings().GetString("Settings", "Stencil Shape Set:");
    if (!wanted.empty()) {
        if (FindShapeSet(sets, StringId(wanted))) {
            m_shapeSet = StringId(wanted);
            return m_shapeSet;
        }
        // Only a library without sets gets one under the wanted name. If other sets exist, control
        // falls through to the first of them.
        if (sets.empty()) {
            sets.push_back(std::make_unique<CStencilShapeSet>(wanted));
            m_shapeSet = StringId(wanted);
            return m_shapeSet;
        }
    } else if (sets.empty()) {
        sets.push_back(std::make_unique<CStencilShapeSet>(std::string("PkgDefShapeSet")));
    }
    m_shapeSet = StringId(sets.front()->name);
    // The setting now names the set really used, so a later run looks for that one first.
    AppSettings().PutString("Settings", "Stencil Shape Set:", sets.front()->name);
    return m_shapeSet;
}

void IdentifyPackage(const CPackageDef& def, CLayer& layer, CPackageSearch& search)
{
    // The searchers dereference the list, so a design without one is left alone here.
    const CApertureList* list = search.Design().GetApertureList();
    if (!list)
        return;
    switch (def.GetConfiguration()) {
    case kPkg2Pin:
        Identify2Pin(def, layer, search, *list);
        break;
    case kPkgSip:
        IdentifySip(def, layer, search, *list);
        break;
    case kPkgDip:
        IdentifyDip(def, layer, search, *list);
        break;
    case kPkgQuad:
        IdentifyQuad(def, layer, search, *list);
        break;
    case kPkgSot:
        IdentifySot(def, layer, search, *list);
        break;
    // A configuration without a searcher finds nothing and raises no error.
    default:
        break;
    }
}
