/*
 * Prints the paste layer report: header lines, then the table and the layer pictures in the chosen
 * order, then an appendix of paste-to-paste errors. PrintPasteReport fills the printer's settings
 * from a dialog and PrintWithMacroSettings from macro settings; both end in Print, which draws
 * inside a print job. The drawing methods share the painter, the flow's current height on the page
 * and the list of notes. Notes are numbered while the table rows are drawn, so they can be listed
 * only after the rows. The texts drawn here are also collected in m_printed.
 */
#include "app/PasteReportPrinter.h"

#include <QColor>
#include <QDateTime>
#include <QFontDatabase>
#include <QPen>
#include <QRect>
#include <QWidget>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <ctime>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "analysis/ErrorClasses.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/ShellUtils.h"
#include "appsvc/Units.h"
#include "assembly/parts/PartRecord.h"
#include "assembly/parts/PartUnassociation.h"
#include "io/export/plot/PastePrintSetup.h"
#include "io/export/plot/PrintTableLayout.h"
#include "io/export/plot/ReportPrintSetup.h"
#include "io/export/plot/StackupReport.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "macro/MacroRecorder.h"
#include "model/PartBlock.h"
#include "platform/UiPort.h"

// Indexed by column number, the same index that picks a text from an item's Cells. The rows
// therefore have to stay in the order of the report's columns.
const std::array<PastePrintColumn, kPasteReportColumnCount> kPastePrintColumns = {{
    {"DCode", false, PrintCellAlign::Left},
    {"Shape", false, PrintCellAlign::Left},
    {"Thickness", false, PrintCellAlign::Right},
    {"X-Size", false, PrintCellAlign::Right},
    {"Y-Size", false, PrintCellAlign::Right},
    {"Radius", false, PrintCellAlign::Right},
    {"Device", false, PrintCellAlign::Left},
    {"Pins", true, PrintCellAlign::Left},
    {"Pitch", false, PrintCellAlign::Right},
    {"Volume", false, PrintCellAlign::Right},
    {"Area Ratio", false, PrintCellAlign::Right},
    {"Aspect Ratio", false, PrintCellAlign::Right},
    {"Pass", false, PrintCellAlign::Left},
    {"Quantity", false, PrintCellAlign::Right},
    {"Notes", true, PrintCellAlign::Left},
}};

