// NC items drawn on their layer: a mill path carries its own decorations where it lies as stored
// (the plunge and retract marks follow the "Mill View Plunge Retract" setting); a drill of a
// pattern tool shows the tool's pattern.
#include <cstdlib>

#include "ViewFixture.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "appsvc/Options.h"
#include "layers/LayerTypes.h"
#include "model/DrillItems.h"
#include "model/ItemDrawing.h"
#include "model/MillItems.h"
#include "nc/millpath/MillPath.h"
#include "nc/tools/MillTab.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"
#include "view/Highlights.h"
#include "view/LayerDraw.h"
#include "view/NcDraw.h"

using namespace viewtest;

namespace {

// Draws mill paths, pattern drills and highlights of NC items into the recording port and tells
// their parts apart by colour. SetUp installs the rout, item and tool registries and stores one
// straight path, 16 pixels wide, on layer 1. The path is red and its plunge and retract marks
// blue, with the other decorations turned off, so counting blue pixels counts the marks. Some
// tests paint the whole view; others call DrawMillPath or the highlight drawing directly. The
// registries are global and must be taken out before the tool library, a member of the fixture, is
// destroyed.
class MillDecorDrawTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        SetMillRouts(&ProgramMillRouts());
        SetNcItems(&ProgramNcItemKinds());
        SetNcTools(&m_library);
        CLayer* l = Layer(1, kIndexRed);
        l->Type = LT_NC;
        CNCToolTable* tools = m_table->NewNCToolTable("Mill", 0);
        ASSERT_NE(tools, nullptr);
        tools->AddSimpleTool(1, 0, 16000, 0, 0);
        l->SetNCToolTable(tools);
        GetDesignEnv().ActiveLayer = 1;
        tagDESIGNENV& env = GetDesignEnv();
        // With tool colours off here and in the "Mill Use Tool Color" option, the path takes its
        // layer's red; blue is then left to the marks.
        env.DisplayNC.ToolColors = 0;
        env.DisplayNC.PlungeColor = kIndexBlue;
        env.DisplayNC.RetractColor = kIndexBlue;
        env.DisplayNC.Arrows = 0;
        env.DisplayNC.UpPathView = 0;
        env.DisplayNC.OrderNumbers = 0;
        Options().display.SetInt("Mill Use Tool Color", 0);
        Options().display.SetInt("Mill Plunge Retract Size 1X", 1);
        CDbMillPath path(TPt<int>(10000, 32000), TPt<int>(54000, 32000), 1);
        ASSERT_TRUE(l->AddItem(&path, 0x2, false, false));
        l->GetExtents(true);
    }
    void TearDown() override
    {
        // The global pointers are cleared while m_library still exists, since members are
        // destroyed only after TearDown.
        SetNcItems(nullptr);
        SetMillRouts(nullptr);
        SetNcTools(nullptr);
        ViewTest::TearDown();
    }
    // The picture stays in the port afterwards, so a test can go on to count other colours of the
    // same paint.
    int BluePixels()
    {
        Port().Fill(0);
        PaintView(m_table.get(), Port(), nullptr);
        return Port().CountPixels(kBlue);
    }

    CNcToolLibrary m_library;
};

}  // namespace

TEST_F(MillDecorDrawTest, PlungeAndRetractMarksFollowTheirSetting)
{
    Options().display.SetInt("Mill View Plunge Retract", 1);
    EXPECT_GT(BluePixels(), 0) << "the marks at the path's ends";
    EXPECT_GT(Port().CountPixels(kRed), 0) << "the path itself";
    Options().display.SetInt("Mill View Plunge Retract", 0);
    EXPECT_EQ(BluePixels(), 0);
}

