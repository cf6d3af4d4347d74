// The program's wiring of the NC tool library and the drill kinds: after InstallProgramPorts the
// layer table makes real tool tables, reads their section, and drills added to a real NC layer
// get pilot holes and convert to Gerber items through the NC library.
#include <gtest/gtest.h>

#include <memory>

#include "ProgramFixture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "shell/Ports.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DrillItems.h"
#include "nc/tools/NCToolTable.h"

namespace {

class NcToolPortsTest : public shelltest::PortsDesignTest {
protected:
    NcToolPortsTest() : PortsDesignTest("nc-tool-ports") {}
};

}  // namespace

TEST_F(NcToolPortsTest, LayerTableMakesAndReadsToolTables)
{
    CLayer* nc = m_table->GetLayer(2);
    nc->Type = LT_NC;
    CNCToolTable* table = nc->GetNCToolTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetName(), "NCToolTable1");
    std::vector<std::string> lines = {"\t$NCToolTable", "\t\t\"Read\" Drill 0 0 0 0 0 0 N", "\t\tT4 Drill Plated 3e8",
                                      "\t$End", "$End"};
    size_t at = 0;
    ASSERT_TRUE(m_table->ReadNCToolTables(
        [&](std::string& l) {
            if (at >= lines.size())
                return false;
            l = lines[at++];
            return true;
        },
        nullptr));
    ASSERT_NE(m_table->FindNCToolTable("Read"), nullptr);
    EXPECT_EQ(m_table->FindNCToolTable("Read")->FindTool(4)->size, 1000);
}

TEST_F(NcToolPortsTest, DrillsGetPilotHolesAndConvertToFlashes)
{
    CLayer* nc = m_table->GetLayer(2);
    nc->Type = LT_NC;
    CNCToolTable* table = nc->GetNCToolTable();
    table->AddSimpleTool(1, NC_TOOL_DRILL, 2000, NC_USAGE_BOTH, 0)->pilotTool = 2;
    table->AddSimpleTool(2, NC_TOOL_DRILL, 500, NC_USAGE_BOTH, 0);
    GetEnvironment().GenAutoDrills = true;
    ASSERT_TRUE(nc->AddDrill(TPt<int>(0, 0), 1, -1, 0, 0, 0, false));
    ASSERT_EQ(nc->GetSlotCount(), 2);
    EXPECT_EQ(nc->GetItem(1)->GetTool(), 2);
    EXPECT_EQ(nc->GetItem(1)->GetFlags(), IF_NC_PILOT_HOLE);
    EXPECT_EQ(nc->GetItem(0)->GetWidth(), 2000);

    CLayer* art = m_table->GetLayer(0);
    ASSERT_TRUE(static_cast<CDbDrill*>(nc->GetItem(0))->ConvertTo(art, TPt<int>(0, 0)));
    ASSERT_EQ(art->GetSlotCount(), 1);
    EXPECT_EQ(art->GetItem(0)->GetType(), ITEM_FLASH);
    EXPECT_EQ(m_apertures->GetWidth(art->GetItem(0)->GetDCodeValue()), 2000);
}
