/*
 * Copies items by an offset onto the destination layers, or onto their own layer when none are
 * chosen. The dialog fills the destination list, CopyTargetsOf turns it into layers for each item,
 * and CLayer::CopyItem places the copies inside an undo frame, with exceptions caught and reported
 * by CopyGuarded. Copy Edge adds steps in front: Prepare must come first to make the item and
 * choose its D-code, Pick gives it one polygon edge, and CopyEdgeToLayers sends it down the same
 * path. The destinations and the counter are shared session state.
 */
#include "commands/add/Copy.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "commands/add/AddShapes.h"
#include "commands/edit/EditRun.h"
#include "commands/edit/Undo.h"
#include "core/Exceptions.h"
#include "core/Session.h"
#include "fab/PolyListItems.h"
#include "geom/Polygon.h"
#include "layers/ItemCopy.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/Block.h"
#include "model/DbItem.h"
#include "model/PolyItem.h"
#include "platform/UiPort.h"

namespace {

// Destinations hold zero-based layer numbers, not pointers, and are looked up at each use, so a
// layer gone since it was chosen is skipped.
struct tagCOPYSTATE {
    std::vector<int> destinations;
    int counter = 0;
};

tagCOPYSTATE& CopyState()
{
    static CSessionValue<tagCOPYSTATE> state(SessionTier::Commands, "commands.copy");
    return *state;
}

bool CopyIsPartInstance(const CDbItem& item)
{
    return item.GetType() == ITEM_INSTANCE && static_cast<const CDbInstance&>(item).IsPartInstance();
}

CLayer* CopyLayerNumbered(int n)
{
    CLayerTable* design = GetLayerTable();
    return design ? design->GetLayer(n) : nullptr;
}

// The layers an item goes to: the destinations, else its own.
std::vector<CLayer*> CopyTargetsOf(const CDbItem& item)
{
    std::vector<CLayer*> out;
    for (int n : CopyState().destinations)
        if (CLayer* l = CopyLayerNumbered(n))
            out.push_back(l);
    // The own layer stands in only for an empty list; when layers were chosen but none of them
    // exists now, the result is empty and nothing is copied.
    if (CopyState().destinations.empty())
        if (CLayer* own = CopyLayerNumbered(item.GetLayerNumber()))
            out.push_back(own);
    return out;
}

void CopyReportFailure(const char* text, const char* title, unsigned icon, LOGENTRYTYPE type)
{
    AddLogLine(text, type);
    ShowMessage(MsgOk | icon, title, text);
}

// The four exceptions a placement can raise, reported as the long operations report them; the
// frame the caller holds is closed by its scope. False when one was caught.
template <class F>
bool CopyGuarded(F f)
{
    try {
        f();
        return true;
    } catch (const CMallocException&) {
        CopyReportFailure("Memory allocation failure.", "Error", MsgIconError, LOG_ERROR);
    } catch (const std::bad_alloc&) {
        CopyReportFailure("Memory allocation failure.", "Error", MsgIconError, LOG_ERROR);
    } catch (const CZandroException& e) {
        ReportZandroException(e);
    } catch (const CCommandAbortException& e) {
        AddLogLine(e.GetReason(), e.GetLogType());
        // A user's abort during a macro is only logged; any other abort also shows a box.
        if (!e.IsUserAbort() || !GetDesignEnv().MacroRunning)
            ShowMessage(MsgOk | MsgIconWarning, e.GetTitle(), e.GetReason());
    } catch (...) {
        CopyReportFailure("Unknown exception failure during Copy.", "Error", MsgIconError, LOG_ERROR);
    }
    return false;
}

}  // namespace

const std::vector<int>& GetDestinationLayers() { return CopyState().destinations; }

void AddDestinationLayer(int layer)
{
    std::vector<int>& d = CopyState().destinations;
    // A layer listed twice would get each item twice at the same place.
    if (layer >= 0 && std::find(d.begin(), d.end(), layer) == d.end())
        d.push_back(layer);
}

void ClearDestinationLayers() { CopyState().destinations.clear(); }

