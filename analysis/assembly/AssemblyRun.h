// The device-spacing run: every enabled check of a set-up over its two part lists, each pair of
// parts measured pad to pad, pad to outline or outline to outline, into one error list.
#pragma once

#include <cstdint>
#include <string>

#include "core/TRct.h"

class CAACheck;
class CAASetup;
class CAnalysisErrorList;
class CLayerTable;
class CPartBlock;

// More checker x checkee pairs than this are not measured: the check stops with a log line.
constexpr int64_t kAAMaxPairs = int64_t(1) << 26;

// The least distance between two boxes; 0 when they overlap or touch.
int64_t RectangleGap(int ax1, int ay1, int ax2, int ay2, int bx1, int by1, int bx2, int by2);

// The union of the part's pads on both sides, by their sizes; empty without pads.
TRct<int> AAPinExtents(const CPartBlock& part);

// One pair test each; true when it added an error.
bool CheckPinToPin(CAnalysisErrorList& list, const CPartBlock& p1, const CPartBlock& p2, int spacing);
bool CheckPinToOutline(CAnalysisErrorList& list, const CPartBlock& p1, const CPartBlock& p2, int spacing);
bool CheckOutlineToOutline(CAnalysisErrorList& list, const CPartBlock& p1, const CPartBlock& p2, int spacing);

// One check by its type; "Validate" checks each listed part's pins against its placed footprint,
// the spacing as the tolerance, and stops once its own error count exceeds max errors.
void RunAssemblyCheck(const CAACheck& check, const CLayerTable& design, CAnalysisErrorList& list, int maxErrors);
// Every enabled check in order, stopping once the list holds more errors than max errors; the
// shared exceptions are reported as every long operation reports them.
void RunAssemblySetup(const CAASetup& setup, const CLayerTable& design, CAnalysisErrorList& list);

// The command's end: the list goes to the design's results when it holds an error (after the
// ignored ones are taken out), else it is deleted; the text logged and shown is returned.
std::string FinishAssemblyRun(CAnalysisErrorList* list);
