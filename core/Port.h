#pragma once
// One port: the provider a higher library installs, or a built-in stand-in that answers "nothing"
// while none is. Installing is wiring (the composition root, or a test): a session reset leaves it
// alone. The pointer is atomic because worker threads ask while the main thread runs.
//
// Keep one as a constinit object in the .cpp that defines the accessor: it is constant-initialised
// and has no destructor, so it is usable from any static initialiser or exit path.

#include <atomic>

template <class Port, class None>
class TPort {
public:
    constexpr TPort() = default;
    TPort(const TPort&) = delete;
    TPort& operator=(const TPort&) = delete;

    Port& Get()
    {
        if (Port* p = m_installed.load(std::memory_order_acquire))
            return *p;
        return *StandIn();
    }

    // Null uninstalls; so does the stand-in Get gave, so that putting back what Get returned
    // leaves the port as it was.
    void Install(Port* provider)
    {
        if (provider == StandIn())
            provider = nullptr;
        m_installed.store(provider, std::memory_order_release);
    }
    bool IsInstalled() const { return m_installed.load(std::memory_order_acquire) != nullptr; }

private:
    static Port* StandIn()
    {
        // Never destroyed: a table destroyed at exit may still ask.
        static None* const none = new None;
        return none;
    }

    std::atomic<Port*> m_installed{nullptr};
};
