// The Commands tab's widget on the offscreen platform: a double click runs the item, Delete on the
// root deletes nothing, a macro dropped on the root is appended and stays among the macros.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "NavigatorUiApp.h"
#include "core/Session.h"
#include "navigator/ui/CommandsTreeView.h"
#include "platform/Paths.h"
#include "support/TempFolder.h"

namespace {

// The host knows one command, ZoomAll with number 1540, in both directions, and writes down
// whatever the tree asks it to run.
class CRecordingHost : public ICommandsTreeHost {
public:
    // An unknown name gives -1, never a valid number.
    int FindCommand(std::string_view name) override { return name == "ZoomAll" ? 1540 : -1; }
    std::string CommandName(int command) override { return command == 1540 ? "ZoomAll" : ""; }
    int MenuCommand(int) override { return -1; }
    // Commands are recorded as their number in text and macros by name, in one list, so a test can
    // check what ran and in which order.
    void RunCommand(int command) override { ran.push_back(std::to_string(command)); }
    void RunMacro(const std::string& name) override { ran.push_back(name); }
    std::vector<std::string> MacroNames() override { return macros; }
    // A counter the view compares with the last value it saw; a test raises it to announce a
    // changed macro list.
    unsigned MacroLoads() override { return loads; }
    std::vector<std::string> macros = {"Panelize"};
    std::vector<std::string> ran;
    unsigned loads = 0;
};

class CommandsTreeViewTest : public NavigatorUiAppGuard, public ::testing::Test {
protected:
    void SetUp() override
    {
        // The guard base has already done this; with an application in place the call does
        // nothing.
        EnsureNavigatorUiApplication();
        ResetSession();
        // The folder must exist and be set before a test edits the tree, because edits write the
        // commands file there.
        std::filesystem::create_directories(m_folder / "data");
        SetApplicationDataFolder(m_folder / "data");
        // One branch with one item, label "All" and command ZoomAll, which FindCommand turns into
        // 1540. The tests therefore start with exactly one child under My Commands.
        tree.LoadMyCommands("Branch \"My Commands\"\r\n\t\"All\" ZoomAll\r\nEnd\r\n");
        // Takes over the host's names, so Macros starts with the single child "Panelize".
        tree.RefreshMacros();
    }
    void TearDown() override
    {
        SetApplicationDataFolder({});
        ResetSession();
    }
    pxtest::TempFolder m_folder{"cmdview"};
    // Declared before the tree, which keeps a pointer to it, so the host is built first and
    // destroyed last.
    CRecordingHost host;
    CCommandsTree tree{&host};
};

TEST_F(CommandsTreeViewTest, DoubleClickRunsDeleteSparesTheRootDropCopiesAMacro)
{
    CCommandsTreeView view(tree);
    view.resize(300, 400);
    view.show();
    // ItemOf finds a row by the node's address, so the node itself is passed and not its label.
    QTreeWidgetItem* all = view.ItemOf(tree.Mine().children[0].get());
    ASSERT_NE(all, nullptr);
    emit view.itemDoubleClicked(all, 0);
    EXPECT_EQ(host.ran, (std::vector<std::string>{"1540"}));

    view.setCurrentItem(view.ItemOf(&tree.Mine()));
    QTest::keyClick(&view, Qt::Key_Delete);
    // With the root as current row the key removes neither the root nor its child.
    EXPECT_EQ(tree.Mine().children.size(), 1u);

    // The dragged node comes first, then the target. The drop copies: My Commands grows from 1 to
    // 2 while Macros keeps its one child.
    ASSERT_TRUE(view.DropNode(*tree.Macros().children[0], tree.Mine()));
    ASSERT_EQ(tree.Mine().children.size(), 2u);
    EXPECT_EQ(tree.Mine().children[1]->macro, "Panelize");
    EXPECT_EQ(tree.Macros().children.size(), 1u);
    // The new node already has a row, with no refresh called by the test.
    EXPECT_NE(view.ItemOf(tree.Mine().children[1].get()), nullptr);

    view.setCurrentItem(view.ItemOf(tree.Mine().children[0].get()));
    QTest::keyClick(&view, Qt::Key_Delete);
    ASSERT_EQ(tree.Mine().children.size(), 1u);
    // The command at index 0 is gone, so the dropped macro has moved up from index 1.
    EXPECT_EQ(tree.Mine().children[0]->label, "Panelize");
}

TEST_F(CommandsTreeViewTest, ARenameSavesTheFile)
{
    CCommandsTreeView view(tree);
    QTreeWidgetItem* all = view.ItemOf(tree.Mine().children[0].get());
    // Setting the text raises the widget's item change signal, as a finished edit in place does,
    // and that carries the label into the tree.
    all->setText(0, "Everything");
    EXPECT_EQ(tree.Mine().children[0]->label, "Everything");
    EXPECT_TRUE(std::filesystem::exists(CCommandsTree::MyCommandsPath()));
    // A second tree reads the file back, which proves that the new label was written and not
    // merely that a file exists.
    CCommandsTree again(&host);
    ASSERT_TRUE(again.LoadMyCommandsFile());
    EXPECT_EQ(again.Mine().children[0]->label, "Everything");
}

// Right-clicks the node's item; the pop-up's entries, and the one of that text chosen (none: closed).
std::vector<std::string> RightClick(CCommandsTreeView& view, const tagCMDNODE& node, const std::string& choose)
{
    std::vector<std::string> entries;
    // The menu runs its own event loop inside the sendEvent below, so the answer is scheduled
    // beforehand and fires while the menu is open. It fills entries by reference, before the
    // function returns them.
    QTimer::singleShot(50, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // The assertion leaves only the lambda; the caller then gets an empty list and its
        // comparison fails as well.
        ASSERT_NE(menu, nullptr);
        QAction* chosen = nullptr;
        for (QAction* a : menu->actions()) {
            entries.push_back(a->text().toStdString());
            if (a->text().toStdString() == choose)
                chosen = a;
        }
        if (chosen) {
            // The entry is chosen with the keyboard, so it is triggered the way a user would do it
            // and the menu closes itself.
            menu->setActiveAction(chosen);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            menu->close();
        }
    });
    QTreeWidgetItem* item = view.ItemOf(&node);
    // ASSERT macros need a function that returns void, so the null case is reported here and left
    // by hand below.
    EXPECT_NE(item, nullptr);
    if (!item)
        return entries;
    const QPoint at = view.visualItemRect(item).center();
    // The event goes to the viewport because visualItemRect gives viewport coordinates; the global
    // position is where a pop-up would be placed.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
    QApplication::sendEvent(view.viewport(), &event);
    return entries;
}

