/*
 * Turns what the user picks or types on the D coupon's page into changes of the coupon, then has
 * the host repaint the preview. For each of the two boxes it keeps a pointer to the chosen pair,
 * which lies inside the coupon's table, and that pair's land as text. The coupon holds two pairs
 * of its own, so an accepted choice also goes through SetToolLand. A new thru-hole layer reloads
 * the table, which is why FillPairs must run again after SetThruLayer.
 */
#include "panel/coupons/DPage.h"

#include <cstdio>

#include "appsvc/Units.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "panel/coupons/Coupon.h"
#include "panel/coupons/CouponDesign.h"
#include "panel/coupons/DCoupon.h"
#include "panel/coupons/DGeometry.h"
#include "panel/coupons/ToolLand.h"

// The host is only stored here: CDCouponPage passes itself while it is still being constructed, so
// nothing may be called on it yet.
CDPageModel::CDPageModel(CCouponDesign& design, CDCoupon& coupon, ICouponPageHost& host)
    : m_design(design), m_coupon(coupon), m_host(host)
{
    CLayerTable& t = m_design.Layers();
    for (int n = 0; n < t.GetCount(); ++n) {
        CLayer* l = GetLayerIfValid(t, n);
        if (l && l->GetNCToolTable())
            m_drillItems.push_back({l->LyrName, n});
    }
    // If no item matches the coupon's layer, the selection stays at 0, the first item.
    for (size_t i = 0; i < m_drillItems.size(); ++i)
        if (m_drillItems[i].layer == m_coupon.ThruLayer())
            m_drillSel = static_cast<int>(i);
    FillPairs();
}

int CDPageModel::MaxLand(int which) { return which == kDPageSmall ? dcoupon::kMaxSmallLand : dcoupon::kMaxLargeLand; }

SToolLand& CDPageModel::CouponPair(int which)
{
    return which == kDPageSmall ? m_coupon.SmallPair() : m_coupon.LargePair();
}

void CDPageModel::Select(int which, SToolLand* pair)
{
    // A null pair falls back to the table's first one. With no pair at all the land text is empty,
    // and CommitLand then does nothing.
    m_sel[which] = pair ? pair : m_coupon.Table().GetPair(0);
    m_land[which] = m_sel[which] ? FormatCoord(m_sel[which]->land) : std::string();
}

void CDPageModel::FillPairs()
{
    for (int which : {kDPageLarge, kDPageSmall}) {
        const SToolLand& c = CouponPair(which);
        SToolLand* found = nullptr;
        // Tool and land must both match, since the table may list one tool with different lands;
        // the first match wins.
        for (int i = 0; i < m_coupon.Table().GetCount() && !found; ++i) {
            SToolLand* p = m_coupon.Table().GetPair(i);
            if (p->tool == c.tool && p->land == c.land)
                found = p;
        }
        Select(which, found);
    }
}

bool CDPageModel::ChooseDrillLayer(int index)
{
    if (index < 0 || index >= static_cast<int>(m_drillItems.size()))
        return false;
    m_drillSel = index;
    if (!m_coupon.SetThruLayer(m_drillItems[static_cast<size_t>(index)].layer))
        return false;
    // The boxes still point at pairs of the table as it was before the reload, so they are looked
    // up again before anything is drawn.
    FillPairs();
    m_host.RedrawPreview(true);
    return true;
}

std::vector<std::string> CDPageModel::PairItems(int /*which*/) const
{
    std::vector<std::string> items;
    for (int i = 0; i < m_coupon.Table().GetCount(); ++i)
        items.push_back(FormatCoord(m_coupon.Table().GetPair(i)->tool));
    return items;
}

int CDPageModel::PairSelection(int which) const
{
    // Compares addresses, not sizes, so the selection is the very entry Select stored; -1 when the
    // box has none.
    for (int i = 0; i < m_coupon.Table().GetCount(); ++i)
        if (m_coupon.Table().GetPair(i) == m_sel[which])
            return i;
    return -1;
}

void CDPageModel::ChoosePair(int which, int index)
{
    SToolLand* p = m_coupon.Table().GetPair(index);
    if (!p)
        return;
    Select(which, p);
    m_coupon.SetToolLand(CouponPair(which), p);
    m_host.RedrawPreview(true);
}

