// Extend and Trim of a V-cut draw: its ends moved out to the reference layer's nearest items (or
// to a layer's or the design's extents), or in to the reference crossings nearest to a click,
// with an overshoot at both ends. A V-cut is never made shorter than 1 mm.
#pragma once

#include <string>
#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"

class CDbItem;
class CLayer;
class CLayerTable;

constexpr int kVCutMinimumLength = 100000;
// A crossing within this distance of both ends of the cut line runs along the whole line.
constexpr int kVCutAlongTolerance = 99;

// Where an item of the reference layer meets a cut line: A and B, equal for one point.
struct tagVCUTCROSSING {
    TPt<int> a, b;
};

// The crossings of the layer's items (the V-cut itself left out) with the segment q1-q2.
std::vector<tagVCUTCROSSING> CollectVCutCrossings(CLayer& layer, const TPt<int>& q1, const TPt<int>& q2,
                                                   const CDbItem* vcut);

// The new ends with the overshoot, as one undo step under the caption; false with the warning
// when the V-cut would be shorter than 1 mm.
bool ApplyVCutEnds(CLayerTable& design, CDbItem& vcut, TPt<int> start, TPt<int> end, int overshoot,
                   const char* caption);

// Extend to the extents of the reference layer (a layer number that is no layer: the design's).
bool ExtendVCutToExtents(CLayerTable& design, CDbItem& vcut, int layer, int overshoot);
// Extend to the reference layer's nearest items; "Reference layer is not valid or is empty." for
// a layer that is none or holds nothing.
bool ExtendVCutToLayer(CLayerTable& design, CDbItem& vcut, int layer, int overshoot);
// Trim to the crossings nearest to the click on either side.
bool TrimVCutAt(CLayerTable& design, CDbItem& vcut, const TPt<int>& click, int layer, int overshoot);

// The layer the dialogs propose: the remembered one when it holds data, else the first Border
// layer, else the first layer with data; -1 when there is none.
int ProposedVCutReferenceLayer(CLayerTable& design, int remembered);

// "VCut Extend" and "VCut Trim" without their windows: the fields as texts.
class CVCutTrimExtendDlg {
public:
    CVCutTrimExtendDlg(CLayerTable& design, bool extend, int layer, int overshoot, bool toExtents, bool shiftOnly);

    const char* Caption() const { return m_extend ? "VCut Extend" : "VCut Trim"; }
    bool IsExtend() const { return m_extend; }
    std::string LayerText;      // "Reference Data Layer:", from 1
    std::string OvershootText;  // "Overshoot (+)/Undershoot(-):", display units
    bool ToExtents = false;     // Extend only
    bool ShiftOnly = false;     // "Display this dialog only if shift key is pressed."

    // The fields read back; the extents box's text follows the layer.
    void ReadFields();
    std::string ExtentsText() const;
    int Layer() const { return m_layer; }
    int Overshoot() const { return m_overshoot; }
    // The layer pick list's mask for the field.
    unsigned PickMask() const;
    // OK: false with the warning while no reference layer with data is given (Extend to extents
    // needs none).
    bool OnOK();

private:
    bool LayerHasData() const;
    CLayerTable& m_design;
    bool m_extend;
    int m_layer;
    int m_overshoot;
};
