// A part's footprint from the design's library: its box, and its outline, marks and texts drawn
// as the part display says, in the view's part display and on its own.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "PartsFixture.h"
#include "apertures/ApShapes.h"
#include "appsvc/CommandSettings.h"
#include "assembly/footprints/DeviceColor.h"
#include "assembly/parts/PartRecord.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "view/LayerDraw.h"

using namespace viewtest;

namespace {

// The polylines drawn with five points (the outline closes on its first corner).
std::vector<DrawCall> Outlines(const CRecordingDrawPort& port)
{
    std::vector<DrawCall> out;
    for (const DrawCall& c : port.Calls())
        if (c.kind == DrawCallKind::Polyline && c.points.size() == 5)
            out.push_back(c);
    return out;
}

std::vector<CPoint> Pixels(std::initializer_list<TPt<int>> points)
{
    std::vector<CPoint> out;
    for (const TPt<int>& p : points)
        out.push_back(WorldToPixel(p));
    return out;
}

}  // namespace

TEST_F(PartsTest, TheBoxIsTheOutlineAndPinsPlacedByThePart)
{
    struct Case {
        const char* name;
        std::string lines;
        TRct<int> box;
    } cases[] = {
        {"top, not turned", "\tTop\tY\n\tLocation\t7d00 7d00\n\tUnassociated\tY\n", {22000, 27000, 42000, 37000}},
        {"top, a quarter turn",
         "\tTop\tY\n\tAngle\t90000\n\tLocation\t7d00 7d00\n\tUnassociated\tY\n",
         {27000, 22000, 37000, 42000}},
        {"bottom, mirrored", "\tTop\tN\n\tLocation\t2710 2710\n\tUnassociated\tY\n", {0, 5000, 20000, 15000}},
    };
    for (const Case& c : cases) {
        CPartBlock* part = AddPart(c.lines);
        TRct<int> box;
        ASSERT_TRUE(part->GetExtents(box)) << c.name;
        EXPECT_EQ(box, c.box) << c.name;
        m_table->RemoveBlock(part);
    }
    // Reading gave the part its device's footprint number; a part whose device and footprint the
    // library does not hold has no box.
    CPartBlock* unknown = AddPart("\tTop\tY\n\tUnassociated\tY\n");
    EXPECT_EQ(unknown->FootPrintId, 3u);
    unknown->DeviceId = 99;
    unknown->FootPrintId = 0xFFFFFFFFu;
    unknown->DropCaches();
    TRct<int> box;
    EXPECT_FALSE(unknown->GetExtents(box));
}

TEST_F(PartsTest, AnAssociatedPartsBoxHoldsItsPads)
{
    Define(10, ApShapeSquare, 4000);
    ASSERT_TRUE(m_top->AddFlash(TPt<int>(50000, 10000), 10, 0, 0, 0, false));
    CDbItem* pad = m_top->GetSlot(m_top->GetSlotCount() - 1)->item;
    const uint32_t uid = pad->GetUniqueId();
    char pinPad[96];
    std::snprintf(pinPad, sizeof pinPad, "\tNumPinPads\t1\n\tPinPad %x, 0, 0, 0, 0, 0, 0, 3\n", uid);
    CPartBlock* part = AddPart(std::string("\tTop\tY\n\tLocation\t7d00 7d00\n\tUnassociated\tN\n") + pinPad);
    ASSERT_EQ(part->GetPins().size(), 1u);
    EXPECT_EQ(part->GetPins()[0].uid[PIN_SLOT_TOP], uid);
    EXPECT_EQ(part->GetPins()[0].mountType, 3);
    EXPECT_EQ(PartPinItem(*part, 0), pad);
    TRct<int> box;
    ASSERT_TRUE(part->GetExtents(box));
    // The outline round (32,000, 32,000) and the pad at (50,000, 10,000).
    EXPECT_EQ(box, TRct<int>(22000, 10000, 50000, 37000));
    // With the pads' true size, as the design's extents switch says.
    SetTrueSizeExtents(true);
    part->DropCaches();
    ASSERT_TRUE(part->GetExtents(box));
    EXPECT_EQ(box, TRct<int>(22000, 8000, 52000, 37000));
}

