#include "model/BlockText.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>

namespace blocktext {

void SkipBlanks(std::string_view& s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
}

namespace {
bool ReadSign(std::string_view& s)
{
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        const bool negative = s.front() == '-';
        s.remove_prefix(1);
        return negative;
    }
    return false;
}
}  // namespace

// A hexadecimal field as "%x" reads it (blanks, a sign, an optional 0x); false when no digit is
// there or it does not fit 32 bits.
bool ReadHex(std::string_view& s, uint32_t& out)
{
    SkipBlanks(s);
    const bool negative = ReadSign(s);
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && std::isxdigit(static_cast<unsigned char>(s[2])))
        s.remove_prefix(2);
    uint64_t v = 0;
    size_t n = 0;
    for (; n < s.size() && std::isxdigit(static_cast<unsigned char>(s[n])); ++n) {
        const char c = s[n];
        const int d = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        v = v * 16 + static_cast<uint64_t>(d);
        if (v > 0xFFFFFFFFu)
            return false;
    }
    if (n == 0)
        return false;
    s.remove_prefix(n);
    out = static_cast<uint32_t>(negative ? (0u - static_cast<uint32_t>(v)) : static_cast<uint32_t>(v));
    return true;
}

// A decimal field as "%d" reads it; false when no digit is there or it does not fit 32 bits.
bool ReadDec(std::string_view& s, int32_t& out)
{
    SkipBlanks(s);
    const bool negative = ReadSign(s);
    int64_t v = 0;
    size_t n = 0;
    for (; n < s.size() && s[n] >= '0' && s[n] <= '9'; ++n) {
        v = v * 10 + (s[n] - '0');
        if (v > 2147483648LL)
            return false;
    }
    if (n == 0 || (!negative && v > 2147483647LL))
        return false;
    s.remove_prefix(n);
    out = static_cast<int32_t>(negative ? -v : v);
    return true;
}

// The literal separator of a scan format: blanks, then the character.
bool ReadComma(std::string_view& s)
{
    SkipBlanks(s);
    if (s.empty() || s.front() != ',')
        return false;
    s.remove_prefix(1);
    return true;
}

// The line begins with the keyword; the view is left after it.
bool StartsWithKey(std::string_view& s, std::string_view key)
{
    if (s.substr(0, key.size()) != key)
        return false;
    s.remove_prefix(key.size());
    return true;
}

std::string_view TrimLeading(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    return s;
}

void Append(std::string& out, const char* format, ...)
{
    char buffer[160];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n > 0)
        out.append(buffer, std::min(static_cast<size_t>(n), sizeof buffer - 1));
}

bool ReadUnsigned(std::string_view& s, uint32_t& out)
{
    SkipBlanks(s);
    const bool negative = ReadSign(s);
    uint64_t v = 0;
    size_t n = 0;
    for (; n < s.size() && s[n] >= '0' && s[n] <= '9'; ++n) {
        v = v * 10 + static_cast<uint64_t>(s[n] - '0');
        if (v > 0xFFFFFFFFu)
            return false;
    }
    if (n == 0)
        return false;
    s.remove_prefix(n);
    out = negative ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
    return true;
}

std::string_view Trim(std::string_view s)
{
    s = TrimLeading(s);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

}  // namespace blocktext
