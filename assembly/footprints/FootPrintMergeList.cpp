/*
 * Keeps the rows of the merge list as places in the record vector, in the order they are shown,
 * and turns column and window layouts into text and back. Fill picks the rows and ends in Sort,
 * while Expand and Collapse add or remove the device rows of one header in place. The rows refer
 * to records by index, so Fill has to run again whenever the records are replaced or reordered.
 * Sorting by a device column orders the rows singly, sorting by another column orders them in
 * groups.
 */
#include "assembly/footprints/FootPrintMergeList.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "appsvc/Messages.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/FootPrintMergeRows.h"
#include "assembly/footprints/FootPrintMergeSession.h"

namespace {

bool DeviceColumn(int column) { return column == 2 || column == 4; }

const std::string* FpName(const CFootPrint* fp) { return fp ? &fp->name : nullptr; }
const std::string* DevName(const CDevice* d) { return d ? &d->name : nullptr; }

// <0, 0, >0; a present name before a missing one, two missing ones equal.
int CompareNames(const std::string* a, const std::string* b)
{
    // With only a present the sum is -1, with only b it is 1, and with neither it is 0.
    if (!a || !b)
        return (a ? -1 : 0) + (b ? 1 : 0);
    return CompareNatural(*a, *b);
}

int PinCount(const CMergeRecord& r)
{
    if (r.baseFootPrint)
        return r.baseFootPrint->GetPinCount();
    return r.importFootPrint ? r.importFootPrint->GetPinCount() : -1;
}

int TieBreak(const CMergeRecord& a, const CMergeRecord& b)
{
    for (int c : {CompareNames(FpName(a.baseFootPrint), FpName(b.baseFootPrint)),
                  CompareNames(FpName(a.importFootPrint), FpName(b.importFootPrint)),
                  CompareNames(DevName(a.baseDevice), DevName(b.baseDevice)),
                  CompareNames(DevName(a.importDevice), DevName(b.importDevice))})
        if (c)
            return c;
    return 0;
}

int CompareRecords(const CMergeRecord& a, const CMergeRecord& b, int column)
{
    switch (column) {
    case 0:
        if (a.header != b.header)
            return a.header ? -1 : 1;
        if (a.header && a.expanded != b.expanded)
            return a.expanded ? -1 : 1;
        return TieBreak(a, b);
    case 1:
        if (int c = CompareNames(FpName(a.baseFootPrint), FpName(b.baseFootPrint)))
            return c;
        return CompareNames(DevName(a.baseDevice), DevName(b.baseDevice));
    case 2:
        return CompareNames(DevName(a.baseDevice), DevName(b.baseDevice));
    case 3:
        if (int c = CompareNames(FpName(a.importFootPrint), FpName(b.importFootPrint)))
            return c;
        return CompareNames(DevName(a.importDevice), DevName(b.importDevice));
    case 4:
        return CompareNames(DevName(a.importDevice), DevName(b.importDevice));
    default: {
        const int pa = PinCount(a), pb = PinCount(b);
        if (pa != pb) {
            // A missing count goes last in ascending order: with pa at -1 and pb at 8 the result
            // is 1.
            if (pa < 0 || pb < 0)
                return pa < 0 ? 1 : -1;
            return pa < pb ? -1 : 1;
        }
        return TieBreak(a, b);
    }
    }
}

const CFootPrint* RowFootPrint(const CMergeRecord& r) { return r.baseFootPrint ? r.baseFootPrint : r.importFootPrint; }

}  // namespace

bool MergeRecordLess(const CMergeRecord& a, const CMergeRecord& b, int column)
{
    return CompareRecords(a, b, column) < 0;
}

void CFootPrintMergeList::Fill(MergeRecords& records)
{
    m_rows.clear();
    const std::vector<MergeRowState> states = MergeRowStates(records);
    const bool flat = DeviceColumn(m_sortColumn);
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (m_onlyDifferences && !MergeRowHasDifferences(states, i))
            continue;
        const CMergeRecord& r = records[i];
        if (flat || !r.deviceRow) {
            m_rows.push_back(i);
            continue;
        }
        // An expanded header keeps its device rows over a refill.
        std::size_t h = i;
        // Relies on device records directly following their header in the vector.
        while (h > 0 && records[h].deviceRow)
            --h;
        // The header lies before its devices and has been handled already, so a header hidden by
        // the filter takes its device rows along.
        if (records[h].header && records[h].expanded &&
            std::find(m_rows.begin(), m_rows.end(), h) != m_rows.end())
            m_rows.push_back(i);
    }
    Sort(records);
}

