/*
 * Runs paste mask generation or optimization over the ticked sides and brackets the work with the
 * busy state and the abort check. Both public runs go through PmrRun, which builds one tool from
 * the settings, asks the thru-hole question, then works on top and bottom in turn and reports a
 * side's errors before the next begins. The answer to the question lives in a session value, so
 * later runs can reuse it.
 */
#include "stencil/paste/PasteMaskRun.h"

#include <string>

#include "appsvc/AbortCheck.h"
#include "appsvc/DefaultRecords.h"
#include "appsvc/Env.h"
#include "appsvc/HotKeys.h"
#include "appsvc/MessageBoxEx.h"
#include "appsvc/Messages.h"
#include "appsvc/StandardCatch.h"
#include "appsvc/StatusServices.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "stencil/paste/PasteMask.h"

namespace {

// The thru-hole question's answer and its check box, kept for the session.
struct PasteThruHoleAnswer {
    bool dontAsk = false;
    bool goOn = true;
};
PasteThruHoleAnswer& ThruHoleAnswer()
{
    static CSessionValue<PasteThruHoleAnswer> answer(SessionTier::Domain, "paste.thruHoleAnswer");
    return *answer;
}

bool PmrIsNcLayer(const CLayerTable& design, int n)
{
    if (!design.IsValidLayer(n, false))
        return false;
    const CLayer* layer = design.GetLayer(n);
    return layer && layer->Type == LT_NC;
}

bool PmrHasNcLayer(const CLayerTable& design)
{
    for (int i = 0; i < design.GetCount(); ++i)
        if (PmrIsNcLayer(design, i))
            return true;
    return false;
}

// Runs both sides under the catch; a failed or aborted run still reports what it found.
bool PmrRun(CLayerTable& design, const CPasteMask& settings, bool generate)
{
    // Lives outside the guarded block, so the errors collected before a failure can still be
    // reported after it.
    CPasteMaskTool tool(settings, &design);
    tool.generate = generate;
    bool fixed = false;
    SetBusy(true, false);
    BeginAbortCheck(true);
    const bool ok = RunWithStandardCatch(generate ? "PasteMask Generation" : "PasteMask Optimization", [&] {
        // Leaves the guarded block only; the reset and the end of the busy state below still run.
        if (!CheckThruHoleDrillLayer(design, tool.thruDrillLayer, generate))
            return;
        const struct {
            bool ticked;
            int type;
        } sides[] = {{tool.top, LT_TOP}, {tool.bottom, LT_BOTTOM}};
        for (const auto& side : sides) {
            CLayer* copper = side.ticked ? design.FindLayerByType(side.type) : nullptr;
            if (!copper)
                continue;
            if (generate)
                tool.GeneratePasteMask(*copper);
            else
                tool.CheckPasteMask(*copper);
            // The call stands left of the ||, so the second side reports even when the first
            // already had a repair.
            fixed = tool.ReportErrors() || fixed;
        }
    });
    if (!ok)
        fixed = tool.ReportErrors() || fixed;
    tool.Reset();
    EndAbortCheck();
    SetBusy(false, false);
    ClearPrompt();
    return generate ? tool.top || tool.bottom : fixed;
}

}  // namespace

bool CheckThruHoleDrillLayer(const CLayerTable& design, int drillLayer, bool generate)
{
    if (PmrIsNcLayer(design, drillLayer) || !PmrHasNcLayer(design))
        return true;
    PasteThruHoleAnswer& a = ThruHoleAnswer();
    const bool shift = (GetModifierKeys() & kHotKeyShift) != 0;
    // A macro takes the remembered answer even with Shift held; Shift only overrides the ticked
    // check box.
    if (GetDesignEnv().MacroRunning || (a.dontAsk && !shift))
        return a.goOn;
    const std::string title = std::string(generate ? "Generate" : "Optimize") + " Paste Mask";
    CMessageBoxEx box(title, kNoThruHoleDrillLayerText, {"OK", "Cancel"}, true, a.dontAsk);
    box.SetIcon(kBoxIconWarning);
    box.DoModal();
    // Anything but the first button, OK, stops the run. With the box ticked, that refusal is
    // remembered as well.
    a.goOn = box.PressedSlot() == 1;
    a.dontAsk = box.GetCheck();
    return a.goOn;
}

bool RunPasteMaskGeneration(CLayerTable& design, const CPasteMask& settings) { return PmrRun(design, settings, true); }

bool RunPasteMaskOptimization(CLayerTable& design, const CPasteMask& settings) { return PmrRun(design, settings, false); }

void CopyPasteMaskSettings(CPasteMask& settings, const CPasteMask& dialogCopy) { settings = dialogCopy; }
