/*
 * Builds, checks, draws and stores a coupon with two nets, each a grid of holes drilled through a
 * chain of layer spans. A new coupon lists the signal layers, derives drill spans from the board
 * or from defaults and then gives each layer a usage per net; a stored one reads all of this back
 * by entry name. Generate runs Check first and then draws masks, border, drills and signal layers,
 * where the usage decides between leads, chains, joints, passing pads and planes. The drill sets
 * must be sorted from top to bottom, because their first and last entries stand for the outer ends
 * of the net. In the two-element arrays, index 1 is Net 1 or the top side and index 0 is Net 2 or
 * the bottom side.
 */
#include "panel/coupons/PropDCoupon.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "appsvc/CommandSettings.h"
#include "appsvc/DefaultRecords.h"
#include "fab/ItemPolys.h"
#include "geom/Polygon.h"
#include "fab/LayerPolys.h"
#include "fab/PolyListLayers.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "libs/polygon/ZandroPoly.h"
#include "nc/tools/NCToolTable.h"
#include "panel/coupons/CouponDesign.h"
#include "panel/coupons/CouponDraw.h"
#include "panel/coupons/CouponProps.h"
#include "panel/coupons/ToolLand.h"


namespace {

// Part of the name of the coupon's own settings, so a change here stops values saved under the old
// names from being found.
constexpr const char* kPdType = "Propagated D Coupon";
constexpr int kPdPolyDepth = 6;
// Lengths are in database units, 2540000 to the inch, so 0.25 gives 635000. The second lead is
// shifted by kPdLeadStep, which puts its bend at 711200 and keeps its vertical run clear of the
// first.
constexpr int kPdLeadBendX = 635000;  // 0.25
constexpr int kPdLeadEndX = 708660;  // 0.279
constexpr int kPdLeadStep = 76200;  // 0.03
constexpr int kPdDefaultLand = 50800;  // 2 x 0.010 around the tool

struct PdSpanDefault {
    int tool, land, trace, offset, angle;
};
// One row per span from top to bottom, used when the board yields no drill layer sets. The first
// row has offset 0, so its holes sit on the grid points themselves.
constexpr PdSpanDefault kPdSpanDefaults[3] = {
    {12700, 25400, 12700, 0, 0},  // 0.005, 0.010, 0.005
    {25400, 38100, 20320, 38100, 45000},  // 0.010, 0.015, 0.008, 0.015
    {38100, 50800, 25400, 38100, 135000},  // 0.015, 0.020, 0.010, 0.015
};

const char* PdNetName(int net) { return net == 1 ? "Net 1" : "Net 2"; }

// Binds the settings to the fields of g, so g must outlive the returned section. The caller still
// has to call Load; a full name reads "Propagated D Coupon Net 1 Grid X Pitch".
CSettingsSection PdGridSection(tagPDGRID& g, int net)
{
    const std::string prefix = std::string(kPdType) + " " + PdNetName(net) + " ";
    CSettingsSection s("Create Coupon");
    s.Int(prefix + "Grid X Pitch", g.pitchX)
        .Int(prefix + "Grid Y Pitch", g.pitchY)
        .Int(prefix + "Grid Rows", g.rows)
        .Int(prefix + "Grid Cols", g.columns);
    return s;
}

// Saved settings can hold any number, so the counts are limited before loops run over the grid.
// The pitches are not touched here; Check looks at them.
void PdBoundGrid(tagPDGRID& g)
{
    g.rows = std::clamp(g.rows, 0, pdcoupon::kMaxCount);
    g.columns = std::clamp(g.columns, 0, pdcoupon::kMaxCount);
}

// An invalid layer number gives false, so callers need no validity test of their own.
bool PdIsSignalType(const CLayerTable& t, int n)
{
    const CLayer* l = GetLayerIfValid(t, n);
    return l && IsCouponSignalLayer(*l);
}

// Size, Merge and Subtract hand back raw lists that the caller must delete; this takes them over
// at once. A null result stays null and has to be tested.
std::unique_ptr<CZandroPolyList> PdOwned(CZandroPolyList* p) { return std::unique_ptr<CZandroPolyList>(p); }

}  // namespace

// Makes a new coupon from saved settings and the design's layers. The last four calls depend on
// their order: the default spans need the layer list, and the usages need both the list and the
// spans.
CPDCoupon::CPDCoupon(int id, CCouponDesign* design) : CCoupon(id, design, kCouponPropagatedD)
{
    thruLayer = design ? design->thruDrillLayer : -1;
    CSettingsSection s("Create Coupon");
    s.Int(std::string(kPdType) + " Top Solder Mask Clearance", maskClearance[1])
        .Int(std::string(kPdType) + " Bottom Solder Mask Clearance", maskClearance[0])
        .Text(std::string(kPdType) + " Top Layer Text", layerText[1], 255)
        .Text(std::string(kPdType) + " Bottom Layer Text", layerText[0], 255)
        .Int("Plane Smoothing Radius", smoothing)
        .Int("Plane Minimum Feature Size", minFeature);
    s.Load();
    // The built-in grids are set before PdGridSection loads, so that saved settings can replace
    // them.
    grids[1] = {81280, 81280, 6, 41};  // Net 1: 0.032
    grids[0] = {106680, 106680, 4, 31};  // Net 2: 0.042
    for (int net = 0; net < 2; ++net) {
        PdGridSection(grids[net], net).Load();
        PdBoundGrid(grids[net]);
    }
    BuildSignalLayerList();
    CreateDefaultDrillSets();
    AssignLayerUsages(1);
    AssignLayerUsages(0);
}

