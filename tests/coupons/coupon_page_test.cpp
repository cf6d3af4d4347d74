// The page base and its list (cells, checks, the in-place edit and the choice, column layouts per
// coupon type), the preview's viewport and the Text Settings dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CouponFixture.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "panel/coupons/CouponPage.h"
#include "panel/coupons/CouponPageDialogs.h"
#include "panel/coupons/CouponPreview.h"

namespace {

using coupontest::CouponTest;

// A list over three named values: column 0 the check, 1 the name, 2 the value (edited in place).
class CValueList final : public CCouponList {
public:
    // The strings in values already exist when this body runs, because members are built before
    // it, so their addresses can be handed to InsertRow. Nothing in the class resizes the vector
    // afterwards, which could move the strings; CommitEdit overwrites them in place.
    CValueList(CLayerTable& t, int type) : CCouponList(t, type)
    {
        SetupColumns({{30, kAlignLeft, ""}, {100, kAlignLeft, "Name"}, {60, kAlignRight, "Value\n(mils)"}});
        for (int i = 0; i < 3; ++i)
            InsertRow(&values[static_cast<size_t>(i)]);
    }
    // The request is logged before it is judged, so checks counts refused rows as well. False
    // tells the list to leave the check as it was.
    bool SetCheck(int row, bool on) override
    {
        checks.push_back({row, on});
        return row != refused;
    }
    int GetStretchColumn() const override { return 1; }
    // Column 0 has no text. The value column indexes the vector without a range test, so the row
    // must be 0 to 2; the name column would answer even for a row that does not exist.
    std::string GetCellText(int row, int column) override
    {
        if (column == 1)
            return "Row " + std::to_string(row);
        return column == 2 ? values[static_cast<size_t>(row)] : std::string();
    }
    void OnCellClick(int row, int column) override
    {
        if (column == 2)
            StartEdit(row, column);
    }
    void CommitEdit(const std::string& text) override
    {
        values[static_cast<size_t>(EditRow())] = text;
        UpdateRow(EditRow());
    }
    std::vector<std::string> values{"1", "2", "3"};
    std::vector<std::pair<int, bool>> checks;
    int refused = -1;
};

class CouponPageTest : public CouponTest {
protected:
    bool LoadsFonts() const override { return false; }
    void SetUp() override
    {
        CouponTest::SetUp();
        MakeBoard(4);
        Prepare();
    }
};

TEST_F(CouponPageTest, CellsKeepTheirOwnTexts)
{
    CValueList list(Layers(), kCouponCitc);
    // Every text handed out stays valid however many are asked for after it.
    const std::string& first = list.CellText(0, 2);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            (void)list.CellText(r, c);
    EXPECT_EQ(first, "1");
    EXPECT_EQ(list.CellText(2, 1), "Row 2");
    // GetCellText would give "Row 7" here. The empty text shows that the list checks the row
    // itself before it asks the derived class.
    EXPECT_EQ(list.CellText(7, 1), "");
    EXPECT_EQ(list.HeaderLineCount(), 2);
}

TEST_F(CouponPageTest, EscapeDropsAnOpenEditAndEnterTakesIt)
{
    CValueList list(Layers(), kCouponCitc);
    list.Click(1, 2);
    ASSERT_TRUE(list.IsEditing());
    EXPECT_EQ(list.EditText(), "2");
    list.SetEditText("9.5");
    // True means the list has used the key up. The typed 9.5 never reaches the vector, so the cell
    // still reads 2.
    EXPECT_TRUE(list.EscapePressed());
    EXPECT_FALSE(list.IsEditing());
    EXPECT_EQ(list.CellText(1, 2), "2");
    EXPECT_FALSE(list.EscapePressed());  // nothing open: the key goes on

    list.Click(1, 2);
    list.SetEditText("9.5");
    EXPECT_TRUE(list.EndEdit());
    EXPECT_EQ(list.CellText(1, 2), "9.5");
    EXPECT_FALSE(list.EndEdit());
    EXPECT_FALSE(list.CancelEdit());
}

TEST_F(CouponPageTest, ACheckClickAndAllOffGoThroughSetCheck)
{
    CValueList list(Layers(), kCouponCitc);
    int redraws = 0;
    list.onPreviewRedraw = [&] { ++redraws; };
    list.Click(0, 0);
    EXPECT_TRUE(list.RowChecked(0));
    list.refused = 1;
    list.Click(1, 0);
    EXPECT_FALSE(list.RowChecked(1));  // refused by the page: the check stays
    list.SetAllChecks(true);
    list.SetAllChecks(false);
    EXPECT_FALSE(list.RowChecked(0));
    EXPECT_FALSE(list.RowChecked(2));
    // One request from each of the two clicks, the refused one included, and three rows for each
    // of the two SetAllChecks calls: 2 + 3 + 3 = 8. The preview is redrawn four times in all, so
    // not once per request.
    EXPECT_EQ(list.checks.size(), 8u);
    EXPECT_EQ(redraws, 4);
}

TEST_F(CouponPageTest, TheChoiceTakesItsItemOnlyForTheColumnsAsked)
{
    CValueList list(Layers(), kCouponCitc);
    std::string text;
    list.EnsureListChoice();
    list.ChoiceItems() = {"Signal", "Plane"};
    list.ShowListChoice(0, 2, 2);
    list.SetChoiceSelection(1);
    // The braces list the columns the caller answers for. The choice stands in column 2, so the
    // result is true. For column 1 below it is false, yet text still receives the selected item,
    // so the result and not the text tells whether to use it.
    EXPECT_TRUE(list.EndListChoice(text, {2, 3}));
    EXPECT_EQ(text, "Plane");
    list.ShowListChoice(0, 1, 2);
    list.SetChoiceSelection(0);
    EXPECT_FALSE(list.EndListChoice(text, {2, 3}));
    EXPECT_EQ(text, "Signal");
    list.ShowListChoice(0, 2, 2);
    list.SetChoiceSelection(0);
    EXPECT_TRUE(list.EscapePressed());
    EXPECT_FALSE(list.IsChoiceOpen());
}

TEST_F(CouponPageTest, TheChoiceBoxOpensWhereThereIsRoom)
{
    const SListRect client{0, 0, 400, 300};
    struct Case {
        const char* what;
        SListRect cell;
        int width, rows;
        // A box takes at least the width of its cell: 50 asked, 60 given. In the third case 80
        // plus 20 for the scroll bar ends at 200. In the last, 330 + 120 = 450 passes the client's
        // 400, so the right edges meet at 390 and the left one falls on 270.
        SListRect box;
    } cases[] = {
        // 5 rows wanted: h0 = 5 - 0 = 5 rows of 20; below wins, no scroll bar.
        {"top of the list, room below", {100, 40, 160, 60}, 50, 5, {100, 40, 160, 140}},
        // Near the bottom: more room above, the box ends at the cell's bottom edge.
        {"near the bottom opens upwards", {100, 260, 160, 280}, 50, 5, {100, 180, 160, 280}},
        // 30 rows: h0 = min(27, 20) rows = 400 > 280 room: a scroll bar, 20 more pixels.
        {"too many rows get a scroll bar", {100, 20, 160, 40}, 80, 30, {100, 20, 200, 300}},
        // Near the right edge the box ends at the cell's right edge.
        {"near the right edge", {330, 40, 390, 60}, 120, 5, {270, 40, 390, 140}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceListChoice(c.cell, client, c.width, c.rows, 20), c.box) << c.what;
}

TEST_F(CouponPageTest, ColumnLayoutsAreKeptPerCouponType)
{
    {
        CValueList citc(Layers(), kCouponCitc);
        citc.SetColumnWidth(1, 222);
        ASSERT_TRUE(citc.SetColumnOrder({0, 2, 1}));
        citc.SaveColumnLayout();
    }
    CValueList nextCitc(Layers(), kCouponCitc);
    nextCitc.LoadColumnLayout();
    EXPECT_EQ(nextCitc.Columns()[1].width, 222);
    EXPECT_EQ(nextCitc.ColumnOrder(), (std::vector<int>{0, 2, 1}));
    // Stored names count columns from 1, so index 1 is "Col 2".
    EXPECT_EQ(ProfileGetInt("Create Coupon", "CITC Coupon Col 2 Width", 0), 222);
    CValueList d(Layers(), kCouponD);
    d.LoadColumnLayout();
    EXPECT_EQ(d.Columns()[1].width, 100);
    EXPECT_EQ(d.ColumnOrder(), (std::vector<int>{0, 1, 2}));
    // A second list of a page keeps its layout under a name of its own.
    CValueList net2(Layers(), kCouponCitc);
    net2.SetLayoutName("CITC Coupon - Net2");
    net2.LoadColumnLayout();
    EXPECT_EQ(net2.Columns()[1].width, 100);
    net2.SetColumnWidth(2, 77);
    net2.SaveColumnLayout();
    EXPECT_EQ(ProfileGetInt("Create Coupon", "CITC Coupon - Net2 Col 3 Width", 0), 77);
    // This is the first list's key. It holds 60 although that width was never changed, because
    // saving writes the untouched columns too, and net2 has left it alone.
    EXPECT_EQ(ProfileGetInt("Create Coupon", "CITC Coupon Col 3 Width", 0), 60);
}

TEST_F(CouponPageTest, DamagedStoredLayoutsKeepTheDefaults)
{
    ProfilePutInt("Create Coupon", "D Coupon Col 2 Width", -4);
    ProfilePutInt("Create Coupon", "D Coupon Col 3 Width", 4001);
    ProfilePutInt("Create Coupon", "D Coupon Col 1 Width", 4000);
    ProfilePutInt("Create Coupon", "D Coupon Col 1 Order", 2);
    ProfilePutInt("Create Coupon", "D Coupon Col 2 Order", 2);  // a column twice
    CValueList d(Layers(), kCouponD);
    d.LoadColumnLayout();
    // Widths are judged one by one: 4000 is still taken, while -4 and 4001 leave the defaults of
    // 100 and 60. The order is judged as a whole, so one column named twice drops all of it.
    EXPECT_EQ(d.Columns()[0].width, 4000);
    EXPECT_EQ(d.Columns()[1].width, 100);
    EXPECT_EQ(d.Columns()[2].width, 60);
    EXPECT_EQ(d.ColumnOrder(), (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(d.SetColumnOrder({0, 1}));
    EXPECT_FALSE(d.SetColumnOrder({0, 1, 3}));
}

TEST_F(CouponPageTest, TextSettingsWithTheValuesItStartedWithEndsAsCancel)
{
    tagCOUPONTEXT text;
    CCouponTextSettingsDlg same(text);
    EXPECT_EQ(same.charSpacing, "1.25");
    EXPECT_FALSE(same.Ok());

    CCouponTextSettingsDlg spacing(text);
    spacing.charSpacing = "1.5";
    EXPECT_TRUE(spacing.Ok());
    // The dialog writes an accepted value into the caller's text, so it shows up here and the next
    // dialog starts from it.
    EXPECT_DOUBLE_EQ(text.Spacing, 1.5);

    CCouponTextSettingsDlg height(text);
    height.charHeight = FormatCoord(text.Height + 2540);
    EXPECT_TRUE(height.Ok());
    EXPECT_EQ(text.Height, 127000 + 2540);
}

class CouponPreviewTest : public CouponPageTest {};

TEST_F(CouponPreviewTest, AnEmptyDesignShowsOneInchWithoutScrollBars)
{
    CCouponPreview p(Layers());
    EXPECT_TRUE(p.View().IsZero());
    p.FitAll();
    EXPECT_EQ(p.View(), TRct<int>(0, 0, coupontest::kInch, coupontest::kInch));
    EXPECT_TRUE(p.HorizontalBar().Hidden());
    EXPECT_TRUE(p.VerticalBar().Hidden());
}

TEST_F(CouponPreviewTest, ZoomInStopsAtTheMinimumWindowAndZoomOutHasNoLimit)
{
    CCouponPreview p(Layers());
    p.minWindowSize = 1000;
    p.FitAll();
    // 1,250 wide: 10 % is 125, 1,000 remain: allowed once; then 1,000 - 200 < 1,000.
    p.SetView(TRct<int>(0, 0, 1250, 1250));
    EXPECT_TRUE(p.ZoomIn(50, 50, 100, 100));
    EXPECT_EQ(p.View().Width(), 1000);
    EXPECT_FALSE(p.ZoomIn(50, 50, 100, 100));
    EXPECT_EQ(p.View().Width(), 1000);
    // Out without a limit of its own, up to the widest view a 32-bit side can hold.
    for (int i = 0; i < 200; ++i)
        p.ZoomOut(50, 50, 100, 100);
    // With a tenth added on both sides per step, 1,000 passes 2,000,000,000 after about 80 steps,
    // so the 200 steps also run against the limit. A 32-bit int ends at 2,147,483,647, and a side
    // beyond that would overflow.
    EXPECT_GT(p.View().Width(), 2000000000);
    EXPECT_GT(p.View().Height(), 2000000000);
}

TEST_F(CouponPreviewTest, ZoomCentresOnThePointUnderTheCursor)
{
    CCouponPreview p(Layers());
    p.FitAll();
    const TPt<int> corner = p.ClientToDesign(0, 0, 100, 100);
    // Client y grows downwards and design y upwards, so the top left pixel is the design's left
    // edge at full height.
    EXPECT_EQ(corner, TPt<int>(0, coupontest::kInch));
    p.ZoomOut(100, 100, 100, 100);
    // The centre expected is 1.1 inches: the design point of pixel 100 in a view already grown by
    // a tenth on each side, from 0..1 to -0.1..1.1, not the 1 inch that pixel showed before the
    // zoom.
    EXPECT_EQ(p.View().x1 + p.View().Width() / 2, coupontest::kInch + coupontest::kInch / 10);
}

TEST_F(CouponPreviewTest, ScrollingToAnEndKeepsTheViewSize)
{
    CCouponPreview p(Layers());
    p.FitAll();
    p.SetView(TRct<int>(1000000, 1000000, 1500000, 1400000));
    EXPECT_FALSE(p.HorizontalBar().Hidden());
    // The steps follow one another on the same view, so each starts where the last one left it.
    // Width and height must survive both the move and the stop at an edge.
    for (int action : {kScrollToStart, kScrollToEnd, kScrollLineBack, kScrollPageForward, kScrollLineForward}) {
        for (bool horizontal : {true, false}) {
            p.Scroll(horizontal, action);
            EXPECT_EQ(p.View().Width(), 500000) << action;
            EXPECT_EQ(p.View().Height(), 400000) << action;
        }
    }
    p.Scroll(true, kScrollToStart);
    p.Scroll(false, kScrollToStart);
    EXPECT_EQ(p.View().x1, 0);
    EXPECT_EQ(p.View().y2, coupontest::kInch);  // the bar's start is the design's top
    // A line past the start stays at the edge.
    p.Scroll(true, kScrollLineBack);
    EXPECT_EQ(p.View().x1, 0);
    p.Scroll(true, kScrollToEnd);
    EXPECT_EQ(p.View().x2, coupontest::kInch);
}

}  // namespace
