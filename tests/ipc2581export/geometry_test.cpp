// The geometry elements: Xform attributes and when none is written, polygons as Polygon, Cutout,
// Polyline or Outline with the closing segment, and a last corner that is an arc centre.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "apertures/ApShapes.h"
#include "appsvc/LogList.h"
#include "core/Session.h"
#include "core/Transform.h"
#include "geom/Polygon.h"
#include "io/ipc2581/write/Ipc2581Geometry.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// One millimetre in database units. The context below is metric, so kGeoMm is written as 1.
constexpr int kGeoMm = 100000;

// Runs single geometry writers without a whole document, so the expected texts hold just the
// element under test.
class GeometryTest : public ::testing::Test {
protected:
    void SetUp() override { pxtest::StartCleanSession(m_folder); }
    void TearDown() override { ResetSession(); }

    // What the writer makes of one call, compact.
    std::string Written(const std::function<void(CIpc2581Context&)>& write)
    {
        const std::string path = m_folder / "g.xml";
        {
            // The writer lives in a block of its own and is closed before the file is read, since
            // text still in its buffer would be missing from the result.
            CXmlWriter w;
            w.Open(path, true);
            // Metric output in Revision B with mode USERDEF, level 1. The expected numbers in all
            // tests here are millimetres.
            CIpc2581Context cx(w, CIpc2581Options::Make(true, "Revision B", "USERDEF", 1, nullptr, ""));
            write(cx);
            // A failed close is reported here, so a short text is not mistaken for a fault of the
            // element writer.
            EXPECT_TRUE(w.Close());
        }
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // A corner is given as x, y, whether it is an arc centre, and whether that arc runs clockwise.
    static CPolygon Poly(std::initializer_list<CPolyCrn> corners, bool closed)
    {
        CPolygon p;
        for (const CPolyCrn& c : corners)
            p.AddCrn(c);
        // The flag only marks the polygon as closed. It adds no corner, so a list that does not
        // end on its start stays that way.
        p.SetFlagBits(POLY_CLOSED, closed);
        return p;
    }

    pxtest::TempFolder m_folder{"ipc2581geometry"};
};

}  // namespace

