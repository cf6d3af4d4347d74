/*
 * Turns a hole chart into graphics: it lays out the table, draws it into a scratch layer, makes
 * that layer one aperture flashed on the drawing layer, and flashes symbol apertures at the drill
 * layer's hits. BuildHoleChartImage runs the first part through DrawHoleChartTable, which reloads
 * the tools and calls LayoutHoleChart first, because cell positions come from measured widths.
 * PlaceHoleChartSymbols runs the second and tags its flashes with the chart, hit and tool, by
 * which later calls delete or relink them. The CHoleChart carries the state between calls: sizes,
 * anchor, layer ids, the picture's id and D-code, and reuseDCode, the D-code wanted for the next
 * symbol.
 */
#include "docgraphics/HoleChartPicture.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "appsvc/Env.h"
#include "core/StringTable.h"
#include "core/TRct.h"
#include "docgraphics/DocText.h"
#include "docgraphics/HoleChart.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/DrillItems.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/NcItem.h"
#include "model/PanelBlock.h"
#include "model/UserProp.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "panel/PanelFlatten.h"

namespace {

// Longer letter symbols are cut to this many characters before they are measured and drawn.
constexpr int kMaxSymbolLetters = 9;

bool IsChartHitKind(int type)
{
    return type == ITEM_DRILL || type == ITEM_SLOT || type == ITEM_DRILLED_CIRCLE || type == ITEM_DRILLED_TEXT;
}

// Only a list of two or more lines loses an empty last line, so a text with a single empty line
// still gives one line to measure and draw.
std::vector<std::string> CellLines(const std::string& text)
{
    std::vector<std::string> lines = DocTextLines(text);
    // The trailing break of a title ends its last line; the measurement adds the spare line.
    if (lines.size() > 1 && lines.back().empty())
        lines.pop_back();
    return lines;
}

// Clears the rotation on a copy of the settings, so widths and heights are those of upright text
// and the chart keeps its own settings.
tagDOCTEXTSIZE Measure(const CHoleChart& chart, const std::string& text)
{
    tagTEXT settings = chart.TextSettings();
    settings.Rotate = 0;
    return MeasureDocText(CellLines(text), settings);
}

// Works at 2540000 units to the inch, rounding halves away from zero: 0.01 inch gives 25400.
int RoundInch(double inches) { return static_cast<int>(std::lround(inches * 2540000.0)); }

// The margins of a cell text, computed in inches.
void Margins(const CHoleChart& chart, double kx, double ky, int& dx, int& dy)
{
    const double in = 2540000.0;
    // Font kind 2 ignores kx and ky and uses fixed factors with measuredFontWidth, so that width
    // must be set before a cell is drawn. For other kinds a textWidth of 254000, spacing 1 and kx
    // 1.3 give 0.1 / 2 * 1.3 = 0.065 inch, or 165100 units.
    if (chart.fontKind == 2) {
        dx = RoundInch(chart.measuredFontWidth / in / 2 * chart.charSpacing * 0.9);
        dy = RoundInch(chart.textHeight / in / 2 * chart.lineSpacing * 0.7);
    } else {
        dx = RoundInch(chart.textWidth / in / 2 * chart.charSpacing * kx);
        dy = RoundInch(chart.textHeight / in / 2 * chart.lineSpacing * ky);
    }
}

// Reads the leading digits and ignores what follows them, so "12A" means symbol 12 if the library
// has more than 12. Returns false and leaves number untouched when the text does not start with a
// digit or the value is past the last symbol.
bool IsLibrarySymbolText(const std::string& text, int& number)
{
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])))
        return false;
    long v = 0;
    // Stopping after nine digits keeps the value at 999999999 or less, which fits even a 32-bit
    // long.
    for (std::size_t i = 0; i < text.size() && i < 9 && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        v = v * 10 + (text[i] - '0');
    if (v >= HoleChartSymbolCount())
        return false;
    number = static_cast<int>(v);
    return true;
}

// Takes the upper left corner of the cell; y grows upwards, so the margin is added to x and
// subtracted from y.
void DrawCellText(CLayerTable& table, const CHoleChart& chart, CLayer& scratch, int pen, const std::string& text,
                  int cx, int cy)
{
    int dx = 0, dy = 0;
    Margins(chart, 1.3, 1.2, dx, dy);
    tagTEXT settings = chart.TextSettings();
    settings.Rotate = 0;
    (void)table;
    AddDocText(scratch, {cx + dx, cy - dy}, CellLines(text), settings, pen);
}

// Callers use this straight after a successful AddFlash to reach the new flash, so nothing may be
// added to the layer in between.
CDbItem* LastItem(CLayer& layer) { return layer.GetLastItem(); }

void SetProp(CDbItem& item, const char* name, std::int32_t value)
{
    item.EnsurePropertyList()->SetInteger(StringId(name), value);
}

