// Bounded field reading of block sections (their text is untrusted): each reader takes the
// field off the front of the view and answers false when it is not there or does not fit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace blocktext {

void SkipBlanks(std::string_view& s);
std::string_view TrimLeading(std::string_view s);
std::string_view Trim(std::string_view s);
// "%x": blanks, a sign, an optional 0x, hexadecimal digits that fit 32 bits.
bool ReadHex(std::string_view& s, uint32_t& out);
// "%d": blanks, a sign, decimal digits that fit a signed 32-bit value.
bool ReadDec(std::string_view& s, int32_t& out);
// "%u": blanks, a sign, decimal digits that fit 32 bits (a minus negates modulo 2^32).
bool ReadUnsigned(std::string_view& s, uint32_t& out);
// Blanks, then a comma.
bool ReadComma(std::string_view& s);
// The view begins with the key; it is left after it.
bool StartsWithKey(std::string_view& s, std::string_view key);
// printf into out, one bounded line.
void Append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace blocktext
