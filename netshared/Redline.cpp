/*
 * Adds redline marks (strokes, arrows, balloons and text) to the shadow layer that belongs to a
 * layer, and paints them at once. The adding functions take the same path: find the shadow layer,
 * give it storage through InitShadowLayer, add the item, refresh the layer's grid, then paint.
 * Strokes need a D-code of a round aperture, looked up or made on demand and remembered per layer
 * for one table and design. Session values also keep the balloon style, the last arrow outline and
 * the last balloon text extent, so later calls overwrite what earlier ones returned by reference.
 * Shapes are computed in inches and rounded to database units at the end.
 */
#include "netshared/Redline.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "core/Port.h"
#include "core/Session.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTableListener.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemDrawing.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDbPerInch = 2540000.0;
constexpr int kCopyPen = 13;  // R2_COPYPEN
constexpr int kFirstRedlineDCode = 10;

// Rounds to the nearest unit: 0.15 inch becomes 381000. An int holds about 845 inches either way,
// so coordinates have to stay within that.
int ToDb(double inches) { return static_cast<int>(std::lround(inches * kDbPerInch)); }
TPt<int> ToDb(const TPt<double>& p) { return TPt<int>(ToDb(p.x), ToDb(p.y)); }
TPt<double> Polar(const TPt<double>& p, double length, double angle)
{
    return TPt<double>(p.x + length * std::cos(angle), p.y + length * std::sin(angle));
}
// Brings an angle into 0 up to, but not including, a full turn. fmod keeps the sign, so -90
// degrees stays -90 and needs the full turn added to become 270.
double Normalise(double a)
{
    a = std::fmod(a, 2 * kPi);
    return a < 0 ? a + 2 * kPi : a;
}
// Equal points give 0, as atan2 does for two zeros.
double AngleTo(const TPt<double>& from, const TPt<double>& to)
{
    return Normalise(std::atan2(to.y - from.y, to.x - from.x));
}
double Degrees(double d) { return d * kPi / 180.0; }

// The D-codes with the design they were made for: another design starts a table of its own.
struct tagREDLINEDCODES {
    const CLayerTable* table = nullptr;
    uint64_t design = 0;
    // Indexed by layer number. An entry below kFirstRedlineDCode, such as the 0 of a new one,
    // means that no code has been settled yet.
    std::vector<int> codes;
};

CSessionValue<tagREDLINEDCODES>& DCodeTable()
{
    static CSessionValue<tagREDLINEDCODES> table(SessionTier::Domain, "netshared.redlineDCodes");
    return table;
}

CSessionValue<std::array<TPt<double>, 6>>& ArrowOutline()
{
    static CSessionValue<std::array<TPt<double>, 6>> outline(SessionTier::Domain, "netshared.redlineArrowOutline");
    return outline;
}

// The shadow layer of layer n; null when the table has no such layer.
CLayer* ShadowOf(CLayerTable& table, int n)
{
    CLayer* owner = table.IsValidLayer(n, false) ? table.GetLayer(n) : nullptr;
    return owner ? owner->GetRedlineLayer() : nullptr;
}

void Refresh(CLayer* layer) { layer->RefreshGrid(); }

void PaintNow(const CDbItem& item, CLayer* layer)
{
    ItemDrawing().DrawItem(item, layer, GetRedlineColor(*layer), kCopyPen, nullptr);
}

// A closed polygon item of the points (database units) with the current D-code.
std::unique_ptr<CDbPoly> PolygonOf(const std::vector<TPt<int>>& points)
{
    auto outline = std::make_unique<CPolygon>();
    for (const TPt<int>& p : points)
        outline->AddCrn(p);
    outline->Close(true);
    return std::make_unique<CDbPoly>(std::move(outline));
}

bool AddAndPaintPolygon(CLayer* shadow, const std::vector<TPt<int>>& points)
{
    // The item stays owned here across AddItem, so it can be painted afterwards and is freed on
    // return.
    const std::unique_ptr<CDbPoly> poly = PolygonOf(points);
    const bool added = shadow->AddItem(poly.get(), SLOT_INDEXED, true, false);
    if (added)
        Refresh(shadow);
    // Painted whether or not the layer took it.
    PaintNow(*poly, shadow);
    return added;
}

}  // namespace

