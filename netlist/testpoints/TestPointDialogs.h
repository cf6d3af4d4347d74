// The test-point setup and generation dialogs, the probe setup and probe table dialogs, and the
// probe table and D-code map operations behind them.
#pragma once

#include <string>
#include <vector>

#include "appsvc/ProbeTable.h"

class CApertureList;
class CLayerTable;
struct tagTESTPOINTSETTINGS;

// The D-codes of the aperture list's walk whose aperture has a non-zero use count.
std::vector<int> UsedProbeDcodes(const CApertureList& apertures);
// The D-code map cleared, then every used D-code entered with probe code 1.
void ResetProbeCodes(const CApertureList& apertures);
// A probe code from a dialog or a macro: only codes 1 to 12 are stored.
bool SetProbeCode(int dcode, int probe);

// The design's test-point settings the commands edit.
tagTESTPOINTSETTINGS& CurrentTestPointSettings();

struct TestSideSettings;
// The side whose test layer is that number; null (an internal error) for any other number.
TestSideSettings* GetSide(tagTESTPOINTSETTINGS& settings, int layer);
// The top side when active with a valid test layer, else the bottom side so; that layer becomes
// the current test layer. Null when neither.
TestSideSettings* FirstActiveSide(const CLayerTable& table, tagTESTPOINTSETTINGS& settings);
// Add Test Points' side: the bottom when the current test layer is the bottom side's test layer
// (and not the top's too), else the top.
bool CurrentTestSideIsBottom(const tagTESTPOINTSETTINGS& settings);
// The side's test layer becomes the current test layer (none when the side has none).
void SetCurrentTestSide(tagTESTPOINTSETTINGS& settings, bool bottom);
// Before fixture files and stagger: every active side's test layer valid and not empty (deleted
// items count), else the warning "Test Point layer not previously generated or is empty." and
// false; test points present follows. With the snap required each such side also needs snap data
// (made from its layer when there is none) with markers, else "Test Point layer not snapped.".
// True at once in record-only mode.
bool CheckGeneratedLayers(const CLayerTable& table, tagTESTPOINTSETTINGS& settings, bool recordOnly,
                          bool snapRequired = false);

// True when a generation may start (at once while a macro runs); else the reason, shown in a
// "Warning" box when asked.
bool CheckGenerationSetup(const CLayerTable& table, const tagTESTPOINTSETTINGS& settings, bool showMessages);

// "Test Setup" (dialog 354).
class CTestSetupDialog {
public:
    static constexpr int kDialogId = 354;
    static constexpr const char* kTitle = "Test Setup";

    CTestSetupDialog(CLayerTable& table, tagTESTPOINTSETTINGS& settings);

    bool flyingProbe = false;
    bool top = false, bottom = false;
    std::string topLayerText, bottomLayerText;  // layer number from 1, or "None"
    bool topMask = false, bottomMask = false;
    std::string gridText;

    struct Enables {
        bool topLayer, topMask, bottomLayer, bottomMask, fixture;
    };
    Enables GetEnables() const;
    // The arrow buttons: the layer to preselect (edit number less one) and the picked number
    // taken; false (beep) when the number is no valid layer.
    int PickPreselect(bool topSide) const;
    bool TakePickedLayer(bool topSide, int number);
    // OK: false, with the refusal shown, keeps the dialog open.
    bool Ok();
    // The last refusal's text (empty after an OK that closed).
    const std::string& Refusal() const { return m_refusal; }

private:
    bool Refuse(const char* text);
    bool CheckTargetLayer(int number);
    bool StoreSide(bool topSide);

    CLayerTable& m_table;
    tagTESTPOINTSETTINGS& m_settings;
    std::string m_refusal;
};

// "Test Point Generation" (dialog 5375).
class CTPGenerateDlg {
public:
    static constexpr int kDialogId = 5375;
    static constexpr const char* kTitle = "Test Point Generation";

    CTPGenerateDlg(const CLayerTable& table, tagTESTPOINTSETTINGS& settings);

    bool endsOnly = false, doubleSided = false, throughBarrels = false, ignoreIsolated = false,
         drillOffset = false;
    bool BothSidesActive() const;
    // 2925 and 2926 enabled: both sides active and Ends Only chosen.
    bool SideOptionsEnabled() const { return BothSidesActive() && endsOnly; }
    // After the setup dialog changed the sides.
    void Reload();
    tagTESTPOINTSETTINGS& Settings() { return m_settings; }
    // OK: false when the setup check fails (the dialog stays open).
    bool Ok();

private:
    const CLayerTable& m_table;
    tagTESTPOINTSETTINGS& m_settings;
};

// "Probe Setup" (dialog 353): a row per used D-code with its probe code text.
class CProbeSetupDialog {
public:
    static constexpr int kDialogId = 353;
    static constexpr const char* kTitle = "Probe Setup";
    struct Row {
        int dcode;
        std::string probe;
    };
    // Used D-codes missing from the map enter it with probe code 1.
    explicit CProbeSetupDialog(const CApertureList& apertures);
    std::vector<Row> rows;
    static std::string DcodeText(int dcode);
    // OK: rows stored in order; a code outside 1-12 stops with "Legal values are 1-12".
    bool Ok();
};

// "Probe Properties" (dialog 347): probe codes 1 to 12 with diameter, deflection and length.
class CProbeTableDlg {
public:
    static constexpr int kDialogId = 347;
    static constexpr const char* kTitle = "Probe Properties";
    struct Row {
        int code;
        std::string diameter, deflection, length;
    };
    CProbeTableDlg();
    std::vector<Row> rows;
    static std::string LengthText(int value);
    // OK: every row stored; a text that is no number gives 0.
    bool Ok();
};
