/*
 * Prints the stack-up report: asks for the settings, then lays out the chosen blocks in the chosen
 * order. PrintStackupReport scans the data, runs the dialog, copies its answers with TakeDialog
 * and starts the print job, which calls PrintBody. The text blocks take their position from Flow,
 * start a new page when the next piece does not fit, draw, and move the position on. Text written
 * through Draw, Bar and Pair is also logged in m_printed with its page and top. All blocks share
 * one painter, so pen and font must be set before use or put back afterwards.
 */
#include "app/StackupReportPrinter.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <ctime>

#include "apertures/ApertureList.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Options.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/ShellUtils.h"
#include "appsvc/StatusServices.h"
#include "core/Exceptions.h"
#include "io/export/plot/StackupPrintSetup.h"
#include "layers/Layer.h"
#include "layers/LayerLookSave.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"

namespace {

// Red is in the low byte, as in a Windows COLORREF: 0x0000FF is pure red and 0xFF0000 pure blue.
QColor StackupBgr(unsigned bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

int StackupAlignFlags(PrintCellAlign align)
{
    switch (align) {
    case PrintCellAlign::Right:
        return Qt::AlignRight;
    case PrintCellAlign::Centre:
        return Qt::AlignHCenter;
    default:
        return Qt::AlignLeft;
    }
}

std::string StackupClock(const char* format)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[64];
    // When the text and its terminator do not fit into 64 bytes, strftime returns 0 and the buffer
    // must not be read, so the result is an empty string.
    return std::strftime(buf, sizeof buf, format, &local) ? std::string(buf) : std::string();
}

// The design's part display off while the report draws, as it was after.
class CStackupPartsOff {
public:
    CStackupPartsOff() : m_top(GetDesignEnv().ViewTopParts), m_bottom(GetDesignEnv().ViewBottomParts)
    {
        GetDesignEnv().ViewTopParts = GetDesignEnv().ViewBottomParts = 0;
    }
    // Runs also when an exception leaves the drawing code, so the user's part display comes back
    // after a broken-off report.
    ~CStackupPartsOff()
    {
        GetDesignEnv().ViewTopParts = m_top;
        GetDesignEnv().ViewBottomParts = m_bottom;
    }
    // A copy would put the flags back a second time, perhaps over a later change.
    CStackupPartsOff(const CStackupPartsOff&) = delete;
    CStackupPartsOff& operator=(const CStackupPartsOff&) = delete;

private:
    const int m_top, m_bottom;
};


}  // namespace

CStackupReport::CStackupReport(CStackupEditorData& data, const DrillLanes& lanes, CLayerTable& design)
    : CReportPrinter("Stackup Report"), m_data(data), m_lanes(lanes), m_design(design), m_layout(kStackupTableColumns)
{
}

// Has to run after the dialog was accepted and before the print job starts, because PrintBody
// reads these members and no longer sees the dialog.
void CStackupReport::TakeDialog(const CStackupPrintDlg& dialog)
{
    // With the logo switched off the path is emptied, even if the dialog still holds one.
    leftLogo = dialog.embedLogo ? dialog.logoPath : std::string();
    title = dialog.title;
    m_line1 = StackupHeaderLine(dialog.label1, dialog.text1);
    m_line2 = StackupHeaderLine(dialog.label2, dialog.text2);
    barRightText = m_line1;
    m_blockOrder = dialog.BlockPositions();
    m_columnOrder = dialog.columnOrder;
    // The dialog asks for dielectric layers only, while the table option means all layers, so the
    // sense is turned round.
    m_options.dfDkAllLayers = !dialog.dielectricOnly;
    m_options.blankIfZero = dialog.blankIfZero;
    m_fitToPage = dialog.fitToPage;
    layerList = dialog.LayerList();
    inColour = dialog.printIn == 0;
    background = dialog.printBackground;
    drawBorderLayers = dialog.addBorder;
    fontFace = dialog.fontName;
    fontSize = dialog.FontPoints();
}

