// Drill hits a mill path generates on its layer: a pilot drill at every plunge and the
// perforation holes of stitched tabs, with the errors of rows that fail or come out crowded.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "analysis/AnalysisError.h"
#include "analysis/ErrorClasses.h"
#include "appsvc/Env.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DrillItems.h"
#include "model/ItemStore.h"
#include "geom/PointOps.h"
#include "nc/millpath/MillPath.h"
#include "nc/millpath/MillPathDetail.h"
#include "nc/tools/MillTab.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"

using namespace millpath;

namespace {

// Creates, finds, draws and removes the drills that depend on a mill path. Pilot drills sit on
// plunge vertices and are recognised by flag, tool and position. Perforation holes come from the
// tab sub-paths: MakePerforations offsets each one, Moves turns it into plain moves, and FixedRow
// or VariableRow places the holes. Each hole is tagged with the number of its tab use, and drawing
// and deleting find it again through that tag. The automatic drill setting gates adding and
// deleting, not finding or drawing.
constexpr int kGeneratedGroup = 999;

// A path that belongs to a design looks its tabs up there; with no design the current layer table
// is used. Null when the name is empty, there is no table or the tab is not defined, so callers
// have to test it.
const CMillTab* Definition(const CLayerTable* design, STRID name)
{
    if (!name)
        return nullptr;
    const CLayerTable* table = design ? design : GetLayerTable();
    return table ? table->FindMillTab(name) : nullptr;
}

// One straight or circular move of a row.
struct Move {
    TPt<int> a, b;
    bool arc = false;
    // The centre and cw matter just when arc is set.
    TPt<int> centre;
    bool cw = false;
    int Length() const { return arc ? ArcLength(a, centre, b, cw) : MpDistance(a, b); }
};

// Holes along a move from `first` on, `count` of them at pitch p; false when the move has no
// direction to follow.
bool HolesAlong(const Move& m, const TPt<int>& first, int count, int pitch, std::vector<TPt<int>>& out)
{
    // No holes wanted counts as success, even on a move without a direction.
    if (count <= 0)
        return true;
    if (!m.arc) {
        // On the line through the first hole in the move's direction.
        const double dx = static_cast<double>(m.b.x) - m.a.x, dy = static_cast<double>(m.b.y) - m.a.y;
        const double len = std::hypot(dx, dy);
        if (!(len > 0.0))
            return false;
        // Each hole is measured from the first one, so rounding does not add up along the row.
        // Nothing stops at the end of the move: the caller picks a count that fits.
        for (int k = 0; k < count; ++k) {
            const double d = static_cast<double>(k) * pitch;
            out.push_back(RoundPoint(TPt<double>(first.x + dx / len * d, first.y + dy / len * d)));
        }
        return true;
    }
    // The radius is taken from the first hole, which may lie slightly off the move's own circle
    // after rounding.
    const int r = MpDistance(first, m.centre);
    if (r <= 0)
        return false;
    // The pitch is a length along the arc, turned into thousandths of a degree. A pitch of 100 at
    // radius 1000 is 0.1 radian, or 5729 after truncation.
    const int step = TruncToInt(pitch / static_cast<double>(r) * 57.29577951308232 * 1000.0);
    TPt<int> p = first;
    for (int k = 0; k < count; ++k) {
        out.push_back(p);
        p = RotatePointAbout(p, m.centre, m.cw ? -step : step);
    }
    return true;
}

// The point d back from `at` against the move's travel.
bool BackAlong(const Move& m, const TPt<int>& at, int d, TPt<int>& out)
{
    // Going back along an arc means moving in the opposite sense. A distance of zero is accepted
    // whatever the helper reports, since a single centred hole needs no shift.
    if (m.arc)
        return MoveAlongArc(at, m.centre, !m.cw, d, out) || d == 0;
    return ExtendLine(m.a, at, -d, out) || d == 0;
}

// The counterpart of BackAlong: the arc keeps its own sense, and a line is measured from b, so
// that the negative extension leads towards b.
bool ForwardAlong(const Move& m, const TPt<int>& at, int d, TPt<int>& out)
{
    if (m.arc)
        return MoveAlongArc(at, m.centre, m.cw, d, out) || d == 0;
    return ExtendLine(m.b, at, -d, out) || d == 0;
}

// The moves are copies, so VariableRow can trim their ends without changing the path.
std::vector<Move> Moves(const CMillPath& p)
{
    std::vector<Move> moves;
    int it = 0;
    CMPVtx *f = nullptr, *t = nullptr;
    for (bool ok = p.GetFirstSegment(it, f, t); ok; ok = p.GetNextSegment(it, f, t))
        moves.push_back({f->pt, t->pt, f->IsArc(), f->GetCentre(), f->IsClockwise()});
    return moves;
}

// Places exactly PerfCount holes, centred on the row. It accepts a single move, or two moves whose
// common vertex is taken as the middle; any other shape returns false, as do a count or pitch that
// is not positive and a move of no length.
bool FixedRow(const CMillPath& row, const CMillTab& def, std::vector<TPt<int>>& holes)
{
    const int count = def.PerfCount;
    const long long pitchLL = static_cast<long long>(def.PerfSize) + def.PerfSpace;
    if (count <= 0 || pitchLL <= 0 || pitchLL > INT_MAX)
        return false;
    const int pitch = static_cast<int>(pitchLL);
    const int h = count / 2;
    // The distance from the middle back to the first hole. With pitch 100, five holes give 200
    // (holes at -200 to 200), and four give 150 (holes at -150, -50, 50 and 150).
    const long long lLL = (count % 2) ? static_cast<long long>(h) * pitch : (h - 1LL) * pitch + pitch / 2;
    if (lLL > INT_MAX)
        return false;
    const int l = static_cast<int>(lLL);
    const std::vector<Move> moves = Moves(row);
    for (const Move& m : moves)
        if (m.a == m.b)
            return false;
    if (row.GetVertexCount() == 2 && moves.size() == 1) {
        const Move& m = moves[0];
        const TPt<int> mid = m.arc ? ArcMidPoint(m.a, m.centre, m.b, m.cw) : MidPoint(m.a, m.b);
        TPt<int> first;
        if (!BackAlong(m, mid, l, first))
            return false;
        return HolesAlong(m, first, count, pitch, holes);
    }
    if (row.GetVertexCount() == 3 && moves.size() == 2) {
        const Move& m1 = moves[0];
        const Move& m2 = moves[1];
        TPt<int> first;
        // The first half lies on the first move and stops short of the corner: for five holes at
        // pitch 100 it takes -200 and -100.
        if (!BackAlong(m1, m1.b, l, first) || !HolesAlong(m1, first, h, pitch, holes))
            return false;
        // An odd row has a hole on the corner itself, so the second move takes one more than half:
        // 0, 100 and 200 in the same example.
        if (count % 2)
            return HolesAlong(m2, m2.a, h + 1, pitch, holes);
        TPt<int> start;
        // An even row leaves the corner free and resumes half a pitch after it.
        if (!ForwardAlong(m2, m2.a, pitch / 2, start))
            return false;
        return HolesAlong(m2, start, h, pitch, holes);
    }
    return false;
}

// The single crossing of a move with the circle; false for none or two.
bool OneCrossing(const Move& m, const TPt<int>& c, int radius, TPt<int>& out)
{
    // Temporary vertices let the path's own circle intersection do the work. The cast gives both
    // branches one pointer type, and both objects are gone on return.
    std::unique_ptr<CMPVtx> from(m.arc ? static_cast<CMPVtx*>(new CMPArcPlg(m.a, m.centre, m.cw)) : new CMPSegPlg(m.a));
    const CMPExt to(m.b);
    TPt<int> p1, p2;
    if (from->IntersectCircle(to, c, radius, p1, p2) != 1)
        return false;
    out = p1;
    return true;
}

// Fills the row between two clearance circles about the ends of the tab's sub-path and ignores
// PerfCount. The spacing is stretched from the pitch so that holes fall on both ends of each move.
// Returns false when the sizes are out of range or there is no move to follow.
bool VariableRow(const CMillPath& row, const CMillPath& sub, const CMillTab& def, int toolSize,
                 std::vector<TPt<int>>& holes)
{
    const long long pitchLL = static_cast<long long>(def.PerfSize) + def.PerfSpace;
    // The distance that leaves PerfSpace between a hole's edge and the edge of a tool standing at
    // the sub-path's end. With PerfSpace 300, PerfSize 500 and a tool of 1000 it is 300 + 250 +
    // 500 = 1050.
    const long long clearLL = static_cast<long long>(def.PerfSpace) + def.PerfSize / 2 + toolSize / 2;
    if (pitchLL <= 0 || pitchLL > INT_MAX || clearLL < 0 || clearLL > INT_MAX)
        return false;
    const int pitch = static_cast<int>(pitchLL), clear = static_cast<int>(clearLL);
    std::vector<Move> moves = Moves(row);
    if (moves.empty())
        return false;
    // The circles are centred on the sub-path itself, not on the offset row, because that is where
    // the cut ends.
    const TPt<int> s = sub.GetStartPoint(), e = sub.GetEndPoint();
    // Trim the start: the first move that crosses the clearance circle starts at the crossing.
    size_t firstKept = moves.size();
    for (size_t i = 0; i < moves.size(); ++i) {
        TPt<int> x;
        if (OneCrossing(moves[i], s, clear, x)) {
            moves[i].a = x;
            firstKept = i;
            break;
        }
    }
    // Taken before any trimming, as it is the one hole left when no move crosses the first circle.
    TPt<int> last = moves.back().b;
    if (firstKept == moves.size()) {
        // The whole row lies within the clearance: one hole at its end.
        holes.push_back(last);
        return true;
    }
    moves.erase(moves.begin(), moves.begin() + static_cast<std::ptrdiff_t>(firstKept));
    // Trim the end the same way, from the last move backwards.
    while (!moves.empty()) {
        TPt<int> x;
        if (OneCrossing(moves.back(), e, clear, x)) {
            moves.back().b = x;
            break;
        }
        // A move without a single crossing is dropped and its start remembered. If all moves go,
        // that point is where the first kept move left the start circle, and it becomes the only
        // hole.
        last = moves.back().a;
        moves.pop_back();
    }
    if (!moves.empty())
        last = moves.back().b;
    for (const Move& m : moves) {
        const int len = m.Length();
        // With a pitch of 300 a move of 1050 holds n = 3 at a spacing of 350: holes at 0, 350 and
        // 700. The end is left out because the next move starts there, or the final push after the
        // loop supplies it. Rounding n down keeps the spacing from falling below the pitch.
        const int n = len / pitch;
        // A move shorter than the pitch still gets one hole at its start; this also avoids
        // dividing by zero below.
        if (n <= 0) {
            holes.push_back(m.a);
            continue;
        }
        const int spacing = len / n;
        if (!HolesAlong(m, m.a, n, spacing, holes))
            return false;
    }
    holes.push_back(last);
    return true;
}

// Used right after a successful AddItem to reach the hole as the layer holds it, so nothing may be
// added in between. Null for an empty layer.
CDbItem* LastItem(CLayer& layer)
{
    const int64_t n = layer.GetSlotCount();
    CItemSlot* slot = n > 0 ? layer.GetSlot(n - 1) : nullptr;
    return slot ? slot->item : nullptr;
}

// Deleting asks the same switch as adding, so drills made earlier stay on the layer while it is
// off.
bool GenerateDrills() { return GetEnvironment().GenAutoDrills; }

// Generated drills come and go with the offset path, so their deletion is never an undo step.
class CNoUndoRecording {
public:
    // The setting is global, so it must be put back on every way out of the scope. The destructor
    // does that, and restoring the saved value rather than 1 leaves undo off where it was off
    // before.
    CNoUndoRecording() : m_saved(GetDesignEnv().Undo) { GetDesignEnv().Undo = 0; }
    ~CNoUndoRecording() { GetDesignEnv().Undo = m_saved; }
    CNoUndoRecording(const CNoUndoRecording&) = delete;
    CNoUndoRecording& operator=(const CNoUndoRecording&) = delete;

private:
    int m_saved;
};

// The live perforation holes of the layer that belong to one tab use.
std::vector<CDbItem*> PerforationsOf(const CLayer& layer, int use)
{
    // The flag keeps out other items that carry the same tab id.
    std::vector<CDbItem*> out;
    for (int64_t i = 0, n = layer.GetSlotCount(); i < n; ++i) {
        CItemSlot* slot = layer.GetSlot(i);
        if (slot && slot->HasLiveItem() && slot->item->HasFlag(IF_NC_PERFORATION_HOLE) && HasTabId(*slot->item, use))
            out.push_back(slot->item);
    }
    return out;
}

// Drawn in the background colour, through the item drawing the view installs.
void EraseFromView(const std::vector<CDbItem*>& items, CLayer& layer)
{
    // Has to run before the items are deleted, since it draws them.
    const int background = GetDesignEnv().BkColor;
    for (const CDbItem* item : items)
        item->DrawOnLayer(&layer, background, 0, nullptr);
}

}  // namespace

