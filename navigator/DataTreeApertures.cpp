// The Apertures branch's items: the current D-code, its highlight, in-place size and angle edits,
// the menus of shape, mirror, type and draw mode, new D-codes, and Add Flash by a drag.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "apertures/ApShapeIcons.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/Units.h"
#include "commands/edit/HighlightMatches.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/Browse.h"
#include "navigator/AnalysisTree.h"
#include "navigator/DataTree.h"
#include "platform/UiPort.h"
#include "view/ViewHost.h"
#include "view/ZoomPan.h"

namespace {
// Popup command numbers. The node kinds reuse 40000 and up, so a number has meaning only together
// with the kind of the item whose menu was open. The standard shapes take 40000 to 40013 and the
// custom definitions follow from 40014, so changing kApShapeCount means moving kApCustomFirst by
// the same amount.
enum : int {
    kApCmdFirst = 40000,
    kApCmdSpreadsheet = 32860,
    kApCmdAddFlash = 1310,
    kApShapeCount = 14,  // standard shapes 0-13 in the shape menu
    kApCustomFirst = 40014,
    kApGerberLayers = 0x2ffffc8,
};

// Null when no design is loaded, so each caller tests the result before using it.
CApertureList* ListOf(const CNavDataTree& owner)
{
    CLayerTable* table = owner.Design();
    return table ? table->GetApertureList() : nullptr;
}

bool ViewMetric() { return GetDesignEnv().ViewMetric != 0; }

// Builds the text of a D-code item: a custom aperture with 12 uses reads "D25: size [name] (12)",
// a standard one leaves out the bracketed name.
std::string DCodeLabel(int d, const CAperture& ap)
{
    char count[32];
    std::snprintf(count, sizeof count, " (%d)", ap.GetUseCount());
    return "D" + std::to_string(d) + ": " + ApertureSizeText(ap) + (ap.IsCustom() ? " [" + ap.GetName() + "]" : "") +
           count;
}

// The item's sibling of a node kind under the same D-code item.
TreeItem SiblingOfKind(INavTree& tree, TreeItem item, int nodeKind)
{
    // The walk starts at the parent's first child, so the passed item is itself a candidate. Items
    // whose handler is missing or of another class fail the cast and are skipped.
    for (TreeItem c = tree.FirstChildOf(tree.ParentOf(item)); c; c = tree.NextSiblingOf(c))
        if (const auto* h = dynamic_cast<const CDataEventHandler*>(tree.HandlerOf(c)); h && h->NodeKind() == nodeKind)
            return c;
    return nullptr;
}
}  // namespace

// Opens an item and everything below it, depth first. An item without children is left alone,
// which also ends the recursion.
void CNavDataTree::ExpandBranch(TreeItem item)
{
    if (!item || !m_tree.FirstChildOf(item))
        return;
    CTreeItemEventHandler* h = m_tree.HandlerOf(item);
    TreeViewRecord record;
    record.action = kTreeExpand;
    record.newItem = item;
    // A nonzero answer from the handler vetoes the expansion, and the whole subtree under that
    // item then stays as it was.
    if (h && h->OnItemExpanding(record, m_tree))
        return;
    m_tree.SetExpanded(item, true);
    // The children are read only after the handler has run and the item is open, so the loop walks
    // the list as it stands then.
    for (TreeItem c = m_tree.FirstChildOf(item); c; c = m_tree.NextSiblingOf(c))
        ExpandBranch(c);
}

void CApEventHandler::HighlightDCode() const
{
    // Both conditions go into one filter: this D-code, on the layers selected by the mask.
    CSelectFilter filter;
    filter.SetDCodes({DCode()});
    filter.SetLayersByFilter(kApGerberLayers);
    HighlightMatches(&filter, false);
}

int CApEventHandler::OnDblClick(const TreeHit&, INavTree&)
{
    if (NodeKind() != 1)
        return 0;
    GetEnvironment().SetCurrentDcode(DCode(), true);
    LayerBarChanged();
    return 1;
}

// Returning 1 refuses the in-place edit and 0 lets it start. Only the size of a standard aperture
// and the angle of one that can turn are editable; the same tests decide whether Menu offers
// "Edit...".
int CApEventHandler::OnBeginLabelEdit(const TreeLabelRecord&, INavTree&)
{
    const CApertureList* list = ListOf(Owner());
    const CAperture* ap = list ? list->GetAt(DCode()) : nullptr;
    if (!ap)
        return 1;
    if (NodeKind() == 3)
        return ap->IsCustom() ? 1 : 0;
    if (NodeKind() == 4)
        return ApertureTurns(*ap) ? 0 : 1;
    return 1;
}

