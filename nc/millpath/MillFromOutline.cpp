/*
 * Turns selected lines, arcs and polygons into one mill path and stores it on the destination
 * layer. Each item first becomes a corner list; the lists are merged end to end in two walks,
 * closed where their own ends meet within the gap, ordered from the start point and then written
 * out as path vertices. BuildMillPathFromSelection drives this: it settles layer, table and tool,
 * has the geometry built, applies side, slot and doubling settings, and only then adds the item
 * inside an undo frame. The corner list is the shared form throughout, and it relies on an arc
 * centre standing between the two ends of its arc.
 */
#include "nc/millpath/MillFromOutline.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include "appsvc/Env.h"
#include "core/Session.h"
#include "appsvc/Messages.h"
#include "fab/Unsegment.h"
#include "geom/Intersect.h"
#include "geom/PointOps.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/ItemStore.h"
#include "model/ArcItem.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/MillItems.h"
#include "model/PolyItem.h"
#include "model/UndoRecorder.h"
#include "nc/millpath/MillPath.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"

namespace {

// The limit is inclusive and is compared with a truncated distance: ends offset by (10, 4) are
// 10.77 apart, count as 10 and still touch.
constexpr int kTouchReach = 10;

// Whole units, truncated.
long long OutlineDist(const TPt<int>& a, const TPt<int>& b)
{
    // The first operand is widened before the subtraction, so coordinates far apart cannot
    // overflow int.
    return static_cast<long long>(
        std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y));
}

bool OutlineClosed(const MillOutline& o) { return o.size() > 2 && o.front().Loc() == o.back().Loc(); }

TPt<int> RoundedMid(const TPt<int>& a, const TPt<int>& b)
{
    // Summed as doubles to avoid int overflow; lround takes halves away from zero, so 3 and 6 give
    // 5, and -3 and -6 give -5.
    return TPt<int>(static_cast<int>(std::lround((static_cast<double>(a.x) + b.x) / 2.0)),
                    static_cast<int>(std::lround((static_cast<double>(a.y) + b.y) / 2.0)));
}

// The list's last corner moved to p, its arc refitted.
void MoveOutlineEnd(MillOutline& o, const TPt<int>& p)
{
    const size_t n = o.size();
    // The refit has to come before SetLoc, because it needs the old end to find the arc's old
    // midpoint.
    if (n >= 3 && o[n - 2].IsArc())
        FixArcCorner(o[n - 3].Loc(), o[n - 2], o[n - 1].Loc(), o[n - 3].Loc(), p);
    o.back().SetLoc(p);
}

void MoveOutlineStart(MillOutline& o, const TPt<int>& p)
{
    if (o.size() >= 3 && o[1].IsArc())
        FixArcCorner(o[0].Loc(), o[1], o[2].Loc(), p, o[2].Loc());
    o.front().SetLoc(p);
}

// One join walk over the lists: reach 10 touches (no point moves), else a gap join.
void JoinOutlines(std::vector<MillOutline>& lists, long long reach, bool gapJoin)
{
    // The list at cur absorbs others until nothing is in reach of either end. Absorbed lists are
    // only emptied, not erased, so the indexes and the reference l stay valid during the walk; the
    // empty ones go at the end.
    for (size_t cur = 0; cur < lists.size(); ++cur) {
        MillOutline& l = lists[cur];
        for (bool joined = true; joined && !l.empty();) {
            joined = false;
            for (int pass = 0; pass < 2 && !joined; ++pass) {
                // Pass 0 at this list's end, pass 1 at its start (the list is then turned).
                const TPt<int> at = pass == 0 ? l.back().Loc() : l.front().Loc();
                for (size_t k = 0; k < lists.size() && !joined; ++k) {
                    if (k == cur || lists[k].empty())
                        continue;
                    MillOutline& m = lists[k];
                    const long long df = OutlineDist(at, m.front().Loc()), dl = OutlineDist(at, m.back().Loc());
                    if (df > reach && dl > reach)
                        continue;
                    // After this turn the old start is the back of l, so both passes can append in
                    // the same way; at is a copy and is not affected.
                    if (pass == 1)
                        ReverseOutline(l);
                    // With df 8, dl 3 and reach 10, a touch join keeps m as it is because its
                    // front is in reach, while a gap join turns it to use the nearer end.
                    const bool turn = gapJoin ? dl < df : df > reach;
                    if (turn)
                        ReverseOutline(m);
                    // Both ends move to the same point: an end at x 100 and a front at x 120 on
                    // the same y meet at 110.
                    if (gapJoin && l.back().Loc() != m.front().Loc()) {
                        const TPt<int> mid = RoundedMid(l.back().Loc(), m.front().Loc());
                        MoveOutlineEnd(l, mid);
                        MoveOutlineStart(m, mid);
                    }
                    // The first corner of m is left out because the end of l stands for it;
                    // keeping both would leave a zero or tiny segment at the joint.
                    l.insert(l.end(), m.begin() + 1, m.end());
                    m.clear();
                    joined = true;
                }
            }
        }
    }
    lists.erase(std::remove_if(lists.begin(), lists.end(), [](const MillOutline& o) { return o.empty(); }),
                lists.end());
}

