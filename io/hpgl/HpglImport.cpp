/*
 * Turns an HPGL plot into items of one layer. Run gives the pens D-codes, sets the defaults, then
 * reads one instruction at a time; FindRow picks its handler, which parses m_text and works on
 * shared pen state kept in the file's own units. HpglToDesign carries points through scaling,
 * rotation and plotter units into the design, and DesignToHpgl brings arc and label ends back.
 * DoPM instead reads ahead and buffers a polygon, which EP and FP replay through the same handlers
 * as outline or fill. At the end the new items are shifted to the origin.
 */
#include "io/hpgl/HpglImport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Color.h"
#include "appsvc/Messages.h"
#include "appsvc/StatusServices.h"
#include "core/Exceptions.h"
#include "io/gerber/GerberReader.h"
#include "io/hpgl/PolylineDecoder.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "model/TextItem.h"
#include "platform/RegularFile.h"
#include "platform/UiPort.h"

namespace {

constexpr double kHpglPi = 3.14159265358979323846;
constexpr double kDbPerPlotter = 2500.0;  // 1/40 mm in 10 nm units

// Clamped to half the int range, so that moving a plot's items to the origin cannot overflow.
int HpglRound(double v)
{
    // The negated comparison also catches a NaN, which comes out as -1000000000 instead of
    // reaching lround.
    if (!(v > -1.0e9))
        return -1000000000;
    if (!(v < 1.0e9))
        return 1000000000;
    return static_cast<int>(std::lround(v));
}

// Compares two parameter texts with commas read as blanks and both ends trimmed. Blanks inside
// still count: "10,20 " equals "10 20", but "10, 20" does not.
bool SameHpglParameters(const std::string& a, const std::string& b)
{
    const auto trim = [](std::string s) {
        for (char& c : s)
            if (c == ',')
                c = ' ';
        const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
        while (!s.empty() && blank(s.back()))
            s.pop_back();
        std::size_t i = 0;
        while (i < s.size() && blank(s[i]))
            ++i;
        return s.substr(i);
    };
    return trim(a) == trim(b);
}

// Positive degrees turn counter-clockwise with y upwards: (1000, 0) about the origin by 90 gives
// (0, 1000). The work is done in double, so the difference of two far coordinates cannot overflow
// an int.
TPt<int> TurnAbout(const TPt<int>& p, const TPt<int>& c, double degrees)
{
    const double a = degrees * kHpglPi / 180.0;
    const double dx = p.x - static_cast<double>(c.x), dy = p.y - static_cast<double>(c.y);
    return TPt<int>(HpglRound(c.x + dx * std::cos(a) - dy * std::sin(a)),
                    HpglRound(c.y + dx * std::sin(a) + dy * std::cos(a)));
}

// The flag characters of polyline-encoded data.
bool IsPolylineFlag(char c) { return c == ':' || c == '<' || c == '>' || c == '=' || c == '7'; }

// Counts the characters before the next flag or the end of the text; 0 when the text starts with a
// flag.
int PolylineSpanToFlag(const char* text)
{
    int n = 0;
    while (text[n] && !IsPolylineFlag(text[n]))
        ++n;
    return n;
}

// The corners after start of an arc about centre through sweep degrees (negative clockwise),
// ending at end: pieces of at most a quarter turn, so that no piece can be read the other way
// round.
void AppendArcCorners(std::vector<CPolyCrn>& out, const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end,
                      double sweep)
{
    sweep = std::clamp(sweep, -360.0, 360.0);
    // A sweep of 200 gives ceil(200 / 90) = 3 pieces of about 66.7 degrees. A sweep of 0 still
    // gives one piece, so the end point is always appended.
    const int pieces = std::clamp(static_cast<int>(std::ceil(std::fabs(sweep) / 90.0)), 1, 4);
    const bool cw = sweep < 0;
    for (int i = 1; i <= pieces; ++i) {
        // Each joint is turned from the start, not from the joint before it, so rounding does not
        // add up; the last piece takes the caller's end point exactly.
        const TPt<int> to = i == pieces ? end : TurnAbout(start, centre, sweep * i / pieces);
        // A piece is two corners: the arc's centre, marked as an arc with its direction, then the
        // point where the piece ends. FillComplete relies on that marking to tell a centre from a
        // real point.
        out.emplace_back(centre, true, cw);
        out.emplace_back(to, false, false);
    }
}

// A full circle as corners, four quarter turns from its rightmost point.
std::vector<CPolyCrn> CircleCorners(const TPt<int>& centre, int radius)
{
    // The result has nine corners, the start and two for each of the four quarters, and its first
    // and last corners are the same point.
    const TPt<int> start(HpglRound(static_cast<double>(centre.x) + radius), centre.y);
    std::vector<CPolyCrn> out;
    out.emplace_back(start, false, false);
    AppendArcCorners(out, start, centre, start, 360.0);
    return out;
}

// The number ends with the first byte that has its top bit set, and that byte is counted. Without
// such a byte the length is 1.
int PolylineNumberLength(const char* text)
{
    for (int n = 0; text[n]; ++n)
        if (static_cast<unsigned char>(text[n]) & 0x80)
            return n + 1;
    return 1;
}

}  // namespace

// m_set has to be a copy of the settings, because AssignPenDcodes writes the D-codes it finds into
// it and the caller's record is const.
CHpglImport::CHpglImport(CLayerTable& design, CLayer& layer, const tagHPGLIN& settings)
    : m_design(design), m_layer(layer), m_set(settings)
{
}

CHpglImport::~CHpglImport() = default;

// Only the first two characters count, in either case. Text that is too short or unknown gives
// null, and the callers then pass over the instruction.
const CHpglImport::Row* CHpglImport::FindRow(const std::string& text)
{
    // The rows must stay sorted by mnemonic in strcmp order, in capitals: the binary search below
    // would miss a row that is out of place. WG and EW share one handler.
    static const Row kRows[] = {
        {"AA", &CHpglImport::DoAA}, {"AR", &CHpglImport::DoAR}, {"AT", &CHpglImport::DoAT},
        {"CI", &CHpglImport::DoCI}, {"CO", &CHpglImport::DoCO}, {"DF", &CHpglImport::DoDF},
        {"DI", &CHpglImport::DoDI}, {"DR", &CHpglImport::DoDR}, {"DT", &CHpglImport::DoDT},
        {"DV", &CHpglImport::DoDV}, {"EA", &CHpglImport::DoEA}, {"EP", &CHpglImport::DoEP},
        {"ER", &CHpglImport::DoER}, {"EW", &CHpglImport::DoEW}, {"FP", &CHpglImport::DoFP},
        {"GP", &CHpglImport::DoGP}, {"IN", &CHpglImport::DoIN}, {"IP", &CHpglImport::DoIP},
        {"IR", &CHpglImport::DoIR}, {"LB", &CHpglImport::DoLB}, {"PA", &CHpglImport::DoPA},
        {"PD", &CHpglImport::DoPD}, {"PE", &CHpglImport::DoPE}, {"PM", &CHpglImport::DoPM},
        {"PR", &CHpglImport::DoPR}, {"PU", &CHpglImport::DoPU}, {"PW", &CHpglImport::DoPW},
        {"RA", &CHpglImport::DoRA}, {"RO", &CHpglImport::DoRO}, {"RR", &CHpglImport::DoRR},
        {"RT", &CHpglImport::DoRT}, {"SC", &CHpglImport::DoSC}, {"SG", &CHpglImport::DoSG},
        {"SI", &CHpglImport::DoSI}, {"SP", &CHpglImport::DoSP}, {"WG", &CHpglImport::DoEW},
        {"WU", &CHpglImport::DoWU}};
    if (text.size() < 2)
        return nullptr;
    char key[3] = {text[0], text[1], 0};
    for (char& c : key)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    const Row* end = kRows + sizeof kRows / sizeof kRows[0];
    const Row* it = std::lower_bound(kRows, end, key, [](const Row& r, const char* k) { return std::strcmp(r.mnemonic, k) < 0; });
    return it != end && std::strcmp(it->mnemonic, key) == 0 ? it : nullptr;
}

// --- coordinates

HpglPoint CHpglImport::RotateHpglPoint(const HpglPoint& p) const
{
    // Quarter turns counter-clockwise about the origin: at 90, (10, 0) becomes (0, 10). DoRO and
    // DoDF store only these four angles.
    switch (m_rotation) {
    case 0:
        return p;
    case 90:
        return {-p.y, p.x};
    case 180:
        return {-p.x, -p.y};
    case 270:
        return {p.y, -p.x};
    default:
        return {};
    }
}

