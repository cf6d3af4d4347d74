// How the netlist-compare errors show themselves: marker drawings of the copper of the nets
// involved in distinct colours, the external net's outline and symbols at its points.
#include <algorithm>
#include <memory>

#include "analysis/AnalysisView.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Color.h"
#include "core/Exceptions.h"
#include "core/Log.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "netlist/external/NlcErrors.h"
#include "platform/Settings.h"

namespace {

// NlcNetColour() reduces its counter modulo 6 to index this table, so the array size and that
// modulus have to change together.
constexpr uint32_t kNlcNetRgb[6] = {0xFF, 0xFF00, 0xFF0000, 0xFFFF, 0xFF00FF, 0xFFFF00};

// "NLC Error Scale", read once: a stored 4 or less is taken as 20.
int NlcErrorScale()
{
    // The setting is read at the first call and kept until the program ends. The result is at
    // least 5, so NlcMarkerAperture() can divide by it without a check for zero.
    static const int scale = [] {
        const int v = AppSettings().GetInt("Settings", "NLC Error Scale", 20);
        return v <= 4 ? 20 : v;
    }();
    return scale;
}

// An empty rectangle comes back unchanged. Inflating it could turn "nothing drawn" into a real
// area, and Show() uses emptiness to decide whether m_extents is replaced.
TRct<int> GrownBy(TRct<int> r, int by)
{
    if (r.IsEmpty())
        return r;
    r.Inflate(by);
    return r;
}

void GrowBy(TRct<int>& r, const TRct<int>& o)
{
    if (!o.IsEmpty())
        r.Union(o);
}

void GrowBy(TRct<int>& r, const TPt<int>& p) { GrowBy(r, TRct<int>(p.x, p.y, p.x, p.y)); }

// Copies of the items of the design's copper layers that carry a net the pick gives a colour for
// (-1: not taken); the extents they cover grow.
template <class Pick>
void CopyNetItems(CNLCMarkers& markers, TRct<int>& extents, Pick pick)
{
    // Callers run markers.Begin() first; without a scratch layer nothing is copied and the extents
    // stay as they are.
    CLayerTable* table = GetLayerTable();
    CLayer* scratch = markers.GetLayer();
    if (!table || !scratch)
        return;
    for (int n = 0; n < table->GetCount(); ++n) {
        CLayer* layer = table->GetLayer(n);
        if (!layer || !layer->IsCopperLayer() || !layer->HasStorage())
            continue;
        // The browse position belongs to the layer, so the items are listed first and cloned only
        // after the browse has ended.
        std::vector<CDbItem*> items;
        layer->ResetBrowser(false);
        while (CDbItem* item = layer->BrowseNext()) {
            const int t = item->GetType();
            if (t == ITEM_FLASH || t == ITEM_DRAW || t == ITEM_ARC || t == ITEM_POLY)
                items.push_back(item);
        }
        for (CDbItem* item : items) {
            // An item without a net is skipped without asking the pick.
            const int colour = item->GetNet() ? pick(item->GetNet()) : -1;
            if (colour < 0)
                continue;
            GrowBy(extents, item->GetExtents());
            // The store moves what it is given into its slot: it gets a clone, never the item.
            std::unique_ptr<CDbItem> clone(item->Clone());
            // Keep() records the scratch layer's last item, not the clone's address, because the
            // clone is destroyed at the end of this pass.
            markers.Keep(clone && scratch->AddItem(clone.get(), 0, false, true), colour);
            // The copy now sits on the scratch layer, so the ID of the layer it came from travels
            // with it as a property.
            if (CDbItem* copy = scratch->GetLastItem())
                copy->EnsurePropertyList()->SetInteger(ExNetLayerPropName(), static_cast<int32_t>(layer->ID));
        }
    }
}

// The box of the point of the net at the location: the square of its width and both diagonals.
void AddPointBox(CNLCMarkers& markers, const TPt<int>& at, const CExternalNet* net, int colour)
{
    CLayer* scratch = markers.GetLayer();
    if (!scratch)
        return;
    // The default width holds when there is no net or none of its points lies exactly at the
    // location; otherwise the first matching point decides.
    int w = kExNetDefaultPadWidth;
    if (net)
        for (const auto& p : net->points)
            if (p->location == at) {
                w = p->padWidth;
                break;
            }
    // A width of 500 gives corners 250 away from the centre on both axes; an odd width such as 501
    // also gives 250.
    const int h = w / 2;
    const TPt<int> c[4] = {{at.x - h, at.y - h}, {at.x - h, at.y + h}, {at.x + h, at.y + h}, {at.x + h, at.y - h}};
    // The corners run round the square, and the modulus closes it: for i = 3 the line goes from
    // c[3] back to c[0].
    for (int i = 0; i < 4; ++i)
        markers.Keep(scratch->AddDraw(c[i], c[(i + 1) % 4], 0, 0, 0, 0, false), colour);
    markers.Keep(scratch->AddDraw(c[0], c[2], 0, 0, 0, 0, false), colour);
    markers.Keep(scratch->AddDraw(c[1], c[3], 0, 0, 0, 0, false), colour);
}

bool ShowOrZoom(CAnalysisError& e, int slot, const TRct<int>& r, bool drawNow)
{
    if (slot < 0 || r.IsEmpty())
        return false;
    // The highlight is drawn straight away when asked for or when the rectangle already fills
    // enough of the view. Otherwise the error zooms to itself and the highlight procedure is not
    // called here.
    if (drawNow || RectFillsView(r, 40))
        AnalysisView().CallHighlightProc(slot, kHighlightOwnColour, 1, kHighlightCopyRop);
    else
        e.ZoomTo();
    return true;
}

}  // namespace

