// The NC Tools branch's items: new tables and tools, renaming a table, a tool's size, comment,
// type and plating, the table type, and Add Drill by dragging a tool onto the view.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/Units.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/NcTools.h"
#include "navigator/AnalysisTree.h"
#include "navigator/DataTree.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "platform/UiPort.h"
#include "view/ViewHost.h"
#include "view/ZoomPan.h"

namespace {
// Offsets from kToolCmdFirst mean different things on each node kind, as in the sets' menus. The
// name limit is applied twice, in the prompt for a new table and again to a label typed in the
// tree. Tool numbers run from 1 to kToolMax.
enum : int {
    kToolCmdFirst = 40000,
    kToolCmdSpreadsheet = 33167,
    kToolCmdAddDrill = 1290,
    kToolTableNameMax = 99,
    kToolMax = 999,
};

// Type 0, shown as Both in the menu, shares the icon of any value other than 1 and 2.
int ToolImage(int type) { return type == 1 ? kDataImageDrillTool : type == 2 ? kDataImageMillTool : kDataImageOtherTool; }

// Whether a layer using the table holds drills (or mills) of the tool.
bool ToolUsedFor(const CLayerTable& table, const INcToolTable* entry, int tool, bool mills)
{
    for (int i = 0; i < table.GetCount(); ++i) {
        CLayer* layer = table.GetLayer(i);
        // Tables are compared by address, so a layer counts only if it uses this very entry.
        if (!layer || !layer->IsNCLayer() || layer->GetToolTableEntry() != entry)
            continue;
        if (mills ? layer->UsesToolForMills(tool) : layer->UsesToolForDrills(tool))
            return true;
    }
    return false;
}

bool ViewMetricUnits() { return GetDesignEnv().ViewMetric != 0; }
}  // namespace

// --- the root

int CNCTablesEventHandler::OnContextMenu(const TreeHit& hit, INavTree& tree)
{
    return PopupAndRun({DataMenuEntry(kToolCmdFirst, "Expand"),
                        DataMenuEntry(kToolCmdFirst + 1, "Show Unused", Owner().showUnusedTools),
                        DataMenuEntry(kToolCmdFirst + 2, "Add New Table..."),
                        DataMenuEntry(kToolCmdSpreadsheet, "Spreadsheet...")},
                       tree, hit.item);
}

void CNCTablesEventHandler::RunMenuCommand(int command, INavTree&, TreeItem item)
{
    CNavDataTree& owner = Owner();
    CLayerTable* table = owner.Design();
    if (command == kToolCmdSpreadsheet) {
        if (IAnalysisTreeHost* host = owner.Host())
            host->RunCommand(kToolCmdSpreadsheet);
    } else if (command == kToolCmdFirst) {
        owner.ExpandBranch(item);
    } else if (command == kToolCmdFirst + 1) {
        // The flag belongs to the tree and applies to all tables, so the whole branch is reloaded.
        // Each table's item also has a flag of its own, m_showUnused.
        owner.showUnusedTools = !owner.showUnusedTools;
        owner.LoadToolTables();
    } else if (command == kToolCmdFirst + 2 && table) {
        const std::optional<std::string> name = PromptForString("New Table Name", "New Table Name", "", kToolTableNameMax);
        // No value means the prompt was dismissed and nothing happens; an empty name that was
        // confirmed gets a beep.
        if (!name)
            return;
        if (name->empty()) {
            ViewHost().Beep();
            return;
        }
        // A name already taken is altered, not refused. The altered name has to be used for the
        // load as well, since tables are looked up by name.
        const std::string unique = table->MakeUniqueToolTableName(name->c_str());
        if (table->NewToolTableEntry(unique.c_str(), 0))
            owner.LoadToolTable(unique, owner.showUnusedTools);
    }
}

// --- a table and its tools

int CNCToolTableEventHandler::OnBeginLabelEdit(const TreeLabelRecord&, INavTree&)
{
    // 0 lets the edit start and 1 stops it. The kinds let through are the table name, the size and
    // the comment, the same three that OnEndLabelEdit stores.
    return NodeKind() == 1 || NodeKind() == 3 || NodeKind() == 6 ? 0 : 1;
}

