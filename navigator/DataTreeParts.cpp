// The Parts branch: the design's parts under the group headers the options switch on, each with
// its device, rotation and populated rows; renaming, deleting and turning a part, and the
// root's grouping and sorting.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartRecord.h"
#include "layers/LayerTable.h"
#include "layers/PartCatalog.h"
#include "model/PartBlock.h"
#include "navigator/DataTree.h"
#include "navigator/PartGroups.h"
#include "platform/UiPort.h"

namespace {

// The text the sort field compares first; empty for the reference designator.
std::string PartSortKey(const CPartBlock& part, int field)
{
    std::string name, number;
    switch (field) {
    case 1:
        PartCatalog().GetFootprint(part, name);
        return name;
    case 2:
        PartCatalog().GetDevice(part, name, number);
        return name;
    case 3:
        PartCatalog().GetDevice(part, name, number);
        return number;
    default:
        return {};
    }
}

std::string PartsCountText(int count)
{
    char text[64];
    std::snprintf(text, sizeof text, "Parts (%d)", count);
    return text;
}

}  // namespace

TreeItem CNavDataTree::LoadParts(bool full)
{
    BuildDataTreeRoots();
    TreeItem root = PrepareRoot(kRootParts, new CPartEventHandler(*this, 0, 0));
    CLayerTable* table = Design();
    std::vector<CPartBlock*> parts = table ? table->GetPartBlocks() : std::vector<CPartBlock*>();
    std::erase(parts, nullptr);
    m_tree.SetTextOf(root, PartsCountText(static_cast<int>(parts.size())));
    if (!full) {
        if (!parts.empty())
            Add(root, kPlaceholderText, kDataImageParts, nullptr);
        return root;
    }
    const int field = partSortField;
    std::vector<std::pair<std::string, CPartBlock*>> keyed;
    for (CPartBlock* part : parts)
        keyed.emplace_back(PartSortKey(*part, field), part);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (const int c = CompareNatural(a.first, b.first); c != 0)
            return c < 0;
        return CompareNatural(a.second->GetRefDes(), b.second->GetRefDes()) < 0;
    });
    std::unique_ptr<CGroupHdrBase> chain =
        BuildPartGroupHeaders(groupTopBottom, groupAssociated, groupPopulated, groupPaste);
    if (chain)
        chain->InsertItems(m_tree, root, kDataImageRow);
    for (const auto& [key, part] : keyed) {
        TreeItem parent = chain ? chain->FindGroupItem(PartGroupKey(*part)) : root;
        TreeItem item = Add(parent, part->GetRefDes(), kDataImageParts, new CPartEventHandler(*this, 1, part->Id));
        std::string device, number;
        if (!PartCatalog().GetDevice(*part, device, number))
            device = "<Unknown>";
        Add(item, device, kDataImageRow, new CPartEventHandler(*this, 2, part->Id));
        Add(item, part->GetAngleText(), kDataImageRow, new CPartEventHandler(*this, 4, part->Id));
        Add(item, part->Populate ? "true" : "false", kDataImageRow, new CPartEventHandler(*this, 14, part->Id));
    }
    if (chain)
        chain->UpdateLabels(m_tree);
    return root;
}

int CPartEventHandler::OnItemExpanding(const TreeViewRecord& record, INavTree& tree)
{
    return TreeRules::ExpandLazyBranch(record, tree, NodeKind(), [this] { return Owner().LoadParts(true) != nullptr; });
}

int CPartEventHandler::OnBeginLabelEdit(const TreeLabelRecord&, INavTree&) { return NodeKind() == 1 ? 0 : 1; }

int CPartEventHandler::OnEndLabelEdit(const TreeLabelRecord& record, INavTree&)
{
    if (NodeKind() != 1 || !record.text)
        return 0;
    CLayerTable* table = Owner().Design();
    CPartBlock* part = table ? table->FindPartBlock(static_cast<int32_t>(Object())) : nullptr;
    if (!part)
        return 0;
    const std::string& name = *record.text;
    if (name == part->GetRefDes())
        return 1;
    if (CPartBlock* other = table->FindPartBlockByName(name); other && other != part) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning",
                    "Reference Designators must be unique: " + name + " is already used.");
        return 0;
    }
    part->RefDes = name;
    GetDesignEnv().Modified = 1;
    return 1;
}

namespace {

enum : int {
    kPartsFind = 40002,
    kPartsDeleteAll = 40003,
    kPartsSortFirst = 40004,  // 40004-40007: reference designator, footprint, device, part number
    kPartsGroupTopBottom = 40008,
    kPartsGroupAssociated = 40009,
    kPartsGroupPaste = 40010,
    kPartsGroupPopulated = 40011,
    kPartRename = 40000,
    kPartHighlight = 40001,
    kPartDelete = 40003,
    kPartRotateBase = 40004,
    kPopulatedTrue = 40000,
    kPopulatedFalse = 40001,
};

// The footprint's symmetry, 0 without a footprint.
int PartSymmetry(const CPartBlock& part)
{
    CFootPrint* fp = PartFootprintForEdit(part);
    return fp ? fp->GetSymmetryAngle() : 0;
}

PopupMenuEntry Entry(int id, const char* text, bool checked = false)
{
    PopupMenuEntry e;
    e.id = id;
    e.text = text;
    e.checked = checked;
    return e;
}

}  // namespace

