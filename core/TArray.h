#pragma once
// Growable array {data, count, capacity, grow step, doubling flag}. Writing past the
// capacity grows it: with doubling to twice the index (10 for index 0), else (and when the
// doubled allocation fails) to the index plus the grow step. Element access checks the
// index against the count and reports a bad index through LogError.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "core/CoreBase.h"
#include "core/Exceptions.h"
#include "core/Log.h"

template <class T>
class TArray : public CoreBase {
public:
    explicit TArray(int growStep = 10, bool doubling = true) : m_doubling(doubling) { SetGrowStep(growStep); }
    TArray(const TArray& other) : CoreBase(other), m_growStep(other.m_growStep), m_doubling(other.m_doubling)
    {
        CopyFrom(other);
    }
    TArray(TArray&& other) noexcept : CoreBase(other) { Swap(other); }
    TArray& operator=(const TArray& other)
    {
        if (this != &other) {
            RemoveAll();
            m_growStep = other.m_growStep;
            m_doubling = other.m_doubling;
            CopyFrom(other);
        }
        return *this;
    }
    TArray& operator=(TArray&& other) noexcept
    {
        if (this != &other) {
            RemoveAll();
            Swap(other);
        }
        return *this;
    }
    ~TArray() override { delete[] m_data; }
    const char* GetClassName() const override { return "TArray"; }
    std::size_t SizeOf() const override { return sizeof(*this); }

    int GetCount() const { return m_count; }
    int GetSize() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }
    int GetCapacity() const { return m_capacity; }
    int GetGrowStep() const { return m_growStep; }
    bool IsDoubling() const { return m_doubling; }
    // A step below 1 cannot grow the array; it is reported and taken as 1.
    void SetGrowStep(int step)
    {
        if (step < 1) {
            TRELIS_LOG_ERROR();
            step = 1;
        }
        m_growStep = step;
    }
    void SetDoubling(bool on) { m_doubling = on; }
    T* GetData() { return m_data; }
    const T* GetData() const { return m_data; }

    // Checked access: an index outside 0..count-1 is reported and gives a scratch value.
    T& GetAt(int index)
    {
        if (index < 0 || index >= m_count)
            return Bad();
        return m_data[index];
    }
    const T& GetAt(int index) const
    {
        if (index < 0 || index >= m_count)
            return Bad();
        return m_data[index];
    }
    T& operator[](int index) { return GetAt(index); }
    const T& operator[](int index) const { return GetAt(index); }

    // Stores a value at an index, growing the array and the count as needed (the slots in
    // between hold default values). A negative index is reported.
    bool SetAtGrow(int index, const T& v)
    {
        if (index < 0) {
            TRELIS_LOG_ERROR();
            return false;
        }
        if (index >= m_capacity)
            Grow(index);
        m_data[index] = v;
        if (index >= m_count)
            m_count = index + 1;
        return true;
    }
    // Stores a value at an existing index; reported past the count.
    bool SetAt(int index, const T& v)
    {
        if (index < 0 || index >= m_count) {
            TRELIS_LOG_ERROR();
            return false;
        }
        m_data[index] = v;
        return true;
    }
    // Appends; returns the new element's index.
    int Add(const T& v)
    {
        if (m_count == INT_MAX)
            throw CMallocException();
        int i = m_count;
        SetAtGrow(i, v);
        return i;
    }
    // Inserts before index (index == count appends).
    bool InsertAt(int index, const T& v)
    {
        if (index < 0 || index > m_count) {
            TRELIS_LOG_ERROR();
            return false;
        }
        if (m_count == INT_MAX)
            throw CMallocException();
        if (m_count >= m_capacity)
            Grow(m_count);
        for (int i = m_count; i > index; --i)
            m_data[i] = std::move(m_data[i - 1]);
        m_data[index] = v;
        ++m_count;
        return true;
    }
    // Removes n elements from index on.
    bool RemoveAt(int index, int n = 1)
    {
        if (index < 0 || n < 0 || index >= m_count || n > m_count - index) {
            TRELIS_LOG_ERROR();
            return false;
        }
        for (int i = index; i + n < m_count; ++i)
            m_data[i] = std::move(m_data[i + n]);
        for (int i = m_count - n; i < m_count; ++i)
            m_data[i] = T();
        m_count -= n;
        return true;
    }
    // Sets the count; growing adds default values, shrinking clears the dropped ones.
    bool SetCount(int n)
    {
        if (n < 0) {
            TRELIS_LOG_ERROR();
            return false;
        }
        if (n > m_capacity)
            Grow(n - 1);
        for (int i = n; i < m_count; ++i)
            m_data[i] = T();
        m_count = n;
        return true;
    }
    // Empties the array and frees its storage.
    void RemoveAll()
    {
        delete[] m_data;
        m_data = nullptr;
        m_count = 0;
        m_capacity = 0;
    }
    int Find(const T& v) const
    {
        for (int i = 0; i < m_count; ++i)
            if (m_data[i] == v)
                return i;
        return -1;
    }

    void Swap(TArray& o) noexcept
    {
        std::swap(m_data, o.m_data);
        std::swap(m_count, o.m_count);
        std::swap(m_capacity, o.m_capacity);
        std::swap(m_growStep, o.m_growStep);
        std::swap(m_doubling, o.m_doubling);
    }

    T* begin() { return m_data; }
    T* end() { return m_data + m_count; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_count; }

    // The capacity that writing at index (not below the capacity) grows to, when the
    // doubled allocation succeeds (doubled) or not.
    static long long GrownCapacity(int index, int growStep, bool doubling)
    {
        if (doubling)
            return index == 0 ? 10 : 2LL * index;
        return (long long)index + growStep;
    }

private:
    // Makes room for index.
    void Grow(int index)
    {
        T* data = nullptr;
        long long cap = 0;
        if (m_doubling) {
            cap = GrownCapacity(index, m_growStep, true);
            if (cap <= index)
                cap = (long long)index + 1;
            if (cap <= INT_MAX)
                data = Allocate(cap);
        }
        if (!data) {
            cap = (long long)index + m_growStep;
            if (cap > INT_MAX)
                cap = INT_MAX;
            if (cap > index)
                data = Allocate(cap);
        }
        if (!data)
            throw CMallocException();
        for (int i = 0; i < m_count; ++i)
            data[i] = std::move(m_data[i]);
        delete[] m_data;
        m_data = data;
        m_capacity = (int)cap;
    }
    // No array asks for a terabyte; such a request is taken as failed without trying.
    static constexpr unsigned long long MAX_BYTES = 1ULL << 40;
    static T* Allocate(long long n)
    {
        if (n <= 0 || (unsigned long long)n > MAX_BYTES / sizeof(T))
            return nullptr;
        return new (std::nothrow) T[(std::size_t)n]();
    }
    void CopyFrom(const TArray& other)
    {
        if (other.m_count == 0)
            return;
        T* data = Allocate(other.m_capacity);
        if (!data)
            throw CMallocException();
        for (int i = 0; i < other.m_count; ++i)
            data[i] = other.m_data[i];
        m_data = data;
        m_capacity = other.m_capacity;
        m_count = other.m_count;
    }
    static T& Bad()
    {
        TRELIS_LOG_ERROR();
        static thread_local T s_scratch;
        s_scratch = T();
        return s_scratch;
    }

    T* m_data = nullptr;
    int m_count = 0;
    int m_capacity = 0;
    int m_growStep = 10;
    bool m_doubling = true;
};
