// The Composite To Layer dialog (5615): the source (a composite or a mixed-polarity layer), the
// destination layer and the processing method, with the checks of its OK button.
#pragma once

#include <string>
#include <vector>

class CLayerTable;

class CDePolarizeDlg {
public:
    static constexpr const char* kCaption = "Composite To Layer";
    static constexpr const char* kNone = "<None>";
    // Radio buttons of the group "Processing Method", in method order 1-4.
    static constexpr int kRadioIds[4] = {3073, 3074, 3075, 3076};
    static constexpr const char* kRadioTexts[4] = {"Analyze (Recommended)", "Paint and Scratch",
                                                   "Minimum Modification",
                                                   "Both Paint and Scratch and Minimum Modification"};

    // The remembered method; the first empty layer (one appended when none is) as destination;
    // the source as the current layer, the composites and the layers with clear items offer it.
    explicit CDePolarizeDlg(CLayerTable& design);

    // The radio button of a method (anything unknown checks Analyze) and back.
    static int RadioOfMethod(int method);
    static int MethodOfRadio(int radio);

    // Source pick (3071): layers holding clear items (not passive-add or external-net layers).
    std::vector<int> SourceChoices() const;
    void ChooseSource(int layer);
    // Destination pick (3072): the empty layers.
    std::vector<int> DestinationChoices() const;
    void ChooseDestination(int layer);
    // The hidden Analyze button (3077): the method the analysis picks (1 when it cannot tell).
    int Analyze();
    // OK: false keeps the dialog open (after its warning or a No); true remembers the method.
    bool OnOK();

    int method = 1;
    int composite = -1;
    int sourceLayer = -1;
    int destinationLayer = -1;
    std::string sourceText;
    std::string destinationText;

private:
    void SetLayerSource(int layer);
    CLayerTable& m_design;
};
