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
    // At revision 0 the pin comes from an attribute of the element itself. A later call to
    // AddPinRef overwrites it along with the component and title.
    if (revision == 0)
        m_pin = Id(N.a_pin);
    if (revision > 1)
        m_padstackDefRef = Id(N.a_padstackDefRef);
}

bool CPadElementHandler::OnChildStart()
{
    const STRID e = Owner().CurrentElement();
    // The shape children are tried first, and PinRef is looked at only when none of them took the
    // element. Other children are ignored without failing the read.
    if (!PushPadShapeChild(*this, e) && e == N.e_PinRef)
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
    // Without an aperture there is nothing to flash, so the pad is dropped: neither the parent nor
    // the layer's flash colour is touched, and reading goes on.
    if (!m_aperture)
        return true;
    CPadFeature pad;
    pad.positive = m_ctx.polarity != 2;
    pad.dcode = m_aperture->GetDCode();
    pad.aperture = m_aperture;
    pad.net = m_ctx.net;
    pad.layer = m_ctx.layer;
    // Locations are kept relative to the datum: x 5000 with a datum of 2000 is stored as 3000.
    pad.location.Set(m_location.x - m_ctx.datumX, m_location.y - m_ctx.datumY);
    pad.placement = m_placement;
    pad.compRef = m_compRef;
    pad.pin = m_pin;
    pad.pinTitle = m_title;
    pad.padstackDefRef = m_padstackDefRef;
    // The pad lives on this stack frame, so a parent that keeps it must copy it, as
    // CPadStackElementHandler::AddPad does.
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
    // An empty list still gives one pad, at the origin less the datum. Locations that were passed
    // in are stored as they are; no datum is subtracted from them here.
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
    // Negative whatever the context's polarity. Location and placement keep their defaults.
    pad->positive = false;
    pad->dcode = aperture->GetDCode();
    pad->aperture = aperture;
    pad->net = context.net;
    pad->layer = context.layer;
    return pad;
}

// ---- Slot ------------------------------------------------------------------------------------

CSlotElementHandler::CSlotElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    // The slot's values are put in the context by the constructor, so they are there before
    // OnChildStart pushes a child or a collector is handed m_ctx.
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

void CSlotElementHandler::AddArc(const CArcFeature& arc)
{
    if (!m_ctx.step)
        return;
    // The argument stays the caller's. The copy takes the slot's net and layer, replacing those
    // the arc came with.
    auto* copy = new CArcFeature(arc);
    copy->net = m_ctx.net;
    copy->layer = m_ctx.layer;
    copy->AddUserProps(m_ctx.userProps);
    m_ctx.step->features.push_back(copy);
    Owner().SetLayerDrawColor(m_ctx.layer, Owner().GetCurrentColor());
}

void CSlotElementHandler::AddLine(const CLineFeature& line) { CollectSlotLine(Owner(), m_ctx, line); }

void CSlotElementHandler::AddPolyline(const CPolylineFeature& polyline)
{
    CollectSlotPolyline(Owner(), m_ctx, polyline);
}

}  // namespace Mivvet