// Returns false for a missing list, a missing property or one without a value, and then leaves
// value as the caller set it.
bool GetProp(const CDbItem& item, const char* name, std::int32_t& value)
{
    const CPropertyList* list = item.GetPropertyList();
    const CUserProp* p = list ? list->Find(StringId(name)) : nullptr;
    if (!p || !p->HasValue())
        return false;
    value = p->GetInteger();
    return true;
}

// Needs the kDocItemProperties flag as well as a matching id. The id is stored as a signed number,
// so it is cast back to unsigned before the comparison.
bool IsChartSymbolFlash(const CDbItem& item, std::uint32_t chartId)
{
    std::int32_t id = 0;
    return item.GetType() == ITEM_FLASH && (item.GetFlags() & kDocItemProperties) &&
        GetProp(item, kHoleChartIdProp, id) && static_cast<std::uint32_t>(id) == chartId;
}

// Walks by slot index and reads the slot count again on each pass, so items added by f would be
// visited too. Callers that change a layer therefore only collect pointers here and act on them
// afterwards.
template <class F>
void ForEachLiveItem(CLayer& layer, F f)
{
    for (int64_t i = 0; i < layer.GetSlotCount(); ++i) {
        CItemSlot* slot = layer.GetSlot(i);
        if (slot && slot->item && slot->HasLiveItem() && !slot->IsDeleted())
            f(*slot->item);
    }
}

// Flags both the aperture and, for a custom one, the definition behind it; an empty D-code is
// ignored.
void MarkLive(CApertureList& list, int d)
{
    if (CAperture* ap = list.GetAt(d)) {
        ap->SetFlag(kDocApFlag);
        if (auto* custom = dynamic_cast<CApCustom*>(ap))
            if (CCustomAp* def = custom->GetCustomAp())
                def->flags |= kDocApFlag | kDocDefInternal;
    }
}

}  // namespace

// The id is written in lowercase hex, so id 26 gives "HoleChart1a"; eight hex digits at most fit
// the buffer with room to spare.
std::string HoleChartImageName(std::uint32_t id)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "HoleChart%x", static_cast<unsigned>(id));
    return buf;
}

// Symbol "A" of tool 3 gives "DrillSymbol_A_3". DeleteDrillSymbolFlashes recognises symbols by the
// start of this name, so the two must change together.
std::string DrillSymbolName(const std::string& symbol, int tool)
{
    return "DrillSymbol_" + symbol + "_" + std::to_string(tool);
}

// Measures the title, labels and fields, stores the sizes in the chart and returns the outer size.
// It must run again after a text or tool change, since the drawing code reads the stored widths.
tagHCOUTLINE LayoutHoleChart(CHoleChart& chart)
{
    // Column widths below only grow through std::max, so sizes left by an earlier layout have to
    // go first.
    chart.ClearSizes();
    if (chart.title.empty())
        chart.title = kHoleChartDefaultTitle;
    const tagDOCTEXTSIZE title = Measure(chart, chart.title);
    chart.titleWidth = title.width;
    // The title's height serves as the height of each row, so a taller title makes the header and
    // data rows taller as well.
    chart.rowHeight = title.height;
    // Margins reads this width for font kind 2, which is one reason the layout comes before any
    // cell text is drawn.
    if (chart.fontKind == 2)
        chart.measuredFontWidth = title.lastCharWidth;
    for (tagHCCOLUMN& c : chart.columns) {
        c.width = std::max(c.width, Measure(chart, c.label).width);
        for (const tagHCFIELD& f : c.fields)
            c.width = std::max(c.width, Measure(chart, f.text).width);
    }
    // Summed in 64 bits so that many wide columns cannot overflow. The cap used below is about
    // half the int range, which leaves room for adding the line width.
    long long sum = 0;
    for (const tagHCCOLUMN& c : chart.columns)
        sum += c.width;
    if (sum > chart.titleWidth) {
        chart.tableWidth = static_cast<int>(std::min<long long>(sum, 0x3FFFFFFF));
    } else {
        chart.tableWidth = chart.titleWidth;
        // When the title is the wider part, the spare width goes to the Size column, or to the
        // first column if there is none. With a title of 900 and columns of 200, 300 and 100, that
        // column grows by 300 so the columns still fill the table.
        const int size = chart.FindColumn(HCC_SIZE);
        const int widen = size >= 0 ? size : 0;
        if (!chart.columns.empty())
            chart.columns[static_cast<std::size_t>(widen)].width += static_cast<int>(chart.titleWidth - sum);
    }
    // The two extra rows are the title and the header: five data rows of height 100 make 700.
    chart.tableHeight = (chart.RowCount() + 2) * chart.rowHeight;
    return {chart.symbolLineWidth + chart.tableWidth, chart.tableHeight};
}