// Returns false when the setup is cancelled, before a print job exists, and otherwise the result
// of RunPrintJob. The scan comes first because the dialog is built from the blocks it found;
// PrintHoleCharts uses the same scan later.
bool CStackupReport::PrintStackupReport(QWidget* parent)
{
    m_scan = ScanStackupReport(m_data, m_design);
    CStackupPrintDlg dialog(m_scan.available, &m_design);
    std::vector<std::string> fonts;
    // Bitmap fonts are left out, since they do not scale well to a printer's resolution.
    for (const QString& family : QFontDatabase::families())
        if (QFontDatabase::isScalable(family))
            fonts.push_back(family.toStdString());
    dialog.OnInitDialog(std::move(fonts));
    if (!RunStackupPrintSetup(dialog))
        return false;
    TakeDialog(dialog);
    // The log and the row count are emptied, so that they describe this job alone.
    m_printed.clear();
    m_tableRows = 0;
    return RunPrintJob(parent, setup, [this] { PrintBody(); }, false);
}

// Measured at the report's font size. The stack-up table uses m_size instead, because fitting can
// give it another size.
int CStackupReport::LineHeight() const { return TextHeight(fontSize, false); }

// Any answer other than OK counts as a refusal, including closing the box.
bool CStackupReport::Ask(const char* question) const
{
    MessageRequest box;
    box.caption = "Warning";
    box.text = question;
    box.buttons = MsgButtons::OkCancel;
    box.icon = MsgIcon::Warning;
    return UiPort().MessageBox(box).answer == IdOk;
}

// Uses the painter's current pen and font. Empty text leaves no entry in m_printed.
void CStackupReport::Draw(const QRect& r, int flags, const std::string& text)
{
    m_painter.drawText(r, flags, QString::fromStdString(text));
    if (!text.empty())
        m_printed.push_back({Flow().Pages(), text, r.top()});
}

void CStackupReport::Bar(const std::string& text)
{
    // Read before the bar is drawn, since drawing it may move the position on.
    const int top = Flow().CurrentY();
    SectionBar(text);
    m_printed.push_back({Flow().Pages(), text, top});
}

void CStackupReport::Pair(const std::string& left, const std::string& right)
{
    const int top = Flow().CurrentY();
    TextPair(left, right);
    m_printed.push_back({Flow().Pages(), left, top});
    m_printed.push_back({Flow().Pages(), right, top});
}

// The fill goes first, so that it does not cover the frame or the text. A black pen is left
// behind, which keeps the ink of this cell out of the next lines drawn. With a margin of 5, a cell
// from x 100 to 199 has its text between 105 and 194.
void CStackupReport::Cell(const QRect& r, const QColor& backgroundColour, const QColor& ink, int flags,
                          const std::string& text)
{
    m_painter.fillRect(r, backgroundColour);
    m_painter.setBrush(Qt::NoBrush);
    m_painter.setPen(QPen(Qt::black, Metrics().penWidth));
    m_painter.drawRect(r);
    m_painter.setPen(ink);
    const int pad = Metrics().cellMargin;
    Draw(r.adjusted(pad, 0, -pad, 0), flags | Qt::AlignVCenter | Qt::TextSingleLine, text);
    m_painter.setPen(QPen(Qt::black, Metrics().penWidth));
}

// Walks m_blockOrder, which holds block numbers in print order; a negative entry is a position
// without a block.
void CStackupReport::PrintBody()
{
    PrintReportHeader();
    Flow().NextParagraph();
    const tagREPORTMETRICS& m = Metrics();
    const int line = LineHeight();
    for (const int block : m_blockOrder) {
        if (block < 0)
            continue;
        CheckAbort();
        // Blocks 1 to 5 keep their start together.
        int keep = 0;
        // Five rows with their gaps and the heading bar, which is the whole board block.
        if (block == kBlockBoardInfo)
            keep = 5 * line + 5 * m.gap + m.barHeight;
        else if (block == kBlockStandardNotes || block == kBlockDesignerNotes || block == kBlockComplianceNotes) {
            const auto& notes = block == kBlockStandardNotes   ? m_data.standardNotes
                                : block == kBlockDesignerNotes ? m_data.designerNotes
                                                               : m_data.complianceNotes;
            // At most two notes are counted, at one line each. With a line of 40, a gap of 10 and
            // a bar of 60, five notes ask for 2 * 50 + 60 = 160 and a single note for 110.
            keep = int(std::min<std::size_t>(notes.size(), 2)) * (line + m.gap) + m.barHeight;
        } else if (block == kBlockImpedance)
            keep = 7 * (line + m.gap) + 2 * m.barHeight;
        // The table, parts, hole charts and layers leave keep at 0. The table and the hole charts
        // see to their page breaks themselves.
        if (keep > 0)
            Flow().NeedSpace(keep);
        switch (block) {
        case kBlockStackupTable:
            PrintStackupTable();
            break;
        case kBlockBoardInfo:
            PrintBoardInfo();
            break;
        case kBlockStandardNotes:
            PrintNotes(1);
            break;
        case kBlockImpedance:
            PrintImpedanceBlock();
            break;
        case kBlockDesignerNotes:
            PrintNotes(0);
            break;
        case kBlockComplianceNotes:
            PrintNotes(2);
            break;
        case kBlockParts:
            PrintAssemblyViews(m_design);
            break;
        case kBlockHoleCharts:
            PrintHoleCharts();
            break;
        case kBlockLayers:
            PrintLayers(m_design);
            break;
        default:
            break;
        }
        if (block <= kBlockComplianceNotes)
            Flow().NextParagraph();
    }
}

