// Custom aperture geometry records: primitives, polygons with flattened arcs, lines, texts and
// graphic elements, and the custom apertures of shapes read back by the native reader.
#include <cmath>
#include <vector>

#include "apertures/ApertureList.h"
#include "io/native/DesignFile.h"
#include "libs/writer/EmitState.h"
#include "libs/writer/Kelvane.h"
#include "pxdb/Layers.h"
#include "pxdb/Parts.h"
#include "writer/WriterFixture.h"

using namespace kelvane;

namespace {

pxdb::CPrimitive* Prim(pxdb::CPcbDomain& d, int shape, int w, int h, bool positive = true)
{
    auto* p = new pxdb::CPrimitive;
    pxdb::VARIABLE v = pxdb::VARIABLE::Int(shape);
    EXPECT_TRUE(p->Do(pxdb::DoAction::Set, pxdb::PropId::Shape, v));
    v = pxdb::VARIABLE::Int(w);
    EXPECT_TRUE(p->Do(pxdb::DoAction::Set, pxdb::PropId::Width, v));
    v = pxdb::VARIABLE::Int(h);
    EXPECT_TRUE(p->Do(pxdb::DoAction::Set, pxdb::PropId::Height, v));
    p->SetPositive(positive);
    EXPECT_TRUE(d.AddObject(p));
    return p;
}

struct Crn {
    int x, y;
    bool arc = false;
    bool cw = false;
};

pxdb::CPolygon* Poly(pxdb::CPcbDomain& d, std::initializer_list<Crn> corners, bool closed = true)
{
    auto* p = new pxdb::CPolygon;
    for (const Crn& c : corners) {
        auto* k = new pxdb::CPolyCrn({c.x, c.y}, c.arc, c.cw);
        EXPECT_TRUE(d.AddObject(k));
        p->AddCorner(k);
    }
    EXPECT_TRUE(p->SetField(pxdb::PropId::Closed, closed));
    EXPECT_TRUE(d.AddObject(p));
    return p;
}

// A line context of that width and end cap (the database's own numbering).
const pxdb::CContext* Line(pxdb::CPcbDomain& d, int width, int cap)
{
    auto* line = new pxdb::CLineContext;
    pxdb::VARIABLE v = pxdb::VARIABLE::Int(width);
    EXPECT_TRUE(line->Do(pxdb::DoAction::Set, pxdb::PropId::Width, v));
    v = pxdb::VARIABLE::Int(cap);
    EXPECT_TRUE(line->Do(pxdb::DoAction::Set, pxdb::PropId::EndCap, v));
    EXPECT_TRUE(d.AddObject(line));
    auto* ctx = new pxdb::CContext(0, line);
    EXPECT_TRUE(d.AddObject(ctx));
    return ctx;
}

struct Written {
    std::string text;
    int count;
};

Written Write(pxdb::CDbBase* obj, const CTransform& placement = CTransform())
{
    CEmitState st;
    st.stack.Push(placement);
    COut out;
    const int count = WriteShapeGeometry(st, out, obj);
    EXPECT_EQ(st.stack.GetDepth(), 1);
    return {out.Text(), count};
}

int Lines(const std::string& s) { return (int)std::count(s.begin(), s.end(), '\n'); }

}  // namespace

