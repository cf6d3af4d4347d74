/*
 * Lays out and draws the pages of a print or preview. BeginViewPrinting stores the device's
 * measures in the print state, and PreparePrintPages turns the area into page windows and swaps
 * colours and display modes for the printer. PrintViewPage then maps a page number to a window and
 * layer, borrows the view's mapping and draws into the given port. EndViewPrinting must close the
 * job, because it puts back what was replaced. All steps share the job record that Job returns,
 * together with the print state.
 */
#include "view/ViewPrint.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/PrintSettings.h"
#include "appsvc/ServicePorts.h"
#include "core/Exceptions.h"
#include "core/Session.h"
#include "io/export/TitleText.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "view/DisplaySettings.h"
#include "view/Highlights.h"
#include "view/ItemDraw.h"
#include "view/LayerDraw.h"
#include "view/ViewWindow.h"
#include "view/ZoomPan.h"

namespace {

// Database units in an inch, which makes one unit 10 nanometres (25.4 mm / 2540000).
constexpr double kDbPerInch = 2540000.0;
constexpr long long kMargin = 254000;  // 0.1 inch

struct tagSAVEDLAYER {
    // Checked on restoring, so that colours are not written to a different layer that has since
    // taken this position.
    std::uint32_t id = 0;
    std::uint32_t flash = 0, draw = 0;
    int visibility = 0;
};

// One job: its pages and what it replaced for the printer.
struct tagPRINTJOB {
    std::vector<tagPRINTPAGE> pages;
    int pagesPerLayer = 0;
    // Counts printed pages, which may exceed the size of pages: in an unfitted batch print 4 page
    // windows and 3 layers give a pageCount of 12, and the windows are reused for each layer.
    int pageCount = 0;
    std::vector<int> layers;  // the printable layers, in order
    double scale = 1.0;
    int pageWidth = 0, pageHeight = 0;  // device pixels of the drawing (the title line's height off)
    int titleHeight = 0;
    // True while the layers, highlights and display modes hold printer values.
    // RestoreAfterPrinting puts them back only when this is set.
    bool prepared = false;
    std::vector<tagSAVEDLAYER> savedLayers;
    bool changedBackground = false;
    int savedBackground = 0, savedGrid = 0;
    int savedSketch = 0, savedOverlay = 0;
    // The view window a print replaced (PrintDesignArea), put back when the job ends.
    bool haveSavedWindow = false;
    TRct<int> savedWindow;
};

tagPRINTJOB& Job()
{
    static CSessionValue<tagPRINTJOB> job(SessionTier::Shell, "view.printJob");
    return *job;
}

bool DesignLoaded() { return GetDesignEnv().DesignLoaded != 0; }

// Also refuses an area without width or height, which has nothing to scale or tile.
bool Usable(const TRct<int>& r) { return !r.IsEmpty() && r.x2 > r.x1 && r.y2 > r.y1; }

CLayerTable* TableOr(CLayerTable* table) { return table ? table : GetLayerTable(); }

// The work layer, hidden layers and empty layers get no page.
bool Printable(const CLayer* l, const CLayerTable& table)
{
    return l && l != const_cast<CLayerTable&>(table).GetWorkLayer() && l->Visibility && !l->IsEmpty(true);
}

// Table positions of the layers that print, in table order. With composites on, take a composite
// of key 5 followed by layers of keys 5, 7 and 5: the second is skipped as part of the group, the
// third ends the group, and the fourth stands on its own again.
std::vector<int> PrintableLayers(CLayerTable* table)
{
    std::vector<int> out;
    if (!table)
        return out;
    const bool composites = GetDesignEnv().ViewComposites != 0;
    int groupKey = INT_MIN;
    for (int n = 0; n < table->GetCount(); ++n) {
        CLayer* l = table->GetLayer(n);
        if (!l)
            continue;
        // The layers after a composite layer that share its group print with it.
        if (composites && groupKey != INT_MIN && l->Type != LT_COMPOSITE && l->Key == groupKey)
            continue;
        // Set before the printable test, so the members that follow a composite are skipped
        // whether or not the composite itself is printable.
        groupKey = composites && l->Type == LT_COMPOSITE ? l->Key : INT_MIN;
        if (Printable(l, *table))
            out.push_back(n);
    }
    return out;
}

int BlackIndex()
{
    if (const auto i = ProgramColors().FindName("black"))
        return *i;
    // A negative answer of the colour search becomes index 0, so callers get a usable index.
    return std::max(0, ColorIndexFromRgb(0));
}

int WhiteIndex()
{
    if (const auto i = ProgramColors().FindName("white"))
        return *i;
    return std::max(0, ColorIndexFromRgb(0xFFFFFF));
}

// The clamp keeps the value within the range of long long, where llround has a defined result.
long long Round(double v) { return std::llround(std::clamp(v, -9.0e18, 9.0e18)); }

int ClampInt(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

TRct<int> Rect(long long x1, long long y1, long long x2, long long y2)
{
    return TRct<int>(ClampInt(x1), ClampInt(y1), ClampInt(x2), ClampInt(y2));
}

// Pages along a span, each `page` long and stepping by `step` (both above 0): one when the span
// fits, else as many as it takes for the last to reach the span's end, so that no page shows only
// what the one before it showed.
long long TilesAlong(long long span, long long page, long long step)
{
    if (span <= page)
        return 1;
    return 1 + (span - page + step - 1) / step;
}

// A fitted page: the area with a tenth of an inch around it and the overlap, scaled to the page,
// the spare width or height split on both sides when centred.
tagPRINTPAGE FitPage(const TRct<int>& area, double PW, double PH, long long overlap, bool center)
{
    const long long w = 2 * kMargin + overlap + (static_cast<long long>(area.x2) - area.x1);
    const long long h = 2 * kMargin + overlap + (static_cast<long long>(area.y2) - area.y1);
    tagPRINTPAGE page;
    page.edges = 15;
    // The smaller ratio wins, so that both the width and the height fit on the page.
    page.scale = w > 0 && h > 0 ? static_cast<float>(std::min(PW / w, PH / h)) : 1.0;
    long long dx = 0, dy = 0;
    // Widens the window until it has the page's proportions. An area of 1000000 by 500000 without
    // overlap gives w = 1508000 and h = 1008000; on a square page dy is (1508000 - 1008000) / 2 =
    // 250000, and the window becomes 1508000 square.
    if (center && w > 0 && h > 0 && PW > 0 && PH > 0) {
        if (PH / PW > static_cast<double>(h) / w)
            dy = (Round(PH * w / PW) - h) / 2;
        else
            dx = (Round(PW * h / PH) - w) / 2;
    }
    page.window = Rect(area.x1 - kMargin - dx, area.y1 - kMargin - dy, area.x2 + kMargin + dx, area.y2 + kMargin + dy);
    return page;
}

// Must run before PreparePrintPages recolours the layers, since it replaces whatever was saved
// earlier.
void SaveLayers(CLayerTable& table, tagPRINTJOB& j)
{
    j.savedLayers.clear();
    for (int n = 0; n < table.GetCount(); ++n)
        if (CLayer* l = table.GetLayer(n))
            j.savedLayers.push_back({l->ID, l->FlashColor, l->DrawColor, l->Visibility});
}

// Tolerates a table that is gone or has become shorter, and leaves a layer alone when its ID
// differs from the saved one.
void RestoreLayers(CLayerTable* table, tagPRINTJOB& j)
{
    if (!table)
        return;
    for (size_t i = 0; i < j.savedLayers.size() && static_cast<int>(i) < table->GetCount(); ++i)
        if (CLayer* l = table->GetLayer(static_cast<int>(i)); l && l->ID == j.savedLayers[i].id) {
            l->FlashColor = j.savedLayers[i].flash;
            l->DrawColor = j.savedLayers[i].draw;
            l->Visibility = j.savedLayers[i].visibility;
        }
}

// Only the page's layer (with its composite group) is shown.
void ShowOnly(CLayerTable& table, int layer)
{
    CLayer* shown = table.GetLayer(layer);
    const bool group = shown && shown->Type == LT_COMPOSITE && GetDesignEnv().ViewComposites;
    // Overwrites the visibility of every layer in the table; PrintViewPage keeps the old values
    // and writes them back after drawing.
    for (int n = 0; n < table.GetCount(); ++n)
        if (CLayer* l = table.GetLayer(n))
            l->Visibility = n == layer || (group && n > layer && l->Key == shown->Key) ? 1 : 0;
}

}  // namespace

// Sets the area that BeginViewPrinting prints instead of the view window. Null returns to the view
// window.
void SetPrintRect(const TRct<int>* rect)
{
    tagPRINTSTATE& p = PrintState();
    p.haveRect = rect != nullptr;
    p.rect = rect ? NormalizedRect(*rect) : TRct<int>();
}

// The area to print when the caller has none of its own. Unless the window or screen option is
// set, CalcLimits runs first and the view window it leaves is the answer.
TRct<int> PrintDesignArea()
{
    tagPRINTJOB& j = Job();
    // Only the first call in a job saves the window. A second call would otherwise save the one
    // that CalcLimits left behind, and the user's view would be lost.
    if (!j.haveSavedWindow) {
        j.savedWindow = ViewWindow();
        j.haveSavedWindow = true;
    }
    if (CLayerTable* table = GetLayerTable())
        for (int n = 0; n < table->GetCount(); ++n)
            if (CLayer* l = table->GetLayer(n); l && l->Visibility)
                l->GetExtents(true);
    const tagPRINTSETTINGS& s = PrintSettingsInForce();
    if (!s.Has(kPrintWindow) && !s.Has(kPrintScreen))
        CalcLimits();
    return NormalizedRect(ViewWindow());
}

int CountPrintLayers(CLayerTable* table) { return static_cast<int>(PrintableLayers(TableOr(table)).size()); }

// Position in the table of the n-th printable layer, counted from 0, or -1 when there is none. The
// list is built anew at each call, so it follows changes of visibility.
int GetPrintLayer(int n, CLayerTable* table)
{
    const std::vector<int> layers = PrintableLayers(TableOr(table));
    return n >= 0 && n < static_cast<int>(layers.size()) ? layers[static_cast<size_t>(n)] : -1;
}

// Cuts the area into overlapping pages, column by column from the left and upwards within a
// column. All measures are in design units, with the print scale already divided out. An empty
// result means the user has been told and the job must stop.
std::vector<tagPRINTPAGE> LayoutPrintPages(long long pageWidth, long long pageHeight, long long overlap,
                                           const TRct<int>& area, const tagPRINTSETTINGS& s)
{
    std::vector<tagPRINTPAGE> pages;
    const long long m = s.Has(kPrintWindow) && s.Has(kPrintCenter) ? 0 : kMargin;
    const long long stepX = pageWidth - overlap, stepY = pageHeight - overlap;
    // An overlap as large as the page leaves no step forward, and TilesAlong would divide by zero.
    if (pageWidth <= 0 || pageHeight <= 0 || stepX <= 0 || stepY <= 0) {
        ShowMessage(MSGICON_EXCLAMATION, "Warning", "Too many pages to continue.");
        return pages;
    }
    // Counted first, so that an area of millions of pages is refused before any is made.
    const long long columns = TilesAlong(static_cast<long long>(area.x2) - area.x1, pageWidth, stepX);
    const long long rows = TilesAlong(static_cast<long long>(area.y2) - area.y1, pageHeight, stepY);
    // Each count is tested before the product, so the multiplication works on small numbers only.
    if (columns > kMaxPrintPages || rows > kMaxPrintPages || columns * rows > kMaxPrintPages) {
        ShowMessage(MSGICON_EXCLAMATION, "Warning", "Too many pages to continue.");
        return pages;
    }
    for (long long c = 0; c < columns; ++c) {
        const long long x = area.x1 + c * stepX;
        for (long long r = 0; r < rows; ++r) {
            const long long y = area.y1 + r * stepY;
            tagPRINTPAGE page;
            // The last page in a row or column is cut at the area's end, so it may be smaller than
            // a full page. The margin is added after the cut.
            page.window = Rect(x - m, y - m, std::min<long long>(x + pageWidth, area.x2) + m,
                               std::min<long long>(y + pageHeight, area.y2) + m);
            pages.push_back(page);
        }
    }
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    for (const tagPRINTPAGE& p : pages) {
        minX = std::min(minX, p.window.x1);
        minY = std::min(minY, p.window.y1);
        maxX = std::max(maxX, p.window.x2);
        maxY = std::max(maxY, p.window.y2);
    }
    // A page lies on the outside of the print where its window touches the extreme of all windows.
    // DrawPageBorderAndTitle draws a border line on those sides only, so the tiles together carry
    // one frame.
    for (tagPRINTPAGE& p : pages)
        p.edges = (p.window.x1 == minX ? kPageEdgeLeft : 0) | (p.window.y1 == minY ? kPageEdgeBottom : 0) |
            (p.window.x2 == maxX ? kPageEdgeRight : 0) | (p.window.y2 == maxY ? kPageEdgeTop : 0);
    return pages;
}

// Predicts the number of pages without making them; 0 means that the page cannot hold the layout
// at this scale. It counts the tiles of one layer, not the layers of a batch print.
long long CountAreaPages(double pageWidthIn, double pageHeightIn, const TRct<int>& areaIn,
                         const tagPRINTSETTINGS& s)
{
    if (s.Has(kPrintFitToPage))
        return 1;
    // The title line takes its 10 points and a sixteenth of an inch off the page's height.
    if (s.addBorder)
        pageHeightIn -= 10.0 / 72 + 0.0625;
    const double sc = s.EffectiveScale();
    // Dividing by the scale turns paper into design size: a page 10 inches wide at scale 2 shows
    // 25400000 / 2 = 12700000 units.
    const long long pw = Round(pageWidthIn * kDbPerInch / sc), ph = Round(pageHeightIn * kDbPerInch / sc);
    const long long overlap = Round(s.overlap / sc);
    if (pw <= 0 || ph <= 0 || pw - overlap <= 0 || ph - overlap <= 0)
        return 0;
    const TRct<int> area = NormalizedRect(areaIn);
    // More than a job takes counts as that many and one, so that the product cannot overflow.
    const long long cap = kMaxPrintPages + 1;
    const long long columns = std::min(cap, TilesAlong(static_cast<long long>(area.x2) - area.x1, pw, pw - overlap));
    const long long rows = std::min(cap, TilesAlong(static_cast<long long>(area.y2) - area.y1, ph, ph - overlap));
    return columns * rows;
}

bool TurnedPageTakesFewer(double pageWidthIn, double pageHeightIn, const TRct<int>& area, const tagPRINTSETTINGS& s)
{
    const long long upright = CountAreaPages(pageWidthIn, pageHeightIn, area, s);
    const long long turned = CountAreaPages(pageHeightIn, pageWidthIn, area, s);
    // A tie keeps the page upright. When the upright page cannot be laid out at all (0), a turned
    // one that can is taken.
    return turned > 0 && (upright == 0 || turned < upright);
}

// Forgets the pages but restores nothing. It clears prepared, so RestoreAfterPrinting has to run
// first when a job is in force. The saved view window is kept, because PrintDesignArea may have
// stored it before the job begins.
void ResetPlotState()
{
    tagPRINTJOB& j = Job();
    j.pages.clear();
    j.pagesPerLayer = j.pageCount = 0;
    j.layers.clear();
    j.prepared = false;
}

int PrintTitleHeight()
{
    // Rounds the pixels of one point first and then takes ten: 600 pixels an inch give 8.33,
    // rounded to 8, and a height of 80.
    return 10 * static_cast<int>(std::lround(PrintState().ppiY / 72.0));
}

std::string PrintTitleText(int layer, double scale)
{
    return ExpandTitleText(PrintSettingsInForce().borderText, GetLayerTable(), layer, scale, CurrentTitleContext());
}

// Builds the pages for the area and then switches the design to printer colours and modes. It
// returns the number of pages, or 0 with no colours or modes replaced. The page size in the print
// state must be freshly set, since a title line shortens it in place.
int PreparePrintPages(bool monochrome, const TRct<int>& areaIn)
{
    ResetPlotState();
    tagPRINTJOB& j = Job();
    tagPRINTSTATE& p = PrintState();
    CLayerTable* table = GetLayerTable();
    const TRct<int> area = NormalizedRect(areaIn);
    if (!DesignLoaded() || !table || !Usable(area) || p.resX <= 0 || p.resY <= 0 || p.ppiX <= 0 || p.ppiY <= 0)
        return 0;
    const tagPRINTSETTINGS& s = PrintSettingsInForce();
    j.pageWidth = p.resX;
    j.pageHeight = p.resY;
    j.titleHeight = 0;
    if (s.addBorder) {
        j.titleHeight = PrintTitleHeight();
        // The title and a gap of a sixteenth of an inch. At 600 pixels an inch the cut is 80 + 38
        // = 118 pixels.
        const int cut = j.titleHeight + static_cast<int>(std::lround(p.ppiY * 0.0625));
        if (cut < j.pageHeight) {
            // The height in inches shrinks in the same ratio as the pixels, so the layout and the
            // drawing agree: of 6000 pixels and 10 inches, 5882 pixels and about 9.8 inches
            // remain.
            p.pageHeightIn *= static_cast<double>(j.pageHeight - cut) / j.pageHeight;
            j.pageHeight -= cut;
        }
    }
    // The page in design units and the scale.
    const double PW = p.pageWidthIn * kDbPerInch, PH = p.pageHeightIn * kDbPerInch;
    const double sc = s.EffectiveScale();
    j.scale = sc;
    j.layers = PrintableLayers(table);
    const bool batch = s.Has(kPrintBatch), fit = s.Has(kPrintFitToPage), center = s.Has(kPrintCenter);
    if (!fit) {
        j.pages = LayoutPrintPages(Round(PW / sc), Round(PH / sc), Round(s.overlap / sc), area, s);
        if (j.pages.empty())
            return 0;
        for (tagPRINTPAGE& page : j.pages)
            page.scale = sc;
        // A single page (in batch mode: one per layer) shows the area in its middle.
        if (center && j.pages.size() == 1) {
            tagPRINTPAGE& page = j.pages.front();
            const long long pw = Round(PW / sc), ph = Round(PH / sc);
            const long long dx = (static_cast<long long>(page.window.x1) + pw - page.window.x2) / 2;
            const long long dy = (static_cast<long long>(page.window.y1) + ph - page.window.y2) / 2;
            page.window.x1 = ClampInt(page.window.x1 - dx);
            page.window.y1 = ClampInt(page.window.y1 - dy);
        }
        j.pagesPerLayer = static_cast<int>(j.pages.size());
        j.pageCount = batch ? j.pagesPerLayer * static_cast<int>(j.layers.size()) : j.pagesPerLayer;
    } else if (batch) {
        for (int n : j.layers) {
            // Each layer is fitted to its own extents, so the pages of one batch can have
            // different scales. With the window option they all show the given area.
            const TRct<int> e = s.Has(kPrintWindow) ? area : NormalizedRect(table->GetLayer(n)->GetExtents(false));
            j.pages.push_back(FitPage(e, PW, PH, s.overlap, center));
        }
        j.pagesPerLayer = 1;
        j.pageCount = static_cast<int>(j.pages.size());
    } else {
        j.pages.push_back(FitPage(area, PW, PH, s.overlap, center));
        j.scale = j.pages.front().scale;
        j.pagesPerLayer = 1;
        j.pageCount = 1;
    }
    // A batch print without printable layers ends here, before anything is replaced.
    if (j.pageCount <= 0) {
        ResetPlotState();
        return 0;
    }
    // Colours for the printer: black without Color; on a two-colour preview the nearest greys.
    SaveLayers(*table, j);
    for (int n : j.layers) {
        CLayer* l = table->GetLayer(n);
        if (!s.Has(kPrintColor)) {
            l->FlashColor = l->DrawColor = static_cast<std::uint32_t>(BlackIndex());
        } else if (monochrome) {
            l->FlashColor = static_cast<std::uint32_t>(NearestGrey(static_cast<int>(l->FlashColor)));
            l->DrawColor = static_cast<std::uint32_t>(NearestGrey(static_cast<int>(l->DrawColor)));
        }
    }
    // Highlights follow the layers: black without Color, greys on a two-colour preview.
    SaveHighlightColors();
    SetHighlightColorsForPrint(monochrome, !s.Has(kPrintColor));
    tagDESIGNENV& env = GetDesignEnv();
    // Without the background option the print is made on white and without the grid.
    j.changedBackground = !s.Has(kPrintBackground);
    j.savedBackground = env.BkColor;
    j.savedGrid = env.Grid.GridVisible;
    if (j.changedBackground) {
        env.BkColor = WhiteIndex();
        env.Grid.GridVisible = 0;
    }
    // The same pair of options for which LayoutPrintPages leaves out the margin.
    p.printArea = s.Has(kPrintWindow) && center;
    p.area = area;
    j.savedSketch = env.SketchMode;
    j.savedOverlay = env.OverlayMode;
    env.SketchMode = s.Has(kPrintSketch) ? 1 : 0;
    env.OverlayMode = s.Has(kPrintOverlay) ? 1 : 0;
    // Set last, once everything that RestoreAfterPrinting writes back has been saved.
    j.prepared = true;
    return j.pageCount;
}

void SetPrintDrawScale()
{
    tagVIEWSTATE& v = ViewStateRecord();
    const tagPRINTJOB& j = Job();
    // Pixels in a database unit, from a whole number of pixels an inch: a scale of 0.333 at 600
    // gives 199.8, rounded to 200, and 200 / 2540000.
    v.scale = static_cast<double>(std::lround(j.scale * PrintState().ppiX)) / kDbPerInch;
    v.client = CRect(0, 0, j.pageWidth, j.pageHeight);
    v.haveLastFit = false;
}

// Turns a page number, counted from 1, into a page window and the layer it shows, or -1 for all
// visible layers. False means that there is no such page.
bool MapPrintPage(int page, int& index, int& layer)
{
    const tagPRINTJOB& j = Job();
    if (page < 1 || page > j.pageCount || j.pagesPerLayer <= 0)
        return false;
    const tagPRINTSETTINGS& s = PrintSettingsInForce();
    const bool batch = s.Has(kPrintBatch), fit = s.Has(kPrintFitToPage);
    const auto layerAt = [&j](int n) { return n >= 0 && n < static_cast<int>(j.layers.size()) ? j.layers[n] : -1; };
    if (batch && !fit) {
        // The windows repeat for each layer. With 4 pages a layer and the layers {2, 5}, page 6
        // gives index 5 % 4 = 1 and layer entry 5 / 4 = 1, the second window of layer 5.
        index = (page - 1) % j.pagesPerLayer;
        layer = layerAt((page - 1) / j.pagesPerLayer);
    } else if (batch) {
        index = page - 1;
        layer = layerAt(page - 1);
    } else {
        index = page - 1;
        layer = -1;
    }
    return index >= 0 && index < static_cast<int>(j.pages.size());
}

void SetPrintPageWindow(int index)
{
    tagPRINTJOB& j = Job();
    if (index < 0 || index >= static_cast<int>(j.pages.size()))
        return;
    const tagPRINTPAGE& page = j.pages[static_cast<size_t>(index)];
    const tagPRINTSETTINGS& s = PrintSettingsInForce();
    // Fitted batch pages have scales of their own, so the job takes over this page's scale before
    // SetPrintDrawScale reads it.
    if (s.Has(kPrintBatch) && s.Has(kPrintFitToPage))
        j.scale = page.scale;
    tagVIEWSTATE& v = ViewStateRecord();
    // The window and the scale must both be in place before SetDrawLimits runs.
    v.window = page.window;
    SetPrintDrawScale();
    SetDrawLimits();
}

void FillPrintBackground(CDrawPort& dc)
{
    if (!PrintSettingsInForce().Has(kPrintColor))
        return;
    // Covers the whole port, including the strip that was cut off for the title.
    FillViewBackground(dc, CRect(0, 0, dc.Width(), dc.Height()), BackgroundColorIndex(false));
}

// Draws the border lines this page owns and, on the lower left page, the title line below the
// drawing. Nothing is drawn without the border setting.
void DrawPageBorderAndTitle(CDrawPort& dc, int index, int layer)
{
    const tagPRINTSETTINGS& s = PrintSettingsInForce();
    const tagPRINTJOB& j = Job();
    if (!s.addBorder || index < 0 || index >= static_cast<int>(j.pages.size()))
        return;
    const tagPRINTPAGE& page = j.pages[static_cast<size_t>(index)];
    const int x = j.pageWidth - 1, y = j.pageHeight - 1;
    const int oldRop = dc.SetRop(RopCopyPen);
    const DrawPen oldPen = dc.GetPen();
    dc.SetPen(DrawPen{0, 1, false});
    if (page.edges & kPageEdgeLeft)
        dc.Line(CPoint(0, 0), CPoint(0, y + 1));
    if (page.edges & kPageEdgeRight)
        dc.Line(CPoint(x, 0), CPoint(x, y + 1));
    if (page.edges & kPageEdgeTop)
        dc.Line(CPoint(0, 0), CPoint(x + 1, 0));
    if (page.edges & kPageEdgeBottom)
        dc.Line(CPoint(0, y), CPoint(x + 1, y));
    dc.SetPen(oldPen);
    dc.SetRop(oldRop);
    // In a print of several tiles only the one at the bottom left carries the title, so it appears
    // once for each layer or print.
    if ((page.edges & (kPageEdgeBottom | kPageEdgeLeft)) != (kPageEdgeBottom | kPageEdgeLeft))
        return;
    CLayerTable* table = GetLayerTable();
    if (!table || layer < 0 || !table->IsValidLayer(layer, false)) {
        // Exactly one layer shown: the title names it.
        int only = -1, shown = 0;
        for (int n = 0; table && n < table->GetCount(); ++n)
            if (CLayer* l = table->GetLayer(n); l && l != table->GetWorkLayer() && l->Visibility) {
                only = n;
                ++shown;
            }
        layer = shown == 1 ? only : -1;
    }
    const std::string title = PrintTitleText(layer, page.scale);
    const COLORREF oldText = dc.GetTextColor(), oldBack = dc.GetBackColor();
    dc.SetTextColor(0);
    dc.SetBackColor(0xFFFFFF);
    dc.SetTransparentText(false);
    // The title starts a sixteenth of an inch below the drawing, in the strip that
    // PreparePrintPages took off the page height.
    const int top = y + static_cast<int>(std::lround(PrintState().ppiY * 0.0625));
    dc.Text(CPoint(j.pageWidth / 2, top + j.titleHeight / 2), title, TextCenter | TextNoClip);
    dc.SetTextColor(oldText);
    dc.SetBackColor(oldBack);
}

// Undoes PreparePrintPages and PrintDesignArea. It can be called when no job was prepared; then
// only the view window may need to go back.
void RestoreAfterPrinting()
{
    tagPRINTJOB& j = Job();
    tagPRINTSTATE& p = PrintState();
    p.printArea = false;
    if (j.prepared) {
        tagDESIGNENV& env = GetDesignEnv();
        if (j.changedBackground) {
            env.BkColor = j.savedBackground;
            env.Grid.GridVisible = j.savedGrid;
        }
        env.SketchMode = j.savedSketch;
        env.OverlayMode = j.savedOverlay;
        RestoreLayers(GetLayerTable(), j);
        RestoreHighlightColors();
        j.prepared = false;
    }
    j.savedLayers.clear();
    // Outside the prepared test, since PrintDesignArea changes the window before the job is
    // prepared and the preparation may still fail.
    if (j.haveSavedWindow) {
        SetViewWindowRect(j.savedWindow);
        j.haveSavedWindow = false;
        // The restored window needs its scale worked out again, because the job may have changed
        // it.
        ViewStateRecord().haveLastFit = false;
        NewScale();
        SetDrawLimits();
    }
}

const std::vector<tagPRINTPAGE>& PrintPages() { return Job().pages; }

int PagesPerLayer() { return Job().pagesPerLayer; }

// Starts a job and returns its number of pages. A current page of 0 stops before the print state
// is touched. Otherwise printing stays set even when no page results, so EndViewPrinting is needed
// in that case too.
int BeginViewPrinting(const tagPRINTDEVICE& device, bool preview, int currentPage)
{
    ResetPlotState();
    tagPRINTSTATE& p = PrintState();
    if (currentPage == 0)
        return 0;
    p.monochrome = preview && device.colours == 2;
    p.pageWidthIn = device.widthMm / 25.4;
    p.pageHeightIn = device.heightMm / 25.4;
    p.ppiX = device.ppiX;
    p.ppiY = device.ppiY;
    p.resX = device.resX;
    p.resY = device.resY;
    p.printing = true;
    p.preview = preview;
    // A rectangle from SetPrintRect takes precedence over the view window.
    const int pages = PreparePrintPages(p.monochrome, p.haveRect ? p.rect : ViewWindow());
    p.pages = pages;
    return pages;
}

// Draws one page, counted from 1, into the port. False means that nothing was drawn and no state
// changed. It needs a job that PreparePrintPages has finished.
bool PrintViewPage(CDrawPort& dc, int page)
{
    int index = 0, layer = -1;
    CLayerTable* table = GetLayerTable();
    if (!Job().prepared || !MapPrintPage(page, index, layer) || !table || !DesignLoaded())
        return false;
    if (PrintSettingsInForce().Has(kPrintBatch) && layer < 0)
        return false;
    tagPRINTSTATE& p = PrintState();
    // The page borrows the view's mapping; the window on the screen keeps its own.
    const tagVIEWSTATE saved = ViewStateRecord();
    CDrawPort* const oldTarget = p.target;
    const bool wasPrinting = p.printing;
    ViewStateRecord().current = 0;  // no view tab takes the page's window
    p.printing = true;
    p.target = &dc;
    SetPrintPageWindow(index);
    // Separate from the job's saved layers, which belong to the whole job: this list only undoes
    // what ShowOnly does for one page.
    std::vector<int> visibility;
    if (layer >= 0) {
        for (int n = 0; n < table->GetCount(); ++n)
            visibility.push_back(table->GetLayer(n) ? table->GetLayer(n)->Visibility : 0);
        ShowOnly(*table, layer);
    }
    FillPrintBackground(dc);
    // Comes before the clip is set, because the title lies below the drawing's rectangle, and
    // after ShowOnly, because the title may look for the one visible layer.
    DrawPageBorderAndTitle(dc, index, layer);
    const CRect drawing(0, 0, Job().pageWidth, Job().pageHeight);
    dc.SetClip(&drawing);
    ResetPenCache();
    RedrawLayerTable(table, &dc, nullptr, nullptr);
    dc.SetClip(nullptr);
    ResetPenCache();
    for (size_t n = 0; n < visibility.size(); ++n)
        if (CLayer* l = table->GetLayer(static_cast<int>(n)))
            l->Visibility = visibility[n];
    // Puts the whole view record back, including the current tab that was set to 0 above.
    ViewStateRecord() = saved;
    p.target = oldTarget;
    p.printing = wasPrinting;
    return true;
}

void EndViewPrinting()
{
    // Must come before ResetPlotState, which clears the prepared flag that the restoring depends
    // on.
    RestoreAfterPrinting();
    ResetPlotState();
    tagPRINTSTATE& p = PrintState();
    // Read before the flag is cleared, because it decides below whether the screen is redrawn.
    const bool preview = p.preview;
    // Until this is cleared, mouse moves in the drawing window are ignored.
    p.printing = false;
    p.target = nullptr;
    p.preview = false;
    p.pages = 0;
    if (DesignLoaded())
        ColorBarChanged(false);
    if (!preview && DesignLoaded())
        AutoRedrawView(false);
}
