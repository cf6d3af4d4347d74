// The Paste page's shape panel offscreen: the rows of a kind from the model, a typed value and a
// "Set Sizes By:" choice going to the shape, a refused column count with its old text back, the
// kind chooser, and the panel on the footprint window's Paste page. (The widgets application is
// made by footprint_window_view_test.cpp.)
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QTimer>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/PasteShapes.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "model/DesignLayers.h"
#include "platform/UiPort.h"
#include "stencil/ShapeSetDialogs.h"
#include "stencil/StencilShapeSet.h"
#include "stencil/dialogs/FootPrintLibraryWindow.h"
#include "stencil/dialogs/PasteShapePanel.h"
#include "stencil/dialogs/PastePinInfo.h"
#include "stencil/dialogs/PasteShapeSets.h"
#include "stencil/dialogs/ui/FootPrintLibraryWindowView.h"
#include "stencil/dialogs/ui/PasteShapePanelView.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Tests the shape panel's widgets on a small library built in memory. Make puts a shape of the
// wanted kind in a set and assigns it to two selected pads, Panel points a panel model at that
// footprint, and a view is then laid over the model. Edits made through the widgets are checked on
// the shape held in the library, so they have to pass through view and model to count. The last
// tests run modal windows, whose buttons are pressed by a callback queued before the window opens.
// The session's global pointers and design environment are set up before each test and put back
// afterwards.
class PastePanelViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        m_apertures = std::make_unique<CApertureList>(false);
        m_apertures->AddMissingIntrinsics();
        m_apertures->InitDCodeZero();
        SetDesignApertureList(m_apertures.get());
        // The layer table is built on a raw pointer to the aperture list, so the list has to
        // outlive it.
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
        HeadlessUiPort().Clear();
        ResetShapeQuestions();
        // Copied before the units below are changed, so that TearDown can put the old environment
        // back.
        m_env = GetDesignEnv();
        GetDesignEnv().Units = kUnitMillimetre;
        GetDesignEnv().ViewMetric = 1;
        // Four decimals is what makes a gap of 50000 read as "0.5000" in the gap window.
        GetDesignEnv().Precision = 4;
    }
    void TearDown() override
    {
        // The panel was built on the table's footprint library, so it goes before the table.
        m_panel.reset();
        GetDesignEnv() = m_env;
        // The global pointer is cleared before the table it points to is destroyed. The aperture
        // list is unhooked in the same way, ahead of its member's destruction.
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        SetDesignApertureList(nullptr);
        ResetShapeQuestions();
        HeadlessUiPort().Clear();
        ResetSession();
        SetDesignLayers(nullptr);
    }
    CFootPrintLibrary& Library() { return GetFootPrintLibrary(*m_table); }
    // Footprint "FP" of two pads carrying a shape of the kind, both selected.
    CFootPrint* Make(StencilShapeKind kind)
    {
        // A square of 100000 units, 1 mm at the scale the gap test shows (50000 is 0.5 mm). Both
        // pads share this one aperture number.
        const int pad = m_apertures->FindOrAddHidden(CApRectangle(100000, 100000), true, false);
        CFootPrint* fp = Library().NewFootPrint();
        std::vector<CPin> pins(2);
        for (int i = 0; i < 2; ++i) {
            pins[static_cast<size_t>(i)].location = TPt<int>(i * 300000, 0);
            pins[static_cast<size_t>(i)].aperture = pins[static_cast<size_t>(i)].placedAperture = pad;
            pins[static_cast<size_t>(i)].mountType = PIN_MOUNT_SURFACE;
        }
        fp->SetPins(std::move(pins));
        fp->Rename("FP");
        auto set = std::make_unique<CStencilShapeSet>("SET");
        auto shape = std::make_unique<CStencilShape>();
        shape->name = StringId("S");
        shape->SetKindDefaults(kind, true, true, true);
        // The set takes ownership of the shape, and the library then takes the set. The local
        // pointers are empty afterwards, so later code finds both by name.
        set->shapes.push_back(std::move(shape));
        Library().shapeSets.push_back(std::move(set));
        for (int i = 0; i < 2; ++i) {
            // The pin is given the names of set and shape, not pointers, so this comes after the
            // set has joined the library.
            SetFootPrintPinShape(*fp, i, StringId("SET"), StringId("S"));
            // Selection is set on the footprint's own pins, since the local vector was moved away.
            // It gives the panel pins to work on.
            fp->pins[static_cast<size_t>(i)].SetSelected(true);
        }
        return fp;
    }
    // Expects Make to have run, since the working set is named "SET". The working set is chosen
    // first, then the footprint, then the pin selection is read. The reference stays good until
    // the next call or TearDown.
    CPasteShapePanel& Panel(CFootPrint* fp)
    {
        m_panel = std::make_unique<CPasteShapePanel>(Library());
        m_panel->SetWorkingSet(StringId("SET"));
        m_panel->SetCurrent(fp, nullptr);
        m_panel->OnPinSelectionChanged();
        return *m_panel;
    }
    // Looks the shape up in the library on each call instead of asking the panel. Both lookups are
    // dereferenced directly, so Make must have run first.
    const CStencilShape& Stored()
    {
        return *FindShapeSet(Library().shapeSets, StringId("SET"))->FindShape(StringId("S"));
    }
    // setText does not raise editingFinished, so the signal is emitted by hand to stand for the
    // user leaving the field.
    static void Type(QLineEdit& edit, const char* text)
    {
        edit.setText(QString::fromLatin1(text));
        emit edit.editingFinished();
    }

    pxtest::TempFolder m_folder{"pastepanelview"};
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
    std::unique_ptr<CPasteShapePanel> m_panel;
    tagDESIGNENV m_env;
};