int CNCToolTableEventHandler::OnEndLabelEdit(const TreeLabelRecord& record, INavTree& tree)
{
    CNavDataTree& owner = Owner();
    CLayerTable* table = owner.Design();
    // The handler keeps the table's name, not a pointer, and looks the entry up on each call. A
    // table that is gone gives null, and the edit is dropped.
    INcToolTable* entry = table ? table->FindToolTableEntry(m_table.c_str()) : nullptr;
    if (!entry)
        return 0;
    // Handled ahead of the test for missing text, because here missing text falls back to the
    // present name.
    if (NodeKind() == 1) {
        std::string name = record.text ? *record.text : m_table;
        if (name.size() > kToolTableNameMax)
            name.resize(kToolTableNameMax);
        if (name != entry->GetName()) {
            const INcToolTable* other = table->FindToolTableEntry(name.c_str());
            // A lookup that returns this same entry is no clash; only another table's name is made
            // unique.
            if (other && other != entry) {
                name = table->MakeUniqueToolTableName(name.c_str());
            } else if (name.empty()) {
                // The counter lasts as long as the program runs, so numbers are not reused even if
                // their table is gone: after "NCToolTable1" the next try is "NCToolTable2". The
                // loop passes over names that are taken.
                static int counter = 0;
                do
                    name = "NCToolTable" + std::to_string(++counter);
                while (table->FindToolTableEntry(name.c_str()));
            }
            entry->SetName(name.c_str());
            // Has to follow the entry's new name at once, as the next lookup through m_table would
            // otherwise find nothing.
            m_table = name;
            bool anyNc = false;
            for (int i = 0; i < table->GetCount(); ++i)
                anyNc = anyNc || (table->GetLayer(i) && table->GetLayer(i)->IsNCLayer());
            // The table's item is refilled under its new name; this handler goes with it.
            TreeItem item = record.item;
            CNavDataTree& keep = owner;
            // Copied because the member cannot be read after the reload. The name passed on is a
            // local for the same reason.
            const bool show = m_showUnused;
            keep.LoadToolTable(name, show);
            (void)item;
            // The Layers branch is reloaded only if the design has an NC layer at all, whichever
            // table that layer uses.
            if (anyNc)
                keep.LoadLayers();
        }
        return 0;
    }
    if (!record.text)
        return 0;
    CNCTool* tool = GetTool();
    if (!tool)
        return 0;
    if (NodeKind() == 3) {
        double value = 0;
        // Only a leading number is needed: "0.5mm" is read as 0.5 in the view's current unit.
        // "nan" and "inf" also pass %lf, so the finite test is needed; zero is accepted and
        // negative sizes are not.
        if (std::sscanf(record.text->c_str(), "%lf", &value) != 1 || !std::isfinite(value) || value < 0)
            return 0;
        int size = 0;
        // A size that cannot be converted to database units leaves the tool as it was.
        if (!ToDbUnitsChecked(value, ViewMetricUnits(), GetDesignEnv().Units, size))
            return 0;
        // An equal size does not mark the table as changed, but the label is still rewritten
        // below, so the typed text gives way to the formatted value.
        if (size != tool->size) {
            tool->size = size;
            entry->SetChanged(true);
        }
        tree.SetTextOf(record.item, FormatCoord(tool->size));
        char label[96];
        std::snprintf(label, sizeof label, "T%d: %s", Tool(), FormatCoord(tool->size).c_str());
        // The parent tool item shows the size next to its number, so it has to be updated along
        // with the size item.
        tree.SetTextOf(tree.ParentOf(record.item), label);
        LayerBarChanged();
        RedrawView(false);
        return 1;
    }
    if (NodeKind() == 6) {
        tool->SetLegend(record.text->c_str());
        entry->SetChanged(true);
        // Read back from the tool so that the label shows what was stored, not what was typed. An
        // empty comment is shown as "?", which leaves something to click on.
        const std::string stored = tool->GetLegendText();
        tree.SetTextOf(record.item, stored.empty() ? "?" : stored);
        LayerBarChanged();
        return 1;
    }
    return 0;
}

int CNCToolTableEventHandler::OnBeginDrag(const TreeViewRecord&, INavTree&) { return NodeKind() == 2 ? 1 : 0; }

// Returns true only after the command has been started. Any other item, a missing tool or an
// active layer that is not an NC layer gives false and leaves the current tool alone.
bool CNCToolTableEventHandler::OnDragOverView(void*)
{
    if (NodeKind() != 2 || !GetTool())
        return false;
    CLayerTable* table = Owner().Design();
    const CLayer* active = table ? table->GetLayer(GetDesignEnv().ActiveLayer) : nullptr;
    if (!active || !active->IsNCLayer())
        return false;
    // The tool has to be current before the command is started, because the command is passed no
    // tool number.
    GetEnvironment().SetCurrentTool(Tool(), true);
    if (IAnalysisTreeHost* host = Owner().Host())
        host->RunDropCommand(kToolCmdAddDrill);
    return true;
}

