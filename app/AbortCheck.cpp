#include "app/AbortCheck.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>

#include "app/Env.h"
#include "app/Messages.h"
#include "core/Exceptions.h"
#include "core/Log.h"
#include "core/Session.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"

namespace {

std::atomic<bool> g_escapePending{false};
std::atomic<int> g_pollRate{0};  // 0: not read yet this session
std::atomic<int> g_threadsStarted{0};
IInputQueue* g_inputQueue = nullptr;
bool g_userBreakDisabled = false;

struct tagABORTHOOKS {
  std::function<bool()> escapeSource;
  std::function<bool()> focusTest;
  std::function<void()> pump;
  std::function<bool(std::function<void()>)> starter;
};

std::mutex g_hooksMutex;

tagABORTHOOKS& Hooks() {
  static tagABORTHOOKS hooks;
  return hooks;
}

bool EscapeDown() {
  std::function<bool()> source;
  {
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    source = Hooks().escapeSource;
  }
  if (source) return source();
  return g_escapePending.exchange(false);
}

void RegisterReset() {
  static const int handle = RegisterSessionReset(SessionTier::AppServices, "app.abortCheck", [] {
    g_pollRate = 0;
    g_escapePending = false;
    g_threadsStarted = 0;
    g_inputQueue = nullptr;
    g_userBreakDisabled = false;
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    Hooks() = tagABORTHOOKS();
  });
  (void)handle;
}

void PollOnce(tagABORTPOLL& poll) {
  poll.Tick = true;
  if (EscapeDown()) poll.EscapeSeen = true;
}

void PollLoop(std::shared_ptr<tagABORTPOLL> poll) {
  std::unique_lock<std::mutex> lock(poll->Mutex);
  while (!poll->Signalled) {
    int rate = std::max(100, g_pollRate.load());
    if (poll->Stop.wait_for(lock, std::chrono::milliseconds(rate), [&] { return poll->Signalled; })) break;
    lock.unlock();
    PollOnce(*poll);
    lock.lock();
  }
  poll->Exited = true;
  poll->Stop.notify_all();
}

bool StartPollThread(const std::shared_ptr<tagABORTPOLL>& poll) {
  std::function<bool(std::function<void()>)> starter;
  {
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    starter = Hooks().starter;
  }
  std::function<void()> body = [poll] { PollLoop(poll); };
  if (starter) {
    if (!starter(body)) return false;
  } else {
    try {
      std::thread(std::move(body)).detach();
    } catch (...) {
      return false;
    }
  }
  ++g_threadsStarted;
  return true;
}

void ClearState(tagABORTSTATE& s) {
  if (s.Poll) {
    s.Poll->EscapeSeen = false;
    s.Poll->Tick = false;
  }
  s.Aborted = false;
}

void EndOneLevel(tagABORTSTATE& s) {
  if (s.Level <= 0) return;
  if (--s.Level > 0) return;
  std::shared_ptr<tagABORTPOLL> poll = std::move(s.Poll);
  if (!poll) return;
  std::unique_lock<std::mutex> lock(poll->Mutex);
  poll->Signalled = true;
  poll->Stop.notify_all();
  // The thread holds its own reference, so it may finish later without harm.
  poll->Stop.wait_for(lock, std::chrono::milliseconds(500), [&] { return poll->Exited; });
}

// Steps 2 and 3 of the check: confirmation and the throw.
bool ConfirmAndThrow(tagABORTSTATE& s, bool throwIt) {
  if (s.Poll && s.Poll->EscapeSeen && !s.Aborted) {
    if (s.Abortable) {
      if (ConfirmAbort(true))
        s.Aborted = true;
      else
        ClearState(s);
    } else {
      ClearState(s);
    }
  }
  if (s.Aborted) {
    if (!throwIt) return true;
    if (GetDesignEnv().MacroRunning) throw CMacroErrorException(CMacroErrorException::ABORT, "");
    throw CCommandAbortException("User Abort.", "Warning", MSGICON_EXCLAMATION, LOG_WARNING);
  }
  return false;
}

}  // namespace

int AbortPollRate() {
  RegisterReset();
  int rate = g_pollRate.load();
  if (rate == 0) {
    rate = std::max(100, AppSettings().GetInt("General", "AbortCheckRate", 500));
    g_pollRate = rate;
  }
  return rate;
}

void BeginAbortCheck(bool abortable) {
  tagABORTSTATE& s = GetEnvironment().AbortState();
  s.Abortable = abortable;
  AbortPollRate();
  if (s.Level++ != 0) return;
  s.Aborted = false;
  // A press from before the operation began does not count.
  g_escapePending = false;
  auto poll = std::make_shared<tagABORTPOLL>();
  s.Poll = poll;
  if (!StartPollThread(poll)) LogAssume("BxUtils", 3874);
}

