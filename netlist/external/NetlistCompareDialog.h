// "External Netlist Comparison": the compare settings as check boxes and two layer edits, the
// test-point options enabled only when test-point layers can be proposed.
#pragma once

#include <optional>
#include <string>
#include <utility>

struct tagNLCSETTINGS;
class CLayerTable;

class CNetlistCompareDialog {
public:
    static constexpr int kDialogId = 283;
    static constexpr const char* kTitle = "External Netlist Comparison";

    // The proposal is the top and bottom test-point layer (0-based), or none when no test-point
    // layers are available; hasAccessData: some external point carries test-access data.
    CNetlistCompareDialog(tagNLCSETTINGS& settings, const CLayerTable* design,
                          std::optional<std::pair<int, int>> proposal, bool hasAccessData);

    // Controls 2192-2199 and 2204.
    bool shorts = true, opens = true, noCopper = true, noExternalNets = true, padSizes = true;
    bool assignNetNames = true, assignUserData = true, addTestPoints = false, use099 = true;
    // Edits 2200 and 2201: 1-based layer numbers or range text.
    std::string topLayerText, bottomLayerText;

    bool TestLayersAvailable() const { return m_layersAvailable; }
    // 2199 toggled: enables the edits, their buttons and 2204 as below.
    void SetAddTestPoints(bool on) { addTestPoints = on; }
    bool LayerEditsEnabled() const { return m_layersAvailable && addTestPoints; }
    bool Use099Enabled() const { return m_layersAvailable && addTestPoints && m_hasAccessData; }

    // Buttons 2202 (top) and 2203 (bottom): "Select Layers" preselected with the edit's layers; on
    // OK the chosen layers go back as range text. True for OK.
    bool PickLayers(bool top);

    // Run: the controls into the settings, the "NLC" section written. False when writing failed
    // (the settings are stored all the same).
    bool Run();

private:
    tagNLCSETTINGS& m_settings;
    const CLayerTable* m_design;
    bool m_layersAvailable = false;
    bool m_hasAccessData = false;
};
