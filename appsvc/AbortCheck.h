// Abort check of long operations: a polling thread watches the Escape key while an operation runs,
// and CheckAbort asks "Abort?" and throws the user-abort exception on Yes.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "appsvc/ServicePorts.h"

// What the polling thread shares with the user-interface thread; it outlives the state when the
// thread does not leave within the wait.
struct tagABORTPOLL {
    std::mutex Mutex;
    std::condition_variable Stop;
    bool Signalled = false;
    bool Exited = false;
    std::atomic<bool> EscapeSeen{false};
    std::atomic<bool> Tick{false};
};

// One instance, kept by the environment object.
struct tagABORTSTATE {
    std::shared_ptr<tagABORTPOLL> Poll;  // the stop event; null while no check is active
    bool Aborted = false;
    int Level = 0;
    bool Abortable = true;
};

// Milliseconds between polls: "AbortCheckRate" of section "General" (default 500, at least 100),
// read by the first BeginAbortCheck of a session.
int AbortPollRate();

void BeginAbortCheck(bool abortable);
void EndAbortCheck(bool all = false);
// Returns whether the operation is aborted; with throwIt a confirmed abort throws instead.
bool CheckAbort(bool throwIt = true);
// Whether CheckAbort would now do more than return false: ask, throw or run the message loop. A
// caller whose data another thread is still changing settles it first only then.
bool AbortCheckCallsOut();
// Confirmation and throwing only, without the level test and the message pump.
bool CheckAbortNow(bool throwIt = true);
bool IsAborted();
// Whether Escape or Ctrl-C was pressed and is still to be taken (pending, or seen by the running
// check's poll); takes nothing. Long waits end early at it.
bool AbortKeySeen();
void ClearAbort();
void MarkAborted(bool flag);
// Yes/No "Abort?" titled "Confirm"; with onlyWhenFocused it says no without asking when the focus
// is outside the main window.
bool ConfirmAbort(bool onlyWhenFocused);
// A batch run (no window, nobody to ask) takes Escape or Ctrl-C as a confirmed abort: "Abort?"
// answers Yes unless an answer is scripted.
void SetBatchConfirmsAbort(bool on);

// Explicit-state forms (the environment's destructor ends its own state).
void EndAbortCheck(tagABORTSTATE& state, bool all);

// The Escape key, the focus test, the message pump and the input queue are the user input's
// (SetUserInput). Without it, a pending press raised by PressEscape (or Ctrl-C, once the program
// installed that) stands for the Escape key.
void PressEscape();
// Makes Ctrl-C (SIGINT) act as a press of Escape (a second one before the first was taken ends the
// program); the program's composition root calls it.
void InstallCtrlCAsEscape();
// Starting the polling thread; false simulates a failed start (kept across session resets).
void SetAbortThreadStarter(std::function<bool(std::function<void()>)> starter);
// One poll of the Escape key, as the polling thread makes at each interval.
void AbortPollOnce();
// Counts threads started since the session began (diagnostics and tests).
int AbortThreadsStarted();

// Cancel tests of interactive input.
constexpr int kMsgKeyDown = 0x100;
constexpr int kMsgSysKeyDown = 0x104;
constexpr int kMsgRButtonDown = 0x204;
constexpr int kKeyEscape = 27;
bool IsCancelMessage(int message, unsigned long long wParam, long long lParam);

// Pumps once and tells whether the next message is a cancel.
bool IsAbortKeyPending();
// Escape (or a view key, with viewKeys) pressed during a redraw; other keys of the drawing window
// are dropped. Always false while the break test is off for a Japanese keyboard layout.
bool CheckUserBreak(bool drawingWindowOnly, bool viewKeys);
void SetUserBreakDisabled(bool disabled);
bool IsViewKey(unsigned key);
