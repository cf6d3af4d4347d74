// Hatch boundary paths, curve flattening and line types, through a conversion that scales
// drawing units by 10,000 and records draws and log lines.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "core/Session.h"
#include "io/dxf/read/DxfReader.h"
#include "libs/polygon/ZandroPEdgeList.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

std::string CurveDxf(std::initializer_list<const char*> lines)
{
    std::string s;
    for (const char* l : lines)
        s += std::string(l) + "\n";
    return s;
}

class RecordingConversion : public IDxfConversion {
public:
    bool ConvertPoint(double x, double y, double z, CZandroPt& out) override
    {
        // A negative z mirrors x, so a point at x = 2 with z below 0 comes out at -20000. Rounding
        // to the nearest unit keeps products such as 0.3 * 10000 from being cut to the unit below.
        out = CZandroPt(static_cast<int>(std::lround((z < 0 ? -x : x) * 10000)), static_cast<int>(std::lround(y * 10000)));
        return true;
    }
    bool AddDraw(int, const TPt<double>& a, const TPt<double>& b, double, int) override
    {
        // The draw is recorded before the result is decided, so the failing one is in the list
        // too. With failAfter at 2 the first call returns true and the second false. The count
        // runs over the whole list, so clear draws before lowering the limit.
        draws.push_back({a, b});
        return draws.size() < failAfter;
    }
    void Log(const std::string& text) override { log.push_back(text); }

    std::vector<std::pair<TPt<double>, TPt<double>>> draws;
    std::vector<std::string> log;
    std::size_t failAfter = 1u << 30;
};

class DxfCurvesTest : public ::testing::Test {
protected:
    void SetUp() override { pxtest::StartCleanSession(m_dir); }
    void TearDown() override { ResetSession(); }

    // Wraps the body in a file with one HATCH of one path and reads it through the real reader.
    // The result refers to an entity inside m_reader, and the next call reads a new drawing into
    // the same reader, so finish with one hatch before asking for another.
    const CDXFHatch& ReadHatch(std::initializer_list<const char*> body)
    {
        std::string text = CurveDxf({"0", "SECTION", "2", "ENTITIES", "0", "HATCH", "70", "1", "91", "1"});
        text += CurveDxf(body);
        text += CurveDxf({"0", "ENDSEC", "0", "EOF"});
        const std::string path = m_dir / "h.dxf";
        std::ofstream(path, std::ios::binary) << text;
        EXPECT_TRUE(m_reader.Read(path, "t", std::nullopt));
        // Static, so the returned reference stays valid when nothing was read. It has no paths,
        // and the caller's own checks then fail.
        static const CDXFHatch none;
        if (m_reader.ModelSpace().m_entities.empty())
            return none;
        // The reference form of dynamic_cast throws std::bad_cast if the first entity is not a
        // hatch.
        return dynamic_cast<const CDXFHatch&>(*m_reader.ModelSpace().m_entities.at(0));
    }

    pxtest::TempFolder m_dir{"dxfcurves"};
    CDXFReader m_reader;
    RecordingConversion m_conv;
};

TEST_F(DxfCurvesTest, EdgePathIsChainedEndToStart)
{
    // The second line is stored from (0, 5) to (10, 5), but the first ends at (10, 0). Its far end
    // is the nearer one, 5 away against about 11.2, so the edge is turned round to run from (10,
    // 5) to (0, 5). The gap of 5 itself stays.
    const CDXFHatch& h = ReadHatch({"92", "1", "93", "2", "72", "1", "10", "0", "20", "0", "11", "10", "21", "0", "72",
                                    "1", "10", "0", "20", "5", "11", "10", "21", "5", "97", "0", "75", "1"});
    ASSERT_EQ(h.m_paths.size(), 1u);
    const auto& edges = h.m_paths[0]->m_edges;
    ASSERT_EQ(edges.size(), 2u);
    EXPECT_EQ(edges[0]->GetStart(), TPt<double>(0, 0));
    EXPECT_EQ(edges[0]->GetEnd(), TPt<double>(10, 0));
    EXPECT_EQ(edges[1]->GetStart(), TPt<double>(10, 5));
    EXPECT_EQ(edges[1]->GetEnd(), TPt<double>(0, 5));
    EXPECT_EQ(h.m_style, 1);  // the code after the path is the hatch's again

    // A single edge has no neighbour to follow and keeps its stored direction.
    const CDXFHatch& one = ReadHatch({"92", "1", "93", "1", "72", "1", "10", "3", "20", "4", "11", "5", "21", "6"});
    ASSERT_EQ(one.m_paths.at(0)->m_edges.size(), 1u);
    EXPECT_EQ(one.m_paths[0]->m_edges[0]->GetStart(), TPt<double>(3, 4));
}

