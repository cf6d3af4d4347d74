/*
 * Works out what the stack-up report prints and how large its parts are, without drawing: texts
 * come back as strings, positions as numbers, and font sizes are judged through the ITextMeasure
 * passed in. ScanStackupReport first finds which blocks have content. The table then passes
 * through StackupTableLayout, which places the columns, and SizeStackupTable, which finds their
 * widest texts, before StackupTableNatural or FitStackupTable picks a font; StretchStackupTable
 * may follow FitStackupTable to fill the space. The remaining functions prepare note headings and
 * impedance boxes. No state is kept between calls: the design and editor data are only read, and
 * results go to the return value or to the layout and size arguments.
 */
#include "io/export/plot/StackupReport.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "appsvc/Units.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "pxdb/stackup/ReqSet.h"

namespace {

// The number is checked before GetLayer is called, so a row that names no valid layer gives null,
// and callers treat null as "not copper" or "no plane".
const CLayer* StackupReportLayer(const CLayerTable& design, int number)
{
    return design.IsValidLayer(number, false) ? design.GetLayer(number) : nullptr;
}

bool HasLiveFlash(const CLayer& layer, int dcode)
{
    const CItemStore* store = layer.GetStore();
    if (!store)
        return false;
    const int64_t n = store->GetCount();
    for (int64_t i = 0; i < n; ++i) {
        const CItemSlot* slot = store->SlotAt(i);
        // A slot can be empty or hold an item that is no longer live; neither counts as a use of
        // the D-code.
        if (slot && slot->item && slot->IsLive() && slot->item->GetType() == ITEM_FLASH &&
            slot->item->GetDCodeValue() == dcode)
            return true;
    }
    return false;
}

// The entries of the table below are indexed directly by column number, so their order must follow
// the kSut constants used in StackupCellText.
struct StackupColumnInfo {
    const char* title;
    PrintCellAlign align;
};
// The dielectric constant is Dk and the loss tangent Df, as the stack-up page shows them.
constexpr StackupColumnInfo kStackupColumnInfo[kStackupTableColumns] = {
    {"Layer", PrintCellAlign::Left},     {"Thickness", PrintCellAlign::Right},
    {"Function", PrintCellAlign::Left},  {"Material", PrintCellAlign::Left},
    {"Impedance", PrintCellAlign::Centre}, {"Dk", PrintCellAlign::Right},
    {"Df", PrintCellAlign::Right},       {"Drill Span", PrintCellAlign::Centre},
};

std::string DielectricValueText(const CSUEStackupData& row, double value, const std::string& text,
                                const tagSTACKUPTABLEOPTIONS& options)
{
    // Rows that are not dielectric stay blank unless dfDkAllLayers is set, and this is decided
    // before the zero test.
    if (!row.IsDielectric() && !options.dfDkAllLayers)
        return {};
    // In effect a test for exactly zero: a small value such as 0.0001 is still printed. The number
    // serves only for this test; what is printed is the text passed in.
    if (options.blankIfZero && std::fabs(value) <= std::numeric_limits<double>::denorm_min())
        return {};
    return text;
}

int TableLineHeight(const ITextMeasure& measure, int points, const tagREPORTMETRICS& m)
{
    return measure.TextHeight(points, false) + 2 * m.cellMargin;
}

}  // namespace

