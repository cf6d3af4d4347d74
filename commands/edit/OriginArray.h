// Change Origin and Add Array: the picked point becomes the design's origin, and the rectangle
// between two points fills with flashes (drills on an NC layer) at the array spacing.
#pragma once

#include <cstdint>
#include <string>

#include "core/TPt.h"

class CLayer;
class CLayerTable;

constexpr int kCmdEditOrigin = 1550;
constexpr int kCmdAddArray = 1260;

// More items than this are refused.
constexpr int64_t kMaxArrayItems = 1000000;

// True when the design's external-net layer holds items: the origin may not move then.
bool OriginLockedByExternalNets(CLayerTable& design);
// The design moved by -p in one frame "Change Origin" (dimensions included); false when the part
// question was refused.
bool ChangeDesignOrigin(CLayerTable& design, const TPt<int>& p);

// The "Add Array" dialog's model (resource 192).
class CAddArrayDialog {
public:
    void Open();
    // A field left: 0 X, 1 Y, rewritten rounded to database units.
    void FieldLeft(int field);
    // OK: false after "Pattern spacing can't be zero!" when either spacing is 0 or less.
    bool Accept();
    std::string xText, yText;
};

// Columns and rows of the array between the corners at the spacing (by division, 64 bits).
struct tagARRAYCOUNT {
    int64_t columns = 0;
    int64_t rows = 0;
    int64_t Total() const { return columns * rows; }
};
tagARRAYCOUNT CountArray(const TPt<int>& a, const TPt<int>& b, int sx, int sy);
// "%d X %d (%d)".
std::string ArrayCountText(const tagARRAYCOUNT& count);
// Fills the array on the layer in one frame "Add Array": drills with the current tool on an NC
// layer, else flashes with the current D-code. An array over the limit is refused (warned and
// logged); the number added.
int64_t PlaceArray(CLayer& layer, const TPt<int>& a, const TPt<int>& b);
