// Part heights: the side and footprint-kind filter of the height queries, the ranges the height
// report groups the parts into, and the report file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CLayerTable;
class CPartBlock;

// Side 0 keeps every part, 1 top parts, 2 bottom parts. Kind 0 keeps every part, 1 the parts
// whose footprint is missing or no footprint-kind record, 2 those whose footprint is one.
bool PartPassesHeightFilter(const CLayerTable& design, const CPartBlock& part, int side, int kind);

// Heights equal to each other form one range.
struct tagPARTHEIGHTRANGE {
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    int count = 0;
    bool operator==(const tagPARTHEIGHTRANGE&) const = default;
};
constexpr std::size_t kMaxPartHeightRanges = 10;
// The heights sorted into ranges; beyond the limit, the neighbours whose gap does not exceed the
// limit-th largest gap are merged, which leaves at most the limit.
std::vector<tagPARTHEIGHTRANGE> PartHeightRanges(std::vector<std::int32_t> heights,
                                                 std::size_t limit = kMaxPartHeightRanges);
// The report's text: the title line, the first range, then a gap line and a range line for each
// further range; heights in the design's display units.
std::string PartHeightReportText(const std::string& designName, const std::string& side,
                                 const std::vector<tagPARTHEIGHTRANGE>& ranges);
// The report of one side written into the folder as "<design>_<side>_PartHeights.txt" (the
// design name reduced to a bare name), whole or not at all. False, with the log line, when the
// side has no part or the file could not be written; path gets the file's path.
bool WritePartHeightReport(const CLayerTable& design, bool top, const std::string& folder,
                           const std::string& designName, std::string& path);