int NlcNetColour(int counter)
{
    // The remainder of a negative number is negative in C++, hence the second step: -1 gives -1,
    // then 5, then 5. A counter of 7 gives 1.
    const int k = ((counter % 6) + 6) % 6;
    return ColorIndexFromRgb(kNlcNetRgb[k]);
}
int NlcContextColour() { return ColorIndexFromRgb(0xDCDCDC); }
int NlcNoNetColour() { return ColorIndexFromRgb(0xFF); }

int NlcMarkerAperture(int size)
{
    // With a scale of 20, a size of 1000 asks for an aperture of 50. A size below the scale
    // divides to 0 and ends in D-code 0, the one the plain outlines are drawn with.
    const int d = size / NlcErrorScale();
    CLayerTable* table = GetLayerTable();
    CApertureList* aps = table ? table->GetApertureList() : nullptr;
    if (d <= 0 || !aps)
        return 0;
    const int code = aps->FindOrAddHidden(CApRound(d), true, true);
    return code < 0 ? 0 : code;
}

// ---------------------------------------------------------------------------------------
// markers

CNLCMarkers::CNLCMarkers() = default;
// The highlight service holds the address of m_items while registered, so the registration must
// end before this object does.
CNLCMarkers::~CNLCMarkers() { Release(); }

CLayer* CNLCMarkers::Begin()
{
    // Later calls return the same layer, so new markers add to those already there.
    // CNLCOpenError::ShowPinPoint() depends on this.
    if (m_layer)
        return m_layer.get();
    m_layer = std::make_unique<CLayer>(LF_TEMPORARY, GetLayerTable(), 0);
    m_layer->Type = LT_TOP;
    // The half-made layer is dropped before the throw, so a later call starts afresh instead of
    // returning it.
    if (!m_layer->Init(false)) {
        m_layer.reset();
        throw CMallocException();
    }
    return m_layer.get();
}

// This has to follow its Add call directly, because the item is found as the last one on the
// layer. A failed add records nothing. The list only points at the items; the scratch layer owns
// them.
void CNLCMarkers::Keep(bool added, int colour)
{
    if (added && m_layer)
        if (CDbItem* item = m_layer->GetLastItem())
            m_items.push_back({item, colour});
}

int CNLCMarkers::Register()
{
    if (IsRegistered())
        return m_slot;
    IHighlights& h = Highlights();
    // The service gets the address of the vector, not of its elements, so that address stays valid
    // when the vector grows after registration.
    m_slot = h.AddHighlightProc(h.StandardProc(HighlightKind::ColouredItems), &m_items, &QueryHighlightColor());
    return m_slot;
}

// The slot number alone proves nothing, since the slot may meanwhile hold someone else's data; it
// counts only while it still refers to this m_items.
bool CNLCMarkers::IsRegistered() const { return m_slot >= 0 && Highlights().IsHighlightProcData(m_slot, &m_items); }

// The result tells the caller whether a highlight was really taken away, and so whether a redraw
// is due.
bool CNLCMarkers::Unregister()
{
    const bool was = IsRegistered();
    if (was)
        Highlights().RemoveHighlightProc(m_slot);
    m_slot = -1;
    return was;
}

void CNLCMarkers::Release()
{
    // The order matters: first the service lets go of the list, then the list drops its pointers,
    // and only then does the layer that owns the items go.
    Unregister();
    m_items.clear();
    m_layer.reset();
}

void CNLCMarkers::RemoveRange(int first, int end)
{
    // The range is half open and clipped to the list: with 10 items, 7 to 15 removes 7, 8 and 9.
    // Entries behind it move down, so a caller that stores indices has to adjust them.
    first = std::max(first, 0);
    end = std::min(end, static_cast<int>(m_items.size()));
    if (first >= end)
        return;
    for (int i = first; i < end; ++i)
        if (m_layer && m_items[i].item)
            m_layer->DeleteItem(m_items[i].item, false, true, true);
    m_items.erase(m_items.begin() + first, m_items.begin() + end);
}

