/*
 * Fills the navigator's data tree from the design and keeps its branches current. A loader has
 * PrepareRoot empty its root, walks the design's tables, adds rows through Add and writes counts
 * into the root's caption. A row's handler holds a node kind and a key, such as a layer number,
 * D-code or id, and InfoTip, IsWhollyGrey and CanDrop look the object up by that key when asked.
 * Nets and external nets first show a count and a placeholder; their rows are loaded when the
 * branch expands. The loaders share the item handles in m_roots, which are checked against the
 * tree before roots are rebuilt.
 */
#include "navigator/DataTree.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <new>
#include <utility>
#include <vector>

#include "apertures/ApShapeIcons.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/StatusServices.h"
#include "appsvc/Units.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NcTools.h"
#include "layers/PartCatalog.h"
#include "layers/PassiveLinks.h"
#include "layers/StackupEditorData.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"
#include "model/UserProp.h"
#include "nc/tools/NCTool.h"
#include "netlist/external/ExternalNets.h"
#include "netshared/NetList.h"
#include "platform/UiPort.h"
#include "platform/Settings.h"

namespace {
// Settings section for the options below. The constructor and WriteOptions spell the same key
// names, so a key changed in one must change in the other.
constexpr const char* kDataSection = "Navigator";

struct tagDATAROOT {
    CNavDataTree::Root root;
    const char* text;
    int image;
};
// Insertion order of the roots (Parts and Fiducials go under Assembly).
constexpr tagDATAROOT kDataRoots[] = {
    {CNavDataTree::kRootLayers, "Layers", kDataImageLayersRoot},
    {CNavDataTree::kRootApertures, "Apertures", kDataImageAperturesRoot},
    {CNavDataTree::kRootCustomApertures, "Custom Apertures", kDataImageCustomAps},
    {CNavDataTree::kRootNcTools, "NC Tools", kDataImageToolsRoot},
    {CNavDataTree::kRootNets, "Nets", kDataImageNetsRoot},
    {CNavDataTree::kRootExternalNets, "External Nets", kDataImageExtNetsRoot},
    {CNavDataTree::kRootComposites, "Composites", kDataImageCompositesRoot},
    {CNavDataTree::kRootLayerSets, "Layer Sets", kDataImageLayerSetsRoot},
    {CNavDataTree::kRootAssembly, "Assembly", kDataImageAssembly},
    {CNavDataTree::kRootParts, "Parts", kDataImageParts},
    {CNavDataTree::kRootFiducials, "Fiducials", kDataImageFiducials},
    {CNavDataTree::kRootPassives, "Embedded Passives", kDataImagePassives},
};
// Deletion order of the roots that exist.
constexpr CNavDataTree::Root kDataRootDeleteOrder[] = {
    CNavDataTree::kRootAssembly,  CNavDataTree::kRootPassives,   CNavDataTree::kRootNcTools,
    CNavDataTree::kRootCustomApertures, CNavDataTree::kRootExternalNets, CNavDataTree::kRootNets,
    CNavDataTree::kRootLayerSets, CNavDataTree::kRootComposites, CNavDataTree::kRootApertures,
    CNavDataTree::kRootLayers,
};

// The format must hold exactly one %d. The result is cut at 63 characters, which leaves room for
// the short captions used here but not for user names.
std::string DataFormat(const char* format, int a)
{
    char text[64];
    std::snprintf(text, sizeof text, format, a);
    return text;
}
// Same bound as above, for formats with exactly two %d, such as "Layers (%d/%d)".
std::string DataFormat(const char* format, int a, int b)
{
    char text[64];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}
std::string Coord(int value) { return FormatCoord(value); }
// Id 0 and an id without text both give an empty string, so callers test empty() and never build a
// string from a null pointer.
std::string NameOf(STRID id)
{
    const char* text = id ? StringPtr(id) : nullptr;
    return text ? text : "";
}

// Null for an item without a handler and for one whose handler is of another class, so callers
// need one test before they read Kind or NodeKind.
const CDataTreeHandler* DataHandlerOf(const INavTree& tree, TreeItem item)
{
    return dynamic_cast<const CDataTreeHandler*>(tree.HandlerOf(item));
}

// "10-12,15": consecutive D-codes joined.
std::string DCodeListText(const std::vector<int>& codes)
{
    // Expects the codes in ascending order. For 10, 11, 12, 15 the first run goes from index 0 to
    // 2 and gives "10-12", then index 3 gives "15". A pair such as 10, 11 becomes "10-11", a
    // repeated code is not joined, and an empty list gives an empty text.
    std::string out;
    for (size_t i = 0; i < codes.size();) {
        size_t j = i;
        while (j + 1 < codes.size() && codes[j + 1] == codes[j] + 1)
            ++j;
        if (!out.empty())
            out += ",";
        out += std::to_string(codes[i]);
        if (j > i)
            out += "-" + std::to_string(codes[j]);
        i = j + 1;
    }
    return out;
}

// A shape whose size is one number.
bool HasSingleSize(int shape)
{
    // Shapes listed here show their width alone. A shape that is not listed falls to the default
    // and shows two numbers.
    switch (shape) {
    case ApShapeRound:
    case ApShapeSquare:
    case ApShapeOctagon:
    case ApShapeThermal:
    case ApShapeButterFly:
    case ApShapeMoire:
    case ApShapeUndef:
        return true;
    default:
        return false;
    }
}

// True only when both the outline and the hole are round. Such a donut looks the same at every
// angle, and its second number is the hole size instead of the height.
bool IsRoundDonut(const CAperture& aperture)
{
    const auto* donut = dynamic_cast<const CApDonut*>(&aperture);
    return donut && donut->GetOuterShape() == ApShapeRound && donut->GetInnerShape() == ApShapeRound;
}

}  // namespace

// Returns 1 once a menu has been shown, even if the user chose nothing, and 0 for an empty list. A
// choice of 0 means no command, so an entry with id 0 could never run.
int CDataTreeHandler::PopupAndRun(std::vector<PopupMenuEntry> entries, INavTree& tree, TreeItem item)
{
    if (entries.empty())
        return 0;
    PopupMenuRequest request;
    request.entries = std::move(entries);
    if (const int choice = UiPort().PopupMenu(request))
        RunMenuCommand(choice, tree, item);
    return 1;
}

void CDataTreeHandler::RunMenuCommand(int, INavTree&, TreeItem) {}

// A single-size shape gives "width", a round donut "width:hole", and other shapes, donuts with a
// non-round side included, "width:height".
std::string ApertureSizeText(const CAperture& aperture)
{
    std::string text = Coord(aperture.GetWidth());
    const int shape = aperture.GetShapeType();
    if (shape == ApShapeDonut) {
        const auto* donut = dynamic_cast<const CApDonut*>(&aperture);
        // If the aperture reports a donut shape but is not a CApDonut, the cast is null and the
        // height is shown instead.
        text += ":" + Coord(donut && IsRoundDonut(aperture) ? donut->GetInnerSize() : aperture.GetHeight());
    } else if (!HasSingleSize(shape)) {
        text += ":" + Coord(aperture.GetHeight());
    }
    return text;
}

// Tells whether angle and mirror mean something for the shape. LoadApertures shows "n/a" in those
// two rows when this is false.
bool ApertureTurns(const CAperture& aperture)
{
    return aperture.GetShapeType() != ApShapeRound && !IsRoundDonut(aperture);
}

// --- handlers

int CLayersEventHandler::OnBeginDrag(const TreeViewRecord&, INavTree&) { return NodeKind() == 1 ? 1 : 0; }