// Applies the typed text and returns 1, or returns 0 with the aperture untouched. The conditions
// from OnBeginLabelEdit are tested again here before anything is written.
int CApEventHandler::OnEndLabelEdit(const TreeLabelRecord& record, INavTree& tree)
{
    // There is no text when the user cancels the edit.
    if (!record.text)
        return 0;
    CApertureList* list = ListOf(Owner());
    CAperture* ap = list ? list->GetAt(DCode()) : nullptr;
    if (!ap)
        return 0;
    const std::string& text = *record.text;
    if (NodeKind() == 3 && !ap->IsCustom()) {
        double w = 0, h = 0;
        const int read = std::sscanf(text.c_str(), "%lf:%lf", &w, &h);
        // The height is checked only if it was read, since one number alone is a valid answer.
        // Zero passes, while negative, infinite and NaN values are refused.
        if (read < 1 || !std::isfinite(w) || w < 0 || (read == 2 && (!std::isfinite(h) || h < 0)))
            return 0;
        // A missing or zero height means equal sides: "50" and "50:0" both give 50 by 50, while
        // "50:20" keeps its two values.
        if (read < 2 || h == 0)
            h = w;
        int width = 0, height = 0;
        const int units = GetDesignEnv().Units;
        // Both numbers are read in the view's units and converted before the aperture is touched,
        // so a height that fails to convert cannot leave a new width behind.
        if (!ToDbUnitsChecked(w, ViewMetric(), units, width) || !ToDbUnitsChecked(h, ViewMetric(), units, height))
            return 0;
        ap->FreeGraphic();
        ap->SetSize(width, height);
        list->SetModified(true);
        tree.SetTextOf(record.item, ApertureSizeText(*ap));
        tree.SetTextOf(tree.ParentOf(record.item), "D" + std::to_string(DCode()) + ": " + ApertureSizeText(*ap));
        LayerBarChanged();
        RedrawView(false);
        return 1;
    }
    if (NodeKind() == 4 && ApertureTurns(*ap)) {
        double degrees = 0;
        // The limit of 1e6 degrees keeps the product with 1000 at 1e9 or less, which fits a 32-bit
        // int.
        if (std::sscanf(text.c_str(), "%lf", &degrees) != 1 || !std::isfinite(degrees) || std::fabs(degrees) > 1e6)
            return 0;
        // The rotation is stored in thousandths of a degree, so 45.5 becomes 45500; the cast drops
        // any finer fraction.
        ap->SetRotation(static_cast<int>(degrees * 1000.0));
        list->SetModified(true);
        RedrawView(false);
        return 1;
    }
    return 0;
}

// Dragging a D-code item into the view starts Add Flash with that D-code. An NC layer as the
// active one refuses the drag; having no active layer does not.
bool CApEventHandler::OnDragOverView(void*)
{
    if (NodeKind() != 1)
        return false;
    CLayerTable* table = Owner().Design();
    const CLayer* active = table ? table->GetLayer(GetDesignEnv().ActiveLayer) : nullptr;
    if (active && active->IsNCLayer())
        return false;
    // The D-code must be current before the command starts, so this comes ahead of RunDropCommand.
    GetEnvironment().SetCurrentDcode(DCode(), true);
    if (IAnalysisTreeHost* host = Owner().Host())
        host->RunDropCommand(kApCmdAddFlash);
    return true;
}

