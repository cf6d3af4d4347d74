/*
 * Converts the Gerber items of one layer into NC data on another, choosing or creating the tool
 * table the target will use. The default and check functions settle which layers may take part,
 * and both the dialog and the conversion rely on them. RunGerberToDrill ties it together: the
 * model opens with defaults, Ok checks and remembers the choice, and the conversion receives the
 * remembered table name.
 */
#include "io/gerber/GerberToNC.h"

#include <string>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/StatusServices.h"
#include "core/Session.h"
#include "io/gerber/GerberWriter.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NcTools.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/UndoRecorder.h"
#include "panel/VirtualPanels.h"

namespace {

bool IsTopOrBottom(int type) { return type == LT_TOP || type == LT_BOTTOM; }

bool IsEmptyLayer(CLayer& l) { return l.IsEmpty(true); }

// An NC layer may already hold data, since the conversion adds to it; a layer of another type must
// be empty because its type will be changed.
bool TargetFits(CLayer& l) { return l.Type == LT_NC || IsEmptyLayer(l); }

}  // namespace

bool IsGerberToNcSourceType(int type) { return type != LT_NC && type != LT_COMPOSITE && type != LT_EXTERNAL_NET; }

// Picks the current layer if it can serve, else searches in four passes: visible top or bottom
// layers, hidden ones, any visible layer, any hidden one. A hidden top layer 3 is therefore
// preferred to a visible inner layer 0. Returns -1 when no layer qualifies.
int DefaultGerberToNcSource(CLayerTable& design, int current)
{
    auto fits = [&](int n) {
        CLayer* l = design.GetLayer(n);
        return l && !IsEmptyLayer(*l) && IsGerberToNcSourceType(l->Type);
    };
    if (current >= 0 && current < design.GetCount() && fits(current))
        return current;
    for (bool topBottom : {true, false})
        for (bool shown : {true, false})
            for (int n = 0; n < design.GetCount(); ++n) {
                CLayer* l = design.GetLayer(n);
                // fits comes first because it also rules out a null layer, which the later tests
                // would dereference.
                if (fits(n) && (!topBottom || IsTopOrBottom(l->Type)) && (!shown || l->Visibility != 0))
                    return n;
            }
    return -1;
}

// Visible layers come before hidden ones, and within a pass the lowest number wins. Empty and NC
// layers rank equally, so an empty layer 2 is taken before an NC layer 5.
int DefaultGerberToNcTarget(CLayerTable& design, int current)
{
    if (current >= 0 && current < design.GetCount())
        if (CLayer* l = design.GetLayer(current); l && TargetFits(*l))
            return current;
    for (bool shown : {true, false})
        for (int n = 0; n < design.GetCount(); ++n) {
            CLayer* l = design.GetLayer(n);
            if (l && TargetFits(*l) && (!shown || l->Visibility != 0))
                return n;
        }
    return -1;
}

// Returns an empty string when the pair can be used. ConvertGerberToNC compares the target type
// message word for word to show a longer one, so the two texts must be changed together.
std::string CheckGerberToNcLayers(CLayerTable& design, int source, int target)
{
    CLayer* s = source >= 0 && source < design.GetCount() ? design.GetLayer(source) : nullptr;
    if (!s)
        return "Invalid source layer number.";
    if (!IsGerberToNcSourceType(s->Type))
        return "Invalid source layer type.";
    CLayer* t = target >= 0 && target < design.GetCount() ? design.GetLayer(target) : nullptr;
    // An empty layer of a source type passes every other test as source and as target, so the same
    // layer given twice has to be caught here.
    if (!t || t == s)
        return "Invalid target layer number.";
    if (!TargetFits(*t))
        return "Invalid target layer type.";
    return {};
}

