// The aperture callbacks of the import libraries.
#include "io/import/cad/ApertureCallbacks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/Graphic.h"
#include "appsvc/Units.h"
#include "core/StringTable.h"
#include "libs/writer/Kelvane.h"
#include "pxdb/Geometry.h"
#include "pxdb/PropNumbers.h"

namespace {

// The block comes from malloc, so whoever receives the text releases it with free. Null when
// memory runs out.
char* Copy(const std::string& text)
{
    char* out = static_cast<char*>(std::malloc(text.size() + 1));
    if (out)
        std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

// Lower-case hex without a prefix: 100 by 50 gives "64 32". A negative size prints as its unsigned
// 32-bit pattern, which still fits the buffer.
std::string HexPair(int width, int height)
{
    char text[40];
    std::snprintf(text, sizeof text, "%x %x", (unsigned)width, (unsigned)height);
    return text;
}

// A property of the primitive by its number; 0 when it has none.
long long Numbered(pxdb::CDbObj& obj, int number)
{
    pxdb::VARIABLE v;
    // A double is cut toward zero, not rounded. A missing property also gives 0, so callers cannot
    // tell it from a stored 0.
    if (const auto id = pxdb::PropIdOfNumber(number); id && obj.Do(pxdb::DoAction::Get, *id, v))
        return v.type == pxdb::VarType::Double ? (long long)v.d : v.i;
    return 0;
}

// The aperture shape of a database primitive shape.
int ApShapeOfPrimitive(int shape)
{
    using P = pxdb::CPrimitive;
    switch (shape) {
    case P::PS_CIRCLE:
        return ApShapeRound;
    case P::PS_RECTANGLE:
        return ApShapeRectangle;
    case P::PS_OVAL:
        return ApShapeOblong;
    case P::PS_DIAMOND:
        return ApShapeDiamond;
    case P::PS_OCTAGON:
        return ApShapeOctagon;
    case P::PS_DONUT:
        return ApShapeDonut;
    case P::PS_THERMAL:
        return ApShapeThermal;
    case P::PS_TRIANGLE:
        return ApShapeTriangle;
    case P::PS_ELLIPSE:
        return ApShapeEllipse;
    case P::PS_BUTTERFLY:
        return ApShapeButterFly;
    case P::PS_HEXAGON:
        return ApShapeHexagon;
    case P::PS_MOIRE:
        return ApShapeMoire;
    case P::PS_GRAPHIC:
        return ApShapeCustom;
    default:
        return ApShapeUndef;
    }
}

// Builds the aperture from the primitive's numbered properties, only to have its size text taken
// in GetApProperties. Null for a shape without a case here.
std::unique_ptr<CAperture> ApertureOf(pxdb::CDbObj& p, int shape, int w, int h)
{
    auto n = [&](int number) { return (int)Numbered(p, number); };
    switch (shape) {
    case ApShapeRound:
        return std::make_unique<CApRound>(w, ApTypeThruHole);
    case ApShapeSquare:
        return std::make_unique<CApSquare>(w, ApTypeThruHole);
    case ApShapeRectangle: {
        // The radius is held to half the shorter side: 100 by 40 with a radius of 30 gets 20.
        const int radius = std::min(n(164), std::min(w, h) / 2);
        return std::make_unique<CApRectangle>(w, h, n(162) ? n(162) : AP_CORNER_PLAIN, CornerMask(n(163)), radius,
                                              ApTypeSMT);
    }
    case ApShapeOblong:
        return std::make_unique<CApOblong>(w, h, ApTypeSMT);
    case ApShapeOctagon:
        return std::make_unique<CApOctagon>(w, h, n(80), ApTypeThruHole);
    case ApShapeThermal: {
        // This property is compared with aperture shape codes, not database ones, so it does not
        // go through ApShapeOfPrimitive.
        const int outer = n(128);
        if (outer == ApShapeRectangle || outer == ApShapeOblong)
            return std::make_unique<CApThermal>(w, h, n(4), outer, n(5), n(178), n(179), n(181), CornerMask(n(163)),
                                                n(164), ApTypeThermal, 0, false);
        // The ring is half the difference of the two sizes, halves rounded up: 100 and 61 give
        // 19.5, so 20.
        const int ring = (int)std::lround((w - n(80)) / 2.0);
        return std::make_unique<CApThermal>(w, ring, n(5), outer, n(79) != 0, n(178), n(179), n(181), CornerMask(n(163)),
                                            n(164), ApTypeThermal, 0, false);
    }
    case ApShapeDonut: {
        const int outer = n(128);
        if (outer == ApShapeRectangle || outer == ApShapeOblong)
            return std::make_unique<CApDonut>(w, h, n(80), outer, CornerMask(n(163)), n(164), ApTypeThruHole, 0, false);
        if (outer == ApShapeSquare)
            return std::make_unique<CApDonut>(w, n(80), n(79) == 0, CornerMask(n(163)), n(164), ApTypeThruHole, 0, false);
        return std::make_unique<CApDonut>(w, n(80), ApShapeRound);
    }
    case ApShapeDiamond:
        return std::make_unique<CApDiamond>(w, h, ApTypeThruHole);
    case ApShapeHexagon:
        return std::make_unique<CApHexagon>(w, h, n(80), ApTypeThruHole);
    case ApShapeButterFly:
        // Style 0 is the round butterfly, 1 the square one.
        return std::make_unique<CApButterFly>(w, n(79) ? 1 : 0, ApTypeThruHole);
    case ApShapeTriangle:
        return std::make_unique<CApTriangle>(w, h, ApTypeThruHole);
    case ApShapeBullet:
        return std::make_unique<CApBullet>(w, h, ApTypeThruHole);
    case ApShapeMoire:
        return std::make_unique<CApMoire>(n(178), w, n(4), n(179), h, ApTypeThruHole, n(181), false);
    case ApShapeEllipse:
        return std::make_unique<CApEllipse>(w, h, ApTypeThruHole);
    default:
        return nullptr;
    }
}

}  // namespace

// Builds the aperture of a numbered symbol, 1 to 29, from its list of values, whose meaning
// depends on the symbol. The caller owns the result; it is null for another number.
std::unique_ptr<CAperture> StandardSymbolAperture(int symbol, int count, const double* values, bool metric)
{
    // Positions count from 1, so value(1) is values[0]. A position past the count, or a null
    // array, reads as 0, which lets the cases below ask for values without checking the count.
    const auto value = [&](int k) { return values && k >= 1 && k <= count ? values[k - 1] : 0.0; };
    const auto len = [&](int k) { return ToDbUnitsByCode(value(k), metric ? kUnitMicron : kUnitMil); };
    // The clamp comes before the cast because converting a double outside the int range is
    // undefined.
    const auto whole = [&](int k) { return (int)std::clamp(value(k), -2.0e9, 2.0e9); };
    // Angles are passed on in thousandths: 45 becomes 45000.
    const auto angle = [&](int k) { return (int)std::clamp(value(k) * 1000.0, -2.0e9, 2.0e9); };
    // A corner treatment from `first` on: its size, then the corner list (all four corners when
    // the list is not given); none when the size is not given either.
    const auto corners = [&](int first, uint32_t& mask, int& size) {
        // Both outputs are reset before the early return, so a symbol without a corner size gets
        // no treated corners. With first = 3, three values treat all four corners, while a fourth
        // value of 12 limits it to corners 1 and 2.
        mask = 0;
        size = 0;
        if (count < first)
            return;
        size = len(first);
        mask = count > first ? CornerMask((int)value(first + 1)) : CornerMask(-1);
    };
    const int w = len(1), h = len(2);
    // These stay zero for the symbols that never call corners, such as the round thermals 20 and
    // 21.
    uint32_t mask = 0;
    int size = 0;
    switch (symbol) {
    case 1:
        return std::make_unique<CApRound>(w, ApTypeThruHole);
    case 2:
        return std::make_unique<CApSquare>(w, ApTypeThruHole);
    case 3:
    case 4: {
        // Same limit as in ApertureOf. Here the corner list counts only when exactly four values
        // are given; otherwise all four corners are treated.
        const int radius = std::min(len(3), std::min(w, h) / 2);
        return std::make_unique<CApRectangle>(w, h, symbol == 3 ? AP_CORNER_ROUNDED : AP_CORNER_CHAMFERED,
                                              count == 4 ? CornerMask((int)value(4)) : CornerMask(-1), radius,
                                              ApTypeSMT);
    }
    case 5:
        return std::make_unique<CApRectangle>(w, h, AP_CORNER_PLAIN, 0, 0, ApTypeSMT);
    case 6:
        return std::make_unique<CApOblong>(w, h, ApTypeSMT);
    case 7:
        return std::make_unique<CApDiamond>(w, h, ApTypeThruHole);
    case 8:
        return std::make_unique<CApOctagon>(w, h, len(3), ApTypeThruHole);
    case 9:
        return std::make_unique<CApDonut>(w, h, ApShapeRound);
    case 10:
    case 11:
        // The corner size starts at the third value here, but at the fourth for symbol 12, which
        // uses the third as a length of its own.
        corners(3, mask, size);
        return std::make_unique<CApDonut>(w, h, symbol == 11, mask, size, ApTypeThruHole, 0, false);
    case 12:
        corners(4, mask, size);
        return std::make_unique<CApDonut>(w, h, len(3), ApShapeRectangle, mask, size, ApTypeThruHole, 0, false);
    case 13:
        return std::make_unique<CApDonut>(w, h, len(3), ApShapeOblong, 0u, 0, ApTypeThruHole, 0, false);
    case 14:
    case 15:
        // The two hexagons differ only in rotation: 90000 thousandths is a quarter turn.
        return std::make_unique<CApHexagon>(w, h, len(3), ApTypeThruHole, symbol == 15 ? 90000 : 0);
    case 16:
    case 17:
        return std::make_unique<CApButterFly>(w, symbol == 16 ? 0 : 1, ApTypeThruHole);
    case 18:
        return std::make_unique<CApTriangle>(w, h, ApTypeThruHole);
    case 19:
        return std::make_unique<CApBullet>(w, h, ApTypeThruHole);
    case 20:
    case 21:
    case 22:
    case 23:
    case 24: {
        // Round or square outside: the ring between the outer and the inner size.
        const int ring = (int)std::lround(((double)w - (double)h) / 2.0);
        // Symbols 20 and 21 are round outside, 22 to 24 square, and only the square ones read a
        // corner treatment, from the sixth value on. 22 and 24 share the parallel style and differ
        // only in the flag set for 22 and 23.
        const bool square = symbol >= 22;
        if (square)
            corners(6, mask, size);
        const int style = symbol == 20 ? ApThermalRound : symbol == 23 ? ApThermalSquare : ApThermalParallel;
        return std::make_unique<CApThermal>(w, ring, style, square ? ApShapeSquare : ApShapeRound,
                                            symbol == 22 || symbol == 23, whole(4), len(5), angle(3), mask, size,
                                            ApTypeThermal, 0, false);
    }
    case 25:
    case 26:
    case 27:
        // The sixth value is a length here, so the corner treatment starts one place later than
        // for the square thermals above.
        corners(7, mask, size);
        return std::make_unique<CApThermal>(w, h, len(6), symbol == 27 ? ApShapeOblong : ApShapeRectangle,
                                            symbol == 26 ? ApThermalSquare : ApThermalParallel, whole(4), len(5),
                                            angle(3), mask, size, ApTypeThermal, 0, false);
    case 28:
        return std::make_unique<CApEllipse>(w, h, ApTypeThruHole);
    case 29:
        return std::make_unique<CApMoire>(whole(3), w, h, len(4), len(5), ApTypeThruHole, angle(6), false);
    default:
        return nullptr;
    }
}

namespace {

// One element of an aperture graphic as an element of a database graphic.
void AddGraphicElement(pxdb::CGraphic& out, const tagADPRIM& p)
{
    using G = pxdb::CGraphic;
    // An element without an exposure field counts as dark. The test must come first, since the
    // cast to the polarity type holds only for elements that have one.
    const bool dark = !p.HasExposure() || static_cast<const tagADPOLARITY&>(p).exposure != 0;
    // The type tag decides which structure the element really is, so each cast must match its
    // case.
    switch (p.type) {
    case ADP_CIRCLE: {
        const auto& c = static_cast<const tagADCIRCLE&>(p);
        const TPt<int> at(c.x, c.y);
        out.AddElement(G::EK_CIRCLE, dark, c.codeWord, c.diameter, &at, 1);
        break;
    }
    case ADP_LINE: {
        const auto& l = static_cast<const tagADLINE&>(p);
        const TPt<int> ends[2] = {TPt<int>(l.x1, l.y1), TPt<int>(l.x2, l.y2)};
        out.AddElement(G::EK_LINE, dark, l.codeWord, l.width, ends, 2);
        break;
    }
    case ADP_POLYGON: {
        const auto& poly = static_cast<const tagADPOLYGON&>(p);
        // The points are copied into one contiguous array because AddElement takes a pointer and a
        // count. A polygon without points adds nothing.
        std::vector<TPt<int>> pts;
        pts.reserve(poly.pts.size());
        for (const ADPoint& q : poly.pts)
            pts.emplace_back(q.x, q.y);
        if (!pts.empty())
            out.AddElement(G::EK_POLYGON, dark, poly.codeWord, 0, pts.data(), (int)pts.size());
        break;
    }
    case ADP_ARC: {
        const auto& a = static_cast<const tagADARC&>(p);
        const TPt<int> pts[3] = {TPt<int>(a.cx, a.cy), TPt<int>(a.sx, a.sy), TPt<int>(a.ex, a.ey)};
        // The width goes out twice: as the element's width argument and as the last of these
        // integers.
        const int ints[4] = {a.startAngle, a.sweep, a.radius, a.width};
        out.AddElement(G::EK_ARC, dark, a.codeWord, a.width, pts, 3, ints);
        break;
    }
    default:
        // Tools and texts draw nothing in a pad.
        break;
    }
}

}  // namespace

// Never returns null: an unknown symbol, or an aperture without a graphic, gives an empty graphic.
// The caller owns the result.
pxdb::CGraphic* CreateStandardSymbolGraphic(int symbol, int count, const double* values, bool flatten, bool metric)
{
    auto* out = new pxdb::CGraphic();
    std::unique_ptr<CAperture> ap = StandardSymbolAperture(symbol, count, values, metric);
    CGraphic* graphic = ap ? ap->GetGraphic(true, flatten) : nullptr;
    if (!graphic)
        return out;
    // The aperture's graphic gives its elements up and goes with the aperture.
    tagADPRIM* chain = graphic->Detach();
    for (const tagADPRIM* p = chain; p; p = p->next)
        AddGraphicElement(*out, *p);
    // Once detached, the chain belongs to this function, and it is freed only after the loop has
    // followed its last link.
    FreePrimitiveList(chain);
    return out;
}

// Installs the two functions below, one answering for a shape code and the other for a database
// object.
void SetApertureCallbacks()
{
    SetGetApShapeNameCallback(GetApShapeName);
    SetGetApPropertiesCallback(GetApProperties);
}

// Goes from shape code to string id to table text. No copy is made, unlike the text of
// GetApProperties.
const char* GetApShapeName(int shape) { return StringPtr(StringId(CApertureList::ShapeName(shape))); }

// Turns a decimal list of corner digits into a bit mask: 13 sets 1 for the 3 and 8 for the 1,
// giving 9. Order and repeats make no difference, and 0 gives an empty mask.
std::uint32_t CornerMask(int cornerList)
{
    // Tested before the sign is dropped below, or -1 would be read as corner 1 alone. It stands
    // for all four corners, mask 15.
    if (cornerList == -1)
        cornerList = 1234;
    std::uint32_t mask = 0;
    // Takes the digits from the last to the first; those outside 1 to 4 are skipped.
    for (int v = cornerList < 0 ? -cornerList : cornerList; v > 0; v /= 10)
        switch (v % 10) {
        case 1:
            mask |= 8;
            break;
        case 2:
            mask |= 2;
            break;
        case 3:
            mask |= 1;
            break;
        case 4:
            mask |= 4;
            break;
        default:
            break;
        }
    return mask;
}

// Describes an object's size as text: a box in hex for shapes and custom graphics, the aperture's
// size text for other primitives, and an empty string for the rest. Each result is a fresh Copy,
// the empty one too, so the receiver can release them all alike.
char* GetApProperties(pxdb::CDbObj* object)
{
    if (!object)
        return Copy("");
    if (object->GetClass() == pxdb::DBC_SHAPE) {
        // The box of what the shape draws.
        bool any = false;
        TRct<int> box;
        for (const pxdb::CDbObj* child : static_cast<pxdb::CShape*>(object)->GetChildList()) {
            if (!child)
                continue;
            TRct<int> e;
            // A polygon that reports no bounds is left out, so it neither widens the box nor
            // counts as drawn.
            if (child->GetClass() == pxdb::DBC_POLYGON) {
                if (!static_cast<const pxdb::CPolygon*>(child)->GetBounds(e))
                    continue;
            } else {
                child->GetExtents(e);
            }
            // The first child's box seeds the union, so the starting content of the rectangle
            // never enters it.
            if (!any)
                box = e;
            // Boxes 0,0 to 10,10 and 5,-5 to 20,8 join to 0,-5 to 20,10, which is 20 by 15 and
            // prints as "14 f".
            box.Set(std::min(box.x1, e.x1), std::min(box.y1, e.y1), std::max(box.x2, e.x2), std::max(box.y2, e.y2));
            any = true;
        }
        // With no child counted, the shape's own extents stand in.
        if (!any)
            object->GetExtents(box);
        return Copy(HexPair(box.x2 - box.x1, box.y2 - box.y1));
    }
    if (object->GetClass() != pxdb::DBC_PRIMITIVE)
        return Copy("");
    // The stored number is a database shape, translated here because ApertureOf switches on
    // aperture codes.
    const int shape = ApShapeOfPrimitive((int)Numbered(*object, 173));
    const int w = (int)Numbered(*object, 202), h = (int)Numbered(*object, 72);
    // ApertureOf has no case for a custom graphic and would give empty text, so its two sizes are
    // written directly.
    if (shape == ApShapeCustom)
        return Copy(HexPair(w, h));
    std::unique_ptr<CAperture> ap = ApertureOf(*object, shape, w, h);
    return Copy(ap ? ap->GetSizeText(false, false) : std::string());
}
