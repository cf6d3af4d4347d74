// While a mill path is edited the view shows its base path: the guard switches the display of
// compensation and tab expansion off and puts them back afterwards.
#include <functional>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "nc/millpath/MillPath.h"
#include "platform/UiPort.h"

namespace {

// The display values found at the start of an edit, kept as raw integers so that they can be put
// back exactly; compensation and tabs mean something only while active is true.
struct tagMILLEDITGUARD {
    bool active = false;
    int compensation = 0;
    int tabs = 0;
};

tagMILLEDITGUARD& EditGuard()
{
    static CSessionValue<tagMILLEDITGUARD> guard(SessionTier::Domain, "nc.millEditGuard");
    return *guard;
}

bool ShownLayerHoldsMillPaths()
{
    const CLayerTable* table = GetLayerTable();
    if (!table)
        return false;
    for (int i = 0; i < table->GetCount(); ++i) {
        const CLayer* layer = table->GetLayer(i);
        if (layer && layer->IsNCLayer() && layer->Visibility && layer->HasMillPaths())
            return true;
    }
    return false;
}

}  // namespace

bool MillEditActive() { return EditGuard().active; }

void BeginMillEdit(const char* caption, bool compensation, bool tabExpansion, bool shiftHeld,
                   const std::function<void()>& redraw)
{
    tagMILLEDITGUARD& g = EditGuard();
    // A second begin before the end must not save again: it would store the values the first one
    // switched to, and the ones to restore would be lost.
    if (g.active)
        return;
    DisplayNCTag& nc = GetDesignEnv().DisplayNC;
    g.active = true;
    g.compensation = nc.Compensation;
    g.tabs = nc.Tabs;
    nc.Compensation = compensation ? 1 : 0;
    nc.Tabs = tabExpansion ? 1 : 0;
    // Compared as on or off: a saved 2 against a requested true is no change, although the display
    // holds 1 until EndMillEdit puts the 2 back.
    const bool compChanged = (g.compensation != 0) != compensation;
    const bool tabsChanged = (g.tabs != 0) != tabExpansion;
    // The new values are already in force here; this return skips only the message and the redraw,
    // so EndMillEdit is still needed to restore them.
    if ((!compChanged && !tabsChanged) || !ShownLayerHoldsMillPaths() || GetDesignEnv().MacroRunning)
        return;
    // Non-zero limits the message to calls with shift held; the redraw below runs either way.
    const int shiftOnly = ProfileGetInt("Mill", "BasePathShiftOnly", 0);
    if (shiftOnly == 0 || shiftHeld) {
        MessageRequest box;
        box.caption = caption ? caption : "";
        box.text = !compChanged ? "To enable editing of mill paths tab expansion has been turned off!"
            : !tabsChanged      ? "To enable editing of mill paths compensation has been turned off!"
                           : "To enable editing of mill paths, compensation\nand tab expansion have been turned off!";
        box.buttons = MsgButtons::Ok;
        box.showCheckBox = true;
        box.checkState = shiftOnly != 0;
        const MessageReply reply = ShowMessage(box);
        if (reply.checkState != (shiftOnly != 0))
            ProfilePutInt("Mill", "BasePathShiftOnly", reply.checkState ? 1 : 0);
    }
    if (redraw)
        redraw();
}

void EndMillEdit(const std::function<void()>& redraw)
{
    tagMILLEDITGUARD& g = EditGuard();
    if (!g.active)
        return;
    // Clearing the flag leaves the saved numbers in g, so they can still be read below; the redraw
    // comes last so that it draws with the restored values.
    g.active = false;
    DisplayNCTag& nc = GetDesignEnv().DisplayNC;
    nc.Compensation = g.compensation;
    nc.Tabs = g.tabs;
    if (redraw && ShownLayerHoldsMillPaths())
        redraw();
}
