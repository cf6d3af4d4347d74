/*
 * Draws a coupon of small and large drilled holes, linked by traces that alternate between a top
 * and a bottom connect layer, and stores and restores its settings. Both constructors build one
 * reference per coupon signal layer and then settle the drill layer, the tool table and the two
 * tool/land pairs; the restoring one lays the saved values over these and repairs them. Generate
 * draws only after Check passes, and pads, drills and plane voids take their positions from the
 * same hole functions, so they line up. The setters clear the drawing and leave it to a later
 * Generate to make it again.
 */
#include "panel/coupons/DCoupon.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/PolyItem.h"
#include "panel/coupons/CouponDesign.h"
#include "panel/coupons/CouponDraw.h"
#include "panel/coupons/CouponProps.h"


namespace {

// An invalid layer number gives false, so callers need no range test of their own.
bool DCouponIsNc(const CLayerTable& t, int n)
{
    const CLayer* l = GetLayerIfValid(t, n);
    return l && l->Type == LT_NC;
}

// A filled polygon of the outline with the voids, without aperture (D-code 0).
bool AddDPlaneWithVoids(CLayer* layer, const TRct<int>& outline, std::vector<std::unique_ptr<CPolygon>> voids)
{
    if (!layer)
        return false;
    // A layer that has no storage yet gets it here; when that fails, nothing is added.
    if (!layer->HasStorage() && !layer->Init(false))
        return false;
    auto poly = std::make_unique<CPolygon>();
    poly->AddCrn(TPt<int>(outline.x1, outline.y1));
    poly->AddCrn(TPt<int>(outline.x1, outline.y2));
    poly->AddCrn(TPt<int>(outline.x2, outline.y2));
    poly->AddCrn(TPt<int>(outline.x2, outline.y1));
    poly->Close(true);
    CDbPoly item(std::move(poly));
    item.SetDCode(0);
    item.SetRaster(true);
    // Each void moves into the item, and null entries are passed over.
    for (auto& v : voids)
        if (v)
            item.AddVoid(std::move(v));
    return layer->AddItem(&item, 2, false, false);
}

}  // namespace

// A new coupon needs at least two signal layers, one for each connect usage. With fewer it stops
// early, leaving the tool table unfilled and the tool/land pairs at their initial values.
CDCoupon::CDCoupon(int id, CCouponDesign* design, int thruLayer) : CCoupon(id, design, kCouponD), m_thruLayer(thruLayer)
{
    BuildReferences();
    if (m_refs.size() <= 1)
        return;
    SetLayerUsage(m_refs.front(), 0, kUsageTopSignalConnect);
    // This loop marks the last layer as signal too; the call after it then turns that one into the
    // bottom connect.
    for (size_t i = 1; i < m_refs.size(); ++i)
        SetLayerUsage(m_refs[i], 0, kUsageSignal);
    SetLayerUsage(m_refs.back(), 0, kUsageBottomSignalConnect);
    if (const CLayerTable* board = Board())
        m_table.LoadTools(*board, m_thruLayer, dcoupon::kMaxTool);
    // The land survey runs only when the drill layer gave at least two tools; otherwise the table
    // is filled with defaults from the size limits.
    if (m_table.GetCount() >= 2)
        SurveyLands();
    else
        m_table.SetDefaults(dcoupon::kMaxSmallLand, dcoupon::kMaxLargeLand, dcoupon::kMaxTool);
    if (m_table.GetCount() > 0) {
        // The first table entry serves as the small pair and the last as the large one. With a
        // single entry both start out equal.
        m_small = *m_table.GetPair(0);
        m_large = *m_table.GetPair(m_table.GetCount() - 1);
    }
}

