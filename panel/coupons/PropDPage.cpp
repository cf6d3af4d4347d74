/*
 * Backs the propagated D coupon's page and its dialogs, turning the coupon's layer references,
 * drill sets and grids into cell texts and bars and writing edits back. The page model edits the
 * coupon in place: a row or set index is resolved first, a change that alters nothing returns
 * false, and an accepted one asks the host to redraw the preview. Changes that affect which layers
 * a set spans go through UpdateNets before that redraw. The add and settings dialogs hold their
 * input as texts, which are parsed and checked on OK. Net 1 and Top sit at index 1 of the coupon's
 * arrays but at index 0 of the settings dialog's, so indexes cross whenever values move between
 * the two.
 */
#include "panel/coupons/PropDPage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "appsvc/CommandSettings.h"
#include "appsvc/LogList.h"
#include "appsvc/Units.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerText.h"
#include "panel/coupons/Coupon.h"
#include "panel/coupons/CouponDesign.h"
#include "panel/coupons/PropDCoupon.h"

namespace {

// Caps the trace size a new set starts with. It is not a limit on input: the add dialog accepts a
// trace up to the land size.
constexpr int kMaxTrace = 25400;  // 0.010

// The coupon keeps Net 1 in slot 1 and usage2, Net 2 in slot 0 and usage.
int Slot(int net) { return net == 1 ? 1 : 0; }
// Must pair nets with fields the same way as Slot, or a usage would be read from one net and
// written to the other.
int NetUsage(const SCouponLayerInfo& r, int net) { return net == 1 ? r.usage2 : r.usage; }
void SetNetUsage(SCouponLayerInfo& r, int net, int usage) { SetLayerUsage(r, Slot(net), usage); }

// Gives a stale or unset layer number a visible text, so list cells can be filled without checking
// the number first.
std::string LayerNameOrInvalid(const CLayerTable& t, int n)
{
    const CLayer* l = GetLayerIfValid(t, n);
    return l ? l->LyrName : std::string("<Invalid>");
}

// Degrees as typed, to thousandths; an empty text keeps the angle.
bool ParseAngleText(const std::string& text, tagPDNETDATA& set)
{
    // Without this test strtod would turn an empty text into 0 and overwrite the angle.
    if (TrimmedText(text).empty())
        return false;
    // The set keeps its angle in thousandths of a degree: "45" becomes 45000, and "450" becomes
    // 450000, which folds to 90000. Text with no leading number gives 0, and so does an infinite
    // or NaN value. fmod keeps the sign, so "-90" is passed on as -90000.
    const double v = std::strtod(text.c_str(), nullptr) * 1000.0;
    // Whole turns are dropped first so that any typed number stays inside the int range.
    const double folded = std::isfinite(v) ? std::fmod(std::round(v), 360000.0) : 0.0;
    return set.SetAngle(static_cast<int>(folded));
}

}  // namespace

// Splits the cell into K + 1 equal columns, one more than the net has inner connect layers, and
// puts the row's first span in column k and the second in column k + 1. Spans therefore step one
// column to the right below each connect layer.
std::vector<SPdSpanBar> PdSpanBars(int width, int n, int K, int k, bool innerConnect)
{
    std::vector<SPdSpanBar> bars;
    // A negative K is refused because K = -1 would make the divisor below zero.
    if (n <= 0 || width <= 1 || K < 0)
        return bars;
    // For width 101, K 1, k 0 and n 2, w is 50 and h is (50 - 5) / 2 = 22. The centres fall at 26
    // and 76, giving bars 4 to 48 and 54 to 98; the tenth of w that is left out forms the gap
    // between them.
    const int w = (width - 1) / (K + 1);
    const int h = (w - w / 10) / 2;
    int centre[2] = {0, 0};
    for (int i = 0; i < n && i < 2; ++i) {
        centre[i] = 1 + (k + i) * w + w / 2;
        bars.push_back({centre[i] - h, centre[i] + h, false});
    }
    // The joint runs from centre to centre, 26 to 76 in the numbers above, and needs both spans,
    // since with one the second centre would still be 0.
    if (innerConnect && n == 2)
        bars.push_back({centre[0], centre[1], true});
    return bars;
}

