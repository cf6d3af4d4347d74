// "Impedance Definition Selection" on the offscreen platform: the six columns, one chosen row at
// a time, OK without a chosen row ending as Cancel, and the impedance page filling a slot through it.
#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QImage>
#include <QPushButton>
#include <QTableWidget>

#include <memory>
#include <vector>

#include "QtWidgetsApp.h"
#include "app/CouponListView.h"
#include "app/ImpDefSelectionWindow.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/StackupEditorData.h"
#include "panel/coupons/CouponDesign.h"
#include "panel/coupons/CouponPage.h"
#include "app/CouponSetupWindow.h"
#include "panel/coupons/CouponPreview.h"
#include "panel/coupons/ImpedanceCoupon.h"
#include "panel/coupons/ZCouponPage.h"
#include "panel/coupons/ImpedanceDefs.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Checks the selection window by itself and then as the impedance page uses it, and finally
// compares the page's list view with the colours the page reports. The fixture keeps three
// definitions and a list of pointers to them, which the selection models filter by transmission
// kind. A choice travels from a clicked row to the model's chosen pointer when OK is pressed. The
// page tests build a two-layer design, a coupon and a stub host, because the page is constructed
// from the latter two.
class ImpDefSelectionWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        for (const char* n : {"S50", "E100", "S60"}) {
            m_defs.emplace_back();
            m_defs.back().name = StringId(n);
            // S names become kind 1 and E names kind 2, so the kinds passed to a model decide
            // which rows it lists.
            m_defs.back().transmission = n[0] == 'S' ? 1 : 2;
        }
        // Pointers are taken only after the vector is full, because a growing vector may move its
        // elements and leave earlier pointers dangling. Tests must not add to m_defs afterwards
        // for the same reason.
        for (CSUEImpDef& d : m_defs)
            m_list.push_back(&d);
    }
    void TearDown() override { ResetSession(); }
    static void Press(CImpDefSelectionWindow& w, QDialogButtonBox::StandardButton which)
    {
        w.findChild<QDialogButtonBox*>()->button(which)->click();
    }
    pxtest::TempFolder m_folder{"impdefwindow"};
    std::vector<CSUEImpDef> m_defs;
    std::vector<CSUEImpDef*> m_list;
};

}  // namespace

TEST_F(ImpDefSelectionWindowTest, OneChosenRowAndOkWithoutOneIsCancel)
{
    // Only kind 1 is asked for, so E100 drops out and S60 moves up to row 1.
    CImpDefSelectionDlg model(m_list, {1});
    CImpDefSelectionWindow window(model, nullptr);
    EXPECT_EQ("Impedance Definition Selection", window.windowTitle());
    QTableWidget& rows = window.Rows();
    ASSERT_EQ(2, rows.rowCount());
    ASSERT_EQ(6, rows.columnCount());
    EXPECT_EQ("Diff Pair Spacing", rows.horizontalHeaderItem(5)->text());
    EXPECT_EQ("S50", rows.item(0, 0)->text());
    EXPECT_EQ("S60", rows.item(1, 0)->text());

    rows.item(0, 0)->setCheckState(Qt::Checked);
    // Checking a second row must uncheck the first; the two boxes act as one exclusive choice.
    rows.item(1, 0)->setCheckState(Qt::Checked);
    EXPECT_EQ(Qt::Unchecked, rows.item(0, 0)->checkState());
    EXPECT_EQ(Qt::Checked, rows.item(1, 0)->checkState());
    // The signal is emitted by hand, which runs the connected click handling without needing mouse
    // coordinates.
    emit rows.cellClicked(1, 2);  // the chosen row again: cleared
    EXPECT_EQ(Qt::Unchecked, rows.item(1, 0)->checkState());

    Press(window, QDialogButtonBox::Ok);
    EXPECT_EQ(QDialog::Rejected, window.result());
    EXPECT_EQ(nullptr, model.chosen);

    // With both kinds listed the rows follow m_list, so row 1 is now E100, which is m_defs[1].
    CImpDefSelectionDlg again(m_list, {1, 2});
    CImpDefSelectionWindow second(again, nullptr);
    emit second.Rows().cellClicked(1, 3);
    Press(second, QDialogButtonBox::Ok);
    EXPECT_EQ(QDialog::Accepted, second.result());
    // Compares addresses: the model hands back the caller's own definition, not a copy of it.
    EXPECT_EQ(&m_defs[1], again.chosen);
}

namespace {

// Minimal host for a coupon page: it answers with fixed values and ignores preview updates, so a
// page can run without the real setup window. The preview is the only real object in it and is
// built on the layer table passed in; the tests declare the design first so that it outlives the
// host.
class CNoWindow final : public ICouponWindow {
public:
    explicit CNoWindow(CLayerTable& design) : preview(design) {}
    void UpdatePreview(bool) override {}
    int GetViewToggle(int) const override { return 1; }
    CCouponPreview& Preview() override { return preview; }
    bool IsInitialising() const override { return false; }
    int ThruHoleLayer() const override { return -1; }
    CCouponPreview preview;
};

}  // namespace

