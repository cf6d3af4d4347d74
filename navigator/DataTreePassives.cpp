// The Embedded Passives branch's item operations: marking flashes as embedded passives, bringing
// one into view, its menus, and editing a layer's value and a passive's designator.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "analysis/passives/PassiveHighlights.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/PassiveLinks.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/UndoRecorder.h"
#include "model/UserProp.h"
#include "navigator/AnalysisTree.h"
#include "navigator/DataTree.h"
#include "platform/UiPort.h"
#include "view/ItemQuery.h"
#include "view/ZoomPan.h"

namespace {
// 0.05 inch around a flash zoomed to.
constexpr int kEpZoomMargin = 127000;

// The menus' entries.
enum : int {
    // Menu fills entries with these ids and RunMenuCommand acts on the same ids, so the two must
    // change together. RunMenuCommand looks at the node kind before the id, which is what lets one
    // number serve two kinds of node.
    kEpCmdExpand = 40000,
    kEpCmdMakeAllInvalid = 40001,
    kEpCmdMakeInvalid = 40002,
    kEpCmdDestroyAll = 40003,
    kEpCmdDestroy = 40004,
    kEpCmdHighlight = 40005,
    kEpCmdNoConductive = 40006,
    // With three copper layers the entries take 40007, 40008 and 40009, numbers that other kinds
    // use for zooming, the designator and marking. This works because the copper entries appear
    // just on kind 2 nodes, where every id except kEpCmdNoConductive is looked up as a copper
    // layer. A further command on that node therefore needs its own test before that lookup.
    kEpCmdFirstConductive = 40007,  // one per copper layer upward
    kEpCmdZoomTo = 40007,
    kEpCmdChangeRefDes = 40008,
    kEpCmdMarkAll = 40009,
    kEpCmdMark = 40010,
    kEpCmdConstruct = 40011,
    kEpCmdEtch = 40012,
    kEpCmdShowOhms = 40013,
    kEpCmdShowOutlines = 40014,
};
// The main-menu commands the entries run: Build and Etch Compensation.
constexpr int kEpRunBuild = 2673;
constexpr int kEpRunEtchCompensation = 2674;

// The kind of a single flash's node is its group's kind plus one. The menus, clicks and label
// edits rely on the same arithmetic, so no other kind may take the number right after a group.
bool IsLeafKind(int kind) { return kind == kEpValidGroup + 1 || kind == kEpInvalidGroup + 1 || kind == kEpPlainGroup + 1; }

// The flashes of the layer in store order.
std::vector<CDbItem*> FlashesOf(CLayer& layer)
{
    // The result is a list of its own, so callers can unlink items while looping over it without
    // walking the slots that are being changed. Empty slots and slots without a live item are
    // skipped.
    std::vector<CDbItem*> out;
    for (int64_t i = 0, n = layer.GetSlotCount(); i < n; ++i)
        if (CItemSlot* slot = layer.GetSlot(i); slot && slot->HasLiveItem() && slot->item->GetType() == ITEM_FLASH)
            out.push_back(slot->item);
    return out;
}

// The group a marked flash belongs to (0 for an unmarked one).
int MarkedGroupOf(CDbItem& flash)
{
    if (!flash.HasFlag(IF_EMBEDDED_PASSIVE))
        return 0;
    // The mark alone does not make a passive valid: its links must exist too. Removing the links
    // while the mark stays therefore moves a flash from the valid group to the invalid one.
    return PassiveLinksExist(&flash) ? kEpValidGroup : kEpInvalidGroup;
}

PassiveList ListOfGroup(int group)
{
    // Any kind other than the two marked groups falls through to NonPassive, so callers should
    // pass a group kind, not a leaf kind.
    return group == kEpValidGroup ? PassiveList::Valid
           : group == kEpInvalidGroup ? PassiveList::Invalid
                                      : PassiveList::NonPassive;
}

// The flash replaced by a copy that carries the mark (through the layer's update, with undo).
void MarkPassiveFlash(CLayer& layer, CDbItem& flash)
{
    // The flag is set on the clone and not on the stored flash, so the change goes through
    // UpdateItem, which can then record it for undo. The clone is freed when this function
    // returns. Callers open the undo frame, and should not count on the old flash pointer
    // afterwards.
    std::unique_ptr<CDbItem> copy(flash.Clone());
    copy->SetFlag(IF_EMBEDDED_PASSIVE);
    layer.UpdateItem(&flash, copy.get(), true, false, true);
}
}  // namespace

