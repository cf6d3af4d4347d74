#include "libs/polygon/ZandroThreads.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <unistd.h>

#include "libs/polygon/ZandroMem.h"
#include "platform/Process.h"

namespace {
std::atomic<int> g_Limit{0};
ZANDRO_THREAD_LOCAL bool t_InStep = false;
// In a step on the kept threads (StepThreads), whose threads done with it a late job may take.
ZANDRO_THREAD_LOCAL bool t_OnPool = false;
// Running a late job, as its poster or on one of its seats: a loop inside stays on this thread.
ZANDRO_THREAD_LOCAL bool t_InLate = false;
ZANDRO_THREAD_LOCAL ZandroThreadState t_State;

// The processors the process may use, not the machine's: under taskset or a container limit
// more threads than these only wait for each other. Asking the kernel costs a system call, and
// every threaded step asks: the answer is kept for a while, so that a change of the affinity
// is still seen soon.
int Cores()
{
    using Clock = std::chrono::steady_clock;
    static std::atomic<int> s_Cores{0};
    static std::atomic<Clock::rep> s_AskedAt{0};
    constexpr Clock::rep kFresh = std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(250)).count();
    const Clock::rep now = Clock::now().time_since_epoch().count();
    int cores = s_Cores.load(std::memory_order_relaxed);
    if (cores == 0 || now - s_AskedAt.load(std::memory_order_relaxed) > kFresh) {
        cores = static_cast<int>(UsableProcessors());
        s_Cores.store(cores, std::memory_order_relaxed);
        s_AskedAt.store(now, std::memory_order_relaxed);
    }
    return cores;
}

// Threads kept waiting between steps, so that a step does not start and end threads of its
// own. One step at a time uses them; a step started meanwhile on another thread starts its own.
// Never destroyed: the threads wait on it until the process ends.
class StepThreads {
public:
    static StepThreads& Get()
    {
        static StepThreads* pool = new StepThreads;
        return *pool;
    }

    // Takes the threads for one step, or false when another step has them or this is a child
    // process, which has none of them.
    bool TryTake() { return m_Pid == ::getpid() && m_Use.try_lock(); }
    void Give() { m_Use.unlock(); }

    // The threads a late job offered now might get: those neither in the step's pieces nor on
    // other late jobs (the step's caller among them while it waits for the others), when a step
    // holds the threads.
    std::size_t Spare()
    {
        if (!t_OnPool || t_InLate || m_Pid != ::getpid())
            return 0;
        std::lock_guard<std::mutex> lock(m_Lock);
        if (!m_Job)
            return 0;
        return m_Threads + (m_CallerWaits ? 1 : 0) - m_Running - m_LateRunning;
    }

    // Runs job inside a piece of the step that holds the threads, on up to helpers of the
    // threads that are done with the step, and on the caller's; false (nothing run) when no step
    // holds them. Pieces running at once may each have a late job; a free thread takes a seat of
    // the earliest one that has seats left. Returns once the caller's run of job has ended and
    // no seat is left to take: a helper may still be on its way through job, which it holds.
    bool RunLate(std::size_t helpers, const std::shared_ptr<const std::function<void()>>& job,
                 const ZandroThreadState& state)
    {
        if (!t_OnPool || t_InLate || m_Pid != ::getpid())
            return false;
        const auto late = std::make_shared<Late>(Late{job, state, helpers});
        bool callerWaits = false;
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            if (!m_Job)
                return false;
            m_Lates.push_back(late);
            m_LateSeats += helpers;
            callerWaits = m_CallerWaits;
        }
        // As many threads woken as there are seats: the rest would only queue for the lock.
        for (std::size_t k = 0; k < helpers; ++k)
            m_Wake.notify_one();
        if (callerWaits)
            m_Done.notify_all();
        t_InLate = true;
        try {
            (*job)();
        } catch (...) {
            t_InLate = false;
            Withdraw(*late);
            throw;
        }
        t_InLate = false;
        Withdraw(*late);
        return true;
    }

    // Runs job on up to helpers of the threads besides the caller's, which runs it too; returns
    // once every thread that took part has left it.
    void Run(std::size_t helpers, const std::function<void()>& job, const ZandroThreadState& state)
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        while (m_Threads < helpers) {
            try {
                // It takes part from this step on.
                std::thread([this, born = m_Generation] { Wait(born); }).detach();
            } catch (const std::system_error&) {
                break;  // fewer threads: the pieces still all run
            }
            ++m_Threads;
        }
        m_Job = &job;
        m_State = state;
        m_Seats = std::min(helpers, m_Threads);
        ++m_Generation;
        lock.unlock();
        m_Wake.notify_all();
        t_InStep = true;
        t_OnPool = true;
        job();
        t_OnPool = false;
        t_InStep = false;
        // What this thread freed goes back to the pools, as on the other threads, for those
        // still on their pieces (and their late jobs) to take.
        CZandroMemBlcks::ReturnThreadCaches();
        lock.lock();
        m_Seats = 0;  // seats not taken by now are not needed
        // While the others finish, this thread may take part in late jobs of theirs.
        m_CallerWaits = true;
        for (;;) {
            m_Done.wait(lock, [this] { return m_Running == 0 || m_LateSeats > 0; });
            if (m_Running == 0)
                break;
            RunLateSeat(lock);
        }
        m_CallerWaits = false;
        m_Job = nullptr;
    }

