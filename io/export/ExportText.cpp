/*
 * Rewrites names and printed numbers character by character for the CAD writers, with no shared
 * state.
 */
#include "io/export/ExportText.h"

#include "core/AsciiText.h"

std::string MakeLetterFirstName(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 2);
    for (char c : text)
        out += IsAsciiLetter(c) || IsAsciiDigit(c) || c == '_' || c == '-' ? c : '_';
    if (out.empty() || !IsAsciiLetter(out.front()))
        out.insert(0, "N_");
    return out;
}

std::string CutFractionZeros(std::string text)
{
    // Without this test the loop below would turn "100" into "1".
    if (text.find('.') == std::string::npos)
        return text;
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}