// Draws the grid first, then the title, then the cells row by row. A failed line or flash makes
// the result false, but the drawing goes on.
bool DrawHoleChartTable(CLayerTable& table, CHoleChart& chart, CLayer& scratch, int pen)
{
    // The tools are loaded before the layout because their texts decide the column widths; without
    // a drill layer the chart is drawn with the rows it already holds.
    if (CLayer* drill = chart.DrillLayer(table))
        chart.LoadTools(*drill);
    const tagHCOUTLINE outline = LayoutHoleChart(chart);
    const int W = outline.width, H = outline.height;
    const int x = chart.anchor.x, y = chart.anchor.y;
    const int top = y + H / 2, bottom = y - H / 2, left = x - W / 2, right = x + W / 2;
    const int rows = chart.RowCount();
    bool ok = true;
    // Two data rows give five horizontal lines: above the title, below it, below the header and
    // below each row.
    for (int k = 0; k <= rows + 2; ++k) {
        const int at = top - k * chart.rowHeight;
        ok = scratch.AddDraw({left, at}, {right, at}, pen, 0, 0, 0, false) && ok;
    }
    ok = scratch.AddDraw({left, bottom}, {left, top}, pen, 0, 0, 0, false) && ok;
    ok = scratch.AddDraw({right, bottom}, {right, top}, pen, 0, 0, 0, false) && ok;
    int sep = left;
    // The separators stop one row below the top because the title spans all columns, and the last
    // column is left out because the frame closes it.
    for (std::size_t c = 0; c + 1 < chart.columns.size(); ++c) {
        sep += chart.columns[c].width;
        ok = scratch.AddDraw({sep, bottom}, {sep, top - chart.rowHeight}, pen, 0, 0, 0, false) && ok;
    }
    // The x value is the left edge plus half the width the title leaves free in the table.
    DrawCellText(table, chart, scratch, pen, chart.title, x + (chart.tableWidth - chart.titleWidth) / 2 - W / 2, top);
    // Row -1 is the header. With top at 500 and a row height of 100, the header starts at 400 and
    // the first data row at 300.
    for (int r = -1; r < rows; ++r) {
        const int y0 = top - (r + 2) * chart.rowHeight;
        int cx = left;
        for (const tagHCCOLUMN& column : chart.columns) {
            const bool header = r < 0;
            const tagHCFIELD* field = !header && r < static_cast<int>(column.fields.size())
                ? &column.fields[static_cast<std::size_t>(r)]
                : nullptr;
            const std::string& text = header ? column.label : (field ? field->text : column.label);
            // A column with fewer fields than the chart has rows leaves the cell blank, but cx
            // must still advance or the cells to its right would shift left.
            if (!header && !field) {
                cx += column.width;
                continue;
            }
            int number = 0;
            const bool symbolCell = !header && column.type == HCC_SYMBOL && IsLibrarySymbolText(text, number);
            int f = 0;
            if (!symbolCell && (column.justify == HCJ_CENTRE || column.justify == HCJ_RIGHT)) {
                const int w = Measure(chart, text).width;
                // In a column 300 wide, a text 100 wide moves by 100 when centred and by 200 when
                // right justified. The step at the end of the loop adds the width less this shift,
                // so the next cell starts on its boundary.
                f = column.justify == HCJ_CENTRE ? column.width / 2 - w / 2 : column.width - w;
            }
            cx += f;
            if (symbolCell) {
                // Each symbol cell gets a new aperture at a free hidden D-code, half a row wide.
                // BuildHoleChartImage deletes these once the picture is made. If none can be made
                // the cell stays empty and the result is not affected.
                const int d = MakeLibrarySymbol(table, chart.rowHeight / 2, number, 0, nullptr, false);
                if (d > 0)
                    ok = scratch.AddFlash({cx + column.width / 2, y0 - chart.rowHeight / 2}, d, 0, 0, 0, false) && ok;
            } else {
                DrawCellText(table, chart, scratch, pen, text, cx, y0);
            }
            cx += column.width - f;
        }
    }
    return ok;
}

// Copies a library definition into the design's list, points a hidden custom aperture at it and
// scales that. Returns the D-code, or -1 if the list or symbol is missing, the width is not
// positive or no D-code can be had.
int MakeLibrarySymbol(CLayerTable& table, int width, int symbol, int d, const std::string* name, bool temporary)
{
    CApertureList* list = table.GetApertureList();
    const CApertureList& library = HoleChartSymbolLibrary();
    int seen = -1;
    const CCustomAp* source = nullptr;
    // Only definitions with a graphic are counted, since seen is incremented after the other tests
    // pass. If entry 0 has no graphic but entries 1 and 2 do, symbol 1 is entry 2.
    for (int k = 0; k < library.GetCustomApCount() && !source; ++k)
        if (const CCustomAp* def = library.GetCustomApAt(k); def && def->graphic && ++seen == symbol)
            source = def;
    if (!list || !source || width <= 0)
        return -1;
    const std::string own =
        name ? *name : list->MakeUniqueCustomName(temporary ? "$HCTempCustomName" : "$HCCustomName");
    const int index = list->AddCustomAp(own, *source->graphic);
    if (index < 0)
        return -1;
    // An occupied D-code is never overwritten; a free hidden one is taken instead. A caller that
    // wants to keep a number must delete its old aperture first, as RelinkHoleChartSymbols does.
    if (d <= 0 || list->GetAt(d))
        d = list->GetFreeHiddenDCode();
    if (d <= 0)
        return -1;
    auto* ap = new CApCustom(index, ApTypeThruHole, list);
    // The list owns the aperture only once it accepts it, so a refused one is deleted here.
    if (!list->SetAperture(d, ap)) {
        delete ap;
        return -1;
    }
    ap->SetFlag(AP_FLAG_HIDDEN);
    // The graphic's own width is preferred and the definition's is the fallback. A source 100000
    // wide and a wanted width of 50000 give a scale of 0.5; with no positive width the symbol
    // stays unscaled.
    const int sourceWidth = source->graphic->width > 0 ? source->graphic->width : source->GetWidth();
    if (sourceWidth > 0)
        ap->ScaleUniform(static_cast<double>(width) / sourceWidth);
    MarkLive(*list, d);
    return d;
}

