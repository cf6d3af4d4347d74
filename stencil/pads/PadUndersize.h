// Pad undersize and round corners: every flash of one layer takes the D-code of its aperture made
// smaller by a fixed amount, optionally with rounded corners (copper pads into paste openings).
#pragma once

#include <string>

#include "apertures/Aperture.h"

class CLayerTable;

// The command's settings, kept for the next run while the program runs (not stored).
struct tagPADUNDERSIZE {
    int amount = 15240;  // database units
    int layer = -1;  // layer index; -1 none
    PasteRoundingOptions corners{false, true, 10, 12700};
};
tagPADUNDERSIZE& PadUndersizeSettings();

struct tagUNDERSIZERUN {
    int changed = 0;  // flashes given a new D-code
    int kept = 0;  // flashes whose aperture has no undersized copy or found no free D-code
};

// One undo frame "Dcode Undersize": flashes of one D-code share the one new D-code (an equal
// user D-code, else the first free one). Nothing happens for an invalid layer.
tagUNDERSIZERUN UndersizePads(CLayerTable& table, const tagPADUNDERSIZE& settings);

// The "Pad Undersize/Round Corners" dialog: the 1-based layer ("None" without one), the amount
// and the size in display units or the percent, the round-corners box and the size mode.
class CPasteUndersizeDialog {
public:
    enum SizeMode { kPercent = 0, kAmount = 1 };
    CPasteUndersizeDialog(tagPADUNDERSIZE& settings, CLayerTable& table);
    void Open();
    // "Layer number not valid." (the dialog stays open, the layer already stored) or the fields
    // into the settings.
    bool Accept();

    std::string layer, amount, size;
    bool roundCorners = false;
    int sizeMode = kPercent;

private:
    tagPADUNDERSIZE& m_settings;
    CLayerTable& m_table;
};
