// NC items drawn on their layer: a mill path carries its own decorations where it lies as stored
// (the plunge and retract marks follow the "Mill View Plunge Retract" setting); a drill of a
// pattern tool shows the tool's pattern.
#include "ViewFixture.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "app/Options.h"
#include "layers/LayerTypes.h"
#include "model/DrillItems.h"
#include "model/MillItems.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"
#include "view/LayerDraw.h"
#include "view/NcDraw.h"

using namespace viewtest;

namespace {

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
        SetNcItems(nullptr);
        SetMillRouts(nullptr);
        SetNcTools(nullptr);
        ViewTest::TearDown();
    }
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
    CLayer* l = Layer(2, kIndexRed);
    l->Type = LT_NC;
    CNCToolTable* tools = m_table->NewNCToolTable("Patterns", 0);
    ASSERT_NE(tools, nullptr);
    l->SetNCToolTable(tools);
    GetDesignEnv().ActiveLayer = 2;
    CNCTool* tool = tools->AddSimpleTool(9, 0, 4000, 0, 0);
    ASSERT_NE(tool, nullptr);
    // Two hits 20,000 apart.
    auto* def = new CCustomAp();
    def->name = "Pair";
    auto* g = new CGraphic();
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
