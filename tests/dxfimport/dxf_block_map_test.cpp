// The block to D-code map: its operations, the "Map DXF Blocks" dialog and inserts of mapped
// blocks flashed by the import.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "io/dxf/read/ImportDxf.h"
#include "io/dxf/read/MapDxfBlocksDialog.h"
#include "layers/LayerFixture.h"
#include "model/ItemStore.h"

namespace {

// Each block holds one line from (0, 0) to (1, 0), so a block that is drawn rather than flashed
// adds exactly one draw. The text stops after BLOCKS: the caller has to append ENTITIES and EOF.
std::string Blocks(std::initializer_list<const char*> names)
{
    std::string s = "0\nSECTION\n2\nBLOCKS\n";
    for (const char* n : names)
        s += "0\nBLOCK\n8\n0\n2\n" + std::string(n) + "\n70\n0\n10\n0\n20\n0\n30\n0\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n0\n0\nENDBLK\n";
    return s + "0\nENDSEC\n";
}

class DxfBlockMapTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        m_table = NewTable();
        // Keeps items where the file puts them, so a test can compare an insert's coordinates
        // directly.
        m_settings.PlaceAtOrigin = 0;
        m_path = m_folder.Path() + "/in.dxf";
    }
    void Write(const std::string& text) { std::ofstream(m_path, std::ios::binary) << text; }

    CLayerTable* m_table = nullptr;
    tagDXFIMPORT m_settings;
    std::string m_path;
};

}  // namespace

TEST(DxfBlockMapOps, AutoMapTakesTheNumberAfterD)
{
    tagDXFBLOCKMAP map;
    // The number ends at the first character that is not a digit, so D12_ROUND gives 12. D0 and DX
    // yield no usable code and stay at 0, which stands for no target.
    for (const char* n : {"D10", "D11", "PAD", "D12_ROUND", "D0", "DX"})
        map.names.push_back(n);
    // The names were pushed directly, so the target lists have to be brought to the same count
    // before anything is mapped.
    map.Resize(map.Count());
    map.AutoMap();
    const int expected[] = {10, 11, 0, 12, 0, 0};
    for (int i = 0; i < map.Count(); ++i)
        EXPECT_EQ(map.FirstTarget(map.names[static_cast<std::size_t>(i)]), expected[i]) << map.names[static_cast<std::size_t>(i)];
    EXPECT_EQ(map.TargetCount(2), 0);
    EXPECT_EQ(map.AddTargetByName("PAD", 20), 1);
    // Adding the same target again reports success but stores nothing new, so the count stays at
    // 1. An unknown name returns 0.
    EXPECT_EQ(map.AddTargetByName("PAD", 20), 1);
    EXPECT_EQ(map.TargetCount(2), 1);
    EXPECT_EQ(map.AddTargetByName("NONE", 20), 0);
    EXPECT_TRUE(map.IsTarget(20));
    // Drops the targets and keeps the six names.
    map.FreeTargets();
    EXPECT_FALSE(map.IsTarget(20));
    EXPECT_EQ(map.Count(), 6);
}

