/*
 * Implements the error records that the design analyses produce: how they are stored as text,
 * described, validated, fixed and shown in the view. Records name design items and layers by id
 * and resolve them again on use, since either may have been deleted or renumbered. To show an
 * error, Highlight has CreateHighlight register a list of item store slots with the analysis view,
 * then draws in place or zooms. The view is given the address of a list inside the error, so that
 * registration must go before the list does. Errors that need marks of their own draw them on
 * temporary layers shared by a family and made on first use. CreateAnalysisError makes records
 * from type numbers, asking registered makers before the built-in table.
 */
#include "analysis/ErrorClasses.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <system_error>

#include "analysis/AnalysisData.h"
#include "analysis/AnalysisView.h"
#include "analysis/ErrorFields.h"
#include "analysis/ErrorTypes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/ShellUtils.h"
#include "appsvc/Units.h"
#include "core/AsciiText.h"
#include "core/Exceptions.h"
#include "core/Log.h"
#include "core/Viewport.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/PartCatalog.h"
#include "model/DbItem.h"
#include "model/Highlights.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"
#include "model/PolyItem.h"
#include "model/TextItem.h"

namespace {

// The result is cut at 255 characters by snprintf. The arguments must match the pattern, which the
// compiler cannot check here.
std::string Printed(const char* pattern, auto... args)
{
    char text[256];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

// Adds in 64 bits, so two coordinates near the int limits do not overflow. The half is rounded
// towards zero: -3 and 0 give -1.
int Mid(int a, int b) { return static_cast<int>((static_cast<long long>(a) + b) / 2); }

// "Location:  x,  y" with the centre in display units, five decimals.
std::string Location5(const TRct<int>& r)
{
    const bool metric = GetDesignEnv().ViewMetric != 0;
    return Printed("Location:  %.5lf,  %.5lf", DbToUserUnits(Mid(r.x1, r.x2), metric),
                   DbToUserUnits(Mid(r.y1, r.y2), metric));
}

// "Location:  x,  y" with the centre as coordinate texts.
std::string LocationCoords(const TRct<int>& r)
{
    return "Location:  " + FormatCoord(Mid(r.x1, r.x2)) + ",  " + FormatCoord(Mid(r.y1, r.y2));
}

}  // namespace

// ---------------------------------------------------------------------------------------
// errors named by references

int CRefError::GetItemCount() const
{
    // Counts references that are set; ItemRefs may also return empty ones.
    int n = 0;
    for (CAnalysisItemRef* r : ConstItemRefs())
        if (!r->IsEmpty())
            ++n;
    return n;
}

int CRefError::GetItemPosition(int i)
{
    const auto refs = ItemRefs();
    // The index is a place in ItemRefs. Outside it the answer is -1, and GetItem answers null in
    // the same way.
    return i >= 0 && i < static_cast<int>(refs.size()) ? GetAnalysisItemIndex(*refs[static_cast<size_t>(i)]) : -1;
}

CDbItem* CRefError::GetItem(int i)
{
    const auto refs = ItemRefs();
    return i >= 0 && i < static_cast<int>(refs.size()) ? ResolveItemReference(*refs[static_cast<size_t>(i)]) : nullptr;
}

// One layer is counted for each item reference that is set, even when two items share a layer.
int CRefError::GetLayerCount() const { return GetItemCount(); }

int CRefError::GetLayerIndex(int i)
{
    const auto refs = ItemRefs();
    if (i < 0 || i >= static_cast<int>(refs.size()))
        return -1;
    // The number is looked up again from the layer id and written back to the reference, because
    // layers may have moved since the error was made.
    CAnalysisLayerRef layer{refs[static_cast<size_t>(i)]->layerIndex, refs[static_cast<size_t>(i)]->layerId};
    return refs[static_cast<size_t>(i)]->layerIndex = layer.Refresh();
}

CLayer* CRefError::GetLayer(int i)
{
    // Goes through GetLayerIndex, so the number used on the table is the refreshed one.
    const int index = GetLayerIndex(i);
    CLayerTable* table = GetLayerTable();
    return index >= 0 && table ? table->GetLayer(index) : nullptr;
}

// True when at least one reference is set and all the set ones resolve. One live item beside an
// empty reference is valid; no reference at all is not.
bool CRefError::IsValid()
{
    bool any = false;
    for (CAnalysisItemRef* r : ItemRefs()) {
        if (r->IsEmpty())
            continue;
        any = true;
        if (!ResolveItemReference(*r))
            return false;
    }
    return any;
}

// With null items ShowDrcErrorItems has nothing to show for this error. The list is emptied after
// that call, as the view may still be using it.
void CRefError::DropHighlight()
{
    SetHighlighted(false);
    ShowDrcErrorItems(*this, nullptr, nullptr, nullptr);
    m_resolved.clear();
}

CRefError::~CRefError()
{
    // The list goes with the error: the view must not draw it any more.
    IAnalysisView& view = AnalysisView();
    // The slot is given up when it still belongs to this list. If another error has taken the
    // number, its highlight must stay.
    if (const int slot = GetHighlightSlot(); slot >= 0 && view.IsHighlightProcData(slot, &m_resolved))
        view.RemoveHighlightProc(slot);
}

int CRefError::CreateHighlight()
{
    IAnalysisView& view = AnalysisView();
    // The list is refilled before the slot is tested. The view holds its address, so a
    // registration still in place gets the current items without a new one.
    m_resolved.clear();
    for (CAnalysisItemRef* r : ItemRefs())
        if (CDbItem* item = r->IsEmpty() ? nullptr : ResolveItemReference(*r))
            m_resolved.push_back(CDbSelectedItem{0, item->GetStoreSlot()});
    const int slot = GetHighlightSlot();
    if (slot >= 0 && view.IsHighlightProcData(slot, &m_resolved))
        return slot;
    // Nothing resolved means nothing to draw, and -1 tells Highlight so.
    if (m_resolved.empty())
        return -1;
    return AddErrorHighlight(*this, &m_resolved);
}

TRct<int> CRefError::Highlight()
{
    const TRct<int> none(0, 0, 0, 0);
    IAnalysisView& view = AnalysisView();
    // An error that cannot be shown answers with a beep and the zero box; no state is changed.
    if (!CanHighlight()) {
        view.Beep();
        return none;
    }
    SetHighlighted(true);
    const int slot = CreateHighlight();
    // Collects the extents of the items as they are now, not the extents stored with the error.
    TRct<int> r = TRct<int>::Empty();
    for (CAnalysisItemRef* ref : ItemRefs())
        if (CDbItem* item = ref->IsEmpty() ? nullptr : ResolveItemReference(*ref))
            r.Cover(item->GetExtents());
    if (slot < 0 || r.IsEmptyValue())
        return none;
    // If the items already fill the view they are drawn in place; otherwise the window is set
    // around them with a margin of 0.1 inch.
    if (RectFillsView(r, 40)) {
        view.CallHighlightProc(slot, -2, 1, RopCopyPen);
        return r;
    }
    r.Inflate(ToDbUnits(0.1, false, 0));
    view.SetViewWindow(r);
    return r;
}

void CRefError::Unhighlight()
{
    SetHighlighted(false);
    ShowDrcErrorItems(*this, nullptr, nullptr, nullptr);
}

void CRefError::ReleaseItems() { DropHighlight(); }

// ---------------------------------------------------------------------------------------
// design rules

CDrcError::CDrcError(int type) : CRefError(type) {}

// The highlight goes here while the object is still a CDrcError; the base destructor then checks
// the slot once more.
CDrcError::~CDrcError() { DropHighlight(); }

TRct<int> CDrcError::Highlight()
{
    // The first item is required: without it the error beeps and is not marked as highlighted.
    CDbItem* first = ResolveItemReference(item);
    if (!first) {
        AnalysisView().Beep();
        return TRct<int>(0, 0, 0, 0);
    }
    // Spacing errors have a second item. If that one no longer resolves, null is passed and the
    // first is shown alone.
    CDbItem* second = nullptr;
    if (auto* spacing = dynamic_cast<CDrcSpacingError*>(this); spacing && !spacing->item2.IsEmpty())
        second = ResolveItemReference(spacing->item2);
    SetHighlighted(true);
    return ShowDrcErrorItems(*this, first, second, nullptr);
}

void CDrcError::Unhighlight()
{
    SetHighlighted(false);
    ShowDrcErrorItems(*this, nullptr, nullptr, nullptr);
}

void CDrcError::ReleaseItems() { DropHighlight(); }

CDrcError::CDrcError(int type, CDbItem* it) : CRefError(type) { SetAnalysisItemRefFromItem(item, it); }

CDrcError::CDrcError(int type, int layerIndex, int itemPosition) : CRefError(type)
{
    CLayerTable* table = GetLayerTable();
    // An invalid layer number is logged and leaves the reference empty, so IsValid later answers
    // false.
    if (!table || layerIndex < 0 || layerIndex >= table->GetCount()) {
        LogAssume("Drc", 3991);
        return;
    }
    SetAnalysisItemRef(item, layerIndex, itemPosition);
}

// Two errors are the same when they lie at the same spot and name the same item. The cast to
// CDrcError rejects records of other families.
bool CDrcError::Matches(CAnalysisError& other)
{
    auto* o = dynamic_cast<CDrcError*>(&other);
    return o && IsSameSpot(other) && item.SameItem(o->item);
}

std::vector<CAnalysisItemRef*> CDrcSpacingError::ItemRefs()
{
    // The second reference is left out when empty, so callers need not expect a null partner.
    if (item2.IsEmpty())
        return {&item};
    return {&item, &item2};
}

bool CDrcSpacingError::Matches(CAnalysisError& other)
{
    auto* o = dynamic_cast<CDrcSpacingError*>(&other);
    if (!o || !IsSameSpot(other))
        return false;
    // The order of the pair does not matter: an error between A and B matches one between B and A.
    return (item.SameItem(o->item) && item2.SameItem(o->item2)) || (item.SameItem(o->item2) && item2.SameItem(o->item));
}

bool CDrcSpacingError::GetRequired(int& out) const
{
    // Returning true tells the caller that this kind of error has such a value.
    out = required;
    return true;
}

bool CDrcSpacingError::GetActual(int& out) const
{
    out = actual;
    return true;
}

std::string CDrcSpacingError::ValueText(const char* caption) const
{
    const bool metric = GetDesignEnv().ViewMetric != 0;
    // Starts at the design's precision and goes up to 9 decimals. With 2 decimals, 7.996 against a
    // rule of 8 would print as 8.00 for both, so a third is taken and 7.996 is shown.
    int decimals = GetDesignEnv().Precision;
    std::string shown = FormatLength(actual, decimals, metric);
    // A value below the rule must not print as the rule.
    while (actual < required && decimals < 9 && shown == FormatLength(required, decimals, metric))
        shown = FormatLength(actual, ++decimals, metric);
    return caption + shown;
}

std::string CDrcSpacingError::GetDescription(int) { return ValueText("Actual spacing: "); }

// Clones the silk draws, so that neither error depends on the other's items. Null entries are
// skipped, so the copy's list can be shorter.
CDrcPadToSilkError::CDrcPadToSilkError(const CDrcPadToSilkError& o) : CDrcSpacingError(o)
{
    silkDraws.clear();
    for (const auto& draw : o.silkDraws)
        if (draw)
            silkDraws.emplace_back(draw->Clone());
}

CDrcIsolatedDrillError::CDrcIsolatedDrillError() : CDrcError(51) {}

CDupItemError::CDupItemError() : CDrcError(172) {}

// State 1 makes the new error ready for Fix; a default-made record does not set it here.
CDupItemError::CDupItemError(CDbItem* it) : CDrcError(172, it) { m_fixState = 1; }

std::string CDupItemError::GetDescription(int)
{
    // Tested before the reference: after a successful fix the item does not resolve either, and
    // the user should not read that it was deleted by hand.
    if (m_fixState == 2)
        return "Item has been successfully deleted.";
    if (!ResolveItemReference(item))
        return "Item has been manually deleted.";
    return "n/a";
}

int CDupItemError::Fix()
{
    CDbItem* duplicate = ResolveItemReference(item);
    CLayer* layer = duplicate ? duplicate->GetLayer() : nullptr;
    // Without the item or its layer there is nothing to delete, and the error turns to not
    // fixable.
    if (!layer) {
        m_fixState = 0;
        return 0;
    }
    // The deletion runs under a named fix frame, and the helper's result is the state returned to
    // the caller.
    return DeleteInFixFrame(*duplicate, *layer, "Fix Duplicate Item", false);
}

// ---------------------------------------------------------------------------------------
// mill paths and fabrication

CMillSelfIntersectError::CMillSelfIntersectError() : CRefError(59) {}
CMillIntersectError::CMillIntersectError() : CRefError(60) {}

namespace {

// Items drawn for a highlight on the analysis's scratch layer (below).
CDbItem* DrawBoxOnScratch(TRct<int> box);
CDbItem* DrawOnScratch(const CDbItem& item);
CDbItem* DrawLineOnScratch(const TPt<int>& start, const TPt<int>& end, int dcode);
CDbItem* DrawArcOnScratch(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw, int dcode);
void EraseFromScratch(std::vector<CDbItem*>& items);
// An error's highlight procedure and the scratch items it drew go; its resolved items are dropped.
void ReleaseHighlightAndScratch(CAnalysisError& error, CDbSelectedList& resolved, std::vector<CDbItem*>& scratch);
// Null counts as not shown, so callers that want to switch a layer on must test for null
// themselves.
bool LayerIsShown(const CLayer* layer) { return layer && layer->Visibility != 0; }

}  // namespace

CDFFPolygonError::CDFFPolygonError(int type) : CAnalysisError(type) {}

// The class name is spelled out because a virtual call in a destructor does not reach a derived
// override anyway.
CDFFPolygonError::~CDFFPolygonError() { CDFFPolygonError::ReleaseItems(); }

// Shows a fabrication error whose highlight is registered in the slot: drawn at once when its
// extents fill the view and its layers are shown, else the layers shown and the view zoomed to it.
TRct<int> ShowDffError(CAnalysisError& error, int slot, const std::vector<CLayer*>& layers, double marginInches = 0.1)
{
    // Remembers whether a layer was switched on. The colour bar is then updated once, however many
    // layers changed.
    bool changed = false;
    for (CLayer* layer : layers)
        if (layer && !LayerIsShown(layer)) {
            layer->SetVisible(1, false);
            changed = true;
        }
    if (changed)
        ColorBarChanged(false);
    IAnalysisView& view = AnalysisView();
    // Drawing in place is enough when no layer changed. A layer just switched on has not been
    // painted yet, so the view window is set instead, which also zooms to the error.
    if (!changed && RectFillsView(error.GetExtents(), 40)) {
        view.CallHighlightProc(slot, -2, 1, RopCopyPen);
    } else {
        TRct<int> r = error.GetExtents();
        r.Inflate(ToDbUnits(marginInches, false, 0));
        view.SetViewWindow(r);
    }
    return view.GetViewRect();
}

int CDFFPolygonError::CreateHighlight()
{
    // A layer that has been deleted leaves nothing to show the polygon on.
    if (layer.Refresh() < 0)
        return -1;
    IAnalysisView& view = AnalysisView();
    const int slot = GetHighlightSlot();
    // The registration still belongs to this list, so it is used again and nothing new is drawn.
    if (slot >= 0 && view.IsHighlightProcData(slot, &m_resolved))
        return slot;
    // A filled box of the stored extents (the polygon's without them), made once.
    GetExtents();
    // m_extents is tested after GetExtents has filled it from the polygon where it was empty. A
    // box already drawn is kept for the next highlight.
    if (m_scratchItems.empty() && !m_extents.IsEmptyValue()) {
        if (CDbItem* drawn = DrawBoxOnScratch(m_extents))
            m_scratchItems.push_back(drawn);
        else
            LogAssume("Dff", 2100);
    }
    // Built again from the scratch items, whose store slots are what the view draws.
    m_resolved.clear();
    for (CDbItem* drawn : m_scratchItems)
        m_resolved.push_back(CDbSelectedItem{0, drawn->GetStoreSlot()});
    if (m_resolved.empty())
        return -1;
    return AddErrorHighlight(*this, &m_resolved);
}

TRct<int> CDFFPolygonError::Highlight()
{
    if (layer.Refresh() < 0)
        return TRct<int>(0, 0, 0, 0);
    SetHighlighted(true);
    const int slot = CreateHighlight();
    // Without a slot no layer is switched on and the view does not move.
    if (slot < 0)
        return TRct<int>(0, 0, 0, 0);
    return ShowDffError(*this, slot, {layer.GetLayer()});
}

void CDFFPolygonError::Unhighlight()
{
    UnhighlightResolved(*this, m_resolved);
}

void CDFFPolygonError::ReleaseItems()
{ ReleaseHighlightAndScratch(*this, m_resolved, m_scratchItems); }

CDFFRefError::~CDFFRefError() { CDFFRefError::ReleaseItems(); }

// Null is ignored, so callers can pass the result of ResolveItemReference straight in.
void CDFFRefError::ListItem(const CDbItem* item)
{
    if (item)
        m_resolved.push_back(CDbSelectedItem{0, item->GetStoreSlot()});
}

void CDFFRefError::ListScratchBox(const TRct<int>& box)
{
    // The box is drawn the first time and listed on each call, because CreateHighlight clears the
    // list before it asks for the items.
    if (m_scratchItems.empty() && !box.IsEmptyValue()) {
        if (CDbItem* drawn = DrawBoxOnScratch(box))
            m_scratchItems.push_back(drawn);
        else
            LogAssume("Dff", m_type == 83 ? 3427 : 4119);
    }
    for (CDbItem* drawn : m_scratchItems)
        ListItem(drawn);
}

void CDFFRefError::ListScratchCopy(const CDbItem& item)
{
    // Keeps the copy for later without listing it; FillHighlight lists all scratch items once they
    // are complete.
    if (CDbItem* drawn = DrawOnScratch(item))
        m_scratchItems.push_back(drawn);
}

void CDFFRefError::ListScratchLine(const TPt<int>& from, const TPt<int>& to)
{
    // Like the copy, the line goes into the scratch items and is listed by the caller. It is drawn
    // with D code 0.
    if (CDbItem* drawn = DrawLineOnScratch(from, to, 0))
        m_scratchItems.push_back(drawn);
}

// The common course for this family: CanShow decides whether the error can be shown, and
// FillHighlight lists what to draw. Derived classes supply these two steps.
int CDFFRefError::CreateHighlight()
{
    if (!CanShow())
        return -1;
    // Cleared and filled even when a registration is still in place, so that the view draws the
    // current items through the list it already knows.
    m_resolved.clear();
    FillHighlight();
    IAnalysisView& view = AnalysisView();
    const int slot = GetHighlightSlot();
    if (slot >= 0 && view.IsHighlightProcData(slot, &m_resolved))
        return slot;
    if (m_resolved.empty())
        return -1;
    return AddErrorHighlight(*this, &m_resolved);
}

TRct<int> CDFFRefError::Highlight()
{
    if (!CanShow())
        return TRct<int>(0, 0, 0, 0);
    SetHighlighted(true);
    const int slot = CreateHighlight();
    if (slot < 0)
        return TRct<int>(0, 0, 0, 0);
    // The derived class names the layers to switch on and the margin around the extents.
    return ShowDffError(*this, slot, ShownLayers(), ZoomMargin());
}

void CDFFRefError::Unhighlight()
{
    SetHighlighted(false);
    IAnalysisView& view = AnalysisView();
    if (const int slot = GetHighlightSlot(); slot >= 0 && view.IsHighlightProcData(slot, &m_resolved)) {
        // Errors that repaint their own items do it through the highlight procedure, so the call
        // comes before the slot is removed. The others redraw their area after the removal, when
        // the marks are no longer painted.
        if (RedrawsItemsOnClear())
            view.CallHighlightProc(slot, -1, 1, RopCopyPen);
        view.RemoveHighlightProc(slot);
        if (!RedrawsItemsOnClear())
            Redraw();
    }
    SetHighlightSlot(-1);
}

void CDFFRefError::ReleaseItems()
{ ReleaseHighlightAndScratch(*this, m_resolved, m_scratchItems); }

bool CDFFSldrBrdgError::CanShow()
{
    // A temporary layer reference is built from the item's fields, so refreshing it leaves the
    // item as it was.
    CAnalysisLayerRef copper{item1.layerIndex, item1.layerId};
    return copper.Refresh() >= 0 && layer.Refresh() >= 0;
}

void CDFFSldrBrdgError::FillHighlight()
{
    CDbItem* first = ResolveItemReference(item1);
    // Without the first item the stored extents stand in for the pair. A missing second item is
    // skipped by ListItem.
    if (!first) {
        ListScratchBox(GetExtents());
        return;
    }
    ListItem(first);
    ListItem(ResolveItemReference(item2));
}

std::vector<CLayer*> CDFFSldrBrdgError::ShownLayers()
{
    CAnalysisLayerRef copper{item1.layerIndex, item1.layerId};
    return {copper.GetLayer(), layer.GetLayer()};
}

void CDFFStrvdThermError::FillHighlight()
{
    // The live flash is preferred, as its shape shows the thermal; the box is for a flash that is
    // gone.
    if (CDbItem* flash = ResolveItemReference(thermal))
        ListItem(flash);
    else
        ListScratchBox(GetExtents());
}

void CDFFIsoThermError::FillHighlight()
{
    // The drawing is made once and kept until ReleaseItems, so it does not follow later changes to
    // the items.
    if (m_scratchItems.empty()) {
        CDbItem* isolated = ResolveItemReference(item1);
        if (!isolated || !isolated->GetLayer())
            return;
        ListScratchCopy(*isolated);
        // A connected item is pointed at by a line between the two locations. Without one, a box
        // around the isolated item takes the line's place.
        if (CDbItem* connected = ResolveItemReference(item2))
            ListScratchLine(isolated->GetLocation(), connected->GetLocation());
        else if (CDbItem* drawn = DrawBoxOnScratch(isolated->GetExtents()))
            m_scratchItems.push_back(drawn);
    }
    for (CDbItem* drawn : m_scratchItems)
        ListItem(drawn);
}

void CDFFLyr2LyrRegError::FillHighlight()
{
    if (m_scratchItems.empty()) {
        CDbItem* checked = ResolveItemReference(item1);
        CDbItem* reference = ResolveItemReference(item2);
        // Nothing is made without the checked item. A missing reference item costs the line but
        // not the copy.
        if (!checked)
            return;
        ListScratchCopy(*checked);
        if (reference)
            ListScratchLine(checked->GetLocation(), reference->GetLocation());
    }
    for (CDbItem* drawn : m_scratchItems)
        ListItem(drawn);
}

bool CDFFSMDError::CanShow()
{
    if (GetLayerIndex(0) < 0)
        return false;
    // One pad is enough to show the error, while IsValid asks for both.
    return ResolveItemReference(pad1) || ResolveItemReference(pad2);
}

void CDFFSMDError::FillHighlight()
{
    ListItem(ResolveItemReference(pad1));
    ListItem(ResolveItemReference(pad2));
}

// The polygon is cloned, so each error owns its own. Scratch items and the list of resolved items
// are not taken over, since they belong to the highlight of the source.
CDFFPolygonError::CDFFPolygonError(const CDFFPolygonError& o)
    : CAnalysisError(o, RootCopy::ExtentsAndFix), size(o.size), layer(o.layer), work(0)
{
    if (o.m_polygon)
        m_polygon.reset(o.m_polygon->Clone());
}

void CDFFPolygonError::SetPolygon(std::unique_ptr<CDbItem> polygon)
{
    // The stored extents (a record's) stay; without them the polygon's are taken.
    m_polygon = std::move(polygon);
}

TRct<int> CDFFPolygonError::GetExtents()
{
    // The polygon's box is stored on first use, so a polygon set later does not change it. An
    // error with neither gives the zero box instead of the empty marker.
    if (m_extents.IsEmptyValue() && m_polygon)
        m_extents = m_polygon->GetExtents();
    return m_extents.IsEmptyValue() ? TRct<int>(0, 0, 0, 0) : m_extents;
}

CDFFAcidTrapError::CDFFAcidTrapError() : CDFFPolygonError(79) {}

CDFFSldrBrdgError::CDFFSldrBrdgError() : CDFFRefError(83) {}
CDFFSldrBrdgError::CDFFSldrBrdgError(const CDFFSldrBrdgError& o)
    : CDFFRefError(o, RootCopy::ExtentsAndFix), maxDistance(o.maxDistance), tolerance(o.tolerance), actual(o.actual),
      item1(o.item1), item2(o.item2), item3(o.item3), layer(o.layer)
{}

CDFFStrvdThermError::CDFFStrvdThermError() : CDFFRefError(84) {}
CDFFStrvdThermError::CDFFStrvdThermError(const CDFFStrvdThermError& o)
    : CDFFRefError(o, RootCopy::ExtentsAndFix), minClearance(o.minClearance), minClearSpokes(o.minClearSpokes),
      clearTies(o.clearTies), layer(o.layer), thermal(o.thermal)
{}

CDFFIsoThermError::CDFFIsoThermError() : CDFFRefError(85) {}
CDFFIsoThermError::CDFFIsoThermError(const CDFFIsoThermError& o)
    : CDFFRefError(o, RootCopy::ExtentsOnly), size(o.size), item1(o.item1), item2(o.item2)
{}

CDFFSMDError::CDFFSMDError(const CDFFSMDError& o)
    : CDFFRefError(o, RootCopy::ExtentsOnly), required(o.required), actual(o.actual), pad1(o.pad1), pad2(o.pad2)
{}

CDFFLyr2LyrRegError::CDFFLyr2LyrRegError() : CDFFRefError(89) { m_extents = TRct<int>(0, 0, 0, 0); }
CDFFLyr2LyrRegError::CDFFLyr2LyrRegError(const CDFFLyr2LyrRegError& o)
    : CDFFRefError(o, RootCopy::ExtentsAndFix), tolerance(o.tolerance), congruence(o.congruence), layer(o.layer),
      item1(o.item1), item2(o.item2)
{}

// ---------------------------------------------------------------------------------------
// test points, netlist compare, embedded passives

CDftTp2TpError::CDftTp2TpError() : CDftTpError(95) {}
CDftTp2RoutError::CDftTp2RoutError() : CDftTpError(97) {}
CDftTp2ComponentError::CDftTp2ComponentError() : CDftTpError(99) {}
CDftTpMissingError::CDftTpMissingError() : CDftTpError(101) {}

std::vector<CAnalysisItemRef*> CDftTpMissingError::ItemRefs()
{
    std::vector<CAnalysisItemRef*> refs;
    // The pointers lead into the vector of the error and hold until an item is added or removed.
    for (CAnalysisItemRef& r : items)
        refs.push_back(&r);
    return refs;
}

CNLCError::CNLCError(int type) : CRefError(type)
{
    // The first layer of external nets, when there is one.
    CLayerTable* table = GetLayerTable();
    // With no table or no such layer the index becomes -1.
    externalLayer.SetIndex(table ? table->FindLayerNumberByType(LT_EXTERNAL_NET) : -1);
}

CNLCError::CNLCError(const CNLCError& o, RootCopy how)
    : CRefError(o, how), externalLayer(o.externalLayer), externalNets(o.externalNets), internalNetId(o.internalNetId),
      items(o.items)
{}

std::vector<CAnalysisItemRef*> CNLCError::ItemRefs()
{
    std::vector<CAnalysisItemRef*> refs;
    // The caller gets pointers into the items, so resolving a reference through them updates the
    // error itself.
    for (CAnalysisItemRef& r : items)
        refs.push_back(&r);
    return refs;
}

// ---------------------------------------------------------------------------------------
// masks, paste, values

namespace {

// Null becomes 0. The DropLayer methods below reject 0 first, since an unset layer id in a record
// would otherwise match it.
int32_t IdOf(const CLayer* layer) { return layer ? static_cast<int32_t>(layer->ID) : 0; }

}  // namespace

// Tells whether the error depends on the layer. Ids are compared and not numbers, so the answer
// holds when layers have moved.
bool CDFFPolygonError::DropLayer(const CLayer* layer)
{
    const int32_t id = IdOf(layer);
    return id != 0 && id == static_cast<int32_t>(this->layer.id);
}

bool CDFFSldrBrdgError::DropLayer(const CLayer* layer)
{
    const int32_t id = IdOf(layer);
    return id != 0 && id == static_cast<int32_t>(this->layer.id);
}

bool CDFFStrvdThermError::DropLayer(const CLayer* layer)
{
    const int32_t id = IdOf(layer);
    return id != 0 && id == static_cast<int32_t>(this->layer.id);
}

bool CDFFIsoThermError::DropLayer(const CLayer* layer)
{
    const int32_t id = IdOf(layer);
    // This error has no layer of its own; it goes with the layer of either item.
    return id != 0 && (id == static_cast<int32_t>(item1.layerId) || id == static_cast<int32_t>(item2.layerId));
}

bool CDFFSMDError::DropLayer(const CLayer* layer)
{
    const int32_t id = IdOf(layer);
    return id != 0 && (id == static_cast<int32_t>(pad1.layerId) || id == static_cast<int32_t>(pad2.layerId));
}

// Depends on three ids: the error's layer and the layers of both items. Losing any one of them is
// enough.
bool CDFFLyr2LyrRegError::DropLayer(const CLayer* layer)
{
    const int32_t id = IdOf(layer);
    return id != 0 && (id == static_cast<int32_t>(this->layer.id) || id == static_cast<int32_t>(item1.layerId) ||
                       id == static_cast<int32_t>(item2.layerId));
}

bool CPasteAnalysisError::DropLayer(const CLayer* layer)
{
    const int32_t id = IdOf(layer);
    return id != 0 && (id == item1.layerId || id == item2.layerId);
}

CPasteAnalysisError::CPasteAnalysisError(const CPasteAnalysisError& o)
    : CRefError(o, RootCopy::ExtentsOnly), required(o.required), actual(o.actual), item1(o.item1), item2(o.item2)
{}

CItemValuesError::CItemValuesError(const CItemValuesError& o, RootCopy how)
    : CRefError(o, how), layer(o.layer), item(o.item), nameId(o.nameId)
{}

std::vector<CAnalysisItemRef*> CItemValuesError::ItemRefs()
{
    // An item reference that is not set gives an empty list, so the inherited IsValid answers
    // false.
    if (item.IsEmpty())
        return {};
    return {&item};
}

std::string CItemValuesError::LocationText() { return Location5(GetExtents()); }

// Five decimals in the display unit, whatever precision the design is set to.
std::string CItemValuesError::Decimals5(int value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.5lf", DbToUserUnits(value, GetDesignEnv().ViewMetric != 0));
    return text;
}

std::string CPerfError::GetRuleText() const
{
    return "Perforation Size: " + FormatCoord(tabSize) + ", Spacing: " + FormatCoord(perfSpacing) +
        ", Border Offset: " + FormatCoord(borderOffset);
}

CStackedPadError::CStackedPadError(CDbItem* pad, int kind) : CItemValuesError(181), kind(kind)
{
    // The tolerance of the settings is kept with the error, so that later changes to them do not
    // alter what it was found with.
    tolerance = GetDesignEnv().PadRemoval.Tolerance;
    SetAnalysisItemRefFromItem(item, pad);
    // An overlapped pad cannot be fixed here; the other kinds start ready for Fix, which deletes
    // the pad.
    m_fixState = kind == kOverlapped ? 0 : 1;
}

const char* CStackedPadError::KindName(int kind)
{
    static const char* const kKinds[] = {"Not valid", "Stacked Duplicate", "Buried Diminutive Size",
                                         "Buried Dissimilar Size and/or Shape", "Overlapped"};
    // Kinds outside 0 to 4 can come from a stored record and read as "Not valid". A new kind needs
    // both a name in the table and a wider range.
    return kind >= 0 && kind < 5 ? kKinds[kind] : kKinds[0];
}

std::string CStackedPadError::GetDescription(int) { return KindName(kind); }

void CStackedPadError::ReadData(const char* text)
{
    CDrcFieldReader in(text);
    int32_t v[4] = {};
    // All four fields must be there before anything is taken over, so a broken record leaves the
    // error unchanged. The kind is decimal, the others are hex.
    if (!in.Next('d', v[0]) || !in.Next('x', v[1]) || !in.Next('x', v[2]) || !in.Next('x', v[3]))
        return;
    kind = v[0];
    tolerance = v[1];
    ResolveItemRef(item, static_cast<uint32_t>(v[2]), static_cast<uint32_t>(v[3]));
}

std::string CStackedPadError::FormatData(bool fileForm) const
{
    // The layer is looked up again by its id: the number it had may belong to another layer now.
    const CAnalysisItemRef& now = item;
    CAnalysisLayerRef l;
    if (now.layerId != 0)
        l.SetId(static_cast<uint32_t>(now.layerId));
    // Covers both an id of 0 and an id that no layer has now. Either way 0 is written for the
    // layer.
    const bool gone = l.index < 0;
    if (fileForm)
        return Printed("%d, %x, %x, %x", kind, DrcHex(tolerance), gone ? 0u : DrcHex(l.id), DrcHex(now.itemId));
    // For display the tolerance is a coordinate text and the layer a number counted from 1, so
    // this form is not one ReadData can take back.
    return Printed("%d, %s, %d, %d", kind, FormatCoord(tolerance).c_str(), gone ? 0 : l.index + 1, now.itemId);
}

TRct<int> CStackedPadError::Highlight()
{
    CDbItem* pad = ResolveItemReference(item);
    CLayer* layer = pad ? pad->GetLayer() : nullptr;
    // The layer is switched on first, so that the inherited highlight draws over a visible pad.
    if (layer && !layer->Visibility) {
        layer->SetVisible(1, false);
        ColorBarChanged(false);
    }
    return CItemValuesError::Highlight();
}

int CStackedPadError::Fix()
{
    // IsValid is asked before resolving. A pad that is gone, or on no layer, sets the error to not
    // fixable.
    CDbItem* pad = IsValid() ? ResolveItemReference(item) : nullptr;
    CLayer* layer = pad ? pad->GetLayer() : nullptr;
    if (!layer)
        return m_fixState = 0;
    return DeleteInFixFrame(*pad, *layer, "Fix Stacked Pad", false);
}

std::string CStackedPadError::FormatCoordText(int value) { return FormatCoord(value); }

// ---------------------------------------------------------------------------------------
// parts, assembly and bills of materials

namespace {

std::string PointText(const TPt<int>& p) { return FormatCoord(p.x) + ", " + FormatCoord(p.y); }

}  // namespace

namespace {

std::string ToleranceAndDrillLayer(int tolerance, CAnalysisLayerRef layer)
{
    // The reference comes by value, so a const error can be described although Refresh changes it.
    // A layer that is gone gives -1 and shows as 0.
    return "Tolerance: " + FormatCoord(tolerance) + ", Drill Layer: " + std::to_string(layer.Refresh() + 1);
}

}  // namespace

std::string CPICentroid::GetRuleText() const { return ToleranceAndDrillLayer(value, layer); }

std::string CPISSUndefined::GetRuleText() const { return ToleranceAndDrillLayer(value, layer); }

std::string CPISSUndefined::GetDescription(int)
{
    CAnalysisItemRef ref = text;
    // A cast of null gives null, so one test covers both an item that is gone and an item that is
    // not a text.
    const auto* item = dynamic_cast<const CDbText*>(ResolveItemReference(ref));
    if (!item)
        return "Invalid Error!";
    // The lines of the text are joined by blanks: "R" and "12" read "R 12".
    std::string designator;
    for (const std::string& line : item->GetLines())
        designator += (designator.empty() ? "" : " ") + line;
    return "Part for Reference Designator " + designator + " at " + PointText(item->GetLocation()) +
           " is undefined.\n";
}

std::string CPISSDuplicate::GetDescription(int)
{
    // Id 0 means no designator. An id without a string is caught by the next test, as is an empty
    // one.
    const char* designator = refDes ? StringPtr(refDes) : "";
    if (!designator || !*designator)
        return "Invalid Error!";
    return std::string("Duplicate Reference Designator \"") + designator + "\" at:\n";
}

std::string CUniqueRefDesAnalysisError::GetRuleText() const
{
    return "Number of characters: " + std::to_string(characters);
}

namespace {

// The union of the extents of the parts of those ids still in the design; empty without one.
TRct<int> PartsExtents(std::initializer_list<int> ids)
{
    TRct<int> all = TRct<int>::Empty();
    CLayerTable* table = GetLayerTable();
    for (const int id : ids) {
        // A fresh box for each part, so a part without extents does not add the box of the one
        // before.
        TRct<int> box;
        const CPartBlock* part = table && id >= 0 ? table->FindPartBlock(id) : nullptr;
        if (part && part->GetExtents(box))
            all.Union(box);
    }
    return all;
}

}  // namespace

// Takes the extents from the parts at hand and keeps their ids; later calls look the parts up in
// the design again.
CUniqueRefDesAnalysisError::CUniqueRefDesAnalysisError(const CPartBlock& first, const CPartBlock& second,
                                                       int numberOfCharacters)
    : CPartsError(141), firstPart(first.Id), secondPart(second.Id), characters(numberOfCharacters)
{
    TRct<int> all = TRct<int>::Empty();
    for (const CPartBlock* part : {&first, &second}) {
        TRct<int> box;
        if (part->GetExtents(box))
            all.Union(box);
    }
    SetExtents(all);
}

void CUniqueRefDesAnalysisError::ReadData(const char* text)
{
    unsigned a = 0, b = 0, n = 0;
    // The three fields must all be read. The extents are not in the record and are worked out from
    // the parts still in the design.
    if (text && std::sscanf(text, "%x, %x, %x", &a, &b, &n) == 3) {
        firstPart = static_cast<int>(a);
        secondPart = static_cast<int>(b);
        characters = static_cast<int>(n);
        SetExtents(PartsExtents({firstPart, secondPart}));
    } else {
        // The bad text is logged and the error keeps its former values.
        LogMessage(LOG_WARNING, "Unique Ref Des: stored data \"" + std::string(text ? text : "") +
                                    "\" cannot be read.");
    }
}

std::string CUniqueRefDesAnalysisError::FormatData(bool fileForm) const
{
    if (fileForm)
        return Printed("%x, %x, %x", static_cast<unsigned>(firstPart), static_cast<unsigned>(secondPart),
                       static_cast<unsigned>(characters));
    return Printed("%d, %d, %d", firstPart, secondPart, characters);
}

namespace {

// Negative ids stand for no part and are not looked up.
CPartBlock* DesignPartById(int partId)
{
    CLayerTable* table = GetLayerTable();
    return table && partId >= 0 ? table->FindPartBlock(partId) : nullptr;
}

}  // namespace

std::string CUniqueRefDesAnalysisError::GetDescription(int)
{
    const CPartBlock* a = DesignPartById(firstPart);
    const CPartBlock* b = DesignPartById(secondPart);
    // The text names both parts, so one missing part is enough to give up on it.
    if (!a || !b)
        return "???\n";
    return "Reference Designators not unique in first " + std::to_string(characters) + " characters:\n\n  " +
           a->GetRefDes() + "\n  " + b->GetRefDes() + "\n";
}

TRct<int> CUniqueRefDesAnalysisError::Highlight()
{
    SetHighlighted(true);
    // Remembers a switched layer, so the colour bar is updated once after both parts.
    bool switched = false;
    CLayerTable* table = GetLayerTable();
    for (const int id : {firstPart, secondPart}) {
        CPartBlock* part = DesignPartById(id);
        if (!part)
            continue;
        PartCatalog().ShowInView(*part, false);
        // The table is not null here, because a part could not have been found without one.
        CLayer* side = table->FindLayerByType(part->Top ? LT_TOP : LT_BOTTOM);
        if (side && side->Visibility == 0) {
            side->SetVisible(1, false);
            switched = true;
        }
    }
    if (switched)
        ColorBarChanged(false);
    // The view is repainted if the parts already fill it; otherwise zooming brings them in.
    if (RectFillsView(GetExtents(), 40))
        AnalysisView().AutoRedraw();
    else
        ZoomTo();
    return TRct<int>::Empty();
}

void CUniqueRefDesAnalysisError::Unhighlight()
{
    // Does nothing for an error that was not highlighted, which saves a repaint.
    if (!IsHighlighted())
        return;
    SetHighlighted(false);
    // A repaint is needed when at least one part was still there to change.
    bool any = false;
    for (const int id : {firstPart, secondPart})
        if (CPartBlock* part = DesignPartById(id)) {
            PartCatalog().Unhighlight(*part, false);
            any = true;
        }
    if (any)
        AnalysisView().AutoRedraw();
}

bool CUniqueRefDesAnalysisError::IsValid() { return DesignPartById(firstPart) && DesignPartById(secondPart); }

std::string CFPUniquePinNameError::GetRuleText() const { return "Number of characters: " + std::to_string(characters); }

void CFPUniquePinNameError::ReadData(const char* text)
{
    // The pairs are cleared first, so an unreadable text leaves an error without pairs; the
    // footprint and the count stay as they were.
    pinPairs.clear();
    unsigned id = 0, n = 0;
    if (!text || std::sscanf(text, "%x, %x", &id, &n) != 2)
        return;
    footprintId = static_cast<int>(id);
    characters = static_cast<int>(n);
    // Looks for one "(" after the other. A group that does not hold two numbers is skipped and the
    // search goes on behind it.
    for (const char* at = std::strchr(text, '('); at; at = std::strchr(at, '(')) {
        ++at;
        unsigned a = 0, b = 0;
        if (std::sscanf(at, "%x, %x", &a, &b) == 2)
            pinPairs.emplace_back(static_cast<int>(a), static_cast<int>(b));
    }
}

std::string CFPUniquePinNameError::FormatData(bool fileForm) const
{
    // Footprint 31, 4 characters and the pair 10 and 11 give "1f, 4 (a, b)" in the file form,
    // which ReadData takes back, and "31, 4 (10, 11)" otherwise.
    const char* pattern = fileForm ? "%x, %x" : "%d, %d";
    std::string out = Printed(pattern, footprintId, characters);
    for (const auto& [a, b] : pinPairs)
        out += " (" + Printed(pattern, a, b) + ")";
    return out;
}

CPartBlock* FindPartOfFootprint(const CLayerTable& design, int footprintNumber)
{
    // The first part that uses the footprint stands for it. Other parts with the same footprint
    // are not looked at.
    for (CPartBlock* part : design.GetPartBlocks())
        if (part && static_cast<int>(part->FootPrintId) == footprintNumber)
            return part;
    return nullptr;
}

CFPUniquePinNameError::CFPUniquePinNameError(int footprintNumber, int numberOfCharacters, const CLayerTable* design)
    : CPartsError(142), footprintId(footprintNumber), characters(numberOfCharacters)
{
    // Extents come from a part, as the footprint itself has no place in the design. Without such a
    // part they stay unset.
    TRct<int> box;
    if (const CPartBlock* part = design ? FindPartOfFootprint(*design, footprintNumber) : nullptr)
        if (part->GetExtents(box))
            SetExtents(box);
}

CPartBlock* CFPUniquePinNameError::FindErrorPart() const
{
    const CLayerTable* table = GetLayerTable();
    return table ? FindPartOfFootprint(*table, footprintId) : nullptr;
}

// The error holds while some part still uses the footprint; the pin pairs are not checked again.
bool CFPUniquePinNameError::IsValid() { return FindErrorPart() != nullptr; }

std::string CFPUniquePinNameError::GetDescription(int)
{
    const CLayerTable* table = GetLayerTable();
    std::string footprint;
    // A footprint without a name gives no text at all, since the name heads the message.
    if (!table || !PartCatalog().GetFootprintName(*table, footprintId, footprint))
        return "???\n";
    const auto pinName = [&](int index) {
        std::string name;
        // A pin whose name cannot be read is shown by its index.
        if (!PartCatalog().GetFootprintPinName(*table, footprintId, index, name))
            name = std::to_string(index);
        return name;
    };
    std::string out =
        Printed("Footprint %s: Pin names not unique in first %d characters:\n\n", footprint.c_str(), characters);
    for (const auto& [a, b] : pinPairs)
        out += Printed("  %s -> %s\n", pinName(a).c_str(), pinName(b).c_str());
    return out;
}

std::string CAAError::GetRuleText() const { return "Minimum Spacing: " + FormatCoord(minimum); }

// ---------------------------------------------------------------------------------------
// single commands and compares

CGenericError::CGenericError() : CRefError(170) {}

// A null message becomes an empty one, which std::string could not take directly.
CGenericError::CGenericError(const char* msg, int firstLayerIndex, int secondLayerIndex)
    : CRefError(170), message(msg ? msg : "")
{
    layer1.SetIndex(firstLayerIndex);
    layer2.SetIndex(secondLayerIndex);
}

CGenericError::CGenericError(const CGenericError& o)
    : CRefError(o, RootCopy::Whole), message(o.message), layer1(o.layer1), layer2(o.layer2), items(o.items),
      description(o.description)
{}

namespace {

// A temporary layer, in a layer table of its own, that highlights draw on: made on first use and
// dropped once the last item on it goes.
class CHighlightScratch {
public:
    // The flag decides whether the layer is made visible when it is created; it is applied again
    // each time the layer is made anew.
    explicit CHighlightScratch(bool visible) : m_visible(visible) {}
    CLayer* Layer()
    {
        if (!m_layer) {
            // The table comes first, because the layer is given a pointer to it.
            m_table = std::make_unique<CLayerTable>();
            m_layer = std::make_unique<CLayer>(LF_TEMPORARY, m_table.get(), 0);
            // On failure both are released before throwing, the layer ahead of its table, so the
            // next call starts from nothing.
            if (!m_layer->Init(false)) {
                m_layer.reset();
                m_table.reset();
                throw CMallocException();
            }
            if (m_visible)
                m_layer->Visibility = 1;
        }
        return m_layer.get();
    }
    // Gives the layer without making one, so asking for it has no side effect.
    const CLayer* Existing() const { return m_layer.get(); }
    // Deletes the items from the layer (the layer goes with its last item) and empties the list.
    void Erase(std::vector<CDbItem*>& items)
    {
        if (!items.empty() && m_layer) {
            for (CDbItem* item : items)
                m_layer->DeleteItem(item, false, false, true);
            // Tested after the items are gone. Items of other errors keep the layer alive; the
            // layer is released before the table it points to.
            if (m_layer->IsEmpty(true)) {
                m_layer.reset();
                m_table.reset();
            }
        }
        // The list is emptied even when there is no layer, so no pointer to a deleted item stays
        // behind.
        items.clear();
    }

private:
    bool m_visible;
    // Declared before the layer, so that on destruction the layer goes first and its table last.
    std::unique_ptr<CLayerTable> m_table;
    std::unique_ptr<CLayer> m_layer;
};

// The generic errors' rectangles and copies.
CHighlightScratch& Scratch()
{
    // Left undeleted, so that error destructors running at program exit still find it.
    static CHighlightScratch* const scratch = new CHighlightScratch(false);
    return *scratch;
}

CLayer* ScratchLayer() { return Scratch().Layer(); }

CDbItem* DrawBoxOnScratch(TRct<int> box)
{
    CLayer* scratch = ScratchLayer();
    // Null when the rectangle was not added; callers test for that before keeping the pointer.
    return scratch->AddRectangle(box, -1, 0, 0, 0, false) ? scratch->GetLastItem() : nullptr;
}

CDbItem* DrawOnScratch(const CDbItem& item)
{
    CLayer* scratch = ScratchLayer();
    // The clone is freed when the function returns, so the caller is given the item found on the
    // layer.
    std::unique_ptr<CDbItem> copy(item.Clone());
    return copy && scratch->AddItem(copy.get(), SLOT_INDEXED, false, false) ? scratch->GetLastItem() : nullptr;
}

CDbItem* DrawLineOnScratch(const TPt<int>& start, const TPt<int>& end, int dcode)
{
    CLayer* scratch = ScratchLayer();
    // The item just added is the last one on the layer, which is how its pointer is found.
    return scratch->AddDraw(start, end, dcode, 0, 0, 0, false) ? scratch->GetLastItem() : nullptr;
}

CDbItem* DrawArcOnScratch(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw, int dcode)
{
    CLayer* scratch = ScratchLayer();
    return scratch->AddArc(start, centre, end, cw, dcode, 0, 0, 0, false) ? scratch->GetLastItem() : nullptr;
}

void ReleaseHighlightAndScratch(CAnalysisError& error, CDbSelectedList& resolved, std::vector<CDbItem*>& scratch)
{
    // The registration goes first: its list names store slots of the very items that are deleted
    // next.
    DropResolvedHighlight(error, resolved);
    EraseFromScratch(scratch);
}

void EraseFromScratch(std::vector<CDbItem*>& items) { Scratch().Erase(items); }

}  // namespace

CGenericError::~CGenericError() { CGenericError::ReleaseItems(); }

int CGenericError::CreateHighlight()
{
    IAnalysisView& view = AnalysisView();
    const int slot = GetHighlightSlot();
    // Tested before the list is cleared. Unlike CRefError, this error leaves a registered list as
    // it is.
    if (slot >= 0 && view.IsHighlightProcData(slot, &m_resolved))
        return slot;
    m_resolved.clear();
    for (CAnalysisItemRef& r : items)
        if (CDbItem* item = r.IsEmpty() ? nullptr : ResolveItemReference(r))
            m_resolved.push_back(CDbSelectedItem{0, item->GetStoreSlot()});
    // The box stands in when no item resolves. It is drawn on the scratch layer and both kept for
    // deletion and listed.
    const TRct<int> box = GetExtents();
    if (m_resolved.empty() && !box.IsEmptyValue())
        if (CDbItem* drawn = DrawBoxOnScratch(box)) {
            m_scratchItems.push_back(drawn);
            m_resolved.push_back(CDbSelectedItem{0, drawn->GetStoreSlot()});
        }
    if (m_resolved.empty())
        return -1;
    return AddErrorHighlight(*this, &m_resolved);
}

TRct<int> CGenericError::Highlight()
{
    SetHighlighted(true);
    const int slot = CreateHighlight();
    // The first layer is the one switched on here. If it was hidden the view zooms, even when the
    // extents already fill it.
    bool shown = true;
    if (CLayer* first = layer1.GetLayer(); first && first->Visibility == 0) {
        first->SetVisible(1, false);
        ColorBarChanged(false);
        shown = false;
    }
    if (shown && RectFillsView(GetExtents(), 40)) {
        // Without a slot there is nothing to draw in place, and the view is left as it is.
        if (slot >= 0)
            AnalysisView().CallHighlightProc(slot, -2, 13, RopCopyPen);
    } else {
        ZoomTo();
    }
    return TRct<int>::Empty();
}

void CGenericError::ReleaseItems()
{ ReleaseHighlightAndScratch(*this, m_resolved, m_scratchItems); }

namespace {

// Six comma-separated hex fields of at most 8 digits; false (the record left as it was) when one
// is missing.
bool ReadSixHexFields(const char* text, uint32_t (&v)[6])
{
    // The caller must pass an array of zeros, since the digits are added onto what each field
    // holds. A null text reads as an empty one and fails.
    const char* p = text ? text : "";
    for (int i = 0; i < 6; ++i) {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (i > 0) {
            if (*p != ',')
                return false;
            ++p;
            while (*p == ' ' || *p == '\t')
                ++p;
        }
        int digits = 0;
        // Eight digits fill 32 bits exactly. A ninth digit in one of the first five fields fails
        // the comma test; what follows the sixth field is not looked at.
        for (; digits < 8 && HexDigitValue(*p) >= 0; ++p, ++digits)
            v[i] = v[i] * 16 + static_cast<uint32_t>(HexDigitValue(*p));
        if (digits == 0)
            return false;
    }
    return true;
}

}  // namespace

void CGenericError::ReadData(const char* text)
{
    uint32_t v[6] = {};
    // The fields are read into a local array, so a record with a missing field changes nothing in
    // the error.
    if (!ReadSixHexFields(text, v))
        return;
    layer1.SetId(v[0]);
    layer2.SetId(v[1]);
    // Negative coordinates come back through the cast: "ffffff38" is -200.
    m_extents = TRct<int>(static_cast<int>(v[2]), static_cast<int>(v[3]), static_cast<int>(v[4]),
                          static_cast<int>(v[5]));
}

std::string CGenericError::FormatData(bool fileForm) const
{
    // Room enough: six fields of 8 digits with five separators take 58 characters.
    char text[128];
    const auto u = [](int v) { return static_cast<unsigned>(v); };
    if (fileForm) {
        std::snprintf(text, sizeof text, "%x, %x, %x, %x, %x, %x", u(layer1.id), u(layer2.id), u(m_extents.x1),
                      u(m_extents.y1), u(m_extents.x2), u(m_extents.y2));
    } else {
        // Copies are refreshed, because the method is const. A layer that is gone shows as 0, the
        // others count from 1.
        CAnalysisLayerRef first = layer1, second = layer2;
        std::snprintf(text, sizeof text, "%d, %d, %x, %x, %x, %x", first.Refresh() + 1, second.Refresh() + 1,
                      u(m_extents.x1), u(m_extents.y1), u(m_extents.x2), u(m_extents.y2));
    }
    return text;
}

bool CGenericError::DropLayer(const CLayer* layer)
{
    const int32_t id = layer ? static_cast<int32_t>(layer->ID) : 0;
    return id == layer1.id || id == layer2.id;
}

std::vector<CAnalysisItemRef*> CGenericError::ItemRefs()
{
    // Built anew on each call. The pointers are good as long as the items vector does not change.
    std::vector<CAnalysisItemRef*> refs;
    for (CAnalysisItemRef& r : items)
        refs.push_back(&r);
    return refs;
}

CMiscLyrCompare::CMiscLyrCompare() : CAnalysisError(171) {}
// The root is copied whole, which brings the highlight slot and flag of the source with it; both
// are reset in the body.
CMiscLyrCompare::CMiscLyrCompare(const CMiscLyrCompare& o)
    : CAnalysisError(o, RootCopy::Whole), layer1(o.layer1), layer2(o.layer2), designCompare(o.designCompare),
      tolerance(o.tolerance)
{
    // The copy draws a highlight of its own.
    SetHighlightSlot(-1);
    SetHighlighted(false);
}

CMiscLyrCompare::~CMiscLyrCompare() { CMiscLyrCompare::ReleaseItems(); }

namespace {

// Reads "%x, %x, %x, %x, %x, %x, %d" without sscanf's overflow; the number of fields read.
int ReadLyrCompareFields(const char* text, uint32_t (&hex)[6], int& flag)
{
    const char* p = text ? text : "";
    const auto blanks = [&p] {
        while (*p == ' ' || *p == '\t')
            ++p;
    };
    for (int i = 0; i < 7; ++i) {
        blanks();
        if (i > 0) {
            // Returns the number of fields read so far, so the caller can tell a missing flag from
            // a missing coordinate.
            if (*p != ',')
                return i;
            ++p;
            blanks();
        }
        if (i < 6) {
            uint32_t v = 0;
            int digits = 0;
            // Stops at 8 digits, so the value cannot exceed 32 bits.
            for (; digits < 8 && HexDigitValue(*p) >= 0; ++p, ++digits)
                v = v * 16 + static_cast<uint32_t>(HexDigitValue(*p));
            if (digits == 0)
                return i;
            hex[i] = v;
        } else {
            int value = 0;
            // Decimal, and a number too big for int is reported as an error. The flag then stays
            // as the caller set it and 6 is returned.
            const std::from_chars_result r = std::from_chars(p, p + std::strlen(p), value);
            if (r.ec != std::errc())
                return i;
            flag = value;
        }
    }
    return 7;
}

// A stored layer value: 0 is layer number 0, anything else a layer id (number -1 when no layer
// has it).
void ReadCompareLayer(CAnalysisLayerRef& ref, uint32_t value)
{
    CLayerTable* table = GetLayerTable();
    if (value == 0) {
        // With no layer in the table the id stays 0, while the index is 0 all the same.
        CLayer* first = table && table->GetCount() > 0 ? table->GetLayer(0) : nullptr;
        ref.index = 0;
        ref.id = first ? static_cast<int32_t>(first->ID) : 0;
        return;
    }
    // SetId looks the number up; what it finds decides whether the id is put back below.
    ref.SetId(value);
    // A layer that is gone keeps its id: written as 0 it would come back as layer number 0.
    if (ref.index < 0)
        ref.id = static_cast<int32_t>(value);
}

}  // namespace

void CMiscLyrCompare::ReadData(const char* text)
{
    uint32_t v[6] = {};
    int flag = 0;
    // Six fields are enough. A record without the flag reads as a compare inside one design.
    if (ReadLyrCompareFields(text, v, flag) < 6)
        return;
    // Taken first, because it decides how the second layer value is read.
    designCompare = flag != 0;
    ReadCompareLayer(layer1, v[0]);
    if (designCompare) {
        // The other design is not open: its layer keeps the stored value and no number.
        layer2.id = static_cast<int32_t>(v[1]);
        layer2.index = -1;
    } else {
        ReadCompareLayer(layer2, v[1]);
    }
    m_extents = TRct<int>(static_cast<int>(v[2]), static_cast<int>(v[3]), static_cast<int>(v[4]),
                          static_cast<int>(v[5]));
}

std::string CMiscLyrCompare::FormatData(bool fileForm) const
{
    char text[160];
    const auto u = [](int v) { return static_cast<unsigned>(v); };
    if (fileForm) {
        std::snprintf(text, sizeof text, "%x, %x, %x, %x, %x, %x, %d", u(layer1.id), u(layer2.id), u(m_extents.x1),
                      u(m_extents.y1), u(m_extents.x2), u(m_extents.y2), designCompare ? 1 : 0);
    } else {
        // The cast is needed because refreshing the layer numbers writes to the error.
        CMiscLyrCompare& self = const_cast<CMiscLyrCompare&>(*this);
        std::snprintf(text, sizeof text, "%d, %d, %x, %x, %x, %x, %d", self.layer1.Refresh() + 1,
                      self.SecondLayerNumber() + 1, u(m_extents.x1), u(m_extents.y1), u(m_extents.x2),
                      u(m_extents.y2), designCompare ? 1 : 0);
    }
    return text;
}

// The second layer of a design compare is not looked up, as this design's table may hold a
// different layer with that id.
int CMiscLyrCompare::SecondLayerNumber() { return designCompare ? layer2.index : layer2.Refresh(); }

int CMiscLyrCompare::GetLayerIndex(int i) { return i == 0 ? layer1.Refresh() : SecondLayerNumber(); }

CLayer* CMiscLyrCompare::GetLayer(int i)
{
    if (i == 0)
        return layer1.GetLayer();
    // Null for a design compare keeps callers from switching on or zooming to a layer of the wrong
    // design.
    return designCompare ? nullptr : layer2.GetLayer();
}

bool CMiscLyrCompare::DropLayer(const CLayer* layer)
{
    const int32_t id = layer ? static_cast<int32_t>(layer->ID) : 0;
    // The second id of a design compare comes from another design. It could equal an id here by
    // chance, so it is not compared.
    return id == layer1.id || (!designCompare && id == layer2.id);
}

bool CMiscLyrCompare::IsOnLayer(const CLayer* layer)
{
    if (layer && layer1.GetLayer() == layer)
        return true;
    CLayer* second = GetLayer(1);
    // With no second layer to be had, null counts as a match; with one, null does not.
    return second ? second == layer : layer == nullptr;
}

std::string CMiscLyrCompare::GetRuleText() const
{
    return "Tolerance: " + FormatCoord(GetDesignEnv().LayerCompare.Tolerance);
}

std::string CMiscLyrCompare::GetDescription(int) { return Location5(GetExtents()); }

bool CMiscLyrCompare::IsValid()
{
    // The second layer of a design compare lies in the other design, which is not looked into.
    if (designCompare)
        return layer1.Refresh() >= 0;
    return layer1.Refresh() >= 0 && layer2.Refresh() >= 0;
}

int CMiscLyrCompare::CreateHighlight()
{
    IAnalysisView& view = AnalysisView();
    // Checked against this error's own list, as elsewhere, before anything is drawn.
    if (const int slot = GetHighlightSlot(); slot >= 0 && view.IsHighlightProcData(slot, &m_highlight))
        return slot;
    // The box is drawn once from the stored extents and reused by later highlights until
    // ReleaseItems erases it.
    if (m_scratchItems.empty() && !m_extents.IsEmptyValue()) {
        if (CDbItem* drawn = DrawBoxOnScratch(m_extents))
            m_scratchItems.push_back(drawn);
        else
            LogAssume("CompareLyrs", __LINE__);
    }
    m_highlight.clear();
    for (CDbItem* drawn : m_scratchItems)
        m_highlight.push_back(CDbSelectedItem{0, drawn->GetStoreSlot()});
    if (m_highlight.empty())
        return -1;
    const int slot = AddErrorHighlight(*this, &m_highlight);
    // Stored here as well, so that the next call finds the registration.
    SetHighlightSlot(slot);
    return slot;
}

TRct<int> CMiscLyrCompare::Highlight()
{
    if (!IsValid())
        return TRct<int>(0, 0, 0, 0);
    SetHighlighted(true);
    const int slot = CreateHighlight();
    bool hidden = false;
    // A design compare gives null for its second layer, which both loops skip.
    for (CLayer* layer : {GetLayer(0), GetLayer(1)})
        if (layer && layer->Visibility == 0)
            hidden = true;
    IAnalysisView& view = AnalysisView();
    // A hidden layer leads to the zoom even when the extents fill the view, because the layer has
    // to be painted after it is switched on.
    if (hidden || !RectFillsView(GetExtents(), 40)) {
        bool shown = false;
        for (CLayer* layer : {GetLayer(0), GetLayer(1)})
            if (layer && layer->Visibility == 0) {
                layer->SetVisible(1, false);
                shown = true;
            }
        if (shown)
            ColorBarChanged(false);
        TRct<int> r = GetExtents();
        // The margin is 0.2 inch, twice the default of the fabrication errors.
        r.Inflate(ToDbUnits(0.2, false, 0));
        view.SetViewWindow(r);
    } else if (slot >= 0) {
        view.CallHighlightProc(slot, -2, 1, RopCopyPen);
    }
    return view.GetViewRect();
}

void CMiscLyrCompare::Unhighlight() { UnhighlightResolved(*this, m_highlight); }

void CMiscLyrCompare::ReleaseItems() { ReleaseHighlightAndScratch(*this, m_highlight, m_scratchItems); }

bool CMiscLyrCompare::Matches(CAnalysisError& other)
{
    auto* o = dynamic_cast<CMiscLyrCompare*>(&other);
    // The first layers are compared by id, so a layer that has moved still matches.
    if (!o || !IsSameSpot(other) || o->layer1.id != layer1.id)
        return false;
    // The larger of the two tolerances applies, so it does not matter which error was made with
    // the wider one.
    const int f = std::max(tolerance, o->tolerance);
    const TRct<int> mine = GetExtents();
    const TRct<int> theirs = o->GetExtents();
    const auto within = [](const TRct<int>& inner, const TRct<int>& outer, int grow) {
        return inner.x1 >= outer.x1 - grow && inner.y1 >= outer.y1 - grow && inner.x2 <= outer.x2 + grow &&
               inner.y2 <= outer.y2 + grow;
    };
    // Tells whether the boxes differ by no more than the tolerance on any side. With mine 0 to 100
    // and theirs 10 to 95, theirs lies inside, so mine must fit theirs grown by f: f = 10 gives 0
    // to 105 and matches, f = 5 gives 5 to 100 and does not.
    if (within(theirs, mine, 0))
        return within(mine, theirs, f);
    return within(theirs, mine, f);
}

CPolyFilletError::CPolyFilletError() : CRefError(176) {}
CPolyFilletError::CPolyFilletError(CDbItem* polygon, const TPt<int>& corner, int radius, double minimum,
                                   double maximum, double cornerAngle)
    : CRefError(176), point(corner), value(radius), tangentialDifference(cornerAngle), minAngle(minimum),
      maxAngle(maximum)
{
    // The reference and the corner are set before the extents, which are worked out from the
    // corner and the radius.
    SetAnalysisItemRefFromItem(item, polygon);
    SetCornerExtents();
}

void CPolyFilletError::SetCornerExtents()
{
    // 64 bits and the clamp keep a corner near the edge of the int range from wrapping round.
    // Corner x 1000 with radius 200 gives 800 to 1200.
    const int64_t r = value;
    const auto clamp = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); };
    m_extents = TRct<int>(clamp(point.x - r), clamp(point.y - r), clamp(point.x + r), clamp(point.y + r));
}
CPolyFilletError::CPolyFilletError(const CPolyFilletError& o)
    : CRefError(o, RootCopy::Whole), item(o.item), point(o.point), value(o.value),
      tangentialDifference(o.tangentialDifference), minAngle(o.minAngle), maxAngle(o.maxAngle), items(o.items)
{}

