/*
 * Names a D-code's symbol from its aperture, falling back to the bare number when list or aperture
 * is null.
 */
#include "io/odbx/write/OdbxSymbolNames.h"

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "io/odb/write/OdbSymbolNames.h"

std::string OdbxSymbolName(int dcode, const CApertureList* list)
{
    const CAperture* ap = list ? list->GetAperture(dcode) : nullptr;
    if (!ap)
        return "usersymb-" + std::to_string(dcode);
    return OdbSymbolName(ap, dcode, 0);
}
