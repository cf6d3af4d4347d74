#pragma once
// Stack of values. Popping or peeking an empty stack is reported and gives a default value.
#include <cstddef>
#include <utility>
#include <vector>

#include "core/CoreBase.h"
#include "core/Log.h"

template <class T>
class TStack : public CoreBase {
public:
    TStack() = default;
    const char* GetClassName() const override { return "TStack"; }
    std::size_t SizeOf() const override { return sizeof(*this); }

    void Push(const T& v) { m_items.push_back(v); }
    void Push(T&& v) { m_items.push_back(std::move(v)); }
    T Pop()
    {
        if (m_items.empty()) {
            TRELIS_LOG_ERROR();
            return T();
        }
        T v = std::move(m_items.back());
        m_items.pop_back();
        return v;
    }
    // The value on top; false (nothing written) when empty.
    bool Pop(T& out)
    {
        if (m_items.empty())
            return false;
        out = std::move(m_items.back());
        m_items.pop_back();
        return true;
    }
    T& Top()
    {
        if (m_items.empty()) {
            TRELIS_LOG_ERROR();
            static thread_local T s_none;
            s_none = T();
            return s_none;
        }
        return m_items.back();
    }
    bool IsEmpty() const { return m_items.empty(); }
    int GetCount() const { return (int)m_items.size(); }
    void RemoveAll() { m_items.clear(); }

private:
    std::vector<T> m_items;
};