bool OutlineOf(const CDbItem& item, MillOutline& out)
{
    out.clear();
    switch (item.GetType()) {
    case ITEM_DRAW: {
        const TLine<int> s = item.GetSegment();
        out = {CPolyCrn(s.p1, false, false), CPolyCrn(s.p2, false, false)};
        return true;
    }
    case ITEM_ARC: {
        const auto& arc = static_cast<const CDbArc&>(item);
        const TLine<int> s = arc.GetSegment();
        // An arc takes three entries: start, flagged centre, end. The joins and the vertex output
        // count on this order.
        out = {CPolyCrn(s.p1, false, false), CPolyCrn(arc.GetCentre(), true, arc.IsClockwise()),
               CPolyCrn(s.p2, false, false)};
        return true;
    }
    case ITEM_POLY: {
        const CPolygon* outline = static_cast<const CDbPoly&>(item).GetOutline();
        if (!outline || outline->FitsWithin(0))
            return false;
        out = outline->GetCrns();
        return out.size() >= 2;
    }
    default:
        return false;
    }
}

// Signed area of a closed corner list with its arcs (positive counter-clockwise).
bool OutlineRunsClockwise(const MillOutline& o)
{
    CPolygon p;
    for (const CPolyCrn& c : o)
        p.AddCrn(c);
    return p.IsClockwise();
}

}  // namespace

bool IsOutlineItem(const CDbItem& item)
{
    const int t = item.GetType();
    return t == ITEM_DRAW || t == ITEM_ARC || t == ITEM_POLY;
}

void ReverseOutline(MillOutline& outline)
{
    std::reverse(outline.begin(), outline.end());
    for (CPolyCrn& c : outline)
        if (c.IsArc())
            c.ToggleCW();
}

