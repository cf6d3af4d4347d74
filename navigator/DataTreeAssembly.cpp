// The Assembly item's menu of assembly commands and the Fiducials branch: board and part
// fiducials of the outer copper layers by side, and renaming a fiducial.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "appsvc/Env.h"
#include "assembly/parts/FiducialRecords.h"
#include "appsvc/Messages.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/Highlights.h"
#include "model/PartBlock.h"
#include "model/UndoRecorder.h"
#include "model/ItemStore.h"
#include "model/UserProp.h"
#include "navigator/AnalysisTree.h"
#include "navigator/DataTree.h"
#include "platform/UiPort.h"
#include "view/ZoomPan.h"

namespace {

// Menu numbers and the commands they run.
struct tagASSEMBLYCOMMAND {
    // Id the pop-up hands back to RunMenuCommand. It is separate from the host's number in run:
    // choosing 33246 makes the host run 3190.
    int menu;
    int run;
    const char* text;
};
// The order here is the menu order, and OnContextMenu places its separators by index into this
// table, so a row added before the end moves an entry across a separator unless the indexes there
// are changed too.
constexpr tagASSEMBLYCOMMAND kAssemblyCommands[] = {
    {33241, 3100, "Setup Footprint Library..."},
    {33246, 3190, "Import BOM..."},
    {33245, 3180, "Export FATF"},
    {33247, 3195, "BOM Report"},
    {33258, 3155, "Fiducial Report"},
};
// Handled by the tree itself instead of the host, so it must differ from each menu number in the
// table.
constexpr int kAssemblyExpand = 40000;

// Turns both id 0 and a null lookup into an empty string, because FiducialName builds a
// std::string from the result and that must not receive null.
const char* FiducialText(STRID id)
{
    const char* s = id ? StringPtr(id) : nullptr;
    return s ? s : "";
}

}  // namespace

int CAssemblyEventHandler::OnContextMenu(const TreeHit& hit, INavTree& tree)
{
    // The host may be null. The command entries are still listed then, with false as their last
    // argument, the same as when the host lacks the command.
    IAnalysisTreeHost* host = Owner().Host();
    std::vector<PopupMenuEntry> menu = {DataMenuEntry(kAssemblyExpand, "Expand")};
    // With Expand already in place the menu reads Expand, Setup Footprint Library, separator,
    // Import BOM, Export FATF, separator, BOM Report, Fiducial Report.
    for (std::size_t k = 0; k < std::size(kAssemblyCommands); ++k) {
        // Separators before Import BOM and before BOM Report.
        if (k == 1 || k == 3)
            menu.push_back(PopupMenuEntry::Separator());
        const tagASSEMBLYCOMMAND& c = kAssemblyCommands[k];
        menu.push_back(DataMenuEntry(c.menu, c.text, false, host && host->HasCommand(c.run)));
    }
    return PopupAndRun(std::move(menu), tree, hit.item);
}

// Expand is dealt with first; other numbers are looked up in the table, and one that is not there
// does nothing. HasCommand is asked again here, so a command the host no longer offers is not run.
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

// Sorts the layer's live flashes into the two lists by the mark held in their part id; a flash
// with another part id is left out. The lists are added to, not cleared, so callers pass in empty
// ones.
void CollectFiducialFlashes(CLayer& layer, std::vector<CDbItem*>& board, std::vector<CDbItem*>& part)
{
    // Inserts before the first entry whose name compares greater, which keeps the list in natural
    // order as it grows. Flashes with equal names, such as several unnamed ones, stay in slot
    // order.
    const auto insert = [](std::vector<CDbItem*>& list, CDbItem* flash) {
        const std::string name = FiducialName(*flash);
        auto at = std::find_if(list.begin(), list.end(),
                               [&](CDbItem* other) { return CompareNatural(FiducialName(*other), name) > 0; });
        list.insert(at, flash);
    };
    for (int64_t i = 0, n = layer.GetSlotCount(); i < n; ++i) {
        CItemSlot* slot = layer.GetSlot(i);
        // The type test has to come before the cast to CDbFlash below, since a slot can hold other
        // kinds of item.
        if (!slot || !slot->HasLiveItem() || slot->item->GetType() != ITEM_FLASH)
            continue;
        const int mark = static_cast<CDbFlash*>(slot->item)->GetPartId();
        if (mark == kBoardFiducialMark)
            insert(board, slot->item);
        else if (mark == kPartFiducialMark)
            insert(part, slot->item);
    }
}

