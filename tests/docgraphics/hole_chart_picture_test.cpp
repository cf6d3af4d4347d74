// A hole chart's table drawn into a scratch layer, its picture flash and the symbol flashes on
// the drill layer's hits.
#include "HoleChartFixture.h"
#include "apertures/ApShapes.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "appsvc/Units.h"
#include "core/TRct.h"
#include "docgraphics/DocText.h"
#include "docgraphics/HoleChartPicture.h"
#include "model/UserProp.h"

using namespace hctest;

namespace {

class HoleChartPictureTest : public HoleChartTest {
protected:
    // Three tools with one hit each.
    void ThreeRows()
    {
        // Tool t has its only hit at x = t * 200000, so a test can work out where a symbol belongs
        // from its tool number.
        for (int t : {1, 2, 3}) {
            AddTool(t, 25400 * t);
            Hit(t, t * 200000, 0);
        }
    }
    static int Property(CDbItem& item, const char* name)
    {
        const CPropertyList* list = item.GetPropertyList();
        const CUserProp* p = list ? list->Find(StringId(name)) : nullptr;
        // -1 stands both for an item without properties and for one that lacks this property.
        return p ? p->GetInteger() : -1;
    }
    static std::vector<CDbItem*> Symbols(const CHoleChart& chart)
    {
        std::vector<CDbItem*> out;
        // The picture flash carries the chart's id as well, so the id alone would count it as a
        // symbol. The item flag, which the picture does not have, tells the two apart.
        for (CDbItem* f : Flashes(Drawing()))
            if ((f->GetFlags() & kDocItemProperties) && Property(*f, kHoleChartIdProp) == static_cast<int>(chart.id))
                out.push_back(f);
        return out;
    }
};

}  // namespace

TEST_F(HoleChartPictureTest, ThreeDataRowsDrawSixRulesAndFiveRowHeights)
{
    ThreeRows();
    auto chart = Chart();
    CDocScratchLayer scratch(Table());
    // A pen of the chart's line width gets its own D-code, which later picks the rules out from
    // everything else in the scratch layer.
    CDocPen pen(*Table().GetApertureList(), chart->symbolLineWidth);
    ASSERT_TRUE(DrawHoleChartTable(Table(), *chart, scratch.Layer(), pen.DCode()));
    const tagHCOUTLINE outline = LayoutHoleChart(*chart);
    ASSERT_GT(chart->rowHeight, 0);
    // Three of the five heights are the data rows. Five heights stacked on each other are bounded
    // by six horizontal rules, the number counted below.
    EXPECT_EQ(outline.height, 5 * chart->rowHeight);
    int rules = 0;
    for (int64_t i = 0; i < scratch.Layer().GetSlotCount(); ++i) {
        CDbItem* item = scratch.Layer().GetSlot(i)->item;
        if (item->GetType() != ITEM_DRAW || item->GetDCodeValue() != pen.DCode())
            continue;
        const TRct<int> e = DocItemExtents(*item);
        // A full rule is one pen width high and, because the pen reaches half its width past
        // either end, one pen width longer than the table. Both must match, so upright lines and
        // partial ones add 0.
        rules += e.y2 - e.y1 == chart->symbolLineWidth && e.x2 - e.x1 == outline.width + chart->symbolLineWidth;
    }
    EXPECT_EQ(rules, 6);
}

TEST_F(HoleChartPictureTest, AnEmptyTitleBecomesTheDefaultAndATitleWiderThanTheColumnsWidensSize)
{
    ThreeRows();
    auto chart = Chart();
    chart->title.clear();
    // The layout is not a pure measurement: it writes the default title, the row height and the
    // widths back into the chart.
    LayoutHoleChart(*chart);
    EXPECT_EQ(chart->title, "Hole Chart\n");
    EXPECT_EQ(chart->rowHeight, static_cast<int>(2 * chart->textHeight * chart->lineSpacing));
    chart->title = std::string(80, 'W');
    LayoutHoleChart(*chart);
    long long sum = 0;
    for (const tagHCCOLUMN& c : chart->columns)
        sum += c.width;
    // The columns must add up to the title's width exactly; a unit lost in sharing out the extra
    // width would leave the table's right edge off.
    EXPECT_EQ(sum, chart->titleWidth);
    EXPECT_EQ(chart->tableWidth, chart->titleWidth);
}

