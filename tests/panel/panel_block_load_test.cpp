// Panel blocks built from image files and the NC tool maps of their NC layers: tools taken where
// a table is empty, the user asked where they differ, maps checked again after a mapping, and an
// image turned back over around an export.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/LogList.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NcTools.h"
#include "model/DesignLayers.h"
#include "model/PanelBlock.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "panel/ImageLayerMap.h"
#include "panel/ImageNcToolMaps.h"
#include "panel/PanelBlockLoad.h"
#include "panel/PanelData.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/FakeImageDesigns.h"
#include "support/TempFolder.h"

namespace {

class PanelBlockLoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        SetNcTools(&m_library);
        m_apertures = std::make_unique<CApertureList>(true);
        ASSERT_EQ(m_apertures->DefineGerberAperture("ADD10C,0.010", true, true), 10);
        m_panel = NewTable();
        m_image = NewTable();
        for (CLayerTable* t : {m_panel, m_image}) {
            t->GetLayer(0)->Type = LT_TOP;
            t->GetLayer(1)->Type = LT_NC;
            t->GetLayer(2)->Type = LT_BOTTOM;
        }
        m_image->GetLayer(0)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false);
        m_image->GetLayer(2)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false);
        m_designs.table = m_image;
        SetImageDesigns(&m_designs);
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        m_blocks.clear();
        m_tables.clear();
        SetImageDesigns(nullptr);
        SetNcTools(nullptr);
        SetDesignLayers(nullptr);
        ResetSession();
        HeadlessUiPort().Clear();
    }
    CLayerTable* NewTable()
    {
        m_tables.push_back(std::make_unique<CLayerTable>(m_apertures.get()));
        CLayerTable* t = m_tables.back().get();
        t->Reset(0);
        t->InitAllLayers(false);
        return t;
    }
    // The layer's own tool table with drills of the sizes, numbered from 1.
    void Tools(CLayer* layer, std::initializer_list<int> sizes)
    {
        INcToolTable* entry = layer->GetOwner()->NewToolTableEntry("tools", NC_TOOL_DRILL);
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(layer->SetNCToolTable(entry));
        int n = 1;
        for (int size : sizes)
            ASSERT_NE(entry->Self()->AddSimpleTool(n++, NC_TOOL_DRILL, size, NC_USAGE_BOTH, 0), nullptr);
    }
    // A block of the image with its layers mapped by type.
    CPanelBlock& Block()
    {
        m_blocks.push_back(NewPanelBlockFromFile("/jobs/board.prdx", m_panel));
        EXPECT_NE(m_blocks.back(), nullptr);
        return *m_blocks.back();
    }
    int Boxes(const std::string& part)
    {
        int n = 0;
        for (const auto& m : HeadlessUiPort().Messages())
            n += m.request.text.find(part) != std::string::npos ? 1 : 0;
        return n;
    }

    pxtest::TempFolder m_folder{"panel-block-load"};
    CNcToolLibrary m_library;
    CFakeImageDesigns m_designs;
    std::unique_ptr<CApertureList> m_apertures;
    std::vector<std::unique_ptr<CLayerTable>> m_tables;
    std::vector<std::unique_ptr<CPanelBlock>> m_blocks;
    CLayerTable* m_panel = nullptr;
    CLayerTable* m_image = nullptr;
};

TEST_F(PanelBlockLoadTest, ABlockFromAFileMapsItsLayersAndItsNcLayerGetsAToolMap)
{
    Tools(m_image->GetLayer(1), {1000, 2000});
    Tools(m_panel->GetLayer(1), {});
    CPanelBlock& block = Block();
    EXPECT_EQ(block.GetImage().FileName, "/jobs/board.prdx");
    EXPECT_EQ(block.ImageLayerOf(0), 0);
    EXPECT_EQ(block.ImageLayerOf(1), 1);
    EXPECT_EQ(block.ImageLayerOf(2), 2);
    EXPECT_TRUE(block.HasMappedLayerOfType(LT_TOP));

    // An empty panel table takes the image's tools as they are; no question.
    CheckNCToolMaps(block.GetImage());
    ASSERT_NE(block.GetNCToolMap(1), nullptr);
    EXPECT_EQ(block.GetNCToolMap(1)->PanelLayerId(), static_cast<int32_t>(m_panel->GetLayer(1)->ID));
    EXPECT_EQ(m_panel->GetLayer(1)->GetNCToolTable()->GetToolCount(), 2);
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
    // A layer that has its map is not asked again.
    CheckNCToolMaps(block.GetImage());
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
}