// Finds the custom apertures whose name begins with "HoleChart" and that are flashed on a drawing
// layer. An aperture is reported once, with the first D-code found in use and the first drawing
// layer that carries it.
std::vector<_SUPHoleChartInfo> ScanStackupHoleCharts(const CLayerTable& design)
{
    std::vector<_SUPHoleChartInfo> out;
    std::vector<const CLayer*> drawings;
    for (int n = 0; n < design.GetCount(); ++n)
        if (const CLayer* l = design.GetLayer(n); l && l->Type == LT_DRAWING && !l->IsEmpty(true))
            drawings.push_back(l);
    const CApertureList* list = design.GetApertureList();
    if (drawings.empty() || !list)
        return out;
    for (int d = kFirstUserDCode; d <= kLastUserDCode; ++d) {
        if (!list->IsDefined(d))
            continue;
        const CCustomAp* def = list->GetCustomAp(d);
        if (!def || def->name.rfind("HoleChart", 0) != 0)
            continue;
        int index = -1;
        for (int i = 0; i < list->GetCustomApCount(); ++i)
            if (list->GetCustomApAt(i) == def)
                index = i;
        // Several D-codes can share one custom aperture. Only charts already reported block a
        // repeat: if D20 and D31 both use custom aperture 2 but only D31 is flashed, on layer 5,
        // the result is {31, 2, 5}.
        if (std::any_of(out.begin(), out.end(), [index](const _SUPHoleChartInfo& c) { return c.customIndex == index; }))
            continue;
        for (const CLayer* l : drawings)
            if (HasLiveFlash(*l, d)) {
                out.push_back({d, index, l->number});
                // One layer is enough; going on would report the same chart again for each further
                // drawing layer.
                break;
            }
    }
    return out;
}

bool StackupRowIsCopper(const CSUEStackupData& row, const CLayerTable& design)
{
    const CLayer* l = StackupReportLayer(design, row.layerNumber);
    return l && IsCopperType(l->Type);
}

tagSTACKUPREPORTSCAN ScanStackupReport(const CStackupEditorData& data, const CLayerTable& design)
{
    tagSTACKUPREPORTSCAN scan;
    auto& a = scan.available;
    for (const auto& row : data.rows) {
        if (!row)
            continue;
        // The flags are accumulated over the rows, so a single suitable row makes the block
        // available and later rows cannot clear it.
        a[kBlockStackupTable] = a[kBlockStackupTable] || row->stackupLayer != nullptr;
        a[kBlockImpedance] = a[kBlockImpedance] || (StackupRowIsCopper(*row, design) && !row->impedanceText.empty());
    }
    a[kBlockBoardInfo] = true;
    a[kBlockStandardNotes] = !data.standardNotes.empty();
    a[kBlockDesignerNotes] = !data.designerNotes.empty();
    a[kBlockComplianceNotes] = !data.complianceNotes.empty();
    scan.sides = FindAssemblySides(design);
    a[kBlockParts] = scan.sides.top || scan.sides.bottom;
    scan.holeCharts = ScanStackupHoleCharts(design);
    a[kBlockHoleCharts] = !scan.holeCharts.empty();
    // Stops at the first layer that is not empty, since one is enough to offer the layer pages.
    for (int n = 0; n < design.GetCount() && !a[kBlockLayers]; ++n)
        if (const CLayer* l = design.GetLayer(n))
            a[kBlockLayers] = !l->IsEmpty(true);
    return scan;
}

int StackupReportCopperCount(const CStackupEditorData& data, const CLayerTable& design)
{
    int n = 0;
    for (const auto& row : data.rows)
        if (row && StackupRowIsCopper(*row, design))
            ++n;
    return n;
}

std::string StackupHeaderLine(const std::string& label, const std::string& text)
{
    return LabelWithColon(label) + " " + text;
}

const char* StackupTableTitle(int column)
{
    return column >= 0 && column < kStackupTableColumns ? kStackupColumnInfo[column].title : "";
}

PrintCellAlign StackupTableAlign(int column)
{
    return column >= 0 && column < kStackupTableColumns ? kStackupColumnInfo[column].align : PrintCellAlign::Left;
}

// Gives the text of one table cell. The options affect only Dk and Df. Drill Span falls to the
// default and yields no text, because its cells are filled with the bars from DrillSpanBars.
std::string StackupCellText(const CSUEStackupData& row, int column, const tagSTACKUPTABLEOPTIONS& options,
                            const CLayerTable& design)
{
    switch (column) {
    case kSutLayer:
        return row.layerName;
    case kSutThickness:
        // Zero thickness prints as a blank cell, not as a formatted zero.
        return row.thickness == 0 ? std::string() : FormatCoord(row.thickness);
    case kSutFunction:
        return row.layerFunction == 0 ? std::string() : std::string(CLayerFunctionName(row.layerFunction));
    case kSutMaterial:
        return row.material;
    case kSutImpedance:
        // The same two conditions make the impedance block available in ScanStackupReport; change
        // them together.
        return StackupRowIsCopper(row, design) && !row.impedanceText.empty() ? "Yes" : "";
    case kSutDk:
        return DielectricValueText(row, row.dk, row.DkText(), options);
    case kSutDf:
        return DielectricValueText(row, row.df, row.DfText(), options);
    default:
        return {};
    }
}