CPDPageModel::CPDPageModel(CCouponDesign& design, CPDCoupon& coupon, ICouponPageHost& host)
    : m_design(design), m_coupon(coupon), m_host(host)
{
}

const std::vector<std::string>& CPDPageModel::LayerHeads() const
{
    // Built once and shared by every page, which is why a reference can be returned.
    static const std::vector<std::string> heads = {"Layer", "Net 1\nUsage", "Net 1", "Net 2\nUsage", "Net 2"};
    return heads;
}

const std::vector<std::string>& CPDPageModel::NetHeads() const
{
    static const std::vector<std::string> heads = {"Layer", "Start", "End", "Tool", "Offset", "Angle", "Land", "Trace"};
    return heads;
}

std::string CPDPageModel::ThruHoleText() const
{
    const CLayer* l = GetLayerIfValid(m_design.Layers(), m_coupon.thruLayer);
    return "Thru Hole: " + (l ? l->LyrName : std::string("<Not Set>"));
}

// Translates a visible row to an index in refs by counting valid layers only. With refs valid,
// invalid, valid, row 1 gives index 2. Returns -1 for a negative row or one past the last, and
// callers must test that before indexing.
int CPDPageModel::RefIndex(int row) const
{
    if (row < 0)
        return -1;
    int seen = 0;
    // The order of the test matters: seen advances only when the layer is valid, because && stops
    // before the increment otherwise.
    for (size_t i = 0; i < m_coupon.refs.size(); ++i)
        if (GetLayerIfValid(m_design.Layers(), m_coupon.refs[i].layer) && seen++ == row)
            return static_cast<int>(i);
    return -1;
}

// Counts with the same validity test as RefIndex, so that rows 0 to count - 1 all resolve.
int CPDPageModel::LayerRowCount() const
{
    int n = 0;
    for (const auto& r : m_coupon.refs)
        n += GetLayerIfValid(m_design.Layers(), r.layer) ? 1 : 0;
    return n;
}

std::string CPDPageModel::LayerCellText(int row, int column) const
{
    const int i = RefIndex(row);
    if (i < 0)
        return {};
    const SCouponLayerInfo& r = m_coupon.refs[static_cast<size_t>(i)];
    // Columns 2 and 4 have no text and fall to the default; SpanBars supplies what is drawn for a
    // net's spans.
    switch (column) {
    case 0: return LayerNameOrInvalid(m_design.Layers(), r.layer);
    case 1: return CouponUsageName(NetUsage(r, 1));
    case 3: return CouponUsageName(NetUsage(r, 2));
    default: return {};
    }
}

// Offers the usages that ChooseUsage can accept for the row. Top and bottom connect layers may
// only switch between signal and plane, while changing between inner connect and plain usages is
// offered only where two spans of the net meet.
std::vector<int> CPDPageModel::UsageChoices(int row, int net) const
{
    const int i = RefIndex(row);
    if (i < 0)
        return {};
    const SCouponLayerInfo& r = m_coupon.refs[static_cast<size_t>(i)];
    const int u = NetUsage(r, net);
    // An unused layer, or a value outside the known usages, has nothing to switch to.
    if (u == kUsageUnused || u < 0 || u >= kUsageUnused)
        return {};
    const tagPDNETDATA *a = nullptr, *b = nullptr;
    const bool two = m_coupon.GetSpanningDrillSets(r.layer, net, &a, &b) == 2;
    const std::vector<int> plain = {kUsageSignal, kUsageSignalNoPads, kUsagePlane, kUsagePlaneNoPads};
    const std::vector<int> inner = {kUsageInnerSignalConnect, kUsageInnerPlaneConnect};
    std::vector<int> out;
    if (IsTopConnectUsage(u))
        return {kUsageTopSignalConnect, kUsageTopPlaneConnect};
    if (IsBottomConnectUsage(u))
        return {kUsageBottomSignalConnect, kUsageBottomPlaneConnect};
    if (IsInnerConnectUsage(u)) {
        out = inner;
        // The row's own kind comes first in the list, and the other kind is appended after it.
        if (two)
            out.insert(out.end(), plain.begin(), plain.end());
        return out;
    }
    out = plain;
    if (two)
        out.insert(out.end(), inner.begin(), inner.end());
    return out;
}