// Draws the letters as text in a scratch layer and turns that into an aperture. The name is used
// as passed, so it may hold more letters than are drawn.
int MakeLetterSymbol(CLayerTable& table, const CHoleChart& chart, int width, const std::string& letters, int d,
                     const std::string& name, bool live)
{
    CApertureList* list = table.GetApertureList();
    if (!list || width <= 0)
        return -1;
    CDocPen pen(*list, chart.symbolLineWidth);
    CDocScratchLayer scratch(table);
    tagTEXT settings = chart.TextSettings();
    settings.Rotate = 0;
    settings.Height = settings.Width = width;
    const std::vector<std::string> lines = {letters.substr(0, kMaxSymbolLetters)};
    const tagDOCTEXTSIZE size = MeasureDocText(lines, settings);
    int dx = 0, dy = 0;
    // Margins takes its sizes from a chart, so a throwaway one is filled with the symbol's
    // dimensions. The real chart's text size would give margins that do not fit the symbol.
    CHoleChart sized;
    sized.fontKind = chart.fontKind;
    sized.textWidth = sized.textHeight = width;
    sized.charSpacing = chart.charSpacing;
    sized.lineSpacing = chart.lineSpacing;
    sized.measuredFontWidth = size.lastCharWidth;
    Margins(sized, 1.2, 1.2, dx, dy);
    AddDocText(scratch.Layer(), {dx + size.first.x, size.first.y - dy}, lines, settings, pen.DCode());
    TPt<int> origin(0, 0);
    return MakeDocAperture(table, scratch.Layer(), d, name, 0, origin, live);
}

// Chooses between a library symbol and letters by the cell's text. A number beyond the library is
// drawn as letters: with 20 symbols, "25" becomes the two characters 2 and 5.
int MakeRowSymbol(CLayerTable& table, CHoleChart& chart, const tagHCFIELD& cell, bool live)
{
    const int width = chart.SymbolWidth(table, cell.tool);
    int number = 0;
    const int reuse = chart.reuseDCode;
    if (IsLibrarySymbolText(cell.text, number)) {
        const CApertureList& library = HoleChartSymbolLibrary();
        int seen = -1;
        std::string defName;
        // Must count in the same way as MakeLibrarySymbol, or the aperture would carry the name of
        // another symbol than the one it shows.
        for (int k = 0; k < library.GetCustomApCount(); ++k)
            if (const CCustomAp* def = library.GetCustomApAt(k); def && def->graphic && ++seen == number) {
                defName = def->name;
                break;
            }
        const std::string name = DrillSymbolName(defName, cell.tool);
        return MakeLibrarySymbol(table, width, number, reuse, &name, false);
    }
    return MakeLetterSymbol(table, chart, width, cell.text, reuse, DrillSymbolName(cell.text, cell.tool), live);
}

