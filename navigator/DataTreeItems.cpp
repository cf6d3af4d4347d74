// What the Data tree's items do when clicked, selected or double-clicked: their rows in the
// properties pane, the external nets' highlight, the net type, the aperture branches' refresh.
#include <cstdio>
#include <new>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NavigatorUpdates.h"
#include "layers/NcTools.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/UserProp.h"
#include "navigator/AnalysisTree.h"
#include "navigator/DataTree.h"
#include "nc/tools/NCTool.h"
#include "netlist/external/ExternalNets.h"
#include "netshared/NetList.h"
#include "platform/UiPort.h"
#include "view/ItemQuery.h"
#include "view/NetQuery.h"
#include "view/QueryDialogs.h"
#include "netshared/TestAccess.h"
#include "appsvc/Options.h"

namespace {

// "Width", "Height" and "Extents" of a rectangle.
void ShowExtentsRows(CPropertiesBarModel& bar, const TRct<int>& r)
{
    // An empty rectangle gets zero sizes and a blank extent, so its corner values are not shown as
    // if they were real.
    if (r.IsEmptyValue()) {
        bar.AddRow("Width", FormatCoord(0));
        bar.AddRow("Height", FormatCoord(0));
        bar.AddRow("Extents", "");
        return;
    }
    // Corners at x 100 and 350 give a width of 250.
    bar.AddRow("Width", FormatCoord(r.x2 - r.x1));
    bar.AddRow("Height", FormatCoord(r.y2 - r.y1));
    bar.AddRow("Extents", FormatCoord(r.x1) + "," + FormatCoord(r.y1) + " " + FormatCoord(r.x2) + "," + FormatCoord(r.y2));
}

std::string NetName(STRID id)
{
    // Id 0 and a null text both end as an empty string, so callers can test empty() and put their
    // own wording in its place.
    const char* text = id ? StringPtr(id) : nullptr;
    return text ? text : "";
}

// The two counts a root's label holds after its name.
bool ReadRootCounts(const std::string& label, const char* pattern, int& a, int& b)
{
    // Both numbers must be read, or the caller leaves its row out. "Apertures (12/40" gives 12 and
    // 40; the rest of the label is ignored because the pattern ends there.
    return std::sscanf(label.c_str(), pattern, &a, &b) == 2;
}

// A probe reaches a testable point whose exposure leaves it bare (or says nothing).
bool ProbeReaches(const CExternalNetPt& p)
{
    // This is the same test as ProbeReachesPoint() in the test point highlight, and the two should
    // stay alike. The highlight also skips points without a pad shape or width, so it may flash
    // fewer points than are counted here.
    return p.accessFlag1 && (!p.physicalNet || p.numberA == 0 || p.numberA == 1);
}

void LegalShortRows(CPropertiesBarModel& bar, const CLegalNetShort& s)
{
    bar.AddRow("Location", FormatCoord(s.location.x) + ", " + FormatCoord(s.location.y));
    // Each net gets its own row under the same label, in the order the short holds them.
    for (STRID n : s.nets)
        bar.AddRow("Net Name", NetName(n));
}

CExternalNet* ExternalNetOf(int64_t id)
{
    CExternalNets* nets = GetExternalNets();
    // Ids of 0 or below do not reach the lookup, so callers can pass a handler's object number
    // unchecked.
    return nets && id > 0 ? nets->FindNetById(static_cast<int>(id)) : nullptr;
}

void ClearProperties()
{
    PropertiesBar().Clear(false);
}
}  // namespace

void ShowUserProperties(const CPropertyList* list)
{
    // The rows are appended to whatever the pane already holds. A null or empty list adds nothing.
    if (!list || list->GetCount() == 0)
        return;
    CPropertiesBarModel& bar = PropertiesBar();
    for (size_t i = 0; i < list->GetCount(); ++i)
        if (const CUserProp* p = list->GetAt(i))
            bar.AddRow(NetName(p->GetName()), FormatPropertyLine(*p, false, false, false));
}

