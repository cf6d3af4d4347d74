/*
 * Builds a picture of a stencil shape applied to sample pads, using real apertures and two
 * temporary layers. The constructor backs up the aperture list, Rebuild adds apertures to it and
 * places flashes, Paint draws them in the window ViewWindow computes, and the destructor restores
 * the list. Small scope objects switch global settings for undo, busy state and extents, and put
 * undo and extents back on every exit path.
 */
#include "stencil/dialogs/StencilShapePreview.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/StatusServices.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/GerberItems.h"
#include "model/UndoRecorder.h"
#include "platform/UiPort.h"
#include "stencil/NewStencilShapeDialog.h"
#include "stencil/StencilShape.h"
#include "stencil/dialogs/FootPrintPreview.h"

namespace {

// Undo recording off and the busy light on while the layers are made.
class CPreviewBuildScope {
public:
    CPreviewBuildScope() : m_undo(UndoRecorder().SetUndoRecording(false)) { SetBusy(true, false); }
    ~CPreviewBuildScope()
    {
        SetBusy(false, false);
        UndoRecorder().SetUndoRecording(m_undo);
    }
    CPreviewBuildScope(const CPreviewBuildScope&) = delete;
    CPreviewBuildScope& operator=(const CPreviewBuildScope&) = delete;

private:
    bool m_undo;
};

void ResetPreviewLayer(std::unique_ptr<CLayer>& layer, CLayerTable& design, const char* colour)
{
    // An existing layer is emptied and reused, so pointers handed out earlier stay valid across
    // rebuilds.
    if (!layer)
        layer = std::make_unique<CLayer>(LF_TEMPORARY, &design, -1);
    else
        layer->Clear(false);
    layer->Init(false);
    layer->Visibility = 0;
    const int c = ColorIndexFromName(colour);
    layer->FlashColor = layer->DrawColor = static_cast<uint32_t>(c);
}

// Flashes measured by their apertures while the preview's extents are taken.
class CShapePreviewTrueSizes {
public:
    CShapePreviewTrueSizes() : m_was(GetTrueSizeExtents()) { SetTrueSizeExtents(true); }
    ~CShapePreviewTrueSizes() { SetTrueSizeExtents(m_was); }
    CShapePreviewTrueSizes(const CShapePreviewTrueSizes&) = delete;
    CShapePreviewTrueSizes& operator=(const CShapePreviewTrueSizes&) = delete;

private:
    bool m_was;
};

// The replacement's height as placed: its Y size, or its X size when it lies turned a quarter.
int PlacedHeight(const CAperture& ap)
{
    // Rotation is in thousandths of a degree, and the remainder by 180 treats opposite turns
    // alike: 270000 becomes 270, then 90, so the width is used. At exactly 45 degrees the distance
    // is 45, above 44.999, and the height is kept.
    const double turn = std::fmod(std::fabs(ap.GetRotation() / 1000.0), 180.0);
    return std::fabs(turn - 90.0) <= 44.999 ? ap.GetWidth() : ap.GetHeight();
}

}  // namespace

CStencilShapePreview::CStencilShapePreview(CLayerTable& design) : m_design(design)
{
    m_apertures = design.GetApertureList();
    if (m_apertures)
        m_apertures->SaveBackup();
}

CStencilShapePreview::~CStencilShapePreview()
{
    // The layers go before the list is restored, because their flashes refer to D-codes that exist
    // only through the preview.
    m_sample.reset();
    m_replacement.reset();
    if (m_apertures)
        m_apertures->RestoreBackup();
}

void CStencilShapePreview::Rebuild(const CNewStencilShapeDialog& dialog)
{
    if (!m_apertures)
        return;
    CPreviewBuildScope scope;
    ResetPreviewLayer(m_sample, m_design, "green");
    ResetPreviewLayer(m_replacement, m_design, "red");
    const CNewStencilShapeDialog::SamplePad pad = dialog.Sample();
    const int sample = m_apertures->FindOrAddShape(ApShapeRectangle, pad.width, pad.height, ApTypeSMT, -1, true);
    // Both layers are already empty here, so a failed sample leaves nothing to paint rather than
    // the previous picture.
    if (sample <= 0)
        return;
    for (const TPt<int>& at : dialog.SamplePlaces())
        m_sample->AddFlash(at, sample, 0, 0, 0, false);
    // Working on a copy keeps whatever MakeDCode does to the shape out of the dialog.
    CStencilShape shape = dialog.Working();
    int error = 0;
    const int opening = shape.MakeDCode(pad.width, pad.height, m_apertures->GetAperture(sample), 0, false, error);
    const CAperture* made = opening > 0 ? m_apertures->GetAperture(opening) : nullptr;
    if (!made) {
        UiPort().ShowMessage(MsgOk | MsgIconWarning, "Warning",
                             shape.GetErrorText(error, m_apertures->GetAperture(sample)));
    } else if (IsNonDirectionalKind(shape.kind)) {
        m_replacement->AddFlash(TPt<int>(0, 0), opening, 0, 0, 0, false);
    } else {
        int e = 0;
        if (shape.useJustification) {
            // Half the height difference brings one edge of the opening flush with the pad's. With
            // pad height 100, opening height 60 and offset 200, e is 20: inward puts the opening
            // at -180, where its upper edge of -150 meets that of a pad centred at -200. Outward
            // makes e -20 and the position -220.
            e = (pad.height - PlacedHeight(*made)) / 2;
            if (!shape.justifyInward)
                e = -e;
        }
        m_replacement->AddFlash(TPt<int>(0, e - pad.offset), opening, 0, 0, 0, false);
        // The opposite side needs its own D-code, turned by 180 degrees, at the mirrored Y
        // position; if none can be made, only the first opening is drawn.
        const int turned = TurnDCode180(opening);
        if (turned > 0)
            m_replacement->AddFlash(TPt<int>(0, pad.offset - e), turned, 0, 0, 0, false);
    }
    const CShapePreviewTrueSizes sizes;
    m_sample->GetExtents(true);
    m_replacement->GetExtents(true);
}

TRct<int> CStencilShapePreview::ViewWindow() const
{
    const CShapePreviewTrueSizes sizes;
    TRct<int> box = TRct<int>::Empty();
    for (CLayer* l : {m_sample.get(), m_replacement.get()})
        if (l && !l->IsEmpty(true)) {
            const TRct<int> r = l->GetExtents(true);
            if (!r.IsEmpty())
                box.Union(r);
        }
    if (box.IsEmpty())
        return box;
    // Widened before subtracting, since the span of two int coordinates can overflow an int. A
    // span of 2000 gains 100 on each side; one below 20 gains nothing.
    const long long dx = (static_cast<long long>(box.x2) - box.x1) / 20;
    const long long dy = (static_cast<long long>(box.y2) - box.y1) / 20;
    box.Inflate(static_cast<int>(dx), static_cast<int>(dy));
    return box;
}

bool CStencilShapePreview::Paint(CDrawPort& dc, bool overlay) const
{
    // Rebuild makes both layers together, so testing the sample covers the replacement too.
    if (!m_sample)
        return false;
    const TRct<int> view = ViewWindow();
    if (view.IsEmpty())
        return false;
    return PaintPreviewLayers({m_sample.get(), m_replacement.get()}, dc, view, GetDesignEnv().BkColor, overlay);
}
