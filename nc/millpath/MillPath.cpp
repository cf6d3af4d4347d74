// The mill path: its vertex list, walking its segments, measuring, hit tests, transforms and
// reversal.
#include "nc/millpath/MillPath.h"

#include <algorithm>
#include <cmath>

#include "appsvc/Units.h"
#include "core/Transform.h"
#include "layers/Layer.h"
#include "model/ArcItem.h"
#include "model/Browse.h"
#include "model/GerberItems.h"
#include "geom/Intersect.h"
#include "geom/PointOps.h"
#include "nc/millpath/MillPathDetail.h"

using namespace millpath;

// Keeps a mill path as one owned list of vertices in travel order, where a segment runs from a
// starting vertex to the next ending one and tabs lie between them as markers. Measuring, hit
// tests and extents go through the StepSegment walk, so tabs and lifts are skipped in one place. A
// path can also be chained together from the lines and arcs of a layer. Transforms change each
// vertex and then recompute the extents, but plain list edits such as InsertAt or Detach do not,
// so the caller must refresh them.
CMillPath::CMillPath(const CMillPath& other)
    : TRct<int>(), m_design(other.m_design), m_compensated(other.m_compensated), m_expanded(other.m_expanded),
      m_arcCollapsed(other.m_arcCollapsed)
{
    // The vertices are cloned, so the two paths share none. Sub-paths and m_tabName are not taken
    // along, and MakeOffsetCopy therefore sets the name itself.
    m_vtx.reserve(other.m_vtx.size());
    for (const auto& v : other.m_vtx)
        m_vtx.emplace_back(v->Clone());
    RecalcExtents();
}

CMillPath::CMillPath(const CMillPath& other, const TPt<int>& delta, const CTransform* transform)
    : TRct<int>(), m_design(other.m_design), m_compensated(other.m_compensated), m_expanded(other.m_expanded)
{
    m_vtx.reserve(other.m_vtx.size());
    for (const auto& v : other.m_vtx)
        m_vtx.emplace_back(v->CloneMoved(delta, transform));
    RecalcExtents();
}

CMillPath::CMillPath(CLayer* layer, const TPt<int>& start)
{
    if (!layer)
        return;
    m_design = layer->GetOwner();
    std::vector<CDbItem*> work;
    if (CDbBrowse* b = layer->ResetBrowser(false)) {
        b->SetKinds({ITEM_DRAW, ITEM_ARC});
        while (CDbItem* item = layer->BrowseNext())
            if (item->GetType() == ITEM_DRAW || item->GetType() == ITEM_ARC)
                work.push_back(item);
    }
    TPt<int> current = start;
    // Greedy chaining: each round takes the remaining item with an end closest to where the path
    // now stops, starting from start. On equal distances the item found first wins. Each round
    // scans all remaining items, so the time grows with the square of their number.
    while (!work.empty()) {
        size_t best = 0;
        double bestDist = -1.0;
        for (size_t i = 0; i < work.size(); ++i) {
            const TLine<int> s = work[i]->GetSegment();
            const double d = std::min(PointDistance(current, s.p1), PointDistance(current, s.p2));
            if (bestDist < 0 || d < bestDist) {
                bestDist = d;
                best = i;
            }
        }
        CDbItem* item = work[best];
        work.erase(work.begin() + static_cast<std::ptrdiff_t>(best));
        const TLine<int> seg = item->GetSegment();
        TPt<int> s = seg.p1, e = seg.p2;
        const CDbArc* arc = item->GetType() == ITEM_ARC ? static_cast<const CDbArc*>(item) : nullptr;
        bool cw = arc && arc->IsClockwise();
        // The first item keeps its drawn direction; only later items are turned to fit the chain.
        if (m_vtx.empty()) {
            m_vtx.emplace_back(arc ? static_cast<CMPVtx*>(new CMPArcPlg(s, arc->GetCentre(), cw)) : new CMPSegPlg(s));
            m_vtx.emplace_back(new CMPExt(e));
        } else {
            const TPt<int> x = m_vtx.back()->pt;
            // An item whose second end is nearer is run backward, which also flips an arc's
            // direction. With the path ending at (10,0), a line from (50,0) to (10,0) is added as
            // (10,0) to (50,0).
            if (PointDistance(x, e) < PointDistance(x, s)) {
                std::swap(s, e);
                cw = !cw;
            }
            // Only an exact match continues the section. A gap of even one unit leaves the end
            // vertex in place and begins a new section with a plunge.
            if (x == s) {
                // The end vertex is set aside, a cut vertex takes its place, and the same end
                // vertex goes back on the list at the new end point.
                std::unique_ptr<CMPVtx> ext = std::move(m_vtx.back());
                m_vtx.pop_back();
                m_vtx.emplace_back(arc ? static_cast<CMPVtx*>(new CMPArc(s, arc->GetCentre(), cw)) : new CMPSeg(s));
                ext->pt = e;
                m_vtx.push_back(std::move(ext));
            } else {
                m_vtx.emplace_back(arc ? static_cast<CMPVtx*>(new CMPArcPlg(s, arc->GetCentre(), cw))
                                       : new CMPSegPlg(s));
                m_vtx.emplace_back(new CMPExt(e));
            }
        }
        GrowExtents(item->GetExtents());
        current = GetEndPoint();
    }
}

