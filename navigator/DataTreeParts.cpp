// The Parts branch: the design's parts under the group headers the options switch on, each with
// its device, rotation and populated rows; renaming, deleting and turning a part, and the
// root's grouping and sorting.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/HotKeys.h"
#include "appsvc/Messages.h"
#include "appsvc/StatusServices.h"
#include "appsvc/Units.h"
#include "assembly/devices/DeviceDialogs.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartRecord.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "core/TRct.h"
#include "layers/LayerTable.h"
#include "layers/PartCatalog.h"
#include "model/PartBlock.h"
#include "navigator/AnalysisTree.h"
#include "navigator/DataTree.h"
#include "navigator/PartGroups.h"
#include "platform/UiPort.h"
#include "pxdb/Bom.h"
#include "view/ItemQuery.h"
#include "view/ViewWindow.h"
#include "view/ZoomPan.h"

namespace {

// The node kinds of the groups the sort fields 1-3 make: footprint, device, part number.
enum : int { kKindDeviceGroup = 6, kKindFootprintGroup = 7, kKindPartNumberGroup = 15 };
// A part's rows with menus of their own.
enum : int { kPartRowDevice = 2, kPartRowRotation = 4, kPartRowPopulated = 14 };
// The rotation row's place among the part's rows.
constexpr int kRotationRowIndex = 3;

// Field 0, the reference designator, and unknown fields give kind 0, which LoadParts takes as "no
// group items".
int GroupKindOfField(int field)
{
    return field == 1 ? kKindFootprintGroup : field == 2 ? kKindDeviceGroup : field == 3 ? kKindPartNumberGroup : 0;
}

// What a group of that kind holds the part by: its footprint's number or its device's; -1 without.
int64_t GroupIdOf(const CPartBlock& part, int kind)
{
    const CDevice* device = nullptr;
    // One call fetches both the footprint and the device; either can be null for a part that isn't
    // matched up.
    const CFootPrint* fp = PartFootprint(part, &device);
    // A part number group is held by its device's number as well, which is why RunGroupCommand can
    // treat it like a device group.
    if (kind == kKindFootprintGroup)
        return fp ? fp->number : -1;
    return device ? device->number : -1;
}

// The group's label, which the sort field also compares first.
std::string GroupText(const CPartBlock& part, int kind)
{
    const CDevice* device = nullptr;
    const CFootPrint* fp = PartFootprint(part, &device);
    switch (kind) {
    case kKindFootprintGroup:
        return fp ? fp->name : "<Unknown>";
    case kKindDeviceGroup:
        return device ? device->name : "Unknown";
    case kKindPartNumberGroup:
        return device ? device->partNumber : "Unknown";
    // Without grouping each key is empty, so the sort in LoadParts falls through to the reference
    // designators.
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

// Builds the branch in two depths. Without `full`, a closed branch gets just its count and a
// placeholder; otherwise the parts are sorted, hung under headers and groups, and given their
// rows. Returns the root item in both cases.
TreeItem CNavDataTree::LoadParts(bool full)
{
    BuildDataTreeRoots();
    // An open branch is loaded whole again, with the parts that were open.
    const bool wasOpen = m_roots[kRootParts] && m_tree.IsExpanded(m_roots[kRootParts]);
    // Open parts are remembered by id, not by tree item, because the items are made anew below.
    std::set<int64_t> openParts;
    if (wasOpen) {
        std::vector<TreeItem> todo{m_tree.FirstChildOf(m_roots[kRootParts])};
        while (!todo.empty()) {
            TreeItem item = todo.back();
            todo.pop_back();
            if (!item)
                continue;
            // Sibling and child are pushed untested, since a null item is dropped at the top of
            // the loop. Headers and group items are descended into; a part's own rows are not,
            // because no part lies below them.
            todo.push_back(m_tree.NextSiblingOf(item));
            const auto* h = dynamic_cast<const CPartEventHandler*>(m_tree.HandlerOf(item));
            if (h && h->NodeKind() == 1) {
                if (m_tree.IsExpanded(item))
                    openParts.insert(h->Object());
            } else {
                todo.push_back(m_tree.FirstChildOf(item));
            }
        }
    }
    TreeItem root = PrepareRoot(kRootParts, new CPartEventHandler(*this, 0, 0));
    CLayerTable* table = Design();
    std::vector<CPartBlock*> parts = table ? table->GetPartBlocks() : std::vector<CPartBlock*>();
    // Null entries are dropped once here, so the count leaves them out and the loops below can
    // dereference each part.
    std::erase(parts, nullptr);
    m_tree.SetTextOf(root, PartsCountText(static_cast<int>(parts.size())));
    // The placeholder gives the closed branch a child, so it can be opened; OnItemExpanding then
    // asks for the full load. With no parts there is nothing to open and none is added.
    if (!full && !wasOpen) {
        if (!parts.empty())
            Add(root, kPlaceholderText, kDataImageParts, nullptr);
        return root;
    }
    const int groupKind = GroupKindOfField(partSortField);
    // The groupings switched on order first, so that each header's parts come in one run and a
    // device or footprint makes one group item below each header.
    const auto headerRank = [this](const CPartBlock& part) {
        const tagPARTGROUPKEY k = PartGroupKey(part);
        const int paste = k.paste == 2 ? 0 : k.paste == 1 ? 1 : 2;  // all, some, none
        // A grouping that is switched off gives 0 for each part and so has no say in the order.
        // With just Top/Bottom on, a top part ranks {0,0,0,0} and a bottom part {1,0,0,0}, which
        // puts the top ones first.
        return std::array<int, 4>{groupTopBottom && !k.top, groupAssociated && !k.associated,
                                  groupPopulated && !k.populated, groupPaste ? paste : 0};
    };
    struct tagKEYED {
        std::array<int, 4> header;
        std::string key;
        CPartBlock* part;
    };
    std::vector<tagKEYED> keyed;
    for (CPartBlock* part : parts)
        keyed.push_back({headerRank(*part), GroupText(*part, groupKind), part});
    // Header rank decides first, then the group's label, then the reference designator; the stable
    // sort keeps parts that tie on all three in the table's order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const tagKEYED& a, const tagKEYED& b) {
        if (a.header != b.header)
            return a.header < b.header;
        if (const int c = CompareNatural(a.key, b.key); c != 0)
            return c < 0;
        return CompareNatural(a.part->GetRefDes(), b.part->GetRefDes()) < 0;
    });
    std::unique_ptr<CGroupHdrBase> chain =
        BuildPartGroupHeaders(groupTopBottom, groupAssociated, groupPopulated, groupPaste);
    // The chain can be null, in which case the parts or their groups hang directly below the root.
    if (chain)
        chain->InsertItems(m_tree, root, kDataImageRow);
    // A group item starts wherever the parent or the group's id changes from the part before.
    TreeItem groupParent = nullptr, group = nullptr;
    int64_t groupId = 0;
    for (const tagKEYED& entry : keyed) {
        CPartBlock* part = entry.part;
        const std::string& key = entry.key;
        TreeItem parent = chain ? chain->FindGroupItem(PartGroupKey(*part)) : root;
        if (groupKind != 0) {
            const int64_t id = GroupIdOf(*part, groupKind);
            // Under one header the ids 4, 4, 9 make two groups. If the next part sits under
            // another header, a new group starts even when its id is 9 again. The test on `group`
            // covers the first part, whose id could happen to equal the starting value.
            if (!group || parent != groupParent || id != groupId) {
                groupParent = parent;
                groupId = id;
                group = Add(parent, key, kDataImageRow, new CPartEventHandler(*this, groupKind, id));
            }
            parent = group;
        }
        // Handlers hold the part's id and look the part up on each use, so a part deleted in the
        // meantime shows up as null and not as a stale pointer.
        TreeItem item = Add(parent, part->GetRefDes(), kDataImageParts, new CPartEventHandler(*this, 1, part->Id));
        // The footprint row stands for the footprint (its menu is the footprint group's); the
        // others for the part.
        const auto row = [&](const std::string& text, int kind) {
            Add(item, text, kDataImageRow, new CPartEventHandler(*this, kind, part->Id));
        };
        // The order of these rows matters: footprint, device, pin count, rotation puts the
        // rotation at index 3, where RunMenuCommand finds it through kRotationRowIndex. A row
        // inserted before it must change that constant.
        Add(item, PartFootprintName(*part), kDataImageRow,
            new CPartEventHandler(*this, kKindFootprintGroup, GroupIdOf(*part, kKindFootprintGroup)));
        row(PartDeviceName(*part), kPartRowDevice);
        row(std::to_string(PartPinCount(*part)), 3);
        row(part->GetAngleText(), kPartRowRotation);
        row(part->Top ? "Top" : "Bottom", 5);
        row(PartNumber(*part), 8);
        row(PartDeviceDescription(*part), 9);
        row(FormatCoord(static_cast<int>(part->Weight)), 10);
        row(FormatCoord(part->Height), 11);
        row(FormatCoord(part->Standoff), 12);
        row(part->MountType == PART_MOUNT_SMT ? "SMT" : part->MountType == PART_MOUNT_THRU ? "THRU" : "UNDEF", 13);
        row(part->Populate ? "true" : "false", kPartRowPopulated);
        // Done after the rows are added, so the part has children by the time it is expanded.
        if (openParts.count(part->Id))
            m_tree.SetExpanded(item, true);
    }
    // Runs once the parts are in place under their headers.
    if (chain)
        chain->UpdateLabels(m_tree);
    if (wasOpen)
        m_tree.SetExpanded(root, true);
    return root;
}

int CPartEventHandler::OnItemExpanding(const TreeViewRecord& record, INavTree& tree)
{
    // The callback makes the full load, replacing the placeholder that LoadParts(false) left.
    return TreeRules::ExpandLazyBranch(record, tree, NodeKind(), [this] { return Owner().LoadParts(true) != nullptr; });
}

// 0 allows the edit and 1 refuses it; only the part item itself carries the editable designator.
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
    // An unchanged name is accepted without marking the design as modified.
    if (name == part->GetRefDes())
        return 1;
    // The lookup may return the part being renamed, which is no clash; any other part with that
    // name refuses the edit and leaves the old designator.
    if (CPartBlock* other = table->FindPartBlockByName(name); other && other != part) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning",
                    "Reference Designators must be unique: " + name + " is already used.");
        return 0;
    }
    // Only the record changes here. The branch isn't loaded again, so the part keeps its place in
    // the sorted order until the next load.
    part->RefDes = name;
    GetDesignEnv().Modified = 1;
    return 1;
}

