// The identification and naming settings of section "Part Identification" that the footprint code
// reads. Three are read once and kept for the session; the others are read at every call.
#pragma once

#include <string>

// Read once: the smallest rotation step tried between two round pads (default 2000).
int GetMinRoundApAngleIncrement();
// Read once: whether a custom pad may match a standard one and the other way round (default 0).
int GetCheckCustomsVsIntrinsics();
// Read at every call.
std::string GetFPNameSuffixPrefix();
bool IsFPNameSuffixAlphabetic();
bool IsBGADoubleLetterRows();