bool ConvertGerberToNC(CLayerTable& design, int source, int target, std::string_view tableName)
{
    // The layers are checked before they are looked up: a macro may name any number.
    const std::string refused = CheckGerberToNcLayers(design, source, target);
    if (!refused.empty()) {
        ShowMessage(48, "Warning",
                    refused == "Invalid target layer type."
                        ? "Gerber to Drill: Target layer must be empty or an NC layer."
                        : refused);
        return false;
    }
    CLayer* from = design.GetLayer(source);
    CLayer* to = design.GetLayer(target);
    // A layer that was NC keeps its table; a layer made NC here gets the chosen one.
    INcToolTable* table = to->Type == LT_NC ? to->GetToolTableEntry() : nullptr;
    // Changing the type may give the layer a table of its own. It is noted so that it can be
    // removed once the chosen table is in place.
    INcToolTable* automatic = nullptr;
    if (to->Type != LT_NC) {
        to->SetType(LT_NC, false);
        automatic = to->GetToolTableEntry();
    }
    if (!to->HasStorage())
        to->Init(false);
    if (!table) {
        // No name and the dialog's new-table entry mean the same: a fresh table whose name is made
        // unique in the design. Any other name must belong to an existing table.
        if (tableName.empty() || tableName == kNewToolTableChoice) {
            const std::string name = design.MakeUniqueToolTableName("GerberToNC");
            table = design.NewToolTableEntry(name.c_str(), 0);
        } else {
            table = design.FindToolTableEntry(std::string(tableName).c_str());
        }
        if (!table || !to->SetNCToolTable(table)) {
            ShowMessage(48, "Warning", "Memory allocation failure.");
            return false;
        }
        // The table the type change gave the layer is not wanted.
        if (automatic && automatic != table && design.IsToolTableFree(automatic))
            design.DeleteNCToolTable(automatic);
    }

    // Prompt, busy state and undo frame are opened together and must be closed on every way out
    // from here on, which is why the loop below is guarded.
    PushPrompt("Gerber To NC");
    SetBusy(true, false);
    UndoRecorder().BeginUndoFrame();
    int count = 0, failed = 0;
    // A failure half-way still closes the undo step (what was converted can be undone), the busy
    // state and the prompt.
    auto finish = [&] {
        UndoRecorder().EndUndoFrame("Gerber to NC");
        SetBusy(false, false);
    };
    try {
        if (from->HasStorage())
            for (int64_t k = 0; k < from->GetSlotCount(); ++k) {
                CDbItem* item = LiveLayerItem(*from, k);
                if (!item)
                    continue;
                const int type = item->GetType();
                // Only these types are converted. The filter must stay ahead of the cast below,
                // which treats the item as a CDbGerber without checking it.
                if (type != ITEM_FLASH && type != ITEM_DRAW && type != ITEM_ARC && type != ITEM_POLY &&
                    type != ITEM_TEXT)
                    continue;
                ++count;
                // An item that cannot be converted is counted and the loop goes on, so one failure
                // does not cost the rest.
                if (!static_cast<CDbGerber*>(item)->ConvertTo(to, TPt<int>(0, 0)))
                    ++failed;
            }
    } catch (...) {
        // The exception is passed on after the clean-up, with the undo step already closed over
        // what was converted.
        finish();
        PopPrompt();
        throw;
    }
    finish();
    // The NC data stays in the same virtual panel.
    if (from->Virtual > 0) {
        to->Virtual = from->Virtual;
        AddLayerToVirtualPanel(design, from->Virtual, to->GetNumber());
    }
    PopPrompt();
    // Failures show up only in the log; the function still returns true. With 2 failures among 10
    // items the line reads 2 of 10, as count includes the failed ones.
    if (failed)
        AddLogLine("Failed to convert " + std::to_string(failed) + " of " + std::to_string(count) +
                       " gerber items to NC",
                   LOG_WARNING);
    else
        AddLogLine("Converted " + std::to_string(count) + " gerber items to NC", LOG_INFORMATION);
    return true;
}

tagGERBERTONC& GerberToNcChoice()
{
    static CSessionValue<tagGERBERTONC> choice(SessionTier::Domain, "gerber.toNc");
    return *choice;
}

// A reference into the session value, so that Ok can assign through it.
std::string& RememberedGerberToNcTable() { return GerberToNcChoice().table; }

CGerberToDrillModel::CGerberToDrillModel(CLayerTable& design, int currentLayer)
    : m_design(design), m_current(currentLayer)
{}

