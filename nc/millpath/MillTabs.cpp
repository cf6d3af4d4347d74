// Tab markers on a mill path: placing them where their gap fits, the queries over tab uses that
// tab expansion left, and the link between tab uses and their perforation holes.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/DrillItems.h"
#include "geom/PointOps.h"
#include "nc/millpath/MillPath.h"
#include "nc/millpath/MillPathDetail.h"
#include "nc/tools/MillTab.h"

using namespace millpath;

namespace {

// The first text covers a place where no gap can be worked out, the second a variable gap that
// would run over a break already in the path, and the third the other refusals of CheckTabGap.
const char* const kUnableToAdd = "Invalid location, unable to add mill tab!";
const char* const kSpansGap = "Invalid location, tabs can not span an existing gap in the path!";
const char* const kNoSpace = "Invalid location, insufficient space to add mill tab!";

// Placement warnings are silent while a macro runs: the operation only fails.
void TabWarning(const char* text)
{
    if (!GetDesignEnv().MacroRunning)
        ShowMessage(48, "Warning", text);
}

// The path's own design table is asked first and the table from GetLayerTable() stands in when the
// path has none. Null covers a zero name, a missing table and an unknown tab alike, so callers
// have one test to make.
const CMillTab* TabDefinition(const CLayerTable* design, STRID name)
{
    if (!name)
        return nullptr;
    const CLayerTable* table = design ? design : GetLayerTable();
    return table ? table->FindMillTab(name) : nullptr;
}

STRID TabIdName() { return StringId("$$TAB_ID"); }

// The "$$TAB_ID" of an item: an integer, or the decimal text the layer's own records keep.
bool ReadTabId(const CDbItem& item, int& use)
{
    // Cleared before the lookup, so a failed read leaves 0 in use.
    use = 0;
    const CPropertyList* list = item.GetPropertyList();
    const CUserProp* p = list ? list->Find(TabIdName()) : nullptr;
    if (!p)
        return false;
    if (p->GetKind() == UPK_STRING) {
        const char* text = StringPtr(p->GetString());
        if (!text)
            return false;
        char* end = nullptr;
        const long v = std::strtol(text, &end, 10);
        // No digits at all leaves end at text and fails. Where long is wider than int, a text such
        // as 3000000000 parses but is refused here instead of being narrowed to a wrong id.
        if (end == text || v < INT_MIN || v > INT_MAX)
            return false;
        use = static_cast<int>(v);
        return true;
    }
    use = p->GetInteger();
    return true;
}

void StampUse(CMPVtx* v, int use, STRID name, const TPt<int>& tabPt, const TPt<int>& gs, const TPt<int>& ge)
{
    v->tabUse = use;
    v->tabName = name;
    v->tabPt = tabPt;
    v->gapStart = gs;
    v->gapEnd = ge;
}

}  // namespace

// The read must succeed before the values are compared, so an item without the property does not
// match, not even for use 0.
bool HasTabId(const CDbItem& item, int use)
{
    int v = 0;
    return ReadTabId(item, v) && v == use;
}

// ---------------------------------------------------------------------------------------
// tab markers

int CMillPath::TabInsertPosition(const CMPVtx* s, const TPt<int>& m) const
{
    // The result is an index for InsertAt, so the new marker goes in front of what stands there
    // now; -1 means that s is not a vertex of this path.
    int i = IndexOf(s);
    if (i < 0)
        return -1;
    if (i == GetVertexCount() - 1) {
        // A closed path's last vertex is its start: the tab goes on the first segment. An open
        // path's ends there: the tab goes on the segment that runs into it.
        if (IsClosed())
            return std::min(1, GetVertexCount());
        s = GetSegmentStartBefore(s);
        if (!s)
            return GetVertexCount();
        i = IndexOf(s);
    }
    // Walks over the markers that follow s, up to the vertex that ends the segment, to keep
    // markers in the order of travel. With s at 0, markers at 30 and 70 and m at 50, the stretch
    // from s to 30 misses m and the one to 70 holds it, so the new marker goes in before 70.
    int j = i + 1;
    for (; j < GetVertexCount(); ++j) {
        const CMPVtx* r = m_vtx[j].get();
        if (r->IsTab()) {
            const CMillTab* def = r->FindTabDef(m_design);
            // A variable marker is tested by the start of its gap as well, because that lies ahead
            // of the marker's own point.
            if (def && def->SizeVariable && s->HitsPoint(m, static_cast<const CMPTab*>(r)->tabStart))
                break;
        }
        if (r->EndsSegment())
            break;
        // A marker standing on s itself spans no stretch and is passed over, so the new one lands
        // behind it.
        if (r->pt != s->pt && s->HitsSegment(m, *r))
            break;
    }
    return j;
}

