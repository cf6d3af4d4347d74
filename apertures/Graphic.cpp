/*
 * Holds an aperture's drawing as a singly linked list of primitives and compares, measures,
 * changes and writes it. A CGraphic owns its list: copying clones the primitives, Detach gives
 * them away and the destructor frees them. Its width and height are measured symmetrically about
 * the origin, while GetBox gives the true bounds. Mirroring, turning and scaling do not touch the
 * primitives directly. ToMacro writes them as macro text in inches, the macro is changed, and its
 * evaluation fills the graphic again, so what ToMacro writes must be readable by that evaluation.
 */
#include "apertures/Graphic.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <numbers>

#include "apertures/ApMacro.h"
#include "apertures/ApNumText.h"
#include "appsvc/LogList.h"
#include "core/Log.h"

namespace {

// Coordinates from outside data may sit at the int limits; sums of them saturate.
int Saturate(long long v) { return static_cast<int>(std::clamp<long long>(v, -INT_MAX, INT_MAX)); }

// Rounds halves away from zero, 2.5 to 3 and -2.5 to -3, so that shapes mirrored about the origin
// stay mirrored after rounding. The clamp comes first because converting a double outside the int
// range is undefined.
int RoundInt(double v)
{
    v = std::clamp(v, -2147483648.0, 2147483647.0);
    return static_cast<int>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

// Turns (x, y) about (cx, cy) by thousandths of a degree; quarter turns are exact.
void RotateAbout(int& x, int& y, int cx, int cy, long angle)
{
    // The differences are taken in double, since two int coordinates can lie further apart than an
    // int can hold.
    double dx = static_cast<double>(x) - cx, dy = static_cast<double>(y) - cy, nx, ny;
    // The remainder keeps the sign of the angle, which is why each quarter turn is tested in two
    // forms: 450000 becomes 90000, and -90000 is the same turn as 270000. A turn of 90000 takes
    // (10, 0) about the origin to (0, 10).
    long a = angle % 360000;
    if (a == 0)
        return;
    if (a == 90000 || a == -270000) {
        nx = -dy;
        ny = dx;
    } else if (a == 180000 || a == -180000) {
        nx = -dx;
        ny = -dy;
    } else if (a == 270000 || a == -90000) {
        nx = dy;
        ny = -dx;
    } else {
        double r = a * std::numbers::pi / 180000.0;
        nx = dx * std::cos(r) - dy * std::sin(r);
        ny = dy * std::cos(r) + dx * std::sin(r);
    }
    x = RoundInt(cx + nx);
    y = RoundInt(cy + ny);
}

// Nine decimals of an inch, a ten-thousandth of a unit: every size and place reads back to the unit
// when the macro is evaluated again (six decimals are 2.54 units).
std::string InchFixed(double db) { return apnum::Fixed(db / 2540000.0, 9); }

// The cap is half the int range, so the caller can double the result without overflow: 2 *
// 1073741823 is 2147483646.
int AbsMax(int a, int b)
{
    long long x = std::llabs(static_cast<long long>(a)), y = std::llabs(static_cast<long long>(b));
    long long m = std::max(x, y);
    return static_cast<int>(std::min<long long>(m, 1073741823));
}

// Sizes are twice the largest distance from the origin, not the extent of the box. A box from x 10
// to x 30 needs a width of 60, because a width is centred on the origin. Sizes only grow here, so
// calling it for one primitive after another gives the size of the whole.
void GrowBy(int& w, int& h, const ADBox& b)
{
    if (b.IsEmpty())
        return;
    w = std::max(w, 2 * AbsMax(b.x1, b.x2));
    h = std::max(h, 2 * AbsMax(b.y1, b.y2));
}

// Measures how far a lies from start in the direction of the sweep and brings that into one full
// turn. With start at -90 degrees and a sweep of +180, the angle 0 is 90 along the way and so
// inside. The small margin lets the end of the sweep count despite rounding.
bool AngleWithin(double a, double start, double sweep)
{
    // a, start in radians; sweep signed radians
    double twoPi = 2 * std::numbers::pi;
    if (std::fabs(sweep) >= twoPi)
        return true;
    double d = sweep >= 0 ? a - start : start - a;
    d = std::fmod(d, twoPi);
    if (d < 0)
        d += twoPi;
    return d <= std::fabs(sweep) + 1e-12;
}

// Changes a graphic by way of its macro form: the macro is changed by op and evaluated back into it.
template <class F>
void RedrawThroughMacro(CGraphic& g, F&& op)
{
    // The macro must be built before Clear, as it is made from the primitives. Evaluation gets no
    // variables because the text holds plain numbers, and the last argument says not metric
    // because ToMacro writes inches.
    std::unique_ptr<tagAPMACRO> m(g.ToMacro());
    g.Clear();
    op(m.get());
    m->Evaluate(g, nullptr, false);
}

}  // namespace

void ADBox::Union(const ADBox& o)
{
    if (o.IsEmpty())
        return;
    // A box of four zeros counts as not yet set, which is how GetBox starts. Without this the
    // origin would be drawn into the result: joining with 5, 5, 10, 10 gives just that box and not
    // 0, 0, 10, 10.
    if (x1 == 0 && y1 == 0 && x2 == 0 && y2 == 0) {
        *this = o;
        return;
    }
    if (IsEmpty()) {
        *this = o;
        return;
    }
    x1 = std::min(x1, o.x1);
    y1 = std::min(y1, o.y1);
    x2 = std::max(x2, o.x2);
    y2 = std::max(y2, o.y2);
}

// ---- primitive equality ----

bool tagADPRIM::operator==(const tagADPRIM& o) const { return type == o.type && Code() == o.Code(); }

// The derived comparisons build on this one: type and code are compared first, then polarity, then
// the geometry. The cast guards against an object whose type number agrees but whose class does
// not.
bool tagADPOLARITY::operator==(const tagADPRIM& o) const
{
    if (!tagADPRIM::operator==(o))
        return false;
    auto* p = dynamic_cast<const tagADPOLARITY*>(&o);
    return p && exposure == p->exposure;
}

bool tagADCIRCLE::operator==(const tagADPRIM& o) const
{
    if (!tagADPOLARITY::operator==(o))
        return false;
    auto* p = dynamic_cast<const tagADCIRCLE*>(&o);
    return p && diameter == p->diameter && x == p->x && y == p->y;
}

bool tagADLINE::operator==(const tagADPRIM& o) const
{
    if (!tagADPOLARITY::operator==(o))
        return false;
    auto* p = dynamic_cast<const tagADLINE*>(&o);
    return p && width == p->width && x1 == p->x1 && y1 == p->y1 && x2 == p->x2 && y2 == p->y2;
}

// The whole point vector is compared in order, so the same outline begun at another corner is
// unequal.
bool tagADPOLYGON::operator==(const tagADPRIM& o) const
{
    if (!tagADPOLARITY::operator==(o))
        return false;
    auto* p = dynamic_cast<const tagADPOLYGON*>(&o);
    return p && n == p->n && pts == p->pts;
}

// The angles are compared as well as the points, because equal end points do not tell a full
// circle from no sweep, or one direction from the other.
bool tagADARC::operator==(const tagADPRIM& o) const
{
    if (!tagADPOLARITY::operator==(o))
        return false;
    auto* p = dynamic_cast<const tagADARC*>(&o);
    return p && startAngle == p->startAngle && sweep == p->sweep && radius == p->radius && width == p->width &&
        cx == p->cx && cy == p->cy && sx == p->sx && sy == p->sy && ex == p->ex && ey == p->ey;
}

bool tagADTOOL::operator==(const tagADPRIM& o) const
{
    if (!tagADPOLARITY::operator==(o))
        return false;
    auto* p = dynamic_cast<const tagADTOOL*>(&o);
    if (!p)
        return false;
    if (number != p->number || use != p->use || plating != p->plating)
        return false;
    // The numbers are compared exactly, without a tolerance. Fields missing in a parsed comment
    // hold -1 on both sides and so agree.
    for (int i = 0; i < 3; ++i)
        if (!(reals[i] == p->reals[i]))
            return false;  // NaN is unequal
    for (int i = 0; i < 5; ++i)
        if (ints[i] != p->ints[i])
            return false;
    for (int i = 0; i < 3; ++i)
        if (extra[i] != p->extra[i])
            return false;
    return true;
}

// ---- geometry of the primitives ----

ADBox tagADCIRCLE::GetExtents() const
{
    // The radius is a long long so that the sums below are formed in the wider type before
    // Saturate brings them back. An odd diameter loses half a unit per side: 5 gives a radius of
    // 2.
    long long r = diameter / 2;
    return {Saturate(x - r), Saturate(y - r), Saturate(x + r), Saturate(y + r)};
}

void tagADCIRCLE::GrowSize(int& w, int& h) const
{
    int r = diameter / 2;
    // Same rule as GrowBy, worked out without a box: a circle of diameter 10 at x = 20 reaches 25,
    // so the width must be 50. The limits below keep the result in the int range.
    long long ww = 2 * (std::llabs(static_cast<long long>(x)) + r);
    long long hh = 2 * (std::llabs(static_cast<long long>(y)) + r);
    w = std::max<long long>(w, std::min<long long>(ww, 2147483647));
    h = std::max<long long>(h, std::min<long long>(hh, 2147483647));
}

// Gives the corners of the line as a rectangle, in order around its edge. The width spreads to the
// sides only and the ends are cut square, so round ends are not part of it.
void tagADLINE::GetOutline(ADPoint p[4]) const
{
    long long hw = width / 2;
    // Lines along an axis are done in integers and stay exact. A line of no length also ends here,
    // which keeps the division by len further down away from zero.
    if (x1 == x2) {
        int lo = std::min(y1, y2), hi = std::max(y1, y2);
        p[0] = {Saturate(x1 - hw), lo};
        p[1] = {Saturate(x1 - hw), hi};
        p[2] = {Saturate(x1 + hw), hi};
        p[3] = {Saturate(x1 + hw), lo};
        return;
    }
    if (y1 == y2) {
        int lo = std::min(x1, x2), hi = std::max(x1, x2);
        p[0] = {lo, Saturate(y1 - hw)};
        p[1] = {lo, Saturate(y1 + hw)};
        p[2] = {hi, Saturate(y1 + hw)};
        p[3] = {hi, Saturate(y1 - hw)};
        return;
    }
    int ax = x1, ay = y1, bx = x2, by = y2;
    // The ends are ordered from left to right so that one formula for the angle serves both rising
    // and falling lines.
    if (ax > bx) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    double dx = static_cast<double>(bx) - ax, dy = static_cast<double>(by) - ay;
    double len = std::hypot(dx, dy);
    // This is the angle that lays the x axis across the line. From (0, 0) to (30, 40) with width
    // 10 the length is 50, the cosine 0.8 and the sine -0.6. The corners become (-4, 3), (4, -3),
    // (34, 37) and (26, 43).
    double a = std::asin(std::fabs(dx) / len);
    if (ay < by)
        a = -a;
    double c = std::cos(a), s = std::sin(a);
    auto turn = [&](double ox, double oy, double px, double py) -> ADPoint {
        return {RoundInt(px + ox * c - oy * s), RoundInt(py + oy * c + ox * s)};
    };
    double h = static_cast<double>(hw);
    p[0] = turn(-h, 0, ax, ay);
    p[1] = turn(h, 0, ax, ay);
    p[2] = turn(h, 0, bx, by);
    p[3] = turn(-h, 0, bx, by);
}

// Takes the bounds of the four corners and not of the two end points, so the width of a slanting
// line is included.
ADBox tagADLINE::GetExtents() const
{
    ADPoint p[4];
    GetOutline(p);
    ADBox b{p[0].x, p[0].y, p[0].x, p[0].y};
    for (int i = 1; i < 4; ++i) {
        b.x1 = std::min(b.x1, p[i].x);
        b.y1 = std::min(b.y1, p[i].y);
        b.x2 = std::max(b.x2, p[i].x);
        b.y2 = std::max(b.y2, p[i].y);
    }
    return b;
}

void tagADLINE::GrowSize(int& w, int& h) const { GrowBy(w, h, GetExtents()); }

ADBox tagADPOLYGON::GetExtents() const
{
    // Neither the stated count nor the stored points are trusted alone: the smaller one bounds the
    // loop, and a negative n counts as 0. A polygon without points returns the empty box, for
    // GrowBy and Union to pass over.
    size_t cnt = std::min<size_t>(n > 0 ? static_cast<size_t>(n) : 0, pts.size());
    if (cnt == 0)
        return ADBox::Empty();
    ADBox b{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
    for (size_t i = 1; i < cnt; ++i) {
        b.x1 = std::min(b.x1, pts[i].x);
        b.y1 = std::min(b.y1, pts[i].y);
        b.x2 = std::max(b.x2, pts[i].x);
        b.y2 = std::max(b.y2, pts[i].y);
    }
    return b;
}

void tagADPOLYGON::GrowSize(int& w, int& h) const { GrowBy(w, h, GetExtents()); }

// Bounds of the arc's centre line without its width. The box starts from the two end points and is
// widened by the places where the circle crosses an axis direction, provided that the sweep passes
// them.
ADBox tagADARC::ArcBox() const
{
    ADBox b{std::min(sx, ex), std::min(sy, ey), std::max(sx, ex), std::max(sy, ey)};
    // The radius is measured from the centre to the start point and not taken from the radius
    // field. If the start lies on the centre there is no circle to follow, and the end points
    // alone give the box.
    double r = std::hypot(static_cast<double>(sx) - cx, static_cast<double>(sy) - cy);
    if (r <= 0)
        return b;
    double a0 = std::atan2(static_cast<double>(sy) - cy, static_cast<double>(sx) - cx);
    double a1 = std::atan2(static_cast<double>(ey) - cy, static_cast<double>(ex) - cx);
    double sw;
    // Sweep is in tenths of a degree, so 3600 is a full circle. Equal start and end points with a
    // sweep other than 0 also mean a full circle, since their angles would differ by nothing.
    if (sweep >= 3600 || sweep <= -3600 || (sx == ex && sy == ey && sweep != 0)) {
        sw = sweep >= 0 ? 2 * std::numbers::pi : -2 * std::numbers::pi;
    } else {
        // For a partial arc the size of the sweep comes from the points and only its direction
        // from the field. With centre (0, 0), start (100, 0) and end (0, 100), a positive sweep
        // runs 90 degrees and the box is 0 to 100 both ways. A negative one runs 270 degrees the
        // other way and the box is -100 to 100.
        sw = a1 - a0;
        if (sweep >= 0 && sw < 0)
            sw += 2 * std::numbers::pi;
        if (sweep < 0 && sw > 0)
            sw -= 2 * std::numbers::pi;
    }
    const double axes[4] = {0, std::numbers::pi / 2, std::numbers::pi, -std::numbers::pi / 2};
    for (double ax : axes) {
        if (!AngleWithin(ax, a0, sw))
            continue;
        int px = RoundInt(cx + r * std::cos(ax)), py = RoundInt(cy + r * std::sin(ax));
        b.x1 = std::min(b.x1, px);
        b.y1 = std::min(b.y1, py);
        b.x2 = std::max(b.x2, px);
        b.y2 = std::max(b.y2, py);
    }
    return b;
}

// Half the width is added on all four sides of the centre line's box, which leaves room for round
// ends too.
ADBox tagADARC::GetExtents() const
{
    ADBox b = ArcBox();
    const long long hw = width / 2;
    return {Saturate(b.x1 - hw), Saturate(b.y1 - hw), Saturate(b.x2 + hw), Saturate(b.y2 + hw)};
}

void tagADARC::GrowSize(int& w, int& h) const { GrowBy(w, h, GetExtents()); }

// Turns the arc about its own centre, which stays in place, as do sweep and radius. An angle that
// is zero or not finite changes nothing.
void tagADARC::Rotate(double degrees)
{
    if (degrees == 0 || !std::isfinite(degrees))
        return;
    // A turn of a million degrees and more is the same turn as its rest of a full circle, and
    // its thousandths would not fit.
    if (std::abs(degrees) >= 1e6)
        degrees = std::fmod(degrees, 360.0);
    // Three scales meet here: the argument is in degrees, RotateAbout takes thousandths and
    // startAngle is kept in tenths. A turn of 90 passes 90000 and adds 900.
    long a = static_cast<long>(degrees * 1000);
    RotateAbout(sx, sy, cx, cy, a);
    RotateAbout(ex, ey, cx, cy, a);
    startAngle += RoundInt(degrees * 10);
}

// Writes 15 fields after the keyword: four numbers, three reals, five integers and three extras.
// ParseMacroComment reads them back by position, so order and count must stay the same in both.
std::string tagADTOOL::FormatMacroComment() const
{
    std::string s = "0,@nctool=";
    s += apnum::Dec(number) + "," + apnum::Dec(use) + "," + apnum::Dec(plating) + "," + apnum::Dec(size);
    for (double r : reals)
        s += "," + apnum::Fixed(r, 6);
    for (int v : ints)
        s += "," + apnum::Dec(v);
    for (int v : extra)
        s += "," + apnum::Dec(v);
    return s;
}

bool tagADTOOL::ParseMacroComment(const std::string& c)
{
    // The text is expected without the leading 0 of the comment primitive, so it begins with the
    // comma. Prefix and separator take nine characters, and the length test demands at least one
    // more.
    if (c.rfind(",@nctool", 0) != 0 || c.size() < 10)
        return false;
    std::string_view rest = std::string_view(c).substr(9);  // after the keyword and one separator
    std::vector<std::string_view> f;
    size_t i = 0;
    while (i <= rest.size() && f.size() < 15) {
        size_t j = rest.find(',', i);
        if (j == std::string_view::npos)
            j = rest.size();
        f.push_back(apnum::TrimView(rest.substr(i, j - i)));
        if (j >= rest.size())
            break;
        i = j + 1;
    }
    // Fields that are missing or unreadable become -1. A number beyond the int range is brought to
    // the nearest limit.
    auto readI = [&](size_t k, int& out) -> bool {
        out = -1;
        long long v;
        if (k >= f.size() || apnum::ReadInt(f[k], v) == 0)
            return false;
        out = static_cast<int>(std::clamp<long long>(v, -2147483648LL, 2147483647LL));
        return true;
    };
    auto readD = [&](size_t k, double& out) {
        out = -1;
        double v;
        if (k < f.size() && apnum::ReadDouble(f[k], v) != 0)
            out = v;
    };
    // The tool number is the one field that must be readable; the others may be left out.
    if (!readI(0, number))
        return false;
    readI(1, use);
    readI(2, plating);
    readI(3, size);
    for (int k = 0; k < 3; ++k)
        readD(4 + k, reals[k]);
    for (int k = 0; k < 5; ++k)
        readI(7 + k, ints[k]);
    for (int k = 0; k < 3; ++k)
        readI(12 + k, extra[k]);
    // Shorter comments do not reach the field at index 13, which is extra[1]. It then takes the
    // tool number in place of the -1 set above.
    if (f.size() < 14)
        extra[1] = number;
    return true;
}

// ---- lists ----

void FreePrimitiveList(tagADPRIM* head)
{
    // The next pointer is read before the delete, as it lives in the primitive being freed. A null
    // list is allowed.
    while (head) {
        tagADPRIM* n = head->next;
        delete head;
        head = n;
    }
}

// Lists are equal when they hold equal primitives in the same order and end together. With both
// tool tables given, tools must also resolve alike: both found and the same, or neither found. A
// failed lookup is logged and counts as unequal.
bool ComparePrimitiveLists(const tagADPRIM* a, const tagADPRIM* b, const CGraphicToolTable* ta,
                           const CGraphicToolTable* tb)
{
    for (; a && b; a = a->next, b = b->next) {
        if (a->type != b->type || *a != *b)
            return false;
        if (a->type == ADP_TOOL && ta && tb) {
            int na = static_cast<const tagADTOOL*>(a)->number, nb = static_cast<const tagADTOOL*>(b)->number;
            bool fa = false, fb = false;
            const void* ra = nullptr;
            const void* rb = nullptr;
            if (!ta->FindTool(na, fa, ra) || !tb->FindTool(nb, fb, rb)) {
                LogAssume("Graphic", __LINE__);
                return false;
            }
            if (fa != fb)
                return false;
            if (fa && fb && !ta->SameTool(ra, rb))
                return false;
        }
    }
    return a == nullptr && b == nullptr;
}

// ---- the graphic ----

CGraphic::CGraphic(const CGraphic& o) { CopyFrom(o); }

// Takes over the list it is given, which the destructor will free, so the caller must not delete
// it.
CGraphic::CGraphic(tagADPRIM* list) { SetPrimitives(list, false); }

CGraphic::CGraphic(tagAPMACRO* macro)
{
    if (macro)
        macro->Evaluate(*this, nullptr, false);
}

CGraphic& CGraphic::operator=(const CGraphic& o)
{
    // Assigning a graphic to itself must be skipped, because CopyFrom clears the target first and
    // would free its own source.
    if (this != &o)
        CopyFrom(o);
    return *this;
}

CGraphic::~CGraphic() { Clear(); }

// Makes a deep copy in the same order. The link of a clone is reset before it is chained, so it
// cannot point into the source list. The sizes are taken over as they are and not measured again.
void CGraphic::CopyFrom(const CGraphic& o)
{
    Clear();
    width = o.width;
    height = o.height;
    for (const tagADPRIM* p = o.m_head; p; p = p->next) {
        tagADPRIM* c = p->Clone();
        c->next = nullptr;
        if (!m_head)
            m_head = c;
        else
            m_tail->next = c;
        m_tail = c;
    }
}

// Compares the primitives without tool tables, so tools are judged by their own fields. Width and
// height take no part.
bool CGraphic::operator==(const CGraphic& o) const { return ComparePrimitiveLists(m_head, o.m_head); }

// Empties the list but leaves width and height as they were; callers that need other sizes set
// them afterwards.
void CGraphic::Clear()
{
    FreePrimitiveList(m_head);
    m_head = m_tail = nullptr;
}

// Adopts the list and measures it. With freeOld false the old list is dropped without being freed,
// so that is meant for an empty graphic or for primitives now owned elsewhere.
void CGraphic::SetPrimitives(tagADPRIM* list, bool freeOld)
{
    if (freeOld)
        FreePrimitiveList(m_head);
    m_head = list;
    m_tail = nullptr;
    UpdateTail();
    UpdateSize();
}

// Takes ownership of prim, which may itself be the head of a chain. The first addition goes
// through SetPrimitives and sets the sizes; later ones just link, and the sizes stay until
// UpdateSize is called.
void CGraphic::Append(tagADPRIM* prim)
{
    if (!prim)
        return;
    if (!m_head) {
        SetPrimitives(prim, false);
        return;
    }
    m_tail->next = prim;
    UpdateTail(prim);
}

// Walks to the end of the list, starting at the given primitive to save the way from the head. For
// an empty list the tail becomes null.
void CGraphic::UpdateTail(tagADPRIM* start)
{
    tagADPRIM* p = start ? start : m_head;
    m_tail = p;
    while (p && p->next) {
        p = p->next;
        m_tail = p;
    }
}

// Hands the list to the caller, who must free it or give it to another graphic. This graphic
// forgets it without deleting anything.
tagADPRIM* CGraphic::Detach()
{
    tagADPRIM* h = m_head;
    m_head = m_tail = nullptr;
    return h;
}

int CGraphic::GetCount() const
{
    int n = 0;
    for (auto* p = m_head; p; p = p->next)
        ++n;
    return n;
}

bool CGraphic::ContainsType(int type) const
{
    for (auto* p = m_head; p; p = p->next)
        if (p->type == type)
            return true;
    return false;
}

bool CGraphic::FirstIsClear() const
{
    // An empty graphic gives false, since a dynamic_cast of null is null.
    auto* p = dynamic_cast<const tagADPOLARITY*>(m_head);
    return p && p->exposure == 0;
}

ADBox CGraphic::GetBox() const
{
    // Starting from zeros relies on Union treating such a box as unset. The result can lie
    // off-centre: a circle of diameter 10 at x = 20 spans 15 to 25, though the graphic's width for
    // it is 50.
    ADBox b{0, 0, 0, 0};
    for (auto* p = m_head; p; p = p->next)
        b.Union(p->GetExtents());
    return b;
}

TRct<int> CGraphic::GetExtents() const
{
    ADBox b = GetBox();
    return TRct<int>(b.x1, b.y1, b.x2, b.y2);
}

// Measures from zero, so sizes can shrink as well as grow after the primitives were changed.
void CGraphic::UpdateSize()
{
    int w = 0, h = 0;
    for (auto* p = m_head; p; p = p->next)
        p->GrowSize(w, h);
    width = w;
    height = h;
}

// Swaps dark and clear, with a nonzero exposure becoming 0. The result tells whether there was a
// primitive with a polarity to swap.
bool CGraphic::InvertPolarity()
{
    bool any = false;
    for (auto* p = m_head; p; p = p->next)
        if (auto* e = dynamic_cast<tagADPOLARITY*>(p)) {
            e->exposure = e->exposure ? 0 : 1;
            any = true;
        }
    return any;
}

void CGraphic::RemovePolygons()
{
    // The loop holds the address of the link that leads to the current primitive, so removing the
    // head works like removing one in the middle. After a removal the link already leads to the
    // next one and must not be moved on.
    tagADPRIM** link = &m_head;
    while (*link) {
        if ((*link)->type == ADP_POLYGON) {
            tagADPRIM* dead = *link;
            *link = dead->next;
            delete dead;
        } else {
            link = &(*link)->next;
        }
    }
    // The last primitive may have been one of those removed, so the tail has to be found again.
    UpdateTail();
}

// Moves the coordinates in place, without the detour through a macro. Primitives that are not
// listed, such as tools, have no position to move here.
void CGraphic::Offset(int dx, int dy)
{
    for (auto* p = m_head; p; p = p->next) {
        switch (p->type) {
        case ADP_CIRCLE: {
            auto* c = static_cast<tagADCIRCLE*>(p);
            c->x += dx;
            c->y += dy;
            break;
        }
        case ADP_LINE: {
            auto* l = static_cast<tagADLINE*>(p);
            l->x1 += dx;
            l->y1 += dy;
            l->x2 += dx;
            l->y2 += dy;
            break;
        }
        case ADP_POLYGON:
            for (auto& pt : static_cast<tagADPOLYGON*>(p)->pts) {
                pt.x += dx;
                pt.y += dy;
            }
            break;
        case ADP_ARC: {
            auto* a = static_cast<tagADARC*>(p);
            a->cx += dx;
            a->cy += dy;
            a->sx += dx;
            a->sy += dy;
            a->ex += dx;
            a->ey += dy;
            break;
        }
        default:
            break;
        }
    }
    // Moving changes the sizes too, as they are measured from the origin: a centred circle of
    // diameter 10 moved by 20 in x goes from width 10 to 50.
    UpdateSize();
}

void CGraphic::Mirror(int axis)
{
    RedrawThroughMacro(*this, [&](tagAPMACRO* m) { m->Mirror(axis); });
}

void CGraphic::Rotate(int thousandths)
{
    RedrawThroughMacro(*this, [&](tagAPMACRO* m) { m->Rotate(thousandths); });
}

void CGraphic::Scale(double fx, double fy)
{
    // Only fx is applied, to both directions; a differing fy leads to the warning and is otherwise
    // ignored.
    RedrawThroughMacro(*this, [&](tagAPMACRO* m) { m->Scale(fx); });
    if (fx != fy)
        AddLogLine("Independent X/Y scaling not allowed for Custom apertures.", LOG_WARNING);
}

// Writes the primitives as macro text. The caller owns the returned macro. A given name is cut to
// the permitted length, and a line that the macro refuses is logged while the rest goes on.
tagAPMACRO* CGraphic::ToMacro(const char* name) const
{
    auto* m = new tagAPMACRO;
    if (name)
        m->name = std::string(name).substr(0, kMacroNameMax);
    auto add = [&](const std::string& s) {
        if (!m->AddPrimitive(s))
            LogAssume("Graphic", __LINE__);
    };
    for (const tagADPRIM* p = m_head; p; p = p->next) {
        uint32_t c = p->Code();
        switch (p->type) {
        case ADP_CIRCLE: {
            auto* q = static_cast<const tagADCIRCLE*>(p);
            // Circles that are the round ends of a group are left out, because the line they
            // belong to writes its own end circles below and they would appear twice.
            if (c == ADM_GROUP_CAP)
                break;
            // The code carries a number from 0 to 999 above a base, which goes into a comment
            // ahead of the circle so that it survives the macro form: 260 is written as @t=5.
            if (c >= 255 && c <= 1254)
                add("0,@t=" + apnum::Dec(c - 255));
            add("1," + apnum::Dec(q->exposure ? 1 : 0) + "," + InchFixed(q->diameter) + "," + InchFixed(q->x) + "," +
                InchFixed(q->y));
            break;
        }
        case ADP_LINE: {
            auto* q = static_cast<const tagADLINE*>(p);
            bool group = false, caps = false;
            // Slots and mills are lines with round ends whose parts are held together by an
            // opening comment and a closing @end. The code again holds a number above its base, so
            // 1300 becomes @slot=45. Plain round ends get the circles without a group.
            if (c >= 1255 && c <= 2254) {
                add("0,@slot=" + apnum::Dec(c - 1255));
                group = caps = true;
            } else if (c >= 3255 && c <= 4254) {
                add("0,@mill=" + apnum::Dec(c - 3255));
                group = caps = true;
            } else if (c == ADM_ROUND_ENDS) {
                caps = true;
            }
            std::string e = apnum::Dec(q->exposure ? 1 : 0);
            const double dx = double(q->x2) - q->x1, dy = double(q->y2) - q->y1;
            if (!q->exposure && (dx != 0 || dy != 0)) {
                // A clear line as a centre line (21), the same rectangle: readers that draw a clear
                // vector line (20) dark still clear a centre line.
                const double cx = (double(q->x1) + q->x2) / 2, cy = (double(q->y1) + q->y2) / 2;
                std::string size, turn = "0.0";
                // A line along an axis needs no turn, as the two sizes can simply change places. A
                // vertical one from (0, 0) to (0, 400) with width 20 is 20 by 400, centred at (0,
                // 200).
                if (dy == 0)
                    size = InchFixed(std::fabs(dx)) + "," + InchFixed(q->width);
                else if (dx == 0)
                    size = InchFixed(q->width) + "," + InchFixed(std::fabs(dy));
                else {
                    size = InchFixed(std::hypot(dx, dy)) + "," + InchFixed(q->width);
                    turn = apnum::Fixed(std::atan2(dy, dx) * 180.0 / std::numbers::pi, 6);
                }
                add("21,0," + size + "," + InchFixed(cx) + "," + InchFixed(cy) + "," + turn);
            } else {
                add("20," + e + "," + InchFixed(q->width) + "," + InchFixed(q->x1) + "," + InchFixed(q->y1) + "," +
                    InchFixed(q->x2) + "," + InchFixed(q->y2) + ",0.0");
            }
            if (caps) {
                add("1," + e + "," + InchFixed(q->width) + "," + InchFixed(q->x1) + "," + InchFixed(q->y1));
                add("1," + e + "," + InchFixed(q->width) + "," + InchFixed(q->x2) + "," + InchFixed(q->y2));
            }
            if (group)
                add("0,@end");
            break;
        }
        case ADP_POLYGON: {
            auto* q = static_cast<const tagADPOLYGON*>(p);
            std::string s = "4," + apnum::Dec(q->exposure ? 1 : 0) + "," + apnum::Dec(q->n);
            // One point more than n is written, the closing one: a triangle with n = 3 has four.
            // The loop also stops at the stored points, so it does not read past them.
            for (size_t i = 0; i <= static_cast<size_t>(std::max(0, q->n)) && i < q->pts.size(); ++i)
                s += "," + InchFixed(q->pts[i].x) + "," + InchFixed(q->pts[i].y);
            s += ",0.0";
            add(s);
            break;
        }
        case ADP_ARC: {
            auto* q = static_cast<const tagADARC*>(p);
            bool group = false;
            if (c >= 3255 && c <= 4254) {
                add("0,@mill=" + apnum::Dec(c - 3255));
                group = true;
            } else if (c >= 4255 && c <= 5254) {
                add("0,@circ=" + apnum::Dec(c - 4255));
                group = true;
            }
            // Angles are kept in tenths of a degree and written in degrees, so 905 becomes
            // 90.500000.
            add("80," + apnum::Dec(q->exposure ? 1 : 0) + "," + InchFixed(q->width) + "," + InchFixed(q->cx) + "," +
                InchFixed(q->cy) + "," + InchFixed(q->sx) + "," + InchFixed(q->sy) + "," + InchFixed(q->ex) + "," +
                InchFixed(q->ey) + "," + apnum::Fixed(q->startAngle / 10.0, 6) + "," +
                apnum::Fixed(q->sweep / 10.0, 6) + "," + InchFixed(q->radius) + ",0.0");
            if (group)
                add("0,@end");
            break;
        }
        case ADP_TOOL:
            add(static_cast<const tagADTOOL*>(p)->FormatMacroComment());
            break;
        default:
            break;
        }
    }
    return m;
}

// Appends one text line per primitive to out, with the numbers in hexadecimal and the tools' reals
// as decimals. The fields have no names, so their order is the format and must not change.
bool CGraphic::WriteRecords(std::string& out, const std::string& prefix) const
{
    using apnum::Hex;
    const char* eol = "\r\n";
    for (const tagADPRIM* p = m_head; p; p = p->next) {
        const int32_t code = static_cast<int32_t>(p->codeWord);
        switch (p->type) {
        case ADP_CIRCLE: {
            auto* q = static_cast<const tagADCIRCLE*>(p);
            out += prefix + Hex(q->type) + " " + Hex(q->exposure) + " " + Hex(q->diameter) + " " + Hex(q->x) + " " +
                Hex(q->y) + " " + Hex(code) + eol;
            break;
        }
        case ADP_LINE: {
            auto* q = static_cast<const tagADLINE*>(p);
            out += prefix + Hex(q->type) + " " + Hex(q->exposure) + " " + Hex(q->width) + " " + Hex(q->x1) + " " +
                Hex(q->y1) + " " + Hex(q->x2) + " " + Hex(q->y2) + " " + Hex(code) + eol;
            break;
        }
        case ADP_POLYGON: {
            auto* q = static_cast<const tagADPOLYGON*>(p);
            out += prefix + Hex(q->type) + " " + Hex(q->exposure) + " " + Hex(q->n) + " " + Hex(code) + eol;
            // The header gives n, and n + 1 point lines follow even if fewer points are stored.
            // Missing ones repeat the first point, which closes the outline, so the number of
            // lines agrees with the header.
            for (size_t i = 0; i <= static_cast<size_t>(std::max(0, q->n)); ++i) {
                ADPoint pt = i < q->pts.size() ? q->pts[i] : (q->pts.empty() ? ADPoint{} : q->pts[0]);
                out += prefix + Hex(pt.x) + " " + Hex(pt.y) + eol;
            }
            break;
        }
        case ADP_ARC: {
            auto* q = static_cast<const tagADARC*>(p);
            out += prefix + Hex(q->type) + " " + Hex(q->exposure) + " " + Hex(q->startAngle) + " " + Hex(q->sweep) +
                " " + Hex(q->radius) + " " + Hex(q->width) + " " + Hex(q->cx) + " " + Hex(q->cy) + " " + Hex(q->sx) +
                " " + Hex(q->sy) + " " + Hex(q->ex) + " " + Hex(q->ey) + " " + Hex(code) + eol;
            break;
        }
        case ADP_TOOL: {
            auto* q = static_cast<const tagADTOOL*>(p);
            out += prefix + Hex(q->type) + " " + Hex(q->exposure) + " " + Hex(q->number) + " " + Hex(q->use) + " " +
                Hex(q->plating) + " " + Hex(q->size);
            for (double r : q->reals)
                out += " " + apnum::Fixed(r, 6);
            for (int v : q->ints)
                out += " " + Hex(v);
            // In a tool record the code word stands between the integers and the extras, not at
            // the end as in the other records.
            out += " " + Hex(code);
            for (int v : q->extra)
                out += " " + Hex(v);
            out += eol;
            break;
        }
        default:
            break;
        }
    }
    return true;
}

bool CGraphic::WriteRecords(FILE* f, const std::string& prefix) const
{
    if (!f)
        return false;
    std::string s;
    // The text is built in full before the single write, so the comparison of the byte count
    // reports a short write as failure.
    WriteRecords(s, prefix);
    return std::fwrite(s.data(), 1, s.size(), f) == s.size();
}

// The graphic takes ownership of the new line through Append, so the caller has nothing to free.
void AddLinePrimitive(CGraphic& g, int width, ADPoint start, ADPoint end, bool dark)
{
    auto* line = new tagADLINE;
    line->exposure = dark ? 1 : 0;
    line->width = width;
    line->x1 = start.x;
    line->y1 = start.y;
    line->x2 = end.x;
    line->y2 = end.y;
    g.Append(line);
}

// Counterpart for circles, with the same ownership. As with lines, the sizes of a graphic that
// already has primitives are not measured again here.
void AddCirclePrimitive(CGraphic& g, int diameter, ADPoint centre, bool dark)
{
    auto* circle = new tagADCIRCLE;
    circle->exposure = dark ? 1 : 0;
    circle->diameter = diameter;
    circle->x = centre.x;
    circle->y = centre.y;
    g.Append(circle);
}
