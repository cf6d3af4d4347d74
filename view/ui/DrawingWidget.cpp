#include "view/ui/DrawingWidget.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>

CDrawingWidget::CDrawingWidget(QWidget* parent) : QWidget(parent)
{
    // The picture covers the whole widget: Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(64, 64);
}

CDrawingWidget::~CDrawingWidget() = default;

CQImageDrawPort& CDrawingWidget::Port()
{
    if (!m_port || m_port->Width() != std::max(1, width()) || m_port->Height() != std::max(1, height())) {
        m_port = std::make_unique<CQImageDrawPort>(width(), height(), 0);
        m_dirty = true;
    }
    return *m_port;
}

void CDrawingWidget::MakePicture(const CRect* area)
{
    // A paint handler that asks for a repaint of its own window must not start another one.
    if (m_painting)
        return;
    CQImageDrawPort& port = Port();
    m_painting = true;
    if (m_paint)
        m_paint(*this, port, area);
    else
        port.Fill(0);
    m_painting = false;
    if (!area)
        m_dirty = false;
}

void CDrawingWidget::RepaintPicture(const CRect* area)
{
    MakePicture(m_dirty ? nullptr : area);
    repaint();
}

void CDrawingWidget::Invalidate()
{
    m_dirty = true;
    update();
}

void CDrawingWidget::paintEvent(QPaintEvent*)
{
    if (m_dirty)
        MakePicture(nullptr);
    QPainter p(this);
    p.drawImage(0, 0, Port().Image());
    if (!m_shown) {
        m_shown = true;
        if (m_firstPaint)
            m_firstPaint(*this);
    }
}

void CDrawingWidget::resizeEvent(QResizeEvent*) { m_dirty = true; }

ViewWindowId CQtViewHost::AddWidget(CDrawingWidget* widget)
{
    const ViewWindowId id = m_next++;
    widget->SetId(id);
    m_widgets[id] = widget;
    return id;
}

void CQtViewHost::RemoveWidget(ViewWindowId window) { m_widgets.erase(window); }

CDrawingWidget* CQtViewHost::Widget(ViewWindowId window) const
{
    const auto it = m_widgets.find(window);
    return it == m_widgets.end() ? nullptr : it->second;
}

CDrawPort* CQtViewHost::WindowPort(ViewWindowId window)
{
    CDrawingWidget* w = Widget(window);
    return w ? &w->Port() : nullptr;
}

CRect CQtViewHost::ClientRect(ViewWindowId window)
{
    CDrawingWidget* w = Widget(window);
    return w ? CRect(0, 0, w->width(), w->height()) : CRect();
}

void CQtViewHost::Repaint(ViewWindowId window, const CRect* area)
{
    if (CDrawingWidget* w = Widget(window))
        w->RepaintPicture(area);
}

bool CQtViewHost::WarpPointer(ViewWindowId window, CPoint p)
{
    CDrawingWidget* w = Widget(window);
    if (!w || QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    QCursor::setPos(w->mapToGlobal(QPoint(p.x, p.y)));
    return true;
}

void CQtViewHost::Focus(ViewWindowId window)
{
    if (CDrawingWidget* w = Widget(window))
        w->setFocus(Qt::OtherFocusReason);
}

bool CQtViewHost::HasFocus(ViewWindowId window)
{
    CDrawingWidget* w = Widget(window);
    return w && w->hasFocus();
}

void CQtViewHost::Beep() { QApplication::beep(); }