// Does nothing for a layer that already has storage, so callers can run it before every add
// without losing earlier marks.
void InitShadowLayer(CLayer* layer)
{
    if (!layer || layer->HasStorage())
        return;
    layer->Init(false);
    // A layer numbered -1 belongs to no other layer: it gets storage but no apertures or redline
    // flag.
    if (layer->number == -1)
        return;
    CLayerTable* table = layer->GetOwner();
    CLayer* owner = table && table->IsValidLayer(layer->number, false) ? table->GetLayer(layer->number) : nullptr;
    // D-codes are looked up in the aperture list, so the shadow must use the one of its own layer
    // for its strokes to have a width.
    if (owner)
        layer->ApList = owner->ApList;
    layer->flags |= LF_REDLINE;
    layer->loaded = 1;
    layer->Visibility = 1;
    layer->repeatMark = 0;
}

std::vector<int>& RedlineDCodes() { return DCodeTable()->codes; }

namespace {

// The table with an entry for layer n (grown zero-filled with the layer table).
std::vector<int>& DCodesFor(CLayerTable& table, int n)
{
    // The caller makes sure that n is not negative. The reference returned lasts until the codes
    // grow or are reset.
    tagREDLINEDCODES& t = *DCodeTable();
    const uint64_t design = static_cast<uint64_t>(GetEnvironment().DesignID);
    // Both are compared because one table can be reused for another design, where the same D-code
    // may be a different aperture or none.
    if (t.table != &table || t.design != design) {
        t = tagREDLINEDCODES{};
        t.table = &table;
        t.design = design;
    }
    std::vector<int>& codes = t.codes;
    // At least n + 1 entries, so index n is valid even beyond the table: 4 layers and n = 6 give 7
    // entries.
    const size_t wanted = static_cast<size_t>(std::max(table.GetCount(), n + 1));
    if (codes.size() < wanted)
        codes.resize(wanted, 0);
    return codes;
}

// A table reset for another design, or destroyed, drops its D-codes: the next design in the same
// table, or a new table at the same address, may lack their apertures even with the same design id.
class CRedlineDCodeReleaser final : public ILayerTableListener {
public:
    void OnDesignDataReleased(CLayerTable& table) override
    {
        // Codes kept for another table are still good and stay.
        if (DCodeTable()->table == &table)
            *DCodeTable() = tagREDLINEDCODES{};
    }
};

}  // namespace

ILayerTableListener& RedlineDCodeReleaser()
{
    static CRedlineDCodeReleaser releaser;
    return releaser;
}

// Reuses the first round aperture of exactly this diameter, whatever its D-code, before making a
// new one. The result is -1 without a list, for a diameter of 0 or less, or when no aperture can
// be made.
int FindOrAddRoundAperture(CLayerTable& table, int diameter)
{
    CApertureList* list = table.GetApertureList();
    if (!list || diameter <= 0)
        return -1;
    for (int d = 0; d < kDCodeCount; ++d) {
        const CAperture* ap = list->GetAt(d);
        if (ap && ap->GetShapeType() == ApShapeRound && ap->GetWidth() == diameter)
            return d;
    }
    const int free = list->GetFreeDCode();
    // New apertures are placed from D-code 10 upwards; a free code below that counts as none.
    if (free < kFirstRedlineDCode)
        return -1;
    CAperture* ap = list->CreateAperture(ApShapeRound, diameter, diameter, ApTypeThruHole, -1);
    if (!ap)
        return -1;
    // When the list accepts the aperture it becomes the owner; when it refuses, the aperture still
    // belongs to this function and has to be deleted here.
    if (!list->SetAperture(free, ap)) {
        delete ap;
        return -1;
    }
    return free;
}

int GetRedlineDCode(CLayerTable& table, int n)
{
    if (n < 0)
        return -1;
    std::vector<int>& codes = DCodesFor(table, n);
    InitShadowLayer(ShadowOf(table, n));
    // Codes below 10, including a stored -1 from a failed attempt, are not trusted as settled, so
    // the search below runs again at each call until it finds one.
    if (codes[static_cast<size_t>(n)] >= kFirstRedlineDCode)
        return codes[static_cast<size_t>(n)];
    const int d = FindOrAddRoundAperture(table, Options().display.Int("Redline Size"));
    codes[static_cast<size_t>(n)] = d;
    return d;
}

// Storing a value below 10 makes the next GetRedlineDCode search again by the size set in the
// options.
void SetRedlineDCode(CLayerTable& table, int n, int dcode)
{
    if (n >= 0)
        DCodesFor(table, n)[static_cast<size_t>(n)] = dcode;
}