std::vector<CAnalysisItemRef*> CPolyFilletError::ItemRefs()
{
    // The polygon is held in item and is not in this list; the methods that need it resolve it
    // themselves.
    std::vector<CAnalysisItemRef*> refs;
    for (CAnalysisItemRef& r : items)
        refs.push_back(&r);
    return refs;
}

// ---------------------------------------------------------------------------------------
// the factory

namespace {

// Turns a default constructor into a plain function, so that it can stand in the table. The caller
// owns the new error.
template <class E>
CAnalysisError* Make()
{
    return new E;
}

// One class serves several type numbers. As a template parameter the number is part of the
// function, which can then be used as a plain pointer.
template <int type>
CAnalysisError* MakeKeptNlc()
{
    return new CNLCError(type);
}

std::vector<std::pair<int, AnalysisErrorMaker>>& RegisteredMakers()
{
    // Made on first use, so that other files can register makers from their static initialisers in
    // any order.
    static std::vector<std::pair<int, AnalysisErrorMaker>> makers;
    return makers;
}

using Maker = CAnalysisError* (*)();

// One type number and the function that makes its record.
struct MakerRow {
    int type;
    Maker make;
};

// Searched from the top for an equal number, so the order of the rows is for readers. Numbers
// without a row, such as 77 and 78, give null.
const MakerRow kMakers[] = {
    {31, Make<CDrcPadToPadError>},
    {32, Make<CDrcPadToTraceError>},
    {33, Make<CDrcTraceToTraceError>},
    {34, Make<CDrcMinPadSizeError>},
    {35, Make<CDrcMinTraceSizeError>},
    {36, Make<CDrcStubError>},
    {37, Make<CDrcDrillToDrillError>},
    {38, Make<CDrcDrillAnnulusError>},
    {39, Make<CDrcDrillToCopperError>},
    {40, Make<CDrcPadToDrillError>},
    {41, Make<CDrcPlaneToDrillError>},
    {42, Make<CDrcPadToMaskTopError>},
    {43, Make<CDrcPadToMaskBotError>},
    {44, Make<CDrcTraceToMaskTopError>},
    {45, Make<CDrcTraceToMaskBotError>},
    {46, Make<CDrcDrillToMaskTopError>},
    {47, Make<CDrcDrillToMaskBotError>},
    {48, Make<CDrcPadToSilkTopError>},
    {49, Make<CDrcPadToSilkBotError>},
    {50, Make<CDrcMissingDrillError>},
    {51, Make<CDrcIsolatedDrillError>},
    {52, Make<CDrcCoincidentDrillError>},
    {53, Make<CDrcRedundantDrillError>},
    {54, Make<CDrcPadToBorderError>},
    {55, Make<CDrcTraceToBorderError>},
    {56, Make<CDrcMissingMaskTopError>},
    {57, Make<CDrcMissingMaskBotError>},
    {58, Make<CDrcPlaneDirectError>},
    {59, Make<CMillSelfIntersectError>},
    {60, Make<CMillIntersectError>},
    {61, Make<CDrcViaToViaError>},
    {62, Make<CDrcViaToPadError>},
    {63, Make<CDrcViaToTraceError>},
    {64, Make<CDrcViaToBorderError>},
    {65, Make<CDrcViaDrillAnnulusError>},
    {66, Make<CDrcViaDirectToPlaneError>},
    {67, Make<CDrcViaToDrillError>},
    {68, Make<CDrcViaToMaskTopError>},
    {69, Make<CDrcViaToMaskBotError>},
    {70, Make<CDrcViaDrillToMaskTopError>},
    {71, Make<CDrcViaDrillToMaskBotError>},
    {72, Make<CDrcViaToSilkTopError>},
    {73, Make<CDrcViaToSilkBotError>},
    {74, Make<CDrcViaMissingMaskTopError>},
    {75, Make<CDrcViaMissingMaskBotError>},
    {76, Make<CDrcViaMinSizeError>},
    {79, Make<CDFFAcidTrapError>},
    {80, Make<CDFFCopperSliverError>},
    {81, Make<CDFFResistSliverError>},
    {82, Make<CDFFMaskSliverError>},
    {83, Make<CDFFSldrBrdgError>},
    {84, Make<CDFFStrvdThermError>},
    {85, Make<CDFFIsoThermError>},
    {86, Make<CDFFPinHoleError>},
    {87, Make<CDFFSMDPitchError>},
    {88, Make<CDFFSMDSpacingError>},
    {89, Make<CDFFLyr2LyrRegError>},
    {90, Make<CDFFSMDThruHoleSpacingError>},
    {95, Make<CDftTp2TpError>},
    {96, Make<CDftTp2ExposedCopperError>},
    {97, Make<CDftTp2RoutError>},
    {98, Make<CDftTp2BorderError>},
    {99, Make<CDftTp2ComponentError>},
    {100, Make<CDftTp2SolderMaskError>},
    {101, Make<CDftTpMissingError>},
    {104, MakeKeptNlc<104>},
    {105, MakeKeptNlc<105>},
    {106, MakeKeptNlc<106>},
    {107, MakeKeptNlc<107>},
    {108, MakeKeptNlc<108>},
    {111, Make<CEPAlignmentError>},
    {112, Make<CEPTBarOverlapError>},
    {113, Make<CEPTBarOverEtchError>},
    {114, Make<CEPTBarExtensionError>},
    {115, Make<CEPTBarWidthError>},
    {116, Make<CEPMinSizeError>},
    {117, Make<CEPMaxSizeError>},
    {118, Make<CEPToCopperError>},
    {119, Make<CEPToDrillError>},
    {122, Make<CMaskMissingElecPadError>},
    {123, Make<CSMMisalignmentError>},
    {124, Make<CSMMissingMaskPadError>},
    {125, Make<CSMMinSizeError>},
    {126, Make<CSMSpacingError>},
    {127, Make<CSMTraceError>},
    {128, Make<CPMMissingMaskPadError>},
    {129, Make<CPMMisalignmentError>},
    {130, Make<CPMMinSizeError>},
    {131, Make<CPMCornerError>},
    {134, Make<CPIIPCPinSide>},
    {135, Make<CPIIPCMissingPad>},
    {136, Make<CPIIPCFPPinMissing>},
    {137, Make<CPIIPCDupPinName>},
    {138, Make<CPICentroid>},
    {139, Make<CPISSUndefined>},
    {140, Make<CPISSDuplicate>},
    {141, Make<CUniqueRefDesAnalysisError>},
    {142, Make<CFPUniquePinNameError>},
    {143, Make<CAREMissingPadError>},
    {144, Make<CAREMissingDrlError>},
    {145, Make<CAREMissingPadDrlError>},
    {146, Make<CAREPinAlignmentError>},
    {147, Make<CAREAssociatePartError>},
    {148, Make<CStencilGenerationError>},
    {149, Make<CPasteUnassociatedPadError>},
    {150, Make<CAAP2PError>},
    {151, Make<CAAP2OError>},
    {152, Make<CAAO2OError>},
    {153, Make<CNoDataError>},
    {154, Make<CPartNumberError>},
    {155, Make<CDeviceNameError>},
    {156, Make<CLocationError>},
    {157, Make<CSideError>},
    {158, Make<CPinError>},
    {159, Make<CMissingPartError>},
    {160, Make<CBOMDescriptionError>},
    {161, Make<CBOMValueError>},
    {162, Make<CBOMToleranceError>},
    {163, Make<CBOMMissingPartError>},
    {166, Make<CTPMissing>},
    {167, Make<CTPTooFew>},
    {170, Make<CGenericError>},
    {171, Make<CMiscLyrCompare>},
    {172, Make<CDupItemError>},
    {173, Make<CR2VDiffError>},
    {174, Make<CAD2FNoDataError>},
    {175, Make<CAD2FNoApError>},
    {176, Make<CPolyFilletError>},
    {177, Make<CPerfGenError>},
    {178, Make<CPerfSpaceError>},
    {179, Make<CStencilInfoSingle>},
    {180, Make<CStencilInfoDouble>},
    {181, Make<CStackedPadError>},
    {182, Make<CPasteToMaskError>},
    {183, Make<CPasteOnDrillError>},
    {184, Make<CPasteToPasteError>},
};

}  // namespace

