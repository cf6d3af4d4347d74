// Packages with their pickup point, land pattern, drawings, markings and pins; components.
#include "libs/ipc2581/Packages.h"

#include <cstring>
#include <string>
#include <strings.h>

#include "core/Log.h"
#include "core/Session.h"
#include "libs/ipc2581/Geometry.h"
#include "libs/ipc2581/Handlers.h"
#include "libs/ipc2581/MivvetInternal.h"
#include "pxdb/Geometry.h"
#include "pxdb/Parts.h"

namespace Mivvet {

// Pads and pins are held by unique_ptr, so each must be cloned by hand and the copy gets its own.
// Since the copy is written out, a member added to the class has to be added here as well, or
// copies lose it.
CPackageFeature::CPackageFeature(const CPackageFeature& o)
    : CFeature(o), name(o.name), type(o.type), pinOne(o.pinOne), pinOneOrientation(o.pinOneOrientation),
      comment(o.comment), pickupX(o.pickupX), pickupY(o.pickupY), height(o.height), outline(o.outline),
      assemblyPaths(o.assemblyPaths), assemblyMarkings(o.assemblyMarkings), silkPaths(o.silkPaths),
      silkMarkings(o.silkMarkings)
{
    for (const auto& p : o.pads)
        pads.push_back(std::make_unique<CPadFeature>(*p));
    for (const auto& p : o.pins)
        pins.push_back(std::make_unique<CPinFeature>(*p));
}

// The code is the word's place in the table counted from 1: LOWER_LEFT is 1, CENTER 6, OTHER 12.
// The order of the table is therefore part of the result, and the loop bound must follow its
// length. A null or unknown word gives 0.
int PinOneOrientationCode(const char* word)
{
    static const char* const words[] = {"LOWER_LEFT",   "LEFT",         "LEFT_CENTER",  "UPPER_LEFT",
                                        "LOWER_CENTER", "CENTER",       "UPPER_CENTER", "LOWER_RIGHT",
                                        "RIGHT",        "RIGHT_CENTER", "UPPER_RIGHT",  "OTHER"};
    if (!word)
        return 0;
    for (int i = 0; i < 12; ++i)
        if (std::strcmp(word, words[i]) == 0)
            return i + 1;
    return 0;
}

int PinMountCode(const char* word)
{
    // The database's mount types: 1 surface, 2 through hole, 3 press fit (a blind pin is not
    // surface-mounted either).
    if (!word)
        return pxdb::CFootprintPin::PM_UNKNOWN;
    if (std::strcmp(word, "THRU") == 0)
        return pxdb::CFootprintPin::PM_THROUGH_HOLE;
    if (std::strcmp(word, "BLIND") == 0)
        return pxdb::CFootprintPin::PM_PRESS_FIT;
    if (std::strcmp(word, "SURFACE") == 0)
        return pxdb::CFootprintPin::PM_SMT;
    return pxdb::CFootprintPin::PM_UNKNOWN;
}

// Counts from 1 in table order, as PinOneOrientationCode does: REFDES is 1 and PIN_ONE is 6. 0
// stands for both a missing and an unknown word.
int MarkingUsageCode(STRID word)
{
    const char* const words[] = {"REFDES", "PARTNAME", "TARGET", "POLARITY_MARKING", "ATTRIBUTE_GRAPHICS", "PIN_ONE"};
    if (!word)
        return 0;
    const char* text = StringPtr(word);
    for (int i = 0; i < 6; ++i)
        if (std::strcmp(text, words[i]) == 0)
            return i + 1;
    return 0;
}

namespace {

// A path of a drawing: the stroke of its aperture's primitive (a round end for shape 2).
CPackagePath PackagePathOf(const CPolylineFeature& polyline)
{
    CPackagePath path;
    path.corners = polyline.corners;
    // An aperture may hold an entity that is no primitive; the path then keeps its default stroke,
    // as it does without an aperture.
    const auto* p = polyline.aperture ? dynamic_cast<const pxdb::CPrimitive*>(polyline.aperture->GetEntity()) : nullptr;
    if (p) {
        // Only a rectangle gives end 2; every other shape counts as round.
        path.end = p->GetShape() == pxdb::CPrimitive::PS_RECTANGLE ? 2 : 1;
        path.width = p->GetWidth();
        path.height = p->GetHeight();
    }
    // Without an aperture the path is drawn with a 1-mil line.
    return path;
}

// Returned by reference, so the caller can both test and set it. The flag lives in the session's
// domain tier and not in the handler, so a new handler does not by itself repeat the message.
bool& PinOutlineReported()
{
    static CSessionValue<bool> v(SessionTier::Domain, "mivvet.pinOutlineReported", false);
    return *v;
}

}  // namespace

void CSAXContentHandler::ReportDeprecatedPinOutline()
{
    if (PinOutlineReported())
        return;
    PinOutlineReported() = true;
    if (m_domain)
        m_domain->AddLogEntry(StringId("Deprecated 'Outline' found in Pin definition of one or more Packages."));
}

// ---- Package ---------------------------------------------------------------------------------

CPackageElementHandler::CPackageElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    // Owned by this handler until OnEnd gives it to the step. A package whose end is never reached
    // is freed by the destructor.
    m_package = new CPackageFeature;
    m_package->name = Text(N.a_name);
    m_package->type = Text(N.a_type);
    m_package->pinOne = Text(N.a_pinOne);
    // The pin-one orientation and the comment are read only above revision 1; for older files the
    // record keeps its defaults.
    if (Owner().GetRevision() > 1) {
        m_package->pinOneOrientation = Id(N.a_pinOneOrientation);
        if (Has(N.a_comment))
            m_package->comment = Id(N.a_comment);
    }
    m_package->height = Length(N.a_height);
}