int GetRedlineColor(const CLayer& layer)
{
    // A draw colour of -1 means the layer has none of its own, and the colour named in the options
    // is used.
    if (static_cast<int>(layer.DrawColor) != -1)
        return static_cast<int>(layer.DrawColor);
    return ProgramColors().IndexFromName(Options().display.Text("Redline Color").c_str());
}

int GetRedlineTextDCode(const CLayer&) { return GetDesignEnv().CurrentDcode; }

bool AddRedlineDraw(const TPt<int>& first, const TPt<int>& second, int dcode, CLayer* layer, bool drawNow)
{
    if (!layer || !layer->GetOwner())
        return false;
    InitShadowLayer(layer);
    // For -1 the code kept for layer 0 is used, whichever layer the stroke goes to.
    if (dcode == -1)
        dcode = GetRedlineDCode(*layer->GetOwner(), 0);
    CDbDraw draw(second, first, dcode);
    const bool added = layer->AddItem(&draw, SLOT_INDEXED, true, false);
    if (!added)
        return false;
    Refresh(layer);
    // What gets painted is the item as the layer stored it, not the local one.
    if (drawNow)
        if (CDbItem* item = layer->GetLastItem())
            PaintNow(*item, layer);
    return true;
}

bool AddRedlineDrawInches(const TPt<double>& first, const TPt<double>& second, int dcode, CLayer* layer, bool drawNow)
{
    return AddRedlineDraw(ToDb(first), ToDb(second), dcode, layer, drawNow);
}

// The first point is the tip and the second the tail. Arms of 0.75 times their distance leave both
// points at 30 degrees to each side, which closes into a chevron. Tip (0, 0) and tail (1, 0) in
// inches give (0, 0), (0.65, 0.375), (1.65, 0.375), (1, 0), (1.65, -0.375) and (0.65, -0.375).
std::array<TPt<double>, 6> ComputeRedlineArrow(int x1, int y1, int x2, int y2)
{
    const TPt<double> p1(x1 / kDbPerInch, y1 / kDbPerInch), p2(x2 / kDbPerInch, y2 / kDbPerInch);
    const double d = std::hypot(p2.x - p1.x, p2.y - p1.y);
    // With tip and tail equal the arms have no length, and the six points fall together.
    const double theta = d == 0 ? 0.0 : AngleTo(p1, p2);
    const double left = theta + Degrees(30), right = theta - Degrees(30), arm = 0.75 * d;
    std::array<TPt<double>, 6> out = {p1, Polar(p1, arm, left),  Polar(p2, arm, left),
                                      p2, Polar(p2, arm, right), Polar(p1, arm, right)};
    *ArrowOutline() = out;
    return out;
}

// The outline of the latest ComputeRedlineArrow call, in inches; the next call overwrites it
// behind the reference.
const std::array<TPt<double>, 6>& RedlineArrowOutline() { return *ArrowOutline(); }

bool AddRedlineArrow(CLayerTable& table, int tipX, int tipY, int tailX, int tailY, int n)
{
    CLayer* shadow = ShadowOf(table, n);
    if (!shadow)
        return false;
    InitShadowLayer(shadow);
    const std::array<TPt<double>, 6> outline = ComputeRedlineArrow(tipX, tipY, tailX, tailY);
    std::vector<TPt<int>> points;
    for (const TPt<double>& p : outline)
        points.push_back(ToDb(p));
    return AddAndPaintPolygon(shadow, points);
}

bool AddRedlineArrowHead(CLayerTable& table, const TPt<double>& p, double direction, int n)
{
    CLayer* shadow = ShadowOf(table, n);
    if (!shadow)
        return false;
    InitShadowLayer(shadow);
    // The direction runs from the tip back along the leader. Sides of 0.15 inch at 9.46 degrees to
    // it make a slim triangle about 0.148 inch long and 0.049 inch wide.
    const TPt<double> q1 = Polar(p, 0.15, direction + Degrees(9.46)), q2 = Polar(p, 0.15, direction - Degrees(9.46));
    return AddAndPaintPolygon(shadow, {ToDb(p), ToDb(q1), ToDb(q2)});
}

