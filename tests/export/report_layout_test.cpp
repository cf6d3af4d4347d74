// The report layout rules: labels with a colon, the title size that fits its bar, table fonts
// that shrink (then use the short headings) until the columns fit, where a page's drawing sits by
// the print flags, and what the layer and assembly pages ask of the design.
#include <gtest/gtest.h>

#include <memory>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Color.h"
#include "appsvc/PrintSettings.h"
#include "core/Session.h"
#include "io/export/plot/ReportLayout.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PanelBlock.h"
#include "model/PartBlock.h"
#include "model/StepAreas.h"
#include "support/CleanSession.h"
#include "support/FakeImageDesigns.h"
#include "support/TempFolder.h"

namespace {

// Every character as wide as the point size, lines 1.2 times as high.
class CFixedMeasure : public ITextMeasure {
public:
    // The bold argument is ignored, so widths follow from the character count alone: the 10
    // letters of "Layer Name" at 10 points are 100 wide.
    int TextWidth(std::string_view text, int points, bool) const override
    {
        return static_cast<int>(text.size()) * points;
    }
    // Integer division drops the fraction: 24 points are 28 high, 26 are 31 and 28 are 33.
    int TextHeight(int points, bool) const override { return points * 12 / 10; }
};

}  // namespace

TEST(ReportLayout, LabelsWithColon)
{
    // A trailing blank goes before the colon is added, a text that ends in a colon stays as it is,
    // and one that ends in "%" gets none. Blanks alone give an empty label, not a lone colon.
    const std::pair<const char*, const char*> cases[] = {
        {"Layer ", "Layer:"}, {"Count7", "Count7:"}, {"Done:", "Done:"}, {"Ratio %", "Ratio %"}, {"  ", ""}};
    for (auto [in, out] : cases)
        EXPECT_EQ(LabelWithColon(in), out) << in;
}

TEST(ReportLayout, TitleSizeFitsTheBar)
{
    CFixedMeasure m;
    // At 28 points a line is 33 high and the 14 characters are 392 wide, so both the bar height of
    // 40 and the width of 1000 hold it.
    EXPECT_EQ(TitleFontSize(m, "Stackup Report", 40, 1000), 28);
    EXPECT_EQ(TitleFontSize(m, "Stackup Report", 30, 1000), 24);  // 26 is 31 high
    // 500 characters need 6000 even at 12 points, so 12 is the lower limit and comes back although
    // the title is still too wide.
    EXPECT_EQ(TitleFontSize(m, std::string(500, 'x'), 40, 1000), 12);
}

TEST(ReportLayout, TableFontShrinksThenShortHeadings)
{
    CFixedMeasure m;
    // The third column is hidden: neither its heading nor its margins count in the widths below.
    std::vector<tagREPORTPRINTCOLUMN> columns = {{"Layer Name", "Lyr"}, {"Thickness", "Th"}, {"Hidden", "", true}};
    // 19 characters and 4 margins of 2: 10 points fit 198 pixels.
    EXPECT_EQ(FitTableFont(m, columns, 12, 198, 2), 10);
    // Ten characters at 10 points plus a margin of 2 on both sides: 100 + 4. At 11 points the two
    // columns would need 209 + 8 = 217, over the 198 allowed.
    EXPECT_EQ(columns[0].width, 104);
    // Too narrow for the long headings even at 6 points: the short ones.
    EXPECT_EQ(FitTableFont(m, columns, 12, 80, 2), 12);
    // The fit overwrites the heading in the caller's columns, so the calls below go on with "Lyr"
    // and "Th". Those 5 characters at 12 points need 60 + 8 = 68 of the 80 pixels, which is why
    // the size starts again from 12.
    EXPECT_EQ(columns[0].heading, "Lyr");
    // Even the short headings need 30 + 8 = 38 at 6 points. The smallest size is returned all the
    // same, so a result of 6 doesn't prove that the table fits.
    EXPECT_EQ(FitTableFont(m, columns, 12, 10, 2), 6);
    LayoutTableColumns(columns, 100, 300);
    EXPECT_EQ(columns[0].left, 100);
    EXPECT_EQ(columns[1].left, columns[0].right + 1);
    // The last shown column is stretched to the right edge; its own text would need far less.
    EXPECT_EQ(columns[1].right, 300);
}