namespace {

// The values overlap on purpose of use: 40000 is "View Top" on the root, "Rename..." on a part, a
// quarter-turn base on the rotation row and "true" on the populated row. RunMenuCommand must
// therefore settle the node kind before it reads a number.
enum : int {
    kPartsViewTop = 40000,
    kPartsViewBottom = 40001,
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
    kRotationRowBase = 40000,
    kPopulatedTrue = 40000,
    kPopulatedFalse = 40001,
};

// The root's entries that run commands: menu number, command, text.
struct tagPARTSCOMMAND {
    // `menu` is the number the popup returns and `run` the one the host is asked for; the two must
    // not be mixed up.
    int menu;
    int run;
    const char* text;
};
constexpr tagPARTSCOMMAND kIdentifyCommands[] = {
    {33248, 3110, "&Footprint Library..."}, {33249, 3115, "&Package Definitions..."},
    {33250, 3120, "&IPC-D-356 Data..."},    {33251, 3130, "SilkScreen &Layer..."},
    {33252, 3140, "&Centroid File..."},     {33253, 3150, "&Select Footprint..."},
};
constexpr tagPARTSCOMMAND kAssociateCommand{33294, 3175, "Associate Parts"};
constexpr tagPARTSCOMMAND kBomReportCommand{33247, 3195, "BOM Report..."};
constexpr int kViewTopCommand = 2745, kViewBottomCommand = 2746;
constexpr int kPartIdFiducials = 40002;

// kGroupDelete and kDeviceFirst share 40001 without a clash, as one belongs to group items and the
// other to a part's device row.
enum : int {
    kGroupHighlight = 40000,
    kGroupDelete = 40001,  // the device, or the footprint
    kGroupColour = 40002,
    kDeviceFirst = 40001,  // a part's device row: the footprint's devices in order
};

// Each remembers its last answer for the run: reference designator, footprint, device, part number.
std::array<std::string, 4>& PartFindAnswers()
{
    // The array is indexed by the sort field, 0 to 3.
    static CSessionValue<std::array<std::string, 4>> answers(SessionTier::Shell, "navigator.partFindAnswers");
    return *answers;
}

bool IsGroupKind(int kind)
{
    return kind == kKindDeviceGroup || kind == kKindFootprintGroup || kind == kKindPartNumberGroup;
}

// The group item's parts: those of its device or footprint that the headers above it let through.
std::vector<CPartBlock*> GroupParts(const CLayerTable& table, int kind, int64_t id, const INavTree& tree, TreeItem item)
{
    // The filter comes from the item's place in the tree, so the same device under "Top" and under
    // "Bottom" yields different parts. The tree item must therefore still be valid when this is
    // called.
    const uint32_t filter = PartGroupFilter(tree, item);
    std::vector<CPartBlock*> parts;
    for (CPartBlock* part : table.GetPartBlocks())
        if (part && GroupIdOf(*part, kind) == id && PartPassesGroupFilter(filter, PartGroupKey(*part)))
            parts.push_back(part);
    return parts;
}

bool MostHighlighted(const std::vector<CPartBlock*>& parts)
{
    const auto lit = std::count_if(parts.begin(), parts.end(),
                                   [](const CPartBlock* p) { return PartCatalog().IsHighlighted(*p); });
    // More than half must be lit: 3 of 4 is most, 2 of 4 is not. An empty list is never mostly
    // lit.
    return !parts.empty() && 2 * lit > static_cast<std::ptrdiff_t>(parts.size());
}

// Drawn where they are when they lie in the view and fill at least 40 percent of it; else the view
// zooms to them.
bool PartsNeedZoom(const TRct<int>& box)
{
    const TRct<int> view = NormalizedRect(ViewWindow());
    const double vw = double(view.x2) - view.x1, vh = double(view.y2) - view.y1;
    // A view without area can't hold anything, and returning here also avoids a division by zero
    // below.
    if (vw <= 0 || vh <= 0)
        return true;
    // A box that sticks out on a single side is enough to zoom, whatever its size.
    if (box.x1 < view.x1 || box.y1 < view.y1 || box.x2 > view.x2 || box.y2 > view.y2)
        return true;
    // Fitted to the window's aspect, as a zoom would show them.
    double w = double(box.x2) - box.x1, h = double(box.y2) - box.y1;
    // The shorter side is stretched to the view's proportions. In a 1000 x 500 view, a 600 x 100
    // box counts as 600 x 300 = 180000, below 0.4 * 500000 = 200000, so the view zooms. A 700 x
    // 100 box counts as 700 x 350 = 245000 and stays.
    if (w * vh > h * vw)
        h = w * vh / vw;
    else
        w = h * vw / vh;
    return w * h < 0.4 * vw * vh;
}

}  // namespace