TEST_F(GeometryTest, XformAttributes)
{
    struct Case {
        CTransform t;
        bool offsets;
        const char* written;
    };
    // The second case has a shift of 1 mm but asks for no offsets; what is left changes nothing,
    // so no element is written. Angles are thousandths of a degree: -90000 becomes -90.00.
    const Case cases[] = {
        {CTransform(0, 0, 0), true, ""},
        {CTransform(kGeoMm, 0, 0), false, ""},
        {CTransform(kGeoMm, 2 * kGeoMm, 0), true, "<Xform xOffset=\"1\" yOffset=\"2\" />"},
        {CTransform(0, 0, -90000), false, "<Xform rotation=\"-90.00\" />"},
        {CTransform(0, 0, 0, true), false, "<Xform mirror=\"true\" />"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Written([&](CIpc2581Context& cx) { WriteXform(cx, c.t, c.offsets); }), c.written) << c.written;
    // Unlike WriteXform, this one writes both attributes even when nothing is turned or mirrored,
    // and gives -90 without decimals.
    EXPECT_EQ(Written([](CIpc2581Context& cx) { WriteRotationXform(cx, 0, false); }),
              "<Xform rotation=\"0\" mirror=\"false\" />");
    EXPECT_EQ(Written([](CIpc2581Context& cx) { WriteRotationXform(cx, -90000, true); }),
              "<Xform rotation=\"-90\" mirror=\"true\" />");
}

// The pad's turn of its aperture: a standing oblong is in the dictionary as the lying oval, so its
// pads add the quarter turn; a lying one and a square keep theirs.
TEST_F(GeometryTest, APadCarriesItsAperturesTurn)
{
    struct Case {
        const char* what;
        // The apertures are made inside the loop through a function, so each case owns a new one
        // and the table holds no pointers to free.
        std::function<CAperture*()> make;
        const char* written;
    };
    // A standing oblong adds 90 degrees to its own angle: at 90 it gives 180, and at 270 it gives
    // 360, which is no turn, so nothing is written. Standing means higher than wide. The rectangle
    // gets no extra turn, whatever its proportions.
    const Case cases[] = {
        {"oblong lying", [] { return new CApOblong(2 * kGeoMm, kGeoMm); }, ""},
        {"oblong lying at 90", [] { return new CApOblong(2 * kGeoMm, kGeoMm, ApTypeSMT, 90000); },
         "<Xform rotation=\"90.00\" />"},
        {"oblong standing", [] { return new CApOblong(kGeoMm, 2 * kGeoMm); }, "<Xform rotation=\"90.00\" />"},
        {"oblong standing at 90", [] { return new CApOblong(kGeoMm, 2 * kGeoMm, ApTypeSMT, 90000); },
         "<Xform rotation=\"180.00\" />"},
        {"oblong standing at 270", [] { return new CApOblong(kGeoMm, 2 * kGeoMm, ApTypeSMT, 270000); }, ""},
        {"oblong round", [] { return new CApOblong(kGeoMm, kGeoMm); }, ""},
        {"rectangle standing", [] { return new CApRectangle(kGeoMm, 2 * kGeoMm); }, ""},
    };
    for (const Case& c : cases) {
        // Takes ownership of the aperture that the case created and frees it at the end of the
        // round.
        std::unique_ptr<CAperture> a(c.make());
        EXPECT_EQ(Written([&](CIpc2581Context& cx) { WriteApertureXform(cx, *a); }), c.written) << c.what;
    }
}

TEST_F(GeometryTest, PolygonFormsAndTheClosingSegment)
{
    // Three corners, neither flagged closed nor ending on the start. Filled, the shape needs an
    // added segment back to 0, 0; as a mere stroke it stays open.
    const CPolygon open = Poly({{0, 0, false, false}, {kGeoMm, 0, false, false}, {kGeoMm, kGeoMm, false, false}}, false);
    // The last corner already repeats the first, so no second closing segment of zero length may
    // follow.
    const CPolygon closedShut = Poly({{0, 0, false, false}, {kGeoMm, 0, false, false}, {0, 0, false, false}}, true);
    struct Case {
        const CPolygon* p;
        bool stroked, filled, cutout;
        const char* written;
    };
    // Fill alone gives a Polygon, or a Cutout with the same steps. Stroke and fill together give
    // an Outline for the closed shape but only a Polyline for the open one. Stroke alone gives a
    // Polyline even when closed.
    const Case cases[] = {
        {&open, false, true, false,
         "<Polygon><PolyBegin x=\"0\" y=\"0\" /><PolyStepSegment x=\"1\" y=\"0\" /><PolyStepSegment x=\"1\" y=\"1\" />"
         "<PolyStepSegment x=\"0\" y=\"0\" /></Polygon>"},
        {&open, false, true, true,
         "<Cutout><PolyBegin x=\"0\" y=\"0\" /><PolyStepSegment x=\"1\" y=\"0\" /><PolyStepSegment x=\"1\" y=\"1\" />"
         "<PolyStepSegment x=\"0\" y=\"0\" /></Cutout>"},
        {&open, true, true, false,
         "<Polyline><PolyBegin x=\"0\" y=\"0\" /><PolyStepSegment x=\"1\" y=\"0\" /><PolyStepSegment x=\"1\" y=\"1\" />"
         "<LineDesc lineWidth=\"0.1\" lineEnd=\"ROUND\" /></Polyline>"},
        {&closedShut, true, true, false,
         "<Outline><Polygon><PolyBegin x=\"0\" y=\"0\" /><PolyStepSegment x=\"1\" y=\"0\" /><PolyStepSegment x=\"0\" "
         "y=\"0\" /></Polygon><LineDesc lineWidth=\"0.1\" lineEnd=\"ROUND\" /></Outline>"},
        {&closedShut, true, false, false,
         "<Polyline><PolyBegin x=\"0\" y=\"0\" /><PolyStepSegment x=\"1\" y=\"0\" /><PolyStepSegment x=\"0\" y=\"0\" />"
         "<LineDesc lineWidth=\"0.1\" lineEnd=\"ROUND\" /></Polyline>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Written([&](CIpc2581Context& cx) {
                      // A tenth of a millimetre, 10000 units, is the lineWidth of 0.1 in the
                      // stroked cases. The unstroked ones write no LineDesc, although they get the
                      // same width.
                      WritePolygon(cx, *c.p, c.stroked, c.filled, kGeoMm / 10, 0, c.cutout);
                  }),
                  c.written);
    // A null polygon is allowed here and writes nothing.
    EXPECT_EQ(Written([](CIpc2581Context& cx) { WritePolygonIfAny(cx, nullptr, false, true, 0, 0, false); }), "");
}

TEST_F(GeometryTest, AnArcCentreAsLastCornerClosesOnTheFirstCorner)
{
    // Centre corners followed by their end corner: one PolyStepCurve each.
    const CPolygon arc = Poly({{0, 0, false, false}, {kGeoMm, 0, true, true}, {2 * kGeoMm, 0, false, false}}, true);
    // The test compares against this count, so lines logged before it do not matter.
    const std::size_t logBefore = LogEntryCount();
    EXPECT_EQ(Written([&](CIpc2581Context& cx) { WritePolygon(cx, arc, false, true, 0, 0, false); }),
              "<Polygon><PolyBegin x=\"0\" y=\"0\" /><PolyStepCurve x=\"2\" y=\"0\" centerX=\"1\" centerY=\"0\" "
              "clockwise=\"true\" /><PolyStepSegment x=\"0\" y=\"0\" /></Polygon>");
    EXPECT_EQ(LogEntryCount(), logBefore);  // a whole arc is no warning

    // The last corner is a centre without an end: the arc ends on the first corner, logged once.
    const CPolygon cut = Poly({{0, 0, false, false}, {2 * kGeoMm, 0, false, false}, {kGeoMm, 0, true, false}}, true);
    EXPECT_EQ(Written([&](CIpc2581Context& cx) { WritePolygon(cx, cut, false, true, 0, 0, false); }),
              "<Polygon><PolyBegin x=\"0\" y=\"0\" /><PolyStepSegment x=\"2\" y=\"0\" /><PolyStepCurve x=\"0\" "
              "y=\"0\" centerX=\"1\" centerY=\"0\" clockwise=\"false\" /></Polygon>");
    // Stops the test if no line was added, because back() on an empty log would be undefined.
    ASSERT_EQ(LogEntryCount(), logBefore + 1);
    EXPECT_EQ(LogEntries().back().type, LOG_WARNING);
    EXPECT_NE(LogEntries().back().text.find("ends on an arc centre"), std::string::npos);
}
