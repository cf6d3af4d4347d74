#include "appsvc/VirtualPanelRule.h"

#include "appsvc/Env.h"

bool IsVirtualPanelActive(const tagDESIGNENV& env, int panel)
{
    if (panel < 1 || panel >= kMaxPanels)
        return false;
    const tagPANEL& p = env.Panels[static_cast<std::size_t>(panel)];
    // Negative counts multiply to copies too, but nothing can repeat them.
    return p.InUse != 0 && p.Columns >= 1 && p.Rows >= 1 && static_cast<long long>(p.Columns) * p.Rows > 1 &&
        (p.ImageOffsetX != 0 || p.ImageOffsetY != 0);
}

bool IsVirtualPanelActive(int panel) { return IsVirtualPanelActive(GetDesignEnv(), panel); }