// This handler belongs to the row under the mouse, and dragged is the row being moved. Only a
// layer's own row (node kind 1) takes drops: another layer, or a composite set when this layer is
// empty.
bool CLayersEventHandler::CanDrop(TreeItem dragged, INavTree& target)
{
    if (NodeKind() != 1)
        return false;
    // The dragged item is looked up in the target tree, so an item that has no data handler there
    // is refused.
    const CDataTreeHandler* h = DataHandlerOf(target, dragged);
    if (!h)
        return false;
    // Handlers hold layer numbers, so comparing them is enough to refuse a drop of a layer onto
    // itself.
    if (h->Kind() == kHandlerLayers)
        return static_cast<const CLayersEventHandler*>(h)->Layer() != Layer();
    // A composite goes onto a layer only while that layer holds nothing. A missing design or a
    // layer number that no longer resolves also refuses the drop.
    if (h->Kind() == kHandlerComposites && h->NodeKind() == 1) {
        CLayerTable* table = Owner().Design();
        CLayer* layer = table ? table->GetLayer(Layer()) : nullptr;
        return layer && layer->IsEmpty(true);
    }
    return false;
}

int CApEventHandler::OnBeginDrag(const TreeViewRecord&, INavTree&) { return NodeKind() == 1 ? 1 : 0; }

// The answer runs the other way round from OnBeginDrag: a definition's own row gives 0, the root
// and the detail rows give 1.
int CCustomApEventHandler::OnBeginLabelEdit(const TreeLabelRecord&, INavTree&) { return NodeKind() == 1 ? 0 : 1; }

int CLayerSetEventHandler::OnBeginLabelEdit(const TreeLabelRecord&, INavTree&) { return NodeKind() == 1 ? 0 : 1; }

int CNetEventHandler::OnItemExpanding(const TreeViewRecord& record, INavTree& tree)
{
    CNavDataTree& owner = Owner();
    // The callback captures the tree object and not this handler, so it does not depend on the
    // handler living through the load. LoadNets returns null when the user abandons it, which the
    // callback passes on as false.
    return TreeRules::ExpandLazyBranch(record, tree, NodeKind(), [&owner] { return owner.LoadNets(true) != nullptr; });
}

int CExtNetEventHandler::OnItemExpanding(const TreeViewRecord& record, INavTree& tree)
{
    CNavDataTree& owner = Owner();
    // Same pattern as for nets: null from an abandoned load becomes false.
    return TreeRules::ExpandLazyBranch(record, tree, NodeKind(),
                                       [&owner] { return owner.LoadExternalNets(true) != nullptr; });
}

// --- the tree

CNavDataTree::CNavDataTree(INavTree& tree) : m_tree(tree)
{
    // Each option defaults to 0, so with no stored settings all of them are off.
    const CSettingsFile& s = AppSettings();
    singleClickApertureHighlight = s.GetInt(kDataSection, "Single Click Aperture Highlight", 0) != 0;
    partSortField = s.GetInt(kDataSection, "Part Sort Field", 0);
    // The sort field must be 0 to 3. A stored value outside that, say 7, falls back to 0 before it
    // is used.
    if (partSortField < 0 || partSortField > 3)
        partSortField = 0;
    groupTopBottom = s.GetInt(kDataSection, "Group Parts Top or Bottom", 0) != 0;
    groupAssociated = s.GetInt(kDataSection, "Group Parts Associated or Unassociated", 0) != 0;
    groupPopulated = s.GetInt(kDataSection, "Group Parts Populate", 0) != 0;
    groupPaste = s.GetInt(kDataSection, "Group Parts Paste Assignment", 0) != 0;
}

CNavDataTree::~CNavDataTree()
{
    // The items may outlive the tree object: their link must not.
    if (m_editing)
        m_editing->EndEditing();
    // Options changed while the tree lived are stored here, so they reach the settings without a
    // separate save.
    WriteOptions();
}

void CNavDataTree::WriteOptions() const
{
    CSettingsFile& s = AppSettings();
    s.PutInt(kDataSection, "Single Click Aperture Highlight", singleClickApertureHighlight ? 1 : 0);
    s.PutInt(kDataSection, "Part Sort Field", partSortField);
    s.PutInt(kDataSection, "Group Parts Top or Bottom", groupTopBottom ? 1 : 0);
    s.PutInt(kDataSection, "Group Parts Associated or Unassociated", groupAssociated ? 1 : 0);
    s.PutInt(kDataSection, "Group Parts Populate", groupPopulated ? 1 : 0);
    s.PutInt(kDataSection, "Group Parts Paste Assignment", groupPaste ? 1 : 0);
}

// A design set on this tree wins over the program's current layer table. The result can still be
// null, which is why the loaders test it and then show empty branches.
CLayerTable* CNavDataTree::Design() const { return m_design ? m_design : GetLayerTable(); }

// Drops handles of roots that were removed from the tree by some other route, so that later code
// neither uses a dead item nor believes a root still exists.
void CNavDataTree::ForgetMissingRoots()
{
    // A root counts only while the tree still holds it where it belongs.
    auto holds = [this](TreeItem parent, TreeItem item) {
        // The stored handle is only compared with items the tree lists now. It is not passed to
        // the tree, since it may no longer name a live item.
        for (TreeItem c = m_tree.FirstChildOf(parent); c; c = m_tree.NextSiblingOf(c))
            if (c == item)
                return true;
        return false;
    };
    // The top-level roots are checked first. The Parts and Fiducials check below walks the
    // children of Assembly and needs that handle to be good already.
    for (int r = 0; r < kRootCount; ++r) {
        if (r == kRootParts || r == kRootFiducials)
            continue;
        if (m_roots[r] && !holds(nullptr, m_roots[r]))
            m_roots[r] = nullptr;
    }
    // These two live under Assembly, so they are gone as soon as Assembly is gone.
    for (Root r : {kRootParts, kRootFiducials})
        if (m_roots[r] && (!m_roots[kRootAssembly] || !holds(m_roots[kRootAssembly], m_roots[r])))
            m_roots[r] = nullptr;
}

// All roots or none: if one is missing, the others are deleted too and the full set is inserted
// again, which keeps the roots in the order of kDataRoots. Rows already loaded under them go with
// them, so the branches must be loaded again afterwards.
void CNavDataTree::BuildDataTreeRoots()
{
    ForgetMissingRoots();
    int present = 0;
    for (TreeItem item : m_roots)
        present += item ? 1 : 0;
    // With the full set present nothing is touched, so loaders can call this freely without losing
    // other branches.
    if (present == kRootCount)
        return;
    for (Root root : kDataRootDeleteOrder) {
        if (TreeItem item = m_roots[root])
            m_tree.RemoveBranch(item, true);
        // Removing Assembly takes its children along. Their handles are cleared here because they
        // have no entry of their own in the delete order.
        if (root == kRootAssembly)
            m_roots[kRootParts] = m_roots[kRootFiducials] = nullptr;
        m_roots[root] = nullptr;
    }
    for (const tagDATAROOT& r : kDataRoots) {
        // kDataRoots lists Assembly before Parts and Fiducials, so its new handle is already
        // stored when it is read here as their parent. Moving them ahead of it would put them at
        // the top level.
        TreeItem parent = r.root == kRootParts || r.root == kRootFiducials ? m_roots[kRootAssembly] : nullptr;
        // Only Assembly gets its handler at once. The other roots start without one, and a loader
        // sets it when it fills the branch.
        CTreeItemEventHandler* handler = r.root == kRootAssembly ? new CAssemblyEventHandler(*this) : nullptr;
        m_roots[r.root] = Add(parent, r.text, r.image, handler);
    }
    partSortField = 0;
}

void CNavDataTree::DeleteAllRoots()
{
    for (Root root : kDataRootDeleteOrder) {
        if (TreeItem item = m_roots[root])
            m_tree.RemoveBranch(item, true);
        m_roots[root] = nullptr;
    }
    // Clears Parts and Fiducials as well, which are not in the delete order and went with
    // Assembly.
    m_roots.fill(nullptr);
}

// Hands the handler over with the new item, so the caller must not delete it. A null handler makes
// a plain row that has no tip and no key.
TreeItem CNavDataTree::Add(TreeItem parent, const std::string& text, int image, CTreeItemEventHandler* handler)
{
    TreeItem item = m_tree.InsertItem(parent, text, handler);
    m_tree.SetImageOf(item, image);
    return item;
}