int& CopyCounter() { return CopyState().counter; }

TPt<int> CopyFromPoint(const CDbItem& item, const TPt<int>& pick, bool shiftHeld)
{
    return item.SnapPoint(pick, shiftHeld ? SnapMode::Outline : SnapMode::ItemPoints);
}

bool CopyToLayers(CDbItem& item, const TPt<int>& from, const TPt<int>& to, bool shiftHeld, const char* caption)
{
    if (CopyIsPartInstance(item))
        return false;
    const TPt<int> offset(to.x - from.x, to.y - from.y);
    bool ok = true;
    const std::vector<CLayer*> targets = CopyTargetsOf(item);
    CUndoFrameScope frame(caption);
    const bool caught = !CopyGuarded([&] {
        for (CLayer* layer : targets) {
            // The first refusal ends the loop; copies already placed on earlier layers stay and
            // have been counted.
            if (!layer->CopyItem(&item, offset, tagCOPYITEM{false, shiftHeld, nullptr})) {
                ok = false;
                return;
            }
            ++CopyState().counter;
        }
    });
    if (!targets.empty())
        GetDesignEnv().Modified = 1;
    return ok && !caught;
}

int CopySelectedItems(const std::vector<CDbItem*>& items, const TPt<int>& offset, bool group, bool shiftHeld)
{
    // Pairs with the call after the block, which is reached even after an exception because
    // CopyGuarded catches them all; the inner block closes the undo frame first.
    SetBusy(true, false);
    {
        CUndoFrameScope frame(group ? "Copy Group" : "Copy Window");
        CopyGuarded([&] {
            CEditBreak brk;
            for (CDbItem* item : items) {
                if (!item || CopyIsPartInstance(*item))
                    continue;
                for (CLayer* layer : CopyTargetsOf(*item)) {
                    // The result is not looked at, so unlike in CopyToLayers one refusal does not
                    // stop the remaining layers and items.
                    layer->CopyItem(item, offset, tagCOPYITEM{group, shiftHeld, nullptr});
                    brk.Step();
                }
            }
        });
    }
    SetBusy(false, false);
    // Counts the selection, not the copies: five items sent to three layers add 5 here, while five
    // CopyToLayers calls would add 15.
    CopyState().counter += static_cast<int>(items.size());
    GetDesignEnv().Modified = 1;
    return static_cast<int>(items.size());
}

// ---- Copy Edge ----------------------------------------------------------------------------------

CCopyEdge::CCopyEdge() = default;
CCopyEdge::~CCopyEdge() = default;

CCopyEdge& CopyEdge()
{
    static CSessionValue<CCopyEdge> edge(SessionTier::Commands, "commands.copyEdge");
    return *edge;
}

bool CCopyEdge::Prepare(const CDbItem& polygon)
{
    if (polygon.GetType() != ITEM_POLY)
        return false;
    const auto& poly = static_cast<const CDbPoly&>(polygon);
    const CPolygon* outline = poly.GetOutline();
    int dcode = poly.GetDCode();
    // The edge of a raster polygon takes the current D-code instead of the polygon's own, and only
    // if that passes CheckDrawDcode; on refusal the item keeps its earlier state.
    if (outline && (outline->GetFlags() & POLY_RASTER)) {
        dcode = GetDesignEnv().CurrentDcode;
        if (!CheckDrawDcode(dcode))
            return false;
    }
    if (!m_item)
        m_item = std::make_shared<CDbPoly>();
    m_item->SetDCode(dcode);
    m_source = &polygon;
    return true;
}

