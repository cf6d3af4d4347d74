// Numbers of HP-GL/2 polyline-encoded data (PE): printable characters in base 32 (seven-bit mode)
// or base 64, least significant digit first, the last digit of a number a terminal character.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

constexpr const char* kPolylineDecodingError = "Extraction error while decoding coordinate";

// Every decoding failure reaches the caller as this one exception with its fixed message.
class Exception_PolylineDecodingError : public std::runtime_error {
public:
    Exception_PolylineDecodingError() : std::runtime_error(kPolylineDecodingError) {}
};

// A digit position beyond the weights of the base; the decoders turn it into the decoding error.
class Exception_PowerOf32OutOfRange : public std::runtime_error {
public:
    explicit Exception_PowerOf32OutOfRange(int position)
        : std::runtime_error("out of range ( 0-6 ) power of 32 encountered while decoding coordinate"),
          m_position(position)
    {
    }
    int Position() const { return m_position; }

private:
    int m_position;
};

class Exception_PowerOf64OutOfRange : public std::runtime_error {
public:
    explicit Exception_PowerOf64OutOfRange(int position)
        : std::runtime_error("out of range ( 0-5 ) power of 64 encountered while decoding coordinate"),
          m_position(position)
    {
    }
    int Position() const { return m_position; }

private:
    int m_position;
};

struct tagPOLYLINEPOINT {
    int fractional = 0;  // 1: the doubles hold the pair
    int x = 0, y = 0;
    double dx = 0.0, dy = 0.0;
};

class CPolylineDecoder {
public:
    CPolylineDecoder();

    // One pair from the start of the text; consumed gets the characters used.
    bool DecodePair(tagPOLYLINEPOINT& point, const char* text, int& consumed);
    // Every pair that starts within the first count characters (a number running past count is
    // read to its terminal digit).
    bool DecodePairs(std::vector<tagPOLYLINEPOINT>& list, const char* text, int count);
    bool DecodeFractionBits(const char* text, int count);
    int DecimalsForBits(int bits);

    bool sevenBit = false;
    int fractionBits = 0;

    // Digit value of a character in the current base; 255 when it is none.
    int DigitValue(unsigned char c) const;
    bool IsNonTerminal(unsigned char c) const { return sevenBit ? c <= 94 : c <= 126; }

private:
    // Reads one number at text[pos], advancing pos; the digit sum (no sign step).
    int64_t ReadNumber(const char* text, int& pos) const;
    int64_t ReadSigned(const char* text, int& pos) const;

    std::map<int, int> m_decimals;
    unsigned char m_base32[127];
    unsigned char m_base64[255];
};

// The plain digit sum of the first count characters added to value (the pen number of ":").
bool DecodeNumber(const CPolylineDecoder& decoder, int& value, const char* text, int count);
double RoundToDecimals(double x, int decimals);
// (1 - v) / 2 for an odd sum, v / 2 for an even one.
int64_t PolylineSignStep(int64_t v);
