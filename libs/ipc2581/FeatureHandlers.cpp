// The Features element (one copy of its primitive per location), Xform, Location, V-cut texts
// and what slots and package drawings collect of their lines and polylines.
#include <cmath>
#include <cstdio>

#include "core/Log.h"
#include "libs/ipc2581/Handlers.h"
#include "libs/ipc2581/MivvetInternal.h"
#include "pxdb/Geometry.h"

namespace Mivvet {
namespace {

// An unset requirement value is a marker number, which would spoil the conversions below if it
// were used as a quantity.
double OrZero(double v) { return v == pxdb::kReqSetUnset ? 0.0 : v; }

int HalfAwayFromZero(double v)
{
    // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. The limits are tested before the
    // cast, because casting a double outside the range of int is undefined.
    const double r = v >= 0 ? std::floor(v + 0.5) : std::ceil(v - 0.5);
    return r >= 2147483647.0 ? 2147483647 : r <= -2147483648.0 ? (-2147483647 - 1) : (int)r;
}

int MilliOf(double degrees)
{
    // Degrees become thousandths, cut towards zero and not rounded: 45.0016 gives 45001. Values
    // beyond the range of int stop at its limits.
    const double v = std::trunc(degrees * 1000.0);
    return v >= 2147483647.0 ? 2147483647 : v <= -2147483648.0 ? (-2147483647 - 1) : (int)v;
}

void AddContextProps(CFeature& f, const CHandlerContext& c)
{
    if (!c.userProps.IsEmpty())
        f.AddUserProps(c.userProps);
}

}  // namespace

// ---- Xform, Location -------------------------------------------------------------------------

bool PushPadShapeChild(CElementHandler& parent, STRID element)
{
    // Handles the children that pad-like elements share. False means the element is none of these,
    // so the caller can go on to try its own.
    if (element == N.e_Xform)
        parent.PushChild<CXformElementHandler>();
    else if (element == N.e_Location)
        parent.PushChild<CLocationElementHandler>();
    else if (element == N.e_UserPrimitiveRef)
        parent.PushChild<CUserPrimitiveRefElementHandler>();
    else if (element == N.e_StandardPrimitiveRef)
        parent.PushChild<CStandardPrimitiveRefElementHandler>();
    else
        return false;
    return true;
}

CXformElementHandler::CXformElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    CXform xf;
    xf.x = Length(N.a_xOffset);
    xf.y = Length(N.a_yOffset);
    xf.rotation = MilliOf(Number(N.a_rotation));
    xf.mirror = Truth(N.a_mirror);
    // A missing scale becomes 0, which CXform takes as no scaling, and not the struct's default of
    // 1.
    xf.scale = *Text(N.a_scale) ? Number(N.a_scale) : 0.0;
    // The result goes to the parent from the constructor, so the parent has it before its next
    // child starts. A parent that takes no transform ignores it.
    if (auto* up = dynamic_cast<CTransformHandler*>(m_ctx.parent))
        up->SetXform(xf);
}

CLocationElementHandler::CLocationElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    if (auto* up = dynamic_cast<CLocationHandler*>(m_ctx.parent))
        up->SetLocation(TPt<int>(Length(N.a_x), Length(N.a_y)));
}

// ---- Features --------------------------------------------------------------------------------

bool CFeaturesElementHandler::OnChildStart()
{
    // Order matters among these children: a primitive is copied with the transform and locations
    // known when it arrives, so an Xform or Location that follows it has no effect on it.
    const STRID e = Owner().CurrentElement();
    if (e == N.e_Xform)
        PushChild<CXformElementHandler>();
    else if (e == N.e_Location)
        PushChild<CLocationElementHandler>();
    else if (!DispatchStandardPrimitive(*this))
        DispatchUserPrimitive(*this);
    return true;
}

void CFeaturesElementHandler::SetLocation(const TPt<int>& location)
{
    // Locations are kept relative to the step's datum: x 5000 with a datum of 1200 is stored as
    // 3800. The subtraction is done in long long and clamped, since two ints far apart would
    // overflow.
    m_locations.emplace_back(
        (int)std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, (long long)location.x - m_ctx.datumX)),
        (int)std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, (long long)location.y - m_ctx.datumY)));
}

std::vector<TPt<int>> CFeaturesElementHandler::Offsets() const
{
    // Without a Location the primitive still gets one placement, at the origin less the datum: a
    // datum of 1200 gives -1200. INT_MIN is handled apart because its negative does not fit an
    // int.
    if (m_locations.empty())
        return {TPt<int>(m_ctx.datumX == INT_MIN ? INT_MAX : -m_ctx.datumX,
                         m_ctx.datumY == INT_MIN ? INT_MAX : -m_ctx.datumY)};
    return m_locations;
}