CLayer* CEPEventHandler::GetLayer() const
{
    // The layer is looked up by id on each call instead of being kept, so a deleted layer gives
    // null and not a stale pointer. An id of zero or below also gives null, as does a missing
    // table.
    CLayerTable* table = Owner().Design();
    CLayer* layer = table && Object() > 0 ? table->FindLayerById(static_cast<uint32_t>(Object())) : nullptr;
    // A layer that stopped being passive is gone for the branch.
    return layer && IsPassiveType(layer->Type) ? layer : nullptr;
}

// Finds the flash by walking the layer's slots for the unique id in Second(). The cost grows with
// the layer, but the answer stays right after an update has replaced the item. If the id belongs
// to an item that is not a flash, the result is null.
CDbItem* CEPEventHandler::GetFlash() const
{
    CLayer* layer = Second() > 0 ? GetLayer() : nullptr;
    if (!layer)
        return nullptr;
    for (int64_t i = 0, n = layer->GetSlotCount(); i < n; ++i)
        if (CItemSlot* slot = layer->GetSlot(i); slot && slot->HasLiveItem() && slot->item->GetUniqueId() == Second())
            return slot->item->GetType() == ITEM_FLASH ? slot->item : nullptr;
    return nullptr;
}

// Returns how many flashes were newly marked; those already marked are skipped and not counted.
// All the changes share one undo frame, so a single undo takes back the whole run.
int CEPEventHandler::MarkAllAsEmbeddedPassive()
{
    CLayer* layer = GetLayer();
    if (!layer)
        return 0;
    int marked = 0;
    UndoRecorder().BeginUndoFrame();
    // The slot count is read once, so slots added by the updates inside the loop are not visited.
    // Each slot is fetched afresh, which keeps the loop from using an item that an earlier update
    // replaced.
    for (int64_t i = 0, n = layer->GetSlotCount(); i < n; ++i) {
        CItemSlot* slot = layer->GetSlot(i);
        if (slot && slot->HasLiveItem() && slot->item->GetType() == ITEM_FLASH &&
            !slot->item->HasFlag(IF_EMBEDDED_PASSIVE)) {
            MarkPassiveFlash(*layer, *slot->item);
            ++marked;
        }
    }
    UndoRecorder().EndUndoFrame("Mark All As Embedded Passive");
    return marked;
}

CDbItem* CEPEventHandler::MarkAsEmbeddedPassive()
{
    CDbItem* flash = GetFlash();
    if (!flash)
        return nullptr;
    UndoRecorder().BeginUndoFrame();
    // GetLayer needs no check here, because GetFlash has just succeeded and it fails without a
    // layer.
    MarkPassiveFlash(*GetLayer(), *flash);
    UndoRecorder().EndUndoFrame("Mark As Embedded Passive");
    // The update may have put the changed item in the slot's place.
    return GetFlash();
}

bool CEPEventHandler::ZoomToItem()
{
    const CDbItem* flash = GetFlash();
    if (!flash)
        return false;
    TRct<int> r = flash->GetExtents();
    r.Inflate(kEpZoomMargin);
    ZoomToRect(r);
    return true;
}

// Looks at the mark alone, so invalid passives count as well as valid ones. Menu uses this to
// withhold the choice of copper layer once a layer holds marked flashes.
bool CEPEventHandler::HasEmbeddedPassives() const
{
    CLayer* layer = GetLayer();
    if (!layer)
        return false;
    for (CDbItem* flash : FlashesOf(*layer))
        if (flash->HasFlag(IF_EMBEDDED_PASSIVE))
            return true;
    return false;
}

bool CEPEventHandler::SetValue(const std::string& text)
{
    CLayer* layer = GetLayer();
    if (!layer)
        return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The first test refuses text that does not start with a number. The second is written as a
    // negated comparison so that NaN is refused along with negative values; a plain v < 0 would
    // let NaN through. Zero is accepted.
    if (end == text.c_str() || !(v >= 0))
        return false;
    layer->SetPassiveMatConst(v);
    return true;
}

