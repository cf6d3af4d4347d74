// The keyboard as a test holds it: the modifier keys given (kHotKeyShift ...), no Escape, no
// messages; installed for the object's life.
#pragma once

#include "appsvc/ServicePorts.h"

namespace pxtest {

struct HeldModifierKeys final : IUserInput {
    HeldModifierKeys() { SetUserInput(this); }
    ~HeldModifierKeys() override { SetUserInput(nullptr); }
    HeldModifierKeys(const HeldModifierKeys&) = delete;
    HeldModifierKeys& operator=(const HeldModifierKeys&) = delete;
    unsigned held = 0;
    bool EscapeDown() override { return false; }
    bool FocusInMainWindow() override { return true; }
    void PumpOnce() override {}
    bool PeekNext(tagINPUTMSG&) override { return false; }
    bool PeekDrawingWindowKey(tagINPUTMSG&) override { return false; }
    void RemoveDrawingWindowKey() override {}
    unsigned ModifierKeys() override { return held; }
};

}  // namespace pxtest
