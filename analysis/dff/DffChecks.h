// The fabrication (DFF) checks: the runs of check types 78-90 and what they share, the layer
// polygon cache and the frame of the polygon checks (acid traps, slivers, pin holes).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"

class CAnalysisCheck;
class CAnalysisSetup;
class CAnalysisPass;
class CZandroPolyList;

// Item store slot flag of text items: the acid-trap and copper-sliver checks leave them out.
constexpr uint32_t kDffTextExclusion = 0x800;

// A copy of the layer's polygons for a check (the caller owns it). The layer is converted once per
// run and exclusion mask: with the setup's window option its window-selected items (the window is
// given out and useWindow set), else all; the select group left out with the ignore option.
std::unique_ptr<CZandroPolyList> GetLayerPolys(CAnalysisSetup& setup, int layerNumber, TRct<int>& window,
                                               bool& useWindow, uint32_t exclusion);
// Deletes every cached list (a run's end, a failed check, the single-check macro commands).
void ClearLayerPolyCache();

// The shapes that closing each polygon's outline by the half size adds and that pass the
// polygon library's acid-trap test at the angle (degrees); the list is not changed.
std::unique_ptr<CZandroPolyList> FindAcidTraps(const CZandroPolyList& polygons, int halfSize, double angleDegrees);

// The layer's flash, draw, arc, polygon or text item nearest to the point (within 100 units of
// it, grown by the items' sizes), the excluded one left out; null when none.
class CDbItem;
class CLayer;
CDbItem* FindNearestItem(CLayer& layer, const TPt<int>& point, const CDbItem* excluded);
// Copper pieces of the copper layer exposed together in one opening of the mask layer and at most
// the distance apart (openings grown by the tolerance) become solder-bridge errors of the setup's
// current pass, up to its error cap.
bool CheckSolderBridges(CAnalysisSetup& setup, int maskLayer, int copperLayer, int maxDistance, int tolerance);

// The layer's items of SMT D-codes (in the setup's window with its window option, else in the
// layer's extents; the select group left out with its ignore option); true for two or more.
bool GetSMDPads(CAnalysisSetup* setup, int layerNumber, std::vector<CDbItem*>& out);
// The smallest centre-to-centre distance of two SMT pads of the layer (INT_MAX without a pair);
// false with fewer than two pads.
bool MeasureSMTPitch(int layerNumber, int& pitch);

// Runs one DFF check of the setup's current pass on a layer (-1 for the mask sliver checks, which
// find their mask layer themselves): the check's errors are appended to the pass; false when the
// check failed and the run must end (the failure reported, the polygon cache cleared).
bool RunDffCheck(CAnalysisSetup& setup, CAnalysisCheck& check, int layerNumber);

// Registers the runs of the DFF check types with the analysis (the composition root calls it; the
// runs work on the design's analysis setup).
void RegisterDffCheckRuns();
// Clears the polygon cache when an analysis run ends (added by the composition root).
class IAnalysisRunEndListener;
IAnalysisRunEndListener& DffRunEndListener();
