#include "shell/PartInfoPreviewPort.h"

#include "view/ViewWindow.h"
#include "view/ZoomPan.h"

void CPartInfoPreviewPort::CentreOn(const TRct<int>& box)
{
    const TPt<int> c = box.GetCenter();
    CenterViewAt(c.x, c.y);
}

void CPartInfoPreviewPort::Move(PartInfoView step)
{
    const TRct<int> w = NormalizedRect(ViewWindow());
    const TPt<int> c = w.GetCenter();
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
