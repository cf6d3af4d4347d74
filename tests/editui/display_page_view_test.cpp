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
#include "editui/OffscreenApplication.h"
#include "model/Highlights.h"
#include "platform/UiPort.h"
#include "view/DisplayPage.h"
#include "view/OverviewBar.h"
#include "view/ViewFixture.h"
#include "view/ui/DisplayPageView.h"
#include "view/ui/OverviewBarView.h"

using namespace viewtest;

// Tests the Display page and the overview bar through their Qt widgets. Page edits go into the
// model at once, but the program's settings change only when Apply succeeds. The fixture creates
// the Qt application before any widget and sets units and grid before each test, since the page
// model takes its starting values from the design environment. The bar is checked by reading
// pixels at positions computed by the frame function.
class DisplayPageViewTest : public ViewTest {
protected:
    void SetUp() override
    {
        EnsureOffscreenApplication();
        ViewTest::SetUp();
        HeadlessUiPort().Clear();
        tagDESIGNENV& d = GetDesignEnv();
        d.Units = kUnitMil;
        d.ViewMetric = 0;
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
    // The last preset is 100 mil, and at 2540 to the mil that is 254000.
    EXPECT_EQ(view.GridEdit(1)->text().toStdString(), FormatCoord(254000));
    // A spacing of 0 is raised to 2540, which is 1 mil, and the check moves to radio 0.
    view.GridEdit(0)->setText("0");
    emit view.GridEdit(0)->editingFinished();
    EXPECT_EQ(view.GridEdit(0)->text().toStdString(), FormatCoord(2540));
    EXPECT_TRUE(view.GridRadio(0)->isChecked());
}

TEST_F(DisplayPageViewTest, ColourButtonsAndOkGoThroughTheModel)
{
    CCfgDisplayPage model;
    CDisplayPageView view(model);
    // The answer is queued before the click, because the click asks for the colour and uses the
    // reply before returning.
    HeadlessUiPort().PushColorAnswer(kIndexGreen);
    view.HighlightButton(0)->click();
    EXPECT_EQ(view.HighlightButton(0)->ColourIndex(), kIndexGreen);
    // An empty answer is a cancelled choice, so the button keeps the model's colour.
    HeadlessUiPort().PushColorAnswer(std::nullopt);
    view.BackgroundButton()->click();
    EXPECT_EQ(view.BackgroundButton()->ColourIndex(), model.backgroundColour);

    // A spin box clamps setValue to its range, so it must admit 101 for the page's own check to
    // refuse it.
    view.EndCapBox()->setValue(101);
    EXPECT_FALSE(view.Apply());
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "Please enter an integer between 0 and 100.");
    // A refused Apply writes nothing, not even the valid green picked earlier.
    EXPECT_NE(QueryHighlightColor(), kIndexGreen);
    view.EndCapBox()->setValue(4);
    EXPECT_TRUE(view.Apply());
    EXPECT_EQ(QueryHighlightColor(), kIndexGreen);
    EXPECT_EQ(Options().display.Int("End Cap"), 4);
}

TEST_F(DisplayPageViewTest, OverviewBarPaintsTheFramesOfTheDesignAndTheView)
{
    CLayer* layer = Layer(0, kIndexWhite);
    layer->extents = TRct<int>(0, 0, 64000, 32000);
    Show(TRct<int>(16000, 8000, 48000, 24000));
    COverviewBarView bar;
    bar.resize(72, 72);
    const QImage picture = bar.Picture();
    // The size must match the bar's 72 by 72, or the sampled pixels would miss the drawn frames.
    const auto frames = OverviewFrames(CRect(0, 0, 72, 72), OverviewDesignRect(*m_table), ViewWindow());
    ASSERT_EQ(frames.size(), 2u);
    const CRect& design = frames[0].rect;
    const CRect& view = frames[1].rect;
    // Sampling halfway down the left edge hits the frame line itself: black for the design, red
    // for the view.
    EXPECT_EQ(picture.pixel(design.left, (design.top + design.bottom) / 2) & 0xFFFFFF, 0u);
    EXPECT_EQ(picture.pixel(view.left, (view.top + view.bottom) / 2) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(picture.pixel(2, 2), picture.pixel(design.left + 2, 2));  // the face around
}
