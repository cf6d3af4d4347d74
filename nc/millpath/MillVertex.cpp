// The vertex kinds of a mill path: what each answers, how it moves and how it reads and writes
// its line of the design file.
#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/Transform.h"
#include "layers/LayerTable.h"
#include "geom/Intersect.h"
#include "geom/PointOps.h"
#include "nc/millpath/MillPath.h"
#include "nc/millpath/MillPathDetail.h"
#include "nc/tools/MillTab.h"

CMPVtx::~CMPVtx() = default;

namespace millpath {

// The sum is held at the ends of the int range, because overflowing an int is undefined. Adding in
// 64 bits keeps the true value until the test: INT_MAX + 1 gives INT_MAX. A point moved too far
// therefore stops at the edge of the coordinate range instead of jumping to the opposite side.
int AddSat(int a, int b)
{
    const long long s = static_cast<long long>(a) + b;
    return s > INT_MAX ? INT_MAX : (s < INT_MIN ? INT_MIN : static_cast<int>(s));
}

TPt<int> AddSat(const TPt<int>& a, const TPt<int>& b) { return TPt<int>(AddSat(a.x, b.x), AddSat(a.y, b.y)); }

int MpDistance(const TPt<int>& a, const TPt<int>& b) { return PointDistanceTrunc(a, b); }

// Reads hex digits with an optional sign and 0x prefix, and takes back what FormatHex writes. The
// digits pass through an unsigned value, so ffffffff is accepted and becomes -1. More than 32 bits
// or a leftover character fails, and out is written on success only.
bool ParseHex32(std::string_view tok, int& out)
{
    bool neg = false;
    if (!tok.empty() && (tok[0] == '-' || tok[0] == '+')) {
        neg = tok[0] == '-';
        tok.remove_prefix(1);
    }
    // A bare 0x keeps its prefix and fails below, since the x is left unread.
    if (tok.size() > 2 && tok[0] == '0' && (tok[1] == 'x' || tok[1] == 'X'))
        tok.remove_prefix(2);
    if (tok.empty())
        return false;
    uint32_t v = 0;
    const auto r = std::from_chars(tok.data(), tok.data() + tok.size(), v, 16);
    if (r.ec != std::errc() || r.ptr != tok.data() + tok.size())
        return false;
    if (neg)
        v = 0u - v;
    out = static_cast<int>(v);
    return true;
}

// from_chars accepts a minus sign but no plus, so a leading plus is removed first. The whole token
// has to be used up: 12a fails, although out may already hold 12 by then.
bool ParseDec(std::string_view tok, int& out)
{
    if (!tok.empty() && tok[0] == '+')
        tok.remove_prefix(1);
    if (tok.empty())
        return false;
    const auto r = std::from_chars(tok.data(), tok.data() + tok.size(), out, 10);
    return r.ec == std::errc() && r.ptr == tok.data() + tok.size();
}

// Reads no further than the first line. With the line break cut off here, the other methods need
// to know only space and tab as blanks, and AtEnd is true after the last field.
CLineReader::CLineReader(std::string_view text) : m_text(text)
{
    const size_t eol = m_text.find_first_of("\r\n");
    if (eol != std::string_view::npos)
        m_text = m_text.substr(0, eol);
}

void CLineReader::SkipBlanks()
{
    while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t'))
        ++m_pos;
}

// An empty view means the line is used up. ParseDec and ParseHex32 both refuse an empty token, so
// a missing field makes Dec or Hex fail without a test of its own.
std::string_view CLineReader::Token()
{
    SkipBlanks();
    const size_t start = m_pos;
    while (m_pos < m_text.size() && m_text[m_pos] != ' ' && m_text[m_pos] != '\t')
        ++m_pos;
    return m_text.substr(start, m_pos - start);
}

bool CLineReader::Dec(int& out) { return ParseDec(Token(), out); }
bool CLineReader::Hex(int& out) { return ParseHex32(Token(), out); }

// There is no escape for a quote: the text ends at the next one. A text longer than maxLength is
// refused, not cut. On failure out is unchanged and the position has moved past blanks only.
bool CLineReader::Quoted(std::string& out, size_t maxLength)
{
    SkipBlanks();
    if (m_pos >= m_text.size() || m_text[m_pos] != '"')
        return false;
    const size_t close = m_text.find('"', m_pos + 1);
    if (close == std::string_view::npos || close - m_pos - 1 > maxLength)
        return false;
    out.assign(m_text.substr(m_pos + 1, close - m_pos - 1));
    m_pos = close + 1;
    return true;
}

bool CLineReader::AtEnd()
{
    SkipBlanks();
    return m_pos >= m_text.size();
}

// The cast to unsigned prints a negative value as two's complement, -1 as ffffffff. Eight digits
// and the terminator fit the buffer easily.
std::string FormatHex(int v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x", static_cast<unsigned>(v));
    return buf;
}

}  // namespace millpath

