/*
 * Turns a held left button into repeated commands. A press starts m_repeat and the timer, each
 * timeout asks m_repeat whether to send, and a release stops the timer and sends once if m_repeat
 * reports a click. Losing the focus or being hidden ends the repeat without a command.
 */
#include "app/SpinButton.h"

#include <QBitmap>
#include <QIcon>
#include <QMouseEvent>
#include <QTimer>

CSpinButton::CSpinButton(int id, QWidget* parent) : QPushButton(parent), m_id(id)
{
    setObjectName(QStringLiteral("BxSpinButton"));
    m_timer = new QTimer(this);
    m_timer->setInterval(CSpinRepeat::kPeriodMs);
    connect(m_timer, &QTimer::timeout, this, &CSpinButton::Tick);
}

void CSpinButton::SetBitmaps(const QPixmap& enabled, const QPixmap& disabled)
{
    // Works on a copy, so the caller's pixmaps keep their grey.
    auto transparent = [](QPixmap p) {
        if (!p.isNull())
            p.setMask(p.createMaskFromColor(QColor(192, 192, 192)));
        return p;
    };
    QIcon icon;
    icon.addPixmap(transparent(enabled), QIcon::Normal);
    icon.addPixmap(transparent(disabled), QIcon::Disabled);
    setIcon(icon);
    if (!enabled.isNull())
        setIconSize(enabled.size());
}

void CSpinButton::Send()
{
    if (m_handler)
        m_handler(m_id);
}

void CSpinButton::Stop()
{
    m_timer->stop();
    m_repeat.CaptureLost();
}

void CSpinButton::Tick()
{
    if (m_repeat.Tick())
        Send();
}

void CSpinButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_repeat.Press())
        m_timer->start();
    QPushButton::mousePressEvent(event);
}

void CSpinButton::mouseReleaseEvent(QMouseEvent* event)
{
    bool click = false;
    if (event->button() == Qt::LeftButton) {
        m_timer->stop();
        click = m_repeat.Release();
    }
    // The base class finishes its own release handling before Send, so the handler runs when the
    // button is already up.
    QPushButton::mouseReleaseEvent(event);
    if (click)
        Send();
}

void CSpinButton::focusOutEvent(QFocusEvent* event)
{
    Stop();
    QPushButton::focusOutEvent(event);
}

void CSpinButton::hideEvent(QHideEvent* event)
{
    Stop();
    QPushButton::hideEvent(event);
}
