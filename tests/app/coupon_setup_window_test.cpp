// The "Coupon Setup" window over its model, offscreen: coupons added from the Add Coupon menu get
// their tabs and the preview follows them, OK keeps them and Cancel does not, Escape never closes, the
// command opened twice shows the one window, and a page list's in-place edit.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include "DesignWindowFixture.h"
#include "app/CouponSetupWindow.h"
#include "app/ExportNcWindow.h"
#include "appsvc/Color.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "layers/Stackup.h"
#include "panel/coupons/Coupon.h"
#include "panel/coupons/CouponDesign.h"
#include "panel/coupons/CouponPage.h"
#include "panel/coupons/CouponWindow.h"
#include "pxdb/stackup/ReqSet.h"
#include "shell/CouponCommands.h"
#include "shell/WindowDialogs.h"

namespace {

// Runs each test on a four-layer stack over an offscreen design window. The coupon window, the
// installed dialogs object and the design's requirement sets are reached through free functions
// and not through the fixture, so TearDown has to reset all three or one test would leak into the
// next.
class CouponSetupWindowTest : public DesignWindowTest {
protected:
    CouponSetupWindowTest() : DesignWindowTest("coupon-setup-window") {}
    void SetUp() override
    {
        // The base SetUp must come first, because the layer loop below already uses m_table.
        DesignWindowTest::SetUp();
        // Four entries for layer indexes 0 to 3, which are named L1 to L4. GetLayer is
        // dereferenced without a check, so the table needs at least four layers by now.
        const int types[] = {LT_TOP, LT_INNER, LT_INNER, LT_BOTTOM};
        for (int i = 0; i < 4; ++i) {
            CLayer& l = *m_table->GetLayer(i);
            l.Type = types[i];
            l.LyrName = "L" + std::to_string(i + 1);
        }
    }
    void TearDown() override
    {
        CloseSetupCouponsDialog(true);
        // The tests install the address of a local object, so the pointer is dropped here and the
        // next test starts without one.
        SetWindowDialogs(nullptr);
        // Coupons kept by OK are held as requirement sets. Left behind, they would break the count
        // of 0 that the Cancel test expects.
        DesignReqSets().DeleteAllObjects();
        DesignWindowTest::TearDown();
    }
    // Triggers the menu entry whose text matches exactly, as a user's pick would. A text that
    // matches nothing does nothing and reports nothing, so it shows only in the caller's later
    // checks of the tabs.
    static void Choose(QPushButton& button, const char* text)
    {
        for (QAction* a : button.menu()->actions())
            if (a->text() == text)
                a->trigger();
    }
    static std::vector<std::string> TabTexts(QTabWidget& tabs)
    {
        std::vector<std::string> t;
        for (int i = 0; i < tabs.count(); ++i)
            t.push_back(tabs.tabText(i).toStdString());
        return t;
    }
    // Counts the coupons the design holds by walking its requirement sets and skipping those whose
    // type is not a coupon. It looks at the design and not at the window's tabs, so it tells what
    // OK or Cancel really left behind.
    static int CouponSets()
    {
        int n = 0;
        for (auto it = DesignReqSets().GetFirst(); it; ++it)
            n += CouponTypeOfReqSet(**it) != kCouponInvalid ? 1 : 0;
        return n;
    }
};

TEST_F(CouponSetupWindowTest, OkWalkAddsTabsFollowsThePreviewAndKeepsTheCoupons)
{
    CQtWindowDialogs dialogs(nullptr);
    // The dialogs object has to be installed before the command runs, since the test then asks
    // that same object for the window the command opened.
    SetWindowDialogs(&dialogs);
    ShowSetupCouponsDialog();
    auto* window = dynamic_cast<CCouponSetupWindow*>(dialogs.CouponSetup());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle().toStdString(), "Coupon Setup");
    // Being modeless is what lets the command be given a second time while the window is up.
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->Tabs().count(), 0);
    std::vector<std::string> menu;
    for (QAction* a : window->AddButton().menu()->actions())
        menu.push_back(a->text().toStdString());
    // The comparison covers the order of the entries as well as their texts.
    EXPECT_EQ(menu, (std::vector<std::string>{"D Coupon", "Propagated D Coupon", "Z Coupon", "CITC Coupon"}));

    Choose(window->AddButton(), "CITC Coupon");
    Choose(window->AddButton(), "D Coupon");
    // Each coupon type has its own numbering: the D coupon is added second and is still "D Coupon
    // 1". The tabs stand in the order of adding.
    EXPECT_EQ(TabTexts(window->Tabs()), (std::vector<std::string>{"CITC Coupon 1", "D Coupon 1"}));
    // The coupon added last becomes the current tab, here index 1 of two, and the preview checks
    // below depend on that.
    EXPECT_EQ(window->Tabs().currentIndex(), 1);
    EXPECT_FALSE(window->ClearButton().isEnabled());
    // The preview follows the current coupon: its view is the D coupon's extents, not the empty
    // design's inch square.
    const TRct<int>& view = CouponSetupWindow()->Preview().View();
    // 2540000 is the side of that inch square, so a wider view must come from the coupon. The view
    // is a reference into the preview and is therefore read before accept() takes the window down.
    EXPECT_GT(view.Width(), 2540000);
    EXPECT_LT(view.x1, 0);

    // The command again: the same window.
    ShowSetupCouponsDialog();
    EXPECT_EQ(dialogs.CouponSetup(), window);
    // Both the model window and the dialogs entry are gone as soon as accept() returns, before any
    // event is processed, so the window pointer is not used after this line.
    window->accept();
    EXPECT_EQ(CouponSetupWindow(), nullptr);
    EXPECT_EQ(dialogs.CouponSetup(), nullptr);
    EXPECT_EQ(CouponSets(), 2);
    // Lets events posted by the closing run while the local dialogs object still exists.
    QApplication::processEvents();
}