// Gives a loader its root collapsed, without children and with a handler of the right kind. Takes
// ownership of the handler passed in, which is deleted here if the old one stays. The tree may
// have rebuilt all roots on the way, so a root handle read before this call must not be used after
// it.
TreeItem CNavDataTree::PrepareRoot(Root root, CTreeItemEventHandler* handler)
{
    // Held from the first line on, so the new handler is freed both when the old one is kept and
    // when something below throws.
    std::unique_ptr<CTreeItemEventHandler> fresh(handler);
    BuildDataTreeRoots();
    TreeItem item = m_roots[root];
    m_tree.SetExpanded(item, false);
    // Asks for the first child each time, because the item just removed can't be used to step to
    // its sibling.
    while (TreeItem child = m_tree.FirstChildOf(item))
        m_tree.RemoveBranch(child, true);
    // The root's handler stays when it is of the branch's kind: the handler that called the
    // loader (a lazy expand) may be it.
    const CDataTreeHandler* old = DataHandlerOf(m_tree, item);
    // Three cases replace the handler: there is none, it is of another kind, or it is not a root
    // handler (node kind 0). Replacing it in the other case could destroy the object whose method
    // is still running.
    if (!old || old->Kind() != fresh->Kind() || old->NodeKind() != 0)
        m_tree.SetHandlerOf(item, fresh.release());
    return item;
}

// If the root is selected, its handler is told of a selection change although the selection did
// not move, because the rows below it have just been rebuilt. Only newItem is filled in the
// record.
void CNavDataTree::SelectionRefresh(TreeItem root)
{
    m_tree.EnsureVisible(root);
    if (m_tree.IsSelected(root))
        if (CTreeItemEventHandler* h = m_tree.HandlerOf(root)) {
            TreeViewRecord record;
            record.newItem = root;
            h->OnSelChanged(record, m_tree);
        }
}

// The caption counts layers with data and named layers. With one filled layer, one empty layer of
// a known type and one empty undefined layer it reads "Layers (1/2)", and the third gets a row
// only when showUnusedLayers is set.
TreeItem CNavDataTree::LoadLayers()
{
    TreeItem root = PrepareRoot(kRootLayers, new CLayersEventHandler(*this, 0, 0));
    CLayerTable* table = Design();
    int data = 0, named = 0;
    for (int n = 0; table && n < table->GetCount(); ++n) {
        CLayer* layer = table->GetLayer(n);
        if (!layer || !layer->HasStorage())
            continue;
        const bool empty = layer->IsEmpty(true);
        const bool unused = empty && layer->Type == LT_UNDEFINED;
        // Both counts are taken before the filter below, so the caption does not change with
        // showUnusedLayers.
        data += empty ? 0 : 1;
        named += unused ? 0 : 1;
        if (unused && !showUnusedLayers)
            continue;
        std::string suffix;
        // A composite shows its own polarity. Other layers get a mark only when they hold clear
        // items.
        if (layer->Type == LT_COMPOSITE)
            suffix = layer->Polarity == 1 ? " [Dark]" : " [Clear]";
        else if (layer->HasClearItems())
            suffix = " [Mixed]";
        char count[32];
        std::snprintf(count, sizeof count, " (%d)", layer->CountItems(true, ITEM_LIST_END));
        // Layer numbers start at 0 in the program and at 1 on screen, so n = 0 gives "L1: name
        // [Mixed] (42)". ShortenLabel finds the suffix and the count by the space before each
        // bracket, so these spaces must stay.
        const std::string label = "L" + std::to_string(n + 1) + ": " + layer->GetName() + suffix + count;
        TreeItem item = Add(root, label, unused ? kDataImageUnusedLayer : kDataImageLayerBase + LayerTypeIconIndex(layer->Type),
                            new CLayersEventHandler(*this, 1, n));
        // The detail rows are numbered 2 to 6 by meaning, and InfoTip uses the number as an index
        // into its list of texts. A new row needs a new number and a text at that index.
        Add(item, layer->GetName(), kDataImageRow, new CLayersEventHandler(*this, 2, n));
        Add(item, layer->GetTypeName(), kDataImageRow, new CLayersEventHandler(*this, 3, n));
        Add(item, CLayerFunctionName(layer->Function), kDataImageRow, new CLayersEventHandler(*this, 4, n));
        // A layer without a side has no such row. The rows after it keep their numbers, so a node
        // kind is not a position under the parent.
        if (layer->Side != 0)
            Add(item, LayerSideName(layer->Side), kDataImageRow, new CLayersEventHandler(*this, 5, n));
        if (layer->IsNCLayer()) {
            // An NC layer without a tool table still gets the row, with an empty text.
            const INcToolTable* entry = layer->GetToolTableEntry();
            Add(item, entry ? entry->GetName() : std::string(), kDataImageRow, new CLayersEventHandler(*this, 6, n));
        }
    }
    m_tree.SetTextOf(root, DataFormat("Layers (%d/%d)", data, named));
    SelectionRefresh(root);
    return root;
}

// The caption counts used and defined apertures. An aperture of undefined shape that is in use
// counts as used but not as defined, so a design with only that one reads "Apertures (1/0)".
TreeItem CNavDataTree::LoadApertures()
{
    TreeItem root = PrepareRoot(kRootApertures, new CApEventHandler(*this, 0, 0));
    CLayerTable* table = Design();
    const CApertureList* list = table ? table->GetApertureList() : nullptr;
    int used = 0, defined = 0;
    if (list) {
        const int last = std::min(list->GetLastDCode(), kLastUserDCode);
        // The range is held to user D-codes at both ends. If the first code the list reports lies
        // below kFirstUserDCode, the loop ends before its first pass.
        for (int d = list->GetFirstDCode(false); d >= kFirstUserDCode && d <= last; ++d) {
            const CAperture* ap = list->GetAt(d);
            const int uses = ap ? ap->GetUseCount() : 0;
            const bool real = ap && ap->GetShapeType() != ApShapeUndef;
            // An undefined aperture is passed over only while nothing uses it. When something
            // does, it stays visible so that the use can be seen.
            if (!ap || (!real && uses <= 0) || ap->IsHidden())
                continue;
            // Counted before the unused filter, as with layers, so the caption is the same whether
            // unused apertures are shown or not.
            defined += real ? 1 : 0;
            used += uses > 0 ? 1 : 0;
            if (uses <= 0 && !showUnusedApertures)
                continue;
            const std::string size = ApertureSizeText(*ap);
            // Only custom apertures carry their name in the label. ShortenLabel removes just the
            // polarity marks, so an ordinary name in brackets survives it.
            const std::string suffix = ap->IsCustom() ? " [" + ap->GetName() + "]" : "";
            char count[32];
            std::snprintf(count, sizeof count, " (%d)", uses);
            TreeItem item = Add(root, "D" + std::to_string(d) + ": " + size + suffix + count,
                                kDataImageApertureBase + DcodeIconIndex(*ap), new CApEventHandler(*this, 1, d));
            const bool turns = ApertureTurns(*ap);
            char angle[32];
            // The rotation is stored in thousandths: 45000 shows as "45" and 22500 as "22.5".
            std::snprintf(angle, sizeof angle, "%g", ap->GetRotation() / 1000.0);
            Add(item, ap->GetName(), kDataImageRow, new CApEventHandler(*this, 2, d));
            Add(item, size, kDataImageRow, new CApEventHandler(*this, 3, d));
            // IsWhollyGrey compares the text of this row and the next with "n/a", so the wording
            // must be the same in both places.
            Add(item, turns ? angle : "n/a", kDataImageRow, new CApEventHandler(*this, 4, d));
            Add(item, turns ? (ap->IsMirrored() ? "Y" : "N") : "n/a", kDataImageRow, new CApEventHandler(*this, 5, d));
            Add(item, ap->GetTypeName(), kDataImageRow, new CApEventHandler(*this, 6, d));
            Add(item, ap->GetNegDrawMode() == 1 ? "Transparent" : "Scratch", kDataImageRow,
                new CApEventHandler(*this, 7, d));
        }
    }
    m_tree.SetTextOf(root, DataFormat("Apertures (%d/%d)", used, defined));
    SelectionRefresh(root);
    return root;
}