CMillPath::~CMillPath() = default;

CMillPath* CMillPath::AddSubPath()
{
    m_subPaths.push_back(std::make_unique<CMillPath>());
    m_subPaths.back()->m_tabName = m_tabName;
    m_subPaths.back()->m_design = m_design;
    // The sub-path stays owned by this path. The pointer remains valid when more sub-paths are
    // added, because the vector holds pointers to the objects.
    return m_subPaths.back().get();
}

int CMillPath::IndexOf(const CMPVtx* v) const
{
    if (!v)
        return -1;
    // Compares addresses, not positions, so this also serves as the membership test by which other
    // methods turn away a vertex of another path.
    for (size_t i = 0; i < m_vtx.size(); ++i)
        if (m_vtx[i].get() == v)
            return static_cast<int>(i);
    return -1;
}

void CMillPath::AddTail(CMPVtx* v)
{
    // The path takes ownership of v.
    if (v)
        m_vtx.emplace_back(v);
}

void CMillPath::InsertAt(int index, CMPVtx* v)
{
    if (!v)
        return;
    // An index out of range goes to the nearer end of the list: 99 in a list of 4 appends.
    index = std::clamp(index, 0, GetVertexCount());
    m_vtx.emplace(m_vtx.begin() + index, v);
}

CMPVtx* CMillPath::Detach(int index)
{
    if (index < 0 || index >= GetVertexCount())
        return nullptr;
    // Released before the erase, so the vertex survives and now belongs to the caller.
    CMPVtx* v = m_vtx[index].release();
    m_vtx.erase(m_vtx.begin() + index);
    return v;
}

// Detach returns null for a bad index and deleting null does nothing, so an index out of range has
// no effect.
void CMillPath::DeleteAt(int index) { delete Detach(index); }

void CMillPath::ReplaceAt(int index, CMPVtx* v)
{
    if (!v || index < 0 || index >= GetVertexCount()) {
        // Ownership of v passes to this call even when the index is refused, so the vertex is
        // freed here and the caller must not use it again.
        delete v;
        return;
    }
    m_vtx[index].reset(v);
}

void CMillPath::Clear()
{
    // Sub-paths, m_design and m_tabName are kept; only the vertices, flags and extents are reset.
    m_vtx.clear();
    m_compensated = 0;
    m_expanded = 0;
    m_arcCollapsed = false;
    m_extentsSet = false;
    SetEmpty();
}

CMillPath* CMillPath::Clone() const
{
    CMillPath* p = new CMillPath(*this);
    return p;
}

void CMillPath::TakeSubPaths(CMillPath& source)
{
    // Without this test the path would move its sub-paths within its own list and then clear them.
    if (&source == this)
        return;
    for (auto& sub : source.m_subPaths)
        m_subPaths.push_back(std::move(sub));
    source.m_subPaths.clear();
}

void CMillPath::TakeVertices(CMillPath& source)
{
    if (&source == this)
        return;
    // Clear resets the flags as well, so it has to run before they are copied from source.
    // Sub-paths stay with source; TakeSubPaths moves those.
    Clear();
    m_vtx = std::move(source.m_vtx);
    source.m_vtx.clear();
    m_compensated = source.m_compensated;
    m_expanded = source.m_expanded;
    m_arcCollapsed = source.m_arcCollapsed;
    RecalcExtents();
}

