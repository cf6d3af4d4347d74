// Growing a mill path move by move, from an outline, by joining paths; cutting a closed path
// twice; removing return cuts; merging moves on one line or circle.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "appsvc/LogList.h"
#include "geom/Intersect.h"
#include "geom/PointOps.h"
#include "nc/millpath/MillPath.h"
#include "nc/millpath/MillPathDetail.h"

using namespace millpath;

// Edits a path kept as a flat list of vertices: a vertex holds the start point and kind of its
// move, tabs aside, and a closing CMPExt holds the last point. A stroke opens with a plunge, so
// joining two strokes means dropping an end and turning a plunge into its cut form with MakeCut.
// AppendPath finishes through MergeSegments, which calls MergeRun along each stroke. Extents are
// kept right by GrowExtents for one added move and by RecalcExtents after wider edits. The rout
// records at the end only parse text and touch no vertices.
void CMillPath::AppendLine(const TPt<int>& start, const TPt<int>& end)
{
    if (!m_vtx.empty() && m_vtx.back()->IsEnd() && m_vtx.back()->pt == start) {
        std::unique_ptr<CMPVtx> ext = std::move(m_vtx.back());
        m_vtx.pop_back();
        m_vtx.emplace_back(new CMPSeg(start));
        ext->pt = end;
        m_vtx.push_back(std::move(ext));
    } else {
        m_vtx.emplace_back(new CMPSegPlg(start));
        m_vtx.emplace_back(new CMPExt(end));
    }
    GrowExtents(start);
    GrowExtents(end);
}

void CMillPath::PrependLine(const TPt<int>& start, const TPt<int>& end)
{
    // A stroke that begins where the new move ends is continued backwards: its plunge is replaced
    // by the matching cut, since the new plunge goes in front. Otherwise the move becomes a stroke
    // of its own and needs an end vertex.
    if (!m_vtx.empty() && m_vtx.front()->IsPlunge() && m_vtx.front()->pt == end) {
        std::unique_ptr<CMPVtx> first(Detach(0));
        InsertAt(0, first->MakeCut());
    } else {
        InsertAt(0, new CMPExt(end));
    }
    InsertAt(0, new CMPSegPlg(start));
    GrowExtents(start);
    GrowExtents(end);
}

void CMillPath::AppendArc(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw)
{
    if (!m_vtx.empty() && m_vtx.back()->IsEnd() && m_vtx.back()->pt == start) {
        std::unique_ptr<CMPVtx> ext = std::move(m_vtx.back());
        m_vtx.pop_back();
        m_vtx.emplace_back(new CMPArc(start, centre, cw));
        ext->pt = end;
        m_vtx.push_back(std::move(ext));
    } else {
        m_vtx.emplace_back(new CMPArcPlg(start, centre, cw));
        m_vtx.emplace_back(new CMPExt(end));
    }
    // An arc can bulge beyond both of its end points, so the box of the whole arc is taken, with
    // the radius measured at the start.
    GrowExtents(ArcExtents(start, centre, end, MpDistance(start, centre), cw));
}

void CMillPath::PrependArc(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw)
{
    if (!m_vtx.empty() && m_vtx.front()->IsPlunge() && m_vtx.front()->pt == end) {
        std::unique_ptr<CMPVtx> first(Detach(0));
        InsertAt(0, first->MakeCut());
    } else {
        InsertAt(0, new CMPExt(end));
    }
    InsertAt(0, new CMPArcPlg(start, centre, cw));
    GrowExtents(ArcExtents(start, centre, end, MpDistance(start, centre), cw));
}

// Flag value 1 marks a corner as the centre of the arc that begins at the corner before it, and
// value 2 makes that arc clockwise. Corners P, centre, Q thus give an arc plunge at P and an end
// at Q.
void CMillPath::SetFromOutline(const std::vector<tagMPCorner>& corners, const TPt<int>& offset)
{
    const bool compensated = m_compensated != 0, expanded = m_expanded != 0;
    Clear();
    m_compensated = compensated;
    m_expanded = expanded;
    const size_t n = corners.size();
    if (n == 0) {
        RecalcExtents();
        return;
    }
    auto at = [&](size_t i) { return AddSat(corners[i].pt, offset); };
    auto isCentre = [&](size_t i) { return i < n && (corners[i].flags & 1) != 0; };
    size_t i = 0;
    if (isCentre(1)) {
        m_vtx.emplace_back(new CMPArcPlg(at(0), at(1), (corners[1].flags & 2) != 0));
        i = 2;
    } else {
        m_vtx.emplace_back(new CMPSegPlg(at(0)));
        i = 1;
    }
    // One corner, or one corner and its centre, leaves nothing for the loop, so the stroke is
    // closed at its own start.
    if (i >= n) {
        m_vtx.emplace_back(new CMPExt(at(0)));
    }
    for (; i < n; ++i) {
        if (i == n - 1) {
            m_vtx.emplace_back(new CMPExt(at(i)));
        } else if (isCentre(i + 1)) {
            m_vtx.emplace_back(new CMPArc(at(i), at(i + 1), (corners[i + 1].flags & 2) != 0));
            ++i;
            // A centre as the last corner leaves no end point: end the stroke on the arc's start.
            if (i == n - 1)
                m_vtx.emplace_back(new CMPExt(at(i - 1)));
        } else {
            m_vtx.emplace_back(new CMPSeg(at(i)));
        }
    }
    RecalcExtents();
}

