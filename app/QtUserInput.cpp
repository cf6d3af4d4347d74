/*
 * Lets command loops pull input one message at a time although Qt pushes it as events. While
 * HandlePending runs, an application-wide event filter copies the input events into a queue; the
 * loops peek at that queue, and DispatchOne sends the copy to the widget it was meant for.
 * Whatever a loop leaves behind is delivered by a zero-length timer or just before the next input
 * event, so the order is kept. The hold level, the dispatch count and the event being passed
 * decide whether the filter holds an event or lets it through.
 */
#include "app/QtUserInput.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>

#include "appsvc/AbortCheck.h"
#include "appsvc/LocalLoops.h"
#include "platform/Clock.h"
#include "shell/CommandState.h"
#include "view/ui/DrawingWidget.h"

namespace {

constexpr int kWmContextMenu = 0x7B;
constexpr int kWmKeyDownMsg = 0x100;
constexpr int kWmSysKeyUp = 0x105;
constexpr int kWmLButtonDown = 0x201;
constexpr int kWmMouseWheel = 0x20A;
constexpr int kWmXButtonDown = 0x20B;

// The word parameter of a mouse message: the buttons and keys held (MK_ flags).
unsigned long long MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers keys)
{
    unsigned long long w = 0;
    w |= buttons & Qt::LeftButton ? 0x1u : 0u;
    w |= buttons & Qt::RightButton ? 0x2u : 0u;
    w |= keys & Qt::ShiftModifier ? 0x4u : 0u;
    w |= keys & Qt::ControlModifier ? 0x8u : 0u;
    w |= buttons & Qt::MiddleButton ? 0x10u : 0u;
    return w;
}

// Packs x into the low 16 bits and y into the next 16, with negative values in two's complement: x
// 10 and y -1 give 0xFFFF000A. A reader must sign-extend each half.
long long PointParam(const QPointF& at)
{
    const QPoint p = at.toPoint();
    return static_cast<long long>((static_cast<unsigned>(p.y()) & 0xFFFFu) << 16 |
                                  (static_cast<unsigned>(p.x()) & 0xFFFFu));
}

// Down, up and double click of a button (offsets 0, 1, 2 from the button's down message).
int ButtonBase(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return kWmLButtonDown;
    case Qt::RightButton:
        return kMsgRButtonDown;
    case Qt::MiddleButton:
        return kMsgMButtonDown;
    default:
        return kWmXButtonDown;
    }
}

// The window message of an input event; 0 for an event that is not held.
tagINPUTMSG MessageOf(const QEvent& event)
{
    tagINPUTMSG m;
    switch (event.type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto& key = static_cast<const QKeyEvent&>(event);
        const bool down = event.type() == QEvent::KeyPress;
        const bool alt = (key.modifiers() & Qt::AltModifier) != 0;
        const int vk = VirtualKeyOf(key.key(), (key.modifiers() & Qt::KeypadModifier) != 0);
        const QString text = key.text();
        // Only a press that yields one printable character takes this path. The release of such a
        // key goes out below as a key-up with code 0.
        if (vk == 0 && down && text.size() == 1 && text.at(0).unicode() >= 0x20) {
            // A key without a virtual-key code comes as its character.
            m.message = kWmChar;
            m.wParam = text.at(0).unicode();
        } else {
            m.message = down ? (alt ? kMsgSysKeyDown : kWmKeyDownMsg) : (alt ? kWmSysKeyUp : kWmKeyUp);
            m.wParam = static_cast<unsigned long long>(vk);
        }
        // Bit 30 marks a press repeated by holding the key down.
        m.lParam = key.isAutoRepeat() ? 1LL << 30 : 0;
        return m;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        const auto& mouse = static_cast<const QMouseEvent&>(event);
        const int offset = event.type() == QEvent::MouseButtonPress ? 0
            : event.type() == QEvent::MouseButtonRelease            ? 1
                                                                    : 2;
        // For the left button, press is 0x201, release 0x202 and double click 0x203.
        m.message = ButtonBase(mouse.button()) + offset;
        m.wParam = MouseKeys(mouse.buttons(), mouse.modifiers());
        m.lParam = PointParam(mouse.position());
        return m;
    }
    case QEvent::MouseMove: {
        const auto& mouse = static_cast<const QMouseEvent&>(event);
        m.message = kWmMouseMove;
        m.wParam = MouseKeys(mouse.buttons(), mouse.modifiers());
        m.lParam = PointParam(mouse.position());
        return m;
    }
    case QEvent::Wheel: {
        const auto& wheel = static_cast<const QWheelEvent&>(event);
        const QPoint delta = wheel.angleDelta();
        // The wheel counts as horizontal only when there is no vertical movement; in a diagonal
        // scroll the vertical part is used.
        const bool horizontal = delta.y() == 0 && delta.x() != 0;
        m.message = horizontal ? kWmMouseHWheel : kWmMouseWheel;
        const int amount = horizontal ? delta.x() : delta.y();
        // The amount sits in bits 16 to 31 above the key flags, so -120 is stored as 0xFF88.
        m.wParam = (static_cast<unsigned long long>(static_cast<unsigned>(amount) & 0xFFFFu) << 16) |
            MouseKeys(wheel.buttons(), wheel.modifiers());
        m.lParam = PointParam(wheel.position());
        return m;
    }
    case QEvent::ContextMenu:
        m.message = kWmContextMenu;
        m.lParam = PointParam(static_cast<const QContextMenuEvent&>(event).pos());
        return m;
    default:
        return m;
    }
}

