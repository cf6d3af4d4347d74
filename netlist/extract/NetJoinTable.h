// Which labels of one generation run belong to one net: a union-find over the labels the run
// issued, so that joins found layer after layer (drills, stacked pads) settle into one
// representative per net.
#pragma once

#include <cstdint>
#include <vector>

class CNetJoinTable {
public:
    // The representative of a label; a label never joined (or 0) is its own.
    uint64_t Find(uint64_t label);
    // Joins the nets of two labels; the smaller representative stays.
    void Join(uint64_t a, uint64_t b);
    void Clear() { m_parent.clear(); }

private:
    void Reserve(uint64_t label);
    std::vector<uint64_t> m_parent;
};