TEST_F(WriterTest, PrimitivesWriteTheirRecordsAndCountThem)
{
    pxdb::CPcbDomain d;
    using P = pxdb::CPrimitive;
    struct Case {
        int shape, w, h;
        CTransform placement;
        const char* records;
        int count;
    } cases[] = {
        {P::PS_CIRCLE, 100, 100, {}, "14\t1\t64\t0\t0\t0\n", 1},
        // A quarter turn of the aperture swaps width and height.
        {P::PS_RECTANGLE, 200, 100, CTransform(0, 0, 90000),
         "28\t1\t4\t0\nffffffce\tffffff9c\n32\tffffff9c\n32\t64\nffffffce\t64\nffffffce\tffffff9c\n", 1},
        // The oblong's line closes with its flags word, as the reader takes a line record.
        {P::PS_OVAL, 300, 100, {}, "1e\t1\t64\tffffff9c\t0\t64\t0\t0\n", 1},
        {P::PS_DIAMOND, 100, 60, {}, "28\t1\t4\t0\n32\t0\n0\t1e\nffffffce\t0\n0\tffffffe2\n32\t0\n", 1},
        {P::PS_THERMAL, 100, 100, {}, "", 0},
    };
    for (const Case& c : cases) {
        P* p = Prim(d, c.shape, c.w, c.h);
        const Written w = Write(p, c.placement);
        EXPECT_EQ(w.text, c.records) << c.shape;
        EXPECT_EQ(w.count, c.count) << c.shape;
    }
    P* donut = Prim(d, P::PS_DONUT, 100, 100);
    pxdb::VARIABLE inner = pxdb::VARIABLE::Int(40);
    ASSERT_TRUE(donut->Do(pxdb::DoAction::Set, pxdb::PropId::InsideDiameter, inner));
    donut->GetLoc().SetOrigin(-16, 0);
    const Written w = Write(donut);
    EXPECT_EQ(w.text, "14\t1\t64\tfffffff0\t0\t0\n14\t0\t28\tfffffff0\t0\t0\n");
    EXPECT_EQ(w.count, 2);
}

TEST_F(WriterTest, PolygonArcsAreFlattenedEveryFiveDegrees)
{
    pxdb::CPcbDomain d;
    // A quarter circle: 17 points strictly inside, then its end; the first point closes it.
    const Written quarter = Write(Poly(d, {{1000, 0}, {0, 0, true}, {0, 1000}}));
    EXPECT_EQ(quarter.count, 1);
    EXPECT_EQ(quarter.text.substr(0, quarter.text.find('\n')), "28\t1\t13\t0");
    EXPECT_EQ(Lines(quarter.text), 1 + 20);
    EXPECT_NE(quarter.text.find("\n2c3\t2c3\n"), std::string::npos) << quarter.text;  // 45 degrees, truncated
    // Start and end the same point: the whole circle, 71 points between.
    const Written full = Write(Poly(d, {{1000, 0}, {0, 0, true, true}, {1000, 0}}));
    EXPECT_EQ(full.text.substr(0, full.text.find('\n')), "28\t1\t48\t0");
    // Five degrees: nothing between.
    const Written five = Write(Poly(d, {{1000, 0}, {0, 0, true}, {996, 87}}));
    EXPECT_EQ(five.text.substr(0, five.text.find('\n')), "28\t1\t2\t0");
    // A closing corner that repeats the first adds nothing; a cut-out of a dark polygon is clear.
    auto* square = Poly(d, {{0, 0}, {10, 0}, {10, 10}, {0, 0}});
    EXPECT_EQ(Write(square).text, "28\t1\t3\t0\n0\t0\na\t0\na\ta\n0\t0\n");
    ASSERT_TRUE(square->SetField(pxdb::PropId::Cutout, true));
    EXPECT_EQ(Write(square).text.substr(0, 9), "28\t0\t3\t0\n");
    // Cornerless: the head alone, read back as an empty polygon.
    EXPECT_EQ(Write(Poly(d, {})).text, "28\t1\tffffffff\t0\n");
}

// Five degrees a chord up to the radius whose chord lies the chord error off the arc; beyond it
// the largest step within the error, down to the shortest step.
TEST_F(WriterTest, LargeArcsAreFlattenedWithinTheChordError)
{
    auto sagitta = [](double radius, long long step) {
        return radius * (1.0 - std::cos(static_cast<double>(step) / 2000.0 * 3.14159265358979323846 / 180.0));
    };
    EXPECT_LE(sagitta(5253, 5000), kArcChordError);
    EXPECT_GT(sagitta(5254, 5000), kArcChordError);
    const struct {
        double radius;
        bool fiveDegrees;
    } cases[] = {{1000, true}, {5253, true}, {5254, false}, {797560, false}, {1e7, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radius);
        const long long step = ArcChordStep(c.radius);
        if (c.fiveDegrees) {
            EXPECT_EQ(step, 5000);
            continue;
        }
        EXPECT_LT(step, 5000);
        EXPECT_LE(sagitta(c.radius, step), kArcChordError);
        EXPECT_GT(sagitta(c.radius, step + 1), kArcChordError);
    }
    EXPECT_EQ(ArcChordStep(2e9), kArcShortestStep);

    // A ring of 0.628 inch round: every chord's middle within the error (and the truncation) of it.
    pxdb::CPcbDomain d;
    const int radius = 797560;
    const std::vector<TPt<int>> pts = FlattenOutline(*Poly(d, {{radius, 0}, {0, 0, true}, {radius, 0}}));
    const long long step = ArcChordStep(radius);
    ASSERT_EQ(pts.size(), static_cast<std::size_t>((360000 + step - 1) / step) + 1);
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const double mx = (pts[i].x + pts[i + 1].x) / 2.0, my = (pts[i].y + pts[i + 1].y) / 2.0;
        EXPECT_GE(std::hypot(mx, my), radius - kArcChordError - 1.5) << i;
        EXPECT_LE(std::hypot(pts[i].x, pts[i].y), radius + 0.5) << i;
    }
}