void RegisterErrorMaker(int type, AnalysisErrorMaker make)
{
    auto& makers = RegisteredMakers();
    // An earlier maker for the type is removed first, so a type has at most one. With a null maker
    // that is all that happens, and the built-in table applies again.
    std::erase_if(makers, [type](const auto& m) { return m.first == type; });
    if (make)
        makers.emplace_back(type, make);
}

CAnalysisError* CreateAnalysisError(int type)
{
    // Registered makers are asked first and can thereby replace a row of the built-in table.
    for (const auto& [t, make] : RegisteredMakers())
        if (t == type)
            return make();
    // These numbers are analysis data, not errors, and are made elsewhere.
    if (type >= 2 && type <= 28)
        return CreateAnalysisData(type);
    for (const MakerRow& row : kMakers)
        if (row.type == type)
            return row.make();
    // Null tells the caller that the type is unknown; CreateErrorByName can pass it on too.
    return nullptr;
}

CAnalysisError* CreateErrorByName(const char* name)
{
    const int type = ErrorTypeFromName(name);
    // Type 0 means the name was not recognised.
    return type ? CreateAnalysisError(type) : nullptr;
}

// ---------------------------------------------------------------------------------------
// what the mill, fabrication and compare errors show

std::string CMillSelfIntersectError::GetDescription(int) { return Location5(GetExtents()); }

