#pragma once
// The program's list of fiducial records: one a fiducial flash of the outer copper, held by its
// unique id with its slot as a first guess (never a pointer a deletion can leave dangling), with
// whether it is shown highlighted. The navigator lists, shows and deletes fiducials through it.
#include <cstdint>
#include <vector>

#include "core/TRct.h"

class CDbFlash;
class CLayerTable;

class CFiducial {
public:
    int32_t uid = 0;
    int32_t slot = -1;
    bool top = true;
    bool shown = false;
    int highlight = -1;  // the slot of the highlight that draws it, -1 when none

    // The flash on its side's copper: the stored slot when it still holds it, else the layer's
    // item of that unique id; null when the layer or the item is gone.
    CDbFlash* GetFlash(CLayerTable& design) const;
};

// What showing needs of the view; installed by the program, none in tests of the list alone.
class IFiducialView {
public:
    virtual ~IFiducialView() = default;
    virtual bool FillsView(const TRct<int>& box) = 0;  // the box fills the view enough to be seen
    virtual void ZoomTo(const TRct<int>& box) = 0;
    virtual void Redraw() = 0;
    virtual void LayersShownChanged() = 0;  // the colour bar refreshed
};
void SetFiducialView(IFiducialView* view);  // null uninstalls

// The records in list order; they live until the list is rebuilt or the program ends.
const std::vector<CFiducial*>& FiducialRecords();
// Every record deleted (its highlight freed), then the fiducial flashes of the top copper, then of
// the bottom copper, in layer order.
void RebuildFiducialList(CLayerTable& design);
// The flash's record, appended when it has none.
CFiducial* FindOrAddFiducial(CLayerTable& design, CDbFlash& flash);

// Type: 1 board only, 2 part only, else both. Side: 1 top only, 2 bottom only, else both. The
// matching records appended to the result; the count of them shown with their layer visible. A
// record whose flash is gone never matches.
int FilterFiducials(CLayerTable& design, int type, int side, std::vector<CFiducial*>& result);
// The matching records are some and more than half of them are shown.
bool MostFiducialsShown(CLayerTable& design, int type, int side);
// Some matching and at most half shown: all shown; else all hidden. One redraw at the end.
void ToggleFiducials(CLayerTable& design, int type, int side);
// Shown with its highlight registered; a hidden copper layer made visible; with zoom the view goes
// to the flash grown on each side by five times its size unless it already fills the view.
void ShowFiducial(CLayerTable& design, CFiducial& record, bool zoom);
void HideFiducial(CFiducial& record, bool redraw);
// Both sides, one, or none as their copper layers are visible.
void ShowVisibleSideFiducials(CLayerTable& design);
// Every matching flash unmarked (its name removed) and its record deleted; the count.
int DeleteFiducials(CLayerTable& design, int type, int side);
bool IsBoardFiducial(CLayerTable& design, const CFiducial& record);