using namespace millpath;

// The class of a vertex fixes its kind, so changing kind means making a new object here. centre
// and cw matter for the two arc kinds alone. An unknown kind gives null, and the caller owns the
// result.
CMPVtx* NewVertexOfKind(int kind, const TPt<int>& p, const TPt<int>& centre, bool cw)
{
    switch (kind) {
    case MP_SEG_PLG:
        return new CMPSegPlg(p);
    case MP_ARC_PLG:
        return new CMPArcPlg(p, centre, cw);
    case MP_SEG:
        return new CMPSeg(p);
    case MP_ARC:
        return new CMPArc(p, centre, cw);
    case MP_EXT:
        return new CMPExt(p);
    case MP_TAB:
        return new CMPTab(p, 0);
    default:
        return nullptr;
    }
}

namespace {

// A copy of v's common fields in a vertex of another kind.
CMPVtx* Rekind(const CMPVtx& v, int kind)
{
    // The result is used without a null test, so kind has to be one that NewVertexOfKind knows.
    // For a vertex that is no arc, the centre passed on is the origin.
    CMPVtx* n = NewVertexOfKind(kind, v.pt, v.GetCentre(), v.IsClockwise());
    n->tabUse = v.tabUse;
    n->tabName = v.tabName;
    n->mark = v.mark;
    n->selMark = v.selMark;
    n->tabPt = v.tabPt;
    n->gapStart = v.gapStart;
    n->gapEnd = v.gapEnd;
    return n;
}

// The static_cast holds only as long as every class that answers IsArc() with true derives from
// CMPArcVtx. Null is the usual way here to ask whether a vertex has a centre and a direction.
CMPArcVtx* AsArc(CMPVtx* v) { return v->IsArc() ? static_cast<CMPArcVtx*>(v) : nullptr; }
const CMPArcVtx* AsArc(const CMPVtx* v) { return v->IsArc() ? static_cast<const CMPArcVtx*>(v) : nullptr; }

TPt<int> ScalePoint(const TPt<int>& p, double sx, double sy)
{
    return TPt<int>(RoundHalfAway(p.x * sx), RoundHalfAway(p.y * sy));
}

// Reflects across the vertical line through axis; axis.y is not used. With axis.x = 100, x = 30
// goes to 170. The doubling is done in 64 bits and the result clamped, since it can leave the int
// range.
TPt<int> MirrorPoint(const TPt<int>& p, const TPt<int>& axis)
{
    const long long x = 2LL * axis.x - p.x;
    return TPt<int>(x > INT_MAX ? INT_MAX : (x < INT_MIN ? INT_MIN : static_cast<int>(x)), p.y);
}

}  // namespace

// The origin is also the answer for a vertex without a centre, so check IsArc() where a real
// centre at (0, 0) has to be told apart.
TPt<int> CMPVtx::GetCentre() const
{
    const CMPArcVtx* a = AsArc(this);
    return a ? a->centre : TPt<int>(0, 0);
}

