#include "io/export/plot/ReportLayout.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>

std::string LabelWithColon(std::string_view label)
{
    size_t a = 0, b = label.size();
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
    for (bool shortHeadings : {false, true}) {
        for (int points = reportPoints; points >= 6; --points)
            if (MeasureReportColumns(measure, columns, points, cellMargin, shortHeadings) <= printableWidth)
                return points;
        if (shortHeadings)
            break;
        for (tagREPORTPRINTCOLUMN& c : columns)
            if (!c.shortHeading.empty())
                c.heading = c.shortHeading;
    }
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
    if (static_cast<int64_t>(m_y) + height <= m_m.bottom)
        return false;
    NewPage();
    return true;
}

bool CReportPageFlow::EnsureSpace(int height, tagREPORTRECT& r)
{
    r.left = m_m.left;
    r.right = m_m.right;
    r.top = m_y + m_m.gap;
    r.bottom = r.top + height;
    if (r.bottom <= m_m.bottom)
        return false;
    NewPage();
    r.top = m_y;
    r.bottom = r.top + height;
    return true;
}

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
    if (m_y != m_m.top)
        m_y += m_m.paragraph;
}
