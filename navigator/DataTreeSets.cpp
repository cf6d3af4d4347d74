// The Composites and Layer Sets branches' items: new sets, layers dropped into them, members'
// polarity, removal, renaming, and the members' visibility.
#include <algorithm>
#include <cctype>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/ServicePorts.h"
#include "core/StringTable.h"
#include "fab/DePolarize.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "navigator/AnalysisTree.h"
#include "navigator/DataTree.h"
#include "platform/UiPort.h"
#include "view/ViewHost.h"
#include "view/ZoomPan.h"

namespace {
// Each item numbers its own entries upward from kSetCmdFirst, so a number has a meaning only
// together with NodeKind(): 40001 is Add Composite on the root, Visible on a composite and Dark on
// a member. kSetCmdConvert lies below that range and is tested by itself. kSetRunStackup is no
// menu entry but the command passed on to the host.
enum : int { kSetCmdFirst = 40000, kSetCmdConvert = 33156, kSetRunStackup = 2245 };

// The layer a dragged Layers item stands for, or -1.
int DraggedLayer(const INavTree& tree, TreeItem dragged)
{
    // The cast gives null for a missing handler or one of another class, so such drags end as -1
    // like any item outside the Layers branch.
    const auto* h = dynamic_cast<const CDataEventHandler*>(tree.HandlerOf(dragged));
    return h && h->Kind() == kHandlerLayers && h->NodeKind() >= 1 ? static_cast<int>(h->Object()) : -1;
}

// Null without a design as well as without a set list, so callers test the result before using it.
CLayerSetList* SetsOf(const CNavDataTree& owner)
{
    CLayerTable* table = owner.Design();
    return table ? table->GetLayerSets() : nullptr;
}

}  // namespace

// --- composites

bool CCompEventHandler::CanDrop(TreeItem dragged, INavTree& target)
{
    // Only the kinds of the two items are judged here. Whether the layer is free and the set is a
    // composite is left to OnDrop, so a drop accepted here may still change nothing.
    return (NodeKind() == 1 || NodeKind() == 2) && DraggedLayer(target, dragged) >= 0;
}

// Everything is looked up and checked before the first change, so a refused drop leaves both the
// layer and the set as they were.
void CCompEventHandler::OnDrop(TreeItem dragged, INavTree& target)
{
    CNavDataTree& owner = Owner();
    CLayerTable* table = owner.Design();
    CLayerSetList* sets = SetsOf(owner);
    const int n = DraggedLayer(target, dragged);
    // The -1 for a foreign item is caught here and never reaches GetLayer.
    CLayer* layer = table && n >= 0 ? table->GetLayer(n) : nullptr;
    // The composite is this item's, or a member's parent composite.
    int64_t id = Object();
    // A member's Object() is its layer number, not the composite's id. No tree item for the target
    // is passed in, so the branch is searched two levels deep for the item whose handler is this
    // one, and the id is taken from its parent.
    if (NodeKind() == 2) {
        TreeItem self = nullptr;
        for (TreeItem r = target.FirstChildOf(owner.RootItem(CNavDataTree::kRootComposites)); r && !self;
             r = target.NextSiblingOf(r))
            for (TreeItem c = target.FirstChildOf(r); c; c = target.NextSiblingOf(c))
                if (target.HandlerOf(c) == this)
                    self = c;
        const auto* parent = self ? dynamic_cast<const CDataEventHandler*>(target.HandlerOf(target.ParentOf(self))) : nullptr;
        if (!parent)
            return;
        id = parent->Object();
    }
    CLayerSet* set = sets ? sets->FindById(static_cast<uint32_t>(id)) : nullptr;
    if (!layer || !set || set->kind != LSK_COMPOSITE)
        return;
    // Key is -1 while a layer is in no composite, and a layer can be in one at most. With layer 4
    // dropped on composite 2, Key becomes 2; dropping it again, there or on another composite,
    // only beeps.
    if (layer->Key != -1) {
        ViewHost().Beep();
        return;
    }
    // Membership is held twice: as Key on the layer, which the visibility code matches on, and in
    // the set's member list. Both have to change together, and OnKeyDown takes both back.
    layer->Key = static_cast<int>(set->id);
    layer->SetType(LT_COMPOSITE, true);
    set->AddLayer(n);
    GetDesignEnv().Modified = 1;
    // The branch is rebuilt; this handler goes with it.
    owner.LoadComposites();
    // This call goes through the local reference taken at the start, as no member of the handler
    // may be touched after the rebuild above.
    owner.LoadLayers();
}