TEST_F(PanelBlockLoadTest, DifferentToolTablesAskForTheMapABoundedNumberOfTimes)
{
    Tools(m_image->GetLayer(1), {1000, 2000});
    Tools(m_panel->GetLayer(1), {1500});
    CPanelBlock& block = Block();
    ResetLogList();
    CheckNCToolMaps(block.GetImage());
    EXPECT_EQ(Boxes("NC Tool Mapping must be specified for layer 2 of image file \"board.prdx\"."), 1);
    // The dialog is refused each time (nothing answers it here).
    EXPECT_EQ(Boxes("Mapping of NC Tools from image layer 2 to panel layer 2 must be specified!"), 5);
    bool logged = false;
    for (const auto& e : LogEntries())
        logged = logged || e.text == "Panel layer tool map of layer 2 was not specified.";
    EXPECT_TRUE(logged);
    ASSERT_NE(block.GetNCToolMap(1), nullptr);

    // After a mapping was accepted: the user says whether to check the map again.
    struct Case {
        const char* name;
        int answer;
        int asked;
    } const cases[] = {{"no", 7, 0}, {"yes", 6, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessUiPort().Clear();
        HeadlessUiPort().PushAnswer(c.answer);
        UpdateNCToolMaps(block.GetImage());
        EXPECT_EQ(Boxes("Do you want to check or update the NC Tool Mapping for image layer 2?"), 1);
        EXPECT_EQ(Boxes("must be specified!"), c.asked);
        EXPECT_NE(block.GetNCToolMap(1), nullptr);
    }
    // Without a map one is built, asking only because the tables differ.
    block.RemoveNCToolMap(1);
    HeadlessUiPort().Clear();
    UpdateNCToolMaps(block.GetImage());
    EXPECT_EQ(Boxes("Do you want to check"), 0);
    EXPECT_EQ(Boxes("must be specified!"), 5);
}

TEST_F(PanelBlockLoadTest, PlacedBlocksAndAnImageTurnedBackOverAroundAnExport)
{
    const TPt<int> points[] = {{0, 0}, {5000000, 0}};
    const int32_t angles[] = {0, 0};
    CPanelBlock* placed = NewPlacedPanelBlock("/jobs/board.prdx", m_panel, points, angles, 2, false);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->GetImage().Anchor, ANCHOR_ORIGIN);
    ASSERT_EQ(placed->GetInstances().size(), 2u);
    EXPECT_EQ(placed->GetInstances()[1]->GetLocation(), TPt<int>(5000000, 0));
    CPanelBlock* imported = NewPlacedPanelBlock("/jobs/board.prdx", m_panel, points, angles, 1, true);
    ASSERT_NE(imported, nullptr);
    EXPECT_EQ(imported->GetImage().Anchor, ANCHOR_CENTER);
    EXPECT_EQ(m_panel->GetBlocks().size(), 2u);

    // Turned over: the export turns it back and then over again.
    CPanelImage& image = placed->GetImage();
    ASSERT_TRUE(FlipPanelImage(image, m_panel));
    ASSERT_TRUE(image.LayerMap.IsFlipped());
    EXPECT_EQ(placed->ImageLayerOf(2), 0);
    UnflipForExport(*placed);
    EXPECT_FALSE(image.LayerMap.IsFlipped());
    EXPECT_EQ(placed->ImageLayerOf(0), 0);
    EXPECT_EQ(placed->GetInstances().size(), 2u);
    ReflipAfterExport(*placed);
    EXPECT_TRUE(image.LayerMap.IsFlipped());
    EXPECT_EQ(placed->ImageLayerOf(2), 0);
    // Once only.
    ReflipAfterExport(*placed);
    EXPECT_TRUE(image.LayerMap.IsFlipped());

    // A file that does not read gives no block, and says so.
    m_designs.table = nullptr;
    EXPECT_EQ(NewPanelBlockFromFile("/jobs/gone.prdx", m_panel), nullptr);
    EXPECT_EQ(Boxes("Can't open /jobs/gone.prdx!"), 1);
    EXPECT_EQ(NewPlacedPanelBlock("/jobs/gone.prdx", m_panel, points, angles, 2, false), nullptr);
}

