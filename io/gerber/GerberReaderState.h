// The working state of one read of the Gerber reader. The caller builds it right before the read
// and destroys it right after, so nothing in it passes from one file to the next: a D-code that
// is not valid for draws is warned about again in the next file, and each file's step-and-repeat
// statements meet the panel definitions as they stood when its own read began.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "appsvc/Env.h"

class CDbItem;
class IByteSource;

struct GerberReaderState {
    static constexpr int kDCodeMarks = 30000;

    IByteSource* input = nullptr;  // set by the reader
    // Reader marks: an LN statement since the last item, an item since it, clear polarity seen.
    bool layerNameSeen = false;
    bool itemsAdded = false;
    bool clearSeen = false;
    // The items of the open step-and-repeat block; an end of -1 is the layer's last item.
    int srBlockStart = 0;
    int srBlockEnd = -1;
    // Set once the reader has warned that the D-code is not valid for draws.
    std::vector<std::uint8_t> dcodeWarned;
    bool negativeImageSeen = false;
    CDbItem* negativePolygon = nullptr;
    // The shift added to every coordinate (millimetres), and the range of what was read.
    double offset[2] = {0, 0};
    double rangeMax[2] = {0, 0};
    double rangeMin[2] = {0, 0};
    // Step-and-repeat counts reported at the end of the read.
    int srSeen = 0;
    int srLayerChanges = 0;
    int srFlattened = 0;
    int srPlaced = 0;
    long long srToProduce = 0;
    std::string customPrefix;  // names of flattened step-and-repeat customs
    int currentPanel = 0;  // 0 none
    // The panel definitions as the read began (slots as in the environment record); a preview
    // matches its statements against these and adds to them, never to the design's.
    int panelCount = 0;
    std::array<tagPANEL, kMaxPanels> panels;
    int layerItemCount = 0;  // set by the reader: the layer's items before the read
};

// Gives every member its starting value: all marks clear, the range empty (minima at the largest
// double, maxima at the lowest), the panel definitions copied from the environment record.
void BuildGerberReaderState(GerberReaderState& state);
// Releases what a read's state holds.
void DestroyGerberReaderState(GerberReaderState& state);
