// The query dialogs' windows and "Choose Selection" on the offscreen platform: each shows its model,
// hands its buttons back to it, and keeps its place in the settings.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "commands/edit/ApertureSelect.h"
#include "commands/edit/SelectionPick.h"
#include "commands/edit/TickList.h"
#include "commands/edit/ui/ApertureSelectWindow.h"
#include "commands/edit/ui/SelectionPickWindow.h"
#include "commands/edit/ui/TickListWindow.h"
#include "editui/OffscreenApplication.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NcTools.h"
#include "model/Browse.h"
#include "model/DesignLayers.h"
#include "nc/tools/NCToolTable.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "view/QueryDialogs.h"
#include "view/ui/ItemIcons.h"
#include "view/ui/LayerTypeIcons.h"
#include "view/ui/QueryDialogViews.h"

namespace {

// GoogleTest builds a new fixture object for each test, so m_folder is already constructed when
// SetUp hands it to the clean session.
class QueryDialogViewsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs an application object before the first widget is constructed, so this runs
        // ahead of the windows built in the test bodies.
        EnsureOffscreenApplication();
        pxtest::StartCleanSession(m_folder);
    }
    pxtest::TempFolder m_folder{"querydialogs"};
};

}  // namespace

TEST_F(QueryDialogViewsTest, QueryNetShowsItsModelAndHandsTheButtonsBack)
{
    CQueryNetDialog model;
    int closed = 0;
    // The closer only counts. It does not destroy the window, so one view can go through several
    // ways of closing and the total can be checked at the end.
    model.SetCloser([&] { ++closed; });
    model.SetSearch("GND");
    model.SetStatus("Pads: 1, Segs: 0");
    CQueryNetView view(model);
    // The search text and the status were set before the view existed, so these checks show that
    // the constructor takes over the model's present state.
    EXPECT_EQ(view.SearchEdit()->text(), "GND");
    EXPECT_EQ(view.StatusLabel()->text(), "Pads: 1, Segs: 0");
    EXPECT_TRUE(view.NetNameButton()->isChecked());
    EXPECT_TRUE(view.AddUserDataButton()->isEnabled());
    EXPECT_EQ(view.SearchEdit()->maxLength(), 255);

    // The model's changes show at once; the window's edits reach the model.
    view.UserDataButton()->setChecked(true);
    // Switching the mode to user data also turns off the Add User Data button, which was enabled
    // while the net name mode was checked.
    EXPECT_EQ(model.Mode(), NetSearchMode::UserData);
    EXPECT_FALSE(view.AddUserDataButton()->isEnabled());
    model.SetStatus("Pads: 2, Segs: 3");
    EXPECT_EQ(view.StatusLabel()->text(), "Pads: 2, Segs: 3");
    // QLineEdit sends textEdited for typing but not for setText, so the test emits the signal
    // itself in place of a user. This does not change the text shown in the edit, only what the
    // model is told.
    emit view.SearchEdit()->textEdited(QStringLiteral("VCC"));
    EXPECT_EQ(model.Search(), "VCC");
    view.ZoomBox()->setChecked(false);
    // The zoom box writes through to the design environment, which is shared state outside the
    // model. Off is stored as 0.
    EXPECT_EQ(GetDesignEnv().ZoomToNet, 0);

    // Find with an empty text: the warning, nothing else.
    emit view.SearchEdit()->textEdited(QString());
    // The message list may hold entries from earlier steps, so its size is taken first and the
    // check asks for exactly one more.
    const size_t boxes = HeadlessUiPort().Messages().size();
    view.FindButton()->click();
    // This is an ASSERT because the next line calls back(), which needs a list that is not empty.
    ASSERT_EQ(HeadlessUiPort().Messages().size(), boxes + 1);
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "You must enter a search string.");

    // Close, Escape and the close box all end the command.
    view.CloseButton()->click();
    // QDialog runs reject for Escape, so calling it stands for the key. The close event is sent
    // directly and handled before the count is read. Click, reject and close event each call the
    // closer once, which gives 3.
    view.reject();
    QCloseEvent close;
    QApplication::sendEvent(&view, &close);
    EXPECT_EQ(closed, 3);

    // Let go: the position is saved and the model is no longer told.
    view.move(30, 40);
    // Detach stores the position the window has at that moment, so the move has to come before it.
    view.Detach();
    EXPECT_EQ(model.StoredPosition(), std::make_pair(view.pos().x(), view.pos().y()));
    // The cut works in both directions: the new status does not reach the label, and the Close
    // click does not reach the closer, so the count stays at 3.
    model.SetStatus("later");
    EXPECT_EQ(view.StatusLabel()->text(), "Pads: 2, Segs: 3");
    view.CloseButton()->click();
    EXPECT_EQ(closed, 3);
}