TEST_F(MillDecorDrawTest, ADrillOfAPatternToolShowsThePattern)
{
    // A layer of its own; the mill path's is hidden.
    m_table->GetLayer(1)->Visibility = 0;
    // The layer gets its own tool table, because a drill stores only a tool number, here 9, which
    // is looked up in the table of its layer.
    CLayer* l = Layer(2, kIndexRed);
    l->Type = LT_NC;
    CNCToolTable* tools = m_table->NewNCToolTable("Patterns", 0);
    ASSERT_NE(tools, nullptr);
    l->SetNCToolTable(tools);
    GetDesignEnv().ActiveLayer = 2;
    // The tool is 4 pixels wide, so its plain round would cover the centre pixel, which the last
    // pixel check expects to be black.
    CNCTool* tool = tools->AddSimpleTool(9, 0, 4000, 0, 0);
    ASSERT_NE(tool, nullptr);
    // Two hits 20,000 apart.
    auto* def = new CCustomAp();
    def->name = "Pair";
    auto* g = new CGraphic();
    // The circles are 6 pixels wide and sit 10 pixels left and right of the hit. With the drill at
    // 32,000 their centres fall on columns 22 and 42.
    for (int x : {-10000, 10000}) {
        auto* c = new tagADCIRCLE();
        c->diameter = 6000;
        c->x = x;
        g->Append(c);
    }
    g->UpdateSize();
    def->SetGraphic(g);
    tool->SetPattern(def);
    tool->isPatternTool = true;
    CDbDrill drill(TPt<int>(32000, 32000), 9);
    ASSERT_TRUE(l->AddItem(&drill, 0x2, false, false));
    l->GetExtents(true);

    Port().Fill(0);
    PaintView(m_table.get(), Port(), nullptr);
    EXPECT_EQ(Port().Pixel(22, 31), kRed);
    EXPECT_EQ(Port().Pixel(42, 31), kRed);
    EXPECT_EQ(Port().Pixel(32, 31), kBlack) << "not the round of the tool's size";
    // The pattern's aperture is made once.
    const CDbNC& stored = static_cast<const CDbNC&>(*l->GetLastItem());
    EXPECT_EQ(ToolDrawingAperture(stored, l), ToolDrawingAperture(stored, l));
}

namespace {

// Takes the place of the item drawing and notes each call instead of painting. Entry i of targets
// belongs to entry i of draws; a call without a viewport is noted with a null port. The item
// pointers are not owned.
class CRecordedDraws : public IItemDrawing {
public:
    void DrawItem(const CDbItem& item, CLayer*, int colour, int, CViewport* vp) override
    {
        draws.push_back({&item, colour});
        targets.push_back(vp ? vp->GetViewportDC() : nullptr);
    }
    std::vector<std::pair<const CDbItem*, int>> draws;
    std::vector<CDrawPort*> targets;
};

}  // namespace

// A placed copy of a path (a virtual panel's) carries its marks where the copy is drawn.
TEST_F(MillDecorDrawTest, APlacedCopyCarriesItsDecorationsWhereItIsDrawn)
{
    Options().display.SetInt("Mill View Plunge Retract", 1);
    const CDbMillPath& path = static_cast<const CDbMillPath&>(*m_table->GetLayer(1)->GetLastItem());
    // Lists each row that has some blue, once and from top to bottom, so two drawings can be
    // compared row by row.
    auto bluePixelRows = [this] {
        std::vector<int> rows;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (Port().Pixel(x, y) == kBlue) {
                    rows.push_back(y);
                    break;
                }
        return rows;
    };
    Port().Fill(0);
    DrawMillPath(Port(), path, TPt<int>(0, 0), nullptr, kIndexRed, true);
    const std::vector<int> own = bluePixelRows();
    ASSERT_FALSE(own.empty());
    Port().Fill(0);
    DrawMillPath(Port(), path, TPt<int>(0, -20000), nullptr, kIndexRed, true);
    const std::vector<int> placed = bluePixelRows();
    // Equal counts mean that no row of the marks was lost at the picture's edge; the comparison by
    // index below relies on it.
    ASSERT_EQ(placed.size(), own.size());
    for (size_t i = 0; i < own.size(); ++i)
        EXPECT_EQ(placed[i], own[i] + 20) << "20 pixels lower, with the path";
    // Placed by a transform: the same.
    const CTransform down = CTransform::Translation(0, -20000);
    Port().Fill(0);
    DrawMillPath(Port(), path, TPt<int>(0, 0), &down, kIndexRed, true);
    EXPECT_EQ(bluePixelRows(), placed);
}