// Rebuilds the whole branch. With full false it sets the heading and at most a placeholder child;
// OnItemExpanding calls it again with full true to create the real items. Handlers of the old
// items are replaced, so a handler that calls this must not use its own members afterwards.
TreeItem CNavDataTree::LoadFiducials(bool full)
{
    BuildDataTreeRoots();
    TreeItem root = PrepareRoot(kRootFiducials, new CFiducialEventHandler(*this, 0, 0));
    CLayerTable* table = Design();
    if (table) {
        // The program's list follows the branch; fiducials lit before stay lit.
        std::vector<int32_t> lit;
        // Unique ids are carried over the rebuild instead of record pointers, so restoring the
        // highlight does not depend on the old records surviving it.
        for (const CFiducial* f : FiducialRecords())
            if (f->shown)
                lit.push_back(f->uid);
        RebuildFiducialList(*table);
        // Lit again only where its layer is shown: a reload turns no layer on.
        for (CFiducial* f : FiducialRecords())
            if (const CLayer* side = f->top ? table->GetTopLayer() : table->GetBottomLayer();
                side && side->Visibility != 0 && std::find(lit.begin(), lit.end(), f->uid) != lit.end())
                ShowFiducial(*table, *f, false);
    }
    // [kind][side]: board, part; top, bottom.
    std::vector<CDbItem*> lists[2][2];
    // Without a design both sides are null, the four lists stay empty and the heading reads
    // "Fiducials (0)".
    CLayer* sides[2] = {table ? table->GetTopLayer() : nullptr, table ? table->GetBottomLayer() : nullptr};
    for (int side = 0; side < 2; ++side)
        if (sides[side])
            CollectFiducialFlashes(*sides[side], lists[0][side], lists[1][side]);
    // The heading counts all four lists: 2 board and 3 part fiducials on top plus 1 part fiducial
    // on the bottom give "Fiducials (6)".
    std::size_t count = 0;
    for (auto& kind : lists)
        for (auto& side : kind)
            count += side.size();
    char text[64];
    std::snprintf(text, sizeof text, "Fiducials (%zu)", count);
    m_tree.SetTextOf(root, text);
    if (!full) {
        // The placeholder gives the branch something to expand. It is left out at a count of 0, so
        // an empty branch has no child.
        if (count > 0)
            Add(root, kPlaceholderText, kDataImageFiducials, nullptr);
        return root;
    }
    for (int kind = 0; kind < 2; ++kind) {
        // Node kinds run 1 Board, 2 its Top, 3 its Bottom, 4 Part, 5 its Top, 6 its Bottom. Part
        // and Bottom give 4 + 1 + 1 = 6. SetFlashes and kSetDeleteQuestions rely on this
        // numbering.
        const int base = kind == 0 ? 1 : 4;
        TreeItem group = Add(root, kind == 0 ? "Board" : "Part", kDataImageRow, new CFiducialEventHandler(*this, base, 0));
        for (int side = 0; side < 2; ++side) {
            TreeItem sideItem = Add(group, side == 0 ? "Top" : "Bottom", kDataImageRow,
                                    new CFiducialEventHandler(*this, base + 1 + side, 0));
            // Widened to 64 bits before the shift below. The object value holds the layer id in
            // its upper half and the flash's unique id in its lower half: layer 5 with id 12
            // becomes 0x50000000C. GetFlash takes it apart again.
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

// Looks the flash up by id on each call, so the handler keeps no pointer that a deletion could
// leave dangling. The result is null for a heading, a vanished layer or a vanished flash.
CDbItem* CFiducialEventHandler::GetFlash() const
{
    CLayerTable* table = Owner().Design();
    CLayer* layer = table && NodeKind() == 7 ? table->FindLayerById(static_cast<uint32_t>(Object() >> 32)) : nullptr;
    const uint32_t uid = static_cast<uint32_t>(Object());
    // With no layer the count is 0 and the loop is skipped. The first live item with the id
    // decides: if it is not a flash the answer is null, which lets callers cast the result to
    // CDbFlash.
    for (int64_t i = 0, n = layer ? layer->GetSlotCount() : 0; i < n; ++i)
        if (CItemSlot* slot = layer->GetSlot(i); slot && slot->HasLiveItem() && slot->item->GetUniqueId() == uid)
            return slot->item->GetType() == ITEM_FLASH ? slot->item : nullptr;
    return nullptr;
}

int CFiducialEventHandler::OnItemExpanding(const TreeViewRecord& record, INavTree& tree)
{
    // The real items are created on expansion; the callback reports success when LoadFiducials
    // returns a root item.
    return TreeRules::ExpandLazyBranch(record, tree, NodeKind(),
                                       [this] { return Owner().LoadFiducials(true) != nullptr; });
}

// Flash items answer 0, which lets the edit started by Rename go ahead; headings answer 1.
int CFiducialEventHandler::OnBeginLabelEdit(const TreeLabelRecord&, INavTree&) { return NodeKind() == 7 ? 0 : 1; }

// Returns 1 once the new name is stored and 0 when nothing was changed, which covers an edit that
// ended without text.
int CFiducialEventHandler::OnEndLabelEdit(const TreeLabelRecord& record, INavTree&)
{
    if (NodeKind() != 7 || !record.text)
        return 0;
    CDbItem* flash = GetFlash();
    // The mark is read again here, since the flash may have been deleted or lost its fiducial mark
    // after the edit began.
    const int mark = flash ? static_cast<CDbFlash*>(flash)->GetPartId() : 0;
    if (!flash || (mark != kBoardFiducialMark && mark != kPartFiducialMark))
        return 0;
    // Written under the same key and as the same string kind that FiducialName reads. A flash may
    // have no property list yet, hence EnsurePropertyList instead of GetPropertyList.
    flash->EnsurePropertyList()->SetString(StringId("Fiducial"), StringId(*record.text));
    GetDesignEnv().Modified = 1;
    return 1;
}

// The lit fiducials are the shown records of the program's fiducial list, which the fiducial
// pick and the report share.
bool IsFiducialHighlighted(const CDbItem& flash)
{
    // Converted to int32_t so that it is compared in the same type as the record's uid. A flash
    // without a record counts as not lit.
    const auto uid = static_cast<int32_t>(const_cast<CDbItem&>(flash).GetUniqueId());
    for (const CFiducial* f : FiducialRecords())
        if (f->uid == uid)
            return f->shown;
    return false;
}

// Null entries and items that are not flashes are skipped. The view is redrawn once, after the
// whole set has been handled.
void SetFiducialsHighlighted(const std::vector<CDbItem*>& flashes, bool on)
{
    CLayerTable* table = GetLayerTable();
    if (!table)
        return;
    for (CDbItem* item : flashes) {
        if (!item || item->GetType() != ITEM_FLASH)
            continue;
        // A flash that has no record yet gets one, so it can be lit without first reloading the
        // branch.
        CFiducial* record = FindOrAddFiducial(*table, *static_cast<CDbFlash*>(item));
        if (on)
            ShowFiducial(*table, *record, false);
        else
            HideFiducial(*record, false);
    }
    RedrawView(false);
}

namespace {

// The numbers overlap on purpose: 40000 is Expand on the root but Highlight on other items, so a
// command means something only together with the node kind. 40001 also starts the reference
// designator pop-up, whose result is read on the spot and does not pass through RunMenuCommand.
enum : int {
    kFidExpand = 40000,
    kFidRootHighlight = 40001,
    kFidDeleteAll = 40002,
    kFidIdentify = 33257,
    kFidReport = 33258,
    kFidSetHighlight = 40000,
    kFidSetDelete = 40001,
    kFidHighlight = 40000,
    kFidChangeRefDes = 40001,
    kFidRename = 40002,
    kFidDelete = 40003,
    kFidRefDesFirst = 40001,  // the second pop-up of Change Reference Designator
};
constexpr int kFidIdentifyCommand = 3154, kFidReportCommand = 3155;

// A null flash reads as mark 0, so this relies on neither fiducial mark being 0. A non-null
// argument must really be a CDbFlash; GetFlash sees to that.
bool IsFiducialMark(const CDbItem* flash)
{
    const int mark = flash ? static_cast<const CDbFlash*>(flash)->GetPartId() : 0;
    return mark == kBoardFiducialMark || mark == kPartFiducialMark;
}

bool AllLit(const std::vector<CDbItem*>& flashes)
{
    // all_of is true for an empty range, so without the first test an empty group would show
    // Highlight as ticked.
    return !flashes.empty() &&
        std::all_of(flashes.begin(), flashes.end(), [](const CDbItem* f) { return IsFiducialHighlighted(*f); });
}

// A partly lit set is lit completely first: with 3 of 4 lit, the first call lights all 4 and the
// next one turns all 4 off.
void ToggleFiducials(const std::vector<CDbItem*>& flashes)
{
    if (!flashes.empty())
        SetFiducialsHighlighted(flashes, !AllLit(flashes));
}

// The flashes deleted as one undo step; their highlight goes with them.
void DeleteFiducials(const std::vector<CDbItem*>& flashes)
{
    // Leaving here keeps an empty undo step from being recorded and the design from being marked
    // as modified.
    if (flashes.empty())
        return;
    // Must come before the deletion, because the highlight records are found through the flashes
    // themselves.
    SetFiducialsHighlighted(flashes, false);
    UndoRecorder().BeginUndoFrame();
    for (CDbItem* flash : flashes)
        if (CLayer* layer = flash->GetLayer())
            layer->DeleteItem(flash, true, false, true);
    UndoRecorder().EndUndoFrame("Delete Fiducials");
    GetDesignEnv().Modified = 1;
}

// Indexed by node kind 0 to 6, so the order has to follow the numbering that LoadFiducials gives
// its items.
const char* const kSetDeleteQuestions[] = {
    "Delete all fiducials?",
    "Delete all board fiducials?",
    "Delete all board fiducials on the top layer?",
    "Delete all board fiducials on the bottom layer?",
    "Delete all part fiducials?",
    "Delete all part fiducials on the top layer?",
    "Delete all part fiducials on the bottom layer?",
};

}  // namespace

// The fiducials an item stands for: its own flash for kind 7, otherwise those of its group. They
// are collected from the layers on each call, so menu, double-click and commands work on the
// present design and not on what the tree shows.
std::vector<CDbItem*> CFiducialEventHandler::SetFlashes() const
{
    std::vector<CDbItem*> out;
    if (NodeKind() == 7) {
        if (CDbItem* flash = GetFlash(); IsFiducialMark(flash))
            out.push_back(flash);
        return out;
    }
    CLayerTable* table = Owner().Design();
    if (!table)
        return out;
    // Kinds: 0 all, 1-3 board (both, top, bottom), 4-6 part.
    const int kind = NodeKind();
    const bool boards = kind <= 3, parts = kind == 0 || kind >= 4;
    // Kind 5 gives (5 - 1) % 3 = 1, part fiducials on top; kind 3 gives 2, the bottom; kinds 1 and
    // 4 give 0, both sides. Kind 0 is taken out first because -1 % 3 is -1 in C++.
    const int side = kind == 0 ? 0 : (kind - 1) % 3;  // 0 both, 1 top, 2 bottom
    CLayer* layers[2] = {table->GetTopLayer(), table->GetBottomLayer()};
    for (int s = 0; s < 2; ++s) {
        if (!layers[s] || (side == 1 && s != 0) || (side == 2 && s != 1))
            continue;
        std::vector<CDbItem*> board, part;
        CollectFiducialFlashes(*layers[s], board, part);
        if (boards)
            out.insert(out.end(), board.begin(), board.end());
        if (parts)
            out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// Does the same as the Highlight entry, for a single fiducial as well as for a heading's whole
// group.
int CFiducialEventHandler::OnDblClick(const TreeHit&, INavTree&)
{
    ToggleFiducials(SetFlashes());
    return 1;
}

int CFiducialEventHandler::OnContextMenu(const TreeHit& hit, INavTree& tree)
{
    const std::vector<CDbItem*> flashes = SetFlashes();
    std::vector<PopupMenuEntry> menu;
    if (NodeKind() == 0) {
        IAnalysisTreeHost* host = Owner().Host();
        menu = {DataMenuEntry(kFidExpand, "Expand"), DataMenuEntry(kFidRootHighlight, "Highlight", AllLit(flashes)),
                DataMenuEntry(kFidDeleteAll, "Delete All..."), PopupMenuEntry::Separator(),
                DataMenuEntry(kFidIdentify, "Identify", false, host && host->HasCommand(kFidIdentifyCommand)),
                DataMenuEntry(kFidReport, "Report...", false, host && host->HasCommand(kFidReportCommand))};
    } else if (NodeKind() < 7) {
        menu = {DataMenuEntry(kFidSetHighlight, "Highlight", AllLit(flashes)), DataMenuEntry(kFidSetDelete, "Delete...")};
    } else {
        if (flashes.empty())
            return 0;  // no longer a fiducial: no menu
        // front() is valid because of the test above, and for kind 7 the list holds a single
        // flash. A board fiducial takes a free name, while a part fiducial is given the reference
        // designator of an existing part.
        const bool part = static_cast<CDbFlash*>(flashes.front())->GetPartId() == kPartFiducialMark;
        menu = {DataMenuEntry(kFidHighlight, "Highlight", AllLit(flashes)),
                part ? DataMenuEntry(kFidChangeRefDes, "Change Reference Designator...")
                     : DataMenuEntry(kFidRename, "Rename..."),
                DataMenuEntry(kFidDelete, "Delete...")};
    }
    return PopupAndRun(std::move(menu), tree, hit.item);
}

void CFiducialEventHandler::RunMenuCommand(int command, INavTree& tree, TreeItem item)
{
    // Taken into a local because it is still needed for the reload at the end, when members can no
    // longer be read.
    CNavDataTree& owner = Owner();
    // Collected before any question is asked, so the deletion covers the set as it stood when the
    // command was chosen.
    const std::vector<CDbItem*> flashes = SetFlashes();
    const int kind = NodeKind();
    bool reload = false;
    if (kind == 0) {
        IAnalysisTreeHost* host = owner.Host();
        switch (command) {
        case kFidExpand:
            owner.ExpandBranch(item);
            return;
        case kFidRootHighlight:
            ToggleFiducials(flashes);
            return;
        case kFidDeleteAll:
            if (ShowMessage(MsgYesNo | MsgIconQuestion, "Confirm", kSetDeleteQuestions[0]) != IdYes)
                return;
            DeleteFiducials(flashes);
            reload = true;
            break;
        case kFidIdentify:
        case kFidReport: {
            const int run = command == kFidIdentify ? kFidIdentifyCommand : kFidReportCommand;
            if (host && host->HasCommand(run))
                host->RunCommand(run);
            return;
        }
        default:
            return;
        }
    } else if (kind < 7) {
        if (command == kFidSetHighlight) {
            ToggleFiducials(flashes);
            return;
        }
        if (command != kFidSetDelete ||
            ShowMessage(MsgYesNo | MsgIconQuestion, "Confirm", kSetDeleteQuestions[kind]) != IdYes)
            return;
        DeleteFiducials(flashes);
        reload = true;
    } else {
        if (flashes.empty())
            return;
        CDbItem* flash = flashes.front();
        switch (command) {
        case kFidHighlight:
            ToggleFiducials(flashes);
            return;
        case kFidRename:
            tree.StartLabelEdit(item);
            return;
        case kFidChangeRefDes: {
            CLayerTable* table = owner.Design();
            const CLayer* layer = flash->GetLayer();
            if (!table || !layer)
                return;
            // A flash on a layer other than the top one is treated as being on the bottom, and
            // just the parts of that side are offered.
            const bool top = layer == table->GetTopLayer();
            std::vector<std::string> names;
            for (const CPartBlock* part : table->GetPartBlocks())
                if (part && part->Top == top && !part->GetRefDes().empty())
                    names.push_back(part->GetRefDes());
            std::sort(names.begin(), names.end(),
                      [](const std::string& a, const std::string& b) { return CompareNatural(a, b) < 0; });
            const std::string current = FiducialName(*flash);
            PopupMenuRequest request;
            for (std::size_t i = 0; i < names.size(); ++i)
                request.entries.push_back(DataMenuEntry(kFidRefDesFirst + static_cast<int>(i), names[i], names[i] == current));
            // The result becomes an index into names: 40003 gives 2, the third name. A value below
            // 40001 turns negative and is dropped by the next test, as is picking the name already
            // set, which leaves the design unmodified.
            const int chosen = UiPort().PopupMenu(request) - kFidRefDesFirst;
            if (chosen < 0 || chosen >= static_cast<int>(names.size()) || names[static_cast<size_t>(chosen)] == current)
                return;
            flash->EnsurePropertyList()->SetString(StringId("Fiducial"), StringId(names[static_cast<size_t>(chosen)]));
            GetDesignEnv().Modified = 1;
            // Updates this label without a reload, so the handler stays in place; the sorted
            // position is worked out again at the next LoadFiducials.
            tree.SetTextOf(item, names[static_cast<size_t>(chosen)]);
            return;
        }
        case kFidDelete:
            DeleteFiducials(flashes);
            reload = true;
            break;
        default:
            return;
        }
    }
    // The reload replaces this handler: nothing of it is touched afterwards.
    if (reload) {
        owner.LoadFiducials(true);
        RedrawView(false);
    }
}