TEST_F(QueryDialogViewsTest, QueryNetReopensWhereItWasLeft)
{
    // The position is stored as two numbers with a blank between them. The view reads it while it
    // is constructed, so the key must be written first.
    ProfilePutString("Settings", "QueryNetPos", "120 80");
    CQueryNetDialog model;
    CQueryNetView view(model);
    EXPECT_EQ(view.pos(), QPoint(120, 80));
    // The second number cannot be read. A reader that took it for 0 would put the window at (12,
    // 0), and the check below rules that out.
    ProfilePutString("Settings", "QueryNetPos", "12 x");
    CQueryNetView other(model);
    EXPECT_NE(other.pos(), QPoint(12, 0));
}

TEST_F(QueryDialogViewsTest, QueryUserDataShowsItsStatusAndEndsByItsClose)
{
    CQueryUserDataDialog model;
    int closed = 0;
    model.SetCloser([&] { ++closed; });
    CQueryUserDataView view(model);
    // This status is set after the window was built, so the label can show it only if the view
    // follows the model's changes.
    model.SetStatus("Pads: 1, Segs: 1");
    EXPECT_EQ(view.StatusLabel()->text(), "Pads: 1, Segs: 1");
    emit view.SearchEdit()->textEdited(QStringLiteral("R1"));
    EXPECT_EQ(model.Search(), "R1");
    view.CloseButton()->click();
    EXPECT_EQ(closed, 1);
}

TEST_F(QueryDialogViewsTest, ExtentsWindowSavesItsPlacementAndColumnsOnClose)
{
    CQueryExtentsDialog model;
    CQueryExtentsView view(model);
    // The later checks depend on five columns: header index 4 is the last one, and the stored list
    // holds one width for each column.
    ASSERT_EQ(view.List()->columnCount(), 5);
    EXPECT_EQ(view.List()->headerItem()->text(4), "Max Y");
    EXPECT_TRUE(view.TrueSizeBox()->isChecked());
    EXPECT_FALSE(view.VirtualBox()->isEnabled());
    view.List()->setColumnWidth(0, 77);
    // Accepting stores the column widths and the window's rectangle. Both are read back below
    // through static functions of the model class, so the values come from storage and not from
    // the open window.
    view.accept();
    const auto widths = CQueryExtentsDialog::StoredColumnWidths();
    ASSERT_TRUE(widths);
    ASSERT_EQ(widths->size(), 5u);
    EXPECT_EQ((*widths)[0], 77);
    ASSERT_TRUE(CQueryExtentsDialog::StoredRect());

    // The stored widths come back.
    CQueryExtentsView again(model);
    // The new window shares the model with the first one but has a list of its own, so a width of
    // 77 here must have come from the stored widths.
    EXPECT_EQ(again.List()->columnWidth(0), 77);
}

TEST_F(QueryDialogViewsTest, ExtentsRowsShowTheirLayerTypesIcon)
{
    CApertureList apertures(false);
    apertures.SetShape(10, ApShapeRound, 25400, 25400, 0, 0);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    // The layers are reached through these two global pointers, so both are set before Fill
    // collects the rows and the view looks up their icons.
    SetDesignLayers(&LayerTableDesignLayers());
    SetCurrentLayerTable(&design);
    // Layer 1 gets a type other than the one expected for the overall row, and one flash so that
    // it has an extent to show.
    CLayer* bottom = design.GetLayer(1);
    bottom->Type = LT_BOTTOM;
    ASSERT_TRUE(bottom->AddFlash({0, 0}, 10, 0, 0, 0, false));
    CQueryExtentsDialog model;
    model.Fill();
    CQueryExtentsView view(model);
    // The pointers are taken back before the local table goes out of scope, and before an ASSERT
    // below can return early. The rows already hold their icons, so the checks no longer need the
    // table.
    SetCurrentLayerTable(nullptr);
    SetDesignLayers(nullptr);
    // Row 0 is the layer with the flash and row 1 sums up the whole design, which makes 1 + 1 = 2
    // rows.
    ASSERT_EQ(view.List()->topLevelItemCount(), 2);
    // QIcon has no comparison operator, so both sides are rendered at 16 by 16 and compared as
    // images, pixel by pixel.
    const auto picture = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage(); };
    const QImage layer = picture(view.List()->topLevelItem(0)->icon(0));
    const QImage overall = picture(view.List()->topLevelItem(1)->icon(0));
    EXPECT_FALSE(layer.isNull());
    EXPECT_EQ(layer, picture(LayerTypeIcon(LayerTypeIconIndex(LT_BOTTOM))));
    EXPECT_EQ(overall, picture(LayerTypeIcon(kRasterPointIcon)));
    // The two comparisons above would also pass if the lookup gave the same picture for each
    // index. This check excludes that.
    EXPECT_NE(layer, overall);
}