namespace {

// Records page starts and ends as letters in call order, so one string comparison checks both
// their number and their sequence.
class CPageLog final : public IReportPages {
public:
    void StartPage() override { events += "S"; }
    void EndPage() override { events += "E"; }
    std::string events;
};

}  // namespace

TEST(ReportPages, MetricsAtThreeHundredDpi)
{
    // Letter at 300 dpi.
    const tagREPORTMETRICS m = ReportMetrics(2550, 3300, 300, 300);
    // Half an inch of margin on every side: 300 / 2 = 150, and 2550 - 150 = 2400 on the right.
    EXPECT_EQ(m.left, 150);
    EXPECT_EQ(m.top, 150);
    EXPECT_EQ(m.right, 2400);
    EXPECT_EQ(m.bottom, 3150);
    // Sizes are rounded to the nearest pixel, not cut: 300 / 16 = 18.75 gives 19, and the indent
    // below, 300 / 8 = 37.5, gives 38.
    EXPECT_EQ(m.gap, 19);
    EXPECT_EQ(m.paragraph, 75);
    EXPECT_EQ(m.barHeight, 113);
    EXPECT_EQ(m.indent, 38);
    EXPECT_EQ(m.cellMargin, 9);
    EXPECT_EQ(m.points, 4);
    EXPECT_EQ(m.penWidth, 5);
}

// The drawing of a layer, assembly or parts page in its area, by the print flags in force.
TEST(ReportPages, TheDrawingSitsInItsAreaByThePrintFlags)
{
    // The first four members are the input. The window is the part of the design that is mapped,
    // and x, y, width and height are where it lands, relative to the area.
    struct Case {
        TRct<int> extents;
        int areaWidth, areaHeight;
        std::uint32_t flags;
        TRct<int> window;
        int x, y, width, height;
    };
    const TRct<int> wide(0, 0, 4000, 2000), tall(0, 0, 1000, 4000);
    // A tall drawing of 1000 x 4000 in 200 x 100 is 25 wide, and the spare 175 halves to 87 in
    // integers. With both flags the window grows about its middle instead: 4000 x 2000 for a
    // square area becomes 4000 x 4000, from -1000 to 3000 in y.
    const Case cases[] = {
        // Fitted with its proportions, from the top left.
        {wide, 100, 100, 0, wide, 0, 0, 100, 50},
        {wide, 100, 100, kPrintFitToPage, wide, 0, 0, 100, 50},
        // Centred: the spare height split above and below.
        {wide, 100, 100, kPrintCenter, wide, 0, 25, 100, 50},
        {tall, 200, 100, kPrintCenter, tall, 87, 0, 25, 100},
        // Fit to page and centred: the window takes the area's proportions and fills it.
        {wide, 100, 100, kPrintFitToPage | kPrintCenter, TRct<int>(0, -1000, 4000, 3000), 0, 0, 100, 100},
        {tall, 200, 100, kPrintFitToPage | kPrintCenter, TRct<int>(-3500, 0, 4500, 4000), 0, 0, 200, 100},
        // The other flags change nothing here; an area of no size draws nothing.
        {wide, 100, 100, kPrintCenter | kPrintColor, wide, 0, 25, 100, 50},
        {wide, 0, 100, kPrintFitToPage | kPrintCenter, wide, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const tagREPORTPLACEMENT p = PlaceReportDrawing(c.extents, c.areaWidth, c.areaHeight, c.flags);
        // Names the flags and area in a failure message, since all cases share the same
        // expectations.
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " area " << c.areaWidth << "x" << c.areaHeight);
        EXPECT_EQ(p.window, c.window);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
        EXPECT_EQ(p.width, c.width);
        EXPECT_EQ(p.height, c.height);
    }
}

