// Create Mill Paths from Tabs through the dispatcher: the layer dialog, the refusals of invalid
// layers, the cuts as one undo step and the report (a box only outside macros).
#include "ShellFixture.h"

#include "commands/edit/Undo.h"
#include "layers/Layer.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "nc/millpath/MillFromTabs.h"
#include "nc/millpath/MillPath.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/MillTab.h"
#include "nc/tools/NCToolTable.h"
#include "shell/MillFromTabsCommand.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

namespace {

struct TabLayerDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowMillPathsFromTabs(CCreateMillPathsFromTabsDlg& dialog) override
    {
        ++shown;
        if (source != -2)
            dialog.source = source;
        if (destination != -2)
            dialog.destination = destination;
        return ok;
    }
    bool ok = true;
    // -2 means that the command's own proposal stays. -1 cannot serve for this, since a test
    // passes it as an invalid layer.
    int source = -2, destination = -2;
    int shown = 0;
};

class MillFromTabsCommandTest : public shelltest::CommandTest<TabLayerDialogs> {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        CLayer* nc = m_table->GetLayer(1);
        CNCToolTable* tools = nc->GetNCToolTable();
        ASSERT_NE(tools, nullptr);
        tools->AddSimpleTool(1, NC_TOOL_MILL, 317500, NC_USAGE_BOTH, 0);
        auto tab = std::make_unique<CMillTab>(TAB_BREAK);
        // The path's tab refers to its definition by this name, so the name here and the one given
        // to AddTab must agree.
        tab->Name = StringId("Break");
        m_table->AddMillTab(std::move(tab));
        CDbMillPath p(1, 0, 0);
        p.AddLine(TPt<int>(0, 0), TPt<int>(5000000, 0), false);
        ASSERT_TRUE(nc->AddItem(&p, 0, false, false));
        // The tab goes on the item fetched back from the layer, not on the local p.
        CMillPath* path = MillPathOf(nc->GetLastItem());
        path->SetDesign(m_table.get());
        ASSERT_TRUE(path->AddTab(TPt<int>(2500000, 0), StringId("Break"), 317500));
        // The tab was added directly to the path, so an offset path built before it would not show
        // the gap.
        static_cast<CDbMillPath*>(nc->GetLastItem())->DiscardOffsetPath(true);
        GetDesignEnv().ActiveLayer = 1;
    }
    int MillPathsOn(int n) const { return m_table->GetLayer(n)->CountItems(false, ITEM_MILL_PATH); }
};

}  // namespace

TEST_F(MillFromTabsCommandTest, InvalidLayersAreRefusedInTheirOrder)
{
    const struct {
        int source, destination;
        const char* text;
    } cases[] = {
        {-1, 9999, "Source and destination layers are invalid, command aborted."},
        {-1, 3, "Source layer is invalid, command aborted."},
        {1, 9999, "Destination layer is invalid, command aborted."},
    };
    for (const auto& c : cases) {
        // Drops the box of the case before, otherwise the count of one below would fail from the
        // second case on.
        HeadlessUiPort().Clear();
        dialogs.source = c.source;
        dialogs.destination = c.destination;
        // The dispatcher returns true even for a refused layer, so only the box and the log tell
        // that nothing was cut.
        EXPECT_TRUE(RunCommandOperation(kCmdMillPathsFromTabs, 0));
        ASSERT_EQ(Boxes().size(), 1u) << c.text;
        EXPECT_EQ(Boxes()[0].request.caption, "Warning");
        EXPECT_EQ(Boxes()[0].request.text, c.text);
        EXPECT_TRUE(LogHas(c.text));
        EXPECT_EQ(MillPathsOn(3), 0);
    }
}

TEST_F(MillFromTabsCommandTest, CutsAreOneUndoStepAndReported)
{
    // Only the destination is set. The source stays as proposed, which is the active layer 1 with
    // the tabbed path.
    dialogs.destination = 3;
    // Hidden beforehand, to prove that the command turns the destination into a visible NC layer.
    m_table->GetLayer(3)->Visibility = 0;
    EXPECT_EQ(MillPathsFromTabsCommand(), 1);
    EXPECT_EQ(MillPathsOn(3), 1);
    EXPECT_TRUE(m_table->GetLayer(3)->IsNCLayer());
    EXPECT_NE(m_table->GetLayer(3)->Visibility, 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].request.caption, "Note");
    EXPECT_EQ(Boxes()[0].request.text, "Created 1 cuts to span tab gaps.");
    // Index 0 is the first frame, so the fixture's own setup has left none on the undo stack.
    EXPECT_EQ(GetUndoCaption(0), "Create Mill Paths from Tabs");
    UndoLast(false);
    EXPECT_EQ(MillPathsOn(3), 0);
    EXPECT_EQ(MillPathsOn(1), 1);
}

TEST_F(MillFromTabsCommandTest, NoTabsInAMacroOnlyLogs)
{
    GetDesignEnv().MacroRunning = 1;
    // The tabbed path is on 1; layer 0 has none.
    m_table->GetLayer(0)->Type = LT_NC;
    // No dialog opens in a macro, so the active layer decides where tabs are looked for.
    GetDesignEnv().ActiveLayer = 0;
    m_table->GetLayer(0)->Visibility = 1;
    EXPECT_EQ(MillPathsFromTabsCommand(), 0);
    EXPECT_EQ(dialogs.shown, 0);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(LogHas("No tab gaps detected, no cuts were created."));
}

TEST_F(MillFromTabsCommandTest, CancelDoesNothing)
{
    dialogs.ok = false;
    EXPECT_EQ(MillPathsFromTabsCommand(), -1);
    EXPECT_TRUE(Boxes().empty());
}