// Snaps p to the path, lets FindTabGap work out the gap, has CheckTabGap test it and inserts the
// marker last, so a refusal on the way leaves the path as it was.
bool CMillPath::AddTab(const TPt<int>& p, STRID name, int toolSize)
{
    const CMillTab* def = TabDefinition(m_design, name);
    if (!def)
        return false;
    CMPVtx *s = nullptr, *e = nullptr;
    TPt<int> q = NearestSegment(p, s, e);
    if (!s)
        return false;
    // The footprint lies around p as given, not around the nearest point q. When it covers both
    // ends of the segment, the start wins.
    const TRct<int> footprint = def->Footprint(p);
    if (footprint.Contains(s->pt)) {
        q = s->pt;
    } else if (footprint.Contains(e->pt)) {
        q = e->pt;
        // A marker on a vertex belongs to the segment that starts there, so the insert position is
        // searched from e.
        s = e;
    }
    TPt<int> tabPoint, gs, ge;
    if (!FindTabGap(q, *def, toolSize, tabPoint, gs, ge)) {
        TabWarning(kUnableToAdd);
        return false;
    }
    if (!CheckTabGap(gs, ge, tabPoint, *def, toolSize, true))
        return false;
    // The placement may have moved the tab onto the segment's end: it then belongs to the
    // segment that starts there.
    if (tabPoint != s->pt && e && tabPoint == e->pt && s != e)
        s = e;
    // The position is settled before the marker is allocated, so the early return has nothing to
    // free.
    const int at = TabInsertPosition(s, tabPoint);
    if (at < 0)
        return false;
    auto* tab = new CMPTab(tabPoint, name);
    tab->tabStart = gs;
    tab->tabEnd = ge;
    InsertAt(at, tab);
    return true;
}

// The gap ends are the nearest path points to p1 and p2, and the marker stands halfway between
// them along the cut. On a straight line with ends at 10 and 50 the stretch is 40 long and the
// marker lands at 30.
bool CMillPath::AddVariableTab(const TPt<int>& p1, const TPt<int>& p2, STRID name, int toolSize)
{
    const CMillTab* def = TabDefinition(m_design, name);
    if (!def)
        return false;
    CMPVtx *s1 = nullptr, *e1 = nullptr, *s2 = nullptr, *e2 = nullptr;
    const TPt<int> q1 = NearestSegment(p1, s1, e1);
    const TPt<int> q2 = NearestSegment(p2, s2, e2);
    if (!s1 || !s2)
        return false;
    // The real tab point is not known yet, so q1 stands in for it. CheckTabGap reads the tab point
    // only for tabs of fixed size.
    if (!CheckTabGap(q1, q2, q1, *def, toolSize, true))
        return false;
    const int a = IndexOf(s1), b = IndexOf(e2);
    // Vertices are copied from a up to b, so a second segment that ends before the first one
    // starts is refused.
    if (a < 0 || b < a)
        return false;
    CMillPath stretch;
    stretch.m_design = m_design;
    // The vertices are cloned because both ends of the stretch are moved below; the path itself
    // must not change while the middle is measured. Markers are left out as they are no part of
    // the cut.
    for (int i = a; i <= b; ++i)
        if (!m_vtx[i]->IsTab())
            stretch.AddTail(m_vtx[i]->Clone());
    if (stretch.IsEmpty())
        return false;
    stretch.GetFirstVertex()->pt = q1;
    stretch.GetLastVertex()->pt = q2;
    stretch.RecalcExtents();
    const TPt<int> m = stretch.PointAtDistance(stretch.GetLength() / 2.0);
    const int at = TabInsertPosition(s1, m);
    if (at < 0)
        return false;
    auto* tab = new CMPTab(m, name);
    tab->tabStart = q1;
    tab->tabEnd = q2;
    InsertAt(at, tab);
    return true;
}

