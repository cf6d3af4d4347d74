// The "Footprint Library" window offscreen: title, tabs and tree from the model, the Select All
// button following the pin selection, the switch and tool buttons, the preview's picture, and
// Escape that ends a tool without closing the window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QToolButton>
#include <QTableWidget>
#include <QTreeWidget>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "model/DesignLayers.h"
#include "stencil/dialogs/FootPrintLibraryWindow.h"
#include "assembly/footprints/FootPrintFile.h"
#include "platform/UiPort.h"
#include "stencil/dialogs/PreviewDialogs.h"
#include "stencil/dialogs/ui/FootPrintLibraryWindowView.h"
#include "stencil/dialogs/ui/PasteShapePanelView.h"
#include "stencil/dialogs/ui/StepPageView.h"
#include "stencil/dialogs/ui/PasteFootPrintListView.h"
#include "stencil/dialogs/ui/PreviewDialogsView.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Widgets need the widgets application, made before any test environment makes a plainer one.
const bool g_app = [] {
    // Static because QApplication keeps referring to argc and argv for as long as it lives, well
    // after this lambda has returned.
    static int argc = 1;
    static char name[] = "stencildialogsui_tests";
    static char* argv[] = {name, nullptr};
    // The platform is read when the application is constructed, so it has to be set first.
    // Offscreen lets the widgets run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Deliberately not held by anything: the application stays until the process ends, so it
    // outlives every widget the tests make.
    new QApplication(argc, argv);
    return true;
}();

// Sets up a table with one footprint, SOIC10, that has ten pins in a row and one device. The tests
// pair a window model made by Model() with a view built on it.
class FootPrintWindowViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        // The order follows the dependencies: the aperture list is filled first, the layer table
        // is built on it, and only then is the table made the current one.
        m_apertures = std::make_unique<CApertureList>(false);
        m_apertures->AddMissingIntrinsics();
        m_apertures->InitDCodeZero();
        SetDesignApertureList(m_apertures.get());
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
        CColorTable& colours = ProgramColors();
        // Entry 1 is a pure red with its red part in the lowest byte. The test of the preview's
        // picture looks for just this colour.
        colours.entries[1] = {std::string("red"), true, 0x0000FF};
        const int pad = m_apertures->FindOrAddHidden(CApRectangle(20000, 10000), true, false);
        CFootPrint* fp = GetFootPrintLibrary(*m_table).NewFootPrint();
        std::vector<CPin> pins;
        // Pins 0 to 9 lie on one line at a pitch of 50000, so the last is at x = 450000. All of
        // them share one rectangular pad.
        for (int i = 0; i < 10; ++i) {
            CPin p;
            p.location = TPt<int>(i * 50000, 0);
            p.aperture = p.placedAperture = pad;
            p.mountType = PIN_MOUNT_SURFACE;
            pins.push_back(p);
        }
        fp->SetPins(std::move(pins));
        fp->Rename("SOIC10");
        fp->NewDevice("SOIC10-1");
    }
    void TearDown() override
    {
        // Taken down against the order of use: the window refers to the table, so it goes first,
        // and the global pointers to the table and the apertures are cleared before the objects
        // behind them are destroyed.
        m_window.reset();
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        SetDesignApertureList(nullptr);
        ResetSession();
        SetDesignLayers(nullptr);
    }
    CFootPrintLibraryWindow& Model(int page = kFootPrintPage)
    {
        // A second call replaces the window, so a reference from an earlier call, and any view
        // built on it, must not be used afterwards.
        m_window = std::make_unique<CFootPrintLibraryWindow>(*m_table, page);
        m_window->Open();
        return *m_window;
    }

    pxtest::TempFolder m_folder{"footprintwindowview"};
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
    std::unique_ptr<CFootPrintLibraryWindow> m_window;
};