void DrawSideMarker(const CExternalNetPt& pt, CNLCMarkers& markers, int colour)
{
    CLayer* scratch = markers.GetLayer();
    if (!scratch || pt.side == ExNetInner)
        return;
    // With the point at (0, 0) and a pad size of 1000, h is 500. A top point gets a triangle from
    // (0, 0) to (-500, 500) and (500, 500), a bottom point its mirror image towards negative y,
    // and the remaining sides a cross through the point. Inner points get no symbol.
    const int s = pt.GetPadSize(), h = s / 2;
    const int x = pt.location.x, y = pt.location.y;
    const auto draw = [&](TPt<int> a, TPt<int> b, int dcode, uint32_t flags) {
        markers.Keep(scratch->AddDraw(a, b, dcode, flags, 0, 0, false), colour);
    };
    if (pt.side == ExNetTop || pt.side == ExNetBottom) {
        const int d = NlcMarkerAperture(h);
        const int dy = pt.side == ExNetTop ? h : -h;
        const uint32_t flags = pt.side == ExNetTop ? kExNetTopFlag : kExNetBottomFlag;
        draw({x - h, y + dy}, {x, y}, d, flags);
        draw({x, y}, {x + h, y + dy}, d, flags);
        draw({x - h, y + dy}, {x + h, y + dy}, d, flags);
        return;
    }
    const int d = NlcMarkerAperture(s);
    draw({x - h, y + h}, {x + h, y - h}, d, kExNetTopFlag | kExNetBottomFlag);
    draw({x + h, y + h}, {x - h, y - h}, d, kExNetTopFlag | kExNetBottomFlag);
}

void DrawNetOutline(const CExternalNet& net, CNLCMarkers& markers, int colour)
{
    CLayer* scratch = markers.GetLayer();
    if (!scratch)
        return;
    for (const auto& p : net.points)
        DrawSideMarker(*p, markers, colour);
    for (const auto& s : net.segments)
        markers.Keep(scratch->AddDraw(s->start, s->end, 0, 0, 0, 0, false), colour);
    for (const auto& poly : net.polygons) {
        // Arcs and straight edges need different calls; the same walk serves the outline and its
        // voids.
        const auto contour = [&](const CPolygon& c) {
            for (const tagPOLYEDGE& e : c.GetEdges())
                markers.Keep(e.arc ? scratch->AddArc(e.start, e.centre, e.end, e.cw, 0, 0, 0, 0, false)
                                   : scratch->AddDraw(e.start, e.end, 0, 0, 0, 0, false),
                             colour);
        };
        contour(poly->outline);
        for (const CPolygon& v : poly->voids)
            contour(v);
    }
}

// ---------------------------------------------------------------------------------------
// showing

TRct<int> CNLCErrorBase::Show(bool zoom)
{
    // This runs on every show, before any building, because the short error sets the colour
    // counter here that its BuildMarkers() then reads.
    BeforeShow();
    // Markers are built once and reused by later shows. An empty result leaves m_extents at its
    // earlier value.
    if (!markers.IsBuilt()) {
        const TRct<int> r = BuildMarkers();
        if (!r.IsEmpty())
            m_extents = r;
    }
    if (markers.Items().empty())
        return TRct<int>::Empty();
    SetHighlightSlot(markers.Register());
    ShowOrZoom(*this, GetHighlightSlot(), m_extents, DrawsWithoutZoom(zoom));
    SetHighlighted(true);
    return m_extents;
}

void CNLCErrorBase::Unhighlight()
{
    SetHighlighted(false);
    // The built markers stay, so the next Show() only has to register them again.
    if (markers.Unregister())
        Redraw();
    SetHighlightSlot(-1);
}

void CNLCErrorBase::ReleaseItems()
{
    SetHighlighted(false);
    // Release() would unregister too, but would not say whether a redraw is needed. With the
    // markers gone, the next Show() builds them anew.
    if (markers.Unregister())
        Redraw();
    SetHighlightSlot(-1);
    markers.Release();
}

TRct<int> CNLCNoCopperError::BuildMarkers()
{
    const CExternalNetPt* pt = GetPoint();
    if (!pt)
        return TRct<int>::Empty();
    markers.Begin();
    // The extents are a square of the larger pad dimension: a pad of 300 by 500 reaches 250 each
    // way from the location.
    const int half = std::max(pt->padWidth, pt->padHeight) / 2;
    const TRct<int> r(location.x - half, location.y - half, location.x + half, location.y + half);
    DrawSideMarker(*pt, markers, NlcContextColour());
    return r;
}