// References are built from the current layers first and then overwritten by stored ones, so a
// signal layer added since the coupon was stored keeps its default reference.
CDCoupon::CDCoupon(CCouponDesign* design, const pxdb::CReqSet& stored) : CCoupon(-1, design, kCouponD)
{
    const pxdb::CReqSetEntry* identity = ReadIdentity(stored);
    BuildReferences();
    if (!design)
        return;
    const CLayerTable& t = Layers();
    ForEachEntry(stored, [&](const pxdb::CReqSetEntry& e) {
        const std::string_view entryName = EntryName(e);
        if (&e == identity) {
            // The drill layer is stored on the identity entry, not in an entry of its own. It must
            // be known before the tools are loaded further down.
            ReadProperties(e, {{"Thru Hole Layer", [&](const pxdb::CReqSetProperty& p) {
                                    m_thruLayer = FindLayerByPropertyName(t, p);
                                }}});
        } else if (entryName == "Large Drill/Land") {
            m_large = ReadToolLandEntry(e);
        } else if (entryName == "Small Drill/Land") {
            m_small = ReadToolLandEntry(e);
        } else if (entryName == "Layer Reference") {
            const SCouponLayerInfo ref = ReadLayerReference(e, t);
            if (!GetLayerIfValid(t, ref.layer))
                return;
            // A stored reference of a layer that no longer has one is dropped.
            for (auto& mine : m_refs)
                if (mine.layer == ref.layer) {
                    mine = ref;
                    break;
                }
        }
    });
    if (const CLayerTable* board = Board())
        m_table.LoadTools(*board, m_thruLayer, dcoupon::kMaxTool);
    if (!m_refs.empty()) {
        // The usages come first because SurveyLands returns without doing anything unless both
        // connect layers are found.
        EnsureConnectUsages();
        SurveyLands();
    }
    m_table.FindOrAdd(m_large, true);
    m_table.FindOrAdd(m_small, true);
    // Repair what a stored coupon may lack.
    if (!DCouponIsNc(t, m_thruLayer))
        m_thruLayer = design->thruDrillLayer;
    std::string ignored;
    // Only the verdict matters here, so the message is discarded. A failing pair gets the largest
    // land allowed but keeps its tool if that lies between 1 and kMaxTool.
    if (!CheckToolLand(m_large, dcoupon::kMaxLargeLand, ignored)) {
        m_large.land = dcoupon::kMaxLargeLand;
        if (m_large.tool <= 0 || m_large.tool > dcoupon::kMaxTool)
            m_large.tool = dcoupon::kMaxTool - 2 * dcoupon::kTrace;
    }
    if (!CheckToolLand(m_small, dcoupon::kMaxSmallLand, ignored)) {
        m_small.land = dcoupon::kMaxSmallLand;
        // The small land may be below the general tool limit, so the smaller of the two caps the
        // tool. Where the land is the cap, the fallback tool leaves a ring one trace width wide.
        const int cap = std::min(dcoupon::kMaxSmallLand, dcoupon::kMaxTool);
        if (m_small.tool <= 0 || m_small.tool > cap)
            m_small.tool = cap - 2 * dcoupon::kTrace;
    }
    // A second pass can still have work. If the last of three layers was stored as top connect and
    // no bottom existed, the first pass turned it into the bottom connect; this one then makes the
    // first layer the top connect.
    if (m_refs.size() > 1)
        EnsureConnectUsages();
}

CDCoupon::~CDCoupon() = default;

const CLayerTable* CDCoupon::Board() const { return design ? design->board : nullptr; }

// References come out in ascending layer number, which is why the front one serves as the default
// top connect and the back one as the default bottom connect.
void CDCoupon::BuildReferences()
{
    m_refs.clear();
    if (!design)
        return;
    const CLayerTable& t = Layers();
    for (int n = 0; n < t.GetCount(); ++n)
        if (IsCouponSignalLayerNumber(t, n))
            m_refs.push_back(NewLayerInfo(t, n));
}

// Fills in a missing connect usage and leaves one already assigned alone. With a single layer the
// same entry is set twice and ends as bottom connect, so Check then reports the top one as
// undefined.
void CDCoupon::EnsureConnectUsages()
{
    if (m_refs.empty())
        return;
    if (!FindUsage(kUsageTopSignalConnect))
        SetLayerUsage(m_refs.front(), 0, kUsageTopSignalConnect);
    if (!FindUsage(kUsageBottomSignalConnect))
        SetLayerUsage(m_refs.back(), 0, kUsageBottomSignalConnect);
}

