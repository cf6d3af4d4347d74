// The Mirror command through its command number and scripted view events, as the menu, the
// pop-up menu and the macro executor start it: its dialog, the group and window variants, the
// question asked only without undo, and the starter's choice by the select filter's mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Units.h"

#include "ShellFixture.h"
#include "appsvc/FakePorts.h"
#include "appsvc/PromptLine.h"
#include "commands/add/Mirror.h"
#include "commands/edit/SelectFilter.h"
#include "commands/edit/Undo.h"
#include "layers/Layer.h"
#include "macro/CoordinateList.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "platform/Clock.h"
#include "shell/Dispatcher.h"
#include "shell/MirrorCommand.h"
#include "shell/WindowDialogs.h"

namespace {

struct MirrorDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowMirror(CMirrorDialog& d) override
    {
        ++shown;
        d.pivot = pivot;
        d.direction = direction;
        if (ok)
            d.Accept();
        return ok;
    }
    int shown = 0;
    bool ok = true;
    int pivot = 0;
    // 1 flips x and keeps y: in the group test the flash at (0, 0) moves to (1, 0) inch about the
    // centre (0.5, 0.5).
    int direction = 1;
};

class MirrorCommandTest : public shelltest::CommandTest<MirrorDialogs> {
protected:
    CLayer& L0() { return *m_table->GetLayer(0); }
    // Counts over all boxes recorded so far, so the expected number grows from 1 to 2 within a
    // test.
    int Questions()
    {
        int n = 0;
        for (const auto& m : Boxes())
            n += m.request.text == "Mirror selected items?";
        return n;
    }
};

}  // namespace

TEST_F(MirrorCommandTest, AWindowAboutItsCentreFromTheMenuAsksOnlyWithUndoOff)
{
    ASSERT_TRUE(L0().AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    ASSERT_TRUE(L0().AddFlash(TPt<int>(2 * kInch, 0), 10, 0, 0, 0, false));
    CurrentSelectFilter().mode = kSelectWindowXing;
    ASSERT_TRUE(RunCommandOperation(kCmdEditMirror, 0));
    EXPECT_EQ(1, dialogs.shown);
    EXPECT_EQ("Mirror Window", GetPromptCommand());
    const int frames = GetUndoCount();
    // The window runs from x -1 to 3 inches, with its centre at 1. The flash at 0 therefore lands
    // at 2 inches, and the one at 2 lands at 0.
    Type(-kInch, -kInch);
    Type(3 * kInch, kInch);
    EXPECT_EQ(frames + 1, GetUndoCount());
    EXPECT_EQ("Mirror Window", GetUndoCaption(GetUndoCount() - 1));
    EXPECT_EQ(TPt<int>(2 * kInch, 0), L0().GetItem(0)->GetLocation());
    EXPECT_EQ(0, Questions());

    // Undo off: the question once per mirror; No leaves the items.
    GetDesignEnv().Undo = 0;
    HeadlessUiPort().PushAnswer(IdNo);
    Type(-kInch, -kInch);
    Type(3 * kInch, kInch);
    EXPECT_EQ(1, Questions());
    EXPECT_EQ(TPt<int>(2 * kInch, 0), L0().GetItem(0)->GetLocation());
    HeadlessUiPort().PushAnswer(IdYes);
    Type(-kInch, -kInch);
    Type(3 * kInch, kInch);
    EXPECT_EQ(2, Questions());
    // No left the flash at 2 inches, so the confirmed mirror brings it back to 0.
    EXPECT_EQ(TPt<int>(0, 0), L0().GetItem(0)->GetLocation());
    GetDesignEnv().Undo = 1;
}

TEST_F(MirrorCommandTest, AnInteractivePivotIsTheThirdClickAndTheMacroGivesItsPoints)
{
    ASSERT_TRUE(L0().AddFlash(TPt<int>(kInch, 0), 10, 0, 0, 0, false));
    // A macro shows no dialog, so pivot 1 has to come from settings accepted earlier. They are
    // stored here before the run.
    CMirrorDialog stored;
    stored.Open();
    stored.pivot = 1;
    stored.Accept();
    CurrentSelectFilter().mode = kSelectWindow;
    GetDesignEnv().MacroRunning = 1;
    // The six numbers are the window corners (0.5, -0.5) and (1.5, 0.5) and the pivot (0, 0), in
    // inches. The flash at 1 goes to -1.
    RunInteractiveFromMacro(kCmdEditMirror, "0.5, -0.5, 1.5, 0.5, 0, 0", false);
    GetDesignEnv().MacroRunning = 0;
    EXPECT_EQ(0, dialogs.shown);
    EXPECT_EQ(TPt<int>(-kInch, 0), L0().GetItem(0)->GetLocation());
}

TEST_F(MirrorCommandTest, TheGroupAtItsCentreGoesOnInWindowModeAndLayerModeStartsNothing)
{
    ASSERT_TRUE(L0().AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    ASSERT_TRUE(L0().AddFlash(TPt<int>(kInch, kInch), 10, 0, 0, 0, false));
    L0().GetSlot(0)->state |= SLOT_SELECTED;
    L0().GetSlot(1)->state |= SLOT_SELECTED;
    CurrentSelectFilter().mode = kSelectGroup;
    ASSERT_EQ(1, StartMirrorCommand(0));
    EXPECT_EQ(TPt<int>(kInch, 0), L0().GetItem(0)->GetLocation());
    EXPECT_EQ("Mirror Group", GetUndoCaption(GetUndoCount() - 1));
    // After the group is mirrored, the command switches the filter to window mode and waits for
    // corners.
    EXPECT_TRUE(CurrentSelectFilter().mode & kSelectWindow);
    EXPECT_EQ("Mirror Window", GetPromptCommand());
    EndActiveCommand();

    // Cleared first, so that the check below proves the refused start still sets the command
    // number, although nothing becomes active.
    SetCurrentCommand(-1);
    CurrentSelectFilter().mode = kSelectLayer;
    EXPECT_EQ(0, StartMirrorCommand(0));
    EXPECT_EQ(kCmdEditMirror, CurrentCommand());
    EXPECT_FALSE(IsCommandActive());
}

TEST_F(MirrorCommandTest, ThePopUpMenuMirrorsOneItemAboutItsCentreOrTheNextClick)
{
    ASSERT_TRUE(L0().AddDraw(TPt<int>(0, 0), TPt<int>(kInch, 0), 10, 0, 0, 0, false));
    MirrorItemFromMenu(*L0().GetItem(0));
    EXPECT_EQ("Mirror Item", GetUndoCaption(GetUndoCount() - 1));
    EXPECT_FALSE(IsCommandActive());
    dialogs.pivot = 1;
    // The item is fetched anew for each call, as a mirror may have replaced it.
    MirrorItemFromMenu(*L0().GetItem(0));
    ASSERT_TRUE(IsCommandActive());
    EXPECT_EQ("enter pivot point...", GetPrompt());
    Type(0, 0);
    EXPECT_FALSE(IsCommandActive());
    // About its centre the draw ran from (1, 0) to (0, 0); about the click from (-1, 0) to (0, 0).
    const auto* draw = static_cast<const CDbDraw*>(L0().GetItem(0));
    EXPECT_EQ(TPt<int>(-kInch, 0), draw->GetStart());
    EXPECT_EQ(TPt<int>(0, 0), draw->GetEnd());
    // Cancel leaves the item as it is.
    dialogs.ok = false;
    // Cancel must add no undo frame, so the count is taken just before.
    const int frames = GetUndoCount();
    MirrorItemFromMenu(*L0().GetItem(0));
    EXPECT_EQ(frames, GetUndoCount());
}
