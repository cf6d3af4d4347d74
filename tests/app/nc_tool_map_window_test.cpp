// "NC Tool Mapping" on the offscreen platform: the tree over the model, the buttons and the check
// box, a drop onto a child row, the auto-scroll zones, and the window shown by an NC import into
// a layer that already holds tools.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "QtWidgetsApp.h"
#include "app/NcToolMapWindow.h"
#include "io/nc/NcToolMapDialog.h"
#include "ionc/NcReaderFixture.h"
#include "layers/ToolMapDialog.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"

namespace {

// Runs the mapping window over real tool tables and models, without stubs until the import test.
// Each window test builds a destination and a source table, opens a model over both and then a
// window over the model. Clicks and drops go from the window through the model into the source
// table's mappedNumber, and the tests read back both the tree and the table. The import test
// instead registers its own dialog port and lets the reader of the base fixture reach it.
class NcToolMapWindowTest : public NcReaderTest {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        NcReaderTest::SetUp();
    }
    void TearDown() override
    {
        // The import test registers the address of a local port, which is already destroyed when
        // TearDown runs. Clearing it here keeps later imports from calling through a dangling
        // pointer.
        SetToolMapDialog(nullptr);
        NcReaderTest::TearDown();
    }
};

// Builds a table from (number, size) pairs. The caller keeps the result in a local declared before
// the model, so the table outlives the model and window that work on it.
CNCToolTable ToolsOf(const char* name, std::initializer_list<std::pair<int, int>> tools)
{
    CNCToolTable t(name);
    for (const auto& [number, size] : tools)
        t.AddSimpleTool(number, NC_TOOL_DRILL, size, NC_USAGE_BOTH, 0);
    return t;
}

}  // namespace

TEST_F(NcToolMapWindowTest, ShowsTheTreeAndFollowsTheButtons)
{
    CNCToolTable destination = ToolsOf("D", {{1, 1000}, {2, 2000}, {3, 3000}});
    CNCToolTable source = ToolsOf("S", {{1, 1000}, {4, 9000}});
    CNCToolMapDlg model(destination, source);
    model.Open();
    CNCToolMapWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle(), "NC Tool Mapping: Table \"S\" to \"D\"");
    CNCMapTreeCtrl& tree = window.Tree();
    // Rows run by tool number from T01 without gaps, so the row index is the number minus one. The
    // destination ends at 3 and the source at 4, which gives four rows, the last one unused in the
    // destination.
    ASSERT_EQ(tree.topLevelItemCount(), 4);
    EXPECT_EQ(tree.topLevelItem(3)->text(0), "T04 Unused");
    EXPECT_TRUE(tree.topLevelItem(0)->isExpanded());
    ASSERT_EQ(tree.topLevelItem(0)->childCount(), 1);
    // Only source tools are dragged.
    EXPECT_FALSE(tree.topLevelItem(0)->flags() & Qt::ItemIsDragEnabled);
    EXPECT_TRUE(tree.topLevelItem(0)->child(0)->flags() & Qt::ItemIsDragEnabled);

    window.AddButton().click();
    EXPECT_EQ(window.Status().text(), "Tools mapped using \"Add\" algorithm.");
    // Source tool 1 goes to 5: numbers 1 to 3 are taken in the destination, and 4 is the number of
    // the other source tool. The tree therefore grows from four rows to five.
    EXPECT_EQ(source.FindTool(1)->mappedNumber, 5);
    ASSERT_EQ(tree.topLevelItemCount(), 5);
    EXPECT_EQ(tree.topLevelItem(4)->childCount(), 1);
    EXPECT_FALSE(window.Overwrite().isChecked());

    window.OverwriteButton().click();
    EXPECT_TRUE(window.Overwrite().isChecked());
    EXPECT_TRUE(window.Status().isEnabled());
    // Clearing the box by hand must also reach the source table's copy setting, and it greys the
    // status text left by the button.
    window.Overwrite().setChecked(false);
    EXPECT_FALSE(source.GetCopySettings());
    EXPECT_FALSE(window.Status().isEnabled());
}