// Rebuilds a coupon from its stored set. Layer usages are kept as ReadLayerReference returns them
// and are not assigned again, so choices saved with the coupon survive.
CPDCoupon::CPDCoupon(CCouponDesign* design, const pxdb::CReqSet& stored) : CCoupon(-1, design, kCouponPropagatedD)
{
    // Holds only for a set without an entry for that net's grid; an entry that is found starts
    // from zeros instead.
    grids[0] = grids[1] = {0, 0, 4, 4};
    CSettingsSection s("Create Coupon");
    // The settings are loaded first so that a "Plane Values" entry, if the set has one, overrides
    // them.
    s.Int("Plane Smoothing Radius", smoothing).Int("Plane Minimum Feature Size", minFeature);
    s.Load();
    const pxdb::CReqSetEntry* identity = ReadIdentity(stored);
    if (!design)
        return;
    const CLayerTable& t = Layers();
    auto len = [](int& f) { return [&f](const pxdb::CReqSetProperty& p) { f = PropertyToDbUnits(p); }; };
    auto layer = [&t](int& f) { return [&f, &t](const pxdb::CReqSetProperty& p) { f = FindLayerByPropertyName(t, p); }; };
    ForEachEntry(stored, [&](const pxdb::CReqSetEntry& e) {
        const std::string_view name = EntryName(e);
        if (&e == identity) {
            ReadProperties(e, {{"Thru Hole Layer", layer(thruLayer)},
                               {"Top Solder Mask Clearance", len(maskClearance[1])},
                               {"Bottom Solder Mask Clearance", len(maskClearance[0])},
                               {"Top Layer Text", [&](const pxdb::CReqSetProperty& p) { layerText[1] = PropertyText(p); }},
                               {"Bottom Layer Text",
                                [&](const pxdb::CReqSetProperty& p) { layerText[0] = PropertyText(p); }}});
        } else if (name == "Net 1 Grid" || name == "Net 2 Grid") {
            tagPDGRID& g = grids[name == "Net 1 Grid" ? 1 : 0];
            // Clears the 4 by 4 starting grid, so a property missing from the entry leaves 0.
            // "Grid Pitch" is accepted as a single value for both axes, though WriteSpec writes
            // the two pitches separately.
            g = {0, 0, 0, 0};
            ReadProperties(e, {{"Grid X Pitch", len(g.pitchX)},
                               {"Grid Y Pitch", len(g.pitchY)},
                               {"Grid Pitch",
                                [&g](const pxdb::CReqSetProperty& p) { g.pitchX = g.pitchY = PropertyToDbUnits(p); }},
                               {"Grid Rows", [&g](const pxdb::CReqSetProperty& p) { g.rows = PropertyToInt(p, 0, pdcoupon::kMaxCount); }},
                               {"Grid Cols",
                                [&g](const pxdb::CReqSetProperty& p) { g.columns = PropertyToInt(p, 0, pdcoupon::kMaxCount); }}});
        } else if (name == "Signal Layer Reference") {
            // Entries beyond the limit are dropped without a message.
            if (refs.size() < static_cast<size_t>(kMaxCouponLayerRefs))
                refs.push_back(ReadLayerReference(e, t));
        } else if (name == "Net 1 Drill Layer Set" || name == "Net 2 Drill Layer Set") {
            const int net = name == "Net 1 Drill Layer Set" ? 1 : 0;
            // Leaves only the lambda: this entry is skipped and reading goes on with the next one.
            if (sets[net].size() >= static_cast<size_t>(kMaxCouponDrillSets))
                return;
            tagPDNETDATA d;
            std::string drillName;
            ReadProperties(e, {{"Drill Layer",
                                [&](const pxdb::CReqSetProperty& p) {
                                    d.drillLayer = FindLayerByPropertyName(t, p);
                                    drillName = p.layerOrGroupRef ? StringPtr(p.layerOrGroupRef) : "";
                                }},
                               {"Start Layer", layer(d.startLayer)},
                               {"End Layer", layer(d.endLayer)},
                               {"Tool Size", len(d.toolSize)},
                               {"Drill Offset", len(d.drillOffset)},
                               {"Angle", [&d](const pxdb::CReqSetProperty& p) { d.SetAngle(PropertyToAngle(p)); }},
                               {"Land Size", len(d.landSize)},
                               {"Trace Size", len(d.traceSize)}});
            const CLayer* drill = GetLayerIfValid(t, d.drillLayer);
            // A named drill layer that the design lacks is created, so the span keeps its layer.
            // If the name belongs to a layer of another type, the result is -1; the set is still
            // kept and Check reports it.
            if ((!drill || drill->Type != LT_NC) && !drillName.empty())
                d.drillLayer = FindOrCreateDrillLayer(*design, drillName);
            sets[net].push_back(d);
        } else if (name == "Plane Values") {
            ReadProperties(e, {{"Plane Smoothing Radius", len(smoothing)}, {"Plane Minimum Feature Size", len(minFeature)}});
        }
    });
}

CPDCoupon::~CPDCoupon() = default;

// Accepts NC layers only and leaves the old layer in place on false. Setting the same layer again
// returns true.
bool CPDCoupon::SetThruHoleLayer(int layer)
{
    const CLayer* l = design ? GetLayerIfValid(Layers(), layer) : nullptr;
    if (!l || l->Type != LT_NC)
        return false;
    thruLayer = layer;
    return true;
}