bool CCopyEdge::Pick(const CDbItem& polygon, const TPt<int>& point, TPt<int>& from)
{
    if (!m_item || polygon.GetType() != ITEM_POLY)
        return false;
    const auto& poly = static_cast<const CDbPoly&>(polygon);
    TPt<int> nearest;
    const CBasePoly::tagCRNPOS at = poly.FindNearestEdge(point, nearest);
    if (!at.IsValid())
        return false;
    // Polygon 0 is the outline and the voids count from 1, so polygon 3 is index 2 of the voids; a
    // number beyond them gives null and the pick fails.
    const CPolygon* contour = at.polygon == 0 ? poly.GetOutline()
                                              : (poly.GetVoids() && at.polygon - 1 < poly.GetVoidCount()
                                                     ? (*poly.GetVoids())[static_cast<size_t>(at.polygon - 1)].get()
                                                     : nullptr);
    if (!contour || at.corner + 1 >= contour->GetCount())
        return false;
    auto edge = std::make_unique<CPolygon>();
    edge->AddCrn(CPolyCrn(contour->GetCrn(at.corner).Loc(), false, false));
    const CPolyCrn& second = contour->GetCrn(at.corner + 1);
    edge->AddCrn(second);
    // An arc edge takes three corners, the arc corner standing between start and end; a straight
    // one takes two.
    if (second.IsArc()) {
        if (at.corner + 2 >= contour->GetCount())
            return false;
        edge->AddCrn(contour->GetCrn(at.corner + 2));
    }
    edge->Close(false);
    edge->SetFlagBits(POLY_RASTER, false);
    const TPt<int> a = edge->GetCrn(0).Loc();
    const TPt<int> b = edge->GetCrn(edge->GetCount() - 1).Loc();
    // Cut to whole units, so 10.9 for the start and 10.2 for the end are equal and the strict
    // comparison below keeps the start.
    const auto dist = [&](const TPt<int>& p) {
        const double dx = p.x - point.x, dy = p.y - point.y;
        return static_cast<long long>(std::sqrt(dx * dx + dy * dy));
    };
    from = dist(b) < dist(a) ? b : a;
    // The item is changed only now, after the last check, so a failed pick leaves the edge picked
    // before in place.
    m_item->SetOutline(std::move(edge));
    // CopyTargetsOf falls back on this number when no destinations are set, so the edge lands on
    // its polygon's layer.
    m_item->SetLayerNumber(polygon.GetLayerNumber());
    m_source = &polygon;
    return true;
}

bool CopyEdgeToLayers(const TPt<int>& from, const TPt<int>& to, bool shiftHeld)
{
    CDbPoly* item = CopyEdge().Item();
    if (!item)
        return false;
    return CopyToLayers(*item, from, to, shiftHeld, "Copy Edge");
}

// ---- the destination dialog ---------------------------------------------------------------------

void CCopyDialog::Open()
{
    rows.clear();
    CLayerTable* design = GetLayerTable();
    if (!design)
        return;
    const std::vector<int>& d = GetDestinationLayers();
    for (int i = 0; i < design->GetCount(); ++i) {
        CLayer* layer = design->GetLayer(i);
        // Rows leave out missing layers, so a row's index can differ from its layer number, which
        // is why each row carries its own. Layer 4 is shown as L5.
        if (!layer)
            continue;
        Row r;
        r.layer = i;
        char text[300];
        std::snprintf(text, sizeof text, " L%d: %s", i + 1, layer->GetName() ? layer->GetName() : "");
        r.text = text;
        r.type = layer->Type;
        r.empty = layer->IsEmpty(true);
        r.checked = std::find(d.begin(), d.end(), i) != d.end();
        rows.push_back(std::move(r));
    }
}

void CCopyDialog::Toggle(int row)
{
    if (row >= 0 && static_cast<size_t>(row) < rows.size())
        rows[static_cast<size_t>(row)].checked = !rows[static_cast<size_t>(row)].checked;
}

void CCopyDialog::SelectAll()
{
    for (Row& r : rows)
        r.checked = true;
}

void CCopyDialog::UnselectAll()
{
    for (Row& r : rows)
        r.checked = false;
}

void CCopyDialog::Accept()
{
    // Replaces the whole list; with no row checked it ends empty, which means each item's own
    // layer. A destination whose layer has no row is dropped as well.
    ClearDestinationLayers();
    for (const Row& r : rows)
        if (r.checked)
            AddDestinationLayer(r.layer);
}
