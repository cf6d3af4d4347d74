#pragma once
// A 32-bit word of flag bits, the base of apertures and design items.
#include <cstdint>

class CFlags {
public:
    uint32_t GetFlags() const { return m_flags; }
    void SetFlags(uint32_t f) { m_flags = f; }
    bool HasFlag(uint32_t bit) const { return (m_flags & bit) != 0; }
    void SetFlag(uint32_t bit, bool on = true) { m_flags = on ? (m_flags | bit) : (m_flags & ~bit); }
    void ClearFlag(uint32_t bit) { m_flags &= ~bit; }

protected:
    uint32_t m_flags = 0;
};
