// Pin-pointing: where the pieces of an open net come closest, and which points of different nets
// share a connected copper region of a short.
#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <memory>

#include "analysis/AnalysisView.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/StatusServices.h"
#include "core/Exceptions.h"
#include "fab/ItemPolys.h"
#include "fab/LayerPolys.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "libs/polygon/ZandroPoly.h"
#include "libs/polygon/ZandroPt.h"
#include "model/DbItem.h"
#include "netlist/external/NlcErrors.h"
#include "platform/UiPort.h"

namespace {

// The copper items of the layer (flashes, draws, arcs, polygons).
template <class Visit>
void ForEachCopperItem(CLayer& layer, Visit visit)
{
    // The items are listed before any visit, so the visitor never runs while the layer's browse
    // position is in use.
    std::vector<CDbItem*> items;
    layer.ResetBrowser(false);
    while (CDbItem* item = layer.BrowseNext()) {
        const int t = item->GetType();
        if (t == ITEM_FLASH || t == ITEM_DRAW || t == ITEM_ARC || t == ITEM_POLY)
            items.push_back(item);
    }
    for (CDbItem* item : items)
        visit(item);
}

// Unlike ForEachCopperItem() this takes items of any type, as it also serves the drill layers
// reached through ConnectedItems().
std::vector<CDbItem*> ItemsOfNet(CLayer& layer, STRID net)
{
    std::vector<CDbItem*> out;
    layer.ResetBrowser(false);
    while (CDbItem* item = layer.BrowseNext())
        if (item->GetNet() == net)
            out.push_back(item);
    return out;
}

bool HasLiveItems(const CLayer& layer) { return layer.HasStorage() && layer.CountItems(false, ITEM_LIST_END) > 0; }

}  // namespace

// Fills the list with the NC layers that can join the given layer to others: the drill layer of
// the first netlist, whatever layer is asked about, and the drill layer of each valid drill set
// that has the layer as a member.
void GetConnectedLayers(int layerNumber, std::vector<int>& out)
{
    out.clear();
    CLayerTable* table = GetLayerTable();
    if (!table)
        return;
    const auto validNc = [&](int n) {
        // The number comes from stored settings, so it is checked against the table before the
        // layer is fetched.
        const CLayer* l = n >= 0 && n < table->GetCount() ? table->GetLayer(n) : nullptr;
        return l && l->IsNCLayer();
    };
    const int drill = GetDesignEnv().Netlists[0].DrillLayer;
    if (validNc(drill))
        out.push_back(drill);
    const CLayerSetList* sets = table->GetLayerSets();
    for (int i = 0; sets && i < sets->GetCount(); ++i) {
        const auto* set = dynamic_cast<const CDrillLayerSet*>(sets->GetAt(i));
        if (!set || !set->IsValid() || !validNc(set->drillLayer))
            continue;
        const auto& m = set->Members();
        if (std::find(m.begin(), m.end(), layerNumber) == m.end())
            continue;
        // Several sets, or a set and the netlist, may name the same drill layer; it is listed once
        // so its items are not gathered twice.
        if (std::find(out.begin(), out.end(), set->drillLayer) != out.end())
            continue;
        // The list starts with at most one entry and each insertion keeps it ascending, which
        // upper_bound needs. With 8 from the netlist and sets naming 12 and 5, it becomes 8, then
        // 8 12, then 5 8 12.
        out.insert(std::upper_bound(out.begin(), out.end(), set->drillLayer), set->drillLayer);
    }
}

