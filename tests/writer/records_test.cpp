// Features built from domain objects and their $LayerData records, read back by the native reader.
#include "io/native/DesignFile.h"
#include "libs/writer/EmitState.h"
#include "libs/writer/Kelvane.h"
#include "pxdb/Nets.h"
#include "pxdb/PropNumbers.h"
#include "writer/WriterFixture.h"

using namespace kelvane;

namespace {

// ASSERT_TRUE needs a void function and on failure leaves only this helper: the test that called
// it is marked as failed but runs on, with the flag not set.
void SetBool(pxdb::CDbBase& obj, pxdb::PropId id, bool on)
{
    pxdb::VARIABLE v = pxdb::VARIABLE::Bool(on);
    ASSERT_TRUE(obj.Do(pxdb::DoAction::Set, id, v));
}

// A polygon of the corners (millimetres x 100,000 as given), on a layer.
pxdb::CPolygon* Polygon(std::initializer_list<TPt<int>> pts, int layer, bool closed, bool positive = true)
{
    // Comes back as a bare pointer, so the caller must give it an owner at once. The tests wrap it
    // in a unique_ptr or hand it to TestOwner().
    auto* p = new pxdb::CPolygon;
    for (const TPt<int>& q : pts)
        p->AddCorner(OwnedCorner(new pxdb::CPolyCrn(q)));
    p->SetLayer(layer);
    // The flag adds no corner. A caller that passes closed as true also repeats the first corner
    // at the end of the list, which is why a triangle counts four corners in the written record.
    SetBool(*p, pxdb::PropId::Closed, closed);
    SetBool(*p, pxdb::PropId::Positive, positive);
    return p;
}

std::unique_ptr<pxdb::CPrimitive> Pad(int shape, int w, int h)
{
    auto p = std::make_unique<pxdb::CPrimitive>();
    pxdb::VARIABLE v = pxdb::VARIABLE::Int(shape);
    p->Do(pxdb::DoAction::Set, pxdb::PropId::Shape, v);
    v = pxdb::VARIABLE::Int(w);
    p->Do(pxdb::DoAction::Set, pxdb::PropId::Width, v);
    v = pxdb::VARIABLE::Int(h);
    p->Do(pxdb::DoAction::Set, pxdb::PropId::Height, v);
    return p;
}

// Cuts the record of layer n out of the written text, from its "L<n>" line through the line break
// before the next layer or the section's end. The search starts at "$LayerData", so the same line
// in an earlier section is not taken. An unknown layer gives an empty string.
std::string LayerBlock(const std::string& text, int n)
{
    const std::string head = "\nL" + std::to_string(n) + "\n";
    const std::size_t a = text.find(head, text.find("$LayerData"));
    if (a == std::string::npos)
        return {};
    // Any line that begins with L ends the block, so the search starts behind this layer's own
    // head line.
    std::size_t b = text.find("\nL", a + head.size());
    const std::size_t end = text.find("\n$End", a + head.size());
    // The last layer has no successor: the next "\nL" is then missing or lies in a later section,
    // and the "$End" line is the limit. With neither found, b is npos and substr takes the rest.
    if (b == std::string::npos || b > end)
        b = end;
    // The match at a begins with the line break before "L", so the block starts one character
    // later. The length b - a then takes in the line break at b, which lets expected texts end in
    // "\n".
    return text.substr(a + 1, b - a);
}

}  // namespace