// Lists the signal layers in ascending layer number. AssignLayerUsages relies on this order when
// it walks from the top connection to the bottom one.
void CPDCoupon::BuildSignalLayerList()
{
    refs.clear();
    if (!design)
        return;
    const CLayerTable& t = Layers();
    for (int n = 0; n < t.GetCount(); ++n)
        if (IsCouponSignalLayerNumber(t, n))
            refs.push_back(NewLayerInfo(t, n));
}

// The pointer goes into refs and becomes invalid when that list is rebuilt or grows.
SCouponLayerInfo* CPDCoupon::FindLayerInfo(int layer)
{
    for (auto& r : refs)
        if (r.layer == layer)
            return &r;
    return nullptr;
}

// Returns the number of the NC layer with this name, taking a free layer if no layer has it. The
// result is -1 if no layer is free or the name is taken by a layer that is not NC.
int CPDCoupon::FindOrCreateDrillLayer(CCouponDesign& design, const std::string& name)
{
    CLayerTable& t = design.Layers();
    for (int n = 0; n < t.GetCount(); ++n) {
        const CLayer* l = t.GetLayer(n);
        if (l && name == l->GetName())
            return l->Type == LT_NC ? n : -1;
    }
    CLayer* layer = t.GetFreeLayer(false);
    if (!layer)
        return -1;
    layer->SetType(LT_NC, false);
    layer->SetNCToolTable(&design.Tools());
    layer->SetLyrName(name.c_str());
    SetDefaultFileName(*layer, layer->GetNumber());
    return layer->GetNumber();
}

// Derives the sizes of a span from the board's tools and lands. If one of the three layers is not
// valid on the board, the untouched default record comes back, which the caller recognises by its
// negative drill layer.
tagPDNETDATA CPDCoupon::FromLayerSet(int drill, int start, int end) const
{
    tagPDNETDATA d;
    const CLayerTable* board = design ? design->board : nullptr;
    if (!board || !GetLayerIfValid(*board, drill) || !GetLayerIfValid(*board, start) || !GetLayerIfValid(*board, end))
        return d;
    d.drillLayer = drill;
    d.startLayer = start;
    d.endLayer = end;
    CToolLandTable table;
    table.LoadTools(*board, drill, pdcoupon::kMaxTool);
    table.DeriveLands(*board, start, end, pdcoupon::kMaxLand, pdcoupon::kMaxTool);
    std::string ignored;
    // Each pair that passes the check overwrites the one before, so the last passing pair in table
    // order supplies tool and land.
    for (int i = 0; i < table.GetCount(); ++i)
        if (const SToolLand* p = table.GetPair(i); p && CheckToolLand(*p, pdcoupon::kMaxLand, ignored)) {
            d.toolSize = p->tool;
            d.landSize = p->land;
        }
    // Without a usable pair, the smallest tool with a size above 0 in the drill layer's table is
    // taken, capped at kMaxTool. A table without such a tool leaves 0, which CheckSet refuses
    // later.
    if (d.toolSize == 0) {
        CLayer* l = const_cast<CLayerTable*>(board)->GetLayer(drill);
        CNCToolTable* tools = l ? l->GetNCToolTable() : nullptr;
        if (!tools)
            return d;
        int smallest = 0;
        for (int i = 0; i < tools->GetToolCount(); ++i)
            if (const CNCTool* tool = tools->GetToolAt(i); tool && tool->size > 0 && (smallest == 0 || tool->size < smallest))
                smallest = tool->size;
        d.toolSize = std::min(pdcoupon::kMaxTool, smallest);
    }
    if (d.landSize == 0)
        d.landSize = d.toolSize + kPdDefaultLand;
    // The trace is as wide as the tool but at most 25400, and the offset is one trace plus one
    // land. A tool of 12700 without a land of its own gets land 63500, trace 12700 and offset
    // 76200.
    d.traceSize = std::min(25400, d.toolSize);
    d.drillOffset = d.traceSize + d.landSize;
    return d;
}

// Fills both nets with the same spans, taken from the board's drill layer sets or, if none is
// usable, from three default spans.
void CPDCoupon::CreateDefaultDrillSets()
{
    if (refs.size() < 4 || !design)
        return;
    const CLayerTable* board = design->board;
    CLayerSetList* list = board ? board->GetLayerSets() : nullptr;
    bool any = false;
    for (int i = 0; list && i < list->GetCount(); ++i) {
        const auto* set = dynamic_cast<const CDrillLayerSet*>(list->GetAt(i));
        if (!set || set->kind != LSK_DRILL || set->Members().empty())
            continue;
        // The lowest and highest member numbers are the ends of the span; the members between them
        // are layers the hole passes through.
        const int start = *std::min_element(set->Members().begin(), set->Members().end());
        const int end = *std::max_element(set->Members().begin(), set->Members().end());
        const tagPDNETDATA d = FromLayerSet(set->drillLayer, start, end);
        if (d.drillLayer < 0)
            continue;
        sets[0].push_back(d);
        sets[1].push_back(d);
        any = true;
    }
    if (any) {
        for (int net : {1, 0}) {
            SortDrillSets(net);
            // FromLayerSet gives each span an offset, but the top one belongs on the grid points,
            // where GenerateMask puts the top openings. This must follow the sort, since only then
            // is the first entry the top span.
            sets[net].front().drillOffset = 0;
        }
        return;
    }
    const CLayerTable& t = Layers();
    // The outer layers and their inner neighbours, so that each span starts where the previous one
    // ends. Six layers give the spans 1-2, 2-5 and 5-6; four give 1-2, 2-3 and 3-4.
    const int layers[4] = {refs[0].layer, refs[1].layer, refs[refs.size() - 2].layer, refs.back().layer};
    for (int n : layers)
        if (!GetLayerIfValid(t, n))
            return;
    for (int span = 0; span < 3; ++span) {
        const std::string name =
            std::string("D_") + t.GetLayer(layers[span])->GetName() + "-" + t.GetLayer(layers[span + 1])->GetName();
        const int drill = FindOrCreateDrillLayer(*design, name);
        // Spans added in earlier passes stay in both nets when no drill layer can be had for this
        // one.
        if (drill < 0)
            return;
        tagPDNETDATA d;
        d.drillLayer = drill;
        d.startLayer = layers[span];
        d.endLayer = layers[span + 1];
        d.toolSize = kPdSpanDefaults[span].tool;
        d.landSize = kPdSpanDefaults[span].land;
        d.traceSize = kPdSpanDefaults[span].trace;
        d.drillOffset = kPdSpanDefaults[span].offset;
        d.angle = kPdSpanDefaults[span].angle;
        sets[1].push_back(d);
        sets[0].push_back(d);
    }
}

