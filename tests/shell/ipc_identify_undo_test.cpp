// IPC identification on the program's undo stack: one step, undone and redone as a whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "appsvc/Env.h"
#include "assembly/identify/IpcIdentify.h"
#include "commands/edit/Undo.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/GerberItems.h"
#include "model/PartBlock.h"
#include "netlist/external/ExternalNets.h"
#include "platform/UiPort.h"

namespace {

// Builds parts from external net points and follows them through undo and redo. A test places pads
// with matching points, runs IdentifyPartsFromIPC and compares the part names and Ids after each
// step on the undo stack. Undo must be on and the external nets must exist before the run. The
// nets and the NetCompareOk flag are global, so TearDown puts them back.
class IpcIdentifyUndoTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(SetUndoEnabled(true));
        m_nets = CreateExternalNets();
        GetEnvironment().NetCompareOk = true;
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        InstallExternalNets(nullptr);
        GetEnvironment().NetCompareOk = false;
        ShellTest::TearDown();
    }
    // A two-pin part's points on the top at x, with its pads.
    void TwoPin(const char* ref, int x)
    {
        // Pin 1 lies at x and pin 2 20000 further on, so U2 at 100000 has its pins at 100000 and
        // 120000.
        for (int pin : {1, 2}) {
            auto pt = std::make_unique<CExternalNetPt>();
            pt->location = TPt<int>(x + (pin - 1) * 20000, 0);
            pt->side = ExNetTop;
            pt->reference = StringId(ref);
            pt->pin = StringId(std::to_string(pin));
            // Gives the point a pad at the same place. This has to come before AddPt, since pt is
            // empty once it has been moved.
            ASSERT_TRUE(m_table->GetLayer(0)->AddFlash(pt->location, 10, 0, 0, 0, false));
            m_nets->AddPt(std::move(pt), StringId(pin == 1 ? "N1" : "N2"));
        }
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const CPartBlock* p : m_table->GetPartBlocks())
            names.push_back(p->RefDes);
        // Sorted, so the comparison does not depend on the order in which the table holds the
        // blocks.
        std::sort(names.begin(), names.end());
        return names;
    }
    CExternalNets* m_nets = nullptr;
};

TEST_F(IpcIdentifyUndoTest, TheRunIsOneStepOfTheProgramsUndo)
{
    TwoPin("U1", 0);
    TwoPin("U2", 100000);
    const int before = GetUndoCount();
    ASSERT_EQ(IdentifyPartsFromIPC(*m_table).built, 2);
    ASSERT_EQ(GetUndoCount(), before + 1);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "IPC Part Identification");
    UndoLast(false);
    EXPECT_TRUE(Names().empty());
    RedoNext(false);
    EXPECT_EQ(Names(), (std::vector<std::string>{"U1", "U2"}));
    // Both runs give the parts the same names, so the Id is what tells a restored part from a
    // rebuilt one.
    const int32_t first = m_table->FindPartBlockByName("U1")->Id;

    // Delete and build again, then undo: the first run's parts are back.
    HeadlessUiPort().PushAnswer(7);
    ASSERT_EQ(IdentifyPartsFromIPC(*m_table).built, 2);
    // Deleting the old parts and building the new ones together make one more step, not two.
    ASSERT_EQ(GetUndoCount(), before + 2);
    EXPECT_NE(m_table->FindPartBlockByName("U1")->Id, first);
    UndoLast(false);
    EXPECT_EQ(Names(), (std::vector<std::string>{"U1", "U2"}));
    EXPECT_EQ(m_table->FindPartBlockByName("U1")->Id, first);
}

}  // namespace