// Turns "position of each column" into "column at each position". With Layer at 1 and Thickness at
// 0, entry 0 becomes Thickness and entry 1 Layer. Positions must be distinct, as a later column
// overwrites an earlier one at the same position.
PrintTableLayout StackupTableLayout(const std::array<int, kStackupTableColumns>& columnOrder)
{
    PrintTableLayout layout(kStackupTableColumns);
    for (int c = 0; c < kStackupTableColumns; ++c) {
        const int o = columnOrder[std::size_t(c)];
        // A column at -1 is not printed and takes no entry.
        if (o < 0 || o >= kStackupTableColumns)
            continue;
        tagPRINTTABLEENTRY& e = layout.Entries[std::size_t(o)];
        e.Column = c;
        e.Title = StackupTableTitle(c);
        // The title is the starting value for the widest text, so a column is measured by its
        // heading too.
        e.Widest = e.Title;
        e.Fixed = c == kSutDrillSpan;
        e.Align = StackupTableAlign(c);
    }
    return layout;
}

// The pointers are borrowed from data.rows and hold only while those rows exist.
std::vector<const CSUEStackupData*> StackupTableRows(const CStackupEditorData& data)
{
    std::vector<const CSUEStackupData*> rows;
    for (const auto& row : data.rows)
        if (row && row->stackupLayer)
            rows.push_back(row.get());
    return rows;
}

void SizeStackupTable(PrintTableLayout& layout, const std::vector<const CSUEStackupData*>& rows,
                      const tagSTACKUPTABLEOPTIONS& options, const CLayerTable& design)
{
    layout.MeasureWidest(int(rows.size()), [&](int r, int column) {
        return StackupCellText(*rows[std::size_t(r)], column, options, design);
    });
    // Sized by character count in the widest letter, so that no row's text is cut.
    const int used = layout.UsedCount();
    for (int e = 0; e < used; ++e) {
        tagPRINTTABLEENTRY& entry = layout.Entries[std::size_t(e)];
        // An eight-character text is measured as "MMMMMMMM". This must happen before Fit, which
        // works from these strings.
        entry.Widest = std::string(entry.Widest.size(), 'M');
    }
}

tagSTACKUPTABLESIZE StackupTableNatural(PrintTableLayout& layout, const ITextMeasure& measure, int reportPoints,
                                        const tagREPORTMETRICS& m)
{
    layout.Fit(measure, reportPoints, m.left, m.right, m.cellMargin);
    tagSTACKUPTABLESIZE size;
    size.points = layout.Points;
    size.rowHeight = TableLineHeight(measure, size.points, m);
    // At its natural size the table has a heading two rows high; FitStackupTable and
    // StretchStackupTable start from a heading of one row.
    size.headerHeight = 2 * size.rowHeight;
    return size;
}

// Fits the width first, then lowers the font a point at a time until the rows and heading fit the
// space, but not below 6 points. The reduced size is kept in size.points even when the answer is
// not Fits.
StackupFit FitStackupTable(PrintTableLayout& layout, const ITextMeasure& measure, int reportPoints,
                           const tagREPORTMETRICS& m, int rowCount, int space, tagSTACKUPTABLESIZE& size)
{
    layout.Fit(measure, reportPoints, m.left, m.right, m.cellMargin);
    // The extra line is the heading. The 64-bit type keeps the product with the line height from
    // overflowing.
    const long long lines = static_cast<long long>(std::max(0, rowCount)) + 1;
    int points = layout.Points;
    while (points > 6 && lines * TableLineHeight(measure, points, m) > space)
        --points;
    size.points = points;
    size.rowHeight = TableLineHeight(measure, points, m);
    size.headerHeight = size.rowHeight;
    const long long needed = lines * size.rowHeight;
    if (needed <= space)
        return StackupFit::Fits;
    // With 19 rows, 16 units per line and 300 units of space, 320 are needed: a page 500 high
    // gives NewPage, one 310 high MultiplePages.
    return needed <= static_cast<long long>(m.bottom) - m.top ? StackupFit::NewPage : StackupFit::MultiplePages;
}

