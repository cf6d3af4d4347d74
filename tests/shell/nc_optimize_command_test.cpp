// Tools > NC > Optimize...: the dialog's OK runs the optimisation of the chosen layer in one undo
// frame between the timed log lines; Cancel changes nothing.
#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "commands/edit/Undo.h"
#include "layers/Layer.h"
#include "model/DrillItems.h"
#include "model/ItemStore.h"
#include "nc/NcOptimize.h"
#include "nc/NcOptimizeDialog.h"
#include "nc/tools/NCToolTable.h"
#include "platform/UiPort.h"
#include "shell/NcOptimizeCommand.h"
#include "shell/WindowDialogs.h"

namespace {

// Sets up an NC layer whose drills are stored out of order by x, with undo on and its list reset,
// so the new order and the undo caption can be tied to the command.
class NcOptimizeCommandTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        GetDesignEnv().Undo = 1;
        ASSERT_TRUE(ResetUndo());
        m_nc = m_table->GetLayer(3);
        // The layer is made an NC layer before its tool table is asked for; the tool added there
        // is the one the drills use.
        m_nc->Type = LT_NC;
        m_nc->Visibility = 1;
        ASSERT_NE(m_nc->GetNCToolTable(), nullptr);
        m_nc->GetNCToolTable()->AddSimpleTool(1, 1, 1000, 0, 0);
        // Stored as 20, 0, 10, so that sorting by x makes a visible difference.
        for (int x : {20, 0, 10}) {
            CDbDrill hit(TPt<int>(x, 0), 1, 999);
            ASSERT_TRUE(m_nc->AddItem(&hit, SLOT_INDEXED, false, false));
        }
        HeadlessUiPort().Clear();
    }
    // Gives the x values in slot order, which is what the optimisation changes. Empty slots and
    // those without a live item are skipped.
    std::vector<int> Xs() const
    {
        std::vector<int> out;
        for (int64_t k = 0; k < m_nc->GetSlotCount(); ++k) {
            CItemSlot* s = m_nc->GetSlot(k);
            if (s && s->HasLiveItem())
                out.push_back(s->item->GetLocation().x);
        }
        return out;
    }
    CLayer* m_nc = nullptr;
};

struct OptimizeWindow final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowOptimizeNC(COptimizeDialog& d) override
    {
        if (!accept)
            return false;
        // The text counts layers from one: "4" is the layer at index 3 that the fixture filled.
        d.SetLayerText("4");
        d.SetSortType(0);
        tagNC_INFO out;
        return d.OnOK(out);
    }
    bool accept = true;
};

TEST_F(NcOptimizeCommandTest, OKOptimisesTheLayerAndCancelDoesNothing)
{
    OptimizeWindow window;
    SetWindowDialogs(&window);
    // Cancel comes first, while the order is still the stored one, so any change would show.
    window.accept = false;
    EXPECT_FALSE(OptimizeNCCommand());
    EXPECT_EQ(Xs(), (std::vector<int>{20, 0, 10}));

    window.accept = true;
    ASSERT_TRUE(OptimizeNCCommand());
    SetWindowDialogs(nullptr);
    EXPECT_EQ(Xs(), (std::vector<int>{0, 10, 20}));
    EXPECT_EQ(GetDesignEnv().NcInfo.Layer, 3);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Optimize NC Layer");
    bool begin = false, end = false;
    for (const tagBXLOG& e : LogEntries()) {
        // rfind() with position 0 matches only at the start of the text, so whatever follows these
        // words in the log line does not matter.
        begin = begin || e.text.rfind("Begin Optimize NC", 0) == 0;
        end = end || e.text.rfind("End Optimize NC", 0) == 0;
    }
    EXPECT_TRUE(begin);
    EXPECT_TRUE(end);
}

}  // namespace