TreeItem CNavDataTree::LoadCustomApertures()
{
    // The root's handler gets index -1, because 0 is a real definition index.
    TreeItem root = PrepareRoot(kRootCustomApertures, new CCustomApEventHandler(*this, 0, -1));
    CLayerTable* table = Design();
    CApertureList* list = table ? table->GetApertureList() : nullptr;
    int all = 0, used = 0;
    if (list) {
        // Must run before the loop, which reads useCount from each definition.
        list->CountCustomAps(true);
        // The index is the slot in the list, and handlers keep it as their key. Slots that are
        // skipped leave gaps, so it is not the row's position in the tree.
        for (int i = 0; i < list->GetCustomApCount(); ++i) {
            const CCustomAp* def = list->GetCustomApAt(i);
            // A deleted definition leaves a free slot behind.
            if (!def || def->IsFree() || def->IsHidden())
                continue;
            ++all;
            const int uses = static_cast<int>(def->useCount);
            used += uses > 0 ? 1 : 0;
            if (uses <= 0 && !showUnusedCustomAps)
                continue;
            char count[32];
            std::snprintf(count, sizeof count, " (%d)", uses);
            TreeItem item = Add(root, def->name + count, kDataImageCustomAps, new CCustomApEventHandler(*this, 1, i));
            Add(item, Coord(def->GetWidth()) + ":" + Coord(def->GetHeight()), kDataImageRow,
                new CCustomApEventHandler(*this, 2, i));
            std::vector<int> codes;
            list->DCodesUsingCustomAp(codes, i);
            const std::string text = DCodeListText(codes);
            // For codes 10, 11, 12 and 15 the row reads "D10-12,15". With no codes it stays empty
            // instead of showing a lone "D".
            Add(item, text.empty() ? text : "D" + text, kDataImageRow, new CCustomApEventHandler(*this, 3, i));
        }
    }
    m_tree.SetTextOf(root, DataFormat("Custom Apertures (%d/%d)", used, all));
    SelectionRefresh(root);
    return root;
}

TreeItem CNavDataTree::LoadToolTables()
{
    TreeItem root = PrepareRoot(kRootNcTools, new CNCTablesEventHandler(*this));
    CLayerTable* table = Design();
    int count = 0;
    if (table) {
        for (const auto& entry : table->ToolTables()) {
            // No handler yet: FillToolTable sets one that carries the table's name and its own
            // unused setting.
            TreeItem item = Add(root, entry->GetName() + " ", kDataImageToolTable, nullptr);
            FillToolTable(entry->GetName(), item, showUnusedTools);
            ++count;
        }
    }
    m_tree.SetTextOf(root, DataFormat("Tool Tables (%d)", count));
    SelectionRefresh(root);
    return root;
}

// Refreshes one table's branch, or adds it if it is new, and leaves the other tables alone. The
// name is taken by value because FillToolTable replaces the branch's handler, and a reference to
// the name held in that handler would then dangle.
TreeItem CNavDataTree::LoadToolTable(std::string name, bool showUnused)
{
    TreeItem root = m_roots[kRootNcTools];
    CLayerTable* table = Design();
    // Without a root everything is loaded. With a root but no design, or no table of that name,
    // the tree stays as it is and the root is returned.
    if (!root || !table || !table->FindToolTableEntry(name.c_str()))
        return root ? root : LoadToolTables();
    // Branches are matched by the name in the handler, since the caption also contains the counts.
    for (TreeItem child = m_tree.FirstChildOf(root); child; child = m_tree.NextSiblingOf(child)) {
        const auto* h = dynamic_cast<const CNCToolTableEventHandler*>(m_tree.HandlerOf(child));
        if (h && h->TableName() == name) {
            FillToolTable(name, child, showUnused);
            return child;
        }
    }
    // Only this path changes how many tables are shown, so only here is the root's caption written
    // again.
    TreeItem item = Add(root, name + " ", kDataImageToolTable, nullptr);
    FillToolTable(name, item, showUnused);
    m_tree.SetTextOf(root, DataFormat("Tool Tables (%d)", static_cast<int>(table->ToolTables().size())));
    return item;
}

// Rebuilds one table's branch in place. The item itself survives, so its position and the caller's
// handle stay good.
void CNavDataTree::FillToolTable(std::string name, TreeItem item, bool showUnused)
{
    while (TreeItem child = m_tree.FirstChildOf(item))
        m_tree.RemoveBranch(child, true);
    // Set before the table is looked up, so a name that resolves to nothing still leaves a branch
    // with the right handler, the plain name and no rows. showUnused is stored in the handler,
    // which gives each table its own setting apart from showUnusedTools.
    m_tree.SetHandlerOf(item, new CNCToolTableEventHandler(*this, 1, name, 0, showUnused));
    m_tree.SetTextOf(item, name);
    CLayerTable* table = Design();
    INcToolTable* entry = table ? table->FindToolTableEntry(name.c_str()) : nullptr;
    if (!entry)
        return;
    // The hits of every table are counted over the design's NC layers.
    table->CountToolHits(0);
    int used = 0, defined = 0;
    // Tool numbers start at 1 and the highest one is included. Numbers without a tool are skipped.
    for (int t = 1; t <= entry->GetMaxToolNumber(); ++t) {
        CNCTool* tool = entry->HasTool(t) ? entry->GetTool(t) : nullptr;
        if (!tool)
            continue;
        // Counted before the filter, so the caption gives the same used and defined numbers when
        // unused tools are hidden.
        ++defined;
        used += tool->hitCount > 0 ? 1 : 0;
        if (tool->hitCount <= 0 && !showUnused)
            continue;
        const std::string size = Coord(tool->size);
        char label[96];
        std::snprintf(label, sizeof label, "T%d: %s (%d)", t, size.c_str(), tool->hitCount);
        const int image = tool->type == 1 ? kDataImageDrillTool : tool->type == 2 ? kDataImageMillTool : kDataImageOtherTool;
        TreeItem row = Add(item, label, image, new CNCToolTableEventHandler(*this, 2, name, t, showUnused));
        Add(row, size, kDataImageRow, new CNCToolTableEventHandler(*this, 3, name, t, showUnused));
        Add(row, ToolTypeText(tool->type), kDataImageRow, new CNCToolTableEventHandler(*this, 4, name, t, showUnused));
        Add(row, ToolUsageText(tool->usage), kDataImageRow, new CNCToolTableEventHandler(*this, 5, name, t, showUnused));
        const std::string legend = tool->GetLegendText();
        // A tool without a legend shows "?", so the row is never blank.
        Add(row, legend.empty() ? "?" : legend, kDataImageRow, new CNCToolTableEventHandler(*this, 6, name, t, showUnused));
    }
    char label[160];
    std::snprintf(label, sizeof label, "%s (%d/%d)", name.c_str(), used, defined);
    m_tree.SetTextOf(item, label);
}

// Takes exactly the sets that LoadLayerSets leaves out, so a set has its row under at most one of
// the two roots.
TreeItem CNavDataTree::LoadComposites()
{
    TreeItem root = PrepareRoot(kRootComposites, new CCompEventHandler(*this, 0, 0));
    CLayerTable* table = Design();
    CLayerSetList* sets = table ? table->GetLayerSets() : nullptr;
    int count = 0;
    for (int i = 0; sets && i < sets->GetCount(); ++i) {
        const CLayerSet* set = sets->GetAt(i);
        if (!set || set->kind != LSK_COMPOSITE)
            continue;
        ++count;
        std::string name = set->GetNameText();
        // Long set names are cut to 99 characters for the tree; the set itself is not changed, as
        // this is a copy.
        if (name.size() > 99)
            name.resize(99);
        // The key here is the set's id, whereas rows under Layer Sets are keyed by name. The two
        // are not interchangeable.
        TreeItem item = Add(root, name, kDataImageComposite, new CCompEventHandler(*this, 1, set->id));
        for (int n : set->Members()) {
            // A member number without a layer is left out and the rest of the set is still shown.
            const CLayer* layer = table->GetLayer(n);
            if (!layer)
                continue;
            Add(item, "L" + std::to_string(n + 1) + ": " + layer->GetName(),
                layer->Polarity == 1 ? kDataImageDarkMember : kDataImageClearMember, new CCompEventHandler(*this, 2, n));
        }
    }
    SetCompositesCount(count);
    SelectionRefresh(root);
    return root;
}

