/*
 * Moves runs from a reader thread to one worker thread, which adds them to their layers in the
 * order they came. HandOn queues a run and gives the reader an emptied buffer back, Run takes jobs
 * off the queue and stores them outside the lock, and Wait blocks until the count of unstored runs
 * is zero. The first failure is kept, and the reader learns of it at its next HandOn or Wait.
 */
#include "io/gerber/RunStore.h"

#include <system_error>
#include <utility>

#include "layers/Layer.h"

CRunStore::~CRunStore()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_work.notify_one();
    m_thread.join();
}

bool CRunStore::Start()
{
    try {
        m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void CRunStore::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (m_waiting.empty()) {
            if (m_stop)
                return;
            m_idle = true;
            m_work.wait(lock, [this] { return m_stop || !m_waiting.empty(); });
            m_idle = false;
            continue;
        }
        Job job = std::move(m_waiting.front());
        m_waiting.pop_front();
        // After a failure the queued runs are still taken off and counted down, though not stored;
        // otherwise Wait would never see the count reach zero.
        const bool skip = m_failed;
        lock.unlock();
        bool ok = true;
        std::exception_ptr error;
        if (!skip) {
            try {
                ok = job.layer->AddRun(job.run.data(), job.run.size());
            } catch (...) {
                ok = false;
                error = std::current_exception();
            }
        }
        job.run.clear();
        lock.lock();
        if (!ok) {
            m_failed = true;
            if (!m_error)
                m_error = error;
        }
        m_spare.push_back(std::move(job.run));
        m_unstored.fetch_sub(1, std::memory_order_release);
        if (m_readerWaits)
            m_room.notify_one();
    }
}

bool CRunStore::Failed()
{
    if (!m_failed)
        return false;
    // Taking the exception empties m_error, so it is thrown once; later calls just return true, as
    // m_failed stays set.
    if (m_error)
        std::rethrow_exception(std::exchange(m_error, nullptr));
    return true;
}

bool CRunStore::HandOn(CLayer* layer, CRunBuffer& run)
{
    if (run.empty())
        return true;
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_waiting.size() >= kMostWaiting) {
        m_readerWaits = true;
        m_room.wait(lock, [this] { return m_waiting.size() < kMostWaiting; });
        m_readerWaits = false;
    }
    if (Failed()) {
        run.clear();
        return false;
    }
    Job job;
    job.layer = layer;
    job.run = std::move(run);
    run = CRunBuffer();
    if (!m_spare.empty()) {
        run = std::move(m_spare.back());
        m_spare.pop_back();
    }
    m_waiting.push_back(std::move(job));
    m_unstored.fetch_add(1, std::memory_order_relaxed);
    // m_idle is read under the lock: a busy thread looks at the queue again before it sleeps, so
    // it needs no wake.
    const bool wake = m_idle;
    lock.unlock();
    if (wake)
        m_work.notify_one();
    return true;
}

bool CRunStore::Wait()
{
    // With nothing unstored the thread writes nothing: what it wrote before is seen here.
    if (m_unstored.load(std::memory_order_acquire) == 0)
        return !Failed();
    std::unique_lock<std::mutex> lock(m_mutex);
    m_readerWaits = true;
    m_room.wait(lock, [this] { return m_unstored.load(std::memory_order_relaxed) == 0; });
    m_readerWaits = false;
    return !Failed();
}
