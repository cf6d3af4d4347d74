// The fields of the analysis error records: the reader of "%x"/"%d" fields separated by commas
// and the texts the records are printed with (the DRC and DFF families share them).
#pragma once

#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/AnalysisItemRef.h"
#include "core/AsciiText.h"

// A record read as far as it goes: hex ('x') or decimal ('d') fields separated by commas; a field
// that is missing or malformed ends the record, it and every later one reading 0.
class CDrcFieldReader {
public:
    explicit CDrcFieldReader(const char* text) : m_p(text ? text : "") {}

    bool Next(char kind, int32_t& out)
    {
        out = 0;
        if (m_done)
            return false;
        SkipBlanks();
        if (m_count > 0) {
            if (*m_p != ',')
                return Stop();
            ++m_p;
            SkipBlanks();
        }
        bool negative = false;
        if (kind == 'd' && (*m_p == '-' || *m_p == '+'))
            negative = *m_p++ == '-';
        int64_t v = 0;
        int digits = 0;
        if (kind == 'x') {
            // At most eight hex digits: a 32-bit field, negative values as their two's complement.
            for (; digits < 8 && HexDigitValue(*m_p) >= 0; ++m_p, ++digits)
                v = v * 16 + HexDigitValue(*m_p);
            if (HexDigitValue(*m_p) >= 0)
                return Stop();
            out = static_cast<int32_t>(static_cast<uint32_t>(v));
        } else {
            for (; digits < 10 && *m_p >= '0' && *m_p <= '9'; ++m_p, ++digits)
                v = v * 10 + (*m_p - '0');
            if ((*m_p >= '0' && *m_p <= '9') || v > INT32_MAX)
                return Stop();
            out = static_cast<int32_t>(negative ? -v : v);
        }
        if (digits == 0) {
            out = 0;
            return Stop();
        }
        ++m_count;
        return true;
    }
    bool AtEnd()
    {
        SkipBlanks();
        return m_done || *m_p == '\0';
    }

private:
    void SkipBlanks()
    {
        while (*m_p == ' ' || *m_p == '\t')
            ++m_p;
    }
    bool Stop()
    {
        m_done = true;
        return false;
    }
    const char* m_p;
    int m_count = 0;
    bool m_done = false;
};

inline unsigned DrcHex(int32_t v) { return static_cast<unsigned>(v); }

// The layer id as a file stores it: 0 once no layer of the table has it.
inline unsigned LiveLayerId(int32_t id)
{
    CAnalysisLayerRef r;
    r.id = id;
    return id != 0 && r.Refresh() >= 0 ? static_cast<unsigned>(id) : 0u;
}


inline std::string DrcPrinted(const char* pattern, auto... args)
{
    char text[512];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

// A record field in hex; a flag as 1 or 0.
inline std::string ErrorHexField(int32_t v) { return DrcPrinted("%x", DrcHex(v)); }
inline std::string ErrorHexField(bool v) { return v ? "1" : "0"; }

// Fields joined by ", ".
inline std::string ErrorFieldsJoined(const std::vector<std::string>& fields)
{
    std::string out;
    for (const std::string& f : fields) {
        if (!out.empty())
            out += ", ";
        out += f;
    }
    return out;
}

// A stored layer id as the readable record shows it, and an item's $$UID.
inline std::string ErrorShownLayer(int32_t layerId) { return std::to_string(static_cast<int64_t>(layerId) + 1); }
inline std::string ErrorShownUid(const CAnalysisItemRef& ref) { return std::to_string(ref.itemId); }