HpglPoint CHpglImport::ScaleUserToPlotter(const HpglPoint& p) const
{
    if (!m_scaling)
        return p;
    // With P1 at the origin, a user minimum of 0 and a factor of 10, user 50 lands on plotter 500.
    // Fractions of a plotter unit are cut off towards zero.
    const HpglPoint p1 = RotateHpglPoint(m_p1);
    return {std::trunc((p.x - m_userMin.x) * m_factorX + m_isoX + p1.x),
            std::trunc((p.y - m_userMin.y) * m_factorY + m_isoY + p1.y)};
}

HpglPoint CHpglImport::ScalePlotterToUser(const HpglPoint& p) const
{
    if (!m_scaling)
        return p;
    // The division needs no check for zero, because DoSC replaces a factor that is 0 or not finite
    // by 1 before it turns scaling on.
    return {std::round((p.x - m_p1.x - m_isoX) / m_factorX + m_userMin.x),
            std::round((p.y - m_p1.y - m_isoY) / m_factorY + m_userMin.y)};
}

// Converts a length or one coordinate without the import offset; a scale of 0 counts as no
// scaling. At scale 1, 40 plotter units become 100000 database units, which is 1 mm.
int CHpglImport::PlotterValueToDesign(double value, bool isX) const
{
    const tagGERBERIMPORTXFORM& xf = GerberImportTransform();
    const double scale = isX ? xf.scaleX : xf.scaleY;
    if (scale != 0.0)
        value *= scale;
    return HpglRound(value * kDbPerPlotter);
}

TPt<int> CHpglImport::PlotterToDesign(const HpglPoint& p) const
{
    // The offset is in database units and is added after scaling. The sum is formed in double and
    // clamped again by HpglRound, so a large offset cannot overflow.
    const tagGERBERIMPORTXFORM& xf = GerberImportTransform();
    return TPt<int>(HpglRound(static_cast<double>(PlotterValueToDesign(p.x, true)) + xf.offset.x),
                    HpglRound(static_cast<double>(PlotterValueToDesign(p.y, false)) + xf.offset.y));
}

HpglPoint CHpglImport::DesignToPlotter(const TPt<int>& p) const
{
    // Undoes PlotterToDesign in the opposite order: first the offset, then the scale, then the
    // unit. The result is cut to whole plotter units, so 2499 database units give 0.
    const tagGERBERIMPORTXFORM& xf = GerberImportTransform();
    double x = static_cast<double>(p.x) - xf.offset.x, y = static_cast<double>(p.y) - xf.offset.y;
    if (xf.scaleX != 0.0)
        x = std::round(x / xf.scaleX);
    if (xf.scaleY != 0.0)
        y = std::round(y / xf.scaleY);
    return {std::trunc(x / kDbPerPlotter), std::trunc(y / kDbPerPlotter)};
}

TPt<int> CHpglImport::HpglToDesign(const HpglPoint& p) const
{
    // The order matters: user scaling works on the axes as the file wrote them, the rotation turns
    // the scaled plotter point, and only then is the unit changed. DesignToHpgl undoes these steps
    // from the last to the first.
    return PlotterToDesign(RotateHpglPoint(ScaleUserToPlotter(p)));
}

HpglPoint CHpglImport::DesignToHpgl(const TPt<int>& p) const
{
    HpglPoint q = DesignToPlotter(p);
    // Back through the rotation.
    switch (m_rotation) {
    // Each case is the opposite turn of RotateHpglPoint: 90 sent (10, 0) to (0, 10), and this
    // sends (0, 10) back to (10, 0).
    case 90:
        q = {q.y, -q.x};
        break;
    case 180:
        q = {-q.x, -q.y};
        break;
    case 270:
        q = {-q.y, q.x};
        break;
    default:
        break;
    }
    if (m_scaling) {
        // P1 is taken rotated here because ScaleUserToPlotter added it that way.
        const HpglPoint p1 = RotateHpglPoint(m_p1);
        q = {std::round((q.x - p1.x - m_isoX) / m_factorX + m_userMin.x),
             std::round((q.y - p1.y - m_isoY) / m_factorY + m_userMin.y)};
    }
    return q;
}

// --- parameters

std::vector<double> CHpglImport::Numbers(std::size_t from) const
{
    // Collects each number from the given position on. What does not parse is stepped over one
    // character at a time, so "10x20" gives 10 and 20, and a text without numbers gives an empty
    // list.
    std::vector<double> out;
    const char* p = m_text.c_str() + std::min(from, m_text.size());
    const char* end = m_text.c_str() + m_text.size();
    while (p < end) {
        if (*p == ' ' || *p == '\t' || *p == ',') {
            ++p;
            continue;
        }
        // from_chars accepts a minus sign but no plus sign, so the plus is skipped by hand.
        const char* start = *p == '+' ? p + 1 : p;
        double v = 0.0;
        const auto r = std::from_chars(start, end, v);
        if (r.ec != std::errc() || !std::isfinite(v)) {
            ++p;
            continue;
        }
        out.push_back(v);
        p = r.ptr;
    }
    return out;
}

std::vector<long> CHpglImport::Integers(std::size_t from) const
{
    // Like Numbers, but for whole values. Base 0 makes strtol heed prefixes: "0x10" reads as 16
    // and "010" as 8.
    std::vector<long> out;
    const char* p = m_text.c_str() + std::min(from, m_text.size());
    while (*p) {
        char* next = nullptr;
        const long v = std::strtol(p, &next, 0);
        if (next == p) {
            ++p;
            continue;
        }
        out.push_back(v);
        // A decimal part ends the number.
        p = next;
        // Without this skip "3.7" would give the two values 3 and 7 instead of 3.
        if (*p == '.') {
            ++p;
            while (*p >= '0' && *p <= '9')
                ++p;
        }
    }
    return out;
}

bool CHpglImport::NoParameters() const
{
    return m_text.size() <= 2 || m_text[2] == '\0' || m_text[2] == '\n' || m_text[2] == '\r';
}

// --- items

void CHpglImport::AddCount()
{
    // A file cannot grow the design without bound.
    if (++m_items > kMaxItems)
        throw CCommandAbortException("Too many items in the HPGL file.");
}

void CHpglImport::Draw(const HpglPoint& a, const HpglPoint& b)
{
    // Counting comes first, so that the item over the limit is never added. Whether the pen may
    // draw is for the callers to check.
    AddCount();
    m_layer.AddDraw(HpglToDesign(a), HpglToDesign(b), m_dcode, 0, 0, 0, true);
}

// Takes design coordinates, unlike Draw, which converts from the file's units itself.
void CHpglImport::AddArc(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw)
{
    AddCount();
    m_layer.AddArc(start, centre, end, cw, m_dcode, 0, 0, 0, true);
}

void CHpglImport::AddRectangle(const HpglPoint& a, const HpglPoint& b, bool filled)
{
    if (!CanDraw())
        return;
    const TPt<int> p = HpglToDesign(a), q = HpglToDesign(b);
    // The corners may come in any order, and a rotation may have swapped them, so they are sorted
    // after conversion.
    const int x0 = std::min(p.x, q.x), x1 = std::max(p.x, q.x), y0 = std::min(p.y, q.y), y1 = std::max(p.y, q.y);
    // While filling, a rectangle is a sub-polygon of its own. An open one is closed first even if
    // the rectangle turns out to have no area and is dropped.
    if (m_fillMode) {
        CloseFillPolygon();
        if (x0 != x1 && y0 != y1)
            AddFilledShape({CPolyCrn(x0, y0, false, false), CPolyCrn(x1, y0, false, false),
                            CPolyCrn(x1, y1, false, false), CPolyCrn(x0, y1, false, false)});
        return;
    }
    // Replayed for an outline (EP), a filled rectangle of polygon mode is its edge.
    if (InPolygonReplay())
        filled = false;
    if (x0 == x1 || y0 == y1)
        return;
    AddCount();
    auto poly = std::make_unique<CPolygon>();
    poly->AddCrn(TPt<int>(x0, y0));
    poly->AddCrn(TPt<int>(x1, y0));
    poly->AddCrn(TPt<int>(x1, y1));
    poly->AddCrn(TPt<int>(x0, y1));
    poly->Close(true);
    CDbPoly item(std::move(poly));
    item.SetDCode(m_dcode);
    item.SetRaster(filled);
    m_layer.AddItem(&item, SLOT_INDEXED, true, false);
}

