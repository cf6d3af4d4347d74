// Custom apertures made of a layer's items: the macro lines each item kind gives, relative to the
// origin and in inches, through the real layer walk (CLayerShapes); the NC items with their tool
// comments; and the refusal when no D-code is free.
#include <memory>
#include <string>
#include <vector>

#include "LayerFixture.h"
#include "apertures/ApMacro.h"
#include "apertures/ApShapes.h"
#include "apertures/CustomAp.h"
#include "apertures/CustomFromLayer.h"
#include "apertures/Graphic.h"
#include "layers/Layer.h"
#include "layers/LayerShapes.h"
#include "model/PolyItem.h"
#include "support/Units.h"

namespace {

// Comment primitives take a line as well, so an index into the result matches the index into the
// macro's prims.
std::vector<std::string> Lines(const tagAPMACRO& m)
{
    std::vector<std::string> out;
    m.WriteText(nullptr, &out, false);
    return out;
}

// Shapes given by the test, as an NC layer would give them.
class CListedShapes : public ILayerShapes {
public:
    // A fixed one-inch square, not worked out from the list; shapes given by a test may lie
    // outside it.
    TRct<int> Extents() override { return TRct<int>(0, 0, kInch, kInch); }
    // Shapes are handed over in list order, which the expected primitive sequences below depend
    // on.
    void ForEachShape(const std::function<void(const tagLAYERSHAPE&)>& fn) override
    {
        for (const tagLAYERSHAPE& s : shapes)
            fn(s);
    }
    std::vector<tagLAYERSHAPE> shapes;
};

class CustomFromLayerTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        table = NewTable();
        layer = table->GetLayer(0);
    }
    // LayerToMacro hands over a macro the caller must delete, hence the unique_ptr. A null macro
    // becomes an empty list, so callers check the size before they index a line.
    std::vector<std::string> MacroOf(TPt<int> origin = TPt<int>(0, 0))
    {
        CLayerShapes shapes(*layer);
        std::unique_ptr<tagAPMACRO> m(LayerToMacro(Apertures(), shapes, origin, false));
        return m ? Lines(*m) : std::vector<std::string>{};
    }
    CLayerTable* table = nullptr;
    CLayer* layer = nullptr;
};

TEST_F(CustomFromLayerTest, FlashBecomesItsGraphicAboutTheOrigin)
{
    Apertures().SetShape(10, ApShapeRound, kInch / 20, kInch / 20, ApTypeThruHole, -1);
    ASSERT_TRUE(layer->AddFlash(TPt<int>(kInch, 2 * kInch), 10, 0, 0, 0, false));
    // The flash at (1, 2) inches taken about the origin (1, 1) gives the centre 0,1. The aperture
    // is a twentieth of an inch, so the circle line starts with code 1, exposure 1 and diameter
    // 0.05.
    const auto lines = MacroOf(TPt<int>(kInch, kInch));
    ASSERT_EQ(1u, lines.size());
    // Searching backwards from position 0 can match only at the start, so rfind with 0 serves as a
    // prefix test here and below.
    EXPECT_EQ(0u, lines[0].rfind("1,1,0.05", 0)) << lines[0];
    EXPECT_NE(std::string::npos, lines[0].find(",0,1")) << lines[0];
}

