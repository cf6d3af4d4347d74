// "Panel Report": the advanced panel's images in a list, each expandable into its placements,
// with size, location, angle, mirror, flip, count, utilisation, spacing and the clearances to the
// panel edge; sorted by column, and written as a fixed-column text file to save or print.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/TRct.h"

class CLayerTable;
class CPanelData;
class CPanelImage;

// One column: its title, its default width in dialog base units and its alignment.
struct tagPANELREPORTCOLUMN {
    const char* title;
    double baseUnits;
    bool right;
};

class CPanelReportDlg {
public:
    static constexpr int kColumns = 10;
    static constexpr const char* kTempName = "_bxrep_.tmp";
    // The state images of a row: an image collapsed or expanded; placement rows have none.
    static constexpr int kStateNone = 0;
    static constexpr int kStateCollapsed = 2;
    static constexpr int kStateExpanded = 3;

    // The report over a working copy of the design's panel (the caller owns both).
    CPanelReportDlg(CLayerTable& design, CPanelData& panel);

    static const tagPANELREPORTCOLUMN& Column(int column);
    // "Panel Report - " and the design's path, the path shortened when asked.
    std::string Title(bool shortened = false) const;
    // "Panel Information:     Size: %s X %s,     Total Utilization: %.1f%%".
    std::string InfoText() const;

    struct tagROW {
        CPanelImage* image = nullptr;
        int placement = -1;  // -1: the image's own row
        int state = kStateNone;
        std::array<std::string, kColumns> texts;
    };
    // Every image's expanded flag cleared, the list filled.
    void Open();
    // All rows anew: per visible image its row and, when expanded, one row per placement.
    void Fill();
    const std::vector<tagROW>& Rows() const { return m_rows; }
    // A click on a row's label or state image: an image row expands or collapses, the list is
    // filled again (unsorted); placement rows do nothing.
    void ClickRow(int row);
    // A click on a column header: the same column again reverses the order.
    void SortBy(int column);
    int SortColumn() const { return m_sortColumn; }
    bool Descending() const { return m_descending; }

    // The report's text: design, date, units, the information line, the titled columns.
    std::string ReportText() const;
    // Into the path, or without one into the report file of the environment (a file of the
    // session folder made on first use); false (said) when it cannot be made or written.
    bool WritePanelReport(const std::string& path = {});
    // The environment's report file, where "Print" writes.
    static const std::string& ReportPath();
    // "Save...": the chosen file gets the report; false when cancelled or it failed.
    bool Save();

    // "PanelReportDialogPos" and "Panel Report Columns" of "Settings".
    static std::optional<std::array<int, 4>> StoredRect();
    static std::vector<int> StoredColumnWidths();
    static void StorePlacement(const std::array<int, 4>& rect, const std::vector<int>& widths);
    // The column widths after the client grew by dx (of the old client width): each but the last
    // in proportion, the last takes what makes the total the scaled total.
    static std::vector<int> ScaleColumnWidths(const std::vector<int>& widths, int dx, int oldClientWidth);

private:
    tagROW ImageRow(CPanelImage& image) const;
    tagROW PlacementRow(CPanelImage& image, int placement) const;
    std::string Clearances(const TRct<int>& extents) const;

    CLayerTable& m_design;
    CPanelData& m_panel;
    std::vector<tagROW> m_rows;
    int m_sortColumn = -1;
    bool m_descending = false;
};

// The number-list comparison of the sort (columns Size and Panel Edge Clearance): tokens split at
// blanks, commas and "x", compared by value in turn; a text running out first sorts after.
int ComparePanelReportNumberLists(const std::string& a, const std::string& b);