void CStackupReport::PrintReportHeader()
{
    PrintHeader(ProfileGetString("Logos", "Pradelix Logo"));
    // The title does not pass through Draw, so it is logged by hand.
    m_printed.push_back({Flow().Pages(), title, Metrics().top});
    Pair(m_line1, "Pradelix 16.9");
    Pair(m_line2, StackupClock("%B %d, %Y"));
    Pair("Total Layers: " + std::to_string(StackupReportCopperCount(m_data, m_design)), StackupClock("%I:%M:%S %p"));
}

// With fitting on, the table is first tried in the space left on the page. The user is asked
// before it moves to a new page or spreads over several, and a fitted table is then stretched to
// the space. Without fitting it keeps its natural size and flows over as many pages as it needs.
void CStackupReport::PrintStackupTable()
{
    const tagREPORTMETRICS& m = Metrics();
    const bool first = !m_blockOrder.empty() && m_blockOrder[0] == kBlockStackupTable;
    bool fit = m_fitToPage;
    // A table to be fitted starts on a fresh page unless it is the first block, which shares its
    // page with the report header.
    if (fit && !first)
        Flow().NewPage();
    m_layout = StackupTableLayout(m_columnOrder);
    const std::vector<const CSUEStackupData*> rows = StackupTableRows(m_data);
    SizeStackupTable(m_layout, rows, m_options, m_design);
    const int n = int(rows.size());
    if (fit) {
        int space = m.bottom - Flow().CurrentY();
        const StackupFit answer = FitStackupTable(m_layout, *this, fontSize, m, n, space, m_size);
        if (answer == StackupFit::NewPage) {
            // A refusal ends the whole report through the exception, not just the table.
            if (!Ask(kNewPageQuestion))
                throw CPRException{kWontFit, true, int(MsgIcon::Warning), LOG_WARNING};
            Flow().NewPage();
            // The full page height counts now: with top 100 and bottom 3100 that is 3000, however
            // little was left before.
            space = m.bottom - m.top;
        } else if (answer == StackupFit::MultiplePages) {
            if (!Ask(kPagesQuestion))
                throw CPRException{kWontFit, true, int(MsgIcon::Warning), LOG_WARNING};
            // Several pages were accepted, so fitting is given up and the natural size below
            // applies.
            fit = false;
        }
        if (fit)
            StretchStackupTable(m_layout, *this, m, n, space, m_size);
    }
    if (!fit) {
        m_size = StackupTableNatural(m_layout, *this, fontSize, m);
        // Keeps the header together with room for two rows, so that it does not stand alone at the
        // foot of a page.
        Flow().NeedSpace(m_size.headerHeight + 2 * m_size.rowHeight);
    }
    const QFont previous = m_painter.font();
    // Header and row heights were worked out for this size, so the cells must be drawn with it.
    // The earlier font is put back after the last row.
    m_painter.setFont(Font(m_size.points, false));
    PrintTableHeader();
    for (const CSUEStackupData* row : rows) {
        // A row that ends exactly at the bottom still fits: 2950 + 50 > 3000 is false. Each
        // further page repeats the header.
        if (Flow().CurrentY() + m_size.rowHeight > m.bottom) {
            Flow().NewPage();
            PrintTableHeader();
        }
        PrintTableRow(*row);
    }
    m_painter.setFont(previous);
}