// Sets a row's usage and, when that moves the connection between two spans, adjusts the other
// layers of the same net so that the overlap keeps its connect layer. Returns false without
// touching anything when the usage is the same or the change is not allowed.
bool CPDPageModel::ChooseUsage(int row, int net, int usage)
{
    const int i = RefIndex(row);
    if (i < 0)
        return false;
    SCouponLayerInfo& r = m_coupon.refs[static_cast<size_t>(i)];
    const int old = NetUsage(r, net);
    if (old == usage)
        return false;
    // Compatible usages skip all of this and are simply stored. The others add or remove an inner
    // connection, which has meaning only where exactly two drill sets span the layer.
    if (!AreUsagesCompatible(old, usage)) {
        const tagPDNETDATA *s1 = nullptr, *s2 = nullptr;
        if (m_coupon.GetSpanningDrillSets(r.layer, net, &s1, &s2) != 2)
            return false;
        if (IsInnerConnectUsage(usage)) {
            // One inner connect layer per pair of spans: the others in the overlap give it up.
            const int lo = std::max(s1->startLayer, s2->startLayer), hi = std::min(s1->endLayer, s2->endLayer);
            for (auto& o : m_coupon.refs)
                if (o.layer >= lo && o.layer <= hi && IsInnerConnectUsage(NetUsage(o, net)))
                    SetNetUsage(o, net, NetUsage(o, net) == kUsageInnerPlaneConnect ? kUsagePlane : kUsageSignal);
        } else if (IsNonConnectUsage(usage) && IsInnerConnectUsage(old)) {
            // Removing the connection hands it to the last layer of the overlap, or to the one
            // before when this row is that last layer. With spans 1 to 4 and 3 to 6, clearing
            // layer 3 makes layer 4 the connect layer, and clearing layer 4 makes it layer 3.
            int target = std::min(s1->endLayer, s2->endLayer);
            if (target == r.layer)
                --target;
            if (SCouponLayerInfo* o = m_coupon.FindLayerInfo(target))
                SetNetUsage(*o, net, IsPlaneUsage(NetUsage(*o, net)) ? kUsageInnerPlaneConnect : kUsageInnerSignalConnect);
        } else {
            return false;
        }
    }
    // Written after the other layers, so the loop above cannot demote the row that was just
    // chosen.
    SetNetUsage(r, net, usage);
    m_host.RedrawPreview(true);
    return true;
}

std::vector<SPdSpanBar> CPDPageModel::SpanBars(int row, int net, int width) const
{
    const int i = RefIndex(row);
    if (i < 0)
        return {};
    const SCouponLayerInfo& r = m_coupon.refs[static_cast<size_t>(i)];
    const tagPDNETDATA *a = nullptr, *b = nullptr;
    const int n = m_coupon.GetSpanningDrillSets(r.layer, net, &a, &b);
    int K = 0, k = 0;
    // Both j and i index refs, not visible rows. K counts the net's inner connect layers in the
    // whole list and k those stored before this row, so the columns follow the order of refs.
    for (size_t j = 0; j < m_coupon.refs.size(); ++j)
        if (IsInnerConnectUsage(NetUsage(m_coupon.refs[j], net))) {
            ++K;
            k += j < static_cast<size_t>(i) ? 1 : 0;
        }
    return PdSpanBars(width, n, K, k, IsInnerConnectUsage(NetUsage(r, net)));
}

// Hands out the coupon's own vector, not a copy. A caller that changes it gets neither the
// UpdateNets call nor the redraw that AddSet makes.
std::vector<tagPDNETDATA>& CPDPageModel::Sets(int net) { return m_coupon.sets[Slot(net)]; }

int CPDPageModel::SetCount(int net) const { return static_cast<int>(m_coupon.sets[Slot(net)].size()); }