void CFootPrintMergeList::Sort(const MergeRecords& records)
{
    const int column = m_sortColumn;
    const bool descending = m_descending;
    const auto less = [&](std::size_t a, std::size_t b) {
        // Descending order flips the comparison itself. Negating less would report equal rows as
        // ordered both ways, which std::stable_sort does not allow.
        const int c = CompareRecords(records[a], records[b], column);
        return descending ? c > 0 : c < 0;
    };
    if (DeviceColumn(column)) {
        std::stable_sort(m_rows.begin(), m_rows.end(), less);
        return;
    }
    // Device rows stay right after their header.
    std::vector<std::vector<std::size_t>> groups;
    for (std::size_t row : m_rows) {
        // A device row joins the group before it and any other row opens a new one: header 0,
        // devices 1 and 2 and header 3 give the groups 0, 1, 2 and 3 alone. Only the front row of
        // a group is compared, so its inner order stays.
        if (records[row].deviceRow && !groups.empty())
            groups.back().push_back(row);
        else
            groups.push_back({row});
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [&](const std::vector<std::size_t>& a, const std::vector<std::size_t>& b) {
                         return less(a.front(), b.front());
                     });
    m_rows.clear();
    for (const auto& g : groups)
        m_rows.insert(m_rows.end(), g.begin(), g.end());
}

void CFootPrintMergeList::SetSort(int column, bool descending)
{
    // A column out of range is pulled to the nearest valid one. The rows keep their order until
    // the next Fill or Sort.
    m_sortColumn = std::clamp(column, 0, kColumns - 1);
    m_descending = descending;
}

void CFootPrintMergeList::ClickHeader(MergeRecords& records, int column, bool baseHasFootPrints,
                                      bool importHasFootPrints)
{
    if (column < 0 || column >= kColumns)
        return;
    // A side without footprints has no names to sort by, so clicks on its columns are ignored.
    if ((column == 1 || column == 2) && !baseHasFootPrints)
        return;
    if ((column == 3 || column == 4) && !importHasFootPrints)
        return;
    if (column == m_sortColumn) {
        m_descending = !m_descending;
    } else {
        m_sortColumn = column;
        m_descending = false;
    }
    if (DeviceColumn(column)) {
        // A device column lists the device rows of collapsed headers too, so the headers are
        // marked expanded to agree with what Fill puts into the list.
        for (CMergeRecord& r : records)
            if (r.header)
                r.expanded = true;
        Fill(records);
        return;
    }
    Sort(records);
}

void CFootPrintMergeList::SetShowOnlyDifferences(MergeRecords& records, bool on)
{
    m_onlyDifferences = on;
    Fill(records);
}

void CFootPrintMergeList::Expand(MergeRecords& records, std::size_t place)
{
    if (place >= m_rows.size())
        return;
    const std::size_t h = m_rows[place];
    if (!records[h].header)
        return;
    std::vector<std::size_t> added;
    // Device rows already in the list, as under a flat sort, are not added twice.
    for (std::size_t i = h + 1; i < records.size() && records[i].deviceRow; ++i)
        if (std::find(m_rows.begin(), m_rows.end(), i) == m_rows.end())
            added.push_back(i);
    m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(place) + 1, added.begin(), added.end());
    records[h].expanded = true;
}

void CFootPrintMergeList::Collapse(MergeRecords& records, std::size_t place)
{
    if (place >= m_rows.size())
        return;
    const std::size_t h = m_rows[place];
    if (!records[h].header)
        return;
    const CFootPrint* fp = RowFootPrint(records[h]);
    // Rows are found by footprint and not by position, so those scattered by a flat sort are
    // removed too.
    std::erase_if(m_rows, [&](std::size_t i) { return i != h && records[i].deviceRow && RowFootPrint(records[i]) == fp; });
    records[h].expanded = false;
}

void CFootPrintMergeList::ExpandAll(MergeRecords& records)
{
    // Expand lengthens the list being walked, so its size is read again in each round.
    for (std::size_t place = 0; place < m_rows.size(); ++place)
        if (records[m_rows[place]].header && !records[m_rows[place]].expanded)
            Expand(records, place);
}

void CFootPrintMergeList::CollapseAll(MergeRecords& records)
{
    for (std::size_t place = 0; place < m_rows.size(); ++place)
        if (records[m_rows[place]].header)
            Collapse(records, place);
}

namespace {

// Numbers separated by blanks or commas; a token that is no number reads as missing (-1 never
// being a position or a width that is kept).
std::vector<long> MergeInfoNumbers(const std::string& text)
{
    std::vector<long> numbers;
    std::size_t i = 0;
    while (i < text.size() && numbers.size() < 64) {
        while (i < text.size() && (text[i] == ' ' || text[i] == ',' || text[i] == '\t'))
            ++i;
        if (i >= text.size())
            break;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != ',' && text[i] != '\t')
            ++i;
        const std::string token = text.substr(start, i - start);
        // Nine characters at most keep the value within a 32-bit long, so std::stol cannot
        // overflow. The text "0 120, x 80" gives 0, 120, -1 and 80.
        bool ok = !token.empty() && token.size() <= 9;
        std::size_t k = token[0] == '-' || token[0] == '+' ? 1 : 0;
        ok = ok && k < token.size();
        for (; ok && k < token.size(); ++k)
            ok = token[k] >= '0' && token[k] <= '9';
        numbers.push_back(ok ? std::stol(token) : -1);
    }
    return numbers;
}

}  // namespace

