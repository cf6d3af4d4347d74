/*
 * Keeps the field texts and drill box choices of the page beside the live coupon parameters and
 * turns user edits into coupon changes. An accepted field edit is parsed, checked, written
 * straight into the coupon and then regenerated, which first stores the pending drill choices.
 * Usage changes may alter a second layer row so that two inner plane connect rows remain. Pad
 * toggles take a shorter path: they redraw just the affected layers and leave pending drill
 * choices alone. The refusal counters are shared by all page instances.
 */
#include "panel/coupons/CitcPage.h"

#include <cstdio>

#include "appsvc/Units.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "panel/coupons/CitcCoupon.h"
#include "panel/coupons/Coupon.h"
#include "panel/coupons/CouponDesign.h"

namespace {

// Each refusal message is shown at every third refusal; counted for the run over every CITC page.
int s_outerRefusals = 0;
int s_fewLayerRefusals = 0;

// Calls one and two return false, the third returns true and restarts the count, so the sixth is
// the next to warn. Each reason has its own counter.
bool CountRefusal(int& count)
{
    if (++count < 3)
        return false;
    count = 0;
    return true;
}

}  // namespace

void CCitcPageModel::ResetRefusalCounts()
{
    s_outerRefusals = 0;
    s_fewLayerRefusals = 0;
}

CCitcPageModel::CCitcPageModel(CCouponDesign& design, CCITCCoupon& coupon, ICouponPageHost& host)
    : m_design(design), m_coupon(coupon), m_host(host), m_texts(kCitcFieldCount)
{
    // This entry must stay at index 0 with layer -1: Load falls back to index 0, and -1 is what an
    // unset drillLayer holds.
    m_drillItems.push_back({"<Not Set>", -1});
    const CLayerTable& t = m_design.Layers();
    for (int n = 0; n < t.GetCount(); ++n) {
        const CLayer* l = GetLayerIfValid(t, n);
        // Other layer types are skipped, so an item's index differs from its layer number; the
        // item carries the table index for Save to store.
        if (l && l->Type == LT_NC)
            m_drillItems.push_back({l->GetLabel(), n});
    }
    Load();
}

// Points into the coupon's own parameters, so writing through the result changes the coupon at
// once. Load and CommitField dereference it untested, so each field below kCitcFieldCount needs a
// case here.
int* CCitcPageModel::Value(int field)
{
    tagCITCPARAMS& p = m_coupon.Params();
    switch (field) {
    case kCitcFieldWidth: return &p.width;
    case kCitcFieldHeight: return &p.height;
    case kCitcFieldViaSize: return &p.viaSize;
    case kCitcFieldRows: return &p.rows;
    case kCitcFieldPitchY: return &p.pitchY;
    case kCitcFieldViaClearance: return &p.viaClearance;
    case kCitcFieldColumns: return &p.columns;
    case kCitcFieldPitchX: return &p.pitchX;
    case kCitcFieldTabWidth: return &p.tabWidth;
    case kCitcFieldTabHeight: return &p.tabHeight;
    case kCitcFieldPadSize: return &p.padSize;
    case kCitcFieldPadGrid: return &p.padGrid;
    case kCitcFieldConnectVia: return &p.connectVia;
    case kCitcFieldOuterTrace: return &p.outerTrace;
    case kCitcFieldInnerTrace: return &p.innerTrace;
    case kCitcFieldPlaneClearance: return &p.planeClearance;
    case kCitcFieldPlaneWidth: return &p.planeWidth;
    case kCitcFieldDrill0:
    case kCitcFieldDrill1:
    case kCitcFieldDrill2:
    // Relies on the four drill fields being consecutive and in span order.
    case kCitcFieldDrill3: return &p.drillSize[field - kCitcFieldDrill0];
    default: return nullptr;
    }
}

void CCitcPageModel::Load()
{
    for (int f = 0; f < kCitcFieldCount; ++f) {
        const int v = *Value(f);
        m_texts[static_cast<size_t>(f)] =
            f == kCitcFieldRows || f == kCitcFieldColumns ? std::to_string(v) : FormatCoord(v);
    }
    for (int s = 0; s < 4; ++s) {
        // Choices not yet saved are dropped here. A stored layer that is not in the list shows as
        // entry 0.
        m_drillSel[s] = 0;
        for (size_t i = 0; i < m_drillItems.size(); ++i)
            if (m_drillItems[i].layer == m_coupon.Params().drillLayer[s])
                m_drillSel[s] = static_cast<int>(i);
    }
}