std::vector<PopupMenuEntry> CNCToolTableEventHandler::Menu() const
{
    std::vector<PopupMenuEntry> menu;
    CLayerTable* table = Owner().Design();
    INcToolTable* entry = table ? table->FindToolTableEntry(m_table.c_str()) : nullptr;
    if (!entry)
        return menu;
    CNCTool* tool = GetTool();
    switch (NodeKind()) {
    case 1: {
        menu.push_back(DataMenuEntry(kToolCmdFirst, "Expand"));
        menu.push_back(DataMenuEntry(kToolCmdFirst + 1, "Show Unused", m_showUnused));
        menu.push_back(DataMenuEntry(kToolCmdFirst + 2, "Rename Table..."));
        menu.push_back(DataMenuEntry(kToolCmdFirst + 3, "Add New Tool..."));
        PopupMenuEntry type;
        type.text = "Change Table Type";
        const int current = entry->GetTableType();
        // The offsets 4 to 6 stand for the table types 0 to 2; RunMenuCommand subtracts 4 to get
        // the type back.
        type.subMenu = {DataMenuEntry(kToolCmdFirst + 4, "Both", current == 0),
                        DataMenuEntry(kToolCmdFirst + 5, "Drill", current == 1),
                        DataMenuEntry(kToolCmdFirst + 6, "Mill", current == 2)};
        menu.push_back(type);
        menu.push_back(DataMenuEntry(kToolCmdSpreadsheet, "Spreadsheet..."));
        // RunMenuCommand repeats this test before it deletes, as the entry's absence from the menu
        // is not what protects a table in use.
        if (!table->IsToolTableUsed(entry))
            menu.push_back(DataMenuEntry(kToolCmdFirst + 7, "Delete Table"));
        break;
    }
    case 2: {
        CLayer* active = table->GetLayer(GetDesignEnv().ActiveLayer);
        // CurrentTool is a bare number that belongs to the active layer's table. Without the entry
        // test, T5 of every table would be ticked when tool 5 is current.
        if (active && active->IsNCLayer() && active->GetToolTableEntry() == entry)
            menu.push_back(DataMenuEntry(kToolCmdFirst, "Active", GetDesignEnv().CurrentTool == Tool()));
        menu.push_back(DataMenuEntry(kToolCmdSpreadsheet, "Spreadsheet..."));
        break;
    }
    case 3:
        menu.push_back(DataMenuEntry(kToolCmdFirst, "Edit..."));
        break;
    case 4:
        if (tool) {
            menu.push_back(DataMenuEntry(kToolCmdFirst, "Both", tool->type == 0));
            menu.push_back(DataMenuEntry(kToolCmdFirst + 1, "Drill", tool->type == 1));
            menu.push_back(DataMenuEntry(kToolCmdFirst + 2, "Mill", tool->type == 2));
        }
        break;
    case 5:
        // A Mill table's tools get no plating entries, and OnContextMenu stops before it asks for
        // this menu.
        if (tool && entry->GetTableType() != 2) {
            menu.push_back(DataMenuEntry(kToolCmdFirst, "Both", tool->usage == 0));
            menu.push_back(DataMenuEntry(kToolCmdFirst + 1, "Plated", tool->usage == 1));
            menu.push_back(DataMenuEntry(kToolCmdFirst + 2, "NonPlated", tool->usage == 2));
        }
        break;
    case 6:
        menu.push_back(DataMenuEntry(kToolCmdFirst, "Edit..."));
        break;
    default:
        break;
    }
    return menu;
}

int CNCToolTableEventHandler::OnContextMenu(const TreeHit& hit, INavTree& tree)
{
    // The plating of a Mill table's tool only beeps.
    if (NodeKind() == 5) {
        CLayerTable* table = Owner().Design();
        INcToolTable* entry = table ? table->FindToolTableEntry(m_table.c_str()) : nullptr;
        if (entry && entry->GetTableType() == 2) {
            ViewHost().Beep();
            return 0;
        }
    }
    return PopupAndRun(Menu(), tree, hit.item);
}

// All checks come before the first change, so a refusal reports its reason and leaves the tool,
// the table and the labels untouched.
bool CNCToolTableEventHandler::SetToolType(INavTree& tree, TreeItem item, int type)
{
    CLayerTable* table = Owner().Design();
    INcToolTable* entry = table ? table->FindToolTableEntry(m_table.c_str()) : nullptr;
    CNCTool* tool = GetTool();
    if (!entry || !tool || type < 0 || type > 2)
        return false;
    const int tableType = entry->GetTableType();
    const bool inDrills = ToolUsedFor(*table, entry, Tool(), false);
    const bool inMills = ToolUsedFor(*table, entry, Tool(), true);
    const char* refusal = nullptr;
    // A table of type 0 takes tools of any type, while types 1 and 2 take only their own: a Drill
    // table refuses both Mill and Both. After that the existing data decides, so a tool with drill
    // hits cannot become Mill. Both conflicts with neither kind of data.
    if ((tableType == 2 && type != 2) || (tableType == 1 && type != 1))
        refusal = "Type choosen is incompatible with Tool Table type.";
    else if (type == 2 && inDrills)
        refusal = "Tool is already used in Drill data.";
    else if (type == 1 && inMills)
        refusal = "Tool is already used in Mill data.";
    if (refusal) {
        ReportError(refusal, -3);
        return false;
    }
    tool->type = type;
    entry->SetChanged(true);
    tree.SetTextOf(item, ToolTypeText(type));
    // The item passed in is the type line; the icon belongs to the tool one level up.
    tree.SetImageOf(tree.ParentOf(item), ToolImage(type));
    LayerBarChanged();
    return true;
}