void CMillPath::AppendPath(const CMillPath& other)
{
    // The cloning loop below runs to other's size, which would grow with every clone if other were
    // this path.
    if (&other == this) {
        CMillPath copy(other);
        AppendPath(copy);
        return;
    }
    if (other.m_vtx.empty())
        return;
    if (m_vtx.empty()) {
        for (const auto& v : other.m_vtx)
            m_vtx.emplace_back(v->Clone());
        RecalcExtents();
        return;
    }
    const CMPVtx& first = *other.m_vtx.front();
    // A gap of 100 or more keeps two separate strokes. Below that the last point is dropped and
    // the other path's plunge becomes a cut, so the last move now ends at the other path's start.
    if (PointDistance(m_vtx.back()->pt, first.pt) >= 100.0) {
        m_vtx.emplace_back(first.Clone());
    } else {
        m_vtx.pop_back();
        CMPVtx* cut = first.MakeCut();
        m_vtx.emplace_back(cut ? cut : first.Clone());
    }
    for (size_t i = 1; i < other.m_vtx.size(); ++i)
        m_vtx.emplace_back(other.m_vtx[i]->Clone());
    MergeSegments();
    RecalcExtents();
}

void CMillPath::DoubleClosed()
{
    if (m_vtx.size() < 2 || GetStartPoint() != GetEndPoint())
        return;
    std::unique_ptr<CMPVtx> end = std::move(m_vtx.back());
    m_vtx.pop_back();
    // Taken before the list grows, so just the first lap is copied. A closed square of plunge,
    // three cuts and end goes from five vertices to nine, the second lap opening with the plunge's
    // cut form.
    const size_t count = m_vtx.size();
    CMPVtx* cut = m_vtx.front()->MakeCut();
    m_vtx.emplace_back(cut ? cut : m_vtx.front()->Clone());
    for (size_t i = 1; i < count; ++i)
        m_vtx.emplace_back(m_vtx[i]->Clone());
    m_vtx.push_back(std::move(end));
    RecalcExtents();
}

namespace {

// Direction of a vector in thousandths of a degree, 0 to 360,000, truncated.
int DirectionOf(const TPt<int>& from, const TPt<int>& to)
{
    const double a = std::atan2(static_cast<double>(to.y) - from.y, static_cast<double>(to.x) - from.x);
    double deg = a * 180.0 / kGeomPi;
    if (deg < 0)
        deg += 360.0;
    return TruncToInt(deg * 1000.0);
}

// p in the frame of a->b: x along it from a, y to its left.
void ToFrame(const TPt<int>& a, double ux, double uy, const TPt<int>& p, double& x, double& y)
{
    const double dx = static_cast<double>(p.x) - a.x, dy = static_cast<double>(p.y) - a.y;
    x = dx * ux + dy * uy;
    y = -dx * uy + dy * ux;
}

// Inverse of ToFrame, rounded to whole units. With a at 0,0 and direction 0,1, frame point x 10, y
// 5 comes back as -5,10.
TPt<int> FromFrame(const TPt<int>& a, double ux, double uy, double x, double y)
{
    return TPt<int>(RoundHalfAway(a.x + x * ux - y * uy), RoundHalfAway(a.y + x * uy + y * ux));
}

// The shorter way round the circle: 359,500 and 500 differ by 359,000, which gives 1,000.
int AngleDiff(int a, int b)
{
    int d = std::abs(a - b) % 360000;
    return std::min(d, 360000 - d);
}

}  // namespace