void CFeaturesElementHandler::Collect(const CFeature& record)
{
    // The record stays the caller's. One copy per offset is made and handed to the step's feature
    // list, so a Features element with three locations and one line yields three line features.
    COffspringStep* step = m_ctx.step;
    if (!step)
        return;
    const bool isLine = dynamic_cast<const CLineFeature*>(&record) != nullptr;
    const bool isContour = dynamic_cast<const CContourFeature*>(&record) != nullptr;
    // Worked out once before the loop, as it depends on the layer and the requirement sets and not
    // on the location.
    const STRID vcut = isLine ? VCutParameters(Owner(), m_ctx) : 0;
    for (const TPt<int>& offset : Offsets()) {
        CFeature* copy = nullptr;
        if (auto* l = dynamic_cast<const CLineFeature*>(&record))
            copy = new CLineFeature(*l);
        else if (auto* a = dynamic_cast<const CArcFeature*>(&record))
            copy = new CArcFeature(*a);
        else if (auto* k = dynamic_cast<const CContourFeature*>(&record))
            copy = new CContourFeature(*k);
        else if (auto* p = dynamic_cast<const CPolylineFeature*>(&record))
            copy = new CPolylineFeature(*p);
        else if (auto* t = dynamic_cast<const CTextFeature*>(&record))
            copy = new CTextFeature(*t);
        if (!copy)
            return;
        // The Xform places the primitive about its location, as it places pads.
        copy->Transform(m_xform);
        if (auto* t = dynamic_cast<CTextFeature*>(copy)) {
            // The text's angle is added to the transform's in long long and wrapped: 350000 plus
            // 20000 gives 10000. Two mirrors cancel out, hence the comparison.
            t->rotation = (int)(((long long)t->rotation + m_xform.rotation) % 360000);
            t->mirror = t->mirror != m_xform.mirror;
        }
        // The offset has to follow the transform; applied first, it would be scaled, rotated and
        // mirrored together with the shape.
        copy->Offset(offset);
        // A contour keeps the net and layer it came with, while the other kinds take those of the
        // current context.
        if (!isContour) {
            copy->net = m_ctx.net;
            copy->layer = m_ctx.layer;
        }
        if (isLine && vcut)
            static_cast<CLineFeature*>(copy)->vcut = vcut;
        AddContextProps(*copy, m_ctx);
        step->features.push_back(copy);
    }
    Owner().SetLayerDrawColor(m_ctx.layer, Owner().GetCurrentColor());
}

void CFeaturesElementHandler::AddPad(pxdb::CAperture* aperture)
{
    AddFeaturesPads(m_ctx, aperture, m_xform, Offsets());
}
void CFeaturesElementHandler::AddArc(const CArcFeature& arc) { Collect(arc); }
void CFeaturesElementHandler::AddLine(const CLineFeature& line) { Collect(line); }
void CFeaturesElementHandler::AddContour(const CContourFeature& contour) { Collect(contour); }
void CFeaturesElementHandler::AddPolyline(const CPolylineFeature& polyline) { Collect(polyline); }
void CFeaturesElementHandler::AddText(const CTextFeature& text) { Collect(text); }

// ---- V-cut -------------------------------------------------------------------------------------

STRID VCutParameters(CSAXContentHandler& owner, const CHandlerContext& c)
{
    // Zero means "no V-cut" to Collect, which then leaves the line's own value alone. Only a layer
    // whose function is 21 gets a text.
    const COffspringLayer* layer = owner.FindLayerRecord(c.layer);
    if (!layer || layer->function != 21)
        return 0;
    // The angle is in thousandths of a degree, so 30 degrees applies when no angle entry is found.
    // An entry whose value is unset gives 0 instead of this default.
    int angle = 30000;
    double anglePlus = 0, angleMinus = 0;
    int rest[6] = {};  // remaining thickness, its tolerances; offset, its tolerances
    for (pxdb::CReqSet* set : c.reqSetRefs) {
        if (!set)
            continue;
        for (pxdb::CReqSetEntry* e : set->entries) {
            if (!e || e->GetKind() != pxdb::kReqSetVCut || e->properties.IsEmpty())
                continue;
            // Only the first property of an entry is read. When several entries have the same
            // type, the last one in the order of the sets wins.
            const pxdb::CReqSetProperty* p = e->properties.GetHead()->value;
            if (!p)
                continue;
            if (e->type == N.k_ANGLE) {
                angle = MilliOf(OrZero(p->value));
                anglePlus = OrZero(p->tolPlus);
                angleMinus = OrZero(p->tolMinus);
            } else if (e->type == N.k_THICKNESS_REMAINING || e->type == N.k_OFFSET) {
                // Both kinds share the three assignments below: a remaining thickness fills places
                // 0 to 2, an offset places 3 to 5.
                int* at = e->type == N.k_OFFSET ? rest + 3 : rest;
                at[0] = owner.ToDb(OrZero(p->value), c.unit);
                at[1] = owner.ToDb(OrZero(p->tolPlus), c.unit);
                at[2] = owner.ToDb(OrZero(p->tolMinus), c.unit);
            }
        }
    }
    char text[160];
    // The angle is decimal, its tolerances have two decimals and the six lengths are hexadecimal.
    // 45 degrees with tolerances of 1 and a remaining thickness of 2540 gives "45000 1.00 1.00 9ec
    // 0 0 0 0 0". A negative length prints as its unsigned bit pattern.
    std::snprintf(text, sizeof text, "%d %.2lf %.2lf %x %x %x %x %x %x", angle, anglePlus, angleMinus,
                  (unsigned)rest[0], (unsigned)rest[1], (unsigned)rest[2], (unsigned)rest[3], (unsigned)rest[4],
                  (unsigned)rest[5]);
    return StringId(text);
}

