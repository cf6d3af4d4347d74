/*
 * Draws a test coupon in which a grid of vias is linked into a chain through four connection
 * layers, with probe tabs, test pads, mask openings, an outline and four drill spans. The
 * dimensions and drill layers sit in m_p and the layers with their usages in m_refs; both are
 * filled either from settings and the layer table or from a stored requirement set. Generate
 * clears the design, runs Check and then draws from these two, so drawing relies on the limits
 * that Check enforces. WriteSpec and the reading constructor must agree on entry and property
 * names. UsesLayer has to follow what Generate draws.
 */
#include "panel/coupons/CitcCoupon.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cmath>
#include <cstdio>

#include "appsvc/CommandSettings.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "libs/polygon/ZandroPoly.h"
#include "fab/ItemPolys.h"
#include "fab/LayerPolys.h"
#include "fab/PolyListLayers.h"
#include "nc/tools/NCToolTable.h"
#include "panel/coupons/CouponDesign.h"
#include "panel/coupons/CouponDraw.h"
#include "panel/coupons/CouponProps.h"
#include "pxdb/stackup/ReqSet.h"
#include <functional>

namespace {

constexpr int kCitcOutlineLine = 2540;  // 0.001 in

// These tables are indexed by span, in the order through, top blind, buried, bottom blind that
// FindDrillLayers also uses for its from and to arrays. The layer and size names are both written
// and read back, so changing one makes existing stored sets lose that value.
const char* const kCitcSpanLayerNames[kCitcSpanCount] = {"Thru Hole Layer", "Top to Top Connect Layer",
                                                     "Top Connect to Bottom Connect Layer",
                                                     "Bottom Connect to Bottom Layer"};
const char* const kCitcSpanSizeNames[kCitcSpanCount] = {"Thru Hole Size", "Top to Top Connect Size",
                                                    "Top Connect to Bottom Connect Size",
                                                    "Bottom Connect to Bottom Size"};
const char* const kCitcSpanRegistry[kCitcSpanCount] = {
    "CITC Thru Drill Size", "CITC Top Signal to Top Inner Drill Size", "CITC Top Inner to Bot Inner Drill Size",
    "CITC Bot Inner to Bot Signal Drill Size"};

// Loads in two passes, because the fallbacks for plane width and coupon size are computed from
// values that the first pass reads.
void LoadCitcDefaults(tagCITCPARAMS& p)
{
    CSettingsSection s("Create Coupon");
    s.Int("CITC Test Area Via Size", p.viaSize)
        .Int("CITC Test Area Clearance", p.viaClearance)
        .Int("CITC Test Area Cols", p.columns)
        .Int("CITC Test Area Rows", p.rows)
        .Int("CITC Test Area Grid Size X", p.pitchX)
        .Int("CITC Test Area Grid Size Y", p.pitchY)
        .Int("CITC Probe Tab Width", p.tabWidth)
        .Int("CITC Probe Tab Height", p.tabHeight)
        .Flag("CITC Test Pad Square", p.squarePads, false)
        .Int("CITC Test Pad Size", p.padSize)
        .Int("CITC Test Grid Size", p.padGrid)
        .Int("CITC Connect Via Size", p.connectVia)
        .Flag("CITC Clip Plane", p.clipPlane, true)
        .Int("CITC Plane Clearance", p.planeClearance)
        .Int("CITC Outer Trace Size", p.outerTrace)
        .Int("CITC Inner Trace Size", p.innerTrace);
    for (int i = 0; i < kCitcSpanCount; ++i)
        s.Int(kCitcSpanRegistry[i], p.drillSize[i]);
    s.Load();
    // Counts from the settings file are bounded like stored ones.
    p.columns = std::clamp(p.columns, 1, kCitcMaxColumns);
    // Columns and rows may still be 1 after this; Check asks for at least 2 columns, so loaded
    // settings can be refused later.
    p.rows = std::clamp(p.rows, 1, kCitcMaxRows);
    p.planeWidth = p.DefaultPlaneWidth();
    // A second section of the same name reads the three derived values, each preset to its
    // computed default, so a setting can override it.
    CSettingsSection w("Create Coupon");
    const TPt<int> size = p.DefaultSize();
    p.width = size.x;
    p.height = size.y;
    w.Int("CITC Plane Width", p.planeWidth).Int("CITC Coupon Width", p.width).Int("CITC Coupon Height", p.height);
    w.Load();
}

int CitcLayerType(const CLayerTable* design, int n)
{
    // A null design or a failed lookup reads as LT_UNDEFINED, so callers can compare types without
    // testing the layer number first.
    const CLayer* l = design ? GetLayerIfValid(*design, n) : nullptr;
    return l ? l->Type : LT_UNDEFINED;
}
int CitcLayerType(const CLayerTable& design, int n) { return CitcLayerType(&design, n); }

bool CitcIsNc(const CLayerTable* design, int n) { return CitcLayerType(design, n) == LT_NC; }

// The lowest and highest layer number that a drill layer set covers, with the layer that holds its
// holes. Span is the difference: a set over layers 1 to 4 has span 3.
struct DrillSpanSet {
    int start = -1;
    int end = -1;
    int nc = -1;
    int Span() const { return end - start; }
};

// Takes out the set of smallest span that the test accepts (the first of equal spans).
bool TakeSmallestSpan(std::vector<DrillSpanSet>& list, const std::function<bool(const DrillSpanSet&)>& accept,
                  DrillSpanSet& out)
{
    // The strict comparison keeps the earlier of two equal spans: for spans 3, 1, 1 the element at
    // index 1 is taken.
    int best = -1;
    for (int i = 0; i < static_cast<int>(list.size()); ++i)
        if (accept(list[i]) && (best < 0 || list[i].Span() < list[best].Span()))
            best = i;
    if (best < 0)
        return false;
    out = list[best];
    // Erasing the chosen set lets a caller loop over the candidates in rising order of span until
    // none is left. When nothing is accepted, out keeps its previous value.
    list.erase(list.begin() + best);
    return true;
}

}  // namespace