TEST_F(PanelBlockLoadTest, AnImportedStepAndRepeatPanelPlacesItsImage)
{
    // Manual: the file's placements, centred on the image, the rectangle outline.
    tagCam350PanelRecord placed;
    placed.places = {{{1000000, 2000000}, 0}, {{4000000, 2000000}, 90000}};
    placed.leftMargin = placed.rightMargin = placed.topMargin = placed.bottomMargin = 0;
    CPanelBlock* manual = NewCam350PanelBlock(placed, "/jobs/board.prdx", TRct<int>(0, 0, 9000000, 6000000), m_panel);
    ASSERT_NE(manual, nullptr);
    CPanelImage& image = manual->GetImage();
    EXPECT_EQ(image.FileName, "/jobs/board.prdx");
    EXPECT_FALSE(image.Optimize);
    EXPECT_EQ(image.Ratio, 1);
    EXPECT_EQ(image.Anchor, ANCHOR_CENTER);
    EXPECT_FALSE(manual->GetUseBorder());
    EXPECT_EQ(manual->GetBorderOption(), 1);
    ASSERT_EQ(manual->GetInstances().size(), 2u);
    EXPECT_EQ(manual->GetInstances()[1]->GetLocation(), TPt<int>(4000000, 2000000));
    EXPECT_EQ(manual->ImageLayerOf(0), 0);
    EXPECT_EQ(manual->ImageLayerOf(2), 2);

    // Steps: the copies laid out in the panel rectangle by the offsets.
    tagCam350PanelRecord steps;
    steps.stepRepeat = true;
    steps.offset = {1000000, 1000000};
    steps.copiesX = 3;
    steps.copiesY = 2;
    steps.leftMargin = steps.rightMargin = steps.topMargin = steps.bottomMargin = 500000;
    CPanelBlock* stepped = NewCam350PanelBlock(steps, "/jobs/board.prdx", TRct<int>(0, 0, 90000000, 60000000), m_panel);
    ASSERT_NE(stepped, nullptr);
    EXPECT_EQ(stepped->GetImage().Layout.Type, LAYOUT_OFFSET);
    EXPECT_EQ(stepped->GetImage().Anchor, ANCHOR_LOWER_LEFT);
    // The whole placement area is filled at the image's width and height plus the offsets.
    const std::vector<tagImageLoc>& locations = stepped->GetImage().Layout.Locations;
    ASSERT_GT(locations.size(), 6u);
    EXPECT_EQ(stepped->GetInstances().size(), locations.size());
    const TRct<int> e = stepped->GetImage().Extents;
    EXPECT_GE(locations[0].x, 500000);
    EXPECT_GE(locations[0].y, 500000);
    EXPECT_EQ(locations[1].x, locations[0].x);
    EXPECT_EQ(locations[1].y - locations[0].y, e.y2 - e.y1 + 1000000);
    EXPECT_EQ(stepped->GetImage().Layout.ManualLocations.size(), 0u);
    EXPECT_EQ(m_panel->GetBlocks().size(), 2u);

    m_designs.table = nullptr;
    EXPECT_EQ(NewCam350PanelBlock(steps, "/jobs/gone.prdx", TRct<int>(0, 0, 10, 10), m_panel), nullptr);
    EXPECT_EQ(Boxes("Can't open /jobs/gone.prdx!"), 1);
}