bool CMillPath::IsEqual(const CMillPath& other) const
{
    // Extents and vertex count are compared first as a cheap way out. Flags and sub-paths do not
    // take part in the comparison.
    if (static_cast<const TRct<int>&>(*this) != static_cast<const TRct<int>&>(other) ||
        m_vtx.size() != other.m_vtx.size())
        return false;
    for (size_t i = 0; i < m_vtx.size(); ++i)
        if (!m_vtx[i]->IsEqual(*other.m_vtx[i]))
            return false;
    return true;
}

void CMillPath::ClearMarks()
{
    for (auto& v : m_vtx)
        v->mark = 0;
}

void CMillPath::ClearSelection()
{
    for (auto& v : m_vtx)
        v->selMark = 0;
}

void CMillPath::RecalcExtents()
{
    TRct<int> r = TRct<int>::Empty();
    int it = 0;
    CMPVtx *from = nullptr, *to = nullptr;
    // Only complete segments count, and each gives its own extents, so an arc contributes more
    // than its two end points. A path without a segment ends up with m_extentsSet false.
    for (bool ok = GetFirstSegment(it, from, to); ok; ok = GetNextSegment(it, from, to))
        r.Union(from->GetSegmentExtents(*to));
    Set(r.x1, r.y1, r.x2, r.y2);
    m_extentsSet = !r.IsEmpty();
}

void CMillPath::GrowExtents(const TPt<int>& p)
{
    // The first point replaces whatever the rectangle held; later points widen it. Uniting with an
    // unset rectangle would pull in coordinates that are not on the path.
    if (!m_extentsSet || IsEmpty())
        Set(p.x, p.y, p.x, p.y);
    else
        Union(p);
    m_extentsSet = true;
}

void CMillPath::GrowExtents(const TRct<int>& r)
{
    if (r.IsEmpty())
        return;
    if (!m_extentsSet || IsEmpty())
        Set(r.x1, r.y1, r.x2, r.y2);
    else
        Union(r);
    m_extentsSet = true;
}

bool CMillPath::AddVertex(int kind, const TPt<int>* point, const TPt<int>* centre, bool cw, STRID tabName)
{
    // The range test relies on the vertex kinds being numbered without gaps from MP_SEG_PLG to
    // MP_TAB. Arc kinds are also refused without a centre, and a refused call adds nothing.
    if (!point || kind < MP_SEG_PLG || kind > MP_TAB)
        return false;
    if ((kind == MP_ARC_PLG || kind == MP_ARC) && !centre)
        return false;
    CMPVtx* v = NewVertexOfKind(kind, *point, centre ? *centre : TPt<int>(), cw);
    if (kind == MP_TAB)
        v->tabName = tabName;
    AddTail(v);
    return true;
}

bool CMillPath::ReadVertexLine(std::string_view text)
{
    CLineReader r(text);
    int kind = -1;
    if (!r.Dec(kind) || kind < MP_SEG_PLG || kind > MP_TAB)
        return false;
    // The kind is read first only to create the right vertex class; that vertex then parses the
    // whole line again, kind included. If parsing fails, the vertex is freed and the list stays as
    // it was.
    std::unique_ptr<CMPVtx> v(NewVertexOfKind(kind, TPt<int>(), TPt<int>(), false));
    if (!v->ReadText(text))
        return false;
    m_vtx.push_back(std::move(v));
    return true;
}

std::string CMillPath::WriteVertexLines(int dx, int dy) const
{
    std::string s;
    for (const auto& v : m_vtx)
        s += v->WriteText(dx, dy);
    return s;
}

// ---------------------------------------------------------------------------------------
// walking

bool CMillPath::StepSegment(int& it, CMPVtx*& from, CMPVtx*& to) const
{
    // Advances it to the next starting vertex, then looks for the ending vertex behind it and
    // leaves it there, since that vertex may also start the following segment. For plunge, cut,
    // tab, end the first call gives vertices 0 and 1, the second 1 and 3, and the third fails.
    const int n = GetVertexCount();
    while (it < n && !m_vtx[it]->StartsSegment())
        ++it;
    if (it >= n)
        return false;
    int j = it + 1;
    while (j < n && !m_vtx[j]->EndsSegment())
        ++j;
    // A start without an end behind it is no segment. On failure from and to keep their old
    // values, so callers set them to null beforehand if they test them.
    if (j >= n)
        return false;
    from = m_vtx[it].get();
    to = m_vtx[j].get();
    it = j;
    return true;
}