TEST_F(PartsTest, TheOutlineIsDrawnInTheLayersColourWhereThePartStands)
{
    CPartBlock* part = AddPart("\tTop\tY\n\tLocation\t7d00 7d00\n\tUnassociated\tY\n");
    BlockDrawing().DrawPart(*part, Port(), part->Location, CTransform(), -1);
    const std::vector<DrawCall> outlines = Outlines(Port());
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_EQ(outlines[0].points,
              Pixels({{22000, 27000}, {42000, 27000}, {42000, 37000}, {22000, 37000}, {22000, 27000}}));
    EXPECT_EQ(outlines[0].state.pen.color, kRed);
    // The pin-1 cross stands on pin 1, reaching the largest pad (4 pixels) each way.
    const CPoint pin1 = WorldToPixel(TPt<int>(26000, 32000));
    const auto& calls = Port().Calls();
    EXPECT_NE(std::find_if(calls.begin(), calls.end(),
                           [&](const DrawCall& c) {
                               return c.kind == DrawCallKind::Line && c.points[0] == CPoint(pin1.x - 4, pin1.y);
                           }),
              calls.end());
}

TEST_F(PartsTest, TheDisplaySettingsSayWhatIsDrawnAndInWhichColour)
{
    tagPARTSETTINGS& settings = CommandSettingsRecords().Parts;
    // The device's colour as the library holds it: 2 as read when it shows, else one that does.
    const CFootPrintLibrary* library = FindFootPrintLibrary(*m_table);
    ASSERT_TRUE(library && !library->footprints.empty() && !library->footprints[0]->devices.empty());
    const int deviceColour = library->footprints[0]->devices[0]->colour;
    EXPECT_EQ(deviceColour, IsUsableDeviceColor(2) ? 2 : DeviceColorFromSeed(2));
    struct Case {
        const char* name;
        int outlineSource, outlineColour;  // row 7
        bool outlineShown, populated, showUnpopulated, solid;
        int colour;  // passed
        size_t outlines, filled;
        COLORREF pen;
    } cases[] = {
        {"layer colour", 0, 0, true, true, true, false, -1, 1, 0, kRed},
        {"the part's device colour", 1, 0, true, true, true, false, -1, 1, 0, ColorFromIndex(deviceColour)},
        {"the row's own colour", 2, kIndexBlue, true, true, true, false, -1, 1, 0, kBlue},
        {"colour 0 draws black", 2, kIndexBlue, true, true, true, false, 0, 1, 0, kBlack},
        {"outline row off", 0, 0, false, true, true, false, -1, 0, 0, kRed},
        {"unpopulated, not shown", 0, 0, true, false, false, false, -1, 0, 0, kRed},
        {"unpopulated, shown", 0, 0, true, false, true, false, -1, 1, 0, kRed},
        {"unpopulated, solid outline only", 0, 0, true, false, true, true, -1, 0, 1, kRed},
    };
    CPartBlock* part = AddPart("\tTop\tY\n\tLocation\t7d00 7d00\n\tUnassociated\tY\n");
    // On white, so that black shows (nothing is drawn in the background's colour on screen).
    GetDesignEnv().BkColor = kIndexWhite;
    for (const Case& c : cases) {
        tagPARTELEMENT& outline = settings.Elements[PART_ROW_OUTLINE];
        outline.Source = c.outlineSource;
        outline.CustomColor = c.outlineColour;
        outline.Display = c.outlineShown ? 1 : 0;
        part->Populate = c.populated;
        settings.ShowNoPopulateParts = c.showUnpopulated ? 1 : 0;
        settings.SolidFillNonPopulateOutlines = c.solid ? 1 : 0;
        Port().ClearCalls();
        BlockDrawing().DrawPart(*part, Port(), part->Location, CTransform(), c.colour);
        const std::vector<DrawCall> outlines = Outlines(Port());
        EXPECT_EQ(outlines.size(), c.outlines) << c.name;
        if (!outlines.empty()) {
            EXPECT_EQ(outlines[0].state.pen.color, c.pen) << c.name;
        }
        const size_t filled =
            static_cast<size_t>(std::count_if(Port().Calls().begin(), Port().Calls().end(),
                                              [](const DrawCall& d) { return d.kind == DrawCallKind::Polygon; }));
        EXPECT_EQ(filled, c.filled) << c.name;
    }
}