TEST_F(NcToolMapWindowTest, DropOnAChildMapsToItsTopLevelTool)
{
    CNCToolTable destination = ToolsOf("D", {{1, 1000}, {7, 7000}});
    CNCToolTable source = ToolsOf("S", {{1, 1000}, {7, 7000}});
    CNCToolMapDlg model(destination, source);
    model.Open();
    CNCToolMapWindow window(model, nullptr);
    CNCMapTreeCtrl& tree = window.Tree();
    QTreeWidgetItem* dragged = tree.topLevelItem(0)->child(0);
    // Row 6 is T07, because the unused numbers 2 to 6 have rows too. Its child is source tool 7,
    // so the drop target here is a child and not the row itself.
    QTreeWidgetItem* onChild = tree.topLevelItem(6)->child(0);
    ASSERT_TRUE(tree.DropOn(dragged, onChild));
    EXPECT_EQ(source.FindTool(1)->mappedNumber, 7);
    EXPECT_EQ(tree.topLevelItem(0)->childCount(), 0);
    ASSERT_EQ(tree.topLevelItem(6)->childCount(), 2);
    // The moved tool is appended after source tool 7, at child index 1, and becomes the current
    // item.
    EXPECT_EQ(tree.currentItem(), tree.topLevelItem(6)->child(1));
    EXPECT_EQ(tree.currentItem()->text(0).toStdString(), source.FindTool(1)->GetListText());
    EXPECT_FALSE(window.Status().isEnabled());
    // A top-level row does not move.
    EXPECT_FALSE(tree.DropOn(tree.topLevelItem(1), tree.topLevelItem(6)));
}

TEST_F(NcToolMapWindowTest, AutoScrollZones)
{
    CNCToolTable destination = ToolsOf("D", {{40, 1000}});
    CNCToolTable source = ToolsOf("S", {{1, 1000}});
    CNCToolMapDlg model(destination, source);
    model.Open();
    CNCToolMapWindow window(model, nullptr);
    CNCMapTreeCtrl& tree = window.Tree();
    window.resize(400, 500);
    window.show();
    const int h = tree.viewport()->height();
    // The zones are 20 pixels deep at both ends, so more than 60 pixels guarantees a neutral
    // middle between them.
    ASSERT_GT(h, 60);
    EXPECT_EQ(tree.ScrollTimer().interval(), 150);
    struct Case {
        int y, zone;
    } const cases[] = {{0, -1}, {19, -1}, {20, 0}, {h - 21, 0}, {h - 20, 1}, {h - 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(tree.ScrollZone(QPoint(5, c.y)), c.zone);
        tree.FollowPointer(QPoint(5, c.y));
        // The order of the cases matters for the timer: it has to start at 0, stop at 20 and start
        // again at h - 20.
        EXPECT_EQ(tree.ScrollTimer().isActive(), c.zone != 0);
    }
}

TEST_F(NcToolMapWindowTest, ImportIntoALayerWithToolsShowsTheWindow)
{
    // The first import fills the layer's tool table before the port is registered, so the count
    // below can come from the second import only.
    Read("T1C0.01\nX0Y0\n");
    ASSERT_FALSE(m_layer->GetNCToolTable()->IsEmpty());
    CQtToolMapDialog port(nullptr);
    int shown = 0;
    QString title;
    // Stands in for displaying the window. It records the title and returns at once, so no modal
    // loop blocks the test.
    port.show = [&](CNCToolMapWindow& window) {
        ++shown;
        title = window.windowTitle();
        return false;
    };
    SetToolMapDialog(&port);
    Read("T2C0.02\nX1.0Y0\n");
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(title.startsWith("NC Tool Mapping: Table \"ImportTempTable\""));
}
