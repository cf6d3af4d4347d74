// Pads (and the fiducials and panel marks of that form) and slots of a layer's sets.
#include <algorithm>
#include <cmath>

#include "libs/ipc2581/Handlers.h"
#include "pxdb/Geometry.h"

namespace Mivvet {

// ---- Pad -------------------------------------------------------------------------------------

CPadElementHandler::CPadElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    const int revision = Owner().GetRevision();
    if (revision == 0)
        m_pin = Id(N.a_pin);
    if (revision > 1)
        m_padstackDefRef = Id(N.a_padstackDefRef);
}

bool CPadElementHandler::OnChildStart()
{
    const STRID e = Owner().CurrentElement();
    if (e == N.e_Xform)
        PushChild<CXformElementHandler>();
    else if (e == N.e_Location)
        PushChild<CLocationElementHandler>();
    else if (e == N.e_UserPrimitiveRef)
        PushChild<CUserPrimitiveRefElementHandler>();
    else if (e == N.e_StandardPrimitiveRef)
        PushChild<CStandardPrimitiveRefElementHandler>();
    else if (e == N.e_PinRef)
        PushChild<CPinRefElementHandler>();
    return true;
}

void CPadElementHandler::AddPinRef(STRID componentRef, STRID pin, STRID title)
{
    m_compRef = componentRef;
    m_pin = pin;
    m_title = title;
}

bool CPadElementHandler::OnEnd()
{
    if (!m_aperture)
        return true;
    CPadFeature pad;
    pad.positive = m_ctx.polarity != 2;
    pad.dcode = m_aperture->GetDCode();
    pad.aperture = m_aperture;
    pad.net = m_ctx.net;
    pad.layer = m_ctx.layer;
    pad.location.Set(m_location.x - m_ctx.datumX, m_location.y - m_ctx.datumY);
    pad.placement = m_placement;
    pad.compRef = m_compRef;
    pad.pin = m_pin;
    pad.pinTitle = m_title;
    pad.padstackDefRef = m_padstackDefRef;
    if (auto* parent = dynamic_cast<CPadHandler*>(m_ctx.parent))
        parent->AddPad(&pad);
    Owner().SetLayerFlashColor(m_ctx.layer, Owner().GetCurrentColor());
    return true;
}

void AddFeaturesPads(const CHandlerContext& context, pxdb::CAperture* aperture, const CXform& placement,
                     const std::vector<TPt<int>>& locations)
{
    if (!context.step || !context.owner || !aperture)
        return;
    std::vector<TPt<int>> at = locations;
    if (at.empty())
        at.emplace_back(-context.datumX, -context.datumY);
    for (const TPt<int>& p : at) {
        auto* pad = new CPadFeature;
        pad->positive = context.polarity != 2;
        pad->dcode = aperture->GetDCode();
        pad->aperture = aperture;
        pad->net = context.net;
        pad->layer = context.layer;
        pad->location = p;
        pad->placement = placement;
        pad->AddUserProps(context.userProps);
        context.step->features.push_back(pad);
    }
    context.owner->SetLayerFlashColor(context.layer, context.owner->GetCurrentColor());
}

std::unique_ptr<CPadFeature> MakeUserEntryPad(const CHandlerContext& context, pxdb::CAperture* aperture)
{
    if (!aperture)
        return nullptr;
    auto pad = std::make_unique<CPadFeature>();
    pad->positive = false;
    pad->dcode = aperture->GetDCode();
    pad->aperture = aperture;
    pad->net = context.net;
    pad->layer = context.layer;
    return pad;
}

// ---- Slot ------------------------------------------------------------------------------------

namespace {

// The stroke width of a record: its aperture primitive's first size.
int SlotStrokeWidth(const CFeature& f)
{
    const auto* p = f.aperture ? dynamic_cast<const pxdb::CPrimitive*>(f.aperture->GetEntity()) : nullptr;
    return p ? p->GetWidth() : 0;
}

int SlotRound(double v) { return (int)(v >= 0 ? v + 0.5 : v - 0.5); }

}  // namespace