// For each forward line A to B this looks for a later line R to E running back beside it, measured
// in the frame of A to B, and cuts the detour out. Index a stays put after a find, so the
// shortened line is tested again.
void CMillPath::RemoveReturnCuts(int side, int toolSize)
{
    if (side == 0)
        return;
    // Each found return cut removes a vertex or shortens the forward move; the guard ends a loop
    // that would make no progress.
    int a = 0;
    long long guard = 4LL * (GetVertexCount() + 1) * (GetVertexCount() + 1);
    while (a < GetVertexCount() && guard-- > 0) {
        CMPVtx* va = m_vtx[a].get();
        const int bi = [&] {
            for (int j = a + 1; j < GetVertexCount(); ++j)
                if (m_vtx[j]->EndsSegment())
                    return j;
            return -1;
        }();
        if (!va->IsLine() || bi < 0) {
            ++a;
            continue;
        }
        const TPt<int> A = va->pt, B = m_vtx[bi]->pt;
        double ux = 0, uy = 0;
        if (UnitDirectionTo(A, B, ux, uy) == 0.0) {
            ++a;
            continue;
        }
        const int d = DirectionOf(A, B);
        double bx = 0, by = 0;
        ToFrame(A, ux, uy, B, bx, by);
        bool found = false;
        for (int r = bi; r < GetVertexCount() && !found; ++r) {
            CMPVtx* vr = m_vtx[r].get();
            if (!vr->IsLine())
                continue;
            int e = -1;
            for (int j = r + 1; j < GetVertexCount(); ++j)
                if (m_vtx[j]->EndsSegment()) {
                    e = j;
                    break;
                }
            if (e < 0)
                break;
            const TPt<int> R = vr->pt, E = m_vtx[e]->pt;
            // The angle is taken from E to R, against the travel, so a true return matches d. Up
            // to one degree either way is accepted.
            if (R == E || AngleDiff(DirectionOf(E, R), d) > 1000)
                continue;
            double rx, ry, ex, ey;
            ToFrame(A, ux, uy, R, rx, ry);
            ToFrame(A, ux, uy, E, ex, ey);
            const bool onSide = side == 1 ? ry >= 0 : ry <= 0;
            // The return must start at least 2540 ahead of A, end at least 2540 short of B, lie on
            // the chosen side (left for 1, right for other non-zero values) and be less than
            // toolSize - 100 from the line.
            if (!(rx >= 2540 && std::abs(ry) < toolSize - 100 && onSide && ex <= bx - 2540))
                continue;
            found = true;
            if (std::abs(ex) >= 2540) {
                // With A 0,0, B 50000,0, R 50000,5000, E 20000,5000, side 1 and tool 10000, R
                // moves to 20000,0 and everything between A and R goes: the path runs to 20000,0
                // and steps across to E. If E lies behind A, the sidestep is made at A instead.
                vr->pt = ex >= 0 ? FromFrame(A, ux, uy, ex, 0) : FromFrame(A, ux, uy, 0, ey);
                for (int j = r - 1; j > a; --j)
                    DeleteAt(j);
            } else {
                // E is nearly level with A, so R goes too and A leads straight to E. Deleting from
                // the back keeps the lower indexes valid.
                for (int j = e - 1; j > a; --j)
                    DeleteAt(j);
            }
        }
        if (!found)
            ++a;
    }
    RecalcExtents();
}

bool CMillPath::MergeRun(int a)
{
    // A at index a; B the next non-tab vertex; C directly after B.
    int b = a + 1;
    while (b < GetVertexCount() && m_vtx[b]->IsTab())
        ++b;
    if (b + 1 >= GetVertexCount())
        return false;
    CMPVtx* A = m_vtx[a].get();
    CMPVtx* B = m_vtx[b].get();
    CMPVtx* C = m_vtx[b + 1].get();
    if (!(B->GetKind() == MP_SEG || B->GetKind() == MP_ARC))
        return false;
    if (!(C->GetKind() == MP_SEG || C->GetKind() == MP_ARC || C->GetKind() == MP_EXT))
        return false;
    bool merge = false;
    if (A->IsLine() && B->IsLine()) {
        TPt<int> n;
        // Distance is to the segment A to C, not to its endless line, so a move that overshoots C
        // and turns back is kept: 0, 500, 300 along one axis puts B 200 away.
        merge = PointToSegmentDistance(B->pt, A->pt, C->pt, n) < 10.0;
    } else if (A->IsArc() && B->IsArc()) {
        // The last test keeps arcs whose merged ends would nearly coincide, such as two halves of
        // a circle, because start and end would no longer show the sweep.
        merge = A->IsClockwise() == B->IsClockwise() && PointDistance(A->GetCentre(), B->GetCentre()) <= 10.0 &&
            PointDistance(A->pt, C->pt) > 100.0;
    }
    if (!merge)
        return false;
    // A carries the merged move, so removing B is enough to stretch it to C. The vertices are held
    // by pointer, so A and C stay usable while the indexes after b shift down.
    DeleteAt(b);
    // Tab markers between A and C move onto the merged move.
    const int c = b;  // C now sits where B was; tabs stay between a and c
    for (int j = a + 1; j < c; ++j) {
        CMPVtx* t = m_vtx[j].get();
        if (!t->IsTab())
            continue;
        TPt<int> q;
        DistanceToSegment(t->pt, A, m_vtx[c].get(), q);
        t->pt = q;
    }
    return true;
}

