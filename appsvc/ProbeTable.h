// The test-fixture probe table: for each probe code 0 to 12 the probe's diameter, maximum
// deflection and length in database units. One per session, loaded from and saved to the
// "Test Probes" settings section.
#pragma once

#include <cstdint>
#include <vector>

constexpr int kProbeCount = 13;

struct tagPROBEENTRY {
    int Diameter = 58420;  // 0.023 in; -1 undefined
    int MaxDeflection = 330200;  // 0.13 in
    int Length = 7620000;  // 3 in
    // Read from the settings or set since, and so written back.
    bool Defined = false;
};

class CProbeTable {
public:
    static constexpr std::uint32_t kCapacity = kProbeCount;

    CProbeTable();

    // False for a code outside 0-12; else the entry is copied.
    bool GetProbeEntry(int code, tagPROBEENTRY& out) const;
    // False for a code outside 0-12; else the entry is replaced and the largest deflection grows
    // to its maximum deflection when that is larger.
    bool SetProbeEntry(int code, const tagPROBEENTRY& entry);

    // The largest maximum deflection ever stored with SetProbeEntry (0 before any).
    int LargestDeflection() const { return m_largestDeflection; }
    std::uint32_t Count() const { return m_count; }
    std::uint32_t Capacity() const { return kCapacity; }

private:
    int m_largestDeflection = 0;
    std::vector<tagPROBEENTRY> m_entries;
    std::uint32_t m_count = 0;
};

// Whether an entry read from the settings holds sizes a probe can have: each -1 (undefined) or
// from 0 up to 100 inches.
bool IsPlausibleProbeEntry(const tagPROBEENTRY& entry);

// The session's table.
CProbeTable& ProbeTable();
bool GetProbeEntry(int code, tagPROBEENTRY& out);
bool SetProbeEntry(int code, const tagPROBEENTRY& entry);