// A closed outline goes round: an arc corner last ends at the first corner, one first starts at
// the last (a closing corner that repeated the first is often gone). No internal check.
TEST_F(WriterTest, ClosedOutlinesMayStartOrEndOnAnArc)
{
    pxdb::CPcbDomain d;
    const long assumes = GetLogAssumeCount();
    // A half disc: (1000, 0) to (-1000, 0) straight, then round through (0, 1000) back.
    const std::vector<TPt<int>> last = FlattenOutline(*Poly(d, {{1000, 0}, {-1000, 0}, {0, 0, true, true}}));
    const std::vector<TPt<int>> first = FlattenOutline(*Poly(d, {{0, 0, true, true}, {1000, 0}, {-1000, 0}}));
    EXPECT_EQ(GetLogAssumeCount(), assumes);
    for (const auto* pts : {&last, &first}) {
        // Two corners, 35 points strictly inside the half turn, and the arc's end.
        ASSERT_EQ(pts->size(), 2u + 35u + 1u);
        bool upper = true;
        for (const TPt<int>& q : *pts)
            upper = upper && q.y >= 0;
        EXPECT_TRUE(upper);
        EXPECT_EQ(pts->back(), pts->front());
    }
    EXPECT_EQ(last.front(), TPt<int>(1000, 0));
    EXPECT_EQ(first.front(), TPt<int>(1000, 0));
    // Written, the polygon is closed once, by the arc's own end.
    const Written w = Write(Poly(d, {{1000, 0}, {-1000, 0}, {0, 0, true, true}}));
    EXPECT_EQ(w.text.substr(0, w.text.find('\n')), "28\t1\t25\t0");
    EXPECT_EQ(GetLogAssumeCount(), assumes);
    // An open path's arc at an end has no start or no end: its corner stays a corner.
    EXPECT_EQ(FlattenOutline(*Poly(d, {{0, 0}, {5, 5, true}}, false)), (std::vector<TPt<int>>{{0, 0}, {5, 5}}));
    EXPECT_EQ(GetLogAssumeCount(), assumes);
}

TEST_F(WriterTest, OpenPolylinesAreLinesWithTheirEnds)
{
    pxdb::CPcbDomain d;
    auto* round = Poly(d, {{0, 0}, {100, 0}, {100, 100}}, false);
    pxdb::VARIABLE ctx = pxdb::VARIABLE::Object(const_cast<pxdb::CContext*>(Line(d, 10, pxdb::CLineContext::EC_ROUND)));
    ASSERT_TRUE(round->Do(pxdb::DoAction::Set, pxdb::PropId::Context, ctx));
    const Written r = Write(round);
    EXPECT_EQ(r.count, 6);
    EXPECT_EQ(r.text,
              "1e\t1 a 0 0 64 0 0\n14\t1 a 0 0 0\n14\t1 a 64 0 0\n"
              "1e\t1 a 64 0 64 64 0\n14\t1 a 64 0 0\n14\t1 a 64 64 0\n");
    auto* square = Poly(d, {{0, 0}, {100, 0}, {100, 100}}, false);
    ctx = pxdb::VARIABLE::Object(const_cast<pxdb::CContext*>(Line(d, 10, pxdb::CLineContext::EC_SQUARE)));
    ASSERT_TRUE(square->Do(pxdb::DoAction::Set, pxdb::PropId::Context, ctx));
    const Written s = Write(square);
    EXPECT_EQ(s.count, 2);
    EXPECT_EQ(s.text, "1e\t1 a fffffffb 0 69 0 0\n1e\t1 a 69 0 64 69 0\n");
    // Without a line context there is nothing to draw it with: reported, no record.
    const Written none = Write(Poly(d, {{0, 0}, {5, 5}}, false));
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.text, "");
}

