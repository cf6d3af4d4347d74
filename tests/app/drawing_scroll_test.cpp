// The drawing widget's scroll bars: the state the engine gives them in database units, the
// requests they send back, and the view window they move through the engine's scroll handler.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <memory>
#include <vector>

#include "QtWidgetsApp.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "model/DesignLayers.h"
#include "support/CleanSession.h"
#include "support/KeptPorts.h"
#include "support/TempFolder.h"
#include "view/ViewScroll.h"
#include "view/ViewWindow.h"
#include "view/ZoomPan.h"
#include "view/ui/DrawingWidget.h"

namespace {

// Checks the scroll bars in both directions: bar states set by the engine become Qt ranges and
// values, and user actions on the bars become numbered requests to a handler. Bar 0 is the
// horizontal one and bar 1 the vertical one. A bar does not keep a position the user gave it; it
// shows the last state it was set to, so the view has to move and hand back a new state. The last
// test closes that loop with a real layer table, view host and scroll handler.
struct Request {
    int which, request, track;
    tagSCROLLBARSTATE given;
};

class DrawingScrollTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        m_widget = std::make_unique<CDrawingWidget>();
        pxtest::StartCleanSession(m_folder);
        m_widget->resize(300, 200);
    }
    void TearDown() override { ResetSession(); }

    pxtest::TempFolder m_folder{"app"};
    // Held by pointer because a widget may be constructed only after the application object
    // exists, which SetUp sees to.
    std::unique_ptr<CDrawingWidget> m_widget;
};

}  // namespace

TEST_F(DrawingScrollTest, ABarShowsItsStateInDatabaseUnits)
{
    // In order: minimum, maximum, page and position. Qt's maximum is the largest value, not the
    // end of the range, so it becomes 2100000 - 1000000 = 1100000.
    const tagSCROLLBARSTATE state{-100000, 2100000, 1000000, 200000, 0};
    m_widget->SetScrollBar(0, state);
    const QScrollBar* h = m_widget->ScrollBar(0);
    EXPECT_EQ(h->minimum(), -100000);
    EXPECT_EQ(h->maximum(), 1100000) << "the last value leaves a page before the maximum";
    EXPECT_EQ(h->pageStep(), 1000000);
    EXPECT_EQ(h->singleStep(), 100000);
    EXPECT_EQ(h->value(), 200000);
    EXPECT_TRUE(h->isEnabled());
    EXPECT_EQ(m_widget->ScrollBarState(0), state);

    // Nothing to scroll: the bar stays where it is, disabled; a small page steps by 100.
    m_widget->SetScrollBar(1, tagSCROLLBARSTATE{0, 0, 900, 40, 0});
    const QScrollBar* v = m_widget->ScrollBar(1);
    EXPECT_FALSE(v->isEnabled());
    // A tenth of this page would be 90, as 1000000 gave 100000 above; the step is held at 100.
    EXPECT_EQ(v->singleStep(), 100);
    EXPECT_EQ(v->minimum(), 0);
    // The page of 900 is larger than the empty range, yet the maximum stays at 0 and does not turn
    // negative.
    EXPECT_EQ(v->maximum(), 0);
}

TEST_F(DrawingScrollTest, TheClientAreaLeavesRoomForTheBars)
{
    CQtViewHost host;
    host.AddWidget(m_widget.get());
    const CRect client = host.ClientRect(m_widget->Id());
    // The vertical bar takes its width from the client area and the horizontal bar its height; the
    // picture has to match what is left.
    EXPECT_EQ(client.Width(), m_widget->width() - m_widget->ScrollBar(1)->sizeHint().width());
    EXPECT_EQ(client.Height(), m_widget->height() - m_widget->ScrollBar(0)->sizeHint().height());
    EXPECT_EQ(m_widget->Port().Width(), client.Width());
    EXPECT_EQ(m_widget->Port().Height(), client.Height());
    // The host hands the engine's bar states to the widget.
    host.SetScrollBar(m_widget->Id(), 1, tagSCROLLBARSTATE{0, 5000, 1000, 2500, 0});
    EXPECT_EQ(m_widget->ScrollBar(1)->value(), 2500);
}