std::string CPDPageModel::NetCellText(int net, int set, int column) const
{
    const auto& sets = m_coupon.sets[Slot(net)];
    if (set < 0 || set >= static_cast<int>(sets.size()))
        return {};
    const tagPDNETDATA& s = sets[static_cast<size_t>(set)];
    const CLayerTable& t = m_design.Layers();
    char buf[40];
    switch (column) {
    case 0: return LayerNameOrInvalid(t, s.drillLayer);
    case 1: return LayerNameOrInvalid(t, s.startLayer);
    case 2: return LayerNameOrInvalid(t, s.endLayer);
    case 3: return FormatCoord(s.toolSize);
    case 4: return FormatCoord(s.drillOffset);
    // Thousandths back to degrees, without trailing zeros: 45000 shows as "45" and 22500 as
    // "22.5".
    case 5: std::snprintf(buf, sizeof buf, "%g", s.angle / 1000.0); return buf;
    case 6: return FormatCoord(s.landSize);
    case 7: return FormatCoord(s.traceSize);
    default: return {};
    }
}

// Lists names in the same order as the layer rows. ChooseLayer takes one of these names back and
// looks it up in the layer table.
std::vector<std::string> CPDPageModel::LayerNames() const
{
    std::vector<std::string> names;
    for (const auto& r : m_coupon.refs)
        if (const CLayer* l = GetLayerIfValid(m_design.Layers(), r.layer))
            names.push_back(l->LyrName);
    return names;
}

bool CPDPageModel::ChooseLayer(int net, int set, int column, const std::string& name)
{
    auto& sets = m_coupon.sets[Slot(net)];
    if (set < 0 || set >= static_cast<int>(sets.size()) || (column != 1 && column != 2))
        return false;
    const CLayerTable& t = m_design.Layers();
    int found = -1;
    // The search stops at the first match, so if two valid layers share a name the lower number is
    // taken.
    for (int n = 0; n < t.GetCount() && found < 0; ++n)
        if (const CLayer* l = GetLayerIfValid(t, n); l && l->LyrName == name)
            found = n;
    if (found < 0)
        return false;
    // A reference into the set itself, so the assignment below changes the coupon directly.
    int& slot = column == 1 ? sets[static_cast<size_t>(set)].startLayer : sets[static_cast<size_t>(set)].endLayer;
    if (slot == found)
        return false;
    slot = found;
    // The set now spans other layers, so the nets are brought up to date before the preview is
    // drawn from them.
    m_coupon.UpdateNets();
    m_host.RedrawPreview(true);
    return true;
}

bool CPDPageModel::CommitNumber(int net, int set, int column, const std::string& text)
{
    auto& sets = m_coupon.sets[Slot(net)];
    if (set < 0 || set >= static_cast<int>(sets.size()))
        return false;
    tagPDNETDATA& s = sets[static_cast<size_t>(set)];
    // The parse results are ignored; comparing the whole set with this copy decides whether
    // anything changed. Typing the same value in another form therefore causes no redraw.
    const tagPDNETDATA before = s;
    switch (column) {
    case 3: ParseLengthText(text, s.toolSize); break;
    case 4: ParseLengthText(text, s.drillOffset); break;
    case 5: ParseAngleText(text, s); break;
    case 6: ParseLengthText(text, s.landSize); break;
    case 7: ParseLengthText(text, s.traceSize); break;
    default: return false;
    }
    if (s == before)
        return false;
    m_host.RedrawPreview(true);
    return true;
}

void CPDPageModel::AddSet(int net, const tagPDNETDATA& set)
{
    m_coupon.sets[Slot(net)].push_back(set);
    m_coupon.UpdateNets();
    m_host.RedrawPreview(true);
}

// ---- "Add Net Layer Set" ------------------------------------------------------------------------