TEST_F(WriterTest, TextRecordsDropWhatTheirReaderCannotTake)
{
    pxdb::CPcbDomain d;
    auto* t = new pxdb::CText(StringId("it's \"x\"\nend"));
    ASSERT_TRUE(d.AddObject(t));
    t->GetLoc().SetOrigin(-1, 2);
    t->GetLoc().SetAngle(90000);
    SetInt(*t, pxdb::PropId::TextWidth, 16);
    SetInt(*t, pxdb::PropId::TextHeight, 32);
    SetInt(*t, pxdb::PropId::LineWidth, 2);
    t->SetPositive(false);
    const Written w = Write(t);
    EXPECT_EQ(w.text, "3c\t0\tffffffff\t2\t10\t20\t2\t90000\t0\t\"its xend\"\n");
    EXPECT_EQ(w.count, 1);
}

TEST_F(WriterTest, GraphicElementsTakeThePrimitivesPolarity)
{
    pxdb::CPcbDomain d;
    pxdb::CGraphic g;
    const TPt<int> pts[] = {{0, 0}, {10, 0}, {10, 10}, {0, 0}};
    const int ints[4] = {1, 2, 3, 4};
    ASSERT_NE(g.AddElement(pxdb::CGraphic::EK_CIRCLE, true, 0x80000005u, 20, pts, 1), nullptr);
    ASSERT_NE(g.AddElement(pxdb::CGraphic::EK_LINE, false, 0, 4, pts, 2), nullptr);
    ASSERT_NE(g.AddElement(pxdb::CGraphic::EK_POLYGON, true, 0, 0, pts, 4), nullptr);
    ASSERT_NE(g.AddElement(pxdb::CGraphic::EK_ARC, true, 7, 0, pts, 3, ints), nullptr);
    ASSERT_NE(g.AddElement(pxdb::CGraphic::EK_TEXT, true, 0, 0, nullptr, 0), nullptr);
    EXPECT_EQ(g.AddElement(33, true, 0, 0, pts, 1), nullptr);
    EXPECT_EQ(g.AddElement(pxdb::CGraphic::EK_ARC, true, 0, 0, pts, 2), nullptr);
    EXPECT_EQ(g.GetPrimCount(), 5);
    pxdb::CPrimitive* p = Prim(d, pxdb::CPrimitive::PS_GRAPHIC, 0, 0);
    p->SetGraphic(&g);
    const Written dark = Write(p, CTransform(100, 0));
    EXPECT_EQ(dark.count, 4);  // the text element is no record
    EXPECT_EQ(dark.text,
              "14 1 14 64 0 5\n1e 0 4 64 0 6e 0 0\n28 1 3 0\n64 0\n6e 0\n6e a\n64 0\n"
              "32 1 1 2 3 4 64 0 6e 0 6e a 7\n");
    EXPECT_TRUE(HasClearParts(p));  // the line is clear
    p->SetPositive(false);
    const Written clear = Write(p);
    EXPECT_EQ(clear.text.substr(0, clear.text.find('\n')), "14 0 14 0 0 5");
    EXPECT_NE(clear.text.find("1e 1 4"), std::string::npos);
}

