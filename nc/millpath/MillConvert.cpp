/*
 * Turns mill paths, mill circles, slots and other drill items into one another, explodes them into
 * single moves or hits, reverses milling direction and sets the compensation side. Most operations
 * build the replacement in the item's own layer from data read off the old item, then delete the
 * old item. Mill path conversions work on a copy of the offset path, the cut as it really runs,
 * while reversal edits the path itself and drops the offset. The workers open no undo frame of
 * their own; the single-item wrappers and the list functions put one frame around them, so a
 * caller that uses a worker directly has to supply the frame.
 */
#include "nc/millpath/MillConvert.h"

#include <cmath>
#include <memory>

#include "core/Port.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DrillItems.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/UndoRecorder.h"
#include "nc/millpath/MillPath.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/MillTab.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"

INcPatternItems::~INcPatternItems() = default;

namespace {

// Without a provider no tool has a pattern, so nothing explodes into one.
class CNoNcPatternItems final : public INcPatternItems {
public:
    bool AddPatternItems(CLayer&, const CNCToolTable&, int, const TPt<int>&, int) override { return false; }
};

// Being constinit, the port is ready before dynamic initialisation starts, so start-up code
// elsewhere may install a provider without depending on initialisation order.
constinit TPort<INcPatternItems, CNoNcPatternItems> patternItemsPort;

constexpr double kConvertPi = 3.14159265358979323846;

// Plated unless the old item said non-plated: the add request of the new item.
int PlatingRequestOf(const CDbNC& item) { return item.GetPlating() == 2 ? 0 : 1; }

// The item flags a replacement takes over (never the highlight).
uint32_t CarriedFlags(const CDbItem& item) { return item.GetFlags() & ~static_cast<uint32_t>(IF_HIGH); }

CNCToolTable* ToolTableOf(const CDbItem& item)
{
    CLayer* layer = item.GetLayer();
    return layer ? layer->GetNCToolTable() : nullptr;
}

// Null for anything but a drill, for an item without a layer or tool table, and for a tool number
// the table does not know. Both IsExplodable and ExplodeNCItem rely on this one test, so they
// agree on which drills can explode.
CNCTool* PatternToolOf(const CDbItem& item)
{
    if (item.GetType() != ITEM_DRILL)
        return nullptr;
    CNCToolTable* table = ToolTableOf(item);
    CNCTool* tool = table ? table->FindTool(item.GetTool()) : nullptr;
    return tool && tool->pattern ? tool : nullptr;
}

// A copy of the mill path's cut as it is now; null when none can be made.
std::unique_ptr<CMillPath> CutCopyOf(const CDbMillPath& path)
{
    // The cast also yields null when there is no offset path, so one test covers a missing path
    // and one of another kind. Callers give up on null before they have changed the layer.
    const auto* rout = dynamic_cast<const CMillRout*>(path.GetOffsetPath());
    if (!rout || rout->Path().IsEmpty())
        return nullptr;
    return std::unique_ptr<CMillPath>(rout->Path().Clone());
}

// A finished mill path of one move with the template's tool and marks: no compensation, index -1,
// no plunge or overshoot.
bool AddOneMove(CLayer& layer, const CDbMillPath* templ, const CDbNC& source, CDbMillPath&& move)
{
    move.SetFlags(CarriedFlags(source));
    // An item stores 2 or 1 here, whereas the layer's Add calls take the 0 or 1 of
    // PlatingRequestOf. Any source value other than 2 counts as plated in both.
    move.SetPlating(source.GetPlating() == 2 ? 2 : 1);
    move.SetNCGroup(source.GetNCGroup());
    // The ends of an exploded path already lie on the compensated cut, so keeping a side would
    // shift the move a second time.
    move.SetCompensation(0);
    move.SetCompensationIndex(-1);
    move.SetPlunge(0, 0);
    move.SetOvershoot(0);
    // Only an exploded mill path passes a template. Moves made from circles and slots keep the
    // feed rate their constructor gave them.
    if (templ)
        move.SetFeedRate(templ->GetFeedRate());
    return layer.AddItem(&move, SLOT_INDEXED, true, false);
}

// With carryData the drill keeps the source's NC group and user data, as the hits of an exploded
// item do. Without it, as for tab drills, it gets group 999 and no user data. Flags and plating
// are taken over either way.
bool AddDrillLike(CLayer& layer, const CDbNC& source, const TPt<int>& at, int tool, bool carryData)
{
    CDbDrill drill(at, tool, carryData ? source.GetNCGroup() : 999);
    drill.SetFlags(CarriedFlags(source));
    drill.SetPlating(source.GetPlating() == 2 ? 2 : 1);
    if (carryData)
        drill.SetUserData(source.GetUserData());
    return layer.AddItem(&drill, SLOT_INDEXED, true, false);
}

// The drills of a tab of a stitched kind at its perforation holes, with the tab's drill tool.
void AddTabDrills(CLayer& layer, const CDbMillPath& path, const CMPVtx& tab)
{
    // Any missing link (no owning table, unknown tab name, another tab kind, no drill tool of the
    // perforation size and plating) ends quietly without drills, and the explode goes on.
    CLayerTable* design = layer.GetOwner();
    const CMillTab* def = design ? design->FindMillTab(tab.tabName) : nullptr;
    if (!def || !(def->Type == TAB_STITCHED_BREAK || def->Type == TAB_DOUBLE_STITCHED_BREAK ||
                  def->Type == TAB_STITCHED_CROWN_BREAK))
        return;
    CNCToolTable* table = layer.GetNCToolTable();
    CNCTool* tool = table ? table->FindDrillToolOfSize(def->PerfSize, path.GetPlating() == 2 ? 2 : 1, false) : nullptr;
    if (!tool)
        return;
    // The locations are collected first because AddDrillLike adds to the same layer. This way the
    // walk over the slots is finished before the layer changes.
    std::vector<TPt<int>> at;
    for (int64_t i = 0, n = layer.GetSlotCount(); i < n; ++i) {
        CItemSlot* s = layer.GetSlot(i);
        if (s && s->HasLiveItem() && s->item->HasFlag(IF_PERFORATION_HOLE) && HasTabId(*s->item, tab.tabUse))
            at.push_back(s->item->GetLocation());
    }
    for (const TPt<int>& p : at)
        AddDrillLike(layer, path, p, tool->number, false);
}

// Each line of the cut becomes a slot and each arc a row of drills, all with the path's own tool.
// The path is deleted last, since its plating, flags and net are read for every new item.
bool MillPathToDrills(CLayer& layer, CDbMillPath& path)
{
    std::unique_ptr<CMillPath> cut = CutCopyOf(path);
    if (!cut)
        return false;
    const int tool = path.GetTool();
    const int size = path.GetToolSize();
    int it = 0;
    CMPVtx *from = nullptr, *to = nullptr;
    for (bool ok = cut->GetFirstSegment(it, from, to); ok; ok = cut->GetNextSegment(it, from, to)) {
        if (from->IsLine()) {
            layer.AddSlot(from->pt, to->pt, tool, PlatingRequestOf(path), CarriedFlags(path), path.GetNet(), 0, true);
        } else if (from->IsArc()) {
            // The tool size sets the spacing of the hits along the arc.
            for (const TPt<int>& p : ArcDrillPoints(from->pt, from->GetCentre(), to->pt, from->IsClockwise(), size))
                layer.AddDrill(p, tool, PlatingRequestOf(path), CarriedFlags(path), path.GetNet(), 0, true);
        }
    }
    // The segments come from the clone, so dropping the path's own offset here does not touch
    // them.
    path.DiscardOffsetPath();
    return layer.DeleteItem(&path, true, false, false);
}

// Splits the cut into one mill path per segment. Unlike MillPathToDrills, which skips a segment
// that is neither line nor arc, this treats everything but an arc as a straight move.
bool MillPathExplode(CLayer& layer, CDbMillPath& path)
{
    std::unique_ptr<CMillPath> cut = CutCopyOf(path);
    if (!cut)
        return false;
    const int tool = path.GetTool();
    int it = 0;
    CMPVtx *from = nullptr, *to = nullptr;
    for (bool ok = cut->GetFirstSegment(it, from, to); ok; ok = cut->GetNextSegment(it, from, to)) {
        if (from->IsArc())
            AddOneMove(layer, &path, path, CDbMillPath(from->pt, from->GetCentre(), to->pt, from->IsClockwise(), tool));
        else
            AddOneMove(layer, &path, path, CDbMillPath(from->pt, to->pt, tool));
        // Tab markers between the two ends (and at the end) bring their drills.
        const int a = cut->IndexOf(from), b = cut->IndexOf(to);
        // An index below zero for the start makes k begin under 1, so the body does not run and
        // GetVertex is never asked for a negative position.
        for (int k = a + 1; k >= 1 && k <= b + 1 && k < cut->GetVertexCount(); ++k) {
            const CMPVtx* v = cut->GetVertex(k);
            if (k > b && !v->IsTab())
                break;
            if (v->IsTab() && v->tabUse != 0)
                AddTabDrills(layer, path, *v);
        }
    }
    path.DiscardOffsetPath();
    return layer.DeleteItem(&path, true, false, false);
}

bool MillCircleExplode(CLayer& layer, CDbMillCirc& circle)
{
    const int tool = circle.GetTool();
    const bool cw = circle.IsClockwise();
    TPt<int> s, c, e;
    if (circle.GetEntryMove(s, c, e))
        AddOneMove(layer, nullptr, circle, CDbMillPath(s, c, e, cw, tool));
    else
        AddOneMove(layer, nullptr, circle, CDbMillPath(s, circle.GetRoutStart(), tool));
    const TPt<int> centre = circle.GetLocation();
    // The full turn is cut as two half circles by way of the opposite point. A single arc would
    // have equal ends, which leave its sweep open.
    AddOneMove(layer, nullptr, circle, CDbMillPath(circle.GetRoutStart(), centre, circle.GetRoutOpposite(), cw, tool));
    AddOneMove(layer, nullptr, circle, CDbMillPath(circle.GetRoutOpposite(), centre, circle.GetRoutStart(), cw, tool));
    if (circle.GetExitMove(s, c, e))
        AddOneMove(layer, nullptr, circle, CDbMillPath(s, c, e, cw, tool));
    return layer.DeleteItem(&circle, true, false, false);
}

bool HitsExplode(CLayer& layer, CDbNC& item)
{
    // The hits are worked out completely before the first drill is added, and the item stays until
    // the end because each drill copies its data.
    const std::vector<TPt<int>> hits = DrillItemHits(item);
    for (const TPt<int>& p : hits)
        AddDrillLike(layer, item, p, item.GetTool(), true);
    return layer.DeleteItem(&item, true, false, false);
}

}  // namespace