TEST_F(CustomFromLayerTest, DrawsByApertureShape)
{
    // A straight draw with a rectangle is one rectangle, lengthened by the aperture's size along
    // the draw: 0.2 + 0.03 = 0.23 high for the vertical case, 0.2 + 0.01 = 0.21 wide for the
    // horizontal one. On a slant the swept square is a six-cornered outline (code 4). A round
    // aperture needs three lines, the stroke coming first.
    struct Case {
        const char* name;
        int shape, w, h;
        TPt<int> a, b;
        const char* first;  // start of the first line
        size_t count;
    } cases[] = {
        {"vertical rectangle",
         ApShapeRectangle,
         kInch / 100,
         3 * kInch / 100,
         {0, 0},
         {0, kInch / 5},
         "21,1,0.01,0.23",
         1},
        {"horizontal square", ApShapeSquare, kInch / 100, kInch / 100, {0, 0}, {kInch / 5, 0}, "21,1,0.21,0.01", 1},
        {"slanted rectangle", ApShapeRectangle, kInch / 100, kInch / 100, {0, 0}, {kInch / 5, kInch / 5}, "4,1,6,", 1},
        {"round", ApShapeRound, kInch / 100, kInch / 100, {0, 0}, {kInch / 5, 0}, "20,1,", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the clear, the draws of earlier cases would add their lines to the count. D-code
        // 11 is redefined for every case.
        layer->Clear(false);
        Apertures().SetShape(11, c.shape, c.w, c.h, ApTypeThruHole, -1);
        ASSERT_TRUE(layer->AddDraw(c.a, c.b, 11, 0, 0, 0, false));
        const auto lines = MacroOf();
        ASSERT_EQ(c.count, lines.size());
        EXPECT_EQ(0u, lines[0].rfind(c.first, 0)) << lines[0];
    }
}

TEST_F(CustomFromLayerTest, FilledPolygonsAndPolylines)
{
    Apertures().SetShape(10, ApShapeRound, kInch / 100, kInch / 100, ApTypeThruHole, -1);
    auto filled = std::make_unique<CDbPoly>(0, 0, kInch, kInch);
    // The raster flag decides between a filled area and a stroked outline; the second half of the
    // test differs from the first in this flag and in having no void.
    filled->SetRaster(true);
    filled->SetDCode(10);
    // The void is a triangle, closed by repeating its first corner as the fourth point.
    CPolygon* hole = filled->AddVoid();
    for (TPt<int> p : {TPt<int>(kInch / 4, kInch / 4), TPt<int>(kInch / 2, kInch / 4), TPt<int>(kInch / 2, kInch / 2),
                       TPt<int>(kInch / 4, kInch / 4)})
        hole->AddCrn(p);
    // The layer gets a plain pointer while the unique_ptr goes on owning the polygon, which
    // therefore stays alive until the test ends.
    ASSERT_TRUE(layer->AddItem(filled.get(), 0, false, false));
    auto lines = MacroOf();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(0u, lines[0].rfind("4,1,", 0)) << lines[0];
    // Exposure 0 erases only what was drawn before it, so the void's line has to come after the
    // outline it cuts.
    EXPECT_EQ(0u, lines[1].rfind("4,0,", 0)) << lines[1];

    // The same outline unfilled is a polyline stroked with its round aperture: no outline lines.
    layer->Clear(false);
    auto line = std::make_unique<CDbPoly>(0, 0, kInch, kInch);
    line->SetRaster(false);
    line->SetDCode(10);
    ASSERT_TRUE(layer->AddItem(line.get(), 0, false, false));
    lines = MacroOf();
    ASSERT_FALSE(lines.empty());
    for (const std::string& l : lines)
        EXPECT_NE(0u, l.rfind("4,", 0)) << l;
    EXPECT_EQ(0u, lines[0].rfind("20,1,", 0)) << lines[0];
}

TEST_F(CustomFromLayerTest, ExpandedVoidsGiveVoidlessPieces)
{
    Apertures().SetShape(10, ApShapeRound, kInch / 100, kInch / 100, ApTypeThruHole, -1);
    auto filled = std::make_unique<CDbPoly>(0, 0, kInch, kInch);
    filled->SetRaster(true);
    filled->SetDCode(10);
    CPolygon* hole = filled->AddVoid();
    for (TPt<int> p : {TPt<int>(kInch / 4, kInch / 4), TPt<int>(3 * kInch / 4, kInch / 4),
                       TPt<int>(3 * kInch / 4, 3 * kInch / 4), TPt<int>(kInch / 4, 3 * kInch / 4),
                       TPt<int>(kInch / 4, kInch / 4)})
        hole->AddCrn(p);
    ASSERT_TRUE(layer->AddItem(filled.get(), 0, false, false));
    CLayerShapes shapes(*layer);
    TPt<int> origin(0, 0);
    // The last argument asks for the voids to be expanded: the area is cut into pieces that leave
    // the hole free instead of being drawn whole and then erased.
    std::unique_ptr<tagAPMACRO> expanded(LayerToMacro(Apertures(), shapes, origin, false, true));
    ASSERT_TRUE(expanded);
    const auto lines = Lines(*expanded);
    ASSERT_GE(lines.size(), 2u);
    // Every line must be an outline with exposure 1. A single 4,0 line would mean that a void was
    // still written as an erasing outline.
    for (const std::string& l : lines)
        EXPECT_EQ(0u, l.rfind("4,1,", 0)) << l;
    // The pieces cover the polygon's extents.
    CGraphic pieces;
    // Evaluate turns the macro back into a graphic, so the two forms can be compared by their
    // extents although their lines differ.
    ASSERT_TRUE(expanded->Evaluate(pieces, nullptr, false));
    std::unique_ptr<tagAPMACRO> plain(LayerToMacro(Apertures(), shapes, origin, false, false));
    CGraphic whole;
    ASSERT_TRUE(plain->Evaluate(whole, nullptr, false));
    const TRct<int> wholeBox = whole.GetExtents(), piecesBox = pieces.GetExtents();
    EXPECT_EQ(wholeBox, piecesBox);
    // The hidden custom passes the choice on.
    const int hidden = CreateHiddenCustomFromLayer(shapes, Apertures(), "OPEN", -1, nullptr, false, true);
    // A D-code comes back on success; a negative value means that no aperture was made.
    ASSERT_GE(hidden, 0);
}

TEST_F(CustomFromLayerTest, MillCutsAreRoundedAtTheirStartsAndAtExtensionVertices)
{
    // The shapes are listed by hand, so the test controls exactly which vertices are extensions.
    CListedShapes nc;
    tagLAYERSHAPE mill;
    mill.kind = tagLAYERSHAPE::MillPath;
    mill.tool = 2;
    mill.toolSize = kInch / 10;
    tagSHAPESEGMENT a;  // a straight cut to an extension vertex
    a.start = TPt<int>(0, 0);
    a.end = TPt<int>(kInch, 0);
    a.endExtension = true;
    // The arc is a half circle of half an inch radius, from (1, 0) to (1, 1) about (1, 0.5). Each
    // segment starts where the one before it ends.
    tagSHAPESEGMENT arc;  // an arc ending on an extension vertex
    arc.arc = true;
    arc.start = a.end;
    arc.centre = TPt<int>(kInch, kInch / 2);
    arc.end = TPt<int>(kInch, kInch);
    arc.endExtension = true;
    // This segment carries no flag for its own start; whether it is rounded there depends on the
    // end of the segment before it.
    tagSHAPESEGMENT b;  // straight on: rounded at its start as the arc's end is an extension
    b.start = arc.end;
    b.end = TPt<int>(0, kInch);
    mill.path = {a, arc, b};
    nc.shapes.push_back(mill);
    TPt<int> origin(0, 0);
    std::unique_ptr<tagAPMACRO> m(LayerToMacro(Apertures(), nc, origin, false));
    ASSERT_TRUE(m);
    // @mill, circle, stroke, circle (extension), arc, circle (start), stroke, circle (path end), @end.
    const std::vector<int> codes = {0, 1, 20, 1, 80, 1, 20, 1, 0};
    // The sizes are asserted first because the loop indexes prims by the expected list.
    ASSERT_EQ(codes.size(), m->prims.size());
    for (size_t k = 0; k < codes.size(); ++k)
        EXPECT_EQ(codes[k], m->prims[k].code) << k;

    // Without extension vertices the arc runs on into the straight cut: no circle between them.
    nc.shapes[0].path[0].endExtension = false;
    // The flags are changed in the listed copy, as push_back copied mill and a change to mill
    // itself would not reach it.
    nc.shapes[0].path[1].endExtension = false;
    m.reset(LayerToMacro(Apertures(), nc, origin, false));
    // Two circles drop out against the first list, those around the arc, which leaves seven
    // primitives. The circles at the path's start and end stay.
    const std::vector<int> plain = {0, 1, 20, 80, 20, 1, 0};
    ASSERT_EQ(plain.size(), m->prims.size());
    for (size_t k = 0; k < plain.size(); ++k)
        EXPECT_EQ(plain[k], m->prims[k].code) << k;
}

TEST_F(CustomFromLayerTest, NcItemsKeepTheirMeaningInComments)
{
    CListedShapes nc;
    tagLAYERSHAPE drill;
    drill.kind = tagLAYERSHAPE::Drill;
    drill.tool = 3;
    drill.toolSize = kInch / 40;
    // The leading 0 is the comment line's primitive code, so the stored comment below begins at
    // the comma after it.
    drill.toolComment = "0,@nctool=3,0,1,63500";
    drill.start = TPt<int>(kInch, 0);
    nc.shapes.push_back(drill);
    // The list already holds a copy with the comment, so clearing it affects only the second
    // drill, which then gives just its tool mark and its circle.
    drill.toolComment.clear();
    drill.start = TPt<int>(2 * kInch, 0);
    nc.shapes.push_back(drill);
    tagLAYERSHAPE slot;
    slot.kind = tagLAYERSHAPE::Slot;
    slot.tool = 4;
    slot.toolSize = kInch / 20;
    slot.end = TPt<int>(kInch, 0);
    nc.shapes.push_back(slot);
    tagLAYERSHAPE circle;
    circle.kind = tagLAYERSHAPE::DrilledCircle;
    circle.tool = 5;
    circle.toolSize = kInch / 10;
    circle.radius = kInch;
    nc.shapes.push_back(circle);

    TPt<int> origin(0, 0);
    std::unique_ptr<tagAPMACRO> m(LayerToMacro(Apertures(), nc, origin, false));
    ASSERT_TRUE(m);
    // Comments (code 0) carry the NC meaning around the geometry.
    const std::vector<int> codes = {0, 0, 1, 0, 1, 0, 20, 0, 0, 80, 0};
    // By index: 0 to 2 are the first drill with its tool comment, 3 and 4 the second drill, 5 to 7
    // the slot between its marks, 8 to 10 the drilled circle between its marks.
    ASSERT_EQ(codes.size(), m->prims.size());
    for (size_t k = 0; k < codes.size(); ++k)
        EXPECT_EQ(codes[k], m->prims[k].code) << k;
    EXPECT_EQ(",@nctool=3,0,1,63500", m->prims[0].comment);
    for (size_t k : {1u, 3u})
        EXPECT_EQ(",@t,3", m->prims[k].comment);
    EXPECT_EQ(",@slot=4", m->prims[5].comment);
    EXPECT_EQ(",@end", m->prims[7].comment);
    EXPECT_EQ(",@circ=5", m->prims[8].comment);
    EXPECT_EQ(",@end", m->prims[10].comment);
    const auto lines = Lines(*m);
    // A fortieth of an inch is 0.025, and the first hit lies at x = 1 inch.
    EXPECT_EQ(0u, lines[2].rfind("1,1,0.025,1", 0)) << lines[2];
    EXPECT_EQ(0u, lines[6].rfind("20,1,0.05", 0)) << lines[6];
    // The ring runs on the hits' centre line: the radius less half the tool, about the centre.
    CGraphic ring;
    ASSERT_TRUE(m->Evaluate(ring, nullptr, false));
    const TRct<int> box = ring.GetExtents();
    // With a 1 inch radius and a 0.1 inch tool the centre line is at 0.95, and half the tool
    // outside it brings the edge back to 1 inch. The right side is not compared, as the drill at x
    // = 2 reaches past the ring.
    EXPECT_NEAR(-kInch, box.x1, kInch / 100);
    EXPECT_NEAR(-kInch, box.y1, kInch / 100);
    EXPECT_NEAR(kInch, box.y2, kInch / 100);
}

TEST_F(CustomFromLayerTest, FullListRefusesAndStaysUnchanged)
{
    Apertures().SetShape(10, ApShapeRound, kInch / 100, kInch / 100, ApTypeThruHole, -1);
    ASSERT_TRUE(layer->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    // Every free user D-code is filled, each with a size of its own, while those already defined,
    // such as 10, are kept.
    for (int d = kFirstUserDCode; d <= kLastUserDCode; ++d)
        if (!Apertures().IsDefined(d))
            Apertures().SetShape(d, ApShapeRound, 1000 + d, 1000 + d, ApTypeThruHole, -1);
    // Counted after the filling and before the refused call, so that a custom definition left
    // behind by the refusal would show.
    const int customs = Apertures().GetCustomApCount();
    CLayerShapes shapes(*layer);
    EXPECT_EQ(-1, CreateCustomApFromLayer(shapes, Apertures(), "PAD", -1, nullptr, true));
    EXPECT_EQ(customs, Apertures().GetCustomApCount());
    EXPECT_EQ(1, HeadlessUiPort().Messages().size());
    EXPECT_EQ("Unable to create a custom aperture, there are no unused DCodes.\nCompact the aperture table to remove "
              "unused apertures.",
              HeadlessUiPort().Messages().front().request.text);

    // An internal D-code is still free.
    const int hidden = CreateHiddenCustomFromLayer(shapes, Apertures(), "PAD", -1, nullptr, true);
    // Hidden D-codes start at kFirstHiddenDCode, apart from the user range filled above, so a full
    // user list does not block them.
    ASSERT_GE(hidden, kFirstHiddenDCode);
    EXPECT_TRUE(Apertures().GetAt(hidden)->IsHidden());
    ASSERT_TRUE(Apertures().GetAt(hidden)->IsCustom());
    // The cast is valid only because IsCustom was asserted just before. The hidden mark must be on
    // both the aperture and the custom definition it refers to.
    EXPECT_TRUE(static_cast<CApCustom*>(Apertures().GetAt(hidden))->GetCustomAp()->IsHidden());
}

}  // namespace