TEST_F(DxfCurvesTest, PolylinePathEdges)
{
    // Three vertices with the closed flag (73) give three edges, the last one back to (0, 0).
    const CDXFHatch& open = ReadHatch({"92", "2", "72", "0", "73", "1", "93", "3", "10", "0", "20", "0", "10", "10",
                                       "20", "0", "10", "10", "20", "10", "97", "0"});
    ASSERT_EQ(open.m_paths.at(0)->m_edges.size(), 3u);
    EXPECT_EQ(open.m_paths[0]->m_edges[2]->GetEnd(), TPt<double>(0, 0));
    EXPECT_TRUE(open.m_paths[0]->m_closed);
    // Here the last vertex repeats the first. The path is already shut, so four vertices give
    // three edges and no closing edge of zero length.
    const CDXFHatch& shut = ReadHatch({"92", "2", "93", "4", "10", "0", "20", "0", "10", "10", "20", "0", "10", "10",
                                       "20", "10", "10", "0", "20", "0"});
    EXPECT_EQ(shut.m_paths.at(0)->m_edges.size(), 3u);
}

// A bulge is the tangent of a quarter of the arc's angle, so 1 means 180 degrees and the sign
// gives the direction. Over the chord from (0, 0) to (2, 0) that is a circle of radius 1 about (1,
// 0). The second edge is the straight one back to the start.
TEST_F(DxfCurvesTest, BulgeGivesAHalfCircle)
{
    for (const char* bulge : {"1", "-1"}) {
        const CDXFHatch& h = ReadHatch({"92", "2", "72", "1", "93", "2", "10", "0", "20", "0", "42", bulge, "10", "2",
                                        "20", "0"});
        const auto& edges = h.m_paths.at(0)->m_edges;
        ASSERT_EQ(edges.size(), 2u);
        const auto* arc = dynamic_cast<const CDXFHatchBoundaryArcEdge*>(edges[0].get());
        ASSERT_NE(arc, nullptr);
        EXPECT_EQ(arc->m_clockwise, bulge[0] == '-');
        EXPECT_NEAR(arc->m_cx, 1, 1e-12);
        EXPECT_NEAR(arc->m_cy, 0, 1e-12);
        EXPECT_EQ(arc->GetStart(), TPt<double>(0, 0));
        EXPECT_EQ(arc->GetEnd(), TPt<double>(2, 0));
        // Both edges go into one list, in path order, so that they join into a closed outline
        // whose area can be taken.
        CZandroPEdgeList list;
        for (const auto& e : edges)
            e->AddToEdgeList(list, 1, m_conv);
        EXPECT_EQ(list.NumEdges(), 2);
        // Counter-clockwise over the top for 1 (the area is that of the half disc, signed).
        const double half = 3.14159265358979 / 2 * 10000.0 * 10000.0;
        // The sign of the area depends on the direction, so the absolute value is compared: pi / 2
        // times the squared radius of 10000 units, within one percent.
        EXPECT_NEAR(std::fabs(list.Area()), half, half * 0.01);
    }
}