std::vector<TPt<int>> ArcDrillPoints(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw,
                                     int toolSize)
{
    // A clockwise arc is walked backwards from its end, so the angle only ever grows in the loop
    // below. The order of the points therefore does not follow the travel of a clockwise arc.
    const TPt<int>& first = cw ? end : start;
    const TPt<int>& last = cw ? start : end;
    std::vector<TPt<int>> out{first};
    const double dx = static_cast<double>(start.x) - centre.x, dy = static_cast<double>(start.y) - centre.y;
    // Measured at the start point only and cut to whole units: an offset of (3000, 2000) gives
    // 3605, not 3605.55. The first point is returned exactly as passed in; the later ones lie on
    // this shortened radius.
    const double radius = std::trunc(std::hypot(dx, dy));
    const double x = DrillHitStep(toolSize);
    // Keeps the argument of asin at 1 or less. An arc with a radius below the step gets just its
    // first point, as does one whose start lies on the centre.
    if (!(radius > 0) || radius < x)
        return out;
    // The angle whose chord is twice x. With radius 1000 and x 500, asin(0.5) is 30 degrees and
    // the step 60.
    const double step = 2.0 * std::asin(x / radius) * 180.0 / kConvertPi;
    // A step of zero would keep the angle from ever passing the sweep, and the loop below would
    // not end.
    if (!std::isfinite(step) || !(step > 0))
        return out;
    const double fx = static_cast<double>(first.x) - centre.x, fy = static_cast<double>(first.y) - centre.y;
    const double lx = static_cast<double>(last.x) - centre.x, ly = static_cast<double>(last.y) - centre.y;
    const double a0 = std::atan2(fy, fx) * 180.0 / kConvertPi;
    // The difference of two atan2 results can be negative. From 170 to -170 degrees it is -340,
    // and one turn added gives the real sweep of 20.
    double sweep = std::atan2(ly, lx) * 180.0 / kConvertPi - a0;
    while (sweep < 0)
        sweep += 360.0;
    // Thousandths of a degree, as the arcs carry their sweeps; equal ends make a full circle.
    long long sweepMilli = std::llround(sweep * 1000.0);
    // A sweep under half a thousandth of a degree rounds to 0 and so also counts as a full circle.
    if (sweepMilli <= 0 || first == last)
        sweepMilli = 360000;
    // For a quarter arc from (1000, 0) around the origin with a step of 60 degrees, k = 1 gives
    // (500, 866) and k = 2 is past 90 and stops. The far end gets a point only if a step lands on
    // it; the small allowance keeps such a point despite rounding. Multiplying k by the step
    // avoids a growing sum error.
    for (long long k = 1;; ++k) {
        const double angle = static_cast<double>(k) * step;
        if (angle * 1000.0 > static_cast<double>(sweepMilli) + 1e-6)
            break;
        const double rad = (a0 + angle) * kConvertPi / 180.0;
        out.emplace_back(static_cast<int>(std::lround(centre.x + radius * std::cos(rad))),
                         static_cast<int>(std::lround(centre.y + radius * std::sin(rad))));
    }
    return out;
}

