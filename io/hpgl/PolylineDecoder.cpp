/*
 * Turns polyline-encoded characters into integers and coordinate pairs. The constructor fills the
 * digit tables, ReadNumber sums digits up to a terminal one, ReadSigned applies the sign step and
 * a range check, and DecodePair and DecodePairs scale the results by fractionBits. sevenBit and
 * fractionBits are shared by these calls, so both must be set before the pairs they apply to are
 * decoded. DecodeFractionBits and DecodeNumber take an explicit character count instead and do not
 * look for a terminal digit.
 */
#include "io/hpgl/PolylineDecoder.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr int64_t kWeights32[7] = {1, 32, 1024, 32768, 1048576, 33554432, 1073741824};
constexpr int64_t kWeights64[6] = {1, 64, 4096, 262144, 16777216, 1073741824};

// Six base 64 digits reach 2^36 - 1 and seven base 32 digits 2^35 - 1, so sums are built in 64
// bits and checked before they are narrowed to int.
bool FitsInt(int64_t v) { return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max(); }

}  // namespace

int64_t PolylineSignStep(int64_t v) { return (v % 2 != 0) ? (1 - v) / 2 : v / 2; }

CPolylineDecoder::CPolylineDecoder()
{
    static constexpr int kPairs[16][2] = {{0, 0},   {4, 1},   {7, 2},   {10, 3},  {14, 4},  {17, 5},
                                          {20, 6},  {24, 7},  {27, 8},  {30, 9},  {34, 10}, {37, 11},
                                          {40, 12}, {44, 13}, {47, 14}, {50, 15}};
    for (const auto& p : kPairs)
        m_decimals[p[0]] = p[1];
    // 255 marks a character that is no digit; real digits end at 63, so the marker cannot clash
    // with one.
    std::memset(m_base32, 255, sizeof m_base32);
    std::memset(m_base64, 255, sizeof m_base64);
    for (int c = 63; c <= 94; ++c)
        m_base32[c] = static_cast<unsigned char>(c - 63);
    for (int c = 95; c <= 126; ++c)
        m_base32[c] = static_cast<unsigned char>(c - 95);
    // Base 64 has each digit twice, 128 codes apart: code 64 is digit 1 with more to follow, code
    // 192 is digit 1 ending the number.
    for (int c = 63; c <= 126; ++c)
        m_base64[c] = static_cast<unsigned char>(c - 63);
    for (int c = 191; c <= 254; ++c)
        m_base64[c] = static_cast<unsigned char>(c - 191);
}

int CPolylineDecoder::DigitValue(unsigned char c) const
{
    // The tables end at codes 126 and 254; the size test keeps higher codes from indexing past
    // them.
    if (sevenBit)
        return c < sizeof m_base32 ? m_base32[c] : 255;
    return c < sizeof m_base64 ? m_base64[c] : 255;
}

// Example in base 64: codes 64 and 193 are digits 1 and 2, the second one terminal, so the sum is
// 1 + 2 * 64 = 129 and pos moves on by two. ReadSigned then makes it (1 - 129) / 2 = -64.
int64_t CPolylineDecoder::ReadNumber(const char* text, int& pos) const
{
    int64_t sum = 0;
    for (int position = 0;; ++position) {
        // Tested before the weight is looked up, so a number that has no terminal digit in time
        // ends here and not beyond the weight table.
        if (position >= (sevenBit ? 7 : 6)) {
            if (sevenBit)
                throw Exception_PowerOf32OutOfRange(position);
            throw Exception_PowerOf64OutOfRange(position);
        }
        const auto c = static_cast<unsigned char>(text[pos]);
        const int digit = DigitValue(c);
        // A character of no digit (the end of the text among them) cannot be part of a number.
        if (digit == 255)
            throw Exception_PolylineDecodingError();
        sum += digit * (sevenBit ? kWeights32[position] : kWeights64[position]);
        ++pos;
        if (!IsNonTerminal(c))
            return sum;
    }
}

int64_t CPolylineDecoder::ReadSigned(const char* text, int& pos) const
{
    const int64_t v = PolylineSignStep(ReadNumber(text, pos));
    if (!FitsInt(v))
        throw Exception_PolylineDecodingError();
    return v;
}