void CDPageModel::TypeTool(int which, const std::string& text)
{
    // A tool already in the table is taken with its land and no question is asked; only an unknown
    // tool leads to the prompt.
    const int tool = CouponPageLength(text);
    const int maxLand = MaxLand(which);
    SToolLand* pair = nullptr;
    for (int i = 0; i < m_coupon.Table().GetCount() && !pair; ++i)
        if (m_coupon.Table().GetPair(i)->tool == tool)
            pair = m_coupon.Table().GetPair(i);
    if (!pair) {
        char prompt[160];
        std::snprintf(prompt, sizeof prompt, "Enter the land size for the %s drill:", FormatCoord(tool).c_str());
        // The first suggestion is the tool plus 0.010: a 50800 (0.020) tool offers 76200 (0.030).
        // After a warning the prompt shows the user's last answer instead.
        std::string answer = FormatCoord(tool + dcoupon::kTrace);
        // Asked again until the land fits or the user cancels.
        for (;;) {
            std::optional<std::string> typed = m_host.AskString(prompt, answer);
            if (!typed)
                break;
            answer = *typed;
            const int land = CouponPageLength(answer);
            if (land <= 0) {
                m_host.Warn("The land size must be greater than 0.");
                continue;
            }
            if (land > maxLand) {
                char buf[200];
                std::snprintf(buf, sizeof buf, "The land size entered (%s) exceeds the maximum permitted land size (%s).",
                              FormatCoord(land).c_str(), FormatCoord(maxLand).c_str());
                m_host.Warn(buf);
                continue;
            }
            pair = m_coupon.Table().FindOrAdd(SToolLand{tool, land}, true);
            break;
        }
    }
    Select(which, pair);
    if (pair && m_coupon.SetToolLand(CouponPair(which), pair))
        m_host.RedrawPreview(true);
}

PageEdit CDPageModel::CommitLand(int which, const std::string& text)
{
    // Edits the table's own entry, so the new land belongs to the table as well as to the coupon.
    SToolLand* pair = m_sel[which];
    if (!pair)
        return PageEdit::Unchanged;
    const int land = CouponPageLength(text);
    PageEdit result = PageEdit::Unchanged;
    if (land == pair->land) {
        result = PageEdit::Unchanged;
    } else if (land <= pair->tool) {
        m_host.Warn("The land size must be larger than the drill size.");
        // For the Small box and a 50800 tool, a land of 50800 is refused, 50801 up to 101600 is
        // accepted, and 101601 is refused.
        result = PageEdit::Refused;
    } else if (land > MaxLand(which)) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "The land size cannot be larger than the maximum land size (%s).",
                      FormatCoord(MaxLand(which)).c_str());
        m_host.Warn(buf);
        result = PageEdit::Refused;
    } else {
        // The entry changes before it is handed to the coupon, so both hold the same land and
        // FillPairs can match them later.
        pair->land = land;
        m_coupon.SetToolLand(CouponPair(which), pair);
        m_host.RedrawPreview(true);
        result = PageEdit::Accepted;
    }
    // Written back after a refusal too, so the edit returns to the land still in force.
    m_land[which] = FormatCoord(pair->land);
    return result;
}

int CDPageModel::RowCount() const { return static_cast<int>(m_coupon.LayerRefs().size()); }

std::string CDPageModel::CellText(int row, int column) const
{
    if (row < 0 || row >= RowCount())
        return {};
    return CouponLayerRowText(m_design.Layers(), m_coupon.LayerRefs()[static_cast<size_t>(row)], column);
}

std::vector<int> CDPageModel::UsageChoices(int row, int* selected) const
{
    if (row < 0 || row >= RowCount())
        return {};
    std::vector<int> choices = {kUsageTopSignalConnect, kUsageSignal, kUsagePlane, kUsageBottomSignalConnect};
    if (selected)
        *selected = UsageChoiceIndex(choices, m_coupon.LayerRefs()[static_cast<size_t>(row)].usage);
    return choices;
}

bool CDPageModel::ChooseUsage(int row, int usage)
{
    if (row < 0 || row >= RowCount())
        return false;
    if (!SetLayerUsage(m_coupon.LayerRefs()[static_cast<size_t>(row)], 0, usage))
        return false;
    m_host.RedrawPreview(true);
    return true;
}

bool CDPageModel::ToggleGeneratePads(int row)
{
    if (row < 0 || row >= RowCount())
        return false;
    SCouponLayerInfo& r = m_coupon.LayerRefs()[static_cast<size_t>(row)];
    // Rows with a connect usage have no pad switch, and a row without a valid layer has nothing to
    // redraw.
    if (!GetLayerIfValid(m_design.Layers(), r.layer) || !IsNonConnectUsage(r.usage))
        return false;
    r.generatePads = !r.generatePads;
    m_coupon.GenerateLayer(r);
    m_host.RedrawPreview(false);
    return true;
}

int CDPageModel::ApplyGeneratePads(bool signalPads, bool planePads)
{
    // The callback redraws a changed row's layer alone; with no row changed, the preview is left
    // as it is.
    const int changed = ApplyGeneratePadsSettings(m_coupon.LayerRefs(), signalPads, planePads,
                                                  [this](SCouponLayerInfo& r) { m_coupon.GenerateLayer(r); });
    if (changed)
        m_host.RedrawPreview(false);
    return changed;
}
