#pragma once
// The user input of the program's window over the toolkit's event loop, for the local message
// loops. The toolkit has no peek: while a loop looks at the queue (peek, wait, pump), the keys,
// mouse events and context-menu requests that reach the program's widgets are held back in
// arrival order as window messages, and dispatching one hands the held event to its widget;
// everything else (paints, timers) is handled at once. What a loop leaves queued goes to its
// widget as soon as the toolkit's own loop runs again, unless a modal window came up meanwhile,
// which would have blocked it.

#include <QObject>
#include <QPointer>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>

#include "appsvc/ServicePorts.h"

class QTimer;
class QWidget;

class CQtUserInput final : public QObject, public IUserInput {
public:
    // The idle pass runs the main window's idle processing (once per idle phase).
    CQtUserInput(QWidget* mainWindow, std::function<void()> idlePass);
    ~CQtUserInput() override;

    bool EscapeDown() override;
    bool FocusInMainWindow() override;
    void PumpOnce() override;
    bool PeekNext(tagINPUTMSG& msg) override;
    // The oldest held key of a drawing window; nothing is handled to look for one.
    bool PeekDrawingWindowKey(tagINPUTMSG& msg) override;
    void RemoveDrawingWindowKey() override;
    unsigned ModifierKeys() override;
    bool DispatchOne() override;
    bool OnIdle(int count) override;
    bool IsIdleMessage(const tagINPUTMSG& msg) override;
    // Waits in the toolkit's loop until input is held, the tick count passes the limit, or no input
    // can come any more (the main window gone or hidden, the program closing).
    bool WaitForMessage(uint64_t untilTick) override;
    void PostDrawingWindowMessage(int message) override;

    // How many messages are held now.
    size_t HeldCount() const { return m_queue.size(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct tagHELD {
        tagINPUTMSG msg;
        QPointer<QObject> target;  // null for a posted message
        std::unique_ptr<QEvent> event;
        bool drawingWindow = false;
    };
    // Handles the pending events, holding input back.
    void HandlePending(bool wait);
    bool InputCanCome() const;
    void Deliver(tagHELD& held);
    void ScheduleFlush();
    void Flush();

    QPointer<QWidget> m_main;
    std::function<void()> m_idlePass;
    std::deque<tagHELD> m_queue;
    QTimer* m_flush = nullptr;
    int m_holdLevel = -1;  // the event-loop level input is held at; -1 while nobody looks
    int m_dispatching = 0;
    const QEvent* m_passing = nullptr;  // the held event being handed over
    bool m_lastMoveKnown = false;
    long long m_lastMove = 0;
    std::atomic<bool> m_escapeDown{false};
};
