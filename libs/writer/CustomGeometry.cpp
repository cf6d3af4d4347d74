// The geometry records of custom apertures ($CustomApertureData), and the apertures derived from
// shapes placed mirrored in y.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <strings.h>

#include "libs/writer/EmitState.h"
#include "pxdb/Domain.h"
#include "pxdb/Geometry.h"
#include "pxdb/Layers.h"
#include "pxdb/PropNumbers.h"

namespace kelvane {
namespace {

// Shapes inside shapes: deeper than this is a loop a hostile file built.
constexpr int kMaxShapeDepth = 64;

// Angle of a vector in thousandths of a degree over [0, 360000), placed in its quadrant from the
// angle of its absolute components.
long long QuadrantAngle(double dx, double dy)
{
    // The components go in as absolutes, so a lies in 0..90000 and the branches below only place
    // it: (-1, 1) gives 45000 and becomes 135000. A zero vector yields 0.
    const long long a = (long long)(std::atan2(std::fabs(dy), std::fabs(dx)) * 180000.0 / M_PI);
    if (dx < 0 && dy >= 0)
        return 180000 - a;
    if (dx < 0 && dy < 0)
        return 180000 + a;
    // A direction less than a thousandth of a degree below the x axis truncates to a = 0. The
    // modulo turns the resulting 360000 into 0 and keeps the range half-open.
    if (dx >= 0 && dy < 0)
        return (360000 - a) % 360000;
    return a;
}

// The vector turned by an angle (thousandths of a degree): exact for quarter turns, otherwise
// truncated toward zero.
TPt<long long> Turned(long long x, long long y, long long angle)
{
    // The remainder keeps the sign of the angle, so -90000 stays negative and is lifted to 270000.
    // FlattenOutline passes negative angles for clockwise arcs.
    long long q = angle % 360000;
    if (q < 0)
        q += 360000;
    // The cosine of a quarter turn is not exactly zero in floating point, and truncation could
    // then cost a unit. Swapping the coordinates avoids that: (10, 0) turned by 90000 is (0, 10).
    if (q % 90000 == 0) {
        switch (q / 90000) {
        case 0:
            return {x, y};
        case 1:
            return {-y, x};
        case 2:
            return {-x, -y};
        default:
            return {y, -x};
        }
    }
    const double t = (double)q / 1000.0 * M_PI / 180.0;
    return {(long long)(x * std::cos(t) - y * std::sin(t)), (long long)(x * std::sin(t) + y * std::cos(t))};
}

// Narrows to int by saturating, so a coordinate past the range lands on its edge instead of
// wrapping round to the other side.
int Clamp(long long v) { return (int)std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, v)); }

}  // namespace

// Five degrees a chord leaves a large ring short of area along every chord; a huge arc errs more
// rather than giving thousands of points.
long long ArcChordStep(double radius)
{
    // Thousandths of a degree. The second bound is the angle whose chord strays kArcChordError
    // from the arc; the radius test keeps the argument of acos above zero, and a smaller radius
    // gets the five degrees alone.
    double step = 5000.0;
    if (radius > kArcChordError)
        step = std::min(step, 2.0 * std::acos(1.0 - kArcChordError / radius) * 180000.0 / M_PI);
    // Truncation only shortens the step, which keeps the chord error in bounds; the floor is what
    // lets it grow. FlattenOutline advances its loop by this value, so it must stay positive.
    return std::max<long long>(kArcShortestStep, (long long)step);
}

