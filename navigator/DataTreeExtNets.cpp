// The External Nets branch's menus: expanding, a net's or a point's highlight and the test points'
// highlight.
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Messages.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/Highlights.h"
#include "navigator/DataTree.h"
#include "netlist/external/ExternalNets.h"
#include "platform/UiPort.h"

namespace {
// Builds the context menus of the external nets branch and runs what is picked, keyed on the
// handler's node kind: 0 for the root, 1 for a net, 2 to 4 for a point. Menu() numbers its entries
// from kExtCmdFirst and RunMenuCommand() subtracts that base again, so the two must change
// together. The test point highlight draws from a temporary layer the handler owns, and its slot
// is kept until the destructor gives it back.
enum : int { kExtCmdFirst = 40000 };

CExternalNet* ExtNetById(int64_t id)
{
    CExternalNets* nets = GetExternalNets();
    return nets && id > 0 ? nets->FindNetById(static_cast<int>(id)) : nullptr;
}

// A probe reaches a testable point whose exposure leaves it bare (or says nothing).
bool ProbeReachesPoint(const CExternalNetPt& p)
{
    // With physicalNet set, a numberA of 0 or 1 passes and 2 fails; without it numberA is not
    // looked at.
    return p.accessFlag1 && (!p.physicalNet || p.numberA == 0 || p.numberA == 1);
}
}  // namespace

CExtNetEventHandler::CExtNetEventHandler(CNavDataTree& owner, int32_t nodeKind, int64_t net, int64_t point)
    : CDataTreeHandler(owner, kHandlerExtNets, nodeKind, net, point)
{}

CExtNetEventHandler::~CExtNetEventHandler()
{
    // A negative slot means nothing is registered. The slot goes here, before the members are
    // destroyed, because the registration holds a raw pointer to the m_testPoints layer.
    if (m_testPointSlot >= 0)
        Highlights().RemoveHighlightProc(m_testPointSlot);
}

std::vector<PopupMenuEntry> CExtNetEventHandler::Menu() const
{
    std::vector<PopupMenuEntry> menu;
    const bool data = GetExternalNets() && !GetExternalNets()->Nets().empty();
    if (NodeKind() == 0) {
        menu.push_back(DataMenuEntry(kExtCmdFirst, "Expand", false, data));
        menu.push_back(DataMenuEntry(kExtCmdFirst + 2, "Highlight Test Points", false, data));
        menu.push_back(DataMenuEntry(kExtCmdFirst + 3, "Rotate...", false, data));
    } else if (NodeKind() == 1) {
        const CExternalNet* net = ExtNetById(Object());
        // The net is looked up by id each time, so one that has gone gives an empty menu.
        if (!net)
            return menu;
        menu.push_back(DataMenuEntry(kExtCmdFirst, "Expand"));
        menu.push_back(DataMenuEntry(kExtCmdFirst + 1, "Highlight", net->highlighted));
        menu.push_back(DataMenuEntry(kExtCmdFirst + 2, "Highlight Test Points"));
    } else if (const CExternalNetPt* p = Point()) {
        menu.push_back(DataMenuEntry(kExtCmdFirst + 1, "Highlight", p->IsHighlighted()));
    }
    return menu;
}

int CExtNetEventHandler::OnContextMenu(const TreeHit& hit, INavTree& tree)
{
    return PopupAndRun(Menu(), tree, hit.item);
}

void CExtNetEventHandler::RunMenuCommand(int command, INavTree&, TreeItem item)
{
    // Command 40002 gives 2, the test points. Offset 1 means the net on kind 1 and otherwise the
    // point, where ToggleNodeHighlight() does nothing if Point() finds none.
    const int local = command - kExtCmdFirst;
    if (local == 0 && NodeKind() <= 1)
        Owner().ExpandBranch(item);
    else if (local == 1 && NodeKind() == 1)
        ToggleNetHighlight();
    else if (local == 1)
        ToggleNodeHighlight();
    else if (local == 2)
        HighlightTestPoints();
    else if (local == 3 && NodeKind() == 0 && !GetExternalNets())
        ReportError("No external net data to rotate!", -3);
}

void CExtNetEventHandler::HighlightTestPoints()
{
    CExternalNets* nets = GetExternalNets();
    CLayerTable* table = Owner().Design();
    if (!nets || !table || !table->GetApertureList())
        return;
    // The layer is built on the first call and reused later. A failed Init returns before
    // m_testPoints is set, so the next call tries again.
    if (!m_testPoints) {
        auto layer = std::make_unique<CLayer>(LF_TEMPORARY, table, 0);
        layer->Type = LT_TOP;
        if (!layer->Init(false))
            return;
        CApertureList& apertures = *table->GetApertureList();
        auto add = [&](const CExternalNet& net) {
            for (const auto& p : net.points) {
                if (!ProbeReachesPoint(*p) || p->padShape < 0 || p->padWidth <= 0)
                    continue;
                // A pad without a height takes its width for both: width 20 and height 0 give a 20
                // by 20 shape.
                const int height = p->padHeight > 0 ? p->padHeight : p->padWidth;
                const int d = apertures.FindOrAddHiddenShape(p->padShape, p->padWidth, height, ApTypeThruHole, -1,
                                                             true, true);
                if (d >= 0)
                    layer->AddFlash(p->location, d, 0, 0, 0, false);
            }
        };
        if (NodeKind() == 1) {
            if (const CExternalNet* net = ExtNetById(Object()))
                add(*net);
        } else {
            for (const auto& net : nets->Nets())
                add(*net);
        }
        m_testPoints = std::move(layer);
    }
    if (m_testPointSlot >= 0) {
        ShowMessage(MsgOk | MsgIconInformation, "Note",
                    "Test Points already highlighted. Use hotkey 'H' to toggle highlight display on/off or Ctrl+H "
                    "to remove highlights.");
        return;
    }
    IHighlights& table2 = Highlights();
    // The layer is lent and m_testPoints stays its owner. A negative slot leaves the state as
    // unregistered, so the command can be tried again.
    m_testPointSlot =
        table2.AddHighlightProc(table2.StandardProc(HighlightKind::LayerItems), m_testPoints.get(), &QueryHighlightColor());
    if (m_testPointSlot >= 0)
        table2.CallHighlightProc(m_testPointSlot, kHighlightOwnColour, 1, kHighlightCopyRop);
}
