// The spin button's repeat: one command for a click, one per tick while held, none at a release
// after ticks, none after the capture is lost.
#include <gtest/gtest.h>

#include "appsvc/SpinRepeat.h"

TEST(SpinRepeatTest, AClickSendsOneAndAHoldSendsOnePerTick)
{
    struct Case {
        int ticks;
        int sent;
    } cases[] = {{0, 1}, {1, 1}, {6, 6}};  // a second's hold is six ticks of 150 ms
    for (const Case& c : cases) {
        CSpinRepeat r;
        int sent = 0;
        EXPECT_TRUE(r.Press());
        EXPECT_FALSE(r.Press()) << "the timer runs already";
        for (int i = 0; i < c.ticks; ++i)
            sent += r.Tick() ? 1 : 0;
        sent += r.Release() ? 1 : 0;
        EXPECT_EQ(sent, c.sent) << c.ticks;
        EXPECT_FALSE(r.Repeating());
        EXPECT_FALSE(r.Tick()) << "no tick after the release";
    }
}

TEST(SpinRepeatTest, LosingTheCaptureStopsWithoutACommand)
{
    CSpinRepeat r;
    r.Press();
    r.CaptureLost();
    EXPECT_FALSE(r.Tick());
    EXPECT_FALSE(r.Release());
    EXPECT_FALSE(r.Release()) << "a release without a press sends nothing";
}
