// The Commands tab's widget on the offscreen platform: a double click runs the item, Delete on the
// root deletes nothing, a macro dropped on the root is appended and stays among the macros.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

#include "NavigatorUiApp.h"
#include "core/Session.h"
#include "navigator/ui/CommandsTreeView.h"
#include "platform/Paths.h"
#include "support/TempFolder.h"

namespace {

class CRecordingHost : public ICommandsTreeHost {
public:
    int FindCommand(std::string_view name) override { return name == "ZoomAll" ? 1540 : -1; }
    std::string CommandName(int command) override { return command == 1540 ? "ZoomAll" : ""; }
    int MenuCommand(int) override { return -1; }
    void RunCommand(int command) override { ran.push_back(std::to_string(command)); }
    void RunMacro(const std::string& name) override { ran.push_back(name); }
    std::vector<std::string> MacroNames() override { return {"Panelize"}; }
    std::vector<std::string> ran;
};

class CommandsTreeViewTest : public NavigatorUiAppGuard, public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureNavigatorUiApplication();
        ResetSession();
        std::filesystem::create_directories(m_folder / "data");
        SetApplicationDataFolder(m_folder / "data");
        tree.LoadMyCommands("Branch \"My Commands\"\r\n\t\"All\" ZoomAll\r\nEnd\r\n");
        tree.RefreshMacros();
    }
    void TearDown() override
    {
        SetApplicationDataFolder({});
        ResetSession();
    }
    pxtest::TempFolder m_folder{"cmdview"};
    CRecordingHost host;
    CCommandsTree tree{&host};
};

TEST_F(CommandsTreeViewTest, DoubleClickRunsDeleteSparesTheRootDropCopiesAMacro)
{
    CCommandsTreeView view(tree);
    view.resize(300, 400);
    view.show();
    QTreeWidgetItem* all = view.ItemOf(tree.Mine().children[0].get());
    ASSERT_NE(all, nullptr);
    emit view.itemDoubleClicked(all, 0);
    EXPECT_EQ(host.ran, (std::vector<std::string>{"1540"}));

    view.setCurrentItem(view.ItemOf(&tree.Mine()));
    QTest::keyClick(&view, Qt::Key_Delete);
    EXPECT_EQ(tree.Mine().children.size(), 1u);

    ASSERT_TRUE(view.DropNode(*tree.Macros().children[0], tree.Mine()));
    ASSERT_EQ(tree.Mine().children.size(), 2u);
    EXPECT_EQ(tree.Mine().children[1]->macro, "Panelize");
    EXPECT_EQ(tree.Macros().children.size(), 1u);
    EXPECT_NE(view.ItemOf(tree.Mine().children[1].get()), nullptr);

    view.setCurrentItem(view.ItemOf(tree.Mine().children[0].get()));
    QTest::keyClick(&view, Qt::Key_Delete);
    ASSERT_EQ(tree.Mine().children.size(), 1u);
    EXPECT_EQ(tree.Mine().children[0]->label, "Panelize");
}

TEST_F(CommandsTreeViewTest, ARenameSavesTheFile)
{
    CCommandsTreeView view(tree);
    QTreeWidgetItem* all = view.ItemOf(tree.Mine().children[0].get());
    all->setText(0, "Everything");
    EXPECT_EQ(tree.Mine().children[0]->label, "Everything");
    EXPECT_TRUE(std::filesystem::exists(CCommandsTree::MyCommandsPath()));
    CCommandsTree again(&host);
    ASSERT_TRUE(again.LoadMyCommandsFile());
    EXPECT_EQ(again.Mine().children[0]->label, "Everything");
}

}  // namespace