TEST_F(FootPrintWindowViewTest, TitleTabsAndTreeComeFromTheModel)
{
    // Opened on the second page on purpose: the tab must follow the model at the start, and later
    // the model must follow the tab.
    CFootPrintLibraryWindow& model = Model(kSetPinsPage);
    CFootPrintLibraryWindowView view(model, nullptr);
    EXPECT_EQ(view.windowTitle().toStdString(), "Footprint Library");
    ASSERT_EQ(view.Tabs().count(), 2);
    EXPECT_EQ(view.Tabs().tabText(0).toStdString(), "Footprint");
    EXPECT_EQ(view.Tabs().tabText(1).toStdString(), "Set Pins");
    EXPECT_EQ(view.Tabs().currentIndex(), 1) << "opened on Set Pins";
    ASSERT_EQ(view.Tree().topLevelItemCount(), 1);
    EXPECT_EQ(view.Tree().topLevelItem(0)->text(0).toStdString(), "SOIC10");
    // The window is never shown in this test, so isVisible() would be false for everything.
    // isVisibleTo() tells whether the widget would appear along with its parent.
    EXPECT_FALSE(view.SelectAll().isVisibleTo(&view)) << "no Select All on Set Pins";
    view.Tabs().setCurrentIndex(0);
    EXPECT_EQ(model.CurrentPage(), kFootPrintPage);
    EXPECT_TRUE(view.SelectAll().isVisibleTo(&view));
}

TEST_F(FootPrintWindowViewTest, TheStencilModeShowsThePastePagesListInsteadOfTheTree)
{
    CFootPrintLibraryWindow& footprints = Model(kFootPrintPage);
    {
        // This view has a block of its own because the next call of Model() destroys the window it
        // is built on.
        CFootPrintLibraryWindowView view(footprints, nullptr);
        EXPECT_EQ(view.PasteList(), nullptr);
    }
    CFootPrintLibraryWindow& model = Model(kPastePage);
    CFootPrintLibraryWindowView view(model, nullptr);
    EXPECT_EQ(view.windowTitle().toStdString(), "Stencil Footprint/Shape Library");
    ASSERT_NE(view.PasteList(), nullptr);
    EXPECT_TRUE(view.PasteList()->isVisibleTo(&view));
    EXPECT_FALSE(view.Tree().isVisibleTo(&view));
    ASSERT_EQ(view.PasteList()->topLevelItemCount(), 1);
    // The only device shares the row of its footprint, in the second column, so the list has one
    // row and the header counts 1/1.
    EXPECT_EQ(view.PasteList()->topLevelItem(0)->text(0).toStdString(), "SOIC10");
    EXPECT_EQ(view.PasteList()->topLevelItem(0)->text(1).toStdString(), "SOIC10-1");
    EXPECT_EQ(view.PasteList()->headerItem()->text(0).toStdString(), "Footprint (1/1)");
    EXPECT_EQ(model.GetCurrentFootPrint(0)->name, "SOIC10");
    ASSERT_NE(view.SetByPitchButton(), nullptr);
    EXPECT_TRUE(view.SetByPitchButton()->isVisibleTo(&view));
    EXPECT_FALSE(view.SetByPitchButton()->isEnabled()) << "no shape set yet";
    // The Step page has a list of its own, with its own controls under it.
    view.Tabs().setCurrentIndex(1);
    EXPECT_EQ(model.CurrentPage(), kStepPage);
    EXPECT_FALSE(view.PasteList()->isVisibleTo(&view));
    ASSERT_NE(view.StepList(), nullptr);
    EXPECT_TRUE(view.StepList()->isVisibleTo(&view));
    ASSERT_EQ(view.StepList()->topLevelItemCount(), 1);
    EXPECT_EQ(view.StepList()->topLevelItem(0)->text(0).toStdString(), "SOIC10");
    EXPECT_EQ(view.StepList()->topLevelItem(0)->text(2).toStdString(), "10");
    EXPECT_EQ(model.StepPage()->CurrentFootPrint()->name, "SOIC10");
    EXPECT_FALSE(view.Tree().isVisibleTo(&view));
    ASSERT_NE(view.StepView(), nullptr);
    EXPECT_TRUE(view.StepView()->isVisibleTo(&view));
    EXPECT_FALSE(view.ShapePanel()->isVisibleTo(&view));
}