CPDNetDataDlgModel::CPDNetDataDlgModel(CCouponDesign& design) : name("<NOT SET>"), m_design(design)
{
    const CLayerTable& t = m_design.Layers();
    for (int n = 0; n < t.GetCount(); ++n)
        if (IsCouponSignalLayerNumber(t, n)) {
            // The start is taken once, while it is still negative, whereas the end is overwritten
            // by each later signal layer and so finishes on the last one.
            if (set.startLayer < 0)
                set.startLayer = n;
            set.endLayer = n;
        }
    // With no usable end layer the name stays "<NOT SET>", which Ok refuses until a name is given.
    if (!GetLayerIfValid(t, set.endLayer))
        return;
    startText = t.GetLayer(set.startLayer)->LyrName;
    endText = t.GetLayer(set.endLayer)->LyrName;
    DeriveName();
    // Order matters, as each size builds on the ones before it. The tool is half the limit,
    // rounded up; a tool of 100000 would give a land of 200000 if the land limit allows it, a
    // trace of 25400 and an offset of 25400 + 150000 = 175400.
    set.toolSize = (pdcoupon::kMaxTool + 1) / 2;
    set.landSize = std::min(pdcoupon::kMaxLand, 2 * set.toolSize);
    set.traceSize = std::min(kMaxTrace, set.toolSize);
    set.drillOffset = set.traceSize + (set.toolSize + set.landSize) / 2;
    toolText = FormatCoord(set.toolSize);
    landText = FormatCoord(set.landSize);
    traceText = FormatCoord(set.traceSize);
    offsetText = FormatCoord(set.drillOffset);
    angleText = "45";
}

void CPDNetDataDlgModel::DeriveName() { name = "D_" + startText + "-" + endText; }

// An invalid layer is ignored and leaves number, text and name as they were. Number and text must
// change together, because the name is built from the text while the set stores the number.
void CPDNetDataDlgModel::PickStart(int layer)
{
    const CLayer* l = GetLayerIfValid(m_design.Layers(), layer);
    if (!l)
        return;
    set.startLayer = layer;
    startText = l->LyrName;
    if (!nameEdited)
        DeriveName();
}

void CPDNetDataDlgModel::PickEnd(int layer)
{
    const CLayer* l = GetLayerIfValid(m_design.Layers(), layer);
    if (!l)
        return;
    set.endLayer = layer;
    endText = l->LyrName;
    if (!nameEdited)
        DeriveName();
}

void CPDNetDataDlgModel::EditName(const std::string& text)
{
    // Receiving the current name again does not count as an edit, so the name goes on following
    // the layers. Once set, the flag stays set, even if the derived name is typed back.
    if (text != name)
        nameEdited = true;
    name = text;
}

std::string CPDNetDataDlgModel::Ok()
{
    if (name.empty() || name == "<NOT SET>")
        return "The drill layer name must be provided.";
    // All parsing goes into a copy, so a refusal leaves the public set as it was while the texts
    // keep what was typed.
    tagPDNETDATA s = set;
    ParseLengthText(toolText, s.toolSize);
    ParseLengthText(landText, s.landSize);
    ParseLengthText(traceText, s.traceSize);
    ParseLengthText(offsetText, s.drillOffset);
    char buf[240];
    if (!IsPositiveAtMost(s.toolSize, pdcoupon::kMaxTool)) {
        std::snprintf(buf, sizeof buf, "The tool size must be greater than 0 and less than or equal to %s.",
                      FormatCoord(pdcoupon::kMaxTool).c_str());
        return buf;
    }
    if (!IsPositiveAtMost(s.landSize, pdcoupon::kMaxLand)) {
        std::snprintf(buf, sizeof buf, "The land size must be greater than 0 and less than or equal to %s.",
                      FormatCoord(pdcoupon::kMaxLand).c_str());
        return buf;
    }
    // The limit is the land size just parsed, so the land has to be checked first.
    if (!IsPositiveAtMost(s.traceSize, s.landSize)) {
        std::snprintf(buf, sizeof buf,
                      "The trace size must be greater than 0 and less than or equal to the land size (%s).",
                      FormatCoord(s.landSize).c_str());
        return buf;
    }
    ParseAngleText(angleText, s);
    // Comes last because it may create a layer in the design; refusing a size after this point
    // would leave that layer behind.
    const int drill = CPDCoupon::FindOrCreateDrillLayer(m_design, name);
    if (!GetLayerIfValid(m_design.Layers(), drill))
        return "Unable to find or create drill layer " + name +
               ", insure name does not conflict with an existing layer or that a free layer is available.";
    s.drillLayer = drill;
    set = s;
    return {};
}

// ---- "Delete Net Data" --------------------------------------------------------------------------

