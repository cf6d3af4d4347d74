/*
 * Decides how an aperture is named in the job: by a standard symbol whose name spells out its
 * dimensions, or by a numbered user symbol. OdbSymbolName asks NeedsOdbUserSymbol first and builds
 * a standard name after that, so the shape tests in HasStandardOdbSymbol and the name forms in
 * StandardName have to be changed together. Both sort the outer form of donuts and thermals
 * through OuterKind and read rounded corners through Corners. Sizes enter the names as mils with
 * three decimals. Nothing is kept between calls.
 */
#include "io/odb/write/OdbSymbolNames.h"

#include <algorithm>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "io/odb/write/OdbFormat.h"

namespace {

std::string M(int64_t units) { return OdbMils3(units); }

// The standard symbols know four outer forms; every other one is a user symbol.
int OuterKind(int shape)
{
    switch (shape) {
    case ApShapeRound:
        return 0;
    case ApShapeSquare:
        return 1;
    case ApShapeRectangle:
        return 2;
    case ApShapeOblong:
        return 3;
    case ApShapeHexagon:
        // A code of its own, yet HasStandardOdbSymbol turns 8 down just as it does 4, so donuts
        // and thermals with a hexagonal outside become user symbols.
        return 8;
    default:
        return 4;
    }
}

bool Corners(const CAperture& ap, int& kind, uint32_t& mask, int& size)
{
    // Set first, so a caller that ignores the result, as those here do, reads a plain corner if
    // GetCorners leaves the values alone.
    kind = AP_CORNER_PLAIN;
    mask = 0;
    size = 0;
    return ap.GetCorners(kind, mask, size);
}

// Rounded corners leave room for the rim only while the rim fits between them.
bool CornerTest(const CAperture& ap, int rim)
{
    int kind = 0;
    uint32_t mask = 0;
    int radius = 0;
    Corners(ap, kind, mask, radius);
    if (kind == AP_CORNER_PLAIN || radius == 0 || mask == 0)
        return true;
    // The largest rim that passes is the smaller side less the corner diameter. With a side of
    // 254000 and a radius of 50800, d is 101600 and the limit is (2.5 - 1) * 101600 = 152400
    // units.
    const double m = std::min(ap.GetWidth(), ap.GetHeight());
    const double d = 2.0 * radius;
    if (d > m)
        return false;
    return !(rim > (m / d - 1.0) * d);
}

std::string CornerSuffix(const CAperture& ap)
{
    int kind = 0;
    uint32_t mask = 0;
    int radius = 0;
    Corners(ap, kind, mask, radius);
    if (kind == AP_CORNER_PLAIN || radius == 0 || mask == 0)
        return {};
    return "xr" + M(radius) + "x" + OdbCornerList(mask);
}

std::string ThermalTail(const CApThermal& t)
{
    // Integer division drops the fraction of the angle: 45500 is written as 45.
    return "x" + std::to_string(t.GetSpokeAngle() / 1000) + "x" + std::to_string(t.GetSpokeCount()) + "x" +
           M(t.GetSpokeWidth());
}

std::string StandardName(const CAperture& ap)
{
    const int w = ap.GetWidth();
    const int h = ap.GetHeight();
    switch (ap.GetShapeType()) {
    case ApShapeRound:
        return "r" + M(w);
    case ApShapeSquare:
        return "s" + M(w);
    case ApShapeRectangle: {
        int kind = 0;
        uint32_t mask = 0;
        int radius = 0;
        Corners(ap, kind, mask, radius);
        if (kind == AP_CORNER_PLAIN)
            return "rect" + M(w) + "x" + M(h);
        return "rect" + M(w) + "x" + M(h) + (kind == AP_CORNER_ROUNDED ? "xr" : "xc") + M(radius) + "x" +
               OdbCornerList(mask);
    }
    case ApShapeOblong:
        return "oval" + M(w) + "x" + M(h);
    case ApShapeOctagon: {
        const auto* o = dynamic_cast<const CApOctagon*>(&ap);
        return "oct" + M(w) + "x" + M(h) + "x" + M(o ? o->GetInset() : 0);
    }
    case ApShapeDiamond:
        return "di" + M(w) + "x" + M(h);
    case ApShapeHexagon: {
        const auto* x = dynamic_cast<const CApHexagon*>(&ap);
        return "hex_l" + M(w) + "x" + M(h) + "x" + M(x ? x->GetInset() : 0);
    }
    case ApShapeButterFly: {
        const auto* b = dynamic_cast<const CApButterFly*>(&ap);
        return (b && b->GetStyle() != 0 ? "bfs" : "bfr") + M(w);
    }
    case ApShapeTriangle:
        return "tri" + M(w) + "x" + M(h);
    case ApShapeBullet:
        return "oval_h" + M(w) + "x" + M(h);
    case ApShapeEllipse:
        return "el" + M(w) + "x" + M(h);
    case ApShapeMoire: {
        const auto* m = dynamic_cast<const CApMoire*>(&ap);
        if (!m)
            return "default";
        return "moire" + M(m->GetRingThickness()) + "x" + M(m->GetGap()) + "x" + std::to_string(m->GetRings()) + "x" +
               M(m->GetCrosshairThickness()) + "x" + M(m->GetCrosshairLength()) + "x0";
    }
    case ApShapeThermal: {
        const auto* t = dynamic_cast<const CApThermal*>(&ap);
        if (!t)
            return "default";
        const int kind = OuterKind(t->GetOuterShape());
        // The ring is taken off on both sides: a width of 100 mils with a ring of 10 leaves 80.
        const int inner = w - 2 * t->GetRingWidth();
        const bool style0 = t->GetStyle() == 0;
        if (kind == 0)
            return (style0 ? "ths" : "thr") + M(w) + "x" + M(inner) + ThermalTail(*t);
        if (kind == 1) {
            // A square outside with any other inside has one name for all styles, and no corner
            // suffix.
            if (t->GetInnerShape() != ApShapeSquare)
                return "sr_ths" + M(w) + "x" + M(inner) + ThermalTail(*t);
            return (style0 ? "s_ths" : "s_tho") + M(w) + "x" + M(inner) + ThermalTail(*t) + CornerSuffix(ap);
        }
        if (kind == 2 || kind == 3) {
            // Here the name carries the ring width instead of the inner size, and an oblong
            // ignores the style.
            const char* prefix = kind == 3 ? "o_ths" : (style0 ? "rc_ths" : "rc_tho");
            return prefix + M(w) + "x" + M(h) + ThermalTail(*t) + "x" + M(t->GetRingWidth()) + CornerSuffix(ap);
        }
        return "default";
    }
    case ApShapeDonut: {
        const auto* d = dynamic_cast<const CApDonut*>(&ap);
        if (!d)
            return "default";
        const int kind = OuterKind(d->GetOuterShape());
        if (kind == 0)
            return "donut_r" + M(w) + "x" + M(d->GetInnerSize());
        if (kind == 1) {
            if (d->GetInnerShape() != ApShapeSquare)
                return "donut_sr" + M(w) + "x" + M(d->GetInnerSize());
            return "donut_s" + M(w) + "x" + M(d->GetInnerSize()) + CornerSuffix(ap);
        }
        if (kind == 2 || kind == 3)
            return (kind == 2 ? "donut_rc" : "donut_o") + M(w) + "x" + M(h) + "x" + M(d->GetRingWidth()) +
                   CornerSuffix(ap);
        return "default";
    }
    default:
        return "default";
    }
}

}  // namespace

