// The Qt faces of the CITC, D and propagated D coupon pages: a typed value goes to the page and the
// field shows what the page kept, and the lists show the pages' rows.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidgetItem>
#include <memory>

#include "QtWidgetsApp.h"
#include "app/CouponPageViews.h"
#include "apertures/ApertureList.h"
#include "appsvc/Units.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "nc/tools/NCToolTable.h"
#include "panel/coupons/CitcCoupon.h"
#include "panel/coupons/CouponDesign.h"
#include "panel/coupons/CouponPreview.h"
#include "panel/coupons/DCoupon.h"
#include "panel/coupons/DrilledCouponPages.h"
#include "panel/coupons/PropDCoupon.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

class CWindow final : public ICouponWindow {
public:
    explicit CWindow(CLayerTable& t) : preview(t) {}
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
        HeadlessUiPort().Clear();
        design = std::make_unique<CCouponDesign>();
        CLayerTable& t = design->Layers();
        t.Reset(0);
        t.InitAllLayers(false);
        const int types[] = {LT_TOP, LT_INNER, LT_INNER, LT_INNER, LT_INNER, LT_BOTTOM};
        for (int n = 0; n < 6; ++n) {
            t.GetLayer(n)->SetType(types[n], false);
            t.GetLayer(n)->SetLyrName(("L" + std::to_string(n + 1)).c_str());
        }
        t.GetLayer(6)->SetType(LT_NC, false);
        t.GetLayer(6)->SetLyrName("ThruDrill");
        t.GetLayer(6)->SetNCToolTable(&design->Tools());
        t.GetLayer(7)->SetType(LT_BORDER, false);
        t.GetLayer(7)->SetLyrName("CouponBorder");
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
    std::unique_ptr<CWindow> window;
};

TEST_F(CouponPageViewsTest, CitcFieldRefusesANegativeLengthAndShowsTheKeptText)
{
    CCITCCoupon coupon(1, design.get());
    CCitcCouponPage page(*window, coupon);
    CCitcPageView view(page);
    QLineEdit* via = view.Field(kCitcFieldViaSize);
    const QString before = via->text();
    via->setText("-0.001");
    emit via->editingFinished();
    EXPECT_EQ(via->text(), before);
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, "Values must be positive numbers.");
    via->setText("0.03");
    emit via->editingFinished();
    EXPECT_EQ(coupon.Params().viaSize, 30 * 2540);
    EXPECT_EQ(window->regenerations, 1);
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
    const int pick = before == kUsagePlane ? 1 : 2;
    emit choice->itemClicked(choice->item(pick));
    EXPECT_TRUE(choice->isHidden());
    EXPECT_EQ(coupon.LayerRefs()[row].usage, pick == 1 ? kUsageSignal : kUsagePlane);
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
    view.NetList(1)->ClickCell(0, 5);
    QLineEdit* edit = view.NetList(1)->Editor();
    ASSERT_NE(edit, nullptr);
    edit->setText("270");
    emit edit->editingFinished();
    EXPECT_EQ(coupon.sets[1][0].angle, 90000);
    EXPECT_EQ(view.NetList(1)->topLevelItem(0)->text(5), "90");
}

TEST_F(CouponPageViewsTest, CitcClipToBorderSwitchesThePlaneLabel)
{
    CCITCCoupon coupon(1, design.get());
    CCitcCouponPage page(*window, coupon);
    CCitcPageView view(page);
    view.ClipToBorder()->click();
    EXPECT_EQ(view.PlaneLabel()->text(), coupon.Params().clipPlane ? "Clearance:" : "Width:");
    view.ClipToBorder()->click();
    EXPECT_EQ(view.PlaneLabel()->text(), coupon.Params().clipPlane ? "Clearance:" : "Width:");
}

TEST_F(CouponPageViewsTest, DLandEditRefusesADrillSizedLand)
{
    CDCoupon coupon(1, design.get(), 6);
    CDCouponPage page(*window, coupon);
    CDPageView view(page);
    EXPECT_EQ(view.DrillLayer()->currentText(), "ThruDrill");
    ASSERT_GT(view.ToolBox(kDPageLarge)->count(), 0);
    QLineEdit* land = view.LandEdit(kDPageLarge);
    const QString before = land->text();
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
    EXPECT_EQ(view.NetList(1)->topLevelItemCount(), static_cast<int>(coupon.sets[1].size()));
    EXPECT_EQ(view.NetList(2)->columnCount(), 8);
    EXPECT_EQ(view.ThruHole()->text(), "Thru Hole: ThruDrill");
}

}  // namespace