CPDDeleteNetDataModel::CPDDeleteNetDataModel(const CCouponDesign& design, std::vector<tagPDNETDATA>& sets)
    : m_sets(sets)
{
    for (const auto& s : sets)
        rows.push_back(LayerNameOrInvalid(design.Layers(), s.drillLayer));
    ticked.assign(rows.size(), false);
}

void CPDDeleteNetDataModel::Toggle(int row)
{
    if (row >= 0 && row < static_cast<int>(ticked.size()))
        ticked[static_cast<size_t>(row)] = !ticked[static_cast<size_t>(row)];
}

bool CPDDeleteNetDataModel::Ok()
{
    bool deleted = false;
    // Runs from the back so that an erase does not shift sets still to be visited. With rows 0 and
    // 2 ticked, set 2 goes first and index 0 still names the same set.
    for (size_t i = ticked.size(); i-- > 0;)
        if (ticked[i] && i < m_sets.size()) {
            m_sets.erase(m_sets.begin() + static_cast<long>(i));
            deleted = true;
        }
    ticked.assign(m_sets.size(), false);
    return deleted;
}

// ---- "Propagated D Coupon Settings" ---------------------------------------------------------------

namespace {

constexpr const char* kPdTypeName = "Propagated D Coupon";
// The dialog's index 0 is Net 1, the coupon's grid slot 1.
int GridSlot(int index) { return index == 0 ? 1 : 0; }

}  // namespace

// Copies the coupon's values into texts; the dialog works on those until Ok, and index 0 here
// reads index 1 there.
CPDSetInfoDlgModel::CPDSetInfoDlgModel(CPDCoupon& coupon, Question question)
    : m_coupon(coupon), m_question(std::move(question))
{
    for (int i = 0; i < 2; ++i) {
        clearance[i] = FormatCoord(m_coupon.maskClearance[i == 0 ? 1 : 0]);
        layerText[i] = m_coupon.layerText[i == 0 ? 1 : 0];
        GridToTexts(i, m_coupon.grids[GridSlot(i)]);
    }
    smoothing = FormatCoord(m_coupon.smoothing);
    minFeature = FormatCoord(m_coupon.minFeature);
}

// Converts without checking. Ok runs the grid's own Check on the result, while ComputeGrid goes
// straight on to the fit.
tagPDGRID CPDSetInfoDlgModel::GridFromTexts(int i) const
{
    tagPDGRID g;
    g.pitchX = CouponPageLength(pitchX[i]);
    g.pitchY = CouponPageLength(pitchY[i]);
    g.rows = CouponPageCount(rows[i]);
    g.columns = CouponPageCount(columns[i]);
    return g;
}

void CPDSetInfoDlgModel::GridToTexts(int i, const tagPDGRID& g)
{
    pitchX[i] = FormatCoord(g.pitchX);
    pitchY[i] = FormatCoord(g.pitchY);
    rows[i] = std::to_string(g.rows);
    columns[i] = std::to_string(g.columns);
}

// Works on a grid built from the texts and writes it back to them, so the coupon's grid stays
// unchanged until Ok. One choice fits the counts, the other the pitches.
void CPDSetInfoDlgModel::ComputeGrid(int net, Compute what)
{
    const int i = net == 1 ? 0 : 1;
    tagPDGRID g = GridFromTexts(i);
    if (what == Compute::RowsAndColumns)
        g.FitCounts();
    else
        g.FitPitches();
    GridToTexts(i, g);
}

