/*
 * Shows a drawing as an off-screen picture beside two scroll bars, and hands mouse, key, wheel and
 * scroll events to callbacks as plain numbers. The paint callback draws into the port; paintEvent
 * copies that to the screen, combined with an overlay by exclusive or, so feedback can come and go
 * without redrawing the picture. A dirty flag, set by a size change or Invalidate and cleared by a
 * whole repaint, decides whether the picture must be made again. CQtViewHost finds widgets by
 * window id and forwards requests to them.
 */
#include "view/ui/DrawingWidget.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <climits>

CDrawingWidget::CDrawingWidget(QWidget* parent) : QWidget(parent)
{
    // The picture covers the whole widget: Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(64, 64);
    // The cross-hair follows the pointer without a button held.
    setMouseTracking(true);
    m_hbar = new QScrollBar(Qt::Horizontal, this);
    m_vbar = new QScrollBar(Qt::Vertical, this);
    for (int which = 0; which < 2; ++which) {
        QScrollBar* bar = ScrollBar(which);
        // Clicking a bar must not take the keyboard from the drawing.
        bar->setFocusPolicy(Qt::NoFocus);
        // A bar stays disabled until SetScrollBar gives it a range larger than its page.
        bar->setEnabled(false);
        connect(bar, &QAbstractSlider::actionTriggered, this,
                [this, which](int action) { OnScrollAction(which, action); });
        // Letting go of the slider sends two requests with the bar's value, 4 and then 8. They
        // come from here because OnScrollAction reports only the moves during the drag.
        connect(bar, &QAbstractSlider::sliderReleased, this, [this, which] {
            const QScrollBar* b = ScrollBar(which);
            if (!m_scroll)
                return;
            m_scroll(*this, which, m_barState[which], 4, b->value());
            m_scroll(*this, which, m_barState[which], 8, b->value());
        });
    }
    LayOutScrollBars();
}

CDrawingWidget::~CDrawingWidget() = default;

// The bars' room is taken off even while they are disabled, so the picture's size does not depend
// on their state. A widget narrower than the bar gives 0, not a negative width.
int CDrawingWidget::ClientWidth() const { return std::max(0, width() - m_vbar->sizeHint().width()); }

int CDrawingWidget::ClientHeight() const { return std::max(0, height() - m_hbar->sizeHint().height()); }

// Each bar ends where the other begins; the corner left between them is filled by paintEvent.
void CDrawingWidget::LayOutScrollBars()
{
    const int cw = ClientWidth(), ch = ClientHeight();
    m_hbar->setGeometry(0, ch, cw, height() - ch);
    m_vbar->setGeometry(cw, 0, width() - cw, ch);
}

// Keeps the state as given, for later scroll requests, and translates it for the Qt bar. With
// minimum 0, maximum 1000 and page 200 the bar runs from 0 to 800.
void CDrawingWidget::SetScrollBar(int which, const tagSCROLLBARSTATE& state)
{
    // Any non-zero value means the second bar, which keeps the index within the two stored states.
    which = which ? 1 : 0;
    m_barState[which] = state;
    QScrollBar* bar = ScrollBar(which);
    // The toolkit's bar runs its value from the minimum to the maximum less the page.
    const long long page = std::clamp<long long>(state.page, 1, INT_MAX);
    // Worked out in 64 bits so that extreme limits cannot overflow. A page larger than the whole
    // range gives the minimum, never a reversed range.
    const long long last = std::max<long long>(state.minimum, static_cast<long long>(state.maximum) - page);
    // Setting the bar from here must not raise signals as if the user had moved it. The earlier
    // blocking state is put back afterwards instead of simply being cleared, so an outer block
    // survives.
    const bool blocked = bar->blockSignals(true);
    bar->setRange(state.minimum, static_cast<int>(std::min<long long>(last, INT_MAX)));
    bar->setPageStep(static_cast<int>(page));
    // The same line step as the scroll requests take: a tenth of the page, never below 100.
    bar->setSingleStep(state.page < 1010u ? 100 : static_cast<int>(state.page / 10));
    bar->setValue(state.position);
    bar->setSliderPosition(state.position);
    bar->blockSignals(blocked);
    // With nothing beyond the page there is nothing to scroll: 0 to 1000 with a page of 1000
    // disables the bar, a page of 999 enables it.
    bar->setEnabled(static_cast<long long>(state.maximum) - state.minimum > static_cast<long long>(state.page));
}