void CMillPath::AddPilotDrills(CLayer& layer, int tool, uint32_t itemFlags) const
{
    if (!GenerateDrills())
        return;
    for (const auto& v : m_vtx) {
        if (!v->IsPlunge())
            continue;
        CDbDrill drill(v->pt, tool, kGeneratedGroup);
        // The pilot flag is what FindPilotDrills looks for later; the other flags are passed on
        // from the caller.
        drill.SetFlags(itemFlags | IF_NC_PILOT_HOLE);
        layer.AddItem(&drill, 0, false, false);
    }
}

// Collects live pilot drills of the given tool within 1270 units of a plunge in x and y. Matches
// are appended, and one drill may appear more than once. The tool must be the one the drills were
// added with, or nothing matches.
void CMillPath::FindPilotDrills(const CLayer& layer, std::vector<CDbItem*>& items, int tool) const
{
    for (const auto& v : m_vtx) {
        if (!v->IsPlunge())
            continue;
        const TRct<int> window(v->pt.x - 1270, v->pt.y - 1270, v->pt.x + 1270, v->pt.y + 1270);
        for (int64_t i = 0, n = layer.GetSlotCount(); i < n; ++i) {
            CItemSlot* slot = layer.GetSlot(i);
            if (!slot || !slot->HasLiveItem())
                continue;
            CDbItem* item = slot->item;
            if (item->GetType() != ITEM_DRILL || !item->HasFlag(IF_NC_PILOT_HOLE) || item->GetTool() != tool)
                continue;
            if (window.Contains(item->GetLocation()))
                items.push_back(item);
        }
    }
}