// A region is one connected piece of copper, so points of two or more external nets inside it
// reveal a short. Each point of the smaller nets is paired with the nearest point of the net that
// has the most points there, and each pair is appended to the error.
bool PinPointInRegion(CNLCShortError& error, CLayer& layer, const CZandroPoly& region)
{
    CExternalNets* ex = GetExternalNets();
    if (!ex)
        return false;
    std::vector<const CExternalNetPt*> collected;
    for (const auto& n : ex->Nets())
        for (const auto& p : n->points) {
            const CZandroPt at(p->location.x, p->location.y);
            if (p->IsOnLayer(layer) && region.PointInPoly(&at))
                collected.push_back(p.get());
        }
    // The names in the order of their handles, with their points in collection order.
    std::map<STRID, std::vector<const CExternalNetPt*>> byName;
    for (const CExternalNetPt* p : collected)
        byName[p->netName].push_back(p);
    // With fewer than two net names in the region, it joins nothing that should be apart.
    if (byName.size() < 2)
        return false;
    auto main = byName.begin();
    // The strict comparison keeps the net with the lowest handle when several have equally many
    // points.
    for (auto it = byName.begin(); it != byName.end(); ++it)
        if (it->second.size() > main->second.size())
            main = it;
    // The points are copied out because erasing the entry destroys its vector.
    const std::vector<const CExternalNetPt*> a = main->second;
    byName.erase(main);
    bool any = false;
    for (const auto& [name, points] : byName)
        for (const CExternalNetPt* p : points) {
            const CExternalNetPt* nearest = nullptr;
            long long best = LLONG_MAX;
            for (const CExternalNetPt* q : a) {
                // The differences are formed in double, where far-apart int coordinates cannot
                // overflow. The fraction is cut off, so offsets of 1 and 1 count as distance 1.
                const long long d = static_cast<long long>(
                    std::hypot(double(q->location.x) - p->location.x, double(q->location.y) - p->location.y));
                if (d < best) {
                    best = d;
                    nearest = q;
                }
            }
            // A distance of 0 means the two points coincide, and such a pair gives no stretch of
            // copper to point at.
            if (!nearest || best == 0)
                continue;
            CNLCShortErrorPinPoint pp;
            // The pair holds copies, so it does not depend on the external nets' own point objects
            // afterwards.
            pp.a = NlcPointCopy(*nearest);
            pp.b = NlcPointCopy(*p);
            pp.layer.SetIndex(layer.GetNumber());
            error.pinPoints.push_back(pp);
            any = true;
        }
    return any;
}

// ---------------------------------------------------------------------------------------
// shorts

namespace {

bool PinPointRegions(CNLCShortError& error, CLayer& layer, CZandroPolyList* list)
{
    bool any = false;
    if (!list)
        return false;
    // The call stands to the left of the "or" so that it runs for every region; the other way
    // round, the first hit would stop the search in the rest.
    for (auto* node = list->GetFirst(); node; node = list->GetNext(node))
        if (const CZandroPoly* poly = node->Obj())
            any = PinPointInRegion(error, layer, *poly) || any;
    return any;
}

// These are the net's items on the drill layers. Added to a layer's copper, they join pieces that
// meet only at a hole.
std::vector<CDbItem*> ConnectedItems(int layerNumber, STRID net)
{
    std::vector<CDbItem*> out;
    std::vector<int> connected;
    GetConnectedLayers(layerNumber, connected);
    CLayerTable* table = GetLayerTable();
    for (int n : connected)
        if (CLayer* l = table ? table->GetLayer(n) : nullptr; l && l->HasStorage()) {
            const auto items = ItemsOfNet(*l, net);
            out.insert(out.end(), items.begin(), items.end());
        }
    return out;
}

}  // namespace