TEST_F(WriterTest, EqualFlashesShareTheirModalLinesAndAClearPolygonSwitchesFlags)
{
    pxdb::CPcbDomain d;
    AddLayer(d, "Top", pxdb::LU_SIGNAL, pxdb::SURF_TOP);
    CEmitState st;
    st.domain = &d;
    // The index is the layer number: the features of layer 1 go into layers[1], and entry 0 only
    // fills the place before it.
    st.layers.resize(2);
    st.currentLayer = 1;
    auto pad = Pad(pxdb::CPrimitive::PS_CIRCLE, 10000, 10000);
    AddObject(st, st.layers[1], *pad, -1, false, false);
    // The same pad is added again under a shift of 1000, so the second flash differs only in its
    // place, 3e8 in hex. The Pop before the polygon keeps the shift off its corners.
    st.stack.Push(CTransform(1000, 0));
    AddObject(st, st.layers[1], *pad, -1, false, false);
    st.stack.Pop();
    std::unique_ptr<pxdb::CPolygon> clear(Polygon({{0, 0}, {100, 0}, {100, 100}, {0, 0}}, 1, true, false));
    AddObject(st, st.layers[1], *clear, -1, false, false);
    // Numbers come after the last feature and before the writing, since the records name their
    // apertures by number (A10, A11).
    st.apertures.Number();
    WriteLayerData(st);
    // The A10 and D1 lines stand once above both flash positions. The polygon changes aperture,
    // kind and flags, so it brings new A, D and F lines, while T0 and N0 still hold and are not
    // repeated. Coordinates are hex: 100 is 64.
    EXPECT_EQ(LayerBlock(st.out.Text(), 1),
              "L1\nF0\nA0\nT0\nN0\nA10\nD1\n0 0\n3e8 0\nA11\nD4\nF128\n4 Y N\n0 0 N\n64 0 N\n64 64 N\n0 0 N\n")
        << st.out.Text();
}

TEST_F(WriterTest, AnOblongHoleIsASlotTurnedWithItsAperture)
{
    pxdb::CPcbDomain d;
    AddLayer(d, "Drill", pxdb::LU_DRILL, pxdb::SURF_TOP);
    CEmitState st;
    st.domain = &d;
    st.layers.resize(2);
    auto h = std::make_unique<CHoleFeature>();
    h->tool = 3;
    // The oblong is 100000 long and 40000 across, so the centres of its round ends lie (100000 -
    // 40000) / 2 = 30000 from the middle. The angle of 90000 is a quarter turn, which puts them on
    // the y axis.
    h->aperture = st.apertures.FindOrAddSimple(AS_OBLONG, 100000, 40000, 90000, false);
    st.layers[1].push_back(std::move(h));
    st.apertures.Number();
    WriteLayerData(st);
    // 7530 is 30000 in hex and ffff8ad0 is -30000 as a 32-bit two's complement number. Both x
    // values stay 0; without the turn the y values would be 0 instead.
    EXPECT_NE(st.out.Text().find("T3\nD7\n0 ffff8ad0 0 7530\n"), std::string::npos) << st.out.Text();
}

TEST_F(WriterTest, AMillPathOfThreeDrawsIsOneGroupInPathOrder)
{
    pxdb::CPcbDomain d;
    AddLayer(d, "Rout", pxdb::LU_ROUT, pxdb::SURF_TOP);
    AddTool(d, 1, false, 1000);
    CEmitState st;
    st.domain = &d;
    st.layers.resize(2);
    st.currentLayer = 1;
    // The middle draw comes last; each new draw touches an end of the group.
    std::unique_ptr<pxdb::CPolygon> a(Polygon({{0, 0}, {10, 0}}, 1, false));
    std::unique_ptr<pxdb::CPolygon> c(Polygon({{20, 0}, {30, 0}}, 1, false));
    std::unique_ptr<pxdb::CPolygon> b(Polygon({{10, 0}, {20, 0}}, 1, false));
    for (pxdb::CPolygon* p : {a.get(), c.get(), b.get()})
        AddObject(st, st.layers[1], *p, -1, true, false);
    ASSERT_EQ(st.millGroups.size(), 2u);  // a and c do not touch; b joins c's front
    // A path of four corners gives three draws. It lies at y = 50, away from the other draws, so
    // it must open a third group and not join one of the two.
    std::unique_ptr<pxdb::CPolygon> path(Polygon({{0, 50}, {10, 50}, {20, 50}, {30, 50}}, 1, false));
    AddObject(st, st.layers[1], *path, -1, true, false);
    ASSERT_EQ(st.millGroups.size(), 3u);
    // None of the four paths has a line context, so they all get the same width and share one
    // entry.
    EXPECT_EQ(st.millSizes.size(), 1u);
    st.apertures.Number();
    WriteLayerData(st);
    // The mill size index 0 is mill tool 2, behind the one drill tool, never drill tool 1.
    const std::string& t = st.out.Text();
    // Each group starts with its number of points and later repeats the first point's place. Of
    // the points, the first is marked 0, the inner ones 2 and the last 4. Here draw a stands
    // alone: two points, from 0 to a (10).
    EXPECT_NE(t.find("N0\nT2\nD15\n2 0 0 N N 0 0 0 -1 0.000000 N N N N N -1\n0 0 0\n4 a 0\n"), std::string::npos) << t;
    // Draw b was added last but runs first: its end at 14 (20) is the start of c, so the shared
    // point is written once and two draws give three points.
    EXPECT_NE(t.find("\n3 0 0 N N a 0 0 -1 0.000000 N N N N N -1\n0 a 0\n2 14 0\n4 1e 0\n"), std::string::npos) << t;
    EXPECT_NE(t.find("\n4 0 0 N N 0 32 0 -1 0.000000 N N N N N -1\n0 0 32\n2 a 32\n2 14 32\n4 1e 32\n$End"),
              std::string::npos)
        << t;
}

