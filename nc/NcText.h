// Field scanning of NC text lines: every field bounded by the line, numbers in the "C" form
// whatever the locale, hexadecimal as 32-bit two's complement, no NaN or infinity.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CNcScanner {
public:
    explicit CNcScanner(std::string_view text) : m_text(text) {}

    // Each reads one field after optional blanks and tabs; false (nothing consumed) when the
    // field is missing or malformed.
    bool Int(int& out);
    bool Hex(int& out);
    bool Real(double& out);
    bool Word(std::string& out);
    // Text between double quotes (may be empty).
    bool Quoted(std::string& out);
    // A literal (after optional blanks unless `exact`).
    bool Literal(std::string_view text);
    void SkipBlanks();
    bool AtEnd();
    std::string_view Rest() const { return m_text.substr(m_pos); }

private:
    std::string_view m_text;
    size_t m_pos = 0;
};

// Leading and trailing blanks, tabs and line ends removed.
std::string NcTrim(std::string_view text);
// "%x" of a 32-bit value (negative as its two's complement).
std::string NcHex(int value);
// "%lf" in the "C" form.
std::string NcReal(double value);
