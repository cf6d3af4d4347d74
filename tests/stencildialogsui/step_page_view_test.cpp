// The Step page's controls offscreen: the boxes and option states from the model, "Part Outline:"
// alone offering "Conform to Outline", a refused clearance with its old text back, and the page
// on the footprint window's Step tab. (The widgets application is made by
// footprint_window_view_test.cpp.)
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
#include <QHeaderView>
#include <QTest>
#include <QTreeWidget>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/PasteShapes.h"
#include "assembly/footprints/StepArea.h"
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
#include "stencil/dialogs/ui/PasteFootPrintListView.h"
#include "stencil/dialogs/ui/StepPageView.h"
#include "stencil/dialogs/StepPage.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"


namespace {

// Builds a one-table design per test: an aperture list, a layer table over it and the table's
// footprint library. The program reaches these through global pointers into the fixture's own
// objects, so TearDown has to unhook each one before the object behind it goes.
class StepPageViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        m_apertures = std::make_unique<CApertureList>(false);
        m_apertures->AddMissingIntrinsics();
        m_apertures->InitDCodeZero();
        // The session keeps a plain pointer here while the fixture owns the list, so the list must
        // outlive the registration; TearDown clears the pointer first.
        SetDesignApertureList(m_apertures.get());
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
        HeadlessUiPort().Clear();
        // The copy is taken before the unit settings below change, so TearDown can put back the
        // values that were in force. Millimetres and four decimals fix how the page formats and
        // reads its value boxes.
        m_env = GetDesignEnv();
        GetDesignEnv().Units = kUnitMillimetre;
        GetDesignEnv().ViewMetric = 1;
        GetDesignEnv().Precision = 4;
    }
    void TearDown() override
    {
        GetDesignEnv() = m_env;
        // The table is unregistered before it is destroyed, and destroyed while the aperture list
        // it was built on still exists. The other order would leave a dangling pointer in between.
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        SetDesignApertureList(nullptr);
        HeadlessUiPort().Clear();
        ResetSession();
        SetDesignLayers(nullptr);
    }
    CFootPrintLibrary& Library() { return GetFootPrintLibrary(*m_table); }
    // Footprint "FP" of two pads with shape "S" of set "SET".
    CFootPrint* Make()
    {
        // Coordinates run at 100000 units to the millimetre, so this is a 1 mm square pad. With
        // the pins 300000 apart below, 2 mm stays free between the two pads.
        const int pad = m_apertures->FindOrAddHidden(CApRectangle(100000, 100000), true, false);
        CFootPrint* fp = Library().NewFootPrint();
        std::vector<CPin> pins(2);
        for (int i = 0; i < 2; ++i) {
            pins[static_cast<size_t>(i)].location = TPt<int>(i * 300000, 0);
            // Both aperture fields get the same index, so the pad as defined and the pad as placed
            // agree.
            pins[static_cast<size_t>(i)].aperture = pins[static_cast<size_t>(i)].placedAperture = pad;
            pins[static_cast<size_t>(i)].mountType = PIN_MOUNT_SURFACE;
        }
        fp->SetPins(std::move(pins));
        fp->Rename("FP");
        // The set goes into the library before the pins refer to it, because the pins are tied to
        // the shape by the names "SET" and "S" and not by a pointer.
        auto set = std::make_unique<CStencilShapeSet>("SET");
        auto shape = std::make_unique<CStencilShape>();
        shape->name = StringId("S");
        shape->SetKindDefaults(kShapeRectangle, true, true, true);
        set->shapes.push_back(std::move(shape));
        Library().shapeSets.push_back(std::move(set));
        for (int i = 0; i < 2; ++i)
            SetFootPrintPinShape(*fp, i, StringId("SET"), StringId("S"));
        return fp;
    }

    pxtest::TempFolder m_folder{"steppageview"};
    // Members are destroyed in reverse order, so declaring the list before the table keeps the
    // list alive longer even if TearDown did not get to run its resets.
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
    tagDESIGNENV m_env;
};

