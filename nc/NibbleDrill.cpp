/*
 * Places drill hits along draws, arcs and polygon outlines of a source layer onto an NC layer. An
 * item becomes a list of segments with lengths, and hits are set at equal distances along the
 * whole list, so spacing carries on across corners. NibbleDrillItems gathers the items,
 * CheckNibbleDrill tests the request, NibbleDrillHitCount estimates the result and NibbleDrill
 * does the work in one undo frame.
 */
#include "nc/NibbleDrill.h"

#include <cmath>
#include <cstdint>

#include "geom/PointOps.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/ArcItem.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "model/UndoRecorder.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"

namespace {

// One stretch of a path: a line, or an arc about its centre.
struct tagNIBBLESEG {
    TPt<int> start, end, centre;
    bool arc = false;
    bool cw = false;
    double length = 0;
};

// The radius is taken from the start point, as it is in NibblePointAt, so that lengths and
// positions agree.
double NibbleArcLength(const tagNIBBLESEG& s)
{
    const double r = std::hypot(double(s.start.x) - s.centre.x, double(s.start.y) - s.centre.y);
    return r * ArcSweepRadians(s.start, s.centre, s.end, s.cw);
}

std::vector<tagNIBBLESEG> NibblePath(const CDbItem& item)
{
    // Callers leave the length at 0 and `add` fills it in. The coordinates are widened to double
    // before subtracting, so points far apart cannot overflow an int.
    std::vector<tagNIBBLESEG> path;
    auto add = [&](tagNIBBLESEG s) {
        s.length = s.arc ? NibbleArcLength(s)
                         : std::hypot(double(s.end.x) - s.start.x, double(s.end.y) - s.start.y);
        path.push_back(s);
    };
    switch (item.GetType()) {
    case ITEM_DRAW: {
        const auto& d = static_cast<const CDbDraw&>(item);
        add({d.GetStart(), d.GetEnd(), {}, false, false, 0});
        break;
    }
    case ITEM_ARC: {
        const auto& a = static_cast<const CDbArc&>(item);
        add({a.GetStart(), a.GetEnd(), a.GetCentre(), true, a.IsClockwise(), 0});
        break;
    }
    case ITEM_POLY:
        if (const CPolygon* outline = static_cast<const CDbPoly&>(item).GetOutline())
            for (const tagPOLYEDGE& e : outline->GetEdges())
                add({e.start, e.end, e.centre, e.arc, e.cw, 0});
        break;
    default:
        break;
    }
    return path;
}

// The point at a distance along the path.
TPt<int> NibblePointAt(const std::vector<tagNIBBLESEG>& path, double distance)
{
    for (const tagNIBBLESEG& s : path) {
        // The last segment takes whatever distance is left, and the clamp on t then holds the
        // point at its end. With segments of 100 and 50, a distance of 120 leaves 20 on the
        // second, so t is 0.4.
        if (distance > s.length && &s != &path.back()) {
            distance -= s.length;
            continue;
        }
        const double t = s.length > 0 ? std::min(1.0, std::max(0.0, distance / s.length)) : 0.0;
        if (!s.arc)
            return TPt<int>(static_cast<int>(std::lround(s.start.x + (double(s.end.x) - s.start.x) * t)),
                            static_cast<int>(std::lround(s.start.y + (double(s.end.y) - s.start.y) * t)));
        const double r = std::hypot(double(s.start.x) - s.centre.x, double(s.start.y) - s.centre.y);
        const double a0 = std::atan2(double(s.start.y) - s.centre.y, double(s.start.x) - s.centre.x);
        // The sweep is used as a size without direction; the sign turns it clockwise or
        // counterclockwise from the start angle.
        const double a = a0 + (s.cw ? -1.0 : 1.0) * ArcSweepRadians(s.start, s.centre, s.end, s.cw) * t;
        return TPt<int>(static_cast<int>(std::lround(s.centre.x + r * std::cos(a))),
                        static_cast<int>(std::lround(s.centre.y + r * std::sin(a))));
    }
    return path.empty() ? TPt<int>() : path.back().end;
}

// These are the kinds that NibblePath can turn into segments; a kind added here needs a case there
// too.
bool NibbleKind(const CDbItem* item)
{
    const int t = item->GetType();
    return t == ITEM_DRAW || t == ITEM_ARC || t == ITEM_POLY;
}

}  // namespace

// An empty result means the request can be carried out. The layer numbers are checked before the
// destination is fetched and used, and a pitch of at least 1 keeps the later divisions valid.
std::string CheckNibbleDrill(const CLayerTable& design, const tagNIBBLEDRILL& request)
{
    if (!design.IsValidLayer(request.source, false))
        return "Nibble Drill: Invalid source layer.";
    if (!design.IsValidLayer(request.destination, false))
        return "Nibble Drill: Invalid destination layer.";
    if (request.pitch < 1)
        return "Nibble Drill: Pitch less than 1.";
    if (request.revolutions < 1)
        return "Nibble Drill: Revolutions less than 1.";
    CLayer* destination = design.GetLayer(request.destination);
    if (!destination->IsNCLayer() && !destination->IsEmpty(true))
        return "Nibble Drill: Destination layer must be an NC layer or an empty layer.";
    return {};
}