bool CMPVtx::IsClockwise() const
{
    const CMPArcVtx* a = AsArc(this);
    return a && a->cw != 0;
}

// A vertex that is not a tab reports a name only while tabUse is nonzero; a tabName left without
// that mark is hidden. FindTabDef applies the same condition.
STRID CMPVtx::GetTabName() const { return (IsTab() || tabUse != 0) ? tabName : 0; }

bool CMPVtx::GetLine(const CMPVtx& next, tagMPLine& line) const
{
    if (!IsLine())
        return false;
    line.width = 0;
    line.start = pt;
    line.end = next.pt;
    return true;
}

// The radius is measured from the start point alone. next supplies just the end point, and nothing
// here checks that it lies on the same circle.
bool CMPVtx::GetArc(const CMPVtx& next, tagMPArc& arc) const
{
    const CMPArcVtx* a = AsArc(this);
    if (!a)
        return false;
    arc.start = pt;
    arc.end = next.pt;
    arc.cw = a->cw != 0;
    arc.centre = a->centre;
    arc.radius = MpDistance(pt, a->centre);
    return true;
}

namespace {

// The points a vertex keeps besides its own and its centre: a tab's gap ends, and the tab point
// and gap ends a cut gap left on its vertices. They go wherever the vertex goes; all at the
// origin means there are none, which no move may turn into points.
template <class Move>
void MoveKeptVertexPoints(CMPVtx& v, Move move)
{
    const TPt<int> none;
    if (auto* tab = dynamic_cast<CMPTab*>(&v); tab && !(tab->tabStart == none && tab->tabEnd == none)) {
        tab->tabStart = move(tab->tabStart);
        tab->tabEnd = move(tab->tabEnd);
    }
    if (!(v.tabPt == none && v.gapStart == none && v.gapEnd == none)) {
        v.tabPt = move(v.tabPt);
        v.gapStart = move(v.gapStart);
        v.gapEnd = move(v.gapEnd);
    }
}

}  // namespace

// Each point is shifted by delta first and transformed second. The centre must go through the same
// two steps in the same order as pt, or the arc would lose its shape. A null transform leaves a
// plain shift, and this vertex itself is not changed.
CMPVtx* CMPVtx::CloneMoved(const TPt<int>& delta, const CTransform* transform) const
{
    CMPVtx* n = Clone();
    auto place = [&delta, transform](const TPt<int>& p) {
        const TPt<int> q = AddSat(p, delta);
        return transform ? transform->Apply(q) : q;
    };
    n->pt = place(n->pt);
    MoveKeptVertexPoints(*n, place);
    if (CMPArcVtx* a = AsArc(n)) {
        a->centre = AddSat(a->centre, delta);
        if (transform) {
            a->centre = transform->Apply(a->centre);
            // Mirroring both axes is a half turn: the direction stays.
            if (transform->GetMirrorX() != transform->GetMirrorY())
                a->cw = a->cw ? 0 : 1;
        }
    }
    return n;
}

// Compares geometry only: two tabs at the same point are equal even if their names or gap ends
// differ. Centre and direction count for arcs.
bool CMPVtx::IsEqual(const CMPVtx& other) const
{
    if (GetKind() != other.GetKind() || pt != other.pt)
        return false;
    if (IsArc())
        return GetCentre() == other.GetCentre() && IsClockwise() == other.IsClockwise();
    return true;
}

void CMPVtx::Offset(const TPt<int>& d)
{
    pt = AddSat(pt, d);
    MoveKeptVertexPoints(*this, [&d](const TPt<int>& p) { return AddSat(p, d); });
    if (CMPArcVtx* a = AsArc(this))
        a->centre = AddSat(a->centre, d);
}

