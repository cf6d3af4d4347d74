#include "app/PasteReportPrinter.h"

#include <QDate>
#include <QWidget>
#include <cstddef>
#include <string>
#include <vector>

#include "appsvc/LogList.h"
#include "io/export/plot/PrintTableLayout.h"
#include "platform/UiPort.h"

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
        e.Widest = e.Title;
        e.Fixed = kPastePrintColumns[c].Fixed;
        e.Align = kPastePrintColumns[c].Align;
    }
    return layout;
}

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

CPasteReportPrinter::CPasteReportPrinter(CPasteLayerReportDlg& report)
    : CReportPrinter("Paste Layer Report"), m_report(report), m_layout(kPasteReportColumnCount)
{
    title = "Paste Layer Report";
}

void CPasteReportPrinter::PrintHeaderLines()
{
    TextPair(line1, "Pradelix 16.9");
    TextPair(line2, QDate::currentDate().toString(QStringLiteral("MMMM dd, yyyy")).toStdString());
    TextPair("Thickness: " + m_report.thicknessText, "Layer: " + m_report.LayerText());
    TextPair("Area Ratio Limit: " + m_report.areaLimitText, "Total Volume: " + m_report.VolumeTotalText());
    TextPair("Aspect Ratio Limit: " + m_report.aspectLimitText, "Total Quantity: " + m_report.QuantityTotalText());
    if (!optionalLeft.empty() || !optionalRight.empty())
        TextPair(optionalLeft, optionalRight);
}

void CPasteReportPrinter::PrintTable()
{
    m_layout = PastePrintTableLayout(columnPositions);
    MeasurePastePrintTable(m_layout, m_report);
    const tagREPORTMETRICS& m = Metrics();
    m_layout.Fit(*this, fontSize, m.left, m.right, m.cellMargin);
    const int used = m_layout.UsedCount();
    std::vector<tagREPORTPRINTCOLUMN> columns(static_cast<std::size_t>(used));
    std::vector<std::string> titles;
    for (int e = 0; e < used; ++e) {
        const tagPRINTTABLEENTRY& entry = m_layout.Entries[std::size_t(e)];
        columns[std::size_t(e)].width = entry.Width;
        columns[std::size_t(e)].left = entry.Left;
        columns[std::size_t(e)].right = entry.Right;
        titles.push_back(entry.Title);
    }
    TableRow(columns, titles, m_layout.Points, true, Qt::AlignHCenter);
    for (const PasteReportItem& item : m_report.Items()) {
        std::vector<std::string> texts;
        for (int e = 0; e < used; ++e)
            texts.push_back(item.Cells[std::size_t(m_layout.Entries[std::size_t(e)].Column)]);
        if (TableRow(columns, texts, m_layout.Points, false, Qt::AlignLeft))
            TableRow(columns, titles, m_layout.Points, true, Qt::AlignHCenter);
    }
}

bool CPasteReportPrinter::Print(QWidget* parent, CLayerTable* design)
{
    try {
        const bool ready = setup ? setup(parent) : SetupPrinter(parent);
        if (!ready)
            throw CPRException{kCancelled, true, int(MsgIcon::Warning), LOG_WARNING};
        if (!Begin())
            throw CPRException{kCancelled, true, int(MsgIcon::Warning), LOG_WARNING};
        PrintHeader("");
        PrintHeaderLines();
        for (int block : blockOrder) {
            if (block == 0) {
                Flow().NextParagraph();
                PrintTable();
            } else if (block == 1 && design) {
                PrintLayers(*design);
            }
        }
        if (!End())
            throw CPRException{kInitFailed, false, int(MsgIcon::Warning), LOG_WARNING};
        return true;
    } catch (const CPRException& e) {
        AddLogLine(e.Message, e.LogType);
        if (!e.Quiet && !macro) {
            MessageRequest box;
            box.caption = "Print Report";
            box.text = e.Message;
            box.icon = MsgIcon(e.Icon);
            UiPort().MessageBox(box);
        }
        return false;
    }
}
