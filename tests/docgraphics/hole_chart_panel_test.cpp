// A panel design's chart drawn by the macro's mode 2: the hits of every board placement of the
// image's drill layer are counted and marked, and no scratch layer or tool table stays behind.
#include "HoleChartFixture.h"
#include "apertures/ApShapes.h"
#include "core/Transform.h"
#include "docgraphics/HoleChartPicture.h"
#include "model/Block.h"
#include "model/PanelBlock.h"
#include "support/FakeImageDesigns.h"

using namespace hctest;

namespace {

constexpr int kImageNc = 1;

// The panel has one hole of its own and two placements of a board with two holes, so a chart that
// counts everything must reach 1 + 2 x 2 = 5.
class HoleChartPanelTest : public HoleChartTest {
protected:
    void SetUp() override
    {
        HoleChartTest::SetUp();
        // After the program's wiring, which has image designs of its own.
        m_installed = std::make_unique<CInstalledImageDesigns>(m_images);
        AddTool(1, 40000);
        Hit(1, 0, 0);  // the panel's own tooling hole
        // The board's image is a layer table of its own with its own apertures and tools; nothing
        // in it is shared with the panel's table.
        m_image = std::make_unique<CLayerTable>(&m_imageApertures);
        m_image->Reset(0);
        m_image->InitAllLayers(false);
        m_image->GetLayer(kImageNc)->Type = LT_NC;
        CNCToolTable* imageTools = m_image->NewNCToolTable("ImageDrills", 0);
        imageTools->AddSimpleTool(1, NC_TOOL_DRILL, 40000, 0, 0);
        m_image->GetLayer(kImageNc)->SetNCToolTable(imageTools);
        // These positions are in the board's own coordinates, inside the 400000 by 100000 extents
        // given to its layer below. Each placement shifts them.
        ASSERT_TRUE(m_image->GetLayer(kImageNc)->AddDrill({300000, 50000}, 1, 1, 0, 0, 0, false));
        ASSERT_TRUE(m_image->GetLayer(kImageNc)->AddDrill({100000, 50000}, 1, 1, 0, 0, 0, false));
        m_block = new CPanelBlock(&Table());
        m_block->GetImage().FileName = "board.pxd";
        Table().RegisterBlock(m_block);
        ASSERT_TRUE(m_images.LoadInto(*m_block, *m_image));
        CImageLyr l;
        l.number = kImageNc;
        l.type = LT_NC;
        l.extents = TRct<int>(0, 0, 400000, 100000);
        m_block->GetImage().LayerMap.Add(l);
        // This ties the panel's drill layer to the board's NC layer. It is through this mapping
        // that a chart of the panel's layer reaches the board's hits.
        m_block->SetLayerMapping(kDrill, kImageNc);
        // The placements are one inch, 2540000 units, apart and a board is 400000 wide, so their
        // hits don't fall on each other.
        ASSERT_NE(Table().AddInstance(m_block, CTransform(TPt<int>(kInch, 0), 0), TPt<int>(kInch, 0)), nullptr);
        ASSERT_NE(Table().AddInstance(m_block, CTransform(TPt<int>(2 * kInch, 0), 0), TPt<int>(2 * kInch, 0)), nullptr);
    }
    void TearDown() override
    {
        // The blocks go first, while the image they show and the installed designs still exist.
        // The base class, which looks after the panel's own design, comes last.
        Table().DeleteAllBlocks(0);
        m_image.reset();
        m_installed.reset();
        HoleChartTest::TearDown();
    }

    CFakeImageDesigns m_images;
    std::unique_ptr<CInstalledImageDesigns> m_installed;
    // Declared before the layer table that is given its address, so that it is destroyed after it.
    CApertureList m_imageApertures{false};
    std::unique_ptr<CLayerTable> m_image;
    CPanelBlock* m_block = nullptr;
};

}  // namespace

TEST_F(HoleChartPanelTest, ModeTwoMarksTheHitsOfEveryPlacementAndLeavesNoScratch)
{
    // The counts are taken before the chart is made; anything the macro adds for its work and
    // doesn't remove would show as a difference.
    const std::size_t tables = Table().ToolTables().size();
    int ncLayers = 0;
    for (int n = 0; n < Table().GetCount(); ++n)
        ncLayers += Table().GetLayer(n)->IsNCLayer();
    const int drillItems = Drill().CountItems(true, -1);
    CHoleChart chart;
    ASSERT_TRUE(CreateHoleChartOnPanelAt(Table(), chart, {0, 2 * kInch}, 0, 0, kDrawing, kDrill).ok);
    EXPECT_EQ(Column(chart, HCC_QUANTITY), std::vector<std::string>{"5"}) << "1 of the panel, 2 x 2 of the boards";
    // One picture and five symbols. Reading the panel's own layer alone would give two flashes.
    EXPECT_EQ(Flashes(Drawing()).size(), 6u) << "the picture and one symbol per hit";
    EXPECT_EQ(Table().ToolTables().size(), tables);
    int after = 0;
    for (int n = 0; n < Table().GetCount(); ++n)
        after += Table().GetLayer(n)->IsNCLayer();
    EXPECT_EQ(after, ncLayers);
    EXPECT_EQ(Drill().CountItems(true, -1), drillItems) << "the panel's own drill layer is untouched";
}
