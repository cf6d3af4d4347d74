/*
 * Lets a long operation be stopped by Escape: a detached thread polls the key and only sets flags,
 * and the thread running the operation acts on them in CheckAbort, which asks, then returns true
 * or throws. BeginAbortCheck and EndAbortCheck nest by a level count, and the outermost pair
 * creates and ends the block both threads share. Without a user input, one pending-press flag,
 * raised by PressEscape or Ctrl-C, stands for the key, and the reader that exchanges it to false
 * has consumed the press. Session values go back to their defaults at a session reset, while the
 * thread starter is kept.
 */
#include "appsvc/AbortCheck.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>

#include "appsvc/Env.h"
#include "appsvc/LocalLoops.h"
#include "appsvc/Messages.h"
#include "appsvc/ServicePorts.h"
#include "core/Exceptions.h"
#include "core/Log.h"
#include "core/Session.h"
#include "platform/Settings.h"
#include "platform/SignalCleanup.h"
#include "platform/UiPort.h"

namespace {

// The abort check's session values: the poll rate (0 until read), the pending Escape press of a
// run without a window, the threads started, and the break test's switch.
struct tagABORTSESSION {
    std::atomic<bool> escapePending{false};
    std::atomic<int> pollRate{0};
    std::atomic<int> threadsStarted{0};
    std::atomic<bool> userBreakDisabled{false};
    std::atomic<bool> batchConfirms{false};
};

tagABORTSESSION& Session()
{
    static tagABORTSESSION* s = [] {
        auto* st = new tagABORTSESSION;  // the Ctrl-C handler may reach it while the program exits
        RegisterSessionReset(SessionTier::AppServices, "app.abortCheck", [st] {
            st->escapePending = false;
            st->pollRate = 0;
            st->threadsStarted = 0;
            st->userBreakDisabled = false;
            st->batchConfirms = false;
        });
        return st;
    }();
    return *s;
}

// How the polling thread is started: wiring, kept across session resets.
struct tagABORTWIRING {
    std::mutex mutex;
    std::function<bool(std::function<void()>)> starter;
};

tagABORTWIRING& Wiring()
{
    static tagABORTWIRING* w = new tagABORTWIRING;  // reached from exit paths: never destroyed
    return *w;
}

bool EscapeDown()
{
    if (HasUserInput())
        return UserInput().EscapeDown();
    // Reading and clearing in one step makes a press count once, even when the polling thread and
    // another reader ask at the same time.
    return Session().escapePending.exchange(false);
}

void PollOnce(tagABORTPOLL& poll)
{
    // Set at each poll, press or no press: it tells CheckAbort that an interval has passed and the
    // message loop is due.
    poll.Tick = true;
    if (EscapeDown())
        poll.EscapeSeen = true;
}

void PollLoop(std::shared_ptr<tagABORTPOLL> poll)
{
    std::unique_lock<std::mutex> lock(poll->Mutex);
    while (!poll->Signalled) {
        // The rate is read again on each turn. A session reset puts it back to 0, and the floor of
        // 100 then keeps a thread that is still running from spinning.
        int rate = std::max(100, Session().pollRate.load());
        // True means a stop was signalled, false that the interval ran out. The predicate also
        // catches a stop signalled before the wait began and ignores spurious wake-ups.
        if (poll->Stop.wait_for(lock, std::chrono::milliseconds(rate), [&] { return poll->Signalled; }))
            break;
        // The key is read without the mutex, so that EndOneLevel can signal the stop meanwhile;
        // the flags PollOnce sets are atomic and need no lock.
        lock.unlock();
        PollOnce(*poll);
        lock.lock();
    }
    poll->Exited = true;
    poll->Stop.notify_all();
}

bool StartPollThread(const std::shared_ptr<tagABORTPOLL>& poll)
{
    std::function<bool(std::function<void()>)> starter;
    {
        std::lock_guard<std::mutex> lock(Wiring().mutex);
        // The starter is copied under the lock and called after it is released, so a starter may
        // itself call SetAbortThreadStarter without a deadlock.
        starter = Wiring().starter;
    }
    std::function<void()> body = [poll] { PollLoop(poll); };
    if (starter) {
        if (!starter(body))
            return false;
    } else {
        try {
            std::thread(std::move(body)).detach();
        } catch (...) {
            return false;
        }
    }
    ++Session().threadsStarted;
    return true;
}

// Level and Poll stay as they are, so the check goes on and a later press asks again.
void ClearState(tagABORTSTATE& s)
{
    if (s.Poll) {
        s.Poll->EscapeSeen = false;
        s.Poll->Tick = false;
    }
    s.Aborted = false;
}

void EndOneLevel(tagABORTSTATE& s)
{
    if (s.Level <= 0)
        return;
    if (--s.Level > 0)
        return;
    // The state gives up its reference before the wait, so Poll is null from here on and the next
    // outermost BeginAbortCheck makes a fresh block.
    std::shared_ptr<tagABORTPOLL> poll = std::move(s.Poll);
    if (!poll)
        return;
    std::unique_lock<std::mutex> lock(poll->Mutex);
    // Set under the mutex: otherwise the thread could test the flag, miss the notification and
    // sleep for one more interval.
    poll->Signalled = true;
    poll->Stop.notify_all();
    // The thread holds its own reference, so it may finish later without harm.
    poll->Stop.wait_for(lock, std::chrono::milliseconds(500), [&] { return poll->Exited; });
}

// Steps 2 and 3 of the check: confirmation and the throw.
bool ConfirmAndThrow(tagABORTSTATE& s, bool throwIt)
{
    // Once Aborted is set the question is not repeated; later calls go straight to the return or
    // the throw below.
    if (s.Poll && s.Poll->EscapeSeen && !s.Aborted) {
        if (s.Abortable) {
            if (ConfirmAbort(true))
                s.Aborted = true;
            else
                ClearState(s);
        } else {
            // The press is dropped here, or it would raise the question as soon as an abortable
            // check met it.
            ClearState(s);
        }
    }
    if (s.Aborted) {
        if (!throwIt)
            return true;
        if (GetDesignEnv().MacroRunning)
            throw CMacroErrorException(CMacroErrorException::ABORT, "");
        throw CCommandAbortException("User Abort.", "Warning", MSGICON_EXCLAMATION, LOG_WARNING);
    }
    return false;
}

}  // namespace