// ---- slots and package drawings ----------------------------------------------------------------

void CollectSlotLine(CSAXContentHandler& owner, const CHandlerContext& c, const CLineFeature& line)
{
    if (!c.step)
        return;
    owner.GetLineAperture(0, 0, line.GetWidth(), c.tolMinus, c.tolPlus, true, c.plating);
    auto* copy = new CLineFeature(line);
    copy->net = c.net;
    copy->layer = c.layer;
    copy->geometry = StringId(c.geometry);
    copy->slot = true;
    AddContextProps(*copy, c);
    c.step->features.push_back(copy);
    owner.SetLayerDrawColor(c.layer, owner.GetCurrentColor());
}

void CollectSlotPolyline(CSAXContentHandler& owner, const CHandlerContext& c, const CPolylineFeature& polyline)
{
    if (!c.step)
        return;
    // A slot outline of two straight sides and two arc ends has 7 corners, since an arc adds both
    // a centre and an end. It is replaced by a single stroked line. Just the count is tested, not
    // the shape; other counts stay polylines.
    if (polyline.corners.size() == 7) {
        const TRct<int> r = polyline.GetExtents();
        const TPt<int> centre = r.GetCenter();
        const long long w = (long long)r.x2 - r.x1, h = (long long)r.y2 - r.y1;
        TPt<int> a = centre, b = centre;
        int width = 0;
        if (h < w) {
            // The line runs along the longer side, shortened by half the width at both ends,
            // because a round stroke adds that much again. Extents of 10000 by 4000 give s = 3000
            // and a width of 4000, and 3000 + 2000 reaches the edge at 5000.
            const int s = HalfAwayFromZero(w / 2.0 - h / 2.0);
            a.x -= s;
            b.x += s;
            width = (int)h;
        } else {
            // Equal sides also come here: s is 0, so start and end meet at the centre and the slot
            // is a round hole of that width.
            const int s = HalfAwayFromZero(h / 2.0 - w / 2.0);
            a.y -= s;
            b.y += s;
            width = (int)w;
        }
        pxdb::CAperture* tool = owner.GetLineAperture(0, 0, width, c.tolMinus, c.tolPlus, true, c.plating);
        auto* line = new CLineFeature;
        line->positive = polyline.positive;
        line->net = polyline.net;
        line->layer = polyline.layer;
        line->aperture = tool;
        line->dcode = tool ? tool->GetDCode() : 0;
        line->start = a;
        line->end = b;
        line->geometry = StringId(c.geometry);
        line->slot = true;
        AddContextProps(*line, c);
        c.step->features.push_back(line);
    } else {
        auto* copy = new CPolylineFeature(polyline);
        copy->net = c.net;
        copy->layer = c.layer;
        AddContextProps(*copy, c);
        c.step->features.push_back(copy);
    }
    owner.SetLayerDrawColor(c.layer, owner.GetCurrentColor());
}

CPolylineFeature PolylineOfArc(const CArcFeature& arc)
{
    CPolylineFeature p;
    p.aperture = arc.aperture;
    p.dcode = arc.dcode;
    p.corners.emplace_back(arc.start);
    // An arc takes three corners: the middle one is flagged as a centre and carries the direction.
    // Only the aperture and its code are taken over, so net, layer and properties must come from
    // whoever uses the result.
    p.corners.emplace_back(arc.centre, true, arc.clockwise);
    p.corners.emplace_back(arc.end);
    return p;
}

CPolylineFeature PolylineOfLine(const CLineFeature& line)
{
    CPolylineFeature p;
    p.aperture = line.aperture;
    p.dcode = line.dcode;
    p.corners.emplace_back(line.start);
    p.corners.emplace_back(line.end);
    return p;
}

}  // namespace Mivvet
