/*
 * Stores probe sizes in a fixed table indexed directly by code, and tracks the largest deflection
 * set so far. The free functions at the end work on the one table held in the command settings
 * records.
 */
#include "appsvc/ProbeTable.h"

#include "appsvc/CommandSettings.h"

// All entries exist from the start with default sizes, so reading a code that was never set
// succeeds with Defined false.
CProbeTable::CProbeTable() : m_entries(kCapacity), m_count(kCapacity) {}

bool CProbeTable::GetProbeEntry(int code, tagPROBEENTRY& out) const
{
    // A negative code would index before the table.
    if (code < 0 || static_cast<std::uint32_t>(code) >= kCapacity)
        return false;
    out = m_entries[static_cast<std::size_t>(code)];
    return true;
}

bool CProbeTable::SetProbeEntry(int code, const tagPROBEENTRY& entry)
{
    if (code < 0 || static_cast<std::uint32_t>(code) >= kCapacity)
        return false;
    tagPROBEENTRY& e = m_entries[static_cast<std::size_t>(code)];
    e = entry;
    // Set whatever the caller's entry says.
    e.Defined = true;
    // Never shrinks: after 330200, replacing that entry with 200000 still leaves 330200.
    if (entry.MaxDeflection > m_largestDeflection)
        m_largestDeflection = entry.MaxDeflection;
    return true;
}

// SetProbeEntry does not apply this check. A size of 0 or -1 passes, -2 does not.
bool IsPlausibleProbeEntry(const tagPROBEENTRY& e)
{
    constexpr int kLargest = 254000000;  // 100 in
    auto ok = [](int v) { return v == -1 || (v >= 0 && v <= kLargest); };
    return ok(e.Diameter) && ok(e.MaxDeflection) && ok(e.Length);
}

CProbeTable& ProbeTable() { return CommandSettingsRecords().Probes; }

bool GetProbeEntry(int code, tagPROBEENTRY& out) { return ProbeTable().GetProbeEntry(code, out); }

bool SetProbeEntry(int code, const tagPROBEENTRY& entry) { return ProbeTable().SetProbeEntry(code, entry); }