// Returns 1 when the key was used and 0 when it was not. The Remove menu entries come here too,
// with a made-up Delete record, so removal has a single path.
int CCompEventHandler::OnKeyDown(const TreeKeyRecord& record, INavTree& tree)
{
    const TreeItem item = TreeRules::DeleteKeyTarget(record, tree);
    if (!item || (NodeKind() != 1 && NodeKind() != 2))
        return 0;
    CNavDataTree& owner = Owner();
    CLayerTable* table = owner.Design();
    CLayerSetList* sets = SetsOf(owner);
    if (!table || !sets)
        return 0;
    // With the item at hand, the parent composite is one step up, so no search as in OnDrop is
    // needed. It is read before the item is taken out of the tree.
    if (NodeKind() == 2) {
        const auto* parent = dynamic_cast<const CDataEventHandler*>(tree.HandlerOf(tree.ParentOf(item)));
        CLayerSet* set = parent ? sets->FindById(static_cast<uint32_t>(parent->Object())) : nullptr;
        CLayer* layer = table->GetLayer(static_cast<int>(Object()));
        if (layer) {
            // The type is reset only while it is still LT_COMPOSITE; one given to the layer since
            // the drop is kept.
            if (layer->Type == LT_COMPOSITE)
                layer->SetType(LT_UNDEFINED, true);
            if (set)
                set->RemoveLayer(static_cast<int>(Object()));
            // Back to the free state, without which OnDrop would refuse the layer for any
            // composite.
            layer->Key = -1;
        }
        tree.RemoveBranch(item, true);
        return 1;
    }
    if (CLayerSet* set = sets->FindById(static_cast<uint32_t>(Object())))
        table->DeleteLayerSet(set->id);
    tree.RemoveBranch(item, true);
    // Counted after the delete, so the removed composite is left out. Only locals are used once
    // the branch is gone, so nothing here depends on the handler outliving its item.
    owner.SetCompositesCount(sets->CountByKind(LSK_COMPOSITE));
    return 1;
}

// The offsets used here are the ones RunMenuCommand tests for the same node kind, so an entry
// moved or added here needs the same change there.
std::vector<PopupMenuEntry> CCompEventHandler::Menu() const
{
    std::vector<PopupMenuEntry> menu;
    CLayerTable* table = Owner().Design();
    if (NodeKind() == 0) {
        menu.push_back(DataMenuEntry(kSetCmdFirst, "Expand"));
        menu.push_back(DataMenuEntry(kSetCmdFirst + 1, "Add Composite"));
    } else if (NodeKind() == 1 && table) {
        // The loop does not stop at the first match, so the last layer with this Key decides the
        // tick. RunMenuCommand picks it the same way, which keeps the tick and the toggle in step.
        // A composite with no layers gets just Remove.
        const CLayer* representative = nullptr;
        for (int i = 0; i < table->GetCount(); ++i)
            if (const CLayer* l = table->GetLayer(i); l && l->Key == static_cast<int>(Object()))
                representative = l;
        if (representative)
            menu.push_back(DataMenuEntry(kSetCmdFirst + 1, "Visible", representative->Visibility != 0));
        menu.push_back(DataMenuEntry(kSetCmdFirst, "Remove"));
        if (representative)
            menu.push_back(DataMenuEntry(kSetCmdConvert, "Convert to Layer"));
    } else if (NodeKind() == 2 && table) {
        const CLayer* layer = table->GetLayer(static_cast<int>(Object()));
        // Polarity 1 is Dark; any other value, or a missing layer, ticks Clear.
        const bool dark = layer && layer->Polarity == 1;
        menu.push_back(DataMenuEntry(kSetCmdFirst, "Clear", !dark));
        menu.push_back(DataMenuEntry(kSetCmdFirst + 1, "Dark", dark));
        menu.push_back(DataMenuEntry(kSetCmdFirst + 2, "Remove"));
    }
    return menu;
}

int CCompEventHandler::OnContextMenu(const TreeHit& hit, INavTree& tree)
{
    return PopupAndRun(Menu(), tree, hit.item);
}