// The perforation holes of a stitched tab are drawn again over the path, in the path's colour (-1:
// the layer's own), onto the port the path is drawn on; not for a placed copy.
TEST_F(MillDecorDrawTest, AStitchedTabsHolesAreDrawnAgainOverThePath)
{
    CLayer* l = m_table->GetLayer(1);
    CNCToolTable* tools = l->GetNCToolTable();
    tools->AddSimpleTool(7, 0, 100, 0, 0);
    // The tab's holes need a pilot tool, and tool 7 above is there to be named as one.
    tools->AddSimpleTool(9, NC_TOOL_MILL, 317500, NC_USAGE_BOTH, 0)->pilotTool = 7;
    auto stitched = std::make_unique<CMillTab>(TAB_STITCHED_BREAK);
    stitched->Name = StringId("S3");
    m_table->AddMillTab(std::move(stitched));
    GetEnvironment().GenAutoDrills = true;
    GetEnvironment().NcUpdate = true;
    GetDesignEnv().DisplayNC.Compensation = 0;
    GetDesignEnv().DisplayNC.Tabs = 1;
    // The path is 4,000,000 units long, while the picture covers 64,000. The holes are therefore
    // checked through recorded calls and not through pixels.
    CDbMillPath made(TPt<int>(0, 0), TPt<int>(4000000, 0), 9);
    made.SetFlag(IF_NC_MERGE);
    // Index 1 puts the tab between the path's start and end, halfway along.
    MillPathOf(&made)->InsertAt(1, new CMPTab(TPt<int>(2000000, 0), StringId("S3")));
    ASSERT_TRUE(l->AddItem(&made, 0x2, false, false));
    const auto& path = static_cast<const CDbMillPath&>(*l->GetLastItem());
    ASSERT_NE(path.GetOffsetPath(), nullptr);
    CRecordedDraws drawn;
    SetItemDrawing(&drawn);
    DrawMillPath(Port(), path, TPt<int>(0, 0), nullptr, kIndexGreen, false);
    ASSERT_FALSE(drawn.draws.empty());
    for (size_t i = 0; i < drawn.draws.size(); ++i) {
        EXPECT_TRUE(drawn.draws[i].first->HasFlag(IF_NC_PERFORATION_HOLE));
        EXPECT_EQ(drawn.draws[i].second, kIndexGreen);
        EXPECT_EQ(drawn.targets[i], &Port());
    }
    const size_t holes = drawn.draws.size();
    drawn.draws.clear();
    DrawMillPath(Port(), path, TPt<int>(0, 0), nullptr, kIndexRed, false);
    // Same path, same number of holes: only the colour differs. Red is the layer's own colour and
    // is passed on as -1, while green in the first drawing was passed as it is.
    ASSERT_EQ(drawn.draws.size(), holes);
    EXPECT_EQ(drawn.draws.front().second, -1) << "the layer's own colour";
    drawn.draws.clear();
    // A non-zero offset makes this a placed copy, for which no hole is drawn again.
    DrawMillPath(Port(), path, TPt<int>(5000, 0), nullptr, kIndexGreen, false);
    EXPECT_TRUE(drawn.draws.empty());
    // The recorder is a local object, so the global pointer to it is cleared before the test ends.
    SetItemDrawing(nullptr);
}

