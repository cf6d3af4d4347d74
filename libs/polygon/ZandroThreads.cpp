#include "libs/polygon/ZandroThreads.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <unistd.h>

#include "libs/polygon/ZandroMem.h"

namespace {
std::atomic<int> g_Limit{0};
ZANDRO_THREAD_LOCAL bool t_InStep = false;
ZANDRO_THREAD_LOCAL ZandroThreadState t_State;

int Cores()
{
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : (int)n;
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
        job();
        t_InStep = false;
        lock.lock();
        m_Seats = 0;  // seats not taken by now are not needed
        m_Done.wait(lock, [this] { return m_Running == 0; });
        m_Job = nullptr;
    }

private:
    void Wait(std::uint64_t seen)
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        for (;;) {
            m_Wake.wait(lock, [&] { return m_Generation != seen; });
            seen = m_Generation;
            if (m_Seats == 0)
                continue;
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

void ZandroParallelFor(std::size_t count, const std::function<void(std::size_t)>& work)
{
    const std::size_t threads = std::min<std::size_t>((std::size_t)ZandroThreadCount(), count);
    if (threads <= 1) {
        for (std::size_t i = 0; i < count; ++i)
            work(i);
        return;
    }
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> stopAt{SIZE_MAX};
    std::mutex failLock;
    std::size_t failedAt = SIZE_MAX;
    std::exception_ptr failure;
    auto run = [&] {
        for (;;) {
            const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
            if (i >= count || i > stopAt.load(std::memory_order_relaxed))
                return;
            try {
                work(i);
            } catch (...) {
                std::lock_guard<std::mutex> guard(failLock);
                if (i < failedAt) {
                    failedAt = i;
                    failure = std::current_exception();
                    stopAt.store(i, std::memory_order_relaxed);
                }
            }
        }
    };
    const ZandroThreadState state = t_State;
    StepThreads& pool = StepThreads::Get();
    const std::function<void()> job = run;
    if (pool.TryTake()) {
        try {
            pool.Run(threads - 1, job, state);
        } catch (...) {
            pool.Give();
            throw;
        }
        pool.Give();
        if (failure)
            std::rethrow_exception(failure);
        return;
    }
    std::vector<std::thread> helpers;
    helpers.reserve(threads - 1);
    for (std::size_t t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back([&run, state] {
                t_InStep = true;
                t_State = state;
                run();
                // What this thread freed goes back to the pools before the thread ends.
                CZandroMemBlcks::ReturnThreadCaches();
            });
        } catch (const std::system_error&) {
            break;  // fewer threads: the pieces still all run
        }
    }
    t_InStep = true;
    run();
    t_InStep = false;
    for (std::thread& h : helpers)
        h.join();
    if (failure)
        std::rethrow_exception(failure);
}