TreeItem CNavDataTree::LoadLayerSets()
{
    TreeItem root = PrepareRoot(kRootLayerSets, new CLayerSetEventHandler(*this, 0, 0));
    CLayerTable* table = Design();
    CLayerSetList* sets = table ? table->GetLayerSets() : nullptr;
    int count = 0;
    for (int i = 0; sets && i < sets->GetCount(); ++i) {
        const CLayerSet* set = sets->GetAt(i);
        if (!set || set->kind == LSK_COMPOSITE)
            continue;
        ++count;
        // Sets of other kinds are counted above but get no row, so the caption can be higher than
        // the number of rows.
        if (set->kind != LSK_NORMAL && set->kind != LSK_DRILL && set->kind != LSK_MCM)
            continue;
        const int image = set->kind == LSK_NORMAL ? kDataImageNormalSet
                          : set->kind == LSK_DRILL ? kDataImageDrillSet
                                                   : kDataImageLtccSet;
        // A set that is not valid stays visible with a mark after its name, but its members are
        // not listed.
        const bool valid = set->IsValid();
        // The key is the name's string id, because InfoTip finds the set again with FindByName.
        TreeItem item = Add(root, std::string(set->GetNameText()) + (valid ? "" : "<Not valid>"), image,
                            new CLayerSetEventHandler(*this, 1, static_cast<int64_t>(set->name)));
        if (!valid)
            continue;
        // Adds a member row if the layer exists. A negative memberImage asks for the icon of the
        // layer's own type.
        auto addMember = [&](int n, int memberImage) {
            const CLayer* layer = table->GetLayer(n);
            if (layer)
                Add(item, "L" + std::to_string(n + 1) + ": " + layer->GetName(),
                    memberImage < 0 ? kDataImageLayerBase + LayerTypeIconIndex(layer->Type) : memberImage,
                    new CLayerSetEventHandler(*this, 2, n));
        };
        // A drill set's drill layer comes first with its own icon, ahead of the layers it belongs
        // to.
        if (const auto* drill = dynamic_cast<const CDrillLayerSet*>(set))
            addMember(drill->drillLayer, kDataImageDrillLayer);
        for (int n : set->Members())
            addMember(n, -1);
    }
    SetLayerSetsCount(count);
    SelectionRefresh(root);
    return root;
}

// PrepareRoot has emptied the branch, so each passive layer gets a new entry from
// LoadEmbeddedPassiveLayer, in layer order.
TreeItem CNavDataTree::LoadEmbeddedPassives()
{
    PromptMessage("loading navigator...");
    SetBusy(true, false);
    TreeItem root = PrepareRoot(kRootPassives, new CEPEventHandler(*this, 0, 0));
    CLayerTable* table = Design();
    for (int n = 0; table && n < table->GetCount(); ++n)
        if (CLayer* layer = table->GetLayer(n); layer && IsPassiveType(layer->Type))
            LoadEmbeddedPassiveLayer(*layer);
    m_tree.EnsureVisible(root);
    SetBusy(false, false);
    PromptMessage("");
    return root;
}

// Can run alone for one layer: it builds the roots if needed, finds the layer's entry or adds one,
// and refills it. Entries are matched by layer id and not by layer number.
TreeItem CNavDataTree::LoadEmbeddedPassiveLayer(CLayer& layer)
{
    PromptMessage("loading Navigator...");
    SetBusy(true, false);
    BuildDataTreeRoots();
    TreeItem root = m_roots[kRootPassives];
    // When this runs before LoadEmbeddedPassives the root has no handler yet, so one is given
    // here.
    if (!m_tree.HandlerOf(root))
        m_tree.SetHandlerOf(root, new CEPEventHandler(*this, 0, 0));
    TreeItem entry = nullptr;
    for (TreeItem c = m_tree.FirstChildOf(root); c && !entry; c = m_tree.NextSiblingOf(c))
        if (const auto* h = dynamic_cast<const CEPEventHandler*>(m_tree.HandlerOf(c)); h && h->Object() == layer.ID)
            entry = c;
    // Added without a handler, which FillEmbeddedPassiveLayer sets right afterwards together with
    // the layer id.
    if (!entry)
        entry = Add(root, "L" + std::to_string(layer.GetNumber() + 1) + ": " + layer.GetName(),
                    kDataImageLayerBase + LayerTypeIconIndex(layer.Type), nullptr);
    FillEmbeddedPassiveLayer(layer, entry);
    SetBusy(false, false);
    PromptMessage("");
    return entry;
}

// Brings one layer's entry up to date after a change. If the root is not in the tree nothing is
// built, and a layer whose type is no longer passive loses its entry.
void CNavDataTree::UpdateEmbeddedPassiveLayer(CLayer& layer)
{
    ForgetMissingRoots();
    TreeItem root = m_roots[kRootPassives];
    if (!root)
        return;
    if (IsPassiveType(layer.Type)) {
        LoadEmbeddedPassiveLayer(layer);
        return;
    }
    for (TreeItem c = m_tree.FirstChildOf(root); c; c = m_tree.NextSiblingOf(c))
        if (const auto* h = dynamic_cast<const CEPEventHandler*>(m_tree.HandlerOf(c)); h && h->Object() == layer.ID) {
            // The loop must end here, because c has just been removed and can't be used to reach
            // its sibling.
            m_tree.RemoveBranch(c, true);
            return;
        }
}

// Empties the entry and builds it again: conductive layer, material constant, then the three flash
// groups. The node kinds given here are the ones UpdateEmbeddedPassive looks for.
void CNavDataTree::FillEmbeddedPassiveLayer(CLayer& layer, TreeItem entry)
{
    while (TreeItem child = m_tree.FirstChildOf(entry))
        m_tree.RemoveBranch(child, true);
    const uint32_t id = layer.ID;
    m_tree.SetHandlerOf(entry, new CEPEventHandler(*this, 1, id));
    CLayerTable* table = Design();
    const tagPASSIVEINFO* info = layer.HasPassiveInfo() ? layer.GetPassiveInfo() : nullptr;
    // Null, shown as "None", when there is no passive info, no design, no layer id set, or an id
    // that matches no layer.
    const CLayer* conductive = info && table && info->EPCondLyr ? table->FindLayerById(info->EPCondLyr) : nullptr;
    Add(entry,
        conductive ? std::to_string(conductive->GetNumber() + 1) + ": " + conductive->GetName()
                   : std::string("Conductive Layer: None"),
        kDataImageRow, new CEPEventHandler(*this, 2, id));
    char constant[64];
    std::snprintf(constant, sizeof constant, "%.3lf", info ? info->EPMatConst : 0.0);
    Add(entry, constant, kDataImageRow, new CEPEventHandler(*this, 3, id));
    TreeItem groups[3] = {
        Add(entry, "Valid Embedded Passives", kDataImageRow, new CEPEventHandler(*this, kEpValidGroup, id)),
        Add(entry, "Invalid Embedded Passives", kDataImageRow, new CEPEventHandler(*this, kEpInvalidGroup, id)),
        Add(entry, "Non-Embedded Passive Flashes", kDataImageRow, new CEPEventHandler(*this, kEpPlainGroup, id)),
    };
    for (int64_t i = 0, n = layer.GetSlotCount(); i < n; ++i) {
        CItemSlot* slot = layer.GetSlot(i);
        // Slots can be empty or hold a deleted item. Only live flashes belong in the groups.
        if (!slot || !slot->HasLiveItem() || slot->item->GetType() != ITEM_FLASH)
            continue;
        const int group = PassiveGroupOf(*slot->item);
        // The group kinds must lie two apart in the order of the array: the valid group gives (0)
        // / 2 = 0, the next gives 2 / 2 = 1 and the last 4 / 2 = 2. The number between two groups
        // is the kind of a flash row, group + 1.
        AddPassiveFlash(groups[(group - kEpValidGroup) / 2], group, id, *slot->item);
    }
}

