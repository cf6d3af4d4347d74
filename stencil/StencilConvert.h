#pragma once
// Stencil conversion: pads that match a template pad are replaced by openings built from a
// stencil shape. This holds the single-pad part of the engine (a template of one flash, its
// matches on the template's layer, also turned by quarter turns); pairs of pads come later.
#include <cstdint>
#include <memory>

#include "fab/DrawToFlash.h"

class CAnalysisErrorList;
class CAperture;
class CDbItem;
class CLayer;
class CLayerTable;
class CStencilShape;
struct tagDPC;

// The aperture shapes quick conversion accepts: round, square, rectangle, oblong, bullet, ellipse
// and custom. Null is refused.
bool IsQuickConvertible(const CAperture* ap);

// Width (X size), height (Y size) and rotation of the aperture in its unrotated frame. When the
// height is smaller than the width they are exchanged and 90 degrees added, except for a bullet
// and for a custom aperture while the kind is 6, 15 or 20; the rotation is then brought into
// 0-359 degrees and rounded to whole degrees.
void GetStencilTargetSize(const CAperture& ap, std::int32_t kind, int& width, int& height, int& rotation);

// The information list "Stencil Conversion Information" (a session value), made with its start
// time when there is none.
CAnalysisErrorList& GetStencilInfoList();
// With entries the list is renamed (a null name keeps its own), stamped with its end time and
// handed to the design's analysis results; without entries it is deleted. It is forgotten either
// way; true when it was handed on.
bool FinishStencilInfoList(const char* name);
// Whether a list is being filled (for tests and the command's end).
bool HasStencilInfoList();

// The pattern finder with the stencil replacement: every matched flash becomes a flash of the
// opening the shape builds for its own aperture, on the target layer.
class CHomePlate : public CDrawToFlash {
public:
    CHomePlate(CLayerTable& design, const tagDPC& settings, int shapeIndex, CStencilShape& shape, bool deleteSource);
    ~CHomePlate() override;

    // target: a layer number of the design, or -1 for the source layer.
    void SetTarget(int target);
    int ReplaceMatches() override;

    // The first conversion, for the information entry: the replaced item (a copy) and the D-code.
    const CDbItem* FirstReplaced() const { return m_firstItem.get(); }
    int FirstDCode() const { return m_firstDCode; }
    CLayer* TargetLayer() const { return m_target; }
    int ShapeIndex() const { return m_shapeIndex; }

private:
    int m_shapeIndex = -1;
    CStencilShape& m_shape;
    bool m_deleteSource = false;
    CLayer* m_target = nullptr;
    int m_firstDCode = -1;
    std::unique_ptr<CDbItem> m_firstItem;
};

// Replaces the pads that match the template of the environment's drawn-pad record (its pattern
// layer and layer to convert) with openings of the shape. Asks "%d matching pads found.\nReplace?"
// unless the automatic conversion (command 2327) runs or a macro runs; the replacement is one undo
// step "Stencil Conversion". With a list, one information entry per run. Returns the number of pads
// found and replaced (0 when refused, cancelled or nothing matched).
int ConvertWithStencilShape(CLayerTable& design, int targetLayer, int shapeIndex, CStencilShape& shape,
                            CAnalysisErrorList* info, bool skipSelectGroup, bool deleteSource, bool skipPartPads);

// The entry quick conversion and the paste checks call: destination layer (-1: the source),
// the shape index (-1: not from a list), the shape, the information list or none, whether the
// select group is passed over, the delete choice and whether pads of parts are passed over.
int StencilConvertFlashes(CLayerTable& design, int destinationLayer, int shapeIndex, CStencilShape& shape,
                          CAnalysisErrorList* info, int skipSelectGroup, bool deleteOriginal, int skipPartPads);

// Puts one flash as the template into the drawn-pad record: a scratch layer with its copy, the
// pattern extents and its layer as the layer to convert.
void SetStencilTemplateFlash(CLayerTable& design, tagDPC& settings, const CDbItem& flash);