// Lights the parts one by one while gathering the rectangle around them, then moves or redraws the
// view once for the whole list.
void HighlightParts(const std::vector<CPartBlock*>& parts)
{
    TRct<int> all = TRct<int>::Empty();
    for (CPartBlock* part : parts) {
        PartCatalog().Highlight(*part);
        TRct<int> box;
        // Parts without usable extents are still highlighted but don't stretch the rectangle. The
        // first usable box replaces the empty one, which must not take part in the min and max.
        if (part->GetExtents(box) && !box.IsEmpty())
            all = all.IsEmpty() ? box
                                : TRct<int>(std::min(all.x1, box.x1), std::min(all.y1, box.y1), std::max(all.x2, box.x2),
                                            std::max(all.y2, box.y2));
    }
    if (parts.empty())
        return;
    // If no part had extents there is nothing to zoom to, and a redraw shows the highlight.
    if (!all.IsEmpty() && PartsNeedZoom(all))
        ZoomToRect(all);
    else
        RedrawView(false);
}

void UnhighlightParts(const std::vector<CPartBlock*>& parts)
{
    // The view is redrawn once after the loop; an empty list causes no redraw.
    for (CPartBlock* part : parts)
        PartCatalog().Unhighlight(*part, false);
    if (!parts.empty())
        RedrawView(false);
}