// Sets up a new coupon from the settings and the design's signal layers. The order matters: m_refs
// must be filled before FindDrillLayers, which falls back on its first and last elements.
CCITCCoupon::CCITCCoupon(int id, CCouponDesign* design) : CCoupon(id, design, kCouponCitc)
{
    LoadCitcDefaults(m_p);
    if (!design)
        return;
    const CLayerTable& t = Layers();
    for (int n = 0; n < t.GetCount(); ++n)
        if (IsCouponSignalLayerNumber(t, n))
            m_refs.push_back(NewLayerInfo(t, n));
    // With three signal layers or fewer the usages are not assigned, and Check refuses the coupon
    // for the same count.
    if (m_refs.size() <= 3)
        return;
    int connect[4] = {-1, -1, -1, -1};
    FindDrillLayers(connect);
    // Every layer first gets a plain plane or signal usage, then the four connection layers
    // overwrite theirs. A connection layer that is not in m_refs marks nothing, which Check later
    // reports as a missing connection.
    for (auto& ref : m_refs)
        SetLayerUsage(ref, 0, CitcLayerType(t, ref.layer) == LT_PLANE_POS ? kUsagePlane : kUsageSignal);
    const int usages[4] = {kUsageTopSignalConnect, kUsageInnerPlaneConnect, kUsageInnerPlaneConnect,
                           kUsageBottomSignalConnect};
    for (int k = 0; k < 4; ++k)
        for (auto& ref : m_refs)
            if (ref.layer == connect[k]) {
                SetLayerUsage(ref, 0, usages[k]);
                break;
            }
}

CCITCCoupon::CCITCCoupon(CCouponDesign* design, const pxdb::CReqSet& stored) : CCoupon(-1, design, kCouponCitc)
{
    // A pitch that the stored set lacks stays 0, so Check refuses the coupon instead of a default
    // pitch being drawn.
    m_p.width = m_p.height = m_p.pitchX = m_p.pitchY = m_p.tabWidth = m_p.tabHeight = 0;
    const pxdb::CReqSetEntry* identity = ReadIdentity(stored);
    if (!design)
        return;
    const CLayerTable& t = Layers();
    // These helpers build property setters that hold a reference to the field, so each table below
    // writes straight into m_p.
    auto len = [](int& field) { return [&field](const pxdb::CReqSetProperty& p) { field = PropertyToDbUnits(p); }; };
    auto count = [](int& field, int hi) {
        return [&field, hi](const pxdb::CReqSetProperty& p) { field = PropertyToInt(p, 1, hi, 1); };
    };
    auto yes = [](bool& field) { return [&field](const pxdb::CReqSetProperty& p) { field = PropertyIsYes(p); }; };
    ForEachEntry(stored, [&](const pxdb::CReqSetEntry& e) {
        const std::string_view entryName = EntryName(e);
        // The identity entry is recognised by its address, not its name, and carries the coupon
        // size.
        if (&e == identity) {
            ReadProperties(e, {{"Coupon Width", len(m_p.width)}, {"Coupon Height", len(m_p.height)}});
        } else if (entryName == "Test Area") {
            ReadProperties(e, {{"Test Area Cols", count(m_p.columns, kCitcMaxColumns)},
                               {"Test Area Rows", count(m_p.rows, kCitcMaxRows)},
                               {"Test Area Via Size", len(m_p.viaSize)},
                               {"Test Area Clearance", len(m_p.viaClearance)},
                               {"Test Area Horizontal Pitch", len(m_p.pitchX)},
                               {"Test Area Vertical Pitch", len(m_p.pitchY)}});
        } else if (entryName == "Connect Vias") {
            ReadProperties(e, {{"Connect Via Size", len(m_p.connectVia)}});
        } else if (entryName == "Test Pads") {
            ReadProperties(e, {{"Test Pad Size", len(m_p.padSize)},
                               {"Test Pad Square", yes(m_p.squarePads)},
                               {"Test Pad Grid Size", len(m_p.padGrid)}});
        } else if (entryName == "Probe Tabs") {
            ReadProperties(e, {{"Probe Tab Width", len(m_p.tabWidth)}, {"Probe Tab Height", len(m_p.tabHeight)}});
        } else if (entryName == "Trace Sizes") {
            ReadProperties(e, {{"Outer Trace", len(m_p.outerTrace)}, {"Inner Trace", len(m_p.innerTrace)}});
        } else if (entryName == "Plane Settings") {
            ReadProperties(e, {{"Clip Plane", yes(m_p.clipPlane)},
                               {"Plane Width", len(m_p.planeWidth)},
                               {"Plane Clearance", len(m_p.planeClearance)}});
        } else if (entryName == "Drill Data") {
            for (int i = 0; i < kCitcSpanCount; ++i) {
                int& layer = m_p.drillLayer[i];
                ReadProperties(e, {{kCitcSpanLayerNames[i],
                                    [&layer, &t](const pxdb::CReqSetProperty& p) {
                                        layer = FindLayerByPropertyName(t, p);
                                    }},
                                   {kCitcSpanSizeNames[i], len(m_p.drillSize[i])}});
            }
        } else if (entryName == "Layer Reference") {
            // Layer references beyond the limit are dropped; the others keep their stored order,
            // on which IsFirstInnerConnect depends.
            if (m_refs.size() < static_cast<size_t>(kMaxCouponLayerRefs))
                m_refs.push_back(ReadLayerReference(e, t));
        }
    });
    // Runs after the whole set is read, since entries are matched by name and may come in any
    // order.
    m_p.ClampDrills();
}