TEST_F(WriterTest, NetPolygonsAreWrittenWithTheirNetAndReadBack)
{
    pxdb::CPcbDomain d;
    AddLayer(d, "Top", pxdb::LU_SIGNAL, pxdb::SURF_TOP);
    auto* gnd = new pxdb::CNet(StringId("GND"));
    {
        // The pour is the net's child and belongs to TestOwner(); only the net is added to the
        // domain. The writer therefore has to reach the polygon through its net.
        auto* pour = Polygon({{0, 0}, {254000, 0}, {254000, 254000}, {0, 254000}, {0, 0}}, 1, true);
        gnd->AddChild(pour);
        TestOwner().AddObject(pour);
    }
    ASSERT_TRUE(d.AddObject(gnd));
    auto* other = new pxdb::CNet(StringId("U1:1"));
    ASSERT_TRUE(d.AddObject(other));
    d.PostLoadFixup();
    // A fixed clock keeps what the file takes from the time the same on every run, so the text can
    // be compared.
    m_clock.Set(CFixedClock::MakeTime(2026, 12, 17, 10, 0, 0), 4096);
    const std::string path = Path("nets.prdx");
    ASSERT_TRUE(EmitBXD(&d, path.c_str(), nullptr));
    const std::string text = ReadWholeFile(path);
    EXPECT_NE(text.find("$StringTable\n2\n\"GND\"\n\"U1:1\"\n$End\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\tNetID\t\t0x1001\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\tGenByVersion\t0.0\n\tClean\t\tYes\n"), std::string::npos) << text;
    // The N1 line between aperture and kind ties the polygon to its net. It has five corners, as
    // the first is repeated, and 3e030 is 254000 in hex.
    EXPECT_NE(text.find("A10\nN1\nD4\n5 Y N\n0 0 N\n3e030 0 N\n"), std::string::npos) << text;
    EXPECT_NE(text.find("$ApertureData\n9999\n"), std::string::npos);
    EXPECT_NE(text.find("D10\tRound\t9ec\t9ec\tThruHole\t0\tN Transparent \n"), std::string::npos) << text;
    CLayerTable& back = NewTable();
    // The reader gets the written text with an empty $LogData section added behind it. The result
    // of 1 shows that it accepts the text; the contents of the table are not compared here.
    EXPECT_EQ(ReadDesignText(NewContext(back), text + "$LogData\n$End\n"), 1);
}