bool CEPEventHandler::ChangeRefDes(const std::string& text)
{
    CLayer* layer = GetLayer();
    CDbItem* flash = GetFlash();
    if (!layer || !flash)
        return false;
    UndoRecorder().BeginUndoFrame();
    // Works on a clone for the same reason as marking does: the update needs the old and the new
    // state to make the change undoable. An empty text is stored as given, and OnEndLabelEdit
    // shows a placeholder for it.
    std::unique_ptr<CDbItem> copy(flash->Clone());
    copy->EnsurePropertyList()->SetString(StringId("EPRefDes"), StringId(text.c_str()));
    layer->UpdateItem(flash, copy.get(), true, false, true);
    UndoRecorder().EndUndoFrame("Change Reference Designator");
    return true;
}

// The number counts from 1 over the whole layer table, not over the copper layers, and 0 clears
// the choice. For example, 3 selects table index 2 and is refused if that layer is not copper.
// False means that nothing was changed.
bool CEPEventHandler::SetConductiveLayer(int number)
{
    CLayer* layer = GetLayer();
    CLayerTable* table = Owner().Design();
    if (!layer || !table)
        return false;
    if (number == 0) {
        layer->SetPassiveCondLayer(0);
        return true;
    }
    CLayer* copper = number >= 1 && number <= table->GetCount() ? table->GetLayer(number - 1) : nullptr;
    if (!copper || !copper->IsCopperLayer())
        return false;
    layer->SetPassiveCondLayerFrom(*copper);
    return true;
}

bool CEPEventHandler::MakeInvalid()
{
    CDbItem* flash = GetFlash();
    if (!flash)
        return false;
    UndoRecorder().BeginUndoFrame();
    // UnlinkPassive is the call behind "Make Invalid", while Destroy uses UnlinkPassiveItem. The
    // names are close, so take care not to swap them.
    UnlinkPassive(flash);
    UndoRecorder().EndUndoFrame("Remove Embedded Passive");
    return true;
}

bool CEPEventHandler::Destroy()
{
    CDbItem* flash = GetFlash();
    if (!flash)
        return false;
    UndoRecorder().BeginUndoFrame();
    UnlinkPassiveItem(flash);
    UndoRecorder().EndUndoFrame("Destroy Embedded Passive");
    return true;
}

// The node decides the layers and the argument decides the flashes. On the root node (kind 0) all
// passive layers are covered, elsewhere just the handler's own. Group 0 takes valid and invalid
// passives alike, while a group kind takes that group alone. Returns the number of passives
// handled.
int CEPEventHandler::DestroyAll(int group)
{
    CLayerTable* table = Owner().Design();
    if (!table)
        return 0;
    std::vector<CLayer*> layers;
    if (NodeKind() == 0) {
        for (int n = 0; n < table->GetCount(); ++n)
            if (CLayer* l = table->GetLayer(n); l && IsPassiveType(l->Type))
                layers.push_back(l);
    } else if (CLayer* l = GetLayer()) {
        layers.push_back(l);
    }
    int destroyed = 0;
    UndoRecorder().BeginUndoFrame();
    for (CLayer* l : layers)
        for (CDbItem* flash : FlashesOf(*l)) {
            const int g = MarkedGroupOf(*flash);
            // The test on g comes first because unmarked flashes have group 0, the same number
            // that means "both groups" in the argument. Without it, DestroyAll(0) would also
            // unlink plain flashes.
            if (g && (group == 0 || g == group)) {
                UnlinkPassiveItem(flash);
                ++destroyed;
            }
        }
    UndoRecorder().EndUndoFrame("Destroy Embedded Passives");
    return destroyed;
}

int CEPEventHandler::MakeAllInvalid()
{
    CLayer* layer = GetLayer();
    if (!layer)
        return 0;
    int made = 0;
    UndoRecorder().BeginUndoFrame();
    for (CDbItem* flash : FlashesOf(*layer))
        if (MarkedGroupOf(*flash) == kEpValidGroup) {
            UnlinkPassive(flash);
            ++made;
        }
    UndoRecorder().EndUndoFrame("Remove Embedded Passives");
    return made;
}

int CEPEventHandler::OnClick(const TreeHit&, INavTree&)
{
    if (!IsLeafKind(NodeKind()))
        return 0;
    // The click counts as handled even when the flash can no longer be found and no zoom takes
    // place.
    ZoomToItem();
    return 1;
}

int CEPEventHandler::OnDblClick(const TreeHit& hit, INavTree& tree)
{
    // Plain flashes are left out because OnBeginLabelEdit refuses to edit their labels.
    if (NodeKind() != kEpValidGroup + 1 && NodeKind() != kEpInvalidGroup + 1)
        return 0;
    tree.StartLabelEdit(hit.item);
    return 1;
}

