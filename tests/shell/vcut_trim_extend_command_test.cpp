// Extend V-Cut... from the shell: the dialog's values kept in the settings, and the dialog left
// out once "Display this dialog only if shift key is pressed." was ticked.
#include <gtest/gtest.h>

#include <functional>

#include "ShellFixture.h"
#include "appsvc/Options.h"
#include "appsvc/ServicePorts.h"
#include "commands/edit/Undo.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "panel/VCutTrimExtend.h"
#include "shell/VCutCommands.h"
#include "shell/WindowDialogs.h"

namespace {

// Shift held down, or not.
class VCutShiftKey final : public IUserInput {
public:
    bool EscapeDown() override { return false; }
    bool FocusInMainWindow() override { return true; }
    void PumpOnce() override {}
    bool PeekNext(tagINPUTMSG&) override { return false; }
    bool PeekDrawingWindowKey(tagINPUTMSG&) override { return false; }
    void RemoveDrawingWindowKey() override {}
    unsigned ModifierKeys() override { return held ? 1 : 0; }
    bool held = false;
};

struct VCutTrimExtendDialogs : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowVCutTrimExtend(CVCutTrimExtendDlg& dialog) override
    {
        ++shown;
        if (steps)
            steps(dialog);
        return dialog.OnOK();
    }
    std::function<void(CVCutTrimExtendDlg&)> steps;
    int shown = 0;
};

class VCutTrimExtendCommandTest : public shelltest::CommandTest<VCutTrimExtendDialogs> {
protected:
    CDbItem* Cut() const
    {
        CLayer* l = m_table->GetLayer(2);
        for (int64_t k = 0; k < l->GetSlotCount(); ++k)
            if (CItemSlot* slot = l->GetSlot(k); slot && slot->HasLiveItem())
                return slot->item;
        return nullptr;
    }
};

TEST_F(VCutTrimExtendCommandTest, TheDialogsValuesAreKeptAndShiftOnlyLeavesItOut)
{
    constexpr int kMm = 100000;
    m_table->GetLayer(2)->Type = LT_VSCORE;
    ASSERT_TRUE(m_table->GetLayer(2)->AddDraw({0, 0}, {10 * kMm, 0}, 10, 0, 0, 0, false));
    ASSERT_TRUE(m_table->GetLayer(0)->AddDraw({-20 * kMm, -kMm}, {-20 * kMm, kMm}, 10, 0, 0, 0, false));
    ASSERT_TRUE(m_table->GetLayer(0)->AddDraw({30 * kMm, -kMm}, {30 * kMm, kMm}, 10, 0, 0, 0, false));
    dialogs.steps = [](CVCutTrimExtendDlg& d) {
        d.LayerText = "1";
        d.ShiftOnly = true;
    };
    ASSERT_TRUE(ExtendVCut(Cut()));
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_EQ(Cut()->GetSegment().p1, TPt<int>(-20 * kMm, 0));
    EXPECT_EQ(Cut()->GetSegment().p2, TPt<int>(30 * kMm, 0));
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Extend VCut");
    EXPECT_EQ(ProfileGetInt("Settings", "VCutExtendRefLayerNumber", -1), 0);
    // Without Shift the next Extend runs at once with the kept values: already at the draws.
    ASSERT_TRUE(ExtendVCut(Cut()));
    EXPECT_EQ(dialogs.shown, 1);
    // A flash is no draw: nothing.
    ASSERT_TRUE(m_table->GetLayer(3)->AddFlash({0, 0}, 10, 0, 0, 0, false));
    EXPECT_FALSE(ExtendVCut(m_table->GetLayer(3)->GetLastItem()));
}

// With the Shift-only box ticked, holding Shift brings the dialog back: its new values are used and
// kept, and unticking it there shows the dialog again without Shift. Extend and Trim keep their
// boxes apart.
TEST_F(VCutTrimExtendCommandTest, ShiftHeldShowsTheDialogAgainAndItsBoxCanBeCleared)
{
    constexpr int kMm = 100000;
    VCutShiftKey keys;
    SetUserInput(&keys);
    m_table->GetLayer(2)->Type = LT_VSCORE;
    ASSERT_TRUE(m_table->GetLayer(2)->AddDraw({0, 0}, {10 * kMm, 0}, 10, 0, 0, 0, false));
    for (int x : {-20, 30})
        ASSERT_TRUE(m_table->GetLayer(0)->AddDraw({x * kMm, -kMm}, {x * kMm, kMm}, 10, 0, 0, 0, false));
    for (int x : {-40, 40})
        ASSERT_TRUE(m_table->GetLayer(1)->AddDraw({x * kMm, -kMm}, {x * kMm, kMm}, 10, 0, 0, 0, false));
    dialogs.steps = [](CVCutTrimExtendDlg& d) {
        d.LayerText = "1";
        d.ShiftOnly = true;
    };
    ASSERT_TRUE(ExtendVCut(Cut()));
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_EQ(Cut()->GetSegment().p1, TPt<int>(-20 * kMm, 0));
    // Shift held: the dialog shows with the box still ticked, and takes the second layer.
    keys.held = true;
    bool tickedWhenShown = false;
    dialogs.steps = [&](CVCutTrimExtendDlg& d) {
        tickedWhenShown = d.ShiftOnly;
        d.LayerText = "2";
        d.ShiftOnly = false;
    };
    ASSERT_TRUE(ExtendVCut(Cut()));
    EXPECT_EQ(dialogs.shown, 2);
    EXPECT_TRUE(tickedWhenShown);
    EXPECT_EQ(Cut()->GetSegment().p1, TPt<int>(-40 * kMm, 0));
    EXPECT_EQ(Cut()->GetSegment().p2, TPt<int>(40 * kMm, 0));
    EXPECT_EQ(ProfileGetInt("Settings", "VCutExtendRefLayerNumber", -1), 1);
    // The box cleared: without Shift the dialog shows again.
    keys.held = false;
    dialogs.steps = nullptr;
    ExtendVCut(Cut());
    EXPECT_EQ(dialogs.shown, 3);
    // Trim's box was never ticked: its dialog shows without Shift.
    TrimVCut(Cut(), TPt<int>(0, 0));
    EXPECT_EQ(dialogs.shown, 4);
    SetUserInput(nullptr);
}

}  // namespace