// Checks in stages and returns at the first problem. A warning text means a refusal, while an
// empty warning with closed still false means that a question was answered with Cancel.
// Clearances, layer texts and grids reach the coupon only after the last question.
CPDSetInfoDlgModel::SResult CPDSetInfoDlgModel::Ok()
{
    SResult r;
    const char* side[2] = {"Top", "Bottom"};
    int mask[2];
    for (int i = 0; i < 2; ++i) {
        mask[i] = CouponPageLength(clearance[i]);
        if (!IsPositiveAtMost(mask[i], pdcoupon::kMaxMaskClearance)) {
            r.warning = std::string(side[i]) + " solder mask clearance is not within the valid range (0 < value <= " +
                        FormatCoord(pdcoupon::kMaxMaskClearance);
            return r;
        }
    }
    for (int i = 0; i < 2; ++i)
        if (std::count(layerText[i].begin(), layerText[i].end(), ',') > 1) {
            r.warning = std::string(side[i]) +
                        " layer text have at most 2 comma separated strings, remove additional comma separated strings.";
            return r;
        }
    const int radius = CouponPageLength(smoothing);
    if (radius < 0) {
        r.warning = "Plane smoothing radius must be 0 or larger.";
        return r;
    }
    const int feature = CouponPageLength(minFeature);
    // A difference of up to 10 units counts as unchanged: 12340 typed against a stored 12345 is no
    // edit. The subtraction is done in long long so that extreme values cannot overflow.
    const bool featureChanged = std::llabs(static_cast<long long>(feature) - m_coupon.minFeature) > 10;
    // With a radius of 100, a changed feature size of 199 asks and 200 does not. Cancel returns
    // before anything is stored.
    if (featureChanged && feature < 2LL * radius &&
        !m_question("Plane Settings",
                    "Plane minimum feature size must be more than twice the plane smoothing radius to have any effect "
                    "since any feature less than twice the smoothing radius will be deleted by the smoothing process."))
        return r;
    if (featureChanged || std::llabs(static_cast<long long>(radius) - m_coupon.smoothing) > 10) {
        // Stored at once, even when a later question keeps the dialog open.
        m_coupon.smoothing = radius;
        m_coupon.minFeature = feature;
        int rs = radius, mf = feature;
        CSettingsSection("Create Coupon").Int("Plane Smoothing Radius", rs).Int("Plane Minimum Feature Size", mf).Save();
    }
    tagPDGRID grid[2] = {GridFromTexts(0), GridFromTexts(1)};
    std::string message[2];
    // Both grids are checked before asking, so one question can report both messages. Answering OK
    // accepts the grids even though the check failed.
    const bool bad[2] = {!grid[0].Check(message[0]), !grid[1].Check(message[1])};
    if (bad[0] || bad[1]) {
        std::string caption, text;
        if (bad[0] && bad[1]) {
            caption = "Net 1 & 2 Grid Settings Error";
            text = "Net 1: " + message[0] + "\nNet 2: " + message[1];
        } else {
            caption = bad[0] ? "Net 1 Grid Settings Error" : "Net 2 Grid Settings Error";
            text = bad[0] ? message[0] : message[1];
        }
        if (!m_question(caption, text))
            return r;
    }
    // Indexes cross here: the dialog's 0, Top or Net 1, goes to the coupon's 1. The constructor
    // reads with the same crossing, and the two must stay in step.
    m_coupon.maskClearance[1] = mask[0];
    m_coupon.maskClearance[0] = mask[1];
    m_coupon.SetLayerText(1, layerText[0]);
    m_coupon.SetLayerText(0, layerText[1]);
    m_coupon.grids[1] = grid[0];
    m_coupon.grids[0] = grid[1];
    std::string top = layerText[0], bottom = layerText[1];
    CSettingsSection s("Create Coupon");
    s.Int(std::string(kPdTypeName) + " Top Solder Mask Clearance", mask[0])
        .Int(std::string(kPdTypeName) + " Bottom Solder Mask Clearance", mask[1])
        .Text(std::string(kPdTypeName) + " Top Layer Text", top, 255)
        .Text(std::string(kPdTypeName) + " Bottom Layer Text", bottom, 255);
    for (int i = 0; i < 2; ++i) {
        const std::string prefix = std::string(kPdTypeName) + (i == 0 ? " Net 1 " : " Net 2 ");
        s.Int(prefix + "Grid X Pitch", grid[i].pitchX)
            .Int(prefix + "Grid Y Pitch", grid[i].pitchY)
            .Int(prefix + "Grid Rows", grid[i].rows)
            .Int(prefix + "Grid Cols", grid[i].columns);
    }
    // The coupon has already been updated, so a failed save is logged and the dialog still closes
    // with OK.
    if (!s.Save())
        AddLogLine("The propagated D coupon settings could not be stored as defaults; the coupon keeps them.", 2);
    r.closed = true;
    return r;
}