TEST_F(HoleChartPictureTest, ALiveChartIsOnePictureFlashAndOneSymbolPerHit)
{
    ThreeRows();
    auto chart = Chart();
    chart->anchor = {kInch, kInch};
    ASSERT_TRUE(BuildHoleChartImage(Table(), *chart, true));
    CDbItem* image = chart->ImageItem(Table());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetLocation(), chart->anchor);
    EXPECT_EQ(Property(*image, kHoleChartIdProp), static_cast<int>(chart->id));
    // The cast gives null both when the D-code is free and when it holds another kind of aperture,
    // so one check covers the two.
    const auto* picture = dynamic_cast<const CApCustom*>(Table().GetApertureList()->GetAt(chart->imageDCode));
    ASSERT_NE(picture, nullptr);
    // Searching backwards from position 0 can only match at the start, which makes this a test for
    // the prefix.
    EXPECT_EQ(picture->GetCustomAp()->name.rfind("HoleChart", 0), 0u);
    EXPECT_EQ(PlaceHoleChartSymbols(Table(), *chart, true), 3);
    const std::vector<CDbItem*> symbols = Symbols(*chart);
    ASSERT_EQ(symbols.size(), 3u);
    for (CDbItem* s : symbols) {
        const int tool = Property(*s, kHoleChartToolProp);
        EXPECT_TRUE(tool & kHoleChartPlatedBit);
        // The low 16 bits of the property hold the tool number and a separate bit marks plating.
        // Tool 2 therefore has to sit at x = 400000.
        EXPECT_EQ(s->GetLocation(), TPt<int>((tool & 0xFFFF) * 200000, 0));
    }
    // Regenerated: the old generation is gone, no D-code is left behind.
    const int customs = Table().GetApertureList()->CountCustomAps(true);
    ASSERT_TRUE(RegenerateHoleChart(Table(), *chart));
    EXPECT_EQ(Symbols(*chart).size(), 3u);
    // The picture and three symbols; flashes left from the first generation would raise this to as
    // many as eight.
    EXPECT_EQ(Flashes(Drawing()).size(), 4u);
    EXPECT_EQ(Table().GetApertureList()->CountCustomAps(true), customs);
}

TEST_F(HoleChartPictureTest, APatternToolGetsASymbolPerCircleAndNoneAtTheDrill)
{
    AddTool(1, 25400);
    CNCTool* tool = Drill().GetNCTool(1);
    auto* pattern = new CCustomAp;
    pattern->name = "QUAD";
    auto* graphic = new CGraphic;
    // The circles lie at 50000 or 150000 in x and y from the pattern's origin. None is at the
    // origin, so a symbol found exactly at the hit would be one for the drill itself.
    for (int k = 0; k < 4; ++k) {
        auto* c = new tagADCIRCLE;
        c->diameter = 25400;
        c->x = (k % 2) * 100000 + 50000;
        c->y = (k / 2) * 100000 + 50000;
        c->SetCode(kPatternDrillHit + k);
        graphic->Append(c);
    }
    pattern->SetGraphic(graphic);
    tool->pattern = pattern;
    tool->isPatternTool = true;
    Hit(1, kInch, 0);
    auto chart = Chart();
    chart->anchor = {0, kInch};
    ASSERT_TRUE(BuildHoleChartImage(Table(), *chart, true));
    // A single hit gives four symbols, one for each circle of the pattern.
    EXPECT_EQ(PlaceHoleChartSymbols(Table(), *chart, true), 4);
    for (CDbItem* s : Symbols(*chart))
        EXPECT_NE(s->GetLocation(), TPt<int>(kInch, 0));
}

TEST_F(HoleChartPictureTest, MacroJustificationPutsTheCornerAtThePoint)
{
    ThreeRows();
    struct tagCASE {
        int justify;
        bool maxX, maxY;  // which corner lands on the point
    };
    // Justification 1 puts the smallest x and largest y on the point, 2 the largest of both, 3 the
    // smallest of both and 4 the largest x with the smallest y.
    for (const tagCASE& c :
         {tagCASE{1, false, true}, tagCASE{2, true, true}, tagCASE{3, false, false}, tagCASE{4, true, false}}) {
        SCOPED_TRACE(c.justify);
        CHoleChart chart;
        const tagHCPLACED placed = CreateHoleChartAt(Table(), chart, {0, 0}, c.justify, 0, kDrawing, kDrill, false);
        ASSERT_TRUE(placed.ok);
        CDbItem* image = chart.ImageItem(Table());
        ASSERT_NE(image, nullptr);
        const TRct<int> e = DocItemExtents(*image);
        // The point given is the origin, so whichever edge lands on it must read 0.
        EXPECT_EQ(c.maxX ? e.x2 : e.x1, 0);
        EXPECT_EQ(c.maxY ? e.y2 : e.y1, 0);
        EXPECT_EQ(placed.width, e.x2 - e.x1);
        EXPECT_GT(placed.height, 0);
        EXPECT_TRUE(HoleChartList().empty()) << "a macro's chart is not linked";
    }
}