TEST(ReportPages, ThePrintFlagsOfTheReportComeBack)
{
    // The settings are shared by the whole program, so the test keeps the flags it found and puts
    // them back at its end.
    const std::uint32_t before = PrintSettingsInForce().flags;
    PrintSettingsInForce().flags = kPrintSketch | kPrintBatch;
    {
        CReportPrintFlags report(kPrintFitToPage | kPrintCenter);
        // The report's flags replace those in force and are not added to them: the sketch and
        // batch bits are gone until the inner block ends.
        EXPECT_EQ(PrintSettingsInForce().flags, kPrintFitToPage | kPrintCenter);
    }
    EXPECT_EQ(PrintSettingsInForce().flags, kPrintSketch | kPrintBatch);
    PrintSettingsInForce().flags = before;
}

TEST(ReportPages, TheFlowStartsPagesWhereBlocksDoNotFit)
{
    CPageLog log;
    // The flow reports to the log by reference, so the log is declared first and outlives it.
    CReportPageFlow flow(ReportMetrics(1000, 1000, 100, 100), log);  // printable 50..950
    flow.Begin();
    EXPECT_EQ(flow.CurrentY(), 50);
    // A paragraph at the top of the page is nothing.
    flow.NextParagraph();
    EXPECT_EQ(flow.CurrentY(), 50);
    tagREPORTRECT row, cell;
    // False means that no new page was needed. The row starts 10 below the current y, at 60, its
    // cells get the same top and bottom, and the current y moves to the row's bottom.
    EXPECT_FALSE(flow.ReserveRow(100, 10, row, {&cell}));
    EXPECT_EQ(row.top, 60);
    EXPECT_EQ(row.bottom, 160);
    EXPECT_EQ(cell.top, 60);
    EXPECT_EQ(cell.bottom, 160);
    EXPECT_EQ(flow.CurrentY(), 160);
    flow.NextParagraph();
    // A paragraph is a quarter of an inch, 25 pixels at 100 dpi: 160 + 25.
    EXPECT_EQ(flow.CurrentY(), 185);
    // EnsureSpace leaves current y where it is.
    tagREPORTRECT block;
    EXPECT_FALSE(flow.EnsureSpace(700, block));
    // The block starts a gap below the current y: 100 / 16 rounds to 6, so 185 + 6 = 191. It would
    // end at 891, above the bottom of 950.
    EXPECT_EQ(block.top, 191);
    EXPECT_EQ(flow.CurrentY(), 185);
    // 191 + 800 = 991 is past 950, so a page starts and the block sits at its very top, without
    // the gap.
    EXPECT_TRUE(flow.EnsureSpace(800, block));
    EXPECT_EQ(block.top, 50);
    // The first S comes from Begin, the E and the second S from the block of 800.
    EXPECT_EQ(log.events, "SES");
    // Exactly to the bottom still fits; one more does not.
    flow.SetCurrentY(850);
    EXPECT_FALSE(flow.NeedSpace(100));
    EXPECT_TRUE(flow.NeedSpace(101));
    EXPECT_EQ(flow.CurrentY(), 50);
    // One page from Begin, one for the block of 800 and one for the 101 that did not fit below
    // 850.
    EXPECT_EQ(flow.Pages(), 3);
}

// ---- what the layer and assembly pages ask of the design ----------------------------------------

namespace {

// Gives each test a new session and an initialised design whose flashes use aperture 10. Parts and
// flashes are added by the helpers.
class ReportDesignTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        ASSERT_TRUE(m_apertures.SetShape(10, ApShapeRound, 254000, 254000, 0, 0));
        SetDefaultLayerCount(kMinDefaultLayers);
        m_design = std::make_unique<CLayerTable>(&m_apertures);
        m_design->Reset(0);
        m_design->InitAllLayers(false);
    }
    void TearDown() override
    {
        // The design is destroyed before the session is reset; the apertures it points to are a
        // member and live on until the fixture goes.
        m_design.reset();
        ResetSession();
    }
    // Id and side are set before the part is registered. The tests never delete it themselves.
    CPartBlock* AddPart(CLayerTable& design, int id, bool top)
    {
        auto* part = new CPartBlock(&design);
        part->Id = id;
        part->Top = top;
        design.RegisterBlock(part);
        return part;
    }
    // Flashes differ only in layer, x and part; a part id of -1 stands for no part. The new item
    // is taken from the last slot, so the cast relies on AddFlash having appended it. EXPECT is
    // used because ASSERT needs a function that returns nothing.
    CDbItem* AddFlash(int layer, int x, int partId)
    {
        CLayer* l = m_design->GetLayer(layer);
        EXPECT_TRUE(l->AddFlash(TPt<int>(x, 1000000), 10, 0, 0, 0, false));
        CDbItem* item = l->GetSlot(l->GetSlotCount() - 1)->item;
        static_cast<CDbFlash*>(item)->SetPartId(partId);
        // Called for its effect on the layer, as the result is dropped; tests later read the
        // extents with false.
        l->GetExtents(true);
        return item;
    }

    pxtest::TempFolder m_folder{"report-design"};
    // Declared before the design, which keeps a pointer to it, so it is destroyed after it.
    CApertureList m_apertures{false};
    std::unique_ptr<CLayerTable> m_design;
};

}  // namespace