CCITCCoupon::~CCITCCoupon() = default;

// Fills connect with the top, first inner, second inner and bottom connection layers, and
// m_p.drillLayer with a drill layer for each span. It looks for a top blind, a buried and a bottom
// blind set that meet end to end, and otherwise picks layers by type and position. The caller
// passes connect filled with -1, which means not found yet, and needs a design and a non-empty
// m_refs.
void CCITCCoupon::FindDrillLayers(int connect[4])
{
    CLayerTable* t = design ? &Layers() : nullptr;
    std::vector<DrillSpanSet> topBlind, bottomBlind, buried;
    if (CLayerSetList* sets = t ? t->GetLayerSets() : nullptr) {
        for (int i = 0; i < sets->GetCount(); ++i) {
            const auto* set = dynamic_cast<const CDrillLayerSet*>(sets->GetAt(i));
            // Empty sets must be skipped here, because the minimum and maximum below are
            // dereferenced.
            if (!set || set->kind != LSK_DRILL || set->Members().empty())
                continue;
            DrillSpanSet s;
            s.start = *std::min_element(set->Members().begin(), set->Members().end());
            s.end = *std::max_element(set->Members().begin(), set->Members().end());
            s.nc = set->drillLayer;
            // A set from a top layer to a bottom layer is a through span, and a later one replaces
            // an earlier one. Sets touching one outer side are blind, and the rest count as
            // buried.
            const bool fromTop = CitcLayerType(t, s.start) == LT_TOP;
            const bool toBottom = CitcLayerType(t, s.end) == LT_BOTTOM;
            if (fromTop && toBottom)
                m_p.drillLayer[kCitcThru] = s.nc;
            else if (fromTop)
                topBlind.push_back(s);
            else if (toBottom)
                bottomBlind.push_back(s);
            else
                buried.push_back(s);
        }
    }
    DrillSpanSet top;
    // Starts from the shortest top blind set. With top 0-1, buried 1-4 and bottom 4-5, the chain
    // closes and connect becomes 0, 1, 4, 5.
    while (connect[0] < 0 && TakeSmallestSpan(topBlind, [](const DrillSpanSet&) { return true; }, top)) {
        // Each top set searches its own copy, so buried sets taken out during a failed attempt are
        // available to the next one.
        std::vector<DrillSpanSet> copy = buried;
        int from = top.end;
        DrillSpanSet mid;
        // Each buried set that continues the chain is tried in turn; bounded by the copy's size.
        while (TakeSmallestSpan(copy, [from](const DrillSpanSet& s) { return s.start == from; }, mid)) {
            // The first bottom set that starts where the buried set ends is taken, whatever its
            // span.
            auto bottom = std::find_if(bottomBlind.begin(), bottomBlind.end(),
                                       [&](const DrillSpanSet& s) { return s.start == mid.end; });
            if (bottom != bottomBlind.end()) {
                m_p.drillLayer[kCitcTopBlind] = top.nc;
                m_p.drillLayer[kCitcBuried] = mid.nc;
                m_p.drillLayer[kCitcBottomBlind] = bottom->nc;
                // Setting connect[0] also ends the outer loop; the break leaves just the inner
                // one.
                connect[0] = top.start;
                connect[1] = top.end;
                connect[2] = bottom->start;
                connect[3] = bottom->end;
                break;
            }
            // The search goes on from the end of this buried set. The lambda in the loop condition
            // copies the value afresh on every pass, so it sees the change.
            from = mid.end;
        }
    }
    // A through layer that is not of type NC is replaced by the design's own through drill layer,
    // or by -1 so that the last loop makes one.
    if (!CitcIsNc(t, m_p.drillLayer[kCitcThru])) {
        const int settings = design->thruDrillLayer;
        m_p.drillLayer[kCitcThru] = CitcIsNc(t, settings) ? settings : -1;
    }
    // No chain was found, so the outer layers are chosen by type, or failing that as the first and
    // last signal layers of m_refs.
    if (!t || !t->IsValidLayer(connect[0], false)) {
        const int firstTop = t ? t->FindLayerNumberByType(LT_TOP) : -1;
        const int firstBottom = t ? t->FindLayerNumberByType(LT_BOTTOM) : -1;
        connect[0] = firstTop >= 0 ? firstTop : m_refs.front().layer;
        connect[3] = firstBottom >= 0 ? firstBottom : m_refs.back().layer;
        connect[1] = connect[2] = -1;
        // The first and last signal layers between the outer two become the inner connections.
        // With signal layers 0 to 5 that gives 1 and 4; a single inner layer would be both.
        for (int n = connect[0] + 1; n < connect[3]; ++n)
            if (IsCouponSignalLayerNumber(*t, n)) {
                if (connect[1] < 0)
                    connect[1] = n;
                connect[2] = n;
            }
    }
    // Both arrays follow the span order: through runs from top to bottom, and the other three
    // share the inner layers where they meet. They serve to name a drill layer that has to be
    // made; layers already valid are kept.
    const int from[kCitcSpanCount] = {connect[0], connect[0], connect[1], connect[2]};
    const int to[kCitcSpanCount] = {connect[3], connect[1], connect[2], connect[3]};
    for (int i = 0; i < kCitcSpanCount; ++i)
        if (!t || !t->IsValidLayer(m_p.drillLayer[i], false))
            m_p.drillLayer[i] = MakeDrillLayer(i, from[i], to[i]);
}

