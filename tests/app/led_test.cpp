// The status light: where its sprite sits, its looks, the off timer, and the busy light's use.
#include <gtest/gtest.h>

#include <QImage>
#include <QStatusBar>

#include "QtWidgetsApp.h"
#include "app/FrameStatusBar.h"
#include "app/Led.h"

// Checks the light without waiting on a clock: position and colours come from static functions,
// the look from a grabbed picture, and the timer's end from a tick called by hand. The last test
// reads the same light through the frame's status bar.
TEST(LedTest, TheSpriteIsCentredOnlyInAWindowLargerThanFifteenPixels)
{
    struct Case {
        QSize client;
        QPoint at;
    } cases[] = {{{15, 15}, {0, 0}}, {{16, 16}, {0, 0}}, {{20, 20}, {2, 2}}, {{40, 15}, {0, 0}}, {{30, 24}, {7, 4}}};
    // The sprite is 15 pixels wide and high and sits at half the spare room, rounded down: 30x24
    // gives (7, 4), 16x16 gives (0, 0). Both sides must exceed 15, so 40x15 stays at the corner.
    for (const Case& c : cases)
        EXPECT_EQ(CLed::SpriteRect(c.client).topLeft(), c.at) << c.client.width() << "x" << c.client.height();
}

TEST(LedTest, LooksAndTheOffTimer)
{
    pxtest::EnsureQtWidgetsApplication();
    CLed led;
    led.resize(20, 20);
    led.SetLed(CLed::kRed, CLed::kOn, CLed::kRound);
    const QImage lit = led.grab().toImage();
    const QColor centre = lit.pixelColor(10, 10);
    EXPECT_GT(centre.red(), 200);
    EXPECT_LT(centre.green(), 60);
    EXPECT_LT(CLed::SpriteColour(CLed::kRed, CLed::kOff).red(), 200) << "off is dimmed";
    // A disabled light looks the same whatever its colour.
    EXPECT_EQ(CLed::SpriteColour(CLed::kBlue, CLed::kDisabled), CLed::SpriteColour(CLed::kRed, CLed::kDisabled));

    led.SetLed(CLed::kYellow, CLed::kOn, CLed::kSquare);
    led.StartOffTimer(10000);
    EXPECT_TRUE(led.TimerRunning());
    // The tick stops the timer and changes the mode alone; colour and shape stay.
    led.OffTimerTick();
    EXPECT_FALSE(led.TimerRunning());
    EXPECT_EQ(led.Mode(), CLed::kOff);
    EXPECT_EQ(led.Colour(), CLed::kYellow);
    EXPECT_EQ(led.Shape(), CLed::kSquare);
}

TEST(LedTest, TheBusyLightIsRedWhenLitAndGreenOffWhenIdle)
{
    pxtest::EnsureQtWidgetsApplication();
    QStatusBar bar;
    CFrameStatusBar status(bar);
    EXPECT_EQ(status.Light().Colour(), CLed::kGreen);
    EXPECT_EQ(status.Light().Mode(), CLed::kOff);
    status.SetLight(true);
    EXPECT_EQ(status.Light().Colour(), CLed::kRed);
    EXPECT_EQ(status.Light().Mode(), CLed::kOn);
}
