// Small text readers shared by the layer table's file sections.
#pragma once

#include <charconv>
#include <string>

// The text without leading and trailing blanks and line ends.
inline std::string TrimmedText(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos)
        return {};
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// Reads n decimal integers separated by blanks or tabs; false when one is missing or not a number.
inline bool ReadInts(const std::string& text, int* out, int n)
{
    const char* p = text.data();
    const char* end = p + text.size();
    for (int i = 0; i < n; ++i) {
        while (p < end && (*p == ' ' || *p == '\t'))
            ++p;
        auto r = std::from_chars(p, end, out[i]);
        if (r.ec != std::errc())
            return false;
        p = r.ptr;
    }
    return true;
}