// Turns a free layer into an NC layer that uses the design's tool table. Returns -1 without a
// design or a free layer, which Check then reports as an invalid drill layer.
int CCITCCoupon::MakeDrillLayer(int span, int from, int to)
{
    if (!design)
        return -1;
    CLayerTable* t = &Layers();
    CLayer* layer = t->GetFreeLayer(false);
    if (!layer)
        return -1;
    layer->SetType(LT_NC, false);
    layer->SetNCToolTable(&design->Tools());
    char name[64];
    // Layer numbers count from 0 but are shown from 1, so a span from 0 to 5 gets a name ending in
    // 1_6.
    std::snprintf(name, sizeof name, "Drl_%s_%d_%d", CitcSpanKind(span), from + 1, to + 1);
    layer->SetLyrName(name);
    SetDefaultFileName(*layer, layer->GetNumber());
    return layer->GetNumber();
}

// Tells which of the two inner connection layers comes first in m_refs. DrawLayer uses it so that
// just one of them carries the traces to test pads 0 and 1.
bool CCITCCoupon::IsFirstInnerConnect(int layer) const
{
    for (const auto& ref : m_refs)
        if (ref.usage == kUsageInnerSignalConnect || ref.usage == kUsageInnerPlaneConnect)
            return ref.layer == layer;
    return false;
}

// Gathers all problems into one message, so the user sees them together; a shortage of signal
// layers alone returns at once. The coupon is valid exactly when the message stays empty.
bool CCITCCoupon::Check(std::string& message)
{
    message.clear();
    if (m_refs.size() < 4) {
        message = "Insufficient number of signal layers, there must be at least 4 signal layers to construct a CITC "
                  "coupon.";
        return false;
    }
    CLayerTable* t = design ? &Layers() : nullptr;
    char buf[160];
    for (int i = 0; i < kCitcSpanCount; ++i)
        if (!t || !t->IsValidLayer(m_p.drillLayer[i], false)) {
            std::snprintf(buf, sizeof buf, "Drill layer %s is invalid.", CitcSpanName(i));
            AppendMessage(message, buf);
        }
    // In these size tests an equal size passes: a drill of 200 is accepted in a pad of 200, and
    // 201 is refused.
    if (m_p.connectVia < m_p.drillSize[kCitcThru])
        AppendMessage(message, "Thru drill is larger than the connection via.");
    if (m_p.padSize < m_p.drillSize[kCitcThru])
        AppendMessage(message, "Thru drill is larger than the test pad.");
    if (m_p.viaSize < m_p.drillSize[kCitcTopBlind])
        AppendMessage(message, "Top to top connect drill is larger than the test area via.");
    if (m_p.viaSize < m_p.drillSize[kCitcBuried])
        AppendMessage(message, "Top connect to bottom connect drill is larger than the test area via.");
    if (m_p.viaSize < m_p.drillSize[kCitcBottomBlind])
        AppendMessage(message, "Bottom connect to bottom drill is larger than the test area via.");
    int tops = 0, bottoms = 0, inners = 0;
    for (const auto& ref : m_refs) {
        if (!t || !t->IsValidLayer(ref.layer, false)) {
            std::snprintf(buf, sizeof buf, "Invalid signal layer number %d", ref.layer + 1);
            AppendMessage(message, buf);
        }
        // Comparing the count with 2 reports a duplicate once, even when three layers share the
        // usage.
        if (ref.usage == kUsageTopSignalConnect && ++tops == 2)
            AppendMessage(message, "Multiple top connect layers are defined.");
        if (ref.usage == kUsageBottomSignalConnect && ++bottoms == 2)
            AppendMessage(message, "Multiple bottom connect layers are defined.");
        if (ref.usage == kUsageInnerSignalConnect || ref.usage == kUsageInnerPlaneConnect)
            ++inners;
        if (ref.usage == kUsageInvalid) {
            std::snprintf(buf, sizeof buf, "Layer %d has an invalid layer usage.", ref.layer + 1);
            AppendMessage(message, buf);
        }
    }
    if (tops == 0)
        AppendMessage(message, "Top Connect layer is not defined.");
    if (bottoms == 0)
        AppendMessage(message, "Bottom Connect layer is not defined.");
    // Signal and plane connections count together, so one of each is as good as two of a kind.
    // Fewer would break the via chain, and more would leave the inner pair undefined.
    if (inners != 2)
        AppendMessage(message, "Two inner connection layers are required.");
    // Grid counts and pitches that cannot make a grid are refused here, not drawn.
    if (m_p.columns < 2 || m_p.columns > kCitcMaxColumns || m_p.rows < 1 || m_p.rows > kCitcMaxRows)
        AppendMessage(message, "The test area needs 2 to 2000 columns and 1 to 2000 rows.");
    if (m_p.pitchX <= 0 || m_p.pitchY <= 0)
        AppendMessage(message, "The test area pitches must be greater than 0.");
    return message.empty();
}

