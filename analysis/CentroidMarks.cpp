/*
 * Draws the markers of a centroid part on one shared temporary layer and registers them as a
 * highlight. Highlight draws them once and registers them, Unhighlight drops only the
 * registration, and Remove also deletes the markers. The shared layer holds the items, while each
 * object remembers its own so that it deletes no others.
 */
#include "analysis/CentroidMarks.h"

#include <string_view>
#include <utility>

#include "analysis/AnalysisView.h"
#include "analysis/MarkerLayer.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/ShellUtils.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/Highlights.h"

namespace {

// The markers about a part's location and about each pin.
constexpr int kCentroidCircleRadius = 317500;
// Half the length of a cross line: the part's cross is 1270000 long and reaches 317500 beyond the
// circle on each side.
constexpr int kCentroidPartCross = 635000;
constexpr int kCentroidPinCross = 317500;
constexpr const char* kCentroidLayerName = "CentroidPartShow";

CMarkerLayer& CentroidMarkers()
{
    // Never deleted, so marks destroyed late at program exit can still reach it.
    static CMarkerLayer* const layer = new CMarkerLayer;
    return *layer;
}

CLayer& CentroidMarkerLayerMade()
{
    CLayer* layer = CentroidMarkers().Get(true);
    if (std::string_view(layer->GetName()) != kCentroidLayerName)
        layer->SetLyrName(kCentroidLayerName);
    return *layer;
}

}  // namespace

CCentroidMarks::~CCentroidMarks() { Remove(); }

bool CCentroidMarks::Registered() const
{
    // The entry is recognised by the address of this object's own list, which is why a copy cannot
    // share the registration.
    return m_slot >= 0 && AnalysisView().IsHighlightProcData(m_slot, &m_registered);
}

void CCentroidMarks::DrawCircle(const TPt<int>& centre, int radius)
{
    CLayer& layer = CentroidMarkerLayerMade();
    // For centre (0, 0) and radius 317500 the arcs run from (0, 317500) to (0, -317500) and back.
    const TPt<int> up(centre.x, centre.y + radius), down(centre.x, centre.y - radius);
    for (const auto& [from, to] : {std::pair(up, down), std::pair(down, up)})
        if (layer.AddArc(from, centre, to, false, 0, 0, 0, 0, false))
            m_items.push_back(layer.GetLastItem());
}

void CCentroidMarks::DrawCross(const TPt<int>& centre, int halfSize)
{
    CLayer& layer = CentroidMarkerLayerMade();
    if (layer.AddDraw(TPt<int>(centre.x, centre.y + halfSize), TPt<int>(centre.x, centre.y - halfSize), 0, 0, 0, 0,
                      false))
        m_items.push_back(layer.GetLastItem());
    if (layer.AddDraw(TPt<int>(centre.x - halfSize, centre.y), TPt<int>(centre.x + halfSize, centre.y), 0, 0, 0, 0,
                      false))
        m_items.push_back(layer.GetLastItem());
}

int CCentroidMarks::Highlight(const TPt<int>& location, const std::vector<TPt<int>>& pins)
{
    if (Registered())
        return m_slot;
    CentroidMarkerLayerMade();
    // Markers left from an earlier call are used again, so a new location or new pins take effect
    // only after Remove. A part with three pins has 2 arcs, 2 draws for its own cross and 6 for
    // the pins, 10 items when every add succeeds.
    if (m_items.empty()) {
        DrawCircle(location, kCentroidCircleRadius);
        DrawCross(location, kCentroidPartCross);
        for (const TPt<int>& pin : pins)
            DrawCross(pin, kCentroidPinCross);
    }
    m_registered.clear();
    for (CDbItem* item : m_items)
        m_registered.push_back(CDbSelectedItem{0, item->GetStoreSlot()});
    m_slot = AnalysisView().AddHighlightProc(&m_registered, &QueryHighlightColor());
    // The highlight switch is left alone when nothing was registered.
    if (m_slot >= 0) {
        // Shown again through the table, so that every entry is enabled with the flag.
        if (!GetEnvSwitch(EnvSwitch::Highlights))
            Highlights().ToggleHighlights();
        SetEnvSwitch(EnvSwitch::Highlights, true);
    }
    return m_slot;
}

void CCentroidMarks::Unhighlight(bool redraw)
{
    if (Registered()) {
        AnalysisView().RemoveHighlightProc(m_slot);
        if (redraw)
            AnalysisView().AutoRedraw();
    }
    m_slot = -1;
}

void CCentroidMarks::Remove()
{
    // Unregistered first, so that the table does not go on listing the slots of deleted items.
    Unhighlight(true);
    // Asks without creating: no layer means there is nothing to delete.
    if (CLayer* layer = CentroidMarkers().Get(false)) {
        for (CDbItem* item : m_items)
            layer->DeleteItem(item, false, false, true);
        // Markers of other parts keep the layer alive.
        CentroidMarkers().DropIfEmpty();
    }
    m_items.clear();
    m_registered.clear();
}

bool CCentroidMarks::Show(CLayerTable* design, int side, const TPt<int>& location, const std::vector<TPt<int>>& pins)
{
    CLayer* layer = CentroidSideLayer(design, side);
    if (!layer)
        return false;
    const int slot = Highlight(location, pins);
    // Switching the layer on needs a full redraw, which also shows the highlight just registered;
    // with the layer already visible, drawing the one slot is enough.
    if (layer->Visibility == 0) {
        layer->SetVisible(1, false);
        ColorBarChanged(false);
        AnalysisView().AutoRedraw();
    } else if (slot >= 0) {
        AnalysisView().CallHighlightProc(slot, kHighlightOwnColour, 1, kHighlightCopyRop);
    }
    return true;
}

const CLayer* CentroidMarkerLayer() { return CentroidMarkers().Get(false); }

CLayer* CentroidSideLayer(CLayerTable* design, int side)
{
    if (!design)
        return nullptr;
    return side == 1 ? design->GetTopLayer() : design->GetBottomLayer();
}
