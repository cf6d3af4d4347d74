// The auto-repeat of a spin button: while the left button is held, a command goes to the owner at
// every tick of a 150 ms timer; a click released before the first tick sends exactly one, and a
// release after ticks sends none more. The button's window (app/SpinButton.h) runs the timer.
#pragma once

class CSpinRepeat {
public:
    static constexpr int kPeriodMs = 150;

    // Left button down: true when the repeat timer is to start (none runs yet).
    bool Press();
    // A tick of the timer: true when a command is to be sent.
    bool Tick();
    // Left button up: the timer stops; true when a command is to be sent now.
    bool Release();
    // The mouse went to another window: the timer stops and nothing is sent.
    void CaptureLost();
    bool Repeating() const { return m_repeating; }

private:
    bool m_timer = false;
    bool m_nothingSent = false;
    bool m_repeating = false;
};