TEST_F(ImpDefSelectionWindowTest, TheImpedancePageFillsASlotThroughTheWindow)
{
    CCouponDesign design;
    // A reference to the design's own table, so the layer types and names set below are what the
    // coupon sees through the design.
    CLayerTable& t = design.Layers();
    t.Reset(0);
    t.InitAllLayers(false);
    t.GetLayer(0)->Type = LT_TOP;
    t.GetLayer(0)->SetLyrName("L1");
    t.GetLayer(1)->Type = LT_BOTTOM;
    t.GetLayer(1)->SetLyrName("L2");
    CZCoupon coupon(1, &design);
    CNoWindow host(t);
    CZCouponPage page(host, coupon);
    CCouponImpedanceDefs defs;
    for (CSUEImpDef& d : m_defs)
        defs.List().push_back(new CSUEImpDef(d));
    page.definitions = &defs;
    // Links the page to the Qt windows; FillFromDefinition below then opens the selection window.
    ConnectZCouponPageWindows(page, nullptr);
    // Must be set up before FillFromDefinition, which does not return until the modal window is
    // closed. The lambda picks a row and presses OK from inside that call.
    pxtest::WhenModal([](QWidget* w) {
        auto* window = dynamic_cast<CImpDefSelectionWindow*>(w);
        ASSERT_NE(nullptr, window);
        emit window->Rows().cellClicked(1, 1);  // E100
        window->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    ASSERT_TRUE(page.FillFromDefinition(0));
    // Slot 0 was filled from E100, whose kind 2 appears in the list as EDGE_COUPLED.
    EXPECT_EQ("EDGE_COUPLED", page.List()->CellText(0, kZColTransmission));
}

TEST_F(ImpDefSelectionWindowTest, TheImpedanceListMarksThePlanesOfTheSelectedElement)
{
    CCouponDesign design;
    CLayerTable& t = design.Layers();
    t.Reset(0);
    t.InitAllLayers(false);
    t.GetLayer(0)->Type = LT_TOP;
    t.GetLayer(0)->SetLyrName("L1");
    t.GetLayer(1)->Type = LT_BOTTOM;
    t.GetLayer(1)->SetLyrName("L2");
    CZCoupon coupon(1, &design);
    CNoWindow host(t);
    CZCouponPage page(host, coupon);
    ASSERT_TRUE(page.ApplyTransmission(0, "SINGLE_ENDED"));
    page.List()->SelectRow(0);
    int plane = -1;
    SZRowColour mark;
    // Finds the first row after the selected one that carries a mark. The plane index doubles as
    // the stop flag: it stays -1 until a row matches, and the assertion after the loop catches the
    // case where none does.
    for (int row = 1; row < page.List()->RowCount() && plane < 0; ++row)
        if (page.TransmissionMark(row, false, mark))
            plane = row;
    ASSERT_GE(plane, 0);
    std::unique_ptr<QWidget> widget(CreateCouponPageView(page, nullptr));
    // A borrowed pointer to the same object; the unique_ptr above keeps ownership.
    auto* view = dynamic_cast<CCouponListView*>(widget.get());
    ASSERT_NE(nullptr, view);
    view->resize(1400, 300);
    view->show();
    // Lets the pending show and layout events run, so the positions read below match what is
    // painted.
    QCoreApplication::processEvents();
    const QImage image = view->grab().toImage();
    // Asked again because the mark depends on focus: the search passed false, but the image was
    // painted with whatever focus the view really has.
    ASSERT_TRUE(page.TransmissionMark(plane, view->hasFocus(), mark));
    // The image covers the whole view with its header and frame, while item and section positions
    // are relative to the viewport. This offset converts one to the other.
    const QPoint origin = view->viewport()->mapTo(view, QPoint(0, 0));
    const auto at = [&](int row, int column) {
        const QRect cell = view->visualItemRect(view->topLevelItem(row));
        // Samples 3 pixels inside the column's right edge: a column starting at 100 and 80 wide is
        // read at 177.
        const int x = view->header()->sectionViewportPosition(column) + view->header()->sectionSize(column) - 3;
        return image.pixelColor(origin.x() + x, origin.y() + cell.center().y());
    };
    // The plane row's transmission cell carries the mark; its other cells the row colour.
    EXPECT_EQ(at(plane, kZColTransmission), QColor(mark.r, mark.g, mark.b));
    // The plain background is asked for by row number, so the comparison needs the plane's own
    // row.
    const SZRowColour row = CZCouponPage::RowBackground(plane);
    EXPECT_EQ(at(plane, kZColRadius), QColor(row.r, row.g, row.b));
}
