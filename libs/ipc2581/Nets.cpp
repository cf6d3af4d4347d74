// Logical nets, physical nets (groups of net points handed to the domain's host information) and
// the domain's nets that the step's features name.
#include "libs/ipc2581/Nets.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <strings.h>
#include <unordered_map>

#include "core/Log.h"
#include "libs/ipc2581/Handlers.h"
#include "pxdb/Geometry.h"
#include "pxdb/Nets.h"

namespace Mivvet {

// Whole words are compared, so COVERED cannot catch COVERED_PRIMARY and the order of the tests is
// free. A missing word and an unknown one both give 0.
int ExposureCode(STRID word)
{
    if (!word)
        return 0;
    const char* t = StringPtr(word);
    if (std::strcmp(t, "EXPOSED") == 0)
        return 1;
    if (std::strcmp(t, "COVERED_PRIMARY") == 0)
        return 2;
    if (std::strcmp(t, "COVERED_SECONDARY") == 0)
        return 3;
    if (std::strcmp(t, "COVERED") == 0)
        return 4;
    return 0;
}

// ---- LogicalNet ------------------------------------------------------------------------------

CLogicalNetElementHandler::CLogicalNetElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    // Without a step there is no list to take the net; m_net then stays null and AddPinRef drops
    // the pins.
    if (!m_ctx.step) {
        TRELIS_LOG_ASSUME();
        return;
    }
    auto* net = new CLogicalNet;
    net->name = Id(N.a_name);
    net->netClass = Id(N.a_netClass);
    // The net enters the step's list at its start tag. m_net only points at it, so that the pin
    // children that follow can still add to it.
    m_ctx.step->logicalNets.push_back(net);
    m_net = net;
}

bool CLogicalNetElementHandler::OnChildStart()
{
    const STRID e = Owner().CurrentElement();
    // Two element names carry the same pin reference, and one handler reads both.
    if (e == N.e_PinRef || e == N.e_LogicalNetPin)
        PushChild<CPinRefElementHandler>();
    return true;
}

void CLogicalNetElementHandler::AddPinRef(STRID componentRef, STRID pin, STRID title)
{
    if (m_net)
        m_net->pins.push_back({componentRef, pin, title});
}

CPinRefElementHandler::CPinRefElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    // The parent is reached through an interface, so this handler works below any element that
    // implements it. Below another parent the reference is dropped without a report.
    if (auto* r = dynamic_cast<CPinRefHandler*>(m_ctx.parent))
        r->AddPinRef(Id(N.a_componentRef), Id(N.a_pin), Id(N.a_title));
}

// ---- PhyNetGroup, PhyNet, PhyNetPoint --------------------------------------------------------

CPhyNetGroupElementHandler::CPhyNetGroupElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    m_group.name = Id(N.a_name);
    // TRUE counts in any letter case, unlike the END of a net point, which must match exactly.
    m_group.optimised = strcasecmp(Text(N.e_optimized), "TRUE") == 0;
}

bool CPhyNetGroupElementHandler::OnChildStart()
{
    if (Owner().CurrentElement() == N.e_PhyNet)
        PushChild<CPhyNetElementHandler>();
    return true;
}

// Runs when all nets and points of the group are in, so the group is handed over once and whole.
// Without a domain or its host information the group is dropped.
bool CPhyNetGroupElementHandler::OnEnd()
{
    pxdb::CPcbDomain* domain = m_ctx.step ? m_ctx.step->domain : nullptr;
    pxdb::CHostInfo* host = domain ? domain->GetHostInfo() : nullptr;
    if (!host) {
        TRELIS_LOG_ASSUME();
        return true;
    }
    // The points' pad shapes: the domain's own copies of the primitives (one per primitive), so
    // the writer finds them in the design it writes.
    std::map<const pxdb::CDbBase*, pxdb::CDbBase*> copies;
    for (pxdb::CPhyNet& net : m_group.nets)
        for (pxdb::CPhyNetPoint& p : net.points) {
            // A null shape, or one that is no database object, leaves the point without a pad
            // shape; its sizes were set earlier and stay.
            const auto* entity = dynamic_cast<const pxdb::CDbObj*>(p.padShape);
            if (!entity) {
                p.padShape = nullptr;
                continue;
            }
            // Points that share a primitive must share its copy too: 500 points on one pad shape
            // add one object to the domain, not 500.
            auto found = copies.find(entity);
            if (found == copies.end())
                found = copies.emplace(entity, Owner().CopyIntoDomain(domain, entity)).first;
            p.padShape = found->second;
        }
    // The group is moved out, so nothing may read m_group after this.
    host->AddPhyNetGroup(std::move(m_group));
    return true;
}

CPhyNetElementHandler::CPhyNetElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    m_net.name = Id(N.a_name);
    // A net outside a group is logged here but still read; OnEnd then finds no group and drops it.
    if (!dynamic_cast<CPhyNetGroupElementHandler*>(m_ctx.parent))
        TRELIS_LOG_ASSUME();
}

bool CPhyNetElementHandler::OnChildStart()
{
    if (Owner().CurrentElement() == N.e_PhyNetPoint)
        PushChild<CPhyNetPointElementHandler>();
    return true;
}

bool CPhyNetElementHandler::OnEnd()
{
    // Points are added as their own elements end, so the net is passed up only now, when it is
    // complete.
    if (auto* group = dynamic_cast<CPhyNetGroupElementHandler*>(m_ctx.parent))
        group->Group().nets.push_back(std::move(m_net));
    return true;
}