void CCompEventHandler::RunMenuCommand(int command, INavTree& tree, TreeItem item)
{
    CNavDataTree& owner = Owner();
    CLayerTable* table = owner.Design();
    CLayerSetList* sets = SetsOf(owner);
    if (!table || !sets)
        return;
    // Handled before the subtraction below, which would turn it into the offset 33156 - 40000 =
    // -6844.
    if (command == kSetCmdConvert) {
        if (NodeKind() == 1)
            ConvertToLayer();
        return;
    }
    const int local = command - kSetCmdFirst;
    if (NodeKind() == 0) {
        if (local == 0) {
            owner.ExpandBranch(item);
        } else if (local == 1) {
            CLayerSet* set = sets->Create(LSK_COMPOSITE, sets->MakeCompositeName().c_str());
            if (set) {
                // A number no composite and no layer's composite key has yet.
                uint32_t next = 0;
                // The new set is already in the list and must not count itself. The id 0xFFFFFFFF
                // is passed over because adding 1 would wrap to 0, and as an int it equals the -1
                // of a free layer.
                for (int i = 0; i < sets->GetCount(); ++i)
                    if (const CLayerSet* s = sets->GetAt(i); s && s != set && s->kind == LSK_COMPOSITE &&
                                                             s->id != 0xFFFFFFFFu)
                        next = std::max(next, s->id + 1);
                // Layers are matched to a composite by Key alone, so a Key left without its
                // composite must not be given out again. With composites 0 and 3 and a layer whose
                // Key is 5, the loop above gives 4 and this one raises it to 6.
                for (int i = 0; i < table->GetCount(); ++i)
                    if (const CLayer* l = table->GetLayer(i); l && l->Key >= 0)
                        next = std::max(next, static_cast<uint32_t>(l->Key) + 1);
                set->id = next;
                GetDesignEnv().Modified = 1;
            }
            owner.LoadComposites();
        }
        return;
    }
    if (NodeKind() == 1) {
        if (local == 0) {
            OnKeyDown({-1, item, kTreeKeyDelete}, tree);
        } else if (local == 1) {
            const CLayer* representative = nullptr;
            for (int i = 0; i < table->GetCount(); ++i)
                if (const CLayer* l = table->GetLayer(i); l && l->Key == static_cast<int>(Object()))
                    representative = l;
            if (!representative)
                return;
            // The new state is the opposite of the representative's and goes to every layer with
            // the Key, so a mixed composite becomes uniform. With layer 2 shown and layer 5
            // hidden, layer 5 decides and both are shown.
            const int shown = representative->Visibility ? 0 : 1;
            for (int i = 0; i < table->GetCount(); ++i)
                if (CLayer* l = table->GetLayer(i); l && l->Key == static_cast<int>(Object()))
                    l->Visibility = shown;
            ColorBarChanged(false);
            RedrawView(false);
        }
        return;
    }
    CLayer* layer = table->GetLayer(static_cast<int>(Object()));
    if (!layer)
        return;
    if (local == 0 || local == 1) {
        layer->Polarity = local == 1 ? 1 : 0;
        // Sets bit 0 and leaves the other bits of the field as they are.
        layer->modified |= 1;
        // The icon is changed in place, so the branch needs no reload and the item keeps its
        // handler.
        tree.SetImageOf(item, local == 1 ? kDataImageDarkMember : kDataImageClearMember);
        RedrawView(false);
    } else if (local == 2) {
        OnKeyDown({-1, item, kTreeKeyDelete}, tree);
    }
}

// Returns false with nothing touched if there is no design or no destination layer. Past that
// point the lists and the view are refreshed even when the conversion fails; only the Modified
// mark depends on its success.
bool CCompEventHandler::ConvertToLayer()
{
    CNavDataTree& owner = Owner();
    CLayerTable* table = owner.Design();
    if (!table)
        return false;
    const int destination = FirstEmptyLayerOrNew(*table);
    if (destination < 0)
        return false;
    CDePolarize converter(*table);
    const bool converted = converter.ConvertComposite(static_cast<int>(Object()), destination, kDePolarizeAnalyze);
    if (converted)
        GetDesignEnv().Modified = 1;
    // A layer may have been added, and the destination has items now.
    owner.LoadLayers();
    ColorBarChanged(true);
    LayerBarChanged();
    RedrawView(false);
    return converted;
}

// --- layer sets

int CLayerSetEventHandler::OnEndLabelEdit(const TreeLabelRecord& record, INavTree& tree)
{
    if (!record.text || NodeKind() != 1)
        return 0;
    CLayerSetList* sets = SetsOf(Owner());
    CLayerSet* set = sets ? sets->FindByName(static_cast<STRID>(Object())) : nullptr;
    if (!set)
        return 0;
    std::string name = *record.text;
    // All white space is dropped, not just at the ends: "Top Side" becomes "TopSide". The lambda
    // takes an unsigned char because isspace is undefined for negative values.
    name.erase(std::remove_if(name.begin(), name.end(), [](unsigned char c) { return std::isspace(c) != 0; }),
               name.end());
    set->name = StringId(name);
    // This branch identifies a set by the string id of its name, not by its number. The handler
    // has to take the new id, or its next FindByName would look for the old name.
    SetObject(static_cast<int64_t>(set->name));
    GetDesignEnv().Modified = 1;
    tree.SetTextOf(record.item, name);
    return 1;
}

