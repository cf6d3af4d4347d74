#include "assembly/bom/CentroidPart.h"

#include <string_view>
#include <utility>

#include "analysis/AnalysisView.h"
#include "analysis/MarkerLayer.h"
#include "analysis/PartRecordText.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/ShellUtils.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/Highlights.h"

// A part's markers and the list its highlight is registered with (kept apart so that the list
// stays where it was registered while parts move in their array).
struct tagCENTROIDMARKS {
    std::vector<CDbItem*> items;
    CDbSelectedList registered;
    int slot = -1;
};

namespace {

// The markers about a part's location and about each pin.
constexpr int kCentroidCircleRadius = 317500;
constexpr int kCentroidPartCross = 635000;
constexpr int kCentroidPinCross = 317500;
constexpr const char* kCentroidLayerName = "CentroidPartShow";

CMarkerLayer& CentroidMarkers()
{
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

bool CentroidSlotIsOurs(const tagCENTROIDMARKS& marks)
{
    return marks.slot >= 0 && AnalysisView().IsHighlightProcData(marks.slot, &marks.registered);
}

tagCENTROIDPART CentroidRecordOf(const CCentroidPart& part)
{
    tagCENTROIDPART r;
    r.refDes = part.refDes;
    r.deviceName = part.deviceName;
    r.partNumber = part.partNumber;
    r.location = part.location;
    r.rotation = part.rotation;
    r.side = part.side;
    r.pins.reserve(part.pins.size());
    for (const CCentroidPartPin& pin : part.pins)
        r.pins.push_back({pin.name, pin.location});
    return r;
}

}  // namespace

CCentroidPart::CCentroidPart() : m_marks(std::make_unique<tagCENTROIDMARKS>()) {}

CCentroidPart::CCentroidPart(const CCentroidPart& o)
    : refDes(o.refDes), deviceName(o.deviceName), partNumber(o.partNumber), location(o.location),
      rotation(o.rotation), side(o.side), pins(o.pins), m_marks(std::make_unique<tagCENTROIDMARKS>())
{}

CCentroidPart& CCentroidPart::operator=(const CCentroidPart& o)
{
    if (this != &o) {
        // The markers drawn for what the part was go.
        RemoveMarkers();
        refDes = o.refDes;
        deviceName = o.deviceName;
        partNumber = o.partNumber;
        location = o.location;
        rotation = o.rotation;
        side = o.side;
        pins = o.pins;
    }
    return *this;
}

CCentroidPart::CCentroidPart(CCentroidPart&& o) noexcept
    : refDes(std::move(o.refDes)), deviceName(std::move(o.deviceName)), partNumber(std::move(o.partNumber)),
      location(o.location), rotation(o.rotation), side(o.side), pins(std::move(o.pins)), m_marks(std::move(o.m_marks))
{}

CCentroidPart& CCentroidPart::operator=(CCentroidPart&& o) noexcept
{
    if (this != &o) {
        RemoveMarkers();
        refDes = std::move(o.refDes);
        deviceName = std::move(o.deviceName);
        partNumber = std::move(o.partNumber);
        location = o.location;
        rotation = o.rotation;
        side = o.side;
        pins = std::move(o.pins);
        m_marks = std::move(o.m_marks);
    }
    return *this;
}

CCentroidPart::~CCentroidPart() { RemoveMarkers(); }

void CCentroidPart::DrawCircleMarker(const TPt<int>& centre, int radius)
{
    if (!m_marks)
        m_marks = std::make_unique<tagCENTROIDMARKS>();
    CLayer& layer = CentroidMarkerLayerMade();
    const TPt<int> up(centre.x, centre.y + radius), down(centre.x, centre.y - radius);
    for (const auto& [from, to] : {std::pair(up, down), std::pair(down, up)})
        if (layer.AddArc(from, centre, to, false, 0, 0, 0, 0, false))
            m_marks->items.push_back(layer.GetLastItem());
}

void CCentroidPart::DrawCrossMarker(const TPt<int>& centre, int halfSize)
{
    if (!m_marks)
        m_marks = std::make_unique<tagCENTROIDMARKS>();
    CLayer& layer = CentroidMarkerLayerMade();
    if (layer.AddDraw(TPt<int>(centre.x, centre.y + halfSize), TPt<int>(centre.x, centre.y - halfSize), 0, 0, 0, 0,
                      false))
        m_marks->items.push_back(layer.GetLastItem());
    if (layer.AddDraw(TPt<int>(centre.x - halfSize, centre.y), TPt<int>(centre.x + halfSize, centre.y), 0, 0, 0, 0,
                      false))
        m_marks->items.push_back(layer.GetLastItem());
}

int CCentroidPart::Highlight()
{
    if (!m_marks)
        m_marks = std::make_unique<tagCENTROIDMARKS>();
    if (CentroidSlotIsOurs(*m_marks))
        return m_marks->slot;
    CentroidMarkerLayerMade();
    if (m_marks->items.empty()) {
        DrawCircleMarker(location, kCentroidCircleRadius);
        DrawCrossMarker(location, kCentroidPartCross);
        for (const CCentroidPartPin& pin : pins)
            DrawCrossMarker(pin.location, kCentroidPinCross);
    }
    m_marks->registered.clear();
    for (CDbItem* item : m_marks->items)
        m_marks->registered.push_back(CDbSelectedItem{0, item->GetStoreSlot()});
    m_marks->slot = AnalysisView().AddHighlightProc(&m_marks->registered, &QueryHighlightColor());
    if (m_marks->slot >= 0) {
        // Shown again through the table, so that every entry is enabled with the flag.
        if (!GetEnvSwitch(EnvSwitch::Highlights))
            Highlights().ToggleHighlights();
        SetEnvSwitch(EnvSwitch::Highlights, true);
    }
    return m_marks->slot;
}

void CCentroidPart::Unhighlight(bool redraw)
{
    if (!m_marks)
        return;
    if (CentroidSlotIsOurs(*m_marks)) {
        AnalysisView().RemoveHighlightProc(m_marks->slot);
        if (redraw)
            AnalysisView().AutoRedraw();
    }
    m_marks->slot = -1;
}

void CCentroidPart::RemoveMarkers()
{
    if (!m_marks)
        return;
    Unhighlight(true);
    if (CLayer* layer = CentroidMarkers().Get(false)) {
        for (CDbItem* item : m_marks->items)
            layer->DeleteItem(item, false, false, true);
        CentroidMarkers().DropIfEmpty();
    }
    m_marks->items.clear();
    m_marks->registered.clear();
}

void CCentroidPart::Show(CLayerTable* design)
{
    CLayer* layer = design ? (side == CENTROID_SIDE_TOP ? design->GetTopLayer() : design->GetBottomLayer()) : nullptr;
    if (!layer)
        return;
    const int slot = Highlight();
    if (layer->Visibility == 0) {
        layer->SetVisible(1, false);
        ColorBarChanged(false);
        AnalysisView().AutoRedraw();
    } else if (slot >= 0) {
        AnalysisView().CallHighlightProc(slot, kHighlightOwnColour, 1, kHighlightCopyRop);
    }
}

int CCentroidPart::HighlightSlot() const { return m_marks ? m_marks->slot : -1; }

const std::vector<CDbItem*>& CCentroidPart::MarkerItems() const
{
    static const std::vector<CDbItem*> none;
    return m_marks ? m_marks->items : none;
}

const CLayer* CentroidMarkerLayer() { return CentroidMarkers().Get(false); }

std::string CCentroidPartPin::ToText() const { return CentroidPinText({name, location}); }

bool CCentroidPartPin::FromText(std::string_view text)
{
    tagCENTROIDPIN pin{name, location};
    if (!ReadCentroidPinText(text, pin))
        return false;
    name = std::move(pin.name);
    location = pin.location;
    return true;
}

TRct<int> CCentroidPart::GetExtents() const { return CentroidPartExtents(CentroidRecordOf(*this)); }

std::string CCentroidPart::ToText(bool wrap) const { return CentroidPartText(CentroidRecordOf(*this), wrap); }

void CCentroidPart::FromText(std::string_view text)
{
    tagCENTROIDPART r;
    r.location = location;
    r.rotation = rotation;
    ReadCentroidPartText(text, r);
    refDes = std::move(r.refDes);
    deviceName = std::move(r.deviceName);
    partNumber = std::move(r.partNumber);
    location = r.location;
    rotation = r.rotation;
    side = r.side;
    pins.clear();
    pins.reserve(r.pins.size());
    for (tagCENTROIDPIN& pin : r.pins) {
        CCentroidPartPin p;
        p.name = std::move(pin.name);
        p.location = pin.location;
        pins.push_back(std::move(p));
    }
}

std::string GetRefDesPrefix(std::string_view refDes)
{
    size_t n = 0;
    while (n < refDes.size() && ((refDes[n] >= 'A' && refDes[n] <= 'Z') || (refDes[n] >= 'a' && refDes[n] <= 'z')))
        ++n;
    return std::string(refDes.substr(0, n));
}