TEST_F(ReportDesignTest, AssemblySidesOfPartsAndPanelImages)
{
    EXPECT_FALSE(FindAssemblySides(*m_design).top);
    AddPart(*m_design, 1, false);
    tagASSEMBLYSIDES sides = FindAssemblySides(*m_design);
    EXPECT_FALSE(sides.top);
    EXPECT_TRUE(sides.bottom);
    // A panel image's parts count for the panel.
    CLayerTable image(&m_apertures);
    image.Reset(0);
    AddPart(image, 2, true);
    auto* panel = new CPanelBlock(m_design.get());
    m_design->RegisterBlock(panel);
    CFakeImageDesigns designs;
    CInstalledImageDesigns installed(designs);
    ASSERT_TRUE(designs.LoadInto(*panel, image));
    sides = FindAssemblySides(*m_design);
    // The top side comes only from part 2 inside the image, the bottom side still from part 1 of
    // the design itself.
    EXPECT_TRUE(sides.top);
    EXPECT_TRUE(sides.bottom);
    // The image and the fake designs are locals, gone by the time TearDown destroys the design, so
    // the panel is taken out while they still exist.
    m_design->RemoveBlock(panel);
}

TEST_F(ReportDesignTest, SideLayersByType)
{
    const struct {
        int type;
        bool top, bottom;
    } cases[] = {{LT_TOP, true, false},       {LT_PASTE_TOP, true, false}, {LT_MASK_TOP, true, false},
                 {LT_BOTTOM, false, true},    {LT_PASTE_BOT, false, true}, {LT_MASK_BOT, false, true},
                 {LT_SILK_TOP, false, false}, {LT_BORDER, false, false}};
    for (const auto& c : cases) {
        // Every layer is made an inner one first, so only layer 1 can decide the answer.
        for (int n = 0; n < m_design->GetCount(); ++n)
            m_design->GetLayer(n)->Type = LT_INNER;
        m_design->GetLayer(1)->Type = c.type;
        EXPECT_EQ(HasAssemblySideLayer(*m_design, true), c.top) << c.type;
        EXPECT_EQ(HasAssemblySideLayer(*m_design, false), c.bottom) << c.type;
    }
}

TEST_F(ReportDesignTest, VisibleExtentsAndPartPins)
{
    for (int n = 0; n < m_design->GetCount(); ++n)
        m_design->GetLayer(n)->Visibility = 0;
    EXPECT_TRUE(GetVisibleDrawingExtents(*m_design).IsEmpty());
    CDbItem* pin = AddFlash(0, 1000000, 7);
    AddFlash(2, 3000000, -1);
    AddFlash(2, 2000000, 7);
    // Only the shown layer's items count.
    m_design->GetLayer(0)->Visibility = 1;
    const TRct<int> one = GetVisibleDrawingExtents(*m_design);
    // The flashes of layer 2 lie further right, at 2000000 and 3000000, so equality shows that the
    // hidden layer adds nothing.
    EXPECT_EQ(one.x2, m_design->GetLayer(0)->GetExtents(false).x2);
    m_design->GetLayer(2)->Visibility = 1;
    EXPECT_GT(GetVisibleDrawingExtents(*m_design).x2, one.x2);
    CPartBlock* part = AddPart(*m_design, 7, true);
    // Pins are matched by part id across the layers: one on layer 0 and one on layer 2, while the
    // flash with -1 is left out. Layer 0 comes first.
    const std::vector<CDbItem*> pins = PartPins(*m_design, *part);
    ASSERT_EQ(pins.size(), 2u);
    EXPECT_EQ(pins[0], pin);
}