// Renames the marked markers and returns how many there were. Gap ends are worked out just for a
// change from fixed to variable size: the cut of a fixed tab derives its gap from the width, while
// CutVariableGap reads tabStart and tabEnd from the marker.
int CMillPath::RetargetMarkedTabs(STRID name, int toolSize)
{
    const CMillTab* target = TabDefinition(m_design, name);
    int changed = 0;
    for (auto& v : m_vtx) {
        if (!v->IsTab() || !v->mark)
            continue;
        const CMillTab* current = v->FindTabDef(m_design);
        if (target && target->SizeVariable && current && !current->SizeVariable) {
            // Half the distance between the tool centres at the two gap ends, since the tool cuts
            // half its width into the tab at either side. Tool 40 and tab size 100 give h = 70.
            const int h = (toolSize + current->Size) / 2;
            CMPVtx* s = GetSegmentStartOf(v.get());
            CMPVtx* e = s ? GetNextSegmentEnd(s) : nullptr;
            auto* tab = static_cast<CMPTab*>(v.get());
            if (s && e && tab->pt != s->pt && tab->pt != e->pt) {
                // A clone of the segment start, moved to the marker, splits the segment in two
                // there and keeps the shape of the original. It serves as the end of the first
                // part and the start of the second.
                CMPVtx* moved = s->Clone();
                moved->pt = tab->pt;
                tab->tabStart = PointBeforeSegmentEnd(s, moved, h);
                tab->tabEnd = PointOnSegment(moved, e, h);
                delete moved;
            } else {
                // On a vertex the two halves of the gap lie on different segments, so the one
                // before and the one after are looked up. Where either is missing, the marker
                // keeps the gap ends it had.
                CMPVtx* at = (s && tab->pt == s->pt) ? s : e;
                CMPVtx *bf = nullptr, *bt = nullptr, *af = nullptr, *aTo = nullptr;
                if (at && GetSegmentBeforePoint(at, bf, bt) && bf && GetSegmentAfterPoint(at, af, aTo)) {
                    tab->tabStart = PointBeforeSegmentEnd(bf, bt, h);
                    tab->tabEnd = PointOnSegment(af, aTo, h);
                }
            }
        }
        v->tabName = name;
        ++changed;
    }
    return changed;
}

int CMillPath::DeleteMarkedTabs()
{
    int removed = 0;
    // Runs from the back so that a deletion does not shift the indices still to be visited.
    for (int i = GetVertexCount() - 1; i >= 0; --i)
        if (m_vtx[i]->IsTab() && m_vtx[i]->mark) {
            DeleteAt(i);
            ++removed;
        }
    return removed;
}

// Each marker is judged against the path as it stands at that moment, so a removal can make room
// for markers nearer the front. Of two markers that fail only because of each other, the one later
// in the list goes and the earlier one stays.
void CMillPath::RemoveInvalidTabs(const CMillTab& def, int toolSize)
{
    for (int i = GetVertexCount() - 1; i >= 0; --i) {
        const CMPVtx* v = m_vtx[i].get();
        if (!v->IsTab() || v->tabName != def.Name)
            continue;
        if (!IsTabUseValid(v, def.Name, def, toolSize))
            DeleteAt(i);
    }
}

// The cut stops where the gap starts, hence the search for an end vertex. Pass a real use number:
// 0 stands for no tab here and would match ordinary ends.
CMPVtx* CMillPath::FindGapStart(int use) const
{
    for (const auto& v : m_vtx)
        if (v->IsEnd() && v->tabUse == use)
            return v.get();
    return nullptr;
}

