// The Assembly item's menu of assembly commands and the Fiducials branch: board and part
// fiducials of the outer copper layers by side, and renaming a fiducial.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/UserProp.h"
#include "navigator/AnalysisTree.h"
#include "navigator/DataTree.h"

namespace {

// Menu numbers and the commands they run.
struct tagASSEMBLYCOMMAND {
    int menu;
    int run;
    const char* text;
};
constexpr tagASSEMBLYCOMMAND kAssemblyCommands[] = {
    {33241, 3100, "Setup Footprint Library..."},
    {33246, 3190, "Import BOM..."},
    {33245, 3180, "Export FATF"},
    {33247, 3195, "BOM Report"},
    {33258, 3155, "Fiducial Report"},
};
constexpr int kAssemblyExpand = 40000;

const char* FiducialText(STRID id)
{
    const char* s = id ? StringPtr(id) : nullptr;
    return s ? s : "";
}

}  // namespace

int CAssemblyEventHandler::OnContextMenu(const TreeHit& hit, INavTree& tree)
{
    IAnalysisTreeHost* host = Owner().Host();
    std::vector<PopupMenuEntry> menu = {DataMenuEntry(kAssemblyExpand, "Expand")};
    for (std::size_t k = 0; k < std::size(kAssemblyCommands); ++k) {
        // Separators before Import BOM and before BOM Report.
        if (k == 1 || k == 3)
            menu.push_back(PopupMenuEntry::Separator());
        const tagASSEMBLYCOMMAND& c = kAssemblyCommands[k];
        menu.push_back(DataMenuEntry(c.menu, c.text, false, host && host->HasCommand(c.run)));
    }
    return PopupAndRun(std::move(menu), tree, hit.item);
}

void CAssemblyEventHandler::RunMenuCommand(int command, INavTree&, TreeItem item)
{
    if (command == kAssemblyExpand) {
        Owner().ExpandBranch(item);
        return;
    }
    IAnalysisTreeHost* host = Owner().Host();
    for (const tagASSEMBLYCOMMAND& c : kAssemblyCommands)
        if (c.menu == command && host && host->HasCommand(c.run))
            host->RunCommand(c.run);
}

std::string FiducialName(CDbItem& flash)
{
    const CPropertyList* props = flash.GetPropertyList();
    const CUserProp* name = props ? props->Find(StringId("Fiducial")) : nullptr;
    return name && name->GetKind() == UPK_STRING ? FiducialText(name->GetString()) : std::string();
}

void CollectFiducialFlashes(CLayer& layer, std::vector<CDbItem*>& board, std::vector<CDbItem*>& part)
{
    const auto insert = [](std::vector<CDbItem*>& list, CDbItem* flash) {
        const std::string name = FiducialName(*flash);
        auto at = std::find_if(list.begin(), list.end(),
                               [&](CDbItem* other) { return CompareNatural(FiducialName(*other), name) > 0; });
        list.insert(at, flash);
    };
    for (int64_t i = 0, n = layer.GetSlotCount(); i < n; ++i) {
        CItemSlot* slot = layer.GetSlot(i);
        if (!slot || !slot->HasLiveItem() || slot->item->GetType() != ITEM_FLASH)
            continue;
        const int mark = static_cast<CDbFlash*>(slot->item)->GetPartId();
        if (mark == kBoardFiducialMark)
            insert(board, slot->item);
        else if (mark == kPartFiducialMark)
            insert(part, slot->item);
    }
}

TreeItem CNavDataTree::LoadFiducials(bool full)
{
    BuildDataTreeRoots();
    TreeItem root = PrepareRoot(kRootFiducials, new CFiducialEventHandler(*this, 0, 0));
    CLayerTable* table = Design();
    // [kind][side]: board, part; top, bottom.
    std::vector<CDbItem*> lists[2][2];
    CLayer* sides[2] = {table ? table->GetTopLayer() : nullptr, table ? table->GetBottomLayer() : nullptr};
    for (int side = 0; side < 2; ++side)
        if (sides[side])
            CollectFiducialFlashes(*sides[side], lists[0][side], lists[1][side]);
    std::size_t count = 0;
    for (auto& kind : lists)
        for (auto& side : kind)
            count += side.size();
    char text[64];
    std::snprintf(text, sizeof text, "Fiducials (%zu)", count);
    m_tree.SetTextOf(root, text);
    if (!full) {
        if (count > 0)
            Add(root, kPlaceholderText, kDataImageFiducials, nullptr);
        return root;
    }
    for (int kind = 0; kind < 2; ++kind) {
        const int base = kind == 0 ? 1 : 4;
        TreeItem group = Add(root, kind == 0 ? "Board" : "Part", kDataImageRow, new CFiducialEventHandler(*this, base, 0));
        for (int side = 0; side < 2; ++side) {
            TreeItem sideItem = Add(group, side == 0 ? "Top" : "Bottom", kDataImageRow,
                                    new CFiducialEventHandler(*this, base + 1 + side, 0));
            const int64_t layerId = static_cast<int64_t>(sides[side] ? sides[side]->ID : 0);
            for (CDbItem* flash : lists[kind][side]) {
                const std::string name = FiducialName(*flash);
                Add(sideItem, name.empty() ? "???" : name, kDataImageFiducials,
                    new CFiducialEventHandler(*this, 7, (layerId << 32) | flash->GetUniqueId()));
            }
        }
    }
    return root;
}

CDbItem* CFiducialEventHandler::GetFlash() const
{
    CLayerTable* table = Owner().Design();
    CLayer* layer = table && NodeKind() == 7 ? table->FindLayerById(static_cast<uint32_t>(Object() >> 32)) : nullptr;
    const uint32_t uid = static_cast<uint32_t>(Object());
    for (int64_t i = 0, n = layer ? layer->GetSlotCount() : 0; i < n; ++i)
        if (CItemSlot* slot = layer->GetSlot(i); slot && slot->HasLiveItem() && slot->item->GetUniqueId() == uid)
            return slot->item->GetType() == ITEM_FLASH ? slot->item : nullptr;
    return nullptr;
}

int CFiducialEventHandler::OnItemExpanding(const TreeViewRecord& record, INavTree& tree)
{
    return TreeRules::ExpandLazyBranch(record, tree, NodeKind(),
                                       [this] { return Owner().LoadFiducials(true) != nullptr; });
}

int CFiducialEventHandler::OnBeginLabelEdit(const TreeLabelRecord&, INavTree&) { return NodeKind() == 7 ? 0 : 1; }

int CFiducialEventHandler::OnEndLabelEdit(const TreeLabelRecord& record, INavTree&)
{
    if (NodeKind() != 7 || !record.text)
        return 0;
    CDbItem* flash = GetFlash();
    const int mark = flash ? static_cast<CDbFlash*>(flash)->GetPartId() : 0;
    if (!flash || (mark != kBoardFiducialMark && mark != kPartFiducialMark))
        return 0;
    flash->EnsurePropertyList()->SetString(StringId("Fiducial"), StringId(*record.text));
    GetDesignEnv().Modified = 1;
    return 1;
}