bool CMillPath::MergeSegments()
{
    bool any = false;
    int i = 0;
    while (i < GetVertexCount()) {
        if (!m_vtx[i]->IsPlunge()) {
            ++i;
            continue;
        }
        int a = i;
        while (true) {
            // After a merge the same A is tried again, so points at 0, 100, 200 and 300 on a line
            // shrink to 0 and 300.
            if (MergeRun(a)) {
                any = true;
                continue;
            }
            // B becomes the new A when it can go on.
            int b = a + 1;
            while (b < GetVertexCount() && m_vtx[b]->IsTab())
                ++b;
            if (b >= GetVertexCount() || b + 1 >= GetVertexCount())
                break;
            const int kb = m_vtx[b]->GetKind();
            const int kc = m_vtx[b + 1]->GetKind();
            if (!(kb == MP_SEG || kb == MP_ARC) || !(kc == MP_SEG || kc == MP_ARC || kc == MP_EXT))
                break;
            a = b;
        }
        i = a + 1;
    }
    if (any)
        RecalcExtents();
    return any;
}

bool CMillPath::ToPoints(std::vector<TPt<int>>& points, int step) const
{
    if (GetSegmentCount() == 0)
        return false;
    // A step below one unit would never advance.
    step = std::max(step, 1);
    int it = 0;
    CMPVtx *f = nullptr, *t = nullptr;
    for (bool ok = GetFirstSegment(it, f, t); ok; ok = GetNextSegment(it, f, t)) {
        if (f->IsPlunge())
            points.push_back(f->pt);
        if (f->IsArc()) {
            const TPt<int> c = f->GetCentre();
            const int r = MpDistance(f->pt, c);
            const double sweep = ArcSweepAngle(f->pt, c, t->pt, f->IsClockwise()) / 1000.0;
            if (r > 0) {
                // The step as an angle in degrees: step 100 on radius 1000 is about 5.73, so a
                // quarter circle gets 15 points before its end.
                const double a = static_cast<double>(step) / r * 57.29577951308232;
                for (double ang = a; ang < sweep; ang += a) {
                    const TPt<double> q =
                        RotateAbout(ToDoublePoint(f->pt), ToDoublePoint(c), f->IsClockwise() ? -ang : ang);
                    points.push_back(RoundPoint(q));
                }
            }
        } else {
            const int len = MpDistance(f->pt, t->pt);
            // The wide type of k keeps a large step from overflowing the sum. Length 200 with step
            // 100 gives one point at 100; the end is added below.
            for (long long k = step; len - k > 0; k += step) {
                TPt<int> q;
                double ux = 0, uy = 0;
                UnitDirectionTo(f->pt, t->pt, ux, uy);
                q = OffsetAlong(ux, uy, f->pt, static_cast<double>(k));
                points.push_back(q);
            }
        }
        if (points.empty() || points.back() != t->pt)
            points.push_back(t->pt);
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// rout records of earlier design files

bool CRoutRecords::AddRoutRecord(std::string_view text)
{
    CLineReader r(text);
    tagRoutInfo info;
    int id = 0;
    double os = 0.0;
    bool ok = r.Dec(id) && r.Dec(info.unused) && r.Dec(info.order) && r.Dec(info.tool) && r.Dec(info.compensation);
    if (ok) {
        const std::string_view last = r.Token();
        const auto res = std::from_chars(last.data(), last.data() + last.size(), os);
        // from_chars also accepts inf and nan and stops at trailing text, hence the checks for a
        // finite value and a fully used token. INT_MIN is refused because id - 1 would overflow.
        ok = !last.empty() && res.ec == std::errc() && res.ptr == last.data() + last.size() && std::isfinite(os) &&
            id != INT_MIN;
    }
    if (!ok) {
        std::string line(text.substr(0, std::min<size_t>(text.size(), 80)));
        std::replace_if(
            line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
        AddLogLine("Malformed rout record in the mill block: \"" + line + "\"", LOG_ERROR);
        return false;
    }
    info.routId = id - 1;
    info.overshoot = RoundHalfAway(os);
    m_records.push_back(info);
    return true;
}

const tagRoutInfo* CRoutRecords::Find(int routId) const
{
    for (const auto& r : m_records)
        if (r.routId == routId)
            return &r;
    return nullptr;
}

tagRoutInfo* CRoutRecords::Find(int routId)
{
    for (auto& r : m_records)
        if (r.routId == routId)
            return &r;
    return nullptr;
}

bool CRoutRecords::AllSameOrder() const
{
    // With no records the loop does not run, so front is not touched and the answer is true.
    for (const auto& r : m_records)
        if (r.order != m_records.front().order)
            return false;
    return true;
}