// ---- drawing ------------------------------------------------------------------------------------

void CCITCCoupon::ConnectViaPad(CLayer* layer)
{
    AddFlash(layer, m_p.ConnectVia(), DefineRoundAperture(*design, m_p.connectVia));
}

// Draws the four test pads, in their chosen shape on the outer layers and as round pads of the
// inner size elsewhere. DrawLayer wires pads 0 and 1 on the first inner connection layer and pads
// 2 and 3 on the top one.
void CCITCCoupon::TestPads(CLayer* layer, bool outer)
{
    int dcode;
    if (!outer)
        dcode = DefineRoundAperture(*design, m_p.InnerPadSize());
    else if (m_p.squarePads)
        dcode = DefineRoundedSquareAperture(*design, m_p.padSize);
    else
        dcode = DefineRoundAperture(*design, m_p.padSize);
    for (int k = 0; k < 4; ++k)
        AddFlash(layer, m_p.TestPad(k), dcode);
}

// Places one tab per row at both ends of the grid; TabLinks later joins them to the first and last
// via columns.
void CCITCCoupon::ProbeTabs(CLayer* layer)
{
    const int dcode = DefineRectAperture(*design, m_p.tabWidth, m_p.tabHeight);
    for (int j = 0; j < m_p.rows; ++j) {
        AddFlash(layer, m_p.ProbeTab(0, j), dcode);
        AddFlash(layer, m_p.ProbeTab(1, j), dcode);
    }
}

// Flashes the vias of the even columns (parity 0), the odd ones (1) or all of them (2), and
// returns the first and last column drawn. For 6 columns and parity 1 these are 1 and 5; both stay
// -1 when no column matches, which the link methods test for.
void CCITCCoupon::GridVias(CLayer* layer, int parity, int& first, int& last)
{
    const int dcode = DefineRoundAperture(*design, m_p.viaSize);
    first = last = -1;
    for (int i = 0; i < m_p.columns; ++i) {
        if (parity != 2 && i % 2 != parity)
            continue;
        if (first < 0)
            first = i;
        last = i;
        for (int j = 0; j < m_p.rows; ++j)
            AddFlash(layer, m_p.GridVia(i, j), dcode);
    }
}

// Joins via columns in pairs that lie step apart, leaving a gap after each pair. With first 1,
// last 7 and step 2, begin true links 1-3 and 5-7, while begin false links 3-5. A pair whose
// second column would pass last is left out.
void CCITCCoupon::RowLinks(CLayer* layer, int step, bool begin, int width, int first, int last)
{
    if (first < 0)
        return;
    const int dcode = DefineRoundAperture(*design, width);
    for (int f = begin ? first : first + step, g = f + step; g <= last; f += 2 * step, g += 2 * step)
        for (int j = 0; j < m_p.rows; ++j)
            AddDraw(layer, m_p.GridVia(f, j), m_p.GridVia(g, j), dcode);
}

// Links rows in pairs within one column, from startRow on. With 4 rows, the top layer starts at 1
// and joins rows 1-2, and the bottom layer starts at 0 and joins 0-1 and 2-3, so the chain turns
// from row to row at alternate ends.
void CCITCCoupon::ColumnLinks(CLayer* layer, int column, int startRow)
{
    if (column < 0)
        return;
    const int dcode = DefineRoundAperture(*design, m_p.outerTrace);
    for (int r = startRow; r + 1 < m_p.rows; r += 2)
        AddDraw(layer, m_p.GridVia(column, r), m_p.GridVia(column, r + 1), dcode);
}

void CCITCCoupon::TabLinks(CLayer* layer, int first, int last)
{
    if (first < 0)
        return;
    const int dcode = DefineRoundAperture(*design, m_p.outerTrace);
    for (int j = 0; j < m_p.rows; ++j) {
        AddDraw(layer, m_p.ProbeTab(0, j), m_p.GridVia(first, j), dcode);
        AddDraw(layer, m_p.ProbeTab(1, j), m_p.GridVia(last, j), dcode);
    }
}

// Draws a trace from a to c with the corner at b rounded by a fillet of twice the trace width.
// When the corner cannot be filleted, the same three points are drawn with a sharp bend.
void CCITCCoupon::FilletedRoute(CLayer* layer, const TPt<int>& a, const TPt<int>& b, const TPt<int>& c)
{
    const int dcode = DefineRoundAperture(*design, m_p.innerTrace);
    TPt<int> start, end, centre;
    bool cw = false;
    if (FilletCorner(a, b, c, 2 * m_p.innerTrace, start, end, centre, cw))
    {
        // Drawn as the two straight runs and the fillet arc between them.
        AddDraw(layer, a, start, dcode);
        layer->AddArc(start, centre, end, cw, dcode, 0, 0, 0, false);
        AddDraw(layer, end, c, dcode);
    } else {
        const TPt<int> pts[3] = {a, b, c};
        AddPolyline(layer, pts, 3, dcode);
    }
}