// Call it while the plunges are still where the drills were made, because the search goes by
// position.
void CMillPath::DeletePilotDrills(CLayer& layer, int tool, bool keepScreen) const
{
    if (!GenerateDrills())
        return;
    std::vector<CDbItem*> found;
    FindPilotDrills(layer, found, tool);
    // A drill near two plunges is found twice but deleted once.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    if (!keepScreen)
        EraseFromView(found, layer);
    CNoUndoRecording quiet;
    for (CDbItem* drill : found)
        layer.DeleteItem(drill, false, false, true);
}

void CMillPath::MakePerforations(CLayer& layer, int toolSize, int usage, uint32_t itemFlags, CAnalysisErrorList* errors)
{
    if (!GenerateDrills()) {
        DeleteSubPaths();
        return;
    }
    // The sub-paths are used up here: they leave the path at once and are freed when this method
    // returns, so a second call would add no holes.
    std::vector<std::unique_ptr<CMillPath>> subs = std::move(m_subPaths);
    m_subPaths.clear();
    for (const auto& sub : subs) {
        const CMillTab* def = Definition(m_design ? m_design : layer.GetOwner(), sub->GetTabName());
        if (!def)
            continue;
        const int use = sub->IsEmpty() ? 0 : sub->GetFirstVertex()->tabUse;
        // The same plating value chooses the tool and is stored on the holes. The tool number
        // stays 0 when the layer has no tool table or no drill is found.
        const int plating = usage == 2 ? 2 : 1;
        int tool = 0;
        if (INcToolTable* entry = layer.GetToolTableEntry())
            if (CNCToolTable* table = entry->Self())
                if (CNCTool* t = table->FindDrillToolOfSize(def->PerfSize, plating, true))
                    tool = t->number;
        // Slots from this number on belong to the current tab; the spacing check below reads just
        // those.
        const int64_t before = layer.GetSlotCount();
        // Puts the hole's outer edge BorderOffset inside the edge of the cut. A tool of 1000,
        // PerfSize 500 and BorderOffset 50 give 500 - 250 - 50 = 200, so the hole reaches to 450
        // of 500.
        const long long o = static_cast<long long>(toolSize) / 2 - def->PerfSize / 2 - def->BorderOffset;
        const int offset = o > INT_MAX ? INT_MAX : o < INT_MIN ? INT_MIN : static_cast<int>(o);
        std::vector<int> rows;
        // A double stitched tab gets a row on both sides; otherwise Side picks the sign of the
        // offset.
        if (def->Type == TAB_DOUBLE_STITCHED_BREAK)
            rows = {offset, -offset};
        else
            rows = {def->Side == 1 ? offset : -offset};
        bool ok = true;
        TRct<int> rect = TRct<int>::Empty();
        for (const int d : rows) {
            std::unique_ptr<CMillPath> row(sub->MakeOffsetCopy(d));
            TRct<int> r(*row);
            // Rows are centre lines, so half a hole is added to make the error's extents cover
            // whole holes.
            r.Inflate(def->PerfSize / 2);
            rect.Cover(r);
            std::vector<TPt<int>> holes;
            const bool made =
                def->SizeVariable ? VariableRow(*row, *sub, *def, toolSize, holes) : FixedRow(*row, *def, holes);
            // Holes found before a row failed are added as well; the failure is kept in ok and
            // reported after both rows.
            for (const TPt<int>& h : holes) {
                CDbDrill drill(h, tool, kGeneratedGroup);
                drill.SetFlags(itemFlags | IF_NC_PERFORATION_HOLE);
                drill.SetPlating(plating);
                if (layer.AddItem(&drill, 0, false, false))
                    if (CDbItem* added = LastItem(layer))
                        added->EnsurePropertyList()->SetString(StringId("$$TAB_ID"),
                                                               StringId(std::to_string(use).c_str()));
            }
            if (!made)
                ok = false;
        }
        // The checks below serve the error list alone, so they are skipped without one.
        if (!errors)
            continue;
        CItemValuesError* error = nullptr;
        if (!ok) {
            error = new CPerfGenError();
        } else {
            // Ten units below the nominal pitch are tolerated: 300 + 500 - 10 = 790. The holes of
            // all rows of the tab are compared with one another, so two rows lying too close also
            // count as crowded.
            const int limit = def->PerfSpace + def->PerfSize - 10;
            std::vector<TPt<int>> added;
            for (int64_t i = before, n = layer.GetSlotCount(); i < n; ++i)
                if (CItemSlot* slot = layer.GetSlot(i); slot && slot->HasLiveItem())
                    added.push_back(slot->item->GetLocation());
            bool crowded = false;
            for (size_t a = 0; a < added.size() && !crowded; ++a)
                for (size_t b = a + 1; b < added.size() && !crowded; ++b)
                    crowded = MpDistance(added[a], added[b]) < limit;
            if (crowded)
                error = new CPerfSpaceError();
        }
        // A tab yields at most one error, and a failed row takes precedence over crowding.
        if (error) {
            error->nameId = def->Name;
            // By id: the layer is found again at every use, also in a design not yet current.
            error->layer.id = static_cast<int32_t>(layer.ID);
            error->layer.Refresh();
            error->SetExtents(rect);
            errors->Append(error);
        }
    }
}