// Orders by start layer and then by end layer; equal spans keep their order. The usages, the masks
// and the outer layers read the first and last entry as the top and bottom of the net.
void CPDCoupon::SortDrillSets(int net)
{
    std::stable_sort(sets[net].begin(), sets[net].end(), [](const tagPDNETDATA& a, const tagPDNETDATA& b) {
        return a.startLayer != b.startLayer ? a.startLayer < b.startLayer : a.endLayer < b.endLayer;
    });
}

// To be run after a change to the drill sets. Sorting comes first because the usages are taken
// from the order of the spans.
void CPDCoupon::UpdateNets()
{
    for (int net : {1, 0}) {
        SortDrillSets(net);
        AssignLayerUsages(net);
    }
}

// Recomputes the usage of each listed layer for one net and overwrites what was there. With layers
// 1 to 6 and spans 1-2, 2-5 and 5-6, layer 1 connects at the top, 2 and 5 are inner joints, 6
// connects at the bottom, and 3 and 4 stay plain. A single span 2-5 leaves 1 and 6 unused.
void CPDCoupon::AssignLayerUsages(int net)
{
    if (!design)
        return;
    const CLayerTable& t = Layers();
    for (auto& r : refs) {
        const CLayer* l = GetLayerIfValid(t, r.layer);
        if (l && l->Type == LT_PLANE_POS)
            SetNetUsage(r, net, UsageGeneratesPads(kUsagePlane) ? kUsagePlane : kUsagePlaneNoPads);
        else
            SetNetUsage(r, net, UsageGeneratesPads(kUsageSignal) ? kUsageSignal : kUsageSignalNoPads);
    }
    const auto& list = sets[net];
    // Without spans, the layers keep the plain signal or plane usage just set.
    if (list.empty())
        return;
    // Adding 1 turns a connecting usage into its plane variant, so the enumeration must keep each
    // plane value right after its signal value. A layer missing from refs is skipped.
    auto mark = [&](int layer, int signalUsage) {
        if (SCouponLayerInfo* r = FindLayerInfo(layer))
            SetNetUsage(*r, net, IsPlaneUsage(NetUsage(*r, net)) ? signalUsage + 1 : signalUsage);
    };
    mark(list.front().startLayer, kUsageTopSignalConnect);
    for (const auto& s : list)
        mark(s.endLayer, kUsageInnerSignalConnect);
    // Must come after the loop, which has already marked this layer as an inner joint.
    mark(list.back().endLayer, kUsageBottomSignalConnect);
    bool outside = true;
    for (auto& r : refs) {
        // Read before any change, so the bottom layer itself keeps its usage and only the layers
        // after it become unused.
        const int u = NetUsage(r, net);
        if (IsTopConnectUsage(u))
            outside = false;
        else if (outside)
            SetNetUsage(r, net, kUsageUnused);
        if (IsBottomConnectUsage(u))
            outside = true;
    }
}

// Finds the spans whose holes go through the layer and returns 0, 1 or 2 of them in list order.
// Both ends count, so with spans 1-2 and 2-5 layer 2 gives two and layer 3 gives one. The pointers
// go into the net's set list and hold only until it changes.
int CPDCoupon::GetSpanningDrillSets(int layer, int net, const tagPDNETDATA** a, const tagPDNETDATA** b) const
{
    *a = *b = nullptr;
    if (!design || !PdIsSignalType(Layers(), layer))
        return 0;
    int n = 0;
    for (const auto& s : sets[net == 1 ? 1 : 0])
        if (s.startLayer <= layer && layer <= s.endLayer) {
            (n == 0 ? *a : *b) = &s;
            if (++n == 2)
                break;
        }
    return n;
}

