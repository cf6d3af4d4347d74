// The Generate / Optimize Solder Mask dialog (436) as a model: a copy of the solder mask settings,
// the sides to process, which controls are enabled, and the length and count edits that take
// their value when they lose the focus.
#pragma once

#include <string>

#include "appsvc/DefaultRecords.h"
#include "fab/mask/MaskDialogFields.h"

class CLayerTable;

class CSolderMaskDlg {
public:
    static constexpr const char* kGenerateCaption = "Generate Solder Mask";
    static constexpr const char* kOptimizeCaption = "Optimize Solder Mask";

    // Controls of resource 436.
    enum Control : int {
        kOk = 1,
        kCancel = 2,
        kTopMask = 2335,
        kBottomMask = 2336,
        kDesired = 2337,
        kMinimum = 2338,
        kOpeningSpacing = 2339,
        kTraceSpacing = 2340,
        kGroup = 2341,
        kTolerance = 2342,
        kFixErrors = 2343,
        kResizing = 2344,
        kShaving = 2345,
        kIgnoreSmall = 2346,
        kMaxErrors = 2347,
        kDetectFinePitch = 2348,
        kEdgeToEdge = 2349,
        kCentreToCentre = 2350,
        kFinePitchSpacing = 2351,
        kIgnoreSize = 2352,
        kIgnoreSelectGroup = 2386,
        kConvertDrawn = 2387,
    };

    // What the design offers the dialog: the sides' layers, whether each mask layer looks drawn
    // (Optimize ticks the conversion then) and whether the select group holds items.
    struct Context {
        bool hasTop = false;
        bool hasBottom = false;
        bool hasMaskTop = false;
        bool hasMaskBottom = false;
        bool drawnTop = false;
        bool drawnBottom = false;
        bool selectGroupHasItems = false;
    };
    static Context ContextOf(const CLayerTable& design, bool drawnTop, bool drawnBottom);

    CSolderMaskDlg(const CSolderMask& settings, bool generate, const Context& context);

    const char* Caption() const { return generate ? kGenerateCaption : kOptimizeCaption; }
    const char* GroupTitle() const { return generate ? "Generate" : "Optimize"; }

    // Check boxes and radio buttons change their setting at once; a disabled control ignores it.
    bool IsChecked(int control) const;
    void SetChecked(int control, bool on);
    bool IsEnabled(int control) const;

    // The text of an edit (empty for anything else) and typing into it.
    std::string Text(int edit) const;
    void SetText(int edit, const std::string& text);
    // The edit lost the focus: a valid text is stored, an invalid one keeps the previous value
    // after the edit's warning; either way the edit is rewritten from the stored value. False
    // after the warning.
    bool KillFocus(int edit);
    // The warning of an edit's invalid text.
    static const char* InvalidMessage(int edit);

    // OK closes the dialog with what the edits took when they lost the focus; a text typed into
    // an edit that never lost it is not taken.
    bool OnOK() { return true; }

    CSolderMask settings;
    bool generate = true;
    bool convertDrawnMask = false;
    bool top = false;
    bool bottom = false;

private:
    int* LengthOf(int edit);
    std::string Formatted(int edit) const;

    bool m_topEnabled = false;
    bool m_bottomEnabled = false;
    bool m_toleranceEnabled = false;
    bool m_convertEnabled = false;
    bool m_selectGroupEnabled = false;
    CMaskDlgTexts m_texts;
};
