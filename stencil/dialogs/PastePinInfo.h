// The Paste page's information about the paste of the selected pins (the two texts of the
// window's information box), the preview's pin pop-up menu on this page, the fixed paste-to-paste
// gap between two pins, and the justification offset computed from a wanted spacing. Headless;
// the two small windows are reached through a port.
#pragma once

#include <string>
#include <vector>

#include "core/StringTable.h"
#include "core/TPt.h"
#include "core/TRct.h"

class CDbItem;
class CFootPrint;
class CPasteShapePanel;
class CPin;

// The fixed-gap window (caption "Set New Fixed Gap" with "&Remove" for an existing gap, else "Set
// Fixed Gap") and "Compute Justification". Installed by the composition root; none: both cancel.
enum PasteGapAnswer : int { kGapCancel = 0, kGapOk = 1, kGapRemove = 2 };
class IPasteGapWindows {
public:
    virtual ~IPasteGapWindows() = default;
    // The gap in and out (database units).
    virtual int RunFixedGap(bool existing, int& gap) = 0;
    // The method (0 inner edges, 1 centres, 2 outer edges) and spacing in and out; false: Cancel.
    virtual bool RunComputeJustification(int& method, int& spacing) = 0;
};
void SetPasteGapWindows(IPasteGapWindows* windows);

// The gap a new fixed gap's window starts with (a session value, 50800 at first); it takes the
// current gap when an existing one is edited.
int& LastFixedGap();

// The stencil thickness of the measures: "Thickness" of "Paste Layer Report" unless the current
// device's (else its footprint's) step record for the working set names a step thickness of the
// design's table.
int PasteMeasureThickness(const CPasteShapePanel& panel);

// The first information text over the selected pins' paste flashes, and its parts.
std::string PasteInfoLine3(CPasteShapePanel& panel, const std::vector<CDbItem*>& pasteFlashes);
std::string PasteAreaText(CPasteShapePanel& panel);
std::string PasteDotSizeText(CPasteShapePanel& panel);
// The second: the first selected pin's measures, or why its paste cannot be built.
std::string PasteInfoLine4(CPasteShapePanel& panel);

// The preview's pin pop-up menu on the Paste page (the page base's own entries follow).
struct PastePinMenuEntry {
    int id = 0;  // 0 with an empty text: a separator; 0 with a text: a submenu
    std::string text;
    bool checked = false;
    int depth = 0;  // 1 inside a submenu
};
std::vector<PastePinMenuEntry> PastePinMenu(CFootPrint* footprint, const CPin* clicked, bool showStepAreas);

// "Set Fixed Paste to Paste Gap" (40013) in the set: the two pins from the selection and the
// clicked pin, the questions and the gap window. True when the footprint's fixed gaps changed.
bool SetPasteFixedGap(CFootPrint& footprint, STRID shapeSet, const CPin* clicked);

// h of a justification computation: 0 the distance of two rectangles of the first's size around
// the paste locations, 1 the distance of the locations (truncated), 2 the larger side of the
// rectangles' union.
int JustificationSpan(int method, const TPt<int>& size, const TPt<int>& first, const TPt<int>& second);
// The distance between two rectangles; 0 when they touch or overlap.
int PasteRectDistance(const TRct<int>& a, const TRct<int>& b);
// "Compute...": the edit shape's justification offset from the two selected pins. True when it
// was set.
bool ComputePasteJustification(CPasteShapePanel& panel);
