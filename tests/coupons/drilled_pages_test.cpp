// The CITC, D and propagated D pages on the page base: the page each coupon type gets, list clicks
// and choices reaching the coupon, warnings and the land question through the message port, and
// a failed generation showing the layer its message is drawn on.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "coupons/DrilledCouponFixture.h"
#include "layers/Layer.h"
#include "panel/coupons/CitcCoupon.h"
#include "panel/coupons/CouponPage.h"
#include "panel/coupons/CouponPageDialogs.h"
#include "panel/coupons/CouponPreview.h"
#include "panel/coupons/DCoupon.h"
#include "panel/coupons/DrilledCouponPages.h"
#include "panel/coupons/PropDCoupon.h"
#include "panel/coupons/PropDPage.h"
#include "platform/UiPort.h"

namespace {

using pxtest::kMil;

// Takes the place of the coupon window. It counts what the page asks for, and passes a
// regeneration on to the page so that the coupon is really redrawn.
class CFakeWindow final : public ICouponWindow {
public:
    explicit CFakeWindow(CLayerTable& design) : preview(design) {}
    void UpdatePreview(bool regenerate) override
    {
        // Each call raises exactly one of the two counters, so a test can tell a plain redraw from
        // a regeneration.
        ++(regenerate ? regenerations : redraws);
        // `page` is null until Open has created the page; a request made during construction is
        // counted but goes no further.
        if (regenerate && page)
            page->RegenerateCoupon();
    }
    int GetViewToggle(int /*layerType*/) const override { return 1; }
    CCouponPreview& Preview() override { return preview; }
    bool IsInitialising() const override { return false; }
    int ThruHoleLayer() const override { return -1; }

    CCouponPreview preview;
    CCouponPage* page = nullptr;
    int regenerations = 0, redraws = 0;
};

class DrilledPagesTest : public pxtest::DrilledCouponTest {
protected:
    // The headless port and the refusal counts are shared by all tests in the process, so what an
    // earlier test left there is dropped first.
    void SetUp() override
    {
        DrilledCouponTest::SetUp();
        HeadlessUiPort().Clear();
        CCitcPageModel::ResetRefusalCounts();
    }
    // The page refers to the window and the coupon, and the window's preview to the design. They
    // go in that order, before the base fixture takes down its part.
    void TearDown() override
    {
        page.reset();
        window.reset();
        item.reset();
        HeadlessUiPort().Clear();
        DrilledCouponTest::TearDown();
    }
    // Builds design, coupon, window and page for one coupon type; `args` follow the number and the
    // design in the coupon's constructor. The returned reference is valid until the next Open or
    // TearDown.
    template <class C, class... A>
    C& Open(int signals, A... args)
    {
        CCouponDesign& d = Make(signals);
        auto c = std::make_unique<C>(1, &d, args...);
        // Taken before the move, which leaves `c` empty.
        C& ref = *c;
        item = std::move(c);
        window = std::make_unique<CFakeWindow>(d.Layers());
        page = CreateCouponPage(*window, ref);
        // Only possible now, as the page needs the window in order to be created.
        window->page = page.get();
        return ref;
    }
    // Texts of the warning boxes only, in the order shown; other messages on the port are passed
    // over.
    std::vector<std::string> Warnings() const
    {
        std::vector<std::string> out;
        for (const auto& m : HeadlessUiPort().Messages())
            if (m.request.caption == "Warning")
                out.push_back(m.request.text);
        return out;
    }