namespace {

// Whether a database object is dark by property 91 (positive).
bool PositiveOf(pxdb::CDbBase& obj)
{
    pxdb::VARIABLE v;
    // An object counts as dark both when the number has no property id and when the object does
    // not answer the Get.
    if (const auto id = pxdb::PropIdOfNumber(91); id && obj.Do(pxdb::DoAction::Get, *id, v))
        return v.i != 0;
    return true;
}

// A text as the text record's reader takes it: up to the next double quote, nothing unescaped.
// Apostrophes go as the record always dropped them; quotes and control characters would break
// the record.
std::string RecordText(std::string_view text)
{
    std::string out;
    // The cast to unsigned char keeps bytes from 0x80 up, as in UTF-8 text. As signed chars they
    // would compare below 0x20 and be dropped.
    for (const char c : text)
        if (c != '\'' && c != '"' && (unsigned char)c >= 0x20 && c != 0x7f)
            out.push_back(c);
    return out;
}

// Walks an object tree and writes one record or more per drawable part. The caller pushes the
// outer placement first; the stack and the output are held by reference and must outlive the
// writer.
class CGeometryWriter {
public:
    CGeometryWriter(CTransformStack& stack, COut& out) : m_stack(stack), m_o(out) {}

    // Counts records, not lines: a rectangle takes a head and five corner lines but counts once, a
    // donut counts twice. The count is written ahead of the records, so each new kind of record
    // must keep it in step.
    int Records() const { return m_records; }

    void Object(pxdb::CDbBase* obj, int depth = 0)
    {
        if (!obj)
            return;
        switch (obj->GetClass()) {
        case pxdb::DBC_SHAPE:
            // Tested before the push, so that leaving here keeps pushes and pops in balance.
            if (depth >= kMaxShapeDepth) {
                EMIT_ASSUME();
                return;
            }
            // The outermost shape's own location is left out, because its placement is the
            // caller's business. Only nested shapes add theirs, and the same condition guards the
            // pop.
            if (depth > 0)
                m_stack.Push(static_cast<pxdb::CShape*>(obj)->GetLoc());
            for (auto c = static_cast<pxdb::CShape*>(obj)->GetFirstChild(); c; ++c)
                Object(*c, depth + 1);
            if (depth > 0)
                m_stack.Pop();
            return;
        case pxdb::DBC_PRIMITIVE:
            Primitive(static_cast<pxdb::CPrimitive&>(*obj));
            return;
        case pxdb::DBC_POLYGON:
            Polygon(static_cast<pxdb::CPolygon&>(*obj));
            return;
        case pxdb::DBC_TEXT:
            Text(static_cast<pxdb::CText&>(*obj));
            return;
        default:
            LogError("Emitter", __LINE__);
            return;
        }
    }

private:
    void Tabbed(std::initializer_list<long long> fields)
    {
        bool first = true;
        for (long long f : fields) {
            if (!first)
                m_o << "\t";
            first = false;
            m_o.Hex(f);
        }
        m_o << "\n";
    }
    void Spaced(std::initializer_list<long long> fields)
    {
        bool first = true;
        for (long long f : fields) {
            if (!first)
                m_o << " ";
            first = false;
            m_o.Hex(f);
        }
        m_o << "\n";
    }
    TPt<int> Through(const TPt<int>& p) const { return m_stack.Apply(p); }

