// The Layers branch's items: the active layer, renaming a layer and its tool table, deleting a
// layer, the layer type change with V-Score's conversion, IPC-2581 function and side, "Copy To...",
// and the branch-wide commands.
#include <algorithm>
#include <cstdio>
#include <memory>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "analysis/ErrorClasses.h"
#include "appsvc/Env.h"
#include "appsvc/HotKeys.h"
#include "appsvc/Messages.h"
#include "appsvc/ServicePorts.h"
#include "commands/edit/Undo.h"
#include "core/StringTable.h"
#include "fab/LayerPolys.h"
#include "fab/PolyListLayers.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerOrder.h"
#include "layers/LayerSelect.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NavigatorUpdates.h"
#include "layers/NcTools.h"
#include "layers/SelectToolTable.h"
#include "layers/StackupEditorData.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/Highlights.h"
#include "model/ItemStore.h"
#include "model/PartLinks.h"
#include "model/PolyItem.h"
#include "model/UndoRecorder.h"
#include "model/UserProp.h"
#include "navigator/AnalysisTree.h"
#include "navigator/DataTree.h"
#include "netlist/external/ExternalNets.h"
#include "netshared/NetList.h"
#include "platform/UiPort.h"
#include "view/ItemQuery.h"
#include "view/ZoomPan.h"

namespace {
// Runs what can be done to a layer from the tree: label edits, deletion, type changes, menus,
// copying and drops. A handler holds a layer number and a node kind, and looks the layer up again
// in each call. Menu() hands out ids that RunMenuCommand() turns back into offsets, whose meaning
// depends on the node kind. Changes go to the layer first, then the affected branches are loaded
// again, and because a load can rebuild the handler's own row, it comes late and is followed by
// work on locals alone.
enum : int {
    kLyCmdFirst = 40000,
    kLyCmdSpreadsheet = 32859,
    kLyCmdTableSpreadsheet = 33167,
    kLyCmdLayerSpreadsheet = 2230,
    kLyCmdRotateDesign = 40004,
    kLyToolTablesAt = 40005,
    kLyTypeCount = 20,
    kLyFunctionCount = 45,
    kLySideCount = 6,
    kLyNameMax = 258,
    kLyTableNameMax = 99,
    kLyDrawingCopyFilter = 0x8040000,
    kLyCopyFilter = 0xa7fffc0,
};
// ConvertLayerToVScore() writes the cut text under this name and ClearLayerVScore() removes it by
// the same name.
constexpr const char* kVcutProperty = "^VCUT";

// Shorter text passes unchanged. The count is in bytes, so a label of 299 cut to 258 loses its
// last 41.
std::string Bounded(const std::string& text, size_t max) { return text.size() > max ? text.substr(0, max) : text; }

// The design's tool tables as menu entries numbered from base (only while it has more than one).
void AppendToolTableItems(std::vector<PopupMenuEntry>& menu, const CLayerTable& table, const CLayer& layer, int base)
{
    // With a single table there is nothing to choose, so no entries are added.
    if (table.ToolTables().size() <= 1)
        return;
    const INcToolTable* current = const_cast<CLayer&>(layer).GetToolTableEntry();
    int id = base;
    for (const auto& t : table.ToolTables())
        menu.push_back(DataMenuEntry(id++, t->GetName(), t.get() == current));
}

INcToolTable* ToolTableFromMenuId(const CLayerTable& table, int id, int base)
{
    // Undoes the numbering of AppendToolTableItems(): with a base of 40005, id 40007 is the table
    // at index 2. An id outside the list gives null, which lets callers pass in any command.
    const int i = id - base;
    return i >= 0 && i < static_cast<int>(table.ToolTables().size()) ? table.ToolTables()[static_cast<size_t>(i)].get()
                                                                      : nullptr;
}

void Warn(const char* text) { ReportError(text, -3); }

void RefreshBars()
{
    ColorBarChanged(true);
    LayerBarChanged();
}

std::string VcutValue()
{
    const tagVCUT_PROPERTIES& v = GetDesignEnv().VCut;
    tagVCUT cut;
    cut.angle = v.Angle;
    cut.plus = v.AnglePlus;
    cut.minus = v.AngleMinus;
    // The array carries its meaning by position alone: web, then offset, each followed by its plus
    // and minus.
    const int lengths[6] = {v.Web, v.WebPlus, v.WebMinus, v.Offset, v.OffsetPlus, v.OffsetMinus};
    for (int i = 0; i < 6; ++i)
        cut.lengths[i] = static_cast<unsigned>(lengths[i]);
    return FormatVcutText(cut);
}

// The source's items added to the target with undo records, so that undoing the frame around
// it takes the copies away again. Generated NC items stay with their source.
bool CopyItemsUndoable(CLayer& target, const CLayer& source)
{
    // The slot count is taken once, before anything is added. Both callers make sure that source
    // and target differ.
    for (int64_t i = 0, n = const_cast<CLayer&>(source).GetSlotCount(); i < n; ++i) {
        const CItemSlot* s = const_cast<CLayer&>(source).GetSlot(i);
        if (!s || !s->HasLiveItem() || (s->item->GetFlags() & (IF_PILOT_HOLE | IF_PERFORATION_HOLE)))
            continue;
        std::unique_ptr<CDbItem> copy(s->item->Clone());
        copy->ClearFlag(IF_DIMENSION_ANCHOR);
        // The copy keeps its source's slot state except for the selection. A failed add ends the
        // loop at once, and the items already added stay in the target.
        if (!target.AddItem(copy.get(), s->state & SLOT_STATE_MASK & ~SLOT_SELECTED, true, true))
            return false;
    }
    return true;
}

// The live items of a layer of one type.
std::vector<CDbItem*> ItemsOfType(CLayer& layer, int type)
{
    // The pointers are gathered before the caller touches anything, so it can add and delete items
    // in the layer without upsetting a running slot loop.
    std::vector<CDbItem*> out;
    for (int64_t i = 0, n = layer.GetSlotCount(); i < n; ++i) {
        CItemSlot* slot = layer.GetSlot(i);
        if (slot && slot->HasLiveItem() && slot->item->GetType() == type)
            out.push_back(slot->item);
    }
    return out;
}
}  // namespace