void CCitcPageModel::Save()
{
    // The texts are the last accepted values, so only the pending drill layer choices are new.
    for (int s = 0; s < 4; ++s)
        m_coupon.Params().drillLayer[s] = m_drillItems[static_cast<size_t>(m_drillSel[s])].layer;
}

void CCitcPageModel::Regenerate()
{
    // Must come before the redraw, or the host would draw with the previous drill layers.
    Save();
    m_host.RedrawPreview(true);
}

PageEdit CCitcPageModel::CommitField(int field, const std::string& text)
{
    if (field < 0 || field >= kCitcFieldCount)
        return PageEdit::Unchanged;
    std::string& last = m_texts[static_cast<size_t>(field)];
    int* value = Value(field);
    if (field == kCitcFieldRows || field == kCitcFieldColumns) {
        const int n = CouponPageCount(text);
        // Tested before the limits, so leaving an untouched field never warns, even if the stored
        // count breaks a rule.
        if (n == *value)
            return PageEdit::Unchanged;
        const char* refusal = nullptr;
        // The minimum is tested before evenness: 3 rows gets the first message, 5 the second.
        // Columns may be odd, as the default of 25 is.
        if (field == kCitcFieldRows)
            refusal = n < 4 ? "There must be at least 4 rows." : n % 2 ? "The number of rows must be even." : nullptr;
        else if (n < 4)
            refusal = "There must be at least 4 cols.";
        if (refusal) {
            m_host.Warn(refusal);
            return PageEdit::Refused;
        }
        *value = n;
        last = std::to_string(n);
        Regenerate();
        return PageEdit::Accepted;
    }
    const int v = CouponPageLength(text);
    // Compares with the shown text rather than the stored value, so if formatting drops digits,
    // leaving the field untouched does not overwrite the exact value.
    if (v == CouponPageLength(last))
        return PageEdit::Unchanged;
    if (v < 0) {
        m_host.Warn("Values must be positive numbers.");
        return PageEdit::Refused;
    }
    *value = v;
    last = FormatCoord(v);
    Regenerate();
    return PageEdit::Accepted;
}

void CCitcPageModel::SetClipToBorder(bool on)
{
    m_coupon.Params().clipPlane = on;
    Regenerate();
}

void CCitcPageModel::SetSquare(bool on)
{
    m_coupon.Params().squarePads = on;
    Regenerate();
}

const char* CCitcPageModel::PlaneLabel() const { return m_coupon.Params().clipPlane ? "Clearance:" : "Width:"; }

int CCitcPageModel::PlaneField() const
{
    return m_coupon.Params().clipPlane ? kCitcFieldPlaneClearance : kCitcFieldPlaneWidth;
}

void CCitcPageModel::SelectDrill(int span, int index)
{
    // Out of range choices are ignored, which keeps every stored selection a valid index for Save.
    if (span >= 0 && span < 4 && index >= 0 && index < static_cast<int>(m_drillItems.size()))
        m_drillSel[span] = index;
}

int CCitcPageModel::RowCount() const { return static_cast<int>(m_coupon.LayerRefs().size()); }

std::string CCitcPageModel::CellText(int row, int column) const
{
    if (row < 0 || row >= RowCount())
        return {};
    return CouponLayerRowText(m_design.Layers(), m_coupon.LayerRefs()[static_cast<size_t>(row)], column);
}

std::vector<int> CCitcPageModel::UsageChoices(int row, int* selected)
{
    if (row < 0 || row >= RowCount())
        return {};
    const int usage = m_coupon.LayerRefs()[static_cast<size_t>(row)].usage;
    if (usage == kUsageTopSignalConnect || usage == kUsageBottomSignalConnect) {
        if (CountRefusal(s_outerRefusals))
            m_host.Warn("Usage of top and bottom signal layers may not be changed.");
        return {};
    }
    // The two outer rows are fixed and two more are inner plane connects, so with four rows none
    // is left to take over that role.
    if (RowCount() <= 4) {
        if (CountRefusal(s_fewLayerRefusals)) {
            char buf[160];
            std::snprintf(buf, sizeof buf,
                          "There are no other layers that can be set to %s, usage of this layer may not be changed.",
                          CouponUsageName(kUsageInnerPlaneConnect));
            m_host.Warn(buf);
        }
        return {};
    }
    std::vector<int> choices = {kUsageInnerPlaneConnect, kUsageSignal, kUsagePlane};
    // Written only when choices are offered; after a refusal the caller's variable keeps its old
    // value.
    if (selected)
        *selected = UsageChoiceIndex(choices, usage);
    return choices;
}

