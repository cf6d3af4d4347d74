// The program's wiring of the mill path item to the NC library: after InstallProgramPorts a mill
// path on a real NC layer puts a pilot drill at its plunge when its offset path is built, and
// takes it away again when the item is deleted.
#include <gtest/gtest.h>

#include <memory>

#include "ProgramFixture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "shell/Ports.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DrillItems.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "nc/tools/NCToolTable.h"

namespace {

class MillDrillPortsTest : public shelltest::PortsDesignTest {
protected:
    MillDrillPortsTest() : PortsDesignTest("mill-drill-ports") {}
};

int PilotCount(CLayer& layer)
{
    int n = 0;
    for (int64_t i = 0; i < layer.GetSlotCount(); ++i)
        if (CItemSlot* s = layer.GetSlot(i); s && s->HasLiveItem() && s->item->HasFlag(IF_NC_PILOT_HOLE))
            ++n;
    return n;
}

}  // namespace

TEST_F(MillDrillPortsTest, AMillPathGetsItsPilotDrillThroughTheRoutPort)
{
    CLayer* nc = m_table->GetLayer(2);
    nc->Type = LT_NC;
    CNCToolTable* table = nc->GetNCToolTable();
    table->AddSimpleTool(1, NC_TOOL_MILL, 100000, NC_USAGE_BOTH, 0)->pilotTool = 2;
    table->AddSimpleTool(2, NC_TOOL_DRILL, 50000, NC_USAGE_BOTH, 0);
    GetEnvironment().GenAutoDrills = true;
    CDbMillPath made(TPt<int>(0, 0), TPt<int>(1000000, 0), 1);
    ASSERT_TRUE(nc->AddItem(&made, 0, false, false));
    auto* path = static_cast<CDbMillPath*>(nc->GetLastItem());
    ASSERT_EQ(path->GetType(), ITEM_MILL_PATH);
    ASSERT_NE(path->GetOffsetPath(), nullptr);
    ASSERT_EQ(PilotCount(*nc), 1);
    CDbItem* pilot = nc->GetLastItem();
    EXPECT_EQ(pilot->GetTool(), 2);
    EXPECT_EQ(pilot->GetLocation(), TPt<int>(0, 0));
    ASSERT_TRUE(nc->DeleteItem(path, false, false, true));
    EXPECT_EQ(PilotCount(*nc), 0);
}