// Lands are read from the board, not from the coupon's own layers, so both connect layer numbers
// must be valid there as well. Otherwise the table stays as it was.
void CDCoupon::SurveyLands()
{
    const CLayerTable* board = Board();
    const SCouponLayerInfo* top = FindUsage(kUsageTopSignalConnect);
    const SCouponLayerInfo* bottom = FindUsage(kUsageBottomSignalConnect);
    if (!board || !top || !bottom || !GetLayerIfValid(*board, top->layer) || !GetLayerIfValid(*board, bottom->layer))
        return;
    m_table.DeriveLands(*board, top->layer, bottom->layer, dcoupon::kMaxLargeLand, dcoupon::kMaxTool);
}

// Returns the first match as a pointer into m_refs, which BuildReferences invalidates.
SCouponLayerInfo* CDCoupon::FindUsage(int usage)
{
    for (auto& ref : m_refs)
        if (ref.usage == usage)
            return &ref;
    return nullptr;
}

bool CDCoupon::SetThruLayer(int layer)
{
    if (layer == m_thruLayer)
        return false;
    // Clearing comes before the change, while m_thruLayer still names the layer that holds the old
    // drill hits.
    ClearLayers();
    m_thruLayer = layer;
    m_table.Clear();
    if (const CLayerTable* board = Board())
        m_table.LoadTools(*board, layer, dcoupon::kMaxTool);
    SurveyLands();
    // The table now holds the new layer's tools only, so the pairs in use are put back if they are
    // not among them.
    m_table.FindOrAdd(m_large, true);
    m_table.FindOrAdd(m_small, true);
    return true;
}

// A null or equal value returns false and leaves the drawing alone. True means the layers were
// cleared and the coupon has to be generated again.
bool CDCoupon::SetToolLand(SToolLand& pair, const SToolLand* value)
{
    if (!value || (value->tool == pair.tool && value->land == pair.land))
        return false;
    ClearLayers();
    pair = *value;
    return true;
}

// Collects every problem instead of stopping at the first, and passes only when the message stays
// empty. Layer numbers in the texts count from 1, so internal layer 0 reads as 1.
bool CDCoupon::Check(std::string& message)
{
    message.clear();
    char buf[160];
    // Without a design this stays null, and the drill layer and each reference are then reported
    // as invalid.
    const CLayerTable* t = design ? &Layers() : nullptr;
    if (!t || !GetLayerIfValid(*t, m_thruLayer)) {
        std::snprintf(buf, sizeof buf, "Drill layer %d is invalid.", m_thruLayer + 1);
        AppendMessage(message, buf);
    }
    std::string pairMessage;
    if (!CheckToolLand(m_small, dcoupon::kMaxSmallLand, pairMessage))
        AppendMessage(message, "Small Tool/Land is invalid: " + pairMessage);
    if (!CheckToolLand(m_large, dcoupon::kMaxLargeLand, pairMessage))
        AppendMessage(message, "Large Tool/Land is invalid: " + pairMessage);
    int tops = 0, bottoms = 0;
    for (const auto& ref : m_refs) {
        if (!t || !GetLayerIfValid(*t, ref.layer)) {
            std::snprintf(buf, sizeof buf, "Invalid signal layer number %d", ref.layer + 1);
            AppendMessage(message, buf);
        }
        // Comparing with exactly 2 reports duplicates once, even when three layers are marked as
        // top connect.
        if (ref.usage == kUsageTopSignalConnect && ++tops == 2)
            AppendMessage(message, "Multiple top connect layers are defined.");
        if (ref.usage == kUsageBottomSignalConnect && ++bottoms == 2)
            AppendMessage(message, "Multiple bottom connect layers are defined.");
        if (ref.usage == kUsageInvalid) {
            std::snprintf(buf, sizeof buf, "Layer %d has an invalid layer usage.", ref.layer + 1);
            AppendMessage(message, buf);
        }
    }
    if (tops == 0)
        AppendMessage(message, "Top Connect layer is not defined.");
    if (bottoms == 0)
        AppendMessage(message, "Bottom Connect layer is not defined.");
    return message.empty();
}

// Needs a design, because the apertures are defined in it. Lands are flashed at all small and
// large holes; probe pads are added only on request, as inner layers do without them.
void CDCoupon::DrawPads(CLayer* layer, bool probePads)
{
    const int small = DefineRoundAperture(*design, m_small.land);
    const int large = DefineRoundAperture(*design, m_large.land);
    for (int i = 0; i < dcoupon::kSmallHoles; ++i)
        AddFlash(layer, dcoupon::SmallHoleAt(i), small);
    for (int i = 0; i < dcoupon::kLargeHoles; ++i)
        AddFlash(layer, dcoupon::LargeHoleAt(i), large);
    if (!probePads)
        return;
    const int probe = DefineSquareAperture(*design, dcoupon::kProbePad);
    for (int i = 0; i < dcoupon::kProbePads; ++i)
        AddFlash(layer, dcoupon::ProbePadAt(i), probe);
}

