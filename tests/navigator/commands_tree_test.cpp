// The Commands tab's tree: My Commands read and written back, its bounds, the menu and macro
// branches, running, dropping, deleting and renaming.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "appsvc/LogList.h"
#include "appsvc/UserMenu.h"
#include "core/Session.h"
#include "navigator/CommandsTree.h"
#include "platform/Paths.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Stands in for the program behind the tree. It knows two commands, two menu ids and two macros,
// and writes what is run into one list: a command as its bare number, a macro as "macro " plus its
// name. One comparison of that list therefore checks the kind, the target and the order of the
// runs.
class CFakeHost : public ICommandsTreeHost {
public:
    // Matches without a leading dot and without regard to case, so "AddArc" and ".addarc" both
    // find 1250. Keys put into the map must therefore be lower case and have no dot. An empty or
    // unknown name gives -1.
    int FindCommand(std::string_view name) override
    {
        std::string n(name);
        if (!n.empty() && n[0] == '.')
            n.erase(0, 1);
        for (auto& c : n)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const auto it = commands.find(n);
        return it == commands.end() ? -1 : it->second;
    }
    // Searches the map backwards, by number. If two names shared a number, the alphabetically
    // first would be returned; an unknown number gives an empty name.
    std::string CommandName(int command) override
    {
        for (const auto& [name, number] : commands)
            if (number == command)
                return name;
        return {};
    }
    int MenuCommand(int menuId) override
    {
        const auto it = menu.find(menuId);
        return it == menu.end() ? -1 : it->second;
    }
    void RunCommand(int command) override { ran.push_back(std::to_string(command)); }
    void RunMacro(const std::string& name) override { ran.push_back("macro " + name); }
    std::vector<std::string> MacroNames() override { return macros; }
    // Tests raise this counter by hand to imitate a macro load. Changing the macro list alone does
    // not count as one.
    unsigned MacroLoads() override { return loads; }

    std::map<std::string, int> commands = {{"addarc", 1250}, {"zoomall", 1540}};
    std::map<int, int> menu = {{32817, 1250}, {32801, 1540}};
    std::vector<std::string> macros = {"Panelize", "Report"};
    std::vector<std::string> ran;
    unsigned loads = 0;
};

class CommandsTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clean session comes first and the data folder is set after it. The folder must also
        // exist on disk, since a save into a missing one fails, as AFailedSaveKeepsTheOldFile
        // shows.
        pxtest::StartCleanSession(m_folder);
        SetApplicationDataFolder(m_folder / "data");
        std::filesystem::create_directories(m_folder / "data");
    }
    void TearDown() override
    {
        SetApplicationDataFolder({});
        ResetSession();
    }
    // Reads in binary so that the expected "\r\n" line ends are compared byte for byte. If the
    // file was never written, the result is an empty string.
    std::string Saved() const
    {
        std::ifstream in(CCommandsTree::MyCommandsPath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static bool LoggedContaining(const std::string& part)
    {
        for (const tagBXLOG& e : LogEntries())
            if (e.text.find(part) != std::string::npos)
                return true;
        return false;
    }
    pxtest::TempFolder m_folder{"cmdtree"};
    CFakeHost host;
};

TEST_F(CommandsTreeTest, AThreeLineFileGivesOneItemThatRunsItsCommand)
{
    CCommandsTree tree(&host);
    // The file spells the name "AddArc" while the host holds "addarc", so 1250 below also shows
    // that case does not matter when a name is resolved.
    ASSERT_TRUE(tree.LoadMyCommands("Branch \"My Commands\"\n\t\"Arc\" AddArc\nEnd\n"));
    ASSERT_EQ(tree.Mine().children.size(), 1u);
    const tagCMDNODE& item = *tree.Mine().children[0];
    EXPECT_EQ(item.label, "Arc");
    EXPECT_EQ(item.command, 1250);
    EXPECT_TRUE(tree.Run(item));
    EXPECT_EQ(host.ran, (std::vector<std::string>{"1250"}));
}

TEST_F(CommandsTreeTest, WhatIsReadIsWrittenBackTheSame)
{
    // The text uses the line ends, tabs and names that the writer itself produces, so input and
    // output can be compared whole. It includes a nested branch, a name that resolves to nothing
    // yet and an unassigned item, because each must survive the round trip.
    const std::string text = "Branch \"My Commands\"\r\n"
                             "\t\"Arc\" addarc\r\n"
                             "\tBranch \"Jobs\"\r\n"
                             "\t\t\"Panel\" Panelize\r\n"
                             "\t\t\"Later\" NotLoadedYet\r\n"
                             "\tEnd\r\n"
                             "\t\"Empty\" <NotAssigned>\r\n"
                             "End\r\n";
    CCommandsTree tree(&host);
    ASSERT_TRUE(tree.LoadMyCommands(text));
    EXPECT_EQ(tree.MyCommandsText(), text);
    const tagCMDNODE& later = *tree.Mine().children[1]->children[1];
    EXPECT_EQ(later.unresolved, "NotLoadedYet");
    EXPECT_FALSE(tree.Run(later));  // runs nothing until it resolves
    // The name is looked up again when the item is run, so a macro that turns up after the file
    // was read still works. The match ignores case, and the host's spelling is the one that runs:
    // "notloadedyet", not "NotLoadedYet".
    host.macros.push_back("notloadedyet");
    EXPECT_TRUE(tree.Run(later));
    EXPECT_EQ(host.ran, (std::vector<std::string>{"macro notloadedyet"}));
    EXPECT_FALSE(tree.Run(*tree.Mine().children[2]));
}

TEST_F(CommandsTreeTest, ABrokenFileKeepsWhatPrecedesTheFault)
{
    struct Case {
        std::string text;
        size_t items;  // under the root
        // Null means that no message about a line of the file may appear.
        const char* logged;
    };
    // Sixteen tabs are accepted and seventeen are a fault. Tabs do not decide nesting: the item
    // with sixteen still lands directly under the root, which is why that case expects two items.
    const std::string deep16 = std::string(16, '\t') + "\"x\" addarc\n";
    const std::string deep17 = std::string(17, '\t') + "\"x\" addarc\n";
    // The root does not count towards the depth, so sixteen branches below it are allowed and the
    // seventeenth is refused. The text has no End lines at all, and that alone is not logged as a
    // fault.
    std::string nested16 = "Branch \"r\"\n", nested17 = "Branch \"r\"\n";
    for (int i = 0; i < 16; ++i)
        nested16 += "Branch \"b\"\n";
    for (int i = 0; i < 17; ++i)
        nested17 += "Branch \"b\"\n";
    // Reading stops at the first bad line. In the first case "a" is kept, the line with the open
    // quote fails and "c" is never reached, giving 1. Where nesting is the fault, the root holds
    // one child either way, so only the message tells the cases apart. The 260 and 261 character
    // names sit on both sides of that limit.
    const Case cases[] = {
        {"Branch \"r\"\n\t\"a\" addarc\n\t\"b addarc\n\t\"c\" addarc\nEnd\n", 1, "item without a quoted label"},
        {"Branch \"r\"\n\t\"a\" addarc\n" + deep16 + "End\n", 2, nullptr},
        {"Branch \"r\"\n\t\"a\" addarc\n" + deep17 + "End\n", 1, "more than 16 tabs"},
        {nested16, 1, nullptr},
        {nested17, 1, "nested deeper than 16"},
        {nested16 + "\"x\" addarc\n", 1, "items nested deeper than 16"},
        {"Branch \"r\"\n\t\"a\" " + std::string(260, 'n') + "\n\t\"b\" " + std::string(261, 'n') + "\n", 1,
         "a name longer than 260"},
        {"Branch \"r\"\n\tBranch \"open\n\t\"a\" addarc\nEnd\n", 0, "without its closing quote"},
        {"Branch \"r\"\n\t\"a\" addarc\n\t\"" + std::string(2000, 'x') + "\" addarc\n", 1, "longer than"},
    };
    for (const Case& c : cases) {
        // Each case starts from a reset session, so a message left by an earlier case cannot
        // satisfy or spoil this one.
        ResetSession();
        CCommandsTree tree(&host);
        // A fault further down still counts as a successful load; only a text that does not open
        // with a Branch line, as in the check after the loop, returns false.
        EXPECT_TRUE(tree.LoadMyCommands(c.text));
        EXPECT_EQ(tree.Mine().children.size(), c.items) << c.text.substr(0, 80);
        if (c.logged)
            EXPECT_TRUE(LoggedContaining(c.logged)) << c.logged;
        else
            EXPECT_FALSE(LoggedContaining("MyCommands.txt line")) << c.text.substr(0, 80);
    }
    CCommandsTree none(&host);
    EXPECT_FALSE(none.LoadMyCommands("\"a\" addarc\nEnd\n"));
    EXPECT_TRUE(none.Mine().children.empty());
}

TEST_F(CommandsTreeTest, LabelsAreBounded)
{
    // Runs once at the limit and once just past it. An item's label that is too long is cut, not
    // refused, so both rounds end at kMaxCommandLabel. Branch labels have their own limit, and the
    // min lets the expectation hold on either side of it.
    for (const size_t length : {kMaxCommandLabel, kMaxCommandLabel + 1}) {
        CCommandsTree tree(&host);
        tree.LoadMyCommands("Branch \"r\"\n\t\"" + std::string(length, 'a') + "\" addarc\n\tBranch \"" +
                            std::string(length + 160, 'b') + "\"\n\t\t\"x\" addarc\n\tEnd\nEnd\n");
        EXPECT_EQ(tree.Mine().children[0]->label.size(), kMaxCommandLabel) << length;
        EXPECT_EQ(tree.Mine().children[1]->label.size(), std::min(length + 160, kMaxCommandBranchLabel)) << length;
    }
}

TEST_F(CommandsTreeTest, SystemCommandsWalkTheMenu)
{
    CMenuModel menu;
    auto add = std::make_shared<CMenuModel>();
    add->Append("Arc &Ctr\tCtrl+A", 32817);
    add->AppendSeparator();
    // The host has no command for 40999 and returns -1, so the entry is left out. With the
    // separator gone too, "Add" keeps a single child.
    add->Append("Nothing to run", 40999);
    auto view = std::make_shared<CMenuModel>();
    view->Append("&All", 32801);
    // Its id resolves to 1540 just like "All", so it is the entry's text that keeps it out of the
    // tree.
    view->Append("Recent File", 32801);
    menu.items.push_back({"&Add", 0, false, add});
    menu.items.push_back({"&View", 0, false, view});
    // A popup without entries makes no branch, which is why three menus give two children.
    menu.items.push_back({"&Help", 0, false, std::make_shared<CMenuModel>()});
    CCommandsTree tree(&host);
    tree.FillSystemCommands(&menu);
    ASSERT_EQ(tree.System().children.size(), 2u);
    EXPECT_EQ(tree.System().children[0]->label, "Add");
    ASSERT_EQ(tree.System().children[0]->children.size(), 1u);
    // The ampersand and the shortcut text after the tab are both removed from the label.
    EXPECT_EQ(tree.System().children[0]->children[0]->label, "Arc Ctr");
    EXPECT_EQ(tree.System().children[0]->children[0]->command, 1250);
    ASSERT_EQ(tree.System().children[1]->children.size(), 1u);
    EXPECT_TRUE(tree.Run(*tree.System().children[1]->children[0]));
    EXPECT_EQ(host.ran, (std::vector<std::string>{"1540"}));
}

TEST_F(CommandsTreeTest, AMacroDroppedOnTheRootIsAppendedAndStaysInMacros)
{
    CCommandsTree tree(&host);
    tree.Fill(nullptr);
    ASSERT_EQ(tree.Macros().children.size(), 2u);
    // Dropping from Macros creates a new node under My Commands and returns it; the source stays
    // where it was. The drop saves the file by itself, with no call to SaveMyCommands.
    const tagCMDNODE* placed = tree.Drop(*tree.Macros().children[0], tree.Mine());
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(tree.Mine().children.back().get(), placed);
    EXPECT_EQ(tree.Macros().children.size(), 2u);
    EXPECT_EQ(Saved(), "Branch \"My Commands\"\r\n\t\"Panelize\" Panelize\r\nEnd\r\n");
    EXPECT_TRUE(tree.Run(*placed));
    EXPECT_EQ(host.ran, (std::vector<std::string>{"macro Panelize"}));
}

TEST_F(CommandsTreeTest, AMyCommandsItemMovesAfterTheItemItIsDroppedOn)
{
    CCommandsTree tree(&host);
    tree.LoadMyCommands("Branch \"r\"\n\t\"a\" addarc\n\t\"b\" zoomall\n\t\"c\" Report\nEnd\n");
    tagCMDNODE& c = *tree.Mine().children[2];
    // Within My Commands a drop moves the item instead of duplicating it: c leaves the end and is
    // placed right after a, and the count stays at three.
    ASSERT_NE(tree.Drop(c, *tree.Mine().children[0]), nullptr);
    std::vector<std::string> labels;
    for (const auto& n : tree.Mine().children)
        labels.push_back(n->label);
    EXPECT_EQ(labels, (std::vector<std::string>{"a", "c", "b"}));
    // Branches and drops outside My Commands change nothing.
    tagCMDNODE* branch = tree.AddBranch(tree.Mine());
    ASSERT_NE(branch, nullptr);
    EXPECT_EQ(tree.Drop(*branch, tree.Mine()), nullptr);
    EXPECT_EQ(tree.Drop(*tree.Mine().children[0], tree.Macros()), nullptr);
    // Three items plus the new branch make four, so neither refused drop added or removed
    // anything.
    EXPECT_EQ(tree.Mine().children.size(), 4u);
}

TEST_F(CommandsTreeTest, DeleteSparesTheRootsAndSaves)
{
    CCommandsTree tree(&host);
    // Fill supplies the Macros children that the refused delete below needs.
    tree.Fill(nullptr);
    tree.LoadMyCommands("Branch \"r\"\n\t\"a\" addarc\nEnd\n");
    EXPECT_FALSE(tree.Delete(tree.Mine()));
    EXPECT_FALSE(tree.Delete(*tree.Macros().children[0]));
    EXPECT_EQ(tree.Mine().children.size(), 1u);
    EXPECT_EQ(tree.Macros().children.size(), 2u);
    EXPECT_TRUE(tree.Delete(*tree.Mine().children[0]));
    EXPECT_TRUE(tree.Mine().children.empty());
    // The root is written under its fixed name although the text loaded above called it "r".
    EXPECT_EQ(Saved(), "Branch \"My Commands\"\r\nEnd\r\n");
}

TEST_F(CommandsTreeTest, RenameAndAddBranchSave)
{
    CCommandsTree tree(&host);
    tree.LoadMyCommands("Branch \"r\"\n\t\"a\" addarc\nEnd\n");
    // Quotes and line ends are taken out of a new label, because either would break the quoted
    // one-line form that the file uses.
    EXPECT_TRUE(tree.Rename(*tree.Mine().children[0], "Arc \"quoted\"\r\n"));
    EXPECT_EQ(Saved(), "Branch \"My Commands\"\r\n\t\"Arc quoted\" addarc\r\nEnd\r\n");
    ASSERT_NE(tree.AddBranch(tree.Mine()), nullptr);
    // An empty branch is written as an item and comes back as one that runs nothing.
    EXPECT_EQ(Saved(), "Branch \"My Commands\"\r\n\t\"Arc quoted\" addarc\r\n\t\"New Branch\" <NotAssigned>\r\nEnd\r\n");
    CCommandsTree again(&host);
    ASSERT_TRUE(again.LoadMyCommandsFile());
    ASSERT_EQ(again.Mine().children.size(), 2u);
    EXPECT_FALSE(again.Mine().children[1]->branch);
    EXPECT_FALSE(again.Run(*again.Mine().children[1]));
    EXPECT_FALSE(tree.Rename(tree.System(), "x"));
}

TEST_F(CommandsTreeTest, BranchesStopAtTheDepthTheFileHolds)
{
    CCommandsTree tree(&host);
    tagCMDNODE* b = &tree.Mine();
    for (int i = 0; i < kMaxCommandDepth; ++i) {
        // Each round goes one level down, and the assertion stops the test before a null branch
        // could be dereferenced. The root is level zero, so kMaxCommandDepth branches fit and the
        // next is refused.
        b = tree.AddBranch(*b);
        ASSERT_NE(b, nullptr) << i;
    }
    EXPECT_EQ(tree.AddBranch(*b), nullptr);
}

TEST_F(CommandsTreeTest, AFailedSaveKeepsTheOldFile)
{
    CCommandsTree tree(&host);
    tree.LoadMyCommands("Branch \"r\"\n\t\"a\" addarc\nEnd\n");
    ASSERT_TRUE(tree.SaveMyCommands());
    const std::string before = Saved();
    // Neither this folder nor its parent exists, so the save cannot open its file there.
    SetApplicationDataFolder(m_folder / "missing/deeper");
    EXPECT_FALSE(tree.SaveMyCommands());
    EXPECT_TRUE(LoggedContaining("Could not save"));
    // Saved() builds its path from the current data folder, so the folder has to be put back
    // before the old content can be compared.
    SetApplicationDataFolder(m_folder / "data");
    EXPECT_EQ(Saved(), before);
}

TEST_F(CommandsTreeTest, TheMacrosBranchFollowsALoadOnly)
{
    CCommandsTree tree(&host);
    tree.Fill(nullptr);
    ASSERT_EQ(tree.Macros().children.size(), 2u);
    // No load since: nothing is rebuilt, even when the names would differ.
    host.macros.push_back("Late");
    EXPECT_FALSE(tree.RefreshMacrosAfterLoad());
    EXPECT_EQ(tree.Macros().children.size(), 2u);
    // After a load the new macro is there, once.
    ++host.loads;
    EXPECT_TRUE(tree.RefreshMacrosAfterLoad());
    ASSERT_EQ(tree.Macros().children.size(), 3u);
    // The branch keeps the order in which the host lists the names; sorted, "Late" would have come
    // first. The refresh that follows returns false because the load counter has not moved again.
    EXPECT_EQ(tree.Macros().children[2]->macro, "Late");
    EXPECT_FALSE(tree.RefreshMacrosAfterLoad());
}

}  // namespace
