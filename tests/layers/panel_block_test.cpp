// Panel blocks on real layer tables: the image record with its layout and layer map, the layer
// queries that go through the map, the image offset, the image numbers and the design's passes.
#include <deque>
#include <memory>
#include <string>

#include "LayerFixture.h"
#include "appsvc/LogList.h"
#include "core/Log.h"
#include "layers/LayerDesignExtents.h"
#include "layers/PartCatalog.h"
#include "BlockLines.h"
#include "model/Block.h"
#include "model/DrillItems.h"
#include "model/ItemStore.h"
#include "model/PanelBlock.h"
#include "geom/Polygon.h"

namespace {

// A layer map of two image layers: image layer 1 on panel layer `panel`, image layer 2 unmapped.
std::string LayerMapText(int panel = 1, const char* flipped = "\t\t\t\t$Flipped\tNo\n")
{
    return "\t\t\t$LayerMap\n"
           "\t\t\t\t$ImageLayer\n\t\t\t\t\tNumber\t1\n\t\t\t\t\tType\t\"Top\"\n\t\t\t\t\tName\t\"top\"\n"
           "\t\t\t\t\tExtents\t1, 2, 5, 6\n\t\t\t\t$End\n"
           "\t\t\t\t$ImageLayer\n\t\t\t\t\tNumber\t2\n\t\t\t\t\tType\t\"NC\"\n\t\t\t\t\tName\t\"drill\"\n"
           "\t\t\t\t\tExtents\t7fffffff, 7fffffff, 80000001, 80000001\n\t\t\t\t$End\n"
           "\t\t\t\t$LayerMapTable\n\t\t\t\t\t" +
           std::to_string(panel) +
           ", 1, \"Top\"\n"
           "\t\t\t\t$End\n" +
           flipped + "\t\t\t$End\n";
}

// A whole panel block section after its "$PanelBlock" line, with one instance.
std::string PanelText(const std::string& anchor = "LowerLeft", const std::string& layerMap = LayerMapText(),
                      const std::string& layout = "", const std::string& border = "\t\tBorder\t0, 0\n")
{
    return "\t\t$Image\n\t\t\tFileName\t\"board.prdx\"\n\t\t\tAnchor\t" + anchor +
           "\n\t\t\tExtents\t0, 0, 64, 64\n" + layout + layerMap + "\t\t$End\n" + border +
           "\t\t$Instance\n\t\t\tLocation\t0, 0\n\t\t\tTransform\t0, 0, 0, 0, 0\n\t\t$End\n\t$End\n";
}

std::string ReplaceInPanelText(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

class PanelBlockTest : public LayerTest {
protected:
    // Each block loads a design whose extents are those its record says.
    void SetUp() override
    {
        LayerTest::SetUp();
        UseImageDesign(TRct<int>(0, 0, 100, 100));
    }
    // The design with a panel block read from the text; null when the block was dropped.
    CPanelBlock* ReadPanel(CLayerTable* table, const std::string& body)
    {
        LineFeed in("\t$PanelBlock\n" + body + "$End\n");
        table->ReadBlocks(in.Reader());
        for (CBlock* b : table->GetBlocks())
            if (b->GetKind() == BLOCK_PANEL)
                return static_cast<CPanelBlock*>(b);
        return nullptr;
    }
};

TEST_F(PanelBlockTest, ImageRecordFieldsAndLayerMap)
{
    CLayerTable* table = NewTable();
    const std::string layout = "\t\t\t$Layout\n\t\t\t\tLayoutType\tnumcopies\n\t\t\t\tNumCopies\t3, 2\n"
                               "\t\t\t\tRotation\t270\n\t\t\t\tMarginEdgeSpace\t1, 2, 3, 4\n"
                               "\t\t\t\tSomethingNew\t5\n"
                               "\t\t\t\t$ImageLocs\n\t\t\t\t\t1\n\t\t\t\t\tfffffff6, a, 90000\n\t\t\t\t$End\n"
                               "\t\t\t$End\n";
    CPanelBlock* panel = ReadPanel(table, PanelText("upperright", LayerMapText(3), layout, "\t\tBorder\t2, 7\n"));
    ASSERT_NE(panel, nullptr);
    const CPanelImage& image = panel->GetImage();
    EXPECT_EQ(image.FileName, "board.prdx");
    EXPECT_EQ(image.Created, "?");
    EXPECT_EQ(image.Anchor, ANCHOR_UPPER_RIGHT);
    EXPECT_EQ(image.Extents, TRct<int>(0, 0, 100, 100));
    EXPECT_EQ(image.Layout.Type, LAYOUT_NUM_COPIES);
    EXPECT_EQ(image.Layout.CopiesX, 3);
    EXPECT_EQ(image.Layout.Rotation, 3);
    EXPECT_EQ(image.Layout.LeftMargin, 1);
    EXPECT_EQ(image.Layout.TopMargin, 4);
    ASSERT_EQ(image.Layout.Locations.size(), 1u);
    EXPECT_EQ(image.Layout.Locations[0], (tagImageLoc{-10, 10, 90000, false, false}));
    // No manual locations: the manual copies follow the computed ones.
    EXPECT_EQ(image.Layout.ManualCopies, 1);
    EXPECT_TRUE(panel->GetUseBorder());
    EXPECT_EQ(panel->GetBorderOption(), 1);

    const CImageLyrMap& map = image.LayerMap;
    ASSERT_EQ(map.All().size(), 2u);
    EXPECT_EQ(map.All()[0]->type, 0);
    EXPECT_EQ(map.All()[1]->type, 12);
    EXPECT_EQ(map.All()[1]->name, "drill");
    EXPECT_EQ(map.All()[0]->extents, TRct<int>(1, 2, 5, 6));
    EXPECT_TRUE(map.All()[1]->extents.IsEmptyValue());
    ASSERT_EQ(map.Mapped().size(), 1u);
    ASSERT_EQ(map.Unmapped().size(), 1u);
    EXPECT_EQ(map.Unmapped()[0]->number, 1);
    EXPECT_FALSE(map.IsFlipped());

    // Panel layer 3 (index 2) holds image layer 1 (index 0); the map follows the layer's id.
    EXPECT_EQ(GetImageLayerNumber(map, table, 2), 0);
    EXPECT_EQ(GetImageLayerNumber(map, table, 0), -1);
    EXPECT_EQ(GetImageLayerNumber(map, table, table->GetCount()), -1);
    EXPECT_EQ(GetImageLayerNumber(map, table, -1), -1);
    EXPECT_EQ(GetPanelLayerNumber(map, table, 0), 2);
    EXPECT_EQ(GetPanelLayerNumber(map, table, 1), -1);
    EXPECT_TRUE(panel->MapsLayer(2));
    EXPECT_FALSE(panel->MapsLayer(1));

    // Mapping changes: moved, then unmapped.
    panel->SetLayerMapping(4, 0);
    EXPECT_EQ(panel->ImageLayerOf(4), 0);
    EXPECT_EQ(panel->ImageLayerOf(2), -1);
    panel->SetLayerMapping(-1, 0);
    EXPECT_EQ(panel->ImageLayerOf(4), -1);
    EXPECT_EQ(image.LayerMap.Unmapped().size(), 2u);
}

TEST_F(PanelBlockTest, WrittenRecordReadsBackTheSame)
{
    CLayerTable* table = NewTable();
    table->GetLayer(0)->Type = LT_BOTTOM;
    const std::string layout = "\t\t\t$Layout\n\t\t\t\tOffset\t10, 20, 1, 2\n"
                               "\t\t\t\t$ManualImageLocs\n\t\t\t\t\t2\n\t\t\t\t\t1, 2, 3, 1, 0\n"
                               "\t\t\t\t\t4, 5, 6, 0, 7\n\t\t\t\t$End\n\t\t\t$End\n";
    CPanelBlock* panel = ReadPanel(table, PanelText("Center", LayerMapText(1, "\t\t\t\t$Flipped Yes\n"), layout));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->GetImage().LayerMap.IsFlipped());
    std::string first;
    table->WriteBlocks(first);
    // The table row names the panel layer's own type; the flag is written with a tab.
    EXPECT_NE(first.find("\t\t\t\t\t1, 1, \"Bottom\"\n"), std::string::npos) << first;
    EXPECT_NE(first.find("\t\t\t\t$Flipped\tYes\n"), std::string::npos);
    EXPECT_NE(first.find("\t\t\t\t\t4, 5, 6, 0, 1\n"), std::string::npos);
    EXPECT_NE(first.find("\t\t\t\tOffset\t10, 20, 1, 2\n"), std::string::npos);

    CLayerTable* again = NewTable();
    again->GetLayer(0)->Type = LT_BOTTOM;
    LineFeed all(first + "$End\n");
    again->ReadBlocks(all.Reader());
    std::string second;
    again->WriteBlocks(second);
    EXPECT_EQ(second, first);
}

TEST_F(PanelBlockTest, NamesWithQuotesBackslashesAndLineEndsKeepTheRecord)
{
    CLayerTable* table = NewTable();
    CPanelBlock* panel = ReadPanel(table, PanelText());
    ASSERT_NE(panel, nullptr);
    panel->GetImage().FileName = "C:\\jobs\\my \"best\" board.prdx";
    panel->GetImage().Created = "made\r\nby hand";
    std::string first;
    table->WriteBlocks(first);
    EXPECT_NE(first.find("\t\t\tFileName\t\"C:\\\\jobs\\\\my \\\"best\\\" board.prdx\"\n"), std::string::npos) << first;
    EXPECT_EQ(first.find('\r'), std::string::npos);

    CLayerTable* again = NewTable();
    LineFeed all(first + "$End\n");
    again->ReadBlocks(all.Reader());
    ASSERT_EQ(again->GetBlocks().size(), 1u);
    const auto* read = static_cast<const CPanelBlock*>(again->GetBlocks()[0]);
    EXPECT_EQ(read->GetImage().FileName, "C:\\jobs\\my \"best\" board.prdx");
    // Earlier files wrote backslashes as they are, blanks inside the quotes trimmed.
    LineFeed older("\t$PanelBlock\n" +
                   ReplaceInPanelText(PanelText(), "\"board.prdx\"", "\" C:\\jobs\\board.prdx \"") + "$End\n");
    CLayerTable* old = NewTable();
    old->ReadBlocks(older.Reader());
    ASSERT_EQ(old->GetBlocks().size(), 1u);
    EXPECT_EQ(static_cast<const CPanelBlock*>(old->GetBlocks()[0])->GetImage().FileName, "C:\\jobs\\board.prdx");
}

TEST_F(PanelBlockTest, OlderOffsetFormsSetTheJustification)
{
    struct Case {
        const char* offset;
        int horizontal, vertical;
    } cases[] = {
        {"10, 20", 0, 0},
        {"10, 20, 0", 1, 2},
        {"10, 20, 5", 0, 0},
        {"10, 20, 2, 1", 2, 1},
    };
    for (const Case& c : cases) {
        CLayerTable* table = NewTable();
        const std::string layout = std::string("\t\t\t$Layout\n\t\t\t\tOffset\t") + c.offset + "\n\t\t\t$End\n";
        CPanelBlock* panel = ReadPanel(table, PanelText("Origin", LayerMapText(), layout));
        ASSERT_NE(panel, nullptr) << c.offset;
        EXPECT_EQ(panel->GetImage().Layout.OffsetX, 16) << c.offset;
        EXPECT_EQ(panel->GetImage().Layout.HorzJustify, c.horizontal) << c.offset;
        EXPECT_EQ(panel->GetImage().Layout.VertJustify, c.vertical) << c.offset;
    }
}

TEST_F(PanelBlockTest, MalformedSectionsAreDroppedWithALogLine)
{
    const std::string goodMap = LayerMapText();
    const std::string cases[] = {
        // The image record must come first.
        "\t\tBorder\t0, 0\n",
        // A table row without its type name, an image layer or a panel layer that does not exist.
        PanelText("Origin", "\t\t\t$LayerMap\n\t\t\t\t$LayerMapTable\n\t\t\t\t\t1, 1\n\t\t\t\t$End\n\t\t\t$End\n"),
        PanelText("Origin",
                  "\t\t\t$LayerMap\n\t\t\t\t$LayerMapTable\n\t\t\t\t\t1, 1, \"Top\"\n\t\t\t\t$End\n\t\t\t$End\n"),
        PanelText("Origin", LayerMapText(100000)),
        // An image layer with an empty name, or cut short.
        PanelText("Origin", "\t\t\t$LayerMap\n\t\t\t\t$ImageLayer\n\t\t\t\t\tNumber\t1\n\t\t\t\t\tType\t\"Top\"\n"
                            "\t\t\t\t\tName\t\"\"\n\t\t\t\t\tExtents\t0, 0, 1, 1\n\t\t\t\t$End\n\t\t\t$End\n"),
        PanelText("Origin", "\t\t\t$LayerMap\n\t\t\t\t$ImageLayer\n\t\t\t\t\tNumber\t1\n\t\t\t\t$End\n\t\t\t$End\n"),
        PanelText("Origin", "\t\t\t$LayerMap\n\t\t\t\tStray\n\t\t\t$End\n"),
        // Location lists: a negative count, fewer entries than counted, an entry without its angle.
        PanelText("Origin", goodMap, "\t\t\t$Layout\n\t\t\t\t$ImageLocs\n\t\t\t\t\t-1\n\t\t\t\t$End\n\t\t\t$End\n"),
        PanelText("Origin", goodMap,
                  "\t\t\t$Layout\n\t\t\t\t$ImageLocs\n\t\t\t\t\t2\n\t\t\t\t\t0, 0, 0\n\t\t\t\t$End\n\t\t\t$End\n"),
        PanelText("Origin", goodMap, "\t\t\t$Layout\n\t\t\t\t$ImageLocs\n\t\t\t\t\t1\n\t\t\t\t\t0, 0\n\t\t\t\t$End\n"),
        PanelText("Origin", goodMap, "\t\t\t$Layout\n\t\t\t\t$ImageLocs\n\t\t\t\t\t2000000000\n"),
        // Values that do not scan; the Border line missing or short; a stray line among instances.
        PanelText("Origin", goodMap, "\t\t\t$Layout\n\t\t\t\tMinSpace\t1\n\t\t\t$End\n"),
        PanelText("Origin", goodMap + "\t\t\tRatio\tx\n"),
        PanelText("Origin", goodMap, "", ""),
        PanelText("Origin", goodMap, "", "\t\tBorder\t1\n"),
        PanelText("Origin", goodMap, "", "\t\tBorder\t0, 0\n\t\tStray\n"),
    };
    for (const std::string& body : cases) {
        ResetLogList();
        CLayerTable* table = NewTable();
        EXPECT_EQ(ReadPanel(table, body), nullptr) << body;
        EXPECT_EQ(table->GetWorkLayer()->CountItems(false, ITEM_LIST_END), 0) << body;
        const std::vector<tagBXLOG> log = LogEntries();
        ASSERT_FALSE(log.empty()) << body;
        EXPECT_EQ(log.back().text, "A panel image block could not be read and was left out.");
        EXPECT_EQ(log.back().type, LOG_ERROR);
    }
    // Accepted: a count of 0 straight before "$End", unknown keys, a map cut by the file's end.
    CLayerTable* table = NewTable();
    EXPECT_NE(ReadPanel(table, PanelText("Origin", goodMap,
                                         "\t\t\t$Layout\n\t\t\t\t$ImageLocs\n\t\t\t\t\t0\n\t\t\t\t$End\n\t\t\t$End\n")),
              nullptr);
}

TEST_F(PanelBlockTest, ImageOffsetFollowsTheAnchorAndMovesTheInstanceOutline)
{
    struct Case {
        const char* anchor;
        TPt<int> offset;
    } cases[] = {
        {"LowerLeft", {-1, -2}}, {"Center", {-3, -4}}, {"Origin", {0, 0}},
        {"UpperLeft", {-1, -6}}, {"UpperRight", {-5, -6}}, {"LowerRight", {-5, -2}},
    };
    for (const Case& c : cases) {
        CLayerTable* table = NewTable();
        CLayerTable* image = NewTable();
        CPanelBlock* panel = ReadPanel(table, PanelText(c.anchor));
        ASSERT_NE(panel, nullptr);
        // Read with its design, the block has its offset at once.
        EXPECT_EQ(panel->GetOutlineOffset(), c.offset) << c.anchor;
        // Without its design the block has no extents, so no offset.
        ASSERT_TRUE(images.LoseDesign(*panel));
        panel->SetAnchorOffset(panel->GetImage().Anchor);
        EXPECT_EQ(panel->GetOutlineOffset(), TPt<int>(0, 0));
        TRct<int> r;
        EXPECT_FALSE(panel->GetExtents(r));
        ASSERT_TRUE(images.LoadInto(*panel, *image));
        panel->SetAnchorOffset(panel->GetImage().Anchor);
        EXPECT_EQ(panel->GetOutlineOffset(), c.offset) << c.anchor;
        ASSERT_TRUE(panel->GetExtents(r));
        EXPECT_EQ(r, TRct<int>(1 + c.offset.x, 2 + c.offset.y, 5 + c.offset.x, 6 + c.offset.y)) << c.anchor;
    }

    // The instance outline: the rectangle of the image layers' extents, moved by the offset, then
    // by the instance's transform.
    CLayerTable* table = NewTable();
    CLayerTable* image = NewTable();
    CPanelBlock* panel = ReadPanel(table, PanelText("LowerLeft"));
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(images.LoadInto(*panel, *image));
    panel->SetAnchorOffset(ANCHOR_LOWER_LEFT);
    ASSERT_EQ(panel->GetInstances().size(), 1u);
    CDbInstance* instance = panel->GetInstances()[0];
    instance->SetTransform(CTransform::Translation(100, 0));
    std::unique_ptr<CPolygon> outline = instance->GetInstanceOutline();
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->GetExtents(), TRct<int>(100, 0, 104, 4));
    EXPECT_TRUE(instance->HitTest(TPt<int>(102, 2)));
    EXPECT_FALSE(instance->HitTest(TPt<int>(3, 4)));
}

