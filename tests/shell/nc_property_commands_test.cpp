// The NC property commands through their command numbers and scripted view events, and the
// pop-up menu's property, double, compensation and plunge entries on the clicked item.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Units.h"

#include "NcCommandFixture.h"
#include "ShellFixture.h"
#include "appsvc/FakePorts.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "commands/edit/EditRun.h"
#include "commands/edit/SelectFilter.h"
#include "commands/edit/SelectGroup.h"
#include "commands/edit/Undo.h"
#include "layers/Layer.h"
#include "layers/NcTools.h"
#include "macro/Macro.h"
#include "model/DbItem.h"
#include "model/DrillItems.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "nc/millpath/MillCompDialog.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "platform/Clock.h"
#include "platform/Settings.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "nc/NcPropertyDialogs.h"
#include "shell/NcEditCommands.h"
#include "shell/NcPropertyCommands.h"
#include "shell/ViewContextMenu.h"
#include "shell/WindowDialogs.h"
#include "view/ViewWindow.h"

namespace {

struct NcPropertyDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowDrillProperties(CNCDrillPropertiesDlg& d) override
    {
        ++drills;
        return d.OnOK();
    }
    bool ShowMillPathProperties(CNCMillPathPropertiesDlg& d) override
    {
        order.push_back("path");
        // Typed as text, so the dialog's own parsing is covered too; 0.01 inch must come back from
        // the item as kInch / 100.
        d.overshootText = "0.01";
        return d.OnOK();
    }
    bool ShowMillCircleProperties(CNCMillCircPropertiesDlg& d) override
    {
        order.push_back("circle");
        // Flipped rather than set, so the outcome depends on what the dialog was opened with and
        // on how often it is shown: a second showing would turn the circles back.
        d.cwChecked = !d.cwChecked;
        return d.OnOK();
    }
    int drills = 0;
    std::vector<std::string> order;
};

class NcPropertyCommandsTest : public shelltest::NcCommandTest<NcPropertyDialogs> {
protected:
    // A closed triangle starting at (0, y).
    CDbMillPath* AddTriangle(int y = 0)
    {
        const int s = kInch / 2;
        CDbMillPath p(1, 0, 0);
        p.AddLine(TPt<int>(0, y), TPt<int>(s, y), false);
        p.AddLine(TPt<int>(s, y), TPt<int>(s, y + s), false);
        // Ending exactly on the first point is what makes the path closed, which the double and
        // plunge tests depend on.
        p.AddLine(TPt<int>(s, y + s), TPt<int>(0, y), false);
        EXPECT_TRUE(m_nc->AddItem(&p, SLOT_INDEXED, false, false));
        // The layer's own item, not the local p. An edit may put another item in its place, so
        // fetch it again after a command.
        return static_cast<CDbMillPath*>(m_nc->GetLastItem());
    }
};

}  // namespace

TEST_F(NcPropertyCommandsTest, TheDrillDialogAppliedUnchangedLeavesNoUndoStep)
{
    ASSERT_TRUE(m_nc->AddDrill(TPt<int>(kInch / 4, 0), 1, 1, 0, 0, 0, false));
    CurrentSelectFilter().mode = kSelectItem;
    ASSERT_TRUE(RunCommandOperation(kCmdEditNcDrillProperties, 0));
    EXPECT_EQ(GetPrompt(), "select path...");
    // Taken after the command has started, so the comparison covers just the click and its dialog.
    const int before = GetUndoCount();
    Mouse(kMsgLButtonDown, kInch / 4, 0);
    EXPECT_EQ(dialogs.drills, 1);
    EXPECT_EQ(GetUndoCount(), before);
    EXPECT_EQ(MacroStatus(), 0);
    // A pick does not end the command; it goes on waiting for the next one.
    EXPECT_TRUE(IsCommandActive());
}