bool AnyNlcErrors()
{
    const CAnalysisResults& results = AnalysisResults();
    auto any = [](const std::vector<CAnalysisError*>& errors) {
        // The cast also matches classes derived from CNLCError, and one match anywhere is enough.
        return std::any_of(errors.begin(), errors.end(),
                           [](const CAnalysisError* e) { return dynamic_cast<const CNLCError*>(e) != nullptr; });
    };
    // Errors are kept in two places, the plain lists and the passes of each run, and both have to
    // be searched. Null entries are skipped, and a null run counts as one without passes.
    for (const CAnalysisErrorList* list : results.lists)
        if (list && any(list->Errors()))
            return true;
    for (const CAnalysisErrorRun* run : results.runs)
        for (const CAnalysisPass* pass : run ? run->Passes() : std::vector<CAnalysisPass*>{})
            if (pass && any(pass->Errors().Errors()))
                return true;
    return false;
}

void ConvertLayerToVScore(CLayer& layer)
{
    // Polygons are broken up first and the draws marked afterwards, so the draws made here get the
    // flag and the property too.
    for (CDbItem* item : ItemsOfType(layer, ITEM_POLY)) {
        const auto* poly = dynamic_cast<const CDbPoly*>(item);
        if (!poly)
            continue;
        // The new draws take the polygon's own D-code. Arcs, edges of no length and edges that
        // fail SharesAxis() get no draw and go with the polygon.
        const int dcode = poly->GetDCodeValue();
        if (const CPolygon* outline = poly->GetOutline())
            for (const tagPOLYEDGE& edge : outline->GetEdges())
                if (!edge.arc && SharesAxis(edge.start, edge.end) && edge.start != edge.end) {
                    CDbDraw draw(edge.start, edge.end, dcode);
                    layer.AddItem(&draw, SLOT_INDEXED, true, false);
                }
        // The polygon is deleted last, since the loop above still reads its outline.
        layer.DeleteItem(item, true, false, true);
    }
    // The text is made once from the design's settings, so every marked draw carries the same
    // values.
    const std::string value = VcutValue();
    const STRID name = StringId(kVcutProperty);
    // The draws are gathered anew here to take in the ones just added. Those that fail
    // SharesAxis() stay unmarked.
    for (CDbItem* item : ItemsOfType(layer, ITEM_DRAW)) {
        const TLine<int> seg = item->GetSegment();
        if (!SharesAxis(seg.p1, seg.p2))
            continue;
        item->SetFlag(IF_VSCORE, true);
        item->EnsurePropertyList()->SetText(name, value.c_str());
    }
}