int CPartEventHandler::OnContextMenu(const TreeHit& hit, INavTree& tree)
{
    CNavDataTree& owner = Owner();
    std::vector<PopupMenuEntry> menu;
    if (NodeKind() == 0) {
        menu.push_back(Entry(kPartsFind, "&Find..."));
        PopupMenuEntry group = Entry(0, "Group By");
        group.subMenu = {Entry(kPartsGroupTopBottom, "Top/Bottom", owner.groupTopBottom),
                         Entry(kPartsGroupAssociated, "Associated/Unassociated", owner.groupAssociated),
                         Entry(kPartsGroupPopulated, "Populated/Unpopulated", owner.groupPopulated),
                         Entry(kPartsGroupPaste, "Paste Shapes Assigned", owner.groupPaste)};
        menu.push_back(group);
        PopupMenuEntry sort = Entry(0, "Sort By");
        const char* fields[] = {"Reference Designator", "Footprint", "Device", "Part Number"};
        for (int f = 0; f < 4; ++f)
            sort.subMenu.push_back(Entry(kPartsSortFirst + f, fields[f], owner.partSortField == f));
        menu.push_back(sort);
        menu.push_back(Entry(kPartsDeleteAll, "Delete All..."));
        return PopupAndRun(std::move(menu), tree, hit.item);
    }
    CLayerTable* table = owner.Design();
    CPartBlock* part = table ? table->FindPartBlock(static_cast<int32_t>(Object())) : nullptr;
    if (!part)
        return 0;
    if (NodeKind() == 14) {
        menu = {Entry(kPopulatedTrue, "true", part->Populate), Entry(kPopulatedFalse, "false", !part->Populate)};
        return PopupAndRun(std::move(menu), tree, hit.item);
    }
    if (NodeKind() == 1)
        menu.push_back(Entry(kPartRename, "Rename..."));
    menu.push_back(Entry(kPartHighlight, "Highlight", part->HighlightSlot >= 0));
    menu.push_back(Entry(kPartDelete, "Delete..."));
    if (NodeKind() == 1) {
        const std::vector<tagROTATIONENTRY> turns = PartRotationEntries(part->GetAngle(), PartSymmetry(*part));
        if (!turns.empty()) {
            PopupMenuEntry rotate = Entry(0, "Rotate");
            for (const tagROTATIONENTRY& t : turns)
                rotate.subMenu.push_back(Entry(kPartRotateBase + t.quarterTurns, t.label.c_str(), t.quarterTurns == 0));
            menu.push_back(rotate);
        }
    }
    return PopupAndRun(std::move(menu), tree, hit.item);
}

void CPartEventHandler::RunMenuCommand(int command, INavTree& tree, TreeItem item)
{
    CNavDataTree& owner = Owner();
    CLayerTable* table = owner.Design();
    if (NodeKind() == 0) {
        bool reload = true;
        switch (command) {
        case kPartsGroupTopBottom:
            owner.groupTopBottom = !owner.groupTopBottom;
            break;
        case kPartsGroupAssociated:
            owner.groupAssociated = !owner.groupAssociated;
            break;
        case kPartsGroupPopulated:
            owner.groupPopulated = !owner.groupPopulated;
            break;
        case kPartsGroupPaste:
            owner.groupPaste = !owner.groupPaste;
            break;
        case kPartsDeleteAll:
            if (!table || ShowMessage(MsgYesNo | MsgIconQuestion, "Confirm", "Delete all parts?") != IdYes)
                return;
            table->DeleteAllPartBlocks();
            GetDesignEnv().Modified = 1;
            break;
        default:
            if (command >= kPartsSortFirst && command < kPartsSortFirst + 4 &&
                owner.partSortField != command - kPartsSortFirst)
                owner.partSortField = command - kPartsSortFirst;
            else
                reload = false;
            break;
        }
        // The reload replaces this handler: nothing of it is touched afterwards.
        if (reload)
            owner.LoadParts(true);
        return;
    }
    CPartBlock* part = table ? table->FindPartBlock(static_cast<int32_t>(Object())) : nullptr;
    if (!part)
        return;
    if (NodeKind() == 14) {
        part->Populate = command == kPopulatedTrue;
        tree.SetTextOf(item, part->Populate ? "true" : "false");
        GetDesignEnv().Modified = 1;
        return;
    }
    switch (command) {
    case kPartRename:
        if (NodeKind() == 1)
            tree.StartLabelEdit(item);
        break;
    case kPartHighlight:
        if (part->HighlightSlot >= 0)
            PartCatalog().Unhighlight(*part, true);
        else
            PartCatalog().ShowInView(*part, true);
        break;
    case kPartDelete:
        table->DeletePartBlockById(part->Id);
        GetDesignEnv().Modified = 1;
        owner.LoadParts(true);
        break;
    default:
        if (NodeKind() == 1 && command > kPartRotateBase && command <= kPartRotateBase + 3 &&
            RotatePartQuarter(*part, (command - kPartRotateBase) * 90000)) {
            GetDesignEnv().Modified = 1;
            // The rotation row is the part's second.
            if (TreeItem device = tree.FirstChildOf(item))
                if (TreeItem rotation = tree.NextSiblingOf(device))
                    tree.SetTextOf(rotation, part->GetAngleText());
        }
        break;
    }
}
