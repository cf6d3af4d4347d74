// Add Break Tab through its command number and typed points: tabs on mill paths and circles, the
// variable tab's two clicks, the perforation tool question and the perforation errors of a macro.
#include "ShellFixture.h"

#include "analysis/AnalysisResults.h"
#include "appsvc/PromptLine.h"
#include "commands/edit/EditRun.h"
#include "commands/edit/SelectGroup.h"
#include "commands/edit/Undo.h"
#include "macro/Macro.h"
#include "layers/Layer.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "nc/millpath/MillPath.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/MillTab.h"
#include "nc/tools/NCToolTable.h"
#include "shell/Dispatcher.h"
#include "shell/MillTabCommands.h"
#include "shell/ViewContextMenu.h"
#include "shell/WindowDialogs.h"
#include "view/ViewWindow.h"

namespace {

// Adds, changes, moves and deletes tabs on mill paths of layer 1 through command numbers, typed
// points, key events and the pop-up menu. A test builds its items, sets the tab definition or the
// selection mode, starts the command and then feeds it points, with menu and box answers queued
// beforehand. Results are read back from the live items, since a command can put a new item in
// place of the old one. The prompt shows which step the command is in, and MacroStatus() how many
// tabs a window or group step touched.
constexpr int kTool = 317500;

struct NoDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
};

class MillTabCommandsTest : public shelltest::CommandTest<NoDialogs> {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        m_nc = m_table->GetLayer(1);
        m_tools = m_nc->GetNCToolTable();
        ASSERT_NE(m_tools, nullptr);
        m_tools->AddSimpleTool(1, NC_TOOL_MILL, kTool, NC_USAGE_BOTH, 0);
        GetDesignEnv().ActiveLayer = 1;
        m_table->GetLayer(0)->Visibility = 0;
        // The view covers all the paths built here, which run from x 0 to 4000000 at y 0, 1000000
        // or 2000000.
        SetViewWindowRect(TRct<int>(-5000000, -5000000, 5000000, 5000000));
        AddDef("Break", TAB_BREAK, false);
        AddDef("Long", TAB_BREAK, true);
        auto crowded = std::make_unique<CMillTab>(TAB_DOUBLE_STITCHED_BREAK);
        crowded->Name = StringId("Crowded");
        crowded->PerfCount = 3;
        // The tool is 317500 wide, so its centre line lies 158750 from the edge. The offset is
        // that distance less half a hole, which puts the hole centres of both rows there. The
        // holes coincide, and this is what yields the perforation error in the macro test.
        crowded->BorderOffset = kTool / 2 - crowded->PerfSize / 2;  // both rows on the centre line
        m_table->AddMillTab(std::move(crowded));
        GetEnvironment().GenAutoDrills = true;
    }
    void AddDef(const char* name, int kind, bool variable)
    {
        auto tab = std::make_unique<CMillTab>(kind);
        tab->Name = StringId(name);
        tab->SizeVariable = variable;
        m_table->AddMillTab(std::move(tab));
    }
    CDbItem* AddPath(int y)
    {
        CDbMillPath p(1, 0, 0);
        p.AddLine(TPt<int>(0, y), TPt<int>(4000000, y), false);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(m_nc->AddItem(&p, SLOT_INDEXED, false, false));
        return m_nc->GetLastItem();
    }
    void Start(const char* def)
    {
        // The command takes its definition from this shared setting, so it has to be set before
        // the start. With 0 the command ends at once.
        GetDesignEnv().CurrentMillTab = static_cast<std::int64_t>(StringId(def));
        ASSERT_TRUE(RunCommandOperation(kCmdAddNcMillTab, 0));
    }
    std::vector<CDbItem*> Live(int type) const
    {
        // The list is a snapshot of pointers. Fetch it again after a command or an undo, because
        // either may replace items.
        std::vector<CDbItem*> out;
        for (CDbItem* item : LiveItemsOf(*m_nc))
            if (item->GetType() == type)
                out.push_back(item);
        return out;
    }
    int TabCount() const
    {
        int n = 0;
        for (CDbItem* item : Live(ITEM_MILL_PATH)) {
            // GetFirstTab and GetNextTab share this position, so it starts again at 0 for each
            // path.
            int it = 0;
            for (CMPTab* t = MillPathOf(item)->GetFirstTab(it); t; t = MillPathOf(item)->GetNextTab(it))
                ++n;
        }
        return n;
    }

    CLayer* m_nc = nullptr;
    CNCToolTable* m_tools = nullptr;
};

}  // namespace