// The from point is used only to open a polygon; once one is open, just the new point is appended.
void CHpglImport::AddFillCorner(const TPt<int>& from, const TPt<int>& to)
{
    if (!m_fillOpen) {
        if (from == to)
            return;  // a move onto itself starts nothing
        m_fill.clear();
        m_fill.emplace_back(from, false, false);
        m_fillOpen = true;
    }
    // Corners beyond a million are dropped without a message, which bounds the memory; the polygon
    // can still be closed with the corners it has.
    if (m_fill.size() < 1000000)
        m_fill.emplace_back(to, false, false);
}

bool CHpglImport::FillComplete() const
{
    // Needs at least three corners with the last one back on the first. An arc centre that happens
    // to fall on the first point does not count.
    return m_fillOpen && m_fill.size() >= 3 && m_fill.back().Loc() == m_fill.front().Loc() && !m_fill.back().IsArc();
}

void CHpglImport::AddFillArc(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, double sweep)
{
    // No turn or no radius: the arc is its chord.
    if (!(std::fabs(sweep) > 0.0) || start == centre) {
        AddFillCorner(start, end);
        return;
    }
    // Unlike AddFillCorner, this opens a polygon even when start and end are equal, since an arc
    // of a full turn ends where it began.
    if (!m_fillOpen) {
        m_fill.clear();
        m_fill.emplace_back(start, false, false);
        m_fillOpen = true;
    }
    if (m_fill.size() < 1000000)
        AppendArcCorners(m_fill, start, centre, end, sweep);
}

void CHpglImport::CloseFillPolygon()
{
    if (!m_fillOpen)
        return;
    // The polygon is marked closed and moved out before it is added. If AddFilledShape aborts the
    // import at the item limit, the later call in Run finds nothing open and does not add it
    // again.
    m_fillOpen = false;
    std::vector<CPolyCrn> corners;
    corners.swap(m_fill);
    AddFilledShape(std::move(corners));
}

void CHpglImport::AddFilledShape(std::vector<CPolyCrn> corners)
{
    // Fewer than three corners enclose nothing, and a negative D-code means no pen is selected;
    // both are dropped without counting an item.
    if (corners.size() < 3 || m_dcode < 0)
        return;
    AddCount();
    auto poly = std::make_unique<CPolygon>();
    for (const CPolyCrn& c : corners)
        poly->AddCrn(c);
    poly->Close(true);
    CDbPoly item(std::move(poly));
    item.SetDCode(m_dcode);
    item.SetRaster(m_fillFlag);
    m_layer.AddItem(&item, SLOT_INDEXED, true, false);
}

// The width of the current pen's aperture in database units, or 0 when there is no aperture list
// or the D-code is not defined in it.
int CHpglImport::PenWidth() const
{
    CApertureList* aps = m_design.GetApertureList();
    return aps && aps->IsDefined(m_dcode, true) ? aps->GetWidth(m_dcode) : 0;
}

void CHpglImport::MoveTo(const HpglPoint& to)
{
    // A triangle in the buffer shows the path: PU0,0 only moves; PD10,0 opens the polygon with (0,
    // 0) and (10, 0); PD10,10 and PD0,0 bring it to four corners, back at the start; the next
    // pen-up move then closes it and adds the shape.
    if (m_fillMode) {
        // A sub-polygon ends with the pen-up move after it is back at its first point, not when
        // it gets there: KiCad's split polygons pass their first point again along a slit and go
        // on. Before that, a pen-up move is an edge of it (the closing move of PM1 is one); with
        // no sub-polygon open it only moves the pen.
        if (m_penDown) {
            AddFillCorner(HpglToDesign(m_pos), HpglToDesign(to));
        } else if (FillComplete()) {
            CloseFillPolygon();
        } else if (m_fillOpen) {
            AddFillCorner(HpglToDesign(m_pos), HpglToDesign(to));
            if (FillComplete())
                CloseFillPolygon();
        }
    } else if (m_penDown && CanDraw() && !(to == m_pos))
        Draw(m_pos, to);
    // The position changes whether or not something was drawn. m_last, where the next label
    // starts, follows each move.
    m_pos = m_last = to;
}

void CHpglImport::MovePairs(const std::vector<double>& v, bool relative)
{
    // Values are taken in pairs, and an odd one at the end is ignored. Fractions are cut off, so
    // 10.9 moves to 10.
    for (std::size_t i = 0; i + 1 < v.size(); i += 2) {
        const double x = std::trunc(v[i]), y = std::trunc(v[i + 1]);
        if (relative) {
            // A relative move of 0,0 is passed over entirely, so it neither ends a fill polygon
            // nor resets the label start.
            if (x == 0 && y == 0)
                continue;
            MoveTo({m_pos.x + x, m_pos.y + y});
        } else {
            MoveTo({x, y});
        }
    }
}

// --- pen moves

void CHpglImport::DoPA()
{
    m_relative = false;
    // The mnemonic needs at least two more characters before there can be a pair; a bare PA only
    // switches to absolute moves, as a bare PR switches to relative ones.
    if (m_text.size() >= 4)
        MovePairs(Numbers(), false);
}

void CHpglImport::DoPR()
{
    m_relative = true;
    if (m_text.size() >= 4)
        MovePairs(Numbers(), true);
}

void CHpglImport::PenDown(bool down)
{
    m_penDown = down;
    // Accepts a PA or PR right behind the pen command, as in "PDPR10 20", and switches the mode
    // with it; otherwise the mode set earlier holds. FindRow let only texts of two or more
    // characters through, so from stays within the text and compare cannot throw.
    std::size_t from = 2;
    while (from < m_text.size() && m_text[from] == ' ')
        ++from;
    if (m_text.compare(from, 2, "PA") == 0) {
        m_relative = false;
        from += 2;
    } else if (m_text.compare(from, 2, "PR") == 0) {
        m_relative = true;
        from += 2;
    }
    MovePairs(Numbers(from), m_relative);
}

void CHpglImport::DoPD() { PenDown(true); }
void CHpglImport::DoPU() { PenDown(false); }

// --- arcs

void CHpglImport::ArcAbout(const HpglPoint& centre, double sweep)
{
    // The turn is made in design coordinates. With no scaling, rotation or import transform,
    // AA0,0,90 from (1000, 0) starts at (2500000, 0), ends at (0, 2500000) and leaves the pen at
    // (0, 1000).
    const TPt<int> s = HpglToDesign(m_pos), c = HpglToDesign(centre);
    // Thousandths of a degree.
    const double turn = std::trunc(sweep * 1000.0) / 1000.0;
    const TPt<int> e = TurnAbout(s, c, turn);
    if (m_fillMode) {
        AddFillArc(s, c, e, turn);
    } else if (m_penDown && CanDraw() && turn != 0.0) {
        AddArc(s, c, e, turn < 0);
    }
    // The pen moves to the end of the arc with the pen up too, so that the moves after it start
    // from the right place.
    m_pos = m_last = DesignToHpgl(e);
}

void CHpglImport::DoAA()
{
    const std::vector<double> v = Numbers();
    if (v.size() < 3)
        return;
    // The centre is absolute here, while AR measures it from the pen. Values after the sweep angle
    // are ignored.
    ArcAbout({std::trunc(v[0]), std::trunc(v[1])}, v[2]);
}

void CHpglImport::DoAR()
{
    const std::vector<double> v = Numbers();
    if (v.size() < 3)
        return;
    ArcAbout({m_pos.x + std::trunc(v[0]), m_pos.y + std::trunc(v[1])}, v[2]);
}

