// Helpers the mill-path sources share: saturating sums, bounded field reading of vertex lines.
#pragma once

#include <string>
#include <string_view>

#include "core/TPt.h"

namespace millpath {

int AddSat(int a, int b);
TPt<int> AddSat(const TPt<int>& a, const TPt<int>& b);
int MpDistance(const TPt<int>& a, const TPt<int>& b);
// Hexadecimal as 32-bit two's complement: at most 32 bits of digits, an optional sign.
bool ParseHex32(std::string_view tok, int& out);
bool ParseDec(std::string_view tok, int& out);
std::string FormatHex(int v);

// Blank-separated fields of one line; nothing past the line's end is read.
class CLineReader {
public:
    explicit CLineReader(std::string_view text);
    std::string_view Token();
    bool Dec(int& out);
    bool Hex(int& out);
    // A field between double quotes of at most maxLength characters.
    bool Quoted(std::string& out, size_t maxLength);
    bool AtEnd();

private:
    void SkipBlanks();
    std::string_view m_text;
    size_t m_pos = 0;
};

}  // namespace millpath