// Goes through the copper layers one by one, forms the connected regions of the shorted net on
// each and lets PinPointInRegion() look for points of different nets in them. New pairs are
// appended to pinPoints, so PinPointAgain() empties the list first.
bool CNLCShortError::PinPoint()
{
    CLayerTable* table = GetLayerTable();
    if (!table)
        return false;
    SetBusy(true, false);
    BeginAbortCheck(true);
    SetPrompt("Pin Point Short", nullptr);
    bool any = false;
    try {
        for (int n = 0; n < table->GetCount(); ++n) {
            CLayer* layer = table->GetLayer(n);
            if (!layer || !HasLiveItems(*layer) || !layer->IsCopperLayer())
                continue;
            // On a negative plane the drawn items are where copper is missing, so the regions come
            // from the whole layer and not from the items of the net.
            if (layer->Type == LT_PLANE_NEG) {
                SetPrompt("Pin Point Short", ("Processing negative plane layer " + layer->GetLabel()).c_str());
                std::unique_ptr<CZandroPolyList> plane = MakePolyList(*layer, PolyListMode{}, false, 0);
                if (!plane || plane->IsEmpty())
                    continue;
                const std::vector<CDbItem*> items = ConnectedItems(n, internalNet.name);
                if (!items.empty()) {
                    // The net's drill items are merged into the plane's regions. The merged list
                    // is worked out before reset() deletes the old one, which it is built from.
                    std::unique_ptr<CZandroPolyList> extra = ItemListToPolyList(items, false);
                    if (extra && !extra->IsEmpty())
                        plane.reset(plane->Merge(extra.get(), 4));
                }
                any = PinPointRegions(*this, *layer, plane.get()) || any;
            } else {
                SetPrompt("Pin Point Short", ("Processing layer " + layer->GetLabel()).c_str());
                std::vector<CDbItem*> items = ItemsOfNet(*layer, internalNet.name);
                // Copper and drill items go into one list before polygons are made, so pieces
                // connected through a hole can end up in one region.
                const std::vector<CDbItem*> more = ConnectedItems(n, internalNet.name);
                items.insert(items.end(), more.begin(), more.end());
                if (items.empty())
                    continue;
                std::unique_ptr<CZandroPolyList> regions = ItemListToPolyList(items, false);
                any = PinPointRegions(*this, *layer, regions.get()) || any;
            }
        }
        // The count is that of the whole list, not only of the pairs this run added.
        const int c = static_cast<int>(pinPoints.size());
        if (c > 0) {
            ShowMessage(MsgOk | MsgIconInformation, "Note",
                        "Pin-pointing complete, " + std::to_string(c) + " possiblities detected");
            GetDesignEnv().Modified = 1;
        } else {
            ShowMessage(MsgOk | MsgIconInformation, "Note", "Unable to pin point the short");
        }
    } catch (const CMallocException&) {
        ShowMessage(MsgOk | MsgIconError, "Error", "Memory allocation failure.");
    } catch (const CCommandAbortException&) {
        // The pairs found so far stay.
    }
    // Both handlers end normally, so the abort check, busy state and prompt are also put back
    // after a memory failure or a cancelled run.
    EndAbortCheck();
    SetBusy(false, false);
    SetPrompt(nullptr, nullptr);
    return any;
}

void CNLCShortError::DeletePinPoints()
{
    // Hiding comes before clearing, because it needs the entry to take its highlight off the
    // screen.
    for (int i = 0; i < static_cast<int>(pinPoints.size()); ++i)
        HidePinPoint(i);
    pinPoints.clear();
    GetDesignEnv().Modified = 1;
}

void CNLCShortError::PinPointAgain()
{
    DeletePinPoints();
    PinPoint();
}

// ---------------------------------------------------------------------------------------
// opens

void CNLCOpenError::PinPoint()
{
    pinPoints.clear();
    CLayerTable* table = GetLayerTable();
    if (!table)
        return;
    SetPrompt("Pin-pointing errors", "Initializing...");
    SetBusy(true, false);
    const std::size_t n = internalNets.size();
    // For net j, best[j] is the smallest distance so far and a[j], b[j] are the two items that
    // gave it. INT_MAX lets the first smaller distance in.
    std::vector<int> best(n, INT_MAX);
    std::vector<CDbItem*> a(n, nullptr), b(n, nullptr);
    std::vector<std::vector<CDbItem*>> pieces(n);
    for (int number = 0; number < table->GetCount(); ++number) {
        CLayer* layer = table->GetLayer(number);
        if (!layer || !HasLiveItems(*layer) || !layer->IsCopperLayer())
            continue;
        ForEachCopperItem(*layer, [&](CDbItem* item) {
            // An item goes to the first internal net with its name, and the break keeps it from
            // being counted twice. Items without a net are left out.
            for (std::size_t k = 0; k < n; ++k)
                if (item->GetNet() != 0 && item->GetNet() == internalNets[k].name) {
                    pieces[k].push_back(item);
                    break;
                }
        });
    }
    std::size_t gathered = 0;
    for (const auto& p : pieces)
        gathered += p.size();
    if (gathered > 1) {
        long long total = 0;
        // The number of comparisons to come, for the progress display: pieces of 3, 4 and 2 items
        // give 12 + 6 + 8 = 26. The factors are widened first so the product cannot overflow int.
        for (std::size_t k = 0; k < n; ++k)
            for (std::size_t j = 0; j < k; ++j)
                total += static_cast<long long>(pieces[j].size()) * static_cast<long long>(pieces[k].size());
        BeginAbortCheck(true);
        UiPort().ProgressBegin("working...");
        long long done = 0;
        bool stop = false;
        // Each net is compared only with the nets after it, so the last one has no result of its
        // own and n nets give at most n - 1 pin points. With three nets, net 0 gets its closest
        // item from nets 1 and 2, and net 1 from net 2.
        for (std::size_t j = 0; j < n && !stop; ++j)
            for (std::size_t k = j + 1; k < n && !stop; ++k)
                for (CDbItem* x : pieces[j]) {
                    for (CDbItem* y : pieces[k]) {
                        const int d = x->DistanceTo(y);
                        // On equal distances the pair found first stays.
                        if (d < best[j]) {
                            best[j] = d;
                            a[j] = x;
                            b[j] = y;
                        }
                        ++done;
                        // Multiplying before dividing keeps the percentage from being cut to 0: 13
                        // of 26 gives 1300 / 26 = 50.
                        if (total > 0)
                            UiPort().ProgressSet(static_cast<int>(done * 100 / total));
                        if (CheckAbort(false)) {
                            // The break leaves only the innermost loop; the flag ends the three
                            // outside it.
                            stop = true;
                            break;
                        }
                    }
                    if (stop)
                        break;
                }
        EndAbortCheck();
        UiPort().ProgressEnd();
        // After a cancelled run the closest pairs found up to then still become pin points. Where
        // net j was never compared, its items are null and it is skipped.
        for (std::size_t j = 0; j < n; ++j)
            if (a[j] && b[j]) {
                CNLCOpenErrorPinPoint pp;
                // References are stored instead of item pointers; ShowPinPoint() resolves them
                // again and does nothing if either item cannot be found.
                SetAnalysisItemRefFromItem(pp.a, a[j]);
                SetAnalysisItemRefFromItem(pp.b, b[j]);
                pinPoints.push_back(pp);
            }
    }
    SetBusy(false, false);
    SetPrompt(nullptr, nullptr);
}