bool CPolylineDecoder::DecodePair(tagPOLYLINEPOINT& point, const char* text, int& consumed)
{
    if (!text || !*text)
        return false;
    try {
        // Only 0 to 13 fraction bits are accepted here; DecodeFractionBits can store values
        // outside that range, negative ones included.
        if (fractionBits >= 14 || fractionBits < 0)
            return false;
        int pos = 0;
        const int64_t x = ReadSigned(text, pos);
        const int64_t y = ReadSigned(text, pos);
        // Set only after both numbers were read, so a decoding failure leaves the caller's count
        // as it was.
        consumed = pos;
        if (fractionBits == 0) {
            point.x = static_cast<int>(x);
            point.y = static_cast<int>(y);
        } else {
            // With 7 fraction bits the scale is 128 and two decimals are kept: a raw 200 gives 200
            // / 128 = 1.5625, rounded to 1.56.
            const double scale = std::ldexp(1.0, fractionBits);
            const int d = DecimalsForBits(fractionBits);
            point.dx = RoundToDecimals(static_cast<double>(x) / scale, d);
            point.dy = RoundToDecimals(static_cast<double>(y) / scale, d);
            point.fractional = 1;
        }
        return true;
    } catch (const Exception_PolylineDecodingError&) {
        throw;
    } catch (const std::exception&) {
        // The out-of-range exceptions of ReadNumber become the one decoding error here.
        throw Exception_PolylineDecodingError();
    }
}

bool CPolylineDecoder::DecodePairs(std::vector<tagPOLYLINEPOINT>& list, const char* text, int count)
{
    if (!text || !*text)
        return false;
    try {
        const bool fraction = fractionBits != 0;
        if (fraction && (fractionBits > 13 || fractionBits < 0))
            return false;
        list.clear();
        const double scale = std::ldexp(1.0, fraction ? fractionBits : 0);
        const int d = fraction ? DecimalsForBits(fractionBits) : 0;
        int pos = 0;
        while (pos < count) {
            const int64_t x = ReadSigned(text, pos);
            const int64_t y = ReadSigned(text, pos);
            tagPOLYLINEPOINT p;
            p.x = static_cast<int>(x);
            p.y = static_cast<int>(y);
            if (fraction) {
                p.fractional = 1;
                p.dx = RoundToDecimals(static_cast<double>(x) / scale, d);
                p.dy = RoundToDecimals(static_cast<double>(y) / scale, d);
            }
            list.push_back(p);
        }
        return true;
    } catch (const Exception_PolylineDecodingError&) {
        throw;
    } catch (const std::exception&) {
        throw Exception_PolylineDecodingError();
    }
}

bool CPolylineDecoder::DecodeFractionBits(const char* text, int count)
{
    if (!text || !*text)
        return false;
    const int n = static_cast<int>(std::strlen(text));
    if (count > n || count > (sevenBit ? 7 : 6))
        throw Exception_PolylineDecodingError();
    int64_t sum = fractionBits;
    for (int i = 0; i < count; ++i) {
        const int digit = DigitValue(static_cast<unsigned char>(text[i]));
        if (digit == 255)
            throw Exception_PolylineDecodingError();
        sum += digit * (sevenBit ? kWeights32[i] : kWeights64[i]);
    }
    const int64_t v = PolylineSignStep(sum);
    if (!FitsInt(v))
        throw Exception_PolylineDecodingError();
    fractionBits = static_cast<int>(v);
    return true;
}

int CPolylineDecoder::DecimalsForBits(int bits)
{
    if (bits > 15)
        return -1;
    return m_decimals[bits];
}

bool DecodeNumber(const CPolylineDecoder& decoder, int& value, const char* text, int count)
{
    if (!text || !*text)
        return false;
    const int n = static_cast<int>(std::strlen(text));
    if (count > n || count > (decoder.sevenBit ? 7 : 6))
        throw Exception_PolylineDecodingError();
    // The caller's value is the start of the sum and there is no sign step; it is written back
    // only after the range check, so a failure leaves it unchanged.
    int64_t sum = value;
    for (int i = 0; i < count; ++i) {
        const int digit = decoder.DigitValue(static_cast<unsigned char>(text[i]));
        if (digit == 255)
            throw Exception_PolylineDecodingError();
        sum += digit * (decoder.sevenBit ? kWeights32[i] : kWeights64[i]);
    }
    if (!FitsInt(sum))
        throw Exception_PolylineDecodingError();
    value = static_cast<int>(sum);
    return true;
}

double RoundToDecimals(double x, int decimals)
{
    if (decimals <= 0)
        return std::round(x);
    const double a = decimals == 2 ? 100.0 : std::trunc(std::pow(10.0, decimals));
    return std::round(x * a) / a;
}