int CEPEventHandler::OnBeginLabelEdit(const TreeLabelRecord&, INavTree&)
{
    const int kind = NodeKind();
    // Zero lets the edit start and 1 stops it. The kinds let through must match those that
    // OnEndLabelEdit can store: the value node (3) and the marked flashes.
    return kind == 3 || kind == kEpValidGroup + 1 || kind == kEpInvalidGroup + 1 ? 0 : 1;
}

int CEPEventHandler::OnEndLabelEdit(const TreeLabelRecord& record, INavTree& tree)
{
    // No text means there is nothing to store, as when an edit is cancelled. An empty string is
    // different and goes on to the checks below.
    if (!record.text)
        return 0;
    CLayer* layer = GetLayer();
    if (!layer)
        return 0;
    if (NodeKind() == 3) {
        if (!SetValue(*record.text)) {
            // Refused: the current value shows again.
            char text[64];
            std::snprintf(text, sizeof text, "%.3lf", layer->HasPassiveInfo() ? layer->GetPassiveInfo()->EPMatConst : 0.0);
            tree.SetTextOf(record.item, text);
            return 0;
        }
        // Reloading the layer's branch can delete this handler, so nothing after this call may
        // touch its members; the constant return is fine.
        Owner().LoadEmbeddedPassiveLayer(*layer);
        return 1;
    }
    if (NodeKind() == kEpValidGroup + 1 || NodeKind() == kEpInvalidGroup + 1) {
        if (!ChangeRefDes(*record.text))
            return 0;
        tree.SetTextOf(record.item, record.text->empty() ? std::string("???") : *record.text);
        return 1;
    }
    return 0;
}

int CEPEventHandler::OnSelChanged(const TreeViewRecord&, INavTree&)
{
    PropertiesBar().Clear(false);
    return 0;
}

std::vector<PopupMenuEntry> CEPEventHandler::Menu() const
{
    std::vector<PopupMenuEntry> menu;
    CLayerTable* table = Owner().Design();
    CLayer* layer = GetLayer();
    if (!table)
        return menu;
    switch (NodeKind()) {
    case 0:
        menu.push_back(DataMenuEntry(kEpCmdExpand, "Expand"));
        // The check mark means that no layer hides its symbols. One hidden layer clears it, and
        // choosing the entry then shows the symbols on all of them.
        menu.push_back(DataMenuEntry(kEpCmdShowOhms, "Show Ohms Symbols", !table->AnyPassiveMarkHidden()));
        menu.push_back(DataMenuEntry(kEpCmdShowOutlines, "Show Outlines", !table->AnyPassiveOutlineHidden()));
        menu.push_back(DataMenuEntry(kEpCmdDestroyAll, "Destroy All"));
        break;
    case 1: {
        // A layer without passive info counts as showing both symbols and outlines, hence the
        // checks on a null info. For kinds other than 0 the layer is used directly, which relies
        // on OnContextMenu having found it first.
        const tagPASSIVEINFO* info = layer->HasPassiveInfo() ? layer->GetPassiveInfo() : nullptr;
        menu.push_back(DataMenuEntry(kEpCmdShowOhms, "Show Ohms Symbols", !info || info->EPShowMark));
        menu.push_back(DataMenuEntry(kEpCmdShowOutlines, "Show Outlines", !info || info->EPShowOutline));
        menu.push_back(DataMenuEntry(kEpCmdDestroyAll, "Destroy All"));
        break;
    }
    case 2: {
        // With marked flashes present the menu stays empty, so the copper layer cannot be changed
        // from here under existing passives.
        if (HasEmbeddedPassives())
            break;
        const uint32_t current = layer->HasPassiveInfo() ? layer->GetPassiveInfo()->EPCondLyr : 0;
        menu.push_back(DataMenuEntry(kEpCmdNoConductive, "None", current == 0));
        // The id moves on just for copper layers, while the label shows the table position. If
        // table layers 1 and 3 are copper and 2 is not, the entries are 40007 "1: ..." and 40008
        // "3: ...". RunMenuCommand repeats this count, so both loops must skip the same layers.
        for (int n = 0, id = kEpCmdFirstConductive; n < table->GetCount(); ++n) {
            CLayer* l = table->GetLayer(n);
            if (!l || !l->IsCopperLayer())
                continue;
            menu.push_back(
                DataMenuEntry(id++, std::to_string(n + 1) + ": " + l->GetName(), current && l->ID == current));
        }
        break;
    }
    case kEpValidGroup:
        if (!HasEmbeddedPassives())
            break;
        menu.push_back(DataMenuEntry(kEpCmdHighlight, "Highlight", IsPassivesHighlighted(*layer, PassiveList::Valid)));
        menu.push_back(DataMenuEntry(kEpCmdMakeAllInvalid, "Make All Invalid"));
        menu.push_back(DataMenuEntry(kEpCmdDestroyAll, "Destroy All"));
        break;
    case kEpValidGroup + 1:
        if (!HasEmbeddedPassives())
            break;
        menu.push_back(DataMenuEntry(kEpCmdZoomTo, "Zoom to"));
        menu.push_back(DataMenuEntry(kEpCmdChangeRefDes, "Change Reference Designator..."));
        if (layer->Type == LT_PASSIVE_SUB)
            menu.push_back(DataMenuEntry(kEpCmdEtch, "Etch Compensate"));
        menu.push_back(DataMenuEntry(kEpCmdMakeInvalid, "Make Invalid"));
        menu.push_back(DataMenuEntry(kEpCmdDestroy, "Destroy"));
        break;
    case kEpInvalidGroup:
        menu.push_back(
            DataMenuEntry(kEpCmdHighlight, "Highlight", IsPassivesHighlighted(*layer, PassiveList::Invalid)));
        menu.push_back(DataMenuEntry(kEpCmdDestroyAll, "Destroy All"));
        break;
    case kEpInvalidGroup + 1:
        menu.push_back(DataMenuEntry(kEpCmdZoomTo, "Zoom to"));
        menu.push_back(DataMenuEntry(kEpCmdConstruct, "Construct Embedded Passive"));
        menu.push_back(DataMenuEntry(kEpCmdDestroy, "Destroy"));
        break;
    case kEpPlainGroup:
        menu.push_back(
            DataMenuEntry(kEpCmdHighlight, "Highlight", IsPassivesHighlighted(*layer, PassiveList::NonPassive)));
        menu.push_back(DataMenuEntry(kEpCmdMarkAll, "Mark all as Embedded Passive"));
        break;
    case kEpPlainGroup + 1:
        menu.push_back(DataMenuEntry(kEpCmdZoomTo, "Zoom to"));
        menu.push_back(DataMenuEntry(kEpCmdMark, "Mark as Resistor"));
        menu.push_back(DataMenuEntry(kEpCmdConstruct, "Construct Embedded Passive"));
        break;
    default:
        break;
    }
    return menu;
}

