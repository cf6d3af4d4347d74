#include "view/ViewPrint.h"

#include <algorithm>

#include "app/Env.h"
#include "app/ServicePorts.h"
#include "layers/LayerTable.h"
#include "view/ItemDraw.h"
#include "view/LayerDraw.h"
#include "view/ViewWindow.h"
#include "view/ZoomPan.h"

namespace {

bool DesignLoaded() { return GetDesignEnv().DesignLoaded != 0; }

bool Usable(const TRct<int>& r) { return !r.IsEmpty() && r.x2 > r.x1 && r.y2 > r.y1; }

}  // namespace

void SetPrintRect(const TRct<int>* rect)
{
    tagPRINTSTATE& p = PrintState();
    p.haveRect = rect != nullptr;
    p.rect = rect ? NormalizedRect(*rect) : TRct<int>();
}

void ResetPlotState() { PrintState().pages = 0; }

int LayoutPrintPages(bool, const TRct<int>& rect)
{
    tagPRINTSTATE& p = PrintState();
    p.pages = DesignLoaded() && GetLayerTable() && Usable(NormalizedRect(rect)) ? 1 : 0;
    if (p.pages)
        p.rect = NormalizedRect(rect);
    return p.pages;
}

bool GetPageTile(int page, int& column, int& row)
{
    if (page < 1 || page > PrintState().pages)
        return false;
    column = 0;
    row = page - 1;
    return true;
}

bool PrintPage(CDrawPort& dc, const CRect& drawRect, int column, int row, int page)
{
    int c = 0, r = 0;
    CLayerTable* table = GetLayerTable();
    if (!GetPageTile(page, c, r) || c != column || r != row || !table || !DesignLoaded())
        return false;
    const int w = std::min(drawRect.Width(), dc.Width()), h = std::min(drawRect.Height(), dc.Height());
    if (w <= 0 || h <= 0)
        return false;
    tagPRINTSTATE& p = PrintState();
    // The page borrows the view's mapping; the window on the screen keeps its own.
    const tagVIEWSTATE saved = ViewStateRecord();
    CDrawPort* const oldTarget = p.target;
    const bool wasPrinting = p.printing;
    tagVIEWSTATE& v = ViewStateRecord();
    v.current = 0;  // no view tab takes the page's window
    v.haveLastFit = false;
    p.printing = true;
    p.target = &dc;
    SetClientRect(CRect(0, 0, w, h));
    SetViewWindowRect(p.rect);
    NewScale();
    PaintView(table, dc, nullptr);
    ResetPenCache();
    ViewStateRecord() = saved;
    p.target = oldTarget;
    p.printing = wasPrinting;
    return true;
}

void EndPrintJob() { PrintState().pages = 0; }

int BeginViewPrinting(const tagPRINTDEVICE& device, bool preview, int currentPage)
{
    ResetPlotState();
    tagPRINTSTATE& p = PrintState();
    if (currentPage == 0)
        return 0;
    p.preview = false;
    p.monochrome = preview && device.colours == 2;
    p.pageWidthIn = device.widthMm / 25.4;
    p.pageHeightIn = device.heightMm / 25.4;
    p.ppiX = device.ppiX;
    p.ppiY = device.ppiY;
    p.resX = device.resX;
    p.resY = device.resY;
    p.printing = true;
    p.preview = preview;
    return LayoutPrintPages(p.monochrome, p.haveRect ? p.rect : ViewWindow());
}

bool PrintViewPage(CDrawPort& dc, const CRect& drawRect, int page)
{
    int column = 0, row = 0;
    if (!GetPageTile(page, column, row))
        return false;
    return PrintPage(dc, drawRect, column, row, page);
}

void EndViewPrinting()
{
    EndPrintJob();
    tagPRINTSTATE& p = PrintState();
    const bool preview = p.preview;
    p.printing = false;
    p.target = nullptr;
    p.preview = false;
    if (DesignLoaded())
        ColorBarChanged(false);
    if (!preview && DesignLoaded())
        AutoRedrawView(false);
}