void QueryNet(uint64_t net)
{
    // Net 0 stands for items without a net and is asked for by the literal text "<None>", quotes
    // included.
    if (net) {
        const std::string name = NetName(static_cast<STRID>(net));
        QueryNetByName(name);
        SetNetDialogTexts(name.c_str(), nullptr);
    } else {
        QueryNetByName("\"<None>\"");
        SetNetDialogTexts("\"<None>\"", nullptr);
    }
}

void AddToolTableSubmenu(std::vector<PopupMenuEntry>& menu, int first)
{
    PopupMenuEntry entry;
    entry.text = "Change NC Tool Tables";
    if (CLayerTable* table = GetLayerTable()) {
        // Ids run on from first in the order of ToolTables(), so with first at 500 the third table
        // gets 502. Whoever handles the command has to count in the same order.
        int id = first;
        for (const auto& t : table->ToolTables()) {
            PopupMenuEntry e;
            e.id = id++;
            e.text = t->GetName();
            entry.subMenu.push_back(e);
        }
    }
    // The entry is added even without a design, and its submenu is then empty.
    menu.push_back(entry);
}

// --- Apertures

int CApEventHandler::OnClick(const TreeHit& hit, INavTree& tree)
{
    ShowProperties(tree, hit.item);
    if (Owner().singleClickApertureHighlight && NodeKind() == 1)
        HighlightDCode();
    return 0;
}

int CApEventHandler::OnSelChanged(const TreeViewRecord& record, INavTree& tree)
{
    // Selection changes that SelectionActs() turns down leave the pane and the highlight as they
    // were.
    if (TreeRules::SelectionActs(record)) {
        ShowProperties(tree, record.newItem);
        if (Owner().singleClickApertureHighlight && NodeKind() == 1)
            HighlightDCode();
    }
    return 0;
}

void CApEventHandler::ShowProperties(INavTree& tree, TreeItem item)
{
    CPropertiesBarModel& bar = PropertiesBar();
    bar.Clear(false);
    CLayerTable* table = Owner().Design();
    const CApertureList* list = table ? table->GetApertureList() : nullptr;
    if (NodeKind() == 0) {
        bar.SetTitle("ApertureTable");
        int used = 0, defined = 0;
        // The two counts are read back from the root's own label, so this pattern has to follow
        // the text the label is given. Only the third number, the last D-code, comes from the
        // aperture list, and it is 0 without one.
        if (ReadRootCounts(tree.TextOf(item), "Apertures (%d/%d", used, defined)) {
            char count[64];
            std::snprintf(count, sizeof count, "%d/%d/%d", used, defined, list ? list->GetLastDCode() : 0);
            bar.AddRow("Count", count);
        }
    } else if (NodeKind() == 1) {
        // The aperture is looked up by its D-code on every call. If it has gone, the pane stays
        // cleared.
        const CAperture* ap = list ? list->GetAt(DCode()) : nullptr;
        if (!ap)
            return;
        bar.SetTitle("Aperture");
        const bool turns = ApertureTurns(*ap);
        char angle[32];
        // The rotation is held in thousandths of a degree: 45000 shows as 45 and 22500 as 22.5.
        std::snprintf(angle, sizeof angle, "%g", ap->GetRotation() / 1000.0);
        bar.AddRow("D-Code", std::to_string(DCode()));
        bar.AddRow("Shape", ap->GetName());
        bar.AddRow("Size", ApertureSizeText(*ap));
        // Angle and mirror are given only for apertures that ApertureTurns() accepts; the others
        // show "n/a" in both rows.
        bar.AddRow("Angle", turns ? angle : "n/a");
        bar.AddRow("Mirror", turns ? (ap->IsMirrored() ? "Y" : "N") : "n/a");
        bar.AddRow("Type", ap->GetTypeName());
        bar.AddRow("DrawMode", ap->GetNegDrawMode() == 1 ? "Transparent" : "Scratch");
        bar.AddRow("Use Count", std::to_string(ap->GetUseCount()));
    }
}