namespace {

// All of the group's parts unhighlighted when most are lit, else all highlighted; false for none.
bool ToggleGroupHighlight(const std::vector<CPartBlock*>& parts)
{
    if (parts.empty())
        return false;
    // A group that is half lit or less is first lit completely, and a second call then clears it.
    if (MostHighlighted(parts))
        UnhighlightParts(parts);
    else
        HighlightParts(parts);
    return true;
}

void TogglePartHighlight(CPartBlock& part)
{
    // Unlike the group toggle, this makes no redraw or zoom call of its own and leaves the view to
    // the catalog.
    if (PartCatalog().IsHighlighted(part))
        PartCatalog().Unhighlight(part, true);
    else
        PartCatalog().ShowInView(part, true);
}

void Note(const std::string& text) { ShowMessage(MsgOk | MsgIconInformation, "Note", text); }

// An identification command, Associate Parts or BOM Report, when the program has it.
void RunPartsCommand(IAnalysisTreeHost* host, int menu)
{
    if (!host)
        return;
    // Each entry is run only if the host has the command. A number found in neither set does
    // nothing, which is also how a click on the sort field already in use ends.
    for (const tagPARTSCOMMAND& c : kIdentifyCommands)
        if (c.menu == menu && host->HasCommand(c.run))
            host->RunCommand(c.run);
    for (const tagPARTSCOMMAND* c : {&kAssociateCommand, &kBomReportCommand})
        if (c->menu == menu && host->HasCommand(c->run))
            host->RunCommand(c->run);
}

// "&Find..." by the sort field; a miss is noted and asked again (an unknown footprint too), Cancel
// ends.
void FindParts(CLayerTable& table, int field, IAnalysisTreeHost* host)
{
    static const char* const kAsk[] = {"Reference Designator", "Footprint Name", "Device Name", "Part Number"};
    // The field indexes both the prompts and the remembered answers, so it is forced into 0 to 3.
    field = std::clamp(field, 0, 3);
    std::string& last = PartFindAnswers()[static_cast<size_t>(field)];
    // Bounded: a headless run without answers ends at its Cancel long before.
    for (int round = 0; round < 1000; ++round) {
        const std::optional<std::string> answer = PromptForString(kAsk[field], kAsk[field], last, 80);
        if (!answer)
            return;
        // Stored before the search, so that a name that wasn't found comes back as the default of
        // the next prompt.
        last = *answer;
        const std::string& text = *answer;
        // A designator names a single part, so this case shows its properties and brings it into
        // view instead of building a list.
        if (field == 0) {
            if (CPartBlock* part = table.FindPartBlockByName(text)) {
                if (host)
                    host->ShowPartProperties(part->Id);
                PartCatalog().ShowInView(*part, true);
                return;
            }
            Note("Part \"" + text + "\" not found");
            continue;
        }
        std::vector<CPartBlock*> found;
        if (field == 1) {
            const CFootPrintLibrary* library = FindFootPrintLibrary(table);
            const CFootPrint* fp = library ? library->FindFootPrintByName(text) : nullptr;
            if (!fp) {
                Note("FootPrint \"" + text + "\" does not exist");
                continue;
            }
            for (CPartBlock* part : table.GetPartBlocks())
                if (part && PartFootprint(*part) == fp)
                    found.push_back(part);
            // A footprint that exists but has no parts ends the search with a note, whereas an
            // unknown name is asked for again.
            if (found.empty())
                Note("No parts using FootPrint \"" + text + "\" were found");
            else
                HighlightParts(found);
            return;
        }
        for (CPartBlock* part : table.GetPartBlocks()) {
            // Parts without a device can't match a device name or part number and are skipped.
            const CDevice* device = part ? PartDevice(*part) : nullptr;
            if (device && (field == 2 ? device->name : device->partNumber) == text)
                found.push_back(part);
        }
        if (!found.empty()) {
            HighlightParts(found);
            return;
        }
        Note(std::string(field == 2 ? "No parts using Device \"" : "No parts using Part Number \"") + text +
             "\" were found");
    }
}

// The footprint's parts and the footprint itself.
void DeleteFootprintAndParts(CLayerTable& table, CFootPrint& fp)
{
    // Parts go before the footprint, because the loop below recognises the remaining ones by
    // comparing with the footprint's address. Callers should not use `fp` after this returns.
    table.DeletePartBlocksOfFootprint(static_cast<uint32_t>(fp.number));
    // Parts that reach the footprint through their device go too.
    for (CPartBlock* part : table.GetPartBlocks())
        if (part && PartFootprint(*part) == &fp)
            table.DeletePartBlockById(part->Id);
    if (CFootPrintLibrary* library = FindFootPrintLibrary(table)) {
        library->RemoveFootPrint(&fp);
        // The part lookups are dropped after the removal, so they aren't answered from what was
        // known about the removed footprint.
        ForgetPartLookups(*library);
    }
    GetDesignEnv().Modified = 1;
}

std::string WithName(const std::string& question, const std::string& name)
{
    // The name replaces the first "%s" as plain text and not through printf, so a percent sign in
    // a name appears as typed. "Delete \"%s\"?" with R0603 becomes "Delete \"R0603\"?".
    std::string out = question;
    if (const auto at = out.find("%s"); at != std::string::npos)
        out.replace(at, 2, name);
    return out;
}

bool BomRefDesIs(const pxdb::CBomItemInstance& instance, const std::string& name)
{
    const STRID id = instance.GetRefDes();
    // An entry without a designator, or whose id has no text, matches no name, not even an empty
    // one.
    const char* text = id ? StringPtr(id) : nullptr;
    return text && name == text;
}

// The footprint's symmetry, 0 without a footprint.
int PartSymmetry(const CPartBlock& part)
{
    CFootPrint* fp = PartFootprintForEdit(part);
    // 0 leads to no rotation entries being relied on: callers pass it to PartRotationEntries and
    // test whether the list is empty.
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

// Builds the menu for the node kind and gives it to PopupAndRun. Kinds with menus of their own
// return early; the remaining part rows share the common menu at the end. The numbers used here
// must agree with what RunMenuCommand expects for the same kind.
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
        // The entry's number carries the field: f = 2, "Device", becomes 40006, and RunMenuCommand
        // subtracts kPartsSortFirst to get 2 back.
        for (int f = 0; f < 4; ++f)
            sort.subMenu.push_back(Entry(kPartsSortFirst + f, fields[f], owner.partSortField == f));
        menu.push_back(sort);
        IAnalysisTreeHost* host = owner.Host();
        // Entries whose command the host lacks, or that have no host, stay in the menu but are
        // passed on as not available.
        const auto has = [host](int command) { return host && host->HasCommand(command); };
        menu.push_back(DataMenuEntry(kPartsViewTop, "View Top", GetDesignEnv().ViewTopParts != 0, has(kViewTopCommand)));
        menu.push_back(
            DataMenuEntry(kPartsViewBottom, "View Bottom", GetDesignEnv().ViewBottomParts != 0, has(kViewBottomCommand)));
        menu.push_back(Entry(kPartsDeleteAll, "Delete All..."));
        menu.push_back(PopupMenuEntry::Separator());
        PopupMenuEntry identify = Entry(0, "Indentify Using");
        for (const tagPARTSCOMMAND& c : kIdentifyCommands)
            identify.subMenu.push_back(DataMenuEntry(c.menu, c.text, false, has(c.run)));
        menu.push_back(identify);
        menu.push_back(PopupMenuEntry::Separator());
        for (const tagPARTSCOMMAND* c : {&kAssociateCommand, &kBomReportCommand})
            menu.push_back(DataMenuEntry(c->menu, c->text, false, has(c->run)));
        return PopupAndRun(std::move(menu), tree, hit.item);
    }
    CLayerTable* table = owner.Design();
    if (IsGroupKind(NodeKind())) {
        if (!table)
            return 0;
        // The tick uses the same majority test as the toggle, so a ticked entry clears the
        // highlight and an unticked one sets it.
        const bool lit = MostHighlighted(GroupParts(*table, NodeKind(), Object(), tree, hit.item));
        menu.push_back(Entry(kGroupHighlight, "Highlight", lit));
        if (NodeKind() == kKindFootprintGroup) {
            menu.push_back(Entry(kGroupDelete, "Delete Footprint..."));
        } else {
            menu.push_back(Entry(kGroupColour, "Change Device Color..."));
            menu.push_back(Entry(kGroupDelete, "Delete Device..."));
        }
        return PopupAndRun(std::move(menu), tree, hit.item);
    }
    // Group items were handled above, so from here on Object() is a part id. If the part is gone,
    // no menu is shown.
    CPartBlock* part = table ? table->FindPartBlock(static_cast<int32_t>(Object())) : nullptr;
    if (!part)
        return 0;
    if (NodeKind() == 14) {
        menu = {Entry(kPopulatedTrue, "true", part->Populate), Entry(kPopulatedFalse, "false", !part->Populate)};
        return PopupAndRun(std::move(menu), tree, hit.item);
    }
    if (NodeKind() == 2) {
        const CDevice* current = PartDevice(*part);
        if (const CFootPrint* fp = PartFootprint(*part); fp && !fp->devices.empty()) {
            // The position in the footprint's device list becomes the number: the third device, i
            // = 2, is 40003. The list must not change between this and the command that reads it.
            for (std::size_t i = 0; i < fp->devices.size(); ++i)
                menu.push_back(Entry(kDeviceFirst + static_cast<int>(i), fp->devices[i]->name.c_str(),
                                     fp->devices[i].get() == current));
            return PopupAndRun(std::move(menu), tree, hit.item);
        }
    }
    if (NodeKind() == kPartRowRotation) {
        // The rotation row turns the part when its footprint has a symmetry.
        const std::vector<tagROTATIONENTRY> turns = PartRotationEntries(part->GetAngle(), PartSymmetry(*part));
        // The entry for no turn is ticked as the present angle; its number, 40000, is ignored by
        // RunMenuCommand.
        for (const tagROTATIONENTRY& t : turns)
            menu.push_back(Entry(kRotationRowBase + t.quarterTurns, t.label.c_str(), t.quarterTurns == 0));
        // With no turns to offer, the rotation row falls through to the common part menu.
        if (!menu.empty())
            return PopupAndRun(std::move(menu), tree, hit.item);
    }
    if (NodeKind() == 1)
        menu.push_back(Entry(kPartRename, "Rename..."));
    menu.push_back(Entry(kPartHighlight, "Highlight", PartCatalog().IsHighlighted(*part)));
    menu.push_back(Entry(kPartDelete, "Delete..."));
    const auto idFiducials = [&menu, this] {
        IAnalysisTreeHost* host = Owner().Host();
        menu.push_back(PopupMenuEntry::Separator());
        menu.push_back(DataMenuEntry(kPartIdFiducials, "Id Fiducials", false, host && host->CanIdentifyPartFiducials()));
    };
    if (NodeKind() == 1) {
        // The same turns as on the rotation row, but counted from 40004, because 40000 to 40003
        // are taken by the part's other entries.
        const std::vector<tagROTATIONENTRY> turns = PartRotationEntries(part->GetAngle(), PartSymmetry(*part));
        if (!turns.empty()) {
            PopupMenuEntry rotate = Entry(0, "Rotate");
            for (const tagROTATIONENTRY& t : turns)
                rotate.subMenu.push_back(Entry(kPartRotateBase + t.quarterTurns, t.label.c_str(), t.quarterTurns == 0));
            menu.push_back(rotate);
        }
    }
    idFiducials();
    return PopupAndRun(std::move(menu), tree, hit.item);
}