    void Primitive(pxdb::CPrimitive& p)
    {
        // Pushed before the box is transformed and before Graphic maps its points, since both read
        // the stack. The cases below leave by break, never by return, so that the pop at the end
        // is reached.
        m_stack.Push(p.GetLoc());
        // A box centred on the origin, with halves cut to whole units: a width of 101 spans -50 to
        // 50. Transforming it lets a quarter turn exchange width and height before w and h are
        // taken.
        TRct<int> box(-(p.GetWidth() / 2), -(p.GetHeight() / 2), p.GetWidth() / 2, p.GetHeight() / 2);
        m_stack.Top().Transform(box);
        const long long w = (long long)box.x2 - box.x1, h = (long long)box.y2 - box.y1;
        const long long x = p.GetLoc().GetX(), y = p.GetLoc().GetY();
        const long long pos = PositiveOf(p) ? 1 : 0;
        switch (ApShapeOf(p)) {
        case AS_ROUND:
            Tabbed({0x14, pos, w, x, y, 0});
            ++m_records;
            break;
        case AS_SQUARE:
        case AS_RECTANGLE:
            // The 4 counts corners without the closing one, while five coordinate lines follow,
            // the last repeating the first. Polygon keeps the same convention.
            Tabbed({0x28, pos, 4, 0});
            Tabbed({x - w / 2, y - h / 2});
            Tabbed({x + w / 2, y - h / 2});
            Tabbed({x + w / 2, y + h / 2});
            Tabbed({x - w / 2, y + h / 2});
            Tabbed({x - w / 2, y - h / 2});
            ++m_records;
            break;
        case AS_OBLONG:
            // The flags field closes the record as the line reader needs it.
            if (w > h) {
                // An oblong is a line as thick as its short side, drawn between the centres of its
                // two ends. With w = 300 and h = 100, d is 100: the line runs from x - 100 to x +
                // 100, and half its thickness at each end makes up the 300.
                const long long d = (w - h) / 2;
                Tabbed({0x1e, pos, h, x - d, y, x + d, y, 0});
            } else {
                // Equal sides come here too and give d = 0, a line of no length.
                const long long d = (h - w) / 2;
                Tabbed({0x1e, pos, w, x, y - d, x, y + d, 0});
            }
            ++m_records;
            break;
        case AS_DONUT:
            Tabbed({0x14, pos, w, x, y, 0});
            // The hole is a second circle of the opposite polarity. It has to follow the outer
            // one, because it takes away from what is already drawn.
            Tabbed({0x14, 1 - pos, p.GetInsideDiameter(), x, y, 0});
            m_records += 2;
            break;
        case AS_DIAMOND:
            Tabbed({0x28, pos, 4, 0});
            Tabbed({x + w / 2, y});
            Tabbed({x, y + h / 2});
            Tabbed({x - w / 2, y});
            Tabbed({x, y - h / 2});
            Tabbed({x + w / 2, y});
            ++m_records;
            break;
        case AS_CUSTOM:
            if (p.GetGraphic())
                Graphic(*p.GetGraphic(), pos == 1);
            break;
        default:
            LogError("Emitter", __LINE__);
            break;
        }
        m_stack.Pop();
    }

    void Graphic(const pxdb::CGraphic& g, bool positive)
    {
        for (const pxdb::tagADPRIM* e = g.GetPrimitives(); e; e = e->next) {
            // An element's exposure is relative to the primitive that holds it: in a clear
            // primitive an exposed element is written as 0 and an unexposed one as 1.
            const long long ex = positive ? (e->exposure ? 1 : 0) : (e->exposure ? 0 : 1);
            const long long f = e->flags & 0x7fffffffu;
            const TPt<int>* pt = e->points;
            switch (e->kind) {
            case pxdb::CGraphic::EK_CIRCLE: {
                const TPt<int> c = Through(pt[0]);
                Spaced({0x14, ex, e->width, c.x, c.y, f});
                break;
            }
            case pxdb::CGraphic::EK_LINE: {
                const TPt<int> a = Through(pt[0]), b = Through(pt[1]);
                Spaced({0x1e, ex, e->width, a.x, a.y, b.x, b.y, f});
                break;
            }
            case pxdb::CGraphic::EK_POLYGON:
                // The stored points include the closing one, so five points give n = 4 and all
                // five are written. Macro outlines below are stored without it.
                Spaced({0x28, ex, e->count - 1, f});
                for (int k = 0; k < e->count; ++k) {
                    const TPt<int> q = Through(pt[k]);
                    Spaced({q.x, q.y});
                }
                break;
            case pxdb::CGraphic::EK_ARC: {
                const TPt<int> a = Through(pt[0]), b = Through(pt[1]), c = Through(pt[2]);
                Spaced({0x32, ex, e->ints[0], e->ints[1], e->ints[2], e->ints[3], a.x, a.y, b.x, b.y, c.x, c.y, f});
                break;
            }
            case pxdb::CGraphic::EK_MACRO:
                // An evaluated macro primitive is its outline: written as the polygon it is.
                if (e->count < 1)
                    continue;
                Spaced({0x28, ex, e->count, 0});
                // Runs one past the last point, and the modulo brings it back to the first: with
                // four points, k = 4 writes point 0 again and closes the outline. The test for an
                // empty outline above also keeps the modulo from dividing by zero.
                for (int k = 0; k <= e->count; ++k) {
                    const TPt<int> q = Through(pt[k % e->count]);
                    Spaced({q.x, q.y});
                }
                break;
            default:
                continue;  // texts and what no record holds
            }
            // Only the cases that wrote a record break out to here; the others continue with the
            // next element and stay out of the count.
            ++m_records;
        }
    }