TEST_F(DxfCurvesTest, FullCircleArcEdges)
{
    const struct {
        const char* start;
        const char* end;
        // Equal start and end angles, as in 90 to 90, mean a whole turn and not an empty arc.
        bool full;
    } cases[] = {{"0", "360", true}, {"90", "90", true}, {"0", "180", false}};
    for (const auto& c : cases) {
        const CDXFHatch& h = ReadHatch({"92", "1", "93", "1", "72", "2", "10", "0", "20", "0", "40", "1", "50", c.start,
                                        "51", c.end, "73", "1"});
        const auto& edges = h.m_paths.at(0)->m_edges;
        ASSERT_EQ(edges.size(), 1u);
        EXPECT_EQ(edges[0]->IsFullCircle(), c.full) << c.start << "-" << c.end;
        EXPECT_TRUE(edges[0]->IsArc());
    }
}

// The end angle is smaller than the start, so the sweep has to go on through 360: 20 degrees from
// 350 to 10, not 340 the other way.
TEST_F(DxfCurvesTest, EllipticArcThroughZero)
{
    CDXFHatchBoundaryEllArcEdge e;
    // The major half axis is 2 along x and the ratio makes the minor one 1.
    e.m_major = {2, 0};
    e.m_ratio = 0.5;
    e.m_startAngle = 350;
    e.m_endAngle = 10;
    e.m_clockwise = false;
    CZandroPEdgeList list;
    e.AddToEdgeList(list, 1, m_conv);
    ASSERT_GE(list.NumEdges(), 1);
    // The edge holds its angles in degrees while PointAt takes radians. The comparisons below
    // allow 2 units for rounding.
    const TPt<double> s = e.PointAt(350 * 3.14159265358979 / 180), t = e.PointAt(10 * 3.14159265358979 / 180);
    EXPECT_NEAR(list.GetStartPt().x, s.x * 10000, 2);
    EXPECT_NEAR(list.GetStartPt().y, s.y * 10000, 2);
    EXPECT_NEAR(list.GetLastPt().x, t.x * 10000, 2);
    EXPECT_NEAR(list.GetLastPt().y, t.y * 10000, 2);
    // Its extents stay near the arc's 20 degrees about the x axis.
    EXPECT_GT(list.BBox().MinX(), 18000);
    EXPECT_TRUE(m_conv.log.empty());
}

// An ellipse this large cannot be flattened finely enough before the depth limit ends the halving.
// Each level at most doubles the pieces, which gives the bound of 1 << kMaxDepth. Many branches
// can hit the limit, yet one log line is expected for the whole edge.
TEST_F(DxfCurvesTest, HugeEllipseStopsAtTheDepthLimit)
{
    CDXFHatchBoundaryEllArcEdge e;
    e.m_major = {1e9, 0};
    e.m_ratio = 0.001;
    e.m_startAngle = 0;
    e.m_endAngle = 360;
    e.m_clockwise = false;
    CZandroPEdgeList list;
    e.AddToEdgeList(list, 1, m_conv);
    EXPECT_LE(list.NumEdges(), 1 << CDXFHatchBoundaryEllArcEdge::kMaxDepth);
    ASSERT_EQ(m_conv.log.size(), 1u);
}

TEST_F(DxfCurvesTest, ClampedCubicSpline)
{
    CDXFSpline s;
    s.m_degree = 3;
    // Four equal knots at each end clamp the cubic to its first and last control points. With no
    // inner knots it is a single Bezier piece.
    s.m_knots = {0, 0, 0, 0, 1, 1, 1, 1};
    s.m_controls = {{0, 0}, {1, 1}, {2, 1}, {3, 0}};
    // The weights at 0.5 are 1/8, 3/8, 3/8 and 1/8, so x = 0.375 + 0.75 + 0.375 = 1.5 and y =
    // 0.375 + 0.375 = 0.75.
    const TPt<double> mid = s.Evaluate(0.5);
    EXPECT_NEAR(mid.x, 1.5, 1e-12);
    EXPECT_NEAR(mid.y, 0.75, 1e-12);
    // The end parameter lies on the last knot, where a half-open span search finds no span. It
    // must still give the last control point exactly.
    EXPECT_EQ(s.Evaluate(1), TPt<double>(3, 0));
    const std::vector<TPt<double>> pts = s.FlattenPoints();
    // A thousand steps and the closing point.
    ASSERT_EQ(pts.size(), 1001u);
    EXPECT_EQ(pts.front(), TPt<double>(0, 0));
    EXPECT_EQ(pts.back(), TPt<double>(3, 0));
    CZandroPEdgeList list;
    s.Flatten(list, 1, m_conv);
    EXPECT_GT(list.NumEdges(), 100);
    EXPECT_EQ(list.GetLastPt().x, 30000);
}