// Decides by node kind first, then by number. Paths that end in LoadParts leave this handler
// replaced, so they must fetch what they need, such as `owner`, beforehand and touch no member
// afterwards.
void CPartEventHandler::RunMenuCommand(int command, INavTree& tree, TreeItem item)
{
    CNavDataTree& owner = Owner();
    CLayerTable* table = owner.Design();
    if (NodeKind() == 0) {
        // Cases that alter the grouping, the order or the set of parts keep this true; those that
        // only show something clear it and spare the rebuild.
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
        case kPartsViewTop:
        case kPartsViewBottom:
            if (IAnalysisTreeHost* host = owner.Host()) {
                const int run = command == kPartsViewTop ? kViewTopCommand : kViewBottomCommand;
                if (host->HasCommand(run))
                    host->RunCommand(run);
            }
            reload = false;
            break;
        case kPartsFind:
            if (table)
                FindParts(*table, owner.partSortField, owner.Host());
            reload = false;
            break;
        case kPartsDeleteAll:
            // Anything but Yes leaves at once, without a reload.
            if (!table || ShowMessage(MsgYesNo | MsgIconQuestion, "Confirm", "Delete all parts?") != IdYes)
                return;
            SetBusy(true, false);
            table->DeleteAllPartBlocks();
            GetDesignEnv().Modified = 1;
            SetBusy(false, false);
            // The Nets branch is refreshed as well, since the parts it may refer to are gone; the
            // Parts branch follows through `reload`.
            owner.LoadNets(false);
            RedrawView(false);
            break;
        default:
            // Four numbers, 40004 to 40007, select a field. Choosing the current one fails the
            // second test and goes to the else branch, where nothing is run or reloaded.
            if (command >= kPartsSortFirst && command < kPartsSortFirst + 4 &&
                owner.partSortField != command - kPartsSortFirst) {
                owner.partSortField = command - kPartsSortFirst;
            } else {
                reload = false;
                RunPartsCommand(owner.Host(), command);
            }
            break;
        }
        // The reload replaces this handler: nothing of it is touched afterwards.
        if (reload)
            owner.LoadParts(true);
        return;
    }
    if (IsGroupKind(NodeKind())) {
        if (table)
            RunGroupCommand(command, *table, tree, item);
        return;
    }
    CPartBlock* part = table ? table->FindPartBlock(static_cast<int32_t>(Object())) : nullptr;
    if (!part)
        return;
    if (NodeKind() == 2) {
        const CFootPrint* fp = PartFootprint(*part);
        // Reverses the numbering of the device menu: 40003 gives index 2. The range test is needed
        // before the list is indexed.
        const int index = command - kDeviceFirst;
        if (!fp || index < 0 || index >= static_cast<int>(fp->devices.size()))
            return;
        const CDevice* chosen = fp->devices[static_cast<size_t>(index)].get();
        if (chosen == PartDevice(*part))
            return;
        part->DeviceId = static_cast<uint32_t>(chosen->number);
        // What the part had cached belongs to the previous device, so it is dropped before the row
        // and the view are refreshed.
        part->DropCaches();
        GetDesignEnv().Modified = 1;
        tree.SetTextOf(item, chosen->name);
        RedrawView(false);
        return;
    }
    // This is the same test that chose the menu in OnContextMenu, and it has to stay so: 40002
    // means a half turn in the rotation menu but "Id Fiducials" in the common one.
    if (NodeKind() == kPartRowRotation && !PartRotationEntries(part->GetAngle(), PartSymmetry(*part)).empty()) {
        // A quarter turn is 90000 in the angle's units, so 40003 asks for 3 * 90000 = 270000. The
        // number 40000, no turn, is excluded, and the design is marked only when the turn
        // succeeded.
        if (command > kRotationRowBase && command <= kRotationRowBase + 3 &&
            RotatePartQuarter(*part, (command - kRotationRowBase) * 90000)) {
            GetDesignEnv().Modified = 1;
            tree.SetTextOf(item, part->GetAngleText());
            RedrawView(false);
        }
        return;
    }
    if (NodeKind() == 14) {
        part->Populate = command == kPopulatedTrue;
        tree.SetTextOf(item, part->Populate ? "true" : "false");
        GetDesignEnv().Modified = 1;
        // The bill's entries of the designator take the flag too, and the BOM tab shows it.
        if (pxdb::CBom* bom = table->GetBom()) {
            // The search goes on after a match, so each instance with this designator gets the
            // flag. Empty entries are skipped at both levels.
            for (auto i = bom->GetFirstBomItem(); i; ++i)
                if (*i)
                    for (auto r = (*i)->GetFirstRefDes(); r; ++r)
                        if (*r && BomRefDesIs(**r, part->GetRefDes()))
                            (*r)->SetPopulate(part->Populate);
            // The callback is optional and is called only when the design has a bill.
            if (owner.populateChanged)
                owner.populateChanged(part->GetRefDes(), part->Populate);
        }
        return;
    }
    switch (command) {
    case kPartRename:
        if (NodeKind() == 1)
            tree.StartLabelEdit(item);
        break;
    case kPartHighlight:
        TogglePartHighlight(*part);
        break;
    case kPartIdFiducials:
        // The condition is tested again here, as the menu entry merely reflects it at the time the
        // popup was built.
        if (IAnalysisTreeHost* host = owner.Host(); host && host->CanIdentifyPartFiducials())
            host->IdentifyPartFiducials(part->Id);
        break;
    case kPartDelete:
        // `part` must not be used after this call; the steps below work through `owner` alone.
        table->DeletePartBlockById(part->Id);
        GetDesignEnv().Modified = 1;
        // The reload replaces this handler: nothing of it is touched afterwards.
        owner.LoadParts(true);
        owner.LoadNets(false);
        RedrawView(false);
        break;
    default:
        // Numbers 40005 to 40007 are one to three quarter turns, so 40006 gives 2 * 90000 =
        // 180000. 40004 is the present angle and does nothing.
        if (NodeKind() == 1 && command > kPartRotateBase && command <= kPartRotateBase + 3 &&
            RotatePartQuarter(*part, (command - kPartRotateBase) * 90000)) {
            GetDesignEnv().Modified = 1;
            // The command came from the part item, so its rotation row is found by stepping three
            // siblings on from the first child. The loop stops early if there are fewer rows.
            TreeItem rotation = tree.FirstChildOf(item);
            for (int i = 0; rotation && i < kRotationRowIndex; ++i)
                rotation = tree.NextSiblingOf(rotation);
            if (rotation)
                tree.SetTextOf(rotation, part->GetAngleText());
            RedrawView(false);
        }
        break;
    }
}