    void Polygon(pxdb::CPolygon& p)
    {
        // A cut-out reverses the polygon's polarity: a positive cut-out is written as 0, a
        // negative one as 1.
        const long long pos = p.IsPositive() != p.IsCutout() ? 1 : 0;
        std::vector<TPt<int>> pts = FlattenOutline(p);
        // Points are mapped after flattening, not before. FlattenOutline judges clockwise and
        // counterclockwise in the polygon's own coordinates, and a mirrored placement would
        // reverse that sense.
        for (TPt<int>& q : pts)
            q = Through(q);
        if (p.IsClosed()) {
            if (!pts.empty() && pts.back() != pts.front())
                pts.push_back(pts.front());
            // A polygon without corners: its head with n = -1 reads back as an empty polygon.
            Tabbed({0x28, pos, (long long)pts.size() - 1, 0});
            for (const TPt<int>& q : pts)
                Tabbed({q.x, q.y});
            ++m_records;
            return;
        }
        const pxdb::CContext* ctx = p.GetContext();
        const pxdb::CLineContext* line = ctx ? ctx->GetLineContext() : nullptr;
        // An open outline takes its width and end cap from the line context; without one nothing
        // is written or counted.
        if (!line) {
            EMIT_ASSUME();
            return;
        }
        const long long w = line->GetWidth();
        const int cap = line->GetEndCap();
        // Rounded to a whole unit, so a width of 5 extends a square end by 3.
        const double half = std::llround(w / 2.0);
        TPt<double> prev = pts.empty() ? TPt<double>() : TPt<double>(pts[0].x, pts[0].y);
        for (std::size_t i = 1; i < pts.size(); ++i) {
            TPt<double> a = prev, b(pts[i].x, pts[i].y);
            if (cap == pxdb::CLineContext::EC_SQUARE) {
                const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
                // The length test keeps repeated points from dividing by zero. With width 10, the
                // single segment (0, 0) to (100, 0) is written from (-5, 0) to (105, 0); the start
                // is extended on the first segment only.
                if (len > 0 && half >= 1e-12) {
                    const double ux = dx / len * half, uy = dy / len * half;
                    b = TPt<double>(std::round(b.x + ux), std::round(b.y + uy));
                    if (i == 1)
                        a = TPt<double>(std::round(a.x - ux), std::round(a.y - uy));
                }
            }
            // Holds the extended end, so the next segment starts exactly where this one stopped.
            prev = b;
            // Extending a square end can carry a coordinate past the int range, hence the clamp.
            const long long x1 = Clamp(std::llround(a.x)), y1 = Clamp(std::llround(a.y));
            const long long x2 = Clamp(std::llround(b.x)), y2 = Clamp(std::llround(b.y));
            m_o << "1e\t";
            m_o.Dec(pos) << " ";
            m_o.Hex(w) << " ";
            m_o.Hex(x1) << " ";
            m_o.Hex(y1) << " ";
            m_o.Hex(x2) << " ";
            m_o.Hex(y2) << " 0\n";
            ++m_records;
            // Round ends are circles as wide as the line, put at both ends of every segment. An
            // outline of three points thus gives two lines and four circles, six records in all.
            if (cap == pxdb::CLineContext::EC_ROUND)
                for (auto [x, y] : {std::pair{x1, y1}, std::pair{x2, y2}}) {
                    m_o << "14\t";
                    m_o.Dec(pos) << " ";
                    m_o.Hex(w) << " ";
                    m_o.Hex(x) << " ";
                    m_o.Hex(y) << " 0\n";
                    ++m_records;
                }
        }
    }