void ClearLayerVScore(CLayer& layer)
{
    // Takes off the flag and the property but no more: lines that were made from polygons stay
    // lines.
    const STRID name = StringId(kVcutProperty);
    for (CDbItem* item : ItemsOfType(layer, ITEM_DRAW)) {
        item->SetFlag(IF_VSCORE, false);
        if (CPropertyList* list = item->GetPropertyList())
            list->Remove(name);
    }
}

int CLayersEventHandler::OnDblClick(const TreeHit&, INavTree&)
{
    if (NodeKind() != 1)
        return 0;
    CLayerTable* table = Owner().Design();
    CLayer* layer = table ? table->GetLayer(Layer()) : nullptr;
    if (!layer)
        return 0;
    // The environment shows an activated layer when the design asks for it.
    GetEnvironment().SetActiveLayer(Layer(), true);
    ColorBarChanged(false);
    return 1;
}

int CLayersEventHandler::OnBeginLabelEdit(const TreeLabelRecord&, INavTree&)
{
    // Only a layer's name row and its tool table row give 0. In a Win32 tree view a nonzero answer
    // to this message cancels the edit.
    return NodeKind() == 2 || NodeKind() == 6 ? 0 : 1;
}

int CLayersEventHandler::OnEndLabelEdit(const TreeLabelRecord& record, INavTree& tree)
{
    // A null text means the edit was cancelled.
    if (!record.text)
        return 0;
    CLayerTable* table = Owner().Design();
    CLayer* layer = table ? table->GetLayer(Layer()) : nullptr;
    if (!layer)
        return 0;
    if (NodeKind() == 2) {
        layer->LyrName = Bounded(*record.text, kLyNameMax);
        layer->modified |= 1;
        tree.SetTextOf(record.item, layer->LyrName);
        // The layer's own row is the parent of the name row and repeats the name, so both texts
        // change: layer index 4 reads "L5: " and the name.
        tree.SetTextOf(tree.ParentOf(record.item), "L" + std::to_string(Layer() + 1) + ": " + layer->GetName());
        RefreshBars();
        return 1;
    }
    if (NodeKind() == 6) {
        INcToolTable* own = layer->GetToolTableEntry();
        std::string name = Bounded(*record.text, kLyTableNameMax);
        // An unchanged name returns before the tool tables are loaded again for nothing.
        if (!own || own->GetName() == name)
            return 0;
        const INcToolTable* other = table->FindToolTableEntry(name.c_str());
        // A name held by another table is made unique, because tables are looked up by name.
        if (other && other != own) {
            name = table->MakeUniqueToolTableName(name.c_str());
        } else if (name.empty()) {
            // The counter lives as long as the program and goes up with each try, until it meets a
            // name no table has. If "NCToolTable1" is taken, the result is "NCToolTable2".
            static int counter = 0;
            do
                name = "NCToolTable" + std::to_string(++counter);
            while (table->FindToolTableEntry(name.c_str()));
        }
        own->SetName(name.c_str());
        tree.SetTextOf(record.item, name);
        Owner().LoadToolTables();
        return 1;
    }
    return 0;
}