CPackageElementHandler::~CPackageElementHandler() { delete m_package; }

// The outline comes back through AddPolyline, while the handlers pushed here write into the record
// they reach through their parent. The record must therefore exist from the constructor until
// OnEnd.
bool CPackageElementHandler::OnChildStart()
{
    const STRID e = Owner().CurrentElement();
    if (e == N.p_Outline)
        DispatchUserPrimitive(*this);
    else if (e == N.e_PickupPoint)
        PushChild<CPickupPointElementHandler>();
    else if (e == N.e_LandPattern)
        PushChild<CLandPatternElementHandler>();
    else if (e == N.e_SilkScreen || e == N.e_AssemblyDrawing)
        PushChild<CPackageDrawingElementHandler>();
    else if (e == N.e_Pin)
        PushChild<CPinElementHandler>();
    return true;
}

// A second outline replaces the first.
void CPackageElementHandler::AddPolyline(const CPolylineFeature& polyline)
{
    if (m_package)
        m_package->outline = polyline;
}

bool CPackageElementHandler::OnEnd()
{
    if (!m_ctx.step) {
        TRELIS_LOG_ASSUME();
        return true;
    }
    m_ctx.step->packageFeatures.push_back(m_package);
    // Clearing the pointer marks the change of owner; otherwise the destructor would delete a
    // package that the step still lists.
    m_package = nullptr;
    return true;
}

CPickupPointElementHandler::CPickupPointElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    auto* package = dynamic_cast<CPackageElementHandler*>(m_ctx.parent);
    if (!package || !package->GetRecord()) {
        TRELIS_LOG_ASSUME();
        return;
    }
    package->GetRecord()->pickupX = Length(N.a_x);
    package->GetRecord()->pickupY = Length(N.a_y);
}

bool CLandPatternElementHandler::OnChildStart()
{
    if (Owner().CurrentElement() == N.e_Pad)
        PushChild<CPadElementHandler>();
    return true;
}

// Called by the pad element below this one. The finished pad goes into the package's record and
// not into the step's features, from where it is drawn once for each component that is placed.
void CLandPatternElementHandler::AddPad(CPadFeature* pad)
{
    auto* package = dynamic_cast<CPackageElementHandler*>(m_ctx.parent);
    if (!pad || !package || !package->GetRecord()) {
        TRELIS_LOG_ASSUME();
        return;
    }
    // A copy, because the location is changed next. Adding the datum undoes its earlier
    // subtraction: a pad at 100 with a datum of 40 arrives as 60 and is set back to 100.
    auto copy = std::make_unique<CPadFeature>(*pad);
    // Land-pattern pads stay in package coordinates.
    copy->location.Set(pad->location.x + m_ctx.datumX, pad->location.y + m_ctx.datumY);
    package->GetRecord()->pads.push_back(std::move(copy));
}

