// The reader's item runs stored on a thread of their own while the reader reads on: on a large
// layer making the items was more than half of the reading thread's time.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "io/gerber/GerberReader.h"

class CLayer;

class CRunStore {
public:
    CRunStore() = default;
    // Stores what is still handed on, then ends the thread; a failure then is dropped (the reader
    // waits before it goes, and so hears of it).
    ~CRunStore();
    CRunStore(const CRunStore&) = delete;
    CRunStore& operator=(const CRunStore&) = delete;

    // False when no thread can be had: the reader stores its runs itself.
    bool Start();
    // Hands the run on, in order, and leaves `run` empty; waits while too many are handed on. False
    // when a run handed on before failed to store: nothing more is stored.
    bool HandOn(CLayer* layer, CRunBuffer& run);
    // Waits until every run handed on is stored. False when one failed; rethrows what storing one
    // threw. Cheap when nothing is handed on.
    bool Wait();

private:
    void Run();
    bool Failed();

    struct Job {
        CLayer* layer = nullptr;
        CRunBuffer run;
    };
    // Runs handed on and not yet taken: the thread has the next at hand, and the runs' room stays
    // small beside the layer.
    static constexpr size_t kMostWaiting = 2;
    std::mutex m_mutex;
    std::condition_variable m_work;  // the thread: a run, stop
    std::condition_variable m_room;  // the reader: room for a run, all stored
    std::deque<Job> m_waiting;
    std::vector<CRunBuffer> m_spare;
    std::atomic<size_t> m_unstored{0};  // handed on and not yet stored
    bool m_idle = false;  // the thread waits for work
    bool m_readerWaits = false;
    bool m_stop = false;
    bool m_failed = false;
    std::exception_ptr m_error;
    std::thread m_thread;
};