bool CLayerSetEventHandler::CanDrop(TreeItem dragged, INavTree& target)
{
    // The root takes no drops, and neither does any item when something other than a layer is
    // dragged.
    if ((NodeKind() != 1 && NodeKind() != 2) || DraggedLayer(target, dragged) < 0)
        return false;
    CLayerSetList* sets = SetsOf(Owner());
    if (!sets)
        return false;
    // A member asks its parent set: found through the tree.
    const CDataEventHandler* setHandler = this;
    // A member's own Object() is a layer number. The pointer is cleared first, so a member not
    // found under any set ends in a refusal instead of a lookup with the wrong value.
    if (NodeKind() == 2) {
        setHandler = nullptr;
        for (TreeItem r = target.FirstChildOf(Owner().RootItem(CNavDataTree::kRootLayerSets)); r && !setHandler;
             r = target.NextSiblingOf(r))
            for (TreeItem c = target.FirstChildOf(r); c; c = target.NextSiblingOf(c))
                if (target.HandlerOf(c) == this)
                    setHandler = dynamic_cast<const CDataEventHandler*>(target.HandlerOf(r));
    }
    const CLayerSet* set = setHandler ? sets->FindByName(static_cast<STRID>(setHandler->Object())) : nullptr;
    return set && set->kind != LSK_MCM;
}

void CLayerSetEventHandler::OnDrop(TreeItem dragged, INavTree& target)
{
    // Beyond the refusal itself, this guarantees a set list and a parent handler, which is why
    // neither is tested for null below.
    if (!CanDrop(dragged, target))
        return;
    CNavDataTree& owner = Owner();
    CLayerSetList* sets = SetsOf(owner);
    const CDataEventHandler* setHandler = this;
    if (NodeKind() == 2)
        for (TreeItem r = target.FirstChildOf(owner.RootItem(CNavDataTree::kRootLayerSets)); r; r = target.NextSiblingOf(r))
            for (TreeItem c = target.FirstChildOf(r); c; c = target.NextSiblingOf(c))
                if (target.HandlerOf(c) == this)
                    setHandler = dynamic_cast<const CDataEventHandler*>(target.HandlerOf(r));
    CLayerSet* set = sets->FindByName(static_cast<STRID>(setHandler->Object()));
    const int n = DraggedLayer(target, dragged);
    // Only this set's list is checked, and the layer itself is not marked, so one layer may be in
    // several sets. A duplicate is dropped without a beep.
    if (!set || std::find(set->members.begin(), set->members.end(), n) != set->members.end())
        return;
    set->AddLayer(n);
    // The set's visibility is read from its first member, so sorting can change which layer stands
    // for the set.
    set->SortMembers();
    GetDesignEnv().Modified = 1;
    owner.LoadLayerSets();
}

int CLayerSetEventHandler::OnKeyDown(const TreeKeyRecord& record, INavTree& tree)
{
    const TreeItem item = TreeRules::DeleteKeyTarget(record, tree);
    if (!item || (NodeKind() != 1 && NodeKind() != 2))
        return 0;
    CNavDataTree& owner = Owner();
    CLayerTable* table = owner.Design();
    CLayerSetList* sets = SetsOf(owner);
    if (!table || !sets)
        return 0;
    // Only the set's list changes. Unlike a composite's member, the layer keeps its Type and Key,
    // since membership here is not recorded on the layer.
    if (NodeKind() == 2) {
        const auto* parent = dynamic_cast<const CDataEventHandler*>(tree.HandlerOf(tree.ParentOf(item)));
        if (CLayerSet* set = parent ? sets->FindByName(static_cast<STRID>(parent->Object())) : nullptr)
            set->RemoveLayer(static_cast<int>(Object()));
        tree.RemoveBranch(item, true);
        return 1;
    }
    // Found by name but deleted by number, as DeleteLayerSet takes the id.
    if (CLayerSet* set = sets->FindByName(static_cast<STRID>(Object())))
        table->DeleteLayerSet(set->id);
    tree.RemoveBranch(item, true);
    // Composites share the list with the other sets and are subtracted: 5 sets with 2 composites
    // leave 3 for this branch.
    owner.SetLayerSetsCount(sets->GetCount() - sets->CountByKind(LSK_COMPOSITE));
    return 1;
}