std::string CMillIntersectError::GetDescription(int) { return Location5(GetExtents()); }

std::string CDFFPolygonError::GetDescription(int) { return LocationCoords(GetExtents()); }

std::string CDFFPolygonError::GetRuleText() const { return "Size:  " + FormatCoord(size); }

std::string CDFFAcidTrapError::GetRuleText() const
{
    // The angle is held in thousandths: 45500 shows as 45.5.
    return "Size:  " + FormatCoord(size) + Printed(", Angle:  %g", angle / 1000.0);
}

std::string CDFFSldrBrdgError::GetDescription(int) { return "Bridge Distance:  " + FormatCoord(actual); }

std::string CDFFSldrBrdgError::GetRuleText() const
{
    return "Max Bridge Distance: " + FormatCoord(maxDistance) + ", Position Tolerance: " + FormatCoord(tolerance);
}

std::string CDFFStrvdThermError::GetDescription(int) { return Printed("Clear Ties: %d", clearTies); }

std::string CDFFStrvdThermError::GetRuleText() const
{
    // A minimum of 0 stands for "all spokes", so it gets a text of its own. The clearance is a
    // fraction: 0.5 shows as 50%.
    if (minClearSpokes == 0)
        return Printed("Min Clearance: %g%%, All Spokes Must Be Clear", minClearance * 100);
    return Printed("Min Clearance: %g%%, Minimum Clear Spokes: %d", minClearance * 100, minClearSpokes);
}

