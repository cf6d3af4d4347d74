/*
 * Keeps a forest in one array: Join grows it and links two roots, Find climbs to a root and
 * shortens the path.
 */
#include "netlist/extract/NetJoinTable.h"

void CNetJoinTable::Reserve(uint64_t label)
{
    while (m_parent.size() <= label)
        m_parent.push_back(m_parent.size());
}

uint64_t CNetJoinTable::Find(uint64_t label)
{
    if (label == 0 || label >= m_parent.size())
        return label;
    uint64_t root = label;
    while (m_parent[root] != root)
        root = m_parent[root];
    // Path halving keeps later finds short.
    while (m_parent[label] != root) {
        const uint64_t next = m_parent[label];
        m_parent[label] = root;
        label = next;
    }
    return root;
}

void CNetJoinTable::Join(uint64_t a, uint64_t b)
{
    if (a == 0 || b == 0)
        return;
    // Both roots must be valid indices before the link below.
    Reserve(a > b ? a : b);
    a = Find(a);
    b = Find(b);
    if (a == b)
        return;
    // Joining 7 with 3 and then with 2 links root 3 under 2.
    if (a < b)
        m_parent[b] = a;
    else
        m_parent[a] = b;
}