TEST_F(StepPageViewTest, TheControlsShowTheModelAndForwardTheUser)
{
    CFootPrint* fp = Make();
    CStepPage page(*m_table, Library());
    // The model is filled and given its footprint before the view exists; the view has to pick up
    // this state in its constructor, as nothing asks it to refresh before the first checks.
    page.FillShapeSets();
    page.MakeFootPrintCurrent(fp);
    CStepPageView view(page, nullptr);
    ASSERT_EQ(view.ShapeSetBox().count(), 1);
    EXPECT_EQ(view.ShapeSetBox().itemText(0).toStdString(), "SET");
    EXPECT_TRUE(view.Option(kStepOptPaste).isChecked());
    EXPECT_TRUE(view.Option(kStepOptPaste).isEnabled());
    EXPECT_EQ(view.Option(kStepOptOutline).toolTip().toStdString(),
              "Generate step area clearance from part outline pads");
    EXPECT_TRUE(view.ApplyButton().isEnabled());
    EXPECT_FALSE(view.DeleteButton().isEnabled());

    // setChecked emits toggled when the state changes, which is how these lines act as the user.
    // With paste off and outline on, Conform becomes available and PinSteps does not.
    view.Option(kStepOptPaste).setChecked(false);
    view.Option(kStepOptOutline).setChecked(true);
    EXPECT_TRUE(view.Conform().isEnabled());
    EXPECT_FALSE(view.PinSteps().isEnabled());
    view.Option(kStepOptRound).setChecked(true);
    // The radius text is kept so that the round trip can be checked: Conform blanks and disables
    // the rounding option, and clearing Conform must bring back the same text, not a default.
    const QString radius = view.Value(kStepOptRound).text();
    view.Conform().setChecked(true);
    EXPECT_EQ(view.Value(kStepOptRound).text().toStdString(), "");
    EXPECT_FALSE(view.Option(kStepOptRound).isEnabled());
    view.Conform().setChecked(false);
    EXPECT_EQ(view.Value(kStepOptRound).text(), radius);

    const QString before = view.Value(kStepOptOutline).text();
    // setText does not emit editingFinished, so the next line emits it by hand to stand for the
    // user leaving the box.
    view.Value(kStepOptOutline).setText(QStringLiteral("0"));
    emit view.Value(kStepOptOutline).editingFinished();
    EXPECT_EQ(view.Value(kStepOptOutline).text(), before);
    // The count is asserted first because the next line indexes the list. As messages have been
    // collected since SetUp cleared them, exactly one also shows that none of the toggles above
    // raised a box.
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, "Value must be greater than 0.");
}

TEST_F(StepPageViewTest, TheWindowShowsThePageOnItsStepTab)
{
    CFootPrint* fp = Make();
    CFootPrintLibraryWindow model(*m_table, kStepPage);
    // The start footprint is named by its number before Open, and the view is built on the opened
    // model.
    model.SetInitialFootPrint(fp->number);
    model.Open();
    CFootPrintLibraryWindowView view(model, nullptr);
    ASSERT_NE(view.StepView(), nullptr);
    view.Follow();
    // The window is never shown, so isVisible would be false for every child. isVisibleTo asks
    // whether the child would appear if the window did, which tells the tabs apart.
    EXPECT_TRUE(view.StepView()->isVisibleTo(&view));
    EXPECT_FALSE(view.ShapePanel()->isVisibleTo(&view));
    EXPECT_FALSE(view.PasteList()->isVisibleTo(&view));
    ASSERT_NE(view.StepList(), nullptr);
    EXPECT_TRUE(view.StepList()->isVisibleTo(&view));
    EXPECT_EQ(view.StepView()->ShapeSetBox().count(), 1);
    EXPECT_EQ(view.StepView()->ImportButton().toolTip().toStdString(),
              "Import step areas associated with a part instance");
}

