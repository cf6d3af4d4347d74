/*
 * Sizes filled polygon items by a signed per-edge distance worked out from one session record of
 * settings. SizePolygonItems wraps a selection in one undo frame and passes its items to
 * SizePolygonItemByRecord, which measures the extents, gets the distance from
 * PolyOverUnderEdgeAmount and swaps the item for the resized polygons. The load and save functions
 * move the record between the session and the settings file. The dialog model edits a copy, so
 * what Accept returns has no effect until a caller stores it in the record.
 */
#include "fab/PolyOverUnder.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "core/Log.h"
#include "core/Session.h"
#include "fab/ItemPolys.h"
#include "fab/PolyListLayers.h"
#include "layers/Layer.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/UndoRecorder.h"
#include "platform/UiPort.h"

namespace {

constexpr const char* kSection = "Polygon Oversize/Undersize Parameters";

bool Metric() { return GetDesignEnv().ViewMetric != 0; }

void Warn(const char* text) { ShowMessage(MsgOk | MsgIconWarning, "Warning", text); }

int RoundAway(long double v)
{
    // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. The clamp comes before the cast
    // because casting a value outside the int range is undefined.
    const long double r = v < 0 ? -std::floor(-v + 0.5L) : std::floor(v + 0.5L);
    return static_cast<int>(std::clamp<long double>(r, INT_MIN, INT_MAX));
}

// The per-edge magnitude of the area basis: new extents (w + d, h + d) whose product is the
// target, found by halving; none when the extents have no area.
std::optional<long double> AreaEdgeAmount(long double w, long double h, long double target)
{
    if (w <= 0 || h <= 0)
        return std::nullopt;
    // Both extents change by the same distance, so their brackets move in step. Growing raises the
    // upper ends until their product passes the target; shrinking uses the extents themselves as
    // upper ends.
    long double upW = w, upH = h;
    if (target >= w * h) {
        const long double step = std::max<long double>(1, std::floor(std::sqrt(target) + 0.5L));
        while (upW * upH <= target) {
            upW += step;
            upH += step;
        }
    }
    // The lower ends sit where the smaller side reaches 0, so their product is 0 and the target
    // lies between the two ends.
    const long double m = std::min(upW, upH);
    long double loW = upW - m, loH = upH - m;
    while ((upW - loW) / 2 >= 3) {
        const long double half = std::floor((upW - loW) / 2);
        const long double midW = loW + half, midH = loH + half;
        const long double product = midW * midH;
        if (product == target) {
            loW = midW;
            loH = midH;
            break;
        }
        if (product > target) {
            upW = midW;
            upH = midH;
        } else {
            loW = midW;
            loH = midH;
        }
    }
    // The lower ends count once the bracket is under 6 wide. A side changes by twice the edge
    // distance and two sides are summed, hence the 4. Extents 1000 x 1000 with target 1210000 stop
    // at 1098 and give (98 + 98) / 4 = 49, where the exact answer is 50.
    return (std::fabs(loW - w) + std::fabs(loH - h)) / 4;
}

}  // namespace

tagPOLYOVERUNDER& PolyOverUnderSettings()
{
    static CSessionValue<tagPOLYOVERUNDER> settings(SessionTier::Domain, "fab.polyOverUnder");
    return *settings;
}

void LoadPolyOverUnderSettings()
{
    const tagPOLYOVERUNDER defaults;
    tagPOLYOVERUNDER& s = PolyOverUnderSettings();
    s.outerOversize = ProfileGetInt(kSection, "Oversize", defaults.outerOversize) != 0;
    s.voidOversize = ProfileGetInt(kSection, "VoidOversize", defaults.voidOversize) != 0;
    s.byAmount = ProfileGetInt(kSection, "ByAmount", defaults.byAmount) != 0;
    const int amount = ProfileGetInt(kSection, "Amount", defaults.amount);
    s.amount = amount > 0 ? amount : defaults.amount;
    // The file holds thousandths as an integer, so 12500 reads as 12.5; saving multiplies by the
    // same 1000.
    const int percent = ProfileGetInt(kSection, "Percent", static_cast<int>(defaults.percent * 1000));
    s.percent = percent > 0 ? percent / 1000.0 : defaults.percent;
    const int basis = ProfileGetInt(kSection, "Basis", defaults.basis);
    s.basis = basis == 1 || basis == 2 ? basis : 0;
}

