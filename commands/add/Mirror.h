// Mirror: the items of a window, of the select group or one item flipped about a line through a
// pivot, left to right (direction 1) or top to bottom (direction 2, the horizontal mirror and a
// half turn). Flashes take mirrored apertures while "Mirror D-Codes" is on, drills of shaped tools
// mirrored tools, drilled text is converted to drill hits or mirrored as it stands, mill paths are
// added anew.
#pragma once

#include <vector>

#include "commands/edit/DcodeMap.h"
#include "commands/edit/EditRun.h"
#include "core/TPt.h"

class CDbItem;
class CLayer;
class CLayerTable;

constexpr int kCmdEditMirror = 1530;

// The "Mirror" dialog's model (dialog 5225) over the mirror settings.
class CMirrorDialog {
public:
    void Open();
    // OK: the switch, the pivot and the direction stored.
    void Accept();

    int pivot = 0;  // 0 "Center", 1 "Interactive"
    int direction = 1;  // 1 "Horizontal", 2 "Vertical"
    bool mirrorDcodes = true;
};

// The pivot setting: true for "Interactive".
bool MirrorPivotInteractive();

// The remembered answer of "Drilled text must be converted to drill hits." for the run.
tagCONVERTANSWER& MirrorDrilledTextAnswer();

// One run of the command: direction, D-code map, the switch, and whether items are still drawn.
class CMirrorRun {
public:
    CMirrorRun(int direction, bool mirrorDcodes);
    // False (after its warning) when the map cannot be made.
    bool Begin() { return map.CreateDcodeMap(); }
    void End() { map.FreeDcodeMap(); }

    int direction;
    bool mirrorDcodes;
    bool shiftHeld = false;
    CDcodeMap map;
};

// A point mirrored about the pivot in the direction.
TPt<int> MirrorPointAbout(const TPt<int>& p, const TPt<int>& pivot, int direction);
// One item of the layer in the open frame. False when the layer refused.
bool MirrorItem(CLayer& layer, CDbItem& item, CMirrorRun& run, const TPt<int>& pivot);

// The list about the pivot (Center: the centre of its extents) in one frame "Mirror Group",
// "Mirror Item" or "Mirror Window", part instances left out; the part question first. The
// number mirrored, -1 when refused or the D-code map could not be made.
int MirrorList(CLayerTable& design, const std::vector<CDbItem*>& items, TPt<int> pivot, bool group, bool single);
// "No select group!" for an empty group; else every live item of the group.
int MirrorSelectGroup(CLayerTable& design, const TPt<int>& pivot);