// Tests one drill set and writes the first problem found. The message must be empty on entry,
// because the result is read from it and nothing here clears it.
bool CPDCoupon::CheckSet(const tagPDNETDATA& s, int net, int index, std::string& message) const
{
    const CLayerTable& t = Layers();
    const std::string netName = PdNetName(net);
    const CLayer* drill = GetLayerIfValid(t, s.drillLayer);
    // Does not test the number, so it may be used only in branches that come after the validity
    // test for that layer.
    auto layerName = [&t](int n) { return std::string(t.GetLayer(n)->GetName()); };
    if (!drill)
        message = netName + " drill layer is invalid.";
    else if (drill->Type != LT_NC)
        message = netName + " drill layer " + drill->GetName() + " is not an NC layer.";
    else if (!GetLayerIfValid(t, s.startLayer))
        message = netName + " start layer is invalid.";
    else if (!PdIsSignalType(t, s.startLayer))
        message = netName + " start layer " + layerName(s.startLayer) + " is not a signal layer.";
    else if (!GetLayerIfValid(t, s.endLayer))
        message = netName + " end layer is invalid.";
    else if (!PdIsSignalType(t, s.endLayer))
        message = netName + " end layer " + layerName(s.endLayer) + " is not a signal layer.";
    else if (s.startLayer == s.endLayer)
        message = netName + " start and end layers are the same.";
    else {
        // The sizes get a sentence of their own: a failing check must say what failed.
        const std::string set = netName + " drill layer set " + std::to_string(index + 1) + " (" + drill->GetName() + ")";
        if (s.toolSize < 1 || s.toolSize > pdcoupon::kMaxTool)
            message = set + ": the tool size (" + FormatCouponLength(s.toolSize) + ") must be greater than 0 and at most " +
                      FormatCouponLength(pdcoupon::kMaxTool) + ".";
        else if (s.drillOffset < 0)
            message = set + ": the drill offset (" + FormatCouponLength(s.drillOffset) + ") can not be less than 0.";
        else if (s.landSize < 1 || s.landSize > pdcoupon::kMaxLand)
            message = set + ": the land size (" + FormatCouponLength(s.landSize) + ") must be greater than 0 and at most " +
                      FormatCouponLength(pdcoupon::kMaxLand) + ".";
    }
    return message.empty();
}

// Stops at the first problem and leaves its text in the message; later tests run only while the
// message is empty. Without a design the result is false with an empty message.
bool CPDCoupon::Check(std::string& message)
{
    message.clear();
    // Four is also the number of layers the default spans connect.
    if (refs.size() < 4) {
        message = "There must be at least 4 conductive layers, only " + std::to_string(refs.size()) + " are defined";
        return false;
    }
    if (!design)
        return false;
    for (int net : {1, 0})
        for (size_t i = 0; i < sets[net].size(); ++i)
            if (!CheckSet(sets[net][i], net, static_cast<int>(i), message))
                return false;
    const CLayer* thru = GetLayerIfValid(Layers(), thruLayer);
    if (!thru)
        message = "Thru hole drill layer is invalid.";
    else if (thru->Type != LT_NC)
        message = std::string("Thru hole drill layer ") + thru->GetName() + " is not an NC layer.";
    const char* side[2] = {"Bottom", "Top"};
    for (int top : {1, 0}) {
        if (!message.empty())
            break;
        if (maskClearance[top] < 0)
            message = std::string(side[top]) + " solder mask clearance can not be less than 0.";
        else if (maskClearance[top] > pdcoupon::kMaxMaskClearance)
            message = std::string(side[top]) + " solder mask clearance (" + FormatCouponLength(maskClearance[top]) +
                      ") exceeds the maximum clearance (" + FormatCouponLength(pdcoupon::kMaxMaskClearance) + ").";
    }
    for (int net : {1, 0}) {
        for (int axis = 0; axis < 2 && message.empty(); ++axis) {
            // Only the upper limit is tested here; what else a grid must meet is left to its own
            // check below.
            const int pitch = axis == 0 ? grids[net].pitchX : grids[net].pitchY;
            if (pitch > pdcoupon::kMaxPitch)
                message = std::string(PdNetName(net)) + " grid " + (axis == 0 ? "X" : "Y") + " pitch (" +
                          FormatCouponLength(pitch) + ") is greater than the maximum size (" +
                          FormatCouponLength(pdcoupon::kMaxPitch) + ").";
        }
    }
    // A grid that cannot be drawn is refused here too (the page tests it with the grid's own check).
    for (int net : {1, 0})
        if (message.empty()) {
            std::string gridMessage;
            if (!grids[net].Check(gridMessage))
                message = std::string(PdNetName(net)) + ": " + gridMessage;
        }
    return message.empty();
}

// False means that nothing changed: the value is outside 1 to kMaxMaskClearance or is already set.
bool CPDCoupon::SetMaskClearance(int top, int value)
{
    if (value <= 0 || value > pdcoupon::kMaxMaskClearance || maskClearance[top ? 1 : 0] == value)
        return false;
    maskClearance[top ? 1 : 0] = value;
    return true;
}

// False means that the text is the same as before, so the caller can tell whether there is
// anything to redraw.
bool CPDCoupon::SetLayerText(int top, const std::string& text)
{
    if (layerText[top ? 1 : 0] == text)
        return false;
    layerText[top ? 1 : 0] = text;
    return true;
}

// ---- drawing ------------------------------------------------------------------------------------

void CPDCoupon::GenerateMask(CLayer* layer, bool top)
{
    ClearLayer(layer);
    // The clearance is added once to a diameter, so each side gets half: 10000 widens an opening
    // by 5000 all round.
    const int clearance = maskClearance[top ? 1 : 0];
    if (top)
        AddFlash(layer, pdcoupon::TopMarker(), DefineRoundAperture(*design, pdcoupon::kMarkerSize + clearance));
    const int corner = DefineSquareAperture(*design, pdcoupon::kCornerMask);
    for (int net : {1, 0})
        for (int k = 0; k < 4; ++k)
            AddFlash(layer, pdcoupon::CornerPoint(k, net), corner);
    for (int net : {1, 0}) {
        if (sets[net].empty())
            continue;
        // The outer spans supply the openings: the first on the top side, at the grid points, and
        // the last on the bottom side, moved by its drill offset so that the openings follow the
        // holes.
        const tagPDNETDATA& s = top ? sets[net].front() : sets[net].back();
        const TPt<int> offset = top ? TPt<int>(0, 0) : s.Offset(net);
        const int dcode = DefineRoundAperture(*design, clearance + s.landSize);
        for (int i = 0; i < grids[net].Count(); ++i)
            AddFlash(layer, grids[net].Point(i, net) + offset, dcode);
    }
    const TRct<int> strip = pdcoupon::TextStrip();
    AddFlash(layer, strip.GetCenter(), DefineRectAperture(*design, strip));
    AddRectOutline(layer, pdcoupon::Outline(), DefineRoundAperture(*design, pdcoupon::kMaskLine));
}