// The pointers still belong to the layer's slots; the list does not own them. An invalid layer
// gives an empty list.
std::vector<CDbItem*> NibbleDrillItems(const CLayerTable& design, int layer, bool selectedOnly)
{
    std::vector<CDbItem*> items;
    if (!design.IsValidLayer(layer, false))
        return items;
    CLayer* l = design.GetLayer(layer);
    for (std::int64_t i = 0, n = l->GetSlotCount(); i < n; ++i) {
        CItemSlot* s = l->GetSlot(i);
        if (s && s->HasLiveItem() && NibbleKind(s->item) && (!selectedOnly || (s->state & SLOT_SELECTED)))
            items.push_back(s->item);
    }
    return items;
}

// An upper estimate, since NibbleDrill leaves out the end hit on closed paths and on later
// revolutions. A length of 1000 with pitch 300 and 2 revolutions counts (4 + 1) * 2 = 10, while an
// open path gets 9. The sum is a double, so large requests do not overflow.
double NibbleDrillHitCount(const tagNIBBLEDRILL& request, const std::vector<CDbItem*>& items)
{
    if (request.pitch < 1 || request.revolutions < 1)
        return 0;
    double hits = 0;
    for (const CDbItem* item : items) {
        double length = 0;
        for (const tagNIBBLESEG& s : NibblePath(*item))
            length += s.length;
        hits += (std::ceil(length / request.pitch) + 1) * request.revolutions;
    }
    return hits;
}

int NibbleDrill(CLayerTable& design, const tagNIBBLEDRILL& request, const std::vector<CDbItem*>& items)
{
    if (!CheckNibbleDrill(design, request).empty() || items.empty())
        return 0;
    CLayer* source = design.GetLayer(request.source);
    CLayer* destination = design.GetLayer(request.destination);
    // The frame opens only after the request has passed, and each way through the code below must
    // reach EndUndoFrame, so no return belongs in between.
    UndoRecorder().BeginUndoFrame();
    // The check has let a destination of another type through only if it is empty. It becomes an
    // NC layer here, with the source's tool table if the source is an NC layer that has one, else
    // with a new table.
    if (!destination->IsNCLayer()) {
        INcToolTable* table = source->IsNCLayer() ? source->GetToolTableEntry() : nullptr;
        if (!table)
            table = design.NewNCToolTable(design.MakeUniqueToolTableName("NibbleDrill").c_str(), NC_TOOL_BOTH);
        if (table)
            destination->SetNCToolTable(table);
        destination->SetType(LT_NC, true);
    }
    // Fetched after the conversion so that a table just assigned is found. Without a table the
    // items are skipped and the result is 0.
    CNCToolTable* tools = destination->GetNCToolTable();
    int hits = 0;
    for (const CDbItem* item : items) {
        const std::vector<tagNIBBLESEG> path = NibblePath(*item);
        double length = 0;
        for (const tagNIBBLESEG& s : path)
            length += s.length;
        if (path.empty() || !tools)
            continue;
        const int width = item->GetWidth();
        // The item's width serves as the tool size, so the holes are as wide as the line they
        // replace; an item without width gets the default size.
        const int tool = tools->FindOrAddToolOfSize(width > 0 ? width : kDefaultToolSize, NC_TOOL_DRILL);
        // Whole steps: the pitch shrinks to fit the path; a closed path ends where it starts.
        const std::int64_t steps = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(length / request.pitch)));
        const double step = length / static_cast<double>(steps);
        const bool closed = path.front().start == path.back().end && length > 0;
        // A path without length gets a single hit, however many revolutions are asked for.
        if (length <= 0) {
            hits += destination->AddDrill(path.front().start, tool, -1, 0, 0, 0, true) ? 1 : 0;
            continue;
        }
        for (int pass = 0; pass < request.revolutions; ++pass) {
            // Each revolution starts a fraction of a step further on, filling the gaps of the one
            // before. With length 1000 and pitch 300 there are 4 steps of 250; of 2 revolutions
            // the first hits 0, 250, 500, 750 and 1000, the second 125, 375, 625 and 875.
            const double offset = step * pass / request.revolutions;
            for (std::int64_t k = 0; k <= steps; ++k) {
                const double at = offset + step * static_cast<double>(k);
                // The half unit lets the end hit through despite rounding. That hit is dropped on
                // a closed path, where it would repeat the first one, and on later revolutions,
                // where the offset carries it past the end.
                if (at > length + 0.5 || (k == steps && (closed || pass > 0)))
                    break;
                if (destination->AddDrill(NibblePointAt(path, at), tool, -1, 0, 0, 0, true))
                    ++hits;
            }
        }
    }
    UndoRecorder().EndUndoFrame("Nibble Drill");
    if (hits > 0)
        destination->RecalcExtents();
    return hits;
}
