// A push button that repeats while held (see appsvc/SpinRepeat.h): its owner gets the button's
// command identifier once for a click and at every 150 ms tick while it is held. It shows one
// picture when enabled and another when disabled, light grey (192, 192, 192) being transparent.
#pragma once

#include <QPushButton>
#include <functional>

#include "appsvc/SpinRepeat.h"

class QTimer;

class CSpinButton final : public QPushButton {
public:
    CSpinButton(int id, QWidget* parent = nullptr);
    int Id() const { return m_id; }
    void SetCommandHandler(std::function<void(int id)> handler) { m_handler = std::move(handler); }
    void SetBitmaps(const QPixmap& enabled, const QPixmap& disabled);
    bool Repeating() const { return m_repeat.Repeating(); }
    // One tick of the repeat timer (the timer's own call).
    void Tick();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Send();
    void Stop();

    int m_id;
    CSpinRepeat m_repeat;
    QTimer* m_timer = nullptr;
    std::function<void(int)> m_handler;
};