// Counterpart of FindGapStart: cutting resumes at a plunge. For a gap over the start of a closed
// path this is the first vertex of the list and the gap's start is the last one.
CMPVtx* CMillPath::FindGapEnd(int use) const
{
    for (const auto& v : m_vtx)
        if (v->IsPlunge() && v->tabUse == use)
            return v.get();
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// placement checks

bool CMillPath::FindTabGap(const TPt<int>& p, const CMillTab& def, int toolWidth, TPt<int>& tabPoint,
                           TPt<int>& gapStart, TPt<int>& gapEnd) const
{
    // Ends of strokes are tried first, then inner vertices, then a free place on the segment. The
    // order matters: a plunge or an end has a neighbour on one side only within its stroke, so the
    // inner cases would not find the other half of the gap.
    CMPVtx *from = nullptr, *to = nullptr;
    const TPt<int> n = NearestSegment(p, from, to);
    if (!from)
        return false;
    // The tab with the tool's half width around it, kept inside the coordinate range.
    const long long reach = static_cast<long long>(def.Size / 2) + toolWidth / 2;
    auto inRange = [](long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); };
    const TRct<int> r(inRange(n.x - reach), inRange(n.y - reach), inRange(n.x + reach), inRange(n.y + reach));
    // The gap ends lie half the tab size from the tab point; the tool's width counts only in the
    // snap window. Size 100 and tool 40 give a window of 70 to each side but h = 50.
    const int h = def.Size / 2;
    // At the start of a stroke the gap needs a segment that runs into the same point, as on a
    // closed path; an open start is refused.
    if (r.Contains(from->pt) && from->IsPlunge()) {
        CMPVtx *bf = nullptr, *bt = nullptr;
        if (!GetSegmentBeforePoint(from, bf, bt) || !bf)
            return false;
        tabPoint = from->pt;
        gapStart = PointBeforeSegmentEnd(bf, bt, h);
        gapEnd = PointOnSegment(from, to, h);
        return true;
    }
    if (r.Contains(to->pt) && to->IsEnd()) {
        CMPVtx *ff = nullptr, *ft = nullptr;
        int it = 0;
        // The only stroke end accepted is the last vertex of a path that closes onto its first
        // segment. The gap then starts on the last segment and ends on the first.
        if (to != GetLastVertex() || !GetFirstSegment(it, ff, ft) || ff->pt != to->pt)
            return false;
        tabPoint = to->pt;
        gapStart = PointBeforeSegmentEnd(from, to, h);
        gapEnd = PointOnSegment(ff, ft, h);
        return true;
    }
    // On an inner vertex the gap bends round the corner, one half on the segment before and one on
    // the segment after.
    if (r.Contains(from->pt)) {
        CMPVtx* before = nullptr;
        if (!GetSegmentInto(from, before))
            return false;
        tabPoint = from->pt;
        gapStart = PointBeforeSegmentEnd(before, from, h);
        gapEnd = PointOnSegment(from, to, h);
        return true;
    }
    if (r.Contains(to->pt)) {
        CMPVtx* next = nullptr;
        if (!GetSegmentFrom(to, next))
            return false;
        tabPoint = to->pt;
        gapStart = PointBeforeSegmentEnd(from, to, h);
        gapEnd = PointOnSegment(to, next, h);
        return true;
    }
    // A gap that runs off an open end has no place on the path.
    tabPoint = n;
    return PointAtDistanceBefore(n, h, gapStart) && PointAtDistanceFrom(n, h, gapEnd);
}

// Works out the gap from the definition and then tests it, for callers that have just a point.
// With warn off, neither step shows a message.
bool CMillPath::CheckTabPlacement(const TPt<int>& p, const CMillTab& def, int toolWidth, bool warn) const
{
    TPt<int> tabPoint, gs, ge;
    // Without a gap there is nothing to check: the tab does not fit.
    if (FindTabGap(p, def, toolWidth, tabPoint, gs, ge))
        return CheckTabGap(gs, ge, tabPoint, def, toolWidth, warn);
    if (warn)
        TabWarning(kUnableToAdd);
    return false;
}