TEST_F(NcPropertyCommandsTest, AGroupRunsThePathDialogThenTheCircleDialog)
{
    AddPath(0, 0);
    AddPath(kInch / 10, 0);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(m_nc->AddMilledCircle(TPt<int>(kInch, i * kInch / 4), kInch / 10, false, false, 1, 1, 0, 0, 0,
                                          false));
    // The selected bit is written straight into the slots, past the select commands, so the group
    // has to be recounted before a command relies on it.
    for (int64_t i = 0; i < m_nc->GetSlotCount(); ++i)
        m_nc->GetSlot(i)->state |= SLOT_SELECTED;
    RecountSelectGroup(m_table.get());
    CurrentSelectFilter().mode = kSelectGroup;
    ASSERT_TRUE(RunCommandOperation(kCmdEditNcPathProperties, 0));
    EXPECT_EQ(GetPrompt(), "Click to change group");
    Mouse(kMsgLButtonDown, 0, 0);
    EXPECT_EQ(dialogs.order, (std::vector<std::string>{"path", "circle"}));
    // Two paths and three circles: the status adds up both dialogs' items.
    EXPECT_EQ(MacroStatus(), 5);
    int cw = 0;
    for (CDbItem* item : LiveItemsOf(*m_nc)) {
        if (item->GetType() == ITEM_MILL_PATH)
            EXPECT_EQ(static_cast<CDbMillPath*>(item)->GetOvershoot(), kInch / 100);
        else
            cw += static_cast<CDbMillCirc*>(item)->IsClockwise();
    }
    EXPECT_EQ(cw, 3);
    // The newest step comes last in the list. The path dialog ran first, so its step lies one
    // below the circles' step.
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Change Mill Circle Properties Group");
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 2), "Change Mill Path Properties Group");
}

TEST_F(NcPropertyCommandsTest, DoubleAWindowLeavesAnOpenPathAndDoublesAClosedOne)
{
    AddPath(0, 0);
    CurrentSelectFilter().mode = kSelectWindowXing;
    ASSERT_TRUE(RunCommandOperation(kCmdNcDoublePath, 0));
    const int before = GetUndoCount();
    Mouse(kMsgLButtonDown, -kInch / 10, -kInch / 10);
    // Keeps the two corner presses apart in time, so that they are taken as two clicks.
    clock.AdvanceMs(600);
    Mouse(kMsgLButtonDown, kInch, kInch / 10);
    EXPECT_EQ(MacroStatus(), 0);
    EXPECT_EQ(GetUndoCount(), before);

    // Spans y from half an inch to one inch, above the first window's top at a tenth of an inch.
    // The next window reaches 1.1 inch and takes in both paths, yet the status is 1 because the
    // open one is left out.
    AddTriangle(kInch / 2);
    clock.AdvanceMs(600);
    Mouse(kMsgLButtonDown, -kInch / 10, -kInch / 10);
    clock.AdvanceMs(600);
    Mouse(kMsgLButtonDown, kInch, kInch + kInch / 10);
    EXPECT_EQ(MacroStatus(), 1);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Double Mill Path Window");
}

TEST_F(NcPropertyCommandsTest, ThePopUpEntriesActOnTheClickedPath)
{
    CDbMillPath* path = AddPath(0, 1);
    RightClickChoose(TPt<int>(kInch / 4, 0), "Apply Compensation");
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "ApplyCompensation");
    EXPECT_EQ(Sides(), (std::vector<int>{0}));
    EXPECT_FALSE(IsCommandActive());

    // Clears the spot for the triangle, whose first edge runs through the same click point, and
    // makes it the first live item again.
    m_nc->DeleteItem(LiveItemsOf(*m_nc)[0], false, false, false);
    path = AddTriangle();
    RightClickChoose(TPt<int>(kInch / 4, 0), "Set Plunge Point");
    EXPECT_TRUE(IsCommandActive());
    EXPECT_EQ(GetPrompt(), "pick plunge location...");
    clock.AdvanceMs(600);
    // The point lies on the edge from (0, 0) to (kInch / 2, 0), so the start moves from x = 0 to x
    // = kInch / 4.
    Mouse(kMsgLButtonDown, kInch / 4, 0);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Change Mill Path Plunge");
    EXPECT_FALSE(IsCommandActive());
    auto* moved = static_cast<CDbMillPath*>(LiveItemsOf(*m_nc)[0]);
    // The edit replaced the item; the old pointer is compared here but must not be followed.
    EXPECT_NE(moved, path);
    EXPECT_EQ(moved->GetPathStartPoint().x, kInch / 4);

    RightClickChoose(TPt<int>(kInch / 4, 0), "Edit Properties...");
    EXPECT_EQ(dialogs.order, (std::vector<std::string>{"path"}));
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Change Mill Path Properties");
}
