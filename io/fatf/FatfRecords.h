// The record layer of the FATF file: lengths in the file's units, records wrapped at the width
// that test and assembly translators take, and the job name of a design path.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The file's units: 0 thousandths, 1 ten-thousandths, 2 hundred-thousandths of an inch.
// Any other choice is taken as 0.
double FatfUnitScale(int units);
const char* FatfUnitsLine(int units);
// Database units to file units: halves round away from zero.
int FatfFileUnits(long long value, double scale);

// A record shorter than 130 characters is one line; a longer one is cut after the comma of the
// last ")," whose ")" lies before index 124, later lines indented four blanks.
std::vector<std::string> WrapFatfRecord(std::string_view record);

// The design's file name without its folder (either separator), cut before its first dot.
std::string FatfJobName(std::string_view designPath);
