// The Qt faces of the CITC, D and propagated D coupon pages: a typed value goes to the page and the
// field shows what the page kept, and the lists show the pages' rows.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QListWidget>
#include <QTreeWidgetItem>
#include <algorithm>
#include <memory>

#include "QtWidgetsApp.h"
#include "app/CouponPageViews.h"
#include "apertures/ApertureList.h"
#include "appsvc/DefaultRecords.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "nc/tools/NCToolTable.h"
#include "panel/coupons/CitcCoupon.h"
#include "panel/coupons/CouponDesign.h"
#include "panel/coupons/CouponPreview.h"
#include "panel/coupons/DCoupon.h"
#include "panel/coupons/CouponPageDialogs.h"
#include "panel/coupons/DrilledCouponPages.h"
#include "panel/coupons/PropDPage.h"
#include "panel/coupons/PropDCoupon.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Puts the coupon page views on a small design without the real coupon window: CWindow takes that
// window's part and counts the regenerations a page asks for. The usual chain is a coupon from the
// design, a page over the window and the coupon, and a view over the page. Tests act on the view's
// widgets and follow the change through the page to the coupon and back to the displayed text.
// Messages and menus go to the headless port, where answers are queued before the action that
// needs them. Dialogs are reached through the page's show hooks.
class CWindow final : public ICouponWindow {
public:
    explicit CWindow(CLayerTable& t) : preview(t) {}
    // Only calls that ask for a new coupon count; a plain redraw leaves the number alone.
    void UpdatePreview(bool regenerate) override { regenerations += regenerate ? 1 : 0; }
    int GetViewToggle(int) const override { return 1; }
    CCouponPreview& Preview() override { return preview; }
    bool IsInitialising() const override { return false; }
    int ThruHoleLayer() const override { return -1; }
    CCouponPreview preview;
    int regenerations = 0;
};

class CouponPageViewsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        // Several tests count messages or read the first one, so nothing may be left over from an
        // earlier test.
        HeadlessUiPort().Clear();
        design = std::make_unique<CCouponDesign>();
        CLayerTable& t = design->Layers();
        t.Reset(0);
        t.InitAllLayers(false);
        // Layer indexes 0 to 5 are the board's layers, top, four inner and bottom, named L1 to L6.
        // Index 6 is the drill layer and 7 the border.
        const int types[] = {LT_TOP, LT_INNER, LT_INNER, LT_INNER, LT_INNER, LT_BOTTOM};
        for (int n = 0; n < 6; ++n) {
            t.GetLayer(n)->SetType(types[n], false);
            t.GetLayer(n)->SetLyrName(("L" + std::to_string(n + 1)).c_str());
        }
        t.GetLayer(6)->SetType(LT_NC, false);
        t.GetLayer(6)->SetLyrName("ThruDrill");
        // The drill layer uses the design's own tool table, so tools added to the design are the
        // drill layer's tools as well.
        t.GetLayer(6)->SetNCToolTable(&design->Tools());
        t.GetLayer(7)->SetType(LT_BORDER, false);
        t.GetLayer(7)->SetLyrName("CouponBorder");
        // These have to agree with the indexes given their types above.
        design->thruDrillLayer = 6;
        design->borderLayer = 7;
        window = std::make_unique<CWindow>(t);
    }
    void TearDown() override
    {
        HeadlessUiPort().Clear();
    }
    pxtest::TempFolder m_folder;
    std::unique_ptr<CCouponDesign> design;
    // Declared after design, because its preview is built on the design's layer table and has to
    // be destroyed first.
    std::unique_ptr<CWindow> window;
};

TEST_F(CouponPageViewsTest, CitcFieldRefusesANegativeLengthAndShowsTheKeptText)
{
    CCITCCoupon coupon(1, design.get());
    CCitcCouponPage page(*window, coupon);
    CCitcPageView view(page);
    QLineEdit* via = view.Field(kCitcFieldViaSize);
    const QString before = via->text();
    // setText() does not emit editingFinished, so the tests emit it themselves after typing. The
    // negative size is refused and the old text comes back.
    via->setText("-0.001");
    emit via->editingFinished();
    EXPECT_EQ(via->text(), before);
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, "Values must be positive numbers.");
    via->setText("0.03");
    emit via->editingFinished();
    // 0.03 inch is 30 mils of 2540 units each, 76200 in all.
    EXPECT_EQ(coupon.Params().viaSize, 30 * 2540);
    // One regeneration after two edits: the refused one asked for none.
    EXPECT_EQ(window->regenerations, 1);
    // One row for each of the six board layers; the drill and border layers are not listed.
    EXPECT_EQ(view.List()->topLevelItemCount(), 6);
    EXPECT_EQ(view.List()->topLevelItem(0)->text(0), "L1");
}

