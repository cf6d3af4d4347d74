// Ports a fixture replaces, put back as they were when it took them. The program's own wiring is
// installed once per process, so a fixture that empties a port at its end would leave the tests
// after it without that wiring.
#pragma once

#include <functional>
#include <vector>

namespace pxtest {

class CKeptPorts {
public:
    CKeptPorts() = default;
    CKeptPorts(const CKeptPorts&) = delete;
    CKeptPorts& operator=(const CKeptPorts&) = delete;
    ~CKeptPorts() { Restore(); }

    // Call before installing the fixture's own: what is installed now comes back on Restore.
    template <class Port>
    void Keep(Port& (*get)(), void (*set)(Port*))
    {
        Port* previous = &get();
        m_restore.push_back([set, previous] { set(previous); });
    }
    // Last kept first; a second call does nothing.
    void Restore()
    {
        for (auto it = m_restore.rbegin(); it != m_restore.rend(); ++it)
            (*it)();
        m_restore.clear();
    }

private:
    std::vector<std::function<void()>> m_restore;
};

}  // namespace pxtest