TEST_F(MillTabCommandsTest, AFixedTabOnAPathIsOneUndoStep)
{
    AddPath(0);
    Start("Break");
    EXPECT_EQ(GetPrompt(), "select tab location on path...");
    // The point is 1000 units off the path and still picks it.
    Type(2000000, 1000);
    EXPECT_EQ(TabCount(), 1);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Add NC Mill Tab");
    EXPECT_TRUE(IsCommandActive());
    // Undo works while the command is still waiting for its next tab, and it leaves the path
    // itself in place.
    UndoLast(false);
    EXPECT_EQ(TabCount(), 0);
    EXPECT_EQ(Live(ITEM_MILL_PATH).size(), 1u);
}

TEST_F(MillTabCommandsTest, ATabOnAMillCircleMakesAPathAndUndoBringsTheCircleBack)
{
    CDbMillCirc circle(TPt<int>(0, 0), 1000000, false, true, 1);
    ASSERT_TRUE(m_nc->AddItem(&circle, SLOT_INDEXED, false, false));
    Start("Break");
    // The point lies on the circle's outline, at its radius of 1000000 from the origin.
    Type(1000000, 0);
    ASSERT_EQ(Live(ITEM_MILL_CIRCLE).size(), 0u);
    ASSERT_EQ(Live(ITEM_MILL_PATH).size(), 1u);
    EXPECT_EQ(TabCount(), 1);
    // One undo has to reverse both halves of the step, removing the new path and restoring the
    // circle.
    UndoLast(false);
    EXPECT_EQ(Live(ITEM_MILL_CIRCLE).size(), 1u);
    EXPECT_EQ(Live(ITEM_MILL_PATH).size(), 0u);
}

TEST_F(MillTabCommandsTest, AVariableTabTakesTwoClicksOnOneItem)
{
    AddPath(0);
    AddPath(2000000);
    Start("Long");
    EXPECT_EQ(GetPrompt(), "select tab starting point on path...");
    Type(1000000, 0);
    EXPECT_EQ(GetPrompt(), "select tab ending point on path...");
    Type(1500000, 2000000);  // the other path: nothing, back to the first point
    EXPECT_EQ(TabCount(), 0);
    EXPECT_EQ(GetPrompt(), "select tab starting point on path...");
    // The failed attempt has dropped its first point, so the start of the tab is given again.
    Type(1000000, 0);
    Type(1500000, 0);
    EXPECT_EQ(TabCount(), 1);
    EXPECT_EQ(GetPrompt(), "select tab starting point on path...");
    // Esc after a first point only drops it; a second Esc ends the command.
    Type(1000000, 2000000);
    CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyDown, 27, 0, 0, 0, 1});
    EXPECT_TRUE(IsCommandActive());
    EXPECT_EQ(GetPrompt(), "select tab starting point on path...");
    CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyDown, 27, 0, 0, 0, 1});
    EXPECT_FALSE(IsCommandActive());
    EXPECT_EQ(CurrentCommand(), -1);
}

TEST_F(MillTabCommandsTest, AStitchedTabWithoutItsDrillToolAsksFirstAndTheTickedCancelRefusesSilently)
{
    AddPath(0);
    // The tool table holds only mill tool 1, so the drill for the perforation holes is missing and
    // the command must ask.
    Start("Crowded");
    HeadlessUiPort().PushAnswer(2, true);  // Cancel, box ticked
    Type(2000000, 0);
    EXPECT_EQ(TabCount(), 0);
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0], "Perforated Mill Tab: No drill tool of the size required for perforation holes exists.\n"
                          "A new tool for the perforation holes will be added!");
    // The ticked box makes the Cancel last: the same click is refused again, and the number of
    // texts stays at one.
    Type(2000000, 0);
    EXPECT_EQ(TabCount(), 0);
    EXPECT_EQ(Texts().size(), 1u);
    // Shift held asks again; OK places the tab.
    HeadlessUiPort().PushAnswer(6, false);
    // The event for a typed point takes its position from AbsCoords, so both coordinates are set
    // before it is sent.
    GetDesignEnv().AbsCoords.x = 2000000;
    GetDesignEnv().AbsCoords.y = 0;
    CurrentViewInputHandler()(tagVIEWEVENT{kMsgTypedPoint, 0, kModShift, 0, 0, 1});
    EXPECT_EQ(TabCount(), 1);
    // The repeated question adds at least one text. The test leaves open whether more follow.
    EXPECT_GE(Texts().size(), 2u);
}