void SavePolyOverUnderSettings()
{
    const tagPOLYOVERUNDER& s = PolyOverUnderSettings();
    ProfilePutInt(kSection, "Oversize", s.outerOversize);
    ProfilePutInt(kSection, "VoidOversize", s.voidOversize);
    ProfilePutInt(kSection, "ByAmount", s.byAmount);
    ProfilePutInt(kSection, "Amount", s.amount);
    ProfilePutInt(kSection, "Percent", RoundAway(static_cast<long double>(s.percent) * 1000));
    ProfilePutInt(kSection, "Basis", s.basis);
}

int PolyOverUnderBasisFromWord(std::string_view word)
{
    if (word.size() < 3)
        return 0;
    char head[4] = {};
    // Upper case is made by hand for a to z, so the result does not depend on the locale:
    // "maximum" matches as "MAX".
    for (int i = 0; i < 3; ++i)
        head[i] = static_cast<char>(word[i] >= 'a' && word[i] <= 'z' ? word[i] - 'a' + 'A' : word[i]);
    const std::string_view h(head, 3);
    return h == "MAX" ? 2 : h == "MIN" ? 1 : 0;
}

const char* PolyOverUnderBasisWord(int basis) { return basis == 2 ? "Maximum" : basis == 1 ? "Minimum" : "Area"; }

std::optional<int> PolyOverUnderEdgeAmount(const tagPOLYOVERUNDER& s, int width, int height)
{
    const long double w = std::max(0, width), h = std::max(0, height);
    long double a = 0;
    if (s.byAmount) {
        // The amount is the change of the whole width, shared by two opposite edges: 25400 moves
        // an edge by 12700.
        a = s.amount / 2;
    } else if (s.basis == 1 || s.basis == 2) {
        a = RoundAway((s.basis == 1 ? std::min(w, h) : std::max(w, h)) * s.percent / 100);
    } else {
        // Shrinking by 100 percent or more would ask for a zero or negative area, so the answer is
        // 0 and the item stays as it is.
        if (!s.outerOversize && s.percent >= 100)
            return 0;
        const long double factor = s.outerOversize ? 1 + s.percent / 100 : 1 - s.percent / 100;
        const std::optional<long double> found = AreaEdgeAmount(w, h, w * h * factor);
        if (!found)
            return std::nullopt;
        a = *found;
    }
    // The size is worked out without a sign, which is put on here: negative pushes the outline
    // outwards, positive pulls it inwards.
    const int magnitude = std::abs(RoundAway(a));
    return s.outerOversize ? -magnitude : magnitude;
}

bool SizePolygonItemByRecord(CDbItem& item)
{
    if (!item.IsRasterPoly())
        return false;
    CLayer* layer = item.GetLayer();
    if (!layer)
        return false;
    const TRct<int> box = item.GetExtents();
    // The differences are taken in 64 bits and capped, since extents that span most of the int
    // range would overflow a plain subtraction.
    const std::optional<int> amount = PolyOverUnderEdgeAmount(
        PolyOverUnderSettings(), static_cast<int>(std::min<int64_t>(int64_t(box.x2) - box.x1, INT_MAX)),
        static_cast<int>(std::min<int64_t>(int64_t(box.y2) - box.y1, INT_MAX)));
    if (!amount) {
        AddLogLine("A polygon without width or height cannot be sized by the area of its extents; it "
                   "was left unchanged.",
                   LOG_WARNING);
        return false;
    }
    if (*amount == 0)
        return false;
    const int a = *amount;
    // For voids the sign reads the other way round: a positive amount widens the void and a
    // negative one narrows it. Positive therefore removes filled area at both kinds of boundary.
    const int voids = PolyOverUnderSettings().voidOversize ? std::abs(a) : -std::abs(a);
    // The polygons and the clear flag are taken from the item before DeleteItem; nothing reads the
    // item after that call.
    std::unique_ptr<CZandroPolyList> list = MakeItemPolyList(&item, true);
    std::unique_ptr<CZandroPolyList> sized(list && !list->IsEmpty() ? list->SizeBoundaryVoids(a, voids, 6) : nullptr);
    const uint32_t flags = item.IsClear() ? uint32_t(IF_CLEAR) : 0u;
    if (!layer->DeleteItem(&item, true, false, false))
        return false;
    const int added = sized ? AddPolyListToLayer(*sized, *layer, flags, true) : 0;
    return added == 0;
}

