// "Select Layers": the layers that pass a filter mask, then the layer sets of the kinds allowed,
// each with its layers beneath, as rows with check states. The caller's list of layer numbers
// presets the checks and receives the chosen layers on OK; in single-select mode one row is checked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CLayerSet;
class CLayerTable;

class CLayerSelectModel {
public:
    struct Row {
        bool isSet = false;
        int layer = -1;  // a layer row's (or a set's member row's) 0-based layer number
        const CLayerSet* set = nullptr;
        int parent = -1;  // a member row's set row; -1 for a top-level row
        std::string name, type, vis, data;
        int icon = 0;  // 0 layer set, 1 unused layer, 2 + layer type
        bool checked = false;
    };

    CLayerSelectModel(const CLayerTable& design, const std::vector<int>& selection, uint32_t filterMask,
                      uint32_t kindMask, bool single);

    const std::vector<Row>& Rows() const { return m_rows; }
    bool Single() const { return m_single; }
    // -1 when none (single-select mode).
    int SelectedRow() const { return m_selected; }
    // A click on a top-level row's check: toggles it, or selects it in single-select mode.
    void ClickCheck(int row);
    // Single-select mode: the row becomes the checked one.
    void Select(int row);
    bool SelectAllEnabled() const { return !m_single; }
    // "Select All" or "Un-Select All".
    const char* SelectAllText() const { return m_allChecked ? "Un-Select All" : "Select All"; }
    void SelectAll();
    // The chosen layers in row order, a set's layers in the set's order.
    std::vector<int> Result() const;

private:
    const CLayerTable& m_design;
    std::vector<Row> m_rows;
    bool m_single = false;
    bool m_allChecked = false;
    int m_selected = -1;
};

// The window of "Select Layers", installed by the composition root; without one the dialog ends as
// Cancel.
class ILayerSelectWindow {
public:
    virtual ~ILayerSelectWindow();
    // True for OK.
    virtual bool ShowLayerSelect(CLayerSelectModel& dialog) = 0;
};
void SetLayerSelectWindow(ILayerSelectWindow* window);

// Runs the dialog; on OK the list holds the chosen layers (true), on Cancel it is left as it was.
bool SelectLayers(const CLayerTable& design, std::vector<int>& selection, uint32_t filterMask, uint32_t kindMask,
                  bool single);