TEST_F(PartsTest, NothingIsDrawnWithoutAFootprintOrALayerOfItsSide)
{
    CPartBlock* part = AddPart("\tTop\tN\n\tLocation\t7d00 7d00\n\tUnassociated\tY\n");
    // A bottom part on a design with no bottom copper, paste or mask layer.
    BlockDrawing().DrawPart(*part, Port(), part->Location, CTransform(), -1);
    EXPECT_TRUE(Port().Calls().empty());
    part->Top = true;
    part->DeviceId = 99;
    BlockDrawing().DrawPart(*part, Port(), part->Location, CTransform(), -1);
    EXPECT_TRUE(Port().Calls().empty());
    // Off the view window: nothing.
    part->DeviceId = 5;
    part->Location = TPt<int>(500000, 500000);
    part->DropCaches();
    BlockDrawing().DrawPart(*part, Port(), part->Location, CTransform(), -1);
    EXPECT_TRUE(Port().Calls().empty());
}

TEST_F(PartsTest, TheViewDrawsAShownPartInItsPartDisplay)
{
    AddPart("\tTop\tY\n\tLocation\t7d00 7d00\n\tUnassociated\tY\n");
    GetDesignEnv().ViewTopParts = 1;
    EXPECT_FALSE(PaintView(m_table.get(), Port(), nullptr));
    const std::vector<DrawCall> outlines = Outlines(Port());
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_EQ(outlines[0].points,
              Pixels({{22000, 27000}, {42000, 27000}, {42000, 37000}, {22000, 37000}, {22000, 27000}}));
    // The top parts hidden: not drawn.
    GetDesignEnv().ViewTopParts = 0;
    Port().ClearCalls();
    EXPECT_FALSE(PaintView(m_table.get(), Port(), nullptr));
    EXPECT_TRUE(Outlines(Port()).empty());
}

// A clean settings record shows parts that are not fitted, like fitted ones.
TEST_F(PartsTest, UnfittedPartsShowWithCleanSettings)
{
    EXPECT_EQ(tagPARTSETTINGS().ShowNoPopulateParts, 1);
    EXPECT_EQ(CommandSettingsRecords().Parts.ShowNoPopulateParts, 1);
    CPartBlock* part = AddPart("\tTop\tY\n\tLocation\t7d00 7d00\n\tUnassociated\tY\n\tPopulate\tno\n");
    ASSERT_FALSE(part->Populate);
    BlockDrawing().DrawPart(*part, Port(), part->Location, CTransform(), -1);
    EXPECT_EQ(Outlines(Port()).size(), 1u);
}