// Draws one net's copper on a layer according to its usage. The four corner pads come first and
// are drawn for every valid usage, so the connecting holes have a pad even where the net has no
// spans.
void CPDCoupon::DrawNet(CLayer* layer, int layerNumber, int net, int usage)
{
    if (usage == kUsageInvalid || usage < 0)
        return;
    const int pad = DefineSquareAperture(*design, pdcoupon::kConnectPad);
    for (int k = 0; k < 4; ++k)
        AddFlash(layer, pdcoupon::CornerPoint(k, net), pad);
    const tagPDGRID& g = grids[net];
    const auto& list = sets[net];
    // Relies on the usages without pads being numbered from kUsageSignalNoPads upwards; those
    // layers end here with the corner pads only.
    if (list.empty() || usage >= kUsageSignalNoPads || g.Count() == 0)
        return;
    auto pads = [&](const tagPDNETDATA& s) {
        const int dcode = DefineRoundAperture(*design, s.landSize);
        const TPt<int> off = s.Offset(net);
        for (int i = 0; i < g.Count(); ++i)
            AddFlash(layer, g.Point(i, net) + off, dcode);
    };
    // Links grid points along one outer layer. The flag picks the top or the bottom set of links,
    // and both ends carry the span's offset so that the traces meet its pads.
    auto chain = [&](const tagPDNETDATA& s, bool top) {
        const int dcode = DefineRoundAperture(*design, s.traceSize);
        const TPt<int> off = s.Offset(net);
        for (const auto& seg : PdChainSegments(g.rows, g.columns, top))
            AddDraw(layer, g.Point(seg.first, net) + off, g.Point(seg.second, net) + off, dcode);
    };
    if (IsTopConnectUsage(usage)) {
        const tagPDNETDATA& s = list.front();
        pads(s);
        const int lead = DefineRoundAperture(*design, pdcoupon::kLeadIn);
        const int trace = DefineRoundAperture(*design, s.traceSize);
        // Two leads bring the net out to its corner pads, ending at points 0 and rows - 1; with 6
        // rows these are points 0 and 5.
        for (int k = 0; k < 2; ++k) {
            const TPt<int> end = g.Point(k == 0 ? 0 : g.rows - 1, net) + s.Offset(net);
            const TPt<int> second = pdcoupon::CornerPoint(2 + k, net);
            // The lead goes from corner pad k through pad 2 + k, along that pad's height to the
            // bend, then vertically to the height of the grid point and on to the lead end. From
            // there the last piece is drawn at the width of the span's trace.
            const TPt<int> pts[5] = {pdcoupon::CornerPoint(k, net), second, {kPdLeadBendX + k * kPdLeadStep, second.y},
                                     {kPdLeadBendX + k * kPdLeadStep, end.y}, {kPdLeadEndX + k * kPdLeadStep, end.y}};
            AddPolyline(layer, pts, 5, lead);
            AddDraw(layer, pts[4], end, trace);
        }
        chain(s, true);
    } else if (IsBottomConnectUsage(usage)) {
        pads(list.back());
        chain(list.back(), false);
    } else {
        const tagPDNETDATA* a = nullptr;
        const tagPDNETDATA* b = nullptr;
        const int n = GetSpanningDrillSets(layerNumber, net, &a, &b);
        if (IsInnerConnectUsage(usage)) {
            // An inner joint needs the span that ends here and the one that starts here; without
            // both, only the corner pads are drawn.
            if (n != 2)
                return;
            pads(*a);
            pads(*b);
            // Each joint runs from a hole of one span to the matching hole of the other, at the
            // narrower of the two trace widths.
            const int dcode = DefineRoundAperture(*design, std::min(a->traceSize, b->traceSize));
            for (int i = 0; i < g.Count(); ++i)
                AddDraw(layer, g.Point(i, net) + a->Offset(net), g.Point(i, net) + b->Offset(net), dcode);
        } else if (usage == kUsageSignal || usage == kUsagePlane) {
            // The holes only pass through this layer, so they get pads but no traces.
            if (a)
                pads(*a);
            if (b)
                pads(*b);
        }
    }
}