namespace {

// Where the horizontal through p meets the 45-degree line that leaves q to the left (dx -1) or
// right (dx 1): on that line |x - q.x| = |y - q.y|, so the vertical direction follows from p.
TPt<int> CitcKnee(const TPt<int>& p, const TPt<int>& q, int dx)
{
    // The subtraction is done in 64 bits, as two far apart int coordinates could overflow. For p
    // at (0, 0), q at (500, 200) and dx -1, d is 200 and the knee lies at (300, 0).
    const long long d = std::llabs(static_cast<long long>(p.y) - q.y);
    return {static_cast<int>(std::clamp<long long>(q.x + dx * d, INT_MIN + 1, INT_MAX - 1)), p.y};
}

}  // namespace

// Redraws one referenced layer according to its usage. The usages work together as one chain. For
// 6 columns, a row goes from top column 1 down to the first inner layer, across to column 0, down
// the buried via, back to column 1 on the second inner layer and down to the bottom. There it
// crosses to column 3, climbs the same way and continues on top to column 5.
void CCITCCoupon::DrawLayer(const SCouponLayerInfo& ref)
{
    CLayerTable* t = design ? &Layers() : nullptr;
    if (!t || !t->IsValidLayer(ref.layer, false))
        return;
    CLayer* layer = t->GetLayer(ref.layer);
    ClearLayer(layer);
    int first = -1, last = -1;
    const int ip = DefineRoundAperture(*design, m_p.InnerPadSize());
    switch (ref.usage) {
    case kUsageTopSignalConnect: {
        ConnectViaPad(layer);
        TestPads(layer, true);
        ProbeTabs(layer);
        GridVias(layer, 1, first, last);
        // The top layer skips the first pair and the bottom layer begins with it, so their links
        // alternate. Giving both the same start would short the chain instead of extending it.
        RowLinks(layer, 2, false, m_p.outerTrace, first, last);
        ColumnLinks(layer, first, 1);
        TabLinks(layer, first, last);
        // Without an odd column there is no via to route from; the two columns that Check requires
        // guarantee column 1.
        if (first < 0)
            break;
        const TPt<int> r0 = m_p.RoutePoint(0), r1 = m_p.RoutePoint(1);
        const TPt<int> v0 = m_p.GridVia(first, 0), vn = m_p.GridVia(first, m_p.rows - 1);
        // Leaving the via down (up) and to the left at 45 degrees to the horizontal of the route point.
        FilletedRoute(layer, v0, CitcKnee(r0, v0, -1), r0);
        AddFlash(layer, r0, ip);
        FilletedRoute(layer, vn, CitcKnee(r1, vn, -1), r1);
        AddFlash(layer, r1, ip);
        // The first-column tabs of the first and last rows run to test pads 2 and 3. As those tabs
        // are also joined to the vias routed above, each of these two vias reaches two test pads.
        const TPt<int> t0 = m_p.ProbeTab(0, 0), tn = m_p.ProbeTab(0, m_p.rows - 1);
        FilletedRoute(layer, t0, CitcKnee(t0, m_p.TestPad(2), 1), m_p.TestPad(2));
        FilletedRoute(layer, tn, CitcKnee(tn, m_p.TestPad(3), 1), m_p.TestPad(3));
        break;
    }
    case kUsageBottomSignalConnect:
        ConnectViaPad(layer);
        TestPads(layer, true);
        ProbeTabs(layer);
        GridVias(layer, 1, first, last);
        RowLinks(layer, 2, true, m_p.outerTrace, first, last);
        ColumnLinks(layer, last, 0);
        TabLinks(layer, first, last);
        break;
    case kUsageInnerSignalConnect:
    case kUsageInnerPlaneConnect:
        GridVias(layer, 2, first, last);
        RowLinks(layer, 1, true, m_p.innerTrace, first, last);
        TestPads(layer, false);
        // Continues the routes from the top layer: the through holes at the route points bring
        // them here, and they end at test pads 0 and 1.
        if (IsFirstInnerConnect(ref.layer)) {
            const TPt<int> r0 = m_p.RoutePoint(0), r1 = m_p.RoutePoint(1);
            FilletedRoute(layer, r0, CitcKnee(r0, m_p.TestPad(0), 1), m_p.TestPad(0));
            AddFlash(layer, r0, ip);
            FilletedRoute(layer, r1, CitcKnee(r1, m_p.TestPad(1), 1), m_p.TestPad(1));
            AddFlash(layer, r1, ip);
        }
        // The plane comes last, because it is cut back around the items already on the layer.
        if (ref.usage == kUsageInnerPlaneConnect)
            DrawPlane(layer);
        break;
    case kUsageSignal:
    case kUsagePlane:
        // A signal layer without generated pads stays cleared and empty, which UsesLayer reports
        // as not used.
        if (ref.generatePads) {
            TestPads(layer, false);
            GridVias(layer, 2, first, last);
        }
        if (ref.usage == kUsagePlane)
            DrawPlane(layer);
        break;
    default:
        break;
    }
}