TEST_F(FootPrintWindowViewTest, SelectAllFollowsThePinSelection)
{
    CFootPrintLibraryWindow& model = Model();
    CFootPrintLibraryWindowView view(model, nullptr);
    CFootPrint* fp = model.GetCurrentFootPrint(0);
    ASSERT_NE(fp, nullptr);
    // Six of the ten pins are enough for the button to offer "Deselect All"; not all of them need
    // to be selected.
    for (int i = 0; i < 6; ++i)
        fp->pins[static_cast<size_t>(i)].SetSelected(true);
    // The pins were changed behind the view's back, so it is asked to catch up with the model.
    // After the click below no such call is needed.
    view.Follow();
    EXPECT_EQ(view.SelectAll().text().toStdString(), "Deselect All");
    view.SelectAll().click();
    EXPECT_EQ(fp->CountSelectedPins(), 0);
    EXPECT_EQ(view.SelectAll().text().toStdString(), "Select All");
}

TEST_F(FootPrintWindowViewTest, ToolButtonsAndEscape)
{
    CFootPrintLibraryWindow& model = Model();
    CFootPrintLibraryWindowView view(model, nullptr);
    view.Switch(4).click();  // measure point to point
    EXPECT_EQ(model.ToolMode(), kToolMeasure);
    EXPECT_TRUE(view.Switch(4).isChecked());
    EXPECT_EQ(view.Info().toPlainText().toStdString(), "Measure: enter base point...\n\n");
    // The key is sent straight to the window and handled before sendEvent returns, so the checks
    // can follow at once.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&view, &escape);
    EXPECT_EQ(model.ToolMode(), 0);
    EXPECT_FALSE(view.Switch(4).isChecked());
    EXPECT_EQ(view.result(), 0) << "the window stays open";
    view.Switch(1).click();
    EXPECT_TRUE(model.Annotate());
    // Cancel while a tool is on ends the tool and keeps the window; then it closes.
    int closed = 0;
    // QDialog emits rejected when it is really dismissed, so the counter tells a reject that only
    // ended a tool from one that closed the window.
    QObject::connect(&view, &QDialog::rejected, [&closed] { ++closed; });
    view.Switch(3).click();
    // The first reject is used up by the tool that is on, the second finds none and goes through.
    view.reject();
    EXPECT_EQ(model.ToolMode(), 0);
    EXPECT_EQ(closed, 0) << "the tool ended, the window stays";
    view.reject();
    EXPECT_EQ(closed, 1);
}

TEST_F(FootPrintWindowViewTest, EscapeInThePreviewStepsTheToolBack)
{
    CFootPrintLibraryWindow& model = Model();
    CFootPrintLibraryWindowView view(model, nullptr);
    view.Switch(4).click();
    // Two clicks fix the first and the second point of the measurement. Escape then goes to the
    // preview widget, not to the window, and takes back only the second point: the tool stays on
    // and the first point remains.
    model.Preview().LeftDown(TPt<int>(0, 0), CPoint(0, 0), 0);
    model.Preview().LeftDown(TPt<int>(1000, 0), CPoint(1, 0), 0);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&view.PreviewWidget(), &escape);
    EXPECT_EQ(model.ToolMode(), kToolMeasure) << "still measuring";
    EXPECT_FALSE(model.Preview().IsSecondPointFixed());
    EXPECT_TRUE(model.Preview().HasFirstPoint());
}

TEST_F(FootPrintWindowViewTest, ThePreviewShowsThePads)
{
    CFootPrintLibraryWindow& model = Model();
    // Colour 1 is the red entry made in SetUp. The preview is rebuilt after the change, before the
    // view takes its picture.
    model.Preview().SetColour(kPreviewElectrical, 1);
    model.Preview().Rebuild(true);
    CFootPrintLibraryWindowView view(model, nullptr);
    view.resize(900, 500);
    view.show();
    // Showing and resizing are carried out through events, so these are worked off before the
    // picture is fetched.
    QApplication::processEvents();
    const QImage picture = view.PreviewWidget().Picture();
    ASSERT_FALSE(picture.isNull());
    // Counts clearly red pixels by thresholds instead of one exact value, so that blended edges
    // don't matter. One such pixel is enough.
    int red = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            red += qRed(picture.pixel(x, y)) > 200 && qGreen(picture.pixel(x, y)) < 50 ? 1 : 0;
    EXPECT_GT(red, 0);
}

