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

// A thermal flash's aperture: of shape Thermal or of the thermal kind.
class CAperture;
class CZandroPoly;
bool IsThermalAperture(const CAperture* aperture);
// The test regions of a thermal's spokes for the clearance fraction at the origin: per spoke the
// part of the air gap that a tie of that fraction of the spoke width crosses; none for an aperture
// without spokes.
std::vector<std::unique_ptr<CZandroPoly>> ThermalSpokeRegions(const CAperture& aperture, double fraction);
// The impingement setting as a percentage (a value of 100 or more, or below 0, is 25), written
// back.
int GetImpingementArea();
// Whether the thermal flash is starved: its spokes blocked (covered by more than the impingement
// fraction by the layer's other items) leave none of the minimum clear (0: any blocked spoke
// starves it); the clear spokes out. The aperture, when given, stands for the flash's own.
bool IsStarvedThermal(CLayer& layer, CDbItem& flash, double fraction, int minSpokes, int& clearSpokes,
                      const CAperture* aperture, double impingement, bool ignoreSelectGroup);

// The plane's thermals that the over-etch cuts off from the copper they shared become
// isolated-thermal errors of the setup's current pass, each with the nearest thermal it should
// reach, up to the error cap.
bool FindIsolatedThermals(CAnalysisSetup& setup, int layerNumber, int overEtch);

// The registration of the layer's flashes on the drill hits of the setup's current pass's drill
// layer: one error of the pass when the best translation is longer (|dx| + |dy|) than the tolerance
// or lays less than 95 % of the points on each other. A user abort ends it with no error (aborted
// set, false answered).
bool CheckLayerRegistration(CAnalysisSetup& setup, int layerNumber, int tolerance, bool& aborted);

// The SMD-to-thru-hole spacing check of the macro command: the pads of the surface-mount parts of
// the wanted sides against the pads of the through-hole parts (by the part catalogue) on the same
// outer layer; each SMD part nearer than the spacing to a through-hole part gives one error of a
// new error list "SMD ThruHole Spacing Errors" of the design's results. The number of errors; -1
// without a through-hole part, -2 without an SMD part. Pins without a pad are logged once a part.
int SMDThruHoleSpacingCheck(bool top, bool bottom, int minSpacing);

// Runs one DFF check of the setup's current pass on a layer (-1 for the mask sliver checks, which
// find their mask layer themselves): the check's errors are appended to the pass; false when the
// check failed and the run must end (the failure reported, the polygon cache cleared).
bool RunDffCheck(CAnalysisSetup& setup, CAnalysisCheck& check, int layerNumber);

// One check on its own (the single-check macro commands): the layer polygon cache is cleared
// before and after it, whatever happens; RunDffCheck's answer.
bool RunSingleDffCheck(CAnalysisSetup& setup, CAnalysisCheck& check, int layerNumber);

// Registers the runs of the DFF check types with the analysis (the composition root calls it; the
// runs work on the design's analysis setup).
void RegisterDffCheckRuns();
// Clears the polygon cache when an analysis run ends (added by the composition root).
class IAnalysisRunEndListener;
IAnalysisRunEndListener& DffRunEndListener();