bool CMillPath::CheckTabGap(const TPt<int>& gapStart, const TPt<int>& gapEnd, const TPt<int>& tabPoint,
                            const CMillTab& def, int toolWidth, bool warn) const
{
    // The test runs on a copy with its markers expanded, so tabs placed earlier count as real gaps
    // and both new gap ends must lie on cut that is left. The path itself stays untouched, but the
    // expansion still draws numbers from NextTabUse.
    CMillPath copy(*this);
    copy.ExpandTabs(toolWidth, 0);
    CMPVtx *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
    bool ok = false;
    if (copy.FindSegmentNear(gapStart, a, b, 2) && copy.FindSegmentNear(gapEnd, c, d, 2)) {
        if (a == c) {
            // A closed path of two vertices is a single segment that returns to its start. A gap
            // over that start has its end measured before its beginning, so the order of the
            // lengths proves nothing there.
            if (copy.GetVertexCount() == 2 && copy.IsClosed())
                ok = true;
            else
                ok = a->GetSegmentLength(gapEnd) >= a->GetSegmentLength(gapStart);
        } else if (def.SizeVariable) {
            const int n = copy.GetVertexCount();
            // Walks from the end of the first segment to the start of the one that holds the gap's
            // end. A stroke that ends at (100, 0) and goes on with a vertex at (100, 0) is
            // unbroken; one that goes on at (140, 0) already has a gap there and the tab is
            // refused.
            for (int i = copy.IndexOf(b); i >= 0 && i < n; ++i) {
                const CMPVtx* v = copy.m_vtx[i].get();
                if (v == c)
                    break;
                if (!v->IsEnd())
                    continue;
                const CMPVtx* next = copy.m_vtx[(i + 1) % n].get();
                if (next->pt != v->pt) {
                    if (warn)
                        TabWarning(kSpansGap);
                    return false;
                }
            }
            return true;
        } else {
            // A fixed gap may reach over one vertex, which must be the tab point. Either the two
            // segments share it, or one stroke ends and another plunges there, as at the closing
            // point.
            ok = (c == b && tabPoint == b->pt) || (b->IsEnd() && c->IsPlunge() && tabPoint == b->pt);
        }
    }
    if (!ok && warn)
        TabWarning(kNoSpace);
    return ok;
}

// Puts a marker with a given use number on the segment that starts at from, without testing
// whether its gap fits. Markers are ordered by their length along the segment: with markers at 20
// and 60, a new one at 40 goes in before 60.
bool CMillPath::InsertTabMarker(const CMPVtx* from, const TPt<int>& p, const TabData& tab)
{
    const int i = IndexOf(from);
    if (i < 0)
        return false;
    const int along = from->GetSegmentLength(p);
    int j = i + 1;
    for (; j < GetVertexCount(); ++j) {
        const CMPVtx* r = m_vtx[j].get();
        // Stops at the first vertex that is no marker, or at a marker as far along or farther, so
        // a new marker goes ahead of one at the same place.
        if (!r->IsTab() || from->GetSegmentLength(r->pt) >= along)
            break;
    }
    if (j >= GetVertexCount()) {
        // Nothing but tabs behind from: the stroke's end vertex is from itself.
        if (!from->IsEnd())
            return false;
        // Taking the end's own index puts the marker in front of it, inside the stroke.
        j = i;
    }
    auto* marker = new CMPTab(p, tab.name);
    marker->tabUse = tab.use;
    InsertAt(j, marker);
    return true;
}

bool CMillPath::AddTabOnPath(const TabData& tab)
{
    CMPVtx *f = nullptr, *t = nullptr;
    const TPt<int> q = NearestSegment(tab.pt, f, t);
    return f && InsertTabMarker(f, q, tab);
}

// With equal distances the first vertex in the list wins, so on a closed path the start is taken
// rather than the last vertex at the same point.
bool CMillPath::AddTabAtNearestVertex(const TabData& tab)
{
    const CMPVtx* best = nullptr;
    int bestDist = INT_MAX;
    for (const auto& v : m_vtx) {
        const int d = MpDistance(v->pt, tab.pt);
        if (!best || d < bestDist) {
            best = v.get();
            bestDist = d;
        }
    }
    return best && InsertTabMarker(best, best->pt, tab);
}

// ---------------------------------------------------------------------------------------
// tab uses

int CMillPath::LastTabUse() const
{
    int last = 0;
    for (const auto& v : m_vtx)
        last = std::max(last, v->tabUse);
    return last;
}

bool CMillPath::GetTabUsePoints(int use, TPt<int>& tabPoint, TPt<int>& gapStart, TPt<int>& gapEnd) const
{
    // A use of 0 means that a vertex belongs to no tab, so it must not be looked up as if it were
    // one.
    if (use == 0)
        return false;
    for (const auto& v : m_vtx)
        if (v->tabUse == use) {
            tabPoint = v->tabPt;
            gapStart = v->gapStart;
            gapEnd = v->gapEnd;
            return true;
        }
    return false;
}

