// Xform, Location, the primitive references and PinRef; the primitive dictionary, the sequence
// numbers and the line contexts the builders share.
#include "libs/ipc2581/Receivers.h"

#include <cmath>
#include <string>

#include "core/Log.h"
#include "libs/ipc2581/MivvetInternal.h"
#include "pxdb/Geometry.h"
#include "pxdb/Layers.h"

namespace Mivvet {

CXformElementHandler::CXformElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    CXform x;
    x.x = Length(N.a_xOffset);
    x.y = Length(N.a_yOffset);
    // Degrees become whole thousandths, cut toward zero: 12.3456 gives 12345. Large values are
    // limited to plus or minus 2147483647 and full turns are not removed here, so users of the
    // rotation must reduce it themselves.
    const double r = std::trunc(Number(N.a_rotation) * 1000.0);
    x.rotation = r >= 2147483647.0 ? 2147483647 : r <= -2147483647.0 ? -2147483647 : (int)r;
    x.mirror = Truth(N.a_mirror);
    x.scale = Number(N.a_scale);
    // The parent receives one complete transform, and a parent that does not take transforms is
    // passed over silently.
    if (auto* t = dynamic_cast<CTransformHandler*>(m_ctx.parent))
        t->SetXform(x);
}

CLocationElementHandler::CLocationElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    // Both coordinates are converted before the call, so the parent sees them as one point.
    if (auto* l = dynamic_cast<CLocationHandler*>(m_ctx.parent))
        l->SetLocation(TPt<int>(Length(N.a_x), Length(N.a_y)));
}

namespace {

// Shared end of both reference handlers: a null aperture, from an id that was not found, or a
// parent that takes no features leaves everything unchanged.
void HandRefTo(CElementHandler* parent, pxdb::CAperture* aperture)
{
    if (!aperture)
        return;
    if (auto* f = dynamic_cast<CFeatureHandler*>(parent))
        f->AddPad(aperture);
}

}  // namespace

CStandardPrimitiveRefElementHandler::CStandardPrimitiveRefElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    HandRefTo(m_ctx.parent, Owner().FindPrimitiveAperture(Id(N.a_id)));
}

CUserPrimitiveRefElementHandler::CUserPrimitiveRefElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    // User primitives are looked up in the same table as standard ones, so the two kinds share one
    // set of ids.
    HandRefTo(m_ctx.parent, Owner().FindPrimitiveAperture(Id(N.a_id)));
}

CPinRefElementHandler::CPinRefElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    if (auto* r = dynamic_cast<CPinRefHandler*>(m_ctx.parent))
        r->AddPinRef(Id(N.a_componentRef), Id(N.a_pin), Id(N.a_title));
}

bool DispatchStandardPrimitive(CElementHandler& parent)
{
    // False tells the caller that no child was pushed and the element is still its own to handle.
    if (parent.Owner().CurrentElement() != N.e_StandardPrimitiveRef)
        return false;
    parent.PushChild<CStandardPrimitiveRefElementHandler>();
    return true;
}

bool DispatchUserPrimitive(CElementHandler& parent)
{
    if (parent.Owner().CurrentElement() != N.e_UserPrimitiveRef)
        return false;
    parent.PushChild<CUserPrimitiveRefElementHandler>();
    return true;
}

// ---- the primitive dictionary ----------------------------------------------------------------

pxdb::CAperture* CSAXContentHandler::FindOrAddPrimitiveAperture(STRID entryId, int kind, pxdb::CNamedEntity* entity)
{
    // A known nonzero id returns its existing aperture and ignores the kind and entity passed in.
    // With id 0 a new aperture is added on every call that brings an entity.
    if (entryId)
        for (const CPadAperture& a : m_padApertures)
            if (a.entryId == entryId)
                return a.aperture;
    if (!entity) {
        TRELIS_LOG_ASSUME();
        return nullptr;
    }
    auto* ap = new pxdb::CAperture(entryId);
    entity->SetName(entryId);
    SetProp(ap, 10, pxdb::VARIABLE::Int(kind));
    SetProp(ap, 242, pxdb::VARIABLE::Object(entity));
    m_padApertures.push_back({entryId, ap});
    return ap;
}

pxdb::CAperture* CSAXContentHandler::FindPrimitiveAperture(STRID entryId) const
{
    for (const CPadAperture& a : m_padApertures)
        if (a.entryId == entryId)
            return a.aperture;
    return nullptr;
}

