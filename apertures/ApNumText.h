#pragma once
// Locale-free number text for macro lines and custom-aperture records.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

namespace apnum {

// Fixed decimals, as "%.*f" in the "C" locale.
inline std::string Fixed(double v, int decimals)
{
    if (!std::isfinite(v))
        v = 0;
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    if (r.ec != std::errc())
        return "0";
    std::string s(buf, r.ptr);
    // "-0.000000" reads as a signed zero: write it as zero
    bool allZero = true;
    for (char c : s)
        if (c >= '1' && c <= '9')
            allZero = false;
    if (allZero && !s.empty() && s[0] == '-')
        s.erase(0, 1);
    return s;
}

// Nine decimals without trailing zeros or a trailing point.
inline std::string Trimmed(double v)
{
    std::string s = Fixed(v, 9);
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.')
            s.pop_back();
    }
    if (s == "-0" || s.empty())
        s = "0";
    return s;
}

// Lower-case hexadecimal of the 32-bit value, no leading zeros.
inline std::string Hex(int32_t v)
{
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<uint32_t>(v), 16);
    return std::string(buf, r.ptr);
}

inline std::string Dec(long long v)
{
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Reads a decimal number at the start of text (like strtod); returns characters used, 0 for none.
inline size_t ReadDouble(std::string_view text, double& out)
{
    const char* b = text.data();
    const char* e = b + text.size();
    const char* p = b;
    if (p < e && *p == '+')
        ++p;  // from_chars refuses a plus sign
    // digits or a point must follow the sign: "inf" and "nan" are no numbers of any file
    const char* q = p < e && *p == '-' ? p + 1 : p;
    if (q >= e || !((*q >= '0' && *q <= '9') || *q == '.'))
        return 0;
    auto r = std::from_chars(p, e, out, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // too large or too small: keep a finite, signed value
        out = 0;
        return static_cast<size_t>(r.ptr - b);
    }
    if (r.ec != std::errc())
        return 0;
    return static_cast<size_t>(r.ptr - b);
}

inline size_t ReadInt(std::string_view text, long long& out)
{
    const char* b = text.data();
    const char* e = b + text.size();
    const char* p = b;
    if (p < e && *p == '+')
        ++p;
    auto r = std::from_chars(p, e, out, 10);
    if (r.ec != std::errc())
        return 0;
    return static_cast<size_t>(r.ptr - b);
}

// One hexadecimal 32-bit word (as "%x" reads it: optional sign, digits, wraps to 32 bits).
inline size_t ReadHex(std::string_view text, int32_t& out)
{
    size_t i = 0;
    bool neg = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        neg = text[i++] == '-';
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X'))
        i += 2;
    uint64_t v = 0;
    size_t start = i;
    for (; i < text.size(); ++i) {
        char c = text[i];
        int d = (c >= '0' && c <= '9') ? c - '0'
            : (c >= 'a' && c <= 'f')   ? c - 'a' + 10
            : (c >= 'A' && c <= 'F')   ? c - 'A' + 10
                                       : -1;
        if (d < 0)
            break;
        v = ((v << 4) | static_cast<uint64_t>(d)) & 0xffffffffull;
    }
    if (i == start)
        return 0;
    uint32_t u = static_cast<uint32_t>(v);
    if (neg)
        u = 0u - u;
    out = static_cast<int32_t>(u);
    return i;
}

inline std::string_view TrimView(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n'))
        --e;
    return s.substr(b, e - b);
}

}  // namespace apnum