// Spreads the spare height over the lines, the heading taking the remainder. Nine rows at 20 units
// in a space of 257 leave 57: rows become 25 and the heading 32, together exactly 257. Needs the
// size.points that FitStackupTable set.
void StretchStackupTable(PrintTableLayout& layout, const ITextMeasure& measure, const tagREPORTMETRICS& m,
                         int rowCount, int space, tagSTACKUPTABLESIZE& size)
{
    const int lines = std::max(0, rowCount) + 1;
    const int b = TableLineHeight(measure, size.points, m);
    const int spare = std::max(0, space - lines * b);
    size.rowHeight = b + spare / lines;
    size.headerHeight = size.rowHeight + spare % lines;
    // The widths again in the final font.
    layout.Fit(measure, size.points, m.left, m.right, m.cellMargin);
    // Fit sets its own point size, so the one the row heights were computed for is put back.
    layout.Points = size.points;
}

// Returns the left and right edge of a bar for each drill lane that covers this row. A lane is
// three units wide, two of gap and one of bar, with two more units after the last lane. Two lanes
// in a cell 80 wide and 30 high give a unit of 10, with bars at 20 to 30 and 50 to 60 from the
// cell's left edge.
std::vector<std::pair<int, int>> DrillSpanBars(const DrillLanes& lanes, const CSUEStackupData& row, int cellLeft,
                                               int cellWidth, int cellHeight)
{
    std::vector<std::pair<int, int>> bars;
    const int n = LaneCount(lanes);
    if (n == 0 || !row.stackupLayer)
        return bars;
    const int u = cellWidth / (3 * n + 2);
    int a = cellHeight / 2;
    // The unit is half the cell height unless the lanes would then be too wide; a unit taken from
    // the width is at least 3.
    if (a >= u)
        a = std::max(u, 3);
    for (int i = 0; i < n; ++i)
        if (RowInLaneSpan(lanes, i, row))
            bars.emplace_back(cellLeft + 3 * a * i + 2 * a, cellLeft + 3 * a * (i + 1));
    return bars;
}

// When all notes share one type, it goes into the heading, as in "Standard Notes - Etch:".
// Otherwise, and for an empty list, the heading is plain and typed is set. Kind 0 has no types.
tagSTACKUPNOTESBLOCK StackupNotesHeading(int kind, const std::vector<std::unique_ptr<CSUENote>>& notes)
{
    tagSTACKUPNOTESBLOCK block;
    if (kind == 0) {
        block.heading = "Designer Notes:";
        return block;
    }
    const char* plain = kind == 1 ? "Standard Notes" : "Compliance Notes";
    bool same = !notes.empty();
    std::string category;
    for (const auto& note : notes) {
        if (!note)
            continue;
        const std::string t = note->TypeText();
        if (category.empty())
            category = t;
        else if (t != category)
            same = false;
    }
    if (same) {
        block.heading = std::string(plain) + " - " + category + ":";
    } else {
        block.heading = std::string(plain) + ":";
        block.typed = true;
    }
    return block;
}

std::string ContinuedHeading(const std::string& heading)
{
    std::string out = heading;
    // The colon moves behind the addition: "Standard Notes:" becomes "Standard Notes
    // (Continued):".
    while (!out.empty() && out.back() == ':')
        out.pop_back();
    return out + " (Continued):";
}

std::string NoteNumberTemplate(std::size_t count)
{
    // One digit more than the count has: 12 notes give "999".
    return std::string(std::to_string(count).size() + 1, '9');
}

