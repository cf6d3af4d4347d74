// HATCH boundaries: paths of edges or bulged polylines, chained end to start; their edges added
// to a polygon-library contour, elliptic arcs as circular arcs to 100 units and splines as about
// 1,000 straight steps.
#include <algorithm>
#include <cmath>

#include "geom/DoublePoint.h"
#include "io/dxf/read/DxfReader.h"
#include "libs/polygon/ZandroGeom.h"
#include "libs/polygon/ZandroPEdgeList.h"

namespace {

double HatchDist(const TPt<double>& a, const TPt<double>& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

bool HatchConvert(IDxfConversion& conv, const TPt<double>& p, double z, CZandroPt& out)
{
    return conv.ConvertPoint(p.x, p.y, z, out);
}

// The list is given both ends for its first edge only; a later edge gives just its end and carries
// on from where the list stopped. Edges therefore have to be added in chain order, and from is not
// used once the list has an edge.
void HatchAddLine(CZandroPEdgeList& list, const CZandroPt& from, const CZandroPt& to)
{
    if (list.NumEdges() == 0)
        list.Add1stEdge(from, to, false, false, nullptr);
    else
        list.AddEdge(to, false, false, nullptr);
}

// Angle of a vector in thousandths of a degree, 0 to 360000.
int VectorAngle(double x, double y)
{
    // Works on absolute values, cuts off the fraction and then places the result by quadrant. For
    // (-1, 1) theta is about 45000 and the answer 135000; for (1, -1) it is 315000. A value that
    // is not finite counts as 0.
    const double t = std::atan2(std::fabs(y), std::fabs(x)) * 180000.0 / kDPi;
    const int theta = std::isfinite(t) ? static_cast<int>(t) : 0;
    if (x >= 0 && y >= 0)
        return theta;
    if (x < 0 && y >= 0)
        return 180000 - theta;
    if (x < 0)
        return 180000 + theta;
    return 360000 - theta;
}

// Types outside 1 to 4 give null, which callers must test before they use the edge.
std::unique_ptr<CDXFHatchBoundaryEdge> NewEdge(int type)
{
    switch (type) {
    case 1: return std::make_unique<CDXFHatchBoundaryLineEdge>();
    case 2: return std::make_unique<CDXFHatchBoundaryArcEdge>();
    case 3: return std::make_unique<CDXFHatchBoundaryEllArcEdge>();
    case 4: return std::make_unique<CDXFHatchBoundarySplineEdge>();
    default: return nullptr;
    }
}

// Reads edge codes until one the edge does not know, which is left for the caller.
template <class F>
bool ReadEdgeCodes(CDXFReader& r, F own)
{
    // own answers 1 for a code it took, 0 for one it does not know and -1 when the value could not
    // be read. Failing to get another code ends the edge as a success, so input that stops here
    // still leaves a usable edge.
    int code = 0;
    while (r.GetInt(code)) {
        const int done = own(code);
        if (done == 0) {
            r.UngetLine();
            return true;
        }
        if (done < 0)
            return false;
    }
    return true;
}

int EdgeD(CDXFReader& r, double& v)
{
    return r.GetDouble(v) ? 1 : -1;
}

}  // namespace

// ---- hatch

bool CDXFReader::ReadHatch(CDXFBlock& container)
{
    // Filled here and moved into the container only at the end, so a value that fails to read
    // leaves no half-filled hatch behind.
    CDXFHatch h;
    int code = 0;
    while (GetInt(code)) {
        if (code == 0) {
            // The 0 opens the next entity, so it goes back for the caller to read.
            UngetLine();
            break;
        }
        // Above 0 the code was a common one and its value has been taken, 0 leaves it to the
        // switch below, and below 0 reading failed.
        int done = ReadCommonCode(code, h);
        if (done == 0) {
            bool ok = true;
            switch (code) {
            case 2: ok = GetLine(&h.m_pattern); break;
            case 10: ok = GetDouble(h.m_elevation.x); break;
            case 20: ok = GetDouble(h.m_elevation.y); break;
            case 30: ok = GetDouble(h.m_elevation.z); break;
            case 41: ok = GetDouble(h.m_patternScale); break;
            case 47: ok = GetDouble(h.m_pixelSize); break;
            case 52: ok = GetDouble(h.m_patternAngle); break;
            case 70: ok = GetInt(h.m_solid); break;
            case 71: ok = GetInt(h.m_associative); break;
            case 75: ok = GetInt(h.m_style); break;
            case 76: ok = GetInt(h.m_patternType); break;
            case 77: ok = GetInt(h.m_patternDouble); break;
            case 78: ok = GetInt(h.m_defLines); break;
            case 91: ok = GetInt(h.m_pathCount); break;
            case 98: ok = GetInt(h.m_seedCount); break;
            case 210: ok = GetDouble(h.m_extrusion.x); break;
            case 220: ok = GetDouble(h.m_extrusion.y); break;
            case 230: ok = GetDouble(h.m_extrusion.z); break;
            // Each 92 opens a path. ReadBoundary then consumes codes up to the first it does not
            // know. Its result is not looked at: the path is kept with the edges it got.
            case 92: {
                auto path = std::make_unique<CDXFHatchBoundary>();
                ok = GetInt(path->m_typeFlags);
                if (ok) {
                    path->ReadBoundary(*this);
                    h.AddBoundary(std::move(path));
                }
                break;
            }
            case 72: {
                int type = 0;
                ok = GetInt(type);
                // The edge is read although it is thrown away, to use up its 10 and 20 codes; left
                // in the input they would overwrite m_elevation.
                if (auto edge = NewEdge(type); ok && edge)
                    edge->ReadEdge(*this);  // outside a path: read and dropped
                break;
            }
            // The value of an unknown code still has to be read, or it would be taken for the next
            // code.
            default: ok = GetLine();
            }
            done = ok ? 1 : -1;
        }
        if (done < 0)
            return false;
    }
    container.m_entities.push_back(std::make_unique<CDXFHatch>(std::move(h)));
    return true;
}

// ---- boundary paths

bool CDXFHatchBoundary::ReadBoundary(CDXFReader& r)
{
    // The first edge is held back here, since the way it should run is known only once the second
    // has been read. The ways out of an edge path call finish, so a path with a single edge still
    // gets it.
    std::unique_ptr<CDXFHatchBoundaryEdge> waiting;
    const auto finish = [&] {
        if (waiting)
            m_edges.push_back(std::move(waiting));
    };
    int code = 0;
    while (r.GetInt(code)) {
        const int common = r.ReadCommonCode(code, *this);
        if (common < 0) {
            finish();
            return false;
        }
        if (common > 0)
            continue;
        bool ok = true;
        // The same code means different things in the two kinds of path: 72 is the bulge flag in a
        // polyline but the type of a new edge otherwise.
        if (IsPolylinePath()) {
            switch (code) {
            case 10:
                // ReadPolylineVertices expects to meet the first 10 itself.
                r.UngetLine();
                ok = ReadPolylineVertices(r);
                break;
            case 72: {
                int v = 0;
                ok = r.GetInt(v);
                m_hasBulge = v == 1;
                break;
            }
            case 73: {
                int v = 0;
                ok = r.GetInt(v);
                m_closed = v == 1;
                break;
            }
            case 93: ok = r.GetInt(m_vertexCount); break;
            case 97: ok = r.GetInt(m_sourceCount); break;
            default:
                r.UngetLine();
                return true;
            }
        } else {
            switch (code) {
            case 93: ok = r.GetInt(m_edgeCount); break;
            case 97: ok = r.GetInt(m_sourceCount); break;
            case 72: {
                int type = 0;
                ok = r.GetInt(type);
                std::unique_ptr<CDXFHatchBoundaryEdge> edge = ok ? NewEdge(type) : nullptr;
                if (!edge)
                    break;
                edge->ReadEdge(r);
                // The chain has a direction by now, so the new edge is turned when its end lies
                // nearer the chain's end than its start does. A tie keeps it as read.
                if (!m_edges.empty()) {
                    const TPt<double> e = m_edges.back()->GetEnd();
                    if (HatchDist(edge->GetEnd(), e) < HatchDist(edge->GetStart(), e))
                        edge->Reverse();
                    m_edges.push_back(std::move(edge));
                } else if (waiting) {
                    double d = HatchDist(waiting->GetStart(), edge->GetStart());
                    double g = HatchDist(waiting->GetStart(), edge->GetEnd());
                    double m = HatchDist(waiting->GetEnd(), edge->GetStart());
                    double u = HatchDist(waiting->GetEnd(), edge->GetEnd());
                    // d and g measure from the held edge's start, m and u from its end. If the
                    // start is nearer, the held edge is turned and the pairs are swapped, so that
                    // m and u again measure from its end. Held (0,0) to (1,0) and new (0,0) to
                    // (0,1) give d 0, g 1, m 1 and u 1.41: the held edge is turned, m becomes 0
                    // and u 1, and the new edge stays as it is.
                    if (std::min(m, u) > std::min(d, g)) {
                        waiting->Reverse();
                        std::swap(d, m);
                        std::swap(g, u);
                    }
                    if (u < m)
                        edge->Reverse();
                    m_edges.push_back(std::move(waiting));
                    m_edges.push_back(std::move(edge));
                } else {
                    waiting = std::move(edge);
                }
                break;
            }
            default:
                // The code belongs to the hatch, for instance the 92 of a following path.
                r.UngetLine();
                finish();
                return true;
            }
        }
        if (!ok) {
            finish();
            return false;
        }
    }
    finish();
    return true;
}

// Collects the points first and makes the edges afterwards, because a bulge follows its point and
// belongs to the edge that leaves it. An unreadable value gives false, but the points read before
// it still become edges.
bool CDXFHatchBoundary::ReadPolylineVertices(CDXFReader& r)
{
    std::vector<TPt<double>> points;
    std::vector<double> bulges;
    int code = 0;
    bool ok = true;
    while (r.GetInt(code)) {
        double v = 0;
        if (code == 10) {
            if (!r.GetDouble(v)) {
                ok = false;
                break;
            }
            points.emplace_back(v, 0);
            bulges.push_back(0);
        } else if (code == 20 || code == 42) {
            if (!r.GetDouble(v)) {
                ok = false;
                break;
            }
            // back() needs an element, so a y or a bulge that comes before any x starts a point at
            // 0, 0.
            if (points.empty()) {
                points.emplace_back(0, 0);
                bulges.push_back(0);
            }
            (code == 20 ? points.back().y : bulges.back()) = v;
        } else {
            r.UngetLine();
            break;
        }
    }
    // Written as i + 1 < size because size is unsigned: size - 1 would wrap round when there are
    // no points.
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        AddBulgeEdge(points[i], points[i + 1], bulges[i]);
    // Closes the path whatever m_closed says, using the last point's bulge. Points (0,0), (4,0),
    // (4,3) give two edges here above and a third back to (0,0). If the file repeats (0,0) at the
    // end, the path is already closed and nothing is added. The comparison is exact.
    if (points.size() >= 2 && (points.back().x != points.front().x || points.back().y != points.front().y))
        AddBulgeEdge(points.back(), points.front(), bulges.back());
    return ok;
}

// A bulge of 0 is a straight line and a negative one a clockwise arc. The arc gets its ends,
// centre and direction but no radius or angles; ComputeEndPoints must not be run on it, as it
// would overwrite the ends from values that were never set.
void CDXFHatchBoundary::AddBulgeEdge(const TPt<double>& from, const TPt<double>& to, double bulge)
{
    if (bulge == 0) {
        auto e = std::make_unique<CDXFHatchBoundaryLineEdge>();
        e->m_start = from;
        e->m_end = to;
        m_edges.push_back(std::move(e));
        return;
    }
    auto e = std::make_unique<CDXFHatchBoundaryArcEdge>();
    e->m_startPt = from;
    e->m_endPt = to;
    e->m_clockwise = bulge < 0;
    tagDPOINT p1{from.x, from.y}, p2{to.x, to.y}, c;
    double b = bulge;
    BulgeArcCentre(p1, p2, b, c);
    e->m_cx = c.x;
    e->m_cy = c.y;
    m_edges.push_back(std::move(e));
}

// ---- line edge

bool CDXFHatchBoundaryLineEdge::ReadEdge(CDXFReader& r)
{
    return ReadEdgeCodes(r, [&](int code) {
        switch (code) {
        case 10: return EdgeD(r, m_start.x);
        case 20: return EdgeD(r, m_start.y);
        case 11: return EdgeD(r, m_end.x);
        case 21: return EdgeD(r, m_end.y);
        default: return 0;
        }
    });
}

void CDXFHatchBoundaryLineEdge::Reverse()
{
    std::swap(m_start, m_end);
}

// Both ends are converted before the list is touched, so an edge that cannot be converted adds
// nothing.
void CDXFHatchBoundaryLineEdge::AddToEdgeList(CZandroPEdgeList& list, double z, IDxfConversion& conv) const
{
    CZandroPt a, b;
    if (!HatchConvert(conv, m_start, z, a) || !HatchConvert(conv, m_end, z, b))
        return;
    HatchAddLine(list, a, b);
}

// ---- circular arc edge

bool CDXFHatchBoundaryArcEdge::ReadEdge(CDXFReader& r)
{
    double start = 0, end = 0;
    const bool ok = ReadEdgeCodes(r, [&](int code) {
        switch (code) {
        case 10: return EdgeD(r, m_cx);
        case 20: return EdgeD(r, m_cy);
        case 40: return EdgeD(r, m_radius);
        case 50: {
            const int d = EdgeD(r, start);
            m_startAngle = DegreesToRadians(start);
            return d;
        }
        case 51: {
            const int d = EdgeD(r, end);
            m_endAngle = DegreesToRadians(end);
            return d;
        }
        case 73: {
            int v = 0;
            if (!r.GetInt(v))
                return -1;
            m_clockwise = v == 0;
            return 1;
        }
        default: return 0;
        }
    });
    // Waits until the loop is over, since 73 may come after 50 and 51. Angles of a clockwise arc
    // are counted the other way round, so 90 degrees turns into 270.
    if (m_clockwise) {
        m_startAngle = 6.283185307179586 - m_startAngle;
        m_endAngle = 6.283185307179586 - m_endAngle;
    }
    ComputeEndPoints();
    return ok;
}

// Reads the centre, the radius and the final angles, so in ReadEdge it has to come after the
// clockwise change.
void CDXFHatchBoundaryArcEdge::ComputeEndPoints()
{
    m_startPt = {m_cx + m_radius * std::cos(m_startAngle), m_cy + m_radius * std::sin(m_startAngle)};
    m_endPt = {m_cx + m_radius * std::cos(m_endAngle), m_cy + m_radius * std::sin(m_endAngle)};
}

// Ends, angles and direction have to change together; with the direction left as it was, the arc
// would cover the other part of its circle.
void CDXFHatchBoundaryArcEdge::Reverse()
{
    std::swap(m_startPt, m_endPt);
    std::swap(m_startAngle, m_endAngle);
    m_clockwise = !m_clockwise;
}

bool CDXFHatchBoundaryArcEdge::IsFullCircle() const
{
    if (m_startAngle == m_endAngle)
        return true;
    return (m_startAngle == 0 && m_endAngle == 6.28318530717958) || (m_endAngle == 0 && m_startAngle == 6.28318530717958);
}

// Needs only the ends, the centre and the direction, which is why arcs made from bulges can go
// through here without a radius.
void CDXFHatchBoundaryArcEdge::AddToEdgeList(CZandroPEdgeList& list, double z, IDxfConversion& conv) const
{
    CZandroPt a, b, c;
    if (!HatchConvert(conv, m_startPt, z, a) || !HatchConvert(conv, m_endPt, z, b) ||
        !HatchConvert(conv, {m_cx, m_cy}, z, c))
        return;
    if (list.NumEdges() == 0)
        list.Add1stEdge(a, b, true, m_clockwise, &c);
    else
        list.AddEdge(b, true, m_clockwise, &c);
}

// ---- elliptic arc edge

bool CDXFHatchBoundaryEllArcEdge::ReadEdge(CDXFReader& r)
{
    // The loop only fills fields. The ends are worked out after it, because PointAt needs the
    // centre, axis, ratio and direction, which may come in a different order.
    const bool ok = ReadEdgeCodes(r, [&](int code) {
        switch (code) {
        case 10: return EdgeD(r, m_cx);
        case 20: return EdgeD(r, m_cy);
        case 11: return EdgeD(r, m_major.x);
        case 21: return EdgeD(r, m_major.y);
        case 40: return EdgeD(r, m_ratio);
        case 50: return EdgeD(r, m_startAngle);
        case 51: return EdgeD(r, m_endAngle);
        case 73: {
            int v = 0;
            if (!r.GetInt(v))
                return -1;
            m_clockwise = v == 0;
            return 1;
        }
        default: return 0;
        }
    });
    // The ends, for chaining.
    m_startPt = PointAt(m_startAngle * kDPi / 180);
    m_endPt = PointAt(m_endAngle * kDPi / 180);
    return ok;
}

void CDXFHatchBoundaryEllArcEdge::Reverse()
{
    std::swap(m_startPt, m_endPt);
    std::swap(m_startAngle, m_endAngle);
    m_clockwise = !m_clockwise;
}

// u is the angle seen from the centre, in radians from the major axis, not the usual ellipse
// parameter. The distance r comes from the polar form of the ellipse. With a 2 and b 1, u = 0
// gives r 2, 90 degrees gives 1 and 45 degrees gives sqrt(4 / 2.5), about 1.26. The point is then
// turned by the axis angle and moved to the centre. If den is 0, r is 0 and the centre comes back.
TPt<double> CDXFHatchBoundaryEllArcEdge::PointAt(double u) const
{
    const double a = std::sqrt(m_major.x * m_major.x + m_major.y * m_major.y);
    const double b = a * m_ratio;
    const double w = m_clockwise ? -u : u;
    const double s = std::sin(w), c = std::cos(w);
    const double den = a * a * s * s + b * b * c * c;
    const double r = den > 0 ? std::sqrt(a * a * b * b / den) : 0;
    TPt<double> p(r * c, r * s);
    p.Rotate(VectorAngle(m_major.x, m_major.y));
    return {p.x + m_cx, p.y + m_cy};
}

void CDXFHatchBoundaryEllArcEdge::AddToEdgeList(CZandroPEdgeList& list, double z, IDxfConversion& conv) const
{
    double a = m_startAngle, b = m_endAngle;
    // An infinite angle or NaN cannot be brought into one turn, so such an edge adds nothing.
    if (!std::isfinite(a) || !std::isfinite(b))
        return;
    // Takes off or adds at most one turn: 400 becomes 40 and -30 becomes 330. Exactly 360 stays,
    // so 0 to 360 remains a whole turn and does not shrink to nothing.
    if (a > 360)
        a -= 360;
    else if (a < 0)
        a += 360;
    if (b > 360)
        b -= 360;
    else if (b < 0)
        b += 360;
    // The sweep has to run upwards for the halving in AddArcs. From 350 to 20 becomes 350 to 380,
    // with its middle at 365.
    if (a > b)
        b += 360;
    const double s = a * kDPi / 180, t = b * kDPi / 180;
    // Shared by the whole recursion, so the limit is logged once per edge however many pieces hit
    // it.
    bool capped = false;
    AddArcs(list, z, conv, s, (s + t) / 2, t, 0, capped);
    if (capped)
        conv.Log("Elliptic arc edge: approximation depth limit reached; coarser arcs kept");
}

// Puts one circular arc through the points at t0, t1 and t2 and tests it halfway along each half.
// If either test point is too far off, the halves are done in turn, first t0 to t1 and then t1 to
// t2. That order matters, as the list continues from its last point. A piece whose points cannot
// be converted adds nothing.
void CDXFHatchBoundaryEllArcEdge::AddArcs(CZandroPEdgeList& list, double z, IDxfConversion& conv, double t0,
                                          double t1, double t2, int depth, bool& capped) const
{
    CZandroPt p0, p1, p2;
    if (!HatchConvert(conv, PointAt(t0), z, p0) || !HatchConvert(conv, PointAt(t1), z, p1) ||
        !HatchConvert(conv, PointAt(t2), z, p2))
        return;
    CZandroPt c;
    int radius = 0;
    bool cw = false;
    const bool circle = Arc3Pt(p0, p1, p2, c, radius, cw);
    // With a circle, the error is the difference between the distance to its centre and its
    // radius; without one, it is the distance to the chord of that half. A test point that cannot
    // be converted counts as close enough and causes no split.
    const auto off = [&](double tq, const CZandroPt& a, const CZandroPt& b) {
        CZandroPt q;
        if (!HatchConvert(conv, PointAt(tq), z, q))
            return false;
        if (circle)
            return std::fabs(q.DDist(c) - radius) > 100;
        CZandroPt closest;
        return std::round(PtDDSeg(q, a, b, closest)) > 100;
    };
    if (off((t0 + t1) / 2, p0, p1) || off((t1 + t2) / 2, p1, p2)) {
        if (depth < kMaxDepth) {
            AddArcs(list, z, conv, t0, (t0 + t1) / 2, t1, depth + 1, capped);
            AddArcs(list, z, conv, t1, (t1 + t2) / 2, t2, depth + 1, capped);
            return;
        }
        // At the depth limit the arc is still added below, coarse as it is, so the contour gets no
        // gap.
        capped = true;
    }
    // Without a circle the piece goes in as a straight edge and has no centre to pass.
    if (list.NumEdges() == 0)
        list.Add1stEdge(p0, p2, circle, cw, circle ? &c : nullptr);
    else
        list.AddEdge(p2, circle, cw, circle ? &c : nullptr);
}

// ---- spline edge

bool CDXFHatchBoundarySplineEdge::ReadEdge(CDXFReader& r)
{
    // An x waits here until its y arrives, and only the y adds a control point.
    double heldX = 0;
    return ReadEdgeCodes(r, [&](int code) {
        double v = 0;
        int i = 0;
        switch (code) {
        case 94: return r.GetInt(m_degree) ? 1 : -1;
        case 95: return r.GetInt(m_knotCount) ? 1 : -1;
        case 96: return r.GetInt(m_controlCount) ? 1 : -1;
        case 40:
            if (!r.GetDouble(v))
                return -1;
            m_knots.push_back(v);
            return 1;
        case 10: return EdgeD(r, heldX);
        case 20:
            if (!r.GetDouble(v))
                return -1;
            m_controls.emplace_back(heldX, v);
            return 1;
        case 42:
            if (!r.GetDouble(v))
                return -1;
            m_weights.push_back(v);
            return 1;
        case 73:
            if (!r.GetInt(i))
                return -1;
            m_rational = i == 1;
            return 1;
        case 74:
            if (!r.GetInt(i))
                return -1;
            m_periodic = i == 1;
            return 1;
        default: return 0;
        }
    });
}

void CDXFHatchBoundarySplineEdge::AddToEdgeList(CZandroPEdgeList& list, double z, IDxfConversion& conv) const
{
    Flatten(list, z, conv);
}

// ---- splines

std::string CDXFSplineBase::CheckEvaluable() const
{
    // Comes first because the next test casts the degree to an unsigned type, where a negative one
    // would become huge.
    if (m_degree < 0 || m_degree > kMaxDegree)
        return "degree " + std::to_string(m_degree) + " outside 0 to " + std::to_string(kMaxDegree);
    // The sizes of the lists decide, not the counts read from the file. Four control points of
    // degree 3 need 4 + 3 + 1 = 8 knots.
    if (m_knots.size() != m_controls.size() + static_cast<std::size_t>(m_degree) + 1)
        return std::to_string(m_knots.size()) + " knots for " + std::to_string(m_controls.size()) +
               " control points of degree " + std::to_string(m_degree);
    // Evaluate finds its span by binary search, which needs knots in rising order. Equal
    // neighbours are allowed; NaN is caught first because it would pass the comparison.
    for (std::size_t i = 0; i < m_knots.size(); ++i) {
        if (!std::isfinite(m_knots[i]))
            return "a knot that is no number";
        if (i > 0 && m_knots[i] < m_knots[i - 1])
            return "decreasing knots";
    }
    return {};
}

// Does not check the spline itself: CheckEvaluable must have returned an empty string, as
// FlattenPoints makes sure. Example with knots 0 0 0 1 1 1, degree 2 and v 0.5: span is 2, n goes
// from {1} to {0.5, 0.5} to {0.25, 0.5, 0.25}, and these weigh control points 0, 1 and 2.
TPt<double> CDXFSplineBase::Evaluate(double v) const
{
    const std::vector<double>& k = m_knots;
    const int p = m_degree;
    if (m_controls.empty() || k.empty())
        return {0, 0};
    // Spans are open at their upper end, so none holds the last knot; the curve's end is answered
    // here.
    if (v == k.back())
        return m_controls.back();
    // The one span holding v; the basis functions of degree p that are not 0 there are those of
    // the p + 1 control points before it. The same Cox-de Boor terms as the recursion, each once.
    const int m = static_cast<int>(k.size());
    // upper_bound gives the first knot above v, so the one before it is the last knot not above v.
    // Among equal knots that picks the last, whose span has a length.
    const int span = static_cast<int>(std::upper_bound(k.begin(), k.end(), v) - k.begin()) - 1;
    if (span < 0 || span + 1 >= m || !(k[span] <= v && v < k[span + 1]))
        return {0, 0};
    std::vector<double> n(static_cast<std::size_t>(p) + 2, 0.0);  // n[i - (span - q)] = N(i, q)
    n[0] = 1;                                                       // N(span, 0)
    for (int q = 1; q <= p; ++q) {
        std::vector<double> next(static_cast<std::size_t>(p) + 2, 0.0);
        for (int i = span - q; i <= span; ++i) {
            // Near the ends of the knot list some functions would need knots that do not exist;
            // they stay 0.
            if (i < 0 || i + q + 1 >= m)
                continue;
            // Looks up the previous degree, whose row starts one index later. An index outside
            // that row is a function that is 0 in this span.
            const auto prev = [&](int idx) {
                const int at = idx - (span - q + 1);
                return at < 0 || at > q - 1 ? 0.0 : n[static_cast<std::size_t>(at)];
            };
            double value = 0;
            // Repeated knots make the difference 0; the term then counts as 0 instead of dividing
            // by it.
            const double d1 = k[i + q] - k[i];
            if (d1 != 0)
                value += (v - k[i]) / d1 * prev(i);
            const double d2 = k[i + q + 1] - k[i + 1];
            if (d2 != 0)
                value += (k[i + q + 1] - v) / d2 * prev(i + 1);
            next[static_cast<std::size_t>(i - (span - q))] = value;
        }
        n = std::move(next);
    }
    TPt<double> out(0, 0);
    for (int i = span - p; i <= span; ++i) {
        // With v close to either end of the knots, some of the p + 1 indices may have no control
        // point.
        if (i < 0 || i >= static_cast<int>(m_controls.size()))
            continue;
        const double b = n[static_cast<std::size_t>(i - (span - p))];
        out.x += b * m_controls[static_cast<std::size_t>(i)].x;
        out.y += b * m_controls[static_cast<std::size_t>(i)].y;
    }
    return out;
}

// Gives an empty list for a spline that cannot be evaluated; otherwise at least two points, the
// first and last control points, with evaluated points between them.
std::vector<TPt<double>> CDXFSplineBase::FlattenPoints() const
{
    std::vector<TPt<double>> pts;
    if (m_knots.empty() || m_controls.empty() || !CheckEvaluable().empty())
        return pts;
    const int n = static_cast<int>(m_knots.size());
    // The curve is defined from knot number degree to the one as far from the end. With knots 0 0
    // 0 0 1 1 1 1 and degree 3 these are k[3] = 0 and k[4] = 1, so step is 0.001. CheckEvaluable
    // has made sure both indices exist.
    const double a = m_knots[static_cast<std::size_t>(m_degree)];
    const double b = m_knots[static_cast<std::size_t>(n - m_degree - 1)];
    const double step = (b - a) / 1000;
    pts.push_back(m_controls.front());
    if (step > 0)
        for (int i = 1; i < 1001; ++i) {
            const double v = a + i * step;
            // Rounding decides whether step 1000 falls on b or just below it; b itself is left to
            // the last control point.
            if (!(v < b))
                break;
            pts.push_back(Evaluate(v));
        }
    pts.push_back(m_controls.back());
    return pts;
}

// A spline without knots or control points is passed over silently, while one that fails the check
// is logged with the reason. Points that cannot be converted are dropped and their neighbours
// joined directly.
void CDXFSplineBase::Flatten(CZandroPEdgeList& list, double z, IDxfConversion& conv) const
{
    if (m_knots.empty() || m_controls.empty())
        return;
    if (const std::string why = CheckEvaluable(); !why.empty()) {
        conv.Log("Spline refused: " + why);
        return;
    }
    std::vector<CZandroPt> pts;
    for (const TPt<double>& p : FlattenPoints()) {
        CZandroPt q;
        if (HatchConvert(conv, p, z, q))
            pts.push_back(q);
    }
    // An empty list needs the first two points for its first edge, so the loop starts at the
    // third. Otherwise it starts at point 0, which adds a joining edge if the list ends elsewhere.
    std::size_t from = 0;
    if (list.NumEdges() == 0) {
        if (pts.size() < 2)
            return;
        list.Add1stEdge(pts[0], pts[1], false, false, nullptr);
        from = 2;
    }
    // Compares with the list's own last point, not the previous sample, so a run of points within
    // tolerance adds no tiny edges.
    for (std::size_t i = from; i < pts.size(); ++i)
        if (!pts[i].InTol(list.GetLastPt()))
            list.AddEdge(pts[i], false, false, nullptr);
}
