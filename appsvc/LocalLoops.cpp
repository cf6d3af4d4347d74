#include "appsvc/LocalLoops.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "platform/Clock.h"

namespace {

bool Passed(uint64_t deadline) { return deadline != 0 && Clock().Ticks() > deadline; }

bool IsKeyTestMessage(int m)
{
    return m == kMsgKeyDown || m == kWmChar || m == kMsgSysKeyDown || m == kMsgRButtonDown;
}

bool IsUserInputMessage(int m)
{
    return (m >= kWmMouseMove && m <= kWmMouseHWheel) || (m >= kMsgKeyDown && m <= kWmUniChar);
}

// Idle processing while nothing waits; false when the deadline passed meanwhile.
bool IdlePhase(IUserInput& input, tagINPUTMSG& msg, bool& idle, int& count, uint64_t deadline)
{
    while (idle && !input.PeekNext(msg)) {
        if (Passed(deadline))
            return false;
        if (!input.OnIdle(count++)) {
            idle = false;
            break;
        }
    }
    return true;
}

unsigned& WaitsEnded()
{
    static CSessionValue<unsigned> ended(SessionTier::AppServices, "appsvc.commandWaitsEnded", 0u);
    return *ended;
}

// Cleared on every way out, also by an exception of a handler.
struct LoopFlag {
    LoopFlag() { GetEnvironment().PumpingMessages = true; }
    ~LoopFlag() { GetEnvironment().PumpingMessages = false; }
};

}  // namespace

bool IUserInput::WaitForMessage(uint64_t untilTick)
{
    // Nothing can arrive here: sleep to the deadline, so that the wait gives up the processor, in
    // short steps, so that Escape or Ctrl-C ends it at once.
    if (untilTick != 0) {
        for (uint64_t now = Clock().Ticks(); untilTick >= now && !AbortKeySeen(); now = Clock().Ticks())
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min<uint64_t>(untilTick - now + 1, 50)));
    }
    return false;
}

tagINPUTMSG RunLocalMessageLoop(bool singlePass, uint64_t deadline, bool keyTest)
{
    tagINPUTMSG msg;
    msg.message = kWmNull;
    LoopFlag flag;
    IUserInput& input = UserInput();
    bool idle = true;
    int count = 0;
    for (;;) {
        if (!IdlePhase(input, msg, idle, count, deadline))
            return msg;
        while (input.PeekNext(msg)) {
            if (deadline != 0) {
                if (Passed(deadline))
                    return msg;
            } else {
                if (IsCancelMessage(msg.message, msg.wParam, msg.lParam))
                    return msg;
                if (keyTest && IsKeyTestMessage(msg.message))
                    return msg;
                if (ShellCommands().IsCommandActive() && IsUserInputMessage(msg.message))
                    return msg;
            }
            const tagINPUTMSG handled = msg;
            if (!input.DispatchOne())
                return msg;
            if (input.IsIdleMessage(handled)) {
                idle = true;
                count = 0;
            }
        }
        if (singlePass || Passed(deadline))
            return msg;
        if (idle)
            continue;
        // Nothing waits and idle work is done: wait for the next message instead of polling.
        if (!input.WaitForMessage(deadline) && deadline == 0 && !input.PeekNext(msg)) {
            msg = tagINPUTMSG{kMsgKeyDown, static_cast<unsigned long long>(kKeyEscape), 0};
            return msg;
        }
        // A timed wait that Escape or Ctrl-C interrupts ends as a cancel.
        if (deadline != 0 && !Passed(deadline) && AbortKeySeen()) {
            msg = tagINPUTMSG{kMsgKeyDown, static_cast<unsigned long long>(kKeyEscape), 0};
            return msg;
        }
    }
}

int RunCommandWaitLoop()
{
    LoopFlag flag;
    CEnvironment& env = GetEnvironment();
    env.WaitingForInput = true;
    IUserInput& input = UserInput();
    tagINPUTMSG msg;
    bool idle = true;
    int count = 0;
    while (env.WaitingForInput) {
        IdlePhase(input, msg, idle, count, 0);
        if (!input.PeekNext(msg) && !input.WaitForMessage(0) && !input.PeekNext(msg)) {
            // No message can come to end the command: the wait ends as a cancel would end it.
            env.WaitingForInput = false;
            break;
        }
        do {
            const tagINPUTMSG handled = msg;
            if (!input.DispatchOne())
                return 0;  // the quit message: the waiting state stays as it is
            if (input.IsIdleMessage(handled)) {
                idle = true;
                count = 0;
            }
        } while (input.PeekNext(msg));
    }
    return 0;
}

void EndCommandWait()
{
    CEnvironment& env = GetEnvironment();
    if (!env.WaitingForInput)
        return;
    env.WaitingForInput = false;
    ++WaitsEnded();
    UserInput().PostDrawingWindowMessage(kWmDrawingWindowRestored);
}

unsigned CommandWaitsEnded() { return WaitsEnded(); }