// ---- SilkScreen, AssemblyDrawing and Marking -------------------------------------------------

CPackageDrawingElementHandler::CPackageDrawingElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    // SilkScreen and AssemblyDrawing have the same content, so one handler reads both and this
    // flag picks the target lists in OnEnd.
    m_silkscreen = m_ctx.element == N.e_SilkScreen;
}

bool CPackageDrawingElementHandler::OnChildStart()
{
    const STRID e = Owner().CurrentElement();
    if (e == N.p_Outline)
        DispatchUserPrimitive(*this);
    else if (e == N.e_Marking)
        PushChild<CPackageMarkingElementHandler>();
    return true;
}

// Lines and arcs are turned into polylines and also end up here, so the stroke is worked out in
// one place. A polyline without corners draws nothing and is dropped.
void CPackageDrawingElementHandler::AddPolyline(const CPolylineFeature& polyline)
{
    if (!polyline.corners.empty())
        m_paths.push_back(PackagePathOf(polyline));
}

void CPackageDrawingElementHandler::AddArc(const CArcFeature& arc) { AddPolyline(PolylineOfArc(arc)); }

void CPackageDrawingElementHandler::AddLine(const CLineFeature& line) { AddPolyline(PolylineOfLine(line)); }

bool CPackageDrawingElementHandler::OnEnd()
{
    auto* package = dynamic_cast<CPackageElementHandler*>(m_ctx.parent);
    if (!package || !package->GetRecord()) {
        TRELIS_LOG_ASSUME();
        return true;
    }
    // The lists are assigned, not appended: of two SilkScreen elements in one package, the last
    // one stands.
    CPackageFeature& p = *package->GetRecord();
    (m_silkscreen ? p.silkPaths : p.assemblyPaths) = m_paths;
    (m_silkscreen ? p.silkMarkings : p.assemblyMarkings) = m_markings;
    return true;
}

CPackageMarkingElementHandler::CPackageMarkingElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    // m_marking is the pattern that each drawn record starts from, so the usage has to be set
    // before the first shape arrives.
    m_marking.usage = MarkingUsageCode(Id(N.a_markingUsage));
}

bool CPackageMarkingElementHandler::OnChildStart()
{
    const STRID e = Owner().CurrentElement();
    if (e == N.e_Location)
        PushChild<CLocationElementHandler>();
    else if (e == N.e_Xform)
        PushChild<CXformElementHandler>();
    else if (!DispatchStandardPrimitive(*this))
        DispatchUserPrimitive(*this);
    return true;
}

// One Marking element may hold several shapes, and each gets its own record: a marking of two
// lines and a pad makes three. The caller must fill the record before it asks for the next one.
CPackageMarkingRecord& CPackageMarkingElementHandler::NextDrawn()
{
    m_drawn.push_back(m_marking);
    return m_drawn.back();
}

void CPackageMarkingElementHandler::AddPad(pxdb::CAperture* aperture)
{
    if (!aperture) {
        TRELIS_LOG_ASSUME();
        return;
    }
    CPackageMarkingRecord& m = NextDrawn();
    // A record draws either an aperture or a path. hasPath tells which, so both fields are set
    // together here and in the path variants.
    m.aperture = aperture;
    m.hasPath = false;
}

void CPackageMarkingElementHandler::AddPolyline(const CPolylineFeature& polyline)
{
    if (polyline.corners.empty())
        return;
    CPackageMarkingRecord& m = NextDrawn();
    m.path = PackagePathOf(polyline);
    m.hasPath = true;
    m.aperture = nullptr;
}

void CPackageMarkingElementHandler::AddArc(const CArcFeature& arc) { AddPolyline(PolylineOfArc(arc)); }

void CPackageMarkingElementHandler::AddLine(const CLineFeature& line) { AddPolyline(PolylineOfLine(line)); }