// A plane polygon's clearance mark: the number the GenCAD reader keeps in the value, or a text.
TEST_F(WriterTest, APlanesClearanceIsWrittenWithItsPolygonAndReadBack)
{
    struct Case {
        // The first case casts a bare number to a STRID, so it is not the id of a stored text; the
        // second holds the id of a real one. The writer has to tell them apart.
        STRID value;
        // Both forms come out as a hex number: 777 is 309, and the text "1000" is 3e8.
        const char* written;
        int back;
    } cases[] = {{(STRID)777, "P I \"^PlaneSpacing\" 309\n", 777}, {StringId("1000"), "P I \"^PlaneSpacing\" 3e8\n", 1000}};
    for (const Case& c : cases) {
        pxdb::CPcbDomain d;
        Format(d, SF_GENCAD);
        AddLayer(d, "Plane", pxdb::LU_POWER, pxdb::SURF_INTERNAL);
        auto* gnd = new pxdb::CNet(StringId("GND"));
        auto* plane = Polygon({{0, 0}, {254000, 0}, {254000, 254000}, {0, 254000}, {0, 0}}, 1, true);
        TestOwner().AddObject(plane);
        auto* props = new pxdb::CPropertyList;
        ASSERT_TRUE(d.AddObject(props));
        // The mark hangs on the polygon through a property list, and that list is an object of the
        // domain in its own right.
        plane->SetUserPropList(props);
        auto* mark = new pxdb::CUserProp(StringId("^PlaneSpacing"));
        mark->SetValue(c.value);
        props->AddProp(mark);
        gnd->AddChild(plane);
        ASSERT_TRUE(d.AddObject(gnd));
        d.PostLoadFixup();
        const std::string path = Path("plane.prdx");
        ASSERT_TRUE(EmitBXD(&d, path.c_str(), nullptr));
        const std::string text = ReadWholeFile(path);
        const std::string block = LayerBlock(text, 1);
        // Corners and mark are searched for as one string, so a P line that is missing, or that
        // does not follow the last corner directly, fails the test.
        EXPECT_NE(block.find("D4\n5 Y N\n0 0 N\n3e030 0 N\n3e030 3e030 N\n0 3e030 N\n0 0 N\n" + std::string(c.written)),
                  std::string::npos)
            << text;
        CLayerTable& back = NewTable();
        EXPECT_EQ(ReadDesignText(NewContext(back), text + "$LogData\n$End\n"), 1);
    }
}

TEST_F(WriterTest, SequenceNumbersOrderALayerOnlyWhenOutOfOrder)
{
    auto make = [](std::initializer_list<int> seq) {
        FeatureList l;
        for (int s : seq) {
            auto f = std::make_unique<CFlashFeature>();
            f->sequence = s;
            l.push_back(std::move(f));
        }
        return l;
    };
    auto order = [](const FeatureList& l) {
        std::vector<int> v;
        for (const auto& f : l)
            v.push_back(f->sequence);
        return v;
    };
    // 3 before 1 is out of order, so the list is sorted. The feature with -1 has no number and
    // goes behind the numbered ones.
    FeatureList a = make({3, 1, 2, -1});
    OrderBySequence(a);
    EXPECT_EQ(order(a), (std::vector<int>{1, 2, 3, -1}));
    // Without the -1 the numbers run 1, 2, 2, 5, which is in order, equal ones included. Nothing
    // moves, and the -1 keeps its second place; if it counted as a number, 1 before -1 would start
    // a sort.
    FeatureList b = make({1, -1, 2, 2, 5});
    OrderBySequence(b);
    EXPECT_EQ(order(b), (std::vector<int>{1, -1, 2, 2, 5}));
}

