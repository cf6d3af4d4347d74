// Setup > Break Tabs... through the dispatcher: the definitions replaced only by OK, the tabbed
// mill paths' cut paths rebuilt after it.
#include "ShellFixture.h"

#include "layers/Layer.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "nc/MillTabDialog.h"
#include "nc/millpath/MillPath.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/MillTab.h"
#include "nc/tools/NCToolTable.h"
#include "shell/Dispatcher.h"
#include "shell/SetupNCTabsCommand.h"
#include "shell/WindowDialogs.h"

namespace {

// The window: a new definition typed in, then OK or Cancel.
struct TabSetupDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowMillTabSetup(CMillTabDialog& dialog) override
    {
        ++shown;
        // The answer is queued before AddTab, which takes it as the new definition's name; the
        // tests look that name up afterwards.
        HeadlessUiPort().PushStringAnswer(std::string("Added"));
        dialog.AddTab();
        // With ok false, OnOK is never reached, so the added definition stays in the dialog and
        // the result is a cancel.
        return ok && dialog.OnOK();
    }
    bool ok = true;
    int shown = 0;
};

class SetupNCTabsCommandTest : public shelltest::CommandTest<TabSetupDialogs> {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        CLayer* nc = m_table->GetLayer(1);
        CNCToolTable* tools = nc->GetNCToolTable();
        ASSERT_NE(tools, nullptr);
        // At 12700 units to 0.005 inch, 317500 is 0.125 inch; AddTab below is given the same
        // figure.
        tools->AddSimpleTool(1, NC_TOOL_MILL, 317500, NC_USAGE_BOTH, 0);
        auto tab = std::make_unique<CMillTab>(TAB_BREAK);
        tab->Name = StringId("Break");
        m_table->AddMillTab(std::move(tab));
        CDbMillPath p(1, 0, 0);
        p.AddLine(TPt<int>(0, 0), TPt<int>(5000000, 0), false);
        ASSERT_TRUE(nc->AddItem(&p, 0, false, false));
        // The tests need the item held by the layer, since the local p ends with SetUp.
        m_path = static_cast<CDbMillPath*>(nc->GetLastItem());
        MillPathOf(m_path)->SetDesign(m_table.get());
        // The tab sits halfway along the 5000000 line and refers to its definition by name.
        ASSERT_TRUE(MillPathOf(m_path)->AddTab(TPt<int>(2500000, 0), StringId("Break"), 317500));
        // Starting without an offset path makes a non-null one after OK proof of the rebuild.
        m_path->DiscardOffsetPath(true);
    }
    CDbMillPath* m_path = nullptr;
};

}  // namespace

TEST_F(SetupNCTabsCommandTest, OkReplacesTheDefinitionsAndRebuildsTabbedPaths)
{
    EXPECT_TRUE(RunCommandOperation(kCmdSetupNCTabs, 0));
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_NE(m_table->FindMillTab(StringId("Added")), nullptr);
    EXPECT_NE(m_table->FindMillTab(StringId("Break")), nullptr);
    EXPECT_EQ(CurrentCommand(), -1);
    EXPECT_TRUE(MillPathOf(m_path)->HasTab(StringId("Break")));
    EXPECT_NE(m_path->GetOffsetPath(), nullptr);
}

TEST_F(SetupNCTabsCommandTest, CancelLeavesTheDefinitions)
{
    dialogs.ok = false;
    // Called directly, not through the dispatcher, to check the command's own result.
    EXPECT_FALSE(SetupNCTabsCommand());
    EXPECT_EQ(m_table->FindMillTab(StringId("Added")), nullptr);
    // The one left is "Break" from SetUp.
    EXPECT_EQ(m_table->MillTabs().size(), 1u);
}
