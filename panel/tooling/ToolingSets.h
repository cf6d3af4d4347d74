// Panel tooling-hole and fiducial sets: holes and fiducials placed on a grid inside search areas
// measured from the corners of the Border layer, clear of the data on the checked layers. A run
// keeps what it placed before a failure and leaves the reason in the set's message text; all of
// one run's changes sit in one undo frame.
#pragma once

#include <string>
#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"

class CLayer;
class CLayerTable;

struct tagTOOLINGHOLESET {
    // Lengths in database units; -1 means not set.
    int toolSize = -1;
    int maskClearance = -1;
    int planeClearance = -1;
    int clearanceRadius = 0;  // tool size / 2 + plane clearance
    int width = -1;
    int height = -1;
    int grid = -1;
    bool lowerLeft = true, lowerRight = true, upperLeft = true, upperRight = true;
    bool atOrigin = false;
    int centreSize = -1;  // unset: the tool size
    int centreWidth = -1;  // unset: a centre hole between every two adjacent corners
    int messageVariable = -1;
    std::string message;
    int holeTool = -1;
    int centreTool = -1;

    void Reset();
    void SetToolSize(int size);
    void SetClearance(int clearance);  // mask and plane alike
    void SetMaskClearance(int clearance) { maskClearance = clearance; }
    void SetPlaneClearance(int clearance);
    // Names every missing value in the message text; an unset centre size becomes the tool size.
    bool Validate();
    int CornerCount() const { return lowerLeft + lowerRight + upperLeft + upperRight; }
};

struct tagFIDUCIALSET {
    int size = 250000;  // 2.5 mm
    int clearance = 400000;  // 4 mm
    int minClearance = 200000;  // 2 mm
    int hMin = -1, hMax = -1, vMin = -1, vMax = -1;
    int grid = -1;
    bool constrain = false;
    bool lowerLeft = true, lowerRight = true, upperLeft = true, upperRight = true;
    int messageVariable = -1;
    std::string message;
    std::vector<int> maskShapes, maskSizes, elecShapes, elecSizes;
    std::vector<int> maskDcodes, elecDcodes;
    bool sizeGiven = false;
    bool dcodesMade = false;

    void Reset();
    void SetSize(int s);
    // The two offsets in either order: the smaller becomes the minimum.
    void SetHorizontalRange(int a, int b);
    void SetVerticalRange(int a, int b);
    // Appends shapes or sizes of the mask or the electrical list; false with the macro's text in
    // error for a shape a fiducial cannot take or a size below 1 unit (nothing appended then).
    bool AddShapes(bool mask, const std::vector<int>& shapes, std::string& error);
    bool AddSizes(bool mask, const std::vector<int>& sizes, std::string& error);
    bool Validate();
};

// Round, Square, Octagon, Donut, Hexagon and Butterfly.
bool IsFiducialShape(int shape);

// The module-wide records the macro blocks fill (session values).
tagTOOLINGHOLESET& ToolingHoleSet();
tagFIDUCIALSET& FiducialSet();

// Every layer with data (the work layer too) whose type is none of Plane Neg, Plane Pos,
// Drawing, Insulator, Passive Sub, Passive Add and External Net.
void BuildClearanceLayers(CLayerTable& design, std::vector<CLayer*>& out);
// True when no item of the layers comes nearer the point than the radius: edge distance, or on
// a V-Score layer the distance to the item's centre line.
bool CheckClearanceAtPoint(CLayerTable& design, const TPt<int>& point, int radius, const std::vector<CLayer*>& layers);
// True when no item of the layers touches the rectangle grown by the radius.
bool CheckClearanceAroundRect(CLayerTable& design, const TRct<int>& rect, int radius,
                              const std::vector<CLayer*>& layers);

// The whole set on the design's active NC layer; true when every hole was placed.
bool PlaceToolingHoleSet(CLayerTable& design, tagTOOLINGHOLESET& set);
// The number of fiducials placed.
int PlaceFiducialSet(CLayerTable& design, tagFIDUCIALSET& set);