void CHpglImport::ArcThrough(const HpglPoint& middle, const HpglPoint& end)
{
    const TPt<int> s = HpglToDesign(m_pos), m = HpglToDesign(middle), e = HpglToDesign(end);
    const double ex = static_cast<double>(e.x) - s.x, ey = static_cast<double>(e.y) - s.y;
    const double mx = static_cast<double>(m.x) - e.x, my = static_cast<double>(m.y) - e.y;
    const double sum1 = std::fabs(ex) + std::fabs(ey), sum2 = std::fabs(mx) + std::fabs(my);
    // If start and end, or middle and end, fall together, no circle is determined; nothing is
    // drawn and the pen stays.
    if (sum1 == 0 || sum2 == 0)
        return;
    // The cross product tells the side the middle lies on. Start (0, 0), middle (5, 5) and end
    // (10, 0) give 10 * 5 = 50; positive means clockwise. It is compared with the lengths
    // involved, so the test for points nearly on a line does not depend on the plot's size.
    const double c = ex * my - ey * mx;
    if (std::fabs(c) <= 0.001 * sum1 * sum2)
        return;
    // Circumcentre of the three points.
    const double ax = s.x, ay = s.y, bx = m.x, by = m.y, cx = e.x, cy = e.y;
    const double d = 2.0 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
    if (d == 0)
        return;
    const double ux = ((ax * ax + ay * ay) * (by - cy) + (bx * bx + by * by) * (cy - ay) + (cx * cx + cy * cy) * (ay - by)) / d;
    const double uy = ((ax * ax + ay * ay) * (cx - bx) + (bx * bx + by * by) * (ax - cx) + (cx * cx + cy * cy) * (bx - ax)) / d;
    // A centre this far away would not fit the coordinates. The negated form turns away a NaN as
    // well.
    if (!(std::fabs(ux) < 2.0e9 && std::fabs(uy) < 2.0e9))
        return;
    const TPt<int> centre(HpglRound(ux), HpglRound(uy));
    // The middle point decides the way round: start, middle, end turning clockwise or not.
    const bool cw = c > 0;
    if (m_fillMode) {
        // The turn is first brought into the range above 0 up to 360, counter-clockwise. For the
        // half circle from (0, 0) over (5, 5) to (10, 0), the difference of -180 becomes 180, and
        // the clockwise case makes it 180 - 360 = -180.
        double turn = (std::atan2(e.y - uy, e.x - ux) - std::atan2(s.y - uy, s.x - ux)) * 180.0 / kHpglPi;
        while (turn <= 0.0)
            turn += 360.0;
        while (turn > 360.0)
            turn -= 360.0;
        AddFillArc(s, centre, e, cw ? turn - 360.0 : turn);
    } else if (m_penDown && CanDraw())
        AddArc(s, centre, e, cw);
    // The end point is known in the file's units, so it is kept as given and not converted back
    // from the design.
    m_pos = m_last = end;
}

void CHpglImport::DoAT()
{
    const std::vector<double> v = Numbers();
    if (v.size() < 4)
        return;
    ArcThrough({std::trunc(v[0]), std::trunc(v[1])}, {std::trunc(v[2]), std::trunc(v[3])});
}

void CHpglImport::DoRT()
{
    const std::vector<double> v = Numbers();
    if (v.size() < 4)
        return;
    // Both points are measured from the pen position at the start of the arc; the end is not
    // relative to the middle point.
    ArcThrough({m_pos.x + std::trunc(v[0]), m_pos.y + std::trunc(v[1])},
               {m_pos.x + std::trunc(v[2]), m_pos.y + std::trunc(v[3])});
}

void CHpglImport::DoCI()
{
    const std::vector<double> v = Numbers();
    if (v.empty())
        return;
    const TPt<int> c = HpglToDesign(m_pos);
    if (m_fillMode) {
        // A circle of polygon mode is a sub-polygon of its own: what came before it is closed
        // (the move that placed the centre alone leaves no polygon), and the fill is the disc
        // itself; the pen stays at the centre.
        CloseFillPolygon();
        if (v[0] > 0) {
            // The radius is measured as the distance to a converted point beside the centre on the
            // x axis, so it follows the x scaling.
            const TPt<int> edge = HpglToDesign({m_pos.x + std::trunc(v[0]), m_pos.y});
            const int r = HpglRound(std::hypot(static_cast<double>(edge.x) - c.x, static_cast<double>(edge.y) - c.y));
            if (r > 0)
                AddFilledShape(CircleCorners(c, r));
        }
        return;
    }
    // A radius of zero or less leaves a dot: a flash of the current pen's own aperture.
    if (v[0] <= 0) {
        if (m_dcode >= 0) {
            AddCount();
            m_layer.AddFlash(c, m_dcode, 0, 0, 0, true);
        }
        return;
    }
    const TPt<int> edge = HpglToDesign({m_pos.x + std::trunc(v[0]), m_pos.y});
    const int r = HpglRound(std::hypot(static_cast<double>(edge.x) - c.x, static_cast<double>(edge.y) - c.y));
    CApertureList* aps = m_design.GetApertureList();
    const int pen = PenWidth();
    // Computed in 64 bits, because the pen width plus twice a radius of up to a billion can pass
    // the int range.
    const long long flashSize = static_cast<long long>(pen) + 2LL * r;
    // A circle whose radius is at most half the pen width has no hole, so it becomes one flash of
    // the outer diameter. With a pen of 100, radius 30 gives a flash of 160, while radius 60 is
    // drawn as an arc that starts and ends at the same point.
    if (!aps || r > pen / 2 || flashSize > 1000000000) {
        if (!CanDraw())
            return;
        const TPt<int> start(c.x + r, c.y);
        AddArc(start, c, start, false);
        return;
    }
    const int d = aps->FindOrAddRound(static_cast<int>(flashSize), true);
    // When no D-code can be had for the round, the circle is drawn as an arc with the pen instead.
    if (d < 0) {
        if (CanDraw()) {
            const TPt<int> start(c.x + r, c.y);
            AddArc(start, c, start, false);
        }
        return;
    }
    AddCount();
    m_layer.AddFlash(c, d, 0, 0, 0, true);
}

void CHpglImport::DoEW()
{
    const std::vector<double> v = Numbers();
    if (v.size() < 3 || !CanDraw())
        return;
    const TPt<int> c = HpglToDesign(m_pos);
    const TPt<int> edge = HpglToDesign({m_pos.x + std::trunc(v[0]), m_pos.y});
    // The values are radius, start angle and sweep, with angles in degrees cut to thousandths.
    // EW1000,0,90 puts a to the right of the centre and b above it, before any rotation.
    const TPt<int> a = TurnAbout(edge, c, std::trunc(v[1] * 1000.0) / 1000.0);
    const TPt<int> b = TurnAbout(edge, c, std::trunc((v[1] + v[2]) * 1000.0) / 1000.0);
    if (m_fillMode) {
        // A wedge of polygon mode: the centre, the arc, back to the centre; a full turn is the disc.
        CloseFillPolygon();
        const double sweep = std::trunc(v[2] * 1000.0) / 1000.0;
        if (edge == c || sweep == 0.0)
            return;
        if (std::fabs(sweep) >= 360.0) {
            const int r = HpglRound(std::hypot(static_cast<double>(edge.x) - c.x, static_cast<double>(edge.y) - c.y));
            AddFilledShape(CircleCorners(c, r));
            return;
        }
        // Starts with the centre and the arc's first point; the arc's corners follow. A wedge of
        // 90 degrees thus has four: the centre, a, the arc's centre mark and b.
        std::vector<CPolyCrn> corners{CPolyCrn(c, false, false), CPolyCrn(a, false, false)};
        AppendArcCorners(corners, a, c, b, sweep);
        AddFilledShape(std::move(corners));
        return;
    }
    // The outline is three items: both straight sides and the arc. AddArc counts itself, so only
    // the two direct AddDraw calls need counting here.
    AddCount();
    m_layer.AddDraw(c, a, m_dcode, 0, 0, 0, true);
    AddCount();
    m_layer.AddDraw(c, b, m_dcode, 0, 0, 0, true);
    if (v[2] != 0)
        AddArc(a, c, b, v[2] < 0);
}

// --- rectangles

void CHpglImport::DoEA()
{
    // The pen position is one corner and the values give the opposite one, absolute for EA and RA,
    // relative to the pen for ER and RR. The pen does not move.
    const std::vector<double> v = Numbers();
    if (v.size() >= 2)
        AddRectangle(m_pos, {std::trunc(v[0]), std::trunc(v[1])}, false);
}

void CHpglImport::DoER()
{
    const std::vector<double> v = Numbers();
    if (v.size() >= 2)
        AddRectangle(m_pos, {m_pos.x + std::trunc(v[0]), m_pos.y + std::trunc(v[1])}, false);
}

void CHpglImport::DoRA()
{
    const std::vector<double> v = Numbers();
    if (v.size() >= 2)
        AddRectangle(m_pos, {std::trunc(v[0]), std::trunc(v[1])}, true);
}

void CHpglImport::DoRR()
{
    const std::vector<double> v = Numbers();
    if (v.size() >= 2)
        AddRectangle(m_pos, {m_pos.x + std::trunc(v[0]), m_pos.y + std::trunc(v[1])}, true);
}

// --- polygons

