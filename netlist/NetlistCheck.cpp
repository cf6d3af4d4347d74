/*
 * Decides whether the design's layer-to-layer netlist can be used as it stands and, if not, asks
 * the user or starts a generation. EnsureNetlist compares the stamps of the layers with the
 * table's netId; a mismatch is remembered in the table's netsOutOfDate, so later calls skip the
 * layer scan. The generation shows its dialog first and then runs with the caller's command
 * number.
 */
#include "netlist/NetlistCheck.h"

#include <string>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "core/Exceptions.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "nc/DrillData.h"
#include "netlist/extract/NetlistDialogs.h"
#include "netlist/extract/NetlistGeneration.h"
#include "platform/UiPort.h"

namespace {

// The first layer whose stamp does not match the table's netlist ID; -1 when all match.
int FirstLayerOutOfSync(CLayerTable& table)
{
    CDrillData drills(&table);
    try {
        drills.Build(&GetDesignEnv().Netlists[0]);
    } catch (const CCommandAbortException&) {
        // An NC layer the drill data cannot read is not used by it.
    }
    auto usedByDrills = [&](int number) {
        for (int i = 0; i < drills.GetCount(); ++i) {
            const tagDRILLDATAENTRY* e = drills.GetEntry(i);
            if (e && e->layer == number)
                return true;
        }
        return false;
    };
    for (int n = 0; n < table.GetCount(); ++n) {
        const CLayer* layer = table.GetLayer(n);
        if (!layer)
            continue;
        const bool stamped = layer->NetID == table.netId;
        if (layer->IsCopperLayer()) {
            if (!stamped)
                return n;
        } else if (layer->IsNCLayer() || layer->Type == LT_INSULATOR) {
            // An NC or insulator layer that no drill entry names may carry any stamp.
            if (usedByDrills(n) && !stamped)
                return n;
        } else if (layer->NetID != 0) {
            // Layers of the remaining kinds must carry no stamp at all, so even one equal to netId
            // puts them out of sync.
            return n;
        }
    }
    return -1;
}

// The question or the notice; the answer it gives (1 yes).
int Ask(const std::string& head, bool allowGenerate, const char* generate, const char* notAllowed)
{
    // Only Yes gives 1; the notice gives 0, which EnsureNetlist turns into false.
    if (allowGenerate)
        return ShowMessage(MsgYesNo | MsgIconWarning, "Warning", head + generate) == IdYes ? 1 : 0;
    ShowMessage(MsgOk | MsgIconWarning, "Warning", head + notAllowed);
    return 0;
}

}  // namespace

bool ToolsNetlistGenerate(CLayerTable& table, int command)
{
    CNetlistGenerationModel model(table);
    // A cancelled dialog ends here, before the model's Ok and the run.
    if (!NetlistDialogs().ShowGeneration(model))
        return false;
    model.Ok();
    return RunNetlistGeneration(table, command);
}

bool ToolsNetlistGenerate(int command)
{
    CLayerTable* table = GetLayerTable();
    return table && ToolsNetlistGenerate(*table, command);
}

bool EnsureNetlist(CLayerTable& table, int command, bool allowGenerate, int answer, bool quietWhenMissing)
{
    if (table.netId != 0) {
        if (!table.netsOutOfDate && FirstLayerOutOfSync(table) >= 0)
            table.netsOutOfDate = 1;
        if (!table.netsOutOfDate) {
            tagNETLIST_SETTINGS& nl = GetDesignEnv().Netlists[0];
            // Brings the version's hundreds up to 9 and keeps the last two digits, so 805 becomes
            // 905; the design then counts as modified.
            if (nl.Version / 100 < 9) {
                nl.Version = 900 + nl.Version % 100;
                GetDesignEnv().Modified = 1;
            }
            return true;
        }
        if (answer == -1)
            answer = Ask("Layer to layer net list out of sync!\n", allowGenerate, "Generate new netlist?",
                         "Generate new netlist and try again.");
    } else {
        if (quietWhenMissing)
            return false;
        // A running macro gets false here without a question, unless the caller passed an answer.
        if (answer == -1 && GetDesignEnv().MacroRunning)
            return false;
        if (answer == -1)
            answer =
                Ask("No netlist present.\n", allowGenerate, "Generate netlist?", "Generate netlist and try again.");
    }
    // An answer of 1 without allowGenerate still ends in false.
    if (answer == 1 && allowGenerate)
        return ToolsNetlistGenerate(table, command);
    return false;
}

bool EnsureNetlist(int command, bool allowGenerate, int answer, bool quietWhenMissing)
{
    CLayerTable* table = GetLayerTable();
    return table && EnsureNetlist(*table, command, allowGenerate, answer, quietWhenMissing);
}
