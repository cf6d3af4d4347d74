// The "Optimize NC Layer" dialog: the layer (its number from 1 or "All"), the grouping by tool or
// NC group order number, the location ordering, the swath width and the annealing set-up. A
// model: the program's window shows it, tests drive it.
#pragma once

#include <string>

#include "appsvc/Env.h"

class Annealdlg;
class CLayerTable;

class COptimizeDialog {
public:
    static constexpr const char* kCaption = "Optimize NC Layer";
    static constexpr int kNcSortXValue = 0;
    static constexpr int kNcSortAdvancedValue = 3;
    enum Control : int {
        kLayer = 1309,
        kLayerList = 1315,
        kInitialSort = 3527,
        kToolNumber = 261,
        kGroupOrder = 260,
        kSortX = 1108,
        kSortY = 1109,
        kSortWander = 1295,
        kSortAdvanced = 223,
        kSwath = 1099,
        kAdvancedSetup = 1394,
    };

    COptimizeDialog(CLayerTable& design, const tagNC_INFO& settings);

    std::string LayerText() const { return m_layerText; }
    void SetLayerText(std::string text) { m_layerText = std::move(text); }
    // A choice from the drop list: the layer index from 0, -1 for "All".
    void ChooseLayer(int index);

    bool InitialSort() const { return m_initialSort; }
    // Unticking remembers the radio's value for the rest of the run and clears it; ticking brings
    // back the remembered value, or the stored one.
    void SetInitialSort(bool on);
    // -1 while cleared.
    int ToolSort() const { return m_toolSort; }
    void SetToolSort(int value);
    int SortType() const { return m_sortType; }
    void SetSortType(int value);
    bool IsEnabled(int control) const;
    // In the design's user units.
    double SwathWidth() const { return m_swath; }
    void SetSwathWidth(double value) { m_swath = value; }

    // "Advanced Sort Setup...": the annealing dialog on the settings, and its OK.
    Annealdlg AdvancedSetup() const;
    bool AcceptAdvancedSetup(const Annealdlg& dialog);

    // Checks the layer (warning, the dialog stays, false) and stores every setting; the Drill
    // section of the profile is written.
    bool OnOK(tagNC_INFO& settings);
    const tagNC_INFO& Settings() const { return m_settings; }

private:
    CLayerTable& m_design;
    tagNC_INFO m_settings;
    std::string m_layerText;
    bool m_initialSort = true;
    int m_toolSort = 0;
    int m_sortType = 0;
    double m_swath = 0;
};
