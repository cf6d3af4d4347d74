// Pads reduced to apertures, and the $ApertureData section.
#include "libs/writer/Apertures.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "libs/writer/EmitState.h"
#include "pxdb/Geometry.h"

namespace kelvane {

// Reduces pads to apertures that equal pads share, numbers them and writes them as the
// $ApertureData section. ForPrimitive turns the primitive's shape into a file code and passes it
// to the simple or the standard search, which returns a matching entry or appends one; custom
// shapes come in through FindOrAddCustom. Number has to run after the last aperture is added and
// before the section is written, because a dcode is -1 until then. The list owns the entries, and
// the pointers it hands out stay valid while it grows, since each entry is its own heap object.
int ApShapeOf(const pxdb::CPrimitive& p)
{
    using P = pxdb::CPrimitive;
    switch (p.GetShape()) {
    case P::PS_CIRCLE:
        return AS_ROUND;
    case P::PS_RECTANGLE:
        return AS_RECTANGLE;
    case P::PS_OVAL:
        return AS_OBLONG;
    case P::PS_DIAMOND:
        return AS_DIAMOND;
    case P::PS_OCTAGON:
        return AS_OCTAGON;
    case P::PS_DONUT:
        return AS_DONUT;
    case P::PS_THERMAL:
        return AS_THERMAL;
    case P::PS_TRIANGLE:
        return AS_TRIANGLE;
    case P::PS_ELLIPSE:
        return AS_ELLIPSE;
    case P::PS_BUTTERFLY:
        return AS_BUTTERFLY;
    case P::PS_HEXAGON:
        return AS_HEXAGON;
    case P::PS_MOIRE:
        return AS_MOIRE;
    case P::PS_GRAPHIC:
        return AS_CUSTOM;
    default:
        return -1;
    }
}

// Codes without a case, -1 among them, count as through hole.
int UsageOfShape(int shape)
{
    switch (shape) {
    case AS_RECTANGLE:
    case AS_OBLONG:
    case AS_BULLET:
        return USAGE_SMT;
    case AS_THERMAL:
        return USAGE_THERMAL;
    default:
        return USAGE_THRUHOLE;
    }
}

void CApertureBase::RecomputeUsage() { usage = UsageOfShape(shape); }

void CCustomAperture::RecomputeUsage()
{
    // The test groups as (source and found) ? thermal : through hole, so an aperture without a
    // source is through hole. The search is case-sensitive: "THERM_1" matches, "therm_1" does not.
    usage = source && Str(source->GetName()).find("THERM") != std::string_view::npos ? USAGE_THERMAL : USAGE_THRUHOLE;
}

// Chooses the search by how much of the pad has to be compared: for some shapes code, size,
// rotation and mirror are enough, the others also need the details SamePrimitive looks at. The
// result is null for a null or foreign object and for a shape without a case, such as AS_CUSTOM or
// -1.
CApertureBase* CApertureList::ForPrimitive(pxdb::CPrimitive* p, int width, int height, int rotation, bool mirror)
{
    if (!p || p->GetClass() != pxdb::DBC_PRIMITIVE) {
        EMIT_ASSUME();
        return nullptr;
    }
    switch (ApShapeOf(*p)) {
    case AS_ROUND:
    case AS_SQUARE:
    case AS_OBLONG:
    case AS_DIAMOND:
    case AS_TRIANGLE:
    case AS_ELLIPSE:
        return FindOrAddSimple(ApShapeOf(*p), width, height, rotation, mirror);
    case AS_RECTANGLE:
    case AS_OCTAGON:
    case AS_THERMAL:
    case AS_DONUT:
    case AS_HEXAGON:
    case AS_BUTTERFLY:
    case AS_BULLET:
    case AS_MOIRE:
        return FindOrAddStandard(p, width, height, rotation, mirror);
    default:
        EMIT_ASSUME();
        return nullptr;
    }
}

CApertureBase* CApertureList::FindOrAddSimple(int shape, int width, int height, int rotation, bool mirror)
{
    // The family is tested because the list mixes all kinds, and a standard aperture of the same
    // code and size must not stand in for a simple one. Simple entries keep a null source.
    for (const auto& a : m_items)
        if (a->Family() == 1 && a->shape == shape && a->width == width && a->height == height &&
            a->rotation == rotation && a->mirror == mirror)
            return a.get();
    auto a = std::make_unique<CSimpleAperture>();
    a->shape = shape;
    a->width = width;
    a->height = height;
    a->rotation = rotation;
    a->mirror = mirror;
    a->RecomputeUsage();
    m_items.push_back(std::move(a));
    return m_items.back().get();
}

namespace {

// Equal in every field that shapes the pad; its own angle and mirrored layer do not count.
bool SamePrimitive(const pxdb::CPrimitive& a, const pxdb::CPrimitive& b)
{
    return a.GetShape() == b.GetShape() && a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() &&
        a.GetInsideDiameter() == b.GetInsideDiameter() && a.GetStartAngle() == b.GetStartAngle() &&
        a.GetSpokeCount() == b.GetSpokeCount() && a.GetSpokeWidth() == b.GetSpokeWidth() &&
        a.GetAirGap() == b.GetAirGap() && a.GetAirGapEndStyle() == b.GetAirGapEndStyle() &&
        a.GetOuterShape() == b.GetOuterShape() && a.GetInnerShape() == b.GetInnerShape() &&
        a.GetRectCornerStyle() == b.GetRectCornerStyle() && a.GetRectCorners() == b.GetRectCorners() &&
        a.GetRectRadius() == b.GetRectRadius();
}

}  // namespace

// The primitive must not be null, as it is dereferenced without a test. The size passed in is
// compared beside the primitive's own fields, so one primitive used at two sizes gives two
// apertures.
CApertureBase* CApertureList::FindOrAddStandard(pxdb::CPrimitive* p, int width, int height, int rotation, bool mirror)
{
    for (const auto& a : m_items)
        if (a->Family() == 2 && a->width == width && a->height == height && a->rotation == rotation &&
            a->mirror == mirror && SamePrimitive(*static_cast<pxdb::CPrimitive*>(a->source), *p))
            return a.get();
    auto a = std::make_unique<CStandardAperture>();
    a->shape = ApShapeOf(*p);
    // The entry keeps the first matching primitive by pointer, and later searches read it again,
    // so it has to outlive the list. This assignment is also what makes the cast in the search
    // above valid.
    a->source = p;
    a->width = width;
    a->height = height;
    a->rotation = rotation;
    a->mirror = mirror;
    a->RecomputeUsage();
    m_items.push_back(std::move(a));
    return m_items.back().get();
}

// Shapes are matched by name, not by pointer, so two shapes of one name share the aperture of the
// first. Width and height stay 0 here; WriteApertureData works them out from the shape's extents.
CApertureBase* CApertureList::FindOrAddCustom(pxdb::CShape* shape, int rotation, bool mirror)
{
    if (!shape) {
        EMIT_ASSUME();
        return nullptr;
    }
    for (const auto& a : m_items)
        if (a->Family() == 3 && a->source && a->source->GetName() == shape->GetName() && a->rotation == rotation &&
            a->mirror == mirror)
            return a.get();
    auto a = std::make_unique<CCustomAperture>();
    a->shape = AS_CUSTOM;
    a->source = shape;
    a->rotation = rotation;
    a->mirror = mirror;
    // Starts as through hole whatever the name; RecomputeUsage is what looks for THERM in it.
    a->usage = USAGE_THRUHOLE;
    m_items.push_back(std::move(a));
    return m_items.back().get();
}

void CApertureList::Number()
{
    int d = 10;
    for (const auto& a : m_items)
        a->dcode = d++;
}

std::string DerivedShapeName(const std::string& name, bool mirrorX, int rotation)
{
    char buf[40];
    // Rotation is in thousandths of a degree, so 45500 gives "45.5" and 90000 gives "90". Six
    // significant digits hold any angle below 1000 degrees in full. to_chars writes no terminator,
    // hence the string is built up to r.ptr.
    auto r = std::to_chars(buf, buf + sizeof buf, rotation / 1000.0, std::chars_format::general, 6);
    return name + "_" + (mirrorX ? "MX_" : "") + "MY_R" + std::string(buf, r.ptr);
}

void WriteApertureData(CEmitState& st)
{
    // Indexed by ApUsage, so the order must follow that enum.
    static const char* const types[] = {"ThruHole", "SMT", "Thermal"};
    COut& o = st.out;
    o << "$ApertureData\n9999\n# Dcode  Shape  Width  Height  Type  Rotation  Mirror  NegDrawMode Properties\n#\n";
    for (const auto& a : st.apertures.Items()) {
        std::string name;
        int w = a->width, h = a->height;
        if (a->Family() == 3) {
            name = a->source ? CustomApertureName(st, *a->source) : std::string("_");
            const TRct<int> e = ShapeExtents(a->source);
            // The extents' box turned by the rotation.
            const double t = a->rotation / 1000.0 * M_PI / 180.0;
            const double c = std::fabs(std::cos(t)), s = std::fabs(std::sin(t));
            const double ew = (double)e.x2 - e.x1, eh = (double)e.y2 - e.y1;
            // Quarter turns take the box sides directly, without going through cosines that are
            // not exactly 0. A 100 by 40 box at 90000 comes out 40 by 100; at 45000 both sides are
            // 140 * 0.7071, rounded to 99. Comparing the remainder with 0 rather than 1 lets
            // -90000 swap as well, since its remainder is -1.
            const bool quarter = a->rotation % 90000 == 0;
            const bool swapped = quarter && (a->rotation / 90000) % 2 != 0;
            w = quarter ? (int)(swapped ? eh : ew) : (int)std::lround(ew * c + eh * s);
            h = quarter ? (int)(swapped ? ew : eh) : (int)std::lround(ew * s + eh * c);
        } else {
            name = ShapeName(a->shape);
        }
        o << "D";
        o.Dec(a->dcode) << "\t" << name << "\t";
        o.Hex(w) << "\t";
        o.Hex(h) << "\t" << types[a->usage >= 0 && a->usage <= 2 ? a->usage : 0] << "\t";
        // The remainder keeps its sign: 450000 is written as 90000, but -90000 stays -90000.
        o.Dec(a->rotation % 360000) << "\t" << (a->mirror ? "Y" : "N") << (a->scratch ? " Scratch " : " Transparent ");
        if (st.format != SF_PADS) {
            if (GetApPropertiesCallback props = PropertiesCallback()) {
                // The callback hands over its text, which is released with free and so must come
                // from malloc. A simple aperture has no source, so the callback gets null for it.
                if (char* text = props(a->source)) {
                    o << PropertiesText(text);
                    std::free(text);
                }
            } else {
                EMIT_ASSUME();
            }
        }
        o << "\n";
    }
    o << "$End\n";
}

}  // namespace kelvane