// Turns a Qt slider action into a request number, passes it on and then sets the slider to the
// view's real position. Actions without a number are dropped.
void CDrawingWidget::OnScrollAction(int which, int action)
{
    int request = -1;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        request = 0;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        request = 1;
        break;
    case QAbstractSlider::SliderPageStepSub:
        request = 2;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        request = 3;
        break;
    case QAbstractSlider::SliderMove:
        request = 5;
        break;
    case QAbstractSlider::SliderToMinimum:
        request = 6;
        break;
    case QAbstractSlider::SliderToMaximum:
        request = 7;
        break;
    default:
        return;
    }
    QScrollBar* bar = ScrollBar(which);
    // Qt raises the signal after moving the slider position but before the value follows. This is
    // therefore the position asked for, and correcting it below also decides the value the bar
    // ends up with.
    const int track = bar->sliderPosition();
    // A copy, because the handler may call SetScrollBar, which overwrites the stored state while
    // the request is still being handled.
    const tagSCROLLBARSTATE given = m_barState[which];
    if (m_scroll)
        m_scroll(*this, which, given, request, track);
    // The bar shows where the view is, not where the toolkit moved it: the handler's redraw gave it
    // its new state, and a refused request keeps the old one.
    const bool blocked = bar->blockSignals(true);
    // During a drag the slider stays under the pointer; pulling it back on each move would fight
    // the user.
    if (request != 5 || !bar->isSliderDown())
        bar->setSliderPosition(m_barState[which].position);
    bar->blockSignals(blocked);
}

// Creates the picture on first use and replaces it when the client size differs, at least 1 by 1
// pixel. The new one has no drawing yet, hence the dirty flag. A reference from an earlier call is
// invalid after such a change.
CQImageDrawPort& CDrawingWidget::Port()
{
    const int cw = std::max(1, ClientWidth()), ch = std::max(1, ClientHeight());
    if (!m_port || m_port->Width() != cw || m_port->Height() != ch) {
        m_port = std::make_unique<CQImageDrawPort>(cw, ch, 0);
        m_dirty = true;
    }
    return *m_port;
}

// Merely asking for the overlay marks it as used, and from then on ShownImage combines it with the
// picture. A size change discards its contents; the callback is told only after the new overlay is
// in place, so a handler that draws again gets the new one.
CQImageDrawPort& CDrawingWidget::Overlay()
{
    const CQImageDrawPort& picture = Port();
    if (!m_overlay || m_overlay->Width() != picture.Width() || m_overlay->Height() != picture.Height()) {
        const bool had = m_overlay && m_overlayUsed;
        m_overlay = std::make_unique<CQImageDrawPort>(picture.Width(), picture.Height(), 0);
        m_overlayUsed = false;
        if (had && m_overlayCleared)
            m_overlayCleared(*this);
    }
    m_overlayUsed = true;
    return *m_overlay;
}

// An overlay pixel of 0 leaves the picture's pixel alone, and white inverts it: 0xFF102030 becomes
// 0xFFEFDFCF. The mask keeps the overlay's top byte out of the result. The picture itself is not
// altered, and without a matching overlay in use it is returned as it is.
QImage CDrawingWidget::ShownImage()
{
    const QImage& picture = Port().Image();
    if (!m_overlayUsed || !m_overlay || m_overlay->Width() != Port().Width() || m_overlay->Height() != Port().Height())
        return picture;
    QImage shown(picture.size(), QImage::Format_RGB32);
    const QImage& over = m_overlay->Image();
    for (int y = 0; y < shown.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        const auto* o = reinterpret_cast<const QRgb*>(over.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(shown.scanLine(y));
        for (int x = 0; x < shown.width(); ++x)
            out[x] = p[x] ^ (o[x] & 0x00FFFFFFu);
    }
    return shown;
}

void CDrawingWidget::MakePicture(const CRect* area)
{
    // A paint handler that asks for a repaint of its own window must not start another one.
    if (m_painting)
        return;
    // Fetched before painting starts, as this call may replace the port and set the dirty flag.
    CQImageDrawPort& port = Port();
    m_painting = true;
    if (m_paint)
        m_paint(*this, port, area);
    else
        port.Fill(0);
    m_painting = false;
    // A partial repaint leaves the flag alone: the rest of the picture may still be out of date,
    // and the next paintEvent then makes it whole.
    if (!area)
        m_dirty = false;
}

// Paints before returning, unlike Invalidate. If the picture is dirty, the area is widened to all
// of it, since a part alone would leave old or blank pixels around it.
void CDrawingWidget::RepaintPicture(const CRect* area)
{
    MakePicture(m_dirty ? nullptr : area);
    repaint();
}

// Only marks the picture and queues a paint, so several calls in a row can end in one repaint.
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
    p.drawImage(0, 0, ShownImage());
    // The square where the two bars meet.
    p.fillRect(QRect(ClientWidth(), ClientHeight(), width() - ClientWidth(), height() - ClientHeight()),
               palette().window());
    // The flag is set before the callback runs, so a paint started from inside it does not report
    // a first paint again.
    if (!m_shown) {
        m_shown = true;
        if (m_firstPaint)
            m_firstPaint(*this);
    }
}