void CHpglImport::DoPM()
{
    // Nested polygon mode (a PM read while replaying) only steers the buffer.
    if (m_depth > 0)
        return;
    // From here the method reads on by itself until the polygon ends. The instructions it takes
    // never reach Execute; they are only stored for Replay, so nothing is drawn yet.
    m_polygonBuffer.clear();
    std::string firstMove, latestMove;
    int moves = 0;
    bool selfClosing = false;
    const auto mnemonic = [](const std::string& t) { return t.substr(0, 2); };
    const auto closeSub = [&]() {
        // Unless the last move repeats the first, the sub-polygon gets a pen-up move back to its
        // start. PA0,0, PD10,0 and PD10,10 followed by PM2 store an extra "PU0 0". The comparison
        // counts only after more than two moves, as two moves cannot enclose an area.
        if (!selfClosing && moves > 0 && !(moves > 2 && SameHpglParameters(latestMove, firstMove)))
            m_polygonBuffer.push_back("PU" + firstMove);
        moves = 0;
        selfClosing = false;
        firstMove.clear();
        latestMove.clear();
    };
    std::string text;
    while (NextInstruction(text)) {
        for (char& c : text)
            if (c == ',')
                c = ' ';
        const std::string m = mnemonic(text);
        // These leave polygon mode early; what was gathered so far stays in the buffer.
        if (m == "BP" || m == "DF" || m == "IN")
            return;
        if (m == "PM") {
            // PM with neither digit starts over with an empty buffer, 1 ends the sub-polygon and
            // goes on reading, and 2 ends the sub-polygon and the polygon.
            const bool one = text.find('1', 2) != std::string::npos, two = text.find('2', 2) != std::string::npos;
            if (!one && !two) {
                m_polygonBuffer.clear();
                moves = 0;
                selfClosing = false;
                continue;
            }
            closeSub();
            if (two)
                return;
            continue;
        }
        static const char* const kCounted[] = {"AA", "AR", "AT", "BR", "BZ", "CI", "CO", "PA", "PD", "PE", "PR", "PU", "RT"};
        // Closed shapes kept as sub-polygons of their own rather than dropped: FP fills them.
        static const char* const kShapes[] = {"CI", "EA", "ER", "EW", "RA", "RR", "WG"};
        const auto isShape = [&](const char* k) { return m == k; };
        // What is in neither list is left out of the polygon, a pen selection or a label for
        // example.
        if (std::none_of(std::begin(kCounted), std::end(kCounted), isShape) &&
            std::none_of(std::begin(kShapes), std::end(kShapes), isShape))
            continue;
        // PD stays: without it the outline of EP would be drawn with the pen up.
        if (std::any_of(std::begin(kShapes), std::end(kShapes), isShape)) {
            // The one move before a shape only places it: it stays (dropping it would put the
            // shape elsewhere) but starts no sub-polygon.
            if (m_polygonBuffer.size() >= 1000000)
                continue;
            m_polygonBuffer.push_back(text);
            // The count starts again after a shape, so the moves that follow it form a sub-polygon
            // with a first point of their own.
            moves = 0;
            selfClosing = false;
            continue;
        }
        // Encoded data does not show its points here, so no closing move is made up for a
        // sub-polygon that contains PE.
        if (m == "PE")
            selfClosing = true;
        if (m_polygonBuffer.size() >= 1000000)
            continue;
        m_polygonBuffer.push_back(text);
        // Only moves with parameters count: a bare PU or PD changes the pen but gives no point
        // that could be the first or the last.
        if ((m == "PA" || m == "PR" || m == "PU" || m == "PD") && text.find_first_not_of(' ', 2) != std::string::npos) {
            const std::string params = text.substr(2);
            if (moves == 0)
                firstMove = params;
            latestMove = params;
            ++moves;
        }
    }
}

void CHpglImport::Replay(bool fill)
{
    // The handlers change this state as if the file had been read again. It is put back
    // afterwards, so the pen stands after EP or FP where it stood before.
    const bool pen = m_penDown, relative = m_relative, flag = m_fillFlag, mode = m_fillMode;
    const HpglPoint pos = m_pos, last = m_last;
    const std::string saved = m_text;
    m_fillFlag = fill;
    m_fillMode = fill;
    // A fill takes moves as edges even when the buffer has no PD; a PU in it still lifts the pen.
    if (fill)
        m_penDown = true;
    // The depth makes DoPM, DoEP and DoFP do nothing during a replay, so the buffer cannot change
    // under the loop or replay itself without end.
    ++m_depth;
    for (m_replay = 0; m_replay < m_polygonBuffer.size();) {
        // The handlers read their parameters from m_text, so each buffered instruction has to be
        // put there first.
        m_text = m_polygonBuffer[m_replay++];
        const std::string m = m_text.substr(0, 2);
        if (m == "BP" || m == "BR" || m == "BZ" || m == "CO")
            continue;
        if (m == "PM")
            continue;
        if (const Row* row = FindRow(m_text))
            (this->*row->handler)();
    }
    --m_depth;
    // The last sub-polygon must be closed before the flags go back, because AddFilledShape takes
    // the raster setting from m_fillFlag.
    if (fill)
        CloseFillPolygon();
    m_text = saved;
    m_penDown = pen;
    m_relative = relative;
    m_fillFlag = flag;
    m_fillMode = mode;
    m_pos = pos;
    m_last = last;
}

void CHpglImport::DoEP()
{
    // The buffer is kept after a replay, so one polygon can be filled and then outlined.
    if (m_depth == 0)
        Replay(false);
}

void CHpglImport::DoFP()
{
    if (m_depth == 0)
        Replay(true);
}

void CHpglImport::DoPE()
{
    const char* data = m_text.c_str() + std::min<std::size_t>(2, m_text.size());
    if (*data == '\0' || *data == '\r' || *data == '\n') {
        m_last = m_pos;
        return;
    }
    // The decoder lives for one PE only: a seven-bit mode or fraction bits set in one instruction
    // do not reach the next.
    CPolylineDecoder decoder;
    bool penUp = false, absolute = false;
    try {
        while (*data) {
            const char c = *data;
            if (c == '7') {
                decoder.sevenBit = true;
                ++data;
            } else if (c == '>') {
                ++data;
                const int n = PolylineSpanToFlag(data);
                if (n > 0)
                    decoder.DecodeFractionBits(data, n);
                data += n;
            } else if (c == ':') {
                ++data;
                const int n = PolylineNumberLength(data);
                int pen = 0;
                if (!DecodeNumber(decoder, pen, data, n))
                    throw Exception_PolylineDecodingError();
                data += n;
                // The pens 1 to 8 map to entries 0 to 7; any other number selects the first pen.
                m_dcode = pen >= 1 && pen <= 8 ? m_set.PenDcodes[static_cast<std::size_t>(pen - 1)] : m_set.PenDcodes[0];
            } else if (c == '<') {
                ++data;
                penUp = true;
            } else if (c == '=') {
                ++data;
                absolute = true;
            } else {
                const int n = PolylineSpanToFlag(data);
                // After '<' or '=' exactly one pair is decoded by itself, as only that pair is
                // moved to with the pen up or is absolute. Both marks are cleared below, and the
                // pairs that follow are relative and drawn again.
                if (penUp || absolute) {
                    tagPOLYLINEPOINT p;
                    int used = 0;
                    if (!decoder.DecodePair(p, data, used))
                        throw Exception_PolylineDecodingError();
                    const HpglPoint q = p.fractional ? HpglPoint{std::round(p.dx), std::round(p.dy)}
                                                     : HpglPoint{static_cast<double>(p.x), static_cast<double>(p.y)};
                    const HpglPoint to = absolute ? q : HpglPoint{m_pos.x + q.x, m_pos.y + q.y};
                    if (!penUp && CanDraw() && !(to == m_pos))
                        Draw(m_pos, to);
                    m_pos = m_last = to;
                    penUp = absolute = false;
                    data += used;
                    continue;
                }
                std::vector<tagPOLYLINEPOINT> list;
                if (!decoder.DecodePairs(list, data, n))
                    throw Exception_PolylineDecodingError();
                // A run of pairs without a flag becomes one polygon item. It starts at the pen,
                // and each pair is a step from the point before: from (100, 100), the pairs (10,
                // 0) and (0, 10) give corners at (110, 100) and (110, 110).
                auto poly = std::make_unique<CPolygon>();
                poly->AddCrn(HpglToDesign(m_pos));
                for (const tagPOLYLINEPOINT& p : list) {
                    const HpglPoint q = p.fractional ? HpglPoint{std::round(p.dx), std::round(p.dy)}
                                                     : HpglPoint{static_cast<double>(p.x), static_cast<double>(p.y)};
                    m_pos = m_last = {m_pos.x + q.x, m_pos.y + q.y};
                    poly->AddCrn(HpglToDesign(m_pos));
                }
                // The run may have read past the flag that ends it.
                int used = 0;
                // Each pair is two numbers, and each number is its non-terminal bytes and one
                // terminator. Two pairs of two-byte numbers thus make 8 bytes. The longer of this
                // length and the span to the flag is skipped.
                for (std::size_t k = 0; k < list.size(); ++k) {
                    while (data[used] && decoder.IsNonTerminal(static_cast<unsigned char>(data[used])))
                        ++used;
                    if (data[used])
                        ++used;
                    while (data[used] && decoder.IsNonTerminal(static_cast<unsigned char>(data[used])))
                        ++used;
                    if (data[used])
                        ++used;
                }
                data += std::max(used, n);
                // Without a pen nothing is added, but the position has already moved along the
                // run.
                if (poly->GetCount() > 1 && m_dcode >= 0) {
                    if (m_fillFlag)
                        poly->Close(true);
                    AddCount();
                    CDbPoly item(std::move(poly));
                    item.SetDCode(m_dcode);
                    item.SetRaster(m_fillFlag);
                    // Run shows a message only for a reason that is not empty, so this ends the
                    // import without one.
                    if (!m_layer.AddItem(&item, SLOT_INDEXED, true, false))
                        throw CCommandAbortException("");
                }
            }
        }
    } catch (const Exception_PolylineDecodingError& e) {
        // Only the rest of this PE is lost. Items it made before stay, and the import goes on with
        // the next instruction.
        ShowMessage(MsgOk | MsgIconError, "Error", e.what());
    }
}