TEST_F(WriterTest, TextsLoseTheirApostrophesAndKeepTheirQuotes)
{
    pxdb::CPcbDomain d;
    AddLayer(d, "Silk", pxdb::LU_SILKSCREEN, pxdb::SURF_TOP);
    auto* shape = new pxdb::CShape(StringId("Orphan features"));
    // The texts are given no layer of their own. The shape that holds them names layer 1.
    shape->SetLayer(1);
    auto* text = new pxdb::CText(StringId("it's \"R1\""));
    SetInt(*text, pxdb::PropId::LineWidth, 1000);
    shape->AddChild(text);
    auto* plain = new pxdb::CText(StringId("it's"));
    shape->AddChild(plain);
    ASSERT_TRUE(d.AddObject(text));
    ASSERT_TRUE(d.AddObject(plain));
    ASSERT_TRUE(d.AddObject(shape));
    const std::string path = Path("texts.prdx");
    ASSERT_TRUE(EmitBXD(&d, path.c_str(), nullptr));
    const std::string text1 = ReadWholeFile(path);
    // The apostrophe is dropped, so "it's" becomes "its", while each inner quote stays and gets a
    // backslash, so that it does not end the quoted text.
    EXPECT_NE(text1.find("A10\nD5\n1 0 0 0 0 0 0 0 1.0 1.0 0 0 0 0 0 \"\"\n\"its \\\"R1\\\"\"\n"), std::string::npos)
        << text1;
    // The line breaks on both sides make this match the plain text alone, since the first text
    // goes on after "its".
    EXPECT_NE(text1.find("\n\"its\"\n"), std::string::npos) << text1;
    CLayerTable& back = NewTable();
    EXPECT_EQ(ReadDesignText(NewContext(back), text1 + "$LogData\n$End\n"), 1);
}

namespace {

// A polygon context whose line is `width` wide with a round end cap, owned by the domain.
pxdb::CContext* LineContext(pxdb::CPcbDomain& d, int width)
{
    // The checks here are EXPECT and not ASSERT, because ASSERT can't be used in a function that
    // returns a value. The domain must outlive the use of the context by a polygon.
    auto* line = new pxdb::CLineContext;
    pxdb::VARIABLE v = pxdb::VARIABLE::Int(width);
    EXPECT_TRUE(line->Do(pxdb::DoAction::Set, pxdb::PropId::Width, v));
    auto* ctx = new pxdb::CContext;
    v = pxdb::VARIABLE::Object(line);
    EXPECT_TRUE(ctx->Do(pxdb::DoAction::Set, pxdb::PropId::LineContext, v));
    EXPECT_TRUE(d.AddObject(line));
    EXPECT_TRUE(d.AddObject(ctx));
    return ctx;
}

void SetContext(pxdb::CPolygon& p, pxdb::CContext* ctx)
{
    pxdb::VARIABLE v = pxdb::VARIABLE::Object(ctx);
    ASSERT_TRUE(p.Do(pxdb::DoAction::Set, pxdb::PropId::Context, v));
}

}  // namespace

// The readers set the end style by its number (52): 0 flat, 1 round, 2 square. A round line
// strokes with a round aperture; a reader's round line was written square once.
TEST_F(WriterTest, APathsEndStyleNumberChoosesItsAperturesShape)
{
    struct Case {
        int endStyle;
        int shape;
    } cases[] = {{1, AS_ROUND}, {2, AS_SQUARE}, {0, AS_SQUARE}};
    for (const Case& c : cases) {
        pxdb::CPcbDomain d;
        pxdb::CContext* ctx = LineContext(d, 2000);
        // The id is looked up by number, as a reader would do it. The result is optional, so it is
        // checked before it is dereferenced below.
        const std::optional<pxdb::PropId> endStyle = pxdb::PropIdOfNumber(52);
        ASSERT_TRUE(endStyle);
        pxdb::VARIABLE v = pxdb::VARIABLE::Int(c.endStyle);
        // GetLineContext() hands out a const pointer, but LineContext() created the object as
        // non-const, so writing through the cast is allowed.
        ASSERT_TRUE(const_cast<pxdb::CLineContext*>(ctx->GetLineContext())->Do(pxdb::DoAction::Set, *endStyle, v));
        CEmitState st;
        st.domain = &d;
        st.layers.resize(2);
        st.currentLayer = 1;
        std::unique_ptr<pxdb::CPolygon> path(Polygon({{0, 0}, {1000, 1000}}, 1, false));
        SetContext(*path, ctx);
        AddPolygon(st, st.layers[1], *path, -1, false, false, true);
        ASSERT_EQ(st.layers[1].size(), 1u) << c.endStyle;
        // Only style 1 gives a round aperture; flat and square ends both give a square one.
        EXPECT_EQ(st.layers[1][0]->aperture->shape, c.shape) << c.endStyle;
    }
}