int CPartEventHandler::OnSelChanged(const TreeViewRecord& record, INavTree&)
{
    PropertiesBar().Clear(false);
    if (NodeKind() != 1)
        return 0;
    // Properties open only for a selection made by mouse or keyboard, not for one that has another
    // cause.
    if ((record.action == kTreeActionByMouse || record.action == kTreeActionByKeyboard) && Owner().Host())
        Owner().Host()->ShowPartProperties(static_cast<int32_t>(Object()));
    return 1;
}

int CPartEventHandler::OnDblClick(const TreeHit& hit, INavTree& tree)
{
    if (NodeKind() == 0) {
        // "View Top" and "View Bottom" both switched.
        IAnalysisTreeHost* host = Owner().Host();
        if (!host)
            return 0;
        // The host's commands do the switching; one that the host lacks is skipped, and the result
        // is 1 all the same.
        for (int run : {kViewTopCommand, kViewBottomCommand})
            if (host->HasCommand(run))
                host->RunCommand(run);
        return 1;
    }
    CLayerTable* table = Owner().Design();
    if (!table)
        return 0;
    // An empty group reports 0, as nothing was toggled.
    if (IsGroupKind(NodeKind()))
        return ToggleGroupHighlight(GroupParts(*table, NodeKind(), Object(), tree, hit.item)) ? 1 : 0;
    CPartBlock* part = table->FindPartBlock(static_cast<int32_t>(Object()));
    if (!part)
        return 0;
    TogglePartHighlight(*part);
    // Sent after either direction of the toggle, so the other side hears of the part even when its
    // highlight was just cleared.
    if (IAnalysisTreeHost* host = Owner().Host(); host && host->CrossProbeActive())
        host->CrossProbeSendPart(part->Id);
    return 1;
}