TEST_F(WriterTest, ClearPartsAreFoundByClass)
{
    pxdb::CPcbDomain d;
    auto* shape = new pxdb::CShape(StringId("S"));
    ASSERT_TRUE(d.AddObject(shape));
    EXPECT_FALSE(HasClearParts(shape));
    auto* dark = Poly(d, {{0, 0}, {1, 0}, {1, 1}});
    shape->AddChild(dark);
    EXPECT_FALSE(HasClearParts(shape));
    // A cut-out is a hole of its own outline, dark or clear: it clears nothing under the flash.
    auto* hole = Poly(d, {{0, 0}, {1, 0}, {1, 1}});
    ASSERT_TRUE(hole->SetField(pxdb::PropId::Cutout, true));
    EXPECT_FALSE(HasClearParts(hole));
    auto* clearHole = Poly(d, {{0, 0}, {1, 0}, {1, 1}});
    ASSERT_TRUE(clearHole->SetField(pxdb::PropId::Cutout, true));
    clearHole->SetPositive(false);
    EXPECT_FALSE(HasClearParts(clearHole));
    auto* clear = Poly(d, {{0, 0}, {1, 0}, {1, 1}});
    clear->SetPositive(false);
    EXPECT_TRUE(HasClearParts(clear));
    EXPECT_FALSE(HasClearParts(Prim(d, pxdb::CPrimitive::PS_CIRCLE, 10, 10)));
    EXPECT_TRUE(HasClearParts(Prim(d, pxdb::CPrimitive::PS_CIRCLE, 10, 10, false)));
    shape->AddChild(hole);
    EXPECT_FALSE(HasClearParts(shape));
    shape->AddChild(clear);
    EXPECT_TRUE(HasClearParts(shape));
    // So in a graphic: a clear polygon marked as the hole of the dark one before it is no clear
    // part, and the mark is not written.
    const TPt<int> outer[] = {{0, 0}, {10, 0}, {10, 10}, {0, 0}}, inner[] = {{2, 2}, {4, 2}, {4, 4}, {2, 2}};
    for (const bool marked : {false, true}) {
        SCOPED_TRACE(marked ? "hole" : "clear polygon");
        pxdb::CGraphic g;
        ASSERT_NE(g.AddElement(pxdb::CGraphic::EK_POLYGON, true, 0, 0, outer, 4), nullptr);
        ASSERT_NE(g.AddElement(pxdb::CGraphic::EK_POLYGON, false, marked ? pxdb::tagADPRIM::FLAG_HOLE : 0, 0, inner, 4),
                  nullptr);
        pxdb::CPrimitive* p = Prim(d, pxdb::CPrimitive::PS_GRAPHIC, 0, 0);
        p->SetGraphic(&g);
        EXPECT_EQ(HasClearParts(p), !marked);
        const Written w = Write(p);
        EXPECT_NE(w.text.find("\n28 0 3 0\n"), std::string::npos) << w.text;
        p->SetGraphic(nullptr);
    }
}

namespace {

// A domain of one layer with a shape of one dark square and a small square flashed on it: a hole
// of the dark one, or a clear square of its own.
pxdb::CShape* ShapeDomain(pxdb::CPcbDomain& d, int format, const char* name, bool clearSquare = false)
{
    auto* host = new pxdb::CHostInfo;
    pxdb::VARIABLE v = pxdb::VARIABLE::Int(format);
    EXPECT_TRUE(host->Do(pxdb::DoAction::Set, pxdb::PropId::HostFormat, v));
    d.SetHostInfo(host);
    pxdb::CSingleLayer* l = nullptr;
    {
        l = new pxdb::CSingleLayer(StringId("Top"));
        pxdb::VARIABLE use = pxdb::VARIABLE::Int(pxdb::LU_SIGNAL), surf = pxdb::VARIABLE::Int(pxdb::SURF_TOP);
        EXPECT_TRUE(l->Do(pxdb::DoAction::Set, pxdb::PropId::LayerUse, use));
        EXPECT_TRUE(l->Do(pxdb::DoAction::Set, pxdb::PropId::Surface, surf));
        EXPECT_GT(d.AddLayer(l), 0);
    }
    auto* shape = new pxdb::CShape(StringId(name));
    shape->SetLayer(1);
    EXPECT_TRUE(d.AddObject(shape));
    shape->AddChild(Poly(d, {{0, 0}, {1000, 0}, {1000, 500}, {0, 500}, {0, 0}}));
    auto* hole = Poly(d, {{100, 100}, {200, 100}, {200, 200}, {100, 100}});
    if (clearSquare)
        hole->SetPositive(false);
    else
        EXPECT_TRUE(hole->SetField(pxdb::PropId::Cutout, true));
    shape->AddChild(hole);
    return shape;
}

}  // namespace