// Four controls of degree 3 need 4 + 3 + 1 = 8 knots, and bad has three. steep asks for degree 60
// with the same four controls. falling has the right count, but its knots drop from 1 to 0.5. Each
// must add no edge and log one refusal.
TEST_F(DxfCurvesTest, SplinesThatCannotBeEvaluatedAreRefused)
{
    CDXFSpline bad;
    bad.m_degree = 3;
    bad.m_knots = {0, 0, 1};  // reading knot[n - degree - 1] would go before the array
    bad.m_controls = {{0, 0}, {1, 1}, {2, 1}, {3, 0}};
    CDXFSpline steep = bad;
    steep.m_degree = 60;
    steep.m_knots.assign(64, 0);
    CDXFSpline falling = bad;
    falling.m_knots = {0, 0, 0, 0, 1, 1, 0.5, 1};
    for (const CDXFSpline* s : {&bad, &steep, &falling}) {
        m_conv.log.clear();
        CZandroPEdgeList list;
        s->Flatten(list, 1, m_conv);
        EXPECT_EQ(list.NumEdges(), 0);
        ASSERT_EQ(m_conv.log.size(), 1u);
        EXPECT_EQ(m_conv.log[0].rfind("Spline refused: ", 0), 0u);
    }
}

// A positive length is drawn and a negative one is a gap, so callers pass the gap with its minus
// sign. The declared count has to match the number of elements for the pattern to be used.
CDXFLineType Dashed(double dash, double gap)
{
    CDXFLineType t;
    t.m_name = "DASHED";
    t.m_elementCount = 2;
    t.m_elements.resize(2);
    t.m_elements[0].m_length = dash;
    t.m_elements[1].m_length = gap;
    return t;
}

// The pattern repeats every 0.75, so dashes begin at 0, 0.75 and 1.5. Over a length of 2 the third
// ends exactly on the segment's end; over 1.9 it is cut there. A segment of length 0 draws nothing
// and still succeeds.
TEST_F(DxfCurvesTest, DashPatternAlongASegment)
{
    const struct {
        double length;
        std::vector<std::pair<double, double>> draws;
    } cases[] = {{2, {{0, 0.5}, {0.75, 1.25}, {1.5, 2}}}, {1.9, {{0, 0.5}, {0.75, 1.25}, {1.5, 1.9}}}, {0, {}}};
    for (const auto& c : cases) {
        m_conv.draws.clear();
        EXPECT_TRUE(Dashed(0.5, -0.25).DrawSegment(m_conv, 1, {0, 0}, {c.length, 0}, 1, 10));
        ASSERT_EQ(m_conv.draws.size(), c.draws.size()) << c.length;
        for (std::size_t i = 0; i < c.draws.size(); ++i) {
            EXPECT_NEAR(m_conv.draws[i].first.x, c.draws[i].first, 1e-12);
            EXPECT_NEAR(m_conv.draws[i].second.x, c.draws[i].second, 1e-12);
        }
    }
    // A type without elements gives one draw over the full length.
    CDXFLineType solid;
    m_conv.draws.clear();
    EXPECT_TRUE(solid.DrawSegment(m_conv, 1, {0, 0}, {3, 4}, 1, 10));
    ASSERT_EQ(m_conv.draws.size(), 1u);
    EXPECT_EQ(m_conv.draws[0].second, TPt<double>(3, 4));
    // The first failing draw ends the segment.
    m_conv.draws.clear();
    // The segment would need three dashes. The second reports failure, so the third is never
    // attempted and the result is false.
    m_conv.failAfter = 2;
    EXPECT_FALSE(Dashed(0.5, -0.25).DrawSegment(m_conv, 1, {0, 0}, {2, 0}, 1, 10));
    EXPECT_EQ(m_conv.draws.size(), 2u);
}

