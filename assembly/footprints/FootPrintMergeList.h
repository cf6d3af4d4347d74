// The merge window's list without the window: which records are shown in which order, header
// expanding and collapsing, the column sort, and what Cancel does while measuring. The Qt view
// draws these rows; tests drive it directly.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "assembly/footprints/FootPrintMergeSession.h"

class CFootPrintMergeList {
public:
    static constexpr int kColumns = 6;  // icon, base footprint, base device, imported footprint and device, pins

    // The shown rows as indices into the records, after filtering and sorting.
    const std::vector<std::size_t>& Rows() const { return m_rows; }
    int SortColumn() const { return m_sortColumn; }
    bool Descending() const { return m_descending; }
    bool ShowOnlyDifferences() const { return m_onlyDifferences; }

    // Every record that passes the filter; device rows only when the sort column is a device
    // column (else they wait for their header to expand). Then sorted.
    void Fill(MergeRecords& records);
    // A header click: ignored on the base columns while the base has no footprint, on the imported
    // ones while nothing is imported. The same column reverses; another starts ascending. Sorting
    // by a device column expands every header first.
    void ClickHeader(MergeRecords& records, int column, bool baseHasFootPrints, bool importHasFootPrints);
    void SetSort(int column, bool descending);
    void SetShowOnlyDifferences(MergeRecords& records, bool on);

    // The header row shown at the place: its device rows inserted after it (expand) or taken out.
    void Expand(MergeRecords& records, std::size_t place);
    void Collapse(MergeRecords& records, std::size_t place);
    void ExpandAll(MergeRecords& records);
    void CollapseAll(MergeRecords& records);

private:
    void Sort(const MergeRecords& records);

    std::vector<std::size_t> m_rows;
    int m_sortColumn = 1;
    bool m_descending = false;
    bool m_onlyDifferences = false;
};

// Whether two records compare a before b in the column (ascending): a missing name sorts last,
// names in natural order, the tie-break of the icon and pin columns by the four names.
bool MergeRecordLess(const CMergeRecord& a, const CMergeRecord& b, int column);

// The measure mode the two previews share and the window's Cancel: while a mode is on, Cancel
// (Escape among others) ends it and the window stays; the Escape key never closes the window.
class CMergeMeasureState {
public:
    int Mode() const { return m_mode; }
    // A mode button: its own mode again ends it; another mode replaces the current one.
    void ToggleMode(int mode) { m_mode = m_mode == mode ? 0 : mode; }
    // True when the window closes.
    bool Cancel(bool escapeDown)
    {
        if (m_mode != 0) {
            m_mode = 0;
            return false;
        }
        return !escapeDown;
    }

private:
    int m_mode = 0;
};

// "FPLM Col Info": each column's display position and width. Written as "%d %d " per column and
// trimmed; read as pairs separated by blanks or commas, a missing or unreadable position meaning
// the column's own index and a missing or unreadable width the default. Positions that are not
// each column's once fall back to the columns' own order, so the header can always apply them.
struct MergeColumnInfo {
    int position = 0;
    int width = 0;
};
using MergeColumnLayout = std::array<MergeColumnInfo, CFootPrintMergeList::kColumns>;
inline constexpr int kMergeColumnWidths[CFootPrintMergeList::kColumns] = {25, 100, 100, 130, 130, 50};
MergeColumnLayout DefaultMergeColumnLayout();
MergeColumnLayout ParseMergeColumnInfo(const std::string& text);
std::string FormatMergeColumnInfo(const MergeColumnLayout& layout);

// "FPLM Dialog Pos": left, top, width and height; false unless four numbers are there and the
// size is positive.
struct MergeWindowPlace {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};
bool ParseMergeWindowPlace(const std::string& text, MergeWindowPlace& place);
std::string FormatMergeWindowPlace(const MergeWindowPlace& place);

// The list and the two preview frames share the client width less 20: 40, 30 and 30 per cent
// (nearest whole numbers), from the left edge 5 apart.
struct MergePaneSplit {
    int listLeft = 0, listWidth = 0;
    int baseLeft = 0, baseWidth = 0;
    int importLeft = 0, importWidth = 0;
};
MergePaneSplit SplitMergePanes(int clientWidth);