TEST_F(PastePanelViewTest, TheRowsOfAKindComeFromTheModel)
{
    CPasteShapePanel& panel = Panel(Make(kShapeMelf));
    CPasteShapePanelView view(panel, nullptr);
    EXPECT_EQ(view.RowLabel(0).text().toStdString(), "Increase/Decrease Height:");
    EXPECT_EQ(view.RowLabel(3).text().toStdString(), "Inset Width:");
    EXPECT_EQ(view.RowEdit(0).text().toStdString(), "-10.000");
    EXPECT_TRUE(view.RowEdit(0).isEnabled());
    EXPECT_EQ(view.KindChooser().currentText().toStdString(), "MELF");
    EXPECT_TRUE(view.KindChooser().isEnabled());
    EXPECT_EQ(view.ShapeChooser().currentText().toStdString(), "S (0)");
    // The two fixed entries <New> and <Copy>, followed by the one set Make added.
    ASSERT_EQ(view.ShapeSetChooser().count(), 3);
    EXPECT_EQ(view.ShapeSetChooser().itemText(0).toStdString(), "<New>");
    EXPECT_EQ(view.ShapeSetChooser().itemText(1).toStdString(), "<Copy>");
    EXPECT_EQ(view.ShapeSetChooser().currentText().toStdString(), "SET");
    EXPECT_TRUE(view.DeleteRenameButton().isEnabled());
    // The view is passed as parent and so owns the menu; no unique_ptr is needed.
    QMenu* load = view.BuildFileMenu(false, &view);
    ASSERT_EQ(load->actions().size(), 3);
    EXPECT_EQ(load->actions()[2]->text().toStdString(), "&Merge Footprint Library...");
    EXPECT_EQ(load->actions()[1]->text().toStdString(), "&Shape Set...");
    // The view is never shown, so isVisible would be false throughout. isVisibleTo asks whether
    // the widget would appear if its parent did.
    EXPECT_FALSE(view.Option(kOptComputeWidth).isVisibleTo(&view));
    EXPECT_TRUE(view.Option(kOptReverse).isVisibleTo(&view));
    EXPECT_FALSE(view.ComputeButton().isEnabled());
}

TEST_F(PastePanelViewTest, TypedValuesAndModesGoToTheShape)
{
    CPasteShapePanel& panel = Panel(Make(kShapeRectangle));
    CPasteShapePanelView view(panel, nullptr);
    int changes = 0;
    view.changed = [&changes] { ++changes; };
    Type(view.RowEdit(0), "-25");
    EXPECT_DOUBLE_EQ(Stored().Mod(kModHeight).percent, -25.0);
    // The typed "-25" comes back in the panel's own format, with three decimals.
    EXPECT_EQ(view.RowEdit(0).text().toStdString(), "-25.000");
    view.RowCombo(0).setCurrentIndex(3);
    // Setting the index in code does not raise activated, the signal for a user's choice, so it is
    // emitted here.
    emit view.RowCombo(0).activated(3);
    EXPECT_TRUE(Stored().useAreaPercentage);
    EXPECT_EQ(view.RowLabel(0).text().toStdString(), "Area Percentage:");
    EXPECT_EQ(view.RowEdit(0).text().toStdString(), "75");
    // Once the area percentage rules the size, the second row no longer takes input.
    EXPECT_FALSE(view.RowEdit(1).isEnabled());
    view.Option(kOptJustify).click();
    EXPECT_TRUE(Stored().useJustification);
    EXPECT_TRUE(view.ComputeButton().isEnabled());
    // One notice each for the typed height, the mode choice and the option click.
    EXPECT_EQ(changes, 3);
}

TEST_F(PastePanelViewTest, ARefusedColumnCountShowsItsOldText)
{
    CPasteShapePanel& panel = Panel(Make(kShapeFixedArray));
    CPasteShapePanelView view(panel, nullptr);
    EXPECT_TRUE(view.ColumnsEdit().isVisibleTo(&view));
    EXPECT_EQ(view.RowLabel(3).text().toStdString(), "Dots per:");
    Type(view.ColumnsEdit(), "0");
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, "Dots per column must be 1 or greater.");
    // The refused 0 never replaces the count, so the field goes back to the 4 the shape has by
    // default.
    EXPECT_EQ(view.ColumnsEdit().text().toStdString(), "4");
    Type(view.RowsEdit(), "6");
    EXPECT_EQ(Stored().rows, 6);
}

