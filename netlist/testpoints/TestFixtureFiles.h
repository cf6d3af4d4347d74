// The bed-of-nails fixture files of the snapped test points: per side a map file (each probe's
// grid node and its holes on the guide plates), an Excellon program per enabled plate with hole
// sizes that allow for the probe's tilt, and once a net file listing the test points by net.
// Every file is written whole or not at all: the old file stays when anything fails.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/TPt.h"

class CLayerTable;
class tagTEST_SNAP;
struct TestSideSettings;

// The design's NC output format as far as the plates use it.
struct tagFIXTURENCFORMAT {
    bool metric = false;
    int integerDigits = 2;
    int decimalDigits = 4;  // at most 6
    int zeroMode = 1;  // 2 writes "LZ", any other "TZ"
    int incrementalMode = 1;  // 2 writes "ON", any other "OFF"
};

// A length in database units as the integer the format writes, and back.
long FixtureNcValue(const tagFIXTURENCFORMAT& format, long long v);
int FixtureDbValue(const tagFIXTURENCFORMAT& format, long n);

// One line of a map file: the probe code and the pairs (grid node first). False for a line that
// is no such line: longer than kFixtureMapLineMax characters, numbers out of range, more than
// kFixtureMapPairsMax pairs, or anything else between them.
constexpr std::size_t kFixtureMapLineMax = 254;
constexpr std::size_t kFixtureMapPairsMax = 7;
struct tagFIXTUREMAPLINE {
    int probe = 0;
    std::vector<TPt<long>> pairs;  // in the format's integers
};
bool ParseFixtureMapLine(std::string_view line, tagFIXTUREMAPLINE& out);

// The lean of a probe from the vertical over the distance b (inches) for the horizontal offset o
// (inches): angle, cosine and tangent.
struct tagPROBETILT {
    double angle = 0.0, cosine = 1.0, tangent = 0.0;
};
tagPROBETILT ProbeTilt(double b, double o);

// The diameter written in a tool line: "%.3g" of the size in the output unit, without its
// trailing zeros after the point and its leading zeros (0.0345 gives ".0345").
std::string FixtureToolDiameter(double size);

// The files of one side from its snap data; the net file too when asked. True when written
// (the macro status 1).
bool WriteSideFixtureFiles(CLayerTable& table, TestSideSettings& side, tagTEST_SNAP* snap, bool writeNetFile,
                           const tagFIXTURENCFORMAT& format);
// Top side with the net file when it is active and snapped, then the bottom side (with the net
// file when the top was not written). True when every side tried was written.
bool WriteFixtureFiles(CLayerTable& table, const tagFIXTURENCFORMAT& format);