bool CCitcPageModel::ChooseUsage(int row, int usage)
{
    auto& refs = m_coupon.LayerRefs();
    if (row < 0 || row >= RowCount())
        return false;
    SCouponLayerInfo& p = refs[static_cast<size_t>(row)];
    if (p.usage == usage)
        return false;
    if (!AreUsagesCompatible(p.usage, usage)) {
        // The two inner plane connect layers carry the chain between the drill spans: a change of
        // class moves that role rather than adding or losing one.
        std::vector<int> ipc;
        for (size_t i = 0; i < refs.size(); ++i)
            if (refs[i].usage == kUsageInnerPlaneConnect)
                ipc.push_back(static_cast<int>(i));
        // The swap needs exactly one pair. Rows were collected in list order, so first is always
        // less than second. Every false return comes before any usage is changed, so a failed call
        // leaves the list as it was.
        if (ipc.size() != 2)
            return false;
        const int first = ipc[0], second = ipc[1], count = RowCount();
        if (usage == kUsageInnerPlaneConnect) {
            // The row takes the role from the connect row on its side, or from the nearer one when
            // it lies between them. With connects at 2 and 5, row 3 takes it from 2 and row 4 from
            // 5; a tie goes to second.
            int giver = second;
            if (row < first)
                giver = first;
            else if (row > second)
                giver = second;
            else
                giver = row - first < second - row ? first : second;
            SetLayerUsage(refs[static_cast<size_t>(giver)], 0, kUsageSignal);
        } else if (usage == kUsageSignal || usage == kUsagePlane) {
            int c;
            // Finds a row to inherit the role, trying outward first but not the outermost rows,
            // then inward, then past the other connect. In six rows with connects at 1 and 4,
            // giving up row 1 picks row 2, and giving up row 4 picks row 3.
            if (row == first)
                c = first > 1 ? first - 1 : first + 1 < second ? first + 1 : second + 1;
            else if (second + 1 < count - 1)
                c = second + 1;
            else if (second - 1 > first)
                c = second - 1;
            else
                c = first - 1;
            if (c < 0 || c >= count)
                return false;
            SetLayerUsage(refs[static_cast<size_t>(c)], 0, kUsageInnerPlaneConnect);
        } else {
            return false;
        }
    }
    SetLayerUsage(p, 0, usage);
    Regenerate();
    return true;
}

bool CCitcPageModel::ToggleGeneratePads(int row)
{
    if (row < 0 || row >= RowCount())
        return false;
    SCouponLayerInfo& r = m_coupon.LayerRefs()[static_cast<size_t>(row)];
    if (!GetLayerIfValid(m_design.Layers(), r.layer) || !IsNonConnectUsage(r.usage))
        return false;
    // The flag changes before the redraw because the coupon draws from this reference.
    r.generatePads = !r.generatePads;
    m_coupon.GenerateLayer(r);
    m_host.RedrawPreview(false);
    return true;
}

int ApplyGeneratePadsSettings(std::vector<SCouponLayerInfo>& refs, bool signalPads, bool planePads,
                              const std::function<void(SCouponLayerInfo&)>& redraw)
{
    // The defaults are saved even if no row changes.
    SaveUsagePadDefault(kUsageSignal, signalPads);
    SaveUsagePadDefault(kUsagePlane, planePads);
    int changed = 0;
    for (auto& r : refs) {
        const bool want = r.usage == kUsageSignal ? signalPads : planePads;
        // For rows of other usages the value in want means nothing; this test skips them.
        if ((r.usage != kUsageSignal && r.usage != kUsagePlane) || r.generatePads == want)
            continue;
        r.generatePads = want;
        ++changed;
        if (redraw)
            redraw(r);
    }
    return changed;
}

int CCitcPageModel::ApplyGeneratePads(bool signalPads, bool planePads)
{
    const int changed = ApplyGeneratePadsSettings(m_coupon.LayerRefs(), signalPads, planePads,
                                                  [this](SCouponLayerInfo& r) { m_coupon.GenerateLayer(r); });
    // One preview refresh serves all the redrawn rows.
    if (changed)
        m_host.RedrawPreview(false);
    return changed;
}