TEST_F(WriterTest, AShapeFlashIsACustomApertureTheNativeReaderTakesBack)
{
    // Only a clear square of its own scratches what the flash lands on; a hole clears the shape
    // alone.
    struct Case {
        int format;
        bool clearSquare;
        const char* head;
        const char* mode;
    } cases[] = {{SF_ODB, false, "\t3e8\t1f4\t1\n2\n", "Transparent"},
                 {SF_ODB, true, "\t3e8\t1f4\t2\n2\n", "Scratch"},
                 {SF_GENCAD, false, "\t3e8\t1f4\n2\n", "Transparent"},
                 {SF_GENCAD, true, "\t3e8\t1f4\n2\n", "Scratch"},
                 {SF_IPC2581, false, "\t3e8\t1f4\n2\n", "Transparent"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << (c.clearSquare ? " clear square" : " hole"));
        pxdb::CPcbDomain d;
        pxdb::CShape* shape = ShapeDomain(d, c.format, "Pad one", c.clearSquare);
        auto* outer = new pxdb::CShape(StringId("Orphan features"));
        outer->SetLayer(1);
        ASSERT_TRUE(d.AddObject(outer));
        outer->AddChild(shape);
        shape->GetLoc().SetOrigin(5000, 0);
        const std::string path = Path("custom.prdx");
        ASSERT_TRUE(EmitBXD(&d, path.c_str(), nullptr));
        const std::string text = ReadWholeFile(path);
        // The name is one word as the aperture readers take it.
        const std::string head = std::string("$CustomApertureData\nPad_one") + c.head;
        EXPECT_NE(text.find(head), std::string::npos) << text;
        EXPECT_NE(text.find(std::string("D10\tPad_one\t3e8\t1f4\tThruHole\t0\tN ") + c.mode + " "), std::string::npos)
            << text;
        EXPECT_NE(text.find("A10\nD1\n1388 0\n"), std::string::npos) << text;
        CLayerTable& back = NewTable();
        CDesignFileContext& ctx = NewContext(back);
        ASSERT_EQ(ReadDesignText(ctx, text + "$LogData\n$End\n"), 1);
        ASSERT_NE(ctx.Apertures(), nullptr);
        EXPECT_GE(ctx.Apertures()->FindCustomAp("Pad_one"), 0);
    }
}