TEST_F(PanelBlockTest, LayerQueriesGoThroughTheMapIntoTheImageDesign)
{
    CLayerTable* table = NewTable();
    CLayerTable* image = NewTable();
    CPanelBlock* panel = ReadPanel(table, PanelText());
    ASSERT_NE(panel, nullptr);
    // Without a design every layer is free and holds no NC item.
    ASSERT_TRUE(images.LoseDesign(*panel));
    EXPECT_TRUE(panel->IsLayerFree(0));
    EXPECT_FALSE(panel->HasNCItem(0, 0, -1, -1));
    EXPECT_FALSE(table->IsLayerUsedByBlocks(0));
    const long assumed = GetLogAssumeCount();
    EXPECT_TRUE(GetBlockInstanceExtents(table->GetLayer(0)).IsEmpty());
    EXPECT_EQ(GetLogAssumeCount(), assumed);

    ASSERT_TRUE(images.LoadInto(*panel, *image));
    EXPECT_TRUE(panel->IsLayerFree(0));  // image layer 1 is empty
    ASSERT_TRUE(image->GetLayer(0)->AddDrill(TPt<int>(3, 3), 7, 0, 0, 0, 0, false));
    EXPECT_FALSE(panel->IsLayerFree(0));
    EXPECT_TRUE(panel->IsLayerFree(1));  // not mapped
    EXPECT_TRUE(table->IsLayerUsedByBlocks(0));
    EXPECT_FALSE(table->IsLayerUsedByBlocks(1));
    EXPECT_TRUE(panel->HasNCItem(0, 1, -1, 7));
    EXPECT_TRUE(panel->HasNCItem(0, 0, -1, -1));
    EXPECT_FALSE(panel->HasNCItem(0, 1, -1, 8));
    EXPECT_FALSE(panel->HasNCItem(0, 2, -1, -1));  // mills only
    EXPECT_FALSE(panel->HasNCItem(1, 1, -1, -1));

    // An instance is on the layers its block maps, whether they hold items or not.
    CDbInstance* instance = panel->GetInstances()[0];
    std::vector<uint8_t> flags(static_cast<size_t>(table->GetCount()), 0);
    EXPECT_FALSE(InstanceIsOnLayers(*instance, flags));
    flags[1] = 1;
    EXPECT_FALSE(InstanceIsOnLayers(*instance, flags));
    flags[0] = 1;
    EXPECT_TRUE(InstanceIsOnLayers(*instance, flags));

    // The layer's extents as the instances place the image layer under it.
    instance->SetTransform(CTransform::Translation(1000, 0));
    image->GetLayer(0)->GetExtents(true);
    const TRct<int> placed = GetBlockInstanceExtents(table->GetLayer(0));
    EXPECT_EQ(placed.x1, 1000 + image->GetLayer(0)->GetExtents(false).x1);
    EXPECT_TRUE(GetBlockInstanceExtents(table->GetLayer(1)).IsEmpty());
}