TEST_F(QueryDialogViewsTest, ChooseSelectionRefusesOkWithoutARowAndKeepsItsPlace)
{
    // Two default items are enough here: the list still shows a row for each of them, and row 0 is
    // the pick at the start.
    CDbSelectedList none(2);
    CSelectionPickModel model(none);
    CSelectionPickWindow window(model);
    ASSERT_EQ(window.List()->topLevelItemCount(), 2);
    EXPECT_EQ(window.windowTitle(), "Choose Selection");
    EXPECT_EQ(model.PickedIndex(), 0);
    window.List()->setCurrentItem(window.List()->topLevelItem(1));
    EXPECT_EQ(model.PickedIndex(), 1);
    // In Qt clearSelection leaves the current item where it is. A pick of -1 therefore shows that
    // the model follows the selection and not the current item.
    window.List()->clearSelection();
    EXPECT_EQ(model.PickedIndex(), -1);
    const size_t boxes = HeadlessUiPort().Messages().size();
    window.accept();
    ASSERT_EQ(HeadlessUiPort().Messages().size(), boxes + 1);
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "Please select an item first.");
    // A dialog that has not been accepted reports 0, so the refused OK has left the result
    // untouched.
    EXPECT_EQ(window.result(), 0);

    // A stored place with width and height 0 moves the window and keeps its size.
    window.reject();
    // Leaving by reject stores the columns too. The stored text ends with a blank after its last
    // entry, which is part of the format.
    EXPECT_EQ(ProfileGetString("Settings", "SelectionPick Columns").back(), ' ');
    ProfilePutString("Settings", "SelectionPickPos", "15 25 0 0");
    CSelectionPickModel second(none);
    // A temporary window supplies the size to compare with. It is built from the same model and
    // the same stored place as the one below.
    const QSize natural = CSelectionPickWindow(second).size();
    CSelectionPickWindow placed(second);
    EXPECT_EQ(placed.pos(), QPoint(15, 25));
    EXPECT_EQ(placed.size(), natural);
}

TEST_F(QueryDialogViewsTest, ChooseSelectionShowsEachRowsIcon)
{
    CApertureList apertures(false);
    apertures.SetShape(10, ApShapeRound, 25400, 25400, 0, 0);
    // The second size is three times the first (30000 against 10000), so the row of D11 gets the
    // tall rectangle picture.
    apertures.SetShape(11, ApShapeRectangle, 10000, 30000, 0, 0);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    CLayer* copper = design.GetLayer(0);
    ASSERT_TRUE(copper->AddFlash({0, 0}, 10, 0, 0, 0, false));
    ASSERT_TRUE(copper->AddFlash({0, 0}, 11, 0, 0, 0, false));
    CLayer* drills = design.GetLayer(1);
    drills->Type = LT_NC;
    ASSERT_TRUE(drills->AddDrill({0, 0}, 1, 0, 0, 0, 0, false));
    // A candidate refers to its item by slot: GetItem gives the item, its store index leads to the
    // slot. The two flashes and the drill become rows 0, 1 and 2 in this order.
    CDbSelectedList candidates{CDbSelectedItem{0, copper->GetSlot(copper->GetItem(0)->GetStoreIndex())},
                               CDbSelectedItem{0, copper->GetSlot(copper->GetItem(1)->GetStoreIndex())},
                               CDbSelectedItem{0, drills->GetSlot(drills->GetItem(0)->GetStoreIndex())}};
    SetDesignLayers(&LayerTableDesignLayers());
    CSelectionPickModel model(candidates);
    CSelectionPickWindow window(model);
    // The layers are needed only while the model and the window are built. After that the rows
    // keep their own texts and icons, so the pointer can be cleared before the first ASSERT that
    // might return.
    SetDesignLayers(nullptr);
    ASSERT_EQ(window.List()->topLevelItemCount(), 3);
    // The row text opens with the D-code, a colon and a blank, which are the five characters
    // compared here.
    EXPECT_EQ(window.List()->topLevelItem(1)->text(0).left(5), "D11: ");
    const auto picture = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage(); };
    const QImage round = picture(window.List()->topLevelItem(0)->icon(0));
    EXPECT_FALSE(round.isNull());
    EXPECT_EQ(round, picture(ApertureShapeIcon(ApertureShapeIconIndex(ApShapeRound))));
    EXPECT_EQ(picture(window.List()->topLevelItem(1)->icon(0)), picture(ApertureShapeIcon(kTallRectangleIcon)));
    EXPECT_EQ(picture(window.List()->topLevelItem(2)->icon(0)), picture(NcToolIcon(0)));
    EXPECT_NE(round, picture(NcToolIcon(0)));
    // Only the first column carries an icon.
    EXPECT_TRUE(window.List()->topLevelItem(0)->icon(1).isNull());

    // Rows of no kind of their own show none.
    CDbSelectedList none(1);
    CSelectionPickModel empty(none);
    CSelectionPickWindow blank(empty);
    ASSERT_EQ(blank.List()->topLevelItemCount(), 1);
    EXPECT_TRUE(blank.List()->topLevelItem(0)->icon(0).isNull());
}