private:
    // A late job posted by a piece of the step, held by its poster and by the threads on its
    // seats.
    struct Late {
        std::shared_ptr<const std::function<void()>> job;
        ZandroThreadState state;
        std::size_t seats;  // threads it may still take besides its poster's
    };

    // The poster's job is done: no more seats. Threads on its seats leave it by themselves.
    void Withdraw(Late& late)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_LateSeats -= late.seats;
        late.seats = 0;
        m_Lates.erase(std::find_if(m_Lates.begin(), m_Lates.end(), [&](const auto& l) { return l.get() == &late; }));
    }

    // Takes a seat of the earliest late job with seats left and runs it (lock held on entry,
    // with m_LateSeats above zero, and on return).
    void RunLateSeat(std::unique_lock<std::mutex>& lock)
    {
        const std::shared_ptr<Late> late =
            *std::find_if(m_Lates.begin(), m_Lates.end(), [](const auto& l) { return l->seats > 0; });
        --late->seats;
        --m_LateSeats;
        ++m_LateRunning;
        const ZandroThreadState kept = t_State;
        const bool inStep = t_InStep;
        t_State = late->state;
        lock.unlock();
        t_InStep = true;
        t_InLate = true;
        (*late->job)();
        t_InLate = false;
        t_InStep = inStep;
        t_State = kept;
        lock.lock();
        --m_LateRunning;
    }

    void Wait(std::uint64_t seen)
    {
        t_OnPool = true;
        std::unique_lock<std::mutex> lock(m_Lock);
        for (;;) {
            // A late job offered while this thread was on its way here waits for it too.
            m_Wake.wait(lock, [&] { return m_Generation != seen || m_LateSeats > 0; });
            seen = m_Generation;
            if (m_Seats == 0) {
                if (m_LateSeats > 0) {
                    RunLateSeat(lock);
                    lock.unlock();
                    CZandroMemBlcks::ReturnThreadCaches();
                    lock.lock();
                }
                continue;
            }
            --m_Seats;
            ++m_Running;
            const std::function<void()>* job = m_Job;
            t_State = m_State;
            lock.unlock();
            t_InStep = true;
            (*job)();
            // What this thread freed goes back to the pools, as when a thread ends.
            CZandroMemBlcks::ReturnThreadCaches();
            lock.lock();
            if (--m_Running == 0)
                m_Done.notify_all();
        }
    }

    const pid_t m_Pid = ::getpid();
    std::mutex m_Use;
    std::mutex m_Lock;
    std::condition_variable m_Wake, m_Done;
    std::size_t m_Threads = 0;
    std::size_t m_Seats = 0;
    std::size_t m_Running = 0;
    std::uint64_t m_Generation = 0;
    const std::function<void()>* m_Job = nullptr;
    ZandroThreadState m_State;
    // The late jobs (RunLate) of the running step's pieces, for the threads done with it, in the
    // order they were posted, their seats left and the threads on their seats, in all.
    std::vector<std::shared_ptr<Late>> m_Lates;
    std::size_t m_LateSeats = 0;
    std::size_t m_LateRunning = 0;
    bool m_CallerWaits = false;
};
}  // namespace

ZandroThreadState& ZandroThisThread() { return t_State; }

void ZandroSetThreadLimit(int threads) { g_Limit.store(std::max(0, threads), std::memory_order_relaxed); }

int ZandroThreadLimit() { return g_Limit.load(std::memory_order_relaxed); }

int ZandroThreadCount()
{
    if (t_InStep)
        return 1;
    const int limit = ZandroThreadLimit();
    return limit > 0 ? limit : Cores();
}