void CPackageMarkingElementHandler::AddContour(const CContourFeature& contour)
{
    // A filled marking: its outline drawn as a closed path with a 1-mil line.
    if (contour.outline.empty())
        return;
    CPackageMarkingRecord& m = NextDrawn();
    // A fresh path keeps the default stroke; only the contour's outline is used.
    m.path = CPackagePath();
    m.path.corners = contour.outline;
    m.hasPath = true;
    m.aperture = nullptr;
}

// Passes the records to the drawing only now, because Location and Xform may follow the shapes
// they apply to.
bool CPackageMarkingElementHandler::OnEnd()
{
    auto* drawing = dynamic_cast<CPackageDrawingElementHandler*>(m_ctx.parent);
    if (!drawing) {
        TRELIS_LOG_ASSUME();
        return true;
    }
    const CTransform placement(m_placement.x, m_placement.y, m_placement.rotation % 360000, m_placement.mirror);
    // A marking that draws nothing is still the package's (its usage and place).
    if (m_drawn.empty())
        m_drawn.push_back(m_marking);
    // The place and placement read last go to each record, so all shapes of one marking move
    // together.
    for (CPackageMarkingRecord& m : m_drawn) {
        m.location = m_marking.location;
        m.placement = placement;
        drawing->AddMarking(m);
    }
    return true;
}

// ---- Pin -------------------------------------------------------------------------------------

CPinElementHandler::CPinElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    m_number = Text(N.a_number);
    m_name = Text(N.a_name);
    m_type = Text(N.a_type);
    m_electricalType = Text(N.a_electricalType);
    m_mountType = Text(N.a_mountType);
}

bool CPinElementHandler::OnChildStart()
{
    const STRID e = Owner().CurrentElement();
    // Outline is looked at only when the element is not one of the pad shapes. Its polyline comes
    // back through AddPolyline and serves as a fallback for the pin's aperture.
    if (!PushPadShapeChild(*this, e) && e == N.p_Outline) {
        Owner().ReportDeprecatedPinOutline();
        DispatchUserPrimitive(*this);
    }
    return true;
}

void CPinElementHandler::AddPolyline(const CPolylineFeature& polyline) { m_outline = polyline; }

// A pin must leave here with an aperture. One that named no pad shape gets a simple one, sized by
// its outline's box or, without a usable outline, by a default.
bool CPinElementHandler::OnEnd()
{
    if (!m_aperture) {
        // The default is 10 mil square, at 2540 units to the mil.
        long long w = 25400, h = 25400;
        // The outline counts only when it has both an aperture and corners. The box then starts at
        // the first corner and grows over all of them.
        if (m_outline.aperture && !m_outline.corners.empty()) {
            int x1 = m_outline.corners[0].GetLoc().x, x2 = x1;
            int y1 = m_outline.corners[0].GetLoc().y, y2 = y1;
            for (const pxdb::CPolyCrn& c : m_outline.corners) {
                x1 = std::min(x1, c.GetLoc().x);
                x2 = std::max(x2, c.GetLoc().x);
                y1 = std::min(y1, c.GetLoc().y);
                y2 = std::max(y2, c.GetLoc().y);
            }
            // Computed as long long, because two int coordinates can lie further apart than an int
            // can hold. The sizes are limited to the int range only when the aperture is made.
            w = (long long)x2 - x1;
            h = (long long)y2 - y1;
            // The new aperture is centred on the pin's location, so the location moves to the
            // middle of the box. An outline from (1000, 0) to (3000, 500) is 2000 by 500 and
            // shifts the pin by (2000, 250).
            m_location.Set((int)(m_location.x + ((long long)x1 + x2) / 2),
                           (int)(m_location.y + ((long long)y1 + y2) / 2));
        }
        // Goes by the pin's type, not by its mount type, and accepts any letter case.
        const bool surface = strcasecmp(m_type.c_str(), "SURFACE") == 0;
        // Equal sides give code 1 for a surface pin and 0 for another; unequal sides give 2 or 3.
        // The surface pin of 2000 by 500 gets 2. These are the reader's codes, which
        // FindOrAddPinAperture translates for the database.
        const int shape = w == h ? (surface ? 1 : 0) : (surface ? 2 : 3);
        m_aperture =
            Owner().FindOrAddPinAperture(shape, (int)std::min(w, 2147483647LL), (int)std::min(h, 2147483647LL));
    }
    auto* package = dynamic_cast<CPackageElementHandler*>(m_ctx.parent);
    if (!package || !package->GetRecord()) {
        TRELIS_LOG_ASSUME();
        return true;
    }
    auto pin = std::make_unique<CPinFeature>();
    pin->placement = m_placement;
    // Reduced here, so a component placing this pin can use the angle as it is.
    pin->placement.rotation = m_placement.rotation % 360000;
    pin->number = m_number;
    pin->name = m_name;
    pin->type = m_type;
    pin->electricalType = m_electricalType;
    pin->mountType = m_mountType;
    pin->location = m_location;
    pin->aperture = m_aperture;
    pin->dcode = m_aperture ? m_aperture->GetDCode() : 0;
    package->GetRecord()->pins.push_back(std::move(pin));
    return true;
}

