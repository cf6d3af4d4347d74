#include "core/Quoting.h"

#include "core/AsciiText.h"

std::string ExtractQuoted(std::string_view text, std::size_t* end)
{
    std::size_t open = std::string_view::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((text[i] == '"' || text[i] == '\'') && (i == 0 || text[i - 1] != '\\')) {
            open = i;
            break;
        }
    }
    if (open == std::string_view::npos) {
        if (end)
            *end = text.size();
        return std::string(text);
    }
    char quote = text[open];
    std::string out;
    std::size_t i = open + 1;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\'' || text[i + 1] == '\\')) {
            out += text[++i];
            continue;
        }
        if (c == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            // Only control characters are written this way; any other "\x" stays as it was.
            const int hi = HexDigitValue(text[i + 2]), lo = HexDigitValue(text[i + 3]);
            const int code = hi * 16 + lo;
            if (hi >= 0 && lo >= 0 && (code < 0x20 || code == 0x7f)) {
                out += static_cast<char>(code);
                i += 3;
                continue;
            }
        }
        if (c == quote) {
            if (end)
                *end = i + 1;
            return out;
        }
        out += c;
    }
    if (end)
        *end = text.size();
    return out;
}

std::string StripQuotes(std::string_view text) { return ExtractQuoted(text, nullptr); }

std::string QuoteString(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            // A line break or other control character never reaches a record raw.
            static const char digits[] = "0123456789abcdef";
            out += "\\x";
            out += digits[u >> 4];
            out += digits[u & 0xf];
            continue;
        }
        if (c == '\\' || c == '"' || c == '\'')
            out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

bool ReadsBackBare(std::string_view text)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
    if (text.empty() || text == "-" || blank(text.front()) || blank(text.back()) || text.back() == '\\')
        return false;
    for (const char c : text)
        if (c == '#' || c == '"' || c == '{' || c == '}' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    return true;
}

std::string QuotedField(std::string_view text)
{
    std::string one(text);
    for (char& c : one)
        if (c == '\r' || c == '\n')
            c = ' ';
    return QuoteString(one);
}
