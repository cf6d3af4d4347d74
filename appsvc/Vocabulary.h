// Words of the program's vocabulary held in tables for the whole run: the difference classes of the
// footprint library merge with their colours, the HPGL command mnemonics, and the interned names of
// the Z coupon's labels and of the CITC coupon's via spans. (The analysis error-type names are the
// analysis library's.)
#pragma once

#include <array>
#include <span>
#include <string>

#include "core/ScreenTypes.h"
#include "core/StringTable.h"

// Footprint library merge difference classes: {colour, name, label (the same text)}.
struct tagFPLMCLASS {
    COLORREF color;
    std::string name;
    std::string label;
};
constexpr int kFplmClassCount = 7;
// The classes with their colours (a session value: the start-up colours again after a reset).
std::array<tagFPLMCLASS, kFplmClassCount>& FplmClasses();
// The colour of a merge list row by its comparison result: 0 no difference (rows 0 and 1
// alternating), 1 missing footprint or device, 2 different names, 3 different shapes, 4 both,
// anything else the error colour.
COLORREF FplmRowColor(int result, bool alternate);
// Section "Settings", entries "FPLM <name>": the merge dialog reads them when it is built (the
// table's colours as defaults) and writes all seven when it closes with OK.
void LoadFplmColors();
bool SaveFplmColors();

// The 18 HPGL command mnemonics, "AA" ... "RT".
std::span<const char* const> HpglMnemonics();

// "Silk Screen Label 1" ... "Silk Screen Label 4", interned.
const std::array<STRID, 4>& ZCouponLabelNames();
// The four via spans of the CITC coupon ("Thru Hole Layer" ...), then their four size entries
// ("Thru Hole Size" ...), interned in this order.
const std::array<STRID, 8>& ViaSpanNames();