TEST_F(FootPrintWindowViewTest, PageButtonsFollowThePage)
{
    CFootPrintLibraryWindow& model = Model(kSetPinsPage);
    CFootPrintLibraryWindowView view(model, nullptr);
    EXPECT_TRUE(view.PageButton(5).isVisibleTo(&view)) << "Reverse";
    EXPECT_FALSE(view.PageButton(0).isVisibleTo(&view)) << "Add Device";
    view.PinSpin().setValue(3);
    EXPECT_EQ(model.SpinPin(), 3);
    // The spin box counts pins from 1 and the footprint from 0, so a value of 3 selects index 2.
    EXPECT_EQ(model.GetCurrentFootPrint(0)->FirstSelectedPin(), 2);
    view.PinName().setText(QStringLiteral("VCC"));
    // setText doesn't emit editingFinished, so the signal is sent by hand, as if the user had left
    // the field.
    emit view.PinName().editingFinished();
    EXPECT_EQ(model.GetCurrentFootPrint(0)->GetPinName(2), "VCC");
    view.PageButton(5).click();
    // Reversing ten pins sends index i to 9 - i, so the name given at index 2 is now found at
    // index 7.
    EXPECT_EQ(model.GetCurrentFootPrint(0)->GetPinName(7), "VCC") << "reversed";
    ASSERT_EQ(view.PinOrder().count(), 26);
    // Looked up by the code stored with the entry and not by its position, so the check doesn't
    // depend on how the 26 entries are arranged.
    view.PinOrder().setCurrentIndex(view.PinOrder().findData(19));
    EXPECT_EQ(PinOrderCode(model.Radios()), 19);
    view.Tabs().setCurrentIndex(0);
    EXPECT_TRUE(view.PageButton(0).isVisibleTo(&view));
    view.PageButton(0).click();  // Add Device on the selected footprint
    EXPECT_EQ(model.GetCurrentFootPrint(0)->CountDevices(), 2);
    EXPECT_EQ(view.PageButton(1).text().toStdString(), "Delete Device");
}

TEST_F(FootPrintWindowViewTest, ScrollBarsFollowTheZoomedView)
{
    CFootPrintLibraryWindow& model = Model();
    CFootPrintLibraryWindowView view(model, nullptr);
    view.Follow();
    EXPECT_EQ(view.ScrollBar(false).maximum(), view.ScrollBar(false).minimum()) << "fitted: nothing to scroll";
    const TRct<int> e = model.Preview().Extents();
    // Narrows the view to the left quarter of the extents at full height. For extents 400 wide a
    // page would be 100, and the bar starts at the left edge, so one page step must move the view
    // to the right.
    model.Preview().SetView(TRct<int>(e.x1, e.y1, e.x1 + (e.x2 - e.x1) / 4, e.y2));
    view.Follow();
    EXPECT_EQ(view.ScrollBar(false).minimum(), e.x1);
    EXPECT_EQ(view.ScrollBar(false).pageStep(), (e.x2 - e.x1) / 4);
    view.ScrollBar(false).triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_GT(model.Preview().View().x1, e.x1);
}