TEST(ReportPartDisplay, LightCustomColoursPrintGreyAndComeBack)
{
    CColorTable& colours = ProgramColors();
    // A copy of the whole table, because the colours are shared and the test adds to them.
    const CColorTable before = colours;
    tagPARTSETTINGS parts;
    const int light = ColorIndexFromRgb(0x0000C8);  // red 200
    const int dark = ColorIndexFromRgb(0x0000BE);  // red 190
    parts.Elements[0] = {"Top Pad", "blue", true, 1, 2, light, 0, 0};
    parts.Elements[1] = {"Bot Pad", "green", true, 1, 2, dark, 0, 0};
    parts.Elements[2] = {"THD Pad", "red", true, 1, 0, light, 0, 0};  // not its custom colour
    parts.Elements[3] = {"Ref Des", "white", false, 0, 2, light, 0, 0};  // not shown
    {
        CPrintPartColours print(parts);
        // Only element 0 is shown, uses its custom colour and is lighter than the limit. It prints
        // in grey 190, while the red of 190 in element 1 is dark enough to stay.
        EXPECT_EQ(ColorFromIndex(parts.Elements[0].CustomColor), 0xBEBEBEu);
        EXPECT_EQ(parts.Elements[1].CustomColor, dark);
        EXPECT_EQ(parts.Elements[2].CustomColor, light);
        EXPECT_EQ(parts.Elements[3].CustomColor, light);
    }
    // The guard puts back the element's colour index; the colour table is put back by the test.
    EXPECT_EQ(parts.Elements[0].CustomColor, light);
    colours = before;
}

TEST(ReportPartDisplay, PartsViewShowsOutlineAndPinNumbers)
{
    tagPARTSETTINGS parts;
    for (tagPARTELEMENT& e : parts.Elements)
        e.Display = 0;
    parts.Elements[0].Display = 1;  // Top Pad as set
    parts.Elements[4].Display = 1;  // Pin 1 goes
    {
        CPartsViewDisplay view(parts);
        std::string shown;
        for (const tagPARTELEMENT& e : parts.Elements)
            if (e.Display)
                shown += e.Name + ",";
        // Outline and Pin Num are switched on though they were off, Pin 1 is switched off, and Top
        // Pad keeps what was set.
        EXPECT_EQ(shown, "Top Pad,Outline,Pin Num,");
    }
    EXPECT_EQ(parts.Elements[4].Display, 1);
    EXPECT_EQ(parts.Elements[7].Display, 0);
}

namespace {

// Step area 0 of every design exists.
class CStepAreaZero final : public IStepAreas {
public:
    // The returned pointer only has to differ from null; the design passed in is ignored.
    void* FindStepArea(CLayerTable*, int stepIndex) override { return stepIndex == 0 ? this : nullptr; }
};

}  // namespace

TEST_F(ReportDesignTest, APasteLayerWithAStepAreaItemIsStepped)
{
    CStepAreaZero areas;
    // A pointer to a local is installed, so it is cleared at the end. The checks between are
    // EXPECTs, which do not leave the test early.
    SetStepAreas(&areas);
    CLayer* paste = m_design->GetLayer(1);
    paste->Type = LT_PASTE_TOP;
    CDbItem* flash = AddFlash(1, 1000000, -1);
    EXPECT_FALSE(IsSteppedPasteLayer(*paste)) << "no step area";
    flash->SetStepIndex(0);
    EXPECT_TRUE(IsSteppedPasteLayer(*paste));
    // The item keeps its step area; the layer's type alone turns the answer round.
    paste->Type = LT_TOP;
    EXPECT_FALSE(IsSteppedPasteLayer(*paste)) << "not a paste layer";
    SetStepAreas(nullptr);
}
