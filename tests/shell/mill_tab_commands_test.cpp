// Add Break Tab through its command number and typed points: tabs on mill paths and circles, the
// variable tab's two clicks, the perforation tool question and the perforation errors of a macro.
#include "ShellFixture.h"

#include "analysis/AnalysisResults.h"
#include "commands/edit/EditRun.h"
#include "commands/edit/Undo.h"
#include "layers/Layer.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "nc/millpath/MillPath.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/MillTab.h"
#include "nc/tools/NCToolTable.h"
#include "shell/Dispatcher.h"
#include "shell/MillTabCommands.h"
#include "shell/WindowDialogs.h"
#include "view/ViewWindow.h"

namespace {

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
        SetViewWindowRect(TRct<int>(-5000000, -5000000, 5000000, 5000000));
        AddDef("Break", TAB_BREAK, false);
        AddDef("Long", TAB_BREAK, true);
        auto crowded = std::make_unique<CMillTab>(TAB_DOUBLE_STITCHED_BREAK);
        crowded->Name = StringId("Crowded");
        crowded->PerfCount = 3;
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
        EXPECT_TRUE(m_nc->AddItem(&p, SLOT_INDEXED, false, false));
        return m_nc->GetLastItem();
    }
    void Start(const char* def)
    {
        GetDesignEnv().CurrentMillTab = static_cast<std::int64_t>(StringId(def));
        ASSERT_TRUE(RunCommandOperation(kCmdAddNcMillTab, 0));
    }
    std::vector<CDbItem*> Live(int type) const
    {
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
    Type(2000000, 1000);
    EXPECT_EQ(TabCount(), 1);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Add NC Mill Tab");
    EXPECT_TRUE(IsCommandActive());
    UndoLast(false);
    EXPECT_EQ(TabCount(), 0);
    EXPECT_EQ(Live(ITEM_MILL_PATH).size(), 1u);
}

TEST_F(MillTabCommandsTest, ATabOnAMillCircleMakesAPathAndUndoBringsTheCircleBack)
{
    CDbMillCirc circle(TPt<int>(0, 0), 1000000, false, true, 1);
    ASSERT_TRUE(m_nc->AddItem(&circle, SLOT_INDEXED, false, false));
    Start("Break");
    Type(1000000, 0);
    ASSERT_EQ(Live(ITEM_MILL_CIRCLE).size(), 0u);
    ASSERT_EQ(Live(ITEM_MILL_PATH).size(), 1u);
    EXPECT_EQ(TabCount(), 1);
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
    Start("Crowded");
    HeadlessUiPort().PushAnswer(2, true);  // Cancel, box ticked
    Type(2000000, 0);
    EXPECT_EQ(TabCount(), 0);
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0], "Perforated Mill Tab: No drill tool of the size required for perforation holes exists.\n"
                          "A new tool for the perforation holes will be added!");
    Type(2000000, 0);
    EXPECT_EQ(TabCount(), 0);
    EXPECT_EQ(Texts().size(), 1u);
    // Shift held asks again; OK places the tab.
    HeadlessUiPort().PushAnswer(6, false);
    GetDesignEnv().AbsCoords.x = 2000000;
    GetDesignEnv().AbsCoords.y = 0;
    CurrentViewInputHandler()(tagVIEWEVENT{kMsgTypedPoint, 0, kModShift, 0, 0, 1});
    EXPECT_EQ(TabCount(), 1);
    EXPECT_GE(Texts().size(), 2u);
}

TEST_F(MillTabCommandsTest, AMacroCollectsThePerforationErrorsAndAnEmptyListIsNotAdded)
{
    AddPath(0);
    m_tools->AddSimpleTool(2, NC_TOOL_DRILL, CMillTab(TAB_DOUBLE_STITCHED_BREAK).PerfSize, NC_USAGE_BOTH, 0);
    GetDesignEnv().MacroRunning = 1;
    Start("Break");
    Type(1000000, 0);
    EndActiveCommand();
    EXPECT_EQ(FindErrorList(AnalysisResults(), "Tab Perforation Errors"), nullptr);

    Start("Crowded");
    Type(2500000, 0);
    EXPECT_EQ(TabCount(), 2);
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
    RunCommandOperation(kCmdAddNcMillTab, 0);
    EXPECT_FALSE(IsCommandActive());
    EXPECT_EQ(CurrentCommand(), -1);
}