TEST_F(CouponPageViewsTest, UsageCellOpensAChoiceOverTheCell)
{
    CCITCCoupon coupon(1, design.get());
    CCitcCouponPage page(*window, coupon);
    CCitcPageView view(page);
    const int row = 2;
    const int before = coupon.LayerRefs()[row].usage;
    view.List()->ClickCell(row, 1);
    QListWidget* choice = view.List()->Choice();
    ASSERT_NE(choice, nullptr);
    EXPECT_FALSE(choice->isHidden());
    ASSERT_EQ(choice->count(), 3);
    EXPECT_EQ(choice->item(0)->text(), "Inner Plane Connect");
    // Picks the entry that differs from the present usage, so the click always makes a change: a
    // plane becomes signal through entry 1, anything else becomes plane through entry 2.
    const int pick = before == kUsagePlane ? 1 : 2;
    emit choice->itemClicked(choice->item(pick));
    EXPECT_TRUE(choice->isHidden());
    EXPECT_EQ(coupon.LayerRefs()[row].usage, pick == 1 ? kUsageSignal : kUsagePlane);
    // The cell's text is compared with the coupon's new usage, so a view that kept the old text
    // would fail.
    EXPECT_EQ(view.List()->topLevelItem(row)->text(1).toStdString(), CouponUsageName(coupon.LayerRefs()[row].usage));
}

TEST_F(CouponPageViewsTest, EscapeDropsTheChoiceInTheView)
{
    CCITCCoupon coupon(1, design.get());
    CCitcCouponPage page(*window, coupon);
    CCitcPageView view(page);
    const int before = coupon.LayerRefs()[2].usage;
    view.List()->ClickCell(2, 1);
    ASSERT_NE(view.List()->Choice(), nullptr);
    // The key goes to the list and not to the open choice. Both sides have to let go: the choice
    // is hidden, the page's list is no longer editing, and the usage is unchanged.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(view.List(), &escape);
    EXPECT_TRUE(view.List()->Choice()->isHidden());
    EXPECT_FALSE(page.List()->IsEditing());
    EXPECT_EQ(coupon.LayerRefs()[2].usage, before);
}

TEST_F(CouponPageViewsTest, NetCellEditCommitsItsText)
{
    CPDCoupon coupon(1, design.get());
    CPDCouponPage page(*window, coupon);
    CPDPageView view(page);
    // Column 5 of the first net's list holds the angle of a layer set, here the set in row 0.
    view.NetList(1)->ClickCell(0, 5);
    QLineEdit* edit = view.NetList(1)->Editor();
    ASSERT_NE(edit, nullptr);
    edit->setText("270");
    emit edit->editingFinished();
    // 270 degrees comes back as 90, half a turn less. The coupon keeps thousandths of a degree, so
    // 90 is stored as 90000, and the cell shows the new value and not the typed one.
    EXPECT_EQ(coupon.sets[1][0].angle, 90000);
    EXPECT_EQ(view.NetList(1)->topLevelItem(0)->text(5), "90");
}

TEST_F(CouponPageViewsTest, CitcClipToBorderSwitchesThePlaneLabel)
{
    CCITCCoupon coupon(1, design.get());
    CCitcCouponPage page(*window, coupon);
    CCitcPageView view(page);
    // Clicked twice, so both states are seen whichever one the coupon starts in. The expected
    // label follows the coupon's clipPlane each time.
    view.ClipToBorder()->click();
    EXPECT_EQ(view.PlaneLabel()->text(), coupon.Params().clipPlane ? "Clearance:" : "Width:");
    view.ClipToBorder()->click();
    EXPECT_EQ(view.PlaneLabel()->text(), coupon.Params().clipPlane ? "Clearance:" : "Width:");
}