bool IsExplodable(const CDbItem& item)
{
    switch (item.GetType()) {
    case ITEM_SLOT:
    case ITEM_DRILLED_CIRCLE:
    case ITEM_DRILLED_TEXT:
    case ITEM_MILL_PATH:
    case ITEM_MILL_CIRCLE:
        return true;
    case ITEM_DRILL:
        return PatternToolOf(item) != nullptr;
    default:
        return false;
    }
}

// Takes mill paths and mill circles; any other item, or one without a layer, gives false and stays
// unchanged.
bool ConvertItemToDrill(CDbItem* item)
{
    CLayer* layer = item ? item->GetLayer() : nullptr;
    if (!layer)
        return false;
    if (auto* path = dynamic_cast<CDbMillPath*>(item))
        return MillPathToDrills(*layer, *path);
    if (auto* circle = dynamic_cast<CDbMillCirc*>(item)) {
        // Added in 64 bits, so the range test sees the true sum: radius 2147483640 and tool size
        // 20 make 2147483660, above INT32_MAX, and the circle is refused before the cast could
        // change the value.
        const long long grown = static_cast<long long>(circle->GetRadius()) + (circle->IsInside() ? 0 : circle->GetToolSize());
        if (grown <= 0 || grown > INT32_MAX)
            return false;
        if (!layer->AddDrilledCircle(circle->GetLocation(), static_cast<int>(grown), circle->GetTool(),
                                     PlatingRequestOf(*circle), CarriedFlags(*circle), circle->GetNet(), 0, true))
            return false;
        return layer->DeleteItem(circle, true, false, false);
    }
    return false;
}