    void Text(pxdb::CText& t)
    {
        const long long pos = PositiveOf(t) ? 1 : 0;
        m_o << "3c\t";
        for (long long v : {pos, (long long)t.GetLoc().GetX(), (long long)t.GetLoc().GetY(),
                            (long long)t.GetTextWidth(), (long long)t.GetTextHeight(), (long long)t.GetLineWidth()})
            m_o.Hex(v) << "\t";
        // The angle is written in decimal, unlike the hexadecimal fields before it.
        m_o.Dec(t.GetLoc().GetAngle()) << "\t" << (t.GetLoc().IsMirrored() ? "1" : "0") << "\t\"";
        m_o << RecordText(Str(t.GetName())) << "\"\n";
        ++m_records;
    }

    CTransformStack& m_stack;
    COut& m_o;
    int m_records = 0;
};

bool ClearPartsOf(pxdb::CDbBase* obj, int depth)
{
    if (!obj)
        return false;
    switch (obj->GetClass()) {
    case pxdb::DBC_PRIMITIVE: {
        auto& p = static_cast<pxdb::CPrimitive&>(*obj);
        const bool positive = PositiveOf(p);
        if (ApShapeOf(p) != AS_CUSTOM)
            return !positive;
        // Exposure is again read against the primitive's polarity, as in Graphic: a clear
        // primitive has clear parts where an element is exposed. Elements flagged as holes are
        // passed over.
        if (const pxdb::CGraphic* g = p.GetGraphic())
            for (const pxdb::tagADPRIM* e = g->GetPrimitives(); e; e = e->next)
                if ((positive ? !e->exposure : e->exposure) && !(e->flags & pxdb::tagADPRIM::FLAG_HOLE))
                    return true;
        return false;
    }
    case pxdb::DBC_POLYGON: {
        // A cut-out is a hole of its own outline: it clears the shape, not what the flash lands on.
        auto& p = static_cast<pxdb::CPolygon&>(*obj);
        return !p.IsPositive() && !p.IsCutout();
    }
    case pxdb::DBC_TEXT:
        return !PositiveOf(*obj);
    case pxdb::DBC_SHAPE:
        if (depth >= kMaxShapeDepth)
            return false;
        for (auto c = static_cast<pxdb::CShape*>(obj)->GetFirstChild(); c; ++c)
            if (ClearPartsOf(*c, depth + 1))
                return true;
        return false;
    default:
        LogError("Emitter", __LINE__);
        return false;
    }
}

// The box in out means something only when the result is true; a failed call may already have
// written to it.
bool ExtentsOfObject(pxdb::CDbBase* obj, TRct<int>& out, int depth)
{
    if (!obj || depth > kMaxShapeDepth)
        return false;
    if (obj->GetClass() == pxdb::DBC_POLYGON)
        return static_cast<pxdb::CPolygon*>(obj)->GetBounds(out);
    if (obj->GetClass() != pxdb::DBC_SHAPE) {
        obj->GetExtents(out);
        return !out.IsEmpty();
    }
    auto& shape = static_cast<pxdb::CShape&>(*obj);
    bool any = false;
    for (auto c = shape.GetFirstChild(); c; ++c) {
        TRct<int> e;
        if (!ExtentsOfObject(*c, e, depth + 1))
            continue;
        // The first child's box replaces whatever out held. Joining it with the caller's starting
        // zeros would pull the origin in: children over 100..200 and 300..400 must give 100..400,
        // not 0..400.
        if (!any)
            out = e;
        else
            out.Set(std::min(out.x1, e.x1), std::min(out.y1, e.y1), std::max(out.x2, e.x2), std::max(out.y2, e.y2));
        any = true;
    }
    // The outermost shape's own placement is the flash's; a shape inside it is placed in it.
    if (any && depth > 0)
        shape.GetLoc().Transform(out);
    return any;
}

}  // namespace