TEST_F(CouponPageViewsTest, DLandEditRefusesADrillSizedLand)
{
    // The 6 is the index of the drill layer made in SetUp, which the page shows by its name,
    // "ThruDrill".
    CDCoupon coupon(1, design.get(), 6);
    CDCouponPage page(*window, coupon);
    CDPageView view(page);
    EXPECT_EQ(view.DrillLayer()->currentText(), "ThruDrill");
    ASSERT_GT(view.ToolBox(kDPageLarge)->count(), 0);
    QLineEdit* land = view.LandEdit(kDPageLarge);
    const QString before = land->text();
    // The large pair's own drill size is typed as the land. This is the limit case: an equal size
    // is refused too, as the land must be larger.
    land->setText(QString::fromStdString(FormatCoord(coupon.LargePair().tool)));
    emit land->editingFinished();
    EXPECT_EQ(land->text(), before);
    ASSERT_FALSE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "The land size must be larger than the drill size.");
}

TEST_F(CouponPageViewsTest, PropagatedDListsShowTheSets)
{
    CPDCoupon coupon(1, design.get());
    CPDCouponPage page(*window, coupon);
    CPDPageView view(page);
    EXPECT_EQ(view.Layers()->columnCount(), 5);
    // One row for each of the first net's layer sets, so the count follows the coupon and not a
    // fixed number.
    EXPECT_EQ(view.NetList(1)->topLevelItemCount(), static_cast<int>(coupon.sets[1].size()));
    EXPECT_EQ(view.NetList(2)->columnCount(), 8);
    EXPECT_EQ(view.ThruHole()->text(), "Thru Hole: ThruDrill");
}

TEST_F(CouponPageViewsTest, RightClickOnTheLayerHeadOpensAllOnAllOff)
{
    CCITCCoupon coupon(1, design.get());
    CCitcCouponPage page(*window, coupon);
    CCitcPageView view(page);
    // Queued before the right click, because the menu takes its answer while it is open.
    HeadlessUiPort().PushMenuAnswer("All Off");
    // The right click as the head reports it, over the middle of the "Layer" section.
    QHeaderView* head = view.List()->header();
    emit head->customContextMenuRequested(QPoint(head->sectionViewportPosition(0) + head->sectionSize(0) / 2, 3));
    ASSERT_EQ(HeadlessUiPort().PopupMenus().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().PopupMenus()[0].Texts(), (std::vector<std::string>{"All On", "All Off"}));
    // "All Off" has to clear every row's check, and the layer's Visibility below shows that it
    // reaches the design as well as the list.
    for (int row = 0; row < view.List()->topLevelItemCount(); ++row)
        EXPECT_EQ(view.List()->topLevelItem(row)->checkState(0), Qt::Unchecked) << row;
    EXPECT_EQ(design->Layers().GetLayer(0)->Visibility, 0);
    // The "Usage" head has no menu.
    view.List()->ClickHead(1);
    // Still the one menu from the "Layer" head, so this click opened none.
    EXPECT_EQ(HeadlessUiPort().PopupMenus().size(), 1u);
}

TEST_F(CouponPageViewsTest, GeneratePadsHeadOpensItsWindow)
{
    CDCoupon coupon(1, design.get(), 6);
    CDCouponPage page(*window, coupon);
    CDPageView view(page);
    // Building the view installs this hook. The test checks that first and then puts its own in
    // its place.
    ASSERT_TRUE(page.showGeneratePads) << "the view shows the dialog";
    int row = -1;
    // Keeps the first signal layer: once row is set, later matches are passed over.
    for (int i = 0; i < static_cast<int>(coupon.LayerRefs().size()); ++i)
        if (coupon.LayerRefs()[static_cast<size_t>(i)].usage == kUsageSignal && row < 0)
            row = i;
    ASSERT_GE(row, 0);
    const bool before = coupon.LayerRefs()[static_cast<size_t>(row)].generatePads;
    std::string caption;
    // Builds the real window but calls accept() directly instead of running it modally, so nothing
    // waits for a user. The result is passed on just as the view's own hook would report it.
    page.showGeneratePads = [&](CCouponGeneratePadsDlg& dlg) {
        CGeneratePadsWindow w(dlg, nullptr);
        caption = w.windowTitle().toStdString();
        EXPECT_EQ(w.SignalPads()->text(), "Generate Signal Layer Pads");
        // Set to the opposite of the present value, so the change is certain to show in the coupon
        // and in the "Yes" or "No" cell.
        w.SignalPads()->setChecked(!before);
        w.accept();
        return w.result() == QDialog::Accepted;
    };
    // Column 2 is "Generate Pads", whose head opens the window; the hook above runs inside this
    // call.
    view.List()->ClickHead(2);
    EXPECT_EQ(caption, "Generate Pads Settings");
    EXPECT_EQ(coupon.LayerRefs()[static_cast<size_t>(row)].generatePads, !before);
    EXPECT_EQ(view.List()->topLevelItem(row)->text(2), before ? "No" : "Yes");
}