void CApEventHandler::Refresh(INavTree&)
{
    CLayerTable* table = Owner().Design();
    CApertureList* list = table ? table->GetApertureList() : nullptr;
    if (!list || !list->UseCountsChanged())
        return;
    // The flag is cleared before the check for navigator updates. A change that comes in while
    // updates are off is used up here, and the branches wait for the next one or for another load.
    list->SetUseCountsChanged(false);
    if (!NavigatorUpdatesOn())
        return;
    // The loaders keep the roots' handlers: this one lives on.
    Owner().LoadApertures();
    Owner().LoadCustomApertures();
}

int CCustomApEventHandler::OnSelChanged(const TreeViewRecord&, INavTree&)
{
    ClearProperties();
    return 0;
}

void CCustomApEventHandler::OnIdleUpdate(INavTree& tree)
{
    // The editing definition's handler may go in its refresh; this root's handler stays.
    if (CCustomApEventHandler* editing = Owner().EditingHandler())
        editing->Refresh(tree);
    // The list is read after the editing handler's refresh. If that has already cleared the flag,
    // the branches are not loaded a second time.
    CLayerTable* table = Owner().Design();
    CApertureList* list = table ? table->GetApertureList() : nullptr;
    if (!list || !list->UseCountsChanged())
        return;
    list->SetUseCountsChanged(false);
    if (!NavigatorUpdatesOn())
        return;
    Owner().LoadApertures();
    Owner().LoadCustomApertures();
}

void CNavDataTree::OnIdleUpdate()
{
    // The root item and its handler are fetched anew on each turn, since the custom root's update
    // may reload both branches before the apertures' turn comes. A root of 0 has no item and is
    // passed over.
    for (Root root : {kRootCustomApertures, kRootApertures})
        if (CTreeItemEventHandler* h = m_roots[root] ? m_tree.HandlerOf(m_roots[root]) : nullptr)
            h->OnIdleUpdate(m_tree);
}

// --- Layers

int CLayersEventHandler::OnClick(const TreeHit& hit, INavTree& tree)
{
    ShowProperties(tree, hit.item);
    return 0;
}

int CLayersEventHandler::OnSelChanged(const TreeViewRecord& record, INavTree& tree)
{
    if (TreeRules::SelectionActs(record))
        ShowProperties(tree, record.newItem);
    return 0;
}

void CLayersEventHandler::ShowProperties(INavTree& tree, TreeItem item)
{
    CPropertiesBarModel& bar = PropertiesBar();
    bar.Clear(false);
    CLayerTable* table = Owner().Design();
    if (!table)
        return;
    if (NodeKind() == 0) {
        bar.SetTitle("LayerTable");
        int data = 0, named = 0;
        // The first two counts come from the label and the third from the table: "Layers (3/8" in
        // a table of 16 gives "3/8/16".
        if (ReadRootCounts(tree.TextOf(item), "Layers (%d/%d", data, named)) {
            char count[64];
            std::snprintf(count, sizeof count, "%d/%d/%d", data, named, table->GetCount());
            bar.AddRow("Count", count);
        }
        ShowExtentsRows(bar, table->GetExtents(true));
        return;
    }
    // The pane was cleared above, so the rows below a layer leave it empty.
    if (NodeKind() != 1)
        return;
    CLayer* layer = table->GetLayer(Layer());
    if (!layer)
        return;
    bar.SetTitle("Layer");
    bar.AddRow("Name", layer->GetName());
    // Layers count from 0 inside and from 1 on screen, so index 4 shows as 5. The tree's "L5: "
    // label adds the same one.
    bar.AddRow("Number", std::to_string(Layer() + 1));
    bar.AddRow("Type", layer->GetTypeName());
    bar.AddRow("Function", CLayerFunctionName(layer->Function));
    // Side 0 means no side has been set, and the row is left out.
    if (layer->Side != 0)
        bar.AddRow("Side", LayerSideName(layer->Side));
    bar.AddRow("Modified", YesNoText(layer->modified != 0));
    bar.AddRow("Visible", YesNoText(layer->Visibility != 0));
    bar.AddRow("Polarity", layer->Polarity == 1 ? "Dark" : "Clear");
    bar.AddRow("Composite", YesNoText(layer->Type == LT_COMPOSITE));
    bar.AddRow("Virtual Panel", YesNoText(layer->Virtual != 0));
    ShowExtentsRows(bar, layer->GetExtents(true));
    const CLayer* redline = layer->GetRedlineLayer();
    // A redline layer that exists but is empty counts as not redlined.
    bar.AddRow("Redlined", YesNoText(redline && !redline->IsEmpty(true)));
    if (layer->IsNCLayer()) {
        const INcToolTable* entry = layer->GetToolTableEntry();
        // An NC layer may be without a tool table, and the row is then blank.
        bar.AddRow("NC Table", entry ? entry->GetName() : std::string());
    }
    const std::vector<std::string>& comments = layer->GetComments();
    // Comment rows are numbered from 0, so the first is "Comment0".
    for (size_t i = 0; i < comments.size(); ++i)
        bar.AddRow("Comment" + std::to_string(i), comments[i]);
}