// Draws the table into a scratch layer, makes the picture aperture and then updates the existing
// picture flash or adds a new one. False can also mean that the picture exists but some line or
// flash failed.
bool BuildHoleChartImage(CLayerTable& table, CHoleChart& chart, bool live)
{
    CApertureList* list = table.GetApertureList();
    CLayer* drawing = chart.DrawingLayer(table);
    if (!list || !drawing)
        return false;
    CDocScratchLayer scratch(table);
    bool ok = true;
    {
        CDocPen pen(*list, chart.symbolLineWidth);
        const std::int16_t rotation = chart.rotation;
        // The table is drawn upright and the rotation is handed to MakeDocAperture in thousandths,
        // so 90 is passed as 90000. The chart's value is restored straight after the drawing.
        chart.rotation = 0;
        ok = DrawHoleChartTable(table, chart, scratch.Layer(), pen.DCode());
        chart.rotation = rotation;
        // The picture is drawn about its anchor, where its flash stands.
        TPt<int> origin = chart.anchor;
        std::set<int> used;
        // The flashes in the scratch layer are the symbol cells, and a set keeps each D-code once
        // for the deletion below.
        ForEachLiveItem(scratch.Layer(), [&](CDbItem& item) {
            if (item.GetType() == ITEM_FLASH)
                used.insert(item.GetDCodeValue());
        });
        const int old = chart.imageDCode;
        const int d =
            MakeDocAperture(table, scratch.Layer(), old, HoleChartImageName(chart.id), rotation * 1000, origin, live);
        // The cell symbols go only after the picture has been made from the layer that uses them,
        // and before the failure check, so they do not stay behind when no aperture came out.
        for (int u : used)
            if (u > 0 && u != d)
                DeleteDocAperture(*list, u);
        if (d <= 0)
            return false;
        chart.imageDCode = d;
        if (CDbItem* image = chart.ImageItem(table)) {
            // The flash is changed through a clone given to UpdateItem, and only when its D-code
            // or position differs. The clone stays owned here and is freed at the end of the
            // block.
            if (image->GetDCodeValue() != d || image->GetLocation() != chart.anchor) {
                std::unique_ptr<CDbItem> copy(image->Clone());
                if (auto* flash = dynamic_cast<CDbFlash*>(copy.get()))
                    flash->SetDCode(d);
                copy->SetLocation(chart.anchor);
                ok = drawing->UpdateItem(image, copy.get(), false, true, true) && ok;
                // The picture no longer uses its former aperture.
                if (old > 0 && old != d && list->GetAt(old))
                    DeleteDocAperture(*list, old);
            }
        } else {
            if (!drawing->AddFlash(chart.anchor, d, live ? kDocItemNoUndo : 0, 0, 0, false))
                return false;
            CDbItem* flash = LastItem(*drawing);
            if (!flash)
                return false;
            // The chart's id before the item's own: an update keeps the item's id last.
            if (live)
                SetProp(*flash, kHoleChartIdProp, static_cast<std::int32_t>(chart.id));
            chart.imageUid = flash->GetUniqueId();
        }
    }
    // Zero means the chart had no drawing layer recorded, so it now remembers the one just used.
    if (!chart.drawingLayerId)
        chart.drawingLayerId = drawing->ID;
    return ok;
}

// Adds one symbol flash for the hit at the given point, which differs from the hit's own location
// for patterns and drilled circles.
bool PlaceHoleChartSymbol(CLayerTable& table, CHoleChart& chart, CDbItem& hit, const TPt<int>& at, bool live)
{
    CLayer* drawing = chart.DrawingLayer(table);
    if (!drawing)
        return false;
    // MakeRowSymbol reads this as the D-code to use, and zero lets a new symbol take a free one.
    chart.reuseDCode = 0;
    const int d = chart.GetHitSymbol(table, hit, live);
    if (d < 0)
        return false;
    if (!drawing->AddFlash(at, d, live ? (kDocItemNoUndo | kDocItemProperties) : 0, 0, 0, false))
        return false;
    CDbItem* flash = LastItem(*drawing);
    if (!flash)
        return false;
    // The test for an NC item comes first because the cast is valid only then; other items count
    // as plated.
    const bool plated = !hit.IsNC() || static_cast<const CDbNC&>(hit).GetPlating() != 2;
    // RelinkHoleChartSymbols reads these back: the hit's id for an ordinary chart, and the tool
    // number combined with the plated bit for a frozen one.
    SetProp(*flash, kHoleChartHitProp, static_cast<std::int32_t>(hit.GetUniqueId()));
    SetProp(*flash, kHoleChartIdProp, static_cast<std::int32_t>(chart.id));
    SetProp(*flash, kHoleChartToolProp, hit.GetTool() | (plated ? kHoleChartPlatedBit : 0));
    return true;
}

// Returns the number of flashes added, each success counting as 1. Existing flashes are not looked
// for, so old symbols must be deleted first or hits would be marked twice.
int PlaceHoleChartSymbols(CLayerTable& table, CHoleChart& chart, bool live)
{
    CLayer* drill = chart.DrillLayer(table);
    if (!drill) {
        TRELIS_LOG_ASSUME();
        return 0;
    }
    chart.ResetSymbolDCodes();
    // The hits first: placing adds to the drawing layer, which may be walked too.
    std::vector<CDbItem*> hits;
    ForEachLiveItem(*drill, [&](CDbItem& item) {
        if (IsChartHitKind(item.GetType()) && item.IsNC())
            hits.push_back(&item);
    });
    int placed = 0;
    for (CDbItem* hit : hits) {
        const TPt<int> loc = hit->GetLocation();
        if (hit->GetType() == ITEM_DRILL) {
            const CNCTool* tool = drill->GetNCTool(hit->GetTool());
            // A pattern tool gets a symbol at each drilled circle and at the start of each drilled
            // line or arc, selected by the code range of the primitive. A pattern without such
            // elements gets none, while a pattern tool with no graphic is treated as a plain hit.
            if (tool && tool->isPatternTool && tool->pattern && tool->pattern->graphic) {
                for (const tagADPRIM* p = tool->pattern->graphic->Head(); p; p = p->next) {
                    const unsigned code = p->Code();
                    if (p->type == ADP_CIRCLE && code >= kPatternDrillHit && code < kPatternDrilledLine) {
                        const auto* c = static_cast<const tagADCIRCLE*>(p);
                        // Pattern coordinates are relative to the hit: a hit at 1000, 2000 with a
                        // circle at 50, -30 is marked at 1050, 1970.
                        placed += PlaceHoleChartSymbol(table, chart, *hit, {loc.x + c->x, loc.y + c->y}, live);
                    } else if (p->type == ADP_LINE && code >= kPatternDrilledLine &&
                               code < kPatternDrilledLine + 1000) {
                        const auto* l = static_cast<const tagADLINE*>(p);
                        placed += PlaceHoleChartSymbol(table, chart, *hit, {loc.x + l->x1, loc.y + l->y1}, live);
                    } else if (p->type == ADP_ARC && code >= kPatternDrilledArc && code < kPatternDrilledArc + 1000) {
                        const auto* a = static_cast<const tagADARC*>(p);
                        placed += PlaceHoleChartSymbol(table, chart, *hit, {loc.x + a->sx, loc.y + a->sy}, live);
                    }
                }
                continue;
            }
            placed += PlaceHoleChartSymbol(table, chart, *hit, loc, live);
        } else if (hit->GetType() == ITEM_DRILLED_CIRCLE) {
            const auto* circle = static_cast<const CDbDrilledCircle*>(hit);
            const int size = drill->GetNCToolSize(hit->GetTool());
            // The symbol goes to the left side of the circle, half a tool width in from the
            // radius: centre 1000, radius 400 and tool size 100 give x = 650.
            placed += PlaceHoleChartSymbol(table, chart, *hit, {loc.x + size / 2 - circle->GetRadius(), loc.y}, live);
        } else {
            placed += PlaceHoleChartSymbol(table, chart, *hit, loc, live);
        }
    }
    return placed;
}