// Works from the end vertices that name a stitched tab, so it has to run while those still carry
// their tab name and use number. The id is built from the number in the same way as in
// MakePerforations; a different spelling would find nothing.
void CMillPath::DeletePerforations(CLayer& layer, bool keepScreen) const
{
    if (!GenerateDrills())
        return;
    for (const auto& v : m_vtx) {
        if (!v->IsEnd() || !v->tabName)
            continue;
        const CMillTab* def = Definition(m_design ? m_design : layer.GetOwner(), v->tabName);
        if (!def || !def->IsStitched())
            continue;
        if (!keepScreen)
            EraseFromView(PerforationsOf(layer, v->tabUse), layer);
        layer.DeleteTabItems(StringId(std::to_string(v->tabUse).c_str()), true);
    }
}

// Draws the holes already on the layer and creates none; the automatic drill setting plays no
// part.
void CMillPath::DrawTabDrills(CViewport* vp, int drawMode, int colour, CLayer& layer) const
{
    for (const auto& v : m_vtx) {
        if (!v->IsEnd() || !v->tabName)
            continue;
        const CMillTab* def = Definition(m_design ? m_design : layer.GetOwner(), v->tabName);
        if (!def || !def->IsStitched())
            continue;
        for (const CDbItem* hole : PerforationsOf(layer, v->tabUse))
            hole->DrawOnLayer(&layer, colour, drawMode, vp);
    }
}