int CLayersEventHandler::OnKeyDown(const TreeKeyRecord& record, INavTree& tree)
{
    // Zero comes back when the key press is not a delete for this tree. The menu's "Delete..."
    // passes through here as well, with a key record made up for it.
    const TreeItem item = TreeRules::DeleteKeyTarget(record, tree);
    if (!item || NodeKind() != 1)
        return 0;
    DeleteLayer(tree, item);
    return 1;
}

bool CLayersEventHandler::DeleteLayer(INavTree& tree, TreeItem item)
{
    CNavDataTree& owner = Owner();
    CLayerTable* table = owner.Design();
    CLayer* layer = table ? table->GetLayer(Layer()) : nullptr;
    if (!layer)
        return false;
    const bool external = layer->Type == LT_EXTERNAL_NET;
    // This check comes before the question, so the user is not asked to confirm a deletion that
    // would then be refused.
    if (external && AnyNlcErrors()) {
        Warn("External Net layer can't be deleted while NLC Analysis errors exist.\nDelete existing Analysis errors and "
             "try again.");
        return false;
    }
    const bool undo = GetDesignEnv().Undo != 0;
    const char* question = undo ? "This change can NOT be un-done!\nAll existing UNDO information will be lost!\n\n"
                                  "Remove layer from memory?"
                                : "Are you sure?";
    if (ShowMessage(MsgYesNo | MsgIconWarning, "Confirm", question) != IdYes)
        return false;
    // The undo history goes only after the user has agreed, and before the layer is emptied,
    // because the removal itself can't be undone.
    if (undo)
        ResetUndo();
    if (external) {
        // The table lets go of its external net layer before the nets are deleted, and the branch
        // is loaded after both so that it shows the result.
        table->ClearExternalNetLayer();
        DeleteExternalNets();
        owner.LoadExternalNets(false);
    } else if (layer->IsCopperLayer()) {
        ClearNetlist(*table, false);
    }
    // The type is read now, while the layer still has its old contents and settings; Clear() and
    // Init() follow.
    const bool side = layer->Type == LT_TOP || layer->Type == LT_BOTTOM;
    layer->Clear(false);
    Highlights().ClearHighlights();
    layer->Init(false);
    layer->modified |= 1;
    GetDesignEnv().Modified = 1;
    // The item and this handler go together; nothing of this object is touched afterwards.
    CNavDataTree& keep = owner;
    tree.RemoveBranch(item, true);
    // Only locals are used from here on. Without the top or bottom layer the assembly and net
    // branches may show something else, so both are loaded again.
    if (side) {
        keep.LoadAssembly(false);
        keep.LoadNets(false);
    }
    RefreshBars();
    RedrawView(false);
    return true;
}