// --- scaling, rotation, defaults

void CHpglImport::DoIP()
{
    const std::vector<double> v = Numbers();
    if (v.empty()) {
        m_p1 = m_defP1;
        m_p2 = m_defP2;
    } else if (v.size() == 2) {
        // Two values move the frame without changing its size: P1 (0, 0) and P2 (100, 50) with
        // IP10,20 become (10, 20) and (110, 70). The shift is worked out first, since P1 is
        // overwritten before P2 is moved.
        const double dx = std::trunc(v[0]) - m_p1.x, dy = std::trunc(v[1]) - m_p1.y;
        m_p1 = {m_p1.x + dx, m_p1.y + dy};
        m_p2 = {m_p2.x + dx, m_p2.y + dy};
    } else if (v.size() >= 4 && v.size() % 2 == 0) {
        m_p1 = {std::trunc(v[0]), std::trunc(v[1])};
        m_p2 = {std::trunc(v[2]), std::trunc(v[3])};
    } else {
        return;
    }
    // The frame must not have zero width or height, because DoSC takes its factors from it.
    if (m_p2.x == m_p1.x)
        m_p2.x += 1;
    if (m_p2.y == m_p1.y)
        m_p2.y += 1;
    m_p1 = RotateHpglPoint(m_p1);
    m_p2 = RotateHpglPoint(m_p2);
}

void CHpglImport::DoIR()
{
    const std::vector<long> v = Integers();
    if (v.empty()) {
        m_p1 = m_defP1;
        m_p2 = m_defP2;
        return;
    }
    // Percentages of the default frame.
    const double w = m_defP2.x - m_defP1.x, h = m_defP2.y - m_defP1.y;
    // With the small plot frame, from (0, 0) to (16640, 10365), IR0,0,50,50 sets P2 to (8320,
    // 5182).
    const auto at = [&](long px, long py) {
        return HpglPoint{std::trunc(m_defP1.x + w * static_cast<double>(px) / 100.0),
                         std::trunc(m_defP1.y + h * static_cast<double>(py) / 100.0)};
    };
    if (v.size() == 2) {
        const HpglPoint p1 = at(v[0], v[1]);
        // P2 is moved first because its shift needs the old P1.
        m_p2 = {m_p2.x + p1.x - m_p1.x, m_p2.y + p1.y - m_p1.y};
        m_p1 = p1;
    } else if (v.size() >= 4) {
        m_p1 = at(v[0], v[1]);
        m_p2 = at(v[2], v[3]);
    }
    if (m_p2.x == m_p1.x)
        m_p2.x += 1;
    if (m_p2.y == m_p1.y)
        m_p2.y += 1;
}

void CHpglImport::DoSC()
{
    // SC without values ends user scaling; coordinates are plotter units again.
    if (NoParameters()) {
        m_scaling = false;
        return;
    }
    const std::vector<double> v = Numbers();
    if (v.size() < 4)
        return;
    const double xmin = v[0], xmax = v[1], ymin = v[2], ymax = v[3];
    // A missing type, or one outside 0 to 2, falls back to the default that Begin took from the
    // settings.
    int type = v.size() >= 5 ? static_cast<int>(v[4]) : -1;
    if (type < 0 || type > 2)
        type = m_defaultScType;
    const double w = m_p2.x - m_p1.x, h = m_p2.y - m_p1.y;
    m_isoX = m_isoY = 0.0;
    m_userMin = {xmin, ymin};
    // An empty user range gives 0 here, which the checks at the end turn into a factor of 1.
    const auto ratio = [](double a, double b) { return b != 0.0 ? a / b : 0.0; };
    switch (type) {
    case 0:
        // Each axis is stretched by itself to fill the frame: 1000 plotter units for a user range
        // of 0 to 100 give a factor of 10.
        m_factorX = ratio(w, xmax - xmin);
        m_factorY = ratio(h, ymax - ymin);
        break;
    case 1: {
        // Both axes get the same size of unit, and the room left over is split by the given
        // percentage, or in half. A 1000 by 1000 frame with user 100 by 50 gives r = 0.5, both
        // factors 10 and m_isoY = (1000 - 500) * 0.5 = 250. The other branch does the same in x
        // for a tall range.
        const double r = std::fabs(ratio(ymax - ymin, xmax - xmin));
        if (std::fabs(xmax - xmin) >= std::fabs(ymax - ymin)) {
            m_isoY = (h - r * w) * (v.size() >= 7 ? v[6] / 100.0 : 0.5);
            m_factorY = ratio(r * w, ymax - ymin);
            m_factorX = ratio(w, xmax - xmin);
        } else {
            const double hr = r != 0.0 ? h / r : 0.0;
            m_isoX = (w - hr) * (v.size() >= 6 ? v[5] / 100.0 : 0.5);
            m_factorX = ratio(hr, xmax - xmin);
            m_factorY = ratio(h, ymax - ymin);
        }
        break;
    }
    case 2:
        // For this type the second and fourth values are the factors themselves, not the ends of a
        // range.
        m_factorX = xmax;
        m_factorY = ymax;
        break;
    default:
        m_factorX = 1.0;
        m_factorY = 0.0;
        break;
    }
    // Neither factor may stay 0 or infinite, since ScalePlotterToUser and DesignToHpgl divide by
    // them.
    if (m_factorX == 0.0 || !std::isfinite(m_factorX))
        m_factorX = 1.0;
    if (m_factorY == 0.0 || !std::isfinite(m_factorY))
        m_factorY = 1.0;
    m_scaling = true;
}

void CHpglImport::DoRO()
{
    const std::vector<double> v = Numbers();
    const long a = v.empty() ? 0 : static_cast<long>(v[0]);
    // Angles other than the three quarter turns count as 0. The setting then adds a quarter turn
    // of its own, so RO270 comes to 0.
    m_rotation = a == 90 || a == 180 || a == 270 ? static_cast<int>(a) : 0;
    if (m_set.Rotate)
        m_rotation = (m_rotation + 90) % 360;
    m_pos = m_last = RotateHpglPoint(m_pos);
}

void CHpglImport::DoDF()
{
    m_rotation = m_set.Rotate ? 90 : 0;
    m_scaling = false;
    m_factorX = m_factorY = 1.0;
    m_isoX = m_isoY = 0.0;
    // By default entry i selects pen i + 1, as DoSG adds the one. The ninth entry holds no pen.
    for (int i = 0; i < 8; ++i)
        m_penGroups[static_cast<std::size_t>(i)] = i;
    m_penGroups[8] = -1;
    m_p1 = m_defP1;
    m_p2 = m_defP2;
    m_run = 1.0;
    m_rise = 0.0;
    m_relativeDirection = false;
    m_relative = false;
    m_penDown = false;
    m_textPath = m_lineFeed = 0;
    // The pen goes back to the origin, raised, but the selected pen, the label terminator and the
    // unit of PW stay as they are.
    m_pos = m_last = {};
}