// On screen the pads of a part's pins are drawn in their row's colour, filled, or as outlines while
// pins are shown as outlines.
TEST_F(PartsTest, PinPadsOnScreenFilledOrAsOutlines)
{
    Define(10, ApShapeSquare, 4000);
    ASSERT_TRUE(m_top->AddFlash(TPt<int>(26000, 32000), 10, 0, 0, 0, false));
    const uint32_t uid = m_top->GetSlot(m_top->GetSlotCount() - 1)->item->GetUniqueId();
    char pinPad[96];
    std::snprintf(pinPad, sizeof pinPad, "\tNumPinPads\t1\n\tPinPad %x, 0, 0, 0, 0, 0, 0, 3\n", uid);
    CPartBlock* part = AddPart(std::string("\tTop\tY\n\tLocation\t7d00 7d00\n\tUnassociated\tN\n") + pinPad);
    tagPARTSETTINGS& settings = CommandSettingsRecords().Parts;
    tagPARTELEMENT& topPads = settings.Elements[PART_ROW_TOP_PADS];
    topPads.Source = 2;
    topPads.CustomColor = kIndexBlue;
    for (const bool outline : {false, true}) {
        settings.ShowPinsOutline = outline ? 1 : 0;
        Port().ClearCalls();
        BlockDrawing().DrawPart(*part, Port(), part->Location, CTransform(), -1);
        const auto& calls = Port().Calls();
        const auto pad = std::find_if(calls.begin(), calls.end(), [](const DrawCall& c) {
            const bool shape = c.kind == DrawCallKind::Rectangle || c.kind == DrawCallKind::Polygon ||
                c.kind == DrawCallKind::Stroke || c.kind == DrawCallKind::ExactPolygon;
            return shape && c.state.pen.color == kBlue;
        });
        ASSERT_NE(pad, calls.end()) << outline;
        EXPECT_EQ(pad->state.brush.IsHollow(), outline) << outline;
    }
    EXPECT_EQ(GetDesignEnv().SketchMode, 0) << "put back";
}

namespace {

// The texts drawn, with where they start.
std::vector<std::pair<std::string, CPoint>> Texts(const CRecordingDrawPort& port)
{
    std::vector<std::pair<std::string, CPoint>> out;
    for (const DrawCall& c : port.Calls())
        if (c.kind == DrawCallKind::Text && !c.points.empty())
            out.emplace_back(c.text, c.points[0]);
    return out;
}

}  // namespace

// The pin names "1" and "2" (8 x 15 pixels each) on 10,000-unit pads: at 4,000 units a pixel a
// pad is narrower and lower than a name, so none is drawn; at a pixel per 1,000 units the pads
// are 10 pixels across and the names stand centred on the pins. Each new scale asks again.
TEST_F(PartsTest, PinNamesAreDrawnWhileEveryPadCanHoldOne)
{
    tagPARTSETTINGS& settings = CommandSettingsRecords().Parts;
    for (tagPARTELEMENT& e : settings.Elements)
        e.Display = 0;
    settings.Elements[PART_ROW_PIN_NUMBER].Display = 1;
    // In a colour of its own (the test's colour table has no white).
    settings.Elements[PART_ROW_PIN_NUMBER].Source = 2;
    settings.Elements[PART_ROW_PIN_NUMBER].CustomColor = kIndexRed;
    CPartBlock* part = AddPart("\tTop\tY\n\tLocation\t7d00 7d00\n\tUnassociated\tY\n");
    CFootPrint* fp = GetFootPrintLibrary(*m_table).FindFootPrintById(3);
    ASSERT_NE(fp, nullptr);
    Define(10, ApShapeSquare, 10000);
    for (CPin& pin : fp->pins) {
        pin.aperture = pin.placedAperture = 10;
        pin.ClearExtents();
    }
    using Written = std::vector<std::pair<std::string, CPoint>>;
    const auto draw = [&](const TRct<int>& view) {
        Show(view);
        Port().ClearCalls();
        BlockDrawing().DrawPart(*part, Port(), part->Location, CTransform(), -1);
        return Texts(Port());
    };

    EXPECT_TRUE(draw(TRct<int>(0, 0, 256000, 256000)).empty());
    EXPECT_EQ(fp->pinLabelFit, 0);
    const Written shown = draw(TRct<int>(0, 0, 64000, 64000));
    EXPECT_EQ(fp->pinLabelFit, 1);
    const CPoint one = WorldToPixel(TPt<int>(26000, 32000)), two = WorldToPixel(TPt<int>(38000, 32000));
    EXPECT_EQ(shown, (Written{{"1", CPoint(one.x - 4, one.y - 7)}, {"2", CPoint(two.x - 4, two.y - 7)}}));
    EXPECT_TRUE(draw(TRct<int>(0, 0, 256000, 256000)).empty());

    // The row switched off draws no names.
    settings.Elements[PART_ROW_PIN_NUMBER].Display = 0;
    EXPECT_TRUE(draw(TRct<int>(0, 0, 64000, 64000)).empty());
}