void CDCoupon::DrawPattern(const SCouponLayerInfo& ref)
{
    CLayer* layer = GetLayerIfValid(Layers(), ref.layer);
    if (!layer)
        return;
    // The layer is emptied before its usage is looked at, so a signal layer without pads ends up
    // blank rather than keeping an earlier pattern.
    ClearLayer(layer);
    const int trace = DefineRoundAperture(*design, dcoupon::kTrace);
    switch (ref.usage) {
    case kUsageTopSignalConnect: {
        DrawPads(layer, true);
        // Probe rows 0 and 1 lead to the large holes at the start of rows 0 and 3, probe rows 2
        // and 3 to the small ones. DrawDrills pairs its tools with the probe rows in the same way.
        const TPt<int> ends[dcoupon::kRows] = {dcoupon::LargeHole(0, 0), dcoupon::LargeHole(0, 3), dcoupon::SmallHole(0, 0), dcoupon::SmallHole(0, 3)};
        for (int r = 0; r < dcoupon::kRows; ++r) {
            const TPt<int> q1 = dcoupon::ProbePad(1, r);
            // The trace joins both pads of a probe row, runs level to kRouteX, turns there to the
            // height of the target hole and runs level into it.
            const TPt<int> pts[5] = {dcoupon::ProbePad(0, r), q1, {dcoupon::kRouteX, q1.y}, {dcoupon::kRouteX, ends[r].y}, ends[r]};
            AddPolyline(layer, pts, 5, trace);
        }
        for (int row = 0; row < dcoupon::kRows; ++row) {
            // Outer rows link columns 1-2, 3-4 and so on, inner rows 0-1, 2-3. With the bottom
            // links the path runs from hole (0,0) below to (0,1), on top to (1,1), below to (1,0)
            // and on top to (2,0). Changing the start on one side only would break this chain.
            const int start = row == 0 || row == 3 ? 2 : 1;
            for (int c = start; c < dcoupon::kLargeHoles / dcoupon::kRows; c += 2)
                AddDraw(layer, dcoupon::LargeHole(c - 1, row), dcoupon::LargeHole(c, row), trace);
            for (int c = start; c < dcoupon::kSmallHoles / dcoupon::kRows; c += 2)
                AddDraw(layer, dcoupon::SmallHole(c - 1, row), dcoupon::SmallHole(c, row), trace);
        }
        break;
    }
    case kUsageBottomSignalConnect:
        DrawPads(layer, true);
        // Joins rows 0 and 1, and rows 2 and 3, in every column; these are the halves of the chain
        // that the top connect layer leaves open.
        for (int c = 0; c < dcoupon::kLargeHoles / dcoupon::kRows; ++c) {
            AddDraw(layer, dcoupon::LargeHole(c, 0), dcoupon::LargeHole(c, 1), trace);
            AddDraw(layer, dcoupon::LargeHole(c, 2), dcoupon::LargeHole(c, 3), trace);
        }
        for (int c = 0; c < dcoupon::kSmallHoles / dcoupon::kRows; ++c) {
            AddDraw(layer, dcoupon::SmallHole(c, 0), dcoupon::SmallHole(c, 1), trace);
            AddDraw(layer, dcoupon::SmallHole(c, 2), dcoupon::SmallHole(c, 3), trace);
        }
        break;
    case kUsageSignal:
        if (ref.generatePads)
            DrawPads(layer, false);
        break;
    case kUsagePlane: {
        if (ref.generatePads)
            DrawPads(layer, false);
        // Every drilled position gets a void, the probe pads included: they have no pad on this
        // layer, but DrawDrills puts holes through them.
        std::vector<std::unique_ptr<CPolygon>> voids;
        for (int i = 0; i < dcoupon::kSmallHoles; ++i)
            voids.emplace_back(MakeCirclePolygon(dcoupon::SmallHoleAt(i), dcoupon::kSmallClearance));
        for (int i = 0; i < dcoupon::kLargeHoles; ++i)
            voids.emplace_back(MakeCirclePolygon(dcoupon::LargeHoleAt(i), dcoupon::kLargeClearance));
        for (int i = 0; i < dcoupon::kProbePads; ++i)
            voids.emplace_back(MakeSquarePolygon(dcoupon::ProbePadAt(i), dcoupon::kProbeClearance));
        AddDPlaneWithVoids(layer, dcoupon::Outline(), std::move(voids));
        break;
    }
    default:
        break;
    }
}

