// Numbers and quoted texts as the file writes them, and the writer's string list.
#include <algorithm>
#include <charconv>
#include <cstring>

#include "core/Quoting.h"
#include "libs/writer/EmitState.h"

namespace kelvane {

// The longest value needs 20 characters with its sign, so the buffer always suffices and the
// result code is not looked at.
std::string DecText(long long v)
{
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Keeps the low 32 bits and writes them in lower case without leading zeros: 255 gives ff, -1
// gives ffffffff.
std::string HexText32(long long v)
{
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, (std::uint32_t)v, 16);
    return std::string(buf, r.ptr);
}

// Four significant digits, not four decimals: 123.456 gives 123.5, and 123456 gives 1.235e+05.
std::string FloatText4(double v)
{
    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 4);
    if (r.ec != std::errc())
        return "0";
    return std::string(buf, r.ptr);
}

COut& COut::Dec(long long v)
{
    m_buf += DecText(v);
    return *this;
}

COut& COut::Hex(long long v)
{
    m_buf += HexText32(v);
    return *this;
}

COut& COut::Float(double v)
{
    m_buf += FloatText4(v);
    return *this;
}

std::string Quoted(std::string_view text) { return QuoteString(text); }

// Each control character becomes one blank, so the length of the text does not change.
std::string PropertiesText(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if ((unsigned char)c < 0x20 || c == 0x7f)
            c = ' ';
    return out;
}

// Id 0 and an id without a string both give an empty view. The view refers to the stored string
// and copies nothing.
std::string_view Str(STRID id)
{
    if (!id)
        return {};
    const char* p = StringPtr(id);
    return p ? std::string_view(p) : std::string_view();
}

CNameList::CNameList() : m_seen(0x4000, 200) {}

// A name already seen is not listed again; its id is returned either way.
STRID CNameList::Register(std::string_view name)
{
    if (STRID id = m_seen.Present(name))
        return id;
    const STRID id = m_seen.Id(name);
    m_names.emplace_back(name);
    return id;
}

// Adds an entry even for a name already listed, so the table can hold repeats. IndexOf then gives
// the position of the first of them.
void CNameList::Append(std::string_view name)
{
    m_seen.Id(name);
    m_names.emplace_back(name);
}

// Sorting moves the entries, so all names have to be in before this call and positions asked for
// only after it.
void CNameList::Seal()
{
    // std::string compares as unsigned bytes; a prefix sorts first.
    std::sort(m_names.begin(), m_names.end());
    m_sealed = true;
}

// Positions count from 1, which leaves 0 free for no name, as the net records use it; an unknown
// name gives -1. With A, B, B, C in the list, B gives 2 and C gives 4.
int CNameList::IndexOf(std::string_view name) const
{
    auto it = std::lower_bound(m_names.begin(), m_names.end(), name,
                               [](const std::string& a, std::string_view b) { return std::string_view(a) < b; });
    if (it == m_names.end() || *it != name)
        return -1;
    return (int)(it - m_names.begin()) + 1;
}

// Seals the list before writing it, so this has to come ahead of the sections that refer to names
// by position.
void WriteStringTable(CEmitState& st)
{
    st.names.Seal();
    COut& o = st.out;
    o << "$StringTable\n";
    o.Dec((long long)st.names.GetCount()) << '\n';
    for (const std::string& n : st.names.Names())
        o << Quoted(n) << '\n';
    o << "$End\n";
}

const char* SourceFormatName(int code)
{
    switch (code) {
    case SF_GENCAD:
        return "GenCAD";
    case SF_GENCAM:
        return "GenCAM";
    case SF_PADS:
        return "PADS ASCII";
    case SF_ODB:
        return "ODB++";
    case SF_ODBX:
        return "ODB(X)";
    case SF_IPC2581:
        return "IPC-2581";
    default:
        return "N/A";
    }
}

const char* MarkingUsageName(int code)
{
    static const char* const names[] = {
        "NONE", "REFDES", "PARTNAME", "TARGET", "POLARITY_MARKING", "ATTRIBUTE_GRAPHICS", "PIN_ONE"};
    return code >= 0 && code < 7 ? names[code] : "";
}

// The codes start at 1 here, unlike the marking usages above: 1 is LOWER_LEFT, 12 is OTHER, and 0
// gives an empty text.
const char* PinOneOrientationName(int code)
{
    static const char* const names[] = {"LOWER_LEFT",   "LEFT",         "LEFT_CENTER",  "UPPER_LEFT",
                                        "LOWER_CENTER", "CENTER",       "UPPER_CENTER", "LOWER_RIGHT",
                                        "RIGHT",        "RIGHT_CENTER", "UPPER_RIGHT",  "OTHER"};
    return code >= 1 && code <= 12 ? names[code - 1] : "";
}

}  // namespace kelvane

namespace kelvane {

// Quotes only where the bare text could be misread: when empty, a lone dash, with a blank at
// either end, ending in a backslash or holding a special or control character. Rev A stays bare,
// A#1 is quoted. The test for empty comes first because front and back need a character.
std::string HeaderValue(std::string_view text)
{
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    bool quote = text.empty() || text == "-" || blank(text.front()) || blank(text.back()) || text.back() == '\\';
    for (const char c : text)
        quote =
            quote || c == '#' || c == '"' || c == '{' || c == '}' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    return quote ? Quoted(text) : std::string(text);
}

}  // namespace kelvane