std::string CDFFIsoThermError::GetDescription(int) { return LocationCoords(GetExtents()); }

std::string CDFFSMDError::DistanceText(int value) { return FormatCoord(value); }

namespace {

std::string EdgePoint(const TPt<int>& p) { return FormatCoord(p.x) + ", " + FormatCoord(p.y); }

std::string EdgeText(const tagPOLYEDGE& e)
{
    // An arc needs its centre and direction as well to be told from the other arcs between the
    // same points.
    if (e.arc)
        return "Arc Edge:\n     Start: " + EdgePoint(e.start) + "\n     Center: " + EdgePoint(e.centre) +
            "\n     End: " + EdgePoint(e.end) + "\n     Direction: " + (e.cw ? "CW" : "CCW");
    return "Segment Edge:\n     Start: " + EdgePoint(e.start) + "\n     End: " + EdgePoint(e.end);
}

const tagPOLYEDGE* EdgeFrom(const std::vector<tagPOLYEDGE>& edges, int corner)
{
    // Finds the edge that starts at the corner. A negative corner, as from a failed search, gives
    // null. The pointer leads into the caller's vector and is good as long as that is.
    for (const tagPOLYEDGE& e : edges)
        if (corner >= 0 && e.startIndex == corner)
            return &e;
    return nullptr;
}

// An angle of the record: finite, as printed by %lf or longer.
bool NextAngle(const char*& p, double& out)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p != ',')
        return false;
    ++p;
    while (*p == ' ' || *p == '\t')
        ++p;
    // from_chars does not accept a plus sign, so one is stepped over.
    const char* start = *p == '+' ? p + 1 : p;
    const char* end = start;
    // The end is tested before strchr, because strchr also finds the terminating zero of its
    // string. The scan stops at 64 characters.
    while (end - start < 64 && *end && std::strchr("0123456789.-eE+", *end))
        ++end;
    double v = 0;
    const auto [stop, error] = std::from_chars(start, end, v);
    // Infinite and undefined values are refused, and the output keeps the value the caller gave
    // it.
    if (error != std::errc() || stop == start || !std::isfinite(v))
        return false;
    // Moves on to where the number really ended, which may be short of the scanned run.
    p = stop;
    out = v;
    return true;
}

// Six decimals as the record has always had them, more only where they would lose the value.
std::string AngleField(double v)
{
    // Bounded, so that the fixed notation stays short. 12.5 gives "12.500000", which reads back
    // equal; 0.1234567 would lose a digit and takes the longer form.
    if (std::fabs(v) < 1e9) {
        std::string text = Printed("%lf", v);
        if (std::strtod(text.c_str(), nullptr) == v)
            return text;
    }
    // 17 significant digits are enough to give any double back exactly.
    return Printed("%.17g", v);
}

}  // namespace

std::string CPolyFilletError::GetDescription(int)
{
    std::string text = "Location: " + FormatCoord(point.x) + ", " + FormatCoord(point.y) +
        Printed("\nTangential Difference: %0.3lf\n", tangentialDifference);
    // A copy is resolved, so describing the error does not alter its stored reference.
    CAnalysisItemRef ref = item;
    CDbItem* polygonItem = ResolveItemReference(ref);
    const auto* poly = dynamic_cast<const CDbPoly*>(polygonItem);
    // Without the polygon the text ends after the location and the angle difference.
    if (!poly || !poly->GetOutline())
        return text;
    // The corner lies on the outline or on one of the voids.
    const CPolygon* found = poly->GetOutline();
    // The search ends as soon as the contour at hand holds the corner. If none does, the outline
    // stays chosen and the edge searches below find nothing.
    for (int i = 0; i < poly->GetVoidCount() && found->FindCrn(point) < 0; ++i)
        if ((*poly->GetVoids())[i] && (*poly->GetVoids())[i]->FindCrn(point) >= 0)
            found = (*poly->GetVoids())[i].get();
    const CPolygon& polygon = *found;
    const std::vector<tagPOLYEDGE> edges = polygon.GetEdges();
    // First the edge that ends at the corner, then the one that starts there. Either may be
    // missing and is then left out.
    if (const tagPOLYEDGE* before = EdgeFrom(edges, polygon.FindEdgeTo(point)))
        text += "\n" + EdgeText(*before);
    if (const tagPOLYEDGE* after = EdgeFrom(edges, polygon.FindCrn(point)))
        text += "\n" + EdgeText(*after);
    return text;
}