std::vector<PopupMenuEntry> CApEventHandler::Menu(INavTree&, TreeItem) const
{
    std::vector<PopupMenuEntry> menu;
    CApertureList* list = ListOf(Owner());
    // The branch item, kind 0, stands for no single D-code, so no aperture is looked up for it.
    CAperture* ap = list && NodeKind() > 0 ? list->GetAt(DCode()) : nullptr;
    // Node kinds: 0 is the branch, 1 a D-code, and under it 2 shape, 3 size, 4 angle, 5 mirror, 6
    // type and 7 draw mode. RunMenuCommand switches on the same numbers, so an entry's offset here
    // must match its case there.
    switch (NodeKind()) {
    case 0:
        menu.push_back(DataMenuEntry(kApCmdFirst, "Expand"));
        menu.push_back(DataMenuEntry(kApCmdFirst + 1, "Single Click Highlight", Owner().singleClickApertureHighlight));
        menu.push_back(DataMenuEntry(kApCmdFirst + 2, "Show Unused", Owner().showUnusedApertures));
        menu.push_back(DataMenuEntry(kApCmdFirst + 3, "Add New..."));
        menu.push_back(DataMenuEntry(kApCmdSpreadsheet, "Spreadsheet..."));
        break;
    case 1:
        if (!ap)
            break;
        menu.push_back(DataMenuEntry(kApCmdFirst, "Active", GetDesignEnv().CurrentDcode == DCode()));
        menu.push_back(DataMenuEntry(kApCmdFirst + 1, "Highlight"));
        menu.push_back(DataMenuEntry(kApCmdSpreadsheet, "Spreadsheet..."));
        break;
    case 2: {
        if (!ap)
            break;
        const int shape = ap->GetShapeType();
        for (int s = 0; s < kApShapeCount; ++s)
            menu.push_back(DataMenuEntry(kApCmdFirst + s, ShapeTypeName(s), !ap->IsCustom() && shape == s));
        const auto* custom = dynamic_cast<const CApCustom*>(ap);
        for (int i = 0; i < list->GetCustomApCount(); ++i) {
            const CCustomAp* def = list->GetCustomApAt(i);
            // Hidden definitions are left out but keep their index. With index 1 hidden, the
            // entries are 40014 and 40016, and RunMenuCommand still gets the right definition by
            // subtracting.
            if (def && !def->IsHidden())
                menu.push_back(
                    DataMenuEntry(kApCustomFirst + i, def->name, custom && custom->GetDefinitionIndex() == i));
        }
        break;
    }
    case 3:
        if (ap && !ap->IsCustom())
            menu.push_back(DataMenuEntry(kApCmdFirst, "Edit..."));
        break;
    case 4:
        if (ap && ApertureTurns(*ap))
            menu.push_back(DataMenuEntry(kApCmdFirst, "Edit..."));
        break;
    case 5:
        if (ap && ApertureTurns(*ap)) {
            menu.push_back(DataMenuEntry(kApCmdFirst, "Yes", ap->IsMirrored()));
            menu.push_back(DataMenuEntry(kApCmdFirst + 1, "No", !ap->IsMirrored()));
        }
        break;
    case 6:
        if (ap) {
            menu.push_back(DataMenuEntry(kApCmdFirst, "ThruHole", ap->GetType() == 0));
            menu.push_back(DataMenuEntry(kApCmdFirst + 1, "SMT", ap->GetType() == 1));
            menu.push_back(DataMenuEntry(kApCmdFirst + 2, "Thermal", ap->GetType() == 2));
        }
        break;
    case 7:
        if (ap) {
            menu.push_back(DataMenuEntry(kApCmdFirst, "Transparent", ap->GetNegDrawMode() == 1));
            // Any mode other than 1 is ticked as Scratch, though choosing Scratch stores 2.
            menu.push_back(DataMenuEntry(kApCmdFirst + 1, "Scratch", ap->GetNegDrawMode() != 1));
        }
        break;
    default:
        break;
    }
    return menu;
}

int CApEventHandler::OnContextMenu(const TreeHit& hit, INavTree& tree)
{
    return PopupAndRun(Menu(tree, hit.item), tree, hit.item);
}

