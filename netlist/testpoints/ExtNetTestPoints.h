// Test points from the imported external nets: the layer proposal, the creation, and the
// "Test Points From External Nets" dialog (5376).
#pragma once

#include <string>

class CLayerTable;
struct tagNLCSETTINGS;

// The two layers for the test points: the sides' test layers, free layers for a side without
// one (a pair of neighbouring free layers when neither has one). False when not both were found.
bool ChooseExtNetTestLayers(const CLayerTable& table, int& top, int& bottom);

// The creation with the stored netlist-compare settings (top layer, bottom layer, use 099);
// command is the command number, or -1 from the netlist compare. Always 0.
int CreateTestPointsFromExtNets(int command);

class CTPFromExtNetsDialog {
public:
    static constexpr int kDialogId = 5376;
    static constexpr const char* kTitle = "Test Points From External Nets";

    CTPFromExtNetsDialog(tagNLCSETTINGS& settings, const CLayerTable* design);

    // Edits 2205 and 2207 (layer numbers from 1, or range text) and check box 2209.
    std::string topLayerText, bottomLayerText;
    bool use099 = false;
    bool Use099Enabled() const { return m_hasAccessData; }
    // Buttons 2206 (top) and 2208 (bottom): the layer selection preselected with the edit's
    // layers; on OK the choice goes back as range text. True for OK.
    bool PickLayers(bool top);
    // OK: the edits (a text that is no number stores -1) and the check box into the settings, and
    // the "NLC" section written. False when writing failed.
    bool Ok();

private:
    tagNLCSETTINGS& m_settings;
    const CLayerTable* m_design;
    bool m_hasAccessData = false;
};
