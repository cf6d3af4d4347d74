/*
 * Turns window placements and dialog rectangles into settings text and back. A placement must have
 * exactly the shape FormatPlacement writes, while a rectangle may be short and loosely separated.
 * Both parsers build a local value and give it out only when the whole text has passed.
 */
#include "appsvc/WindowPlacement.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include "appsvc/Options.h"

std::optional<tagPLACEMENT> ParsePlacement(std::string_view text)
{
    // Wider than the fields, so that a number such as 4294967295 can be read first and then tested
    // against the range of its own field.
    long long v[10];
    size_t at = 0;
    for (int i = 0; i < 10; ++i) {
        if (i > 0) {
            if (at >= text.size() || text[at] != ',')
                return std::nullopt;
            ++at;
        }
        const char* begin = text.data() + at;
        // from_chars skips no blanks and takes no plus sign, so "1, 2" fails at its second number.
        const auto r = std::from_chars(begin, text.data() + text.size(), v[i]);
        if (r.ec != std::errc() || r.ptr == begin)
            return std::nullopt;
        at = static_cast<size_t>(r.ptr - text.data());
        const bool isUnsigned = i < 2;
        if (isUnsigned ? (v[i] < 0 || v[i] > UINT_MAX) : (v[i] < INT_MIN || v[i] > INT_MAX))
            return std::nullopt;
    }
    // Text left after the tenth number, be it an eleventh number or a closing comma, refuses the
    // whole.
    if (at != text.size())
        return std::nullopt;
    tagPLACEMENT p;
    p.flags = static_cast<unsigned>(v[0]);
    p.showCommand = static_cast<unsigned>(v[1]);
    int* const fields[] = {&p.minX, &p.minY, &p.maxX, &p.maxY, &p.left, &p.top, &p.right, &p.bottom};
    for (int i = 0; i < 8; ++i)
        *fields[i] = static_cast<int>(v[i + 2]);
    return p;
}

std::string FormatPlacement(const tagPLACEMENT& p)
{
    std::string s = std::to_string(p.flags) + "," + std::to_string(p.showCommand);
    for (int v : {p.minX, p.minY, p.maxX, p.maxY, p.left, p.top, p.right, p.bottom})
        s += "," + std::to_string(v);
    return s;
}

bool ReadWindowPlacement(std::string_view section, std::string_view entry, tagPLACEMENT& placement)
{
    const std::optional<tagPLACEMENT> p = ParsePlacement(ProfileGetString(section, entry));
    if (!p)
        return false;
    placement = *p;
    return true;
}

bool WriteWindowPlacement(std::string_view section, std::string_view entry, const tagPLACEMENT& placement)
{
    return ProfilePutString(section, entry, std::string_view(FormatPlacement(placement)));
}

std::optional<std::array<int, 4>> ParseDialogRect(std::string_view text)
{
    constexpr int kLimit = 100000;
    std::array<int, 4> r{};
    std::size_t n = 0;
    const char* p = text.data();
    // Only the first 256 characters are looked at.
    const char* end = text.data() + std::min<std::size_t>(text.size(), 256);
    for (;;) {
        // A run of separators counts as one: "10,,20" is two numbers, not three with a gap.
        while (p < end && (*p == ' ' || *p == '\t' || *p == ','))
            ++p;
        if (p == end)
            break;
        int v = 0;
        auto [q, ec] = std::from_chars(p, end, v);
        // The count is tested before the store, so a fifth number refuses the text instead of
        // writing past the array.
        if (ec != std::errc() || v < -kLimit || v > kLimit || n >= r.size())
            return std::nullopt;
        r[n++] = v;
        p = q;
    }
    // The array starts as zeros, so "10 20" gives 10, 20, 0, 0, while "10" alone is refused.
    if (n < 2 || r[2] < 0 || r[3] < 0)
        return std::nullopt;
    return r;
}

std::string FormatDialogRect(const std::array<int, 4>& r)
{
    return std::to_string(r[0]) + " " + std::to_string(r[1]) + " " + std::to_string(r[2]) + " " + std::to_string(r[3]);
}