int AbortPollRate()
{
    int rate = Session().pollRate.load();
    // 0 means not read yet. The floor of 100 means a stored rate is never 0, so the setting is
    // read once per session; a setting of 20 gives 100.
    if (rate == 0) {
        rate = std::max(100, AppSettings().GetInt("General", "AbortCheckRate", 500));
        Session().pollRate = rate;
    }
    return rate;
}

void BeginAbortCheck(bool abortable)
{
    tagABORTSTATE& s = GetEnvironment().AbortState();
    s.Abortable = abortable;
    // Called for its side effect: the rate is stored before the thread starts, so the thread reads
    // just the atomic value and never the settings.
    AbortPollRate();
    // A nested call only raises the level; the running thread, and any press it has already seen,
    // are kept.
    if (s.Level++ != 0)
        return;
    s.Aborted = false;
    // A press from before the operation began does not count.
    Session().escapePending = false;
    auto poll = std::make_shared<tagABORTPOLL>();
    s.Poll = poll;
    // A failed start is logged and the operation goes on. Level and block stay valid for the
    // matching EndAbortCheck, but no press is seen unless AbortPollOnce is called.
    if (!StartPollThread(poll))
        LogAssume("BxUtils", 3874);
}

void EndAbortCheck(tagABORTSTATE& state, bool all)
{
    if (state.Level == 0)
        return;
    if (all) {
        while (state.Level > 0)
            EndOneLevel(state);
    } else {
        EndOneLevel(state);
    }
}

void EndAbortCheck(bool all) { EndAbortCheck(GetEnvironment().AbortState(), all); }

bool CheckAbort(bool throwIt)
{
    tagABORTSTATE& s = GetEnvironment().AbortState();
    if (s.Level == 0 || !s.Poll)
        return false;
    if (ConfirmAndThrow(s, throwIt))
        return true;
    // Tick limits the pumping to the poll rate, so tight loops may call this freely: at 500 ms, a
    // thousand calls within one interval pump at most once.
    if (s.Poll && s.Poll->Tick) {
        if (s.Abortable)
            RunLocalMessageLoop(true, 0, false);
        s.Poll->Tick = false;
    }
    return false;
}

bool AbortCheckCallsOut()
{
    const tagABORTSTATE& s = GetEnvironment().AbortState();
    if (s.Level == 0 || !s.Poll)
        return false;
    // Mirrors the conditions under which CheckAbort does something, so the two must change
    // together.
    return s.Aborted || s.Poll->EscapeSeen || (s.Abortable && s.Poll->Tick);
}

// With no check active the poll is null, so this returns true or throws only if Aborted was
// already set.
bool CheckAbortNow(bool throwIt) { return ConfirmAndThrow(GetEnvironment().AbortState(), throwIt); }