TEST_F(MillTabCommandsTest, AMacroCollectsThePerforationErrorsAndAnEmptyListIsNotAdded)
{
    AddPath(0);
    // A drill of exactly the default hole size is present here, so no question about a missing
    // tool comes up.
    m_tools->AddSimpleTool(2, NC_TOOL_DRILL, CMillTab(TAB_DOUBLE_STITCHED_BREAK).PerfSize, NC_USAGE_BOTH, 0);
    GetDesignEnv().MacroRunning = 1;
    Start("Break");
    Type(1000000, 0);
    EndActiveCommand();
    // A plain break tab has no perforation errors, and an empty list is not added to the results.
    EXPECT_EQ(FindErrorList(AnalysisResults(), "Tab Perforation Errors"), nullptr);

    Start("Crowded");
    Type(2500000, 0);
    // The crowded tab is placed in spite of its error, which makes two with the plain one.
    EXPECT_EQ(TabCount(), 2);
    // The error is held back while the command runs. The list appears among the results only after
    // the command has ended, here with the macro flag still set.
    EXPECT_EQ(FindErrorList(AnalysisResults(), "Tab Perforation Errors"), nullptr);
    EndActiveCommand();
    GetDesignEnv().MacroRunning = 0;
    CAnalysisErrorList* list = FindErrorList(AnalysisResults(), "Tab Perforation Errors");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 1);
    EXPECT_EQ(list->GetAt(0)->GetType(), 178);
    EXPECT_TRUE(Texts().empty());
}

TEST_F(MillTabCommandsTest, NoCurrentDefinitionEndsAtOnce)
{
    AddPath(0);
    GetDesignEnv().CurrentMillTab = 0;
    // The return value is left unchecked. What counts is that no command remains active or
    // current.
    RunCommandOperation(kCmdAddNcMillTab, 0);
    EXPECT_FALSE(IsCommandActive());
    EXPECT_EQ(CurrentCommand(), -1);
}

namespace {

// Extends the fixture for commands that work on existing tabs. The command numbers are 2526 for
// change, 2528 for move and 2530 for delete, as the undo captions in the tests show.
class MillTabEditTest : public MillTabCommandsTest {
protected:
    // A path along y with fixed tabs at the x positions.
    CDbItem* TabbedPath(int y, std::initializer_list<int> xs, const char* def = "Break")
    {
        CDbMillPath p(1, 0, 0);
        p.AddLine(TPt<int>(0, y), TPt<int>(4000000, y), false);
        MillPathOf(&p)->SetDesign(m_table.get());
        // The tabs go on the local path before it is stored, so the setup needs no add command and
        // its undo steps.
        for (int x : xs)
            EXPECT_TRUE(MillPathOf(&p)->AddTab(TPt<int>(x, y), StringId(def), kTool));
        EXPECT_TRUE(m_nc->AddItem(&p, SLOT_INDEXED, false, false));
        return m_nc->GetLastItem();
    }
    std::vector<std::string> TabNames() const
    {
        // Names come in the order of items and then of tabs along each item, and the comparisons
        // rely on that order.
        std::vector<std::string> out;
        for (CDbItem* item : Live(ITEM_MILL_PATH)) {
            int it = 0;
            for (CMPTab* t = MillPathOf(item)->GetFirstTab(it); t; t = MillPathOf(item)->GetNextTab(it))
                out.push_back(StringPtr(t->tabName));
        }
        return out;
    }
    void Run(int command, uint32_t mode)
    {
        // The shared filter's mode selects the item, window or group branch when the command
        // starts, so it is set first.
        CurrentSelectFilter().mode = mode;
        ASSERT_TRUE(RunCommandOperation(command, 0));
    }
};

}  // namespace

