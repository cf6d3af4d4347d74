// The "Advanced Panelization", "Image Layer Map" and "Promote Image Data to Panel" windows on the
// offscreen platform: OK runs the regeneration and Cancel does not; a stored place reopens the
// window there; the Panel page's fields, the information list's copy and the pattern preview's
// check box follow the model; a mapping drop goes through the model's rule; the image and layer
// rows follow the model's states as rows are clicked, Select All flips its text, OK takes the
// checked rows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QCheckBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <array>
#include <memory>
#include <vector>

#include "QtWidgetsApp.h"
#include "app/AdvancedPanelWindows.h"
#include "app/MainMenu.h"
#include "app/PanelSetupWindow.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/Block.h"
#include "model/PanelBlock.h"
#include "navigator/ui/DragDropControls.h"
#include "panel/ImageLayerMap.h"
#include "panel/PanelData.h"
#include "panel/PanelDataDlg.h"
#include "panel/PanelImagePages.h"
#include "panel/PanelLyrMapDlg.h"
#include "panel/PanelPreview.h"
#include "panel/PanelSetupDlg.h"
#include "panel/PromoteImageData.h"
#include "panel/VTPattern.h"
#include "platform/UiPort.h"
#include "shell/Ports.h"
#include "shell/Startup.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Every test runs on a started program whose layer table has layer 0 typed top and layer 1 typed
// bottom, with panel data attached to that table. The tests share this design through Design(),
// take a working copy of the panel data where a dialog needs one, and compare the window with its
// model after each step. Blocks put into the design are deleted before the session is reset.
class AdvancedPanelWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        InstallProgramPorts();
        // ASSERT leaves SetUp on a failed start, because the lines below reach straight into the
        // layer table.
        ASSERT_TRUE(InitializeProgram());
        Design().GetLayer(0)->Type = LT_TOP;
        Design().GetLayer(1)->Type = LT_BOTTOM;
        // The unique_ptr hands the panel data over, so the fixture has nothing to free.
        SetPanelData(Design(), std::make_unique<CPanelData>(&Design()));
        // Start-up may have posted messages; clearing here lets a test count its own from zero.
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        // Design() goes through the session's table, so the blocks are deleted while the session
        // still stands.
        Design().DeleteAllBlocks(0);
        ResetSession();
    }
    // Looks the table up at each call and keeps no pointer, so nothing stale is left after a
    // reset.
    static CLayerTable& Design() { return *GetLayerTable(); }
    pxtest::TempFolder m_folder{"advanced-panel-windows"};
};

TEST_F(AdvancedPanelWindowsTest, TheMenuItemsAreOn)
{
    EXPECT_TRUE(MenuCommandAvailable(33158)) << "Tools > Panelize > Advanced...";
    EXPECT_TRUE(MenuCommandAvailable(33309)) << "Tools > Panelize > Promote Image Data...";
}

TEST_F(AdvancedPanelWindowsTest, OkRegeneratesAndCancelDoesNot)
{
    // A flash carrying the generated flag serves as the marker. Regeneration clears generated
    // items, so the count on layer 0 falls from 1 to 0 when it has run.
    ASSERT_TRUE(Design().GetLayer(0)->AddFlash(TPt<int>(0, 0), 10, kPanelGeneratedFlag, 0, 0, false));
    struct Case {
        bool ok;
        int generatedLeft;
    };
    // Cancel has to come first. OK removes the marker flash and stores the window's place, and a
    // Cancel pass after it would find 0 flashes and a stored rectangle.
    for (const Case& c : {Case{false, 1}, Case{true, 0}}) {
        // A fresh copy for each pass, loaded from the design's panel data, so nothing carries over
        // through the model.
        CPanelData working;
        working.LoadFrom(*GetPanelData(Design()), Design());
        CPanelSetupDlg model(working, Design());
        model.OnInitDialog();
        CPanelSetupWindow window(model, nullptr);
        EXPECT_EQ(window.windowTitle(), "Advanced Panelization");
        if (c.ok)
            window.accept();
        else
            window.reject();
        EXPECT_EQ(Design().GetLayer(0)->CountItems(true, ITEM_FLASH), c.generatedLeft) << c.ok;
        EXPECT_EQ(CPanelSetupDlg::StoredRect().has_value(), c.ok) << "only OK keeps the place";
    }
}