// --- Tool tables, composites, layer sets, assembly: selecting one empties the pane

int CNCTablesEventHandler::OnSelChanged(const TreeViewRecord&, INavTree&)
{
    ClearProperties();
    return 0;
}

int CNCToolTableEventHandler::OnSelChanged(const TreeViewRecord&, INavTree&)
{
    ClearProperties();
    return 0;
}

CNCTool* CNCToolTableEventHandler::GetTool() const
{
    CLayerTable* table = Owner().Design();
    // The table is found by name and not by a kept pointer, so one that has been renamed or
    // removed gives null. HasTool() is asked before GetTool(), and tool numbers of 0 or below are
    // refused first.
    INcToolTable* entry = table ? table->FindToolTableEntry(m_table.c_str()) : nullptr;
    return entry && Tool() > 0 && entry->HasTool(Tool()) ? entry->GetTool(Tool()) : nullptr;
}

int CCompEventHandler::OnSelChanged(const TreeViewRecord&, INavTree&)
{
    ClearProperties();
    return 0;
}

int CLayerSetEventHandler::OnSelChanged(const TreeViewRecord&, INavTree&)
{
    ClearProperties();
    return 0;
}

int CAssemblyEventHandler::OnSelChanged(const TreeViewRecord&, INavTree&)
{
    ClearProperties();
    return 0;
}

// --- Nets

int CNetEventHandler::OnClick(const TreeHit&, INavTree&)
{
    ShowProperties();
    return 0;
}

int CNetEventHandler::OnSelChanged(const TreeViewRecord& record, INavTree&)
{
    if (TreeRules::SelectionActs(record))
        ShowProperties();
    return 0;
}