    std::unique_ptr<CCoupon> item;
    std::unique_ptr<CFakeWindow> window;
    std::unique_ptr<CCouponPage> page;
};

TEST_F(DrilledPagesTest, EachTypeGetsItsOwnPage)
{
    Open<CCITCCoupon>(6);
    EXPECT_NE(dynamic_cast<CCitcCouponPage*>(page.get()), nullptr);
    EXPECT_EQ(page->GetTitle(), "CITC Coupon 1");
    EXPECT_EQ(page->List()->RowCount(), 6);
    // The second argument is the thru-hole drill layer: signal layers 0 to 3 and mask layers 4 and
    // 5 come first, so it is 4 + 2 = 6.
    Open<CDCoupon>(4, 4 + 2);
    EXPECT_NE(dynamic_cast<CDCouponPage*>(page.get()), nullptr);
    EXPECT_EQ(page->List()->Columns().size(), 3u);
    Open<CPDCoupon>(6);
    auto* pd = dynamic_cast<CPDCouponPage*>(page.get());
    ASSERT_NE(pd, nullptr);
    EXPECT_EQ(page->List()->Columns().size(), 5u);
    EXPECT_EQ(page->List()->Columns()[1].title, "Net 1\nUsage");
    EXPECT_EQ(pd->NetList(1)->RowCount(), 3);
    EXPECT_EQ(pd->NetList(2)->Columns().size(), 8u);
}

TEST_F(DrilledPagesTest, UsageChoiceInTheListReachesTheCoupon)
{
    CCITCCoupon& c = Open<CCITCCoupon>(8);
    CCouponList& list = *page->List();
    int row = -1;
    // Finds the first Signal row and stops there, because the loop also ends once `row` is set.
    for (int i = 0; i < list.RowCount() && row < 0; ++i)
        if (c.LayerRefs()[static_cast<size_t>(i)].usage == kUsageSignal)
            row = i;
    // Ends the test before -1 could be used as an index.
    ASSERT_GE(row, 0);
    list.Click(row, 1);
    ASSERT_TRUE(list.IsChoiceOpen());
    EXPECT_EQ(list.ChoiceItems(), (std::vector<std::string>{"Inner Plane Connect", "Signal", "Plane"}));
    // The open choice starts at the row's present usage: index 1 is "Signal".
    EXPECT_EQ(list.ChoiceSelection(), 1);
    list.SetChoiceSelection(2);
    // Moving the selection changes nothing yet; the new usage reaches the coupon when the choice
    // is finished, with one regeneration.
    list.ChoiceFinished();
    EXPECT_FALSE(list.IsChoiceOpen());
    EXPECT_EQ(c.LayerRefs()[static_cast<size_t>(row)].usage, kUsagePlane);
    EXPECT_EQ(list.CellText(row, 1), "Plane");
    EXPECT_EQ(window->regenerations, 1);
}

TEST_F(DrilledPagesTest, EscapeDropsTheOpenChoice)
{
    CCITCCoupon& c = Open<CCITCCoupon>(8);
    CCouponList& list = *page->List();
    const int before = c.LayerRefs()[2].usage;
    list.Click(2, 1);
    ASSERT_TRUE(list.IsChoiceOpen());
    // A different entry is selected first, so that Escape has something to drop.
    list.SetChoiceSelection(0);
    EXPECT_TRUE(list.EscapePressed());
    EXPECT_EQ(c.LayerRefs()[2].usage, before);
    EXPECT_EQ(window->regenerations, 0);
}

TEST_F(DrilledPagesTest, RefusedFieldShowsItsWarningBox)
{
    Open<CCITCCoupon>(6);
    auto& citc = static_cast<CCitcCouponPage&>(*page);
    // 5 is odd, so the model refuses it and the page must turn that refusal into a warning box.
    EXPECT_EQ(citc.Model().CommitField(kCitcFieldRows, "5"), PageEdit::Refused);
    EXPECT_EQ(Warnings(), std::vector<std::string>{"The number of rows must be even."});
}

TEST_F(DrilledPagesTest, LandQuestionGoesThroughTheStringDialog)
{
    CDCoupon& c = Open<CDCoupon>(4, 4 + 2);
    auto& dpage = static_cast<CDCouponPage&>(*page);
    // Answers are queued before the call and used up in order. "0" is turned down with a warning
    // and the question is put again; "0.03" is then accepted.
    HeadlessUiPort().PushStringAnswer(std::string("0"));
    HeadlessUiPort().PushStringAnswer(std::string("0.03"));
    dpage.Model().TypeTool(kDPageLarge, "0.020");
    const auto dialogs = HeadlessUiPort().StringDialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    // The first question offers a land of 30 mil for the 20 mil tool.
    EXPECT_EQ(dialogs[0].initial, FormatCoord(30 * kMil));
    EXPECT_EQ(Warnings(), std::vector<std::string>{"The land size must be greater than 0."});
    EXPECT_EQ(c.LargePair().tool, 20 * kMil);
    EXPECT_EQ(c.LargePair().land, 30 * kMil);
}

TEST_F(DrilledPagesTest, NetListEditsShowTheStoredValue)
{
    CPDCoupon& c = Open<CPDCoupon>(6);
    CCouponList& net1 = *static_cast<CPDCouponPage&>(*page).NetList(1);
    net1.Click(0, 5);
    ASSERT_TRUE(net1.IsEditing());
    net1.SetEditText("270");
    EXPECT_TRUE(net1.EndEdit());
    // Angles are stored in thousandths of a degree, and 270 comes back as 90, half a turn less.
    // `sets[1]` belongs to Net 1 and `sets[0]` to Net 2.
    EXPECT_EQ(c.sets[1][0].angle, 90000);
    // The cell shows what was stored, not the text that was typed.
    EXPECT_EQ(net1.CellText(0, 5), "90");
    EXPECT_EQ(window->regenerations, 1);
}

TEST_F(DrilledPagesTest, DrillLayerSharedByBothNetsShowsInBothLists)
{
    CPDCoupon& c = Open<CPDCoupon>(6);
    auto& pd = static_cast<CPDCouponPage&>(*page);
    // The rest of the test has a meaning only if both nets really use this drill layer.
    ASSERT_EQ(c.sets[1][0].drillLayer, c.sets[0][0].drillLayer);
    pd.SetNetChecks(1, true);
    EXPECT_TRUE(pd.NetList(2)->RowChecked(0));
    // A click in column 0 flips the row's check. The row was ticked just above, so this hides the
    // layer, and both lists must follow.
    pd.NetList(1)->Click(0, 0);
    EXPECT_FALSE(pd.NetList(1)->RowChecked(0));
    EXPECT_FALSE(pd.NetList(2)->RowChecked(0));
    EXPECT_EQ(Layer(c.sets[0][0].drillLayer)->Visibility, 0);
    // Clearing Net 1 alone must leave every row of Net 2 unticked, as the nets share their drill
    // layers.
    pd.SetNetChecks(1, false);
    for (int row = 0; row < pd.NetList(2)->RowCount(); ++row)
        EXPECT_FALSE(pd.NetList(2)->RowChecked(row)) << row;
}

TEST_F(DrilledPagesTest, AddedAndDeletedSetsShowInTheNetList)
{
    CPDCoupon& c = Open<CPDCoupon>(6);
    auto& pd = static_cast<CPDCouponPage&>(*page);
    CPDNetDataDlgModel add(*c.Design());
    add.EditName("D_Extra");
    // Ok returns an empty text when the set is accepted.
    ASSERT_EQ(add.Ok(), "");
    pd.AddSet(2, add.set);
    EXPECT_EQ(pd.NetList(2)->RowCount(), 4);
    EXPECT_EQ(pd.NetList(1)->RowCount(), 3);
    // The model works directly on the Net 2 sets of the coupon, so the page has to be told
    // afterwards through SetsDeleted.
    CPDDeleteNetDataModel del(*c.Design(), c.sets[0]);
    for (int row = 0; row < static_cast<int>(del.rows.size()); ++row)
        if (del.rows[static_cast<size_t>(row)] == "D_Extra")
            del.Toggle(row);
    ASSERT_TRUE(del.Ok());
    pd.SetsDeleted();
    EXPECT_EQ(pd.NetList(2)->RowCount(), 3);
}

TEST_F(DrilledPagesTest, NetListsKeepTheirOwnColumnLayouts)
{
    Open<CPDCoupon>(6);
    auto& pd = static_cast<CPDCouponPage&>(*page);
    // Net 1 and Net 2 get different widths for the same column, so a layout stored under a common
    // name would show up as a wrong value.
    pd.NetList(1)->SetColumnWidth(3, 120);
    pd.NetList(2)->SetColumnWidth(3, 90);
    pd.List()->SetColumnWidth(1, 70);
    // The second Open makes a new page, so the widths can reach it only through what is kept
    // between this Deactivate and the Activate below.
    pd.Deactivate();
    Open<CPDCoupon>(6);
    auto& again = static_cast<CPDCouponPage&>(*page);
    again.Activate();
    EXPECT_EQ(again.NetList(1)->Columns()[3].width, 120);
    EXPECT_EQ(again.NetList(2)->Columns()[3].width, 90);
    EXPECT_EQ(again.List()->Columns()[1].width, 70);
}

TEST_F(DrilledPagesTest, FailedGenerationShowsTheMessageLayer)
{
    // Three signal layers are too few for the check to pass, which makes the generation fail.
    CCITCCoupon& c = Open<CCITCCoupon>(3);
    std::string message;
    ASSERT_FALSE(c.Check(message));
    CCouponList& list = *page->List();
    // The row is unticked and the layer hidden first; otherwise the page would have nothing to
    // bring back.
    list.SetRowCheck(0, false);
    Layer(0)->SetVisible(0, false);
    page->RegenerateCoupon();
    EXPECT_TRUE(list.RowChecked(0));
    EXPECT_NE(Layer(0)->Visibility, 0);
}

}  // namespace