bool CMillPath::GetFirstSegment(int& it, CMPVtx*& from, CMPVtx*& to) const
{
    it = 0;
    return StepSegment(it, from, to);
}

bool CMillPath::GetNextSegment(int& it, CMPVtx*& from, CMPVtx*& to) const { return StepSegment(it, from, to); }

bool CMillPath::GetLastSegment(CMPVtx*& from, CMPVtx*& to) const
{
    // The list has no direct way to its last segment, so the whole path is walked. from and to are
    // written only when there is a segment.
    int it = 0;
    CMPVtx *f = nullptr, *t = nullptr;
    bool any = false;
    for (bool ok = GetFirstSegment(it, f, t); ok; ok = GetNextSegment(it, f, t)) {
        from = f;
        to = t;
        any = true;
    }
    return any;
}

int CMillPath::GetSegmentCount() const
{
    int it = 0, n = 0;
    CMPVtx *f = nullptr, *t = nullptr;
    for (bool ok = GetFirstSegment(it, f, t); ok; ok = GetNextSegment(it, f, t))
        ++n;
    return n;
}

CMPVtx* CMillPath::GetFirstPlunge() const
{
    // A path can hold several plunges, one for each section; this gives the first in list order.
    for (const auto& v : m_vtx)
        if (v->IsPlunge())
            return v.get();
    return nullptr;
}

int CMillPath::GetPlungeCount() const
{
    return static_cast<int>(std::count_if(m_vtx.begin(), m_vtx.end(), [](const auto& v) { return v->IsPlunge(); }));
}

TPt<int> CMillPath::GetStartPoint() const { return m_vtx.empty() ? TPt<int>() : m_vtx.front()->pt; }
TPt<int> CMillPath::GetEndPoint() const { return m_vtx.empty() ? TPt<int>() : m_vtx.back()->pt; }

CMPVtx* CMillPath::GetNextSegmentEnd(const CMPVtx* v) const
{
    const int i = IndexOf(v);
    if (i < 0)
        return nullptr;
    // The search starts behind v, so a vertex that itself ends a segment is not its own answer.
    for (int j = i + 1; j < GetVertexCount(); ++j)
        if (m_vtx[j]->EndsSegment())
            return m_vtx[j].get();
    return nullptr;
}

CMPVtx* CMillPath::GetPrevSegmentStart(const CMPVtx* v) const
{
    const int i = IndexOf(v);
    if (i < 0)
        return nullptr;
    // Without an earlier start the first vertex is returned, which can be v itself; SideOfPoint
    // tests for that case.
    CMPVtx* answer = m_vtx.front().get();
    for (int j = 0; j < i; ++j)
        if (m_vtx[j]->StartsSegment())
            answer = m_vtx[j].get();
    return answer;
}

CMPTab* CMillPath::GetFirstTab(int& it) const
{
    // One before the first index, because GetNextTab starts looking at it + 1.
    it = -1;
    return GetNextTab(it);
}

CMPTab* CMillPath::GetNextTab(int& it) const
{
    for (int j = it + 1; j < GetVertexCount(); ++j)
        if (m_vtx[j]->IsTab()) {
            it = j;
            return static_cast<CMPTab*>(m_vtx[j].get());
        }
    // Set past the list, so calling again after the last tab returns null again.
    it = GetVertexCount();
    return nullptr;
}