bool CLayersEventHandler::ChangeType(INavTree& tree, TreeItem item, int type)
{
    CNavDataTree& owner = Owner();
    CLayerTable* table = owner.Design();
    CLayer* layer = table ? table->GetLayer(Layer()) : nullptr;
    // Choosing the type the layer already has ends here, before any question is asked or branch
    // loaded.
    if (!layer || type < 0 || type >= kLyTypeCount || type == layer->Type)
        return false;
    const int old = layer->Type;
    // V-Score has a test of its own, on the layer's geometry, in place of the general type check.
    if (type == LT_VSCORE) {
        if (!layer->IsOrthogonal()) {
            Warn("Unable to convert to V-Score, incompatible data!");
            return false;
        }
    } else if (!layer->CanChangeTypeTo(type)) {
        Warn("Layer types not compatible!");
        return false;
    }
    bool newTable = false;
    // An NC layer has to have a tool table before its type is set. If the design has tables the
    // user picks one, and cancelling ends the change; if it has none, an empty one is made without
    // asking.
    if (type == LT_NC && !layer->GetToolTableEntry()) {
        if (!table->ToolTables().empty()) {
            CSelectToolTableDialog dialog(*table);
            if (!dialog.DoModal() || !dialog.Chosen()) {
                Warn("NC Tool Table must be specified when creating an NC layer!");
                return false;
            }
            layer->SetNCToolTable(dialog.Chosen());
        } else {
            const std::string name = table->MakeUniqueToolTableName("NCToolTable");
            layer->SetNCToolTable(table->NewToolTableEntry(name.c_str(), 0));
            // Remembered because the new table needs a row under the layer and a load of the tool
            // table branch once the type is set.
            newTable = true;
        }
    }
    // This relies on the mask and paste types being numbered without a gap between LT_MASK_TOP and
    // LT_PASTE_BOT.
    const auto maskOrPaste = [](int t) { return t >= LT_MASK_TOP && t <= LT_PASTE_BOT; };
    const bool partRefs = maskOrPaste(old) && table->AnyPadLinked(old);
    const char* warning = nullptr;
    if (old == LT_TOP && table->AnyPartOnSide(true))
        warning = "All THD parts and any SMD parts on the top layer will be unassociated.";
    else if (old == LT_BOTTOM && table->AnyPartOnSide(false))
        warning = "All THD parts and any SMD parts on the bottom layer will be unassociated.";
    else if (partRefs)
        warning = maskOrPaste(type) ? "Paste/Mask data references in parts will be updated."
                                    : "Paste/Mask data references in parts will be deleted.";
    if (warning && ShowMessage(MsgOkCancel | MsgIconWarning, "Confirm", warning) != IdOk)
        return false;
    // The old type is either a side or a mask or paste type, so the two cases exclude each other.
    // A warning without partRefs therefore means that parts on the top or bottom layer must be
    // released.
    if (partRefs)
        table->ClearPartPadLinks(old, layer);
    else if (warning)
        PartLinks().ReleaseSideParts(layer, false);
    // Copper on either side of the change leaves the netlist out of date.
    if ((old & 7) || (type & 7) || IsCopperType(old) || IsCopperType(type))
        table->netsOutOfDate = 1;
    // Asked before SetType(), while the layer still has its old type to compare with the new one.
    const bool passiveChange = layer->IsPassiveTypeChange(type);
    layer->SetType(type, true);
    if (passiveChange)
        UpdateNavigatorEmbeddedPassives();
    // The old type was kept in a local above, since by now layer->Type holds the new one.
    if (type == LT_VSCORE)
        ConvertLayerToVScore(*layer);
    else if (old == LT_VSCORE)
        ClearLayerVScore(*layer);
    tree.SetTextOf(item, layer->GetTypeName());
    // The item clicked is the type row; the icon belongs to the layer's row above it.
    tree.SetImageOf(tree.ParentOf(item), kDataImageLayerBase + LayerTypeIconIndex(type));
    RefreshBars();
    // The parts link their pads and paste and mask data on the layer under its new type.
    if (type == LT_TOP || type == LT_BOTTOM || maskOrPaste(type))
        table->LinkPartPads(layer);
    // A warning was given only where part links were affected, so it also decides whether the
    // assembly and net branches need loading.
    if (warning) {
        owner.LoadAssembly(false);
        owner.LoadNets(false);
    }
    if (IsPassiveType(old) || IsPassiveType(type))
        owner.LoadEmbeddedPassives();
    if (newTable) {
        owner.LoadToolTables();
        // The row is inserted by hand beside the type row, with a handler of kind 6, so that it
        // offers the tool table's menu and label edit.
        if (const INcToolTable* entry = layer->GetToolTableEntry())
            tree.SetImageOf(tree.InsertItem(tree.ParentOf(item), entry->GetName(),
                                            new CLayersEventHandler(owner, 6, Layer())),
                            kDataImageRow);
    }
    RedrawView(false);
    return true;
}