// Removes the flashes before their apertures, so no flash is left pointing at a deleted D-code.
// Many flashes share a symbol, and the set makes each aperture go once.
void DeleteHoleChartSymbols(CLayerTable& table, CHoleChart& chart)
{
    CLayer* drawing = chart.DrawingLayer(table);
    CApertureList* list = table.GetApertureList();
    if (!drawing || !list)
        return;
    std::vector<CDbItem*> doomed;
    std::set<int> dcodes;
    ForEachLiveItem(*drawing, [&](CDbItem& item) {
        if (IsChartSymbolFlash(item, chart.id)) {
            doomed.push_back(&item);
            dcodes.insert(item.GetDCodeValue());
        }
    });
    for (CDbItem* item : doomed)
        drawing->DeleteItem(item, false, true, true);
    for (int d : dcodes)
        if (d > 0)
            DeleteDocAperture(*list, d);
}

// Goes by the definition's name rather than by properties, so it takes the symbols of whichever
// chart drew them. A D-code without a custom aperture gives a null cast and is passed over.
void DeleteDrillSymbolFlashes(CLayerTable& table, CLayer& layer)
{
    CApertureList* list = table.GetApertureList();
    if (!list)
        return;
    std::vector<CDbItem*> doomed;
    std::set<int> dcodes;
    ForEachLiveItem(layer, [&](CDbItem& item) {
        if (item.GetType() != ITEM_FLASH)
            return;
        const auto* custom = dynamic_cast<const CApCustom*>(list->GetAt(item.GetDCodeValue()));
        const CCustomAp* def = custom ? custom->GetCustomAp() : nullptr;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        if (def && def->name.rfind("DrillSymbol", 0) == 0) {
            doomed.push_back(&item);
            dcodes.insert(item.GetDCodeValue());
        }
    });
    for (CDbItem* item : doomed)
        layer.DeleteItem(item, false, true, true);
    for (int d : dcodes)
        DeleteDocAperture(*list, d);
}

// Gives the flashes new apertures while keeping the flashes themselves. A frozen chart finds its
// symbol from the tool stored on the flash, any other chart from the hit on the drill layer.
void RelinkHoleChartSymbols(CLayerTable& table, CHoleChart& chart, CLayer& drawing)
{
    CLayer* drill = chart.DrillLayer(table);
    std::vector<CDbItem*> flashes;
    ForEachLiveItem(drawing, [&](CDbItem& item) {
        if (IsChartSymbolFlash(item, chart.id))
            flashes.push_back(&item);
    });
    chart.ResetSymbolDCodes();
    // The read apertures go first, so that the fresh ones take their D-codes again.
    if (CApertureList* list = table.GetApertureList()) {
        std::set<int> old;
        for (CDbItem* flash : flashes)
            old.insert(flash->GetDCodeValue());
        for (int d : old)
            if (d > 0 && list->GetAt(d))
                DeleteDocAperture(*list, d);
    }
    for (CDbItem* flash : flashes) {
        int d = -1;
        if (chart.frozen) {
            std::int32_t value = 0;
            if (!GetProp(*flash, kHoleChartToolProp, value))
                continue;
            // The flash still holds its former number although that aperture is gone, so the
            // number can be offered to the fresh symbol.
            chart.reuseDCode = flash->GetDCodeValue();
            // Masking out the plated bit and the sign bit leaves the tool number: 5 stored with
            // the plated bit gives tool 5, plated.
            d = chart.FindSymbolDCode(table, value & ~(kHoleChartPlatedBit | static_cast<std::int32_t>(0x80000000u)),
                                      (value & kHoleChartPlatedBit) != 0, true);
        } else {
            std::int32_t hid = 0;
            if (!GetProp(*flash, kHoleChartHitProp, hid) || !drill)
                continue;
            const int index = drill->FindItemByUID(hid);
            CItemSlot* slot = index >= 0 ? drill->GetSlot(index) : nullptr;
            if (!slot || !slot->item)
                continue;
            chart.reuseDCode = flash->GetDCodeValue();
            d = chart.GetHitSymbol(table, *slot->item, true);
        }
        // Cleared so that a symbol made later does not ask for this flash's D-code.
        chart.reuseDCode = 0;
        std::unique_ptr<CDbItem> copy(flash->Clone());
        if (auto* f = dynamic_cast<CDbFlash*>(copy.get()))
            f->SetDCode(d);
        drawing.UpdateItem(flash, copy.get(), false, true, true);
    }
}

