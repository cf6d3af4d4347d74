// Panel tooling on a real board (the KiCad arena top job of the shared test data, skipped when it
// is absent): a border from the Edge_Cuts data, then a tooling-hole set whose four corner holes
// keep their clearance radius from the data of every checked layer.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "appsvc/Env.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "macro/Macro.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "panel/tooling/CreateBorder.h"
#include "panel/tooling/ToolingSets.h"

namespace {

namespace fs = std::filesystem;

fs::path ToolingDataRoot()
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    return fs::path(env && *env ? env : PRADELIX_SHARED_TESTDATA);
}

constexpr int kToolingDataMm = 100000;

class PanelToolingTestdataTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        const fs::path job = ToolingDataRoot() / "gerber" / "kicad8-g4-arena-top";
        const char* files[] = {"arena_top_12-12-F_Cu.gtl", "arena_top_12-12-F_Mask.gts", "arena_top_12-12-Edge_Cuts.gm1",
                               "arena_top_12-12-F_Silkscreen.gto"};
        std::string lines;
        for (int i = 0; i < 4; ++i) {
            if (!fs::exists(job / files[i]))
                GTEST_SKIP() << "no shared test data";
            lines += "IMPORTGERBER \"" + (job / files[i]).string() + "\", " + std::to_string(i + 3) + "\n";
        }
        LoadMacroText("MACRO Main\n" + lines + "ENDMACRO\n", m_folder / "job.mac");
        ASSERT_EQ(1, RunMacroByName("Main"));
        ASSERT_EQ(0, LastMacroError()) << LastMacroErrorMessage();
        GetDesignEnv().MacroRunning = 0;
        // Layers (0-based): 1 NC, 2 Top, 3 Mask Top, 4 Edge_Cuts, 5 Silk Top.
        const int types[] = {LT_UNDEFINED, LT_NC, LT_TOP, LT_MASK_TOP, LT_UNDEFINED, LT_SILK_TOP};
        for (int i = 0; i < 6; ++i)
            m_table->GetLayer(i)->Type = types[i];
        for (int i = 2; i < 6; ++i)
            ASSERT_FALSE(m_table->GetLayer(i)->IsEmpty(true)) << i;
    }
};

}  // namespace

TEST_F(PanelToolingTestdataTest, FourToolingHolesKeepTheirRadiusFromTheCheckedLayersData)
{
    // The border from the Edge_Cuts data, inside its extents.
    const TRct<int> edge = m_table->GetLayer(4)->GetExtents(true);
    ASSERT_TRUE(CreateBorderFromLayer(*m_table, 4, -1, 10));
    const int border = m_table->FindLayerNumberByType(LT_BORDER);
    ASSERT_GE(border, 0);
    const TRct<int> e = m_table->GetLayer(border)->GetExtents(true);
    EXPECT_GE(e.x1, edge.x1);
    EXPECT_GE(e.y1, edge.y1);
    EXPECT_LE(e.x2, edge.x2);
    EXPECT_LE(e.y2, edge.y2);

    // The panel frame 15 mm round the board is the Border layer now: the corner areas reach 5 mm
    // into the board.
    m_table->GetLayer(border)->Type = LT_UNDEFINED;
    CLayer* frame = m_table->GetFreeLayer(true);
    ASSERT_NE(nullptr, frame);
    frame->Type = LT_BORDER;
    const int m = 15 * kToolingDataMm;
    CDbPoly outline(edge.x1 - m, edge.y1 - m, edge.x2 + m, edge.y2 + m);  // the layer adds a copy
    outline.SetDCode(10);
    outline.SetRaster(false);
    ASSERT_TRUE(frame->AddItem(&outline, 0, false, false));
    frame->GetExtents(true);

    std::vector<CLayer*> checked;
    BuildClearanceLayers(*m_table, checked);
    std::vector<int64_t> before;
    for (CLayer* l : checked)
        before.push_back(l->GetSlotCount());
    tagTOOLINGHOLESET s;
    s.SetToolSize(3 * kToolingDataMm);
    s.SetMaskClearance(kToolingDataMm / 2);
    s.SetPlaneClearance(kToolingDataMm);
    s.width = s.height = 20 * kToolingDataMm;
    s.grid = kToolingDataMm / 2;
    s.centreWidth = 1000 * kToolingDataMm;  // corners only
    ASSERT_TRUE(s.Validate());
    GetDesignEnv().ActiveLayer = 1;
    ASSERT_TRUE(PlaceToolingHoleSet(*m_table, s)) << s.message;
    std::vector<TPt<int>> holes;
    CLayer* nc = m_table->GetLayer(1);
    for (int64_t k = 0; k < nc->GetSlotCount(); ++k)
        if (CItemSlot* slot = nc->GetSlot(k); slot && slot->IsLive() && slot->item->GetType() == ITEM_DRILL)
            holes.push_back(slot->item->GetLocation());
    ASSERT_EQ(4u, holes.size());
    // Against what the layers held before the run (the run's own mask openings sit on the holes).
    for (size_t i = 0; i < checked.size(); ++i) {
        for (int64_t k = 0; k < before[i]; ++k) {
            CItemSlot* slot = checked[i]->GetSlot(k);
            if (!slot || !slot->IsLive())
                continue;
            for (const TPt<int>& h : holes)
                ASSERT_GE(slot->item->DistanceToPoint(h), s.clearanceRadius)
                    << "layer " << checked[i]->GetNumber() << " item " << k << " hole " << h.x << "," << h.y;
        }
    }
    // Lined up: the lower corners share their Y, the left corners their X.
    EXPECT_EQ(holes[0].y, holes[1].y);
    EXPECT_EQ(holes[0].x, holes[2].x);
}