// A designator is drawn only while the drawing port's box of it is narrower and lower than the part
// on screen: too low at a pixel per 1,000 units, drawn zoomed in twice.
TEST_F(PartsTest, TheDesignatorIsDrawnOnlyWhereItFitsInThePart)
{
    tagPARTSETTINGS& settings = CommandSettingsRecords().Parts;
    for (tagPARTELEMENT& e : settings.Elements)
        e.Display = 0;
    settings.Elements[PART_ROW_REFDES].Display = 1;
    settings.Elements[PART_ROW_REFDES].Source = 2;
    settings.Elements[PART_ROW_REFDES].CustomColor = kIndexRed;
    CPartBlock* part = AddPart("\tTop\tY\n\tLocation\t7d00 7d00\n\tUnassociated\tY\n\tRefDes\t\"R1\"\n");
    const auto drawn = [&](const TRct<int>& view) {
        Show(view);
        Port().ClearCalls();
        BlockDrawing().DrawPart(*part, Port(), part->Location, CTransform(), -1);
        return Texts(Port());
    };
    ASSERT_EQ(part->RefDes, "R1");
    const TRct<int> whole(0, 0, 64000, 64000), near(16000, 16000, 48000, 48000);
    // 20 x 10 pixels: "R1" is lower than the port's 15 pixels of text only once zoomed in.
    EXPECT_TRUE(drawn(whole).empty());
    ASSERT_EQ(drawn(near).size(), 1u);
    EXPECT_EQ(drawn(near)[0].first, "R1");
    // Long enough to be wider than the part even zoomed in.
    part->RefDes = "R1234567890";
    EXPECT_TRUE(drawn(near).empty());
}

namespace {

CFootPrint& TheFootprint(CLayerTable& table) { return *GetFootPrintLibrary(table).footprints.at(0); }

CPoint Middle(const CRect& r) { return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

}  // namespace

TEST_F(PartsTest, OutlineArcsAreDrawnAsChordsAndApertureMarkingsAsTheirAperture)
{
    // The outline: a half circle of radius 10,000 about the origin over the top, closed by its
    // diameter.
    CPolygon& outline = TheFootprint(*m_table).outline;
    outline = CPolygon();
    outline.AddCrn(TPt<int>(10000, 0), false, false);
    outline.AddCrn(TPt<int>(0, 0), true, false);
    outline.AddCrn(TPt<int>(-10000, 0), false, false);
    outline.AddCrn(TPt<int>(10000, 0), false, false);
    CPartBlock* part = AddPart("\tTop\tY\n\tLocation\t7d00 7d00\n\tUnassociated\tY\n");
    part->DropCaches();
    BlockDrawing().DrawPart(*part, Port(), part->Location, CTransform(), -1);
    const CPoint centre = WorldToPixel(TPt<int>(32000, 32000));
    std::vector<CPoint> line;
    for (const DrawCall& c : Port().Calls())
        if (c.kind == DrawCallKind::Polyline && c.points.size() > line.size())
            line = c.points;
    ASSERT_GT(line.size(), 4u) << "the arc is chords, not its three corners";
    EXPECT_EQ(line.front(), WorldToPixel(TPt<int>(42000, 32000)));
    EXPECT_EQ(line.back(), WorldToPixel(TPt<int>(42000, 32000)));
    // Every chord point but the diameter's end stands on the circle (ten pixels out), over the top.
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const double r = std::hypot(line[i].x - centre.x, line[i].y - centre.y);
        EXPECT_NEAR(r, 10.0, 1.0) << i;
        EXPECT_LE(line[i].y, centre.y) << i;
    }

