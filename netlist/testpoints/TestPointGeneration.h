// Test-point generation: probe points on the pads of the Top and Bottom copper layers, on every
// pad or only where a net ends, placed on each active side's test layer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/TPt.h"

class CApertureList;
class CDbItem;
class CDrillData;
class CLayer;
class CLayerTable;
class CSortedLayerItems;
class CZandroPolyList;
struct TestSideSettings;

// End states of a pad.
enum TestPointState { TP_END = 0, TP_MIDDLE = 1, TP_ISOLATED = 2, TP_NEVER = 3 };

// One pad of a copper layer during a run.
struct CTestPt {
    TPt<int> position;
    CDbItem* pad = nullptr;  // null when the record is no flash
    int state = TP_NEVER;
    CTestPt* partner = nullptr;
    bool placed = false;
    int size = 25400;
};
using TestPtList = std::vector<std::unique_ptr<CTestPt>>;

// Every used D-code without a probe code gets code 1 (the whole map rebuilt when empty).
void AddProbeCodes(CApertureList& apertures);

struct CPadRec;
struct tagAPINFO;
// Per pad record of the index: how many items of its own net touch it on the layer. A touching
// pair of pads counts once for each of the two. With ends only each count above one is refined.
// Each pad and draw passes an abort check and a step of a progress bar with the caption.
std::vector<int> CountConnections(CSortedLayerItems& index, CApertureList& apertures, bool endsOnly,
                                  const std::string& caption = {});
// With the items that touch the pad: a count above one becomes one when the pad is no
// pass-through (two traces doubling back or side by side, a stub ending in the pad, three traces
// meeting beside it, or the pad joining no pieces of copper). The list is emptied.
void RefineEndPoint(const CPadRec& pad, std::vector<CDbItem*>& list, int& count, const tagAPINFO* info);
// The end state of a record with its count (moire pads, the test-point symbols, never tested).
int GetEndState(int dcode, int count, const tagAPINFO* table);

// The candidates of a side from its copper layer; false (with the reason shown) when the layer is
// missing, empty or has no pads.
bool FindCandidates(CLayerTable& table, const TestSideSettings& side, TestPtList& out);
// Links the top and bottom candidates of one plated through-hole: through the thru-hole drill
// layer and the drill sets spanning Top and Bottom, else by position.
void PairTestPoints(CLayerTable& table, TestPtList& top, TestPtList& bottom);
// Whether the placement rule tests this candidate under the options.
bool ShouldPlace(const CTestPt& candidate, unsigned options);
// The probe point and size on a pad: in the pad less its drill, within the mask openings when
// there are mask polygons; false when no area is left.
bool ComputeTestPointPosition(CDbItem* pad, const CZandroPolyList* mask, CDrillData* drills, TPt<int>& at, int& size);
// The probe point and size of each pad outside a run: within the side's mask openings when it
// uses its mask (none when that mask has no openings), off the pad's drill unless the design has
// a valid MCM/LTCC layer set; false where no area is left.
std::vector<bool> FindProbeLocations(CLayerTable& table, const TestSideSettings& side,
                                     const std::vector<CDbItem*>& pads, std::vector<TPt<int>>& at,
                                     std::vector<int>& size);
// Of touching pads of one net, only the larger keeps its test point; the number deleted.
int RemoveRedundantTestPoints(CLayer& testLayer);
// Places the candidates' test points on the side's test layer, each candidate after an abort check
// and with a progress step; the number placed (before a failure, what was placed till then).
// userAbort is set when the user confirmed an abort.
int GenerateOnLayer(CLayerTable& table, const TestSideSettings& side, CLayer& testLayer, TestPtList& candidates,
                    bool* userAbort = nullptr);

// The run (command 2630 and the macro keyword); the number of test points generated, or -1 when
// it stopped before placing any.
int GenerateTestPoints(CLayerTable& table);
