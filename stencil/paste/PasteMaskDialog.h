// The Generate / Optimize Paste Mask dialog (446) as a model: a copy of the paste mask settings,
// which controls are shown and enabled, the length and count edits that take their value when they
// lose the focus, and the thru-hole drill layer as its 1-based number or "None".
#pragma once

#include <string>
#include <vector>

#include "appsvc/DefaultRecords.h"
#include "fab/mask/MaskDialogFields.h"

class CLayerTable;

class CPasteMaskDlg {
public:
    static constexpr const char* kGenerateCaption = "Generate Paste Mask";
    static constexpr const char* kOptimizeCaption = "Optimize Paste Mask";
    static constexpr const char* kParametersCaption = "Set Paste Mask Command Parameters";

    // Controls of resource 446.
    enum Control : int {
        kOk = 1,
        kCancel = 2,
        kRoundCorners = 2101,
        kIgnoreSelectGroup = 2102,
        kConvertDrawn = 2103,
        kGroup = 2355,
        kTopMask = 2356,
        kBottomMask = 2357,
        kMaxErrors = 2358,
        kUndersize = 2359,
        kTolerance = 2361,
        kDetectFinePitch = 2362,
        kFinePitchSpacing = 2363,
        kEdgeToEdge = 2364,
        kCentreToCentre = 2365,
        kIgnoreSmall = 2366,
        kFixErrors = 2367,
        kCornerValue = 2368,
        kPerpendicular = 2369,
        kParallel = 2370,
        kIgnoreSize = 2371,
        kDrillLayer = 2372,
        kPercent = 2377,
        kAmount = 2378,
        kLayerButton = 2385,
    };

    // What the design offers the dialog: the sides' copper and paste layers, whether each paste
    // layer looks drawn (Optimize ticks the conversion then), whether the select group holds
    // items, and the drill layer to start with (the design's drill layer when it is an NC layer,
    // else the first NC layer, -1 without one).
    struct Context {
        bool hasTop = false;
        bool hasBottom = false;
        bool hasPasteTop = false;
        bool hasPasteBottom = false;
        bool drawnTop = false;
        bool drawnBottom = false;
        bool selectGroupHasItems = false;
        int drillLayer = -1;
        // The pick list's rows: each NC layer as its 1-based number, a blank and its name.
        std::vector<std::string> drillLayerRows;
    };
    static Context ContextOf(const CLayerTable& design, bool drawnTop, bool drawnBottom);

    // parameters: the macro editor asks for a command's parameters; every control is enabled.
    CPasteMaskDlg(const CPasteMask& settings, bool generate, const Context& context, bool parameters = false);

    const char* Caption() const;
    const char* GroupTitle() const { return settings.Generate ? "Generate" : "Optimize"; }

    // Check boxes and radio buttons change their setting at once; a disabled control ignores it.
    bool IsChecked(int control) const;
    void SetChecked(int control, bool on);
    bool IsEnabled(int control) const;
    // Only "Fix Errors" is ever hidden (generate mode repairs every error it can).
    bool IsVisible(int control) const;

    // The text of an edit (empty for anything else) and typing into it.
    std::string Text(int edit) const;
    void SetText(int edit, const std::string& text);
    // The edit lost the focus: a valid text is stored, an invalid one keeps the previous value
    // after the edit's warning; either way the edit is rewritten from the stored value. The drill
    // layer's text is not checked. False after the warning.
    bool KillFocus(int edit);
    // The warning of an edit's invalid text (the corner value's depends on the mode).
    const char* InvalidMessage(int edit) const;

    // The layer pick list chose a layer (0-based): its number goes into the drill layer edit.
    void PickDrillLayer(int layer);
    // The layer the pick list opens at: the edit's number minus one.
    int CurrentDrillLayer() const;
    const std::vector<std::string>& DrillLayerRows() const { return m_drillRows; }

    // OK: the sides and the drill layer (the number in its text minus one; "None" and anything
    // that is not a number give -1) go into the copy.
    bool OnOK();

    CPasteMask settings;

private:
    int* LengthOf(int edit);
    std::string Formatted(int edit) const;

    bool m_parameters = false;
    bool m_topEnabled = false;
    bool m_bottomEnabled = false;
    bool m_convertEnabled = false;
    bool m_selectGroupEnabled = false;
    bool m_top = false;
    bool m_bottom = false;
    CMaskDlgTexts m_texts;
    std::vector<std::string> m_drillRows;
};
