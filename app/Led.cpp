#include "app/Led.h"

#include <QPainter>
#include <QTimer>

namespace {

constexpr int kSprite = 16;

}  // namespace

CLed::CLed(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(kSprite, kSprite);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &CLed::OffTimerTick);
}

void CLed::SetLed(int colour, int mode, int shape)
{
    m_colour = colour;
    m_mode = mode;
    m_shape = shape;
    repaint();
}

void CLed::StartOffTimer(int milliseconds)
{
    m_timerRunning = true;
    m_timer->start(milliseconds);
}

void CLed::OffTimerTick()
{
    m_timer->stop();
    m_timerRunning = false;
    SetLed(m_colour, kOff, m_shape);
}

QRect CLed::SpriteRect(const QSize& client)
{
    if (client.width() > 15 && client.height() > 15)
        return QRect((client.width() - kSprite) / 2, (client.height() - kSprite) / 2, kSprite, kSprite);
    return QRect(0, 0, kSprite, kSprite);
}

QColor CLed::SpriteColour(int colour, int mode)
{
    if (mode == kDisabled)
        return QColor(160, 160, 160);
    QColor c;
    switch (colour) {
    case kGreen:
        c = QColor(0, 224, 0);
        break;
    case kYellow:
        c = QColor(240, 224, 0);
        break;
    case kBlue:
        c = QColor(0, 96, 255);
        break;
    default:
        c = QColor(240, 0, 0);
        break;
    }
    // Off is the same colour, dimmed.
    return mode == kOn ? c : c.darker(300);
}

void CLed::paintEvent(QPaintEvent*)
{
    // Around the shape the window's own background shows, as the sheet's magenta does.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect r = SpriteRect(size()).adjusted(2, 2, -2, -2);
    p.setPen(QColor(64, 64, 64));
    p.setBrush(SpriteColour(m_colour, m_mode));
    if (m_shape == kSquare)
        p.drawRoundedRect(r, 2, 2);
    else
        p.drawEllipse(r);
}