TEST_F(QueryDialogViewsTest, ApertureWindowFlipsARowsTickByItsClickAndOkWritesTheFlags)
{
    CApertureList apertures(false);
    apertures.SetShape(10, ApShapeRound, 25400, 25400, 0, 0);
    apertures.SetShape(11, ApShapeRound, 50800, 50800, 0, 0);
    CLayerTable design(&apertures);
    design.Reset(0);
    // There is one flag for each D-code, indexed by the code itself. Only D10 starts out ticked.
    std::vector<int> flags(kFilterDCodes, 0);
    flags[10] = 1;
    // The model writes its result into flags when the window is accepted, so the vector has to
    // outlive both.
    CApSelectModel model(flags, true, &design);
    CApSelectWindow window(model);
    EXPECT_EQ(window.windowTitle(), "Select Apertures");
    ASSERT_EQ(window.List()->topLevelItemCount(), 2);
    EXPECT_EQ(window.List()->topLevelItem(0)->checkState(0), Qt::Checked);
    // One ticked row is enough for the button to offer un-selecting: D10 is ticked here and D11 is
    // not.
    EXPECT_EQ(window.AllButton()->text(), "Un-Select All");
    window.Click(window.List()->topLevelItem(1));
    EXPECT_EQ(window.List()->topLevelItem(1)->checkState(0), Qt::Checked);
    // Both rows are ticked by now, so the button clears both and its text changes to the opposite
    // offer.
    window.AllButton()->click();
    EXPECT_EQ(window.AllButton()->text(), "Select All");
    EXPECT_EQ(window.List()->topLevelItem(0)->checkState(0), Qt::Unchecked);
    window.Click(window.List()->topLevelItem(0));
    window.accept();
    EXPECT_EQ(flags[10], 1);
    EXPECT_EQ(flags[11], 0);
    // D12 has no aperture and so no row in the list, yet accepting turns its flag from 0 to 1. D10
    // and D11 take the ticks of their rows.
    EXPECT_EQ(flags[12], 1);
}

