#include "libs/polygon/ZandroThreads.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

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