std::vector<PopupMenuEntry> CLayerSetEventHandler::Menu() const
{
    std::vector<PopupMenuEntry> menu;
    CLayerTable* table = Owner().Design();
    CLayerSetList* sets = SetsOf(Owner());
    if (NodeKind() == 0) {
        PopupMenuEntry add;
        add.text = "Add Layer Set";
        add.subMenu = {DataMenuEntry(kSetCmdFirst, "Expand"), DataMenuEntry(kSetCmdFirst + 1, "View/Edit"),
                       DataMenuEntry(kSetCmdFirst + 2, "Blind/Buried"), DataMenuEntry(kSetCmdFirst + 3, "MCM/LTCC")};
        menu.push_back(add);
    } else if (NodeKind() == 1 && sets && table) {
        const CLayerSet* set = sets->FindByName(static_cast<STRID>(Object()));
        if (!set)
            return menu;
        // An empty set has no first layer and shows Visible without a tick.
        const CLayer* first = set->members.empty() ? nullptr : table->GetLayer(set->members.front());
        menu.push_back(DataMenuEntry(kSetCmdFirst, "Visible", first && first->Visibility != 0));
        menu.push_back(DataMenuEntry(kSetCmdFirst + 1, "Remove"));
        menu.push_back(DataMenuEntry(kSetCmdFirst + 2, "Rename"));
        if (set->kind == LSK_MCM)
            menu.push_back(DataMenuEntry(kSetCmdFirst + 3, "Edit Stackup..."));
    } else if (NodeKind() == 2) {
        menu.push_back(DataMenuEntry(kSetCmdFirst, "Remove"));
    }
    return menu;
}

int CLayerSetEventHandler::OnContextMenu(const TreeHit& hit, INavTree& tree)
{
    return PopupAndRun(Menu(), tree, hit.item);
}

void CLayerSetEventHandler::RunMenuCommand(int command, INavTree& tree, TreeItem item)
{
    CNavDataTree& owner = Owner();
    CLayerTable* table = owner.Design();
    CLayerSetList* sets = SetsOf(owner);
    IAnalysisTreeHost* host = owner.Host();
    if (!table || !sets)
        return;
    const int local = command - kSetCmdFirst;
    if (NodeKind() == 0) {
        if (local == 0) {
            owner.ExpandBranch(item);
        } else if (local == 3) {
            if (host)
                host->RunCommand(kSetRunStackup);
        } else if (local == 1 || local == 2) {
            // The name search further down is never reached in this case, so no set is created
            // while an MCM set exists.
            if (local == 2 && sets->FindByKind(LSK_MCM)) {
                ShowMessage(MsgOk | MsgIconInformation, "Note", "Blind/Buried vias not compatible with MCM/LTCC technology.");
                return;
            }
            // Sets are found by name: a second one of a kind is numbered.
            const std::string base = local == 1 ? "View/Edit" : "Blind/Buried";
            std::string name = base;
            // Takes the first free number from 2 up, so gaps are filled: with "View/Edit" and
            // "View/Edit3" present, the new set is "View/Edit2".
            for (int k = 2; sets->FindByNameText(name.c_str()); ++k)
                name = base + std::to_string(k);
            if (CLayerSet* set = sets->Create(LSK_DRILL, name.c_str())) {
                // Both sorts are of kind LSK_DRILL, and this value tells them apart: 1 for
                // View/Edit, 2 for Blind/Buried. It is the menu offset itself, so renumbering the
                // entries would change what is stored in the sets.
                set->value = static_cast<uint32_t>(local);
                GetDesignEnv().Modified = 1;
            }
            owner.LoadLayerSets();
        }
        return;
    }
    if (NodeKind() == 1) {
        CLayerSet* set = sets->FindByName(static_cast<STRID>(Object()));
        if (!set)
            return;
        if (local == 0) {
            const CLayer* first = set->members.empty() ? nullptr : table->GetLayer(set->members.front());
            // The first member's state is reversed and applied to the whole set, so members that
            // differed end up alike.
            SetLayerSetVisibility(set, first && first->Visibility ? 0 : 1);
            ColorBarChanged(false);
            RedrawView(false);
        } else if (local == 1) {
            OnKeyDown({-1, item, kTreeKeyDelete}, tree);
        } else if (local == 2) {
            // This just opens the editor; the new name is stored by OnEndLabelEdit.
            tree.StartLabelEdit(item);
        } else if (local == 3 && host) {
            host->RunCommand(kSetRunStackup);
        }
        return;
    }
    if (local == 0)
        OnKeyDown({-1, item, kTreeKeyDelete}, tree);
}