// Fills the net's plane area around what is already on the layer, so DrawNet has to run first. The
// steps are: collect the copper, grow it, subtract it, smooth the rest and drop small pieces.
void CPDCoupon::GeneratePlane(CLayer* layer, int layerNumber, bool hasText, int net, bool padsDrawn)
{
    std::unique_ptr<CZandroPolyList> items = MakePolyList(*layer, PolyListMode{}, false, 0);
    if (!items)
        items = std::make_unique<CZandroPolyList>();
    // Without drawn pads the layer shows no trace of the passing holes, so circles of land size
    // stand in for them. They go only into the keep-out and are not drawn.
    if (!padsDrawn) {
        const tagPDNETDATA* spans[2] = {nullptr, nullptr};
        GetSpanningDrillSets(layerNumber, net, &spans[0], &spans[1]);
        for (const tagPDNETDATA* s : spans)
            if (s)
                for (int i = 0; i < grids[net].Count(); ++i) {
                    std::unique_ptr<CPolygon> c(MakeCirclePolygon(grids[net].Point(i, net) + s->Offset(net), s->landSize));
                    if (auto l = PolygonToPolyList(c.get()))
                        items->Concatenate(l.release());
                }
    }
    std::unique_ptr<CZandroPolyList> keepOut;
    if (!items->IsEmpty()) {
        // A negative size grows a shape and a positive one shrinks it, so this widens the copper
        // by the plane gap.
        keepOut = PdOwned(items->Size(-pdcoupon::kPlaneGrowth, kPdPolyDepth));
        if (!keepOut)
            keepOut = std::make_unique<CZandroPolyList>();
        AddRctPoly(pdcoupon::PlaneKeepOut(), *keepOut);
        if (hasText)
            AddRctPoly(pdcoupon::TextStrip(), *keepOut);
        // The grown shapes may overlap one another and the added rectangles, so they are merged
        // into one outline set before being subtracted.
        keepOut = PdOwned(keepOut->Merge(kPdPolyDepth));
    }
    auto plane = std::make_unique<CZandroPolyList>();
    AddRctPoly(pdcoupon::PlaneArea(net), *plane);
    if (keepOut && !keepOut->IsEmpty())
        plane = PdOwned(plane->Subtract(keepOut.get(), kPdPolyDepth));
    if (!plane)
        return;
    // Shrinking and then growing by the same radius removes necks and slivers up to twice the
    // radius wide; a radius of 5000 clears strips up to 10000. If nothing survives the shrinking,
    // no plane is drawn.
    if (smoothing > 0) {
        auto shrunk = PdOwned(plane->Size(smoothing, kPdPolyDepth));
        if (!shrunk || shrunk->IsEmpty())
            return;
        plane = PdOwned(shrunk->Size(-smoothing, kPdPolyDepth));
        if (!plane)
            return;
    }
    // Smoothing has already removed pieces up to twice its radius across, so this pass matters
    // only for a larger limit.
    if (minFeature > 2 * smoothing) {
        for (auto* node = plane->GetFirst(); node;) {
            // Fetched before the node may be removed, since a removed node can no longer lead to
            // the next one.
            auto* next = plane->GetNext(node);
            const CZandroRect box = node->Obj()->GetBBox();
            // Both sides must be within the limit: with a limit of 8000, a piece of 4000 by 9000
            // stays.
            if (box.Width() <= minFeature && box.Height() <= minFeature) {
                CZandroPoly* p = node->Obj();
                plane->Remove(node);
                delete p;
            }
            node = next;
        }
    }
    AddPolyListToLayer(*plane, *layer, 0, false);
}

// Redraws one signal layer from scratch. An invalid layer number in the reference is skipped, so
// the remaining layers are still drawn.
void CPDCoupon::GenerateSignalLayer(const SCouponLayerInfo& ref)
{
    CLayer* layer = GetLayerIfValid(Layers(), ref.layer);
    if (!layer)
        return;
    ClearLayer(layer);
    bool hasText = false;
    if (layer->Type == LT_TOP) {
        AddFlash(layer, pdcoupon::TopMarker(), DefineRoundAperture(*design, pdcoupon::kMarkerSize));
        hasText = !layerText[1].empty();
        DrawLayerText(layer, layerText[1], false);
    } else if (layer->Type == LT_BOTTOM) {
        // Noted so that GeneratePlane cuts the text strip out of the plane; without text the plane
        // may use that space.
        hasText = !layerText[0].empty();
        DrawLayerText(layer, layerText[0], true);
    }
    // Pads and traces of a net go down before its plane, which takes its keep-out from the layer's
    // contents. Net 2 is drawn first, so Net 1's plane also keeps clear of everything Net 2 has
    // put there.
    for (int net : {0, 1}) {
        const int usage = NetUsage(ref, net);
        DrawNet(layer, ref.layer, net, usage);
        if (IsPlaneUsage(usage))
            GeneratePlane(layer, ref.layer, hasText, net, usage != kUsagePlaneNoPads);
    }
}

// Text that SplitPdLayerText divides is set in two boxes below and above y = 0, the others in the
// whole strip. Bottom text is mirrored.
void CPDCoupon::DrawLayerText(CLayer* layer, const std::string& text, bool mirrored)
{
    const tagPDTEXTPARTS parts = SplitPdLayerText(text);
    const TRct<int> strip = pdcoupon::TextStrip();
    if (!parts.split) {
        DrawTextInBox(layer, parts.whole, strip, mirrored);
        return;
    }
    DrawTextInBox(layer, parts.lower, TRct<int>(strip.x1, strip.y1, strip.x2, 0), mirrored);
    DrawTextInBox(layer, parts.upper, TRct<int>(strip.x1, 0, strip.x2, strip.y2), mirrored);
}

// Only the centre of the box is used: the text is placed there and is not fitted to the box, so
// long text can run past it.
void CPDCoupon::DrawTextInBox(CLayer* layer, const std::string& text, const TRct<int>& box, bool mirrored)
{
    if (text.empty())
        return;
    // The Coupon Setup window reads these settings at opening and its settings dialog edits them.
    AddCouponText(*design, layer, {text}, DefaultRecords().PropagatedDCouponText, 90, mirrored, box.GetCenter());
}