void CStackupReport::PrintTableHeader()
{
    const int top = Flow().CurrentY();
    const int used = m_layout.UsedCount();
    for (int e = 0; e < used; ++e) {
        const tagPRINTTABLEENTRY& entry = m_layout.Entries[std::size_t(e)];
        // A QRect made from two points includes both, hence the - 1: top 100 and height 40 cover
        // 100 to 139, and the next row starts at 140.
        Cell(QRect(QPoint(entry.Left, top), QPoint(entry.Right, top + m_size.headerHeight - 1)), QColor(192, 192, 192),
             Qt::black, Qt::AlignHCenter, entry.Title);
    }
    Flow().SetCurrentY(top + m_size.headerHeight);
}

void CStackupReport::PrintTableRow(const CSUEStackupData& row)
{
    const int top = Flow().CurrentY();
    const QColor back = StackupBgr(row.LineColor()), ink = StackupBgr(row.TextColor());
    const int used = m_layout.UsedCount();
    for (int e = 0; e < used; ++e) {
        const tagPRINTTABLEENTRY& entry = m_layout.Entries[std::size_t(e)];
        const QRect r(QPoint(entry.Left, top), QPoint(entry.Right, top + m_size.rowHeight - 1));
        // The drill span column is the only one that is drawn rather than written.
        if (entry.Column != kSutDrillSpan) {
            Cell(r, back, ink, StackupAlignFlags(entry.Align), StackupCellText(row, entry.Column, m_options, m_design));
            continue;
        }
        // Lays down the background and the frame first, for the bars to go on top; the empty text
        // is not logged.
        Cell(r, back, ink, Qt::AlignHCenter, "");
        const QPen dashed(QColor(0xE8, 0xE8, 0xE6), 1, Qt::DashLine);
        // A bar takes up the height of the cell, so bars at the same place in neighbouring rows
        // run on from one another down the table.
        for (const auto& [left, right] : DrillSpanBars(m_lanes, row, r.left(), r.width(), r.height())) {
            const QRect barRect(QPoint(left, r.top()), QPoint(right - 1, r.bottom() - 1));
            m_painter.fillRect(barRect, QColor(0x84, 0x84, 0x82));
            m_painter.setPen(dashed);
            const int middle = r.top() + r.height() / 2;
            // Two slanted strokes, one for each half of the cell. With left 10, right 20, top 0
            // and height 40 they run from (20, 0) to (10, 20) and from (20, 20) to (10, 39).
            m_painter.drawLine(QPoint(right, r.top()), QPoint(left, middle));
            m_painter.drawLine(QPoint(right, middle), QPoint(left, r.bottom()));
            m_painter.setPen(QPen(Qt::black, Metrics().penWidth));
        }
    }
    Flow().SetCurrentY(top + m_size.rowHeight);
    ++m_tableRows;
}

void CStackupReport::PrintBoardInfo()
{
    const tagREPORTMETRICS& m = Metrics();
    Bar("Board Information:");
    m_painter.setFont(Font(fontSize, false));
    m_painter.setPen(Qt::black);
    const int labelLeft = m.left + m.paragraph;
    // The width of this one label sets the label column for all five rows.
    const int labelWidth = TextWidth("Minimum Trace Spacing:", fontSize, false);
    const int valueLeft = labelLeft + labelWidth + m.indent;
    const int valueRight = m.right - m.paragraph;
    const CSUEBoardInfo& info = m_data.boardInfo;
    // A zero surface finish is not looked up; it prints as an empty value, as does a lookup that
    // gives null.
    const char* finish = info.surfaceFinish ? StringPtr(info.surfaceFinish) : nullptr;
    const std::pair<std::string, std::string> lines[] = {
        {"Units:", info.thickness.UnitName(false)},
        {"Board Thickness:", info.thickness.Text()},
        {"Minimum Trace Width:", info.minLineWidth.Text()},
        {"Minimum Trace Spacing:", info.minLineSpacing.Text()},
        {"Surface Finish:", finish ? finish : ""},
    };
    for (const auto& [label, value] : lines) {
        tagREPORTRECT r;
        Flow().ReserveRow(LineHeight(), m.gap, r);
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
        Draw(QRect(QPoint(labelLeft, r.top), QPoint(labelLeft + labelWidth, r.bottom - 1)), flags, label);
        // On a very narrow page the right edge is held at valueLeft, so the rectangle does not
        // turn inside out.
        Draw(QRect(QPoint(valueLeft, r.top), QPoint(std::max(valueLeft, valueRight), r.bottom - 1)), flags, value);
    }
}