// Reuses the first aperture whose primitive has the same shape, width and height, including one
// that came from the dictionary. Otherwise it makes a primitive and a numbered aperture for it.
pxdb::CAperture* CSAXContentHandler::FindOrAddPinAperture(int shape, int width, int height)
{
    for (const CPadAperture& a : m_padApertures) {
        // Apertures whose entity is not a primitive give null here and are skipped.
        auto* p = a.aperture ? dynamic_cast<pxdb::CPrimitive*>(a.aperture->GetEntity()) : nullptr;
        if (p && (int)p->GetShape() == shape && p->GetWidth() == width && p->GetHeight() == height)
            return a.aperture;
    }
    auto* prim = new pxdb::CPrimitive(0);
    SetProp(prim, 173, pxdb::VARIABLE::Int(shape));
    SetProp(prim, 202, pxdb::VARIABLE::Int(width < 0 ? 0 : width));
    SetProp(prim, 72, pxdb::VARIABLE::Int(height < 0 ? 0 : height));
    // The number is used twice, in the name and in property 36: a counter at 10 gives "D10" and
    // moves to 11. It stops at the largest int rather than overflow.
    const int number = m_nextAperture;
    if (m_nextAperture < 2147483647)
        ++m_nextAperture;
    const STRID name = StringId("D" + std::to_string(number));
    auto* ap = new pxdb::CAperture(name);
    SetProp(ap, 36, pxdb::VARIABLE::Int(number));
    SetProp(ap, 10, pxdb::VARIABLE::Int(1));
    SetProp(ap, 242, pxdb::VARIABLE::Object(prim));
    m_padApertures.push_back({name, ap});
    return ap;
}

// ---- sequence numbers and line contexts ------------------------------------------------------

void CSAXContentHandler::SetSequenceNumber(pxdb::CNamedEntity* obj)
{
    // The number is stored as text before the counter advances, so the first object gets the
    // counter's starting value.
    SetUserProp(m_domain, obj, StringId("^SequenceNumber"), StringId(std::to_string(m_sequenceCounter)));
    if (m_sequenceCounter < 2147483647)
        ++m_sequenceCounter;
}

// Returns one line context per combination of domain, end, width and height, creating it on first
// use. A null domain is logged and gives null.
pxdb::CLineContext* CSAXContentHandler::FindLineContext(pxdb::CPcbDomain* domain, int end, int width, int height)
{
    for (const CDomainLineContext& c : m_lineContexts)
        if (c.domain == domain && c.end == end && c.width == width && c.height == height)
            return c.lineContext;
    if (!domain) {
        TRELIS_LOG_ASSUME();
        return nullptr;
    }
    auto* lc = new pxdb::CLineContext(domain->GenerateName("Line"));
    SetProp(lc, 202, pxdb::VARIABLE::Int(width < 0 ? 0 : width));
    SetProp(lc, 72, pxdb::VARIABLE::Int(height < 0 ? 0 : height));
    SetProp(lc, 52, pxdb::VARIABLE::Int(end));
    // If the domain refuses the object it is still owned here, so it is deleted and nothing is
    // cached.
    if (!domain->AddObject(lc)) {
        delete lc;
        return nullptr;
    }
    // The key keeps the sizes as requested, not the clamped ones, so asking again for a width of
    // -5 finds this entry. The last field is the context slot that FindContextForLine fills.
    m_lineContexts.push_back({domain, lc, end, width, height, nullptr});
    return lc;
}

pxdb::CContext* CSAXContentHandler::FindContextForLine(pxdb::CPcbDomain* domain, int end, int width, int height)
{
    // This call has to come first: it guarantees that the list holds an entry for the line
    // context, which the loop below then finds by pointer.
    pxdb::CLineContext* lc = FindLineContext(domain, end, width, height);
    if (!lc)
        return nullptr;
    for (CDomainLineContext& c : m_lineContexts) {
        if (c.lineContext != lc)
            continue;
        // The context is created only when first asked for and then stored in the entry, which is
        // why the loop takes a reference. After a failed AddObject the slot stays null, so a later
        // call tries again.
        if (!c.context) {
            auto* ctx = new pxdb::CContext((unsigned)kNoColor, lc, nullptr, nullptr);
            if (!domain->AddObject(ctx)) {
                delete ctx;
                return nullptr;
            }
            c.context = ctx;
        }
        return c.context;
    }
    return nullptr;
}

}  // namespace Mivvet