// Fills a closed shape around the via grid, symmetrical about y 0 in its middle part, and keeps it
// clear of what was drawn before.
void CCITCCoupon::DrawPlane(CLayer* layer)
{
    const long long grow = static_cast<long long>(m_p.viaSize) + m_p.viaClearance;
    const TPt<int> lo = m_p.GridVia(0, 0), hi = m_p.GridVia(m_p.columns - 1, m_p.rows - 1);
    // Limiting coordinates to half the int range lets the width x1 - x0 still fit an int, even
    // between the two extremes.
    auto clamp = [](long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN / 2, INT_MAX / 2)); };
    const int x0 = clamp(lo.x - grow), y0 = clamp(lo.y - grow);
    const int x1 = clamp(hi.x + grow), y1 = clamp(hi.y + grow);
    std::vector<TPt<int>> pts;
    // The clipped shape has eight corners, with its middle third reaching out to the coupon edge
    // less the clearance. For a height of 10000 and a clearance of 500 the flat parts lie at 4500
    // and -4500.
    if (m_p.clipPlane) {
        const int b = (x1 - x0) / 3;
        const int d = m_p.height / 2 - m_p.planeClearance;
        pts = {{x0, y0}, {x0 + b, -d}, {x1 - b, -d}, {x1, y0}, {x1, y1}, {x1 - b, d}, {x0 + b, d}, {x0, y1}, {x0, y0}};
    } else {
        // The other shape has six corners and comes to a point halfway along, where it is
        // planeWidth high.
        const int b = (x1 - x0) / 2;
        pts = {{x0, y0}, {x0 + b, -(m_p.planeWidth / 2)}, {x1, y0}, {x1, y1}, {x1 - b, m_p.planeWidth / 2}, {x0, y1},
               {x0, y0}};
    }
    CPolygon outline(pts.data(), static_cast<unsigned>(pts.size()));
    outline.SetFlagBits(POLY_CLOSED, true);
    std::unique_ptr<CZandroPolyList> plane = PolygonToPolyList(&outline);
    if (!plane || plane->IsEmpty())
        return;
    // Clearances are cut around the existing items; when this gives no result, the uncut plane is
    // added.
    std::unique_ptr<CZandroPolyList> result = SubtractSizedItems(*layer, plane.get(), m_p.viaClearance);
    AddPolyListToLayerIfAny(result ? result.get() : plane.get(), layer, 0, false);
    // The connection via and its trace are added after the subtraction, so no gap is cut around
    // them. The trace ends one trace width inside the plane's edge, which joins the two.
    ConnectViaPad(layer);
    AddDraw(layer, m_p.ConnectVia(), {x0 + m_p.innerTrace, 0}, DefineRoundAperture(*design, m_p.innerTrace));
}

// Opens the mask over the connection via, and with one rectangle each over the group of test pads
// and the group of probe tabs. The rectangles start from pad or tab centres, so they are
// normalized in case the corners are reversed and then inflated to cover the outer pads.
void CCITCCoupon::DrawMask(CLayer* layer)
{
    ClearLayer(layer);
    ConnectViaPad(layer);
    TRct<int> pads(m_p.TestPad(0), m_p.TestPad(3));
    pads.Normalize();
    pads.Inflate(m_p.padSize, m_p.padSize);
    AddFlash(layer, pads.GetCenter(), DefineRectAperture(*design, pads.Width(), pads.Height()));
    TRct<int> tabs(m_p.ProbeTab(0, 0), m_p.ProbeTab(1, m_p.rows - 1));
    tabs.Normalize();
    tabs.Inflate(m_p.tabWidth, m_p.tabHeight);
    AddFlash(layer, tabs.GetCenter(), DefineRectAperture(*design, tabs.Width(), tabs.Height()));
}

void CCITCCoupon::DrawDrills(int span)
{
    CLayerTable* t = design ? &Layers() : nullptr;
    if (!t || !t->IsValidLayer(m_p.drillLayer[span], false))
        return;
    CLayer* layer = t->GetLayer(m_p.drillLayer[span]);
    ClearLayer(layer);
    // The tool of the size is found or added in the layer's tool table; without one nothing is drilled.
    const int d = m_p.drillSize[span];
    // Through holes go to the connection via, the four test pads and the two route points, where
    // traces change from the top to the first inner layer.
    if (span == kCitcThru) {
        AddDrillHit(layer, m_p.ConnectVia(), d);
        for (int k = 0; k < 4; ++k)
            AddDrillHit(layer, m_p.TestPad(k), d);
        AddDrillHit(layer, m_p.RoutePoint(0), d);
        AddDrillHit(layer, m_p.RoutePoint(1), d);
        return;
    }
    // Buried holes take the even columns and both blind spans the odd ones: with 6 columns, 0, 2,
    // 4 and 1, 3, 5. This must match the odd columns that the outer layers draw and link, or the
    // chain is broken.
    const int s = span == kCitcBuried ? 0 : 1;
    for (int i = s; i < m_p.columns; i += 2)
        for (int j = 0; j < m_p.rows; ++j)
            AddDrillHit(layer, m_p.GridVia(i, j), d);
}