// The counterpart for slots and drilled circles. In both cases the replacement is added first, so
// a failed add returns with the original still in the layer.
bool ConvertItemToMill(CDbItem* item)
{
    CLayer* layer = item ? item->GetLayer() : nullptr;
    if (!layer)
        return false;
    if (auto* slot = dynamic_cast<CDbSlot*>(item)) {
        if (!AddOneMove(*layer, nullptr, *slot, CDbMillPath(slot->GetStart(), slot->GetEnd(), slot->GetTool())))
            return false;
        return layer->DeleteItem(slot, true, false, false);
    }
    if (auto* circle = dynamic_cast<CDbDrilledCircle*>(item)) {
        if (!layer->AddMilledCircle(circle->GetLocation(), circle->GetRadius(), false, true, circle->GetTool(),
                                    PlatingRequestOf(*circle), CarriedFlags(*circle), circle->GetNet(), 0, true))
            return false;
        return layer->DeleteItem(circle, true, false, false);
    }
    return false;
}

// IsExplodable has already filtered the types, so the default branch only meets slots, drilled
// circles and drilled texts, all of which explode through their hits.
bool ExplodeNCItem(CDbItem* item)
{
    CLayer* layer = item ? item->GetLayer() : nullptr;
    if (!layer || !IsExplodable(*item))
        return false;
    switch (item->GetType()) {
    case ITEM_DRILL: {
        CNCTool* tool = PatternToolOf(*item);
        CNCToolTable* table = ToolTableOf(*item);
        const auto* drill = static_cast<const CDbNC*>(item);
        // The provider has to succeed before the drill is deleted. The default one returns false,
        // so without a provider the drill stays.
        if (!tool || !table ||
            !patternItemsPort.Get().AddPatternItems(*layer, *table, tool->number, item->GetLocation(),
                                                    drill->GetPlating() == 2 ? 2 : 1))
            return false;
        return layer->DeleteItem(item, true, false, false);
    }
    case ITEM_MILL_PATH:
        return MillPathExplode(*layer, *static_cast<CDbMillPath*>(item));
    case ITEM_MILL_CIRCLE:
        return MillCircleExplode(*layer, *static_cast<CDbMillCirc*>(item));
    default:
        return HitsExplode(*layer, *static_cast<CDbNC*>(item));
    }
}

