// The netlist commands through the dispatcher: generation, its macro line and the check that
// finds the netlist in sync afterwards.
#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "netlist/NetlistCheck.h"
#include "netshared/NetList.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"

namespace {

using shelltest::ShellTest;

TEST_F(ShellTest, NetlistGenerateCommandGeneratesWithoutAQuestion)
{
    for (int n : {1679, 1868, 2540, 2555, 2560, 2567})
        EXPECT_TRUE(HasCommandOperation(n)) << n;
    CLayer* top = m_table->GetLayer(0);
    ASSERT_TRUE(top->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    ASSERT_TRUE(top->AddDraw(TPt<int>(0, 0), TPt<int>(100000, 0), 11, 0, 0, 0, false));
    m_table->GetLayer(1)->Type = LT_UNDEFINED;
    GetDesignEnv().Netlists[0].DrillLayer = -1;
    DispatchCommand(2540);
    EXPECT_NE(m_table->netId, 0);
    EXPECT_EQ(GetNets(*m_table).GetCount(), 1);
    HeadlessUiPort().Clear();
    EXPECT_TRUE(EnsureNetlist(*m_table, 2560, true, -1, false));
    EXPECT_TRUE(Boxes().empty());
}

}  // namespace