// ---------------------------------------------------------------------------------------
// showing pin points

namespace {

// The pad rectangle of a point: width by height (the width when none), rotated about it.
TRct<int> PinPadRect(const CExternalNetPt& p)
{
    CNLCPadMarker m;
    m.Build(p.location, p.padWidth, p.padHeight ? p.padHeight : p.padWidth, p.padRotation);
    return m.GetExtents();
}

// Of the pairs (a min, b min), (a min, b max), (a max, b min), (a max, b max) the one closest
// together (the first on a tie).
std::pair<int, int> NearestEnds(int a1, int a2, int b1, int b2)
{
    // For ranges 0 to 100 and 150 to 300 the differences are 150, 300, 50 and 200, so the result
    // is (100, 150).
    const std::pair<int, int> pairs[4] = {{a1, b1}, {a1, b2}, {a2, b1}, {a2, b2}};
    std::pair<int, int> best = pairs[0];
    long long d = LLONG_MAX;
    for (const auto& p : pairs) {
        // The subtraction is done in long long, as the difference of two int coordinates may not
        // fit an int.
        const long long diff = std::llabs(static_cast<long long>(p.first) - p.second);
        if (diff < d) {
            d = diff;
            best = p;
        }
    }
    return best;
}

void AddBox(CNLCMarkers& markers, const TRct<int>& r, int colour)
{
    // The layer is used without a check, so Begin() must have been called on the markers.
    CLayer* l = markers.GetLayer();
    const TPt<int> c[4] = {{r.x1, r.y1}, {r.x1, r.y2}, {r.x2, r.y2}, {r.x2, r.y1}};
    for (int i = 0; i < 4; ++i)
        markers.Keep(l->AddDraw(c[i], c[(i + 1) % 4], 0, 0, 0, 0, false), colour);
}

void ShowOrZoomTo(int slot, const TRct<int>& r)
{
    if (r.IsEmpty())
        return;
    IAnalysisView& view = AnalysisView();
    if (RectFillsView(r, 40)) {
        if (slot >= 0)
            view.CallHighlightProc(slot, kHighlightOwnColour, 1, kHighlightCopyRop);
        return;
    }
    // The margin goes on a copy and widens only the window shown.
    TRct<int> z = r;
    z.Inflate(254000);
    view.SetViewWindow(z);
}

}  // namespace

bool CNLCOpenError::IsPinPointShown(int i) const
{
    // An index out of range counts as not shown, so HidePinPoint() needs no range check of its
    // own.
    return i >= 0 && i < static_cast<int>(pinPoints.size()) && pinPoints[i].shown;
}

