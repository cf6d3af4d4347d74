// The "Panelize" dialog without its window: the standard panel and the design's virtual panels,
// edited in place in the design's panel table between a backup taken on opening and OK or Cancel.
// Lengths are texts in the design's units; questions and warnings go through the message port.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "appsvc/Env.h"

class CLayerTable;

class CPanelizeDlg {
public:
    static constexpr const char* kCaption = "Panelize";

    // Opens on the current panel when it is an active virtual panel, else on the standard panel.
    CPanelizeDlg(CLayerTable& design, int currentPanel);
    ~CPanelizeDlg();
    CPanelizeDlg(const CPanelizeDlg&) = delete;
    CPanelizeDlg& operator=(const CPanelizeDlg&) = delete;

    // The controls.
    bool Virtual = false;
    bool AutoCopies = false;
    bool AutoVent = false;
    std::string MinSpaceX, MinSpaceY, FilmSpaceX, FilmSpaceY;
    std::string Cols, Rows;
    std::string OffsetX, OffsetY;
    std::string VentImageSpacing, VentPitchX, VentPitchY;
    std::string VentLayer;  // one-based
    std::string VentDcode;

    int Selected() const { return m_selected; }
    // The panel OK chose (0 standard); -1 before OK.
    int Chosen() const { return m_chosen; }
    // The name of the selected virtual panel's layer set; "" for none.
    std::string SelectedSetName() const;
    // A copy of the selected record holding the dialog's values, for the preview.
    tagPANEL PreviewRecord() const;
    // "Current Panel:": each virtual panel's layer set name, " (Inactive)" when not panelized.
    std::vector<std::string> PanelNames() const;
    // Which controls are enabled under the check-box rules and the method.
    bool SpacingEnabled() const { return ParametersEnabled() && AutoCopies; }
    bool CopiesEnabled() const { return ParametersEnabled() && !AutoCopies; }
    bool VentFieldsEnabled() const { return ParametersEnabled() && AutoVent; }
    bool ParametersEnabled() const;
    bool PanelListEnabled() const { return Virtual; }
    // The set-up menu's Delete and Modify: only when the selected panel has its layer set.
    bool CanDeleteOrModify() const;

    // The radio buttons and the list; false when the user keeps the edits unsaved-and-invalid and
    // the change is refused.
    bool SelectStandard();
    bool SelectVirtual();
    bool SelectPanel(int panel);

    // Set-up menu. Add takes the new Panel layer set the layer set dialog made (name, members);
    // false when refused (the 100th panel, or the edits not saved).
    bool AddPanel(const std::string& setName, const std::vector<int>& layers);
    // Asks first; false when declined.
    bool DeletePanel();
    // The layer set dialog's new members of the selected panel's set.
    bool ModifyPanel(const std::vector<int>& layers);

    // The D-code pick list's choice; a pattern spacing of zero then takes the aperture's sizes.
    void TakeVentDcode(int dcode);

    bool IsChanged(const tagPANEL& record) const;
    // Edits of the selected panel: asked to be saved (validated then); false when the change that
    // follows is refused.
    bool OfferSave();
    bool Validate();
    bool ValidateVent();
    // OK: validates, stores and gives the panel that Panelize works on (0 standard); -1 while open.
    int OnOK();
    void OnCancel();

private:
    void Load(const tagPANEL& record);
    bool StorePanel(tagPANEL& record) const;
    tagPANEL& Record() const;
    const class CLayerSet* PanelSet(const tagPANEL& record) const;
    int PanelCount() const;

    CLayerTable& m_design;
    int m_selected = 0;
    std::array<tagPANEL, kMaxPanels> m_backup;
    int m_backupCount = 0;
    bool m_closed = false;
    int m_chosen = -1;
};
