// Fix SilkScreen: the silkscreen layer's lines cut back to keep a minimum spacing from the pads
// (or drills) of a pad layer, over the whole layer or a window, and the "Fixup SilkScreen"
// dialog over its settings.
#pragma once

#include <string>

#include "core/TRct.h"

class CLayerTable;
struct tagSSFIX;

struct tagFIXSSRUN {
    bool ran = false;  // the repair ran (the macro status 1)
    int changed = 0;  // silkscreen items replaced
    std::string warning;  // the text that stopped it, shown as a warning
};

// The repair with the settings' layers and spacing; window null for the whole layers (its
// corners may come in any order). Missing data stops it with "No Pad data found.", "No Drill
// data found." or "No SilkScreen data found."; running out of memory with "Memory allocation
// failure.". The changes are one undo step, "Fix SilkScreen".
tagFIXSSRUN FixSilkScreen(CLayerTable& table, const tagSSFIX& settings, const TRct<int>* window);

// The "Fixup SilkScreen" dialog: 1-based layer numbers, the spacing in the design's units.
class CFixSilkScreenDialog {
public:
    CFixSilkScreenDialog(tagSSFIX& settings, CLayerTable& table);
    void Open();
    // OK: false with a warning for an invalid layer (the dialog stays open); else the settings
    // take the fields and are marked confirmed.
    bool Accept();

    std::string padLayer, silkLayer, spacing;
    bool window = false;

    CLayerTable& Table() const { return m_table; }

private:
    tagSSFIX& m_settings;
    CLayerTable& m_table;
};