// The flags are tested in the order of the digits, not of the bits, so the list comes out
// ascending: 5 gives "34", 10 gives "12", 15 gives "1234" and 0 gives an empty string.
std::string OdbCornerList(uint32_t flags)
{
    std::string s;
    if (flags & 8)
        s += '1';
    if (flags & 2)
        s += '2';
    if (flags & 1)
        s += '3';
    if (flags & 4)
        s += '4';
    return s;
}

bool HasStandardOdbSymbol(const CAperture* ap)
{
    if (!ap)
        return false;
    switch (ap->GetShapeType()) {
    case ApShapeDonut: {
        const auto* d = dynamic_cast<const CApDonut*>(ap);
        if (!d)
            return false;
        const int kind = OuterKind(d->GetOuterShape());
        // Outer forms outside the four known ones have no name in StandardName, which would answer
        // "default".
        if (kind == 4 || kind == 8)
            return false;
        return CornerTest(*ap, d->GetRingWidth());
    }
    case ApShapeThermal: {
        const auto* t = dynamic_cast<const CApThermal*>(ap);
        if (!t)
            return false;
        const int kind = OuterKind(t->GetOuterShape());
        if (kind == 4 || kind == 8 || t->GetSpokeCount() == 0)
            return false;
        if (t->GetStyle() == 2) {
            const int n = t->GetSpokeCount();
            // Style 2 is standard with one, two or four spokes; three spokes send it to a user
            // symbol.
            if (n != 1 && n != 2 && n != 4)
                return false;
            const int angle = t->GetSpokeAngle();
            if (angle % 45 != 0 && (angle / 45) % 2 == 0)
                return false;
        }
        return CornerTest(*ap, t->GetRingWidth());
    }
    case ApShapeMoire: {
        // A small target's rings overlap (a negative gap): no moire symbol says that.
        const auto* m = dynamic_cast<const CApMoire*>(ap);
        return m && m->GetRingThickness() >= 0 && m->GetGap() >= 0 && m->GetCrosshairThickness() >= 0 &&
               m->GetCrosshairLength() >= 0;
    }
    case ApShapeCustom:
    case ApShapeUndef:
        return false;
    default:
        return true;
    }
}

// The null test inside HasStandardOdbSymbol comes first, so GetRotation is not reached without an
// aperture. Keep this order.
bool NeedsOdbUserSymbol(const CAperture* ap) { return !HasStandardOdbSymbol(ap) || ap->GetRotation() != 0; }

std::string OdbSymbolName(const CAperture* ap, int dcode, int offset)
{
    if (!ap)
        return "default";
    // D-code 12 with an offset of 100 becomes "usersymb-112".
    if (NeedsOdbUserSymbol(ap))
        return "usersymb-" + std::to_string(dcode + offset);
    return StandardName(*ap);
}
