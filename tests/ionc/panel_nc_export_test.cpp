// A panel image's drills in the panel's NC program: the image NC layer under the panel layer,
// moved by the anchor offset, placed by each instance, its tools given the panel tools that the
// image layer's tool map pairs with them; and the hits they add to the image's tools.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "NcReaderFixture.h"
#include "io/nc/NcExport.h"
#include "layers/Layer.h"
#include "geom/Polygon.h"
#include "model/Block.h"
#include "model/NcToolMap.h"
#include "model/PanelBlock.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "support/FakeImageDesigns.h"
#include "support/Units.h"

namespace {

struct tagPANELHIT {
    int tool;
    TPt<int> at;
    bool operator==(const tagPANELHIT&) const = default;
    bool operator<(const tagPANELHIT& o) const { return std::tie(tool, at.x, at.y) < std::tie(o.tool, o.at.x, o.at.y); }
};

std::ostream& operator<<(std::ostream& os, const tagPANELHIT& h)
{
    return os << "{T" << h.tool << ", " << h.at.x << "," << h.at.y << "}";
}

}  // namespace

class PanelNcExportTest : public NcReaderTest {
protected:
    void SetUp() override
    {
        NcReaderTest::SetUp();
        format.zeroSuppression = kZeroTrailing;
        // The panel layer's tools 1 and 2; the image's tools 1 and 5 with a hit each at
        // (0.5, 0.5) and (0.6, 0.5) inch; its tool map pairs image tool 5 with panel tool 2.
        ASSERT_EQ(Read("T1C0.01\nT2C0.02\n"), "");
        m_image = NewTable();
        m_imageLayer = m_image->GetLayer(0);
        tagFILEFORMAT in = format;
        ImportNCData("T1C0.01\nT5C0.02\nT1\nX005Y005\nT5\nX006Y005\n", "image.drl", *m_imageLayer, in, true, nullptr,
                     true, false, options);
        ASSERT_EQ(m_imageLayer->GetSlotCount(), 2);

        m_block = new CPanelBlock(m_design);
        CImageLyr drill;
        drill.number = 0;
        drill.name = "drill";
        drill.extents = TRct<int>(kInch / 2, kInch / 2, kInch, kInch);
        m_block->GetImage().LayerMap.Add(drill);
        m_block->SetLayerMapping(m_layer->GetNumber(), 0);
        SetImageDesigns(&m_images);
        ASSERT_TRUE(m_images.LoadInto(*m_block, *m_image));
        m_block->SetAnchorOffset(ANCHOR_LOWER_LEFT);
        CNCToolMap map({{5, 2}});
        map.SetImageLayer(0);
        m_block->SetNCToolMap(map);
        m_design->RegisterBlock(m_block);
    }
    void TearDown() override
    {
        // The block goes before its design.
        m_design->RemoveBlock(m_block);
        SetImageDesigns(nullptr);
        NcReaderTest::TearDown();
    }
    CDbInstance* Place(int x, int y, int angle = 0)
    {
        return m_design->AddInstance(m_block, CTransform(x, y, angle), TPt<int>(x, y));
    }
    // The instance's copies of the tool (-1 all) on a scratch layer.
    std::vector<tagPANELHIT> Copies(const CDbInstance& instance, int tool)
    {
        CLayer temp(LF_TEMPORARY, m_design, 0);
        temp.Init(false);
        instance.CopyNCItems(m_layer->GetNumber(), &temp, 0, tool);
        std::vector<tagPANELHIT> out;
        for (int64_t k = 0; k < temp.GetSlotCount(); ++k)
            if (CDbItem* it = temp.GetItem(static_cast<int>(k)))
                out.push_back({it->GetTool(), Rounded(it->GetLocation())});
        std::sort(out.begin(), out.end());
        return out;
    }
    static TPt<int> Rounded(const TPt<int>& p)
    {
        const int mil = kInch / 1000;
        return TPt<int>(static_cast<int>(std::lround(double(p.x) / mil)) * mil,
                        static_cast<int>(std::lround(double(p.y) / mil)) * mil);
    }
    static TPt<int> In(double x, double y) { return Rounded(TPt<int>(int(x * kInch), int(y * kInch))); }

