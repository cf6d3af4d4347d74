// Scale: the items of a window or of whole layers multiplied by an x and a y factor about the
// origin, then moved by an x and a y offset. Apertures stay; items keep their D-codes. The macro
// path scales every item of one layer or of every shown layer at once.
#pragma once

#include <string>
#include <vector>

#include "core/TPt.h"

class CDbItem;
class CLayer;
class CLayerTable;

constexpr int kCmdEditScale = 1580;

// The "Scale and/or Offset Layers" dialog's model (resource 5135).
class CScaleDialog {
public:
    // From the settings: factors of 0 shown as 1 ("%.6lf"), offsets in display units, a layer
    // that is no layer choice becomes the active layer.
    void Open();
    // A field left: 0 factor X, 1 factor Y, 2 offset X, 3 offset Y; rewritten as it will be taken.
    void FieldLeft(int field);
    // OK: every field read and stored with the layer.
    void Accept();
    // The HPGL reader's scale and offset take the dialog's (Ctrl+Y without a design).
    void ApplyToHpglImport() const;

    std::string factorX, factorY, offsetX, offsetY;
    int layer = -1;
};

// What one run does: a factor of 0 or less is 1; scaling when a factor is not 1, moving when an
// offset is not 0.
struct tagSCALEWORK {
    double sx = 1.0, sy = 1.0;
    TPt<int> offset{0, 0};
    bool scale = false;
    bool move = false;
    bool shiftHeld = false;
};
// From the settings (which take the corrected factors); false after "Scale and offsets are both
// zero, nothing to do." (a warning, silent while a macro runs) when there is nothing to do.
bool TakeScaleWork(tagSCALEWORK& work);

// The item scaled and moved stays within the 32-bit range.
bool FitsScaled(const CDbItem& item, const tagSCALEWORK& work);
// One item of the layer in the open frame; an item that would leave the range is refused and
// logged. False when refused.
bool ScaleItem(CLayer& layer, CDbItem& item, const tagSCALEWORK& work);
// The list in one frame with the caption; the number changed, -1 when there was nothing to do.
int ScaleList(CLayerTable& design, const std::vector<CDbItem*>& items, const char* caption, bool shiftHeld = false);
// The macro path: every live item of the settings' layer (or of every shown layer for -1), all
// in one frame "Scale Layers"; false when there was nothing to do.
bool ScaleLayers(CLayerTable& design);

constexpr const char* kScaleNothingToDo = "Scale and offsets are both zero, nothing to do.";
constexpr const char* kScaleDrilledTextQuestion = "Drilled text can only be scaled by converting it to drill hits.";