TEST_F(StepPageViewTest, TheStepListSortsApartSelectsSeveralRowsAndRenamesInPlace)
{
    CFootPrint* fp = Make();
    CFootPrint* other = Library().NewFootPrint();
    other->Rename("AB");
    // Step data is attached before the window model is made, since the window edits its own copy
    // of the library and would not see a later change.
    FindStepData(fp->stepData, StringId("SET"), true);
    // The sort order is static and shared by all lists in the process. Resetting it here makes the
    // expected row order independent of earlier tests, and the reset at the end does the same for
    // later ones.
    CPasteFootPrintList::ResetSort();
    CFootPrintLibraryWindow model(*m_table, kStepPage);
    model.Open();
    CFootPrintLibraryWindowView view(model, nullptr);
    view.Follow();
    CPasteFootPrintListView& list = *view.StepList();
    CStepPage& page = *model.StepPage();
    ASSERT_EQ(list.topLevelItemCount(), 2);
    EXPECT_EQ(list.topLevelItem(0)->text(0).toStdString(), "AB");
    // A header click sorts this list only.
    emit list.header()->sectionClicked(0);
    // The list starts ascending, AB then FP. A click on the column already sorted by turns it
    // round, so FP comes first from here on.
    EXPECT_EQ(list.topLevelItem(0)->text(0).toStdString(), "FP");
    EXPECT_TRUE(CPasteFootPrintList::SortDescending(PasteListKind::Step));
    EXPECT_FALSE(CPasteFootPrintList::SortDescending());
    // The step filters head the pop-up menu.
    std::unique_ptr<QMenu> menu(list.BuildListMenu(0, nullptr));
    ASSERT_FALSE(menu->actions().isEmpty());
    EXPECT_EQ(menu->actions()[0]->text().toStdString(), "Only list footprints without steps");
    // The command is a toggle: the first run cuts the list from two rows to one, the second brings
    // both back.
    list.RunCommand(40009, 0, false);
    ASSERT_EQ(list.topLevelItemCount(), 1);
    // The current footprint is looked up in the window's working copy; the pointer fp belongs to
    // the library and would not compare equal.
    EXPECT_EQ(page.CurrentFootPrint(), model.Working().FindFootPrintByName("FP"));
    list.RunCommand(40009, 0, false);
    ASSERT_EQ(list.topLevelItemCount(), 2);
    // Ctrl-click a second row: busy, the last row current.
    // Points in the Footprint cells.
    auto cell = [&list](int row) {
        // Both coordinates are relative to the viewport, which is also where the presses are sent;
        // 5 pixels in from the left edge stays inside column 0.
        const QRect r = list.visualItemRect(list.topLevelItem(row));
        return QPoint(list.header()->sectionViewportPosition(0) + 5, r.center().y());
    };
    const QPoint second = cell(1);
    const QPoint first = cell(0);
    // The braces make a one-element list holding row 0. That row must already be selected, or the
    // Ctrl-click on row 1 could not give two.
    ASSERT_EQ(list.Selection().SelectedRows(), std::vector<size_t>{0});
    QTest::mousePress(list.viewport(), Qt::LeftButton, Qt::ControlModifier, second);
    EXPECT_EQ(list.Selection().SelectedRows().size(), 2u);
    EXPECT_TRUE(page.IsBusy());
    EXPECT_TRUE(model.IsPageBusy(0));
    // A plain click selects one row; a click on its Footprint cell renames in place, and OK
    // while the rename runs only ends it.
    QTest::mousePress(list.viewport(), Qt::LeftButton, Qt::NoModifier, first);
    EXPECT_FALSE(page.IsBusy());
    // The same press means different things by state: the one before reduced the selection to this
    // row, and this one, on a row already selected alone, opens the editor.
    QTest::mousePress(list.viewport(), Qt::LeftButton, Qt::NoModifier, first);
    ASSERT_TRUE(list.Renaming());
    EXPECT_TRUE(page.Renaming());
    EXPECT_FALSE(model.Ok());
    list.RenameEdit()->setText(QStringLiteral("FP2"));
    QTest::keyClick(list.RenameEdit(), Qt::Key_Return);
    EXPECT_FALSE(list.Renaming());
    EXPECT_FALSE(page.Renaming());
    EXPECT_NE(model.Working().FindFootPrintByName("FP2"), nullptr);
    EXPECT_EQ(Library().FindFootPrintByName("FP2"), nullptr) << "only the window's copy until OK";
    // Escape keeps the old name.
    const QPoint top = cell(0);
    QTest::mousePress(list.viewport(), Qt::LeftButton, Qt::NoModifier, top);
    // If the row is still the selected one, the first press already opens the editor; otherwise it
    // just selects and a second press is needed.
    if (!list.Renaming())
        QTest::mousePress(list.viewport(), Qt::LeftButton, Qt::NoModifier, top);
    EXPECT_TRUE(list.Renaming());
    // The check above does not stop the test, so the editor is touched only if it exists and the
    // sort reset at the end is still reached.
    if (list.Renaming()) {
        // The name is read from the editor, so the check holds for whichever footprint is in the
        // top row.
        const std::string before = list.RenameEdit()->text().toStdString();
        list.RenameEdit()->setText(QStringLiteral("ZZ"));
        QTest::keyClick(list.RenameEdit(), Qt::Key_Escape);
        EXPECT_FALSE(list.Renaming());
        EXPECT_EQ(model.Working().FindFootPrintByName("ZZ"), nullptr);
        EXPECT_NE(model.Working().FindFootPrintByName(before), nullptr);
    }
    CPasteFootPrintList::ResetSort();
}

}  // namespace