void CNetEventHandler::ShowProperties()
{
    CLayerTable* table = Owner().Design();
    if (!table)
        return;
    CPropertiesBarModel& bar = PropertiesBar();
    if (NodeKind() == 0) {
        bar.Clear(false);
        CNetList* list = nullptr;
        // Getting the list can run out of memory. The pane is already cleared by then and its
        // title not yet set, so a failure leaves it empty, with one message shown and one log line
        // written.
        try {
            list = &GetNets(*table);
        } catch (const std::bad_alloc&) {
            ReportError("Memory allocation failure.", -2);
            AddLogLine("Memory allocation failure.", LOG_ERROR);
            return;
        }
        bar.SetTitle("Netlist");
        bar.AddRow("Count", std::to_string(list->GetCount()));
        return;
    }
    if (NodeKind() == 1) {
        // FindNets() may give null where the root's GetNets() gives a reference, so a missing list
        // or net clears the pane and adds no rows.
        CNetList* list = FindNets(*table);
        const COneNet* record = list ? list->FindByName(static_cast<STRID>(Net())) : nullptr;
        bar.Clear(false);
        if (record)
            ShowNetProperties(*record);
        return;
    }
    if (NodeKind() == 3) {
        bar.Clear(false);
        // Second() packs two numbers: the layer in the upper 32 bits and the item's store index in
        // the lower 32. Layer 3 with index 7 is 0x300000007.
        const int layerNumber = static_cast<int>(Second() >> 32);
        // The cast to uint32_t drops the layer half and keeps the index from being sign-extended
        // when it is widened again.
        const int64_t index = static_cast<int64_t>(static_cast<uint32_t>(Second()));
        CLayer* layer = table->GetLayer(layerNumber);
        const CItemSlot* slot = nullptr;
        // The store index is compared with each live item's own and is not used as a slot
        // position. The loop ends at the first match, and at once if the layer is null.
        for (int64_t i = 0; layer && i < layer->GetSlotCount() && !slot; ++i) {
            const CItemSlot* s = layer->GetSlot(i);
            if (s && s->HasLiveItem() && s->item->GetStoreIndex() == index)
                slot = s;
        }
        // The item went, or carries another net now.
        if (slot && slot->item->GetNet() == Net())
            ShowNetNodeProperties(Net(), *slot->item, layer);
    }
}

int CNetEventHandler::SetNetType(INavTree& tree, TreeItem netItem, bool power)
{
    CLayerTable* table = Owner().Design();
    CNetList* list = table ? FindNets(*table) : nullptr;
    COneNet* record = list ? list->FindByName(static_cast<STRID>(Net())) : nullptr;
    if (record)
        record->power = power ? 1 : 0;
    // The row of kind 2 shows the net type. Its text changes even when no net record was found
    // above, and the result is 1 only if there is such a row.
    for (TreeItem c = tree.FirstChildOf(netItem); c; c = tree.NextSiblingOf(c)) {
        const auto* h = dynamic_cast<const CDataEventHandler*>(tree.HandlerOf(c));
        if (h && h->NodeKind() == 2) {
            tree.SetTextOf(c, power ? "Power" : "Signal");
            return 1;
        }
    }
    return 0;
}

// --- External nets

int CExtNetEventHandler::OnClick(const TreeHit&, INavTree&)
{
    ShowProperties();
    return 0;
}

int CExtNetEventHandler::OnSelChanged(const TreeViewRecord& record, INavTree&)
{
    if (TreeRules::SelectionActs(record))
        ShowProperties();
    return 0;
}

int CExtNetEventHandler::OnDblClick(const TreeHit&, INavTree&)
{
    // The root and the legal short rows have nothing to toggle and return 0.
    if (NodeKind() == 1)
        return ToggleNetHighlight();
    return NodeKind() >= 2 && NodeKind() <= 4 ? ToggleNodeHighlight() : 0;
}

CExternalNetPt* CExtNetEventHandler::Point() const
{
    // Net and point are found again by their ids on each call, so a handler whose point has been
    // removed gets null and not a stale pointer. Kinds 2 to 4 are the point's rows; other kinds
    // give null.
    CExternalNet* net = NodeKind() >= 2 && NodeKind() <= 4 ? ExternalNetOf(Object()) : nullptr;
    if (!net || Second() <= 0)
        return nullptr;
    for (const auto& p : net->points)
        if (p->uniqueId == Second())
            return p.get();
    return nullptr;
}

int CExtNetEventHandler::ToggleNodeHighlight()
{
    CExternalNetPt* p = Point();
    CExternalNets* nets = GetExternalNets();
    // Highlighting a point needs the layer table the nets belong to, so without one nothing is
    // toggled either way.
    if (!p || !nets || !nets->GetTable())
        return 0;
    if (p->IsHighlighted())
        p->Unhighlight();
    else
        p->Highlight(*nets->GetTable());
    return 1;
}