void CHpglImport::DoIN()
{
    DoDF();
    m_widthUnit = 0;
}

// --- pens

void CHpglImport::SelectPen(long n)
{
    // A number outside 1 to 8 selects the first pen. An entry of -1 from AssignPenDcodes means
    // that this pen draws nothing.
    m_dcode = n >= 1 && n <= 8 ? m_set.PenDcodes[static_cast<std::size_t>(n - 1)] : m_set.PenDcodes[0];
    if (m_dcode > 0)
        GetEnvironment().SetCurrentDcode(m_dcode, false);
}

void CHpglImport::DoSP()
{
    const std::vector<long> v = Integers();
    // SP without a number puts the pen away: with a negative D-code, shapes and labels are skipped
    // until a pen is selected again.
    if (v.empty()) {
        m_dcode = -1;
        return;
    }
    SelectPen(v[0]);
}

void CHpglImport::DoSG()
{
    const std::vector<long> v = Integers();
    if (v.empty()) {
        m_dcode = -1;
        return;
    }
    if (v[0] < 1 || v[0] > 8)
        return;
    // Groups are numbered from 1 in the file and entries from 0 here. With the defaults, SG3 reads
    // entry 2 and selects pen 3.
    const int pen = m_penGroups[static_cast<std::size_t>(v[0] - 1)];
    if (pen >= 0 && pen <= 7)
        SelectPen(pen + 1);
}

void CHpglImport::DoGP()
{
    const std::vector<long> v = Integers();
    if (v.size() < 2 || v[0] < 0 || v[0] > 8 || v[1] < 0 || v[1] > 8)
        return;
    const long g = v[0], a = v[1];
    long b = v.size() >= 3 ? v[2] : 0;
    m_penGroups[8] = static_cast<int>(a);
    if (a + b > 9)
        b = 9 - a;
    // GP2,3,4 writes 2 into entries 3 and 4, so a later SG4 reads entry 3 and selects pen 3. The
    // bound on i keeps the loop inside the nine entries.
    if (b >= a)
        for (long i = a; i <= b && i <= 8; ++i)
            m_penGroups[static_cast<std::size_t>(i)] = static_cast<int>(g);
}

void CHpglImport::DoPW()
{
    const std::vector<double> v = Numbers();
    const double dx = m_defP2.x - m_defP1.x, dy = m_defP2.y - m_defP1.y;
    const double diagonal = std::hypot(dx, dy);
    double width = 0.0;
    // In unit 0 the width is in millimetres: the default 0.35 becomes 35000 database units. In
    // unit 1 it is a percentage of the diagonal of the default frame; for the small plot that is
    // about 19604 plotter units, and a bare PW gives a thousandth of it, about 49010 database
    // units.
    if (m_widthUnit == 0)
        width = (v.empty() ? 0.35 : v[0]) * 100000.0;
    else
        width = (v.empty() ? diagonal / 1000.0 : v[0] / 100.0 * diagonal) * kDbPerPlotter;
    if (!(width >= 0.0 && width < 1.0e9))
        return;
    const int w = HpglRound(width);
    CApertureList* aps = m_design.GetApertureList();
    if (!aps)
        return;
    int first = 0, last = 7;
    // The second value picks one pen by its entry, 0 to 7; without it the width goes to all eight.
    if (v.size() >= 2) {
        const long n = static_cast<long>(v[1]);
        if (n < 0 || n > 7)
            return;
        first = last = static_cast<int>(n);
    }
    for (int i = first; i <= last; ++i) {
        const int d = m_set.PenDcodes[static_cast<std::size_t>(i)];
        // The pen keeps its D-code and the aperture under it is replaced. A pen without a defined
        // aperture, or a width of 0, changes nothing.
        if (aps->IsDefined(d) && w > 0)
            aps->SetAperture(d, new CApRound(w, ApTypeThruHole));
    }
}

void CHpglImport::DoWU()
{
    const std::vector<long> v = Integers();
    if (v.empty())
        m_widthUnit = 0;
    else if (v[0] == 0 || v[0] == 1)
        m_widthUnit = static_cast<int>(v[0]);
}

// --- labels

void CHpglImport::DoDI()
{
    // A change of direction starts a new label line at the pen, which is why m_last is set even
    // when the values are missing or too few.
    m_last = m_pos;
    const std::vector<double> v = Numbers();
    if (v.empty()) {
        m_run = 1.0;
        m_rise = 0.0;
        m_relativeDirection = false;
    } else if (v.size() >= 2) {
        m_run = v[0];
        m_rise = v[1];
        m_relativeDirection = false;
    }
}

void CHpglImport::DoDR()
{
    m_last = m_pos;
    const std::vector<double> v = Numbers();
    if (v.empty()) {
        m_run = 1.0;
        m_rise = 0.0;
        m_relativeDirection = false;
    } else if (v.size() >= 2) {
        m_run = v[0];
        m_rise = v[1];
        // Run and rise are now percentages of the frame, and LabelDirectionAngle works them out
        // only when a label is written, so a later IP still affects them.
        m_relativeDirection = true;
    }
}

void CHpglImport::DoDV()
{
    std::vector<long> v;
    const char* p = m_text.c_str() + 2;
    while (*p) {
        char* next = nullptr;
        const long n = std::strtol(p, &next, 10);
        if (next == p) {
            ++p;
            continue;
        }
        v.push_back(n);
        p = next;
    }
    // The first value is the path that DoLB turns into an angle, the second the line feed; a
    // missing one counts as 0.
    m_textPath = v.empty() ? 0 : static_cast<int>(v[0]);
    m_lineFeed = v.size() < 2 ? 0 : static_cast<int>(v[1]);
    m_last = m_pos;
}

// The terminator is the single character right after the mnemonic; a bare DT goes back to 0x03.
void CHpglImport::DoDT() { m_terminator = m_text.size() > 2 ? m_text[2] : 0x03; }

void CHpglImport::DoSI()
{
    const std::vector<double> v = Numbers();
    tagTEXT& t = GetDesignEnv().Text;
    // SI without values returns to the character size the design had when Run started.
    if (v.empty()) {
        t.Width = m_textWidth;
        t.Height = m_textHeight;
        return;
    }
    if (v.size() < 2)
        return;
    // The sizes are in centimetres, which are 1000000 database units each: SI0.2,0.3 gives a width
    // of 200000 and a height of 300000.
    const double w = v[0] * 1000000.0, h = v[1] * 1000000.0;
    if (w > 0 && w < 1.0e9 && h > 0 && h < 1.0e9) {
        t.Width = HpglRound(w);
        t.Height = HpglRound(h);
    }
}

double CHpglImport::LabelDirectionAngle() const
{
    double run = m_run, rise = m_rise;
    // With the small plot frame and no rotation, DR100,100 means a run of 16640 and a rise of
    // 10365, an angle of about 31.9 degrees that is cut to 31.
    if (m_relativeDirection) {
        run = run / 100.0 * (m_p2.x - m_p1.x);
        rise = rise / 100.0 * (m_p2.y - m_p1.y);
    }
    return std::trunc(std::atan2(rise, run) * 180.0 / kHpglPi);
}

void CHpglImport::DoLB()
{
    std::string label = m_text.substr(2);
    // Cuts at the last terminator, and takes the whole text if there is none.
    if (const std::size_t t = label.rfind(m_terminator); t != std::string::npos)
        label.erase(t);
    if (label.empty() || m_dcode < 0)
        return;
    long angle = static_cast<long>(LabelDirectionAngle());
    if (m_textPath == 1)
        angle += 270;
    else if (m_textPath == 2)
        angle += 180;
    else if (m_textPath == 3)
        angle += 90;
    // Brings the sum into 0 to 359; % keeps the sign in C++, so -45 needs the added 360 to become
    // 315.
    angle = ((angle % 360) + 360) % 360;
    tagTEXT settings = GetDesignEnv().Text;
    settings.FeedDirection = static_cast<std::int16_t>(m_lineFeed);
    settings.Rotate = static_cast<std::int16_t>(angle);
    settings.CharRotation = static_cast<std::int16_t>(angle <= 90 ? 0 : angle <= 180 ? 270 : angle <= 270 ? 180 : 90);
    GetDesignEnv().Text.FeedDirection = settings.FeedDirection;
    GetDesignEnv().Text.Rotate = settings.Rotate;
    GetDesignEnv().Text.CharRotation = settings.CharRotation;
    // The label sits at m_last, which pen moves and DI, DR and DV set to the pen position.
    const TPt<int> at = HpglToDesign(m_last);
    CDbText item(m_dcode);
    item.AddLine(label.substr(0, 511));
    item.SetDCode(m_dcode);
    item.ApplySettings(settings);
    item.SetLocation(at);
    AddCount();
    m_layer.AddItem(&item, SLOT_INDEXED, true, false);
    // The pen ends after the last character.
    const double length = static_cast<double>(label.size()) * settings.Width * settings.CSpace;
    const double a = static_cast<double>(angle) * kHpglPi / 180.0;
    // The length is an estimate, the number of characters times width and spacing: 5 characters of
    // 200000 with a spacing of 1 move the pen by 1000000 database units, or 400 plotter units.
    m_pos = DesignToHpgl(TPt<int>(HpglRound(at.x + length * std::cos(a)), HpglRound(at.y + length * std::sin(a))));
}