// Rebuilds the whole coupon from m_p and m_refs, and returns false when there is no design or
// Check refuses the values.
bool CCITCCoupon::Generate()
{
    if (!design)
        return false;
    CLayerTable* t = &Layers();
    // Clearing comes before the check, so a refused coupon shows its error text and no remains of
    // an earlier drawing.
    ClearDesignLayers(*t);
    std::string message;
    if (!Check(message)) {
        if (!m_refs.empty() && t->IsValidLayer(m_refs.front().layer, false))
            DrawErrorText(t->GetLayer(m_refs.front().layer), message, m_p.Outline());
        return false;
    }
    if (CLayer* mask = t->FindLayerByType(LT_MASK_TOP))
        DrawMask(mask);
    if (CLayer* mask = t->FindLayerByType(LT_MASK_BOT))
        DrawMask(mask);
    if (CLayer* border = GetLayerIfValid(*t, design->borderLayer)) {
        ClearLayer(border);
        AddRectOutline(border, m_p.Outline(), DefineRoundAperture(*design, kCitcOutlineLine));
    }
    for (const auto& ref : m_refs)
        DrawLayer(ref);
    for (int i = 0; i < kCitcSpanCount; ++i)
        DrawDrills(i);
    return true;
}

// ---- stored form --------------------------------------------------------------------------------

pxdb::CReqSet* CCITCCoupon::WriteSpec(TList<pxdb::CReqSet*>& reqSets)
{
    pxdb::CReqSetEntry* id = nullptr;
    pxdb::CReqSet* set = BeginStoredSet(reqSets, &id);
    // Without an identity entry the set is returned as it is, null included, and no properties are
    // written.
    if (!set || !id)
        return set;
    AddLengthProperty(*id, m_p.width, "Coupon Width");
    AddLengthProperty(*id, m_p.height, "Coupon Height");
    auto entry = [set](const char* name) -> pxdb::CReqSetEntry& {
        return *set->AddEntry(pxdb::kReqSetGeneral, StringId(name));
    };
    pxdb::CReqSetEntry& area = entry("Test Area");
    AddNumberProperty(area, m_p.columns, "Test Area Cols");
    AddNumberProperty(area, m_p.rows, "Test Area Rows");
    AddLengthProperty(area, m_p.viaSize, "Test Area Via Size");
    AddLengthProperty(area, m_p.viaClearance, "Test Area Clearance");
    AddLengthProperty(area, m_p.pitchX, "Test Area Horizontal Pitch");
    AddLengthProperty(area, m_p.pitchY, "Test Area Vertical Pitch");
    AddLengthProperty(entry("Connect Vias"), m_p.connectVia, "Connect Via Size");
    pxdb::CReqSetEntry& pads = entry("Test Pads");
    AddLengthProperty(pads, m_p.padSize, "Test Pad Size");
    AddYesNoProperty(pads, m_p.squarePads, "Test Pad Square");
    AddLengthProperty(pads, m_p.padGrid, "Test Pad Grid Size");
    pxdb::CReqSetEntry& tabs = entry("Probe Tabs");
    AddLengthProperty(tabs, m_p.tabWidth, "Probe Tab Width");
    AddLengthProperty(tabs, m_p.tabHeight, "Probe Tab Height");
    pxdb::CReqSetEntry& traces = entry("Trace Sizes");
    AddLengthProperty(traces, m_p.outerTrace, "Outer Trace");
    AddLengthProperty(traces, m_p.innerTrace, "Inner Trace");
    pxdb::CReqSetEntry& plane = entry("Plane Settings");
    AddYesNoProperty(plane, m_p.clipPlane, "Clip Plane");
    AddLengthProperty(plane, m_p.planeWidth, "Plane Width");
    AddLengthProperty(plane, m_p.planeClearance, "Plane Clearance");
    pxdb::CReqSetEntry& drills = entry("Drill Data");
    for (int i = 0; i < kCitcSpanCount; ++i) {
        // Drill layers are stored as layer properties and looked up again by name on reading, so
        // they do not depend on the layer keeping its number.
        AddLayerProperty(drills, Layers(), m_p.drillLayer[i], kCitcSpanLayerNames[i]);
        AddLengthProperty(drills, m_p.drillSize[i], kCitcSpanSizeNames[i]);
    }
    // Written in list order, so that the same inner connection layer still comes first when the
    // set is read back.
    for (const auto& ref : m_refs)
        MakeLayerReferenceEntry(*set, ref, Layers(), "Layer Reference", true);
    return set;
}

// Answers whether Generate would draw on layer n, and has to change along with it.
bool CCITCCoupon::UsesLayer(int n)
{
    std::string message;
    // A refused coupon draws nothing but its error text, and that goes on the first referenced
    // layer.
    if (!Check(message))
        return !m_refs.empty() && m_refs.front().layer == n;
    CLayerTable* t = design ? &Layers() : nullptr;
    if (!t || !t->IsValidLayer(n, false))
        return false;
    const int type = t->GetLayer(n)->Type;
    // Mask and border layers are matched by type, not by comparing n with the layer that Generate
    // picks.
    if (type == LT_BORDER || type == LT_MASK_TOP || type == LT_MASK_BOT)
        return true;
    for (int i = 0; i < kCitcSpanCount; ++i)
        if (m_p.drillLayer[i] == n)
            return true;
    // A plain signal layer counts just when it has generated pads; a plane layer counts even
    // without them, since its plane is still drawn.
    for (const auto& ref : m_refs)
        if (ref.layer == n)
            return !(ref.usage == kUsageSignal && !ref.generatePads);
    return false;
}