TEST_F(CouponPageViewsTest, NetListHeadAddsASetThroughItsWindow)
{
    CPDCoupon coupon(1, design.get());
    CPDCouponPage page(*window, coupon);
    CPDPageView view(page);
    const int rows = view.NetList(1)->topLevelItemCount();
    std::string firstWarning;
    page.showNewLayerSet = [&](CPDNetDataDlgModel& dlg) {
        // The pairs give the layers to choose from, table index and name; the first and last make
        // up the starting name "D_L1-L6".
        CPDNetDataWindow w(dlg, {{0, "L1"}, {5, "L6"}}, nullptr);
        EXPECT_EQ(w.Field(0)->text(), "D_L1-L6");
        // Just above the limit: 0.066 inch is 167640 units, and the largest land allowed is
        // 165100.
        w.Field(5)->setText("0.066");
        w.accept();
        EXPECT_EQ(w.result(), 0) << "a refused land keeps the window open";
        // Read inside the hook, while the refusal is still the latest message.
        if (!HeadlessUiPort().Messages().empty())
            firstWarning = HeadlessUiPort().Messages().back().request.text;
        // 0.065 inch is 165100 units, exactly the limit, which is still accepted.
        w.Field(5)->setText("0.065");
        w.Field(4)->setText("0.065");  // a trace equal to the land
        w.accept();
        return w.result() == QDialog::Accepted;
    };
    HeadlessUiPort().PushMenuAnswer("New Layer Set...");
    view.NetList(1)->ClickHead(0);
    EXPECT_EQ(firstWarning, "The land size must be greater than 0 and less than or equal to " + FormatCoord(165100) + ".");
    EXPECT_EQ(view.NetList(1)->topLevelItemCount(), rows + 1);
    // Looks for the new set by its land size, so the test does not depend on where in the list it
    // was put.
    const auto added = std::find_if(coupon.sets[1].begin(), coupon.sets[1].end(),
                                    [](const tagPDNETDATA& set) { return set.landSize == 165100; });
    // Stops before the iterator is used if no set has that size.
    ASSERT_NE(added, coupon.sets[1].end());
    EXPECT_EQ(added->traceSize, 165100);
    // Delete with nothing ticked ends as Cancel.
    page.showDeleteLayerSets = [](CPDDeleteNetDataModel& dlg) {
        CPDDeleteNetDataWindow w(dlg, nullptr);
        w.accept();
        return w.result() == QDialog::Accepted;
    };
    // Each menu answer is used up by one menu, so another has to be queued for every click on the
    // head.
    HeadlessUiPort().PushMenuAnswer("Delete Layer Set...");
    view.NetList(1)->ClickHead(0);
    EXPECT_EQ(view.NetList(1)->topLevelItemCount(), rows + 1);
    // The added set kept its starting name, so its row is found by "D_L1-L6". The list then falls
    // back to its first length.
    page.showDeleteLayerSets = [](CPDDeleteNetDataModel& dlg) {
        CPDDeleteNetDataWindow w(dlg, nullptr);
        for (size_t i = 0; i < dlg.rows.size(); ++i)
            if (dlg.rows[i] == "D_L1-L6")
                w.Rows()->item(static_cast<int>(i))->setCheckState(Qt::Checked);
        w.accept();
        return w.result() == QDialog::Accepted;
    };
    HeadlessUiPort().PushMenuAnswer("Delete Layer Set...");
    view.NetList(1)->ClickHead(0);
    EXPECT_EQ(view.NetList(1)->topLevelItemCount(), rows);
}