void CMPVtx::Scale(double sx, double sy)
{
    pt = ScalePoint(pt, sx, sy);
    MoveKeptVertexPoints(*this, [sx, sy](const TPt<int>& p) { return ScalePoint(p, sx, sy); });
    if (CMPArcVtx* a = AsArc(this))
        a->centre = ScalePoint(a->centre, sx, sy);
}

void CMPVtx::Rotate(int angle, const TPt<int>& centre)
{
    pt = RotatePointAbout(pt, centre, angle);
    MoveKeptVertexPoints(*this, [&centre, angle](const TPt<int>& p) { return RotatePointAbout(p, centre, angle); });
    if (CMPArcVtx* a = AsArc(this))
        a->centre = RotatePointAbout(a->centre, centre, angle);
}

void CMPVtx::Mirror(const TPt<int>& axis)
{
    pt = MirrorPoint(pt, axis);
    MoveKeptVertexPoints(*this, [&axis](const TPt<int>& p) { return MirrorPoint(p, axis); });
    if (CMPArcVtx* a = AsArc(this)) {
        a->centre = MirrorPoint(a->centre, axis);
        // Only x is reflected, which turns the sense of rotation round. With the old direction the
        // arc would run along the other part of its circle.
        a->cw = a->cw ? 0 : 1;
    }
}

// Adds (dx, dy) to every point written, so ReadText gives back the shifted vertex. With pt = (255,
// 0) and an offset of (1, -1) the coordinates become 100 and ffffffff.
std::string CMPVtx::WriteText(int dx, int dy) const
{
    // Wrapping sums: the file holds 32-bit two's complement.
    auto wrap = [](int a, int b) { return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); };
    std::string s = std::to_string(GetKind()) + " " + FormatHex(wrap(pt.x, dx)) + " " + FormatHex(wrap(pt.y, dy));
    if (const CMPArcVtx* a = AsArc(this)) {
        s +=
            " " + FormatHex(wrap(a->centre.x, dx)) + " " + FormatHex(wrap(a->centre.y, dy)) + " " + (a->cw ? "1" : "0");
    } else if (IsTab()) {
        const CMPTab* t = static_cast<const CMPTab*>(this);
        const char* name = tabName ? StringPtr(tabName) : "";
        s += " \"" + std::string(name ? name : "") + "\" " + FormatHex(wrap(t->tabStart.x, dx)) + " " +
            FormatHex(wrap(t->tabStart.y, dy)) + " " + FormatHex(wrap(t->tabEnd.x, dx)) + " " +
            FormatHex(wrap(t->tabEnd.y, dy)) + " ";
    }
    s += "\n";
    return s;
}

// The vertex must already be of the kind the line names; another kind is refused. Fields go into
// locals and are stored once the last needed one has been read, so a bad line leaves the vertex as
// it was. Text after that field is not looked at.
bool CMPVtx::ReadText(std::string_view text)
{
    CLineReader r(text);
    int kind = 0;
    TPt<int> p;
    if (!r.Dec(kind) || kind != GetKind() || !r.Hex(p.x) || !r.Hex(p.y))
        return false;
    if (CMPArcVtx* a = AsArc(this)) {
        TPt<int> c;
        int cw = 0;
        if (!r.Hex(c.x) || !r.Hex(c.y) || !r.Dec(cw))
            return false;
        a->centre = c;
        a->cw = cw != 0 ? 1 : 0;
    } else if (IsTab()) {
        std::string name;
        TPt<int> ts, te;
        if (!r.Quoted(name, 199) || !r.Hex(ts.x) || !r.Hex(ts.y) || !r.Hex(te.x) || !r.Hex(te.y))
            return false;
        CMPTab* t = static_cast<CMPTab*>(this);
        // An empty name is kept as id 0, which WriteText turns back into an empty pair of quotes.
        tabName = name.empty() ? 0 : StringId(name);
        t->tabStart = ts;
        t->tabEnd = te;
    }
    pt = p;
    return true;
}