CPhyNetPointElementHandler::CPhyNetPointElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    pxdb::CPhyNetPoint& p = m_point;
    // These are still the file's own coordinates. The placement is applied in OnEnd, once the
    // children have been read.
    p.x = Length(N.a_x);
    p.y = Length(N.a_y);
    p.layerRef = Id(N.a_layerRef);
    p.secondaryLayerRef = Id(N.a_secondaryLayerRef);
    p.endNode = std::strcmp(Text(N.a_netNode), "END") == 0;
    p.exposure = ExposureCode(Id(N.a_exposure));
    p.layerIndexText = Id(N.a_layerIndex);
    p.comment = Id(N.a_comment);
    p.via = Truth(N.a_via);
    p.fiducial = Truth(N.a_fiducial);
    p.test = Truth(N.a_test);
    p.staggerX = Length(N.a_staggerX);
    p.staggerY = Length(N.a_staggerY);
    p.staggerRadius = Length(N.a_staggerRadius);
    if (!dynamic_cast<CPhyNetElementHandler*>(m_ctx.parent))
        TRELIS_LOG_ASSUME();
}

bool CPhyNetPointElementHandler::OnChildStart()
{
    if (Owner().CurrentElement() == N.e_Xform) {
        PushChild<CXformElementHandler>();
        return true;
    }
    // The user primitives are tried only when the element is no standard primitive.
    if (!DispatchStandardPrimitive(*this))
        DispatchUserPrimitive(*this);
    return true;
}

// With several pad shapes in one point, the last one sets both the shape and the size.
void CPhyNetPointElementHandler::AddPad(pxdb::CAperture* aperture)
{
    if (!aperture)
        return;
    m_aperture = aperture;
    SetPhyNetPointAperture(m_point, aperture);
}

bool CPhyNetPointElementHandler::OnEnd()
{
    // The point is stored by copy, so it must be transformed before it is added. Doing it at the
    // end also lets the Xform stand before or after the pad shape.
    TransformPhyNetPoint(m_point, m_placement);
    if (auto* net = dynamic_cast<CPhyNetElementHandler*>(m_ctx.parent))
        net->Net().points.push_back(m_point);
    return true;
}

// Takes the size from the first source that fits: the digits in an NLC name, then the width and
// height of a primitive, then the extents of any other entity. A null aperture clears the shape
// and leaves the sizes as they are.
void SetPhyNetPointAperture(pxdb::CPhyNetPoint& point, pxdb::CAperture* aperture)
{
    pxdb::CNamedEntity* g = aperture ? aperture->GetEntity() : nullptr;
    // Kept until the group ends, when the domain's copy replaces it.
    point.padShape = g;
    if (!g)
        return;
    const char* name = g->GetName() ? StringPtr(g->GetName()) : "";
    for (const char* prefix : {"NLCTOP", "NLCINNER", "NLCBOTTOM", "NLCBOTH"}) {
        if (std::strncmp(name, prefix, std::strlen(prefix)) != 0)
            continue;
        // The name counts tenths of a mil from its first digit on.
        const char* digits = name;
        // Skips the rest of the prefix and anything else before the number. A name without digits
        // ends at its terminator, which atof reads as 0.
        while (*digits && (*digits < '0' || *digits > '9'))
            ++digits;
        const double tenths = std::atof(digits);
        // There are 2540 database units to a mil: NLCTOP125 means 12.5 mil, which gives 31750.
        const double size = tenths / 10.0 * 2540.0;
        const double rounded = size >= 0 ? std::floor(size + 0.5) : std::ceil(size - 0.5);
        // Limited before the cast, because casting a double beyond the int range is undefined.
        const int s = rounded >= 2147483647.0 ? 2147483647 : rounded <= -2147483647.0 ? -2147483647 : (int)rounded;
        point.x2 = point.y2 = s;
        return;
    }
    if (auto* p = dynamic_cast<pxdb::CPrimitive*>(g)) {
        point.x2 = p->GetWidth();
        // A circle gives its diameter in x2 alone and leaves y2 at 0.
        point.y2 = p->GetShape() == pxdb::CPrimitive::PS_CIRCLE ? 0 : p->GetHeight();
        return;
    }
    TRct<int> e;
    g->GetExtents(e);
    // Subtracted as long long: extents from -2000000000 to 2000000000 are 4000000000 wide, which
    // is then limited to the largest int.
    point.x2 = (int)std::min((long long)e.x2 - e.x1, 2147483647LL);
    point.y2 = (int)std::min((long long)e.y2 - e.y1, 2147483647LL);
}

// Changes the point in place, so it may run only once for each point, and only after the aperture
// has set the sizes.
void TransformPhyNetPoint(pxdb::CPhyNetPoint& point, const CXform& placement)
{
    // Angles count thousandths of a degree, so 450000 becomes 90000.
    const CTransform t(placement.x, placement.y, placement.rotation % 360000, placement.mirror);
    const TPt<int> at = t.Apply(TPt<int>(point.x, point.y));
    const TPt<int> stagger = t.Apply(TPt<int>(point.staggerX, point.staggerY));
    point.x = at.x;
    point.y = at.y;
    point.staggerX = stagger.x;
    point.staggerY = stagger.y;
    // A size turns with the point but is not moved, and stays a size.
    const CTransform turn(0, 0, placement.rotation % 360000, placement.mirror);
    // A quarter turn swaps the two sizes and may make one negative: 300 by 100 becomes 100 by 300
    // once the signs are removed below.
    const TPt<int> size = turn.Apply(TPt<int>(point.x2, point.y2));
    // The smallest int has no positive counterpart, and negating it would overflow, so it becomes
    // the largest int.
    point.x2 = size.x < 0 ? (size.x == -2147483647 - 1 ? 2147483647 : -size.x) : size.x;
    point.y2 = size.y < 0 ? (size.y == -2147483647 - 1 ? 2147483647 : -size.y) : size.y;
}

}  // namespace Mivvet