TEST_F(DrawingScrollTest, TheBarsActionsBecomeScrollRequests)
{
    std::vector<Request> seen;
    m_widget->SetScrollHandler(
        [&seen](CDrawingWidget&, int which, const tagSCROLLBARSTATE& bar, int request, int track) {
            seen.push_back({which, request, track, bar});
        });
    // The largest value is 100000 - 10000 = 90000, so 50000 leaves room both ways and the later
    // thumb position of 70000 is within range.
    const tagSCROLLBARSTATE state{0, 100000, 10000, 50000, 0};
    m_widget->SetScrollBar(0, state);
    m_widget->SetScrollBar(1, state);
    // The request numbers do not depend on the bar: 0 and 1 step back and on, 2 and 3 page back
    // and on, 6 and 7 go to the ends.
    const struct {
        int which;
        QAbstractSlider::SliderAction action;
        int request;
    } cases[] = {
        {0, QAbstractSlider::SliderSingleStepSub, 0}, {0, QAbstractSlider::SliderSingleStepAdd, 1},
        {0, QAbstractSlider::SliderPageStepSub, 2},   {0, QAbstractSlider::SliderPageStepAdd, 3},
        {1, QAbstractSlider::SliderSingleStepSub, 0}, {1, QAbstractSlider::SliderPageStepAdd, 3},
        {1, QAbstractSlider::SliderToMinimum, 6},     {1, QAbstractSlider::SliderToMaximum, 7},
    };
    for (const auto& c : cases) {
        seen.clear();
        m_widget->ScrollBar(c.which)->triggerAction(c.action);
        ASSERT_EQ(seen.size(), 1u) << c.request;
        EXPECT_EQ(seen[0].which, c.which);
        EXPECT_EQ(seen[0].request, c.request);
        // The handler gets the state the engine last set, not the value the bar was about to take.
        EXPECT_EQ(seen[0].given, state);
        // The handler moved nothing: the bar goes back to where the view is.
        EXPECT_EQ(m_widget->ScrollBar(c.which)->value(), 50000) << c.request;
    }
    // Moving the thumb sends its position as the track.
    seen.clear();
    // With tracking on, which is Qt's default, this triggers the slider-move action just as
    // dragging does.
    m_widget->ScrollBar(0)->setSliderPosition(70000);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].request, 5);
    EXPECT_EQ(seen[0].track, 70000);
    EXPECT_EQ(m_widget->ScrollBar(0)->value(), 50000);
}

TEST_F(DrawingScrollTest, ScrollingMovesTheViewWindowAndTheBarsFollow)
{
    CApertureList apertures(false);
    CLayerTable table(&apertures);
    table.Reset(0);
    table.InitAllLayers(false);
    pxtest::CKeptPorts ports;
    // Registered before the replacement below, so that Restore at the end can put the previous
    // design layers back.
    ports.Keep(DesignLayers, SetDesignLayers);
    SetDesignLayers(&LayerTableDesignLayers());
    SetCurrentLayerTable(&table);
    GetDesignEnv().DesignLoaded = 1;
    CQtViewHost host;
    SetViewHost(&host);
    host.AddWidget(m_widget.get());
    m_widget->SetScrollHandler([](CDrawingWidget& w, int which, const tagSCROLLBARSTATE& bar, int request, int track) {
        HandleViewScroll(w.Id(), bar, which, request, track);
    });
    SetCurrentView(m_widget->Id(), false);

    // Nothing visible: the limits are the film box with its margins; show the middle of it.
    const TRct<int> limits = GetScrollLimits();
    // An eighth to each side of the centre makes a view a quarter of the limits wide. With limits
    // 0 to 8000 the view is 3000 to 5000, and a page of 2000 to the right still fits.
    const int qw = (limits.x2 - limits.x1) / 8, qh = (limits.y2 - limits.y1) / 8;
    const int cx = limits.x1 + (limits.x2 - limits.x1) / 2, cy = limits.y1 + (limits.y2 - limits.y1) / 2;
    SetViewWindowRect(TRct<int>(cx - qw, cy - qh, cx + qw, cy + qh));
    // The redraw is what gives the bars their state; the checks below read it from them.
    RedrawView(false);
    const TRct<int> before = ViewWindow();
    QScrollBar* h = m_widget->ScrollBar(0);
    EXPECT_TRUE(h->isEnabled());
    EXPECT_EQ(h->minimum(), limits.x1);
    EXPECT_EQ(h->value(), before.x1);

    // The action runs the handler before it returns, so the view window can be read straight
    // after.
    h->triggerAction(QAbstractSlider::SliderPageStepAdd);
    const TRct<int> after = ViewWindow();
    EXPECT_EQ(after.x1, before.x1 + (before.x2 - before.x1));
    EXPECT_EQ(after.y1, before.y1);
    EXPECT_EQ(h->value(), after.x1) << "the redraw gave the bar its new position";

    // The vertical bar counts from the top of the limits.
    QScrollBar* v = m_widget->ScrollBar(1);
    // Database y grows upwards while the bar's value grows downwards, hence the mirrored formula.
    // With limits 0 to 8000, a view from 6000 to 8000 gives 0 and one from 3000 to 5000 gives
    // 3000.
    EXPECT_EQ(v->value(), limits.y1 + limits.y2 - (after.y2 - after.y1) - after.y1);
    const int oldValue = v->value();
    v->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_GT(ViewWindow().y1, after.y1) << "up moves the view window up";
    EXPECT_LT(v->value(), oldValue);

    // The host and the table are locals, so the global pointers to them must be cleared before
    // they go out of scope.
    SetViewHost(nullptr);
    SetCurrentLayerTable(nullptr);
    ports.Restore();
}
