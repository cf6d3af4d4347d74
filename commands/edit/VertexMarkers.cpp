/*
 * Builds temporary layers of small shapes that mark vertices, and has the highlight table draw
 * them. Each of the three marker sets goes through the same steps: Begin drops the old layer and
 * highlight, the Add functions fill a new layer, and Finish registers DrawVertexMarkerLayer with
 * the set as its data. When that callback runs, it first refits the squares and circles if the
 * view's span has changed, then passes the layer to the standard layer drawing. The view comes
 * from a settable source; without one, markers keep their nominal size.
 */
#include "commands/edit/VertexMarkers.h"

#include <algorithm>
#include <cstdlib>

#include "appsvc/Env.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/StatusServices.h"
#include "commands/edit/VertexEdit.h"
#include "geom/Polygon.h"
#include "geom/PointOps.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/Highlights.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/PolyItem.h"
#include "nc/millpath/MillPath.h"
#include "nc/millpath/MillRouts.h"

namespace {

VertexMarkerViewSource& ViewSource()
{
    static VertexMarkerViewSource source = nullptr;
    return source;
}

// The lookup runs once: a name that isn't found becomes 0, not a negative value, so it isn't tried
// again. The static gives Finish an address that stays valid while the highlight exists.
int& RedColour()
{
    static int red = -1;
    if (red < 0)
        red = std::max(0, ColorIndexFromName("red"));
    return red;
}

// A fresh, visible, empty layer for the set; the old markers and their highlight go.
CVertexMarkerLayer& Begin(VertexMarkerSet set)
{
    CVertexMarkerLayer& m = VertexMarkers(set);
    IHighlights& table = Highlights();
    // The slot is released only while the table still ties it to this set, so a stale number can't
    // remove another owner's highlight.
    if (m.slot >= 0 && table.IsHighlightProcData(m.slot, &m))
        table.RemoveHighlightProc(m.slot);
    m.slot = -1;
    m.sizes.clear();
    m.layer = MakeVertexEditorLayer();
    // Remembering the span the markers are built for lets ResizeVertexMarkers return early until
    // the zoom changes.
    if (ViewSource()) {
        const tagVIEWCOORDS v = ViewSource()();
        m.viewWidth = v.maxX - v.originX;
        m.viewHeight = v.maxY - v.originY;
    }
    return m;
}

int Finish(CVertexMarkerLayer& m, int* colour)
{
    m.colour = colour;
    // Without a layer nothing is registered, and the slot stays at the -1 set by Begin.
    if (!m.layer)
        return 0;
    IHighlights& table = Highlights();
    m.slot = table.AddHighlightProc(DrawVertexMarkerLayer, &m, colour);
    if (m.slot >= 0)
        table.CallHighlightProc(m.slot, kHighlightOwnColour, 1, kHighlightCopyRop);
    return m.Count();
}

void Clear(VertexMarkerSet set)
{
    CVertexMarkerLayer& m = VertexMarkers(set);
    IHighlights& table = Highlights();
    if (m.slot >= 0 && table.IsHighlightProcData(m.slot, &m))
        table.RemoveHighlightProc(m.slot);
    m.slot = -1;
    m.sizes.clear();
    m.layer.reset();
}

void AddPolyMarker(CVertexMarkerLayer& m, CPolygon& c, int size, bool filled)
{
    if (!m.layer)
        return;
    // Closing matters beyond the outline: ResizeVertexMarkers only touches contours of five
    // corners, the four added by the caller plus the closing one.
    c.Close(true);
    c.SetFlagBits(POLY_RASTER, filled);
    CDbPoly poly(c);
    poly.SetDCode(0);
    if (m.layer->AddItem(&poly, SLOT_INDEXED, false, false))
        if (CDbItem* added = m.layer->GetLastItem())
            m.sizes.push_back({added->GetStoreIndex(), size});
}

// An arc corner holds the arc's centre, and its neighbours are the end points. At either end of
// the list a neighbour is missing, so 0 is returned and the output is left untouched.
int CornerArcMid(const CPolygon& c, int i, TPt<int>& at)
{
    if (i < 1 || i + 1 >= c.GetCount())
        return 0;
    at = ArcMidPoint(c.GetCrn(i - 1).Loc(), c.GetCrn(i).Loc(), c.GetCrn(i + 1).Loc(), c.GetCrn(i).IsCW());
    return 1;
}

}  // namespace

