// Abort check of long operations: a polling thread watches the Escape key while an operation runs,
// and CheckAbort asks "Abort?" and throws the user-abort exception on Yes.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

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
// Confirmation and throwing only, without the level test and the message pump.
bool CheckAbortNow(bool throwIt = true);
bool IsAborted();
void ClearAbort();
void MarkAborted(bool flag);
// Yes/No "Abort?" titled "Confirm"; with onlyWhenFocused it says no without asking when the focus
// is outside the main window.
bool ConfirmAbort(bool onlyWhenFocused);

// Explicit-state forms (the environment's destructor ends its own state).
void EndAbortCheck(tagABORTSTATE& state, bool all);

// Headless sources of the key state and the window services; the program installs its own.
// The Escape source answers whether Escape is down now (polled from the thread, must be thread-safe).
void SetEscapeKeySource(std::function<bool()> source);
// Default source: a pending Escape press, raised by PressEscape (Ctrl-C when installed).
void PressEscape();
// Makes Ctrl-C (SIGINT) act as a press of Escape.
void InstallCtrlCAsEscape();
// Whether the focus is in the main window or one of its children (true without a window).
void SetFocusInMainWindowTest(std::function<bool()> test);
// One round of the message pump of long operations.
void SetAbortMessagePump(std::function<void()> pump);
// Starting the polling thread; false simulates a failed start.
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

// A queued window message.
struct tagINPUTMSG {
  int message = 0;
  unsigned long long wParam = 0;
  long long lParam = 0;
};
// The user interface's input queue, as the break tests see it.
class IInputQueue {
 public:
  virtual ~IInputQueue() = default;
  // One round of the message pump; it stops before a cancel message and leaves it queued.
  virtual void PumpOnce() = 0;
  // The next message left in the queue.
  virtual bool PeekNext(tagINPUTMSG& msg) = 0;
  // The oldest keyboard message queued for the drawing window, and its removal.
  virtual bool PeekDrawingWindowKey(tagINPUTMSG& msg) = 0;
  virtual void RemoveDrawingWindowKey() = 0;
};
// Installs the queue (not owned); null: no window, where a pending Escape press (Ctrl-C) counts.
void SetInputQueue(IInputQueue* queue);
// Pumps once and tells whether the next message is a cancel.
bool IsAbortKeyPending();
// Escape (or a view key, with viewKeys) pressed during a redraw; other keys of the drawing window
// are dropped. Always false while the break test is off for a Japanese keyboard layout.
bool CheckUserBreak(bool drawingWindowOnly, bool viewKeys);
void SetUserBreakDisabled(bool disabled);
bool IsViewKey(unsigned key);
