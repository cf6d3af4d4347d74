// The Nets branch's items: renaming a net and a node's net, highlighting a net, its type, and the
// netlist commands of the root.
#include <cstdio>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "navigator/AnalysisTree.h"
#include "navigator/DataTree.h"
#include "netshared/NetList.h"
#include "platform/UiPort.h"
#include "view/NetQuery.h"

namespace {
// Numbers from 40000 up are reused by each node kind: 40000 is "Expand" on the root but
// "Rename..." on a net, so a menu number means something only together with NodeKind(). The
// kNetRun values are what RunMenuCommand hands to the host for the root's netlist entries.
enum : int {
    kNetCmdFirst = 40000,
    kNetCmdGenerate = 32871,
    kNetCmdClear = 33201,
    kNetCmdApplyNames = 33157,
    kNetRunGenerate = 2540,
    kNetRunClear = 2555,
    kNetRunApplyNames = 2565,
    kNetRunSetTypes = 2567,
};

std::string NetText(uint64_t net)
{
    // Net 0 means no net and skips the string lookup. An id without text also ends as an empty
    // string, because a std::string must not be built from a null pointer.
    const char* text = net ? StringPtr(static_cast<STRID>(net)) : nullptr;
    return text ? text : "";
}

// The node's item: layer number in the high half, store index in the low.
CDbItem* NodeItem(CLayerTable& table, int64_t node, CLayer*& layer)
{
    // For node 0x0000000200000005 the shift gives layer 2, and the casts below keep just the low
    // half, index 5. The layer is handed back to the caller even when no item is found.
    layer = table.GetLayer(static_cast<int>(node >> 32));
    const int32_t index = static_cast<int32_t>(static_cast<uint32_t>(node));
    // The match is on the item's own store index, not on the slot's position, and slots without a
    // live item are passed over. An unknown layer or index ends in null, which callers must test.
    for (int64_t i = 0; layer && i < layer->GetSlotCount(); ++i)
        if (CItemSlot* s = layer->GetSlot(i); s && s->HasLiveItem() && s->item->GetStoreIndex() == index)
            return s->item;
    return nullptr;
}

std::string NodeLabel(const CDbItem& item)
{
    // The layer number is shown plus one, so number 0 reads as "L1: ...".
    const TPt<int> at = item.GetLocation();
    return "L" + std::to_string(item.GetLayerNumber() + 1) + ": " + FormatCoord(at.x) + ", " + FormatCoord(at.y) +
           " \"" + NetText(item.GetUserData()) + "\"";
}

bool IsReservedNone(const std::string& text) { return text == "<None>" || text == "\"<None>\""; }
}  // namespace

bool CNetEventHandler::IsPower() const
{
    CLayerTable* table = Owner().Design();
    CNetList* list = table ? FindNets(*table) : nullptr;
    // A net without a record, or a design without a netlist, counts as not power, so the menus
    // tick "Signal" for it.
    const COneNet* record = list && Net() ? list->FindByName(static_cast<STRID>(Net())) : nullptr;
    return record && record->power;
}

int CNetEventHandler::OnBeginLabelEdit(const TreeLabelRecord&, INavTree&)
{
    // 0 lets the edit start and 1 refuses it. The node for items without a net (net 0) has no name
    // to change.
    return (NodeKind() == 1 && Net() != 0) || NodeKind() == 4 ? 0 : 1;
}

int CNetEventHandler::OnEndLabelEdit(const TreeLabelRecord& record, INavTree& tree)
{
    if (!record.text || record.text->empty())
        return 0;
    CLayerTable* table = Owner().Design();
    if (!table)
        return 0;
    const std::string& text = *record.text;
    if (NodeKind() == 1 && Net() != 0) {
        if (IsReservedNone(text)) {
            ReportError("Use of reserved name \"<None>\" not allowed.", -3);
            return 0;
        }
        // The design is changed first. When the id is the same or ReplaceNet declines, the netlist
        // record and the tree stay as they are.
        const uint64_t renamed = StringId(text);
        if (renamed == Net() || !table->ReplaceNet(Net(), renamed))
            return 0;
        // The record is looked up by the old id, so this must run before SetObject changes what
        // Net() returns.
        if (CNetList* list = FindNets(*table))
            if (COneNet* net = list->FindByName(static_cast<STRID>(Net())))
                net->net = renamed;
        // This item's handler and those below it follow the new name.
        const uint64_t old = Net();
        SetObject(static_cast<int64_t>(renamed));
        std::vector<TreeItem> stack;
        for (TreeItem c = tree.FirstChildOf(record.item); c; c = tree.NextSiblingOf(c))
            stack.push_back(c);
        // The stack reaches grandchildren and deeper items too. A handler that holds some other
        // net, or is of another class, is left alone, but its children are still visited.
        while (!stack.empty()) {
            TreeItem c = stack.back();
            stack.pop_back();
            if (auto* h = dynamic_cast<CNetEventHandler*>(tree.HandlerOf(c)); h && h->Net() == old)
                h->SetObject(static_cast<int64_t>(renamed));
            for (TreeItem g = tree.FirstChildOf(c); g; g = tree.NextSiblingOf(g))
                stack.push_back(g);
        }
        tree.SetTextOf(record.item, text + " ");
        return 1;
    }
    if (NodeKind() == 4) {
        // "<blank>" is only how missing data is displayed; taking it as input would store that
        // word as the item's data.
        if (text == "<blank>")
            return 0;
        CLayer* layer = nullptr;
        CDbItem* item = NodeItem(*table, Second(), layer);
        if (!item)
            return 0;
        // The row shows the node's user data (the loader's "<blank>" for none).
        const STRID data = StringId(text);
        if (data == item->GetUserData())
            return 0;
        item->SetUserData(data);
        // The bit is added with OR so that the layer's other flags survive.
        layer->modified |= 1;
        tree.SetTextOf(record.item, text);
        // The parent row quotes the same user data, so its label is rebuilt from the item once the
        // new value is set.
        tree.SetTextOf(tree.ParentOf(record.item), NodeLabel(*item));
        return 1;
    }
    return 0;
}

