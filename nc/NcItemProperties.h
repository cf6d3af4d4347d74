// The properties of NC items already in the design, as the property dialogs edit them, and the
// item changes that the property and mill path commands make: each replaces the item by a
// changed copy through its layer, inside the caller's undo frame.
#pragma once

#include "core/TPt.h"

class CDbItem;
class CDbMillCirc;
class CDbMillPath;
class CLayer;

// Depth control of the Sieb & Meyer dialects; -1 is "not set".
struct SiebMeyerItemData {
    bool pinlessRout = false;
    int h = -1;  // absolute traveling plane
    int k = -1;  // relative working plane
    int z = -1;  // absolute working plane
    bool operator==(const SiebMeyerItemData&) const = default;
};

struct NCDrillProperties {
    int tool = 0;
    bool plated = true;
    bool peckDrilled = false;
    SiebMeyerItemData siebMeyer;
};

struct NCMillCircleProperties {
    int tool = 0;
    bool plated = true;
    double feedRate = 0.0;  // database units per second, 0 the default
    bool cw = false;
    bool inside = false;
    SiebMeyerItemData siebMeyer;
};

struct NCMillPathProperties {
    int tool = 0;
    bool plated = true;
    int plungeLength = 0;
    int plungeAngle = 0;  // thousandths of a degree
    int overshoot = 0;
    double feedRate = 0.0;
    int compensation = 0;        // 0 none, 1 left, 2 right
    int compensationIndex = -1;  // -1 the tool number, else 1-99
    SiebMeyerItemData siebMeyer;
};

// Drill, slot, drilled circle, drilled text.
bool IsDrillKindItem(const CDbItem& item);

// The depth data of an item: only in a Sieb & Meyer dialect, else nothing set.
SiebMeyerItemData ReadSiebMeyerData(const CDbItem& item);
NCDrillProperties ReadDrillProperties(const CDbItem& item);
NCMillCircleProperties ReadMillCircleProperties(const CDbMillCirc& circle);
NCMillPathProperties ReadMillPathProperties(const CDbMillPath& path);

// False (nothing changed, no undo step) when the record equals the item.
bool ApplyDrillProperties(CDbItem* item, const NCDrillProperties& props);
bool ApplyMillCircleProperties(CDbItem* item, const NCMillCircleProperties& props);
// A changed side, index or tool has the result checked; a problem is reported to the user.
bool ApplyMillPathProperties(CDbItem* item, const NCMillPathProperties& props);

// A closed mill path cut twice; an open one stays as it is.
bool DoubleMillPath(CDbItem* item);
// The compensation made part of the path's geometry, the side set to none.
bool ApplyCompensation(CDbItem* item);
// The plunge moved to the point of the path nearest it (a vertex within the tolerance, else a
// new vertex on the first segment within it), in one undo frame "Change Mill Path Plunge".
// tolerance is the pick allowance beside the tool width. The replacing item or null.
CDbItem* ChangePlunge(CDbItem* item, const TPt<int>& point, int pickTolerance);
