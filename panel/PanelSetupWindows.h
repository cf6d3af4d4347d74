// The windows the set-up's pages open over their models, and what the pages share beyond the
// page base. The composition root installs the windows; without them every such window counts as
// cancelled and the set-up stays enabled.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CPanelData;
class CPanelLyrSet;
class CPanelLyrSetDlg;

class IPanelSetupWindows {
public:
    virtual ~IPanelSetupWindows();
    // "Panel Layer Set Setup" over its opened model; OK runs its OnOK and answers true.
    virtual bool ShowPanelLayerSetSetup(CPanelLyrSetDlg& dialog) = 0;
    // The whole set-up window enabled or disabled while a page runs something long.
    virtual void EnableSetupWindow(bool on) = 0;
};
void SetPanelSetupWindows(IPanelSetupWindows* windows);
IPanelSetupWindows& PanelSetupWindows();

// The current panel layer set of the working copy; null without one. Its name, empty without one.
CPanelLyrSet* CurrentLayerSet(const CPanelData* working);
std::string CurrentSetName(const CPanelData& working);
// The whole number at the front of the text (blanks first skipped), 0 when there is none; one
// beyond the 32-bit range stops at its end.
int32_t ReadInteger(std::string_view text);