TEST_F(DxfBlockMapTest, TheDialogKeepsEachBlocksChoiceAndListsOnlyDefinedCodes)
{
    CApertureList* aps = m_table->GetApertureList();
    // A width of 254000 is shown in the row as 0.1000.
    ASSERT_TRUE(aps->SetAperture(10, new CApRound(254000, ApTypeThruHole)));
    ASSERT_TRUE(aps->SetAperture(11, new CApRound(508000, ApTypeThruHole)));
    Write(Blocks({"D10", "D11", "PAD"}) + "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");

    CMapDXFBlocksDialog dialog(m_settings, aps);
    dialog.inputPath = m_path;
    ASSERT_TRUE(dialog.Open());
    ASSERT_EQ(dialog.WorkingMap().Count(), 3);
    EXPECT_EQ(dialog.SelectedBlock(), 0);
    ASSERT_EQ(dialog.Rows().size(), 2u);
    EXPECT_EQ(dialog.Rows()[0].text.rfind("D10 ", 0), 0u) << dialog.Rows()[0].text;
    EXPECT_NE(dialog.Rows()[0].text.find("0.1000,0.1000"), std::string::npos) << dialog.Rows()[0].text;

    // Block 0 takes D11, block 2 takes D10; OK keeps the current block's choice as well.
    dialog.SelectRow(1);
    // Changing the block stores the rows chosen for the one being left and shows those of the new
    // one. Block 2 has none yet, and going back to block 0 brings row 1 back.
    dialog.SelectBlock(2);
    EXPECT_TRUE(dialog.SelectedRows().empty());
    dialog.SelectRow(0);
    dialog.SelectBlock(0);
    ASSERT_EQ(dialog.SelectedRows().size(), 1u);
    EXPECT_EQ(dialog.SelectedRows()[0], 1);
    // Block 2 is current again when OK is pressed, with row 0 selected, and that choice must be
    // stored too. Block 1 was never given a row, so D11 ends up with 0.
    dialog.SelectBlock(2);
    dialog.Ok();
    EXPECT_EQ(m_settings.BlockMap.FirstTarget("D10"), 11);
    EXPECT_EQ(m_settings.BlockMap.FirstTarget("D11"), 0);
    EXPECT_EQ(m_settings.BlockMap.FirstTarget("PAD"), 10);

    // Auto Map maps D10 and D11 and leaves PAD; an undefined target gets a row of its own only
    // on the first fill.
    CMapDXFBlocksDialog again(m_settings, aps);
    again.inputPath = m_path;
    ASSERT_TRUE(again.Open());
    // The settings still hold D10 to 11 and PAD to 10 from the first dialog. Auto Map replaces
    // them all, which is why PAD falls back to 0.
    again.AutoMap();
    again.Ok();
    EXPECT_EQ(m_settings.BlockMap.FirstTarget("D10"), 10);
    EXPECT_EQ(m_settings.BlockMap.FirstTarget("D11"), 11);
    EXPECT_EQ(m_settings.BlockMap.FirstTarget("PAD"), 0);

    CMapDXFBlocksDialog none(m_settings, aps);
    // A missing file and an empty path both make Open fail.
    none.inputPath = m_folder.Path() + "/missing.dxf";
    EXPECT_FALSE(none.Open());
    none.inputPath.clear();
    EXPECT_FALSE(none.Open());
}

TEST_F(DxfBlockMapTest, InsertsOfMappedBlocksAreFlashes)
{
    Write(Blocks({"D15", "PAD"}) +
          "0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\nA\n2\nD15\n10\n1\n20\n2\n0\nINSERT\n8\nA\n2\nPAD\n10\n3\n20\n3\n"
          "0\nENDSEC\n0\nEOF\n");
    m_settings.FileName = m_path;
    // D10 has no block in the file. It is in the map to hold D-code 10 back from the line
    // aperture.
    m_settings.BlockMap.names = {"D15", "PAD", "D10"};
    m_settings.BlockMap.Resize(3);
    m_settings.BlockMap.AutoMap();
    CImportDXF run(*m_table);
    run.Run(m_settings);
    ASSERT_TRUE(run.Succeeded());
    EXPECT_EQ(run.Counts().inserts, 2);
    CApertureList* aps = m_table->GetApertureList();
    ASSERT_TRUE(aps->IsDefined(15, true));
    // The import defines the missing aperture 15 itself.
    EXPECT_EQ(aps->GetWidth(15), 2540);
    int flashes = 0, draws = 0;
    CLayer* l = m_table->GetLayer(0);
    l->ResetBrowser(false);
    for (CDbItem* i = l->BrowseNext(); i; i = l->BrowseNext()) {
        if (i->GetDCodeValue() == 15) {
            ++flashes;
            // One drawing unit becomes 2,540,000 here, so the insert at (1, 2) lands at (2540000,
            // 5080000).
            EXPECT_EQ(i->GetSegment().p1, TPt<int>(2540000, 5080000));
        } else {
            // PAD has no target, so its insert is expanded and leaves its single line as a draw.
            ++draws;
        }
    }
    EXPECT_EQ(flashes, 1);
    EXPECT_EQ(draws, 1);
    // The line aperture never takes a mapped D-code: D10 is mapped, so it goes to D11.
    EXPECT_FALSE(aps->IsDefined(10, true));
    EXPECT_EQ(aps->GetWidth(11), 25400);
}
