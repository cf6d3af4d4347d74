// The new stencil shape dialog's preview: sample pads on one temporary layer (green) and the
// shape's replacement openings on another (red), painted through the view's layer drawing into
// any drawing port. The design's aperture list is saved when the preview is made and given back
// when it goes, so the sample and replacement apertures leave no trace.
#pragma once

#include <memory>
#include <string>

#include "core/TRct.h"

class CApertureList;
class CDrawPort;
class CLayer;
class CLayerTable;
class CNewStencilShapeDialog;

class CStencilShapePreview {
public:
    explicit CStencilShapePreview(CLayerTable& design);
    ~CStencilShapePreview();
    CStencilShapePreview(const CStencilShapePreview&) = delete;
    CStencilShapePreview& operator=(const CStencilShapePreview&) = delete;

    // The layers made again for the dialog's working shape and sample pad. A shape that cannot
    // replace the sample pad shows its message in a "Warning" box and draws no replacement.
    void Rebuild(const CNewStencilShapeDialog& dialog);
    CLayer* SampleLayer() const { return m_sample.get(); }
    CLayer* ReplacementLayer() const { return m_replacement.get(); }
    // Both layers' extents widened by a twentieth on each side.
    TRct<int> ViewWindow() const;
    // Paints both layers into the port; false when nothing was built.
    bool Paint(CDrawPort& dc, bool overlay) const;

private:
    CLayerTable& m_design;
    CApertureList* m_apertures = nullptr;
    std::unique_ptr<CLayer> m_sample, m_replacement;
};