TRct<int> ShapeExtents(pxdb::CDbBase* obj)
{
    TRct<int> e(0, 0, 0, 0);
    // Reset on failure, so that a null or empty object gives a zero box and not leftovers.
    if (!ExtentsOfObject(obj, e, 0))
        e.Set(0, 0, 0, 0);
    return e;
}

std::vector<TPt<int>> FlattenOutline(pxdb::CPolygon& p)
{
    std::vector<TPt<int>> pts;
    std::vector<const pxdb::CPolyCrn*> c;
    for (auto it = p.GetFirstCrn(); it; ++it)
        if (*it)
            c.push_back(*it);
    // An arc takes the point before it and the corner after it. A closed outline goes round: an
    // arc first starts at the last corner, an arc last ends at the first (a closing corner that
    // repeated the first is often dropped). Such an outline is walked from a plain corner back
    // to it.
    if (p.IsClosed() && !c.empty() && (c.front()->IsArc() || c.back()->IsArc())) {
        // Closed corners A (arc), p, q are walked as p, q, A, p, so the arc finds its start in q
        // and its end in p. The result then begins and ends on the same point. If every corner is
        // an arc, the order stays as it was.
        const auto plain = std::find_if(c.begin(), c.end(), [](const pxdb::CPolyCrn* k) { return !k->IsArc(); });
        if (plain != c.end()) {
            std::rotate(c.begin(), plain, c.end());
            c.push_back(c.front());
        }
    }
    for (std::size_t i = 0; i < c.size(); ++i) {
        // An open outline's arc at an end lacks its start or its end: no arc, its corner stays.
        if (!c[i]->IsArc() || pts.empty() || i + 1 >= c.size()) {
            pts.push_back(c[i]->GetLoc());
            continue;
        }
        // An arc corner's location is its centre. The start is the point last written, and the end
        // is the corner that follows.
        const TPt<int> s = pts.back(), ctr = c[i]->GetLoc(), e = c[i + 1]->GetLoc();
        const bool cw = c[i]->IsCW();
        const double sx = (double)s.x - ctr.x, sy = (double)s.y - ctr.y;
        const long long a1 = QuadrantAngle(sx, sy), a2 = QuadrantAngle((double)e.x - ctr.x, (double)e.y - ctr.y);
        // Measured in the arc's own direction. Counterclockwise from 350000 to 10000 gives
        // -340000, which becomes a sweep of 20000.
        long long sweep = cw ? a1 - a2 : a2 - a1;
        if (sweep < 0)
            sweep += 360000;
        // Start and end on the same point mean a full circle, not an empty arc. Equal angles alone
        // are not enough: with different points the sweep stays 0 and only the end is added.
        if (a1 == a2 && s == e)
            sweep = 360000;
        const long long step = ArcChordStep(std::hypot(sx, sy));
        // Each point is turned from the arc's start, not from the point before, so truncation does
        // not add up. A sweep of 90000 at step 5000 gives 17 points between the ends; the stored
        // end is then added exactly.
        for (long long k = step; k < sweep; k += step) {
            const TPt<long long> r = Turned((long long)s.x - ctr.x, (long long)s.y - ctr.y, cw ? -k : k);
            pts.push_back(TPt<int>(Clamp(ctr.x + r.x), Clamp(ctr.y + r.y)));
        }
        pts.push_back(e);
        // The following corner was used as the arc's end, and visiting it again would repeat the
        // point.
        ++i;
    }
    return pts;
}