std::string WidestNoteType(const std::vector<std::unique_ptr<CSUENote>>& notes)
{
    std::string widest;
    for (const auto& note : notes)
        if (note) {
            std::string t = note->TypeText();
            if (t.size() > widest.size())
                widest = std::move(t);
        }
    return widest;
}

std::string ImpedanceRefPlaneText(const CSUEImpRef& ref, const CLayerTable& design)
{
    std::string out;
    // Numbers without a valid layer are skipped, and the comma is added only once something
    // precedes it.
    for (const int number : {ref.refLayer1, ref.refLayer2})
        if (const CLayer* l = StackupReportLayer(design, number))
            out += (out.empty() ? "" : ", ") + l->GetLabel();
    return out;
}

std::string ImpedanceLayerBarText(const CSUEStackupData& row, const CLayerTable& design)
{
    // Default options suffice, since none of the four columns used here looks at them.
    const tagSTACKUPTABLEOPTIONS options;
    return "Layer: " + StackupCellText(row, kSutLayer, options, design) + "  " +
           StackupCellText(row, kSutFunction, options, design) + "  " +
           StackupCellText(row, kSutMaterial, options, design) +
           "  Thickness: " + StackupCellText(row, kSutThickness, options, design);
}

// Without a definition the same six lines are returned with empty values, so the line count varies
// only with the reference plane line.
std::vector<std::pair<std::string, std::string>> ImpedanceBoxLines(const CSUEImpDef* def, const std::string& refText)
{
    std::vector<std::pair<std::string, std::string>> lines;
    const auto value = [def](const SUEValue CSUEImpDef::* member) { return def ? (def->*member).Text() : ""; };
    lines.emplace_back("", def ? pxdb::TransmissionName(def->transmission) : "");
    lines.emplace_back("", def ? pxdb::StructureName(def->structure) : "");
    lines.emplace_back("Ohms:", value(&CSUEImpDef::impedance));
    lines.emplace_back("Trace Width:", value(&CSUEImpDef::lineWidth));
    lines.emplace_back("Differential Pair Spacing:", value(&CSUEImpDef::diffPairSpacing));
    lines.emplace_back("Co-Planar Spacing:", value(&CSUEImpDef::coplanarSpacing));
    if (!refText.empty())
        lines.emplace_back("Reference Plane:", refText);
    return lines;
}

// Between one and three boxes. The division ignores the gaps, so the loop corrects it: a page of
// 1000 with boxes of 320 and gaps of 30 starts at 3, needs 1020, and ends at 2.
int ImpedanceBoxesPerLine(int pageWidth, int boxWidth, int gap)
{
    int boxes = boxWidth > 0 ? std::clamp(pageWidth / boxWidth, 1, 3) : 1;
    while (boxes > 1 && static_cast<long long>(boxes - 1) * gap + static_cast<long long>(boxes) * boxWidth > pageWidth)
        --boxes;
    return boxes;
}

std::vector<std::pair<int, int>> ImpedanceBoxSpans(int pageLeft, int pageRight, int boxes, int gap)
{
    std::vector<std::pair<int, int>> spans;
    boxes = std::clamp(boxes, 1, 3);
    const int width = pageRight - pageLeft;
    const int each = (width - (boxes - 1) * gap) / boxes;
    for (int i = 0; i < boxes; ++i) {
        const int left = pageLeft + i * (each + gap);
        // The last box ends at the page edge and absorbs the rounding: 1000 wide with gaps of 25
        // gives 0 to 316, 341 to 657 and 682 to 1000.
        spans.emplace_back(left, i == boxes - 1 ? pageRight : left + each);
    }
    return spans;
}

// Rows are chosen by their impedance references, not by the impedance text. The pointers belong to
// data.
std::vector<const CSUEStackupData*> ImpedanceRows(const CStackupEditorData& data)
{
    std::vector<const CSUEStackupData*> rows;
    for (const auto& row : data.rows)
        if (row && !row->impRefs.empty())
            rows.push_back(row.get());
    return rows;
}
