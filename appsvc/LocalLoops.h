// The local message loops of commands that wait or work long on the main thread: they let the
// windows repaint and the user cancel, over the user input's queue, idle processing and clock.
// While one runs the environment's PumpingMessages is set (WaitingForInput too for the command
// wait), which keeps other commands and the closing of the design away.
#pragma once

#include <cstdint>

#include "appsvc/ServicePorts.h"

// Window messages the loops tell apart.
enum : int {
    kWmNull = 0,
    kWmKeyUp = 0x101,
    kWmChar = 0x102,
    kWmDeadChar = 0x103,
    kWmSysChar = 0x106,
    kWmUniChar = 0x109,
    kWmMouseMove = 0x200,
    kWmMouseHWheel = 0x20E,
    kWmDrawingWindowRestored = 1104,  // posted when an interactive command ends
};

// Handles the waiting messages and returns, or (not singlePass) waits: until the deadline (a tick
// count of the clock, 0 none), a cancel message, with keyTest a key-down, character or right
// press, or during an interactive command any mouse or keyboard message. The message that ended
// the wait stays queued and is returned; with a deadline only the deadline (or the quit message)
// ends it. A wait without a deadline that no message can end (an empty scripted queue, no window)
// ends as a cancel (Escape).
tagINPUTMSG RunLocalMessageLoop(bool singlePass, uint64_t deadline, bool keyTest);

// Runs until the interactive command a macro started has ended (WaitingForInput cleared) and the
// messages then queued are handled; 0. Hot keys work meanwhile. A wait that no message can end
// drops the waiting state (as a cancel would).
int RunCommandWaitLoop();

// An interactive command ended: a command wait in progress is over (WaitingForInput cleared), and
// the drawing window gets message 1104 after the messages queued before it. Nothing otherwise.
void EndCommandWait();
// How many command waits EndCommandWait ended in this session: a waiter that sees no change across
// RunCommandWaitLoop knows that no command ended its wait (no input could come, or the quit).
unsigned CommandWaitsEnded();