    CFakeImageDesigns m_images;
    CLayerTable* m_image = nullptr;
    CLayer* m_imageLayer = nullptr;
    CPanelBlock* m_block = nullptr;
};

TEST_F(PanelNcExportTest, CopiesArePlacedByTheAnchorOffsetAndTheInstanceWithMappedTools)
{
    CDbInstance* plain = Place(kInch, kInch);
    CDbInstance* turned = Place(3 * kInch, kInch, 90000);
    ASSERT_TRUE(plain && turned);
    EXPECT_TRUE(m_block->HasNCItem(m_layer->GetNumber(), 1, -1, -1));
    // (0.5, 0.5) and (0.6, 0.5) less the anchor offset are (0, 0) and (0.1, 0).
    EXPECT_EQ(Copies(*plain, -1), (std::vector<tagPANELHIT>{{1, In(1, 1)}, {2, In(1.1, 1)}}));
    EXPECT_EQ(Copies(*turned, -1), (std::vector<tagPANELHIT>{{1, In(3, 1)}, {2, In(3, 1.1)}}));
    // A tool asked for takes the items of that tool and gives them it.
    EXPECT_EQ(Copies(*plain, 5), (std::vector<tagPANELHIT>{{5, In(1.1, 1)}}));
    // A target without item storage gets it.
    CLayer bare(LF_TEMPORARY, m_design, 0);
    ASSERT_FALSE(bare.HasStorage());
    plain->CopyNCItems(m_layer->GetNumber(), &bare, 0, -1);
    EXPECT_EQ(bare.GetSlotCount(), 2);
    // Nothing from a layer the map does not feed, nor without the image layer's tool map.
    CLayer temp(LF_TEMPORARY, m_design, 0);
    temp.Init(false);
    plain->CopyNCItems(m_layer->GetNumber() + 1, &temp, 0, -1);
    EXPECT_EQ(temp.GetSlotCount(), 0);
    m_block->RemoveNCToolMap(0);
    EXPECT_TRUE(Copies(*plain, -1).empty());
}

TEST_F(PanelNcExportTest, TheExportWritesEveryInstancesHits)
{
    Place(kInch, kInch);
    Place(3 * kInch, 2 * kInch);
    std::string text;
    ASSERT_TRUE(ExportNCLayerText(format, *m_layer, {}, text));
    CLayer* again = m_design->GetLayer(1);
    again->Clear(false);
    again->Init(false);
    tagFILEFORMAT in = format;
    ImportNCData(text, "again.drl", *again, in, true, nullptr, true, false, options);
    std::vector<tagPANELHIT> got;
    for (int64_t k = 0; k < again->GetSlotCount(); ++k)
        if (CDbItem* it = again->GetItem(static_cast<int>(k)))
            got.push_back({it->GetTool(), Rounded(it->GetLocation())});
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<tagPANELHIT>{{1, In(1, 1)}, {1, In(3, 2)}, {2, In(1.1, 1)}, {2, In(3.1, 2)}})) << text;
}

TEST_F(PanelNcExportTest, ToolHitsCountOncePerLiveInstance)
{
    Place(kInch, kInch);
    Place(3 * kInch, kInch);
    CDbInstance* gone = Place(5 * kInch, kInch);
    ASSERT_NE(gone, nullptr);
    m_design->GetWorkLayer()->DeleteItem(gone, false, false, true);
    CNCToolTable* tools = m_imageLayer->GetNCToolTable();
    ASSERT_NE(tools, nullptr);
    tools->ClearHitCounts();
    m_block->CountToolHits(m_layer->GetNumber(), 0);
    EXPECT_EQ(tools->GetTool(1)->hitCount, 2);
    EXPECT_EQ(tools->GetTool(5)->hitCount, 2);
    // Drills only, mills only; nothing without the tool map.
    tools->ClearHitCounts();
    m_block->CountToolHits(m_layer->GetNumber(), 2);
    EXPECT_EQ(tools->TotalHits(), 0);
    m_block->RemoveNCToolMap(0);
    m_block->CountToolHits(m_layer->GetNumber(), 0);
    EXPECT_EQ(tools->TotalHits(), 0);
}