// Must succeed before the dialog is shown, as it fills in the layers and the table list. The two
// defaults cannot be the same layer: a source is neither empty nor NC, while a target is one or
// the other.
bool CGerberToDrillModel::Open()
{
    source = DefaultGerberToNcSource(m_design, m_current);
    if (source < 0) {
        ShowMessage(48, "Gerber to NC", "No valid source layer exists!");
        return false;
    }
    target = DefaultGerberToNcTarget(m_design, m_current);
    if (target < 0) {
        ShowMessage(48, "Gerber to NC", "No valid target layer exists!");
        return false;
    }
    FillTables();
    return true;
}

std::vector<int> CGerberToDrillModel::SourceChoices() const
{
    std::vector<int> out;
    for (int n = 0; n < m_design.GetCount(); ++n)
        if (CLayer* l = m_design.GetLayer(n);
            l && !IsEmptyLayer(*l) && ((l->Type >= LT_TOP && l->Type <= LT_BORDER) || l->Type == LT_UNDEFINED))
            out.push_back(n);
    return out;
}

std::vector<int> CGerberToDrillModel::TargetChoices() const
{
    std::vector<int> out;
    for (int n = 0; n < m_design.GetCount(); ++n)
        if (CLayer* l = m_design.GetLayer(n); l && TargetFits(*l))
            out.push_back(n);
    return out;
}

// The table list depends on the target, so a new target should be set through here; assigning the
// member alone leaves the old layer's tables on offer.
void CGerberToDrillModel::SetTarget(int layer)
{
    target = layer;
    FillTables();
}

void CGerberToDrillModel::FillTables()
{
    m_tables.clear();
    tableIndex = 0;
    CLayer* t = target >= 0 && target < m_design.GetCount() ? m_design.GetLayer(target) : nullptr;
    // An NC layer keeps the table it has, so that name is the only entry and the choice is
    // disabled.
    if (t && t->Type == LT_NC && t->GetToolTableEntry()) {
        m_tables.push_back(t->GetToolTableEntry()->GetName());
        m_tablesEnabled = false;
        return;
    }
    m_tablesEnabled = true;
    // The new-table entry comes first, which makes it the choice at the reset index 0.
    m_tables.push_back(kNewToolTableChoice);
    for (const auto& table : m_design.ToolTables())
        if (table)
            m_tables.push_back(table->GetName());
}

std::string CGerberToDrillModel::Ok()
{
    std::string refused = CheckGerberToNcLayers(m_design, source, target);
    if (!refused.empty())
        return refused;
    CLayer* t = m_design.GetLayer(target);
    const bool ownTable = t->Type == LT_NC && t->GetToolTableEntry();
    // An index outside the list gives an empty name, which the conversion takes as a request for a
    // new table.
    const std::string chosen =
        tableIndex >= 0 && tableIndex < static_cast<int>(m_tables.size()) ? m_tables[tableIndex] : std::string();
    // The name is kept only if an existing table was picked. A target with its own table leaves it
    // empty too, because the conversion then uses the layer's table and ignores the name.
    RememberedGerberToNcTable() = ownTable || chosen == kNewToolTableChoice ? std::string() : chosen;
    GerberToNcChoice().source = source;
    GerberToNcChoice().target = target;
    // The conversion makes an empty target an NC layer: made here, the type change would give it
    // a table of its own before the chosen one.
    return {};
}

bool RunGerberToDrill(CLayerTable& design, int currentLayer, const std::function<bool(CGerberToDrillModel&)>& show,
                      bool convert)
{
    CGerberToDrillModel dialog(design, currentLayer);
    if (!dialog.Open())
        return false;
    // The dialog stays open until its layers can be used; a Cancel ends it.
    for (int round = 0;; ++round) {
        // Cancel, a missing show function and 100 refused rounds all end without a conversion. The
        // model lives outside the loop, so the user's choices are still there after a refusal.
        if (round >= 100 || !show || !show(dialog))
            return false;
        const std::string refused = dialog.Ok();
        if (refused.empty())
            break;
        ShowMessage(48, "Warning", refused);
    }
    // Without convert the call only collects the choice, which Ok has stored by now.
    if (!convert)
        return true;
    return ConvertGerberToNC(design, dialog.source, dialog.target, RememberedGerberToNcTable());
}
