/*
 * Lays out a printed report in device pixels, so the arithmetic runs without a printer.
 * ReportMetrics turns page size and resolution into margins and spacings; CReportPageFlow takes a
 * copy of them and walks a current y down the page, asking its IReportPages for a new page when a
 * block passes the bottom. For tables, FitTableFont has to run before LayoutTableColumns, which
 * spreads the widths the fitting left in the columns. The design queries find what a drawing page
 * shows, and PlaceReportDrawing maps such extents into an area. The small guard classes change
 * shared settings in their constructors and put them back in their destructors.
 */
#include "io/export/plot/ReportLayout.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <set>

#include "appsvc/Color.h"
#include "appsvc/PrintSettings.h"
#include "layers/Layer.h"
#include "layers/LayerDesignExtents.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/Block.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"

std::string LabelWithColon(std::string_view label)
{
    size_t a = 0, b = label.size();
    // The cast matters: isspace and isalnum are undefined for negative values, which a plain char
    // above 127 can be. " Layer 3 " becomes "Layer 3:", while "Ready?" stays as it is.
    while (a < b && std::isspace(static_cast<unsigned char>(label[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(label[b - 1])))
        --b;
    std::string out(label.substr(a, b - a));
    if (!out.empty() && std::isalnum(static_cast<unsigned char>(out.back())))
        out += ':';
    return out;
}

int TitleFontSize(const ITextMeasure& measure, std::string_view title, int roomHeight, int roomWidth)
{
    for (int points = 28; points >= 12; points -= 2)
        if (measure.TextHeight(points, true) <= roomHeight && measure.TextWidth(title, points, true) <= roomWidth)
            return points;
    return 12;
}

namespace {

// Each call overwrites the widths, so the columns hold those of the latest size tried. The margin
// counts on both sides of the heading, and a hidden column gets width 0, which LayoutTableColumns
// relies on to leave it out of the spreading.
int MeasureReportColumns(const ITextMeasure& measure, std::vector<tagREPORTPRINTCOLUMN>& columns, int points,
                         int cellMargin, bool shortHeadings)
{
    int total = 0;
    for (tagREPORTPRINTCOLUMN& c : columns) {
        if (c.hidden) {
            c.width = 0;
            continue;
        }
        const std::string& text = shortHeadings && !c.shortHeading.empty() ? c.shortHeading : c.heading;
        c.width = measure.TextWidth(text, points, false) + 2 * cellMargin;
        total += c.width;
    }
    return total;
}

}  // namespace

int FitTableFont(const ITextMeasure& measure, std::vector<tagREPORTPRINTCOLUMN>& columns, int reportPoints,
                 int printableWidth, int cellMargin)
{
    // From 9 points the tries are 9, 8, 7, 6 with the full headings, then 9 to 6 again with the
    // short ones. A full heading in small type is thus preferred to a short one in larger type.
    for (bool shortHeadings : {false, true}) {
        for (int points = reportPoints; points >= 6; --points)
            if (MeasureReportColumns(measure, columns, points, cellMargin, shortHeadings) <= printableWidth)
                return points;
        if (shortHeadings)
            break;
        // The short texts replace the headings for good, so that the caller prints the text that
        // was measured.
        for (tagREPORTPRINTCOLUMN& c : columns)
            if (!c.shortHeading.empty())
                c.heading = c.shortHeading;
    }
    // Reached when nothing fits, or at once when reportPoints is below 6. The columns are measured
    // again at the returned size, and their total may exceed the printable width.
    MeasureReportColumns(measure, columns, 6, cellMargin, true);
    return 6;
}

void LayoutTableColumns(std::vector<tagREPORTPRINTCOLUMN>& columns, int printableLeft, int printableRight)
{
    int total = 0, n = 0;
    for (const tagREPORTPRINTCOLUMN& c : columns)
        if (!c.hidden) {
            total += c.width;
            ++n;
        }
    if (n == 0)
        return;
    // The division drops the remainder, and the share is negative when the headings are wider than
    // the page. Widths 100, 200, 100 between 50 and 750 leave 300 spare, so each column gains 100.
    const int spare = (printableRight - printableLeft - total) / n;
    for (tagREPORTPRINTCOLUMN& c : columns)
        if (c.width != 0)
            c.width += spare;
    int x = printableLeft, placed = 0;
    for (tagREPORTPRINTCOLUMN& c : columns) {
        if (placed == n)
            break;
        c.left = x;
        c.right = x + c.width;
        x = c.right + 1;
        if (++placed == n)
            c.right = printableRight;
    }
}

tagREPORTPLACEMENT PlaceReportDrawing(const TRct<int>& extents, int areaWidth, int areaHeight, std::uint32_t printFlags)
{
    tagREPORTPLACEMENT p;
    p.window = extents;
    // A zero area would be divided by below; the result keeps its zero size, with the window still
    // set to the extents.
    if (areaWidth <= 0 || areaHeight <= 0)
        return p;
    const bool fit = (printFlags & kPrintFitToPage) != 0, center = (printFlags & kPrintCenter) != 0;
    // A flat or empty extent counts as one unit, which keeps the scale finite. Converting before
    // subtracting avoids integer overflow on extents that span most of the int range.
    const double w = std::max(1.0, static_cast<double>(extents.x2) - extents.x1);
    const double h = std::max(1.0, static_cast<double>(extents.y2) - extents.y1);
    if (fit && center) {
        // As a fitted print page: the window grows on the spare side to the area's proportions.
        const double dx = std::max(0.0, (w * areaHeight / areaWidth < h ? h * areaWidth / areaHeight - w : 0) / 2);
        // At most one of dx and dy is above zero. A 100 x 100 window in a 200 x 100 area needs a
        // width of 200, so dx is 50 and dy is 0.
        const double dy = std::max(0.0, (w * areaHeight / areaWidth > h ? w * areaHeight / areaWidth - h : 0) / 2);
        const auto grow = [](long long v, double by) {
            // Growing extents near the int limits could pass them, so the sum is made in long long
            // and clamped before narrowing.
            return static_cast<int>(std::clamp<long long>(v + std::llround(by), INT32_MIN, INT32_MAX));
        };
        p.window = TRct<int>(grow(extents.x1, -dx), grow(extents.y1, -dy), grow(extents.x2, dx), grow(extents.y2, dy));
        p.width = areaWidth;
        p.height = areaHeight;
        return p;
    }
    // The smaller ratio keeps the whole window inside the area: 400 x 200 in 100 x 100 gives scale
    // 0.25 and a picture of 100 x 50, with y at 25 when centred. The clamps below keep a very thin
    // drawing at least one pixel wide.
    const double scale = std::min(areaWidth / w, areaHeight / h);
    p.width = std::clamp(static_cast<int>(std::lround(w * scale)), 1, areaWidth);
    p.height = std::clamp(static_cast<int>(std::lround(h * scale)), 1, areaHeight);
    if (center) {
        p.x = (areaWidth - p.width) / 2;
        p.y = (areaHeight - p.height) / 2;
    }
    return p;
}

// The old flags are saved in the initializer, before the body overwrites them. Nested guards must
// end in reverse order, or an older value is put back last.
CReportPrintFlags::CReportPrintFlags(std::uint32_t flags) : m_saved(PrintSettingsInForce().flags)
{
    PrintSettingsInForce().flags = flags;
}

CReportPrintFlags::~CReportPrintFlags() { PrintSettingsInForce().flags = m_saved; }

// At 600 pixels per inch a 5100 x 6600 page gets left 300, right 4800, paragraph 150 and 8 pixels
// per point. Points and pen width are held at 1 or more, since low resolutions would round them to
// 0.
tagREPORTMETRICS ReportMetrics(int pageWidth, int pageHeight, double ppx, double ppy)
{
    tagREPORTMETRICS m;
    const auto r = [](double v) { return static_cast<int>(std::lround(v)); };
    m.pageWidth = pageWidth;
    m.pageHeight = pageHeight;
    m.ppx = ppx;
    m.ppy = ppy;
    m.left = r(ppx / 2);
    m.top = r(ppy / 2);
    m.right = pageWidth - r(ppx / 2);
    m.bottom = pageHeight - r(ppy / 2);
    m.gap = r(ppy / 16);
    m.paragraph = r(ppy / 4);
    m.barHeight = r(ppy * 3 / 8);
    m.indent = r(ppx / 8);
    m.cellMargin = r(ppx / 32);
    m.points = std::max(1, r(ppy / 72));
    m.penWidth = std::max(1, r(ppx / 64));
    return m;
}

// Needed before any space is asked for. EndPage is called only by NewPage, so this class does not
// end the last page.
void CReportPageFlow::Begin()
{
    m_pages.StartPage();
    ++m_started;
    m_y = m_m.top;
}

void CReportPageFlow::NewPage()
{
    m_pages.EndPage();
    m_pages.StartPage();
    ++m_started;
    m_y = m_m.top;
}

bool CReportPageFlow::NeedSpace(int height)
{
    // A block ending exactly on the bottom still fits. The sum is made in 64 bits so that a huge
    // height cannot wrap. A block taller than the page starts one new page and then runs past its
    // bottom.
    if (static_cast<int64_t>(m_y) + height <= m_m.bottom)
        return false;
    NewPage();
    return true;
}

bool CReportPageFlow::EnsureSpace(int height, tagREPORTRECT& r)
{
    r.left = m_m.left;
    r.right = m_m.right;
    // Current y is not moved, so a caller that draws here has to advance it with SetCurrentY. On a
    // new page the gap is dropped and the block starts at the printable top.
    r.top = m_y + m_m.gap;
    r.bottom = r.top + height;
    if (r.bottom <= m_m.bottom)
        return false;
    NewPage();
    r.top = m_y;
    r.bottom = r.top + height;
    return true;
}

// Only top and bottom are written; left and right of r and of the further rectangles stay the
// caller's. Null entries are skipped.
bool CReportPageFlow::ReserveRow(int height, int offset, tagREPORTRECT& r, const std::vector<tagREPORTRECT*>& further)
{
    bool started = false;
    r.top = m_y + offset;
    r.bottom = r.top + height;
    if (r.bottom > m_m.bottom) {
        NewPage();
        started = true;
        r.top = m_y;
        r.bottom = r.top + height;
    }
    m_y = r.bottom;
    for (tagREPORTRECT* f : further)
        if (f) {
            f->top = r.top;
            f->bottom = r.bottom;
        }
    return started;
}

void CReportPageFlow::NextParagraph()
{
    // No page is started here even if y passes the bottom; the next request for space does that.
    if (m_y != m_m.top)
        m_y += m_m.paragraph;
}

// ---- the design's layer and assembly pages ----------------------------------------------------

namespace {

// Empty rectangles are kept out on both sides, so their coordinates never enter the min and max.
void ReportUnion(TRct<int>& all, const TRct<int>& r)
{
    if (r.IsEmpty())
        return;
    if (all.IsEmpty()) {
        all = r;
        return;
    }
    all = TRct<int>(std::min(all.x1, r.x1), std::min(all.y1, r.y1), std::max(all.x2, r.x2), std::max(all.y2, r.y2));
}

void FindSidesIn(const CLayerTable& design, tagASSEMBLYSIDES& sides, std::set<const CLayerTable*>& seen)
{
    // A design placed several times is searched once, and a design that reaches itself through its
    // images does not recurse forever.
    if (!seen.insert(&design).second)
        return;
    for (CBlock* block : design.GetBlocks()) {
        if (sides.top && sides.bottom)
            return;
        if (!block)
            continue;
        if (block->GetKind() == BLOCK_PART) {
            (static_cast<const CPartBlock*>(block)->Top ? sides.top : sides.bottom) = true;
        } else if (const CLayerTable* image = block->GetImageDesign()) {
            FindSidesIn(*image, sides, seen);
        }
    }
}

// Outline, Pin Num and the elements a parts view leaves out, by their place in the display list.
constexpr int kPartsViewOutline = 7, kPartsViewPinNum = 8;
constexpr int kPartsViewHidden[] = {4, 5, 6, 9, 10, 11, 12};

}  // namespace

TRct<int> GetVisibleDrawingExtents(CLayerTable& design)
{
    TRct<int> all = TRct<int>::Empty();
    const bool shadows = GetShadowLayerMode();
    for (int n = 0; n < design.GetCount(); ++n) {
        CLayer* l = design.GetLayer(n);
        if (!l || l == design.GetWorkLayer() || !l->Visibility || l->IsEmpty(true))
            continue;
        ReportUnion(all, l->GetExtents(false));
        ReportUnion(all, GetBlockInstanceExtents(l));
        CLayer* shadow = l->GetRedlineLayer();
        // A shadow layer counts only through its shown, non-empty parent; its own Visibility is
        // not asked.
        if (shadows && shadow && shadow->GetStore() && !shadow->IsEmpty(true))
            ReportUnion(all, shadow->GetExtents(true));
    }
    return all;
}

tagASSEMBLYSIDES FindAssemblySides(const CLayerTable& design)
{
    tagASSEMBLYSIDES sides;
    std::set<const CLayerTable*> seen;
    FindSidesIn(design, sides, seen);
    return sides;
}

// Goes by layer type alone, so a hidden or empty layer counts as well.
bool HasAssemblySideLayer(const CLayerTable& design, bool top)
{
    for (int n = 0; n < design.GetCount(); ++n)
        if (const CLayer* l = design.GetLayer(n)) {
            const int t = l->Type;
            if (top ? (t == LT_TOP || t == LT_PASTE_TOP || t == LT_MASK_TOP)
                    : (t == LT_BOTTOM || t == LT_PASTE_BOT || t == LT_MASK_BOT))
                return true;
        }
    return false;
}

// Looks at the design's own blocks only, whereas FindAssemblySides also follows panel images. A
// side found there can therefore have empty extents here.
TRct<int> SidePartExtents(const CLayerTable& design, bool top)
{
    TRct<int> all = TRct<int>::Empty();
    for (CBlock* block : design.GetBlocks())
        if (block && block->GetKind() == BLOCK_PART && static_cast<const CPartBlock*>(block)->Top == top) {
            TRct<int> r;
            if (block->GetExtents(r))
                ReportUnion(all, r);
        }
    return all;
}

bool IsSteppedPasteLayer(CLayer& layer)
{
    if ((layer.Type != LT_PASTE_TOP && layer.Type != LT_PASTE_BOT) || !layer.HasStorage())
        return false;
    for (int64_t i = 0, n = layer.GetSlotCount(); i < n; ++i) {
        CItemSlot* slot = layer.GetSlot(i);
        // Step index 0 is valid; a negative one means no step. The item must also have a step
        // area.
        if (slot && slot->HasLiveItem() && slot->item->GetStepIndex() >= 0 && slot->item->GetStepArea())
            return true;
    }
    return false;
}

// The pointers are borrowed from the layers' slots, in layer and then slot order. A part with
// flashes on several layers gets an entry for each flash.
std::vector<CDbItem*> PartPins(CLayerTable& design, const CPartBlock& part)
{
    std::vector<CDbItem*> pins;
    for (int n = 0; n < design.GetCount(); ++n) {
        CLayer* l = design.GetLayer(n);
        if (!l || l == design.GetWorkLayer() || !l->HasStorage())
            continue;
        for (int64_t i = 0, c = l->GetSlotCount(); i < c; ++i) {
            CItemSlot* slot = l->GetSlot(i);
            if (slot && slot->HasLiveItem() && slot->item->GetType() == ITEM_FLASH &&
                static_cast<const CDbFlash*>(slot->item)->GetPartId() == part.Id)
                pins.push_back(slot->item);
        }
    }
    return pins;
}

CPrintPartColours::CPrintPartColours(tagPARTSETTINGS& parts) : m_parts(parts), m_saved(parts.Elements)
{
    int grey = -1;
    // The test is strict: red 191 is replaced, 190 stays. The grey index is looked up once, at the
    // first match, and a failed lookup falls back to index 0.
    for (tagPARTELEMENT& e : parts.Elements)
        if (e.Display && e.Source == 2 && (ColorFromIndex(e.CustomColor) & 0xFF) > 190) {
            if (grey < 0)
                grey = std::max(0, ColorIndexFromRgb(0xBEBEBE));
            e.CustomColor = grey;
        }
}

// The whole element array is put back, so other changes made to it meanwhile are lost too. When
// this guard and CPartsViewDisplay are used together, the one made last must end first.
CPrintPartColours::~CPrintPartColours() { m_parts.Elements = m_saved; }

CPartsViewDisplay::CPartsViewDisplay(tagPARTSETTINGS& parts) : m_parts(parts), m_saved(parts.Elements)
{
    parts.Elements[kPartsViewOutline].Display = 1;
    parts.Elements[kPartsViewPinNum].Display = 1;
    for (const int i : kPartsViewHidden)
        parts.Elements[static_cast<size_t>(i)].Display = 0;
}

CPartsViewDisplay::~CPartsViewDisplay() { m_parts.Elements = m_saved; }