TEST_F(WriterTest, PolygonsBecomeOutlinesFillsSlotsOrPathsAsTheirLayerAndLineSay)
{
    pxdb::CPcbDomain d;
    pxdb::CContext* ctx = LineContext(d, 2000);
    CEmitState st;
    st.domain = &d;
    st.layers.resize(2);
    st.currentLayer = 1;
    FeatureList& list = st.layers[1];

    std::unique_ptr<pxdb::CPolygon> square(Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 0}}, 1, true));
    SetContext(*square, ctx);
    // With the fifth and sixth arguments false, a closed polygon becomes an unfilled outline,
    // stroked with the 2000 of its line context.
    AddPolygon(st, list, *square, -1, false, false, true);
    ASSERT_EQ(list.size(), 1u);
    ASSERT_EQ(list[0]->kind, FK_POLY);
    EXPECT_FALSE(static_cast<CPolyFeature&>(*list[0]).filled);
    EXPECT_EQ(list[0]->aperture->width, 2000);
    // The sixth argument asks for a fill. The same polygon is now filled, and its aperture is 2540
    // wide instead of the line's 2000.
    AddPolygon(st, list, *square, -1, false, true, true);
    EXPECT_TRUE(static_cast<CPolyFeature&>(*list[1]).filled);
    EXPECT_EQ(list[1]->aperture->width, 2540);

    std::unique_ptr<pxdb::CPolygon> slot(Polygon({{0, 0}, {500, 0}}, 1, false));
    SetContext(*slot, ctx);
    AddProp(d, *slot, "^SLOT", "12");
    // The fifth argument is true for a layer that is drilled or routed. Only then does the "^SLOT"
    // property turn the path into a slot, with the property's 12 as its tool.
    AddPolygon(st, list, *slot, -1, true, false, true);
    ASSERT_EQ(list.size(), 3u);
    ASSERT_EQ(list[2]->kind, FK_SLOT);
    EXPECT_EQ(static_cast<CSlotFeature&>(*list[2]).tool, 12);
    // The same path with the fifth argument false becomes an ordinary polygon, whatever its
    // "^SLOT" property says.
    AddPolygon(st, list, *slot, -1, false, false, true);
    EXPECT_EQ(list[3]->kind, FK_POLY);

    // A path with an arc corner: draw, arc, draw that join; "^DRILLTOOL" -1 falls back to the width.
    auto* arcPath = new pxdb::CPolygon;
    arcPath->AddCorner(OwnedCorner(new pxdb::CPolyCrn({0, 0})));
    arcPath->AddCorner(OwnedCorner(new pxdb::CPolyCrn({100, 0})));
    // An arc corner holds the centre, not a point on the path: the arc runs from the corner before
    // it, (100, 0), to the one after it, (200, 100). Five corners thus give three features.
    arcPath->AddCorner(OwnedCorner(new pxdb::CPolyCrn({100, 100}, true, true)));
    arcPath->AddCorner(OwnedCorner(new pxdb::CPolyCrn({200, 100})));
    arcPath->AddCorner(OwnedCorner(new pxdb::CPolyCrn({300, 100})));
    SetContext(*arcPath, ctx);
    ASSERT_TRUE(d.AddObject(arcPath));
    AddProp(d, *arcPath, "^DRILLTOOL", "-1");
    AddPolygon(st, list, *arcPath, -1, true, false, true);
    // The count stays at four: a mill path goes into st.millGroups and not into the layer's list.
    EXPECT_EQ(list.size(), 4u);
    ASSERT_EQ(st.millGroups.size(), 1u);
    const CMillInfo& g = st.millGroups[0];
    ASSERT_EQ(g.features.size(), 3u);
    EXPECT_EQ(g.features[0]->kind, FK_DRAW);
    EXPECT_EQ(g.features[1]->kind, FK_ARC);
    EXPECT_EQ(g.features[2]->kind, FK_DRAW);
    EXPECT_EQ(static_cast<CArcFeature*>(g.features[1])->start, TPt<int>(100, 0));
    EXPECT_EQ(static_cast<CArcFeature*>(g.features[1])->end, TPt<int>(200, 100));
    EXPECT_FALSE(g.drillTool);
    EXPECT_EQ(st.millSizes, std::vector<int>{2000});
}