bool IsAborted()
{
    tagABORTSTATE& s = GetEnvironment().AbortState();
    return s.Aborted && s.Poll && s.Poll->EscapeSeen;
}

void ClearAbort() { ClearState(GetEnvironment().AbortState()); }

void MarkAborted(bool flag)
{
    // False leaves the mark alone; ClearAbort is the way to remove it.
    if (flag)
        GetEnvironment().AbortState().Aborted = true;
}

bool ConfirmAbort(bool onlyWhenFocused)
{
    if (onlyWhenFocused && !UserInput().FocusInMainWindow())
        return false;
    MessageRequest request = MessageRequest::FromStyle(MsgYesNo | MsgIconWarning, "Confirm", "Abort?");
    if (Session().batchConfirms)
        request.defaultAnswer = IdYes;
    return ShowMessage(request).answer == IdYes;
}

void SetBatchConfirmsAbort(bool on) { Session().batchConfirms = on; }

void PressEscape() { Session().escapePending = true; }

bool AbortKeySeen()
{
    if (Session().escapePending.load())
        return true;
    const std::shared_ptr<tagABORTPOLL> poll = GetEnvironment().AbortState().Poll;
    return poll && poll->EscapeSeen.load();
}

namespace {
// A second Ctrl-C before anything took the first ends the program as Ctrl-C does elsewhere, the
// temporary files of its writes and the lock files of its designs removed first.
void OnInterrupt(int)
{
    // The old value tells whether an earlier press is still waiting. If a reader took it in
    // between, this Ctrl-C counts as a first press again.
    if (Session().escapePending.exchange(true)) {
        RemoveNotedFilesNow();
        // The default action has to be back before the raise, or the signal would come to this
        // handler again.
        std::signal(SIGINT, SIG_DFL);
        std::raise(SIGINT);
    }
}
}  // namespace

void InstallCtrlCAsEscape()
{
    Session();  // made before the handler can need it
    std::signal(SIGINT, OnInterrupt);
}

void SetAbortThreadStarter(std::function<bool(std::function<void()>)> starter)
{
    std::lock_guard<std::mutex> lock(Wiring().mutex);
    Wiring().starter = std::move(starter);
}

void AbortPollOnce()
{
    // The local copy keeps the block alive for the whole poll, even if the check ends meanwhile.
    std::shared_ptr<tagABORTPOLL> poll = GetEnvironment().AbortState().Poll;
    if (poll)
        PollOnce(*poll);
}

int AbortThreadsStarted() { return Session().threadsStarted.load(); }

bool IsCancelMessage(int message, unsigned long long wParam, long long)
{
    if ((message == kMsgKeyDown || message == kMsgSysKeyDown) && (wParam & 0xFFFF) == kKeyEscape)
        return true;
    // A right click cancels only while the context menu is disabled; otherwise it is not taken as
    // a cancel.
    return message == kMsgRButtonDown && GetDesignEnv().ContextMenuDisabled != 0;
}

void SetUserBreakDisabled(bool disabled) { Session().userBreakDisabled = disabled; }

bool IsViewKey(unsigned key)
{
    switch (key) {
    case 33:
    case 34:
    case 37:
    case 38:
    case 39:
    case 40:
    case 43:
    case 45:
    case 73:
    case 79:
    case 105:
    case 107:
    case 109:
    case 111:
        return true;
    default:
        return false;
    }
}

bool IsAbortKeyPending()
{
    // Without a user input the pending press is the only source, and asking consumes it.
    if (!HasUserInput())
        return Session().escapePending.exchange(false);
    const tagINPUTMSG msg = RunLocalMessageLoop(true, 0, false);
    return IsCancelMessage(msg.message, msg.wParam, msg.lParam);
}

bool CheckUserBreak(bool drawingWindowOnly, bool viewKeys)
{
    if (Session().userBreakDisabled)
        return false;
    if (!drawingWindowOnly || !HasUserInput())
        return IsAbortKeyPending();
    IUserInput& input = UserInput();
    tagINPUTMSG msg;
    // Peeking leaves the key in the queue. A view key is reported and stays there for whoever
    // handles it, while Escape and the other keys are removed. With A, Escape, B queued, A is
    // dropped, Escape is taken and ends the loop, and B remains.
    while (input.PeekDrawingWindowKey(msg)) {
        bool down = msg.message == kMsgKeyDown || msg.message == kMsgSysKeyDown;
        unsigned key = static_cast<unsigned>(msg.wParam & 0xFFFF);
        if (viewKeys && down && IsViewKey(key))
            return true;
        input.RemoveDrawingWindowKey();
        if (down && key == kKeyEscape)
            return true;
    }
    return false;
}
