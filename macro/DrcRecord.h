#pragma once
// The DRC block's record: what its parameter lines set, read by its GO. The opener resets it, so
// that a second DRC block starts from the defaults, not from the first block's values.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/TRct.h"

struct tagMACDRCCHECK {
    int value = 0;  // database units
    int value2 = 0;  // the non-plated spacing of Drill/Copper
    bool enabled = false;
    int type = 0;  // the analysis check type
    std::string name;
};

// The check types of the slots, in slot order.
inline constexpr std::array<int, 15> kMacroDrcCheckTypes = {0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27,
                                                           0x28, 0x2A, 0x2D, 0x31, 0x32, 0x35, 0x36};

struct tagMACDRCRULE {
    tagMACDRCRULE()
    {
        for (size_t i = 0; i < checks.size(); ++i)
            checks[i].type = kMacroDrcCheckTypes[i];
    }
    int layer = -1;  // 0-based; -1: the entry is unused
    int value = 15;
    int reserved[2] = {0, 0};
    std::array<tagMACDRCCHECK, 15> checks;
};

constexpr int kMacroDrcRules = 32;

struct tagMACDRCRECORD {
    std::array<tagMACDRCRULE, kMacroDrcRules> rules;
    std::string runName = "DEFAULT";
    int reportOptions = 0;
    std::uint32_t flags = 0;  // the analysis setup's window-mode and well-behaved bits
    int maxErrors = 100;
    std::string ruleFile;
    bool ruleFileLoaded = false;
    std::string errorListName;  // "MACRO_" and the running macro's name
    std::string reportFile;
    int drillLayer = -1;
    bool useToolSize = false;
    bool padToPad = false;  // PAD2PAD: only the pad-to-pad check runs
};

tagMACDRCRECORD& MacroDrcRecord();
// The record at its defaults, the error list named after the outermost running macro.
void ResetMacroDrcRecord();

// The window of a GO line: all zero (the whole design) without window mode; else the four
// coordinates of the line (inches from the design's origin) or, with none, a window the user picks
// (a cancelled pick stops the macro as the user's stop). Corners in order, absolute design units.
TRct<int> GetMacroWindowArgument(bool windowMode, std::string_view args, const std::string& prompt);
