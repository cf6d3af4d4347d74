// Tools > Teardrops through its command number: the dialog's settings, the whole layers or a
// window picked with two points, the macro status, and no netlist declined.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShellFixture.h"
#include "apertures/ApShapes.h"
#include "appsvc/Env.h"
#include "fab/tools/Teardrop.h"
#include "fab/tools/TeardropDialog.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "macro/Macro.h"
#include "model/ItemStore.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/WindowDialogs.h"

namespace {

constexpr int kMil = 2540;

struct TeardropDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowTeardrops(CTearDropDialog& dialog) override
    {
        ++opened;
        dialog.percent = "15";
        dialog.window = window;
        dialog.deleteExisting = deleteExisting;
        return ok && dialog.Accept();
    }
    bool ok = true;
    bool window = false;
    bool deleteExisting = false;
    int opened = 0;
};

class TeardropCommandTest : public shelltest::CommandTest<TeardropDialogs> {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        GetDesignEnv().Units = 0;
        GetDesignEnv().ViewMetric = 0;
        GetDesignEnv().Teardrop.Reset();
        m_apertures->SetShape(30, ApShapeRound, 60 * kMil, 60 * kMil, 0, -1);
        m_apertures->SetShape(31, ApShapeRound, 10 * kMil, 10 * kMil, 0, -1);
        L().Visibility = 1;
    }
    // The netlist is there and current on every copper layer (adding items marks it out of date).
    void Stamp()
    {
        m_table->netId = 7;
        m_table->netsOutOfDate = 0;
        for (int n = 0; n < m_table->GetCount(); ++n)
            if (CLayer* l = m_table->GetLayer(n); l->IsCopperLayer() || l->IsNCLayer())
                l->NetID = 7;
    }
    CLayer& L(int n = 0) { return CommandTest::L(n); }
    // A pad with a trace leaving it to the right, on its own net.
    void PadAndTrace(int x, uint64_t net)
    {
        L().AddFlash(TPt<int>(x, 0), 30, 0, net, 0, false);
        L().AddDraw(TPt<int>(x, 0), TPt<int>(x + 300 * kMil, 0), 31, 0, net, 0, false);
    }
    int Marked()
    {
        int n = 0;
        for (int64_t i = 0; i < L().GetSlotCount(); ++i)
            if (CItemSlot* s = L().GetSlot(i); s && s->HasLiveItem() && s->item->HasFlag(kTeardropMark))
                ++n;
        return n;
    }
};

}  // namespace

TEST_F(TeardropCommandTest, WholeLayersThenDeleteExisting)
{
    PadAndTrace(0, 1);
    PadAndTrace(2000 * kMil, 2);
    Stamp();
    DispatchCommand(kCmdTeardrops);
    EXPECT_EQ(dialogs.opened, 1);
    EXPECT_GE(Marked(), 4);
    EXPECT_EQ(MacroStatus(), 0.0);
    EXPECT_EQ(GetDesignEnv().Modified, 1);
    dialogs.deleteExisting = true;
    Stamp();
    DispatchCommand(kCmdTeardrops);
    EXPECT_EQ(Marked(), 0);
}

TEST_F(TeardropCommandTest, WindowModeTakesOnlyThePickedPad)
{
    PadAndTrace(0, 1);
    PadAndTrace(2000 * kMil, 2);
    Stamp();
    dialogs.window = true;
    DispatchCommand(kCmdTeardrops);
    ASSERT_TRUE(IsCommandActive());
    Type(1900 * kMil, -100 * kMil);
    Type(2400 * kMil, 100 * kMil);
    const int marked = Marked();
    EXPECT_GE(marked, 2);
    // Everything added lies right of the first pad's trace.
    for (int64_t i = 0; i < L().GetSlotCount(); ++i) {
        if (CItemSlot* s = L().GetSlot(i); s && s->HasLiveItem() && s->item->HasFlag(kTeardropMark)) {
            EXPECT_GT(s->item->GetLocation().x, 1900 * kMil);
        }
    }
}

TEST_F(TeardropCommandTest, CancelledDialogAndDeclinedNetlistChangeNothing)
{
    PadAndTrace(0, 1);
    Stamp();
    dialogs.ok = false;
    DispatchCommand(kCmdTeardrops);
    EXPECT_EQ(Marked(), 0);
    dialogs.ok = true;
    m_table->netId = 0;
    HeadlessUiPort().PushAnswer(IdNo);
    DispatchCommand(kCmdTeardrops);
    EXPECT_EQ(Marked(), 0);
}

// A run switches the highlight display on, so that the pads it fails show.
TEST_F(TeardropCommandTest, ARunSwitchesTheHighlightDisplayOn)
{
    PadAndTrace(0, 1);
    Stamp();
    GetDesignEnv().Highlights = 0;
    DispatchCommand(kCmdTeardrops);
    EXPECT_EQ(dialogs.opened, 1);
    EXPECT_EQ(GetDesignEnv().Highlights, 1);
}
