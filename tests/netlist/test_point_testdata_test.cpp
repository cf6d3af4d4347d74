// Test-point generation on a real board nobody here wrote (skipped when the shared test data is
// absent): both sides with the solder mask, each test point inside its pad and a mask opening,
// and a second run giving the same test points.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "appsvc/DefaultRecords.h"
#include "appsvc/Env.h"
#include "ionc/NcReaderFixture.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/TestPointItems.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/Netlist.h"
#include "netlist/external/ExternalNets.h"
#include "netlist/testpoints/TestPointGeneration.h"
#include "platform/Settings.h"
#include "support/GerberLayerFile.h"

namespace fs = std::filesystem;

namespace {

// The environment variable wins over the path built into the program; set but empty, it counts as
// unset.
fs::path TpBoardRoot()
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    return fs::path(env && *env ? env : PRADELIX_SHARED_TESTDATA);
}

using TpRecord = std::tuple<int, int, int, std::string>;

// The records come in slot order, so comparing two lists also compares the order in which the
// layer holds the points.
std::vector<TpRecord> TpRecords(CLayer* layer)
{
    std::vector<TpRecord> out;
    for (int64_t i = 0; i < layer->GetSlotCount(); ++i) {
        const CItemSlot* slot = layer->GetSlot(i);
        if (!slot || !slot->item || (slot->state & SLOT_DELETED) || !IsTestPoint(slot->item))
            continue;
        const STRID ud = slot->item->GetUserData();
        // An item without user data has id 0, which becomes an empty text here without a call to
        // StringPtr.
        out.emplace_back(slot->item->GetLocation().x, slot->item->GetLocation().y, slot->item->GetDCodeValue(),
                         ud ? StringPtr(ud) : "");
    }
    return out;
}

// One live item under the point is enough; on a mask layer the items are the openings.
bool TpInsideSomeItem(CLayer* layer, const TPt<int>& p)
{
    for (int64_t i = 0; i < layer->GetSlotCount(); ++i) {
        const CItemSlot* slot = layer->GetSlot(i);
        if (slot && slot->item && !(slot->state & SLOT_DELETED) && slot->item->HitTest(p))
            return true;
    }
    return false;
}

// The netlist provider, the setting and the test-point defaults are shared by the whole process.
// TearDown puts the defaults back, deletes the setting and unsets the provider before the base
// class closes down.
class TestPointTestdataTest : public NcReaderTest {
protected:
    void SetUp() override
    {
        NcReaderTest::SetUp();
        AppSettings().PutInt("Netlist", "Zandro", 1);
        SetNetlist(&ExternalNetsProvider());
        m_saved = DefaultRecords().TestPoints;
    }
    void TearDown() override
    {
        DefaultRecords().TestPoints = m_saved;
        AppSettings().DeleteEntry("Netlist", "Zandro");
        SetNetlist(nullptr);
        NcReaderTest::TearDown();
    }
    tagTESTPOINTSETTINGS m_saved;
};

TEST_F(TestPointTestdataTest, BothSidesOfKicadArenaTopLieInTheirPadsAndMaskOpenings)
{
    const fs::path dir = TpBoardRoot() / "gerber" / "kicad8-g4-arena-top";
    const char* files[] = {"arena_top_12-12-F_Cu.gtl", "arena_top_12-12-B_Cu.gbl", "arena_top_12-12-F_Mask.gts",
                           "arena_top_12-12-B_Mask.gbs"};
    // All four files are looked for before the layer table is touched, so a skip leaves it
    // unchanged.
    for (const char* f : files)
        if (!fs::is_regular_file(dir / f))
            GTEST_SKIP() << "no " << f;
    CLayerTable* table = GetMainLayerTable();
    table->Reset(0);
    table->InitAllLayers(false);
    SetCurrentLayerTable(table);
    // Every layer loses its type first, so the four set below are the only ones that have one when
    // generation starts.
    for (int i = 0; i < table->GetCount(); ++i)
        table->GetLayer(i)->Type = LT_UNDEFINED;
    // The order matches the file list and fixes the layer numbers: copper at 0 and 1, masks at 2
    // and 3, with the test points going to 4 and 5. The checks below rely on it when they use
    // side, 2 + side and 4 + side.
    const int types[] = {LT_TOP, LT_BOTTOM, LT_MASK_TOP, LT_MASK_BOT};
    for (int i = 0; i < 4; ++i) {
        table->GetLayer(i)->Type = types[i];
        ASSERT_TRUE(pxtest::LoadGerberLayerFile(dir / files[i], table->GetLayer(i))) << files[i];
    }
    GetDesignEnv().Netlists[0].DrillLayer = -1;
    GetDesignEnv().Netlists[0].Flags = 0x4000;
    GetDesignEnv().MacroRunning = 1;
    tagTESTPOINTSETTINGS& tp = DefaultRecords().TestPoints;
    tp.ResetSides();
    tp.Top.SetTargetLayer(4);
    tp.Bottom.SetTargetLayer(5);
    tp.Top.UseSolderMask = tp.Bottom.UseSolderMask = true;
    // All pads: with Ends Only no pad of this board's bottom side is tested.
    tp.Options = kTestPointExcludeIsolated;
    const int n = GenerateTestPoints(*table);
    ASSERT_GT(n, 0);
    for (int side = 0; side < 2; ++side) {
        CLayer* layer = table->GetLayer(4 + side);
        CLayer* mask = table->GetLayer(2 + side);
        const std::vector<TpRecord> points = TpRecords(layer);
        EXPECT_FALSE(points.empty()) << "side " << side;
        for (int64_t i = 0; i < layer->GetSlotCount(); ++i) {
            const CItemSlot* slot = layer->GetSlot(i);
            if (!slot || !slot->item || (slot->state & SLOT_DELETED) || !IsTestPoint(slot->item))
                continue;
            const TPt<int> at = slot->item->GetLocation();
            const CDbItem* pad = GetTestPointPad(slot->item);
            // The pad must be there before the next lines use it. It must also lie on the copper
            // layer of the same side, whose number equals side.
            ASSERT_NE(pad, nullptr);
            EXPECT_EQ(pad->GetLayerNumber(), side);
            EXPECT_TRUE(pad->HitTest(at)) << at.x << "," << at.y;
            EXPECT_TRUE(TpInsideSomeItem(mask, at)) << "mask opening at " << at.x << "," << at.y;
        }
    }
    // The lists are copies taken before the second run, which writes to the same two layers. An
    // equal count and equal lists show that it replaces its points instead of adding to them.
    const std::vector<TpRecord> top = TpRecords(table->GetLayer(4)), bottom = TpRecords(table->GetLayer(5));
    EXPECT_EQ(GenerateTestPoints(*table), n);
    EXPECT_EQ(TpRecords(table->GetLayer(4)), top) << "a second run gives the same";
    EXPECT_EQ(TpRecords(table->GetLayer(5)), bottom);
}

}  // namespace