bool IsKeyMessage(int message) { return message >= kWmKeyDownMsg && message <= kWmUniChar; }

// Marks the calls in which input is held: from the event-loop level they start at (a modal window
// opened meanwhile runs a loop of its own and gets its input).
class CHoldInput {
public:
    // Keeps the previous level and puts it back at the end, so nested holds unwind correctly. A
    // negative level means that nothing is being held.
    explicit CHoldInput(int& level) : m_level(level), m_saved(level) { level = QThread::currentThread()->loopLevel(); }
    ~CHoldInput() { m_level = m_saved; }
    CHoldInput(const CHoldInput&) = delete;
    CHoldInput& operator=(const CHoldInput&) = delete;

private:
    int& m_level;
    int m_saved;
};

}  // namespace

CQtUserInput::CQtUserInput(QWidget* mainWindow, std::function<void()> idlePass)
    : m_main(mainWindow), m_idlePass(std::move(idlePass))
{
    // With an interval of 0 the timer fires once control is back in an event loop, after the
    // command code has had its chance to take the queue.
    m_flush = new QTimer(this);
    m_flush->setSingleShot(true);
    m_flush->setInterval(0);
    QObject::connect(m_flush, &QTimer::timeout, this, [this] { Flush(); });
    // Installed on the application, the filter sees an event before the widget it is meant for
    // does.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

CQtUserInput::~CQtUserInput()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool CQtUserInput::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Noted before any decision to hold, so EscapeDown is current even while the key event itself
    // still waits in the queue.
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape)
            m_escapeDown = type == QEvent::KeyPress;
    }
    if (m_holdLevel < 0 && m_dispatching == 0 && !m_queue.empty() && watched->isWidgetType() &&
        MessageOf(*event).message != 0) {
        // Input that comes after what a loop left queued: the held events go first.
        Flush();
        return false;
    }
    // The event that Deliver is sending must pass, or it would be queued again instead of reaching
    // its widget. An event from a deeper loop, such as a dialog's, has another loop level and
    // passes too.
    if (m_holdLevel < 0 || event == m_passing || !watched->isWidgetType() ||
        QThread::currentThread()->loopLevel() != m_holdLevel)
        return false;
    if (type == QEvent::ShortcutOverride) {
        // Taken here: the key press itself comes and is held; shortcuts run when it is handed over.
        event->accept();
        return true;
    }
    const tagINPUTMSG msg = MessageOf(*event);
    // Paint, timer and other events that are not input go through while input is held.
    if (msg.message == 0)
        return false;
    tagHELD held;
    held.msg = msg;
    held.target = watched;
    // Qt owns the event and may destroy it after the filter returns, so the queue keeps a copy.
    held.event.reset(event->clone());
    held.drawingWindow = dynamic_cast<CDrawingWidget*>(watched) != nullptr;
    m_queue.push_back(std::move(held));
    return true;
}

void CQtUserInput::HandlePending(bool wait)
{
    {
        // The hold lasts only for this block. With wait set, processEvents may return after an
        // event that is not input, so callers must look at the queue again.
        CHoldInput hold(m_holdLevel);
        QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents;
        if (wait)
            flags |= QEventLoop::WaitForMoreEvents;
        QCoreApplication::processEvents(flags);
    }
    ScheduleFlush();
}

bool CQtUserInput::InputCanCome() const
{
    return m_main && m_main->isVisible() && !QCoreApplication::closingDown() && !IsAppClosing();
}

bool CQtUserInput::EscapeDown() { return m_escapeDown.load(); }

bool CQtUserInput::FocusInMainWindow() { return m_main && QApplication::activeWindow() == m_main; }

void CQtUserInput::PumpOnce()
{
    tagINPUTMSG msg;
    // A cancel message ends the loop but stays at the front of the queue, where the calling
    // command can still find it.
    while (PeekNext(msg) && !IsCancelMessage(msg.message, msg.wParam, msg.lParam))
        DispatchOne();
}

bool CQtUserInput::PeekNext(tagINPUTMSG& msg)
{
    // Events are processed only when the queue is empty. The message returned is a copy and stays
    // queued until DispatchOne.
    if (m_queue.empty())
        HandlePending(false);
    if (m_queue.empty())
        return false;
    msg = m_queue.front().msg;
    return true;
}

bool CQtUserInput::PeekDrawingWindowKey(tagINPUTMSG& msg)
{
    // Only what is held: the drawing code asks while it paints, where handling events (a paint or a
    // resize of the window being drawn) must not happen.
    for (const tagHELD& h : m_queue)
        if (h.drawingWindow && IsKeyMessage(h.msg.message)) {
            msg = h.msg;
            return true;
        }
    return false;
}