bool AddRedlineLine(CLayerTable& table, int x1, int y1, int x2, int y2)
{
    const int n = GetDesignEnv().ActiveLayer;
    // Goes by the active layer's own entry, and may create the aperture as a side effect.
    const int d = GetRedlineDCode(table, n);
    CLayer* shadow = ShadowOf(table, n);
    if (!shadow)
        return false;
    InitShadowLayer(shadow);
    if (!shadow->AddDraw(TPt<int>(x1, y1), TPt<int>(x2, y2), d, 0, 0, 0, true))
        return false;
    Refresh(shadow);
    if (CDbItem* item = shadow->GetLastItem())
        PaintNow(*item, shadow);
    return true;
}

int& BalloonStyle()
{
    static CSessionValue<int> style(SessionTier::Domain, "netshared.balloonStyle", 0);
    return *style;
}

bool AddRedlineBalloon(CLayerTable& table, const TPt<double>& arrow, const TPt<double> box[4], int n)
{
    const int d = GetRedlineDCode(table, n);
    CLayer* shadow = ShadowOf(table, n);
    if (!shadow)
        return false;
    InitShadowLayer(shadow);
    // The remainder joins the last corner to the first, so the corners must be given in order
    // around the box. The return value of the function speaks for the leader, not for these sides.
    for (int i = 0; i < 4; ++i)
        AddRedlineDrawInches(box[i], box[(i + 1) % 4], -1, shadow, true);
    double theta = 0.0;
    // Also fills theta, the direction from the arrow point to the middle of the box, which head
    // and leader below share.
    const TPt<double> x = LeaderBoxIntersection(arrow, nullptr, box, 4, &theta);
    TPt<double> start = arrow;
    // Style 2 has no head, and its leader starts at the arrow point itself. Otherwise it starts
    // 0.075 inch further on, inside the head of 0.148 inch, so that the stroke's width does not
    // blunt the tip.
    if (BalloonStyle() != 2) {
        AddRedlineArrowHead(table, arrow, theta, n);
        start = Polar(arrow, 0.075, theta);
    }
    if (!shadow->AddDraw(ToDb(start), ToDb(x), d, 0, 0, 0, true))
        return false;
    Refresh(shadow);
    if (CDbItem* item = shadow->GetLastItem())
        PaintNow(*item, shadow);
    return true;
}

// Finds where the line from p to the centre enters the box, by the law of sines in the triangle of
// p, the nearest corner and the crossing. For p (0, 0) and corners (2, -1), (4, -1), (4, 1), (2,
// 1) the centre is (3, 0), the nearest corner (2, -1), the side leads to (2, 1), and the distance
// 2 gives (2, 0).
TPt<double> LeaderBoxIntersection(const TPt<double>& p, const TPt<double>* centre, const TPt<double>* v, int n,
                                  double* direction)
{
    TPt<double> result(0, 0);
    // Without corners the result is (0, 0) and the direction is left unset.
    if (!v || n < 1)
        return result;
    // Corners 0 and 2 are taken as opposite ones, so their midpoint is the middle of the box. With
    // fewer than three points the first one stands in for it.
    const TPt<double> c = centre ? *centre : (n > 2 ? TPt<double>((v[0].x + v[2].x) / 2, (v[0].y + v[2].y) / 2) : v[0]);
    int b = 0;
    double best = std::hypot(v[0].x - p.x, v[0].y - p.y);
    for (int i = 1; i < n; ++i) {
        const double dist = std::hypot(v[i].x - p.x, v[i].y - p.y);
        // Of corners equally near, the one with the lower index is kept.
        if (dist < best) {
            best = dist;
            b = i;
        }
    }
    const int prev = b == 0 ? n - 1 : b - 1, next = b + 1 == n ? 0 : b + 1;
    const double thetaC = AngleTo(p, c);
    if (direction)
        *direction = thetaC;
    auto leftOf = [&](const TPt<double>& q) { return Normalise(AngleTo(p, q) - thetaC) < kPi; };
    // The crossed side must have its ends on different sides of the line. If the previous corner
    // lies on the same side as the nearest one, the next corner is taken.
    const int o = leftOf(v[prev]) != leftOf(v[b]) ? prev : next;
    // Alpha is the angle at the corner, gamma the one at p, beta the one at the crossing.
    // Depending on which way round the triangle lies they may come out above 180 degrees with
    // negative sines, which is why the distance is taken as an absolute value.
    const double alpha = Normalise(AngleTo(v[b], v[o]) - AngleTo(v[b], p));
    const double gamma = Normalise(AngleTo(p, v[b]) - thetaC);
    const double beta = Normalise(kPi - alpha - gamma);
    const double m = std::hypot(p.x - v[b].x, p.y - v[b].y);
    const double sinBeta = std::sin(beta);
    if (std::fabs(sinBeta) < 1e-12)
        return result;  // the line runs along the side: no crossing
    return Polar(p, std::fabs(m * std::sin(alpha) / sinBeta), thetaC);
}