void CNLCOpenError::ShowPinPoint(int i)
{
    // A pin point already shown is left alone; drawing it again would overwrite its marker range
    // and lose track of the first set.
    if (i < 0 || i >= static_cast<int>(pinPoints.size()) || pinPoints[i].shown)
        return;
    CNLCOpenErrorPinPoint& pp = pinPoints[i];
    CDbItem* a = ResolveItemReference(pp.a);
    CDbItem* b = ResolveItemReference(pp.b);
    if (!a || !b)
        return;
    markers.Begin();
    pp.shown = true;
    // The pin point's markers are appended to the error's own, and the half-open range from
    // firstMarker to endMarker notes which they are. Two boxes and a line make 9 items, so
    // starting at 10 the range is 10 to 19.
    pp.firstMarker = static_cast<int>(markers.Items().size());
    const int white = ColorIndexFromRgb(0xFFFFFF);
    const TRct<int> ra = a->GetExtents(), rb = b->GetExtents();
    AddBox(markers, ra, white);
    AddBox(markers, rb, white);
    // The nearest edges are chosen for x and y separately, so the line runs from a corner of one
    // box to a corner of the other.
    const auto [xa, xb] = NearestEnds(ra.x1, ra.x2, rb.x1, rb.x2);
    const auto [ya, yb] = NearestEnds(ra.y1, ra.y2, rb.y1, rb.y2);
    markers.Keep(markers.GetLayer()->AddDraw(TPt<int>(xa, ya), TPt<int>(xb, yb), 0, 0, 0, 0, false), white);
    pp.endMarker = static_cast<int>(markers.Items().size());
}

void CNLCOpenError::HidePinPoint(int i)
{
    if (!IsPinPointShown(i))
        return;
    CNLCOpenErrorPinPoint& pp = pinPoints[i];
    const int removed = pp.endMarker - pp.firstMarker;
    markers.RemoveRange(pp.firstMarker, pp.endMarker);
    // The markers of pin points drawn later moved down.
    for (CNLCOpenErrorPinPoint& other : pinPoints)
        if (other.shown && other.firstMarker >= pp.endMarker) {
            // If ranges 10 to 19 and 19 to 28 are shown and the first is hidden, 9 entries go and
            // the second becomes 10 to 19. Without this shift a later hide would remove the wrong
            // markers.
            other.firstMarker -= removed;
            other.endMarker -= removed;
        }
    pp.shown = false;
    pp.firstMarker = pp.endMarker = -1;
}

TRct<int> CNLCOpenError::TogglePinPoint(int i)
{
    if (i < 0 || i >= static_cast<int>(pinPoints.size()))
        return TRct<int>::Empty();
    // The error's own markers are put up first, so those of the pin point come after them in the
    // list.
    if (!IsHighlighted())
        Show(false);
    if (IsPinPointShown(i)) {
        HidePinPoint(i);
        Redraw();
        Show(false);
        return TRct<int>::Empty();
    }
    ShowPinPoint(i);
    // ShowPinPoint() does not report failure, so the two items are resolved here again before
    // their extents are used.
    CDbItem* a = ResolveItemReference(pinPoints[i].a);
    CDbItem* b = ResolveItemReference(pinPoints[i].b);
    if (!a || !b)
        return TRct<int>::Empty();
    TRct<int> r = a->GetExtents();
    r.Union(b->GetExtents());
    // The error's extents now cover just this pair, and Show() returns them too until the markers
    // are rebuilt.
    m_extents = r;
    // If the markers are already registered, this returns the existing slot, whose list has grown
    // by the new items.
    SetHighlightSlot(markers.Register());
    if (RectFillsView(r, 40)) {
        if (GetHighlightSlot() >= 0)
            AnalysisView().CallHighlightProc(GetHighlightSlot(), kHighlightOwnColour, 1, kHighlightCopyRop);
    } else {
        ZoomTo();
    }
    return r;
}

std::string CNLCOpenError::GetSubRecordLabel(int i) { return "Open " + std::to_string(i + 1); }

TRct<int> CNLCOpenError::SetSubRecordHighlight(int i, bool on)
{
    // Nothing happens if the wanted state already holds; otherwise a toggle is the same as setting
    // it.
    if (on == IsPinPointShown(i))
        return TRct<int>::Empty();
    return TogglePinPoint(i);
}

void CNLCOpenError::Unhighlight()
{
    // The base class takes the list off the highlight service first, so no registered highlight
    // refers to the items while HidePinPoint() deletes them.
    CNLCErrorBase::Unhighlight();
    for (int i = 0; i < static_cast<int>(pinPoints.size()); ++i)
        HidePinPoint(i);
}

