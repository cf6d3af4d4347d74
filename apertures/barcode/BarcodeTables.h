// The constant tables of the barcode symbologies: the 107 Code 128 symbol characters with their
// bar patterns and annotation names, and the QR Code version table at error-correction level M.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace barcode {

enum class Code128Set { A, B, C };

struct tagCODE128CHAR {
    uint8_t setA = 0;  // character encoded in set A (values 96-106: the value itself)
    uint8_t setB = 0;  // character encoded in set B
    uint8_t value = 0;  // equal to the row
    std::array<uint8_t, 6> widths{};  // bar, space, bar, space, bar, space in modules
    const char* nameA = "";
    const char* nameB = "";
    const char* nameC = "";
};

constexpr int kCode128Rows = 107;
constexpr int kCode128Stop = 106;

// Row of a value 0-106 (the stop character's seventh element, a 2-module bar, is not in the row).
const tagCODE128CHAR& Code128Row(int value);
// The annotation name of a value in a code set.
const char* Code128Name(int value, Code128Set set);
// The value that encodes a character in set A or B: the first row whose code matches; the
// function characters 252-255 (FNC4, FNC3, FNC2, FNC1) are mapped, not searched. Nothing for a
// character neither set holds, and for set C, whose digit pairs the generator encodes itself.
std::optional<int> Code128Lookup(uint8_t c, Code128Set set);

struct tagQRVERSION {
    int version = 0;
    int modules = 0;  // per side
    int functionModules = 0;
    int formatModules = 0;  // format and version information
    int dataModules = 0;
    int totalCodewords = 0;
    int remainderBits = 0;
    int dataCodewords = 0;  // level M
    int dataBits = 0;
    int versionInfo = 0;  // 18-bit BCH code, 0 below version 7
    std::array<int, 7> alignment{};  // centres ascending, padded with 0
    std::array<int, 3> countBits{};  // numeric, alphanumeric, byte
};

constexpr int kQrVersions = 40;

// Row of a version 1-40.
const tagQRVERSION& QrVersion(int version);
// The first version whose level-M data codeword count is greater than the count, or nothing
// when the count does not fit version 40.
std::optional<int> QrVersionFor(int codewords);

}  // namespace barcode