namespace {
// The loop every thread of a step runs: pieces taken in rising order; the failure of the lowest
// failing piece kept, and no piece after it started from then on. Each piece taken is counted
// once it is done (or passed over), so that a caller that took part up to the end may wait for
// the pieces alone, not for threads still on their way in or out.
class StepLoop {
public:
    StepLoop(std::size_t count, const std::function<void(std::size_t)>& work) : m_Count(count), m_Work(work) {}
    void Run()
    {
        for (;;) {
            const std::size_t i = m_Next.fetch_add(1, std::memory_order_relaxed);
            if (i >= m_Count)
                return;
            if (i <= m_StopAt.load(std::memory_order_relaxed)) {
                try {
                    m_Work(i);
                } catch (...) {
                    std::lock_guard<std::mutex> guard(m_FailLock);
                    if (i < m_FailedAt) {
                        m_FailedAt = i;
                        m_Failure = std::current_exception();
                        m_StopAt.store(i, std::memory_order_relaxed);
                    }
                }
            }
            if (m_Done.fetch_add(1, std::memory_order_acq_rel) + 1 == m_Count)
                m_Done.notify_all();
        }
    }
    // Once every piece is taken (Run has returned on this thread): until every piece is done.
    void WaitForPieces()
    {
        for (std::size_t done; (done = m_Done.load(std::memory_order_acquire)) < m_Count;)
            m_Done.wait(done, std::memory_order_acquire);
    }
    // Once every piece is done. The failure is taken out: a late helper slow to leave the loop
    // may be the one that drops it, and must not take the failure with it.
    void Rethrow()
    {
        if (std::exception_ptr failure = std::move(m_Failure))
            std::rethrow_exception(failure);
    }

private:
    const std::size_t m_Count;
    const std::function<void(std::size_t)>& m_Work;
    std::atomic<std::size_t> m_Next{0};
    std::atomic<std::size_t> m_Done{0};
    std::atomic<std::size_t> m_StopAt{SIZE_MAX};
    std::mutex m_FailLock;
    std::size_t m_FailedAt = SIZE_MAX;
    std::exception_ptr m_Failure;
};
}  // namespace

void ZandroParallelFor(std::size_t count, const std::function<void(std::size_t)>& work)
{
    const std::size_t threads = std::min<std::size_t>((std::size_t)ZandroThreadCount(), count);
    if (threads <= 1) {
        for (std::size_t i = 0; i < count; ++i)
            work(i);
        return;
    }
    StepLoop loop(count, work);
    const ZandroThreadState state = t_State;
    StepThreads& pool = StepThreads::Get();
    const std::function<void()> job = [&loop] { loop.Run(); };
    if (pool.TryTake()) {
        try {
            pool.Run(threads - 1, job, state);
        } catch (...) {
            pool.Give();
            throw;
        }
        pool.Give();
        loop.Rethrow();
        return;
    }
    std::vector<std::thread> helpers;
    helpers.reserve(threads - 1);
    for (std::size_t t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back([&loop, state] {
                t_InStep = true;
                t_State = state;
                loop.Run();
                // What this thread freed goes back to the pools before the thread ends.
                CZandroMemBlcks::ReturnThreadCaches();
            });
        } catch (const std::system_error&) {
            break;  // fewer threads: the pieces still all run
        }
    }
    t_InStep = true;
    loop.Run();
    t_InStep = false;
    for (std::thread& h : helpers)
        h.join();
    loop.Rethrow();
}

namespace {
std::size_t LateLimit()
{
    const int limit = ZandroThreadLimit();
    return (std::size_t)(limit > 0 ? limit : Cores());
}
}  // namespace

int ZandroSpareThreads()
{
    if (!t_InStep)
        return ZandroThreadCount() - 1;
    if (LateLimit() <= 1)
        return 0;
    return (int)std::min(StepThreads::Get().Spare(), LateLimit() - 1);
}

void ZandroParallelForSpare(std::size_t count, const std::function<void(std::size_t)>& work)
{
    if (!t_InStep) {
        ZandroParallelFor(count, work);
        return;
    }
    const std::size_t threads = std::min(LateLimit(), count);
    if (threads > 1) {
        // The helpers hold the loop, which outlives this call when one of them is slow to leave
        // it; work is only called for pieces this call waits for.
        const auto loop = std::make_shared<StepLoop>(count, work);
        const auto job = std::make_shared<const std::function<void()>>([loop] { loop->Run(); });
        if (StepThreads::Get().RunLate(threads - 1, job, t_State)) {
            loop->WaitForPieces();
            loop->Rethrow();
            return;
        }
    }
    for (std::size_t i = 0; i < count; ++i)
        work(i);
}