TEST_F(PanelBlockTest, ImageNumbersAndPanelPasses)
{
    CLayerTable* table = NewTable();
    CPanelBlock* first = ReadPanel(table, PanelText());
    ASSERT_NE(first, nullptr);
    LineFeed in("\t$PanelBlock\n" + PanelText("Origin", LayerMapText(2)) + "$End\n");
    table->ReadBlocks(in.Reader());
    ASSERT_EQ(table->GetBlocks().size(), 2u);
    auto* second = static_cast<CPanelBlock*>(table->GetBlocks()[1]);
    EXPECT_EQ(first->GetImageNumber(), 1);
    EXPECT_EQ(second->GetImageNumber(), 2);
    EXPECT_EQ(second->GetInstances()[0]->GetPanelImageNumber(), 2);
    // A number once given is not given again after a block goes.
    table->RemoveBlock(first);
    auto* third = new CPanelBlock(table);
    table->RegisterBlock(third);
    EXPECT_EQ(third->GetImageNumber(), 3);

    // Checking against a design whose layers have other ids: the mapped layers are missing.
    CLayerTable* other = NewTable();
    EXPECT_TRUE(table->CheckPanelBlocks(table, false));
    EXPECT_FALSE(table->CheckPanelBlocks(other, false));
    EXPECT_EQ(second->ImageLayerOf(1), 0);
    EXPECT_FALSE(table->CheckPanelBlocks(other, true));
    EXPECT_EQ(second->ImageLayerOf(1), -1);
    EXPECT_TRUE(table->CheckPanelBlocks(other, false));

    // The last pass rebuilds the image data from the image design.
    CLayerTable* image = NewTable();
    ASSERT_TRUE(images.LoadInto(*second, *image));
    ASSERT_TRUE(image->GetLayer(0)->AddDrill(TPt<int>(30, 40), 7, 0, 0, 0, 0, false));
    image->GetLayer(0)->GetExtents(true);
    table->RebuildPanelBlocks();
    EXPECT_EQ(second->GetImage().LayerMap.All()[0]->extents, image->GetLayer(0)->GetExtents(false));
}

TEST_F(PanelBlockTest, BlocksTranslateLayersToThemselves)
{
    CPanelBlock panel;
    EXPECT_EQ(panel.TranslateLayer(nullptr, 5), 5);
    EXPECT_EQ(panel.TranslateLayer(nullptr, -1), -1);
}

}  // namespace
