// The automatic drawn-pad conversion: the openings of a mask or paste layer are check areas; the
// drawn items inside each, first on the copper layer of the same side and then on the control
// layer itself, become one aperture, and every occurrence of that drawn pad on the conversion
// layers is replaced by a flash of it.
#pragma once

#include <memory>
#include <vector>

#include "core/TRct.h"

class CAnalysisErrorList;
class CDbItem;
class CLayer;
class CLayerTable;
class CZandroPoly;
class CZandroPolyList;
struct tagAUTODPC;

// The copies of the control layer's openings inside the window that may be check areas: voids no
// larger than the tolerance removed (a larger one drops the polygon), boxes within the maximum
// sizes; largest box area first. Null when no polygon list could be made.
std::unique_ptr<CZandroPolyList> MakeAutoDrawCheckAreas(CLayer& control, const TRct<int>& window,
                                                        const tagAUTODPC& settings);

// The items of a check area on the layer that may be a drawn pad; empty when there are none
// (a "D2F No Data" error then goes to the list, blaming the control layer) or when they are
// already one flash, or lie under one large flash.
std::vector<CDbItem*> GatherAutoDrawItems(CLayer& layer, const CZandroPoly& area, const CLayer& control,
                                          int tolerance, CAnalysisErrorList& errors);

// The D-code the gathered items paint, -1 when none could be made; area is the check area's
// bounding-box area.
int MakeAutoDrawDcode(CLayer& layer, std::vector<CDbItem*> items, double area, int tolerance);

// Removes every item whose extents leave the items' outline shrunk past its narrow parts;
// true when something was removed.
bool TrimAutoDrawOutliers(std::vector<CDbItem*>& items, int tolerance);

// Replaces the items of the layer by one flash of a custom aperture of their outline (one
// polygon required); an existing custom definition of the outline within the tolerance is used.
bool ReplaceItemsWithCustomFlash(CLayer& layer, const std::vector<CDbItem*>& items, int tolerance);

// The command's run over the window on the design's settings: nothing without a valid control
// layer and conversion layers; one undo frame "Automatic Drawn Pad Conversion"; errors found go to
// the analysis results when the user agrees (always while a macro runs). Returns the pads
// converted.
int AutoDrawToFlash(CLayerTable& design, const TRct<int>& window);

// One run over the window: returns the number of pads converted; the errors found are appended
// to the list (named "Auto Draw Conversion Errors" by the caller). The environment's drawn-pad
// settings are left as they were. A user abort propagates after what was converted is kept.
class CAutoDrawToFlash {
public:
    CAutoDrawToFlash(CLayerTable& design, const tagAUTODPC& settings, CAnalysisErrorList& errors);
    ~CAutoDrawToFlash();
    CAutoDrawToFlash(const CAutoDrawToFlash&) = delete;
    CAutoDrawToFlash& operator=(const CAutoDrawToFlash&) = delete;
    // The check areas of the window: their count, -1 when no polygon list could be made.
    int MakeCheckAreas(const TRct<int>& window);
    // The copper layer's pass (when the control layer has one), then the control layer's.
    int RunPasses();
    // Both; 0 without check areas.
    int Run(const TRct<int>& window);
    // One pass over a layer with the shrink applied to each area first.
    int Pass(CLayer& layer, int shrink);
    // The copper layer of the control layer's side; null for others.
    CLayer* CopperLayer() const;
    int Converted() const { return m_converted; }

private:
    int ConvertPattern(const std::vector<CDbItem*>& items, int dcode);
    CLayerTable& m_design;
    const tagAUTODPC& m_settings;
    CAnalysisErrorList& m_errors;
    CLayer* m_control = nullptr;
    std::unique_ptr<CZandroPolyList> m_areas;
    int m_total = 0;
    int m_counter = 0;
    int m_converted = 0;
};
