// The Display page's window and the "Aerial" bar's window, offscreen.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "model/Highlights.h"
#include "platform/UiPort.h"
#include "support/qt/QtTestApp.h"
#include "view/DisplayPage.h"
#include "view/ViewFixture.h"
#include "view/ui/DisplayPageView.h"
#include "view/ui/OverviewBarView.h"

using namespace viewtest;

class DisplayPageViewTest : public ViewTest {
protected:
    void SetUp() override
    {
        // Qt needs its application object before any widget is built, so this comes ahead of
        // everything else.
        pxtest::EnsureQtApplication();
        ViewTest::SetUp();
        // Drops the messages and queued answers of earlier tests, since a test reads the last
        // message and counts on its own answers coming next.
        HeadlessUiPort().Clear();
        tagDESIGNENV& d = GetDesignEnv();
        d.Units = kUnitMil;
        d.ViewMetric = 0;
        // 63500 for 25 mil means 2540 units to the mil, which gives the values expected below:
        // 254000 is 100 mil and 2540 is 1 mil.
        d.Grid.GridX = d.Grid.GridY = 63500;  // 25 mil
    }
};

TEST_F(DisplayPageViewTest, ShowsTheUnitsPresetsAndTheSelectedOne)
{
    CCfgDisplayPage model;
    CDisplayPageView view(model);
    EXPECT_EQ(view.GridRadio(1)->text(), "10");
    EXPECT_EQ(view.GridRadio(5)->text(), "100");
    EXPECT_EQ(view.GridUnitLabel(0)->text(), "mil");
    EXPECT_TRUE(view.GridRadio(3)->isChecked());

    view.GridRadio(5)->click();
    EXPECT_EQ(view.GridEdit(1)->text().toStdString(), FormatCoord(254000));
    view.GridEdit(0)->setText("0");
    // setText alone does not emit editingFinished, so the signal is sent by hand to make the page
    // take the text. A grid of 0 is not kept: it becomes 1 mil, and the selected preset follows.
    emit view.GridEdit(0)->editingFinished();
    EXPECT_EQ(view.GridEdit(0)->text().toStdString(), FormatCoord(2540));
    EXPECT_TRUE(view.GridRadio(0)->isChecked());
}

TEST_F(DisplayPageViewTest, ColourButtonsAndOkGoThroughTheModel)
{
    CCfgDisplayPage model;
    CDisplayPageView view(model);
    // The answer is queued before the click because the colour is asked for while the click is
    // handled. The empty answer further down stands for no choice, and the button then keeps the
    // model's colour.
    HeadlessUiPort().PushColorAnswer(kIndexGreen);
    view.HighlightButton(0)->click();
    EXPECT_EQ(view.HighlightButton(0)->ColourIndex(), kIndexGreen);
    HeadlessUiPort().PushColorAnswer(std::nullopt);
    view.BackgroundButton()->click();
    EXPECT_EQ(view.BackgroundButton()->ColourIndex(), model.backgroundColour);

    // 101 is the first value past the upper limit. The refused Apply must store nothing, not even
    // the valid highlight colour picked earlier; the next one, with 4, stores both.
    view.EndCapBox()->setValue(101);
    EXPECT_FALSE(view.Apply());
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "Please enter an integer between 0 and 100.");
    EXPECT_NE(QueryHighlightColor(), kIndexGreen);
    view.EndCapBox()->setValue(4);
    EXPECT_TRUE(view.Apply());
    EXPECT_EQ(QueryHighlightColor(), kIndexGreen);
    EXPECT_EQ(Options().display.Int("End Cap"), 4);
}

TEST_F(DisplayPageViewTest, OverviewBarDrawsBothFrames)
{
    CLayer* layer = Layer(0, kIndexWhite);
    layer->extents = TRct<int>(0, 0, 64000, 32000);
    Show(TRct<int>(16000, 8000, 48000, 24000));  // widened to (16,000, 0)-(48,000, 32,000)
    COverviewBarView bar;
    bar.resize(72, 72);
    const QImage picture = bar.Picture();
    // A sample from the corner, outside both frames. Column 20 lies between the two left edges and
    // must match it, which shows that the design's frame is an outline and not filled.
    const QRgb face = picture.pixel(2, 2);
    EXPECT_EQ(picture.pixel(12, 40) & 0xFFFFFF, 0u);  // the design's left edge
    EXPECT_EQ(picture.pixel(27, 40) & 0xFFFFFF, 0xFF0000u);  // the view's left edge
    EXPECT_EQ(picture.pixel(20, 40), face);
}
