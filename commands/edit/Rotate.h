// Rotate: the items of a window, of the select group, one item, the whole design or the
// external-net data, turned about a pivot. An item's D-code follows its turned aperture (one
// D-code map per run, so every item of a D-code gets the same new one), drilled text stands only
// horizontal or vertical, and a drill of a shaped tool gets the turned tool.
#pragma once

#include <string>
#include <vector>

#include "commands/edit/DcodeMap.h"
#include "core/TPt.h"

class CDbItem;
class CLayer;
class CLayerTable;

constexpr int kCmdEditRotate = 1570;

// Degrees to the thousandths of a degree that items turn by: reduced modulo 360 first (a typed
// angle of any size stays within the int range), then truncated toward zero.
int RotateAngleThousandths(double degrees);

// The "Rotate" dialog's model (resource 5320).
class CRotateDialog {
public:
    explicit CRotateDialog(std::string title = "Rotate");
    // From the settings: 0 becomes 90 and -180 becomes 180 in the settings themselves.
    void Open();
    // OK: the angle text read as a plain decimal, the pivot and the switch stored; -180 becomes 180.
    void Accept();

    std::string title;
    std::string degreesText;  // "%.2lf"
    int pivot = 0;  // 0 "Center", 1 "Interactive"
    bool rotateDcodes = true;
};

// One run of a rotate command: the angle, the D-code map and the switch.
class CRotateRun {
public:
    CRotateRun(double degrees, bool rotateDcodes);
    // False (after its warning) when the map cannot be made.
    bool Begin() { return map.CreateDcodeMap(); }
    void End() { map.FreeDcodeMap(); }

    double degrees;
    int angle;  // thousandths
    bool rotateDcodes;
    bool shiftHeld = false;
    CDcodeMap map;
};

// Gives the turned clone the D-code of its turned aperture: a flash always, another aperture
// item only for a plain aperture turned by a multiple of 90 degrees.
void RotateItemDcode(CDbItem& clone, CRotateRun& run);
// Turns one item of the layer in the open frame (drilled text by its rules, a shaped tool's
// drill with its tool, a mill path added anew). False when the layer refused.
bool RotateItem(CLayer& layer, CDbItem& item, CRotateRun& run, const TPt<int>& pivot);
// Every live item of the layer but part instances.
void RotateLayerItems(CLayer& layer, CRotateRun& run, const TPt<int>& pivot);

TPt<int> GetListCenter(const std::vector<CDbItem*>& items);
TPt<int> GetSelectGroupCenter(CLayerTable& design);

// The list about the pivot (Center mode: its centre) in one frame "Rotate Group", "Rotate Item"
// or "Rotate Window"; the part question first. The number turned, -1 when refused.
int RotateList(CLayerTable& design, const std::vector<CDbItem*>& items, TPt<int> pivot, bool group, bool popup);
// "No select group!" for an empty group.
int RotateSelectGroup(CLayerTable& design, const TPt<int>& pivot);
// Every layer in one frame "Rotate Design"; external nets after their question. False when refused.
bool RotateDesign(CLayerTable& design, const TPt<int>& pivot);
// The external-net layer and data in one frame "Rotate External Nets"; the undo stack is then
// cleared. False when refused or there is nothing to turn.
bool RotateExternalNets(CLayerTable& design, const TPt<int>& pivot);
// Center pivots of Rotate Design and Rotate External Nets.
TPt<int> DesignCentre(CLayerTable& design);
CLayer* ExternalNetLayer(CLayerTable& design);

constexpr const char* kRotateExternalNetsQuestion =
    "Rotating external nets can NOT be un-done!\nAll existing UNDO information will be lost!\n\nContinue?";
constexpr const char* kRotateDrilledTextQuestion =
    "Drilled text can only be horizontal or vertical, this rotation\nwill require that the drilled text be converted "
    "to drill hits.";