int CEPEventHandler::OnContextMenu(const TreeHit& hit, INavTree& tree)
{
    // The root node stands for the whole branch and has no layer to lose, so it is exempt from
    // this check.
    if (NodeKind() != 0 && !GetLayer()) {
        // The layer went meanwhile: the branch is built again instead.
        Owner().LoadEmbeddedPassives();
        return 0;
    }
    return PopupAndRun(Menu(), tree, hit.item);
}

void CEPEventHandler::RunMenuCommand(int command, INavTree& tree, TreeItem item)
{
    CNavDataTree& owner = Owner();
    CLayerTable* table = owner.Design();
    if (!table)
        return;
    const int kind = NodeKind();
    // Copies of what the handler holds: a reload below deletes this handler.
    const uint32_t layerId = static_cast<uint32_t>(Object());
    const int64_t flashId = Second();
    // The lambdas capture the copied ids and the owner, not this, so they do not depend on the
    // handler's lifetime. The layer is looked up again by id, and nothing happens if it is gone.
    auto reloadLayer = [&owner, table, layerId] {
        if (CLayer* l = table->FindLayerById(layerId))
            owner.LoadEmbeddedPassiveLayer(*l);
    };
    // A single flash moved to the group it now belongs in.
    auto refreshFlash = [&owner, table, layerId, flashId] {
        CLayer* l = table->FindLayerById(layerId);
        if (!l)
            return;
        // The flash is searched for by id because marking or another command may have replaced the
        // item, leaving an earlier pointer out of date.
        for (CDbItem* flash : FlashesOf(*l))
            if (flash->GetUniqueId() == flashId) {
                owner.UpdateEmbeddedPassive(*l, *flash);
                return;
            }
    };
    CLayer* layer = GetLayer();
    if (kind == 0) {
        if (command == kEpCmdExpand) {
            owner.ExpandBranch(item);
        } else if (command == kEpCmdShowOhms || command == kEpCmdShowOutlines) {
            // The new state is settled before the loop below touches any layer's info. If a single
            // layer is hidden, everything is switched on; if none is, everything is switched off.
            const bool on = command == kEpCmdShowOhms ? table->AnyPassiveMarkHidden() : table->AnyPassiveOutlineHidden();
            for (int n = 0; n < table->GetCount(); ++n)
                if (CLayer* l = table->GetLayer(n); l && IsPassiveType(l->Type))
                    l->GetPassiveInfo();  // every passive layer takes the switch
            if (command == kEpCmdShowOhms)
                table->SetPassiveShowMarkAll(on ? 1 : 0);
            else
                table->SetPassiveShowOutlineAll(on ? 1 : 0);
            RedrawView(false);
        } else if (command == kEpCmdDestroyAll) {
            DestroyAll(0);
            owner.LoadEmbeddedPassives();
            RedrawView(false);
        }
        return;
    }
    if (!layer)
        return;
    switch (kind) {
    case 1:
        if (command == kEpCmdShowOhms || command == kEpCmdShowOutlines) {
            tagPASSIVEINFO* info = layer->GetPassiveInfo();
            uint8_t& flag = command == kEpCmdShowOhms ? info->EPShowMark : info->EPShowOutline;
            // Unlike the root node's entry, this flips the one layer's own flag and leaves other
            // layers alone.
            flag = flag ? 0 : 1;
            RedrawView(false);
        } else if (command == kEpCmdDestroyAll) {
            DestroyAll(0);
            reloadLayer();
            RedrawView(false);
        }
        return;
    case 2:
        if (command == kEpCmdNoConductive) {
            SetConductiveLayer(0);
        } else {
            // The entry's layer: the copper layers counted in table order.
            int id = kEpCmdFirstConductive;
            for (int n = 0; n < table->GetCount(); ++n) {
                CLayer* l = table->GetLayer(n);
                if (!l || !l->IsCopperLayer())
                    continue;
                // Counts the ids up again as Menu did. With copper at table positions 1 and 3,
                // command 40008 matches on the second copper layer, where n is 2, and
                // SetConductiveLayer receives 3.
                if (id++ == command) {
                    SetConductiveLayer(n + 1);
                    break;
                }
            }
        }
        reloadLayer();
        return;
    case kEpValidGroup:
    case kEpInvalidGroup:
    case kEpPlainGroup:
        if (command == kEpCmdHighlight) {
            const PassiveList list = ListOfGroup(kind);
            if (IsPassivesHighlighted(*layer, list))
                RemovePassivesHighlight(*layer, list);
            else
                HighlightPassives(*layer, list);
            // Highlighting changes no group membership, so it leaves before the reload that the
            // other group commands need.
            return;
        }
        if (command == kEpCmdMakeAllInvalid)
            MakeAllInvalid();
        else if (command == kEpCmdDestroyAll)
            DestroyAll(kind);
        else if (command == kEpCmdMarkAll)
            MarkAllAsEmbeddedPassive();
        else
            return;
        reloadLayer();
        RedrawView(false);
        return;
    default:
        break;
    }
    // A single passive or flash.
    IAnalysisTreeHost* host = owner.Host();
    switch (command) {
    case kEpCmdZoomTo:
        ZoomToItem();
        return;
    case kEpCmdChangeRefDes:
        tree.StartLabelEdit(item);
        return;
    case kEpCmdEtch:
        if (layer->Type == LT_PASSIVE_SUB && host) {
            host->RunCommand(kEpRunEtchCompensation);
            // The command may have changed the flash, so its place in the tree is worked out again
            // afterwards.
            refreshFlash();
        }
        return;
    case kEpCmdConstruct:
        // The flash is brought into view before Build is run, and this happens even when there is
        // no host to run it.
        ZoomToItem();
        if (host)
            host->RunCommand(kEpRunBuild);
        return;
    case kEpCmdMakeInvalid:
        if (MakeInvalid())
            refreshFlash();
        break;
    case kEpCmdDestroy:
        if (Destroy())
            refreshFlash();
        break;
    case kEpCmdMark:
        if (MarkAsEmbeddedPassive())
            refreshFlash();
        break;
    default:
        return;
    }
    // Reached by the three commands that change a passive's state, whether or not they succeeded.
    // The others return earlier and skip this redraw.
    RedrawView(false);
}