TEST_F(WriterTest, PadsOfWidthZeroAreSkippedAndOfHeightZeroAreRound)
{
    pxdb::CPcbDomain d;
    CEmitState st;
    st.domain = &d;
    FeatureList list;
    // The width alone decides whether a pad is skipped: this one has a height of 100 and still
    // gives no feature.
    auto none = Pad(pxdb::CPrimitive::PS_CIRCLE, 0, 100);
    AddObject(st, list, *none, -1, false, false);
    EXPECT_TRUE(list.empty());
    // A height of 0 takes over the width, so 50 by 0 becomes 50 by 50.
    auto flat = Pad(pxdb::CPrimitive::PS_CIRCLE, 50, 0);
    AddObject(st, list, *flat, -1, false, false);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->aperture->width, 50);
    EXPECT_EQ(list[0]->aperture->height, 50);
}

TEST_F(WriterTest, AnOdbPanelAmongSeveralStepsMovesToItsDatum)
{
    // Builds the same panel for both runs, with its datum at (1000, 2000) and a triangle whose
    // first corner lies exactly there, so that a move to the datum shows up as 0 0.
    auto build = [&](pxdb::CPcbDomain& d) {
        auto* panel = new pxdb::CPanel(StringId("panel"));
        panel->GetOdbStepHdr().xDatum = 1000;
        panel->GetOdbStepHdr().yDatum = 2000;
        ASSERT_TRUE(d.AddObject(panel));
        auto* host = new pxdb::CHostInfo;
        SetInt(*host, pxdb::PropId::HostFormat, SF_ODB);
        d.SetHostInfo(host);
        AddLayer(d, "Top", pxdb::LU_SIGNAL, pxdb::SURF_TOP);
        auto* net = new pxdb::CNet(StringId("GND"));
        auto* pour = Polygon({{1000, 2000}, {1100, 2000}, {1100, 2100}, {1000, 2000}}, 1, true);
        net->AddChild(pour);
        TestOwner().AddObject(pour);
        ASSERT_TRUE(d.AddObject(net));
    };
    pxdb::CPcbDomain d, other;
    build(d);
    TList<pxdb::CPcbDomain*> one;
    one.AddTail(&d);
    const std::string path = Path("panel.prdx");
    ASSERT_TRUE(EmitBXD(&d, path.c_str(), &one));
    // With one design in the list the corners keep their places: 1000 is 3e8 and 2000 is 7d0.
    EXPECT_NE(ReadWholeFile(path).find("4 Y N\n3e8 7d0 N\n"), std::string::npos) << ReadWholeFile(path);
    // A new domain for the second run, so nothing the first run may have changed in d can affect
    // it.
    pxdb::CPcbDomain again;
    build(again);
    TList<pxdb::CPcbDomain*> two;
    two.AddTail(&again);
    // The second design is empty; it only makes the list longer than one.
    two.AddTail(&other);
    ASSERT_TRUE(EmitBXD(&again, path.c_str(), &two));
    // Now the datum is taken off each corner: (1100, 2100) becomes (100, 100), written as 64 64.
    EXPECT_NE(ReadWholeFile(path).find("4 Y N\n0 0 N\n64 0 N\n64 64 N\n0 0 N\n"), std::string::npos)
        << ReadWholeFile(path);
}