bool CMillPath::HasTab(STRID name) const
{
    for (const auto& v : m_vtx)
        if (v->IsTab() && (name == 0 || v->tabName == name))
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------
// measuring and hit tests

double CMillPath::GetLength() const
{
    // A 64-bit sum, since int segment lengths can add up to more than int holds.
    long long total = 0;
    int it = 0;
    CMPVtx *f = nullptr, *t = nullptr;
    for (bool ok = GetFirstSegment(it, f, t); ok; ok = GetNextSegment(it, f, t))
        total += f->GetSegmentLength(t->pt);
    return total == 0 ? 0.0 : FromDbUnits(static_cast<double>(total), false, 0);
}

TPt<int> CMillPath::NearestSegment(const TPt<int>& p, CMPVtx*& from, CMPVtx*& to) const
{
    from = to = nullptr;
    int it = 0;
    CMPVtx *f = nullptr, *t = nullptr;
    int best = INT_MAX;
    // Without segments the start point is returned with from and to null, so callers must test
    // from before using the segment.
    TPt<int> bestPt = GetStartPoint();
    for (bool ok = GetFirstSegment(it, f, t); ok; ok = GetNextSegment(it, f, t)) {
        TPt<int> q;
        const int d = DistanceToSegment(p, f, t, q);
        // The test on from accepts the first segment at whatever distance. After that only a
        // strictly smaller distance wins, so on a joint the earlier segment is kept.
        if (!from || d < best) {
            best = d;
            bestPt = q;
            from = f;
            to = t;
            if (best == 0)
                break;
        }
    }
    return bestPt;
}

TPt<int> CMillPath::SnapPoint(const TPt<int>& p, bool snap) const
{
    CMPVtx *f = nullptr, *t = nullptr;
    const TPt<int> q = NearestSegment(p, f, t);
    if (!snap || !f)
        return q;
    auto dist = [&](const TPt<int>& a) {
        const double d = PointDistance(p, a);
        return d > INT_MAX ? static_cast<long long>(INT_MIN) : static_cast<long long>(d);
    };
    if (f->IsArc()) {
        const TPt<int> mid = ArcMidPoint(f->pt, f->GetCentre(), t->pt, f->IsClockwise());
        const TPt<int> cands[3] = {f->pt, t->pt, mid};
        TPt<int> best = cands[0];
        long long bd = dist(best);
        for (int i = 1; i < 3; ++i)
            if (dist(cands[i]) < bd) {
                bd = dist(cands[i]);
                best = cands[i];
            }
        return best;
    }
    const TPt<int> mid = MidPoint(f->pt, t->pt);
    // The start wins only when strictly nearest, the end only when nearer than the middle, and
    // ties go to the middle. On a line from 0 to 100, a point at 20 snaps to the start, while one
    // at 25 is equally far from 0 and 50 and snaps to 50.
    const long long u = dist(f->pt), v = dist(t->pt), w = dist(mid);
    if (u < v && u < w)
        return f->pt;
    if (v < w)
        return t->pt;
    return mid;
}

TPt<int> CMillPath::NearestLineSegment(const TPt<int>& p, CMPVtx*& from, CMPVtx*& to) const
{
    from = to = nullptr;
    int it = 0;
    CMPVtx *f = nullptr, *t = nullptr;
    int best = INT_MAX;
    TPt<int> bestPt = GetStartPoint();
    for (bool ok = GetFirstSegment(it, f, t); ok; ok = GetNextSegment(it, f, t)) {
        // Arcs are passed over, so on a path made only of arcs from and to stay null and the start
        // point comes back.
        if (f->IsArc())
            continue;
        TPt<int> q;
        const int d = DistanceToSegment(p, f, t, q);
        if (d < best) {
            best = d;
            bestPt = q;
            from = f;
            to = t;
            if (best == 0)
                break;
        }
    }
    return bestPt;
}

CMPVtx* CMillPath::NearestVertex(const TPt<int>& p, int& it) const
{
    it = -1;
    if (m_vtx.empty())
        return nullptr;
    it = 0;
    int best = MpDistance(p, m_vtx[0]->pt);
    // Among equal distances the lower index stays, so on a closed path the start vertex is
    // preferred to the end vertex on the same point.
    for (int j = 1; j < GetVertexCount(); ++j) {
        if (m_vtx[j]->IsTab())
            continue;
        const int d = MpDistance(p, m_vtx[j]->pt);
        if (d < best) {
            best = d;
            it = j;
        }
    }
    return m_vtx[it].get();
}

int CMillPath::SideOfPoint(const TPt<int>& p) const
{
    if (m_vtx.empty())
        return 0;
    CMPVtx *f = nullptr, *t = nullptr;
    const TPt<int> q = NearestSegment(p, f, t);
    // A point on the path has no side.
    if (!f || q == p)
        return 0;
    const int side = f->SideOf(p, *t);
    if (side != 0)
        return side;
    // A zero side off the path means p lies in line with the segment beyond one of its ends, so
    // the neighbouring segment at that end decides. For lines (0,0) to (100,0) to (100,50) and p
    // at (120,0), the first line gives 0 and the second one settles it.
    if (q == f->pt) {
        CMPVtx* s = GetPrevSegmentStart(f);
        if (!s || s == f)
            return 0;
        return s->SideOf(p, *f);
    }
    if (q == t->pt) {
        CMPVtx* e = GetNextSegmentEnd(t);
        // A vertex that starts no segment is a section end, with no neighbour behind it to ask.
        if (!e || !t->StartsSegment())
            return 0;
        return t->SideOf(p, *e);
    }
    return 0;
}

bool CMillPath::HitTest(const TPt<int>& p, int tolerance) const
{
    if (m_vtx.empty())
        return false;
    // The extents grown by the tolerance rule out distant points before the segments are walked,
    // so stale extents would make the test miss.
    TRct<int> grown(*this);
    grown.Inflate(tolerance);
    if (!grown.Contains(p))
        return false;
    int it = 0;
    CMPVtx *f = nullptr, *t = nullptr;
    bool any = false;
    for (bool ok = GetFirstSegment(it, f, t); ok; ok = GetNextSegment(it, f, t)) {
        any = true;
        TPt<int> q;
        if (DistanceToSegment(p, f, t, q) <= tolerance)
            return true;
    }
    // A path without segments can still be picked at its start point.
    return !any && MpDistance(GetStartPoint(), p) <= tolerance;
}

bool CMillPath::SegmentTouchesRect(const TRct<int>& rect, const CMPVtx* from, const CMPVtx* to) const
{
    if (from && to) {
        if (from->IsArc())
            return ArcTouchesRect(from->pt, from->GetCentre(), to->pt, from->IsClockwise(), rect);
        // The leading :: calls the free function; without it the name would resolve to this
        // member.
        return ::SegmentTouchesRect(from->pt, to->pt, rect);
    }
    if (from || to)
        return rect.Contains(from ? from->pt : to->pt);
    return false;
}

bool CMillPath::WindowTest(const TRct<int>& rect, bool crossing, int margin) const
{
    if (m_vtx.empty())
        return false;
    TRct<int> ext(*this);
    ext.Inflate(margin);
    if (!ext.Intersect(rect))
        return false;
    if (rect.Contains(ext))
        return true;
    // From here on the window does not hold the whole path, which is enough only for a crossing
    // selection.
    if (!crossing)
        return false;
    TRct<int> grown(rect);
    grown.Inflate(margin);
    int it = 0;
    CMPVtx *f = nullptr, *t = nullptr;
    bool any = false;
    for (bool ok = GetFirstSegment(it, f, t); ok; ok = GetNextSegment(it, f, t)) {
        any = true;
        if (SegmentTouchesRect(grown, f, t))
            return true;
    }
    if (!any)
        return grown.Contains(GetStartPoint());
    // A window over a tab gap of a cut path picks it too.
    if (m_expanded) {
        TRct<int> r;
        STRID name = 0;
        const int first = FirstTabUse();
        // Uses are numbered consecutively, so counting up from the first one until no rectangle is
        // found visits each gap in the run. The segment walk above cannot find a gap, as no
        // segment crosses it.
        for (int use = first; use > 0 && GetTabUseRect(use, r, name, 2540) > 0; ++use)
            if (r.Intersect(grown))
                return true;
    }
    return false;
}

int CMillPath::DistanceToPath(const TPt<int>& p, TPt<int>& nearest) const
{
    // Without snapping this is the nearest point on a segment, or the start point when the path
    // has none.
    nearest = SnapPoint(p, false);
    return MpDistance(p, nearest);
}

bool CMillPath::FindSegmentNear(const TPt<int>& p, CMPVtx*& from, CMPVtx*& to, int tolerance) const
{
    int it = 0;
    CMPVtx *f = nullptr, *t = nullptr;
    for (bool ok = GetFirstSegment(it, f, t); ok; ok = GetNextSegment(it, f, t)) {
        TPt<int> q;
        // The first segment within the tolerance ends the search even if a later one is nearer. If
        // none fits, from and to are left as they were.
        if (DistanceToSegment(p, f, t, q) <= tolerance) {
            from = f;
            to = t;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// transforms

void CMillPath::Offset(const TPt<int>& d)
{
    for (auto& v : m_vtx)
        v->Offset(d);
    RecalcExtents();
}

void CMillPath::Scale(double sx, double sy)
{
    for (auto& v : m_vtx)
        v->Scale(sx, sy);
    RecalcExtents();
}

void CMillPath::Rotate(int angle, const TPt<int>& centre)
{
    for (auto& v : m_vtx)
        v->Rotate(angle, centre);
    // The extents are taken from the segments again, because the box around a turned path is not
    // the old box turned.
    RecalcExtents();
}

namespace {

// A tab's gap runs from its start to its end along the travel: reversed, the ends change places.
void SwapTabGap(CMPVtx& v)
{
    if (v.IsTab()) {
        auto& tab = static_cast<CMPTab&>(v);
        std::swap(tab.tabStart, tab.tabEnd);
    }
}

}  // namespace

void CMillPath::Mirror(const TPt<int>& axis)
{
    for (auto& v : m_vtx)
        v->Mirror(axis);
    // Mirroring makes a clockwise loop run counter-clockwise. Reversing the travel restores its
    // sense, so the tool keeps the same side of the outline. Reverse also recomputes the extents.
    Reverse();
}

void CMillPath::Reverse()
{
    // The list is emptied into work and rebuilt from its back.
    std::vector<std::unique_ptr<CMPVtx>> work = std::move(m_vtx);
    m_vtx.clear();
    // Tabs listed after the last vertex come first in the reversed list, as tabs before the
    // first vertex go last: taking such a tab for the last vertex lost it.
    std::vector<std::unique_ptr<CMPVtx>> trailing;
    while (!work.empty() && work.back()->IsTab()) {
        // Taken from the back, these tabs are already in reversed order: T1, T2 at the end of the
        // list become T2, T1 at its front.
        trailing.push_back(std::move(work.back()));
        work.pop_back();
    }
    for (auto& t : trailing)
        m_vtx.push_back(std::move(t));
    // A list of tabs alone, or an empty one, has no segments to turn, so only the tab gaps are
    // swapped.
    if (work.empty()) {
        for (auto& v : m_vtx)
            SwapTabGap(*v);
        RecalcExtents();
        return;
    }
    // A closed path keeps a tab on its start point right after the start; on an open path that
    // point becomes the end, where the tab then belongs.
    std::unique_ptr<CMPVtx> heldTab;
    // Only a tab directly behind the start and on its point is held back, and only when the last
    // vertex lies there too. Left in the list, it would come out just before the new end instead
    // of just behind the new start.
    if (work.size() > 2 && work[1]->IsTab() && work[1]->pt == work[0]->pt && work.back()->pt == work[0]->pt) {
        heldTab = std::move(work[1]);
        work.erase(work.begin() + 1);
    }
    // Tabs wait here until the vertex in front of them is reached, then follow the reversed vertex
    // made from it. A, T1, T2, B becomes B, T2, T1, A.
    std::vector<std::unique_ptr<CMPVtx>> pending;
    std::unique_ptr<CMPVtx> later = std::move(work.back());
    work.pop_back();
    while (!work.empty()) {
        std::unique_ptr<CMPVtx> v = std::move(work.back());
        work.pop_back();
        if (v->IsTab()) {
            pending.push_back(std::move(v));
            continue;
        }
        // A segment's kind and centre are stored on its starting vertex, so the new vertex takes
        // its shape from v and its position from later, the vertex that followed v in the old
        // travel.
        m_vtx.emplace_back(v->MakeReversed(*later));
        for (auto& t : pending)
            m_vtx.push_back(std::move(t));
        pending.clear();
        later = std::move(v);
    }
    // The old first vertex becomes the new end. Tabs still pending stood in front of it and
    // therefore go last.
    m_vtx.emplace_back(new CMPExt(later->pt));
    for (auto& t : pending)
        m_vtx.push_back(std::move(t));
    if (heldTab) {
        // Skips the tabs moved to the front and then the new start vertex: with two such tabs the
        // index is 3. trailing keeps its size although its pointers have been moved out.
        const size_t at = std::min<size_t>(trailing.size() + 1, m_vtx.size());
        m_vtx.insert(m_vtx.begin() + static_cast<std::ptrdiff_t>(at), std::move(heldTab));
    }
    // Done once all tabs, the held one included, are back in the list, so that each gap is swapped
    // exactly once.
    for (auto& v : m_vtx)
        SwapTabGap(*v);
    RecalcExtents();
}
