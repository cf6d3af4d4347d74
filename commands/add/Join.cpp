#include "commands/add/Join.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/PolyItem.h"
#include "model/UndoRecorder.h"
#include "nc/millpath/MillPath.h"
#include "platform/UiPort.h"

namespace {

const char*& CaptionSlot()
{
    static CSessionValue<const char*> caption(SessionTier::Commands, "commands.joinCaption", "Join");
    return *caption;
}

void JoinMessage(const char* text)
{
    if (GetDesignEnv().MacroRunning)
        return;
    ShowMessage(MsgOk | MsgIconWarning, JoinCaption(), text);
}

struct JoinLine {
    TPt<int> start, end;
    bool moveStartOnly = false, moveEndOnly = false;
    void Reverse() { std::swap(start, end); }
};

long long Dist(const TPt<int>& a, const TPt<int>& b)
{
    return static_cast<long long>(std::hypot(double(b.x) - a.x, double(b.y) - a.y));
}

double SegmentDistance(const TPt<int>& p, const TPt<int>& a, const TPt<int>& b)
{
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((double(p.x) - a.x) * dx + (double(p.y) - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

bool OnSegment(const TPt<int>& x, const TPt<int>& a, const TPt<int>& b) { return SegmentDistance(x, a, b) <= 1.0; }

// The crossing of the two infinite lines; none for parallel ones or one out of range.
std::optional<TPt<int>> Crossing(const JoinLine& a, const JoinLine& b)
{
    const double x1 = a.start.x, y1 = a.start.y, x2 = a.end.x, y2 = a.end.y;
    const double x3 = b.start.x, y3 = b.start.y, x4 = b.end.x, y4 = b.end.y;
    const double den = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4);
    if (den == 0)
        return std::nullopt;
    const double t = ((x1 - x3) * (y3 - y4) - (y1 - y3) * (x3 - x4)) / den;
    const double x = std::round(x1 + t * (x2 - x1)), y = std::round(y1 + t * (y2 - y1));
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > INT_MAX || std::fabs(y) > INT_MAX)
        return std::nullopt;
    return TPt<int>(static_cast<int>(x), static_cast<int>(y));
}

bool Parallel(const JoinLine& a, const JoinLine& b)
{
    const double cross = (double(a.end.x) - a.start.x) * (double(b.end.y) - b.start.y) -
        (double(a.end.y) - a.start.y) * (double(b.end.x) - b.start.x);
    return cross == 0;
}

bool Colinear(const JoinLine& a, const JoinLine& b)
{
    const auto side = [&](const TPt<int>& p) {
        return (double(a.end.x) - a.start.x) * (double(p.y) - a.start.y) -
            (double(a.end.y) - a.start.y) * (double(p.x) - a.start.x);
    };
    return side(b.start) == 0 && side(b.end) == 0;
}

void MoveEndTo(JoinLine& l, const TPt<int>& x, const TPt<int>& pick)
{
    if (l.moveStartOnly) {
        l.start = x;
        return;
    }
    if (l.moveEndOnly) {
        l.end = x;
        return;
    }
    if (OnSegment(x, l.start, l.end)) {
        const double toFirst = std::round(SegmentDistance(pick, l.start, x));
        const double toSecond = std::round(SegmentDistance(pick, x, l.end));
        if (toSecond >= toFirst)
            l.end = x;
        else
            l.start = x;
        return;
    }
    if (Dist(x, l.end) < Dist(x, l.start))
        l.end = x;
    else
        l.start = x;
}

bool MeetLines(const tagJOINSETTINGS& s, JoinLine& a, JoinLine& b, const TPt<int>& p1, const TPt<int>& p2)
{
    if (!Parallel(a, b)) {
        if (const std::optional<TPt<int>> x = Crossing(a, b)) {
            if (!s.trimSecondOnly)
                MoveEndTo(a, *x, p1);
            MoveEndTo(b, *x, p2);
            return true;
        }
    }
    if (s.mode == kJoinNormal && Colinear(a, b)) {
        const double sx = double(a.start.x) + a.end.x + b.start.x + b.end.x;
        const double sy = double(a.start.y) + a.end.y + b.start.y + b.end.y;
        const TPt<int> x(static_cast<int>(std::lround(sx * 0.25)), static_cast<int>(std::lround(sy * 0.25)));
        MoveEndTo(a, x, p1);
        MoveEndTo(b, x, p2);
        return true;
    }
    JoinMessage("Lines are parallel.");
    return false;
}

// The first element ends at the corner and the second starts there.
void Orient(JoinLine& a, JoinLine& b)
{
    if (b.start == a.end)
        return;
    if (b.start == a.start)
        a.Reverse();
    else if (b.end == a.end)
        b.Reverse();
    else {
        a.Reverse();
        b.Reverse();
    }
}

TPt<int> Moved(const TPt<int>& p, double angle, double g, int sign)
{
    return TPt<int>(p.x + sign * static_cast<int>(std::lround(std::cos(angle) * g)),
                    p.y + sign * static_cast<int>(std::lround(std::sin(angle) * g)));
}

double Atan(const TPt<int>& from, const TPt<int>& to)
{
    return std::atan2(double(to.y) - from.y, double(to.x) - from.x);
}

// How far apart two directions are, across the turn of atan2's range.
double AngleApart(double x, double y) { return std::fabs(std::remainder(x - y, 2 * 3.14159265358979323846)); }

bool CornerLines(const tagJOINSETTINGS& s, JoinLine& a, JoinLine& b)
{
    Orient(a, b);
    const TPt<int> k = a.end;
    const double aa = Atan(a.start, k), bb = Atan(b.end, k);
    double theta = std::fabs(aa - bb);
    if (theta > 3.14159265358979)
        theta = 6.28318530717958 - theta;
    const double h = theta / 2;
    const double g = s.mode == kJoinChamfer ? (s.size * 0.5) / std::sin(h) : s.size / std::tan(h);
    if (!std::isfinite(g))
        return false;
    const double phi = Atan(k, a.start);
    a.end = Moved(a.end, phi, g, 1);
    if (AngleApart(Atan(a.end, a.start), phi) >= 0.001) {
        JoinMessage("Line too small for dOffset!");
        return false;
    }
    const double psi = Atan(b.end, b.start);
    b.start = Moved(b.start, psi, g, -1);
    if (AngleApart(Atan(b.end, b.start), psi) >= 0.001) {
        JoinMessage("Line too small for dOffset!");
        return false;
    }
    return true;
}

TPt<int> Turned90(const TPt<int>& base, const TPt<int>& towards)
{
    return TPt<int>(base.x - (towards.y - base.y), base.y + (towards.x - base.x));
}

void AddCorner(const tagJOINSETTINGS& s, CLayer& layer, int dcode, const JoinLine& a, const JoinLine& b)
{
    if (s.mode == kJoinChamfer) {
        layer.AddDraw(a.end, b.start, dcode, 0, 0, 0, true);
        return;
    }
    if (s.mode != kJoinFillet)
        return;
    const JoinLine na{a.end, Turned90(a.end, a.start)};
    const JoinLine nb{b.start, Turned90(b.start, b.end)};
    const std::optional<TPt<int>> centre = Crossing(na, nb);
    if (!centre)
        return;
    double sweep = Atan(*centre, b.start) - Atan(*centre, a.end);
    while (sweep < 0)
        sweep += 2 * 3.14159265358979323846;
    const bool cw = std::lround(sweep * 180000 / 3.14159265358979323846) > 179999;
    layer.AddArc(a.end, *centre, b.start, cw, dcode, 0, 0, 0, true);
}

void Store(CLayer& layer, CDbItem& item, const JoinLine& l)
{
    if (l.start == l.end)
        return;
    std::unique_ptr<CDbItem> copy(item.Clone());
    auto& draw = static_cast<CDbDraw&>(*copy);
    draw.SetStart(l.start);
    draw.SetEnd(l.end);
    layer.UpdateItem(&item, copy.get(), true, false, false);
}

JoinLine LineOf(const CDbItem& item)
{
    const auto& d = static_cast<const CDbDraw&>(item);
    return JoinLine{d.GetStart(), d.GetEnd()};
}

}  // namespace

tagJOINSETTINGS& JoinSettings()
{
    static CSessionValue<tagJOINSETTINGS> settings(SessionTier::Commands, "commands.joinSettings");
    return *settings;
}

const char* JoinCaption() { return CaptionSlot(); }

void SetJoinCaptionByMode()
{
    switch (JoinSettings().mode) {
    case kJoinNormal:
        CaptionSlot() = "Join";
        break;
    case kJoinChamfer:
        CaptionSlot() = "Join(Chamfer)";
        break;
    case kJoinFillet:
        CaptionSlot() = "Join(Fillet)";
        break;
    default:
        break;
    }
}

CJoinDialog::CJoinDialog(const tagJOINSETTINGS& s)
    : mode(s.mode), trimSecondOnly(s.trimSecondOnly != 0), sizeText(FormatCoord(s.size)), m_settings(s)
{}

tagJOINSETTINGS CJoinDialog::Accept() const
{
    tagJOINSETTINGS s = m_settings;
    s.mode = mode == kJoinChamfer || mode == kJoinFillet ? mode : kJoinNormal;
    // The box is disabled outside Normal mode: there it keeps the stored choice and acts not.
    s.trimSecondOnly = s.mode == kJoinNormal ? (trimSecondOnly ? 1 : 0) : 0;
    const std::string text = sizeText.substr(0, 15);
    s.size = UserToDbUnits(std::atof(text.c_str()), GetDesignEnv().ViewMetric != 0);
    return s;
}

bool CanJoinItem(const CDbItem& item)
{
    const int type = item.GetType();
    if (type == ITEM_DRAW || type == ITEM_ARC || type == ITEM_MILL_PATH)
        return true;
    if (type == ITEM_POLY) {
        const auto& poly = static_cast<const CDbPoly&>(item);
        if (poly.IsRaster()) {
            JoinMessage("Can not join to a raster polygon.");
            return false;
        }
        if (poly.GetOutline() && (poly.GetOutline()->GetFlags() & POLY_CLOSED)) {
            JoinMessage("Can not join to a closed polygon.");
            return false;
        }
        return true;
    }
    JoinMessage("Invalid data type for join.");
    return false;
}

bool JoinItems(CDbItem& first, CDbItem& second, const TPt<int>& firstPick, const TPt<int>& secondPick)
{
    if (!CanJoinItem(first) || !CanJoinItem(second))
        return false;
    const tagJOINSETTINGS& s = JoinSettings();
    CLayer* layer = first.GetLayer();
    CLayer* secondLayer = second.GetLayer();
    if (!layer || !secondLayer)
        return false;
    if (layer != secondLayer && !s.trimSecondOnly) {
        JoinMessage("Unless trimming only the second item, both items must be on the same layer.");
        return false;
    }
    const bool firstMill = first.GetType() == ITEM_MILL_PATH, secondMill = second.GetType() == ITEM_MILL_PATH;
    if (firstMill && secondMill) {
        if (first.GetTool() != second.GetTool()) {
            JoinMessage("Both mill paths must use the same tool.");
            return false;
        }
        if (s.trimSecondOnly && s.mode == kJoinNormal && !GetDesignEnv().MacroRunning &&
            ShowMessage(MsgOkCancel | MsgIconWarning, JoinCaption(),
                        "Trim Second Item to First ignored for mill paths!") != IdOk)
            return false;
        CMillPath::JoinOptions options;
        options.mode = s.mode;
        options.size = s.size;
        // The combine reports its own failure; the join is done only when it is.
        return CombineMillPaths(first, second, options);
    }
    if (firstMill || secondMill) {
        JoinMessage("Either both or neither item must be a mill path.");
        return false;
    }
    if (first.GetType() != ITEM_DRAW || second.GetType() != ITEM_DRAW) {
        JoinMessage("Joining arcs and polylines is not available in this version.");
        return false;
    }
    JoinLine a = LineOf(first), b = LineOf(second);
    if (!MeetLines(s, a, b, firstPick, secondPick))
        return false;
    if (s.mode == kJoinChamfer || s.mode == kJoinFillet) {
        if (!CornerLines(s, a, b)) {
            JoinMessage(s.mode == kJoinChamfer ? "Unable to determine chamfer." : "Unable to determine fillet.");
            return false;
        }
    }
    UndoRecorder().BeginUndoFrame();
    if (!s.trimSecondOnly)
        Store(*layer, first, a);
    Store(*secondLayer, second, b);
    AddCorner(s, *layer, first.GetDCodeValue(), a, b);
    UndoRecorder().EndUndoFrame("Join");
    return true;
}
