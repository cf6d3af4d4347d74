// The aperture callbacks of the import libraries.
#include "io/import/eda/ApertureCallbacks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "core/StringTable.h"
#include "libs/writer/Kelvane.h"
#include "pxdb/Geometry.h"
#include "pxdb/PropNumbers.h"

namespace {

// The copy comes from malloc because the receiver releases it with free. The result is null when
// memory runs out.
char* Copy(const std::string& text)
{
    char* out = static_cast<char*>(std::malloc(text.size() + 1));
    if (out)
        std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

std::string HexPair(int width, int height)
{
    // Two numbers of up to eight hex digits, a space and the terminator fit easily. A width of 100
    // and a height of 50 give "64 32".
    char text[40];
    std::snprintf(text, sizeof text, "%x %x", (unsigned)width, (unsigned)height);
    return text;
}

// A property of the primitive by its number; 0 when it has none.
long long Numbered(pxdb::CDbObj& obj, int number)
{
    pxdb::VARIABLE v;
    // A double is cut toward zero, not rounded. The caller cannot tell a missing property from one
    // stored as 0.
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

// Builds the program's own aperture from the primitive's numbered properties, so that its size
// text can be asked for. The result is null for a shape code with no case here, which includes the
// undefined and custom shapes.
std::unique_ptr<CAperture> ApertureOf(pxdb::CDbObj& p, int shape, int w, int h)
{
    auto n = [&](int number) { return (int)Numbered(p, number); };
    switch (shape) {
    case ApShapeRound:
        return std::make_unique<CApRound>(w, ApTypeThruHole);
    case ApShapeSquare:
        return std::make_unique<CApSquare>(w, ApTypeThruHole);
    case ApShapeRectangle: {
        // The corner radius is held to half the shorter side: with 100 by 40, a stored 30 becomes
        // 20.
        const int radius = std::min(n(164), std::min(w, h) / 2);
        // A corner style of 0, or none at all, falls back to plain corners.
        return std::make_unique<CApRectangle>(w, h, n(162) ? n(162) : AP_CORNER_PLAIN, CornerMask(n(163)), radius,
                                              ApTypeSMT);
    }
    case ApShapeOblong:
        return std::make_unique<CApOblong>(w, h, ApTypeSMT);
    case ApShapeOctagon:
        return std::make_unique<CApOctagon>(w, h, n(80), ApTypeThruHole);
    case ApShapeThermal: {
        const int outer = n(128);
        // Rectangular and oblong outer shapes need both width and height. The other outer shapes
        // are described by the width and a ring, worked out below.
        if (outer == ApShapeRectangle || outer == ApShapeOblong)
            return std::make_unique<CApThermal>(w, h, n(4), outer, n(5), n(178), n(179), n(181), (uint32_t)n(163),
                                                n(164), ApTypeThermal, 0, false);
        // The ring is half of what the width exceeds property 80 by: 100 and 60 give 20. An odd
        // difference rounds up, so 101 and 60 give 21.
        const int ring = (int)std::lround((w - n(80)) / 2.0);
        return std::make_unique<CApThermal>(w, ring, n(5), outer, n(79) != 0, n(178), n(179), n(181), (uint32_t)n(163),
                                            n(164), ApTypeThermal, 0, false);
    }
    case ApShapeDonut: {
        // The outer shape picks the constructor. Any value other than rectangle, oblong or square,
        // including the 0 of a missing property, ends as a round donut.
        const int outer = n(128);
        if (outer == ApShapeRectangle || outer == ApShapeOblong)
            return std::make_unique<CApDonut>(w, h, n(80), outer, (uint32_t)n(163), n(164), ApTypeThruHole, 0, false);
        if (outer == ApShapeSquare)
            return std::make_unique<CApDonut>(w, n(80), n(79) == 0, (uint32_t)n(163), n(164), ApTypeThruHole, 0, false);
        return std::make_unique<CApDonut>(w, n(80), ApShapeRound);
    }
    case ApShapeDiamond:
        return std::make_unique<CApDiamond>(w, h, ApTypeThruHole);
    case ApShapeHexagon:
        return std::make_unique<CApHexagon>(w, h, n(80), ApTypeThruHole);
    case ApShapeButterFly:
        return std::make_unique<CApButterFly>(w, n(79) ? 2 : 1, ApTypeThruHole);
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

void SetApertureCallbacks()
{
    SetGetApShapeNameCallback(GetApShapeName);
    SetGetApPropertiesCallback(GetApProperties);
}

const char* GetApShapeName(int shape) { return StringPtr(StringId(CApertureList::ShapeName(shape))); }

std::uint32_t CornerMask(int cornerList)
{
    // Replaced before the sign is dropped below; otherwise -1 would read as the single digit 1 and
    // give only bit 8.
    if (cornerList == -1)
        cornerList = 1234;
    std::uint32_t mask = 0;
    // Takes the digits from the last to the first. Their order and repeats do not matter, and
    // digits outside 1 to 4 add nothing: 13 gives 1 | 8 = 9.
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

// A shape gives the size of its box and a primitive the text of its matching aperture; an object
// of any other class gives an empty text. Each path returns a fresh copy, so the caller frees the
// result in every case.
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
            if (child->GetClass() == pxdb::DBC_POLYGON) {
                // A polygon that reports no bounds is left out, so it cannot distort the box.
                if (!static_cast<const pxdb::CPolygon*>(child)->GetBounds(e))
                    continue;
            } else {
                child->GetExtents(e);
            }
            // The first usable child sets the box outright. Merging it with the box's starting
            // values could stretch the result to a point nothing is drawn at.
            if (!any)
                box = e;
            box.Set(std::min(box.x1, e.x1), std::min(box.y1, e.y1), std::max(box.x2, e.x2), std::max(box.y2, e.y2));
            any = true;
        }
        // With no usable child the shape's own extents stand in.
        if (!any)
            object->GetExtents(box);
        return Copy(HexPair(box.x2 - box.x1, box.y2 - box.y1));
    }
    if (object->GetClass() != pxdb::DBC_PRIMITIVE)
        return Copy("");
    const int shape = ApShapeOfPrimitive((int)Numbered(*object, 173));
    const int w = (int)Numbered(*object, 202), h = (int)Numbered(*object, 72);
    // Custom shapes must be answered here, since ApertureOf has no case for them and the text
    // would come out empty.
    if (shape == ApShapeCustom)
        return Copy(HexPair(w, h));
    std::unique_ptr<CAperture> ap = ApertureOf(*object, shape, w, h);
    return Copy(ap ? ap->GetSizeText(false, false) : std::string());
}