void CPolyFilletError::ReadData(const char* text)
{
    const char* p = text ? text : "";
    uint32_t v[5] = {};
    // Counts complete fields. What is applied below depends on it, so a short record still gives
    // what it holds.
    int read = 0;
    for (; read < 5; ++read) {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (read > 0) {
            if (*p != ',')
                break;
            ++p;
            while (*p == ' ' || *p == '\t')
                ++p;
        }
        int digits = 0;
        for (; digits < 8 && HexDigitValue(*p) >= 0; ++p, ++digits)
            v[read] = v[read] * 16 + static_cast<uint32_t>(HexDigitValue(*p));
        // No digit, or a ninth one, ends the reading, and the field does not count.
        if (digits == 0 || HexDigitValue(*p) >= 0)
            break;
    }
    // The fields are applied in whole groups: item at 2, corner at 4, radius and angles at 5. Half
    // a group is not used.
    if (read >= 2)
        ResolveItemRef(item, v[0], v[1]);
    if (read >= 4)
        point = TPt<int>(static_cast<int>(v[2]), static_cast<int>(v[3]));
    if (read >= 5) {
        value = static_cast<int>(v[4]);
        // Starts with the present angles. The first one that cannot be read ends the loop, and it
        // and those after it keep their value.
        double angles[3] = {minAngle, maxAngle, tangentialDifference};
        for (double& a : angles)
            if (!NextAngle(p, a))
                break;
        minAngle = angles[0];
        maxAngle = angles[1];
        tangentialDifference = angles[2];
    }
    // Done even for a short record, so that the extents agree with the corner and radius as they
    // now are.
    SetCornerExtents();
}

std::string CPolyFilletError::FormatData(bool fileForm) const
{
    const auto u = [](int v) { return static_cast<unsigned>(v); };
    CAnalysisItemRef ref = item;
    CAnalysisLayerRef layer{ref.layerIndex, ref.layerId};
    // Gives -1 for a layer that is gone, and then 0 is written for its id.
    const int layerIndex = ref.layerId != 0 ? layer.Refresh() : -1;
    if (fileForm)
        return Printed("%x, %x, %x, %x, %x, ", layerIndex >= 0 ? u(ref.layerId) : 0u, u(ref.itemId), u(point.x),
                       u(point.y), u(value)) +
            AngleField(minAngle) + ", " + AngleField(maxAngle) + ", " + AngleField(tangentialDifference);
    const auto milli = [](double a) {
        // Cut to whole thousandths: 45.1239 becomes 45123. The clamp comes before the cast,
        // because casting a double outside the int range is undefined.
        const double t = std::trunc(a * 1000.0);
        return std::isfinite(t) ? static_cast<int>(std::clamp(t, double(INT_MIN), double(INT_MAX))) : 0;
    };
    return Printed("%d, %d, %x, %x, %x, %d, %d, %d", layerIndex + 1, static_cast<int>(ref.itemId), u(point.x),
                   u(point.y), u(value), milli(minAngle), milli(maxAngle), milli(tangentialDifference));
}

std::string CPolyFilletError::GetRuleText() const
{
    return "Fillet Radius: " + FormatCoord(value) + Printed("; Angles: Min = %0.3lf, Max = %0.3lf", minAngle, maxAngle);
}

// ---------------------------------------------------------------------------------------
// the markers of the vector fill's differences and of the fillet corners

namespace {

// Registers the markers as the error's highlight; a registration still in place is kept.
int RegisterMarkers(CAnalysisError& error, CDbSelectedList& list, const std::vector<CDbItem*>& markers)
{
    IAnalysisView& view = AnalysisView();
    const int slot = error.GetHighlightSlot();
    // The list is left untouched while the view uses it under this error's slot.
    if (slot >= 0 && view.IsHighlightProcData(slot, &list))
        return slot;
    list.clear();
    for (CDbItem* marker : markers)
        list.push_back(CDbSelectedItem{0, marker->GetStoreSlot()});
    // No markers, no registration; ShowMarkers takes -1 as nothing to draw.
    if (list.empty())
        return -1;
    return AddErrorHighlight(error, &list);
}

// The layer is switched on when hidden; the markers are drawn when the extents fill the view on
// a layer that was shown, else the view zooms to the extents.
void ShowMarkers(CAnalysisError& error, CLayer& layer, int slot)
{
    // Tells a layer that was visible from one switched on just now, whose contents still have to
    // be painted by the zoom.
    bool shown = true;
    if (layer.Visibility == 0) {
        layer.SetVisible(1, false);
        ColorBarChanged(false);
        shown = false;
    }
    if (shown && RectFillsView(error.GetExtents(), 40)) {
        if (slot >= 0)
            AnalysisView().CallHighlightProc(slot, -2, 13, RopCopyPen);
    } else {
        error.ZoomTo();
    }
}

// Takes the registration off and paints the place again.
void HideMarkers(CAnalysisError& error, CDbSelectedList& list)
{
    // Read before the flag is cleared, since it decides on the redraw at the end.
    const bool shown = error.IsHighlighted();
    error.SetHighlighted(false);
    IAnalysisView& view = AnalysisView();
    if (const int slot = error.GetHighlightSlot(); slot >= 0 && view.IsHighlightProcData(slot, &list))
        view.RemoveHighlightProc(slot);
    error.SetHighlightSlot(-1);
    // The list is emptied after its registration has gone, so the view does not draw from a
    // changed list.
    list.clear();
    if (shown)
        error.Redraw();
}

}  // namespace

CR2VDiffError::~CR2VDiffError() { CR2VDiffError::ReleaseItems(); }

void CR2VDiffError::ReadData(const char* text)
{
    uint32_t v[6] = {};
    // An incomplete record changes nothing. The order is layer, four extents, size.
    if (!ReadSixHexFields(text, v))
        return;
    layer.SetId(v[0]);
    m_extents = TRct<int>(static_cast<int>(v[1]), static_cast<int>(v[2]), static_cast<int>(v[3]),
                          static_cast<int>(v[4]));
    size = static_cast<int>(v[5]);
}

std::string CR2VDiffError::FormatData(bool fileForm) const
{
    const auto u = [](int v) { return static_cast<unsigned>(v); };
    // The last field differs between the forms: the size in the file, the fix state on display.
    if (fileForm)
        return Printed("%x, %x, %x, %x, %x, %x", u(layer.id), u(m_extents.x1), u(m_extents.y1), u(m_extents.x2),
                       u(m_extents.y2), u(size));
    CAnalysisLayerRef now = layer;
    return Printed("%d, %x, %x, %x, %x, %d", now.Refresh() + 1, u(m_extents.x1), u(m_extents.y1), u(m_extents.x2),
                   u(m_extents.y2), m_fixState);
}

int CR2VDiffError::CreateHighlight()
{
    // The box is drawn once. If drawing failed the list stays empty and the next highlight tries
    // again.
    if (m_markers.empty() && !GetExtents().IsEmptyValue())
        if (CDbItem* box = DrawBoxOnScratch(GetExtents()))
            m_markers.push_back(box);
    return RegisterMarkers(*this, m_resolved, m_markers);
}

TRct<int> CR2VDiffError::Highlight()
{
    CLayer* target = layer.GetLayer();
    // Without its layer the error is not marked as highlighted and the view stays put.
    if (!target)
        return TRct<int>::Empty();
    SetHighlighted(true);
    ShowMarkers(*this, *target, CreateHighlight());
    return TRct<int>::Empty();
}

void CR2VDiffError::Unhighlight() { HideMarkers(*this, m_resolved); }

void CR2VDiffError::ReleaseItems()
{
    // The registration goes before the markers, since its list names their store slots.
    HideMarkers(*this, m_resolved);
    EraseFromScratch(m_markers);
}

CAD2FError::~CAD2FError() { CAD2FError::ReleaseItems(); }

void CAD2FError::Set(const CLayer& on, const TRct<int>& rectangle, int checkTolerance)
{
    // The layer is stored by id, and the number is looked up right after.
    layer.SetId(on.ID);
    layer.Refresh();
    m_extents = rectangle;
    tolerance = checkTolerance;
}

void CAD2FError::ReadData(const char* text)
{
    uint32_t v[6] = {};
    // Same layout as the vector fill's record, with the tolerance in the last place.
    if (!ReadSixHexFields(text, v))
        return;
    layer.SetId(v[0]);
    m_extents = TRct<int>(static_cast<int>(v[1]), static_cast<int>(v[2]), static_cast<int>(v[3]),
                          static_cast<int>(v[4]));
    tolerance = static_cast<int>(v[5]);
}

std::string CAD2FError::FormatData(bool fileForm) const
{
    const auto u = [](int v) { return static_cast<unsigned>(v); };
    // The file form ends with the tolerance, the display form with the error's id.
    if (fileForm)
        return Printed("%x, %x, %x, %x, %x, %x", u(layer.id), u(m_extents.x1), u(m_extents.y1), u(m_extents.x2),
                       u(m_extents.y2), u(tolerance));
    CAnalysisLayerRef now = layer;
    return Printed("%d, %x, %x, %x, %x, %d", now.Refresh() + 1, u(m_extents.x1), u(m_extents.y1), u(m_extents.x2),
                   u(m_extents.y2), GetId());
}

int CAD2FError::CreateHighlight()
{
    // Drawn from the extents on first use and kept until ReleaseItems.
    if (m_markers.empty() && !GetExtents().IsEmptyValue())
        if (CDbItem* box = DrawBoxOnScratch(GetExtents()))
            m_markers.push_back(box);
    return RegisterMarkers(*this, m_resolved, m_markers);
}

TRct<int> CAD2FError::Highlight()
{
    CLayer* target = layer.GetLayer();
    // A deleted layer leaves the error unmarked and the view unmoved.
    if (!target)
        return TRct<int>::Empty();
    SetHighlighted(true);
    ShowMarkers(*this, *target, CreateHighlight());
    return TRct<int>::Empty();
}

void CAD2FError::Unhighlight() { HideMarkers(*this, m_resolved); }

void CAD2FError::ReleaseItems()
{
    HideMarkers(*this, m_resolved);
    EraseFromScratch(m_markers);
}

CPolyFilletError::~CPolyFilletError() { CPolyFilletError::ReleaseItems(); }

int CPolyFilletError::CreateHighlight()
{
    // The markers are made once: a diagonal cross as wide as the fillet, then copies of the two
    // edges that meet at the corner.
    if (m_markers.empty()) {
        const int r = value;
        // Saturates at the int limits, so a corner near them gives a shorter cross and not one
        // that wraps round.
        const auto at = [&](int64_t x, int64_t y) {
            return TPt<int>(static_cast<int>(std::clamp<int64_t>(x, INT_MIN, INT_MAX)),
                            static_cast<int>(std::clamp<int64_t>(y, INT_MIN, INT_MAX)));
        };
        const int64_t x = point.x, y = point.y;
        if (CDbItem* d = DrawLineOnScratch(at(x - r, y - r), at(x + r, y + r), 0))
            m_markers.push_back(d);
        if (CDbItem* d = DrawLineOnScratch(at(x - r, y + r), at(x + r, y - r), 0))
            m_markers.push_back(d);
        CAnalysisItemRef ref = item;
        const auto* poly = dynamic_cast<const CDbPoly*>(ResolveItemReference(ref));
        if (poly && poly->GetOutline()) {
            // The same search as in GetDescription, so the text and the markers show the same
            // edges.
            const CPolygon* found = poly->GetOutline();
            for (int i = 0; i < poly->GetVoidCount() && found->FindCrn(point) < 0; ++i)
                if ((*poly->GetVoids())[i] && (*poly->GetVoids())[i]->FindCrn(point) >= 0)
                    found = (*poly->GetVoids())[i].get();
            const std::vector<tagPOLYEDGE> edges = found->GetEdges();
            // The copies take the polygon's own D code, while the cross uses 0.
            const int dcode = poly->GetDCodeValue();
            const tagPOLYEDGE* const atCorner[] = {EdgeFrom(edges, found->FindEdgeTo(point)),
                                                   EdgeFrom(edges, found->FindCrn(point))};
            for (const tagPOLYEDGE* e : atCorner) {
                // An edge that was not found is left out; the cross still marks the place.
                if (!e)
                    continue;
                CDbItem* copy = e->arc ? DrawArcOnScratch(e->start, e->centre, e->end, e->cw, dcode)
                                       : DrawLineOnScratch(e->start, e->end, dcode);
                if (copy)
                    m_markers.push_back(copy);
            }
        }
    }
    return RegisterMarkers(*this, m_resolved, m_markers);
}

TRct<int> CPolyFilletError::Highlight()
{
    CAnalysisItemRef ref = item;
    // The layer to switch on is that of the polygon, so without it the error cannot be shown.
    CDbItem* polygon = ref.IsEmpty() ? nullptr : ResolveItemReference(ref);
    CLayer* target = polygon ? polygon->GetLayer() : nullptr;
    if (!target)
        return TRct<int>::Empty();
    SetHighlighted(true);
    ShowMarkers(*this, *target, CreateHighlight());
    return TRct<int>::Empty();
}

void CPolyFilletError::Unhighlight() { HideMarkers(*this, m_resolved); }

void CPolyFilletError::ReleaseItems()
{
    // Hiding comes first: the view must not draw markers that are being deleted.
    HideMarkers(*this, m_resolved);
    EraseFromScratch(m_markers);
}

// ---------------------------------------------------------------------------------------
// the crosses of the unique pin name errors

namespace {

// Shared by every unique-pin-name error, shown while it lives.
CHighlightScratch& PinNameMarkers()
{
    // Made visible and not deleted, so errors can still release their crosses when the program
    // ends.
    static CHighlightScratch* const markers = new CHighlightScratch(true);
    return *markers;
}

// The pin's pad on the copper of the part's side; null when it is not bound to one.
CDbItem* PartPinPad(const CLayerTable& design, const CPartBlock& part, int pin)
{
    const std::vector<tagPARTPIN>& pins = part.GetPins();
    // Pin numbers can come from a stored record and may lie beyond the part's pins.
    if (pin < 0 || static_cast<std::size_t>(pin) >= pins.size())
        return nullptr;
    // A pin holds one pad id for each side. Id 0 means that it has no pad there, and no layer is
    // looked up.
    const uint32_t uid = pins[static_cast<std::size_t>(pin)].uid[part.Top ? PIN_SLOT_TOP : PIN_SLOT_BOTTOM];
    CLayer* layer = uid ? design.FindLayerByType(part.Top ? LT_TOP : LT_BOTTOM) : nullptr;
    if (!layer || !layer->HasStorage())
        return nullptr;
    const int index = layer->FindItemByUID(static_cast<int>(uid));
    CItemSlot* slot = index >= 0 ? layer->GetSlot(index) : nullptr;
    // A slot can outlast its item, so the item is used when it is still live.
    return slot && slot->HasLiveItem() ? slot->item : nullptr;
}

}  // namespace

// Null while no cross is drawn; asking does not create the layer.
const CLayer* UniquePinNameMarkerLayer() { return PinNameMarkers().Existing(); }

CFPUniquePinNameError::~CFPUniquePinNameError() { CFPUniquePinNameError::ReleaseItems(); }

int CFPUniquePinNameError::CreateHighlight()
{
    IAnalysisView& view = AnalysisView();
    if (const int slot = GetHighlightSlot(); slot >= 0 && view.IsHighlightProcData(slot, &m_resolved))
        return slot;
    const CLayerTable* design = GetLayerTable();
    const CPartBlock* part = design ? FindPartOfFootprint(*design, footprintId) : nullptr;
    // No part uses the footprint any more, so there is no place for the crosses.
    if (!part)
        return -1;
    if (m_markers.empty()) {
        const int count = static_cast<int>(part->GetPins().size());
        for (int pin = 0; pin < count; ++pin) {
            // A pin is marked once, however many pairs it is in, because the loop runs over pins
            // and not over pairs.
            const bool paired = std::any_of(pinPairs.begin(), pinPairs.end(),
                                            [pin](const auto& p) { return p.first == pin || p.second == pin; });
            // Pins outside the pairs, or without a pad on the part's side, get no cross.
            const CDbItem* pad = paired ? PartPinPad(*design, *part, pin) : nullptr;
            if (!pad)
                continue;
            // The pad's size: its aperture's larger side, else its extents' (an item drawn otherwise).
            int64_t size = 0;
            const CApertureList* apertures = design->GetApertureList();
            if (const int dcode = pad->GetDCodeValue(); apertures && dcode >= 0 && apertures->GetAperture(dcode)) {
                const TPt<int> wh = apertures->GetSize(dcode);
                size = std::max<int64_t>(wh.x, wh.y);
            } else {
                const TRct<int> box = pad->GetExtents();
                size = std::max<int64_t>(int64_t{box.x2} - box.x1, int64_t{box.y2} - box.y1);
            }
            // Half the width of the cross, three quarters of the pad: size 40 gives 30, so the
            // arms stand out 10 beyond a pad edge 20 from the centre.
            const int64_t half = std::llround(0.75 * static_cast<double>(size));
            const TPt<int> at = pad->GetLocation();
            // Worked out in 64 bits and clamped, so pads at the rim of the coordinate range do not
            // wrap.
            const auto corner = [&](int64_t dx, int64_t dy) {
                return TPt<int>(static_cast<int>(std::clamp<int64_t>(at.x + dx, INT_MIN, INT_MAX)),
                                static_cast<int>(std::clamp<int64_t>(at.y + dy, INT_MIN, INT_MAX)));
            };
            // Made with the first cross, so that no pad to mark leaves no layer behind.
            CLayer* layer = PinNameMarkers().Layer();
            // Sign 1 gives the rising diagonal and -1 the falling one.
            for (const int64_t sign : {int64_t{1}, int64_t{-1}})
                if (layer->AddDraw(corner(-half, -sign * half), corner(half, sign * half), 0, 0, 0, 0, false))
                    m_markers.push_back(layer->GetLastItem());
        }
    }
    // The list is built from the markers, whether they were made now or kept from before.
    m_resolved.clear();
    for (CDbItem* marker : m_markers)
        m_resolved.push_back(CDbSelectedItem{0, marker->GetStoreSlot()});
    if (m_resolved.empty())
        return -1;
    const int slot = AddErrorHighlight(*this, &m_resolved, &QueryHighlightColor());
    // Repaints at once, so the crosses show even when Highlight neither zooms nor draws.
    view.AutoRedraw();
    return slot;
}

