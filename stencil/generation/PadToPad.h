// The pad to pad analysis: one "Pad/Pad" spacing check on chosen layers, run under a name of its
// own, with its settings.
#pragma once

#include <string>
#include <vector>

class CAnalysisResults;
class CLayerTable;

inline constexpr const char* kPadToPadSection = "Analysis";
inline constexpr int kPadToPadDefaultSpacing = 10160;  // 0.004 inch

// "Pad2Pad" when no error list carries it; else "Pad2Pad(n)" for the first free n from 2 to 98;
// all taken: "Pad2Pad(99)" without a further test.
std::string NextPadToPadRunName(const CAnalysisResults& results);

// The dialog's fields: spacing in database units, the layer list text, the maximum errors text.
struct CPadToPadSettings {
    int spacing = kPadToPadDefaultSpacing;
    std::string layers = "None";
    std::string maxErrors = "100";
    void Load();
    void Save() const;
};

// The run's record: its name, the error limit read from the text, the layers read from the list
// text, the spacing. Runs it over the whole design; the number of errors found (-1 when no layer
// was named).
int RunPadToPad(CLayerTable& design, const CPadToPadSettings& settings);

// "Pad to Pad Analysis" (630): spacing in display units, layer list and maximum errors as texts,
// read from the settings; OK stores them (a spacing that is no length keeps the stored one).
class CAnalysisP2PDialog {
public:
    static constexpr int kTemplate = 630;
    static constexpr const char* kCaption = "Pad to Pad Analysis";
    enum Control : int { kSpacing = 3393, kLayers = 1309, kLayerButton = 1315, kMaxErrors = 269 };
    CAnalysisP2PDialog();
    // The layer selection's choice (0-based layer numbers) as the layer text.
    void SetLayers(const std::vector<int>& layers, int layerCount);
    bool OnOK();
    CPadToPadSettings Settings() const { return m_settings; }
    std::string spacing, layers, maxErrors;

private:
    CPadToPadSettings m_settings;
};
