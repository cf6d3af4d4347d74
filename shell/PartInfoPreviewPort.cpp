/*
 * Moves the main view for the part information dialog and draws the candidate part on top of it.
 * The object registers itself as a redraw overlay when the first candidate arrives, so each later
 * redraw calls back and paints the candidate again. One shared instance serves the program.
 */
#include "shell/PartInfoPreviewPort.h"

#include "assembly/footprints/FootPrintLibrary.h"
#include "core/Transform.h"
#include "layers/LayerTable.h"
#include "model/PartBlock.h"
#include "view/BlockDraw.h"
#include "view/ViewHost.h"
#include "view/ViewWindow.h"
#include "view/ZoomPan.h"

CPartInfoPreviewPort::~CPartInfoPreviewPort()
{
    // The overlay list holds a pointer to this object, so it must be taken out before the object
    // goes.
    if (m_listening)
        RemoveRedrawOverlay(this);
}

void CPartInfoPreviewPort::ShowCandidate(const CPartBlock* candidate)
{
    // A null candidate leaves the overlay registered; DrawOverRedraw then simply returns.
    m_candidate = candidate;
    if (!m_listening && candidate) {
        AddRedrawOverlay(this);
        m_listening = true;
    }
    if (candidate)
        if (CDrawPort* dc = CurrentOverlayPort())
            DrawOverRedraw(*dc);
}

void CPartInfoPreviewPort::DrawOverRedraw(CDrawPort& dc)
{
    if (!m_candidate)
        return;
    auto& part = const_cast<CPartBlock&>(*m_candidate);
    // The part is drawn from the footprint as the library holds it, not its mirror image.
    CLayerTable* design = part.GetOwner();
    CFootPrintLibrary* library = design ? FindFootPrintLibrary(*design) : nullptr;
    CFootPrint* fp = library ? library->FindFootPrintById(static_cast<int>(part.FootPrintId)) : nullptr;
    // Read once before the flip, so that the restore after drawing does not depend on what
    // MirrorPins does to the flag. The footprint is shared with the library and must get its pins
    // back.
    const bool mirrored = fp && fp->mirrored != 0;
    if (mirrored)
        fp->MirrorPins(false);
    BlockDrawing().DrawPart(part, dc, part.Location, CTransform(), -1);
    if (mirrored)
        fp->MirrorPins(true);
}

void CPartInfoPreviewPort::CentreOn(const TRct<int>& box)
{
    const TPt<int> c = box.GetCenter();
    CenterViewAt(c.x, c.y);
}

void CPartInfoPreviewPort::Move(PartInfoView step)
{
    const TRct<int> w = NormalizedRect(ViewWindow());
    const TPt<int> c = w.GetCenter();
    // A window 4000 wide centred on x = 1000 has dx = 1000, so PanRight centres on 2000.
    const int dx = w.Width() / 4, dy = w.Height() / 4;
    switch (step) {
    case PartInfoView::ZoomIn:
        ZoomInAt(c.x, c.y, false, 2);
        break;
    case PartInfoView::ZoomOut:
        ZoomOutAt(c.x, c.y, false, 1);
        break;
    case PartInfoView::PanUp:
        CenterViewAt(c.x, c.y + dy);
        break;
    case PartInfoView::PanDown:
        CenterViewAt(c.x, c.y - dy);
        break;
    case PartInfoView::PanLeft:
        CenterViewAt(c.x - dx, c.y);
        break;
    case PartInfoView::PanRight:
        CenterViewAt(c.x + dx, c.y);
        break;
    }
}

void CPartInfoPreviewPort::Redraw() { RedrawView(false); }

CPartInfoPreviewPort& ProgramPartInfoPreview()
{
    static CPartInfoPreviewPort port;
    return port;
}