void CDrawingWidget::resizeEvent(QResizeEvent*)
{
    LayOutScrollBars();
    // The picture is not remade here; the paint that follows the resize finds the flag and does it
    // at the new size.
    m_dirty = true;
    // The overlay's feedback belongs to the old size.
    if (m_overlay && m_overlayUsed)
        Overlay();
}

namespace {

// Packs keys and buttons into one number: Ctrl with the left button held gives 0x2 + 0x10 = 0x12.
unsigned ModifiersOf(Qt::KeyboardModifiers keys, Qt::MouseButtons buttons)
{
    unsigned m = 0;
    m |= keys & Qt::ShiftModifier ? 0x1u : 0u;
    m |= keys & Qt::ControlModifier ? 0x2u : 0u;
    m |= keys & Qt::AltModifier ? 0x4u : 0u;
    m |= buttons & Qt::LeftButton ? 0x10u : 0u;
    m |= buttons & Qt::RightButton ? 0x20u : 0u;
    m |= buttons & Qt::MiddleButton ? 0x40u : 0u;
    return m;
}

// Down, up and double-click messages of a button; 0 for buttons the view does not take.
int ButtonMessage(Qt::MouseButton button, int which)
{
    static const int left[3] = {513, 514, 515}, right[3] = {516, 517, 518}, middle[3] = {519, 520, 521};
    switch (button) {
    case Qt::LeftButton:
        return left[which];
    case Qt::RightButton:
        return right[which];
    case Qt::MiddleButton:
        return middle[which];
    default:
        return 0;
    }
}

}  // namespace

// Returns 0 for a key without a code, and the callers then send no key message. The keypad flag
// separates keys that share a Qt code: 5 gives 0x35 on the main row and 0x65 on the keypad.
int VirtualKeyOf(int qtKey, bool keypad)
{
    // Qt's codes for letters and digits are already the wanted ones, A being 0x41, so they pass
    // through unchanged.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return keypad && qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9 ? 0x60 + (qtKey - Qt::Key_0) : qtKey;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 0x70 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace:
        return 0x08;
    case Qt::Key_Tab:
        return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 0x0D;
    case Qt::Key_Shift:
        return 0x10;
    case Qt::Key_Control:
        return 0x11;
    case Qt::Key_Alt:
        return 0x12;
    case Qt::Key_Escape:
        return 0x1B;
    case Qt::Key_Space:
        return 0x20;
    case Qt::Key_PageUp:
        return 0x21;
    case Qt::Key_PageDown:
        return 0x22;
    case Qt::Key_End:
        return 0x23;
    case Qt::Key_Home:
        return 0x24;
    case Qt::Key_Left:
        return 0x25;
    case Qt::Key_Up:
        return 0x26;
    case Qt::Key_Right:
        return 0x27;
    case Qt::Key_Down:
        return 0x28;
    case Qt::Key_Insert:
        return 0x2D;
    case Qt::Key_Delete:
        return 0x2E;
    case Qt::Key_Plus:
        return keypad ? 0x6B : 0xBB;
    case Qt::Key_Minus:
        return keypad ? 0x6D : 0xBD;
    case Qt::Key_Asterisk:
        return keypad ? 0x6A : 0;
    case Qt::Key_Slash:
        return keypad ? 0x6F : 0xBF;
    case Qt::Key_Period:
        return keypad ? 0x6E : 0xBE;
    case Qt::Key_Comma:
        return 0xBC;
    default:
        return 0;
    }
}

// The update copies the port to the screen again without running the paint callback, as the dirty
// flag is not touched here.
void CDrawingWidget::Send(int message, int key, unsigned modifiers, int x, int y)
{
    if (!m_input)
        return;
    m_input(*this, message, key, modifiers, x, y);
    // What the handler drew (the cross-hair, rubber bands) is in the port: show it.
    update();
}

// One press can send two messages, the key (256) and then its character (258): a plain "a" gives
// 65 and then 97. Ctrl combinations whose text is a control character send the key only, while
// Escape, Return, Enter and Backspace send their key code as the character too.
void CDrawingWidget::keyPressEvent(QKeyEvent* event)
{
    const bool keypad = (event->modifiers() & Qt::KeypadModifier) != 0;
    const unsigned mods = ModifiersOf(event->modifiers(), QGuiApplication::mouseButtons());
    // A key event carries no position, so the pointer's is used; it may lie outside the widget.
    const QPoint at = mapFromGlobal(QCursor::pos());
    if (const int vk = VirtualKeyOf(event->key(), keypad))
        Send(256, vk, mods, at.x(), at.y());
    // Printable text also comes as characters, as a keyboard's translation gives them.
    const QString text = event->text();
    if (text.size() == 1 && text.at(0).unicode() >= 0x20 && text.at(0).unicode() < 0x7F)
        Send(258, text.at(0).unicode(), mods, at.x(), at.y());
    else if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
             event->key() == Qt::Key_Backspace)
        Send(258, VirtualKeyOf(event->key(), false), mods, at.x(), at.y());
    event->accept();
}