// Covers the vertex itself, not the segment that leaves it; GetSegmentExtents does that. A tab's
// box depends on its definition, looked up by name, so the answer can change when the definition
// does.
TRct<int> CMPVtx::GetExtents(const CLayerTable* design) const
{
    TRct<int> r(pt.x, pt.y, pt.x, pt.y);
    if (!IsTab()) {
        r.Inflate(5);
        return r;
    }
    const CMillTab* def = FindTabDef(design);
    // A tab whose definition cannot be found still gets a box, with a fixed margin round its
    // point.
    if (!def) {
        r.Inflate(127000);
        return r;
    }
    if (!def->SizeVariable)
        return def->Footprint(pt);
    const CMPTab* t = static_cast<const CMPTab*>(this);
    TRct<int> span(pt.x, pt.y, pt.x, pt.y);
    // A tab of variable size spans its gap ends, together with its own point. Both ends at the
    // origin mean that no gap is recorded, and the point alone is used. Normalize is needed
    // because the ends may come in any order.
    if (!(t->tabStart == TPt<int>() && t->tabEnd == TPt<int>())) {
        span = TRct<int>(t->tabStart, t->tabEnd);
        span.Normalize();
        span.Union(pt);
    }
    span.Inflate(119380);
    return span;
}

// An arc can bulge beyond both its end points, so the two corners are not enough for it. Unlike
// GetExtents, the straight case adds no margin: a horizontal segment gives a box of no height.
TRct<int> CMPVtx::GetSegmentExtents(const CMPVtx& next) const
{
    if (const CMPArcVtx* a = AsArc(this))
        return ArcExtents(pt, a->centre, next.pt, MpDistance(pt, a->centre), a->cw != 0);
    TRct<int> r(pt, next.pt);
    r.Normalize();
    return r;
}

// Null means the vertex is a plunge already and nothing has to be replaced. Otherwise the caller
// gets a new vertex with the tab fields and marks carried over.
CMPVtx* CMPVtx::MakePlunge() const
{
    if (IsPlunge())
        return nullptr;
    return Rekind(*this, IsArc() ? MP_ARC_PLG : MP_SEG_PLG);
}

CMPVtx* CMPVtx::MakeCut() const
{
    if (GetKind() == MP_SEG_PLG)
        return Rekind(*this, MP_SEG);
    if (GetKind() == MP_ARC_PLG)
        return Rekind(*this, MP_ARC);
    return nullptr;
}

// Gives the vertex for the same stretch walked backwards: it starts at next.pt, and an arc keeps
// its centre but turns the other way. A stretch from A to B becomes a vertex at B.
CMPVtx* CMPVtx::MakeReversed(const CMPVtx& next) const
{
    if (IsTab())
        return Clone();
    if (IsEnd())
        return new CMPExt(next.pt);
    // The stretch that ran into the end vertex comes first in the reversed path, so it becomes the
    // plunge.
    const bool plunge = next.IsEnd();
    if (const CMPArcVtx* a = AsArc(this)) {
        if (plunge)
            return new CMPArcPlg(next.pt, a->centre, a->cw == 0);
        return new CMPArc(next.pt, a->centre, a->cw == 0);
    }
    if (plunge)
        return new CMPSegPlg(next.pt);
    return new CMPSeg(next.pt);
}

bool CMPVtx::HitsSegment(const TPt<int>& p, const CMPVtx& next) const
{
    if (IsLine() || IsArc())
        return HitsPoint(p, next.pt);
    return PointDistance(p, pt) < 2.0;
}

// A hit is a distance strictly below 2.0 database units. The nearest point n is required by the
// distance functions and dropped here. Kinds without a segment are tested against their own point.
bool CMPVtx::HitsPoint(const TPt<int>& p, const TPt<int>& end) const
{
    TPt<int> n;
    if (IsLine())
        return PointToSegmentDistance(p, pt, end, n) < 2.0;
    if (const CMPArcVtx* a = AsArc(this))
        return PointToArcDistance(p, pt, a->centre, end, a->cw != 0, n) < 2.0;
    return PointDistance(p, pt) < 2.0;
}