namespace {

// The frame is closed whether or not the step succeeded, which keeps begin and end paired; the
// caller still gets the step's own result.
bool InOneFrame(CDbItem* item, bool (*step)(CDbItem*), const char* caption)
{
    UndoRecorder().BeginUndoFrame();
    const bool done = step(item);
    UndoRecorder().EndUndoFrame(caption);
    return done;
}

}  // namespace

// Tests the item before a frame is opened. The two conversions below leave that test to their
// step, so a null or unsuitable item still opens and closes a frame there.
bool ExplodeOneNCItem(CDbItem* item) { return item && IsExplodable(*item) && InOneFrame(item, ExplodeNCItem, "Explode NC"); }
bool ConvertOneItemToDrill(CDbItem* item) { return InOneFrame(item, ConvertItemToDrill, "Convert to drill"); }
bool ConvertOneItemToMill(CDbItem* item) { return InOneFrame(item, ConvertItemToMill, "Convert to mill"); }

// ---- reverse ------------------------------------------------------------------------------------

bool ReverseMillPathItem(CDbItem* item, bool keepGroup)
{
    auto* path = dynamic_cast<CDbMillPath*>(item);
    CLayer* layer = item ? item->GetLayer() : nullptr;
    if (!path || !layer)
        return false;
    // The reversal is done on a clone and the original is deleted before the clone is added. A
    // path without a usable rout fails here, with the layer untouched.
    std::unique_ptr<CDbMillPath> copy(static_cast<CDbMillPath*>(path->Clone()));
    auto* rout = dynamic_cast<CMillRout*>(copy->GetPath());
    if (!rout)
        return false;
    rout->Path().Reverse();
    path->DiscardOffsetPath();
    if (!layer->DeleteItem(path, true, false, false))
        return false;
    // An offset lies to one side of the travel, so one made for the old direction does not fit the
    // reversed path.
    copy->DiscardOffsetPath();
    return layer->AddItem(copy.get(), SLOT_INDEXED | (keepGroup ? SLOT_SELECTED : 0u), true, false);
}