std::unique_ptr<CLayer> MakeVertexEditorLayer()
{
    CEnvironment& env = GetEnvironment();
    const uint32_t counter = env.NextUniqueId(true);
    auto layer = std::make_unique<CLayer>(LF_TEMPORARY, GetLayerTable(), 0);
    const bool ok = layer->Init(false);
    // The editor's own layers are no part of the design: they take none of its identifiers.
    layer->ID = 0;
    // The counter is put back before the failure test, so a failed Init uses up no identifier
    // either.
    env.SetUniqueIdCounter(counter);
    if (!ok)
        return nullptr;
    layer->SetVisible(1, false);
    return layer;
}

int CVertexMarkerLayer::Count() const { return layer ? static_cast<int>(layer->CountItems(false, ITEM_LIST_END)) : 0; }

// Static storage keeps each set's address fixed, which the highlight table relies on as callback
// data.
CVertexMarkerLayer& VertexMarkers(VertexMarkerSet set)
{
    static CVertexMarkerLayer sets[3];
    return sets[set];
}

void SetVertexMarkerView(VertexMarkerViewSource source) { ViewSource() = source; }

// The larger of the nominal size and the pick box in database units. With size 100000, a pick box
// worth 150000 gives 150000, and one worth 20000 gives 100000.
int MarkerExtent(int size)
{
    int pick = 0;
    if (ViewSource())
        pick = PixelsToDb(ViewSource()(), GetEnvironment().PickBoxSize);
    return std::max(size, pick);
}

void AddSquareMarker(CVertexMarkerLayer& m, const TPt<int>& p, int size, bool filled)
{
    const int h = MarkerExtent(size) / 2;
    CPolygon c;
    c.AddCrn({p.x - h, p.y - h});
    c.AddCrn({p.x + h, p.y - h});
    c.AddCrn({p.x + h, p.y + h});
    c.AddCrn({p.x - h, p.y + h});
    AddPolyMarker(m, c, size, filled);
}

// Two half arcs around the same centre, from the left point to the right and back, make the full
// circle.
void AddCircleMarker(CVertexMarkerLayer& m, const TPt<int>& p, int size, bool filled)
{
    const int h = MarkerExtent(size) / 2;
    CPolygon c;
    c.AddCrn({p.x - h, p.y});
    c.AddCrn(p, true, false);
    c.AddCrn({p.x + h, p.y});
    c.AddCrn(p, true, false);
    AddPolyMarker(m, c, size, filled);
}

// The arms reach the full extent each way, not half: at extent 100000 a square spans 50000 either
// side and the cross 100000, so it shows beyond the marker. Crosses aren't entered in the size
// list, so a zoom doesn't refit them.
void AddCrossMarker(CVertexMarkerLayer& m, const CSelectedVertex& v)
{
    TPt<int> p;
    if (!m.layer || !VertexLocation(v, p))
        return;
    const int a = MarkerExtent(v.markerSize);
    m.layer->AddDraw({p.x + a, p.y + a}, {p.x - a, p.y - a}, 0, 0, 0, 0, false);
    m.layer->AddDraw({p.x - a, p.y + a}, {p.x + a, p.y - a}, 0, 0, 0, 0, false);
}

int ShowAllVertexMarkers()
{
    CVertexMarkerLayer& m = Begin(kAllVertexMarkers);
    for (const CVertexEditItem& it : VertexEditor().items) {
        const int size = VertexItemMarkerSize(it.layerId, it.slot);
        if (const CMillPath* path = VertexMillPath(it.layerId, it.slot)) {
            for (int i = 0; i < path->GetVertexCount(); ++i) {
                const CMPVtx* v = path->GetVertex(i);
                AddSquareMarker(m, v->pt, size, false);
                // The last vertex has no successor to end an arc, so it gets no midpoint circle.
                if (v->IsArc() && i + 1 < path->GetVertexCount())
                    AddCircleMarker(m, ArcMidPoint(v->pt, v->GetCentre(), path->GetVertex(i + 1)->pt, v->IsClockwise()),
                                    size, false);
            }
            continue;
        }
        CDbPoly* poly = VertexPolyItem(it.layerId, it.slot);
        // Contour 0 is the outline, so with two voids the index runs 0, 1, 2. A null item skips
        // the loop.
        for (int k = 0; poly && k <= poly->GetVoidCount(); ++k) {
            const CPolygon* c = VertexContour(*poly, k);
            for (int i = 0; c && i < c->GetCount(); ++i) {
                TPt<int> mid;
                if (!c->GetCrn(i).IsArc())
                    AddSquareMarker(m, c->GetCrn(i).Loc(), size, false);
                else if (CornerArcMid(*c, i, mid))
                    AddCircleMarker(m, mid, size, false);
            }
        }
    }
    return Finish(m, &DrcHighlightColor());
}