TEST_F(FootPrintWindowViewTest, LoadAndSaveButtonsOfTheFootPrintPage)
{
    CFootPrintLibraryWindow& model = Model();
    CFootPrintLibraryWindowView view(model, nullptr);
    EXPECT_TRUE(view.PageButton(6).isVisibleTo(&view));
    EXPECT_EQ(view.PageButton(6).text().toStdString(), "Load...");
    EXPECT_EQ(view.PageButton(7).text().toStdString(), "Save...");
    // The smallest size equals the size hint, so the window can't be shrunk until its buttons
    // overlap.
    EXPECT_EQ(view.minimumSize(), view.sizeHint()) << "no smaller than laid out";
    const std::string path = m_folder.Path() + "/saved.fpl";
    // The answer to the file question is laid ready before the click, since the click runs the
    // whole save before it returns. The same goes for the load below.
    HeadlessUiPort().PushFileAnswer(path);
    view.PageButton(7).click();
    // Read into a separate library, so the footprint found there can only have come from the file.
    CFootPrintLibrary back(m_table.get());
    ASSERT_TRUE(ReadFootPrintLibraryFile(back, path));
    ASSERT_NE(back.FindFootPrintByName("SOIC10"), nullptr);
    // Loading it back merges the same footprint: still one top-level row.
    HeadlessUiPort().PushFileAnswer(path);
    view.PageButton(6).click();
    EXPECT_EQ(view.Tree().topLevelItemCount(), 1);
    view.Tabs().setCurrentIndex(1);
    EXPECT_FALSE(view.PageButton(6).isVisibleTo(&view)) << "not on Set Pins";
    EXPECT_FALSE(view.PageButton(7).isVisibleTo(&view));
}

TEST_F(FootPrintWindowViewTest, TheColourWindowShowsNamedRowsAndPicksIntoTheEntries)
{
    FootPrintPreviewLegend legend{};
    // Only entries 1 and 4 of the legend have a name, so the table has two rows: row 0 stands for
    // entry 1 and row 1 for entry 4. A pick must therefore go through this mapping and not use the
    // row as the index.
    legend[1] = {std::string("Electrical"), 3};
    legend[4] = {std::string("HighLight"), 5};
    CPreviewColourDialog model(legend);
    CPreviewColourWindow window(model, nullptr);
    ASSERT_EQ(window.Table().rowCount(), 2);
    EXPECT_EQ(window.Table().item(1, 0)->text().toStdString(), "HighLight");
    EXPECT_EQ(window.Table().horizontalHeaderItem(0)->text().toStdString(), "Description");
    EXPECT_EQ(window.Table().horizontalHeaderItem(1)->text().toStdString(), "Color");
    EXPECT_EQ(window.minimumSize(), window.sizeHint()) << "no smaller than it opens";
    HeadlessUiPort().PushColorAnswer(7);
    window.PickRow(1);
    // The pick shows in the test's own legend at once, without the window being accepted.
    EXPECT_EQ(legend[4].colour, 7);
    // An empty answer stands for a cancelled picker and must leave the entry at 3, not set it to
    // some default.
    HeadlessUiPort().PushColorAnswer(std::nullopt);  // the picker cancelled
    window.PickRow(0);
    EXPECT_EQ(legend[1].colour, 3);
}

TEST_F(FootPrintWindowViewTest, TheNotesWindowHandsItsLinesToTheFootPrint)
{
    CFootPrint* fp = GetFootPrintLibrary(*m_table).footprints.front().get();
    CFootPrintNotesDialog model(*fp);
    CFootPrintNotesWindow window(model, nullptr);
    EXPECT_TRUE(window.Notes().toPlainText().isEmpty());
    EXPECT_EQ(window.windowTitle().toStdString(), "FootPrint Notes");
    EXPECT_EQ(window.minimumSize(), window.sizeHint());
    window.Notes().setPlainText(QStringLiteral("first\nsecond"));
    // Accepting is what passes the text on to the footprint; typing alone only changes the editor.
    window.accept();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    // The notes are stored with "\r\n" between lines while the editor works with "\n". The dialog
    // reopened below shows that the text is turned back and gains no extra lines.
    EXPECT_EQ(CFootPrintNotesDialog(*fp).text, "first\r\nsecond");
    // Made after the accept, so it reads the stored notes and shares nothing with the first dialog
    // but the footprint.
    CFootPrintNotesDialog again(*fp);
    CFootPrintNotesWindow reopened(again, nullptr);
    EXPECT_EQ(reopened.Notes().toPlainText().toStdString(), "first\nsecond");
}

}  // namespace