// A flash without the passive flag is plain. A flagged one is valid only while its links exist, so
// the result can change without the flash itself changing.
int CNavDataTree::PassiveGroupOf(CDbItem& flash)
{
    if (!flash.HasFlag(IF_EMBEDDED_PASSIVE))
        return kEpPlainGroup;
    return PassiveLinksExist(&flash) ? kEpValidGroup : kEpInvalidGroup;
}

TreeItem CNavDataTree::AddPassiveFlash(TreeItem group, int groupKind, uint32_t layerId, CDbItem& flash)
{
    const int64_t uid = flash.GetUniqueId();
    const TPt<int> at = flash.GetLocation();
    const std::string where = Coord(at.x) + ":" + Coord(at.y);
    if (groupKind == kEpPlainGroup)
        return Add(group, where, kDataImageRow, new CEPEventHandler(*this, groupKind + 1, layerId, uid));
    const CUserProp* ref = flash.GetPropertyList() ? flash.GetPropertyList()->Find(StringId("EPRefDes")) : nullptr;
    // The property is read as a string only after its kind is checked; one of another kind counts
    // as no name.
    const std::string name = ref && ref->GetKind() == UPK_STRING ? NameOf(ref->GetString()) : std::string();
    TreeItem item = Add(group, name.empty() ? "???" : name, kDataImageRow,
                        new CEPEventHandler(*this, groupKind + 1, layerId, uid));
    FillPassiveFlashRows(item, groupKind, flash);
    return item;
}

// Clears old rows first, so it serves both a new flash row and one refreshed in place. Only the
// valid group shows a resistance.
void CNavDataTree::FillPassiveFlashRows(TreeItem item, int groupKind, CDbItem& flash)
{
    while (TreeItem child = m_tree.FirstChildOf(item))
        m_tree.RemoveBranch(child, true);
    const TPt<int> at = flash.GetLocation();
    Add(item, Coord(at.x) + ":" + Coord(at.y), kDataImageRow, nullptr);
    if (groupKind == kEpValidGroup)
        Add(item, GetResistanceText(&flash), kDataImageRow, nullptr);
}

// Updates the rows of one flash without reloading the layer, and does nothing if the layer has no
// entry in the tree. The shared layer rows are refreshed on the way.
void CNavDataTree::UpdateEmbeddedPassive(CLayer& layer, CDbItem& flash)
{
    ForgetMissingRoots();
    TreeItem root = m_roots[kRootPassives];
    TreeItem entry = nullptr;
    for (TreeItem c = root ? m_tree.FirstChildOf(root) : nullptr; c && !entry; c = m_tree.NextSiblingOf(c))
        if (const auto* h = dynamic_cast<const CEPEventHandler*>(m_tree.HandlerOf(c)); h && h->Object() == layer.ID)
            entry = c;
    if (!entry)
        return;
    const int group = PassiveGroupOf(flash);
    const int64_t uid = flash.GetUniqueId();
    CLayerTable* table = Design();
    const tagPASSIVEINFO* info = layer.HasPassiveInfo() ? layer.GetPassiveInfo() : nullptr;
    // One pass over the entry's children also moves the flash between groups. If it was invalid
    // and is now valid, the valid group has no row for it and gets one, and the invalid group has
    // a row and loses it. Only grandchildren are removed, so c stays good for the next step.
    for (TreeItem c = m_tree.FirstChildOf(entry); c; c = m_tree.NextSiblingOf(c)) {
        const auto* h = dynamic_cast<const CEPEventHandler*>(m_tree.HandlerOf(c));
        if (!h)
            continue;
        // The text must be built the same way as in FillEmbeddedPassiveLayer, or the row would
        // change its form after an update.
        if (h->NodeKind() == 2) {
            const CLayer* conductive = info && table && info->EPCondLyr ? table->FindLayerById(info->EPCondLyr) : nullptr;
            m_tree.SetTextOf(c, conductive ? std::to_string(conductive->GetNumber() + 1) + ": " + conductive->GetName()
                                           : std::string("Conductive Layer: None"));
            continue;
        }
        if (h->NodeKind() == 3) {
            char constant[64];
            std::snprintf(constant, sizeof constant, "%.3lf", info ? info->EPMatConst : 0.0);
            m_tree.SetTextOf(c, constant);
            continue;
        }
        if (h->NodeKind() != kEpValidGroup && h->NodeKind() != kEpInvalidGroup && h->NodeKind() != kEpPlainGroup)
            continue;
        TreeItem mine = nullptr;
        for (TreeItem f = m_tree.FirstChildOf(c); f && !mine; f = m_tree.NextSiblingOf(f))
            if (const auto* fh = dynamic_cast<const CEPEventHandler*>(m_tree.HandlerOf(f)); fh && fh->Second() == uid)
                mine = f;
        // In a group the flash does not belong to, a row left from before is removed.
        if (h->NodeKind() != group) {
            if (mine)
                m_tree.RemoveBranch(mine, true);
        } else if (!mine) {
            AddPassiveFlash(c, group, layer.ID, flash);
        } else if (group != kEpPlainGroup) {
            // The flash is in the right group already, so its row is kept and only the details
            // below it are rebuilt. Plain flashes have no details.
            FillPassiveFlashRows(mine, group, flash);
        }
    }
}

TreeItem CNavDataTree::LoadAssembly(bool full)
{
    BuildDataTreeRoots();
    LoadParts(full);
    LoadFiducials(full);
    return m_roots[kRootAssembly];
}

// Writes only the caption and does nothing without the root, so the count can be set while no net
// rows are loaded.
void CNavDataTree::SetNetsCount(int nets)
{
    if (m_roots[kRootNets])
        m_tree.SetTextOf(m_roots[kRootNets], DataFormat("Nets (%d)", nets));
}

void CNavDataTree::SetCompositesCount(int count)
{
    if (m_roots[kRootComposites])
        m_tree.SetTextOf(m_roots[kRootComposites], DataFormat("Composites (%d)", count));
}

void CNavDataTree::SetLayerSetsCount(int count)
{
    if (m_roots[kRootLayerSets])
        m_tree.SetTextOf(m_roots[kRootLayerSets], DataFormat("Layer Sets (%d)", count));
}

namespace {
// Every step-th of n (every one below 20, else a tenth).
int NetLoadStep(int n) { return n < 20 ? 1 : n / 10; }

// Ends the progress display in its destructor, so the early returns of an abandoned load close it
// too.
class CDataLoadProgress {
public:
    explicit CDataLoadProgress(const char* caption) : m_handle(BeginProgress(caption)) {}
    ~CDataLoadProgress() { EndProgress(m_handle); }
    // A copy would end the same handle a second time.
    CDataLoadProgress(const CDataLoadProgress&) = delete;
    CDataLoadProgress& operator=(const CDataLoadProgress&) = delete;
    void Set(int percent) { SetProgressPos(m_handle, percent); }

private:
    ProgressHandle m_handle;
};
}  // namespace

// Looks at the abort key only at each step: with 250 nets the step is 25, so at 0, 25, 50 and so
// on. The user is asked to confirm only after the key was pressed, because && stops at the first
// false. The step is at least 1, so the remainder is always defined.
bool CNavDataTree::NetLoadAborted(int done, int count)
{
    return done % NetLoadStep(count) == 0 && IsAbortKeyPending() && ConfirmAbort(false);
}

// Puts the branch back to its state before expansion: partial rows go and the placeholder returns,
// so the user can expand it again. The null result is what tells the caller that the load was
// abandoned.
TreeItem CNavDataTree::AbandonLoad(TreeItem root, const char* what, int image)
{
    AddLogLine(std::string("Navigator: User aborted loading of ") + what + ".", LOG_WARNING);
    while (TreeItem child = m_tree.FirstChildOf(root))
        m_tree.RemoveBranch(child, true);
    Add(root, kPlaceholderText, image, nullptr);
    return nullptr;
}