TEST_F(CouponSetupWindowTest, ThePreviewPaintsTheCurrentCoupon)
{
    // Without the program's colour table every layer colour is the background's.
    ASSERT_TRUE(LoadColorTable());
    m_table->AssignDefaultColors(0);
    CQtWindowDialogs dialogs(nullptr);
    SetWindowDialogs(&dialogs);
    ShowSetupCouponsDialog();
    auto* window = dynamic_cast<CCouponSetupWindow*>(dialogs.CouponSetup());
    ASSERT_NE(window, nullptr);
    Choose(window->AddButton(), "D Coupon");
    QApplication::processEvents();
    // A fixed size gives the pixel thresholds below a known area to refer to.
    window->Preview().resize(400, 300);
    const QImage image = window->Preview().grab().toImage();
    // The top copper's pads and the border show in their own colours over the background.
    CLayerTable& design = CouponSetupWindow()->DesignLayers();
    // A COLORREF keeps red in its low byte, then green, then blue: 0x00336699 gives red 0x99,
    // green 0x66 and blue 0x33.
    const auto colour = [](COLORREF c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); };
    const QColor background = colour(ColorFromIndex(0));
    // FlashColor is an index into the colour table and not a colour, so it goes through
    // ColorFromIndex. The layer is looked up by type in the window's own table, which avoids
    // relying on its position there.
    const QColor top = colour(ColorFromIndex(static_cast<int>(design.GetLayer(design.FindLayerNumberByType(LT_TOP))->FlashColor)));
    // With equal colours the counts below could not tell copper from background, so the test stops
    // here.
    ASSERT_NE(top, background);
    // Each pixel is sorted by exact colour into top copper, background or the rest. The border
    // falls into the rest, as would anything drawn in another colour.
    int topPixels = 0, other = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            topPixels += c == top ? 1 : 0;
            other += c != top && c != background ? 1 : 0;
        }
    // Both limits are floors and not exact counts, which leaves room for small changes in how the
    // coupon is drawn.
    EXPECT_GT(topPixels, 1000);
    EXPECT_GT(other, 100);
    // The corner outside the coupon is background.
    EXPECT_EQ(image.pixelColor(1, 1), background);
    window->reject();
    QApplication::processEvents();
}

TEST_F(CouponSetupWindowTest, AZCouponTabListsItsSlotsAndTheExportMenuOffersGerberAndNc)
{
    CQtWindowDialogs dialogs(nullptr);
    SetWindowDialogs(&dialogs);
    ShowSetupCouponsDialog();
    auto* window = dynamic_cast<CCouponSetupWindow*>(dialogs.CouponSetup());
    ASSERT_NE(window, nullptr);
    Choose(window->AddButton(), "Z Coupon");
    ASSERT_EQ(window->Tabs().count(), 1);
    // The tab's widget is itself the list view, so the cast fails if this coupon type gets another
    // kind of page.
    auto* list = dynamic_cast<CCouponListView*>(window->Tabs().widget(0));
    ASSERT_NE(list, nullptr) << "the impedance page shows its slot list";
    EXPECT_GT(list->topLevelItemCount(), 0);

    QPushButton* exportButton = nullptr;
    // The button is found by its text among all push buttons in the window; if several matched,
    // the last would be taken.
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->text() == "Export")
            exportButton = b;
    ASSERT_NE(exportButton, nullptr);
    ASSERT_NE(exportButton->menu(), nullptr);
    std::vector<std::pair<std::string, bool>> entries;
    for (QAction* a : exportButton->menu()->actions())
        entries.emplace_back(a->text().toStdString(), a->isEnabled());
    // Qt reads a single ampersand in a menu text as a shortcut mark. The doubled one is shown as
    // one, but text() returns it doubled.
    EXPECT_EQ(entries, (std::vector<std::pair<std::string, bool>>{{"IPC-2581...", true}, {"Gerber && NC...", true}}));
    window->reject();
    QApplication::processEvents();
}