    // A silkscreen marking drawn by a 6,000 round aperture at (0, 3,000) of the footprint.
    tagPARTSETTINGS& settings = CommandSettingsRecords().Parts;
    settings.Elements[PART_ROW_SILK_MARKERS].Display = 1;
    ASSERT_TRUE(m_table->GetApertureList()->SetAperture(30, new CApRound(6000)));
    CPackageMarking marking;
    marking.aperture = 30;
    marking.location = TPt<int>(0, 3000);
    TheFootprint(*m_table).silkscreen.markings.push_back(std::move(marking));
    Port().ClearCalls();
    BlockDrawing().DrawPart(*part, Port(), part->Location, CTransform(), -1);
    const CPoint at = WorldToPixel(TPt<int>(32000, 35000));
    const auto& calls = Port().Calls();
    EXPECT_NE(std::find_if(calls.begin(), calls.end(),
                           [&](const DrawCall& c) {
                               return c.kind == DrawCallKind::Ellipse && std::abs(Middle(c.rect).x - at.x) <= 1 &&
                                   std::abs(Middle(c.rect).y - at.y) <= 1;
                           }),
              calls.end());
    // The row off: the marking is not drawn.
    settings.Elements[PART_ROW_SILK_MARKERS].Display = 0;
    Port().ClearCalls();
    BlockDrawing().DrawPart(*part, Port(), part->Location, CTransform(), -1);
    EXPECT_EQ(std::count_if(Port().Calls().begin(), Port().Calls().end(),
                            [&](const DrawCall& c) { return c.kind == DrawCallKind::Ellipse && Middle(c.rect) == at; }),
              0);
}

TEST_F(PartsTest, ABottomPartKeepsItsOwnTurnAgainstATurnedViewUnlessMirroredImplicitly)
{
    Layer(1, viewtest::kIndexRed)->Type = LT_BOTTOM;
    // Unmirrored by its file, turned 0: the view's quarter turn would turn it the other way.
    CPartBlock* part = AddPart("\tTop\tN\n\tMirrorX\tN\n\tLocation\t7d00 7d00\n\tUnassociated\tY\n");
    ASSERT_FALSE(part->Placement.GetMirrorX());
    // A view turned a quarter about (32,000, 32,000): the part stays where it is.
    const CTransform view(64000, 0, 90000);
    const TPt<int> corner(-10000, -5000);  // the outline's first corner
    for (const bool implicit : {false, true}) {
        SetImplicitMirrorBottom(m_table.get(), implicit);
        part->DropCaches();
        Port().ClearCalls();
        BlockDrawing().DrawPart(*part, Port(), part->Location, view, -1);
        const std::vector<DrawCall> outlines = Outlines(Port());
        ASSERT_EQ(outlines.size(), 1u) << implicit;
        // The marks' way: x negated when implicit, the placement, then the view.
        TPt<int> placed(implicit ? -corner.x : corner.x, corner.y);
        part->GetPlacementTransform().Transform(placed);
        view.Transform(placed);
        // The outlines' way without implicit mirroring: the part's own turn less the view's.
        CTransform own = part->GetPlacementTransform();
        view.Transform(own);
        own.SetAngle(270000);
        TPt<int> turned = corner;
        own.Transform(turned);
        ASSERT_NE(placed, turned);
        EXPECT_EQ(outlines[0].points.front(), WorldToPixel(implicit ? placed : turned)) << implicit;
    }
    SetImplicitMirrorBottom(m_table.get(), false);
}