int ShowSelectedVertexMarkers()
{
    CVertexMarkerLayer& m = Begin(kSelectedVertexMarkers);
    for (const CSelectedVertex& v : VertexEditor().selection) {
        TPt<int> p;
        if (!VertexLocation(v, p))
            continue;
        if (v.isArc)
            AddCircleMarker(m, p, v.markerSize, true);
        else
            AddSquareMarker(m, p, v.markerSize, true);
    }
    return Finish(m, &DrcHighlightColor());
}

int ShowUnqualifiedMarkers()
{
    CVertexMarkerLayer& m = Begin(kUnqualifiedMarkers);
    // Taken by reference because QualifiesForPending needs a modifiable entry.
    for (CSelectedVertex& v : VertexEditor().selection)
        if (!IsContourEnd(v) && !QualifiesForPending(v))
            AddCrossMarker(m, v);
    return Finish(m, &RedColour());
}

void ClearAllVertexMarkers() { Clear(kAllVertexMarkers); }
void ClearSelectedVertexMarkers() { Clear(kSelectedVertexMarkers); }
void ClearUnqualifiedMarkers() { Clear(kUnqualifiedMarkers); }

void ClearVertexMarkers()
{
    ClearUnqualifiedMarkers();
    ClearSelectedVertexMarkers();
    ClearAllVertexMarkers();
}

bool ResizeVertexMarkers(CVertexMarkerLayer& m)
{
    if (!m.layer || !ViewSource())
        return false;
    const tagVIEWCOORDS v = ViewSource()();
    const int w = v.maxX - v.originX, h = v.maxY - v.originY;
    // Only the span is compared, so a pan at the same zoom changes nothing.
    if (w == m.viewWidth && h == m.viewHeight)
        return false;
    for (const auto& [slot, size] : m.sizes) {
        CItemSlot* s = slot < m.layer->GetSlotCount() ? m.layer->GetSlot(slot) : nullptr;
        auto* poly = s && s->HasLiveItem() ? dynamic_cast<CDbPoly*>(s->item) : nullptr;
        CPolygon* c = poly ? poly->GetOutline() : nullptr;
        if (!c || c->GetCount() != 5)
            continue;
        const int f = MarkerExtent(size);
        c->ResetExtents();
        const TRct<int> e = c->GetExtents();
        if (e.x2 - e.x1 == f)
            continue;
        // Summed in 64 bits, since two large coordinates of the same sign could overflow an int.
        const int cx = static_cast<int>((static_cast<int64_t>(e.x1) + e.x2) / 2);
        const int cy = static_cast<int>((static_cast<int64_t>(e.y1) + e.y2) / 2);
        // Moves a coordinate to half the new extent on its own side of the centre. With centre
        // 1000 and extent 400, 900 becomes 800 and 1100 becomes 1200. Values within 2 units of the
        // centre stay, which keeps a circle's arc centres and end points on its axis despite
        // rounding.
        auto fit = [&](int value, int centre) {
            if (std::abs(static_cast<int64_t>(value) - centre) < 3)
                return value;
            return value > centre ? centre + f / 2 : centre - f / 2;
        };
        for (int i = 0; i < 5; ++i) {
            CPolyCrn& k = c->GetCrn(i);
            k.SetLoc({fit(k.Loc().x, cx), fit(k.Loc().y, cy)});
        }
        c->ResetExtents();
    }
    m.viewWidth = w;
    m.viewHeight = h;
    return true;
}

// The null checks come before the busy state is set, so each SetBusy(true) is matched by its
// release.
void DrawVertexMarkerLayer(void* data, int colour, int pass, int rop)
{
    auto* m = static_cast<CVertexMarkerLayer*>(data);
    if (!m || !m->layer)
        return;
    SetBusy(true, false);
    ResizeVertexMarkers(*m);
    if (HighlightProc draw = Highlights().StandardProc(HighlightKind::LayerItems))
        draw(m->layer.get(), colour, pass, rop);
    SetBusy(false, false);
}