// The pattern lengths add up to zero, so stepping along the segment by them would never reach its
// end. Such a type is drawn as one solid line, with a log entry to say so.
TEST_F(DxfCurvesTest, PatternOfNoLengthIsDrawnSolid)
{
    for (const CDXFLineType& t : {Dashed(0, 0), Dashed(0, -0.0)}) {
        m_conv.draws.clear();
        m_conv.log.clear();
        EXPECT_TRUE(t.DrawSegment(m_conv, 1, {0, 0}, {2, 0}, 1, 10));
        ASSERT_EQ(m_conv.draws.size(), 1u);
        EXPECT_EQ(m_conv.draws[0].second, TPt<double>(2, 0));
        EXPECT_EQ(m_conv.log.size(), 1u);
    }
    CDXFLineType unread = Dashed(0.5, -0.25);
    // Declares five elements but holds none, as if they had not been read. Trusting the count
    // would index past the empty vector, so this one is drawn solid as well.
    unread.m_elementCount = 5;
    unread.m_elements.clear();
    m_conv.draws.clear();
    EXPECT_TRUE(unread.DrawSegment(m_conv, 1, {0, 0}, {2, 0}, 1, 10));
    EXPECT_EQ(m_conv.draws.size(), 1u);
}

// The TABLE header makes an entry of its own, with an empty name and the handle 5, so two LTYPE
// records give three types and the named ones start at index 1.
TEST_F(DxfCurvesTest, LineTypeTable)
{
    const std::string text = CurveDxf({"0",   "SECTION", "2",  "TABLES", "0",  "TABLE", "2",  "LTYPE", "5",  "5",
                                  "70",  "2",       "0",  "LTYPE",  "2",  "CONTINUOUS", "73", "0", "40", "0",
                                  "0",   "LTYPE",   "2",  "DASHED", "1071", "7",  "3",  "__ __", "73", "2",
                                  "40",  "0.75",    "49", "0.5",    "74", "0",  "49", "-0.25", "74", "0",
                                  "0",   "ENDTAB",  "0",  "ENDSEC", "0",  "EOF"});
    const std::string path = m_dir / "lt.dxf";
    std::ofstream(path, std::ios::binary) << text;
    ASSERT_TRUE(m_reader.Read(path, "t", std::nullopt));
    const auto& types = m_reader.LineTypes();
    ASSERT_EQ(types.size(), 3u);
    EXPECT_EQ(types[0]->m_name, "");
    EXPECT_EQ(types[0]->m_handle, "5");
    EXPECT_EQ(types[1]->m_name, "CONTINUOUS");
    // The 1071 group between name and description belongs to neither and must not disturb them.
    const CDXFLineType* dashed = m_reader.FindLineType("DASHED");
    ASSERT_NE(dashed, nullptr);
    EXPECT_EQ(dashed->m_description, "__ __");
    // Each 49 group starts a new element and the 74 after it belongs to that element, so two
    // lengths give two elements, in file order and with their signs kept.
    ASSERT_EQ(dashed->m_elements.size(), 2u);
    EXPECT_EQ(dashed->m_elements[0].m_length, 0.5);
    EXPECT_EQ(dashed->m_elements[1].m_length, -0.25);
    EXPECT_EQ(dashed->m_patternLength, 0.75);
}

}  // namespace