// A rout arc is drawn as the arc it cuts, not as its chord.
TEST_F(MillDecorDrawTest, ARoutArcIsDrawnAsItsArc)
{
    // A half circle of radius 20 pixels over the chord from (12, 32) to (52, 32).
    CLayer* l = m_table->GetLayer(1);
    // Removes the straight path of SetUp, which runs along the very chord that must stay empty.
    l->Clear(false);
    CDbMillPath made(TPt<int>(52000, 32000), TPt<int>(32000, 32000), TPt<int>(12000, 32000), false, 1);
    ASSERT_TRUE(l->AddItem(&made, 0x2, false, false));
    const CDbMillPath& arc = static_cast<const CDbMillPath&>(*l->GetLastItem());
    ASSERT_NE(arc.GetPath(), nullptr);
    ASSERT_EQ(arc.GetToolSize(), 16000);
    Port().Fill(0);
    DrawMillPath(Port(), arc, TPt<int>(0, 0), nullptr, kIndexRed, false);
    // The stroke is 16 pixels wide, so the arc of radius 20 fills distances 12 to 28 from its
    // centre. A straight chord would reach only 8 pixels from row 32, so red 15 or more rows away
    // must come from the arc. The box around the middle lies within 12 pixels of the centre and
    // stays empty.
    int far = 0, onChord = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (Port().Pixel(x, y) == kRed) {
                if (std::abs(y - 32) >= 15)
                    ++far;
                if (std::abs(y - 32) <= 2 && x >= 25 && x <= 39)
                    ++onChord;
            }
    EXPECT_GT(far, 0) << "the top of the arc";
    EXPECT_EQ(onChord, 0) << "no chord across the middle";
}

// A command about to change a mill path's marked arcs highlights only those; the switch off, the
// whole path.
TEST_F(MillDecorDrawTest, AHighlightShowsOnlyTheMarkedSegmentsWhileSwitched)
{
    CLayer* l = m_table->GetLayer(1);
    ASSERT_TRUE(l->DeleteItem(l->GetLastItem(), false, false, false));
    l->GetNCToolTable()->AddSimpleTool(2, 0, 2000, 0, 0);
    CDbMillPath path(TPt<int>(4000, 10000), TPt<int>(30000, 10000), 2);
    // The arc starts where the line ends and bulges to the right, as far as x = 50,000 at height
    // 30,000.
    MillPathOf(&path)->AppendArc(TPt<int>(30000, 10000), TPt<int>(30000, 30000), TPt<int>(30000, 50000), false);
    ASSERT_TRUE(l->AddItem(&path, 0x2, false, false));
    CDbItem* stored = l->GetLastItem();
    CMillPath* mill = MillPathOf(stored);
    ASSERT_NE(nullptr, mill);
    // The window surrounds the arc's rightmost point, (50,000, 30,000), and stays clear of the
    // line, so just the arc is marked.
    ASSERT_TRUE(mill->SelectArcsInWindow(TRct<int>(45000, 25000, 55000, 35000), 0));
    l->Visibility = 0;  // only the highlight draws
    int colour = kIndexGreen;
    const int slot = ViewHighlights().AddHighlightProc(HighlightItem, stored, &colour);
    ASSERT_GE(slot, 0);
    // Green in the line's band (below the arc) and right of the arc's chord.
    auto green = [&](bool lineBand) {
        int n = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (Port().Pixel(x, y) == kGreen && (lineBand ? (x < 24 && y > 48) : x > 40))
                    ++n;
        return n;
    };
    auto draw = [&] {
        Port().Fill(0);
        DrawHighlightsOver(Port());
    };
    draw();
    EXPECT_GT(green(true), 0) << "the whole path";
    EXPECT_GT(green(false), 0);
    SetMarkedSegmentsOnly();
    draw();
    EXPECT_EQ(0, green(true)) << "the line is not marked";
    EXPECT_GT(green(false), 0) << "the marked arc";
    // The switch is global and stays on until cleared. The drawing after it shows that the marks
    // themselves do not narrow the highlight.
    ClearMarkedSegmentsOnly();
    draw();
    EXPECT_GT(green(true), 0);
    // The highlight refers to the stored item, so it is removed before the fixture takes the table
    // down.
    ViewHighlights().RemoveHighlightProc(slot);
}