TEST_F(CouponPageViewsTest, SetButtonShowsTheSettingsAndTheNewSummary)
{
    CPDCoupon coupon(1, design.get());
    CPDCouponPage page(*window, coupon);
    CPDPageView view(page);
    EXPECT_EQ(view.Summary()->text().toStdString(), page.SummaryText());
    EXPECT_EQ(view.SetButton()->text(), "Set...");
    // Tries a refused value and a good one in the same window: 0 leaves the result at 0 and the
    // window open, then 0.008 is accepted.
    page.showSettings = [](CPDSetInfoDlgModel& dlg) {
        CPDSettingsWindow w(dlg, nullptr);
        w.Field(0)->setText("0");
        w.accept();
        EXPECT_EQ(w.result(), 0) << "a zero clearance is refused";
        w.Field(0)->setText("0.008");
        w.accept();
        return w.result() == QDialog::Accepted;
    };
    view.SetButton()->click();
    // 0.008 inch is 20320 units. Field 0 belongs to maskClearance[1], and field 1 to
    // maskClearance[0], as the modal test below shows.
    EXPECT_EQ(coupon.maskClearance[1], 20320);
    EXPECT_TRUE(view.Summary()->text().startsWith("Mask Clearance: (0.008, "));
    // The refused 0 asked for no regeneration; just the accepted settings did.
    EXPECT_EQ(window->regenerations, 1);
    // Cancel after a text settings change ends as OK.
    page.showSettings = [](CPDSetInfoDlgModel& dlg) {
        CPDSettingsWindow w(dlg, nullptr);
        dlg.textSettingsChanged = true;
        w.reject();
        return w.result() == QDialog::Accepted;
    };
    view.SetButton()->click();
    // The second regeneration comes from a window closed by reject(): once the text settings have
    // changed, the page has to be brought up to date anyway.
    EXPECT_EQ(window->regenerations, 2);
}

TEST_F(CouponPageViewsTest, TheViewsOwnWindowsComeUpModal)
{
    CPDCoupon coupon(1, design.get());
    CPDCouponPage page(*window, coupon);
    CPDPageView view(page);
    std::string title;
    // Here the view's own hook stays in place and opens a real modal window. The action is set up
    // before the click, because the click returns only after the window has closed.
    pxtest::WhenModal([&title](QWidget* w) {
        // The cast gives null for any other window, so the assertion also proves that the right
        // one came up.
        auto* settings = dynamic_cast<CPDSettingsWindow*>(w);
        ASSERT_NE(settings, nullptr);
        title = settings->windowTitle().toStdString();
        settings->Field(1)->setText("0.009");
        settings->accept();
    });
    view.SetButton()->click();
    EXPECT_EQ(title, "Propagated D Coupon Settings");
    // 0.009 inch is 22860 units, stored from field 1 at index 0.
    EXPECT_EQ(coupon.maskClearance[0], 22860);
    const int rows = view.NetList(2)->topLevelItemCount();
    pxtest::WhenModal([](QWidget* w) {
        auto* add = dynamic_cast<CPDNetDataWindow*>(w);
        ASSERT_NE(add, nullptr);
        add->Field(0)->setText("D_Modal");
        // Qt emits textEdited for typing but not for setText(), so it is sent by hand for the name
        // to count as typed.
        emit add->Field(0)->textEdited("D_Modal");
        add->accept();
    });
    HeadlessUiPort().PushMenuAnswer("New Layer Set...");
    view.NetList(2)->ClickHead(0);
    EXPECT_EQ(view.NetList(2)->topLevelItemCount(), rows + 1);
}

TEST_F(CouponPageViewsTest, SpanColumnsPaintTheirBars)
{
    CPDCoupon coupon(1, design.get());
    CPDCouponPage page(*window, coupon);
    CPDPageView view(page);
    CCouponListView& list = *view.Layers();
    // A wide view gives the columns room, so the pixels read below lie inside the grabbed picture.
    view.resize(1400, 400);
    view.show();
    list.setCurrentItem(nullptr);  // the current row's highlight tints its cells
    // Lets the layout and painting of the shown view happen before the list is grabbed.
    QCoreApplication::processEvents();
    const QImage image = list.grab().toImage();
    // The picture covers the whole list, its head included, while item rectangles and section
    // positions are measured from the viewport. This offset leads from one to the other.
    const QPoint origin = list.viewport()->mapTo(&list, QPoint(0, 0));
    // Every signal layer of a net spanned by a set shows a bar in that net's column.
    int barRows = 0;
    for (int row = 0; row < list.topLevelItemCount(); ++row) {
        // Net 1 is drawn in column 2, and the model says how many bars this row should have at
        // that column's width.
        const int expected = static_cast<int>(page.Model().SpanBars(row, 1, list.header()->sectionSize(2)).size());
        const QRect cell = list.visualItemRect(list.topLevelItem(row));
        const int x0 = list.header()->sectionViewportPosition(2);
        int found = 0;
        // Walks along the middle of the cell and counts the pixels in exactly the bar's colour.
        for (int x = x0; x < x0 + list.header()->sectionSize(2); ++x)
            if (image.pixelColor(origin.x() + x, origin.y() + cell.center().y()) == QColor(184, 134, 11))
                ++found;
        // Pixels and bars are different counts, so only their presence is compared; a row without
        // bars must show none of the colour.
        EXPECT_EQ(found > 0, expected > 0) << row;
        barRows += expected > 0 ? 1 : 0;
    }
    // Without this the loop would also pass when no row had a bar.
    EXPECT_GT(barRows, 0);
}