void CDrawingWidget::keyReleaseEvent(QKeyEvent* event)
{
    const bool keypad = (event->modifiers() & Qt::KeypadModifier) != 0;
    const QPoint at = mapFromGlobal(QCursor::pos());
    if (const int vk = VirtualKeyOf(event->key(), keypad))
        Send(257, vk, ModifiersOf(event->modifiers(), QGuiApplication::mouseButtons()), at.x(), at.y());
    event->accept();
}

void CDrawingWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    Send(512, 0, ModifiersOf(event->modifiers(), event->buttons()), p.x(), p.y());
}

void CDrawingWidget::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // The focus is taken before the message goes out, so the handler already finds the drawing
    // focused.
    setFocus(Qt::MouseFocusReason);
    if (const int message = ButtonMessage(event->button(), 0))
        Send(message, 0, ModifiersOf(event->modifiers(), event->buttons()), p.x(), p.y());
}

void CDrawingWidget::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // Qt's button state no longer includes the button just released, so a left release arrives
    // without the 0x10 bit.
    if (const int message = ButtonMessage(event->button(), 1))
        Send(message, 0, ModifiersOf(event->modifiers(), event->buttons()), p.x(), p.y());
}

// Qt sends this in place of the second press, so a left double-click reaches the handler as 513,
// 514, 515, 514.
void CDrawingWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (const int message = ButtonMessage(event->button(), 2))
        Send(message, 0, ModifiersOf(event->modifiers(), event->buttons()), p.x(), p.y());
}

// A purely horizontal turn, or one without a handler, is left to the parent widget. The delta is
// passed on unscaled; a usual wheel notch is 120.
void CDrawingWidget::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0 || !m_wheel) {
        event->ignore();
        return;
    }
    const QPoint p = event->position().toPoint();
    m_wheel(*this, delta, p.x(), p.y());
    event->accept();
}

// Ids count upwards, so a removed one is not given out again. The map only borrows the pointer:
// the widget must be removed before it is destroyed.
ViewWindowId CQtViewHost::AddWidget(CDrawingWidget* widget)
{
    const ViewWindowId id = m_next++;
    widget->SetId(id);
    m_widgets[id] = widget;
    return id;
}

void CQtViewHost::RemoveWidget(ViewWindowId window) { m_widgets.erase(window); }

// Null for an unknown id, which the calls below test before they touch the widget.
CDrawingWidget* CQtViewHost::Widget(ViewWindowId window) const
{
    const auto it = m_widgets.find(window);
    return it == m_widgets.end() ? nullptr : it->second;
}

// The port is good only until the widget's size changes, so it should be asked for anew and not
// kept.
CDrawPort* CQtViewHost::WindowPort(ViewWindowId window)
{
    CDrawingWidget* w = Widget(window);
    return w ? &w->Port() : nullptr;
}

CRect CQtViewHost::ClientRect(ViewWindowId window)
{
    CDrawingWidget* w = Widget(window);
    return w ? CRect(0, 0, w->ClientWidth(), w->ClientHeight()) : CRect();
}

void CQtViewHost::Repaint(ViewWindowId window, const CRect* area)
{
    if (CDrawingWidget* w = Widget(window))
        w->RepaintPicture(area);
}

// Moves the pointer only on Qt's xcb platform. Elsewhere false tells the caller that it stayed
// where it was.
bool CQtViewHost::WarpPointer(ViewWindowId window, CPoint p)
{
    CDrawingWidget* w = Widget(window);
    if (!w || QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    QCursor::setPos(w->mapToGlobal(QPoint(p.x, p.y)));
    return true;
}

// For an unknown window the point comes back unconverted.
CPoint CQtViewHost::ClientToScreen(ViewWindowId window, CPoint p)
{
    CDrawingWidget* w = Widget(window);
    if (!w)
        return p;
    const QPoint g = w->mapToGlobal(QPoint(p.x, p.y));
    return CPoint(g.x(), g.y());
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

CDrawPort* CQtViewHost::OverlayPort(ViewWindowId window)
{
    CDrawingWidget* w = Widget(window);
    return w ? &w->Overlay() : nullptr;
}

void CQtViewHost::SetScrollBar(ViewWindowId window, int which, const tagSCROLLBARSTATE& state)
{
    if (CDrawingWidget* w = Widget(window))
        w->SetScrollBar(which, state);
}
