// The "Set Net Types" dialog: every net of the design with its type (power or signal), sortable
// by either column; OK gives the design's nets the types set on a copy of the net list.
#pragma once

#include <memory>
#include <string>
#include <vector>

class CLayerTable;
class CNetList;

class CNetTypesModel {
public:
    struct Row {
        std::string name;
        bool power = false;
        int index = 0;  // the row's data: its position after the last sort
    };

    // Copies the design's net list (built first when there is none).
    explicit CNetTypesModel(CLayerTable& table);
    ~CNetTypesModel();

    const std::vector<Row>& Rows() const { return m_rows; }
    static const char* TypeText(bool power) { return power ? "Power" : "Signal"; }
    // The net type of a row, set on the copy; false when the row's net is not in the copy.
    bool SetType(int row, bool power);
    // Sorts by column 0 (name) or 1 (type) in natural order; the same column again flips.
    void Sort(int column);
    // Gives the design's nets the copy's types; true when any type changed.
    bool Apply();

private:
    CLayerTable& m_table;
    std::unique_ptr<CNetList> m_copy;
    std::vector<Row> m_rows;
    int m_sortColumn = -1;
    bool m_descending = false;
};

// The command: the dialog through the installed view, then the types on OK.
void ToolsNetlistSetInformation(CLayerTable& table);