bool CNLCShortError::IsPinPointShown(int i) const
{
    return i >= 0 && i < static_cast<int>(pinPoints.size()) && pinPoints[i].shown;
}

// Marks the pair as shown, builds its markers if needed and registers them, without moving the
// view. The index is not checked, so callers pass a valid one. Each pair has a marker set of its
// own, so no index ranges are needed as they are for opens.
TRct<int> CNLCShortError::RegisterPinPoint(int i)
{
    CNLCShortErrorPinPoint& pp = pinPoints[i];
    pp.shown = true;
    if (!pp.markers.IsBuilt()) {
        CLayer* l = pp.markers.Begin();
        const int red = ColorIndexFromName("red"), grey = ColorIndexFromName("gray");
        for (const CExternalNetPt* p : {&pp.a, &pp.b}) {
            const TPt<int> c = p->location;
            // A negative D-code means there is no aperture to flash, and the point gets only its
            // circle.
            if (p->layerDCode >= 0)
                pp.markers.Keep(l->AddFlash(c, p->layerDCode, 0, p->netName, 0, false), red);
            // This is half the diagonal of a square pad, so the circle passes through its corners:
            // a width of 100 gives a radius of 71.
            const int r = static_cast<int>(std::lround(p->padWidth / std::sqrt(2.0)));
            const TPt<int> left(c.x - r, c.y), right(c.x + r, c.y);
            // Two half circles, left to right and right to left in the same direction of turn,
            // make the full circle.
            pp.markers.Keep(l->AddArc(left, c, right, true, 0, 0, p->netName, 0, false), red);
            pp.markers.Keep(l->AddArc(right, c, left, true, 0, 0, p->netName, 0, false), red);
        }
        pp.markers.Keep(l->AddDraw(pp.a.location, pp.b.location, 0, 0, 0, 0, false), grey);
    }
    pp.markers.Register();
    TRct<int> r = PinPadRect(pp.a);
    r.Union(PinPadRect(pp.b));
    return r;
}

TRct<int> CNLCShortError::ShowPinPoint(int i)
{
    if (i < 0 || i >= static_cast<int>(pinPoints.size()))
        return TRct<int>::Empty();
    const TRct<int> r = RegisterPinPoint(i);
    ShowOrZoomTo(pinPoints[i].markers.Slot(), r);
    return r;
}

void CNLCShortError::HidePinPoint(int i)
{
    if (!IsPinPointShown(i))
        return;
    CNLCShortErrorPinPoint& pp = pinPoints[i];
    pp.shown = false;
    // The built markers are kept for the next show. Only the area of the pair is repainted,
    // widened because the circles reach beyond the pad rectangles.
    if (pp.markers.Unregister()) {
        TRct<int> r = PinPadRect(pp.a);
        r.Union(PinPadRect(pp.b));
        r.Inflate(254000);
        AnalysisView().InvalidateRect(r);
    }
}

TRct<int> CNLCShortError::TogglePinPoint(int i)
{
    if (IsPinPointShown(i)) {
        HidePinPoint(i);
        return TRct<int>::Empty();
    }
    return ShowPinPoint(i);
}

std::string CNLCShortError::GetSubRecordLabel(int i)
{
    if (i < 0 || i >= static_cast<int>(pinPoints.size()))
        return {};
    CNLCShortErrorPinPoint& pp = pinPoints[i];
    // The stored layer reference is refreshed to get a current index. The label counts from 1, so
    // index 2 reads "Layer 3", and an empty reference reads "Layer 0".
    const int index = pp.layer.IsEmpty() ? -1 : pp.layer.Refresh();
    const auto name = [](STRID n) { return std::string(n && StringPtr(n) ? StringPtr(n) : ""); };
    return "Layer " + std::to_string(index + 1) + ": " + name(pp.a.netName) + " <-> " + name(pp.b.netName);
}

TRct<int> CNLCShortError::SetSubRecordHighlight(int i, bool on)
{
    if (on == IsPinPointShown(i))
        return TRct<int>::Empty();
    return TogglePinPoint(i);
}

void CNLCShortError::Unhighlight()
{
    // The base class unregisters only the error's own markers; each shown pair has a registration
    // of its own and is taken down separately.
    CNLCErrorBase::Unhighlight();
    for (int i = 0; i < static_cast<int>(pinPoints.size()); ++i)
        HidePinPoint(i);
}