TEST_F(QueryDialogViewsTest, ApertureWindowShowsEachRowsShapeOrToolIcon)
{
    // Installs the tool library for the length of the test. The destructor clears the global
    // pointer on each way out, a failed ASSERT included, and its body runs before the library
    // member is destroyed. Being declared first, the object outlives the table, the models and the
    // windows.
    struct NcToolsInstalled {
        CNcToolLibrary library;
        NcToolsInstalled() { SetNcTools(&library); }
        ~NcToolsInstalled() { SetNcTools(nullptr); }
    } ncTools;
    CApertureList apertures(false);
    apertures.SetShape(10, ApShapeRound, 25400, 25400, 0, 0);
    apertures.SetShape(11, ApShapeSquare, 50800, 50800, 0, 0);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    std::vector<int> flags(kFilterDCodes, 0);
    CApSelectModel model(flags, true, &design);
    CApSelectWindow window(model);
    ASSERT_EQ(window.List()->topLevelItemCount(), 2);
    const auto picture = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage(); };
    const QImage round = picture(window.List()->topLevelItem(0)->icon(0));
    EXPECT_FALSE(round.isNull());
    EXPECT_EQ(round, picture(ApertureShapeIcon(ApertureShapeIconIndex(ApShapeRound))));
    EXPECT_EQ(picture(window.List()->topLevelItem(1)->icon(0)),
              picture(ApertureShapeIcon(ApertureShapeIconIndex(ApShapeSquare))));
    EXPECT_NE(round, picture(window.List()->topLevelItem(1)->icon(0)));

    // The tool side is set up in full before its model: a table with one tool, given to layer 0,
    // and layer 0 made the active one. With false as its second argument the model then lists
    // tools instead of apertures, here one row.
    CNCToolTable* tools = design.NewNCToolTable("Drill", 0);
    tools->AddSimpleTool(1, 0, 25400, 0, 0);
    design.GetLayer(0)->SetNCToolTable(tools);
    GetDesignEnv().ActiveLayer = 0;
    std::vector<int> toolFlags(2, 0);
    CApSelectModel toolModel(toolFlags, false, &design);
    CApSelectWindow toolWindow(toolModel);
    ASSERT_EQ(toolWindow.List()->topLevelItemCount(), 1);
    EXPECT_EQ(picture(toolWindow.List()->topLevelItem(0)->icon(0)), picture(NcToolIcon(0)));
}

TEST_F(QueryDialogViewsTest, PrintColumnsWindowShowsTicksAndStaysOpenWithoutOne)
{
    std::vector<bool> flags{true, false};
    CSelectPrintColumnModel model("Select Columns to Print", {"Ref", "Side"}, flags);
    CSelectPrintColumnWindow window(model);
    ASSERT_EQ(window.List()->topLevelItemCount(), 2);
    EXPECT_EQ(window.List()->topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(window.AllButton()->text(), "Un-Select All");
    window.AllButton()->click();
    EXPECT_EQ(window.List()->topLevelItem(0)->checkState(0), Qt::Unchecked);
    // No column is ticked any more, so accept returns without finishing the dialog. The result
    // stays 0 and flags keeps its old values, which shows that ticks are written back only by an
    // accept that goes through.
    window.accept();
    EXPECT_EQ(window.result(), 0);
    EXPECT_EQ(flags, (std::vector<bool>{true, false}));
    window.Click(window.List()->topLevelItem(1));
    window.accept();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(flags, (std::vector<bool>{false, true}));
}

TEST_F(QueryDialogViewsTest, FootprintsWindowShowsNamesPinsAndThePartIconAndSortsByItsHeader)
{
    // The entries are name, pin count and selected. The one with more pins comes first, so sorting
    // by pins has to swap the rows.
    std::vector<tagFOOTPRINTCHOICE> footprints{{"soic8", 8, true}, {"r0603", 2, false}};
    CSelectFootPrintsModel model(footprints);
    CSelectFootPrintsWindow window(model);
    EXPECT_EQ(window.windowTitle(), "Select Footprints");
    ASSERT_EQ(window.List()->topLevelItemCount(), 2);
    EXPECT_EQ(window.List()->headerItem()->text(1), "Pins");
    EXPECT_EQ(window.List()->topLevelItem(0)->text(1), "8");
    EXPECT_EQ(window.List()->topLevelItem(0)->checkState(0), Qt::Checked);
    const auto picture = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage(); };
    EXPECT_EQ(picture(window.List()->topLevelItem(1)->icon(0)), picture(PartInstanceIcon()));
    // Emitting the header's signal stands for a click on Pins. r0603 with 2 pins moves ahead of
    // soic8 with 8, and its empty tick moves along with it.
    emit window.List()->header()->sectionClicked(1);
    EXPECT_EQ(window.List()->topLevelItem(0)->text(0), "r0603");
    EXPECT_EQ(window.List()->topLevelItem(0)->checkState(0), Qt::Unchecked);
    // Row 0 now stands for r0603, the second entry of the caller's vector. The click ticks the one
    // that was off, so both entries end up selected.
    window.Click(window.List()->topLevelItem(0));
    window.accept();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_TRUE(footprints[0].selected);
    EXPECT_TRUE(footprints[1].selected);
}
