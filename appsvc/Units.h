// Conversion between user lengths and database units, and the number texts
// (coordinates, lengths, reals, areas) that every subsystem prints.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Unit codes of the design's display units.
enum UnitCode : int {
    kUnitInch = 0,
    kUnitMil = 1,
    kUnitCentimetre = 2,
    kUnitMillimetre = 3,
    kUnitMicron = 4,
};

constexpr int kDbUnitsPerInch = 2540000;
constexpr int kDbUnitsPerMm = 100000;

// Database units per millimetre of a unit code; 0 for a code outside 0-4 (reported once per session).
double UnitFactor(int code);
// Factor of the design's unit code.
double CurrentUnitFactor();
// Codes 2-4 are metric, 0 and 1 imperial (an invalid code is not metric).
bool IsMetricUnits(int code);
// "cm" 2, "mm" 3, "mils" 1, "microns" 4, anything else 0.
int ParseUnitName(std::string_view text);
// "Inches", "Mils", "CM", "MM" or "Microns" for the design's unit code.
const char* GetUnitsName();
const char* GetUnitsLabel();

// Nearest integer (halves away from zero) of (metric ? value : value x 25.4) x factor[code].
// Results beyond the 32-bit range saturate; an invalid code or a NaN gives 0.
int ToDbUnits(double value, bool metric, int code);
// The same with the design's unit code.
int UserToDbUnits(double value, bool metric);
// The same, imperial or metric by the code itself.
int ToDbUnitsByCode(double value, int code);
// False (out = 0) when the scaled value reaches +-2,147,483,647 or lies beyond, or the code is invalid.
bool ToDbUnitsChecked(double value, bool metric, int code, int& out);
// value / factor[code], and / 25.4 more when imperial; 0 for an invalid code.
double FromDbUnits(double value, bool metric, int code);
// The same with the design's unit code.
double DbToUserUnits(double value, bool metric);

// Number text, as a string or in the caller's buffer (cut to fit; null without a buffer).
constexpr std::size_t kCoordTextSize = 40;
constexpr int kDesignDecimals = -2;  // "use the design's precision"

// FormatLength with the design's decimals and metric flag.
std::string FormatCoord(int value);
const char* FormatCoord(int value, char* buffer, std::size_t size);
// The value (database units) in the design's unit code, "%-.<decimals>f"; decimals -2 is the
// design's precision; with the design's no-trailing-zeros switch the fraction loses its trailing
// zeros but keeps one digit.
std::string FormatLength(int value, int decimals, bool metric);
const char* FormatLength(int value, int decimals, bool metric, char* buffer, std::size_t size);
// A real length in database units in the design's units and decimals.
std::string FormatDbLength(double value);
const char* FormatDbLength(double value, char* buffer, std::size_t size);
// "%.9f" without trailing zeros and without a bare last point.
std::string FormatReal(double value);
// Area given in square inches, printed in the design's units squared with "%-<width>.<decimals>f".
std::string FormatArea(double squareInches, int width);

// Reads a decimal number (optional blanks, sign, digits, point, exponent, trailing blanks) without
// regard to locale; false for anything else, including an empty text.
bool ParseNumber(std::string_view text, double& out);
// The number at the start of a typed text (after blanks), as far as it reads; 0 when the text
// starts with none.
double LeadingNumber(std::string_view text);
// Reads a whole number the same way (optional sign, digits); false on overflow or junk.
bool ParseInteger(std::string_view text, long long& out);

// Kill-focus handling of a length edit field: on notification 512 reads at most 79 characters,
// converts them with UserToDbUnits and writes them back with FormatLength (given decimals, design's
// metric flag) and returns true. A text that is no number, or a length beyond the 32-bit range, is
// left as typed and false is returned;
// other notifications return false and change nothing.
constexpr int kEditKillFocus = 512;
bool NormalizeLengthEdit(std::string& editText, int notificationCode, int decimals);