// ---- Component -------------------------------------------------------------------------------

CComponentElementHandler::CComponentElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    // Owned here until OnEnd gives it to the step, in the same way as a package.
    m_component = new CComponentFeature;
    m_component->refDes = Text(N.a_refDes);
    m_component->packageRef = Text(N.a_packageRef);
    m_component->part = Text(N.a_part);
    m_component->layerRef = Text(N.a_layerRef);
    m_component->mountType = Text(N.a_mountType);
    m_component->weight = Length(N.a_weight);
    m_component->height = Length(N.a_height);
    m_component->standoff = Length(N.a_standoff);
}

CComponentElementHandler::~CComponentElementHandler() { delete m_component; }

bool CComponentElementHandler::OnChildStart()
{
    const STRID e = Owner().CurrentElement();
    if (e == N.e_Attribute) {
        PushChild<CAttributeElementHandler>();
    } else if (e == N.e_Xform) {
        PushChild<CXformElementHandler>();
    } else if (e == N.e_Location) {
        PushChild<CLocationElementHandler>();
    } else if (e == N.e_NonstandardAttribute && m_component) {
        // This element gets no handler of its own; its two attributes are read on the spot and
        // stored as one user property. The name is prefixed, so Foo is kept as dazFoo.
        CSAXAttributes a = Owner().CurrentAttributes();
        pxdb::CUserProp prop(StringId(std::string("daz") + a[N.a_name].GetValue()));
        prop.SetValue(StringId(a[N.a_value].GetValue()));
        TList<pxdb::CUserProp> one;
        one.AddTail(prop);
        m_component->AddUserProps(one);
    }
    return true;
}

void CComponentElementHandler::SetXform(const CXform& xform)
{
    if (m_component)
        m_component->placement = xform;
}

void CComponentElementHandler::SetLocation(const TPt<int>& point)
{
    // Kept relative to the datum: a point at 100 with a datum of 40 is stored as 60.
    if (m_component)
        m_component->location.Set(point.x - m_ctx.datumX, point.y - m_ctx.datumY);
}

namespace {

TPt<int> ComponentApply(const CTransform& t, const TPt<int>& p) { return t.Apply(p); }

}  // namespace