void CApEventHandler::RunMenuCommand(int command, INavTree& tree, TreeItem item)
{
    CNavDataTree& owner = Owner();
    CApertureList* list = ListOf(owner);
    if (!list)
        return;
    // Tested before the offset is taken, because this number lies below kApCmdFirst and is shared
    // by the branch and D-code menus.
    if (command == kApCmdSpreadsheet) {
        if (IAnalysisTreeHost* host = owner.Host())
            host->RunCommand(kApCmdSpreadsheet);
        return;
    }
    // Numbers below kApCmdFirst give a negative offset, which matches no case below.
    const int local = command - kApCmdFirst;
    if (NodeKind() == 0) {
        switch (local) {
        case 0:
            owner.ExpandBranch(item);
            break;
        case 1:
            owner.singleClickApertureHighlight = !owner.singleClickApertureHighlight;
            break;
        case 2:
            owner.showUnusedApertures = !owner.showUnusedApertures;
            owner.LoadApertures();
            break;
        case 3: {
            const int free = list->GetFreeDCode();
            // The field takes 4 characters; a longer answer is refused, not cut to a valid code.
            const std::optional<std::string> text =
                PromptForString("New D-Code", "New D-Code", free > 0 ? std::to_string(free) : std::string());
            if (!text)
                break;
            char* end = nullptr;
            const long d = text->size() <= 4 ? std::strtol(text->c_str(), &end, 10) : 0;
            // An answer over 4 characters skips strtol, leaving end null and d at 0, hence the
            // null test on end. Empty text and trailing characters such as "12x" are refused too.
            // The range is checked before the narrowing cast and the lookup.
            if (end == text->c_str() || (end && *end) || d < kFirstUserDCode || d > kLastUserDCode ||
                list->IsDefined(static_cast<int>(d))) {
                ViewHost().Beep();
                break;
            }
            list->SetShape(static_cast<int>(d), ApShapeRound, 0, 0, ApTypeThruHole, -1);
            // The new D-code has no uses yet, so unused apertures are switched on before the
            // reload to make it appear.
            owner.showUnusedApertures = true;
            owner.LoadApertures();
            break;
        }
        default:
            break;
        }
        return;
    }
    CAperture* ap = list->GetAt(DCode());
    if (!ap)
        return;
    const int d = DCode();
    switch (NodeKind()) {
    case 1:
        if (local == 0 && GetDesignEnv().CurrentDcode != d) {
            GetEnvironment().SetCurrentDcode(d, true);
            LayerBarChanged();
        } else if (local == 1) {
            HighlightDCode();
        }
        return;
    case 2: {
        // Read before the shape changes, because SetShape works on the list by D-code and the
        // count is put back on whatever aperture the list then holds.
        const int uses = ap->GetUseCount();
        // A standard shape keeps the width, height and type, and passes -1 for having no custom
        // definition.
        if (local >= 0 && local < kApShapeCount) {
            list->SetShape(d, local, ap->GetWidth(), ap->GetHeight(), ap->GetType(), -1);
        } else if (command >= kApCustomFirst) {
            const int def = command - kApCustomFirst;
            const CCustomAp* custom = list->GetCustomApAt(def);
            if (!custom)
                return;
            // An aperture that is already custom keeps its object and only swaps the definition,
            // then takes its size. A standard one is set anew with the definition's size and the
            // ThruHole type.
            if (auto* existing = dynamic_cast<CApCustom*>(ap)) {
                existing->FreeGraphic();
                existing->SetCustomAp(def);
                existing->UpdateSizeFromDefinition();
            } else {
                list->SetShape(d, ApShapeCustom, custom->GetWidth(), custom->GetHeight(), ApTypeThruHole, def);
            }
        } else {
            return;
        }
        // Fetched again rather than using ap, which may no longer be the list's entry after
        // SetShape.
        CAperture* now = list->GetAt(d);
        if (!now)
            return;
        now->SetUseCount(uses);
        list->SetModified(true);
        tree.SetTextOf(item, now->GetName());
        TreeItem dItem = tree.ParentOf(item);
        // The shape also shows in the parent's label and icon and in the size item, so these are
        // refreshed in place without reloading the branch.
        tree.SetTextOf(dItem, DCodeLabel(d, *now));
        tree.SetImageOf(dItem, kDataImageApertureBase + DcodeIconIndex(*now));
        if (TreeItem size = SiblingOfKind(tree, item, 3))
            tree.SetTextOf(size, ApertureSizeText(*now));
        RedrawView(false);
        return;
    }
    case 3:
    case 4:
        // Only opens the label editor; OnEndLabelEdit makes the change.
        if (local == 0)
            tree.StartLabelEdit(item);
        return;
    case 5:
        if (local == 0 || local == 1) {
            ap->SetMirror(local == 0);
            list->SetModified(true);
            tree.SetTextOf(item, local == 0 ? "Yes" : "No");
            RedrawView(false);
        }
        return;
    case 6:
        if (local >= 0 && local <= 2) {
            ap->SetType(local);
            list->SetModified(true);
            tree.SetTextOf(item, ap->GetTypeName());
        }
        return;
    case 7:
        if (local == 0 || local == 1) {
            ap->SetNegDrawMode(local == 0 ? 1 : 2);
            list->SetModified(true);
            tree.SetTextOf(item, local == 0 ? "Transparent" : "Scratch");
            RedrawView(false);
        }
        return;
    default:
        return;
    }
}
