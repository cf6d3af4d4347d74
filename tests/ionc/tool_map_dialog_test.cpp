// "NC Tool Mapping" headless: the tree of destination numbers with the source tools under them,
// the four methods, the overwrite check box and moving a tool by drag and drop.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "NcReaderFixture.h"
#include "io/nc/NcToolMapDialog.h"
#include "io/nc/NcToolMaps.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"

namespace {

using ToolMapDialogTest = NcReaderTest;

// Each pair is a tool number and a size; every tool becomes a drill usable for both plated and
// non-plated holes, so tests that need another usage or rpm change the tool afterwards.
CNCToolTable ToolsOf(const char* name, std::initializer_list<std::pair<int, int>> tools)
{
    CNCToolTable t(name);
    for (const auto& [number, size] : tools)
        t.AddSimpleTool(number, NC_TOOL_DRILL, size, NC_USAGE_BOTH, 0);
    return t;
}

// With a start position of 0, rfind can match only at the beginning, so the rest of the text is
// not searched.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Top-level rows are indexed by tool number minus one. The largest number in either table sets the
// row count: destination ends at 2 and source at 5, so there are five rows, and 3 and 4, found in
// neither table, read as unused.
TEST_F(ToolMapDialogTest, TreeHoldsEveryNumberUpToTheLargest)
{
    CNCToolTable destination = ToolsOf("Board", {{1, 1000}, {2, 2000}});
    CNCToolTable source = ToolsOf("Import", {{2, 2000}, {5, 7000}});
    CNCToolMapDlg dialog(destination, source);
    dialog.Open();
    EXPECT_EQ(dialog.Title(), "NC Tool Mapping: Table \"Import\" to \"Board\"");
    EXPECT_EQ(dialog.Status(), "Tools mapped using \"Map\" algorithm.");
    EXPECT_TRUE(dialog.StatusEnabled());
    EXPECT_FALSE(dialog.OverwriteChecked());
    const auto& tree = dialog.Tree();
    ASSERT_EQ(tree.size(), 5u);
    EXPECT_EQ(tree[0].text, destination.FindTool(1)->GetListText());
    EXPECT_EQ(tree[2].text, "T03 Unused");
    EXPECT_EQ(tree[3].text, "T04 Unused");
    EXPECT_EQ(tree[2].type, NC_TOOL_BOTH);
    // Source 2 matches destination 2; 5 keeps its number.
    ASSERT_EQ(tree[1].children.size(), 1u);
    // This compares pointers: a child row refers to the tool inside the caller's source table, not
    // to a copy.
    EXPECT_EQ(tree[1].children[0].tool, source.FindTool(2));
    ASSERT_EQ(tree[4].children.size(), 1u);
    EXPECT_TRUE(StartsWith(tree[4].children[0].text, "T05 "));
    EXPECT_TRUE(tree[0].children.empty());
}

TEST_F(ToolMapDialogTest, MethodsSetStatusAndCheckBox)
{
    struct Case {
        const char* name;
        void (CNCToolMapDlg::*button)();
        const char* status;
        bool checked;
        // Expected numbers for source tools 1 and 4. Add gives 5 for tool 1 because the
        // destination holds 1 to 3 and source tool 4 keeps 4, leaving 5 as the first number free
        // in both.
        int mapped1, mapped4;
    } const cases[] = {
        {"add", &CNCToolMapDlg::Add, "Tools mapped using \"Add\" algorithm.", false, 5, 4},
        {"overwrite", &CNCToolMapDlg::Overwrite, "Tools mapped using \"OverWrite\" algorithm.", true, 1, 4},
        {"ignore", &CNCToolMapDlg::Ignore, "Tools mapped using \"Ignore\" algorithm.", false, 1, 4},
        {"map", &CNCToolMapDlg::Map, "Tools mapped using \"Map\" algorithm.", false, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The methods write mappedNumber into the source tools, so each case builds new tables to
        // start from unmapped state.
        CNCToolTable destination = ToolsOf("D", {{1, 1000}, {2, 2000}, {3, 3000}});
        CNCToolTable source = ToolsOf("S", {{1, 1000}, {4, 9000}});
        CNCToolMapDlg dialog(destination, source);
        dialog.Open();
        // Ticking the box by hand greys the status out, so the checks after the button show that
        // the method itself enabled it again and, for all but Overwrite, cleared the box.
        dialog.SetOverwriteChecked(true);
        EXPECT_FALSE(dialog.StatusEnabled());
        (dialog.*c.button)();
        EXPECT_EQ(dialog.Status(), c.status);
        EXPECT_TRUE(dialog.StatusEnabled());
        EXPECT_EQ(dialog.OverwriteChecked(), c.checked);
        EXPECT_EQ(source.FindTool(1)->mappedNumber, c.mapped1);
        EXPECT_EQ(source.FindTool(4)->mappedNumber, c.mapped4);
        // Guards the index below: after Add, tool 1 sits in row 4, which needs at least five rows.
        ASSERT_GE(dialog.Tree().size(), static_cast<size_t>(c.mapped1));
        ASSERT_EQ(dialog.Tree()[static_cast<size_t>(c.mapped1 - 1)].children.size(), 1u);
        EXPECT_EQ(dialog.Tree()[static_cast<size_t>(c.mapped1 - 1)].children[0].tool, source.FindTool(1));
    }
}

TEST_F(ToolMapDialogTest, ClearingOverwriteByHandKeepsOnlyTypeAndUsage)
{
    CNCToolTable destination = ToolsOf("D", {{1, 1000}});
    CNCToolTable source = ToolsOf("S", {{1, 1000}});
    source.FindTool(1)->rpm = 12345;
    source.FindTool(1)->usage = NC_USAGE_PLATED;
    destination.FindTool(1)->usage = NC_USAGE_NONPLATED;
    // Read before the merge, as the reference for a value that must survive it; 12345 on the
    // source side would show up if settings were copied.
    const int rpm = destination.FindTool(1)->rpm;
    CNCToolMapDlg dialog(destination, source);
    dialog.Open();
    dialog.Overwrite();
    ASSERT_TRUE(dialog.OverwriteChecked());
    dialog.SetOverwriteChecked(false);
    // The choice is stored on the source table, which is how it can reach MergeTools, a function
    // that receives only the two tables.
    EXPECT_FALSE(source.GetCopySettings());
    EXPECT_FALSE(dialog.StatusEnabled());
    MergeTools(destination, source);
    EXPECT_EQ(destination.FindTool(1)->rpm, rpm);
    // Usage is combined even without copying settings: plated from the source plus non-plated from
    // the destination gives both.
    EXPECT_EQ(destination.FindTool(1)->usage, NC_USAGE_BOTH);
}

TEST_F(ToolMapDialogTest, DropMapsToTheTargetsNumber)
{
    CNCToolTable destination = ToolsOf("D", {{1, 1000}, {7, 7000}});
    CNCToolTable source = ToolsOf("S", {{1, 1000}, {7, 7000}, {9, 9000}});
    CNCToolMapDlg dialog(destination, source);
    dialog.Open();
    // The row under the pointer was a child of tool 7: its top-level row is the target.
    int at = -1;
    // The arguments are source row, child index and target row: the first child under number 1
    // goes to row 6, which is number 7. The index it receives there comes back through the
    // pointer.
    ASSERT_TRUE(dialog.Drop(0, 0, 6, &at));
    EXPECT_EQ(source.FindTool(1)->mappedNumber, 7);
    EXPECT_FALSE(dialog.StatusEnabled());
    const auto& seven = dialog.Tree()[6].children;
    // Source tool 7 was already mapped here, so the dropped tool comes second, at index 1.
    ASSERT_EQ(seven.size(), 2u);
    EXPECT_EQ(at, 1);
    EXPECT_EQ(seven[1].tool, source.FindTool(1));
    EXPECT_TRUE(dialog.Tree()[0].children.empty());
    // A top-level row is never dragged; rows outside the tree drop nothing.
    EXPECT_FALSE(CNCToolMapDlg::CanDrag(6, -1));
    EXPECT_FALSE(dialog.Drop(6, -1, 0));
    // The largest number is 9, so row 20 does not exist; in the next call, row 8 has a single
    // child and index 5 is out of range.
    EXPECT_FALSE(dialog.Drop(8, 0, 20));
    EXPECT_FALSE(dialog.Drop(8, 5, 0));
    EXPECT_EQ(source.FindTool(9)->mappedNumber, 9);
}

TEST_F(ToolMapDialogTest, CancelLeavesTheDestinationUnchanged)
{
    CNCToolTable destination = ToolsOf("D", {{1, 1000}, {2, 2000}});
    // Copied before the dialog gets the table, so that any later write to the destination would
    // show as a difference.
    const CNCToolTable before(destination);
    // Tool 1 differs in size and tool 3 is new, so merging either one would alter the destination.
    CNCToolTable source = ToolsOf("S", {{1, 1500}, {3, 3000}});
    CNCToolMapDlg dialog(destination, source);
    dialog.Open();
    dialog.Add();
    dialog.Overwrite();
    dialog.Drop(0, 0, 1);
    dialog.SetOverwriteChecked(true);
    dialog.Map();
    EXPECT_TRUE(destination.IsEqual(before));
}

}  // namespace