// With deleteItem false the flash and its id are kept, so the next BuildHoleChartImage can point
// the same flash at the new aperture. The D-code is forgotten in both cases.
void DeleteHoleChartImage(CLayerTable& table, CHoleChart& chart, bool deleteItem)
{
    CApertureList* list = table.GetApertureList();
    if (deleteItem)
        if (CDbItem* image = chart.ImageItem(table))
            if (CLayer* layer = chart.DrawingLayer(table))
                layer->DeleteItem(image, false, true, true);
    if (deleteItem)
        chart.imageUid = 0;
    if (list && chart.imageDCode > 0)
        DeleteDocAperture(*list, chart.imageDCode);
    chart.imageDCode = 0;
}

// The old symbols have to go before new ones are placed. The result tells only about the picture,
// not about how many symbols were placed.
bool RegenerateHoleChart(CLayerTable& table, CHoleChart& chart)
{
    DeleteHoleChartImage(table, chart, false);
    DeleteHoleChartSymbols(table, chart);
    const bool ok = BuildHoleChartImage(table, chart, true);
    PlaceHoleChartSymbols(table, chart, true);
    return ok;
}

void RefreshHoleCharts(CLayerTable& table)
{
    // A copy: regenerating never links or unlinks, but the list must not move under the walk.
    const auto charts = HoleChartList();
    for (const auto& chart : charts)
        if (!chart->frozen)
            RegenerateHoleChart(table, *chart);
}

namespace {

// Returns the numbered layer if it is valid, or else sets up a free layer named after the title's
// first 260 characters. An existing layer that is not a drawing layer gives null and is left
// unchanged.
CLayer* TakeDrawingLayer(CLayerTable& table, CHoleChart& chart, int number)
{
    CLayer* layer = table.IsValidLayer(number, false) ? table.GetLayer(number) : nullptr;
    if (!layer) {
        layer = table.GetFreeLayer(false);
        if (!layer)
            return nullptr;
        layer->SetLyrName(chart.title.substr(0, 260).c_str());
        layer->SetType(LT_DRAWING, false);
    }
    return layer->Type == LT_DRAWING ? layer : nullptr;
}

// Moves the picture so that the chosen corner lies on the point, reports its size and places the
// symbols. A justify value outside 1 to 4 leaves the flash where it is.
tagHCPLACED FinishPlaced(CLayerTable& table, CHoleChart& chart, CLayer& drawing, const TPt<int>& at, int justify,
                         bool live)
{
    tagHCPLACED out;
    if (CDbItem* image = chart.ImageItem(table)) {
        if (justify >= 1 && justify <= 4) {
            const TRct<int> e = DocItemExtents(*image);
            const TPt<int> loc = image->GetLocation();
            TPt<int> corner;
            switch (justify) {
            case 1:
                corner = {e.x1, e.y2};
                break;  // upper left
            case 2:
                corner = {e.x2, e.y2};
                break;  // upper right
            case 3:
                corner = {e.x1, e.y1};
                break;  // lower left
            default:
                corner = {e.x2, e.y1};
                break;  // lower right
            }
            // The point becomes the corner: the flash moves by the point minus the corner.
            const TPt<int> moved(loc.x + at.x - corner.x, loc.y + at.y - corner.y);
            std::unique_ptr<CDbItem> copy(image->Clone());
            copy->SetLocation(moved);
            drawing.UpdateItem(image, copy.get(), false, true, true);
            // The anchor moves by the same distance as the flash, or the next rebuild would put
            // the picture back.
            chart.anchor = {chart.anchor.x + moved.x - loc.x, chart.anchor.y + moved.y - loc.y};
            // Looked up again because the update may have replaced the item the old pointer refers
            // to.
            image = chart.ImageItem(table);
        }
        if (image) {
            const TRct<int> e = DocItemExtents(*image);
            out.width = e.x2 - e.x1;
            out.height = e.y2 - e.y1;
        }
    }
    PlaceHoleChartSymbols(table, chart, live);
    out.ok = true;
    return out;
}

}  // namespace