TEST_F(AdvancedPanelWindowsTest, TheRowsFollowTheClicks)
{
    auto* block = new CPanelBlock(&Design());
    block->GetImage().FileName = "/boards/board.pxd";
    // The raw pointer is handed to the table here; TearDown's DeleteAllBlocks disposes of it.
    Design().RegisterBlock(block);
    CImageLyr l;
    l.number = 0;
    l.type = LT_TOP;
    block->GetImage().LayerMap.Add(l);
    // Image layer 0 is mapped to design layer 1, although one is typed top and the other bottom.
    // That is why the row searched for below is the one whose layer is 1.
    block->GetImage().LayerMap.MapLayer(&Design(), 1, 0);
    // Taken after the block is registered and mapped, so that the copy has the image and its
    // mapping.
    std::unique_ptr<CPanelData> working = MakePanelWorkingCopy(Design());
    CPromoteImageDataDlg model(*working, Design());
    CPromoteImageDataWindow window(model, nullptr);
    ASSERT_EQ(window.Images().topLevelItemCount(), 1);
    // The row shows the file name without its folder: "/boards/board.pxd" appears as "board.pxd".
    EXPECT_EQ(window.Images().topLevelItem(0)->text(0), "board.pxd");
    EXPECT_EQ(window.Images().headerItem()->text(0), "Images to Promote Data From");
    EXPECT_EQ(window.Layers().headerItem()->text(1), "Type");
    ASSERT_EQ(window.Layers().topLevelItemCount(), static_cast<int>(model.LayerRows().size()));
    EXPECT_EQ(window.SelectAll().text(), "Select All");

    // The signal is emitted directly, which reaches the window's handler without mouse coordinates
    // or a visible window.
    emit window.Images().itemClicked(window.Images().topLevelItem(0), 0);
    EXPECT_EQ(window.Images().topLevelItem(0)->checkState(0), Qt::Checked);
    // The single image is now checked, so there is nothing left to select and the button offers
    // the reverse.
    EXPECT_EQ(window.SelectAll().text(), "Unselect All");
    // Tree rows and model rows share their index, so the index found in the model also addresses
    // the tree item. It stays -1 when no row has layer 1, and the ASSERT below stops the test
    // before it is used.
    int mapped = -1;
    for (int i = 0; i < static_cast<int>(model.LayerRows().size()); ++i)
        if (model.LayerRows()[static_cast<std::size_t>(i)].layer == 1)
            mapped = i;
    ASSERT_GE(mapped, 0);
    // Choosing the image makes its mapped layer available but does not check it; that takes a
    // click of its own.
    EXPECT_EQ(model.LayerRows()[static_cast<std::size_t>(mapped)].state, kRowUnchecked);
    emit window.Layers().itemClicked(window.Layers().topLevelItem(mapped), 0);
    EXPECT_EQ(window.Layers().topLevelItem(mapped)->checkState(0), Qt::Checked);
    // Widths unlike each other, so that a swap of the two columns in the stored list would show.
    window.Layers().setColumnWidth(0, 150);
    window.Layers().setColumnWidth(1, 60);
    window.accept();
    EXPECT_EQ(CPromoteImageDataDlg::StoredLayerColumnWidths(), (std::vector<int>{150, 60})) << "OK keeps the columns";
    ASSERT_TRUE(CPromoteImageDataDlg::StoredRect().has_value());
    ASSERT_EQ(model.ChosenImages().size(), 1u);
    EXPECT_EQ(model.ChosenLayers(), std::vector<int>{1});

    // The window object outlives its OK, so its button can still be pressed and the images
    // unchecked.
    window.SelectAll().click();
    EXPECT_EQ(window.Images().topLevelItem(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(window.SelectAll().text(), "Select All");

    // A second window opens with the kept columns; its Cancel stores nothing.
    CPromoteImageDataWindow again(model, nullptr);
    EXPECT_EQ(again.Layers().columnWidth(0), 150);
    again.Layers().setColumnWidth(0, 90);
    again.reject();
    EXPECT_EQ(CPromoteImageDataDlg::StoredLayerColumnWidths(), (std::vector<int>{150, 60}));
}

TEST_F(AdvancedPanelWindowsTest, AStoredPlaceReopensTheWindowThere)
{
    // Left, top, width and height, written before the window is built, since the constructor is
    // where the place has to be picked up: the geometry is checked without a show().
    ProfilePutString("Settings", "AdvPanelDialogPos", "10 20 800 600");
    CPanelData working;
    working.LoadFrom(*GetPanelData(Design()), Design());
    CPanelSetupDlg model(working, Design());
    model.OnInitDialog();
    CPanelSetupWindow window(model, nullptr);
    EXPECT_EQ(window.geometry(), QRect(10, 20, 800, 600));
}

TEST_F(AdvancedPanelWindowsTest, ThePagesPreviewAndInformationFollowTheModel)
{
    GetDesignEnv().Units = kUnitInch;
    // Three decimals, hence "10.000" in the field and in the list.
    GetDesignEnv().Precision = 3;
    CPanelData working;
    working.LoadFrom(*GetPanelData(Design()), Design());
    CPanelSetupDlg model(working, Design());
    model.OnInitDialog();
    CPanelSetupWindow window(model, nullptr);
    window.show();
    // No event loop runs in this test, so the model's idle step is called by hand before the pages
    // are read.
    model.OnIdle();
    ASSERT_GE(window.Tabs().count(), 1);
    EXPECT_EQ(window.Tabs().tabText(0), "Panel");
    // isVisible() is false for any child of a window that has not been shown, so this check has
    // meaning only because of the show() above.
    EXPECT_FALSE(window.PatternPreview().isVisible());
    EXPECT_EQ(window.Information().headerItem()->text(0), "Attribute");
    EXPECT_EQ(window.Information().headerItem()->text(1), "Property");
    ASSERT_GE(window.Information().topLevelItemCount(), 1);
    EXPECT_EQ(window.Information().topLevelItem(0)->text(0), "Panel Information");

    // A size typed on the Panel page reaches the copy and the information list.
    auto* size = window.findChild<QLineEdit*>("2299");
    ASSERT_NE(size, nullptr);
    size->setText("10");
    // setText() does not emit editingFinished, and that signal is what carries the text to the
    // model. Ten inches become 25400000, at 2540000 stored units to the inch.
    emit size->editingFinished();
    EXPECT_EQ(working.sizeX, 25400000);
    EXPECT_TRUE(window.Information().topLevelItem(0)->child(0)->text(1).startsWith("10.000 X "));
    // A negative size is refused with one message. The working copy keeps 25400000 and the field
    // is set back to "10.000", so text and data agree again.
    size->setText("-5");
    HeadlessUiPort().Clear();
    emit size->editingFinished();
    EXPECT_EQ(working.sizeX, 25400000);
    EXPECT_EQ(size->text(), "10.000");
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);

    // The preview paints and zooms back home.
    const QImage painted = window.Preview().grab().toImage();
    EXPECT_FALSE(painted.isNull());
    // A copy taken before zooming, to compare with the view after the Home key.
    const TRct<int> home = model.Preview().Home();
    ASSERT_TRUE(model.Preview().ZoomInAt(100, 100, 200, 200));
    // The zoom was made on the model behind the widget's back; Refresh lets the scroll bars catch
    // up.
    window.Preview().Refresh();
    EXPECT_TRUE(window.Preview().HorizontalBar().isVisibleTo(&window.Preview()));
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
    // sendEvent delivers the key at once and to this widget, so the test does not depend on
    // keyboard focus.
    QApplication::sendEvent(&window.Preview(), &key);
    EXPECT_EQ(model.Preview().View(), home);
    EXPECT_FALSE(window.Preview().HorizontalBar().isVisibleTo(&window.Preview()));

    ASSERT_TRUE(window.CopyInformation());
    // rfind with position 0 looks at the start alone, which makes this a "begins with" check; the
    // rest of the text may vary.
    EXPECT_TRUE(WindowSide().ClipboardText().rfind("Panel Information:\r\nSize = 10.000 X ", 0) == 0)
        << WindowSide().ClipboardText();
    window.reject();
}

TEST_F(AdvancedPanelWindowsTest, TheMappingWindowDropsThroughTheModel)
{
    // Gives the panel tree a third typed layer and the drill data a layer of its own kind.
    Design().GetLayer(2)->Type = LT_NC;
    CImageLyrMap map;
    const std::pair<int, const char*> layers[] = {{LT_TOP, "TopCopper"}, {LT_NC, "Drill"}};
    for (int i = 0; i < 2; ++i) {
        CImageLyr l;
        // Numbers count from 0 while the rows count from 1: layer 0 is shown as "1 TopCopper".
        l.number = i;
        l.type = layers[i].first;
        l.name = layers[i].second;
        map.Add(l);
    }
    // Called after the last Add, so that the two layers turn up in the unmapped list.
    map.CollectUnmapped();
    // The type table is filled from this design before the model is initialised, because the drop
    // rule compares layer types.
    PanelLyrTypeTable().Init(&Design(), true);
    CPanelLyrMapDlg model(map, &Design());
    model.OnInitDialog();
    CImageLayerMapWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle(), "Image Layer Map");
    ASSERT_EQ(window.Unmapped().topLevelItemCount(), 2);
    EXPECT_EQ(window.Unmapped().headerItem()->text(0), "Layer Name");
    EXPECT_EQ(window.Unmapped().headerItem()->text(1), "Type");
    EXPECT_EQ(window.Unmapped().topLevelItem(0)->text(0), "1 TopCopper");
    EXPECT_EQ(window.Unmapped().topLevelItem(0)->text(1), "Top");
    ASSERT_GE(window.PanelLayers().topLevelItemCount(), 3);
    // NC onto Top is refused with the warning; Top onto Top is mapped.
    HeadlessUiPort().Clear();
    EXPECT_FALSE(window.DropRowOnItem(1, window.PanelLayers().topLevelItem(0)));
    EXPECT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_TRUE(window.DropRowOnItem(0, window.PanelLayers().topLevelItem(0)));
    // Runs whatever the drop has left queued before the trees are counted. The same step follows
    // the later drops.
    QApplication::processEvents();
    ASSERT_EQ(window.PanelLayers().topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(window.PanelLayers().topLevelItem(0)->child(0)->text(0), "1 TopCopper [Top]");
    EXPECT_EQ(window.Unmapped().topLevelItemCount(), 1);
    // The child dragged back to the list.
    window.DropChildOnList(window.PanelLayers().topLevelItem(0)->child(0));
    QApplication::processEvents();
    EXPECT_EQ(window.Unmapped().topLevelItemCount(), 2);
    EXPECT_TRUE(map.Mapped().empty());
    // The same by the mouse: the row dragged onto Top's item, the child dragged back to the list.
    window.show();
    // The mouse part works with screen positions, which need a window that is laid out and on the
    // platform's screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // visualItemRect() is in viewport coordinates, so the mapping starts from the viewport;
    // starting from the tree itself would be off by the header's height.
    auto centre = [](QTreeWidget& t, QTreeWidgetItem* item) {
        return t.viewport()->mapToGlobal(t.visualItemRect(item).center());
    };
    const QPoint top = centre(window.PanelLayers(), window.PanelLayers().topLevelItem(0));
    // Begin, move and release have to come in this order, and a refused begin ends the test before
    // a release without a drag.
    ASSERT_TRUE(window.BeginUnmappedDrag(0));
    window.UnmappedDragMove(top);
    window.UnmappedDragRelease(top);
    QApplication::processEvents();
    ASSERT_EQ(window.PanelLayers().topLevelItem(0)->childCount(), 1);
    // A cast to a reference throws when the tree is of another class, so no null check is needed.
    auto& tree = dynamic_cast<CDragDropTreeCtrl&>(window.PanelLayers());
    ASSERT_TRUE(tree.BeginItemDrag(window.PanelLayers().topLevelItem(0)->child(0)));
    const QPoint list = window.Unmapped().viewport()->mapToGlobal(QPoint(20, 40));
    tree.DragMove(list);
    tree.DragRelease(list);
    QApplication::processEvents();
    EXPECT_EQ(window.Unmapped().topLevelItemCount(), 2);
    EXPECT_EQ(window.PanelLayers().topLevelItem(0)->childCount(), 0);
    // Maps the layer once more, so that OK has a mapping to keep; the result is checked through
    // GetPanelLayerNumber below, where image layer 0 is on panel layer 0.
    window.DropRowOnItem(0, window.PanelLayers().topLevelItem(0));
    QApplication::processEvents();
    // Kept at OK as left, top, width and height.
    window.setGeometry(30, 40, 640, 480);
    window.accept();
    EXPECT_EQ(GetPanelLayerNumber(map, &Design(), 0), 0);
    EXPECT_EQ(CPanelLyrMapDlg::StoredRect(), (std::array<int, 4>{30, 40, 640, 480}));
}

TEST_F(AdvancedPanelWindowsTest, ACopysLocationAndRotationWindowsWriteOnlyAtOk)
{
    GetDesignEnv().Units = kUnitInch;
    GetDesignEnv().Precision = 3;
    // Each case types its texts into the window's fields, then presses OK or Cancel.
    struct Case {
        bool rotation;
        std::vector<QString> typed;
        bool ok;
        int x, y, angle;
    };
    // One inch is 2540000, so 2.5 gives 6350000. Angles are in thousandths of a degree and further
    // digits are cut, not rounded: 12.3456 gives 12345, not 12346. The Cancel cases expect the
    // starting values 100, 200 and 0.
    const Case cases[] = {
        {false, {"1", "2.5"}, true, 2540000, 6350000, 0},
        {false, {"1", "2.5"}, false, 100, 200, 0},
        {true, {"12.3456"}, true, 100, 200, 12345},
        {true, {"90"}, false, 100, 200, 0},
    };
    for (const Case& c : cases) {
        // Set anew for each case, so that a value written by an OK case cannot pass for the next
        // one's.
        tagImageLoc loc{};
        loc.x = 100;
        loc.y = 200;
        loc.angle = 0;
        QString title;
        // The Run functions return after their window has closed, so the typing is posted
        // beforehand and happens inside the window's own event loop. Capturing by reference works
        // because the locals are still alive while that loop runs.
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(w, nullptr);
            title = w->windowTitle();
            const QList<QLineEdit*> edits = w->findChildren<QLineEdit*>();
            // The number of fields must match the texts, since the loop indexes the two lists
            // together: for the location the first is x and the second y.
            ASSERT_EQ(edits.size(), static_cast<qsizetype>(c.typed.size()));
            for (qsizetype i = 0; i < edits.size(); ++i)
                edits[i]->setText(c.typed[static_cast<size_t>(i)]);
            if (c.ok)
                w->accept();
            else
                w->reject();
        });
        bool answered = false;
        if (c.rotation) {
            CPanelImageRotDlg model(&loc, 0.0);
            answered = RunRotateImageWindow(model, nullptr, QPoint(10, 10));
        } else {
            CPanelImageLocDlg model(&loc);
            answered = RunImageLocationWindow(model, nullptr, QPoint(10, 10));
        }
        EXPECT_EQ(title, c.rotation ? "Rotate Image" : "Image Location");
        // The return value tells OK from Cancel, apart from what was written to the location.
        EXPECT_EQ(answered, c.ok);
        EXPECT_EQ(loc.x, c.x);
        EXPECT_EQ(loc.y, c.y);
        EXPECT_EQ(loc.angle, c.angle);
    }
}

}  // namespace