TEST_F(CouponSetupWindowTest, CancelWalkKeepsNothingAndEscapeDoesNotClose)
{
    CQtWindowDialogs dialogs(nullptr);
    SetWindowDialogs(&dialogs);
    ShowSetupCouponsDialog();
    auto* window = dynamic_cast<CCouponSetupWindow*>(dialogs.CouponSetup());
    ASSERT_NE(window, nullptr);
    Choose(window->AddButton(), "D Coupon");
    ASSERT_EQ(window->Tabs().count(), 1);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The key goes straight to the window without needing focus. QDialog answers Escape with
    // reject() by default, so staying open depends on the window handling the key itself.
    QApplication::sendEvent(window, &escape);
    EXPECT_TRUE(window->isVisible());
    EXPECT_NE(CouponSetupWindow(), nullptr);
    window->reject();
    EXPECT_EQ(CouponSetupWindow(), nullptr);
    // The D coupon had its tab while the window was open, yet no requirement set for it remains
    // after reject().
    EXPECT_EQ(CouponSets(), 0);
    QApplication::processEvents();
}

// A list over two values, the second column edited in place.
class CTwoValues final : public CCouponList {
public:
    explicit CTwoValues(CLayerTable& t) : CCouponList(t, kCouponCitc)
    {
        SetupColumns({{30, kAlignLeft, ""}, {80, kAlignRight, "Value"}});
        // One row for each entry of values. GetCellText indexes values by row without a bounds
        // check, so rows and entries must stay equal in number.
        InsertRow(nullptr);
        InsertRow(nullptr);
    }
    bool SetCheck(int, bool) override { return true; }
    // Names the column that absorbs changes of the view's width; the other column keeps the width
    // set above.
    int GetStretchColumn() const override { return 1; }
    std::string GetCellText(int row, int column) override { return column == 1 ? values[static_cast<size_t>(row)] : ""; }
    void OnCellClick(int row, int column) override { StartEdit(row, column); }
    // The text is stored before the row is updated, because the refreshed cell reads it back
    // through GetCellText. In the other order the old value would stay on show.
    void CommitEdit(const std::string& text) override
    {
        values[static_cast<size_t>(EditRow())] = text;
        UpdateRow(EditRow());
    }
    std::vector<std::string> values{"1.5", "2.5"};
};

TEST_F(CouponSetupWindowTest, EscapeDropsTheListEditAndEnterTakesIt)
{
    CTwoValues list(*m_table);
    // The view works on the list by reference, so the list is declared first and is destroyed
    // after it.
    CCouponListView view(list, nullptr);
    view.resize(300, 200);
    view.show();
    // The click reaches OnCellClick, which calls StartEdit; the editor then opens with the cell's
    // text, "2.5" for row 1.
    list.Click(1, 1);
    ASSERT_NE(view.Editor(), nullptr);
    EXPECT_TRUE(view.Editor()->isVisible());
    EXPECT_EQ(view.Editor()->text().toStdString(), "2.5");
    list.SetEditText("7");
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape is sent to the view and not to the editor. The typed "7" never reaches CommitEdit, so
    // the cell still reads "2.5".
    QApplication::sendEvent(&view, &escape);
    EXPECT_FALSE(view.Editor()->isVisible());
    EXPECT_EQ(view.topLevelItem(1)->text(1).toStdString(), "2.5");
    list.Click(1, 1);
    list.SetEditText("7");
    // Ending the edit through the list runs CommitEdit, which stores "7" in values[1] and
    // refreshes the row.
    EXPECT_TRUE(list.EndEdit());
    EXPECT_EQ(view.topLevelItem(1)->text(1).toStdString(), "7");
}

TEST_F(CouponSetupWindowTest, AResizedListGivesTheChangeToItsStretchColumnOnly)
{
    CTwoValues list(*m_table);
    CCouponListView view(list, nullptr);
    view.resize(300, 200);
    view.show();
    // Lets the first layout at width 300 finish, so that the next resize is measured against it.
    QApplication::processEvents();
    // The first layout is no change.
    EXPECT_EQ(list.Columns()[0].width, 30);
    EXPECT_EQ(list.Columns()[1].width, 80);
    view.resize(360, 200);
    QApplication::processEvents();
    EXPECT_EQ(list.Columns()[0].width, 30);
    // Going from 300 to 360 adds 60, and the stretch column takes all of it: 80 + 60 = 140.
    EXPECT_EQ(list.Columns()[1].width, 140);
    EXPECT_EQ(view.columnWidth(1), 140);
    view.resize(200, 200);
    QApplication::processEvents();
    // Going from 360 to 200 takes away 160, which would leave 140 - 160 = -20, so the width stops
    // at 0. The first column does not give up the missing 20.
    EXPECT_EQ(list.Columns()[1].width, 0);  // never below 0
    EXPECT_EQ(list.Columns()[0].width, 30);
}

TEST_F(CouponSetupWindowTest, SignalLayerCountTakesACountWithinTheBoardsRange)
{
    CSignalLayerCountDlg model(20);  // 2 .. 20 - 6
    CSignalLayerCountWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "Signal Layer Count");
    EXPECT_EQ(window.Count().minimum(), 2);
    EXPECT_EQ(window.Count().maximum(), 14);
    EXPECT_EQ(window.Count().value(), 8);
    // 14 is the top of the range; QSpinBox would clamp a larger value to it.
    window.Count().setValue(14);
    window.accept();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(model.count, 14);
}

}  // namespace
