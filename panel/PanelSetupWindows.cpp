#include "panel/PanelSetupWindows.h"

#include <algorithm>
#include <climits>

#include "core/Port.h"
#include "panel/PanelData.h"
#include "panel/PanelLayerSet.h"

namespace {

class CNoPanelSetupWindows final : public IPanelSetupWindows {
public:
    bool ShowPanelLayerSetSetup(CPanelLyrSetDlg&) override { return false; }
    void EnableSetupWindow(bool) override {}
};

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

int32_t ReadInteger(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    long long value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        value = std::min<long long>(value * 10 + (text[at] - '0'), 1LL << 32);
    value = negative ? -value : value;
    return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}