std::vector<PopupMenuEntry> CLayersEventHandler::Menu() const
{
    std::vector<PopupMenuEntry> menu;
    CNavDataTree& owner = Owner();
    CLayerTable* table = owner.Design();
    // The root stands for no layer, so its pointer stays null. The other cases test it, since the
    // layer may have gone.
    CLayer* layer = table && NodeKind() > 0 ? table->GetLayer(Layer()) : nullptr;
    switch (NodeKind()) {
    case 0:
        menu.push_back(DataMenuEntry(kLyCmdFirst, "Expand"));
        menu.push_back(DataMenuEntry(kLyCmdFirst + 1, "Show Unused", owner.showUnusedLayers));
        menu.push_back(DataMenuEntry(kLyCmdFirst + 2, "Add Layer..."));
        menu.push_back(DataMenuEntry(kLyCmdFirst + 3, "Compact"));
        menu.push_back(DataMenuEntry(kLyCmdRotateDesign, "Rotate Design..."));
        menu.push_back(DataMenuEntry(kLyCmdSpreadsheet, "Spreadsheet..."));
        break;
    case 1: {
        if (!layer)
            break;
        const bool active = GetDesignEnv().ActiveLayer == Layer();
        menu.push_back(DataMenuEntry(kLyCmdFirst, "Active", active));
        menu.push_back(DataMenuEntry(kLyCmdFirst + 1, "Visible", layer->Visibility != 0));
        // The entry is offered for the active layer alone; offset 2 stays reserved for it, so the
        // later ids do not shift.
        if (active)
            menu.push_back(DataMenuEntry(kLyCmdFirst + 2, "View Negative", layer->viewNegative != 0));
        menu.push_back(DataMenuEntry(kLyCmdFirst + 3, "Delete..."));
        menu.push_back(DataMenuEntry(kLyCmdSpreadsheet, "Spreadsheet..."));
        menu.push_back(DataMenuEntry(kLyCmdFirst + 4, "Copy To..."));
        // Tables start at 40005 here because the entries above use offsets 0 to 4. The root's
        // "Rotate Design..." shares 40004 with "Copy To...", and the node kind tells them apart.
        if (layer->IsNCLayer())
            AppendToolTableItems(menu, *table, *layer, kLyToolTablesAt);
        break;
    }
    case 2:
        menu.push_back(DataMenuEntry(kLyCmdFirst, "Rename..."));
        break;
    case 3:
        // The offset is the type number itself, and RunMenuCommand() passes it straight to
        // ChangeType().
        if (layer)
            for (int t = 0; t < kLyTypeCount; ++t)
                menu.push_back(DataMenuEntry(kLyCmdFirst + t, LayerTypeName(t), layer->Type == t));
        break;
    case 4:
        // Functions count from 1, so the first has id 40001 and offset 0 is not offered.
        if (layer)
            for (int f = 1; f <= kLyFunctionCount; ++f)
                menu.push_back(DataMenuEntry(kLyCmdFirst + f, CLayerFunctionName(f), layer->Function == f));
        break;
    case 5:
        if (layer)
            for (int s = 1; s <= kLySideCount; ++s)
                menu.push_back(DataMenuEntry(kLyCmdFirst + s, LayerSideName(s), layer->Side == s));
        break;
    case 6:
        if (layer) {
            menu.push_back(DataMenuEntry(kLyCmdFirst, "Rename Table..."));
            // Offset 0 is the rename, so the tables follow from 40001, and the command is decoded
            // with that same base.
            AppendToolTableItems(menu, *table, *layer, kLyCmdFirst + 1);
            menu.push_back(DataMenuEntry(kLyCmdTableSpreadsheet, "Spreadsheet..."));
        }
        break;
    default:
        break;
    }
    return menu;
}

int CLayersEventHandler::OnContextMenu(const TreeHit& hit, INavTree& tree)
{
    return PopupAndRun(Menu(), tree, hit.item);
}