// Kind 1 takes the standard notes, 0 the designer notes and any other value the compliance notes.
// An empty list prints nothing, not even its heading.
void CStackupReport::PrintNotes(int kind)
{
    const auto& notes = kind == 1 ? m_data.standardNotes : kind == 0 ? m_data.designerNotes : m_data.complianceNotes;
    if (notes.empty())
        return;
    const tagREPORTMETRICS& m = Metrics();
    const tagSTACKUPNOTESBLOCK block = StackupNotesHeading(kind, notes);
    Bar(block.heading);
    const QFont font = Font(fontSize, false);
    m_painter.setFont(font);
    m_painter.setPen(Qt::black);
    // Made from the number of notes; its width sets the column in which the numbers are aligned to
    // the right.
    m_noteNumbers = NoteNumberTemplate(notes.size());
    const int numberRight = m.left + TextWidth(m_noteNumbers, fontSize, false);
    int typeLeft = numberRight + m.indent, typeRight = typeLeft;
    if (block.typed)
        typeRight = typeLeft + TextWidth(WidestNoteType(notes), fontSize, false);
    // With numberRight 200, an indent of 20 and a type column 80 wide, the text starts at 320;
    // without types it starts at 220.
    const int textLeft = (block.typed ? typeRight : numberRight) + m.indent;
    const int textWidth = std::max(1, m.right - textLeft);
    // Measured for the printer and not the screen, so that the wrapped height agrees with what is
    // drawn.
    const QFontMetrics metrics(font, &m_printer);
    int number = 0;
    for (const auto& note : notes) {
        // Counted before the null check, so a null entry leaves a gap: with the second of three
        // missing, the notes print as 1 and 3.
        ++number;
        if (!note)
            continue;
        CheckAbort();
        const std::string text = note->Text();
        // The wrapped text decides the height, but one line is the least, so an empty note still
        // has room for its number. The tall rectangle keeps the measurement from being limited by
        // the page.
        const int height =
            std::max(LineHeight(), metrics
                                       .boundingRect(QRect(0, 0, textWidth, 1 << 20), Qt::TextWordWrap,
                                                     QString::fromStdString(text))
                                       .height());
        int top = Flow().CurrentY() + m.gap;
        if (top + height > m.bottom) {
            Flow().NewPage();
            Bar(ContinuedHeading(block.heading));
            // Set again because drawing the bar may have changed the font.
            m_painter.setFont(font);
            top = Flow().CurrentY() + m.gap;
        }
        // An entry taller than the page is cut at its bottom.
        const int bottom = std::min(top + height, m.bottom);
        const int single = Qt::AlignVCenter | Qt::TextSingleLine;
        Draw(QRect(QPoint(m.left, top), QPoint(numberRight, top + LineHeight() - 1)), Qt::AlignRight | single,
             std::to_string(number));
        if (block.typed)
            Draw(QRect(QPoint(typeLeft, top), QPoint(typeRight, top + LineHeight() - 1)), Qt::AlignLeft | single,
                 note->TypeText());
        // The clip cuts off text that runs past the note's rectangle. It has to be undone before
        // the next number is drawn, which lies outside that rectangle.
        m_painter.save();
        const QRect textRect(QPoint(textLeft, top), QPoint(m.right, bottom - 1));
        m_painter.setClipRect(textRect);
        Draw(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
        m_painter.restore();
        Flow().SetCurrentY(bottom);
    }
}

// Each row with impedance data gets a bar in its own colours, followed by its numbered boxes in
// lines of perLine. A page can break before a row's bar or before a line of boxes; the heading is
// repeated in both cases, and the layer bar as well in the second.
void CStackupReport::PrintImpedanceBlock()
{
    const tagREPORTMETRICS& m = Metrics();
    const int line = LineHeight();
    // Each box gets the height of seven lines with their gaps, whatever it holds, so the boxes of
    // one line end together.
    const int boxHeight = 7 * (line + m.gap);
    const int halfInch = static_cast<int>(std::lround(m.ppx / 2));
    const std::string heading = "Controlled Impedance Required:";
    Bar(heading);
    bool firstSection = true;
    for (const CSUEStackupData* row : ImpedanceRows(m_data)) {
        CheckAbort();
        if (Flow().CurrentY() + boxHeight + m.barHeight > m.bottom) {
            Flow().NewPage();
            Bar(ContinuedHeading(heading));
        } else if (!firstSection) {
            // Paragraph space separates a row from the one above; it is not added at the top of a
            // new page or before the first row.
            Flow().SetCurrentY(Flow().CurrentY() + m.paragraph);
        }
        firstSection = false;
        const std::string barText = ImpedanceLayerBarText(*row, m_design);
        // Serves both the first bar of a row and the one repeated after a page break. It puts the
        // black pen and the ordinary font back, which the boxes rely on.
        const auto layerBar = [&](const std::string& text) {
            const QRect r(m.left, Flow().CurrentY(), m.right - m.left, m.barHeight);
            m_painter.fillRect(r, StackupBgr(row->LineColor()));
            m_painter.setPen(StackupBgr(row->TextColor()));
            m_painter.setFont(Font(fontSize, true));
            Draw(r.adjusted(m.indent, 0, -m.indent, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
            m_painter.setPen(QPen(Qt::black, m.penWidth));
            m_painter.setFont(Font(fontSize, false));
            Flow().SetCurrentY(r.bottom() + 1);
        };
        layerBar(barText);
        // The box width from the widest reference-plane text of the row.
        int widestRef = 0;
        for (const auto& ref : row->impRefs)
            if (ref)
                widestRef = std::max(widestRef, TextWidth(ImpedanceRefPlaneText(*ref, m_design), fontSize, false));
        // Adds up the same columns that PrintImpedanceBox lays out: number, indent, label, indent,
        // value. A change to one must be made in the other.
        const int boxWidth = TextWidth("99.", fontSize, false) + m.indent +
                             TextWidth("Differential Pair Spacing:", fontSize, false) + m.indent + widestRef;
        // Used below as a divisor and as the number of slots, so it must not be 0.
        const int perLine = ImpedanceBoxesPerLine(m.right - m.left, boxWidth, halfInch);
        const auto spans = ImpedanceBoxSpans(m.left, m.right, perLine, halfInch);
        int number = 0, lineTop = 0;
        for (const auto& ref : row->impRefs) {
            if (!ref)
                continue;
            // With perLine 3 the first five boxes take slots 0, 1, 2, 0 and 1. The number goes up
            // after that, so the printed numbers start at 1; null references are not counted.
            const int slot = number % perLine;
            ++number;
            if (slot == 0) {
                // Set only for the first slot and then shared by the line, so moving the flow
                // position after each box does not shift its neighbours.
                lineTop = Flow().CurrentY() + 2 * m.gap;
                if (lineTop + boxHeight > m.bottom) {
                    Flow().NewPage();
                    Bar(ContinuedHeading(heading));
                    layerBar(barText + " (Continued)");
                    lineTop = Flow().CurrentY() + 2 * m.gap;
                }
            }
            const QRect box(QPoint(spans[std::size_t(slot)].first, lineTop),
                            QPoint(spans[std::size_t(slot)].second, lineTop + boxHeight - 1));
            PrintImpedanceBox(*ref, number, box);
            Flow().SetCurrentY(std::max(Flow().CurrentY(), box.bottom() + 1));
        }
    }
}

void CStackupReport::PrintImpedanceBox(const CSUEImpRef& ref, int number, const QRect& box)
{
    const tagREPORTMETRICS& m = Metrics();
    const int line = LineHeight();
    const int numberWidth = TextWidth("99.", fontSize, false);
    const int labelLeft = box.left() + numberWidth + m.indent;
    const int labelRight = labelLeft + TextWidth("Differential Pair Spacing:", fontSize, false);
    const int valueLeft = labelRight + m.indent;
    const CSUEImpDef* def = FindDefByName(ref.name, m_data.impDefs);
    const auto lines = ImpedanceBoxLines(def, ImpedanceRefPlaneText(ref, m_design));
    m_painter.setPen(Qt::black);
    const int single = Qt::AlignVCenter | Qt::TextSingleLine;
    int top = box.top();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& [label, value] = lines[i];
        if (i == 0)
            Draw(QRect(QPoint(box.left(), top), QPoint(box.left() + numberWidth, top + line - 1)),
                 Qt::AlignRight | single, std::to_string(number) + ".");
        // A line without a label has its value start in the label column and run to the edge of
        // the box.
        if (label.empty()) {
            Draw(QRect(QPoint(labelLeft, top), QPoint(box.right(), top + line - 1)), Qt::AlignLeft | single, value);
        } else {
            Draw(QRect(QPoint(labelLeft, top), QPoint(labelRight, top + line - 1)), Qt::AlignLeft | single, label);
            Draw(QRect(QPoint(valueLeft, top), QPoint(std::max(valueLeft, box.right()), top + line - 1)),
                 Qt::AlignLeft | single, value);
        }
        // Steps by half a gap, while the box height allows a full one: with a line of 40 and a gap
        // of 10, seven lines take 315 of the 350 available.
        top += line + m.gap / 2;
    }
}

// Draws each chart with the ordinary layer drawing. All layers and parts are hidden, and a single
// flash of the chart's aperture is put at the origin of a free layer, so that this flash is all
// there is to see.
void CStackupReport::PrintHoleCharts()
{
    if (m_scan.holeCharts.empty())
        return;
    const tagREPORTMETRICS& m = Metrics();
    CLayerLookSave looks(m_design);
    CStackupPartsOff parts;
    for (int n = 0; n < m_design.GetCount(); ++n)
        if (CLayer* l = m_design.GetLayer(n))
            l->Visibility = 0;
    const QRect area = LayerDrawingArea();
    const CApertureList* apertures = m_design.GetApertureList();
    for (const _SUPHoleChartInfo& chart : m_scan.holeCharts) {
        CheckAbort();
        // A chart whose aperture is not defined or whose layer is not valid is skipped before a
        // page is spent on it.
        if (!apertures || !apertures->IsDefined(chart.dcode) || !m_design.IsValidLayer(chart.layer, false))
            continue;
        CLayer* scratch = m_design.GetFreeLayer(true);
        if (!scratch)
            continue;
        scratch->SetType(LT_DRAWING, false);
        const uint32_t black = static_cast<uint32_t>(ColorIndexFromName("black"));
        scratch->FlashColor = scratch->DrawColor = black;
        scratch->Visibility = 1;
        scratch->AddFlash(TPt<int>(0, 0), chart.dcode, 0, 0, 0, false);
        // Taken while only the scratch layer is visible, so the extents that scale the drawing are
        // those of the flash.
        const TRct<int> extents = GetVisibleDrawingExtents(m_design);
        Flow().NewPage();
        Bar(std::string(m_design.GetLayer(chart.layer)->GetLabel()) + " - Hole Chart:");
        DrawLayersInto(m_design, area, extents, false, ColorIndexFromName("white"), false);
        // The layer is hidden, emptied and set back to undefined, so that this flash does not
        // count in the next chart's extents and the layer can be used again.
        scratch->Visibility = 0;
        scratch->Clear(false);
        scratch->SetType(LT_UNDEFINED, false);
    }
    // Marks the page as full, so that the next piece asking for space starts on a new one.
    Flow().SetCurrentY(m.bottom);
}

void CProgramStackupReportPrinter::PrintStackupReport(CStackupEditorData& data, const DrillLanes& lanes)
{
    CLayerTable* design = GetLayerTable();
    // Without a layer table there is nothing to report on, and the call ends without a message.
    if (!design)
        return;
    CStackupReport report(data, lanes, *design);
    report.PrintStackupReport(parent);
}

CProgramStackupReportPrinter& ProgramStackupReportPrinter()
{
    // Made on the first call and shared by all callers, so a parent set on it stays in force for
    // later reports.
    static CProgramStackupReportPrinter printer;
    return printer;
}