TEST_F(MillTabEditTest, ChangingATabToItsOwnDefinitionOpensNoUndoFrame)
{
    TabbedPath(0, {2000000});
    Run(2526, kSelectItem);
    EXPECT_EQ(GetPrompt(), "select tab...");
    const int before = GetUndoCount();
    // Picks the definition the tab already has, which must leave the undo count as it was.
    HeadlessUiPort().PushMenuAnswer(std::string("Break"));
    Type(2000000, 0);
    EXPECT_EQ(GetUndoCount(), before);
    ASSERT_FALSE(HeadlessUiPort().PopupMenus().empty());
    // Kept as a copy, because the entry found below points into it.
    const PopupMenuRequest menu = HeadlessUiPort().PopupMenus().back();
    const PopupMenuEntry* own = menu.FindText("Break");
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->checked);

    HeadlessUiPort().PushMenuAnswer(std::string("Long"));
    Type(2000000, 0);
    EXPECT_EQ(TabNames(), (std::vector<std::string>{"Long"}));
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Change NC Mill Tab");
}

TEST_F(MillTabEditTest, WindowMarksTabsInsideAndWindowXingAlsoTheCrossingOnes)
{
    const struct {
        uint32_t mode;
        size_t left;
    } cases[] = {{kSelectWindow, 3u}, {kSelectWindowXing, 1u}};
    for (const auto& c : cases) {
        // Removes the path of the round before, so that each case starts with exactly three tabs.
        // Deleting inside the loop works because Live() returned a separate list.
        for (CDbItem* item : Live(ITEM_MILL_PATH))
            m_nc->DeleteItem(item, false, false, false);
        TabbedPath(0, {1000000, 2000000, 3000000});
        Run(2530, c.mode);
        // The window crosses the path, holds the tab at 1 in whole and cuts the one at 2 in the
        // middle: "Window" takes no path that is not inside.
        Type(500000, -500000);
        // The window spans x 500000 to 2000000. Window deletes nothing and leaves 3 tabs with
        // status 0. WindowXing deletes the tabs at 1000000 and 2000000 and leaves 1 with status 2.
        Type(2000000, 500000);
        EXPECT_EQ(TabNames().size(), c.left) << c.mode;
        EXPECT_EQ(MacroStatus(), 3.0 - static_cast<double>(c.left)) << c.mode;
        EndActiveCommand();
    }
}

TEST_F(MillTabEditTest, AWindowAroundThePathDeletesItsTabsInOneStep)
{
    TabbedPath(0, {1000000, 3000000});
    Run(2530, kSelectWindow);
    // The window runs from x -1000000 to 5000000 and so holds the whole path, which the plain
    // window mode requires.
    Type(-1000000, -1000000);
    Type(5000000, 1000000);
    EXPECT_TRUE(TabNames().empty());
    EXPECT_EQ(MacroStatus(), 2);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Delete Mill Tabs Window");
    EXPECT_EQ(GetPrompt(), "enter first point...");
}

TEST_F(MillTabEditTest, AGroupChangesEveryTabOfItsPaths)
{
    TabbedPath(0, {1000000, 3000000});
    TabbedPath(1000000, {2000000});
    for (int64_t i = 0; i < m_nc->GetSlotCount(); ++i)
        m_nc->GetSlot(i)->state |= SLOT_SELECTED;
    // The slots were marked by hand, so the group has to be counted anew before the command can
    // use it.
    RecountSelectGroup(m_table.get());
    Run(2526, kSelectGroup);
    EXPECT_EQ(GetPrompt(), "Click to change group");
    // One menu answer serves the whole group, here three tabs on two paths.
    HeadlessUiPort().PushMenuAnswer(std::string("Long"));
    Type(0, 0);
    EXPECT_EQ(TabNames(), (std::vector<std::string>{"Long", "Long", "Long"}));
    EXPECT_EQ(MacroStatus(), 3);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Change Mill Tabs Group");

    ClearSelectGroup(m_table.get());
    // With the group empty, the click gives a note and ends the command.
    Type(0, 0);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Note: No select group!"}));
    EXPECT_FALSE(IsCommandActive());
}

TEST_F(MillTabEditTest, MovingATabOntoAnotherPathIsOneUndoStep)
{
    TabbedPath(0, {2000000});
    AddPath(1000000);
    Run(2528, kSelectItem);
    Type(2000000, 0);
    EXPECT_EQ(GetPrompt(), "pick new tab location...");
    Type(1000000, 1000000);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Move NC Mill Tab");
    std::vector<int> ys;
    for (CDbItem* item : Live(ITEM_MILL_PATH)) {
        // The tab's y tells which path carries it. A single value of 1000000 proves that the old
        // path has lost its tab as well as that the new one has it.
        int it = 0;
        if (CMPTab* t = MillPathOf(item)->GetFirstTab(it))
            ys.push_back(t->pt.y);
    }
    EXPECT_EQ(ys, (std::vector<int>{1000000}));
    EXPECT_EQ(GetPrompt(), "select tab...");
    UndoLast(false);
    // Exactly one tab must remain. If undo reversed only half of the move, there would be none or
    // two.
    EXPECT_EQ(TabNames().size(), 1u);
    for (CDbItem* item : Live(ITEM_MILL_PATH)) {
        int it = 0;
        if (CMPTab* t = MillPathOf(item)->GetFirstTab(it)) {
            EXPECT_EQ(t->pt.y, 0);
        }
    }
}

