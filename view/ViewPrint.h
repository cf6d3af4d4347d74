// Printing the view: the job's begin and end around the printer's pages and the drawing of a page.
// The view prints as one page: the print rectangle (the view window unless one was given) fitted
// and centred into the page's drawing rectangle, in the colours the view shows. The toolkit's
// printer and its dialogs sit above this (app/ui); here the page is any drawing port.
#pragma once

#include "core/TRct.h"
#include "core/Viewport.h"

// What the printing device tells about itself.
struct tagPRINTDEVICE {
    int widthMm = 0, heightMm = 0;  // the printable page
    int ppiX = 0, ppiY = 0;
    int resX = 0, resY = 0;  // the page in device pixels
    int colours = 0;  // 2 for a monochrome device
};

// The print rectangle the next job prints (PrintWindowRect, PreviewWindowRect); cleared, the view
// window prints.
void SetPrintRect(const TRct<int>* rect);

// Forgets the last job's pages.
void ResetPlotState();
// Lays out the pages of the rectangle; their count (0: nothing to print).
int LayoutPrintPages(bool monochrome, const TRct<int>& rect);
// The tile (column, row) of a page; false for a page the layout has not got.
bool GetPageTile(int page, int& column, int& row);
// Draws one page into the target within its drawing rectangle (device pixels); false when there
// is no such page or no design.
bool PrintPage(CDrawPort& dc, const CRect& drawRect, int column, int row, int page);
void EndPrintJob();

// The job's start: resets the plot state, notes the device and marks printing under way (a
// current page of 0 starts nothing); returns the page count the layout gives (0: none).
int BeginViewPrinting(const tagPRINTDEVICE& device, bool preview, int currentPage);
// Draws the current page of the job into the target.
bool PrintViewPage(CDrawPort& dc, const CRect& drawRect, int page);
// The job's end: printing is over; after a real print (not a preview) the view is redrawn unless
// redraws are minimised.
void EndViewPrinting();