int CNetEventHandler::OnDblClick(const TreeHit& hit, INavTree& tree)
{
    if (NodeKind() == 1) {
        if (Net())
            HighlightNetById(Net());
        else
            HighlightUnassignedItems();
        return 1;
    }
    if (NodeKind() == 2) {
        // The type row is a child of its net's node, so the parent is passed on, with the opposite
        // of the present type.
        SetNetType(tree, tree.ParentOf(hit.item), !IsPower());
        return 0;
    }
    return 0;
}

std::vector<PopupMenuEntry> CNetEventHandler::Menu() const
{
    std::vector<PopupMenuEntry> menu;
    CLayerTable* table = Owner().Design();
    switch (NodeKind()) {
    case 0: {
        menu.push_back(DataMenuEntry(kNetCmdFirst, "Expand"));
        CNetList* list = table ? FindNets(*table) : nullptr;
        // Offered only when the netlist reports items without a net.
        if (list && list->HasItemsWithoutNet())
            menu.push_back(DataMenuEntry(kNetCmdFirst + 1, "Highlight Net <None>"));
        menu.push_back(DataMenuEntry(kNetCmdFirst + 2, "Zoom To Net on Highlight", GetDesignEnv().ZoomToNet != 0));
        menu.push_back(PopupMenuEntry::Separator());
        menu.push_back(DataMenuEntry(kNetCmdGenerate, "Generate..."));
        menu.push_back(DataMenuEntry(kNetCmdClear, "Clear Existing Netlist..."));
        menu.push_back(PopupMenuEntry::Separator());
        menu.push_back(DataMenuEntry(kNetCmdApplyNames, "Apply External Net Names"));
        menu.push_back(DataMenuEntry(kNetCmdFirst + 3, "Set Net Types..."));
        break;
    }
    case 1: {
        if (Net())
            menu.push_back(DataMenuEntry(kNetCmdFirst, "Rename..."));
        menu.push_back(DataMenuEntry(kNetCmdFirst + 1, "Highlight"));
        PopupMenuEntry type;
        type.text = "Set Type";
        type.subMenu = {DataMenuEntry(kNetCmdFirst + 2, "Power", IsPower()),
                        DataMenuEntry(kNetCmdFirst + 3, "Signal", !IsPower())};
        menu.push_back(type);
        break;
    }
    case 2:
        menu.push_back(DataMenuEntry(kNetCmdFirst, "Power", IsPower()));
        menu.push_back(DataMenuEntry(kNetCmdFirst + 1, "Signal", !IsPower()));
        break;
    case 4:
        menu.push_back(DataMenuEntry(kNetCmdFirst, "Edit..."));
        break;
    default:
        break;
    }
    return menu;
}

int CNetEventHandler::OnContextMenu(const TreeHit& hit, INavTree& tree)
{
    return PopupAndRun(Menu(), tree, hit.item);
}

void CNetEventHandler::RunMenuCommand(int command, INavTree& tree, TreeItem item)
{
    IAnalysisTreeHost* host = Owner().Host();
    // The netlist commands lie below 40000 and give negative values here, such as 32871 - 40000 =
    // -7129, so they can't be mistaken for a local entry.
    const int local = command - kNetCmdFirst;
    switch (NodeKind()) {
    case 0:
        if (command == kNetCmdGenerate || command == kNetCmdClear || command == kNetCmdApplyNames ||
            command == kNetCmdFirst + 3) {
            const int run = command == kNetCmdGenerate ? kNetRunGenerate
                            : command == kNetCmdClear  ? kNetRunClear
                            : command == kNetCmdApplyNames ? kNetRunApplyNames
                                                           : kNetRunSetTypes;
            if (host)
                host->RunCommand(run);
        } else if (local == 0) {
            Owner().ExpandBranch(item);
        } else if (local == 1) {
            HighlightUnassignedItems();
        } else if (local == 2) {
            GetDesignEnv().ZoomToNet = GetDesignEnv().ZoomToNet ? 0 : 1;
        }
        return;
    case 1:
        // Local 1 can pass an empty hit because OnDblClick doesn't read it for a net node. Locals
        // 2 and 3 are Power and Signal, so the test for 2 is the wanted type.
        if (local == 0 && Net())
            tree.StartLabelEdit(item);
        else if (local == 1)
            OnDblClick({}, tree);
        else if (local == 2 || local == 3)
            SetNetType(tree, item, local == 2);
        return;
    case 2:
        // Picking the type already set does nothing: on a power net, local 0 compares true with
        // true and stops, while local 1 goes on and sets signal.
        if ((local == 0) != IsPower() && (local == 0 || local == 1))
            SetNetType(tree, tree.ParentOf(item), local == 0);
        return;
    case 4:
        if (local == 0)
            tree.StartLabelEdit(item);
        return;
    default:
        return;
    }
}