// Returns the number of vertices that carry the use. TabAt and AssignPerforationHole count upward
// from the first use and stop at the first number that gives 0 here, so later uses are reached
// only while the numbers run without a hole.
int CMillPath::GetTabUseRect(int use, TRct<int>& rect, STRID& name, int margin) const
{
    rect = TRct<int>(0, 0, 0, 0);
    name = 0;
    if (use == 0)
        return 0;
    int count = 0;
    for (const auto& v : m_vtx) {
        if (v->tabUse != use)
            continue;
        // The all-zero start counts as empty: the first point takes it whole.
        auto add = [&rect](const TPt<int>& p) { rect.Union(TRct<int>(p.x, p.y, p.x, p.y)); };
        if (count == 0) {
            name = v->tabName;
            add(v->tabPt);
            add(v->gapStart);
            add(v->gapEnd);
        }
        add(v->pt);
        ++count;
    }
    if (count > 0)
        rect.Inflate(margin);
    return count;
}

// Looks at markers, so it has to be asked before ExpandTabs, which removes them.
bool CMillPath::HasStitchedTab() const
{
    for (const auto& v : m_vtx)
        if (v->IsTab())
            if (const CMillTab* def = v->FindTabDef(m_design); def && def->IsStitched())
                return true;
    return false;
}

// Gaps already cut are searched before markers, and the tolerance widens just the gaps. A result
// of 0 means no tab at p.
STRID CMillPath::TabAt(const TPt<int>& p, int tolerance) const
{
    const int first = FirstTabUse();
    if (first > 0) {
        TRct<int> r;
        STRID name = 0;
        for (int use = first; use > 0 && GetTabUseRect(use, r, name, tolerance) > 0; ++use)
            if (r.Contains(p))
                return name;
    }
    for (const auto& v : m_vtx)
        if (v->IsTab() && static_cast<const CMPTab*>(v.get())->Contains(p, m_design))
            return v->tabName;
    return 0;
}

bool CMPTab::Contains(const TPt<int>& p, const CLayerTable* design) const { return GetExtents(design).Contains(p); }

bool CMPTab::InWindow(const TRct<int>& rect, bool crossing, int margin, const CLayerTable* design) const
{
    TRct<int> e = GetExtents(design);
    e.Inflate(margin);
    if (!e.Intersect(rect))
        return false;
    if (rect.Contains(e))
        return true;
    // Here the tab lies partly inside the window, which is enough for a crossing selection but not
    // for an enclosing one.
    return crossing;
}

// Brings the stored gap ends of this definition's markers in line with its size and the tool. A
// marker without the neighbouring segments it needs keeps its old ends.
void CMillPath::RefreshTabGaps(const CMillTab& def, int toolWidth)
{
    // Summed in 64 bits, so a large tool and tab cannot overflow before the halving.
    const int h = static_cast<int>((static_cast<long long>(toolWidth) + def.Size) / 2);
    for (auto& v : m_vtx) {
        if (!v->IsTab() || v->tabName != def.Name)
            continue;
        auto* tab = static_cast<CMPTab*>(v.get());
        CMPVtx* s = GetSegmentStartOf(tab);
        if (!s)
            continue;
        // From here on, at is the vertex the marker stands on, either end of its segment. The gap
        // then takes one half from each of the two segments that meet there.
        CMPVtx* at = s;
        if (tab->pt != s->pt) {
            CMPVtx* e = GetNextSegmentEnd(s);
            if (!e)
                continue;
            if (tab->pt != e->pt) {
                std::unique_ptr<CMPVtx> moved(s->Clone());
                moved->pt = tab->pt;
                // h back and h on from the marker, on the segment's line or circle.
                tab->tabStart = PointBeforeSegmentEnd(s, moved.get(), h);
                tab->tabEnd = PointOnSegment(moved.get(), e, h);
                continue;
            }
            at = e;
        }
        CMPVtx* before = GetSegmentStartBefore(at);
        CMPVtx* after = nullptr;
        if (!before || !GetSegmentFrom(at, after))
            continue;
        tab->tabStart = PointBeforeSegmentEnd(before, at, h);
        tab->tabEnd = PointOnSegment(at, after, h);
    }
}

