/*
 * Moves NC items to another tool of their layer's tool table and holds the model of the dialog
 * that picks the tool. Open proposes a number from the shared settings, Accept writes the user's
 * number back, and ChangeToolsOfList runs ChangeItemNCTool over a selection. The per-item function
 * decides whether the tool fits; the list function counts refusals and compensation problems and
 * shows them once at the end.
 */
#include "commands/add/ChangeNCTool.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <memory>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "commands/edit/Undo.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/MillItems.h"
#include "model/NcItem.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "platform/UiPort.h"

tagCHANGENCTOOL& ChangeNCToolSettings()
{
    static CSessionValue<tagCHANGENCTOOL> settings(SessionTier::Commands, "commands.changeNCTool");
    return *settings;
}

bool ChangeItemNCTool(CDbItem* item, int tool, bool silent, int* counter)
{
    if (!item || !item->IsNC())
        return false;
    // The tool table is reached through the item's owner and layer; a missing link anywhere ends
    // in a null tool and false.
    CLayerTable* table = item->GetOwner();
    CLayer* layer = table ? table->GetLayer(item->GetLayerNumber()) : nullptr;
    CNCToolTable* tools = layer ? layer->GetNCToolTable() : nullptr;
    // The table is asked without adding: an unknown number leaves the item alone.
    const CNCTool* t = tools ? tools->FindTool(tool) : nullptr;
    if (!t)
        return false;
    // Only drill and mill tools are tied to an item kind. A tool of another type passes for any NC
    // item.
    if ((t->type == NC_TOOL_DRILL && !item->IsDrill()) || (t->type == NC_TOOL_MILL && !item->IsMill()))
        return false;
    if (item->GetTool() == tool)
        return true;
    // The tool is set on a clone, and UpdateItem gets the old item and the changed copy together,
    // so a refused update leaves the item untouched.
    std::unique_ptr<CDbItem> copy(item->Clone());
    static_cast<CDbNC*>(copy.get())->SetTool(tool);
    if (!layer->UpdateItem(item, copy.get(), true, false, false))
        return false;
    // A compensation problem does not take the change back: it is reported and counted, and the
    // result is still true.
    if (item->GetType() == ITEM_MILL_PATH) {
        const auto* path = static_cast<const CDbMillPath*>(item);
        if (const int problem = path->CheckCompensation()) {
            path->ReportCompensationProblem(problem, silent, false);
            if (counter)
                ++*counter;
        }
    }
    return true;
}

tagTOOLCHANGE ChangeToolsOfList(const std::vector<CDbItem*>& items, int tool, const char* caption)
{
    tagTOOLCHANGE result;
    {
        // The inner block ends the undo frame before a message box can open.
        CUndoFrameScope frame(caption);
        for (CDbItem* item : items) {
            // A null item counts as tried and not changed.
            ++result.tried;
            if (!ChangeItemNCTool(item, tool, true, &result.compensationProblems))
                ++result.notChanged;
        }
    }
    if (GetDesignEnv().MacroRunning)
        return result;
    char text[256];
    if (result.notChanged) {
        std::snprintf(text, sizeof text,
                      "The new tool type is incompatible with some of the selected items.\n%d of %d selected items "
                      "were NOT changed.",
                      result.notChanged, result.tried);
        ShowMessage(MsgOk | MsgIconWarning, "Warning", text);
    }
    if (result.compensationProblems) {
        std::snprintf(text, sizeof text,
                      "Possible compensation errors were detected in %d of the mill paths changed. Verify mill paths "
                      "are correct.",
                      result.compensationProblems);
        ShowMessage(MsgOk | MsgIconWarning, "Warning", text);
    }
    return result;
}

// ---- the dialog ---------------------------------------------------------------------------------

CChangeDrillToolsDialog::CChangeDrillToolsDialog(CNCToolTable* t, int k, bool d) : table(t), kind(k), drill(d) {}

namespace {

// Dialog kind 0 takes any tool, and a tool that is neither drill nor mill agrees with any dialog
// kind.
bool KindAgrees(int toolKind, int dialogKind)
{
    return toolKind == dialogKind || dialogKind == 0 || (toolKind != NC_TOOL_DRILL && toolKind != NC_TOOL_MILL);
}

}  // namespace

void CChangeDrillToolsDialog::Open()
{
    tagCHANGENCTOOL& s = ChangeNCToolSettings();
    int proposed = s.tool;
    const CNCTool* chosen = table ? table->FindTool(s.tool) : nullptr;
    // The stored tool may be a pattern tool when the drill flag is on, but the search below skips
    // pattern tools in either case. If nothing fits, the stored number stays proposed.
    if (!chosen || !KindAgrees(chosen->type, kind) || (chosen->isPatternTool && !drill)) {
        proposed = s.tool;
        for (int i = 0; table && i < table->GetToolCount(); ++i) {
            const CNCTool* t = table->GetToolAt(i);
            if (t && KindAgrees(t->type, kind) && !t->isPatternTool) {
                proposed = t->number;
                break;
            }
        }
    }
    toolText = std::to_string(proposed);
    dontPrompt = s.dontPrompt;
}

bool CChangeDrillToolsDialog::Accept()
{
    char* end = nullptr;
    const long n = std::strtol(toolText.c_str(), &end, 10);
    // The test of *end refuses trailing text such as "12a", and the range test also catches the
    // limits strtol returns on overflow. The table is not asked here; ChangeItemNCTool refuses an
    // unknown number later.
    if (toolText.empty() || !end || *end || n < 0 || n > 999)
        return false;
    tagCHANGENCTOOL& s = ChangeNCToolSettings();
    s.tool = static_cast<int>(n);
    s.dontPrompt = dontPrompt;
    return true;
}

std::vector<std::pair<int, std::string>> CChangeDrillToolsDialog::ToolChoices() const
{
    std::vector<std::pair<int, std::string>> out;
    for (int i = 0; table && i < table->GetToolCount(); ++i)
        if (const CNCTool* t = table->GetToolAt(i)) {
            char text[96];
            std::snprintf(text, sizeof text, "T%d %s %d", t->number, ToolTypeText(t->type), t->size);
            out.emplace_back(t->number, text);
        }
    return out;
}
