// The windows the set-up's pages open over their models, and what the pages share beyond the
// page base. The composition root installs the windows; without them every such window counts as
// cancelled and the set-up stays enabled.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class CPanelData;
class CPanelLyrSet;
class CPanelLyrSetDlg;
class CTabDialog;
struct CPageList;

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
// A page's "Layer Set:" row chosen as the owner's current set: nullopt without an owner or for
// no row of the list, else whether the current set is another now.
std::optional<bool> ChoosePageLayerSet(CTabDialog& page, CPageList& sets, int row);
// A page's "Define Layer Sets...": the layer set window over the working copy's sets (a list made
// when it has none). Nullopt without a working copy or when cancelled, else whether the current
// set is another by name now.
std::optional<bool> DefinePageLayerSets(CTabDialog& page);
// The whole number at the front of the text (blanks first skipped), 0 when there is none; one
// beyond the 32-bit range stops at its end.
int32_t ReadInteger(std::string_view text);
