// Printing the design: what is printed (a window, what the screen shows, or the whole design), the
// division of it into pages (tiles of the page size at the print scale, up to 64; one set per
// printable layer in batch mode; or fitted to the page), the colours and background for the
// printer, the page frame with its title line, and the view put back afterwards. The toolkit's
// printer and its dialogs sit above this (app); here a page is any drawing port whose pixels are
// the device's.
#pragma once

#include <string>
#include <vector>

#include "core/TRct.h"
#include "core/Viewport.h"

class CLayerTable;
struct tagPRINTSETTINGS;

// What the printing device tells about itself.
struct tagPRINTDEVICE {
    int widthMm = 0, heightMm = 0;  // the printable page
    int ppiX = 0, ppiY = 0;
    int resX = 0, resY = 0;  // the page in device pixels
    int colours = 0;  // 2 for a monochrome device
};

// One page of the table: the design window it shows, which outer edges of the printed area it
// carries (1 left, 2 right, 4 top, 8 bottom) and its scale.
struct tagPRINTPAGE {
    TRct<int> window{0, 0, 0, 0};
    int edges = 0;
    double scale = 1.0;
};
inline constexpr int kMaxPrintPages = 64;
inline constexpr int kPageEdgeLeft = 1, kPageEdgeRight = 2, kPageEdgeTop = 4, kPageEdgeBottom = 8;

// The rectangle the next job prints (PrintWindowRect, PreviewWindowRect); cleared, the area of
// the print settings prints.
void SetPrintRect(const TRct<int>* rect);

// What a print prints, from the settings: the view window, or the whole design when neither Window
// nor Screen is set (the view window then becomes the design's limits); the view window is kept
// for RestoreAfterPrinting. With Window the caller supplies the window (the previewed one, the
// macro's, or one picked); without, the area is the view window.
TRct<int> PrintDesignArea();

// Printable layers: visible and not empty; with composites shown, a composite layer and the layers
// after it of its group count as one.
int CountPrintLayers(CLayerTable* table = nullptr);
// The layer number of the n-th printable layer (from 0); -1 when there is none.
int GetPrintLayer(int n, CLayerTable* table = nullptr);

// Tiles of pageWidth x pageHeight design units stepping by the page less the overlap, each 0.1
// inch larger on every side (not with Window and Center), their outer edges flagged: one column
// (row) when the area fits the page's width (height), else as many as reach its far edge. More
// than 64 pages: the warning "Too many pages to continue." and none.
std::vector<tagPRINTPAGE> LayoutPrintPages(long long pageWidth, long long pageHeight, long long overlap,
                                           const TRct<int>& area, const tagPRINTSETTINGS& settings);

// The pages an area takes on a page of that many inches at the settings' scale and overlap (its
// title line off the height with Border): per layer in batch mode, 1 with Fit to page, 0 when the
// page holds nothing (an overlap as large as the page); more than 64 across or down count as 65.
long long CountAreaPages(double pageWidthIn, double pageHeightIn, const TRct<int>& area, const tagPRINTSETTINGS& s);
// Whether the area takes fewer pages on the page turned a quarter (a wide board, an upright page).
bool TurnedPageTakesFewer(double pageWidthIn, double pageHeightIn, const TRct<int>& area, const tagPRINTSETTINGS& s);

// Forgets the last job's pages.
void ResetPlotState();
// Lays out the job for the area and prepares colours, background, sketch and overlay for the
// printer; the number of pages (0: nothing to print).
int PreparePrintPages(bool monochrome, const TRct<int>& area);
// The drawing's scale (pixels per design unit) and client for the job's pages.
void SetPrintDrawScale();
// Page p (from 1): the table entry and the layer it prints (-1: all the printable layers). False
// for a page the job has not got.
bool MapPrintPage(int page, int& index, int& layer);
// The entry's window becomes the view window, at the job's scale (its own with Batch and Fit).
void SetPrintPageWindow(int index);
// With Color the whole page takes the drawing's background.
void FillPrintBackground(CDrawPort& dc);
// With Border: the page's outer edges as lines, and on the bottom-left page the title line.
void DrawPageBorderAndTitle(CDrawPort& dc, int index, int layer);
// The view window, background, grid, sketch, overlay and layer colours and visibility as they
// were before the job.
void RestoreAfterPrinting();
// The job's pages and the pixel height the title line takes off the page (0 without Border).
const std::vector<tagPRINTPAGE>& PrintPages();
int PagesPerLayer();
// The title line of a page (the template of the settings expanded for the layer and scale).
std::string PrintTitleText(int layer, double scale);
// The pixel height of the title font (10 points) at the device's resolution.
int PrintTitleHeight();

// The job's start: resets the plot state, notes the device and marks printing under way (a
// current page of 0 starts nothing); lays out the pages of the print rectangle (else the view
// window) and returns their count (0: none).
int BeginViewPrinting(const tagPRINTDEVICE& device, bool preview, int currentPage);
// Draws page p of the job into the target (its pixels the device's): the page's window at the job's
// scale, the background, frame and title, and the layers (all, or the page's in batch mode).
bool PrintViewPage(CDrawPort& dc, int page);
// The job's end: the view as before; after a real print (not a preview) the view is redrawn unless
// redraws are minimised.
void EndViewPrinting();
