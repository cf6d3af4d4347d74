/*
 * Builds ODB++ symbol names from a D-code's aperture. The shape and size checks come first; an
 * aperture that fails them, or that is rotated, is named by its D-code instead. Sizes are written
 * in mils, and rectangles with worked corners get a suffix telling how and where.
 */
#include "io/export/odbx/OdbxSymbolNames.h"

#include <cstdint>
#include <cstdio>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"

namespace {

std::string Mils3(int units)
{
    // 2540 units make one mil, so 25400 gives "10.000".
    char text[48];
    std::snprintf(text, sizeof text, "%0.3f", units / 2540.0);
    return text;
}

const CAperture* Find(int dcode, const CApertureList* list) { return list ? list->GetAperture(dcode) : nullptr; }

}  // namespace

std::string OdbxCornerList(unsigned flags)
{
    // The flag order differs from the digit order: flags 9, that is 8 and 1, give "13".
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

bool OdbxHasStandardSymbol(int dcode, const CApertureList* list)
{
    const CAperture* ap = Find(dcode, list);
    if (!ap || ap->GetWidth() <= 0)
        return false;
    switch (ap->GetShapeType()) {
    case ApShapeRound:
    case ApShapeSquare:
    case ApShapeOblong:
        return true;
    case ApShapeRectangle:
        return ap->GetHeight() > 0;
    default:
        return false;
    }
}

std::string OdbxSymbolName(int dcode, const CApertureList* list)
{
    const CAperture* ap = Find(dcode, list);
    if (!ap || !OdbxHasStandardSymbol(dcode, list) || ap->GetRotation() != 0)
        return "usersymb-" + std::to_string(dcode);
    const int w = ap->GetWidth(), h = ap->GetHeight();
    switch (ap->GetShapeType()) {
    case ApShapeRound:
        return "r" + Mils3(w);
    case ApShapeSquare:
        return "s" + Mils3(w);
    case ApShapeOblong:
        return "oval" + Mils3(w) + "x" + Mils3(h);
    case ApShapeRectangle: {
        int kind = AP_CORNER_PLAIN, size = 0;
        uint32_t mask = 0;
        if (!ap->GetCorners(kind, mask, size))
            kind = AP_CORNER_PLAIN;
        std::string name = "rect" + Mils3(w) + "x" + Mils3(h);
        // A rectangle of 25400 by 50800 with all four corners rounded by 2540 becomes
        // "rect10.000x20.000xr1.000x1234". A zero size or empty mask means plain corners.
        if (kind == AP_CORNER_PLAIN || size == 0 || mask == 0)
            return name;
        return name + (kind == AP_CORNER_ROUNDED ? "xr" : "xc") + Mils3(size) + "x" + OdbxCornerList(mask);
    }
    default:
        return "usersymb-" + std::to_string(dcode);
    }
}
