// Which flash is the pad of each footprint pin of a part: first by the pin references imported
// flashes carry, then by position. Works on plain descriptions of the candidate flashes (those
// found around the part) so that the choice does not depend on how the flashes are stored.
#pragma once

#include <string>
#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"

// The reach around the part and around each pin within which flashes are candidates.
constexpr int kPinMatchReach = 25400;

struct PinMatchFlash {
    TRct<int> extents;
    TPt<int> centre;
    double apertureArea = 0.0;
    // A pin reference "designator:pin" left by a CAD import; without one the flash can only match
    // by position.
    bool hasPinRef = false;
    std::string refDes;
    std::string pinName;
};

struct PinMatchPin {
    std::string name;
    bool hasPosition = true;
    TPt<int> position;
};

// What a pin got: the index of its flash among the candidates, or one of the two markers.
enum : int { kPinFlashNotFound = -1, kPinPositionMissing = -2 };

struct PinMatchResult {
    std::vector<int> flashOfPin;  // one per pin, in pin order
    // False when a pin had no position (the part cannot be associated).
    bool ok = true;
};

// The candidates are the flashes that meet the part's extents grown by kPinMatchReach.
PinMatchResult MatchPinsToCandidates(const std::string& refDes, const std::vector<PinMatchPin>& pins,
                                     const std::vector<PinMatchFlash>& candidates);

// The distance from the point to the rectangle (0 inside), truncated to whole units.
long long DistanceToExtents(const TRct<int>& r, const TPt<int>& p);