// With full false only the count and a placeholder are shown; with full true all nets and their
// pads are added. Null is returned only when the user abandons the load, while no design or no
// memory still gives the root.
TreeItem CNavDataTree::LoadNets(bool full)
{
    TreeItem root = PrepareRoot(kRootNets, new CNetEventHandler(*this, 0, 0));
    CLayerTable* table = Design();
    if (!table) {
        SetNetsCount(0);
        return root;
    }
    CNetList* list = nullptr;
    try {
        // Getting the net list can run out of memory. That is reported and logged, and the branch
        // stays empty while the program goes on.
        list = &GetNets(*table);
    } catch (const std::bad_alloc&) {
        ReportError("Memory allocation failure.", -2);
        AddLogLine("Memory allocation failure.", LOG_ERROR);
        return root;
    }
    const int count = list->GetCount();
    SetNetsCount(count);
    // The placeholder gives the branch a child to expand, and expanding it runs this method again
    // with full true.
    if (!full) {
        if (table->HasNetItems())
            Add(root, kPlaceholderText, kDataImageNet, nullptr);
        SelectionRefresh(root);
        return root;
    }
    if (count == 0)
        return root;
    PromptMessage("loading Navigator...");
    SetBusy(true, false);
    // Clears the busy state and the prompt on each way out, abandoned loads included. It is
    // declared before progress, so it is destroyed after it and the progress display closes first.
    struct tagBUSYEND {
        ~tagBUSYEND()
        {
            SetBusy(false, false);
            PromptMessage("");
        }
    } busyEnd;
    // Items without a net get a row of their own with net 0 as the key.
    if (list->HasItemsWithoutNet())
        Add(root, "<None>", kDataImageNoNet, new CNetEventHandler(*this, 1, 0));
    CDataLoadProgress progress("loading Navigator Nets");
    auto aborted = [&] { return AbandonLoad(root, "Nets", kDataImageNet); };
    int done = 0;
    for (const auto& net : list->Nets()) {
        if (NetLoadAborted(done, count))
            return aborted();
        // With 250 nets the bar moves at 25, 50 and so on, to 10, 20 and so on percent.
        if (done % NetLoadStep(count) == 0)
            progress.Set(100 * done / count);
        ++done;
        TreeItem item = Add(root, NameOf(static_cast<STRID>(net->net)) + " ", kDataImageNet,
                            new CNetEventHandler(*this, 1, net->net));
        Add(item, net->power ? "Power" : "Signal", kDataImageNetRow, new CNetEventHandler(*this, 2, net->net));
        const int nodes = static_cast<int>(net->pads.size());
        for (int k = 0; k < nodes; ++k) {
            // k = 0 would pass the step test for each net, so it is left out; otherwise the abort
            // key would be read at every net instead of at every step.
            if (k > 0 && NetLoadAborted(k, nodes))
                return aborted();
            const CDbItem* pad = net->pads[static_cast<size_t>(k)];
            if (!pad || pad->GetType() != ITEM_FLASH)
                continue;
            const TPt<int> at = pad->GetLocation();
            const std::string data = NameOf(pad->GetUserData());
            // Packs layer number and store index into one key: layer 2, index 5 gives 2 * 2^32 + 5
            // = 8589934597. The cast to unsigned keeps a negative index from setting the upper
            // half, where the layer number is.
            const int64_t node = (static_cast<int64_t>(pad->GetLayerNumber()) << 32) |
                                 static_cast<uint32_t>(pad->GetStoreIndex());
            TreeItem row = Add(item,
                               "L" + std::to_string(pad->GetLayerNumber() + 1) + ": " + Coord(at.x) + ", " +
                                   Coord(at.y) + " \"" + data + "\"",
                               kDataImageNetRow, new CNetEventHandler(*this, 3, net->net, node));
            Add(row, data.empty() ? "<blank>" : data, kDataImageNodeData, new CNetEventHandler(*this, 4, net->net, node));
            // A part's pad names its part and pin.
            const auto* flash = dynamic_cast<const CDbFlash*>(pad);
            // A negative part id means the pad belongs to no part. The row also stays out when the
            // catalog finds no pin name.
            if (CPartBlock* part = flash && flash->GetPartId() >= 0 ? table->FindPartBlock(flash->GetPartId()) : nullptr) {
                std::string pin;
                if (PartCatalog().GetPinName(*part, *pad, pin))
                    Add(row, part->GetRefDes() + ":" + pin, kDataImageParts, nullptr);
            }
        }
    }
    m_tree.EnsureVisible(root);
    SelectionRefresh(root);
    return root;
}

// Works like LoadNets: caption and placeholder first, all rows when full is true, null only when
// abandoned. Missing data counts as 0 nets.
TreeItem CNavDataTree::LoadExternalNets(bool full)
{
    TreeItem root = PrepareRoot(kRootExternalNets, new CExtNetEventHandler(*this, 0, 0));
    CExternalNets* data = GetExternalNets();
    const int count = data ? static_cast<int>(data->Nets().size()) : 0;
    m_tree.SetTextOf(root, DataFormat("External Nets (%d)", count));
    if (!full) {
        if (count > 0) {
            Add(root, kPlaceholderText, kDataImageExtNet, nullptr);
            m_tree.EnsureVisible(root);
        }
        return root;
    }
    if (count == 0)
        return root;
    PromptMessage("loading Navigator...");
    SetBusy(true, false);
    struct tagBUSYEND {
        ~tagBUSYEND()
        {
            SetBusy(false, false);
            PromptMessage("");
        }
    } busyEnd;
    CDataLoadProgress progress("loading Navigator External Nets");
    if (!data->LegalShorts().empty()) {
        TreeItem shorts = Add(root, "NET_SHORT Properties", kDataImageRow, new CExtNetEventHandler(*this, 5, 0));
        int index = 0;
        for (const auto& s : data->LegalShorts()) {
            // All rows of one short share its position in LegalShorts as their key, the point row
            // as kind 6 and its net names as kind 7.
            TreeItem item = Add(shorts, Coord(s->location.x) + ", " + Coord(s->location.y), kDataImageShort,
                                new CExtNetEventHandler(*this, 6, 0, index));
            for (STRID name : s->nets)
                Add(item, NameOf(name), kDataImageExtNet, new CExtNetEventHandler(*this, 7, 0, index));
            ++index;
        }
    }
    // Sorts the stored list itself and not a copy. Net rows are keyed by id, so their keys do not
    // depend on this order.
    data->SortByName();
    CLayerTable* table = Design();
    auto aborted = [&] { return AbandonLoad(root, "External Nets", kDataImageExtNet); };
    int done = 0;
    for (const auto& net : data->Nets()) {
        if (NetLoadAborted(done, count))
            return aborted();
        if (done % NetLoadStep(count) == 0)
            progress.Set(100 * done / count);
        ++done;
        std::string name = NameOf(net->name);
        if (name.empty())
            name = "Unknown";
        const std::string internal = NameOf(net->internalNet);
        std::string label = name;
        // The internal net appears only when it tells something new. External "GND" with internal
        // "GND" reads "GND", with internal "N1" it reads "GND : N1", and without one "GND :
        // <n/a>". A split net shows "<Multiple>" here and names the net at each point instead.
        if (net->split)
            label += " : <Multiple>";
        else if (internal != name)
            label += " : " + (internal.empty() ? std::string("<n/a>") : internal);
        const int id = net->GetId();
        TreeItem item = Add(root, label, kDataImageExtNet, new CExtNetEventHandler(*this, 1, id));
        // The point rows find their point by its id: one without an id gets one now.
        std::vector<CExternalNetPt*> points;
        for (const auto& p : net->points) {
            p->GetUniqueId();
            points.push_back(p.get());
        }
        // Groups the points by side and keeps their stored order within a side. Only the pointers
        // are sorted, so the net's own list stays as it was.
        std::stable_sort(points.begin(), points.end(),
                         [](const CExternalNetPt* a, const CExternalNetPt* b) { return a->side < b->side; });
        const int nodes = static_cast<int>(points.size());
        for (int k = 0; k < nodes; ++k) {
            if (k > 0 && NetLoadAborted(k, nodes))
                return aborted();
            CExternalNetPt* p = points[static_cast<size_t>(k)];
            // A side other than the three named ones reads "Thru".
            std::string word = p->side == ExNetTop ? "Top" : p->side == ExNetInner ? "Inner" : p->side == ExNetBottom ? "Bottom" : "Thru";
            if (net->split) {
                const std::string pointNet = NameOf(p->internalNet);
                word += ": \"" + (pointNet.empty() ? std::string("None") : pointNet) + "\"";
            }
            TreeItem row = Add(item, word + ": " + Coord(p->location.x) + ", " + Coord(p->location.y), kDataImageNetRow,
                               new CExtNetEventHandler(*this, 2, id, p->uniqueId));
            const std::string ref = p->GetRefPin();
            // The reference "VIA()" is shown only for through points; at a point on one side the
            // row is left out.
            if (!ref.empty() && !(p->side != ExNetThrough && ref == "VIA()"))
                Add(row, ref, kDataImageRow, new CExtNetEventHandler(*this, 4, id, p->uniqueId));
            if (p->side == ExNetInner && table) {
                const int n = table->LayerNumberFromId(p->layerId);
                // Needs a layer id that is set and still matches a layer. The number is shown from
                // 1, so layer 0 reads "Layer: 1".
                if (p->layerId && n >= 0)
                    Add(row, DataFormat("Layer: %d", n + 1), kDataImageRow, new CExtNetEventHandler(*this, 4, id, p->uniqueId));
            }
        }
    }
    return root;
}