namespace {

// Red is in the lowest byte: 0x0080FF gives red 255, green 128 and blue 0.
QColor PasteColour(ReportColor c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

int PasteAlignFlags(PrintCellAlign a)
{
    return a == PrintCellAlign::Right ? Qt::AlignRight : a == PrintCellAlign::Centre ? Qt::AlignHCenter : Qt::AlignLeft;
}

std::string PasteLayerLabel(CLayerTable* design, int layer)
{
    const CLayer* l = design ? design->GetLayer(layer) : nullptr;
    // Without a design or without the layer, the label is made from the number counted from 1:
    // layer index 2 becomes "L3".
    return l ? l->GetLabel() : "L" + std::to_string(layer + 1);
}

// The stencil thickness units: 1 mils, 4 microns.
const char* PasteThicknessUnitsName()
{
    static const char* const names[5] = {"Inches", "Mils", "CM", "MM", "Microns"};
    const int code = GetDesignEnv().StencilThicknessUnits;
    // A code outside 0 to 4 is shown as "Mils" and never indexes past the table.
    return code >= 0 && code <= 4 ? names[code] : names[1];
}

std::string PasteTimeText(std::time_t t, const char* format)
{
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[128];
    // strftime returns 0 when the text does not fit, and the buffer is then undefined, so an empty
    // text is returned instead.
    return std::strftime(text, sizeof text, format, &tm) ? text : "";
}

}  // namespace

// Turns "place of each column" into "column at each place". Positions {1, -1, 0} put column 2,
// "Thickness", at place 0 and column 0, "DCode", at place 1, and leave column 1 out. If two
// columns name the same place, the later one replaces the earlier.
PrintTableLayout PastePrintTableLayout(const std::vector<int>& columnPositions)
{
    PrintTableLayout layout(kPasteReportColumnCount);
    for (std::size_t c = 0; c < columnPositions.size() && c < kPastePrintColumns.size(); ++c) {
        const int p = columnPositions[c];
        if (p < 0 || p >= kPasteReportColumnCount)
            continue;
        tagPRINTTABLEENTRY& e = layout.Entries[std::size_t(p)];
        e.Column = int(c);
        e.Title = kPastePrintColumns[c].Title;
        // The heading is the first candidate for the widest text, before any row is measured.
        e.Widest = e.Title;
        e.Fixed = kPastePrintColumns[c].Fixed;
        e.Align = kPastePrintColumns[c].Align;
    }
    return layout;
}

// Has to run after the layout has its columns and before Fit, which works out the cell edges from
// the widest texts.
void MeasurePastePrintTable(PrintTableLayout& layout, const CPasteLayerReportDlg& report)
{
    const auto& items = report.Items();
    layout.MeasureWidest(int(items.size()), [&items](int row, int column) {
        return items[std::size_t(row)].Cells[std::size_t(column)];
    });
    // Long shape names are cut in the cell; the column is as wide as the common one.
    for (tagPRINTTABLEENTRY& e : layout.Entries)
        if (e.Column == ColShape && e.Widest.size() > kPrintShapeLength)
            e.Widest = "Rectangle";
}

std::string PasteHeaderLine(const std::string& label, const std::string& text) { return StackupHeaderLine(label, text); }

// Keeps a reference to the report, which has to outlive the printer. The layout stays without
// columns until PrintTable builds it from columnPositions.
CPasteReportPrinter::CPasteReportPrinter(CPasteLayerReportDlg& report)
    : CReportPrinter("Paste Layer Report"), m_report(report), m_layout(kPasteReportColumnCount)
{
    title = "Paste Layer Report";
}

void CPasteReportPrinter::FillReportLayers(CLayerTable* design)
{
    layerList.clear();
    // A layer of 0 or more is the one reported. A negative one stands for the paste layers, listed
    // top before bottom as far as the design has them; without a design the list stays empty.
    const int layer = PasteReportSession().Layer;
    if (layer >= 0) {
        layerList = {layer};
    } else if (design) {
        for (int type : {LT_PASTE_TOP, LT_PASTE_BOT})
            if (const int n = design->FindLayerNumberByType(type); n >= 0)
                layerList.push_back(n);
    }
}

void CPasteReportPrinter::TakeSetup(const CPasteLayerReportPrintDlg& dialog)
{
    // With embedding off the logo is cleared, even if the dialog still holds a path.
    leftLogo = dialog.embedLogo ? dialog.logoPath : std::string();
    title = dialog.title;
    line1 = PasteHeaderLine(dialog.label1, dialog.text1);
    line2 = PasteHeaderLine(dialog.label2, dialog.text2);
    optionalLeft = dialog.optionalLeft;
    optionalRight = dialog.optionalRight;
    blockOrder = dialog.BlockPositions();
    columnPositions.assign(dialog.columnOrder.begin(), dialog.columnOrder.end());
    inColour = dialog.printIn == 0;
    background = dialog.printBackground;
    drawBorderLayers = dialog.addBorder;
    layerList = dialog.LayerList();
    fontFace = dialog.fontName;
    fontSize = dialog.FontPoints();
    // Cleared first, so that a list chosen for an earlier print does not stay when none is chosen
    // now. The chosen number is an index into the full results, not into the dialog's shorter
    // list.
    pasteToPaste = nullptr;
    const int chosen = dialog.ChosenErrorList();
    const auto& lists = AnalysisResults().lists;
    if (chosen >= 0 && chosen < int(lists.size()))
        pasteToPaste = lists[std::size_t(chosen)];
}

void CPasteReportPrinter::TakeMacroSettings(const PasteReportMacroSettings& s)
{
    leftLogo = s.LogoFile;
    title = s.Title;
    line1 = PasteHeaderLine(s.Line1Label, s.Line1Text);
    line2 = PasteHeaderLine(s.Line2Label, s.Line2Text);
    optionalLeft = s.OptionalLeft;
    optionalRight = s.OptionalRight;
    // No layers to print: the second block is left out.
    blockOrder = {s.LayersFirst ? 1 : 0, s.PrintLayers.empty() ? -1 : (s.LayersFirst ? 0 : 1)};
    columnPositions.assign(s.ColumnPositions.begin(), s.ColumnPositions.end());
    inColour = s.PrintInColor;
    background = s.PrintBackground;
    drawBorderLayers = s.AddBorder;
    layerList = s.PrintLayers;
    fontFace = s.FontName;
    // Keeps the size usable for a font: 0 becomes 1 and 100 becomes 72.
    fontSize = std::clamp(s.FontPoints, 1, 72);
    // The macro settings name no error list, so a replayed print has no appendix.
    pasteToPaste = nullptr;
}

void CPasteReportPrinter::Pair(const std::string& left, const std::string& right)
{
    TextPair(left, right);
    // Both sides are recorded even when one is empty, so the entries of a line stay in pairs.
    m_printed.push_back(left);
    m_printed.push_back(right);
}

void CPasteReportPrinter::Label(const std::string& label, const std::string& value)
{
    LabelValue("Error Id:", label, value);
    m_printed.push_back(label + " " + value);
}

void CPasteReportPrinter::Cell(const QRect& r, const QColor& back, const QColor& ink, int flags,
                               const std::string& text)
{
    // The fill comes first, since it would cover the border. The brush is then switched off so
    // that drawRect draws just the outline, and the black pen is restored at the end after the
    // text's own ink.
    m_painter.fillRect(r, back);
    m_painter.setBrush(Qt::NoBrush);
    m_painter.setPen(QPen(Qt::black, Metrics().penWidth));
    m_painter.drawRect(r);
    m_painter.setPen(ink);
    const int pad = Metrics().cellMargin;
    m_painter.drawText(r.adjusted(pad, 0, -pad, 0), flags | Qt::AlignVCenter | Qt::TextSingleLine,
                       QString::fromStdString(text));
    m_painter.setPen(QPen(Qt::black, Metrics().penWidth));
    m_printed.push_back(text);
}

void CPasteReportPrinter::PrintHeaderLines(CLayerTable* design)
{
    // Read once, so that the date and the time on the page belong to the same moment.
    const std::time_t now = std::time(nullptr);
    Pair(line1, "Pradelix 16.9");
    Pair(line2, PasteTimeText(now, "%B %d, %Y"));
    Pair(std::string("Units: ") + GetUnitsName(), PasteTimeText(now, "%I:%M:%S %p"));
    std::string layers;
    const int layer = PasteReportSession().Layer;
    if (layer >= 0) {
        layers = "Layer: " + PasteLayerLabel(design, layer);
    } else if (design) {
        const int top = design->FindLayerNumberByType(LT_PASTE_TOP);
        const int bottom = design->FindLayerNumberByType(LT_PASTE_BOT);
        // Both paste layers give "Layers: " with two labels and one gives "Layer: " with its own.
        // With neither, the right side of the line stays empty.
        if (top >= 0 && bottom >= 0)
            layers = "Layers: " + PasteLayerLabel(design, top) + ", " + PasteLayerLabel(design, bottom);
        else if (top >= 0 || bottom >= 0)
            layers = "Layer: " + PasteLayerLabel(design, top >= 0 ? top : bottom);
    }
    Pair("Thickness: " + m_report.ThicknessReportText() + " (" + PasteThicknessUnitsName() + ")", layers);
    Pair("Area Ratio Limit: " + m_report.AreaLimitReportText(), "Total Volume: " + m_report.VolumeTotalText());
    Pair("Aspect Ratio Limit: " + m_report.AspectLimitReportText(), "Total Quantity: " + m_report.QuantityTotalText());
    // The optional line takes up room on the page only when at least one side has text.
    if (!optionalLeft.empty() || !optionalRight.empty())
        Pair(optionalLeft, optionalRight);
}

// Gives the item's notes as numbers into m_notes, adding texts not met before. If the first row
// has notes A and B it gets "(1) (2)"; a later row with B and C gets "(2) (3)". Notes count as the
// same only when their texts are equal.
std::string CPasteReportPrinter::NoteNumbers(const PasteReportItem& item)
{
    std::string text;
    for (const std::string& note : item.Notes) {
        auto it = std::find(m_notes.begin(), m_notes.end(), note);
        if (it == m_notes.end()) {
            m_notes.push_back(note);
            // push_back can move the vector's storage, which makes the old iterator invalid, so it
            // is taken anew.
            it = m_notes.end() - 1;
        }
        if (!text.empty())
            text += ' ';
        text += "(" + std::to_string(int(it - m_notes.begin()) + 1) + ")";
    }
    return text;
}

void CPasteReportPrinter::PrintTableHeading(int top)
{
    const int used = m_layout.UsedCount();
    for (int e = 0; e < used; ++e) {
        const tagPRINTTABLEENTRY& entry = m_layout.Entries[std::size_t(e)];
        // A QRect made from two points includes both corners, hence the - 1. With top 100 and
        // height 40 the heading ends at 139 and the first row starts at 140.
        Cell(QRect(QPoint(entry.Left, top), QPoint(entry.Right, top + m_headingHeight - 1)), QColor(0xC0, 0xC0, 0xC0),
             Qt::black, Qt::AlignHCenter, entry.Title);
    }
    Flow().SetCurrentY(top + m_headingHeight);
}

void CPasteReportPrinter::PrintTable()
{
    const auto& items = m_report.Items();
    m_rowCount = int(items.size());
    m_layout = PastePrintTableLayout(columnPositions);
    MeasurePastePrintTable(m_layout, m_report);
    const tagREPORTMETRICS& m = Metrics();
    m_layout.Fit(*this, fontSize, m.left, m.right, m.cellMargin);
    // The heights follow the point size that Fit settled on, which can differ from fontSize, so
    // they are worked out after it.
    m_rowHeight = TextHeight(m_layout.Points, false) + 2 * m.cellMargin;
    m_headingHeight = 2 * m_rowHeight;
    const QFont previous = m_painter.font();
    m_painter.setFont(Font(m_layout.Points, false));
    // Asks for the heading and ten rows together, so that a heading does not end up alone at the
    // foot of a page. With a row height of 20 that is 40 + 200 = 240.
    Flow().NeedSpace(m_headingHeight + 10 * m_rowHeight);
    PrintTableHeading(Flow().CurrentY());
    const int used = m_layout.UsedCount();
    const auto& colours = m_report.Colors();
    // One colour list per row, emptied first so that a second print does not add to the colours of
    // the first.
    m_cellColours.assign(items.size(), {});
    for (std::size_t i = 0; i < items.size(); ++i) {
        const PasteReportItem& item = items[i];
        // When the row no longer fits and a new page begins, the heading is repeated. The row's
        // top is read after this, since both steps move the current height.
        if (Flow().NeedSpace(m_rowHeight))
            PrintTableHeading(Flow().CurrentY());
        const int top = Flow().CurrentY();
        const std::array<int, kPasteReportColumnCount> cellIndex = m_report.GetRowCellColors(item);
        // The row's ordinary ink: the secondary colour when its row has several pitches, else the
        // base colour. A warning or error colour replaces it in single cells below.
        const ReportColor own = item.Row && item.Row->SeveralPitches() ? colours[ColorSecondary] : colours[ColorBase];
        // Called for every row even if the notes column is not printed, because it also collects
        // the texts that PrintNotes lists.
        const std::string notes = NoteNumbers(item);
        for (int e = 0; e < used; ++e) {
            const tagPRINTTABLEENTRY& entry = m_layout.Entries[std::size_t(e)];
            const int index = cellIndex[std::size_t(entry.Column)];
            const ReportColor ink = index == ColorWarning || index == ColorError ? colours[std::size_t(index)] : own;
            m_cellColours[i].push_back(ink);
            // The notes cell shows the numbers; the full texts follow below the table.
            const std::string& text = entry.Column == ColNotes ? notes : item.Cells[std::size_t(entry.Column)];
            Cell(QRect(QPoint(entry.Left, top), QPoint(entry.Right, top + m_rowHeight - 1)), Qt::white,
                 PasteColour(ink), PasteAlignFlags(entry.Align), text);
        }
        Flow().SetCurrentY(top + m_rowHeight);
    }
    PrintNotes();
    m_painter.setFont(previous);
}

void CPasteReportPrinter::PrintNotes()
{
    if (m_notes.empty())
        return;
    // The table may have been drawn in a smaller size; the notes go back to the report's own size.
    // PrintTable restores the earlier font afterwards.
    m_painter.setFont(Font(fontSize, false));
    const int h = TextHeight(fontSize, false);
    const int gap = Metrics().gap;
    Flow().NeedSpace(gap + h);
    int y = Flow().CurrentY() + gap;
    m_painter.setPen(Qt::black);
    m_painter.drawText(QRect(Metrics().left, y, std::max(1, Metrics().right - Metrics().left), h), Qt::AlignLeft,
                       QStringLiteral("Footprint Notes:"));
    m_printed.emplace_back("Footprint Notes:");
    Flow().SetCurrentY(y + h);
    // A quarter inch in.
    const int indent = Metrics().left + Metrics().paragraph;
    for (std::size_t n = 0; n < m_notes.size(); ++n) {
        Flow().NeedSpace(gap + h);
        // Read after NeedSpace, which may have moved on to a new page.
        y = Flow().CurrentY() + gap;
        const std::string line = "(" + std::to_string(n + 1) + ") " + m_notes[n];
        m_painter.drawText(QRect(indent, y, std::max(1, Metrics().right - indent), h), Qt::AlignLeft,
                           QString::fromStdString(line));
        m_printed.push_back(line);
        Flow().SetCurrentY(y + h);
    }
}

void CPasteReportPrinter::PrintAppendix(CLayerTable* design)
{
    const CAnalysisErrorList* list = pasteToPaste;
    // The appendix is left out unless a paste-to-paste list was chosen. A null name is replaced by
    // an empty text, since a std::string cannot be built from null.
    if (!list || std::string(list->GetName() ? list->GetName() : "") != "Paste To Paste")
        return;
    Flow().NewPage();
    SectionBar(kAppendixTitle);
    m_printed.emplace_back(kAppendixTitle);
    m_painter.setFont(Font(fontSize, false));
    m_painter.setPen(Qt::black);
    Label("Date:", PasteTimeText(list->startTime, "%A, %B %d, %Y - %H:%M:%S"));
    Label("Units:", GetUnitsName());
    const int h = TextHeight(fontSize, false) + Metrics().gap;
    // Six lines serve twice: as the room asked for before an error's text and as the height of its
    // picture.
    const int block = 6 * h;
    for (CAnalysisError* error : list->Errors()) {
        // The cast gives null for errors of another class, and these are skipped. The two items
        // read below need an item count of at least 2.
        auto* p2p = dynamic_cast<CPasteToPasteError*>(error);
        if (!p2p || p2p->GetType() != 184 || p2p->GetItemCount() < 2)
            continue;
        // A blank line separates an error from the one before, but is not needed when the error
        // starts a new page.
        if (!Flow().NeedSpace(block))
            Flow().SetCurrentY(Flow().CurrentY() + h);
        Label("Error Id:", std::to_string(p2p->GetId()));
        Label("Rule:", p2p->GetRuleText());
        Label("Spacing:", FormatCoord(p2p->actual));
        std::vector<const CDbItem*> items;
        std::vector<CPartBlock*> parts;
        TRct<int> picture{0, 0, 0, 0};
        bool any = false;
        // Without a design the loop does not run: the error's id, rule and spacing are still
        // printed, but no pins and no picture.
        for (int i = 0; i < 2 && design; ++i) {
            CDbItem* item = p2p->GetItem(i);
            CPartBlock* part = item ? PartOfFlash(*design, *item) : nullptr;
            const char* pin = part ? PartPinNameOfItem(*part, *item) : nullptr;
            if (!part || !pin)
                continue;
            const TPt<int> at = item->GetLocation();
            Label("Pin " + std::string(pin) + ":",
                  part->GetRefDes() + " at (" + FormatCoord(at.x) + ", " + FormatCoord(at.y) + ")");
            items.push_back(item);
            // Both pads can belong to the same part, which is then listed and measured once.
            if (std::find(parts.begin(), parts.end(), part) == parts.end()) {
                parts.push_back(part);
                TRct<int> e;
                if (part->GetExtents(e)) {
                    // The first extents are copied, not joined with the zero rectangle, which
                    // would stretch the picture to the origin.
                    if (any)
                        picture.Union(e);
                    else
                        picture = e;
                    any = true;
                }
            }
        }
        // The flag any can be true only if the loop ran with a design, and the dereference in the
        // picture call below relies on that.
        if (!any || picture.Width() <= 0 || picture.Height() <= 0)
            continue;
        Flow().SetCurrentY(Flow().CurrentY() + h);
        Flow().NeedSpace(block);
        // Adds a margin of a tenth of the shorter side all round: a 200 by 100 picture grows by 10
        // on each side to 220 by 120.
        const int grow = int(std::lround(std::min(picture.Width(), picture.Height()) * 0.1));
        picture = {picture.x1 - grow, picture.y1 - grow, picture.x2 + grow, picture.y2 + grow};
        // Built after NeedSpace, so that the rectangle uses the height on the page where the
        // picture is drawn.
        const tagREPORTRECT r{Metrics().left, Flow().CurrentY(), Metrics().right, Flow().CurrentY() + block};
        PrintPartsView(*design, picture, r, items, parts);
        Flow().SetCurrentY(r.bottom);
    }
}

bool CPasteReportPrinter::Print(QWidget* parent, CLayerTable* design)
{
    // Note numbers start at 1 again, and m_printed holds the texts of this job alone, when the
    // same printer prints twice.
    m_notes.clear();
    m_printed.clear();
    return RunPrintJob(parent, setup, [this, design] {
        PrintHeader(ProfileGetString("Logos", "Stencils Logo"));
        PrintHeaderLines(design);
        Flow().NextParagraph();
        // Blocks come in the order given. A number other than 0 or 1, such as -1 for a block left
        // out, prints nothing.
        for (int block : blockOrder) {
            if (block == 0) {
                PrintTable();
                Flow().NextParagraph();
            } else if (block == 1 && design) {
                PrintLayers(*design);
            }
        }
        // Stands outside the loop, so the appendix comes last whatever the block order.
        PrintAppendix(design);
    }, macro);
}

namespace {

constexpr int kKeywordPrintPasteLayerReport = 0xB022;

// The confirmed set-up as a PRINTPASTELAYERREPORT block: the report's layer and limits, then the
// print choices as the block's lines read them back, so that a replay prints the same report.
void RecordPastePrint(const CPasteLayerReportPrintDlg& dialog, const CPasteReportPrinter& printer)
{
    if (!IsMacroRecordingActive())
        return;
    const PasteReportState& s = PasteReportSession();
    const CPasteLayerReportDlg& report = printer.Report();
    const auto yesNo = [](bool on) { return std::string(on ? "$$YES" : "$$NO"); };
    char thickness[32];
    // A stored thickness of 254000 is written as 0.1, with up to seven significant digits.
    std::snprintf(thickness, sizeof thickness, "%.7g", s.Thickness / 2540000.0);
    // The printed columns in their print order.
    std::vector<std::pair<int, int>> printed;
    for (int c = 0; c < int(printer.columnPositions.size()); ++c)
        if (printer.columnPositions[std::size_t(c)] >= 0)
            printed.emplace_back(printer.columnPositions[std::size_t(c)], c);
    // The position comes first in each pair, so sorting gives the print order. Positions {1, -1,
    // 0} give the pairs (0, 2) and (1, 0), and the text "3, 1" with columns counted from 1.
    std::sort(printed.begin(), printed.end());
    std::string order;
    for (const auto& [position, column] : printed)
        order += (order.empty() ? "" : ", ") + std::to_string(column + 1);
    // Layers are written counted from 1, with 0 for a negative session layer. The header labels
    // and texts come from the dialog because the printer holds them already joined. "ColumnOrder"
    // is put in at index 5 below, so a new line among the first five would shift its place.
    std::vector<tagRECORDEDSETTING> lines = {
        {"Layer", std::to_string(s.Layer < 0 ? 0 : s.Layer + 1), false},
        {"Thickness", thickness, false},
        {"AreaRatio", report.areaLimitText, false},
        {"AspectRatio", report.aspectLimitText, false},
        {"Ignore2PinParts", yesNo(report.ignoreTwoPinParts), false},
        {"PrintEmbedFile", printer.leftLogo, true},
        {"PrintTitle", dialog.title, true},
        {"PrintLine1Lbl", dialog.label1, true},
        {"PrintLine1Txt", dialog.text1, true},
        {"PrintLine2Lbl", dialog.label2, true},
        {"PrintLine2Txt", dialog.text2, true},
        {"OptionalTextLeft", dialog.optionalLeft, true},
        {"OptionalTextRight", dialog.optionalRight, true},
        {"LayerBlockFirst", yesNo(!printer.blockOrder.empty() && printer.blockOrder[0] == 1), false},
        {"PrintInColor", yesNo(printer.inColour), false},
        {"PrintBackground", yesNo(printer.background), false},
        {"AddBorderLayer", yesNo(printer.drawBorderLayers), false},
        {"FontName", printer.fontFace, true},
        {"FontPoints", std::to_string(printer.fontSize), false}};
    // An empty order would print no column at all; the block then keeps its own.
    if (!order.empty())
        lines.insert(lines.begin() + 5, {"ColumnOrder", order, false});
    // One line per layer, added at the end because their number varies.
    for (const int layer : printer.layerList)
        lines.push_back({"PrintLayer", std::to_string(layer + 1), false});
    RecordMacroGoBlock(kKeywordPrintPasteLayerReport, lines);
}

}  // namespace

bool PrintPasteReport(CPasteReportPrinter& printer, QWidget* parent, CLayerTable* design)
{
    // Has to come before the dialog is made, since the dialog takes this list as its starting
    // layers.
    printer.FillReportLayers(design);
    CPasteLayerReportPrintDlg dialog(printer.layerList, design);
    std::vector<std::string> fonts;
    for (const QString& f : QFontDatabase::families())
        fonts.push_back(f.toStdString());
    // The design's paste-to-paste runs, by their number in the results.
    std::vector<tagPASTEPRINTERRORLIST> lists;
    const auto& all = AnalysisResults().lists;
    // Empty entries and other checks are passed over, but n still counts them. If only entries 1
    // and 3 are paste-to-paste runs, the dialog gets the numbers 1 and 3, which TakeSetup can look
    // up in the full results.
    for (std::size_t n = 0; n < all.size(); ++n)
        if (all[n] && std::string(all[n]->GetName() ? all[n]->GetName() : "") == "Paste To Paste")
            lists.push_back({all[n]->startTime, int(n)});
    dialog.OnInitDialog(std::move(fonts), std::move(lists));
    // A cancelled set-up returns false before the printer's settings are replaced or anything is
    // recorded.
    if (!RunPastePrintSetup(dialog))
        return false;
    // Goes before the recording, which reads the printer's fields. The recording in turn comes
    // before the print, so the block is written whatever the print job returns.
    printer.TakeSetup(dialog);
    RecordPastePrint(dialog, printer);
    // The report printer shows "Printing..." under the report's name while it runs.
    return printer.Print(parent, design);
}

bool PrintWithMacroSettings(CPasteReportPrinter& printer, const PasteReportMacroSettings& settings,
                            CLayerTable* design)
{
    printer.FillReportLayers(design);
    printer.TakeMacroSettings(settings);
    // Print passes this flag on to the print job. No dialog is shown here and the job gets no
    // parent window.
    printer.macro = true;
    return printer.Print(nullptr, design);
}