// The component is recorded in the step in any case. If its layer record has function 35, the
// graphics of its package are also copied into the step's features at the component's place.
bool CComponentElementHandler::OnEnd()
{
    COffspringStep* step = m_ctx.step;
    if (!step || !m_component) {
        TRELIS_LOG_ASSUME();
        return true;
    }
    CComponentFeature* c = m_component;
    step->componentFeatures.push_back(c);
    // The step's list now holds the component, and `c` is used from here on. Clearing the member
    // keeps the destructor from deleting it.
    m_component = nullptr;
    // A component on a drawing layer is also drawn there.
    const STRID layerName = StringId(c->layerRef);
    COffspringLayer* record = Owner().FindLayerRecord(layerName);
    // An unknown layer ends here too; the component itself is already stored.
    if (!record || record->function != 35)
        return true;
    // Takes package coordinates to the component's place: turned, mirrored and moved in one step.
    // The outline, the pads and the pins below all go through it.
    const CTransform placed(c->location, c->placement.rotation % 360000, c->placement.mirror);
    const CPackageFeature* package = nullptr;
    // The first package of that name wins. Only packages whose elements have already ended are in
    // the list, so one that comes later in the file is not drawn.
    for (CFeature* f : step->packageFeatures)
        if (auto* p = dynamic_cast<CPackageFeature*>(f); p && p->name == c->packageRef) {
            package = p;
            break;
        }
    if (!package)
        return true;
    if (!package->outline.corners.empty()) {
        // The package may be used by many components, so its outline is copied before the corners
        // are moved. Changing it in place would shift the outline for the next component.
        auto* outline = new CPolylineFeature(package->outline);
        outline->layer = layerName;
        for (pxdb::CPolyCrn& k : outline->corners)
            k.SetLoc(ComponentApply(placed, k.GetLoc()));
        step->features.push_back(outline);
    }
    for (const auto& pad : package->pads) {
        auto* copy = new CPadFeature(*pad);
        copy->location = ComponentApply(placed, copy->location);
        step->features.push_back(copy);
    }
    for (const auto& pin : package->pins) {
        // A pin is not a drawable feature and has no layer of its own, so a pad is made from its
        // aperture and put on the component's layer.
        auto* pad = new CPadFeature;
        pad->positive = true;
        pad->aperture = pin->aperture;
        pad->dcode = pin->aperture ? pin->aperture->GetDCode() : 0;
        pad->layer = layerName;
        // Added as long long, since the component's angle is not yet reduced and the sum could
        // overflow. A pin at 270000 in a component at 180000 gives 450000, which is kept as 90000.
        pad->placement.rotation = (int)(((long long)pin->placement.rotation + c->placement.rotation) % 360000);
        // Two mirrorings cancel each other, so the pad is mirrored only when exactly one of the
        // two is.
        pad->placement.mirror = pin->placement.mirror != c->placement.mirror;
        const CTransform own(pin->location, pin->placement.rotation, pin->placement.mirror);
        // Goes from the inside out: the pin's transform takes its origin into the package, then
        // the component's takes that point to the board. A pin at (300, 0) in an unturned
        // component at (1000, 2000) lands on (1300, 2000).
        pad->location = ComponentApply(placed, own.Apply(TPt<int>(0, 0)));
        step->features.push_back(pad);
    }
    return true;
}

// ---- pin apertures ---------------------------------------------------------------------------

pxdb::CAperture* CSAXContentHandler::FindOrAddPinAperture(int shape, int width, int height)
{
    // Looks for an aperture with the same shape and size first, so that equal pins share one and
    // no new number is used up.
    for (const CPadAperture& a : m_padApertures) {
        auto* p = a.aperture ? dynamic_cast<pxdb::CPrimitive*>(a.aperture->GetEntity()) : nullptr;
        // The primitive holds the database's shape value while `shape` is the reader's code, so
        // the code is translated before the two are compared.
        if (p && (int)p->GetShape() == DatabaseShape(shape) && p->GetWidth() == width && p->GetHeight() == height)
            return a.aperture;
    }
    auto* prim = new pxdb::CPrimitive(0);
    SetPrimitiveShape(prim, shape);
    // A negative size is stored as 0.
    SetProp(prim, 202, pxdb::VARIABLE::Int(width < 0 ? 0 : width));
    SetProp(prim, 72, pxdb::VARIABLE::Int(height < 0 ? 0 : height));
    // The number is taken before the counter moves on, and the counter stops at the largest int
    // instead of overflowing. The name is built from the same number, so 12 gives D12.
    const int number = m_nextAperture;
    if (m_nextAperture < 2147483647)
        ++m_nextAperture;
    const STRID name = StringId("D" + std::to_string(number));
    auto* ap = new pxdb::CAperture(name);
    SetProp(ap, 36, pxdb::VARIABLE::Int(number));
    SetProp(ap, 10, pxdb::VARIABLE::Int(1));
    SetProp(ap, 242, pxdb::VARIABLE::Object(prim));
    // Entered in the list searched above, so that the next pin of this size finds it.
    m_padApertures.push_back({name, ap});
    return ap;
}

}  // namespace Mivvet
