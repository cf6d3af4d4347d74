// Parts over the layers: the pads of a part's pins coloured by their kind (on screen), the pin-1,
// insertion-point and centroid marks, the part outline, the footprint's assembly and silkscreen
// outlines and markers, the reference designator and the pin numbers, each element switched on
// and coloured by the part display settings. The same drawing serves the view, the printed and
// exported pictures and the report's assembly pages and parts views.
#pragma once

#include "view/BlockDraw.h"

class CPartBlock;
class CLayer;
struct tagPARTSETTINGS;

// The part display's rows.
enum PartDisplayRow : int {
    PART_ROW_TOP_PADS = 0,
    PART_ROW_BOTTOM_PADS,
    PART_ROW_THD_PADS,
    PART_ROW_REFDES,
    PART_ROW_PIN1,
    PART_ROW_CENTROID,
    PART_ROW_INSERTION,
    PART_ROW_OUTLINE,
    PART_ROW_PIN_NUMBER,
    PART_ROW_ASSEMBLY_OUTLINE,
    PART_ROW_ASSEMBLY_MARKERS,
    PART_ROW_SILK_OUTLINE,
    PART_ROW_SILK_MARKERS,
};

// The colour of a part element on a layer: the part's device colour (source "Part"), the row's
// own colour (source "User": the mask or paste colour on such a layer for the pad rows), else the
// layer's; -1 when the source is "Part" and the part has no device colour.
int PartOptionColor(const tagPARTSETTINGS& settings, int row, const CLayer* layer, const CPartBlock* part);
// The pad row for a pad of the part on a layer, and its colour.
int PartPadRow(const CLayer* layer, const CPartBlock& part);
int PartPadOptionColor(const tagPARTSETTINGS& settings, const CLayer* layer, const CPartBlock& part);
// The layer whose colours a part takes: the first of the side's copper, paste and mask layers.
CLayer* PartColourLayer(const CPartBlock& part);

// The program's block drawing: parts in the part display, panel images by the view's panel
// drawing (their records are model's, their layers drawn as the view draws any layer).
class CPartDrawing final : public IBlockDrawing {
public:
    // A part puts nothing on a layer; a panel instance its image's mapped layers.
    void DrawBlockLayer(const CDbInstance& instance, CDrawPort& dc, int layer, const TPt<int>& offset, int colour,
                        const CTransform* t) override;
    // Colour 0 draws black; -1 the display settings' colours; another colour is the colour of
    // everything when printing (on screen the settings' colours again).
    void DrawPart(CBlock& part, CDrawPort& dc, const TPt<int>& offset, const CTransform& t, int colour) override;

private:
    // The view scale (pixels per unit) the pin labels were last fitted at.
    double m_labelScale = -1;
};
