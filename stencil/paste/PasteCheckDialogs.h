// The dialogs of the three paste checks as models: what their fields hold, which controls are
// available, how typed values are taken, and what OK stores in the settings (section "Paste
// Analysis-Stencils"). Lengths are shown and typed in the design's display units and kept in
// database units.
#pragma once

#include <string>
#include <vector>

#include "stencil/paste/PasteChecks.h"

class CLayerTable;

// What the design offers the dialogs.
struct tagPASTECHECKCONTEXT {
    bool pasteTop = false, pasteBottom = false;
    bool maskTop = false, maskBottom = false;
    std::vector<int> ncLayers;  // the NC layers' numbers (0-based), in table order
    static tagPASTECHECKCONTEXT Of(const CLayerTable& design);
};

// A length typed in display units: a negative, malformed or out-of-range value is refused.
bool ParsePasteLength(const std::string& text, int& out);

// "PasteOnDrill" (5631).
class CPasteOnDrillDlg {
public:
    static constexpr const char* kCaption = "PasteOnDrill";
    enum Control : int { kTop = 3645, kBottom = 3646, kClearance = 3647, kDrillLayer = 3648, kLayerButton = 3649 };

    explicit CPasteOnDrillDlg(const tagPASTECHECKCONTEXT& context);

    bool IsEnabled(int control) const;
    // The edits' texts: the clearance in display units, the drill layer from 1 (empty without one).
    std::string Text(int edit) const;
    // Leaving an edit: a valid text is taken, else the previous value is put back (false).
    bool SetText(int edit, const std::string& text);
    // The pick list's choice (0-based); a layer that is not an NC layer is refused.
    bool ChooseLayer(int layer);
    // The layers the pick list offers.
    const std::vector<int>& NcLayers() const { return m_context.ncLayers; }
    // Without a drill layer: the warning "Drill layer must be specified." and the dialog stays
    // (false). Else clearance, layer and the sides of existing paste layers are stored.
    bool OnOK();

    bool top = false, bottom = false;
    int clearance = 2540;
    int drillLayer = -1;  // 0-based

private:
    bool IsNcLayer(int layer) const;
    tagPASTECHECKCONTEXT m_context;
};

// "Paste to Mask" (5630).
class CPasteToMaskDlg {
public:
    static constexpr const char* kCaption = "Paste to Mask";
    enum Control : int { kTop = 3645, kBottom = 3646, kClearance = 3647 };

    explicit CPasteToMaskDlg(const tagPASTECHECKCONTEXT& context);
    // A side is there when both its paste and its mask layer are.
    bool IsEnabled(int control) const;
    std::string Text(int edit) const;
    bool SetText(int edit, const std::string& text);
    // Stores each available side's box and the clearance.
    bool OnOK();

    bool top = false, bottom = false;
    int clearance = 2540;

private:
    tagPASTECHECKCONTEXT m_context;
};

// "Paste to Paste Spacing" (639).
class CPasteToPasteDlg {
public:
    static constexpr const char* kCaption = "Paste to Paste Spacing";
    static constexpr const char* kNoSidesQuestion = "No paste layers selected, continue?";
    enum Control : int { kTop = 3645, kBottom = 3646, kWithin = 3668, kBetween = 3669, kMaxErrors = 269 };

    explicit CPasteToPasteDlg(const tagPASTECHECKCONTEXT& context);
    bool IsEnabled(int control) const;
    std::string Text(int edit) const;
    bool SetText(int edit, const std::string& text);
    // Neither side ticked: asks whether to go on (No stays in the dialog, false). Then stores the
    // spacings, each existing side's box and the maximum errors.
    bool OnOK();
    // The run's record: a negative maximum is no limit.
    tagPASTETOPASTE GetParameters() const;

    bool top = false, bottom = false;
    int within = 10160, between = 10160;
    int maxErrors = -1;

private:
    tagPASTECHECKCONTEXT m_context;
};