CSlotElementHandler::CSlotElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    m_ctx.inSlot = true;
    m_ctx.plating = PlatingCode(Id(N.a_platingStatus));
    m_ctx.tolPlus = Length(N.a_plusTol);
    m_ctx.tolMinus = Length(N.a_minusTol);
}

bool CSlotElementHandler::OnChildStart()
{
    if (DispatchUserPrimitive(*this))
        return true;
    const STRID e = Owner().CurrentElement();
    if (e == N.e_MaterialCut)
        PushChild<CMaterialCutElementHandler>();
    else if (e == N.e_MaterialLeft)
        PushChild<CMaterialLeftElementHandler>();
    return true;
}

void CSlotElementHandler::AddArc(CArcFeature* arc)
{
    if (!arc || !m_ctx.step)
        return;
    auto* copy = new CArcFeature(*arc);
    copy->net = m_ctx.net;
    copy->layer = m_ctx.layer;
    copy->AddUserProps(m_ctx.userProps);
    m_ctx.step->features.push_back(copy);
    Owner().SetLayerDrawColor(m_ctx.layer, Owner().GetCurrentColor());
}

void CSlotElementHandler::AddLine(CLineFeature* line)
{
    if (!line || !m_ctx.step)
        return;
    // The tool of the slot's size exists from here on, numbered with the holes' tools.
    Owner().GetLineAperture(0, 0, SlotStrokeWidth(*line), m_ctx.tolMinus, m_ctx.tolPlus, true, m_ctx.plating);
    auto* copy = new CLineFeature(*line);
    copy->net = m_ctx.net;
    copy->layer = m_ctx.layer;
    copy->geometry = StringId(m_ctx.geometry);
    copy->slot = true;
    copy->AddUserProps(m_ctx.userProps);
    m_ctx.step->features.push_back(copy);
    Owner().SetLayerDrawColor(m_ctx.layer, Owner().GetCurrentColor());
}

void CSlotElementHandler::AddPolyline(CPolylineFeature* polyline)
{
    if (!polyline || !m_ctx.step)
        return;
    if (polyline->corners.size() == 7) {
        // An obround outline: the slot runs along its longer side, as wide as the shorter.
        int x1 = polyline->corners[0].GetLoc().x, x2 = x1;
        int y1 = polyline->corners[0].GetLoc().y, y2 = y1;
        for (const pxdb::CPolyCrn& c : polyline->corners) {
            x1 = std::min(x1, c.GetLoc().x);
            x2 = std::max(x2, c.GetLoc().x);
            y1 = std::min(y1, c.GetLoc().y);
            y2 = std::max(y2, c.GetLoc().y);
        }
        const long long w = (long long)x2 - x1, h = (long long)y2 - y1;
        const TPt<int> centre((int)(((long long)x1 + x2) / 2), (int)(((long long)y1 + y2) / 2));
        auto* line = new CLineFeature;
        if (h < w) {
            const int s = SlotRound(w / 2.0 - h / 2.0);
            line->start.Set(centre.x - s, centre.y);
            line->end.Set(centre.x + s, centre.y);
        } else {
            const int s = SlotRound(h / 2.0 - w / 2.0);
            line->start.Set(centre.x, centre.y - s);
            line->end.Set(centre.x, centre.y + s);
        }
        const int width = (int)std::min(w, h);
        line->aperture = Owner().GetLineAperture(0, 0, width, m_ctx.tolMinus, m_ctx.tolPlus, true, m_ctx.plating);
        line->dcode = line->aperture ? line->aperture->GetDCode() : 0;
        line->positive = polyline->positive;
        line->net = polyline->net;
        line->layer = polyline->layer;
        line->geometry = StringId(m_ctx.geometry);
        line->slot = true;
        line->AddUserProps(m_ctx.userProps);
        m_ctx.step->features.push_back(line);
    } else {
        auto* copy = new CPolylineFeature(*polyline);
        copy->net = m_ctx.net;
        copy->layer = m_ctx.layer;
        copy->AddUserProps(m_ctx.userProps);
        m_ctx.step->features.push_back(copy);
    }
    Owner().SetLayerDrawColor(m_ctx.layer, Owner().GetCurrentColor());
}

}  // namespace Mivvet
