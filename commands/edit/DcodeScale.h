// Scale D-Code: the chosen Gerber items get scaled copies of their apertures, defined at free user
// D-codes, while the apertures they had stay as they are. All items of one D-code share one copy
// in a run. The scale is a factor per axis, or fixed sizes that every copy takes.
#pragma once

#include <string>
#include <vector>

class CApertureList;
class CDbItem;
class CLayerTable;

constexpr int kCmdEditDcodeScale = 1430;

// The "Scale D-Code" dialog's model (resource 5065): "X", "Y" and "Fixed Amount". The settings
// hold factors as if they were inches (a factor of 2 is 5,080,000) or, fixed, lengths.
class CDcodeScaleDialog {
public:
    // From the settings: fixed lengths in display units, factors with "%g".
    void Open();
    // An edit left (0 X, 1 Y): its number read and written back in the same form.
    void LeaveEdit(int field);
    // OK: the check box and both edits into the settings.
    void Accept();

    std::string xText, yText;
    bool fixed = false;
};

// The replacing D-code of a run: the map's entry, else a copy scaled by the factors (or resized to
// the fixed lengths) defined at the first free user D-code and entered in the map; -1 when the
// D-code is no defined user D-code or no D-code is free. The map holds one entry per D-code.
int ScaledDCode(CApertureList& list, std::vector<int>& map, int dcode, int x, int y, bool fixed);

// The items with a defined user D-code moved to their scaled copies, in one undo frame with the
// label; others are left alone. The number changed.
int ScaleDcodeItems(CLayerTable& design, const std::vector<CDbItem*>& items, const char* label);