void CLayersEventHandler::RunMenuCommand(int command, INavTree& tree, TreeItem item)
{
    CNavDataTree& owner = Owner();
    CLayerTable* table = owner.Design();
    if (!table)
        return;
    IAnalysisTreeHost* host = owner.Host();
    // The spreadsheet commands are taken before the node kind is looked at, as they mean the same
    // on each row that offers them. This one reaches the host under another number.
    if (command == kLyCmdSpreadsheet) {
        if (host)
            host->RunCommand(kLyCmdLayerSpreadsheet);
        return;
    }
    if (command == kLyCmdTableSpreadsheet) {
        if (host)
            host->RunCommand(kLyCmdTableSpreadsheet);
        return;
    }
    const int local = command - kLyCmdFirst;
    if (NodeKind() == 0) {
        if (local == 0) {
            owner.ExpandBranch(item);
        } else if (local == 1) {
            owner.showUnusedLayers = !owner.showUnusedLayers;
            owner.LoadLayers();
        } else if (local == 2) {
            if (host && host->AddLayerWithDialog())
                owner.LoadLayers();
            // Compacted whatever the dialog's answer.
            table->CompactLayers(true);
            owner.LoadLayers();
            RefreshBars();
        } else if (local == 3) {
            table->CompactLayers(true);
            owner.LoadLayers();
            RefreshBars();
        } else if (command == kLyCmdRotateDesign && host) {
            host->RunCommand(kLyCmdRotateDesign);
        }
        return;
    }
    // The root has returned by now, so from here on a layer is needed.
    CLayer* layer = table->GetLayer(Layer());
    if (!layer)
        return;
    switch (NodeKind()) {
    case 1:
        // "Active" on the active layer falls through the whole chain: 40000 less the table base of
        // 40005 is negative, so no table is picked either.
        if (local == 0 && GetDesignEnv().ActiveLayer != Layer()) {
            OnDblClick({}, tree);
        } else if (local == 1) {
            layer->SetVisible(layer->Visibility ? 0 : 1, true);
            ColorBarChanged(false);
            RedrawView(false);
        } else if (local == 2) {
            layer->viewNegative = layer->viewNegative ? 0 : 1;
            ColorBarChanged(false);
            RedrawView(false);
        } else if (local == 3) {
            // Deleting can take this handler with it, so nothing of it may be used between here
            // and the return.
            TreeKeyRecord record{-1, item, kTreeKeyDelete};
            OnKeyDown(record, tree);
        } else if (local == 4) {
            CopyTo();
        } else if (INcToolTable* t = layer->IsNCLayer() ? ToolTableFromMenuId(*table, command, kLyToolTablesAt) : nullptr) {
            // Picking the table already in use does nothing. After a real change LoadLayers() can
            // rebuild this handler's row, so the redraw that follows uses none of its members.
            if (t != layer->GetToolTableEntry() && layer->SetNCToolTable(t)) {
                owner.LoadToolTables();
                owner.LoadLayers();
                RedrawView(false);
            }
        }
        return;
    case 2:
        // This only opens the edit; the new name arrives in OnEndLabelEdit().
        if (local == 0)
            tree.StartLabelEdit(item);
        return;
    case 3:
        ChangeType(tree, item, local);
        return;
    case 4:
        // The range is checked here because the offset is stored in the layer as it is, without
        // another check.
        if (local >= 1 && local <= kLyFunctionCount) {
            layer->Function = local;
            layer->modified |= 1;
            tree.SetTextOf(item, CLayerFunctionName(local));
        }
        return;
    case 5:
        if (local >= 1 && local <= kLySideCount) {
            layer->Side = local;
            layer->modified |= 1;
            tree.SetTextOf(item, LayerSideName(local));
        }
        return;
    case 6:
        if (local == 0) {
            tree.StartLabelEdit(item);
        } else if (INcToolTable* t = ToolTableFromMenuId(*table, command, kLyCmdFirst + 1)) {
            if (t != layer->GetToolTableEntry() && layer->SetNCToolTable(t)) {
                owner.LoadToolTables();
                owner.LoadLayers();
                RedrawView(false);
            }
        }
        return;
    default:
        return;
    }
}

