/*
 * Connects the set-up pages to windows that are installed from outside, and holds the layer set
 * steps that pages share. A page passes itself to the shared functions, which reach the working
 * copy or the owner through it and answer nullopt when nothing was chosen. The number parsing
 * needs no page.
 */
#include "panel/PanelSetupWindows.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "core/Port.h"
#include "panel/PanelData.h"
#include "panel/PanelLayerSet.h"
#include "panel/PanelLayerSetDlg.h"
#include "panel/PanelSetupDlg.h"
#include "panel/TabDialog.h"

namespace {

class CNoPanelSetupWindows final : public IPanelSetupWindows {
public:
    bool ShowPanelLayerSetSetup(CPanelLyrSetDlg&) override { return false; }
    void EnableSetupWindow(bool) override {}
};

// constinit has the port ready before any dynamic initialiser runs.
constinit TPort<IPanelSetupWindows, CNoPanelSetupWindows> windowsPort;

}  // namespace

IPanelSetupWindows::~IPanelSetupWindows() = default;

void SetPanelSetupWindows(IPanelSetupWindows* windows) { windowsPort.Install(windows); }

IPanelSetupWindows& PanelSetupWindows() { return windowsPort.Get(); }

CPanelLyrSet* CurrentLayerSet(const CPanelData* working)
{
    return working && working->layerSets ? working->layerSets->GetCurrent() : nullptr;
}

std::string CurrentSetName(const CPanelData& working)
{
    const CPanelLyrSet* set = CurrentLayerSet(&working);
    return set ? set->GetName() : std::string();
}

std::optional<bool> ChoosePageLayerSet(CTabDialog& page, CPageList& sets, int row)
{
    if (!page.Owner() || row < 0 || row >= static_cast<int>(sets.lines.size()))
        return std::nullopt;
    // The row is stored first, since SelectLayerSet is given the list and not the row number.
    sets.selected = row;
    return page.Owner()->SelectLayerSet(sets);
}

std::optional<bool> DefinePageLayerSets(CTabDialog& page)
{
    CPanelData* working = page.Working();
    if (!working)
        return std::nullopt;
    // The lines below dereference the list, so one must exist; it stays on the working copy even
    // after a cancel.
    if (!working->layerSets)
        working->layerSets = std::make_unique<CPanelLyrSetList>();
    // By name: the set that was current may be gone, and its address taken by a new one.
    const std::string before = CurrentSetName(*working);
    CPanelLyrSetDlg dialog(*working->layerSets, *page.Design());
    dialog.OnInitDialog();
    if (!PanelSetupWindows().ShowPanelLayerSetSetup(dialog))
        return std::nullopt;
    return CurrentSetName(*working) != before;
}

int32_t ReadInteger(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    long long value = 0;
    // The cap of 2^32 keeps long digit runs from overflowing and still lies outside the 32-bit
    // range: "-9999999999" stops at -4294967296, and the clamp makes it -2147483648.
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        value = std::min<long long>(value * 10 + (text[at] - '0'), 1LL << 32);
    value = negative ? -value : value;
    return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}