TEST_F(MillTabEditTest, AVariableTabPickedNearItsStartMovesOnlyTheStart)
{
    CDbItem* path = AddPath(0);
    {
        // Works on a clone and hands it to UpdateItem, so the stored path is replaced only once
        // the tab has been added.
        std::unique_ptr<CDbItem> copy(path->Clone());
        MillPathOf(copy.get())->SetDesign(m_table.get());
        ASSERT_TRUE(MillPathOf(copy.get())->AddVariableTab(TPt<int>(1000000, 0), TPt<int>(2000000, 0),
                                                             StringId("Long"), kTool));
        ASSERT_TRUE(m_nc->UpdateItem(path, copy.get(), false, false, false));
    }
    auto tabEnds = [&] {
        int it = 0;
        CDbItem* item = Live(ITEM_MILL_PATH).at(0);
        CMPTab* t = MillPathOf(item)->GetFirstTab(it);
        // The pair of -1 stands for a path without a tab, so a lost tab fails the comparison and
        // is not read through a null pointer.
        return t ? std::make_pair(t->tabStart.x, t->tabEnd.x) : std::make_pair(-1, -1);
    };
    const auto before = tabEnds();
    Run(2528, kSelectItem);
    // Clicks at the start stored in the tab. A click there moves that end alone, so the prompt
    // asks for a starting location and the end keeps its old value.
    Type(before.first, 0);
    EXPECT_EQ(GetPrompt(), "pick new tab starting location...");
    Type(600000, 0);
    const auto after = tabEnds();
    EXPECT_EQ(after.first, 600000);
    EXPECT_EQ(after.second, before.second);
}

TEST_F(MillTabEditTest, ThePopUpTabEntriesActOnTheClickedTab)
{
    TabbedPath(0, {2000000});
    const TPt<int> at(2000000, 0);
    HeadlessUiPort().PushMenuAnswer(std::string("Long"));
    // The menu takes a pixel position, so the tab's world point is converted first.
    ShowViewContextMenu(WorldToPixel(at));
    ASSERT_FALSE(HeadlessUiPort().PopupMenus().empty());
    const PopupMenuRequest menu = HeadlessUiPort().PopupMenus().back();
    const PopupMenuEntry* own = menu.FindText("Break");
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->checked);
    EXPECT_EQ(TabNames(), (std::vector<std::string>{"Long"}));
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Change NC Mill Tab");

    // This entry text stays the same although the tab now has the definition "Long".
    HeadlessUiPort().PushMenuAnswer(std::string("Delete Break Tab..."));
    ShowViewContextMenu(WorldToPixel(at));
    EXPECT_TRUE(TabNames().empty());
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Delete NC Mill Tab");
    EXPECT_FALSE(IsCommandActive());
}

TEST_F(MillTabEditTest, UInTheGroupBranchUndoesTheLastStepAndTheCommandGoesOn)
{
    TabbedPath(0, {1000000, 3000000});
    for (int64_t i = 0; i < m_nc->GetSlotCount(); ++i)
        m_nc->GetSlot(i)->state |= SLOT_SELECTED;
    // Brings the group up to date with the slot states set by hand above.
    RecountSelectGroup(m_table.get());
    Run(2530, kSelectGroup);
    Type(0, 0);
    ASSERT_TRUE(TabNames().empty());
    const int steps = GetUndoCount();
    CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyDown, 'U', 0, 0, 0, 1});
    EXPECT_EQ(TabNames(), (std::vector<std::string>{"Break", "Break"}));
    // The undo takes the deletion's frame off the stack and adds none of its own.
    EXPECT_EQ(GetUndoCount(), steps - 1);
    EXPECT_TRUE(IsCommandActive());
    // The undone path is still in the group: the next click deletes its tabs again.
    Type(0, 0);
    EXPECT_TRUE(TabNames().empty());
    EXPECT_EQ(MacroStatus(), 2);
}