int WriteShapeGeometry(CEmitState& st, COut& out, pxdb::CDbBase* obj)
{
    CGeometryWriter w(st.stack, out);
    // The stack is returned to this depth afterwards, so the caller's own placement is still on it
    // for the caller to pop.
    const int depth = st.stack.GetDepth();
    w.Object(obj);
    st.stack.PopTo(depth);
    return w.Records();
}

bool HasClearParts(pxdb::CDbBase* obj) { return ClearPartsOf(obj, 0); }

std::string CustomApertureName(CEmitState& st, const pxdb::CDbObj& shape)
{
    const std::string original(Str(shape.GetName()));
    // A shape's name is settled once and then reused, so every place that asks for it gets the
    // same word.
    if (auto at = st.customNames.find(original); at != st.customNames.end())
        return at->second;
    // One word the aperture readers take back: no blanks or control characters, no section or
    // comment mark in front, not a standard shape's name, not another shape's name.
    std::string name;
    // Cut to 200 bytes before replacing; the prefix and suffixes added below may make the result
    // longer.
    for (const char c : original.substr(0, 200))
        name.push_back((unsigned char)c <= 0x20 || c == 0x7f ? '_' : c);
    if (name.empty() || name[0] == '$' || name[0] == '#')
        name.insert(name.begin(), '_');
    // Standard names are compared without regard to case, and one suffix is enough to part from
    // them.
    for (int s = 0; s <= AS_CUSTOM; ++s)
        if (strcasecmp(name.c_str(), ShapeName(s)) == 0 || strcasecmp(name.c_str(), "Undefined") == 0) {
            name += "_C";
            break;
        }
    const std::string base = name;
    // Different originals can become the same word: "PAD A" and "PAD_A" both give PAD_A, and the
    // later one becomes PAD_A_1. Numbering restarts from base, so suffixes do not pile up.
    for (int n = 1; st.customNamesUsed.count(name); ++n)
        name = base + "_" + std::to_string(n);
    st.customNamesUsed.insert(name);
    st.customNames.emplace(original, name);
    return name;
}

void WriteCustomApertureRecord(CEmitState& st, COut& o, CApertureBase& a, std::vector<std::string>& written)
{
    auto* shape = a.source;
    if (!shape) {
        EMIT_ASSUME();
        return;
    }
    const std::string name = CustomApertureName(st, *shape);
    // One record per name: a later aperture of the same shape adds nothing, even with another
    // rotation or mirroring.
    if (std::find(written.begin(), written.end(), name) != written.end())
        return;
    written.push_back(name);
    CTransform placement;
    // For these four formats the placement stays as constructed. For the others, the aperture's
    // rotation and mirroring are worked into the geometry, with a full turn taken as 0.
    if (st.format != SF_GENCAD && st.format != SF_ODB && st.format != SF_ODBX && st.format != SF_IPC2581) {
        placement.SetAngle(a.rotation == 360000 ? 0 : a.rotation);
        placement.SetMirrorX(a.mirror);
    }
    st.stack.Push(placement);
    TRct<int> e = ShapeExtents(shape);
    // ShapeExtents does not look at the stack, so the box needs the placement applied here to
    // agree with the records.
    placement.Transform(e);
    // The count stands ahead of the records but is known only after writing them, so they are
    // gathered in a buffer first.
    COut records;
    const int count = WriteShapeGeometry(st, records, shape);
    st.stack.Pop();
    o << name << "\t";
    o.Hex((long long)e.x2 - e.x1) << "\t";
    o.Hex((long long)e.y2 - e.y1);
    if (st.format == SF_ODB)
        o << (a.scratch ? "\t2" : "\t1");
    o << "\n";
    o.Dec(count) << "\n" << records.Text();
}

