// Extend V-Cut... from the shell: the dialog's values kept in the settings, and the dialog left
// out once "Display this dialog only if shift key is pressed." was ticked.
#include <gtest/gtest.h>

#include <functional>

#include "ShellFixture.h"
#include "appsvc/Options.h"
#include "commands/edit/Undo.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "panel/VCutTrimExtend.h"
#include "shell/VCutCommands.h"
#include "shell/WindowDialogs.h"

namespace {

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

}  // namespace