TEST_F(CouponPageViewsTest, SignalLayerRowsAlternateTheirColours)
{
    CCITCCoupon coupon(1, design.get());
    CCitcCouponPage page(*window, coupon);
    CCitcPageView view(page);
    view.resize(1400, 700);
    view.show();
    CCouponListView& list = *view.List();
    // A current or selected row is painted with a highlight, which would change the colours that
    // are compared.
    list.setCurrentItem(nullptr);
    list.clearSelection();
    QCoreApplication::processEvents();
    const QImage image = list.grab().toImage();
    const QPoint origin = list.viewport()->mapTo(&list, QPoint(0, 0));
    // The left edge of the centred "Generate Pads" cell holds no text.
    const int x = list.header()->sectionViewportPosition(2) + 3;
    // The first two rows are enough to see the change: 230 grey for row 0 and 200 grey for row 1.
    for (int row = 0; row < 2; ++row) {
        const QRect cell = list.visualItemRect(list.topLevelItem(row));
        EXPECT_EQ(image.pixelColor(origin.x() + x, origin.y() + cell.center().y()),
                  row == 0 ? QColor(230, 230, 230) : QColor(200, 200, 200))
            << row;
    }
}

TEST_F(CouponPageViewsTest, DraggedColumnWidthsAreStoredForTheNextPage)
{
    CPDCoupon coupon(1, design.get());
    {
        CPDCouponPage page(*window, coupon);
        CPDPageView view(page);
        // resizeSection() reports the new size just as a drag does, and the page's column takes
        // the width at once.
        view.NetList(1)->header()->resizeSection(3, 123);
        view.Layers()->header()->resizeSection(1, 77);
        EXPECT_EQ(page.NetList(1)->Columns()[3].width, 123);
        // The profile is read after Deactivate(), and the block then ends, so the next page can
        // have its widths only from there.
        page.Deactivate();
    }
    // Columns count from 1 in the profile names: section 3 is "Col 4" and section 1 is "Col 2".
    // The default of 0 makes a missing entry fail the check.
    EXPECT_EQ(ProfileGetInt("Create Coupon", "Propagated D Coupon - Net1 Col 4 Width", 0), 123);
    EXPECT_EQ(ProfileGetInt("Create Coupon", "Propagated D Coupon Col 2 Width", 0), 77);
    CPDCouponPage again(*window, coupon);
    // The page is activated before the view is built over it, so that the view's columns start at
    // the stored widths.
    again.Activate();
    CPDPageView view(again);
    EXPECT_EQ(view.NetList(1)->header()->sectionSize(3), 123);
    EXPECT_EQ(view.Layers()->header()->sectionSize(1), 77);
}

TEST_F(CouponPageViewsTest, TextSettingsWindowWithItsStartingValuesEndsAsCancel)
{
    tagCOUPONTEXT text;
    CCouponTextSettingsDlg same(text);
    CCouponTextSettingsWindow w(same, nullptr);
    EXPECT_EQ(w.windowTitle(), "Text Settings");
    // Accepting without a change ends as Rejected, so the caller sees nothing to update.
    w.accept();
    EXPECT_EQ(w.result(), QDialog::Rejected);
    CCouponTextSettingsDlg changed(text);
    CCouponTextSettingsWindow v(changed, nullptr);
    v.Field(2)->setText("0.1");
    v.accept();
    EXPECT_EQ(v.result(), QDialog::Accepted);
    // 0.1 inch is 254000 units. The accepted dialog writes to the record it was built on.
    EXPECT_EQ(text.Height, 254000);
}

}  // namespace