std::string ImplosionReport(int imploded, int selected)
{
    if (selected == 1 && imploded == 1)
        return "The selected polygon imploded.";
    char text[96];
    std::snprintf(text, sizeof text, "%d of the %d selected polygons imploded.", imploded, selected);
    return text;
}

PolyOverUnderCounts SizePolygonItems(const std::vector<CDbItem*>& items, const char* caption)
{
    PolyOverUnderCounts counts;
    counts.selected = static_cast<int>(items.size());
    // Leaving before the frame opens keeps an empty selection from producing an undo step.
    if (items.empty())
        return counts;
    // The destructor closes the frame, so an exception while sizing still ends it.
    struct Frame {
        const char* caption;
        explicit Frame(const char* c) : caption(c) { UndoRecorder().BeginUndoFrame(); }
        ~Frame() { UndoRecorder().EndUndoFrame(caption); }
    } frame(caption);
    for (CDbItem* item : items)
        if (item && SizePolygonItemByRecord(*item))
            ++counts.imploded;
    if (counts.imploded > 0)
        AddLogLine(ImplosionReport(counts.imploded, counts.selected), LOG_WARNING);
    return counts;
}

CPolyOverUnderDlg::CPolyOverUnderDlg(const tagPOLYOVERUNDER& s)
    : outerOversize(s.outerOversize), voidOversize(s.voidOversize), byAmount(s.byAmount), basis(s.basis),
      amountText(FormatCoord(s.amount)), m_value(s)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", s.percent);
    percentText = text;
}

std::string CPolyOverUnderDlg::GroupTitle() const { return outerOversize ? "Oversize by" : "Undersize by"; }

bool CPolyOverUnderDlg::LeaveAmount()
{
    double v = 0;
    // Text that does not parse becomes 0, and a positive entry that converts to 0 database units
    // is refused as well.
    const int db = ParseNumber(amountText, v) ? UserToDbUnits(v, Metric()) : 0;
    if (db <= 0) {
        Warn("The Oversize/Undersize amount must be a positive value.");
        amountText = FormatCoord(m_value.amount);
        return false;
    }
    m_value.amount = db;
    return true;
}

bool CPolyOverUnderDlg::LeavePercent()
{
    double v = 0;
    if (!ParseNumber(percentText, v) || !std::isfinite(v) || v <= 0) {
        Warn("The Oversize/Undersize percentage must be a positive value.");
        char text[64];
        std::snprintf(text, sizeof text, "%g", m_value.percent);
        percentText = text;
        return false;
    }
    m_value.percent = v;
    return true;
}

tagPOLYOVERUNDER CPolyOverUnderDlg::Accept()
{
    // The fields are checked again here. A refused entry has warned and kept the last stored
    // value, so the returned record never carries the bad text's value.
    LeaveAmount();
    LeavePercent();
    m_value.outerOversize = outerOversize != 0;
    m_value.voidOversize = voidOversize != 0;
    m_value.byAmount = byAmount != 0;
    m_value.basis = basis == 1 || basis == 2 ? basis : 0;
    return m_value;
}