TEST_F(WriterTest, ACounterClockwiseArcCornerKeepsItsArcMark)
{
    pxdb::CPcbDomain d;
    AddLayer(d, "Top", pxdb::LU_SIGNAL, pxdb::SURF_TOP);
    auto* net = new pxdb::CNet(StringId("GND"));
    auto* pour = new pxdb::CPolygon;
    pour->AddCorner(OwnedCorner(new pxdb::CPolyCrn({1000, 0})));
    // The arc's centre, with the arc flag on and the direction flag off. The half circle runs from
    // (1000, 0) to (-1000, 0), and the latter is written as fffffc18.
    pour->AddCorner(OwnedCorner(new pxdb::CPolyCrn({0, 0}, true, false)));
    pour->AddCorner(OwnedCorner(new pxdb::CPolyCrn({-1000, 0})));
    pour->AddCorner(OwnedCorner(new pxdb::CPolyCrn({1000, 0})));
    pour->SetLayer(1);
    net->AddChild(pour);
    TestOwner().AddObject(pour);
    ASSERT_TRUE(d.AddObject(net));
    const std::string path = Path("ccw.prdx");
    ASSERT_TRUE(EmitBXD(&d, path.c_str(), nullptr));
    const std::string text = ReadWholeFile(path);
    // A bare " N" after the centre would read back as a straight corner through it.
    EXPECT_NE(text.find("4 Y N\n3e8 0 N\n0 0 Y N\nfffffc18 0 N\n3e8 0 N\n"), std::string::npos) << text;
    CLayerTable& back = NewTable();
    ASSERT_EQ(ReadDesignText(NewContext(back), text + "$LogData\n$End\n"), 1);
    CLayerTable& again = NewTable();
    CDesignFileContext& ctx = NewContext(again);
    ASSERT_EQ(ReadDesignText(ctx, text + "$LogData\n$End\n"), 1);
    // The text made from the reader's context has two blanks before the Y where the written file
    // has one, so the two searches differ on purpose.
    EXPECT_NE(DesignFileText(ctx).find("0 0  Y N\n"), std::string::npos) << DesignFileText(ctx);
}

// Files that say whether a layer is drilled or routed keep it: a drill layer whose slots are paths
// cut with its drill tools (the tool of a path's width when the path names none) stays a drill
// layer and a rout layer is a mill layer; for other formats a layer with a path is a mill layer.
TEST_F(WriterTest, ADrillLayerWithSlotsStaysADrillLayer)
{
    const struct {
        int format;
        int use;
        int width;  // of the slot's line; the domain's one drill tool is 80,000 across
        const char* type;
    } cases[] = {
        {SF_IPC2581, pxdb::LU_DRILL, 80000, "Drill"}, {SF_ODB, pxdb::LU_DRILL, 80000, "Drill"},
        {SF_IPC2581, pxdb::LU_DRILL, 50000, "Mill"},  // no drill tool cuts it
        {SF_ODB, pxdb::LU_ROUT, 80000, "Mill"},       {SF_GENCAD, pxdb::LU_DRILL, 80000, "Mill"},
    };
    for (const auto& c : cases) {
        // Names the row in each failure message, since the checks below look alike for every case.
        SCOPED_TRACE(std::to_string(c.format) + " " + std::to_string(c.use) + " " + std::to_string(c.width));
        pxdb::CPcbDomain d;
        AddLayer(d, "Holes", c.use, pxdb::SURF_TOP);
        AddTool(d, 1, false, 80000);
        CEmitState st;
        st.domain = &d;
        st.format = c.format;
        st.layers.resize(2);
        st.currentLayer = 1;
        std::unique_ptr<pxdb::CPolygon> slot(Polygon({{0, 0}, {0, 100000}}, 1, false));
        SetContext(*slot, LineContext(d, c.width));
        // The path has to be collected before WriteHeader, because the layer's type depends on the
        // paths found on it.
        AddObject(st, st.layers[1], *slot, -1, true, false);
        // The slot forms a mill group in every row, even where the layer stays a drill layer. Only
        // the type differs.
        ASSERT_EQ(st.millGroups.size(), 1u);
        WriteHeader(st);
        // WriteHeader leaves its choice in the layer's LAYER_TYPE property, so the test reads it
        // there and not in the text.
        const pxdb::CUserProp* type = FindUserProp(d.GetLayer(1), "LAYER_TYPE");
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(Str(type->GetValue()), c.type);
    }
}
