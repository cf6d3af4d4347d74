// The repairs of the embedded-passive errors (alignment, overlap, over-etch, bar extension and bar
// width): each records its changes in the error's own undo frame. The analysis reaches them
// through its fix port (analysis/EPFix.h), which the composition root installs with these.
#pragma once

#include <memory>

#include "analysis/EPFix.h"
#include "core/TPt.h"

class CAperture;
class CDbItem;

// The run's settings of the fixes (session values, not saved).
struct tagEPFIXSETTINGS {
    int clearance = 12700;  // copper clearance of the bar tests, 0.005 inch
    bool clearanceSkip = false;  // "Display this dialog only if shift key is pressed." of each question
    int widthMode = 1;  // 1 Uniformly, 2 Inside, 3 Outside
    bool widthModeSkip = false;
    bool violationSkip = false;
    bool tooSmallSkip = false;
};
tagEPFIXSETTINGS& PassiveFixSettings();

class CPassiveFixes : public IEPFix {
public:
    // The repair under the standard catch: a failure is reported, what was changed taken back and
    // the error's state kept.
    int Fix(CEPError& error) override;
    void FixUndone(CEPError& error) override;

private:
    int FixNow(CEPError& error);
};
CPassiveFixes& PassiveFixes();

// The clearance question; false when cancelled.
bool AskCopperClearance(int& clearance);
// The width fix's mode question: 1 Uniformly, 2 Inside, 3 Outside, 0 cancelled.
int AskBarWidthFixMode();

// Whether the bar, its aperture grown by delta across its bar line (along the line for the moved
// form, which also puts the bar at a new place), keeps the clearance to the other copper of its
// layer (items of its own net not counted). Measured on a copy: the bar and the aperture list stay
// as they are whatever the answer.
bool TestBarClearance(CDbItem* bar, const CAperture& aperture, int delta, bool along, int clearance);
bool TestMovedBarClearance(CDbItem* bar, const CAperture& aperture, int delta, bool along, const TPt<int>& at,
                           int clearance);

// A new aperture of the given sizes from a resistor's or bar's: a square becomes a rectangle with
// its rotation and no corner rounding, anything else a copy with the sizes set.
std::unique_ptr<CAperture> MakeResizedAperture(const CAperture& aperture, int xSize, int ySize);
// The same with delta added to the X size (growX) or to the Y size.
std::unique_ptr<CAperture> MakeGrownAperture(const CAperture& aperture, int delta, bool growX);