TEST_F(PanelBlockLoadTest, AnImageFileAddedToThePanelRecordMapsTheListedLayers)
{
    CPanelData record(m_panel);
    record.images->clear();
    // Image layer 2 (Bottom) goes onto panel layer 2 by its type; listing layer 0 keeps it on 0,
    // and a listed number the image does not have is passed over.
    CPanelImage* image =
        record.AddImageFile("/jobs/board.prdx", *m_panel, {"top", "none", "cut"}, {0, 17, 2}, 3);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(record.images->size(), 1u);
    ASSERT_NE(image->Block, nullptr);
    EXPECT_EQ(image->FileName, "/jobs/board.prdx");
    EXPECT_EQ(image->Layout.Type, LAYOUT_MANUAL);
    EXPECT_EQ(image->Block->ImageLayerOf(0), 0);
    EXPECT_EQ(image->Block->ImageLayerOf(2), 2);
    ASSERT_EQ(m_panel->GetBlocks().size(), 1u);
    EXPECT_EQ(m_panel->GetBlocks()[0], image->Block);

    // A file that does not read adds nothing.
    m_designs.table = nullptr;
    EXPECT_EQ(record.AddImageFile("/jobs/gone.prdx", *m_panel, {}, {}, 0), nullptr);
    EXPECT_EQ(record.images->size(), 1u);
    EXPECT_EQ(Boxes("Can't open /jobs/gone.prdx!"), 1);
}

TEST_F(PanelBlockLoadTest, ImagesAddedReplacedAndReloadedByFile)
{
    PanelImageList list;
    CPanelImage* first = AddPanelImage(list, "/jobs/board.prdx", m_panel);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(list.size(), 1u);
    ASSERT_NE(first->Block, nullptr);
    EXPECT_EQ(m_panel->GetBlocks().size(), 1u);
    EXPECT_EQ(first->Layout.Type, LAYOUT_MANUAL);
    EXPECT_EQ(first->LayerMap.Mapped().size(), 3u);
    EXPECT_EQ(first->FileName, "/jobs/board.prdx");

    // The same layers: replaced without a word; the old image goes hidden.
    CPanelImage* second = ReplacePanelImageFile(list, *first, "/jobs/board2.prdx", m_panel);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(list[0]->Hidden);
    EXPECT_FALSE(second->Hidden);
    EXPECT_EQ(second->FileName, "/jobs/board2.prdx");
    EXPECT_EQ(second->LayerMap.Mapped().size(), 3u);
    EXPECT_EQ(Boxes("is different from"), 0);

    // A design with a layer more: told on replace and on reload.
    CLayerTable* wider = NewTable();
    for (int n = 0; n < 4; ++n)
        wider->GetLayer(n)->Type = n == 1 ? LT_NC : n == 3 ? LT_SILK_TOP : n == 2 ? LT_BOTTOM : LT_TOP;
    for (int n : {0, 2, 3})
        wider->GetLayer(n)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false);
    m_designs.table = wider;
    CPanelImage* third = ReplacePanelImageFile(list, *second, "/jobs/board3.prdx", m_panel);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(Boxes("The layer structure in image file \"/jobs/board2.prdx\" is different from "
                    "\"/jobs/board3.prdx\", verify layer mapping is correct."),
              1);
    EXPECT_NE(third->LayerMap.FindByNumber(3), nullptr);

    m_designs.table = m_image;
    HeadlessUiPort().Clear();
    ASSERT_TRUE(ReloadPanelImageFile(*third));
    EXPECT_EQ(Boxes("The layer structure in image file \"/jobs/board3.prdx\" has changed, verify layer mapping "
                    "is correct."),
              1);
    EXPECT_EQ(third->LayerMap.FindByNumber(3), nullptr);
    // A file gone: false.
    m_designs.table = nullptr;
    EXPECT_FALSE(ReloadPanelImageFile(*third));
}

}  // namespace
