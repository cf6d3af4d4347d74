/*
 * Reads fields one after another from a line of NC text and formats numbers so that they can be
 * read back. The scanner keeps a view and a position, so the text must outlive it. Each reader
 * skips blanks, parses from the position and moves it past the field only on success, so a caller
 * can try another reader on the same field.
 */
#include "nc/NcText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

void CNcScanner::SkipBlanks()
{
    while (m_pos < m_text.size() && IsBlank(m_text[m_pos]))
        ++m_pos;
}

bool CNcScanner::AtEnd()
{
    SkipBlanks();
    return m_pos >= m_text.size();
}

bool CNcScanner::Int(int& out)
{
    SkipBlanks();
    const char* b = m_text.data() + m_pos;
    const char* e = m_text.data() + m_text.size();
    // from_chars takes a minus sign but not a plus, so the plus is stepped over by hand.
    if (b < e && *b == '+')
        ++b;
    long long v = 0;
    const auto r = std::from_chars(b, e, v);
    // Parsing stops at the first character that is not a digit: "12.5" gives 12 and leaves ".5"
    // for the next reader.
    if (r.ec != std::errc() || v < INT32_MIN || v > INT32_MAX)
        return false;
    out = static_cast<int>(v);
    m_pos = static_cast<size_t>(r.ptr - m_text.data());
    return true;
}

bool CNcScanner::Hex(int& out)
{
    SkipBlanks();
    const char* b = m_text.data() + m_pos;
    const char* e = m_text.data() + m_text.size();
    bool negative = false;
    if (b < e && (*b == '-' || *b == '+')) {
        negative = *b == '-';
        ++b;
    }
    // from_chars does not know the 0x prefix. It is skipped only when something follows it.
    if (e - b > 2 && b[0] == '0' && (b[1] == 'x' || b[1] == 'X'))
        b += 2;
    unsigned long long v = 0;
    const auto r = std::from_chars(b, e, v, 16);
    if (r.ec != std::errc() || v > 0xffffffffull)
        return false;
    uint32_t u = static_cast<uint32_t>(v);
    // Unsigned negation wraps, so "-1" and "ffffffff" both give -1.
    if (negative)
        u = 0u - u;
    out = static_cast<int>(static_cast<int32_t>(u));
    m_pos = static_cast<size_t>(r.ptr - m_text.data());
    return true;
}

bool CNcScanner::Real(double& out)
{
    SkipBlanks();
    const char* b = m_text.data() + m_pos;
    const char* e = m_text.data() + m_text.size();
    if (b < e && *b == '+')
        ++b;
    double v = 0;
    const auto r = std::from_chars(b, e, v);
    // from_chars also accepts "inf" and "nan", which must not get into the data.
    if (r.ec != std::errc() || !std::isfinite(v))
        return false;
    out = v;
    m_pos = static_cast<size_t>(r.ptr - m_text.data());
    return true;
}

bool CNcScanner::Word(std::string& out)
{
    SkipBlanks();
    const size_t start = m_pos;
    size_t p = m_pos;
    while (p < m_text.size() && !IsBlank(m_text[p]))
        ++p;
    if (p == start)
        return false;
    out.assign(m_text.substr(start, p - start));
    m_pos = p;
    return true;
}

bool CNcScanner::Quoted(std::string& out)
{
    SkipBlanks();
    if (m_pos >= m_text.size() || m_text[m_pos] != '"')
        return false;
    // There is no escape character: the next quote ends the field, and without one nothing is
    // read.
    const size_t close = m_text.find('"', m_pos + 1);
    if (close == std::string_view::npos)
        return false;
    out.assign(m_text.substr(m_pos + 1, close - m_pos - 1));
    m_pos = close + 1;
    return true;
}

bool CNcScanner::Literal(std::string_view text)
{
    SkipBlanks();
    // This is a prefix test without a word boundary: "T" matches at "T12" and leaves "12". Near
    // the end substr is cut short and the comparison fails.
    if (m_text.substr(m_pos, text.size()) != text)
        return false;
    m_pos += text.size();
    return true;
}

std::string NcTrim(std::string_view text)
{
    size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b]))
        ++b;
    while (e > b && IsBlank(text[e - 1]))
        --e;
    return std::string(text.substr(b, e - b));
}

std::string NcHex(int value)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x", static_cast<unsigned>(value));
    return buf;
}

std::string NcReal(double value)
{
    // "%f" without the locale's decimal mark; a value that six decimals would change gets the
    // fewest decimals that read back as the same value, so a table written and read keeps it.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
    if (r.ec != std::errc())
        return "0.000000";
    double back = 0;
    std::from_chars(buf, r.ptr, back);
    // 0.5 stays "0.500000", but 0.1234567 would be read back as 0.123457 and is therefore written
    // as "0.1234567".
    if (back != value)
        r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0.000000");
}