bool ReverseMillCircleItem(CDbItem* item)
{
    auto* circle = dynamic_cast<CDbMillCirc*>(item);
    CLayer* layer = item ? item->GetLayer() : nullptr;
    if (!circle || !layer)
        return false;
    // Only the direction flag changes, so an update in place is enough and no delete and add is
    // needed.
    CDbMillCirc copy(*circle);
    copy.SetClockwise(!circle->IsClockwise());
    return layer->UpdateItem(circle, &copy, true, false, false);
}

bool ReverseItem(CDbItem* item)
{
    if (!item)
        return false;
    // The lambda captures nothing and so converts to the plain function pointer InOneFrame takes,
    // while fixing keepGroup to false.
    if (item->GetType() == ITEM_MILL_PATH)
        return InOneFrame(item, [](CDbItem* i) { return ReverseMillPathItem(i, false); }, "Reverse Mill Path");
    if (item->GetType() == ITEM_MILL_CIRCLE)
        return InOneFrame(item, ReverseMillCircleItem, "Reverse Mill Circle");
    return false;
}

int ReverseItems(const std::vector<CDbItem*>& items, bool keepGroup)
{
    bool any = false;
    // Looks for a mill path or circle first, so a list without one returns 0 and opens no undo
    // frame.
    for (const CDbItem* item : items)
        any = any || (item && (item->GetType() == ITEM_MILL_PATH || item->GetType() == ITEM_MILL_CIRCLE));
    if (!any)
        return 0;
    int count = 0;
    UndoRecorder().BeginUndoFrame();
    for (CDbItem* item : items) {
        if (!item)
            continue;
        if (item->GetType() == ITEM_MILL_PATH)
            count += ReverseMillPathItem(item, keepGroup) ? 1 : 0;
        else if (item->GetType() == ITEM_MILL_CIRCLE)
            count += ReverseMillCircleItem(item) ? 1 : 0;
    }
    UndoRecorder().EndUndoFrame(keepGroup ? "Reverse Mill Group" : "Reverse Mill Window");
    return count;
}

// ---- compensation -------------------------------------------------------------------------------

const char* MillCompensationName(int side) { return side == 1 ? "Left" : side == 2 ? "Right" : "None"; }

// Side 1 gives "Set Mill Compensation Left" and 2 gives Right; every other value reads None.
std::string MillCompensationCaption(int side) { return std::string("Set Mill Compensation ") + MillCompensationName(side); }

// False also means the path already had this side, so nothing was updated. The side is not range
// checked.
bool SetMillPathCompensation(CDbItem* item, int side)
{
    auto* path = dynamic_cast<CDbMillPath*>(item);
    CLayer* layer = item ? item->GetLayer() : nullptr;
    if (!path || !layer || path->GetCompensation() == side)
        return false;
    std::unique_ptr<CDbMillPath> clone(static_cast<CDbMillPath*>(path->Clone()));
    clone->SetCompensation(side);
    // Both the clone and the original drop their offset, because it was computed for the old side.
    clone->DiscardOffsetPath();
    path->DiscardOffsetPath();
    return layer->UpdateItem(path, clone.get(), true, false, false);
}

// total counts the mill paths in the list, the result only those that changed. Three paths, one of
// them already on the wanted side, and a drill give total 3 and, if the updates succeed, 2
// changed.
int SetCompensationOnList(const std::vector<CDbItem*>& items, int side, int& total)
{
    total = 0;
    int changed = 0;
    UndoRecorder().BeginUndoFrame();
    for (CDbItem* item : items) {
        if (!item || item->GetType() != ITEM_MILL_PATH)
            continue;
        ++total;
        changed += SetMillPathCompensation(item, side) ? 1 : 0;
    }
    UndoRecorder().EndUndoFrame("Change Mill Path Compensation");
    return changed;
}

void SetNcPatternItems(INcPatternItems* port) { patternItemsPort.Install(port); }