TEST_F(PastePanelViewTest, AnotherKindLaysThePanelOutAgain)
{
    CPasteShapePanel& panel = Panel(Make(kShapeRectangle));
    CPasteShapePanelView view(panel, nullptr);
    // The entry is found by its text, so the order of kinds in the chooser does not matter.
    // findText gives -1 when there is no match.
    const int item = view.KindChooser().findText(QStringLiteral("C-Notch"));
    ASSERT_GE(item, 0);
    view.KindChooser().setCurrentIndex(item);
    emit view.KindChooser().activated(item);
    EXPECT_EQ(Stored().kind, kShapeCNotch);
    EXPECT_TRUE(view.Option(kOptComputeWidth).isVisibleTo(&view));
    EXPECT_TRUE(view.Option(kOptComputeWidth).isChecked());
    EXPECT_FALSE(view.RowEdit(3).isVisibleTo(&view));
}

TEST_F(PastePanelViewTest, TheWindowsPastePageHoldsThePanel)
{
    CFootPrint* fp = Make(kShapeOblong);
    CFootPrintLibraryWindow model(*m_table, kPastePage);
    // The window has a panel of its own, so Panel is not used here. The footprint is named by
    // number before Open, and Follow then brings the view to the model's state.
    model.SetInitialFootPrint(fp->number);
    model.Open();
    CFootPrintLibraryWindowView view(model, nullptr);
    ASSERT_NE(view.ShapePanel(), nullptr);
    view.Follow();
    EXPECT_TRUE(view.ShapePanel()->isVisibleTo(&view));
    EXPECT_EQ(view.ShapePanel()->RowLabel(0).text().toStdString(), "Increase/Decrease Height:");
}

// The modal window open now, once the event loop runs.
void WhenModal(std::function<void(QDialog&)> act)
{
    // Call this before the blocking Run. The zero timer fires inside the dialog's own event loop,
    // when the dialog is the active modal widget. If none is open, act is simply not called.
    QTimer::singleShot(0, [act] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            act(*d);
    });
}

// The text must match exactly, including the & of a shortcut, as in "&Remove". Gives nullptr when
// no button matches.
QPushButton* ButtonOf(QDialog& d, const char* text)
{
    for (QPushButton* b : d.findChildren<QPushButton*>())
        if (b->text() == QString::fromLatin1(text))
            return b;
    return nullptr;
}

TEST_F(PastePanelViewTest, TheDeleteRenameWindowAppliesItsModelOnOkOnly)
{
    Make(kShapeRectangle);
    CQtPasteShapeSetup window(nullptr);
    {
        CStencilShapeSetupDialog model(Library().shapeSets);
        // The deletion is marked on the model before the window opens, so rejecting shows that a
        // mark alone leaves the library as it was.
        model.ToggleSetDeletion();
        WhenModal([](QDialog& d) { d.reject(); });
        EXPECT_FALSE(window.Run(model));
        EXPECT_EQ(Library().shapeSets.size(), 1u);
    }
    // A fresh model, without the mark from the rejected run. This time the mark is made through
    // the button.
    CStencilShapeSetupDialog model(Library().shapeSets);
    WhenModal([](QDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Stencil Shape Delete/Rename");
        QPushButton* mark = ButtonOf(d, "Delete Selected");
        ASSERT_NE(mark, nullptr);
        mark->click();
        EXPECT_EQ(mark->text().toStdString(), "Undelete Selected");
        ButtonOf(d, "OK")->click();
    });
    EXPECT_TRUE(window.Run(model));
    // "SET" was the library's single set, so applying the deletion leaves none.
    EXPECT_TRUE(Library().shapeSets.empty());
}

TEST_F(PastePanelViewTest, TheFixedGapWindowTakesALengthAndOffersRemoveForAnExistingGap)
{
    CQtPasteGapWindows windows(nullptr);
    int gap = 50000;
    WhenModal([](QDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Set Fixed Gap");
        // With false there is no gap yet, so there is nothing to remove. The second run passes
        // true and can end through this button.
        EXPECT_FALSE(ButtonOf(d, "&Remove")->isEnabled());
        QLineEdit* edit = d.findChild<QLineEdit*>();
        EXPECT_EQ(edit->text().toStdString(), "0.5000");
        edit->setText(QStringLiteral("0.25"));
        ButtonOf(d, "OK")->click();
    });
    EXPECT_EQ(windows.RunFixedGap(false, gap), kGapOk);
    // 0.25 mm at 100000 units per mm is 25000, written back through the reference.
    EXPECT_EQ(gap, 25000);
    WhenModal([](QDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Set New Fixed Gap");
        ButtonOf(d, "&Remove")->click();
    });
    EXPECT_EQ(windows.RunFixedGap(true, gap), kGapRemove);
    // Compute is pressed without touching a field, so both values must come back through the
    // window unchanged.
    int method = 2, spacing = 100000;
    WhenModal([](QDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Compute Justification");
        ButtonOf(d, "Compute")->click();
    });
    EXPECT_TRUE(windows.RunComputeJustification(method, spacing));
    EXPECT_EQ(method, 2);
    EXPECT_EQ(spacing, 100000);
}

}  // namespace