// --- tips and drawing

std::optional<std::string> CNavDataTree::InfoTip(TreeItem item) const
{
    // No value means no tip, which is not the same as the empty text given for a layer that no
    // longer exists. Objects are looked up again by key, since the design may have changed after
    // the row was added.
    const CDataTreeHandler* h = DataHandlerOf(m_tree, item);
    if (!h)
        return std::nullopt;
    const int sub = h->NodeKind();
    // The node kind is the index into the list. A null entry marks a kind without a fixed text,
    // and a kind past the end gives no tip, so a loader may add kinds before a text exists for
    // them.
    auto pick = [sub](std::initializer_list<const char*> texts) -> std::optional<std::string> {
        if (sub < 0 || sub >= static_cast<int>(texts.size()) || !texts.begin()[sub])
            return std::nullopt;
        return std::string(texts.begin()[sub]);
    };
    CLayerTable* table = Design();
    switch (h->Kind()) {
    case kHandlerLayers:
        // The tip explains the parts of the label, so "[polarity]" appears only for a layer with
        // clear items.
        if (sub == 1) {
            const CLayer* layer = table ? table->GetLayer(static_cast<int>(h->Object())) : nullptr;
            if (!layer)
                return std::string();
            return std::string(layer->GetTypeName()) + " " + (layer->HasClearItems() ? "[polarity] " : "") +
                   "(item count)";
        }
        return pick({"Layers (data/named)", nullptr, "Layer Name", "Layer Type", "Layer Function", "Layer Side",
                     "NC Tool Table"});
    case kHandlerApertures:
        if (sub == 1) {
            const CApertureList* list = table ? table->GetApertureList() : nullptr;
            const CAperture* ap = list ? list->GetAt(static_cast<int>(h->Object())) : nullptr;
            if (!ap)
                return std::nullopt;
            return (ap->IsCustom() ? std::string("Custom") : ap->GetName()) + " Aperture (use count)";
        }
        return pick({"Apertures (used/defined)", nullptr, "Shape", "X:Y Size", "Angle", "Mirror", "Type", "Draw Mode"});
    case kHandlerNcTables:
        return pick({"Tool Tables (count)"});
    case kHandlerNcToolTable: {
        if (sub == 2) {
            // The handler's kind already tells its class, so the static cast is enough here.
            const auto* t = static_cast<const CNCToolTableEventHandler*>(h);
            INcToolTable* entry = table ? table->FindToolTableEntry(t->TableName().c_str()) : nullptr;
            CNCTool* tool = entry && entry->HasTool(t->Tool()) ? entry->GetTool(t->Tool()) : nullptr;
            if (!tool)
                return std::nullopt;
            return std::string(ToolTypeText(tool->type)) + " Tool (use count)";
        }
        return pick({nullptr, "Tool Table (used/defined", nullptr, "Size", "Type", "Usage", "Legend"});
    }
    case kHandlerComposites:
        return pick({"Composites (count)", "Composite Layer Set", "Composite Layer"});
    case kHandlerLayerSets:
        if (sub == 1) {
            CLayerSetList* sets = table ? table->GetLayerSets() : nullptr;
            // Finds the set by the name stored in LoadLayerSets. A set renamed or deleted since
            // then gives no tip.
            const CLayerSet* set = sets ? sets->FindByName(static_cast<STRID>(h->Object())) : nullptr;
            if (!set)
                return std::nullopt;
            return set->GetKindName() + " Layer Set";
        }
        return pick({"Layer Sets (count)", nullptr, "Layer Set Layer"});
    case kHandlerNets:
        return pick({"Nets (count)", "Net", "Net Type", "Net Node", "Node UserData"});
    case kHandlerExtNets:
        return pick({"External Nets (count)", "External Net : Internal Net", "Node Type", "Node Location",
                     "Node Pin or Layer Reference", "Legal Net Shorts", "Net Short Location", "Net Name"});
    case kHandlerCustomAps:
        return pick({"Custom Apertures (used/defined)", "Custom Aperture (use count)", "X:Y Size", "Used by D-Codes"});
    case kHandlerPassives:
        return std::string("Embedded Passives");
    case kHandlerAssembly:
        return pick({"Assembly Data"});
    case kHandlerParts:
        return pick({"Parts (count)", "RefDes", "Device Name", "Pin Count", "Angle", "Side", "Device Name",
                     "Footprint Name", "Number", "Description", "Weight", "Height", "Standoff", "Mount Type",
                     "Populate", "Part Number"});
    case kHandlerFiducials:
        return pick({"Fiducials (count)"});
    default:
        return std::nullopt;
    }
}

// Takes off what the loaders append: "L1: Top [Mixed] (42)" becomes "L1: Top", while "D12: 10
// [abc] (3)" becomes "D12: 10 [abc]". The count must go first, because it stands behind the mark.
std::string CNavDataTree::ShortenLabel(const std::string& label)
{
    std::string text = label;
    // The last parenthesis is taken to be the count, so an earlier one inside a name is kept. It
    // must follow a space, and the space goes with it.
    const size_t paren = text.rfind('(');
    if (paren != std::string::npos && paren > 0 && text[paren - 1] == ' ')
        text.erase(paren - 1);
    const size_t bracket = text.rfind('[');
    if (bracket != std::string::npos && bracket > 0 && text[bracket - 1] == ' ') {
        const std::string tail = text.substr(bracket);
        // rfind with position 0 tests only the start of the tail, so just the three marks written
        // by LoadLayers are removed.
        if (tail.rfind("[Clear]", 0) == 0 || tail.rfind("[Dark]", 0) == 0 || tail.rfind("[Mixed]", 0) == 0)
            text.erase(bracket - 1);
    }
    return text;
}

// Applies to the Apertures branch only: an angle or mirror row that reads "n/a", and the row of an
// aperture nothing uses.
bool CNavDataTree::IsWhollyGrey(TreeItem item) const
{
    const CDataTreeHandler* h = DataHandlerOf(m_tree, item);
    if (!h || h->Kind() != kHandlerApertures)
        return false;
    if (h->NodeKind() == 4 || h->NodeKind() == 5)
        return m_tree.TextOf(item) == "n/a";
    if (h->NodeKind() != 1)
        return false;
    CLayerTable* table = Design();
    const CApertureList* list = table ? table->GetApertureList() : nullptr;
    const CAperture* ap = list ? list->GetAt(static_cast<int>(h->Object())) : nullptr;
    // A D-code that no longer resolves is not greyed.
    return ap && ap->GetUseCount() == 0;
}

// The id should not be 0, since PopupAndRun takes a choice of 0 as no command.
PopupMenuEntry DataMenuEntry(int id, const std::string& text, bool checked, bool enabled)
{
    PopupMenuEntry e;
    e.id = id;
    e.text = text;
    e.checked = checked;
    e.enabled = enabled;
    return e;
}