// Handles footprint, device and part number groups. Highlighting, picking a colour and refused
// questions return early; only a completed deletion reaches the reload at the end.
void CPartEventHandler::RunGroupCommand(int command, CLayerTable& table, INavTree& tree, TreeItem item)
{
    CNavDataTree& owner = Owner();
    CFootPrintLibrary* library = FindFootPrintLibrary(table);
    if (command == kGroupHighlight) {
        ToggleGroupHighlight(GroupParts(table, NodeKind(), Object(), tree, item));
        return;
    }
    if (NodeKind() == kKindFootprintGroup) {
        // Object() is a footprint number here. Without a library or a matching footprint, as in
        // the group for unknown ones, the pointer can be null and nothing happens.
        CFootPrint* fp = library ? library->FindFootPrintById(static_cast<int>(Object())) : nullptr;
        // The question stands last in the condition, so it is asked only for a delete command with
        // a footprint found.
        if (command != kGroupDelete || !fp ||
            ShowMessage(MsgYesNo | MsgIconQuestion, "Confirm",
                        WithName("Delete footprint \"%s\" and all parts using it?", fp->name)) != IdYes)
            return;
        DeleteFootprintAndParts(table, *fp);
    } else {
        // Device and part number groups both hold a device number, so they share this branch.
        CDevice* device = library ? library->FindDeviceById(static_cast<int>(Object())) : nullptr;
        if (!device)
            return;
        if (command == kGroupColour) {
            ColorPickRequest request;
            request.title = "Device Color";
            request.current = device->colour;
            // No value means the picker was cancelled, and the device keeps its colour.
            if (const std::optional<int> picked = UiPort().PickColor(request)) {
                device->colour = *picked;
                GetDesignEnv().Modified = 1;
                RedrawView(false);
            }
            return;
        }
        if (command != kGroupDelete)
            return;
        CFootPrint* fp = device->footprint;
        if (!fp)
            return;
        // Removing a footprint's last device takes the footprint and its parts along, so the
        // question names the footprint and no replacement is offered.
        if (fp->devices.size() == 1) {
            if (ShowMessage(MsgYesNo | MsgIconQuestion, "Confirm",
                            WithName("The selected device is the only device associated with the footprint.\nIf "
                                     "deleted, the footprint will be deleted.\n\nDelete footprint \"%s\"?",
                                     fp->name)) != IdYes)
                return;
            DeleteFootprintAndParts(table, *fp);
        } else {
            // With the replacement skipped the dialog comes only with Shift held; else no replacement.
            int32_t replacement = -1;
            // The dialog appears when skipping is off, or when it is on and Shift is held. If it
            // is skipped, -1 stays and the device's parts are deleted below.
            if (!DeviceReplacementShiftOnly() || (GetModifierKeys() & kHotKeyShift) != 0) {
                CDeviceReplacementDlg dialog(device, DeviceReplacementShiftOnly());
                // Cancelling leaves before the parts, the device or the remembered setting is
                // touched.
                if (!RunDeviceReplacement(dialog))
                    return;
                DeviceReplacementShiftOnly() = dialog.shiftOnly;
                replacement = dialog.ChosenId();
            }
            // The device's parts move to the replacement, or go without one.
            for (CPartBlock* part : table.GetPartBlocks()) {
                if (!part || PartDevice(*part) != device)
                    continue;
                // A replacement of 0 or more is a device number and is written to the part; a
                // negative one means none was chosen.
                if (replacement < 0) {
                    table.DeletePartBlockById(part->Id);
                } else {
                    part->DeviceId = static_cast<uint32_t>(replacement);
                    part->DropCaches();
                }
            }
            // The device goes last, because the loop above identifies its parts by comparing with
            // this pointer.
            fp->RemoveDevice(device);
            if (library)
                ForgetPartLookups(*library);
            GetDesignEnv().Modified = 1;
        }
    }
    // The reload replaces this handler: nothing of it is touched afterwards.
    owner.LoadParts(true);
    owner.LoadNets(false);
    RedrawView(false);
}