TEST_F(HoleChartPictureTest, TheSizeOffsetOfAMacroChartIsGoneAfterwards)
{
    // Both tools have the same size and differ only in plating, so a difference between their Size
    // texts can only come from the offset.
    AddTool(1, 25400, NC_USAGE_PLATED);
    AddTool(2, 25400, NC_USAGE_NONPLATED);
    Hit(1, 0, 0);
    Hit(2, 100000, 0, 0);
    CHoleChart chart;
    ASSERT_TRUE(CreateHoleChartAt(Table(), chart, {0, kInch}, 0, 2540, kDrawing, kDrill, true).ok);
    // 25400 + 2540 = 27940 for the plated tool. The non-plated one keeps its 25400.
    EXPECT_EQ(Column(chart, HCC_SIZE)[0], FormatCoord(25400 + 2540)) << "the plated tool drawn with the offset";
    EXPECT_EQ(Column(chart, HCC_SIZE)[1], FormatCoord(25400));
    // The offset is used for the chart only; were it left in the table, the tool itself would have
    // changed size.
    EXPECT_EQ(Drill().GetNCTool(1)->size, 25400);
}

TEST_F(HoleChartPictureTest, APanelChartLeavesNoScratchLayerOrToolTable)
{
    ThreeRows();
    // This design has no boards at all. The panel way of making a chart must still count the
    // layer's own hits and clear away what it set up.
    const std::size_t tables = Table().ToolTables().size();
    int nc = 0;
    for (int n = 0; n < Table().GetCount(); ++n)
        nc += Table().GetLayer(n)->IsNCLayer();
    CHoleChart chart;
    ASSERT_TRUE(CreateHoleChartOnPanelAt(Table(), chart, {0, kInch}, 0, 0, kDrawing, kDrill).ok);
    EXPECT_EQ(Table().ToolTables().size(), tables);
    int after = 0;
    for (int n = 0; n < Table().GetCount(); ++n)
        after += Table().GetLayer(n)->IsNCLayer();
    EXPECT_EQ(after, nc);
    EXPECT_EQ(Flashes(Drawing()).size(), 4u) << "the picture and one symbol per hit";
}

TEST_F(HoleChartPictureTest, EmptyingTheDrillOrTheDrawingLayerRemovesItsCharts)
{
    for (int emptied : {kDrill, kDrawing}) {
        SCOPED_TRACE(emptied);
        // The pass before has emptied a layer, so each one starts from a new design.
        NewDesign();
        ThreeRows();
        auto chart = Chart();
        ASSERT_TRUE(BuildHoleChartImage(Table(), *chart, true));
        PlaceHoleChartSymbols(Table(), *chart, true);
        LinkHoleChart(chart);
        // The D-code is noted now, so that the aperture can be looked up after the chart has been
        // taken apart.
        const int picture = chart->imageDCode;
        ASSERT_NE(Table().GetApertureList()->GetAt(picture), nullptr);
        Table().GetLayer(emptied)->Clear(false);
        EXPECT_TRUE(HoleChartList().empty());
        // Picture and symbols both lie on the drawing layer, so when the drill layer is emptied
        // they have to be removed from another layer than the one being cleared.
        EXPECT_TRUE(Flashes(Drawing()).empty());
        EXPECT_EQ(Table().GetApertureList()->GetAt(picture), nullptr) << "the picture's aperture went too";
    }
}

TEST_F(HoleChartPictureTest, MovingThePictureTakesTheAnchorAlong)
{
    ThreeRows();
    auto chart = Chart();
    ASSERT_TRUE(BuildHoleChartImage(Table(), *chart, true));
    // The update below names only the item, not the chart, so the chart has to be in the list for
    // the move to reach its anchor.
    LinkHoleChart(chart);
    CDbItem* image = chart->ImageItem(Table());
    ASSERT_NE(image, nullptr);
    // The move is made on a copy and handed over as the item's new state, which lets the layer
    // compare old and new. The copy stays owned here.
    std::unique_ptr<CDbItem> moved(image->Clone());
    moved->SetLocation({kInch, 2 * kInch});
    ASSERT_TRUE(Drawing().UpdateItem(image, moved.get(), false, true, true));
    EXPECT_EQ(chart->anchor, TPt<int>(kInch, 2 * kInch));
}