TRct<int> CNLCNoExNetError::BuildMarkers()
{
    CLayer* scratch = markers.Begin();
    // The rectangle comes from the m_extents the error already has; if it is empty, no marker is
    // added and Show() returns an empty rectangle.
    TRct<int> r = m_extents;
    if (r.IsEmpty())
        return TRct<int>::Empty();
    const uint32_t flags = side == 1 ? kExNetTopFlag : kExNetBottomFlag;
    const bool added = scratch->AddRectangle(r, 0, flags, 0, 0, false);
    if (!added)
        LogAssume("ExternalNets.cpp", __LINE__);
    markers.Keep(added, NlcContextColour());
    return m_extents;
}

TRct<int> CNLCOpenError::BuildMarkers()
{
    markers.Begin();
    TRct<int> r = TRct<int>::Empty();
    if (!internalNets.empty())
        CopyNetItems(markers, r, [&](STRID n) {
            // The colour follows the position in internalNets, so the seventh net repeats the
            // colour of the first.
            for (std::size_t k = 0; k < internalNets.size(); ++k)
                if (internalNets[k].name == n)
                    return NlcNetColour(static_cast<int>(k));
            return -1;
        });
    const CExternalNet* n = GetNet();
    if (n) {
        GrowBy(r, n->GetExtents());
        DrawNetOutline(*n, markers, NlcContextColour());
    }
    for (const CNLCOpenNoNetPt& p : noNetPoints) {
        GrowBy(r, p.location);
        AddPointBox(markers, p.location, n, NlcNoNetColour());
    }
    return GrownBy(r, 127000);
}

void CNLCShortError::BeforeShow()
{
    CExternalNets* ex = GetExternalNets();
    if (!ex)
        return;
    // The first show reserves a start value and later ones return to it, so a rebuild gives the
    // same colours. If the counter stands at 4, three nets get colours 4, 5 and 0.
    if (colourStart == -1)
        colourStart = ex->highlightCounter++;
    ex->highlightCounter = colourStart;
}

TRct<int> CNLCShortError::BuildMarkers()
{
    markers.Begin();
    TRct<int> r = TRct<int>::Empty();
    const int grey = NlcContextColour();
    // The internal net's copper is the grey background against which the external nets stand out.
    CopyNetItems(markers, r, [&](STRID n) { return n == internalNet.name ? grey : -1; });
    CExternalNets* ex = GetExternalNets();
    for (STRID name : nets) {
        const CExternalNet* n = ex ? ex->FindNet(name) : nullptr;
        if (!n)
            continue;
        GrowBy(r, n->GetExtents());
        DrawNetOutline(*n, markers, NlcNetColour(ex->highlightCounter++));
    }
    // The pin points marked shown come back with the error.
    for (int i = 0; i < static_cast<int>(pinPoints.size()); ++i)
        if (pinPoints[i].shown)
            GrowBy(r, RegisterPinPoint(i));
    return r;
}

int CNLCPadSizeError::CreateHighlight()
{
    if (markers.IsRegistered())
        return GetHighlightSlot();
    CDbItem* it = ResolveItemReference(item);
    if (!it)
        return -1;
    if (!marker.built)
        marker.Build(pad.location, pad.padWidth, pad.padHeight, pad.padRotation);
    if (!markers.IsBuilt()) {
        CLayer* scratch = markers.Begin();
        const int colour = QueryHighlightColor();
        if (marker.round) {
            // NlcMarkerAperture() divides by the scale, so multiplying first cancels it and the
            // flash has the pad's own width.
            const int d = NlcMarkerAperture(marker.width * NlcErrorScale());
            markers.Keep(scratch->AddFlash(marker.location, d, 0, 0, 0, false), colour);
        } else {
            // Five outline points give four lines. Comparing i + 1 keeps an empty outline from
            // wrapping the unsigned size below zero.
            for (std::size_t i = 0; i + 1 < marker.outline.size(); ++i)
                markers.Keep(scratch->AddDraw(marker.outline[i], marker.outline[i + 1], 0, 0, 0, 0, false), colour);
        }
    }
    if (CLayerTable* table = GetLayerTable())
        if (CLayer* ex = table->FindLayerByType(LT_EXTERNAL_NET))
            ex->SetVisible(1, false);
    if (CLayer* own = it->GetLayer())
        own->SetVisible(1, true);
    SetHighlightSlot(markers.Register());
    return GetHighlightSlot();
}

// Show() is overridden for this error and gets its markers from CreateHighlight(), so there is
// nothing to build here.
TRct<int> CNLCPadSizeError::BuildMarkers() { return TRct<int>::Empty(); }

TRct<int> CNLCPadSizeError::Show(bool)
{
    if (CreateHighlight() < 0)
        return TRct<int>::Empty();
    const TRct<int> r = marker.GetExtents();
    ShowOrZoom(*this, GetHighlightSlot(), r, false);
    SetHighlighted(true);
    return r;
}