void EndAbortCheck(tagABORTSTATE& state, bool all) {
  if (state.Level == 0) return;
  if (all) {
    while (state.Level > 0) EndOneLevel(state);
  } else {
    EndOneLevel(state);
  }
}

void EndAbortCheck(bool all) { EndAbortCheck(GetEnvironment().AbortState(), all); }

bool CheckAbort(bool throwIt) {
  tagABORTSTATE& s = GetEnvironment().AbortState();
  if (s.Level == 0 || !s.Poll) return false;
  if (ConfirmAndThrow(s, throwIt)) return true;
  if (s.Poll && s.Poll->Tick) {
    if (s.Abortable) {
      std::function<void()> pump;
      {
        std::lock_guard<std::mutex> lock(g_hooksMutex);
        pump = Hooks().pump;
      }
      if (pump) pump();
    }
    s.Poll->Tick = false;
  }
  return false;
}

bool CheckAbortNow(bool throwIt) { return ConfirmAndThrow(GetEnvironment().AbortState(), throwIt); }

bool IsAborted() {
  tagABORTSTATE& s = GetEnvironment().AbortState();
  return s.Aborted && s.Poll && s.Poll->EscapeSeen;
}

void ClearAbort() { ClearState(GetEnvironment().AbortState()); }

void MarkAborted(bool flag) {
  if (flag) GetEnvironment().AbortState().Aborted = true;
}

bool ConfirmAbort(bool onlyWhenFocused) {
  if (onlyWhenFocused) {
    std::function<bool()> focus;
    {
      std::lock_guard<std::mutex> lock(g_hooksMutex);
      focus = Hooks().focusTest;
    }
    if (focus && !focus()) return false;
  }
  return ShowMessage(MsgYesNo | MsgIconWarning, "Confirm", "Abort?") == IdYes;
}

void SetEscapeKeySource(std::function<bool()> source) {
  RegisterReset();
  std::lock_guard<std::mutex> lock(g_hooksMutex);
  Hooks().escapeSource = std::move(source);
}

void PressEscape() { g_escapePending = true; }

namespace {
void OnInterrupt(int) { g_escapePending.store(true); }
}  // namespace

void InstallCtrlCAsEscape() { std::signal(SIGINT, OnInterrupt); }

void SetFocusInMainWindowTest(std::function<bool()> test) {
  RegisterReset();
  std::lock_guard<std::mutex> lock(g_hooksMutex);
  Hooks().focusTest = std::move(test);
}

void SetAbortMessagePump(std::function<void()> pump) {
  RegisterReset();
  std::lock_guard<std::mutex> lock(g_hooksMutex);
  Hooks().pump = std::move(pump);
}

void SetAbortThreadStarter(std::function<bool(std::function<void()>)> starter) {
  RegisterReset();
  std::lock_guard<std::mutex> lock(g_hooksMutex);
  Hooks().starter = std::move(starter);
}

void AbortPollOnce() {
  std::shared_ptr<tagABORTPOLL> poll = GetEnvironment().AbortState().Poll;
  if (poll) PollOnce(*poll);
}

int AbortThreadsStarted() { return g_threadsStarted.load(); }

bool IsCancelMessage(int message, unsigned long long wParam, long long) {
  if ((message == kMsgKeyDown || message == kMsgSysKeyDown) && (wParam & 0xFFFF) == kKeyEscape) return true;
  return message == kMsgRButtonDown && GetDesignEnv().ContextMenuDisabled != 0;
}

void SetInputQueue(IInputQueue* queue) {
  RegisterReset();
  g_inputQueue = queue;
}

void SetUserBreakDisabled(bool disabled) {
  RegisterReset();
  g_userBreakDisabled = disabled;
}

bool IsViewKey(unsigned key) {
  switch (key) {
    case 33: case 34: case 37: case 38: case 39: case 40: case 43: case 45:
    case 73: case 79: case 105: case 107: case 109: case 111:
      return true;
    default:
      return false;
  }
}

bool IsAbortKeyPending() {
  if (!g_inputQueue) return g_escapePending.exchange(false);
  g_inputQueue->PumpOnce();
  tagINPUTMSG msg;
  return g_inputQueue->PeekNext(msg) && IsCancelMessage(msg.message, msg.wParam, msg.lParam);
}

bool CheckUserBreak(bool drawingWindowOnly, bool viewKeys) {
  if (g_userBreakDisabled) return false;
  if (!drawingWindowOnly || !g_inputQueue) return IsAbortKeyPending();
  tagINPUTMSG msg;
  while (g_inputQueue->PeekDrawingWindowKey(msg)) {
    bool down = msg.message == kMsgKeyDown || msg.message == kMsgSysKeyDown;
    unsigned key = static_cast<unsigned>(msg.wParam & 0xFFFF);
    if (viewKeys && down && IsViewKey(key)) return true;
    g_inputQueue->RemoveDrawingWindowKey();
    if (down && key == kKeyEscape) return true;
  }
  return false;
}
