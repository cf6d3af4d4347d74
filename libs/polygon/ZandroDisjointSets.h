#pragma once
// Indices 0..n-1 joined into sets pairwise; a set is named by its least member, so the names
// come out in the indices' order whatever order the pairs were joined in.

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <vector>

class CZandroDisjointSets {
public:
    explicit CZandroDisjointSets(std::size_t n) : m_parent(n), m_size(n, 1), m_largest(n ? 1 : 0)
    {
        std::iota(m_parent.begin(), m_parent.end(), std::size_t{0});
    }

    std::size_t Find(std::size_t i)
    {
        while (m_parent[i] != i)
            i = m_parent[i] = m_parent[m_parent[i]];
        return i;
    }
    void Unite(std::size_t a, std::size_t b)
    {
        a = Find(a);
        b = Find(b);
        if (a == b)
            return;
        const std::size_t lo = std::min(a, b), hi = std::max(a, b);
        m_parent[hi] = lo;
        m_size[lo] += m_size[hi];
        m_largest = std::max(m_largest, m_size[lo]);
    }
    bool Same(std::size_t a, std::size_t b) { return Find(a) == Find(b); }
    // The number of members of the largest set.
    std::size_t Largest() const { return m_largest; }

private:
    std::vector<std::size_t> m_parent;
    std::vector<std::size_t> m_size;
    std::size_t m_largest;
};