// For an arc, 1 is left, 2 is right and 0 is exactly on the circle. With the centre at (0, 0) and
// pt = (10, 0), the point (3, 0) is inside: 1 for a counter-clockwise arc, 2 for a clockwise one.
int CMPVtx::SideOf(const TPt<int>& p, const CMPVtx& next) const
{
    if (const CMPArcVtx* a = AsArc(this)) {
        // Left of a counter-clockwise arc is inside its circle.
        const double r = PointDistance(pt, a->centre);
        const double d = PointDistance(p, a->centre);
        if (d == r)
            return 0;
        const bool inside = d < r;
        return (inside != (a->cw != 0)) ? 1 : 2;
    }
    return SideOfLine(pt, next.pt, p);
}

int CMPVtx::GetSegmentLength(const TPt<int>& end) const
{
    if (const CMPArcVtx* a = AsArc(this))
        return ArcLength(pt, a->centre, end, a->cw != 0);
    return MpDistance(pt, end);
}

// A null design falls back to the table from GetLayerTable(). Callers must expect null: for a
// vertex without tab use, without a name, without a table, or whose name is not in the table.
const CMillTab* CMPVtx::FindTabDef(const CLayerTable* design) const
{
    if (!IsTab() && tabUse == 0)
        return nullptr;
    if (!tabName)
        return nullptr;
    const CLayerTable* table = design ? design : GetLayerTable();
    return table ? table->FindMillTab(tabName) : nullptr;
}

const char* CMPVtx::GetKindName() const
{
    // Indexed by kind, so the order has to follow the MP_ constants.
    static const char* const names[] = {"SegPlg", "ArcPlg", "Seg", "Arc", "Ext", "Tab"};
    const int k = GetKind();
    return (k >= 0 && k <= MP_TAB) ? names[k] : "";
}

int CMPVtx::IntersectCircle(const CMPVtx& next, const TPt<int>& centre, int radius, TPt<int>& p1, TPt<int>& p2) const
{
    if (IsLine())
        return SegmentCircleIntersection(pt, next.pt, centre, radius, p1, p2);
    if (const CMPArcVtx* a = AsArc(this))
        return ArcCircleIntersection(pt, a->centre, next.pt, a->cw != 0, centre, radius, p1, p2);
    return 0;
}

// A straight segment gives at most one point and leaves p2 untouched; an arc can give two. Read
// only as many points as the returned count.
int CMPVtx::IntersectSegment(const CMPVtx& next, const TPt<int>& a, const TPt<int>& b, TPt<int>& p1, TPt<int>& p2) const
{
    if (IsLine())
        return SegmentIntersection(pt, next.pt, a, b, p1) ? 1 : 0;
    if (const CMPArcVtx* arc = AsArc(this))
        return SegmentArcIntersection(a, b, pt, arc->centre, next.pt, arc->cw != 0, p1, p2);
    return 0;
}

// from decides the shape, and to supplies only its point. With one vertex missing, the distance is
// to the other one. With both missing the result is INT_MAX, which loses any search for a minimum,
// and nearest is not set.
int DistanceToSegment(const TPt<int>& p, const CMPVtx* from, const CMPVtx* to, TPt<int>& nearest)
{
    if (from && to) {
        double d = 0.0;
        if (from->IsArc())
            d = PointToArcDistance(p, from->pt, from->GetCentre(), to->pt, from->IsClockwise(), nearest);
        else
            d = PointToSegmentDistance(p, from->pt, to->pt, nearest);
        return RoundHalfAway(d);
    }
    if (from || to) {
        nearest = from ? from->pt : to->pt;
        return PointDistanceTrunc(p, nearest);
    }
    return INT_MAX;
}