TRct<int> CFPUniquePinNameError::Highlight()
{
    SetHighlighted(true);
    const int slot = CreateHighlight();
    const CLayerTable* design = GetLayerTable();
    const CPartBlock* part = design ? FindPartOfFootprint(*design, footprintId) : nullptr;
    // Tested after CreateHighlight, which answers -1 in this case.
    if (!part)
        return TRct<int>::Empty();
    bool madeVisible = false;
    if (CLayer* side = design->FindLayerByType(part->Top ? LT_TOP : LT_BOTTOM); side && side->Visibility == 0) {
        side->SetVisible(1, false);
        ColorBarChanged(false);
        madeVisible = true;
    }
    // One of three ways: zoom when the extents do not fill the view, repaint when the layer was
    // just switched on, otherwise draw the highlight alone.
    if (!RectFillsView(GetExtents(), 40))
        ZoomTo();
    else if (madeVisible)
        AnalysisView().AutoRedraw();
    else if (slot >= 0)
        AnalysisView().CallHighlightProc(slot, -2, 13, RopCopyPen);
    return TRct<int>::Empty();
}

void CFPUniquePinNameError::Unhighlight()
{
    UnhighlightResolved(*this, m_resolved);
}

void CFPUniquePinNameError::ReleaseItems()
{
    // The registration is dropped before the crosses it lists are deleted.
    DropResolvedHighlight(*this, m_resolved);
    PinNameMarkers().Erase(m_markers);
}

// ---------------------------------------------------------------------------------------
// validity of the families whose items and layers are tested together

namespace {

// A reference that is not set fails, so the tests below demand items and do not skip empty ones as
// CRefError::IsValid does.
bool Resolves(CAnalysisItemRef& ref) { return !ref.IsEmpty() && ResolveItemReference(ref) != nullptr; }

}  // namespace

// The drill layer must still exist as well as the item.
bool CDrcIsolatedDrillError::IsValid() { return Resolves(item) && drillLayer.Refresh() >= 0; }

bool CDFFSldrBrdgError::IsValid()
{
    // The layer and all three items are required, though FillHighlight draws two of them.
    return layer.Refresh() >= 0 && Resolves(item1) && Resolves(item2) && Resolves(item3);
}

// Either one is enough: a live layer can still show the stored extents when the flash is gone.
bool CDFFStrvdThermError::IsValid() { return layer.Refresh() >= 0 || Resolves(thermal); }

bool CDFFIsoThermError::IsValid() { return Resolves(item1) && Resolves(item2); }

bool CDFFSMDError::IsValid() { return Resolves(pad1) && Resolves(pad2); }

bool CDFFLyr2LyrRegError::IsValid() { return layer.Refresh() >= 0 && Resolves(item1) && Resolves(item2); }

bool CPasteAnalysisError::IsValid()
{
    // This type is judged by its first item alone; the others need the pair.
    if (m_type == 182)
        return Resolves(item1);
    return Resolves(item1) && Resolves(item2);
}

// ---------------------------------------------------------------------------------------
// parts compared with a centroid file

namespace {

CPartBlock* PartById(int partId)
{
    CLayerTable* table = GetLayerTable();
    return table ? table->FindPartBlock(partId) : nullptr;
}

// The device id of a part that has no device.
constexpr uint32_t kNoDevice = 0xFFFFFFFFu;

}  // namespace

namespace {

// The ids or pin indexes of a data text: "(" the numbers each followed by a blank, the last
// blank dropped, ")"; hex in the file form.
std::string IndexListText(const std::vector<int>& values, bool fileForm)
{
    // For 1 and 10 this gives "(1 a)" in the file form and "(1 10)" otherwise; an empty list gives
    // "()".
    std::string out = "(";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i)
            out += ' ';
        out += fileForm ? Printed("%x", static_cast<unsigned>(values[i])) : std::to_string(values[i]);
    }
    return out + ")";
}

// The blank-separated hex numbers after the first "(" of the text, up to its ")" (or the end).
std::vector<int> ReadIndexList(std::string_view text)
{
    std::vector<int> out;
    const std::size_t open = text.find('(');
    if (open == std::string_view::npos)
        return out;
    text.remove_prefix(open + 1);
    // Cuts at the closing bracket, so later text is not read as numbers. Without one the rest of
    // the text is taken.
    if (const std::size_t close = text.find(')'); close != std::string_view::npos)
        text = text.substr(0, close);
    while (!text.empty()) {
        while (!text.empty() && IsSpaceOrTab(text.front()))
            text.remove_prefix(1);
        unsigned v = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 16);
        // The first thing that is not a hex number ends the list, and the numbers before it are
        // kept. This also ends the loop on trailing blanks.
        if (ec != std::errc() || end == text.data())
            break;
        out.push_back(static_cast<int>(v));
        text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    }
    return out;
}

std::string TrimmedText(std::string_view text)
{
    // Line ends are trimmed too, so a value at the end of a line compares equal to one without.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

TRct<int> PartBox(const CPartBlock& part)
{
    TRct<int> box = TRct<int>::Empty();
    // A part without extents gives the zero box, which IsZeroOrEmpty recognises as unset.
    if (!part.GetExtents(box))
        return TRct<int>(0, 0, 0, 0);
    return box;
}

}  // namespace

void CPartError::TakePart(const CPartBlock& part)
{
    // The id is kept and not the pointer, so the part may be deleted while the error lives.
    partId = part.Id;
    SetExtents(PartBox(part));
}

void CPartError::ReadData(const char* text)
{
    unsigned id = 0;
    // The record holds just the id. The extents are not set here; Highlight takes them from the
    // part when they are missing.
    if (text && std::sscanf(text, "%x", &id) == 1)
        partId = static_cast<int>(id);
}

std::string CPartError::FormatData(bool fileForm) const
{
    return fileForm ? Printed("%x", static_cast<unsigned>(partId)) : std::to_string(partId);
}

bool CPartError::IsValid() { return PartById(partId) != nullptr; }

std::string CNoDataError::GetDescription(int)
{
    const CPartBlock* part = PartById(partId);
    if (!part)
        return "Missing part.";
    // Tested before the final text, because a part without a device could not have been found in
    // the file at all.
    if (part->DeviceId == kNoDevice)
        return "Missing device.";
    return part->RefDes + " not found in file";
}

std::string CSideError::GetDescription(int)
{
    const CPartBlock* part = PartById(partId);
    if (!part)
        return "Missing part.";
    return part->RefDes + (part->Top ? " is on the top,\nthe centroid file specifies it is on the bottom"
                                     : " is on the bottom,\nthe centroid file specifies it is on the top");
}

void CLocationError::ReadData(const char* text)
{
    unsigned id = 0, x = 0, y = 0;
    // Blanks separate the fields here, and all three must be read before any is taken over.
    if (!text || std::sscanf(text, "%x %x %x", &id, &x, &y) != 3)
        return;
    partId = static_cast<int>(id);
    location = TPt<int>(static_cast<int>(x), static_cast<int>(y));
}

std::string CLocationError::FormatData(bool fileForm) const
{
    if (fileForm)
        return Printed("%x %x %x", static_cast<unsigned>(partId), static_cast<unsigned>(location.x),
                       static_cast<unsigned>(location.y));
    return std::to_string(partId) + " " + FormatCoord(location.x) + " " + FormatCoord(location.y);
}

std::string CLocationError::GetDescription(int)
{
    const CPartBlock* part = PartById(partId);
    if (!part)
        return "Missing part.";
    // The part's present box is shown, so the text follows a part that has been moved.
    const TRct<int> box = PartBox(*part);
    return part->RefDes + " centroid file location at:\n     (" + FormatCoord(location.x) + "," +
           FormatCoord(location.y) + ")\n\nis outside the bounds of the part:\n     (X: " + FormatCoord(box.x1) +
           " -> " + FormatCoord(box.x2) + ", Y: " + FormatCoord(box.y1) + " -> " + FormatCoord(box.y2) + ")";
}

void CPinError::ReadData(const char* text)
{
    // Cleared before the null test, so no text leaves no differences from an earlier read.
    namesDiffer.clear();
    locationsDiffer.clear();
    if (!text)
        return;
    // The base reads the part id at the head of the text.
    CPartError::ReadData(text);
    const std::string_view all(text);
    const std::size_t names = all.find("NamePinNums");
    const std::size_t locations = all.find("LocPinNums");
    if (names != std::string_view::npos) {
        const std::size_t from = names + std::strlen("NamePinNums");
        // The name list ends where the location keyword starts. Without that bound, a name section
        // without brackets would take the location numbers for its own.
        const std::size_t to = locations != std::string_view::npos && locations > from ? locations : all.size();
        namesDiffer = ReadIndexList(all.substr(from, to - from));
    }
    if (locations != std::string_view::npos)
        locationsDiffer = ReadIndexList(all.substr(locations + std::strlen("LocPinNums")));
}

std::string CPinError::FormatData(bool fileForm) const
{
    // Part 26 with a differing name on pin 3 gives "1a NamePinNums(3) LocPinNums()" in the file
    // form.
    return CPartError::FormatData(fileForm) + " NamePinNums" + IndexListText(namesDiffer, fileForm) + " LocPinNums" +
           IndexListText(locationsDiffer, fileForm);
}

std::string CPinError::GetDescription(int)
{
    const CPartBlock* part = PartById(partId);
    if (!part)
        return "Missing part.";
    std::string out = part->RefDes + " has the following pin errors:\n";
    if (!namesDiffer.empty()) {
        out += "    Pin names are not the same for pins:\n";
        for (const int i : namesDiffer)
            out += "        " + std::to_string(i) + "\n";
    }
    if (!locationsDiffer.empty()) {
        // The doubled "s" is the message as users know it.
        out += "    Pin locationss are not the same for pins:\n";
        for (const int i : locationsDiffer)
            out += "        " + std::to_string(i) + "\n";
    }
    return out;
}

// A part alone is not enough: with both lists empty there is no difference to report.
bool CPinError::IsValid() { return CPartError::IsValid() && (!namesDiffer.empty() || !locationsDiffer.empty()); }

void CDeviceError::ReadData(const char* text)
{
    if (!text)
        return;
    const std::string_view all(text);
    const std::size_t at = all.find("PartIds");
    // Without the keyword the text is not a record of this kind, and the error stays as it is.
    if (at == std::string_view::npos)
        return;
    fileValue = TrimmedText(all.substr(0, at));
    partIds = ReadIndexList(all.substr(at + std::strlen("PartIds")));
    // Reset, so that Highlight works the extents out from the parts just read.
    SetExtents(TRct<int>::Empty());
}

std::string CDeviceError::FormatData(bool fileForm) const
{
    return fileValue + " PartIds" + IndexListText(partIds, fileForm);
}

std::string CDeviceError::DeviceValue(const tagCATALOGDEVICE& device) const
{
    // The type number picks the device field to compare. The default serves the tolerance errors.
    switch (GetType()) {
    case 154:
        return device.number;
    case 155:
        return device.name;
    case 160:
        return device.description;
    case 161:
        return device.value;
    default:
        return device.tolerance;
    }
}

std::string CDeviceError::GetDescription(int)
{
    std::string parts;
    const CPartBlock* first = nullptr;
    tagCATALOGDEVICE device;
    for (const int id : partIds) {
        const CPartBlock* part = PartById(id);
        if (!part)
            continue;
        parts += "\n     " + part->RefDes;
        // The first part with device data speaks for all. Once it is found the fields are not read
        // again, so device keeps its values.
        if (!first && PartCatalog().GetDeviceFields(*part, device))
            first = part;
    }
    // Two different failures: none of the parts exists any more, or none of those left has a
    // device.
    if (parts.empty())
        return "No parts";
    if (!first)
        return "No device";
    const char* format = "Tolerance in the device is \"%s\",\nin the BOM file it is \"%s\" for parts:";
    switch (GetType()) {
    case 154:
        format = "Part number in the device is \"%s\",\nin the file it is \"%s\" for parts:";
        break;
    case 155:
        format = "Device name in the device is \"%s\",\nin the file it is \"%s\" for parts:";
        break;
    case 160:
        format = "Description in the device is \"%s\",\nin the BOM file it is \"%s\" for parts:";
        break;
    case 161:
        format = "Value in the device is \"%s\",\nin the BOM file it is \"%s\" for parts:";
        break;
    default:
        break;
    }
    // The list of parts is added outside Printed, so its length limit does not cut it.
    return Printed(format, DeviceValue(device).c_str(), fileValue.c_str()) + parts;
}

bool CDeviceError::IsValid()
{
    // The error holds while one of its parts is still in the design; the others are skipped where
    // they are used.
    return std::any_of(partIds.begin(), partIds.end(), [](int id) { return PartById(id) != nullptr; });
}

void CDeviceError::AddPart(const CPartBlock& part)
{
    // A part already listed is not added twice, and the extents then stay as they are.
    if (std::find(partIds.begin(), partIds.end(), part.Id) == partIds.end())
        AppendPart(part);
}

void CDeviceError::AppendPart(const CPartBlock& part)
{
    partIds.push_back(part.Id);
    // Extends the stored box and not GetExtents, so the union is made with what was really kept.
    TRct<int> box = StoredExtents();
    box.Union(PartBox(part));
    SetExtents(box);
}

std::unique_ptr<CDeviceError> MakeDeviceError(int type, const std::string& fileValue, const CPartBlock& part)
{
    std::unique_ptr<CDeviceError> error;
    switch (type) {
    case 154:
        error = std::make_unique<CPartNumberError>();
        break;
    case 155:
        error = std::make_unique<CDeviceNameError>();
        break;
    case 160:
        error = std::make_unique<CBOMDescriptionError>();
        break;
    case 161:
        error = std::make_unique<CBOMValueError>();
        break;
    case 162:
        error = std::make_unique<CBOMToleranceError>();
        break;
    default:
        // Types other than the five device comparisons give null, which AddDeviceError passes on.
        return nullptr;
    }
    error->fileValue = fileValue;
    error->partIds.push_back(part.Id);
    error->SetExtents(PartBox(part));
    return error;
}

CDeviceError* AddDeviceError(CAnalysisErrorList& list, int type, const std::string& fileValue, const CPartBlock& part)
{
    // One error gathers all the parts for which the file gives the same value in the same field; a
    // new one is made when none matches.
    for (CAnalysisError* e : list.Errors())
        if (e->GetType() == type)
            if (auto* device = dynamic_cast<CDeviceError*>(e); device && device->fileValue == fileValue) {
                device->AddPart(part);
                return device;
            }
    std::unique_ptr<CDeviceError> error = MakeDeviceError(type, fileValue, part);
    if (!error)
        return nullptr;
    // The pointer is taken before release hands the error to the list, which owns it from then on.
    CDeviceError* kept = error.get();
    list.Append(error.release());
    return kept;
}