namespace {

// The heads of the three pages' lists: which head opens which menu or dialog.
class DrilledPageHeadsTest : public DrilledPagesTest {};

TEST_F(DrilledPageHeadsTest, LayerHeadOffersAllOnAndAllOffAndRedrawsWithoutRegenerating)
{
    // The CITC and D pages must answer a click on the layer head in the same way.
    for (bool citc : {true, false}) {
        if (citc)
            Open<CCITCCoupon>(6);
        else
            Open<CDCoupon>(4, 4 + 2);
        CCouponList& list = *page->List();
        // The menu answer has to be waiting before the click, because the click opens the menu and
        // acts on the answer at once.
        HeadlessUiPort().PushMenuAnswer("All Off");
        EXPECT_TRUE(list.OnHeaderClick(0, CPoint{5, 6}));
        const auto menus = HeadlessUiPort().PopupMenus();
        ASSERT_EQ(menus.size(), 1u);
        EXPECT_EQ(menus[0].Texts(), (std::vector<std::string>{"All On", "All Off"}));
        EXPECT_EQ(menus[0].at.x, 5);
        for (int row = 0; row < list.RowCount(); ++row)
            EXPECT_FALSE(list.RowChecked(row)) << citc << " " << row;
        EXPECT_EQ(Layer(0)->Visibility, 0);
        // Visibility changes only the view, so the coupon is not generated again.
        EXPECT_EQ(window->regenerations, 0);
        EXPECT_EQ(window->redraws, 1);
        HeadlessUiPort().PushMenuAnswer("All On");
        EXPECT_TRUE(list.OnHeaderClick(0, CPoint{0, 0}));
        EXPECT_TRUE(list.RowChecked(0));
        EXPECT_NE(Layer(0)->Visibility, 0);
        // Dismissed: nothing changes, nothing is redrawn.
        EXPECT_FALSE(list.OnHeaderClick(0, CPoint{0, 0}));
        EXPECT_TRUE(list.RowChecked(0));
        EXPECT_EQ(window->redraws, 2);
        // Drops the menus recorded in this round, so the next page again finds exactly one.
        HeadlessUiPort().Clear();
        window->redraws = 0;
    }
}

TEST_F(DrilledPageHeadsTest, UsageHeadDoesNothing)
{
    Open<CCITCCoupon>(6);
    EXPECT_FALSE(page->List()->OnHeaderClick(1, CPoint{0, 0}));
    EXPECT_TRUE(HeadlessUiPort().PopupMenus().empty());
}

TEST_F(DrilledPageHeadsTest, GeneratePadsHeadStoresTheDefaultsAndAppliesThemToPlainRows)
{
    CCITCCoupon& c = Open<CCITCCoupon>(8);
    auto& citc = static_cast<CCitcCouponPage&>(*page);
    int signalRow = -1;
    for (int i = 0; i < static_cast<int>(c.LayerRefs().size()); ++i)
        if (c.LayerRefs()[static_cast<size_t>(i)].usage == kUsageSignal && signalRow < 0)
            signalRow = i;
    ASSERT_GE(signalRow, 0);
    // Kept so that the test can ask for the opposite value, whichever one the coupon started with.
    const bool before = c.LayerRefs()[static_cast<size_t>(signalRow)].generatePads;
    // No dialog: Cancel, nothing stored.
    EXPECT_TRUE(citc.List()->OnHeaderClick(2, CPoint{0, 0}));
    EXPECT_EQ(c.LayerRefs()[static_cast<size_t>(signalRow)].generatePads, before);
    bool shownSignal = false, shownPlane = false;
    // Stands for the user: notes what the dialog opened with, changes the signal setting only and
    // returns true for OK.
    citc.showGeneratePads = [&](CCouponGeneratePadsDlg& dlg) {
        shownSignal = dlg.signalPads;
        shownPlane = dlg.planePads;
        dlg.signalPads = !before;
        return true;
    };
    EXPECT_TRUE(citc.List()->OnHeaderClick(2, CPoint{0, 0}));
    EXPECT_TRUE(shownSignal);  // the stored defaults: 1
    EXPECT_TRUE(shownPlane);
    EXPECT_EQ(c.LayerRefs()[static_cast<size_t>(signalRow)].generatePads, !before);
    EXPECT_EQ(citc.List()->CellText(signalRow, 2), before ? "No" : "Yes");
    // The fallback 7 is neither 0 nor 1, so a value that was never stored fails the comparison.
    EXPECT_EQ(ProfileGetInt("Create Coupon", "Generate Signal Layer Pads", 7), before ? 0 : 1);
    EXPECT_EQ(ProfileGetInt("Create Coupon", "Generate Positive Plane Pads", 7), 1);
    // A single redraw for both clicks: the cancelled one caused none.
    EXPECT_EQ(window->redraws, 1);
    EXPECT_EQ(window->regenerations, 0);
    // The next dialog starts from the stored values.
    citc.showGeneratePads = [&](CCouponGeneratePadsDlg& dlg) {
        shownSignal = dlg.signalPads;
        return false;
    };
    // Cancelled this time, so the result is false; the call serves to see which value the dialog
    // starts with.
    EXPECT_FALSE(citc.EditGeneratePads());
    EXPECT_EQ(shownSignal, !before);
}

TEST_F(DrilledPageHeadsTest, PropagatedLayerHeadOnlyOnTheLayerColumn)
{
    Open<CPDCoupon>(6);
    CCouponList& list = *page->List();
    // Columns 1 to 4 are the other heads of this five-column list, and none of them may open a
    // menu.
    for (int column = 1; column < 5; ++column)
        EXPECT_FALSE(list.OnHeaderClick(column, CPoint{0, 0})) << column;
    EXPECT_TRUE(HeadlessUiPort().PopupMenus().empty());
    HeadlessUiPort().PushMenuAnswer("All Off");
    EXPECT_TRUE(list.OnHeaderClick(0, CPoint{0, 0}));
    EXPECT_FALSE(list.RowChecked(0));
    EXPECT_EQ(window->regenerations, 0);
}

TEST_F(DrilledPageHeadsTest, NetListMenuAddsAndDeletesSets)
{
    CPDCoupon& c = Open<CPDCoupon>(6);
    auto& pd = static_cast<CPDCouponPage&>(*page);
    CCouponList& net2 = *pd.NetList(2);
    // On a net list, too, the menu belongs to the first column only.
    EXPECT_FALSE(net2.OnHeaderClick(3, CPoint{0, 0}));
    HeadlessUiPort().PushMenuAnswer("New Layer Set...");
    // Plays the user who types a name and presses OK; an empty text from Ok means success and
    // becomes true here.
    pd.showNewLayerSet = [](CPDNetDataDlgModel& dlg) {
        dlg.EditName("D_Head");
        return dlg.Ok().empty();
    };
    EXPECT_TRUE(net2.OnHeaderClick(0, CPoint{0, 0}));
    EXPECT_EQ(HeadlessUiPort().PopupMenus()[0].Texts(),
              (std::vector<std::string>{"All On", "All Off", "-", "New Layer Set...", "Delete Layer Set..."}));
    // Net 2 started with three sets. Both the coupon and the list must show the fourth.
    ASSERT_EQ(c.sets[0].size(), 4u);
    EXPECT_EQ(net2.RowCount(), 4);
    // Delete with nothing ticked ends as Cancel; ticked, the set goes.
    pd.showDeleteLayerSets = [](CPDDeleteNetDataModel& dlg) { return dlg.Ok(); };
    HeadlessUiPort().PushMenuAnswer("Delete Layer Set...");
    EXPECT_TRUE(net2.OnHeaderClick(0, CPoint{0, 0}));
    EXPECT_EQ(net2.RowCount(), 4);
    // Ticks the set by name, so the test does not depend on where the new set stands in the list.
    pd.showDeleteLayerSets = [](CPDDeleteNetDataModel& dlg) {
        for (size_t i = 0; i < dlg.rows.size(); ++i)
            if (dlg.rows[i] == "D_Head")
                dlg.Toggle(static_cast<int>(i));
        return dlg.Ok();
    };
    HeadlessUiPort().PushMenuAnswer("Delete Layer Set...");
    EXPECT_TRUE(net2.OnHeaderClick(0, CPoint{0, 0}));
    EXPECT_EQ(net2.RowCount(), 3);
    // "All Off" on Net 2 clears the shared drill layer in Net 1 too.
    HeadlessUiPort().PushMenuAnswer("All Off");
    EXPECT_TRUE(net2.OnHeaderClick(0, CPoint{0, 0}));
    for (int row = 0; row < pd.NetList(1)->RowCount(); ++row)
        EXPECT_FALSE(pd.NetList(1)->RowChecked(row)) << row;
}

TEST_F(DrilledPageHeadsTest, SummaryTextAndSetButton)
{
    CPDCoupon& c = Open<CPDCoupon>(6);
    auto& pd = static_cast<CPDCouponPage&>(*page);
    EXPECT_FALSE(pd.EditSettings());  // no dialog: Cancel
    EXPECT_EQ(window->regenerations, 0);
    pd.showSettings = [](CPDSetInfoDlgModel& dlg) {
        // The dialog's first clearance field belongs to the coupon's index 1, as checked below.
        dlg.clearance[0] = "0.008";
        return dlg.Ok().closed;
    };
    EXPECT_TRUE(pd.EditSettings());
    // 0.008 in at 2540000 units to the inch is 20320.
    EXPECT_EQ(c.maskClearance[1], 20320);
    EXPECT_EQ(window->regenerations, 1);
    c.layerText[1] = "TOP";
    c.layerText[0] = "BOT";
    c.maskClearance[0] = 25400;  // 0.010
    c.grids[1].pitchX = 254000;  // 0.1
    c.grids[1].pitchY = 127000;  // 0.05
    c.grids[0].pitchX = 2540000;  // 1
    c.grids[0].pitchY = 63500;  // 0.025
    // Index 1 is printed before index 0, in inches. 254000 / 2540000 gives 0.1 and 63500 / 2540000
    // gives 0.025; trailing zeros are dropped, but a whole number keeps one decimal, as in 1.0.
    EXPECT_EQ(pd.SummaryText(), "Mask Clearance: (0.008, 0.01); Layer Text: (\"TOP\", \"BOT\"); Net 1 Grid Pitch: "
                                "(0.1, 0.05); Net 2 Grid Pitch: (1.0, 0.025)");
}

}  // namespace
