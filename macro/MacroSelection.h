#pragma once
// The selection the editing blocks' lines describe (BY): the select-group command's own record
// inside SELECTGROUP, and the record the other editing commands share.

#include <cstdint>

constexpr int kMacroSelectionModes = 6;

struct tagMACSELECTION {
    std::uint32_t mode = 1;  // the selection mode bit: item 1, window 2, group 8, layer 16, 32, 128
    int modeIndex = 0;  // the BY value that chose it
};

tagMACSELECTION& MacroSelectionRecord();
tagMACSELECTION& MacroSelectGroupRecord();