int CExtNetEventHandler::ToggleNetHighlight()
{
    CExternalNets* nets = GetExternalNets();
    CExternalNet* net = ExternalNetOf(Object());
    if (!nets || !net)
        return 0;
    // The net's own flag decides the direction, so it is the state the menu tick shows as well.
    if (net->highlighted) {
        nets->Unhighlight(*net, true);
        return 1;
    }
    nets->Highlight(*net);
    // Selecting an external net shows the CAD side the same view.
    IAnalysisTreeHost* host = Owner().Host();
    // The flag is read again after Highlight(), so the window is sent only if the net did end up
    // highlighted and cross probing is active.
    if (net->highlighted && host && host->CrossProbeActive())
        host->CrossProbeSendWindow();
    return 1;
}

void CExtNetEventHandler::ShowProperties()
{
    CPropertiesBarModel& bar = PropertiesBar();
    // Clearing first means that each early return below leaves an empty pane and not the rows of
    // the item selected before.
    bar.Clear(false);
    CExternalNets* nets = GetExternalNets();
    if (NodeKind() == 0) {
        bar.SetTitle("External Nets");
        bar.AddRow("Count", std::to_string(nets ? nets->Nets().size() : 0));
        return;
    }
    // The root can show a count of 0 without any nets; everything below needs them.
    if (!nets)
        return;
    if (NodeKind() == 1 || NodeKind() == 2) {
        CExternalNet* net = ExternalNetOf(Object());
        if (!net)
            return;
        if (NodeKind() == 1) {
            bar.SetTitle("External Net");
            const std::string name = NetName(net->name);
            bar.AddRow("Name", name.empty() ? "Unknown" : name);
            const std::string internal = NetName(net->internalNet);
            // A split net shows "<Multiple>" even when it has an internal name; "<Not Assigned>"
            // is for a net that is neither split nor named.
            bar.AddRow("Internal Net Name", net->split ? "<Multiple>" : internal.empty() ? "<Not Assigned>" : internal);
            bar.AddRow("Point Count", std::to_string(net->points.size()));
            bar.AddRow("Segment Count", std::to_string(net->segments.size()));
            int tests = 0;
            for (const auto& p : net->points)
                tests += ProbeReaches(*p) ? 1 : 0;
            bar.AddRow("Test Point Count", std::to_string(tests));
            return;
        }
        const CExternalNetPt* p = nullptr;
        // Ids are matched one by one because a point's id is not its position in the list.
        for (const auto& q : net->points)
            if (q->uniqueId == Second())
                p = q.get();
        if (!p)
            return;
        bar.SetTitle("External Net Node");
        bar.AddRow("RefDes", NetName(p->reference));
        bar.AddRow("Testable", YesNoText(p->accessFlag1));
        bar.AddRow("Middle", YesNoText(p->accessFlag2));
        bar.AddRow("Exposure", TestPointExposureText(p->numberA));
        bar.AddRow("Fiducial", YesNoText(p->flagB));
        bar.AddRow("Via", YesNoText(p->flagA));
        bar.AddRow("Stagger Radius", FormatCoord(p->numberB));
        bar.AddRow("Comment", NetName(p->textC));
        bar.AddRow("NET_SHORT", YesNoText(p->legalShort));
        return;
    }
    // Kinds 3 and 4 match neither case below, so a point's lower rows leave the pane empty.
    const auto& shorts = nets->LegalShorts();
    if (NodeKind() == 5) {
        bar.SetTitle("Legal Net Shorts");
        for (const auto& s : shorts)
            LegalShortRows(bar, *s);
    } else if (NodeKind() == 6 || NodeKind() == 7) {
        // Here Second() is a position in the list of shorts and not an id. The list may have
        // become shorter since the row was made, so the range is checked before indexing.
        const int64_t index = Second();
        if (index < 0 || index >= static_cast<int64_t>(shorts.size()))
            return;
        bar.SetTitle("Legal Net Short");
        LegalShortRows(bar, *shorts[static_cast<size_t>(index)]);
    }
}
