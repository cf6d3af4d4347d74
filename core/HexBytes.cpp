#include "core/HexBytes.h"

#include <iterator>

#include "core/AsciiText.h"

std::string HexField(std::uint32_t value)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    char text[8];
    std::size_t n = 0;
    do {
        text[n++] = kDigits[value & 15];
        value >>= 4;
    } while (value != 0);
    return std::string(std::make_reverse_iterator(text + n), std::make_reverse_iterator(text));
}

std::string HexEncodeBytes(std::string_view bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        out += kDigits[u >> 4];
        out += kDigits[u & 15];
    }
    return out;
}

std::string HexDecodeBytes(std::string_view hex, std::size_t maxBytes, bool* stopped)
{
    std::string out;
    std::size_t i = 0;
    for (; i + 1 < hex.size() && out.size() < maxBytes; i += 2) {
        const int hi = HexDigitValue(hex[i]), lo = HexDigitValue(hex[i + 1]);
        if (hi < 0 || lo < 0)
            break;
        out += static_cast<char>(hi * 16 + lo);
    }
    if (stopped)
        *stopped = i < hex.size();
    return out;
}