// Returns an empty result unless there is a drawing layer and the drill layer is an NC layer. The
// chart gets a new id and starts without a picture, so one drawn earlier from the same object is
// not taken over.
tagHCPLACED CreateHoleChartAt(CLayerTable& table, CHoleChart& chart, const TPt<int>& at, int justify, int sizeOffset,
                              int drawingLayer, int drillLayer, bool live)
{
    CLayer* drawing = TakeDrawingLayer(table, chart, drawingLayer);
    CLayer* drill = table.IsValidLayer(drillLayer, false) ? table.GetLayer(drillLayer) : nullptr;
    if (!drawing || !drill || !drill->IsNCLayer())
        return {};
    CNCToolTable* tools = drill->GetNCToolTable();
    // Changes the tools of the real drill layer, so each call must be matched by one with the
    // opposite sign. Tools marked as not plated are left alone.
    auto shift = [&](int by) {
        if (!tools || !by)
            return;
        for (int n : tools->ToolNumbers())
            if (CNCTool* t = tools->GetTool(n); t && t->usage != NC_USAGE_NONPLATED)
                t->size += by;
    };
    shift(sizeOffset);
    chart.id = GetEnvironment().NextUniqueId(false);
    chart.drawingLayerId = drawing->ID;
    chart.drillLayerId = drill->ID;
    chart.anchor = at;
    chart.imageUid = 0;
    chart.imageDCode = 0;
    const bool built = BuildHoleChartImage(table, chart, live);
    // Undone before the result is tested, so the tool sizes come back after a failure too, and the
    // symbols are then placed with the tools' own sizes.
    shift(-sizeOffset);
    if (!built)
        return {};
    return FinishPlaced(table, chart, *drawing, at, justify, live);
}

// Works on a temporary NC layer holding the drill layer's own hits and those of the board
// placements, with a copied tool table, so the design's tools stay as they are.
tagHCPLACED CreateHoleChartOnPanelAt(CLayerTable& table, CHoleChart& chart, const TPt<int>& at, int justify,
                                     int sizeOffset, int drawingLayer, int drillLayer)
{
    CLayer* drawing = TakeDrawingLayer(table, chart, drawingLayer);
    CLayer* drill = table.IsValidLayer(drillLayer, false) ? table.GetLayer(drillLayer) : nullptr;
    if (!drawing || !drill || !drill->IsNCLayer() || !drill->GetToolTableEntry())
        return {};
    CLayer* scratch = table.GetFreeLayer(true);
    if (!scratch)
        return {};
    std::string name = "HoleChartTemp";
    // Tries the plain name, then _1, _2 and so on: if "HoleChartTemp" and "HoleChartTemp_1" are
    // taken, the copy is named "HoleChartTemp_2".
    for (int k = 1; k < 1000; ++k) {
        bool taken = false;
        for (const auto& t : table.ToolTables())
            taken = taken || (t && t->GetName() == name);
        if (!taken)
            break;
        name = "HoleChartTemp_" + std::to_string(k);
    }
    CNCToolTable* copy = table.CopyNCToolTable(*drill->GetToolTableEntry(), name.c_str());
    tagHCPLACED out;
    if (copy) {
        scratch->SetType(LT_NC, false);
        scratch->SetNCToolTable(copy);
        scratch->CopyItemsFrom(*drill, false);
        // Every board placement's hits of the image layer the drill layer shows.
        for (CBlock* block : table.GetBlocks())
            if (auto* panel = dynamic_cast<CPanelBlock*>(block)) {
                const int image = GetImageLayerNumber(panel->GetImage().LayerMap, &table, drill->GetNumber());
                // A negative number means the placement has no image layer for this drill layer,
                // so it adds no hits.
                if (image >= 0)
                    CopyImageLayer(*panel, table, scratch->GetNumber(), image);
            }
        copy->AssignDefaultLegends();
        // The offset is not taken back here because it changes only the copy, which is deleted at
        // the end.
        for (int n : copy->ToolNumbers())
            if (CNCTool* t = copy->GetTool(n); t && t->usage != NC_USAGE_NONPLATED)
                t->size += sizeOffset;
        chart.id = GetEnvironment().NextUniqueId(false);
        chart.drawingLayerId = drawing->ID;
        // The chart refers to its drill layer by id, so a free layer whose id is still 0 is given
        // one first.
        chart.drillLayerId = scratch->ID ? scratch->ID : (scratch->ID = GetEnvironment().NextUniqueId(false));
        chart.anchor = at;
        chart.imageUid = 0;
        chart.imageDCode = 0;
        if (BuildHoleChartImage(table, chart, false))
            out = FinishPlaced(table, chart, *drawing, at, justify, false);
    }
    // This runs whether or not the drawing succeeded. The layer is emptied and its type reset
    // before the copied tool table is deleted, so its hits are gone before their tools.
    scratch->Clear(false);
    scratch->SetType(LT_UNDEFINED, false);
    if (copy)
        table.DeleteNCToolTable(copy);
    return out;
}
