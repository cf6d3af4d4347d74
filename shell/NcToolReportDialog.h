// "NC Usage Report": the tool usage of the design's NC tool tables in a sortable list, per
// table, per layer or over all tables, with its fixed-column text file for printing and saving;
// and the macro language's NCREPORT, DRILLREPORT and MILLREPORT writing that file.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "io/nc/NcToolReport.h"

class CLayerTable;
class CNCToolTable;

class CNCToolReportDlg {
public:
    static constexpr int kColumns = kNcReportColumns;
    static constexpr const char* kTempName = "_bxrep_.tmp";

    // Sets the environment's report layer to -1.
    CNCToolReportDlg(CLayerTable& design, int reportType);

    // "NC Usage Report - " (or Drill, Mill) and the design name, shortened when too wide.
    std::string Title(bool shortened = false) const;
    static const std::vector<std::string>& TypeItems();

    // Counts every table's hits, fills the boxes and the list.
    void Init();

    int reportType = kNcReportAll;
    // "All" first with more than one table, then every table's name.
    std::vector<std::string> tableItems;
    int tableSelection = 0;
    bool tableEnabled = false;
    // "None", "All" or a layer number from 1; the box and its drop button enabled with two or
    // more NC layers to choose from.
    std::string layerText = "None";
    bool layerEnabled = false;

    void SelectTable(int index);
    void SelectType(int type);
    // The layer list's choice, a number from 1.
    void PickLayer(int number);
    // The NC layers "Layer:" offers for the chosen table, as indexes.
    std::vector<int> OfferedLayers() const;
    void Fill();

    const CNCToolReportList& List() const { return m_list; }
    void SortBy(int column) { m_list.SortBy(column); }
    // "Edit Tools..." or a double click: the setup dialog on the row's tool, then a refill.
    void EditTools(int row);

    // The report into the temporary file of the session folder; false (said) when it failed.
    bool WriteTempReport();
    const std::string& ReportPath() const;
    // "Save...": the temporary report copied into the chosen file; false when cancelled or it
    // failed (the old file then stays).
    bool Save();

    static std::optional<std::array<int, 4>> StoredRect();
    static std::vector<int> StoredColumnWidths();
    static void StorePlacement(const std::array<int, 4>& rect, const std::vector<int>& widths);

private:
    // The chosen table; null for "All".
    CNCToolTable* ChosenTable() const;
    CNcToolReportOptions ReportOptions() const;

    CLayerTable& m_design;
    CNCToolReportList m_list;
};

// The report of the type written for the macro language: the macro's report file while a macro
// runs (none named: nothing written), else the temporary report file. $STATUS 1 when written.
bool WriteToolUseReportFile(int reportType);

void RegisterNcToolReportCommands();