MergeColumnLayout DefaultMergeColumnLayout()
{
    MergeColumnLayout layout;
    for (int c = 0; c < CFootPrintMergeList::kColumns; ++c)
        layout[static_cast<std::size_t>(c)] = {c, kMergeColumnWidths[c]};
    return layout;
}

MergeColumnLayout ParseMergeColumnInfo(const std::string& text)
{
    MergeColumnLayout layout = DefaultMergeColumnLayout();
    const std::vector<long> n = MergeInfoNumbers(text);
    std::array<bool, CFootPrintMergeList::kColumns> taken{};
    bool order = true;
    for (std::size_t c = 0; c < layout.size(); ++c) {
        // The numbers come in pairs of position and width, one pair for each column. "1 90 0 60"
        // puts column 0 in position 1 with width 90 and column 1 in position 0 with width 60;
        // columns without a pair, and values out of range, keep the defaults.
        if (2 * c < n.size() && n[2 * c] >= 0 && n[2 * c] < CFootPrintMergeList::kColumns)
            layout[c].position = static_cast<int>(n[2 * c]);
        if (2 * c + 1 < n.size() && n[2 * c + 1] >= 0 && n[2 * c + 1] <= 10000)
            layout[c].width = static_cast<int>(n[2 * c + 1]);
        order = order && !taken[static_cast<std::size_t>(layout[c].position)];
        taken[static_cast<std::size_t>(layout[c].position)] = true;
    }
    // Positions have to be a permutation. The text "1 90" moves column 0 onto the default position
    // of column 1, so all positions return to the column order, while the width of 90 stays.
    if (!order)
        for (std::size_t c = 0; c < layout.size(); ++c)
            layout[c].position = static_cast<int>(c);
    return layout;
}

std::string FormatMergeColumnInfo(const MergeColumnLayout& layout)
{
    std::string text;
    for (const MergeColumnInfo& c : layout)
        text += std::to_string(c.position) + " " + std::to_string(c.width) + " ";
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

bool ParseMergeWindowPlace(const std::string& text, MergeWindowPlace& place)
{
    // Left and top may be negative (a screen left of the primary one); the numbers are read
    // strictly, four of them.
    std::vector<long> n;
    std::size_t i = 0;
    // Reads up to five numbers, so that a fifth one makes the count differ from four and the text
    // is refused.
    while (i < text.size() && n.size() < 5) {
        while (i < text.size() && text[i] == ' ')
            ++i;
        if (i >= text.size())
            break;
        std::size_t end = i;
        if (text[end] == '-')
            ++end;
        const std::size_t digits = end;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
        // Refuses a lone minus sign, more than nine characters with the sign, and a number running
        // into other text such as 12x.
        if (end == digits || end - i > 9 || (end < text.size() && text[end] != ' '))
            return false;
        n.push_back(std::stol(text.substr(i, end - i)));
        i = end;
    }
    // The place is written only after this test, so a refused text leaves the caller's values
    // alone.
    if (n.size() != 4 || n[2] <= 0 || n[3] <= 0)
        return false;
    place = {static_cast<int>(n[0]), static_cast<int>(n[1]), static_cast<int>(n[2]), static_cast<int>(n[3])};
    return true;
}

std::string FormatMergeWindowPlace(const MergeWindowPlace& place)
{
    return std::to_string(place.left) + " " + std::to_string(place.top) + " " + std::to_string(place.width) + " " +
           std::to_string(place.height);
}

MergePaneSplit SplitMergePanes(int clientWidth)
{
    // The 20 are the four gaps of 5 around and between the panes, and adding 50 before the
    // division rounds to the nearest whole. A width of 1020 leaves 1000: the panes get 400, 300
    // and 300, start at 5, 410 and 715, and end at 1015. At 20 or less the panes have no width.
    const int shared = clientWidth - 20 > 0 ? clientWidth - 20 : 0;
    MergePaneSplit s;
    s.listLeft = 5;
    s.listWidth = (shared * 40 + 50) / 100;
    s.baseLeft = s.listLeft + s.listWidth + 5;
    s.baseWidth = (shared * 30 + 50) / 100;
    s.importLeft = s.baseLeft + s.baseWidth + 5;
    s.importWidth = (shared * 30 + 50) / 100;
    return s;
}
