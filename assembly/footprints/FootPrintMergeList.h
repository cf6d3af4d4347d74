// The merge window's list without the window: which records are shown in which order, header
// expanding and collapsing, the column sort, and what Cancel does while measuring. The Qt view
// draws these rows; tests drive it directly.
#pragma once

#include <cstddef>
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