// --- the run

void CHpglImport::AssignPenDcodes()
{
    CApertureList* aps = m_design.GetApertureList();
    // A D-code chosen for a pen first (its aperture as it stands, or a round of the pen's size),
    // so that the free ones the other pens take cannot be it.
    std::array<bool, 8> chosen{};
    for (std::size_t i = 0; i < 8; ++i) {
        const int d = m_set.PenDcodes[i];
        const int w = m_set.PenSizes[i];
        // A chosen D-code keeps an aperture it already has; the pen size is used only where the
        // D-code is still undefined.
        chosen[i] = aps && CApertureList::InRange(d, false) &&
            (aps->IsDefined(d) || (w > 0 && aps->SetAperture(d, new CApRound(w, ApTypeThruHole))));
    }
    for (std::size_t i = 0; i < 8; ++i) {
        if (chosen[i])
            continue;
        const int d = aps ? aps->GetFreeDCode() : -1;
        const int w = m_set.PenSizes[i];
        // The first pen that gets no aperture ends the search: it and the later pens without one
        // of their own get -1.
        if (d <= 0 || w <= 0 || !aps->SetAperture(d, new CApRound(w, ApTypeThruHole))) {
            for (std::size_t j = i; j < 8; ++j)
                if (!chosen[j])
                    m_set.PenDcodes[j] = -1;
            break;
        }
        m_set.PenDcodes[i] = d;
    }
}

void CHpglImport::Begin()
{
    // Needs AssignPenDcodes to have run, since the first pen's D-code may have been replaced
    // there.
    m_dcode = m_set.PenDcodes[0];
    m_fillFlag = false;
    m_fillOpen = false;
    m_pos = {};
    // Each import starts from the same defaults: nothing carries over from an earlier file.
    m_defaultScType = m_set.HpglScaling ? 1 : 0;
    m_terminator = 0x03;
    // These frames are in plotter units of 1/40 mm: the small one is 416 by about 259 mm with its
    // corner at the origin, the large one 1042 by 809 mm around the origin.
    if (m_set.SmallPlotSize) {
        m_defP1 = {0, 0};
        m_defP2 = {16640, 10365};
    } else {
        m_defP1 = {-20840, -16180};
        m_defP2 = {20840, 16180};
    }
}

bool CHpglImport::NextInstruction(std::string& text)
{
    // Both Run and DoPM read through here, so after a failure both loops end and no further
    // message appears.
    if (m_failed || !m_reader || !m_reader->IsOpen())
        return false;
    try {
        if (!m_reader->GetNextInstruction(text))
            return false;
    } catch (const CException_ParseFailed& e) {
        ShowMessage(MsgOk | MsgIconError, "Error", e.what());
        m_failed = true;
        return false;
    }
    m_charsRead += static_cast<int64_t>(text.size());
    // At least 1, so that an empty file cannot cause a division by zero.
    const int64_t size = std::max<int64_t>(1, m_reader->FileSize());
    const double share = static_cast<double>(m_charsRead) / static_cast<double>(size) * 100.0;
    // The bar moves in steps of 5 percent or more: with a file of 10000 bytes, after each 500
    // characters or so.
    if (share >= 5.0) {
        m_progress = std::min(100, m_progress + static_cast<int>(share));
        SetProgressPos(m_progressBar, m_progress);
        m_charsRead = 0;
    }
    return true;
}

void CHpglImport::Execute(const std::string& text)
{
    m_text = text;
    // With commas turned into blanks, the handlers that use strtol see only one kind of separator.
    for (char& c : m_text)
        if (c == ',')
            c = ' ';
    if (const Row* row = FindRow(m_text))
        (this->*row->handler)();
}

bool CHpglImport::Run(const std::string& path)
{
    // The order matters: Begin takes the first pen's D-code from here, and DoIN copies the default
    // frame that Begin sets.
    AssignPenDcodes();
    tagTEXT& text = GetDesignEnv().Text;
    // DoSI changes the design's text size during the run; these values are what it falls back to
    // and what is restored at the end.
    m_textWidth = text.Width;
    m_textHeight = text.Height;
    m_charsRead = 0;
    m_progress = 0;
    Begin();
    m_progressBar = BeginProgress("Importing HPGL...");
    DoIN();
    // Slots from here on belong to this import. It must be taken before the first instruction, or
    // older items would be shifted along with the new ones.
    const int64_t firstSlot = m_layer.HasStorage() ? m_layer.GetSlotCount() : 0;
    bool ok = true;
    if (!path.empty()) {
        m_reader = std::make_unique<CHpglReader>(path);
        // No early return: NextInstruction gives nothing for a reader that is not open, and the
        // progress bar and text size are still put right below.
        if (!m_reader->IsOpen()) {
            ShowMessage(MsgOk | MsgIconWarning, "Warning", FileRefusalMessage(path, m_reader->Refusal()));
            ok = false;
        }
        std::string instruction;
        try {
            while (NextInstruction(instruction))
                Execute(instruction);
        } catch (const CCommandAbortException& e) {
            if (e.GetReason()[0])
                ShowMessage(e.GetMsgIcon(), e.GetTitle(), e.GetReason());
            ok = false;
        } catch (const CMallocException&) {
            ShowMessage(MsgOk | MsgIconWarning, "Warning", "Memory allocation failure.");
            ok = false;
        } catch (...) {
            ShowMessage(MsgOk | MsgIconError, "Error", kHpglUnableToProcess);
            ok = false;
        }
        ok = ok && !m_failed;
        // Replay closes its own polygon, so one is still open here only when a fill was cut short.
        CloseFillPolygon();
        // The items of this file start at the origin; what the layer held before stays put.
        TRct<int> box = TRct<int>::Empty();
        bool any = false;
        if (m_layer.HasStorage())
            for (int64_t i = firstSlot; i < m_layer.GetSlotCount(); ++i)
                if (CItemSlot* s = m_layer.GetSlot(i); s && s->HasLiveItem()) {
                    const TRct<int> e = s->item->GetExtents();
                    if (any)
                        box.Union(e);
                    else
                        box = e;
                    any = true;
                }
        if (any && (box.x1 != 0 || box.y1 != 0)) {
            // Moves the lower left corner of the common extents to the origin: extents starting at
            // (300, -200) shift the items by (-300, 200). This is done after an aborted import
            // too, for the items it had added.
            const TPt<int> d(-box.x1, -box.y1);
            for (int64_t i = firstSlot; i < m_layer.GetSlotCount(); ++i)
                if (CItemSlot* s = m_layer.GetSlot(i); s && s->HasLiveItem()) {
                    // The shift is made on a copy and handed over through UpdateItem, so the
                    // stored item is not changed behind the layer's back; the copy stays owned
                    // here.
                    std::unique_ptr<CDbItem> copy(s->item->Clone());
                    copy->Offset(d);
                    m_layer.UpdateItem(s->item, copy.get(), false, true, true);
                }
            m_layer.RecalcExtents();
        }
        // A plot that drew something shows, in colours of its own, none of them the background's
        // (a second layer's draw colour is the black of the background).
        if (any) {
            m_layer.SetVisible(1, false);
            m_layer.FlashColor = static_cast<uint32_t>(ColorOffBackground(static_cast<int>(m_layer.FlashColor)));
            m_layer.DrawColor = static_cast<uint32_t>(ColorOffBackground(static_cast<int>(m_layer.DrawColor)));
        }
        m_reader.reset();
    }
    EndProgress(m_progressBar);
    text.Width = m_textWidth;
    text.Height = m_textHeight;
    return ok;
}

bool ImportHpgl(const std::string& path, CLayerTable& design, CLayer& layer, const tagHPGLIN& settings)
{
    CHpglImport run(design, layer, settings);
    return run.Run(path);
}