void WriteCustomApertureData(CEmitState& st)
{
    COut& o = st.out;
    o << "$CustomApertureData\n";
    std::vector<std::string> written;
    for (const auto& a : st.apertures.Items()) {
        if (a->Family() != 3)
            continue;
        if (!a->source) {
            EMIT_ASSUME();
            continue;
        }
        // Must be set before the record is written, which reads it for the SF_ODB column.
        a->scratch = HasClearParts(a->source);
        WriteCustomApertureRecord(st, o, *a, written);
    }
    o << "$End\n";
}

std::unique_ptr<pxdb::CGraphic> BuildShapeGraphic(pxdb::CShape& shape)
{
    auto graphic = std::make_unique<pxdb::CGraphic>();
    // Only polygons directly inside the shape are taken; nested shapes, primitives and texts are
    // left out. Arcs become points through FlattenOutline.
    for (auto c = shape.GetFirstChild(); c; ++c)
        if (*c && (*c)->GetClass() == pxdb::DBC_POLYGON) {
            auto& poly = *static_cast<pxdb::CPolygon*>(*c);
            std::vector<TPt<int>> pts = FlattenOutline(poly);
            if (pts.empty())
                continue;
            // A cut-out stays clear in the derived drawing.
            if (const pxdb::tagADPRIM* e =
                    graphic->AddElement(pxdb::CGraphic::EK_POLYGON, poly.IsPositive() != poly.IsCutout(), 0, 0,
                                        pts.data(), (int)pts.size()))
                graphic->SetMaxPolySize(*e);
        }
    return graphic;
}

CApertureBase* DerivedCustomAperture(CEmitState& st, pxdb::CShape& shape, int rotation, bool mirror)
{
    const std::string name = DerivedShapeName(std::string(Str(shape.GetName())), mirror, rotation);
    const STRID id = StringId(name);
    // A request for the same name, rotation and mirroring returns the aperture already there, so
    // nothing is built twice.
    for (const auto& a : st.apertures.Items())
        if (a->Family() == 3 && a->source && a->source->GetName() == id && a->rotation == rotation &&
            a->mirror == mirror)
            return a.get();
    // The shape's polygons as one graphic in its own coordinates, mirrored about the y axis.
    std::unique_ptr<pxdb::CGraphic> graphic = BuildShapeGraphic(shape);
    graphic->Mirror(pxdb::CGraphic::MIRROR_ABOUT_Y);
    auto derived = std::make_unique<pxdb::CShape>(id);
    derived->GetLoc().SetAngle(rotation);
    derived->GetLoc().SetMirrorX(mirror);
    auto primitive = std::make_unique<pxdb::CPrimitive>();
    pxdb::VARIABLE v = pxdb::VARIABLE::Int(pxdb::CPrimitive::PS_GRAPHIC);
    primitive->Do(pxdb::DoAction::Set, pxdb::PropId::Shape, v);
    TRct<int> bounds;
    // Without bounds, as when the shape has no polygons, width and height are left unset.
    if (graphic->GetBounds(bounds)) {
        pxdb::VARIABLE w = pxdb::VARIABLE::Int((long long)bounds.x2 - bounds.x1);
        pxdb::VARIABLE h = pxdb::VARIABLE::Int((long long)bounds.y2 - bounds.y1);
        primitive->Do(pxdb::DoAction::Set, pxdb::PropId::Width, w);
        primitive->Do(pxdb::DoAction::Set, pxdb::PropId::Height, h);
    }
    // The primitive and the shape are handed raw pointers, while the unique_ptrs here remain the
    // owners.
    primitive->SetGraphic(graphic.get());
    derived->AddChild(primitive.get());
    CApertureBase* a = st.apertures.FindOrAddCustom(derived.get(), rotation, mirror);
    // Kept for the rest of the write; the domain never sees them.
    st.derivedGraphics.push_back(std::move(graphic));
    // Moving a unique_ptr leaves its object where it is, so the pointers handed out above stay
    // valid for as long as st holds these lists.
    st.derivedObjects.push_back(std::move(primitive));
    st.derivedObjects.push_back(std::move(derived));
    return a;
}

}  // namespace kelvane
