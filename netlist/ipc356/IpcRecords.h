// The IPC-D-356 family's record fields: fixed columns counted from 1, the field writers of the
// export and the field readers of the import with their units.
#pragma once

#include <string>
#include <string_view>

#include "core/TPt.h"

// The units every length and angle field of one file goes through.
struct Ipc356Units {
    bool metric = false;
    bool radians = false;
    double lengthScale = 0.1;  // file units of a mil or a millimetre
    double angleScale = 1.0;  // file units of a degree or a radian
};

// Columns from..to (1-based, inclusive) of the line; shorter lines give what they hold.
std::string_view IpcColumns(std::string_view line, int from, int to);
// The character at a column; a blank past the end.
char IpcColumn(std::string_view line, int column);
std::string IpcTrimmed(std::string_view text);
// The three-digit record code of a line; -1 when its first three characters are not all digits.
int IpcRecordCode(std::string_view line);

// A numeric field: trimmed, empty is 0, blanks inside count as "0", an optional sign ("+-" is a
// minus) and the digits up to the first other character.
double IpcFieldNumber(std::string_view text);
// A length in file units to database units (mm or mil, halves away from zero, saturating).
int IpcLengthToDb(double fileValue, const Ipc356Units& units);
int IpcLengthField(std::string_view line, int from, int to, const Ipc356Units& units);
// An angle field in thousandths of a degree, cut towards zero.
int IpcAngleField(std::string_view line, int from, int to, const Ipc356Units& units);

// The exposure a 356A mask code gives: "S0" 1 EXPOSED, "S1" 2 COVERED_PRIMARY (top covered), "S2"
// 3 COVERED_SECONDARY (bottom covered), "S3" 4 COVERED; 0 when the record has none. The code
// belongs in columns 73-74; a code one column early (a writer's off-by-one) is taken too.
int IpcMaskExposure(std::string_view line);

// Units records: the IPC-D-356 and -356A form ("P  UNITS CUST n", "P  UNITS SI") and the 356B form
// ("P  UNITS MM 3 DEG 0").
void ReadIpcUnits356A(std::string_view line, Ipc356Units& units);
void ReadIpcUnits356B(std::string_view line, Ipc356Units& units);

// ---- writing (database units in, file units out: 0.001 mm metric, 0.0001 inch imperial)

// Database units in file units, halves away from zero.
long long IpcFileUnits(long long dbValue, bool metric);
// Sign and six digits; a value of seven digits or more keeps its low six (the field's width).
std::string IpcSignedCoordinate(int dbValue, bool metric);
// "X" + signed coordinate + "Y" + signed coordinate.
std::string IpcLocationField(const TPt<int>& p, bool metric);
// Four digits with leading zeros.
std::string IpcSizeField(int dbValue, bool metric);
// "D" + the diameter right-aligned in four characters + "P"; none (0) "D0000P".
std::string IpcDrillField(int dbDiameter, bool metric);
// The alias of the n-th net (from 0) whose name does not fit columns 4-17: NNAMEFFFFF, NNAMEFFFFE ...
std::string IpcAliasName(int n);
// Whether a net name needs an alias (more than 14 characters).
bool IpcNeedsAlias(std::string_view name);
// "R" + whole degrees in three digits, four blanks for zero; always degrees.
std::string IpcApertureRotation(int thousandths);
// A mask opening's rotation: nothing for zero, else "R" + degrees or, with radians, hundredths
// of a radian.
std::string IpcMaskRotation(int thousandths, bool radians);
// Blanks appended up to n characters.
void IpcPadTo(std::string& line, std::size_t n);
