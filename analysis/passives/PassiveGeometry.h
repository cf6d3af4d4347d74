// Embedded passives beyond their links (layers/PassiveLinks.h): the automatic designator counter
// and the measures that the passive checks and fixes take of resistor flashes and termination
// bars. All take flash items; "aperture" is the flash's D-code aperture, its X and Y sizes are
// the aperture's width and height and its rotation is in thousandths of a degree.
#pragma once

#include <string>

#include "core/TPt.h"
#include "layers/PassiveLinks.h"

class CAnalysisError;
class CAperture;
class CDbItem;
class CLayerTable;

// ---- designators --------------------------------------------------------------------------------

// Adds one to the run's designator counter and returns its new value as text ("1" first).
std::string NewRefDes();
// The text NewRefDes would return; the counter stays.
std::string PeekNextRefDes();
// The counter set to the highest all-digit "EPRefDes" of the flagged flashes on the design's
// passive layers (0 without any). Designators with other characters, or beyond the int range,
// leave it alone. Runs on every view update.
void ResetRefDesCounter(const CLayerTable* design);

// The designator seam of the links, filled with NewRefDes (installed by the composition root).
class CPassiveDesignatorCounter : public IPassiveDesignators {
public:
    std::string NextFreeDesignator(CLayerTable* design) override;
};

// ---- geometry -----------------------------------------------------------------------------------

// Bar axis of a pair against an aperture: 0 none, 1 along the aperture's X axis, 2 along Y.
enum : int { kBarAxisNone = 0, kBarAxisX = 1, kBarAxisY = 2 };

// The item carries the embedded-passive flag.
bool IsPassiveFlagged(const CDbItem* item);
// The flash's aperture; null for anything but a flash with a defined D-code.
CAperture* PassiveFlashAperture(const CDbItem* item);
// A resistor flash's first and second bar, resolved by unique id; null when gone.
CDbItem* PassiveBar1(CDbItem* resistor);
CDbItem* PassiveBar2(CDbItem* resistor);

// The direction of (dx, dy) in thousandths of a degree, 0 to 359,999 (integer part).
int PassiveDirection(double dx, double dy);
// Degrees between the aperture's rotation and the direction from `from` to `to`, in 0 to 360.
double PassiveAngleToAperture(const CAperture& aperture, const TPt<int>& from, const TPt<int>& to);

// The axis of bar2 - bar1 against the aperture (within 5 degrees of it, inclusive).
int GetBarAxis(const CAperture* aperture, const CDbItem* bar1, const CDbItem* bar2);
// The same with the resistor's own bars; 0 when either does not resolve.
int GetBarAxis(CDbItem* resistor, const CAperture* aperture);
// The resistor flash's aperture size across or along the bar line (axis 1: Y or X size; axis 2:
// X or Y size); 0 for axis 0 or without aperture. The one-argument forms take the own bars.
int GetResistorSizeAcross(const CDbItem* resistor, const CDbItem* bar1, const CDbItem* bar2);
int GetResistorSizeAlong(const CDbItem* resistor, const CDbItem* bar1, const CDbItem* bar2);
int GetResistorSizeAcross(CDbItem* resistor);
int GetResistorSizeAlong(CDbItem* resistor);
// The direction from the item to the other lies within 45 degrees (exclusive) of the aperture's
// X axis.
bool IsAlongXAxis(const CDbItem* item, const CDbItem* other, const CAperture* aperture);
// The item's own size along or across the line to the other; 0 without aperture.
int GetSizeAlong(const CDbItem* item, const CDbItem* other);
int GetSizeAcross(const CDbItem* item, const CDbItem* other);
// The distance between the locations minus half the two sizes along the line; 0 when either
// has no aperture.
int GetFlashGap(const CDbItem* item, const CDbItem* other);
// The end points of the item's edge that faces the other (inner) or faces away (outer); false
// without aperture or when both share one location.
bool GetInnerEdge(const CDbItem* item, const CDbItem* other, TPt<int>& p1, TPt<int>& p2);
bool GetOuterEdge(const CDbItem* item, const CDbItem* other, TPt<int>& p1, TPt<int>& p2);

// The termination-bar extension repair: each bar takes a copy of its aperture grown by delta
// across the bar line (its X size when `along` is false, its Y size when true), found or added
// among the design's D-codes, in the error's own undo frame "EP TBar Extension Error Fix".
// 2 when a bar changed, else 0.
int ResizeTerminationBars(CAnalysisError* error, CDbItem* bar1, const CAperture* aperture1, bool along1,
                          CDbItem* bar2, const CAperture* aperture2, bool along2, int delta);