TEST_F(CommandsTreeViewTest, TheContextMenuOfMyCommands)
{
    CCommandsTreeView view(tree);
    view.resize(300, 400);
    view.show();
    using Entries = std::vector<std::string>;
    // The root: Add Branch and Rename, no Delete; a command item: Delete and Rename.
    EXPECT_EQ(RightClick(view, tree.Mine(), ""), (Entries{"Add Branch", "Rename"}));
    EXPECT_EQ(RightClick(view, *tree.Mine().children[0], ""), (Entries{"Delete", "Rename"}));
    // Outside My Commands there is no menu (no pop-up comes up; the timer finds none).
    std::vector<std::string> none;
    // Any pop-up is closed as well as noted, or the test would wait in the menu's loop.
    QTimer::singleShot(50, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            none.push_back("popup");
            popup->close();
        }
    });
    const QPoint at = view.visualItemRect(view.ItemOf(&tree.System())).center();
    QContextMenuEvent outside(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
    QApplication::sendEvent(view.viewport(), &outside);
    // Longer than the timer's 50 ms, so the check has run before none is read.
    QTest::qWait(100);
    EXPECT_TRUE(none.empty());

    // Add Branch: "New Branch" as the root's last child, shown and saved.
    RightClick(view, tree.Mine(), "Add Branch");
    ASSERT_EQ(tree.Mine().children.size(), 2u);
    EXPECT_EQ(tree.Mine().children[1]->label, "New Branch");
    EXPECT_TRUE(tree.Mine().children[1]->branch);
    EXPECT_NE(view.ItemOf(tree.Mine().children[1].get()), nullptr);
    // The test calls no save, so finding the label in the file shows that Add Branch wrote it.
    std::ifstream saved(CCommandsTree::MyCommandsPath(), std::ios::binary);
    EXPECT_NE(std::string(std::istreambuf_iterator<char>(saved), {}).find("New Branch"), std::string::npos);

    // Delete on the command item: the Delete key's action.
    RightClick(view, *tree.Mine().children[0], "Delete");
    ASSERT_EQ(tree.Mine().children.size(), 1u);
    EXPECT_EQ(tree.Mine().children[0]->label, "New Branch");

    // Rename starts editing the label in place.
    RightClick(view, *tree.Mine().children[0], "Rename");
    // The view puts its in-place editor in the viewport as a child, so finding one there means
    // that editing has begun.
    auto* editor = view.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text().toStdString(), "New Branch");
}

TEST_F(CommandsTreeViewTest, AMacroFileLoadedShowsInMacrosAtTheNextPass)
{
    CCommandsTreeView view(tree);
    ASSERT_EQ(tree.Macros().children.size(), 1u);
    // The load counter has not moved since the view was built, so there is nothing to take over.
    EXPECT_FALSE(view.SyncMacros());
    host.macros.push_back("Loaded");
    // The new name alone is not the signal; the raised counter tells the view to read the list
    // again.
    ++host.loads;
    EXPECT_TRUE(view.SyncMacros());
    ASSERT_EQ(tree.Macros().children.size(), 2u);
    EXPECT_NE(view.ItemOf(tree.Macros().children[1].get()), nullptr);
    // The new count has now been seen, so the same load is not reported twice.
    EXPECT_FALSE(view.SyncMacros());
}

}  // namespace