// Redraws the whole coupon; false means that no coupon was drawn.
bool CPDCoupon::Generate()
{
    if (!design)
        return false;
    CLayerTable& t = Layers();
    // Comes before the check, so a coupon that fails shows its error text on the first signal
    // layer instead of an outdated drawing.
    ClearLayers();
    std::string message;
    if (!Check(message)) {
        if (!refs.empty())
            if (CLayer* first = GetLayerIfValid(t, refs.front().layer))
                DrawErrorText(first, message, pdcoupon::Outline());
        return false;
    }
    if (CLayer* mask = t.FindLayerByType(LT_MASK_TOP))
        GenerateMask(mask, true);
    if (CLayer* mask = t.FindLayerByType(LT_MASK_BOT))
        GenerateMask(mask, false);
    if (CLayer* border = GetLayerIfValid(t, design->borderLayer)) {
        ClearLayer(border);
        AddRectOutline(border, pdcoupon::Outline(), DefineRoundAperture(*design, pdcoupon::kBorderLine));
    }
    if (CLayer* thru = GetLayerIfValid(t, thruLayer)) {
        // Cleared before the span holes are added, so hits of a span that uses the thru layer as
        // well are not wiped.
        ClearLayer(thru);
        for (int net : {1, 0})
            for (int k = 0; k < 4; ++k)
                AddDrillHit(thru, pdcoupon::CornerPoint(k, net), pdcoupon::kConnectDrill);
    }
    // The drill layers are not cleared in this loop: both nets may share one, as the default spans
    // do, and clearing it for Net 2 would remove the holes of Net 1.
    for (int net : {1, 0})
        for (const auto& s : sets[net])
            if (CLayer* drill = GetLayerIfValid(t, s.drillLayer))
                for (int i = 0; i < grids[net].Count(); ++i)
                    AddDrillHit(drill, grids[net].Point(i, net) + s.Offset(net), s.toolSize);
    for (const auto& r : refs)
        GenerateSignalLayer(r);
    return true;
}

// ---- stored form --------------------------------------------------------------------------------

// Written whether or not the check passes: the window replaces every coupon's set on OK, so a
// coupon that is still being fixed would otherwise be lost with the design.
pxdb::CReqSet* CPDCoupon::WriteSpec(TList<pxdb::CReqSet*>& reqSets)
{
    pxdb::CReqSetEntry* id = nullptr;
    pxdb::CReqSet* set = BeginStoredSet(reqSets, &id);
    // Without an identity entry there is nothing to fill, and the result, possibly null, goes back
    // as it is.
    if (!set || !id)
        return set;
    const CLayerTable& t = Layers();
    // The property and entry names here must match those in the constructor that reads a stored
    // set, which ignores entry names it does not know.
    AddLayerProperty(*id, t, thruLayer, "Thru Hole Layer");
    AddLengthProperty(*id, maskClearance[1], "Top Solder Mask Clearance");
    AddLengthProperty(*id, maskClearance[0], "Bottom Solder Mask Clearance");
    // An empty text is left out; reading the set back then leaves the text at its initial value.
    if (!layerText[1].empty())
        AddTextProperty(*id, layerText[1], "Top Layer Text");
    if (!layerText[0].empty())
        AddTextProperty(*id, layerText[0], "Bottom Layer Text");
    for (int net : {1, 0}) {
        pxdb::CReqSetEntry& g = *set->AddEntry(pxdb::kReqSetGeneral, StringId(net == 1 ? "Net 1 Grid" : "Net 2 Grid"));
        AddLengthProperty(g, grids[net].pitchX, "Grid X Pitch");
        AddLengthProperty(g, grids[net].pitchY, "Grid Y Pitch");
        AddNumberProperty(g, grids[net].rows, "Grid Rows");
        AddNumberProperty(g, grids[net].columns, "Grid Cols");
    }
    // Written in list order, which the reader keeps and AssignLayerUsages depends on.
    for (const auto& r : refs)
        MakeLayerReferenceEntry(*set, r, t, "Signal Layer Reference", false);
    for (int net : {1, 0})
        for (const auto& s : sets[net]) {
            pxdb::CReqSetEntry& e = *set->AddEntry(
                pxdb::kReqSetGeneral, StringId(net == 1 ? "Net 1 Drill Layer Set" : "Net 2 Drill Layer Set"));
            AddLayerProperty(e, t, s.drillLayer, "Drill Layer");
            AddLayerProperty(e, t, s.startLayer, "Start Layer");
            AddLayerProperty(e, t, s.endLayer, "End Layer");
            AddLengthProperty(e, s.toolSize, "Tool Size");
            AddLengthProperty(e, s.drillOffset, "Drill Offset");
            AddAngleProperty(e, s.angle, "Angle");
            AddLengthProperty(e, s.landSize, "Land Size");
            AddLengthProperty(e, s.traceSize, "Trace Size");
        }
    pxdb::CReqSetEntry& plane = *set->AddEntry(pxdb::kReqSetGeneral, StringId("Plane Values"));
    AddLengthProperty(plane, smoothing, "Plane Smoothing Radius");
    AddLengthProperty(plane, minFeature, "Plane Minimum Feature Size");
    return set;
}

// Tells whether Generate would draw on the layer, so the two must be changed together. It runs the
// full check on each call.
bool CPDCoupon::UsesLayer(int n)
{
    if (!design || !GetLayerIfValid(Layers(), n))
        return false;
    std::string message;
    // A coupon that fails the check draws only its error text, and that goes on the first signal
    // layer.
    if (!Check(message))
        return !refs.empty() && refs.front().layer == n;
    const int type = Layers().GetLayer(n)->Type;
    if (n == thruLayer || n == design->borderLayer || type == LT_MASK_TOP || type == LT_MASK_BOT)
        return true;
    for (int net : {0, 1})
        for (const auto& s : sets[net])
            if (s.drillLayer == n)
                return true;
    // Listed signal layers count even when both nets leave them unused, since Generate clears and
    // redraws each of them.
    for (const auto& r : refs)
        if (r.layer == n)
            return true;
    return false;
}
