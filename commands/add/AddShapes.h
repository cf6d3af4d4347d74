// What the add commands share: the checks of the current D-code and tool, the rule that takes a
// command's next point, and the items the arc, circle and rectangle commands add.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"

class CLayer;

// The active layer of the current design; null without a design or a valid active layer.
CLayer* ActiveAddLayer();

// The macro keywords the add commands record their points under.
constexpr int kMacroKeywordAddFlash = 0x1000;
constexpr int kMacroKeywordAddDrill = 0x1001;
constexpr int kMacroKeywordAddDraw = 0x1002;
constexpr int kMacroKeywordAddPolyline = 0x1003;
constexpr int kMacroKeywordAddMillPath = 0x1004;
constexpr int kMacroKeywordAddRout = 0x1007;
constexpr int kMacroKeywordAddVertex = 0x1008;
constexpr int kMacroKeywordAddCircle = 0x1009;
constexpr int kMacroKeywordAddArc = 0x100A;
constexpr int kMacroKeywordAdd3PtArc = 0x100B;
constexpr int kMacroKeywordAddSlot = 0xB07B;

// A later point is taken only this long after the last one (none while a macro runs).
constexpr std::uint64_t kMinPointIntervalMs = 500;
std::uint64_t MinPointInterval();
// A point after the first: far enough in time from the last taken point and not equal to it.
bool IsNextPointTaken(std::uint64_t lastMs, std::uint64_t nowMs, const TPt<int>& last, const TPt<int>& point);

// True while a macro runs, or when the D-code is defined with a Round, Square or Rectangle
// aperture; else the warning "D%d is not a valid D-Code for draws.\nUse only Round/Square/Rect.".
bool CheckDrawDcode(int dcode);
// An NC active layer with current tool 0: the warning "Active tool is 0!\nPlease change before
// adding drill/mill data." and true.
bool IsActiveToolZero();
// Tool uses of CheckActiveTool.
constexpr int kToolUseDrill = 1;
constexpr int kToolUseMill = 2;
// Tool 0: the same warning (not while a macro runs) and false; else the layer's check that the
// tool exists and is of that use (or becomes Both when the user agrees).
bool CheckActiveTool(int use);

// The corner radius of the next rectangles (0 square); the rectangle command sets it back to 0
// when it ends.
void SetRectangleCornerRadius(int radius);
int GetRectangleCornerRadius();

// (x1, y1) lowest, (x2, y2) highest.
TRct<int> NormalizedRectangle(const TPt<int>& a, const TPt<int>& b);
// The corners the recorder gets: (x1,y1), (x1,y2), (x2,y2), (x2,y1), (x1,y1).
std::array<TPt<int>, 5> RecordedRectangleCorners(const TRct<int>& r);
constexpr const char* kRadiusTooLarge = "Rectangle corner radius too large for specified rectangle.";
// The rectangle of the corner radius in one undo frame ("Add Rectangle", "Add Rounded
// Rectangle"): on an NC layer a mill path of the tool, clockwise; else a closed polyline of the
// D-code from the lower-left corner, counter-clockwise. A radius too large for the rectangle is
// logged and nothing is added. False when nothing was added.
bool AddRectangleItems(CLayer& layer, const TRct<int>& r, int dcode, int tool);

// An arc of the D-code in one undo frame with the caption: the arc itself with "Interpolated
// Arcs" on, else draws from the start through every multiple of the arc segment angle to the
// end. False when an item could not be added.
bool AddArcToLayer(CLayer& layer, const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw,
                   int dcode, const std::string& caption);
// The arc from start through third to end: its centre (the circumcentre, put exactly on the
// chord's perpendicular bisector) and direction. False when two points coincide, the points lie
// on a line (|cross| at most 0.001 of the product of the chords' |dx|+|dy|) or the radius passes
// maxRadius (0: no limit).
bool ArcThroughThreePoints(const TPt<int>& start, const TPt<int>& end, const TPt<int>& third, double maxRadius,
                           TPt<int>& centre, bool& cw);
// The three-point arc of the D-code under "Add 3pt Arc"; points that give no arc give a draw from
// start to end.
bool FinishArc3Pt(CLayer& layer, const TPt<int>& start, const TPt<int>& end, const TPt<int>& third, int dcode,
                  double maxRadius);
// The quarter circle from a to b bulging towards p: radius |ab| / sqrt 2, under "Add 90 Degree Arc".
struct tagQUARTERARC {
    TPt<int> centre;
    bool cw = false;
};
tagQUARTERARC QuarterArc(const TPt<int>& a, const TPt<int>& b, const TPt<int>& p);
bool Add90DegreeArc(CLayer& layer, const TPt<int>& a, const TPt<int>& b, const TPt<int>& p, int dcode);
// The end of a centre arc: on the start's radius (truncated) at the direction of the given point.
TPt<int> CentreArcEnd(const TPt<int>& centre, const TPt<int>& start, const TPt<int>& given);

// How a circle on an NC layer is made.
struct tagNCCIRCLEKIND {
    bool drilled = true;
    bool clockwise = false;
    bool inside = true;
};
// A full circle about the centre through the point in one undo frame "Add Circle": on an NC layer
// a drilled or milled circle of the tool (after the tool-use check; the radius is the distance
// truncated), else a full-circle arc of the D-code from the point, counter-clockwise, or with
// "Interpolated Arcs" off draws around from the point back to it. False when nothing was added.
bool AddCircleItems(CLayer& layer, const TPt<int>& centre, const TPt<int>& point, int dcode, int tool,
                    const tagNCCIRCLEKIND& kind);

// The interior points of an arc broken at every step (thousandths of a degree) of its sweep; a
// full circle when start equals end.
std::vector<TPt<int>> ArcSegmentPoints(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw,
                                       int stepThousandths);

// The "^VCUT" text of the V-cut settings: "%d %.2lf %.2lf %x %x %x %x %x %x" (angle in thousandths
// of a degree, the angle tolerances in degrees, then web, web tolerances, offset and offset
// tolerances in database units, hexadecimal).
std::string FormatVCutProperty(const struct tagVCUT_PROPERTIES& vcut);
// A draw of the D-code from a to b carrying the V-cut flag (0x40000000) and the "^VCUT" property
// of the design's V-cut settings, in one undo frame "Add V-Cut". False when nothing was added.
bool AddVCut(CLayer& layer, const TPt<int>& a, const TPt<int>& b, int dcode);