void CLayersEventHandler::CopyTo()
{
    CNavDataTree& owner = Owner();
    CLayerTable* table = owner.Design();
    CLayer* source = table ? table->GetLayer(Layer()) : nullptr;
    if (!source)
        return;
    std::vector<int> chosen;
    const uint32_t filter = source->Type == LT_DRAWING ? kLyDrawingCopyFilter : kLyCopyFilter;
    // Cancelling or choosing no layer returns before the undo frame is opened, so no empty step is
    // left behind.
    if (!SelectLayers(*table, chosen, filter, 0, false) || chosen.empty())
        return;
    const std::string name = source->GetName();
    int count = 0;
    // One frame spans all the targets, so a single undo takes back the copies on every layer.
    UndoRecorder().BeginUndoFrame();
    for (int n : chosen) {
        CLayer* target = table->GetLayer(n);
        if (!target || target == source)
            continue;
        // Only an unused target takes over the name, type and tool table. One already in use keeps
        // its own and just gains the items.
        if (target->IsUnused()) {
            ++count;
            char label[300];
            // Only unused targets are counted. If three layers are chosen and the second is in
            // use, the others become "Copy 1 of" and "Copy 2 of" the source.
            if (chosen.size() == 1)
                std::snprintf(label, sizeof label, "Copy of %s", name.c_str());
            else
                std::snprintf(label, sizeof label, "Copy %d of %s", count, name.c_str());
            target->LyrName = Bounded(label, kLyNameMax);
            target->SetType(source->Type, false);
            if (source->IsNCLayer())
                target->SetNCToolTable(source->GetToolTableEntry());
        }
        CopyItemsUndoable(*target, *source);
        target->modified |= 1;
    }
    UndoRecorder().EndUndoFrame("Copy Layer(s)");
    RefreshBars();
    RedrawView(false);
    // Loaded last, because it can rebuild the row this handler belongs to.
    owner.LoadLayers();
}

bool CLayersEventHandler::CopyLayerHere(int from)
{
    CLayerTable* table = Owner().Design();
    CLayer* source = table ? table->GetLayer(from) : nullptr;
    CLayer* target = table ? table->GetLayer(Layer()) : nullptr;
    if (!source || !target || source == target)
        return false;
    // CopyTo() leaves the choice of layers to its filter; a drop can land on any layer that
    // CanDrop() lets through, so the types are compared here.
    if (!target->CanChangeTypeTo(source->Type)) {
        Warn("Layer types not compatible!");
        return false;
    }
    // Asked before the items are copied, so that the answer is about the target as it was.
    const bool unused = target->IsUnused();
    UndoRecorder().BeginUndoFrame();
    CopyItemsUndoable(*target, *source);
    UndoRecorder().EndUndoFrame("Copy Layer");
    if (unused) {
        target->LyrName = Bounded(std::string("Copy of ") + source->GetName(), kLyNameMax);
        target->SetType(source->Type, false);
        if (source->IsNCLayer())
            target->SetNCToolTable(source->GetToolTableEntry());
    }
    target->modified |= 1;
    return true;
}

void CLayersEventHandler::OnDrop(TreeItem dragged, INavTree& target)
{
    if (!CanDrop(dragged, target))
        return;
    CNavDataTree& owner = Owner();
    CLayerTable* table = owner.Design();
    // The dragged item is looked up in the tree it is dropped on, so a null or foreign handler
    // ends the drop.
    const auto* h = dynamic_cast<const CDataTreeHandler*>(target.HandlerOf(dragged));
    if (!table || !h)
        return;
    if (h->Kind() == kHandlerLayers) {
        // The source's number is read out before anything moves, while its handler is still there.
        const int from = static_cast<const CLayersEventHandler*>(h)->Layer();
        // With Shift the layer is copied onto this one; without it the layer is moved. If either
        // is refused, the design is not marked as modified and nothing is loaded.
        if (GetModifierKeys() & kHotKeyShift) {
            if (!CopyLayerHere(from))
                return;
        } else if (!MoveLayerTo(*table, from, Layer())) {
            return;
        }
    } else {
        CLayer* layer = table->GetLayer(Layer());
        // For a handler of another kind, Object() is taken as the number of a composite set, whose
        // polygons are added to this layer.
        const int set = static_cast<int>(h->Object());
        if (!layer)
            return;
        if (auto polys = MakeCompositePolyList(*table, set))
            AddPolyListToLayer(*polys, *layer, 0, true);
    }
    GetDesignEnv().Modified = 1;
    // Both loads rebuild the items this handler belongs to: nothing of it is used after.
    owner.LoadLayers();
    owner.LoadLayerSets();
    RefreshBars();
}