// A vertex that is no marker, or one of another name, counts as valid, as there is nothing to test
// for it.
bool CMillPath::IsTabUseValid(const CMPVtx* marker, STRID name, const CMillTab& def, int toolWidth) const
{
    if (!marker || !marker->IsTab() || marker->tabName != name)
        return true;
    CMillPath copy(*this);
    // The marker has to leave the copy first; otherwise the expansion would cut its own gap and
    // the tab would be in its own way. The copy holds other objects, so it is found with IsEqual,
    // and a second equal marker stays in to count against it.
    for (int i = 0; i < copy.GetVertexCount(); ++i)
        if (copy.m_vtx[i]->IsEqual(*marker)) {
            copy.DeleteAt(i);
            break;
        }
    const auto* tab = static_cast<const CMPTab*>(marker);
    // A variable tab is tested with the gap ends stored in its marker, a fixed one with a gap
    // worked out anew from the definition passed in.
    if (def.SizeVariable)
        return copy.CheckTabGap(tab->tabStart, tab->tabEnd, tab->pt, def, toolWidth, false);
    return copy.CheckTabPlacement(tab->pt, def, toolWidth, false);
}

bool CMillPath::AreTabUsesValid(STRID name, const CMillTab& def, int toolWidth) const
{
    for (const auto& v : m_vtx)
        if (v->IsTab() && v->tabName == name && !IsTabUseValid(v.get(), name, def, toolWidth))
            return false;
    return true;
}

// Renames cut vertices as well as markers, since both carry a tab name. One call follows one step:
// with A merging into B and B into C, a vertex named A becomes B.
bool CMillPath::ApplyMergeNames(const CLayerTable& table)
{
    bool changed = false;
    for (auto& v : m_vtx) {
        if (!v->tabName)
            continue;
        const CMillTab* def = table.FindMillTab(v->tabName);
        if (def && def->MergeName && def->MergeName != v->tabName) {
            v->tabName = def->MergeName;
            changed = true;
        }
    }
    return changed;
}

// Stamps a gap that is already in the path as a tab use. The first stroke end inside rect is
// taken, or failing that the one nearest its centre; a path without stroke ends is left alone.
void CMillPath::MarkTabGap(const TRct<int>& rect, bool reachFurther, int use, STRID name, const TPt<int>& tabPoint)
{
    int at = -1;
    for (int i = 0; i < GetVertexCount() && at < 0; ++i)
        if (m_vtx[i]->IsEnd() && rect.Contains(m_vtx[i]->pt))
            at = i;
    if (at < 0) {
        const TPt<int> c = rect.GetCenter();
        int best = INT_MAX;
        for (int i = 0; i < GetVertexCount(); ++i)
            if (m_vtx[i]->IsEnd()) {
                const int d = MpDistance(m_vtx[i]->pt, c);
                if (d < best) {
                    best = d;
                    at = i;
                }
            }
    }
    if (at < 0)
        return;
    const int n = GetVertexCount();
    CMPVtx* end = m_vtx[at].get();
    // The index wraps, so a stroke end at the back of the list pairs with the plunge at its front
    // when the gap lies over the start.
    CMPVtx* p = m_vtx[(at + 1) % n].get();
    CMPVtx* before = nullptr;
    CMPVtx* further = nullptr;
    const int pi = (at + 1) % n;
    // Takes in one more vertex on either side, as for a gap with crown legs. With the end at index
    // 5 the vertices 4 to 7 are stamped, and the gap runs from 4 to 7, where the legs leave the
    // cut, instead of from 5 to 6.
    if (reachFurther && pi + 1 < n) {
        further = m_vtx[pi + 1].get();
        before = at > 0 ? m_vtx[at - 1].get() : nullptr;
    }
    TPt<int> gs = end->pt, ge = p->pt;
    if (before && further) {
        gs = before->pt;
        ge = further->pt;
    }
    for (CMPVtx* v : {end, p, before, further})
        if (v)
            StampUse(v, use, name, tabPoint, gs, ge);
}

// Ties a hole inside the path to the first fixed-size use whose rectangle, grown by margin, holds
// it. False means that the hole was left unchanged.
bool CMillPath::AssignPerforationHole(CDbItem& hole, int margin, int side) const
{
    const TPt<int> at = hole.GetLocation();
    if (!Contains(at))
        return false;
    const int first = FirstTabUse();
    if (first <= 0)
        return false;
    TRct<int> r;
    STRID name = 0;
    for (int use = first; use > 0 && GetTabUseRect(use, r, name, margin) > 0; ++use) {
        const CMillTab* def = TabDefinition(m_design, name);
        if (!def || def->SizeVariable)
            continue;
        if (!r.Contains(at))
            continue;
        if (hole.GetType() == ITEM_DRILL)
            static_cast<CDbDrill&>(hole).SetCompensationSide(side == 2 ? 2 : 1);
        // Stored as decimal text, one of the two forms ReadTabId accepts.
        hole.EnsurePropertyList()->SetString(TabIdName(), StringId(std::to_string(use).c_str()));
        return true;
    }
    return false;
}