TEST_F(WriterTest, AGenCadShapeMirroredInYGetsADerivedMirroredAperture)
{
    pxdb::CPcbDomain d;
    pxdb::CShape* shape = ShapeDomain(d, SF_GENCAD, "PAD");
    auto* outer = new pxdb::CShape(StringId("Board Profile"));
    outer->SetLayer(1);
    ASSERT_TRUE(d.AddObject(outer));
    outer->AddChild(shape);
    shape->GetLoc().SetMirrorY(true);
    const std::string path = Path("derived.prdx");
    ASSERT_TRUE(EmitBXD(&d, path.c_str(), nullptr));
    const std::string text = ReadWholeFile(path);
    // The shape's polygons as one graphic, drawn mirrored about the y axis.
    EXPECT_NE(text.find("$CustomApertureData\nPAD_MY_R0\t3e8\t1f4\n2\n28 1 4 0\n0 0\nfffffc18 0\nfffffc18 1f4\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("D10\tPAD_MY_R0\t"), std::string::npos) << text;
    CLayerTable& back = NewTable();
    CDesignFileContext& ctx = NewContext(back);
    ASSERT_EQ(ReadDesignText(ctx, text + "$LogData\n$End\n"), 1);
    EXPECT_GE(ctx.Apertures()->FindCustomAp("PAD_MY_R0"), 0);
}

TEST_F(WriterTest, GraphicsMirrorAboutEitherAxis)
{
    pxdb::CGraphic g;
    const TPt<int> pts[] = {{3, 4}, {-5, 6}};
    ASSERT_NE(g.AddElement(pxdb::CGraphic::EK_LINE, true, 0, 2, pts, 2), nullptr);
    g.Mirror(pxdb::CGraphic::MIRROR_ABOUT_X);
    EXPECT_EQ(g.GetPrimitives()->points[0], TPt<int>(3, -4));
    g.Mirror(pxdb::CGraphic::MIRROR_ABOUT_Y);
    EXPECT_EQ(g.GetPrimitives()->points[1], TPt<int>(5, -6));
    TRct<int> b;
    ASSERT_TRUE(g.GetBounds(b));
    EXPECT_EQ(b, TRct<int>(-4, -7, 6, -3));  // the line's half width beyond its points
}

TEST_F(WriterTest, GenCadPinsOfPartsMirroredInYShareOneDerivedAperture)
{
    pxdb::CPcbDomain d;
    pxdb::CShape* pad = ShapeDomain(d, SF_GENCAD, "PAD");
    auto* stack = new pxdb::CPadStack(StringId("PS1"));
    SetObj(*stack, pxdb::PropId::Pads, pad);
    ASSERT_TRUE(d.AddObject(stack));
    auto* pin = new pxdb::CFootprintPin(StringId("1"));
    SetObj(*pin, pxdb::PropId::PadStack, stack);
    auto* fp = new pxdb::CFootprint(StringId("SOT"));
    SetObj(*fp, pxdb::PropId::FootprintPins, pin);
    ASSERT_TRUE(d.AddObject(pin));
    ASSERT_TRUE(d.AddObject(fp));
    // Two parts mirrored in y at 90 degrees, one only turned.
    struct Part {
        const char* name;
        int x;
        bool mirrorY;
    } parts[] = {{"U1", 0, true}, {"U2", 5000, true}, {"U3", 10000, false}};
    for (const Part& p : parts) {
        auto* comp = new pxdb::CComp(StringId(p.name));
        comp->GetLoc() = CTransform(p.x, 0, 90000, false, p.mirrorY);
        SetObj(*comp, pxdb::PropId::Footprint, fp);
        ASSERT_TRUE(d.AddObject(comp));
    }
    const std::string path = Path("derived-pins.prdx");
    ASSERT_TRUE(EmitBXD(&d, path.c_str(), nullptr));
    const std::string text = ReadWholeFile(path);
    const std::size_t data = text.find("$ApertureData\n");
    ASSERT_NE(data, std::string::npos);
    const std::string apertures = text.substr(data, text.find("$End\n", data) - data);
    EXPECT_NE(apertures.find("D10\tPAD_MY_R90\t"), std::string::npos) << apertures;
    EXPECT_EQ(apertures.find("PAD_MY_R90", apertures.find("PAD_MY_R90") + 1), std::string::npos) << apertures;
    EXPECT_NE(apertures.find("D11\tPAD\t"), std::string::npos) << apertures;
    EXPECT_NE(text.find("$CustomApertureData\nPAD_MY_R90\t"), std::string::npos) << text;
    CLayerTable& back = NewTable();
    CDesignFileContext& ctx = NewContext(back);
    ASSERT_EQ(ReadDesignText(ctx, text + "$LogData\n$End\n"), 1);
    EXPECT_GE(ctx.Apertures()->FindCustomAp("PAD_MY_R90"), 0);
    EXPECT_GE(ctx.Apertures()->FindCustomAp("PAD"), 0);
}

TEST_F(WriterTest, AShapesGraphicHoldsItsPolygonsAndIsAsWideAsTheWidest)
{
    pxdb::CPcbDomain d;
    pxdb::CShape shape(StringId("S"));
    shape.AddChild(Poly(d, {{0, 0}, {1000, 0}, {1000, 500}, {0, 500}, {0, 0}}));
    shape.AddChild(Prim(d, pxdb::CPrimitive::PS_CIRCLE, 5000, 5000));  // not a polygon: left out
    shape.AddChild(Poly(d, {{2000, 0}, {2300, 0}, {2300, 800}, {2000, 0}}));
    const std::unique_ptr<pxdb::CGraphic> g = BuildShapeGraphic(shape);
    ASSERT_EQ(g->GetPrimCount(), 2);
    EXPECT_EQ(g->GetPrimitives()->kind, pxdb::CGraphic::EK_POLYGON);
    EXPECT_TRUE(g->GetPrimitives()->exposure);
    EXPECT_EQ(g->GetPrimitives()->next->points[0], TPt<int>(2000, 0));
    // The size fields are the widest and the tallest polygon, not the box of both.
    EXPECT_EQ(g->GetWidth(), 1000);
    EXPECT_EQ(g->GetHeight(), 800);
    TRct<int> box;
    ASSERT_TRUE(g->GetBounds(box));
    EXPECT_EQ(box, TRct<int>(0, 0, 2300, 800));
    // A copy keeps them; an empty graphic has none.
    const pxdb::CGraphic copy(*g);
    EXPECT_EQ(copy.GetWidth(), 1000);
    EXPECT_EQ(copy.GetHeight(), 800);
    EXPECT_EQ(pxdb::CGraphic().GetWidth(), 0);
}