void CQtUserInput::RemoveDrawingWindowKey()
{
    // Uses the same test as PeekDrawingWindowKey, so it removes the very entry that was shown
    // there, even if other input stands before it.
    const auto it = std::find_if(m_queue.begin(), m_queue.end(),
                                 [](const tagHELD& h) { return h.drawingWindow && IsKeyMessage(h.msg.message); });
    if (it != m_queue.end())
        m_queue.erase(it);
}

unsigned CQtUserInput::ModifierKeys()
{
    // Asks for the state at this moment; the modifiers of the last event handled could be out of
    // date while events wait in the queue.
    const Qt::KeyboardModifiers keys = QGuiApplication::queryKeyboardModifiers();
    unsigned m = 0;
    m |= keys & Qt::ShiftModifier ? 1u : 0u;
    m |= keys & Qt::ControlModifier ? 2u : 0u;
    m |= keys & Qt::AltModifier ? 4u : 0u;
    return m;
}

void CQtUserInput::Deliver(tagHELD& held)
{
    // A counter and a saved pointer, not plain flags, because the receiving widget may start a
    // command that dispatches input itself. Flush stays off until the outermost delivery has
    // ended.
    ++m_dispatching;
    const QEvent* saved = m_passing;
    if (held.event) {
        if (held.target) {
            m_passing = held.event.get();
            QCoreApplication::sendEvent(held.target, held.event.get());
        }
    } else {
        // An entry without an event was posted by the program and goes to the view as a bare
        // message number.
        tagVIEWEVENT posted;
        posted.message = held.msg.message;
        ForwardViewInput(posted);
    }
    m_passing = saved;
    --m_dispatching;
}

bool CQtUserInput::DispatchOne()
{
    if (m_queue.empty())
        HandlePending(false);
    if (!m_queue.empty()) {
        // Taken off the queue before delivery, since the handler may read or change the queue
        // itself.
        tagHELD held = std::move(m_queue.front());
        m_queue.pop_front();
        Deliver(held);
    }
    ScheduleFlush();
    return !QCoreApplication::closingDown();
}

bool CQtUserInput::OnIdle(int count)
{
    // The idle pass runs only for the first idle call of a row, count 0.
    if (count == 0 && m_idlePass)
        m_idlePass();
    return false;
}

bool CQtUserInput::IsIdleMessage(const tagINPUTMSG& msg)
{
    // A move to where the pointer already was starts no idle processing again.
    if (msg.message != kWmMouseMove)
        return true;
    // The first move seen has nothing to be compared with and counts as a new one.
    const bool same = m_lastMoveKnown && m_lastMove == msg.lParam;
    m_lastMoveKnown = true;
    m_lastMove = msg.lParam;
    return !same;
}

// Blocks until the queue holds something and then returns true. It returns false when input can no
// longer come or the limit has passed; a limit of 0 means none.
bool CQtUserInput::WaitForMessage(uint64_t untilTick)
{
    while (m_queue.empty()) {
        if (!InputCanCome())
            return false;
        const uint64_t now = Clock().Ticks();
        if (untilTick != 0 && now > untilTick)
            return false;
        // A timer wakes the wait at the limit.
        QTimer wake;
        if (untilTick != 0) {
            wake.setSingleShot(true);
            // The extra 1 carries the wake-up past the limit, as the test above needs a later
            // tick: with limit 1000 and now 990 the timer runs 11 ms. Without a timer the wait
            // could sleep on until some other event came.
            wake.start(static_cast<int>(std::min<uint64_t>(untilTick - now + 1, 0x7FFFFFFF)));
        }
        HandlePending(true);
    }
    return true;
}

void CQtUserInput::PostDrawingWindowMessage(int message)
{
    // No event is attached, which makes Deliver forward the message to the view.
    tagHELD held;
    held.msg.message = message;
    held.drawingWindow = true;
    m_queue.push_back(std::move(held));
    ScheduleFlush();
}

void CQtUserInput::ScheduleFlush()
{
    // A timer already running is left alone, so repeated calls do not postpone the delivery.
    if (!m_queue.empty() && !m_flush->isActive())
        m_flush->start();
}

void CQtUserInput::Flush()
{
    // A loop that looks at the queue, or handles one of its messages, goes on with it itself.
    if (m_holdLevel >= 0 || m_dispatching > 0)
        return;
    while (!m_queue.empty()) {
        tagHELD held = std::move(m_queue.front());
        m_queue.pop_front();
        // Input for a window that a modal window blocks is dropped, as the toolkit drops it.
        QWidget* modal = QApplication::activeModalWidget();
        auto* widget = qobject_cast<QWidget*>(held.target.data());
        // Posted messages carry no event and are delivered even while a modal window is open.
        if (held.event && modal && widget && widget->window() != modal && !modal->isAncestorOf(widget))
            continue;
        Deliver(held);
    }
}