void EndRedlineStep(CLayerTable& table)
{
    GetEnvironment().RedlineMode = false;
    CLayer* shadow = ShadowOf(table, GetDesignEnv().ActiveLayer);
    // A shadow layer without storage is left so; ending the step does not create one.
    if (shadow && shadow->HasStorage() && !shadow->IsEmpty(true))
        Refresh(shadow);
}

// ---- Redline text -------------------------------------------------------------------------------

IRedlineTextBlocks::~IRedlineTextBlocks() = default;

namespace {

// Stands in until real text blocks are installed: nothing is added, and the zeroed outline and
// sizes give callers defined values to compute with.
class CNoRedlineTextBlocks final : public IRedlineTextBlocks {
public:
    bool AddTextBlock(int, int, CLayer&) override { return false; }
    bool TextBlockExtent(int, TPt<int> outline[5], bool, long& width, long& height) override
    {
        for (int i = 0; i < 5; ++i)
            outline[i] = TPt<int>(0, 0);
        width = height = 0;
        return false;
    }
    int DbToPixels(int) override { return 0; }
};

// Constant initialisation puts the port in place before any dynamic initialiser runs, so it can be
// installed that early.
constinit TPort<IRedlineTextBlocks, CNoRedlineTextBlocks> redlineTextBlocksPort;

CSessionValue<tagBALLOONTEXTEXTENT>& BalloonExtent()
{
    static CSessionValue<tagBALLOONTEXTEXTENT> extent(SessionTier::Domain, "netshared.balloonTextExtent");
    return extent;
}

// Where long has 64 bits, a larger value would otherwise be cut to an unrelated int.
int ClampToInt(long v) { return static_cast<int>(std::clamp<long>(v, INT_MIN, INT_MAX)); }

}  // namespace

void SetRedlineTextBlocks(IRedlineTextBlocks* blocks) { redlineTextBlocksPort.Install(blocks); }
IRedlineTextBlocks& RedlineTextBlocks() { return redlineTextBlocksPort.Get(); }

bool AddRedlineText(int x, int y, CLayer* shadow)
{
    if (!shadow)
        return false;
    InitShadowLayer(shadow);
    if (!shadow->HasStorage())
        return false;
    const bool added = RedlineTextBlocks().AddTextBlock(x, y, *shadow);
    // Goes by what the layer holds, not by the result, so the grid is brought up to date even if
    // the call reported failure.
    if (shadow->HasStorage() && !shadow->IsEmpty(true))
        Refresh(shadow);
    return added;
}

// Width and height are in database units, the halves in pixels. The outline must have room for
// five points. The reference returned is to the shared extent, which the next call overwrites.
const tagBALLOONTEXTEXTENT& ComputeBalloonTextExtent(int value, TPt<int> outline[5])
{
    IRedlineTextBlocks& blocks = RedlineTextBlocks();
    long width = 0, height = 0;
    blocks.TextBlockExtent(value, outline, true, width, height);
    tagBALLOONTEXTEXTENT& e = *BalloonExtent();
    e.width = ClampToInt(width);
    e.height = ClampToInt(height);
    // Integer halves, truncated toward zero.
    int hw = blocks.DbToPixels(e.width) / 2, hh = blocks.DbToPixels(e.height) / 2;
    const int angle = GetDesignEnv().Text.Rotate;
    if (angle != 0 && (hw != 0 || hh != 0)) {
        // Counter-clockwise by (360 - angle) degrees, each coordinate rounded.
        const double a = Degrees(360 - angle);
        // This turns the corner (hw, hh), so a half can change places or sign. With 10 and 4 and a
        // text angle of 90, the turn is 270 degrees and the result is 4 and -10.
        const double x = hw * std::cos(a) - hh * std::sin(a), y = hw * std::sin(a) + hh * std::cos(a);
        hw = static_cast<int>(std::lround(x));
        hh = static_cast<int>(std::lround(y));
    }
    e.halfWidth = hw;
    e.halfHeight = hh;
    return e;
}

const tagBALLOONTEXTEXTENT& BalloonTextExtent() { return *BalloonExtent(); }