// Gives the vertices of stitched gaps the id of the nearest hole in reach. The caller's list
// shrinks on the way: once an id is taken, its whole group of holes is dropped so that another gap
// cannot claim it.
void CMillPath::RenumberTabUses(std::vector<CDbItem*>& holes, int toolWidth)
{
    const int n = GetVertexCount();
    // Each vertex is renumbered at most once from the front and the walk moves on at least one
    // vertex per step, so it ends after one pass.
    int i = 0;
    while (i < n) {
        CMPVtx* v = m_vtx[i].get();
        const CMillTab* def = v->tabUse != 0 ? TabDefinition(m_design, v->tabName) : nullptr;
        if (!def || !def->IsStitched()) {
            ++i;
            continue;
        }
        // Half a perforation, two spacings and half the tool: sizes 20, 30 and 40 give 10 + 60 +
        // 20 = 90.
        const long long reach = def->PerfSize / 2 + 2LL * def->PerfSpace + toolWidth / 2;
        CDbItem* nearest = nullptr;
        long long best = 0;
        for (CDbItem* h : holes) {
            const long long d = MpDistance(h->GetLocation(), v->pt);
            if (d <= reach && (!nearest || d < best)) {
                nearest = h;
                best = d;
            }
        }
        int b = 0;
        if (nearest && ReadTabId(*nearest, b)) {
            std::vector<CDbItem*> rest;
            for (CDbItem* h : holes)
                if (!HasTabId(*h, b))
                    rest.push_back(h);
            holes.swap(rest);
        } else {
            // With no hole in reach, or one without an id, the gap's use is cleared to 0.
            b = 0;
        }
        int step = 1;
        // A plunge met before its stroke end belongs to a gap over the path's start, whose other
        // half sits at the back of the list. Crown legs add one more vertex at both places.
        if (v->IsPlunge()) {
            v->tabUse = b;
            m_vtx[n - 1]->tabUse = b;
            if (def->IsCrown()) {
                if (i + 1 < n)
                    m_vtx[i + 1]->tabUse = b;
                if (n >= 2)
                    m_vtx[n - 2]->tabUse = b;
                step = 2;
            }
        } else {
            v->tabUse = b;
            if (i + 1 < n)
                m_vtx[i + 1]->tabUse = b;
            step = 2;
            // A plain gap is a stroke end and a plunge, two vertices. If the first one is not an
            // end, it is the cut up to a crown's exit leg, and the gap takes four: that cut, the
            // end, the plunge and the cut that follows.
            if (!v->IsEnd()) {
                for (int k = i + 2; k < i + 4 && k < n; ++k)
                    m_vtx[k]->tabUse = b;
                step = 4;
            }
        }
        i += step;
    }
}

// Returns the id of the nearest hole in reach of p and drops that group from items, so the next
// call finds another one. Without a hole in reach, or without an id on it, the result is 0 and
// items stays as it was.
int FindPerfGroupNear(const TPt<int>& p, const CMillTab& def, std::vector<CDbItem*>& items, int toolSize)
{
    const long long reach = def.PerfSize / 2 + 2LL * def.PerfSpace + toolSize / 2;
    CDbItem* nearest = nullptr;
    long long best = 0;
    for (CDbItem* item : items) {
        const long long d = MpDistance(item->GetLocation(), p);
        if (d <= reach && (!nearest || d < best)) {
            nearest = item;
            best = d;
        }
    }
    int use = 0;
    if (!nearest || !ReadTabId(*nearest, use))
        return 0;
    std::vector<CDbItem*> rest;
    for (CDbItem* item : items)
        if (!HasTabId(*item, use))
            rest.push_back(item);
    // Only the list of pointers changes; the items themselves are not deleted and the rest keep
    // their order.
    items.swap(rest);
    return use;
}
