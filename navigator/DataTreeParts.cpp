// The Parts branch: the design's parts under the group headers the options switch on, each with
// its device, rotation and populated rows; renaming a part.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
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
