// The step build's footprints (from packages) and components (placing them).
#include <map>
#include <memory>
#include <string>
#include <strings.h>

#include "core/Log.h"
#include "libs/ipc2581/Geometry.h"
#include "libs/ipc2581/Handlers.h"
#include "libs/ipc2581/MivvetInternal.h"
#include "pxdb/Geometry.h"
#include "pxdb/Layers.h"
#include "pxdb/Parts.h"

namespace Mivvet {
namespace {

bool FootprintSet(pxdb::CDbBase* obj, pxdb::PropId id, pxdb::VARIABLE v)
{
    // A property that is refused is logged and the build goes on; the callers here do not look at
    // the result.
    if (!obj || !obj->Do(pxdb::DoAction::Set, id, v)) {
        TRELIS_LOG_ASSUME();
        return false;
    }
    return true;
}

// Takes long long so that the sum of two int angles cannot overflow before it is wrapped. The sign
// is kept: 450000 gives 90000, but -90000 stays -90000.
int FootprintAngle(long long a) { return (int)(a % 360000); }

// The placement an object has of its own (a primitive keeps its rotation apart).
void OwnPlacement(const pxdb::CNamedEntity* obj, TPt<int>& at, int& rotation, bool& mirror)
{
    // An object of neither kind keeps this neutral placement. The primitive is tested last so that
    // its own angle replaces one read from its location.
    at = TPt<int>(0, 0);
    rotation = 0;
    mirror = false;
    if (const auto* p = dynamic_cast<const pxdb::CPlaceable*>(obj)) {
        at = p->GetLoc().GetOrigin();
        rotation = p->GetLoc().GetAngle();
        mirror = p->GetLoc().IsMirrored();
    }
    if (const auto* prim = dynamic_cast<const pxdb::CPrimitive*>(obj))
        rotation = prim->GetAngle();
}

}  // namespace

// A polygon of the path's corners in the domain, stroked by the path's line.
static pxdb::CPolygon* FootprintPolygon(CSAXContentHandler& h, pxdb::CPcbDomain* domain, const CPackagePath& path,
                                        STRID name)
{
    // The polygon joins the domain before it gets properties and corners. One the domain refuses
    // still belongs to this function, so it is deleted and the caller gets null.
    auto* poly = new pxdb::CPolygon(name);
    if (!domain->AddObject(poly)) {
        delete poly;
        return nullptr;
    }
    // Property 105 takes a layer number; -1 stays unless the caller sets another, as is done for
    // the outline.
    SetProp(poly, 105, pxdb::VARIABLE::Int(-1));
    if (pxdb::CContext* ctx = h.FindContextForLine(domain, path.end, path.width, path.height))
        SetProp(poly, 213, pxdb::VARIABLE::Object(ctx));
    // Property 84 tells whether the path ends where it began. A single corner would equal itself
    // and count as closed, hence the minimum of two.
    if (path.corners.size() >= 2) {
        const pxdb::CPolyCrn& a = path.corners.front();
        const pxdb::CPolyCrn& b = path.corners.back();
        SetProp(poly, 84, pxdb::VARIABLE::Bool(a.GetLoc() == b.GetLoc()));
    }
    // The path keeps its own corners and the domain gets copies. A refused corner is left out and
    // the rest are still added.
    for (const pxdb::CPolyCrn& c : path.corners) {
        auto* k = new pxdb::CPolyCrn(c);
        if (!domain->AddObject(k)) {
            delete k;
            continue;
        }
        poly->AddCorner(k);
    }
    return poly;
}

// What draws a marking in the domain: a copy of its aperture (with its own entity), or its path.
static pxdb::CDbBase* MarkingObject(CSAXContentHandler& h, pxdb::CPcbDomain* domain, const CPackageMarkingRecord& m)
{
    // A path takes precedence over an aperture. With neither the result is null, and
    // CreateFootprint still passes the marking on with its usage and location.
    if (m.hasPath)
        return FootprintPolygon(h, domain, m.path, 0);
    if (!m.aperture)
        return nullptr;
    pxdb::CNamedEntity* entity = m.aperture->GetEntity();
    // The entity is copied into the domain first, so that the new aperture refers to a graphic of
    // its own domain and not to the one the package's aperture holds.
    pxdb::CDbBase* copy = entity ? h.CopyIntoDomain(domain, entity) : nullptr;
    auto* ap = new pxdb::CAperture(m.aperture->GetName());
    if (!domain->AddObject(ap)) {
        delete ap;
        return nullptr;
    }
    pxdb::VARIABLE type = pxdb::VARIABLE::Int((int)m.aperture->GetType());
    ap->Do(pxdb::DoAction::Set, pxdb::PropId::Type, type);
    if (m.aperture->GetDCode() > 0)
        SetProp(ap, 36, pxdb::VARIABLE::Int(m.aperture->GetDCode()));
    if (copy)
        SetProp(ap, 242, pxdb::VARIABLE::Object(copy));
    return ap;
}

pxdb::CFootprint* CSAXContentHandler::CreateFootprint(const CPackageFeature& package, int layer)
{
    // The footprint is returned without being added to the domain, although its pins and polygons
    // already are. The caller must add it, or delete it if the domain refuses.
    pxdb::CPcbDomain* domain = m_domain;
    if (!domain) {
        TRELIS_LOG_ASSUME();
        return nullptr;
    }
    auto* fp = new pxdb::CFootprint(StringId(package.name));
    // Code 0 stands for an orientation that is missing or not known, and the property is then left
    // unset.
    if (const int code =
            PinOneOrientationCode(package.pinOneOrientation ? StringPtr(package.pinOneOrientation) : nullptr))
        FootprintSet(fp, pxdb::PropId::PinOneOrientation, pxdb::VARIABLE::Int(code));
    FootprintSet(fp, pxdb::PropId::PinOneName, pxdb::VARIABLE::Str(StringId(package.pinOne)));
    FootprintSet(fp, pxdb::PropId::InsertionX, pxdb::VARIABLE::Int(package.pickupX));
    FootprintSet(fp, pxdb::PropId::InsertionY, pxdb::VARIABLE::Int(package.pickupY));
    FootprintSet(fp, pxdb::PropId::Height, pxdb::VARIABLE::Int(package.height < 0 ? 0 : package.height));
    FootprintSet(fp, pxdb::PropId::Comment, pxdb::VARIABLE::Str(package.comment));

    // The outline, stroked with a 1-mil line.
    if (!package.outline.corners.empty()) {
        CPackagePath path;
        path.corners = package.outline.corners;
        path.end = 1;
        path.width = path.height = 2540;
        // Package "SO8" gets an outline named "SO8_Outline".
        if (pxdb::CPolygon* poly = FootprintPolygon(*this, domain, path, StringId(package.name + "_Outline"))) {
            StampSequence(poly);
            SetProp(poly, 105, pxdb::VARIABLE::Int(layer));
            FootprintSet(fp, pxdb::PropId::Shapes, pxdb::VARIABLE::Object(poly));
        }
    }

    // A pin with a pad stack of one pad, placed by `placement` and the pad's own placement.
    auto addPin = [&](STRID pinName, pxdb::CNamedEntity* pad, const CXform& placement, const TPt<int>& origin,
                      int mount, STRID title, STRID padstackDefRef) {
        auto* pin = new pxdb::CFootprintPin(pinName);
        auto* stack = new pxdb::CPadStack(pinName);
        if (!domain->AddObject(pin)) {
            delete pin;
            delete stack;
            return;
        }
        // The domain holds the pin by now, so only the stack is deleted when it is refused.
        if (!domain->AddObject(stack)) {
            delete stack;
            return;
        }
        SetProp(pad, 105, pxdb::VARIABLE::Int(layer));
        StampSequence(pad);
        stack->AddChild(pad);
        FootprintSet(pin, pxdb::PropId::PadStack, pxdb::VARIABLE::Object(stack));
        if (title)
            pin->SetTitle(title);
        if (padstackDefRef)
            pin->SetPadstackDefRef(padstackDefRef);
        // Offsets and angles of the two placements are added and the mirrors cancel in pairs:
        // 270000 with a pad turned by 180000 gives 90000, and two mirrored placements give an
        // unmirrored pin. The sums are taken in long long first.
        TPt<int> own;
        int ownRotation = 0;
        bool ownMirror = false;
        OwnPlacement(pad, own, ownRotation, ownMirror);
        pin->GetLoc() =
            CTransform((int)((long long)placement.x + own.x), (int)((long long)placement.y + own.y),
                       FootprintAngle((long long)placement.rotation + ownRotation), placement.mirror != ownMirror);
        // The pad's location is not part of the transform above; it is kept apart as the pin's
        // origin.
        pin->SetOrg(origin);
        pin->SetMountType((pxdb::CFootprintPin::PinMountType)mount);
        FootprintSet(fp, pxdb::PropId::FootprintPins, pxdb::VARIABLE::Object(pin));
    };

    // When the package has pads, they make the footprint's pins, and its own pin list serves just
    // to look up mount types. The pin list makes the footprint's pins only when there are no pads.
    if (!package.pads.empty()) {
        for (const auto& pad : package.pads) {
            pxdb::CNamedEntity* entity = pad->aperture ? pad->aperture->GetEntity() : nullptr;
            pxdb::CNamedEntity* object = nullptr;
            if (entity) {
                // Pads may share one aperture, so each gets its own copy of the entity; the stack,
                // layer and sequence set in addPin then concern that pad alone. The copy's user
                // properties are cleared.
                object = dynamic_cast<pxdb::CNamedEntity*>(CopyIntoDomain(domain, entity));
                if (object)
                    object->SetUserPropList(nullptr);
            }
            // A pad without a usable entity gets a primitive of shape 0, so that its pin still
            // exists in the footprint.
            if (!object) {
                auto* prim = new pxdb::CPrimitive(pad->pin);
                SetPrimitiveShape(prim, 0);
                if (!domain->AddObject(prim)) {
                    delete prim;
                    continue;
                }
                object = prim;
            }
            int mount = pxdb::CFootprintPin::PM_UNKNOWN;
            const std::string pinName = pad->pin ? StringPtr(pad->pin) : "";
            // Pins are matched by display name, case included. If two share the name the last one
            // decides, and without a match the type stays unknown.
            for (const auto& pin : package.pins)
                if (pin->DisplayName() == pinName)
                    mount = PinMountCode(pin->type.c_str());
            addPin(pad->pin, object, pad->placement, pad->location, mount, pad->pinTitle, pad->padstackDefRef);
        }
    } else {
        for (const auto& pin : package.pins) {
            const STRID name = StringId(pin->DisplayName());
            auto* prim = new pxdb::CPrimitive(name);
            if (!domain->AddObject(prim)) {
                delete prim;
                continue;
            }
            SetPrimitiveShape(prim, 0);
            if (pxdb::CNamedEntity* entity = pin->aperture ? pin->aperture->GetEntity() : nullptr) {
                TRct<int> e;
                entity->GetExtents(e);
                // The shorter side of the extents serves for both sizes: 6000 by 4000 gives 4000
                // twice. The difference is taken in long long because it can exceed an int, and
                // inverted extents, which give a negative size, end as 0. Without an entity
                // neither size is set.
                const long long size = std::min((long long)e.x2 - e.x1, (long long)e.y2 - e.y1);
                const int s = size < 0 ? 0 : size > 2147483647LL ? 2147483647 : (int)size;
                SetProp(prim, 202, pxdb::VARIABLE::Int(s));
                SetProp(prim, 72, pxdb::VARIABLE::Int(s));
            }
            prim->SetPositive(true);
            addPin(name, prim, pin->placement, pin->location, PinMountCode(pin->type.c_str()), 0, 0);
        }
    }

    for (const CPackagePath& p : package.assemblyPaths)
        if (pxdb::CPolygon* poly = FootprintPolygon(*this, domain, p, 0))
            FootprintSet(fp, pxdb::PropId::AssemblyPolygons, pxdb::VARIABLE::Object(poly));
    for (const CPackageMarkingRecord& m : package.assemblyMarkings)
        fp->AddAssemblyMarking({m.usage, MarkingObject(*this, domain, m), m.location, m.placement});
    for (const CPackagePath& p : package.silkPaths)
        if (pxdb::CPolygon* poly = FootprintPolygon(*this, domain, p, 0))
            FootprintSet(fp, pxdb::PropId::SilkPolygons, pxdb::VARIABLE::Object(poly));
    for (const CPackageMarkingRecord& m : package.silkMarkings)
        fp->AddSilkMarking({m.usage, MarkingObject(*this, domain, m), m.location, m.placement});
    return fp;
}

pxdb::CComp* CSAXContentHandler::CreateComp(const CComponentFeature& c)
{
    pxdb::CPcbDomain* domain = m_domain;
    // The component comes back outside the domain. CreateComponents adds it once the footprint is
    // set, or deletes it if it is refused.
    const STRID refDes = StringId(c.refDes);
    auto* comp = new pxdb::CComp(refDes);
    FootprintSet(comp, pxdb::PropId::RefDes, pxdb::VARIABLE::Str(refDes));
    comp->GetLoc() = CTransform(c.location, FootprintAngle(c.placement.rotation), c.placement.mirror);
    FootprintSet(comp, pxdb::PropId::Weight, pxdb::VARIABLE::Int(c.weight < 0 ? 0 : c.weight));
    FootprintSet(comp, pxdb::PropId::PartHeight, pxdb::VARIABLE::Int(c.height < 0 ? 0 : c.height));
    FootprintSet(comp, pxdb::PropId::Standoff, pxdb::VARIABLE::Int(c.standoff));
    FootprintSet(comp, pxdb::PropId::PartName, pxdb::VARIABLE::Str(StringId(c.part)));
    // The comparison is exact, so "smt" falls to 7 like other texts. CreateComponents may still
    // replace the value with 1 after looking at the package's pins.
    const int mount = c.mountType == "SMT" ? 1 : c.mountType == "THMT" ? 2 : 7;
    FootprintSet(comp, pxdb::PropId::MountType, pxdb::VARIABLE::Int(mount));
    if (const TList<pxdb::CUserProp>* props = c.GetUserProps())
        for (const pxdb::CUserProp& p : *props)
            SetUserProp(domain, comp, p.GetName(), p.GetValue());

    const COffspringLayer* record = FindLayerRecord(StringId(c.layerRef));
    if (record && domain) {
        // Functions 32 and 33 settle the surface by themselves. For other layers side 2 means the
        // bottom, and whatever else is there counts as the top.
        int surface;
        if (record->function == 32)
            surface = pxdb::SURF_BOTTOM;
        else if (record->function == 33)
            surface = pxdb::SURF_TOP;
        else
            surface = record->side == 2 ? pxdb::SURF_BOTTOM : pxdb::SURF_TOP;
        int number = -1;
        // A part on a conductor layer (an embedded or flex part) stays on that layer.
        const int own = domain->FindLayerIdx(record->name);
        auto* ownLayer = dynamic_cast<pxdb::CSingleLayer*>(own > 0 ? domain->GetLayer(own) : nullptr);
        if (ownLayer && ownLayer->GetLayerUse() == pxdb::LU_MIXED)
            number = own;
        else if (pxdb::CLayer* l = domain->GetLayer(pxdb::LU_MIXED, surface))
            number = l->GetLayerNumber();
        else
            number = domain->FindLayerIdx(record->name);
        // Without a layer number above 0 the property is not set at all.
        if (number > 0)
            SetProp(comp, 105, pxdb::VARIABLE::Int(number));
    }
    return comp;
}

void CSAXContentHandler::CreateComponents(COffspringStep* step)
{
    pxdb::CPcbDomain* domain = m_domain;
    if (!step || !domain)
        return;
    // Footprints are built before the components, which look them up by package name. The map
    // borrows the package records, so the step must keep them until the loop below is done.
    std::map<STRID, std::pair<pxdb::CFootprint*, const CPackageFeature*>> byName;
    for (CFeature* f : step->packageFeatures) {
        auto* package = dynamic_cast<CPackageFeature*>(f);
        if (!package)
            continue;
        pxdb::CFootprint* fp = CreateFootprint(*package, -1);
        if (!fp)
            continue;
        if (!domain->AddObject(fp)) {
            delete fp;
            continue;
        }
        // When two packages share a name, the later footprint replaces the earlier one in the map,
        // though both remain in the domain.
        byName[StringId(package->name)] = {fp, package};
    }
    std::vector<CFeature*> components;
    // The list is emptied before its records are taken over, so the step is not left with pointers
    // to freed records, and a second call finds no components to build.
    components.swap(step->componentFeatures);
    for (CFeature* f : components) {
        // Owns the record for this pass, so that the early exits below free it as well.
        std::unique_ptr<CFeature> owned(f);
        auto* c = dynamic_cast<CComponentFeature*>(f);
        if (!c)
            continue;
        auto found = byName.find(StringId(c->packageRef));
        // A component naming a package that has no footprint is not built.
        if (found == byName.end())
            continue;
        pxdb::CComp* comp = CreateComp(*c);
        if (!comp) {
            TRELIS_LOG_ASSUME();
            continue;
        }
        const CPackageFeature& package = *found->second.second;
        // One surface pin is enough, in upper or lower case: a part given as "THMT" changes from 2
        // to 1 here.
        for (const auto& pin : package.pins)
            if (strcasecmp(pin->type.c_str(), "SURFACE") == 0) {
                FootprintSet(comp, pxdb::PropId::MountType, pxdb::VARIABLE::Int(1));
                break;
            }
        // A height of 0 counts as not given, and the package's height is used, or 0 if that is
        // negative. A negative height of the component is not replaced; CreateComp has already
        // made it 0.
        if (c->height == 0)
            FootprintSet(comp, pxdb::PropId::PartHeight, pxdb::VARIABLE::Int(package.height < 0 ? 0 : package.height));
        FootprintSet(comp, pxdb::PropId::Footprint, pxdb::VARIABLE::Object(found->second.first));
        if (!domain->AddObject(comp))
            delete comp;
    }
}

}  // namespace Mivvet