void CDCoupon::DrawDrills()
{
    CLayer* layer = GetLayerIfValid(Layers(), m_thruLayer);
    if (!layer)
        return;
    ClearLayer(layer);
    // A layer that is not a drill layer or has no tool table stays cleared and receives no hits.
    if (layer->Type != LT_NC || !layer->GetNCToolTable())
        return;
    for (int i = 0; i < dcoupon::kSmallHoles; ++i)
        AddDrillHit(layer, dcoupon::SmallHoleAt(i), m_small.tool);
    for (int i = 0; i < dcoupon::kLargeHoles; ++i)
        AddDrillHit(layer, dcoupon::LargeHoleAt(i), m_large.tool);
    // The probe pads of the small chain (rows 2, 3) get the small drill, those of the large one the large.
    for (int c = 0; c < 2; ++c) {
        AddDrillHit(layer, dcoupon::ProbePad(c, 2), m_small.tool);
        AddDrillHit(layer, dcoupon::ProbePad(c, 3), m_small.tool);
        AddDrillHit(layer, dcoupon::ProbePad(c, 0), m_large.tool);
        AddDrillHit(layer, dcoupon::ProbePad(c, 1), m_large.tool);
    }
}

bool CDCoupon::Generate()
{
    if (!design)
        return false;
    CLayerTable& t = Layers();
    ClearLayers();
    std::string message;
    if (!Check(message)) {
        // On failure the old drawing is already gone, and the first signal layer shows the
        // messages in its place. UsesLayer relies on this choice of layer.
        if (!m_refs.empty())
            if (CLayer* first = GetLayerIfValid(t, m_refs.front().layer))
                DrawErrorText(first, message, dcoupon::Outline());
        return false;
    }
    for (int type : {LT_MASK_TOP, LT_MASK_BOT})
        if (CLayer* mask = t.FindLayerByType(type)) {
            ClearLayer(mask);
            DrawPads(mask, true);
        }
    if (CLayer* border = GetLayerIfValid(t, design->borderLayer)) {
        ClearLayer(border);
        AddRectOutline(border, dcoupon::Outline(), DefineRoundAperture(*design, dcoupon::kOutlineLine));
    }
    DrawDrills();
    for (const auto& ref : m_refs)
        DrawPattern(ref);
    return true;
}

// Redraws one layer without running Check or touching the drills, masks and border.
void CDCoupon::GenerateLayer(const SCouponLayerInfo& ref) { DrawPattern(ref); }

// The entry names here must match those the restoring constructor compares with, or the values are
// ignored when read back. Without an identity entry the set is returned as it is.
pxdb::CReqSet* CDCoupon::WriteSpec(TList<pxdb::CReqSet*>& reqSets)
{
    pxdb::CReqSetEntry* id = nullptr;
    pxdb::CReqSet* set = BeginStoredSet(reqSets, &id);
    if (!set || !id)
        return set;
    AddLayerProperty(*id, Layers(), m_thruLayer, "Thru Hole Layer");
    MakeToolLandEntry(*set, m_large, "Large Drill/Land");
    MakeToolLandEntry(*set, m_small, "Small Drill/Land");
    for (const auto& ref : m_refs)
        MakeLayerReferenceEntry(*set, ref, Layers(), "Layer Reference", true);
    return set;
}

bool CDCoupon::UsesLayer(int n)
{
    std::string message;
    // An invalid coupon shows only its error text, so just the first signal layer counts as used.
    if (!Check(message))
        return !m_refs.empty() && m_refs.front().layer == n;
    if (n == m_thruLayer)
        return true;
    for (const auto& ref : m_refs)
        if (ref.layer == n)
            return !(ref.usage == kUsageSignal && !ref.generatePads);
    return false;
}
