// Add Polygon Void: a hole cut into a filled polygon item, shaped as a circle, a rectangle, the
// current D-code's aperture or an outline drawn with lines and arcs. The polygon stays selected
// across voids (the largest piece of each result), so several voids can be cut one after another.
#pragma once

#include <cstdint>
#include <string>

#include "commands/add/ChainSteps.h"
#include "core/TPt.h"
#include "geom/Polygon.h"

class CDbItem;
class CZandroPolyList;

constexpr int kCmdAddPolygonVoid = 1658;

enum VoidShape : int {
    kVoidCircle = 0,
    kVoidRectangle = 1,
    kVoidFlash = 2,
    kVoidDrawn = 3,
};

// The state of one run (session value); BeginAddVoidState empties it.
struct tagADDVOID {
    CDbItem* selected = nullptr;  // the filled polygon that receives the voids
    int step = 0;  // 0 nothing, 1 one point, 2 the second point of a three-point arc taken
    TPt<int> anchor{0, 0};
    TPt<int> second{0, 0};
    CPolygon drawn;  // the drawn void so far
    bool arc = false;
    bool tangent = false;
    tagTANGENTREF ref;
    bool tookPoint = false;
    std::uint64_t lastMs = 0;  // when the last point was taken
    int failedPicks = 0;
    bool shiftHeld = false;  // with the event being handled: the confirmation asks again
    bool snapSaved = false;
    int savedSnap = 0;
};
tagADDVOID& AddVoidState();
// The shape chosen last (circle at program start), the prompts-disabled switch, and the
// confirmation's remembered answer: session values that outlive a run.
int& AddVoidShape();
bool& AddVoidPromptsDisabled();
bool& AddVoidRememberedAnswer();

// No polygon, step 0, the drawn void emptied (the shape and modes stay).
void BeginAddVoidState();
// The prompt line's text for the state.
std::string AddVoidPrompt();

// The item found at a pick: a filled polygon becomes the selected polygon (true); a polygon
// without fill clears the selection; anything else leaves it (false).
bool TakeVoidPick(CDbItem* found);
// A pick that found no polygon: unless prompts are disabled or a macro runs, the fourth miss in a
// row shows "Only polygons may be selected." and the count starts again.
void CountFailedVoidPick();

// A point of the void's shape: refused sooner than the minimum interval after the last or on the
// anchor. Circle and rectangle take two points, flash one, the drawn void one per corner (it
// closes on its first corner). True when the point was taken.
bool AddVoidPoint(const TPt<int>& point, std::uint64_t nowMs);
// End in drawn mode with corners: the first corner taken as the next point.
bool CloseDrawnVoidByKey(std::uint64_t nowMs);
// The mode keys 9, A, C, D, F, R and T (upper or lower case); the cursor is the 90-degree arc's
// bulge side. True when the key was one of them.
bool AddVoidKey(int key, const TPt<int>& cursor);
// Cancel: one step back; false at step 0, where the command ends.
bool StepBackVoid();

// The voids; each asks (ConfirmAddVoid) and replaces the selected polygon by the pieces of the
// result in one undo frame "Add Polygon Void". True when the polygon was replaced.
bool MakeCircleVoid(const TPt<int>& centre, const TPt<int>& edge);
bool MakeRectangleVoid(const TPt<int>& a, const TPt<int>& b);
bool SubtractVoidPolygon(const CPolygon& hole);
bool SubtractFlashVoid(const TPt<int>& point);
// The drawn void closed and filled: a degenerate one gives "Drawn void is degenerate, add
// aborted."; the drawn void is emptied, step 0.
bool CloseDrawnVoid();
// True with prompts disabled, while a macro runs, or when the remembered answer is set and Shift
// is up; else the box "Add void?" with its check box, whose state is remembered.
bool ConfirmAddVoid();