void CNCToolTableEventHandler::RunMenuCommand(int command, INavTree& tree, TreeItem item)
{
    CNavDataTree& owner = Owner();
    CLayerTable* table = owner.Design();
    INcToolTable* entry = table ? table->FindToolTableEntry(m_table.c_str()) : nullptr;
    if (!entry)
        return;
    if (command == kToolCmdSpreadsheet) {
        if (IAnalysisTreeHost* host = owner.Host())
            host->RunCommand(kToolCmdSpreadsheet);
        return;
    }
    const int local = command - kToolCmdFirst;
    CNCTool* tool = GetTool();
    switch (NodeKind()) {
    case 1:
        if (local == 0) {
            owner.ExpandBranch(item);
        } else if (local == 1) {
            // The flipped flag is handed to the reload instead of being stored here, because the
            // refilled item gets its own handler.
            owner.LoadToolTable(m_table, !m_showUnused);
        } else if (local == 2) {
            // The label is set to the bare name first, so that the editor opens on the name alone
            // and OnEndLabelEdit gets nothing else.
            tree.SetTextOf(item, m_table);
            tree.StartLabelEdit(item);
        } else if (local == 3) {
            // Finds the lowest free number to suggest: with tools 1, 2 and 4 present it is 3. If
            // all 999 are taken, free stays 0 and no prompt appears.
            int free = 0;
            for (int t = 1; t <= kToolMax && !free; ++t)
                free = entry->HasTool(t) ? 0 : t;
            if (!free)
                return;
            const std::optional<std::string> text = PromptForString("New Tool", "New Tool", std::to_string(free));
            if (!text)
                return;
            char* end = nullptr;
            // Text longer than four characters is not parsed, so t stays 0 and fails the range
            // test below. Shorter text must be a number to its end: "12a" stops at the "a" and an
            // empty text reads nothing, and both beep.
            const long t = text->size() <= 4 ? std::strtol(text->c_str(), &end, 10) : 0;
            if (end == text->c_str() || (end && *end) || t < 1 || t > kToolMax || entry->HasTool(static_cast<int>(t))) {
                ViewHost().Beep();
                return;
            }
            // Called for its effect, with the result ignored: HasTool has just shown that the
            // number is not in the table yet.
            entry->GetTool(static_cast<int>(t));
            entry->SetChanged(true);
            // Unused tools are switched on here whatever the table's setting, or the new tool,
            // which no layer uses yet, would not appear.
            owner.LoadToolTable(m_table, true);
        } else if (local >= 4 && local <= 6) {
            CNCToolTable* own = entry->Self();
            // SetTableType itself judges whether the existing data allows the new type; a false
            // result is only reported.
            if (own && !own->SetTableType(local - 4))
                ReportError("Type choosen is incompatible with existing NC data.", -3);
        } else if (local == 7 && !table->IsToolTableUsed(entry)) {
            table->DeleteNCToolTable(entry);
            // The whole branch is reloaded, since m_table no longer names a table that could be
            // refilled alone.
            owner.LoadToolTables();
        }
        return;
    case 2:
        if (local == 0 && tool)
            GetEnvironment().SetCurrentTool(Tool(), true);
        return;
    case 3:
    case 6:
        // The size and comment editors end in OnEndLabelEdit, which tells them apart by node kind.
        if (local == 0)
            tree.StartLabelEdit(item);
        return;
    case 4:
        // The offset is the type itself, 0 to 2; SetToolType turns away anything outside that
        // range.
        SetToolType(tree, item, local);
        return;
    case 5:
        // The offset is stored directly as the usage: 0 Both, 1 Plated, 2 NonPlated. The range
        // test keeps other command numbers out of the tool.
        if (tool && local >= 0 && local <= 2) {
            tool->usage = local;
            entry->SetChanged(true);
            tree.SetTextOf(item, ToolUsageText(local));
            LayerBarChanged();
        }
        return;
    default:
        return;
    }
}
