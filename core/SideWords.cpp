/*
 * Reads a board side out of a layer name by searching an uppercased copy for fixed fragments, so
 * ASCII case never matters. One query stops at the first table entry found; the other gathers both
 * sides and also counts the layer prefixes, so a name can imply a side and still be ambiguous.
 */
#include "core/SideWords.h"

#include <string>

#include "core/AsciiText.h"

namespace {

struct SideFragment {
    const char* text;
    int side;
};

// Order decides ties: "Bottom Top" gives 1 because TOP is tried before BOT, wherever they stand in
// the name.
constexpr SideFragment kSideFragments[] = {{"TOP", 1}, {"BOT", 2}, {"SMT", 1}, {"SMB", 2},
                                           {"SST", 1}, {"SSB", 2}, {"PRI", 1}, {"SEC", 2}};

std::string UpperAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// "F_" or "B_" at the start of the name or after a character that is no letter or digit.
bool HasLayerPrefix(const std::string& upper, char side)
{
    for (std::size_t at = 0; at + 1 < upper.size(); ++at)
        if (upper[at] == side && upper[at + 1] == '_' &&
            (at == 0 || (!IsAsciiLetter(upper[at - 1]) && !IsAsciiDigit(upper[at - 1]))))
            return true;
    return false;
}

}  // namespace

int ImpliedSideOfName(std::string_view name)
{
    const std::string upper = UpperAscii(name);
    for (const SideFragment& f : kSideFragments)
        if (upper.find(f.text) != std::string::npos)
            return f.side;
    return 0;
}

bool NameHoldsBothSides(std::string_view name)
{
    const std::string upper = UpperAscii(name);
    // Indexed by side, so slot 0 stays unused.
    bool seen[3] = {false, false, false};
    for (const SideFragment& f : kSideFragments)
        if (upper.find(f.text) != std::string::npos)
            seen[f.side] = true;
    seen[1] = seen[1] || HasLayerPrefix(upper, 'F');
    seen[2] = seen[2] || HasLayerPrefix(upper, 'B');
    return seen[1] && seen[2];
}
