// The status light: a 16 by 16 sprite in one of four colours (red, green, yellow, blue), lit, off
// or disabled, in one of two shapes, centred in its window when that is larger than 15 pixels both
// ways, else at its top-left corner. The busy light of the status bar is one.
#pragma once

#include <QWidget>

class QTimer;

class CLed final : public QWidget {
public:
    // Colour offsets (pixels into the light sheet), modes and shape offsets.
    static constexpr int kRed = 0, kGreen = 16, kYellow = 32, kBlue = 48;
    static constexpr int kOn = 0, kOff = 1, kDisabled = 2;
    static constexpr int kRound = 0, kSquare = 64;

    explicit CLed(QWidget* parent = nullptr);
    // Stores the look and draws it at once.
    void SetLed(int colour, int mode, int shape);
    int Colour() const { return m_colour; }
    int Mode() const { return m_mode; }
    int Shape() const { return m_shape; }
    // Goes off (same colour and shape) after the time; the timer runs until its first tick.
    void StartOffTimer(int milliseconds);
    bool TimerRunning() const { return m_timerRunning; }
    void OffTimerTick();
    // Where the sprite goes in a window of that size.
    static QRect SpriteRect(const QSize& client);
    // The sprite's colour for a look (transparent outside the shape).
    static QColor SpriteColour(int colour, int mode);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_colour = kRed;
    int m_mode = kOff;
    int m_shape = kRound;
    bool m_timerRunning = false;
    QTimer* m_timer = nullptr;
};
