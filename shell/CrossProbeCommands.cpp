/*
 * Joins the cross-probe link to the program's view. Outgoing, the view operation sends the current
 * window to the link. Incoming, the port object turns requests into zooms and part or net
 * highlights. Part highlights are known to the link by a slot number that it passes back to
 * release them.
 */
#include "shell/CrossProbeCommands.h"

#include "appsvc/Env.h"
#include "core/StringTable.h"
#include "layers/LayerTable.h"
#include "model/Block.h"
#include "model/PartBlock.h"
#include "parts/PartHighlight.h"
#include "parts/PartProperties.h"
#include "shell/ShellOperations.h"
#include "view/ItemQuery.h"
#include "view/NetQuery.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"
#include "view/ZoomPan.h"

namespace {

constexpr int kCmdCrossProbe = 2701;
constexpr int kActionCrossProbe = 8;

void ToggleCommand()
{
    if (CLayerTable* design = GetLayerTable())
        CrossProbeToggle(*design);
}

}  // namespace

TRct<int> CCrossProbeViewPort::CurrentWindow() { return NormalizedRect(ViewWindow()); }

// The :: is needed because the member of the same name hides the free function; HighlightNet below
// does the same.
void CCrossProbeViewPort::SetViewWindow(const TRct<int>& window) { ::SetViewWindow(NormalizedRect(window), false); }

int CCrossProbeViewPort::HighlightPart(const std::string& refDes)
{
    CLayerTable* design = GetLayerTable();
    CPartBlock* part = design ? design->FindPartBlockByName(refDes) : nullptr;
    // With no design open or no part of that name the answer is -1, and the current highlights and
    // properties stay as they are.
    if (!part)
        return -1;
    EraseCrossHair();
    PropertiesBar().Clear(false);
    ShowPartProperties(*part);
    // Registered once per part: a part probed again keeps its slot.
    return PartHighlights().Highlight(*part);
}

int CCrossProbeViewPort::HighlightNet(const std::string& net)
{
    PropertiesBar().Clear(false);
    ::HighlightNet(StringId(net), {}, false);
    // Nets hold no slot, so the result is -1, which ReleaseHighlight ignores.
    return -1;
}

void CCrossProbeViewPort::ReleaseHighlight(int slot)
{
    CLayerTable* design = GetLayerTable();
    if (!design || slot < 0)
        return;
    // A slot is turned back into its part by searching the blocks, so a part no longer in the
    // design is simply not found.
    for (CPartBlock* part : design->GetPartBlocks())
        if (part && PartHighlights().SlotOf(part->Id) == slot) {
            PartHighlights().Unhighlight(*part, true);
            return;
        }
}

CCrossProbeViewPort& ProgramCrossProbeView()
{
    static CCrossProbeViewPort port;
    return port;
}

void RegisterCrossProbeCommands()
{
    RegisterCommandOperation(kCmdCrossProbe, [](int) { ToggleCommand(); });
    RegisterHotKeyOperation(kActionCrossProbe, [] {
        ToggleCommand();
        return 1;
    });
    RegisterCrossProbeViewOperation();
}

void RegisterCrossProbeViewOperation()
{
    RegisterViewOperation(ViewOp::CrossProbeSend, [] {
        if (const CLayerTable* design = GetLayerTable())
            CrossProbeSendWindow(*design, ProgramCrossProbeView().CurrentWindow());
    });
}

void CrossProbeAfterOpen(CLayerTable& design) { CrossProbeStartOnOpen(design); }