CMissingPartError::CMissingPartError(const tagCENTROIDPART& entry) : CPartsError(159), part(entry)
{
    // The part is not in the design, so its extents come from the centroid entry.
    SetExtents(CentroidPartExtents(entry));
}

void CMissingPartError::ReadData(const char* text)
{
    ReadCentroidPartText(text ? text : "", part);
    // Reset, so that GetExtents works them out from the entry just read.
    SetExtents(TRct<int>::Empty());
}

std::string CMissingPartError::FormatData(bool) const { return CentroidPartText(part, false); }

void CBOMMissingPartError::ReadData(const char* text) { partName = TrimmedText(text ? text : ""); }

TRct<int> CBOMMissingPartError::Highlight()
{
    // The record holds a name and no place, so a message takes the place of a highlight.
    ShowMessage(MSGICON_INFORMATION, "Note", "Unable to display, no location information.");
    return TRct<int>::Empty();
}

namespace {

// The outlines of the part comparison errors, on one shared layer.
CHighlightScratch& PartCompareMarkers()
{
    static CHighlightScratch* const markers = new CHighlightScratch(true);
    return *markers;
}

bool MarksRegistered(const CAnalysisError& error, const CPartErrorMarks& marks)
{
    // The address of the marks' list is compared, so a slot number taken over by another error is
    // not mistaken for this one.
    const int slot = error.GetHighlightSlot();
    return slot >= 0 && AnalysisView().IsHighlightProcData(slot, &marks.resolved);
}

// Unset extents come in two forms, the zero box and the empty marker; both lead to the box being
// worked out again.
bool IsZeroOrEmpty(const TRct<int>& r) { return r.IsZero() || r.IsEmptyValue(); }

// Layers of type top visible exactly when top is wanted, of type bottom when bottom is, every
// other layer hidden; true when a visibility changed.
bool ShowOuterLayersOnly(bool top, bool bottom)
{
    CLayerTable* table = GetLayerTable();
    if (!table)
        return false;
    bool changed = false;
    for (int i = 0; i < table->GetCount(); ++i) {
        CLayer* l = table->GetLayer(i);
        if (!l)
            continue;
        // For parts on the bottom alone, bottom layers are shown and both top and inner layers
        // hidden.
        const int want = l->Type == LT_TOP ? (top ? 1 : 0) : l->Type == LT_BOTTOM ? (bottom ? 1 : 0) : 0;
        // Compared as yes or no, because any visibility other than 0 counts as shown.
        if ((l->Visibility != 0) != (want != 0)) {
            l->SetVisible(want, false);
            changed = true;
        }
    }
    if (changed)
        ColorBarChanged(false);
    return changed;
}

}  // namespace

CPartError::~CPartError() { CPartError::ReleaseItems(); }

int CPartError::CreateHighlight()
{
    // A registration in place also means the part is already shown, so neither is done again.
    if (MarksRegistered(*this, m_marks))
        return GetHighlightSlot();
    CPartBlock* part = PartById(partId);
    if (!part)
        return -1;
    PartCatalog().ShowInView(*part, false);
    CLayer* layer = PartCompareMarkers().Layer();
    if (m_marks.items.empty()) {
        const TRct<int> box = GetExtents();
        // The corners run round the box, and the index modulo 4 closes the outline from the last
        // corner to the first.
        const TPt<int> corners[] = {{box.x1, box.y1}, {box.x1, box.y2}, {box.x2, box.y2}, {box.x2, box.y1}};
        for (int i = 0; i < 4; ++i)
            if (layer->AddDraw(corners[i], corners[(i + 1) % 4], 0, 0, 0, 0, false))
                m_marks.items.push_back(layer->GetLastItem());
    }
    // Refilled from the outline, which may be one kept from an earlier highlight.
    m_marks.resolved.clear();
    for (CDbItem* item : m_marks.items)
        m_marks.resolved.push_back(CDbSelectedItem{0, item->GetStoreSlot()});
    if (m_marks.resolved.empty())
        return -1;
    return AddErrorHighlight(*this, &m_marks.resolved, &QueryHighlightColor());
}

TRct<int> CPartError::Highlight()
{
    CPartBlock* part = PartById(partId);
    if (!part)
        return TRct<int>::Empty();
    // An error read from a file has no extents yet, so they are taken from the part before the
    // outline is drawn.
    if (IsZeroOrEmpty(StoredExtents()))
        SetExtents(PartBox(*part));
    CLayerTable* table = GetLayerTable();
    CLayer* side = table ? (part->Top ? table->GetTopLayer() : table->GetBottomLayer()) : nullptr;
    SetHighlighted(true);
    const int slot = CreateHighlight();
    bool switched = false;
    if (side && side->Visibility == 0) {
        side->SetVisible(1, false);
        ColorBarChanged(false);
        switched = true;
    }
    // Zooms, or repaints when the layer was just switched on, or draws the part and its outline in
    // place.
    if (!RectFillsView(GetExtents(), 40)) {
        ZoomTo();
    } else if (switched) {
        AnalysisView().AutoRedraw();
    } else {
        PartCatalog().ShowInView(*part, true);
        if (slot >= 0)
            AnalysisView().CallHighlightProc(slot, -2, 1, 13);
    }
    return TRct<int>::Empty();
}

void CPartError::Unhighlight()
{
    SetHighlighted(false);
    // The part may be gone by now. The outline is still taken off in the next step.
    if (CPartBlock* part = PartById(partId))
        PartCatalog().Unhighlight(*part, false);
    if (MarksRegistered(*this, m_marks)) {
        AnalysisView().RemoveHighlightProc(GetHighlightSlot());
        // Done after the removal, so that the repaint no longer draws the outline. The outline
        // items stay for the next highlight.
        Redraw();
    }
    SetHighlightSlot(-1);
}

// Unlike Unhighlight this also deletes the outline, and it does not redraw. The registration is
// removed before the items it lists.
void CPartError::ReleaseItems()
{
    SetHighlighted(false);
    if (MarksRegistered(*this, m_marks))
        AnalysisView().RemoveHighlightProc(GetHighlightSlot());
    SetHighlightSlot(-1);
    PartCompareMarkers().Erase(m_marks.items);
    m_marks.resolved.clear();
}

// This error draws no marks of its own; what has to be undone is the highlighting of its parts.
CDeviceError::~CDeviceError() { CDeviceError::Unhighlight(); }

TRct<int> CDeviceError::Highlight()
{
    std::vector<CPartBlock*> parts;
    for (const int id : partIds)
        if (CPartBlock* part = PartById(id))
            parts.push_back(part);
    // Missing extents are worked out from the parts that still exist and kept for later calls.
    if (IsZeroOrEmpty(StoredExtents())) {
        TRct<int> box = TRct<int>::Empty();
        for (const CPartBlock* part : parts)
            box.Cover(PartBox(*part));
        SetExtents(box.IsEmpty() ? TRct<int>(0, 0, 0, 0) : box);
    }
    // Still no box: no part has a place to show, and the layers are left as they were.
    if (IsZeroOrEmpty(StoredExtents()))
        return TRct<int>::Empty();
    SetHighlighted(true);
    const bool anyTop = std::any_of(parts.begin(), parts.end(), [](const CPartBlock* p) { return p->Top; });
    const bool anyBottom = std::any_of(parts.begin(), parts.end(), [](const CPartBlock* p) { return !p->Top; });
    // Switches off all other layers, so the parts stand out on the sides they are mounted on.
    const bool changed = ShowOuterLayersOnly(anyTop, anyBottom);
    for (CPartBlock* part : parts)
        PartCatalog().ShowInView(*part, false);
    if (!RectFillsView(GetExtents(), 40))
        ZoomTo();
    else if (!parts.empty() || changed)
        AnalysisView().AutoRedraw();
    return TRct<int>::Empty();
}

void CDeviceError::Unhighlight()
{
    // Makes the call harmless in the destructor of an error that was not highlighted.
    if (!IsHighlighted())
        return;
    SetHighlighted(false);
    for (const int id : partIds)
        if (CPartBlock* part = PartById(id))
            PartCatalog().Unhighlight(*part, false);
    Redraw();
}

TRct<int> CMissingPartError::GetExtents()
{
    // Worked out on first use after the record was read, then kept.
    if (IsZeroOrEmpty(StoredExtents()))
        SetExtents(CentroidPartExtents(part));
    return StoredExtents();
}

int CMissingPartError::CreateHighlight()
{
    // The entry's location and pins are all there is to draw, as no part of the design belongs to
    // this error.
    std::vector<TPt<int>> pins;
    pins.reserve(part.pins.size());
    for (const tagCENTROIDPIN& pin : part.pins)
        pins.push_back(pin.location);
    SetHighlightSlot(m_marks.Highlight(part.location, pins));
    return GetHighlightSlot();
}

TRct<int> CMissingPartError::Highlight()
{
    // Called for its effect: it fills the stored extents before anything else uses them.
    GetExtents();
    SetHighlighted(true);
    const int slot = CreateHighlight();
    // Side 1 shows top layers alone, side 2 bottom layers alone, and any other value shows both.
    const bool changed = ShowOuterLayersOnly(part.side != 2, part.side != 1);
    if (!RectFillsView(GetExtents(), 40)) {
        ZoomTo();
    } else if (changed) {
        AnalysisView().AutoRedraw();
    } else if (slot >= 0) {
        AnalysisView().CallHighlightProc(slot, -2, 1, 13);
    }
    return TRct<int>::Empty();
}

void CMissingPartError::Unhighlight()
{
    SetHighlighted(false);
    m_marks.Unhighlight(true);
    SetHighlightSlot(-1);
}

void CMissingPartError::ReleaseItems()
{
    // Unlike Unhighlight this calls Remove on the marks, so a later highlight draws them again.
    SetHighlighted(false);
    m_marks.Remove();
    SetHighlightSlot(-1);
}

// ---------------------------------------------------------------------------------------
// tab perforation errors

namespace {

// The layer all perforation errors draw their rectangles on, shown.
CHighlightScratch& PerfLayer()
{
    static CHighlightScratch* const perf = new CHighlightScratch(true);
    return *perf;
}

CLayer* MakePerfLayer() { return PerfLayer().Layer(); }

// n comma-separated hexadecimal fields of at most 8 digits; the text after them.
const char* ReadPerfHexFields(const char* text, uint32_t* v, int n)
{
    const char* p = text ? text : "";
    for (int i = 0; i < n; ++i) {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (i > 0) {
            if (*p != ',')
                return nullptr;
            ++p;
            while (*p == ' ' || *p == '\t')
                ++p;
        }
        // Sets each field to zero itself, so the caller's array need not be cleared.
        v[i] = 0;
        int digits = 0;
        for (; digits < 8 && HexDigitValue(*p) >= 0; ++p, ++digits)
            v[i] = v[i] * 16 + static_cast<uint32_t>(HexDigitValue(*p));
        if (digits == 0)
            return nullptr;
    }
    // Points behind the last digit, where the caller goes on with the quoted name.
    return p;
}

}  // namespace

const CLayer* PerforationHighlightLayer() { return PerfLayer().Existing(); }

CPerfError::~CPerfError() { CPerfError::ReleaseItems(); }

void CPerfError::ReadData(const char* text)
{
    uint32_t v[8] = {};
    const char* p = ReadPerfHexFields(text, v, 8);
    // Nothing is taken over until the eight numbers and the opening quote have been found, so a
    // broken record leaves the error unchanged.
    if (!p)
        return;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p != ',')
        return;
    ++p;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p != '"')
        return;
    ++p;
    std::string name;
    // Ends at the closing quote, at the end of the text or after 199 characters. A missing closing
    // quote is accepted.
    while (*p && *p != '"' && name.size() < 199)
        name.push_back(*p++);
    layer.SetId(v[0]);
    m_extents = TRct<int>(static_cast<int>(v[1]), static_cast<int>(v[2]), static_cast<int>(v[3]),
                          static_cast<int>(v[4]));
    tabSize = static_cast<int>(v[5]);
    perfSpacing = static_cast<int>(v[6]);
    borderOffset = static_cast<int>(v[7]);
    // An empty name becomes id 0, which IsValid takes as "no tab definition".
    nameId = name.empty() ? 0 : StringId(name.c_str());
}

std::string CPerfError::FormatData(bool fileForm) const
{
    const auto u = [](int v) { return static_cast<unsigned>(v); };
    const char* name = nameId ? StringPtr(nameId) : nullptr;
    // A quote would end the name early on reading: it is left out.
    std::string text = name ? name : "";
    std::erase(text, '"');
    // Line breaks are removed as well, so the record stays on one line.
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    if (fileForm)
        return Printed("%x, %x, %x, %x, %x, %x, %x, %x, \"%s\"", u(layer.id), u(m_extents.x1), u(m_extents.y1),
                       u(m_extents.x2), u(m_extents.y2), u(tabSize), u(perfSpacing), u(borderOffset), text.c_str());
    // The layer is refreshed on a copy and shown as a number from 1, or 0 when it is gone. The
    // other fields are the same as in the file form.
    CAnalysisLayerRef now = layer;
    return Printed("%d, %x, %x, %x, %x, %x, %x, %x, \"%s\"", now.Refresh() + 1, u(m_extents.x1), u(m_extents.y1),
                   u(m_extents.x2), u(m_extents.y2), u(tabSize), u(perfSpacing), u(borderOffset), text.c_str());
}

bool CPerfError::IsValid()
{
    if (layer.id == 0 || layer.Refresh() < 0)
        return false;
    CLayer* target = layer.GetLayer();
    if (!target)
        return false;
    // The definition is looked up in the table that owns the layer, or in the current design for a
    // layer without an owner.
    CLayerTable* design = target->GetOwner() ? target->GetOwner() : GetLayerTable();
    const INcMillTab* def = design && nameId ? design->FindMillTabEntry(nameId) : nullptr;
    // A definition whose tab size has changed since the error was found no longer matches it.
    if (!def || def->GetTabSize() != tabSize)
        return false;
    // A validity test with a side effect: the spacing and offset are updated from the definition,
    // and GetRuleText and FormatData then show the new values.
    perfSpacing = def->GetPerfSpace();
    borderOffset = def->GetBorderOffset();
    return perfSpacing != 0 && borderOffset != 0;
}

int CPerfError::CreateHighlight()
{
    IAnalysisView& view = AnalysisView();
    const int slot = GetHighlightSlot();
    if (slot >= 0 && view.IsHighlightProcData(slot, &m_resolved))
        return slot;
    CLayer* perf = MakePerfLayer();
    TRct<int> box = GetExtents();
    // The rectangle is added once, and not at all for empty extents. A failed one leaves the list
    // empty, and -1 is returned below.
    if (m_boxes.empty() && !box.IsEmptyValue() && perf->AddRectangle(box, -1, 0, 0, 0, false))
        m_boxes.push_back(perf->GetLastItem());
    m_resolved.clear();
    for (CDbItem* box : m_boxes)
        m_resolved.push_back(CDbSelectedItem{0, box->GetStoreSlot()});
    return m_resolved.empty() ? -1 : AddErrorHighlight(*this, &m_resolved);
}

TRct<int> CPerfError::Highlight()
{
    CLayer* target = layer.Refresh() >= 0 ? layer.GetLayer() : nullptr;
    if (!target)
        return TRct<int>::Empty();
    SetHighlighted(true);
    const int slot = CreateHighlight();
    IAnalysisView& view = AnalysisView();
    if (RectFillsView(GetExtents(), 40)) {
        // Drawn in place and done, because both the extents and the layer are already in view. All
        // other cases end in the zoom below.
        if (target->Visibility != 0) {
            if (slot >= 0)
                view.CallHighlightProc(slot, -2, 13, RopCopyPen);
            return view.GetViewRect();
        }
        target->SetVisible(1, false);
        ColorBarChanged(false);
    } else if (target->Visibility == 0) {
        target->SetVisible(1, false);
        ColorBarChanged(false);
    }
    ZoomTo();
    return view.GetViewRect();
}

// Deletes the rectangle too, so the next highlight draws a new one from the extents as they are
// then.
void CPerfError::Unhighlight() { CPerfError::ReleaseItems(); }

void CPerfError::ReleaseItems()
{
    // The registration goes first, since its list names the boxes deleted in the next step.
    DropResolvedHighlight(*this, m_resolved);
    PerfLayer().Erase(m_boxes);
}