void OrientOutlineTowards(MillOutline& outline, const TPt<int>& p)
{
    if (outline.size() < 2)
        return;
    if (!OutlineClosed(outline)) {
        if (OutlineDist(outline.back().Loc(), p) < OutlineDist(outline.front().Loc(), p))
            ReverseOutline(outline);
        return;
    }
    size_t best = 0;
    long long bestDist = LLONG_MAX;
    // The last entry of a closed list repeats the first, so it is not tested.
    for (size_t i = 0; i + 1 < outline.size(); ++i) {
        if (outline[i].IsArc())
            continue;
        const long long d = OutlineDist(outline[i].Loc(), p);
        if (d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    if (best == 0)
        return;
    // The closing repeat must go before the rotation and be made anew after it: A B C D A with
    // best 2 becomes A B C D, then C D A B, then C D A B C.
    outline.pop_back();
    std::rotate(outline.begin(), outline.begin() + static_cast<std::ptrdiff_t>(best), outline.end());
    outline.push_back(outline.front());
}

void OrderChains(std::vector<MillOutline>& outlines, const TPt<int>& start)
{
    if (outlines.size() == 1) {
        OrientOutlineTowards(outlines.front(), start);
        return;
    }
    std::vector<MillOutline> ordered;
    TPt<int> at = start;
    while (!outlines.empty()) {
        // Repeated in each round because the current point has moved: an open outline may now be
        // nearer by its other end, and a closed one by another corner.
        for (MillOutline& o : outlines)
            OrientOutlineTowards(o, at);
        size_t best = 0;
        long long bestDist = LLONG_MAX;
        for (size_t i = 0; i < outlines.size(); ++i)
            for (const CPolyCrn& c : outlines[i])
                if (!c.IsArc() && OutlineDist(c.Loc(), at) < bestDist) {
                    bestDist = OutlineDist(c.Loc(), at);
                    best = i;
                }
        ordered.push_back(std::move(outlines[best]));
        outlines.erase(outlines.begin() + static_cast<std::ptrdiff_t>(best));
        if (!ordered.back().empty())
            at = ordered.back().back().Loc();
    }
    outlines = std::move(ordered);
}

bool FixArcCorner(const TPt<int>& start, CPolyCrn& centre, const TPt<int>& end, const TPt<int>& newStart,
                  const TPt<int>& newEnd)
{
    // Taken from the old ends and centre, so the new arc keeps passing through the point where the
    // old one bulged.
    const TPt<int> mid = ArcMidPoint(start, centre.Loc(), end, centre.IsCW());
    TPt<int> c;
    int radius = 0;
    bool cw = false;
    // Two equal points do not define a circle, so these cases are refused before the fit is tried.
    if (newStart == newEnd || mid == newStart || mid == newEnd || !ArcFromThreePoints(newStart, mid, newEnd, c, radius, cw))
        return false;
    centre.SetLoc(c);
    centre.SetCW(cw);
    return true;
}

bool BuildPathGeometry(const std::vector<CDbItem*>& items, int gap, const TPt<int>& start, CMillPath& out)
{
    out.Clear();
    std::vector<const CDbItem*> seen;
    std::vector<MillOutline> lists;
    for (const CDbItem* item : items) {
        // An item listed twice would give two identical lists, which would then be joined to each
        // other as a path there and back.
        if (!item || !IsOutlineItem(*item) || std::find(seen.begin(), seen.end(), item) != seen.end())
            continue;
        seen.push_back(item);
        MillOutline o;
        if (OutlineOf(*item, o))
            lists.push_back(std::move(o));
    }
    if (lists.empty())
        return false;
    // Touching ends are joined first, so that a gap join cannot pull apart pieces that already
    // meet. No two lists have ends within 10 units afterwards, so the second walk finds work only
    // when gap is above 10.
    JoinOutlines(lists, kTouchReach, false);
    const long long reach = std::max(gap, 0);
    JoinOutlines(lists, reach, true);
    for (MillOutline& o : lists) {
        // JoinOutlines does not compare a list with itself, so a chain whose own ends nearly meet
        // is closed here; the reach is the gap, not the touch distance.
        if (o.size() > 2 && o.front().Loc() != o.back().Loc() && OutlineDist(o.front().Loc(), o.back().Loc()) <= reach) {
            const TPt<int> mid = RoundedMid(o.back().Loc(), o.front().Loc());
            MoveOutlineEnd(o, mid);
            MoveOutlineStart(o, mid);
        }
        OrientOutlineTowards(o, start);
    }
    OrderChains(lists, start);

    for (const MillOutline& o : lists) {
        for (size_t i = 0; i < o.size(); ++i) {
            if (o[i].IsArc())
                continue;
            const bool arcNext = i + 1 < o.size() && o[i + 1].IsArc();
            const TPt<int> c = arcNext ? o[i + 1].Loc() : TPt<int>();
            const bool cw = arcNext && o[i + 1].IsCW();
            // A centre gets no vertex of its own but travels with the corner before it. The list
            // A, B, centre, C, a line and then an arc, gives A as MP_SEG_PLG, B as MP_ARC with the
            // centre, and C as MP_EXT. Each chain has its own plunge kind at the start and MP_EXT
            // at the end, which keeps several chains apart in one path.
            const int kind = i == 0 ? (arcNext ? MP_ARC_PLG : MP_SEG_PLG)
                             : i + 1 == o.size() ? MP_EXT
                                                 : (arcNext ? MP_ARC : MP_SEG);
            out.AddTail(NewVertexOfKind(kind, o[i].Loc(), c, cw));
        }
    }
    out.RecalcExtents();
    if (out.GetVertexCount() < 2)
        return false;
    // Only a single closed chain is turned; with several chains the travel order found by
    // OrderChains is kept.
    if (out.IsClosed() && lists.size() == 1 && OutlineRunsClockwise(lists.front()))
        out.Reverse();
    return true;
}

CDbItem* BuildMillPathFromSelection(const std::vector<CDbItem*>& items, const tagMILLFROMPICKS& picks)
{
    if (items.empty() || !items.front())
        return nullptr;
    CLayerTable* table = GetLayerTable();
    const CreateMillingTag& settings = GetDesignEnv().Milling;
    if (!table || !table->IsValidLayer(settings.Layer, false))
        return nullptr;
    CLayer* dest = table->GetLayer(settings.Layer);
    CNCToolTable* tools = dest->GetNCToolTable();
    if (!tools) {
        const std::string name = table->MakeUniqueToolTableName("CreateMill");
        tools = table->NewNCToolTable(name.c_str(), 2);
        if (!tools || !dest->SetNCToolTable(tools)) {
            ReportError("Memory allocation failure.", -3);
            return nullptr;
        }
    }
    int tool = settings.Tool;
    // With -1 the first free number is taken: if 1, 2 and 4 exist, the new tool is 3. Another
    // number that is not in the table is added under that number. Either way the size is the width
    // of the first item.
    if (tool == -1 || !tools->FindTool(tool)) {
        if (tool == -1)
            for (tool = 1; tools->FindTool(tool); ++tool) {
            }
        tools->AddSimpleTool(tool, NC_TOOL_MILL, items.front()->GetWidth(), 0, 0);
    }
    // A tool already in the table keeps its own size, which may differ from the item's width.
    const int toolSize = tools->FindTool(tool) ? tools->FindTool(tool)->size : items.front()->GetWidth();

    CDbMillPath path(tool, 0, settings.OverShoot);
    path.SetPlunge(settings.PlungeLength, settings.PlungeAngle);
    auto rout = std::make_unique<CMillRout>();
    if (!BuildPathGeometry(items, settings.Length, picks.start, rout->Path()))
        return nullptr;
    path.SetPath(std::move(rout));
    if (settings.ConvArcs)
        UnsegmentMillPath(path);

    // Fetched from the path again, since rout gave up its ownership above.
    CMillPath* geometry = MillPathOf(&path);
    int side = 0;
    if (picks.sideGiven && geometry) {
        side = geometry->SideOfPoint(picks.side);
        // Right compensation wants the material on the right of travel.
        const int wanted = settings.CompSide == 1 ? 1 : 2;
        // If CompSide is 1 and the picked point lies on side 2, reversing the travel puts it on
        // side 1. A result of 0 leaves the direction alone and sets compensation 0.
        if (side != 0 && side != wanted) {
            geometry->Reverse();
            side = wanted;
        }
        path.SetCompensation(side);
        path.DiscardOffsetPath(true);
    }
    if (geometry && settings.SkipSlots)
        geometry->RemoveReturnCuts(side, toolSize);
    if (geometry && settings.DblPath)
        geometry->DoubleClosed();

    UndoRecorder().BeginUndoFrame();
    // Slot removal and doubling may have changed the geometry since the last discard, so an offset
    // path made earlier would no longer fit.
    path.DiscardOffsetPath(true);
    const bool added = dest->AddItem(&path, SLOT_INDEXED, true, false);
    UndoRecorder().EndUndoFrame("Create Mill");
    if (!added)
        return nullptr;
    auto* stored = static_cast<CDbMillPath*>(dest->GetLastItem());
    // A problem is reported but does not undo the creation: the stored path stays on the layer and
    // is returned.
    if (picks.sideGiven && stored)
        if (const int problem = stored->CheckCompensation(); problem != 0)
            stored->ReportCompensationProblem(problem, GetDesignEnv().MacroRunning != 0, false);
    return stored;
}
